/*
 * Manages the level's object list, in which floor piles and the belongings of monsters and traps
 * are chains linked by list index. A grid or a holder stores the index of its first object, each
 * object stores the next, and 0 ends the chain. Placing tries to merge with a like stack in the
 * grid, otherwise takes a list slot and puts the object on top of the pile. When the list is full,
 * squeeze_object_list merges, deletes and renumbers objects, so indexes and pointers kept across a
 * call that may take a slot can go out of date. Removal unlinks an entry before clearing it,
 * because the chain is found from the entry's own fields.
 */
#include "objects/piles.h"

#include <algorithm>
#include <vector>

#include "ui/messages.h"
#include "ui/screen.h"
#include "state/limits.h"
#include "state/options.h"
#include "objects/object_prices.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "state/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/view.h"
#include "objects/object_record.h"

// These give access to the chain heads kept by monsters and traps. While a hook is null,
// object_chain_head returns null for such holders and unlink_object leaves their chains alone.
int16_t* (*monster_chain_head_hook)(int monster) = nullptr;
int16_t* (*trap_chain_head_hook)(int trap) = nullptr;
// The list index of a followed object, 0 for none. It is reset when that object is removed and
// renumbered when the list is packed.
int16_t tracked_floor_object = 0;

// ---------------------------------------------------------------------------
// Chains

static bool slot_in_list(int index) {
    // Tests against the fixed limit, not the part of the list in use. Index 0 fails, which is what
    // ends a walk along a chain.
    return object_list && index > 0 && index < size_limits.objects;
}

static bool slot_live(int index) { return slot_in_list(index) && object_list[index].k_idx != 0; }

// A walk of a pile or chain takes at most this many steps; a longer one is corrupt.
static int walk_limit() { return object_list_size > 0 ? object_list_size : 1; }

static bool pile_grid_ok(int y, int x) { return grid_pile_index && grid_in_level(y, x); }

int16_t* object_chain_head(const object_entry& o) {
    // The sign of holder picks the owner: 0 is the floor grid, 5 is monster 5 and -5 is trap 5.
    // The result points at the stored head itself, so a caller can rewrite it; null means the
    // chain cannot be reached.
    if (o.holder == 0) return pile_grid_ok(o.grid_y, o.grid_x) ? &grid_pile_index[o.grid_y][o.grid_x] : nullptr;
    if (o.holder > 0) return monster_chain_head_hook ? monster_chain_head_hook(o.holder) : nullptr;
    return trap_chain_head_hook ? trap_chain_head_hook(-static_cast<int>(o.holder)) : nullptr;
}

object_entry* grid_pile_top(int y, int x) {
    if (!pile_grid_ok(y, x)) return nullptr;
    const int index = grid_pile_index[y][x];
    // Only the index is checked, so the entry returned may be an empty one and k_idx has to be
    // tested by the caller.
    return slot_in_list(index) ? &object_list[index] : nullptr;
}

object_entry* pile_next(const object_entry* o) {
    if (!o) return nullptr;
    // Follows a single link. The step limit against loops lives in for_each_in_pile, not here.
    return slot_in_list(o->next_in_pile) ? &object_list[o->next_in_pile] : nullptr;
}

// The list indexes of a pile, head first, cut short at a bad link or a loop.
template <typename F>
static void for_each_in_pile(int y, int x, F&& visit) {
    if (!pile_grid_ok(y, x)) return;
    int index = grid_pile_index[y][x];
    for (int steps = 0; slot_in_list(index) && steps < walk_limit(); steps++) {
        // The link is read before the visitor runs, because a visitor may clear the entry, as
        // clear_grid_pile does. A visitor returns false to stop the walk.
        const int next = object_list[index].next_in_pile;
        if (!visit(index)) return;
        index = next;
    }
}

// ---------------------------------------------------------------------------
// Stacking

