/*
 * Loads text preference files line by line into the game's global settings, and builds the lines
 * and marked sections that put those settings back into such files. A load joins a name to the
 * pref and user directories, reads each copy, evaluates conditions and includes itself, and hands
 * the other lines to a dispatcher that picks a parser by the first letter. Most parsers cut the
 * line into fields in place and store values only after the fields have parsed. Saving runs the
 * other way: line writers return text, entries gather in a dump, and the dump replaces its section
 * through a temporary file.
 */
#include "ui/pref_files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "core/files.h"
#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/strings.h"
#include "core/lib_paths.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "state/options.h"
#include "state/projection_looks.h"
#include "state/object_visuals.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "state/races.h"
#include "state/window_flags.h"
#include "state/glyphs.h"
#include "state/traps.h"

// Set by an A line and read by the P and C lines after it. It stays until the next A line, so one
// action can serve several triggers and keys, and an A line has to stand before the lines that use
// it.
std::array<char, PREF_ACTION_SIZE> pref_pending_action{};
// Zero means that no include is running. The loader relies on this to tell a top-level load, which
// refills the include budget, from a nested one.
int pref_include_depth = 0;

// While a hook is null, the K, R or L lines that need it are refused and its writer returns an
// empty text. A hook may also return a slot with a null pointer to say that the index has no
// record.
look_slot (*object_kind_look_hook)(int index) = nullptr;
look_slot (*monster_race_look_hook)(int index) = nullptr;
look_slot (*flavor_look_hook)(int index) = nullptr;


static constexpr int line_size = 1024;
static constexpr int field_limit = 64;  // the most any letter takes (B), plus one to notice extras
static constexpr int trigger_name_size = 128;
// Neither this text nor the next equals "0", so a condition that ends in one of them does not
// switch skipping on.
static constexpr const char* unknown_value = "?o?o?";
static constexpr const char* unclosed_value = "?x?x?";

// Included files still allowed in the current top-level load.
static int include_budget = PREF_INCLUDE_BUDGET;

// Owns the stream for one load, so that each return of the loader, early errors included, closes
// it. Copying is deleted because two owners would close the same stream twice.
struct pref_file_stream {
    FILE* stream;
    explicit pref_file_stream(const char* path) : stream(file_open_stream(path, "r")) {}
    ~pref_file_stream() {
        if (stream) file_close_stream(stream);
    }
    pref_file_stream(const pref_file_stream&) = delete;
    pref_file_stream& operator=(const pref_file_stream&) = delete;
};

// Both characters cut fields alike, so "S:3:1/65" and "S:3:1:65" give the same fields.
static bool is_separator(char c) { return c == ':' || c == '/'; }

static bool is_printable(char c) {
    const uint8_t u = static_cast<uint8_t>(c);
    // NUL has to be refused here: the word scan in pref_eval_expression has no other test for the
    // end of the text.
    if (u == 0 || char_has_class(u, CHAR_CONTROL)) return false;
    return char_has_class(u, CHAR_SPACE | CHAR_UPPER | CHAR_LOWER | CHAR_PUNCT | CHAR_DIGIT);
}

// A whole field as a number (automatic base, blanks around it allowed).
static bool field_number(const char* text, int64_t* out) {
    if (!text) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 0);
    // No digits at all, as in an empty field, leaves end at the start. Base 0 reads "0x10" as 16
    // and "010" as 8.
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ') end++;
    if (*end != '\0') return false;
    *out = n;
    return true;
}

// A field that must be a number within lo..hi.
static bool field_in_range(const char* text, int64_t lo, int64_t hi, int64_t* out) {
    // On a number outside the range, out has already been written; callers must use it only after
    // a true result.
    return field_number(text, out) && *out >= lo && *out <= hi;
}

// A colour field: a number (as the display shows it) or a colour letter.
static bool colour_field(const char* token, uint8_t* out) {
    int64_t n = 0;
    char c = 0;
    if (pref_parse_value(token, &n, &c)) {
        // Negative bytes are allowed because they have bit 7 set, which pref_translate_char keeps:
        // -1 becomes 255.
        if (n < -128 || n > 255) return false;
        *out = static_cast<uint8_t>(pref_translate_char(static_cast<int>(n)));
    } else {
        *out = static_cast<uint8_t>(color_letter_to_index(static_cast<uint8_t>(c)));
    }
    return true;
}

// A character field: a number (signed or unsigned byte) or the character itself.
static bool char_field(const char* token, uint8_t* out) {
    int64_t n = 0;
    char c = 0;
    if (pref_parse_value(token, &n, &c)) {
        // Signed and unsigned spellings of one byte meet here: -56 and 200 both store 200.
        if (n < -128 || n > 255) return false;
        *out = static_cast<uint8_t>(n & 0xFF);
    } else {
        *out = static_cast<uint8_t>(c);
    }
    return true;
}

static bool look_fields(char* const* fields, glyph_pair* out) {
    // A bad second field leaves the colour already written to out, so callers parse into a local
    // pair and copy it on only when the whole line is good.
    return colour_field(fields[0], &out->attr) && char_field(fields[1], &out->chr);
}

// The old string is released before text is read, so text must not point into the string that the
// slot holds.
static void replace_owned(char*& slot, const char* text) {
    string_release(slot);
    slot = string_duplicate(text);
}

// "index:colour:char" into a look slot found by the index.
template <typename Lookup>
static int simple_look_line(char* text, Lookup lookup) {
    char* f[4];
    // One slot more than the three fields wanted: a line with an extra field then counts 4 and is
    // refused, instead of hiding the extra in the last field.
    if (pref_tokenize_line(text, 4, f) != 3) return 1;
    int64_t index = 0;
    glyph_pair look{};
    if (!field_number(f[0], &index) || !look_fields(f + 1, &look)) return 1;
    // The lookup gets the index unchecked and has to test its range itself; returning false turns
    // the line into an error.
    return lookup(index, look) ? 0 : 1;
}

