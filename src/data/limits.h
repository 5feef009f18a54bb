#pragma once
// The limits file: its parser and the check of its values.

#include "data/datafile.h"
#include "state/limits.h"

// Line parser of "limits.txt"; header->records is one size_limits_record.
int parse_limits_line(char* line, data_file_header* header);
// The first bound the limits break, as a sentence for the player, or null
// when they are sound. The text lives until the next call.
const char* size_limits_problem(const size_limits_record& limits);
// Prepares header for the limits file: one record, no name or text buffers.
void limits_header_init(data_file_header* header);
// Loads "limits" and makes it size_limits. Quits on any failure.
void load_limits_file();
