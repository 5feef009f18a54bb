/*
 * Moves the player and monsters by means other than walking: teleports, blinks, thrusts, level
 * shifts and phasing into solid grids. The teleports draw random grids within limits that widen
 * round by round, until one fits or the search gives up and nobody moves. Moves within the level
 * go through swap_grid_occupants, after which the temporary mark on the arrival grid is cleared.
 * Nexus and the random blink only roll for an outcome and hand over to the other routines.
 * Positions read before such a call may be stale after it, so code that goes on must read them
 * again.
 */
#include "magic/displacement.h"

#include <algorithm>
#include <cstdlib>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "state/options.h"
#include "magic/player_effects.h"
#include "monsters/closest_monster.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/placement.h"
#include "player/birth.h"
#include "player/experience.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/shapes.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/look_target.h"
#include "world/map_draw.h"
#include "world/targets.h"
#include "world/trap_list.h"
#include "world/view.h"

namespace {

constexpr int DEEPEST_LEVEL = 127;

// The interior test comes first because it guards the array reads after it. An index of 0 means an
// empty grid; elsewhere in this code a negative one is the player and a positive one a monster
// slot.
bool landing_grid(int y, int x) {
    return grid_in_interior(y, x) && (grid_feature_flags(y, x) & TF_PASSABLE) && cave_monster_index[y][x] == 0;
}

// Has no bounds test of its own, so callers check the grid first.
bool vault_grid(int y, int x) { return (cave_info[y][x] & cave_flags.vault) != 0; }

void clear_temp_mark(int y, int x) {
    if (grid_in_level(y, x)) cave_info[y][x] = static_cast<uint16_t>(cave_info[y][x] & ~cave_flags.temp_mark);
}

int larger_dimension() { return std::max(level_rows(), level_columns()); }

// Four dice with half the player's power as sides: power 30 gives 4d15, so 4 to 60. The lower
// bound of 1 keeps the dice valid at power 0 or 1.
void land_in_lava() {
    fire_damage_player(roll_dice(4, std::max(1, player->power / 2)), 0, "You land in molten lava!",
                       "thrown into molten lava");
}

// The player's glyph vanishes for a moment where it arrives.
void flash_arrival() {
    if (!option_on(option_id::colored_hurt_char)) return;
    const int y = player->pos_y, x = player->pos_x;
    // The base glyph is the one drawn, so the player's own is missing until redraw_grid puts it
    // back. Each state needs its own refresh to reach the screen.
    uint8_t a = 0, c = 0, base_a = 0, base_c = 0;
    compute_grid_glyph(y, x, &a, &c, &base_a, &base_c);
    draw_glyph_at_grid(base_a, base_c, y, x);
    terminal_refresh();
    // A factor of 0 skips the pause; a factor of 5 waits 5 * 5 + 50 = 75.
    const int f = player_settings.delay_factor;
    if (f) term_delay(f * f + 50);
    redraw_grid(y, x);
    terminal_refresh();
}

// The direction measure of the push: how far the angle lies from due west.
int away_measure(int angle) { return std::abs(120 - angle); }

}  // namespace

// Lands the player on a random free grid within spread of the given grid, widening the square by
// one when a round fails. Mode only picks the message: 0 none, 1 a monster's command, 2 a blink
// towards a monster.
void teleport_to(int y, int x, int spread, bool allow_vaults, int mode) {
    if (!grid_in_level(y, x) || !grid_in_level(player->pos_y, player->pos_x)) return;
    int d = std::max(0, spread);
    int tries = 0;
    int ny = 0, nx = 0;
    const int limit = larger_dimension();
    for (;;) {
        // The limit equals the number of grids in the square, (2d + 1) squared: 1 try for d = 0, 9
        // for d = 1, 25 for d = 2. Draws may repeat, so a round can miss a free grid.
        if (++tries > 4 * (d + d * d) + 1) {
            // A round covering the whole level found nothing: stay.
            if (d > limit) return;
            d++;
            tries = 0;
            continue;
        }
        ny = y + random_below(2 * d + 1) - d;
        nx = x + random_below(2 * d + 1) - d;
        if (!landing_grid(ny, nx)) continue;
        // Must follow landing_grid, which has rejected draws outside the level by now.
        if (!allow_vaults && vault_grid(ny, nx)) continue;
        break;
    }
    play_sound(msg_teleport);
    swap_grid_occupants(player->pos_y, player->pos_x, ny, nx);
    process_pending_updates();

    // Read at the grid aimed for, not at the landing grid. If the player landed exactly there the
    // index is negative and no message appears.
    const int who = cave_monster_index[y][x];
    if (mode != 0 && who > 0 && monster_at_slot(who)) {
        char name[80];
        const int bits = monster_name_mode.indefinite_unseen | monster_name_mode.hallucination;
        if (mode == 1) {
            format_monster_name(name, sizeof name, *monster_at_slot(who), bits);
            message_printf("%^s commands you to return.", name);
        } else if (mode == 2) {
            format_monster_name(name, sizeof name, *monster_at_slot(who),
                                bits | monster_name_mode.indefinite_article);
            message_printf("You blink towards %^s!", name);
        } else {
            message_printf("%s", "teleport_to(): mode not recognized.");
        }
    }
    clear_temp_mark(ny, nx);
    if (cave_feat[ny][nx] == feat.lava) land_in_lava();
}

