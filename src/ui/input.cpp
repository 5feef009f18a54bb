/*
 * Turns queued terminal keys into the single keys and commands that the game acts on. read_key
 * takes keys from the terminal queue, and a matching macro has its action pushed back into that
 * queue to be read in turn. Keymap actions take another path: read_player_command copies one to a
 * buffer, and read_key serves it before it looks at the terminal. The request flags are shared
 * globals that one read_key call consumes, so they must be set just before the read they are meant
 * for. Separate helpers convert between readable key text and raw keys, and a small buffer replays
 * the last command.
 */
#include "ui/input.h"

#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/play_state.h"
#include "state/options.h"
#include "state/player_record.h"

// Slot i of both arrays belongs to one macro, and the first macro_count slots are in use. The
// strings are owned here: string_duplicate makes them and string_release frees them.
std::array<char*, MACRO_SLOTS> macro_triggers{};
std::array<char*, MACRO_SLOTS> macro_actions{};
int16_t macro_count = 0;
// Nonzero for a key that begins some trigger, so that read_key tries matching just for those keys.
std::array<uint8_t, 256> macro_first_keys{};

// Indexed by command set (1 with the roguelike option, otherwise 0) and then by key; null means
// the key has no keymap.
std::array<std::array<char*, KEYMAP_KEYS>, KEYMAP_SET_COUNT> keymap_actions{};

// Pattern for the keys of a named trigger: '#' stands for the trigger's key code, '&' for the
// marked modifier characters, and other characters are copied as they are.
char* macro_trigger_template = nullptr;
// Character i here belongs to macro_modifier_names[i]; the character 'S' also selects the shifted
// key codes.
char* macro_modifier_chars = nullptr;
std::array<char*, MACRO_MODIFIER_LIMIT> macro_modifier_names{};
std::array<char*, MACRO_TRIGGER_NAME_LIMIT> macro_trigger_names{};
std::array<char*, MACRO_TRIGGER_NAME_LIMIT> macro_trigger_keys{};
std::array<char*, MACRO_TRIGGER_NAME_LIMIT> macro_trigger_shifted_keys{};
int16_t macro_trigger_count = 0;

// Next key of the keymap action being read. After the last key it points at the terminator and is
// still not null, which read_player_command relies on.
const char* keymap_pending = nullptr;
std::array<char, KEYMAP_BUFFER_SIZE> keymap_buffer{};
uint8_t input_flush_requested = 0;
uint8_t key_read_no_wait = 0;
uint8_t key_read_raw = 0;
uint8_t command_key_reading = 0;
// Set while a macro's action is being read back. Matching stays off until KEY_MACRO_END arrives,
// so an action that contains its own trigger does not expand forever.
uint8_t macro_expanding = 0;
// Set from KEY_TRIGGER_START until the key that ends the sequence, so that a trigger without a
// macro is swallowed instead of being read as commands.
uint8_t trigger_skipping = 0;
// One entry for each of the first two windows: positive forces the cursor on during a key wait,
// negative forces it off, and 0 lets read_key decide.
std::array<int8_t, 2> command_scratch_flags{};

std::array<int32_t, COMMAND_REPLAY_SIZE> command_replay_keys{};
// Keys from command_replay_position up to this count are still to be replayed; when the two are
// equal, nothing is.
int16_t command_replay_count = 0;
int16_t command_replay_position = 0;

const char* (*equipment_inscription_hook)(int slot) = nullptr;

static constexpr int FIRST_CHECKED_SLOT = 24;  // equipment, pouch and quiver
static constexpr int LAST_CHECKED_SLOT = 46;
static constexpr int MACRO_KEY_BUFFER_SIZE = 1024;
static constexpr int TRIGGER_WAIT_STEP_MS = 10;
static constexpr int TRIGGER_WAIT_LIMIT_MS = 99;
static constexpr int RAW_TRIES = 10;
static constexpr int16_t COUNT_LIMIT = 9999;
static constexpr int16_t COUNT_DEFAULT = 99;
static constexpr int16_t COMMAND_DOING_NOTHING = 10;
static constexpr int16_t COMMAND_REPEAT = 22;

