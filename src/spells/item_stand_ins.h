#pragma once
// Routines that the object effects call and that other parts of the game
// own; each keeps its final name and arguments and is marked with what it
// lacks until that part is built.

// stand-in: the self-knowledge screen is not built; shows nothing.
void show_character_attributes(int flag);
