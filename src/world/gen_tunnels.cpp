/*
 * Digs a winding tunnel from one room's centre toward another's and puts doors along it. Each pass
 * of the main loop steers by timers, aims one grid ahead and lets the terrain there decide: rock
 * is only recorded, an outer wall is pierced at once, a permanent wall is walked around, and a
 * corridor counts as a junction. Recorded rock is floored after the loop, then doors may go into
 * the pierced walls. The tunnel and pierced lists restart with each tunnel, while joined marks,
 * door spots and nooks carry over, so the order of digging affects the result.
 */
#include "world/gen_tunnels.h"

#include <algorithm>
#include <cstdlib>

#include "core/random.h"
#include "state/terrain.h"
#include "world/gen_support.h"
#include "state/grids.h"

// Heads along the longer axis, sideways on a tie: from (10, 10) to (14, 30) the gaps are 4 and 20,
// so the step is one column right. The result is never diagonal, and equal points still give a
// step, to the left.
void correct_dir(int* dy, int* dx, int y1, int x1, int y2, int x2) {
    if (std::abs(x1 - x2) < std::abs(y1 - y2)) {
        *dy = y1 < y2 ? 1 : -1;
        *dx = 0;
    } else {
        *dy = 0;
        *dx = x1 < x2 ? 1 : -1;
    }
}

// Draws only for 0, when the walker is level with the target on that axis.
static int sign_or_random(int v) {
    if (v > 0) return 1;
    if (v < 0) return -1;
    return random_below(2) ? 1 : -1;
}

// Turns a right angle: a vertical heading becomes horizontal and the other way round, with the
// sign taken from the target. Two calls in a row return to the first axis, which side_step relies
// on.
void turn_toward_target(int* dy, int* dx, int y1, int x1, int y2, int x2) {
    if (*dy != 0) {
        *dy = 0;
        *dx = sign_or_random(x2 - x1);
    } else {
        *dx = 0;
        *dy = sign_or_random(y2 - y1);
    }
}

void tunnel_pick_dir(int* dy, int* dx, int y, int x) {
    const grid_offset d = direction_offsets_ddd[random_below(4)];
    // Must be worked out before the heading is overwritten. Turning straight back with walls on
    // all four sides marks a dead end, kept as a nook while the table has room.
    const bool reverse = d.y == -*dy && d.x == -*dx;
    if (reverse && grid_in_interior(y, x) && dun_data.nook_count < DUN_NOOKS_MAX && next_to_walls(y, x) == 4) {
        dun_data.nooks[dun_data.nook_count++] = {static_cast<uint8_t>(y), static_cast<uint8_t>(x)};
    }
    *dy = d.y;
    *dx = d.x;
}

int room_index_at(int y, int x) {
    // Negative values need their own test: division truncates toward zero, so y = -1 could
    // otherwise pass as block row 0.
    if (y < 0 || x < 0) return -1;
    const int by = y / BLOCK_SIZE, bx = x / BLOCK_SIZE;
    if (by >= dun_data.block_rows || bx >= dun_data.block_cols) return -1;
    return dun_data.block_map[by][bx] - 1;
}

namespace {

bool is_permanent_wall(int y, int x) {
    return grid_in_level(y, x) && gen_feat_has(y, x, TF_PERMANENT | TF_WALL);
}
// Off the level this reads as permanent wall, while is_permanent_wall answers false there, so the
// two are not interchangeable at the edge.
int feat_at(int y, int x) { return grid_in_level(y, x) ? cave_feat[y][x] : feat.permanent_wall; }
bool passable_or_door(int y, int x) {
    if (!grid_in_level(y, x)) return false;
    return (feature_list[cave_feat[y][x]].flags & (TF_PASSABLE | TF_DOOR_ANY)) != 0;
}

void append_tunnel(int y, int x) {
    if (dun_data.tunnel_count < DUN_TUNNEL_MAX)
        dun_data.tunnel[dun_data.tunnel_count++] = {static_cast<uint8_t>(y), static_cast<uint8_t>(x)};
}
void append_pierced(int y, int x) {
    if (dun_data.pierce_count < DUN_PIERCED_MAX)
        dun_data.pierced[dun_data.pierce_count++] = {static_cast<uint8_t>(y), static_cast<uint8_t>(x)};
}

// The walker for one tunnel. Its heading lies along one axis, and the last aimed grid is kept so
// that the main loop can compare it with where the walker ended up and tell a push to the side
// from a plain step. done means the rooms are linked, ended that the walker gave up; either stops
// the loop.
struct tunneller {
    int from, to;
    int y, x;          // current
    int ty, tx;        // target
    int ay, ax;        // aimed grid of the last step
    int dy, dx;
    int turn_timer, random_timer, correction;
    int stuck = 0;
    int sidesteps = 0;
    bool in_rock = false;
    bool following = false;
    bool done = false;
    bool ended = false;

