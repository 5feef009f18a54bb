#pragma once
// Lingering spell effects: clouds, the cloud of death, advancing walls and
// dancing fires that act on their own each game turn, and the list of grids
// they currently cover.

#include "state/effects.h"

// Allocates the slots zero-filled (freeing earlier ones); the grid list is
// emptied.
void allocate_effect_list();
void free_effect_list();

// The first free slot, cleared; -1 when none.
int effect_alloc_slot();
// The effect listed last on the grid, or -1 (which clears the grid's mark).
int effect_at_grid(int y, int x);
// That effect's projection kind, or -1.
int effect_type_at_grid(int y, int x);
// One strike of the effect on the grid: 1 struck, 0 its terrain stops projections.
int effect_strike_grid(int effect, int y, int x);
// One game turn of every effect.
void process_effects();

// Points the map's and the monster module's effect hooks at the routines above.
void install_effect_hooks();
