/*
 * Turns a key, an inscription tag or a repeated command into one slot number: zero or more is an
 * inventory index, below zero the negated index of an object in object_list. A command sets the
 * filters, then prompt_for_item tries a stored choice, gathers what passes in pack, equipment and
 * floor pile, looks for a tag, and runs a key loop until there is a pick or a cancel. The filters
 * are shared globals that the tester functions read, so they have to stand until the prompt
 * returns. player->item_list_mode is shared too: the prompt writes it and find_tagged_item reads
 * it.
 */
#include "objects/item_prompt.h"

#include <cstring>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/quarks.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "objects/object_lists.h"
#include "objects/object_names.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/grids.h"

uint8_t item_filter_tval = 0;
bool (*item_filter_hook)(const object_entry& o) = nullptr;
// When set, slot_passes_tester takes its verdict instead of the other tests, so it may accept an
// empty slot.
bool (*item_filter_slot_hook)(int slot) = nullptr;
// Lets everything through item_passes_tester, even empty records. clear_filters leaves it as it
// is, so the code that sets it has to reset it.
uint8_t item_filter_show_all = 0;

namespace {

constexpr int KEY_ESCAPE = 27;
// These are single values of player->item_list_mode, compared with ==, not bits to be combined.
constexpr int LIST_EQUIP = 1;
constexpr int LIST_PACK = 2;
constexpr int LIST_FLOOR = 4;

bool live(const object_entry& o) { return o.k_idx != 0; }

object_entry* floor_object(int index)
{
    if (!object_list || index <= 0 || index >= object_list_size) return nullptr;
    return &object_list[index];
}

void clear_filters()
{
    item_filter_tval = 0;
    item_filter_hook = nullptr;
    item_filter_slot_hook = nullptr;
}

bool is_digit(int key) { return key >= '0' && key <= '9'; }

}  // namespace

char slot_label(int slot)
{
    if (slot >= 0 && slot <= inventory_slot.overflow) return static_cast<char>('a' + slot);
    if (slot >= inventory_slot.weapon && slot <= inventory_slot.pouch) return static_cast<char>('a' + slot - 24);
    // Quiver slots are labelled by digit: slot 37 gives '1' and slot 45 gives '9', with '0' left
    // for the last one.
    if (slot >= inventory_slot.quiver_first && slot < inventory_slot.quiver_last) return static_cast<char>('1' + slot - 37);
    if (slot == inventory_slot.quiver_last) return '0';
    return static_cast<char>(slot + 73);
}

int pack_letter_to_slot(int key)
{
    if (key < 'a' || key > 'x') return -1;
    const int slot = key - 'a';
    return live(inventory[slot]) ? slot : -1;
}

// Letters count up from the weapon slot and digits from the first quiver slot, with '0' for the
// last. An empty slot counts as no match unless a slot hook is set, since that hook judges the
// number and not the object.
int equip_letter_to_slot(int key)
{
    int slot = -1;
    if (key == '0') {
        slot = inventory_slot.quiver_last;
    } else if (key >= '1' && key <= '9') {
        slot = inventory_slot.quiver_first + key - '1';
    } else if (key >= 'a' && key <= 'w') {
        slot = inventory_slot.weapon + key - 'a';
    }
    if (slot < 0) return -1;
    return live(inventory[slot]) || item_filter_slot_hook ? slot : -1;
}

bool item_passes_tester(const object_entry& o)
{
    if (item_filter_show_all) return true;
    if (!live(o)) return false;
    if (o.tval == tval.gold) return false;
    // An object with grid coordinates lies on the floor and has to be noticed first; one at 0,0
    // skips this test.
    if ((o.grid_y || o.grid_x) && !o.noticed) return false;
    if (item_filter_tval && o.tval != item_filter_tval) return false;
    if (item_filter_hook && !item_filter_hook(o)) return false;
    // The hook expects a slot number, so it is given the one wield_slot_of reports for the object.
    if (item_filter_slot_hook) return item_filter_slot_hook(wield_slot_of(o));
    return true;
}

object_entry* object_at_slot(int slot)
{
    if (slot >= 0) return slot < INVENTORY_SIZE ? &inventory[slot] : nullptr;
    return floor_object(-slot);
}

bool slot_passes_tester(int slot)
{
    object_entry* o = object_at_slot(slot);
    // A number that names no record fails here, before a hook can see it.
    if (!o) return false;
    // The slot hook judges the slot number itself, floor numbers included.
    if (item_filter_slot_hook) return item_filter_slot_hook(slot);
    if (slot < 0) {
        // A floor choice names a noticed object lying under the player.
        if (!live(*o) || !o->noticed || o->holder != 0 || o->grid_y != player->pos_y || o->grid_x != player->pos_x)
            return false;
    }
    return item_passes_tester(*o);
}

