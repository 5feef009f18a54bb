#pragma once
// The stores, the home and the inn: their records and owners, what an object
// costs in a store, which objects a store buys, the stock array, and how
// stock comes and goes (the first stocking, the daily upkeep, a new owner).

#include <cstddef>
#include <cstdint>

#include "state/store_data.h"  // STORE_COUNT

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

// The store being worked on (7 until first set), its record and its owner.
// Every routine here that takes a store number sets all three first.
extern int current_store_num;
extern store_record* current_store;
extern const store_owner* current_owner;
