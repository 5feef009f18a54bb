/*
 * Lists the spells of a realm's book and lets the player choose or browse them. realm_book turns a
 * book's type and sub-type into a range of spell indexes; the list and the prompt both count their
 * letters from the start of that range. choose_book_spell reports a cancelled prompt as -1 and a
 * book with nothing to offer as -2, and browse_book_spells calls it until it fails. A spell's cost
 * comes back in the global spell_mana_cost after run_spell in cost mode, so the call must come
 * before the read.
 */
#include "spells/spell_menu.h"

#include <algorithm>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/object_data.h"
#include "state/options.h"
#include "objects/creation.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "spells/realm_words.h"
#include "spells/spell_routine.h"
#include "world/level_mapping.h"

namespace {

// Made up of 47 cells before the information, one blank and INFO_WIDTH, so the two widths must
// change together.
constexpr int LIST_WIDTH = 65;
constexpr int INFO_WIDTH = 17;
constexpr int SLATE = 2;
constexpr int LIGHT_SLATE = 9;
constexpr int WHITE = 1;
constexpr int LIGHT_BLUE = 14;

// The spells of one book of the character's realm: first .. last - 1.
struct book_range {
    int first = 0;
    int last = 0;
};

// False for a book of another realm, a sub-type above 9 or a range outside
// the slots: such a book holds no spell.
bool realm_book(int tval, int sub_type, book_range* out) {
    const magic_realm_table& r = *player_realm_record;
    // The zero test keeps an object of type 0 from matching a realm that has no book type.
    if (player->realm == 0 || r.book_tval == 0 || tval != r.book_tval) return false;
    if (sub_type < 0 || sub_type > 9) return false;
    // A book ends where the next begins, so sub-type 9 reads book_start[10]. Equal ends are
    // accepted and make an empty range.
    const int first = r.book_start[sub_type], last = r.book_start[sub_type + 1];
    if (first > last || last > REALM_SPELL_SLOTS) return false;
    *out = {first, last};
    return true;
}

int title_colour(int tval, int sub_type) {
    const bool light = sub_type <= 2;
    switch (tval) {
    case 90: return light ? 12 : 4;
    case 91: return light ? 14 : 6;
    case 92: return light ? 13 : 5;
    case 93: return 16;
    default: return WHITE;
    }
}

// The kind's name as the data file gives it; empty when there is no kind.
const char* book_title(int tval, int sub_type) {
    const int k = find_kind_quietly(tval, sub_type);
    // Without a kind or a loaded name table the title is empty rather than null, as the caller
    // formats it unchecked.
    if (!k || !object_kind_names) return "";
    return object_kind_names + object_kind_list[k].name;
}

int list_column() {
    int width = 80, height = 0;
    terminal_get_size(&width, &height);
    // 80 columns put the list at 13, so its 65 cells end at 77; 120 columns put it at 26.
    return (width - 40) / 3;
}

void list_spell_row(int index, char letter, int title, int row, int column) {
    const spell_record& s = player_realm_record->spells[index];
    char text[160];
    terminal_erase(column, row, -1);
    // Such a slot is never passed to run_spell: the row shows its letter and nothing else about
    // it.
    if (s.level > 100) {
        format_bounded(text, sizeof text, "  %c) %-30s", letter, "(illegible)");
        put_text_colored(SLATE, text, row, column);
        return;
    }
    // The information text lives in the formatter's shared buffer: copy it
    // before anything else formats.
    char info[160];
    copy_bounded(info, run_spell(SPELL_MODE_INFO, index), sizeof info);
    run_spell(SPELL_MODE_COST, index);
    // Taken at once, because spell_fail_percent runs the cost mode again and writes the same
    // global.
    const int cost = spell_mana_cost;
    const int fail = spell_fail_percent(index);

    const char* word = info;
    int name_colour = title, word_colour = LIGHT_BLUE;
    // The order decides the word: a forgotten spell says so even if its level is out of reach.
    // Only a spell that passes all three tests shows its information text in the title's colour
    // scheme.
    if (player->spell_state[static_cast<size_t>(index)] & SPELL_STATE_FORGOTTEN) {
        word = "forgotten";
        name_colour = word_colour = LIGHT_SLATE;
    } else if (!spell_level_reached(index)) {
        word = "unknown";
        name_colour = word_colour = LIGHT_SLATE;
    } else if (!(player->spell_state[static_cast<size_t>(index)] & SPELL_STATE_CAST)) {
        word = "untried";
        name_colour = word_colour = WHITE;
    }
    format_bounded(text, sizeof text, " %c)  ", letter);
    put_text(text, row, column);
    format_bounded(text, sizeof text, "%-30s", s.name);
    put_text_colored(name_colour, text, row, column + 5);
    format_bounded(text, sizeof text, "%2d %4d %3d%%", s.level, cost, fail);
    put_text(text, row, column + 35);
    format_bounded(text, sizeof text, " %-*s", INFO_WIDTH, word);
    put_text_colored(word_colour, text, row, column + 47);
}

}  // namespace

