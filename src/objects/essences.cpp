/*
 * Turns the player's essence counts into choices, costs and blasts. The pouch screen lists the
 * held types and hands back an essence number, which indexes one table of projection and strength;
 * the projection lookup opens that screen itself when given a number outside the table. Crafting
 * checks and payments compare the object kind's essence pairs with player->essences, the counts
 * the screen also lists. The wild release draws from the kind's pairs instead, and passes each
 * draw through the projection lookup to make a blast.
 */
#include "objects/essences.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/format.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/play_state.h"
#include "magic/launchers.h"
#include "objects/craft_menu.h"
#include "objects/creation.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "player/skills.h"

namespace {

// Looked up by essence number, so the row order carries the meaning: essence 13 gives projection
// 45 at 80 percent, essence 17 gives 132 at 60.
struct essence_power {
    uint8_t projection;
    uint8_t percent;
};

// Essences 0..18, then the empty slots 19..21 and 22, which stand for plain harm.
constexpr std::array<essence_power, ESSENCE_SLOT_COUNT + 1> essence_powers = {{
    {8, 115},   {9, 115},  {10, 125}, {11, 125}, {12, 125}, {21, 100}, {24, 100}, {26, 100},
    {31, 80},   {40, 90},  {41, 100}, {42, 100}, {44, 80},  {45, 80},  {88, 80},  {56, 80},
    {130, 60},  {132, 60}, {54, 60},  {7, 80},   {7, 80},   {7, 80},   {7, 80},
}};
static_assert(essence_powers.size() == 23);

constexpr int POUCH_MIN_LINE_WIDTH = 29;
constexpr int PROJECTION_MANA = 45;
constexpr int PROJECTION_DISENCHANTMENT = 43;
constexpr int PROJECTION_MAKE_GLYPH = 132;
// An effect source above every skill number: the wild magic trains nothing.
constexpr int16_t UNTRAINED_SOURCE = 36;

int screen_width() {
    int w = 80, h = 25;
    terminal_get_size(&w, &h);
    return w;
}

int screen_height() {
    int w = 80, h = 25;
    terminal_get_size(&w, &h);
    return h;
}

// The kind of an essence type, 0 when the data has none.
int essence_kind_of(int type) { return find_kind_quietly(tval.essence, type); }

// One line of the pouch screen.
struct pouch_line {
    int essence = 0;
    uint8_t colour = 1;
    char name[160] = "";
};

// Clears w + 1 columns of a row from column L - 1.
void clear_pouch_row(int row, int letter_column, int width) {
    char blank[256];
    format_bounded(blank, sizeof blank, "%*s", std::min(width + 1, 255), "");
    put_text(blank, row, std::max(letter_column - 1, 0));
}

}  // namespace

bool holds_any_essence()
{
    // A slot without a named kind counts here too, so a true result does not rule out POUCH_EMPTY
    // from the menu.
    for (uint8_t count : player->essences)
        if (count) return true;
    return false;
}

int essence_pouch_menu(bool show_only)
{
    int n = 0;
    for (int t = 0; t < ESSENCE_SLOT_COUNT; t++)
        if (player->essences[t]) n = t + 1;
    if (n == 0) return POUCH_EMPTY;

    const int width = screen_width();
    std::array<pouch_line, ESSENCE_SLOT_COUNT> lines{};
    int count = 0;
    int longest = 0;
    for (int t = 0; t < n; t++) {
        if (!player->essences[t]) continue;
        const int kind = essence_kind_of(t);
        // A count in a slot the data has no essence for cannot be named or used.
        if (!kind) continue;
        object_entry o{};
        fill_object_from_kind(&o, kind);
        o.quantity = player->essences[t];
        pouch_line& l = lines[static_cast<size_t>(count++)];
        l.essence = t;
        l.colour = object_kind_list[kind].default_attr;
        format_object_name(l.name, sizeof l.name, &o, 1, 0);
        const size_t cut = static_cast<size_t>(std::clamp(width - 4, 0, static_cast<int>(sizeof l.name) - 1));
        if (std::strlen(l.name) > cut) l.name[cut] = '\0';
        longest = std::max(longest, static_cast<int>(std::strlen(l.name)));
    }
    if (count == 0) return POUCH_EMPTY;

    // Letter, bracket and blank take three of the five extra columns. On 80 columns with a longest
    // name of 30, w is 35 and the letters start at column (80 - 4 - 35) / 2 = 20.
    const int w = std::max(longest + 5, POUCH_MIN_LINE_WIDTH);
    push_screen(false);
    int letter_column = (width - 4 - w) / 2;
    if (letter_column < 2) letter_column = 0;
    for (int k = 0; k < count; k++) {
        const int row = k + 1;
        clear_pouch_row(row, letter_column, w);
        char letter[8];
        // Letters follow the lines, not the essence numbers: with only types 3 and 7 listed, they
        // show as a and b. At most 22 lines means the letters end at v.
        format_bounded(letter, sizeof letter, "%c)", 'a' + k);
        put_text(letter, row, letter_column);
        put_text_colored(lines[static_cast<size_t>(k)].colour, lines[static_cast<size_t>(k)].name, row,
                         letter_column + 3);
    }
    if (count + 1 < screen_height()) clear_pouch_row(count + 1, letter_column, w);

    if (show_only) {
        prompt_for_key("Press any key to close the pouch...", nullptr);
        pop_screen();
        return POUCH_CANCELLED;
    }
    for (;;) {
        char key = 0;
        if (!prompt_for_key("Choose which essence (ESC cancels):", &key)) break;
        const int k = char_to_lower(static_cast<uint8_t>(key)) - 'a';
        if (k < 0 || k >= count) continue;
        const int essence = lines[static_cast<size_t>(k)].essence;
        if (!player->essences[essence]) continue;
        pop_screen();
        return essence;
    }
    // Every way out after push_screen has to pop the screen once.
    pop_screen();
    return POUCH_CANCELLED;
}

