/*
 * Shows the message log on a screen of its own and lets the player page, search and mark text in
 * it. The state is an age i, counted from 0 for the newest message, and a lowercased text to mark;
 * a key changes one or both, and the loop then draws the screen anew. Drawing comes before
 * marking, because the marking reads the finished screen back from the terminal. The display is
 * saved on entry and given back on Escape, the one way out.
 */
#include "game/message_recall.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"

namespace {

constexpr uint8_t COLOR_YELLOW = 11;

// Works byte by byte, so the result is as long as the input and a position found in it also holds
// in the original text; highlight relies on this.
std::string lowered(const char* text) {
    std::string s = text;
    for (char& c : s) c = static_cast<char>(char_to_lower(static_cast<uint8_t>(c)));
    return s;
}

// Puts the text at the row in lines of at most w cells, each after the first
// indented by 2 and cut at a blank where one is near, using at most rows rows.
void put_wrapped(uint8_t colour, const char* text, int row, int w, int rows) {
    std::string rest = text;
    for (int line = 0; line < rows && !rest.empty(); line++) {
        const int indent = line == 0 ? 0 : 2;
        const size_t room = static_cast<size_t>(std::max(w - indent, 1));
        size_t cut = rest.size();
        // The last row allowed is not cut at a blank: it takes what fits, and text beyond that is
        // not drawn.
        if (line + 1 < rows && cut > room) {
            // The blank may lie at room itself, just past the edge, which still gives a full line.
            // With room 78, a blank before cell 39 is too far back and the line is cut at 78.
            cut = rest.rfind(' ', room);
            if (cut == std::string::npos || cut < room / 2) cut = room;
        }
        cut = std::min(cut, room);
        put_text_colored(colour, rest.substr(0, cut).c_str(), row + line, indent);
        rest.erase(0, cut);
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    }
}

// Draws the messages from age first on, newest lowest; returns how many.
int draw_messages(int first, int n, int w, int h) {
    terminal_clear();
    int drawn = 0, extra = 0;
    for (int age = first; age < n; age++) {
        const char* text = logged_message_text(age);
        const int length = static_cast<int>(std::strlen(text));
        // Rows needed beyond the first, reckoned at 5 cells less than the width, which leaves
        // slack for the indent and early cuts. At w 80 a length of 79 needs none, 80 needs 80 / 75
        // = 1 and 160 needs 2.
        const int lines = length >= w && w > 5 ? length / (w - 5) : 0;
        if (drawn + extra + lines >= h - 4) break;
        extra += lines;
        // By now extra includes this message's own rows, so this is its top row and the wrapped
        // lines run down from it. At h 24 a first message with one extra row fills rows 20 and 21.
        put_wrapped(message_colour_of(age), text, h - 3 - drawn - extra, w, lines + 1);
        drawn++;
    }
    return drawn;
}

// Every occurrence of the text on screen is drawn again in yellow.
void highlight(const std::string& text, int w, int h) {
    if (text.empty()) return;
    for (int y = 0; y < h; y++) {
        std::string row;
        for (int x = 0; x < w; x++) {
            uint8_t a = 0, c = ' ';
            if (terminal_read_cell(x, y, &a, &c) != 0) c = ' ';
            // A zero cell becomes a blank, so that string positions equal screen columns and
            // c_str() does not end early.
            row += static_cast<char>(c ? c : ' ');
        }
        const std::string low = lowered(row.c_str());
        for (size_t at = low.find(text); at != std::string::npos; at = low.find(text, at + 1))
            terminal_put_text(static_cast<int>(at), y, static_cast<int>(text.size()), COLOR_YELLOW, row.c_str() + at);
    }
}

// An edit field on the bottom row; false when cancelled.
bool bottom_prompt(const char* label, char* buffer, int length, int h) {
    clear_row(h - 1);
    put_text(label, h - 1, 0);
    set_cursor_position(h - 1, static_cast<int>(std::strlen(label)));
    return edit_line(buffer, length, false);
}

}  // namespace

void message_recall_screen() {
    const int n = logged_message_count();
    display_change(DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS |
                       (more_tall_display ? 0u : static_cast<uint32_t>(DISPLAY_ROWS_50)),
                   80, 0);
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    int i = 0;
    std::string shown;
    for (;;) {
        const int drawn = draw_messages(i, n, w, h);
        char header[80];
        format_bounded(header, sizeof header, "Message Recall (%d-%d of %d)", i, i + drawn - 1, n);
        put_text(header, 0, 0);
        put_text("Press direction keys to move, '/' search, '&' show, or ESCAPE]", h - 1, 0);
        // After the header and footer, so that they are marked too.
        highlight(shown, w, h);
        int8_t raw = 0;
        // raw is signed, so 255 is held as -1 and matches only after the cast.
        do raw = read_key(0);
        while (static_cast<uint8_t>(raw) == 255);
        char key = static_cast<char>(raw);
        bool shifted = false;
        map_direction_key(&key, DIRECTION_ORTHOGONAL_LETTERS, &shifted);
        const int page = h - 4, half = page / 2;
        switch (key) {
        case 27:
            display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
            return;
        case 'g':
        case '7': i = std::max(n - 1, 0); break;
        case ' ':
        case '9':
            // With n 30 and page 20, age 0 goes to 20 and a second press does nothing.
            if (i + page < n) i += page;
            break;
        case '-':
        case '_':
        case '4':
            if (i + half < n) i += half;
            break;
        case '8':
        case '\n':
        case '\r':
            i += shifted ? 5 : 1;
            if (i >= n) i = std::max(n - 1, 0);
            break;
        case '2': i = std::max(i - (shifted ? 5 : 1), 0); break;
        case '+':
        case '=':
        case '6': i = i < half ? 0 : i - half; break;
        case '3': i = i < page ? 0 : i - page; break;
        case 'G':
        case '1': i = 0; break;
        case '&': {
            char text[82] = "";
            if (bottom_prompt("Show: ", text, 81, h)) shown = lowered(text);
            break;
        }
        case '/': {
            char text[256] = "";
            if (bottom_prompt("Find: ", text, std::min<int>(w + 1, sizeof text), h)) {
                shown = lowered(text);
                // Starting one past the current age makes the same search find the next older
                // match. Without a match the place stays, but the text is still marked.
                for (int age = i + 1; age < n && !shown.empty(); age++) {
                    if (lowered(logged_message_text(age)).find(shown) != std::string::npos) {
                        i = age;
                        break;
                    }
                }
            }
            break;
        }
        case '#': {
            char text[82] = "0";
            // The limit keeps a page of one-line messages in view: with n 100 and h 24, a reply of
            // 500 gives 80. A reply that is no number gives 0.
            if (bottom_prompt("Goto Line: ", text, 81, h)) i = std::clamp(std::atoi(text), 0, std::max(n - h + 4, 0));
            break;
        }
        default: break;
        }
    }
}
