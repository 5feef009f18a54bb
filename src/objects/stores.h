#pragma once
// The stores, the home and the inn.

constexpr int STORE_COUNT = 9;  // 7 is the home, 8 the inn

// Gives the store a fresh owner and empties it for a new game.
void reset_store(int store);
// With full, fills the stock for the start of a game; otherwise one day's upkeep.
void store_restock(int store, bool full);
