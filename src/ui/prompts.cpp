/*
 * Asks the player questions on the terminal and turns the keys into a text, a number, a yes or no,
 * or a single key. A quantity question goes through the text question, which prints its prompt and
 * then runs the line editor at the cursor; the other questions read keys directly. Quantity
 * answers can also come from a preset count or the repeat buffer, so a replayed command need not
 * ask again. The text, yes/no and single-key questions settle the message line before they draw
 * and wipe their own line once answered.
 */
#include "ui/prompts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "state/play_state.h"
#include "state/char_tables.h"
#include "state/player_record.h"

int32_t quantity_default = 1;
void (*show_context_help_hook)() = nullptr;

namespace {

constexpr uint8_t KEY_ESCAPE = 27;
constexpr uint8_t KEY_BACKSPACE = 8;
constexpr uint8_t KEY_DELETE = 127;
constexpr uint8_t KEY_CTRL_B = 2;
constexpr uint8_t KEY_CTRL_D = 4;
constexpr uint8_t KEY_CTRL_F = 6;
// Also a state, not just a colour: while edit_line holds this value, the next printable key
// replaces the whole text.
constexpr uint8_t COLOR_UNTOUCHED = 11;  // a default nobody has edited yet
constexpr uint8_t COLOR_EDITED = 1;
constexpr int QUANTITY_FIELD = 10;  // nine digits and the terminator
constexpr int PROMPT_SIZE = 1024;

bool printable(uint8_t c) {
    return char_has_class(c, CHAR_SPACE | CHAR_UPPER | CHAR_LOWER | CHAR_PUNCT | CHAR_DIGIT);
}

// Tells a keypad arrow from a typed digit: edit_line asks this right after reading a 4 or 6.
bool key_waiting() {
    uint8_t k = 0;
    return terminal_next_key(&k, false, false) == 0;
}

// Where a prompt goes: the cursor, or the top left corner when the cursor is
// not usable.
void prompt_position(int* row, int* column) {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    const int unusable = terminal_get_cursor(&x, &y);
    terminal_get_size(&w, &h);
    if (unusable != 0 || x < 0 || y < 0 || x >= w || y >= h) {
        x = 0;
        y = 0;
    }
    *row = y;
    *column = x;
}

}  // namespace

