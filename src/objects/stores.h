#pragma once
// The stores' stock, prices, owners and restocking.

#include "state/stores.h"

void set_current_store(int store);
// Gives every store its zeroed stock array of STORE_STOCK_SIZE entries and its
// section of the stock table (the store file must be read first).
void allocate_store_list();
void free_store_list();
// The entries in use: stock_count, but never more than the array holds.
int store_used_count(const store_record& s);
// The store's name: that of its entrance feature ("" without the terrain).
const char* store_name(int store);
// A gold amount computed wide, cut to the signed 32-bit range.
int32_t saturate_gold(int64_t amount);
// The price of the object in the current store: factor is the owner's greed
// (opening prices) or best greed (the limit), extra the markup in percent;
// store_buys when the player sells. 0 for an object of no value, else at least 1.
int32_t store_price(const object_entry& o, int factor, bool store_buys, int extra);
// The markup in percent (0 or 5..33) of an object of that value.
int store_price_extra(int32_t value);
char store_index_label(int index);
// Whether stock entry a and object b may share a stack in a store.
bool store_stack_compatible(const object_entry& a, const object_entry& b);
// A free entry, or a stack the object may join.
bool store_has_room(const object_entry& o);
// Whether the current store buys the object (the home takes all, the inn nothing).
bool store_accepts_item(const object_entry& o);
// The stock index now holding the object, or -1 (no value, no room).
int add_to_store_stock(const object_entry* o);
void change_stock_count(int index, int delta);
// Removes an entry whose quantity reached 0.
void tidy_stock_entry(int index);
// Sells off part or all of one random entry, keeping the staples.
void discard_random_stock();
// Makes one stock object of the kind (up to 10 attempts) and adds it.
void create_random_stock(int kind, int level, bool good, int quantity);
// One step of turnover for the stock-table entry (outside the store's
// section: a random one of it).
void turn_over_stock(int table_index);
// With full, fills the stock for the start of a game; otherwise one day's upkeep.
void store_restock(int store, bool full);
// A new owner takes over (never for the home and the inn); the stock goes on sale.
void replace_store_owner(int store);
// Gives the store a fresh owner and empties it for a new game.
void reset_store(int store);
// The owner's name up to the first blank after its first character.
void owner_first_name(char* buffer, size_t size, const store_owner& owner);
