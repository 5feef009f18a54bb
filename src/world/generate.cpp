/*
 * Builds the level for the player's current depth and leaves it ready for play. make_level clears
 * the shared level state, hands depth 0 to the town builder and other depths to build_dungeon, and
 * repeats until a build succeeds without filling the object or monster list. build_dungeon works
 * in a fixed order of granite, rooms, permanent border, tunnels, veins, objects, stairs, player
 * and monsters, because later steps read the grids and marks left by earlier ones. The steps share
 * globals such as dun_data, cave_info, monster_level and object_depth, and level_rating ends up as
 * the level feeling.
 */
#include "world/generate.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "core/random.h"
#include "core/strings.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "state/options.h"
#include "state/play_state.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "objects/quest_lookup.h"
#include "objects/quests.h"
#include "state/player_record.h"
#include "world/gen_driver.h"
#include "world/gen_rooms.h"
#include "state/monster_list.h"
#include "objects/creation.h"
#include "world/gen_services.h"
#include "world/map_draw.h"
#include "world/gen_shapes.h"
#include "world/gen_support.h"
#include "world/gen_themes.h"
#include "world/gen_town.h"
#include "world/gen_tunnels.h"
#include "world/level_essences.h"
#include "world/gen_vaults.h"
#include "state/grids.h"
#include "world/effects.h"
#include "world/trap_list.h"

// Set back to 0 for each attempt in make_level, so a rejected build adds nothing to the feeling of
// the next one.
int16_t level_rating = 0;
uint8_t ghost_on_level = 0;

// Reset once per make_level call and not per attempt, so the restart count survives while
// build_dungeon overwrites fields such as destroyed each time.
generation_report last_generation;

// Indexed by the result of feeling_for_rating, so the order here must match its return values: 0
// for the town, 1 for a ghost, then from 2 for the highest ratings down to 10 for a rating of 0 or
// less.
const char* const level_feeling_text[LEVEL_FEELING_COUNT] = {
    "You are still uncertain about this place...",
    "You feel there is something special here...",
    "Premonitions of death appall you!  This place is murderous!",
    "This place feels terribly dangerous!",
    "You have a nasty feeling about this place.",
    "You have a bad feeling about this place.",
    "You feel nervous.",
    "You have an uneasy feeling.",
    "You have a faint uneasy feeling.",
    "This place seems reasonably safe.",
    "This seems a quiet, peaceful place.",
};

// One row per room type: a chance for each tenth of depth from 0 to 10, then the shallowest depth
// that may have the type. A chance above 100 means more than one room on average: 190 becomes 5
// rolls at 380 in 1000, about 1.9 rooms.
const std::array<room_profile, ROOM_TYPE_COUNT> room_profiles = {{
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    {{70, 120, 150, 190, 200, 200, 200, 200, 200, 200, 200}, 1},
    {{0, 30, 60, 80, 90, 95, 100, 100, 100, 100, 100}, 3},
    {{0, 30, 60, 80, 90, 95, 100, 100, 100, 100, 100}, 3},
    {{0, 6, 20, 30, 35, 40, 40, 40, 40, 40, 40}, 7},
    {{0, 2, 6, 12, 15, 18, 19, 20, 20, 20, 20}, 7},
    {{30, 60, 70, 80, 80, 75, 70, 67, 65, 62, 60}, 0},
    {{0, 1, 4, 9, 16, 27, 40, 55, 70, 80, 90}, 7},
    {{0, 0, 1, 2, 3, 4, 6, 7, 8, 10, 12}, 20},
    {{0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4}, 41},
}};
// The order matters because all types spend one budget in build_normal_rooms. Those listed first
// take it before the rest, and type 1 with its fixed quota of 30 comes near the end to use what
// remains.
const std::array<uint8_t, ROOM_TYPE_COUNT> room_build_order = {10, 9, 6, 8, 5, 7, 4, 3, 2, 1, 0};

// Budget units used by one built room. One room each of types 10 and 9 already spend 5 + 3 = 8.
int room_cost(int type) {
    if (type == 10) return 5;
    if (type == 6 || type == 9) return 3;
    if (type == 8) return 2;
    return 1;
}