// Redraws the field on each pass, then handles one key. The point is an index from 0 to the text
// length, and the text never exceeds length - 1 characters. The first printable key replaces an
// untouched default, while moving or deleting first keeps it: with "25", typing 7 gives "7", but
// Ctrl-F and then 7 gives "275".
bool edit_line(char* buffer, int length, bool keypad_arrows) {
    if (!buffer) return false;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    terminal_get_size(&w, &h);
    // Positions are relative to the window's offsets.
    if (current_terminal) {
        w -= current_terminal->offset_col;
        h -= current_terminal->offset_row;
    }
    if (terminal_get_cursor(&x, &y) != 0 || x < 0 || x >= w) x = 0;
    if (y < 0 || y >= h) y = 0;
    // At least one cell is kept so that the terminator has a place. The field is then cut at the
    // window's edge: in 80 columns, a 10-cell field at column 75 shrinks to 5 cells and takes 4
    // characters. A longer default is truncated to match.
    length = std::max(length, 1);
    if (x + length > w) length = std::max(w - x, 1);
    const int max_chars = length - 1;
    if (static_cast<int>(std::strlen(buffer)) > max_chars) buffer[max_chars] = '\0';

    int point = 0;
    uint8_t colour = COLOR_UNTOUCHED;
    for (;;) {
        terminal_erase(x, y, length);
        terminal_put_text(x, y, -1, colour, buffer);
        terminal_move_cursor(x + point, y);
        uint8_t k = static_cast<uint8_t>(read_key(0));

        // A 4 or 6 with another key already waiting counts as an arrow; alone it is an ordinary
        // digit.
        if (keypad_arrows && (k == '4' || k == '6') && key_waiting()) k = (k == '4') ? KEY_CTRL_B : KEY_CTRL_F;

        const int len = static_cast<int>(std::strlen(buffer));
        switch (k) {
        case KEY_ESCAPE:
            buffer[0] = '\0';
            return false;
        case '\n':
        case '\r':
            decode_text_escapes(buffer, 0);
            return true;
        // Help leaves the colour alone, so an untouched default is still replaced by the next
        // printable key. It also means that '?' cannot be typed into the text.
        case '?':
            if (player->help_context != 0 && show_context_help_hook) show_context_help_hook();
            continue;
        case KEY_CTRL_B:
            if (point > 0) point--;
            colour = COLOR_EDITED;
            continue;
        case KEY_CTRL_F:
            if (point < len && point < max_chars) point++;
            colour = COLOR_EDITED;
            continue;
        case KEY_BACKSPACE:
            // At the start there is nothing to the left to take away.
            if (point > 0) {
                point--;
                // After the step left, len - point bytes cover the tail and its terminator, so the
                // text stays closed without a separate write.
                std::memmove(buffer + point, buffer + point + 1, static_cast<size_t>(len - point));
            }
            colour = COLOR_EDITED;
            continue;
        case KEY_CTRL_D:
        case KEY_DELETE:
            if (point < len) std::memmove(buffer + point, buffer + point + 1, static_cast<size_t>(len - point));
            colour = COLOR_EDITED;
            continue;
        default:
            break;
        }

        // With a one-cell field there is no room for a character, so every printable key is
        // refused here too.
        if (!printable(k) || max_chars == 0) {
            bell_with_message("Illegal edit key!");
            continue;
        }
        if (colour == COLOR_UNTOUCHED) {
            buffer[0] = '\0';
            point = 0;
            colour = COLOR_EDITED;
        }
        // A full field at its end: the new key takes the last place.
        if (point >= max_chars) point = max_chars - 1;
        const int cur = static_cast<int>(std::strlen(buffer));
        // Only as much of the tail moves as still fits; the rest falls off the end. With room for
        // 5, inserting X at index 1 of "abcde" keeps 3 characters and gives "aXbcd", with the
        // terminator at index 5.
        const int keep = std::min(cur - point, max_chars - point - 1);
        if (keep > 0) std::memmove(buffer + point + 1, buffer + point, static_cast<size_t>(keep));
        buffer[point] = static_cast<char>(k);
        buffer[point + 1 + std::max(keep, 0)] = '\0';
        point++;
    }
}

// The field begins where the printed prompt leaves the cursor, so the prompt must be drawn before
// edit_line runs. Buffer holds the default on entry and is emptied on Escape. The line is erased
// from the prompt's start either way.
bool prompt_for_text(const char* prompt, char* buffer, int length) {
    if (!buffer) return false;
    settle_message_line();
    int row = 0;
    int column = 0;
    prompt_position(&row, &column);
    char text[PROMPT_SIZE];
    format_bounded(text, sizeof text, "%s ", prompt ? prompt : "");
    put_line(text, row, column);
    const bool accepted = edit_line(buffer, length, true);
    if (accepted) decode_text_escapes(buffer, 0);
    terminal_erase(column, row, 255);
    return accepted;
}

// The amount comes from the first source that has one: the command's preset count, the repeat
// buffer, then the player. With a maximum of 1, or the option off, the default is used without
// asking. Cancelling returns 0 even when minimum is higher, stores nothing and leaves
// quantity_default as it was.
int32_t prompt_for_quantity(const char* prompt, int32_t minimum, int32_t maximum) {
    // std::clamp needs its low bound not above its high one; raising the high bound to minimum
    // ensures that, so minimum wins when maximum is smaller.
    int32_t amount = std::clamp(quantity_default, minimum, std::max(minimum, maximum));
    bool replayed = false;

    if (player->command_quantity) {
        amount = player->command_quantity;
        // Cleared on use, so that the count answers one prompt only.
        player->command_quantity = 0;
    } else if (maximum != 1 && option_on(option_id::allow_quantity)) {
        int32_t stored = 0;
        if (repeat_key_next(&stored)) {
            amount = stored;
            replayed = true;
        } else {
            char question[PROMPT_SIZE];
            if (prompt) {
                copy_bounded(question, prompt, sizeof question);
            } else {
                format_bounded(question, sizeof question, "Quantity (0-%ld):", static_cast<long>(maximum));
            }
            char reply[QUANTITY_FIELD + 1];
            format_bounded(reply, sizeof reply, "%ld", static_cast<long>(amount));
            if (!prompt_for_text(question, reply, QUANTITY_FIELD)) return 0;
            const uint8_t first = static_cast<uint8_t>(reply[0]);
            // A reply starting with a letter means the maximum. Other replies are read as a number
            // and clamped below: for 1 to 5, "a" gives 5, "12" gives 5 and an empty reply gives 1.
            if (char_has_class(first, CHAR_UPPER | CHAR_LOWER)) {
                amount = maximum;
            } else {
                amount = static_cast<int32_t>(std::strtol(reply, nullptr, 10));
            }
        }
    }

    amount = std::clamp(amount, minimum, std::max(minimum, maximum));
    // A replayed answer is in the buffer already; storing it again would feed
    // the next prompt of the replayed command a wrong answer.
    if (amount != 0 && !replayed) repeat_key_store(amount);
    quantity_default = 1;
    return amount;
}