// Starts from the record's own figure and adjusts it, ending between 0 and 95. 100 is returned
// only without a realm or for an index outside the slots. As a side effect a valid call leaves the
// spell's cost in spell_mana_cost.
int spell_fail_percent(int index) {
    if (player->realm == 0 || index < 0 || index >= REALM_SPELL_SLOTS) return 100;
    const magic_realm_table& r = *player_realm_record;
    const spell_record& s = r.spells[index];
    int f = s.fail;
    int skill = skill_blend(r.casting_skill, 0, 100);
    // Each burden takes away a third, one after the other: 90 falls to 60 and then to 40.
    if (player->weapon_impious) skill = 2 * skill / 3;
    if (player->gloves_encumber) skill = 2 * skill / 3;
    // Two points of skill above the spell's level take off one percent: skill 60 at level 20 takes
    // off 20. Skill below the level raises the chance instead.
    f -= (skill - s.level) / 2;
    // The clamp keeps the lookup inside the table; the bias is then taken off, so the adjustment
    // can go either way.
    const int stat_index = std::clamp<int>(player->stat_table_index[r.stat], 0, STAT_TABLE_SIZE - 1);
    f += stat_adj_spell_fail[static_cast<size_t>(stat_index)] - STAT_BONUS_BIAS;
    // Must run before the mana test, which reads the global it sets. Each missing point adds 5, so
    // a cost of 12 with 9 mana adds 15.
    run_spell(SPELL_MODE_COST, index);
    if (player->mana_now < spell_mana_cost) f += 5 * (spell_mana_cost - player->mana_now);
    if (player->counter_stun > 49) f += 25;
    else if (player->counter_stun > 0) f += 10;
    if (player->counter_afraid) f += 10;
    return std::clamp(f, 0, 95);
}

void list_book_spells(int book_tval, int book_sub_type, int row, int column) {
    book_range b;
    // A book that realm_book refuses draws nothing, not even a title.
    if (!realm_book(book_tval, book_sub_type, &b)) return;
    const int title = title_colour(book_tval, book_sub_type);
    char text[160] = "";
    center_in_buffer(text, sizeof text, book_title(book_tval, book_sub_type), LIST_WIDTH);
    put_text_colored(title, text, row, column);
    erase_cells(row + 1, column, LIST_WIDTH);
    put_text("Name", row + 1, column + 5);
    put_text("Lv Mana Fail Info", row + 1, column + 35);
    for (int i = b.first; i < b.last; i++)
        list_spell_row(i, static_cast<char>('a' + i - b.first), title, row + 2 + i - b.first, column);
    // One blank row sets the list off from what lies beneath it.
    erase_cells(row + 2 + b.last - b.first, column, LIST_WIDTH);
}

bool choose_book_spell(int* out, const char* verb, int book_tval, int book_sub_type) {
    book_range b;
    const bool usable = realm_book(book_tval, book_sub_type, &b);

    int32_t stored = 0;
    if (repeat_key_next(&stored)) {
        // A repeated answer is tested against this book and the player's present level. If it does
        // not fit it is withdrawn and the player is asked as usual.
        if (usable && stored >= b.first && stored < b.last && spell_level_reached(static_cast<int>(stored))) {
            *out = static_cast<int>(stored);
            return true;
        }
        repeat_key_unstore();
    }

    bool any = false;
    for (int i = b.first; usable && i < b.last; i++) any = any || spell_level_reached(i);
    // With no spell within reach the prompt would have no valid answer, so it is not shown at all.
    if (!usable || !any) {
        *out = -2;
        return false;
    }
    *out = -1;

    const char* noun = realm_spell_noun();
    const int count = b.last - b.first;
    char prompt[160];
    format_bounded(prompt, sizeof prompt, "(%^ss %c-%c, *=List, ESC=exit) %^s which %s?", noun, 'a',
                   static_cast<char>('a' + count - 1), verb, noun);

    // If a screen is already saved, its owner restores it: the list is drawn at once, the list
    // keys do nothing, and no screen is pushed or popped here.
    const bool saved_before = screen_save_depth != 0;
    bool shown = false;
    const auto show = [&] {
        if (!saved_before) push_screen(false);
        list_book_spells(book_tval, book_sub_type, 1, list_column());
        shown = true;
    };
    if (option_on(option_id::always_show_list) || saved_before) show();

    int chosen = -1;
    for (;;) {
        char key = 0;
        if (!prompt_for_key(prompt, &key)) break;
        if (key == ' ' || key == '*' || key == '?') {
            if (saved_before) continue;
            if (shown) {
                pop_screen();
                shown = false;
            } else {
                show();
            }
            continue;
        }
        const uint8_t k = static_cast<uint8_t>(key);
        // Case does not alter the choice: "c" and "C" both give index 2, but the capital asks for
        // confirmation first.
        const bool upper = char_has_class(k, 2);
        const int i = char_to_lower(k) - 'a';
        if (!(upper || char_has_class(k, 4)) || i < 0 || i >= count) {
            bell_with_message(format_static("Illegal choice of %ss!", noun));
            continue;
        }
        const int spell = b.first + i;
        if (!spell_level_reached(spell)) {
            bell_with_message(format_static("Illegal choice of %ss!", noun));
            message_printf("You may not %s that %s.", verb, noun);
            continue;
        }
        if (upper) {
            run_spell(SPELL_MODE_COST, spell);
            const int cost = spell_mana_cost;
            char question[160];
            format_bounded(question, sizeof question, "%^s %s (%d mana, %d%% fail)?", verb,
                           player_realm_record->spells[spell].name, cost, spell_fail_percent(spell));
            // A refusal goes back to the prompt and does not cancel the choice.
            if (!prompt_yes_no(question)) continue;
        }
        chosen = spell;
        break;
    }
    if (shown && !saved_before) pop_screen();
    // The prompt was left without a choice; *out still holds the -1 set earlier.
    if (chosen < 0) return false;
    *out = chosen;
    // Stored only once the choice is final, so a cancelled prompt leaves nothing to repeat.
    repeat_key_store(chosen);
    return true;
}

