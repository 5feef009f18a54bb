/*
 * Draws the four pages of the character sheet by writing text to fixed rows and columns of the
 * terminal. draw_character_sheet clears the window and picks the page: pages 0 and 1 share the
 * name, identity, body, stat and combat blocks and differ in the last block, while pages 2 and 3
 * are grids with a column per equipment slot. A grid is a grid_columns list that grid_row walks,
 * handing each slot to a cell function that asks for the flags or bonuses the player knows. The
 * blocks read the global player, inventory and options. Ratings also pass a colour through
 * likert_color, which has to be read after skill_rating_word returns.
 */
#include "player/character_sheet.h"

#include <cstring>

#include "core/format.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "state/player_record.h"
#include "state/races.h"
#include "player/stat_values.h"
#include "player/dodging.h"
#include "player/score.h"
#include "player/skills.h"
#include "player/titles.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "state/char_tables.h"
#include "player/innate.h"
#include "player/recalculation.h"
#include "player/side_panel.h"
#include "player/skill_raise.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_YELLOW = 11;
constexpr uint8_t COLOR_LIGHT_RED = 12;
constexpr uint8_t COLOR_LIGHT_GREEN = 13;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;

// Both label sets follow the stat index and are five characters wide, so a drained stat changes
// the case of its label without moving anything beside it.
constexpr const char* stat_labels_full[STAT_COUNT] = {"STR: ", "INT: ", "WIS: ", "DEX: ", "CON: ", "CHR: "};
constexpr const char* stat_labels_drained[STAT_COUNT] = {"Str: ", "Int: ", "Wis: ", "Dex: ", "Con: ", "Chr: "};
// Indexed by player->realm; entry 0 is a placeholder, and draw_identity checks for 1 to 4 before
// it looks here.
constexpr const char* realm_names[] = {"", "Sorcery", "Piety", "Nature Magic", "Necromancy"};

// The value starts right after the label, so trailing spaces in a label set the value's column.
// "Max Hitpoints    " is 17 characters, so at column 1 a nine-character value fills columns 18 to
// 26 and stops just before the block at 27.
void put_labelled(const char* label, const char* value, int row, int column, uint8_t colour) {
    put_text_colored(COLOR_WHITE, label, row, column);
    put_text_colored(colour, value, row, column + static_cast<int>(std::strlen(label)));
}

void draw_name_block() {
    const char* title = choose_player_title(99, false, true);
    char title_copy[128];
    format_bounded(title_copy, sizeof title_copy, "%s", title);
    char text[192];
    // A title that begins with a quotation mark stands by itself; other titles get "the " in
    // front.
    format_bounded(text, sizeof text, "%s\n %s%s", player_settings.full_name, title_copy[0] == '"' ? "" : "the ",
                   title_copy);
    const size_t len = std::strlen(text);
    // Up to 19 characters, name and title share one line, with the newline turned into a comma: a
    // name of "Bo" and a title of "Sage" give 12 characters and print as "Bo, the Sage". Longer
    // text keeps its line break.
    if (len <= 19) {
        if (char* nl = std::strchr(text, '\n')) *nl = ',';
    } else if (len + 1 < sizeof text) {
        // The test above leaves room for both the added space and the new terminator, so a full
        // buffer is left as it is.
        text[len] = ' ';
        text[len + 1] = '\0';
    }
    // The paragraph call is given column limits but no row, so the cursor has to be placed first.
    set_cursor_position(2, 0);
    show_centered_paragraph(COLOR_LIGHT_BLUE, text, 0, 25);
}

void draw_identity() {
    char value[64];
    // Names are cut at 15 characters, which from column 10 end at column 24 and stay clear of the
    // body block at 27. A missing record prints as blank.
    format_bounded(value, sizeof value, "%.15s", player_sex_record ? player_sex_record->name : "");
    put_labelled("Gender :", "", 5, 1, COLOR_LIGHT_BLUE);
    put_text_colored(COLOR_LIGHT_BLUE, value, 5, 10);
    format_bounded(value, sizeof value, "%.15s", player_race_record ? player_race_record->name : "");
    put_text_colored(COLOR_WHITE, "Race   :", 6, 1);
    put_text_colored(COLOR_LIGHT_BLUE, value, 6, 10);
    // Only realms 1 to 4 have a name to show; for any other value the row stays empty and
    // realm_names is not indexed.
    if (player->realm > 0 && player->realm < 5) {
        put_text_colored(COLOR_WHITE, "Realm  :", 7, 1);
        put_text_colored(static_cast<uint8_t>(realm_color()), realm_names[player->realm], 7, 10);
    }
}