// K, R and L: records that exist only once their data file is loaded.
static int data_look_line(char* text, uint16_t count, look_slot (*hook)(int)) {
    return simple_look_line(text, [&](int64_t index, glyph_pair look) {
        // The range is tested on the 64-bit value, before the cast to int could change a huge
        // index into a valid one.
        if (!hook || index < 0 || index >= count) return false;
        const look_slot slot = hook(static_cast<int>(index));
        if (!slot.attr || !slot.chr) return false;
        *slot.attr = look.attr;
        *slot.chr = look.chr;
        return true;
    });
}

// Sets the looks of one race, or of all races when the race is negative. Everything is parsed into
// a local array first, so a bad pair late in the line changes nothing.
static int player_look_line(char* text) {
    char* f[field_limit];
    const int n = pref_tokenize_line(text, field_limit, f);
    int64_t race = 0;
    // The tokenizer returns at least one field, so f[0] exists even for an empty text.
    if (!field_number(f[0], &race) || race >= RACE_COUNT) return 1;
    if (n == 1) return 0;
    // Pairs after the race, one per specialty group.
    const int values = n - 1;
    // For "B:2:w:64:r:64" there are 5 fields, thus 4 values and 2 pairs, which set groups 0 and 1
    // of race 2 and leave its other groups alone.
    if (values % 2 != 0 || values / 2 > PLAYER_GLYPH_GROUPS) return 1;
    const int pairs = values / 2;
    std::array<glyph_pair, PLAYER_GLYPH_GROUPS> looks{};
    for (int i = 0; i < pairs; i++)
        if (!look_fields(f + 1 + 2 * i, &looks[i])) return 1;
    // A single pair stands for every group, so the groups count below is raised to match.
    if (pairs == 1) looks.fill(looks[0]);
    const int groups = pairs == 1 ? PLAYER_GLYPH_GROUPS : pairs;
    for (int r = 0; r < RACE_COUNT; r++) {
        if (race >= 0 && r != race) continue;
        for (int g = 0; g < groups; g++) player_glyphs[r][g] = looks[g];
    }
    return 0;
}

static int feature_look_line(char* text) {
    char* f[9];
    const int n = pref_tokenize_line(text, 9, f);
    // Nine fields can only mean that something follows the eighth. With 4 or 6 fields the odd last
    // one is not read.
    if (n < 3 || n > 8) return 1;
    int64_t index = 0;
    if (!field_number(f[0], &index) || !feature_list || index < 0 || index >= size_limits.features) return 1;
    glyph_pair normal{}, torch{}, dim{};
    if (!look_fields(f + 1, &normal)) return 1;
    // Torch and dim looks start as the normal one and are replaced only when given. With 5 fields
    // the dim look therefore follows the normal look, not the torch look.
    torch = dim = normal;
    if (n >= 5 && !look_fields(f + 3, &torch)) return 1;
    if (n >= 7 && !look_fields(f + 5, &dim)) return 1;
    feature_type& feature = feature_list[index];
    feature.attr = normal.attr;
    feature.char_ = normal.chr;
    feature.torch_attr = torch.attr;
    feature.torch_char = torch.chr;
    feature.dim_attr = dim.attr;
    feature.dim_char = dim.chr;
    // The word can only set the flag; a line without it leaves a flag set earlier as it was.
    if (n == 8 && std::strstr(f[7], "torch_only")) feature.flags |= TF_TORCH_ONLY;
    return 0;
}

static int tval_colour_line(char* text) {
    char* f[3];
    if (pref_tokenize_line(text, 3, f) != 2) return 1;
    int64_t tval = 0;
    uint8_t colour = 0;
    if (!field_number(f[0], &tval) || !colour_field(f[1], &colour)) return 1;
    // The remainder keeps the sign of tval, so a negative one can give a negative slot, which must
    // be refused before it indexes the table.
    const int64_t slot = tval % TVAL_COLOR_COUNT;
    if (slot < 0) return 1;
    tval_colors[slot] = colour;
    return 0;
}

static int message_colour_line(char* text) {
    char* f[3];
    if (pref_tokenize_line(text, 3, f) != 2) return 1;
    int64_t type = 0;
    // A number is tried first; one that is out of range is refused below and not looked up as a
    // name.
    if (!field_number(f[0], &type)) {
        // The named types may also be given by name.
        type = find_message_type(f[0]);
        if (type < 0) return 1;
    }
    if (type < 0 || type >= MESSAGE_TYPE_COUNT) return 1;
    // Only the first character of the field counts, and it is taken as a colour letter, never as a
    // number.
    const uint8_t letter = static_cast<uint8_t>(f[1][0]);
    if (letter >= 128) return 1;
    define_message_colour(static_cast<int>(type), static_cast<uint8_t>(color_letter_to_index(letter)));
    return 0;
}

static int projection_look_line(char* text) {
    char* f[12];
    // Eleven fields are the index and five pairs, so LOOK_SHAPE_COUNT must not exceed 5, or the
    // loop below would read fields that were not filled.
    if (pref_tokenize_line(text, 12, f) != 11) return 1;
    int64_t index = 0;
    if (!field_number(f[0], &index)) return 1;
    std::array<glyph_pair, LOOK_SHAPE_COUNT> looks{};
    for (int i = 0; i < LOOK_SHAPE_COUNT; i++)
        if (!look_fields(f + 1 + 2 * i, &looks[i])) return 1;
    // Row 0 overwrites all rows, so it has to come before the lines for single rows, in a dump as
    // well. An index past the table is passed over without an error.
    if (index == 0) {
        projection_graphics.fill(looks);
    } else if (index > 0 && index < PROJECTION_LOOK_ROWS) {
        projection_graphics[index] = looks;
    }
    return 0;
}

