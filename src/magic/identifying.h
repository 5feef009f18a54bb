#pragma once
// Identifying objects: one chosen object, one fully, or everything carried;
// and the message that tells where an object is.

struct object_entry;

// "%^s: %s (%c)." for worn equipment, "In your pack: %s (%c)." for the pack
// and quiver, "On the ground: %s." for a floor object (a negative slot).
void tell_object_location(const object_entry& o, int slot);
// The notices and windows after the knowledge of a carried object changed.
void raise_object_knowledge_updates();

// Each returns false only when the player cancelled (or nothing qualified).
// The caller's item_filter_hook when set, else item_tester_unknown.
bool identify_item();
bool reveal_all_item_properties();
void identify_all_carried();
