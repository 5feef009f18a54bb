// Cost of one refresh of an 80 x 50 window through a display that only counts.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/terminal.h"

namespace {

// The hooks add to both counters and the benchmarks read them. Each benchmark zeroes them after
// building its window, so the drawing done during setup stays out of the averages.
long cells_sent = 0;
long hook_calls = 0;

int count_request(term_request, int) {
    ++hook_calls;
    return 0;
}
int count_cursor(int, int) {
    ++hook_calls;
    return 0;
}
int count_cells(int, int, int n, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) {
    ++hook_calls;
    cells_sent += n;
    return 0;
}

// A window set up like the DOS display's main screen.
struct bench_window {
    term_window t{};
    // The hooks go in before the window is activated and refreshed. That first refresh puts the
    // cleared window out ahead of the timed loop, which then measures changes from a settled
    // screen.
    bench_window() {
        terminal_create(&t, 80, 50, 256);
        t.cells_via_cell_hook = 1;
        t.blank_color = 1;
        t.on_request = count_request;
        t.on_cursor = count_cursor;
        t.on_cells = count_cells;
        terminal_activate(&t);
        terminal_clear();
        terminal_refresh();
    }
    ~bench_window() {
        terminal_destroy(&t);
        // Cleared by hand because the window lives inside this object, and the global must not
        // keep pointing at it.
        current_terminal = nullptr;
    }
};

void report(benchmark::State& state) {
    // The averaging flag divides the running total by the iteration count, so 240 cells over 10
    // refreshes is shown as 24.
    state.counters["cells/refresh"] =
        benchmark::Counter(static_cast<double>(cells_sent), benchmark::Counter::kAvgIterations);
    state.counters["calls/refresh"] =
        benchmark::Counter(static_cast<double>(hook_calls), benchmark::Counter::kAvgIterations);
}

void BM_refresh_no_change(benchmark::State& state) {
    bench_window w;
    cells_sent = hook_calls = 0;
    for (auto _ : state) benchmark::DoNotOptimize(terminal_refresh());
    report(state);
}
BENCHMARK(BM_refresh_no_change);

void BM_refresh_one_line(benchmark::State& state) {
    bench_window w;
    char line[40];
    int n = 0;
    cells_sent = hook_calls = 0;
    for (auto _ : state) {
        // The number stays a single digit, so the length is constant and consecutive frames differ
        // in one character, although the whole line is erased and written again.
        std::snprintf(line, sizeof line, "You hit the kobold (%d).", n++ % 10);
        terminal_erase(0, 0, -1);
        terminal_put_text(0, 0, -1, 1, line);
        benchmark::DoNotOptimize(terminal_refresh());
    }
    report(state);
}
BENCHMARK(BM_refresh_one_line);

void BM_refresh_full_repaint(benchmark::State& state) {
    bench_window w;
    int frame = 0;
    cells_sent = hook_calls = 0;
    for (auto _ : state) {
        // Every cell changes character and colour each frame.
        const uint8_t color = static_cast<uint8_t>(1 + frame % 15);
        // Colours run from 1 to 15 and then start over. Characters run from '!' (33) to 122, so
        // they stay printable.
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 80; ++x)
                terminal_draw_cell(x, y, color, static_cast<uint8_t>('!' + (x + y + frame) % 90));
        ++frame;
        benchmark::DoNotOptimize(terminal_refresh());
    }
    report(state);
}
BENCHMARK(BM_refresh_full_repaint);

}  // namespace
