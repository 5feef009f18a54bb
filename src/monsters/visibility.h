#pragma once
// Whether the player perceives each monster, learning race flags by probing,
// and what the traps of a grid do to whoever arrives on it.

// Updates the monster's perception (recomputing its distance when asked);
// true when its visibility changed.
bool refresh_monster_visibility(int index, bool full);
// The same for every occupied slot in slot order.
void refresh_all_monsters(bool full);
// The player learns the race's three flag words; the number of bits newly learned.
int reveal_monster_race_flags(int index);
// The traps of the occupant's grid act on it (a monster index, or negative for the player).
void arrive_on_trap_grid(int occupant);
