/*
 * Turns keys of a PC keyboard into the scan and character codes its BIOS reports, and lists what a
 * terminal sends for the same keys. One compile-time table drives both: a key is known by its row
 * index, which find_pc_key looks up by name. pc_key_stroke picks the row's form for the held
 * modifiers; char_keystroke goes from a byte to a row through a map derived from the table at
 * first use, then calls pc_key_stroke. pc_key_terminal_inputs builds capability names and escape
 * sequences from the row, plus a fixed list for terminals with other habits.
 */
#include "platform/keys.h"

#include <cstring>

#include "platform/machine.h"

// Takes ints so that the rows can be written without casts; both values have to fit a byte, as
// higher bits would be cut off. exists is set here, which is what tells a real key with character
// 00h, like F1, from a missing one.
static constexpr pc_key_form F(int scan, int chr) {
    return {static_cast<uint8_t>(scan), static_cast<uint8_t>(chr), true};
}
// Marks a combination that gives no keystroke, such as Ctrl+1. pc_key_stroke returns false for it,
// and the map of characters passes over it.
static constexpr pc_key_form NONE{0, 0, false};

// PC 101-key layout, US keys, Num Lock off. Gray keys return character E0h,
// keypad keys 00h (their Shift forms give the digits).
constexpr std::array<pc_key, PC_KEY_COUNT> pc_key_table = {{
    {.name = "Esc", .forms = {{F(0x01, 0x1b), F(0x01, 0x1b), F(0x01, 0x1b), F(0x01, 0x00)}}},
    {.name = "1", .forms = {{F(0x02, 0x31), F(0x02, 0x21), NONE, F(0x78, 0x00)}}},
    {.name = "2", .forms = {{F(0x03, 0x32), F(0x03, 0x40), F(0x03, 0x00), F(0x79, 0x00)}}},
    {.name = "3", .forms = {{F(0x04, 0x33), F(0x04, 0x23), NONE, F(0x7a, 0x00)}}},
    {.name = "4", .forms = {{F(0x05, 0x34), F(0x05, 0x24), NONE, F(0x7b, 0x00)}}},
    {.name = "5", .forms = {{F(0x06, 0x35), F(0x06, 0x25), NONE, F(0x7c, 0x00)}}},
    {.name = "6", .forms = {{F(0x07, 0x36), F(0x07, 0x5e), F(0x07, 0x1e), F(0x7d, 0x00)}}},
    {.name = "7", .forms = {{F(0x08, 0x37), F(0x08, 0x26), NONE, F(0x7e, 0x00)}}},
    {.name = "8", .forms = {{F(0x09, 0x38), F(0x09, 0x2a), NONE, F(0x7f, 0x00)}}},
    {.name = "9", .forms = {{F(0x0a, 0x39), F(0x0a, 0x28), NONE, F(0x80, 0x00)}}},
    {.name = "0", .forms = {{F(0x0b, 0x30), F(0x0b, 0x29), NONE, F(0x81, 0x00)}}},
    {.name = "Minus", .forms = {{F(0x0c, 0x2d), F(0x0c, 0x5f), F(0x0c, 0x1f), F(0x82, 0x00)}}},
    {.name = "Equals", .forms = {{F(0x0d, 0x3d), F(0x0d, 0x2b), NONE, F(0x83, 0x00)}}},
    {.name = "Backspace", .forms = {{F(0x0e, 0x08), F(0x0e, 0x08), F(0x0e, 0x7f), F(0x0e, 0x00)}}, .cap_plain = "kbs"},
    {.name = "Tab", .forms = {{F(0x0f, 0x09), F(0x0f, 0x00), F(0x94, 0x00), F(0xa5, 0x00)}}, .cap_shift = "kcbt"},
    {.name = "Q", .forms = {{F(0x10, 0x71), F(0x10, 0x51), F(0x10, 0x11), F(0x10, 0x00)}}},
    {.name = "W", .forms = {{F(0x11, 0x77), F(0x11, 0x57), F(0x11, 0x17), F(0x11, 0x00)}}},
    {.name = "E", .forms = {{F(0x12, 0x65), F(0x12, 0x45), F(0x12, 0x05), F(0x12, 0x00)}}},
    {.name = "R", .forms = {{F(0x13, 0x72), F(0x13, 0x52), F(0x13, 0x12), F(0x13, 0x00)}}},
    {.name = "T", .forms = {{F(0x14, 0x74), F(0x14, 0x54), F(0x14, 0x14), F(0x14, 0x00)}}},
    {.name = "Y", .forms = {{F(0x15, 0x79), F(0x15, 0x59), F(0x15, 0x19), F(0x15, 0x00)}}},
    {.name = "U", .forms = {{F(0x16, 0x75), F(0x16, 0x55), F(0x16, 0x15), F(0x16, 0x00)}}},
    {.name = "I", .forms = {{F(0x17, 0x69), F(0x17, 0x49), F(0x17, 0x09), F(0x17, 0x00)}}},
    {.name = "O", .forms = {{F(0x18, 0x6f), F(0x18, 0x4f), F(0x18, 0x0f), F(0x18, 0x00)}}},
    {.name = "P", .forms = {{F(0x19, 0x70), F(0x19, 0x50), F(0x19, 0x10), F(0x19, 0x00)}}},
    {.name = "LBracket", .forms = {{F(0x1a, 0x5b), F(0x1a, 0x7b), F(0x1a, 0x1b), F(0x1a, 0x00)}}},
    {.name = "RBracket", .forms = {{F(0x1b, 0x5d), F(0x1b, 0x7d), F(0x1b, 0x1d), F(0x1b, 0x00)}}},
    {.name = "Enter", .forms = {{F(0x1c, 0x0d), F(0x1c, 0x0d), F(0x1c, 0x0a), F(0x1c, 0x00)}}},
    {.name = "A", .forms = {{F(0x1e, 0x61), F(0x1e, 0x41), F(0x1e, 0x01), F(0x1e, 0x00)}}},
    {.name = "S", .forms = {{F(0x1f, 0x73), F(0x1f, 0x53), F(0x1f, 0x13), F(0x1f, 0x00)}}},
    {.name = "D", .forms = {{F(0x20, 0x64), F(0x20, 0x44), F(0x20, 0x04), F(0x20, 0x00)}}},
    {.name = "F", .forms = {{F(0x21, 0x66), F(0x21, 0x46), F(0x21, 0x06), F(0x21, 0x00)}}},
    {.name = "G", .forms = {{F(0x22, 0x67), F(0x22, 0x47), F(0x22, 0x07), F(0x22, 0x00)}}},
    {.name = "H", .forms = {{F(0x23, 0x68), F(0x23, 0x48), F(0x23, 0x08), F(0x23, 0x00)}}},
    {.name = "J", .forms = {{F(0x24, 0x6a), F(0x24, 0x4a), F(0x24, 0x0a), F(0x24, 0x00)}}},
    {.name = "K", .forms = {{F(0x25, 0x6b), F(0x25, 0x4b), F(0x25, 0x0b), F(0x25, 0x00)}}},
    {.name = "L", .forms = {{F(0x26, 0x6c), F(0x26, 0x4c), F(0x26, 0x0c), F(0x26, 0x00)}}},
    {.name = "Semicolon", .forms = {{F(0x27, 0x3b), F(0x27, 0x3a), NONE, F(0x27, 0x00)}}},
    {.name = "Quote", .forms = {{F(0x28, 0x27), F(0x28, 0x22), NONE, F(0x28, 0x00)}}},
    {.name = "Backquote", .forms = {{F(0x29, 0x60), F(0x29, 0x7e), NONE, F(0x29, 0x00)}}},
    {.name = "Backslash", .forms = {{F(0x2b, 0x5c), F(0x2b, 0x7c), F(0x2b, 0x1c), F(0x2b, 0x00)}}},
    {.name = "Z", .forms = {{F(0x2c, 0x7a), F(0x2c, 0x5a), F(0x2c, 0x1a), F(0x2c, 0x00)}}},
    {.name = "X", .forms = {{F(0x2d, 0x78), F(0x2d, 0x58), F(0x2d, 0x18), F(0x2d, 0x00)}}},
    {.name = "C", .forms = {{F(0x2e, 0x63), F(0x2e, 0x43), F(0x2e, 0x03), F(0x2e, 0x00)}}},
    {.name = "V", .forms = {{F(0x2f, 0x76), F(0x2f, 0x56), F(0x2f, 0x16), F(0x2f, 0x00)}}},
    {.name = "B", .forms = {{F(0x30, 0x62), F(0x30, 0x42), F(0x30, 0x02), F(0x30, 0x00)}}},
    {.name = "N", .forms = {{F(0x31, 0x6e), F(0x31, 0x4e), F(0x31, 0x0e), F(0x31, 0x00)}}},
    {.name = "M", .forms = {{F(0x32, 0x6d), F(0x32, 0x4d), F(0x32, 0x0d), F(0x32, 0x00)}}},
    {.name = "Comma", .forms = {{F(0x33, 0x2c), F(0x33, 0x3c), NONE, F(0x33, 0x00)}}},
    {.name = "Period", .forms = {{F(0x34, 0x2e), F(0x34, 0x3e), NONE, F(0x34, 0x00)}}},
    {.name = "Slash", .forms = {{F(0x35, 0x2f), F(0x35, 0x3f), NONE, F(0x35, 0x00)}}},
    {.name = "Space", .forms = {{F(0x39, 0x20), F(0x39, 0x20), F(0x39, 0x20), F(0x39, 0x20)}}},
    {.name = "F1", .forms = {{F(0x3b, 0x00), F(0x54, 0x00), F(0x5e, 0x00), F(0x68, 0x00)}}, .function_number = 1, .csi_final = 'P'},
    {.name = "F2", .forms = {{F(0x3c, 0x00), F(0x55, 0x00), F(0x5f, 0x00), F(0x69, 0x00)}}, .function_number = 2, .csi_final = 'Q'},
    {.name = "F3", .forms = {{F(0x3d, 0x00), F(0x56, 0x00), F(0x60, 0x00), F(0x6a, 0x00)}}, .function_number = 3, .csi_final = 'R'},
    {.name = "F4", .forms = {{F(0x3e, 0x00), F(0x57, 0x00), F(0x61, 0x00), F(0x6b, 0x00)}}, .function_number = 4, .csi_final = 'S'},
    {.name = "F5", .forms = {{F(0x3f, 0x00), F(0x58, 0x00), F(0x62, 0x00), F(0x6c, 0x00)}}, .function_number = 5, .csi_number = 15},
    {.name = "F6", .forms = {{F(0x40, 0x00), F(0x59, 0x00), F(0x63, 0x00), F(0x6d, 0x00)}}, .function_number = 6, .csi_number = 17},
    {.name = "F7", .forms = {{F(0x41, 0x00), F(0x5a, 0x00), F(0x64, 0x00), F(0x6e, 0x00)}}, .function_number = 7, .csi_number = 18},
    {.name = "F8", .forms = {{F(0x42, 0x00), F(0x5b, 0x00), F(0x65, 0x00), F(0x6f, 0x00)}}, .function_number = 8, .csi_number = 19},
    {.name = "F9", .forms = {{F(0x43, 0x00), F(0x5c, 0x00), F(0x66, 0x00), F(0x70, 0x00)}}, .function_number = 9, .csi_number = 20},
    {.name = "F10", .forms = {{F(0x44, 0x00), F(0x5d, 0x00), F(0x67, 0x00), F(0x71, 0x00)}}, .function_number = 10, .csi_number = 21},
    {.name = "F11", .forms = {{F(0x85, 0x00), F(0x87, 0x00), F(0x89, 0x00), F(0x8b, 0x00)}}, .function_number = 11, .csi_number = 23},
    {.name = "F12", .forms = {{F(0x86, 0x00), F(0x88, 0x00), F(0x8a, 0x00), F(0x8c, 0x00)}}, .function_number = 12, .csi_number = 24},
    {.name = "KP7", .forms = {{F(0x47, 0x00), F(0x47, 0x37), F(0x77, 0x00), NONE}}, .cap_plain = "ka1", .keypad_char = 'w'},
    {.name = "KP8", .forms = {{F(0x48, 0x00), F(0x48, 0x38), F(0x8d, 0x00), NONE}}, .keypad_char = 'x'},
    {.name = "KP9", .forms = {{F(0x49, 0x00), F(0x49, 0x39), F(0x84, 0x00), NONE}}, .cap_plain = "ka3", .keypad_char = 'y'},
    {.name = "KP4", .forms = {{F(0x4b, 0x00), F(0x4b, 0x34), F(0x73, 0x00), NONE}}, .keypad_char = 't'},
    {.name = "KP5", .forms = {{F(0x4c, 0x00), F(0x4c, 0x35), F(0x8f, 0x00), NONE}}, .cap_plain = "kb2", .csi_final = 'E', .keypad_char = 'u'},
    {.name = "KP6", .forms = {{F(0x4d, 0x00), F(0x4d, 0x36), F(0x74, 0x00), NONE}}, .keypad_char = 'v'},
    {.name = "KP1", .forms = {{F(0x4f, 0x00), F(0x4f, 0x31), F(0x75, 0x00), NONE}}, .cap_plain = "kc1", .keypad_char = 'q'},
    {.name = "KP2", .forms = {{F(0x50, 0x00), F(0x50, 0x32), F(0x91, 0x00), NONE}}, .keypad_char = 'r'},
    {.name = "KP3", .forms = {{F(0x51, 0x00), F(0x51, 0x33), F(0x76, 0x00), NONE}}, .cap_plain = "kc3", .keypad_char = 's'},
    {.name = "KP0", .forms = {{F(0x52, 0x00), F(0x52, 0x30), F(0x92, 0x00), NONE}}, .keypad_char = 'p'},
    {.name = "KP.", .forms = {{F(0x53, 0x00), F(0x53, 0x2e), F(0x93, 0x00), NONE}}, .keypad_char = 'n'},
    {.name = "KP*", .forms = {{F(0x37, 0x2a), F(0x37, 0x2a), F(0x96, 0x00), F(0x37, 0x00)}}, .keypad_char = 'j'},
    {.name = "KP-", .forms = {{F(0x4a, 0x2d), F(0x4a, 0x2d), F(0x8e, 0x00), F(0x4a, 0x00)}}, .keypad_char = 'm'},
    {.name = "KP+", .forms = {{F(0x4e, 0x2b), F(0x4e, 0x2b), F(0x90, 0x00), F(0x4e, 0x00)}}, .keypad_char = 'k'},
    {.name = "KP/", .forms = {{F(0xe0, 0x2f), F(0xe0, 0x2f), F(0x95, 0x00), F(0xa4, 0x00)}}, .keypad_char = 'o'},
    {.name = "KPEnter", .forms = {{F(0xe0, 0x0d), F(0xe0, 0x0d), F(0xe0, 0x0a), F(0xa6, 0x00)}}, .cap_plain = "kent", .keypad_char = 'M'},
    {.name = "Home", .forms = {{F(0x47, 0xe0), F(0x47, 0xe0), F(0x77, 0xe0), F(0x97, 0x00)}}, .cap_plain = "khome", .cap_shift = "kHOM", .cap_modified = "kHOM", .csi_final = 'H', .csi_number = 1, .csi_number_alt = 7},
    {.name = "Up", .forms = {{F(0x48, 0xe0), F(0x48, 0xe0), F(0x8d, 0xe0), F(0x98, 0x00)}}, .cap_plain = "kcuu1", .cap_shift = "kri", .cap_modified = "kUP", .csi_final = 'A'},
    {.name = "PgUp", .forms = {{F(0x49, 0xe0), F(0x49, 0xe0), F(0x84, 0xe0), F(0x99, 0x00)}}, .cap_plain = "kpp", .cap_shift = "kPRV", .cap_modified = "kPRV", .csi_number = 5},
    {.name = "Left", .forms = {{F(0x4b, 0xe0), F(0x4b, 0xe0), F(0x73, 0xe0), F(0x9b, 0x00)}}, .cap_plain = "kcub1", .cap_shift = "kLFT", .cap_modified = "kLFT", .csi_final = 'D'},
    {.name = "Right", .forms = {{F(0x4d, 0xe0), F(0x4d, 0xe0), F(0x74, 0xe0), F(0x9d, 0x00)}}, .cap_plain = "kcuf1", .cap_shift = "kRIT", .cap_modified = "kRIT", .csi_final = 'C'},
    {.name = "End", .forms = {{F(0x4f, 0xe0), F(0x4f, 0xe0), F(0x75, 0xe0), F(0x9f, 0x00)}}, .cap_plain = "kend", .cap_shift = "kEND", .cap_modified = "kEND", .csi_final = 'F', .csi_number = 4, .csi_number_alt = 8},
    {.name = "Down", .forms = {{F(0x50, 0xe0), F(0x50, 0xe0), F(0x91, 0xe0), F(0xa0, 0x00)}}, .cap_plain = "kcud1", .cap_shift = "kind", .cap_modified = "kDN", .csi_final = 'B'},
    {.name = "PgDn", .forms = {{F(0x51, 0xe0), F(0x51, 0xe0), F(0x76, 0xe0), F(0xa1, 0x00)}}, .cap_plain = "knp", .cap_shift = "kNXT", .cap_modified = "kNXT", .csi_number = 6},
    {.name = "Ins", .forms = {{F(0x52, 0xe0), F(0x52, 0xe0), F(0x92, 0xe0), F(0xa2, 0x00)}}, .cap_plain = "kich1", .cap_shift = "kIC", .cap_modified = "kIC", .csi_number = 2},
    {.name = "Del", .forms = {{F(0x53, 0xe0), F(0x53, 0xe0), F(0x93, 0xe0), F(0xa3, 0x00)}}, .cap_plain = "kdch1", .cap_shift = "kDC", .cap_modified = "kDC", .csi_number = 3},
}};

