/*
 * Keeps recent messages in two rings, one of fixed slots and one of text bytes, and shows messages
 * on the top row of the main window. A message normally enters through message_print_typed, which
 * asks the player to acknowledge a row that has become too full, logs the text while a game is in
 * progress and the player is alive, then draws it in its type's colour. Slots refer to text by
 * offset, so reclaiming text also drops the messages that use it. message_line_busy and
 * message_column carry the state of the row between calls. set_up_message_log puts the log in its
 * starting state and installs the quit message routines.
 */
#include "ui/messages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ui/input.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "state/play_state.h"
#include "platform/display.h"
#include "state/player_record.h"

// ---------------------------------------------------------------------------
// Message types

struct message_type_row {
    int number;
    const char* name;
};

// The header's list expands here to rows such as {1, "hit"}, and in the header to the msg_
// constants, so a type added there reaches both. The count asserted below has to change with it.
static constexpr message_type_row message_type_rows[] = {
#define QUELMIRE_MESSAGE_TYPE_ROW(name, number) {number, #name},
    QUELMIRE_MESSAGE_TYPES(QUELMIRE_MESSAGE_TYPE_ROW)
#undef QUELMIRE_MESSAGE_TYPE_ROW
};
static_assert(std::size(message_type_rows) == 174, "types 1..177 but 12, 31 and 154 are named");

// Strictly rising numbers rule out duplicates, and the upper bound keeps every row inside the
// array that build_message_type_names indexes by number.
static constexpr bool message_type_rows_ordered() {
    int last = 0;
    for (const auto& row : message_type_rows) {
        if (row.number <= last || row.number >= MESSAGE_TYPE_COUNT) return false;
        last = row.number;
    }
    return true;
}
static_assert(message_type_rows_ordered(), "type numbers rise and stay below 216");

static constexpr std::array<const char*, MESSAGE_TYPE_COUNT> build_message_type_names() {
    std::array<const char*, MESSAGE_TYPE_COUNT> names{};
    // Numbers without a row get an empty string instead of null, so a lookup by any valid type
    // yields a usable string.
    for (auto& n : names) n = "";
    for (const auto& row : message_type_rows) names[row.number] = row.name;
    return names;
}

const std::array<const char*, MESSAGE_TYPE_COUNT> message_type_name_table = build_message_type_names();

