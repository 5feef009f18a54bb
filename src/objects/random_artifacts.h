#pragma once
// Random artifact designs: property costs and type budgets, the design state,
// the grants that spend a design's budget, the base choice, the powers that
// complete a design, curses, and the new-game build of every random artifact
// with its name. The forge designs its objects through the same routines.
//
// Property numbers: 0..31 the pval properties (bits of object_pval_flags),
// 32..63, 64..95 and 96..127 the bits of flag words 1, 2 and 3, then 160
// to_armor, 161 base_armor, 162 damage dice, 163 to_skill, 164 to_deadliness.

#include <array>
#include <cstdint>

constexpr int ARTIFACT_PROPERTY_TO_ARMOR = 160;
constexpr int ARTIFACT_PROPERTY_BASE_ARMOR = 161;
constexpr int ARTIFACT_PROPERTY_DICE = 162;
constexpr int ARTIFACT_PROPERTY_TO_SKILL = 163;
constexpr int ARTIFACT_PROPERTY_TO_DEADLINESS = 164;

// The property number of a bit of a flag word (1, 2 or 3), found while
// compiling: artifact_flag_property(1, object_flags1.SLAY_EVIL).
constexpr int artifact_flag_property(int word, uint32_t bit) {
    int n = 0;
    while (n < 31 && (bit >> n) != 1) n++;
    return 32 * word + n;
}
// The property number of a pval flag bit.
constexpr int artifact_pval_property(uint32_t bit) { return artifact_flag_property(0, bit); }

// The cost of a property (a pval property priced at that pval, negative for
// a negative pval, held within -30000..30000); -1 for no such property.
int16_t artifact_property_cost(int property, int pval);

// The lowest and highest amount a design may give each pval property.
struct artifact_pval_range {
    int8_t low;
    int8_t high;
};
extern const std::array<artifact_pval_range, 32> artifact_pval_ranges;

// The design state: one design at a time.
extern int32_t artifact_budget;           // points still to spend
extern int32_t artifact_type_budget;      // the base type's budget less the base's allowance
extern int32_t artifact_initial_budget;   // what the design started with
extern uint32_t artifact_theme_pvals;     // pval properties the theme asks for
extern int32_t artifact_base_allowance;   // what a strong base kind takes off the type budget
extern int32_t artifact_base_dice_count;  // the base's dice: the limits of dice growth
extern int32_t artifact_base_dice_sides;
// Passes of the spending loop of the last complete_artifact_powers.
extern int32_t artifact_completion_passes;

// The budget of the artifact's type (by its tval and THROWING), also stored
// in artifact_type_budget.
int32_t set_artifact_budget_for_type(int artifact);
// What a base kind of that type and sub-type takes off the type budget.
int32_t artifact_allowance_for(int tval, int sval);

// Takes the cost when the budget covers it; otherwise a forced spend empties
// the budget and counts as paid, an unforced one changes nothing and fails.
bool spend_artifact_budget(bool forced, int32_t cost);
// Adds the property if the design's rules and budget allow; an amount of 0
// or less asks for an automatic one.
void grant_artifact_property(bool forced, int property, int amount, int artifact);

// Clears the record and makes it the base: the kind of (tval, sval), or with
// tval 0 a random weapon or armour kind. The design budget, or 0 when there
// is no such kind.
int32_t choose_artifact_base(int artifact, int tval, int sval);

// One random power of each group.
void add_artifact_pval_power(int artifact);
void add_artifact_resistance(int artifact);
void add_artifact_misc_power(int artifact);
// Spends the rest of the budget.
void complete_artifact_powers(int artifact);
void curse_random_artifact(int artifact);
// One step of a curse: 1 the bonus curse, 2 the armour curse, 3 the pval
// curse, 4 nothing (with their falls of the cost).
void curse_artifact_step(int artifact, int kind);
// Removes what the design's other flags rule out.
void prune_artifact_flags(int artifact);

// The forge: a base of (tval, sval) and its budget, then its design.
int32_t prepare_forged_artifact(int artifact, int tval, int sval);
void design_forged_artifact(int artifact, int32_t budget, bool cursed);

// Designs and names every artifact from 210 to the end of the list at the
// start of a new game.
void build_random_artifacts();
