#pragma once
// The projection each kind of magical essence stands for.

#include <cstdint>

// The projection kind of an essence and, in percent, its strength. An essence
// type outside 0..22 asks the player to choose one first and stores the
// choice back; -1 when none is chosen.
int essence_projection(int* percent, int* essence);
