// What a refresh through the display module costs on the console back end:
// bytes sent to a pseudo-terminal and time per refresh.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/terminal.h"
#include "platform/display.h"
#include "platform/machine.h"

// The far end of the pseudo-terminal: a thread that reads everything the
// console writes and counts it, so the writer never blocks on a full pty.
static int pty_master = -1;
static std::atomic<uint64_t> pty_bytes{0};
static std::atomic<bool> pty_reader_stop{false};

static void pty_reader() {
    char buf[8192];
    while (!pty_reader_stop.load()) {
        pollfd p{pty_master, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(pty_master, buf, sizeof buf);
        if (n > 0) pty_bytes += static_cast<uint64_t>(n);
    }
}

// Waits until the reader has had everything written so far.
static uint64_t settled_pty_bytes() {
    uint64_t last = pty_bytes.load();
    for (int quiet = 0; quiet < 3;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        uint64_t now = pty_bytes.load();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

static bool open_console_display() {
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state) return state > 0;
    state = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 80;
    if (openpty(&pty_master, &slave, nullptr, nullptr, &size) != 0) return false;
    static std::thread reader(pty_reader);
    std::atexit([] {
        machine_shutdown();
        pty_reader_stop = true;
        reader.join();
    });
    setenv("LC_ALL", "C.UTF-8", 1);
    if (!machine_start_console_on(slave, "xterm-256color")) return false;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    init_dos_display(1, argv);
    terminal_refresh();
    state = 1;
    return true;
}

// The console writes at its flush points; a key poll is one.
static void refresh_and_flush() {
    terminal_refresh();
    handle_terminal_request(term_request::poll_events, 0);
}

template <typename Step>
static void run_refresh_bench(benchmark::State& state, Step step) {
    if (!open_console_display()) {
        state.SkipWithError("cannot open the console back end on a pseudo-terminal");
        return;
    }
    terminal_clear();
    for (int y = 1; y < 50; y++) terminal_put_text(0, y, -1, static_cast<uint8_t>(y % 15 + 1), "The map and the side panel.");
    refresh_and_flush();
    uint64_t before = settled_pty_bytes();
    long n = 0;
    for (auto _ : state) {
        step(n++);
        refresh_and_flush();
    }
    uint64_t sent = settled_pty_bytes() - before;
    state.counters["bytes/refresh"] = benchmark::Counter(static_cast<double>(sent) / static_cast<double>(n ? n : 1));
}

static void BM_display_refresh_no_change(benchmark::State& state) {
    run_refresh_bench(state, [](long) {});
}
BENCHMARK(BM_display_refresh_no_change);

// A monster steps: two cells change.
static void BM_display_refresh_few_cells(benchmark::State& state) {
    run_refresh_bench(state, [](long i) {
        int x = 20 + static_cast<int>(i % 40);
        terminal_put_char(x, 25, 1, '.');
        terminal_put_char(x + 1, 25, 4, 'o');
    });
}
BENCHMARK(BM_display_refresh_few_cells);

static void BM_display_refresh_message_line(benchmark::State& state) {
    run_refresh_bench(state, [](long i) {
        terminal_erase(0, 0, -1);
        terminal_put_text(0, 0, -1, 1, i % 2 ? "You hit the cave orc. The cave orc flees in terror!" : "You miss the cave orc.");
    });
}
BENCHMARK(BM_display_refresh_message_line);

static void BM_display_refresh_full_repaint(benchmark::State& state) {
    run_refresh_bench(state, [](long i) {
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 80; x++)
                terminal_draw_cell(x, y, static_cast<uint8_t>((x / 10 + y + i) % 15 + 1),
                                   static_cast<uint8_t>(i % 2 ? '#' : 0xB1));
    });
}
BENCHMARK(BM_display_refresh_full_repaint);
