// Picking up what lies under the player, and dropping what the pack cannot
// hold.

#include "game/pickup.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/quarks.h"
#include "ui/screen.h"
#include "state/object_data.h"
#include "state/options.h"
#include "objects/item_prompt.h"
#include "objects/object_lists.h"
#include "magic/object_senses.h"
#include "objects/pack.h"
#include "player/pending_updates.h"
#include "objects/floor_drops.h"
#include "objects/object_names.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"
#include "objects/object_record.h"

namespace {

constexpr int FLOOR_SENSED_MAX = 23;
constexpr int STACK_MAX = 99;
constexpr int ESSENCE_COUNT_MAX = 250;
constexpr int ESSENCE_SUB_TYPES = 22;
constexpr int COIN_SUB_TYPES = 16;
constexpr int PACK_SLOTS = 23;

// Inscription 0 means there is none. The mark may stand anywhere in the text, so "=g" is found
// among other marks too.
bool inscription_has(int16_t inscription, const char* mark) {
    if (inscription == 0) return false;
    const char* text = quark_text(inscription);
    return text && std::strstr(text, mark);
}

// Blind or in the dark: messages then say "feel" instead of "see", and the floor lists are told so
// as well.
bool player_unaware() { return player->counter_blind || player_grid_dark(); }

// The steps lie at 200 and 600: 199 gives 80, 200 gives 81 and 600 gives 82. Summed coins and
// single treasures share this scale.
int message_type_for_value(int32_t value) { return value <= 199 ? 80 : value <= 599 ? 81 : 82; }

void full_name(char* buffer, size_t size, const object_entry& o) { format_object_name(buffer, size, &o, 1, 3); }

void add_gold(int32_t amount) {
    player->gold += amount;
    player->pending_redraw |= pending_redraw.gold;
    player->pending_window |= pending_window.character | pending_window.equipment_attributes;
}

bool tester_room_for(const object_entry& o) { return pack_has_space_for(o); }

// Coins are summed by kind into one message.
void collect_coins(int y, int x) {
    int32_t total = 0;
    std::array<int, COIN_SUB_TYPES> kinds{};
    int16_t next = 0;
    for (int16_t i = grid_pile_index[y][x]; i; i = next) {
        object_entry& o = object_list[i];
        // Read before the entry can be removed, because the link belongs to the object that goes
        // away.
        next = o.next_in_pile;
        // Gold of a sub-type past the coin range stays in the pile, and pick_up_objects gives it a
        // message of its own. Unnoticed objects stay as well.
        if (!o.noticed || o.tval != tval.gold || o.sval >= COIN_SUB_TYPES) continue;
        kinds[o.sval]++;
        total += o.pval1;
        remove_object_by_index(i);
    }
    if (total <= 0) return;
    // Counts the kinds found, not the piles, because the punctuation of the list below depends on
    // it.
    int present = 0;
    for (int k : kinds) present += k ? 1 : 0;
    char text[MESSAGE_BUFFER_SIZE];
    size_t pos = 0;
    format_append(text, sizeof text, &pos, "You have found %ld gold pieces worth of ", static_cast<long>(total));
    int told = 0;
    for (int s = 0; s < COIN_SUB_TYPES; s++) {
        if (!kinds[s]) continue;
        char name[80];
        plain_kind_name(name, sizeof name, kind_index_of(tval.gold, s));
        // Commas appear from three kinds up, and "and" comes before the last: two kinds read "A
        // and B", three read "A, B, and C".
        if (told > 0 && present > 2) format_append(text, sizeof text, &pos, ",");
        if (told > 0 && told == present - 1) format_append(text, sizeof text, &pos, " and");
        format_append(text, sizeof text, &pos, "%s%s", told > 0 ? " " : "", name);
        told++;
    }
    format_append(text, sizeof text, &pos, ".");
    message_print_typed(message_type_for_value(total), text);
    add_gold(total);
}

// The object is a reference into object_list, so its name, sub-type and quantity are used before
// the entry is removed.
void take_essence(int index) {
    object_entry& o = object_list[index];
    char name[160];
    full_name(name, sizeof name, o);
    message_printf("You have found %s.", name);
    add_essences_to_pouch(o.sval, o.quantity);
    remove_object_by_index(index);
}

bool quiver_is_empty() {
    for (int s = inventory_slot.quiver_first; s <= inventory_slot.quiver_last; s++) {
        if (inventory[s].k_idx) return false;
    }
    return true;
}

// A key read over the floor list becomes the next command.
void queue_key_over_list(const int16_t* list, int count, const char* heading) {
    push_screen(false);
    show_floor_list(list, count, false, player_unaware());
    message_show(heading);
    if (option_on(option_id::highlight_player)) move_cursor_to_grid(player->pos_y, player->pos_x);
    const int8_t key = read_key(0);
    message_line_busy = 0;
    message_column = 0;
    pop_screen();
    // Going through uint8_t keeps a key above 127 positive; a direct widening of the signed value
    // would queue a negative command.
    player->queued_command = static_cast<int16_t>(static_cast<uint8_t>(key));
}

}  // namespace

