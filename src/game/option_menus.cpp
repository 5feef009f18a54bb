#include "game/option_menus.h"

#include <array>

#include "core/format.h"
#include "core/help_viewer.h"
#include "core/input.h"
#include "core/messages.h"
#include "core/terminal.h"
#include "core/text_output.h"
#include "game/options.h"
#include "game/play_loop.h"
#include "player/player_record.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;
constexpr int VALUE_COLUMN = 48;
constexpr uint8_t KEY_ESCAPE = 27;

bool blank_entry(int option) { return option_descriptions[option][0] == ' '; }

void draw_entry(int row, int option, bool cursor) {
    const uint8_t colour = cursor ? COLOR_LIGHT_BLUE : COLOR_WHITE;
    char line[128];
    if (blank_entry(option)) {
        format_bounded(line, sizeof line, "%-60s", option_descriptions[option]);
    } else {
        format_bounded(line, sizeof line, "%-46s: %s     (%s)", option_descriptions[option],
                       player_settings.options[option] ? "yes" : "no ", option_names[option]);
    }
    put_line_colored(colour, line, row + 2, 0);
}

}  // namespace

void apply_character_mode_options()
{
    if (option_on(option_id::ironman_play)) set_option(option_id::beginner_play, false);
    if (option_on(option_id::beginner_play)) player->character_mode = CHARACTER_MODE_BEGINNER;
    else if (option_on(option_id::ironman_play)) player->character_mode = CHARACTER_MODE_IRONMAN;
    else player->character_mode = CHARACTER_MODE_NORMAL;
}

void toggle_option_page(int page, const char* title, bool* changed)
{
    if (page < 0 || page >= OPTION_PAGE_COUNT) return;
    std::array<int, OPTION_PAGE_SIZE> entries{};
    int count = 0;
    for (uint8_t n : option_pages[page]) {
        if (n >= OPTION_COUNT) continue;  // holes
        if (game_in_progress && n >= BIRTH_OPTION_FIRST && n <= BIRTH_OPTION_LAST) continue;
        entries[count++] = n;
    }

    terminal_clear();
    int cursor = 0;
    while (cursor < count && blank_entry(entries[cursor])) cursor++;
    if (cursor >= count) cursor = 0;

    for (;;) {
        char heading[128];
        format_bounded(heading, sizeof heading, "%s (RET to advance, y/n to set, ESC to accept) ", title ? title : "");
        put_line(heading, 0, 0);
        for (int i = 0; i < count; i++) draw_entry(i, entries[i], i == cursor);
        set_cursor_position(cursor + 2, VALUE_COLUMN);

        char k = static_cast<char>(read_key(0));
        if (option_on(option_id::rogue_like_commands)) {
            bool shifted = false;
            map_direction_key(&k, DIRECTION_ORTHOGONAL_LETTERS, &shifted);
        }
        auto next = [&]() {
            if (count == 0) return;
            do cursor = (cursor + 1) % count;
            while (blank_entry(entries[cursor]) && count > 1);
        };
        const int option = count > 0 ? entries[cursor] : -1;
        bool done = false;
        switch (k) {
        case KEY_ESCAPE:
            done = true;
            break;
        case '\r':
        case '\n':
        case '\t':
        case ' ':
        case '2':
            next();
            break;
        case '8':
            if (count == 0) break;
            do cursor = (cursor + count - 1) % count;
            while (blank_entry(entries[cursor]) && count > 1);
            break;
        case 'y':
        case '6':
        case '+':
        case '=':
        case 'n':
        case '4':
        case '-':
        case '_':
            if (option < 0) break;
            player_settings.options[option] = (k == 'y' || k == '6' || k == '+' || k == '=') ? 1 : 0;
            if (changed) *changed = true;
            next();
            break;
        case 't':
        case '5':
            if (option < 0) break;
            player_settings.options[option] = player_settings.options[option] ? 0 : 1;
            if (changed) *changed = true;
            break;
        case '?':
            if (option >= 0) {
                char link[96];
                format_bounded(link, sizeof link, "options.txt#[%s]", option_names[option]);
                view_text_file(link, nullptr, 0, HELP_MODE_FIND_TAG);
                terminal_clear();
            }
            break;
        default:
            bell_with_message("Illegal command for normal options!");
            break;
        }
        apply_character_mode_options();
        if (done) return;
    }
}
