/*
 * Derives the character's maximum hit points and mana and the two regeneration rates from power,
 * skills, stats, gear and timed states, and stores them in the player record. When a maximum
 * changes, the current value is trimmed to it and a redraw is requested. Both rates start from the
 * same amount, set by nourishment and rest, and are then adjusted separately.
 */
#include "player/vitals.h"

#include <algorithm>

#include "ui/messages.h"
#include "state/object_record.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/skills.h"

namespace {

// Any one of these four oaths costs more hit points per point of spellcasting, and gives a wider
// magical power range but a harsher armour penalty.
bool spellcaster_oath() {
    return (player->oath & (oath_flags.sorcery | oath_flags.faith | oath_flags.fellowship | oath_flags.black_mystery)) !=
           0;
}

int table_index(int stat) { return std::clamp<int>(player->stat_table_index[stat], 0, STAT_TABLE_SIZE - 1); }

void ask_sheet_redraw(uint32_t redraw_bit) {
    player->pending_redraw |= redraw_bit;
    player->pending_window |= pending_window.character | pending_window.equipment_attributes;
}

// An empty slot, with k_idx 0, weighs nothing whatever its weight field holds.
int slot_weight(int slot) {
    const object_entry& o = inventory[slot];
    return o.k_idx ? o.weight : 0;
}

}  // namespace

void compute_max_hitpoints() {
    // The clamp also keeps power - 1 a valid index into level_hp_table.
    const int power = std::clamp<int>(player->power, 1, POWER_LEVEL_COUNT);
    int base;
    if (player->oath & oath_flags.iron) {
        base = 2 * power;
    } else if (player->oath & oath_flags.burglars_guild) {
        base = 4 * power / 3;
    } else {
        base = 3 * power / 2;
    }
    // Spellcasting lowers only the base: at 20 it costs 30 points with a spellcaster oath and 15
    // with just a realm. The base stops at 0, so the constitution and level parts added next are
    // not eaten up.
    const int casting = skill_blend(SKILL_SPELLCASTING, 0, 100);
    if (spellcaster_oath()) {
        base -= 3 * casting / 2;
    } else if (player->realm != 0) {
        base -= 3 * casting / 4;
    }
    base = std::max(base, 0);

    // The table stores the bonus shifted by STAT_BONUS_BIAS, in quarter points per power level. An
    // entry 2 above the bias at power 30 adds 2 * 30 / 4 = 15.
    int hp = base + (stat_adj_hitpoints[table_index(STAT_CON)] - STAT_BONUS_BIAS) * power / 4 +
             player->level_hp_table[power - 1];
    if (player->counter_hero) hp += 10;
    if (player->counter_berserk) hp += 30;
    if (skill_blend(SKILL_WRESTLING, 0, 100) >= 50) hp += skill_blend(SKILL_WRESTLING, -50, 50);
    hp = std::clamp(hp, -32768, 32767);

    if (hp == player->hp_max) return;
    // The excess goes back into the current hit points before they are trimmed to the new maximum;
    // the other order could leave them above it. The sum is made in 32 bits and capped so that it
    // fits the 16-bit field.
    if (player->hp_excess != 0) {
        player->hp_now = static_cast<int16_t>(std::min<int32_t>(int32_t{player->hp_now} + player->hp_excess, 32767));
        player->hp_excess = 0;
    }
    player->hp_max = static_cast<int16_t>(hp);
    if (player->hp_now >= hp) {
        player->hp_now = static_cast<int16_t>(hp);
        player->hp_fraction = 0;
    }
    ask_sheet_redraw(pending_redraw.hp);
}

