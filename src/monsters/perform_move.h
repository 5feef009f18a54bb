#pragma once
// Carrying out one chosen step of a monster: unmasking, breaking a glyph,
// attacking, walls and doors, killing, swapping or pushing other monsters,
// the pack call, disturbing the player and handling objects.

// force: bash a closed door on (y, x) rather than open it.
void monster_perform_move(int index, int y, int x, bool force);