// Copies a trigger name with each backslash taking the next character literally.
static void unescape_name(char* out, size_t size, const char* in) {
    size_t n = 0;
    // The test n + 1 < size keeps room for the closing NUL; a longer name is cut.
    for (const char* p = in; *p && n + 1 < size; p++) {
        if (*p == '\\') {
            // A lone backslash at the end has nothing to take literally and is dropped.
            if (!p[1]) break;
            p++;
        }
        out[n++] = *p;
    }
    out[n] = '\0';
}

// The field count selects the form: one field does nothing, two or three add a trigger, and four
// or more give a template with its modifier letters and names. A template needs at least two
// modifiers, because with fewer the count falls into the trigger form.
static int trigger_name_line(char* text) {
    char* f[MACRO_MODIFIER_LIMIT + 3];
    const int n = pref_tokenize_line(text, MACRO_MODIFIER_LIMIT + 3, f);
    if (n == 1) return 0;
    if (n == 2 || n == 3) {
        if (macro_trigger_count >= MACRO_TRIGGER_NAME_LIMIT) {
            message_printf("Too many macro triggers!");
            return 1;
        }
        char name[trigger_name_size];
        unescape_name(name, sizeof name, f[0]);
        const int i = macro_trigger_count;
        replace_owned(macro_trigger_names[i], name);
        replace_owned(macro_trigger_keys[i], f[1]);
        // Without a third field the shifted key sends the same code as the plain one.
        replace_owned(macro_trigger_shifted_keys[i], n == 3 ? f[2] : f[1]);
        macro_trigger_count++;
        return 0;
    }
    if (n > MACRO_MODIFIER_LIMIT + 2) return 1;
    // The template and modifier pointers are overwritten below without a release, so this call
    // must come first. It runs before the count is checked, so a line refused there has already
    // had this effect.
    macro_trigger_names_free();
    if (f[0][0] == '\0') return 0;
    const size_t letters = std::strlen(f[1]);
    // One name is needed for each letter: "T:x:CSA:Ctrl:Shift:Alt" has 5 fields and 3 letters, and
    // 3 + 2 is 5. This also keeps f[2 + i] and the name table within bounds.
    if (static_cast<size_t>(n) != letters + 2) return 1;
    macro_trigger_template = string_duplicate(f[0]);
    macro_modifier_chars = string_duplicate(f[1]);
    for (size_t i = 0; i < letters; i++) macro_modifier_names[i] = string_duplicate(f[2 + i]);
    return 0;
}