void compute_max_mana() {
    const uint8_t was_heavy = player->heavy_armour;
    if (player->realm == 0 || player->realm >= REALM_COUNT) {
        player->mana_max = 0;
        return;
    }
    const magic_realm_table& realm = realm_table[player->realm];
    int d, divisor;
    if (spellcaster_oath()) {
        d = skill_blend(SKILL_MAGICAL_POWER, 1, 101);
        divisor = 2;
    } else {
        d = skill_blend(SKILL_MAGICAL_POWER, 1, 61);
        divisor = 6;
    }
    player->heavy_armour = 0;
    int msp = (d * stat_adj_mana[table_index(realm.stat < STAT_COUNT ? realm.stat : 0)] + 10) / 20 + 2 +
              player->mana_bonus;

    int w = slot_weight(inventory_slot.body) + slot_weight(inventory_slot.head) + slot_weight(inventory_slot.cloak) +
            slot_weight(inventory_slot.hands) + slot_weight(inventory_slot.feet);
    if (!player->two_weapon) w += slot_weight(inventory_slot.arm);
    const int limit = realm.armour_weight_limit + skill_blend(SKILL_DODGING, 0, 100);
    // Up to 9 over the limit is free, but from 10 on the whole overweight counts. With limit 100,
    // weight 130 and 60 mana, divisor 2 costs 9 points and divisor 6 costs 3.
    if (w - limit > 9) {
        player->heavy_armour = 1;
        // A realm without a limit would divide by zero; it counts as 1.
        msp -= (w - limit) * msp / (std::max(limit, 1) * divisor);
    }
    if (player->shape != SHAPE_NORMAL) msp = 2 * msp / 3;
    msp = std::clamp(msp, 0, 32767);

    if (msp != player->mana_max) {
        player->mana_max = static_cast<int16_t>(msp);
        if (player->mana_now >= msp) {
            player->mana_now = static_cast<int16_t>(msp);
            player->mana_fraction = 0;
        }
        ask_sheet_redraw(pending_redraw.mana);
    }
    // The flag was cleared and set again above, so the value saved at the start is what shows a
    // real change.
    if (quiet_recalculation == 0 && was_heavy != player->heavy_armour) {
        message_show(player->heavy_armour ? "The weight of your armor encumbers your movement."
                                          : "You feel able to move more freely.");
    }
}

// The tests work as bands only if food_levels falls from index 3 to index 5.
int regeneration_base() {
    const int32_t f = player->nourishment;
    int a;
    if (f < player->food_levels[5]) {
        a = 0;
    } else if (f < player->food_levels[4]) {
        a = 5;
    } else if (f < player->food_levels[3]) {
        a = 15;
    } else {
        a = 30;
    }
    return player->rest_turns != 0 ? 2 * a : a;
}

int compute_hp_regen_rate() {
    const int a = regeneration_base();
    int r = player->regenerates ? 2 * a : a;
    if (player->shape == SHAPE_TROLL) {
        r += a;
    } else if (player->race == 6) {
        r += a / 2;
    }
    if (player->counter_necro_rage > 30) {
        r += 2 * a;
    } else if (player->counter_berserk) {
        r += a;
    }
    if (player->counter_robust || player->counter_vitality) r += a;
    // Vitality, or a necromantic rage counter in either phase, shields regeneration from all the
    // ailments in this block. Otherwise stun scales it down: at stun 20 a rate of 60 loses 24, and
    // from 50 on nothing is left.
    if (!player->counter_vitality && !player->counter_necro_rage) {
        if (player->counter_paralyzed || player->counter_poisoned || player->counter_diseased || player->counter_cut) r = 0;
        if (player->counter_stun >= 50) {
            r = 0;
        } else if (player->counter_stun > 0) {
            r -= player->counter_stun * r / 50;
        }
        if (player->gear_soulsteal && player->gear_drain_timer == 0) r = 0;
    }
    if (player->black_breath_afflicted) r /= 2;
    player->hp_regen_rate = static_cast<int16_t>(r);
    return r;
}

int compute_mana_regen_rate() {
    const int a = regeneration_base();
    int r = player->regenerates ? a + a / 2 : a;
    if (player->counter_clear_mind) r += a;
    // The rage wipes out even the clear mind bonus, while berserk halves the sum including it: a
    // base of 30 with clear mind gives 60, then 30.
    if (player->counter_necro_rage > 30) {
        r = 0;
    } else if (player->counter_berserk) {
        r /= 2;
    }
    player->mana_regen_rate = static_cast<int16_t>(r);
    return r;
}
