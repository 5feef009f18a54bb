/*
 * Carries a game from start-up to its end: the window is checked, a character is loaded or
 * created, bound to its savefile name and pref files, and then played level by level. Choosing and
 * binding communicate through shared flags: character_ready lets a loaded character be used, and
 * level_is_live tells binding whether a level must still be made. After each level the player's
 * game_running and dead flags decide between stopping, offering to refuse death and building the
 * next level. Binding has to come between choosing and playing, because it sets game_running and
 * game_in_progress.
 */
#include "game/play_loop.h"
#include "state/play_state.h"

#include <cstdio>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/pref_files.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "data/character_list.h"
#include "data/player_files.h"
#include "data/savefile_files.h"
#include "game/dispatcher.h"
#include "world/gen_services.h"
#include "game/level_loop.h"
#include "state/options.h"
#include "game/play_stand_ins.h"
#include "objects/flavors.h"
#include "state/object_record.h"
#include "objects/random_artifacts.h"
#include "core/clock.h"
#include "player/birth.h"
#include "player/character_sheet.h"
#include "state/player_record.h"
#include "state/races.h"
#include "player/recalculation.h"
#include "player/titles.h"
#include "world/generate.h"
#include "world/map_draw.h"
#include "world/map_panels.h"
#include "world/sense_tally.h"


namespace {

constexpr int min_main_columns = 80;
constexpr int min_main_rows = 24;
constexpr char ctrl_x = 0x18;
constexpr char escape = 27;

// Each flag is tested only after the stage before it has run, so work that one stage raises for a
// later one is done in the same pass. Work raised for an earlier stage waits for the next call.
void run_pending_stages() {
    if (player->pending_notice) handle_notice_flags();
    if (player->pending_update) recalculate_player();
    if (player->pending_redraw) redraw_flagged_panels();
    if (player->pending_window) refresh_subwindows();
}

void check_main_window() {
    term_window* main = terminal_windows[0];
    // The lines below use main without another test, so they rely on quit_with not returning.
    if (!main) quit_with("main window does not exist");
    terminal_activate(main);
    // Both limits are inclusive: 80x24 passes, while 79x24 or 80x23 quits with the message.
    if (main->width < min_main_columns || main->height < min_main_rows) {
        char text[128];
        format_bounded(text, sizeof text, "main window is too small (is %dx%d, needs to be %dx%d)",
                       static_cast<int>(main->width), static_cast<int>(main->height), min_main_columns,
                       min_main_rows);
        quit_with(text);
    }
}

// Letters, digits and '_' only: the name may come from a savefile and ends
// up in a path.
bool safe_pref_base_name(const char* name) {
    // An empty name would make the file name just ".prf".
    if (!name[0]) return false;
    for (const char* c = name; *c; c++) {
        const char ch = *c;
        // "Elf_2" passes; "a/b" and "a.b" are refused at their third-party character, the slash or
        // the dot.
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) return false;
    }
    return true;
}

enum class choice_outcome { play, choose_again };

// The sheet of a loaded living character; quits the program for 'Q'.
choice_outcome character_sheet_choice(bool* new_character) {
    // A counter rather than a flag, raised only around this recalculation; each increment needs
    // its matching decrement.
    quiet_recalculation++;
    // Or-ed in, so updates that were already pending are kept and carried out by the same call.
    player->pending_update |= 0x73;
    recalculate_player();
    quiet_recalculation--;
    draw_character_sheet(0);
    char line[256];
    center_in_buffer(line, sizeof line,
                     "['Q' to quit, 'C' to play another character, or any other key to continue]",
                     available_columns());
    put_line(line, 23, 0);
    command_scratch_flags[0] = 1;
    const char key = read_key(0);
    command_scratch_flags[0] = 0;
    // Only the capital 'Q' or Ctrl-X quits; a small 'q' counts as any other key and starts play.
    if (key == 'Q' || key == ctrl_x) quit_with(nullptr);
    if (key == 'C' || key == 'c' || key == escape) {
        *new_character = false;
        character_loaded = 0;
        savefile_choice_menu(true);
        return choice_outcome::choose_again;
    }
    return choice_outcome::play;
}

