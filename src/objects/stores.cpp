#include "objects/stores.h"

// stand-in: no store records yet, so there is nothing to reset or stock.
void reset_store(int) {}
void store_restock(int, bool) {}
