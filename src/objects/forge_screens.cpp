/*
 * Runs the screens on which the player invests essences in the properties of an artifact being
 * forged, then rolls for each investment. edit_forged_object resets the records and then loops:
 * draw, read a key, change a record or a bonus. forge_records, indexed by property number, and
 * forge_bonuses are the state shared by drawing, pricing and the final rolls. The player's
 * essences, the budget and the artifact record stay untouched until Return calls
 * apply_forge_records, so Escape costs nothing.
 */
#include "objects/forge_screens.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/input.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/options.h"
#include "objects/creation.h"
#include "state/object_record.h"
#include "objects/random_artifacts.h"
#include "state/player_record.h"

std::array<forge_record, OBJECT_PROPERTY_COUNT> forge_records{};
// Values of bonus slots 1 to 3. A property refers to a slot and not to a number, so changing a
// value here changes every property on that slot.
std::array<int, FORGE_BONUS_SLOTS> forge_bonuses{1, 0, 0};
// Used only to colour the word Potential. edit_forged_object does not set it, so it has to hold
// the budget before the screens open.
int32_t forge_budget_start = 0;

namespace {

constexpr uint32_t SCREENS_OPEN = DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_ROWS_25 | DISPLAY_PUSH_OFFSETS;
constexpr uint32_t SCREENS_CLOSE = DISPLAY_RESTORE | DISPLAY_POP_OFFSETS;
constexpr int FORGE_HELP_TOPIC = 168;
constexpr int SCREEN_COUNT = 4;
constexpr int BONUS_SCREEN = 3;
constexpr int RIGHT_COLUMN_X = 40;
constexpr int POTENTIAL_ROW = 16;
constexpr int ESSENCE_ROW = 17;
constexpr int TAB_ROW = 21;
constexpr int HELP_ROW = 23;
constexpr uint8_t KEY_ESCAPE = 27;
constexpr uint8_t KEY_TAB = 9;

constexpr uint8_t COLOUR_WHITE = 1;
constexpr uint8_t COLOUR_SLATE = 2;
constexpr uint8_t COLOUR_BLUE = 6;
constexpr uint8_t COLOUR_LIGHT_DARK = 8;
constexpr uint8_t COLOUR_LIGHT_SLATE = 9;
constexpr uint8_t COLOUR_YELLOW = 11;
constexpr uint8_t COLOUR_LIGHT_GREEN = 13;
constexpr uint8_t COLOUR_LIGHT_BLUE = 14;
constexpr uint8_t COLOUR_BEYOND_BASIC = 16;
constexpr std::array<uint8_t, FORGE_BONUS_SLOTS> slot_colours = {COLOUR_LIGHT_BLUE, COLOUR_LIGHT_GREEN,
                                                                  COLOUR_BEYOND_BASIC};

// first is the lowest of the 32 property numbers that a screen covers. tab_column is where its
// title starts on the tab row, leaving two blanks after the title before it.
struct screen_range {
    const char* title;
    int first;
    int tab_column;
};
constexpr std::array<screen_range, SCREEN_COUNT> screens = {{
    {"Sustain/Slay", 32, 0},
    {"Resist", 64, 14},
    {"Qualities", 96, 22},
    {"Bonuses", 0, 33},
}};

constexpr int PVAL_AWARENESS = 9, PVAL_INFRA = 10, PVAL_TUNNEL = 11, PVAL_SPEED = 12, PVAL_INVIS = 13,
              PVAL_DISARM = 14, PVAL_DEVICE = 15, PVAL_MANA = 17, PVAL_BLOWS = 20, PVAL_SHOTS = 21,
              PVAL_MIGHT = 22, PVAL_STEALTH = 8;

bool is_pval_property(int n) { return n < PVAL_PROPERTY_COUNT; }

// The bonus of a pval property's slot, 0 without one.
int slot_bonus(const forge_record& r) {
    return r.slot >= 1 && r.slot <= FORGE_BONUS_SLOTS ? forge_bonuses[static_cast<size_t>(r.slot - 1)] : 0;
}

// The price at the slot's present bonus; properties that take no bonus are priced with 0. A
// negative price becomes 0, so no property can win budget back.
int16_t budget_cost_of(int n) {
    const int cost = artifact_property_cost(n, is_pval_property(n) ? slot_bonus(forge_records[static_cast<size_t>(n)]) : 0);
    return static_cast<int16_t>(std::max(cost, 0));
}

// The largest bonus a pval property may have on this type, 0 forbidden.
int pval_allowance(int n, int t, int32_t budget) {
    if (tval_is_ammo(t)) return 0;
    const bool melee = tval_is_weapon(t);
    const pval_limit& l = pval_limits[static_cast<size_t>(n)];
    // Shifts the end point of the scale below: a type suited to the property reaches the top at a
    // smaller budget, another type at a larger one. The returns of 0 in the switch bar the
    // property from the type altogether.
    int g = 0;
    switch (n) {
    case PVAL_AWARENESS:
    case PVAL_INFRA:
    case PVAL_MANA:
        if (t != tval.helm && t != tval.crown) g = -(l.top / 2);
        break;
    case PVAL_TUNNEL:
        if (t == tval.digging) g = 3;
        else if (!melee) return 0;
        break;
    case PVAL_BLOWS:
        if (!melee) return 0;
        break;
    case PVAL_SHOTS:
    case PVAL_MIGHT:
        if (!tval_is_launcher(t)) return 0;
        break;
    case PVAL_SPEED: g = t == tval.boots ? 4 : -3; break;
    case PVAL_STEALTH:
    case PVAL_INVIS:
        if (t == tval.cloak) g = 2;
        break;
    case PVAL_DISARM:
    case PVAL_DEVICE: g = t == tval.gloves ? 3 : -(l.top / 3); break;
    default: break;
    }
    // A budget of 5000 leads to top + g, and the result is held between 1 and top. With base 1 and
    // top 5, a budget of 2500 gives speed 1 + 8 * 2500 / 5000 = 5 on boots, but 1 + 1 * 2500 /
    // 5000 = 1 on other types. The product is 64-bit so that a large budget does not overflow it.
    const int64_t scaled = l.base + int64_t{l.top + g - l.base} * budget / 5000;
    return static_cast<int>(std::max<int64_t>(std::min<int64_t>(scaled, l.top), 1));
}

// The first list is open to weapons and ammunition, the second to weapons only. The order matters:
// the first test has to let ammunition through, since the last line refuses it everything else.
bool flag_allowed(int n, int t) {
    const bool melee = tval_is_weapon(t), ammo = tval_is_ammo(t);
    if ((n >= 40 && n <= 47) || (n >= 51 && n <= 55) || n == 59) return melee || ammo;
    if (n == 60 || n == 61 || n == 104 || n == 105 || n == 116) return melee;
    return !ammo;
}

// The properties a screen lists, in order.
std::vector<int> listed(int screen) {
    // Depends on nothing that the keys change, so a row stands for the same property until the
    // next reset.
    std::vector<int> v;
    for (int n = screens[static_cast<size_t>(screen)].first; n < screens[static_cast<size_t>(screen)].first + 32; n++)
        if (forge_records[static_cast<size_t>(n)].allowed && object_flag_info[static_cast<size_t>(n)].cost) v.push_back(n);
    return v;
}

// Meant for results of forge_success_chance, which stop at 90, so the first colour marks the best
// chance there is. Values from 50 to 69 fall through to white.
uint8_t chance_colour(int chance) {
    if (chance > 89) return COLOUR_BEYOND_BASIC;
    if (chance > 79) return COLOUR_BLUE;
    if (chance > 69) return COLOUR_LIGHT_BLUE;
    if (chance < 50) return COLOUR_SLATE;
    return COLOUR_WHITE;
}

void put_centred(int colour, const char* text, int row) {
    put_text_colored(colour, text, row, std::max((80 - static_cast<int>(std::strlen(text))) / 2, 0));
}

// Where the cursor is: a list column (0 left, 1 right) and a row in it, or
// on the Bonuses screen one of the bonus slots (columns 2..4).
struct forge_cursor {
    int screen = 0;
    int column = 0;
    int row = 0;
};

// The left column takes the odd entry: 7 properties split into 4 and 3. A bonus slot counts as one
// row, so move_cursor does not pass it over as empty.
int column_length(const std::vector<int>& list, int column) {
    const int half = (static_cast<int>(list.size()) + 1) / 2;
    if (column == 0) return half;
    if (column == 1) return static_cast<int>(list.size()) - half;
    return 1;
}

// The property under the cursor, or -1.
int property_at(const forge_cursor& c, const std::vector<int>& list) {
    // Covers the bonus slots as well as an empty list, where even row 0 is out of range.
    if (c.column > 1 || c.row >= column_length(list, c.column)) return -1;
    const int half = (static_cast<int>(list.size()) + 1) / 2;
    return list[static_cast<size_t>(c.column == 0 ? c.row : half + c.row)];
}

void draw_property(int n, int x, int row, bool selected, bool bonuses) {
    const forge_record& r = forge_records[static_cast<size_t>(n)];
    const object_flag_info_row& info = object_flag_info[static_cast<size_t>(n)];
    put_text_colored(selected ? COLOUR_YELLOW : COLOUR_WHITE, info.name, row, x);
    char text[16];
    // On the Bonuses screen this is 0 while the property has no slot or its slot holds 0, so its
    // essence name is not dimmed for want of essences.
    const int need = bonuses ? forge_requirement(n) : info.cost;
    if (bonuses) {
        if (r.slot >= 1 && r.slot <= FORGE_BONUS_SLOTS) {
            format_bounded(text, sizeof text, "%2d", slot_bonus(r));
            put_text_colored(slot_colours[static_cast<size_t>(r.slot - 1)], text, row, x + 25);
        } else {
            put_text_colored(COLOUR_LIGHT_SLATE, "--", row, x + 25);
        }
    } else {
        format_bounded(text, sizeof text, "%2d", static_cast<int>(info.cost));
        put_text(text, row, x + 26);
    }
    if (r.spent > 0) {
        format_bounded(text, sizeof text, ":%2d", static_cast<int>(r.spent));
        put_text_colored(chance_colour(forge_success_chance(need, r.spent)), text, row, x + 31);
    } else {
        put_text_colored(essences_left_of_type(info.essence) < need ? COLOUR_LIGHT_DARK : COLOUR_SLATE,
                         essence_short_name(info.essence), row, x + 31);
    }
}

void draw_screen(const forge_cursor& c) {
    terminal_clear();
    const bool bonuses = c.screen == BONUS_SCREEN;
    const std::vector<int> list = listed(c.screen);
    if (bonuses) {
        for (int s = 0; s < FORGE_BONUS_SLOTS; s++) {
            char label[16];
            format_bounded(label, sizeof label, "Bonus #%d: ", s + 1);
            put_text_colored(c.column == 2 + s ? COLOUR_YELLOW : COLOUR_WHITE, label, 0, 14 + 20 * s);
            char value[8];
            format_bounded(value, sizeof value, "%2d", forge_bonuses[static_cast<size_t>(s)]);
            put_text_colored(slot_colours[static_cast<size_t>(s)], value, 0, 23 + 20 * s);
        }
        put_text_colored(COLOUR_LIGHT_SLATE,
                         "Attribute              Bonus   Spent    Attribute              Bonus   Spent", 2, 0);
    } else {
        put_text_colored(COLOUR_LIGHT_SLATE,
                         "Attribute               Cost   Spent    Attribute               Cost   Spent", 0, 0);
    }
    // The Bonuses screen has the slot values above its heading, so its list starts two rows lower.
    const int first_row = bonuses ? 3 : 1;
    const int half = (static_cast<int>(list.size()) + 1) / 2;
    for (int j = 0; j < static_cast<int>(list.size()); j++) {
        const int column = j < half ? 0 : 1;
        const int row = j < half ? j : j - half;
        draw_property(list[static_cast<size_t>(j)], column ? RIGHT_COLUMN_X : 0, first_row + row,
                      c.column == column && c.row == row, bonuses);
    }
    put_centred(cost_ratio_colour(forge_budget_start), "Potential", POTENTIAL_ROW);
    draw_forge_essence_line();
    draw_forge_tabs(TAB_ROW, c.screen);
    put_text(bonuses ? "Bonuses    <dir> to move, +/- to alter essences or bonuses, '!' to apply bonus"
                     : "Qualities  <dir> to move, +/- to invest essences",
             HELP_ROW, 0);
    put_text("           </> to change screens, '?' for help, Return to accept, ESC to cancel", HELP_ROW + 1, 0);
}

// Bonus values changed: what the invested properties on the slots cost now.
void refresh_budget_costs() {
    // Only the budget price follows the bonus. The essences spent stay as they are, so the chance
    // drops to 0 when the requirement rises above them.
    for (int n = 0; n < PVAL_PROPERTY_COUNT; n++)
        if (forge_records[static_cast<size_t>(n)].spent > 0) forge_records[static_cast<size_t>(n)].budget_cost = budget_cost_of(n);
}

// The first press pays the whole requirement, later ones add a single essence. With a requirement
// of 4 and 6 essences in the pouch, spent goes 4, 5, 6 and then stays.
void invest(int n) {
    forge_record& r = forge_records[static_cast<size_t>(n)];
    const int want = r.spent == 0 ? forge_requirement(n) : r.spent + 1;
    // A want of 0 comes from a bonus property without a working slot, which cannot be invested in.
    // essences_left_of_type has already taken off this property's own share, so that is added back
    // before the comparison.
    if (want < 1 || essences_left_of_type(object_flag_info[static_cast<size_t>(n)].essence) + r.spent < want) return;
    r.spent = static_cast<int16_t>(want);
    r.budget_cost = budget_cost_of(n);
}

// The reverse of invest: extra essences come back one at a time, then the whole requirement at
// once. With a requirement of 4, spent goes 6, 5, 4, 0, because a smaller amount would have no
// chance.
void withdraw(int n) {
    forge_record& r = forge_records[static_cast<size_t>(n)];
    r.spent = static_cast<int16_t>(r.spent > forge_requirement(n) ? r.spent - 1 : 0);
    if (r.spent == 0) r.budget_cost = 0;
}

// '!': the next of slots 1, 2, 3 and none whose bonus the property may take.
void cycle_slot(int n) {
    forge_record& r = forge_records[static_cast<size_t>(n)];
    int slot = r.slot;
    // Four steps visit each choice once, and slot 0 passes the test, so the loop ends on a valid
    // one. With bonuses 3, 1, 0 and allowed 2, a property without a slot skips slot 1 and lands on
    // slot 2.
    for (int step = 0; step < FORGE_BONUS_SLOTS + 1; step++) {
        slot = (slot + 1) % (FORGE_BONUS_SLOTS + 1);
        if (slot == 0 || forge_bonuses[static_cast<size_t>(slot - 1)] <= r.allowed) break;
    }
    r.slot = static_cast<int16_t>(slot);
    if (r.spent > 0) r.budget_cost = budget_cost_of(n);
}

void move_cursor(forge_cursor* c, char key) {
    const std::vector<int> list = listed(c->screen);
    const int columns = c->screen == BONUS_SCREEN ? 2 + FORGE_BONUS_SLOTS : 2;
    if (key == '8') {
        if (c->column <= 1 && c->row > 0) c->row--;
    } else if (key == '2' || key == ' ') {
        if (c->column <= 1 && c->row + 1 < column_length(list, c->column)) c->row++;
    } else if (key == '4' || key == '6') {
        // Adding columns - 1 moves one column left without a negative remainder: with 5 columns,
        // left from column 0 gives column 4, the third bonus slot.
        const int step = key == '6' ? 1 : columns - 1;
        int column = c->column;
        // An empty list column is passed over.
        for (int tries = 0; tries < columns; tries++) {
            column = (column + step) % columns;
            if (column_length(list, column) > 0) break;
        }
        c->column = column;
        // The target column may be shorter, so the row is pulled up to its last entry.
        c->row = column <= 1 ? std::min(c->row, std::max(column_length(list, column) - 1, 0)) : 0;
    }
}

void change_screen(forge_cursor* c, int step) {
    // SCREEN_COUNT is added so that a step of -1 from screen 0 gives 3 and not a negative index.
    // The cursor goes back to the top because the lists differ in length.
    c->screen = (c->screen + step + SCREEN_COUNT) % SCREEN_COUNT;
    c->column = 0;
    c->row = 0;
}

}  // namespace

