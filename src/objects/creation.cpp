/*
 * Makes objects: it chooses a kind suited to a depth, fills an object from that kind, then rolls
 * its quality, bonuses, ego or artifact, extra powers and curse. create_object_for_depth drives
 * the whole path and hands the finished object to roll_object_magic, which calls the helpers in a
 * fixed order because later steps read what earlier ones set. Kind choice uses a weight table
 * cached by depth, filter hook and required type, and restrict_kind_choices must follow each
 * change of the hook. The globals object_depth, magic_roll_mode and required_object_type steer the
 * rolls and have to be set before a call. Remarkable results also raise level_rating and may tell
 * the player something is sensed.
 */
#include "objects/creation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/alloc_tables.h"
#include "state/limits.h"
#include "state/options.h"
#include "objects/essences.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/random_artifacts.h"
#include "player/perception.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/generate.h"
#include "world/sense_tally.h"
#include "objects/object_record.h"

// The depth the rolls work from, kept apart from the player's dungeon level. At 0 no artifact is
// rolled.
int16_t object_depth = 0;
// A tval that kinds and artifacts must have; 0 accepts any type.
uint8_t required_object_type = 0;
// Null allows all kinds. Assigning it does not change kind_allowed; restrict_kind_choices does
// that.
bool (*kind_filter_hook)(int kind) = nullptr;
// The sum of kind_weights. 0 also serves as the mark that the table must be rebuilt before the
// next choice.
int32_t kind_weight_total = 0;
// Together with the hook and tval below, this records what the weights were built for;
// choose_kind_for_depth compares all three.
int16_t kind_cache_depth = 0;
bool (*kind_cache_hook)(int kind) = nullptr;
uint8_t kind_cache_tval = 0;
uint32_t kind_weight_rebuilds = 0;
int16_t forced_coin_kind = 0;
// A set of bits, not a single choice: stock for stores, forced curses and the boost to great rolls
// can be combined.
uint8_t magic_roll_mode = 0;

namespace {

// What the player senses (tally kinds).
constexpr int SENSED_REMARKABLE = 16;
constexpr int SENSED_POWERFUL = 17;
constexpr int SENSED_WONDROUS = 18;

constexpr uint32_t CURSE_BITS = object_flags3.LIGHT_CURSE | object_flags3.HEAVY_CURSE | object_flags3.PERMA_CURSE;

// Looks the flag up by its name in a constant expression, so the value is settled while compiling.
#define XTRA_BIT(name) static_cast<uint16_t>(object_flag(object_xtra_flag_names, name))
constexpr uint16_t XTRA_ADD_A_SUSTAIN = XTRA_BIT("ADD_A_SUSTAIN");
constexpr uint16_t XTRA_ADD_A_HIGH_RESIST = XTRA_BIT("ADD_A_HIGH_RESIST");
constexpr uint16_t XTRA_ADD_A_LOW_RESIST = XTRA_BIT("ADD_A_LOW_RESIST");
constexpr uint16_t XTRA_ADD_ANY_RESIST = XTRA_BIT("ADD_ANY_RESIST");
constexpr uint16_t XTRA_ADD_A_POWER = XTRA_BIT("ADD_A_POWER");
constexpr uint16_t XTRA_MAYBE_VORPAL = XTRA_BIT("MAYBE_VORPAL");
constexpr uint16_t XTRA_MAYBE_IMPACT = XTRA_BIT("MAYBE_IMPACT");
constexpr uint16_t XTRA_LIGHT_QUALITY = XTRA_BIT("XTRA_LIGHT_QUALITY");
constexpr uint16_t XTRA_MISSILE_POWER = XTRA_BIT("XTRA_MISSILE_POWER");
constexpr uint16_t XTRA_ADD_DICE_SIDES = XTRA_BIT("ADD_DICE_SIDES");
constexpr uint16_t XTRA_CAN_BE_HEAVY = XTRA_BIT("CAN_BE_HEAVY");
#undef XTRA_BIT

// Boulder weights (tenths of a pound) by the lowest depth they come at.
struct boulder_step {
    int16_t weight;
    uint8_t depth;
};
constexpr std::array<boulder_step, 19> magic_depth_steps = {{
    {10, 0},   {15, 3},   {25, 5},   {35, 8},   {45, 10},  {60, 14},  {80, 19},
    {100, 23}, {120, 27}, {150, 32}, {175, 37}, {200, 41}, {230, 47}, {260, 52},
    {300, 60}, {350, 70}, {400, 80}, {450, 90}, {500, 99},
}};

// The essence an essence potion holds, by the highest draw that gives it.
constexpr std::array<uint8_t, 19> essence_draw_limits = {9,  19, 29, 39, 47, 53, 59, 63, 67, 71,
                                                         75, 79, 82, 87, 90, 95, 97, 98, 99};

// The fields are narrow: dice are 8-bit, weights and bonuses 16-bit.
uint8_t dice_field(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }
// Negative weights become 0 here, while short_field keeps negative values, as bonuses may be
// penalties.
int16_t weight_field(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, 0, 32767)); }
int16_t short_field(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }
int32_t value_field(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -2147483647 - 1, 2147483647)); }

void sense(int kind) { tally_sensed_things(kind); }

// Kind 0 counts as out of range, since it means no kind.
bool kind_in_range(int k) { return k > 0 && k < size_limits.object_kinds; }

// Kind 0 (no kind) stands in for an index outside the list.
const object_kind& kind_record(int k) { return object_kind_list[kind_in_range(k) ? k : 0]; }

// True once in n draws on average; n of 1 is always true, because the draw can only be 0.
bool chance_in(int n) { return random_below(n) == 0; }

// A depth raised now and then by a normal draw, as for kinds and egos.
int boosted_depth(int depth) {
    // One call in twelve raises the depth, and the absolute value means it never lowers it. At
    // depth 30 the normal draw has a deviation of 14. Depth 0 is never raised.
    if (depth > 0 && chance_in(12)) depth += std::abs(static_cast<int>(random_normal(0, depth / 3 + 4)));
    return depth;
}

// Gives each allowed kind a weight read off its allocation points: the nearest point at or above
// this depth and the nearest below it are found, and the chance is interpolated between them.
// Kinds that are not allowed get 0.
void rebuild_kind_weights(int depth) {
    kind_weight_rebuilds++;
    int32_t total = 0;
    for (int k = 0; k < size_limits.object_kinds; k++) {
        int weight = 0;
        if (kind_allowed[k]) {
            const object_kind& kind = object_kind_list[k];
            int lower = -1;
            int upper = -1;
            for (int i = 0; i < OBJECT_ALLOC_POINTS; i++) {
                const int d = kind.alloc_depth[i];
                if (d == 0 && kind.alloc_chance[i] == 0) continue;  // an empty point
                if (d <= depth) {
                    // Points need not be sorted. Of two points at the same depth, the later one
                    // wins here.
                    if (lower < 0 || d >= kind.alloc_depth[lower]) lower = i;
                } else if (upper < 0 || d < kind.alloc_depth[upper]) {
                    upper = i;
                }
            }
            // Without a point at this depth or shallower the weight stays 0, so a kind never
            // appears before its first point.
            if (lower >= 0) {
                const int ld = kind.alloc_depth[lower];
                const int lc = kind.alloc_chance[lower];
                // Past the deepest point its chance simply holds.
                if (upper < 0 || depth == ld) {
                    weight = lc;
                } else {
                    const int ud = kind.alloc_depth[upper];
                    const int uc = kind.alloc_chance[upper];
                    // With chance 20 at depth 10 and 60 at depth 30, depth 15 gives 20 + 5 * 40 /
                    // 20 = 30. The upper point is always deeper than the lower, so the divisor is
                    // not 0.
                    weight = lc + (depth - ld) * (uc - lc) / (ud - ld);
                }
            }
        }
        // The total adds up the clamped bytes and not the raw weights, so the draw in
        // choose_kind_for_depth matches the table it walks.
        kind_weights[k] = static_cast<uint8_t>(std::clamp(weight, 0, 255));
        total += kind_weights[k];
    }
    kind_weight_total = total;
    kind_cache_depth = static_cast<int16_t>(depth);
    kind_cache_hook = kind_filter_hook;
    kind_cache_tval = required_object_type;
}

