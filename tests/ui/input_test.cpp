// Key input on the headless machine: keys come from a key script through the
// display module into the main window's queue, as in the game, with virtual
// time for the waits.

#include "ui/input.h"

#include <gtest/gtest.h>

#include "display_support.h"

#include <cstring>
#include <string>
#include <vector>

#include "ui/messages.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "state/player_record.h"

namespace {

std::string decode(const char* text, size_t size = 1024) {
    std::vector<char> out(size + 1, '\x7f');
    decode_key_text(out.data(), size, text);
    return std::string(out.data());
}

std::string encode(const std::string& keys, size_t size = 1024) {
    std::vector<char> out(size + 1, '\x7f');
    encode_key_text(out.data(), size, keys.c_str());
    return std::string(out.data());
}

// Inscriptions by inventory slot for the "^" checks.
std::vector<std::pair<int, const char*>> inscriptions;
std::vector<int> inscription_lookups;
const char* inscription_of(int slot) {
    inscription_lookups.push_back(slot);
    for (auto& [s, text] : inscriptions)
        if (s == slot) return text;
    return nullptr;
}

// What the main window's cursor showed when the reader first waited.
term_request_hook real_request = nullptr;
int cursor_at_first_wait = -1;
int probing_request(term_request code, int value) {
    if (code == term_request::poll_events && value == 1 && cursor_at_first_wait < 0)
        cursor_at_first_wait = terminal_windows[0]->written_grid->cursor_visible;
    return real_request(code, value);
}

}  // namespace

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        terminal_refresh();

        set_up_macro_table();
        macro_trigger_names_free();
        keymap_pending = nullptr;
        input_flush_requested = key_read_no_wait = key_read_raw = 0;
        command_key_reading = macro_expanding = trigger_skipping = 0;
        command_scratch_flags = {0, 0};
        command_replay_count = command_replay_position = 0;
        equipment_inscription_hook = nullptr;
        inscriptions.clear();
        inscription_lookups.clear();

        screen_overlay_state = 0;
        message_line_busy = 0;
        message_column = 0;
        game_in_progress = 0;
        *player = player_record{};
        player->game_running = 1;
        set_option_defaults();
    }
    void TearDown() override {
        free_macro_table();
        macro_trigger_names_free();
        equipment_inscription_hook = nullptr;
        close_dos_display();
        reset_color_table();
    }

    static void load_keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    static void push_keys(const std::vector<uint8_t>& keys) {
        for (uint8_t k : keys) ASSERT_EQ(terminal_push_key(k), 0);
    }
    static uint8_t read_u8(int mode = 0) { return static_cast<uint8_t>(read_key(mode)); }
    static void set_keymap(int set, char key, const char* action) {
        char*& slot = keymap_actions[set][static_cast<uint8_t>(key)];
        string_release(slot);
        slot = string_duplicate(action);
    }
    // Trigger names as a pref file for this keyboard would set them.
    static void set_dos_trigger_names() {
        macro_trigger_template = string_duplicate("&x#");
        macro_modifier_chars = string_duplicate("CSA");
        macro_modifier_names[0] = string_duplicate("control-");
        macro_modifier_names[1] = string_duplicate("shift-");
        macro_modifier_names[2] = string_duplicate("alt-");
        const char* names[][3] = {{"F1", "3B", "54"}, {"F10", "44", "5D"}, {"Up", "48", "48"}};
        for (auto& n : names) {
            macro_trigger_names[macro_trigger_count] = string_duplicate(n[0]);
            macro_trigger_keys[macro_trigger_count] = string_duplicate(n[1]);
            macro_trigger_shifted_keys[macro_trigger_count] = string_duplicate(n[2]);
            macro_trigger_count++;
        }
    }
};

// ---------------------------------------------------------------------------
// Key text

TEST(KeyText, HexHelpers) {
    const std::pair<char, int> values[] = {{'0', 0}, {'7', 7}, {'9', 9}, {'a', 10}, {'A', 10},
                                           {'f', 15}, {'F', 15}, {'z', 35}, {'!', 0}, {':', 0}, {' ', 0}};
    for (auto [c, v] : values) EXPECT_EQ(hex_value(c), v) << c;
    EXPECT_EQ(hex_digit(0), '0');
    EXPECT_EQ(hex_digit(11), 'B');
    EXPECT_EQ(hex_digit(26), 'A');  // mod 16
    EXPECT_EQ(hex_digit(-1), 'F');
}