// Essences needed for the smallest chance of success. Plain properties need their cost. Bonus
// properties need a tenth of bonus times cost, rounded to nearest and at least 1: cost 12 needs 1
// essence at bonus 1 and (36 + 5) / 10 = 4 at bonus 3. A result of 0 means that no bonus is chosen
// yet.
int forge_requirement(int n)
{
    const forge_record& r = forge_records[static_cast<size_t>(n)];
    const int cost = object_flag_info[static_cast<size_t>(n)].cost;
    if (!is_pval_property(n)) return cost;
    const int bonus = slot_bonus(r);
    if (bonus == 0) return 0;
    return bonus * cost < 15 ? 1 : (bonus * cost + 5) / 10;
}

// Drops all earlier investments. A property whose price, at bonus 1 where it takes one, exceeds
// the budget keeps allowed = 0 and is therefore not listed on any screen.
void reset_forge_records(int t, int32_t budget)
{
    forge_bonuses = {1, 0, 0};
    for (int n = 0; n < OBJECT_PROPERTY_COUNT; n++) {
        forge_record& r = forge_records[static_cast<size_t>(n)];
        r = forge_record{};
        if (budget < artifact_property_cost(n, is_pval_property(n) ? 1 : 0)) continue;
        r.allowed = static_cast<int16_t>(is_pval_property(n) ? pval_allowance(n, t, budget) : flag_allowed(n, t));
    }
}

