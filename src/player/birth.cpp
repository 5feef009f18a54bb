/*
 * Builds a new character, from the first screen until the player is ready to enter the game.
 * run_birth_screens drives it: sex and race are chosen, roll_character_stats rolls and reviews the
 * numbers, the name is asked and finish_new_character adds kit, food levels and stores. A roll
 * runs in a fixed order, because stats feed gold and so does the social class found with the
 * background. Results go straight into the global player record, while the birth_ globals hold
 * race-adjusted stats, minimums and autoroller counts between steps. Starting over returns to the
 * top of the loop, where reset_player_record wipes the record.
 */
#include "player/birth.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "data/player_files.h"
#include "game/option_menus.h"
#include "state/options.h"
#include "magic/weather.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "objects/stores.h"
#include "player/character_sheet.h"
#include "state/skills.h"
#include "player/recalculation.h"
#include "player/stat_values.h"
#include "world/generate.h"
#include "state/level_storage.h"

// Stats of the latest roll after the race adjustment. The autoroller compares these with the
// minimums and roll_starting_gold prices them; the raw rolls stay in the player record.
std::array<int16_t, STAT_COUNT> birth_adjusted_stats{};
// Minimums on the same scale as birth_adjusted_stats, where values above 18 carry the part after
// the slash: 18/50 is held as 68.
std::array<int16_t, STAT_COUNT> birth_minimums{};
// For each stat, the rounds in which that stat alone reached its minimum, even when the round as a
// whole failed. Divided by birth_rolls this gives the percentages on screen.
std::array<int32_t, STAT_COUNT> birth_stat_successes{};
// Rounds made by run_autoroller. Only a fresh, non-quick roll_character_stats sets it back to 0,
// so it keeps growing over rerolls; manual rolls do not count.
int32_t birth_rolls = 0;

// Loads the previous character into the player record and returns whether that worked. It may stay
// null; quick_start then fails and the birth screens start over.
bool (*quick_start_load_hook)() = nullptr;

// Indexed by player->character_mode, in step with character_mode_descriptions. Slots 1 and 3 are
// blank, so a mode number must be 0, 2 or 4 to show a name.
const std::array<const char*, CHARACTER_MODE_SLOTS> character_mode_names = {
    "Beginner", "", "Normal", "", "Ironman",
};
const std::array<const char*, CHARACTER_MODE_SLOTS> character_mode_descriptions = {
    "Multiple lives are allowed.", "", "The standard game.", "", "No return until victorious.",
};

