// The stores' stocking and the inn's rewards on the shipped library: the
// first stocking of all nine buildings at birth, one day's upkeep of all
// nine, and a quest reward that no object of its depth can satisfy.

#include <benchmark/benchmark.h>

#include "bench_library.h"
#include "core/random.h"
#include "objects/piles.h"
#include "objects/quests.h"
#include "objects/stores.h"

namespace {

bool stocked_town() {
    if (!start_game_on_library_copy()) return false;
    *player = player_record{};
    player->luck = 100;
    player->power = 20;
    player->dungeon_level = 5;
    player->deepest_level = 5;
    return true;
}

}  // namespace

static void BM_stores_birth_stocking(benchmark::State& state) {
    if (!stocked_town()) {
        state.SkipWithError("no shipped library");
        return;
    }
    rng_seed_table(51);
    int entries = 0;
    for (auto _ : state) {
        for (int s = 0; s < STORE_COUNT; s++) {
            reset_store(s);
            store_restock(s, true);
        }
        entries = 0;
        for (const store_record& st : store_list) entries += st.stock_count;
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_stores_birth_stocking)->Unit(benchmark::kMillisecond);

static void BM_stores_daily_tick(benchmark::State& state) {
    if (!stocked_town()) {
        state.SkipWithError("no shipped library");
        return;
    }
    rng_seed_table(52);
    for (int s = 0; s < STORE_COUNT; s++) {
        reset_store(s);
        store_restock(s, true);
    }
    // Two rich stores, so the extra stock of good objects is made too.
    store_list[2].invested_gold = 4000000;
    store_list[5].invested_gold = 4000000;
    for (auto _ : state) {
        for (int s = 0; s < STORE_COUNT; s++) store_restock(s, false);
        benchmark::DoNotOptimize(store_list[5].stock_count);
    }
}
BENCHMARK(BM_stores_daily_tick)->Unit(benchmark::kMicrosecond);

// Fame 300 asks for objects worth (150 + 30 + 1) * 308 at depth 12: every
// one of the 2000 tries fails and the reward is paid in gold.
static void BM_quest_reward_fails(benchmark::State& state) {
    if (!stocked_town() || !open_lit_cavern()) {
        state.SkipWithError("no shipped library");
        return;
    }
    put_player_in_cavern();
    player->fame = 300;
    player->power = 20;
    player->deepest_level = 5;
    rng_seed_table(53);
    for (auto _ : state) {
        remove_all_objects();
        make_quest_reward(5, 2, 1);
        benchmark::DoNotOptimize(object_count);
    }
    state.counters["coins"] = object_count;
}
BENCHMARK(BM_quest_reward_fails)->Unit(benchmark::kMillisecond);
