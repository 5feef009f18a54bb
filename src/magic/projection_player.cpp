// The player stage of a projection, and the player's dodge of bolts.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "core/random.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "magic/element_tests.h"
#include "magic/projection.h"
#include "magic/projection_hooks.h"
#include "magic/projection_kinds.h"
#include "magic/projection_stages.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "objects/floor_drops.h"
#include "objects/object_record.h"
#include "player/experience.h"
#include "player/healing.h"
#include "player/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/grids.h"
#include "world/level_mapping.h"

namespace {

enum resist_index : size_t {
    R_POIS = 4, R_FEAR = 5, R_LIGHT = 6, R_DARK = 7, R_BLIND = 8, R_CONF = 9, R_SOUND = 10, R_SHARD = 11,
    R_NEXUS = 12, R_NETHER = 13, R_CHAOS = 14, R_DISEN = 15,
};
int dice(int count, int sides) {
    int t = 0;
    for (int i = 0; i < count; i++) t += 1 + random_below(sides);
    return t;
}
bool res(size_t i) { return player->resist_flags[i] != 0; }
bool blind() { return player->counter_blind != 0; }
int save() { return player->ability_save; }

constexpr uint32_t MORGUL_MAGIC = monster_flag(monster_behaviour_flag_names, "MORGUL_MAGIC");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");

struct player_hit {
    int caster = 0;  // a monster index, or 0
    const monster_kind* race = nullptr;
    int rlev = 0;
    int32_t d = 0;
    int32_t m = 0;
    char killer[80] = "an explosion";
};

bool hurt(const player_hit& h, int32_t amount, const char* text = nullptr) {
    return damage_player(std::max<int32_t>(0, amount), 0, text, h.killer);
}
void element(const player_hit& h, int e, int32_t amount, const char* text = nullptr) {
    if (projection_element_damage_hook) projection_element_damage_hook(e, std::max<int32_t>(0, amount), text, h.killer);
}
void blind_text(const char* text) {
    if (blind()) message_show(text);
}
// The armour factor 180 / (bonus + 180 + base), multiplied in first; a
// negative armour total counts as 0.
int32_t armoured(int64_t amount) {
    const int64_t armour = std::max<int64_t>(0, int64_t{player->armour_bonus} + player->armour_base);
    return static_cast<int32_t>(std::clamp<int64_t>(amount * 180 / (armour + 180), 0, INT32_MAX));
}
const object_entry* shield() {
    const object_entry& o = inventory[static_cast<size_t>(inventory_slot.arm)];
    return (o.k_idx && o.tval == tval.shield && !player->shield_on_back) ? &o : nullptr;
}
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

void handle(player_hit& h, int kind) {
    const int32_t d = h.d, m = h.m;
    const int32_t power = character_power();
    switch (kind) {
        case 1: {
            if (!d) break;
            const int32_t x = armoured(int64_t{d} + m);
            const bool crush = random_below(3) == 0;
            if (crush) change_stun(player->counter_stun + std::min<int32_t>(40, x / 2));
            const char* text = crush ? (blind() ? "You are crushed by a boulder!" : "You are crushed!")
                                     : (blind() ? "You are hit by a boulder." : "You are hit.");
            hurt(h, x, text);
            if (random_below(3) == 0) put_boulder_at(player->pos_y, player->pos_x, (player->dungeon_level + h.rlev) / 2);
            break;
        }
        case 2: case 3: {
            const bool shot = kind == 2;
            if (random_below(h.rlev + 50) + 10 < player->armour_bonus) {
                if (!blind()) message_show(shot ? "A sling shot glances off your armor." : "A missile glances off your armor.");
                break;
            }
            const object_entry* s = shield();
            if (s && random_below(48) < s->base_armor) {
                if (!blind()) message_show(shot ? "A sling shot ricochets off your shield." : "A missile ricochets off your shield.");
                break;
            }
            if (shot) {
                const int32_t x = armoured(d);
                if (!x) break;
                const int32_t y = x + m;
                if (!hurt(h, y, blind() ? "You are hit by a sling shot." : "You are hit.")) {
                    if (random_below(4) == 0) change_stun(player->counter_stun + std::min<int32_t>(30, y / 3));
                    if (random_below(4) == 0) change_cuts(player->counter_cut + y / 3);
                }
            } else {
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
            if (kind == 4 && s && random_below(36) < s->base_armor) {
                message_show("A missile ricochets off your shield.");
                break;
            }
            if (!dam) break;
            int strength = 0;
            if (kind == 5) {
                const bool morgul = h.race && (h.race->behaviour_flags & MORGUL_MAGIC);
                if (!morgul) strength = 1;
                else strength = 1 + random_below(2) + ((h.rlev > 50 && random_below(3) == 0) ? 2 : 0);
            }
            if (strength < 4) dam = armoured(dam);
            if (hurt(h, dam, blind() ? "You are hit by a missile." : "You are hit.") || strength == 0) break;
            if (strength == 4) message_show("Foul magics assault body and mind!");
            const bool r1 = res(R_POIS), r2 = player->counter_res_pois != 0;
            if (!r1 && !r2) {
                change_poison(player->counter_poisoned +
                              (player->counter_poisoned ? 1 + random_below((d + 2) / 3) : d / 2 + 3 + random_below(d + 1)));
            } else if (r1 != r2 && !player->counter_poisoned) {
                change_poison(1 + random_below((d + 2) / 3));
            }
            if (strength >= 2) {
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
                player->pending_update |= pending_update.bonuses;
            }
            break;
        }
        case 6:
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
        case 11: blind_text("You are hit by cold!"); element(h, 3, d + m); break;
        case 12: {
            int32_t e = d + m / 2;
            blind_text("You are hit by poison!");
            const bool r1 = res(R_POIS), r2 = player->counter_res_pois != 0;
            if (r1) e = divide_random_round(e, 3);
            if (r2) e = divide_random_round(e, 3);
            if (!hurt(h, e)) {
                if (!r1 && !r2) {
                    change_poison(player->counter_poisoned +
                                  (player->counter_poisoned ? random_below(d / 2) : 5 + d / 3 + random_below(d - d / 3 + 1)));
                } else if (r1 != r2 && d > 100 && !player->counter_poisoned) {
                    message_show("The venom breaks through your resistance!");
                    change_poison(player->counter_poisoned + 10);
                }
            }
            break;
        }
        case 13: {
            blind_text("You are hit by plasma!");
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
            if (!res(light ? R_LIGHT : R_DARK) && !player->counter_res_ethereal) {
                if (!blind() && !res(R_BLIND)) {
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
            if (!hurt(h, e) && random_below(200) + 1 < e) {
                if (!res(R_SOUND) && random_below(2) == 0) change_stun(player->counter_stun + 1 + random_below(e / 10 + 5));
                if (!res(R_CONF) && random_below(3) == 0) change_confusion(player->counter_confused + 2 + e / 25);
            }
            break;
        }
        case 33:
            blind_text("You are buffeted by winds!");
            if (!hurt(h, d)) {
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
                if (!(res(R_POIS) && player->counter_res_pois)) change_poison(player->counter_poisoned + 1 + random_below(std::max(1, 2 * e)));
                if (random_below(std::max(1, h.rlev)) + 1 > 9 && projection_disease_hook) {
                    projection_disease_hook(2 * e + random_below(e + 1));
                }
            }
            break;
        }
        case 60:
            if (random_below(100) >= save() && projection_lose_memories_hook) projection_lose_memories_hook("Your memories fade away.");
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
        case 80: change_slowness(player->counter_slow + 10); break;
        case 88: heal_player(d); break;
        case 89: change_haste(player->counter_haste + 5); break;
        case 130:
            if (random_below(400) + 1 < d) {
                change_self_knowledge(player->counter_self_knowledge + std::min(10, d / 20 + 1),
                                      "You begin to know yourself a little better...");
            }
            break;
        case 131: train_random_skills(int32_t{100} * d); break;
        default: break;  // stand-in: the remaining kinds' player effects come with the player effect module.
    }
}

}  // namespace

bool projection_hits_player(int caster, int y, int x, int damage, int kind, uint32_t) {
    if (!grid_in_level(y, x) || cave_monster_index[y][x] != -1) return false;
    player_hit h;
    const dungeon_monster* c = caster > 0 ? monster_at_slot(caster) : nullptr;
    if (c && c->race > 0 && c->race < size_limits.monster_races) {
        h.caster = caster;
        h.race = &monster_kind_list[c->race];
        h.rlev = h.race->level;
        format_monster_name(h.killer, sizeof h.killer, *c, monster_name_mode.assume_seen | monster_name_mode.indefinite_article);
    } else {
        h.rlev = player->dungeon_level;
    }
    int64_t d = damage;
    if (kind == 21) d = d * (100 - skill_blend(SKILL_HOLY_ALLIANCE, 0, 33)) / 100;
    if (kind == 24 || kind == 25) d = d * (100 - skill_blend(SKILL_BLOOD_DOMINION, 0, 33)) / 100;
    if (h.caster && player_grid_dark()) d -= d * surrounding_darkness_percent(1) / 300;
    d = std::clamp<int64_t>(d, INT32_MIN / 2, 1600);
    h.d = static_cast<int32_t>(d);
    const int f = cave_feat[y][x];
    if (f == feat.rubble) {
        if (random_below(10) == 0) {
            message_show("You duck behind a boulder!");
            return false;
        }
        h.m = -h.d / 10;
    } else if (f == feat.trees) {
        if (random_below(20 - skill_blend(SKILL_NATURE_LORE, 0, 14)) == 0) {
            message_show("You duck behind a tree!");
            return false;
        }
        h.m = -h.d / 10;
    } else if (f == feat.water) {
        if (kind == 10 || kind == 13 || kind == 14) h.m = -h.d / 4;
        else if (kind == 32 || kind == 34) h.m = h.d / 2;
        else h.m = h.d / 10;
    } else if (f == feat.lava) {
        if (kind == 11 || kind == 15 || kind == 32 || kind == 34) h.m = -h.d / 4;
        else if (kind == 10 || kind == 13 || kind == 14) h.m = h.d / 4;
    }
    if (projection_kind_stages(kind) & projection_stage.player) handle(h, kind);
    interrupt_player(1);
    return true;
}

bool player_sidesteps_bolt(int monster, int source_y, int source_x, int* target_y, int* target_x) {
    const dungeon_monster* m = monster_at_slot(monster);
    if (!m || !target_y || !target_x) return false;
    int base = 300 / (m->distance + 1);
    if (m->visibility == 0) base += 100;
    const int level = (m->race > 0 && m->race < size_limits.monster_races) ? monster_kind_list[m->race].level : 0;
    const int value = projection_dodge_value_hook ? projection_dodge_value_hook(70) : 0;
    if (value <= random_below(base + level) + 5) return false;
    *target_y = 2 * *target_y - source_y;
    *target_x = 2 * *target_x - source_x;
    message_show("You nimbly dodge aside.");
    return true;
}
