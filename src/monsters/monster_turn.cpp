/*
 * Runs one monster's turn as a chain of gates: dying, a lost turn, sleep or unawareness ends it
 * early, breeding, a spell or a senseless blow may use it up, and otherwise a destination is
 * chosen and one step taken toward it. The working flags travel in a turn_state that
 * monster_take_turn fills and the destination helpers alter, so the order of the decisions
 * matters. The slot is looked up again after calls that may have emptied it. Long player actions
 * run the same turn repeatedly for the energy they give, and the noticing test steers both spells
 * and movement.
 */
#include "monsters/monster_turn.h"

#include <cstdlib>

#include "ui/messages.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "monsters/closest_monster.h"
#include "monsters/fleeing.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/movement.h"
#include "monsters/placement.h"
#include "monsters/random_line.h"
#include "state/play_state.h"
#include "game/scheduler.h"
#include "monsters/monster_spells.h"
#include "monsters/turn_stand_ins.h"
#include "monsters/turn_support.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/grids.h"
#include "state/level_storage.h"

using namespace turn_flags;

namespace {

// True when at least one bit of the mask is set, so a combined mask asks for either, not both. The
// grid must lie in the level.
bool grid_has(int y, int x, uint16_t bit) { return (cave_info[y][x] & bit) != 0; }

void monster_name(char* buffer, size_t size, const dungeon_monster& m, int mode) {
    format_monster_name(buffer, size, m, mode);
}

// A random empty floor grid on the inner border, then anywhere inside.
bool random_town_floor(int* out_y, int* out_x) {
    const int h = level_rows(), w = level_columns();
    // With fewer than 3 rows or columns, h - 2 or w - 2 would give random_below an empty range.
    if (h < 3 || w < 3) return false;
    auto empty_floor = [](int y, int x) {
        return (grid_feature_flags(y, x) & TF_FLOOR) && cave_monster_index[y][x] == 0;
    };
    for (int i = 0; i < 100; i++) {
        int y, x;
        // Half the tries fix the row and half the column: with h = 66 a fixed row is 1 or 64, the
        // lines just inside the edge.
        if (random_below(2)) {
            y = random_below(2) ? 1 : h - 2;
            x = 1 + random_below(w - 2);
        } else {
            x = random_below(2) ? 1 : w - 2;
            y = 1 + random_below(h - 2);
        }
        if (empty_floor(y, x)) {
            *out_y = y;
            *out_x = x;
            return true;
        }
    }
    // Bounded, so that a town with no free floor cannot hang the turn.
    for (int i = 0; i < 10000; i++) {
        const int y = 1 + random_below(h - 2), x = 1 + random_below(w - 2);
        if (empty_floor(y, x)) {
            *out_y = y;
            *out_x = x;
            return true;
        }
    }
    return false;
}

// A peaceful town creature's destination: a store entrance or the town's edge.
void choose_town_destination(dungeon_monster& m) {
    // A target on a shop grid is kept, so the creature does not change its mind on the way; a
    // target elsewhere is dropped and drawn anew.
    if (monster_has_target(m) && (grid_feature_flags(m.target_y, m.target_x) & TF_SHOP)) return;
    clear_monster_target(m);
    if (random_below(3) < 2) {
        // Two times in three one of nine consecutive entrance features is sought; if the town
        // lacks that one, the search falls through to a random floor grid.
        const int wanted = feat.shop_entrance + random_below(9);
        for (int y = 1; y < level_rows() - 1; y++) {
            for (int x = 1; x < level_columns() - 1; x++) {
                if (cave_feat[y][x] != wanted) continue;
                m.target_y = static_cast<uint8_t>(y);
                m.target_x = static_cast<uint8_t>(x);
                return;
            }
        }
    }
    int y = 0, x = 0;
    // On failure the target stays cleared, and monster_take_turn then ends the turn unless the
    // creature wanders.
    if (random_town_floor(&y, &x)) {
        m.target_y = static_cast<uint8_t>(y);
        m.target_x = static_cast<uint8_t>(x);
    }
}

// The pack's reading of how vulnerable the player looks, in a wide integer
// before it goes into its byte.
void update_alert_timer(const dungeon_monster& m) {
    const player_record& p = *player;
    if (p.alert_timer == 0) {
        long t = (p.counter_blind || p.counter_hallucinating || p.counter_confused || p.counter_afraid ||
                  p.counter_paralyzed || p.aggravates)
                     ? 10
                     : 0;
        // Open ground raises the count: a healthy player with 8 passable neighbours reaches 8 + 1
        // = 9, one in a corridor with 2 only 3, which is low enough for a pack to hang back.
        for (int i = 0; i < 8; i++) {
            const int y = p.pos_y + adjacent_grid_order[static_cast<size_t>(i)].y;
            const int x = p.pos_x + adjacent_grid_order[static_cast<size_t>(i)].x;
            if (grid_in_level(y, x) && (grid_feature_flags(y, x) & TF_PASSABLE)) t++;
        }
        // The divisor is at least 1, which guards against zero or negative hit points; 45 of 100
        // adds 100 / 45 = 2.
        t += p.hp_max / (p.hp_now > 1 ? p.hp_now : 1);
        // With a maximum of 100 this means fewer than 40 hit points, and the attack is then
        // certain.
        if (p.hp_now < 2 * p.hp_max / 5) {
            t = 120;
        } else if (t > 4 && (t >= 14 || random_below(static_cast<int32_t>(15 - t)) == 0)) {
            // The chance is 1 in 15 - t, so t = 5 gives 1 in 10 and t = 13 gives 1 in 2; from 14
            // on it is certain.
            t = 120;
        }
        player->alert_timer = static_cast<uint8_t>(t > 255 ? 255 : t < 0 ? 0 : t);
    } else if (p.alert_timer < 100 && m.hit_points < m.max_hit_points) {
        // A wounded pack member raises a running timer that is under 100, so the pack stops
        // lurking.
        player->alert_timer = 120;
    }
}

// The working flags and target of one turn.
struct turn_state {
    bool knows = false;
    bool wanders = false;
    bool uses_target = false;
    bool afraid = false;
    // The grid to step toward; the monster's own grid means it stays where it is.
    int ty = 0;
    int tx = 0;
};

// An escape grid for the turn; false ends the turn. A search that turns
// the monster to fight clears the afraid flag so that the step attacks.
bool take_escape_grid(int index, dungeon_monster& m, turn_state& t) {
    // The search works on copies, so a failure leaves the target in t untouched.
    int y = m.y, x = m.x;
    if (!monster_seek_escape_grid(index, &y, &x)) return false;
    if (y == player->pos_y && x == player->pos_x && m.mode == monster_mode.close_in && m.fear == 0) t.afraid = false;
    t.ty = y;
    t.tx = x;
    return true;
}

// Branches b..l of where to go: false ends the turn.
bool choose_destination(int index, dungeon_monster& m, turn_state& t) {
    // The first case that fits decides, so the order is a priority: confusion, wandering,
    // immobility and a set target all come before fear, and fear before any approach to the
    // player.
    const monster_kind& r = race_of(m);
    const int py = player->pos_y, px = player->pos_x;
    const bool in_view = grid_has(m.y, m.x, cave_flags.in_view);
    if (m.confusion) {
        // The drawn neighbour is not checked here, so a confused monster may head for a wall or
        // another creature.
        const grid_offset o = adjacent_grid_order[static_cast<size_t>(random_below(8))];
        t.ty = m.y + o.y;
        t.tx = m.x + o.x;
        return true;
    }
    if (t.wanders) {
        // Starting at random and going round tries each neighbour once without favouring a
        // direction: start 6 gives 6, 7, 0 and on to 5. With no way open the turn ends.
        const int start = random_below(8);
        for (int k = 0; k < 8; k++) {
            const grid_offset o = adjacent_grid_order[static_cast<size_t>((start + k) % 8)];
            if (monster_move_chance(m, m.y + o.y, m.x + o.x, nullptr) != 0) {
                t.ty = m.y + o.y;
                t.tx = m.x + o.x;
                return true;
            }
        }
        return false;
    }
    if (r.gen_flags & NEVER_MOVE) {
        if (monster_fully_visible(m) && random_below(20) == 0) memory_of(m).known_gen_flags |= NEVER_MOVE;
        // A monster that cannot move can only act on an adjacent player.
        if (m.distance > 1) return false;
        if (r.gen_flags & NEVER_BLOW) {
            if (monster_fully_visible(m) && random_below(10) == 0) memory_of(m).known_gen_flags |= NEVER_BLOW;
            return false;
        }
        t.ty = py;
        t.tx = px;
        // Fear is cleared so that the step onto the player's grid counts as an attack.
        t.afraid = false;
        return true;
    }
    if (t.uses_target) {
        t.ty = m.target_y;
        t.tx = m.target_x;
        return true;
    }
    if (t.afraid) {
        // Running from a faster player within 2 grids is pointless, so a monster that merely keeps
        // its distance chooses its range again and fights if the new mode no longer exceeds the
        // distance.
        if (m.fear == 0 && m.distance <= 2 && player->current_speed > m.speed) {
            monster_choose_range(index);
            if (m.mode <= m.distance) {
                t.afraid = false;
                if (monster_fully_visible(m)) {
                    char name[80];
                    monster_name(name, sizeof name, m, 0);
                    message_printf("%^s turns to fight!", name);
                }
            }
        }
        if (t.afraid) {
            // Beyond 24 grids a frightened monster is far enough away and stays put.
            if (m.distance > 24) return false;
            return take_escape_grid(index, m, t);
        }
    }
    if (m.distance <= 1) {
        if (!(r.gen_flags & NEVER_BLOW)) {
            t.ty = py;
            t.tx = px;
            return true;
        }
        if (monster_fully_visible(m) && random_below(10) == 0) memory_of(m).known_gen_flags |= NEVER_BLOW;
        // With no blows to strike, a monster beside the player backs off as if afraid.
        t.afraid = true;
        return take_escape_grid(index, m, t);
    }
    if (m.mode == monster_mode.close_in && (r.gen_flags & FRIENDS) && (r.kind_flags & ANIMAL) &&
        !(r.behaviour_flags & (PASS_WALL | KILL_WALL))) {
        // Pack animals that close in wait until the timer passes 4. The timer belongs to the
        // player, so one member's reading sets the whole pack going.
        update_alert_timer(m);
        if (player->alert_timer <= 4) {
            // While out of sight and out of the line of fire the animal may still draw nearer;
            // otherwise it looks for cover, and attacks if there is none.
            if (!grid_has(m.y, m.x, cave_flags.seen) && !grid_has(m.y, m.x, cave_flags.in_line_of_fire)) {
                t.ty = m.y;
                t.tx = m.x;
                monster_follow_flow(m, &t.ty, &t.tx);
                t.afraid = m.distance > 1;
                return true;
            }
            int y = m.y, x = m.x;
            if (monster_seek_escape_grid(index, &y, &x)) {
                t.ty = y;
                t.tx = x;
                t.afraid = true;
            } else {
                t.ty = py;
                t.tx = px;
            }
            return true;
        }
    }
    if ((r.gen_flags & FRIENDS) && m.distance <= 3 && in_view) {
        // Group members close by aim at a free grid next to the player, from a random start, so
        // that they surround the player instead of queuing. If none is free, the later cases
        // decide.
        const int start = random_below(8);
        for (int k = 0; k < 8; k++) {
            const grid_offset o = adjacent_grid_order[static_cast<size_t>((start + k) % 8)];
            const int y = py + o.y, x = px + o.x;
            if (!grid_in_level(y, x) || cave_monster_index[y][x] != 0) continue;
            if (!monster_can_occupy(m.race, y, x, false, true)) continue;
            t.ty = y;
            t.tx = x;
            return true;
        }
    }
    if (r.behaviour_flags & (PASS_WALL | KILL_WALL)) {
        t.ty = py;
        t.tx = px;
        return true;
    }
    if (!in_view) {
        // The flow starts from the monster's own grid; if it leaves that unchanged, the caller
        // sees no movement and ends the turn.
        t.ty = m.y;
        t.tx = m.x;
        monster_follow_flow(m, &t.ty, &t.tx);
        return true;
    }
    // Remembers where the player was seen, so that a monster which later loses notice still has a
    // place to go.
    m.target_y = static_cast<uint8_t>(py);
    m.target_x = static_cast<uint8_t>(px);
    bool hold = false;
    // With a preferred range of 6 and a mode of 3, distance 7 advances, 5 holds half the time and
    // 3 holds.
    if (m.distance > m.preferred_range) {
        hold = false;
    } else if (m.distance > m.mode) {
        hold = random_below(2) != 0;
    } else {
        hold = true;
    }
    t.ty = py;
    t.tx = px;
    // Holding ground needs a line of fire; without one the monster advances after all. An erratic
    // race shifts to a random neighbour instead of standing still.
    if (hold && grid_has(m.y, m.x, cave_flags.in_line_of_fire)) {
        if (!(r.gen_flags & (RAND_25 | RAND_50))) return false;
        const grid_offset o = adjacent_grid_order[static_cast<size_t>(random_below(8))];
        t.ty = m.y + o.y;
        t.tx = m.x + o.x;
    }
    return true;
}

}  // namespace

