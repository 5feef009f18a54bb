/*
 * Applies harm and help straight to the shared player record, the inventory array and the level's
 * object list, leaving recalculation and redrawing to pending flags that are set beside the
 * change. The four element attacks run through one table-driven routine, which reaches armour, hit
 * points, a stat and carried items in that order. Stat changes are layered: value routines alter
 * the current and permanent numbers silently, and the message routines above them choose the text.
 * The curse and the disease draw on those same stat routines and on the timed-state setters.
 * Guardian protection and equipment cursing go through two hooks that may be unset, so each call
 * tests its hook first.
 */
#include "magic/player_effects.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "magic/displacement.h"
#include "magic/element_tests.h"
#include "magic/launchers.h"
#include "magic/projection.h"
#include "magic/projection_hooks.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "magic/object_senses.h"
#include "player/experience.h"
#include "player/healing.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/shapes.h"
#include "player/timed_states.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/projection_path.h"

bool (*guardian_item_absorbs_hook)(int, int) = nullptr;
void (*curse_equipment_hook)(int) = nullptr;

// Indexed by stat number, and used for both directions: "You feel very weak" on a loss, "You feel
// less weak" on a restoration.
const std::array<const char*, 6> stat_loss_adjectives = {"weak", "stupid", "naive", "clumsy", "sickly", "ugly"};
const std::array<const char*, 6> stat_gain_messages = {
    "Wow!  What bulging muscles!",         "Aren't you brilliant!", "You suddenly have a profound thought!",
    "You feel more limber!",               "Your endurance increases!", "Gee, ain't you cute!",
};
const std::array<const char*, 6> stat_permanent_loss_messages = {
    "You are permanently weakened!",
    "Your intellect is permanently damaged!",
    "You lose some of your wisdom, permanently!",
    "Your dexterity drains away, and cannot be restored!",
    "Your stamina is permanently reduced!",
    "Your charisma is damaged, permanently!",
};