// The limits rise with depth and are tested from the highest down, so the first match wins. At
// depth 30 a rating of 50 is under 95 and 62 but over 30 / 4 + 35 = 42, which gives 4. The town
// test comes before the ghost test, so depth 0 gives 0 even with a ghost.
int feeling_for_rating(int rating, int depth, bool ghost) {
    if (depth == 0) return 0;
    if (ghost) return 1;
    const int r = rating, d = depth;
    if (r > d / 3 + 85) return 2;
    if (r > d / 4 + 55) return 3;
    if (r > d / 4 + 35) return 4;
    if (r > d / 5 + 20) return 5;
    if (r > d / 7 + 15) return 6;
    if (r > d / 10 + 10) return 7;
    if (r > d / 20 + 5) return 8;
    if (r > 0) return 9;
    return 10;
}

static bool ironman() { return player->character_mode == CHARACTER_MODE_IRONMAN; }

// Makes two independent rolls of one in five, each taking about a sixth off, so 16 levels in 25
// keep the full count on a given side.
int level_blocks_after_cuts(int blocks) {
    if (random_below(5) == 0) blocks -= divide_random_round(blocks, 6);
    if (random_below(5) == 0) blocks -= divide_random_round(blocks, 6);
    return blocks;
}

// Turns the recorded stair into the feature to put under the player, or 0 for none. A shaft
// becomes a plain staircase when the adjoining level in its direction has a quest or the depth is
// too near that end of the range. A recorded value that is no stair at all becomes an up
// staircase, or a down staircase in the town.
int arrival_stair_kind(int recorded, int depth) {
    if (option_on(option_id::birth_no_return_stair) || recorded == 0 || ironman()) return 0;
    int kind = recorded;
    if (kind == feat.down_shaft) {
        if (quest_kind_at_depth(depth + 1) != 0 || depth > 125) kind = feat.down_staircase;
    } else if (kind == feat.up_shaft) {
        if (quest_kind_at_depth(depth - 1) != 0 || depth <= 1) kind = feat.up_staircase;
    } else if (kind != feat.up_staircase && kind != feat.down_staircase) {
        kind = depth == 0 ? feat.down_staircase : feat.up_staircase;
    }
    // No way further down from the deepest level.
    if (depth >= 127 && (kind == feat.down_staircase || kind == feat.down_shaft)) kind = feat.up_staircase;
    return kind;
}

// Quits with a message at the first feature whose flags do not suit the generator. It needs the
// terrain table, so it does nothing before that is loaded.
void check_generator_terrain() {
    if (!feature_list) return;
    struct need {
        int first, last;
        uint32_t required;
        uint32_t forbidden;
    };
    // Each row tests every index from first to last, so the features between the two ends must be
    // of the same sort. Reordering the terrain indexes means checking these ranges again.
    const need needs[] = {
        {feat.floor, feat.floor, TF_FLOOR | TF_PASSABLE | TF_OBJECT | TF_TRAP, 0},
        {feat.granite, feat.granite, TF_WALL | TF_GRANITE, 0},
        {feat.inner_wall, feat.solid_wall, TF_WALL, TF_PERMANENT},
        {feat.building_wall, feat.template_permanent_wall, TF_WALL | TF_PERMANENT, TF_PASSABLE},
        {feat.permanent_wall, feat.permanent_wall, TF_WALL | TF_PERMANENT, TF_PASSABLE},
        {feat.closed_door, feat.secret_door, TF_DOOR_ANY, 0},
        {feat.up_shaft, feat.down_shaft, TF_PASSABLE, 0},
        {feat.up_staircase, feat.down_staircase, TF_PASSABLE, 0},
        {feat.shop_entrance, feat.inn_entrance, TF_PASSABLE, 0},
    };
    for (const need& n : needs) {
        for (int f = n.first; f <= n.last; f++) {
            // An index past the table counts as having no flags, which fails the required test
            // instead of reading outside the array.
            const uint32_t flags = f < size_limits.features ? feature_list[f].flags : 0;
            if ((flags & n.required) == n.required && !(flags & n.forbidden)) continue;
            const char* name = f < size_limits.features && feature_names ? feature_names + feature_list[f].name : "";
            char text[200];
            format_bounded(text, sizeof text,
                           "The terrain file's feature %d (%s) cannot be used by the level generator.", f, name);
            quit_with(text);
        }
    }
}

