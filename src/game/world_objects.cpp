/*
 * Runs one turn's worth of upkeep for objects and for a few slow timers of the player. Worn gear
 * comes first, then everything carried, then the objects lying on the level, followed by random
 * teleports, the nexus field, recall, the level feeling and the weather. The first two passes
 * report whether the player survived, and a death stops the rest of the turn. The steps share the
 * global player record and mostly request redraws through its pending flags. Several timeouts run
 * only on turns divisible by 30.
 */
#include "game/world_objects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/quarks.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "game/interface_commands.h"
#include "state/options.h"
#include "state/play_state.h"
#include "magic/carried_harm.h"
#include "magic/displacement.h"
#include "magic/element_tests.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/object_senses.h"
#include "magic/player_effects.h"
#include "magic/weather.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "player/experience.h"
#include "player/forecast.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/generate.h"
#include "world/level_mapping.h"
#include "world/map_services.h"

namespace {

constexpr int NAME_SIZE = 160;
constexpr int GUARDIAN_SUB_TYPE = 4;
constexpr int ELECTRIC_ARTIFACT = 152;
constexpr int PESTILENCE_EGO = 13;
constexpr int DREAD_EGO = 35;
constexpr int MIND_ATTACK_KIND = 68;
constexpr int TORCH_FADES = 1499;
constexpr int RESIST_POISON = 4;
constexpr int RESIST_FEAR = 5;
constexpr int FEELING_DANGEROUS = 2;
constexpr int DRUID = 3;
constexpr int STATUS_TIME = 6;
constexpr int MAX_DEPTH = 127;

bool disturbing(option_id o) { return option_on(o); }

// The buffer must hold NAME_SIZE bytes, as its real size is not passed.
void name_of(char* out, const object_entry& o) { format_object_name(out, NAME_SIZE, &o, 0, 0); }

// Types that wear and wield: their timeouts run on every thirtieth turn only.
bool worn_type(int t) { return tval_is_wearable(t); }

// The rods of a stack still charging, given its summed timeout.
int rods_charging(const object_entry& o, int per_rod) {
    // Also keeps a recharge time of 0 away from the division below.
    if (per_rod <= 0 || o.timeout <= 0) return 0;
    if (o.quantity <= 1) return 1;
    // The timeout is a sum over the stack, so dividing and rounding up gives the rods still
    // charging. With 10 turns per rod and a timeout of 25, (25 + 9) / 10 = 3. The stack size caps
    // the result.
    return std::min<int>((o.timeout + per_rod - 1) / per_rod, o.quantity);
}

// A missing kind gives 0, which recharge_rods takes to mean that no recharge is needed.
int kind_pval(const object_entry& o) {
    const object_kind* k = object_kind_of(o);
    return k ? k->pval : 0;
}

// One step of a rod stack's recharge; true when fewer rods charge afterwards.
bool recharge_rods(object_entry& o) {
    // The recharge time of one rod comes from the kind, not from the object. Callers come here
    // only with a timeout above 0.
    const int t = kind_pval(o);
    if (t <= 0) {
        o.timeout = 0;
        return true;
    }
    const int before = rods_charging(o, t);
    // Every charging rod takes off one, so a stack recharges in parallel. With 10 per rod and a
    // timeout of 21, three rods charge and 18 is left; 18 is no more than 2 * 10, so one rod has
    // finished.
    o.timeout = static_cast<int16_t>(std::max(0, o.timeout - before));
    // Fewer charge now exactly when what is left fits in one rod less.
    return o.timeout <= (before - 1) * t;
}

struct worn_walk {
    // Collected over all slots so that the equipment window is requested once, after the walk.
    bool equipment_changed = false;
};

// One tick of a worn light's fuel, with its messages.
void burn_worn_light(object_entry& o, uint32_t f3, worn_walk& w) {
    // Fuel at 0 or below ends the work here, so a light that has burnt out does not repeat its
    // message each turn.
    if (!(o.flags3 & object_flags3.LIT) || (f3 & object_flags3.NO_FUEL) || o.pval1 <= 0) return;
    o.pval1--;
    const int f = o.pval1;
    if (f > 99) {
        // With plenty of fuel the window is refreshed on every twentieth count; below 100 it is
        // refreshed on each tick.
        if (f % 20 == 0) w.equipment_changed = true;
        // Tested for equality, so the message and the new light radius come once, as the fuel
        // passes this value.
        if (o.sval == 0 && f == TORCH_FADES) {
            if (disturbing(option_id::disturb_state)) interrupt_player(0);
            message_printf("%s", "Your torch fades.");
            player->pending_update |= pending_update.light_radius;
        }
    } else if (f > 0) {
        w.equipment_changed = true;
        // Warns at 90, 80 and so on down to 10.
        if (f % 10 == 0) {
            if (disturbing(option_id::disturb_minor)) interrupt_player(0);
            message_printf("%s", "Your light is growing faint.");
        }
    } else if (player->counter_blind) {
        // While the player is blind the last unit of fuel is put back, so the light goes out, with
        // its message, once sight has returned.
        o.pval1 = 1;
    } else {
        interrupt_player(0);
        message_printf("%s", "Your light has gone out!");
        player->pending_update |= pending_update.light_radius;
        w.equipment_changed = true;
    }
}

void feed_on_soul(const object_entry& o) {
    // Falls by 1 to 3 for each such item worn. A positive timer therefore gives a few turns of
    // peace; from 0 the next call always goes below.
    player->gear_drain_timer = static_cast<int16_t>(player->gear_drain_timer - (1 + random_below(3)));
    if (player->gear_drain_timer >= 0) return;
    if (random_below(3) == 0) {
        char name[NAME_SIZE], text[NAME_SIZE + 40];
        name_of(name, o);
        format_bounded(text, sizeof text, "Your %s is feeding on your soul!", name);
        damage_player(roll_dice(6, 6), 0, text, "a weapon feeding on your soul");
    }
    // Reset whether or not the soul was fed on, so the chance of one in three comes up again on
    // the next call.
    player->gear_drain_timer = 0;
}

void learn_by_wearing(object_entry& o, int slot, worn_walk& w) {
    const object_kind* k = object_kind_of(o);
    // Kinds already known are left out; for the others there is one chance in 200 per turn.
    if (!k || (k->memory & object_memory.aware) || random_below(200) != 0) return;
    pseudo_identify_object(&o, slot, 1, 0);
    // The same flag is tested again because the call above may have set it. Experience is given
    // only if the kind became known just now.
    if (k->memory & object_memory.aware) {
        const int32_t square = k->level * k->level;
        message_printf("%s", "Your experience rises.");
        // A quarter of the squared level, but at least 1: level 2 gives 1, level 3 gives 9 / 4 =
        // 2, level 10 gives 25.
        award_experience(square <= 7 ? 1 : square / 4, -1);
    }
    w.equipment_changed = true;
}

void murderous_item(const object_entry& o) {
    if (random_below(2) != 0) return;
    // Damage runs from 1 to the square root of the current hit points, so 100 hit points risk at
    // most 10.
    const int d = 1 + random_below(integer_sqrt(player->hp_now));
    const bool electric = o.artifact_idx == ELECTRIC_ARTIFACT;
    const char* verb = electric ? "electrocutes you"
                       : tval_is_weapon(o.tval) || tval_is_launcher(o.tval) ? "attacks you"
                                                                             : "is crushing you";
    char name[NAME_SIZE];
    name_of(name, o);
    message_printf("Your %s %s!", name, verb);
    if (electric)
        shock_damage_player(d, 0, nullptr, "a murderous item");
    else
        damage_player(d, 0, nullptr, "a murderous item");
}

void cursed_brand(const object_entry& o, uint32_t f1) {
    const object_flag1_bits& b = object_flags1;
    // The order of the groups is the order of the cases in the switch below, and the two must
    // change together. Paired flags count as one group.
    const bool groups[5] = {(f1 & b.BRAND_ACID) != 0, (f1 & b.BRAND_ELEC) != 0,
                            (f1 & (b.BRAND_FIRE | b.BRAND_FLAME)) != 0, (f1 & b.BRAND_COLD) != 0,
                            (f1 & (b.BRAND_POIS | b.BRAND_VENOM)) != 0};
    // Packs the numbers of the groups present to the front, so that one of them can be drawn with
    // equal chance.
    int present[5];
    int count = 0;
    for (int g = 0; g < 5; g++)
        if (groups[g]) present[count++] = g;
    if (count == 0 || random_below(15) != 0) return;
    const int h = player->hp_now;
    // Damage lies between a ninth and a third of the current hit points. With 90, it is 10 +
    // random_below(30 - 10 + 1), that is 10 to 30.
    const int d = h / 9 + random_below((h + 2) / 3 - h / 9 + 1);
    char name[NAME_SIZE];
    plain_kind_name(name, sizeof name, o.k_idx);
    switch (present[random_below(count)]) {
        case 0:
            message_printf("Acid drips from your %s!", name);
            acid_damage_player(d, 0, nullptr, "an acidic weapon");
            break;
        case 1:
            message_printf("Your %s shocks you!", name);
            shock_damage_player(d, 0, nullptr, "an electric weapon");
            break;
        case 2:
            message_printf("Your %s burns you!", name);
            fire_damage_player(d, 0, nullptr, "a burning weapon");
            break;
        case 3:
            message_printf("Your %s freezes you!", name);
            cold_damage_player(d, 0, nullptr, "a freezing weapon");
            break;
        default:
            // Either form of resistance stops the poison entirely, and without a message.
            if (player->resist_flags[RESIST_POISON] || player->counter_res_pois) break;
            // The message is left out while poison is already at work, though the 20 turns are
            // still added.
            if (!player->counter_poisoned) message_printf("Your %s poisons you!", name);
            change_poison(player->counter_poisoned + 20);
            break;
    }
}

void cursed_slays(const object_entry& o, uint32_t f1) {
    const object_flag1_bits& b = object_flags1;
    struct slay_row {
        uint32_t flags;
        uint32_t mask;
        const char* words;
    };
    // Slaying and killing dragons share a row, so an item with both issues one challenge to them.
    const slay_row rows[] = {
        {b.SLAY_ANIMAL, 0x80, "animals"},       {b.SLAY_EVIL, 0x40, "evil"},
        {b.SLAY_UNDEAD, 0x20, "undead"},        {b.SLAY_DEMON, 0x10, "demons"},
        {b.SLAY_ORC, 0x1, "orcs and ogres"},    {b.SLAY_TROLL, 0x2, "trolls"},
        {b.SLAY_GIANT, 0x4, "giants"},          {b.SLAY_DRAGON | b.KILL_DRAGON, 0x8, "dragons"},
    };
    uint32_t any = 0;
    for (const slay_row& r : rows) any |= r.flags;
    // One roll covers the whole item. When it succeeds, every slay the item has goes off in the
    // same turn.
    if (!(f1 & any) || random_below(30) != 0) return;
    char name[NAME_SIZE];
    plain_kind_name(name, sizeof name, o.k_idx);
    for (const slay_row& r : rows)
        if (f1 & r.flags) item_challenges_monsters(r.mask, name, r.words);
}

void dread_ego(int slot) {
    if (player->counter_paralyzed || random_below(4) != 0) return;
    char name[NAME_SIZE];
    // The name is taken before the item can be removed, since the slot may hold something else or
    // nothing afterwards.
    plain_kind_name(name, sizeof name, inventory[static_cast<size_t>(slot)].k_idx);
    // Reached on one turn in four, so the item vanishes on about one turn in 80.
    if (random_below(20) == 0) {
        message_printf("The %s you are wearing has vanished!", name);
        adjust_pack_count(slot, -1);
        settle_pack_slot(slot);
        return;
    }
    message_printf("Your %s attacks your mind!", name);
    strike_grid_area(0, 0, player->pos_y, player->pos_x, player->power / 2 + 25, MIND_ATTACK_KIND);
}

// Step 1; false when the player died.
bool worn_objects() {
    worn_walk w;
    for (int slot = inventory_slot.weapon; slot <= inventory_slot.quiver_last; slot++) {
        object_entry& o = inventory[static_cast<size_t>(slot)];
        if (!o.k_idx) continue;
        uint32_t f1 = 0, f2 = 0, f3 = 0;
        // f1 to f3 hold the full flags of the item, while tests on o.flags3 look at the object's
        // own word. The two are not interchangeable.
        all_object_flags(o, &f1, &f2, &f3);
        if (o.tval == tval.light) burn_worn_light(o, f3, w);
        if (player->gear_soulsteal && (f3 & object_flags3.SOULSTEAL)) feed_on_soul(o);
        if (tval_is_jewellery(o.tval)) learn_by_wearing(o, slot, w);
        if (player->gear_drains_hp && (f3 & object_flags3.DRAIN_HP)) murderous_item(o);
        // Leaves the loop and does not return, so that an equipment change noted so far still
        // reaches the window flag below.
        if (player->dead) break;
        if (o.flags3 & object_flags3.LIGHT_CURSE) {
            cursed_brand(o, f1);
            if (player->dead) break;
            cursed_slays(o, f1);
        }
        if (o.ego_idx == PESTILENCE_EGO && random_below(10) == 0 && player->hp_now > 19) {
            // A local copy, because disease_player takes the strength by address.
            int power = player->power / 2 + 5;
            disease_player(&power);
        } else if (o.ego_idx == DREAD_EGO) {
            dread_ego(slot);
        }
        if (player->dead) break;
    }
    if (w.equipment_changed) player->pending_window |= pending_window.equipment;
    return !player->dead;
}

// The harms of the harmful junk, in the order they are applied.
struct junk_harms {
    // Gathered from all the junk in the pack, so each kind of harm strikes once a turn however
    // many pieces carry it.
    bool acid = false, elec = false, fire = false, cold = false, disenchant = false, drain = false, curse = false;
};

// Makes the piece and its kind known, then reads its flags as harms: a resistance bit here brings
// on the matching damage, SANCTUARY drains charges and BLESSED curses equipment.
void note_junk_harms(object_entry& o, junk_harms& h) {
    set_kind_recognised(&o);
    set_object_identified(&o);
    const object_flag2_bits& b = object_flags2;
    h.acid |= (o.flags2 & b.RES_ACID) != 0;
    h.elec |= (o.flags2 & b.RES_ELEC) != 0;
    h.fire |= (o.flags2 & b.RES_FIRE) != 0;
    h.cold |= (o.flags2 & b.RES_COLD) != 0;
    h.disenchant |= (o.flags2 & b.RES_DISEN) != 0;
    h.drain |= (o.flags2 & b.SANCTUARY) != 0;
    h.curse |= (o.flags3 & object_flags3.BLESSED) != 0;
}

// Step 2; false when the player died.
bool pack_recharge() {
    bool inventory_changed = false;
    junk_harms harms;
    bool any_harm = false;
    for (object_entry& o : inventory) {
        if (!o.k_idx) continue;
        if (o.timeout > 0) {
            if (o.tval == tval.rod) {
                // The window is refreshed when the number of charging rods drops, not on each
                // tick.
                if (recharge_rods(o)) inventory_changed = true;
                // The notice waits until the whole stack is ready.
                if (o.timeout == 0) notice_recharged_object(o);
            } else if (!worn_type(o.tval) || turn % 30 == 0) {
                // Things that are worn or wielded count down on every thirtieth turn, so a timeout
                // of 10 lasts about 300 turns; other objects count down each turn.
                o.timeout--;
                if (o.timeout == 0) {
                    notice_recharged_object(o);
                    inventory_changed = true;
                }
            }
        }
        if (o.tval == tval.junk && o.sval == GUARDIAN_SUB_TYPE && (o.flags3 & object_flags3.LIGHT_CURSE)) {
            note_junk_harms(o, harms);
            any_harm = true;
            inventory_changed = true;
        }
    }
    // Applied after the walk, as these calls can damage, drain or curse carried things while the
    // loop would still be going over them.
    if (any_harm) {
        if (harms.acid) damage_carried_objects(acid_can_destroy, 30, 70);
        if (harms.elec) damage_carried_objects(elec_can_destroy, 30, 100);
        if (harms.fire) damage_carried_objects(fire_can_destroy, 30, 80);
        if (harms.cold) damage_carried_objects(cold_can_destroy, 30, 90);
        if (harms.disenchant) magical_disenchant(0);
        if (harms.drain) drain_pack_charges(0);
        if (harms.curse) curse_equipment(player->power);
    }
    if (inventory_changed) player->pending_window |= pending_window.inventory;
    return !player->dead;
}

// Step 3.
void level_objects() {
    if (!object_list) return;
    const bool slow_tick = turn % 30 == 0;
    // Slot 0 is not visited. Empty slots in between have no kind and are passed over.
    for (int i = 1; i < object_list_size; i++) {
        object_entry& o = object_list[i];
        if (!o.k_idx) continue;
        if (slow_tick && o.timeout > 0) {
            // Rods on the floor share the thirtieth-turn rhythm, unlike carried ones, which
            // recharge every turn.
            if (o.tval == tval.rod)
                recharge_rods(o);
            else
                o.timeout--;
        }
        if (o.tval == tval.light && (o.flags3 & object_flags3.LIT)) {
            uint32_t f1 = 0, f2 = 0, f3 = 0;
            all_object_flags(o, &f1, &f2, &f3);
            if (f3 & object_flags3.NO_FUEL) continue;
            if (o.pval1 > 0) o.pval1--;
            // A floor light is put out when its fuel is gone, and no message is given.
            if (o.pval1 <= 0) o.flags3 &= ~object_flags3.LIT;
        }
    }
}

void recall() {
    if (player->counter_charged_air <= 0) return;
    player->counter_charged_air--;
    // Acts on the turn the count reaches 0. The test at the top then keeps it from acting again.
    if (player->counter_charged_air != 0) return;
    interrupt_player(0);
    play_sound(msg_tplevel);
    if (player->dungeon_level > 0) {
        message_printf("%s", "You feel yourself yanked upwards!");
        player->dungeon_level = 0;
    } else {
        message_printf("%s", "You feel yourself yanked downwards!");
        // The clamp sends a player who has never been below to level 1, and nobody deeper than
        // 127.
        player->dungeon_level = static_cast<int16_t>(std::clamp<int>(player->deepest_level, 1, MAX_DEPTH));
    }
    player->leave_level = 1;
}

void level_feeling_due() {
    if (player->dungeon_level <= 0 || player->leave_level || !feeling_pending) return;
    // Perception shortens the wait from 1500 turns by as much as 1000. A blend of 400 means 1100
    // turns after arrival.
    if (turn - level_start_turn < 1500 - skill_blend(SKILL_PERCEPTION, 0, 1000)) return;
    // Cleared before the announcement, so one level gives its feeling once.
    feeling_pending = 0;
    announce_level_feeling(1);
    player->pending_redraw |= pending_redraw.depth;
    if (level_feeling == FEELING_DANGEROUS && !player->resist_flags[RESIST_FEAR] && !player->counter_afraid)
        change_fear(25);
    interrupt_player(0);
}

void weather() {
    if (player->weather_timer > 0) player->weather_timer--;
    // While the lock counts down, the weather timer above keeps running but no change can happen,
    // not even on the turn the lock reaches 0.
    if (player->counter_weather_lock > 0) {
        player->counter_weather_lock--;
        return;
    }
    if (player->weather_timer > 0) return;
    const int b = weather_timer_base(player->dungeon_level);
    // The next wait is between b and 2 * b turns; at depth 0 that is 300 to 600.
    player->weather_timer = static_cast<int16_t>(b + random_below(b + 1));
    // The change is made for every player, since the call comes first; just the messages below are
    // kept for druids.
    if (!weather_change(0, 0, 0) || player->realm != DRUID) return;
    if (player->dungeon_level == 0) {
        if (disturbing(option_id::disturb_minor)) interrupt_player(0);
        message_printf("%s", "The weather is changing.");
        predict_weather(100);
    } else if (random_below(player->dungeon_level + 5) < skill_blend(SKILL_NATURE_LORE, 0, 100)) {
        message_printf("%s", "You feel a change in the weather.");
        if (disturbing(option_id::disturb_minor)) interrupt_player(0);
    }
}

}  // namespace

