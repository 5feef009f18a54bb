#pragma once
// The player's settings (name, options, window contents, warnings, delay),
// the option table with its pages and defaults, and the screen and autosave
// settings that are saved with the game.

#include <array>
#include <cstdint>

constexpr int PLAYER_NAME_SIZE = 32;     // full and base name, terminator included
constexpr int OPTION_COUNT = 110;        // option bytes kept per character
constexpr int OPTION_SLOT_COUNT = 112;   // slots of the name and description tables
constexpr int OPTION_PAGE_COUNT = 5;
constexpr int OPTION_PAGE_SIZE = 20;
constexpr uint8_t OPTION_PAGE_HOLE = 255;
constexpr int BIRTH_OPTION_FIRST = 100;  // birth options 100..109 are fixed after creation
constexpr int BIRTH_OPTION_LAST = 109;
constexpr int SETTINGS_WINDOW_COUNT = 10;
constexpr int AUTOSAVE_FREQUENCY_SLOTS = 11;  // ten choices and the -1 terminator
constexpr int STATUS_ROW_KIND_SLOTS = 43;

struct player_settings_record {
    char full_name[PLAYER_NAME_SIZE];
    char base_name[PLAYER_NAME_SIZE];
    uint8_t options[OPTION_COUNT];                 // option n at index n, 0 or 1
    uint32_t window_flags[SETTINGS_WINDOW_COUNT];  // windows 0 and 1 never get flags
    uint8_t hitpoint_warn;                         // 0..9 tenths of maximum hit points
    uint8_t delay_factor;                          // 0..30; a delay step is factor² ms
};

// The one settings record; saved whole with the game.
extern player_settings_record player_settings;

// Slot numbers of the defined options.
enum class option_id : uint8_t {
    rogue_like_commands = 0,
    verify_destroy = 1,
    always_pickup = 3,
    query_floor = 4,
    never_haggle = 5,
    use_old_target = 6,
    run_ignore_stairs = 7,
    run_ignore_doors = 8,
    run_cut_corners = 9,
    xchars_to_file = 10,
    stack_force_notes = 11,
    stack_force_costs = 12,
    allow_quantity = 13,
    change_save_names = 14,
    disturb_move = 20,
    disturb_panel = 22,
    disturb_state = 23,
    disturb_minor = 24,
    alert_hitpoint = 25,
    ring_bell = 27,
    quick_messages = 28,
    compress_messages = 29,
    flush_failure = 30,
    flush_disturb = 31,
    delay_failure = 32,
    colored_hit_msg = 36,
    colored_hurt_char = 37,
    remember_seen_grids = 41,
    torch_light = 42,
    sight_light = 43,
    wall_lighting = 44,
    floor_lighting = 45,
    highlight_player = 46,
    fresh_after = 47,
    traps_display_on_top = 48,
    depth_in_feet = 49,
    show_labels = 50,
    show_weights = 51,
    show_flavors = 52,
    use_metric = 53,
    always_show_list = 54,
    message_to_window = 55,
    cheat_know = 93,
    beginner_play = 94,
    birth_autoroll = 101,
    ironman_play = 102,
    birth_no_stores = 103,
    birth_no_artifacts = 104,
    birth_no_return_stair = 105,
    birth_smart_cheat = 106,
};

inline bool option_on(option_id o) { return player_settings.options[static_cast<int>(o)] != 0; }
inline void set_option(option_id o, bool on) { player_settings.options[static_cast<int>(o)] = on ? 1 : 0; }

// Parallel slot tables; an empty slot has empty texts (never null). Slots 80,
// 89 and 99 are blank as well and are no options.
extern const std::array<const char*, OPTION_SLOT_COUNT> option_names;
extern const std::array<const char*, OPTION_SLOT_COUNT> option_descriptions;
// Slot numbers of each page in screen order, OPTION_PAGE_HOLE after the last.
extern const std::array<std::array<uint8_t, OPTION_PAGE_SIZE>, OPTION_PAGE_COUNT> option_pages;
// What a new character starts with.
extern const std::array<uint8_t, OPTION_COUNT> option_defaults;

// True when slot n (any int) is an option: inside the option bytes with a non-blank name.
bool option_is_named(int n);
// The slot of the option called name, or -1 (also for null and blank names).
int find_option(const char* name);
// Copies the defaults into player_settings.options; the rest of the record is left alone.
void set_option_defaults();

// Game turns between autosaves (0 never), one of autosave_frequencies.
extern int16_t autosave_frequency;
extern const std::array<int16_t, AUTOSAVE_FREQUENCY_SLOTS> autosave_frequencies;

// Screen layout: tall display for text screens, exact map fit, and the least
// rows and columns kept between the player and the map view's edge.
extern uint8_t more_tall_display;
extern uint8_t map_display_precise_fit;
extern int16_t clear_y;
extern int16_t clear_x;

// One kind byte per configurable status row, main-window row 18 downward.
extern std::array<uint8_t, STATUS_ROW_KIND_SLOTS> status_row_kinds;