void aim_at_nearby_monster(int ref_y, int ref_x, int* ty, int* tx) {
    int cy = 0, cx = 0;
    nth_closest_monster(1, *ty, *tx, &cy, &cx, false);
    // The second nearest is asked for only when the nearest is the monster on the reference grid
    // itself.
    if (cy == ref_y && cx == ref_x) nth_closest_monster(2, *ty, *tx, &cy, &cx, false);
    if (cy == ref_y && cx == ref_x) return;
    // Also turns down the initial 0, 0 if the search wrote nothing.
    if (!grid_in_interior(cy, cx)) return;
    const int a = grid_distance(ref_y, ref_x, cy, cx);
    const int b = grid_distance(ref_y, ref_x, player->pos_y, player->pos_x);
    // Two independent draws favour whichever is nearer to the reference grid: with the monster at
    // 2 and the player at 6 the aim moves 3 times in 4, the other way round 1 time in 12. Equal
    // draws keep the aim.
    if (random_below(a) < random_below(b)) {
        *ty = cy;
        *tx = cx;
    }
}

// Concealment, from invisibility and darkness less noise, is set against an alertness built from
// the race and its state. An empty slot answers false, as if the player were noticed.
bool player_hidden_from_monster(int index, bool close_rule) {
    const dungeon_monster* m = monster_at_slot(index);
    if (!m) return false;
    const monster_kind& r = race_of(*m);
    int noise = noise_total;
    // Works on a copy, so the level's noise is unchanged; the floor of 10000 takes at least 10000
    // / 400 = 25 off the concealment.
    if (player->aggravates && noise < 10000) noise = 10000;
    int conceal = player->invisibility;
    if (!grid_has(player->pos_y, player->pos_x, cave_flags.seen)) {
        // More stealth makes darkness count for more: at 60 percent a blend of 0 adds 60 / 15 = 4,
        // one of 10 adds 60 / 5 = 12.
        const int divisor = 15 - skill_blend(SKILL_STEALTH, 0, 10);
        conceal += surrounding_darkness_percent(1) / (divisor > 0 ? divisor : 1);
    }
    conceal -= noise / 400;
    if (conceal <= 0) return false;
    // At level 30 the base is 10, an undead has 30, a dragon 15 and an orc 10 * 3 / 4 = 7. The
    // first matching group wins.
    int alert = r.level / 6 + 5;
    if (r.kind_flags & UNDEAD) {
        alert = r.level / 6 + 25;
    } else if (r.kind_flags & (NO_SLEEP | DRAGON | DEMON)) {
        alert = r.level / 6 + 10;
    } else if (r.kind_flags & (ORC | TROLL)) {
        alert = alert * 3 / 4;
    }
    if (r.behaviour_flags & STUPID) alert = alert * 3 / 4;
    if (r.behaviour_flags & SMART) alert = alert * 5 / 4;
    // Added after the scaling for wits, so that leaves it alone, but the doubling for a wound
    // below includes it.
    if (r.gen_flags & UNIQUE) alert += 10;
    // Zero concealment always fails the half-alertness test below, so these monsters are never
    // eluded.
    if ((r.gen_flags & QUESTOR) || (r.behaviour_flags & (INVISIBLE | NOMISS))) conceal = 0;
    if (m->distance <= 3) {
        if (close_rule) {
            // A concealment of 20 becomes 5, 10 or 15 at distance 1, 2 or 3.
            conceal = conceal * m->distance / 4;
        } else {
            // Here 20 becomes 11, 14 or 17 at those distances, a milder loss for a well hidden
            // player.
            conceal -= (4 - m->distance) * 3;
        }
    }
    if (grid_has(m->y, m->x, cave_flags.in_line_of_fire) && m->hit_points < m->max_hit_points) {
        alert *= 2;
    } else if (m->status & monster_status.wary) {
        alert = alert * 3 / 2;
    }
    // Less than half the alertness is always noticed. Above that the draw centres on the
    // alertness, so with an alertness of 20 a concealment of 9 fails outright and one of 20
    // succeeds about half the time.
    if (conceal < alert / 2) return false;
    return conceal > random_normal(alert, alert / 2);
}

