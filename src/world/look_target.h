#pragma once
// Look and target mode: a cursor walked over the map, a description of each
// grid layer by layer on the top line, and the choice of a target.

// Mode bits of interactive_targeting.
constexpr int TARGETING_MONSTERS_IN_FIRE = 0x1;  // list only targetable monsters
constexpr int TARGETING_LOOK = 0x2;              // space steps through a grid's layers
constexpr int TARGETING_SUBMODE_FROM_BIT = 0x8;  // interesting when 0x10 is set, else free
constexpr int TARGETING_LINE_OF_FIRE = 0x10;     // targetable when in the line of fire
constexpr int TARGETING_AT_POINTER = 0x20;       // free mode at the last pointer event

// True when a target is set on leaving.
bool interactive_targeting(int mode);
// Describes the grid on the top line, one layer per key; the key that ended it.
char describe_looked_grid(int y, int x, int mode, const char* help);

// The monster recall on the (saved) screen; it starts on show_monster_recall.
// Unset, 'r' on a monster shows nothing more.
extern void (*monster_recall_hook)(int race);
// The name of the player's home inn for its entrance (inn_name); unset, the
// entrance's feature name is used.
extern const char* (*inn_name_hook)(int inn);
