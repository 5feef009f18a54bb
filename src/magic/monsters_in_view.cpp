#include "magic/monsters_in_view.h"

// stand-in: the body follows; nobody wakes yet.
void wake_and_anger_monsters(int, bool, const char*) {}