namespace {

// Stat values run from 3 to 118. Up to 18 they are plain points; above that the excess over 18 is
// the part after the slash, so 68 means 18/50.
constexpr int STAT_VALUE_MIN = 3;
constexpr int STAT_VALUE_MAX = 118;  // 18/100
constexpr int RESIST_POISON = 4;

// Guards the stat arrays and the message tables, which are indexed without any other range check.
bool stat_ok(int stat) { return stat >= 0 && stat < STAT_COUNT; }
size_t at(int stat) { return static_cast<size_t>(stat); }

bool guardian_absorbs(int kind, int chance) { return guardian_item_absorbs_hook && guardian_item_absorbs_hook(kind, chance); }

// Lets callers do the sum in a wider type and store it in a 16-bit field without wrapping.
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// One step down of a stat value.
int lowered(int v, int steps) {
    // Up to 18 a step costs one point; above it, 4 to 16 points.
    const int before = v;
    v = v <= 18 ? v - 1 : v - roll_dice(4, 4);
    // Keeps one roll from carrying a value above 18 deep into the plain range. From 20 a roll of
    // 10 gives 10, which becomes 18 in a loss of one or two steps and 17 in a longer one. For
    // this, steps must be the length of the whole loss, not the number of the current step.
    if (before > 18 && v <= 17) v = steps <= 2 ? 18 : 17;
    return v;
}

// The per-element parts of the shared routine.
struct element_row {
    int index;  // of immunity_flags and resist_flags
    // A pointer to member, so the table can name the timed resistance counter and the routine
    // reads it from the current player.
    int16_t player_record::*timed;
    int stat;
    const char* stat_message;
    bool (*can_destroy)(const object_entry&);
    int guardian;
};

// The position in the table is the element number passed in by the four wrappers, and it must
// equal the row's index field. Reordering the rows would pair an attack with the wrong resistance,
// stat and item test.
constexpr element_row element_rows[4] = {
    {0, &player_record::counter_res_acid, STAT_CHR, "The acid eats into your skin!", acid_can_destroy, GUARDIAN_ACID},
    {1, &player_record::counter_res_elec, STAT_DEX, "Your muscles spasm in shock!", elec_can_destroy, GUARDIAN_ELEC},
    {2, &player_record::counter_res_fire, STAT_STR, "The heat burns you badly; you are weakened!", fire_can_destroy,
     GUARDIAN_FIRE},
    {3, &player_record::counter_res_cold, STAT_CON, "The cold seeps into your bones!", cold_can_destroy, GUARDIAN_COLD},
};

// The blow is kept in three forms: damage as it came in, d after armour, and taken after
// resistances. Hit points, stat loss and stun depend on taken, the strength against carried items
// on d, and the carried-item hook also receives the untouched damage.
void element_damage_player(int element, int32_t damage, int message_type, const char* hit_message, const char* cause) {
    if (damage <= 0 || element < 0 || element > 3) return;
    const element_row& row = element_rows[element];
    const bool immune = player->immunity_flags[at(row.index)] != 0;
    const bool resistant = player->resist_flags[at(row.index)] != 0;
    const bool timed = player->*row.timed != 0;
    int32_t d = damage;

    char armour_message[160] = "";
    if (element == 0 && !immune && player->shape == SHAPE_NORMAL) {
        // Armour is tested one time in 2 without resistance, one in 4 with either kind and one in
        // 8 with both.
        const int odds = resistant && timed ? 8 : (resistant || timed ? 4 : 2);
        if (random_below(odds) == 0) {
            static constexpr int slots[6] = {inventory_slot.body, inventory_slot.arm,  inventory_slot.cloak,
                                             inventory_slot.hands, inventory_slot.head, inventory_slot.feet};
            // An empty slot, or a piece whose total armour is zero or less, gives no shelter and
            // takes no harm.
            object_entry& o = inventory[static_cast<size_t>(slots[random_below(6)])];
            if (o.k_idx && o.base_armor + o.to_armor > 0) {
                char name[80];
                format_object_name(name, sizeof name, &o, 0, 0);
                uint32_t f1 = 0, f2 = 0, f3 = 0;
                all_object_flags(o, &f1, &f2, &f3);
                if (f2 & object_flags2.IGNORE_ACID) {
                    std::snprintf(armour_message, sizeof armour_message, "Your %s is unaffected!", name);
                } else {
                    std::snprintf(armour_message, sizeof armour_message, "Your %s is damaged!", name);
                    o.to_armor = clamp16(o.to_armor - 1);
                    player->pending_update |= pending_update.bonuses;
                    player->pending_window |= pending_window.equipment | pending_window.equipment_attributes;
                }
                // The piece takes a third of the blow whether or not it was itself harmed: 100
                // becomes 66.
                d = 2 * d / 3;
            }
        }
    }

    // Strength against carried items: a fifteenth of the blow plus 4, at most 40. A blow of 150
    // gives 14, which a resistance makes 7. Having both resistances still halves it only once.
    int c = std::min(divide_random_round(d, 15) + 4, 40);
    if (immune)
        c = divide_random_round(c, 5);
    else if (resistant || timed)
        c /= 2;

    int32_t taken = d;
    if (immune) {
        taken = 0;
    } else {
        // The two resistances multiply: 90 becomes 30 with one and 10 with both.
        if (resistant) taken = divide_random_round(taken, 3);
        if (timed) taken = divide_random_round(taken, 3);
    }
    damage_player(taken, message_type, hit_message, cause);
    // Held back until now so that the armour text follows the hit message handed to damage_player.
    if (armour_message[0]) message_printf("%s", armour_message);

    // The blow may have killed the player, hence the test for death. A sustained stat is filtered
    // out here, so decrease_stat does not report a sustain. Immunity needs no test of its own
    // because taken is then 0.
    if (!player->dead && !resistant && !timed && taken >= 20 && !player->sustain_flags[at(row.stat)] &&
        random_below(25) == 0)
        decrease_stat(row.stat, 1, false, row.stat_message, nullptr);

    // A roll from 1 to taken must beat a quarter of taken plus 20. At 31 only 28 to 31 succeed; at
    // 100 the rolls from 46 up do, and the stun then grows by 10.
    if (element == 1 && taken > 30 && random_below(taken) + 1 > taken / 4 + 20)
        change_stun(player->counter_stun + (taken > 900 ? 50 : divide_random_round(taken, 20) + 5));

    // Reached even when taken is 0, so an immune player's belongings can still be hit, though at a
    // fifth of the strength.
    if (!guardian_absorbs(row.guardian, c) && projection_damage_carried_hook)
        projection_damage_carried_hook(row.can_destroy, c, damage);
}

// Ends a timed state by setting it to 0, and reports whether it was running at all, which lets
// end_protection fall through to its next candidate.
bool end_state(int16_t counter, bool (*change)(int)) {
    if (!counter) return false;
    change(0);
    return true;
}

// One pick of the evil curse's protection table; true when a state ended.
bool end_protection(int k) {
    const player_record& p = *player;
    // Within a pick the states are tried in order and the first one running ends; the later one is
    // reached only if the earlier was idle. Shield and steelskin are the exception and end
    // together.
    switch (k) {
        case 6: return end_state(p.counter_protection, change_protection) ||
                       end_state(p.counter_decorporeal, change_decorporeal);
        case 5:
            if (end_state(p.counter_holy_aura, change_holy_aura)) return true;
            if (p.counter_shield || p.counter_steelskin) {
                change_mystic_shield(0);
                change_steelskin(0);
                return true;
            }
            return false;
        case 4:
            if (end_state(p.counter_anti_summon, change_anti_summoning)) return true;
            if (p.counter_invisible) {
                change_invisibility(0, 0);
                return true;
            }
            return false;
        case 3: return end_state(p.counter_evil_protection, change_evil_protection) ||
                       end_state(p.counter_haste, change_haste);
        case 2: {
            if (end_state(p.counter_hero, change_heroism)) return true;
            if (p.counter_blessed) {
                change_blessing(0);
                return true;
            }
            return false;
        }
        default: return end_state(p.counter_bold, change_boldness);
    }
}

}  // namespace

