#pragma once
// Routines of other parts of the game that the object commands call before
// those parts exist. Each keeps the final name and arguments.

#include <cstddef>
#include <cstdint>

#include "objects/object_record.h"

// The senses (slot 0..46, -1 fired, -2 thrown, -3 in the pack, -4 silent,
// other negatives nearby), for the pack and pick-up code.
#include "magic/object_senses.h"

// stand-in: the essence pouch screen; until the crafting menu exists the
// pouch gets the ordinary information screen, so this is never reached.
void essence_pouch_menu(int mode);