void draw_body() {
    char value[64];
    // A character with lives shows their number in place of the age, on the same row, so the block
    // keeps its height.
    if (player->lives != 0) {
        format_bounded(value, sizeof value, "%d", player->lives);
        put_labelled("Lives  :         ", value, 2, 27, COLOR_LIGHT_RED);
    } else {
        format_bounded(value, sizeof value, "%d", player->age);
        put_labelled("Age    :         ", value, 2, 27, COLOR_LIGHT_BLUE);
    }
    put_text_colored(COLOR_WHITE, "Height :", 3, 27);
    put_text_colored(COLOR_WHITE, "Weight :", 4, 27);
    if (option_on(option_id::use_metric)) {
        // Height is held in inches and the division drops the fraction: 70 inches show as 177 cm.
        format_bounded(value, sizeof value, "%5d cm", player->height * 254 / 100);
        put_text_colored(COLOR_LIGHT_BLUE, value, 3, 42);
        // Weight is held in pounds, taken as 2.2 to the kilogram and rounded down: 180 lb show as
        // 81 kg.
        format_bounded(value, sizeof value, "%5d kg", player->weight * 10 / 22);
        put_text_colored(COLOR_LIGHT_BLUE, value, 4, 42);
    } else {
        const int feet = player->height / 12;
        const int inches = player->height % 12;
        format_bounded(value, sizeof value, "%2d ft, %d in", feet, inches);
        // A one-digit inch count makes the text a character shorter, so it starts a column further
        // right. Both " 5 ft, 9 in" from 39 and " 5 ft, 10 in" from 38 end at column 49, as the
        // weight does.
        put_text_colored(COLOR_LIGHT_BLUE, value, 3, inches < 10 ? 39 : 38);
        format_bounded(value, sizeof value, "%5d lb", player->weight);
        put_text_colored(COLOR_LIGHT_BLUE, value, 4, 42);
    }
    char slayer[160];
    // A slayer title takes the place of the social class. It is a paragraph that may wrap, so it
    // is set by cursor position and column limits and not by put_labelled.
    if (format_slayer_title(slayer, sizeof slayer, true)) {
        set_cursor_position(6, 0);
        show_centered_paragraph(COLOR_LIGHT_BLUE, slayer, 26, 51);
    } else {
        format_bounded(value, sizeof value, "%d", player->social_class);
        put_labelled("Social Class :   ", value, 5, 27, COLOR_LIGHT_BLUE);
    }
}

// Each stat has its label at column 53 and its effective value at 61. A drained stat adds the
// value it would have if restored at column 70, so the player can see how much was lost.
void draw_stats() {
    char value[16];
    for (int s = 0; s < STAT_COUNT; s++) {
        const int row = 2 + s;
        // Drained means the current natural value is below the permanent one. Equipment plays no
        // part in this test, so a penalty from gear does not turn the label to mixed case.
        if (player->stat_now[s] < player->stat_perm[s]) {
            put_text_colored(COLOR_WHITE, stat_labels_drained[s], row, 53);
            format_stat_value(value, sizeof value, player->stat_effective[s]);
            put_text_colored(COLOR_YELLOW, value, row, 61);
            // stat_gear_bonus holds the race's adjustment already.
            const int top = adjust_stat_value(player->stat_perm[s], player->stat_gear_bonus[s]);
            format_stat_value(value, sizeof value, top);
            put_text_colored(COLOR_LIGHT_GREEN, value, row, 70);
        } else {
            put_text_colored(COLOR_WHITE, stat_labels_full[s], row, 53);
            // The label is already drawn, so the mark overwrites its colon at column 56. It tests
            // the permanent value for exactly 118, not the effective one.
            if (player->stat_perm[s] == 118) put_text_colored(COLOR_WHITE, "!", row, 56);
            format_stat_value(value, sizeof value, player->stat_effective[s]);
            put_text_colored(COLOR_LIGHT_GREEN, value, row, 61);
        }
    }
}

void draw_background() {
    put_text_colored(COLOR_WHITE, "(Character Background)", 17, 28);
    char text[BACKGROUND_TEXT_SIZE];
    format_bounded(text, sizeof text, "%s", player->background_text);
    // The wrapped text starts wherever the cursor is, so this puts it on the row under the
    // heading, at the same column 7 that later lines are indented to.
    set_cursor_position(18, 7);
    wrap_text_indented(text, 7, 73);
}

// The warning level counts tenths of the maximum, and its half is rounded down. With a level of 5
// and a maximum of 100, fewer than 20 points are light red, fewer than 50 use colour 3, fewer than
// 100 are yellow and exactly 100 is light green. Anything above the maximum gets colour 5. The
// tests run from worst to best, so their order matters.
int points_colour(int now, int max) {
    const int w = player_settings.hitpoint_warn;
    if (now < (w / 2) * max / 10) return COLOR_LIGHT_RED;
    if (now < w * max / 10) return 3;
    if (now < max) return COLOR_YELLOW;
    if (now == max) return COLOR_LIGHT_GREEN;
    return 5;
}

// The style the character fights barehanded in, as '|' chose it.
int unarmed_style() { return player->unarmed_style == SKILL_WRESTLING ? SKILL_WRESTLING : SKILL_KARATE; }

// An object of any other type in slot 24 counts as no weapon, and both the combat block and the
// melee rating then switch to the unarmed figures.
bool wields_weapon() {
    const object_entry& o = inventory[24];
    return o.k_idx != 0 && o.tval >= 20 && o.tval <= 23;
}

// The to-hit of the object in a slot, when the player knows it.
int known_to_hit(int slot) {
    // An empty slot and an object with unlearned bonuses both give 0, so the sheet does not give
    // away a bonus the player has yet to discover.
    const object_entry& o = inventory[slot];
    return o.k_idx && bonuses_known(o) ? o.to_skill : 0;
}

// The damage percentage of the character's known deadliness plus that of
// the object in the slot.
long known_deadliness_percent(int slot) {
    const object_entry& o = inventory[slot];
    // The two bonuses are added before the lookup, so the percentage is that of the combined
    // deadliness and not the sum of two table entries.
    int d = player->known_deadliness_bonus + (o.k_idx && bonuses_known(o) ? o.to_deadliness : 0);
    const bool negative = d < 0;
    // The table is indexed by size alone: the sign is set aside, the index is held to the last
    // entry, and the sign goes back on the result. A deadliness of -5 reads entry 5 and negates
    // it.
    if (negative) d = -d;
    if (d >= DEADLINESS_TABLE_SIZE) d = DEADLINESS_TABLE_SIZE - 1;
    const long percent = deadliness_percent_table[static_cast<size_t>(d)];
    return negative ? -percent : percent;
}

