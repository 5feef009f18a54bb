/*
 * Turns skill levels into numbers for the rest of the game: blended ranges, raise prices and the
 * character's power level, all read from the global player record. Prices and power both grow out
 * of power_level_table times a skill's cost, less the discount that related_skill_costs() grants
 * for kindred skills. step_skill() moves a level and refreshes the power level and update flags
 * but takes no payment, so the caller must charge for it, as train_random_skills() does from its
 * budget.
 */
#include "player/skills.h"
#include "state/player_record.h"

#include <algorithm>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/object_data.h"
#include "objects/piles.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/skill_raise.h"
#include "player/talents.h"

// The position of a row is the skill's number, so rows cannot be reordered without changing the
// SKILL_ constants too. The last value is the cost factor used in prices and in the power sum.
static constexpr std::array<skill_record, SKILL_TABLE_ROWS> skill_rows = {{
    {"Swordsmanship", "ability to fight with swords", 12},
    {"Clubbing", "ability to fight with blunt (hafted) weapons", 12},
    {"Jousting", "ability to fight with pole-mounted weapons", 12},
    {"Archery - Xbows", "ability to use crossbows", 9},
    {"Archery - Bows", "ability to use bows", 9},
    {"Archery - Slings", "ability to use slings", 7},
    {"Throwing", "ability to throw weapons and objects", 9},
    {"Wrestling", "ability to grapple and slam your opponents", 10},
    {"Karate", "ability to kick and punch your opponents", 10},
    {"Spellcasting", "ability to master powerful spells", 16},
    {"Magical Power", "ability to gather and use mana", 12},
    {"Wizardry", "understanding of sorcery and raw magic", 6},
    {"Holy Alliance", "understanding of piety and faith", 6},
    {"Nature Lore", "understanding of nature", 6},
    {"Blood Dominion", "understanding of necromancy and the undead", 6},
    {"Magical Device", "understanding of magical devices", 15},
    {"Burglary", "skill in thievery and trap-setting", 12},
    {"Perception", "ability to notice the things around you", 7},
    {"Stealth", "stealth", 6},
    {"Disarming", "ability to disarm traps", 4},
    {"Dodging", "ability to evade attacks and use armor effectively", 6},
    {"Spell Resistance", "resistance to magical attacks", 6},
    {"Weaponsmithing", "ability to forge weapons", 10},
    {"Bowmaking", "ability to make bows and arrows", 10},
    {"Armor Forging", "ability to forge armor", 14},
    {"Alchemy", "ability to create scrolls, potions, rings, & amulets", 8},
    {"Magical Infusion", "ability to magically enhance objects", 13},
    {"", "", 0}, {"", "", 0}, {"", "", 0}, {"", "", 0}, {"", "", 0},
    {"", "", 0}, {"", "", 0}, {"", "", 0}, {"", "", 0},
}};

// Rows past Magical Infusion are empty, the defined ones all carry a cost and
// no row has a null text (a short initialiser would leave nulls behind).
static constexpr bool skill_rows_sound() {
    for (int i = 0; i < SKILL_TABLE_ROWS; i++) {
        const skill_record& r = skill_rows[i];
        if (r.name == nullptr || r.description == nullptr) return false;
        bool defined = i < DEFINED_SKILL_COUNT;
        // Both comparisons also work in reverse: a row past the defined ones must have neither a
        // cost nor a name.
        if (defined != (r.cost > 0) || defined != (r.name[0] != '\0')) return false;
    }
    return true;
}
static_assert(skill_rows_sound(), "skill rows 0..26 defined, 27..35 empty");

// Copied from compile-time constants, so it is ready before any run-time initialiser could read
// it.
const std::array<skill_record, SKILL_TABLE_ROWS> skill_table = skill_rows;

