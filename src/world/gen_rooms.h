#pragma once
// Room types 1 to 6 and the dispatcher over all room types.

#include <array>
#include <cstdint>

constexpr int THEME_TABLE_ROWS = 12;
constexpr int THEME_TABLE_CODES = 13;
extern const std::array<const char*, THEME_TABLE_ROWS> monster_theme_table;
// The table row for a depth.
int theme_table_row(int depth);

// What the last builds did, for tests and the level catalog.
struct built_room_entry {
    uint8_t type;
    uint8_t variant;   // builder's own variant number
    uint8_t top, left, bottom, right;
    int16_t plan;      // template index, -1 for drawn rooms
    uint8_t mirror;    // template orientation bits
};
constexpr int BUILT_ROOMS_MAX = 64;
struct room_build_log {
    int count = 0;
    std::array<built_room_entry, BUILT_ROOMS_MAX> rooms{};
    std::array<int16_t, 16> pit_races{};  // the last ordered pit's sorted races
    bool pit_sorted = false;
};
extern room_build_log room_log;
void note_built_room(int type, int variant, int top, int left, int bottom, int right, int plan = -1, int mirror = 0);

bool build_room_of_type(int type);
bool build_simple_room();
bool build_room_overlap();
bool build_room_cross();
bool build_room_inner();
bool build_monster_pit();
bool build_room_of_chambers(bool whole_level);
// Fills the chamber floor joined to (y, x): magma becomes floor, open
// doors become broken doors (an explicit stack, no recursion).
void chamber_fill_recursive(int y, int x);
