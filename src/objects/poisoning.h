#pragma once
// Poisoning missiles with poisonous mushrooms or potions of poison.

struct object_entry;

// Plain identified ammunition that poison can coat.
bool can_poison_missile(const object_entry& o);
// Mushrooms and potions of a known kind that can poison missiles.
bool is_poison_source(const object_entry& o);
// How many missiles one poison item coats, when the talent allows n.
int missiles_per_poison(const object_entry& poison, int n);

// n missiles per poison item; false when the player cancelled.
bool poison_missiles_command(int n);
