#pragma once
// The object record, the object type catalogue, knowledge and feeling codes,
// the named flag bits, and the storage of objects: the level's object list,
// the player's inventory and the flavor seed; clearing and copying a record
// and the lookups of its kind, artifact and ego.

#include <array>
#include <cstdint>
#include <type_traits>

#include "state/object_data.h"

// One object instance: a stack of like items. The savefile moves every field
// one by one, so the order and widths are fixed.
struct object_entry {
    int16_t k_idx;            // index in object_kind_list; 0: empty slot
    uint8_t grid_y;           // the grid of a floor object (0 in the pack)
    uint8_t grid_x;
    uint8_t tval;             // copies of the kind's
    uint8_t sval;
    int16_t pval1;            // also charges, summed rod recharge, fuel, coins
    uint32_t pval1_flags;     // object_pval_flags the value applies to
    int16_t pval2;
    uint32_t pval2_flags;
    int16_t pval3;
    uint32_t pval3_flags;
    uint32_t flags1;          // the object's own flag words
    uint32_t flags2;
    uint32_t flags3;
    int16_t to_skill;
    int16_t to_deadliness;
    int16_t to_armor;
    int16_t base_armor;       // staffs and wands: state of repair
    uint8_t dice_count;
    uint8_t dice_sides;
    int16_t weight;           // of one item, tenths of a pound
    uint8_t quantity;
    uint8_t artifact_idx;     // 0 none
    uint8_t ego_idx;          // 0 none
    int16_t timeout;          // a rod stack holds the sum
    uint8_t activation;       // 0 none
    int32_t base_value;
    uint8_t price_percent;    // 100 from a kind
    uint8_t knowledge;        // object_knowledge bits
    uint8_t noticed;          // non-zero once noticed; 200 and up carry a shimmer colour
    int16_t inscription;      // quark, 0 none
    uint8_t feeling;          // object_feeling, 0 none
    int16_t next_in_pile;     // next object of the pile or chain, 0 the end
    int16_t holder;           // > 0 a monster, < 0 a trap negated, 0 floor or elsewhere
};
static_assert(std::is_trivially_copyable_v<object_entry>);
static_assert(std::is_standard_layout_v<object_entry>);

// Object types.
struct tval_values {
    uint8_t skeleton = 1;
    uint8_t junk = 2;          // sub-type 3 is the boulder, 4 the blanket
    uint8_t spike = 3;
    uint8_t component = 5;
    uint8_t parchment = 6;
    uint8_t bottle = 7;
    uint8_t chest = 10;
    uint8_t shot = 16;
    uint8_t arrow = 17;
    uint8_t bolt = 18;
    uint8_t digging = 20;
    uint8_t hafted = 21;
    uint8_t polearm = 22;
    uint8_t sword = 23;
    uint8_t sling = 25;
    uint8_t bow = 26;
    uint8_t crossbow = 27;
    uint8_t boots = 30;
    uint8_t gloves = 31;
    uint8_t helm = 32;
    uint8_t crown = 33;
    uint8_t shield = 34;
    uint8_t cloak = 35;
    uint8_t soft_armor = 36;
    uint8_t hard_armor = 37;
    uint8_t dragon_armor = 38;
    uint8_t light = 39;
    uint8_t amulet = 40;
    uint8_t ring = 45;
    uint8_t staff = 55;
    uint8_t wand = 65;
    uint8_t rod = 66;
    uint8_t scroll = 70;
    uint8_t potion = 75;
    uint8_t flask = 77;
    uint8_t food = 80;
    uint8_t magic_book = 90;
    uint8_t prayer_book = 91;
    uint8_t nature_book = 92;
    uint8_t dark_book = 93;
    uint8_t essence = 98;
    uint8_t pouch = 99;
    uint8_t gold = 100;
};
inline constexpr tval_values tval{};

