/*
 * Runs a full-screen menu that lists the object kinds a crafter may make and returns how many of
 * the chosen kind can be made at once. choose_craft_kind opens the display, collects the kinds
 * that craft_kind_offered accepts, then loops: redraw, read a key, act on it. A craft_menu holds
 * the list and the current selection, and its draw methods read both without changing them. Costs
 * are tested by building a scratch object of the kind and asking has_essences_for. The display
 * change made on entry must be undone on the way out, so the key loop is left by break and not by
 * return.
 */
#include "objects/craft_menu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/format.h"
#include "ui/help_viewer.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "objects/object_commands.h"
#include "state/options.h"
#include "objects/creation.h"
#include "objects/essences.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/skills.h"

namespace {

constexpr uint32_t MENU_OPEN = DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_ROWS_25 | DISPLAY_PUSH_OFFSETS;
constexpr uint32_t MENU_OPEN_TALL = DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_ROWS_50 | DISPLAY_PUSH_OFFSETS;
constexpr uint32_t MENU_CLOSE = DISPLAY_RESTORE | DISPLAY_POP_OFFSETS;
// Pins the combined flag values, so changing one of the display flags they are built from stops
// the build.
static_assert(MENU_OPEN == 0x445 && MENU_OPEN_TALL == 0x485 && MENU_CLOSE == 0x802);

constexpr int CRAFT_HELP_TOPIC = 167;
constexpr int SCREEN_COLUMNS = 80;
constexpr int COLUMN_WIDTH = 40;
constexpr int MAX_BATCH = 15;
constexpr uint8_t KEY_ESCAPE = 27;

constexpr uint8_t COLOUR_WHITE = 1;
constexpr uint8_t COLOUR_SLATE = 2;
constexpr uint8_t COLOUR_LIGHT_DARK = 8;
constexpr uint8_t COLOUR_YELLOW = 11;
constexpr uint8_t COLOUR_LIGHT_BLUE = 14;

bool kind_known(const object_kind& k) { return k.memory & (object_memory.aware | object_memory.seen); }

bool kind_is_essence_potion(const object_kind& k) {
    return k.tval == ESSENCE_POTION_TVAL && k.sval == ESSENCE_POTION_SVAL;
}

// A scratch object of the kind, for the essence tests and the examine screen.
object_entry object_of_kind(int kind) {
    object_entry o{};
    fill_object_from_kind(&o, kind);
    return o;
}

// Builds a fresh object on each call, so the answer follows the essences held now; draw_entry asks
// again for each row at each redraw.
bool affordable(int kind) { return has_essences_for(object_of_kind(kind)); }

int screen_rows() {
    int w = SCREEN_COLUMNS, h = 25;
    terminal_get_size(&w, &h);
    return h;
}

// A text of 20 characters starts at column 30; one longer than the screen starts at column 0
// instead of a negative column.
void put_centred(int colour, const char* text, int row) {
    const int n = static_cast<int>(std::strlen(text));
    put_text_colored(colour, text, row, std::max((SCREEN_COLUMNS - n) / 2, 0));
}

// Messages go on row 1; the cursor goes back to where the prompt left it.
void menu_message(const char* text) {
    int x = 0, y = 0;
    terminal_get_cursor(&x, &y);
    clear_row(1);
    put_centred(COLOUR_YELLOW, text, 1);
    terminal_move_cursor(x, y);
}

// An entry's position in kinds is also its label index. selected is such a position, or -1 before
// a choice; draw_cost and draw_quantity index with it unchecked, so draw calls them only when it
// is 0 or more.
struct craft_menu {
    std::vector<int> kinds;
    int per_column = 1;
    bool use_essences = false;
    int selected = -1;

    void draw_entry(int i) const {
        const int kind = kinds[static_cast<size_t>(i)];
        const object_kind& k = object_kind_list[kind];
        char name[80];
        plain_kind_name(name, sizeof name, kind);
        // Weights are kept in tenths, so 125 prints as 12.5; the metric conversion comes before
        // the split into whole and tenth.
        int32_t weight = k.weight;
        if (option_on(option_id::use_metric)) weight = tenths_pounds_to_kilograms(weight);
        char line[128];
        format_bounded(line, sizeof line, "%c] %-27s%3d %3d.%d", label_alphabet_long[static_cast<size_t>(i)],
                       static_cast<const char*>(name), static_cast<int>(k.level), static_cast<int>(weight / 10),
                       static_cast<int>(weight % 10));
        uint8_t colour = i == selected ? COLOUR_YELLOW : COLOUR_WHITE;
        if (use_essences && !affordable(kind)) colour = i == selected ? COLOUR_SLATE : COLOUR_LIGHT_DARK;
        // Entries run down the left column first. With 19 per column, entry 20 goes to row 4 of
        // the second column, at screen column 40.
        put_text_colored(colour, line, 3 + i % per_column, COLUMN_WIDTH * (i / per_column));
    }

