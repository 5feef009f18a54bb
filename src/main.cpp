#include "core/input.h"
#include "core/terminal.h"
#include "game/play_loop.h"
#include "platform/startup.h"
#include "player/birth.h"
#include "player/pending_updates.h"
#include "player/player_record.h"

// stand-in: until the play loop exists, the game makes a new character (again
// when the player asks to load another: there is no savefile menu yet), shows
// the side panel and status line until a key is pressed, and ends.
static void make_new_character() {
    while (!run_birth_screens()) {
    }
    terminal_clear();
    // There is no level yet: nothing to view, flow, track or scroll to.
    player->pending_update &= ~(pending_update.forget_view | pending_update.view | pending_update.flow |
                                pending_update.monsters | pending_update.monsters_full | pending_update.panel);
    player->pending_redraw &= ~pending_redraw.map;
    game_in_progress = 1;
    player->pending_redraw |= pending_redraw.panel | pending_redraw.status_line;
    process_pending_updates();
    terminal_refresh();
    read_key(0);
    game_in_progress = 0;
}

int main(int argc, char** argv) {
    play_game_hook = make_new_character;
    start_program(argc, argv);
}
