/*
 * Turns a caster, a shape and an aim into calls of cast_projection, which carries out the effect.
 * The player forms resolve a keypad direction through aim_direction_target, then hand over to the
 * send_ launchers, which merge flags and settle radius or range and source diameter. send_volley
 * and scatter_beams fire repeated random shots under a halved delay factor, while
 * affect_visible_monsters first marks monsters and then projects on the marked ones. The player
 * record is shared state: its target decides whether a player's ball stops early, and its
 * projection_race_filter narrows the in-view projections and is cleared after them.
 */
#include "magic/launchers.h"

#include <algorithm>
#include <array>

#include "core/random.h"
#include "state/options.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_list.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "world/map_draw.h"
#include "world/projection_path.h"
#include "world/targets.h"
#include "world/view.h"

namespace {

constexpr uint32_t BOLT_FLAGS =
    projection_flags.pass_target | projection_flags.stop_at_creature | projection_flags.affect_monsters;
constexpr uint32_t BEAM_FLAGS = projection_flags.pass_target | projection_flags.affect_monsters | projection_flags.beam;
constexpr uint32_t BALL_FLAGS = projection_flags.affect_grids | projection_flags.affect_objects |
                                projection_flags.affect_monsters | projection_flags.explode;
// The only set here with affect_player built in, which is why strike_grid_area can skip
// caster_flags.
constexpr uint32_t STRIKE_FLAGS = projection_flags.jump_to_target | projection_flags.affect_player | BALL_FLAGS;
constexpr uint32_t ARC_FLAGS = projection_flags.pass_target | projection_flags.arc | BALL_FLAGS;
constexpr uint32_t WIDE_ARC_FLAGS = projection_flags.stop_at_creature | BALL_FLAGS;
constexpr uint32_t RAGGED_FLAGS = projection_flags.no_path_drawing | projection_flags.ragged | BALL_FLAGS;
constexpr uint32_t SCATTER_FLAGS = projection_flags.beam | projection_flags.affect_monsters;
constexpr uint32_t IN_VIEW_FLAGS =
    projection_flags.jump_to_target | projection_flags.hidden | projection_flags.affect_monsters;
// These checks pin the combined bits to fixed numbers, so a changed flag value or a flag dropped
// from a set stops the build.
static_assert(BOLT_FLAGS == 0xa02000 && BEAM_FLAGS == 0x802001 && BALL_FLAGS == 0x3840);
static_assert(STRIKE_FLAGS == 0x407840 && ARC_FLAGS == 0x803842 && WIDE_ARC_FLAGS == 0x203840);
static_assert(RAGGED_FLAGS == 0x103844 && SCATTER_FLAGS == 0x2001 && IN_VIEW_FLAGS == 0x442000);

constexpr int PLAYER = -1;
constexpr int MAX_BALL_RADIUS = 9;
constexpr int VOLLEY_MAX_RADIUS = 20;
// The largest start area is a square of side 2 x 20 + 1 = 41, so this must grow with
// VOLLEY_MAX_RADIUS.
constexpr int VOLLEY_MAX_CANDIDATES = 41 * 41;
constexpr int VOLLEY_MAX_WATCHED = 100;
constexpr int IN_VIEW_DISTANCE = 20;

// Anyone but the player is also a danger to the player.
uint32_t caster_flags(int caster, uint32_t own, uint32_t extra) {
    uint32_t f = own | extra;
    if (caster != PLAYER) f |= projection_flags.affect_player;
    return f;
}

// Zero and negative ranges also become the maximum, so a range of 0 does not mean a shot that
// stays at its source.
int bolt_range(int range) { return range >= 1 && range <= PROJECTION_MAX_RADIUS ? range : PROJECTION_MAX_RADIUS; }

// A ball of the player flies over creatures only towards exactly the chosen target.
bool player_ball_stops_early(int caster, int target_y, int target_x) {
    if (caster != PLAYER) return false;
    // Without a valid target the stored target grid means nothing, so the ball stops at creatures
    // whatever its aim.
    if (!target_is_valid()) return true;
    return target_y != player->target_y || target_x != player->target_x;
}

// The delay factor, halved (rounded up) while a multi-shot launcher runs.
struct halved_delay {
    uint8_t saved;
    // Rounding up keeps a small delay from vanishing: 5 becomes 3, 1 stays 1, and 0 stays 0.
    halved_delay() : saved(player_settings.delay_factor) {
        player_settings.delay_factor = static_cast<uint8_t>((saved + 1) / 2);
    }
    // The destructor restores the setting on each way out of the launcher. Copying is deleted
    // because a second holder would write the saved value back a second time.
    ~halved_delay() { player_settings.delay_factor = saved; }
    halved_delay(const halved_delay&) = delete;
    halved_delay& operator=(const halved_delay&) = delete;
};

bool live_monster(int i) { return monster_at_slot(i) != nullptr; }

}  // namespace

