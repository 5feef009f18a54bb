#pragma once
// The essence pouch and what each kind of magical essence stands for: the
// pouch screen, the projection of an essence, the essences an object kind
// needs for crafting, and the wild release of essences when crafting or
// recharging goes wrong.

#include <cstdint>

struct object_entry;

// What essence_pouch_menu returns besides an essence type.
constexpr int POUCH_CANCELLED = -1;  // Escape, or any key in show-only mode
constexpr int POUCH_EMPTY = -2;      // nothing held: nothing was shown

// Whether the pouch holds any essence at all.
bool holds_any_essence();

// Shows the pouch. Show-only waits for any key; otherwise the player picks
// an essence by its letter.
int essence_pouch_menu(bool show_only);

// The projection kind of an essence and, in percent, its strength. An essence
// type outside 0..22 asks the player to choose one from the pouch first and
// stores the choice back; -1 when none is chosen.
int essence_projection(int* percent, int* essence);

// Whether the pouch holds every essence pair of the object's kind, and paying
// them (false, with nothing paid, when it does not).
bool has_essences_for(const object_entry& o);
bool spend_essences_for(const object_entry& o);

// The backlash of crafting or recharging gone wrong: blasts of the kind's
// essences around the player. A power below 0 is worked out from the object.
void release_wild_essences(const object_entry* o, int power);
