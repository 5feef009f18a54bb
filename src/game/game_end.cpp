/*
 * Brings a game to its close, and deals with the signals that may force one early. finish_game
 * takes a living character through a save and an optional look at the scores; a dead one goes
 * through end_steps and then the menu. finish_game_unattended runs the same end_steps with no
 * pictures and no menu. The interrupt and termination handlers only record their signal, and
 * service_pending_signals turns the records into work later, while a fault is handled on the spot.
 * The score file has to be open before end_steps, which otherwise enters no score.
 */
#include "game/game_end.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/files.h"
#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "ui/screen.h"
#include "ui/screen_pictures.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "data/high_scores.h"
#include "game/message_recall.h"
#include "core/lib_paths.h"
#include "data/player_files.h"
#include "data/savefile_files.h"
#include "state/store_data.h"
#include "objects/object_commands.h"
#include "state/options.h"
#include "state/play_state.h"
#include "objects/item_prompt.h"
#include "objects/object_lists.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "state/object_visuals.h"
#include "state/stores.h"
#include "core/clock.h"
#include "platform/machine.h"
#include "player/birth.h"
#include "player/character_dump.h"
#include "player/character_sheet.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/titles.h"

// finish_game lowers this again at its end, but finish_game_unattended leaves it raised, because
// both of its callers quit right after it.
uint8_t game_finishing = 0;
uint8_t game_end_saved = 0;

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_RED = 4;

// Written by handlers that can run between any two instructions, hence volatile sig_atomic_t.
// Interrupts are counted, since interrupt_handler reacts to how many came; termination is a plain
// flag, since one is enough to quit.
volatile std::sig_atomic_t pending_interrupts = 0;
volatile std::sig_atomic_t pending_termination = 0;
// Raised on the first fault and not lowered, so a second fault during the panic save exits at once
// instead of starting over.
volatile std::sig_atomic_t in_fault = 0;
// Raised by save_end around the save. While it is up, service_pending_signals leaves recorded
// signals waiting, and fatal_signal_handler does not start a second save on top of the first.
volatile std::sig_atomic_t saving_now = 0;

void default_signal_hook(int signal, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked key read wakes up
    sigaction(signal, &sa, nullptr);
}

void record_interrupt(int) {
    // errno is put back because the handler may land between a failed system call and the code
    // that reads its errno.
    const int saved = errno;
    pending_interrupts = pending_interrupts + 1;
    errno = saved;
}

void record_termination(int) {
    const int saved = errno;
    pending_termination = 1;
    errno = saved;
}

