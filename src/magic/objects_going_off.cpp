/*
 * Sets off objects as effects on the map: mushrooms that burst, potions that shatter and pack
 * devices that discharge by themselves. The first two look up a projection by the object's sval,
 * scale it by who caused it and hand it to the projection engine. In who, -1 is the player's
 * throw, -2 the player's trap and a positive number is passed on as the caster. Potions are also
 * held back by a shared depth counter and a ready flag, so one smash does not set off another. The
 * discharge instead runs the normal device effect in random directions and pays for each use
 * itself.
 */
#include "magic/objects_going_off.h"

#include <algorithm>
#include <cstdint>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "objects/essences.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "spells/device_effects.h"
#include "spells/use_commands.h"
#include "world/targets.h"
#include "world/grids.h"

// Above 0 while a potion's projection is running. Code reached from inside that projection can
// read it, and potion_smash_effect does nothing until it is back at 0.
int object_effect_depth = 0;

namespace {

constexpr int NAME_SIZE = 160;
constexpr int LAST_ESSENCE = 21;
constexpr int FULL_TURN = 240;

// The caster of the engine: the player for a throw or a trap.
int caster_of(int who) { return who < 0 ? -1 : who; }

// The source's skill blended; 0 for anybody but the player's throw and trap.
int source_blend(int who, int low, int high) {
    if (who == -1) return skill_blend(SKILL_THROWING, low, high);
    if (who == -2) return skill_blend(SKILL_BURGLARY, low, high);
    return 0;
}

int rolled_dice(const object_entry& o) { return roll_dice(o.dice_count, o.dice_sides); }

// The table rows name only what differs: a row with a kind and a power keeps radius 1 and an even
// edge.
struct smash {
    int kind = -1;  // none: nothing happens
    int power = 0;
    int radius = 1;
    bool ragged = false;
};

smash potion_smash_for(int who, const object_entry& p) {
    const bool by_player = who == -1 || who == -2;
    // The player's skill sets the value; any other source gets the fixed number, so who must not
    // be read as a skill there.
    const auto pick = [&](int low, int high, int fixed) { return by_player ? source_blend(who, low, high) : fixed; };
    smash s;
    switch (p.sval) {
        case 3: {
            // A potion naming no essence does nothing (and never asks for one).
            int essence = p.pval1;
            if (essence < 0 || essence > LAST_ESSENCE) return s;
            int percent = 0;
            const int kind = essence_projection(&percent, &essence);
            if (kind < 0) return s;
            const int d = rolled_dice(p);
            // The radius grows with the damage rolled: 200 gives 200 / 100 + 1 = 3.
            s = {kind, d, divide_random_round(d, 100) + 1};
            return s;
        }
        case 4: s = {projection_kind.slow, pick(20, 75, 20)}; break;
        case 6: s = {12, roll_dice(3, pick(4, 16, 4))}; break;
        case 7:
        case 9: s = {projection_kind.confuse, pick(20, 65, 20)}; break;
        case 11: s = {projection_kind.sleep, pick(20, 70, 20)}; break;
        case 13: s = {projection_kind.forget, roll_dice(pick(5, 20, 10), 8)}; break;
        case 16: case 17: case 18: case 19: case 20: case 21: s = {64, pick(20, 80, 40)}; break;
        case 22: s = {28, rolled_dice(p)}; break;
        case 23: s = {56, rolled_dice(p)}; break;
        // Power 0 does not stop a potion, unlike a mushroom; only a kind below 0 does.
        case 29: s = {projection_kind.haste, 0}; break;
        case 34: s = {projection_kind.heal, roll_dice(2, 8)}; break;
        case 35: s = {projection_kind.heal, roll_dice(4, 8)}; break;
        case 36: s = {projection_kind.heal, roll_dice(8, 8)}; break;
        case 37: s = {projection_kind.heal, roll_dice(10, 30)}; break;
        case 38: s = {projection_kind.heal, roll_dice(10, 70)}; break;
        case 39: s = {projection_kind.heal, roll_dice(15, 120)}; break;
        case 40: s = {45, roll_dice(pick(5, 24, 12), 12)}; break;
        case 56: s = {projection_kind.knowledge, 0, 10, true}; break;
        case 57: s = {projection_kind.knowledge, 0, 18, true}; break;
        case 58: s = {projection_kind.knowledge, 0, 6, true}; break;
        case 59: s = {projection_kind.empower, 30}; break;
        case 60: s = {projection_kind.empower, 150}; break;
        default: break;
    }
    return s;
}

struct burst {
    int kind = 7;
    int low = 0, high = 0;
};

// A device of the pack that may go off: a staff or wand with charges, a
// single rod with no timeout, a rod stack with one rod charged.
bool device_charged(const object_entry& o) {
    if (o.tval == tval.staff || o.tval == tval.wand) return o.pval1 > 0;
    const object_kind* k = object_kind_of(o);
    if (!k) return false;
    if (o.quantity <= 1) return o.timeout == 0;
    // With pval1 at 30 and the kind's pval at 10, the stack can go off while its timeout is 20 or
    // less, which leaves room for one more rod's recharge.
    return o.timeout <= o.pval1 - k->pval;
}

bool is_device(int t) { return t == tval.staff || t == tval.wand || t == tval.rod; }

}  // namespace

