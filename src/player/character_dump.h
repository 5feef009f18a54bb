#pragma once
// The character dump and the tombstone.

#include <cstdio>
#include <string>

// Writes the dump to name in the user directory: 0, or -1 when refused, the
// name is unsafe, or the file could not be written.
int write_character_dump(const char* name);
// Appends the birth and cheat lines; true when any was written.
bool dump_birth_options(std::string* out);
// Draws the tombstone on the cleared main window.
void show_tombstone();