// ---- Healing and mana ----

int32_t percent_of_max_hp(int percent, int32_t minimum) {
    // With 90 maximum hit points, 25 percent gives 22, which a minimum of 30 raises to 30.
    return std::max<int32_t>(player->hp_max * percent / 100, minimum);
}

bool heal_player_percent(int percent, int32_t minimum) {
    if (player->hp_now >= player->hp_max) return false;
    return heal_player(percent_of_max_hp(percent, minimum));
}

bool restore_mana(int32_t amount, const char* message) {
    if (player->mana_now >= player->mana_max) return false;
    // Summed in 64 bits so that a huge amount cannot overflow; a negative amount counts as 0.
    const int64_t now = int64_t{player->mana_now} + std::max<int32_t>(amount, 0);
    if (now >= player->mana_max) {
        player->mana_now = player->mana_max;
        player->mana_fraction = 0;
    } else {
        player->mana_now = clamp16(now);
    }
    player->pending_redraw |= pending_redraw.mana;
    player->pending_window |= pending_window.character | pending_window.equipment_attributes;
    // The stronger text needs full mana or an amount above a third of the maximum: with a maximum
    // of 60, 21 earns it and 20 does not unless it fills the pool.
    if (message)
        message_printf("%s", message);
    else if (player->mana_now >= player->mana_max || amount > player->mana_max / 3)
        message_printf("%s", "You feel your head clear.");
    else
        message_printf("%s", "You feel your head clear a little.");
    return true;
}

// ---- Stats ----

bool raise_stat_value(int stat, int steps) {
    if (!stat_ok(stat)) return false;
    const int current = player->stat_now[at(stat)];
    int v = current;
    for (int i = 0; i < steps; i++) {
        if (v > 117) break;
        // Below 18 a step adds 1, or 2 one time in 6, so 17 can pass straight to 19.
        if (v < 18) {
            v += random_below(6) == 0 ? 2 : 1;
        } else {
            // Above that the gain shrinks with the distance to 118. At 18 the gap is 100 and the
            // gain 16 to 33; at 112 the gap is 6 and the least gain of 4 applies, giving 116.
            const int gap = STAT_VALUE_MAX - v;
            const int gain = std::max(4, gap / 6 + random_below(gap / 3 - gap / 6 + 1));
            v = std::min(v + gain, STAT_VALUE_MAX);
        }
    }
    if (v <= current) return false;
    player->stat_now[at(stat)] = static_cast<int16_t>(v);
    // The permanent value follows only when it is overtaken. A drained stat raised to a point
    // still below its permanent value stays restorable.
    if (player->stat_perm[at(stat)] < v) player->stat_perm[at(stat)] = static_cast<int16_t>(v);
    player->pending_update |= pending_update.bonuses;
    return true;
}