// Works out the search limits for a jump. At row 10, column 20 of a level of 66 by 198 grids the
// far edges allow 54 rows and 176 columns, so distance 100 stays 100, with a band of 33 and 320
// tries. A reach below 1 becomes 1 with band 0. Null outputs are skipped.
void random_teleport_span(int distance, int* reach, int* band, int* tries) {
    const int py = player->pos_y, px = player->pos_x;
    const int row_reach = std::max(py, level_rows() - 1 - py) - 1;
    const int col_reach = std::max(px, level_columns() - 1 - px) - 1;
    int m = std::min(std::max(row_reach, col_reach), distance);
    int b = 0;
    if (m < 1)
        m = 1;
    else
        b = m / 3;
    if (reach) *reach = m;
    if (band) *band = b;
    if (tries) *tries = 3 * m + 20;
}

// Looks for a grid about m away, accepting distances from m - band to m + band and widening the
// band after each failed round. safe_landing demands floor and so avoids the collisions further
// down; otherwise passable terrain will do.
void random_teleport_player(int distance, bool safe_landing, bool need_los) {
    const int py = player->pos_y, px = player->pos_x;
    if (!grid_in_level(py, px)) return;
    int m = 1, band = 0, tries_per_round = 0;
    random_teleport_span(distance, &m, &band, &tries_per_round);
    const bool player_in_vault = vault_grid(py, px);
    int ny = -1, nx = -1;
    for (;;) {
        bool found = false;
        for (int t = 0; t < tries_per_round && !found; t++) {
            const int y = py + random_below(2 * m + 1) - m;
            const int x = px + random_below(2 * m + 1) - m;
            const int dist = grid_distance(py, px, y, x);
            if (dist < m - band || dist > m + band) continue;
            if (!grid_in_interior(y, x)) continue;
            if (need_los && !grids_have_los(py, px, y, x)) continue;
            // A vault grid counts only if the player started in a vault, the band has grown to two
            // thirds of m and two thirds of the round's tries are gone. With m = 30 that means a
            // band of 20 or more and, out of 110 tries, t from 74 on.
            if (vault_grid(y, x) && !(player_in_vault && 3 * band >= 2 * m && 3 * t >= 2 * tries_per_round)) continue;
            const uint32_t flags = grid_feature_flags(y, x);
            if (!(flags & (safe_landing ? TF_FLOOR : TF_PASSABLE))) continue;
            if (cave_monster_index[y][x] != 0) continue;
            ny = y;
            nx = x;
            found = true;
        }
        if (found) break;
        if (band >= m) return;  // every band tried: the player stays
        // At least one more grid of band each round, so that the search ends.
        band = std::min(m, band + std::max(1, divide_random_round(m, 6)));
    }
    play_sound(msg_teleport);
    swap_grid_occupants(py, px, ny, nx);
    process_pending_updates();
    flash_arrival();
    // Only an unsafe landing can hurt. Trees and rubble do so half the time, lava every time; stun
    // and cuts are added to the counters the player already has.
    if (!safe_landing) {
        const uint8_t f = cave_feat[ny][nx];
        if (f == feat.trees) {
            if (random_below(2) == 0) {
                message_printf("%s", "You hit a tree!");
                damage_player(roll_dice(2, 8), 0, nullptr, "being hurtled into a tree");
                if (random_below(3) < 2) change_stun(player->counter_stun + roll_dice(2, 8));
            }
        } else if (f == feat.rubble) {
            if (random_below(2) == 0) {
                message_printf("%s", "You slam into jagged rock!");
                damage_player(roll_dice(2, 14), 0, nullptr, "being slammed into rubble");
                if (random_below(3) == 0) change_stun(player->counter_stun + roll_dice(2, 14));
                if (random_below(3) < 2) change_cuts(player->counter_cut + 2 * roll_dice(2, 14));
            }
        } else if (f == feat.lava) {
            land_in_lava();
        }
    }
    clear_temp_mark(ny, nx);
    // Runs again because landing damage and the cleared mark come after the first pass.
    process_pending_updates();
}

