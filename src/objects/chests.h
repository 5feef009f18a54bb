#pragma once
// Sneaking and chests: finding them, their contents and setting off their
// traps; the small grid helpers the door, digging and bashing commands share.

#include <cstdint>

struct object_entry;

// 'S'.
void toggle_sneaking();

constexpr int SNEAKING_TALENT = 31;

// Index of the first noticed chest on the grid, 0 when none.
int find_chest_at(int y, int x);
// Chests (level not 0) on the player's grid and its eight neighbours; with
// the flag only those with known traps that are trapped. Writes the grid of
// the last one counted.
int count_nearby_chests(int* y, int* x, bool known_traps_only);
// Keypad direction from the player to an adjacent grid (5 the own grid), 0
// when the grid is not adjacent.
int direction_to_neighbour(int y, int x);
inline bool is_closed_door_feature(int f) { return f >= 32 && f <= 47; }
// The player knows the chest's traps.
bool chest_traps_known_to_player(const object_entry& chest);

// The type of one item of a chest of that level.
int choose_chest_item_kind(int level);
// Creates and drops the contents; empties the chest.
void drop_chest_contents(bool scatter, int y, int x, int chest);
// Sets off the chest's trap; true when the chest object is gone from its
// grid and must be removed by the caller (when the slot still holds it).
bool trigger_chest_trap(int y, int x, int chest);
// True while the object slot still holds that chest (a strike may burn it).
bool chest_still_there(int chest, int16_t kind, int y, int x);

// The player effects of the chest traps (disease and disenchanting go
// through the monster blows' hooks, disease_player_hook and
// magical_disenchant_hook); start-up points them at the real routines.
extern void (*chest_decrease_stat_hook)(int stat, int amount, bool permanent, const char* drain_text,
                                        const char* sustain_text);
extern void (*evil_curse_hook)(int power);

// Race that the tricks trap may turn the chest into.
constexpr int CHEST_MIMIC_RACE = 644;
