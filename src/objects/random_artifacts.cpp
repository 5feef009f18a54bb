/*
 * Designs artifacts by buying properties from a budget. A design copies an object kind into its
 * record, draws or receives a budget, takes a theme, then buys powers in random passes until
 * little is left. A curse may follow, and contradictory flags are pruned last. The building blocks
 * share the file-level budget variables, so one design must end before the next begins. Purchases
 * go through one gate that checks what the item type may carry and charges the price. The same
 * steps serve both the batch of random artifacts, which also get names, and a single forged one.
 */
#include "objects/random_artifacts.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/format.h"
#include "ui/messages.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/object_data.h"
#include "data/savefile_records.h"
#include "monsters/random_line.h"
#include "objects/artifact_names.h"
#include "objects/artifact_themes.h"
#include "objects/creation.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "objects/piles.h"

// What the current design can still spend. Purchases lower it, refunds and paying curses raise it,
// and what is left over decides how heavy a later curse is.
int32_t artifact_budget = 0;
// The ceiling for the type of the current design. Once the base is chosen it is the type's full
// budget less artifact_base_allowance.
int32_t artifact_type_budget = 0;
// The budget as first given. It stays put while artifact_budget shrinks, so later steps can still
// ask how rich the design was at the start.
int32_t artifact_initial_budget = 0;
// A bit set by pval property number: bit n asks for property n. complete_artifact_powers grants
// these first and clears the set.
uint32_t artifact_theme_pvals = 0;
int32_t artifact_base_allowance = 0;
// The dice of the base before any growth. grant_dice measures its limits from these, so repeated
// grants cannot push the dice up without end.
int32_t artifact_base_dice_count = 0;
int32_t artifact_base_dice_sides = 0;
// How many rounds the spending loop made in the last completion. It stays 0 when a design returns
// before that loop.
int32_t artifact_completion_passes = 0;


namespace {

// Kept apart from a cost of 0: a free property exists and can be granted, while this value means
// the number names nothing.
constexpr int16_t NO_PROPERTY = -1;

// One price shared by a run of neighbouring property numbers, both ends included.
struct cost_row {
    int16_t cost;
    std::array<uint8_t, 2> range;  // first and last property number
};

// Costs of the flag properties 32..127.
constexpr cost_row flag_cost_rows[] = {
    {0, {58, 58}},    {0, {62, 63}},    {0, {109, 112}},  {0, {116, 121}},  {0, {125, 127}},
    {50, {37, 37}},   {50, {93, 93}},   {50, {95, 95}},   {120, {94, 94}},  {150, {92, 92}},
    {200, {33, 36}},  {200, {104, 104}}, {250, {32, 32}}, {250, {44, 44}},  {250, {97, 97}},
    {350, {60, 60}},  {350, {96, 96}},  {400, {40, 40}},  {400, {45, 46}},  {400, {59, 59}},
    {400, {68, 68}},  {400, {70, 71}},  {450, {69, 69}},  {450, {75, 75}},  {450, {98, 99}},
    {500, {41, 43}},  {500, {47, 47}},  {500, {51, 51}},  {500, {53, 55}},  {500, {73, 74}},
    {500, {78, 80}},  {500, {115, 115}}, {550, {76, 76}}, {600, {52, 52}},  {600, {61, 61}},
    {600, {77, 77}},  {600, {101, 102}}, {600, {105, 105}}, {650, {81, 82}}, {750, {83, 83}},
    {800, {48, 48}},  {900, {72, 72}},  {1100, {103, 103}}, {1200, {56, 57}}, {2500, {65, 65}},
    {2500, {67, 67}}, {2600, {100, 100}}, {2750, {64, 64}}, {3000, {66, 66}},
};

// Numbers that no row covers keep NO_PROPERTY. For example {200, {33, 36}} sets 33, 34, 35 and 36
// to 200, while 38 is in no row and stays -1. Entries below 32 stay -1 as well, since pval
// properties are priced elsewhere.
constexpr std::array<int16_t, 128> build_flag_costs() {
    std::array<int16_t, 128> costs{};
    for (auto& c : costs) c = NO_PROPERTY;
    for (const cost_row& row : flag_cost_rows) {
        for (int n = row.range[0]; n <= row.range[1]; n++) costs[n] = row.cost;
    }
    return costs;
}
constexpr std::array<int16_t, 128> flag_costs = build_flag_costs();
static_assert(flag_costs[48] == 800 && flag_costs[66] == 3000 && flag_costs[38] == NO_PROPERTY);

// The divisor of a pval property's price, 0 when there is no such property.
constexpr int pval_price_divisor(int property) {
    // Pval properties 6, 7, 19 and 23 to 31 match none of these tests and get 0, which callers
    // must check before dividing.
    if (property <= 5 || (property >= 8 && property <= 11) || (property >= 13 && property <= 18) || property == 20) {
        return 7;
    }
    if (property == 12) return 40;
    if (property == 21 || property == 22) return 10;
    return 0;
}

}  // namespace

// The price of a property, or NO_PROPERTY for a number that names none. Flags have a fixed price
// and ignore pval; pval properties take their price from pval_property_price, scaled down by the
// divisor. The clamp keeps a huge price from wrapping when it is narrowed to 16 bits.
int16_t artifact_property_cost(int property, int pval) {
    if (property < 0 || property > 127) return NO_PROPERTY;
    if (property >= 32) return flag_costs[property];
    const int divisor = pval_price_divisor(property);
    if (divisor == 0) return NO_PROPERTY;
    const int64_t price = pval_property_price(uint32_t{1} << property, pval) / divisor;
    return static_cast<int16_t>(std::clamp<int64_t>(price, -30000, 30000));
}

// Writes the full budget of the record's type to artifact_type_budget and also returns it, before
// any allowance is taken off. Callers that want the reduced figure must store it again afterwards.
// It reads tval and the THROWING flag, so both must already be in the record. Types not tested
// here, and a number outside the list, get 8000.
int32_t set_artifact_budget_for_type(int artifact) {
    int32_t budget = 8000;
    if (artifact >= 0 && artifact < size_limits.artifacts) {
        const artifact_record& a = artifact_list[artifact];
        const int t = a.tval;
        if (tval_is_ammo(t)) {
            budget = 2000;
        } else if (t == tval.digging || tval_is_launcher(t)) {
            budget = 3500;
        } else if (t == tval.boots) {
            budget = 4000;
        } else if (t == tval.cloak) {
            budget = 4500;
        } else if (t == tval.gloves) {
            budget = 5000;
        } else if (t == tval.shield) {
            budget = 6000;
        } else if (t == tval.hafted || t == tval.polearm || t == tval.sword) {
            // A throwing weapon cannot buy pvals or resistances, so it gets 4800 where other melee
            // weapons get 8000.
            budget = (a.flags1 & object_flags1.THROWING) ? 4800 : 8000;
        }
    }
    artifact_type_budget = budget;
    return budget;
}

