#include "game/interface_commands.h"

#include "core/input.h"
#include "core/messages.h"
#include "core/terminal.h"
#include "game/play_stand_ins.h"
#include "player/player_record.h"
#include "world/generate.h"
#include "world/sense_tally.h"

void redraw_everything() {
    terminal_flush_keys();
    request_input_flush(0);
    terminal_send_request(term_request::palette_changed, 0);

    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_update = ~0u;
    player->pending_redraw = ~0u;
    player->pending_window = ~0u;

    term_window* const old = current_terminal;
    if (terminal_windows[0]) terminal_activate(terminal_windows[0]);
    terminal_clear();
    process_pending_updates();

    for (int i = 0; i < TERMINAL_WINDOW_COUNT; i++) {
        const int slot = term_stack_order[i];
        if (slot >= TERMINAL_WINDOW_COUNT) continue;
        term_window* t = terminal_windows[slot];
        if (!t || !t->initialised) continue;
        terminal_activate(t);
        terminal_redraw();
    }
    if (old) terminal_activate(old);
}

// Message type of each feeling 0..10.
static constexpr uint8_t feeling_message_types[LEVEL_FEELING_COUNT] = {202, 210, 204, 203, 203, 211,
                                                                         211, 201, 201, 201, 201};

void announce_level_feeling(uint8_t arrival) {
    if (level_feeling > 10) level_feeling = 10;
    if (player->dungeon_level == 0) {
        message_show("The town seems safe enough.");
        return;
    }
    if (!arrival) tally_sensed_things(0);
    if (feeling_pending) {
        message_show("You are still uncertain about this place...");
        return;
    }
    message_typed_sound(feeling_message_types[level_feeling], arrival ? 250 : 0, level_feeling_text[level_feeling]);
    char quest[256];
    if (quest_task_text(player->dungeon_level, 3, quest, sizeof quest) && quest[0]) message_show(quest);
}
