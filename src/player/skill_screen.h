#pragma once
// The skill screen ('$'): spending unspent experience, oaths and the choice
// of a magic realm.

// The '$' command.
void skill_screen();
// Draws one of the 27 skill rows in its place.
void draw_skill_row(int skill);
// Asks before choosing realm 2 or 4 wipes the opposed magic skill.
bool confirm_forfeit_realm(int realm);
// Row 0 of the skill screen (columns 0..54 erased, the text from column 2).
void skill_screen_message(int colour, const char* text);
// Clears the help rows 18..21.
void clear_skill_help();
// Writes word-wrapped help from row 18, column 7.
void show_skill_help(int colour, const char* text);
// The price colour of a raise from its cost with (c1) and without (c0) the
// practice surcharge.
int skill_price_colour(int c1, int c0);
