#pragma once
// The kill count and the quest history of the knowledge menu; the quest
// history also goes into the character dump.

#include <cstdio>

struct monster_group_row;

// Knowledge menu entry '4': the report in the text viewer.
void show_kill_count();
// The kill count's text into the file, by the groups of the table (ended by
// a row without symbols; its first two rows are skipped). False, with
// nothing written, when no race has a remembered kill.
bool write_kill_count(FILE* file, const monster_group_row* groups);

// With no file the history is shown in the text viewer; with one (the
// character dump) it is written there without the fame line and the heading.
void write_quest_list(FILE* file);
// The history's text in the viewer's form or the dump's.
void write_quest_history(FILE* file, bool for_viewer);