// Fills rows 9 to 15 in three columns that start at 1, 27 and 53: melee on the left, general
// figures in the middle, missile on the right. The rows are fixed numbers, so a new line needs a
// free row in its column.
void show_combat_block() {
    const player_record& p = *player;
    char v[32];
    show_labelled_long9("Max Hitpoints    ", p.hp_max, 9, 1, COLOR_LIGHT_GREEN);
    show_labelled_long9("Cur Hitpoints    ", p.hp_now, 10, 1, static_cast<uint8_t>(points_colour(p.hp_now, p.hp_max)));
    show_labelled_long9("Power            ", p.power, 9, 27, COLOR_LIGHT_GREEN);
    const int32_t score = total_points();
    if (p.lives != 0) {
        format_bounded(v, sizeof v, "(%ld)", score);
        // The bracketed score is padded as a whole, which puts its closing bracket where the last
        // digit of a plain nine-character figure would stand.
        char right[16];
        format_bounded(right, sizeof right, "%9s", v);
        put_labelled("Score         ", right, 10, 27, COLOR_LIGHT_GREEN);
    } else {
        show_labelled_long9("Score         ", score, 10, 27, COLOR_LIGHT_GREEN);
    }
    // Indexed by character_mode. The empty entries draw nothing, and the test below keeps values
    // of 5 and more out of the table.
    static constexpr const char* mode_texts[] = {"Beginner Mode", "", "", "", "Ironman Mode"};
    if (p.character_mode < 5 && p.character_mode != CHARACTER_MODE_NORMAL && mode_texts[p.character_mode][0])
        put_text_colored(COLOR_LIGHT_GREEN, mode_texts[p.character_mode], 11, 27);
    show_labelled_long9("Max Mana         ", p.mana_max, 9, 53, COLOR_LIGHT_GREEN);
    show_labelled_long9("Cur Mana         ", p.mana_now, 10, 53, COLOR_LIGHT_GREEN);
    put_text_colored(COLOR_WHITE, "       (Melee)       ", 12, 1);
    show_labelled_long9("Unspent Exp   ", p.unspent_exp, 12, 27, COLOR_LIGHT_GREEN);
    put_text_colored(COLOR_WHITE, "       (Missile)     ", 12, 53);
    show_labelled_long6("Blows per round  ", p.blows_per_round, 13, 1, COLOR_LIGHT_GREEN);
    show_labelled_long9("Gold          ", p.gold, 13, 27, COLOR_LIGHT_GREEN);
    // Shots are counted in halves, so 3 prints as "1.5" and 4 as "2".
    format_bounded(v, sizeof v, "%d%s", p.shots_per_round / 2, p.shots_per_round % 2 ? ".5" : "");
    char shots[16];
    format_bounded(shots, sizeof shots, "%9s", v);
    put_labelled("Shots per round", shots, 13, 53, COLOR_LIGHT_GREEN);
    // Rows 14 and 15 hold to-hit and deadliness while a weapon is wielded, and otherwise the
    // average blow and the name of the unarmed style.
    if (wields_weapon()) {
        show_labelled_long9("+ to Skill       ", known_to_hit(inventory_slot.weapon), 14, 1, COLOR_LIGHT_GREEN);
        show_labelled_long9("Deadliness (%)   ", known_deadliness_percent(inventory_slot.weapon), 15, 1,
                            COLOR_LIGHT_GREEN);
    } else {
        const bool karate = unarmed_style() == SKILL_KARATE;
        const int avg = karate ? p.karate_avg_damage : p.wrestling_avg_damage;
        // Adding 5 before dividing by ten rounds to the nearest whole number: 47 prints as 5 and
        // 44 as 4.
        show_labelled_long9("Average Damage   ", (avg + 5) / 10, 14, 1, COLOR_LIGHT_GREEN);
        put_text_colored(COLOR_WHITE, karate ? "    (using Karate)   " : "     (Wrestling)     ", 15, 1);
    }
    show_labelled_long9("+ to Skill       ", known_to_hit(inventory_slot.bow), 14, 53, COLOR_LIGHT_GREEN);
    // With no launcher, or one whose bonuses are unknown, this still shows the percentage from the
    // character's own known deadliness.
    show_labelled_long9("Deadliness (%)   ", known_deadliness_percent(inventory_slot.bow), 15, 53,
                        COLOR_LIGHT_GREEN);
    put_text_colored(COLOR_WHITE, "Max Depth", 15, 27);
    // A level counts as 50 feet or 15 metres. Each form is padded to seven characters so that the
    // right edge stays at column 49: level 10 gives " 500 ft", "  150 m" or " Lev 10".
    if (option_on(option_id::depth_in_feet)) {
        if (option_on(option_id::use_metric)) format_bounded(v, sizeof v, " %4d m", p.deepest_level * 15);
        else format_bounded(v, sizeof v, "%4d ft", p.deepest_level * 50);
    } else {
        char lev[16];
        format_bounded(lev, sizeof lev, "Lev %d", static_cast<int>(p.deepest_level));
        format_bounded(v, sizeof v, "%7s", lev);
    }
    put_text_colored(COLOR_LIGHT_GREEN, v, 15, 43);
}

void show_rating(const char* label, int value, int divisor, int row, int column) {
    put_text_colored(COLOR_WHITE, label, row, column);
    // The word is fetched in a statement of its own because this call also sets likert_color.
    // Written as two arguments of one call, the colour could be read before it was set.
    const char* word = skill_rating_word(value, divisor);
    put_text_colored(likert_color, word, row, column + 14);
}