// Gives the terminal back first, then lets the signal take its default action, so the process
// still ends as aborted. The signal is blocked while its own handler runs, so the raised one
// arrives when this returns.
void abort_handler(int signal) {
    machine_emergency_restore();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Shows nothing when there is no file directory or the joined path does not fit; a missing picture
// does not stop the end of the game.
void show_picture(const char* name) {
    char path[1024];
    if (lib_dir_file && join_path(path, sizeof path, lib_dir_file, name) == 0) load_screen_picture(path);
}

bool save_end() {
    saving_now = 1;
    const bool ok = savefile_save();
    saving_now = 0;
    return ok;
}

// Makes the belongings and the home's stock fully known for the score entry, the lists and the
// dump. It runs after the save in end_steps, so the savefile is written before this knowledge is
// added. The bonuses are then recalculated at once through the pending updates.
void reveal_everything() {
    auto reveal = [](object_entry& o) {
        if (!o.k_idx) return;
        set_kind_recognised(&o);
        set_object_identified(&o);
        o.knowledge |= object_knowledge.fully_known;
    };
    for (object_entry& o : inventory) reveal(o);
    store_record& home = store_list[STORE_HOME];
    // Bounded by both the count and the allocated size, and skipped when the home has no stock
    // array.
    for (int i = 0; home.stock && i < home.stock_count && i < home.stock_size; i++) reveal(home.stock[i]);
    player->pending_update |= pending_update.bonuses;
    process_pending_updates();
}

// Adds the character to the score file, or says why not. The first matching reason wins: a wizard
// who also quit is told only about wizards. Needs game_end_time, which end_steps sets just before.
void enter_score() {
    const player_record& p = *player;
    const char* refusal = nullptr;
    if (p.score_flags & 0x2) refusal = "Score not registered for wizards.";
    else if (p.score_flags & 0x4) refusal = "Score not registered when debugging the game.";
    else if (p.score_flags & 0x8) refusal = "Score not registered for tarviks.";
    else if (p.lives != 0 || (p.score_flags & 0x1)) refusal = "Score only registered for your character's first life.";
    else if (!p.winner && std::strcmp(p.death_cause, "(Quit the game)") == 0)
        refusal = "Score not registered due to quitting.";
    if (refusal) {
        message_show(refusal);
        settle_message_line();
        // A rank of -1 means no entry: the score view then starts at the top, and
        // interrupt_handler takes it as a sign that the end may still have to run.
        new_score_rank = -1;
        return;
    }
    char date[16] = "";
    const std::time_t t = game_end_time;
    // The date becomes "@" and eight digits, as in "@20010203"; it stays empty if the local time
    // cannot be worked out.
    if (const std::tm* tm = std::localtime(&t)) std::strftime(date, sizeof date, "@%Y%m%d", tm);
    static score_entry e;
    build_score_entry(&e, date, p.death_cause, true);
    score_add_entry(e);
}

// The steps of a dead character's end before the menu; pictures only when
// attended.
// Steps already taken of this end; an interrupt at the victory picture runs
// the rest unattended without repeating them.
uint8_t ghost_step_done = 0;
uint8_t winner_step_done = 0;

// The order matters. The ghost comes first because it needs the dungeon level that a winner then
// loses; the save comes before the identification; the time is taken before the score entry that
// is dated with it.
void end_steps(bool attended) {
    player_record& p = *player;
    if (!ghost_step_done) {
        // Marked before the work, not after, so that an end resumed by finish_game_unattended
        // cannot write a second ghost.
        ghost_step_done = 1;
        if (p.score_flags == 0 && p.dungeon_level > 0) write_ghost_file();
    }
    if (p.winner && !winner_step_done) {
        winner_step_done = 1;
        p.dungeon_level = 0;
        for (auto& s : p.skills) s.cur = s.max;
        // Adds ten million without overflowing: 500 becomes 10000500, while anything above
        // 2137483647 becomes INT32_MAX, 2147483647.
        p.gold = p.gold > INT32_MAX - 10000000 ? INT32_MAX : p.gold + 10000000;
        if (attended) {
            push_screen(true);
            show_picture("victory.txt");
            int w = 80, h = 24;
            terminal_get_size(&w, &h);
            // A signal can be serviced during this wait. The steps above are already marked, so an
            // unattended end picks up at the save below.
            wait_for_any_key(h - 1);
            pop_screen();
        }
    }
    if (!save_end()) {
        message_show("death save failed!");
        if (attended) settle_message_line();
    }
    // From here on finish_game_unattended returns at once, so a late termination signal does not
    // repeat the save or the score.
    game_end_saved = 1;
    game_end_time = static_cast<std::time_t>(machine_time_seconds());
    reveal_everything();
    if (score_file_handle >= 0) enter_score();
}

// Answers false when Escape was pressed, which makes information_screens skip all its remaining
// pages.
bool show_list_page(const char* header) {
    put_text(header, 0, 0);
    return read_key(0) != 27;
}

void information_screens() {
    draw_character_sheet(0);
    put_text("Hit any key to see more information (ESC to abort): ", 23, 0);
    if (read_key(0) == 27) return;
    // Raised only around the two item lists and lowered again below, on the Escape path too, so
    // that later item prompts are not affected.
    item_filter_show_all = 1;
    bool worn = false, carried = false;
    // Slots below 24 are the pack and those from 24 up are the equipment; an empty slot has k_idx
    // 0. A list with nothing in it gets no page.
    for (int i = 24; i < INVENTORY_SIZE; i++) worn = worn || inventory[i].k_idx;
    for (int i = 0; i < 24; i++) carried = carried || inventory[i].k_idx;
    bool go_on = true;
    if (worn) {
        terminal_clear();
        show_equip_list();
        go_on = show_list_page("You are using: -more-");
    }
    if (go_on && carried) {
        terminal_clear();
        show_pack_list();
        go_on = show_list_page("You are carrying: -more-");
    }
    item_filter_show_all = 0;
    const store_record& home = store_list[STORE_HOME];
    // Twelve items to a page, on rows 2 to 13, with letters starting again at 'a'. A home with 25
    // items takes three pages, of 12, 12 and 1.
    for (int first = 0, page = 1; go_on && home.stock && first < home.stock_count; first += 12, page++) {
        terminal_clear();
        for (int k = 0; k < 12 && first + k < home.stock_count; k++) {
            char name[256];
            format_object_name(name, sizeof name, &home.stock[first + k], 1, 3);
            char label[8];
            format_bounded(label, sizeof label, "%c) ", static_cast<char>('a' + k));
            put_text(label, 2 + k, 4);
            // A tval beyond the colour table is drawn in white instead of reading past the table's
            // end.
            put_text_colored(home.stock[first + k].tval < TVAL_COLOR_COUNT ? tval_colors[home.stock[first + k].tval] : COLOR_WHITE, name,
                             2 + k, 7);
        }
        char header[64];
        format_bounded(header, sizeof header, "Your home contains (page %d): -more-", page);
        go_on = show_list_page(header);
    }
}

// Repeats until the prompt is cancelled or the slot holds no object. The tombstone is redrawn on
// each round.
void examine_items() {
    for (;;) {
        // The view inside this menu cannot restore the screen it covered.
        show_tombstone();
        int slot = -1;
        if (!prompt_for_item(&slot, "Examine which item?", "You have nothing to examine.", ITEM_FROM_EQUIP | ITEM_FROM_PACK))
            return;
        object_entry* o = object_at_slot(slot);
        if (!o) return;
        o->knowledge |= object_knowledge.fully_known;
        examine_object(o, true);
    }
}

// Loops until Escape is confirmed. The tombstone is drawn anew each time round, so the choices
// need not restore it themselves. Pending input is dropped first, so keys typed in the last fight
// do not pick an entry.
void death_menu() {
    request_input_flush(0);
    settle_message_line();
    for (;;) {
        show_tombstone();
        const char* line = "[(i)nformation, (m)essages, (f)ile dump, (v)iew scores, e(x)amine item, ESC]";
        int w = 80, h = 24;
        terminal_get_size(&w, &h);
        // Centres the 76 characters: column 2 on an 80-column terminal, and column 0 on one
        // narrower than the line.
        put_text(line, 23, std::max(0, (w - static_cast<int>(std::strlen(line))) / 2));
        const int key = read_key(0);
        switch (key) {
        case 27:
            if (prompt_yes_no("Do you want to quit?")) return;
            break;
        case 'f':
        case 'F': {
            char name[257];  // a field of 256 characters
            format_bounded(name, sizeof name, "%s.txt", player_settings.base_name);
            set_cursor_position(0, 0);  // the prompt goes where the cursor is, not after the menu line
            // A cancelled prompt, an empty name or one that starts with a space writes no dump.
            if (prompt_for_text("File name:", name, sizeof name) && name[0] && name[0] != ' ') {
                push_screen(true);
                const int r = write_character_dump(name);
                pop_screen();
                if (r != 0) message_show("Character dump failed!");
                else message_printf("Character dump saved in the \"%s\" directory.", lib_dir_user);
            }
            break;
        }
        case 'i':
        case 'I':
            information_screens();
            break;
        case 'm':
        case 'M':
            message_recall_screen();
            break;
        case 'v':
        case 'V':
            if (score_file_handle < 0) {
                message_show("Score file unavailable.");
            } else {
                const int p = new_score_rank;
                // Shows twenty places around the new entry: rank 10 gives 8 to 27. Ranks up to 5,
                // and -1 for no entry, show the list from the top.
                if (p > 5) show_hall_of_fame(p - 2, p + 17, p, nullptr);
                else show_hall_of_fame(0, 20, p, nullptr);
            }
            break;
        case 'x':
        case 'X':
            examine_items();
            break;
        default:
            break;
        }
        settle_message_line();
    }
}

// The terminal is restored before quitting, so the closing text appears on a normal screen.
[[noreturn]] void quit_unattended(const char* why) {
    machine_restore_terminal();
    quit_with(why);
}

}  // namespace

