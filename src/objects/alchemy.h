#pragma once
// The alchemy talent: scrolls from blank parchments, potions from empty
// bottles, rings and amulets from components, paid in essences, and the
// essence potion, which holds one essence the player pours in.

struct object_entry;

// True when time was used (at least one object attempted).
bool alchemy_command();

// What a failed object does to the player; the object is lost.
void alchemy_failure(const object_entry& made);

// The risk in percent of one object of a batch: base risk scaled by the
// levels, plus successes / (batch limit x the infusion term) after the first.
int alchemy_risk(int made_tval, int made_level, int component_level, int index, int batch_limit, int successes);

// The power of an essence potion holding count (1..3) essences of that
// strength in percent.
int essence_potion_power(int count, int percent);
