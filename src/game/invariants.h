#pragma once
// Checks of the game state's own consistency, for long random play: the
// player's grid, the monster and object lists and their chains, the pack
// counts, the character's values and the level. Off in play; QUELMIRE_CHECK=1
// turns them on in the level loop.

#include <cstddef>

// False with the first broken invariant in what (a short phrase). Without
// whole_level only the cheap counters are checked.
bool check_game_invariants(bool whole_level, char* what, size_t size);

// The generator closes every level in permanent walls, but a saved or
// hand-drawn level may have plain walls at its edge (every step and
// projection is kept inside the level anyway); false drops that rule.
extern bool invariant_checks_border;

// Reads QUELMIRE_CHECK once: true when it is "1".
bool invariant_checks_enabled();

// Runs the checks; a failure writes "invariant failed: <what> at turn <t>"
// to the error stream and the screen, then exits with status 5.
void enforce_game_invariants(bool whole_level);

constexpr int INVARIANT_FAILURE_STATUS = 5;
constexpr int TIMED_COUNTER_LIMIT = 15000;