namespace {

constexpr int MAX_SKILL_LEVEL = 100;
// These type numbers must agree with those carried by the objects, as the two lookup functions
// below match on them directly.
constexpr uint8_t TVAL_DIGGER = 20;
constexpr uint8_t TVAL_HAFTED = 21;
constexpr uint8_t TVAL_POLEARM = 22;
constexpr uint8_t TVAL_SWORD = 23;
constexpr uint8_t TVAL_SLING = 25;
constexpr uint8_t TVAL_BOW = 26;
constexpr uint8_t TVAL_CROSSBOW = 27;
constexpr uint8_t TVAL_POTION = 75;
constexpr uint8_t SVAL_INFUSION_POTION = 3;
constexpr int INFUSION_POTION_MAX = 14;
// Bounds the loop in train_random_skills(), which otherwise has no exit when nothing more is
// affordable.
constexpr int TRAINING_DRAWS = 200;
constexpr uint8_t REALM_PRIEST = 2;

bool in_table(int skill) { return skill >= 0 && skill < SKILL_TABLE_ROWS; }

// Experience-table reads stay inside 0..100: a larger level (only from
// outside input) counts as 100.
int clamp_level(int level) { return std::clamp(level, 0, MAX_SKILL_LEVEL); }

int32_t table_at(int level) { return power_level_table[clamp_level(level)]; }

// The experience between a level and the next; 0 at the top.
int64_t table_step(int level) {
    level = clamp_level(level);
    // Returns before level + 1 could index past level 100.
    if (level >= MAX_SKILL_LEVEL) return 0;
    return int64_t{power_level_table[level + 1]} - power_level_table[level];
}

// The discount is times / divide of one skill's cost. `own` chooses which: Burglary and Disarming
// both take 3/4 of Disarming's cost, one through `related` and the other through its own.
struct related_term {
    uint8_t skill;
    uint8_t related;
    uint8_t times;
    uint8_t divide;
    bool own;  // the term is taken from the skill's own cost
};

// Each pair is listed in both directions. The lookup goes by the skill being priced, so removing
// one line would make the discount one-sided.
constexpr related_term related_terms[] = {
    {SKILL_SWORDSMANSHIP, SKILL_JOUSTING, 1, 2, false},
    {SKILL_SWORDSMANSHIP, SKILL_CLUBBING, 1, 4, false},
    {SKILL_CLUBBING, SKILL_SWORDSMANSHIP, 1, 4, false},
    {SKILL_CLUBBING, SKILL_JOUSTING, 1, 4, false},
    {SKILL_JOUSTING, SKILL_SWORDSMANSHIP, 1, 2, false},
    {SKILL_JOUSTING, SKILL_CLUBBING, 1, 4, false},
    {SKILL_ARCHERY_XBOWS, SKILL_ARCHERY_BOWS, 1, 3, false},
    {SKILL_ARCHERY_XBOWS, SKILL_ARCHERY_SLINGS, 1, 6, false},
    {SKILL_ARCHERY_BOWS, SKILL_ARCHERY_XBOWS, 1, 3, false},
    {SKILL_ARCHERY_BOWS, SKILL_ARCHERY_SLINGS, 1, 6, false},
    {SKILL_ARCHERY_SLINGS, SKILL_ARCHERY_XBOWS, 1, 6, false},
    {SKILL_ARCHERY_SLINGS, SKILL_ARCHERY_BOWS, 1, 6, false},
    {SKILL_BURGLARY, SKILL_DISARMING, 3, 4, false},
    {SKILL_BURGLARY, SKILL_STEALTH, 1, 3, false},
    {SKILL_BURGLARY, SKILL_DODGING, 1, 3, false},
    {SKILL_STEALTH, SKILL_BURGLARY, 1, 3, true},
    {SKILL_DISARMING, SKILL_BURGLARY, 3, 4, true},
    {SKILL_DODGING, SKILL_BURGLARY, 1, 3, true},
    {SKILL_WEAPONSMITHING, SKILL_BOWMAKING, 2, 5, false},
    {SKILL_BOWMAKING, SKILL_WEAPONSMITHING, 2, 5, false},
};
static_assert(std::size(related_terms) == 20);

// The surcharge factor for skills raised beyond their practice; 0 for none.
int practice_factor(int skill) {
    // The result is also the number of levels a skill may run ahead of its practice before
    // skill_raise_cost() adds anything.
    if (skill <= SKILL_KARATE || skill == SKILL_DISARMING) return 4;
    if (skill == SKILL_SPELLCASTING) return player->realm == REALM_PRIEST ? 6 : 4;
    if (skill == SKILL_MAGICAL_DEVICE) return 6;
    if (skill == SKILL_BURGLARY) return 9;
    return 0;
}

// The highest level whose experience the practice reaches.
int practice_level(uint32_t practice) {
    int level = 0;
    for (int i = 0; i < POWER_LEVEL_ROWS; i++) {
        // Widened to 64 bits because practice is unsigned and may exceed what a signed 32-bit
        // value can hold.
        if (static_cast<int64_t>(power_level_table[i]) <= static_cast<int64_t>(practice)) level = i;
    }
    return level;
}

// The largest power level whose threshold the sum reaches (1 when none).
int power_level_for(int64_t sum) {
    int level = 1;
    for (int l = 2; l <= MAX_SKILL_LEVEL; l++) {
        if (power_level_table[l] <= sum) level = l;
    }
    return level;
}

int64_t power_sum() {
    int64_t sum = 0;
    for (int s = 0; s < DEFINED_SKILL_COUNT; s++) {
        const int cost = skill_table[s].cost;
        if (cost == 0) continue;
        // Uses the current level, so a drained skill adds less power, while the discount taken
        // next compares maximum levels.
        int32_t v = static_cast<int32_t>(int64_t{cost} * table_at(player->skills[s].cur));
        related_skill_costs(s, &v, SKILL_COST_VALUE);
        sum += v;
    }
    // Together a division by 60, the same scale as SKILL_COST_STEP.
    return sum / 10 / 6;
}

}  // namespace