// Walks the pile from the top and writes the object_list index of each match; a caller negates it
// to get a slot number. At most 23 are taken, so list needs room for FLOOR_LIST_MAX entries.
// Either pointer may be null, and FLOOR_SCAN_FIRST stops at one match.
bool scan_floor_items(int16_t* list, int* count, int y, int x, int mode)
{
    int n = 0;
    for (const object_entry* o = grid_pile_top(y, x); o && n < FLOOR_LIST_MAX; o = pile_next(o)) {
        if ((mode & FLOOR_SCAN_TESTER) && !item_passes_tester(*o)) continue;
        if ((mode & FLOOR_SCAN_NOTICED) && !o->noticed) continue;
        if (list) list[n] = static_cast<int16_t>(o - object_list);
        n++;
        if (mode & FLOOR_SCAN_FIRST) break;
    }
    if (count) *count = n;
    return n > 0;
}

// Applies the item_filter_tval filter but not the hooks, so a match still has to go through
// slot_passes_tester before it is used.
bool object_has_tag(int* out_slot, int key, int slot, const object_entry* o)
{
    if (!o || !live(*o) || o->inscription == 0) return false;
    if (item_filter_tval && o->tval != item_filter_tval) return false;
    const char* s = quark_text(o->inscription);
    for (const char* p = std::strchr(s, '@'); p; p = std::strchr(p + 1, '@')) {
        const int c = static_cast<uint8_t>(p[1]);
        if (c == 0) break;
        // Two forms match: a digit straight after '@', or the current command followed by the key.
        // With command 'w' and key '1', both "@1" and "@w1" match, while a letter key needs the
        // longer form. The test of p[2] against the end keeps a key of 0 from matching the
        // terminator.
        if ((c == key && is_digit(key)) ||
            (c == static_cast<uint8_t>(player->current_command) && static_cast<uint8_t>(p[2]) == key && p[2] != '\0')) {
            if (out_slot) *out_slot = slot;
            return true;
        }
    }
    return false;
}

// Searches equipment, then pack, then the pile underfoot, and stops at the first match. The list
// in player->item_list_mode is searched whatever the flags say, so a call with all three false
// looks through the current list alone. A floor match comes back as a negative slot.
bool find_tagged_item(int* out_slot, int key, bool equipment, bool pack, bool floor)
{
    if (equipment || player->item_list_mode == LIST_EQUIP) {
        for (int s = inventory_slot.weapon; s <= inventory_slot.quiver_last; s++) {
            if (object_has_tag(out_slot, key, s, &inventory[s])) return true;
        }
    }
    if (pack || player->item_list_mode == LIST_PACK) {
        for (int s = 0; s <= inventory_slot.pack_last; s++) {
            if (object_has_tag(out_slot, key, s, &inventory[s])) return true;
        }
    }
    if (floor || player->item_list_mode == LIST_FLOOR) {
        for (const object_entry* o = grid_pile_top(player->pos_y, player->pos_x); o; o = pile_next(o)) {
            const int index = static_cast<int>(o - object_list);
            if (object_has_tag(out_slot, key, -index, o)) return true;
        }
    }
    return false;
}

// A slot without an object counts as a refusal.
bool confirm_object_action(const char* verb, int slot)
{
    const object_entry* o = object_at_slot(slot);
    if (!o) return false;
    char name[256];
    format_object_name(name, sizeof name, o, 1, 3);
    char question[MESSAGE_BUFFER_SIZE];
    format_bounded(question, sizeof question, "%s %s?", verb, name);
    return prompt_yes_no(question);
}

// True means go ahead, also for an object with no inscription. Each matching '!' asks its own
// question, so "!*!*" asks twice, and one refusal settles it.
bool check_inscription_warning(int slot)
{
    const object_entry* o = object_at_slot(slot);
    if (!o || !live(*o) || o->inscription == 0) return true;
    const char* s = quark_text(o->inscription);
    for (const char* p = std::strchr(s, '!'); p; p = std::strchr(p + 1, '!')) {
        const int c = static_cast<uint8_t>(p[1]);
        if (c == 0) break;
        if (c == '*' || c == static_cast<uint8_t>(player->current_command)) {
            if (!confirm_object_action("Really try", slot)) return false;
        }
    }
    return true;
}

