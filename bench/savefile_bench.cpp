#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/messages.h"
#include "core/quarks.h"
#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "data/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/savefile_layout.h"
#include "data/store_data.h"
#include "data/terrain.h"
#include "monsters/monster_list.h"
#include "objects/flavors.h"
#include "objects/object_record.h"
#include "objects/stores.h"
#include "player/player_record.h"

// Saving and loading the fullest state outside the level block: a full
// message log, every race's memory, every artifact, a full pack and nine
// full stores. With the level block the budget is 10 ms each way.

namespace fs = std::filesystem;

static constexpr double BUDGET_MS = 10.0;

static bool load_content() {
    static bool ready = false;
    if (ready) return true;
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / "object.txt")) return false;
    std::string pattern = (fs::temp_directory_path() / "quelmire-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    static const struct remover {
        std::string dir;
        ~remover() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{pattern};
    lib_dir_edit = string_duplicate((edit.string() + "/").c_str());
    lib_dir_data = string_duplicate((pattern + "/").c_str());
    data_file_message_hook = [](const char*) {};
    load_limits_file();
    load_terrain_file();
    load_object_file();
    mark_self_evident_kinds();
    load_artifact_file();
    load_ego_item_file();
    load_flavor_file();
    load_monster_file();
    load_quest_file();
    parse_store_file();
    set_up_quark_table();
    set_up_message_log();
    allocate_monster_lists();
    allocate_store_list();
    ready = true;
    return true;
}

static object_entry object_of_kind(int k, const char* inscription) {
    object_entry o{};
    const object_kind& r = object_kind_list[k];
    o.k_idx = static_cast<int16_t>(k);
    o.tval = r.tval;
    o.sval = r.sval;
    o.pval1 = r.pval;
    o.weight = r.weight;
    o.quantity = 1;
    o.base_value = r.cost;
    o.inscription = intern_quark(inscription);
    return o;
}

static void fill_state() {
    *player = player_record{};
    free_message_log();
    set_up_message_log();
    player->race = 1;
    player->sex = 1;
    player->realm = 1;
    bind_player_table_rows();
    player->power = 10;
    player->unarmed_style = 7;
    player->stat_rolled.fill(12);
    player->stat_perm.fill(12);
    player->stat_now.fill(12);
    format_bounded(player->death_cause, sizeof player->death_cause, "%s", "(alive and well)");
    for (int i = 0; i < MESSAGE_SLOTS - 1; i++) {
        char text[80];
        format_bounded(text, sizeof text, "The %d-th thing that happened on the way down.", i);
        log_message(text, 1);
    }
    for (int r = 0; r < size_limits.monster_races; r++) {
        monster_memory& l = monster_memory_list[r];
        l.sightings = 9;
        l.known_gen_flags = monster_kind_list[r].gen_flags;
    }
    for (int a = 1; a < size_limits.artifacts; a++) artifact_list[a].created = 1;
    std::vector<int> kinds;
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (object_kind_list[k].name && object_kind_list[k].tval && object_kind_list[k].tval != tval.rod) kinds.push_back(k);
    }
    for (int s = 0; s < INVENTORY_SIZE; s++) {
        clear_object_entry(&inventory[s]);
        if (s == 23) continue;  // the pack takes 23 on loading
        inventory[s] = object_of_kind(kinds[static_cast<size_t>(s) % kinds.size()], "@x9 kept");
    }
    for (int st = 0; st < STORE_COUNT; st++) {
        for (int j = 0; j < STORE_STOCK_SIZE; j++) {
            store_list[st].stock[j] = object_of_kind(kinds[static_cast<size_t>(st * 24 + j) % kinds.size()], "");
        }
        store_list[st].stock_count = STORE_STOCK_SIZE;
    }
}

static void report(benchmark::State& state, size_t bytes, double total_ms) {
    state.counters["file_bytes"] = static_cast<double>(bytes);
    const double per_op = state.iterations() ? total_ms / static_cast<double>(state.iterations()) : 0.0;
    state.counters["share_of_10ms"] = per_op / BUDGET_MS;
}

using bench_clock = std::chrono::steady_clock;
static double ms_since(bench_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

static void BM_SavefileWrite(benchmark::State& state) {
    if (!load_content()) {
        state.SkipWithError("no shipped data");
        return;
    }
    fill_state();
    std::vector<uint8_t> file;
    double total = 0;
    for (auto _ : state) {
        const auto start = bench_clock::now();
        file.clear();
        if (savefile_write(&file) != 0) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(file.data());
        total += ms_since(start);
    }
    report(state, file.size(), total);
}
BENCHMARK(BM_SavefileWrite)->Unit(benchmark::kMillisecond);

static void BM_SavefileRead(benchmark::State& state) {
    if (!load_content()) {
        state.SkipWithError("no shipped data");
        return;
    }
    fill_state();
    std::vector<uint8_t> file;
    if (savefile_write(&file) != 0) {
        state.SkipWithError("write failed");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        free_message_log();
        set_up_message_log();
        state.ResumeTiming();
        const auto start = bench_clock::now();
        if (savefile_read(file) != 0) state.SkipWithError("read failed");
        total += ms_since(start);
    }
    report(state, file.size(), total);
}
BENCHMARK(BM_SavefileRead)->Unit(benchmark::kMillisecond);