// Creation until a character exists; false when a loaded one is ready instead.
bool create_character(bool* new_character) {
    // Each round is one attempt at creation. Backing out of the birth screens leads to the
    // savefile menu, and if no character is ready after that, the next round starts creation
    // again.
    for (;;) {
        if (lives_count && character_loaded) {
            put_line("Using ancestor's monster memory...", 0, 0);
            read_key(0);
        }
        // With no live level and depth 0, bind_character makes the new character's first level in
        // the town.
        level_is_live = 0;
        player->dungeon_level = 0;
        // Both seeds are drawn again on every attempt, before the birth screens run.
        flavor_seed = static_cast<uint32_t>(random_below(RNG_BOUND_LIMIT));
        town_seed = static_cast<uint32_t>(random_below(RNG_BOUND_LIMIT));
        if (run_birth_screens()) {
            build_random_artifacts();
            turn = 1;
            return true;
        }
        *new_character = false;
        character_loaded = 0;
        savefile_choice_menu(true);
        if (character_ready) return false;
    }
}

// Settles which character is played. The first part tries to load one or opens the menu; the loop
// then alternates between the sheet of a ready character and creation until one of them is
// accepted.
void choose_character(bool new_character) {
    if (new_character || character_ready) {
        // The result is not tested, because an explicit request for a new character goes on to
        // creation whether or not the load succeeds.
        if (new_character && savefile_path[0]) savefile_load(false);
    } else if (savefile_path[0]) {
        if (savefile_load(false) != 0) savefile_choice_menu(true);
    } else {
        savefile_choice_menu(false);
    }
    for (;;) {
        // new_character outranks character_ready. Both the sheet and creation clear it when the
        // player backs out, which is what lets a character picked from the menu reach this branch.
        if (!new_character && character_ready) {
            if (character_sheet_choice(&new_character) == choice_outcome::play) return;
            continue;
        }
        if (create_character(&new_character)) return;
    }
}

void bind_character() {
    // Must read character_ready before the next line sets it; in the other order the argument
    // would be false every time.
    derive_savefile_name(!character_ready);
    character_ready = 1;
    put_text("Please wait...", 23, 33);
    terminal_refresh();
    // The confirmation is asked only when wizard mode was requested, and a refusal simply leaves
    // the mode unchanged.
    if (request_wizard_mode && confirm_wizard_mode()) player->wizard_mode = 1;

    assign_all_flavors();
    load_pref_file("race.prf");
    load_pref_file("realm.prf");
    // A name that fails the check just skips the character's own pref file; the race and realm
    // files are already loaded.
    if (safe_pref_base_name(player_settings.base_name)) {
        char name[64];
        format_bounded(name, sizeof name, "%s.prf", static_cast<const char*>(player_settings.base_name));
        load_pref_file(name);
    }

    // Runs after the pref files, so the requested key set is the last one written here.
    apply_key_set_requests();

    if (terminal_windows[0]) terminal_activate(terminal_windows[0]);
    terminal_send_request(term_request::palette_changed, 0);

    // A savefile that brought its level with it keeps that level.
    if (!level_is_live) make_level();
    game_in_progress = 1;
    display_change(DISPLAY_CLEAR_AND_REDRAW, 0, 0);
    // Leaves 13 columns and 2 rows outside the map: an 80x24 window gives a view of 67x22.
    if (!map_in_map_window && current_terminal)
        set_map_view_size(current_terminal->width - 13, current_terminal->height - 2);

    player->game_running = 1;
    // A character with negative hit points is marked dead while game_running is set, so
    // play_levels puts it through the usual death question after its first pass.
    if (player->hp_now < 0) player->dead = 1;
    terminal_set_cursor_visible(false);
}

}  // namespace

void apply_key_set_requests() {
    if (request_original_keys) set_option(option_id::rogue_like_commands, false);
    if (request_roguelike_keys) set_option(option_id::rogue_like_commands, true);
}

// The prompt is reached only when refusal is allowed; for other characters the first test already
// gives true. Answering no returns false, and play_levels then calls cheat_death.
bool accept_death() {
    const bool may_refuse = player->wizard_mode || player->character_mode == CHARACTER_MODE_BEGINNER;
    return !may_refuse || prompt_yes_no("Die?");
}

