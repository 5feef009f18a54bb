/*
 * Runs the timed spell effects held in effect_list and tracks the grids they strike. On each call
 * process_effects counts the used slots down; an effect that is due first loses its listed grids,
 * then is either cleared or acts by its kind and normally ages by one. Walls and fires act through
 * effect_strike_grid, which lists and marks the grid and casts a projection on it, while the two
 * clouds cast theirs directly. effect_at_grid answers from that list. Until the slots are
 * allocated slot_count is 0, and the loops over them do nothing.
 */
#include "world/effects.h"

#include <algorithm>
#include <cstdlib>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "state/options.h"
#include "state/play_state.h"
#include "magic/projection.h"
#include "monsters/closest_monster.h"
#include "monsters/monster_stand_ins.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/map_services.h"
#include "world/projection_path.h"
#include "world/view.h"
#include "world/grids.h"

effect_record* effect_list = nullptr;
int16_t effect_grid_count = 0;

namespace {

constexpr uint32_t STRIKE_FLAGS_WITH_PLAYER = 0x407800;
constexpr uint32_t STRIKE_FLAGS = 0x403800;
constexpr uint32_t CLOUD_FLAGS = 0x7844;
constexpr uint32_t DEATH_CLOUD_FLAGS = 0x103844;
constexpr uint32_t EVIL_RACES = 0x40;
constexpr int DEATH_CLOUD_PROJECTION = 58;
constexpr int WALL_RANGE = 99;
constexpr int RADIUS_LIMIT = 20;

int slot_count() { return effect_list ? size_limits.effects : 0; }

// Effects a strike or cloud casts carry their own source code.
struct source_scope {
    int16_t saved = effect_source_code;
    explicit source_scope(uint8_t source) {
        // A source of 0 keeps the code already in force, and the destructor restores the saved one
        // in both cases.
        if (source) effect_source_code = source;
    }
    ~source_scope() { effect_source_code = saved; }
};

int clamp_radius(int r) { return std::clamp(r, 0, RADIUS_LIMIT); }

bool projectable(int y, int x) { return grid_in_level(y, x) && (grid_feature_flags(y, x) & TF_PROJECT); }
bool passable(int y, int x) { return grid_in_level(y, x) && (grid_feature_flags(y, x) & TF_PASSABLE); }
bool seen(int y, int x) { return grid_in_level(y, x) && (cave_info[y][x] & cave_flags.seen); }

// Takes the effect's grids off the list, keeping the others in order.
void unlist_grids(int effect) {
    // Entries that stay slide down over the removed ones: a list of effects 2, 5, 2, 7 without 2
    // becomes 5, 7, and the freed tail is zeroed. The mark in cave_info is left alone;
    // effect_at_grid clears it once a lookup finds nothing.
    int kept = 0;
    for (int i = 0; i < effect_grid_count; i++) {
        const effect_grid_entry g = effect_grid_list[i];
        if (g.effect == effect) {
            if (grid_in_level(g.row, g.column)) redraw_grid(g.row, g.column);
            continue;
        }
        effect_grid_list[kept++] = g;
    }
    for (int i = kept; i < effect_grid_count; i++) effect_grid_list[i] = effect_grid_entry{};
    effect_grid_count = static_cast<int16_t>(kept);
}

const char* strike_message(int projection) {
    switch (projection) {
    case 8: return "You are covered in acid!";
    case 9: return "You are struck by lightning!";
    case 10: return "You are enveloped in fire!";
    case 11: return "You are very cold!";
    case 12: return "You are surrounded by poison!";
    case 13: return "You are enveloped in electric fire!";
    case 14: return "You are enveloped by Udun-fire!";
    case 15: return "You are hit by shards of ice!";
    default: return "You are hit!";
    }
}

// Lengthens the life and shortens the interval by the ratio of the grid distance to the longer
// axis, held in tenths. If the distance is 15 for an offset of 10 by 10, r is 15: a lifetime of 20
// becomes 30 and an interval of 6 becomes 4, so the total of 120 turns is kept. A target on the
// start grid would divide by zero and is left as it is.
void rescale_wall(effect_record& e) {
    const int dy = std::abs(e.target_y - e.y), dx = std::abs(e.target_x - e.x);
    const int m = std::max(dy, dx);
    if (m == 0) return;
    const int d = grid_distance(e.y, e.x, e.target_y, e.target_x);
    const int r = d * 10 / m;
    if (r <= 0) return;
    const int lifetime = (std::min<int>(e.lifetime, EFFECT_AGE_ENDED) * r + 5) / 10;
    e.lifetime = static_cast<uint8_t>(std::min(lifetime, EFFECT_AGE_ENDED));
    e.interval = static_cast<int8_t>(std::clamp((e.interval * 10 + r / 2) / r, 0, 127));
}

void lingering_cloud(int index) {
    const effect_record& e = effect_list[index];
    const source_scope scope(e.source);
    cast_projection(-1, clamp_radius(e.radius), e.y, e.x, e.y, e.x, e.power, e.projection, CLOUD_FLAGS, 0, 0);
}

// Strikes the grid when it takes projections and the wall's grid sees it.
bool wall_strike(int index, int y, int x) {
    const effect_record& e = effect_list[index];
    if (!projectable(y, x) || !grids_have_los(e.y, e.x, y, x)) return false;
    return effect_strike_grid(index, y, x) != 0;
}

// Ends the effect when nothing was struck.
void advancing_wall(int index) {
    effect_record& e = effect_list[index];
    const int angle = angle_between_grids(e.y, e.x, e.target_y, e.target_x, 0);
    int ty = e.target_y, tx = e.target_x;
    const int steps = std::abs(trace_projection_path(WALL_RANGE, e.y, e.x, &ty, &tx,
                                                     projection_flags.through_walls | projection_flags.pass_target |
                                                         projection_flags.path_bend_check));
    const int length = std::min(steps, PROJECTION_PATH_MAX);
    // Age is the index into the path from start to target, so the wall advances one grid each time
    // it acts and ends when the path is used up.
    if (e.age >= length) {
        e.age = EFFECT_AGE_ENDED;
        return;
    }
    // Read before the side traces below, which fill projection_path anew.
    const uint16_t centre = projection_path[e.age];
    const int cy = grid_code_row(centre), cx = grid_code_column(centre);
    const uint8_t saved_delay = player_settings.delay_factor;
    // Halved while the strikes run. Keep any new return out of the stretch up to the restoring
    // line, or the player's setting stays halved.
    player_settings.delay_factor = static_cast<uint8_t>(saved_delay / 2);
    bool struck = wall_strike(index, cy, cx);
    bool noticed = seen(cy, cx);
    const int radius = clamp_radius(e.radius);
    if (radius > 0 && angle >= 0) {
        // A full circle is 240 here, so these are the quarter turns to either side: angle 30 gives
        // 90 and 210.
        for (const int side : {(angle + 60) % 240, (angle + 180) % 240}) {
            int32_t sy = cy, sx = cx;
            if (!grid_near_angle(side, cy, cx, &sy, &sx) || (sy == cy && sx == cx)) continue;
            int py = sy, px = sx;
            const int n = std::abs(trace_projection_path(radius, cy, cx, &py, &px,
                                                         projection_flags.through_walls | projection_flags.pass_target));
            uint16_t path[PROJECTION_PATH_MAX];
            const int count = std::min(n, PROJECTION_PATH_MAX);
            // The copy keeps the loop independent of projection_path while its strikes cast
            // projections.
            std::copy_n(projection_path.begin(), count, path);
            for (int i = 0; i < count; i++) {
                const int gy = grid_code_row(path[i]), gx = grid_code_column(path[i]);
                noticed |= seen(gy, gx);
                struck |= wall_strike(index, gy, gx);
            }
        }
    }
    player_settings.delay_factor = saved_delay;
    if (!struck) {
        if (noticed) message_show("The spell fizzles out.");
        // This only marks the end; the slot is cleared the next time the effect is due.
        effect_list[index].age = EFFECT_AGE_ENDED;
    }
}

// Takes the fire's position minus the monster's, so a positive dy means the monster is in a
// lower-numbered row. One axis must be more than twice the other for a straight direction: 5 and 2
// give 8, but 4 and 2 give the diagonal 7.
int direction_towards(int dy, int dx) {
    const int ady = std::abs(dy), adx = std::abs(dx);
    if (ady > 2 * adx) return dy > 0 ? 8 : 2;
    if (adx > 2 * ady) return dx > 0 ? 4 : 6;
    if (dy > 0) return dx > 0 ? 7 : 9;
    return dx > 0 ? 1 : 3;
}

void dancing_fire(int index) {
    effect_record& e = effect_list[index];
    int open = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) open += passable(e.y + dy, e.x + dx);
    // The count includes the fire's own grid. With 5 or more of the 9 grids open it tries for a
    // monster 85 times in 100, with 4 half the time, and with fewer it moves at random.
    const int chance = open >= 5 ? 85 : open == 4 ? 50 : 0;
    int direction = 0;
    if (chance && random_below(100) < chance) {
        int my = 0, mx = 0;
        // Asks for the nearest or the second nearest monster with equal chance; a result of 0, 0
        // counts as none.
        nth_closest_monster(1 + random_below(2), e.y, e.x, &my, &mx, false);
        if ((my || mx) && passable(my, mx)) direction = direction_towards(e.y - my, e.x - mx);
    }
    if (!direction) direction = 1 + random_below(9);
    // A blocked grid, or the one the fire already stands on, draws a new direction. After 100
    // failures the fire stays and strikes where it is.
    for (int tries = 0; tries < 100; tries++) {
        const int ny = e.y + keypad_offsets[static_cast<size_t>(direction)].y;
        const int nx = e.x + keypad_offsets[static_cast<size_t>(direction)].x;
        if (passable(ny, nx) && (ny != e.y || nx != e.x)) {
            e.y = static_cast<uint8_t>(ny);
            e.x = static_cast<uint8_t>(nx);
            break;
        }
        direction = 1 + random_below(9);
    }
    effect_strike_grid(index, e.y, e.x);
}