namespace {

// Ranges by pval property; properties without one give nothing.
constexpr std::array<artifact_pval_range, 32> build_pval_ranges() {
    // The low end is the smallest amount an automatic grant starts from, and the high end caps any
    // raise. An entry left at {0, 0} has no range, which must agree with the numbers that
    // pval_price_divisor refuses.
    std::array<artifact_pval_range, 32> r{};
    for (int stat = 0; stat <= 5; stat++) r[stat] = {1, 6};
    r[8] = {1, 5};    // STEALTH
    r[9] = {1, 4};    // AWARENESS
    r[10] = {3, 8};   // INFRA
    r[11] = {2, 6};   // TUNNEL
    r[12] = {3, 10};  // SPEED
    r[13] = {2, 5};   // INVIS
    r[14] = {2, 6};   // DISARM
    r[15] = {1, 4};   // DEVICE
    r[16] = {2, 6};   // SAVE
    r[17] = {2, 10};  // MANA
    r[18] = {1, 3};   // LIGHT
    r[20] = {1, 3};   // BLOWS
    r[21] = {1, 4};   // SHOTS
    r[22] = {1, 3};   // MIGHT
    return r;
}
constexpr std::array<artifact_pval_range, 32> artifact_pval_range_table = build_pval_ranges();
static_assert(artifact_pval_range_table[12].high == 10 && artifact_pval_range_table[19].high == 0);

constexpr int pv(uint32_t bit) { return artifact_pval_property(bit); }
constexpr int f1(uint32_t bit) { return artifact_flag_property(1, bit); }
constexpr int f2(uint32_t bit) { return artifact_flag_property(2, bit); }
constexpr int f3(uint32_t bit) { return artifact_flag_property(3, bit); }
static_assert(pv(object_pval_flags.MIGHT) == 22 && f1(object_flags1.SUST_STR) == 32);
static_assert(f1(object_flags1.KILL_DRAGON) == 48 && f2(object_flags2.IM_ACID) == 64);
static_assert(f3(object_flags3.SLOW_DIGEST) == 96 && f3(object_flags3.LIGHT_CURSE) == 125);

// True once in n draws on average; chance(a, b) is true in a out of b.
bool one_in(int n) { return random_below(n) == 0; }
bool chance(int a, int b) { return random_below(b) < a; }

// Sums are made in 64 bits and pinned to the field's range here, so a bonus pushed too far stops
// at the limit instead of changing sign.
int16_t short_value(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
int32_t cost_value(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); }
// A budget never goes below zero, so a forced purchase or a charge larger than the rest empties it
// without leaving a debt.
int32_t budget_value(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

bool artifact_in_list(int artifact) { return artifact_list && artifact >= 0 && artifact < size_limits.artifacts; }

// Whether a property number names a property at all (a pval property is
// priced at a pval of 1; flags ignore the pval).
bool property_exists(int property) { return artifact_property_cost(property, 1) >= 0; }

// Only for flag properties: 32 to 63 are in flags1, 64 to 95 in flags2 and 96 to 127 in flags3. A
// pval property passed here would land in flags1 by mistake.
uint32_t* flag_word(artifact_record& r, int property) {
    if (property < 64) return &r.flags1;
    if (property < 96) return &r.flags2;
    return &r.flags3;
}
// For example property 70 is bit 6, since 70 % 32 = 6, and flag_word puts it in flags2.
constexpr uint32_t property_bit(int property) { return uint32_t{1} << (property % 32); }

// Pointers into a record's pval and the mask of properties that share it. They let the three slots
// be handled in one loop and are valid only while that record stays in place.
struct pval_slot {
    int16_t* pval;
    uint32_t* mask;
};
std::array<pval_slot, 3> pval_slots(artifact_record& r) {
    return {pval_slot{&r.pval1, &r.pval1_flags}, pval_slot{&r.pval2, &r.pval2_flags},
            pval_slot{&r.pval3, &r.pval3_flags}};
}

// Relies on the melee types being numbered in one run from hafted to sword.
bool melee_weapon(int t) { return t >= tval.hafted && t <= tval.sword; }
bool headgear_or_gloves(int t) { return t == tval.gloves || t == tval.helm || t == tval.crown; }

// What ammunition and thrown designs may never have: pvals, sustains,
// THROWING, immunities and resistances, and most powers of flag word 3.
bool refused_by_thrown_design(int n) {
    return n <= 37 || n == 60 || (n >= 64 && n <= 83) || n == 96 || n == 97 || (n >= 99 && n <= 103) ||
           (n >= 116 && n <= 121);
}
bool refused_by_launcher(int n, int sval) {
    return n == pv(object_pval_flags.TUNNEL) || n == pv(object_pval_flags.DISARM) ||
           n == pv(object_pval_flags.DEVICE) || n == pv(object_pval_flags.MANA) || n == f1(object_flags1.THROWING) ||
           (n == pv(object_pval_flags.MIGHT) && sval == 29);
}

// The summed cost of every property of a slot's mask at a pval.
int64_t slot_cost(uint32_t mask, int pval) {
    // A slot has a single pval for its whole mask, so its price is the sum over the mask. Bits
    // without a price are skipped, otherwise their -1 would lower the sum.
    int64_t sum = 0;
    for (int n = 0; n < 32; n++) {
        if ((mask & (uint32_t{1} << n)) && property_exists(n)) sum += artifact_property_cost(n, pval);
    }
    return sum;
}

// Puts pval property n into one of the three slots. If a slot with a nonzero pval already has it,
// that slot is raised; otherwise the property joins a slot of equal or neighbouring pval, or opens
// an empty one. With amount 0 or less the method picks the size itself. It changes nothing when
// the limit is reached, the slots are taken or an unforced grant cannot be paid.
void grant_pval(bool forced, int n, int amount, artifact_record& r) {
    const uint32_t bit = uint32_t{1} << n;
    const artifact_pval_range range = artifact_pval_range_table[n];
    const auto slots = pval_slots(r);
    for (const pval_slot& s : slots) {
        if (*s.pval == 0 || !(*s.mask & bit)) continue;
        // Raising what the slot already carries: every property of the slot
        // rises with it, so the whole mask is priced.
        const int old = *s.pval;
        // Without an amount the pval goes up by one until the range's top. With an amount it jumps
        // straight there, but only upwards and within the range: for SPEED at 4, an amount of 10
        // is taken, while 3 or 11 does nothing.
        int raised = old + 1;
        if (amount <= 0) {
            if (old >= range.high) return;
        } else {
            if (amount <= old || amount > range.high) return;
            raised = amount;
        }
        const int64_t old_sum = slot_cost(*s.mask, old);
        const int64_t new_sum = slot_cost(*s.mask, raised);
        // Only the difference is charged. If the mask costs 900 now and 1200 after the raise, a
        // budget of 300 is just enough.
        if (!forced && artifact_budget + old_sum < new_sum) return;
        *s.pval = short_value(raised);
        artifact_budget = budget_value(static_cast<int64_t>(artifact_budget) - (new_sum - old_sum));
        return;
    }
    // The size grows with the remaining budget, measured against 8000, and starts from the range's
    // low end.
    if (amount <= 0) amount = range.low + depth_scaled_bonus(range.high - range.low, artifact_budget, 8000);
    if (amount <= 0) return;
    const pval_slot* chosen = nullptr;
    // A slot with exactly this pval comes first, since joining it leaves both the amount and its
    // other properties untouched.
    for (const pval_slot& s : slots) {
        if (*s.pval != 0 && *s.pval == amount) {
            chosen = &s;
            break;
        }
    }
    if (!chosen) {
        // Next best is a slot one step away, and the newcomer takes that slot's pval. With slots
        // 3, 0, 0 and an amount of 4, the property joins the first slot at 3. This saves the empty
        // slots for values that differ more.
        for (const pval_slot& s : slots) {
            if (*s.pval != 0 && (*s.pval == amount - 1 || *s.pval == amount + 1)) {
                chosen = &s;
                amount = *s.pval;
                break;
            }
        }
    }
    bool fresh = false;
    if (!chosen) {
        for (const pval_slot& s : slots) {
            if (*s.pval == 0) {
                chosen = &s;
                fresh = true;
                break;
            }
        }
    }
    if (!chosen) return;
    // Charged only once the slot is known, because a neighbouring slot may have changed the amount
    // and so the price.
    if (!spend_artifact_budget(forced, artifact_property_cost(n, amount))) return;
    // A slot with pval 0 carries nothing: what its mask held goes.
    if (fresh) *chosen->mask = 0;
    *chosen->pval = short_value(amount);
    *chosen->mask |= bit;
    // One time in three a newly placed stat brings its own sustain for nothing. The shift works
    // because the six sustains follow the same order as stat properties 0 to 5.
    if (n <= 5 && one_in(3)) r.flags1 |= object_flags1.SUST_STR << n;
}

// Removes a flag that a stronger one replaces, giving its cost back.
void replace_flag(artifact_record& r, int removed) {
    uint32_t* word = flag_word(r, removed);
    if (!(*word & property_bit(removed))) return;
    *word &= ~property_bit(removed);
    // The refund goes into the current budget even when the flag came with the base or was bought
    // at another time.
    artifact_budget = budget_value(static_cast<int64_t>(artifact_budget) + artifact_property_cost(removed, 0));
}

// Buys one flag. A flag already present costs nothing, but the replacements below still run, so
// the weaker slay or brand disappears even if both arrived with the base.
void grant_flag(bool forced, int n, artifact_record& r) {
    uint32_t* word = flag_word(r, n);
    const bool had = *word & property_bit(n);
    bool paid = false;
    if (!had && spend_artifact_budget(forced, artifact_property_cost(n, 0))) {
        *word |= property_bit(n);
        paid = true;
    }
    if (!paid && !had) return;
    if (n == f1(object_flags1.KILL_DRAGON)) replace_flag(r, f1(object_flags1.SLAY_DRAGON));
    if (n == f1(object_flags1.BRAND_FLAME)) replace_flag(r, f1(object_flags1.BRAND_FIRE));
    if (n == f1(object_flags1.BRAND_VENOM)) replace_flag(r, f1(object_flags1.BRAND_POIS));
}

// Dice: D points set aside, spent on five steps of growth, the rest returned.
void grant_dice(bool forced, int amount, artifact_record& r) {
    // The amount divides the budget, so a larger one sets aside less. With 6000 left and an amount
    // of 2, 3000 is cut to the limit of 2500 and 3500 stays outside.
    if (amount < 1) amount = 1;
    int64_t d = std::min<int64_t>(artifact_budget / amount, 2500);
    // A forced grant works with at least 500, even if the budget holds less. What was really taken
    // is remembered in taken.
    if (forced) d = std::max<int64_t>(d, 500);
    int64_t taken = d;
    if (d >= artifact_budget) {
        taken = artifact_budget;
        artifact_budget = 0;
    } else {
        artifact_budget -= static_cast<int32_t>(d);
    }
    for (int step = 0; step < 5; step++) {
        // A die costs 100 for each side it has plus 100, a side costs 100 for each die. From 2d5
        // with 2500 set aside, one more die costs 600 and gives 3d5 with 1900 left; a side then
        // costs 300 and gives 3d6 with 1600 left.
        const int64_t more_dice = 100 * int64_t{r.dice_sides} + 100;
        if (random_below(2) == 0 && d >= more_dice) {
            // At most two dice more than the base. At the limit the step passes without spending,
            // and the points return at the end.
            if (r.dice_count < artifact_base_dice_count + 2 && r.dice_count < 255) {
                r.dice_count++;
                d -= more_dice;
            }
        } else if (d >= 100 * int64_t{r.dice_count}) {
            // At most twice the base's sides, and no more than 255.
            if (r.dice_sides < 2 * artifact_base_dice_sides && r.dice_sides < 255) {
                r.dice_sides++;
                d -= 100 * int64_t{r.dice_count};
            }
        }
    }
    // A forced grant may work with more than the budget held; it never
    // gives back more than it took.
    artifact_budget = budget_value(artifact_budget + std::min(d, taken));
}

// Handles the numbers that are plain bonuses instead of flags or pvals. Dice have their own rules;
// the others cost 30 a point, so an amount of 5 costs 150, and are added to what the field already
// holds.
void grant_number(bool forced, int n, int amount, artifact_record& r) {
    if (n == ARTIFACT_PROPERTY_DICE) {
        grant_dice(forced, amount, r);
        return;
    }
    // These have no automatic amount.
    if (amount <= 0) return;
    if (!spend_artifact_budget(forced, static_cast<int32_t>(std::min<int64_t>(30 * int64_t{amount}, INT32_MAX)))) return;
    int16_t* field = n == ARTIFACT_PROPERTY_TO_ARMOR    ? &r.to_armor
                     : n == ARTIFACT_PROPERTY_BASE_ARMOR ? &r.base_armor
                     : n == ARTIFACT_PROPERTY_TO_SKILL   ? &r.to_skill
                                                         : &r.to_deadliness;
    *field = short_value(int64_t{*field} + amount);
}

// The largest allocation chance of a kind.
int largest_chance(const object_kind& k) {
    return *std::max_element(k.alloc_chance.begin(), k.alloc_chance.end());
}

// The types a random design may start from. They match the branches of the spending loop, which
// knows no way to complete anything else.
bool base_type(int t) { return tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t) || tval_is_armour(t); }

// W of a random base: its largest allocation chance, halved for diggers
// and ammunition.
int base_weight(const object_kind& k) {
    int w = largest_chance(k);
    if (k.tval == tval.digging || tval_is_ammo(k.tval)) w /= 2;
    return w;
}

constexpr int BASE_DRAWS = 100000;

// Draws kinds evenly and keeps one with a probability of its weight in 250, so common kinds turn
// up more often. A weight of 100 is kept two times in five, 250 or more at once. Kind 0 is never
// drawn, because 0 is the answer for no base. The number of draws is bounded so that a list of
// nearly unobtainable bases cannot hang the program.
int random_base_kind() {
    const int kinds = size_limits.object_kinds;
    if (!object_kind_list || kinds <= 1) return 0;
    for (int draw = 0; draw < BASE_DRAWS; draw++) {
        const int k = 1 + random_below(kinds - 1);
        if (!base_type(object_kind_list[k].tval)) continue;
        const int w = base_weight(object_kind_list[k]);
        if (w >= 250 || random_below(250) < w) return k;
    }
    // A list whose bases are hardly ever made: the first one there is.
    for (int k = 1; k < kinds; k++) {
        if (base_type(object_kind_list[k].tval)) return k;
    }
    return 0;
}

// The state every design starts from.
void begin_design() {
    // Clears what one design could leave to the next. artifact_type_budget is not touched; whoever
    // calls this sets it next.
    artifact_budget = 0;
    artifact_initial_budget = 0;
    artifact_theme_pvals = 0;
    artifact_base_allowance = 0;
    artifact_base_dice_count = 0;
    artifact_base_dice_sides = 0;
    artifact_completion_passes = 0;
}

// Emptying the budget keeps later steps from treating the unspent points as wealth.
void report_unknown_type() {
    message_show("Error in random artifact generation.  Object kind not recognized.");
    artifact_budget = 0;
}

// The loop's end: the rest of the budget onto positive bonuses, or onto the
// armour of a piece with a base armour.
void finish_with_bonuses(artifact_record& r) {
    // A point costs 100 on armour and 150 elsewhere, rounded down: 290 left gives +2 to armour or
    // +1 to a weapon. Both weapon bonuses get the full addition, but only where they are already
    // positive, so a penalty is never bought off. What finds no place is lost.
    if (tval_is_armour(r.tval)) {
        if (r.base_armor > 0) r.to_armor = short_value(int64_t{r.to_armor} + artifact_budget / 100);
    } else {
        const int add = artifact_budget / 150;
        if (r.to_deadliness > 0) r.to_deadliness = short_value(int64_t{r.to_deadliness} + add);
        if (r.to_skill > 0) r.to_skill = short_value(int64_t{r.to_skill} + add);
    }
    artifact_budget = 0;
}

// Nudges a bonus towards multiples of five and even numbers. 14 becomes 15 half the time. 11
// becomes 10 half the time, and if that fails the last test can still make it 12. A negative value
// has a negative remainder, so only the last test applies: -13 may become -12.
void tidy_value(int16_t* field) {
    int v = *field;
    if (v % 5 == 4 && random_below(2) == 0) {
        v++;
    } else if (v % 5 == 1 && random_below(2) == 0) {
        v--;
    } else if (v % 2 != 0 && chance(3, 4)) {
        v++;
    }
    *field = short_value(v);
}

// Shorthands for the gate. grant gives up if the budget is short; force takes whatever is left and
// grants anyway. Neither gets round what an item type refuses.
void grant(int artifact, int property, int amount = 0) { grant_artifact_property(false, property, amount, artifact); }
void force(int artifact, int property, int amount = 0) { grant_artifact_property(true, property, amount, artifact); }

// One purchase attempt. The roll of 30 sets the weights, for example two faces for SLAY_EVIL but
// one for SLAY_ORC. A flag already present or too dear spends nothing, which the caller counts as
// an idle pass.
void ammunition_pass(int a) {
    const int d = 1 + random_below(30);
    int p = -1;
    if (d <= 2) p = f1(object_flags1.SLAY_ANIMAL);
    else if (d <= 4) p = f1(object_flags1.SLAY_EVIL);
    else if (d <= 6) p = f1(object_flags1.SLAY_UNDEAD);
    else if (d <= 8) p = f1(object_flags1.SLAY_DEMON);
    else if (d == 9) p = f1(object_flags1.SLAY_ORC);
    else if (d == 10) p = f1(object_flags1.SLAY_TROLL);
    else if (d == 11) p = f1(object_flags1.SLAY_GIANT);
    else if (d <= 13) p = f1(object_flags1.SLAY_DRAGON);
    else if (d <= 15) p = f1(object_flags1.BRAND_FIRE);
    else if (d <= 17) p = f1(object_flags1.BRAND_COLD);
    else if (d == 18) p = f1(object_flags1.BRAND_ACID);
    else if (d == 19) p = f1(object_flags1.BRAND_ELEC);
    else if (d <= 21) p = f1(object_flags1.BRAND_POIS);
    else if (d <= 23) p = f3(object_flags3.IMPACT);
    else if (d <= 27) p = f1(object_flags1.VORPAL);
    else p = f3(object_flags3.LITE);
    grant(a, p);
}

// One round for a melee weapon: perhaps a slay or brand, then three independent chances of other
// powers. r is the same record the grants change, so the tests here see what earlier passes
// bought.
void melee_pass(int a, const artifact_record& r) {
    if (chance(2, 3)) {
        // The 23rd face, which leads to the strongest slay and brands, exists only while at least
        // 3500 is left.
        const int d = 1 + random_below(artifact_budget > 3499 ? 23 : 22);
        int p = -1;
        if (d <= 2) p = f1(object_flags1.SLAY_ANIMAL);
        else if (d <= 4) p = f1(object_flags1.SLAY_EVIL);
        else if (d <= 6) p = f1(object_flags1.SLAY_UNDEAD);
        else if (d <= 8) p = f1(object_flags1.SLAY_DEMON);
        else if (d == 9) p = f1(object_flags1.SLAY_ORC);
        else if (d <= 11) p = f1(object_flags1.SLAY_TROLL);
        else if (d <= 13) p = f1(object_flags1.SLAY_GIANT);
        else if (d <= 15) {
            // A weaker slay or brand is not bought once its stronger form is there, as nothing
            // would replace it until that stronger flag was granted again. p stays -1 and this
            // part of the pass buys nothing.
            if (!(r.flags1 & object_flags1.KILL_DRAGON)) p = f1(object_flags1.SLAY_DRAGON);
        } else if (d <= 17) {
            if (!(r.flags1 & object_flags1.BRAND_FLAME)) p = f1(object_flags1.BRAND_FIRE);
        } else if (d <= 19) {
            p = f1(object_flags1.BRAND_COLD);
        } else if (d <= 21) {
            if (one_in(3)) {
                p = f1(object_flags1.BRAND_ACID);
            } else if (random_below(2) == 0) {
                p = f1(object_flags1.BRAND_ELEC);
            } else if (!(r.flags1 & object_flags1.BRAND_VENOM)) {
                p = f1(object_flags1.BRAND_POIS);
            }
        } else if (d == 22) {
            p = f3(object_flags3.IMPACT);
        } else if (one_in(3)) {
            p = f1(object_flags1.KILL_DRAGON);
        } else {
            p = random_below(2) == 0 ? f1(object_flags1.BRAND_FLAME) : f1(object_flags1.BRAND_VENOM);
        }
        if (p >= 0) grant(a, p);
    }
    if (one_in(2)) add_artifact_misc_power(a);
    if (one_in(2)) add_artifact_pval_power(a);
    if (one_in(4)) add_artifact_resistance(a);
}

void launcher_pass(int a, artifact_record& r) {
    if (one_in(3)) add_artifact_misc_power(a);
    add_artifact_pval_power(a);
    // An activation is given only if there is none, so at most one is bought. The threshold varies
    // from 750 to 1250, which also guarantees that either price below can be paid in full.
    if (one_in(2) && r.activation == 0 && artifact_budget >= 750 + random_below(501)) {
        const int d = 1 + random_below(artifact_budget > 2000 + random_below(501) ? 12 : 6);
        if (d <= 6) {
            // Rolls 1 to 6 give activations 209 to 214 for 500. Rolls 7 to 12 need a richer budget
            // and give 174 or 173 for 750.
            r.activation = static_cast<uint8_t>(208 + d);
            artifact_budget = budget_value(int64_t{artifact_budget} - 500);
        } else {
            r.activation = d <= 9 ? 174 : 173;
            artifact_budget = budget_value(int64_t{artifact_budget} - 750);
        }
        // Three times in four the launcher is also offered a property to go with its activation. A
        // roll of 4 gives activation 212, which brings an offer of SHOTS; activations without a
        // line here bring nothing.
        if (chance(3, 4)) {
            if (r.activation == 174) grant(a, pv(object_pval_flags.MIGHT));
            if (r.activation == 212) grant(a, pv(object_pval_flags.SHOTS));
            if (r.activation == 213) grant(a, f2(object_flags2.RES_FIRE));
            if (r.activation == 214) grant(a, f2(object_flags2.RES_COLD));
        }
    }
    if (one_in(6)) add_artifact_resistance(a);
}

// Armour tries a resistance in every pass and the other two kinds of power in half of them.
void armour_pass(int a) {
    add_artifact_resistance(a);
    if (one_in(2)) add_artifact_pval_power(a);
    if (one_in(2)) add_artifact_misc_power(a);
}

// Passes in a row that spend nothing before the loop gives up on a design
// that can buy nothing more.
constexpr int IDLE_PASS_LIMIT = 1000;

// The pval bits of the six stats, in stat order.
constexpr uint32_t STAT_MASKS[6] = {object_pval_flags.STR, object_pval_flags.INT, object_pval_flags.WIS,
                                    object_pval_flags.DEX, object_pval_flags.CON, object_pval_flags.CHR};

// Turns the fighting bonuses into penalties and lowers the price. Weapons and launchers get a
// fresh even penalty from -12 to -24 whatever they had. Other items have positive bonuses
// mirrored, and one with neither bonus has a one in five chance of losing 10 to 25 on both. The
// price falls by 2500 for one negative bonus and 5000 for two, again on each call.
void bonus_curse(artifact_record& r) {
    if (tval_is_weapon(r.tval) || tval_is_launcher(r.tval)) {
        r.to_skill = short_value(-12 - 2 * random_below(7));
        if (chance(2, 3)) r.to_deadliness = short_value(-12 - 2 * random_below(7));
    } else {
        if (r.to_skill > 0) r.to_skill = short_value(-int64_t{r.to_skill});
        if (r.to_deadliness > 0) r.to_deadliness = short_value(-int64_t{r.to_deadliness});
        if (r.to_skill == 0 && r.to_deadliness == 0 && one_in(5)) {
            const int fall = 10 + 5 * random_below(4);
            r.to_skill = short_value(int64_t{r.to_skill} - fall);
            r.to_deadliness = short_value(int64_t{r.to_deadliness} - fall);
        }
    }
    const int negative = (r.to_skill < 0) + (r.to_deadliness < 0);
    if (negative == 2) r.cost = cost_value(int64_t{r.cost} - 5000);
    else if (negative == 1) r.cost = cost_value(int64_t{r.cost} - 2500);
}

// The base armour may be lost altogether, at 500 off the price for each point. Armour gets a
// penalty only if its bonus is not yet negative, while a weapon or launcher gets one in a third of
// cases.
void armour_curse(artifact_record& r) {
    if (r.base_armor > 0 && one_in(6)) {
        r.cost = cost_value(int64_t{r.cost} - 500 * int64_t{r.base_armor});
        r.base_armor = 0;
    }
    if (tval_is_armour(r.tval) && r.to_armor >= 0) {
        r.to_armor = short_value(-12 - 2 * random_below(7));
    } else if ((tval_is_weapon(r.tval) || tval_is_launcher(r.tval)) && one_in(3)) {
        r.to_armor = short_value(-(15 + 5 * random_below(3)));
    }
    // to_armor is negative here, so this subtracts: -20 takes 4000 off the price. A penalty from
    // an earlier step is charged again.
    if (r.to_armor < 0) r.cost = cost_value(int64_t{r.cost} + 200 * int64_t{r.to_armor});
}

// Each positive pval is wiped one time in four, turned negative three times in eight, and
// otherwise kept. In one call out of five the negative value is also multiplied by five, so a 3
// becomes -15. Slots that are already negative stay as they are, but still lower the price.
void pval_curse(artifact_record& r) {
    const int m = one_in(5) ? 5 : 1;
    for (const pval_slot& s : pval_slots(r)) {
        if (*s.pval <= 0) continue;
        if (one_in(4)) {
            *s.pval = 0;
        } else if (one_in(2)) {
            *s.pval = short_value(-int64_t{*s.pval} * m);
        }
    }
    if (r.pval1 < 0 || r.pval2 < 0 || r.pval3 < 0) r.cost = cost_value(int64_t{r.cost} - 20000);
    // Only the first slot spreads the damage: when it is negative more stats, or speed, may be
    // added to its mask and so suffer too. This costs a further 10000 on top of the 20000 above.
    if (r.pval1 < 0) {
        if (one_in(5)) {
            r.pval1_flags |= object_pval_flags.STR | object_pval_flags.DEX | object_pval_flags.CON;
            if (one_in(4)) r.pval1_flags |= object_pval_flags.INT | object_pval_flags.WIS;
        } else if (chance(5, 6)) {
            for (uint32_t stat : STAT_MASKS) {
                if (one_in(4)) r.pval1_flags |= stat;
            }
        } else {
            r.pval1_flags |= object_pval_flags.SPEED;
        }
        r.cost = cost_value(int64_t{r.cost} - 10000);
    }
}

// A name from the list file for the design's kind and curse; "" when the
// list gives none.
std::string list_name(const artifact_record& r) {
    // The curse picks the list, so the LIGHT_CURSE flag must be settled before a name is drawn.
    const bool cursed = r.flags3 & object_flags3.LIGHT_CURSE;
    const bool weapon = tval_is_weapon(r.tval) || tval_is_launcher(r.tval);
    const char* file = cursed ? (weapon ? "w_cursed.txt" : "a_cursed.txt") : (weapon ? "w_normal.txt" : "a_normal.txt");
    char line[RANDOM_LINE_SIZE];
    if (get_random_line(file, line) != 0) return "";
    std::string name(line);
    if (name.size() > ARTIFACT_NAME_LENGTH) name.resize(ARTIFACT_NAME_LENGTH);
    return name;
}

// Wraps an invented word as a quoted name one time in three and as "of ..." otherwise. No word
// gives an empty name, which the caller takes as failure.
std::string invented_name() {
    const char* word = invent_artifact_name();
    if (!word[0]) return "";
    char name[ARTIFACT_NAME_LENGTH + 1];
    format_bounded(name, sizeof name, one_in(3) ? "'%s'" : "of %s", word);
    return name;
}

void report_missing_names() {
    message_show("Cannot find any files with names or naming resources!");
    message_show("Your 'files' folder lacks needed documents!");
}

// Richer designs take a listed name more often. An initial budget of 4000 against a type budget of
// 8000 passes the first test half the time and the coin halves that, giving one in four. If the
// chosen source fails the other is tried, unless the material for inventing is known to be
// missing; an empty result is reported but still returned.
std::string name_design(const artifact_record& r, int32_t type_budget) {
    const bool from_list =
        (random_below(type_budget) + 1 <= artifact_initial_budget && random_below(2) == 1) || artifact_names_missing;
    std::string name;
    if (from_list) {
        name = list_name(r);
        if (!name.empty()) return name;
        if (!artifact_names_missing) name = invented_name();
    } else {
        name = invented_name();
        // No name after every restart: as if "names.txt" were missing.
        if (name.empty()) name = list_name(r);
    }
    if (name.empty()) report_missing_names();
    return name;
}

// One random artifact from its base to its name.
std::string design_random_artifact(int a) {
    // Each stage depends on the one before: the base fixes the type budget, the theme leaves
    // requests for the completion, the curse judges the remaining budget, and pruning must see the
    // final flags. The name comes last because it depends on the curse.
    begin_design();
    choose_artifact_base(a, 0, 0);
    artifact_record& r = artifact_list[a];
    // The base choice clears the record first, so a tval of 0 means no base was found and there is
    // nothing to design.
    if (r.tval == 0) return "";
    const object_kind& kind = object_kind_list[find_kind_quietly(r.tval, r.sval)];
    const int32_t type_budget = artifact_type_budget;
    // From 1500 up to the type budget, both included. Ammunition with an allowance of 500 has a
    // type budget of 1500, so the draw has one outcome and b is 1500.
    const int32_t b = 1500 + random_below(type_budget - 1499);
    artifact_budget = artifact_initial_budget = b;

    // Ten times the budget, plus the base's own price if that is 5000 or more. A launcher with a
    // budget of 4000 and a cheap base comes to 60000 after the factor of one and a half.
    int64_t cost = 10 * int64_t{b};
    if (kind.cost > 4999) cost += kind.cost;
    if (tval_is_launcher(r.tval) || (tval_is_weapon(r.tval) && (r.flags1 & object_flags1.THROWING))) cost = cost * 3 / 2;
    r.cost = cost_value(cost);

    const int64_t t = std::max<int32_t>(type_budget, 1);
    // Weighs the budget against the type's ceiling. With a kind level of 40 and b at 4000, a type
    // budget of 8000 gives 10 + 4000 * 20 / 2000 = 50. With a ceiling of 4000 the same b gives 10
    // + 60 = 70, since it is then the best the type can have. The clamp keeps the result within
    // the byte.
    const int64_t level = kind.level / 4 + int64_t{b} * (80000 / t + 10) / 2000;
    r.level = static_cast<uint8_t>(std::clamp<int64_t>(level, 5, 99));

    // Takes the kind's largest allocation chance into account: 100 with a budget of 4000 and no
    // allowance gives 32. The allowance is added back here because it was taken off the type
    // budget.
    int64_t rarity = int64_t{largest_chance(kind)} * (int64_t{b} + artifact_base_allowance) / 12500;
    if (r.tval == tval.cloak) rarity *= 2;
    if (r.tval == tval.boots) rarity += 5;
    if (tval_is_launcher(r.tval)) rarity += 5;
    r.rarity = static_cast<uint8_t>(std::clamp<int64_t>(rarity, 4, 65));

    apply_artifact_theme(a);
    complete_artifact_powers(a);
    if (random_below(100) < 10) curse_random_artifact(a);
    prune_artifact_flags(a);
    return name_design(r, type_budget);
}

}  // namespace