// Without the skill service the skill counts as 0 and nothing is sensed. The limits of 40 and 94
// also keep the range of the roll below, s - 37, between 3 and 57.
void sense_level_danger() {
    const int s = generation_services.skill_blend ? generation_services.skill_blend(17, 0, 100) : 0;
    if (s < 40 || s > 94) return;
    // The chance rows have 11 entries, so depths past 100 use the last one.
    const int decile = std::min(divide_random_round(player->dungeon_level, 10), 10);
    const int types[4] = {5, 6, 8, 9};
    for (int i = 0; i < 4; i++) {
        if (random_below(100) < room_profiles[types[i]].chance[decile] && random_below(s - 37) == 0)
            gen_tally_sensed_things(i + 1);
    }
}

namespace {

constexpr int RESTART_LIMIT = 100;
// Bounds the random searches for a grid, so a level with no suitable grid ends the search instead
// of hanging.
constexpr int RANDOM_GRID_CAP = 10000;

bool notes_on() { return (player->score_flags & score_flags.note_levels) != 0; }

// Clears the full arrays and not just the current level size, since the level before may have been
// larger.
void clear_level_arrays() {
    for (int y = 0; y < LEVEL_MAX_ROWS; y++) {
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            cave_info[y][x] = 0;
            sound_flow_map[y][x] = 0;
            scent_map[y][x] = 0;
        }
    }
    // A negative entry on the player's grid has to go while pos_y and pos_x still hold the old
    // position; they are zeroed right after.
    if (grid_in_level(player->pos_y, player->pos_x) && cave_monster_index[player->pos_y][player->pos_x] < 0)
        cave_monster_index[player->pos_y][player->pos_x] = 0;
    player->pos_y = 0;
    player->pos_x = 0;
    player->map_panel_top = 88;
    player->map_panel_left = 154;
}

// Decides how many rooms of each type build_normal_rooms will try for: random rolls first, then
// caps, then the rules by which the large types exclude each other.
void draw_room_quotas(int depth, bool destroyed) {
    for (int t = 0; t < ROOM_TYPE_COUNT; t++) {
        int16_t& q = dun_data.room_quota[t];
        q = 0;
        if (depth < room_profiles[t].min_depth) continue;
        // Type 1 ignores its chance row. The shared budget or a failed build normally ends it
        // before 30.
        if (t == 1) {
            q = 30;
            continue;
        }
        const int decile = std::min(divide_random_round(depth, 10), 10);
        // L is the number of rolls and p the chance of each in 1000, chosen so that the average
        // stays near K / 100. K = 40 gives 120 / 100 = 1, raised to 2 rolls at 200 in 1000, or 0.4
        // rooms. L is at least 1, so K = 0 does not divide by zero and its one roll cannot
        // succeed.
        const int K = room_profiles[t].chance[decile];
        int L = K * 3 / 100;
        if (L <= 1) L = K > 12 ? 2 : 1;
        const int p = K * 10 / L;
        for (int i = 0; i < L; i++)
            if (random_below(1000) < p) q++;
    }
    auto cap = [](int t, int m) { dun_data.room_quota[t] = static_cast<int16_t>(std::min<int>(dun_data.room_quota[t], m)); };
    cap(10, 1);
    cap(9, 1);
    cap(8, 2);
    cap(6, 1);
    cap(5, 1);
    // Type 9 removes types 5 and 6, type 6 removes type 5, and any of the three leaves at most one
    // room of type 8.
    if (dun_data.room_quota[9]) {
        dun_data.room_quota[5] = dun_data.room_quota[6] = 0;
        cap(8, 1);
    } else if (dun_data.room_quota[6]) {
        dun_data.room_quota[5] = 0;
        cap(8, 1);
    } else if (dun_data.room_quota[5]) {
        cap(8, 1);
    }
    if (destroyed) dun_data.room_quota[5] = dun_data.room_quota[6] = dun_data.room_quota[8] = dun_data.room_quota[9] = 0;
}