namespace {

// first and last are the outermost slots that pass. Slots between them may fail, so a letter
// inside the displayed range still has to be tested.
struct list_range {
    bool choosable = false;
    int first = -1;
    int last = -1;
};

list_range slot_range(int from, int to)
{
    list_range r;
    for (int s = from; s <= to; s++) {
        if (!slot_passes_tester(s)) continue;
        if (!r.choosable) r.first = s;
        r.last = s;
        r.choosable = true;
    }
    return r;
}

int count_windows_showing(uint32_t bit)
{
    int n = 0;
    // Window 0 is left out of the count, and an entry may be null or inactive.
    for (int i = 1; i < TERMINAL_WINDOW_COUNT; i++) {
        const term_window* t = terminal_windows[i];
        if (t && t->active && (player_settings.window_flags[i] & bit)) n++;
    }
    return n;
}

void refresh_item_windows()
{
    player->pending_window |= pending_window.inventory | pending_window.equipment;
    if (refresh_subwindows_hook) refresh_subwindows_hook();
}

}  // namespace

// Returns true with the choice in *out_slot, which is otherwise left untouched and may be null.
// The filters are cleared on success and on failure, so a caller sets them again for its next
// prompt.
bool prompt_for_item(int* out_slot, const char* prompt, const char* nothing_message, int mode)
{
    const bool dark = player->counter_blind || player_grid_dark();

    // 1. A repeated command replays its choice.
    int32_t stored = 0;
    if (repeat_key_next(&stored)) {
        // The range test comes before object_at_slot negates the number. The object may have gone
        // or changed since, so it is tested again; a choice that fails is passed to
        // repeat_key_unstore and the player is asked as usual.
        if (stored >= -32767 && stored <= 46 && slot_passes_tester(static_cast<int>(stored))) {
            clear_filters();
            if (out_slot) *out_slot = static_cast<int>(stored);
            return true;
        }
        repeat_key_unstore();
    }

    settle_message_line();

    // 2. What can be chosen where.
    list_range pack, equip;
    if (mode & ITEM_FROM_PACK) pack = slot_range(0, inventory_slot.pack_last);
    if (mode & ITEM_FROM_EQUIP) equip = slot_range(inventory_slot.weapon, inventory_slot.quiver_last);
    int16_t floor_list[FLOOR_LIST_MAX];
    int floor_count = 0;
    if (mode & ITEM_FROM_FLOOR) {
        // During this scan a slot hook receives the wield slot of each object, but a later pick
        // from the floor gives it the negative floor number.
        scan_floor_items(floor_list, &floor_count, player->pos_y, player->pos_x, FLOOR_SCAN_TESTER | FLOOR_SCAN_NOTICED);
    }
    const bool floor_ok = floor_count > 0;
    const bool nothing = !pack.choosable && !equip.choosable && !floor_ok;

    // 3. The list the prompt opens on.
    int16_t& list = player->item_list_mode;
    if (player->item_list_shown && list == LIST_EQUIP && (mode & ITEM_FROM_EQUIP)) {
        // The shown equipment list stays.
    } else if (equip.choosable && player->current_command == 'f') {
        list = LIST_EQUIP;
    } else if (floor_ok && player->current_command == 'k' && player->command_repeats) {
        list = LIST_FLOOR;
    } else if (pack.choosable) {
        list = LIST_PACK;
    } else if (equip.choosable) {
        list = LIST_EQUIP;
    } else {
        list = LIST_FLOOR;
    }
    if (option_on(option_id::always_show_list)) player->item_list_shown = 1;

    bool chosen = false;
    int choice = 0;

    // 4. An object tagged "@", the command key and "*" is taken at once.
    if (!nothing) {
        int tagged = 0;
        if (find_tagged_item(&tagged, '*', equip.choosable, pack.choosable, floor_ok)) {
            // A floor match, like a pack match, needs the pack to be choosable.
            const bool allowed = tagged >= inventory_slot.weapon ? equip.choosable : pack.choosable;
            // The tag search does not consult the hooks, hence the second test. After a bad tag or
            // a refused warning the prompt still opens.
            if (!allowed || !slot_passes_tester(tagged)) {
                bell_with_message("Illegal object choice (tag)!");
            } else if (check_inscription_warning(tagged)) {
                chosen = true;
                choice = tagged;
            }
        }
    }

    bool saved = false;
    // The screen is saved before a list is drawn over it; saved records that one pop_screen is
    // owed.
    if (!chosen && player->item_list_shown) {
        push_screen(false);
        saved = true;
    }
    // Keeps pushes and pops paired: asking for the state already in force leaves the saved screen
    // alone.
    auto show_overlay = [&](bool on) {
        if (on && !saved) {
            push_screen(false);
            saved = true;
        } else if (!on && saved) {
            pop_screen();
            saved = false;
        }
        player->item_list_shown = on ? 1 : 0;
    };
    auto move_to = [&](int new_list) {
        list = static_cast<int16_t>(new_list);
        // Restoring and saving again removes the old list, so that a shorter new one does not
        // leave its rows on view.
        if (saved) {
            pop_screen();
            push_screen(false);
        }
    };

    bool toggled = false;
    // With a tagged choice or nothing to choose the loop is skipped, but the clean-up in step 5
    // still runs.
    bool done = chosen || nothing;
    while (!done) {
        // Sub-windows follow the list the prompt is on.
        const int inven_windows = count_windows_showing(pending_window.inventory);
        const int equip_windows = count_windows_showing(pending_window.equipment);
        // Swaps the sub-windows when none of them shows the prompt's list but one shows the other.
        // toggled flips with each swap, so after two swaps it is false and nothing has to be
        // undone at the end.
        if ((list == LIST_EQUIP && inven_windows && !equip_windows) ||
            (list == LIST_PACK && !inven_windows && equip_windows)) {
            toggle_inven_equip_windows();
            toggled = !toggled;
        }
        refresh_item_windows();

        if (player->item_list_shown) {
            if (list == LIST_PACK) {
                show_pack_list();
            } else if (list == LIST_EQUIP) {
                show_equip_list();
            } else {
                show_floor_list(floor_list, floor_count, false, dark);
            }
        }

        // Builds the key hints piece by piece, with pos as the write position. A hidden pack list
        // with choices in slots 0 to 5 and equipment allowed gives "Inven: a-f, '.' for 1st item,
        // * to see, / for equip, ESC" when there is no floor choice or help.
        char text[160];
        size_t pos = 0;
        text[0] = '\0';
        const bool hidden = !player->item_list_shown;
        if (list == LIST_PACK || list == LIST_EQUIP) {
            const list_range& r = list == LIST_PACK ? pack : equip;
            format_append(text, sizeof text, &pos, list == LIST_PACK ? "Inven:" : "Equip:");
            if (r.choosable) {
                format_append(text, sizeof text, &pos, " %c-%c, '.' for 1st item,", slot_label(r.first),
                              slot_label(r.last));
            } else {
                format_append(text, sizeof text, &pos, " (none),");
            }
            if (hidden) format_append(text, sizeof text, &pos, " * to see,");
            if (list == LIST_PACK && (mode & ITEM_FROM_EQUIP)) format_append(text, sizeof text, &pos, " / for equip,");
            if (list == LIST_EQUIP && (mode & ITEM_FROM_PACK)) format_append(text, sizeof text, &pos, " / for inven,");
            if (floor_ok) format_append(text, sizeof text, &pos, " - for floor,");
        } else {
            format_append(text, sizeof text, &pos, "Floor:");
            if (floor_ok) {
                // Three floor objects give "a-c"; the scan's limit of 23 keeps the last letter at
                // 'w' or below.
                format_append(text, sizeof text, &pos, " %c-%c, ',' for 1st item,", 'a', static_cast<char>('a' + floor_count - 1));
            } else {
                format_append(text, sizeof text, &pos, " (none),");
            }
            if (hidden) format_append(text, sizeof text, &pos, " * to see,");
            // Agrees with the '/' key, which tries the pack first when the prompt is not on it, so
            // with both allowed the pack is the one offered.
            if (mode & ITEM_FROM_PACK) {
                format_append(text, sizeof text, &pos, " / for inven,");
            } else if (mode & ITEM_FROM_EQUIP) {
                format_append(text, sizeof text, &pos, " / for equip,");
            }
        }
        if (player->help_context) format_append(text, sizeof text, &pos, " ?,");
        format_append(text, sizeof text, &pos, " ESC");
        char line[MESSAGE_BUFFER_SIZE];
        format_bounded(line, sizeof line, "(%s) %s ", text, prompt ? prompt : "");
        // Written over what stands there, so that an unchanged line changes no cell.
        put_text(line, 0, 0);
        // Blanks the rest of the row, where a longer earlier line would otherwise show through.
        const int used = static_cast<int>(std::strlen(line));
        if (used < available_columns()) erase_cells(0, used, available_columns() - used);

        const int key = static_cast<uint8_t>(read_key(0));
        int picked = 0;
        bool have_pick = false;

        if (key == KEY_ESCAPE) {
            done = true;
        } else if (key == ' ' || key == '*' || (key == '?' && !player->help_context)) {
            show_overlay(!player->item_list_shown);
        } else if (key == '?') {
            // The list comes off before help opens and the screen is saved anew afterwards; the
            // next pass draws the list again.
            if (saved) pop_screen();
            if (show_context_help_hook) show_context_help_hook();
            if (saved) push_screen(false);
        } else if (key == '-') {
            if (floor_ok) move_to(LIST_FLOOR);
        } else if (key == '/') {
            if ((mode & ITEM_FROM_PACK) && list != LIST_PACK) {
                move_to(LIST_PACK);
            } else if ((mode & ITEM_FROM_EQUIP) && list != LIST_EQUIP) {
                move_to(LIST_EQUIP);
            }
        } else if (key == '\r' || key == '\n') {
            // Enter is accepted when the current list has exactly one choice: a count of one on
            // the floor, or first equal to last elsewhere. Otherwise picked is ignored.
            bool one = false;
            if (list == LIST_FLOOR) {
                one = floor_count == 1;
                picked = one ? -floor_list[0] : 0;
            } else {
                const list_range& r = list == LIST_PACK ? pack : equip;
                one = r.choosable && r.first == r.last;
                picked = r.first;
            }
            if (one && slot_passes_tester(picked)) {
                have_pick = true;
            } else {
                bell_with_message("Cannot choose a default item.");
            }
        } else if (key == ',' || key == '.') {
            // On the floor list both keys take the first match; on the other lists '.' works and
            // ',' does nothing. The scan and slot_range have already applied the filters, so no
            // second test is made.
            if (list == LIST_FLOOR) {
                if (floor_ok) {
                    picked = -floor_list[0];
                    have_pick = true;
                }
            } else if (key == '.') {
                const list_range& r = list == LIST_PACK ? pack : equip;
                if (r.choosable) {
                    picked = r.first;
                    have_pick = true;
                }
            }
        } else {
            int slot = 0;
            // Tags win over labels: in the equipment list, '1' takes an item tagged "@1" before
            // the first quiver slot.
            bool found = find_tagged_item(&slot, key, false, false, false);
            if (found && slot < 0 && !floor_ok) found = false;
            if (!found) {
                if (list == LIST_PACK) {
                    slot = pack_letter_to_slot(key);
                    // A digit is no pack letter, so from the pack list it can still reach a quiver
                    // slot.
                    if (slot < 0 && equip.choosable && is_digit(key)) slot = equip_letter_to_slot(key);
                    if (slot < 0) {
                        bell_with_message("Illegal object choice (inven)!");
                        continue;
                    }
                } else if (list == LIST_EQUIP) {
                    slot = equip_letter_to_slot(key);
                    if (slot < 0) {
                        bell_with_message("Illegal object choice (equip)!");
                        continue;
                    }
                } else {
                    // Key 'b' gives 1 and so the second entry, whose negated index is the slot
                    // number.
                    const int at = key - 'a';
                    if (key < 'a' || key > 'z' || at >= floor_count) {
                        bell_with_message("Illegal object choice (floor)!");
                        continue;
                    }
                    slot = -floor_list[at];
                }
            }
            if (!slot_passes_tester(slot)) {
                bell_with_message("Illegal object choice!");
                continue;
            }
            // The label lookups take lower-case letters and digits, so an upper-case key gets here
            // by a tag such as "@wA" under command 'w'. Saying no ends the prompt with nothing
            // chosen.
            if (char_has_class(static_cast<uint8_t>(key), CHAR_UPPER) && !confirm_object_action("Try", slot)) {
                done = true;
                continue;
            }
            picked = slot;
            have_pick = true;
        }

        if (have_pick) {
            // Set before the warning is asked, so a refusal there closes the prompt as cancelled.
            done = true;
            if (check_inscription_warning(picked)) {
                chosen = true;
                choice = picked;
            }
        }
    }

    // 5. Put everything back.
    if (saved) pop_screen();
    player->item_list_shown = 0;
    clear_filters();
    if (toggled) toggle_inven_equip_windows();
    refresh_item_windows();
    clear_row(0);
    if (nothing && nothing_message) message_show(nothing_message);
    if (chosen) {
        // Stored after the checks have passed; a replay tests the slot again but does not repeat
        // the inscription warning.
        repeat_key_store(choice);
        if (out_slot) *out_slot = choice;
        return true;
    }
    // Having nothing to choose has its own message, so this one is for a prompt that ended without
    // a pick.
    if (!nothing && screen_overlay_state == 0) message_show("Cancelled.");
    return false;
}
