/*
 * Times the recall text of one monster race, the list of visible monsters and the fitting of a
 * ghost from a bone file. Each benchmark starts the game library, shapes the shared monster tables
 * to suit its case and calls the routine in a loop. The two text benchmarks draw into a temporary
 * window that becomes the current terminal while it lives. The ghost benchmarks use a temporary
 * bone directory and restore the race before each lookup, because a fitting changes it.
 */
#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/random.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "state/options.h"
#include "monsters/ghost_bones.h"
#include "monsters/monster_list.h"
#include "monsters/monster_recall.h"
#include "monsters/visible_list.h"
#include "state/player_record.h"

// The recall of a race known in full, the visible-monster list of 200
// monsters, and a ghost fitted from its bone file or looked for in an empty
// bone directory.

// Counted by the operator new of monsters_bench.cpp.
extern long heap_allocations;

namespace {

// Being consteval, these look the flag names up while compiling, so the names cost nothing at run
// time.
consteval uint32_t gen(std::string_view n) { return monster_flag(monster_gen_flag_names, n); }
consteval uint32_t beh(std::string_view n) { return monster_flag(monster_behaviour_flag_names, n); }

constexpr int GHOST_RACE = 24;

// A sub-window of the size given, made current.
struct bench_window {
    term_window window{};
    // Member initialisers run before the constructor's body, so this captures the old terminal
    // before the new one is activated.
    term_window* previous = current_terminal;
    bench_window(int width, int height) {
        terminal_create(&window, width, height, 8);
        window.initialised = 1;
        window.active = 1;
        terminal_activate(&window);
    }
    ~bench_window() {
        // The old terminal is made current first, so current_terminal does not point at the window
        // while it is being destroyed.
        terminal_activate(previous);
        terminal_destroy(&window);
    }
};

// A race with every sentence of the recall: kills, depth, erratic moves,
// the worth, innate attacks, breaths, spells and summons, armour, every
// ability list, an aura, alertness, escorts, drops and four blows.
int race_with_every_sentence() {
    // Race 0 doubles as the answer for none found. The loop takes the first named race of level 40
    // or deeper that has innate and attack spells and a fourth blow, and then stops.
    int chosen = 0;
    for (int r = 1; r < size_limits.monster_races && !chosen; r++) {
        const monster_kind& k = monster_kind_list[r];
        if (k.name && k.level >= 40 && k.innate_spells && k.attack_spells && k.blows[3].method) chosen = r;
    }
    if (!chosen) return 0;
    // The reference edits the shared race table itself, and the changes stay after the benchmark.
    // Adding flags with OR makes it harmless to run this again on the same race.
    monster_kind& k = monster_kind_list[chosen];
    k.gen_flags |= gen("RAND_25") | gen("ESCORTS") | gen("DROP_2D2") | gen("DROP_GOOD") | gen("MALE");
    k.behaviour_flags |= beh("OPEN_DOOR") | beh("BASH_DOOR") | beh("TAKE_ITEM") | beh("INVISIBLE") |
                         beh("REGENERATE") | beh("CLOUD_SURROUND") | beh("EVASIVE") | beh("SMART") | beh("POWERFUL");
    k.kind_flags |= 0xFFFFFF00u;
    k.innate_spells |= 0x00FFFF03u;
    k.attack_spells |= 0x7FFF7FFFu;
    k.other_spells |= 0xFFFFFFFFu;
    k.mana = 40;
    k.spell_chance = 20;
    monster_memory& m = monster_memory_list[chosen];
    // The memory is cleared first, so the recall rests on the values set here and on the cheat
    // option, not on what an earlier run left.
    m = monster_memory{};
    m.deaths = 3;
    m.kills = 12;
    m.known_summon_spells = k.summon_spells | monster_flag(monster_summon_spell_names, "S_DEMON");
    set_option(option_id::cheat_know, true);
    return chosen;
}

}  // namespace

static void BM_monster_recall_every_sentence(benchmark::State& state) {
    if (!start_game_on_library_copy()) {
        state.SkipWithError("no library or display");
        return;
    }
    const int race = race_with_every_sentence();
    if (!race) {
        state.SkipWithError("no race deep enough");
        return;
    }
    bench_window w(80, 50);
    for (auto _ : state) show_recall_in_window(race);
    int rows = 0;
    for (int y = 0; y < 50; y++) {
        uint8_t colour = 0, ch = 0;
        // Keeps the last row whose first column holds a visible character. Text ending on row 21
        // gives 22, and blank rows in between do not matter.
        if (terminal_read_cell(0, y, &colour, &ch) == 0 && ch && ch != ' ') rows = y + 1;
        if (std::getenv("QUELMIRE_BENCH_SHOW")) {
            std::string row;
            for (int x = 0; x < 80; x++) {
                terminal_read_cell(x, y, &colour, &ch);
                row += ch ? static_cast<char>(ch) : ' ';
            }
            std::fprintf(stderr, "%s\n", row.c_str());
        }
    }
    state.counters["rows_used"] = rows;
    set_option(option_id::cheat_know, false);
}
BENCHMARK(BM_monster_recall_every_sentence)->Unit(benchmark::kMicrosecond);