// Each row holds its text, the highest roll it covers, its chart, the chart to go to next (0 ends
// the story) and a social bonus in which 50 is neutral. In chart 1 the rolls 1 to 10 take the
// first row, 11 to 20 the second, 21 to 95 the third and 96 to 100 the fourth. The table is
// constexpr so that charts_sound can check it while compiling.
static constexpr std::array<background_chart_entry, BACKGROUND_CHART_ROWS> chart_rows = {{
    {"You are the illegitimate and unacknowledged child ", 10, 1, 2, 25},
    {"You are the illegitimate but acknowledged child ", 20, 1, 2, 35},
    {"You are one of several children ", 95, 1, 2, 45},
    {"You are the first child ", 100, 1, 2, 50},
    {"of a Serf.  ", 40, 2, 3, 65},
    {"of a Yeoman.  ", 65, 2, 3, 80},
    {"of a Townsman.  ", 80, 2, 3, 90},
    {"of a Guildsman.  ", 90, 2, 3, 105},
    {"of a Landed Knight.  ", 96, 2, 3, 120},
    {"of a Titled Noble.  ", 99, 2, 3, 130},
    {"of a Royal Blood Line.  ", 100, 2, 3, 140},
    {"You are the black sheep of the family.  ", 20, 3, 50, 20},
    {"You are a credit to the family.  ", 80, 3, 50, 55},
    {"You were a well liked child.  ", 100, 3, 50, 60},
    {"You are one of several children ", 60, 7, 8, 50},
    {"You are the only child ", 100, 7, 8, 55},
    {"of a Telerin ", 75, 8, 9, 50},
    {"of a Noldo ", 95, 8, 9, 55},
    {"of a Vanya ", 100, 8, 9, 60},
    {"Ranger.  ", 40, 9, 54, 80},
    {"Archer.  ", 70, 9, 54, 90},
    {"Warrior.  ", 87, 9, 54, 110},
    {"Mage.  ", 95, 9, 54, 125},
    {"Prince.  ", 99, 9, 54, 140},
    {"King.  ", 100, 9, 54, 145},
    {"You are one of several children of a Hobbit ", 85, 10, 11, 45},
    {"You are the only child of a Hobbit ", 100, 10, 11, 55},
    {"Bum.  ", 20, 11, 3, 55},
    {"Tavern Owner.  ", 30, 11, 3, 80},
    {"Miller.  ", 40, 11, 3, 90},
    {"Home Owner.  ", 50, 11, 3, 100},
    {"Burglar.  ", 80, 11, 3, 110},
    {"Warrior.  ", 95, 11, 3, 115},
    {"Mage.  ", 99, 11, 3, 125},
    {"Clan Elder.  ", 100, 11, 3, 140},
    {"You are one of several children of a Gnome ", 85, 13, 14, 45},
    {"You are the only child of a Gnome ", 100, 13, 14, 55},
    {"Beggar.  ", 20, 14, 3, 55},
    {"Braggart.  ", 50, 14, 3, 70},
    {"Prankster.  ", 75, 14, 3, 85},
    {"Warrior.  ", 95, 14, 3, 100},
    {"Mage.  ", 100, 14, 3, 125},
    {"You are one of two children of a Dwarven ", 25, 16, 17, 40},
    {"You are the only child of a Dwarven ", 100, 16, 17, 50},
    {"Thief.  ", 10, 17, 18, 60},
    {"Prison Guard.  ", 25, 17, 18, 75},
    {"Miner.  ", 75, 17, 18, 90},
    {"Warrior.  ", 90, 17, 18, 110},
    {"Priest.  ", 99, 17, 18, 130},
    {"King.  ", 100, 17, 18, 150},
    {"You are the black sheep of the family.  ", 15, 18, 57, 10},
    {"You are a credit to the family.  ", 85, 18, 57, 50},
    {"You were a well liked child.  ", 100, 18, 57, 55},
    {"Your mother was an Orc, but it is unacknowledged.  ", 25, 19, 20, 25},
    {"Your father was an Orc, but it is unacknowledged.  ", 100, 19, 20, 25},
    {"You are the adopted child ", 100, 20, 2, 50},
    {"Your mother was a Cave-Troll ", 30, 22, 23, 20},
    {"Your father was a Cave-Troll ", 60, 22, 23, 25},
    {"Your mother was a Hill-Troll ", 75, 22, 23, 30},
    {"Your father was a Hill-Troll ", 90, 22, 23, 35},
    {"Your mother was a Water-Troll ", 95, 22, 23, 40},
    {"Your father was a Water-Troll ", 100, 22, 23, 45},
    {"Cook.  ", 5, 23, 62, 60},
    {"Warrior.  ", 95, 23, 62, 55},
    {"Shaman.  ", 99, 23, 62, 65},
    {"Clan Chief.  ", 100, 23, 62, 80},
    {"You are the child of Hill Giant ", 30, 24, 67, 45},
    {"You are the child of Stone Giant ", 50, 24, 67, 50},
    {"You are the child of Fire Giant ", 80, 24, 67, 55},
    {"You are the child of Cloud Giant ", 96, 24, 67, 70},
    {"You are the child of Storm Giant ", 100, 24, 67, 85},
    {"You have dark brown eyes, ", 20, 50, 51, 50},
    {"You have brown eyes, ", 60, 50, 51, 50},
    {"You have hazel eyes, ", 70, 50, 51, 50},
    {"You have green eyes, ", 80, 50, 51, 50},
    {"You have blue eyes, ", 90, 50, 51, 50},
    {"You have blue-gray eyes, ", 100, 50, 51, 50},
    {"straight ", 70, 51, 52, 50},
    {"wavy ", 90, 51, 52, 50},
    {"curly ", 100, 51, 52, 50},
    {"black hair, ", 30, 52, 53, 50},
    {"brown hair, ", 70, 52, 53, 50},
    {"auburn hair, ", 80, 52, 53, 50},
    {"red hair, ", 90, 52, 53, 50},
    {"blond hair, ", 100, 52, 53, 50},
    {"and a very dark complexion.", 10, 53, 0, 50},
    {"and a dark complexion.", 30, 53, 0, 50},
    {"and an average complexion.", 80, 53, 0, 50},
    {"and a fair complexion.", 90, 53, 0, 50},
    {"and a very fair complexion.", 100, 53, 0, 50},
    {"You have light grey eyes, ", 85, 54, 55, 50},
    {"You have light blue eyes, ", 95, 54, 55, 50},
    {"You have light green eyes, ", 100, 54, 55, 50},
    {"straight ", 75, 55, 56, 50},
    {"wavy ", 100, 55, 56, 50},
    {"black hair, and a fair complexion.", 75, 56, 0, 50},
    {"brown hair, and a fair complexion.", 85, 56, 0, 50},
    {"blond hair, and a fair complexion.", 95, 56, 0, 50},
    {"silver hair, and a fair complexion.", 100, 56, 0, 50},
    {"You have dark brown eyes, ", 99, 57, 58, 50},
    {"You have glowing red eyes, ", 100, 57, 58, 60},
    {"straight ", 90, 58, 59, 50},
    {"wavy ", 100, 58, 59, 50},
    {"black hair, ", 75, 59, 60, 50},
    {"brown hair, ", 100, 59, 60, 50},
    {"a one foot beard, ", 25, 60, 61, 50},
    {"a two foot beard, ", 60, 60, 61, 51},
    {"a three foot beard, ", 90, 60, 61, 53},
    {"a four foot beard, ", 100, 60, 61, 55},
    {"and a dark complexion.", 100, 61, 0, 50},
    {"You have slime green eyes, ", 60, 62, 63, 50},
    {"You have puke yellow eyes, ", 85, 62, 63, 50},
    {"You have blue-bloodshot eyes, ", 99, 62, 63, 50},
    {"You have glowing red eyes, ", 100, 62, 63, 55},
    {"dirty ", 33, 63, 64, 50},
    {"mangy ", 66, 63, 64, 50},
    {"oily ", 100, 63, 64, 50},
    {"sea-weed green hair, ", 33, 64, 65, 50},
    {"bright red hair, ", 66, 64, 65, 50},
    {"dark purple hair, ", 100, 64, 65, 50},
    {"and green ", 25, 65, 66, 50},
    {"and blue ", 50, 65, 66, 50},
    {"and white ", 75, 65, 66, 50},
    {"and black ", 100, 65, 66, 50},
    {"ulcerous skin.", 33, 66, 0, 50},
    {"scabby skin.", 66, 66, 0, 50},
    {"leprous skin.", 100, 66, 0, 50},
    {"Outcasts.  ", 5, 67, 68, 30},
    {"Warriors.  ", 95, 67, 68, 60},
    {"War Leaders.  ", 99, 67, 68, 80},
    {"Clan Chiefs.  ", 100, 67, 68, 100},
    {"You have grey eyes, ", 30, 68, 69, 50},
    {"You have blue eyes, ", 60, 68, 69, 50},
    {"You have brown eyes, ", 90, 68, 69, 50},
    {"You have glowing eyes, ", 100, 68, 69, 55},
    {"long ", 50, 69, 70, 50},
    {"short ", 90, 69, 70, 45},
    {"wild ", 94, 69, 70, 50},
    {"flowing ", 98, 69, 70, 55},
    {"no hair, ", 100, 69, 71, 50},
    {"black hair, ", 60, 70, 71, 50},
    {"red hair, ", 70, 70, 71, 50},
    {"grey hair, ", 90, 70, 71, 50},
    {"silver hair, ", 100, 70, 71, 60},
    {"and a pale complexion.", 30, 71, 0, 50},
    {"and a fair complexion.", 85, 71, 0, 50},
    {"and a dark complexion.", 100, 71, 0, 50},
}};
// The copy that roll_body_and_background walks; its contents are the checked rows above.
const std::array<background_chart_entry, BACKGROUND_CHART_ROWS> background_chart = chart_rows;

// First chart for each race number. Races may share charts: 0 and 7 both begin at chart 1, and
// race 5 goes from 19 to 20 and then joins chart 2. A new race needs an entry here that names an
// existing chart.
const std::array<uint8_t, RACE_COUNT> background_start_chart = {1, 7, 10, 13, 16, 19, 22, 1, 7, 7, 24};

