/*
 * Runs the character sheet as a modal loop: bring the player's values up to date, switch the
 * display, then draw, read a key and act until Escape or Enter. The page number lives only in this
 * loop, so the sheet opens on page 0 at each call. The display change at the start is undone after
 * the loop, so a new way out must also pass through that last call.
 */
#include "player/sheet_command.h"

#include <cstring>

#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "core/lib_paths.h"
#include "data/player_files.h"
#include "state/options.h"
#include "player/character_dump.h"
#include "player/character_sheet.h"
#include "state/player_record.h"
#include "player/recalculation.h"

void character_sheet_command() {
    // Bonuses are marked stale and recalculated first, so the sheet is drawn from current values.
    player->pending_update |= pending_update.bonuses;
    recalculate_player();
    display_change(DISPLAY_SAVE | DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS | DISPLAY_ROWS_25, 80, 0);
    const char* prompt = "['c': change name, 'h': change mode, 'f': save a char dump, '?': help, or ESC]";
    int mode = 0;
    for (;;) {
        draw_character_sheet(mode);
        const int width = available_columns();
        const int len = static_cast<int>(std::strlen(prompt));
        // Centres the prompt, or starts it at column 0 when the window is too narrow. It has 78
        // characters, so 80 columns put it at column 1 and 100 columns at 11.
        put_line(prompt, 23, width > len ? (width - len) / 2 : 0);
        const int key = read_key(0);
        set_cursor_position(0, 0);
        if (key == 27 || key == '\n' || key == '\r') break;
        switch (key) {
        case 'c':
            prompt_player_name();
            player->pending_redraw |= pending_redraw.name;
            break;
        case 'h':
            // Cycles through pages 0 to 3 and back to 0.
            mode = (mode + 1) % 4;
            break;
        case 'f': {
            char name[81];
            format_bounded(name, sizeof name, "%s.txt", player_settings.base_name);
            // The buffer holds 81 bytes for 80 characters and the terminator. A cancelled prompt,
            // an empty name or one starting with a space writes nothing.
            if (prompt_for_text("File name:", name, 80) && name[0] && name[0] != ' ') {
                const int r = write_character_dump(name);
                draw_character_sheet(mode);
                if (r == 0) message_printf("Character dump saved in the \"%s\" directory.", lib_dir_user);
                else message_show("Character dump failed!");
            }
            break;
        }
        case '?':
            // Pages 0 and 1 share help context 4; page 2 uses 5 and page 3 uses 6.
            player->help_context = mode < 2 ? 4 : mode == 2 ? 5 : 6;
            if (show_context_help_hook) show_context_help_hook();
            else show_context_help();
            break;
        default:
            message_show("Illegal command for character information screens!");
            bell_with_message(nullptr);
            break;
        }
        // Messages are settled before the next pass draws the sheet again.
        settle_message_line();
    }
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
}
