#pragma once
// What the spell benchmarks share: monsters scattered over the cavern of
// bench_library.h, the headless display a cast draws on, keys for the "(+)"
// of its messages, the level made ready for the next cast, and a window for
// spell lists that counts what it sends, with the redraws of a list on it.

#include <algorithm>
#include <string>

#include "bench_library.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/random.h"
#include "core/terminal.h"
#include "platform/headless.h"
#include "player/pending_updates.h"
#include "world/map_draw.h"
#include "state/play_state.h"

#include <benchmark/benchmark.h>

#include "bench_display.h"
#include "spells/spell_menu.h"

// count monsters of races 1 and 2 by turns, each of hp hit points and
// knowing its distance, on random free grids (the same ones every time). The
// races' population counts start again: a benchmark sets the level up more
// than once, and a race holds 255 at most.
inline void place_bench_monsters(int count, int16_t hp) {
    monster_kind_list[1].population = monster_kind_list[2].population = 0;
    rng_seed_table(77);
    rng_quick_mode = 0;
    int placed = 0;
    for (int i = 0; placed < count && i < 100000; i++) {
        const int y = 1 + random_below(LEVEL_MAX_ROWS - 2), x = 1 + random_below(LEVEL_MAX_COLUMNS - 2);
        if (cave_monster_index[y][x]) continue;
        dungeon_monster m{};
        m.race = static_cast<int16_t>(1 + placed % 2);
        m.hit_points = m.max_hit_points = hp;
        m.distance = static_cast<uint8_t>(std::min(grid_distance(y, x, player->pos_y, player->pos_x), 255));
        if (place_monster_copy(y, x, m)) placed++;
    }
}

// The headless display with a map panel as large as the cavern.
inline bool open_spell_display() {
    if (!open_bench_display()) return false;
    map_view_rows = 80;
    map_view_cols = 160;
    messages_in_subwindow = 1;  // many messages: none waits for a key
    return true;
}

// Spaces for the "(+)" of the messages of one cast, whose sub-window
// refresh turns the message window's shortcut off again.
inline void answer_spell_messages() {
    std::string error;
    headless_load_keys(std::string(40, ' '), &error);
    message_line_busy = 0;
    message_column = 0;
}

// Every monster and the caster back at full hit points, and keys for the
// messages of the next cast.
inline void ready_for_another_cast(int16_t monster_hp) {
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        if (m) m->hit_points = monster_hp;
    }
    player->hp_now = player->hp_max;
    answer_spell_messages();
}

// Cells sent to the display of the list window since it was opened.
inline long list_cells_sent = 0;

// An 80 x 50 window, made active and cleared, whose display only counts the
// cells it is sent.
inline void open_list_window(term_window* w) {
    *w = term_window{};
    terminal_create(w, 80, 50, 256);
    w->cells_via_cell_hook = 1;
    w->blank_color = 1;
    w->on_request = [](term_request, int) { return 0; };
    w->on_cursor = [](int, int) { return 0; };
    w->on_cells = [](int, int, int n, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) {
        list_cells_sent += n;
        return 0;
    };
    terminal_activate(w);
    terminal_clear();
    list_cells_sent = 0;
}

// Redraws of the list of one book (of the book type) on the list window,
// counting the cells each sends once the first has drawn it.
inline void measure_list_redraws(benchmark::State& state, int tval, int book) {
    term_window w;
    open_list_window(&w);
    list_book_spells(tval, book, 1, 13);
    terminal_refresh();
    list_cells_sent = 0;
    for (auto _ : state) {
        list_book_spells(tval, book, 1, 13);
        terminal_refresh();
    }
    // The estimate is the same on every redraw: nothing changes on the screen.
    state.counters["cells_sent_unchanged"] =
        benchmark::Counter(static_cast<double>(list_cells_sent), benchmark::Counter::kAvgIterations);
    terminal_destroy(&w);
    current_terminal = nullptr;
}
