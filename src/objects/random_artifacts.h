#pragma once
// Property costs and type budgets of artifact designs.
//
// Property numbers: 0..31 the pval properties (bits of object_pval_flags),
// 32..63, 64..95 and 96..127 the bits of flag words 1, 2 and 3, then 160
// to_armor, 161 base_armor, 162 damage dice, 163 to_skill, 164 to_deadliness.

#include <cstdint>

// The cost of a property (a pval property priced at that pval, negative for
// a negative pval, held within -30000..30000); -1 for no such property.
int16_t artifact_property_cost(int property, int pval);

// The budget of the base type less the base's allowance (the design state).
extern int32_t artifact_type_budget;

// The budget of the artifact's type (by its tval and THROWING), also stored
// in artifact_type_budget.
int32_t set_artifact_budget_for_type(int artifact);
