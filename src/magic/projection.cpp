/*
 * Carries one projection from its source to its effects. It traces a path, gathers the covered
 * grids into a list, derives a damage for each distance, draws and erases the blast, then passes
 * the listed grids to the stages for grids, objects, monsters, the player and terrain, in that
 * order. Each call keeps its list, marks and counters in a local projection_call, and `running`
 * points to the innermost one so that the stages can reach it through the accessors. The one-shot
 * words are consumed at the start of a call, so a caller must set them just before it. A grid
 * reaches the terrain stage only if it was marked while an earlier stage handled it.
 */
#include "magic/projection.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "state/options.h"
#include "magic/projection_hooks.h"
#include "magic/projection_kinds.h"
#include "magic/projection_stages.h"
#include "monsters/monster_list.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/timed_states.h"
#include "world/gen_shapes.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"
#include "world/projection_path.h"
#include "world/view.h"

int16_t projection_immune_race = 0;
uint8_t effect_reentry_ready = 1;
int32_t projection_monsters_hit = 0;
int32_t projection_hit_y = 0;
int32_t projection_hit_x = 0;
int32_t projection_scream_count = 0;
void (*projection_observer_hook)(const projection_grid*, int, const int32_t*) = nullptr;

namespace {

// What one call keeps for itself, so that a projection started inside it
// (a backlash, a death burst, a shattering potion) leaves it undisturbed.
struct projection_call {
    std::array<projection_grid, PROJECTION_GRID_LIST_SIZE> grids;
    // Runs parallel to grids, index for index. The list is reordered only while all marks are
    // still zero, so the marks need no swapping of their own.
    std::array<uint8_t, PROJECTION_GRID_LIST_SIZE> marks;
    int count = 0;
    int current = -1;  // the entry a stage is handling
    // Copies of the one-shot words. The originals are cleared before any stage runs, so the stages
    // must read these.
    uint32_t race_filter = 0;
    int immune_race = 0;
    projection_counters counters;
};

// Null while no projection is in flight; the accessors below then answer 0 or null.
projection_call* running = nullptr;

// Restores the outer call on every way out.
struct running_scope {
    // Nested calls form a stack through this pointer. Copying is deleted because a second
    // destructor would restore the outer call too early.
    projection_call* saved;
    explicit running_scope(projection_call* c) : saved(running) { running = c; }
    ~running_scope() { running = saved; }
    running_scope(const running_scope&) = delete;
    running_scope& operator=(const running_scope&) = delete;
};

// Drops a grid silently when it is off the level or the list is full. Duplicates are not looked
// for, so a caller that sweeps an area must skip what is already listed.
void add_grid(projection_call& c, int y, int x, int distance) {
    if (!grid_in_level(y, x) || c.count >= PROJECTION_GRID_LIST_SIZE) return;
    c.grids[static_cast<size_t>(c.count)] = {static_cast<uint8_t>(y), static_cast<uint8_t>(x),
                                             static_cast<uint8_t>(distance)};
    c.marks[static_cast<size_t>(c.count)] = 0;
    c.count++;
}

// A delay factor of 0 gives a step of 0 ms, which skips the terminal call altogether.
void pause_ms(int ms) {
    if (ms > 0) term_delay(ms);
}

bool player_blind() { return player->counter_blind != 0; }

bool drawable(int y, int x) { return grid_in_panel(y, x) && (cave_info[y][x] & cave_flags.in_view); }

// The angle of (y, x) seen from (cy, cx), or -1 beyond the table.
int angle_from(int cy, int cx, int y, int x) {
    // Shifts the offset so that the viewing grid lands on the middle of the table: an offset of
    // (0, 0) reads entry [radius][radius].
    const int dy = y - cy + ANGLE_TABLE_RADIUS, dx = x - cx + ANGLE_TABLE_RADIUS;
    if (dy < 0 || dx < 0 || dy >= ANGLE_TABLE_SIZE || dx >= ANGLE_TABLE_SIZE) return -1;
    return angle_table[static_cast<size_t>(dy)][static_cast<size_t>(dx)];
}

// Saturates instead of wrapping, so very large damages stay large after the 64-bit arithmetic.
int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Acts on the entry a stage is handling, so between stages, when current is -1, it does nothing.
// Marking twice is harmless.
void mark_projection_grid() {
    if (running && running->current >= 0) running->marks[static_cast<size_t>(running->current)] = 1;
}
uint32_t running_projection_race_filter() { return running ? running->race_filter : 0; }
int running_projection_immune_race() { return running ? running->immune_race : 0; }
// The pointer leads into the running call's local data and must not be kept beyond that call.
projection_counters* running_projection_counters() { return running ? &running->counters : nullptr; }

bool cast_projection(int caster, int radius, int source_y, int source_x, int target_y, int target_x, int damage,
                     int kind, uint32_t flags, int arc_degrees, int source_diameter) {
    // 1. The one-shot words are this call's from here on.
    flags |= static_cast<uint32_t>(player->projection_state);
    // Removal comes after addition, so a flag named in both words ends up cleared.
    flags &= ~static_cast<uint32_t>(player->projection_flags_removed);
    player->projection_state = 0;
    player->projection_flags_removed = 0;
    projection_call call;
    call.race_filter = player->projection_race_filter;
    call.immune_race = projection_immune_race;
    // Cleared at once, so that a projection started by a stage does not inherit the filter or the
    // immune race of this one.
    player->projection_race_filter = 0;
    projection_immune_race = 0;
    // Leaves before the call becomes the running one, but after the one-shot words are spent; the
    // reentry guard is still set back to 1.
    if (!grid_in_level(source_y, source_x)) {
        effect_reentry_ready = 1;
        return false;
    }
    if (process_pending_updates_hook) process_pending_updates_hook();
    // Later code indexes the damage table by distance, which is at most the radius, so this clamp
    // keeps it within the 21 entries.
    radius = std::clamp(radius, 0, PROJECTION_MAX_RADIUS);
    const bool known_kind = kind >= 0 && kind < PROJECTION_KIND_COUNT;

    // 2. Preparation by kind.
    if (kind == projection_kind.make_glyph && caster < 0 && damage > 5 && random_below(2) == 0) {
        // Damage above 5 keeps the argument of random_below at 3 or more. With damage 20 the
        // counter passed on is the current one plus 1 to 10.
        change_mystic_shield(player->counter_shield + 1 + random_below(damage / 2));
    }
    // An inclusive range test: a kind numbered between these two also gains the wall flag, without
    // which a blast leaves out impassable grids that block projection.
    if (kind >= projection_kind.stone_to_mud && kind <= projection_kind.destroy_doors) flags |= projection_flags.hits_wall;
    if (kind == projection_kind.hurt) {
        flags |= projection_flags.hidden;
    } else if (kind == projection_kind.sound && projection_pending_noise) {
        // Raises the pending noise to at least this level and leaves a louder one alone. Damage 50
        // gives 50 * 200 + 10000 = 20000.
        const int32_t loud = clamp32(static_cast<int64_t>(damage) * 200 + 10000);
        if (*projection_pending_noise < loud) *projection_pending_noise = loud;
    }

    // 3.
    if ((flags & projection_flags.jump_to_target) && target_y != 0 && target_x != 0 && grid_in_level(target_y, target_x)) {
        source_y = target_y;
        source_x = target_x;
    }

    const int delay = player_settings.delay_factor;
    // The delay grows with the square of the setting: factor 5 gives 25 ms a step.
    const int step_ms = delay * delay;
    const bool may_draw = !player_blind() && !(flags & projection_flags.hidden);
    running_scope scope(&call);

    // 4. The path.
    int cy = source_y, cx = source_x;
    bool traced = false;
    bool path_drawn = false;
    if (source_y == target_y && source_x == target_x) {
        add_grid(call, source_y, source_x, 0);
    } else if (!(flags & projection_flags.arc)) {
        traced = true;
        // For a bolt or beam that does not explode, a positive radius is the length limit.
        // Otherwise the path may run the full 20 grids, and the radius sizes the blast.
        const int range = ((flags & projection_flags.explode) || radius < 1) ? PROJECTION_MAX_RADIUS : radius;
        int ty = target_y, tx = target_x;
        // Only the length of the path matters here, so the sign of the result is dropped.
        int n = std::abs(trace_projection_path(range, source_y, source_x, &ty, &tx, flags));
        // Worked on as copies, because every trace refills the shared path, including the retrace
        // after a dodge.
        std::array<uint16_t, PROJECTION_PATH_MAX> path = projection_path;
        std::array<uint8_t, PROJECTION_PATH_MAX> score = projection_path_score;
        const bool beam = flags & projection_flags.beam;
        const bool draw_path = may_draw && !(flags & projection_flags.no_path_drawing);
        int py = source_y, px = source_x;
        bool drew_step = false;  // later steps out of view keep the pace
        for (int i = 0; i < n; i++) {
            int pause = step_ms;
            // Long paths use shorter steps. With a step of 36 ms, a path of 5 to 8 grids pauses 24
            // ms a grid and one of 9 or more pauses 18 ms.
            if (n >= 9) pause = step_ms / 2;
            else if (n >= 5) pause = step_ms * 2 / 3;
            const int gy = grid_code_row(path[static_cast<size_t>(i)]);
            const int gx = grid_code_column(path[static_cast<size_t>(i)]);
            if (!grid_in_level(gy, gx)) break;
            // An exploding projection stops in front of the wall. cy and cx still hold the
            // previous grid, so the blast opens there and not inside the wall.
            if ((flags & projection_flags.explode) && (grid_feature_flags(gy, gx) & TF_WALL)) break;
            // Only a monster's projection can be dodged, and an exploding one only if it is also a
            // beam. A dodge clears affect_player, so this test cannot succeed again later on the
            // path and the player stage is skipped.
            if (cave_monster_index[gy][gx] == -1 && caster > 0 && (flags & projection_flags.affect_player) &&
                (beam || !(flags & projection_flags.explode))) {
                int new_ty = target_y, new_tx = target_x;
                if (player_sidesteps_bolt(caster, source_y, source_x, &new_ty, &new_tx)) {
                    flags &= ~projection_flags.affect_player;
                    if (flags & projection_flags.stop_at_creature) {
                        // On past the player, as if the grid were empty.
                        const int16_t saved = cave_monster_index[gy][gx];
                        // The tracer would stop at the player again, so the grid is emptied for
                        // the retrace and restored right after; the other code finds the player by
                        // this -1. The loop then goes on with the next index of the new path, and
                        // the player's own grid is not listed.
                        cave_monster_index[gy][gx] = 0;
                        n = std::abs(trace_projection_path(range, source_y, source_x, &new_ty, &new_tx, flags));
                        cave_monster_index[gy][gx] = saved;
                        path = projection_path;
                        score = projection_path_score;
                        continue;
                    }
                }
            }
            const uint8_t s = score[static_cast<size_t>(i)];
            // A beam lists each grid it crosses at distance 0, so all of them take full damage. A
            // bolt lists its last grid alone. Scores of 100 and above keep a grid off the list.
            if (s < 100 && (beam || i == n - 1)) add_grid(call, gy, gx, 0);
            if (draw_path) {
                if (s < 100 && drawable(gy, gx)) {
                    const uint16_t g = beam ? projection_bolt_glyph(gy, gx, gy, gx, kind)
                                            : projection_bolt_glyph(py, px, gy, gx, kind);
                    draw_glyph_at_grid(static_cast<uint8_t>(g >> 8), static_cast<uint8_t>(g & 0xff), gy, gx);
                    move_cursor_to_grid(gy, gx);
                    if (delay) terminal_refresh();
                    const bool creature = cave_monster_index[gy][gx] != 0;
                    // A hit on a creature is held 10 ms longer, so it stays visible even with very
                    // short steps.
                    pause_ms((flags & projection_flags.stop_at_creature) && creature ? step_ms + 10 : pause);
                    // A bolt is wiped as it moves on, while a beam stays on screen until the
                    // erasing step below.
                    if (!beam) {
                        redraw_grid(gy, gx);
                        if (delay) terminal_refresh();
                    } else {
                        path_drawn = true;
                    }
                    drew_step = true;
                } else if (drew_step) {
                    pause_ms(pause);
                }
            }
            py = gy;
            px = gx;
            cy = gy;
            cx = gx;
        }
    }

    // 5.-9. The blast.
    const bool blast = ((flags & projection_flags.explode) && !(flags & projection_flags.beam)) ||
                       (flags & projection_flags.arc);
    // The beam flag overrides explode but not arc. Plain bolts and beams skip this block and keep
    // the grids gathered on the path.
    if (blast) {
        if (kind == projection_kind.acid) flags |= projection_flags.hits_wall;
        if (kind == projection_kind.stone_to_mud_quiet) flags |= projection_flags.through_walls;
        std::array<int, STARBURST_MAX_ARCS> arc_start{}, arc_radius{};
        int arcs = 0;
        const bool ragged = flags & projection_flags.ragged;
        const bool arc = flags & projection_flags.arc;
        const bool through = flags & projection_flags.through_walls;
        if (ragged) {
            // The outline gives a reach for each range of angles. The spread then sets temporary
            // marks around the centre, and the sweep below accepts marked grids alone, in place of
            // its own line of sight test.
            arcs = make_ragged_blast_outline(2 * radius + 1, arc_start.data(), arc_radius.data());
            if (radius > 0) spread_temp_grids(cy, cx, radius, false);
        }
        int axis = 0;
        if (arc) {
            // A narrow arc could miss grids close to its source, so it first takes a short stem
            // along the path. At 20 degrees that is 60 / 25 = 2 grids, but no more than half the
            // radius.
            if (arc_degrees < 56) {
                const int stem_n = 60 / std::max(1, arc_degrees + 5);
                const int length = std::min(stem_n, radius / 2);
                int ty = target_y, tx = target_x;
                const int n = std::abs(trace_projection_path(PROJECTION_MAX_RADIUS, source_y, source_x, &ty, &tx, flags));
                for (int i = 0; i < std::min(length, n); i++) {
                    const uint8_t s = projection_path_score[static_cast<size_t>(i)];
                    if (s == 2 || s > 99) continue;
                    const int gy = grid_code_row(projection_path[static_cast<size_t>(i)]);
                    const int gx = grid_code_column(projection_path[static_cast<size_t>(i)]);
                    add_grid(call, gy, gx, i);
                    // The mark tells the sweep that this grid is listed already.
                    add_temp_grid(gy, gx, false);
                }
            }
            // The table is read around its middle entry [20][20], so a target more than 20 grids
            // away is pulled in to the edge. The axis is the turn that brings the target's own
            // angle to 120.
            const int oy = std::clamp(target_y - source_y + 20, 0, 40);
            const int ox = std::clamp(target_x - source_x + 20, 0, 40);
            axis = 120 - angle_table[static_cast<size_t>(oy)][static_cast<size_t>(ox)];
        }
        // The sweep skips the centre, so it has to be entered here if neither the path nor the
        // stem listed anything.
        if (call.count == 0) add_grid(call, cy, cx, 0);
        for (int y = cy - radius; y <= cy + radius && call.count < PROJECTION_GRID_LIST_SIZE; y++) {
            for (int x = cx - radius; x <= cx + radius && call.count < PROJECTION_GRID_LIST_SIZE; x++) {
                if (y == cy && x == cx) continue;
                if (!grid_in_level(y, x)) continue;
                const uint32_t f = grid_feature_flags(y, x);
                // A grid that blocks projection is covered only if it is passable or walls may be
                // hit, and then only if one of its eight neighbours is in line of sight from the
                // centre.
                if (!(f & TF_PROJECT) && !through) {
                    if (!(flags & projection_flags.hits_wall) && !(f & TF_PASSABLE)) continue;
                    bool seen_neighbour = false;
                    for (int k = 0; k < 8 && !seen_neighbour; k++) {
                        const int ny = y + direction_offsets_ddd[static_cast<size_t>(k)].y;
                        const int nx = x + direction_offsets_ddd[static_cast<size_t>(k)].x;
                        seen_neighbour = grid_in_level(ny, nx) && grids_have_los(cy, cx, ny, nx);
                    }
                    if (!seen_neighbour) continue;
                }
                const int d = grid_distance(cy, cx, y, x);
                if (d > radius) continue;
                if (ragged) {
                    if (!(cave_info[y][x] & cave_flags.temp_mark)) continue;
                    const int angle = angle_from(cy, cx, y, x);
                    if (angle < 0) continue;
                    int which = 0;
                    // Picks the last arc that starts at or before this angle, which relies on
                    // ascending starts. With starts 0, 60 and 150, angle 100 falls in the second
                    // arc. Ragged grids are listed at distance 0 and so take full damage.
                    for (int i = 0; i < arcs; i++)
                        if (arc_start[static_cast<size_t>(i)] <= angle) which = i;
                    if (d <= arc_radius[static_cast<size_t>(which)]) add_grid(call, y, x, 0);
                    continue;
                }
                if (arc) {
                    if (cave_info[y][x] & cave_flags.temp_mark) continue;
                    const int angle = angle_from(cy, cx, y, x);
                    if (angle < 0) continue;
                    // A full circle is 240 units and the target lies at 120, so this is the
                    // deviation from the aim. An arc of 30 degrees accepts deviations up to 10
                    // units; at 360 degrees the limit is 121 and nothing is refused.
                    const int off = std::abs(120 - (std::abs(angle + axis) % 240));
                    if (off >= (arc_degrees + 4) / 3) continue;
                }
                if (!through && !grids_have_los(cy, cx, y, x)) continue;
                add_grid(call, y, x, d);
            }
        }
    }
    // 10.
    clear_temp_grids();

    // 11. Damage by distance.
    std::array<int32_t, PROJECTION_MAX_RADIUS + 1> damage_at{};
    // Zero in the low byte selects the plain falloff below.
    const int diameter = source_diameter & 0xff;
    for (int d = 0; d <= PROJECTION_MAX_RADIUS; d++) {
        if (d > radius) {
            damage_at[static_cast<size_t>(d)] = 0;
        } else if (diameter && d > 0) {
            // A wide source holds full strength for longer. With damage 100 and diameter 30,
            // distances 1 and 2 give 100, the first of them capped down from 150, and distance 3
            // gives 75.
            damage_at[static_cast<size_t>(d)] =
                clamp32(std::min<int64_t>(damage, static_cast<int64_t>(diameter) * damage / (10 * (d + 1))));
        } else {
            // Divides by distance plus one, rounding positive damage up: 100 becomes 50, 34 and 25
            // at distances 1, 2 and 3.
            damage_at[static_cast<size_t>(d)] = clamp32((static_cast<int64_t>(damage) + d) / (d + 1));
        }
    }

    // 12. Grouped by distance.
    if (radius > 0) {
        // Each pass swaps the entries of one distance to the front. The last distance needs no
        // pass, as its entries are what remains. The ring drawing depends on this order.
        int front = 0;
        for (int d = 0; d < radius; d++) {
            for (int i = front; i < call.count; i++) {
                if (call.grids[static_cast<size_t>(i)].distance != d) continue;
                std::swap(call.grids[static_cast<size_t>(i)], call.grids[static_cast<size_t>(front)]);
                front++;
            }
        }
    }

    // 13. Drawing the blast.
    bool blast_drawn = false;
    // A bolt that hit one grid was already shown along its path, so it is not drawn a second time.
    if (may_draw && (!traced || call.count > 1 || (flags & projection_flags.explode))) {
        int pause = step_ms;
        if (radius >= 9) pause = step_ms / 2;
        else if (radius >= 5) pause = step_ms * 2 / 3;
        for (int i = 0; i < call.count; i++) {
            const projection_grid& g = call.grids[static_cast<size_t>(i)];
            if (drawable(g.y, g.x)) {
                const uint16_t look = projection_bolt_glyph(g.y, g.x, g.y, g.x, kind);
                draw_glyph_at_grid(static_cast<uint8_t>(look >> 8), static_cast<uint8_t>(look & 0xff), g.y, g.x);
                blast_drawn = true;
            }
            move_cursor_to_grid(cy, cx);
            // The last entry is tested first, which keeps the look at the next entry inside the
            // list.
            const bool ring_end = i == call.count - 1 || call.grids[static_cast<size_t>(i + 1)].distance > g.distance;
            if (ring_end) {
                if (delay) terminal_refresh();
                if (blast_drawn) pause_ms(pause);
            }
        }
        if (call.count > 1 && blast_drawn) {
            // With no delay the rings were not refreshed one by one, so the whole blast is shown
            // here at once.
            if (!delay) terminal_refresh();
            pause_ms(caster <= 0 ? 2 * step_ms : step_ms);
        }
    }

    // 14. Erasing.
    if ((path_drawn || blast_drawn) && !(flags & projection_flags.keep_blast_drawn)) {
        for (int i = 0; i < call.count; i++) {
            const projection_grid& g = call.grids[static_cast<size_t>(i)];
            if (drawable(g.y, g.x)) redraw_grid(g.y, g.x);
        }
        move_cursor_to_grid(cy, cx);
        if (delay) terminal_refresh();
    }

    if (projection_observer_hook) projection_observer_hook(call.grids.data(), call.count, damage_at.data());

    bool noticed = false;
    auto damage_of = [&](const projection_grid& g) { return damage_at[g.distance]; };
    if (!known_kind) {
        // A kind no stage knows: drawn, and nothing changes.
        flags &= ~(projection_flags.affect_grids | projection_flags.affect_objects | projection_flags.affect_monsters);
    }

    // 15. Grids.
    if ((flags & projection_flags.affect_grids) && call.count > 0) {
        for (int i = 0; i < call.count; i++) {
            const projection_grid g = call.grids[static_cast<size_t>(i)];
            // Must be set before the stage runs, or a mark would have no entry to go to. The
            // results are joined with |=, which still calls the stage after something has been
            // noticed.
            call.current = i;
            noticed |= projection_hits_grid(caster, g.y, g.x, g.distance, cy, cx, damage_of(g), kind);
        }
        call.current = -1;
        // View changes queued by the grid stage take effect before the later stages run.
        if (player->pending_update) recalculate_player();
    }
    // 16. Objects.
    if (flags & projection_flags.affect_objects) {
        for (int i = 0; i < call.count; i++) {
            const projection_grid g = call.grids[static_cast<size_t>(i)];
            call.current = i;
            noticed |= projection_hits_objects(caster, g.y, g.x, damage_of(g), kind);
        }
        call.current = -1;
    }
    // 17. Monsters.
    if (flags & projection_flags.affect_monsters) {
        // Counting starts afresh here and is published after the loop, so a projection nested in
        // this stage cannot leave its own totals behind.
        call.counters = {};
        for (int i = 0; i < call.count; i++) {
            const projection_grid g = call.grids[static_cast<size_t>(i)];
            call.current = i;
            noticed |= projection_hits_monster(caster, g.y, g.x, damage_of(g), kind, flags);
        }
        call.current = -1;
        projection_monsters_hit = call.counters.monsters_hit;
        projection_hit_y = call.counters.hit_y;
        projection_hit_x = call.counters.hit_x;
        if (caster < 0 && call.counters.monsters_hit == 1 && !(flags & projection_flags.jump_to_target) &&
            grid_in_level(call.counters.hit_y, call.counters.hit_x)) {
            // The target may be gone by now, so the slot is looked up again instead of being
            // assumed occupied.
            const int m = cave_monster_index[call.counters.hit_y][call.counters.hit_x];
            const dungeon_monster* mon = m > 0 ? monster_at_slot(m) : nullptr;
            if (mon) {
                if (mon->visibility == 2) track_monster_race(mon->race);
                if (mon->visibility > 0) track_monster_health(m);
            }
        }
        // Screams are counted during the stage and reported once, however many monsters died.
        if (call.counters.scream_count == 1) message_show("You hear a scream of agony!");
        else if (call.counters.scream_count > 1) message_show("You hear several screams of agony!");
        call.counters.scream_count = 0;
        projection_scream_count = 0;
    }
    // 18. The player.
    if (flags & projection_flags.affect_player) {
        for (int i = 0; i < call.count; i++) {
            const projection_grid g = call.grids[static_cast<size_t>(i)];
            if (cave_monster_index[g.y][g.x] != -1) continue;
            call.current = i;
            noticed |= projection_hits_player(caster, g.y, g.x, damage_of(g), kind, flags);
        }
        call.current = -1;
    }
    // 19. Terrain.
    for (int i = 0; i < call.count; i++) {
        if (!call.marks[static_cast<size_t>(i)]) continue;
        // Cleared before the stage, and the loop does not turn back, so each marked grid is
        // changed once. Terrain comes last, after creatures and objects were hit where they stood.
        call.marks[static_cast<size_t>(i)] = 0;
        const projection_grid g = call.grids[static_cast<size_t>(i)];
        call.current = i;
        noticed |= projection_changes_terrain(caster, g.y, g.x, damage_of(g), kind, flags);
    }
    call.current = -1;

    // 20.
    clear_temp_grids();
    // Cleared again in case a stage set them; left standing, they would act on the next, unrelated
    // projection.
    player->projection_race_filter = 0;
    projection_immune_race = 0;
    effect_reentry_ready = 1;
    if (player->pending_update) recalculate_player();
    return noticed;
}
