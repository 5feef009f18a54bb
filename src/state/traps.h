#pragma once
// The table of trap kinds: traps, glyphs of warding, loose rocks and the
// player's monster traps. Read-only except for the look, which pref "N:"
// lines change.

#include <array>
#include <cstdint>

constexpr int TRAP_KIND_COUNT = 20;

// Bits of trap_kind_record.flags (copied into a placed trap).
struct trap_kind_flag_bits {
    uint16_t real = 0x01;         // counted, set off by the player
    uint16_t monster_hits = 0x02; // set off by monsters
    uint16_t random = 0x04;       // may be placed at random
    uint16_t player_made = 0x08;  // disarming does not grow harder with depth
    uint16_t loose_rock = 0x10;
    uint16_t visible = 0x20;      // starts visible
};
inline constexpr trap_kind_flag_bits trap_kind_flags{};

struct trap_kind_record {
    char default_letter;  // colour letter of the compiled-in look
    uint8_t default_char;
    uint8_t attr;         // colour index of the look in use
    uint8_t chr;          // character of the look in use
    uint8_t min_depth;
    uint16_t flags;       // trap_kind_flags bits
    const char* name;     // "" for rows without a trap
};

// Kind 11 is the summoning rune, kind 12 the rune of falling rocks.
extern std::array<trap_kind_record, TRAP_KIND_COUNT> trap_kind;

// Gives every kind its compiled-in look back.
void restore_trap_looks();