// A failed build gives up on that type and moves on to the next. The budget is tested before
// building, so the total can pass the limit by part of one room's cost; after that every later
// type stops at its first test.
void build_normal_rooms() {
    int budget = 0;
    for (const uint8_t type : room_build_order) {
        for (int i = 0; i < dun_data.room_quota[type]; i++) {
            if (budget > ROOM_BUDGET_LIMIT) break;
            if (!build_room_of_type(type)) break;
            budget += room_cost(type);
        }
    }
}

void build_gate_rooms(int depth) {
    build_room_of_chambers(true);
    const int br = dun_data.block_rows, bc = dun_data.block_cols;
    // Sets up to 4 by 6 blocks in the middle back to 0, because the chambers built before may have
    // claimed them and the vault comes next. The bounds keep the loops inside a small block map.
    for (int r = std::max(br / 2 - 2, 0); r < std::min(br / 2 + 2, br); r++)
        for (int c = std::max(bc / 2 - 3, 0); c < std::min(bc / 2 + 3, bc); c++) dun_data.block_map[r][c] = 0;
    bool vault = false;
    // The lesser vault is the fallback both when the level is too shallow and when the greater one
    // cannot be built.
    if (depth >= room_profiles[9].min_depth) vault = build_greater_vault();
    if (!vault) build_lesser_vault();
    const int pools = random_below(4);
    for (int i = 0; i < pools; i++) {
        const int P = 5 + random_below(6);
        const int Q = 7 + random_below(9);
        const int y = P + random_below(level_height - 2 * P + 1);
        const int x = Q + random_below(level_width - 2 * Q + 1);
        build_starburst(y, x, y + 2 * P, x + 2 * Q, false, feat.water, false);
    }
    // Gives the level feeling 1 whatever its rating.
    ghost_on_level = 1;
}

// Puts the room centres in random order. The labels in block_map are centre index plus one, so
// they must change along with the centres: swapping centres 0 and 3 also exchanges labels 1 and 4.
void shuffle_centres() {
    const int count = dun_data.centre_count;
    for (int m = 1; m < count; m++) {
        const int P = random_below(count);
        std::swap(dun_data.centres[m - 1], dun_data.centres[P]);
        const int a = m, b = P + 1;
        for (auto& row : dun_data.block_map)
            for (int16_t& label : row) {
                // The else matters: two separate tests would turn a label just changed to b
                // straight back into a.
                if (label == a) label = static_cast<int16_t>(b);
                else if (label == b) label = static_cast<int16_t>(a);
            }
    }
}

// Digs from each centre to the next in shuffled order and from the last back to the first, forming
// a ring. Door places are tried only after the last tunnel, when the corridors around them are
// finished.
void dig_tunnels() {
    shuffle_centres();
    dun_data.room_joined[0] = 1;
    dun_data.door_count = 0;
    const int count = dun_data.centre_count;
    for (int k = 0; k < count; k++) dig_tunnel_between_rooms(k, k == count - 1 ? 0 : k + 1);
    for (int i = 0; i < dun_data.door_count; i++) {
        const int y = dun_data.doors[i].y, x = dun_data.doors[i].x;
        try_door(y, x - 1);
        try_door(y, x + 1);
        try_door(y - 1, x);
        try_door(y + 1, x);
    }
}