static void BM_visible_monsters_200_of_50_races(benchmark::State& state) {
    if (!start_game_on_library_copy() || !open_lit_cavern()) {
        state.SkipWithError("no library or display");
        return;
    }
    put_player_in_cavern();
    clear_monster_list();
    int races[50];
    int found = 0;
    for (int r = 1; r < size_limits.monster_races && found < 50; r++)
        if (monster_kind_list[r].name) races[found++] = r;
    for (int i = 0; i < 200; i++) {
        dungeon_monster m{};
        // Going round the list spreads the races evenly: with 50 found, each gets 4 of the 200
        // monsters.
        m.race = static_cast<int16_t>(races[i % found]);
        m.hit_points = m.max_hit_points = 10;
        // Fills five rows of 40 columns, from row 2, column 2 to row 6, column 41. A slot of 0
        // means that the monster was not placed, so it gets no visibility.
        const int slot = place_monster_copy(2 + i / 40, 2 + i % 40, m);
        if (slot) monster_list[slot].visibility = 2;
    }
    bench_window w(80, 50);
    show_visible_monsters(0, 0, false);  // the counter buffer is made once
    long allocations = 0, calls = 0;
    for (auto _ : state) {
        // The counter covers the whole program, so only the difference across the one call is
        // added up.
        const long before = heap_allocations;
        show_visible_monsters(0, 0, false);
        allocations += heap_allocations - before;
        calls++;
    }
    state.counters["allocations_per_call"] = calls ? static_cast<double>(allocations) / calls : 0;
    state.counters["monsters"] = monster_count;
    clear_monster_list();
}
BENCHMARK(BM_visible_monsters_200_of_50_races)->Unit(benchmark::kMicrosecond);

// The ghost race restored and unfitted before each lookup.
static bool ghost_lookups(benchmark::State& state, const std::string& dir, bool with_file) {
    if (!start_game_on_library_copy()) {
        state.SkipWithError("no library or display");
        return false;
    }
    std::filesystem::create_directories(dir);
    // The suffix 030 goes with dungeon level 30 set below. The unnamed stream closes at the end of
    // the statement, so the text is on disk before the first lookup.
    if (with_file) std::ofstream(dir + "/bone.030") << "Annemarie castellanos\n0\n6\n2\n16\n";
    char* saved = lib_dir_bone;
    lib_dir_bone = string_duplicate(dir.c_str());
    // A full copy, taken before any fitting, from which the race is restored.
    const monster_kind shipped = monster_kind_list[GHOST_RACE];
    player->dungeon_level = 30;
    const uint64_t failed = ghost_bone_failed_opens;
    long lookups = 0, fitted = 0;
    for (auto _ : state) {
        // Undoing the previous fitting is kept out of the measured time. Without it, later passes
        // would start from an already fitted ghost.
        state.PauseTiming();
        monster_kind_list[GHOST_RACE] = shipped;
        clear_ghost_fittings();
        ghost_bone_number = 0;
        state.ResumeTiming();
        dungeon_monster m{};
        fitted += read_ghost_bones(GHOST_RACE, &m, true);
        lookups++;
    }
    monster_kind_list[GHOST_RACE] = shipped;
    clear_ghost_fittings();
    ghost_bone_number = 0;
    string_release(lib_dir_bone);
    lib_dir_bone = saved;
    std::filesystem::remove_all(dir);
    // An average per lookup: if each of them returns 1, the counter shows 1.
    state.counters["fitted"] = lookups ? static_cast<double>(fitted) / lookups : 0;
    // The global count keeps rising across benchmarks, so the value noted before the loop is
    // subtracted.
    state.counters["failed_opens_per_lookup"] =
        lookups ? static_cast<double>(ghost_bone_failed_opens - failed) / lookups : 0;
    return true;
}

static void BM_ghost_fitting_from_file(benchmark::State& state) {
    // The process id in the path keeps runs going on at the same time out of each other's
    // directory, which is deleted at the end.
    ghost_lookups(state, std::filesystem::temp_directory_path().string() + "/quelmire-bench-bones-" +
                             std::to_string(getpid()), true);
}
BENCHMARK(BM_ghost_fitting_from_file)->Unit(benchmark::kMicrosecond);

static void BM_ghost_lookup_empty_directory(benchmark::State& state) {
    ghost_lookups(state, std::filesystem::temp_directory_path().string() + "/quelmire-bench-no-bones-" +
                             std::to_string(getpid()), false);
}
BENCHMARK(BM_ghost_lookup_empty_directory)->Unit(benchmark::kMicrosecond);
