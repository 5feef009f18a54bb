/*
 * Turns a monster's goal into a single step. monster_choose_range settles whether it flees and
 * what distance it prefers, and monster_follow_flow finds a neighbouring grid to head for by sound
 * or scent. monster_step_toward then tries the directions around the goal in the order of a table
 * row, rolls once against the chance of the grid it picked, and passes the step to
 * monster_perform_move. monster_move_chance is the common judge of grids for the flow, the detour
 * and the step, so a change to its numbers shifts all three.
 */
#include "monsters/movement.h"

#include <cstdlib>

#include "ui/messages.h"
#include "core/random.h"
#include "state/terrain.h"
#include "state/play_state.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/monster_stand_ins.h"
#include "monsters/perform_move.h"
#include "monsters/placement.h"
#include "monsters/turn_stand_ins.h"
#include "monsters/turn_support.h"
#include "state/player_record.h"
#include "world/flow.h"
#include "state/level_storage.h"

using namespace turn_flags;

// Callers depend on the positions within a row. The stepping rules treat entries 0 to 2 as the
// primary direction and its nearest sides, the secret door search in monster_perform_move uses
// those three, and its pushing loop leaves out the last entry because that one points back at the
// mover.
const std::array<std::array<uint8_t, 8>, 20> direction_try_order = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 4, 2, 7, 3, 8, 6, 9},
    {2, 1, 3, 4, 6, 7, 9, 8},
    {3, 2, 6, 1, 9, 4, 8, 7},
    {4, 7, 1, 8, 2, 9, 3, 6},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {6, 3, 9, 2, 8, 1, 7, 4},
    {7, 8, 4, 9, 1, 6, 2, 3},
    {8, 9, 7, 6, 4, 3, 1, 2},
    {9, 6, 8, 3, 7, 2, 4, 1},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 4, 3, 7, 6, 8, 9},
    {2, 3, 1, 6, 4, 9, 7, 8},
    {3, 6, 2, 9, 1, 8, 4, 7},
    {4, 1, 7, 2, 8, 3, 9, 6},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {6, 9, 3, 8, 2, 7, 1, 4},
    {7, 4, 8, 1, 9, 2, 6, 3},
    {8, 7, 9, 4, 6, 1, 3, 2},
    {9, 8, 6, 7, 3, 4, 2, 1},
}};

int keypad_direction_of(int dy, int dx) {
    const int sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    for (int d = 1; d <= 9; d++) {
        if (keypad_offsets[static_cast<size_t>(d)].y == sy && keypad_offsets[static_cast<size_t>(d)].x == sx) return d;
    }
    return 5;
}

void monster_choose_range(int index) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m) return;
    const monster_kind& r = race_of(*m);
    uint8_t mode;
    if (m->fear || ((r.behaviour_flags & LOW_MANA_RUN) && m->mana < r.mana / 6)) {
        mode = monster_mode.afraid;
    } else if (m->status & monster_status.peaceful) {
        mode = monster_mode.peaceful;
    } else {
        // The slot number spreads courage within a race. At level 10 slot 37 has a morale of 42
        // and slot 39 has 44; against player power 80 the limit is 44, so the first flees and the
        // second closes in.
        const int morale = r.level + 25 + index % 10;
        mode = morale < player->power / 2 + 4 ? monster_mode.afraid : monster_mode.close_in;
    }
    m->mode = mode;
    const bool afraid = mode > 24;
    if (r.preferred_range && !afraid) {
        const int range = r.preferred_range;
        m->preferred_range = static_cast<uint8_t>(range);
        // A race's own range replaces the bonuses below: range 8 gives mode 4, ranges up to 5 give
        // mode 1, and 10 or more gives mode 5. Fleeing monsters skip this.
        m->mode = static_cast<uint8_t>(range <= 5 ? 1 : range <= 9 ? range / 2 : 5);
        return;
    }
    // The mode's number is the starting distance, and archers and frequent casters with mana left
    // stand further off. A breather above half its hit points keeps at least 6.
    int range = mode;
    if (r.behaviour_flags & ARCHER) range += 3;
    if (r.spell_chance > 24 && m->mana > r.mana / 4) range += 3;
    if ((r.innate_spells & ANY_BREATH) && range <= 5 && m->hit_points * 2 > max_hit_points_for_ratio(*m)) range = 6;
    m->preferred_range = static_cast<uint8_t>(range);
}