// The type ranges.
constexpr bool tval_is_ammo(int t) { return t >= 16 && t <= 18; }
constexpr bool tval_is_weapon(int t) { return t >= 20 && t <= 23; }       // melee weapons and diggers
constexpr bool tval_is_launcher(int t) { return t >= 25 && t <= 27; }
constexpr bool tval_is_armour(int t) { return t >= 30 && t <= 38; }
constexpr bool tval_is_book(int t) { return t >= 90 && t <= 93; }
constexpr bool tval_is_jewellery(int t) { return t == 40 || t == 45; }
// Ammunition, weapons, launchers, armour, lights, amulets and rings.
constexpr bool tval_is_wearable(int t) {
    return tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t) || tval_is_armour(t) || t == 39 ||
           tval_is_jewellery(t);
}

// Bits of object_entry.knowledge.
struct object_knowledge_bits {
    uint8_t sensed = 0x01;
    uint8_t price_fixed = 0x02;
    uint8_t empty = 0x04;
    uint8_t known = 0x08;
    uint8_t unused = 0x10;
    uint8_t fully_known = 0x20;
    uint8_t cursed = 0x40;
    uint8_t handled = 0x80;
};
inline constexpr object_knowledge_bits object_knowledge{};

// Values of object_entry.feeling.
struct object_feeling_values {
    uint8_t none = 0;
    uint8_t terrible = 1;
    uint8_t worthless = 2;
    uint8_t cursed = 3;
    uint8_t broken = 4;
    uint8_t average = 5;
    uint8_t good = 6;
    uint8_t excellent = 7;
    uint8_t special = 8;
    uint8_t uncursed = 9;
    uint8_t indestructible = 10;
    uint8_t blessed = 11;
    uint8_t very_blessed = 12;
    uint8_t very_cursed = 13;
    uint8_t unknown = 14;
    uint8_t unknown_sensed = 15;
    uint8_t cursed_sensed = 16;
};
inline constexpr object_feeling_values object_feeling{};
constexpr int OBJECT_FEELING_COUNT = 17;
extern const std::array<const char*, OBJECT_FEELING_COUNT> object_feeling_names;  // [0] is ""

// Named flag bits; every name is checked against the data file's tables.
#define QUELMIRE_FLAG(table, name) uint32_t name = object_flag(table, #name)
struct object_pval_flag_bits {
    QUELMIRE_FLAG(object_pval_flag_names, STR);
    QUELMIRE_FLAG(object_pval_flag_names, INT);
    QUELMIRE_FLAG(object_pval_flag_names, WIS);
    QUELMIRE_FLAG(object_pval_flag_names, DEX);
    QUELMIRE_FLAG(object_pval_flag_names, CON);
    QUELMIRE_FLAG(object_pval_flag_names, CHR);
    QUELMIRE_FLAG(object_pval_flag_names, STEALTH);
    QUELMIRE_FLAG(object_pval_flag_names, AWARENESS);
    QUELMIRE_FLAG(object_pval_flag_names, INFRA);
    QUELMIRE_FLAG(object_pval_flag_names, TUNNEL);
    QUELMIRE_FLAG(object_pval_flag_names, SPEED);
    QUELMIRE_FLAG(object_pval_flag_names, INVIS);
    QUELMIRE_FLAG(object_pval_flag_names, DISARM);
    QUELMIRE_FLAG(object_pval_flag_names, DEVICE);
    QUELMIRE_FLAG(object_pval_flag_names, SAVE);
    QUELMIRE_FLAG(object_pval_flag_names, MANA);
    QUELMIRE_FLAG(object_pval_flag_names, LIGHT);
    QUELMIRE_FLAG(object_pval_flag_names, BLOWS);
    QUELMIRE_FLAG(object_pval_flag_names, SHOTS);
    QUELMIRE_FLAG(object_pval_flag_names, MIGHT);
};
inline constexpr object_pval_flag_bits object_pval_flags{};

