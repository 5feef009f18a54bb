#pragma once
// The vault file: its parser and loader.

#include "data/datafile.h"
#include "state/vaults.h"

// Line parser of the vault file; header->records are vault_plan records.
int parse_vault_line(char* line, data_file_header* header);
// The grids a map text stands for: a byte of 128 or more is a run of
// (byte - 128) copies of the byte after it. -1 when a run byte has nothing
// after it.
long vault_map_cells(const char* map);
// Prepares header for the vault file with size_limits.vaults records.
void vault_header_init(data_file_header* header);
// Loads "vault" and publishes vault_list and its buffers; quits on failure.
void load_vault_file();
void free_vault_file();
