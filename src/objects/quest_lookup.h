#pragma once
// Finding the quest of a dungeon level.

// The index of the quest whose level is the given dungeon level, searching
// from index 1; 0 when none, and for level 0.
int quest_slot_at_depth(int level);