int scent_age_at(int y, int x) {
    if (!grid_in_level(y, x) || !scent_map) return -1;
    const int stamp = scent_map[y][x];
    if (stamp == 0) return -1;
    // Ages are measured against the current countdown, so a stamp of 210 at a countdown of 200 is
    // 10 old. A stamp below the countdown counts as no scent.
    const int age = stamp - scent_countdown;
    return age < 0 ? -1 : age;
}

bool monster_smells_player(const dungeon_monster& m) {
    const int age = scent_age_at(m.y, m.x);
    // The limit of 50 serves 'C', 'Z' and unique 'W'; the symbols in the list below lose the trail
    // after 40.
    if (age < 0 || age > 50) return false;
    const monster_kind& r = race_of(m);
    const char symbol = static_cast<char>(r.default_char);
    if (symbol == 'C' || symbol == 'Z') return true;
    if (symbol == 'W') return (r.gen_flags & UNIQUE) != 0;
    for (const char* s = "fkoqyHORTY"; *s; s++) {
        if (*s == symbol) return age <= 40;
    }
    return false;
}

// Red or light red 'E', symbols 'I' and '&', and fire-breathers fear water.
static bool race_fears_water(const monster_kind& r) {
    if (r.innate_spells & BRTH_FIRE) return true;
    const char symbol = static_cast<char>(r.default_char);
    if (symbol == 'I' || symbol == '&') return true;
    return symbol == 'E' && (r.default_attr == 4 || r.default_attr == 12);
}

// The tests run from occupant to glyph to effect to terrain, and after the occupant has set the
// chance the rest can lower it but not raise it. A negative occupant is the player.
int monster_move_chance(const dungeon_monster& m, int y, int x, bool* force) {
    if (force) *force = false;
    if (!grid_in_level(y, x)) return 0;
    const monster_kind& r = race_of(m);
    int chance = 100;
    const int occupant = cave_monster_index[y][x];
    if (occupant < 0) {
        if (r.gen_flags & NEVER_BLOW) chance = 0;
    } else if (occupant > 0) {
        const dungeon_monster* other = monster_at_slot(occupant);
        if (other && !(other->y == m.y && other->x == m.x)) {
            const monster_kind& o = race_of(*other);
            // A monster cannot displace one worth more experience. Equal worth gives 40, or 60 for
            // a unique mover; greater worth gives 80, or 100 for a KILL_BODY race against a
            // monster that is not unique.
            if (r.experience < o.experience) return 0;
            if (r.experience == o.experience) {
                chance = 40;
            } else {
                chance = (r.behaviour_flags & KILL_BODY) && !(o.gen_flags & UNIQUE) ? 100 : 80;
            }
            if (r.gen_flags & UNIQUE) chance += 20;
            if (chance > 100) chance = 100;
        }
    }
    // A level 45 monster gets past a glyph with a chance of 15. The cap comes before the return
    // for the player's grid, so it also holds back attacks on a player standing on a glyph.
    if (glyph_count_on_level() > 0 && cave_glyph(y, x) && chance > r.level / 3) chance = r.level / 3;
    // Effects and terrain under the player do not hinder an attack.
    if (occupant < 0) return chance;
    if ((cave_info[y][x] & cave_flags.has_effect) && chance > 33) chance = 33;

    const int f = cave_feat[y][x];
    const uint32_t flags = grid_feature_flags(y, x);
    auto cap = [&chance](int limit) {
        if (chance > limit) chance = limit;
    };
    if (flags & TF_FLOOR) return chance;
    if (flags & TF_DOOR_CLOSED) {
        if ((r.behaviour_flags & OPEN_DOOR) && (f == feat.closed_door || f == feat.secret_door)) return chance;
        int opening = 0, bashing = 0;
        // A SMART level 30 monster scores 15 + 10 = 25, raised to 37. With f - 32 at 2 the result
        // is 3700 / 100 = 37; with 1 it would be 74.
        if ((r.behaviour_flags & OPEN_DOOR) && f >= feat.locked_door && f < feat.jammed_door) {
            opening = r.level / 2 + 10;
            if (r.behaviour_flags & SMART) opening = opening * 3 / 2;
            if (r.default_char == 'p' || r.default_char == 'h') opening = opening * 3 / 2;
            opening = opening * 100 / (50 * (f - 32));
            if (opening < 3) opening = 3;
        }
        // At level 30 with 150 hit points a TROLL scores 45, raised to 67, and the same door at f
        // - 32 = 2 leaves 6700 / 240 = 27.
        if (r.behaviour_flags & BASH_DOOR) {
            bashing = r.level + m.hit_points / 15 + 5;
            if (r.kind_flags & (TROLL | GIANT)) bashing = bashing * 3 / 2;
            bashing = bashing * 100 / (80 * ((f - 32) % 8 + 1));
            if (bashing < 1) bashing = 1;
        }
        // With 37 against 27 the door is opened; a tie goes to bashing. A monster that can do
        // neither has two zeros here, which makes its chance 0.
        if (force) *force = opening <= bashing;
        cap(opening > bashing ? opening : bashing);
        return chance;
    }
    if (f == feat.rubble) {
        if (!(r.behaviour_flags & (PASS_WALL | KILL_WALL))) cap(25);
        return chance;
    }
    if (f == feat.trees) {
        if (!(r.behaviour_flags & PASS_WALL) && !(r.kind_flags & ANIMAL)) cap(50);
        return chance;
    }
    if (f == feat.water) {
        if ((r.behaviour_flags & (FLYING | PASS_WALL)) || (r.kind_flags & RES_WATER)) return chance;
        if (race_fears_water(r)) {
            cap(25);
        } else {
            cap((r.kind_flags & ANIMAL) ? 75 : 50);
        }
        return chance;
    }
    if (f == feat.lava) {
        if ((r.kind_flags & IM_FIRE) || ((r.behaviour_flags & FLYING) && m.hit_points > 49)) return chance;
        cap(20);
        return chance;
    }
    if ((flags & TF_PASSABLE) && !(flags & TF_WALL)) return chance;
    // This must come before the wall-walkers' test, or they would get through permanent rock.
    if (flags & TF_PERMANENT) return 0;
    if (r.behaviour_flags & (PASS_WALL | KILL_WALL)) return chance;
    return 0;
}