const std::array<artifact_pval_range, 32> artifact_pval_ranges = artifact_pval_range_table;

// What a base is already worth before any purchase. It is taken off the type budget, so a strong
// base leaves less to buy with. Anything not listed counts as 0.
int32_t artifact_allowance_for(int t, int s) {
    if (tval_is_ammo(t)) return s == 3 ? 500 : 0;
    if ((t == tval.hafted && s == 20) || (t == tval.polearm && s == 19) || (t == tval.sword && (s == 27 || s == 29)) ||
        (t == tval.shield && s == 10) || (t == tval.hard_armor && (s == 20 || s == 25 || s == 30))) {
        return 500;
    }
    if (t == tval.sword && s == 30) return 1000;
    if (t == tval.dragon_armor) {
        if ((s >= 1 && s <= 4) || s == 14 || s == 16) return 1000;
        if (s == 5 || s == 10 || s == 18 || s == 19) return 1500;
        if (s == 6) return 2000;
        if (s == 20) return 2500;
        if (s == 30) return 3000;
    }
    return 0;
}

// The payment for single purchases. A cost equal to the budget is accepted and leaves 0. A forced
// purchase that is too dear empties the budget and still succeeds, so the caller may grant
// whenever this returns true.
bool spend_artifact_budget(bool forced, int32_t cost) {
    if (artifact_budget >= cost) {
        artifact_budget = budget_value(int64_t{artifact_budget} - cost);
        return true;
    }
    if (!forced) return false;
    artifact_budget = 0;
    return true;
}