void (*signal_hook)(int signal, void (*handler)(int)) = default_signal_hook;

// Tries up to twenty level numbers and takes the first whose file does not exist yet, so older
// ghosts are kept. Answers false without a bone directory, when a path does not fit, when writing
// fails or when no try succeeds.
bool write_ghost_file() {
    player_record& p = *player;
    if (!lib_dir_bone) return false;
    int n = p.dungeon_level;
    for (int tries = 0; tries < 20; tries++) {
        // The first try is the character's own level; later ones fall within three levels of it.
        // On level 10 the two rolls take off 2 to 8 and 5 is added back, giving 7 to 13.
        if (tries > 0) n = p.dungeon_level - (random_below(4) + 1) - (random_below(4) + 1) + 5;
        // Near the surface the sum can drop to 0 or less; a level from 1 to 4 is rolled instead.
        if (n < 1) n = 1 + random_below(4);
        char name[16], path[1024];
        format_bounded(name, sizeof name, "bone.%03d", n);
        if (join_path(path, sizeof path, lib_dir_bone, name) != 0) return false;
        if (::access(path, F_OK) == 0) continue;
        choose_player_title(25, false, true);
        std::string text;
        char line[128];
        format_bounded(line, sizeof line, "%s\n", player_settings.full_name[0] ? player_settings.full_name : "Anonymous");
        text += line;
        // After the name come four numbers, one to a line, in this order: sex, race, realm, title
        // group. A reader depends on the order.
        format_bounded(line, sizeof line, "%d\n%d\n%d\n%d\n", static_cast<int>(p.sex), static_cast<int>(p.race),
                       static_cast<int>(p.realm), static_cast<int>(p.title_group));
        text += line;
        file_access_begin();
        const int fd = file_create(path, 0644);
        file_access_end();
        if (fd < 0) continue;
        const bool ok = file_write_chunked(fd, text.data(), text.size()) == 0;
        if (file_close(fd) != 0 || !ok) {
            // A half-written file is removed, as it would otherwise hold this level's name against
            // later ghosts.
            file_delete(path);
            return false;
        }
        return true;
    }
    return false;
}