static int colour_row_line(char* text) {
    char* f[9];
    if (pref_tokenize_line(text, 9, f) != 8) return 1;
    int64_t index = 0, extra = 0, red = 0, green = 0, blue = 0, basic = 0;
    if (!field_in_range(f[0], 0, COLOR_TABLE_ROWS - 1, &index)) return 1;
    const uint8_t letter = static_cast<uint8_t>(f[1][0]);
    if (letter == 0) return 1;
    if (!field_number(f[3], &extra) || !field_number(f[4], &red) || !field_number(f[5], &green) ||
        !field_number(f[6], &blue) || !field_number(f[7], &basic))
        return 1;
    // Only lower rows are compared. A file that redefines the rows in rising order may thus reuse
    // a letter that a higher row still holds.
    for (int row = 0; row < index; row++) {
        if (color_table[row].letter == letter) {
            message_printf("Index character of color %d is already used for color %d.", static_cast<int>(index), row);
            return 1;
        }
    }
    // Levels are clamped and not refused: 300 becomes 255 and -5 becomes 0.
    auto byte = [](int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    color_entry& entry = color_table[index];
    entry.letter = letter;
    copy_bounded(entry.name, f[2], sizeof entry.name);
    entry.extra = byte(extra);
    entry.red = byte(red);
    entry.green = byte(green);
    entry.blue = byte(blue);
    // A basic colour that the display does not have is replaced by a search. nearest_basic_color
    // gets only the row number, so the row's levels must be stored before the call.
    if (basic >= 0 && basic < color_count) {
        entry.basic_color = static_cast<uint16_t>(basic);
    } else {
        entry.basic_color = BASIC_COLOR_COUNT;  // no basic colour yet: take the nearest
        nearest_basic_color(static_cast<int>(index));
    }
    return 0;
}

static int window_line(char* text) {
    char* f[4];
    if (pref_tokenize_line(text, 4, f) != 3) return 1;
    int64_t window = 0, flag = 0, value = 0;
    // Windows 0 and 1 cannot be set from a file, and pref_window_line does not write them either.
    // A flag of -1 is allowed and means "clear them all".
    if (!field_in_range(f[0], 2, SETTINGS_WINDOW_COUNT - 1, &window) ||
        !field_in_range(f[1], -1, WINDOW_FLAG_BITS - 1, &flag) || !field_number(f[2], &value))
        return 1;
    uint32_t& flags = player_settings.window_flags[window];
    if (flag < 0) {
        flags = 0;
    } else if (window_flag_is_named(static_cast<int>(flag))) {
        const uint32_t bit = 1u << flag;
        if (value != 0) {
            // Assigning drops the other flags, so a window shows one thing at a time: "W:3:5:1"
            // leaves exactly 0x20. A value of 0 clears only the named bit.
            flags = bit;
        } else {
            flags &= ~bit;
        }
    }
    return 0;
}

static int option_line(const char* name, bool on) {
    // The search ends before BIRTH_OPTION_FIRST, so a pref file cannot change the options from
    // there on. An unknown name also returns 0, and loading goes on.
    for (int i = 0; i < BIRTH_OPTION_FIRST; i++) {
        if (option_is_named(i) && strings_equal(option_names[i], name)) {
            player_settings.options[i] = on ? 1 : 0;
            return 0;
        }
    }
    return 0;
}

static int64_t clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A single number for D and H, kept within what the options menu offers.
static int settings_number_line(char* text, int64_t hi, uint8_t* out) {
    char* f[2];
    int64_t n = 0;
    if (pref_tokenize_line(text, 2, f) != 1 || !field_number(f[0], &n)) return 1;
    *out = static_cast<uint8_t>(clamp(n, 0, hi));
    return 0;
}

static int autosave_line(char* text) {
    char* f[3];
    int64_t n = 0;
    // The first field must be present but is not used; the frequency alone decides, and 0 is the
    // result when no choice is low enough.
    if (pref_tokenize_line(text, 3, f) != 2 || !field_number(f[1], &n)) return 1;
    // The menu offers only the listed frequencies: take the nearest below.
    int16_t chosen = 0;
    // Keeps the last choice not above n, which is the nearest below only while the list rises. A
    // negative entry ends the list.
    for (int16_t choice : autosave_frequencies) {
        if (choice < 0) break;
        if (choice <= n) chosen = choice;
    }
    autosave_frequency = chosen;
    return 0;
}

static int screen_line(char* text) {
    char* f[6];
    if (pref_tokenize_line(text, 6, f) != 5) return 1;
    int64_t tall = 0, fit = 0, y = 0, x = 0;
    // The first of the five fields is required but never read; pref_screen_line fills it with 0.
    if (!field_number(f[1], &tall) || !field_number(f[2], &fit) || !field_number(f[3], &y) ||
        !field_number(f[4], &x))
        return 1;
    more_tall_display = tall != 0 ? 1 : 0;
    map_display_precise_fit = fit != 0 ? 1 : 0;
    // A position outside 1 to 21 keeps the present value and is no error.
    if (y >= 1 && y <= 21) clear_y = static_cast<int16_t>(y);
    if (x >= 1 && x <= 21) clear_x = static_cast<int16_t>(x);
    return 0;
}

static int keymap_line(char* text) {
    char* f[2];
    // With two slots only the first separator cuts, so the key text keeps any ':' or '/' of its
    // own, and a separator can itself be the mapped key.
    if (pref_tokenize_line(text, 2, f) != 2) return 1;
    int64_t set = 0;
    if (!field_in_range(f[0], 0, KEYMAP_SET_COUNT - 1, &set)) return 1;
    char keys[line_size];
    decode_key_text(keys, sizeof keys, f[1]);
    // The text must decode to exactly one key; an empty text or a sequence is refused.
    if (std::strlen(keys) != 1) return 1;
    // The cast matters where char is signed: a key above 127 would otherwise be a negative index.
    replace_owned(keymap_actions[set][static_cast<uint8_t>(keys[0])], pref_pending_action.data());
    return 0;
}

static int macro_line(const char* text) {
    char trigger[line_size];
    // The text is decoded whole, without the tokenizer, so a trigger may contain separators.
    decode_key_text(trigger, sizeof trigger, text);
    if (trigger[0] == '\0') return 1;
    return define_macro(trigger, pref_pending_action.data()) == MACRO_DEFINED ? 0 : 1;
}

// The race or realm name as a line read from a file would hold it.
template <size_t N>
static const char* decoded_name(char (&buf)[N], const char* name) {
    // The name is copied because the escapes are decoded in place, and the player's record must
    // stay unchanged.
    copy_bounded(buf, name, N);
    decode_text_escapes(buf, 0);
    return buf;
}

static const char* variable_value(const char* name) {
    if (strings_equal(name, "SYS")) return display_module_table[0].name;
    if (strings_equal(name, "GRAF")) return "none";
    // One buffer each, so that [EQU $RACE $REALM] compares two texts.
    static char race[80];
    static char realm[80];
    if (strings_equal(name, "RACE"))
        return player_race_record ? decoded_name(race, player_race_record->name) : unknown_value;
    if (strings_equal(name, "REALM"))
        return player_realm_record ? decoded_name(realm, player_realm_record->name) : unknown_value;
    if (strings_equal(name, "PLAYER")) return player_settings.base_name;
    return unknown_value;
}

// The two copies of a named file; checked names stay inside the directories.
static int load_pref_copies(const char* name, bool checked) {
    char path[line_size];
    auto read_copy = [&](const char* dir) {
        if (!dir) return -1;
        const int joined = checked ? join_path_checked(path, sizeof path, dir, name)
                                   : join_path(path, sizeof path, dir, name);
        if (joined != 0) return -1;
        return load_pref_file_from_path(path);
    };
    const int first = read_copy(lib_dir_pref);
    if (first > 0) return first;
    const int second = read_copy(lib_dir_user);
    if (second == -1 && first == 0) return 0;
    return second;
}

// Tests the name alone, against a fixed directory whose joined path is thrown away. The loader can
// thus report a refused name as an error, while an included file that is merely absent is ignored.
static bool include_name_allowed(const char* name) {
    char path[line_size];
    return join_path_checked(path, sizeof path, "pref", name) == 0;
}


// Returns true for a number and false for a character. The output that does not apply is 0, and an
// empty or null token gives character 0. Text after the digits is ignored here, unlike in
// field_number.
bool pref_parse_value(const char* token, int64_t* number, char* character) {
    *number = 0;
    *character = 0;
    if (!token) return false;
    // Quotes make a character of something that would read otherwise: '5' in quotes is the digit
    // character, while a bare 5 is the number.
    if (token[0] == '\'' && token[1] && token[2] == '\'') {
        *character = token[1];
        return false;
    }
    const bool digit_next = token[0] != '\0' && std::isdigit(static_cast<unsigned char>(token[1])) != 0;
    // A plus sign sets bit 7, so "+5" gives 133. A plus or minus without a digit after it is an
    // ordinary character.
    if (token[0] == '+' && digit_next) {
        *number = std::strtoll(token + 1, nullptr, 0) | 0x80;
        return true;
    }
    if (std::isdigit(static_cast<unsigned char>(token[0])) || (token[0] == '-' && digit_next)) {
        *number = std::strtoll(token, nullptr, 0);
        return true;
    }
    *character = token[0];
    return false;
}

int pref_translate_char(int v) {
    // Bit 7 is tested first, so such values pass through as a byte whatever the number of colours.
    // On a display with 16 colours, 133 stays 133, 7 stays 7, and 20 becomes the basic colour of
    // row 20; anything else becomes 1.
    if (v & 0x80) return v & 0xFF;
    if (v >= 0 && v < color_count) return v;
    if (v >= 0 && v < COLOR_TABLE_ROWS) return color_table[v].basic_color & 0xFF;
    return 1;
}

// Cuts text in place and fills fields with pointers into it, so the buffer must outlive them. The
// last slot takes all that remains, separators included. Callers therefore pass one slot more than
// they accept, or exactly as many when the tail should stay whole. Quotes and backslashes are left
// in the fields.
int pref_tokenize_line(char* text, int max_fields, char** fields) {
    if (!text || max_fields < 1) return 0;
    int n = 0;
    char* s = text;
    // Stops one short of the limit because the rest is stored after the loop; with a limit of 1
    // the whole text is the only field.
    while (n < max_fields - 1) {
        char* t = s;
        while (*t && !is_separator(*t)) {
            if (*t == '\'') {
                if (t[1] == '\0') {
                    t++;
                    break;
                }
                if (is_separator(t[1])) {
                    // Reading t[2] stays within the text because t[1] is a separator and not the
                    // end.
                    if (t[2] == '\'') {
                        t += 3;  // a quoted separator
                        continue;
                    }
                    t++;  // no closing quote: the separator cuts
                    break;
                }
                // 'c followed by anything becomes 'c' -- unless the text ends there.
                if (t[2] == '\0') {
                    t += 2;
                    continue;
                }
                // The closing quote is written over the next character, so "'ab" becomes "'a'",
                // the form that pref_parse_value takes as a quoted character.
                t[2] = '\'';
                t += 3;
                continue;
            }
            // A blank escapes too, so one that stands right before a separator joins the two
            // fields. Writers must put padding after a separator, never before it.
            if (*t == '\\' || *t == ' ') {
                // The next character is taken as it is.
                if (t[1] == '\0') {
                    t++;
                    break;
                }
                t += 2;
                continue;
            }
            t++;
        }
        if (*t == '\0') break;
        *t = '\0';
        fields[n++] = s;
        s = t + 1;
    }
    fields[n++] = s;
    return n;
}

// Evaluates one word or bracketed expression and cuts the text in place. The terminator gets the
// character that ended it, which is overwritten by NUL, and the cursor moves past it. The result
// may point into the line, to a constant or to a variable's text, so the line must stay in place
// while it is used.
const char* pref_eval_expression(char** cursor, char* terminator) {
    char* s = *cursor;
    while (*s && char_has_class(static_cast<uint8_t>(*s), CHAR_SPACE)) s++;
    const char* value = unknown_value;
    char end = ' ';
    if (*s == '[') {
        s++;
        // The operator is read as an ordinary expression. If it already ends at the closing
        // bracket, the operand loop does not run and the starting value stands: "[AND]" is "1".
        const char* op = pref_eval_expression(&s, &end);
        enum { other, ior, and_, not_, equ, leq, geq } kind = other;
        if (strings_equal(op, "IOR")) kind = ior;
        else if (strings_equal(op, "AND")) kind = and_;
        else if (strings_equal(op, "NOT")) kind = not_;
        else if (strings_equal(op, "EQU")) kind = equ;
        else if (strings_equal(op, "LEQ")) kind = leq;
        else if (strings_equal(op, "GEQ")) kind = geq;
        // Each operator starts from the result it has without operands, and operands can only turn
        // it over once. An unknown operator keeps unknown_value, but its operands are still read
        // to find the closing bracket.
        if (kind == ior) value = "0";
        else if (kind != other) value = "1";
        const char* previous = nullptr;
        while (*s && end != ']') {
            const char* operand = pref_eval_expression(&s, &end);
            // Blanks before the closing bracket produce an empty operand, which must not count as
            // a value.
            if (!*operand) continue;
            switch (kind) {
            case ior:
                if (!strings_equal(operand, "0")) value = "1";
                break;
            case and_:
                if (strings_equal(operand, "0")) value = "0";
                break;
            case not_:
                if (!strings_equal(operand, "0")) value = "0";
                break;
            case equ:
                // Comparisons are between neighbours and by text, not by number, so "10" sorts
                // before "9". The first operand has nothing to compare with.
                if (previous && std::strcmp(previous, operand) != 0) value = "0";
                break;
            case leq:
                if (previous && std::strcmp(previous, operand) >= 0) value = "0";
                break;
            case geq:
                if (previous && std::strcmp(previous, operand) <= 0) value = "0";
                break;
            case other:
                break;
            }
            previous = operand;
        }
        if (end != ']') value = unclosed_value;
        // The closing bracket was consumed by the last operand, so the character after it ends
        // this expression. In "[NOT [EQU a b]]" the inner part gives "0" and passes the second
        // bracket up as its terminator; that closes the outer part, which gives "1".
        end = *s;
        if (*s) *s++ = '\0';
    } else {
        char* start = s;
        while (is_printable(*s) && *s != ' ' && *s != '[' && *s != ']') s++;
        end = *s;
        // The word must be closed before variable_value compares it as a name.
        if (*s) *s++ = '\0';
        value = *start == '$' ? variable_value(start + 1) : start;
    }
    *terminator = end;
    *cursor = s;
    return value;
}

// Takes a letter, a colon and the arguments, and returns 0 or 1 for an error. The line is cut and
// rewritten during parsing, so a caller that wants to show it must keep a copy.
int interpret_pref_line(char* line) {
    if (!line || line[0] == '\0' || line[1] != ':') return 1;
    char* text = line + 2;
    char* f[2];
    switch (line[0]) {
    case 'A':
        decode_key_text(pref_pending_action.data(), pref_pending_action.size(), text);
        return 0;
    case 'P':
        return macro_line(text);
    case 'C':
        return keymap_line(text);
    case 'B':
        return player_look_line(text);
    case 'D':
        return settings_number_line(text, 30, &player_settings.delay_factor);
    case 'H':
        return settings_number_line(text, 9, &player_settings.hitpoint_warn);
    case 'E':
        return tval_colour_line(text);
    case 'F':
        return feature_look_line(text);
    case 'I':
        return simple_look_line(text, [](int64_t index, glyph_pair look) {
            // The lambda has to check the range, since simple_look_line passes on whatever number
            // the line held.
            if (index < 0 || index >= SPECIAL_GLYPH_COUNT) return false;
            special_glyphs[index] = look;
            return true;
        });
    case 'K':
        return data_look_line(text, size_limits.object_kinds, object_kind_look_hook);
    case 'L':
        return data_look_line(text, size_limits.flavors, flavor_look_hook);
    case 'R':
        return data_look_line(text, size_limits.monster_races, monster_race_look_hook);
    case 'N':
        return simple_look_line(text, [](int64_t index, glyph_pair look) {
            if (index < 0 || index >= TRAP_KIND_COUNT) return false;
            trap_kind[index].attr = look.attr;
            trap_kind[index].chr = look.chr;
            return true;
        });
    case 'M':
        return message_colour_line(text);
    case 'S':
        return projection_look_line(text);
    case 'T':
        return trigger_name_line(text);
    case 'V':
        return colour_row_line(text);
    case 'W':
        return window_line(text);
    case 'X':
    case 'Y':
        // A limit of one field leaves the option name whole, even if it contains a separator.
        pref_tokenize_line(text, 1, f);
        return option_line(f[0], line[0] == 'Y');
    case 'a':
        return autosave_line(text);
    case 't':
        return screen_line(text);
    default:
        return 1;
    }
}

// Returns -1 if the file cannot be opened, 0 when it was read to the end, and otherwise the error
// of the first bad line. Lines before that one have already taken effect and are not undone.
int load_pref_file_from_path(const char* path) {
    if (!path) return -1;
    pref_file_stream file(path);
    if (!file.stream) return -1;
    // Nested loads share the budget of the top-level one; refilling it here at any depth would let
    // files that include each other run far longer.
    if (pref_include_depth == 0) include_budget = PREF_INCLUDE_BUDGET;

    char line[line_size];
    int line_number = -1;
    bool skipping = false;
    bool continuing = false;  // the rest of a line too long for the buffer
    while (file_read_line(file.stream, line, sizeof line) == 0) {
        const bool cut = std::strlen(line) >= sizeof line - 1;
        // The pieces of an overlong line are dropped without raising the count. This comes before
        // the comment test, so the tail of a long comment is not read as commands.
        if (continuing) {
            continuing = cut;
            continue;
        }
        continuing = cut;
        line_number++;
        if (line[0] == '\0' || line[0] == ' ' || line[0] == '#') continue;

        const bool condition = line[0] == '?' && line[1] == ':';
        // Conditions are evaluated even while skipping, because only another condition can end a
        // skip. They do not nest: each one replaces the result of the one before, so "?:1" turns
        // reading on again.
        if (skipping && !condition) continue;

        int error = 0;
        char shown[line_size];
        // Copied before parsing, which puts NULs into the line; the message would otherwise show
        // only its beginning.
        copy_bounded(shown, line, sizeof shown);
        if (cut) {
            error = 1;  // the rest of it would be read as lines of their own
        } else if (condition) {
            char* cursor = line + 2;
            char end = 0;
            // Only the exact text "0" skips what follows; any other result, an unclosed bracket
            // included, lets the lines be read.
            skipping = strings_equal(pref_eval_expression(&cursor, &end), "0");
            continue;
        } else if (line[0] == '%') {
            // The name begins after the '%' and one more character. For a lone '%' that position
            // lies past the end of the text, hence the empty name.
            const char* name = line[1] ? line + 2 : "";
            if (!include_name_allowed(name)) {
                // When the depth or the budget is used up, the include is passed over in silence
                // and the file goes on. Files that include themselves therefore come to an end.
                error = 1;
            } else if (pref_include_depth <= PREF_INCLUDE_DEPTH_LIMIT && include_budget > 0) {
                include_budget--;
                pref_include_depth++;
                // The result is dropped on purpose of the flow here: a nested file reports its own
                // errors, and a missing or broken one does not stop this file.
                load_pref_copies(name, true);
                pref_include_depth--;
            }
        } else {
            error = interpret_pref_line(line);
        }
        if (error) {
            message_printf("Error %d in line %d of file '%s'.", error, line_number, path);
            message_printf("Parsing '%s'", shown);
            settle_message_line();
            return error;
        }
    }
    return 0;
}

int load_pref_file(const char* name) {
    if (!name || !name[0]) return -1;
    // The name is joined without the check that included names get, so it has to come from the
    // caller and not from file contents.
    return load_pref_copies(name, false);
}

// ---------------------------------------------------------------------------
// Dumps

const char* const dump_marker_text = "### (Automatic deletion marker) ###";
const std::array<const char*, PREF_DUMP_SECTION_COUNT> pref_dump_section_names = {
    "Options dump",
    "Keymap dump",
    "Macro dump",
    "Color redefinitions",
};

// Markers are compared as whole lines, so the writers and strip_marked_pref_section must both
// build them here. They begin with '#', which makes the loader treat them as comments.
static std::string marker_line(const char* word, const char* section) {
    return std::string(dump_marker_text) + " " + word + " " + (section ? section : "");
}

void write_pref_section_begin(std::string& out, const char* section) {
    out += marker_line("begin", section) + "\n";
    out += "#\n";
    out += "# If marked, changes below will be deleted and replaced automatically.\n";
}

void write_pref_section_end(std::string& out, const char* section) {
    out += "# If marked, changes above will be deleted and replaced automatically.\n";
    out += "#\n";
    out += marker_line("end", section) + "\n";
}

// Removes every section with this name and keeps all other lines byte for byte. If another marker
// turns up inside a section, or its end is missing, it returns false and leaves text untouched,
// since the point where the section stops is then unknown.
bool strip_marked_pref_section(std::string& text, const char* section) {
    const std::string begin = marker_line("begin", section);
    const std::string end = marker_line("end", section);
    const std::string_view marker = dump_marker_text;
    std::string kept;
    kept.reserve(text.size());
    bool inside = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t stop = text.find('\n', at);
        // The newline belongs to the piece, so kept lines retain their own endings and a last line
        // without one stays without it.
        const size_t next = stop == std::string::npos ? text.size() : stop + 1;
        if (stop == std::string::npos) stop = text.size();
        std::string_view line(text.data() + at, stop - at);
        // A file edited elsewhere may end its lines with CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool marked = line.substr(0, marker.size()) == marker;
        if (inside) {
            if (line == end) {
                inside = false;
            } else if (marked) {
                return false;
            }
        } else if (marked && line == begin) {
            inside = true;
        } else {
            kept.append(text, at, next - at);
        }
        at = next;
    }
    if (inside) return false;
    text = std::move(kept);
    return true;
}

