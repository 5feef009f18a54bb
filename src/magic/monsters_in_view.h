#pragma once
// Acting on the monsters of the level without aiming at one grid: the
// in-view wrappers, waking the level, item challenges and probing.

#include <cstdint>

// Source 0 or below the player, else a monster index (never changed
// itself). Angry wakes and hastes the whole level; otherwise monsters near
// the source are hastened and sleeping ones in earshot woken. A null or
// empty message shows the default text, if any.
void wake_and_anger_monsters(int source, bool angry, const char* message);

// The launcher of the in-view wrappers: affect_visible_monsters (tests put
// a double in).
extern bool (*in_view_launcher)(int y, int x, int damage, int kind);

// One effect on every monster in the player's view; true when the player
// noticed anything. Wrappers with a race filter store it first; the others
// keep a filter their caller stored.
bool haste_monsters_in_view();
bool slow_monsters_in_view(int power);
bool sleep_monsters_in_view(int power);
bool scare_demons_in_view(int power);
bool scare_monsters_in_view(int power);
bool confuse_monsters_in_view(int power);
// Teleports away the monsters in view whose race shares a bit of the
// kind-flag mask; power is the distance.
bool banish_flagged_in_view(uint32_t mask, int power);
bool turn_evil_in_view(int power);
bool dispel_undead_in_view(int power);
bool dispel_evil_in_view(int power);
bool dispel_monsters_in_view(int power);
bool dispel_animals_in_view(int power);
bool snuff_life_in_view(int power);
bool light_damage_in_view(int power);
bool madden_monsters_in_view(int power);
// Dispels demons and undead, then scares evil at power / 3 + 60.
bool holy_word_in_view(int power);

// A hidden sleep burst of radius 1 on the player's grid.
bool sleep_adjacent_monsters(int power);

// An equipped slaying item calls out: monsters of the kind-flag mask within
// distance 39 wake, or grow restless when awake. item_name and words go
// into the message as they stand.
void item_challenges_monsters(uint32_t mask, const char* item_name, const char* words);

// Tells the hit points (and mana) of every monster in view, teaching what
// the player sees of fully visible ones; nothing while hallucinating. True
// when a monster was probed.
bool probe_visible_monsters();