bool restore_stat(int stat) {
    if (!stat_ok(stat) || player->stat_now[at(stat)] == player->stat_perm[at(stat)]) return false;
    player->stat_now[at(stat)] = player->stat_perm[at(stat)];
    player->pending_update |= pending_update.bonuses;
    return true;
}

bool increase_stat(int stat, int steps, const char* message) {
    if (!stat_ok(stat)) return false;
    // Restoring comes first so that the steps count from the permanent value. If that is already
    // 118 no gain follows, and the restoration alone decides the message and the result.
    const bool restored = restore_stat(stat);
    if (raise_stat_value(stat, steps)) {
        message_printf("%s", message ? message : stat_gain_messages[at(stat)]);
        return true;
    }
    if (restored) {
        message_printf("You feel less %s.", stat_loss_adjectives[at(stat)]);
        return true;
    }
    return false;
}

bool lower_stat_value(int stat, int steps, bool permanent) {
    if (!stat_ok(stat)) return false;
    const int now_before = player->stat_now[at(stat)];
    const int perm_before = player->stat_perm[at(stat)];
    int now = now_before;
    // The full step count goes into each call because lowered picks its stopping point at 18 or 17
    // by it.
    for (int i = 0; i < steps; i++) now = lowered(now, steps);
    now = std::max(now, STAT_VALUE_MIN);
    int perm = perm_before;
    if (permanent) {
        for (int i = 0; i < steps; i++) perm = lowered(perm, steps);
        // The permanent value has its own rolls, so the two can drift apart. A stat that was
        // undrained must stay undrained: if 68 rolls to 58 now and 55 permanent, both become 58.
        // The same line keeps the permanent value from ending below the current one.
        if (now > perm || now_before == perm_before) perm = now;
        perm = std::max(perm, STAT_VALUE_MIN);
    }
    player->stat_now[at(stat)] = static_cast<int16_t>(now);
    player->stat_perm[at(stat)] = static_cast<int16_t>(perm);
    // A stat already at 3 is lowered and clamped back to 3, which counts as no change and leads
    // decrease_stat to report false without a message.
    if (now == now_before && perm == perm_before) return false;
    player->pending_update |= pending_update.bonuses;
    return true;
}

bool decrease_stat(int stat, int steps, bool permanent, const char* loss_message, const char* sustain_message) {
    if (!stat_ok(stat)) return false;
    // A sustain blocks permanent losses as well and returns true, so a caller cannot tell it from
    // a real loss by the result.
    if (player->sustain_flags[at(stat)]) {
        if (sustain_message)
            message_printf("%s", sustain_message);
        else
            message_printf("You feel very %s for a moment, but the feeling passes.", stat_loss_adjectives[at(stat)]);
        return true;
    }
    if (!lower_stat_value(stat, steps, permanent)) return false;
    if (loss_message)
        message_format_typed(msg_drain_stat, 0, "%s", loss_message);
    else if (permanent)
        message_format_typed(msg_type_212, 0, "%s", stat_permanent_loss_messages[at(stat)]);
    else
        message_format_typed(msg_drain_stat, 0, "You feel very %s.", stat_loss_adjectives[at(stat)]);
    return true;
}

bool restore_stat_msg(int stat, const char* message) {
    if (!restore_stat(stat)) return false;
    if (message)
        message_printf("%s", message);
    else
        message_printf("You feel less %s.", stat_loss_adjectives[at(stat)]);
    return true;
}

