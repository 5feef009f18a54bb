#pragma once
// Slot labels and the keys that name them, the item tester, the floor scan,
// inscription tags and warnings, and the one prompt that asks for an object.

#include <cstdint>

#include "state/object_record.h"

// Bits of prompt_for_item's mode.
constexpr int ITEM_FROM_EQUIP = 0x1;
constexpr int ITEM_FROM_PACK = 0x2;
constexpr int ITEM_FROM_FLOOR = 0x4;

// Bits of scan_floor_items' mode.
constexpr int FLOOR_SCAN_TESTER = 0x1;
constexpr int FLOOR_SCAN_NOTICED = 0x2;
constexpr int FLOOR_SCAN_FIRST = 0x4;
constexpr int FLOOR_LIST_MAX = 23;

// The item tester; a command sets them just before prompt_for_item, which
// clears the first three whenever it returns.
extern uint8_t item_filter_tval;
extern bool (*item_filter_hook)(const object_entry& o);
extern bool (*item_filter_slot_hook)(int slot);
extern uint8_t item_filter_show_all;

char slot_label(int slot);
int pack_letter_to_slot(int key);
int equip_letter_to_slot(int key);

bool item_passes_tester(const object_entry& o);
bool slot_passes_tester(int slot);
// The object a slot names (a negative slot a floor object), or null when the
// slot is outside -(object_list_size - 1)..46.
object_entry* object_at_slot(int slot);

bool scan_floor_items(int16_t* list, int* count, int y, int x, int mode);

bool object_has_tag(int* out_slot, int key, int slot, const object_entry* o);
bool find_tagged_item(int* out_slot, int key, bool equipment, bool pack, bool floor);
bool check_inscription_warning(int slot);
bool confirm_object_action(const char* verb, int slot);

bool prompt_for_item(int* out_slot, const char* prompt, const char* nothing_message, int mode);
