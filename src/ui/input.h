#pragma once
// Key input: the text form of key sequences, macros and keymaps, the key
// reader with its one-shot modes, the command reader with counts, and the
// small buffer the repeat command replays.

#include <array>
#include <cstddef>
#include <cstdint>

// Codes with a fixed meaning inside the reader.
constexpr uint8_t KEY_NONE = 0;
constexpr uint8_t KEY_IGNORED = 29;
constexpr uint8_t KEY_MACRO_END = 30;      // ends the keys of a macro expansion
constexpr uint8_t KEY_TRIGGER_START = 31;  // begins the trigger form of a special key
constexpr uint8_t KEY_EVENT_START = 255;   // four bytes of key_event_record follow

constexpr int MACRO_SLOTS = 256;
constexpr int MACRO_LIMIT = 255;  // definitions the table accepts
constexpr int KEYMAP_SET_COUNT = 2;  // 0 the default key set, 1 the roguelike one
constexpr int KEYMAP_KEYS = 256;
constexpr int KEYMAP_BUFFER_SIZE = 256;  // a keymap action being fed, terminator included
constexpr int MACRO_TRIGGER_NAME_LIMIT = 200;
constexpr int MACRO_MODIFIER_LIMIT = 12;
constexpr int COMMAND_REPLAY_SIZE = 20;

// Results of define_macro.
constexpr int MACRO_DEFINED = 0;
constexpr int MACRO_MISSING_TEXT = -1;
constexpr int MACRO_TABLE_FULL = -2;

// Macros: owned strings of raw keys, null in an unused slot, same index.
extern std::array<char*, MACRO_SLOTS> macro_triggers;
extern std::array<char*, MACRO_SLOTS> macro_actions;
extern int16_t macro_count;
// Set for every key that begins some trigger; never cleared.
extern std::array<uint8_t, 256> macro_first_keys;

// Keymap actions by key set and key (owned, null when empty).
extern std::array<std::array<char*, KEYMAP_KEYS>, KEYMAP_SET_COUNT> keymap_actions;

// Trigger names, filled by pref T lines (owned strings; null when unset).
// The template holds '#' for the key's code text and '&' for the modifier letters.
extern char* macro_trigger_template;
extern char* macro_modifier_chars;  // one letter per modifier
extern std::array<char*, MACRO_MODIFIER_LIMIT> macro_modifier_names;  // one per letter
extern std::array<char*, MACRO_TRIGGER_NAME_LIMIT> macro_trigger_names;
extern std::array<char*, MACRO_TRIGGER_NAME_LIMIT> macro_trigger_keys;
extern std::array<char*, MACRO_TRIGGER_NAME_LIMIT> macro_trigger_shifted_keys;
extern int16_t macro_trigger_count;

// Reader state. The four marked one-shot are set by a caller just before a
// read_key and cleared by it.
extern const char* keymap_pending;  // rest of the keymap action, in keymap_buffer; null when none
extern std::array<char, KEYMAP_BUFFER_SIZE> keymap_buffer;
extern uint8_t input_flush_requested;  // one-shot
extern uint8_t key_read_no_wait;       // one-shot: 0 at once when no key is waiting
extern uint8_t key_read_raw;           // one-shot: one raw key, no macros, no filtering
extern uint8_t command_key_reading;    // one-shot: read_player_command waits for a command key
extern uint8_t macro_expanding;        // a fired macro's keys are being read
extern uint8_t trigger_skipping;       // the rest of an undefined trigger is being dropped
// Per-command cursor wish for windows 0 and 1: 0 none, positive show,
// negative hide. The dispatcher clears both after every command.
extern std::array<int8_t, 2> command_scratch_flags;

// The repeat command's buffer of answers.
extern std::array<int32_t, COMMAND_REPLAY_SIZE> command_replay_keys;
extern int16_t command_replay_count;
extern int16_t command_replay_position;

// Looks up the inscription of inventory slot (24..46) for the command
// reader's "^" checks: the text, or null for an empty slot or no inscription.
// Filled by the inventory code; unset, no command is checked.
extern const char* (*equipment_inscription_hook)(int slot);

// Key text.
// Text form to raw keys: at most size - 1 keys and a terminator.
void decode_key_text(char* out, size_t size, const char* text);
// Raw keys to text form; stops when fewer than 5 bytes of room are left.
void encode_key_text(char* out, size_t size, const char* keys);
char hex_digit(int n);   // upper-case digit of n mod 16
int hex_value(char c);   // 0-9, letters as lower case - 87, else 0

// Macros and keymaps.
// Index of the macro whose trigger equals keys, or -1.
int find_macro_by_trigger(const char* keys);
// MACRO_DEFINED; MACRO_MISSING_TEXT when either is null; MACRO_TABLE_FULL
// (with "Too many macros!" shown) when a new trigger finds no room.
int define_macro(const char* trigger, const char* action);
void set_up_macro_table();
// Frees every macro and every keymap action.
void free_macro_table();
// Frees the template, the modifier letters and names, and every trigger name.
void macro_trigger_names_free();

// Reading.
// Sets input_flush_requested; returns v.
int request_input_flush(int v);
// Event mode 0 drops key 255, 1 accepts it when key_event_record.kind > 1,
// 2 accepts every key 255. Codes 128-255 come back negative.
// Runs at the top of every key read: serves the signals the handlers recorded.
extern void (*pending_signal_service_hook)();
int8_t read_key(int event_mode);

// Bits of map_direction_key's mode.
constexpr int DIRECTION_NO_LETTERS = 0x1;
constexpr int DIRECTION_ORTHOGONAL_LETTERS = 0x4;
constexpr int DIRECTION_IGNORE_EVENTS = 0x8;
// Turns *key into a direction digit where it is one; *shifted tells a
// shifted letter or a running request.
void map_direction_key(char* key, int mode, bool* shifted);

// Fills player->current_command and command_quantity, clears
// command_direction and sets or clears command_counted.
void read_player_command();

// Repeat buffer.
bool repeat_key_next(int32_t* out);
void repeat_key_store(int32_t k);
void repeat_key_unstore();
// Called by the dispatcher before each command.
void remember_command_for_repeat();
