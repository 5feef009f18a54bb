#pragma once
// Temporary: the pack, item prompt and floor list routines being built
// elsewhere, with the names and arguments they will have.
#include <cstdint>
#include "objects/object_record.h"
#include "objects/pack.h"
bool pack_has_space_for(const object_entry& o);
int quiver_load_of_item(const object_entry& o, int count);
int quiver_total_load();
void recount_quiver_slots();
void adjust_pack_count(int slot, int change);
void settle_pack_slot(int slot);
void tell_pack_item_state(int slot);
char slot_label(int slot);
constexpr int ITEM_FROM_FLOOR = 0x4;
extern bool (*item_filter_hook)(const object_entry& o);
bool prompt_for_item(int* out_slot, const char* prompt, const char* nothing_message, int mode);
void show_floor_list(const int16_t* list, int count, bool include_gold, bool dark);
void pseudo_identify_object(object_entry* o, int slot, int careful, int extra);
void run_pending_work_stages();
