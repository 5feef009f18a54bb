#pragma once
// The summary lines under an object's name in the character dump.

#include <string>

#include "objects/object_record.h"

// Appends the summary of one object to the dump's text: short phrases for
// what it does, wrapped into lines of about 60 columns indented by five
// blanks. Mode 0 tells what the player knows (and nothing of an unknown
// object), mode 1, for a dead character, everything. An activation's effect
// becomes known to a living character by being told.
void object_dump_properties(std::string* out, const object_entry* o, int mode);