void browse_book_spells(const object_entry* book) {
    if (!book) return;
    const int tval = book->tval, sub_type = book->sval;
    const char* noun = realm_spell_noun();
    const int column = list_column();
    // Saved once and restored after the loop, however many spells are browsed.
    push_screen(false);
    list_book_spells(tval, sub_type, 1, column);
    clear_row(0);
    put_text(format_static("(Browsing) Choose a %s, or ESC: ", noun), 0, 0);
    for (;;) {
        int spell = -1;
        if (!choose_book_spell(&spell, "browse", tval, sub_type)) {
            // Only the book without a usable spell needs a message, held until a key is pressed; a
            // plain cancel just ends the browsing.
            if (spell == -2) {
                put_text_colored(SLATE, format_static("No %ss to browse (press ESC to cancel)", noun), 0, 11);
                read_key(1);
            }
            break;
        }
        book_range b;
        // The result needs no test, since choose_book_spell has just accepted the same book.
        realm_book(tval, sub_type, &b);
        const int n = b.last - b.first;
        // With the title on row 1 the last spell stands on row n + 2. The six rows after it are
        // cleared of the previous description before the new one is written.
        for (int r = n + 3; r <= n + 8; r++) erase_cells(r, column, LIST_WIDTH);
        set_cursor_position(n + 4, column + 6);
        wrap_text_indented_colored(LIGHT_BLUE, run_spell(SPELL_MODE_DESCRIBE, spell), column + 1, column + 64);
    }
    clear_row(0);
    pop_screen();
}

void browse_command() {
    if (!may_cast_check()) return;
    // One row for each realm number: the question, then the text for having no such item.
    static constexpr const char* prompts[REALM_COUNT][2] = {
        {"Browse which magic book?", "You have no magic books that you can read."},
        {"Browse which magic book?", "You have no magic books that you can read."},
        {"Browse which holy book?", "You have no holy books that you can read."},
        {"Browse which stone of lore?", "You have no stones that you can read."},
        {"Browse which tome?", "You have no tomes that you can read."},
    };
    const int realm = player->realm < REALM_COUNT ? player->realm : 0;
    // Has to be set before the prompt, so that the choice is narrowed to the realm's own book
    // type.
    item_filter_tval = player_realm_record->book_tval;
    int slot = 0;
    if (!prompt_for_item(&slot, prompts[realm][0], prompts[realm][1], ITEM_FROM_PACK | ITEM_FROM_FLOOR)) return;
    const object_entry* book = object_at_slot(slot);
    if (!book || !book->k_idx) return;
    track_object_kind(book->k_idx);
    // Brings the display up to date before browse_book_spells saves it, so that the screen
    // restored afterwards is current.
    process_pending_updates();
    terminal_refresh();
    browse_book_spells(book);
}

void show_book_contents(int kind) {
    terminal_clear();
    // The screen has already been cleared at this point, so a kind outside the table leaves it
    // blank.
    if (kind <= 0 || !object_kind_list || kind >= size_limits.object_kinds) return;
    // The name formatter takes an object, so a temporary one is filled from the kind.
    object_entry o{};
    fill_object_from_kind(&o, kind);
    char name[160];
    format_object_kind_name(name, sizeof name, &o, 0, 0);
    put_text_colored(WHITE, name, 0, 0);
    // A kind of another type than the realm's book shows its name alone.
    if (player->realm != 0 && o.tval == player_realm_record->book_tval) list_book_spells(o.tval, o.sval, 1, 0);
}
