/*
 * Times cast_projection for a bolt, a beam and balls of several radii, all cast from the player's
 * grid in one cavern that is built on first use and then kept for the rest of the run. The hidden
 * variants share one loop and differ in the arguments they hand to it, while the drawn one opens a
 * display around its own loop and reports virtual time per cast. The cavern, its monsters and the
 * delay setting outlive each benchmark, so a change to them reaches the next one unless it is put
 * back.
 */
#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "state/options.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_list.h"
#include "objects/object_record.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/view.h"

#include "bench_display.h"

// Projections over an open, lit 88 x 154 cave holding 100 monsters of 30000
// hit points that the player does not see, at delay 0 unless noted.

namespace fs = std::filesystem;

namespace {

constexpr uint32_t MONSTERS = projection_flags.affect_monsters | projection_flags.affect_grids |
                              projection_flags.affect_objects | projection_flags.stop_at_creature;

// The flag is set as the last step, so a call that fails to open the cavern leaves it false and
// the next call tries again. Later calls return before touching the seed, the monsters or the
// delay setting.
bool set_up_cave() {
    static bool ready = false;
    if (ready) return true;
    if (!open_lit_cavern()) return false;
    put_player_in_cavern();
    rng_seed_table(99);
    rng_quick_mode = 0;
    recompute_view_and_light();
    // The monsters stand in the lower band of the cave, beyond the blasts below.
    int placed = 0;
    // Rows run from 70 to 85 and columns from 2 to 151, inside the outer walls of the 88 x 154
    // cave. Occupied grids are skipped without counting, and the cap of 10000 tries ends the loop
    // even if placing keeps failing.
    for (int i = 0; placed < 100 && i < 10000; i++) {
        const int y = 70 + random_below(16), x = 2 + random_below(150);
        if (cave_monster_index[y][x]) continue;
        dungeon_monster m{};
        m.race = 1;
        m.hit_points = m.max_hit_points = 30000;
        if (place_monster_copy(y, x, m)) placed++;
    }
    player_settings.delay_factor = 0;
    ready = true;
    return true;
}

// The target is given as an offset from the player: dy 0 and dx 20 aim 20 columns to the east,
// while 0 and 0 centre the projection on the player's own grid.
void cast_repeatedly(benchmark::State& state, int radius, int dy, int dx, int kind, uint32_t flags) {
    if (!set_up_cave()) {
        state.SkipWithError("no shipped data");
        return;
    }
    const int y = player->pos_y, x = player->pos_x;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cast_projection(-1, radius, y, x, y + dy, x + dx, 10, kind, flags, 0, 0));
    }
}

}  // namespace

static void BM_ProjectionBolt(benchmark::State& state) {
    cast_repeatedly(state, 20, 0, 20, projection_kind.fire, MONSTERS | projection_flags.hidden);
}
BENCHMARK(BM_ProjectionBolt)->Unit(benchmark::kMicrosecond);

static void BM_ProjectionBeam(benchmark::State& state) {
    cast_repeatedly(state, 20, 0, 20, projection_kind.lightning, MONSTERS | projection_flags.beam | projection_flags.hidden);
}
BENCHMARK(BM_ProjectionBeam)->Unit(benchmark::kMicrosecond);

static void BM_ProjectionBallHidden(benchmark::State& state) {
    cast_repeatedly(state, static_cast<int>(state.range(0)), 0, 0, projection_kind.fire,
                    MONSTERS | projection_flags.explode | projection_flags.hidden);
}
// Each argument is a blast radius, read back through state.range(0).
BENCHMARK(BM_ProjectionBallHidden)->Arg(3)->Arg(9)->Arg(20)->Unit(benchmark::kMicrosecond);

// A radius-20 ball drawn in the player's view, at delay 0 and at delay 10
// (the delay counts in virtual time only).
static void BM_ProjectionBallDrawn(benchmark::State& state) {
    if (!set_up_cave()) {
        state.SkipWithError("no shipped data");
        return;
    }
    if (!open_bench_display()) {
        state.SkipWithError("no headless display");
        return;
    }
    map_view_rows = 80;
    map_view_cols = 160;
    // This must follow set_up_cave, whose first run sets the factor to 0 and would undo it.
    player_settings.delay_factor = static_cast<uint8_t>(state.range(0));
    const uint64_t before = headless_clock_microseconds();
    int64_t casts = 0;
    const int y = player->pos_y, x = player->pos_x;
    for (auto _ : state) {
        cast_projection(-1, 20, y, x, y, x, 10, projection_kind.fire, MONSTERS | projection_flags.explode, 0, 0);
        casts++;
    }
    // The clock counts microseconds, so 25000 of them over 10 casts give 2.5 ms per cast. The test
    // on casts avoids dividing by zero.
    state.counters["virtual_ms_per_cast"] =
        casts ? static_cast<double>(headless_clock_microseconds() - before) / 1000.0 / static_cast<double>(casts) : 0;
    // Put back here because set_up_cave does not set it again once the cave is ready, and the
    // hidden benchmarks expect 0.
    player_settings.delay_factor = 0;
    close_dos_display();
}
BENCHMARK(BM_ProjectionBallDrawn)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);
