#pragma once
// The player's target, the direction prompts and direction helpers.

#include <cstdint>

int direction_between_grids(int y1, int x1, int y2, int x2);
// 1..9 except 5, or 0.
int key_to_direction(char key);

bool monster_is_targetable(int monster, bool in_view_test);
// A monster target's grid is copied to the target fields while it is valid.
bool target_is_valid();
void choose_monster_target(int monster);
void choose_grid_target(int y, int x);

// The target list (grids of the map panel, nearest first).
constexpr int TARGET_LIST_LIMIT = 1999;
extern int target_list_count;
extern uint8_t target_list_rows[TARGET_LIST_LIMIT];
extern uint8_t target_list_cols[TARGET_LIST_LIMIT];
// Mode bit 0x1: monsters in the line of fire; otherwise interesting grids.
constexpr int TARGET_MONSTERS_IN_FIRE = 0x1;
void collect_targets(int mode);
// Sort hooks over the target list (u and v are the row and column arrays).
bool compare_target_distance(void* u, void* v, int a, int b);
void swap_target_pair(void* u, void* v, int a, int b);
// The list index of the best entry from (y, x) in direction (dy, dx), or -1.
int next_target_in_direction(int y, int x, int dy, int dx);

// False when cancelled.
bool prompt_aim_direction(int* direction);
bool prompt_repeatable_direction(int* direction);
// True when confusion changed the direction.
bool scramble_direction_if_confused(int* direction);