int weather_timer_base(int depth) {
    // Deeper levels get shorter waits. Depth 64 gives 300 and depth 65 gives 270; the two steps
    // below add up, so 90 gives 180 and 95 gives 150.
    int b = depth < 65 ? 300 : depth < 75 ? 270 : depth < 85 ? 240 : 210;
    if (depth >= 90) b -= 30;
    if (depth >= 95) b -= 30;
    return b;
}

void notice_recharged_object(const object_entry& o) {
    const char* inscription = o.inscription ? quark_text(o.inscription) : nullptr;
    // An inscription containing "!!" is how the player asks for this notice; without it the
    // recharge passes silently.
    if (!inscription || !std::strstr(inscription, "!!")) return;
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, &o, 0, 0);
    message_printf(o.quantity > 1 ? "Your %s are recharged." : "Your %s is recharged.", name);
    interrupt_player(0);
}

void process_world_second_half() {
    if (player->dead) return;
    // The second pass is skipped when the first one reports death.
    if (!worn_objects() || !pack_recharge()) return;
    level_objects();
    if (player->teleports_randomly && random_below(100) == 0) {
        random_teleport_player(40, true, false);
        message_printf("%s", "Your equipment whisks you about!");
        interrupt_player(0);
    }
    if (player->counter_nexus_field) {
        nexus_scramble_player(-1, -1, player->nexus_field_strength);
        // Runs down by one a turn, with the strength passed on unchanged.
        change_nexus_field(player->counter_nexus_field - 1, player->nexus_field_strength);
    }
    if (player->dead) return;
    // Recall goes before the level feeling, which stays silent once leave_level is set.
    recall();
    level_feeling_due();
    weather();
    map_refresh_status_item(STATUS_TIME);
}