namespace {

// Every chart's rows lie together in rising roll order, end at 100 and lead
// to a chart that exists (or to 0).
constexpr bool charts_sound() {
    for (int i = 0; i < BACKGROUND_CHART_ROWS; i++) {
        const background_chart_entry& e = chart_rows[i];
        const bool last = i + 1 == BACKGROUND_CHART_ROWS || chart_rows[i + 1].chart != e.chart;
        // A row must have roll 100 exactly when the next row belongs to another chart. A lower end
        // would leave some rolls without a row, and an earlier 100 would make the rows after it
        // unreachable.
        if (last != (e.roll == 100)) return false;
        // Equal or falling rolls are refused because the search takes the first row whose limit is
        // high enough, so such a row could not be picked.
        if (!last && chart_rows[i + 1].roll <= e.roll) return false;
        if (e.next != 0) {
            bool found = false;
            for (const background_chart_entry& f : chart_rows) found = found || f.chart == e.next;
            if (!found) return false;
        }
    }
    return true;
}
static_assert(charts_sound(), "background charts must be complete and linked");

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_ORANGE = 3;
constexpr uint8_t COLOR_RED = 4;
constexpr uint8_t COLOR_GREEN = 5;
constexpr uint8_t COLOR_YELLOW = 11;
constexpr uint8_t COLOR_LIGHT_RED = 12;
constexpr uint8_t COLOR_LIGHT_GREEN = 13;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;

constexpr uint8_t KEY_ESCAPE = 27;
// This is 2 to the power 28, so it fits the signed 32-bit argument it is cast to in
// draw_new_seeds.
constexpr uint32_t SEED_BOUND = 268435456;
// Rounds allowed in a single run_autoroller call, not in total; after that the last roll is kept
// even if it misses the minimums.
constexpr int AUTOROLL_GIVE_UP = 1000000;
constexpr int MINIMUM_FIELD = 9;  // eight characters and the terminator
// This and RACE_GIANT are race numbers, the same index used for race_table and
// background_start_chart, so reordering the races means changing them as well.
constexpr uint8_t RACE_HALF_TROLL = 6;
constexpr uint8_t RACE_GIANT = 10;
constexpr uint8_t TVAL_FOOD = 80;
constexpr uint8_t SVAL_KIT_FOOD = 32;
constexpr uint8_t TVAL_LIGHT = 39;
constexpr uint8_t SVAL_KIT_LIGHT = 0;
constexpr int CHEAT_OPTION_FIRST = 90;
constexpr int CHEAT_OPTION_LAST = 99;

constexpr const char* program_name = "Quelmire";
constexpr const char* stat_full_names[STAT_COUNT] = {"Strength",  "Intelligence", "Wisdom",
                                                     "Dexterity", "Constitution", "Charisma"};
constexpr const char* stat_short_labels[STAT_COUNT] = {"Str: ", "Int: ", "Wis: ", "Dex: ", "Con: ", "Chr: "};

// Chances in ten thousand that three dice of 3, 4 and 5 sides reach 3..12.
constexpr int64_t reach_chance[10] = {10000, 9820, 9315, 8325, 6823, 5000, 3177, 1675, 685, 180};
// The correction for the 43..53 rule, by 53 - total.
constexpr int64_t total_correction[12] = {235, 108, 51, 29, 17, 11, 8, 6, 4, 3, 2, 1};

// A race number outside the table falls back to row 0, so callers can use the result without a
// check of their own.
const race_record& race_of_player() { return race_table[player->race < RACE_COUNT ? player->race : 0]; }

// The race name through the formatter (which turns its escapes into letters).
std::string race_name() { return format_static("%s", race_of_player().name); }

// Being [[noreturn]], it lets the 'q' cases in the switches below go without a break: control
// cannot run on into the restart case that follows them.
[[noreturn]] void quit_creation() { quit_with(nullptr); }

void put_centered(int colour, const char* text, int row) {
    char line[128];
    center_in_buffer(line, sizeof line, text, 80);
    put_line_colored(colour, line, row, 0);
}

// A part of a typed minimum: a decimal number, else 0; negatives count 0.
int minimum_part(const std::string& part) {
    if (part.empty()) return 0;
    char* end = nullptr;
    const long v = std::strtol(part.c_str(), &end, 10);
    // The whole part has to be a number. Text such as "12x" stops at the x and counts as 0, not as
    // 12.
    if (end == part.c_str() || *end != '\0') return 0;
    return v < 0 ? 0 : static_cast<int>(v);
}

// The dice total that a minimum needs, and whether any roll can reach it.
int needed_total(int minimum, int adjustment) {
    // A stat is three dice plus 5 plus the race adjustment, so the formula works backwards: a
    // minimum of 17 with adjustment 1 needs 17 - 1 - 5 = 11. Above 18, ten points count as one
    // step: 38 (18/20) with adjustment 3 needs 2 - 3 + 13 = 12.
    const int d = minimum <= 18 ? minimum - adjustment - 5 : (minimum - 18) / 10 - adjustment + 13;
    // Three dice cannot total less than 3, so lower demands, including a minimum of 0, become 3.
    // This also keeps the index need - 3 in birth_odds from going negative. Results above 12 are
    // passed on for birth_odds to refuse.
    return std::max(d, 3);
}

// Asks the six minimums until the odds are possible and accepted.
void ask_minimums() {
    const race_record& race = race_of_player();
    // The outer loop redraws the whole page and is repeated only when the player declines the
    // odds. An impossible request stays in the inner loop, so its red message remains visible
    // while the values are typed again.
    for (;;) {
        terminal_clear();
        put_text("Gender :", 3, 1);
        put_text("Race   :", 4, 1);
        put_text_colored(COLOR_LIGHT_BLUE, format_static("%s", player_sex_record->name), 3, 10);
        std::string lower = race_name();
        put_text_colored(COLOR_LIGHT_BLUE, lower.c_str(), 4, 10);  // before it is lowered below
        for (char& c : lower) c = static_cast<char>(char_to_lower(static_cast<uint8_t>(c)));
        set_cursor_position(7, 0);
        char text[512];
        format_bounded(text, sizeof text,
                       "     Please specify minimum values for your character's vital statistics.  When you are "
                       "done, you will be told how unusual your desired adventurer is.  It is possible (indeed, "
                       "easy) to ask for stats beyond what any %s can have.",
                       lower.c_str());
        wrap_text_indented(text, 5, 0);
        put_text("Enter minimum value for: ", 12, 2);

        std::array<int, STAT_COUNT> maxima{};
        for (int s = 0; s < STAT_COUNT; s++) {
            // 17 is the best unadjusted stat, from dice of 3, 4 and 5 plus 5, so adjusting it for
            // the race gives the highest value a roll can reach.
            maxima[s] = adjust_stat_value(17, race.stat_adj[s]);
            char limit[32];
            // Above 18 the excess is printed after the slash, so a maximum of 28 appears as 18/10.
            if (maxima[s] > 18) format_bounded(limit, sizeof limit, "(Max of 18/%02d):", maxima[s] - 18);
            else format_bounded(limit, sizeof limit, "(Max of %2d):", maxima[s]);
            char line[80];
            format_bounded(line, sizeof line, "%-13s: %-20s", stat_full_names[s], limit);
            put_text(line, 13 + s, 5);
        }

        bool accepted = false;
        while (!accepted) {
            for (int s = 0; s < STAT_COUNT; s++) {
                player->help_context = static_cast<uint8_t>(15 + s);
                int value = 0;
                do {
                    char field[MINIMUM_FIELD] = "";
                    set_cursor_position(13 + s, 36);
                    // If edit_line returns false the minimum becomes 3, which no roll can miss by
                    // itself. A value above the race's maximum asks for the same stat again
                    // without a message.
                    value = edit_line(field, MINIMUM_FIELD, false) ? parse_minimum_text(field) : 3;
                } while (value > maxima[s]);
                birth_minimums[s] = static_cast<int16_t>(value);
            }
            player->help_context = 0;

            uint8_t colour = COLOR_WHITE;
            const int64_t n = birth_odds(birth_minimums, &colour);
            // Single values are already within the race's maximum here, so this catches
            // combinations that are out of reach or too rare together.
            if (n < 0) {
                put_line_colored(COLOR_RED, "You ask for the impossible!", 20, 2);
                continue;
            }
            // At one in two or better the exact number is left out; birth_odds can return 1 here
            // when nothing much is demanded.
            if (n <= 2) {
                put_line_colored(colour, "Most adventurers will meet your criteria.", 20, 2);
            } else {
                char line[128];
                format_bounded(line, sizeof line,
                               "Approximately one out of every %ld adventurers will meet your criteria.",
                               static_cast<long>(n));
                put_line_colored(colour, line, 20, 2);
            }
            if (!prompt_yes_no("Accept these odds, and roll up a character?")) break;
            accepted = true;
        }
        if (accepted) return;
    }
}

// Draws the parts that stay the same during a run, including the limits. draw_autoroller_state
// then writes over only the changing columns.
void draw_autoroller_frame() {
    terminal_clear();
    put_text(" Limit", 2, 47);
    put_text("  Freq", 2, 55);
    put_text("  Roll", 2, 66);
    char value[16];
    for (int s = 0; s < STAT_COUNT; s++) {
        put_text(stat_short_labels[s], 3 + s, 42);
        format_stat_value(value, sizeof value, birth_minimums[s]);
        put_text_colored(COLOR_LIGHT_BLUE, value, 3 + s, 47);
    }
    put_text("Round:", 10, 55);
    put_text("(Hit ESC to stop)", 12, 55);
}

void draw_autoroller_state() {
    char value[32];
    for (int s = 0; s < STAT_COUNT; s++) {
        format_stat_value(value, sizeof value, birth_adjusted_stats[s]);
        put_text_colored(COLOR_LIGHT_GREEN, value, 3 + s, 66);
        if (birth_stat_successes[s] == 0) {
            put_text_colored(COLOR_RED, "(NONE)", 3 + s, 55);
        } else {
            // The share is kept in tenths of a percent to avoid floating point: 37 successes in
            // 200 rounds give 185, shown as 18.5%. The product is 64 bits wide because a count
            // above about 2.1 million times 1000 would overflow 32 bits. The lower bound of 1
            // keeps the division valid before any round.
            const int64_t tenths = int64_t{birth_stat_successes[s]} * 1000 / std::max(birth_rolls, 1);
            format_bounded(value, sizeof value, "%3d.%d%%", static_cast<int>(tenths / 10),
                           static_cast<int>(tenths % 10));
            // Green begins at 100 tenths, that is 10.0%; rarer successes are yellow.
            put_text_colored(tenths >= 100 ? COLOR_LIGHT_GREEN : COLOR_YELLOW, value, 3 + s, 55);
        }
    }
    format_bounded(value, sizeof value, "%10ld", static_cast<long>(birth_rolls));
    put_text(value, 10, 62);
    terminal_refresh();
}

}  // namespace

