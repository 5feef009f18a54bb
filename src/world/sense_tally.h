#pragma once
// The tally of remarkable things on a new level, and music by danger.

#include <array>
#include <cstdint>

constexpr int SENSE_TALLY_KINDS = 22;  // 1..21 used
extern std::array<int16_t, SENSE_TALLY_KINDS> sense_tally;

// -1 clears, 0 announces, 1..21 counts one (not in the town).
void tally_sensed_things(int kind);
// Chooses a track 0..5 from the danger around the player and plays it.
void choose_music_for_danger(bool fade);