// Adds the lines together or not at all. An A line without its P or C line would otherwise leave
// an action pending for whatever trigger is read next, so all lines are tested before the first is
// stored. An empty line drops the entry uncounted; an overlong one is counted in left_out.
void add_pref_dump_entry(pref_dump& dump, std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) {
        if (line.empty()) return;  // a writer had no record to write
        if (line.size() > PREF_LINE_LIMIT) {
            dump.left_out++;
            return;
        }
    }
    for (std::string_view line : lines) {
        dump.entries += line;
        dump.entries += '\n';
    }
    dump.entries += '\n';
}

// The whole file as it is; an absent file reads as empty. False when it
// exists but cannot be read.
static bool read_whole_file(const char* path, std::string* out) {
    out->clear();
    // Cleared so that only this open can supply the ENOENT that makes an absent file count as
    // empty.
    errno = 0;
    FILE* f = file_open_stream(path, "rb");
    if (!f) return errno == ENOENT;
    char buf[8192];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    // fread returns 0 both at the end and on failure, so the stream has to be asked. Taking a
    // partial read for the whole would lose the rest of the file when it is rewritten.
    const bool ok = std::ferror(f) == 0;
    return file_close_stream(f) == 0 && ok;
}

bool replace_pref_section(const char* path, const char* section, const pref_dump& dump) {
    if (!path || !path[0] || !section) return false;
    std::string text;
    if (!read_whole_file(path, &text)) return false;
    // A section without its end keeps its lines; the new one follows them.
    strip_marked_pref_section(text, section);
    // Without this newline the begin marker would be glued to the last line and no longer be found
    // on the next save.
    if (!text.empty() && text.back() != '\n') text += '\n';
    write_pref_section_begin(text, section);
    text += "\n\n";
    text += dump.entries;
    text += "\n";
    write_pref_section_end(text, section);

    // The new text goes to a file beside the old one and is renamed over it only when complete, so
    // a failed write leaves the old preferences in place.
    const std::string fresh = std::string(path) + ".new";
    struct stat old_info {};
    // Keeps the permission bits of the file being replaced; a new file asks for 0644.
    const int mode = stat(path, &old_info) == 0 ? static_cast<int>(old_info.st_mode & 0777) : 0644;
    file_delete(fresh.c_str());  // a leftover of an earlier failure
    const int fd = file_create(fresh.c_str(), mode);
    if (fd < 0) return false;
    bool ok = file_write_chunked(fd, text.data(), text.size()) == 0;
    // file_close stands on the left so that it runs even after a failed write; its own failure
    // also prevents the rename.
    ok = file_close(fd) == 0 && ok;
    ok = ok && file_rename(fresh.c_str(), path) == 0;
    if (!ok) file_delete(fresh.c_str());
    return ok;
}