void finish_game() {
    if (game_finishing) return;
    game_finishing = 1;
    // Starts a new end with both steps still to do, unless this end has already passed its save.
    if (!game_end_saved) ghost_step_done = winner_step_done = 0;
    process_pending_updates();
    settle_message_line();
    request_input_flush(0);
    // Opened before either branch: the living one may show the scores, and the dead one adds to
    // them.
    open_score_file(true);
    if (!player->dead) {
        save_game(false);
        settle_message_line();
        clear_row(0);
        put_text("Press 'S' to see high scores, or any other key to quit.", 0, 0);
        const int key = read_key(0);
        if (key == 'S' || key == 's') {
            push_screen(true);
            build_living_score_entry();
            pop_screen();
        }
    } else {
        end_steps(true);
        push_screen(false);
        death_menu();
        pop_screen();
    }
    close_score_file();
    game_finishing = 0;
}

// Does not look at game_finishing, because it may have to take over from a finish_game that is
// waiting at the victory picture. Only a finished save makes it return early.
void finish_game_unattended() {
    if (game_end_saved) return;
    game_finishing = 1;
    open_score_file(true);
    end_steps(false);
    close_score_file();
}

// Keyboard interrupts and termination are only recorded; faults get fatal_signal_handler, since
// the faulting instruction cannot simply be resumed.
void install_signal_handlers() {
    signal_hook(SIGHUP, SIG_IGN);
    signal_hook(SIGINT, record_interrupt);
    signal_hook(SIGQUIT, record_interrupt);
    signal_hook(SIGTERM, record_termination);
    signal_hook(SIGPIPE, record_termination);
    signal_hook(SIGABRT, abort_handler);
#ifndef __SANITIZE_ADDRESS__
    // A fault caused by a full stack leaves no room for a handler there, so the fault handlers run
    // on this one. It is static because the system keeps using it after this function returns.
    static char alt_stack[1 << 16];
    stack_t st{};
    st.ss_sp = alt_stack;
    st.ss_size = sizeof alt_stack;
    sigaltstack(&st, nullptr);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) {
        // A replaced hook gets the faults like any other signal. The default one cannot pass the
        // flags needed below, so sigaction is called directly.
        if (signal_hook != default_signal_hook) {
            signal_hook(s, fatal_signal_handler);
            continue;
        }
        struct sigaction sa {};
        sa.sa_handler = fatal_signal_handler;
        sigemptyset(&sa.sa_mask);
        // SA_ONSTACK selects the alternate stack; SA_NODEFER leaves the signal unblocked while its
        // handler runs.
        sa.sa_flags = SA_ONSTACK | SA_NODEFER;
        sigaction(s, &sa, nullptr);
    }
