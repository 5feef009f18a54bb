#pragma once
// Pref files: one-line commands that set colours, looks, message colours,
// macros, keymaps, trigger names, window contents, options and screen
// settings, with "?:" conditions and "%:" includes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

constexpr int PREF_ACTION_SIZE = 1024;
constexpr int PREF_INCLUDE_DEPTH_LIMIT = 20;  // an include is followed while the depth is at most this
constexpr int PREF_INCLUDE_BUDGET = 1000;     // included files per top-level load

// The decoded keys of the last "A:" line; the next "P:" or "C:" line uses them.
extern std::array<char, PREF_ACTION_SIZE> pref_pending_action;
// How many includes are open around the file being read.
extern int pref_include_depth;

// The look fields of one record of a data array sized by the limits file.
struct look_slot {
    uint8_t* attr;
    uint8_t* chr;
};
// Set by the loaders of the object, monster and flavor files once their
// records exist; they return null fields for an index without a record.
// Unset (or with size_limits still 0), "K:", "R:" and "L:" lines are errors.
extern look_slot (*object_kind_look_hook)(int index);
extern look_slot (*monster_race_look_hook)(int index);
extern look_slot (*flavor_look_hook)(int index);

// Reads lib_dir_pref/name, then lib_dir_user/name. 0 when a copy was read
// without error, the first error code when a line failed, -1 when neither exists.
int load_pref_file(const char* name);
// -1 when the file cannot be opened, else 0 or the code of its first bad line
// (which is shown on the message line, and ends the file).
int load_pref_file_from_path(const char* path);

// Obeys one line (the text is cut up in place): 0 when obeyed or ignored,
// nonzero for a bad line.
int interpret_pref_line(char* line);

// The value of the expression at *cursor, as text; advances the cursor and
// reports the character that ended it. Cuts the text up in place.
const char* pref_eval_expression(char** cursor, char* terminator);

// Cuts text in place at ':' and '/' into at most max_fields fields (the last
// takes the rest); returns the number of fields.
int pref_tokenize_line(char* text, int max_fields, char** fields);
// True with the number for a numeric token ('+' sets bit 7); false with the
// character otherwise ('c' in quotes gives c).
bool pref_parse_value(const char* token, int64_t* number, char* character);
// A colour number as the display shows it: v itself when bit 7 is set or v is
// below color_count, else the low byte of row v's basic colour.
int pref_translate_char(int v);

// ---- Dumps ----
// A dump is one marked section of a pref file in the user directory; a new
// dump of a kind replaces that kind's earlier section and keeps the rest.

// The longest line the reader takes whole; longer lines are errors.
constexpr size_t PREF_LINE_LIMIT = 1022;

extern const char* const dump_marker_text;  // "### (Automatic deletion marker) ###"
enum pref_dump_section : uint8_t {
    PREF_DUMP_OPTIONS,
    PREF_DUMP_KEYMAPS,
    PREF_DUMP_MACROS,
    PREF_DUMP_COLOURS,
    PREF_DUMP_SECTION_COUNT,
};
// "Options dump", "Keymap dump", "Macro dump", "Color redefinitions".
extern const std::array<const char*, PREF_DUMP_SECTION_COUNT> pref_dump_section_names;

// The begin line and its two comment lines; the two comment lines and the end line.
void write_pref_section_begin(std::string& out, const char* section);
void write_pref_section_end(std::string& out, const char* section);
// Drops the named section (begin line to end line) from the text of a file.
// A marker line other than the end line inside the section, or the end of
// the text inside it, abandons the strip: false, with the text unchanged.
// Marker lines of other sections are kept.
bool strip_marked_pref_section(std::string& text, const char* section);

// The entries of a dump being built, and how many were left out because a
// line would be too long for the reader.
struct pref_dump {
    std::string entries;
    int left_out = 0;
};
// Adds one entry: its lines, then an empty line. An entry with an empty
// line (a writer's "" for an index without a record) is not added.
void add_pref_dump_entry(pref_dump& dump, std::initializer_list<std::string_view> lines);
// Replaces the section of the file at path with the begin lines, two empty
// lines, the entries, one empty line and the end lines. The new file is
// written as path + ".new" and renamed over the old; on any failure the file
// is left as it was, no ".new" remains, and the result is false.
bool replace_pref_section(const char* path, const char* section, const pref_dump& dump);
// The same for a file name the player typed, inside dir (a name that would
// leave it is refused).
bool write_pref_dump(const char* dir, const char* name, const char* section, const pref_dump& dump);
// "Left out %d entries too long for a pref line." when the dump left any out.
void report_pref_dump_left_out(const pref_dump& dump);

// Line writers: each gives the line that interpret_pref_line reads back
// into the state it was written from ("" for an index without a record).
std::string pref_option_line(int option);           // "Y:name" when on, else "X:name"
std::string pref_window_line(int window);           // W: the window's first named flag, or none
std::string pref_delay_line();                      // D
std::string pref_hitpoint_warn_line();              // H
std::string pref_autosave_line();                   // a
std::string pref_screen_line();                     // t
std::string pref_action_line(const char* keys);     // A
std::string pref_trigger_line(const char* keys);    // P
std::string pref_keymap_line(int set, uint8_t key); // C (key 0 cannot be written: "")
std::string pref_race_look_line(int race);          // R
std::string pref_kind_look_line(int kind);          // K
std::string pref_feature_look_line(int feature);    // F
std::string pref_flavor_look_line(int flavor);      // L
std::string pref_projection_look_line(int index);   // S
std::string pref_colour_line(int index);            // V
// Raw keys in the text form that a pref line decodes back to them exactly.
std::string pref_key_text(const char* keys);