bool send_bolt(int caster, int range, int source_y, int source_x, int target_y, int target_x, int damage, int kind,
               uint32_t extra_flags) {
    return cast_projection(caster, bolt_range(range), source_y, source_x, target_y, target_x, damage, kind,
                           caster_flags(caster, BOLT_FLAGS, extra_flags), 0, 0);
}

bool send_beam(int caster, int range, int source_y, int source_x, int target_y, int target_x, int damage, int kind,
               uint32_t extra_flags) {
    return cast_projection(caster, bolt_range(range), source_y, source_x, target_y, target_x, damage, kind,
                           caster_flags(caster, BEAM_FLAGS, extra_flags), 0, 0);
}

bool send_ball(int caster, int radius, int source_y, int source_x, int target_y, int target_x, int damage, int kind,
               uint32_t extra_flags, int source_diameter) {
    // The stop flag is added on top of the caller's flags, so extra_flags can request stopping at
    // creatures but cannot switch it off.
    uint32_t f = caster_flags(caster, BALL_FLAGS, extra_flags);
    if (player_ball_stops_early(caster, target_y, target_x)) f |= projection_flags.stop_at_creature;
    return cast_projection(caster, std::clamp(radius, 0, MAX_BALL_RADIUS), source_y, source_x, target_y, target_x,
                           damage, kind, f, 0, source_diameter & 0xff);
}

// Source and target are the same grid, and the radius goes on as given, without the limit of 9
// that send_ball applies.
bool strike_grid_area(int caster, int radius, int y, int x, int damage, int kind) {
    return cast_projection(caster, radius, y, x, y, x, damage, kind, STRIKE_FLAGS, 0, 0);
}

// Going through send_ball brings its radius limit and, for the player, its early-stop rule.
bool burst_at_grid(int caster, int radius, int y, int x, int damage, int kind) {
    return send_ball(caster, radius, y, x, y, x, damage, kind, 0, 20);
}

bool send_arc(int caster, int radius, int source_y, int source_x, int target_y, int target_x, int damage, int kind,
              uint32_t extra_flags, int degrees) {
    // The degrees choose both the flags and the source diameter. With radius 6, 5 degrees gives
    // diameter 60; 45 degrees gives 1800 / 45 = 40 whatever the radius; 90 to 359 degrees give 20.
    // The beam and the full circle leave the diameter at 0. In the beam case the radius is passed
    // on as the length, without going through bolt_range.
    uint32_t own = ARC_FLAGS;
    int diameter = 0;
    if (degrees <= 0) {
        own = BEAM_FLAGS;
    } else if (degrees < 10) {
        // The radius in force: the engine holds it to 20, and the diameter to a byte.
        diameter = 10 * std::clamp(radius, 0, PROJECTION_MAX_RADIUS);
    } else if (degrees < 90) {
        // The divisor is 10 to 89 here, so the result runs from 180 down to 20: it fits a byte and
        // meets the fixed 20 of the next case.
        diameter = 1800 / degrees;
    } else if (degrees < 360) {
        diameter = 20;
    } else {
        own = WIDE_ARC_FLAGS;
    }
    return cast_projection(caster, radius, source_y, source_x, target_y, target_x, damage, kind,
                           caster_flags(caster, own, extra_flags), degrees, diameter);
}

bool send_ragged_blast(int caster, int radius, int source_y, int source_x, int target_y, int target_x, int damage,
                       int kind, uint32_t extra_flags) {
    uint32_t f = caster_flags(caster, RAGGED_FLAGS, extra_flags);
    // Same rule as for balls: only a player's blast aimed exactly at the valid target is left
    // without the stop flag.
    if (player_ball_stops_early(caster, target_y, target_x)) f |= projection_flags.stop_at_creature;
    return cast_projection(caster, radius, source_y, source_x, target_y, target_x, damage, kind, f, 0, 0);
}

