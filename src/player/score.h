#pragma once
// The score and the best monster slain.

#include <cstddef>
#include <cstdint>

// The score; raises player->best_score to it and returns best_score.
int32_t total_points();
// The race index of the best monster slain by this character, 0 for none.
int best_slain_monster(bool uniques_only);
// "Slayer of ..." for the best monster slain, with a blank or (on_two_lines)
// a line break before the name; false when nothing qualifies.
bool format_slayer_title(char* buffer, size_t size, bool on_two_lines);
