/*
 * Raises the current hit points toward the maximum and flags the displays that show them. The
 * excess variant banks the overflow first, then passes the whole amount to the plain one.
 */
#include "player/healing.h"

#include <algorithm>

#include "ui/messages.h"
#include "state/options.h"
#include "state/player_record.h"
#include "world/map_draw.h"

bool heal_player(int32_t amount)
{
    if (player->hp_now >= player->hp_max) return false;
    // Wide sums: a large amount must not wrap past the maximum.
    const int64_t healed = int64_t{player->hp_now} + amount;
    if (healed >= player->hp_max) {
        player->hp_now = player->hp_max;
        player->hp_fraction = 0;
    } else {
        player->hp_now = static_cast<int16_t>(std::max<int64_t>(healed, INT16_MIN));
    }
    player->pending_redraw |= pending_redraw.hp;
    player->pending_window |= pending_window.character | pending_window.equipment_attributes;

    const int32_t m = player->hp_max;
    // The wording follows the amount asked for, not the points gained: with a maximum of 100 the
    // steps lie at 9, 26 and 62.
    if (amount < m / 15 + 3) {
        message_printf("%s", "You feel a little better.");
    } else if (amount < m / 5 + 6) {
        message_printf("%s", "You feel better.");
    } else if (amount < m / 2 + 12) {
        message_printf("%s", "You feel much better.");
    } else {
        message_printf("%s", "You feel very good.");
    }
    if (option_on(option_id::colored_hurt_char)) redraw_grid(player->pos_y, player->pos_x);
    return true;
}

bool heal_player_with_excess(int32_t amount)
{
    // Measured before heal_player overwrites hp_now. At 90 of 100 an amount of 25 banks 15, and
    // the banking happens even when the character is already full and the call returns false.
    const int64_t excess = int64_t{player->hp_now} + amount - player->hp_max;
    if (excess > 0) {
        player->hp_excess = static_cast<int16_t>(std::min<int64_t>(int64_t{player->hp_excess} + excess, INT16_MAX));
    }
    return heal_player(amount);
}