void monster_take_turn(int index) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m || !monster_kind_list || !monster_memory_list) return;
    // Stays bound to the race the monster had at the start of the turn, even after m is looked up
    // again.
    const monster_kind& r = race_of(*m);
    // A target read from outside lying off the level is no target.
    if (monster_has_target(*m) && !grid_in_level(m->target_y, m->target_x)) clear_monster_target(*m);

    if (m->status & monster_status.dying_out) {
        // One turn in ten is the last. This comes before the sleep test, so a sleeper dies out
        // too.
        if (random_below(10) == 0) {
            damage_monster(index, 0, 9999, nullptr, nullptr);
            return;
        }
    }
    if (m->status & monster_status.loses_turn) {
        // The flag costs exactly one turn, so it is cleared as it is spent.
        m->status = static_cast<uint16_t>(m->status & ~monster_status.loses_turn);
        return;
    }
    if (m->sleep) return;
    // Must come before the tests of mode below, which need a decided range.
    if (m->mode == monster_mode.undecided) monster_choose_range(index);

    if (!(m->status & monster_status.aware)) {
        // One of these is enough, and a monster that becomes aware acts in this same turn.
        if (m->distance <= r.notice_range || monster_has_target(*m) || monster_smells_player(*m) ||
            grid_has(m->y, m->x, cave_flags.in_view)) {
            m->status |= monster_status.aware;
        } else {
            return;
        }
    }
    // Both limits must be passed: a race with a notice range of 30 stays aware at distance 28.
    if (m->distance >= 25 && m->distance > r.notice_range && !monster_has_target(*m) && !monster_smells_player(*m)) {
        m->status = static_cast<uint16_t>(m->status & ~(monster_status.aware | monster_status.wary));
        return;
    }

    if (player->health_bar_monster == index) player->pending_redraw |= pending_redraw.health;

    // Breeders stop 50 short of the monster limit, leaving room for other arrivals.
    if ((r.behaviour_flags & MULTIPLY) && !m->confusion && m->fear == 0 && !(m->status & monster_status.dying_out) &&
        monster_count < static_cast<int>(size_limits.monsters) - 50) {
        // The breeder's own grid is counted, so count is 1 when it is alone: it then breeds 1 time
        // in 8, with one neighbour 1 in 16, with two 1 in 24, and with three or more not at all.
        int count = 0;
        for (int y = m->y - 1; y <= m->y + 1; y++) {
            for (int x = m->x - 1; x <= m->x + 1; x++) {
                if (grid_in_level(y, x) && cave_monster_index[y][x] > 0) count++;
            }
        }
        const bool in_light = grid_has(m->y, m->x, cave_flags.seen | cave_flags.glowing | cave_flags.torch_lit);
        if (!(m->race == DARK_BREEDER_RACE && in_light) && count < 4 && !(count > 0 && random_below(8 * count) != 0)) {
            if (breed_monster(index)) {
                m = monster_at_slot(index);
                if (m && monster_fully_visible(*m)) {
                    memory_of(*m).known_behaviour_flags |= MULTIPLY;
                    play_sound(msg_multiply);
                }
                return;
            }
        }
    }

    turn_state t;
    // Rolled once, so spells and movement in this turn agree on whether the player was noticed.
    t.knows = !player_hidden_from_monster(index, true);
    t.wanders = !t.knows && !monster_has_target(*m);

    if (m->race == SPEAKING_RACE && grid_has(m->y, m->x, cave_flags.in_view) && random_below(6) == 0) {
        char line[RANDOM_LINE_SIZE];
        // Speaking costs nothing; the turn goes on whether or not a line was found.
        if (get_random_line(m->mode <= 19 ? "smeagol.txt" : "smeagolr.txt", line) == 0) {
            char name[80];
            monster_name(name, sizeof name, *m, monster_name_mode.hallucination);
            message_printf("%^s %s", name, line);
        }
    }

    if (r.spell_chance && m->distance <= 20 && !m->confusion && t.knows) {
        // Stun halves the chance, so 25 percent becomes 12.
        const int chance = m->stun ? r.spell_chance / 2 : r.spell_chance;
        if (random_below(100) < chance) {
            const int spell = monster_choose_spell(index, false);
            // A cast that did not use the turn lets the monster go on to shoot or move.
            if (spell && monster_cast_spell(m, spell)) return;
        }
    }
    // An archer that cast nothing may still shoot.
    if ((r.behaviour_flags & ARCHER) && m->fear == 0 && random_below(5) < 4 && m->distance > 1) {
        const int spell = monster_choose_spell(index, true);
        if (spell && monster_cast_spell(m, spell)) return;
    }
    m = monster_at_slot(index);
    if (!m) return;

    // A mode above 24 counts as fear even when the fear counter is 0.
    t.afraid = !(r.gen_flags & NEVER_MOVE) && (m->mode > 24 || m->fear);

    if ((r.gen_flags & (RAND_25 | RAND_50)) && !t.afraid && m->distance > 1 &&
        grid_has(m->y, m->x, cave_flags.in_view)) {
        // The two flags add up, so a race with both moves erratically 75 times in 100.
        int chance = 0;
        if (r.gen_flags & RAND_25) chance += 25;
        if (r.gen_flags & RAND_50) chance += 50;
        if (monster_fully_visible(*m)) memory_of(*m).known_gen_flags |= r.gen_flags & (RAND_25 | RAND_50);
        if (random_below(100) < chance) t.wanders = true;
    }

    if ((m->status & monster_status.senseless) && !(r.gen_flags & NEVER_BLOW)) {
        // Eight entries hold every neighbour. A negative index is the player, so a senseless
        // monster strikes friend and foe with equal chance.
        int found_y[8], found_x[8], found = 0;
        for (int i = 0; i < 8; i++) {
            const int y = m->y + adjacent_grid_order[static_cast<size_t>(i)].y;
            const int x = m->x + adjacent_grid_order[static_cast<size_t>(i)].x;
            if (grid_in_level(y, x) && cave_monster_index[y][x] != 0) {
                found_y[found] = y;
                found_x[found] = x;
                found++;
            }
        }
        if (found) {
            const int k = random_below(found);
            if (cave_monster_index[found_y[k]][found_x[k]] < 0) {
                monster_melee_attack(m, found_y[k], found_x[k]);
            } else {
                monster_melee_monster(index, m, found_y[k], found_x[k]);
            }
            return;
        }
        if (!(r.gen_flags & NEVER_MOVE)) {
            int y = m->y, x = m->x;
            // The monster's own grid serves as reference and starting aim, so an unchanged result
            // means no victim was picked. One already set to wander this turn takes up the new
            // target later.
            aim_at_nearby_monster(m->y, m->x, &y, &x);
            if ((y != m->y || x != m->x) && y != 0 && x != 0) {
                m->target_y = static_cast<uint8_t>(y);
                m->target_x = static_cast<uint8_t>(x);
            }
        }
    }

    if (t.knows || t.wanders) {
        if ((m->status & monster_status.peaceful) && player->dungeon_level == 0) {
            // An erratic creature keeps wandering now and then on its way.
            choose_town_destination(*m);
            // Wandering is tested before the target in choose_destination, so both flags may be
            // set and wandering wins.
            t.uses_target = true;
            if (!t.wanders && !monster_has_target(*m)) return;
        }
    } else if (monster_has_target(*m)) {
        t.uses_target = true;
    } else {
        // Reached when the target was lost after t.wanders was first worked out.
        t.wanders = true;
    }

    if (!choose_destination(index, *m, t)) return;
    m = monster_at_slot(index);
    if (!m || (t.ty == m->y && t.tx == m->x)) return;
    monster_step_toward(index, t.ty, t.tx, t.afraid);
}