// False when the cloud was torn apart.
bool cloud_of_death(int index) {
    effect_record& e = effect_list[index];
    const int py = player->pos_y, px = player->pos_x;
    if (py != e.y || px != e.x) {
        const int d = grid_distance(py, px, e.y, e.x);
        // A single step costs nothing. A move of 5 grids lowers a power of 20 to 15, and a move of
        // at least the whole power ends the cloud.
        if (d > 1) {
            if (d >= e.power) {
                message_show("Your violent motions tear apart the cloud of death.");
                e.age = EFFECT_AGE_ENDED;
                return false;
            }
            e.power = static_cast<int16_t>(e.power - d);
        }
    }
    e.y = static_cast<uint8_t>(py);
    e.x = static_cast<uint8_t>(px);
    const source_scope scope(e.source);
    // The roll uses the power left after the move, and the floor of 1 keeps its range from being
    // empty.
    cast_projection(-1, clamp_radius(e.radius), py, px, py, px, 1 + random_below(std::max<int>(e.power, 1)),
                    DEATH_CLOUD_PROJECTION, DEATH_CLOUD_FLAGS, 0, 0);
    return true;
}

}  // namespace

void allocate_effect_list() {
    free_effect_list();
    if (size_limits.effects) effect_list = new effect_record[size_limits.effects]{};
    effect_grid_count = 0;
}

