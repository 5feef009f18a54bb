#pragma once
// The powers of two named objects: a throwing axe that hunts from foe to
// foe, and a seeing-stone that shows the whole level at the risk of a
// mental duel with the mightiest clever unique out of the player's reach.

struct object_entry;

// The axe (one item) flies at the closest monster in view and, while each
// hit kills, on to the monster closest to the last one; it lands where the
// last one stood. With no monster in view it turns on the player.
void throwing_axe_activation(int damage, const object_entry* axe);
// The gaze into the stone; the recharge time it leaves the stone with.
int seeing_stone_activation();
