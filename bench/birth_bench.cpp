#include <benchmark/benchmark.h>

#include "core/random.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "player/birth.h"
#include "state/player_record.h"

#include "bench_display.h"

// The autoroller against minimums no roll meets: the full 1,000,000 rolls
// before it gives up, with its screen refreshes and (virtual) delays.
static void BM_AutorollerGivesUp(benchmark::State& state) {
    if (!open_bench_display()) {
        state.SkipWithError("no headless display");
        return;
    }
    for (auto _ : state) {
        *player = player_record{};
        bind_player_table_rows();
        rng_seed_table(7);
        birth_minimums.fill(118);
        birth_stat_successes.fill(0);
        birth_rolls = 0;
        run_autoroller();
        benchmark::DoNotOptimize(birth_rolls);
    }
    state.counters["rolls"] = birth_rolls;
    close_dos_display();
}
BENCHMARK(BM_AutorollerGivesUp)->Unit(benchmark::kMillisecond)->Iterations(3);
