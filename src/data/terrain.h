#pragma once
// The terrain file: its parser, loader and the check of mimics.

#include "data/datafile.h"
#include "state/terrain.h"

// Line parser of the terrain file; header->records are feature_type records.
int parse_terrain_line(char* line, data_file_header* header);
// Gives every feature that mimics another the flags of what it mimics, in
// index order. 0, or 28 when a mimic is not a defined feature.
int verify_terrain_mimics(data_file_header* header);
// Prepares header for the terrain file with size_limits.features records.
void terrain_header_init(data_file_header* header);
// Loads "terrain" and publishes feature_list and its buffers; quits on failure.
void load_terrain_file();
void free_terrain_file();