// ---------------------------------------------------------------------------
// Key text

char hex_digit(int n) { return "0123456789ABCDEF"[n & 15]; }

// Letters are lowered first, so 'A' and 'a' both give 97 - 87 = 10. Anything that is neither digit
// nor letter counts as 0.
int hex_value(char c) {
    const uint8_t u = static_cast<uint8_t>(c);
    if (u >= '0' && u <= '9') return u - '0';
    if (char_has_class(u, CHAR_UPPER | CHAR_LOWER)) return char_to_lower(u) - 87;
    return 0;
}

// Appends keys to a bounded output; full() tells when to stop decoding.
struct key_writer {
    char* out;
    size_t size;
    size_t n = 0;
    // One byte is held back for the terminator, so a buffer of size 4 takes at most 3 keys.
    bool full() const { return n + 1 >= size; }
    void put(uint8_t k) {
        // Key 0 means no key; kept, it would end the sequence early.
        if (k == 0 || full()) return;
        out[n++] = static_cast<char>(k);
    }
    void put_text(const char* s) {
        for (; s && *s; s++) put(static_cast<uint8_t>(*s));
    }
};

static int modifier_count() {
    if (!macro_modifier_chars) return 0;
    const size_t n = std::strlen(macro_modifier_chars);
    return static_cast<int>(n < MACRO_MODIFIER_LIMIT ? n : MACRO_MODIFIER_LIMIT);
}

// The bracketed trigger name after "\[": s points just past the '['.
// Returns where decoding goes on.
static const char* decode_trigger_name(key_writer& w, const char* s) {
    // Modifier names may come in any order and are stripped one by one: after each match the scan
    // starts again from the first name, until none fits.
    const char* p = s;
    const int mods = modifier_count();
    std::array<bool, MACRO_MODIFIER_LIMIT> marked{};
    bool shift = false;
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < mods; i++) {
            const char* name = macro_modifier_names[i];
            if (!name || !*name) continue;  // an empty name would match forever
            const int len = static_cast<int>(std::strlen(name));
            if (compare_caseless_n(p, name, len) != 0) continue;
            p += len;
            marked[i] = true;
            if (macro_modifier_chars[i] == 'S') shift = true;
            again = true;
            break;
        }
    }

    int found = -1;
    for (int i = 0; i < macro_trigger_count && i < MACRO_TRIGGER_NAME_LIMIT; i++) {
        const char* name = macro_trigger_names[i];
        if (!name || !*name) continue;
        const int len = static_cast<int>(std::strlen(name));
        // The name must run right up to the ']', so a name that is merely the beginning of the
        // written one does not match.
        if (compare_caseless_n(p, name, len) == 0 && p[len] == ']') {
            found = i;
            break;
        }
    }

    // Builds the start key, the filled-in template and a closing '\r'. The '\r' matters: it is
    // what ends the skipping in read_key when no macro has this trigger.
    if (found >= 0) {
        const char* code = shift ? macro_trigger_shifted_keys[found] : macro_trigger_keys[found];
        w.put(KEY_TRIGGER_START);
        for (const char* t = macro_trigger_template; *t; t++) {
            if (*t == '#') {
                w.put_text(code);
            } else if (*t == '&') {
                // Modifiers are written in table order, not in the order typed, so different
                // spellings of one combination give the same trigger.
                for (int i = 0; i < mods; i++)
                    if (marked[i]) w.put(static_cast<uint8_t>(macro_modifier_chars[i]));
            } else {
                w.put(static_cast<uint8_t>(*t));
            }
        }
        w.put('\r');
        return p + std::strlen(macro_trigger_names[found]) + 1;
    }
    // An unknown name still gives a start key and '\r' with nothing between them, and decoding
    // goes on after the bracket.
    const char* close = std::strchr(p, ']');
    if (close) {
        w.put(KEY_TRIGGER_START);
        w.put('\r');
        return close + 1;
    }
    // Without a closing bracket just the "\[" is dropped, and the text behind it is decoded as
    // ordinary keys.
    return s;
}