// The sum of the bonuses the curse test compares.
int bonus_sum(int to_skill, int to_deadliness, int to_armor) { return to_skill + to_deadliness + to_armor; }

// The artifact's fields over an object filled from its kind.
void take_artifact_fields(object_entry* o, const artifact_record& a) {
    // A record without a quantity still yields one object.
    o->quantity = a.quantity ? a.quantity : 1;
    copy_artifact_stats(o, a);
    o->weight = a.weight;
    o->base_value = a.cost;
    o->activation = a.activation;
}

// Sets only the knowledge bit. For objects that are not artifacts, roll_object_magic turns it into
// LIGHT_CURSE at its end.
void mark_cursed(object_entry* o) { o->knowledge |= object_knowledge.cursed; }

// Step 4 of the magic roll: the object becomes its artifact.
void apply_artifact(object_entry* o) {
    artifact_record& a = artifact_list[o->artifact_idx];
    // Both artifact searches skip created records, so this keeps the artifact from being made a
    // second time.
    a.created = 1;
    take_artifact_fields(o, a);
    // Runs after the artifact's fields are copied, so the granted flags are added on top of them.
    grant_extra_powers(o);
    o->flags2 |= ARTIFACT_IGNORE_FLAGS;
    if (o->flags3 & object_flags3.LIGHT_CURSE) mark_cursed(o);
    int rating = level_rating + 15;
    // The bar is drawn afresh each time: a cost of 40000 passes it about half the time, and one
    // above 50000 always does.
    if (a.cost > 30000 + random_below(20001)) rating += 5;
    if (a.cost > 70000 + random_below(30001)) rating += 5;
    level_rating = short_field(rating);
    cheat_note_created_object(o);
    if (perception_chance(100, 50)) {
        // Only a perception of 95 or more can tell a wonder, and then only on a coin flip.
        if (skill_blend(SKILL_PERCEPTION, 0, 100) >= 95 && chance_in(2)) {
            sense(SENSED_WONDROUS);
        } else {
            sense(SENSED_REMARKABLE);
        }
    }
}

