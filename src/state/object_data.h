#pragma once
// Object kinds, artifacts, ego items and flavors, read from the "object",
// "artifact", "ego_item" and "flavor" data files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "state/player_record.h"  // ESSENCE_SLOT_COUNT: the pouch holds one count per slot

constexpr int OBJECT_ALLOC_POINTS = 3;
constexpr int OBJECT_ESSENCE_SLOTS = 4;

// One object kind; 76 bytes in the cache. Record 0 is no kind.
struct object_kind {
    uint32_t name = 0;            // offset in object_kind_names ('&' article, '~' plural, '#' flavor)
    uint32_t text = 0;            // offset in object_kind_text
    uint8_t tval = 0;
    uint8_t sval = 0;
    int16_t pval = 0;             // the default first pval
    uint32_t pval_flags = 0;      // object_pval_flag_names
    int16_t to_skill = 0;
    int16_t to_deadliness = 0;
    int16_t to_armor = 0;
    int16_t base_armor = 0;
    uint8_t dice_count = 0;
    uint8_t dice_sides = 0;
    int16_t weight = 0;           // tenths of a pound
    int32_t cost = 0;
    uint32_t flags1 = 0;          // object_flag1_names
    uint32_t flags2 = 0;          // object_flag2_names
    uint32_t flags3 = 0;          // object_flag3_names
    uint8_t level = 0;
    std::array<uint8_t, OBJECT_ALLOC_POINTS> alloc_depth{};
    std::array<uint8_t, OBJECT_ALLOC_POINTS> alloc_chance{};
    uint8_t stack_chance = 0;
    uint8_t stack_dice_count = 0;
    uint8_t stack_dice_sides = 0;
    std::array<uint8_t, OBJECT_ESSENCE_SLOTS> essence_type{};   // essence_names; 0 in an empty pair
    std::array<uint8_t, OBJECT_ESSENCE_SLOTS> essence_count{};  // 0: empty pair
    uint8_t activation = 0;
    uint8_t default_attr = 0;
    uint8_t default_char = 0;
    uint8_t attr = 0;             // the look in use (pref files)
    uint8_t char_ = 0;
    int16_t flavor = 0;           // index in flavor_list, assigned each game; 0 unflavored
    uint16_t xtra_flags = 0;      // object_xtra_flag_names
    uint8_t memory = 0;           // object_memory bits; kept in the savefile
};

// The bits of object_kind.memory: what the player knows of the kind.
struct object_memory_bits {
    uint8_t aware = 0x01;
    uint8_t tried = 0x02;
    uint8_t effect_known = 0x04;
    uint8_t used = 0x08;
    uint8_t seen = 0x10;
};
inline constexpr object_memory_bits object_memory{};

// One fixed or random artifact; 72 bytes in the cache.
struct artifact_record {
    uint16_t name = 0;            // offset in artifact_names; 0: no artifact here
    uint32_t text = 0;            // offset in artifact_text
    uint8_t level = 0;
    uint8_t rarity = 0;
    uint8_t tval = 0;
    uint8_t sval = 0;
    int16_t to_skill = 0;
    int16_t to_deadliness = 0;
    int16_t to_armor = 0;
    int16_t base_armor = 0;
    uint8_t dice_count = 0;
    uint8_t dice_sides = 0;
    int16_t weight = 0;
    int32_t cost = 0;             // the value of the whole stack
    int16_t pval1 = 0;
    uint32_t pval1_flags = 0;
    int16_t pval2 = 0;
    uint32_t pval2_flags = 0;
    int16_t pval3 = 0;
    uint32_t pval3_flags = 0;
    uint32_t flags1 = 0;
    uint32_t flags2 = 0;
    uint32_t flags3 = 0;
    uint16_t xtra_flags = 0;
    uint8_t created = 0;          // non-zero while it exists in the game
    uint8_t quantity = 0;         // how many items it comes as
    uint8_t activation = 0;
    uint8_t item_set = 0;         // index in the item set table
    uint8_t set_bonus_on = 0;     // 1 while its whole set's bonuses apply
};