// Starts at 30 percent when the cost is just met, and each extra essence closes part of the gap to
// 100. Cost 5 with 8 spent has divisor 7 and goes 30, 40, 48, 55. The divisor is at most 10, so an
// extra essence adds at least 1 until the limit of 90.
int forge_success_chance(int cost, int spent)
{
    if (spent < cost) return 0;
    int c = 30;
    const int divisor = std::min(cost, 8) + 2;
    for (int i = 0; i < spent - cost && c < 90; i++) c += (100 - c) / divisor;
    return std::min(c, 90);
}

// The pouch less what all records of this essence have invested. It is worked out at each call
// because the pouch itself is not reduced while the screens are open.
int essences_left_of_type(int type)
{
    if (type < 0 || type >= ESSENCE_SLOT_COUNT) return 0;
    int left = player->essences[static_cast<size_t>(type)];
    for (int n = 0; n < OBJECT_PROPERTY_COUNT; n++)
        if (object_flag_info[static_cast<size_t>(n)].essence == type) left -= forge_records[static_cast<size_t>(n)].spent;
    return left;
}

// Compares the budget with the summed prices of all investments, in tenths: 5000 against 2500
// gives 20 and colour 1. Below 10 the investments cost more than the budget. The test for 0 also
// guards the division.
uint8_t cost_ratio_colour(int32_t budget)
{
    int64_t committed = 0;
    for (const forge_record& r : forge_records) committed += r.budget_cost;
    if (committed == 0) return 5;
    const int64_t ratio = 10 * int64_t{budget} / committed;
    if (ratio > 29) return 5;
    if (ratio > 21) return 13;
    if (ratio > 16) return 1;
    if (ratio > 12) return 11;
    if (ratio > 9) return 3;
    if (ratio < 5) return 8;
    return 4;
}

