#pragma once
// Pref files: one-line commands that set colours, looks, message colours,
// macros, keymaps, trigger names, window contents, options and screen
// settings, with "?:" conditions and "%:" includes.

#include <array>
#include <cstdint>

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