int16_t skill_blend(int skill, int low, int high)
{
    // Numbers below 0 (-1 is "no launcher") read nothing, like those above 35.
    if (!in_table(skill)) return 0;
    // An empty or reversed range yields `low`, whatever the level.
    if (high <= low) return static_cast<int16_t>(low);
    int level = player->skills[skill].cur;
    // The Oath of Iron halves device skill, rounding up: 41 counts as 21.
    if (skill == SKILL_MAGICAL_DEVICE && (player->oath & oath_flags.iron)) level = (level + 1) / 2;
    // Outside the guild, Burglary above 20 counts half: 60 becomes 20 + 20 = 40.
    if (skill == SKILL_BURGLARY && level > 20 && !(player->oath & oath_flags.burglars_guild))
        level = 20 + (level - 20) / 2;
    const int64_t range = int64_t{high} - low;
    if (range == 100) return static_cast<int16_t>(low + level);
    // Rounds to the nearest whole number. Level 33 between 10 and 60 gives (1650 + 50) / 100 = 17,
    // so 27.
    return static_cast<int16_t>(low + (level * range + 50) / 100);
}

int16_t skill_blend_by_race(int skill, int low, int high)
{
    if (!in_table(skill)) return 0;
    // Zero leaves the race out of it. A larger value softens the effect of the race, as it is
    // added above and below the division line.
    int adj = 0;
    if (skill <= SKILL_KARATE) adj = 2;
    else if (skill == SKILL_MAGICAL_DEVICE || skill == SKILL_PERCEPTION || skill == SKILL_STEALTH ||
             skill == SKILL_DISARMING)
        adj = 10;
    const int64_t range = int64_t{high} - low;
    if (range > 0 && adj != 0) {
        const int rate = race_skill_rate(skill, player->race);
        const int64_t d = adj + rate;
        // Moves the upper end and leaves `low` alone. With a range of 80 and rate 14, adj 2 gives
        // 80 * 12 / 16 = 60 and adj 10 gives 67; rate 10 leaves the range unchanged.
        high = static_cast<int>(low + (range * (adj + 10) + d / 2) / d);
    }
    return skill_blend(skill, low, high);
}

int melee_skill_for_weapon(int tval)
{
    switch (tval) {
    case TVAL_SWORD: return SKILL_SWORDSMANSHIP;
    case TVAL_HAFTED: return SKILL_CLUBBING;
    case TVAL_POLEARM:
    case TVAL_DIGGER: return SKILL_JOUSTING;
    // Anything that is not a listed weapon type, empty hands included, is fought with the chosen
    // barehanded style.
    default: return player->unarmed_style;
    }
}

