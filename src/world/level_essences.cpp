/*
 * Gives the interior grids of a new level their chances of essences, taken from the monster and
 * the objects standing there. make_level_essences visits the grids and hands each source to
 * essences_from_monster or essences_from_object, which work out chances per mille from the
 * source's level and the dungeon depth. The chances go through essence_roll_hook, normally
 * maybe_place_essence, which makes the random roll and adds the stack to the pile. The rolls draw
 * random numbers as they go, so reordering the tables or the loops changes what a given random
 * sequence produces.
 */
#include "world/level_essences.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "core/numeric.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "state/monster_list.h"
#include "monsters/monster_spells.h"
#include "objects/creation.h"
#include "objects/flag_info.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "state/level_storage.h"

// Called without a null check, so it must point at a function at all times.
void (*essence_roll_hook)(int y, int x, int chance, int essence) = maybe_place_essence;

namespace {

constexpr int ESSENCE_TYPES = 19;
// Per mille. A chance beyond this buys a larger stack instead of a likelier one.
constexpr int CHANCE_CAP = 333;
constexpr int STACK_CAP = 99;  // the quantity is 8 bits

// The value doubles as the essence's number within its object type, which find_kind_quietly looks
// up, so reordering the names changes which essence forms. The assertion below checks only how
// many there are.
enum : uint8_t { ACID, ELEC, FIRE, COLD, POISON, LIGHT, DARK, CONFUSION, FORCE, NEXUS, NETHER, CHAOS, TIME, MAGIC,
                 LIFE, DEATH, KNOWLEDGE, SHIELD, BLESSING };
static_assert(BLESSING == ESSENCE_TYPES - 1);

// One roll of a source: the essence at num/den of the base chance.
struct share {
    uint8_t essence, num, den;
};
enum flag_word : uint8_t { BEHAVIOUR, KIND, INNATE, ATTACK, OTHER };
struct flag_roll {
    flag_word word;
    std::string_view flag;
    share first, second = {}, third = {};  // den 0: none
};

// The same bit means different things in different flag words, so each name is looked up in the
// table of its own word. This happens at compile time and costs nothing during play.
consteval uint32_t bit_of(flag_word w, std::string_view n) {
    switch (w) {
    case BEHAVIOUR: return monster_flag(monster_behaviour_flag_names, n);
    case KIND: return monster_flag(monster_kind_flag_names, n);
    case INNATE: return monster_flag(monster_innate_spell_names, n);
    case ATTACK: return monster_flag(monster_attack_spell_names, n);
    default: return monster_flag(monster_other_spell_names, n);
    }
}

// The flags that draw essences, in the order they roll.
constexpr flag_roll flag_rolls[] = {
    {BEHAVIOUR, "IS_LIT", {LIGHT, 1, 2}},
    {KIND, "ANIMAL", {LIFE, 1, 4}},
    {KIND, "UNDEAD", {DEATH, 1, 4}},
    {KIND, "RES_PLAS", {ELEC, 1, 6}, {FIRE, 1, 6}},
    {KIND, "RES_WATER", {ACID, 1, 6}, {COLD, 1, 6}},
    {KIND, "RES_NEXUS", {NEXUS, 1, 5}},
    {KIND, "RES_NETHR", {NETHER, 1, 5}},
    {KIND, "RES_CHAOS", {CHAOS, 1, 5}},
    {KIND, "RES_DISEN", {MAGIC, 1, 5}},
    {KIND, "RES_TPORT", {NEXUS, 1, 4}},
    {INNATE, "PMISSL", {POISON, 1, 2}},
    {INNATE, "BRTH_ACID", {ACID, 2, 1}},
    {INNATE, "BRTH_ELEC", {ELEC, 2, 1}},
    {INNATE, "BRTH_FIRE", {FIRE, 2, 1}},
    {INNATE, "BRTH_COLD", {COLD, 2, 1}},
    {INNATE, "BRTH_POIS", {POISON, 2, 1}},
    {INNATE, "BRTH_PLAS", {ELEC, 1, 1}, {FIRE, 1, 1}},
    {INNATE, "BRTH_LITE", {LIGHT, 2, 1}},
    {INNATE, "BRTH_DARK", {DARK, 3, 2}},
    {INNATE, "BRTH_CONFU", {CONFUSION, 2, 1}},
    {INNATE, "BRTH_SOUND", {FORCE, 2, 1}},
    {INNATE, "BRTH_SHARD", {FORCE, 2, 1}},
    {INNATE, "BRTH_INER", {TIME, 1, 2}},
    {INNATE, "BRTH_GRAV", {NEXUS, 1, 1}, {FORCE, 1, 2}},
    {INNATE, "BRTH_WIND", {FORCE, 1, 2}},
    {INNATE, "BRTH_FORCE", {FORCE, 3, 2}},
    {INNATE, "BRTH_NEXUS", {NEXUS, 2, 1}},
    {INNATE, "BRTH_NETHR", {NETHER, 2, 1}},
    {INNATE, "BRTH_CHAOS", {CHAOS, 2, 1}},
    {INNATE, "BRTH_DISEN", {MAGIC, 2, 1}},
    {INNATE, "BRTH_MANA", {MAGIC, 2, 1}},
    {INNATE, "BRTH_TIME", {TIME, 2, 1}},
    {ATTACK, "BALL_ACID", {ACID, 1, 2}},
    {ATTACK, "BALL_FIRE", {FIRE, 1, 2}},
    {ATTACK, "BALL_COLD", {COLD, 1, 2}},
    {ATTACK, "BALL_POIS", {POISON, 1, 2}},
    {ATTACK, "BALL_LITE", {LIGHT, 1, 2}},
    {ATTACK, "BALL_DARK", {DARK, 1, 2}},
    {ATTACK, "BALL_CONFU", {CONFUSION, 1, 2}},
    {ATTACK, "BALL_ELEC", {ELEC, 1, 3}},
    {ATTACK, "BALL_SOUND", {FORCE, 1, 4}},
    {ATTACK, "BALL_SHARD", {FORCE, 1, 4}},
    {ATTACK, "BALL_WIND", {FORCE, 1, 4}},
    {ATTACK, "BALL_STORM", {ACID, 1, 6}, {ELEC, 1, 6}, {COLD, 1, 6}},
    {ATTACK, "BALL_NETHR", {NETHER, 1, 2}},
    {ATTACK, "BALL_CHAOS", {CHAOS, 1, 2}},
    {ATTACK, "BALL_MANA", {MAGIC, 1, 2}},
    {ATTACK, "BOLT_ACID", {ACID, 1, 3}},
    {ATTACK, "BOLT_FIRE", {FIRE, 1, 3}},
    {ATTACK, "BOLT_COLD", {COLD, 1, 3}},
    {ATTACK, "BOLT_POIS", {POISON, 1, 3}},
    {ATTACK, "BOLT_ICE", {COLD, 1, 3}},
    {ATTACK, "BOLT_ELEC", {ELEC, 1, 4}},
    {ATTACK, "BOLT_PLAS", {ELEC, 1, 6}, {FIRE, 1, 6}},
    {ATTACK, "BOLT_WATER", {ACID, 1, 4}, {COLD, 1, 8}},
    {ATTACK, "BOLT_NETHR", {NETHER, 1, 4}},
    {ATTACK, "BOLT_MANA", {MAGIC, 1, 3}},
    {ATTACK, "BEAM_ELEC", {ELEC, 1, 3}},
    {ATTACK, "BEAM_NETHR", {NETHER, 1, 3}},
    {ATTACK, "ARC_FORCE", {FORCE, 1, 3}},
    {ATTACK, "BEAM_ICE", {COLD, 1, 2}},
    {ATTACK, "ARC_HFIRE", {FIRE, 1, 8}, {DEATH, 1, 4}},
    {OTHER, "HASTE", {TIME, 1, 3}},
    {OTHER, "ADD_MANA", {LIFE, 1, 3}},
    {OTHER, "HEAL", {LIFE, 1, 3}},
    {OTHER, "CURE", {LIFE, 1, 3}},
    {OTHER, "BLINK", {NEXUS, 1, 3}},
    {OTHER, "TPORT", {NEXUS, 1, 3}},
    {OTHER, "TELE_SELF_TO", {NEXUS, 1, 3}},
    {OTHER, "TELE_TO", {NEXUS, 1, 3}},
    {OTHER, "TELE_AWAY", {NEXUS, 1, 3}},
    {OTHER, "TELE_LEVEL", {NEXUS, 1, 3}},
    {OTHER, "DARKNESS", {DARK, 1, 6}},
    {OTHER, "FORGET", {DEATH, 1, 4}},
    {OTHER, "DRAIN_MANA", {MAGIC, 1, 4}},
    {OTHER, "CURSE", {DEATH, 1, 4}},
    {OTHER, "WOUND", {DEATH, 1, 4}},
    {OTHER, "HELLDARK", {DARK, 1, 3}, {DEATH, 1, 3}},
    {OTHER, "HOLY_SMITE", {LIGHT, 1, 3}, {LIFE, 1, 3}},
    {OTHER, "BLIND", {DARK, 1, 6}},
    {OTHER, "CONF", {CONFUSION, 1, 6}},
    {OTHER, "SLOW", {TIME, 1, 6}},
    {OTHER, "HOLD", {TIME, 1, 4}},
};

struct flag_bits {
    flag_word word;
    uint32_t bit;
};
// Entry i belongs to flag_rolls[i]. Resolving the names here lets the rolling loop test bits
// instead of comparing strings.
consteval std::array<flag_bits, std::size(flag_rolls)> bits_of_rolls() {
    std::array<flag_bits, std::size(flag_rolls)> out{};
    for (size_t i = 0; i < std::size(flag_rolls); i++) out[i] = {flag_rolls[i].word, bit_of(flag_rolls[i].word, flag_rolls[i].flag)};
    return out;
}
constexpr auto roll_bits = bits_of_rolls();

// The aura elements by projection kind.
struct aura_roll {
    uint8_t kind;
    share s;
};
constexpr aura_roll aura_rolls[] = {
    {8, {ACID, 1, 1}},       {9, {ELEC, 1, 1}},       {10, {FIRE, 1, 1}},  {11, {COLD, 1, 1}}, {12, {POISON, 1, 1}},
    {59, {POISON, 1, 1}},    {21, {LIGHT, 1, 1}},     {24, {DARK, 1, 1}},  {26, {CONFUSION, 1, 1}},
    {27, {FORCE, 1, 1}},     {20, {LIGHT, 1, 2}},     {23, {DARK, 1, 2}},
};

// The blow effects by their index in blow_effect_names.
struct blow_roll {
    uint8_t effect;
    share s;
};
constexpr blow_roll blow_rolls[] = {
    {blow_effect("SHATTER"), {FORCE, 1, 4}},      {blow_effect("UN_BONUS"), {MAGIC, 1, 6}},
    {blow_effect("UN_POWER"), {MAGIC, 1, 6}},     {blow_effect("LOSE_MANA"), {MAGIC, 1, 6}},
    {blow_effect("EAT_LITE"), {DARK, 1, 4}},      {blow_effect("POISON"), {POISON, 1, 4}},
    {blow_effect("DISEASE"), {POISON, 1, 4}},     {blow_effect("ACID"), {ACID, 1, 3}},
    {blow_effect("ELEC"), {ELEC, 1, 4}},          {blow_effect("FIRE"), {FIRE, 1, 3}},
    {blow_effect("COLD"), {COLD, 1, 3}},          {blow_effect("BLIND"), {DARK, 1, 12}},
    {blow_effect("CONFUSE"), {CONFUSION, 1, 4}},  {blow_effect("HALLU"), {CHAOS, 1, 4}},
    {blow_effect("EXP_10"), {DEATH, 1, 13}},      {blow_effect("EXP_20"), {DEATH, 1, 9}},
    {blow_effect("EXP_40"), {DEATH, 1, 6}},       {blow_effect("EXP_80"), {DEATH, 1, 3}},
};

constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t FRIENDS = monster_flag(monster_gen_flag_names, "FRIENDS");
constexpr uint32_t FRIEND = monster_flag(monster_gen_flag_names, "FRIEND");
constexpr uint32_t CLOUD_SURROUND = monster_flag(monster_behaviour_flag_names, "CLOUD_SURROUND");

// Chances are worked out in 64 bits; saturating here keeps a huge product from wrapping into a
// small or negative int.
int clamp_chance(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Multiplies first, then divides, truncating toward zero.
void roll(int y, int x, int64_t base, share s) {
    essence_roll_hook(y, x, clamp_chance(base * s.num / s.den), s.essence);
}

uint32_t word_of(const monster_kind& r, flag_word w) {
    switch (w) {
    case BEHAVIOUR: return r.behaviour_flags;
    case KIND: return r.kind_flags;
    case INNATE: return r.innate_spells;
    case ATTACK: return r.attack_spells;
    default: return r.other_spells;
    }
}

// A slot can be had without squeezing the list (which would delete objects
// the level already holds).
bool free_object_slot() {
    if (object_list_size < size_limits.objects) return true;
    for (int i = 1; i < size_limits.objects; i++)
        if (object_list[i].k_idx == 0) return true;
    return false;
}

// An essence that merges with an object already in the pile needs no slot of its own, so it can be
// placed even when the list is full.
bool pile_takes(int y, int x, const object_entry& o) {
    for (int i = grid_pile_index[y][x]; i > 0; i = object_list[i].next_in_pile)
        if (object_list[i].k_idx && objects_stackable(object_list[i], o)) return true;
    return false;
}

}  // namespace

// A chance of 666 becomes a stack of 2 at 333 per mille, which keeps the average yield while
// limiting how often something appears. Zero and negative chances place nothing, so callers may
// pass them as they come.
void maybe_place_essence(int y, int x, int chance, int essence) {
    if (essence < 0 || essence >= ESSENCE_TYPES) return;
    int count = 1;
    if (chance > CHANCE_CAP) {
        count = divide_random_round(chance, CHANCE_CAP);
        chance = CHANCE_CAP;
    }
    // The bounds test comes first because the terrain lookup indexes by y and x. Unsuitable grids
    // leave before the placement roll is drawn.
    if (!grid_in_level(y, x) || !(feature_list[cave_feat[y][x]].flags & TF_OBJECT)) return;
    if (random_below(1000) >= chance) return;
    const int kind = find_kind_quietly(tval.essence, essence);
    if (!kind || !object_list) return;
    object_entry o;
    fill_object_from_kind(&o, kind);
    // Clamped before the cast: a count of 300 would otherwise wrap to 44.
    o.quantity = static_cast<uint8_t>(std::clamp(count, 1, STACK_CAP));
    // Checked before piling so that adding an essence does not push out something the level
    // already holds.
    if (!pile_takes(y, x, o) && !free_object_slot()) return;
    pile_object_at_grid(y, x, &o);
}

// The base is level squared times p over depth squared. A level 30 monster at depth 20 has p = 125
// - 10 = 115 and a base of 900 * 115 / 400 = 258. A unique has p = 460 and a base of 1035. Each
// share below then takes its part of that base.
void essences_from_monster(int y, int x, int race) {
    if (!monster_kind_list || race <= 0 || race >= size_limits.monster_races) return;
    const monster_kind& r = monster_kind_list[race];
    const int64_t depth = player->dungeon_level;
    const int64_t level = r.level;
    int64_t p = 125 - depth / 2;
    if (r.gen_flags & UNIQUE) p *= 4;
    // The floor of 9 avoids dividing by zero at depth 0 and keeps the first levels from inflating
    // the base; depth 3 gives 9 as well.
    const int64_t q = depth <= 2 ? 9 : depth * depth;
    int64_t base = level * level * p / q;
    // A race with both flags is quartered, not halved. Group members each roll on their own, so
    // the cut keeps a whole pack from flooding the level.
    if (r.gen_flags & FRIENDS) base /= 4;
    else if (r.gen_flags & FRIEND) base /= 2;

    if (r.behaviour_flags & CLOUD_SURROUND) {
        int kind = 0, damage = 0, radius = 0;
        // Only the kind picks a row; damage and radius are not used here. A kind without a row
        // rolls nothing.
        aura_of_race(race, &kind, &damage, &radius);
        for (const aura_roll& a : aura_rolls)
            if (a.kind == kind) roll(y, x, base, a.s);
    }
    // A flag with several shares makes separate rolls, so BALL_STORM can leave acid, electricity
    // and cold essences on the same grid.
    for (size_t i = 0; i < std::size(flag_rolls); i++) {
        if (!(word_of(r, roll_bits[i].word) & roll_bits[i].bit)) continue;
        for (const share& s : {flag_rolls[i].first, flag_rolls[i].second, flag_rolls[i].third})
            if (s.den) roll(y, x, base, s);
    }
    // Rolled per blow: two blows with the same effect give two chances.
    for (const monster_blow& b : r.blows)
        for (const blow_roll& e : blow_rolls)
            if (e.effect == b.effect) roll(y, x, base, e.s);
}

// Uses either the essences listed for the object's kind or, when there are none or the object
// carries LIGHT_CURSE, its individual properties and bonuses. Artifacts multiply p by 5 and ego
// items by 2; an artifact does not get the ego factor as well.
void essences_from_object(int y, int x, const object_entry& o) {
    if (!object_kind_list || o.k_idx <= 0 || o.k_idx >= size_limits.object_kinds) return;
    const object_kind& k = object_kind_list[o.k_idx];
    const int64_t depth = player->dungeon_level;
    int64_t p = 125 - depth / 2;
    if (o.artifact_idx) p *= 5;
    else if (o.ego_idx) p *= 2;
    const int64_t d = depth <= 2 ? 3 : depth;

    if (!(o.flags3 & object_flags3.LIGHT_CURSE)) {
        // A level 20 kind at depth 10 has p = 120 and v = 400 * 120 / 100 = 480. A listed count of
        // 4 doubles that to 960, since counts weigh in by their square root.
        const int64_t v = static_cast<int64_t>(k.level) * k.level * p / (d * d);
        bool used = false;
        for (int i = 0; i < OBJECT_ESSENCE_SLOTS; i++) {
            const int c = k.essence_count[static_cast<size_t>(i)];
            if (c <= 0) continue;
            // Set even when the chance comes out as 0, so a listed essence is enough to rule out
            // the property rolls.
            used = true;
            essence_roll_hook(y, x, clamp_chance(v * integer_sqrt(c)), k.essence_type[static_cast<size_t>(i)]);
        }
        if (used) return;
    }

    // Properties: the pvals in use, whatever their size, then the flag bits.
    if (object_pval_for(o, 0)) {
        for (int n = 0; n < PVAL_PROPERTY_COUNT; n++) {
            // Zero and negative values give nothing, so a penalty to a property yields no essence.
            if (object_pval_for(o, property_bit(n)) <= 0) continue;
            const object_flag_info_row& info = object_flag_info[static_cast<size_t>(n)];
            // Divided by 100 here but by 12 for the flags below: with p = 120 and a yield of 10, a
            // pval property gives 12 per mille and a flag gives 100.
            essence_roll_hook(y, x, clamp_chance(p * info.essence_yield / 100), info.essence);
        }
    }
    const uint32_t words[3] = {o.flags1, o.flags2, o.flags3};
    for (int n = PVAL_PROPERTY_COUNT; n < OBJECT_PROPERTY_COUNT; n++) {
        // property_word counts from 1 and the array from 0.
        if (!(words[property_word(n) - 1] & property_bit(n))) continue;
        const object_flag_info_row& info = object_flag_info[static_cast<size_t>(n)];
        essence_roll_hook(y, x, clamp_chance(p * info.essence_yield / 12), info.essence);
    }

    // Penalties cancel bonuses, and a sum of zero or less rolls for nothing. With p = 120, a total
    // of +15 gives 120 per mille.
    essence_roll_hook(y, x, clamp_chance(p * (o.to_skill + o.to_deadliness) / 15), MAGIC);
    // Only armor beyond the kind's own base counts, so an ordinary piece without a bonus gives a
    // chance of 0.
    essence_roll_hook(y, x, clamp_chance(p * (o.to_armor + o.base_armor - k.base_armor) / 15), SHIELD);
}

// Run once the monsters and objects are in place, since they are the only sources. The border is
// left out.
void make_level_essences() {
    if (!object_list) return;
    for (int y = 1; y < level_height - 1; y++)
        for (int x = 1; x < level_width - 1; x++) {
            // Essences made here go on top of the pile; the walk starts below them.
            const int first = grid_pile_index[y][x];
            const int m = cave_monster_index[y][x];
            if (m > 0 && monster_list && monster_list[m].race > 0) essences_from_monster(y, x, monster_list[m].race);
            for (int i = first; i > 0; i = object_list[i].next_in_pile) {
                const object_entry& o = object_list[i];
                // Essences already lying there are skipped, so they do not breed more of
                // themselves.
                if (o.k_idx && o.tval != tval.essence) essences_from_object(y, x, o);
            }
        }
}