void cheat_death() {
    player_record& p = *player;
    p.lives++;
    p.score_flags |= score_flags.cheated_death;
    message_show(p.wizard_mode ? "You invoke wizard mode and cheat death." : "You cheat death.");
    settle_message_line();
    p.dead = 0;
    // Refusing death costs all gold, except in wizard mode.
    if (!p.wizard_mode) p.gold = 0;
    p.hp_now = p.hp_max;
    p.hp_fraction = 0;
    p.mana_now = p.mana_max;
    p.mana_fraction = 0;
    change_blindness(0);
    change_confusion(0);
    change_poison(0);
    change_disease(0);
    change_fear(0);
    change_paralysis(0);
    change_hallucination(0);
    change_stun(0);
    change_cuts(0);
    p.black_breath_afflicted = 0;
    // Puts food 50 below the first food level, whatever it was at death.
    change_food(p.food_levels[0] - 50);
    if (p.counter_charged_air) change_charged_air(0);
    p.low_hp_warning_pending = 0;
    copy_bounded(p.death_cause, "(Cheating death)", sizeof p.death_cause);
    // The level loop has already returned by now; it is the make_level call in play_levels that
    // builds the town from this depth.
    p.leave_level = 1;
    p.dungeon_level = 0;
}

namespace {

// One round is one level. The loop ends when the game stops running or a death stands; a refused
// death falls through to a new level like an ordinary change of level.
void play_levels() {
    for (;;) {
        choose_music_for_danger(true);
        run_level_loop();
        run_pending_stages();
        // A stop without a death returns at once, before the message line is settled.
        if (!player->game_running && !player->dead) return;
        settle_message_line();
        if (player->game_running && player->dead) {
            if (accept_death()) return;
            cheat_death();
        } else if (player->dead) {
            return;
        }
        make_level();
        tick_quest_deadline(2);
    }
}

}  // namespace

void run_game(bool new_character) {
    display_change(DISPLAY_FULL_REDRAW_PENDING | DISPLAY_ROWS_25, 0, 0);
    check_main_window();
    terminal_set_cursor_visible(false);
    // Seeds the full generator from the clock and leaves quick mode before any character choice,
    // since creation draws its seeds from random numbers.
    if (rng_quick_mode) {
        rng_seed_table(static_cast<uint32_t>(machine_time_seconds()));
        rng_quick_mode = 0;
    }
    restore_default_visuals();
    load_pref_file("user.prf");
    game_in_progress = 0;

    choose_character(new_character);
    bind_character();
    play_levels();
    finish_game();
}

// Saves the screen, shows the text centered in 80 columns and restores the screen after a key. A
// race other than the two tested gets no text, but the key is still awaited.
void show_victory_text(int race) {
    display_change(DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS | DISPLAY_ROWS_25, 80,
                   0);
    set_cursor_position(4, 0);
    if (race == 767) {
        show_centered_paragraph(1,
                                "     As Sauron falls, a greater evil is unmasked.  For the Creator of the One Ring, "
                                "Sauron the Great, was but the servant of another:\n\nMorgoth, Lord of Darkness, "
                                "awaits you!",
                                5, 75);
    } else if (race == 768) {
        char title[128];
        copy_bounded(title, choose_player_title(80, false, false), sizeof title);
        char text[1024];
        // A race number outside the table falls back to entry 0 instead of reading past the end.
        format_bounded(text, sizeof text,
                       "     Morgoth lies vanquished, and fear dies with him; Illuvatar's bright creation, our "
                       "Middle-Earth, is free!  Your skill and valour is the stuff of legend; always we will "
                       "remember the %s %s who saved us.\n\nWhen ready to assume the crown that awaits you, press "
                       "'Q' to retire.",
                       race_table[player->race < RACE_COUNT ? player->race : 0].name,
                       static_cast<const char*>(title));
        show_centered_paragraph(1, text, 5, 75);
    }
    wait_for_any_key(current_terminal ? current_terminal->height - 1 : 23);
    // Undoes the push and save made at the top; a return added in between would leave the offsets
    // pushed.
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
}
