/*
 * Resolves one turn of digging or disarming and tells the command whether to go on. Both commands
 * get a grid from begin_direction_command, attack a monster standing there first, then pass the
 * grid to a routine whose result goes to end_direction_action: true lets a counted command repeat,
 * false stops it. Confusion can change the direction after the first test, so the routines check
 * the grid again. A dug-out grid goes through dissolve_wall_grid before anything is dropped on it.
 */
#include "game/digging.h"

#include <algorithm>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/terrain.h"
#include "objects/chests.h"
#include "game/doors.h"
#include "game/movement.h"
#include "state/options.h"
#include "game/melee.h"
#include "game/play_stand_ins.h"
#include "state/play_state.h"
#include "monsters/monster_stand_ins.h"
#include "objects/chest_traps.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/gen_support.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/trap_list.h"
#include "state/traps.h"

// Called while the trap still holds its list slot, so the index can be used during the call. True
// means something was salvaged and selects the matching message.
bool (*salvage_disarmed_trap_hook)(int y, int x, int trap) = nullptr;

namespace {

constexpr int GOLDEN_PILLAR_COINS = 7;

bool remembered(int y, int x) { return grid_in_level(y, x) && (cave_info[y][x] & cave_flags.remembered); }

void flush_on_failure() {
    if (option_on(option_id::flush_failure)) request_input_flush(1);
}

}  // namespace

// Trees are accepted by feature number, whatever their flags say.
bool can_tunnel_grid(int y, int x) {
    if (!remembered(y, x)) {
        message_show("You see nothing there.");
        return false;
    }
    const uint32_t flags = grid_feature_flags(y, x);
    if (!(flags & (TF_ROCK | TF_DOOR_CLOSED)) && cave_feat[y][x] != feat.trees) {
        message_show("You see nothing there to tunnel.");
        return false;
    }
    return true;
}

bool dissolve_wall_grid(int y, int x) {
    if (grid_feature_flags(y, x) & TF_PERMANENT) return false;
    play_sound(msg_dig);
    // Forgets the old wall. Until the mark is set again, remembered() is false here and
    // can_tunnel_grid answers that nothing is seen.
    cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.remembered);
    set_grid_feature(y, x, neighbor_floor_feat(y, x));
    player->pending_update |= pending_update.view | pending_update.monsters;
    return true;
}

namespace {

struct digger_name {
    char name[80];
    const char* ending;
};

// The ending is glued to "make" in no_impression, so a wielded weapon "makes" no impression.
digger_name wielded_digger() {
    digger_name d{};
    const object_entry& w = inventory[inventory_slot.weapon];
    if (w.k_idx) {
        plain_kind_name(d.name, sizeof d.name, w.k_idx);
        d.ending = "s";
    } else {
        std::snprintf(d.name, sizeof d.name, "bare hands");
        d.ending = "";
    }
    return d;
}

// The no-impression message of a dig; false.
bool no_impression(const char* what) {
    const digger_name d = wielded_digger();
    flush_on_failure();
    message_printf("Your %s make%s no impression on the %s.", d.name, d.ending, what);
    return false;
}

bool finished_tunnel() {
    message_show("You have finished the tunnel.");
    return false;
}

// Runs after the grid has been dissolved. Loose rock gives way to a random object, announced only
// if a pile exists and the grid is in sight; other rubble leaves a boulder half the time.
void removed_rubble(int y, int x) {
    if (cave_loose_rock(y, x)) {
        remove_trap_kind(y, x, TRAP_LOOSE_ROCK);
        put_random_object_at(y, x, false, false, false);
        if (grid_pile_top(y, x) && (cave_info[y][x] & cave_flags.seen)) message_show("You have found something!");
    } else if (random_below(2) == 0) {
        put_boulder_at(y, x, player->dungeon_level);
    }
}

}  // namespace