void monster_follow_flow(const dungeon_monster& m, int* out_y, int* out_x) {
    const monster_kind& r = race_of(m);
    const int py = player->pos_y, px = player->pos_x;
    // Wall-walkers head straight for the player, but only while all eight neighbours can be
    // entered. One permanent wall or stronger monster beside them sends them through the rules
    // below.
    if (r.behaviour_flags & (PASS_WALL | KILL_WALL)) {
        bool all_open = true;
        for (int i = 0; i < 8 && all_open; i++) {
            all_open = monster_move_chance(m, m.y + adjacent_grid_order[i].y, m.x + adjacent_grid_order[i].x, nullptr) != 0;
        }
        if (all_open) {
            *out_y = py;
            *out_x = px;
            return;
        }
    }
    if (monster_has_target(m)) {
        *out_y = m.target_y;
        *out_x = m.target_x;
        return;
    }
    bool by_scent = false;
    // No sound value on the monster's own grid means the noise does not reach it. It then needs a
    // scent it can follow, or it heads directly for the player's grid.
    if (sound_flow_map[m.y][m.x] == 0) {
        if (!monster_smells_player(m)) {
            *out_y = py;
            *out_x = px;
            return;
        }
        by_scent = true;
    }
    int best = 1 << 20;
    // Counting down with <= lets the lowest index win a tie. If east (2) and southeast (4) both
    // hold 12, east is looked at later and replaces southeast, so straight steps beat diagonal
    // ones.
    for (int i = 7; i >= 0; i--) {
        const int y = m.y + adjacent_grid_order[static_cast<size_t>(i)].y;
        const int x = m.x + adjacent_grid_order[static_cast<size_t>(i)].x;
        if (!grid_in_level(y, x)) continue;
        int value;
        if (by_scent) {
            value = scent_age_at(y, x);
            if (value < 0) continue;
        } else {
            value = sound_flow_map[y][x];
            if (value == 0 || value > 250) continue;
        }
        if (value <= best) {
            best = value;
            *out_y = y;
            *out_x = x;
        }
    }
}

