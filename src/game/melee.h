#pragma once
// The player's close attack on a neighbouring monster, and the choice of
// the barehanded style.

#include <array>

// The twelve martial blows: karate, karate power blows, wrestling,
// wrestling power blows, three of each.
extern const std::array<const char*, 12> martial_blow_names;

// True when the attempt is over (time used or the player stopped with a
// message); false when the player passed a peaceful creature or sensed an
// untouchable presence, so the caller goes on moving.
bool attack_monster_at(int y, int x);
// The '|' command: karate <-> wrestling; no game time.
void toggle_unarmed_style();
// A race the bare hands cannot touch.
bool insubstantial_monster(int race);