// The gate for flags, pvals and plain bonuses. It sends the number to the method for its group
// after checking that it exists and suits the item. The numeric bonuses are sorted out first,
// because they have no entry among the properties and would fail the existence test.
void grant_artifact_property(bool forced, int n, int amount, int artifact) {
    if (n < 0 || !artifact_in_list(artifact)) return;
    artifact_record& r = artifact_list[artifact];
    if (n >= ARTIFACT_PROPERTY_TO_ARMOR && n <= ARTIFACT_PROPERTY_TO_DEADLINESS) {
        grant_number(forced, n, amount, r);
        return;
    }
    // Nothing is ever spent or refunded for a number that is no property.
    if (n > 127 || !property_exists(n)) return;
    // These refusals hold for forced grants too, so a theme or a group of powers cannot put a
    // forbidden property on the item, and no budget is spent on the attempt.
    if ((tval_is_ammo(r.tval) || (r.flags1 & object_flags1.THROWING)) && refused_by_thrown_design(n)) return;
    if (tval_is_launcher(r.tval) && refused_by_launcher(n, r.sval)) return;
    if (n <= 31) {
        grant_pval(forced, n, amount, r);
    } else {
        grant_flag(forced, n, r);
    }
}

// Clears the record and fills it from an object kind: the given one, or a random one if
// tval_wanted is 0. Returns the type budget less the allowance, or 0 if there is no such kind; the
// record then stays empty with tval 0. It also notes the base's dice for grant_dice.
int32_t choose_artifact_base(int artifact, int tval_wanted, int sval_wanted) {
    if (!artifact_in_list(artifact)) return 0;
    artifact_record& r = artifact_list[artifact];
    r = artifact_record{};
    artifact_type_budget = 0;
    const int k = tval_wanted ? kind_index_of(tval_wanted, sval_wanted) : random_base_kind();
    if (k <= 0) return 0;
    const object_kind& kind = object_kind_list[k];
    artifact_base_dice_count = kind.dice_count;
    artifact_base_dice_sides = kind.dice_sides;
    artifact_base_allowance = artifact_allowance_for(kind.tval, kind.sval);
    r.tval = kind.tval;
    r.sval = kind.sval;
    // Half of the kind's bonuses, rounded towards zero, so the rest has to come from the budget.
    r.to_skill = static_cast<int16_t>(kind.to_skill / 2);
    r.to_deadliness = static_cast<int16_t>(kind.to_deadliness / 2);
    r.to_armor = static_cast<int16_t>(kind.to_armor / 2);
    r.base_armor = kind.base_armor;
    r.dice_count = kind.dice_count;
    r.dice_sides = kind.dice_sides;
    r.weight = kind.weight;
    r.pval1 = kind.pval;
    r.pval1_flags = kind.pval_flags;
    r.flags1 = kind.flags1;
    r.flags2 = kind.flags2;
    r.flags3 = kind.flags3;
    r.activation = kind.activation;
    r.quantity = 1;
    // Only random designs receive these flags here; a base asked for by type goes without them.
    if (!tval_wanted) r.flags2 |= ARTIFACT_IGNORE_FLAGS;
    // Must follow the copy above, since the budget is worked out from the record's tval and flags.
    // The call stores the full budget and this assignment replaces it with the reduced one.
    artifact_type_budget = set_artifact_budget_for_type(artifact) - artifact_base_allowance;
    return artifact_type_budget;
}