bool mushroom_burst_effect(int who, int y, int x, const object_entry* mushroom) {
    if (!mushroom) return false;
    burst b;
    switch (mushroom->sval) {
        case 0: case 2: case 3: b = {projection_kind.confuse, 20, 65}; break;
        case 1: b = {projection_kind.scare, 20, 65}; break;
        case 4: b = {projection_kind.sleep, 25, 75}; break;
        case 6: b = {12, 10, 30}; break;
        case 7: b = {12, 30, 150}; break;
        case 8: b = {12, 20, 60}; break;
        case 9: b = {12, 40, 150}; break;
        case 10: b = {12, 60, 250}; break;
        case 11: b = {projection_kind.polymorph, 40, 120}; break;
        case 14: b = {45, 0, 100}; break;
        default: b = {projection_kind.hurt, 5, 15}; break;
    }
    int power = 0;
    if (b.kind == projection_kind.hurt) {
        // The blend works in tenths of the dice: a roll of 8 gives 4 at blend 5, 8 at blend 10 and
        // 12 at blend 15.
        if (who != 0) power = divide_random_round(rolled_dice(*mushroom) * source_blend(who, b.low, b.high), 10);
    } else {
        power = source_blend(who, b.low, b.high);
    }
    // The blend is 0 for anybody but the player's throw and trap, so mushrooms from other sources
    // end here without a projection.
    if (power == 0) return false;
    const uint32_t flags = projection_flags.explode | projection_flags.affect_monsters | projection_flags.affect_player |
                           projection_flags.hidden | projection_flags.jump_to_target;
    // Radius 0 with source and target on the same grid keeps the burst to that one grid.
    return cast_projection(caster_of(who), 0, y, x, y, x, power, b.kind, flags, 0, 0);
}

bool potion_smash_effect(int who, int y, int x, const object_entry* potion) {
    if (!potion || !effect_reentry_ready || object_effect_depth > 0) return false;
    const smash s = potion_smash_for(who, *potion);
    if (s.kind < 0) return false;
    // Cleared only once the potion is known to have an effect, so a harmless one does not use up
    // the flag. It is not set again here: until other code does so, further smashes are refused.
    effect_reentry_ready = 0;
    int power = s.power;
    // A power of 60 becomes 80 from a trap and 20 when who is 0; throws and positive sources keep
    // 60.
    if (who == -2)
        power += power / 3;
    else if (who == 0)
        power /= 3;
    uint32_t flags = projection_flags.explode | projection_flags.affect_grids | projection_flags.affect_objects |
                     projection_flags.affect_monsters | projection_flags.affect_player |
                     projection_flags.jump_to_target;
    if (s.ragged) flags |= projection_flags.ragged;
    object_effect_depth++;
    const bool noticed = cast_projection(caster_of(who), s.radius, y, x, y, x, power, s.kind, flags, 0, 0);
    object_effect_depth--;
    // Only smashes by the player teach anything, and only when the effect was noticed.
    if (who < 0 && noticed) {
        // The learning calls need an object they may change, so they work on a copy and the
        // caller's potion stays as it was.
        object_entry copy = *potion;
        const object_kind* k = object_kind_of(copy);
        if (k && (k->memory & object_memory.aware)) {
            // A known flavor may teach more about the object. An unknown one is recognised each
            // time after a trap, but only one time in three after a throw.
            maybe_learn_object(&copy);
        } else if (k && (who == -2 || random_below(3) == 0)) {
            set_kind_recognised(&copy);
            char name[NAME_SIZE];
            plain_kind_name(name, sizeof name, copy.k_idx);
            message_printf("That was a Potion of %s that just exploded.", name);
        }
    }
    return noticed;
}

void pack_devices_discharge(int chance) {
    // Aiming the discharges replaces the player's target, so its grid is saved first; only a
    // monster target is worth restoring.
    const bool remembered = target_is_valid() && player->target_monster > 0;
    const int saved_y = player->target_y, saved_x = player->target_x;
    for (int slot = 0; slot < INVENTORY_SIZE; slot++) {
        const int16_t kind = inventory[static_cast<size_t>(slot)].k_idx;
        if (!kind || !is_device(inventory[static_cast<size_t>(slot)].tval)) continue;
        // Each item of a stack gets its own roll: three wands at chance 20 make three separate
        // tries. The quantity is read again on each pass because a discharge may change it.
        for (int i = 0; i < inventory[static_cast<size_t>(slot)].quantity; i++) {
            if (player->dead || player->leave_level) break;
            // An earlier discharge may have moved or used up the stack.
            object_entry& o = inventory[static_cast<size_t>(slot)];
            if (o.k_idx != kind) break;
            if (random_below(100) + 1 > chance || !device_charged(o)) continue;
            int32_t ty = player->pos_y, tx = player->pos_x;
            // Each discharge picks a new random direction around the player; ty and tx start on
            // the player's own grid.
            grid_near_angle(random_below(FULL_TURN), player->pos_y, player->pos_x, &ty, &tx);
            choose_grid_target(ty, tx);
            bool identified = false, used = false;
            device_object_effect(1, &o, &identified, &used, true);
            // A device that was not used, or whose slot now holds something else, must not be
            // charged for the discharge.
            if (!used || o.k_idx != kind) continue;
            if (identified) set_kind_recognised(&o);
            if (o.tval == tval.rod) {
                const object_kind* k = object_kind_of(o);
                // Each discharge adds one rod's recharge to the shared timeout, so two rods of
                // pval 10 take it from 0 to 20. The sum is capped because the field holds only 16
                // bits.
                o.timeout = static_cast<int16_t>(std::min<int>(o.timeout + (k ? k->pval : 0), INT16_MAX));
            } else {
                o.pval1--;
            }
            player->pending_window |= pending_window.inventory;
        }
        // The break inside the inner loop leaves only the current stack, so death or leaving the
        // level is tested again to stop the walk through the pack.
        if (player->dead || player->leave_level) break;
    }
    // The saved grid is targeted, not the monster itself, and only if the discharges left no valid
    // target.
    if (remembered && !target_is_valid()) choose_grid_target(saved_y, saved_x);
}
