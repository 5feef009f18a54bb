#pragma once
// Which trap a chest holds.

#include "state/object_record.h"

// 0 no trap, else 1..5, the same for the same chest level. With
// use_absolute a disarmed chest (negative level) still reports its kind.
// Leaves the random generator's quick mode as it found it.
int chest_trap_kind(const object_entry& chest, bool use_absolute);
