#pragma once
// Player ghosts: a ghost race is fitted, when first placed, to a character
// who died earlier and left a bone file "bone.NNN" in the bone directory.

#include <cstdint>

struct dungeon_monster;

// True when the race may be used: it is no ghost, it was fitted before, or
// it was fitted now from a bone file (its name in ghost_name, the file's
// number in ghost_bone_number). Unless force is set a race far shallower
// than the level is refused. The monster record is left as it is.
bool read_ghost_bones(int race, dungeon_monster* m, bool force);

// Forgets every fitting (the race records were loaded again, or restored).
void clear_ghost_fittings();

// Bone files tried and not opened since the program started.
extern uint64_t ghost_bone_failed_opens;
// Called with each file number just before it is tried; unset normally.
extern void (*ghost_bone_try_hook)(int number);
