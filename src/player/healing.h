#pragma once
// Healing the character's hit points.

#include <cstdint>

// Heals up to the maximum with a message by amount; false when already at it.
bool heal_player(int32_t amount);
// The same, keeping what goes beyond the maximum in player_record.hp_excess.
bool heal_player_with_excess(int32_t amount);
