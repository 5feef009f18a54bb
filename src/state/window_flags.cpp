/*
 * Names the sub-window content bits by position and answers whether a bit has a name. The
 * compile-time checks tie the list to pending_window: the first PENDING_WINDOW_BIT_COUNT entries
 * must be named and the rest empty.
 */
#include "state/window_flags.h"

#include "state/player_record.h"

constexpr std::array<const char*, WINDOW_FLAG_BITS> window_flag_names = {
    "Display inventory",            // inventory
    "Display equipment",            // equipment
    "Display character sheet",      // character
    "Display equipment attributes", // equipment_attributes
    "Display visible monsters",     // visible_monsters
    "Display nearby objects",       // nearby_objects
    "Display messages",             // messages
    "Display overhead map",         // overhead_map
    "Display monster recall",       // monster_recall
    "Display object recall",        // object_recall
    "Display list of commands",     // command_list
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
};

static constexpr bool names_match_content_bits() {
    for (int i = 0; i < WINDOW_FLAG_BITS; i++) {
        // Too few entries would leave null pointers, and reading through one here stops the build.
        const bool named = window_flag_names[i][0] != '\0';
        if (named != (i < PENDING_WINDOW_BIT_COUNT)) return false;
    }
    return true;
}
static_assert(names_match_content_bits(), "exactly the content bits of pending_window are named");
static_assert(pending_window.command_list == 1u << (PENDING_WINDOW_BIT_COUNT - 1));

bool window_flag_is_named(int bit) {
    // The range tests come first, so a bit of -1 or 32 never indexes the array.
    return bit >= 0 && bit < WINDOW_FLAG_BITS && window_flag_names[bit][0] != '\0';
}