bool write_pref_dump(const char* dir, const char* name, const char* section, const pref_dump& dump) {
    char path[line_size];
    // A name that the join refuses, or a path longer than the buffer, fails before anything is
    // written.
    if (!dir || !name || join_path_checked(path, sizeof path, dir, name) != 0) return false;
    return replace_pref_section(path, section, dump);
}

void report_pref_dump_left_out(const pref_dump& dump) {
    if (dump.left_out > 0) message_printf("Left out %d entries too long for a pref line.", dump.left_out);
}

// Line writers

static std::string number(int64_t n) { return std::to_string(n); }

// A colour as its letter when the letter reads back as this colour, else as
// a number (which reads back as itself below color_count or with bit 7 set).
static std::string colour_text(uint8_t colour) {
    if (colour < COLOR_TABLE_ROWS) {
        const uint8_t letter = color_table[colour].letter;
        const char token[2] = {static_cast<char>(letter), '\0'};
        int64_t n = 0;
        char c = 0;
        // A letter that the tokenizer treats specially cannot stand as a field, and a digit would
        // read back as a number, which the pref_parse_value call rules out. The last test catches
        // a letter that leads to a different row.
        const bool plain = letter > ' ' && letter < 127 && !is_separator(static_cast<char>(letter)) &&
                           letter != '\\' && letter != '\'';
        if (plain && !pref_parse_value(token, &n, &c) && static_cast<uint8_t>(color_letter_to_index(letter)) == colour)
            return token;
    }
    return number(colour);
}

