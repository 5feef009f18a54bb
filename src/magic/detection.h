#pragma once
// Making parts of the level known without sight. Each area routine works on
// the square around the player (or around a stored centre, for one
// detection), 55 grids wide or 77 extended, aligned to blocks of 11, and
// returns true when something new became known.

#include <cstdint>

// A grid that the next detection is centred on; -1 none. A centre outside
// the level is ignored.
extern int32_t detection_centre_y;
extern int32_t detection_centre_x;

// The area of the next detection: rows top..bottom-1, columns left..right-1.
// Uses up a stored centre.
void detection_area(bool extended, int* top, int* left, int* bottom, int* right);

// report_nothing: show the nothing-found text (where there is one).
bool sense_traps(bool extended, bool report_nothing);
bool sense_doors(bool extended);
bool sense_stairs(bool extended);
bool sense_buried_treasure(bool extended);
bool sense_gold(bool extended);
bool sense_objects(bool extended);
bool sense_magic_objects(bool extended);

// Detects the monsters in the area whose race word (1 gen, 2 behaviour,
// 3 kind, 4..7 the four spell words) shares a bit of the mask exactly when
// wanted is true (mask 0: every monster). With wanted, the player learns
// the masked bits of each race found. words goes into "You sense the
// presence of %s!".
bool sense_monsters_by_flag(bool extended, bool wanted, uint32_t mask, int flag_word, const char* words,
                            bool report_nothing);
bool sense_monsters(bool extended, bool report_nothing);
bool sense_invisible(bool extended, bool report_nothing);
bool sense_evil(bool extended, bool report_nothing);
bool sense_undead(bool extended, bool report_nothing);
bool sense_life(bool extended, bool report_nothing);
bool sense_animals(bool extended, bool report_nothing);
bool sense_all_monsters(bool extended, bool report_nothing);

// Traps, doors, stairs, treasure, gold, objects and every monster, each
// with its own message, all on one stored centre.
bool sense_everything(bool extended, bool report_nothing);

// Gold and objects in the room that holds the grid and in the player's view.
bool sense_objects_in_room(int y, int x);
