#pragma once
// Level-wide lighting and mapping, what the side windows follow, and
// interrupting whatever the player is doing repeatedly.

// Remembers the walls and passable non-floor grids of a region around (y, x);
// y or x 0 means around the player.
void map_local_area(int y, int x, bool wide);
// Remembers the level (lighting it when light is set); all takes vaults in too.
void light_entire_level(bool all, bool light);
void forget_entire_level(bool also_unlight);
void set_level_daylight(bool day);

void track_monster_health(int monster);
void track_monster_race(int race);
void track_object_kind(int kind);

// Level 0 stops repeated commands, resting and running; a positive level also
// ends sneaking and cancels a pick-up when hurt.
void interrupt_player(int level);
