#pragma once
// Choosing monster races by depth through the allocation table, with an
// optional race filter, and choosing the race a polymorphed monster becomes.

#include <cstdint>

// A race filter: true when the race may be chosen.
using race_filter_fn = bool (*)(int race);

// Installed for one escort, summoning or level theme; apply_monster_filter
// must follow every change.
extern race_filter_fn race_alloc_filter;
// The last computation's level (-1: none), filter and weight total.
extern int16_t race_alloc_cached_level;
extern race_filter_fn race_alloc_cached_filter;
extern int32_t race_alloc_total;
// 0, or the open space (1..3) around the grid a random placement fills.
extern int32_t spawn_open_space;

// Recomputes every filtered_prob through race_alloc_filter.
void apply_monster_filter();
// Forgets the last computation.
void invalidate_race_alloc_cache();
// A race for the level, or 0 when none fits after five attempts.
int16_t pick_monster_race(int level);
// The race a monster of this race turns into (possibly the same).
int16_t pick_polymorph_race(int race);

// The race of the quest on the player's current depth, 0 when none.
int16_t current_quest_race();
