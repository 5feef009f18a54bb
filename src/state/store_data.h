#pragma once
// The store file "store.txt": the owners of the nine stores, the stock table,
// the object types each store deals in, the owner/player race price
// adjustments and the bargaining difficulty. Read at every start, never
// cached, straight into the fixed tables below.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int STORE_COUNT = 9;           // 0..6 stores, 7 the home, 8 the inn
constexpr int STORE_HOME = 7;
constexpr int STORE_INN = 8;
constexpr int STORE_OWNER_CHOICES = 6;   // owners per store
constexpr int STORE_STOCK_TABLE_SIZE = 180;
constexpr int STORE_SOLD_TYPES = 10;     // object types per store
constexpr int STORE_OWNER_RACES = 11;    // owner races and player races 0..10
constexpr size_t STORE_OWNER_NAME_SIZE = 80;  // with its terminator
constexpr uint8_t DEFAULT_BARGAIN_DIFFICULTY = 108;

struct store_owner {
    char name[STORE_OWNER_NAME_SIZE] = {};
    uint16_t max_purse = 0;
    uint8_t greed = 0;        // price factor at the start of haggling, percent
    uint8_t min_greed = 0;    // best price factor, percent
    uint8_t haggle_step = 0;  // percentage step of the owner's haggling
    uint8_t patience = 0;
    uint8_t race = 0;         // owner race 0..10
};

// One row of the stock table. kind_index -1 marks the start of a store's
// section: chance then holds that store's number.
constexpr int16_t STORE_STOCK_MARKER = -1;
struct store_stock_entry {
    int16_t kind_index = 0;  // object kind; 0 only in the unused tail
    uint8_t chance = 0;      // percent chance of being stocked (marker: store number)
    uint8_t quantity = 0;    // usual quantity
};

extern std::array<std::array<store_owner, STORE_OWNER_CHOICES>, STORE_COUNT> store_owners;
extern std::array<store_stock_entry, STORE_STOCK_TABLE_SIZE> store_stock_table;
// Object types a store creates extra stock of; a 0 ends the row.
extern std::array<std::array<uint8_t, STORE_SOLD_TYPES>, STORE_COUNT> store_sells_tvals;
// Percent points by [owner race][player race].
extern std::array<std::array<uint8_t, STORE_OWNER_RACES>, STORE_OWNER_RACES> store_race_price_adjust;
extern uint8_t bargain_difficulty;

// The entries of store's section of store_stock_table: from the entry after
// its marker to the entry before the next marker of another store, or to the
// last entry read when no marker follows. false (both -1) when the store has
// no marker or an empty section.
bool find_store_stock_section(int store, int16_t* first, int16_t* last);