int find_message_type(const char* name) {
    // An empty name has to be refused here, since it would otherwise match the first unnamed
    // entry, type 0.
    if (!name || !*name) return -1;
    for (int i = 0; i < MESSAGE_TYPE_COUNT; i++)
        if (strings_equal(message_type_name_table[i], name)) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// The log

static_assert(MESSAGE_TEXT_SIZE == 4 * MESSAGE_KEEP_STEP);
// 8191 characters and the terminator take exactly 8192 bytes, one whole step.
static_assert(MESSAGE_LONGEST_LOGGED < MESSAGE_KEEP_STEP, "one keep step always makes room");

std::array<char, MESSAGE_TEXT_SIZE> message_text{};
std::array<uint16_t, MESSAGE_SLOTS> message_text_starts{};
std::array<uint16_t, MESSAGE_SLOTS> message_type_list{};
std::array<uint16_t, MESSAGE_SLOTS> message_repeats{};
uint16_t message_free_slot = 0;
uint16_t message_first_slot = 0;
uint16_t message_text_end = 0;
// Starting at the buffer's end means that nothing is dropped until the text first wraps. The
// largest value, 32768, still fits in 16 bits.
uint16_t message_text_keep = MESSAGE_TEXT_SIZE;

// A zero-filled table would read as colour 8 through message_type_color, so the entries are 1 even
// before set_up_message_log runs.
static constexpr std::array<uint8_t, MESSAGE_TYPE_COUNT> all_white() {
    std::array<uint8_t, MESSAGE_TYPE_COUNT> c{};
    for (auto& x : c) x = 1;
    return c;
}
std::array<uint8_t, MESSAGE_TYPE_COUNT> message_type_colors = all_white();

static uint16_t next_slot(int slot) { return static_cast<uint16_t>((slot + 1) % MESSAGE_SLOTS); }

int logged_message_count() {
    // Adding MESSAGE_SLOTS keeps the difference positive once the ring has wrapped: with free slot
    // 3 and first slot 2046 the result is 5, for slots 2046, 2047, 0, 1 and 2.
    return (message_free_slot - message_first_slot + MESSAGE_SLOTS) % MESSAGE_SLOTS;
}

int message_age_index(int age) {
    // With free slot 0, age 0 gives slot 2047. An age beyond the ring can make the remainder
    // negative, which the next line folds back into range.
    int i = (message_free_slot - age + MESSAGE_SLOTS - 1) % MESSAGE_SLOTS;
    return i < 0 ? i + MESSAGE_SLOTS : i;
}

// log_message never splits a text across the end of the buffer, so each one can be read as an
// ordinary C string.
static const char* slot_text(int slot) { return &message_text[message_text_starts[slot]]; }

// Gives the next slot to a message; a full ring loses its oldest message.
static void take_slot(uint16_t start, int type) {
    uint16_t slot = message_free_slot;
    message_free_slot = next_slot(slot);
    // One slot always stays unused: if all were taken, the free slot would equal the first slot,
    // which means an empty log.
    if (message_free_slot == message_first_slot) message_first_slot = next_slot(message_first_slot);
    message_text_starts[slot] = start;
    message_type_list[slot] = static_cast<uint16_t>(type);
    message_repeats[slot] = 1;
}

// Drops, from the old end of the ring, every message up to the newest one
// whose text starts inside [from, to): its text is about to be overwritten.
static void drop_messages_in(int from, int to) {
    // Shared texts keep their old offsets, so offsets need not rise with slot order and the whole
    // ring is scanned. Older messages go with a newer match even when their own text lies outside
    // the range: starts 500, 9000 and 700 with the range 0 to 8192 lose all three.
    for (uint16_t i = message_first_slot; i != message_free_slot; i = next_slot(i)) {
        int start = message_text_starts[i];
        if (start >= from && start < to) message_first_slot = next_slot(i);
    }
}

void log_message(const char* text, int type) {
    if (!text) return;
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(MESSAGE_LONGEST_LOGGED)) return;
    int n = static_cast<int>(length);
    int count = logged_message_count();

    if (count > 0) {
        int newest = message_age_index(0);
        if (std::strcmp(slot_text(newest), text) == 0) {
            // The counter saturates rather than wrapping back to "no repeats".
            if (message_repeats[newest] < UINT16_MAX) message_repeats[newest]++;
            return;
        }
    }

    // A recent equal text is shared instead of being written again.
    int lookback = count / 4;
    // A log of 40 messages searches the latest 10, while one of 200 searches 32 instead of 50.
    if (lookback > MESSAGE_SHARE_LOOKBACK) lookback = MESSAGE_SHARE_LOOKBACK;
    int slot = message_free_slot;
    for (; lookback > 0; lookback--) {
        slot = (slot + MESSAGE_SLOTS - 1) % MESSAGE_SLOTS;
        if (slot == message_first_slot) break;
        int start = message_text_starts[slot];
        // This is how far back the text starts, counted across the wrap: with the end at 100 and a
        // start of 32700 it is 168. Text further back than MESSAGE_LONGEST_LOGGED is not shared,
        // because sharing does not move it away from the space that is reclaimed next.
        int distance = (message_text_end - start + MESSAGE_TEXT_SIZE) % MESSAGE_TEXT_SIZE;
        if (distance > MESSAGE_LONGEST_LOGGED) continue;
        if (std::strcmp(slot_text(slot), text) != 0) continue;
        take_slot(static_cast<uint16_t>(start), type);
        return;
    }

    // A text that would reach the buffer's last byte goes to offset 0 instead. The messages still
    // starting in the tail are dropped first, and keep returns to 0 so that the next test reclaims
    // the first step.
    if (n + message_text_end + 1 > MESSAGE_TEXT_SIZE - 1) {
        drop_messages_in(message_text_end, MESSAGE_TEXT_SIZE);
        if (message_text_keep >= message_text_end) message_text_keep = 0;
        message_text_end = 0;
    }
    // Everything from message_text_end up to keep is free to overwrite. With the end at 8100, keep
    // at 8192 and 200 characters, 8301 bytes are needed, so keep moves to 16384 and messages
    // starting from 8100 up to there are dropped. This must happen before the copy.
    if (message_text_keep < n + message_text_end + 1) {
        message_text_keep = static_cast<uint16_t>(message_text_keep + MESSAGE_KEEP_STEP);
        drop_messages_in(message_text_end, message_text_keep);
    }

    uint16_t start = message_text_end;
    std::memcpy(&message_text[start], text, length + 1);
    message_text_end = static_cast<uint16_t>(start + n + 1);
    take_slot(start, type);
}

const char* logged_message_text(int age) {
    static char repeated[MESSAGE_BUFFER_SIZE];
    if (age < 0 || age >= logged_message_count()) return "";
    int slot = message_age_index(age);
    const char* text = slot_text(slot);
    // A message logged once is returned as a pointer into the text ring, so its content may change
    // when later messages are logged.
    if (message_repeats[slot] < 2) return text;
    format_bounded(repeated, sizeof repeated, "%s <%dx>", text, static_cast<int>(message_repeats[slot]));
    return repeated;
}