// Each type has its own static buffer of five characters and a terminator, so names of different
// types can be held at the same time. The caller does not free them.
const char* essence_short_name(int type)
{
    static std::array<char[6], ESSENCE_SLOT_COUNT> names{};
    if (type < 0 || type >= ESSENCE_SLOT_COUNT) return "";
    // "Light" would name two essences.
    if (type == 1) return "Elec ";
    char* name = names[static_cast<size_t>(type)];
    const int kind = find_kind_quietly(tval.essence, type);
    copy_bounded(name, kind && object_kind_names ? object_kind_names + object_kind_list[kind].name : "", 6);
    return name;
}

void draw_forge_essence_line()
{
    for (int row = ESSENCE_ROW; row < TAB_ROW; row++) clear_row(row);
    char line[512] = "";
    for (int t = 0; t < ESSENCE_SLOT_COUNT; t++) {
        // Tests the pouch and not what is left, so an essence that is fully invested still shows,
        // with 0.
        if (!player->essences[static_cast<size_t>(t)]) continue;
        char entry[32];
        format_bounded(entry, sizeof entry, "%s%-5s:%3d", line[0] ? "  " : "", essence_short_name(t),
                       essences_left_of_type(t));
        append_bounded(line, entry, sizeof line);
    }
    set_cursor_position(ESSENCE_ROW, 1);
    wrap_text_indented_colored(COLOUR_WHITE, line, 1, 80);
}

