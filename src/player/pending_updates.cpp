/*
 * Works off the request bits in the player's pending words by tidying the pack, redrawing parts of
 * the main screen and refilling the sub-windows. A bit is cleared just before its work runs, so a
 * request raised by that work stays for a later pass. Recalculation goes first because it raises
 * redraw and window bits itself. Sub-window content is drawn by plain functions that write to the
 * active window, and draw_in_windows activates each matching window around them.
 */
#include "player/pending_updates.h"

#include "objects/nearby_objects.h"
#include "objects/object_lists.h"
#include "objects/pack.h"

#include <string>

#include "ui/messages.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "state/play_state.h"
#include "monsters/monster_recall.h"
#include "monsters/visible_list.h"
#include "player/character_sheet.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/side_panel.h"
#include "spells/spell_menu.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/map_services.h"


namespace {

// The loops over sub-windows start here, so windows 0 and 1 are never touched by them.
constexpr int FIRST_SUBWINDOW = 2;
constexpr int COLOR_WHITE = 1;
constexpr int COLOR_LIGHT_SLATE = 9;

// Clears the bit and answers whether it was set.
bool take(uint32_t& word, uint32_t bit) {
    if (!(word & bit)) return false;
    word &= ~bit;
    return true;
}

// The null test comes first because a window slot may be empty. An inactive window counts as
// showing nothing, whatever its flags say.
bool subwindow_shows(int i, uint32_t bit) {
    const term_window* t = terminal_windows[i];
    return t && t->active && (player_settings.window_flags[i] & bit);
}

void draw_messages_window() {
    int width = 0, height = 0;
    terminal_get_size(&width, &height);
    for (int i = 0; i < height; i++) {
        // Message 0 goes on the bottom row and higher numbers climb: in a window of 5 rows it
        // lands on row 4 and message 4 on row 0.
        const int row = height - 1 - i;
        // Rows beyond the end of the log get an empty text, so the log is not read past its count.
        const char* text = i < logged_message_count() ? logged_message_text(i) : "";
        int colour = i < logged_message_count() ? message_colour_of(i) : COLOR_WHITE;
        // Only plain white is dimmed for the messages above the bottom row; a message with a
        // colour of its own keeps it.
        if (i > 0 && colour == COLOR_WHITE) colour = COLOR_LIGHT_SLATE;
        put_line_colored(colour, text, row, 0);
    }
}

void draw_overhead_map() {
    // The same test guards both writes below, so a missing map or a position outside the level
    // leaves the grid array alone.
    const bool marker = cave_monster_index && player->pos_y >= 0 && player->pos_y < LEVEL_MAX_ROWS &&
                        player->pos_x >= 0 && player->pos_x < LEVEL_MAX_COLUMNS;
    // The player's grid holds 0 while the reduced map is drawn and gets its -1 back afterwards.
    // Leaving between the two writes would lose the player's mark on the level.
    if (marker) cave_monster_index[player->pos_y][player->pos_x] = 0;
    int row = 0, column = 0;
    draw_reduced_map(&row, &column);
    if (marker) cave_monster_index[player->pos_y][player->pos_x] = -1;
}

void help_entries(const char* const* texts, int count, int width) {
    for (int i = 0; i < count; i++) print_help_entry(texts[i], 0, width);
}

void draw_command_list() {
    terminal_clear();
    terminal_move_cursor(0, 0);
    int width = 0, height = 0;
    terminal_get_size(&width, &height);
    // Blank lines are printed only when the window has more rows than the given number, so short
    // windows give up spacing before entries. At a height of 20 the gaps for 17, 18 and 19 appear,
    // while those for 20 and 21 do not.
    auto gap = [width, height](int rows) {
        if (height > rows) print_help_entry("\n", 0, width);
    };
    // The two key sets are parallel tables. The calls below pass fixed counts of 3, 8, 15 and 8,
    // so an entry added to one set needs a partner in the other and a new count.
    const bool rogue = option_on(option_id::rogue_like_commands);
    static const char* const diagram[] = {
        "   Walk    7  8  9      Run     7  8  9      Alter    7  8  9\n",
        "           4     6      Shift + 4     6      Ctrl  +  4     6\n",
        "           1  2  3              1  2  3               1  2  3\n",
    };
    static const char* const diagram_rogue[] = {
        "   Walk    y  k  u       Run    Y  K  U      Alter    y  k  u\n",
        "           h     l              H     L      Ctrl  +  h     l\n",
        "           b  j  n              B  J  N               b  j  n\n",
    };
    // The entries are padded to one width, so as many as fit on a line stand in columns. A longer
    // or shorter text would shift those after it.
    static const char* const looks[] = {" C  Character screen     ", " e  Equipment list       ", " i  Inventory list       ",
                                        " I  Inspect an item      ", " l  Look around          ", " s  Search               ",
                                        " ~  Knowledge            ", " ?  Help                 "};
    static const char* const looks_rogue[] = {
        " C  Character screen     ", " e  Equipment list       ", " i  Inventory list       ", " I  Inspect object       ",
        " s  Search               ", " x  Examine area         ", " ~  Knowledge            ", " ?  Help                 "};
    static const char* const items[] = {
        " a  Aim a wand           ", " A  Activate an artifact ", " d  Drop an item         ", " E  Eat some food        ",
        " f  Fire an item         ", " F  Fuel your light      ", " g  Pick up objects      ", " q  Quaff a potion       ",
        " r  Read a scroll        ", " t  Take off             ", " u  Use a staff          ", " v  Throw an item        ",
        " w  Wear/wield           ", " z  Zap a rod            ", " {  Inscribe an item     "};
    static const char* const items_rogue[] = {
        " a  Aim a rod            ", " A  Activate an artifact ", " d  Drop an item         ", " E  Eat some food        ",
        " F  Fuel your light      ", " g  Pick up objects      ", " q  Quaff a potion       ", " r  Read a scroll        ",
        " t  Fire an item         ", " T  Take off             ", " v  Throw an item        ", " w  Wear/wield           ",
        " z  Zap a wand           ", " Z  Use a staff          ", " {  Inscribe an item     "};
    static const char* const acts[] = {" B  Bash                 ", " c  Close a door         ", " D  Disarm a trap        ",
                                       " o  Open a door          ", " +  Alter grid           ", " *  Target monster       ",
                                       " $  Advance skills       ", " [  Use talents          "};
    static const char* const acts_rogue[] = {" c  Close a door         ", " D  Disarm a trap        ", " f  Force a door         ",
                                             " o  Open a door          ", " +  Alter grid           ", " *  Target monster       ",
                                             " $  Advance skills       ", " [  Use talents          "};
    // The diagram's last line ends its group.
    help_entries(rogue ? diagram_rogue : diagram, 3, width);
    gap(17);
    help_entries(rogue ? looks_rogue : looks, 8, width);
    print_help_entry("\n", 0, width);
    gap(18);
    help_entries(rogue ? items_rogue : items, 15, width);
    print_help_entry("\n", 0, width);
    gap(19);
    help_entries(rogue ? acts_rogue : acts, 8, width);
    print_help_entry("\n", 0, width);
    gap(21);
    // The range test keeps the index inside casting, and its entry 0 is therefore never printed.
    if (player->realm > 0 && player->realm < 5) {
        print_help_entry(rogue ? " P  Peruse a book        " : " b  Browse a book        ", 0, width);
        static const char* const casting[5] = {"", " m  Cast a spell         ", " p  Pray a prayer        ",
                                               " p  Druidic technique    ", " m  Perform a ritual     "};
        print_help_entry(casting[player->realm], 0, width);
        print_help_entry("\n", 0, width);
        gap(20);
    }
    static const char* const last[] = {" R, Tab   Rest           ", " =  Set options          ", "^S  Save        ",
                                       "^X  Exit   \n"};
    help_entries(last, 4, width);
}

using draw_fn = void (*)();

// Windows that also show `unless` are left to a later draw.
void draw_in_windows(uint32_t bit, draw_fn draw, uint32_t unless = 0) {
    // Drawing goes to the active window, so the one active on entry is remembered and put back
    // after the loop. Without that, later output would land in the last sub-window drawn.
    term_window* previous = current_terminal;
    for (int i = FIRST_SUBWINDOW; i < TERMINAL_WINDOW_COUNT; i++) {
        // With unless set, a window that asks for both contents is passed over here and must be
        // filled by the caller's later draw.
        if (!subwindow_shows(i, bit) || (unless && subwindow_shows(i, unless))) continue;
        terminal_activate(terminal_windows[i]);
        // Without a draw function the window is only refreshed.
        if (draw) draw();
        terminal_refresh();
    }
    if (previous) terminal_activate(previous);
}

void draw_sheet_page_0() { draw_character_sheet(0); }
void draw_visible_monsters() { show_visible_monsters(0, 0, true); }
void draw_tracked_race() {
    // Race 0 means that no race is tracked, and then nothing is drawn.
    if (player->monster_race_tracked) show_recall_in_window(player->monster_race_tracked);
}
void draw_nearby_objects() { show_nearby_objects(0, 0, true); }
void draw_tracked_book() { show_book_contents(player->object_kind_tracked); }
void draw_sheet_page_2() { draw_character_sheet(2); }

// Adapts refresh_status_item to the hook, which passes only the kind, by fixing the second
// argument to false.
void refresh_status_item_for_map(int kind) { refresh_status_item(kind, false); }

}  // namespace