// Spawns the highest-level player ghost race that passes the tests and wrecks the level only if
// that spawn succeeds. With no fitting race or grid the level stays whole.
void place_ghost_and_wreck(int depth) {
    if (!monster_kind_list || ghost_bone_number != 0) return;
    constexpr uint32_t PLAYER_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");
    int best = 0;
    for (int r = 1; r < size_limits.monster_races; r++) {
        const monster_kind& k = monster_kind_list[r];
        if (!(k.behaviour_flags & PLAYER_GHOST)) continue;
        if (k.population >= k.population_limit) continue;
        // The limit is rolled anew for each race around the current depth, so a race slightly
        // deeper than the level can still qualify.
        if (k.level > random_normal(depth, 1)) continue;
        if (!best || k.level > monster_kind_list[best].level) best = r;
    }
    if (!best) return;
    // The first usable grid ends the search, whether or not the spawn there succeeds.
    for (int n = 0; n < RANDOM_GRID_CAP; n++) {
        const int y = random_below(level_height), x = random_below(level_width);
        if (cave_info[y][x] & (cave_flags.vault | cave_flags.temp_mark)) continue;
        if (!gen_monster_can_occupy(best, y, x)) continue;
        if (gen_spawn_monster(y, x, best, false, false)) {
            last_generation.wrecked = true;
            wreck_level_areas(true);
        }
        return;
    }
}

void scatter_things(int depth, bool gate) {
    // At depth 30 this is 1 + random_below(2 + 2), so 1 to 4.
    scatter_level_things(3, 3, 1 + random_below(divide_random_round(depth, 15) + 2));
    if (!gate) {
        scatter_level_things(1, 1, 1 + random_below(6));
        scatter_level_things(1, 2, random_below(2));
    }
    // The bonus shifts the averages of the rolls below. A gate level adds 6 more and draws its
    // objects as if 3 levels deeper.
    int b = depth_scaled_bonus(2, depth, 128);
    if (gate) {
        b += 6;
        object_depth = static_cast<int16_t>(depth + 3);
    }
    scatter_level_things(2, 5, random_normal(b + 9, 3));
    scatter_level_things(3, 5, random_normal(b + 2, 2));
    scatter_level_things(3, 4, random_normal(b + 3, 2));
    scatter_level_things(3, 6, 2 + random_below(2));
    // object_depth is global, so the gate's raise has to end here, before the last scatter and
    // anything later that reads it.
    object_depth = static_cast<int16_t>(depth);
    if (ironman() || option_on(option_id::birth_no_stores)) scatter_level_things(3, 7, 2 + random_below(2));
}

// False when no grid was found (the build starts again).
bool place_the_player(int depth) {
    // Must be read before arrival_stairs is cleared below. It can be 0 although a stair was
    // recorded; nooks are then still tried, but no stair is placed.
    const int kind = arrival_stair_kind(player->arrival_stairs, depth);
    int y = 0, x = 0;
    bool found = false;
    int t = 1;
    for (; t <= RANDOM_GRID_CAP && !found; t++) {
        // After an arrival by stairs the recorded nooks are tried first. They are tested again
        // because tunnels, veins or objects may have changed them since.
        if (t < dun_data.nook_count && player->arrival_stairs > 0) {
            y = dun_data.nooks[t].y;
            x = dun_data.nooks[t].x;
            found = next_to_walls(y, x) == 3 && gen_feat_has(y, x, TF_FLOOR) && !gen_grid_occupied(y, x);
            continue;
        }
        y = random_below(level_height);
        x = random_below(level_width);
        if (cave_info[y][x] & cave_flags.vault) continue;
        if (!gen_feat_has(y, x, TF_FLOOR) || gen_grid_occupied(y, x)) continue;
        // The demands relax as tries go by. Up to 299 the grid must be outside rooms with at least
        // two walls beside it, up to 449 outside rooms with one, up to 599 anywhere with one, and
        // from 600 any free floor outside vaults will do.
        if (t <= 449 && (cave_info[y][x] & cave_flags.room)) continue;
        if (t <= 299 && next_to_walls(y, x) < 2) continue;
        if (t >= 300 && t <= 599 && next_to_walls(y, x) < 1) continue;
        found = true;
    }
    // The loop steps t once more after the last try, found or not, so t - 1 is the number of tries
    // made.
    note_loop_count(GEN_LOOP_PLAYER, t - 1);
    if (!found) return false;
    // Cleared only once a grid is found, so an attempt that ends in the return above leaves the
    // recorded stair for the next.
    player->arrival_stairs = 0;
    remove_trap(y, x, -1);
    if (kind) gen_set_feat(y, x, kind);
    return gen_place_player(y, x);
}

