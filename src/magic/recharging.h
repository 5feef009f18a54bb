#pragma once
// Drawing mana out of a device's charges, and recharging staffs, wands and rods.

// False only when the player cancelled (or nothing qualified). drained, when
// given, tells whether the device's energy went into mana.
bool drain_charges_to_mana(bool* drained = nullptr);
// essence: the crafting form, which pays the kind's essences first. worked,
// when given, tells whether the chosen device took the recharge.
bool recharge_item(int power, bool essence, bool* worked = nullptr);