// Repeats roll_base_stats until one round meets all minimums, the limit of rounds is reached or a
// key is pressed. Whichever ends it, the latest roll stands in the player record, so a stop by key
// can leave stats below the minimums. birth_minimums must be filled before the call.
void run_autoroller()
{
    draw_autoroller_frame();
    for (int run = 1;; run++) {
        roll_base_stats();
        birth_rolls++;
        bool all = true;
        for (int s = 0; s < STAT_COUNT; s++) {
            // The loop does not stop at the first miss, since each stat needs its own success
            // count for the frequency column.
            if (birth_adjusted_stats[s] >= birth_minimums[s]) birth_stat_successes[s]++;
            else all = false;
        }
        if (all || run >= AUTOROLL_GIVE_UP) break;
        // The first 100 rounds are all drawn; later only multiples of 25 reach the screen and the
        // key check, so that drawing does not dominate a long run. A key press is therefore
        // noticed only on a drawn round.
        if (run > 100 && run % 25 != 0) continue;
        draw_autoroller_state();
        if (run % 25 == 0) term_delay(25);
        // Set before each read so that read_key does not hold up the run; a result of 0 means no
        // key, and any other key stops it, not just Escape.
        key_read_no_wait = 1;
        if (read_key(0) != 0) break;
    }
    // The winning round leaves the loop before it is drawn, so the final state has to be shown
    // here.
    draw_autoroller_state();
}

namespace {

// Step 8 of the roll, run on every pass: no realm, karate, derived values.
void settle_derived_values() {
    player->realm = 0;
    bind_player_table_rows();
    player->unarmed_style = SKILL_KARATE;
    // Must be put back to 0 after the call, or later recalculations would stay quiet too.
    quiet_recalculation = 1;
    player->pending_update |= pending_update.bonuses | pending_update.hitpoints | pending_update.mana;
    recalculate_player();
    quiet_recalculation = 0;
    // Current points are copied after the recalculation, since only then do the maximums belong to
    // this character; it starts with both full.
    player->hp_now = player->hp_max;
    player->mana_now = player->mana_max;
}

void clear_level_grids() {
    for (int y = 0; y < LEVEL_MAX_ROWS; y++) {
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            // Each grid pointer is tested by itself, as a grid may not be allocated when a
            // character is being made.
            if (cave_info) cave_info[y][x] = 0;
            if (cave_monster_index) cave_monster_index[y][x] = 0;
            if (grid_pile_index) grid_pile_index[y][x] = 0;
            if (scent_map) scent_map[y][x] = 0;
            if (sound_flow_map) sound_flow_map[y][x] = 0;
        }
    }
}

void draw_new_seeds() {
    flavor_seed = static_cast<uint32_t>(random_below(static_cast<int32_t>(SEED_BOUND)));
    town_seed = static_cast<uint32_t>(random_below(static_cast<int32_t>(SEED_BOUND)));
}

}  // namespace

// Wipes the player record and what the last character left in the artifact, quest, object and
// monster tables. With also_level it also clears the level grids, objects and monsters and draws
// new seeds. Tables that are null are skipped. The caller must save anything it still wants from
// the record first, as quick_start does.
void reset_player_record(bool also_level)
{
    // Uses the old position, so it has to run before the memset, which would turn it into row 0,
    // column 0. The bounds are checked because the position may not lie on a level.
    if (also_level && cave_monster_index && player->pos_y >= 0 && player->pos_y < LEVEL_MAX_ROWS &&
        player->pos_x >= 0 && player->pos_x < LEVEL_MAX_COLUMNS)
        cave_monster_index[player->pos_y][player->pos_x] = 0;

    // memset rather than assignment so padding is zero as well and no byte of
    // the previous character survives.
    std::memset(player, 0, sizeof(*player));
    // Sex and race have just become 0, so the table rows tied to the record must be bound again.
    bind_player_table_rows();
    for (object_entry& o : inventory) clear_object_entry(&o);

    if (artifact_list) {
        for (int i = 0; i < size_limits.artifacts; i++) artifact_list[i].created = 0;
    }
    if (quest_list) {
        for (int i = 0; i < size_limits.quests; i++) {
            quest_record& q = quest_list[i];
            // A fixed quest keeps its definition: only the kill count is cleared, and its level is
            // restored from reward_level. Other quests are emptied completely.
            if (q.kind == QUEST_KIND_FIXED) {
                q.killed = 0;
                q.level = q.reward_level;
            } else {
                q.kind = 0;
                q.reward_kind = 0;
                q.race = 0;
                q.level = 0;
                q.reward_level = 0;
                q.killed = 0;
                q.to_kill = 0;
            }
        }
    }
    if (object_kind_list) {
        for (int k = 1; k < size_limits.object_kinds; k++) object_kind_list[k].memory = 0;
    }
    if (monster_kind_list) {
        constexpr uint32_t unique = monster_flag(monster_gen_flag_names, "UNIQUE");
        for (int r = 1; r < size_limits.monster_races; r++) {
            monster_kind& m = monster_kind_list[r];
            m.population = 0;
            // Sets how many of a race may exist: one for a unique monster, 100 for the others.
            // Killing a unique for the previous character must not affect the next, hence the
            // reset for every race.
            m.population_limit = (m.gen_flags & unique) ? 1 : 100;
        }
    }
    if (monster_memory_list) {
        for (int r = 1; r < size_limits.monster_races; r++) {
            // A loaded savefile's knowledge belongs to the player, not the character.
            if (character_loaded) monster_memory_list[r].kills = 0;
            else monster_memory_list[r] = monster_memory{};
        }
    }
    theft_alert = 0;

    // These follow the memset because zero is not the wanted start for them; mode 0, for instance,
    // is the Beginner slot of character_mode_names.
    player->luck = 100;
    player->character_mode = CHARACTER_MODE_NORMAL;
    set_option(option_id::beginner_play, false);

    if (also_level) {
        clear_level_grids();
        draw_new_seeds();
        remove_all_objects();
        clear_monster_list();
    }
}