// Offers one pval property by a weighted roll. Some results suit only certain types, and a roll
// that does not fit leaves bit at 0 and buys nothing.
void add_artifact_pval_power(int a) {
    if (!artifact_in_list(a)) return;
    const artifact_record& r = artifact_list[a];
    const int t = r.tval;
    if (tval_is_launcher(t) && one_in(3)) {
        grant(a, random_below(2) == 0 ? pv(object_pval_flags.MIGHT) : pv(object_pval_flags.SHOTS));
        return;
    }
    // Faces 33 to 37 exist only for weapons. So BLOWS, on 34 to 36, is out of reach for other
    // types, TUNNEL has one face for them against two for weapons, and 37 is a blank.
    const int d = 1 + random_below(tval_is_weapon(t) ? 37 : 32);
    uint32_t bit = 0;
    if (d <= 3) bit = object_pval_flags.STR;
    else if (d <= 6) bit = object_pval_flags.INT;
    else if (d <= 9) bit = object_pval_flags.WIS;
    else if (d <= 12) bit = object_pval_flags.DEX;
    else if (d <= 15) bit = object_pval_flags.CON;
    else if (d <= 17) bit = object_pval_flags.CHR;
    else if (d <= 19) bit = object_pval_flags.STEALTH;
    else if (d == 20) bit = object_pval_flags.AWARENESS;
    else if (d == 21) bit = object_pval_flags.INFRA;
    else if (d == 22) {
        if (t == tval.cloak || one_in(3)) bit = object_pval_flags.INVIS;
    } else if (d <= 25) {
        if (headgear_or_gloves(t)) bit = object_pval_flags.DISARM;
    } else if (d <= 27) {
        if (headgear_or_gloves(t)) bit = object_pval_flags.DEVICE;
    } else if (d == 28) bit = object_pval_flags.SPEED;
    else if (d == 29) bit = object_pval_flags.SAVE;
    else if (d == 30) bit = object_pval_flags.LIGHT;
    else if (d == 31) {
        if (headgear_or_gloves(t) || one_in(2)) bit = object_pval_flags.MANA;
    } else if (d <= 33) bit = object_pval_flags.TUNNEL;
    else if (d <= 36) bit = object_pval_flags.BLOWS;
    if (bit) grant(a, pv(bit));
}