// This applies the mishap but does not move the monster. After a true result the caller must stop,
// because the monster is dead.
bool monster_confused_stumble(int index, int y, int x) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m || !grid_in_interior(y, x)) return false;
    const bool show = m->confusion && m->visibility && (cave_info[y][x] & cave_flags.seen);
    char name[80];
    format_monster_name(name, sizeof name, *m, monster_name_mode.hallucination);
    const int f = cave_feat[y][x];
    const uint32_t flags = grid_feature_flags(y, x);
    // One bump in five adds 3 to the stun. The limit bounds the total: with a limit of 8 it cannot
    // pass 11 this way.
    auto bump = [m](int limit) {
        if (random_below(5) == 0 && m->stun <= limit) m->stun = static_cast<uint8_t>(m->stun + 3);
    };
    if (f == feat.rubble) {
        if (show) message_printf("%^s staggers into some rubble.", name);
        bump(8);
    } else if (f == feat.trees) {
        if (show) message_printf("%^s wanders into a tree.", name);
        bump(4);
    } else if ((flags & TF_DOOR_CLOSED) && f != feat.secret_door) {
        if (show) message_printf("%^s bangs into a door.", name);
        bump(8);
    } else if (flags & TF_WALL) {
        if (show) message_printf("%^s bashes into a wall.", name);
        bump(8);
    } else if (f == feat.lava) {
        // One time in five the lava does real damage: 200 maximum hit points cost 200 / 50 + 50 =
        // 54.
        if (random_below(5) == 0 &&
            damage_monster(index, 0, m->max_hit_points / 50 + 50, nullptr, " is burnt to death in lava!")) {
            return true;
        }
        if (show) message_printf("%^s is burnt by lava.", name);
    } else if (f == feat.water) {
        if (random_below(5) == 0) {
            if (damage_monster(index, 0, m->max_hit_points / 33 + 5, nullptr, " is drowned!")) return true;
            adjust_monster_energy(m, 25);
        }
        if (show) message_printf("%^s falls into the water.", name);
    }
    return false;
}

// The detour of an afraid monster toward a target (dy, dx) away; false when there is none.
static bool find_detour(const dungeon_monster& m, int dy, int dx, int* out_y, int* out_x) {
    // Only the longer axis counts, and an exact diagonal has no detour. For a target 5 down and 2
    // right, south is taken at once if open. East and west are merely noted, and only if a grid
    // diagonally or straight ahead of them is open; southeast or southwest, tried later, still
    // replaces them.
    const int ady = std::abs(dy), adx = std::abs(dx);
    if (ady == adx) return false;
    const bool by_rows = ady > adx;
    const int sign = by_rows ? (dy > 0 ? 1 : -1) : (dx > 0 ? 1 : -1);
    bool found = false;
    for (int i = 0; i < 8; i++) {
        const grid_offset d = adjacent_grid_order[static_cast<size_t>(i)];
        const int along = by_rows ? d.y : d.x;
        if (along * sign < 0) continue;
        const int y = m.y + d.y, x = m.x + d.x;
        if (!grid_in_interior(y, x) || monster_move_chance(m, y, x, nullptr) == 0) continue;
        if (along != 0) {
            *out_y = y;
            *out_x = x;
            return true;
        }
        for (int j = -1; j <= 1; j++) {
            const int ny = by_rows ? y + sign : y + j;
            const int nx = by_rows ? x + j : x + sign;
            if (grid_in_level(ny, nx) && monster_move_chance(m, ny, nx, nullptr) != 0) {
                *out_y = y;
                *out_x = x;
                found = true;
                break;
            }
        }
    }
    return found;
}