static bool same_fields(const object_entry& a, const object_entry& b) {
    // Besides equal values, both timeouts must be 0, so two objects that are recharging do not
    // match even when their timeouts are the same.
    return a.base_armor == b.base_armor && a.dice_count == b.dice_count && a.dice_sides == b.dice_sides &&
           a.to_skill == b.to_skill && a.to_deadliness == b.to_deadliness && a.to_armor == b.to_armor &&
           a.pval1 == b.pval1 && a.pval2 == b.pval2 && a.pval3 == b.pval3 && a.pval1_flags == b.pval1_flags &&
           a.pval2_flags == b.pval2_flags && a.pval3_flags == b.pval3_flags && a.flags1 == b.flags1 &&
           a.flags2 == b.flags2 && a.flags3 == b.flags3 && a.artifact_idx == b.artifact_idx &&
           a.ego_idx == b.ego_idx && a.timeout == 0 && b.timeout == 0;
}

bool objects_stackable(const object_entry& a, const object_entry& b) {
    // Equal kinds mean that a's tval speaks for both from here on. The function changes nothing;
    // merge_into_stack does not repeat these tests, so callers ask here first.
    if (a.k_idx != b.k_idx || !object_kind_of(a)) return false;
    const bool a_known = object_is_known(a);
    const bool b_known = object_is_known(b);
    const int t = a.tval;
    if (t == tval.chest || t == tval.staff) return false;
    if (t == tval.parchment || t == tval.bottle) {
        // nothing more to compare
    } else if (t == tval.wand || t == tval.rod) {
        // The charges will be added together and must fit the 16-bit field: 20000 and 12767 just
        // pass.
        if (a.pval1 + b.pval1 > 32767) return false;
    } else if (t == tval.junk) {
        if (a.dice_count != b.dice_count || a.dice_sides != b.dice_sides || a.sval == 4) return false;
    } else if (t == tval.component) {
        if (a.pval1 != b.pval1) return false;
    } else if (t == tval.scroll || t == tval.potion || t == tval.food) {
        if (a.pval1 != b.pval1 || a.dice_count != b.dice_count || a.dice_sides != b.dice_sides) return false;
    } else if (t == tval.light || tval_is_jewellery(t)) {
        if (!a_known || !b_known || !same_fields(a, b)) return false;
    } else if (tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t) || tval_is_armour(t)) {
        // Gear stacks when both are known, or when both were handled and feel the same. Otherwise
        // each unknown one must have the average feeling: a known sword and an unknown one felt as
        // average pass this test, while another feeling on the unknown one fails.
        const bool handled_alike = (a.knowledge & object_knowledge.handled) &&
                                   (b.knowledge & object_knowledge.handled) && a.feeling == b.feeling;
        if (!(a_known && b_known) && !handled_alike) {
            if (!a_known && a.feeling != object_feeling.average) return false;
            if (!b_known && b.feeling != object_feeling.average) return false;
        }
        if (!same_fields(a, b)) return false;
    } else if (!a_known || !b_known) {
        return false;
    }
    if (a.weight != b.weight) return false;
    if ((a.knowledge & object_knowledge.cursed) != (b.knowledge & object_knowledge.cursed)) return false;
    // Different inscriptions block stacking. With the option on, an inscribed object may join a
    // blank one, but two different notes still stay apart.
    if (a.inscription != b.inscription &&
        !(option_on(option_id::stack_force_notes) && (a.inscription == 0 || b.inscription == 0))) {
        return false;
    }
    if (a.price_percent != b.price_percent && !option_on(option_id::stack_force_costs)) return false;
    // 60 and 39 may join, 60 and 40 may not. merge_into_stack cuts the sum at 99, so a larger
    // total would lose items.
    return a.quantity + b.quantity <= 99;
}

