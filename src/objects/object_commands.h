#pragma once
// The commands that show and manage the player's objects: the inventory and
// equipment screens, wear and wield, take off, drop, destroy, examine,
// inscribe and un-inscribe, and refilling a light.

#include "state/object_record.h"

// Item testers of these commands.
bool is_wearable(const object_entry& o);
bool fits_restricted_slots(const object_entry& o);
bool is_weapon_hand_slot(int slot);
bool can_fuel_lamp(const object_entry& o);
bool is_torch(const object_entry& o);
bool is_light_source(const object_entry& o);

void inventory_command();
void equipment_command();
void wield_command();
void take_off_command();
void drop_command();
void destroy_command();
// Without an object the player chooses one; full shows everything known of it.
void examine_object(const object_entry* o, bool full);
// 'I': examine_object with no object.
void examine_command();
// Ctrl-E: the sub-windows of the pack show the equipment and back.
void toggle_item_windows_command();
void uninscribe_command();
void inscribe_command();
void refill_command();

// The feeling and sensed mark a known-cursed object gets when it resists.
void mark_cursed_resisting(object_entry* o);
