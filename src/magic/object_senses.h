#pragma once
// The player's senses for an object's quality: pseudo-identification on
// handling, sensing by use, and the explicit learning and sensing effects.

struct object_entry;

// Slot codes of pseudo_identify_object besides a carried slot 0..46.
constexpr int SENSE_FIRED = -1;
constexpr int SENSE_THROWN = -2;
constexpr int SENSE_IN_PACK = -3;
constexpr int SENSE_SILENT = -4;
constexpr int SENSE_NEARBY = -5;  // any other negative value too

// careful: try again on an already sensed object (and sense harder); extra:
// sense heavily unless it becomes a full identification.
void pseudo_identify_object(object_entry* o, int slot, int careful, int extra);
// A use of the object (a blow, a shot, a hit taken) lets the senses work now.
void notice_object_on_use(object_entry* o, int slot, int extra);
// Each returns false only when the player cancelled (or nothing qualified).
bool learn_about_object(bool deep);
bool sense_magic_on_item();