bool restore_all_stats() {
    bool any = false;
    // The |= does not short-circuit, so each stat is tried even after one has been restored.
    for (int s = 0; s < STAT_COUNT; s++) any |= restore_stat_msg(s, nullptr);
    return any;
}

void scramble_stats(int swaps) {
    for (int i = 0; i < swaps; i++) {
        const int a = random_below(STAT_COUNT);
        int b = random_below(STAT_COUNT - 1);
        // Draws from the five other stats: with a at 2, a draw of 2 to 4 becomes 3 to 5. Current
        // and permanent values move together, so a drain travels with its stat.
        if (b >= a) b++;
        std::swap(player->stat_now[at(a)], player->stat_now[at(b)]);
        std::swap(player->stat_perm[at(a)], player->stat_perm[at(b)]);
    }
    player->pending_update |= pending_update.bonuses;
}

// ---- Elements ----

void acid_damage_player(int32_t d, int type, const char* hit, const char* cause) { element_damage_player(0, d, type, hit, cause); }
void shock_damage_player(int32_t d, int type, const char* hit, const char* cause) { element_damage_player(1, d, type, hit, cause); }
void fire_damage_player(int32_t d, int type, const char* hit, const char* cause) { element_damage_player(2, d, type, hit, cause); }
void cold_damage_player(int32_t d, int type, const char* hit, const char* cause) { element_damage_player(3, d, type, hit, cause); }

// ---- Items ----

bool magical_disenchant(int power) {
    if (player->leave_level) return false;
    static constexpr int slots[9] = {inventory_slot.weapon, inventory_slot.bow,  inventory_slot.body,
                                     inventory_slot.cloak,  inventory_slot.arm,  inventory_slot.head,
                                     inventory_slot.hands,  inventory_slot.feet, inventory_slot.quiver_first};
    const int pick = random_below(9);
    if (player->shape != SHAPE_NORMAL) {
        // A changed shape holds when a roll from 1 to power is at most half the power plus 20, or
        // when the saving throw succeeds. At power 100 rolls up to 70 hold; up to power 40 the
        // shape cannot be lost.
        const bool keeps = random_below(power) + 1 <= power / 2 + 20 || random_below(150) < player->ability_save;
        if (keeps) {
            // While the shape holds, only the weapon, bow and quiver picks go on. A broken shape
            // exposes the picked slot whatever it is.
            if (pick != 0 && pick != 1 && pick != 8) return false;
        } else {
            message_printf("%s", "You are wrenched back into your normal form!");
            assume_shape(0);
        }
    }
    if (guardian_absorbs(GUARDIAN_DISENCHANT, 1)) return false;
    int slot = slots[pick];
    if (pick == 8) {
        const int count = inventory_slot.quiver_last - inventory_slot.quiver_first + 1;
        // Searches from a random quiver slot and wraps round to the first filled one. With the
        // quiver empty, slot stays on its first place and the empty-object test below ends the
        // attack.
        const int start = random_below(count);
        for (int i = 0; i < count; i++) {
            const int s = inventory_slot.quiver_first + (start + i) % count;
            if (inventory[static_cast<size_t>(s)].k_idx) {
                slot = s;
                break;
            }
        }
    }
    object_entry& o = inventory[static_cast<size_t>(slot)];
    if (!o.k_idx || (o.to_skill <= 0 && o.to_deadliness <= 0 && o.to_armor <= 0)) return false;
    char name[80];
    format_object_name(name, sizeof name, &o, 0, 0);
    const char label = slot_label(slot);
    // An artifact resists two times in three, and that still counts as an effect for the caller.
    if (o.artifact_idx && random_below(3) < 2) {
        message_printf("Your %s (%c) resist%s disenchantment!", name, label, o.quantity == 1 ? "s" : "");
        return true;
    }
    for (int16_t* bonus : {&o.to_skill, &o.to_deadliness, &o.to_armor}) {
        if (*bonus <= 0) continue;
        (*bonus)--;
        // The extra point is tested after the first has gone: 7 drops to 6 and may reach 5, while
        // 6 stops at 5. Bonuses at or below 0 are left alone.
        if (*bonus > 5 && random_below(5) == 0) (*bonus)--;
    }
    message_printf("Your %s (%c) %s disenchanted!", name, label, o.quantity == 1 ? "was" : "were");
    player->pending_update |= pending_update.bonuses;
    player->pending_window |= pending_window.equipment | pending_window.equipment_attributes;
    return true;
}