// Rolls six stats as a set and stores the unadjusted values in all three stat arrays of the
// record, with the race-adjusted ones in birth_adjusted_stats. The race must be chosen first. Dice
// 2, 3 and 4 give a stat of 14; the range is 8 to 17.
void roll_base_stats()
{
    std::array<int, 18> dice{};
    for (;;) {
        int total = 0;
        for (int i = 0; i < 18; i++) {
            // The die sizes run 3, 4, 5 and repeat, so each group of three consecutive dice makes
            // one stat.
            dice[i] = 1 + random_below(i % 3 + 3);
            total += dice[i];
        }
        // The whole set is thrown again unless the 18 dice total 43 to 53, which keeps characters
        // near each other in overall strength. birth_odds relies on the same upper limit and
        // corrects for it.
        if (total >= 43 && total <= 53) break;
    }
    const race_record& race = race_of_player();
    for (int s = 0; s < STAT_COUNT; s++) {
        const int16_t v = static_cast<int16_t>(dice[3 * s] + dice[3 * s + 1] + dice[3 * s + 2] + 5);
        player->stat_perm[s] = v;
        player->stat_now[s] = v;
        player->stat_rolled[s] = v;
        birth_adjusted_stats[s] = static_cast<int16_t>(adjust_stat_value(v, race.stat_adj[s]));
    }
}

// Fills the hit points for each level as a random walk that is pulled back to an average gain of a
// quarter of the hit die. Entry 0 is the full die and entry 99 the exact average, for example 10 +
// 990 / 4 = 257 for a die of 10; the loop fills those between.
void roll_hit_point_table()
{
    const int h = race_of_player().hit_die;
    player->hit_dice_size = static_cast<uint8_t>(h);
    player->hp_max = static_cast<int16_t>(h);
    auto& table = player->level_hp_table;
    table[0] = static_cast<int16_t>(h);
    table[99] = static_cast<int16_t>(h + 99 * h / 4);
    for (int n = 1; n <= 98; n++) {
        const int prev = table[n - 1];
        // The average for the previous entry, so dev says how far the walk is ahead (positive) or
        // behind (negative). With a die of 10 and n = 5 the average is 10 + 40 / 4 = 20.
        const int expected = h + (n - 1) * h / 4;
        int dev = prev - expected;
        // Near the end even a small deviation must be corrected. Multiplied by 100, a deviation of
        // 1 exceeds a die of 10, so the strongest branches below are taken and the walk closes in
        // on entry 99.
        if (n > 91) dev *= 100;
        int lo = 0;
        int range = 0;
        // The unbiased gain: for a die of 10 the range is 5 - 2 = 3, so the step is 1 to 4 and
        // averages 2.5, a quarter of the die.
        auto flat = [&]() {
            lo = 1;
            range = divide_random_round(h, 2) - 2;
        };
        // On the average the gain is unbiased, and from n = 96 also narrower. Off it, up to n =
        // 91, the unbiased gain may still be used, with a chance that shrinks as the deviation
        // grows and is gone at twice the die. Otherwise the step is chosen to lead back to the
        // average.
        if (dev == 0) {
            if (n <= 95) {
                flat();
            } else {
                // The narrower gain leaves out both ends: a die of 10 gives x = 5 and a step of 2
                // or 3. With x at 3 or less there is no room for that, so a quarter of the die is
                // used directly.
                const int x = divide_random_round(h, 2);
                if (x <= 3) {
                    lo = divide_random_round(h, 4);
                    range = 0;
                } else {
                    lo = 2;
                    range = x - 4;
                }
            }
        } else if (n <= 91 && random_below(2 * h) >= std::abs(dev)) {
            flat();
        } else if (dev <= -h) {
            // At least a full die behind: the step is about the largest the unbiased gain allows,
            // 4 for a die of 10.
            lo = divide_random_round(h, 2) - 1;
            range = divide_random_round(h, 2) - 1 - lo;
        } else if (dev < 0) {
            // Somewhat behind: a third of the deficit raises the lowest step. With a die of 10 and
            // dev -6 it is 3 and the range 1, so the step is 3 or 4.
            lo = divide_random_round(-dev, 3) + 1;
            range = divide_random_round(h, 2) - 1 - lo;
        } else if (dev < h) {
            // Somewhat ahead: the top of the range drops by a third of the lead. With a die of 10
            // and dev 6 the range is 5 - 2 - 2 = 1, so the step is 1 or 2.
            lo = 1;
            range = divide_random_round(h, 2) - divide_random_round(dev, 3) - 2;
        } else {
            // A full die or more ahead: gain the least, 1 point.
            lo = 1;
            range = 0;
        }
        // A range below 0 takes no draw.
        const int step = lo + (range > 0 ? random_below(range + 1) : 0);
        table[n] = static_cast<int16_t>(prev + step);
    }
}

void show_birth_option_summary()
{
    // Cleared before each drawing, because the list may be shorter after the options change and
    // old lines would remain below it.
    for (int row = 19; row <= 24; row++) erase_cells(row, 50, 255);
    const int mode = player->character_mode < CHARACTER_MODE_SLOTS ? player->character_mode : CHARACTER_MODE_NORMAL;
    put_line_colored(COLOR_LIGHT_BLUE, character_mode_names[mode], 3, 10);

    char heading[64];
    center_in_buffer(heading, sizeof heading, "Birth Options:", 30);
    put_text(format_static("%s", heading), 19, 50);
    set_cursor_position(20, 50);
    std::string text = format_static("-%s\n", character_mode_descriptions[mode]);
    text += option_on(option_id::birth_autoroll) ? "-Using the autoroller.\n" : "-Using manual rolling.\n";
    if (option_on(option_id::birth_no_stores)) text += "-Cannot use stores.\n";
    if (option_on(option_id::birth_no_artifacts)) text += "-No artifacts.\n";
    // Left out for Ironman, whose description line already says there is no return.
    if (option_on(option_id::birth_no_return_stair) && mode != CHARACTER_MODE_IRONMAN) text += "-No stairs back.\n";
    if (option_on(option_id::birth_smart_cheat)) text += "-Monsters cheat-learn.\n";
    wrap_text_indented_colored(COLOR_LIGHT_BLUE, text.c_str(), 50, 0);
}