// Expands '^' and backslash escapes into raw keys. Output that does not fit is cut off, and the
// result is terminated whenever out has room for at least one byte.
void decode_key_text(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    key_writer w{out, size};
    const char* s = text ? text : "";
    while (*s && !w.full()) {
        const uint8_t c = static_cast<uint8_t>(*s);
        if (c == '^') {
            if (!s[1]) break;
            // Keeping the low five bits makes the control key: "^A" gives 65 & 31 = 1, and "^["
            // gives 91 & 31 = 27.
            w.put(static_cast<uint8_t>(s[1]) & 31);
            s += 2;
            continue;
        }
        if (c != '\\') {
            w.put(c);
            s++;
            continue;
        }
        const char e = s[1];
        if (!e) break;
        s += 2;
        switch (e) {
        case 'e': w.put(27); break;
        case 's': w.put(32); break;
        case 'b': w.put(8); break;
        case 'n': w.put(10); break;
        case 'r': w.put(13); break;
        case 't': w.put(9); break;
        case 'a': w.put(7); break;
        case '^': w.put('^'); break;
        case '\\': w.put('\\'); break;
        case 'x': {
            // Never past the end: a missing digit counts as 0 and the text ends.
            const char hi = *s;
            if (hi) s++;
            const char lo = hi ? *s : 0;
            if (lo) s++;
            // "\x1B" gives 16 * 1 + 11 = 27. A text that ends after "\x4" gives 16 * 4 + 0 = 64.
            w.put(static_cast<uint8_t>(16 * hex_value(hi) + hex_value(lo)));
            if (!hi || !lo) s = "";
            break;
        }
        case '[':
            if (macro_trigger_template) s = decode_trigger_name(w, s);
            break;
        default:
            break;  // an unknown escape is dropped with its backslash
        }
    }
    out[w.n] = '\0';
}

// The reverse of decode_key_text for single keys; trigger sequences are written out key by key,
// not as bracketed names.
void encode_key_text(char* out, size_t size, const char* keys) {
    if (!out || size == 0) return;
    size_t n = 0;
    // The longest form is four characters, as in "\x7F", plus the terminator. Stopping with fewer
    // than 5 bytes left means an escape is never cut in half.
    for (const char* s = keys ? keys : ""; *s && size - n >= 5; s++) {
        const uint8_t k = static_cast<uint8_t>(*s);
        const char* named = nullptr;
        switch (k) {
        case 7: named = "\\a"; break;
        case 8: named = "\\b"; break;
        case 9: named = "\\t"; break;
        case 10: named = "\\n"; break;
        case 13: named = "\\r"; break;
        case 27: named = "\\e"; break;
        case 32: named = "\\s"; break;
        case '\\': named = "\\\\"; break;
        case '^': named = "\\^"; break;
        default: break;
        }
        if (named) {
            out[n++] = named[0];
            out[n++] = named[1];
        } else if (k < 32) {
            // Adding 64 undoes the mask of the decoder: key 1 becomes "^A".
            out[n++] = '^';
            out[n++] = static_cast<char>(k + 64);
        } else if (k > 126) {
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = hex_digit(k >> 4);
            out[n++] = hex_digit(k);
        } else {
            out[n++] = static_cast<char>(k);
        }
    }
    out[n] = '\0';
}

// ---------------------------------------------------------------------------
// Macros and keymaps

int find_macro_by_trigger(const char* keys) {
    // define_macro refuses empty triggers, so an empty text fails this test as well and gives -1.
    if (!keys || !macro_first_keys[static_cast<uint8_t>(keys[0])]) return -1;
    for (int i = 0; i < macro_count; i++)
        if (macro_triggers[i] && std::strcmp(macro_triggers[i], keys) == 0) return i;
    return -1;
}