int drain_pack_charges(int power) {
    const int k = divide_random_round(power, 20) + 2;
    if (guardian_absorbs(GUARDIAN_CHARGE_DRAIN, 1)) return 0;
    const int save = player->ability_save + (player->counter_protection ? 50 : 0);
    // The roll runs from 1 to three times the power. At power 40 a save of 61 stops 60 rolls of
    // 120, half the drains.
    if (random_below(3 * power) + 1 < save) return 0;
    constexpr int pack_slots = 23;                     // 0..22
    constexpr int worn_slots = 12;                     // 24..35
    // Slots are drawn with repeats, so 50 tries can miss the only chargeable object; the result is
    // then 0.
    for (int tries = 0; tries < 50; tries++) {
        int slot = random_below(pack_slots + worn_slots);
        // Draws of 23 and above map onto the worn slots, stepping over the slot between the pack
        // and the weapon.
        if (slot >= pack_slots) slot = inventory_slot.weapon + (slot - pack_slots);
        object_entry& o = inventory[static_cast<size_t>(slot)];
        if (!o.k_idx) continue;
        const int kind_pval = object_kind_list ? object_kind_list[o.k_idx].pval : 0;
        const int q = std::max<int>(1, o.quantity);
        // Stays -1 while the object has nothing to drain, which sends the loop to another slot. An
        // energy of 0 is a completed drain and ends the search.
        int energy = -1;
        if ((o.tval == tval.wand || o.tval == tval.staff) && o.pval1 > 0) {
            // The loss is the kind's base charge value times 1 to the stack size, floored at no
            // charges left.
            const int loss = kind_pval * (1 + random_below(q));
            o.pval1 = static_cast<int16_t>(std::max(0, o.pval1 - loss));
            if (o.tval == tval.wand) {
                energy = k * std::min<int>(15, o.pval1);
            } else {
                const int product = o.pval1 * q / 2;
                energy = k * (product < 30 ? product : 15);
            }
        } else if (o.tval == tval.rod && o.timeout < o.pval1) {
            // A rod that is not fully spent is pushed further into recharging instead of losing
            // charges.
            o.timeout = clamp16(int64_t{o.timeout} + kind_pval * (1 + random_below(q)));
            const int rest = std::max(0, q * (o.pval1 - o.timeout) / 5);
            energy = k * (rest < 50 ? rest : 10);
        } else if (o.activation && o.timeout == 0) {
            o.timeout = 200;
            energy = 10 * k;
        }
        if (energy < 0) continue;
        char name[80];
        format_object_name(name, sizeof name, &o, 0, 0);
        for (char* c = name; *c; c++) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        message_printf("Energy drains from your %s!", name);
        player->pending_notice |= pending_notice.combine | pending_notice.reorder;
        player->pending_window |= pending_window.inventory;
        return energy;
    }
    return 0;
}

// ---- Disease, memories, curses ----