// One ego-item kind; 64 bytes in the cache.
constexpr int EGO_TVAL_SLOTS = 3;
struct ego_kind {
    uint32_t name = 0;            // offset in ego_item_names
    uint32_t text = 0;            // offset in ego_item_text
    uint8_t level = 0;            // at most EGO_MAX_LEVEL
    uint8_t rarity = 0;
    uint8_t rating = 0;
    int32_t cost = 0;             // extra value
    int16_t max_to_skill = 0;
    int16_t max_to_deadliness = 0;
    int16_t max_to_armor = 0;
    uint8_t activation = 0;
    std::array<uint8_t, EGO_TVAL_SLOTS> tval{};      // the kinds it may be made of:
    std::array<uint8_t, EGO_TVAL_SLOTS> min_sval{};  // this type, sub-types min..max
    std::array<uint8_t, EGO_TVAL_SLOTS> max_sval{};
    int16_t pval1 = 0;
    uint32_t pval1_flags = 0;
    int16_t pval2 = 0;
    uint32_t pval2_flags = 0;
    uint32_t flags1 = 0;
    uint32_t flags2 = 0;
    uint32_t flags3 = 0;
    uint16_t xtra_flags = 0;
};

// One unidentified appearance; 12 bytes in the cache.
struct flavor_record {
    uint32_t text = 0;            // offset in flavor_text: the flavor word
    uint8_t tval = 0;
    uint8_t sval = 0;             // FLAVOR_SVAL_FREE, FLAVOR_SVAL_ANY or the fixed sub-type
    uint8_t level = 0;
    uint8_t default_attr = 0;
    uint8_t default_char = 0;
    uint8_t attr = 0;             // the look in use
    uint8_t char_ = 0;
};

constexpr uint16_t OBJECT_KIND_RECORD_SIZE = 76;
constexpr uint16_t ARTIFACT_RECORD_SIZE = 72;
constexpr uint16_t EGO_KIND_RECORD_SIZE = 64;
constexpr uint16_t FLAVOR_RECORD_SIZE = 12;

// The allocation tables by depth have 128 levels.
constexpr int EGO_MAX_LEVEL = 127;
// Stacks hold at most this many items.
constexpr int ARTIFACT_MAX_QUANTITY = 99;
constexpr uint8_t FLAVOR_SVAL_FREE = 254;  // given to a sub-type each game
constexpr uint8_t FLAVOR_SVAL_ANY = 255;   // every sub-type of the type

// Flag names by bit number.
using object_flag_names32 = std::array<const char*, 32>;
using object_flag_names16 = std::array<const char*, 16>;

inline constexpr object_flag_names32 object_pval_flag_names = {
    "STR",  "INT",  "WIS",  "DEX",  "CON",  "CHR",  "XXX1", "XXX2",  "STEALTH", "AWARENESS", "INFRA",
    "TUNNEL", "SPEED", "INVIS", "DISARM", "DEVICE", "SAVE", "MANA", "LIGHT", "XXX5", "BLOWS", "SHOTS",
    "MIGHT", "XXX8", "XXX9", "XX10", "XX11", "XX12", "XX13", "XX14", "XX15", "XX16",
};

inline constexpr object_flag_names32 object_flag1_names = {
    "SUST_STR",   "SUST_INT",   "SUST_WIS",    "SUST_DEX",    "SUST_CON",    "SUST_CHR",        "XXX1",
    "XXX2",       "SLAY_ANIMAL", "SLAY_EVIL",  "SLAY_UNDEAD", "SLAY_DEMON",  "SLAY_ORC",        "SLAY_TROLL",
    "SLAY_GIANT", "SLAY_DRAGON", "KILL_DRAGON", "XXX4",       "XXX5",        "BRAND_ACID",      "BRAND_ELEC",
    "BRAND_FIRE", "BRAND_COLD", "BRAND_POIS",  "BRAND_FLAME", "BRAND_VENOM", "RETURNING",       "VORPAL",
    "THROWING",   "PERFECT_BALANCE", "TWO_HANDED_REQ", "TWO_HANDED_DES",
};

