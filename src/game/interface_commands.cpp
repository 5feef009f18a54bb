/*
 * Answers small commands of the play loop by reading shared game state and writing to the message
 * line or the terminal windows. The full redraw marks the player's derived state as stale, lets
 * process_pending_updates act on it with the main window current, then redraws the initialised
 * windows in stack order and returns to the window that was current before. The message commands
 * stop early when there is nothing to report. Quest wording comes from quest_task_text, whose
 * second argument picks the form.
 */
#include "game/interface_commands.h"

#include <cstring>
#include <string>

#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/monster_data.h"
#include "objects/quest_lookup.h"
#include "game/play_stand_ins.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/sense_tally.h"

void (*full_view_redraw_hook)() = nullptr;

void redraw_everything() {
    terminal_flush_keys();
    request_input_flush(0);
    terminal_send_request(term_request::palette_changed, 0);

    // These bits only queue work; process_pending_updates below acts on them, so they must be set
    // before it is called.
    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_update = ~0u;
    player->pending_redraw = ~0u;
    player->pending_window = ~0u;

    // Remembered because the loop below can leave a different window current.
    term_window* const old = current_terminal;
    if (terminal_windows[0]) terminal_activate(terminal_windows[0]);
    terminal_clear();
    process_pending_updates();
    if (full_view_redraw_hook) full_view_redraw_hook();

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
    // The feeling indexes both tables below, so a value above 10 is cut to the last entry before
    // use.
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

void show_previous_message() {
    const std::string line = std::string("> ") + logged_message_text(0);
    put_line_colored(message_colour_of(0), line.c_str(), 0, 0);
}

void take_note_command() {
    char note[1024] = "";
    if (!prompt_for_text("Note:", note, sizeof note)) return;
    // An empty note, or one that starts with a space, is dropped without a message.
    if (note[0] == '\0' || note[0] == ' ') return;
    message_printf("Note: %s", static_cast<const char*>(note));
}

void show_version_message() {
    message_printf("You are playing %s %s.  Type '?' for more info.", "Quelmire", "1.0.0");
}

void show_quest_status() {
    const int level = player->current_quest;
    if (level == 0) {
        message_show("You are not currently undertaking a quest.");
        return;
    }
    // A finished quest has level 0, so no quest is found at its depth.
    const int slot = quest_slot_at_depth(level);
    if (!quest_list || quest_list[slot].level == 0) {
        message_show("Collect your reward at the Inn!");
        return;
    }
    char text[1024];
    if (!quest_task_text(level, 4, text, sizeof text)) return;
    // In an 80-column window a text of up to 74 characters goes out as one message; a longer one
    // is fetched again as two parts, forms 1 and 2. The parts share one buffer, so the first is
    // shown before the second is fetched.
    const int w = terminal_windows[0] ? terminal_windows[0]->width : 80;
    if (static_cast<int>(std::strlen(text)) < w - 5) {
        message_show(text);
        return;
    }
    if (quest_task_text(level, 1, text, sizeof text)) message_show(text);
    if (quest_task_text(level, 2, text, sizeof text)) message_show(text);
}