void disease_player(int* power) {
    if (!power || player->dead) return;
    int p = *power;
    // The divisor that weakens the disease, at least 5 before the bonuses. With power 100 and a
    // table index of 18 it is 18 - 10 + 2 = 10, which leaves c at 100; poison resistance makes it
    // 13 and c about 77.
    int r = std::max(player->stat_table_index[STAT_CON] - integer_sqrt(p) + 2, 5);
    if (player->counter_vitality) r += 8;
    if (player->resist_flags[RESIST_POISON]) r += 3;
    if (player->counter_res_pois) r += 3;
    const int c = divide_random_round(10 * p, r);
    // The tests compare c with p in falling ratios, from double down to a third, and each relies
    // on the ones before it having failed, so their order matters.
    if (c >= 2 * p)
        message_format_typed(msg_type_211, 0, "%s", "You feel deathly ill!");
    else if (2 * c > 3 * p)
        message_format_typed(msg_type_211, 0, "%s", "You feel gravely ill!");
    else if (c > p)
        message_format_typed(msg_type_211, 0, "%s", "You feel seriously ill!");
    else if (3 * c > 2 * p)
        message_format_typed(msg_type_201, 0, "%s", "You feel quite ill.");
    else if (2 * c > p)
        message_format_typed(msg_type_201, 0, "%s", "You feel ill.");
    else if (5 * c > 2 * p)
        message_format_typed(msg_type_201, 0, "%s", "You feel sick.");
    else if (3 * c < p) {
        // Below a third the disease does not take hold: no sickness, no stat loss, and a third of
        // the power is handed back.
        message_format_typed(msg_type_214, 0, "%s", "You shake off the disease.");
        *power = p / 3;
        return;
    } else
        message_format_typed(msg_type_201, 0, "%s", "You feel a little sick.");
    if (c > 0) {
        // What takes hold never exceeds the incoming power, but the stat tries below use the
        // uncapped c: 100 gives 21 tries at one in 10 each.
        p = std::min(p, c);
        change_disease(player->counter_diseased + p, "");
        for (int i = 0; i < (c + 5) / 5; i++)
            if (random_below(10) == 0) decrease_stat(random_below(STAT_COUNT), 1, false, nullptr, nullptr);
    }
    *power = p;
}

bool lose_memories(const char* message) {
    constexpr uint8_t forget = object_knowledge.sensed | object_knowledge.empty | object_knowledge.known |
                               object_knowledge.handled;
    const auto unsense = [](object_entry& o) {
        o.feeling = 0;
        o.knowledge = static_cast<uint8_t>(o.knowledge & ~forget);
    };
    for (int i = 0; i < INVENTORY_SIZE; i++) {
        object_entry& o = inventory[static_cast<size_t>(i)];
        // Fully known objects keep their knowledge, here and on the level.
        if (i == inventory_slot.pouch || !o.k_idx || (o.knowledge & object_knowledge.fully_known)) continue;
        unsense(o);
    }
    if (object_list) {
        for (int i = 1; i < object_list_size; i++) {
            object_entry& o = object_list[i];
            if (!o.k_idx || (o.knowledge & object_knowledge.fully_known)) continue;
            // Objects on the level get a chance that the pack does not: a wisdom index of 10
            // spares rolls 1 to 9 of 40 and forgets the other 31.
            if (random_below(40) + 1 >= player->stat_table_index[STAT_WIS]) unsense(o);
        }
    }
    forget_entire_level(false);
    if (message) message_printf("%s", message);
    process_pending_updates();
    for (int i = 0; i < INVENTORY_SIZE; i++) {
        object_entry& o = inventory[static_cast<size_t>(i)];
        if (!o.k_idx || i == inventory_slot.pouch) continue;
        // Must follow the wiping above, which would otherwise clear any feeling set here. Pack
        // slots pass -3, worn slots their own number.
        pseudo_identify_object(&o, i <= inventory_slot.overflow ? -3 : i, 0, 0);
    }
    player->pending_update |= pending_update.bonuses;
    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_window |= pending_window.inventory | pending_window.equipment;
    return true;
}

