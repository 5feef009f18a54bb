/*
 * Times upkeep of the monster list, filtered race picks, monster turns and the search for an
 * escape grid. All of them share the cavern, player and monster list that set_up_cavern prepares
 * once, so each benchmark fills or clears the list to suit itself. fill_monster_list packs the
 * list for the upkeep timings, while fill_with_acting_monsters selects quieter races for the turn
 * timings. The race filter and player hook are global too, and are set back before the benchmark
 * that changed them returns. A replaced operator new counts heap allocations for the whole
 * program.
 */
#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>
#include <filesystem>
#include <string>

#include "core/random.h"
#include "core/strings.h"
#include "state/alloc_tables.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "game/player_turn.h"
#include "game/scheduler.h"
#include "monsters/fleeing.h"
#include "monsters/monster_list.h"
#include "monsters/placement.h"
#include "monsters/race_choice.h"
#include "monsters/visibility.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"

// A lit, open 88 x 154 cavern holding a full monster list (the shipped
// limits and races) around a telepathic player: refreshing every monster,
// compacting the full list, and choosing races through an escort filter.

namespace fs = std::filesystem;

// Returns false when the edit files or the race table are not available. The ready flag is set
// last, so later benchmarks reuse a finished cavern and never a half-built one.
static bool set_up_cavern() {
    static bool ready = false;
    if (ready) return true;
    if (!use_shipped_edit_files("monster.txt")) return false;
    load_limits_file();
    load_terrain_file();
    load_monster_file();
    load_quest_file();
    // pick_monster_race needs this table, and it can be built only after the races and limits are
    // loaded.
    if (!build_race_alloc_table(monster_kind_list, size_limits.monster_races)) return false;
    allocate_level_storage();
    allocate_object_list();
    allocate_monster_lists();
    level_width = LEVEL_MAX_COLUMNS;
    level_height = LEVEL_MAX_ROWS;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const bool edge = !grid_in_interior(y, x);
            cave_feat[y][x] = edge ? feat.permanent_wall : feat.floor;
            // View flags are written straight into every grid, edges included; only the interior
            // is transparent.
            cave_info[y][x] = static_cast<uint16_t>(cave_flags.glowing | cave_flags.in_view | cave_flags.seen |
                                                    (edge ? 0 : cave_flags.transparent));
        }
    }
    *player = player_record{};
    player->luck = 100;
    player->dungeon_level = 30;
    player->has_telepathy = 1;
    player->infravision = 3;
    player->light_radius = 2;
    player->pos_y = LEVEL_MAX_ROWS / 2;
    player->pos_x = LEVEL_MAX_COLUMNS / 2;
    cave_monster_index[player->pos_y][player->pos_x] = -1;
    level_is_live = 1;
    rng_seed_table(99);
    rng_quick_mode = 0;
    ready = true;
    return true;
}

// Fills every free slot with a random dungeon race on a random empty grid.
static void fill_monster_list() {
    // Full means one less than the limit, since slot 0 is not used: a limit of 1024 would stop at
    // 1023. Tries are not capped, so the level must have more open grids than the list has slots.
    while (monster_count < size_limits.monsters - 1) {
        const int race = pick_monster_race(1 + random_below(60));
        const int y = 1 + random_below(level_height - 2), x = 1 + random_below(level_width - 2);
        // A pick of 0 means no race was found, and a grid with a nonzero index is taken. Either
        // way the loop draws again.
        if (!race || cave_monster_index[y][x] != 0) continue;
        dungeon_monster m{};
        m.race = static_cast<int16_t>(race);
        m.hit_points = m.max_hit_points = 10;
        // A race refused because of its population count could be drawn and refused over and over;
        // zeroing the count lets it be placed on a later draw.
        if (!place_monster_copy(y, x, m)) monster_kind_list[race].population = 0;
    }
}