int define_macro(const char* trigger, const char* action) {
    // An empty trigger could never be typed.
    if (!trigger || !*trigger || !action) return MACRO_MISSING_TEXT;
    int n = find_macro_by_trigger(trigger);
    if (n >= 0) {
        // The copy is made before the old text is released, so action may point at the very text
        // being replaced.
        char* copy = string_duplicate(action);
        string_release(macro_actions[n]);
        macro_actions[n] = copy;
    } else {
        // A pref line must not end the program; the definition is refused.
        if (macro_count >= MACRO_LIMIT) {
            message_show("Too many macros!");
            return MACRO_TABLE_FULL;
        }
        n = macro_count++;
        macro_triggers[n] = string_duplicate(trigger);
        macro_actions[n] = string_duplicate(action);
    }
    macro_first_keys[static_cast<uint8_t>(trigger[0])] = 1;
    return MACRO_DEFINED;
}

static void release_macros() {
    // Goes over all slots rather than macro_count, and nulls each pointer so that a second call
    // releases nothing twice.
    for (int i = 0; i < MACRO_SLOTS; i++) {
        string_release(macro_triggers[i]);
        string_release(macro_actions[i]);
        macro_triggers[i] = nullptr;
        macro_actions[i] = nullptr;
    }
    macro_count = 0;
    macro_first_keys.fill(0);
}

// Starting again over a used table must not leak it.
void set_up_macro_table() { release_macros(); }

void free_macro_table() {
    release_macros();
    for (auto& set : keymap_actions) {
        for (char*& act : set) {
            string_release(act);
            act = nullptr;
        }
    }
    // Also drops the rest of a keymap action that is still being read.
    keymap_pending = nullptr;
}

static void release(char*& s) {
    string_release(s);
    s = nullptr;
}

void macro_trigger_names_free() {
    release(macro_trigger_template);
    release(macro_modifier_chars);
    for (char*& s : macro_modifier_names) release(s);
    for (int i = 0; i < MACRO_TRIGGER_NAME_LIMIT; i++) {
        release(macro_trigger_names[i]);
        release(macro_trigger_keys[i]);
        release(macro_trigger_shifted_keys[i]);
    }
    macro_trigger_count = 0;
}

// ---------------------------------------------------------------------------
// Reading

int request_input_flush(int v) {
    // Nothing is discarded yet: the next read_key drops the pending keymap action and the queued
    // keys. The argument is handed back unchanged.
    input_flush_requested = 1;
    return v;
}

static bool key_waiting() {
    uint8_t k = 0;
    // Neither waits nor takes the key, so it can be called repeatedly without losing input.
    return terminal_next_key(&k, false, false) == 0;
}

// Some trigger begins with the first n keys of buf (strictly longer: only
// triggers longer than n count).
static bool trigger_begins_with(const char* buf, size_t n, bool strictly_longer) {
    for (int i = 0; i < macro_count; i++) {
        const char* t = macro_triggers[i];
        if (!t) continue;
        const size_t len = std::strlen(t);
        if (len < n || (strictly_longer && len == n)) continue;
        if (std::memcmp(t, buf, n) == 0) return true;
    }
    return false;
}

// Pushes keys back so that they are read next, in their order; false when
// the queue refused one (the rest of the pushing is then abandoned).
static bool push_back_keys(const char* keys, size_t n) {
    // Goes from the last key to the first, because each unread key lands in front of those already
    // queued.
    while (n > 0) {
        if (terminal_unread_key(static_cast<uint8_t>(keys[--n])) != 0) return false;
    }
    return true;
}