void aim_direction_target(int direction, int y, int x, int* target_y, int* target_x) {
    // Returning the exact target grid matters beyond the aim: player_ball_stops_early compares
    // against it, so a player's ball fired with 5 at a valid target is not made to stop at the
    // first creature.
    if (direction == 5 && target_is_valid()) {
        *target_y = player->target_y;
        *target_x = player->target_x;
        return;
    }
    // The range check guards the table index; a direction outside 0 to 9 yields no step, so the
    // aim is the starting grid. From row 10, column 30, a step of one column right aims at row 10,
    // column 50. The result is not checked against the level's edges.
    const grid_offset step = direction >= 0 && direction <= 9 ? keypad_offsets[static_cast<size_t>(direction)]
                                                               : grid_offset{0, 0};
    *target_y = y + 20 * step.y;
    *target_x = x + 20 * step.x;
}

namespace {

struct player_aim {
    int y, x, ty, tx;
};

player_aim aim_from_player(int direction) {
    player_aim a{player->pos_y, player->pos_x, 0, 0};
    aim_direction_target(direction, a.y, a.x, &a.ty, &a.tx);
    return a;
}

}  // namespace

bool player_bolt(int kind, int direction, int damage) {
    const player_aim a = aim_from_player(direction);
    return send_bolt(PLAYER, 20, a.y, a.x, a.ty, a.tx, damage, kind, 0);
}

bool player_beam(int kind, int direction, int damage) {
    const player_aim a = aim_from_player(direction);
    return send_beam(PLAYER, 20, a.y, a.x, a.ty, a.tx, damage, kind, 0);
}

// The roll is 0 to 99, so a chance of 0 or less gives a bolt each time and 100 or more a beam each
// time.
bool player_bolt_or_beam(int beam_chance, int kind, int direction, int damage) {
    if (random_below(100) < beam_chance) return player_beam(kind, direction, damage);
    return player_bolt(kind, direction, damage);
}

bool player_bolt_or_beam_by_flag(int kind, int direction, int damage, int range, uint32_t extra_flags) {
    const player_aim a = aim_from_player(direction);
    if (extra_flags & projection_flags.beam) return send_beam(PLAYER, range, a.y, a.x, a.ty, a.tx, damage, kind, extra_flags);
    return send_bolt(PLAYER, range, a.y, a.x, a.ty, a.tx, damage, kind, extra_flags);
}

bool player_ball(int kind, int direction, int damage, int radius) {
    return player_ball_extra(kind, direction, damage, radius, 0, 0);
}

// The source diameter grows with the radius: radius 3 gives 40.
bool player_ball_sized(int kind, int direction, int damage, int radius) {
    return player_ball_extra(kind, direction, damage, radius, 0, 10 * radius + 10);
}

bool player_ball_extra(int kind, int direction, int damage, int radius, uint32_t extra_flags, int source_diameter) {
    const player_aim a = aim_from_player(direction);
    return send_ball(PLAYER, radius, a.y, a.x, a.ty, a.tx, damage, kind, extra_flags, source_diameter);
}

bool player_arc(int kind, int direction, int damage, int radius, int degrees) {
    const player_aim a = aim_from_player(direction);
    return send_arc(PLAYER, radius, a.y, a.x, a.ty, a.tx, damage, kind, 0, degrees);
}

bool player_ragged_blast(int kind, int direction, int damage, int radius) {
    const player_aim a = aim_from_player(direction);
    return send_ragged_blast(PLAYER, radius, a.y, a.x, a.ty, a.tx, damage, kind, 0);
}

