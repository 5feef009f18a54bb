#pragma once
// The summary lines under an object's name in the character dump.

#include <string>

#include "state/object_record.h"

// Appends the summary of one object to the dump's text: short phrases for
// what it does, wrapped into lines of about 60 columns indented by five
// blanks. Mode 0 tells what the player knows (and nothing of an unknown
// object), mode 1, for a dead character, everything. An activation's effect
// becomes known to a living character by being told.
void object_dump_properties(std::string* out, const object_entry* o, int mode);

// The wrapping of a summary text (five blanks, then the segments, "|" between
// them) into the dump's lines, appended to out; nothing for a text of six
// characters or less.
void wrap_summary_text(std::string* out, const std::string& text);