    void mark_joined(int room) {
        if (room >= 0 && room < DUN_CENTRES_MAX) dun_data.room_joined[room] = 1;
    }
    bool joined(int room) const { return room >= 0 && room < DUN_CENTRES_MAX && dun_data.room_joined[room]; }

    // Seals the wall around an opening and passes on the joined marks. Outer wall up to three
    // grids to either side, across the heading, becomes solid wall, which the main loop turns away
    // from instead of piercing, so openings do not crowd together.
    void room_entry_check() {
        if (is_permanent_wall(y + dy, x + dx)) return;
        if (!(cave_info[y][x] & cave_flags.room)) return;
        if (dx != 0) {
            for (int yy = y - 3; yy <= y + 3; yy++)
                if (feat_at(yy, x) == feat.outer_wall) gen_set_feat(yy, x, feat.solid_wall);
        } else {
            for (int xx = x - 3; xx <= x + 3; xx++)
                if (feat_at(y, xx) == feat.outer_wall) gen_set_feat(y, xx, feat.solid_wall);
        }
        const int r = room_index_at(y, x);
        if (r == from || r == -1 || feat_at(y + dy, x + dx) == feat.granite) return;
        // A mark spreads only from a room that already has one: entering a joined room joins from,
        // and a joined from joins the room entered. Two unjoined rooms stay unmarked.
        if (joined(r)) {
            mark_joined(from);
            if (joined(to)) done = true;
        } else if (joined(from)) {
            mark_joined(r);
        }
    }

    // Makes up to six tries for a grid to move to. Try 0 turns across the heading toward the
    // target, 1 and 2 take the opposite grid, 3 turns back to the old axis, 4 and 5 take its
    // opposite. Later tries accept more: outer wall from try 2, inner wall from try 4. The last
    // recorded grid is passed over on tries 0 and 3. If nothing fits, the walker stays put.
    void side_step() {
        const int last_y = dun_data.tunnel_count ? dun_data.tunnel[dun_data.tunnel_count - 1].y : -1;
        const int last_x = dun_data.tunnel_count ? dun_data.tunnel[dun_data.tunnel_count - 1].x : -1;
        for (int i = 0; i < 6; i++) {
            int sy, sx;
            if (i == 0 || i == 3) {
                turn_toward_target(&dy, &dx, y, x, ty, tx);
                sy = y + dy;
                sx = x + dx;
                if (sy == last_y && sx == last_x) continue;
            } else {
                sy = y - dy;
                sx = x - dx;
            }
            if (!grid_in_level(sy, sx)) continue;
            const int f = cave_feat[sy][sx];
            if (is_permanent_wall(sy, sx) || f == feat.solid_wall) continue;
            if (f == feat.outer_wall && i <= 1) continue;
            if (f == feat.inner_wall && i <= 3) continue;
            append_tunnel(sy, sx);
            y = sy;
            x = sx;
            room_entry_check();
            return;
        }
        room_entry_check();
    }

    void pierce(int wy, int wx) {
        // Offsets the main loop's countdown, so that crossing a wall does not bring the next turn
        // nearer.
        turn_timer++;
        random_timer++;
        const int by = wy + dy, bx = wx + dx;
        const int bf = feat_at(by, bx);
        if (bf == feat.solid_wall || bf == feat.inner_wall || is_permanent_wall(by, bx)) {
            side_step();
        } else if (bf == feat.outer_wall) {
            // Two outer walls stand back to back. Both are opened together, and only if a passable
            // grid or a door lies behind the second.
            if (!passable_or_door(by + dy, bx + dx)) {
                side_step();
            } else {
                gen_set_feat(wy, wx, feat.floor);
                gen_set_feat(by, bx, feat.floor);
                y = by;
                x = bx;
                append_pierced(by, bx);
                room_entry_check();
            }
        } else {
            if (!passable_or_door(wy, wx)) gen_set_feat(wy, wx, feat.floor);
            append_pierced(wy, wx);
            y = wy;
            x = wx;
            room_entry_check();
        }
    }