// Space in the pack is required first. After that "=g" on the object works in any mode, while
// always_pickup needs a mode other than 0 and query_floor off. With match_pack set, an unmarked
// object is also wanted if it stacks with a pack item marked "=g".
bool wants_auto_pickup(const object_entry& o, bool match_pack, int mode) {
    if (!pack_has_space_for(o)) return false;
    if (option_on(option_id::always_pickup) && !option_on(option_id::query_floor) && mode != 0) return true;
    if (inscription_has(o.inscription, "=g")) return true;
    if (!match_pack) return false;
    // Slots given up to the quiver are not searched: with 2 of the 23 taken, the last one looked
    // at is 20.
    const int last = PACK_SLOTS - 1 - player->quiver_pack_slots;
    for (int s = 0; s <= last; s++) {
        const object_entry& p = inventory[s];
        if (p.k_idx && objects_stackable(p, o) && inscription_has(p.inscription, "=g")) return true;
    }
    return false;
}

// Takes ammunition and throwing objects. A false return has changed nothing, so the caller can go
// on to try the pack with the same object; on true the floor entry is gone and o must not be used
// again.
bool add_to_quiver(object_entry* o, int index) {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(*o, &f1, &f2, &f3);
    if (!tval_is_ammo(o->tval) && !(f1 & object_flags1.THROWING)) return false;
    const bool marked = inscription_has(o->inscription, "=g");
    // An empty quiver is started only by an object marked "=g".
    if (quiver_is_empty() && !marked) return false;
    const int load = quiver_total_load() + quiver_load_of_item(*o, o->quantity);
    // The load, new object included, is rounded up to slots of 99 and must fit beside the pack.
    // With 21 pack items a load of 150 needs 2 slots and fits in 23; a load of 199 needs 3 and is
    // refused.
    if ((load + 98) / 99 + player->pack_count > PACK_SLOTS) return false;

    int slot = -1;
    // The first fitting slot ends the search: an empty one if the object is marked, or a stack it
    // can join.
    for (int s = inventory_slot.quiver_first; s <= inventory_slot.quiver_last && slot < 0; s++) {
        object_entry& q = inventory[s];
        if (!q.k_idx) {
            if (marked) {
                copy_object_entry(&q, o);
                // The copy still carries its place on the floor, so the grid, pile link and holder
                // are cleared to keep the quiver entry out of the pile.
                q.grid_y = q.grid_x = 0;
                q.next_in_pile = 0;
                q.holder = 0;
                slot = s;
            }
        } else if (objects_stackable(q, *o)) {
            // A stack that would pass 99 refuses the whole object; it is not split.
            if (q.quantity + o->quantity > STACK_MAX) return false;
            merge_into_stack(&q, o);
            slot = s;
        }
    }
    if (slot < 0) return false;

    // Weight and quantity come from o, so this has to run before the floor entry is removed.
    player->carried_weight = static_cast<int16_t>(player->carried_weight + o->weight * o->quantity);
    char name[160];
    format_object_name(name, sizeof name, &inventory[slot], 1, player_unaware() ? 0 : 3);
    message_printf("You have %s (%c).", name, slot_label(slot));
    remove_object_by_index(index);
    // Needs the new stack in place. More quiver slots leave fewer for the pack, which the space
    // tests for later objects depend on.
    recount_quiver_slots();
    player->pending_update |= pending_update.bonuses;
    player->pending_notice |= pending_notice.combine;
    player->pending_window |= pending_window.inventory | pending_window.equipment | pending_window.character |
                              pending_window.equipment_attributes;
    player->pending_redraw |= pending_redraw.gear_symbols;
    return true;
}