bool prompt_yes_no(const char* question) {
    if (!question) question = "";
    settle_message_line();
    char text[PROMPT_SIZE];
    // Seventy characters of the question and the seven of the suffix make 77, which fits an
    // 80-column row. The logged copy below is not cut to 70.
    format_bounded(text, sizeof text, "%.70s [y/n] ", question);
    put_line(text, 0, 0);

    uint8_t k = 0;
    // Other keys are ignored until one of these arrives; Escape counts as no.
    for (;;) {
        k = static_cast<uint8_t>(read_key(0));
        if (k == KEY_ESCAPE || k == 'y' || k == 'Y' || k == 'n' || k == 'N') break;
    }
    clear_row(0);

    if (game_in_progress) {
        char logged[PROMPT_SIZE];
        format_bounded(logged, sizeof logged, "%s  %c", question, static_cast<char>(k));
        message_add_quiet(logged);
    }
    if (k == 'y' || k == 'Y') return true;
    put_line("Cancelled.", 0, 0);
    return false;
}

// The key is handed back even when it is Escape, and key may be null when only the result matters.
bool prompt_for_key(const char* prompt, char* key) {
    settle_message_line();
    char text[PROMPT_SIZE];
    format_bounded(text, sizeof text, "%s ", prompt ? prompt : "");
    put_line(text, 0, 0);
    const int8_t k = read_key(1);
    clear_row(0);
    if (key) *key = static_cast<char>(k);
    return static_cast<uint8_t>(k) != KEY_ESCAPE;
}

void wait_for_any_key(int row) {
    static constexpr char text[] = "[Press any key to continue]";
    // The centring sum below uses 27 as a plain number; this stops the build if the text changes
    // length.
    static_assert(sizeof text - 1 == 27);
    put_line("", row, 0);
    int w = 0;
    int h = 0;
    terminal_get_size(&w, &h);
    const int offset = current_terminal ? current_terminal->offset_col : 0;
    // Columns count from the window's offset, so it is taken off both sides: 80 columns with
    // offset 10 give (80 - 20 - 27) / 2 = 16.
    put_text(text, row, std::max((w - 2 * offset - 27) / 2, 0));

    // Only this read hides the cursors; the command's own wishes come back.
    const std::array<int8_t, 2> wishes = command_scratch_flags;
    command_scratch_flags = {-1, -1};
    read_key(1);
    command_scratch_flags = wishes;
    put_line("", row, 0);
}

int label_to_index(char label, bool ignore_case) {
    const uint8_t c = static_cast<uint8_t>(label);
    if (ignore_case) {
        // Only the label is lowered, not the alphabet, so 'A' and 'a' find the same position here,
        // while the longer alphabet below is searched for the exact character.
        const char lower = static_cast<char>(char_to_lower(c));
        const auto* at = std::find(label_alphabet.begin(), label_alphabet.end(), lower);
        return at == label_alphabet.end() ? -1 : static_cast<int>(at - label_alphabet.begin());
    }
    const auto* at = std::find(label_alphabet_long.begin(), label_alphabet_long.end(), label);
    return at == label_alphabet_long.end() ? -1 : static_cast<int>(at - label_alphabet_long.begin());
}
