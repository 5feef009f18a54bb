#pragma once
// Short projections that change doors, traps and rock. The directional ones
// fire from the player (keypad direction, 5 the target, range 20). Each
// returns whether the player noticed anything; a direction outside 1..9
// does nothing.

// Dissolves rock, veins and doors along a beam.
bool project_dir_type100(int direction, int power);
// Jams closed doors and shuts open ones along a hidden beam.
bool project_dir_type101(int direction);
// Destroys traps and doors along a beam.
bool project_dir_type102(int direction);
// Spikes the first closed door the bolt reaches.
bool project_dir_type107(int direction);
// Fetches the objects along a beam that stops at the first creature; gold
// is collected, objects heavier than the strength stay.
bool nab_objects_bolt(int direction, int strength);
// Disarms and unlocks the one grid next to the player (5: the player's own).
bool disarm_in_direction(int direction);
// Radius 1 around the player: new doors, destroyed doors and traps, jammed doors.
bool project_around_type105();
bool project_around_type102();
bool project_around_type101();
