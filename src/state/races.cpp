#include "state/races.h"

#include "state/object_record.h"

// The race flags are object flag words 1 (sustains), 2 (resistances) and 3 (abilities).
// std::to_array deduces the row count, so a missing or extra row fails to compile.
constexpr std::array<race_record, RACE_COUNT> race_table = std::to_array<race_record>({
    // name, stat adj (STR INT WIS DEX CON CHR), skill adj (dis dev sav stl per mel sho thr),
    // hit die, age, age mod, male h, h mod, w, w mod, female h, h mod, w, w mod, infra, flags
    {"Human", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
     10, 16, 10, 68, 3, 135, 10, 64, 3, 120, 9, 0, {0, 0, 0}},
    {"Elf", {-1, 2, 1, 1, -2, 1}, {3, 2, 4, 3, 5, -2, 2, 0},
     8, 300, 100, 65, 3, 115, 8, 62, 3, 105, 7, 0, {0, object_flags2.RES_LITE, 0}},
    {"Hobbit", {-2, 1, 1, 3, 2, 1}, {5, 2, 10, 3, 10, -4, 2, 2},
     7, 21, 12, 41, 2, 70, 5, 39, 2, 65, 4, 3, {object_flags1.SUST_DEX, 0, 0}},
    {"Gnome", {-1, 2, 0, 2, 0, -2}, {4, 3, 6, 1, 5, -3, 0, 0},
     8, 50, 40, 44, 2, 80, 6, 41, 2, 70, 5, 3, {0, 0, object_flags3.FREE_ACT}},
    {"Dwarf", {2, -2, 2, -2, 2, -2}, {-2, 0, 8, -2, 0, 2, 0, 0},
     11, 35, 50, 52, 2, 120, 7, 48, 2, 105, 6, 4, {0, object_flags2.RES_BLIND, 0}},
    {"Half-Orc", {2, -1, -1, 0, 2, -3}, {-2, -1, -4, -1, -6, 2, 0, 0},
     11, 16, 8, 64, 3, 140, 8, 60, 3, 125, 7, 3, {0, object_flags2.RES_DARK, 0}},
    {"Half-Troll", {4, -4, -1, -3, 4, -4}, {-5, -4, -4, -1, -10, 2, -4, 0},
     12, 50, 50, 77, 3, 360, 28, 72, 3, 300, 22, 3, {object_flags1.SUST_STR, 0, 0}},
    {"D['u]nadan", {1, 1, 3, 2, 3, 2}, {5, 3, 10, 1, 10, 4, 2, 2},
     11, 50, 20, 72, 3, 160, 10, 68, 3, 140, 9, 0, {object_flags1.SUST_CON, 0, 0}},
    {"High-Elf", {1, 3, -1, 3, 1, 3}, {6, 5, 10, 3, 12, 2, 4, 2},
     10, 400, 200, 76, 3, 150, 12, 71, 3, 130, 10, 0, {0, object_flags2.RES_LITE, object_flags3.SEE_INVIS}},
    {"Dark-Elf", {-1, 3, 0, 2, -2, -1}, {5, 2, 0, 2, 8, -2, 0, 0},
     8, 80, 150, 65, 2, 105, 6, 60, 2, 95, 5, 2, {object_flags1.SUST_INT, 0, 0}},
    {"Giant", {3, 0, -2, -2, 2, -1}, {-5, -1, 0, -2, -16, 2, -2, 0},
     13, 20, 10, 110, 6, 500, 36, 102, 6, 400, 30, 0, {0, 0, 0}},
});
static_assert(std::tuple_size_v<decltype(race_table)> == 11);

constexpr std::array<sex_record, SEX_COUNT> sex_table = std::to_array<sex_record>({
    {"Female", "she", "Queen"},
    {"Male", "he", "King"},
});