TEST(KeyText, DecodesEscapesAndControlKeys) {
    const struct {
        const char* text;
        std::string keys;
    } cases[] = {
        {"\\e\\e", "\x1b\x1b"},
        {"^_x3B", std::string("\x1f") + "x3B"},
        {"^a^Z", "\x01\x1a"},
        {"\\s\\b\\n\\r\\t\\a", " \b\n\r\t\a"},
        {"\\^\\\\", "^\\"},
        {"\\xC8\\x41", "\xc8" "A"},
        {"\\x4", "@"},          // a missing digit at the end counts as 0
        {"a\\x", "a"},          // both missing: key 0, nothing kept
        {"\\q", ""},            // unknown escape dropped with its backslash
        {"ab\\", "ab"},         // a trailing backslash ends the text
        {"ab^", "ab"},          // a trailing caret is dropped
        {"\\[F1]", "F1]"},      // no template: only the '[' goes
        {"x\\x4y", "xb"},       // "4y" read as two digits: 16*4 + 34
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.text), c.keys) << c.text;
}

TEST(KeyText, EncodesKeysAndRoundTrips) {
    const struct {
        std::string keys;
        const char* text;
    } cases[] = {
        {std::string("\x1f") + "x3B", "^_x3B"},
        {"\x1b\x1b", "\\e\\e"},
        {"ab\x1b", "ab\\e"},
        {"\a\b\t\n\r ", "\\a\\b\\t\\n\\r\\s"},
        {"\\^", "\\\\\\^"},
        {"\x01\x7f\xc8~", "^A\\x7F\\xC8~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode(c.keys), c.text);
        EXPECT_EQ(decode(c.text), c.keys) << c.text;
    }
}

TEST(KeyText, OutputIsBounded) {
    // Decoding writes at most size - 1 keys.
    EXPECT_EQ(decode("abcdef", 3), "ab");
    EXPECT_EQ(decode("\\e\\e\\e", 2), "\x1b");
    // Encoding stops with fewer than 5 bytes of room, so no element is cut.
    EXPECT_EQ(encode("abcdef", 6), "ab");
    EXPECT_EQ(encode("\xc8\xc8", 8), "\\xC8");
    EXPECT_EQ(encode("abc", 4), "");
    char tiny[1] = {'x'};
    encode_key_text(tiny, 1, "abc");
    EXPECT_EQ(tiny[0], '\0');
}

TEST_F(InputTest, DecodesBracketedTriggerNames) {
    set_dos_trigger_names();
    const std::string t = "\x1f";
    const struct {
        const char* text;
        std::string keys;
    } cases[] = {
        {"\\[F1]", t + "x3B\r"},
        {"\\[shift-F1]", t + "Sx54\r"},
        {"\\[Alt-Control-F1]", t + "CAx3B\r"},  // letters in the order of the modifier letters
        {"\\[F10]z", t + "x44\rz"},              // the name must be followed by ']'
        {"\\[Foo]z", t + "\rz"},                 // unknown name
        {"\\[F1", "F1"},                          // no closing bracket: nothing but the text
        {"\\[shift-Up", "shift-Up"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.text), c.keys) << c.text;
    macro_trigger_names_free();
    EXPECT_EQ(macro_trigger_count, 0);
    EXPECT_EQ(macro_trigger_template, nullptr);
    EXPECT_EQ(decode("\\[F1]"), "F1]");
}

// ---------------------------------------------------------------------------
// Macro table

TEST_F(InputTest, DefineAndFindMacros) {
    EXPECT_EQ(define_macro(nullptr, "x"), MACRO_MISSING_TEXT);
    EXPECT_EQ(define_macro("a", nullptr), MACRO_MISSING_TEXT);
    EXPECT_EQ(define_macro("", "x"), MACRO_MISSING_TEXT);
    EXPECT_EQ(macro_count, 0);

    EXPECT_EQ(define_macro("ab", "one"), MACRO_DEFINED);
    EXPECT_EQ(define_macro("abc", "two"), MACRO_DEFINED);
    EXPECT_EQ(define_macro("ab", "three"), MACRO_DEFINED);  // replaces the action
    EXPECT_EQ(macro_count, 2);
    EXPECT_EQ(find_macro_by_trigger("ab"), 0);
    EXPECT_STREQ(macro_actions[0], "three");
    EXPECT_EQ(find_macro_by_trigger("abc"), 1);
    EXPECT_EQ(find_macro_by_trigger("a"), -1);
    EXPECT_EQ(find_macro_by_trigger("b"), -1);
    EXPECT_TRUE(macro_first_keys['a']);
    EXPECT_FALSE(macro_first_keys['b']);
}

TEST_F(InputTest, FullMacroTableRefusesInsteadOfQuitting) {
    for (int i = 0; i < MACRO_LIMIT; i++) {
        const char trigger[] = {'\x1f', static_cast<char>('A' + i / 26), static_cast<char>('a' + i % 26), 0};
        ASSERT_EQ(define_macro(trigger, "x"), MACRO_DEFINED) << i;
    }
    EXPECT_EQ(macro_count, MACRO_LIMIT);
    EXPECT_EQ(define_macro("new", "y"), MACRO_TABLE_FULL);
    EXPECT_EQ(macro_count, MACRO_LIMIT);
    EXPECT_EQ(find_macro_by_trigger("new"), -1);
    terminal_refresh();
    EXPECT_NE(machine_row_text(0).find("Too many macros!"), std::string::npos) << machine_row_text(0);
    // An existing trigger can still change its action.
    EXPECT_EQ(define_macro("\x1f" "Aa", "z"), MACRO_DEFINED);
    EXPECT_STREQ(macro_actions[0], "z");
}

// ---------------------------------------------------------------------------
// read_key

TEST_F(InputTest, LongestMacroWinsWhenTypedQuickly) {
    define_macro("ab", "X");
    define_macro("abc", "Y");
    // {wait:0}: typed at once, so the reader's looks for more of a trigger see them.
    load_keys("a{wait:0}b{wait:0}cz");
    EXPECT_EQ(read_key(0), 'Y');
    EXPECT_FALSE(macro_expanding == 0);
    EXPECT_EQ(read_key(0), 'z');  // the end key of the expansion is never returned
    EXPECT_EQ(macro_expanding, 0);
}

TEST_F(InputTest, PauseFiresShorterMacroAfter450Ms) {
    define_macro("ab", "X");
    define_macro("abc", "Y");
    load_keys("a{wait:0}b{wait:500}cz");
    const uint64_t start = headless_clock_microseconds();
    EXPECT_EQ(read_key(0), 'X');
    const uint64_t waited = headless_clock_microseconds() - start;
    EXPECT_GE(waited, 450000u);
    EXPECT_LT(waited, 500000u);
    EXPECT_EQ(read_key(0), 'c');
    EXPECT_EQ(read_key(0), 'z');

    // A pause just inside the limit still completes the longer trigger.
    load_keys("a{wait:0}b{wait:440}cz");
    EXPECT_EQ(read_key(0), 'Y');
    EXPECT_EQ(read_key(0), 'z');
}

TEST_F(InputTest, MacroKeysBeyondTriggerFollowTheAction) {
    define_macro("ab", "XY");
    define_macro("abc", "Q");
    load_keys("a{wait:0}b{wait:0}dz");
    std::string got;
    for (int i = 0; i < 4; i++) got += static_cast<char>(read_key(0));
    EXPECT_EQ(got, "XYdz");

    // A prefix of a trigger with no trigger of its own gives its keys back.
    load_keys("a{wait:600}z");
    EXPECT_EQ(read_key(0), 'a');
    EXPECT_EQ(read_key(0), 'z');
}

TEST_F(InputTest, MacroActionIsNotExpandedAgain) {
    define_macro("q", "qq");
    load_keys("qz");
    std::string got;
    for (int i = 0; i < 3; i++) got += static_cast<char>(read_key(0));
    EXPECT_EQ(got, "qqz");
}

TEST_F(InputTest, SpecialKeysThroughTheKeyboard) {
    // A defined special key: the keyboard's trigger form matches the text form.
    char trigger[16];
    decode_key_text(trigger, sizeof trigger, "^_x3B");
    define_macro(trigger, "M");
    load_keys("{F1}z");
    EXPECT_EQ(read_key(0), 'M');
    EXPECT_EQ(read_key(0), 'z');

    // An undefined one yields nothing, and the keys after it are dropped up
    // to and including one of code 32 or below.
    load_keys("{F2}ab cd");
    EXPECT_EQ(read_key(0), 'c');
    EXPECT_EQ(trigger_skipping, 0);
    EXPECT_EQ(read_key(0), 'd');
}

TEST_F(InputTest, TriggerSkippingEndsAtLowOrHighKeys) {
    const struct {
        std::vector<uint8_t> keys;
        uint8_t first;
    } cases[] = {
        {{31, 'x', '3', 'B', 200, 'k'}, 'k'},
        {{31, 'S', 'x', '5', '4', 13, 'k'}, 'k'},
        {{31, 'x', 30, '3', 'k'}, '3'},  // a 30 ends it as well
        {{29, 'k'}, 'k'},
        {{30, 'k'}, 'k'},
    };
    for (const auto& c : cases) {
        push_keys(c.keys);
        EXPECT_EQ(read_u8(), c.first);
        EXPECT_EQ(trigger_skipping, 0);
        terminal_flush_keys();
    }
}

TEST_F(InputTest, EventModes) {
    const struct {
        int mode;
        uint8_t kind;
        bool accepted;
    } cases[] = {
        {0, 2, false}, {1, 1, false}, {1, 2, true}, {2, 0, true}, {2, 6, true},
    };
    for (const auto& c : cases) {
        push_keys({255, c.kind, 4, 5, 1, 'k'});
        const uint8_t got = read_u8(c.mode);
        EXPECT_EQ(got, c.accepted ? 255 : 'k') << c.mode << " " << int(c.kind);
        if (c.accepted) {
            EXPECT_EQ(key_event_record.kind, c.kind);
            EXPECT_EQ(key_event_record.column, 4);
            EXPECT_EQ(read_u8(), 'k');
        }
    }
}

TEST_F(InputTest, NoWaitAndRawReads) {
    // Nothing queued: 0 at once, and the flag is used up.
    const uint64_t start = headless_clock_microseconds();
    key_read_no_wait = 1;
    EXPECT_EQ(read_key(0), 0);
    EXPECT_EQ(headless_clock_microseconds(), start);
    EXPECT_EQ(key_read_no_wait, 0);

    push_keys({'k'});
    key_read_no_wait = 1;
    EXPECT_EQ(read_key(0), 'k');

    // Raw: no filtering and no macros.
    define_macro("m", "X");
    push_keys({31, 'm'});
    key_read_raw = 1;
    EXPECT_EQ(read_u8(), 31);
    EXPECT_EQ(key_read_raw, 0);
    key_read_raw = 1;
    EXPECT_EQ(read_key(0), 'm');

    // Raw without waiting tries ten times over 450 ms.
    const uint64_t before = headless_clock_microseconds();
    key_read_raw = 1;
    key_read_no_wait = 1;
    EXPECT_EQ(read_key(0), 0);
    EXPECT_EQ(headless_clock_microseconds() - before, 450000u);
}

TEST_F(InputTest, FlushDropsQueuedKeysAndKeymapRest) {
    set_keymap(0, 'w', "abc");
    keymap_pending = "rest";
    push_keys({'a', 'b'});
    load_keys("{wait:5}k");
    EXPECT_EQ(request_input_flush(7), 7);
    EXPECT_EQ(read_key(0), 'k');
    EXPECT_EQ(keymap_pending, nullptr);
    EXPECT_EQ(input_flush_requested, 0);
}

// Scripted keys are typed at the prompts that wait for them: a flush before
// every read (as each level arrival does) loses none of them.
TEST_F(InputTest, FlushBeforeEachReadKeepsScriptedKeysForLaterPrompts) {
    load_keys("ab\\e");
    std::string got;
    for (int i = 0; i < 3; i++) {
        request_input_flush(0);
        got += static_cast<char>(read_key(0));
    }
    EXPECT_EQ(got, "ab\x1b");
    EXPECT_EQ(headless_exhausted_reads(), 0);
}

TEST_F(InputTest, CursorShownWhileWaitingAndGivenBack) {
    real_request = terminal_windows[0]->on_request;
    terminal_windows[0]->on_request = probing_request;
    terminal_set_cursor_visible(false);

    const struct {
        int8_t wish;
        bool command;
        int shown;
    } cases[] = {
        {0, false, 1},   // an ordinary read shows the cursor
        {-1, false, 0},  // the command's wish hides it
        {0, true, 0},    // a command key read leaves it alone (no set-up)
    };
    for (const auto& c : cases) {
        cursor_at_first_wait = -1;
        command_scratch_flags[0] = c.wish;
        command_key_reading = c.command ? 1 : 0;
        load_keys("{wait:5}k");
        EXPECT_EQ(read_key(0), 'k');
        EXPECT_EQ(cursor_at_first_wait, c.shown) << int(c.wish);
        bool visible = true;
        terminal_get_cursor_visible(&visible);
        EXPECT_FALSE(visible);
    }
    terminal_windows[0]->on_request = real_request;
}

// ---------------------------------------------------------------------------
// Direction keys

TEST_F(InputTest, DirectionKeys) {
    const struct {
        char key;
        int mode;
        char out;
        bool shifted;
    } cases[] = {
        {'h', 0, '4', false}, {'H', 0, '4', true}, {'u', 0, '9', false}, {'B', 0, '1', true},
        {'y', DIRECTION_ORTHOGONAL_LETTERS, 'y', false}, {'k', DIRECTION_ORTHOGONAL_LETTERS, '8', false},
        {'h', DIRECTION_NO_LETTERS, 'h', false}, {'5', 0, '5', false}, {'x', 0, 'x', false},
    };
    for (const auto& c : cases) {
        char k = c.key;
        bool shifted = !c.shifted;
        map_direction_key(&k, c.mode, &shifted);
        EXPECT_EQ(k, c.out) << c.key << " mode " << c.mode;
        EXPECT_EQ(shifted, c.shifted) << c.key;
    }

    // Axis events.
    const struct {
        uint8_t value;
        int mode;
        char out;
    } axes[] = {{0, 0, '8'}, {150, 0, '2'}, {50, 0, '\xff'}, {0, DIRECTION_IGNORE_EVENTS, '\xff'}};
    for (const auto& a : axes) {
        key_event_record = key_event{6, 0, a.value, 0};
        char k = '\xff';
        bool shifted = false;
        map_direction_key(&k, a.mode, &shifted);
        EXPECT_EQ(k, a.out) << int(a.value);
        EXPECT_EQ(shifted, a.out != '\xff');
    }

    // Key 7 takes its digit from the queue; a macro end key stops it and stays.
    push_keys({'x', '3', 'k'});
    char k = 7;
    bool shifted = false;
    map_direction_key(&k, 0, &shifted);
    EXPECT_EQ(k, '3');
    EXPECT_TRUE(shifted);
    EXPECT_EQ(read_u8(), 'k');

    push_keys({30, '3'});
    macro_expanding = 1;
    k = 7;
    map_direction_key(&k, 0, &shifted);
    EXPECT_EQ(k, 7);
    EXPECT_FALSE(shifted);
    EXPECT_EQ(read_u8(), '3');
    EXPECT_EQ(macro_expanding, 0);
}

// ---------------------------------------------------------------------------
// read_player_command

TEST_F(InputTest, CommandsWithCountsAndKeymaps) {
    set_keymap(0, 'w', "05s");
    set_keymap(1, 'w', "x");
    const struct {
        const char* script;
        char command;
        int quantity;
        bool counted;
    } cases[] = {
        {"w", 's', 5, true},
        {"07w", 's', 7, true},  // the typed count wins over the keymap's
        {"0s", 's', 99, false},
        {"05s", 's', 5, false},
        {"0\b\b12\b3s", 's', 13, false},
        {"05 s", 's', 5, false},    // space asks for the command
        {"0 \\es", 's', 0, false},  // Escape there drops the count
        {"T", 'T', 99, false},
        {"02T", 'T', 2, false},
        {"+", '+', 99, false},
        {"\\\\w", 'w', 0, false},   // '\' bypasses the keymap
        {"\\^k", '\x0b', 0, false},
        {"\\^\\e", '\x1b', 0, false},
    };
    for (const auto& c : cases) {
        load_keys(c.script);
        read_player_command();
        EXPECT_EQ(player->current_command, c.command) << c.script;
        EXPECT_EQ(player->command_quantity, c.quantity) << c.script;
        EXPECT_EQ(player->command_counted != 0, c.counted) << c.script;
        EXPECT_EQ(headless_script_left(), 0u) << c.script;
    }

    set_option(option_id::rogue_like_commands, true);
    load_keys("w");
    read_player_command();
    EXPECT_EQ(player->current_command, 'x');
}

TEST_F(InputTest, CountAboveFourDigitsRingsOnceAndStops) {
    set_option(option_id::ring_bell, true);
    machine_reset_counters();
    // The bell flushes input, so the command comes a moment later.
    load_keys("012345{wait:10}s");
    read_player_command();
    EXPECT_EQ(machine_counters().bells, 1u);
    EXPECT_EQ(player->command_quantity, 9999);
    EXPECT_EQ(player->current_command, 's');
}

TEST_F(InputTest, QueuedCommandAndClearedFields) {
    player->queued_command = 'g';
    player->command_direction = 4;
    player->command_counted = 1;
    message_line_busy = 1;
    load_keys("\\e");  // acknowledges the message first
    read_player_command();
    EXPECT_EQ(headless_script_left(), 0u);
    EXPECT_EQ(player->current_command, 'g');
    EXPECT_EQ(player->queued_command, 0);
    EXPECT_EQ(player->command_direction, 0);
    EXPECT_EQ(player->command_counted, 0);
}

TEST_F(InputTest, KeymapCopyIsBounded) {
    std::string action = "s" + std::string(299, 'x');
    set_keymap(0, 'w', action.c_str());
    load_keys("wZ");
    read_player_command();
    EXPECT_EQ(player->current_command, 's');
    int fed = 0;
    while (read_key(0) == 'x') fed++;
    EXPECT_EQ(fed, KEYMAP_BUFFER_SIZE - 2);  // one key was the command, one byte the terminator
    EXPECT_EQ(headless_script_left(), 0u);
}

TEST_F(InputTest, CaretInscriptionsAsk) {
    equipment_inscription_hook = inscription_of;
    inscriptions = {{24, "^w and ^*"}, {30, "^x"}, {35, "@w1^w"}, {40, "@w1"}};

    // Every caret before the command or '*' asks.
    const struct {
        const char* script;
        int command;
        size_t left;
    } cases[] = {
        {"wyyyZ", 'w', 1},  // slot 24 twice, slot 35 once
        {"xyyZ", 'x', 1},   // ^* and ^x
        {"qyZ", 'q', 1},    // ^* only
        // A refusal turns the command into one that does nothing and asks no more.
        {"wnyyZ", 10, 3},
        {"xynyZ", 10, 2},
    };
    for (const auto& c : cases) {
        inscription_lookups.clear();
        load_keys(c.script);
        read_player_command();
        EXPECT_EQ(player->current_command, c.command) << c.script;
        EXPECT_EQ(headless_script_left(), c.left) << c.script;
        if (c.command != 10) {
            EXPECT_EQ(inscription_lookups.front(), 24);
            EXPECT_EQ(inscription_lookups.back(), 46);
        }
    }
}

// ---------------------------------------------------------------------------
// Repeat buffer

TEST_F(InputTest, RepeatBufferReplaysTheLastCommand) {
    player->current_command = 'd';
    remember_command_for_repeat();
    int32_t k = 0;
    EXPECT_FALSE(repeat_key_next(&k));  // a new command has nothing to replay
    for (int i = 0; i < 25; i++) repeat_key_store('a' + i);
    EXPECT_EQ(command_replay_count, COMMAND_REPLAY_SIZE);

    // Commands that are not remembered leave the buffer alone.
    for (int16_t c : {27, 32, 10, 13, -1}) {
        player->current_command = c;
        remember_command_for_repeat();
        EXPECT_EQ(player->current_command, c);
    }
    EXPECT_EQ(command_replay_count, COMMAND_REPLAY_SIZE);

    player->current_command = 22;
    remember_command_for_repeat();
    EXPECT_EQ(player->current_command, 'd');
    std::string answers;
    while (repeat_key_next(&k)) answers += static_cast<char>(k);
    EXPECT_EQ(answers, "abcdefghijklmnopqrs");  // 19 answers after the command

    // A refused replayed answer is taken back and the buffer cut there.
    player->current_command = 22;
    remember_command_for_repeat();
    repeat_key_next(&k);
    repeat_key_next(&k);
    repeat_key_unstore();
    EXPECT_EQ(command_replay_count, 2);
    repeat_key_store('Z');
    player->current_command = 22;
    remember_command_for_repeat();
    answers.clear();
    while (repeat_key_next(&k)) answers += static_cast<char>(k);
    EXPECT_EQ(answers, "aZ");

    // Unstoring at position 0 empties it; the repeat command then stays itself.
    command_replay_position = 0;
    repeat_key_unstore();
    EXPECT_EQ(command_replay_count, 0);
    player->current_command = 22;
    remember_command_for_repeat();
    EXPECT_EQ(player->current_command, 22);
}