std::string pref_key_text(const char* keys) {
    // Every key may take four characters.
    std::array<char, 4 * (line_size - 1) + 1> encoded{};
    encode_key_text(encoded.data(), encoded.size(), keys);
    // The line reader would turn a bracketed character name into that
    // character; such a bracket is written as a hexadecimal key instead.
    std::string out;
    for (const char* p = encoded.data(); *p; p++) {
        // Only a bracket that starts a decodable name is replaced; other brackets go out as they
        // are.
        if (*p == '[' && decode_leading_escape(p, nullptr)) {
            out += "\\x5B";
        } else {
            out += *p;
        }
    }
    return out;
}

std::string pref_option_line(int option) {
    // Refuses the same options that option_line would not set. The empty result makes
    // add_pref_dump_entry drop the entry.
    if (!option_is_named(option) || option >= BIRTH_OPTION_FIRST) return "";
    return std::string(player_settings.options[option] ? "Y:" : "X:") + option_names[option];
}

std::string pref_window_line(int window) {
    if (window < 2 || window >= SETTINGS_WINDOW_COUNT) return "";
    const uint32_t flags = player_settings.window_flags[window];
    // Only the lowest named flag is written, because each such line replaces the window's flags
    // when read. With no named flag set, the line with -1 clears the window.
    for (int bit = 0; bit < WINDOW_FLAG_BITS; bit++) {
        if ((flags & (1u << bit)) && window_flag_is_named(bit)) return "W:" + number(window) + ":" + number(bit) + ":1";
    }
    return "W:" + number(window) + ":-1:0";
}