// Lets the player pick a grid and jumps there. An inexact jump can go astray and then still
// returns true, because the player has been moved and charged for it; false means no jump was
// tried.
bool teleport_to_target(int max_distance, int spread, bool exact) {
    // A target set on a grid rather than on a monster is remembered here, since picking the
    // destination overwrites the same fields.
    const bool had_grid_target = player->target_kind != 0 && player->target_monster == 0;
    const int16_t old_y = player->target_y, old_x = player->target_x;
    const auto restore = [&] {
        if (!had_grid_target) return;
        player->target_kind = 1;
        player->target_monster = 0;
        player->target_y = old_y;
        player->target_x = old_x;
    };
    if (!interactive_targeting(10)) return false;
    // Copied now because restore() may put the old target back before the jump needs these.
    const int ty = player->target_y, tx = player->target_x;
    if (!grid_in_level(ty, tx)) {
        restore();
        return false;
    }
    const bool passable = (grid_feature_flags(ty, tx) & TF_PASSABLE) != 0;
    if (!exact) {
        const int d = grid_distance(player->pos_y, player->pos_x, ty, tx);
        // Besides bad terrain, vaults and excess distance, there is a random failure of one in
        // (skill blend - d): a blend of 40 and a distance of 10 fail once in 30.
        if (!passable || vault_grid(ty, tx) || d > max_distance ||
            random_below(skill_blend(SKILL_WIZARDRY, 20, 60) - d) == 0) {
            message_printf("%s", "You fail to exit the astral plane correctly!");
            player->turn_energy = static_cast<int16_t>(player->turn_energy - 50);
            random_teleport_player(15, false, false);
            restore();
            return true;
        }
    }
    if (had_grid_target) {
        restore();
    } else if (!passable) {
        message_printf("%s", "The square you are aiming for is impassable.");
        return false;
    }
    // An exact jump is also the one that may enter a vault.
    teleport_to(ty, tx, spread, exact, 0);
    return true;
}

void nexus_scramble_player(int source_y, int source_x, int power) {
    // Sets how far down the list of effects the roll can reach. Power below 5 always gives 3 and
    // power of 20 or more at least 9; power 12 gives 9 half the time. Reaching 12 is impossible up
    // to power 200 and certain above 400.
    int n = random_below(16) + 5 <= power ? 9 : 3;
    if (power > random_below(201) + 200) n = 12;
    if (player->leave_level) return;
    // Power 101 undoes a changed shape half the time, whatever effect follows.
    if (player->shape != SHAPE_NORMAL && random_below(200) + 1 < power) {
        message_printf("%s", "You are wrenched back into your normal form!");
        assume_shape(0);
    }
    const int r = 1 + random_below(n);
    const auto far_teleport = [] { random_teleport_player(200, false, false); };
    const auto resisted = [] { return random_below(100) < player->ability_save; };
    switch (r) {
        case 1:
        case 2:
        case 3: random_teleport_player(std::max(power, 10), false, false); break;
        case 4:
        case 5: far_teleport(); break;
        case 6:
            // Without a usable source grid there is nowhere to be pulled to, so the far teleport
            // stands in.
            if (grid_in_interior(source_y, source_x))
                teleport_to(source_y, source_x, 0, true, 0);
            else
                far_teleport();
            break;
        case 7:
            if (resisted())
                message_printf("%s", "You resist the effects!");
            else if (player->character_mode != CHARACTER_MODE_IRONMAN)
                change_charged_air(3 + random_below(28));
            break;
        case 8:
            if (resisted()) {
                message_printf("%s", "You resist the effects!");
            } else if (random_below(2) == 0) {
                shift_player_one_level();
            } else {
                message_printf("%s", "Your endurance changes...");
                // The new table only takes effect through a recalculation, hence the update and
                // redraw flags.
                roll_hit_point_table();
                player->pending_update |= pending_update.hitpoints | pending_update.bonuses;
                player->pending_redraw |= pending_redraw.hp;
            }
            if (player->counter_nexus_field) change_nexus_field(0, 0);
            break;
        case 9:
        case 10:
            if (player->resist_flags[12] || resisted())
                message_printf("%s", "You resist the effects!");
            else
                scramble_stats(1);
            break;
        default: {
            // Power 199 cannot pass the test for 12, so the inner call rolls at most 9 and never
            // comes back here. The field is set after it because case 8 ends a running field.
            // Power 440 gives low 5 and high 11, so 5 to 11.
            nexus_scramble_player(source_y, source_x, 199);
            const int low = power / 80, high = power / 40;
            change_nexus_field(low + random_below(std::max(1, high - low + 1)), power);
            break;
        }
    }
    interrupt_player(0);
}

