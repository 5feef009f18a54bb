#pragma once
// The stores, the home and the inn.

#include <cstdint>

#include "data/store_data.h"  // STORE_COUNT

struct object_entry;

constexpr int STORE_STOCK_SIZE = 24;

// One town building; stock holds stock_size entries, of which 0..stock_count-1
// are in use.
struct store_record {
    uint8_t owner = 0;              // 0..5 among the six owners of this store number
    int16_t insults = 0;
    int16_t investment_level = 0;
    int16_t price_level = 0;
    int32_t closed_until = 0;       // game turn the store stays shut until; 0 open
    int32_t invested_gold = 0;
    int16_t stock_table_first = -1; // this store's entries of store_stock_table, -1 none
    int16_t stock_table_last = -1;
    uint8_t stock_count = 0;
    int16_t stock_size = 0;
    object_entry* stock = nullptr;  // owned; allocated at start-up
};

extern store_record store_list[STORE_COUNT];

// Gives every store its zeroed stock array of STORE_STOCK_SIZE entries and its
// section of the stock table (the store file must be read first).
void allocate_store_list();
void free_store_list();

// Gives the store a fresh owner and empties it for a new game.
void reset_store(int store);
// With full, fills the stock for the start of a game; otherwise one day's upkeep.
void store_restock(int store, bool full);
