/*
 * Holds the game's fixed character data: learning rates, power levels, energy, blows, stat
 * adjustments, spell realms and label characters. Most tables start as a plain list that a
 * constexpr helper copies into a std::array of a required size, while energy, blows, deadliness
 * and the realms are assembled by small builder functions. Static assertions then test the
 * contents, so a bad edit to a tested table stops the build. The published arrays are const and
 * computed from constants, so readers share them without any set-up call.
 */
#include "state/char_tables.h"

#include "state/player_record.h"
#include "state/races.h"

#include <cstddef>
#include <iterator>

// Copies a listed table into its array, refusing a list of the wrong length
// (a short initialiser of std::array would quietly pad with zeros).
template <size_t N, typename T, size_t M>
static constexpr std::array<T, N> exactly(const T (&listed)[M]) {
    // M is deduced from the list and N is asked for by the caller, so one missing or extra number
    // fails here at compile time.
    static_assert(M == N, "table has the wrong number of entries");
    // The braces give every element a value first, which constexpr functions require before C++20.
    std::array<T, N> t{};
    for (size_t i = 0; i < N; i++) t[i] = listed[i];
    return t;
}

// Rows 27..35 are unused skills and learn at the normal rate.
static constexpr uint8_t race_rate_list[] = {
    // Human Elf Hobbit Gnome Dwarf Half-Orc Half-Troll Dunadan High-Elf Dark-Elf Giant
    10, 11, 12, 12, 10,  8,  9, 10, 10,  9, 11,  // Swordsmanship
    10, 13, 13, 12,  9,  9,  7, 10, 12, 13, 10,  // Clubbing
    10, 12, 14, 12,  8,  9,  9, 10, 11, 11, 10,  // Jousting
    10, 11, 11, 10, 10, 10, 10, 10, 10, 11, 13,  // Archery - Xbows
    10,  8,  9, 10, 14, 10, 13, 10,  8,  9, 13,  // Archery - Bows
    10, 10,  7, 10, 13, 10, 15, 10, 10, 10, 13,  // Archery - Slings
    10, 10,  8, 10, 12, 10,  8, 10,  9, 11, 10,  // Throwing
    10, 13, 15, 14,  9, 10,  9, 10, 12, 13,  7,  // Wrestling
    10,  9, 10, 10, 12, 13, 15, 10,  8, 11, 13,  // Karate
    10,  9, 11,  9, 11, 11, 12, 10, 10,  8, 10,  // Spellcasting
    10,  9, 10,  9, 10, 11, 11, 10,  9,  8, 10,  // Magical Power
    10,  9, 11,  8, 12, 12, 13, 10,  9,  9, 11,  // Wizardry
    10, 11, 11, 10,  8, 11, 11, 10, 11, 10, 12,  // Holy Alliance
    10,  8, 10, 10, 12, 15, 10, 10,  8, 14,  9,  // Nature Lore
    10, 11, 11,  9, 10,  9,  9, 10, 10,  9, 10,  // Blood Dominion
    10,  9, 11,  8, 10, 12, 16, 10,  9,  8, 11,  // Magical Device
    10, 10,  7, 10, 12, 10, 12, 10, 10,  9, 14,  // Burglary
    10,  9,  8,  9, 11, 11, 12, 10,  9,  8, 15,  // Perception
    10,  8,  7, 10, 15, 10, 13, 10,  8,  9, 15,  // Stealth
    10,  9,  7, 10, 10, 10, 12, 10, 10, 11, 13,  // Disarming
    10,  9,  8, 10, 10, 10, 20, 10,  9, 10, 15,  // Dodging
    10, 10,  8, 10,  8, 11, 12, 10,  9,  9, 11,  // Spell Resistance
    10, 12, 11, 11,  7, 10, 11, 10, 12,  8,  9,  // Weaponsmithing
    10, 10, 11, 11, 11, 11, 11, 10, 10,  8, 12,  // Bowmaking
    10, 12, 11, 11,  7, 10, 11, 10, 12, 11,  9,  // Armor Forging
    10, 11, 12,  8, 14, 13, 11, 10, 11, 10, 13,  // Alchemy
    10, 10, 13,  9, 11, 13, 13, 10, 10,  7, 13,  // Magical Infusion
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
};
// The checks below read this constexpr copy. The public array is only const, and a const object of
// class type can't be read in a constant expression.
static constexpr auto race_rate_rows = exactly<SKILL_TABLE_ROWS * RACE_RATE_COLUMNS>(race_rate_list);
// The initialiser is a constant expression, so the array is filled before any dynamic initialiser
// runs and other files may use it in theirs.
const std::array<uint8_t, SKILL_TABLE_ROWS * RACE_RATE_COLUMNS> race_skill_rates = race_rate_rows;
// A race number is used directly as a column, so a new race needs a new column in every row of the
// list.
static_assert(RACE_RATE_COLUMNS == RACE_COUNT, "one learning rate per race");

// Scans from the first entry after the defined skills to the end. With 27 skills and 11 races that
// is entries 297 to 395. A skill added to the defined count leaves this range and may then have
// its own rates.
static constexpr bool unused_rows_normal() {
    for (int i = DEFINED_SKILL_COUNT * RACE_RATE_COLUMNS; i < SKILL_TABLE_ROWS * RACE_RATE_COLUMNS; i++)
        if (race_rate_rows[i] != NORMAL_LEARNING_RATE) return false;
    return true;
}
static_assert(unused_rows_normal());

// Rows are skills and columns are races. Skill 1 with race 6 reads entry 1 * 11 + 6 = 17, which is
// 7. An index outside the table, negative ones included, gets the normal rate and never reaches
// the array.
uint8_t race_skill_rate(int skill, int race) {
    if (skill < 0 || skill >= SKILL_TABLE_ROWS || race < 0 || race >= RACE_RATE_COLUMNS)
        return NORMAL_LEARNING_RATE;
    return race_skill_rates[skill * RACE_RATE_COLUMNS + race];
}

