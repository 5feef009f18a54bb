#pragma once
// The store file: its parser.

#include "state/store_data.h"

// Clears every table (bargain_difficulty back to 108) and reads "store.txt"
// from the edit directory. 0 on success, also when the file cannot be
// opened (the tables then stay clear); otherwise a data-file error code,
// with edit_file_line at the failing line.
int parse_store_file();
