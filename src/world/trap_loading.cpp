/*
 * Runs the screen on which the player fills or empties a monster trap. load_monster_trap finds the
 * trap's slot once, then loops: draw shows the load, one key is read, and load_object or
 * get_object changes the load. The load is a chain of records in object_list that starts at the
 * trap's held_object and continues through next_in_pile, so the helpers that touch it take the
 * trap's slot. The pushed screen is popped on both ways out of the loop.
 */
#include "world/trap_loading.h"

#include <algorithm>
#include <cstdio>

#include "ui/messages.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "objects/object_commands.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "state/trap_list.h"

namespace {

constexpr int KEY_ESCAPE = 27;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;
constexpr int NAME_SIZE = 160;
// Rows kept below the list for the blank line and the two paragraphs.
constexpr int TEXT_ROWS = 8;

constexpr const char* EMPTY_TEXT = "                  (This trap contains no objects yet)";
constexpr const char* LOADING_TEXT =
    "     Traps may be loaded with a single melee weapon, a single missile launcher, any number of wands, rods, "
    "or staffs, any number of potions or scrolls, or any number of weapons or objects that you wish to be "
    "thrown.\n"
    "          Traps can usually only contain one type of object.  However, if you have loaded a missile weapon, "
    "you also need to supply ammunition (after you load the weapon).  You can also have any number of boulders.";

// Slot 0 doubles as the answer for no such trap, so the search starts at 1.
int monster_trap_slot_at(int y, int x) {
    if (!trap_list) return 0;
    for (int i = 1; i < trap_list_size; i++) {
        const trap_record& t = trap_list[i];
        if (t.kind == TRAP_MONSTER_TRAP && t.y == y && t.x == x) return i;
    }
    return 0;
}

// Index 0 ends a chain, and the upper bound keeps a stray link from reading past the object list.
bool in_list(int index) { return index > 0 && index < size_limits.objects; }

// The load's objects in order, walked with a bound.
template <typename F>
void each_loaded(int slot, F&& f) {
    // The guard allows at most size_limits.objects steps, so a chain that loops back on itself
    // still ends. The callback must leave next_in_pile intact, since the link is read after it
    // returns.
    int guard = size_limits.objects;
    for (int i = trap_list[slot].held_object; in_list(i) && guard-- > 0; i = object_list[i].next_in_pile) f(i);
}

void draw(int slot) {
    int width = 80, height = 24;
    terminal_get_size(&width, &height);
    clear_rows_from(1);
    int row = 1;
    // With 24 rows the names may fill rows 1 to 16; on a very short terminal the names keep rows 1
    // and 2.
    const int last_name_row = std::max(height - TEXT_ROWS, 2);
    if (trap_list[slot].held_object <= 0) {
        put_line(EMPTY_TEXT, row++, 0);
    } else {
        each_loaded(slot, [&](int i) {
            if (row > last_name_row) return;
            char name[NAME_SIZE];
            format_object_name(name, sizeof name, &object_list[i], 1, 3);
            put_line(name, row++, 0);
        });
    }
    row++;
    set_cursor_position(row, 0);
    wrap_text_indented_colored(COLOR_LIGHT_BLUE, LOADING_TEXT, 0, 80);
}

// Pack slots lie at or below the overflow slot and floor items are negative, so both fail this
// test.
bool worn_slot(int item) { return item > inventory_slot.overflow && item < INVENTORY_SIZE; }

// Whether the load may take the object: with objects already loaded only a
// like one, unless it is ammunition, junk or of sub-type 3.
bool fits_load(int slot, const object_entry& o) {
    // An empty trap sets no limit; its first object decides what later ones are compared with.
    if (trap_list[slot].held_object <= 0) return true;
    if (tval_is_ammo(o.tval) || o.tval == tval.junk || o.sval == 3) return true;
    bool like = false;
    // One match anywhere in the load is enough, so a mixed load accepts objects like any of its
    // members.
    each_loaded(slot, [&](int i) { like = like || objects_stackable(object_list[i], o); });
    return like;
}

// Takes count items off the stack the prompt's slot names.
void take_from(int item, int count) {
    // Floor items come from the prompt as negative numbers: -3 means floor item 3. The count is
    // changed before the settle call, which then sees the reduced stack.
    if (item >= 0) {
        adjust_pack_count(item, -count);
        settle_pack_slot(item);
    } else {
        adjust_floor_count(-item, -count);
        settle_floor_item(-item);
    }
}

bool free_object_slot_left() {
    if (!object_list) return false;
    // Below the limit the list can still grow; once it is full, only a record with k_idx 0 can be
    // reused.
    if (object_list_size < size_limits.objects) return true;
    for (int i = 1; i < size_limits.objects; i++)
        if (object_list[i].k_idx == 0) return true;
    return false;
}

// 'd': one object (or part of a stack) into the trap; whether it went in.
bool load_object(int slot) {
    // Room is made before the choice: compaction moves floor objects.
    if (!free_object_slot_left()) squeeze_object_list(64);
    // The checks and the quantity prompt come first and change nothing the player carries. Then a
    // place in the trap is secured, and only after that is the stack reduced.
    int item = 0;
    if (!prompt_for_item(&item, "Load which item?", "You have nothing to load the trap with.",
                         ITEM_FROM_EQUIP | ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return false;
    object_entry* source = object_at_slot(item);
    if (!source || !source->k_idx) return false;
    // This refusal and the next concern worn slots only, so a cursed object from the pack or floor
    // can still be loaded.
    if (worn_slot(item) && (source->knowledge & object_knowledge.cursed)) {
        message_show("Hmmm, it seems to be cursed.");
        return false;
    }
    if (worn_slot(item) && player->shape && !fits_restricted_slots(*source)) {
        message_show("You cannot take off equipment while shapechanged.");
        message_show("Use the ']' command to return to your normal form.");
        return false;
    }
    if (!fits_load(slot, *source)) {
        message_show("Traps can usually contain only one type of object.");
        return false;
    }
    int count = 1;
    if (source->quantity > 1) {
        char prompt[40];
        std::snprintf(prompt, sizeof prompt, "How many items (0-%d)?", static_cast<int>(source->quantity));
        count = prompt_for_quantity(prompt, 0, source->quantity);
        if (count <= 0) return false;
    }

    // The copy carries the chosen count into the trap. The source pointer is last read before
    // take_from, which changes the stack it points at.
    object_entry moved = *source;
    moved.quantity = static_cast<uint8_t>(count);
    // A like object of the load takes it when the sum fits one stack.
    int into = 0;
    each_loaded(slot, [&](int i) {
        const object_entry& held = object_list[i];
        // With 95 held, 4 more merge into the stack, while 5 more need a record of their own. The
        // first match is kept.
        if (!into && objects_stackable(held, moved) && held.quantity + count <= 99) into = i;
    });
    // Nothing leaves the player unless the trap has room for it.
    int16_t fresh = 0;
    if (!into) {
        fresh = grab_object_slot();
        if (!fresh) {
            message_show("Too many objects!");
            return false;
        }
    }
    // Charges are shared out while the source still has its full count, so this must come before
    // take_from.
    share_device_charges(source, &moved, count);
    take_from(item, count);
    if (worn_slot(item)) player->pending_update |= pending_update.bonuses;

    if (into) {
        merge_into_stack(&object_list[into], &moved);
        return true;
    }
    object_entry& held = object_list[fresh];
    copy_object_entry(&held, &moved);
    // The negative holder ties the object to its trap: slot 3 gives -3. The zeroed grid keeps it
    // from having a floor position.
    held.holder = static_cast<int16_t>(-slot);
    held.grid_y = 0;
    held.grid_x = 0;
    held.next_in_pile = 0;
    // New objects go to the end of the chain and get_object takes from the front, so they come
    // back in loading order.
    int last = 0;
    each_loaded(slot, [&](int i) { last = i; });
    if (last) {
        object_list[last].next_in_pile = fresh;
    } else {
        trap_list[slot].held_object = fresh;
    }
    return true;
}

// 'g': the load's first object back to the player.
bool get_object(int slot) {
    const int first = trap_list[slot].held_object;
    if (!in_list(first)) {
        message_show("The trap had no objects to remove.");
        return false;
    }
    object_entry given = object_list[first];
    given.holder = 0;
    given.next_in_pile = 0;
    given.grid_y = 0;
    given.grid_x = 0;
    // The link is saved before removal, because the record cannot be relied on afterwards.
    const int next = object_list[first].next_in_pile;
    remove_object_by_index(first);
    // Removal may already have moved the head on; it is set here only if it still names the
    // removed record.
    if (trap_list[slot].held_object == first) trap_list[slot].held_object = static_cast<int16_t>(next);
    hand_object_to_player(&given);
    return true;
}

}  // namespace

int load_monster_trap(int y, int x) {
    const int slot = monster_trap_slot_at(y, x);
    if (!slot) return 0;
    push_screen(false);
    bool changed = false;
    for (;;) {
        draw(slot);
        const char* prompt = trap_list[slot].held_object > 0
                                 ? "Press 'd' to drop objects, 'g' to get objects, or ESC to exit."
                                 : "Press 'd' to drop objects, 'k' to disarm the trap, or ESC to exit.";
        char key = 0;
        prompt_for_key(prompt, &key);
        // Disarming is left to the caller. The answer is -1 even when the load was changed earlier
        // in the same visit.
        if (key == 'k' || key == 'K' || key == '+') {
            pop_screen();
            return -1;
        }
        if (key == '\r' || key == '\n' || key == KEY_ESCAPE) break;
        if (key == 'd' || key == 'D') {
            // The call stands left of the || so that it still runs once changed is true.
            changed = load_object(slot) || changed;
        } else if (key == 'g' || key == 'G') {
            changed = get_object(slot) || changed;
        } else {
            message_show("Unknown command.");
        }
    }
    pop_screen();
    return changed ? 1 : 0;
}