// Most divisors grow with the deepest level reached, so the same skill earns a weaker word as the
// character goes deeper. A melee value of 60 gives 60 / 8 = 7, "Very Good", at level 0, but 60 /
// 13 = 4, "Fair", at level 100.
void draw_abilities() {
    const player_record& p = *player;
    put_text_colored(COLOR_WHITE, "(Character Abilities)", 17, 28);
    const int d = p.deepest_level;
    int melee = p.ability_melee;
    if (wields_weapon()) {
        // A known point of to-hit counts double here, as it does for the launcher below.
        melee += 2 * known_to_hit(inventory_slot.weapon);
    } else {
        const int style = unarmed_style();
        // Skill in the chosen unarmed style adds to the rating. Without any, a character who has
        // gained power is rated at half, while one with a power of 0 keeps the full value.
        if (skill_blend(style, 0, 100) != 0) melee += skill_blend(style, 0, 40);
        else if (p.power != 0) melee /= 2;
    }
    show_rating("Melee       : ", melee, d / 20 + 8, 18, 1);
    // Both an object in the slot and a launcher type are needed before its to-hit counts towards
    // shooting.
    const bool launcher = inventory[inventory_slot.bow].k_idx && tval_is_launcher(inventory[inventory_slot.bow].tval);
    show_rating("Shooting    : ", p.ability_shooting + (launcher ? 2 * known_to_hit(inventory_slot.bow) : 0), d / 15 + 5, 19, 1);
    show_rating("Throwing    : ", p.ability_throwing * 4 / 3, d / 15 + 6, 20, 1);
    show_rating("Digging     : ", p.ability_digging, 10, 21, 1);
    show_rating("Saving Throw: ", p.ability_save, 6, 18, 27);
    // Aggravation replaces the stealth rating altogether, however high the skill is.
    if (p.aggravates) {
        put_text_colored(COLOR_WHITE, "Stealth     : ", 19, 27);
        put_text_colored(COLOR_LIGHT_RED, "Aggravate", 19, 41);
    } else {
        show_rating("Stealth     : ", p.ability_stealth, 1, 19, 27);
    }
    show_rating("Perception  : ", p.ability_perception, d / 40 + 3, 20, 27);
    show_rating("Disarming   : ", p.ability_disarm, d / 23 + 5, 21, 27);
    show_rating("Magic Device: ", p.ability_device, d / 40 + 5, 18, 53);
    show_rating("Dodging     : ", dodge_skill_value(300), d / 20 + 11, 19, 53);
    uint8_t fame_colour = COLOR_WHITE;
    const char* fame = "";
    fame_description(&fame_colour, &fame);
    put_text_colored(COLOR_WHITE, "Fame        : ", 20, 53);
    put_text_colored(fame_colour, fame, 20, 67);
    char infra[32];
    // A point of infravision reaches 10 feet or 3 metres: 4 points show as "40 feet" or "12
    // meters".
    if (option_on(option_id::use_metric)) format_bounded(infra, sizeof infra, "%d meters", p.infravision * 3);
    else format_bounded(infra, sizeof infra, "%d feet", p.infravision * 10);
    put_text_colored(COLOR_WHITE, "Infra-Vision: ", 21, 53);
    put_text_colored(COLOR_LIGHT_GREEN, infra, 21, 67);
}

constexpr uint8_t COLOR_SLATE = 2;
constexpr uint8_t COLOR_RED = 4;
constexpr uint8_t COLOR_GREEN = 5;
constexpr uint8_t COLOR_BLUE = 6;
constexpr uint8_t COLOR_LIGHT_DARK = 8;
constexpr uint8_t COLOR_LIGHT_SLATE = 9;

// Negative so that it can be neither an inventory index nor the 0 that marks a blank column. Code
// that takes a slot has to test for it before it touches inventory[slot].
constexpr int PLAYER_COLUMN = -1;  // the '@' column of a grid

void put_cell(uint8_t colour, char c, int row, int column) {
    const char text[2] = {c, '\0'};
    put_text_colored(colour, text, row, column);
}

// The dot of an empty cell: slate and light slate by column, light dark
// under an empty slot.
uint8_t dot_colour(int slot, int index) {
    // The '@' column is tested first because it has no inventory entry. The striping goes by
    // position in the grid, not by slot, so neighbouring columns alternate.
    if (slot != PLAYER_COLUMN && inventory[slot].k_idx == 0) return COLOR_LIGHT_DARK;
    return index % 2 ? COLOR_LIGHT_SLATE : COLOR_SLATE;
}

// A numeric cell: '.' for 0, the digit (or '*' from 10) in light green, the
// magnitude in red when negative; a sustain turns '.' into 's' and the cell
// green, yellow for a negative value.
void numeric_cell(int value, bool sustain, int slot, int index, int row, int column) {
    const int magnitude = value < 0 ? -value : value;
    // Only one character is available, so 10 and above collapse to '*' and the sign shows in the
    // colour alone: -3 is a red '3' and 12 a light green '*'.
    const char c = value == 0 ? (sustain ? 's' : '.') : magnitude >= 10 ? '*' : static_cast<char>('0' + magnitude);
    uint8_t colour = value > 0 ? COLOR_LIGHT_GREEN : value < 0 ? COLOR_RED : dot_colour(slot, index);
    // This overrides the colour chosen above and so must come second. A sustained stat at -3 turns
    // from red to yellow, and the digit itself still shows.
    if (sustain) colour = value < 0 ? COLOR_YELLOW : COLOR_GREEN;
    put_cell(colour, c, row, column);
}

