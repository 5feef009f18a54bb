#pragma once
// The pack, the worn equipment and the quiver: putting objects in, ordering
// them, changing counts, taking equipment off, dropping, merging, and the
// messages about what the player now has. These routines (and wielding) are
// the only writers of carried_weight, pack_count, worn_count and
// quiver_pack_slots.

#include <cstdint>

#include "state/object_record.h"

// Every 99 units of quiver load take one pack slot.
constexpr int QUIVER_LOAD_PER_SLOT = 99;
// A throwing weapon (not ammunition) weighs this much in the quiver.
constexpr int THROWING_QUIVER_LOAD = 5;
constexpr int PACK_SLOT_COUNT = 23;

// The equipment slot the object is worn in, or -1.
int wield_slot_of(const object_entry& o);
// The quiver load of count items of the object.
int quiver_load_of_item(const object_entry& o, int count);
// The load of quiver slots 37..46.
int quiver_total_load();
// Stores (load + 98) / 99 in quiver_pack_slots.
void recount_quiver_slots();
// 1 with *index 0..9 when the slot's inscription names a quiver slot by
// "@" and a digit, or "@", one character and a digit; else 0.
int quiver_tag_digit(int slot, int* index);

bool pack_has_space_for(const object_entry& o);
// The pack slot now holding the object, or -1.
int put_into_pack(const object_entry* o);
// Into the pack with "You have %s (%c).", or onto the player's grid.
void hand_object_to_player(const object_entry* o);
// A new single object of the type (made for depth, at least 1), handed over
// when to_pack is set, else dropped at the player's grid.
void hand_new_object_of_type(int type, int depth, bool to_pack);
// The proceeds of a successful theft by the player.
void collect_stolen_object(const object_entry* o);

// Sorts a list of count entries: the pack (store -1, list null) or a store's
// stock (store 0..8 with its list and count). Returns where the tracked
// entry went. The pack form uses its usable slots.
int order_list_of(object_entry* list, int count, int tracked, int store, bool announce);
// The pack (store -1) or a store's stock (0..8).
int order_object_list(int tracked, int store, bool announce);
// Whether a comes before b in the canonical order (store as above).
bool object_sorts_before(const object_entry& a, const object_entry& b, int store);

// A carried slot followed while its object is in use: closing a pack gap,
// merging stacks and ordering the pack move it with its object, and it
// becomes -1 when that object leaves the inventory. -1 follows nothing.
extern int tracked_pack_slot;

void adjust_pack_count(int slot, int change);
void settle_pack_slot(int slot);
void consume_pack_item(int slot);
// Takes count items from a pack, equipment or (negative slot) floor stack,
// with the message of what is left when told, and settles an emptied slot.
void use_up_item(int slot, int count, bool tell = true);
void adjust_floor_count(int index, int change);
void settle_floor_item(int index);

void tell_pack_charges(int slot);
void tell_floor_charges(int index);
void tell_pack_item_state(int slot);
void tell_floor_item_state(int index);
// kind 1 fire, 2 throw; a negative slot names a floor object.
void tell_shot_or_throw(int slot, int kind);

// Takes amount items (255 all) off an equipment or quiver slot; the pack
// slot they went to, or -1 (also when the pack refused them: they are
// dropped at the player's grid).
int remove_equipment_item(int slot, int amount);
void drop_from_pack(int slot, int amount);
void merge_pack_stacks();
// Merges and orders the quiver; with a count and an object, the quiver slot
// that object would take (0 when none). 0 without a query.
int tidy_quiver(int count, const object_entry* o);

// carried_weight from the 47 slots, capped at 32767.
void recompute_carried_weight();