#else
    // Under AddressSanitizer only SIGTRAP gets this handler; the other four fault signals and the
    // alternate stack are left alone.
    signal_hook(SIGTRAP, fatal_signal_handler);
#endif
    machine_wait_interrupted_hook = service_pending_signals;
}

// Called from service_pending_signals, not as a real handler, so it may draw and save. For a
// living character the first interrupt is silent, the second and third ring the bell, the fourth
// adds a warning and the fifth ends the game.
void interrupt_handler(int) {
    // With no game running, or nothing changed since the save, there is nothing to lose and the
    // program just quits.
    if (!game_in_progress || character_saved) quit_unattended(nullptr);
    interrupt_count = interrupt_count + 1;
    player_record& p = *player;
    if (p.dead) {
        copy_bounded(p.death_cause, "(Game was aborted)", sizeof p.death_cause);
        // Without a score entry yet, the end of the game runs first (a no-op
        // while it is already running).
        if (new_score_rank == -1) finish_game();
        quit_unattended("interrupt");
    }
    if (interrupt_count >= 5) {
        copy_bounded(p.death_cause, "(Suicide -- at least 5 interrupts)", sizeof p.death_cause);
        // Set before finish_game, which chooses the dead character's end by this flag.
        p.dead = 1;
        p.game_running = 0;
        p.leave_level = 1;
        if (!game_finishing) finish_game();
        quit_unattended("interrupt");
    }
    if (interrupt_count == 4) {
        terminal_send_request(term_request::bell, 0);
        clear_row(0);
        put_text_colored(COLOR_WHITE, "Contemplating suicide!", 0, 0);
        terminal_refresh();
    } else if (interrupt_count >= 2) {
        terminal_send_request(term_request::bell, 0);
    }
}

