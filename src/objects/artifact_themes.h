#pragma once
// The theme of a random artifact design: better bonuses for its type, then
// one theme chosen by a percentile roll (a brand with its resistance and
// activation, slays, resistances, speed, telepathy ...), spent from
// artifact_budget before the rest of the design.

// The whole theme: the aggravation test, the roll, the type's theme and the
// weight change of heavy weapons.
void apply_artifact_theme(int artifact);
// The type's bonus rise and the theme of roll r (0..99) at the current
// artifact_budget.
void apply_artifact_theme_roll(int artifact, int r);