struct flag_words {
    // Starts at zero, so an empty slot reads as having no flags without a special case in the
    // callers.
    uint32_t w[3] = {0, 0, 0};
};

// The flags of a grid column as the player knows them; the '@' column holds
// the character's own flags.
flag_words column_flags(int slot) {
    flag_words f;
    if (slot == PLAYER_COLUMN) shape_flags_and_bonuses(&f.w[0], &f.w[1], &f.w[2], true, false);
    else if (inventory[slot].k_idx) known_object_flags(inventory[slot], &f.w[0], &f.w[1], &f.w[2]);
    return f;
}

// The known pval of one property, or the character's own in the '@' column.
int column_pval(int slot, uint32_t kind) {
    if (slot == PLAYER_COLUMN) return player_innate_bonus(kind, true);
    const object_entry& o = inventory[slot];
    // Numbers need the object to be fully known; until then the cell is a dot, even where its
    // flags already show in other rows.
    if (!o.k_idx || !object_is_known(o)) return 0;
    return object_pval_for(o, kind);
}

// A flag row: word (0..2), the bits that give '+', and those that give a
// light blue '*' instead.
struct flag_row {
    const char* label;
    // Has to match the set the masks come from: 0 for object_flags1, 1 for object_flags2, 2 for
    // object_flags3. A wrong word would test the same bit of an unrelated property.
    int word;
    uint32_t plus;
    uint32_t star;
};

void flag_cell(const flag_row& r, int slot, int index, int row, int column) {
    const flag_words f = column_flags(slot);
    const uint32_t w = f.w[r.word];
    // The star is tested first, so an object with both an immunity and the matching resistance
    // shows the immunity.
    if (w & r.star) put_cell(COLOR_LIGHT_BLUE, '*', row, column);
    else if (w & r.plus) put_cell(COLOR_WHITE, '+', row, column);
    else put_cell(dot_colour(slot, index), '.', row, column);
    if (slot != PLAYER_COLUMN) return;
    flag_words shape;
    // The '@' cell has been drawn by now, and an 'X' goes over it when the property is one that
    // shape_intrinsic_flags reports.
    shape_intrinsic_flags(&shape.w[0], &shape.w[1], &shape.w[2], true);
    if (shape.w[r.word] & (r.plus | r.star)) {
        // The masks are compared as numbers, so the choice of colour depends on the bit order of
        // object_flags3: in the third word, properties at SOULSTEAL or higher get light blue and
        // lower ones light red.
        const bool late_set3 = r.word == 2 && (r.plus | r.star) >= object_flags3.SOULSTEAL;
        put_cell(late_set3 ? COLOR_LIGHT_BLUE : COLOR_LIGHT_RED, 'X', row, column);
    }
}

void curse_cell(int slot, int index, int row, int column) {
    const flag_words f = column_flags(slot);
    const uint32_t w = f.w[2];
    // The heaviest curse is tested first, so an object that carries several curse bits shows the
    // worst of them.
    if (w & object_flags3.PERMA_CURSE) put_cell(COLOR_RED, '*', row, column);
    else if (w & object_flags3.HEAVY_CURSE) put_cell(COLOR_YELLOW, '*', row, column);
    else if (w & object_flags3.LIGHT_CURSE) put_cell(COLOR_WHITE, '+', row, column);
    else put_cell(dot_colour(slot, index), '.', row, column);
}

// The slots of a grid, left to right; 0 leaves the column empty.
struct grid_columns {
    // Exactly enough for the widest grid: slots 24 to 46 make 23 columns and the '@' is the 24th.
    // A further column needs a larger array.
    int slots[24];
    int count;
};

// A slot left out is stored as 0 and not skipped, which keeps the later columns under their header
// letters. Passing 0 as empty_slot leaves out nothing but the pouch, because the slots start at
// 24.
grid_columns gear_columns(bool with_quiver, int empty_slot) {
    grid_columns g{};
    const int last = with_quiver ? 46 : 35;
    for (int slot = 24; slot <= last; slot++)
        g.slots[g.count++] = (slot == empty_slot || slot == inventory_slot.pouch) ? 0 : slot;
    g.slots[g.count++] = PLAYER_COLUMN;
    return g;
}

// Takes anything callable with slot, index, row and column, whether a lambda or a plain function
// such as curse_cell. A blank column calls nothing but still uses up its position.
template <typename Cell>
void grid_row(const grid_columns& g, int row, int column, Cell cell) {
    for (int i = 0; i < g.count; i++)
        if (g.slots[i] != 0) cell(g.slots[i], i, row, column + i);
}

// Uses two rows, the letters and the equipment symbols under them, so the cells of a grid start
// two rows below the one given here.
void grid_header(bool with_quiver, int row, int column) {
    put_text_colored(COLOR_WHITE, with_quiver ? "abcdefghijkl 0123456789@" : "abcdefghijkl@", row, column);
    show_equippy_chars(row + 1, column, with_quiver);
}

struct pval_row {
    const char* label;
    uint32_t kind;
};

// A group is 19 columns wide, 6 for the label and 13 for the cells, which fits the spacing of 20
// between groups on the page.
void pval_group(const pval_row* rows, int n, int top, int column) {
    const grid_columns g = gear_columns(false, 0);
    for (int r = 0; r < n; r++) {
        put_text_colored(COLOR_WHITE, rows[r].label, top + r, column);
        grid_row(g, top + r, column + 6, [&](int slot, int i, int y, int x) {
            numeric_cell(column_pval(slot, rows[r].kind), false, slot, i, y, x);
        });
    }
}

