#pragma once
// What the player has learnt about an object and its kind, and what objects
// are worth.

#include <cstdint>

#include "state/object_record.h"

// Clears the feeling and the sensed and empty bits, sets known.
void set_object_identified(object_entry* o);
// Sets fully_known, then as set_object_identified.
void set_object_fully_known(object_entry* o);
// The kind becomes aware and seen; the pack window and, for the books of the
// player's realm, the spells are updated.
void set_kind_recognised(const object_entry* o);
void set_kind_tried_mark(const object_entry* o);

// The price of one pval property (a single mask bit) at value p; its sign is p's.
int32_t pval_property_price(uint32_t mask, int32_t p);
// The price of a property on this object beyond what its kind gives.
int32_t object_property_price(const object_entry& o, uint32_t mask);
// Full value of one item, never negative.
int32_t object_true_price(const object_entry& o);
// Value of one item as the player can know it, scaled by price_percent.
int32_t object_shown_price(const object_entry& o);

// Wands and rods: the share of charges (and a rod's recharge) of amount items
// moving from source to destination.
void share_device_charges(object_entry* source, object_entry* destination, int amount);
// Wands and rods: removes the charges of amount items leaving the stack.
void trim_wand_charges(object_entry* o, int amount);
