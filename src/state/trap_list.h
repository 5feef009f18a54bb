#pragma once
// The traps of the current level: one list of records for traps, glyphs of
// warding, loose rocks and monster traps; queries, placement, revealing and
// removal.

#include <cstdint>

struct object_entry;

struct trap_record {
    uint8_t kind = 0;         // row of trap_kind; 0 a free slot
    uint8_t y = 0;
    uint8_t x = 0;
    int16_t held_object = 0;  // first object loaded into a monster trap, 0 none
    uint16_t flags = 0;       // the kind's flags when placed, plus the two below
    uint8_t spare = 0;        // the savefile's fourth byte of the record, kept as it is
};

// Bits of trap_record.flags beyond the kind's.
constexpr uint16_t TRAP_VISIBLE = 0x20;
constexpr uint16_t TRAP_NEAR_PLAYER = 0x40;

// Kinds the code names.
constexpr int TRAP_LOOSE_ROCK = 1;
constexpr int TRAP_GLYPH = 2;
constexpr int TRAP_MONSTER_TRAP = 5;
constexpr int TRAP_TRAP_DOOR = 6;
constexpr int TRAP_PIT = 7;
constexpr int TRAP_HEX = 13;

constexpr int GLYPH_LIMIT = 4;

// size_limits.traps slots, slot 0 never used; null until allocated.
extern trap_record* trap_list;
// One past the highest slot in use.
extern int16_t trap_list_size;
extern uint8_t glyph_count;
extern uint8_t monster_trap_count;

// Drops a copy of an object near a grid with the given breakage chance
// (install_trap_list_hooks points it at the object code); unset, a removed
// trap's load is simply lost.
extern void (*drop_object_near_hook)(const object_entry* o, int breakage, int y, int x);

// Empties the list and the counts of glyphs and monster traps.
void wipe_trap_list();
