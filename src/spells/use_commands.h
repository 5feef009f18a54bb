#pragma once
// Eating, quaffing and reading; using staffs, aiming wands and zapping rods;
// activating worn objects: the commands, their item testers, the device
// success chance and learning more about a kind by use.

#include <cstdint>

struct object_entry;

// The command globals of one use_object call, shared with the one-shot
// effects: an effect that keeps its object clears use_consumes_object, one
// the player could tell sets use_effect_noticed, and use_learn_state is 1
// when the effect named the object itself (no "You realize" message, the
// experience still given) and 2 when the use gives neither.
extern int32_t use_consumes_object;
extern int32_t use_effect_noticed;
extern int32_t use_learn_state;

// 80 eat, 75 quaff, 70 read.
void use_object(int type);
// 55 staff, 65 wand, 66 rod, 0 any device.
void use_device(int type);
void activate_command();

bool drinkable_tester(const object_entry& o);
bool magic_device_tester(const object_entry& o);
bool activatable_tester(const object_entry& o);

// Percent 0..100 that the player works the object.
int device_success_chance(const object_entry& o);
// A chance that a recognised kind's effect becomes known.
void maybe_learn_object(object_entry* o);