void note_message_window_open() {
    // Starts from 0, so the answer stays 0 when the option is off or no active sub-window shows
    // messages. One match is enough to end the search.
    messages_in_subwindow = 0;
    if (!option_on(option_id::message_to_window)) return;
    for (int i = FIRST_SUBWINDOW; i < TERMINAL_WINDOW_COUNT; i++) {
        if (subwindow_shows(i, pending_window.messages)) {
            messages_in_subwindow = 1;
            return;
        }
    }
}

void print_help_entry(const char* text, int indent, int width) {
    int x = 0, y = 0, w = 0, h = 0;
    terminal_get_cursor(&x, &y);
    terminal_get_size(&w, &h);
    const int len = static_cast<int>(std::char_traits<char>::length(text));
    // An entry that would reach the right edge starts on the next line instead. In a window of 80
    // columns a text of 25 characters stays at column 50 but moves down from column 55. At column
    // 0 it never moves, since a new line would give it no more room. A newline in the text counts
    // toward its length.
    if (x != 0 && x + len >= w) terminal_move_cursor(indent, y + 1);
    wrap_text_indented(text, indent, width);
}

void handle_notice_flags() {
    uint32_t& n = player->pending_notice;
    // Merging runs before ordering, so the list is put in order with its stacks already combined.
    if (take(n, pending_notice.combine)) {
        merge_pack_stacks();
        tidy_quiver(0, nullptr);
    }
    if (take(n, pending_notice.reorder)) order_object_list(-1, -1, true);
}

