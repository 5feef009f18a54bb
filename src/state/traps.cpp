/*
 * Builds the trap kinds at compile time and keeps them twice: a constant table and the changeable
 * trap_kind, which starts as its copy. restore_trap_looks copies only attr and chr back, so a look
 * set by a pref file can be undone.
 */
#include "state/traps.h"

// The colour index of a basic colour letter; the table uses only these.
static constexpr uint8_t basic_letter_index(char letter) {
    // The index is the letter's place in this string, so 'd' gives 0, 'W' 9 and 'y' 11.
    constexpr const char letters[] = "dwsorgbuDWvyRGBU";
    for (uint8_t i = 0; i < 16; i++)
        if (letters[i] == letter) return i;
    // Any other letter gets the index of 'w'.
    return 1;
}

static constexpr trap_kind_record kind(char letter, char chr, uint8_t depth, uint16_t flags, const char* name) {
    const uint8_t c = static_cast<uint8_t>(chr);
    return {letter, c, basic_letter_index(letter), c, depth, flags, name};
}

// The flags add up trap_kind_flags bits: 0x2b is real, monster_hits, player_made and visible (0x01
// + 0x02 + 0x08 + 0x20).
static constexpr std::array<trap_kind_record, TRAP_KIND_COUNT> default_trap_kinds = {{
    kind('d', '^', 0, 0x00, ""),
    kind('B', ';', 0, 0x11, "loose rock"),
    kind('y', ';', 0, 0x2a, "glyph of warding"),
    kind('d', '^', 0, 0x00, ""),
    kind('d', '^', 0, 0x00, ""),
    kind('y', '^', 0, 0x2b, "monster trap"),
    kind('w', '^', 3, 0x05, "trap door"),
    kind('u', '^', 2, 0x05, "pit"),
    kind('r', '^', 6, 0x05, "dart trap"),
    kind('s', '^', 5, 0x05, "discolored spot"),
    kind('g', '^', 0, 0x05, "gas trap"),
    kind('o', '^', 3, 0x05, "strange rune"),
    kind('U', '^', 3, 0x05, "strange rune"),
    kind('v', '^', 30, 0x05, "hex"),
    kind('b', '^', 0, 0x05, "shimmering portal"),
    kind('W', '^', 4, 0x05, "murder hole"),
    kind('d', '^', 0, 0x00, ""),
    kind('d', '^', 0, 0x00, ""),
    kind('d', '^', 0, 0x00, ""),
    kind('d', '^', 0, 0x00, ""),
}};
// A short list would leave the last rows zeroed, with no name.
static_assert(default_trap_kinds[TRAP_KIND_COUNT - 1].name != nullptr, "all 20 trap kinds are listed");
static_assert(default_trap_kinds[5].attr == 11 && default_trap_kinds[15].attr == 9);

std::array<trap_kind_record, TRAP_KIND_COUNT> trap_kind = default_trap_kinds;

void restore_trap_looks() {
    for (int i = 0; i < TRAP_KIND_COUNT; i++) {
        trap_kind[i].attr = default_trap_kinds[i].attr;
        trap_kind[i].chr = default_trap_kinds[i].chr;
    }
}