int essence_projection(int* percent, int* essence)
{
    if (*essence < 0 || *essence >= static_cast<int>(essence_powers.size())) {
        const int chosen = essence_pouch_menu(false);
        // Cancelled and empty both come back as -1, and then neither output is written. A choice
        // is 0..21, inside the table.
        if (chosen < 0) return -1;
        *essence = chosen;
    }
    const essence_power& e = essence_powers[static_cast<size_t>(*essence)];
    *percent = e.percent;
    return e.projection;
}

bool has_essences_for(const object_entry& o)
{
    const object_kind* k = object_kind_of(o);
    if (!k) return false;
    for (int i = 0; i < OBJECT_ESSENCE_SLOTS; i++) {
        const int count = k->essence_count[static_cast<size_t>(i)];
        if (count == 0) continue;
        const int type = k->essence_type[static_cast<size_t>(i)];
        if (type >= ESSENCE_SLOT_COUNT || player->essences[static_cast<size_t>(type)] < count) return false;
    }
    return true;
}

bool spend_essences_for(const object_entry& o)
{
    // Checking everything first makes the payment all or nothing, and also proves that the kind
    // pointer dereferenced next is not null.
    if (!has_essences_for(o)) return false;
    const object_kind& k = *object_kind_of(o);
    for (int i = 0; i < OBJECT_ESSENCE_SLOTS; i++) {
        const int count = k.essence_count[static_cast<size_t>(i)];
        if (count == 0) continue;
        uint8_t& held = player->essences[k.essence_type[static_cast<size_t>(i)]];
        // A negative result would wrap to a large count in the byte, hence the floor of 0.
        held = static_cast<uint8_t>(std::max(held - count, 0));
    }
    return true;
}

void release_wild_essences(const object_entry* o, int power)
{
    const object_kind* k = o ? object_kind_of(*o) : nullptr;
    if (!k) return;
    const bool potion = is_essence_potion(*o);
    if (power < 0) {
        if (potion) {
            power = roll_dice(o->dice_count, o->dice_sides);
        } else {
            // A kind of level 20 gives 21, or 42 when it is jewellery.
            power = k->level + 1;
            if (tval_is_jewellery(o->tval)) power *= 2;
        }
    }

    // The used pairs are packed to the front; each count is a weight and total is their sum.
    std::array<int, OBJECT_ESSENCE_SLOTS> types{}, counts{};
    int entries = 0, total = 0;
    if (potion) {
        types[0] = o->pval1;
        counts[0] = 1;
        entries = 1;
        total = 1;
    } else {
        for (int i = 0; i < OBJECT_ESSENCE_SLOTS; i++) {
            const int c = k->essence_count[static_cast<size_t>(i)];
            if (!c) continue;
            types[static_cast<size_t>(entries)] = k->essence_type[static_cast<size_t>(i)];
            counts[static_cast<size_t>(entries++)] = c;
            total += c;
        }
    }
    if (total == 0) return;

    // Whole division: power 42 gives radius 3, power 120 gives 5.
    const int radius = power / 50 + 3;
    // The source is a global and is put back after the loop. Inside the loop, leave with break,
    // not return, or the untrained source would stay set.
    const int16_t saved_source = effect_source_code;
    effect_source_code = UNTRAINED_SOURCE;
    for (int release = 0; release < 2; release++) {
        // Weighted draw: with counts 2 and 3 the pick is 0..4, where 0 and 1 take the first
        // essence and 2..4 the second.
        int pick = random_below(total);
        int e = 0;
        while (e + 1 < entries && pick >= counts[static_cast<size_t>(e)]) pick -= counts[static_cast<size_t>(e++)];
        int essence = types[static_cast<size_t>(e)];
        // A potion naming no essence releases nothing, and never asks for one.
        if (essence < 0 || essence >= ESSENCE_SLOT_COUNT) break;
        int percent = 0;
        int kind = essence_projection(&percent, &essence);
        if (kind == PROJECTION_MANA && random_below(2) == 0) kind = PROJECTION_DISENCHANTMENT;
        // The glyph projection ends the whole release, so as the first draw it means no blast at
        // all.
        if (kind < 0 || kind == PROJECTION_MAKE_GLYPH) break;
        send_ragged_blast(-1, radius, player->pos_y, player->pos_x, player->pos_y, player->pos_x, power, kind, 0);
        // The roll is 99..199: a sum of skill and luck of 99 or less always goes on to a second
        // draw, 150 stops it in 51 cases of 101, and 200 stops it always.
        if (release == 0 &&
            skill_blend(SKILL_MAGICAL_INFUSION, 0, 100) + player->luck > random_below(101) + 99)
            break;
    }
    effect_source_code = saved_source;
}