// Turns a typed minimum into the internal scale by adding the parts on either side of the first
// slash: "18/50" gives 68, "18/" gives 18 and "17" gives 17. Null gives 0, and no more than eight
// characters are read.
int parse_minimum_text(const char* text)
{
    if (!text) return 0;
    const std::string s(text, strnlen(text, MINIMUM_FIELD - 1));
    const size_t slash = s.find('/');
    int value = minimum_part(s.substr(0, slash));
    if (slash != std::string::npos) value += minimum_part(s.substr(slash + 1));
    return std::max(value, 0);
}

// Estimates how many adventurers it takes, on average, to find one that meets the minimums, or
// returns -1 if none can or it is too rare. The product of the single chances is corrected for the
// limit on the dice total and then scaled by an empirical-looking spread. On -1 the colour is left
// unchanged.
int64_t birth_odds(const std::array<int16_t, STAT_COUNT>& minimums, uint8_t* colour)
{
    const race_record& race = race_of_player();
    std::array<int, STAT_COUNT> need{};
    int total = 0;
    for (int s = 0; s < STAT_COUNT; s++) {
        need[s] = needed_total(minimums[s], race.stat_adj[s]);
        // Three dice reach at most 3 + 4 + 5 = 12.
        if (need[s] > 12) return -1;
        total += need[s];
    }
    // roll_base_stats discards totals above 53, so needs that add up to more cannot be met even if
    // each is possible by itself.
    if (total >= 54) return -1;

    // 64 bits: six hard stats carry the product well past 32 bits before it stops.
    int64_t odds = 1000;
    for (int s = 0; s < STAT_COUNT; s++) {
        // Stops before a further factor once the odds are large. A single factor is at most 10000
        // / 180, about 56, so the value stays far inside 64 bits.
        if (odds > 99999999) break;
        const int64_t p = reach_chance[need[s] - 3];
        // Multiplies by 10000 / p without losing the fraction. A need of 12 has p = 180, so 1000
        // becomes 55 * 1000 + 1000 * 100 / 180 = 55555. If the other five need only 3, the two
        // later divisions turn this into 555 and then 55: one in 55.
        odds = (10000 / p) * odds + odds * (10000 % p) / p;
    }
    odds /= 100;
    // Needs that total 42 to 53 leave little room under the upper limit, so the odds worsen
    // sharply: a total of 53 multiplies by 245 / 10, a total of 42 by 11 / 10. The checks above
    // keep the index within 0 to 11.
    if (total >= 42) odds = odds * (total_correction[53 - total] + 10) / 10;

    int c = 0;
    // A need of 9 counts once and one of 8 or less twice. The more undemanding stats there are,
    // the smaller the weight w, down to 0 from a count of 10.
    for (int d : need) c += (d < 10) + (d < 9);
    int64_t w = 400;
    if (c >= 10) w = 0;
    else if (c >= 8) w = 10;
    else if (c >= 6) w = 50;
    else if (c == 5) w = 150;
    int64_t spread = w;
    for (int d : need) {
        // Handled apart because the formula for needs from 7 to 11 would divide by zero here. That
        // formula adds all of w for 11, half for 10 and a fifth for 7.
        if (d == 12) spread += 4 * w;
        else if (d >= 7) spread += w / (12 - d);
    }
    odds = odds * (spread + 100) / 100;
    const int64_t n = odds / 10;
    if (n > 200000) return -1;
    if (colour) {
        // The colours change after 50, 500, 5000, 25000 and 100000, so one in 55 is light green.
        if (n < 51) *colour = COLOR_GREEN;
        else if (n < 501) *colour = COLOR_LIGHT_GREEN;
        else if (n < 5001) *colour = COLOR_WHITE;
        else if (n < 25001) *colour = COLOR_YELLOW;
        else if (n <= 100000) *colour = COLOR_ORANGE;
        else *colour = COLOR_LIGHT_RED;
    }
    return n;
}

// Rolls the hit point table, age, height and weight, then builds the background text and the
// social class. Sex and race must be set, and it must run before roll_starting_gold, which uses
// the social class.
void roll_body_and_background()
{
    request_input_flush(0);
    roll_hit_point_table();
    const race_record& race = race_of_player();
    player->age = static_cast<int16_t>(race.base_age + random_below(race.age_mod + 1));
    const bool male = player->sex == 1;
    const int32_t base_h = male ? race.male_height : race.female_height;
    const int32_t mod_h = male ? race.male_height_mod : race.female_height_mod;
    const int32_t base_w = male ? race.male_weight : race.female_weight;
    const int32_t mod_w = male ? race.male_weight_mod : race.female_weight_mod;
    player->height = random_normal(base_h, mod_h);
    const int64_t h = player->height;
    // The base weight is scaled by the square of the height ratio before it is varied: a base of
    // 180 at height 72 becomes 180 * 78 * 78 / (72 * 72) = 211 for a height of 78. Because h is 64
    // bits wide, so is the product.
    player->weight = random_normal(static_cast<int32_t>(base_w * h * h / (base_h * base_h)), mod_w);

    int social = 1 + random_below(4);
    std::string text;
    int chart = background_start_chart[player->race < RACE_COUNT ? player->race : 0];
    while (chart != 0) {
        const int r = random_below(100);
        const background_chart_entry* row = nullptr;
        for (const background_chart_entry& e : background_chart) {
            // Charts keep rising limits, so the first row that reaches the roll is the right one.
            // r + 1 turns 0 to 99 into 1 to 100: r = 10 in chart 1 means 11 and takes the row
            // ending at 20.
            if (e.chart == chart && e.roll >= r + 1) {
                row = &e;
                break;
            }
        }
        if (!row) break;
        text += row->text;
        // Bonuses count from 50. A first child (50) of a Serf (65) who was well liked (60) adds 0
        // + 15 + 10 to the starting 1 to 4, which gives 26 to 29.
        social += row->bonus - 50;
        chart = row->next;
    }
    player->social_class = static_cast<int16_t>(std::clamp(social, 1, 100));

    const size_t first = text.find_first_not_of(' ');
    // Text without any other character must be handled apart, since substr throws for the npos
    // that the search then returns.
    text = first == std::string::npos ? std::string() : text.substr(first);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Cut to the record's size with room for the terminator.
    copy_bounded(player->background_text, text.c_str(), BACKGROUND_TEXT_SIZE);
}

// Gold grows with social class and falls for stats above 18, so strong characters start poorer;
// charisma is the exception and adds gold. Class 50 gives 350 to 400, and a strength of 28 (18/10)
// takes 200 off. It needs the stats and social class of the current roll.
void roll_starting_gold()
{
    int32_t gold = 5 * player->social_class + 100 + random_below(51);
    for (int s = 0; s < STAT_COUNT; s++) {
        const int above = birth_adjusted_stats[s] - 18;
        if (above <= 0) continue;
        gold += (s == STAT_CHR ? 20 : -20) * above;
    }
    // High stats can push the sum below zero, so 75 is the least anyone starts with.
    gold = std::max(gold, 75);
    player->gold = gold;
    player->gold_at_birth = static_cast<int16_t>(std::min<int32_t>(gold, INT16_MAX));
    player->power = 1;
    player->unspent_exp = 3;
    player->pending_redraw |= pending_redraw.exp;
}