// There are 101 entries, so 100 is a valid index: entry 0 is 0, entry 10 is 105 and entry 100 is
// 2850000. From entry 55, 36000, the values no longer fit a signed 16-bit integer.
static constexpr int32_t power_list[] = {
    0, 5, 10, 17, 25, 35, 45, 55, 70, 85,
    105, 125, 150, 180, 215, 255, 300, 345, 400, 460,
    530, 600, 700, 800, 900, 1025, 1150, 1300, 1450, 1600,
    1800, 2050, 2300, 2600, 2950, 3300, 3750, 4225, 4750, 5350,
    6050, 6800, 7700, 8700, 9750, 11000, 12350, 13900, 15700, 17700,
    19900, 22500, 25250, 28500, 32000, 36000, 40500, 45750, 51250, 57750,
    65000, 73125, 82250, 92500, 104000, 117000, 131500, 148000, 166000, 187000,
    210000, 235000, 264000, 295000, 330000, 369000, 410000, 455000, 505000, 560000,
    620000, 685000, 757500, 837500, 925000, 1017500, 1117500, 1225000, 1337500, 1455000,
    1577500, 1700000, 1825000, 1950000, 2075000, 2200000, 2325000, 2450000, 2575000, 2700000,
    2850000,
};
static constexpr auto power_rows = exactly<POWER_LEVEL_ROWS>(power_list);
// Equal neighbours fail as well as falling ones, so no value appears twice and the order of rows
// is the order of values. A list of one entry or none passes.
static constexpr bool strictly_rising(const int32_t* v, int n) {
    for (int i = 1; i < n; i++)
        if (v[i] <= v[i - 1]) return false;
    return true;
}
static_assert(strictly_rising(power_rows.data(), POWER_LEVEL_ROWS));
const std::array<int32_t, POWER_LEVEL_ROWS> power_level_table = power_rows;

// A band stores only where it starts. Its end comes from the next entry, so the list must stay
// sorted by first_speed.
struct energy_band {
    uint8_t first_speed;
    uint8_t energy;  // 0: speed - 100
};

// Each band runs from its first speed up to the next band's.
static constexpr energy_band energy_bands[] = {
    {0, 1},    {70, 2},   {87, 3},   {95, 4},   {100, 5},  {103, 6},  {105, 7},
    {107, 8},  {109, 9},  {110, 0},  {136, 36}, {138, 37}, {140, 38}, {142, 39},
    {144, 40}, {147, 41}, {150, 42}, {153, 43}, {156, 44}, {160, 45}, {165, 46},
    {170, 47}, {175, 48}, {180, 49},
};

// Expands the bands into one entry per speed. The first band must start at 0, since speeds before
// it would keep energy 0. Speeds 100 to 102 all get 5, and speed 137 gets 36 because the next band
// starts at 138.
static constexpr std::array<uint8_t, ENERGY_TABLE_SIZE> build_energy_table() {
    std::array<uint8_t, ENERGY_TABLE_SIZE> t{};
    constexpr size_t bands = std::size(energy_bands);
    for (size_t b = 0; b < bands; b++) {
        // The last band has no successor, so it runs to the end of the table, and the test must
        // come before the read of b + 1.
        int last = b + 1 < bands ? energy_bands[b + 1].first_speed - 1 : ENERGY_TABLE_SIZE - 1;
        // The marker 0 selects the formula: speed 110 gives 10 and speed 135 gives 35, which joins
        // the 9 before and the 36 after. The formula suits only speeds above 100, since a lower
        // one would wrap in uint8_t.
        for (int speed = energy_bands[b].first_speed; speed <= last; speed++)
            t[speed] = energy_bands[b].energy != 0 ? energy_bands[b].energy : static_cast<uint8_t>(speed - 100);
    }
    return t;
}
// Forces the builder to run at compile time, where a write past the table's end is an error in the
// build instead of a stray write.
static constexpr std::array<uint8_t, ENERGY_TABLE_SIZE> energy_rows = build_energy_table();
const std::array<uint8_t, ENERGY_TABLE_SIZE> player_energy_table = energy_rows;

// Twelve rows of twelve. Values never fall along a row or down a column, from 2 in the first
// corner to 6 in the last, so a higher index on either axis never costs a blow.
static constexpr uint8_t blows_list[] = {
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3,
    2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4,
    2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4,
    2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
    2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 4,
    2, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 5,
    2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5,
    2, 2, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5,
    2, 2, 3, 3, 4, 4, 4, 4, 5, 5, 5, 6,
    2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6,
    2, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6,
};

static constexpr std::array<std::array<uint8_t, BLOWS_TABLE_SIZE>, BLOWS_TABLE_SIZE> build_blows_table() {
    // The flat list is measured first, then cut into rows: row 2, column 11 comes from entry 2 *
    // 12 + 11 = 35, which is 4.
    constexpr auto flat = exactly<BLOWS_TABLE_SIZE * BLOWS_TABLE_SIZE>(blows_list);
    std::array<std::array<uint8_t, BLOWS_TABLE_SIZE>, BLOWS_TABLE_SIZE> t{};
    for (int row = 0; row < BLOWS_TABLE_SIZE; row++)
        for (int col = 0; col < BLOWS_TABLE_SIZE; col++) t[row][col] = flat[row * BLOWS_TABLE_SIZE + col];
    return t;
}
const std::array<std::array<uint8_t, BLOWS_TABLE_SIZE>, BLOWS_TABLE_SIZE> blows_table = build_blows_table();