namespace {

// A snapshot taken before the first shot, against which still_unhurt compares the slot later.
struct watched_monster {
    int16_t index;
    int16_t race;
    int16_t hit_points;
};

// Unharmed and still there: a slot that now holds another race counts as a death.
bool still_unhurt(const watched_monster& w) {
    const dungeon_monster* m = monster_at_slot(w.index);
    // Healing does not count as harm: a monster recorded at 30 hit points is unhurt at 30 or 35
    // and hurt at 29.
    return m && m->race == w.race && m->hit_points >= w.hit_points;
}

// Called once per shot, so the two special kinds can change from shot to shot; other values pass
// through unchanged. Each random bound must equal the size of its array.
int volley_kind(int kind) {
    static constexpr std::array<int, 12> elements = {
        projection_kind.chaos,  projection_kind.fire,  projection_kind.frost,    projection_kind.acid,
        projection_kind.lightning, projection_kind.poison, projection_kind.light, projection_kind.darkness,
        projection_kind.nexus,  projection_kind.confusion, projection_kind.sound, projection_kind.shards,
    };
    static constexpr std::array<int, 3> confusing = {projection_kind.confusion, projection_kind.light,
                                                     projection_kind.darkness};
    if (kind == VOLLEY_KIND_ELEMENTS) return elements[static_cast<size_t>(random_below(12))];
    if (kind == VOLLEY_KIND_CONFUSING) return confusing[static_cast<size_t>(random_below(3))];
    return kind;
}

}  // namespace

bool send_volley(int caster, int kind, int centre_y, int centre_x, int damage, int radius, int range, int form,
                 bool redraw) {
    if (!grid_in_level(centre_y, centre_x)) return false;
    // Lives until the function returns, so the later early return and the normal end both restore
    // the delay factor.
    const halved_delay delay;
    // This limit must come before the scan below, because it keeps the square of start grids
    // within the candidates array.
    radius = std::clamp(radius, 0, VOLLEY_MAX_RADIUS);
    const uint32_t extra = redraw ? projection_flags.keep_blast_drawn : 0;

    // Start grids, in row order.
    std::array<uint16_t, VOLLEY_MAX_CANDIDATES> candidates;
    int count = 0;
    for (int y = centre_y - radius; y <= centre_y + radius; y++) {
        for (int x = centre_x - radius; x <= centre_x + radius && count < VOLLEY_MAX_CANDIDATES; x++) {
            if (!grid_in_level(y, x)) continue;
            if (projection_reaches(centre_y, centre_x, y, x, 0)) candidates[static_cast<size_t>(count++)] = grid_code(y, x);
        }
    }
    // The draws below need at least one candidate; none means no shot and nothing noticed.
    if (count == 0) return false;

    // The monsters whose harm ends the volley.
    std::array<watched_monster, VOLLEY_MAX_WATCHED> watched;
    int watching = 0;
    // Around the player's grid the line-of-fire flag already kept in cave_info is used; any other
    // centre needs a sight test for each monster.
    const bool from_player = centre_y == player->pos_y && centre_x == player->pos_x;
    // Slots are numbered from 1. Once 100 monsters are recorded, the rest have no say in when the
    // volley ends, though shots can still hit them.
    for (int i = 1; i < monster_list_size && watching < VOLLEY_MAX_WATCHED; i++) {
        if (!live_monster(i)) continue;
        const dungeon_monster& m = *monster_at_slot(i);
        if (grid_distance(centre_y, centre_x, m.y, m.x) > radius) continue;
        const bool seen = from_player ? (cave_info[m.y][m.x] & cave_flags.in_line_of_fire) != 0
                                      : grids_have_los(centre_y, centre_x, m.y, m.x);
        if (seen) watched[static_cast<size_t>(watching++)] = {static_cast<int16_t>(i), m.race, m.hit_points};
    }

    // The number of start grids sets both bounds: 15 grids give 1 to 9 shots, 16 give 2 to 17, and
    // 80 give 10 to 81.
    const int least = count < 16 ? 1 : count / 8;
    const int most = count < 16 ? 9 : 8 * least + 1;

    bool noticed = false;
    for (int shot = 0; shot < most; shot++) {
        // The minimum is fired without looking at the monsters. If nobody is watched, any_unhurt
        // stays false and the volley ends after exactly that minimum.
        if (shot >= least) {
            bool any_unhurt = false;
            for (int w = 0; w < watching && !any_unhurt; w++) any_unhurt = still_unhurt(watched[static_cast<size_t>(w)]);
            if (!any_unhurt) break;
        }

        // The nearest of three draws.
        uint16_t start = candidates[static_cast<size_t>(random_below(count))];
        for (int draw = 0; draw < 2; draw++) {
            const uint16_t g = candidates[static_cast<size_t>(random_below(count))];
            // Keeping the nearer draw makes starts cluster towards the centre; on a tie the
            // earlier draw stays.
            if (grid_distance(centre_y, centre_x, grid_code_row(g), grid_code_column(g)) <
                grid_distance(centre_y, centre_x, grid_code_row(start), grid_code_column(start)))
                start = g;
        }
        const int sy = grid_code_row(start), sx = grid_code_column(start);
        // Draws 1 to 8 and moves 5 to 8 up by one, giving 1 to 4 and 6 to 9. Keypad 5 is left out
        // because it has no step to aim along.
        int direction = 1 + random_below(8);
        if (direction >= 5) direction++;
        const grid_offset step = keypad_offsets[static_cast<size_t>(direction)];
        // The aim is only one grid from the start; bolts, beams and arcs narrower than a full
        // circle carry pass_target to go on beyond it.
        const int ay = sy + step.y, ax = sx + step.x;
        const int k = volley_kind(kind);

        switch (form) {
        case VOLLEY_BOLTS: noticed |= send_bolt(caster, range, sy, sx, ay, ax, damage, k, extra); break;
        case VOLLEY_BEAMS: noticed |= send_beam(caster, range, sy, sx, ay, ax, damage, k, extra); break;
        case VOLLEY_ARCS:
            // Each arc varies: its radius is range - 1 to range + 1 and its width 40 to 55
            // degrees, so send_arc gives it a source diameter between 45 and 32.
            noticed |= send_arc(caster, range - 1 + random_below(3), sy, sx, ay, ax, damage, k, extra,
                                40 + random_below(16));
            break;
        // A ball bursts on the grid beside the start and ignores range. It uses the volley's own
        // radius, which send_ball cuts to 9.
        case VOLLEY_BALLS: noticed |= send_ball(caster, radius, ay, ax, ay, ax, damage, k, extra, 0); break;
        default: break;
        }
    }
    if (redraw) redraw_map_panel();
    return noticed;
}

