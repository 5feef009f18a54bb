#pragma once
// Animal and monster shapes of the character and the two timed forms.

#include <cstdint>

// The word of a shape in "You assume the form of a %s."; "monster" for the
// unnamed shape and any value outside the table.
const char* shape_word(int shape);

// Takes the shape (0: back to the normal form) unconditionally.
void assume_shape(int shape);
// Leaves any shape; with ask set it is the player's command: it asks first
// and takes a turn when the character changes back.
void return_to_normal_form(bool ask);

// Timed forms whose start and end change the shape.
bool change_dragon_form(int value);
bool change_troll_form(int value);