    void draw_cost(int row) const {
        const int kind = kinds[static_cast<size_t>(selected)];
        const object_kind& k = object_kind_list[kind];
        char line[256] = "Cost [available]: ";
        bool first = true;
        for (int p = 0; p < OBJECT_ESSENCE_SLOTS; p++) {
            const int count = k.essence_count[static_cast<size_t>(p)];
            // An empty pair is skipped and does not end the list, so a later pair still shows.
            if (!count) continue;
            const int type = k.essence_type[static_cast<size_t>(p)];
            const int essence_kind = find_kind_quietly(tval.essence, type);
            const char* essence_name =
                essence_kind && object_kind_names ? object_kind_names + object_kind_list[essence_kind].name : "";
            char pair[96];
            // Each pair reads as name, cost, then the amount held in brackets. A type beyond the
            // essence slots shows 0 held, which keeps the index inside the player's array.
            format_bounded(pair, sizeof pair, "%s%s-%d [%d]", first ? "" : "   ", essence_name, count,
                           type < ESSENCE_SLOT_COUNT ? static_cast<int>(player->essences[static_cast<size_t>(type)]) : 0);
            append_bounded(line, pair, sizeof line);
            first = false;
        }
        put_centred(affordable(kind) ? COLOUR_LIGHT_BLUE : COLOUR_SLATE, line, row);
    }

    void draw_quantity(int row, int limit) const {
        char line[96];
        format_bounded(line, sizeof line, "Max quantity: %d%s", limit,
                       limit > 1 && !kind_is_essence_potion(object_kind_list[kinds[static_cast<size_t>(selected)]])
                           ? "  (risk increases as you approach this limit)"
                           : "");
        put_centred(COLOUR_WHITE, line, row);
    }

    // The two bottom rows are cleared before the early return, so no old cost or quantity outlives
    // a change of selection.
    void draw() const {
        const int rows = screen_rows();
        put_text("Lev  Wgt", 2, 31);
        for (int i = 0; i < static_cast<int>(kinds.size()); i++) draw_entry(i);
        clear_row(rows - 3);
        clear_row(rows - 2);
        if (selected < 0) return;
        if (use_essences) draw_cost(rows - 3);
        draw_quantity(rows - 2, craft_batch_limit(kinds[static_cast<size_t>(selected)]));
    }
};

}  // namespace

bool is_essence_potion(const object_entry& o) { return o.tval == ESSENCE_POTION_TVAL && o.sval == ESSENCE_POTION_SVAL; }

bool craft_kind_offered(int kind, int type, bool use_essences, int level_limit)
{
    const object_kind* k = kind_at(kind);
    if (!k || !k->name) return false;
    // The launcher class covers several tvals and needs the wider test; other classes must match
    // exactly.
    if (type == tval.bow ? !tval_is_launcher(k->tval) : k->tval != type) return false;
    if (k->flags3 & object_flags3.INSTA_ART) return false;
    const bool essence_potion = kind_is_essence_potion(*k);
    // Rings, amulets and the essence potion are offered even when the player does not know them,
    // which is why the inspect key has to test kind_known again.
    if (type != tval.ring && type != tval.amulet && !essence_potion && !kind_known(*k)) return false;
    if (k->level > level_limit) return false;
    if (essence_potion && skill_blend(SKILL_MAGICAL_INFUSION, 0, 100) <= 14) return false;
    // Kinds needing essences are those with a first pair; its type may be ACID (0).
    if (use_essences && !essence_potion && k->essence_count[0] == 0) return false;
    return true;
}

// For scrolls and potions the limit falls with the square root of the cost. A skill blend of 35
// and a cost of 100 give 35 / 10 = 3; cheap kinds divide by at least 3, and the result stays
// within 1 to 15.
int craft_batch_limit(int kind)
{
    const object_kind* k = kind_at(kind);
    if (!k) return 1;
    if (kind_is_essence_potion(*k)) return skill_blend(SKILL_MAGICAL_INFUSION, 2, 4);
    if (k->tval != tval.scroll && k->tval != tval.potion) return 1;
    const int divisor = std::max<int>(3, integer_sqrt(k->cost));
    return std::clamp(skill_blend(SKILL_MAGICAL_INFUSION, 0, 70) / divisor, 1, MAX_BATCH);
}