int message_type_of(int age) {
    if (age < 0 || age >= logged_message_count()) return 0;
    return message_type_list[message_age_index(age)];
}

uint8_t message_colour_of(int age) { return message_type_color(message_type_of(age)); }

uint8_t message_type_color(int type) {
    if (type < 0 || type >= MESSAGE_TYPE_COUNT) return 1;
    uint8_t c = message_type_colors[type];
    return c ? c : 8;
}

int define_message_colour(int type, uint8_t colour) {
    if (type < 0 || type >= MESSAGE_TYPE_COUNT) return 1;
    message_type_colors[type] = colour;
    return 0;
}

static void empty_message_log() {
    message_text.fill(0);
    message_text_starts.fill(0);
    message_type_list.fill(0);
    message_repeats.fill(0);
    message_free_slot = 0;
    message_first_slot = 0;
    message_text_end = 0;
    message_text_keep = MESSAGE_TEXT_SIZE;
}

void set_up_message_log() {
    empty_message_log();
    message_type_colors.fill(1);
    install_quit_message_hooks();
}

void free_message_log() { empty_message_log(); }

// ---------------------------------------------------------------------------
// The message line

uint8_t message_line_busy = 0;
int message_column = 0;
void (*refresh_subwindows_hook)() = nullptr;

static constexpr uint8_t MORE_PROMPT_COLOUR = 14;  // Light Blue

// Messages belong on the main window whichever window is current.
struct main_window_scope {
    // Initialised before the constructor body runs, so it holds the window that was current before
    // any switch. Nested scopes, as when message_print_typed calls message_more_prompt, find the
    // main window current and switch nothing.
    term_window* previous = current_terminal;
    bool usable = false;
    main_window_scope() {
        term_window* main = terminal_windows[0];
        if (!main) return;
        usable = true;
        if (main != current_terminal) terminal_activate(main);
    }
    ~main_window_scope() {
        if (usable && previous && previous != current_terminal) terminal_activate(previous);
    }
    main_window_scope(const main_window_scope&) = delete;
    main_window_scope& operator=(const main_window_scope&) = delete;
};

static int main_window_width() {
    term_window* main = terminal_windows[0];
    return main ? main->width : SCREEN_COLUMNS;
}

static bool dismissed_by_any_key() {
    if (!player->game_running) return true;
    if (!option_on(option_id::quick_messages)) return false;
    // Integer arithmetic: with hp_max 55 and hitpoint_warn 3 the limit is 16, so any key will do
    // at 16 hit points, but at 15 the prompt insists on one of its own keys.
    return player->hp_now >= player->hp_max * player_settings.hitpoint_warn / 10;
}

void message_more_prompt(int column) {
    main_window_scope scope;
    if (!scope.usable) return;
    put_text_colored(MORE_PROMPT_COLOUR, "(+)", 0, column);
    // With messages_in_subwindow set, the prompt is drawn and cleared again without waiting for a
    // key.
    if (!messages_in_subwindow) {
        for (;;) {
            int8_t k = read_key(1);
            if (dismissed_by_any_key()) break;
            if (k == 27 || k == ' ' || k == '\n' || k == '\r') break;
        }
    }
    clear_row(0);
}

// Acknowledges what stands on the row and empties it.
static void flush_message_row() {
    message_more_prompt(message_column);
    message_line_busy = 0;
    message_column = 0;
}