// The steps shrink from 5 at the start to about 2 near the end: entry 1 is 5, entry 30 is 99 and
// entry 100 is 253.
static constexpr std::array<uint8_t, DEADLINESS_TABLE_SIZE> build_deadliness_table() {
    constexpr uint8_t listed[] = {
        0, 5, 10, 14, 18, 22, 26, 30, 33, 36, 39, 42, 45,
        48, 51, 54, 57, 60, 63, 66, 69, 72, 75, 78, 81, 84,
        87, 90, 93, 96, 99, 102, 104, 107, 109, 112, 114, 117, 119,
        122, 124, 127, 129, 132, 134, 137, 139, 142, 144, 147, 149, 152,
        154, 157, 159, 162, 164, 167, 169, 172, 174, 176, 178, 180, 182,
        184, 186, 188, 190, 192, 194, 196, 198, 200, 202, 204, 206, 208,
        210, 212, 214, 216, 218, 220, 222, 224, 226, 228, 230, 232, 234,
        236, 238, 240, 242, 244, 246, 248, 250, 251, 253, 255,
    };
    static_assert(std::size(listed) == 102, "entries 0..101 are listed, the rest are 255");
    std::array<uint8_t, DEADLINESS_TABLE_SIZE> t{};
    // Entry 101 already holds 255, the most a uint8_t can carry, so the table stays level from
    // there on.
    for (size_t i = 0; i < t.size(); i++) t[i] = i < std::size(listed) ? listed[i] : 255;
    return t;
}
const std::array<uint8_t, DEADLINESS_TABLE_SIZE> deadliness_percent_table = build_deadliness_table();

