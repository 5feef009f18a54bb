#pragma once
// The '%' command: the looks (colour and character) of monster races, object
// kinds, terrain features, flavors and spell projections, their editors, and
// their dumps to pref files.

#include <cstdint>
#include <string>

// The '%' command with key 0; with a digit key ('6'..'0', from the
// screenshot command) that one dump is written to "scrn_tmp.prf" at once,
// with no prompt and no message.
void visuals_menu(char key);
// The '%' command of the command table.
void visuals_command();

// Clears the window and draws the 256 characters and the lettered colours;
// with a topic holding "help-features" the feature editor's help instead.
void draw_attr_char_palette(const char* topic);

// Shows the default and current look of a record and reads one key that
// edits it: -1 to leave, 1 when the colour or character changed, else 0.
// *direction becomes 1 for 'n', -1 for 'N', else 0.
int edit_attr_char_pair(const char* title, int last_index, int* index, int* direction, uint8_t default_attr,
                        uint8_t default_char, uint8_t* attr, uint8_t* chr);

// The file of a visuals dump: "scrn_tmp.prf" in screenshot mode, else the
// name the player gives, in the user directory; with the section name
// "%^s attr/char definitions". False when cancelled or the name is refused.
bool open_visual_dump_file(const char* kind, bool screenshot, std::string* path, std::string* section);
