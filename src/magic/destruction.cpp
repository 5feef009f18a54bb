/*
 * Reshapes terrain around a grid and deals with whatever stands or lies there. The three area
 * effects share helpers that forget grids, drop traps, raise noise and request redraws, and they
 * differ in how they pick grids: all within a radius, those in line of sight weighted by shelter,
 * or one in four at random. wreck_area and quake_area first fill a table of affected offsets and
 * then act on it, so that changing terrain cannot alter which grids were chosen. Occupants are
 * dealt with before the ground under them changes.
 */
#include "magic/destruction.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/monster_data.h"
#include "state/options.h"
#include "state/play_state.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/placement.h"
#include "objects/piles.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/gen_support.h"
#include "world/grids.h"
#include "world/targets.h"
#include "world/trap_list.h"
#include "world/view.h"

namespace {

constexpr uint32_t NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");
constexpr uint32_t PASS_WALL = monster_flag(monster_behaviour_flag_names, "PASS_WALL");
constexpr uint32_t KILL_WALL = monster_flag(monster_behaviour_flag_names, "KILL_WALL");
constexpr uint32_t HURT_ROCK = monster_flag(monster_kind_flag_names, "HURT_ROCK");
constexpr int RESIST_LIGHT = 6;
constexpr int RESIST_BLINDNESS = 8;
constexpr int MAX_QUAKE_RADIUS = 12;
constexpr int MAX_WRECK_RADIUS = 16;
// The table is indexed by offset plus MAX_WRECK_RADIUS, so offsets -16..16 map to 0..32. A larger
// reach would need a larger table.
constexpr int TABLE = 2 * MAX_WRECK_RADIUS + 1;  // 33: also holds the quake's offsets
// The room flag goes along with the map memory, so a forgotten grid no longer counts as part of a
// room.
constexpr uint16_t FORGOTTEN = cave_flags.remembered | cave_flags.glowing | cave_flags.room;

bool player_at(int y, int x) { return y == player->pos_y && x == player->pos_x; }

void forget_grid(int y, int x) { cave_info[y][x] &= static_cast<uint16_t>(~FORGOTTEN); }

// The new terrain takes no trap: the grid's traps go.
void set_feature_and_drop_traps(int y, int x, int feature) {
    set_grid_feature(y, x, feature);
    // The test reads the new terrain, so the feature has to be set first.
    if (!(grid_feature_flags(y, x) & TF_TRAP)) remove_trap(y, x, -1);
}

// Noise is raised to a floor rather than added up, so a louder noise already pending is kept.
void make_noise(int32_t least) { pending_noise = std::max(pending_noise, least); }

// This only sets pending bits, so callers can invoke it once after all their grid changes.
void request_level_redraw(bool health) {
    player->pending_update |= pending_update.forget_view | pending_update.view | pending_update.monsters;
    player->pending_redraw |= pending_redraw.map;
    if (health) player->pending_redraw |= pending_redraw.health;
    player->pending_window |= pending_window.overhead_map;
}

// Deletes a pile, letting unidentified artifacts be found again.
void destroy_pile(int y, int x) {
    // The artifacts are released while the pile can still be walked; clearing it first would leave
    // nothing to visit.
    for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) release_artifact(*o);
    clear_grid_pile(y, x);
}

// Chooses uniformly among the free neighbours that pass: the k-th replaces
// the choice with chance 1 in k. False when none passes.
template <typename Free>
bool pick_neighbour(int y, int x, Free free, int* out_y, int* out_x) {
    // With three passing neighbours the first is taken for certain, then survives with 1/2 and
    // 2/3, which makes 1/3, the same as the others. The outputs stay untouched when none passes,
    // so callers preset them to the starting grid.
    int k = 0;
    for (int i = 0; i < 8; i++) {
        const grid_offset d = direction_offsets_ddd[static_cast<size_t>(i)];
        const int ny = y + d.y, nx = x + d.x;
        if (!grid_in_level(ny, nx) || !free(ny, nx)) continue;
        if (random_below(++k) == 0) {
            *out_y = ny;
            *out_x = nx;
        }
    }
    return k > 0;
}