// A negative slot means the pack refused the object, which then stays on the floor. The floor
// entry is removed only after the pack has it.
void pick_up_one_object(int index, bool tell) {
    const int slot = put_into_pack(&object_list[index]);
    if (slot < 0) return;
    if (tell) {
        char name[160];
        full_name(name, sizeof name, inventory[slot]);
        message_printf("You have %s (%c).", name, slot_label(slot));
    }
    pseudo_identify_object(&inventory[slot], slot, 0, 0);
    remove_object_by_index(index);
}

// Walks the pile once, taking gold, essences and whatever the quiver or automatic pickup wants,
// and collects the rest in sensed. Mode 0 then only reports; 1 may ask first; 2 skips that
// question; 3 goes straight to the item prompt. The result counts objects taken, without gold or
// essences.
int pick_up_objects(int mode) {
    const int y = player->pos_y, x = player->pos_x;
    if (!grid_in_level(y, x) || grid_pile_index[y][x] == 0) return 0;
    const bool unaware = player_unaware();

    collect_coins(y, x);

    int taken = 0;
    int16_t sensed[FLOOR_SENSED_MAX];
    int sensed_count = 0;
    int with_room = 0;
    int16_t only_with_room = 0;
    bool interrupted = false;
    int16_t next = 0;
    for (int16_t i = grid_pile_index[y][x]; i; i = next) {
        object_entry& o = object_list[i];
        next = o.next_in_pile;
        if (!o.noticed) continue;
        // The player is interrupted once for the whole pile, at the first noticed object that is
        // left after the coins.
        if (!interrupted) {
            interrupt_player(0);
            interrupted = true;
        }
        char name[160];
        if (o.tval == tval.gold) {
            full_name(name, sizeof name, o);
            const int32_t value = o.pval1;
            message_format_typed(message_type_for_value(value), 0, "You have found %s worth %ld gold pieces!", name,
                                 static_cast<long>(value));
            add_gold(value);
            remove_object_by_index(i);
            continue;
        }
        if (o.tval == tval.essence) {
            take_essence(i);
            continue;
        }
        // The quiver is tried before the pack, and both happen only on an undisturbed turn;
        // otherwise the object goes on to the list below.
        if (player->undisturbed_turn && add_to_quiver(&o, i)) {
            taken++;
            continue;
        }
        if (player->undisturbed_turn && wants_auto_pickup(o, true, mode)) {
            pick_up_one_object(i, true);
            taken++;
            continue;
        }
        pseudo_identify_object(&o, -4, 0, 0);
        // A full list ends the walk, so objects further down the pile are neither reported nor
        // offered this time.
        if (sensed_count >= FLOOR_SENSED_MAX) break;
        sensed[sensed_count++] = i;
        if (pack_has_space_for(o)) {
            with_room++;
            // Overwritten by each object that fits, so it is meaningful only when with_room ends
            // at 1, which is where it is used.
            only_with_room = i;
        }
    }

    if (sensed_count == 0) return taken;

    if (mode == 0) {
        if (option_on(option_id::query_floor) && sensed_count > 1) {
            char heading[80];
            format_bounded(heading, sizeof heading, "You %s: ", unaware ? "feel something on the floor" : "see");
            queue_key_over_list(sensed, sensed_count, heading);
        } else if (sensed_count == 1) {
            char name[160];
            full_name(name, sizeof name, object_list[sensed[0]]);
            message_printf("You %s %s.", unaware ? "feel" : "see", name);
        } else {
            message_printf("You %s a pile of %d items.", unaware ? "feel" : "see", sensed_count);
        }
        return taken;
    }

    if (with_room > 0) {
        if (mode != 3) {
            if ((option_on(option_id::query_floor) || !player->undisturbed_turn) && mode <= 1) {
                push_screen(false);
                show_floor_list(sensed, sensed_count, false, unaware);
                message_show(with_room == 1 ? "Press Return to pick up this object: "
                                            : "Press Return to pick up any of the following objects: ");
                const int8_t key = read_key(0);
                message_line_busy = 0;
                message_column = 0;
                pop_screen();
                // Return, newline and 'g' accept; any other key becomes the next command and ends
                // the pickup with what was already taken.
                if (key != '\r' && key != '\n' && key != 'g') {
                    player->queued_command = static_cast<int16_t>(static_cast<uint8_t>(key));
                    return taken;
                }
            }
            if (with_room == 1) {
                pick_up_one_object(only_with_room, true);
                return taken + 1;
            }
        }
        // Set just before the prompt so that it offers only objects with room in the pack.
        item_filter_hook = tester_room_for;
        int chosen = 0;
        if (!prompt_for_item(&chosen, "Get which item?", "You see nothing there.", ITEM_FROM_FLOOR)) return taken;
        // A floor object comes back as its negated index, so -37 means object 37; zero or more is
        // no floor object and ends the pickup.
        if (chosen >= 0) return taken;
        pick_up_one_object(-chosen, false);
        // Starts over in mode 3 for the rest of the pile, prompting after each object until the
        // player cancels or nothing with room is left. The counts of the inner calls add up.
        return taken + 1 + pick_up_objects(3);
    }

    if (sensed_count == 1) {
        char name[160];
        full_name(name, sizeof name, object_list[sensed[0]]);
        message_printf("You have no room for %s.", name);
    } else if (option_on(option_id::query_floor)) {
        queue_key_over_list(sensed, sensed_count, "You have no room for the following objects: ");
    } else {
        message_show("You have no room for any of the items on the floor.");
    }
    return taken;
}

