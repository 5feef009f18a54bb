#pragma once
// The staircase commands and the walking commands.

// '<' and '>'.
void go_up_command();
void go_down_command();

// May the player try to step into the grid; false with its message.
bool can_step_into(int y, int x);
// One step in a direction the player chooses.
void step_in_direction(bool pickup);
// ';' (with the default pick-up) and '-' (without).
void walk_command();
void jump_command();
