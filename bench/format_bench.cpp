#include <benchmark/benchmark.h>

#include "core/format.h"

// Formatted messages per second: a typical combat line, and a line whose
// arguments carry character-name escapes and a capitalised conversion.
static void BM_format_message(benchmark::State& state) {
    char buf[256];
    int hits = 0;
    for (auto _ : state) {
        // hits & 7 moves the damage through 12 to 19, so the argument changes between passes while
        // the text keeps its length.
        size_t n = format_bounded(buf, sizeof buf, "You hit the %s for %d damage; it has %d of %d hit points left.",
                                  "cave orc", 12 + (hits & 7), 30, 45);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        hits++;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_format_message);

static void BM_format_message_with_escapes(benchmark::State& state) {
    char buf[256];
    for (auto _ : state) {
        size_t n = format_bounded(buf, sizeof buf, "%^s of %s (%d charges)", "[eacute]lan staff",
                                  "Gl[`a]ring D[uuml]rin", 7);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_format_message_with_escapes);

static void BM_format_static_message(benchmark::State& state) {
    for (auto _ : state) {
        char* s = format_static("The %s %s (%d).", "kobold", "shrieks", 3);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
    free_format_buffer();
}
BENCHMARK(BM_format_static_message);