    // Handles meeting an existing corridor. from now counts as joined; if to does as well, the
    // work is done. Otherwise the walker restarts at the centre of to with the ends swapped: a
    // tunnel from 2 to 5 sets out again from 5 toward 2, and as 2 is already marked, the next
    // junction marks 5 and finishes.
    void junction(int jy, int jx) {
        // Clearing in_rock means fresh rock must be crossed before another door spot is noted.
        if (in_rock && dun_data.door_count < DUN_DOORS_MAX) {
            dun_data.doors[dun_data.door_count++] = {static_cast<uint8_t>(jy), static_cast<uint8_t>(jx)};
            in_rock = false;
        }
        mark_joined(from);
        if (joined(to)) {
            done = true;
            return;
        }
        // Connect `to` as well, from its own end.
        y = dun_data.centres[to].y;
        x = dun_data.centres[to].x;
        ty = dun_data.centres[from].y;
        tx = dun_data.centres[from].x;
        ay = y;
        ax = x;
        const int t = from;
        from = to;
        to = t;
    }

    // Walks along the wall from the blocked grid in (sy, sx) steps; the steps
    // to the first open grid of the wall's own room, or -1.
    int walk_wall(int wy, int wx, int sy, int sx, int* ey, int* ex) const {
        const int wall_room = room_index_at(wy, wx);
        int steps = 0;
        int cy = wy, cx = wx;
        while (true) {
            cy += sy;
            cx += sx;
            steps++;
            // The interior test also bounds the loop, since a run of permanent wall is followed
            // without any other limit.
            if (!grid_in_interior(cy, cx)) return -1;
            const int f = cave_feat[cy][cx];
            if (f == feat.outer_wall) return -1;
            if (is_permanent_wall(cy, cx)) continue;
            if (room_index_at(cy, cx) != wall_room) return -1;
            *ey = cy;
            *ex = cx;
            return steps;
        }
    }

    // Takes the first side that is on the level and not permanent wall, floors it at once and
    // keeps heading that way. With both sides blocked it backs up one grid and turns round. The
    // main loop clears the sidestep count on a plain step, so only four without one between them
    // end the tunnel.
    void step_aside() {
        // At right angles toward the target, the negative side when level.
        int s1y = 0, s1x = 0;
        if (dy != 0) s1x = tx > x ? 1 : -1;
        else s1y = ty > y ? 1 : -1;
        const int cand[2][2] = {{s1y, s1x}, {-s1y, -s1x}};
        for (const auto& c : cand) {
            const int ny = y + c[0], nx = x + c[1];
            if (!grid_in_level(ny, nx) || is_permanent_wall(ny, nx)) continue;
            y = ny;
            x = nx;
            dy = c[0];
            dx = c[1];
            if (!passable_or_door(ny, nx)) gen_set_feat(ny, nx, feat.floor);
            sidesteps++;
            if (sidesteps >= 4) ended = true;
            return;
        }
        y -= dy;
        x -= dx;
        dy = -dy;
        dx = -dx;
    }

    void go_around(int wy, int wx) {
        // When leaving its own room, the walker passes onto the permanent wall without digging it,
        // unless an outer wall lies right behind.
        if (!following && room_index_at(wy, wx) == from && feat_at(wy + dy, wx + dx) != feat.outer_wall) {
            y = wy;
            x = wx;
            following = false;
            return;
        }
        if (!following) {
            // The two sides along the wall, the side toward the target first.
            int sy = dx != 0 ? 1 : 0, sx = dy != 0 ? 1 : 0;
            if (dx != 0 ? ty < wy : tx < wx) {
                sy = -sy;
                sx = -sx;
            }
            int e1y = 0, e1x = 0, e2y = 0, e2x = 0;
            const int a = walk_wall(wy, wx, sy, sx, &e1y, &e1x);
            const int b = walk_wall(wy, wx, -sy, -sx, &e2y, &e2x);
            int ey, ex;
            if (a < 0 && b < 0) {
                ended = true;
                return;
            }
            // The nearer gap wins and a tie goes to the second side: 3 and 3 picks b, 2 and 5
            // picks a.
            if (b >= 0 && (a < 0 || b <= a)) {
                ey = e2y;
                ex = e2x;
            } else {
                ey = e1y;
                ex = e1x;
            }
            if (room_index_at(wy, wx) == from) {
                y = ey;
                x = ex;
                for (int i = 0; i < 4; i++) {
                    const grid_offset d = direction_offsets_ddd[i];
                    if (feat_at(y + d.y, x + d.x) == feat.outer_wall) {
                        dy = d.y;
                        dx = d.x;
                        // The next plain step counts this down to 1, not 0, so the turn timer does
                        // not spoil the new heading before the adjoining outer wall is tried.
                        turn_timer = 2;
                        break;
                    }
                }
                return;
            }
            // The gap replaces the centre as the target, so standing on it ends the tunnel as an
            // arrival. following stays set afterwards, so later permanent walls bring only
            // sidesteps and no new search.
            ty = ey;
            tx = ex;
            following = true;
        }
        step_aside();
    }
};

}  // namespace

