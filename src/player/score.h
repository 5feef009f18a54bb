#pragma once
// The score and the best monster slain.

#include <cstdint>

// The score; raises player->best_score to it and returns best_score.
int32_t total_points();
// The race index of the best monster slain by this character, 0 for none.
int best_slain_monster(bool uniques_only);