struct object_flag1_bits {
    QUELMIRE_FLAG(object_flag1_names, SUST_STR);
    QUELMIRE_FLAG(object_flag1_names, SUST_INT);
    QUELMIRE_FLAG(object_flag1_names, SUST_WIS);
    QUELMIRE_FLAG(object_flag1_names, SUST_DEX);
    QUELMIRE_FLAG(object_flag1_names, SUST_CON);
    QUELMIRE_FLAG(object_flag1_names, SUST_CHR);
    QUELMIRE_FLAG(object_flag1_names, SLAY_ANIMAL);
    QUELMIRE_FLAG(object_flag1_names, SLAY_EVIL);
    QUELMIRE_FLAG(object_flag1_names, SLAY_UNDEAD);
    QUELMIRE_FLAG(object_flag1_names, SLAY_DEMON);
    QUELMIRE_FLAG(object_flag1_names, SLAY_ORC);
    QUELMIRE_FLAG(object_flag1_names, SLAY_TROLL);
    QUELMIRE_FLAG(object_flag1_names, SLAY_GIANT);
    QUELMIRE_FLAG(object_flag1_names, SLAY_DRAGON);
    QUELMIRE_FLAG(object_flag1_names, KILL_DRAGON);
    QUELMIRE_FLAG(object_flag1_names, BRAND_ACID);
    QUELMIRE_FLAG(object_flag1_names, BRAND_ELEC);
    QUELMIRE_FLAG(object_flag1_names, BRAND_FIRE);
    QUELMIRE_FLAG(object_flag1_names, BRAND_COLD);
    QUELMIRE_FLAG(object_flag1_names, BRAND_POIS);
    QUELMIRE_FLAG(object_flag1_names, BRAND_FLAME);
    QUELMIRE_FLAG(object_flag1_names, BRAND_VENOM);
    QUELMIRE_FLAG(object_flag1_names, RETURNING);
    QUELMIRE_FLAG(object_flag1_names, VORPAL);
    QUELMIRE_FLAG(object_flag1_names, THROWING);
    QUELMIRE_FLAG(object_flag1_names, PERFECT_BALANCE);
    QUELMIRE_FLAG(object_flag1_names, TWO_HANDED_REQ);
    QUELMIRE_FLAG(object_flag1_names, TWO_HANDED_DES);
};
inline constexpr object_flag1_bits object_flags1{};

struct object_flag2_bits {
    QUELMIRE_FLAG(object_flag2_names, IM_ACID);
    QUELMIRE_FLAG(object_flag2_names, IM_ELEC);
    QUELMIRE_FLAG(object_flag2_names, IM_FIRE);
    QUELMIRE_FLAG(object_flag2_names, IM_COLD);
    QUELMIRE_FLAG(object_flag2_names, RES_ACID);
    QUELMIRE_FLAG(object_flag2_names, RES_ELEC);
    QUELMIRE_FLAG(object_flag2_names, RES_FIRE);
    QUELMIRE_FLAG(object_flag2_names, RES_COLD);
    QUELMIRE_FLAG(object_flag2_names, RES_POIS);
    QUELMIRE_FLAG(object_flag2_names, RES_LITE);
    QUELMIRE_FLAG(object_flag2_names, RES_DARK);
    QUELMIRE_FLAG(object_flag2_names, RES_FEAR);
    QUELMIRE_FLAG(object_flag2_names, RES_BLIND);
    QUELMIRE_FLAG(object_flag2_names, RES_CONFU);
    QUELMIRE_FLAG(object_flag2_names, RES_SOUND);
    QUELMIRE_FLAG(object_flag2_names, RES_SHARD);
    QUELMIRE_FLAG(object_flag2_names, RES_NEXUS);
    QUELMIRE_FLAG(object_flag2_names, RES_NETHR);
    QUELMIRE_FLAG(object_flag2_names, RES_CHAOS);
    QUELMIRE_FLAG(object_flag2_names, RES_DISEN);
    // "XXX1" in the data: the sanctuary power of the blanket.
    uint32_t SANCTUARY = object_flag(object_flag2_names, "XXX1");
    QUELMIRE_FLAG(object_flag2_names, IGNORE_ACID);
    QUELMIRE_FLAG(object_flag2_names, IGNORE_ELEC);
    QUELMIRE_FLAG(object_flag2_names, IGNORE_FIRE);
    QUELMIRE_FLAG(object_flag2_names, IGNORE_COLD);
};
inline constexpr object_flag2_bits object_flags2{};