// Macro matching from the key k just taken; true when keys were pushed back
// for the reader to take, false when k is an ordinary key.
static bool match_macro(uint8_t k) {
    std::array<char, MACRO_KEY_BUFFER_SIZE> buf{};
    size_t n = 0;
    // With triggers "a" and "abc" and the keys "abx", this gathers "abx", settles on "a", and
    // queues the action, the end key and then "bx".
    buf[n++] = static_cast<char>(k);
    if (!trigger_begins_with(buf.data(), n, false)) return false;

    int wait = 0;
    // Goes on just while a longer trigger is still possible, so a trigger that begins no other one
    // fires without delay.
    while (n + 1 < buf.size() && trigger_begins_with(buf.data(), n, true)) {
        uint8_t c = 0;
        if (terminal_next_key(&c, false, false) == 0) {
            // An event record does not belong to a trigger; it stays queued whole.
            if (c == KEY_EVENT_START) break;
            terminal_next_key(&c, false, true);
            // A key 0 is taken but not kept, as triggers are zero-terminated texts and could not
            // contain it.
            if (c != 0) buf[n++] = static_cast<char>(c);
            wait = 0;
            continue;
        }
        // The pauses grow by 10 ms, from 10 to 90, so a started trigger waits about 450 ms in all
        // for its next key. Every key that arrives starts the wait afresh.
        wait += TRIGGER_WAIT_STEP_MS;
        if (wait > TRIGGER_WAIT_LIMIT_MS) break;
        term_delay(wait);
    }

    int best = -1;
    size_t best_len = 0;
    for (int i = 0; i < macro_count; i++) {
        const char* t = macro_triggers[i];
        if (!t) continue;
        const size_t len = std::strlen(t);
        if (len > n || len < best_len) continue;
        if (std::memcmp(t, buf.data(), len) != 0) continue;
        best = i;  // the later of equally long triggers wins
        best_len = len;
    }

    // The caller still holds the first key and returns it itself, so only those after it go back.
    if (best < 0) {
        push_back_keys(buf.data() + 1, n - 1);
        return false;
    }
    // The order of pushing is the reverse of reading: surplus keys first, then the end key, then
    // the action, which is therefore read first.
    if (!push_back_keys(buf.data() + best_len, n - best_len)) return true;
    // Only a queued end key may hold matching off: without it nothing would end the expansion.
    if (terminal_unread_key(KEY_MACRO_END) != 0) return true;
    macro_expanding = 1;
    const char* act = macro_actions[best] ? macro_actions[best] : "";
    push_back_keys(act, std::strlen(act));
    return true;
}

// Mode 2 takes every event and mode 1 those of a kind above 1; with other modes read_key drops
// events. For an accepted one the caller gets KEY_EVENT_START and finds the details in
// key_event_record.
static bool event_accepted(int event_mode) {
    if (event_mode == 2) return true;
    if (event_mode == 1) return key_event_record.kind > 1;
    return false;
}

void (*pending_signal_service_hook)() = nullptr;

