#pragma once
// The one-line header of a race's recall: its name and its two looks.

// Writes the header of the race on the row of the current window.
void write_recall_header(int race, int row);
// stand-in: the full recall is not built; this shows the header on row 0
// and the race's description word-wrapped from row 1 in the centred
// 80-column band, without the kills, nature, spells and abilities.
void show_monster_recall(int race);