void pickup_command() {
    const int n = pick_up_objects(2);
    // Each object costs 10 energy up to 100: three cost 30, twelve cost 100, and finding nothing
    // to take costs none.
    const int energy = 10 * n;
    player->command_energy = static_cast<int16_t>(energy > 100 ? 100 : energy);
}

void drop_pack_overflow() {
    // Each drop empties a slot; the bound only guards against a slot that
    // would not settle.
    for (int guard = 0; guard < INVENTORY_SIZE; guard++) {
        // The first slot beyond the room left by the quiver: 23 with no quiver slots, 21 with two.
        // If it is empty the pack fits and the work is done.
        const int overflow = PACK_SLOTS - player->quiver_pack_slots;
        if (overflow < 0 || overflow >= INVENTORY_SIZE || !inventory[overflow].k_idx) return;
        int victim = -1, highest = -1;
        // Searches from the top for an item without "!d" or "!*". If each one is marked, the
        // highest filled slot is dropped regardless, since something has to go.
        for (int s = PACK_SLOTS; s >= 0; s--) {
            if (!inventory[s].k_idx) continue;
            if (highest < 0) highest = s;
            const int16_t ins = inventory[s].inscription;
            if (!inscription_has(ins, "!d") && !inscription_has(ins, "!*")) {
                victim = s;
                break;
            }
        }
        if (victim < 0) victim = highest;
        interrupt_player(0);
        message_show("Your pack overflows!");
        char name[160];
        full_name(name, sizeof name, inventory[victim]);
        message_printf("You drop %s (%c).", name, slot_label(victim));
        place_dropped_object(&inventory[victim], 0, player->pos_y, player->pos_x,
                             drop_flags.prefer_landing | drop_flags.player_dropped);
        // The drop above reads the entry, so it is emptied only now. A change of -255 stops at 0
        // for any stack, and settle_pack_slot then clears the slot.
        adjust_pack_count(victim, -255);
        tell_pack_item_state(victim);
        settle_pack_slot(victim);
        // Handled before the next pass, which reads the slot numbers and quiver_pack_slots afresh.
        if (player->pending_notice) handle_notice_flags();
        process_pending_updates();
    }
}

void add_essences_to_pouch(int type, int count)
{
    if (type >= 0 && type < ESSENCE_SUB_TYPES) {
        // The sum is made as an int and capped before it is narrowed: 240 plus 20 gives 250 rather
        // than wrapping round.
        player->essences[type] = static_cast<uint8_t>(std::min(player->essences[type] + count, ESSENCE_COUNT_MAX));
        object_entry& pouch = inventory[inventory_slot.pouch];
        const int16_t pouch_kind = kind_index_of(99, 0);
        // The first essence creates the pouch itself, and its weight and worn count are added only
        // then; later essences change just the counts.
        if (!pouch.k_idx && pouch_kind > 0) {
            const object_kind& k = object_kind_list[pouch_kind];
            clear_object_entry(&pouch);
            pouch.k_idx = pouch_kind;
            pouch.tval = k.tval;
            pouch.sval = k.sval;
            pouch.weight = k.weight;
            pouch.quantity = 1;
            pouch.base_value = k.cost;
            pouch.price_percent = 100;
            pouch.knowledge |= object_knowledge.known | object_knowledge.fully_known;
            player->carried_weight = static_cast<int16_t>(player->carried_weight + pouch.weight);
            player->worn_count++;
        }
    }
    player->pending_window |= pending_window.equipment;
}