// Neighbours of an outermost quake grid can lie 13 away. They are reported as outside here, and
// therefore as not shaken, before the table is read.
bool in_quake_table(int dy, int dx) { return dy >= -MAX_QUAKE_RADIUS && dy <= MAX_QUAKE_RADIUS && dx >= -MAX_QUAKE_RADIUS && dx <= MAX_QUAKE_RADIUS; }

}  // namespace

// Works grid by grid in one pass; the flash that blinds the player is held back until the whole
// area has been rebuilt.
void destroy_area(int y, int x, int radius, bool destroy_centre) {
    if (!grid_in_level(y, x)) return;
    // The bound exceeds either side of a level, so it costs no coverage while keeping y + radius
    // and x + radius from overflowing on a huge radius.
    radius = std::clamp(radius, 0, LEVEL_MAX_ROWS + LEVEL_MAX_COLUMNS);
    bool caught = false;
    // The outermost rows and columns are left out, so the level keeps its border.
    const int top = std::max(1, y - radius), bottom = std::min(level_rows() - 2, y + radius);
    const int left = std::max(1, x - radius), right = std::min(level_columns() - 2, x + radius);
    for (int gy = top; gy <= bottom; gy++) {
        for (int gx = left; gx <= right; gx++) {
            if (grid_distance(y, x, gy, gx) > radius || (cave_info[gy][gx] & cave_flags.vault)) continue;
            forget_grid(gy, gx);
            // The player's grid is forgotten like the rest but keeps its terrain and objects. A
            // decorporeal player is not caught by the blast.
            if (player_at(gy, gx)) {
                caught = !player->counter_decorporeal;
                continue;
            }
            if (gy == y && gx == x && !destroy_centre) continue;
            // Monsters go before the test for permanent terrain, so one standing on a permanent
            // feature is removed although the feature stays.
            remove_monster_at(gy, gx);
            if (grid_feature_flags(gy, gx) & TF_PERMANENT) continue;
            destroy_pile(gy, gx);
            // Of 200 rolls, 20 give granite, 50 quartz, 30 magma and 100 a floor like that nearby,
            // so about half the area stays open.
            const int roll = random_below(200);
            const int feature = roll < 20 ? feat.granite : roll < 70 ? feat.quartz : roll < 100 ? feat.magma
                                                                                         : neighbor_floor_feat(gy, gx);
            set_feature_and_drop_traps(gy, gx, feature);
        }
    }
    if (caught) {
        message_show("There is a searing blast of light!");
        // Either resistance prevents the blindness; otherwise 25 to 50 is added to what is already
        // running.
        if (!player->resist_flags[RESIST_LIGHT] && !player->resist_flags[RESIST_BLINDNESS])
            change_blindness(player->counter_blind + 25 + random_below(26), "You are blinded!");
    }
    make_noise(500000);
    request_level_redraw(false);
}

bool destroy_area_at_target(bool aimed) {
    if (!aimed) {
        int ty = player->pos_y, tx = player->pos_x;
        pick_nearby_visible_grid(&ty, &tx, player->pos_y, player->pos_x, 5);
        // The unaimed radius is 4 to 8, against 1 to 4 for an aimed one. The centre starts as the
        // player's own grid, which remains if the picker leaves it unchanged.
        destroy_area(ty, tx, 4 + random_below(5), true);
        return true;
    }
    for (;;) {
        int direction = 0;
        if (!prompt_aim_direction(&direction)) return false;
        // The target must lie inside the level before its coordinates index cave_info. A plain
        // direction is refused, and the loop asks again until a target is accepted or the prompt
        // is cancelled.
        if (direction == 5 && target_is_valid() && grid_in_level(player->target_y, player->target_x) &&
            (cave_info[player->target_y][player->target_x] & cave_flags.in_line_of_fire))
            break;
        message_show("Please choose a target in line of fire.");
        player->command_direction = 0;
    }
    destroy_area(player->target_y, player->target_x, 1 + random_below(4), true);
    return true;
}