// Rolls the character and shows it until the player accepts (true) or wants to start over (false).
// With quick, the record already holds a character, and the first pass shows it without rolling.
// Sex and race must be set by the caller.
bool roll_character_stats(bool quick)
{
    static constexpr const char* accept_line = "['r' to reroll, 'S' to restart, or Return to accept]";
    bool minimums_known = false;
    if (!quick) {
        birth_rolls = 0;
        birth_stat_successes.fill(0);
        if (option_on(option_id::birth_autoroll)) {
            ask_minimums();
            minimums_known = true;
        }
    }
    bool roll = !quick;
    for (;;) {
        if (roll) {
            // Minimums are known only if they were asked in this call, so a reroll from a quick
            // start cannot run against values left from an earlier character.
            if (minimums_known && option_on(option_id::birth_autoroll)) {
                run_autoroller();
            } else {
                roll_base_stats();
            }
            // The order matters: gold depends on the stats rolled above and on the social class
            // set by this call.
            roll_body_and_background();
            roll_starting_gold();
            roll = false;
        }
        // Run for a quick start as well, since quick_start fills in the rolled values but not
        // those calculated from them.
        settle_derived_values();

        bool again = false;
        while (!again) {
            draw_character_sheet(0);
            put_centered(COLOR_WHITE, accept_line, 23);
            const uint8_t k = static_cast<uint8_t>(read_key(0));
            switch (k) {
            case 'Q':
            case 'q':
                quit_creation();
            case 'S':
            case 's':
                return false;
            case KEY_ESCAPE:
            case '\r':
            case '\n':
                // A quick start keeps the roll count that was copied from the previous character.
                if (!quick) player->birth_roll_count = birth_rolls;
                return true;
            case 'r':
            case ' ':
                // The space bar rerolls only an ordinary character; in a quick start it just
                // redraws, so the previous character is given up only for 'r'.
                if (quick && k == ' ') break;
                // From here on this is an ordinary manual character: the autoroller is turned off
                // because its minimums were not asked.
                if (quick) {
                    quick = false;
                    set_option(option_id::birth_autoroll, false);
                }
                roll = true;
                again = true;
                break;
            case '?':
                show_context_help();
                break;
            default:
                bell_with_message("Illegal command!");
                break;
            }
        }
    }
}

namespace {

constexpr const char* quick_start_line = "  *) Quick-start based on previous character     ";

void draw_birth_frame(bool quick_offered) {
    terminal_clear();
    char title[64];
    format_bounded(title, sizeof title, "Create a %s Character", program_name);
    put_centered(COLOR_WHITE, title, 0);
    put_text("Type   :", 3, 1);
    put_text("Gender :", 4, 1);
    put_text("Race   :", 5, 1);
    if (quick_offered) put_text_colored(COLOR_WHITE, quick_start_line, 20, 1);
    put_text_colored(COLOR_WHITE, "  =) Birth options    L) Load another character   ", 21, 1);
    put_text_colored(COLOR_WHITE, "  S) Start over       Q) Quit the game           ", 22, 1);
    put_text_colored(COLOR_WHITE, "ESC) Go back          ?) On-line help            ", 23, 1);
}

// Rows 6..19 for the gender (0) or race (1) stage.
void draw_birth_stage(int stage, bool quick_offered) {
    for (int row = 6; row <= 19; row++) clear_row(row);
    // Drawn after the rows are cleared, since its heading stands on row 19, which the loop above
    // wipes.
    show_birth_option_summary();
    const int count = stage == 0 ? SEX_COUNT : RACE_COUNT;
    set_cursor_position(7, 0);
    show_centered_paragraph(COLOR_WHITE,
                            stage == 0 ? "Males weigh slightly more than females, but otherwise your character's "
                                         "gender has no significant gameplay effects."
                                       : "Your race determines various intrinsic factors and bonuses.",
                            0, 80);
    for (int i = 0; i < count; i++) {
        // Listing the entries leaves the player's sex or race at the last one, so the record holds
        // the real choice only after run_birth_screens writes it.
        if (stage == 0) player->sex = static_cast<uint8_t>(i);
        else player->race = static_cast<uint8_t>(i);
        bind_player_table_rows();
        const char* name = stage == 0 ? sex_table[i].name : race_table[i].name;
        char entry[64];
        format_bounded(entry, sizeof entry, "%c%c %s", static_cast<char>('a' + i), ')', name);
        // Five entries to a row, 15 columns apart: entry 7, letter h, goes to row 11, column 32.
        put_text(entry, 10 + i / 5, 15 * (i % 5) + 2);
    }
    char choose[64];
    if (stage == 0) format_bounded(choose, sizeof choose, "%c-%c) Choose a gender", 'a', static_cast<char>('a' + count - 1));
    else format_bounded(choose, sizeof choose, "%c-%c) Choose a race  ", 'a', static_cast<char>('a' + count - 1));
    char line[128];
    // While a quick start is offered, '*' means that and not a random choice, so the line is
    // padded with blanks to cover the other wording.
    if (stage == 0 && quick_offered) format_bounded(line, sizeof line, "%s                             ", choose);
    else format_bounded(line, sizeof line, "%s  *) Choose at random        ", choose);
    put_text(line, 19, 2);
    set_cursor_position(stage == 0 ? 4 : 5, 10);
}

// Loads the previous character and keeps what the quick start reuses.
bool quick_start() {
    // The previous character is read from its savefile unless it is still here.
    if (!character_ready || player->hit_dice_size == 0) {
        if (!quick_start_load_hook) return false;
        reset_player_record(true);
        if (!quick_start_load_hook()) return false;
    }

    // A full copy is needed because the reset below zeroes the record it comes from. Only the
    // fields listed afterwards survive; anything else starts fresh, as for a new character.
    const player_record loaded = *player;
    reset_player_record(true);
    player->sex = loaded.sex;
    player->race = loaded.race;
    player->hit_dice_size = loaded.hit_dice_size;
    player->age = loaded.age;
    player->height = loaded.height;
    player->weight = loaded.weight;
    player->social_class = loaded.social_class;
    player->gold_at_birth = loaded.gold_at_birth;
    player->birth_roll_count = loaded.birth_roll_count;
    player->stat_rolled = loaded.stat_rolled;
    std::memcpy(player->background_text, loaded.background_text, sizeof player->background_text);
    player->level_hp_table = loaded.level_hp_table;
    if (!bind_player_table_rows()) return false;
    apply_character_mode_options();

    const race_record& race = race_of_player();
    // Stats go back to their birth rolls, without gains or losses from play, and
    // birth_adjusted_stats is refreshed because no roll does it here.
    for (int s = 0; s < STAT_COUNT; s++) {
        player->stat_perm[s] = player->stat_rolled[s];
        player->stat_now[s] = player->stat_rolled[s];
        player->stat_effective[s] = static_cast<int16_t>(adjust_stat_value(player->stat_rolled[s], race.stat_adj[s]));
        birth_adjusted_stats[s] = player->stat_effective[s];
    }
    player->hp_max = player->hit_dice_size;
    player->gold = player->gold_at_birth;
    player->unspent_exp = 3;
    player->power = 1;
    level_is_live = 0;
    return true;
}

// Adds a stack of 3 to 7 identified items to the pack. If the kind does not exist in the object
// data, nothing is added and the character starts without it.
void put_kit_object(uint8_t tval, uint8_t sval, bool light) {
    const int16_t kind = kind_index_of(tval, sval);
    if (kind == 0) return;
    object_entry o{};
    fill_object_from_kind(&o, kind);
    if (o.k_idx == 0) return;
    if (light) roll_object_magic(&o, 0, -2, false, false);
    o.quantity = static_cast<uint8_t>(3 + random_below(5));
    // Set after roll_object_magic so that this value stands: 2000, 2500, 3000 or 3500.
    if (light) o.pval1 = static_cast<int16_t>(2000 + 500 * random_below(4));
    set_kind_recognised(&o);
    set_object_identified(&o);
    put_into_pack(&o);
}

}  // namespace

