#pragma once
// The forge screens: investing essences in chosen properties of a forged
// object before its design is finished, and trying them when accepted.

#include <array>
#include <cstdint>

#include "objects/flag_info.h"

// One property while the screens are open.
struct forge_record {
    int16_t slot = 0;         // pval properties: 0 none, 1..3 the bonus slot they draw from
    int16_t spent = 0;        // essences invested
    int16_t budget_cost = 0;  // what the property takes from the design budget
    int16_t allowed = 0;      // pval properties: the largest bonus; others 1 when it may be added
};
constexpr int FORGE_BONUS_SLOTS = 3;
constexpr int FORGE_BONUS_MAX = 10;
extern std::array<forge_record, OBJECT_PROPERTY_COUNT> forge_records;
extern std::array<int, FORGE_BONUS_SLOTS> forge_bonuses;
// The design budget the screens were opened with.
extern int32_t forge_budget_start;

// The screens for the design in an artifact slot with budget *budget; true
// when the player accepted them (the chosen properties were tried, and what
// they took is gone from the budget), false on Escape.
bool edit_forged_object(int artifact, int32_t* budget);

// Clears the records, sets the bonus slots to 1, 0, 0 and works out what a
// design of that type may have with that budget.
void reset_forge_records(int tval, int32_t budget);
// Tries every property with essences invested in a random order, adding the
// ones that take to the design; the essences invested are spent either way.
void apply_forge_records(int artifact, int32_t* budget);
// The essences a property needs: its cost, or for a pval property its bonus
// times its cost (at least 1; 0 without a bonus slot or with bonus 0).
int forge_requirement(int property);

void draw_forge_tabs(int row, int screen);
// The held essences of a type less those invested in every property.
int essences_left_of_type(int type);
// The colour of "Potential": the budget against the budget costs committed.
uint8_t cost_ratio_colour(int32_t budget);
// The chance in percent that a property costing cost takes with spent essences.
int forge_success_chance(int cost, int spent);
// Up to five characters naming an essence type.
const char* essence_short_name(int type);
void draw_forge_essence_line();
