#pragma once
// stand-in: identifying and draining a device's charges come with the magic
// on objects; each reports the player cancelled.

inline bool identify_item() { return false; }
inline bool drain_charges_to_mana(bool* drained = nullptr) {
    if (drained) *drained = false;
    return false;
}