// Pushes whatever stands on the grid up to distance steps away from monster who, or from the
// player if who is 0 or less. Steps are chosen one at a time, so the path can bend round
// obstacles.
void thrust_away(int who, int y, int x, int distance) {
    if (!grid_in_level(y, x)) return;
    int from_y = player->pos_y, from_x = player->pos_x;
    if (who > 0) {
        const dungeon_monster* pusher = monster_at_slot(who);
        if (!pusher) return;
        from_y = pusher->y;
        from_x = pusher->x;
    }
    const int pushed = cave_monster_index[y][x];
    if (pushed == 0) return;
    const int a0 = angle_between_grids(from_y, from_x, y, x, 0);
    // A negative angle is taken as 255, which gives a measure of 135.
    const int m0 = away_measure(a0 < 0 ? 255 : a0);
    const bool player_pushed = pushed < 0;
    const dungeon_monster* pm = player_pushed ? nullptr : monster_at_slot(pushed);
    if (!player_pushed && (!pm || !monster_kind_list)) return;
    const int own_race = pm ? pm->race : 0;

    int cy = y, cx = x;
    // Must be noted before the first swap, since it describes the grid where the push began.
    const bool start_seen = (cave_info[y][x] & cave_flags.seen) && grid_is_lit(y, x);
    static constexpr int around[8] = {6, 9, 8, 7, 4, 1, 2, 3};  // anticlockwise from east
    bool stopped = false;
    bool at_wall = false;
    for (int step = 0; step < distance && !stopped; step++) {
        // The random starting point varies which of several fitting directions is tried first.
        const int first = random_below(8);
        for (int i = 0; i < 8; i++) {
            const int dir = around[(first + i) % 8];
            const int ny = cy + keypad_offsets[static_cast<size_t>(dir)].y;
            const int nx = cx + keypad_offsets[static_cast<size_t>(dir)].x;
            // A direction fits if its measure is within 30 of the push's own: for a push measuring
            // 60, those from 30 to 90.
            if (std::abs(away_measure(angle_between_grids(0, 0, 0, 0, dir)) - m0) > 30) continue;
            if (!grid_in_level(ny, nx)) continue;
            const int other = cave_monster_index[ny][nx];
            // An occupied grid can be entered only by trading places. A pushed player trades with
            // monsters of a level up to the player's power, a pushed monster with a player whose
            // power is no higher than its level, and two monsters when the other is worth no more
            // experience.
            if (other != 0) {
                bool trade = false;
                if (player_pushed) {
                    const dungeon_monster* o = monster_at_slot(other);
                    trade = o && monster_kind_list[o->race].level <= player->power;
                } else if (other < 0) {
                    trade = player->power <= monster_kind_list[own_race].level;
                } else {
                    const dungeon_monster* o = monster_at_slot(other);
                    trade = o && monster_kind_list[o->race].experience <= monster_kind_list[own_race].experience;
                }
                if (!trade) continue;
            }
            const uint32_t flags = grid_feature_flags(ny, nx);
            // Terrain that lets projections through does not slow the push, so the next step
            // starts from here. Passable terrain that blocks them, tested next, is entered but
            // ends the push.
            if (flags & TF_PROJECT) {
                swap_grid_occupants(cy, cx, ny, nx);
                cy = ny;
                cx = nx;
                break;
            }
            if (flags & TF_PASSABLE) {
                swap_grid_occupants(cy, cx, ny, nx);
                cy = ny;
                cx = nx;
                stopped = true;
                break;
            }
            if (i == 7) {
                stopped = true;
                at_wall = true;
            }
        }
    }
    if (player_pushed) {
        const uint8_t f = cave_feat[cy][cx];
        if (at_wall) message_printf("%s", "You come to rest next to a wall.");
        if (f == feat.trees)
            message_printf("%s", "You come to rest in some trees.");
        else if (f == feat.rubble)
            message_printf("%s", "You come to rest in some rubble.");
        else if (f == feat.water)
            message_printf("%s", "You come to rest in a pool of water.");
        else if (f == feat.lava)
            fire_damage_player(roll_dice(4, 100), 0, "You are thrown into molten lava!", "burnt up in molten lava");
    } else {
        dungeon_monster* m = monster_at_slot(pushed);
        const uint8_t f = cave_feat[cy][cx];
        // Only a monster that cannot live in the water or lava is hurt. With 120 maximum hit
        // points the dice are 2d28, so 2 to 56.
        if (m && (f == feat.water || f == feat.lava) && !monster_can_occupy(m->race, cy, cx, true, false)) {
            bool fear = false;
            const int hurt = roll_dice(2, m->max_hit_points / 12 + 18);
            const bool died =
                damage_monster(pushed, 0, hurt, &fear, f == feat.water ? " is drowned." : " is burnt up.");
            // The slot is looked up again because the damage may have emptied it. A survivor is
            // moved out of the hostile grid, and cy and cx follow it so that the mark is cleared
            // where it now stands.
            if (!died && monster_at_slot(pushed) == m && m->race) {
                blink_monster_away(pushed, 3, true);
                cy = m->y;
                cx = m->x;
            }
        }
        m = monster_at_slot(pushed);
        // Heard only when the push did not come from a monster, and the victim was in sight at the
        // start, is now unseen and ended more than 5 grids away.
        if (who <= 0 && m && m->race && grid_distance(y, x, m->y, m->x) > 5 && start_seen && m->visibility == 0)
            message_printf("%s", "You hear screams fading off into the distance.");
    }
    clear_temp_mark(cy, cx);
}