inline constexpr object_flag_names32 object_flag2_names = {
    "IM_ACID",   "IM_ELEC",   "IM_FIRE",   "IM_COLD",   "RES_ACID",    "RES_ELEC",    "RES_FIRE",    "RES_COLD",
    "RES_POIS",  "RES_LITE",  "RES_DARK",  "RES_FEAR",  "RES_BLIND",   "RES_CONFU",   "RES_SOUND",   "RES_SHARD",
    "RES_NEXUS", "RES_NETHR", "RES_CHAOS", "RES_DISEN", "XXX1",        "XXX2",        "XXX3",        "XXX4",
    "XXX5",      "XXX6",      "XXX7",      "XXX8",      "IGNORE_ACID", "IGNORE_ELEC", "IGNORE_FIRE", "IGNORE_COLD",
};

inline constexpr object_flag_names32 object_flag3_names = {
    "SLOW_DIGEST", "FEATHER",   "LITE",      "REGEN",     "TELEPATHY", "SEE_INVIS",   "FREE_ACT",    "HOLD_LIFE",
    "BLESSED",     "IMPACT",    "XXX1",      "XXX2",      "XXX3",      "INSTA_ART",   "EASY_KNOW",   "HIDE_TYPE",
    "SHOW_MODS",   "ATTR_MULTI", "XXX5",     "NO_FUEL",   "SOULSTEAL", "NOMAGIC",     "TELEPORT",    "AGGRAVATE",
    "DRAIN_EXP",   "DRAIN_HP",  "XXX8",      "XXX9",      "XX10",      "LIGHT_CURSE", "HEAVY_CURSE", "PERMA_CURSE",
};

// Extra powers that object creation adds at random.
inline constexpr object_flag_names16 object_xtra_flag_names = {
    "ADD_A_SUSTAIN", "ADD_A_HIGH_RESIST", "ADD_A_LOW_RESIST",   "ADD_ANY_RESIST",
    "ADD_A_POWER",   "MAYBE_VORPAL",      "MAYBE_IMPACT",       "XXX2",
    "XTRA_LIGHT_QUALITY", "XTRA_MISSILE_POWER", "ADD_DICE_SIDES", "CAN_BE_HEAVY",
    "XXX4",          "XXX5",              "HAS_NASTY_ACTIVATION", "HAS_NASTY_QUALITY",
};

// The kinds of magical essence by essence_type value; the last slots are empty.
constexpr int ESSENCE_KIND_COUNT = 19;
inline constexpr std::array<const char*, ESSENCE_SLOT_COUNT> essence_names = {
    "ACID",  "ELEC",  "FIRE",  "COLD",  "POISON",    "LIGHT",  "DARK",     "CONFUSION", "FORCE",   "NEXUS", "NETHER",
    "CHAOS", "TIME",  "MAGIC", "LIFE",  "DEATH",     "KNOWLEDGE", "SHIELD", "BLESSING", nullptr,    nullptr, nullptr,
};

// The bit of a flag name in its word, found while compiling so that a
// misspelt name does not build, e.g. object_flag(object_flag3_names, "EASY_KNOW").
template <size_t N>
consteval uint32_t object_flag(const std::array<const char*, N>& names, std::string_view name) {
    static_assert(N <= 32);
    for (size_t i = 0; i < N; i++) {
        if (names[i] && std::string_view(names[i]) == name) return uint32_t{1} << i;
    }
    throw "no such object flag name";
}

// The four IGNORE_ bits every artifact has.
inline constexpr uint32_t ARTIFACT_IGNORE_FLAGS =
    object_flag(object_flag2_names, "IGNORE_ACID") | object_flag(object_flag2_names, "IGNORE_ELEC") |
    object_flag(object_flag2_names, "IGNORE_FIRE") | object_flag(object_flag2_names, "IGNORE_COLD");

// The loaded records and their buffers.
extern object_kind* object_kind_list;      // size_limits.object_kinds
extern char* object_kind_names;
extern char* object_kind_text;
extern artifact_record* artifact_list;     // size_limits.artifacts; random ones from 210 up
extern char* artifact_names;
extern char* artifact_text;
extern ego_kind* ego_item_list;            // size_limits.ego_items
extern char* ego_item_names;
extern char* ego_item_text;
extern flavor_record* flavor_list;         // size_limits.flavors
extern char* flavor_text;
