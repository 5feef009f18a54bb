// The player stage of a projection, and the player's dodge of bolts.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/messages.h"
#include "core/random.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "magic/element_tests.h"
#include "magic/projection.h"
#include "magic/projection_hooks.h"
#include "magic/projection_kinds.h"
#include "magic/projection_stages.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "objects/floor_drops.h"
#include "state/object_record.h"
#include "player/experience.h"
#include "player/healing.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/grids.h"
#include "world/level_mapping.h"

namespace {

// Indexes into player->resist_flags, read through res(). Slots 0 to 3 have no name here: the code
// passes 0 for acid, 1 for lightning, 2 for fire and 3 for cold as plain numbers, both to
// element() and as subscripts, as in the cold case.
enum resist_index : size_t {
    R_POIS = 4, R_FEAR = 5, R_LIGHT = 6, R_DARK = 7, R_BLIND = 8, R_CONF = 9, R_SOUND = 10, R_SHARD = 11,
    R_NEXUS = 12, R_NETHER = 13, R_CHAOS = 14, R_DISEN = 15,
};
// Sums count rolls of 1 to sides, so dice(5, 8) gives 5 to 40. A count of zero gives 0.
int dice(int count, int sides) {
    int t = 0;
    for (int i = 0; i < count; i++) t += 1 + random_below(sides);
    return t;
}
bool res(size_t i) { return player->resist_flags[i] != 0; }
bool blind() { return player->counter_blind != 0; }
int save() { return player->ability_save; }

// Each flag is looked up by name in one table and must be tested against the matching race field:
// the behaviour names go with behaviour_flags, the kind names with kind_flags and the gen names
// with gen_flags.
constexpr uint32_t MORGUL_MAGIC = monster_flag(monster_behaviour_flag_names, "MORGUL_MAGIC");
constexpr uint32_t ARCHER = monster_flag(monster_behaviour_flag_names, "ARCHER");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");

// Carries one hit from projection_hits_player to the handlers. race stays null and caster 0 when
// no valid monster is behind the hit; rlev is then the dungeon level. d is the damage after skill
// and darkness cuts, and m is a signed terrain adjustment kept apart from it, because each kind
// decides whether to add it in full, by half or not at all.
struct player_hit {
    int caster = 0;  // a monster index, or 0
    const monster_kind* race = nullptr;
    int rlev = 0;
    int32_t d = 0;
    int32_t m = 0;
    char killer[80] = "an explosion";
};

// Negative amounts become 0, which matters because terrain can push d + m down. The result comes
// straight from damage_player; callers take true as the signal to skip further side effects.
bool hurt(const player_hit& h, int32_t amount, const char* text = nullptr) {
    return damage_player(std::max<int32_t>(0, amount), 0, text, h.killer);
}
// Sends damage through the elemental hook and does nothing if no hook is set. It returns nothing,
// so a caller that must stop after a fatal or level-ending hit has to look at player->leave_level
// itself.
void element(const player_hit& h, int e, int32_t amount, const char* text = nullptr) {
    if (projection_element_damage_hook) projection_element_damage_hook(e, std::max<int32_t>(0, amount), text, h.killer);
}
void blind_text(const char* text) {
    if (blind()) message_show(text);
}
// The armour factor 180 / (bonus + 180 + base), multiplied in first; a
// negative armour total counts as 0.
int32_t armoured(int64_t amount) {
    // The sum and the product are taken in 64 bits so that large values do not overflow before the
    // division. With 60 armour, an amount of 100 becomes 100 * 180 / 240 = 75; with none it stays
    // 100. A negative amount ends as 0.
    const int64_t armour = std::max<int64_t>(0, int64_t{player->armour_bonus} + player->armour_base);
    return static_cast<int32_t>(std::clamp<int64_t>(amount * 180 / (armour + 180), 0, INT32_MAX));
}
// Gives the arm-slot item if it can deflect something, or null when the slot is empty, holds
// something other than a shield, or the shield is slung on the back. Callers must test the pointer
// before reading base_armor.
const object_entry* shield() {
    const object_entry& o = inventory[static_cast<size_t>(inventory_slot.arm)];
    return (o.k_idx && o.tval == tval.shield && !player->shield_on_back) ? &o : nullptr;
}
// Without life_held the full drain applies. With it, one time in four the slight drain applies and
// otherwise nothing is lost. Kinds with other odds, such as 5, 25 and 56, write out their own
// version.
void drain_life(const player_hit& h, int32_t full, int32_t slight) {
    if (!player->life_held) {
        message_show("You feel your life draining away!");
        drain_skills(full, false);
    } else if (random_below(4) == 0) {
        message_show("You feel your life slipping away!");
        drain_skills(slight, false);
    } else {
        message_show("You keep hold of your life force!");
    }
    (void)h;
}

// False for a hit without a race, so callers may use it without checking for a monster first.
bool morgul(const player_hit& h) { return h.race && (h.race->behaviour_flags & MORGUL_MAGIC); }
// Matches the first 20 characters of the name, so a longer name with that start also counts, or
// else a unique race shown as 'W'. race->name is an offset into the shared name table, not a
// pointer.
bool sorcerer_or_ringwraith(const player_hit& h) {
    if (!h.race) return false;
    const char* name = monster_kind_names ? monster_kind_names + h.race->name : "";
    return std::strncmp(name, "Sauron, the Sorcerer", 20) == 0 || ((h.race->gen_flags & UNIQUE) && h.race->default_char == 'W');
}

// 1 plain poison, 2 draining, 3 also weakening, 4 and up with foul magic.
int poison_missile_strength(const player_hit& h) {
    // A race without the flag, or no race at all, gives 1, so everything below may read h.race
    // freely.
    if (!morgul(h)) return 1;
    // The archer test needs the live monster for its distance. Next to the player (distance 1) the
    // spell chance is not rolled; farther off, a spell_chance of 30 leaves 70 in 100 missiles
    // plain.
    const dungeon_monster* caster = h.caster > 0 ? monster_at_slot(h.caster) : nullptr;
    // An archer that misses its spell chance shoots a plain poisoned missile.
    if ((h.race->behaviour_flags & ARCHER) && caster && caster->distance > 1 &&
        random_below(100) + 1 > h.race->spell_chance) {
        return 1;
    }
    // Gives 1 to 5, so these casters can exceed the 4 that other races reach at best.
    if (sorcerer_or_ringwraith(h)) return 1 + random_below(5);
    // Gives 1 or 2, and above level 50 one time in three adds 2, making 3 or 4.
    return 1 + random_below(2) + ((h.rlev > 50 && random_below(3) == 0) ? 2 : 0);
}

// Builds a resistance q, turns it into an attack score x, and rolls seven effects against x. With
// e 150, no special states and a failed saving roll, q is 3 - 2 + 1 + 1 = 3 and x is 300 / 3 =
// 100; with mind strength q is 8 and x drops to 37. If no effect lands, the damage is cut to a
// third.
void psionic_force(player_hit& h) {
    // The cap of 150 limits the damage as well as the effect lengths computed from e.
    int32_t e = std::min<int32_t>(h.d, 150);
    const int s = save();
    int q = player->counter_mind_strength ? 8 : 3;
    if (player->counter_holy_aura) q += 2;
    if (random_below(100) < s) q += 2;
    // Each of these states that is active costs a point of resistance unless its own saving roll
    // succeeds; an inactive state makes no roll.
    for (int16_t state : {player->counter_berserk, player->counter_stun, player->counter_afraid})
        if (state && !(random_below(100) < s)) q -= 1;
    q -= 2;
    if (!player->counter_confused) q++;
    if (!player->counter_hallucinating) q++;
    // The penalties can bring q to zero or below, and it is the divisor of the next line.
    q = std::max(q, 1);
    const int x = 2 * e / q;
    // A saving ability of 0 would give random_below an empty range, so the range starts at 1.
    const int sv = std::max(1, s);
    // The rolls are made before any effect is applied, so one effect cannot sway another and the
    // shared message can come first. Free action decides whether the player can be slowed or held;
    // both cannot happen at once.
    const bool confuse = random_below(sv) < x, blinds = random_below(2 * sv) + 5 < x, scare = random_below(sv) + 2 < x;
    const bool slows = player->has_free_action && random_below(sv) + 10 < x;
    const bool holds = !player->has_free_action && random_below(sv) + 5 < x;
    const bool stuns = random_below(sv) + 5 < x, turn_lost = random_below(sv) + 5 < x;
    if (confuse || blinds || scare || slows || holds || stuns || turn_lost) {
        if (!blind()) message_show("Your mind is blasted by mental energy.");
        // An effect can land only if x is above 0, which needs e above 0, so the ranges here are
        // at least 1. For e 150 this adds 2 + 5 + (0 to 2), or 7 to 9.
        if (confuse) change_confusion(player->counter_confused + 2 + e / 30 + random_below(e / 20 - e / 30 + 1));
        if (blinds) change_blindness(player->counter_blind + 3 + e / 30 + random_below(e / 10 - e / 30 + 1), "You are blinded!");
        if (scare) change_fear(player->counter_afraid + 2 + e / 15 + random_below(e / 5 - e / 15 + 1));
        if (holds) change_paralysis(player->counter_paralyzed + 2 + e / 30 + random_below(e / 10 - e / 30 + 1));
        if (slows) change_slowness(player->counter_slow + 2 + e / 30 + random_below(e / 10 - e / 30 + 1));
        if (stuns) change_stun(player->counter_stun + 5 + e / 20 + random_below(e / 10 - e / 20 + 1));
        if (turn_lost) {
            message_show("You lose control of your body for a moment!");
            const int energy = std::max<int>(0, player->turn_energy);
            // Takes 1 to 25 energy, with the upper limit lowered to what the player has. With 10
            // energy the loss is 1 to 10, and the result does not go below 0.
            player->turn_energy = static_cast<int16_t>(std::max(0, energy - (random_below(std::min(25, std::max(1, energy))) + 1)));
        }
    } else {
        e /= 3;
        // The message is held back when the remaining damage would use up the player's hit points.
        if (e < player->hp_now) message_show("You resist the mental attack!");
    }
    blind_text("Your mind is hit by mental energy!");
    // Here the damage comes last, after the side effects, unlike the many cases in handle that
    // hurt first and add effects only if hurt returns false.
    hurt(h, e);
}

// Picks the effect by kind number; kinds without a case do nothing. The usual pattern is a message
// for a blind player, a reduction by resistance, the damage, and then side effects if hurt
// returned false. Some kinds apply their effects before the damage, so the order inside a case
// matters. Many random ranges carry a + 1 or a max with 1 to keep them from being empty.
void handle(player_hit& h, int kind) {
    const int32_t d = h.d, m = h.m;
    const int32_t power = character_power();
    switch (kind) {
        case 1: {
            if (!d) break;
            const int32_t x = armoured(int64_t{d} + m);
            const bool crush = random_below(3) == 0;
            // The stun grows with half the damage left after armour, up to 40 added per hit.
            if (crush) change_stun(player->counter_stun + std::min<int32_t>(40, x / 2));
            const char* text = crush ? (blind() ? "You are crushed by a boulder!" : "You are crushed!")
                                     : (blind() ? "You are hit by a boulder." : "You are hit.");
            hurt(h, x, text);
            // One time in three the boulder stays on the player's grid, at a level midway between
            // the dungeon and the thrower: 10 and 20 give 15.
            if (random_below(3) == 0) put_boulder_at(player->pos_y, player->pos_x, (player->dungeon_level + h.rlev) / 2);
            break;
        }
        case 2: case 3: {
            const bool shot = kind == 2;
            // The first of two chances to avoid the hit, based on the armour bonus. At rlev 30 the
            // roll is 10 to 89, so a bonus of 50 turns away 40 rolls in 80, while a bonus of 10 or
            // less turns away none.
            if (random_below(h.rlev + 50) + 10 < player->armour_bonus) {
                if (!blind()) message_show(shot ? "A sling shot glances off your armor." : "A missile glances off your armor.");
                break;
            }
            const object_entry* s = shield();
            // The second chance is base_armor in 48, so a shield with 12 stops a quarter of the
            // missiles that reach it.
            if (s && random_below(48) < s->base_armor) {
                if (!blind()) message_show(shot ? "A sling shot ricochets off your shield." : "A missile ricochets off your shield.");
                break;
            }
            if (shot) {
                // Armour is applied to d alone and the terrain adjustment is added afterwards.
                // With d 60, 60 armour and m -6 this gives 45 - 6 = 39. If armour leaves nothing,
                // the terrain bonus cannot revive the hit.
                const int32_t x = armoured(d);
                if (!x) break;
                const int32_t y = x + m;
                if (!hurt(h, y, blind() ? "You are hit by a sling shot." : "You are hit.")) {
                    // Stun and cuts are rolled separately, one in four each, so a single shot can
                    // cause both, one or neither.
                    if (random_below(4) == 0) change_stun(player->counter_stun + std::min<int32_t>(30, y / 3));
                    if (random_below(4) == 0) change_cuts(player->counter_cut + y / 3);
                }
            } else {
                // Unlike the sling shot, the terrain adjustment goes in before armour and is
                // scaled with the rest.
                const int32_t x = armoured(int64_t{d} + m);
                if (!hurt(h, x, blind() ? "You are hit by an arrow!" : "You are hit.") && random_below(3) == 0) {
                    change_cuts(player->counter_cut + x / 2);
                }
            }
            break;
        }
        case 4: case 5: {
            int32_t dam = d + m;
            const object_entry* s = shield();
            // The shield test applies to the plain missile of kind 4; kind 5 passes it by.
            if (kind == 4 && s && random_below(36) < s->base_armor) {
                message_show("A missile ricochets off your shield.");
                break;
            }
            if (!dam) break;
            int strength = 0;
            // Kind 4 keeps strength 0, which ends the case right after the damage.
            if (kind == 5) strength = poison_missile_strength(h);
            // From strength 4 up, armour does not reduce the missile.
            if (strength < 4) dam = armoured(dam);
            if (hurt(h, dam, blind() ? "You are hit by a missile." : "You are hit.") || strength == 0) break;
            if (strength == 4) message_show("Foul magics assault body and mind!");
            const bool r1 = res(R_POIS), r2 = player->counter_res_pois != 0;
            // Two separate protections are weighed: with neither, the poison takes hold; with
            // exactly one, it does so if the player is not yet poisoned; with both, it does
            // nothing.
            if (!r1 && !r2) {
                // A fresh poisoning is heavier than a top-up. With d 30 a healthy player gets 18
                // to 48, while one already poisoned gets 1 to 10 more.
                change_poison(player->counter_poisoned +
                              (player->counter_poisoned ? 1 + random_below((d + 2) / 3) : d / 2 + 3 + random_below(d + 1)));
            } else if (r1 != r2 && !player->counter_poisoned) {
                change_poison(1 + random_below((d + 2) / 3));
            }
            if (strength >= 2) {
                // life_held helps in just one case in four here, far less than in drain_life. With
                // power 500 and rlev 30 the heavy drain is (5 + 30) * 2 = 70 and the light one 30.
                if (!player->life_held || random_below(4) < 3) {
                    message_show("You feel your life draining away!");
                    drain_skills((power / 100 + h.rlev) * 2, false);
                } else {
                    message_show("You feel your life slipping away!");
                    drain_skills(h.rlev + 2 * (power / 1000), false);
                }
            }
            if (strength >= 3 && projection_decrease_stat_hook) {
                for (int stat = 0; stat < STAT_COUNT; stat++) projection_decrease_stat_hook(stat, 1, nullptr);
                // The stats feed the bonuses, so the pending bit is set once after the loop.
                player->pending_update |= pending_update.bonuses;
            }
            break;
        }
        case 6:
            // An animal's attack of this kind gives a message to a blind player and no damage.
            if (h.race && (h.race->kind_flags & ANIMAL)) blind_text("You have been spat upon.");
            else {
                blind_text("You are struck by a whip!");
                hurt(h, d + m);
            }
            break;
        case 7: hurt(h, d); break;
        case 8: blind_text("You are hit by acid!"); element(h, 0, d + m); break;
        case 9: blind_text("You are hit by lightning!"); element(h, 1, d + m); break;
        case 10: blind_text("You are hit by fire!"); element(h, 2, d + m); break;
        case 11: {
            blind_text("You are hit by cold!");
            element(h, 3, d + m);
            // The chill below is an extra for casters with the morgul flag. leave_level is read
            // here because element() does not report how the hit ended, and immunity to cold
            // blocks the chill altogether.
            if (player->leave_level || !morgul(h) || player->immunity_flags[3]) break;
            const bool r1 = player->resist_flags[3] != 0, r2 = player->counter_res_cold != 0;
            if (r1 && r2) break;
            // With both protections the chill has already been stopped; with exactly one it gets
            // through one time in three.
            if (r1 != r2 && random_below(3) != 0) break;
            // A single roll picks one of three outcomes, each with its own damage threshold and
            // protection. At d 60, for example, only the first can happen, so two rolls in three
            // have no effect.
            const int r = random_below(3);
            if (d >= 50 && r == 0 && !player->sustain_flags[STAT_CON]) {
                if (projection_decrease_stat_hook) projection_decrease_stat_hook(STAT_CON, 1, "A deadly chill seeps into your bones.");
            } else if (d >= 150 && r == 1 && !player->life_held) {
                message_show("A deadly chill withers your lifeforce.");
                drain_skills((power / 100 + h.rlev) * 2, false);
            } else if (d >= 200 && r == 2 && (!player->has_free_action || !res(R_FEAR) || !player->life_held)) {
                message_show("A deadly chill drives daggers into your soul!");
                // This branch is entered if at least one of the three protections is missing, so
                // each part tests its own again.
                if (!player->has_free_action) change_paralysis(player->counter_paralyzed + 2 + random_below(2));
                if (!res(R_FEAR)) change_fear(player->counter_afraid + 4 + random_below(5));
                if (!player->life_held) drain_skills((5 * h.rlev + power / 50) * 2, false);
            }
            break;
        }
        case 12: {
            int32_t e = d + m / 2;
            blind_text("You are hit by poison!");
            const bool r1 = res(R_POIS), r2 = player->counter_res_pois != 0;
            // The two protections stack: 90 becomes 30 with one and 10 with both.
            if (r1) e = divide_random_round(e, 3);
            if (r2) e = divide_random_round(e, 3);
            if (!hurt(h, e)) {
                if (!r1 && !r2) {
                    // For a player not yet poisoned, d 30 gives 5 + 10 + (0 to 20), or 15 to 35.
                    change_poison(player->counter_poisoned +
                                  (player->counter_poisoned ? random_below(d / 2) : 5 + d / 3 + random_below(d - d / 3 + 1)));
                } else if (r1 != r2 && d > 100 && !player->counter_poisoned) {
                    // A single protection holds up to d 100; above that a healthy player is still
                    // poisoned by a fixed 10.
                    message_show("The venom breaks through your resistance!");
                    change_poison(player->counter_poisoned + 10);
                }
                if (morgul(h)) {
                    // The first save decides between fainting and a lesser outcome. At d 100 the
                    // roll is 0 to 69, so a save of 50 succeeds 50 times in 70; a second, harder
                    // roll up to d + 19 then decides on blindness.
                    if (random_below(d / 2 + 20) < save()) {
                        if (!res(R_BLIND) && random_below(d + 20) >= save()) {
                            message_show("The deadly vapor blinds you!");
                            change_blindness(player->counter_blind + 8 + random_below(9));
                        }
                    } else {
                        message_show("The deadly vapor overwhelms you, and you faint away!");
                        // Free action shortens the faint to 1 instead of preventing it; without it
                        // the player gets 2 to 4.
                        change_paralysis(player->counter_paralyzed + (player->has_free_action ? 1 : 2 + random_below(3)));
                    }
                }
            }
            break;
        }
        case 13: {
            blind_text("You are hit by plasma!");
            // Rounding up gives both halves the same size: a total of 51 deals 26 as lightning and
            // 26 as fire, each open to its own elemental handling.
            const int32_t half_d = (d + m + 1) / 2;
            element(h, 1, half_d);
            element(h, 2, half_d);
            break;
        }
        case 15:
            blind_text("You are hit by something sharp!");
            element(h, 3, d + m);
            if (!res(R_SHARD) && random_below(2) == 0) change_cuts(player->counter_cut + dice(5, 8));
            if (!res(R_SOUND) && random_below(3) == 0) change_stun(player->counter_stun + 1 + random_below((d + m) / 50 + 5));
            break;
        case 21: case 24: {
            const bool light = kind == 21;
            int32_t e = d + m / 2;
            blind_text("You are hit by something!");
            // Light and dark share this code. The matching resistance or the ethereal state halves
            // the damage and also rules out the blindness.
            if (!res(light ? R_LIGHT : R_DARK) && !player->counter_res_ethereal) {
                if (!blind() && !res(R_BLIND)) {
                    // With e 80 this adds 3 + 10 + (0 to 10), or 13 to 23. A player who is already
                    // blind is not blinded further.
                    change_blindness(player->counter_blind + 3 + e / 8 + random_below(e / 4 - e / 8 + 1));
                    message_show(light ? "You are blinded by the flash!" : "Everything goes black!");
                }
            } else {
                e = divide_random_round(e, 2);
            }
            hurt(h, e);
            break;
        }
        case 26: {
            int32_t e = d + m / 2;
            blind_text("You are hit by something confusing!");
            // Resistance trades the confusion for halved damage. Without it, e 40 adds 12 to 22.
            if (!res(R_CONF)) change_confusion(player->counter_confused + 2 + e / 4 + random_below(e / 2 - e / 4 + 1));
            else e = divide_random_round(e, 2);
            hurt(h, e);
            break;
        }
        case 29:
            blind_text("You are hit by something strange!");
            if (!hurt(h, d)) change_slowness(player->counter_slow + 2 + random_below(std::max(1, d / 15)));
            break;
        case 31:
            blind_text("You are hit by a shock wave!");
            if (!hurt(h, d + m)) {
                if (!res(R_SOUND)) change_stun(player->counter_stun + 1 + random_below((d + m) / 10 + 5));
                mark_projection_grid();
            }
            break;
        case 32: {
            const int32_t e = d + m;
            blind_text("You are hit by water!");
            // The chance of side effects grows with the damage: e 100 passes for 99 rolls in 200,
            // and above 200 the roll cannot fail.
            if (!hurt(h, e) && random_below(200) + 1 < e) {
                if (!res(R_SOUND) && random_below(2) == 0) change_stun(player->counter_stun + 1 + random_below(e / 10 + 5));
                if (!res(R_CONF) && random_below(3) == 0) change_confusion(player->counter_confused + 2 + e / 25);
            }
            break;
        }
        case 33:
            blind_text("You are buffeted by winds!");
            if (!hurt(h, d)) {
                // Resistance to confusion does not block the dizziness outright but lets one case
                // in six through.
                if (random_below(200) + 1 < d && (!res(R_CONF) || random_below(6) == 0)) {
                    message_show("You are spun until dizzy!");
                    change_confusion(player->counter_confused + 2 + random_below(2));
                }
                mark_projection_grid();
            }
            break;
        case 30:
            blind_text("Gravity buckles around you!");
            if (!hurt(h, d)) {
                // Gravity of 20 or less has no side effects; at d 100 they follow 80 times in 100.
                if (random_below(std::max(1, d)) + 1 > 20) {
                    change_slowness(player->counter_slow + 2 + random_below(3));
                    if (!res(R_SOUND)) change_stun(player->counter_stun + 1 + random_below(std::max(1, std::min(20, d / 10))));
                }
                mark_projection_grid();
            }
            break;
        case 40: {
            blind_text("You are hit by something strange!");
            const int32_t e = res(R_NEXUS) ? divide_random_round(d, 2) : d;
            if (!hurt(h, e)) mark_projection_grid();
            break;
        }
        case 41: {
            int32_t e = d + m / 2;
            blind_text("You are hit by nether!");
            if (res(R_NETHER)) e = divide_random_round(e, 2);
            else drain_life(h, (power / 100 + h.rlev) * 2, h.rlev + 2 * (power / 1000));
            hurt(h, e);
            break;
        }
        case 42: {
            int32_t e = d + m / 2;
            blind_text("You are hit by chaos!");
            const bool r = res(R_CHAOS);
            if (r) e = divide_random_round(e, 2);
            else {
                // The effects use d rather than e, so terrain does not change them: d 40 adds 10
                // to 20. Confusion has its own resistance, while hallucination is stopped by chaos
                // resistance alone.
                if (!res(R_CONF)) change_confusion(player->counter_confused + d / 4 + random_below(d / 2 - d / 4 + 1));
                change_hallucination(player->counter_hallucinating + d / 4 + random_below(d / 2 - d / 4 + 1));
            }
            if (!hurt(h, e) && !r && random_below(2) == 0) {
                drain_life(h, 5 * h.rlev + 2 * (power / 100), h.rlev + 2 * (power / 1000));
            }
            break;
        }
        case 43: {
            blind_text("You are hit by something strange!");
            int32_t e = d;
            if (!res(R_DISEN)) {
                // Resistance swaps the disenchantment for halved damage, so the player suffers one
                // or the other.
                if (projection_disenchant_hook) projection_disenchant_hook(d);
            } else {
                e = divide_random_round(e, 2);
            }
            hurt(h, e);
            break;
        }
        case 45: blind_text("You are hit by something!"); hurt(h, d + m); break;
        case 53: case 55:
            blind_text("You are hit by a doomspell!");
            if (!hurt(h, d + m)) change_stun(player->counter_stun + 10 + random_below(41));
            break;
        case 59: {
            blind_text("You feel spores all around you...");
            const int32_t e = d + m / 2;
            if (!hurt(h, e)) {
                // Both protections together are needed to stop the spores' poison; one alone
                // changes nothing.
                if (!(res(R_POIS) && player->counter_res_pois)) change_poison(player->counter_poisoned + 1 + random_below(std::max(1, 2 * e)));
                // Sources of level 9 or below cannot cause disease; at rlev 30 it follows 21 times
                // in 30.
                if (random_below(std::max(1, h.rlev)) + 1 > 9 && projection_disease_hook) {
                    projection_disease_hook(2 * e + random_below(e + 1));
                }
            }
            break;
        }
        case 60:
            if (random_below(100) >= save() && projection_lose_memories_hook) projection_lose_memories_hook("Your memories fade away.");
            // This save is rolled apart from the one above, so a player can lose memories, skills,
            // both or neither.
            if (random_below(100) >= save()) {
                message_show("You forget some of your past experiences.");
                drain_skills(2 * (power / 100), false);
            }
            break;
        case 64: {
            if (random_below(100) < save()) {
                message_show("You resist the curse!");
                break;
            }
            const int x = std::max(1, d / 3);
            // The first pick is in 0 to 3, so at least one affliction is tried. Later picks come
            // from 0 to 15 and continue the loop one time in four. A pick blocked by a protection
            // still uses up its turn.
            int pick = random_below(4);
            do {
                switch (pick) {
                    case 0: if (!player->has_free_action) change_slowness(player->counter_slow + 5 + random_below(x)); break;
                    case 1: if (!res(R_CONF)) change_confusion(player->counter_confused + 5 + random_below(x)); break;
                    case 2: if (!res(R_FEAR)) change_fear(player->counter_afraid + 8 + random_below(std::max(1, d / 2))); break;
                    default: if (!res(R_SOUND)) change_stun(player->counter_stun + 5 + random_below(x)); break;
                }
                pick = random_below(16);
            } while (pick < 4);
            break;
        }
        case 14: {
            int32_t v = d + m;
            blind_text("You are hit by hellfire!");
            // Two thirds of the damage go through fire before dark resistance is considered, and
            // the remaining third is dealt below. With v 90 that is 60 and 30; with the resistance
            // v shrinks to 30, so the second part becomes 10.
            element(h, 2, 2 * v / 3);
            if (!res(R_DARK) && !player->counter_res_ethereal) {
                if (!blind() && !res(R_BLIND)) {
                    change_blindness(player->counter_blind + 4 + random_below(5));
                    message_show("You are blinded!");
                }
            } else {
                v = divide_random_round(v, 3);
            }
            // The level sets how far the roll can beat the save. At rlev 40 it is 0 to 49, so a
            // save of 50 or more keeps the visions out.
            if (!hurt(h, divide_random_round(v, 3)) && random_below(std::max(1, 5 * h.rlev / 4)) >= save()) {
                if (!res(R_FEAR) || !res(R_CHAOS) || !res(R_CONF)) {
                    message_show("Visions of hell invade your mind!");
                    if (!res(R_FEAR)) change_fear(player->counter_afraid + 10 + random_below(11));
                    if (!res(R_CHAOS)) change_hallucination(player->counter_hallucinating + 40 + random_below(41));
                }
                if (!res(R_CONF)) change_confusion(player->counter_confused + 15 + random_below(16));
            }
            break;
        }
        case 25: {
            int32_t e = d + m / 2;
            blind_text("You feel a deadly blackness surround you!");
            if (res(R_DARK) || player->counter_res_ethereal) {
                e = divide_random_round(e, 2);
            } else {
                change_blindness(player->counter_blind + 5 + e / 4 + random_below(e / 2 - e / 4 + 1));
                message_show("Darkness blots out your vision!");
            }
            if (hurt(h, e)) break;
            // v is the strength of the curse and drives the chain of effects below: e 400 at rlev
            // 50 gives 200. The product is taken in 64 bits, and the strongest casters have at
            // least 175.
            int64_t v = int64_t{e} * h.rlev / 100;
            if (sorcerer_or_ringwraith(h)) v = std::max<int64_t>(v, 175);
            // Fires if a roll below v exceeds the threshold, and each success cuts v to two thirds
            // for the later calls; a failure leaves it alone. From 200, three successes leave 133,
            // 88 and 58, after which the threshold of 100 is out of reach. Reordering the calls
            // would therefore change the odds of the later effects.
            auto fires = [&v](int above) {
                if (v <= 0 || random_below(static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX))) <= above) return false;
                v = 2 * v / 3;
                return true;
            };
            if (fires(20)) {
                if (!res(R_FEAR)) {
                    if (!player->has_free_action) {
                        change_paralysis(player->counter_paralyzed + 2 + random_below(3));
                        message_show("You are paralyzed with fear!");
                    } else if (random_below(3) == 0) {
                        change_paralysis(player->counter_paralyzed + 1);
                        message_show("You are paralyzed with fear!");
                    }
                    // v has already been cut by fires() here, so the fear is drawn from the
                    // reduced strength.
                    change_fear(player->counter_afraid + random_below(static_cast<int32_t>(std::max<int64_t>(1, v))));
                }
            }
            if (fires(40)) {
                const bool r1 = res(R_POIS), r2 = player->counter_res_pois != 0;
                if (!r1 && !r2) {
                    message_show("A hideous corpse-scent pervades the air...");
                    change_poison(player->counter_poisoned + 11 + random_below(std::max(1, e)));
                } else if (r1 != r2) {
                    message_show("A nasty corpse-scent pervades the air...");
                    change_poison(player->counter_poisoned + 6 + random_below(std::max(1, e / 3)));
                }
            }
            if (fires(80)) {
                if (!player->life_held) {
                    message_show("You feel your life draining away!");
                    drain_skills((power / 100 + 2 * h.rlev) * 2, false);
                } else if (random_below(2) == 0) {
                    message_show("You feel your life slipping away!");
                    drain_skills((power / 1000 + h.rlev) * 2, false);
                }
            }
            // fires() stands first so that v shrinks even when the player resists. The hook gets 0
            // here instead of the damage that kind 43 passes.
            if (fires(100) && !res(R_DISEN)) {
                message_show("You feel a force attacking the magic around you.");
                if (projection_disenchant_hook) projection_disenchant_hook(0);
            }
            // This needs both a successful fires() and a failed save against the reduced v.
            if (fires(120) && random_below(static_cast<int32_t>(std::max<int64_t>(1, v))) >= save() &&
                projection_lose_memories_hook) {
                projection_lose_memories_hook("The blackness invades your mind; your memories fade away.");
            }
            if (fires(160)) {
                message_show("Out of the uttermost shadow leaps a perilous blade!");
                // The first blade marks the player with the affliction; later ones drain skills
                // instead, and experience is clamped after that loss.
                if (!player->black_breath_afflicted) {
                    message_typed_sound(msg_type_212, 200, "You feel the Black Breath slowly draining you of life...");
                    player->black_breath_afflicted = 1;
                } else {
                    message_typed_sound(msg_type_212, 200, "You feel the Black Breath sucking away your lifeforce!");
                    drain_skills(power / 20, false);
                    clamp_experience();
                }
            }
            break;
        }
        case 27: {
            int32_t e = d + m / 2;
            blind_text("You are blasted by sound.");
            if (!res(R_SOUND)) {
                // The chance rises with e, and from 300 up the side effects are certain for an
                // unresisting player.
                if (random_below(300) < e) {
                    if (!res(R_CONF)) change_confusion(player->counter_confused + 1 + random_below(std::max(1, std::min(21, e / 20))));
                    change_stun(player->counter_stun + 1 + random_below(std::min(35, e / 3 + 5)));
                    if (random_below(std::max(1, e)) >= save()) {
                        message_show("The noise shatters your wits, and you struggle to recover.");
                        // Removes up to just under half of e from the player's energy, and stops
                        // at 0.
                        player->turn_energy = static_cast<int16_t>(std::max(0, player->turn_energy - random_below(std::max(1, e / 2))));
                    }
                }
            } else {
                e = divide_random_round(e, 2);
            }
            if (!hurt(h, e) && projection_damage_carried_hook) {
                // When resisted, e has already been halved and is now cut to a third for the
                // carried objects: 120 becomes 60 and then 20, so the hook gets 2 and 20 instead
                // of 12 and 120.
                const int32_t part = res(R_SOUND) ? e / 3 : e;
                projection_damage_carried_hook(cold_can_destroy, std::min<int32_t>(40, part / 10), part);
            }
            break;
        }
        case 28: {
            int32_t e = d + m;
            const object_entry* s = shield();
            // The shield reduces e before the cuts are worked out, so it lessens both wound and
            // damage: 90 becomes 60, with 60 added to the cuts if shards are not resisted.
            if (s && random_below(24) < s->base_armor) e = 2 * e / 3;
            blind_text("You are hit by something sharp!");
            if (!res(R_SHARD)) change_cuts(player->counter_cut + e);
            else e = divide_random_round(e, 2);
            if (!hurt(h, e) && projection_damage_carried_hook) {
                const int32_t part = res(R_SHARD) ? e / 3 : e;
                projection_damage_carried_hook(cold_can_destroy, std::min<int32_t>(30, part / 15), part);
            }
            break;
        }
        case 34: {
            const int32_t e = d + m;
            blind_text("You are enveloped in a storm!");
            // Half the power lands directly, and the rest comes as separately rolled elements.
            // With e 100 that is 50, then lightning for 100 one time in three or else 25, and an
            // even chance each of 25 cold and 25 acid.
            if (hurt(h, e / 2)) break;
            if (random_below(3) == 0) element(h, 1, e, "You are struck by lightning!");
            else element(h, 1, e / 4);
            if (random_below(2) == 0) element(h, 3, e / 4, random_below(3) == 0 ? "You are bombarded with hail." : "You are blasted by freezing winds.");
            if (random_below(2) == 0) element(h, 0, e / 4, "You are drenched by acidic rain.");
            if (random_below(2) == 0 && !res(R_CONF)) change_confusion(player->counter_confused + random_below(6));
            // The elements may have ended the player's stay since hurt returned, so leave_level is
            // checked before the grid is marked.
            if (!player->leave_level) mark_projection_grid();
            break;
        }
        case 44: {
            blind_text("You are hit by something strange!");
            if (hurt(h, d)) break;
            // Five results in ten drain skills, four lower one stat and one lowers the whole set.
            const int r = 1 + random_below(10);
            // The words are indexed by stat number, so their order must follow that of the stats.
            static const char* const words[STAT_COUNT] = {"strong", "bright", "wise", "agile", "hale", "beautiful"};
            auto lower = [](int stat) {
                int16_t& v = player->stat_now[static_cast<size_t>(stat)];
                // Takes a stat to three quarters, rounded down, but not below 3: 18 becomes 13 and
                // 4 becomes 3.
                v = static_cast<int16_t>(std::max(3, v * 3 / 4));
            };
            if (r <= 5) {
                message_show("You feel life has clocked back.");
                drain_skills((power / 100 + h.rlev) * 2, false);
            } else if (r <= 9) {
                const int stat = random_below(STAT_COUNT);
                message_format_flush("You're not as %s as you used to be...", words[stat]);
                lower(stat);
                player->pending_update |= pending_update.bonuses;
            } else {
                message_show("You're not as powerful as you used to be...");
                for (int stat = 0; stat < STAT_COUNT; stat++) lower(stat);
                player->pending_update |= pending_update.bonuses;
            }
            break;
        }
        case 54: {
            // f is a percentage of the damage. If the first blend gives 40 the player takes 60
            // percent; in realm 4 a second blend of 20 raises that to 80, so 50 damage becomes 40.
            int f = 100 - skill_blend(SKILL_HOLY_ALLIANCE, 0, 100);
            if (player->realm == 4) f += skill_blend(SKILL_SPELLCASTING, 0, 50);
            blind_text("You are hit by something!");
            hurt(h, static_cast<int32_t>(int64_t{f} * (d + m / 2) / 100));
            break;
        }
        case 56: {
            blind_text("You are hit by life-draining energies!");
            // n counts the protections, and the damage is divided by n + 1: 90 becomes 45 with one
            // and 30 with both.
            const int n = (res(R_NETHER) ? 1 : 0) + (player->life_held ? 1 : 0);
            const int32_t e = (d + m / 2) / (n + 1);
            if (hurt(h, e)) break;
            // Each protection adds 25 percent to the chance of escaping the drain; with none the
            // roll cannot succeed.
            if (random_below(100) < 25 * n) message_show("You keep hold of your life force!");
            else if (n == 0) {
                message_show("You feel your life draining away!");
                drain_skills(3 * e + 2 * (power / 50), false);
            } else {
                message_show("You feel your life slipping away!");
                drain_skills(e + 2 * (power / 500), false);
            }
            break;
        }
        case 68: psionic_force(h); break;
        case 80: change_slowness(player->counter_slow + 10); break;
        // The kinds from here on deal no damage. They use d as the size of a benefit or, like 80
        // and 89, apply a fixed change.
        case 88: heal_player(d); break;
        case 89: change_haste(player->counter_haste + 5); break;
        case 130:
            // At d 100 this succeeds 99 times in 400 and adds 100 / 20 + 1 = 6; the amount added
            // is capped at 10.
            if (random_below(400) + 1 < d) {
                change_self_knowledge(player->counter_self_knowledge + std::min(10, d / 20 + 1),
                                      "You begin to know yourself a little better...");
            }
            break;
        case 131: train_random_skills(int32_t{100} * d); break;
        default: break;
    }
}

}  // namespace

