/*
 * Defines the option settings and builds their tables at compile time from one list of rows. Each
 * row ties a slot to a name, a description and a default; these become arrays indexed by slot,
 * while a separate table groups the same slots into pages. Static assertions compare rows with
 * pages, so an inconsistent edit stops the build. At run time, lookup by name searches the built
 * names, and a reset copies the built defaults into player_settings.
 */
#include "state/options.h"

#include <cstring>
#include <iterator>

player_settings_record player_settings{};

int16_t autosave_frequency = 0;
uint8_t more_tall_display = 0;
uint8_t map_display_precise_fit = 0;
// The traditional margins; the layout screen never lowers them below 2.
int16_t clear_y = 2;
int16_t clear_x = 4;
std::array<uint8_t, STATUS_ROW_KIND_SLOTS> status_row_kinds{};

const std::array<int16_t, AUTOSAVE_FREQUENCY_SLOTS> autosave_frequencies = {
    0, 50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000, -1,
};

// The slot is both the index into the tables built below and the number used in page_table, so
// moving an option to another slot means changing its page entry as well.
struct option_row {
    option_id slot;
    const char* name;
    const char* description;
    uint8_t default_value;
};

// Every option once; the slot tables and the defaults are built from it.
static constexpr option_row option_rows[] = {
    {option_id::rogue_like_commands, "rogue_like_commands", "Rogue-like commands", 0},
    {option_id::verify_destroy, "verify_destroy", "Verify destruction of objects", 1},
    {option_id::always_pickup, "always_pickup", "Pick things up by default", 0},
    {option_id::query_floor, "query_floor", "Display things before picking them up", 1},
    {option_id::never_haggle, "never_haggle", "Never haggle in stores", 0},
    {option_id::use_old_target, "use_old_target", "Use old target by default", 0},
    {option_id::run_ignore_stairs, "run_ignore_stairs", "Ignore stairs when running", 1},
    {option_id::run_ignore_doors, "run_ignore_doors", "Ignore doors when running", 1},
    {option_id::run_cut_corners, "run_cut_corners", "Cut corners when running", 0},
    {option_id::xchars_to_file, "xchars_to_file", "Allow accents in output files", 1},
    {option_id::stack_force_notes, "stack_force_notes", "Merge inscriptions when stacking", 1},
    {option_id::stack_force_costs, "stack_force_costs", "Merge discounts when stacking", 0},
    {option_id::allow_quantity, "allow_quantity", "Allow quantity specification", 1},
    {option_id::change_save_names, "change_save_names", "Change savefile names", 0},
    {option_id::disturb_move, "disturb_move", "Disturb whenever any monster moves", 0},
    {option_id::disturb_panel, "disturb_panel", "Disturb whenever map panel changes", 1},
    {option_id::disturb_state, "disturb_state", "Disturb whenever player state changes", 1},
    {option_id::disturb_minor, "disturb_minor", "Disturb whenever minor things happen", 0},
    {option_id::alert_hitpoint, "alert_hitpoint", "Alert user to critical hitpoints", 1},
    {option_id::ring_bell, "ring_bell", "Audible bell (on errors, etc)", 1},
    {option_id::quick_messages, "quick_messages", "Activate quick messages", 1},
    {option_id::compress_messages, "compress_messages", "Compress messages in savefiles", 0},
    {option_id::flush_failure, "flush_failure", "Flush input on various failures", 1},
    {option_id::flush_disturb, "flush_disturb", "Flush input whenever disturbed", 1},
    {option_id::delay_failure, "delay_failure", "Delay on failure", 1},
    {option_id::colored_hit_msg, "colored_hit_msg", "Colored messages when hit hard", 1},
    {option_id::colored_hurt_char, "colored_hurt_char", "Special colors for hurt character", 1},
    {option_id::remember_seen_grids, "remember_seen_grids", "Map remembers all seen grids", 1},
    {option_id::torch_light, "torch_light", "Use special colors for torch light", 1},
    {option_id::sight_light, "sight_light", "Use special colors for field of view", 1},
    {option_id::wall_lighting, "wall_lighting", "Use special colors for wall grids", 1},
    {option_id::floor_lighting, "floor_lighting", "Use special colors for floor grids", 1},
    {option_id::highlight_player, "highlight_player", "Highlight the player with the cursor", 0},
    {option_id::fresh_after, "fresh_after", "Flush output after various things", 0},
    {option_id::traps_display_on_top, "traps_display_on_top", "Don't hide traps when objects pile on them", 1},
    {option_id::depth_in_feet, "depth_in_feet", "Show dungeon level in feet (or meters)", 0},
    {option_id::show_labels, "show_labels", "Show labels in equipment listings", 1},
    {option_id::show_weights, "show_weights", "Show weights in all object listings", 1},
    {option_id::show_flavors, "show_flavors", "Show flavors in object descriptions", 1},
    {option_id::use_metric, "use_metric", "Use metric (SI) measurements", 0},
    {option_id::always_show_list, "always_show_list", "Menus pop up when selecting various things", 1},
    {option_id::message_to_window, "message_to_window", "Move old messages to sub-window automatically", 0},
    {option_id::cheat_know, "cheat_know", "Know complete monster info", 0},
    {option_id::beginner_play, "beginner_play", "Allow multiple lives", 0},
    {option_id::birth_autoroll, "birth_autoroll", "Allow specification of minimal stats", 0},
    {option_id::ironman_play, "ironman_play", "No return until victorious", 0},
    {option_id::birth_no_stores, "birth_no_stores", "Lock the doors of stores and the home", 0},
    {option_id::birth_no_artifacts, "birth_no_artifacts", "Do not create artifacts", 0},
    {option_id::birth_no_return_stair, "birth_no_return_stair", "No stairs back the way you came", 0},
    {option_id::birth_smart_cheat, "birth_smart_cheat", "Monsters exploit your weaknesses", 0},
};
// Adding or removing an option means updating this count, and pages_sound then demands a matching
// change in page_table.
static_assert(std::size(option_rows) == 50);

