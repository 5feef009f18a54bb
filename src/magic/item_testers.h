#pragma once
// The item testers of the object magic: which objects each prompt offers.

struct object_entry;

// Ammunition, diggers, melee weapons and launchers.
bool item_tester_weapon(const object_entry& o);
bool item_tester_ammo(const object_entry& o);
bool item_tester_armour(const object_entry& o);
// Not known: devices and jewellery of a recognised kind, armour, ammunition,
// weapons and launchers.
bool item_tester_sense_magic(const object_entry& o);
// Not known and not plain food.
bool item_tester_unknown(const object_entry& o);
bool item_tester_not_fully_known(const object_entry& o);
bool item_tester_staff_wand(const object_entry& o);
// A device whose kind's essences the player has.
bool item_tester_rechargeable(const object_entry& o);
bool item_tester_device(const object_entry& o);