std::string pref_delay_line() { return "D:" + number(player_settings.delay_factor); }
std::string pref_hitpoint_warn_line() { return "H:" + number(player_settings.hitpoint_warn); }
std::string pref_autosave_line() { return std::string("a:") + (autosave_frequency ? "1" : "0") + ":" + number(autosave_frequency); }

std::string pref_screen_line() {
    return std::string("t:0:") + (more_tall_display ? "1" : "0") + ":" + (map_display_precise_fit ? "1" : "0") + ":" +
           number(clear_y) + ":" + number(clear_x);
}

std::string pref_action_line(const char* keys) { return "A:" + pref_key_text(keys); }
std::string pref_trigger_line(const char* keys) { return "P:" + pref_key_text(keys); }

std::string pref_keymap_line(int set, uint8_t key) {
    // Key 0 would end the key string at once and give an empty text, which keymap_line refuses.
    if (set < 0 || set >= KEYMAP_SET_COUNT || key == 0) return "";
    const char keys[2] = {static_cast<char>(key), '\0'};
    return "C:" + number(set) + ":" + pref_key_text(keys);
}

static std::string data_look_text(char letter, int index, uint16_t count, look_slot (*hook)(int)) {
    // The same conditions under which data_look_line refuses a line, so no line is written that
    // could not be read back with the same data loaded.
    if (!hook || index < 0 || index >= count) return "";
    const look_slot slot = hook(index);
    if (!slot.attr || !slot.chr) return "";
    return std::string(1, letter) + ":" + number(index) + ":" + colour_text(*slot.attr) + ":" + number(*slot.chr);
}

std::string pref_race_look_line(int race) {
    return data_look_text('R', race, size_limits.monster_races, monster_race_look_hook);
}
std::string pref_kind_look_line(int kind) {
    return data_look_text('K', kind, size_limits.object_kinds, object_kind_look_hook);
}

std::string pref_flavor_look_line(int flavor) {
    if (!flavor_look_hook || flavor < 0 || flavor >= size_limits.flavors) return "";
    const look_slot slot = flavor_look_hook(flavor);
    if (!slot.attr || !slot.chr) return "";
    // Here the colour goes out as a plain number, not through colour_text as in the R and K lines.
    return "L:" + number(flavor) + ":" + number(*slot.attr) + ":" + number(*slot.chr);
}

std::string pref_feature_look_line(int feature) {
    if (!feature_list || feature < 0 || feature >= size_limits.features) return "";
    const feature_type& f = feature_list[feature];
    auto look = [](uint8_t attr, uint8_t chr) {
        // The character is written as a signed byte: 200 goes out as -56, and char_field masks it
        // back to 200.
        return ":" + colour_text(attr) + ":" + number(static_cast<int8_t>(chr));
    };
    return "F:" + number(feature) + look(f.attr, f.char_) + look(f.torch_attr, f.torch_char) +
           look(f.dim_attr, f.dim_char) + ((f.flags & TF_TORCH_ONLY) ? ":torch_only" : "");
}

std::string pref_projection_look_line(int index) {
    if (index < 0 || index >= PROJECTION_LOOK_ROWS) return "";
    std::string line = "S:" + number(index);
    // The slash inside a pair is only for the eye, since the tokenizer cuts at it as at a colon.
    for (const glyph_pair& look : projection_graphics[index])
        line += ":" + number(look.attr) + "/" + number(look.chr);
    return line;
}

std::string pref_colour_line(int index) {
    // A row without a letter is unused, and colour_row_line would refuse it.
    if (index < 0 || index >= COLOR_TABLE_ROWS || color_table[index].letter == 0) return "";
    const color_entry& c = color_table[index];
    // Characters above 126 would be lost by the line reader: they go as names.
    char name[COLOR_NAME_SIZE * 8];
    copy_bounded(name, c.name, sizeof name);
    encode_text_escapes(name, sizeof name);
    // The name and its separator are padded as one field, so that the
    // padding never stands before a separator (a blank would escape it).
    // The name stays out of the formatter, which would decode its escapes.
    std::string named = std::string(name) + ":";
    // "Red:" has 4 characters and gets 15 blanks. They end up in front of the next number, where
    // strtoll skips them.
    if (named.size() < 19) named.append(19 - named.size(), ' ');
    char head[32];
    char tail[64];
    format_bounded(head, sizeof head, "V:%3d:%c:", index, static_cast<char>(c.letter));
    format_bounded(tail, sizeof tail, "%3d:%3d:%3d:%3d:%d", int{c.extra}, int{c.red}, int{c.green}, int{c.blue},
                   int{nearest_basic_color(index)});
    return head + named + tail;
}
