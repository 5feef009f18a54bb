#pragma once
// Objects that go off outside their normal use: a bursting mushroom, a
// shattering potion, a device or scroll loaded in one of the player's
// monster traps, and the pack's devices discharging under wild magic.
//
// who: -1 the player's throw, -2 the player's monster trap, 0 nobody (a
// crushed, dropped or destroyed object, a monster eating), above 0 a monster.

#include <cstdint>

struct object_entry;

// True when the player noticed the burst (callers ignore it).
bool mushroom_burst_effect(int who, int y, int x, const object_entry* mushroom);
// True when the player noticed the effect.
bool potion_smash_effect(int who, int y, int x, const object_entry* potion);
// The device spends its charge or recharge time even when its sub-type does
// nothing in a trap. True when the player noticed the effect.
bool trap_device_effect(int who, int power, int y, int x, object_entry* device);
// The sub-type a loaded wand acts as: 23 any of 0..22, 30 any of 0..29 but
// 23 with half its power again; any other its own.
int trap_wand_sub_type(int sub_type, int* power);
// 1 worked and noticed, -1 worked unnoticed, 0 did nothing (the scroll is kept).
int trap_scroll_effect(int who, int y, int x, const object_entry* scroll);
// Each charged device of the pack goes off with the chance in percent.
void pack_devices_discharge(int chance);

// Raised while a trap device, a trap scroll or a shattering potion runs; the
// three do nothing while it is above 0, so none starts inside another even
// after a projection of the first has put effect_reentry_ready back.
extern int object_effect_depth;
