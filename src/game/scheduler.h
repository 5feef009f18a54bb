#pragma once
// The energy scheduler: every game turn the player and the monsters gain
// energy by speed, and whoever reached 100 acts, earliest first.

#include <cstdint>

struct turn_order_entry {
    int16_t actor;  // index in monster_list; -1 the player
    int16_t key;    // hundredths of the game turn at which 100 was reached
};

// size_limits.monsters entries; null until allocated.
extern turn_order_entry* turn_order_list;
extern int16_t turn_order_count;

void allocate_turn_order_list();
void free_turn_order_list();

// Energy gained per game turn at a speed; speeds outside 0..199 use the
// nearest end of the table.
int energy_for_speed(int speed);
// How early in the game turn energy reached 100 from before + gain.
int16_t turn_order_key(int after, int gain);

// Sort hooks: list is turn_order_list, scratch is unused.
bool turn_order_compare(void* list, void* scratch, int a, int b);
void turn_order_swap(void* list, void* scratch, int a, int b);

// What an actor's turn runs: process_player_turn and monster_take_turn
// unless a test puts its own in.
extern void (*player_turn_hook)();
extern void (*monster_turn_hook)(int index);
// Runs after every player turn when set (the invariant checks); unset in play.
extern void (*after_player_turn_hook)();

// Phase 0 of a game turn.
void monsters_take_turns();