void redraw_flagged_panels() {
    player_record& p = *player;
    // The bits stay set when there is no game or an overlay is up, so the drawing is put off, not
    // lost.
    if (p.pending_redraw == 0 || !game_in_progress || screen_overlay_state != 0) return;
    uint32_t& r = p.pending_redraw;

    if (take(r, pending_redraw.map)) redraw_map_panel();

    if (take(r, pending_redraw.panel)) {
        // The low twelve bits are dropped before the whole panel is drawn, so single requests
        // among them do not draw the same pieces again further down.
        r &= ~0xFFFu;
        panel_show_name();
        panel_show_title();
        panel_show_experience();
        panel_show_gold();
        panel_show_equipment_chars();
        for (int s = 0; s < STAT_COUNT; s++) panel_show_stat(s);
        panel_show_shape();
        panel_show_armour();
        panel_show_hitpoints();
        panel_show_spellpoints();
        panel_show_tracked_health();
        redraw_status_rows(false);
    }
    if (take(r, pending_redraw.status_rows)) redraw_status_rows(false);

    if (take(r, pending_redraw.name)) panel_show_name();
    // Cleared without drawing, so that this bit does not keep the word nonzero and bring every
    // later call back in here.
    take(r, pending_redraw.no_action);
    if (take(r, pending_redraw.title)) panel_show_title();
    if (take(r, pending_redraw.exp)) panel_show_experience();
    if (take(r, pending_redraw.gold)) panel_show_gold();
    if (take(r, pending_redraw.gear_symbols)) panel_show_equipment_chars();
    // One bit stands for all the stats, so a change to one of them redraws the full set.
    if (take(r, pending_redraw.stats))
        for (int s = 0; s < STAT_COUNT; s++) panel_show_stat(s);
    if (take(r, pending_redraw.shape)) panel_show_shape();
    if (take(r, pending_redraw.armour)) panel_show_armour();
    if (take(r, pending_redraw.hp)) panel_show_hitpoints();
    if (take(r, pending_redraw.mana)) panel_show_spellpoints();
    if (take(r, pending_redraw.health)) panel_show_tracked_health();

    if (take(r, pending_redraw.status_line)) {
        // The six items are all drawn below, so their own requests are dropped first and the tests
        // that follow find nothing left to do.
        r &= ~(pending_redraw.hunger | pending_redraw.conditions | pending_redraw.activity | pending_redraw.speed |
               pending_redraw.uncast | pending_redraw.depth);
        status_show_hunger();
        status_show_conditions();
        status_show_activity();
        status_show_speed();
        status_show_uncast();
        status_show_depth();
    }
    if (take(r, pending_redraw.hunger)) status_show_hunger();
    if (take(r, pending_redraw.conditions)) status_show_conditions();
    if (take(r, pending_redraw.activity)) status_show_activity();
    if (take(r, pending_redraw.speed)) status_show_speed();
    if (take(r, pending_redraw.uncast)) status_show_uncast();
    if (take(r, pending_redraw.depth)) status_show_depth();
    // The recalculation word is left alone: its bits are cleared only by the
    // work they ask for, so a request made since the last pass is kept.
}