void service_pending_signals() {
    // The records are kept, not dropped, so a signal that arrives during a save is dealt with on a
    // later call.
    if (saving_now || game_finishing == 2) return;
    if (pending_termination) {
        pending_termination = 0;
        if (!game_in_progress || character_saved) quit_unattended(nullptr);
        player_record& p = *player;
        if (p.dead) {
            if (!game_end_saved) finish_game_unattended();
            quit_unattended("software bug");
        }
        int w = 80, h = 24;
        terminal_get_size(&w, &h);
        clear_row(h - 1);
        put_text_colored(COLOR_RED, "A gruesome software bug LEAPS out at you!", h - 1, 0);
        put_text_colored(COLOR_RED, "Panic save...", h - 1, 45);
        terminal_refresh();
        // Cause and panic mark are set before save_end, so they are in place when the savefile is
        // written.
        copy_bounded(p.death_cause, "(panic save)", sizeof p.death_cause);
        p.was_panic_saved = 1;
        const bool ok = save_end();
        put_text_colored(COLOR_RED, ok ? "Panic save succeeded!" : "Panic save failed!", h - 1, 45);
        terminal_refresh();
        quit_unattended("software bug");
    }
    // One call for each recorded interrupt, so five quick presses count as five even when they are
    // serviced together.
    while (pending_interrupts > 0) {
        pending_interrupts = pending_interrupts - 1;
        interrupt_handler(SIGINT);
    }
}

void fatal_signal_handler(int signal) {
    // Runs in place: a fault cannot wait for a safe point.
    if (in_fault) {
        machine_emergency_restore();
        _exit(1);
    }
    in_fault = 1;
    std::signal(signal, SIG_IGN);
    if (!game_in_progress || character_saved) quit_unattended(nullptr);
    // Saving after a fault may hang on damaged data. After ten seconds the alarm restores the
    // terminal and exits; it is switched off once the save is over.
    alarm(10);
    std::signal(SIGALRM, [](int) {
        machine_emergency_restore();
        _exit(1);
    });
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    clear_row(h - 1);
    put_text_colored(COLOR_RED, "A gruesome software bug LEAPS out at you!", h - 1, 0);
    put_text_colored(COLOR_RED, "Panic save...", h - 1, 45);
    terminal_refresh();
    bool ok = false;
    // A fault inside a save leaves ok false: the save is not tried again and is reported as
    // failed.
    if (!saving_now) {
        player_record& p = *player;
        // The previous savefile is kept as "<base name>.old" first.
        char old_path[1100];
        if (savefile_path[0] && format_bounded(old_path, sizeof old_path, "%s", savefile_path) < sizeof old_path) {
            char* dot = std::strrchr(old_path, '.');
            char* slash = std::strrchr(old_path, '/');
            // Cuts the extension only when the dot belongs to the file name: "save/hero.sav"
            // becomes "save/hero", but "./save/hero" stays whole.
            if (dot && (!slash || dot > slash)) *dot = '\0';
            const size_t len = std::strlen(old_path);
            // Five bytes are ".old" and its terminator. The old name is unlinked first because
            // link refuses an existing target.
            if (len + 5 < sizeof old_path) {
                std::memcpy(old_path + len, ".old", 5);
                ::unlink(old_path);
                ::link(savefile_path, old_path);
            }
        }
        copy_bounded(p.death_cause, "(panic save)", sizeof p.death_cause);
        p.was_panic_saved = 1;
        ok = save_end();
    }
    put_text_colored(COLOR_RED, ok ? "Panic save succeeded!" : "Panic save failed!", h - 1, 45);
    terminal_refresh();
    alarm(0);
    quit_unattended("software bug");
}

namespace {

void input_lost(const char* why) {
    // A living character is saved as the save command does; a dead one
    // finishes its game unattended. The quit says why, and that the game
    // is safe.
    bool saved = false;
    if (game_in_progress && !character_saved) {
        if (player->dead) finish_game_unattended();
        else saved = save_game(false);
    }
    // Without a reason from the machine a general one is used. Only a save that succeeded adds the
    // sentence about the game being saved.
    if (!why) why = "The terminal has gone away.";
    if (!saved) quit_with(why);
    char text[320];
    format_bounded(text, sizeof text, "%s The game was saved.", why);
    quit_with(text);
}

}  // namespace

void install_savefile_hooks() {
    // A closed terminal reaches the machine's lost-input path; the hang-up
    // signal itself is ignored by install_signal_handlers.
    machine_input_lost_hook = input_lost;
    // Turns the load's code, where 0 is success, into the true or false that the quick start
    // expects.
    quick_start_load_hook = [] { return savefile_load(true) == 0; };
}