// The same layout for flags, except that the caller supplies the grid and the label width. The
// lambda may capture the loop variable by reference because grid_row finishes with it before the
// next turn.
void flag_group(const flag_row* rows, int n, int top, int column, int label_width, const grid_columns& g) {
    for (int r = 0; r < n; r++) {
        put_text_colored(COLOR_WHITE, rows[r].label, top + r, column);
        grid_row(g, top + r, column + label_width, [&](int slot, int i, int y, int x) {
            flag_cell(rows[r], slot, i, y, x);
        });
    }
}

// A row reads left to right: permanent value at column 6, value with adjustments at 14, what each
// slot contributes from 20, and the drained value at 34.
void draw_stat_table() {
    const object_pval_flag_bits& pv = object_pval_flags;
    // Both arrays have to follow the stat order of the label tables, since one index picks the
    // label, the bonus and the sustain.
    const uint32_t stat_kinds[STAT_COUNT] = {pv.STR, pv.INT, pv.WIS, pv.DEX, pv.CON, pv.CHR};
    const uint32_t sustains[STAT_COUNT] = {object_flags1.SUST_STR, object_flags1.SUST_INT, object_flags1.SUST_WIS,
                                           object_flags1.SUST_DEX, object_flags1.SUST_CON, object_flags1.SUST_CHR};
    bool drained = false;
    // The heading of the last column appears only if at least one stat is drained; otherwise
    // nothing would stand under it.
    for (int s = 0; s < STAT_COUNT; s++) drained = drained || player->stat_now[s] < player->stat_perm[s];
    put_text_colored(COLOR_WHITE, "Stat", 1, 0);
    put_text_colored(COLOR_BLUE, "Intrnl", 1, 6);
    put_text_colored(COLOR_LIGHT_GREEN, "Adjust", 1, 14);
    if (drained) put_text_colored(COLOR_YELLOW, "Currnt", 1, 34);
    const grid_columns g = gear_columns(false, 0);
    char value[16];
    for (int s = 0; s < STAT_COUNT; s++) {
        const int row = 2 + s;
        const bool low = player->stat_now[s] < player->stat_perm[s];
        put_text_colored(COLOR_WHITE, low ? stat_labels_drained[s] : stat_labels_full[s], row, 0);
        format_stat_value(value, sizeof value, player->stat_perm[s]);
        put_text_colored(COLOR_BLUE, value, row, 6);
        format_stat_value(value, sizeof value, adjust_stat_value(player->stat_perm[s], player->stat_gear_bonus[s]));
        put_text_colored(COLOR_LIGHT_GREEN, value, row, 14);
        if (low) {
            format_stat_value(value, sizeof value, player->stat_effective[s]);
            put_text_colored(COLOR_YELLOW, value, row, 34);
        }
        grid_row(g, row, 20, [&](int slot, int i, int y, int x) {
            // One cell combines two sources, the sustain from the flags and the number from the
            // pval. An object can have its sustain known while its number still reads 0, and it
            // then shows 's'.
            const bool sustain = (column_flags(slot).w[0] & sustains[s]) != 0;
            numeric_cell(column_pval(slot, stat_kinds[s]), sustain, slot, i, y, x);
        });
    }
}

void draw_attribute_page() {
    const object_pval_flag_bits& pv = object_pval_flags;
    const object_flag1_bits& a = object_flags1;
    const object_flag2_bits& b = object_flags2;
    const object_flag3_bits& c = object_flags3;
    // These columns are where the cells begin, six to the right of the group labels below. Moving
    // a group means moving its header too.
    for (int column : {20, 46, 66}) grid_header(false, 0, column);
    for (int column : {6, 26, 46, 66}) grid_header(false, 12, column);
    draw_stat_table();
    const pval_row group2[] = {{"Stlth:", pv.STEALTH}, {"Invis:", pv.INVIS},   {"Aware:", pv.AWARENESS},
                               {"Disar:", pv.DISARM},  {"Devic:", pv.DEVICE}, {"Speed:", pv.SPEED}};
    const pval_row group3[] = {
        {"Infra:", pv.INFRA}, {"Tunnl:", pv.TUNNEL}, {"Save :", pv.SAVE}, {"Mana :", pv.MANA}, {"Light:", pv.LIGHT}};
    // The counts passed here and to flag_group are the lengths of the arrays, so they have to
    // change whenever a row is added or removed.
    pval_group(group2, 6, 2, 40);
    pval_group(group3, 5, 2, 60);
    // The first mask is the resistance, shown as '+', and the second the immunity, shown as '*'. A
    // 0 there means that the row can never show a star.
    const flag_row group4[] = {
        {"Acid :", 1, b.RES_ACID, b.IM_ACID}, {"Elec :", 1, b.RES_ELEC, b.IM_ELEC}, {"Fire :", 1, b.RES_FIRE, b.IM_FIRE},
        {"Cold :", 1, b.RES_COLD, b.IM_COLD}, {"Pois :", 1, b.RES_POIS, 0},         {"Fear :", 1, b.RES_FEAR, 0},
        {"Blind:", 1, b.RES_BLIND, 0},        {"Confu:", 1, b.RES_CONFU, 0}};
    const flag_row group5[] = {{"Light:", 1, b.RES_LITE, 0},  {"Dark :", 1, b.RES_DARK, 0},  {"Sound:", 1, b.RES_SOUND, 0},
                               {"Shard:", 1, b.RES_SHARD, 0}, {"Nexus:", 1, b.RES_NEXUS, 0}, {"Nethr:", 1, b.RES_NETHR, 0},
                               {"Chaos:", 1, b.RES_CHAOS, 0}, {"Disen:", 1, b.RES_DISEN, 0}};
    const flag_row group6[] = {{"Food :", 2, c.SLOW_DIGEST, 0}, {"Feath:", 2, c.FEATHER, 0},  {"Shine:", 2, c.LITE, 0},
                               {"Regen:", 2, c.REGEN, 0},       {"ESP  :", 2, c.TELEPATHY, 0}, {"SeeIn:", 2, c.SEE_INVIS, 0},
                               {"FrAct:", 2, c.FREE_ACT, 0},    {"HLife:", 2, c.HOLD_LIFE, 0}};
    // The last row joins two bits, so draining experience and draining hit points both show as the
    // same '+'.
    const flag_row group7[] = {{"NFuel:", 2, c.NO_FUEL, 0},  {"Steal:", 2, c.SOULSTEAL, 0}, {"NoMag:", 2, c.NOMAGIC, 0},
                               {"Telep:", 2, c.TELEPORT, 0}, {"Aggra:", 2, c.AGGRAVATE, 0},
                               {"Drain:", 2, c.DRAIN_EXP | c.DRAIN_HP, 0}};
    (void)a;
    const grid_columns g = gear_columns(false, 0);
    flag_group(group4, 8, 14, 0, 6, g);
    flag_group(group5, 8, 14, 20, 6, g);
    flag_group(group6, 8, 14, 40, 6, g);
    flag_group(group7, 6, 14, 60, 6, g);
    // The group above fills rows 14 to 19, which leaves row 20 for the curses. They have a cell
    // function of their own because they are graded and not simply present or absent.
    put_text_colored(COLOR_WHITE, "Curse:", 20, 60);
    grid_row(g, 20, 66, curse_cell);
}