int missile_skill_for_launcher(int tval)
{
    switch (tval) {
    case TVAL_SLING: return SKILL_ARCHERY_SLINGS;
    case TVAL_BOW: return SKILL_ARCHERY_BOWS;
    case TVAL_CROSSBOW: return SKILL_ARCHERY_XBOWS;
    // Callers may pass -1 on to skill_blend(), which answers 0 for it.
    default: return -1;
    }
}

// SKILL_COST_STEP prices the step from `level` to the next, rounded and divided by 60.
// SKILL_COST_VALUE is the undivided total up to `level`, and any other mode is plain level times
// cost. At level 100 a step costs 0.
int32_t skill_step_cost(int skill, int level, int mode)
{
    if (!in_table(skill)) return 0;
    const int64_t cost = skill_table[skill].cost;
    if (mode == SKILL_COST_STEP) return static_cast<int32_t>((table_step(level) * cost + 30) / 60);
    if (mode == SKILL_COST_VALUE) return static_cast<int32_t>(table_at(level) * cost);
    return static_cast<int32_t>(clamp_level(level) * cost);
}

void related_skill_costs(int skill, int32_t* value, int mode)
{
    if (!value || !in_table(skill)) return;
    // Maximum levels are compared on both sides, so draining a skill does not alter the discount.
    const int b = player->skills[skill].max;
    // Terms from several kindred skills add up, but at most nine tenths of the value is taken off:
    // a value of 100 with a discount of 130 still leaves 10.
    int64_t discount = 0;
    for (const related_term& t : related_terms) {
        if (t.skill != skill) continue;
        const int other = player->skills[t.related].max;
        // A step needs the other skill to be strictly ahead, since at equal levels it would lead
        // beyond it. The other modes accept a tie.
        const bool applies = mode == SKILL_COST_STEP ? b < other : b <= other;
        if (!applies) continue;
        const int x = t.own ? skill : t.related;
        discount += int64_t{skill_step_cost(x, b, mode)} * t.times / t.divide;
    }
    *value -= static_cast<int32_t>(std::min<int64_t>(discount, int64_t{*value} * 9 / 10));
}

// Returns -1 for an unknown skill or one at the top, so callers must test the sign before treating
// the result as a price.
int32_t skill_raise_cost(int skill, bool with_practice)
{
    if (!in_table(skill)) return -1;
    const skill_state& st = player->skills[skill];
    const int level = clamp_level(st.cur);
    if (level >= MAX_SKILL_LEVEL) return -1;
    const int64_t c = skill_table[skill].cost;
    const int64_t r = race_skill_rate(skill, player->race);

    // The divisor 600 is the usual 60 times the neutral race rate of 10, so rate 15 costs half as
    // much again; 300 rounds to nearest.
    int32_t base = static_cast<int32_t>((table_step(level) * c * r + 300) / 600);
    related_skill_costs(skill, &base, SKILL_COST_STEP);

    if (st.cur < st.max) {
        // Regaining lost levels costs a third and skips both the power floor and the practice
        // surcharge.
        base /= 3;
    } else {
        if (player->power >= 10) {
            // A strong character cannot pick up new skills for almost nothing. Power 30 gives (240
            // - 64) / 10 = 17, so the price is at least that of the step from 16 to 17, at this
            // skill's cost and rate.
            const int l = std::max(2, (8 * player->power - 64) / 10);
            const int64_t floor = table_step(l - 1) * c * r / 600;
            if (floor > base) base = static_cast<int32_t>(floor);
        }
        const int k = with_practice ? practice_factor(skill) : 0;
        if (k > 0) {
            // Counts the levels beyond practice plus the free margin, each adding 20 percent,
            // capped at 3000 in all. Level 20 with margin 4 and practice level 11 gives d = 5,
            // which doubles the price unless the cap is lower.
            const int d = level - (k + practice_level(st.practice));
            if (d > 0) base += static_cast<int32_t>(std::min<int64_t>(int64_t{d} * 20 * base / 100, 3000));
        }
    }
    // No raise is free, however large the discount.
    if (base < 1) base = 1;
    // The rounded figure is the real price: train_random_skills() subtracts exactly this from its
    // budget.
    return round_for_display(base, 50);
}

int32_t character_power() { return static_cast<int32_t>(power_sum()); }

