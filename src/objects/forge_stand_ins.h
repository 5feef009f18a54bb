#pragma once
// Routines of the random-artifact designer that the forge calls before the
// designer exists. Each keeps the final name and arguments.

#include <cstdint>

// stand-in: the base of a forged design; until the designer exists the
// record only takes the kind's numbers and the budget is the type budget.
int32_t prepare_forged_artifact(int artifact, int tval, int sval);
// stand-in: the design of a forged object; until the designer exists it
// adds nothing to the base.
void design_forged_artifact(int artifact, int32_t budget, bool cursed);
