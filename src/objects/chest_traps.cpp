#include "objects/chest_traps.h"

// stand-in: body follows; the declaration is settled.
int chest_trap_kind(const object_entry&, bool) { return 0; }
