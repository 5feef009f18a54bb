#pragma once
// Enchanting weapons and armour, and branding ammunition.

struct object_entry;

// Bits of enchant_object's which.
constexpr int ENCHANT_TO_HIT = 1;
constexpr int ENCHANT_TO_DAMAGE = 2;
constexpr int ENCHANT_ARMOUR = 4;
// The chance out of 1000 that one try fails, by how far the bonus stands
// above the kind's own (a bonus below it reads entry 0, more than 15 above 1000).
constexpr int ENCHANT_TABLE_SIZE = 16;
extern const int enchant_failure_table[ENCHANT_TABLE_SIZE];

// True when any bonus rose.
bool enchant_object(object_entry* o, int tries, int which);
// False only when the player cancelled (or nothing qualified).
bool enchant_item_prompt(int to_hit_tries, int to_damage_tries, int armour_tries, bool special);
// tval 16..18 restricts the choice to that ammunition; ego 0 picks one of
// 128..132. False when cancelled or when the ego is none of those.
bool brand_missiles_prompt(int type, int ego);
