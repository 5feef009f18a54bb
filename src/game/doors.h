#pragma once
// Opening and closing doors and chests, and the frame the commands that act
// on a neighbouring grid share (open, close, tunnel, disarm, alter).

#include <array>
#include <cstdint>

// Rows 1..4, 6..9 and 11..14, 16..19: the order in which a monster in a
// slammed doorway is pushed back, by the direction from the player.
extern const std::array<std::array<uint8_t, 8>, 20> push_back_order;

// Steps 1 to 5 of a direction command: the direction, the grid test, the
// energy, a confused scramble and the count. False (no time spent) when the
// command ends before the energy is set. test may be null (no test).
bool begin_direction_command(bool (*test)(int y, int x), int* y, int* x, int* direction);
// Step 7: an action that answered false ends any repetition.
void end_direction_action(bool repeat);

bool can_open_grid(int y, int x);
bool can_close_grid(int y, int x);
// One attempt; true when a failed lock pick may succeed next time.
bool open_door_at(int y, int x);
// Always false.
bool close_door_at(int y, int x);
// One attempt at a chest: true when a failed pick may succeed next time.
bool open_chest_at(int y, int x, int chest);
// The three failure divisions of the lock and trap abilities.
int divided_ability(int s, bool halve_when_berserk);

// 'o' and 'c'.
void open_command();
void close_command();