// True means another turn could help; finishing, refusal and hopeless digging return false. Except
// for rubble, each roll adds the same number that no_impression uses as its limit, because at or
// below that skill no roll could succeed. The roll stands to the left of dissolve_wall_grid, so
// terrain changes only after it has succeeded.
bool tunnel_into_grid(int y, int x) {
    if (!can_tunnel_grid(y, x)) return false;
    // Added for every attempt that passes the first test, even one that makes no impression.
    pending_noise += 1000;
    const int D = player->ability_digging;
    const int f = cave_feat[y][x];
    const uint32_t flags = grid_feature_flags(y, x);
    // Must precede the granite test, which has no upper bound and would take in any permanent wall
    // numbered above it.
    if ((flags & TF_PERMANENT) && (flags & TF_WALL)) {
        flush_on_failure();
        message_show("This seems to be permanent rock.");
        return false;
    }
    if (f == feat.pillar || f == feat.golden_pillar) {
        const bool golden = f == feat.golden_pillar;
        if (D <= 40) return no_impression(golden ? "golden pillar" : "pillar");
        // With D at 200 the roll must be below 160 out of 1601 values, about one turn in ten.
        if (random_below(1601) + 40 < D && dissolve_wall_grid(y, x)) {
            message_show("You knock the pillar to bits.");
            if (golden) {
                message_show("Gold glitters on the ground!");
                // The forced kind is shared state, so it is put back after the loop; otherwise
                // later gold would be affected too. At dungeon level 30 the loop runs 30 / 14 + 1
                // = 3 times.
                const int16_t saved = forced_coin_kind;
                forced_coin_kind = GOLDEN_PILLAR_COINS;
                for (int i = player->dungeon_level / 14 + 1; i > 0; i--) put_gold_at(y, x);
                forced_coin_kind = saved;
            }
            return false;
        }
        message_show("You tunnel into the pillar.");
        return true;
    }
    if (f >= feat.granite) {
        if (D <= 40) return no_impression("granite wall");
        if (random_below(1601) + 40 < D && dissolve_wall_grid(y, x)) return finished_tunnel();
        message_show("You tunnel into the granite wall.");
        return true;
    }
    // Within this range odd feature numbers are quartz and even ones magma, so renumbering
    // features can break the test. At D 100 magma gives way on 80 of 401 rolls, quartz on 75 of
    // 601.
    if (f >= feat.magma && f <= feat.quartz_treasure) {
        const bool quartz = f % 2 == 1;
        const int floor = quartz ? 25 : 20;
        if (D <= floor) return no_impression(quartz ? "quartz vein" : "magma intrusion");
        if (random_below(quartz ? 601 : 401) + floor < D && dissolve_wall_grid(y, x)) {
            // Treasure veins take the upper part of the range, so one comparison covers them.
            if (f >= feat.magma_hidden_treasure) {
                put_gold_at(y, x);
                message_show("You have found something!");
                return false;
            }
            return finished_tunnel();
        }
        message_show(quartz ? "You tunnel into the quartz vein." : "You tunnel into the magma intrusion.");
        return true;
    }
    // There is no minimum skill here: D 50 clears rubble on a quarter of the turns, D 200 or more
    // on the first.
    if (f == feat.rubble) {
        if (random_below(200) < D && dissolve_wall_grid(y, x)) {
            message_show("You have removed the rubble.");
            removed_rubble(y, x);
            return false;
        }
        message_show("You dig in the rubble.");
        return true;
    }
    // Uses granite's wording, so the messages do not give the door away. One failed turn in four
    // also searches the adjacent grids.
    if (f == feat.secret_door) {
        if (D <= 20) return no_impression("granite wall");
        if (random_below(801) + 20 < D && dissolve_wall_grid(y, x)) return finished_tunnel();
        message_show("You tunnel into the granite wall.");
        if (random_below(4) == 0) search_adjacent_grids();
        return true;
    }
    if (f == feat.trees) {
        if (D <= 20) return no_impression("trees");
        if (random_below(2401) + 20 < D && dissolve_wall_grid(y, x)) {
            message_show("You have chopped down the trees.");
            return false;
        }
        message_show("You chop at the trees.");
        return true;
    }
    if (flags & TF_DOOR_CLOSED) {
        if (D <= 20) return no_impression("door");
        if (random_below(801) + 20 < D && dissolve_wall_grid(y, x)) return finished_tunnel();
        message_show("You tunnel into the door.");
        return true;
    }
    return false;
}

void tunnel_command() {
    int y, x, d;
    if (!begin_direction_command(can_tunnel_grid, &y, &x, &d)) return;
    if (grid_in_level(y, x) && cave_monster_index[y][x] > 0 && attack_monster_at(y, x)) return;
    end_direction_action(tunnel_into_grid(y, x));
}