void refresh_subwindows() {
    uint32_t& w = player->pending_window;
    if (w == 0) return;
    // Renewed on each pass that has window work, before anything is drawn.
    note_message_window_open();
    // The bit is cleared once and then every sub-window showing this content is drawn, since the
    // request does not name a window.
    if (take(w, pending_window.inventory)) draw_in_windows(pending_window.inventory, refresh_pack_window);
    if (take(w, pending_window.equipment)) draw_in_windows(pending_window.equipment, refresh_equip_window);
    if (take(w, pending_window.character)) draw_in_windows(pending_window.character, draw_sheet_page_0);
    if (take(w, pending_window.equipment_attributes))
        draw_in_windows(pending_window.equipment_attributes, draw_sheet_page_2);
    if (take(w, pending_window.messages)) draw_in_windows(pending_window.messages, draw_messages_window);
    // Either request redraws both lists. The first draw skips windows that show both, so the
    // second must always run, or such a window would stay stale after a request for monsters
    // alone.
    if (w & (pending_window.visible_monsters | pending_window.nearby_objects)) {
        w &= ~(pending_window.visible_monsters | pending_window.nearby_objects);
        // A window asking for both lists gets the nearby-object form.
        draw_in_windows(pending_window.visible_monsters, draw_visible_monsters, pending_window.nearby_objects);
        draw_in_windows(pending_window.nearby_objects, draw_nearby_objects);
    }
    if (take(w, pending_window.overhead_map)) draw_in_windows(pending_window.overhead_map, draw_overhead_map);
    if (take(w, pending_window.monster_recall)) draw_in_windows(pending_window.monster_recall, draw_tracked_race);
    if (take(w, pending_window.object_recall)) draw_in_windows(pending_window.object_recall, draw_tracked_book);
    if (take(w, pending_window.command_list)) draw_in_windows(pending_window.command_list, draw_command_list);
}

// Each word is read only when its turn comes, so redraw and window bits raised by the
// recalculation are served in this same call. Recalculation bits raised while drawing wait for the
// next one.
void process_pending_updates() {
    if (player->pending_update) recalculate_player();
    if (player->pending_redraw) redraw_flagged_panels();
    if (player->pending_window) refresh_subwindows();
}

void install_pending_update_hooks() {
    process_pending_updates_hook = process_pending_updates;
    refresh_subwindows_hook = refresh_subwindows;
    refresh_status_item_hook = refresh_status_item_for_map;
}
