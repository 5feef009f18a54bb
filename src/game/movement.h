#pragma once
// One step of the player and what stands in its way; searching and noticing;
// the small movement commands: search, hold, spike and rest.

// One step in direction 1..9 (not 5); pickup asks the player's turn to pick
// up rather than only list what lies on the new grid. The caller has set the
// command's energy; a step refused at no cost sets it to 0.
void take_player_step(int direction, bool pickup);

// One search of the grids around the player for hidden traps, secret doors
// and trapped chests.
void search_adjacent_grids();
// Notices essences near the player; searching adds a bonus.
void notice_nearby_objects(bool searching);
// Notices the objects under the player.
void notice_floor_objects();

// 's', ',', 'j' and 'R'.
void search_command();
void hold_command();
void spike_command();
void rest_command();

// May the grid take a spike; false with its message.
bool can_spike_grid(int y, int x);
// One spike into the closed door on the grid.
void jam_door(int y, int x);

// The rest value of a reply to the rest prompt: -2 as needed ('&'), -1 until
// hit points and spell points are full ('*'), else the leading digits,
// clamped to 0..9999.
int rest_value_of_reply(const char* reply);

// The alter command (argument 0) as the step calls it, on the grid in
// player->command_direction; start-up installs alter_command. Unset, the
// simple version below runs (the movement tests use it): a plain closed door
// opens, a locked or jammed door is stuck, a trap does nothing; neither of
// the last two costs time.
extern void (*step_alter_hook)(int mode);
void alter_grid_stand_in(int mode);

// Entering the store whose entrance the player stands on (visit_store);
// unset, nothing happens.
extern void (*visit_store_hook)();