void dig_tunnel_between_rooms(int from, int to) {
    if (from < 0 || to < 0 || from >= dun_data.centre_count || to >= dun_data.centre_count) return;
    tunneller t{};
    t.from = from;
    t.to = to;
    t.y = dun_data.centres[from].y;
    t.x = dun_data.centres[from].x;
    t.ty = dun_data.centres[to].y;
    t.tx = dun_data.centres[to].x;
    t.ay = t.y;
    t.ax = t.x;
    correct_dir(&t.dy, &t.dx, t.y, t.x, t.ty, t.tx);
    t.turn_timer = 1 + random_below(20);
    t.random_timer = 1 + random_below(60);
    t.correction = 0;
    dun_data.tunnel_count = 0;
    dun_data.pierce_count = 0;

    int steps = 0;
    while (true) {
        if (t.y == t.ty && t.x == t.tx) break;
        if (t.done || t.ended || dun_data.tunnel_count >= DUN_TUNNEL_MAX) break;
        // Allows 400 worked steps; the 401st pass stops here, which is why the noted count is
        // capped at 400.
        if (++steps >= 401) break;

        // 1. Steering.
        if (t.ay != t.y && t.ax != t.x) {
            // Both coordinates differ from the aim after a move to the side, as when (10, 11) was
            // aimed at from (10, 10) and the walker went to (9, 10). The first time it turns
            // toward the target, the second and third it picks a random heading, and a fourth in a
            // row stops the tunnel.
            t.stuck++;
            if (t.stuck == 1) {
                turn_toward_target(&t.dy, &t.dx, t.y, t.x, t.ty, t.tx);
                t.turn_timer = 3;
            } else if (t.stuck <= 3) {
                tunnel_pick_dir(&t.dy, &t.dx, t.y, t.x);
                t.correction = 2;
            } else {
                break;
            }
        } else {
            if (room_index_at(t.y, t.x) == t.to && (cave_info[t.y][t.x] & cave_flags.room)) {
                // Inside the target room the timers are ignored, so no random turn leads the
                // walker away from the centre.
                correct_dir(&t.dy, &t.dx, t.y, t.x, t.ty, t.tx);
            } else {
                if (t.turn_timer > 0) t.turn_timer--;
                if (t.random_timer > 0) t.random_timer--;
                if (t.correction > 0) t.correction--;
                if (t.random_timer == 0) {
                    tunnel_pick_dir(&t.dy, &t.dx, t.y, t.x);
                    t.random_timer = 1 + random_below(60);
                    // Sets how long the random heading may last: at 3, the third plain step from
                    // here realigns with the target unless another timer fires on it. The -1 below
                    // then switches realigning off until this is set again.
                    t.correction = 1 + random_below(4);
                } else if (t.turn_timer == 0) {
                    turn_toward_target(&t.dy, &t.dx, t.y, t.x, t.ty, t.tx);
                    t.turn_timer = 1 + random_below(20);
                } else if (t.correction == 0) {
                    correct_dir(&t.dy, &t.dx, t.y, t.x, t.ty, t.tx);
                    t.correction = -1;
                }
            }
            t.stuck = 0;
            t.sidesteps = 0;
        }

        // 2. Aim.
        int ay = t.y + t.dy, ax = t.x + t.dx;
        if (!grid_in_interior(ay, ax)) {
            // One turn is allowed at the edge of the level; if the new aim is outside too, the
            // tunnel stops.
            turn_toward_target(&t.dy, &t.dx, t.y, t.x, t.ty, t.tx);
            ay = t.y + t.dy;
            ax = t.x + t.dx;
            if (!grid_in_interior(ay, ax)) break;
        }
        t.ay = ay;
        t.ax = ax;

        // 3. The aimed terrain decides.
        const int f = cave_feat[ay][ax];
        const uint32_t flags = feature_list[f].flags;
        if (f == feat.granite) {
            t.in_rock = true;
            // Rock is recorded but not floored yet: with floor laid at once, the walker would take
            // its own trail for a corridor on crossing it and report a junction.
            if (dun_data.tunnel_count < DUN_TUNNEL_MAX) {
                append_tunnel(ay, ax);
                t.y = ay;
                t.x = ax;
            }
        } else if (f == feat.outer_wall) {
            t.pierce(ay, ax);
        } else if ((flags & TF_PERMANENT) && (flags & TF_WALL)) {
            t.go_around(ay, ax);
        } else if (f == feat.solid_wall) {
            turn_toward_target(&t.dy, &t.dx, t.y, t.x, t.ty, t.tx);
            // Tries the side toward the target first, then the other. With both shut the walker
            // stays put, keeping the turned heading.
            const int tries[2][2] = {{t.y + t.dy, t.x + t.dx}, {t.y - t.dy, t.x - t.dx}};
            for (const auto& g : tries) {
                if (!grid_in_level(g[0], g[1])) continue;
                const int gf = cave_feat[g[0]][g[1]];
                if (is_permanent_wall(g[0], g[1]) || gf == feat.solid_wall || gf == feat.inner_wall) continue;
                append_tunnel(g[0], g[1]);
                t.y = g[0];
                t.x = g[1];
                break;
            }
        } else if (cave_info[ay][ax] & cave_flags.room) {
            // Room grids are crossed without being recorded, so a room's interior is left as built
            // and uses up no tunnel entries.
            t.y = ay;
            t.x = ax;
        } else if (!(flags & TF_PASSABLE)) {
            // Rubble, veins and inner walls: steer again next step.
        } else if (flags & TF_FLOOR) {
            t.junction(ay, ax);
        } else {
            t.y = ay;
            t.x = ax;
        }
    }
    note_loop_count(GEN_LOOP_TUNNEL_STEPS, std::min(steps, 400));

    // Finish.
    for (int i = 0; i < dun_data.tunnel_count; i++) {
        const gen_grid g = dun_data.tunnel[i];
        if (!passable_or_door(g.y, g.x)) gen_set_feat(g.y, g.x, feat.floor);
    }
    for (int i = 0; i < dun_data.pierce_count; i++) {
        const gen_grid g = dun_data.pierced[i];
        // Half of the pierced grids are passed over. The others need at least two of four
        // neighbours with a feature number of 50 or more, counted after the flooring above so that
        // the dug corridor is seen as open.
        if (random_below(100) >= 50) continue;
        int walls = 0;
        for (int k = 0; k < 4; k++) {
            const grid_offset d = direction_offsets_ddd[k];
            if (feat_at(g.y + d.y, g.x + d.x) >= 50) walls++;
        }
        if (walls >= 2) place_random_door(g.y, g.x);
    }
    if (t.y == t.ty && t.x == t.tx) {
        // An arrival spreads an existing mark to the other room; if neither room is joined, both
        // stay unmarked.
        if (t.joined(t.from)) t.mark_joined(t.to);
        else if (t.joined(t.to)) t.mark_joined(t.from);
    }
}

void try_door(int y, int x) {
    if (!grid_in_level(y, x)) return;
    if (gen_feat_has(y, x, TF_WALL) || (cave_info[y][x] & cave_flags.room)) return;
    // 0 to 29 go on, a chance of 30 in 100.
    if (random_below(100) > 29) return;
    int open = 0;
    for (int k = 0; k < 4; k++) {
        const grid_offset d = direction_offsets_ddd[k];
        const int ny = y + d.y, nx = x + d.x;
        if (!grid_in_level(ny, nx)) continue;
        if (!gen_feat_has(ny, nx, TF_WALL) && !(cave_info[ny][nx] & cave_flags.room)) open++;
    }
    if (open < 2) return;
    // Two open neighbours are not enough; walls must also face each other. Open left and right
    // with walls above and below passes, while a corner fails both tests.
    if ((feat_at(y - 1, x) > 49 && feat_at(y + 1, x) > 49) || (feat_at(y, x - 1) > 49 && feat_at(y, x + 1) > 49))
        place_random_door(y, x);
}
