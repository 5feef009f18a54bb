#pragma once
// Inside a town building: entering, the store screen with its pages, the
// command loop with buying, selling, examining and investing (the home's
// taking and dropping, the inn's quests and rumours), and leaving.

#include <cstdint>

struct object_entry;

extern int32_t store_page_size;
extern int32_t store_page_top;        // 0 or store_page_size
extern int32_t store_buying_index;    // the entry being bought, -1 none
extern int32_t store_buying_quantity;
extern uint8_t store_leave_flag;

// The spell browser that examining a book of the player's realm opens first
// (browse_book_spells; tests put a double in). Unset, the book goes straight
// to its information.
extern void (*browse_book_spells_hook)(const object_entry* book);

// The whole visit of the building whose entrance is under the player.
void visit_store();
// One command read by the command reader.
void store_command(bool is_inn);

void draw_store_screen();
void draw_store_stock();
void display_store_entry(int index);
void draw_store_gold();
void store_next_page();
// True with *index of an existing entry; false on Escape (or a refused "Try").
bool prompt_for_stock_entry(int* index, const char* prompt);
void buy_from_store();