// Gives an accepted character what it needs to begin: the log entry, kit, weather, food levels, an
// inn and stocked stores. Called once the name is known, as the birth line uses it, and after the
// roll, as food depends on the race.
void finish_new_character()
{
    // No game is in progress yet, so the lines go straight into the log.
    char born[128];
    format_bounded(born, sizeof born, "========= %s the %s is born ===========", player_settings.full_name,
                   race_name().c_str());
    log_message(" ", 0);
    log_message("  ", 0);
    log_message(born, 0);
    log_message("  ", 0);
    log_message(" ", 0);

    put_kit_object(TVAL_FOOD, SVAL_KIT_FOOD, false);
    put_kit_object(TVAL_LIGHT, SVAL_KIT_LIGHT, true);

    player->weather.fill(0);
    for (int i = 0; i < 10; i++) weather_change(0, 0, 0);

    const bool big = player->race == RACE_HALF_TROLL || player->race == RACE_GIANT;
    static constexpr std::array<int32_t, FOOD_LEVEL_COUNT> big_levels = {30000, 20000, 4000, 2000, 1000, 200};
    static constexpr std::array<int32_t, FOOD_LEVEL_COUNT> levels = {15000, 10000, 2000, 1000, 500, 100};
    player->food_levels = big ? big_levels : levels;
    // One below the second level: 9999 normally and 19999 for the two big races, whose levels are
    // all doubled.
    player->nourishment = player->food_levels[1] - 1;

    player->score_flags = 0;
    player->lives = 0;
    // player_settings is not part of the player record, so its reset does not clear these options.
    for (int n = CHEAT_OPTION_FIRST; n <= CHEAT_OPTION_LAST; n++) player_settings.options[n] = 0;

    // An inn number already in the range 1 to 10 is kept; the zero left by a reset is replaced by
    // a random one.
    if (player->inn < 1 || player->inn > 10) player->inn = static_cast<int16_t>(1 + random_below(10));
    for (int store = 0; store < STORE_COUNT; store++) {
        reset_store(store);
        store_restock(store, true);
    }
    player->title_group = 0;
}

// Returns true with a finished character in the player record, or false when the player wants to
// load another one instead. Each round of the outer loop starts from a wiped record, so starting
// over at any point needs only a continue. Quitting does not return.
bool run_birth_screens()
{
    static constexpr const char* confirm_line = "['Q' to quit, 'S' to start over, or any other key to continue]";
    // Each return below must pop what is pushed here, or the caller would keep the 25-row centred
    // layout.
    display_change(DISPLAY_PUSH_OFFSETS | DISPLAY_ROWS_25 | DISPLAY_CENTER_COLUMNS, 80, 0);
    for (;;) {
        // The level is left alone at this point; quick_start asks for the full reset when it is
        // used.
        reset_player_record(false);
        apply_character_mode_options();
        bool quick_offered = character_loaded != 0;
        draw_birth_frame(quick_offered);

        int stage = 0;
        bool accepted = false;
        bool restart = false;
        while (!accepted && !restart) {
            draw_birth_stage(stage, quick_offered);
            const uint8_t k = static_cast<uint8_t>(read_key(0));
            const int count = stage == 0 ? SEX_COUNT : RACE_COUNT;
            int choice = -1;
            switch (k) {
            case 'Q':
            case 'q':
                quit_creation();
            case 'S':
            case 's':
                restart = true;
                break;
            case KEY_ESCAPE:
                // Escape goes from race back to gender. On the gender screen it brings back a
                // withdrawn quick-start offer, but only if character_ready is set.
                if (stage > 0) {
                    stage--;
                } else if (character_ready && !quick_offered) {
                    quick_offered = true;
                    put_text_colored(COLOR_WHITE, quick_start_line, 20, 1);
                }
                break;
            case 'L':
            case 'l':
                display_change(DISPLAY_POP_OFFSETS, 0, 0);
                return false;
            case '=': {
                push_screen(true);
                toggle_option_page(4, "Birth/Difficulty Options", nullptr);
                pop_screen();
                break;
            }
            case '?':
                player->help_context = static_cast<uint8_t>(stage == 0 ? 10 : 11);
                show_context_help();
                break;
            case '*':
                if (quick_offered) {
                    // Both a failed load and a request to start over at the review lead to a
                    // restart, which wipes the partly filled record.
                    if (!quick_start() || !roll_character_stats(true)) restart = true;
                    else accepted = true;
                } else {
                    choice = random_below(count);
                }
                break;
            default:
                if (k >= 'a' && k < 'a' + count) choice = k - 'a';
                else bell_with_message(stage == 0 ? "Illegal gender!" : "Illegal race!");
                break;
            }
            // Nothing was chosen, or the stage is over; either way the loop condition decides, and
            // the stage is redrawn if it goes on.
            if (choice < 0 || accepted || restart) continue;

            if (stage == 0) {
                player->sex = static_cast<uint8_t>(choice);
                bind_player_table_rows();
                put_line_colored(COLOR_LIGHT_BLUE, format_static("%s", sex_table[choice].name), 4, 10);
            } else {
                player->race = static_cast<uint8_t>(choice);
                bind_player_table_rows();
                put_line_colored(COLOR_LIGHT_BLUE, format_static("%s", race_table[choice].name), 5, 10);
            }
            // A choice of one's own withdraws the quick start, so on the race screen '*' means a
            // random race.
            if (quick_offered) {
                quick_offered = false;
                clear_row(20);
            }
            if (stage == 0) {
                stage = 1;
                continue;
            }
            // The '?' key may have left the help number of the gender or race screen here, which
            // would not fit the rolling screens.
            player->help_context = 0;
            if (roll_character_stats(false)) accepted = true;
            else restart = true;
        }
        if (restart) continue;

        prompt_player_name();
        bool start_over = false;
        for (;;) {
            draw_character_sheet(0);
            put_centered(COLOR_WHITE, confirm_line, 23);
            const uint8_t k = static_cast<uint8_t>(read_key(0));
            if (k == 'Q' || k == 'q') quit_creation();
            // Q and S are the only special keys here; any other accepts the character as named.
            if (k == 'S' || k == 's') start_over = true;
            break;
        }
        if (start_over) continue;
        finish_new_character();
        display_change(DISPLAY_POP_OFFSETS, 0, 0);
        return true;
    }
}
