#pragma once
// The recall of a monster race: what the player knows of it, as text through
// the current text sink, on the main screen or in a sub-window.

struct monster_memory;

// The whole recall of the race through the current text sink. Works on an
// enriched copy of the race's memory and leaves the random sequence as it was.
void write_monster_recall(int race);

// The recall on the main screen in the 80-column band centred in it, with the
// header on row 0; the message line is settled first.
void show_monster_recall(int race);
// The recall in the current sub-window, cleared first.
void show_recall_in_window(int race);

// Everything but the summons seen, as cheat_know and a ghost give it.
void fill_full_monster_memory(int race, monster_memory* lore);

// "very common" ... "extremely rare", or the long form for a unique.
const char* describe_rarity(int rarity, bool unique);