// Slots that carry blank texts but are no options; kept out of the option rows.
static constexpr int blank_slots[] = {80, 89, 99};

// Compares each row only with the rows before it, which covers every pair once. The bound on the
// slot also keeps build_defaults inside its array of OPTION_COUNT entries.
static constexpr bool option_rows_sound() {
    for (size_t i = 0; i < std::size(option_rows); i++) {
        int n = static_cast<int>(option_rows[i].slot);
        if (n >= OPTION_COUNT || option_rows[i].default_value > 1) return false;
        for (size_t j = 0; j < i; j++)
            if (option_rows[j].slot == option_rows[i].slot) return false;
        for (int b : blank_slots)
            if (b == n) return false;
    }
    return true;
}
static_assert(option_rows_sound(), "option slots must be distinct, below 110 and not blank");

static constexpr std::array<const char*, OPTION_SLOT_COUNT> build_slot_texts(bool names) {
    std::array<const char*, OPTION_SLOT_COUNT> t{};
    // The empty braces leave null pointers, so each slot first gets an empty string;
    // option_is_named and pages_sound read the first character without a null check.
    for (const char*& text : t) text = "";
    for (const option_row& r : option_rows)
        t[static_cast<int>(r.slot)] = names ? r.name : r.description;
    return t;
}

static constexpr std::array<uint8_t, OPTION_COUNT> build_defaults() {
    std::array<uint8_t, OPTION_COUNT> t{};
    for (const option_row& r : option_rows) t[static_cast<int>(r.slot)] = r.default_value;
    return t;
}

const std::array<const char*, OPTION_SLOT_COUNT> option_names = build_slot_texts(true);
const std::array<const char*, OPTION_SLOT_COUNT> option_descriptions = build_slot_texts(false);
const std::array<uint8_t, OPTION_COUNT> option_defaults = build_defaults();

// The hole value must differ from every option's slot: pages_sound would skip such an option as a
// hole, count it 0 times and fail.
static constexpr uint8_t H = OPTION_PAGE_HOLE;
// The pages hold 14, 13, 15, 0 and 8 options, 50 in all, matching the option rows. Order within a
// page is free: the first one puts 10 after 14.
static constexpr std::array<std::array<uint8_t, OPTION_PAGE_SIZE>, OPTION_PAGE_COUNT> page_table = {{
    {0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 10, H, H, H, H, H, H},
    {20, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 36, 37, H, H, H, H, H, H, H},
    {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, H, H, H, H, H},
    {H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H},
    {94, 102, 103, 104, 105, 106, 101, 93, H, H, H, H, H, H, H, H, H, H, H, H},
}};

// Every option sits on exactly one page and the pages hold nothing else.
static constexpr bool pages_sound() {
    // option_names is const but not constexpr, so a static_assert cannot read it; the names are
    // rebuilt here for the check.
    constexpr auto names = build_slot_texts(true);
    int seen[OPTION_SLOT_COUNT] = {};
    for (const auto& page : page_table) {
        bool hole = false;
        for (uint8_t n : page) {
            if (n == H) { hole = true; continue; }
            // Rejects an entry that follows a hole, is out of range or has no option. A page
            // starting 0, H, 1 counts 0, sets hole at H and fails at 1. The range test comes
            // before the names lookup, so a bad number is not used as an index.
            if (hole || n >= OPTION_COUNT || names[n][0] == '\0') return false;
            seen[n]++;
        }
    }
    // A count of 0 means the option is on no page, and 2 that it is listed twice, on one page or
    // across two.
    for (const option_row& r : option_rows)
        if (seen[static_cast<int>(r.slot)] != 1) return false;
    return true;
}
static_assert(pages_sound(), "option pages must list every option once, holes last");

const std::array<std::array<uint8_t, OPTION_PAGE_SIZE>, OPTION_PAGE_COUNT> option_pages = page_table;

// Accepts any int. Slot 2, for instance, is in range but has no row, so its text is empty and the
// answer is false.
bool option_is_named(int n) {
    if (n < 0 || n >= OPTION_COUNT) return false;
    return option_names[n][0] != '\0';
}

// Needs an exact, case-sensitive match and returns the slot, or -1 for a null, empty or unknown
// name. Slot 0 is a valid result, so callers must test for a negative value, not for zero.
int find_option(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    for (int n = 0; n < OPTION_COUNT; n++)
        if (option_is_named(n) && std::strcmp(option_names[n], name) == 0) return n;
    return -1;
}

// Choices already made are lost and slots without an option become 0, while the other player
// settings stay as they are. The copy is by bytes, so it relies on options holding at least
// OPTION_COUNT one-byte entries.
void set_option_defaults() {
    std::memcpy(player_settings.options, option_defaults.data(), OPTION_COUNT);
}
