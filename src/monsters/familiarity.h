#pragma once
// Whether the player knows a race well enough from kills.

struct monster_memory;

// By Nature Lore; memory is the race's memory (or a copy of it).
bool familiar_with_race(int race, const monster_memory& memory);
// The same test by Wizardry.
bool familiar_with_race_magic(int race, const monster_memory& memory);