struct object_flag3_bits {
    QUELMIRE_FLAG(object_flag3_names, SLOW_DIGEST);
    QUELMIRE_FLAG(object_flag3_names, FEATHER);
    QUELMIRE_FLAG(object_flag3_names, LITE);
    QUELMIRE_FLAG(object_flag3_names, REGEN);
    QUELMIRE_FLAG(object_flag3_names, TELEPATHY);
    QUELMIRE_FLAG(object_flag3_names, SEE_INVIS);
    QUELMIRE_FLAG(object_flag3_names, FREE_ACT);
    QUELMIRE_FLAG(object_flag3_names, HOLD_LIFE);
    QUELMIRE_FLAG(object_flag3_names, BLESSED);
    QUELMIRE_FLAG(object_flag3_names, IMPACT);
    // "XXX3" in the data: a light source that is lit.
    uint32_t LIT = object_flag(object_flag3_names, "XXX3");
    QUELMIRE_FLAG(object_flag3_names, INSTA_ART);
    QUELMIRE_FLAG(object_flag3_names, EASY_KNOW);
    QUELMIRE_FLAG(object_flag3_names, HIDE_TYPE);
    QUELMIRE_FLAG(object_flag3_names, SHOW_MODS);
    QUELMIRE_FLAG(object_flag3_names, ATTR_MULTI);
    QUELMIRE_FLAG(object_flag3_names, NO_FUEL);
    QUELMIRE_FLAG(object_flag3_names, SOULSTEAL);
    QUELMIRE_FLAG(object_flag3_names, NOMAGIC);
    QUELMIRE_FLAG(object_flag3_names, TELEPORT);
    QUELMIRE_FLAG(object_flag3_names, AGGRAVATE);
    QUELMIRE_FLAG(object_flag3_names, DRAIN_EXP);
    QUELMIRE_FLAG(object_flag3_names, DRAIN_HP);
    // "XX10" in the data: a curse that does not show.
    uint32_t HIDDEN_CURSE = object_flag(object_flag3_names, "XX10");
    QUELMIRE_FLAG(object_flag3_names, LIGHT_CURSE);
    QUELMIRE_FLAG(object_flag3_names, HEAVY_CURSE);
    QUELMIRE_FLAG(object_flag3_names, PERMA_CURSE);
};
inline constexpr object_flag3_bits object_flags3{};

struct object_xtra_flag_bits {
    uint16_t MAYBE_VORPAL = static_cast<uint16_t>(object_flag(object_xtra_flag_names, "MAYBE_VORPAL"));
    uint16_t CAN_BE_HEAVY = static_cast<uint16_t>(object_flag(object_xtra_flag_names, "CAN_BE_HEAVY"));
};
inline constexpr object_xtra_flag_bits object_xtra_flags{};
#undef QUELMIRE_FLAG

// The level's objects: size_limits.objects slots, slot 0 never used.
extern object_entry* object_list;
extern int16_t object_list_size;  // one above the highest slot that may be in use; 1 when empty
extern int16_t object_count;      // live objects

// The player's objects.
constexpr int INVENTORY_SIZE = 47;
struct inventory_slot_numbers {
    int pack_first = 0;
    int pack_last = 22;
    int overflow = 23;
    int weapon = 24;
    int bow = 25;
    int left_ring = 26;
    int right_ring = 27;
    int neck = 28;
    int light = 29;
    int body = 30;
    int cloak = 31;
    int arm = 32;     // shield or second weapon
    int head = 33;
    int hands = 34;
    int feet = 35;
    int pouch = 36;
    int quiver_first = 37;
    int quiver_last = 46;
};
inline constexpr inventory_slot_numbers inventory_slot{};
extern std::array<object_entry, INVENTORY_SIZE> inventory;

// The seed of this game's flavors; drawn at birth, kept in the savefile.
extern uint32_t flavor_seed;

void clear_object_entry(object_entry* o);
void copy_object_entry(object_entry* destination, const object_entry* source);
// The kind of an object when its index is in range and names a kind, else null.
const object_kind* object_kind_of(const object_entry& o);
const object_kind* kind_at(int k_idx);
// The artifact or ego of an object when in range and present, else null.
const artifact_record* object_artifact_of(const object_entry& o);
const ego_kind* object_ego_of(const object_entry& o);
// The artifact's armour, dice, bonuses, pvals and flags over the object's.
void copy_artifact_stats(object_entry* o, const artifact_record& a);
// Identified: the known bit, or a recognised kind that is known on sight.
bool object_is_known(const object_entry& o);
