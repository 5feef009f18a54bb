#pragma once
// The one key table of the game: every PC key with what a PC extended keyboard
// read (BIOS 16h/10h) returns for it plain and with Shift, Ctrl and Alt, its
// name in headless key scripts, and the terminal inputs it comes from.
// docs/keys.md describes it for pref-file authors.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum key_modifier_bit : uint8_t {
    KEY_MOD_SHIFT = 1,
    KEY_MOD_CTRL = 2,
    KEY_MOD_ALT = 4,
};

enum key_form_slot : uint8_t { FORM_PLAIN, FORM_SHIFT, FORM_CTRL, FORM_ALT, FORM_COUNT };

// One keystroke as the BIOS returns it; exists is false where the PC gives none.
struct pc_key_form {
    uint8_t scan;
    uint8_t chr;
    bool exists;
};

struct pc_key {
    const char* name;  // {Name} in key scripts; matched without regard to case
    std::array<pc_key_form, FORM_COUNT> forms;
    // Terminal side. Terminfo capabilities: the plain key, the shifted key and
    // the base of the xterm extended names (base "kLFT" gives kLFT2..kLFT8).
    const char* cap_plain = nullptr;
    const char* cap_shift = nullptr;
    const char* cap_modified = nullptr;
    uint8_t function_number = 0;  // Fn: kf<n>, Shift kf<n+12>, Ctrl kf<n+24>, Ctrl+Shift kf<n+36>, Alt kf<n+48>
    char csi_final = 0;       // CSI <c> and SS3 <c>; modified CSI 1;<m><c>
    uint8_t csi_number = 0;   // CSI <n>~; modified CSI <n>;<m>~
    uint8_t csi_number_alt = 0;  // a second <n>~ some terminals send (0: none)
    char keypad_char = 0;     // application keypad SS3 <c>
    char keypad_char_alt = 0;
};

constexpr int PC_KEY_COUNT = 90;
extern const std::array<pc_key, PC_KEY_COUNT> pc_key_table;

// A keystroke: scan code in the high byte, character in the low byte, and the
// BIOS shift-state bits held with it.
struct keystroke {
    uint16_t code;
    uint8_t shift;
};

// Key index by name (case does not matter), or -1.
int find_pc_key(std::string_view name);
// Key `key` pressed with the KEY_MOD_ bits; false when the PC has no such
// keystroke (for example Ctrl+1). Alt rules over Ctrl, Ctrl over Shift.
bool pc_key_stroke(int key, uint8_t mods, keystroke* out);
// The keystroke a terminal sends as byte c (0..127): printable characters and
// control codes of the US layout; 127 and 8 are Backspace, 13 Enter, 10 Ctrl+J,
// 9 Tab, 27 Esc, 0 Ctrl+2. False for codes above 127.
bool char_keystroke(uint8_t c, keystroke* out);
// A character typed with no key of its own (Alt+keypad entry): scan code 0.
keystroke code_page_keystroke(uint8_t c);

// Terminal inputs that stand for a key: a terminfo capability name or a raw
// escape sequence, with the modifiers it carries.
struct terminal_input {
    bool is_capability;
    std::string text;
    uint8_t mods;
};
std::vector<terminal_input> pc_key_terminal_inputs(int key);