static void BM_refresh_all_monsters(benchmark::State& state) {
    if (!set_up_cavern()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    // Filled once, outside the loop, because refreshing is expected to leave the monsters in
    // place. The list stays full for whatever runs next.
    fill_monster_list();
    for (auto _ : state) {
        refresh_all_monsters(true);
        // A new base for each pass, so the timing does not rest on one value. Values run from 0 to
        // 9999 and fit 16 bits.
        notice_roll_base = static_cast<uint16_t>(random_below(10000));
    }
    state.counters["monsters"] = monster_count;
}
BENCHMARK(BM_refresh_all_monsters)->Unit(benchmark::kMicrosecond);

static void BM_compact_full_list(benchmark::State& state) {
    if (!set_up_cavern()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Compaction has just removed monsters, so the list is topped up off the clock. Without
        // this, later passes would compact an ever shorter list.
        fill_monster_list();
        refresh_all_monsters(true);
        state.ResumeTiming();
        compact_monster_list(64);
    }
}
BENCHMARK(BM_compact_full_list)->Unit(benchmark::kMicrosecond);

static void BM_pick_race_with_filter(benchmark::State& state) {
    if (!set_up_cavern()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    // An orc leader's escort, as placement installs it.
    for (int r = 1; r < size_limits.monster_races; r++) {
        // Takes the first named 'o' race of level 20 or more as leader. The filter relies on
        // escort_leader_race, so it is set before the filter is applied.
        if (monster_kind_list[r].name && monster_kind_list[r].default_char == 'o' && monster_kind_list[r].level >= 20) {
            escort_leader_race = static_cast<int16_t>(r);
            break;
        }
    }
    race_alloc_filter = escort_race_filter;
    // Setting race_alloc_filter does not by itself update the table; this call does. It is
    // therefore needed again after the filter is set back to null, or later picks would stay
    // limited to escorts.
    apply_monster_filter();
    int found = 0;
    for (auto _ : state) {
        // Counts the picks that gave a race, so found can be compared with the number of
        // iterations.
        found += pick_monster_race(30) != 0;
        benchmark::DoNotOptimize(found);
    }
    race_alloc_filter = nullptr;
    apply_monster_filter();
    state.counters["found"] = found;
}
BENCHMARK(BM_pick_race_with_filter)->Unit(benchmark::kMicrosecond);

// ---- Monster turns ----
// Heap allocations counted by the replaced operator new below, so that a
// game turn of monster turns can be shown to allocate nothing.
long heap_allocations = 0;  // read by other benchmarks too
// malloc may return null for zero bytes, but operator new has to return a real pointer, hence the
// minimum of one byte. The standard array form calls this one by default, so its allocations are
// counted as well.
void* operator new(std::size_t size) {
    heap_allocations++;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The replacement pair is matched; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The sized form, which the language may call when the size is known. It must also use free,
// because the memory came from malloc.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

// 200 awake, aware monsters of races without spells or breeding, the
// player resting (each player turn only pays its energy).
static void fill_with_acting_monsters(int wanted) {
    // Starts from an empty list, so a call replaces the old crowd and does not add to it.
    clear_monster_list();
    static constexpr uint32_t multiply = monster_flag(monster_behaviour_flag_names, "MULTIPLY");
    int placed = 0;
    // The cap on tries ends the loop when suitable races or grids are scarce, so fewer than wanted
    // may be placed.
    for (int tries = 0; placed < wanted && tries < 100000; tries++) {
        const int race = 1 + random_below(size_limits.monster_races - 1);
        const monster_kind& k = monster_kind_list[race];
        // Leaves out races that would upset a steady measurement: casters, breeders that would
        // raise the count, and uniques. Unnamed slots and level 0 races are skipped too.
        if (!k.name || k.spell_chance || (k.behaviour_flags & multiply) || (k.gen_flags & monster_flag(monster_gen_flag_names, "UNIQUE")) || k.level == 0) continue;
        const int y = 1 + random_below(level_height - 2), x = 1 + random_below(level_width - 2);
        if (cave_monster_index[y][x] != 0 || !monster_can_occupy(race, y, x, false, false)) continue;
        dungeon_monster m{};
        m.race = static_cast<int16_t>(race);
        m.hit_points = m.max_hit_points = 30;
        m.speed = 110;
        // Spreads starting energy over 0 to 99, so that monsters of equal speed do not all act in
        // the same game turn.
        m.energy = static_cast<uint8_t>(random_below(100));
        m.status = monster_status.aware;
        if (place_monster_copy(y, x, m)) placed++;
    }
    refresh_all_monsters(true);
}

static void BM_monster_game_turns_200(benchmark::State& state) {
    if (!set_up_cavern()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    // Allocated before the first call to monsters_take_turns and freed once the last has run.
    allocate_turn_order_list();
    player_turn_hook = [] { player->turn_energy = static_cast<int16_t>(player->turn_energy - 100); };
    player->current_speed = 110;
    player->hp_max = player->hp_now = 500;
    fill_with_acting_monsters(200);
    std::vector<double> game_turn_us;
    // Room for 1048576 samples, far above the 10000 that 1000 iterations of ten turns produce, so
    // push_back does not allocate inside the timed loop.
    game_turn_us.reserve(1 << 20);
    // Warm-up, then the counted turns.
    for (int i = 0; i < 20; i++, turn++) monsters_take_turns();
    long allocations = 0, game_turns = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; i++, turn++) {
            // Read just before the turn and compared just after it, so allocations made by the
            // bookkeeping around it are not counted.
            const long before = heap_allocations;
            const auto start = std::chrono::steady_clock::now();
            monsters_take_turns();
            const auto end = std::chrono::steady_clock::now();
            allocations += heap_allocations - before;
            game_turns++;
            if (game_turn_us.size() < game_turn_us.capacity()) {
                game_turn_us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            }
        }
        state.PauseTiming();
        // Monsters can be lost as turns go by. Below 150, the crowd is rebuilt to 200 off the
        // clock, which keeps the load between turns comparable.
        if (monster_count < 150) fill_with_acting_monsters(200);
        state.ResumeTiming();
    }
    std::sort(game_turn_us.begin(), game_turn_us.end());
    if (!game_turn_us.empty()) {
        // The samples are sorted, so with 10000 of them this reads index 9900. Multiplying before
        // dividing keeps the integer result exact enough, and the index stays below the size.
        state.counters["p99_game_turn_us"] = game_turn_us[game_turn_us.size() * 99 / 100];
        state.counters["slowest_game_turn_us"] = game_turn_us.back();
    }
    state.counters["allocations_per_game_turn"] = game_turns ? static_cast<double>(allocations) / game_turns : 0;
    state.counters["monsters"] = monster_count;
    // Puts the ordinary player turn in place of the energy-only hook.
    player_turn_hook = process_player_turn;
    free_turn_order_list();
}
BENCHMARK(BM_monster_game_turns_200)->Unit(benchmark::kMillisecond)->Iterations(1000);

static void BM_escape_search_worst_case(benchmark::State& state) {
    if (!set_up_cavern()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    clear_monster_list();
    int race = 0;
    for (int r = 1; r < size_limits.monster_races && !race; r++) {
        // Takes the first named race that neither passes through nor destroys walls, so walls
        // limit where it can go.
        if (monster_kind_list[r].name && !(monster_kind_list[r].behaviour_flags & (monster_flag(monster_behaviour_flag_names, "PASS_WALL") |
                                                                       monster_flag(monster_behaviour_flag_names, "KILL_WALL")))) race = r;
    }
    dungeon_monster m{};
    m.race = static_cast<int16_t>(race);
    m.hit_points = m.max_hit_points = 30;
    // Makes the monster afraid before the search for a grid to flee to.
    m.fear = 10;
    m.mode = 25;
    // Ten columns east of the player, on the same row and in plain view of him.
    const int index = place_monster_copy(player->pos_y, player->pos_x + 10, m);
    refresh_all_monsters(true);
    int found = 0;
    for (auto _ : state) {
        // Reset for each pass, so a result from an earlier search cannot carry over.
        int y = 0, x = 0;
        found += monster_seek_escape_grid(index, &y, &x);
        benchmark::DoNotOptimize(y);
    }
    // Tells how many searches succeeded, which shows whether the time was spent on finding a grid
    // or on giving up.
    state.counters["found"] = found;
}
BENCHMARK(BM_escape_search_worst_case)->Unit(benchmark::kMicrosecond);