bool random_blink_player(int who) {
    const int py = player->pos_y, px = player->pos_x;
    // A low roll is a bad one, and skill widens the range: with a blend of 10 half the rolls are 5
    // or less, with 100 one in twenty.
    const int r = 1 + random_below(skill_blend(SKILL_WIZARDRY, 0, 100));
    int ty = 0, tx = 0;
    // Probes for a monster first; if both coordinates stay 0 there is none, and one of the other
    // outcomes is used.
    if (r <= 5) nth_closest_monster(1, py, px, &ty, &tx, false);
    if (r <= 5 && (ty || tx)) {
        message_printf("%s", "You blink towards a monster!");
        // Some monster exists, so the first is found sooner or later; the
        // nearest is taken after many misses.
        ty = tx = 0;
        for (int draws = 0; draws < 100 && !ty && !tx; draws++)
            nth_closest_monster(1 + random_below(5), py, px, &ty, &tx, false);
        if (!ty && !tx) nth_closest_monster(1, py, px, &ty, &tx, false);
        // The roll is at most 5 here, so the spread is 0, 1 or 2.
        teleport_to(ty, tx, r / 2, true, 0);
    } else if (random_below(4) == 0) {
        message_printf("%s", "You are magically thrust away.");
        thrust_away(who, py, px, 4 + random_below(3));
    } else {
        message_printf("%s", "You blink away.");
        // Rolls of 50 and above earn a landing on plain floor.
        random_teleport_player(6 + random_below(5), r > 49, false);
    }
    // The charge is used up even if the player did not move.
    change_blink_charges(player->blink_charges - 1);
    const bool moved = player->pos_y != py || player->pos_x != px;
    // The energy change depends on the roll: 5 costs 24, 100 costs only 5. A blink that failed to
    // move costs none.
    if (moved) player->turn_energy = static_cast<int16_t>(player->turn_energy + r / 5 - 25);
    return moved;
}