void draw_forge_tabs(int row, int screen)
{
    clear_row(row);
    for (int s = 0; s < SCREEN_COUNT; s++)
        put_text_colored(s == screen ? COLOUR_YELLOW : COLOUR_SLATE, screens[static_cast<size_t>(s)].title, row,
                         screens[static_cast<size_t>(s)].tab_column);
    put_text_colored(COLOUR_WHITE, "'<' for previous, '>' for next screen", row, 42);
}

// Rolls for the investments one by one. A roll costs its essences whether it succeeds or not, but
// the budget is charged only on success.
void apply_forge_records(int artifact, int32_t* budget)
{
    std::vector<int> order;
    for (int n = 0; n < OBJECT_PROPERTY_COUNT; n++)
        if (forge_records[static_cast<size_t>(n)].spent > 0) order.push_back(n);
    const int count = static_cast<int>(order.size());
    // The order decides which properties get a share when the budget does not cover them all, so
    // it is shuffled instead of following the property numbers.
    for (int i = 0; i < count; i++) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(random_below(count))]);

    artifact_record& design = artifact_list[artifact];
    for (int n : order) {
        const forge_record& r = forge_records[static_cast<size_t>(n)];
        // Passed over: nothing to add (a bonus without a slot adds nothing either).
        if (r.budget_cost == 0 || (is_pval_property(n) && slot_bonus(r) == 0)) continue;
        // Ends the whole run, not just this property: cheaper ones later in the order are not
        // tried either, and their essences stay in the pouch.
        if (*budget < r.budget_cost) break;
        const object_flag_info_row& info = object_flag_info[static_cast<size_t>(n)];
        // The index is in range, because essences_left_of_type gives 0 for an unknown type and
        // invest then refuses it, so such a property never has spent above 0.
        uint8_t& held = player->essences[info.essence];
        // What the pouch can no longer pay is not tried.
        if (held < r.spent) continue;
        // Gives the same number as forge_requirement, so the chance rolled here is the one the
        // screen showed.
        const int need = is_pval_property(n) ? std::max(1, (slot_bonus(r) * info.cost + 5) / 10) : info.cost;
        if (random_below(100) < forge_success_chance(need, r.spent)) {
            *budget -= r.budget_cost;
            const uint32_t bit = property_bit(n);
            if (is_pval_property(n)) {
                // The slot is 1 to 3 here, since a property without a slot was passed over above.
                // Properties on the same slot write the same value and add their bits to one mask.
                int16_t* pvals[] = {&design.pval1, &design.pval2, &design.pval3};
                uint32_t* masks[] = {&design.pval1_flags, &design.pval2_flags, &design.pval3_flags};
                *pvals[r.slot - 1] = static_cast<int16_t>(slot_bonus(r));
                *masks[r.slot - 1] |= bit;
            } else if (property_word(n) == 1) {
                design.flags1 |= bit;
            } else if (property_word(n) == 2) {
                design.flags2 |= bit;
            } else {
                design.flags3 |= bit;
            }
        }
        held = static_cast<uint8_t>(std::max(held - r.spent, 0));
    }
}