// True only after a failure that did not set the trap off.
bool disarm_trap_at(int y, int x) {
    player_record& p = *player;
    if (!grid_in_interior(y, x) || !cave_visible_real_trap(y, x)) return false;
    int index = 0;
    if (!choose_trap_at(y, x, &index) || index <= 0 || index >= trap_list_size) return false;
    // A copy, so kind and flags stay as they were even if the salvage hook changes the list.
    const trap_record t = trap_list[index];
    if (t.kind < 1 || t.kind >= TRAP_KIND_COUNT) return false;
    const char* name = trap_kind[t.kind].name;
    if (t.kind == TRAP_PIT && y == p.pos_y && x == p.pos_x && !p.falls_softly) {
        message_show("You cannot disarm the pit you've fallen in.");
        return false;
    }
    const int s = divided_ability(p.ability_disarm, true);
    // Power 0 stands for a player-made trap, which skips both the failure roll and the experience
    // award.
    const int power = (trap_kind[t.kind].flags & trap_kind_flags.player_made)
                          ? 0
                          : std::clamp<int>(p.dungeon_level, 1, 100);
    // The percent chance of success, never under 10. Ability 60 against level 30 gives 30.
    const int m = std::max(s - power, 10);
    const int b = skill_blend(SKILL_DISARMING, 0, 100);
    const int r = depth_scaled_bonus(100, p.dungeon_level, 100);
    if (power != 0 && random_below(100) >= m) {
        // A mishap needs b below r and then has 5 chances in m: half at m 10, one in six at m 30.
        if (b < r && 1 + random_below(m) <= 5) {
            message_printf("You set off the %s!", name);
            if (hit_trap_hook) hit_trap_hook(-1, y, x);
            return false;
        }
        flush_on_failure();
        message_printf("You failed to disarm the %s.", name);
        return true;
    }
    if (t.kind == TRAP_GLYPH) {
        message_printf("You have desanctified the %s.", name);
    } else if (t.kind != TRAP_MONSTER_TRAP) {
        // With b 50 and power 10, w is 2500 - 800 - 1500 = 200, so 201 of 1500 rolls reach the
        // hook. A negative w never does, and the cap holds the chance to about a third.
        const int w = std::min(b * b - 80 * power - 1500, 500);
        if (w >= random_below(1500) && salvage_disarmed_trap_hook && salvage_disarmed_trap_hook(y, x, index))
            message_show("You disarm the trap and find something inside.");
        else
            message_printf("You have disarmed the %s.", name);
    }
    // Power 20 gives 1 to 40 points.
    if (!(t.flags & TRAP_NEAR_PLAYER) && power != 0 && t.kind != TRAP_MONSTER_TRAP)
        award_experience(1 + random_below(power + power * power / 20), SKILL_DISARMING);
    // Comes after the salvage hook, which still needs the index.
    remove_trap(y, x, index);
    redraw_grid(y, x);
    return false;
}

bool disarm_chest_at(int y, int x, int chest) {
    object_entry* o = &object_list[chest];
    if (!chest_traps_known_to_player(*o)) {
        message_show("I don't see any traps.");
        return false;
    }
    // Passing true also counts a trap already disarmed, which tells such a chest from one that
    // never had a trap.
    if (chest_trap_kind(*o, false) == 0) {
        message_show(chest_trap_kind(*o, true) != 0 ? "You have already disarmed this chest."
                                                    : "This chest has no traps.");
        return false;
    }
    const int level = o->pval1;
    // The floor of 1 also keeps the argument of the second roll below positive.
    const int t = std::max(divided_ability(player->ability_disarm, true) - level, 1);
    if (random_below(100) < t) {
        message_print_typed(msg_disarm, "You have disarmed the chest.");
        award_experience(1 + random_below(level + level * level / 20), SKILL_DISARMING);
        // The negated level marks the chest as disarmed and keeps the size of the number.
        // open_chest_at takes zero or less as unlocked, so no lock is left to pick.
        o->pval1 = static_cast<int16_t>(-level);
        return false;
    }
    if (skill_blend(SKILL_DISARMING, 0, 110) < level + 10 && 1 + random_below(t) <= 5) {
        message_show("You set off a trap!");
        // The kind is noted before the trap goes off, so that the chest is removed only if the
        // slot still holds it on this grid.
        const int16_t kind = o->k_idx;
        if (trigger_chest_trap(y, x, chest) && chest_still_there(chest, kind, y, x)) remove_object_by_index(chest);
        return false;
    }
    flush_on_failure();
    message_show("You failed to disarm the chest.");
    return true;
}

void disarm_command() {
    player_record& p = *player;
    int count = 0, ty = 0, tx = 0;
    // Direction 5 is included, so a trap underfoot counts. Only a total of exactly one presets the
    // direction; with more, ty and tx hold just the last find and go unused.
    for (int d = 1; d <= 9; d++) {
        const int y = p.pos_y + keypad_offsets[d].y, x = p.pos_x + keypad_offsets[d].x;
        if (!grid_in_interior(y, x)) continue;
        if (!(cave_info[y][x] & cave_flags.has_trap) || !cave_visible_real_trap(y, x)) continue;
        count++;
        ty = y;
        tx = x;
    }
    count += count_nearby_chests(&ty, &tx, true);
    if (count == 1) p.command_direction = static_cast<int16_t>(direction_to_neighbour(ty, tx));

    int y, x, d;
    auto test = [](int yy, int xx) {
        return find_chest_at(yy, xx) != 0 || (grid_in_interior(yy, xx) && cave_visible_real_trap(yy, xx));
    };
    if (!begin_direction_command(test, &y, &x, &d)) return;
    if (grid_in_level(y, x) && cave_monster_index[y][x] > 0 && attack_monster_at(y, x)) return;
    // A visible trap takes precedence over a chest on the same grid.
    if (grid_in_interior(y, x) && cave_visible_real_trap(y, x)) {
        end_direction_action(disarm_trap_at(y, x));
        return;
    }
    const int chest = find_chest_at(y, x);
    end_direction_action(chest ? disarm_chest_at(y, x, chest) : false);
}