// Moves a monster to a random grid between half the distance and the full distance away. Each
// failed round of 500 tries doubles the reach and halves the minimum: distance 10 searches 5 to
// 10, then 2 to 20, 1 to 40 and 0 to 80.
void blink_monster_away(int monster, int distance, bool need_los) {
    dungeon_monster* m = monster_at_slot(monster);
    if (!m || !m->race) return;
    const int oy = m->y, ox = m->x;
    if (!grid_in_level(oy, ox)) return;
    int d = std::min(std::max(distance, 0), 200);
    int minimum = distance / 2;
    const int limit = larger_dimension();
    int ny = 0, nx = 0;
    for (;;) {
        bool found = false;
        for (int t = 0; t < 500 && !found; t++) {
            ny = oy + random_below(2 * d + 1) - d;
            nx = ox + random_below(2 * d + 1) - d;
            const int dist = grid_distance(oy, ox, ny, nx);
            if (dist < minimum || dist > d) continue;
            if (!grid_in_interior(ny, nx)) continue;
            if (need_los && !grids_have_los(oy, ox, ny, nx)) continue;
            if (!monster_can_occupy(m->race, ny, nx, false, false)) continue;
            found = true;
        }
        if (found) break;
        // The whole level was within reach: the monster stays.
        if (d >= limit && minimum == 0) return;
        // The lower bound of 1 lets a distance of 0 grow, since doubling alone would keep it at 0.
        d = std::min(std::max(1, 2 * d), 200);
        minimum /= 2;
    }
    play_sound(msg_tpother);
    swap_grid_occupants(oy, ox, ny, nx);
    m->target_y = 0;
    m->target_x = 0;
    clear_temp_mark(ny, nx);
}

// Brings the occupant of one grid to a free grid near the centre, at first 2 to 4 grids from it.
// Besides being empty and passable, the grid must carry no glyph.
void move_monster_beside(int occupant_y, int occupant_x, int centre_y, int centre_x) {
    if (!grid_in_level(occupant_y, occupant_x) || !grid_in_level(centre_y, centre_x)) return;
    int d = 4, minimum = 2, span = 9;
    const int limit = larger_dimension();
    int ny = 0, nx = 0;
    for (;;) {
        bool found = false;
        for (int t = 0; t < 16 && !found; t++) {
            ny = centre_y + random_below(span) - d;
            nx = centre_x + random_below(span) - d;
            if (!landing_grid(ny, nx) || cave_glyph(ny, nx)) continue;
            const int dist = grid_distance(centre_y, centre_x, ny, nx);
            if (dist < minimum || dist > d) continue;
            found = true;
        }
        if (found) break;
        if (d > limit) return;
        // span must stay at 2d + 1 for the draw to cover both sides evenly, so it grows by 2 with
        // each step of d. From d = 6 on, grids right next to the centre count as well.
        d++;
        span += 2;
        if (d > 5) minimum = 0;
    }
    play_sound(msg_tpother);
    swap_grid_occupants(occupant_y, occupant_x, ny, nx);
    clear_temp_mark(ny, nx);
    process_pending_updates();
}

// Depth 0 can only sink. A level with a quest of kind 1, or depth 127, can only rise; elsewhere it
// is an even chance, except that an ironman player sinks.
void shift_player_one_level() {
    const int depth = player->dungeon_level;
    bool rise = false;
    if (depth > 0) {
        rise = quest_kind_at_depth(depth) == 1 || depth > 126 ||
               (player->character_mode != CHARACTER_MODE_IRONMAN && random_below(2) == 0);
    }
    if (rise) {
        message_print_typed(msg_tplevel, "You rise up through the ceiling.");
        player->dungeon_level = static_cast<int16_t>(depth - 1);
    } else {
        message_print_typed(msg_tplevel, "You sink through the floor.");
        player->dungeon_level = static_cast<int16_t>(std::min(depth + 1, DEEPEST_LEVEL));
    }
    // The depth has changed but the player still stands on the old level; this flag asks for it to
    // be left, and nexus_scramble_player does nothing while it is set.
    player->leave_level = 1;
}

// Puts the player on the given grid even if it is solid. A running decorporeal counter avoids both
// the damage and the change of terrain.
void phase_player_into(int y, int x) {
    if (!grid_in_level(y, x)) return;
    if (y == player->pos_y && x == player->pos_x) return;
    if (!(grid_feature_flags(y, x) & TF_PASSABLE) && player->counter_decorporeal == 0) {
        if (grid_feature_flags(y, x) & TF_DOOR_CLOSED) {
            // The share of hit points is taken before the blow: with 90 left a door costs 34 to 50
            // and a wall 51 to 93. The terrain is replaced before the swap, so the player arrives
            // on a broken door or rubble.
            damage_player(roll_dice(4, 5) + player->hp_now / 3, 0, "You emerge in a door!", "becoming one with a door");
            set_grid_feature(y, x, feat.broken_door);
        } else {
            damage_player(roll_dice(6, 8) + player->hp_now / 2, 0, "You emerge in the wall!", "becoming one with a wall");
            set_grid_feature(y, x, feat.rubble);
        }
    }
    swap_grid_occupants(player->pos_y, player->pos_x, y, x);
    clear_temp_mark(y, x);
}
