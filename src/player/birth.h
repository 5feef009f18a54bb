#pragma once
// Character creation: the record reset, rolling stats, hit points, body,
// background and gold, the autoroller, and the creation screens.

#include <array>
#include <cstdint>

#include "state/player_record.h"
#include "state/races.h"

// Clears the player record for a new character: every field zero, then the
// starting values that are not zero (luck 100, Normal mode); beginner_play is
// switched off and the table-row pointers are put back on row 0. The other
// options are kept, so birth options chosen before a restart survive it.
// The inventory, artifacts, quests, object-kind and race memories go too.
// With also_level the current level and the level seeds are cleared as well.
void reset_player_record(bool also_level);

// Rolls the six stats into stat_rolled, stat_perm and stat_now and fills
// birth_adjusted_stats.
void roll_base_stats();
// Fills level_hp_table from the race's hit die.
void roll_hit_point_table();
// The birth-option summary at the lower right of the creation screen.
void show_birth_option_summary();
// The stat rolling and acceptance loop; true when accepted, false to start over.
bool roll_character_stats(bool quick);
// The whole creation; true when a character was made, false when the player
// chose to load another character.
bool run_birth_screens();

// The rolled stats with the race's adjustment.
extern std::array<int16_t, STAT_COUNT> birth_adjusted_stats;
// The autoroller's minimums, per-stat successes and rolls over the creation.
extern std::array<int16_t, STAT_COUNT> birth_minimums;
extern std::array<int32_t, STAT_COUNT> birth_stat_successes;
extern int32_t birth_rolls;

// Names and descriptions by character_mode (0 Beginner, 2 Normal, 4 Ironman).
constexpr int CHARACTER_MODE_SLOTS = 5;
extern const std::array<const char*, CHARACTER_MODE_SLOTS> character_mode_names;
extern const std::array<const char*, CHARACTER_MODE_SLOTS> character_mode_descriptions;

// One fragment of the background charts.
struct background_chart_entry {
    const char* text;
    uint8_t roll;   // 1..100: taken for a draw of roll or less
    uint8_t chart;
    uint8_t next;   // 0 ends the walk
    uint8_t bonus;  // to the social class, 50 neutral
};
constexpr int BACKGROUND_CHART_ROWS = 147;
extern const std::array<background_chart_entry, BACKGROUND_CHART_ROWS> background_chart;
// The first chart of each race.
extern const std::array<uint8_t, RACE_COUNT> background_start_chart;

// The autoroller minimum typed as text: the parts around the first '/' added
// ("18/50" is 68); anything not a number, and negatives, count 0.
int parse_minimum_text(const char* text);
// How many adventurers of the character's race one in meets the minimums;
// -1 when the request is impossible. Its colour in *colour when not null.
int64_t birth_odds(const std::array<int16_t, STAT_COUNT>& minimums, uint8_t* colour);
// Steps of the roll kept apart for their callers and tests: hit points, age,
// height, weight, social class and background; then the starting gold.
void roll_body_and_background();
// The autoroller's screen and rolls: until every stat reaches birth_minimums,
// a key is pressed or 1,000,000 rolls have been made.
void run_autoroller();
void roll_starting_gold();
// What the character gets once named and confirmed: the log lines, the kit,
// weather, food levels, score and cheat flags, the inn and the stores.
void finish_new_character();

// Loads the previous character for the quick start; false on failure.
// Filled at start-up by the savefile code; unset, creation starts over.
extern bool (*quick_start_load_hook)();
