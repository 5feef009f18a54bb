/*
 * Works out which part of the level the map shows and stores its corner in player->map_panel_top
 * and map_panel_left. Scrolling, shifting and following the player each compute a candidate corner
 * from the step sizes, then hand it to move_map_panel, which alone clamps, stores and flags a
 * redraw. All of them read map_view_rows and map_view_cols, so the view size has to be set first.
 */
#include "world/map_panels.h"

#include <algorithm>

#include "core/terminal.h"
#include "state/options.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"

namespace {

constexpr int PANEL_UNIT = 11;

int step_for(int size) {
    if (size <= 43) return PANEL_UNIT;
    if (size <= 65) return 2 * PANEL_UNIT;
    return 3 * PANEL_UNIT;
}

// The column thresholds would give a 50-row screen a step of 22 rows; the
// map scrolls by 33 rows there and by 11 on a 25-row screen.
int step_down_for(int rows) {
    if (rows <= 25) return PANEL_UNIT;
    if (rows <= 43) return 2 * PANEL_UNIT;
    return 3 * PANEL_UNIT;
}

// The window that shows the map.
term_window* map_window() { return map_drawn_in_map_window() ? terminal_windows[1] : terminal_windows[0]; }

bool row_in_panel(int y) { return y >= player->map_panel_top && y < player->map_panel_top + map_view_rows; }
bool col_in_panel(int x) { return x >= player->map_panel_left && x < player->map_panel_left + map_view_cols; }

}  // namespace

void set_map_view_size(int columns, int rows) {
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    if (!map_display_precise_fit) {
        // Rounds down to whole units of 11, so 67 columns become 66.
        columns -= columns % PANEL_UNIT;
        rows -= rows % PANEL_UNIT;
    }
    map_view_cols = static_cast<int16_t>(std::min(columns, 255));
    map_view_rows = static_cast<int16_t>(std::min(rows, 255));
}

int panel_step_across() {
    // A missing window counts as size 0 and gives the smallest step, 11, so the divisions by a
    // step in keep_player_in_view never divide by zero.
    term_window* t = map_window();
    return step_for(t ? t->width : 0);
}

int panel_step_down() {
    term_window* t = map_window();
    return step_down_for(t ? t->height : 0);
}

bool move_map_panel(int top, int left) {
    // The lower bound is applied last: on a level smaller than the view the upper limit is
    // negative, and the corner must end at 0.
    top = std::max(std::min(top, level_height - map_view_rows), 0);
    left = std::max(std::min(left, level_width - map_view_cols), 0);
    // An unchanged corner requests no redraw, and callers pass this false on as "nothing moved".
    if (top == player->map_panel_top && left == player->map_panel_left) return false;
    player->map_panel_top = static_cast<int16_t>(top);
    player->map_panel_left = static_cast<int16_t>(left);
    player->pending_redraw |= pending_redraw.map;
    player->pending_window |= pending_window.overhead_map;
    return true;
}

bool scroll_panel_to_grid(int y, int x) {
    const int down = panel_step_down(), across = panel_step_across();
    int top = player->map_panel_top, left = player->map_panel_left;
    while (y >= top + map_view_rows) top += down;
    while (y < top) top -= down;
    while (x >= left + map_view_cols) left += across;
    while (x < left) left -= across;
    return move_map_panel(top, left);
}

bool shift_map_panel(int direction) {
    if (direction < 0 || direction > 9) return false;
    const int dy = keypad_offsets[direction].y, dx = keypad_offsets[direction].x;
    int top = player->map_panel_top + dy * panel_step_down();
    int left = player->map_panel_left + dx * panel_step_across();
    // On taller views a step ending within 8 grids of the level's edge, or past it, snaps to that
    // edge. With 40 rows on a level 66 high, a step of 22 from top 0 gives 22, which is at least
    // 18, so top becomes 26.
    if (map_view_rows > 22) {
        if (dy > 0 && top >= level_height - map_view_rows - 8) top = level_height - map_view_rows;
        if (dy < 0 && top <= 8) top = 0;
        if (dx > 0 && left >= level_width - map_view_cols - 8) left = level_width - map_view_cols;
        if (dx < 0 && left <= 8) left = 0;
    }
    return move_map_panel(top, left);
}

bool keep_player_in_view(int direction, bool locating) {
    const int py = player->pos_y, px = player->pos_x;
    const int down = panel_step_down(), across = panel_step_across();

    // When a step leaves too little margin for the wanted clearance, stepping is dropped and the
    // player is centred. With 44 rows and a step of 33 the margin is 5, so clear_y of 5 or more
    // centres.
    if (!locating && ((map_view_rows - down) / 2 <= clear_y || (map_view_cols - across) / 2 <= clear_x))
        return move_map_panel(py - map_view_rows / 2, px - map_view_cols / 2);

    const bool real_move = direction >= 1 && direction <= 9 && direction != 5;
    if (real_move && row_in_panel(py) && col_in_panel(px)) {
        int ahead_y = locating ? map_view_rows - down - clear_y - 1 : clear_y;
        int ahead_x = locating ? 20 : clear_x;
        ahead_y = std::min(ahead_y, 20);
        ahead_x = std::min(ahead_x, 20);
        // Tests the grid that lies the clearance ahead of the player, so the panel shifts before
        // the player reaches its edge.
        const bool row_ok = row_in_panel(py + keypad_offsets[direction].y * ahead_y);
        const bool col_ok = col_in_panel(px + keypad_offsets[direction].x * ahead_x);
        if (row_ok && col_ok) return false;
        int d = direction;
        // Drops the part of a diagonal that still has room: with rows fine, 7 becomes 4 and only
        // the columns shift.
        if (row_ok) {
            if (d == 1 || d == 7) d = 4;
            if (d == 3 || d == 9) d = 6;
        } else if (col_ok) {
            if (d == 1 || d == 3) d = 2;
            if (d == 7 || d == 9) d = 8;
        }
        const bool moved = shift_map_panel(d);
        if (moved && option_on(option_id::disturb_panel)) interrupt_player(0);
        return moved;
    }

    const int k = locating ? 7 : 3;
    int my = (map_view_rows - down - k) / 2;
    int mx = (map_view_cols - across - k) / 2;
    if (direction == 0) my = mx = 2;
    // Near the top or left edge the margin shrinks to what the level has, since no panel could
    // show grids before 0.
    if (py - my < 0) my = py;
    if (py + my >= level_height) my = level_height - py;
    if (px - mx < 0) mx = px;
    if (px + mx >= level_width) mx = level_width - px;
    if (row_in_panel(py - my) && row_in_panel(py + my) && col_in_panel(px - mx) && col_in_panel(px + mx))
        return false;
    // Picks a multiple of the step that puts the player near the middle. With 66 columns, a step
    // of 33 and px 100: 100 - 16 = 84, 84 / 33 = 2, so left is 66.
    const int left = across * ((px - across * (map_view_cols / across - 1) / 2) / across);
    const int top = down * ((py - down * (map_view_rows / down - 1) / 2) / down);
    return move_map_panel(top, left);
}