// The artifact's tval must be set beforehand, since it decides what can be listed. True means that
// Return was pressed, even if nothing was invested or every roll failed.
bool edit_forged_object(int artifact, int32_t* budget)
{
    display_change(SCREENS_OPEN, 80, 0);
    reset_forge_records(artifact_list[artifact].tval, *budget);
    forge_cursor c;
    bool accepted = false;
    for (;;) {
        draw_screen(c);
        char key = static_cast<char>(read_key(0));
        bool shifted = false;
        // move_cursor knows only the digits 2, 4, 6 and 8 and the space, so direction keys have to
        // be translated before the tests below.
        map_direction_key(&key, option_on(option_id::rogue_like_commands) ? 0 : DIRECTION_NO_LETTERS, &shifted);
        const std::vector<int> list = listed(c.screen);
        // Taken from the cursor as it was drawn. It is -1 on a bonus slot, so the keys below act
        // either on a bonus or on a property, not on both.
        const int n = property_at(c, list);
        const int bonus_slot = c.screen == BONUS_SCREEN && c.column >= 2 ? c.column - 2 : -1;
        if (static_cast<uint8_t>(key) == KEY_ESCAPE) break;
        if (key == '\r' || key == '\n') {
            apply_forge_records(artifact, budget);
            accepted = true;
            break;
        }
        if (key == KEY_TAB || key == '>') {
            change_screen(&c, 1);
        } else if (key == '<') {
            change_screen(&c, -1);
        } else if (key == '?') {
            player->help_context = FORGE_HELP_TOPIC;
            show_context_help();
        } else if (key == '+' || key == '=') {
            if (bonus_slot >= 0) {
                int& b = forge_bonuses[static_cast<size_t>(bonus_slot)];
                // Budget prices are stored in the records, so they have to be refreshed after each
                // change of a bonus.
                b = std::min(b + 1, FORGE_BONUS_MAX);
                refresh_budget_costs();
            } else if (n >= 0) {
                invest(n);
            }
        } else if (key == '-' || key == '_') {
            if (bonus_slot >= 0) {
                int& b = forge_bonuses[static_cast<size_t>(bonus_slot)];
                b = std::max(b - 1, 0);
                refresh_budget_costs();
            } else if (n >= 0) {
                withdraw(n);
            }
        } else if (key == '!') {
            if (n >= 0 && is_pval_property(n)) cycle_slot(n);
        } else {
            move_cursor(&c, key);
        }
    }
    // Both ways out of the loop come through here, which pairs the saved display and pushed
    // offsets with their restoring.
    display_change(SCREENS_CLOSE, 0, 0);
    return accepted;
}
