#pragma once
// Whether a melee weapon must be held in both hands.

#include <cstdint>

// True with TWO_HANDED_REQ; false without TWO_HANDED_DES; otherwise when
// weight / 50 + 24 exceeds the STR table index (37 counting as 36).
bool needs_two_hands(uint32_t flags1, int weight);