// Step 3: one try of the artifact roll; true when an artifact was chosen.
bool try_artifact_roll(object_entry* o) {
    int32_t total = 0;
    // An object names its artifact in 8 bits.
    static std::array<int32_t, 256> cumulative;
    const int count = std::min<int>(size_limits.artifacts, static_cast<int>(cumulative.size()));
    // Artifacts below index 23 are not candidates here.
    for (int i = 23; i < count; i++) {
        const artifact_record& a = artifact_list[i];
        // A skipped artifact repeats the running total before it, so the search below can never
        // stop on it.
        cumulative[i] = total;
        if (a.name == 0 || a.created || a.tval != o->tval || a.sval != o->sval) continue;
        // Passes over artifacts that are cheap for this depth. One of level 30 faces the test from
        // depth 56 on, as 4 * 30 / 3 + 15 = 55; a cost of 0 is exempt.
        if (a.cost != 0 && object_depth > 4 * a.level / 3 + 15 &&
            a.cost < (set_artifact_budget_for_type(i) / 15) * object_depth) {
            continue;
        }
        int32_t weight = 10000;
        // Being too shallow cuts the weight: 5 levels short gives 10000 / 10 = 1000, and a rarity
        // of 4 then brings it to 250.
        if (a.level > object_depth) weight = 10000 / (2 * (a.level - object_depth));
        if (a.rarity > 1) weight /= a.rarity;
        total += weight;
        cumulative[i] = total;
    }
    // The draw covers at least 10000, so a lone weight of 250 succeeds 2.5% of the time. From a
    // total of 5000 up the range is twice the total, which holds the chance at one half.
    const int32_t draw = random_below(total >= 5000 ? 2 * total : 10000);
    if (draw >= total) return false;
    for (int i = 23; i < count; i++) {
        // The first running total above the draw belongs to the chosen artifact, so each is picked
        // in proportion to its weight.
        if (cumulative[i] > draw) {
            o->artifact_idx = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

// One object in 200 gets the flag, or one in 20 with an ego. Depths up to 14 and store stock are
// exempt.
void apply_hidden_curse_chance(object_entry* o) {
    if (object_depth <= 14 || (magic_roll_mode & magic_roll_modes.store_stock)) return;
    if (chance_in(o->ego_idx ? 20 : 200)) o->flags3 |= object_flags3.HIDDEN_CURSE;
}

// Bonuses of ammunition, weapons and launchers, or of armour: a and b are the
// two amounts; an ego's limit of the wrong sign keeps the bonus unchanged.
void add_bonus(int16_t* field, int power, int a, int b, bool has_ego, int ego_limit, bool extra) {
    // Without an ego the second amount counts only when extra is set. With power -1, amounts 4 and
    // 3 and no extra, a field of 2 becomes -2.
    int amount = a;
    if (has_ego) {
        amount = a + b;
        if (power > 0 && ego_limit < 0) return;
        if (power < 0 && ego_limit > 0) return;
    } else if (extra) {
        amount = a + b;
    }
    *field = short_field(*field + (power > 0 ? amount : -amount));
}

// The ego is picked first, because the bonuses below depend on whether there is one and on the
// sign of its limits. Its own properties come later, in apply_ego.
void magic_for_weapon(object_entry* o, int depth, int power, bool cursed) {
    if (std::abs(power) > 1) pick_ego_for_object(o, cursed);
    // Average weapons stay as their kind made them.
    if (power == 0) return;
    const object_kind& kind = kind_record(o->k_idx);
    // The first amounts lie between 1 and 10, the second between 0 and 10, with the scaled parts
    // growing with depth.
    const int hit1 = 1 + random_below(5) + depth_scaled_bonus(5, depth, 128);
    const int dam1 = 1 + random_below(5) + depth_scaled_bonus(5, depth, 128);
    const int hit2 = depth_scaled_bonus(10, depth, 128);
    const int dam2 = depth_scaled_bonus(10, depth, 128);
    const ego_kind* ego = o->ego_idx ? &ego_item_list[o->ego_idx] : nullptr;
    // A weapon without an ego gets both amounts one time in five, for skill and deadliness alike.
    const bool extra = !ego && chance_in(5);
    add_bonus(&o->to_skill, power, hit1, hit2, ego != nullptr, ego ? ego->max_to_skill : 0, extra);
    add_bonus(&o->to_deadliness, power, dam1, dam2, ego != nullptr, ego ? ego->max_to_deadliness : 0, extra);

    // How far the object lies beyond its kind's own level; the dice improvements below depend on
    // it.
    const int d = object_depth - kind.level;
    if (tval_is_ammo(o->tval)) {
        if (object_depth >= 30 && chance_in(6)) {
            o->dice_sides = dice_field(o->dice_sides + random_below(depth_scaled_bonus(5, object_depth, 128)));
        }
    } else if (o->tval == tval.digging) {
        // A very bad roll sets -5 to -10 whatever the kind had, a bad one turns the kind's value
        // round, and good rolls leave it as it was.
        if (power == -2) {
            o->pval1 = static_cast<int16_t>(-5 - random_below(6));
        } else if (power == -1) {
            o->pval1 = short_field(-o->pval1);
        }
    } else if (o->tval == tval.hafted || o->tval == tval.polearm || o->tval == tval.sword) {
        // Weapons whose dice already multiply to more than this get no better sides: 30 to 34 for
        // swords, 38 to 42 for the others.
        const int limit = (o->tval == tval.sword ? 30 : 38) + random_below(5);
        const int product = o->dice_count * o->dice_sides;
        int steps = 0;
        for (int k = 0; k < 3; k++) {
            // Each further step needs 8 more levels: 5, 13 and 21, plus up to 5 at random. The
            // first failed test ends the tries.
            if (d < 5 + 8 * k + random_below(6)) break;
            if (product > limit) break;
            // Bigger dice improve less often. A product of 10 passes once in 13 tries.
            if (!chance_in(product / 2 + 8)) break;
            steps++;
        }
        if (steps > 0) {
            // 1.5, 2 or 2.5 times the sides, a half rounded at random.
            const int doubled = o->dice_sides * (2 + steps);
            // Five sides and one step give 15 halves, so 7 or 8 sides.
            o->dice_sides = dice_field(doubled / 2 + ((doubled & 1) ? random_below(2) : 0));
        }
        if ((kind.flags1 & object_flags1.THROWING) && d > 1 + random_below(9) && power >= 0 && chance_in(5)) {
            o->flags1 |= object_flags1.PERFECT_BALANCE;
        }
        // An extra die goes only to weapons whose sides grew by at most half. From 6 sides, 9
        // still qualifies and 12 does not.
        if (2 * o->dice_sides <= 3 * kind.dice_sides && d > 14) {
            if (o->dice_count == 1 && chance_in(80)) {
                o->dice_count = 2;
            } else if (o->dice_count == 2 && chance_in(160)) {
                o->dice_count = 3;
            }
        }
    }
    apply_hidden_curse_chance(o);
}

void magic_for_armour(object_entry* o, int depth, int power, bool cursed) {
    // As with weapons, the ego must be known before the armour bonus is worked out.
    if (std::abs(power) > 1) pick_ego_for_object(o, cursed);
    if (power != 0) {
        // Boots and gloves get smaller bonuses: a first amount of 1 to 6 where other armour gets 1
        // to 8, and a second of up to 8 where others get up to 10.
        const bool small = o->tval == tval.boots || o->tval == tval.gloves;
        const int ac1 = 1 + random_below(small ? 3 : 4) + depth_scaled_bonus(small ? 3 : 4, depth, 128);
        const int ac2 = depth_scaled_bonus(small ? 8 : 10, depth, 128);
        const ego_kind* ego = o->ego_idx ? &ego_item_list[o->ego_idx] : nullptr;
        const bool extra = !ego && chance_in(5);
        add_bonus(&o->to_armor, power, ac1, ac2, ego != nullptr, ego ? ego->max_to_armor : 0, extra);
    }
    // Dragon armour is remarkable unless the roll was bad.
    if (o->tval == tval.dragon_armor && power >= 0) {
        level_rating = short_field(level_rating + 15);
        cheat_note_created_object(o);
        if (perception_chance(100, 50)) sense(SENSED_REMARKABLE);
    }
    apply_hidden_curse_chance(o);
}

void magic_for_light(object_entry* o, int power, bool cursed) {
    // An even draw from 1 to the kind's value; a value of 0 is left alone.
    if (o->pval1 > 0) o->pval1 = static_cast<int16_t>(1 + random_below(o->pval1));
    o->pval2_flags |= object_pval_flags.LIGHT;
    if (o->sval == 0 || o->sval == 1) o->pval2 = 2;
    // Rolled before the ego is picked, so an ego chosen on the next line does not raise the
    // chance.
    apply_hidden_curse_chance(o);
    if (std::abs(power) > 1) pick_ego_for_object(o, cursed);
}

void make_essence_potion(object_entry* o) {
    // Shallow levels cannot reach the later essences. At dungeon level 0 the draw is at most 39,
    // which allows only the first four entries of the table.
    const int r = random_below(std::min(player->dungeon_level + 40, 100));
    int essence = 0;
    while (essence < static_cast<int>(essence_draw_limits.size()) - 1 && r > essence_draw_limits[essence]) essence++;
    // Stored before essence_projection is called, since that call receives essence by address.
    o->pval1 = static_cast<int16_t>(essence);
    const int od = object_depth;
    // Runs from about one and a half to two and a half times the depth: at depth 20, from 31 to
    // 51.
    const int strength = 3 * od / 2 + 1 + random_below(5 * od / 2 - 3 * od / 2 + 1);
    int percent = 100;
    // A negative result means no projection to scale by, so the strength is used in full.
    if (essence_projection(&percent, &essence) < 0) percent = 100;
    const int64_t average = static_cast<int64_t>(strength) * percent / 100;
    dice_for_average(static_cast<int32_t>(std::min<int64_t>(average, 30000)), &o->dice_count, &o->dice_sides, false);
    // The value grows with the square of the average: 30 gives 900 / 30 + 10 = 40. The 64-bit
    // product is clamped to fit the field.
    o->base_value = value_field(average * average / 30 + 10);
    set_kind_recognised(o);
    set_object_identified(o);
}

void make_blanket(object_entry* o, int depth) {
    // One blanket in three is the blessed sort with 30 to 40 in base_armor and pval1. The others
    // resist the elements and hold far more: at depth 20, from 500 to 700.
    if (chance_in(3)) {
        o->flags2 |= object_flags2.RES_DISEN | object_flags2.SANCTUARY;
        o->flags3 |= object_flags3.BLESSED;
        o->base_value = 4000;
        o->base_armor = o->pval1 = static_cast<int16_t>(30 + random_below(11));
    } else {
        o->flags2 |= object_flags2.RES_ACID | object_flags2.RES_ELEC | object_flags2.RES_FIRE |
                     object_flags2.RES_COLD | ARTIFACT_IGNORE_FLAGS;
        o->base_value = 3200;
        o->base_armor = o->pval1 = short_field(400 + 5 * depth + random_below(201));
    }
    if (chance_in(3)) mark_cursed(o);
}

// Step 5 of the magic roll.
void magic_by_type(object_entry* o, int depth, int power, bool cursed) {
    const object_kind& kind = kind_record(o->k_idx);
    const int t = o->tval;
    if (tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t)) {
        magic_for_weapon(o, depth, power, cursed);
    } else if (tval_is_armour(t)) {
        magic_for_armour(o, depth, power, cursed);
    } else if (t == tval.light) {
        magic_for_light(o, power, cursed);
    } else if (tval_is_jewellery(t)) {
        // Jewellery with an average roll turns bad one time in three, except in store stock. Only
        // power changes, and that is all enchant_jewelry looks at.
        if (power == 0 && !(magic_roll_mode & magic_roll_modes.store_stock) && chance_in(3)) power = -1;
        enchant_jewelry(o, depth, power);
    } else if (t == tval.staff || t == tval.wand) {
        // Charges run from half the kind's value, rounded up, to the full value: 9 gives 5 to 9.
        const int low = (kind.pval + 1) / 2;
        int charges = low + random_below(kind.pval - low + 1);
        // The wands of a stack pool their charges in one pval1, so the roll is multiplied by their
        // number.
        if (t == tval.wand) charges *= o->quantity;
        o->pval1 = short_field(charges);
    } else if (t == tval.rod) {
        o->pval1 = short_field(kind.pval * o->quantity);
    } else if (t == tval.chest) {
        // Only when chests were asked for on a live level does the trap follow the object depth;
        // otherwise it follows the kind's level. Level 10 gives 5 to 15.
        const bool typed_here = required_object_type == tval.chest && level_is_live;
        int trap = (typed_here ? object_depth : kind.level) + random_below(11) - 5;
        if (trap <= 4) trap = 5;
        if (trap > 99) trap = 99;
        o->pval1 = static_cast<int16_t>(trap);
        level_rating = short_field(level_rating + 10);
    } else if (t == tval.potion && o->sval == 3) {
        make_essence_potion(o);
    } else if (t == tval.junk && o->sval == 3) {
        int weight = magic_depth_steps[0].weight;
        // Depends on the steps being in rising order of depth, as the last one reached wins. Depth
        // 12 gives weight 45 and dice averaging about 27.
        for (const boulder_step& s : magic_depth_steps) {
            if (s.depth <= depth) weight = s.weight;
        }
        o->weight = static_cast<int16_t>(weight);
        dice_for_average(weight * 3 / 5, &o->dice_count, &o->dice_sides, false);
    } else if (t == tval.junk && o->sval == 4) {
        make_blanket(o, depth);
    }
}

// One ego pval joins the object's first pval that shares a flag with it, or
// else fills the first empty one.
void add_ego_pval(object_entry* o, int amount, uint32_t flags) {
    // The two arrays run in parallel, each value beside the flags it applies to. If no pval shares
    // a flag and none is empty, the object is left unchanged.
    std::array<int16_t*, 3> values = {&o->pval1, &o->pval2, &o->pval3};
    std::array<uint32_t*, 3> masks = {&o->pval1_flags, &o->pval2_flags, &o->pval3_flags};
    for (int i = 0; i < 3; i++) {
        // Sharing a single flag is enough. The sum and the widened mask then apply to the old and
        // new flags alike.
        if (*masks[i] & flags) {
            *values[i] = short_field(*values[i] + amount);
            *masks[i] |= flags;
            return;
        }
    }
    for (int i = 0; i < 3; i++) {
        if (*values[i] == 0 && *masks[i] == 0) {
            *values[i] = short_field(amount);
            *masks[i] = flags;
            return;
        }
    }
}

// Step 6 of the magic roll.
void apply_ego(object_entry* o, int depth) {
    const ego_kind& e = ego_item_list[o->ego_idx];
    const object_kind& kind = kind_record(o->k_idx);
    // Kinds that do not come in stacks are cut to one when they get an ego.
    if (kind.stack_dice_count * kind.stack_dice_sides <= 1) o->quantity = 1;
    if (e.flags3 & object_flags3.LIGHT_CURSE) mark_cursed(o);
    // Comes on top of the bonus already rolled, and adds between half the limit and all of it: 10
    // gives 5 to 10.
    if (e.max_to_skill) o->to_skill = short_field(o->to_skill + jitter_value(e.max_to_skill));
    if (e.max_to_deadliness) o->to_deadliness = short_field(o->to_deadliness + jitter_value(e.max_to_deadliness));
    if (e.max_to_armor) o->to_armor = short_field(o->to_armor + jitter_value(e.max_to_armor));
    // These egos change the object's build and not just its bonuses. A weight of 150 becomes 100
    // here, and ego 62 replaces the weight outright with 1500 to 2000.
    if (o->ego_idx == 70) {
        o->weight = static_cast<int16_t>(o->weight * 2 / 3);
    } else if (o->ego_idx == 100) {
        o->weight = weight_field(o->weight + 100);
        o->dice_count = dice_field(o->dice_count + 1);
    } else if (o->ego_idx == 62) {
        o->weight = static_cast<int16_t>(1500 + 10 * random_below(51));
    }
    const std::array<int16_t, 2> pvals = {e.pval1, e.pval2};
    const std::array<uint32_t, 2> flags = {e.pval1_flags, e.pval2_flags};
    for (int i = 0; i < 2; i++) {
        if (flags[i] == 0) continue;
        const int pv = pvals[i];
        int amount;
        if (tval_is_launcher(o->tval)) {
            // The scaled bonus cannot be negative, so it is rolled on the size and the sign is put
            // back afterwards.
            amount = depth_scaled_bonus(std::abs(pv), depth, 128);
            if (pv < 0) amount = -amount;
        } else {
            amount = jitter_value(pv);
        }
        // An ego pval with flags never comes out as 0, which would leave those flags without
        // effect; it becomes 1 or -1 after the ego's own sign.
        if (amount == 0) amount = pv < 0 ? -1 : 1;
        add_ego_pval(o, amount, flags[i]);
    }
    if (e.activation) o->activation = e.activation;
    level_rating = short_field(level_rating + e.rating);
    cheat_note_created_object(o);
    if (perception_chance(100, 50)) sense(SENSED_REMARKABLE);
    // An ego without a positive cost makes the object worthless, whatever its kind was worth.
    o->base_value = e.cost > 0 ? value_field(static_cast<int64_t>(o->base_value) + e.cost) : 0;
}

// One random bit from the bits first..last of a word.
uint32_t bit_in_range(int first, int last) { return uint32_t{1} << (first + random_below(last - first + 1)); }

}  // namespace

// Returns the lowest matching index. Kinds without a name do not count, and 0 means nothing
// matched.
int find_kind_quietly(int type, int sub_type) {
    if (!object_kind_list) return 0;  // no kinds loaded: nothing matches
    for (int k = 1; k < size_limits.object_kinds; k++) {
        const object_kind& kind = object_kind_list[k];
        if (kind.tval == type && kind.sval == sub_type && kind.name != 0) return k;
    }
    return 0;
}

// Call it after each change of the hook, when setting it and again when restoring it.
void restrict_kind_choices() {
    for (int k = 0; k < size_limits.object_kinds; k++) {
        kind_allowed[k] = kind_filter_hook ? (kind_filter_hook(k) ? 1 : 0) : 1;
    }
    // The weights were built from the table just replaced.
    kind_weight_total = 0;
}

int choose_kind_for_depth(int depth) {
    // The raised depth becomes part of the cache key, so a raised draw rebuilds the table and the
    // next ordinary one usually does so again.
    depth = boosted_depth(depth);
    if (depth > 128) depth = 128;
    if (depth != kind_cache_depth || required_object_type != kind_cache_tval || kind_filter_hook != kind_cache_hook ||
        kind_weight_total == 0) {
        rebuild_kind_weights(depth);
    }
    // With no kind allowed at this depth the caller gets 0 and must treat it as failure.
    if (kind_weight_total <= 0) return 0;
    int32_t draw = random_below(kind_weight_total);
    for (int k = 0; k < size_limits.object_kinds; k++) {
        // With weights 3, 0 and 5, a draw of 3 passes the first two and lands on the third. A
        // weight of 0 can never be picked, as the draw is not below 0.
        if (draw < kind_weights[k]) return k;
        draw -= kind_weights[k];
    }
    return 0;
}

void fill_object_from_kind(object_entry* o, int k) {
    // Clearing comes first, so an index out of range leaves an empty object and not the old one.
    clear_object_entry(o);
    if (!kind_in_range(k)) return;
    const object_kind& kind = kind_record(k);
    o->k_idx = static_cast<int16_t>(k);
    o->tval = kind.tval;
    o->sval = kind.sval;
    o->pval1 = kind.pval;
    o->pval1_flags = kind.pval_flags;
    o->flags1 = kind.flags1;
    o->flags2 = kind.flags2;
    o->flags3 = kind.flags3;
    o->quantity = 1;
    o->weight = kind.weight;
    o->to_skill = kind.to_skill;
    o->to_deadliness = kind.to_deadliness;
    o->to_armor = kind.to_armor;
    o->base_armor = kind.base_armor;
    o->dice_count = kind.dice_count;
    o->dice_sides = kind.dice_sides;
    o->activation = kind.activation;
    o->price_percent = 100;
    o->base_value = kind.cost;
    if (kind.flags3 & object_flags3.LIGHT_CURSE) mark_cursed(o);
}

// All the checks come before the first write, so a return of 0 leaves the object as it was. Unlike
// apply_artifact, this does not mark the artifact as created and grants no extra powers.
int fill_object_from_artifact(object_entry* o, int artifact) {
    if (artifact <= 0 || artifact >= size_limits.artifacts) return 0;
    const artifact_record& a = artifact_list[artifact];
    if (a.name == 0) return 0;
    const int k = find_kind_quietly(a.tval, a.sval);
    if (!k) return 0;
    fill_object_from_kind(o, k);
    o->artifact_idx = static_cast<uint8_t>(artifact);
    take_artifact_fields(o, a);
    o->flags2 |= ARTIFACT_IGNORE_FLAGS;
    if (o->flags3 & object_flags3.LIGHT_CURSE) mark_cursed(o);
    return 1;
}

// Draws around maximum * level / limit with a deviation of a quarter of the maximum, kept within 0
// and the maximum. A maximum of 10 at level 64 of 128 centres on 5.
int depth_scaled_bonus(int maximum, int level, int limit) {
    // A level at or past the limit counts as just below it.
    if (level >= limit) level = limit - 1;
    const int32_t mean = level < 0 ? 0 : divide_random_round(maximum * level, limit);
    const int32_t deviation = divide_random_round(maximum, 4);
    const int v = random_normal(mean, deviation);
    if (v < 0) return 0;
    if (v > maximum) return maximum;
    return v;
}

int jitter_value(int x) {
    // A negative value stays negative (or 0): an ego's penalty is no bonus.
    if (x < 0) return -jitter_value(-x);
    // Gives half of x, rounded down, up to all of x: 7 gives 3 to 7. An x of 1 can therefore give
    // 0.
    return x / 2 + random_below(x - x / 2 + 1);
}

// Picks evenly among the set bits by counting to a random one. In the mask 1011, a pick of 2
// passes bits 0 and 1 and returns bit 3. An empty mask returns 0.
uint32_t random_bit_from_mask(uint32_t mask) {
    const int n = std::popcount(mask);
    if (n == 0) return 0;
    int pick = random_below(n);
    for (int bit = 0; bit < 32; bit++) {
        const uint32_t b = uint32_t{1} << bit;
        if (!(mask & b)) continue;
        if (pick-- == 0) return b;
    }
    return 0;
}

int pick_ego_for_object(object_entry* o, bool cursed) {
    // An object that already has an artifact or ego keeps it, and the caller gets 0.
    if (o->artifact_idx || o->ego_idx) return 0;
    // This draw may raise the depth on its own, separately from the one made when the kind was
    // chosen.
    const int depth = boosted_depth(object_depth);
    int32_t total = 0;
    auto fits = [&](const ego_alloc_entry& entry) {
        // An object names its ego in 8 bits.
        if (entry.level > depth || entry.ego <= 0 || entry.ego >= size_limits.ego_items || entry.ego > 255) return false;
        const ego_kind& e = ego_item_list[entry.ego];
        // Cursed rolls take only egos with a curse flag, and other rolls only those without one.
        if (((e.flags3 & CURSE_BITS) != 0) != cursed) return false;
        for (int i = 0; i < EGO_TVAL_SLOTS; i++) {
            if (e.tval[i] == o->tval && o->sval >= e.min_sval[i] && o->sval <= e.max_sval[i]) return true;
        }
        return false;
    };
    // Both passes use the same test, so the total is exactly the sum the draw walks through.
    for (int i = 0; i < ego_alloc_count; i++) {
        if (fits(ego_alloc_table[i])) total += ego_alloc_table[i].base_prob;
    }
    if (total <= 0) return 0;
    int32_t draw = random_below(total);
    int chosen = -1;
    for (int i = 0; i < ego_alloc_count; i++) {
        if (!fits(ego_alloc_table[i])) continue;
        // Noted before the draw is tested, so chosen always names a fitting entry.
        chosen = i;
        if (draw < ego_alloc_table[i].base_prob) break;
        draw -= ego_alloc_table[i].base_prob;
    }
    if (chosen < 0) return 0;
    // Only the index is set here. apply_ego adds the properties once the type's own magic is done.
    o->ego_idx = static_cast<uint8_t>(ego_alloc_table[chosen].ego);
    return 1;
}

// Dispatches on sval, first for amulets and then for rings; other types are left unchanged. Svals
// without a case keep what their kind gave them.
void enchant_jewelry(object_entry* o, int level, int power) {
    auto B = [level](int n) { return depth_scaled_bonus(n, level, 128); };
    const bool bad = power < 0;
    // "May curse": a bad roll marks the object cursed and negates the value.
    auto may_curse = [&](int16_t* value) {
        // Good and average rolls pass through unchanged. A null value means there is only the mark
        // to set.
        if (!bad) return;
        mark_cursed(o);
        if (value) *value = short_field(-*value);
    };
    const int s = o->sval;
    if (o->tval == tval.amulet) {
        switch (s) {
            case 0:
                // This sval is cursed whatever the roll. Both values fall between -1 and -10, and
                // the dice average about twice the level.
                mark_cursed(o);
                o->pval1 = short_field(-(random_below(5) + B(5)) - 1);
                o->to_armor = short_field(-(random_below(5) + B(5)) - 1);
                dice_for_average(2 * level, &o->dice_count, &o->dice_sides, true);
                break;
            case 2:
                // Scaled against 40 levels and not 128, so it nears its top of 4 much sooner. A
                // bad roll triples and negates it, giving -3 to -12.
                o->pval1 = static_cast<int16_t>(depth_scaled_bonus(3, level, 40) + 1);
                if (bad) {
                    mark_cursed(o);
                    o->pval1 = short_field(-3 * o->pval1);
                }
                break;
            case 5:
            case 17:
                o->pval1 = static_cast<int16_t>(B(3) + 1);
                may_curse(&o->pval1);
                break;
            case 8:
                o->pval1 = static_cast<int16_t>(B(5) + 1);
                // A bad roll has no effect on this sval; the level rating rises by half the value.
                level_rating = short_field(level_rating + o->pval1 / 2);
                break;
            case 10:
                o->pval1 = static_cast<int16_t>(1 + random_below(3) + B(3));
                // Between 3 and 16, with the last 8 points depending on depth.
                o->to_armor = static_cast<int16_t>(3 + random_below(6) + B(8));
                level_rating = short_field(level_rating + 10);
                cheat_note_created_object(o);
                if (perception_chance(100, 50)) sense(SENSED_REMARKABLE);
                break;
            case 11:
            case 12:
            case 13:
                o->pval1 = static_cast<int16_t>(B(5) + 1);
                may_curse(&o->pval1);
                break;
            default:
                break;
        }
        return;
    }
    if (o->tval != tval.ring) return;
    switch (s) {
        case 0:
            mark_cursed(o);
            // Cursed on every roll: -5 to -15 armour and a pval of -1 to -6.
            o->to_armor = short_field(-5 - B(10));
            o->pval1 = short_field(-(B(5) + 1));
            dice_for_average(3 * level / 2, &o->dice_count, &o->dice_sides, true);
            break;
        case 1:
            may_curse(nullptr);
            break;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22: {
            // From 6 to 20, and one ring in ten gains another 1 to 10. Of the svals sharing this
            // case, only 17 can be turned negative by a bad roll.
            int ac = 6 + random_below(5) + B(10);
            if (chance_in(10)) ac += 1 + random_below(10);
            o->to_armor = short_field(ac);
            if (s == 17) may_curse(&o->to_armor);
            break;
        }
        case 25:
            o->pval1 = static_cast<int16_t>(B(4) + 1);
            may_curse(&o->pval1);
            break;
        case 26:
            o->pval1 = static_cast<int16_t>(B(5) + 1);
            break;
        case 27: {
            // Starts between 1 and 10 and grows by one per lucky flip, so high values occur but
            // halve in frequency at each step.
            int v = 1 + random_below(5) + B(5);
            // Each coin flip of 0 adds one; the bound only guards the loop.
            for (int flips = 0; flips < 64 && random_below(2) == 0; flips++) v++;
            o->pval1 = short_field(v);
            if (bad) {
                // A bad roll negates the full value, flips included, and raises no rating.
                may_curse(&o->pval1);
            } else {
                level_rating = short_field(level_rating + 20);
                cheat_note_created_object(o);
                if (perception_chance(100, 50)) sense(SENSED_REMARKABLE);
            }
            break;
        }
        case 28:
        case 29:
        case 30:
            o->pval1 = static_cast<int16_t>(B(5) + 1);
            may_curse(&o->pval1);
            break;
        case 34:
            o->to_skill = static_cast<int16_t>(7 + random_below(5) + B(10));
            may_curse(&o->to_skill);
            break;
        case 35:
            o->to_deadliness = static_cast<int16_t>(6 + random_below(5) + B(10));
            may_curse(&o->to_deadliness);
            break;
        case 36:
            o->to_deadliness = static_cast<int16_t>(3 + random_below(6) + B(7));
            o->to_skill = static_cast<int16_t>(3 + random_below(6) + B(7));
            // Both bonuses turn negative together; marking the object twice does no harm.
            may_curse(&o->to_deadliness);
            may_curse(&o->to_skill);
            break;
        default:
            break;
    }
}

// Gathers new flags in n1 to n3 and merges them only at the end, because the value added depends
// on which of them the object lacked.
void grant_extra_powers(object_entry* o) {
    if (!kind_in_range(o->k_idx)) return;
    const object_kind& kind = kind_record(o->k_idx);
    uint16_t powers = kind.xtra_flags;
    // The kind's powers always count; to them come those of the artifact, or those of the ego when
    // there is no artifact.
    if (o->artifact_idx && o->artifact_idx < size_limits.artifacts) {
        powers |= artifact_list[o->artifact_idx].xtra_flags;
    } else if (o->ego_idx && o->ego_idx < size_limits.ego_items) {
        powers |= ego_item_list[o->ego_idx].xtra_flags;
    }
    if (!powers) return;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    uint32_t n3 = 0;
    if (powers & XTRA_ADD_A_SUSTAIN) n1 |= bit_in_range(0, 5);
    if (powers & XTRA_ADD_A_HIGH_RESIST) n2 |= bit_in_range(8, 19);
    if (powers & XTRA_ADD_A_LOW_RESIST) {
        // Three times in four the choice is among bits 4 to 7; otherwise light and dark share the
        // rest evenly, one in eight each.
        if (random_below(4) < 3) {
            n2 |= bit_in_range(4, 7);
        } else {
            n2 |= chance_in(2) ? object_flags2.RES_LITE : object_flags2.RES_DARK;
        }
    }
    if (powers & XTRA_ADD_ANY_RESIST) n2 |= bit_in_range(4, 19);
    if (powers & XTRA_ADD_A_POWER) {
        // Polearms and swords have one more bit to draw from than other objects.
        n3 |= bit_in_range(0, (o->tval == tval.polearm || o->tval == tval.sword) ? 8 : 7);
    }
    // Needs an object more than 3 levels deeper than its kind, and then succeeds one time in
    // three.
    if ((powers & XTRA_MAYBE_VORPAL) && object_depth > kind.level + 3 && chance_in(3)) n1 |= object_flags1.VORPAL;
    if ((powers & XTRA_MAYBE_IMPACT) && object_depth > kind.level + 3 && chance_in(3)) n3 |= object_flags3.IMPACT;
    if ((powers & XTRA_CAN_BE_HEAVY) && !(magic_roll_mode & magic_roll_modes.store_stock)) {
        // Up to two dice are added, each with 50 more weight. For 2d4 the first passes once in 8,
        // and the object must lie 10 to 15 levels past its kind; the second needs 20 to 25, and
        // its odds use the enlarged dice.
        for (int added = 0; added < 2; added++) {
            if (!chance_in(o->dice_count * o->dice_sides / 2 + 4)) break;
            if (object_depth < kind.level + 10 * (added + 1) + random_below(6)) break;
            o->dice_count = dice_field(o->dice_count + 1);
            o->weight = weight_field(o->weight + 50);
        }
    }
    if ((powers & XTRA_LIGHT_QUALITY) && chance_in(2)) {
        switch (random_below(7)) {
            case 0:
                // An object without light, or with ego 142, gains nothing from this draw.
                if ((o->pval2_flags & object_pval_flags.LIGHT) && o->ego_idx != 142) {
                    o->pval2 = short_field(o->pval2 + 1);
                    o->base_value = value_field(static_cast<int64_t>(o->base_value) + 1500);
                }
                break;
            case 1: n3 |= object_flags3.NO_FUEL; break;
            case 2: n3 |= object_flags3.SEE_INVIS; break;
            case 3: n2 |= object_flags2.RES_BLIND; break;
            case 4: n2 |= object_flags2.RES_LITE; break;
            case 5: n2 |= object_flags2.RES_DARK; break;
            default:
                // An activation already present is kept, and then the value does not rise either.
                if (o->activation == 0) {
                    o->activation = 191;
                    o->base_value = value_field(static_cast<int64_t>(o->base_value) + 1500);
                }
                break;
        }
    }
    // Unlike the light quality above, this replaces an activation the object already has.
    if ((powers & XTRA_MISSILE_POWER) && chance_in(2)) {
        const int e = o->ego_idx;
        switch (random_below(6)) {
            case 0: o->activation = 209; break;
            // Egos 110 and 115 never get 210, while 111 and 114 never get 212; each has the other
            // activation twice as often instead.
            case 1: o->activation = (e == 110 || e == 115) ? 212 : 210; break;
            case 2: o->activation = 211; break;
            case 3: o->activation = (e == 111 || e == 114) ? 210 : 212; break;
            case 4:
                o->activation = 213;
                if (chance_in(2)) n2 |= object_flags2.RES_FIRE;
                break;
            default:
                o->activation = 214;
                if (chance_in(2)) n2 |= object_flags2.RES_COLD;
                break;
        }
        o->base_value = value_field(static_cast<int64_t>(o->base_value) + 1500);
    }
    // Only dice still at the kind's own sides qualify, so sides already raised by magic_for_weapon
    // are not raised again.
    if ((powers & XTRA_ADD_DICE_SIDES) && !o->artifact_idx && o->dice_sides == kind.dice_sides &&
        object_depth > kind.level) {
        // A kind of level 20 found at depth 50 scales as level 30 out of 80.
        const int extra = depth_scaled_bonus(o->dice_sides, object_depth - kind.level, std::min(kind.level + 60, 128));
        o->dice_sides = dice_field(o->dice_sides + random_below(extra) + 1);
    }
    // Artifacts skip this, since their value comes from their own record.
    if (!o->artifact_idx) {
        // New properties raise the value: five times their cost on an ego, half otherwise.
        const std::array<uint32_t, 3> added = {n1 & ~o->flags1, n2 & ~o->flags2, n3 & ~o->flags3};
        int64_t value = o->base_value;
        for (int word = 0; word < 3; word++) {
            for (int bit = 0; bit < 32; bit++) {
                if (!(added[word] & (uint32_t{1} << bit))) continue;
                // Properties are numbered by word from 32 up, so bit 3 of the first word is 35. A
                // cost of 300 adds 1500 to an ego and 150 to another object; negative costs are
                // ignored.
                const int cost = artifact_property_cost(32 * (word + 1) + bit, 0);
                if (cost < 0) continue;
                value += o->ego_idx ? int64_t{cost} * 5 : cost / 2;
            }
        }
        o->base_value = value_field(value);
    }
    o->flags1 |= n1;
    o->flags2 |= n2;
    o->flags3 |= n3;
}

// Returns percentages. Depth 50 gives 60 for good and 20 for great, the latter at its cap.
magic_chances magic_roll_chances(int tval_of, int depth, int okay, bool good) {
    depth = std::clamp(depth, 0, 127);
    magic_chances c{std::min(4 * depth / 5 + 20, 75), std::min(depth / 2, 20)};
    if (magic_roll_mode & magic_roll_modes.great_boost) c.great = 2 * c.great + 10;
    // Luck only takes away: 80 turns 60 and 20 into 48 and 16, and anything from 100 up changes
    // nothing.
    if (player->luck < 100) {
        c.good = c.good * player->luck / 100;
        c.great = c.great * player->luck / 100;
    }
    if (tval_of == tval.light) {
        if (good) {
            // Overrides the luck and depth results, but the test of okay below can still set it
            // back to 0.
            c.great = 100;
        } else if (object_depth > 14) {
            c.great *= 2;
        }
    }
    // Comes last so that okay has the final word: -1 rules out great results, -2 good and bad ones
    // as well.
    if (okay == -1 || okay == -2) c.great = 0;
    if (okay == -2) c.good = 0;
    return c;
}

// Settles power first, from -2 to 2, then tries for an artifact, and only without one goes on to
// type magic, ego, extra powers and curse. An index outside the kinds returns with the object
// unchanged.
void roll_object_magic(object_entry* o, int depth, int okay, bool good, bool great) {
    if (o->k_idx <= 0 || o->k_idx >= size_limits.object_kinds) return;
    // Later steps use both indices as subscripts, so one beyond its table is dropped here.
    if (o->artifact_idx >= size_limits.artifacts) o->artifact_idx = 0;
    if (o->ego_idx >= size_limits.ego_items) o->ego_idx = 0;
    depth = std::min(depth, 127);
    int power = 0;
    bool cursed = false;
    bool may_roll_artifact = true;
    // The forced mode skips the chances altogether: the worst power, a cursed ego and no artifact
    // roll.
    if (magic_roll_mode & magic_roll_modes.cursed) {
        power = -2;
        cursed = true;
        may_roll_artifact = false;
    } else {
        const magic_chances c = magic_roll_chances(o->tval, depth, okay, good);
        if (good || random_below(100) < c.good) {
            // A bad result needs a second draw against the same chance after the first failed.
            // With 60 that makes 60% good, 24% bad and 16% average.
            power = (great || random_below(100) < c.great) ? 2 : 1;
        } else if (!(magic_roll_mode & magic_roll_modes.store_stock) && random_below(100) < c.good) {
            cursed = true;
            power = random_below(100) < c.great ? -2 : -1;
        }
    }
    // The artifact roll.
    int tries = great ? 4 : (power == 2 ? 1 : 0);
    // An object that arrives with an artifact index skips the roll but is still finished by
    // apply_artifact below.
    if (!may_roll_artifact || okay <= 0 || o->artifact_idx || option_on(option_id::birth_no_artifacts) ||
        object_depth == 0) {
        tries = 0;
    }
    for (int i = 0; i < tries; i++) {
        if (try_artifact_roll(o)) break;
    }
    if (o->artifact_idx) {
        // The artifact path grants extra powers itself, so returning here avoids granting them
        // twice.
        apply_artifact(o);
        return;
    }

    // A bad roll only steers the ego and the jewellery that may curse; the
    // object itself is cursed by what it gets.
    magic_by_type(o, depth, power, cursed);
    // Adds to bonuses that magic_by_type has just set, so it must follow it.
    if (o->ego_idx) apply_ego(o, depth);

    // Waits for the ego, whose index decides which powers apply.
    grant_extra_powers(o);
    const object_kind& kind = kind_record(o->k_idx);
    // A curse flag always marks the object. Without an ego, bonuses summing to less than the
    // kind's do so with a chance equal to the depth, at most 80%.
    if (o->flags3 & CURSE_BITS) {
        mark_cursed(o);
    } else if (!o->ego_idx &&
               bonus_sum(o->to_skill, o->to_deadliness, o->to_armor) <
                   bonus_sum(kind.to_skill, kind.to_deadliness, kind.to_armor) &&
               random_below(100) < std::min<int>(object_depth, 80)) {
        mark_cursed(o);
    }
    // Joins the two records of a curse at the end, so an object marked at any step above also
    // carries the flag.
    if (o->knowledge & object_knowledge.cursed) o->flags3 |= object_flags3.LIGHT_CURSE;
}

int create_object_for_depth(object_entry* o, bool good, bool great, bool typed) {
    // Deepens only the choice of kind; the magic roll still uses object_depth.
    const int search_depth = object_depth + (good ? 10 : 0);
    bool special = false;
    // The work is done on a scratch object, so the caller's object stays untouched when 0 is
    // returned.
    object_entry made;
    clear_object_entry(&made);

    if (!option_on(option_id::birth_no_artifacts) && object_depth != 0 && chance_in(good ? 15 : 1000)) {
        // The search starts at a random index and wraps round, so low indices are not favoured.
        const int start = random_below(SPECIAL_ARTIFACT_TRIES);
        for (int i = 0; i < SPECIAL_ARTIFACT_TRIES && !special; i++) {
            const int a = (start + i) % SPECIAL_ARTIFACT_TRIES;
            if (a < 1 || a > SPECIAL_ARTIFACT_LAST || a >= size_limits.artifacts) continue;
            const artifact_record& art = artifact_list[a];
            if (art.name == 0 || art.created) continue;
            if (required_object_type && art.tval != required_object_type) continue;
            if (art.level > object_depth) {
                const int d = art.level - object_depth;
                // An artifact 3 levels too deep passes once in 15 tries; from 7 levels on it is
                // refused.
                if (5 * d > 30) continue;
                if (!chance_in(5 * d)) continue;
            }
            if (!chance_in(art.rarity)) continue;
            const int k = find_kind_quietly(art.tval, art.sval);
            if (!k) continue;
            fill_object_from_kind(&made, k);
            // Only the index is set; roll_object_magic fills in the artifact's own fields.
            made.artifact_idx = static_cast<uint8_t>(a);
            special = true;
        }
    }

    if (!special) {
        bool (*const saved_hook)(int) = kind_filter_hook;
        bool changed = false;
        // A required type takes precedence over the good filter when both are asked for.
        if (typed && required_object_type) {
            kind_filter_hook = kind_has_required_type;
            changed = true;
        } else if (good) {
            kind_filter_hook = kind_is_worthy;
            changed = true;
        }
        if (changed) restrict_kind_choices();
        const int k = choose_kind_for_depth(search_depth);
        if (changed) {
            // Restored before the test for a failed choice, so the caller's filter is back in
            // force on either path.
            kind_filter_hook = saved_hook;
            restrict_kind_choices();
        }
        if (!k) return 0;
        fill_object_from_kind(&made, k);
    }

    const object_kind& kind = kind_record(made.k_idx);
    // A stack chance of 100 or more always gives a stack; a lower one is a percentage.
    if (kind.stack_chance && (kind.stack_chance >= 100 || kind.stack_chance >= 1 + random_below(100))) {
        int q = roll_dice(kind.stack_dice_count, kind.stack_dice_sides);
        const bool scaled_type = made.tval == tval.potion || made.tval == tval.scroll ||
                                 (made.tval == tval.food && made.sval <= 28);
        if (q > 1 && scaled_type && object_depth < kind.level + 10) {
            // Thins stacks near the kind's own level. A roll of 8 for a level 10 kind at depth 10
            // centres on 4. It may come out as 0, which is raised to 1 after the magic roll.
            q = depth_scaled_bonus(q, object_depth, kind.level + 10);
        }
        made.quantity = static_cast<uint8_t>(std::clamp(q, 0, ARTIFACT_MAX_QUANTITY));
    }

    roll_object_magic(&made, object_depth, 1, good, great);
    if (made.quantity == 0) made.quantity = 1;

    // Ratings and feelings are gathered here only while the level is not yet live.
    if (!level_is_live) {
        if (!(made.flags3 & object_flags3.LIGHT_CURSE) && made.base_value > 0 &&
            kind.level > player->dungeon_level) {
            // A kind 5 levels deeper than the dungeon adds 5 to the rating.
            const int difference = kind.level - player->dungeon_level;
            level_rating = short_field(level_rating + difference);
            cheat_note_created_object(&made);
            if (perception_chance(difference * 4 + 40, 50)) sense(SENSED_POWERFUL);
        }
        const int skill = skill_blend(SKILL_PERCEPTION, 0, 100);
        // A feeling unrelated to the object just made. It grows rarer with skill, one in 10 at 50
        // and one in 50 at 90, and then depends on depth.
        if (skill >= 50 && skill <= 95 && chance_in(skill - 40) && random_below(500) < object_depth) {
            sense(chance_in(2) ? SENSED_POWERFUL : SENSED_REMARKABLE);
        }
    }
    copy_object_entry(o, &made);
    return 1;
}

// Rolls new copies of the kind in the forced cursed mode until one suits, then replaces the object
// with it and returns 1.
int reroll_cursed_version(object_entry* o) {
    const uint8_t saved_mode = magic_roll_mode;
    for (int attempt = 0; kind_in_range(o->k_idx) && attempt < CURSED_REROLL_TRIES; attempt++) {
        object_entry scratch;
        fill_object_from_kind(&scratch, o->k_idx);
        magic_roll_mode = saved_mode | magic_roll_modes.cursed;
        roll_object_magic(&scratch, player->deepest_level, 0, false, false);
        // Put back before any test, so neither a retry nor a return leaves the forced mode on.
        magic_roll_mode = saved_mode;
        uint32_t f1 = 0;
        uint32_t f2 = 0;
        uint32_t f3 = 0;
        all_object_flags(scratch, &f1, &f2, &f3);
        // Accepts only a light curse; a copy without one or with a heavy one is thrown away.
        if (!(f3 & object_flags3.LIGHT_CURSE) || (f3 & object_flags3.HEAVY_CURSE)) continue;
        scratch.flags3 &= ~object_flags3.HIDDEN_CURSE;
        scratch.quantity = o->quantity;
        // Ammunition and weapons keep their old dice, as they keep their number.
        if (tval_is_ammo(o->tval) || tval_is_weapon(o->tval)) {
            scratch.dice_count = o->dice_count;
            scratch.dice_sides = o->dice_sides;
        }
        copy_object_entry(o, &scratch);
        return 1;
    }
    // When all tries fail the object stays as it was, except that its hidden curse is lifted.
    o->flags3 &= ~object_flags3.HIDDEN_CURSE;
    return 0;
}

bool kind_has_required_type(int k) {
    const object_kind& kind = kind_record(k);
    if (kind.tval != required_object_type) return false;
    const int t = kind.tval;
    // These types pass even with a cost of 0; kinds of other types without a cost are refused.
    if (t == tval.skeleton || t == tval.junk || t == tval.essence || t == tval.gold) return true;
    return kind.cost > 0;
}

bool kind_is_worthy(int k) {
    const object_kind& kind = kind_record(k);
    // A costly kind from well below this depth passes whatever its type, before the tests by type.
    if (kind.cost > 500 && kind.level >= object_depth + 5) return true;
    const int t = kind.tval;
    if (t == tval.chest || tval_is_ammo(t) || t == tval.light) return true;
    if (t == tval.hafted || t == tval.polearm || t == tval.sword || tval_is_launcher(t)) {
        return kind.to_skill >= 0 && kind.to_deadliness >= 0;
    }
    if (tval_is_armour(t)) return kind.to_armor >= 0;
    if (tval_is_jewellery(t) || t == tval.staff || t == tval.wand || t == tval.rod || t == tval.scroll ||
        t == tval.potion) {
        // The bar rises with depth: at depth 10 a kind must cost at least 1600 and be of level 14
        // or deeper.
        return kind.cost >= object_depth * 130 + 300 && kind.level > object_depth + 3;
    }
    if (tval_is_book(t)) return kind.sval >= 3;
    return false;
}

void cheat_note_created_object(const object_entry* o) {
    // Does nothing unless the player's score flags ask for these notes, so callers need not check
    // first.
    if (!(player->score_flags & score_flags.note_objects)) return;
    char name[160];
    format_object_kind_name(name, sizeof name, o, 0, 0);
    if (o->artifact_idx) {
        message_printf("Artifact (%s)", name);
    } else if (o->ego_idx) {
        message_printf("Ego-item (%s)", name);
    } else {
        message_printf("Object (%s)", name);
    }
}
