#pragma once
// Putting objects into the pack.

#include "objects/object_record.h"

// The pack slot the object went into, -1 when there is no room.
int put_into_pack(const object_entry* o);