static int16_t clamp16(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

void merge_into_stack(object_entry* d, const object_entry* s) {
    // The source is only read. Taking it off its pile or out of its slot is the caller's job, or
    // the items would exist twice.
    if (!d || !s || d == s) return;
    // Both counts are saved first because the armour average below needs the old count of d. The
    // same goes for both_known, since d's knowledge is about to be overwritten.
    const int d_count = d->quantity, s_count = s->quantity;
    const bool both_known = object_is_known(*d) && object_is_known(*s);
    d->quantity = static_cast<uint8_t>(std::min(d_count + s_count, 99));
    const uint8_t both = d->knowledge & s->knowledge;
    // Most knowledge bits are joined, so what was learned about either stack holds for the result.
    // The empty and known bits are kept only when both stacks had them.
    uint8_t knowledge = (d->knowledge | s->knowledge) & ~(object_knowledge.empty | object_knowledge.known);
    if (both & object_knowledge.empty) knowledge |= object_knowledge.empty;
    if (both_known) knowledge |= object_knowledge.known;
    d->knowledge = knowledge;
    if (s->inscription) d->inscription = s->inscription;
    if (d->feeling == 0) d->feeling = s->feeling;
    d->price_percent = std::min(d->price_percent, s->price_percent);
    if (d->base_armor != s->base_armor) {
        const int total = d_count + s_count;
        // An average weighted by count, rounded towards zero: 10 items at 6 and 5 items at 3 give
        // (60 + 15) / 15 = 5.
        d->base_armor = clamp16((d->base_armor * d_count + s->base_armor * s_count) / (total ? total : 1));
    }
    // Rods add up both pval1 and the time left to recharge; wands and staffs only pval1.
    if (d->tval == tval.rod) {
        d->pval1 = clamp16(d->pval1 + s->pval1);
        d->timeout = clamp16(d->timeout + s->timeout);
    } else if (d->tval == tval.wand || d->tval == tval.staff) {
        d->pval1 = clamp16(d->pval1 + s->pval1);
    }
}

// ---------------------------------------------------------------------------
// Taking objects out

void unlink_object(int index) {
    if (!slot_in_list(index)) return;
    object_entry& o = object_list[index];
    int16_t* head = object_chain_head(o);
    // Links run one way, so the predecessor has to be found by walking from the head. If the chain
    // cannot be reached or does not contain the object, nothing changes.
    if (!head) return;
    int previous = 0;
    int current = *head;
    for (int steps = 0; slot_in_list(current) && steps < walk_limit(); steps++) {
        if (current == index) {
            // A previous of 0 means the object is first, so the head is moved on instead of a
            // neighbour's link.
            if (previous) {
                object_list[previous].next_in_pile = o.next_in_pile;
            } else {
                *head = o.next_in_pile;
            }
            o.next_in_pile = 0;
            return;
        }
        previous = current;
        current = object_list[current].next_in_pile;
    }
}

void remove_object_by_index(int index) {
    if (!slot_live(index)) return;
    object_entry& o = object_list[index];
    // Unlinking needs the holder, grid and link fields, so it comes before the entry is cleared.
    // object_list_size does not shrink; the hole waits for grab_object_slot or pack_object_list.
    unlink_object(index);
    if (o.holder == 0) {
        if (grid_in_level(o.grid_y, o.grid_x)) redraw_grid(o.grid_y, o.grid_x);
        player->pending_window |= pending_window.nearby_objects;
    }
    clear_object_entry(&o);
    if (object_count > 0) object_count--;
    if (tracked_floor_object == index) tracked_floor_object = 0;
}

void clear_grid_pile(int y, int x) {
    if (!pile_grid_ok(y, x)) return;
    // The whole pile goes, so entries are not unlinked one by one. The head is set to 0
    // afterwards, which keeps the grid from pointing at cleared entries.
    for_each_in_pile(y, x, [](int index) {
        if (object_list[index].k_idx != 0 && object_count > 0) object_count--;
        clear_object_entry(&object_list[index]);
        if (tracked_floor_object == index) tracked_floor_object = 0;
        return true;
    });
    grid_pile_index[y][x] = 0;
    redraw_grid(y, x);
}

void release_artifact(const object_entry& o) {
    // Only an artifact the player has not identified is released, so that it may be created again.
    // A known one keeps its mark.
    if (object_is_known(o) || !artifact_list || o.artifact_idx == 0 || o.artifact_idx >= size_limits.artifacts) {
        return;
    }
    artifact_list[o.artifact_idx].created = 0;
}

void remove_all_objects() {
    if (!object_list) return;
    for (int i = 1; i < object_list_size && i < size_limits.objects; i++) {
        object_entry& o = object_list[i];
        if (o.k_idx == 0) continue;
        release_artifact(o);
        // Every object leads to the head of its own chain, so objects sharing a pile clear the
        // same head more than once without harm. This must happen before the entry's holder and
        // grid are wiped.
        if (int16_t* head = object_chain_head(o)) *head = 0;
        clear_object_entry(&o);
    }
    // Slot 0 is never given out, so an empty list has size 1.
    object_list_size = 1;
    object_count = 0;
    tracked_floor_object = 0;
}

// ---------------------------------------------------------------------------
// Slots

int16_t grab_object_slot() {
    if (!object_list) return 0;
    // The end of the list is used first and holes are searched only when it has reached its limit.
    // The slot is counted as an object at once, so the caller has to fill it. 0 means no slot is
    // free.
    if (object_list_size < size_limits.objects) {
        const int16_t index = object_list_size++;
        clear_object_entry(&object_list[index]);
        object_count++;
        return index;
    }
    for (int i = 1; i < size_limits.objects; i++) {
        if (object_list[i].k_idx == 0) {
            clear_object_entry(&object_list[i]);
            object_count++;
            return static_cast<int16_t>(i);
        }
    }
    return 0;
}

int16_t obtain_object_slot() {
    int16_t index = grab_object_slot();
    if (index == 0) {
        // Compaction may move any object to a new index, so a caller must not rely on list indexes
        // or pointers it took before this call. The goal of 64 is cut to half the list's limit
        // inside.
        squeeze_object_list(64);
        index = grab_object_slot();
    }
    if (index == 0 && level_is_live) message_show("Too many objects!");
    return index;
}

// ---------------------------------------------------------------------------
// Compaction

static bool inside_border(int y, int x) { return y >= 1 && x >= 1 && y <= level_height - 2 && x <= level_width - 2; }

// Step 3: a floor object near a like one (or gold near gold) joins it.
static bool merge_into_nearby_pile(int index) {
    object_entry& o = object_list[index];
    const int y = o.grid_y, x = o.grid_x;
    for (int d = 1; d < grids_within_radius[3]; d++) {
        const int ny = y + nearby_grid_offsets[d].y, nx = x + nearby_grid_offsets[d].x;
        if (!inside_border(ny, nx) || !grids_have_los(y, x, ny, nx)) continue;
        bool merged = false;
        for_each_in_pile(ny, nx, [&](int other) {
            if (other == index) return true;
            object_entry& p = object_list[other];
            if (p.k_idx == 0) return true;
            // Gold joins up to 9999 in one heap: 6000 and 3999 do, 6000 and 4000 do not. The heap
            // takes over the kind of the larger sval.
            if (p.tval == tval.gold && o.tval == tval.gold && p.pval1 + o.pval1 <= 9999) {
                p.pval1 = static_cast<int16_t>(p.pval1 + o.pval1);
                if (o.sval > p.sval) {
                    p.k_idx = o.k_idx;
                    p.sval = o.sval;
                }
                merged = true;
            } else if (objects_stackable(p, o)) {
                merge_into_stack(&p, &o);
                merged = true;
            }
            // Stops at the first match, as a second merge would add the same object twice.
            return !merged;
        });
        if (merged) {
            // Taken out only after the walk, so no link changes while the pile is being read.
            remove_object_by_index(index);
            return true;
        }
    }
    return false;
}

// Step 4: the cheapest objects go, inscribed ones counting as 10000.
static void delete_cheapest(int goal) {
    struct slot_worth {
        int64_t worth;
        int slot;
    };
    std::vector<slot_worth> order;
    order.reserve(size_limits.objects);
    for (int i = 0; i < size_limits.objects; i++) {
        const object_entry& o = object_list[i];
        int64_t worth = 0;
        // Slot 0 and empty entries stay at worth 0 and sort among the first. Belongings of
        // monsters and traps are priced like floor objects and may be deleted too.
        if (i > 0 && o.k_idx != 0) {
            worth = static_cast<int64_t>(object_true_price(o)) * o.quantity;
            if (o.inscription != 0 && worth < 10000) worth = 10000;
        }
        order.push_back({worth, i});
    }
    // The slot number breaks ties, so the order is the same each time for the same list.
    std::sort(order.begin(), order.end(), [](const slot_worth& a, const slot_worth& b) {
        return a.worth != b.worth ? a.worth < b.worth : a.slot < b.slot;
    });
    // The goal counts entries looked at, not deletions: if 20 of the first 64 are empty, 44
    // objects go.
    for (int n = 0; n < goal && n < static_cast<int>(order.size()); n++) {
        const int slot = order[n].slot;
        if (!slot_live(slot)) continue;
        // Reads the artifact number, so it has to run before the entry is cleared.
        release_artifact(object_list[slot]);
        remove_object_by_index(slot);
    }
}

// Step 5: the top object fills each hole from the top down; links and chain
// heads follow. Links to empty or outside slots are corrupt and are cut.
static void pack_object_list() {
    if (!object_list) return;
    int size = std::min<int>(object_list_size, size_limits.objects);
    if (size < 1) size = 1;
    // moved_to: old slot to final slot; occupant: who stands in a slot meanwhile.
    std::vector<int16_t> moved_to(static_cast<size_t>(size), 0);
    std::vector<int16_t> occupant(static_cast<size_t>(size), 0);
    for (int i = 1; i < size; i++) {
        if (object_list[i].k_idx != 0) moved_to[i] = occupant[i] = static_cast<int16_t>(i);
    }
    int top = size;
    // With size 6 and only slot 3 empty, 5 moves to 3 and top becomes 5, leaving slots 1 to 4
    // filled. Slots that were empty keep 0 in moved_to, and that is what cuts links pointing at
    // them.
    for (int i = size - 1; i >= 1; i--) {
        if (occupant[i] != 0) continue;
        if (i < top - 1) {
            // Every slot above i up to top - 1 is taken here.
            occupant[i] = occupant[top - 1];
            occupant[top - 1] = 0;
            moved_to[occupant[i]] = static_cast<int16_t>(i);
        }
        top--;
    }
    // Heads first, while each object still stands at its old index.
    for (int old = 1; old < size; old++) {
        if (object_list[old].k_idx == 0 || moved_to[old] == old) continue;
        int16_t* head = object_chain_head(object_list[old]);
        // Only the first object of a chain matches its head. Objects move into slots that were
        // empty before, and those are skipped here, so a rewritten head is not matched a second
        // time.
        if (head && *head == old) *head = moved_to[old];
    }
    for (int old = 1; old < size; old++) {
        object_entry& o = object_list[old];
        if (o.k_idx == 0) continue;
        const int next = o.next_in_pile;
        o.next_in_pile = next > 0 && next < size ? moved_to[next] : 0;
    }
    // The copying comes last because the steps above look objects up by their old index. Each
    // target was a hole, so no live object is overwritten.
    for (int old = 1; old < size; old++) {
        const int to = moved_to[old];
        if (object_list[old].k_idx == 0 || to == old) continue;
        object_list[to] = object_list[old];
        clear_object_entry(&object_list[old]);
    }
    // Becomes 0 if the followed slot was empty.
    if (tracked_floor_object > 0 && tracked_floor_object < size) tracked_floor_object = moved_to[tracked_floor_object];
    object_list_size = static_cast<int16_t>(top);
}

void squeeze_object_list(int goal) {
    if (!object_list) return;
    const int half = size_limits.objects / 2;
    if (goal > half) goal = half;
    // A goal of 0 or less skips merging and deleting and only closes the holes, without a message.
    if (goal > 0) {
        message_show("Compacting objects...");
        player->pending_redraw |= pending_redraw.map;
        player->pending_window |= pending_window.nearby_objects | pending_window.overhead_map;

        int removed = 0;
        // Merging leaves holes but does not renumber, so i stays valid; the numbers change only in
        // pack_object_list at the end. Held objects and those on the outer ring are not merged.
        for (int i = 1; i < object_list_size && removed < goal; i++) {
            const object_entry& o = object_list[i];
            if (o.k_idx == 0 || o.holder != 0 || !inside_border(o.grid_y, o.grid_x)) continue;
            if (merge_into_nearby_pile(i)) removed++;
        }
        if (removed < goal) delete_cheapest(goal);
    }
    pack_object_list();
}

// ---------------------------------------------------------------------------
// Placing

int16_t pile_object_at_grid(int y, int x, const object_entry* o) {
    if (!o || !object_list || !pile_grid_ok(y, x) || o->k_idx == 0) return 0;
    int16_t found = 0;
    // Joining a like stack takes no new slot, so it works even when the list is full. The index
    // returned is then that of the stack already lying there.
    for_each_in_pile(y, x, [&](int index) {
        object_entry& p = object_list[index];
        if (p.k_idx != 0 && objects_stackable(p, *o)) {
            merge_into_stack(&p, o);
            found = static_cast<int16_t>(index);
            return false;
        }
        return true;
    });
    if (found) return found;
    const object_entry copy = *o;  // the scratch object may live in the list being compacted
    const int16_t index = obtain_object_slot();
    if (index == 0) return 0;
    object_entry& placed = object_list[index];
    // The copy brings its old position and links along, so these are overwritten right after.
    placed = copy;
    placed.grid_y = static_cast<uint8_t>(y);
    placed.grid_x = static_cast<uint8_t>(x);
    placed.holder = 0;
    // The head is read only now, since taking the slot may have renumbered the objects in this
    // very pile. The new object becomes the top, with the old top behind it.
    placed.next_in_pile = grid_pile_index[y][x];
    grid_pile_index[y][x] = index;
    remember_grid(y, x);
    if (!screen_overlay_state) redraw_grid(y, x);
    player->pending_window |= pending_window.nearby_objects;
    return index;
}

int16_t kind_index_of(int type, int sub_type) {
    if (object_kind_list) {
        // The first matching kind wins. A failed search reports the pair to the player and gives
        // 0.
        for (int k = 1; k < size_limits.object_kinds; k++) {
            if (object_kind_list[k].tval == type && object_kind_list[k].sval == sub_type) return static_cast<int16_t>(k);
        }
    }
    message_printf("No object (%d,%d)", type, sub_type);
    settle_message_line();
    return 0;
}

// ---------------------------------------------------------------------------
// Noticing

const object_entry* first_noticed_object_at(int y, int x) {
    const object_entry* found = nullptr;
    // The search goes from the top down, so the result is the uppermost object the player has
    // noticed, with unnoticed ones above it passed over.
    for_each_in_pile(y, x, [&](int index) {
        if (object_list[index].k_idx != 0 && object_list[index].noticed != 0) {
            found = &object_list[index];
            return false;
        }
        return true;
    });
    return found;
}

bool pile_first_noticed(int y, int x, int16_t* kind, uint8_t* noticed) {
    const object_entry* o = first_noticed_object_at(y, x);
    // The outputs are written only on success, and either pointer may be null if the caller does
    // not want it.
    if (!o) return false;
    if (kind) *kind = o->k_idx;
    if (noticed) *noticed = o->noticed;
    return true;
}

void notice_pile_at(int y, int x) {
    for_each_in_pile(y, x, [](int index) {
        object_entry& o = object_list[index];
        // Only a 0 is raised to 1; another nonzero value is kept.
        if (o.k_idx != 0 && o.tval != tval.essence && o.noticed == 0) o.noticed = 1;
        return true;
    });
}

void mark_floor_objects_noticed(bool noticed, bool include_vault_grids) {
    if (!object_list) return;
    for (int i = 1; i < object_list_size && i < size_limits.objects; i++) {
        object_entry& o = object_list[i];
        if (o.k_idx == 0 || o.holder != 0) continue;
        // Clearing covers floor objects in vault grids as well; the vault argument matters only
        // when marking.
        if (!noticed) {
            o.noticed = 0;
            continue;
        }
        if (o.tval == tval.essence || o.noticed != 0) continue;
        if (!include_vault_grids && cave_info && grid_in_level(o.grid_y, o.grid_x) &&
            (cave_info[o.grid_y][o.grid_x] & cave_flags.vault)) {
            continue;
        }
        o.noticed = 1;
    }
}

bool grid_holds_artifact(int y, int x) {
    bool found = false;
    for_each_in_pile(y, x, [&](int index) {
        // The walk ends at the first artifact, so found keeps the result for that object and is
        // not overwritten by a later one.
        found = object_list[index].k_idx != 0 && object_list[index].artifact_idx != 0;
        return !found;
    });
    return found;
}