// Stays 0 up to index 6 and reaches its top, 11, at index 30. That is also the last valid row or
// column of blows_table, so a larger value here would no longer fit as an index there.
static constexpr uint8_t stat_adj_blows_dex_list[] = {
    0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
    2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11, 11, 11, 11, 11, 11,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_blows_dex = exactly<STAT_TABLE_SIZE>(stat_adj_blows_dex_list);
// Index plus 3 up to index 14, then 20 at index 15 and ten more per step, ending at 240. Two more
// such steps would pass the uint8_t limit of 255.
static constexpr uint8_t stat_adj_blows_str_list[] = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 30, 40, 50,
    60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_blows_str = exactly<STAT_TABLE_SIZE>(stat_adj_blows_str_list);
// Gives nothing up to index 10. From index 22 on, the value is the index less 17, so index 37
// gives 20.
static constexpr uint8_t stat_adj_martial_arts_list[] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3,
    3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_martial_arts = exactly<STAT_TABLE_SIZE>(stat_adj_martial_arts_list);
// Flat at 128 for indexes 4 to 11, lower before and higher after. The type must stay unsigned: an
// int8_t would turn 128 and above negative.
static constexpr uint8_t stat_adj_hitpoints_list[] = {
    123, 125, 126, 127, 128, 128, 128, 128, 128, 128, 128, 128, 129, 129, 130, 131, 132, 132, 132,
    132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 146, 148, 150, 152, 153, 153,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_hitpoints = exactly<STAT_TABLE_SIZE>(stat_adj_hitpoints_list);
// Rises in uneven steps from 0, which lasts up to index 10, to 9 at index 35. The final three
// entries are equal.
static constexpr uint8_t stat_adj_recovery_list[] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
    2, 3, 3, 3, 3, 3, 4, 4, 5, 6, 6, 7, 7, 8, 8, 8, 9, 9, 9,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_recovery = exactly<STAT_TABLE_SIZE>(stat_adj_recovery_list);
// Grows by 2 per step between indexes 19 and 25, from 14 to 26, then more slowly to 40 at index
// 35, where it stops.
static constexpr uint8_t stat_adj_digging_list[] = {
    0, 0, 1, 2, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 10, 11, 12,
    14, 16, 18, 20, 22, 24, 26, 27, 28, 30, 31, 33, 34, 36, 37, 38, 40, 40, 40,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_digging = exactly<STAT_TABLE_SIZE>(stat_adj_digging_list);
// The first fifteen values equal those of stat_adj_blows_str, then this table climbs far more
// slowly. It gains 5 per step from index 24 to 34, then jumps from 90 to 100.
static constexpr uint8_t stat_adj_weapon_weight_list[] = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 23,
    25, 27, 30, 33, 36, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 100, 100, 100,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_weapon_weight = exactly<STAT_TABLE_SIZE>(stat_adj_weapon_weight_list);
// Stops at 30 from index 30 on, so a higher index adds nothing. Repeats such as 27 at indexes 26
// and 27 are level steps, not gaps.
static constexpr uint8_t stat_adj_carry_weight_list[] = {
    6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 15, 16, 16, 17, 17, 18, 18, 19, 19,
    20, 21, 22, 23, 24, 25, 26, 27, 27, 28, 29, 30, 30, 30, 30, 30, 30, 30, 30,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_carry_weight = exactly<STAT_TABLE_SIZE>(stat_adj_carry_weight_list);
// Flat at 128 for indexes 5 to 12. The climb doubles after index 26: that entry is 141, the next
// 143, and index 37 gives 163.
static constexpr uint8_t stat_adj_to_hit_list[] = {
    113, 118, 122, 125, 127, 128, 128, 128, 128, 128, 128, 128, 128, 129, 130, 131, 132, 132, 133,
    134, 135, 136, 137, 138, 139, 140, 141, 143, 145, 147, 149, 151, 153, 155, 157, 159, 161, 163,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_to_hit = exactly<STAT_TABLE_SIZE>(stat_adj_to_hit_list);
// Flat at 128 for indexes 4 to 12, then mostly one more per step. The last step adds 2, so index
// 37 gives 153.
static constexpr uint8_t stat_adj_deadliness_list[] = {
    120, 124, 126, 127, 128, 128, 128, 128, 128, 128, 128, 128, 128, 129, 130, 131, 132, 132, 133,
    134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 153,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_deadliness = exactly<STAT_TABLE_SIZE>(stat_adj_deadliness_list);
// Goes from 126 straight to 128 at index 3 to 4, so 127 never occurs. The upper half gains only 13
// in all, from 130 to 143.
static constexpr uint8_t stat_adj_armour_list[] = {
    116, 121, 124, 126, 128, 128, 128, 128, 128, 128, 128, 128, 129, 129, 129, 130, 130, 130, 130,
    130, 131, 131, 131, 132, 133, 134, 135, 136, 137, 137, 138, 139, 140, 141, 142, 143, 143, 143,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_armour = exactly<STAT_TABLE_SIZE>(stat_adj_armour_list);
// The narrowest gain above 128 among the tables that rest there: the top is 138, reached at index
// 35.
static constexpr uint8_t stat_adj_disarm_list[] = {
    116, 121, 125, 127, 128, 128, 128, 128, 128, 128, 129, 129, 129, 130, 130, 131, 132, 132, 132,
    133, 133, 133, 134, 134, 135, 136, 136, 136, 136, 136, 137, 137, 137, 137, 137, 138, 138, 138,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_disarm = exactly<STAT_TABLE_SIZE>(stat_adj_disarm_list);
// Only index 4 holds 128, and the long level stretch, indexes 5 to 11, is at 129. From index 24
// the value is the index plus 110.
static constexpr uint8_t stat_adj_save_list[] = {
    119, 123, 126, 127, 128, 129, 129, 129, 129, 129, 129, 129, 130, 130, 130, 131, 131, 131, 131,
    131, 132, 132, 133, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_save = exactly<STAT_TABLE_SIZE>(stat_adj_save_list);
// Has the longest stretch at 128, indexes 4 to 14, so eleven different indexes give the same
// value.
static constexpr uint8_t stat_adj_device_list[] = {
    110, 118, 122, 125, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 129, 129, 129, 129,
    130, 130, 130, 131, 131, 132, 133, 134, 135, 136, 137, 138, 138, 139, 140, 141, 142, 143, 143,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_device = exactly<STAT_TABLE_SIZE>(stat_adj_device_list);
// Falls as the index rises, unlike the tables above: 140 at index 0, 100 at index 15 and 80 at
// index 37.
static constexpr uint8_t stat_adj_prices_list[] = {
    140, 135, 132, 127, 123, 120, 118, 116, 114, 112, 110, 108, 106, 104, 102, 100, 99, 99, 98,
    98, 97, 97, 96, 96, 95, 94, 94, 93, 92, 91, 90, 89, 88, 87, 85, 83, 81, 80,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_prices = exactly<STAT_TABLE_SIZE>(stat_adj_prices_list);
// Also falling, and steepest at the low end: 248, 203, 168. From index 7 to 36 the value is 141
// less the index, so index 13 gives 128.
static constexpr uint8_t stat_adj_spell_fail_list[] = {
    248, 203, 168, 158, 144, 138, 136, 134, 133, 132, 131, 130, 129, 128, 127, 126, 125, 124, 123,
    122, 121, 120, 119, 118, 117, 116, 115, 114, 113, 112, 111, 110, 109, 108, 107, 106, 105, 103,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_spell_fail = exactly<STAT_TABLE_SIZE>(stat_adj_spell_fail_list);
// Zero for the first four indexes, then 5 at index 4 with no smaller values between. Up to index
// 18 the value is the index plus 1, and after that the steps widen.
static constexpr uint8_t stat_adj_mana_list[] = {
    0, 0, 0, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    21, 23, 26, 29, 33, 37, 41, 45, 50, 55, 60, 65, 70, 74, 78, 81, 84, 87, 90,
};
const std::array<uint8_t, STAT_TABLE_SIZE> stat_adj_mana = exactly<STAT_TABLE_SIZE>(stat_adj_mana_list);

// Warrior slots: nothing to cast at any level.
static constexpr std::array<spell_record, REALM_SPELL_SLOTS> no_realm_spells() {
    std::array<spell_record, REALM_SPELL_SLOTS> s{};
    // These slots hold level 99 and number 0, unlike the empty slots of the other realms with 255
    // and running numbers. realm_spells_sound starts at realm 1 and doesn't test them.
    for (spell_record& r : s) r = {0, 99, 0, 0, 0, ""};
    return s;
}

// The spells of each realm by index: number, level, mana (255: computed by
// the spell), base failure, first-cast experience factor, name.
static constexpr spell_record wizard_spell_rows[] = {
    {0, 1, 2, 20, 0, "Magic Missile"},
    {1, 1, 2, 20, 0, "Detect Monsters"},
    {2, 3, 2, 20, 0, "Phase Door"},
    {3, 6, 3, 20, 0, "Light Area"},
    {4, 6, 3, 20, 0, "Bar Door"},
    {5, 8, 3, 25, 0, "Cure Light Wounds"},
    {6, 10, 4, 35, 0, "Detect Doors and Stairs"},
    {7, 11, 4, 25, 0, "Stinking Cloud"},
    {8, 12, 2, 25, 0, "Confuse Monster"},
    {9, 14, 4, 25, 0, "Spear of Light"},
    {10, 18, 255, 25, 1, "Wonder"},
    {11, 20, 5, 25, 1, "Teleport Self"},
    {12, 22, 3, 25, 1, "Blink Away"},
    {13, 24, 3, 25, 1, "Sleep Monster"},
    {14, 26, 5, 25, 2, "Sound Blast"},
    {15, 28, 6, 25, 2, "Fireflash"},
    {16, 30, 6, 25, 2, "Magic Disarm"},
    {17, 32, 3, 25, 2, "Slow Monster"},
    {18, 34, 6, 30, 3, "Fire Bolt"},
    {19, 36, 5, 35, 3, "Polymorph"},
    {20, 38, 8, 35, 3, "Identify"},
    {21, 40, 4, 30, 3, "Evasion"},
    {22, 42, 2, 30, 4, "Tap Magical Energy"},
    {23, 46, 8, 35, 4, "Elemental Protection"},
    {24, 46, 10, 30, 4, "Cone of Cold"},
    {25, 50, 6, 35, 4, "Detect Enchantment"},
    {26, 54, 12, 30, 5, "Haste Self"},
    {27, 60, 14, 30, 6, "Wall of Fire"},
    {28, 70, 20, 30, 9, "Chromatic Burst"},
    {29, 50, 5, 25, 4, "Frighten Monster"},
    {30, 54, 10, 25, 5, "Cloaking"},
    {31, 60, 12, 25, 8, "Mass Confusion"},
    {32, 66, 22, 25, 12, "Chaos Cloud"},
    {33, 72, 255, 25, 20, "Blinding and Befuddlement"},
    {34, 54, 8, 25, 6, "Door Creation"},
    {35, 60, 10, 25, 8, "Stair Creation"},
    {36, 62, 11, 25, 9, "Dancing Feet"},
    {37, 64, 13, 25, 11, "Teleport Other"},
    {38, 68, 13, 25, 16, "Teleport Level"},
    {39, 70, 10, 25, 20, "Phase Warp"},
    {40, 74, 22, 25, 25, "Word of Recall"},
    {41, 58, 12, 30, 10, "Detection"},
    {42, 64, 14, 30, 15, "Magic Shield"},
    {43, 68, 16, 30, 25, "Aura of Frost"},
    {44, 68, 16, 30, 25, "Aura of Fire"},
    {45, 78, 25, 35, 22, "Foes a-Phasing"},
    {46, 88, 20, 35, 45, "Wizardly Enhancement"},
    {47, 70, 15, 30, 22, "Arc of Force"},
    {48, 74, 40, 30, 25, "Call Destruction"},
    {49, 82, 23, 30, 30, "Plasma Vortex"},
    {50, 86, 13, 30, 42, "Rift"},
    {51, 90, 27, 30, 52, "Mana Storm"},
    {52, 94, 255, 30, 65, "Prismatic Armageddon"},
};
// Numbers start at 64, one realm's worth of slots after the Wizard's. Levels drop where a new book
// begins: number 93 has level 75 and number 94, at index 30, has level 52. No row here has a
// computed cost.
static constexpr spell_record priest_spell_rows[] = {
    {64, 1, 2, 20, 0, "Detect Evil"},
    {65, 1, 2, 20, 0, "Cure Minor Wounds"},
    {66, 3, 2, 20, 0, "Bless"},
    {67, 4, 2, 25, 0, "Boldness"},
    {68, 6, 2, 20, 0, "Radiance"},
    {69, 7, 3, 15, 0, "Spiritual Hammer"},
    {70, 8, 3, 30, 0, "Detect Doors and Stairs"},
    {71, 10, 3, 20, 0, "Scare Monster"},
    {72, 11, 4, 20, 0, "Dispel Poison"},
    {73, 13, 4, 25, 0, "Blink"},
    {74, 14, 4, 25, 0, "Sense Invisible"},
    {75, 16, 4, 25, 0, "Shining Spear"},
    {76, 18, 4, 25, 1, "Scan Object"},
    {77, 20, 5, 30, 1, "Sustenance"},
    {78, 22, 7, 30, 2, "Orb of Draining"},
    {79, 24, 7, 35, 1, "Sense Surroundings"},
    {80, 26, 7, 25, 2, "Remove Curse"},
    {81, 28, 4, 30, 2, "Resist Heat and Cold"},
    {82, 30, 4, 25, 2, "Turn Evil"},
    {83, 33, 8, 25, 3, "Cure Major Wounds"},
    {84, 35, 5, 30, 4, "Prayer"},
    {85, 38, 7, 30, 3, "Protection from Evil"},
    {86, 40, 8, 30, 4, "Exorcism"},
    {87, 44, 10, 30, 4, "Dispel Evil"},
    {88, 48, 11, 30, 3, "Divine Light"},
    {89, 50, 1, 30, 4, "Meditation"},
    {90, 58, 12, 30, 5, "Portal"},
    {91, 60, 22, 30, 6, "Heal"},
    {92, 69, 30, 40, 15, "Glyph of Warding"},
    {93, 75, 30, 35, 22, "Holy Word"},
    {94, 52, 5, 30, 8, "Unbarring Ways"},
    {95, 52, 5, 30, 8, "Untrapping Chant"},
    {96, 56, 6, 30, 9, "Eyes Undeceivable"},
    {97, 56, 6, 30, 9, "Unveil Traps"},
    {98, 72, 20, 30, 15, "Light Chambers"},
    {99, 84, 50, 35, 35, "Clairvoyance"},
    {100, 54, 12, 25, 9, "Holy Lance"},
    {101, 54, 17, 30, 9, "Concentrate Light"},
    {102, 58, 20, 30, 13, "Banishment"},
    {103, 64, 20, 30, 19, "Judgment"},
    {104, 78, 24, 35, 32, "Starburst"},
    {105, 60, 8, 25, 11, "Resist Ethereal"},
    {106, 62, 18, 30, 13, "Perception"},
    {107, 64, 18, 40, 15, "Self Knowledge"},
    {108, 70, 30, 40, 22, "Dispel Curse"},
    {109, 72, 18, 40, 27, "Holy Aura"},
    {110, 80, 60, 50, 35, "Restoration"},
    {111, 80, 60, 50, 35, "Remembrance"},
    {112, 76, 13, 30, 32, "Sacred Shield"},
    {113, 76, 25, 30, 32, "Life"},
    {114, 82, 24, 40, 37, "Word of Destruction"},
    {115, 86, 25, 32, 45, "Smite Evil"},
    {116, 86, 23, 32, 45, "Annihilation"},
    {117, 96, 30, 25, 75, "Call on Varda"},
};
// Index 0 is number 128. The rows with mana 255 sit at indexes 22, 23 and 26, so moving one means
// changing the pairs in computed_costs_exact too.
static constexpr spell_record druid_spell_rows[] = {
    {128, 1, 2, 20, 0, "Lightning Spark"},
    {129, 1, 2, 20, 0, "Sense Life"},
    {130, 3, 2, 20, 0, "Minor Healing"},
    {131, 6, 3, 20, 0, "Song of Morning"},
    {132, 8, 3, 20, 0, "Sustain Self"},
    {133, 10, 3, 22, 0, "Blink"},
    {134, 11, 4, 22, 0, "Regain Health"},
    {135, 12, 4, 22, 0, "Frost Bolt"},
    {136, 14, 4, 22, 0, "Ray of Sunlight"},
    {137, 16, 4, 22, 0, "Turn Stone to Mud"},
    {138, 18, 3, 22, 1, "Sleep Creature"},
    {139, 19, 5, 22, 1, "Purge Poison"},
    {140, 21, 6, 22, 1, "Detect Traps/Doors"},
    {141, 22, 6, 25, 1, "Snuff Small Life"},
    {142, 24, 7, 25, 1, "Ignite Blaze"},
    {143, 26, 2, 25, 2, "Change Weather"},
    {144, 28, 7, 25, 2, "Form of the Goat"},
    {145, 30, 9, 25, 2, "Sense Area"},
    {146, 32, 7, 25, 3, "Poison Bolt"},
    {147, 34, 9, 25, 3, "Resist Elements"},
    {148, 36, 9, 30, 3, "Acid Blast"},
    {149, 39, 10, 30, 4, "Wither Foe"},
    {150, 44, 255, 30, 4, "Blizzard"},
    {151, 46, 255, 30, 4, "Fireball"},
    {152, 50, 14, 40, 5, "Form of the Bear"},
    {153, 54, 1, 30, 6, "Natural Vitality"},
    {154, 58, 255, 30, 7, "Chain Lightning"},
    {155, 62, 16, 40, 8, "Detect All"},
    {156, 66, 16, 35, 9, "Identify"},
    {157, 74, 24, 35, 14, "Thunderclap"},
    {158, 30, 4, 40, 7, "Form of the Mouse"},
    {159, 36, 9, 40, 10, "Form of the Hound"},
    {160, 46, 12, 40, 15, "Form of the Cheetah"},
    {161, 56, 18, 40, 20, "Form of the Lion"},
    {162, 82, 29, 45, 30, "Form of the Dragon"},
    {163, 60, 8, 40, 20, "Hold Weather"},
    {164, 66, 9, 38, 22, "Summer's Gaze"},
    {165, 66, 9, 38, 22, "Winter's Grip"},
    {166, 72, 9, 37, 25, "Drought"},
    {167, 72, 9, 37, 25, "Deluge"},
    {168, 76, 9, 35, 27, "Wind Songs"},
    {169, 76, 9, 35, 27, "Still Winds"},
    {170, 70, 20, 30, 22, "Ice Storm"},
    {171, 75, 20, 30, 22, "Essence of Flame"},
    {172, 79, 21, 30, 27, "Lethal Plague"},
    {173, 81, 21, 35, 30, "Cyclone"},
    {174, 84, 22, 30, 30, "Hurricane of Acid"},
    {175, 88, 22, 30, 35, "Thunder Strike"},
    {176, 60, 9, 30, 15, "Song of Protection"},
    {177, 68, 18, 30, 20, "Essence of Speed"},
    {178, 74, 28, 30, 30, "Herbal Healing"},
    {179, 76, 30, 35, 32, "Create Athelas"},
    {180, 80, 30, 35, 37, "Form of the Ent"},
    {181, 98, 34, 25, 70, "Intervention of Yavanna"},
};
// Index 0 is number 192. The mana 0 of number 238 counts as a listed cost, since only 255 marks a
// computed one. Names such as Dispel Evil also occur in another realm, so a name alone doesn't
// identify a spell.
static constexpr spell_record necromancer_spell_rows[] = {
    {192, 1, 2, 20, 0, "Magic Bolt"},
    {193, 1, 2, 20, 0, "Detect Evil"},
    {194, 3, 3, 25, 0, "Sense Blood"},
    {195, 6, 2, 20, 0, "Break Curse"},
    {196, 6, 2, 25, 0, "Black Blessing"},
    {197, 8, 3, 20, 0, "Malediction"},
    {198, 10, 2, 20, 0, "Horrify"},
    {199, 13, 3, 45, 1, "Become Bat"},
    {200, 15, 3, 20, 0, "Dark Bolt"},
    {201, 18, 4, 20, 0, "Noxious Fumes"},
    {202, 19, 5, 25, 1, "Cure Poison"},
    {203, 20, 5, 10, 1, "Invoke Spirits"},
    {204, 22, 5, 30, 1, "Dispel Evil"},
    {205, 24, 5, 25, 1, "Eyes of the Night"},
    {206, 26, 6, 50, 2, "Shadow Shifting"},
    {207, 30, 8, 55, 2, "Detect Traps"},
    {208, 32, 8, 55, 2, "Detect Doors/Stairs"},
    {209, 34, 6, 25, 2, "Death Claw"},
    {210, 36, 6, 30, 3, "Mental Awareness"},
    {211, 38, 6, 30, 4, "Mass Panic"},
    {212, 42, 7, 30, 4, "Mists of Lethargy"},
    {213, 44, 9, 30, 4, "Spear of Ice"},
    {214, 46, 10, 30, 4, "Doom Bolt"},
    {215, 46, 10, 50, 4, "Shadow Warping"},
    {216, 50, 18, 40, 5, "Feed off Light"},
    {217, 54, 255, 30, 5, "Dark Ball"},
    {218, 60, 13, 35, 6, "Thaumacurse"},
    {219, 64, 14, 30, 6, "Exorcism"},
    {220, 70, 19, 30, 8, "Mists of Death"},
    {221, 48, 4, 25, 6, "Corpse Light"},
    {222, 52, 6, 30, 7, "Probing"},
    {223, 60, 9, 35, 12, "Shadow Mapping"},
    {224, 68, 12, 35, 20, "Interrogation"},
    {225, 75, 19, 35, 30, "Shadow Shield"},
    {226, 82, 35, 40, 40, "Wraithform"},
    {227, 60, 12, 25, 12, "Darkfire"},
    {228, 64, 19, 30, 16, "Vampiric Drain"},
    {229, 68, 20, 30, 20, "Blight Upon Nature"},
    {230, 72, 21, 35, 25, "Smash Undead"},
    {231, 76, 30, 35, 30, "Destroy Cavern"},
    {232, 86, 22, 35, 40, "Annihilation"},
    {233, 60, 10, 30, 15, "Mind over Body"},
    {234, 64, 11, 30, 17, "Ward Against Evil"},
    {235, 66, 15, 35, 18, "Necromantic Rage"},
    {236, 68, 19, 35, 22, "Dispel Curse"},
    {237, 72, 22, 30, 25, "The Overmind"},
    {238, 78, 0, 35, 30, "Ritual of Blood"},
    {239, 86, 20, 35, 40, "Mental Barrier"},
    {240, 72, 20, 30, 25, "Teleport Other"},
    {241, 74, 20, 30, 27, "Forbid Summoning"},
    {242, 81, 20, 35, 35, "Lich Powers"},
    {243, 82, 60, 35, 35, "Mass Genocide"},
    {244, 92, 23, 30, 50, "Darkness Storm"},
    {245, 96, 255, 30, 70, "Mana Frenzy"},
};

// A realm's 64 slots: its rows in order, then empty slots (level 255, no
// name) that carry the following numbers.
template <size_t N>
static constexpr std::array<spell_record, REALM_SPELL_SLOTS> realm_spells(int realm, const spell_record (&rows)[N]) {
    // Without this, rows beyond the last slot would be dropped silently by the loop.
    static_assert(N <= REALM_SPELL_SLOTS);
    std::array<spell_record, REALM_SPELL_SLOTS> s{};
    for (size_t i = 0; i < REALM_SPELL_SLOTS; i++) {
        // Realm 1 starts at 0, hence realm - 1. The Wizard's first empty slot is 53 + 64 * 0 = 53,
        // and the last slot of realm 4 is 63 + 64 * 3 = 255. That fills uint8_t, so a further
        // realm's numbers would wrap.
        if (i < N) s[i] = rows[i];
        else s[i] = {static_cast<uint8_t>(i + REALM_SPELL_SLOTS * (realm - 1)), 255, 0, 0, 0, ""};
    }
    return s;
}

// The part of a realm that is written by hand in one line. make_realm joins it with the spell
// slots, and the initialisers below depend on this field order.
struct realm_header {
    const char* name;
    uint8_t book_tval;
    uint8_t stat;
    uint8_t casting_skill;
    // Needs more than a byte, as the Priest's limit is 300.
    int16_t armour_weight_limit;
    uint8_t spell_count;
    // Slot index at which each book begins; the next start ends it. The Priest's starts 30 and 36
    // give that book slots 30 to 35, numbers 94 to 99. Equal neighbours, like the repeated 54,
    // make an empty book.
    uint8_t book_start[REALM_BOOK_STARTS];
};

// Fields are copied by name, so the order inside magic_realm_table may change without harm here.
static constexpr magic_realm_table make_realm(const realm_header& h,
                                              const std::array<spell_record, REALM_SPELL_SLOTS>& spells) {
    magic_realm_table r{};
    r.name = h.name;
    r.book_tval = h.book_tval;
    r.stat = h.stat;
    r.casting_skill = h.casting_skill;
    r.armour_weight_limit = h.armour_weight_limit;
    r.spell_count = h.spell_count;
    // A built-in array can't be assigned whole, so the starts are copied one by one.
    for (int i = 0; i < REALM_BOOK_STARTS; i++) r.book_start[i] = h.book_start[i];
    for (int i = 0; i < REALM_SPELL_SLOTS; i++) r.spells[i] = spells[i];
    return r;
}

// The Warrior row has no book, stat or skill; its zeros are never used for casting.
static constexpr realm_header realm_headers[REALM_COUNT] = {
    {"Warrior", 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Wizard", 90, STAT_INT, SKILL_WIZARDRY, 250, 53, {0, 10, 20, 29, 34, 41, 47, 54, 54, 54, 54}},
    {"Priest", 91, STAT_WIS, SKILL_HOLY_ALLIANCE, 300, 54, {0, 10, 20, 30, 36, 41, 48, 54, 54, 54, 54}},
    {"Druid", 92, STAT_WIS, SKILL_NATURE_LORE, 250, 54, {0, 10, 20, 30, 35, 42, 48, 54, 54, 54, 54}},
    {"Necromancer", 93, STAT_INT, SKILL_BLOOD_DOMINION, 250, 54, {0, 10, 20, 29, 35, 41, 48, 54, 54, 54, 54}},
};

// Book starts never fall and never pass the spell slots.
static constexpr bool realm_headers_sound() {
    for (const realm_header& h : realm_headers) {
        for (int i = 0; i < REALM_BOOK_STARTS; i++) {
            // A start equal to the slot count is allowed, since it can mark the end of the last
            // book.
            if (h.book_start[i] > REALM_SPELL_SLOTS) return false;
            // The test on i keeps the first start from being compared with an entry before the
            // array.
            if (i > 0 && h.book_start[i] < h.book_start[i - 1]) return false;
        }
        // Every named spell must lie before the last start, or it would belong to no book. The
        // Warrior passes with 0 against 0.
        if (h.spell_count > h.book_start[REALM_BOOK_STARTS - 1]) return false;
    }
    return true;
}
static_assert(realm_headers_sound());

// The position in this list is the realm number, and the number passed to realm_spells must match
// it. Passing 2 for the Wizard would number slot 53 as 117, which realm_spells_sound rejects.
static constexpr std::array<magic_realm_table, REALM_COUNT> build_realm_table() {
    return {
        make_realm(realm_headers[0], no_realm_spells()),
        make_realm(realm_headers[1], realm_spells(1, wizard_spell_rows)),
        make_realm(realm_headers[2], realm_spells(2, priest_spell_rows)),
        make_realm(realm_headers[3], realm_spells(3, druid_spell_rows)),
        make_realm(realm_headers[4], realm_spells(4, necromancer_spell_rows)),
    };
}

// Every slot's number is its index plus 64 per realm before it; the named
// slots are exactly the first spell_count, each of a level 1..100; every book
// lies inside the slots.
static constexpr bool realm_spells_sound() {
    // Built again here because realm_table itself is only const and can't be read at compile time.
    const std::array<magic_realm_table, REALM_COUNT> t = build_realm_table();
    // Skips the Warrior, whose slots all have number 0.
    for (int realm = 1; realm < REALM_COUNT; realm++) {
        const magic_realm_table& r = t[static_cast<size_t>(realm)];
        for (int i = 0; i < REALM_SPELL_SLOTS; i++) {
            const spell_record& s = r.spells[i];
            // Slot 5 of realm 3 must hold 5 + 128 = 133. A row left out or swapped shows up here
            // at the first slot that is off.
            if (s.number != i + REALM_SPELL_SLOTS * (realm - 1)) return false;
            // The pointer is tested before its first character is read.
            const bool named = s.name && s.name[0];
            // Fails both ways: for a gap among the first spell_count slots and for a named spell
            // after them. Adding a row therefore means raising spell_count as well.
            if (named != (i < r.spell_count)) return false;
            if (named && (s.level < 1 || s.level > 100)) return false;
            if (!named && s.level != 255) return false;
        }
        for (int b = 0; b < REALM_BOOK_STARTS; b++)
            if (r.book_start[b] > REALM_SPELL_SLOTS) return false;
    }
    return true;
}
static_assert(realm_spells_sound());

// The spells whose cost is computed: Wonder, Blinding and Befuddlement,
// Prismatic Armageddon; Blizzard, Fireball, Chain Lightning; Dark Ball, Mana Frenzy.
static constexpr bool computed_costs_exact() {
    const std::array<magic_realm_table, REALM_COUNT> t = build_realm_table();
    // Pairs of realm and slot index, not spell numbers: {3, 22} is number 150.
    constexpr int expected[][2] = {{1, 10}, {1, 33}, {1, 52}, {3, 22}, {3, 23}, {3, 26}, {4, 25}, {4, 53}};
    int found = 0;
    for (int realm = 1; realm < REALM_COUNT; realm++) {
        // Stops at spell_count, so empty slots are never searched.
        for (int i = 0; i < t[static_cast<size_t>(realm)].spell_count; i++) {
            if (t[static_cast<size_t>(realm)].spells[i].mana != 255) continue;
            bool listed = false;
            for (const auto& e : expected) listed = listed || (e[0] == realm && e[1] == i);
            // A 255 outside the list is taken as a mistake, so giving another spell a computed
            // cost needs a new pair.
            if (!listed) return false;
            found++;
        }
    }
    // Each slot is visited once and the pairs are distinct, so eight hits mean that every listed
    // spell really has the mark. A listed spell given a fixed cost leaves the count at seven and
    // fails.
    return found == static_cast<int>(std::size(expected));
}
static_assert(computed_costs_exact());

// The same builder fed the checks above, so what they proved holds for this table.
const std::array<magic_realm_table, REALM_COUNT> realm_table = build_realm_table();

// A literal's characters without its terminator.
template <size_t N>
static constexpr std::array<char, N - 1> chars_of(const char (&s)[N]) {
    // N counts the terminator, so the sixteen hex digits arrive with N = 17 and give an array of
    // 16. The result has no terminator and must be used with its size, not as a C string.
    std::array<char, N - 1> a{};
    for (size_t i = 0; i + 1 < N; i++) a[i] = s[i];
    return a;
}

// The length is part of the array type, so a character added without changing the size constant
// doesn't compile. Each escaped quote or backslash is one entry.
const std::array<char, LABEL_ALPHABET_SIZE> label_alphabet =
    chars_of("abcdefghijklmnopqrstuvwxyz:;.,\"'[](){}<>\\/|-_=+~!@#$%^&*`0123456789");
// The two alphabets agree only for indexes 0 to 25. Index 26 is a colon in the short one and A
// here, so an index must be used with the alphabet it was made for.
const std::array<char, LABEL_ALPHABET_LONG_SIZE> label_alphabet_long = chars_of(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ:;.,\"'[](){}<>\\/|-_=+~!@#$%^&*`0123456789");
// A value from 0 to 15 is its own index: 10 gives A.
const std::array<char, HEX_DIGIT_COUNT> hex_digits = chars_of("0123456789ABCDEF");