// The row of direction_try_order that leads toward (dy, dx).
static int direction_row_for(int dy, int dx) {
    const int ady = std::abs(dy), adx = std::abs(dx);
    const bool even = (turn % 2) == 0;
    // An axis more than twice as long as the other gives a straight row, otherwise a diagonal one.
    // (-5, 2) gives row 8, which tries 8, 9, 7, while (-4, 2) gives row 19, which tries 9, 8, 6.
    // The side nearer the target comes first, and the parity of the turn decides ties.
    if (ady > 2 * adx) {
        if (dy < 0) return dx < 0 ? 18 : dx > 0 ? 8 : (even ? 18 : 8);
        return dx < 0 ? 2 : dx > 0 ? 12 : (even ? 12 : 2);
    }
    if (adx > 2 * ady) {
        if (dx < 0) return dy < 0 ? 4 : dy > 0 ? 14 : (even ? 14 : 4);
        return dy < 0 ? 16 : dy > 0 ? 6 : (even ? 16 : 6);
    }
    if (dy < 0 && dx < 0) return ady < adx ? 17 : ady > adx ? 7 : (even ? 17 : 7);
    if (dy < 0) return ady > adx ? 19 : ady < adx ? 9 : (even ? 19 : 9);
    if (dx < 0) return ady > adx ? 11 : ady < adx ? 1 : (even ? 11 : 1);
    return ady < adx ? 13 : ady > adx ? 3 : (even ? 13 : 3);
}

// The fear timer has to go as well as the mode, since monster_choose_range would otherwise set the
// monster fleeing again.
static void turn_to_fight(dungeon_monster* m) {
    set_monster_fear(m, 0, false);
    clear_monster_target(*m);
    m->mode = monster_mode.close_in;
    m->preferred_range = 1;
}

