#pragma once
// The object lists the player reads: the pack, equipment and floor overlays,
// the pack and equipment sub-window views, and the names of the slots.

#include <cstdint>

const char* describe_slot_short(int slot);
const char* describe_slot_use(int slot);

void show_pack_list();
void show_equip_list();
void show_floor_list(const int16_t* list, int count, bool include_gold, bool dark);

void refresh_pack_window();
void refresh_equip_window();
void toggle_inven_equip_windows();