void add_artifact_resistance(int a) {
    if (!artifact_in_list(a)) return;
    int faces = 33;
    // The richer the design, the more faces the roll has. 44 opens the costlier resistances and
    // the set of four, 50 adds the mixed sets and the immunities. The limits are themselves
    // random, so there is no sharp step between budgets.
    if (artifact_budget >= 3500 + random_below(2001)) {
        faces = 50;
    } else if (artifact_budget >= 2500 + random_below(1001)) {
        faces = 44;
    }
    const int d = 1 + random_below(faces);
    const auto& f = object_flags2;
    if (d <= 4) grant(a, f2(f.RES_ACID));
    else if (d <= 8) grant(a, f2(f.RES_ELEC));
    else if (d <= 13) grant(a, f2(f.RES_FIRE));
    else if (d <= 18) grant(a, f2(f.RES_COLD));
    else if (d <= 20) grant(a, f2(f.RES_LITE));
    else if (d <= 22) grant(a, f2(f.RES_DARK));
    else if (d == 23) grant(a, f2(f.RES_FEAR));
    else if (d <= 25) grant(a, f2(f.RES_BLIND));
    else if (d <= 27) grant(a, f2(f.RES_CONFU));
    else if (d <= 29) grant(a, f2(f.RES_SOUND));
    else if (d <= 31) grant(a, f2(f.RES_SHARD));
    else if (d <= 33) grant(a, f2(f.RES_NEXUS));
    else if (d <= 35) grant(a, f2(f.RES_POIS));
    else if (d <= 37) grant(a, f2(f.RES_NETHR));
    else if (d <= 39) grant(a, f2(f.RES_CHAOS));
    else if (d == 40) grant(a, f2(f.RES_DISEN));
    else if (d <= 44) {
        // The set is forced so that it arrives whole. If the budget runs out after the second
        // resistance, the remaining ones come for nothing.
        for (uint32_t bit : {f.RES_ACID, f.RES_ELEC, f.RES_FIRE, f.RES_COLD}) force(a, f2(bit));
    } else if (d == 45) {
        force(a, f2(f.RES_NETHR));
        force(a, f2(f.RES_DARK));
        force(a, f3(object_flags3.HOLD_LIFE));
        if (one_in(4)) force(a, f2(f.RES_DISEN));
    } else if (d == 46) {
        force(a, f2(f.RES_CONFU));
        force(a, f2(f.RES_CHAOS));
        if (one_in(2)) force(a, f2(f.RES_NEXUS));
        if (one_in(4)) force(a, f2(f.RES_DISEN));
    } else if (d == 47) grant(a, f2(f.IM_ACID));
    else if (d == 48) grant(a, f2(f.IM_ELEC));
    else if (d == 49) grant(a, f2(f.IM_FIRE));
    else grant(a, f2(f.IM_COLD));
}