// Tops up each quest race of this depth to the number still to be killed. The rating is saved and
// put back, so these monsters do not affect the level feeling.
void place_quest_monsters(int depth) {
    if (!quest_list || !monster_kind_list) return;
    const int16_t saved_rating = level_rating;
    for (int q = 0; q < size_limits.quests; q++) {
        const quest_record& quest = quest_list[q];
        if (quest.level != depth || quest.race <= 0 || quest.race >= size_limits.monster_races) continue;
        const int need = quest.to_kill - quest.killed;
        const monster_kind& race = monster_kind_list[quest.race];
        // race is a reference, and the loop counts on each successful spawn raising its
        // population; otherwise it would not end.
        while (race.population < need) {
            bool placed = false;
            for (int tries = 5000; tries > 0 && !placed; tries--) {
                const int y = random_below(level_height), x = random_below(level_width);
                // The first 3000 tries avoid vaults and marked grids and stay more than 7 grids
                // from the player. The last 2000 accept any grid the monster can occupy.
                if (tries > 2000) {
                    if (cave_info[y][x] & (cave_flags.vault | cave_flags.temp_mark)) continue;
                    if (grid_distance(y, x, player->pos_y, player->pos_x) <= 7) continue;
                }
                if (!gen_monster_can_occupy(quest.race, y, x)) continue;
                placed = gen_spawn_monster(y, x, quest.race, false, true);
                // A refused spawn ends this race's placement: the list may be full.
                if (!placed) break;
            }
            if (!placed) break;
        }
    }
    level_rating = saved_rating;
}

void place_level_monsters(int depth, bool gate) {
    // The divisor runs from 300 to 450, so depth 30 gives 6900 / 450 = 15 up to 6900 / 300 = 23
    // monsters before the gate doubles it.
    int n = (depth * 30 + 6000) / (random_below(151) + 300);
    last_generation.monster_count = n;
    if (gate) {
        n *= 2;
        monster_level = static_cast<int16_t>(depth + 3);
    }
    last_generation.monster_count_spawned = n;
    last_generation.monster_depth = monster_level;
    set_monster_theme(0, 0, nullptr, false);
    const int start = gen_monster_list_size();
    for (int i = 0; i < n; i++) {
        // One call may add several monsters, so the growth of the list is limited as well as the
        // number of calls.
        if (gen_monster_list_size() - start > 2 * n) break;
        gen_spawn_random_monster_away(2, true);
    }
    monster_level = static_cast<int16_t>(depth);
    place_quest_monsters(depth);
    // Cleared only now because the placement code above still tests the mark. One left behind
    // would make add_temp_grid skip that grid later.
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.temp_mark);
}

// One dungeon build; false when it must start again.
bool build_dungeon(int depth, bool gate) {
    // A gate level keeps this full size. Others may shrink, but not below 33 on a side.
    level_height = 88;
    level_width = 154;
    if (!gate) {
        const int rows = std::max(level_blocks_after_cuts(8) * BLOCK_SIZE, 33);
        const int cols = std::max(level_blocks_after_cuts(14) * BLOCK_SIZE, 33);
        level_height = static_cast<uint8_t>(rows);
        level_width = static_cast<uint8_t>(cols);
    }
    const bool destroyed = !gate && depth > 5 && quest_kind_at_depth(depth) == 0 && random_below(30) == 0;
    last_generation.destroyed = destroyed;
    last_generation.wrecked = false;

    // Writing cave_feat directly bypasses set_grid_feature, so the transparent bit has to be
    // cleared here to match the granite.
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) {
            cave_feat[y][x] = feat.granite;
            cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.transparent);
        }
    reset_dun_data();
    draw_room_quotas(depth, destroyed);
    if (gate) build_gate_rooms(depth);
    else build_normal_rooms();

    // The border goes on after the rooms, over whatever they drew at the edge, and before the
    // tunnels are dug.
    for (int x = 0; x < level_width; x++) {
        gen_set_feat(0, x, feat.permanent_wall);
        gen_set_feat(level_height - 1, x, feat.permanent_wall);
    }
    for (int y = 0; y < level_height; y++) {
        gen_set_feat(y, 0, feat.permanent_wall);
        gen_set_feat(y, level_width - 1, feat.permanent_wall);
    }

    if (!gate) dig_tunnels();
    for (int i = 0; i < 8; i++) dig_mineral_vein(feat.magma, 160);
    for (int i = 0; i < 4; i++) dig_mineral_vein(feat.quartz, 80);
    if (destroyed) place_ghost_and_wreck(depth);

    scatter_things(depth, gate);
    place_random_stairs(feat.down_staircase, 3 + random_below(2), 3);
    if (!ironman()) place_random_stairs(feat.up_staircase, 2 + random_below(2), 3);
    // The player must be placed before the monsters, since quest placement measures distance from
    // the player's position.
    if (!place_the_player(depth)) return false;
    place_level_monsters(depth, gate);
    return true;
}

}  // namespace