void free_effect_list() {
    delete[] effect_list;
    effect_list = nullptr;
    effect_grid_count = 0;
}

// Kind 0 means free, and the returned slot still has it. The caller must set kind before asking
// again, or it gets the same slot.
int effect_alloc_slot() {
    for (int i = 0; i < slot_count(); i++) {
        if (effect_list[i].kind == 0) {
            effect_list[i] = effect_record{};
            return i;
        }
    }
    return -1;
}

int effect_at_grid(int y, int x) {
    if (!effect_grid_list || !grid_in_level(y, x)) return -1;
    const int count = std::clamp<int>(effect_grid_count, 0, EFFECT_GRID_LIST_SIZE);
    for (int i = count - 1; i >= 0; i--) {
        const effect_grid_entry& g = effect_grid_list[i];
        if (g.row == y && g.column == x && g.effect < slot_count()) return g.effect;
    }
    cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.has_effect);
    return -1;
}

int effect_type_at_grid(int y, int x) {
    const int e = effect_at_grid(y, x);
    return e < 0 ? -1 : effect_list[e].projection;
}

int effect_strike_grid(int effect, int y, int x) {
    if (effect < 0 || effect >= slot_count()) return 0;
    const effect_record& e = effect_list[effect];
    if (e.flags & effect_flags.evil_only) player->projection_race_filter = EVIL_RACES;
    const uint32_t flags = (e.flags & effect_flags.strikes_player) ? STRIKE_FLAGS_WITH_PLAYER : STRIKE_FLAGS;
    if (!projectable(y, x)) return 0;
    // A full list does not stop the strike; the grid just goes unlisted. Listing comes before the
    // cast, so effect_at_grid already finds the effect while the projection runs. A grid struck
    // twice is listed twice, and unlist_grids drops both entries.
    if (effect_grid_count < EFFECT_GRID_LIMIT && effect_grid_list) {
        effect_grid_list[effect_grid_count++] = {static_cast<uint8_t>(y), static_cast<uint8_t>(x),
                                                 static_cast<uint8_t>(effect), 0};
        cave_info[y][x] |= cave_flags.has_effect;
    }
    if (player->pos_y == y && player->pos_x == x) message_show(strike_message(e.projection));
    {
        const source_scope scope(e.source);
        cast_projection((e.flags & effect_flags.player_is_caster) ? -1 : 0, 0, y, x, y, x, e.power, e.projection,
                        flags, 0, 0);
    }
    // Read after the cast, so the redraw follows the flags as the projection left them.
    const uint16_t info = cave_info[y][x];
    if ((info & cave_flags.seen) || ((info & cave_flags.in_view) && (e.flags & effect_flags.redraw_in_view)))
        redraw_grid(y, x);
    return 1;
}