// To-hit and to-dam cells: the object's known bonuses as digits.
void bonus_row(const char* label, int16_t object_entry::*bonus, const grid_columns& g, int row, int column) {
    put_text_colored(COLOR_WHITE, label, row, column);
    grid_row(g, row, column + 13, [&](int slot, int i, int y, int x) {
        // Stays 0 for the '@' column, an empty slot and unlearned bonuses, so all three print as a
        // dot. The member pointer lets one function serve both to_skill and to_deadliness.
        int v = 0;
        if (slot != PLAYER_COLUMN && inventory[slot].k_idx && bonuses_known(inventory[slot])) v = inventory[slot].*bonus;
        numeric_cell(v, false, slot, i, y, x);
    });
}

void pval_row_of(const char* label, uint32_t kind, const grid_columns& g, int row, int column) {
    put_text_colored(COLOR_WHITE, label, row, column);
    // Unlike bonus_row, this fills the '@' column too, with the character's innate bonus.
    grid_row(g, row, column + 13, [&](int slot, int i, int y, int x) {
        numeric_cell(column_pval(slot, kind), false, slot, i, y, x);
    });
}

// A combat flag row whose '@' cell is '*' while one of the character's
// effects gives it.
void combat_flag_row(const flag_row& r, bool own_effect, const grid_columns& g, int row, int column) {
    put_text_colored(COLOR_WHITE, r.label, row, column);
    grid_row(g, row, column + 13, [&](int slot, int i, int y, int x) {
        // A running effect takes over the whole '@' cell, so neither a '+' nor the 'X' of an
        // intrinsic property shows while it lasts.
        if (slot == PLAYER_COLUMN && own_effect) put_cell(COLOR_LIGHT_BLUE, '*', y, x);
        else flag_cell(r, slot, i, y, x);
    });
}

// Two grids stand side by side, melee from column 0 and missile from column 39. The slay and brand
// rows are built once and drawn in both, so a change to that table alters the length of each grid.
void draw_combat_page() {
    const object_pval_flag_bits& pv = object_pval_flags;
    const object_flag1_bits& a = object_flags1;
    const object_flag3_bits& c = object_flags3;
    const flag_row slays[] = {
        {"Slay Animal:", 0, a.SLAY_ANIMAL, 0},           {"Slay Evil  :", 0, a.SLAY_EVIL, 0},
        {"Slay Undead:", 0, a.SLAY_UNDEAD, 0},           {"Slay Demon :", 0, a.SLAY_DEMON, 0},
        {"Slay Orc   :", 0, a.SLAY_ORC, 0},              {"Slay Troll :", 0, a.SLAY_TROLL, 0},
        {"Slay Giant :", 0, a.SLAY_GIANT, 0},            {"Slay Dragon:", 0, a.SLAY_DRAGON, a.KILL_DRAGON},
        {"Acid Brand :", 0, a.BRAND_ACID, 0},            {"Elec Brand :", 0, a.BRAND_ELEC, 0},
        {"Fire Brand :", 0, a.BRAND_FIRE, a.BRAND_FLAME}, {"Cold Brand :", 0, a.BRAND_COLD, 0},
        {"Pois Brand :", 0, a.BRAND_POIS, a.BRAND_VENOM},
    };
    const flag_row vorpal = {"Vorpal     :", 0, a.VORPAL, 0};
    const flag_row impact = {"Impact     :", 2, c.IMPACT, 0};
    const bool blessed_effect = player->counter_blessed != 0;
    const bool vorpal_effect = (player->melee_specials & melee_specials.vorpal_blows) != 0;

    // The melee grid, every slot but the launcher's.
    const grid_columns melee = gear_columns(false, inventory_slot.bow);
    grid_header(false, 0, 13);
    // The row counter moves on with each call, so a line can be inserted without renumbering the
    // rest. The melee grid now ends at row 22.
    int row = 2;
    pval_row_of("Blows      :", pv.BLOWS, melee, row++, 0);
    bonus_row("Add Skill  :", &object_entry::to_skill, melee, row++, 0);
    bonus_row("Deadliness :", &object_entry::to_deadliness, melee, row++, 0);
    for (const flag_row& r : slays) combat_flag_row(r, false, melee, row++, 0);
    combat_flag_row({"Blessed    :", 2, c.BLESSED, 0}, blessed_effect, melee, row++, 0);
    combat_flag_row(vorpal, vorpal_effect, melee, row++, 0);
    combat_flag_row(impact, false, melee, row++, 0);
    combat_flag_row({"Throwing   :", 0, a.THROWING, 0}, false, melee, row++, 0);
    // Weapons that require two hands and those that merely favour them share one mark.
    combat_flag_row({"Two-handed :", 0, a.TWO_HANDED_REQ | a.TWO_HANDED_DES, 0}, false, melee, row++, 0);

    // The missile grid, every slot but the weapon's and the pouch's, with the quiver.
    constexpr int left = 39;
    const grid_columns missile = gear_columns(true, inventory_slot.weapon);
    grid_header(true, 0, left + 13);
    row = 2;
    pval_row_of("Might      :", pv.MIGHT, missile, row++, left);
    pval_row_of("Shots      :", pv.SHOTS, missile, row++, left);
    bonus_row("Add Skill  :", &object_entry::to_skill, missile, row++, left);
    bonus_row("Deadliness :", &object_entry::to_deadliness, missile, row++, left);
    for (const flag_row& r : slays) combat_flag_row(r, false, missile, row++, left);
    combat_flag_row(vorpal, vorpal_effect, missile, row++, left);
    combat_flag_row(impact, false, missile, row++, left);
}

}  // namespace

