/*
 * Carries out one step or attack that the stepping rules have already decided on. The work runs in
 * a strict order: disguise, glyph, attack on the player, doors and walls, the monster in the way,
 * and only then the move itself. After the move come the reactions that depend on the new grid:
 * the call to the pack, the disturbance of the player and the pile on the floor. What the player
 * could learn is collected in move_lessons along the way, and finish_move writes it to the race's
 * memory.
 */
#include "monsters/perform_move.h"

#include <cstdlib>

#include "ui/messages.h"
#include "core/random.h"
#include "state/terrain.h"
#include "state/options.h"
#include "state/play_state.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/monster_stand_ins.h"
#include "monsters/movement.h"
#include "monsters/placement.h"
#include "monsters/turn_stand_ins.h"
#include "monsters/turn_support.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/gen_support.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/trap_list.h"
#include "world/view.h"
#include "world/grids.h"

using namespace turn_flags;

namespace {

// What the player saw the monster do, for its race's memory.
struct move_lessons {
    bool opened = false;
    bool bashed = false;
    bool passed_wall = false;
    bool killed_wall = false;
    bool killed_body = false;
    bool took_item = false;
    bool crushed_item = false;
    // This one is not remembered for the race. It marks a change on a grid the player saw and
    // makes finish_move request a new view.
    bool noticed = false;
};

// Whether the object's slays match the race: such an object is left alone.
bool object_slays_race(const object_entry& o, const monster_kind& r) {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(o, &f1, &f2, &f3);
    const uint32_t k = r.kind_flags;
    return ((f1 & object_flags1.SLAY_ANIMAL) && (k & ANIMAL)) || ((f1 & object_flags1.SLAY_EVIL) && (k & EVIL)) ||
           ((f1 & object_flags1.SLAY_UNDEAD) && (k & UNDEAD)) || ((f1 & object_flags1.SLAY_DEMON) && (k & DEMON)) ||
           ((f1 & object_flags1.SLAY_ORC) && (k & ORC)) || ((f1 & object_flags1.SLAY_TROLL) && (k & TROLL)) ||
           ((f1 & object_flags1.SLAY_GIANT) && (k & GIANT)) ||
           ((f1 & (object_flags1.SLAY_DRAGON | object_flags1.KILL_DRAGON)) && (k & DRAGON));
}

// The monster's dealings with the pile of its new grid.
void handle_objects(int index, dungeon_monster* m, move_lessons& learned) {
    const monster_kind& r = race_of(*m);
    const bool takes = (r.behaviour_flags & TAKE_ITEM) != 0;
    // A race with both flags takes objects instead of crushing them.
    const bool crushes = !takes && (r.behaviour_flags & KILL_ITEM);
    if (!takes && !crushes) return;
    const int y = m->y, x = m->x;
    const bool grid_in_view = (cave_info[y][x] & cave_flags.in_view) != 0;
    const bool show = grid_in_view && (m->status & monster_status.in_view);
    char name[80];
    format_monster_name(name, sizeof name, *m, monster_name_mode.indefinite_unseen | monster_name_mode.hallucination);
    int16_t next = grid_pile_index[y][x];
    while (next > 0) {
        const int o_index = next;
        object_entry& o = object_list[o_index];
        // The link is read first because the object may be removed before the loop comes round
        // again.
        next = o.next_in_pile;
        if (o.tval == tval.essence) continue;
        // Gold is left alone by any race that crushes, even one that takes.
        if ((r.behaviour_flags & KILL_ITEM) && o.tval == tval.gold) continue;
        char object_name[120];
        // The name is built while the object is still on the floor, since the messages below come
        // after its removal.
        format_object_name(object_name, sizeof object_name, &o, 1, 3);
        if (o.artifact_idx || object_slays_race(o, r)) {
            if (takes) {
                // Even the failed attempt shows that the race takes items; a race that crushes
                // passes over such an object silently.
                learned.took_item = true;
                if (m->visibility && grid_in_view) {
                    message_printf("%^s goes to pick up %s, but drops it again hastily.", name, object_name);
                }
            }
            continue;
        }
        if (takes) {
            // The floor slot is freed first, so that handing the object over
            // never compacts the list under this loop; an object the monster
            // could not receive goes back on the grid.
            const object_entry taken = o;
            remove_object_by_index(o_index);
            if (!give_object_to_monster(index, taken)) {
                pile_object_at_grid(y, x, &taken);
                continue;
            }
            learned.took_item = true;
            if (show) {
                const bool some = taken.tval == tval.gold && taken.sval <= 15;
                message_printf("%^s picks up %s%s.", name, some ? "some " : "", object_name);
            }
        } else {
            learned.crushed_item = true;
            if (show) message_format_typed(msg_destroy, 0, "%^s crushes %s.", name, object_name);
            remove_object_by_index(o_index);
        }
    }
}

// A FRIENDS race that found the player's scent calls the rest of its kind.
void call_the_pack(int caller, const dungeon_monster& m) {
    // Kin are matched by display symbol, so other races with the same symbol answer too. A monster
    // that already has a target keeps it.
    const char symbol = static_cast<char>(race_of(m).default_char);
    for (int i = monster_list_size - 1; i >= 1; i--) {
        if (i == caller) continue;
        dungeon_monster* other = monster_at_slot(i);
        if (!other || race_of(*other).default_char != static_cast<uint8_t>(symbol)) continue;
        if (monster_has_target(*other) || scent_age_at(other->y, other->x) <= 39) continue;
        if (!grids_have_los(other->y, other->x, m.y, m.x)) continue;
        other->sleep = 0;
        other->status |= monster_status.aware;
        other->target_y = m.y;
        other->target_x = m.x;
    }
}

void learn_from_move(const dungeon_monster& m, const move_lessons& l) {
    // Visibility is judged at the end of the move, so a monster that has stepped out of sight
    // teaches nothing.
    if (!monster_fully_visible(m)) return;
    monster_memory& mem = memory_of(m);
    if (l.opened) mem.known_behaviour_flags |= OPEN_DOOR;
    if (l.bashed) mem.known_behaviour_flags |= BASH_DOOR;
    if (l.passed_wall) mem.known_behaviour_flags |= PASS_WALL;
    if (l.killed_wall) mem.known_behaviour_flags |= KILL_WALL;
    if (l.killed_body) mem.known_behaviour_flags |= KILL_BODY;
    if (l.took_item) mem.known_behaviour_flags |= TAKE_ITEM;
    if (l.crushed_item) mem.known_behaviour_flags |= KILL_ITEM;
}

// m may be null when the attack has cost the monster its slot; the view update is still requested.
void finish_move(const dungeon_monster* m, const move_lessons& l) {
    if (l.noticed) player->pending_update |= pending_update.view | pending_update.monsters;
    if (m) learn_from_move(*m, l);
}

}  // namespace