void add_artifact_misc_power(int a) {
    if (!artifact_in_list(a)) return;
    // Three more faces, for HOLD_LIFE, TELEPATHY and all six sustains together, open at a random
    // limit between 3000 and 4000.
    const int d = 1 + random_below(artifact_budget >= 3000 + random_below(1001) ? 21 : 18);
    const auto& f = object_flags3;
    // Rolls 13 to 18 become a single sustain by shifting from SUST_STR: 13 gives a shift of 0, and
    // 15 a shift of 2 and so the third sustain.
    if (d <= 2) grant(a, f3(f.SLOW_DIGEST));
    else if (d <= 4) grant(a, f3(f.FEATHER));
    else if (d <= 6) grant(a, f3(f.LITE));
    else if (d == 7) grant(a, f3(f.REGEN));
    else if (d <= 10) grant(a, f3(f.SEE_INVIS));
    else if (d <= 12) grant(a, f3(f.FREE_ACT));
    else if (d <= 18) grant(a, f1(object_flags1.SUST_STR << (d - 13)));
    else if (d == 19) grant(a, f3(f.HOLD_LIFE));
    else if (d == 20) grant(a, f3(f.TELEPATHY));
    else {
        for (int stat = 0; stat < 6; stat++) force(a, f1(object_flags1.SUST_STR << stat));
    }
}

// Spends the budget: first the theme's pvals, then trades and rare powers, then random passes
// until about 300 or less is left. It expects the budget variables and base dice to be set for
// this record. Whatever remains in artifact_budget on return is read by curse_random_artifact.
void complete_artifact_powers(int a) {
    artifact_completion_passes = 0;
    if (!artifact_in_list(a)) return;
    artifact_record& r = artifact_list[a];
    const int t = r.tval;

    // 1. What the theme asked for.
    const uint32_t theme = artifact_theme_pvals;
    // Taken over and cleared at once, so a request is granted only once and cannot leak into
    // another design.
    artifact_theme_pvals = 0;
    for (int n = 0; n < 32; n++) {
        if (theme & (uint32_t{1} << n)) force(a, n);
    }

    // 2. Melee weapons trade weight and bonuses for budget and dice.
    if (melee_weapon(t)) {
        if (r.flags1 & object_flags1.THROWING) {
            if (one_in(2)) grant(a, f1(object_flags1.PERFECT_BALANCE));
            if (one_in(3)) grant(a, f3(object_flags3.LITE));
        }
        // A poor design skips these trades. All of them move value between weight, bonuses, dice
        // and the budget.
        if (artifact_budget > 999) {
            if (one_in(4)) {
                if (one_in(3)) {
                    // Heavier pays 500, lighter costs 500, each one time in twelve. A weight of
                    // 150 becomes 150 + 50 + 10 = 210, or 150 - 70 = 80.
                    r.weight = short_value(int64_t{r.weight} + (r.weight / 30) * 10 + 10);
                    artifact_budget = budget_value(int64_t{artifact_budget} + 500);
                } else if (one_in(2)) {
                    r.weight = short_value(int64_t{r.weight} - (r.weight / 20) * 10);
                    artifact_budget = budget_value(int64_t{artifact_budget} - 500);
                }
            }
            if (chance(2, 3)) {
                if (chance(2, 3)) {
                    // Giving up the bonus to skill, and sometimes the one to deadliness, brings in
                    // 600 each. The dice grant below follows directly, so it can use the money.
                    r.to_skill = 0;
                    artifact_budget = budget_value(int64_t{artifact_budget} + 600);
                    if (one_in(3)) {
                        r.to_deadliness = 0;
                        artifact_budget = budget_value(int64_t{artifact_budget} + 600);
                    }
                }
                // An amount of 2 or 3 limits the dice to a half or a third of the budget, leaving
                // the rest for other powers.
                grant(a, ARTIFACT_PROPERTY_DICE, 2 + random_below(2));
            }
        }
        // Looks at the budget at the start, so a rich weapon can still get one of these curses
        // after spending most of its points.
        if (artifact_initial_budget > 2500) {
            // Curses that pay: the budget grows only when the curse takes.
            struct paying_curse {
                uint32_t bit;
                int refund;
            };
            for (const paying_curse& c : {paying_curse{object_flags3.SOULSTEAL, 1000}, paying_curse{object_flags3.NOMAGIC, 1500}}) {
                if (!one_in(20)) continue;
                const bool had = r.flags3 & c.bit;
                force(a, f3(c.bit));
                if (!had && (r.flags3 & c.bit)) artifact_budget = budget_value(int64_t{artifact_budget} + c.refund);
            }
        }
    }

    // 3. Rare great powers.
    if (artifact_budget > 4499 && !tval_is_ammo(t) && one_in(15)) {
        // All six stats at 1 or more, forced even if the money runs out. They share a slot of pval
        // 1 where possible. The early return skips the passes and the tidying, so the unspent
        // budget stays as it is.
        for (int stat = 0; stat < 6; stat++) force(a, stat, 1);
        return;
    }
    if (artifact_budget > 3999 && one_in(12)) {
        if (t == tval.boots || (tval_is_weapon(t) && one_in(3))) {
            force(a, pv(object_pval_flags.SPEED), 10);
            // The forced speed may have emptied the budget. Topping it up to 750 makes sure the
            // loop below still runs and adds something else.
            artifact_budget = std::max(artifact_budget, 750);
        }
    }

    // 4.
    if ((tval_is_weapon(t) || tval_is_launcher(t)) && one_in(6)) grant(a, f1(object_flags1.VORPAL));

    // 5. The rest by type.
    int idle = 0;
    // Spends pass by pass. It ends when less than 300 is left, on a random stop, or after too many
    // passes without a change. In the first case the small rest stays in the budget; in the other
    // two it becomes bonuses.
    while (artifact_budget > 299) {
        artifact_completion_passes++;
        const int32_t before = artifact_budget;
        if (tval_is_ammo(t)) {
            ammunition_pass(a);
            idle = artifact_budget == before ? idle + 1 : 0;
            // Ammunition goes on with a probability of the budget in 500: certainly at 500 or
            // more, three times in five at 300.
            if (artifact_budget >= random_below(500) + 1 && idle < IDLE_PASS_LIMIT) continue;
            finish_with_bonuses(r);
            break;
        }
        if (tval_is_weapon(t)) {
            melee_pass(a, r);
        } else if (tval_is_launcher(t)) {
            launcher_pass(a, r);
        } else if (tval_is_armour(t)) {
            armour_pass(a);
        } else {
            report_unknown_type();
            break;
        }
        idle = artifact_budget == before ? idle + 1 : 0;
        if (idle >= IDLE_PASS_LIMIT) {
            finish_with_bonuses(r);
            break;
        }
        // Below 500, one pass in three ends the design early, so that not every item is squeezed
        // to the last point.
        if (artifact_budget > 499 || chance(2, 3)) continue;
        finish_with_bonuses(r);
        break;
    }

    // 6.
    tidy_value(&r.to_armor);
    tidy_value(&r.to_skill);
    tidy_value(&r.to_deadliness);
}

