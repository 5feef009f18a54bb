#pragma once
// Maximum hit points and spell points, and the two regeneration rates.

// Recomputes hp_max (and trims hp_now); hp_excess is folded in only when
// the maximum changes.
void compute_max_hitpoints();
// Recomputes mana_max and heavy_armour; prints the armour-weight messages
// unless quiet_recalculation is raised.
void compute_max_mana();
// 0, 5, 15 or 30 by nourishment, doubled while resting.
int regeneration_base();
// Ten-thousandths of the maximum per application; stored in the record too.
int compute_hp_regen_rate();
int compute_mana_regen_rate();