void evil_curse(int power) {
    const int p = std::max(power, 0);
    const int a = p / 12;
    do {
        // Tested each round because the disease damage of an earlier round can kill.
        if (player->dead) return;
        const int r = 1 + random_below(100);
        if (r <= 30) {
            // At power 60 the loss of luck is 7 to 30: 5 for a, 2 fixed, and a roll of 0 to 23.
            change_bad_luck(player->luck - a - random_below(std::max(1, p / 3 - a + 9)) - 2,
                            "You feel strangely unlucky...");
        } else if (r <= 40) {
            if (p > 4) decrease_stat(random_below(STAT_COUNT), 1, false, nullptr, nullptr);
        } else if (r <= 60) {
            // Up to three picks, stopping at the first state that ends. Power widens the pool: 24
            // allows picks 1 to 4, and 60 or more all six.
            for (int i = 0; i < 3; i++)
                if (end_protection(1 + random_below(p > 59 ? 6 : a + 2))) break;
        } else if (r <= 65) {
            // Runs at double power; half of what disease_player leaves in d becomes damage, so
            // resisting the disease also softens the hit.
            int d = 2 * p;
            disease_player(&d);
            damage_player(d / 2, 0, nullptr, "disease");
        } else if (r <= 75) {
            const int32_t amount = p * p / 10;
            if (!player->life_held) {
                message_printf("%s", "You feel your life draining away!");
                // Without held life the drain is a tenth of the power squared; with it a
                // hundredth, and nothing below power 15. At power 60 that is 360 against 36.
                drain_skills(amount, false);
            } else if (amount > 19) {
                message_printf("%s", "You feel your life slipping away!");
                drain_skills(p * p / 100, false);
            }
        } else if (curse_equipment_hook) {
            curse_equipment_hook(std::min(p, 100));
        }
    } while (random_below(p + 100) + 1 <= p);
}

void toggle_charged_air() {
    if (player->character_mode == CHARACTER_MODE_IRONMAN && !player->winner) {
        message_printf("%s", "Nothing happens.");
        return;
    }
    if (player->counter_charged_air)
        change_charged_air(0);
    else
        change_charged_air(15 + random_below(21));
}

bool phase_through_wall(int direction, bool need_wall) {
    const int py = player->pos_y, px = player->pos_x;
    int ty = py, tx = px;
    aim_direction_target(direction, py, px, &ty, &tx);
    // An unchanged target means no direction to walk in, so the turn is not used.
    if (ty == py && tx == px) {
        message_printf("%s", "You twist around.");
        return false;
    }
    const int step_y = ty - py, step_x = tx - px;
    // The last grid the walk got through, carried across rounds as the start of the next trace and
    // as the place to stop if the way is blocked.
    int cy = py, cx = px;
    bool met_wall = false;
    bool monster_blocks = false;
    // Each round walks at most 20 grids, so the border stops the walk.
    for (int round = 0; round < 16; round++) {
        // Passed as copies because the trace takes them by pointer, and ty and tx must stay exact
        // for the next round.
        int ay = ty, ax = tx;
        const int n = std::abs(trace_projection_path(20, cy, cx, &ay, &ax, projection_flags.through_walls));
        bool blocked = n == 0;
        for (int i = 0; i < n && !blocked; i++) {
            const int gy = grid_code_row(projection_path[static_cast<size_t>(i)]);
            const int gx = grid_code_column(projection_path[static_cast<size_t>(i)]);
            // The border and permanent terrain are tested before the grid's monster is looked up,
            // and either one ends the walk.
            if (!grid_in_interior(gy, gx) || (grid_feature_flags(gy, gx) & TF_PERMANENT)) {
                blocked = true;
                break;
            }
            if (cave_monster_index[gy][gx] != 0) {
                blocked = true;
                monster_blocks = true;
                break;
            }
            const bool passable = (grid_feature_flags(gy, gx) & TF_PASSABLE) != 0;
            // Until a wall is met, open grids are crossed, or refused at once without using the
            // turn when need_wall is set. After that the first passable grid is the exit.
            if (!met_wall) {
                if (passable && need_wall) {
                    message_printf("%s", "There is no wall there!");
                    return false;
                }
                if (!passable) met_wall = true;
            } else if (passable) {
                phase_player_into(gy, gx);
                message_printf("%s", "A passage opens, and you step through.");
                return true;
            }
            cy = gy;
            cx = gx;
        }
        if (blocked) break;
        // Moves the target on by the original offset so that the next trace has somewhere further
        // to go.
        ty += step_y;
        tx += step_x;
    }
    // The player stops at the last grid reached, which can be inside the rock; the message then
    // trails off with dots. The turn is used even if the first grid was blocked.
    const char* end = (grid_feature_flags(cy, cx) & TF_PASSABLE) ? "." : "...";
    if (monster_blocks)
        message_printf("A monster blocks your path%s", end);
    else
        message_printf("An impenetrable wall bars your path%s", end);
    phase_player_into(cy, cx);
    return true;
}