// Checked at compile time because the array would accept fewer rows than PC_KEY_COUNT: the rest
// would be zero, with a null name that names_match hands to strlen. It also makes sure that any
// index from find_pc_key gives a keystroke when no modifier is held.
static constexpr bool table_is_complete() {
    for (const pc_key& k : pc_key_table) {
        if (k.name == nullptr || !k.forms[FORM_PLAIN].exists) return false;
    }
    return true;
}
static_assert(table_is_complete(), "every key row needs a name and a plain form");

// Sequences of terminals that do not follow the xterm scheme.
struct extra_sequence {
    // Compared with strcmp against the table's name, so it has to be spelled exactly as there,
    // capitals included. A name that matches no row is passed over without an error.
    const char* key;
    const char* text;
    uint8_t mods;
};
// The number has to follow the rows. With fewer rows than it says, the last entries would have a
// null key, which pc_key_terminal_inputs passes to strcmp; with more, the code does not compile.
static constexpr std::array<extra_sequence, 17> extra_sequences = {{
    {"Tab", "\033[Z", KEY_MOD_SHIFT},
    {"Up", "\033[a", KEY_MOD_SHIFT},      // rxvt
    {"Down", "\033[b", KEY_MOD_SHIFT},
    {"Right", "\033[c", KEY_MOD_SHIFT},
    {"Left", "\033[d", KEY_MOD_SHIFT},
    {"Up", "\033Oa", KEY_MOD_CTRL},
    {"Down", "\033Ob", KEY_MOD_CTRL},
    {"Right", "\033Oc", KEY_MOD_CTRL},
    {"Left", "\033Od", KEY_MOD_CTRL},
    {"F1", "\033[[A", 0},                  // Linux console
    {"F2", "\033[[B", 0},
    {"F3", "\033[[C", 0},
    {"F4", "\033[[D", 0},
    {"F5", "\033[[E", 0},
    {"F1", "\033[11~", 0},                 // older xterm and rxvt
    {"F2", "\033[12~", 0},
    {"F3", "\033[13~", 0},
}};