void message_print_typed(int type, const char* text) {
    main_window_scope scope;
    int w = main_window_width();
    if (!message_line_busy) message_column = 0;

    size_t length = text ? std::strlen(text) : 0;
    // In an 80-column window the limit is 76: at column 40 a text of 36 characters joins the row,
    // and one of 37 has the row acknowledged first.
    if (message_column != 0 && (!text || static_cast<int>(length) + message_column > w - 4)) flush_message_row();
    // Texts over the limit are neither shown nor logged, though the row may already have been
    // flushed for them.
    if (!text || length > static_cast<size_t>(MESSAGE_LONGEST_SHOWN)) return;

    if (game_in_progress && !player->dead) log_message(text, type);
    player->pending_window |= pending_window.messages;
    // Without a main window the message is still logged and the message window marked; only the
    // drawing is skipped.
    if (!scope.usable) return;

    // Zero past the text, so that looking for a blank never reads beyond it.
    char buf[MESSAGE_BUFFER_SIZE] = {};
    copy_bounded(buf, text, sizeof buf);
    int colour = message_type_color(type);
    char* t = buf;
    // Counts the remaining text plus its terminator, and is kept in step with t as pieces are
    // shown.
    int m = static_cast<int>(length) + 1;

    // A long message is shown in pieces, each acknowledged; the pieces start
    // at column 0, so whatever stood on the row is acknowledged first.
    if (m > w - 8 && message_column != 0) flush_message_row();
    while (m > w - 8) {
        // A piece always leaves some of the text for the next one.
        int split = w - 4;
        if (split > m - 2) split = m - 2;
        // The last blank in the right half of the row wins, so words stay whole where possible;
        // without one the piece is cut at the limit set above.
        for (int check = w / 2; check < w - 4 && check < m - 1; check++)
            if (t[check] == ' ') split = check;
        // Each pass advances by split - 1, so a smaller split would make no progress and the loop
        // would not end.
        if (split < 2) break;  // a window too narrow to split in
        char saved = t[split];
        t[split] = '\0';
        put_line_colored(colour, t, 0, 0);
        message_more_prompt(split + 1);
        t[split] = saved;
        // The next piece starts one position before the split, on this blank, so continuation
        // lines are indented by one column.
        t[split - 1] = ' ';
        t += split - 1;
        m -= split - 1;
    }

    // The rest of the row goes too: a view may have drawn on it, and the
    // "(+)" must not stand among its leftovers.
    put_line_colored(colour, t, 0, message_column);
    message_line_busy = 1;
    message_column += m + 1;

    if (option_on(option_id::fresh_after)) terminal_refresh();
}

void message_show(const char* text) { message_print_typed(msg_generic, text); }

void settle_message_line() {
    if (message_line_busy) message_more_prompt(message_column);
    message_line_busy = 0;
    message_column = 0;
}

void message_typed_sound(int type, uint16_t delay, const char* text) {
    play_sound(type);
    if (delay != 0) {
        // This only sets a flag for the next read_key, so keys typed during the delay can be
        // discarded too.
        request_input_flush(0);
        term_delay(delay);
    }
    message_print_typed(type, text);
}

void message_add_quiet(const char* text) {
    log_message(text, msg_generic);
    player->pending_window |= pending_window.messages;
}

void bell_with_message(const char* text) {
    terminal_refresh();
    if (game_in_progress && text) {
        log_message(text, msg_bell);
        player->pending_window |= pending_window.messages;
        if (refresh_subwindows_hook) refresh_subwindows_hook();
    }
    if (option_on(option_id::ring_bell)) terminal_send_request(term_request::bell, 0);
    request_input_flush(0);
}

void message_printf_va(const char* fmt, format_arg_list args) {
    char buf[MESSAGE_BUFFER_SIZE];
    format_into(buf, sizeof buf, fmt, args);
    // A formatted result above MESSAGE_LONGEST_SHOWN characters fits the buffer but is then
    // ignored by message_print_typed.
    message_print_typed(msg_generic, buf);
}

void message_format_flush_va(const char* fmt, format_arg_list args) {
    message_printf_va(fmt, args);
    settle_message_line();
}

void message_format_typed_va(int type, uint16_t delay, const char* fmt, format_arg_list args) {
    char buf[MESSAGE_BUFFER_SIZE];
    format_into(buf, sizeof buf, fmt, args);
    message_typed_sound(type, delay, buf);
}

// ---------------------------------------------------------------------------
// The display module's quit message

// Each line of the message on its own row from row 0 (a missing library
// adds its hints below the first line); a line longer than the row goes on
// at the start of the next, so that no path is cut off.
static int draw_quit_message(const char* msg) {
    int width = 0, height = 0;
    terminal_get_size(&width, &height);
    if (width <= 0 || height <= 0) return 0;
    int row = 0;
    const char* p = msg;
    while (row < height) {
        const char* end = std::strchr(p, '\n');
        size_t left = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // The body runs at least once, so an empty line still takes a row. At width 80 a line of
        // 200 characters takes three rows, of 80, 80 and 40.
        do {
            const size_t piece = std::min(left, static_cast<size_t>(width));
            // The piece is copied because it has no terminator of its own inside the message.
            const std::string line(p, piece);
            put_line(line.c_str(), row++, 0);
            p += piece;
            left -= piece;
        } while (left > 0 && row < height);
        if (!end) break;
        p = end + 1;
    }
    // The number of rows used, which is also the first row below the message.
    return row;
}
static void wait_quit_key() { read_key(0); }

void install_quit_message_hooks() {
    quit_message_drawer = draw_quit_message;
    quit_key_waiter = wait_quit_key;
}