// The level lies in 1..100, so the byte cast loses nothing.
void recompute_power_level() { player->power = static_cast<uint8_t>(power_level_for(power_sum())); }

int power_level_if_spent()
{
    const int level = power_level_for(power_sum() + player->unspent_exp);
    // Not lower than the present power, even when the sum alone would give less.
    return std::max<int>(level, player->power);
}

bool step_skill(int skill, int direction, bool also_max)
{
    // Only the sign of `direction` counts; each call moves one level. The empty table rows are
    // rejected.
    if (direction == 0 || skill < 0 || skill >= DEFINED_SKILL_COUNT) return false;
    skill_state& st = player->skills[skill];
    if (direction > 0) {
        // Nothing outside input can carry a skill past 100.
        if (st.cur >= MAX_SKILL_LEVEL) return false;
        if (check_skill_raise(skill, false, -1) <= 0) return false;
        // Tested before cur moves. Regaining a lost level leaves max alone; only a level never
        // held before lifts it and may announce a talent.
        const bool new_max = st.cur == st.max;
        if (new_max) st.max++;
        st.cur = static_cast<uint16_t>(std::min(st.cur + 1, MAX_SKILL_LEVEL));
        // Asked once cur has risen: a talent counts as open only at its level.
        if (new_max) {
            const int talent = talent_for_skill_level(skill, st.max);
            if (talent >= 0) message_printf("You can now use the talent \"%s\".", talent_name(talent));
        }
    } else if (st.cur > 0) {
        // Without also_max the skill becomes drained and can later be recovered at the reduced
        // price.
        st.cur--;
        if (also_max && st.max > 0) st.max--;
    } else if (also_max && st.max > 0) {
        st.max--;
    } else {
        // Nothing changed, so the recomputation and the update flags below are skipped.
        return false;
    }
    recompute_power_level();
    player->pending_redraw |= pending_redraw.title | pending_redraw.exp | pending_redraw.hp;
    player->pending_update |= pending_update.bonuses | pending_update.score | pending_update.hitpoints |
                              pending_update.mana | pending_update.spells;
    return true;
}

bool train_random_skills(int32_t budget)
{
    int32_t weights[DEFINED_SKILL_COUNT];
    int32_t total = 0;
    for (int s = 0; s < DEFINED_SKILL_COUNT; s++) {
        const int32_t m = player->skills[s].max;
        // Squaring favours what the character is already good at: levels 30 and 10 weigh 900 and
        // 100, so the first is drawn nine times in ten. Weights are not refreshed as skills rise
        // during the call.
        weights[s] = m * m;
        total += weights[s];
    }
    bool any = false;
    if (total > 0) {
        // A draw that is too dear or refused is skipped without ending the loop, because a later
        // one may hit a cheaper skill.
        for (int draw = 0; draw < TRAINING_DRAWS; draw++) {
            // Walks through the weights, subtracting each until the remainder falls inside one.
            // With weights 900 and 100, a roll of 950 passes the first and lands on the second
            // with 50 left.
            int32_t r = random_below(total);
            int s = 0;
            while (s < DEFINED_SKILL_COUNT - 1 && r >= weights[s]) r -= weights[s++];
            const int32_t cost = skill_raise_cost(s, true);
            // -1 is "cannot be raised", never a refund.
            if (cost < 0 || cost > budget) continue;
            // The step comes before the payment, so a refused raise costs nothing.
            if (!step_skill(s, 1, true)) continue;
            any = true;
            message_printf("You feel your %s improving.", skill_table[s].description);
            budget -= cost;
            // From a maximum of 15 in Magical Infusion, the matching potion kind is marked as seen
            // and known.
            if (s == SKILL_MAGICAL_INFUSION && player->skills[s].max > INFUSION_POTION_MAX) {
                const int16_t k = kind_index_of(TVAL_POTION, SVAL_INFUSION_POTION);
                if (k > 0 && object_kind_list && k < size_limits.object_kinds)
                    object_kind_list[k].memory |= object_memory.aware | object_memory.seen;
            }
        }
    }
    // What is left goes to unspent experience. A positive budget therefore returns true in every
    // case: some of it remains, or all of it was spent on raises.
    if (budget > 0) {
        player->unspent_exp += budget;
        return true;
    }
    return any;
}