void process_effects() {
    for (int i = 0; i < slot_count(); i++) {
        effect_record& e = effect_list[i];
        if (e.kind == 0) continue;
        // An interval of 3 acts on every third turn, an interval of 0 or 1 on every turn.
        e.countdown = static_cast<int8_t>(e.countdown - 1);
        if (e.countdown >= 1) continue;
        e.countdown = e.interval;
        if (e.age == 0 && !(e.flags & effect_flags.started)) {
            if (e.kind == EFFECT_ADVANCING_WALL) rescale_wall(e);
            // Set on the first action so that a wall is rescaled only once.
            e.flags |= effect_flags.started;
        }
        // Comes before the end test, so an effect that ends leaves no grid listed for a later user
        // of its slot.
        unlist_grids(i);
        // Lifetimes past the early-end age would never end.
        if (e.age >= std::min<int>(e.lifetime, EFFECT_AGE_ENDED) || !grid_in_level(e.y, e.x)) {
            if (e.kind == EFFECT_CLOUD_OF_DEATH && grid_in_level(e.y, e.x))
                message_show("The cloud of death dissipates.");
            e = effect_record{};
            continue;
        }
        bool ages = true;
        switch (e.kind) {
        case EFFECT_LINGERING_CLOUD: lingering_cloud(i); break;
        case EFFECT_ADVANCING_WALL: advancing_wall(i); break;
        case EFFECT_DANCING_FIRE: dancing_fire(i); break;
        case EFFECT_CLOUD_OF_DEATH: ages = cloud_of_death(i); break;
        default: break;
        }
        // Age stops at 255 instead of running past it. A cloud just torn apart is not aged and
        // keeps its end age.
        if (ages && effect_list[i].age < 255) effect_list[i].age++;
    }
}

void install_effect_hooks() {
    effect_at_grid_hook = effect_at_grid;
    // The lambda drops the 0 or 1 result of a strike; the two lookups are assigned directly, so
    // their -1 reaches the callers of the hooks.
    effect_strike_grid_hook = [](int effect, int y, int x) { effect_strike_grid(effect, y, x); };
    effect_kind_at_grid_hook = effect_type_at_grid;
}