void monster_react_to_player(int index, int energy) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m) return;
    // The race is remembered so that the loop stops if the slot comes to hold a monster of another
    // race.
    const int race = m->race;
    // The action is cut into game turns at the player's own speed, with the remainder rounded at
    // random.
    const int turns = divide_random_round(energy, energy_for_speed(player->current_speed));
    bool shown = false;
    for (int k = 0; k < turns; k++) {
        m = monster_at_slot(index);
        if (player->leave_level || !m || m->race != race) return;
        int speed = m->speed;
        // Slow and haste cancel out. A SAMESPD race also gains the player's difference from 110,
        // so a player at 120 adds 10.
        if (m->slow) speed -= 10;
        if (m->haste) speed += 10;
        if (race_of(*m).behaviour_flags & SAMESPD) speed += player->current_speed - 110;
        adjust_monster_energy(m, energy_for_speed(speed));
        while (m->energy >= 100) {
            if (!shown) {
                char name[80];
                monster_name(name, sizeof name, *m, monster_name_mode.indefinite_unseen | monster_name_mode.hallucination);
                message_printf("%^s reacts!", name);
                shown = true;
            }
            // Paid before the turn, since the monster may be gone afterwards; the slot is then
            // looked up again before its energy is read.
            m->energy = static_cast<uint8_t>(m->energy - 100);
            monster_take_turn(index);
            m = monster_at_slot(index);
            if (player->leave_level || !m || m->race != race) return;
        }
    }
}
