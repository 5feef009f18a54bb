/*
 * Times turning the game state into savefile bytes and back, first in memory with a one-grid
 * level, then through a file on disk with a level filled to its limits. The state lives in global
 * tables, so each benchmark rebuilds it before its loop: load_content reads the shipped data once,
 * fill_state resets the player, log, pack and stores, and fill_level builds the large level on
 * top. That order matters, because filling draws on the loaded kinds and fill_state leaves the
 * level at one grid. Each loop sums its own clock readings, and report turns the sum into a share
 * of the budget.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format.h"
#include "ui/messages.h"
#include "core/quarks.h"
#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/player_files.h"
#include "data/savefile_dungeon.h"
#include "data/savefile_bytes.h"
#include "data/savefile_files.h"
#include "data/savefile_layout.h"
#include "data/store_data.h"
#include "data/terrain.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "monsters/monster_list.h"
#include "objects/flavors.h"
#include "objects/object_record.h"
#include "objects/stores.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/effects.h"
#include "world/trap_list.h"

#include "object_files.h"

// Saving and loading the fullest state outside the level block (a full
// message log, every race's memory, every artifact, a full pack and nine
// full stores) on a one-grid level; then with the fullest level the limits
// allow, through the savefile on disk: 10 ms each way, the waits for the
// disk reported apart.

namespace fs = std::filesystem;

// Only the divisor for the share_of_10ms counter; going over it fails nothing.
static constexpr double BUDGET_MS = 10.0;

// Succeeds once per process and then returns at once. A false return comes before any table is
// loaded, so the next benchmark may simply try again.
static bool load_content() {
    static bool ready = false;
    if (ready) return true;
    // Two parents up from this source file is the repository root, wherever the benchmark is
    // started, as long as the compiler was given an absolute path.
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / "object.txt")) return false;
    std::string pattern = (fs::temp_directory_path() / "quelmire-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X's in the buffer, so pattern names the new directory
    // from here on.
    if (!mkdtemp(pattern.data())) return false;
    // Being static, it deletes the scratch directory when the process exits normally. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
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
    load_shipped_object_files();
    load_monster_file();
    load_quest_file();
    parse_store_file();
    set_up_quark_table();
    set_up_message_log();
    allocate_monster_lists();
    allocate_store_list();
    allocate_level_storage();
    allocate_object_list();
    allocate_trap_list();
    allocate_effect_list();
    ready = true;
    return true;
}

// Builds one item from the kind's own values; fields not set here stay zero. The inscription goes
// through intern_quark, so load_content must have set up the quark table first.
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
    // The log is dropped and made anew so that messages of an earlier benchmark do not add to the
    // file size.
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
    // The running number makes every text different, and the longest still fits the 80 bytes.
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
    // Collects the usable kind numbers: named, with a type, and no rods. The fills below index
    // this list modulo its size, so a short list repeats, but an empty one would divide by zero.
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (object_kind_list[k].name && object_kind_list[k].tval && object_kind_list[k].tval != tval.rod) kinds.push_back(k);
    }
    for (int s = 0; s < INVENTORY_SIZE; s++) {
        // Cleared before the skip below, so the skipped slot ends empty even if an earlier
        // benchmark left something in it.
        clear_object_entry(&inventory[s]);
        if (s == 23) continue;  // the pack takes 23 on loading
        inventory[s] = object_of_kind(kinds[static_cast<size_t>(s) % kinds.size()], "@x9 kept");
    }
    for (int st = 0; st < STORE_COUNT; st++) {
        for (int j = 0; j < STORE_STOCK_SIZE; j++) {
            // Each store starts 24 kinds after the one before. With 60 usable kinds, store 2 slot
            // 5 takes entry 53, and store 3 slot 0 wraps from 72 to entry 12.
            store_list[st].stock[j] = object_of_kind(kinds[static_cast<size_t>(st * 24 + j) % kinds.size()], "");
        }
        store_list[st].stock_count = STORE_STOCK_SIZE;
    }
    // The smallest level: one grid under the player.
    empty_current_level();
    // The grid gets its floor before the player is put on it. The disk benchmarks replace this
    // level through fill_level.
    level_height = level_width = 1;
    set_grid_feature(0, 0, feat.floor);
    place_player_at(0, 0);
}

// Averages the hand-kept total over the iterations: 40 ms in 10 rounds is 4 ms each, a share of
// 0.4. A run without iterations reports 0 instead of dividing by zero.
static void report(benchmark::State& state, size_t bytes, double total_ms) {
    state.counters["file_bytes"] = static_cast<double>(bytes);
    const double per_op = state.iterations() ? total_ms / static_cast<double>(state.iterations()) : 0.0;
    state.counters["share_of_10ms"] = per_op / BUDGET_MS;
}

using bench_clock = std::chrono::steady_clock;
// Keeps fractions of a millisecond; the steady clock does not jump when the system time is
// changed.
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
        // clear keeps the vector's capacity, so later rounds need not pay again for growing the
        // buffer.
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
        // Each read gets a fresh, empty log to fill. The swap lies outside both clocks: the
        // library's timer is paused and start is taken only afterwards.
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

// The fullest level: 88 x 154 grids whose flags and terrain change at every
// grid, O - 1 objects, M - 1 monsters, x traps, every effect slot and 1500
// effect grids.
static bool fill_level() {
    empty_current_level();
    level_height = LEVEL_MAX_ROWS;
    level_width = LEVEL_MAX_COLUMNS;
    for (int y = 0; y < LEVEL_MAX_ROWS; y++) {
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            // A checkerboard: grids with an odd y + x are room floor, the others glowing granite.
            // (0,1) is floor and (0,2) granite, which is why the player goes to (0,1) below.
            const bool odd = (y + x) % 2 != 0;
            set_grid_feature(y, x, odd ? feat.floor : feat.granite);
            cave_info[y][x] |= odd ? cave_flags.room : cave_flags.glowing;
        }
    }
    if (!place_player_at(0, 1)) return false;
    std::vector<int> races;
    // Gathers up to 200 named races that are not unique; the monsters below are dealt out among
    // them in turn.
    for (int r = 1; r < size_limits.monster_races && races.size() < 200; r++) {
        const monster_kind& k = monster_kind_list[r];
        if (k.name && !(k.gen_flags & monster_flag(monster_gen_flag_names, "UNIQUE"))) races.push_back(r);
    }
    int grid = 3;
    // Hands out a new floor grid per call, starting at (0,3), past the player. With 154 columns an
    // odd grid number always has an odd x, so only even rows pass the test: after (0,153), all of
    // row 1 is stepped over and (2,1) comes next. Nothing checks for the bottom of the level, so
    // monsters and objects together may need at most 44 x 77 - 1 = 3387 grids. The position is
    // shared by both loops, so an object never lands under a monster.
    auto next_floor = [&grid](int* y, int* x) {
        for (;; grid += 2) {
            *y = grid / LEVEL_MAX_COLUMNS;
            *x = grid % LEVEL_MAX_COLUMNS;
            if ((*y + *x) % 2 != 0) {
                grid += 2;
                return;
            }
        }
    };
    for (int i = 1; i < size_limits.monsters; i++) {
        dungeon_monster m{};
        m.race = static_cast<int16_t>(races[static_cast<size_t>(i) % races.size()]);
        m.hit_points = m.max_hit_points = 20;
        m.speed = 110;
        int y = 0, x = 0;
        next_floor(&y, &x);
        // On a freshly emptied level the slots must come out as 1, 2, 3 and so on; any other
        // answer means the list is not being filled to its end.
        if (place_monster_copy(y, x, m) != i) return false;
    }
    std::vector<int> kinds;
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (object_kind_list[k].name && object_kind_list[k].tval && object_kind_list[k].tval != tval.rod) kinds.push_back(k);
    }
    for (int i = 1; i < size_limits.objects; i++) {
        // Every third object carries an inscription, the others an empty one.
        const object_entry o = object_of_kind(kinds[static_cast<size_t>(i) % kinds.size()], i % 3 ? "" : "@r1");
        int y = 0, x = 0;
        next_floor(&y, &x);
        if (!pile_object_at_grid(y, x, &o)) return false;
    }
    for (int i = 1; i < size_limits.traps; i++) {
        // Traps are written straight into the list, 150 to a row from row 80 on: trap 151 lies at
        // (81,1). Up to number 1199 they stay within the 88 rows. The grid flag has to be set by
        // hand to match.
        trap_list[i] = trap_record{TRAP_PIT, static_cast<uint8_t>(80 + i / 150), static_cast<uint8_t>(i % 150), 0, 0};
        cave_info[trap_list[i].y][trap_list[i].x] |= cave_flags.has_trap;
    }
    // The size counts the unused slot 0, hence the limit itself and not one less.
    trap_list_size = static_cast<int16_t>(size_limits.traps);
    for (int i = 0; i < size_limits.effects; i++) {
        effect_list[i] = effect_record{4, 10, static_cast<uint8_t>(i % 80), static_cast<uint8_t>(i % 150), 0, 0, 2, 3, 1, 9, 25, 1, 0, 0x8001};
    }
    // Deals the effect grids out in turn, each at its effect's own position: with 100 effects,
    // grid 250 belongs to effect 50. The effect number is stored in 8 bits, so it must stay below
    // 256.
    for (int i = 0; i < EFFECT_GRID_LIST_SIZE; i++) {
        const effect_record& e = effect_list[i % size_limits.effects];
        effect_grid_list[i] = {e.y, e.x, static_cast<uint8_t>(i % size_limits.effects), 0};
    }
    effect_grid_count = EFFECT_GRID_LIST_SIZE;
    return true;
}

// Makes the directory on the first call and returns the same one afterwards; an empty string means
// it could not be made.
static std::string bench_save_dir() {
    static std::string dir;
    if (dir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "quelmire-bench-save-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return "";
        dir = pattern + "/";
    }
    return dir;
}

// Leaves the globals ready for savefile_save. The name and directory are set before
// derive_savefile_name runs, and an empty path afterwards counts as failure.
static bool ready_full_state() {
    if (!load_content()) return false;
    fill_state();
    if (!fill_level()) return false;
    const std::string dir = bench_save_dir();
    if (dir.empty()) return false;
    string_release(lib_dir_save);
    lib_dir_save = string_duplicate(dir.c_str());
    format_bounded(player_settings.full_name, sizeof player_settings.full_name, "%s", "Bench");
    derive_savefile_name(true);
    turn = 123456;
    return savefile_path[0] != 0;
}

static void BM_SavefileSaveFullestLevel(benchmark::State& state) {
    if (!ready_full_state()) {
        state.SkipWithError("no shipped data or no fullest level");
        return;
    }
    double total = 0, sync_total = 0;
    for (auto _ : state) {
        const auto start = bench_clock::now();
        if (!savefile_save()) state.SkipWithError("save failed");
        const double ms = ms_since(start);
        // The save leaves its disk wait in this global, so it is read right after each call. A
        // save of 14 ms with 9000 us of waiting adds 5 to total and 9 to sync_total. The library's
        // own time column still includes the wait.
        const double sync_ms = static_cast<double>(savefile_sync_microseconds) / 1000.0;
        total += ms - sync_ms;
        sync_total += sync_ms;
    }
    report(state, fs::file_size(savefile_path), total);
    state.counters["disk_sync_ms"] = state.iterations() ? sync_total / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_SavefileSaveFullestLevel)->Unit(benchmark::kMillisecond);

static void BM_SavefileLoadFullestLevel(benchmark::State& state) {
    // One save before the loop supplies the file that every round loads.
    if (!ready_full_state() || !savefile_save()) {
        state.SkipWithError("no shipped data or no fullest level");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = bench_clock::now();
        if (savefile_load(true) != 0) state.SkipWithError(savefile_last_note);
        total += ms_since(start);
    }
    // Both sizes count slot 0, so a full list equals its limit. This catches a load that reports
    // success but brings back fewer monsters or objects.
    if (object_list_size != size_limits.objects || monster_list_size != size_limits.monsters) {
        state.SkipWithError("the loaded level is not the fullest one");
    }
    report(state, fs::file_size(savefile_path), total);
}
BENCHMARK(BM_SavefileLoadFullestLevel)->Unit(benchmark::kMillisecond);