void make_level() {
    // While this is 0, set_grid_feature neither remembers nor redraws the grids it changes. It is
    // set to 1 again once the level is complete.
    level_is_live = 0;
    feeling_pending = 1;
    if (generation_services.choose_monster_target) generation_services.choose_monster_target(0);
    if (generation_services.track_monster_health) generation_services.track_monster_health(0);
    player->level_flags &= ~level_flags.daylight;

    const bool gate = player->descend_to_deepest != 0;
    // The gate leads to the deepest level reached, moved further down past any levels that hold a
    // quest.
    if (gate) {
        player->dungeon_level = player->deepest_level;
        while (quest_slot_at_depth(player->dungeon_level)) player->dungeon_level++;
    }
    const int depth = player->dungeon_level;
    last_generation = generation_report{};
    last_generation.gate = gate && depth > 0;
    last_generation.built_depth = depth;
    room_log = room_build_log{};

    int restarts = 0;
    // Each pass first empties the lists and arrays, because a failed attempt leaves its objects,
    // monsters and marks behind.
    while (true) {
        room_log.count = 0;
        remove_all_objects();
        gen_clear_monster_list();
        wipe_trap_list();
        wipe_effect_list();
        gen_tally_sensed_things(-1);
        clear_level_arrays();
        ghost_on_level = 0;
        monster_level = static_cast<int16_t>(depth);
        object_depth = static_cast<int16_t>(depth);
        level_rating = 0;

        bool built = true;
        if (depth == 0) {
            level_height = 22;
            level_width = 66;
            make_town_level();
            player->arrival_stairs = 0;
        } else {
            built = build_dungeon(depth, gate);
        }
        if (built) {
            level_feeling = static_cast<uint8_t>(feeling_for_rating(level_rating, depth, ghost_on_level != 0));
            const char* why = nullptr;
            // A full list may mean that some placement was refused, so the whole level is thrown
            // away and built again.
            if (object_list_size >= size_limits.objects) why = "Generation restarted (too many objects)";
            else if (gen_monster_list_size() >= size_limits.monsters) why = "Generation restarted (too many monsters)";
            if (!why) break;
            if (notes_on()) message_show(why);
        }
        restarts++;
        last_generation.restarts = restarts;
        note_loop_count(GEN_LOOP_RESTARTS, restarts);
        if (restarts >= RESTART_LIMIT) quit_with("Cannot generate a level (too many restarts).");
    }

    // Runs after the loop, so only the level that is kept gets essences.
    if (depth > 0) make_level_essences();
    level_is_live = 1;
    if (depth > 0) sense_level_danger();
    gen_tally_sensed_things(0);

    // A gate used while the deepest level is still the town builds the town:
    // it ends there too, or every later build would go back to the town.
    if (gate) player->descend_to_deepest = 0;
    // The gate level is recorded at the depth it was built for.
    if (player->deepest_level < player->dungeon_level) player->deepest_level = player->dungeon_level;
    char quest[200];
    if (quest_task_text(depth, 3, quest, sizeof quest)) message_show(quest);
    if (generation_services.keep_player_in_view) generation_services.keep_player_in_view(0, false);
    level_start_turn = turn;
}
