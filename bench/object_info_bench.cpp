// The nearby-object list of 200 noticed objects of mixed types in view, drawn
// into an 80 x 50 sub-window (it runs on every pile change), with the cells a
// second refresh sends when nothing changed; and the object summaries of one
// character dump: 12 worn objects, 23 in the pack and 24 in the home, each
// an artifact told in full. Budgets: 0.5 ms a list and no cell; 2 ms the
// summaries.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_library.h"
#include "core/random.h"
#include "core/terminal.h"
#include "data/object_data.h"
#include "objects/creation.h"
#include "objects/dump_summary.h"
#include "objects/flavors.h"
#include "objects/nearby_objects.h"
#include "objects/object_prices.h"
#include "objects/piles.h"

#include "object_files.h"

namespace {

constexpr int LISTED_OBJECTS = 200;
constexpr int DUMPED_OBJECTS = 12 + 23 + 24;

bool set_up_objects() {
    if (!open_lit_cavern(cave_flags.in_view)) return false;
    if (!object_kind_list) {
        load_shipped_object_files();
        flavor_seed = 1;
        assign_all_flavors();
    }
    put_player_in_cavern();
    return true;
}

// 200 noticed objects of the named kinds in turn, on grids around the player.
void drop_mixed_objects() {
    remove_all_objects();
    std::vector<int> kinds;
    for (int k = 1; k < size_limits.object_kinds; k++)
        if (object_kind_list[k].name && object_kind_list[k].tval != tval.gold) kinds.push_back(k);
    for (int i = 0; i < LISTED_OBJECTS; i++) {
        object_entry o{};
        fill_object_from_kind(&o, kinds[static_cast<size_t>(i * 7) % kinds.size()]);
        o.noticed = 1;
        pile_object_at_grid(10 + i / 40, 20 + i % 40, &o);
    }
}

long cells_sent = 0;
int count_cells(int, int, int n, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) {
    cells_sent += n;
    return 0;
}
int ignore_request(term_request, int) { return 0; }
int ignore_cursor(int, int) { return 0; }

}  // namespace

static void BM_nearby_objects_200(benchmark::State& state) {
    if (!set_up_objects()) {
        state.SkipWithError("no shipped data");
        return;
    }
    drop_mixed_objects();
    term_window w{};
    terminal_create(&w, 80, 50, 256);
    w.cells_via_cell_hook = 1;
    w.blank_color = 1;
    w.on_request = ignore_request;
    w.on_cursor = ignore_cursor;
    w.on_cells = count_cells;
    terminal_activate(&w);
    show_nearby_objects(0, 0, true);
    terminal_refresh();
    cells_sent = 0;
    for (auto _ : state) {
        show_nearby_objects(0, 0, true);
        terminal_refresh();
    }
    state.counters["cells_sent_unchanged"] =
        benchmark::Counter(static_cast<double>(cells_sent), benchmark::Counter::kAvgIterations);
    terminal_destroy(&w);
    current_terminal = nullptr;
    remove_all_objects();
}
BENCHMARK(BM_nearby_objects_200)->Unit(benchmark::kMicrosecond);

static void BM_dump_summaries_59(benchmark::State& state) {
    if (!set_up_objects()) {
        state.SkipWithError("no shipped data");
        return;
    }
    std::vector<object_entry> objects;
    for (int a = 1; a < size_limits.artifacts && static_cast<int>(objects.size()) < DUMPED_OBJECTS; a++) {
        object_entry o{};
        if (!fill_object_from_artifact(&o, a)) continue;
        set_object_fully_known(&o);
        objects.push_back(o);
    }
    if (static_cast<int>(objects.size()) < DUMPED_OBJECTS) {
        state.SkipWithError("too few artifacts");
        return;
    }
    player->dead = 1;
    size_t bytes = 0;
    for (auto _ : state) {
        std::string dump;
        for (const object_entry& o : objects) object_dump_properties(&dump, &o, 1);
        bytes = dump.size();
        benchmark::DoNotOptimize(dump.data());
    }
    state.counters["summary_bytes"] = static_cast<double>(bytes);
    player->dead = 0;
}
BENCHMARK(BM_dump_summaries_59)->Unit(benchmark::kMicrosecond);
