#pragma once
// The monster and quest files: parsers and loaders.

#include "data/datafile.h"
#include "state/monster_data.h"

// Line parser of the monster file; header->records are monster_kind records.
int parse_monster_line(char* line, data_file_header* header);
// Prepares header for the monster file with size_limits.monster_races records.
void monster_header_init(data_file_header* header);
// Loads "monster" and publishes monster_kind_list and its buffers; quits on failure.
void load_monster_file();
void free_monster_file();
// Line parser of the quest file; header->records are quest_record records.
int parse_quest_line(char* line, data_file_header* header);
// Prepares header for the quest file with size_limits.quests records.
void quest_header_init(data_file_header* header);
// Loads "quest" and publishes quest_list and its buffer; quits on failure.
void load_quest_file();
void free_quest_file();
