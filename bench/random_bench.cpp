/*
 * Times random_below in both generator modes over small and large bounds, and random_normal in
 * normal mode. Each run starts from a fixed seed and puts the caller's mode back afterwards.
 */
#include <benchmark/benchmark.h>

#include "core/random.h"

// Draws per second from the additive table (normal mode) and the quick mode.
static void run_draws(benchmark::State& state, uint8_t quick) {
    const uint8_t saved_mode = rng_quick_mode;
    const int32_t bound = static_cast<int32_t>(state.range(0));
    // The table position is reset along with the seed, so each run starts at the same place in the
    // sequence.
    rng_index = 0;
    rng_seed_table(20240601u);
    rng_quick_mode = quick;
    // Quick mode draws from its own state, which rng_seed_table is not relied on to set.
    rng_quick_state = 20240601u;
    for (auto _ : state) benchmark::DoNotOptimize(random_below(bound));
    state.SetItemsProcessed(state.iterations());
    rng_quick_mode = saved_mode;
}

static void BM_random_below_normal(benchmark::State& state) { run_draws(state, 0); }
static void BM_random_below_quick(benchmark::State& state) { run_draws(state, 1); }
BENCHMARK(BM_random_below_normal)->Arg(6)->Arg(100)->Arg(32768)->Arg(134217729);
BENCHMARK(BM_random_below_quick)->Arg(6)->Arg(100)->Arg(32768)->Arg(134217729);

static void BM_random_normal(benchmark::State& state) {
    const uint8_t saved_mode = rng_quick_mode;
    rng_index = 0;
    rng_seed_table(7u);
    rng_quick_mode = 0;
    for (auto _ : state) benchmark::DoNotOptimize(random_normal(1000, 100));
    state.SetItemsProcessed(state.iterations());
    rng_quick_mode = saved_mode;
}
BENCHMARK(BM_random_normal);