// Works in two passes: the first gives each exposed grid a damage value, the second brings the
// ceiling down ring by ring from the centre. All lines of sight are thus measured before the first
// rubble lands.
bool wreck_area(int y, int x, int power) {
    if (player->dungeon_level == 0 || !grid_in_level(y, x)) return false;
    const int32_t p = std::clamp(power, 0, 1 << 20);
    // Power 50 reaches 11 grids; from power 100 on the reach stays at 16, the most the table can
    // hold.
    const int reach = std::min<int>(p / 10 + 6, MAX_WRECK_RADIUS);
    // At the largest power the product is about 55 billion, too much for 32 bits. Below power 20
    // the integer division makes it 0, so grids are forgotten but nothing falls.
    const int64_t energy = static_cast<int64_t>(p / 20) * p;
    const int half = reach / 2;

    std::array<std::array<int32_t, TABLE>, TABLE> damage{};
    for (int dy = -reach; dy <= reach; dy++) {
        for (int dx = -reach; dx <= reach; dx++) {
            const int gy = y + dy, gx = x + dx;
            if (!grid_in_interior(gy, gx) || !grids_have_los(y, x, gy, gx)) continue;
            // Shelter is the distance, at least 1 to avoid dividing by zero, plus one for each
            // impassable neighbour. At power 100 the energy is 500: a room grid 8 away with two
            // walls has shelter 10 and takes 50, while the same grid outside a room exceeds the
            // limit of 8 and is spared.
            int shelter = std::max(1, grid_distance(y, x, gy, gx));
            for (int i = 0; i < 8; i++) {
                const grid_offset d = direction_offsets_ddd[static_cast<size_t>(i)];
                if (!(grid_feature_flags(gy + d.y, gx + d.x) & TF_PASSABLE)) shelter++;
            }
            if (shelter > ((cave_info[gy][gx] & cave_flags.room) ? reach : half)) continue;
            forget_grid(gy, gx);
            damage[static_cast<size_t>(dy + MAX_WRECK_RADIUS)][static_cast<size_t>(dx + MAX_WRECK_RADIUS)] =
                static_cast<int32_t>(std::min<int64_t>(p, energy / shelter));
        }
    }

    const int delay = player_settings.delay_factor;
    for (int ring = 0; ring <= reach; ring++) {
        term_delay(delay * delay);
        for (int dy = -ring; dy <= ring; dy++) {
            for (int dx = -ring; dx <= ring; dx++) {
                const int gy = y + dy, gx = x + dx;
                const int d = damage[static_cast<size_t>(dy + MAX_WRECK_RADIUS)][static_cast<size_t>(dx + MAX_WRECK_RADIUS)];
                // A grid has a single distance from the centre, so it is struck in just one ring,
                // even though the square loops visit it again in later ones.
                if (d <= 0 || grid_distance(y, x, gy, gx) != ring) continue;
                term_delay(delay);
                if (player_at(gy, gx) && !player->counter_decorporeal) {
                    // Dodging can only lower the roll. Results up to 2 are a dodge; 3 to 5, 6 to 7
                    // and 8 or more bring one, two or three dice of d sides, with heavier
                    // stunning.
                    const int roll = random_below(10) - random_below(skill_blend(SKILL_DODGING, 0, 10));
                    if (roll >= 3 && roll <= 5) {
                        message_show("You are pummeled with debris!");
                        damage_player(roll_dice(1, d), nullptr, "a collapsing ceiling");
                        change_stun(player->counter_stun + 1 + random_below(5));
                    } else if (roll >= 6 && roll <= 7) {
                        message_show("You are bashed by rubble!");
                        damage_player(roll_dice(2, d), nullptr, "a collapsing ceiling");
                        change_stun(player->counter_stun + 1 + random_below(20));
                    } else if (roll >= 8) {
                        message_show("You are crushed by falling rock!");
                        damage_player(roll_dice(3, d), nullptr, "a collapsing ceiling");
                        change_stun(player->counter_stun + 10 + random_below(21));
                    } else {
                        message_show("You nimbly dodge aside!");
                    }
                }
                const int m = cave_monster_index[gy][gx];
                if (m > 0 && monster_at_slot(m)) {
                    const monster_kind& r = monster_kind_list[monster_at_slot(m)->race];
                    // Races that pass or destroy walls are left unhurt, and so are those flagged
                    // HURT_ROCK.
                    if (!(r.behaviour_flags & (KILL_WALL | PASS_WALL)) && !(r.kind_flags & HURT_ROCK)) {
                        bool afraid = false;
                        // Zero to four dice are rolled, so one time in five the rock does no
                        // damage.
                        damage_monster(m, -1, roll_dice(random_below(5), d), &afraid, " is crushed!");
                    }
                }
                if (grid_is_clearable(gy, gx)) {
                    clear_grid_pile(gy, gx);
                    set_grid_feature(gy, gx, feat.rubble);
                    remove_trap(gy, gx, -1);
                }
            }
        }
    }
    make_noise(50000);
    request_level_redraw(true);
    return true;
}