void monster_step_toward(int index, int ty, int tx, bool afraid) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m) return;
    const monster_kind& r = race_of(*m);
    const int py = player->pos_y, px = player->pos_x;
    if ((r.gen_flags & NEVER_MOVE) && !(grid_in_level(ty, tx) && cave_monster_index[ty][tx] < 0)) return;
    if (ty == m->y && tx == m->x) return;
    const bool confused = m->confusion != 0;
    int step_y = -1, step_x = -1;
    bool step_force = false;
    bool decided = false;  // the random entry test is already passed

    // An unafraid monster next to its goal tries that grid first. A chance below 50 falls through
    // to the full search, where a neighbouring grid may do better; a confused monster stays with
    // the goal grid.
    if (!afraid && std::abs(ty - m->y) <= 1 && std::abs(tx - m->x) <= 1) {
        bool force = false;
        const int c = monster_move_chance(*m, ty, tx, &force);
        if (confused || c > 49) {
            if (confused && c <= 25) {
                if (monster_confused_stumble(index, ty, tx)) return;
                if (c == 0) return;
            }
            if (c != 100 && random_below(100) >= c) return;
            step_y = ty;
            step_x = tx;
            step_force = force;
            decided = true;
        }
    }

    if (!decided) {
        const int dy = ty - m->y, dx = tx - m->x;
        const auto& row = direction_try_order[static_cast<size_t>(direction_row_for(dy, dx))];
        std::array<int, 8> chance{};
        std::array<bool, 8> force{};
        std::array<bool, 8> inside{};
        // chosen ends the search; fallback marks the first of entries 0 to 2 that is open but not
        // good enough, and keeps the search from settling on a wider turn.
        int chosen = -1, fallback = -1;
        bool near_player = false, detour_tried = false;
        int c0 = 0;
        for (int i = 0; i < 8; i++) {
            const grid_offset d = keypad_offsets[row[static_cast<size_t>(i)]];
            const int y = m->y + d.y, x = m->x + d.x;
            if (!grid_in_level(y, x)) continue;
            inside[static_cast<size_t>(i)] = true;
            bool f = false;
            int c = monster_move_chance(*m, y, x, &f);
            chance[static_cast<size_t>(i)] = c;
            force[static_cast<size_t>(i)] = f;
            if (i == 0) c0 = c;
            if (confused) {
                chosen = i;
                break;
            }
            if (c == 0) continue;
            // Once a fleeing monster has to look beyond the first two directions, it tries one
            // detour. Its roll is made here, so decided skips the later one. If there is no detour
            // and the monster is visible in the line of fire, it gives up fleeing at the fourth
            // entry or after.
            if (afraid && monster_has_target(*m) && grid_distance(m->y, m->x, m->target_y, m->target_x) > 1 && i > 1) {
                int gy = 0, gx = 0;
                if (!detour_tried && find_detour(*m, dy, dx, &gy, &gx)) {
                    bool gf = false;
                    const int gc = monster_move_chance(*m, gy, gx, &gf);
                    if (random_below(100) >= gc) return;
                    step_y = gy;
                    step_x = gx;
                    step_force = gf;
                    decided = true;
                    break;
                }
                detour_tried = true;
                if (i > 2 && m->visibility && (cave_info[m->y][m->x] & cave_flags.in_line_of_fire)) {
                    turn_to_fight(m);
                    afraid = false;
                }
            }
            if (afraid) {
                // Passed over before it counts as the primary's chance.
                if (i == 0 && y == py && x == px) {
                    // The entry in chance is kept, so first_open can still return the player's
                    // grid; the monster then turns to fight at the end.
                    c0 = 0;
                    continue;
                }
                // A fleeing monster out of view strikes out grids in view, and zeroing their
                // chance hides them from first_open too. One already in view takes the first
                // hidden grid with a chance above 40.
                if (m->visibility) {
                    if (!(cave_info[m->y][m->x] & cave_flags.in_view)) {
                        if (cave_info[y][x] & cave_flags.in_view) {
                            chance[static_cast<size_t>(i)] = 0;
                            continue;
                        }
                    } else if (!(cave_info[y][x] & cave_flags.in_view) && c > 40) {
                        chosen = i;
                        break;
                    }
                } else if (!(cave_info[m->y][m->x] & cave_flags.seen) && (cave_info[y][x] & cave_flags.seen)) {
                    chance[static_cast<size_t>(i)] = 0;
                    continue;
                }
            }
            if (!afraid && glyph_count_on_level() > 0 && cave_glyph(y, x) && random_below(5) == 0) {
                chosen = i;
                break;
            }
            // A primary direction of 80 or more wins outright, unless a fleeing monster within 2
            // of the player would end up beside them.
            if (i == 0 && c >= 80) {
                if (!afraid || m->distance > 2 || grid_distance(y, x, py, px) > 1) {
                    chosen = 0;
                    break;
                }
                near_player = true;
                continue;
            }
            // A side of 50 or more has to beat the primary: 75 against 60 takes the side, 50
            // against 60 goes back to the primary.
            if ((i == 1 || i == 2) && c >= 50) {
                if (c > c0) {
                    chosen = i;
                    break;
                }
                if (near_player) {
                    if (!(y == py && x == px)) {
                        chosen = i;
                        break;
                    }
                    continue;
                }
                if (c0 > 0) {
                    chosen = 0;
                    break;
                }
                continue;
            }
            if (i <= 2) {
                if (fallback < 0) fallback = i;
                continue;
            }
            if (fallback < 0) {
                chosen = i;
                break;
            }
        }
        if (!decided) {
            auto first_open = [&]() {
                for (int i = 0; i < 8; i++) {
                    if (inside[static_cast<size_t>(i)] && chance[static_cast<size_t>(i)] != 0) return i;
                }
                return -1;
            };
            // With nothing chosen, the earliest open direction is used, which is often the
            // fallback. Going directly backwards is also given up if any earlier entry is open.
            if (chosen < 0 || (chosen == 7 && !confused)) chosen = first_open();
            if (chosen < 0) return;
            const grid_offset d = keypad_offsets[row[static_cast<size_t>(chosen)]];
            step_y = m->y + d.y;
            step_x = m->x + d.x;
            step_force = force[static_cast<size_t>(chosen)];
            const int c = chance[static_cast<size_t>(chosen)];
            if (confused && c <= 25) {
                if (random_below(5) == 0 && monster_confused_stumble(index, step_y, step_x)) return;
                if (c == 0) return;
            } else if (c == 0) {
                return;
            }
            // This is the single entry roll; monster_perform_move does not repeat it.
            if (c != 100 && random_below(100) >= c) return;
        }
    }

    if (afraid && step_y == py && step_x == px) {
        turn_to_fight(m);
        if (m->visibility) {
            char name[80];
            format_monster_name(name, sizeof name, *m, monster_name_mode.hallucination);
            message_printf("%^s turns on you!", name);
        }
    }
    monster_perform_move(index, step_y, step_x, step_force);
}