bool scatter_beams(int y, int x, int kind, int count, int damage) {
    if (!grid_in_interior(y, x)) return false;
    const halved_delay delay;
    bool noticed = false;
    for (int i = 0; i < count; i++) {
        // Each offset is 0 to 12 less 6, so the target lies within 6 rows and 6 columns of the
        // source. SCATTER_FLAGS has no pass_target, unlike the flags of an ordinary beam.
        const int ty = y + random_below(13) - 6;
        const int tx = x + random_below(13) - 6;
        noticed |= cast_projection(PLAYER, 20, y, x, ty, tx, damage, kind, SCATTER_FLAGS, 0, 0);
    }
    return noticed;
}

bool affect_visible_monsters(int y, int x, int damage, int kind) {
    // Saved up front, because the filter is set again before each projection; one that changes it
    // cannot affect the monsters after it.
    const uint32_t filter = player->projection_race_filter;
    const bool from_player = y == player->pos_y && x == player->pos_x;
    // The first pass only marks. Projecting at once could move or remove monsters and so alter who
    // is in view for the slots still to come.
    for (int i = 1; i < monster_list_size; i++) {
        if (!live_monster(i)) continue;
        dungeon_monster& m = *monster_at_slot(i);
        bool in_view;
        if (from_player) {
            in_view = (cave_info[m.y][m.x] & cave_flags.in_line_of_fire) != 0;
        } else {
            const int d = grid_distance(y, x, m.y, m.x);
            // Adjacent monsters count without a sight test; the distance check comes first and
            // spares the test for those beyond 20.
            in_view = d <= IN_VIEW_DISTANCE && (d <= 1 || grids_have_los(y, x, m.y, m.x));
        }
        if (in_view) m.status |= monster_status.mark;
    }
    bool noticed = false;
    for (int i = 1; i < monster_list_size; i++) {
        // Slots are looked up again, since an earlier projection in this pass may have emptied
        // one.
        if (!live_monster(i)) continue;
        dungeon_monster& m = *monster_at_slot(i);
        if (!(m.status & monster_status.mark)) continue;
        // The mark is cleared before projecting, so none is left behind if the monster dies from
        // the effect.
        m.status &= static_cast<uint16_t>(~monster_status.mark);
        player->projection_race_filter = filter;
        noticed |= cast_projection(PLAYER, 0, m.y, m.x, m.y, m.x, damage, kind, IN_VIEW_FLAGS, 0, 0);
    }
    // One call is filtered throughout, and no further.
    player->projection_race_filter = 0;
    return noticed;
}