// Marks the shaken grids, moves or hurts the player, then the monsters, and rebuilds the terrain
// last. The order matters: escape grids are judged on the ground as it was, and the rebuilding
// sees where everyone ended up.
void quake_area(int y, int x, int radius) {
    if (!grid_in_level(y, x)) return;
    const int r = std::clamp(radius, 0, MAX_QUAKE_RADIUS);
    const bool town = player->dungeon_level == 0;
    std::array<std::array<bool, TABLE>, TABLE> shaken{};
    // This accessor does no bounds check and is meant for offsets known to fit; is_shaken is the
    // guarded form for neighbours.
    const auto shook = [&](int gy, int gx) -> bool& {
        return shaken[static_cast<size_t>(gy - y + MAX_WRECK_RADIUS)][static_cast<size_t>(gx - x + MAX_WRECK_RADIUS)];
    };
    const auto is_shaken = [&](int gy, int gx) { return in_quake_table(gy - y, gx - x) && shook(gy, gx); };

    bool caught = false;
    for (int gy = y - r; gy <= y + r; gy++) {
        for (int gx = x - r; gx <= x + r; gx++) {
            if (!grid_in_interior(gy, gx) || grid_distance(y, x, gy, gx) > r) continue;
            forget_grid(gy, gx);
            // The centre is never shaken, and each other grid in range is with chance 1 in 4. All
            // of them are forgotten, shaken or not.
            if ((gy == y && gx == x) || random_below(4) != 0) continue;
            shook(gy, gx) = true;
            if (player_at(gy, gx) && !player->counter_decorporeal) caught = true;
        }
    }

    if (caught) {
        const int py = player->pos_y, px = player->pos_x;
        int sy = py, sx = px;
        const bool safe = pick_neighbour(
            py, px,
            [&](int ny, int nx) {
                // A refuge must be floor, free of monsters and unshaken, so that the player is not
                // moved onto ground about to be rebuilt.
                return (grid_feature_flags(ny, nx) & TF_FLOOR) && cave_monster_index[ny][nx] == 0 && !is_shaken(ny, nx);
            },
            &sy, &sx);
        // This message is picked independently of the injury rolled below.
        switch (1 + random_below(3)) {
        case 1: message_show(town ? "The ground jerks suddenly!" : "The cave ceiling collapses!"); break;
        case 2:
            message_show(town ? "The ground twists in an unnatural way!" : "The cave floor twists in an unnatural way!");
            break;
        default:
            message_show(town ? "The ground writhes violently!" : "The cave quakes!");
            message_show("You are pummeled with debris!");
            break;
        }
        if (safe) {
            // With a refuge the outcomes are equally likely: no harm, 10 to 40 damage, or 10 to
            // 80. Without one the player stays put and takes 5 to 400.
            switch (1 + random_below(3)) {
            case 1: message_show("You nimbly dodge the blast!"); break;
            case 2:
                message_show("You are bashed by rubble!");
                damage_player(roll_dice(10, 4), nullptr, "an earthquake");
                change_stun(player->counter_stun + 1 + random_below(50));
                break;
            default:
                message_show(town ? "You are severely shaken!" : "You are crushed between the floor and ceiling!");
                damage_player(roll_dice(10, 8), nullptr, "an earthquake");
                change_stun(player->counter_stun + 1 + random_below(50));
                break;
            }
            swap_grid_occupants(py, px, sy, sx);
        } else {
            message_show("You are severely crushed!");
            damage_player(roll_dice(5, 80), nullptr, "an earthquake");
        }
    }

    // Monsters only ever move to grids that were not shaken, so none is met twice.
    for (int gy = y - r; gy <= y + r; gy++) {
        for (int gx = x - r; gx <= x + r; gx++) {
            if (!grid_in_level(gy, gx) || !is_shaken(gy, gx)) continue;
            const int index = cave_monster_index[gy][gx];
            dungeon_monster* m = index > 0 ? monster_at_slot(index) : nullptr;
            if (!m) continue;
            const monster_kind& race = monster_kind_list[m->race];
            // Wall-passing and wall-destroying races ignore the quake, but may still have their
            // grid rebuilt.
            if (race.behaviour_flags & (KILL_WALL | PASS_WALL)) continue;
            int sy = gy, sx = gx;
            // A race that never moves skips the search and is treated as trapped, taking 5d80
            // instead of 4d8.
            const bool safe = !(race.gen_flags & NEVER_MOVE) &&
                              pick_neighbour(
                                  gy, gx,
                                  [&](int ny, int nx) {
                                      return monster_can_occupy(m->race, ny, nx, false, false) && !is_shaken(ny, nx);
                                  },
                                  &sy, &sx);
            char name[80];
            format_monster_name(name, sizeof name, *m, monster_name_mode.hallucination);
            message_printf("%^s wails out in pain!", name);
            m->sleep = 0;
            const int hurt = safe ? roll_dice(4, 8) : roll_dice(5, 80);
            // The subtraction is done as int and held at the lowest 16-bit value before it is
            // stored, so it cannot wrap to a positive number.
            m->hit_points = static_cast<int16_t>(std::max(-32768, m->hit_points - hurt));
            // A monster left with exactly 0 survives. One below 0 is removed directly, not through
            // damage_monster, and its name was formatted earlier because the record is gone
            // afterwards.
            if (m->hit_points < 0) {
                message_printf("%^s is embedded in the rock!", name);
                remove_monster_at(gy, gx);
            } else if (safe) {
                swap_grid_occupants(gy, gx, sy, sx);
            }
        }
    }

    // Where the player now stands stays as it is.
    if (in_quake_table(player->pos_y - y, player->pos_x - x)) shook(player->pos_y, player->pos_x) = false;
    for (int gy = y - r; gy <= y + r; gy++) {
        for (int gx = x - r; gx <= x + r; gx++) {
            if (!grid_in_level(gy, gx) || !is_shaken(gy, gx) || !grid_is_clearable(gy, gx)) continue;
            clear_grid_pile(gy, gx);
            int feature;
            // Walls open into floor and open ground closes up. Under a monster the new feature is
            // rubble, never a solid vein or granite.
            if (grid_feature_flags(gy, gx) & TF_WALL) {
                feature = neighbor_floor_feat(gy, gx);
            } else if (cave_monster_index[gy][gx] > 0) {
                feature = feat.rubble;
            } else {
                // Of 120 rolls, 20 give granite, 35 quartz, 35 magma and 30 rubble.
                const int roll = random_below(120);
                feature = roll < 20 ? feat.granite : roll < 55 ? feat.quartz : roll < 90 ? feat.magma : feat.rubble;
            }
            set_feature_and_drop_traps(gy, gx, feature);
        }
    }
    make_noise(50000);
    request_level_redraw(true);
}