// The caller has already rolled for entry, so there is no chance test here. force comes from
// monster_move_chance and decides between bashing and opening a closed door.
void monster_perform_move(int index, int y, int x, bool force) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m || !grid_in_level(y, x)) return;
    const monster_kind& r = race_of(*m);
    move_lessons learned;

    if ((m->status & monster_status.disguised) && m->visibility && (cave_info[m->y][m->x] & cave_flags.seen)) {
        m->status = static_cast<uint16_t>(m->status & ~monster_status.disguised);
        if (m->visibility == 2) {
            char name[80];
            format_monster_name(name, sizeof name, *m,
                                monster_name_mode.indefinite_article | monster_name_mode.hallucination);
            message_printf("%^s appears.", name);
            // The revealed monster takes over the health bar only when no other one is being
            // tracked.
            if (!player->health_bar_monster) {
                player->health_bar_monster = static_cast<int16_t>(index);
                player->pending_redraw |= pending_redraw.health;
            }
        }
    }

    // The glyph goes before the attack below, so a monster that gets through to a player standing
    // on it breaks it first.
    if (cave_glyph(y, x)) {
        if (cave_info[y][x] & cave_flags.remembered) message_show("The rune of protection is broken!");
        remove_trap_kind(y, x, TRAP_GLYPH);
    }

    if (cave_monster_index[y][x] < 0) {
        if (!(r.gen_flags & NEVER_BLOW)) monster_melee_attack(m, y, x);
        // The slot is read again because the attack may have emptied it.
        finish_move(monster_at_slot(index), learned);
        return;
    }

    // Sight, flags and feature are read before the terrain changes, so the tests below judge the
    // grid as the monster found it.
    const bool grid_seen = (cave_info[y][x] & cave_flags.seen) != 0;
    const uint32_t flags = grid_feature_flags(y, x);
    const int f = cave_feat[y][x];
    int dest_y = y, dest_x = x;
    if (flags & (TF_WALL | TF_DOOR_CLOSED)) {
        const bool closed_door = (flags & TF_DOOR_CLOSED) != 0;
        if (f == feat.rubble) {
            // One time in three a KILL_WALL race clears the rubble; in either case the monster
            // goes on onto the grid.
            if ((r.behaviour_flags & KILL_WALL) && random_below(3) == 0) {
                set_grid_feature(y, x, neighbor_floor_feat(y, x));
                learned.killed_wall = true;
                if (grid_seen) learned.noticed = true;
            }
        } else if (r.behaviour_flags & PASS_WALL) {
            // Tested ahead of KILL_WALL, so a race with both flags leaves the wall standing.
            learned.passed_wall = true;
        } else if (r.behaviour_flags & KILL_WALL) {
            if (grid_seen) learned.noticed = true;
            if (learned.noticed) learned.killed_wall = true;
            if (closed_door) {
                set_grid_feature(y, x, feat.broken_door);
                if (m->distance < 25) message_show("You hear a door being smashed open.");
            } else {
                // The wall becomes rubble, not floor, and the monster still enters it in this same
                // step.
                set_grid_feature(y, x, feat.rubble);
                if (m->visibility == 0 && m->distance <= 6) message_show("You hear grinding noises.");
            }
        } else if (!closed_door) {
            finish_move(m, learned);
            return;
        } else if (force) {
            if (m->distance < 25) message_show("You hear a door burst open!");
            set_grid_feature(y, x, random_below(2) ? feat.open_door : feat.broken_door);
            learned.bashed = true;
            if (grid_seen) {
                interrupt_player(0);
                learned.noticed = true;
            } else if (option_on(option_id::disturb_minor)) {
                interrupt_player(0);
            }
        } else {
            bool handled = false;
            // With both grids unseen, the monster may slip past a secret door without opening it.
            // Moving in direction 8, it looks at the grids in directions 8, 9 and 7 from the door
            // and stops at the first one it could stand on. One time in three it goes there,
            // otherwise the move is spent. If none will do, the door is opened in the usual way.
            if (f == feat.secret_door && !grid_seen && !(cave_info[m->y][m->x] & cave_flags.seen)) {
                const int d = keypad_direction_of(y - m->y, x - m->x);
                for (int i = 0; i < 3 && !handled; i++) {
                    const grid_offset o = keypad_offsets[direction_try_order[static_cast<size_t>(d)][static_cast<size_t>(i)]];
                    const int by = y + o.y, bx = x + o.x;
                    if (!grid_in_level(by, bx) || (cave_info[by][bx] & cave_flags.seen)) continue;
                    if (!monster_can_occupy(m->race, by, bx, false, false)) continue;
                    handled = true;
                    if (random_below(3) != 0) {
                        finish_move(m, learned);
                        return;
                    }
                    dest_y = by;
                    dest_x = bx;
                }
            }
            if (!handled) {
                if (grid_seen) learned.noticed = true;
                learned.opened = true;
                // Opening costs the move four times in five; otherwise the monster also walks
                // through. Any other door only becomes a plain closed one, so it takes at least
                // one more move to open.
                if (f == feat.closed_door || f == feat.secret_door) {
                    set_grid_feature(y, x, feat.open_door);
                    if (random_below(5) != 0) {
                        finish_move(m, learned);
                        return;
                    }
                } else {
                    set_grid_feature(y, x, feat.closed_door);
                    finish_move(m, learned);
                    return;
                }
            }
        }
    }

    // Looked up only now, because the secret door may have changed the destination.
    const int occupant = cave_monster_index[dest_y][dest_x];
    if (occupant > 0 && occupant != index) {
        dungeon_monster* other = monster_at_slot(occupant);
        if (other) {
            const monster_kind& o = race_of(*other);
            // Killing needs more than twice the victim's experience: 101 against 50 kills, 100
            // does not. monster_move_chance asks only for more, so a KILL_BODY monster can arrive
            // here and have to push or swap instead.
            if ((r.behaviour_flags & KILL_BODY) && !(o.gen_flags & UNIQUE) && r.experience > 2 * o.experience) {
                if ((m->status | other->status) & monster_status.in_view) {
                    char killer[80], victim[80];
                    format_monster_name(killer, sizeof killer, *m, monster_name_mode.indefinite_unseen);
                    format_monster_name(victim, sizeof victim, *other, monster_name_mode.indefinite_unseen);
                    message_printf("%^s kills %s.", killer, victim);
                }
                learned.killed_body = true;
                // The victim has to leave the grid before the swap below, or the two would change
                // places.
                remove_monster_at(dest_y, dest_x);
            } else if (!monster_can_occupy(other->race, m->y, m->x, true, true)) {
                // If the other monster could stand on the mover's grid, the swap below simply
                // exchanges them. Otherwise it is pushed to one of seven grids around its own,
                // leaving out the direction back to the mover, and the move fails if none will
                // take it.
                const int d = keypad_direction_of(dest_y - m->y, dest_x - m->x);
                const auto& row = direction_try_order[static_cast<size_t>(turn % 2 == 0 ? d + 10 : d)];
                bool pushed = false;
                for (int i = 0; i < 7 && !pushed; i++) {
                    const grid_offset g = keypad_offsets[row[static_cast<size_t>(i)]];
                    const int py = dest_y + g.y, px = dest_x + g.x;
                    if (!grid_in_interior(py, px) || !monster_can_occupy(other->race, py, px, false, true)) continue;
                    swap_grid_occupants(dest_y, dest_x, py, px);
                    pushed = true;
                }
                if (!pushed) {
                    finish_move(m, learned);
                    return;
                }
            }
        }
    }

    const int from_y = m->y, from_x = m->x;
    // Read from the old grid before the swap, to tell whether the monster has only now come upon
    // the trail.
    const bool came_without_scent = scent_age_at(from_y, from_x) < 0;
    swap_grid_occupants(from_y, from_x, dest_y, dest_x);
    m = monster_at_slot(index);
    // An empty slot, or a monster that did not arrive, ends the move without any lessons.
    if (!m || cave_monster_index[dest_y][dest_x] != index) return;

    // Cleared before the pack test, which requires a monster without a target; one that has just
    // reached its target can therefore call.
    if (m->target_y == dest_y && m->target_x == dest_x) clear_monster_target(*m);

    if ((r.gen_flags & FRIENDS) && !(cave_info[dest_y][dest_x] & cave_flags.in_view) && monster_smells_player(*m) &&
        !monster_has_target(*m) && came_without_scent) {
        call_the_pack(index, *m);
    }

    // Disguised monsters do not disturb the player, and peaceful ones do so only up to player
    // power 9.
    if (m->visibility && !(m->status & monster_status.disguised) &&
        !((m->status & monster_status.peaceful) && player->power > 9)) {
        if (m->distance == 1) {
            interrupt_player(1);
        } else if (option_on(option_id::disturb_move) || (cave_info[dest_y][dest_x] & cave_flags.in_view)) {
            interrupt_player(0);
        }
    }

    // This uses the monster's own position, so it must follow the swap, and it comes before
    // finish_move so that taken or crushed objects are among the lessons.
    handle_objects(index, m, learned);
    finish_move(m, learned);
}