// Applies two or three curse steps, then sets the curse flags and perhaps some harmful powers. It
// must run after the powers are bought, since it damages what is there and its severity depends on
// the unspent budget.
void curse_random_artifact(int a) {
    if (!artifact_in_list(a)) return;
    artifact_record& r = artifact_list[a];
    const int32_t b = artifact_budget;
    // Between 2500 and 3500, compared with the unspent budget to decide on a heavy curse. A design
    // with 3500 or more left is therefore always heavily cursed, one below 2500 never.
    const int32_t threshold = 2500 + random_below(1001);
    const bool aggravates = b > 3499 && random_below(3) != 0;
    if (random_below(3) != 0) r.activation = 0;

    const int steps = 2 + random_below(2);
    for (int step = 0; step < steps; step++) {
        // Armour with a positive bonus has a one in three chance of losing it directly. Otherwise
        // the kind is 1 to 4, and since 4 does nothing, a step can pass without harm.
        const bool armour_curse = tval_is_armour(r.tval) && r.to_armor > 0 && one_in(3);
        curse_artifact_step(a, armour_curse ? 2 : 1 + random_below(4));
    }

    if (r.cost < 0) r.cost = 0;
    r.flags3 |= object_flags3.LIGHT_CURSE;
    if (b >= threshold) r.flags3 |= object_flags3.HEAVY_CURSE;

    const int t = r.tval;
    // Items outside these types keep the curse flags set above but get none of the harmful powers.
    // The range test relies on the types from boots to amulet being numbered in one run.
    const bool cursable = !tval_is_ammo(t) && (tval_is_weapon(t) || tval_is_launcher(t) || (t >= tval.boots && t <= tval.amulet) ||
                                               t == tval.ring);
    if (!cursable) return;
    if (aggravates) r.flags3 |= object_flags3.AGGRAVATE;
    if (one_in(6)) r.flags3 |= object_flags3.TELEPORT;
    if (tval_is_weapon(t) && one_in(8)) r.flags3 |= object_flags3.SOULSTEAL;
    if (one_in(12)) r.flags3 |= object_flags3.NOMAGIC;
    if (one_in(12)) r.flags3 |= object_flags3.DRAIN_EXP;
    if (one_in(30)) r.flags3 |= object_flags3.DRAIN_HP;
}

// The same kind may come up more than once for an item and then acts again on the already damaged
// values.
void curse_artifact_step(int a, int kind) {
    if (!artifact_in_list(a)) return;
    artifact_record& r = artifact_list[a];
    if (kind == 1) bonus_curse(r);
    else if (kind == 2) armour_curse(r);
    else if (kind == 3) pval_curse(r);
}

// Removes flags that the rest of the design contradicts or makes pointless. Nothing is refunded,
// and it must run last, because a later grant or curse could bring such pairs back.
void prune_artifact_flags(int a) {
    if (!artifact_in_list(a)) return;
    artifact_record& r = artifact_list[a];
    if (r.flags3 & object_flags3.AGGRAVATE) {
        for (const pval_slot& s : pval_slots(r)) *s.mask &= ~object_pval_flags.STEALTH;
    }
    const auto& f = object_flags2;
    const uint32_t pairs[4][2] = {{f.IM_ACID, f.RES_ACID}, {f.IM_ELEC, f.RES_ELEC}, {f.IM_FIRE, f.RES_FIRE},
                                  {f.IM_COLD, f.RES_COLD}};
    for (const auto& p : pairs) {
        // Immunity covers what the plain resistance to the same element gives, so the resistance
        // is dropped.
        if (r.flags2 & p[0]) r.flags2 &= ~p[1];
    }
    for (const pval_slot& s : pval_slots(r)) {
        // A stat that the item lowers loses its sustain. If a slot has pval -2 and STR in its
        // mask, SUST_STR goes.
        if (*s.pval >= 0) continue;
        for (int stat = 0; stat < 6; stat++) {
            if (*s.mask & STAT_MASKS[stat]) r.flags1 &= ~(object_flags1.SUST_STR << stat);
        }
    }
    if (r.flags3 & object_flags3.LIGHT_CURSE) r.flags3 &= ~object_flags3.BLESSED;
    if (r.flags3 & object_flags3.DRAIN_EXP) r.flags3 &= ~object_flags3.HOLD_LIFE;
}

// The first half of forging: fills the record with the wanted base and returns how much may be
// spent on it, 0 if there is no such kind. design_forged_artifact does the rest on the same
// record.
int32_t prepare_forged_artifact(int artifact, int tval_wanted, int sval_wanted) {
    begin_design();
    choose_artifact_base(artifact, tval_wanted, sval_wanted);
    return artifact_type_budget;
}

// Completes a record that already has its base, with x as the budget; a negative x counts as 0. An
// empty record is left alone. Ammunition and low budgets get plain bonuses first and only half the
// budget for powers, while richer items get a theme and the full budget.
void design_forged_artifact(int a, int32_t x, bool cursed) {
    if (!artifact_in_list(a) || artifact_list[a].tval == 0) return;
    artifact_record& r = artifact_list[a];
    begin_design();
    artifact_budget = artifact_initial_budget = std::max<int32_t>(x, 0);
    x = artifact_budget;
    // begin_design has just cleared these, so they are worked out again from the record. The dice
    // limits thus start from the dice the record has now.
    artifact_base_allowance = artifact_allowance_for(r.tval, r.sval);
    artifact_type_budget = set_artifact_budget_for_type(a) - artifact_base_allowance;
    artifact_base_dice_count = r.dice_count;
    artifact_base_dice_sides = r.dice_sides;
    // The limit varies from 1300 to 1500, so budgets in between can go either way.
    if (!tval_is_ammo(r.tval) && x >= 1300 + random_below(201)) {
        apply_artifact_theme(a);
        complete_artifact_powers(a);
        if (cursed) curse_random_artifact(a);
        prune_artifact_flags(a);
        return;
    }
    if (tval_is_armour(r.tval)) {
        // With x at 1200 this gives 4 + 2 plus 0 to 4, so 6 to 10. The weapon bonuses below give 3
        // + 1 plus 0 to 3, so 4 to 7 each.
        r.to_armor = short_value(x / 300 + 2 + random_below(x / 150 - x / 300 + 1));
    } else {
        r.to_skill = short_value(x / 400 + 1 + random_below(x / 200 - x / 400 + 1));
        r.to_deadliness = short_value(x / 400 + 1 + random_below(x / 200 - x / 400 + 1));
    }
    // The bonuses above are paid for with half the budget. Of 1200, 600 is left, still enough for
    // the spending loop to start.
    artifact_budget /= 2;
    complete_artifact_powers(a);
    if (cursed) curse_random_artifact(a);
    prune_artifact_flags(a);
}

// Designs every artifact from LIMITS_FIRST_RANDOM_ARTIFACT to the end of the list and hands the
// names over together. The name material is learned first because each design needs a name at its
// end.
void build_random_artifacts() {
    const int count = artifact_list ? size_limits.artifacts : 0;
    if (count <= LIMITS_FIRST_RANDOM_ARTIFACT) return;
    learn_artifact_names();
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count - LIMITS_FIRST_RANDOM_ARTIFACT));
    // An item that could not be designed still adds an empty name, so that entry i always belongs
    // to artifact LIMITS_FIRST_RANDOM_ARTIFACT + i.
    for (int a = LIMITS_FIRST_RANDOM_ARTIFACT; a < count; a++) names.push_back(design_random_artifact(a));
    // Leaves no budget or theme request behind from the last design.
    begin_design();
    rebuild_artifact_names(names, true);
}