// Returns the next key after macros, trigger sequences and events are dealt with, or 0 when there
// is none to give. Whatever path it takes, the window active on entry is active again on return.
int8_t read_key(int event_mode) {
    // Signals recorded since the last key are served before the key wait
    // clears character_saved.
    if (pending_signal_service_hook) pending_signal_service_hook();
    // Keymap keys skip macro matching and the cursor set-up. The one-shot flags are cleared here
    // too, or they would leak into a later read.
    if (keymap_pending && *keymap_pending && !input_flush_requested) {
        const char k = *keymap_pending++;
        key_read_no_wait = 0;
        command_key_reading = 0;
        key_read_raw = 0;
        return static_cast<int8_t>(k);
    }
    // Reached once the action is used up or a flush is requested; from here on, typed keys may be
    // mapped again.
    keymap_pending = nullptr;

    term_window* const entry = current_terminal;
    term_window* const main = terminal_windows[0] ? terminal_windows[0] : entry;

    if (input_flush_requested) {
        // The queued key that would have ended either state may be among those flushed, so both
        // are reset; otherwise matching or reading could stay blocked.
        macro_expanding = 0;
        trigger_skipping = 0;
        // Keys arrive in the main window's queue.
        terminal_activate(main);
        terminal_flush_keys();
        terminal_activate(entry);
    }

    // Cursor set-up for the wait.
    const bool overlay = screen_overlay_state != 0;
    const bool highlight = option_on(option_id::highlight_player);
    // The cursor is left alone for a read that does not wait, and for a command key when no
    // overlay is up and the player is not highlighted.
    const bool set_cursors = !key_read_no_wait && !(command_key_reading && !overlay && !highlight);
    std::array<bool, 2> touched{};
    // The visibility found here is put back after the wait, for the windows marked in touched.
    std::array<bool, 2> remembered{};
    if (set_cursors) {
        for (int w = 0; w < 2; w++) {
            term_window* t = terminal_windows[w];
            if (!t || !t->active) continue;
            terminal_activate(t);
            terminal_get_cursor_visible(&remembered[w]);
            touched[w] = true;
            bool show;
            if (command_scratch_flags[w] != 0) {
                show = command_scratch_flags[w] > 0;
            } else if (w == 0) {
                show = !(map_in_map_window && highlight && !overlay);
            } else {
                const bool resend = terminal_windows[0] && terminal_windows[0]->force_resend;
                show = highlight && !(overlay && !resend);
            }
            terminal_set_cursor_visible(show);
            terminal_refresh_cursor();
        }
    }

    terminal_activate(main);
    uint8_t k = 0;
    bool refreshed = false;
    for (;;) {
        // Tested on every pass, since dropped keys or an expanded macro may have emptied the queue
        // in the meantime.
        if (!key_read_raw && key_read_no_wait && !key_waiting()) {
            k = 0;
            break;
        }
        if (!refreshed && !key_waiting()) {
            // Drawing waits until the keys already typed are read.
            refreshed = true;
            terminal_activate(entry);
            terminal_refresh();
            terminal_activate(main);
            character_saved = 0;
            interrupt_count = 0;
        }

        // Raw reading hands over the queued key as it is, without macros, skipping or event
        // checks. With no-wait it tries ten times with pauses of 10 to 90 ms, about 450 ms in all,
        // before it gives 0.
        if (key_read_raw) {
            k = 0;
            if (key_read_no_wait) {
                for (int i = 0; i < RAW_TRIES; i++) {
                    if (i > 0) term_delay(TRIGGER_WAIT_STEP_MS * i);
                    if (terminal_next_key(&k, false, true) == 0) break;
                }
            } else {
                terminal_next_key(&k, true, true);
            }
            break;
        }

        // A display that cannot wait for a key would leave us spinning here.
        if (terminal_next_key(&k, true, true) != 0) {
            k = 0;
            break;
        }
        // Must come before the matching test, which depends on this flag; the end key itself is
        // dropped further down.
        if (k == KEY_MACRO_END) macro_expanding = 0;
        if (!macro_expanding && !trigger_skipping && k != KEY_EVENT_START && macro_first_keys[k]) {
            if (match_macro(k)) continue;
        }

        if (k == KEY_IGNORED) continue;
        // The key that ends the sequence is swallowed with it; for decoded triggers this is the
        // closing '\r'.
        if (trigger_skipping && (k <= 32 || k >= 128)) {
            trigger_skipping = 0;
            continue;
        }
        if (k == KEY_MACRO_END) continue;
        if (k == KEY_TRIGGER_START) {
            trigger_skipping = 1;
            continue;
        }
        if (trigger_skipping || k == 0) continue;
        if (k == KEY_EVENT_START && !event_accepted(event_mode)) continue;
        break;
    }

    for (int w = 0; w < 2; w++) {
        if (!touched[w] || !terminal_windows[w]) continue;
        terminal_activate(terminal_windows[w]);
        bool now = false;
        terminal_get_cursor_visible(&now);
        if (now != remembered[w]) {
            terminal_set_cursor_visible(remembered[w]);
            terminal_refresh_cursor();
        }
    }
    terminal_activate(entry);
    key_read_no_wait = 0;
    command_key_reading = 0;
    input_flush_requested = 0;
    key_read_raw = 0;
    return static_cast<int8_t>(k);
}