// Runs the hit in a fixed order: find the source, cut the damage by skill and darkness, let
// terrain dodge or adjust it, then pass it to handle. Returns false if the grid is outside the
// level, is not marked -1, or the player ducks behind cover. It returns true even for a kind with
// no player stage, which still interrupts the player.
bool projection_hits_player(int caster, int y, int x, int damage, int kind, uint32_t) {
    if (!grid_in_level(y, x) || cave_monster_index[y][x] != -1) return false;
    player_hit h;
    const dungeon_monster* c = caster > 0 ? monster_at_slot(caster) : nullptr;
    // The race number is checked against the table size before it is used as an index. If the
    // check fails, the hit keeps its default killer text and takes the dungeon level.
    if (c && c->race > 0 && c->race < size_limits.monster_races) {
        h.caster = caster;
        h.race = &monster_kind_list[c->race];
        h.rlev = h.race->level;
        format_monster_name(h.killer, sizeof h.killer, *c, monster_name_mode.assume_seen | monster_name_mode.indefinite_article);
    } else {
        h.rlev = player->dungeon_level;
    }
    // The scaling is done in 64 bits and narrowed only after the clamp below.
    int64_t d = damage;
    if (kind == 21) d = d * (100 - skill_blend(SKILL_HOLY_ALLIANCE, 0, 33)) / 100;
    if (kind == 24 || kind == 25) d = d * (100 - skill_blend(SKILL_BLOOD_DOMINION, 0, 33)) / 100;
    // Darkness around the player weakens hits from monsters alone, by a third of its percentage:
    // 60 percent takes a fifth, so 100 becomes 80.
    if (h.caster && player_grid_dark()) d -= d * surrounding_darkness_percent(1) / 300;
    // The cap of 1600 holds before terrain is added, and the lower bound leaves room for d + m in
    // 32 bits.
    d = std::clamp<int64_t>(d, INT32_MIN / 2, 1600);
    h.d = static_cast<int32_t>(d);
    const int f = cave_feat[y][x];
    if (f == feat.rubble) {
        // Ducking happens before anything else takes effect, so a successful roll avoids the whole
        // hit and the interruption too.
        if (random_below(10) == 0) {
            message_show("You duck behind a boulder!");
            return false;
        }
        h.m = -h.d / 10;
    } else if (f == feat.trees) {
        // The chance to duck starts at 1 in 20 and improves with the skill, reaching 1 in 6 if the
        // blend gives its full 14.
        if (random_below(20 - skill_blend(SKILL_NATURE_LORE, 0, 14)) == 0) {
            message_show("You duck behind a tree!");
            return false;
        }
        h.m = -h.d / 10;
    } else if (f == feat.water) {
        // Water weakens the fire kinds by a quarter, strengthens kinds 32 and 34 by half, and adds
        // a tenth to the others. Kinds that ignore m in handle are unaffected.
        if (kind == 10 || kind == 13 || kind == 14) h.m = -h.d / 4;
        else if (kind == 32 || kind == 34) h.m = h.d / 2;
        else h.m = h.d / 10;
    } else if (f == feat.lava) {
        if (kind == 11 || kind == 15 || kind == 32 || kind == 34) h.m = -h.d / 4;
        else if (kind == 10 || kind == 13 || kind == 14) h.m = h.d / 4;
    }
    // The kind's stage mask has the final say on whether handle runs at all.
    if (projection_kind_stages(kind) & projection_stage.player) handle(h, kind);
    interrupt_player(1);
    return true;
}

// On a dodge the target is moved to its mirror image beyond the player, so the bolt keeps its
// direction: from 10 aimed at 14 it now aims at 2 * 14 - 10 = 18. The target is left untouched
// when the result is false, including for a missing monster or null pointer.
bool player_sidesteps_bolt(int monster, int source_y, int source_x, int* target_y, int* target_x) {
    const dungeon_monster* m = monster_at_slot(monster);
    if (!m || !target_y || !target_x) return false;
    // Closer monsters are harder to dodge: distance 1 gives 150 and distance 5 gives 50.
    int base = 300 / (m->distance + 1);
    if (m->visibility == 0) base += 100;
    const int level = (m->race > 0 && m->race < size_limits.monster_races) ? monster_kind_list[m->race].level : 0;
    const int value = projection_dodge_value_hook ? projection_dodge_value_hook(70) : 0;
    // With base 50, level 10 and a value of 35, the player dodges for rolls 0 to 29 out of 60,
    // which is half the time. A value of 5 or less, including the 0 used without a hook, cannot
    // succeed.
    if (value <= random_below(base + level) + 5) return false;
    *target_y = 2 * *target_y - source_y;
    *target_x = 2 * *target_x - source_x;
    message_show("You nimbly dodge aside.");
    return true;
}