uint8_t likert_color = COLOR_WHITE;

// Divides the value and takes the first row whose limit is not below the result. Because the
// limits rise, a result of 6 falls through to the row for 7, "Very Good". A result above 17 passes
// the whole table and gets the word after the loop.
const char* skill_rating_word(int value, int divisor) {
    struct rating_row {
        int top;
        const char* word;
        const char* hallucinating;
        uint8_t colour;
    };
    static constexpr rating_row rows[] = {
        {-1, "Awful", "Belcherous", 8},   {0, "Very Bad", "Crappy", 4},  {1, "Bad", "Sucky", 12},
        {2, "Poor", "Uncool", 3},          {3, "Iffy", "Iffy", 3},         {4, "Fair", "So-so", 11},
        {5, "Good", "Cool", 11},           {7, "Very Good", "Cuspy", 11}, {10, "Excellent", "Froody", 13},
        {13, "Superb", "Radical", 13},     {17, "Heroic", "Bodacious", 6},
    };
    // Guards the division below; a divisor of 0 or less counts as 1.
    if (divisor < 1) divisor = 1;
    if (value < -10000 || value > 10000) {
        likert_color = 4;
        return "GARBLED";
    }
    // Integer division rounds towards zero, so -3 / 8 would give 0 and read "Very Bad". Negative
    // values are sent to -1 to reach "Awful".
    const int level = value < 0 ? -1 : value / divisor;
    const bool seeing_things = player->counter_hallucinating != 0;
    for (const rating_row& r : rows) {
        if (level <= r.top) {
            likert_color = r.colour;
            // Hallucination swaps the word but not the colour, so the colour still tells the true
            // rating.
            return seeing_things ? r.hallucinating : r.word;
        }
    }
    likert_color = 16;
    return seeing_things ? "Stupendous" : "Legendary";
}

void show_labelled_long9(const char* label, long value, int row, int column, uint8_t colour) {
    char v[32];
    format_bounded(v, sizeof v, "%9ld", value);
    put_labelled(label, v, row, column, colour);
}

void show_labelled_long6(const char* label, long value, int row, int column, uint8_t colour) {
    char v[32];
    // Three spaces and six digits make the same nine characters as show_labelled_long9, so the two
    // kinds of figure line up.
    format_bounded(v, sizeof v, "   %6ld", value);
    put_labelled(label, v, row, column, colour);
}

void show_equippy_chars(int row, int column, bool with_quiver) {
    // The pouch draws nothing but keeps its column, so that the quiver's
    // symbols stand under their digits in "abcdefghijkl 0123456789@".
    const int last = with_quiver ? 46 : 35;
    for (int slot = 24; slot <= last; slot++) {
        if (slot == inventory_slot.pouch || !inventory[slot].k_idx) continue;
        uint8_t attr = COLOR_WHITE, chr = ' ';
        gear_symbol(slot, &attr, &chr);
        // The column follows from the slot number, not from a count of symbols drawn, so an empty
        // slot leaves a gap and slot 26 always stands two to the right of slot 24.
        put_cell(attr, static_cast<char>(chr), row, column + slot - 24);
    }
}

void draw_character_sheet(int page)
{
    // Wraps in both directions. The remainder of a negative number is negative in C++, so 4 is
    // added before the second remainder: -1 becomes 3 and 5 becomes 1.
    page = ((page % 4) + 4) % 4;
    // The window's offsets come back as they were. Not through display_change:
    // that settles the message line, and sub-windows draw the sheet mid-turn.
    term_window* const window = current_terminal;
    const uint8_t offset_col = window ? window->offset_col : 0, offset_row = window ? window->offset_row : 0;
    terminal_clear();
    if (page == 2) {
        draw_attribute_page();
    } else if (page == 3) {
        draw_combat_page();
    } else {
        draw_name_block();
        draw_identity();
        draw_body();
        draw_stats();
        show_combat_block();
        if (page == 0) draw_abilities();
        else draw_background();
    }
    if (window) {
        window->offset_col = offset_col;
        window->offset_row = offset_row;
    }
}