// Compares without regard to case, for ASCII letters alone and whatever the locale, so a script
// may write {pgup} for PgUp. a need not end in a NUL, hence the length test first; it also stops
// "KP" from matching "KP1".
static bool names_match(std::string_view a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The index found is the key number that the other functions take. It changes when rows are moved,
// so it should not be stored outside a run. -1 means no such name, and pc_key_stroke refuses it as
// out of range, which lets control_key pass the result on untested.
int find_pc_key(std::string_view name) {
    for (int i = 0; i < PC_KEY_COUNT; i++) {
        if (names_match(name, pc_key_table[i].name)) return i;
    }
    return -1;
}

static uint8_t shift_bits(uint8_t mods) {
    uint8_t s = 0;
    if (mods & KEY_MOD_SHIFT) s |= SHIFT_LEFT;
    if (mods & KEY_MOD_CTRL) s |= SHIFT_CTRL;
    if (mods & KEY_MOD_ALT) s |= SHIFT_ALT;
    return s;
}

// One form is chosen though several modifiers may be held: Alt goes before Ctrl, and Ctrl before
// Shift. Ctrl+Shift+A thus gives the Ctrl form, with both modifiers still in the shift bits. On
// false, *out is left as it was.
bool pc_key_stroke(int key, uint8_t mods, keystroke* out) {
    if (key < 0 || key >= PC_KEY_COUNT) return false;
    const pc_key& k = pc_key_table[key];
    key_form_slot slot = FORM_PLAIN;
    if (mods & KEY_MOD_ALT) {
        slot = FORM_ALT;
    } else if (mods & KEY_MOD_CTRL) {
        slot = FORM_CTRL;
    } else if (mods & KEY_MOD_SHIFT) {
        slot = FORM_SHIFT;
    }
    const pc_key_form& f = k.forms[slot];
    if (!f.exists) return false;
    // Scan code above character, as a BIOS key read returns them: plain A has 1Eh and 61h and
    // gives 1E61h.
    out->code = static_cast<uint16_t>(f.scan << 8 | f.chr);
    out->shift = shift_bits(mods);
    return true;
}

// Which key and form a terminal byte comes from; built once from the table.
struct char_source {
    // Row in pc_key_table, or -1 for a byte that no key types. As an int8_t it limits the table to
    // 128 rows.
    int8_t key;
    uint8_t mods;
};
static const std::array<char_source, 128>& char_sources() {
    static const auto table = [] {
        std::array<char_source, 128> t{};
        for (auto& s : t) s = {-1, 0};
        // Only the main keyboard types characters; keypad keys send sequences.
        static constexpr uint8_t mods_for_slot[3] = {0, KEY_MOD_SHIFT, KEY_MOD_CTRL};
        // The slots are the outer loop so that a plain form of any row beats a Ctrl form of
        // another, since the first entry for a byte stays. 0Dh becomes Enter and not Ctrl+M, and
        // 1Bh becomes Esc and not Ctrl+[. Alt is left out: its forms carry character 00h, Space
        // apart.
        for (int slot = 0; slot < 3; slot++) {
            for (int i = 0; i < PC_KEY_COUNT; i++) {
                const pc_key& k = pc_key_table[i];
                if (k.name[0] == 'K' && k.name[1] == 'P') continue;
                const pc_key_form& f = k.forms[slot];
                // Gray keys carry E0h in their plain form and drop out here as not below 128. Keys
                // such as F1 carry 00h and are stopped by the next test; without it the first of
                // them would take NUL.
                if (!f.exists || f.chr >= 128 || t[f.chr].key >= 0) continue;
                if (f.chr == 0 && f.scan != 0x03) continue;  // only Ctrl+2 types NUL
                t[f.chr] = {static_cast<int8_t>(i), mods_for_slot[slot]};
            }
        }
        // What a terminal's keys mean rather than what a PC could also type.
        t[127] = {static_cast<int8_t>(find_pc_key("Backspace")), 0};
        // Of these six entries, 127 and 10 change what the loop found, Ctrl+Backspace and
        // Ctrl+Enter; the other four agree with it. Byte 127 now gives plain Backspace, 0E08h, so
        // its character becomes 08h.
        t[8] = {static_cast<int8_t>(find_pc_key("Backspace")), 0};
        t[10] = {static_cast<int8_t>(find_pc_key("J")), KEY_MOD_CTRL};
        t[13] = {static_cast<int8_t>(find_pc_key("Enter")), 0};
        t[9] = {static_cast<int8_t>(find_pc_key("Tab")), 0};
        t[27] = {static_cast<int8_t>(find_pc_key("Esc")), 0};
        return t;
    }();
    return table;
}

// Returns false, with *out untouched, for bytes from 80h up; byte_keystroke then falls back to
// code_page_keystroke. 'A' (41h) leads to row A with Shift, and so to 1E41h with the left Shift
// bit.
bool char_keystroke(uint8_t c, keystroke* out) {
    if (c >= 128) return false;
    const char_source& s = char_sources()[c];
    if (s.key < 0) return false;
    return pc_key_stroke(s.key, s.mods, out);
}

keystroke code_page_keystroke(uint8_t c) { return {c, 0}; }

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
static int xterm_modifier(uint8_t mods) {
    int m = 1;
    if (mods & KEY_MOD_SHIFT) m += 1;
    if (mods & KEY_MOD_ALT) m += 2;
    if (mods & KEY_MOD_CTRL) m += 4;
    return m;
}

// Each entry is either a terminfo capability name (first member true), whose bytes depend on the
// terminal, or the literal bytes themselves. Entries are appended with no check for repeats, and a
// key number out of range gives an empty list.
std::vector<terminal_input> pc_key_terminal_inputs(int key) {
    std::vector<terminal_input> in;
    if (key < 0 || key >= PC_KEY_COUNT) return in;
    const pc_key& k = pc_key_table[key];
    auto cap = [&](std::string name, uint8_t mods) { in.push_back({true, std::move(name), mods}); };
    auto seq = [&](std::string text, uint8_t mods) { in.push_back({false, std::move(text), mods}); };

    if (k.cap_plain) cap(k.cap_plain, 0);
    if (k.cap_shift) cap(k.cap_shift, KEY_MOD_SHIFT);
    if (k.function_number) {
        // Modified function keys are numbered on in groups of twelve, one group for each modifier
        // set: Shift+F1 is kf13, Ctrl+F1 kf25, Ctrl+Shift+F1 kf37 and Alt+F1 kf49. The last one
        // used is kf60, for Alt+F12.
        const int n = k.function_number;
        cap("kf" + std::to_string(n), 0);
        cap("kf" + std::to_string(n + 12), KEY_MOD_SHIFT);
        cap("kf" + std::to_string(n + 24), KEY_MOD_CTRL);
        cap("kf" + std::to_string(n + 36), KEY_MOD_CTRL | KEY_MOD_SHIFT);
        cap("kf" + std::to_string(n + 48), KEY_MOD_ALT);
    }
    // Every combination of modifiers, in xterm's numbering 2..8.
    for (uint8_t mods = 1; mods < 8; mods++) {
        // mods reaches every combination as long as the three flags are the three lowest bits. For
        // Ctrl the parameter is 5: Up gives the capability kUP5 and ESC [1;5A, and PgUp gives
        // kPRV5 and ESC [5;5~.
        const std::string m = std::to_string(xterm_modifier(mods));
        if (k.cap_modified) cap(k.cap_modified + m, mods);
        if (k.csi_final) seq(std::string("\033[1;") + m + k.csi_final, mods);
        if (k.csi_number) seq("\033[" + std::to_string(k.csi_number) + ";" + m + "~", mods);
        if (k.csi_number_alt) seq("\033[" + std::to_string(k.csi_number_alt) + ";" + m + "~", mods);
    }
    // Unmodified keys come without a parameter. Both introducers are listed, since a terminal
    // sends ESC [A or ESC OA for Up depending on its cursor key mode.
    if (k.csi_final) {
        seq(std::string("\033[") + k.csi_final, 0);
        seq(std::string("\033O") + k.csi_final, 0);
    }
    if (k.csi_number) seq("\033[" + std::to_string(k.csi_number) + "~", 0);
    // Home and End have a second number, as terminals differ: Home is ESC [1~ or ESC [7~.
    if (k.csi_number_alt) seq("\033[" + std::to_string(k.csi_number_alt) + "~", 0);
    // Sent by a keypad in application mode; KP7 gives ESC Ow.
    if (k.keypad_char) seq(std::string("\033O") + k.keypad_char, 0);
    if (k.keypad_char_alt) seq(std::string("\033O") + k.keypad_char_alt, 0);
    // A key can have several entries there, so the loop goes through the whole list: F1 gets both
    // ESC [[A and ESC [11~.
    for (const extra_sequence& e : extra_sequences) {
        if (std::strcmp(e.key, k.name) == 0) seq(e.text, e.mods);
    }
    return in;
}