void map_direction_key(char* key, int mode, bool* shifted) {
    static constexpr char letters[] = "bjnhlykuBJNHLYKU";
    static constexpr char digits[] = "12346789";
    static constexpr char diagonals[] = "bnyuBNYU";
    static_assert(sizeof letters - 1 == 2 * (sizeof digits - 1));
    bool shift = false;
    const uint8_t k = static_cast<uint8_t>(*key);

    // strchr would find the terminator for key 0, so that key is ruled out first.
    const char* p = k ? std::strchr(letters, k) : nullptr;
    if (p && !(mode & DIRECTION_NO_LETTERS)) {
        const bool diagonal = std::strchr(diagonals, k) != nullptr;
        // With this mode bit the diagonal letters stay as typed, and just h, j, k and l are turned
        // into digits.
        if (!(mode & DIRECTION_ORTHOGONAL_LETTERS) || !diagonal) {
            // Both halves of the letters run in digit order: 'k' is at 6 and gives '8', and 'K' at
            // 14 gives 14 % 8 = 6, again '8', but shifted.
            const int at = static_cast<int>(p - letters);
            *key = digits[at % 8];
            shift = at >= 8;
        }
    } else if (k == KEY_EVENT_START && !(mode & DIRECTION_IGNORE_EVENTS) && key_event_record.kind == 6) {
        // Rows other than 0 and those above 100 leave the key as it was, with shift false.
        if (key_event_record.row == 0) {
            *key = '8';
            shift = true;
        } else if (key_event_record.row > 100) {
            *key = '2';
            shift = true;
        }
    } else if (k == 7) {
        // A keypad macro sends its digit behind the bell key.
        for (;;) {
            // Keys that are not digits are taken and dropped on the way. If the queue runs dry or
            // the end key comes first, the key stays 7.
            uint8_t c = 0;
            if (terminal_next_key(&c, false, false) != 0) break;
            // The end key stays queued so that the reader still sees the macro end.
            if (c == KEY_MACRO_END) break;
            terminal_next_key(&c, false, true);
            if (c >= '0' && c <= '9') {
                *key = static_cast<char>(c);
                shift = true;
                break;
            }
        }
    }
    if (shifted) *shifted = shift;
}

static void show_count(int16_t quantity) {
    char line[32];
    format_bounded(line, sizeof line, "Count: %d", static_cast<int>(quantity));
    put_line(line, 0, 0);
}

// Reads the digits of a count after '0'; returns the key that ended it.
static char read_count() {
    const int16_t old = player->command_quantity;
    // A reference, so every digit changes the player's count directly.
    int16_t& q = player->command_quantity;
    q = 0;
    put_line("Count: ", 0, 0);
    char k;
    for (;;) {
        k = static_cast<char>(read_key(0));
        if (k == 127 || k == 8) {
            // Both delete keys remove the last digit: 123 becomes 12.
            q = static_cast<int16_t>(q / 10);
        } else if (k >= '0' && k <= '9') {
            // Up to 999 a further digit still fits, giving at most 9999. A fifth digit, as in
            // 12345, rings the bell and sets the count to 9999.
            if (q > 999) {
                bell_with_message("Invalid repeat count!");
                q = COUNT_LIMIT;
            } else {
                q = static_cast<int16_t>(q * 10 + (k - '0'));
            }
        } else {
            break;
        }
        show_count(q);
    }
    // No digits, or digits all deleted again, means 99.
    if (q == 0) {
        q = COUNT_DEFAULT;
        show_count(q);
    }
    // A keymap action that begins with '0' keeps the count typed before it.
    if (old != 0) {
        q = old;
        show_count(q);
    }
    return k;
}

