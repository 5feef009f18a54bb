#pragma once
// The second half of world processing, every tenth game turn: worn objects
// (lights burning, soul feeding, learning by wearing, murderous and cursed
// items), recharging in the pack and on the level, harmful junk, random
// teleportation, the nexus field, recall, the level feeling and the weather.

struct object_entry;

void process_world_second_half();
// "Your %s are recharged." (or "is") when the inscription holds "!!".
void notice_recharged_object(const object_entry& o);

// The weather timer's base by dungeon level (the timer draws b..2b).
int weather_timer_base(int depth);