// The wanted class is read from *type once at the start. Both outputs are written only on
// acceptance, so a cancel leaves the caller's values alone.
int choose_craft_kind(int* type, int* sub_type, bool use_essences, int level_limit, const char* noun)
{
    const int wanted = *type;
    const bool list_class = wanted == tval.scroll || wanted == tval.potion;
    const bool short_window = terminal_windows[0] && terminal_windows[0]->height <= 45;
    display_change(list_class && short_window ? MENU_OPEN_TALL : MENU_OPEN, SCREEN_COLUMNS, 0);

    craft_menu menu;
    menu.use_essences = use_essences;
    // Measured after the display change, since that may alter the number of rows. Six rows are
    // kept for the prompt, message and heading above and the cost lines below; the minimum of 1
    // keeps draw_entry from dividing by zero.
    menu.per_column = std::max(screen_rows() - 6, 1);
    // Only entries with a label and a column that starts on the screen.
    const int room = std::min(LABEL_ALPHABET_LONG_SIZE, (SCREEN_COLUMNS / COLUMN_WIDTH) * menu.per_column);
    // Kind 0 means no kind, so the scan starts at 1. Kinds appear in index order, and those found
    // after the room is used up are left out.
    for (int k = 1; k < size_limits.object_kinds && static_cast<int>(menu.kinds.size()) < room; k++)
        if (craft_kind_offered(k, wanted, use_essences, level_limit)) menu.kinds.push_back(k);
    const int count = static_cast<int>(menu.kinds.size());

    char prompt[160];
    format_bounded(prompt, sizeof prompt, "What kind of %s? (RET: accept, ESC: cancel, '?': help, '~': inspect)",
                   noun ? noun : "");
    int result = 0;
    for (;;) {
        menu.draw();
        char key = 0;
        prompt_for_key(prompt, &key);
        // A message from the previous pass stays up while the prompt waits and goes once a key
        // arrives.
        clear_row(1);
        const uint8_t k = static_cast<uint8_t>(key);
        if (k == KEY_ESCAPE) break;
        if (key == '?') {
            player->help_context = CRAFT_HELP_TOPIC;
            show_context_help();
            // The help screen has overwritten the menu, so the screen is wiped and the next pass
            // draws it anew.
            terminal_clear();
        } else if (key == '\r' || key == '\n') {
            if (menu.selected < 0) {
                menu_message("Please choose an object first.");
            } else if (use_essences && !affordable(menu.kinds[static_cast<size_t>(menu.selected)])) {
                menu_message("You don't have enough essences to make this object.");
            } else {
                // The tval is copied back as well as the sval, because a launcher choice may have
                // a different tval from the class asked for.
                const object_kind& chosen = object_kind_list[menu.kinds[static_cast<size_t>(menu.selected)]];
                *type = chosen.tval;
                *sub_type = chosen.sval;
                result = craft_batch_limit(menu.kinds[static_cast<size_t>(menu.selected)]);
                break;
            }
        } else if (key == '~') {
            if (menu.selected < 0) {
                menu_message("Please choose an object first.");
            } else if (kind_known(object_kind_list[menu.kinds[static_cast<size_t>(menu.selected)]])) {
                object_entry o = object_of_kind(menu.kinds[static_cast<size_t>(menu.selected)]);
                set_object_identified(&o);
                examine_object(&o, false);
                terminal_clear();
            } else {
                menu_message("You have never seen this object.  You can make it, but know nothing about it.");
            }
        } else if (key == '8' || key == '2') {
            if (count > 0) {
                // The first press of 2 selects the top entry and the first press of 8 the last
                // one. After that the selection stops at either end and does not wrap.
                if (menu.selected < 0) menu.selected = key == '2' ? 0 : count - 1;
                else menu.selected = std::clamp(menu.selected + (key == '2' ? 1 : -1), 0, count - 1);
            }
        } else if (const int i = label_to_index(key, false); i >= 0 && i < count) {
            // Labels are tried after the command keys, so a command wins over a label with the
            // same character.
            menu.selected = i;
        } else {
            menu_message("Please type an index to choose an object, RETURN to accept, or ESC to cancel.");
        }
    }
    display_change(MENU_CLOSE, 0, 0);
    return result;
}