// Fills in the player's command fields. The loop starts over after a keymap is found, a prompt is
// cancelled or key 0 is read, and the count survives the keymap case so that it applies to the
// mapped command.
void read_player_command() {
    player->command_counted = 0;
    player->current_command = 0;
    player->command_quantity = 0;
    player->command_direction = 0;

    char k = 0;
    for (;;) {
        if (player->queued_command) {
            settle_message_line();
            k = static_cast<char>(player->queued_command);
            player->queued_command = 0;
        } else {
            message_line_busy = 0;
            command_key_reading = 1;
            k = static_cast<char>(read_key(1));
        }
        clear_row(0);

        if (k == '0') {
            k = read_count();
            // Space or Enter ends the count without being the command, so that a digit can be
            // given as the command afterwards.
            if (k == ' ' || k == '\n' || k == '\r') {
                if (!prompt_for_key("Command:", &k)) {
                    player->command_quantity = 0;
                    continue;
                }
            }
        }

        bool bypass_keymap = false;
        // A backslash takes the next key as it is, past the keymaps. It is tested before '^', so
        // both can be combined.
        if (k == '\\') {
            prompt_for_key("Command:", &k);
            bypass_keymap = true;
        }
        if (k == '^') {
            // For example 'f' gives 102 & 31 = 6, as does 'F'.
            if (prompt_for_key("Control:", &k)) k = static_cast<char>(k & 31);
        }

        // The pointer is not null while any key of an action is handled, its last one included, so
        // an action may contain the key it is bound to without looping.
        if (!bypass_keymap && !keymap_pending) {
            const int set = option_on(option_id::rogue_like_commands) ? 1 : 0;
            const char* act = keymap_actions[set][static_cast<uint8_t>(k)];
            if (act) {
                // Reading runs over a copy, so the action goes on undisturbed if the keymap table
                // changes meanwhile; text beyond the buffer is cut.
                copy_bounded(keymap_buffer.data(), act, keymap_buffer.size());
                keymap_pending = keymap_buffer.data();
                player->command_counted = 1;
                continue;
            }
        }
        if (k != 0) break;
    }

    player->current_command = k;
    // The loop above ends with a nonzero key, which matters here because strchr would find 0 at
    // the end of the list. These commands get a count of 99 unless one was given.
    if (player->command_quantity <= 0 && std::strchr("TBDoc+", k)) player->command_quantity = COUNT_DEFAULT;

    if (equipment_inscription_hook) {
        bool refused = false;
        for (int slot = FIRST_CHECKED_SLOT; slot <= LAST_CHECKED_SLOT && !refused; slot++) {
            const char* s = equipment_inscription_hook(slot);
            // Every '^' followed by the command key or '*' asks once: for command 'd', an
            // inscription "^d^*" asks twice. The first refusal ends both loops.
            for (s = s ? std::strchr(s, '^') : nullptr; s && !refused; s = std::strchr(s + 1, '^')) {
                if (s[1] != k && s[1] != '*') continue;
                // Once refused, the command is gone; asking again would change nothing.
                if (!prompt_yes_no("Are you sure?")) {
                    player->current_command = COMMAND_DOING_NOTHING;
                    refused = true;
                }
            }
        }
    }
    clear_row(0);
}

// ---------------------------------------------------------------------------
// Repeat buffer

bool repeat_key_next(int32_t* out) {
    // False means nothing is left to replay, and the caller has to get its key elsewhere.
    if (command_replay_position >= command_replay_count) return false;
    const int32_t k = command_replay_keys[command_replay_position++];
    if (out) *out = k;
    return true;
}

void repeat_key_store(int32_t k) {
    // When the buffer is full the key is dropped, and a later replay ends early.
    if (command_replay_count >= COMMAND_REPLAY_SIZE) return;
    command_replay_keys[command_replay_count++] = k;
    // The position follows, so that a new command's prompts find nothing to replay.
    command_replay_position = command_replay_count;
}

// Steps back over the last key stored or replayed and cuts off everything after it; on an empty
// buffer it does nothing.
void repeat_key_unstore() {
    if (command_replay_position > 0) command_replay_position--;
    command_replay_count = command_replay_position;
}

// Called with current_command set. An ordinary command starts a new recording, and later
// repeat_key_store calls add to it.
void remember_command_for_repeat() {
    const int16_t c = player->current_command;
    // Escape, space, line ends and -1 leave the earlier recording intact, so it can still be
    // repeated after them.
    if (c == 27 || c == 32 || c == 10 || c == 13 || c == -1) return;
    if (c == COMMAND_REPEAT) {
        // Rewinding and taking the first key puts the recorded command in place of the repeat
        // command; the position then stands at 1, where the keys recorded after it follow. With
        // nothing recorded, current_command stays as it was.
        command_replay_position = 0;
        int32_t k = 0;
        if (repeat_key_next(&k)) player->current_command = static_cast<int16_t>(k);
        return;
    }
    command_replay_count = 0;
    command_replay_position = 0;
    repeat_key_store(c);
}
