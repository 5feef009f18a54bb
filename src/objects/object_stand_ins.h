#pragma once
// Routines of other parts of the game that the object commands call before
// those parts exist. Each keeps the final name and arguments.

#include <cstddef>
#include <cstdint>

#include "objects/object_record.h"

// The senses (slot 0..46, -1 fired, -2 thrown, -3 in the pack, -4 silent,
// other negatives nearby), for the pack and pick-up code.
#include "magic/object_senses.h"

// stand-in: the full description text; until the information text exists it
// gives only the artifact's or the kind's own description.
void object_describe_text(char* buffer, size_t size, const object_entry* o);
// stand-in: the property lines at the cursor; until the information text
// exists nothing is written.
void object_list_properties(const object_entry* o, bool fully_known, bool known);

