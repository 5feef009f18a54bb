/*
 * Times the score formula, the character sheet, and the score file's insertion, sync and display.
 * The character benchmarks share one global player, which scored_character rebuilds before each
 * run. The score file benchmarks share one scratch directory, to which full_score_file writes the
 * same full set of records on every call. Benchmarks that draw open the headless display before
 * their loop and close it after, and an open score file is closed before its contents are
 * replaced.
 */
#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/format.h"
#include "ui/messages.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "data/datafile.h"
#include "data/high_scores.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "monsters/monster_list.h"
#include "objects/flavors.h"
#include "objects/object_record.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "player/character_sheet.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/score.h"
#include "player/skills.h"

#include "bench_display.h"
#include "object_files.h"

// The score formula over every shipped race, each sheet page drawn headless,
// one insertion into a full score file (and its fsync on its own), and one
// Hall of Fame page.

namespace fs = std::filesystem;

// Remembers the outcome of the first attempt, failure included: after a miss, later calls return
// false without trying again.
static bool load_shipped_data() {
    static bool ready = false, tried = false;
    if (tried) return ready;
    tried = true;
    if (!use_shipped_edit_files("monster.txt")) return false;
    load_limits_file();
    load_shipped_object_files();
    load_monster_file();
    allocate_monster_lists();
    ready = true;
    return true;
}

// Puts the first named kind of the given type into the slot, fully known and with fixed bonuses of
// 3 and 4. The slot is emptied first, so a type without any kind leaves it bare.
static void wear(int slot, int type) {
    object_entry& o = inventory[slot];
    o = object_entry{};
    for (int k = 1; k < size_limits.object_kinds; k++) {
        const object_kind& r = object_kind_list[k];
        if (!r.name || r.tval != type) continue;
        o.k_idx = static_cast<int16_t>(k);
        o.tval = r.tval;
        o.sval = r.sval;
        o.pval1 = r.pval;
        o.pval1_flags = r.pval_flags;
        o.base_armor = r.base_armor;
        o.dice_count = r.dice_count;
        o.dice_sides = r.dice_sides;
        o.weight = r.weight;
        o.to_skill = 3;
        o.to_deadliness = 4;
        o.quantity = 1;
        o.knowledge = object_knowledge.known;
        return;
    }
}

// A Dunadan of power 30 who killed every shipped race, in full gear.
static bool scored_character() {
    // Everything is rebuilt from a blank record on each call, so the benchmarks do not depend on
    // the order they run in.
    if (!load_shipped_data()) return false;
    *player = player_record{};
    player->race = 7;
    player->realm = 2;
    bind_player_table_rows();
    player->power = 30;
    player->stat_now.fill(16);
    player->stat_perm.fill(16);
    player->luck = 100;
    player->deepest_level = 30;
    player->gold = 123456;
    // Hit points grow by 6 a level: entry 0 holds 6 and entry 29, for power 30, holds 180.
    for (int i = 0; i < POWER_LEVEL_COUNT; i++) player->level_hp_table[i] = static_cast<int16_t>(6 * (i + 1));
    for (int s = 0; s < DEFINED_SKILL_COUNT; s++) player->skills[s] = {30, 40, 0};
    for (int r = 1; r < size_limits.monster_races; r++) monster_memory_list[r].kills = 1;
    wear(inventory_slot.weapon, tval.sword);
    wear(inventory_slot.bow, tval.bow);
    wear(inventory_slot.left_ring, tval.ring);
    wear(inventory_slot.neck, tval.amulet);
    wear(inventory_slot.body, tval.soft_armor);
    wear(inventory_slot.cloak, tval.cloak);
    wear(inventory_slot.quiver_first, tval.arrow);
    std::strcpy(player_settings.full_name, "Bench Mark");
    quiet_recalculation = 1;
    // Plain assignments to the fields above mark nothing as changed, so the updates are requested
    // by hand before recalculate_player works out the derived values.
    player->pending_update = pending_update.bonuses | pending_update.hitpoints | pending_update.mana;
    recalculate_player();
    return true;
}

static void BM_TotalPointsShippedRaces(benchmark::State& state) {
    if (!scored_character()) {
        state.SkipWithError("shipped data missing");
        return;
    }
    for (auto _ : state) {
        // Cleared each time so that no round starts from a best score left by an earlier one.
        player->best_score = 0;
        benchmark::DoNotOptimize(total_points());
    }
    // This is the size of the race table, so it also counts entry 0, which got no kills.
    state.counters["races"] = size_limits.monster_races;
}
BENCHMARK(BM_TotalPointsShippedRaces);

static void BM_SheetPage(benchmark::State& state) {
    if (!scored_character() || !open_bench_display()) {
        state.SkipWithError("no data or display");
        return;
    }
    const int page = static_cast<int>(state.range(0));
    for (auto _ : state) {
        draw_character_sheet(page);
        // The refresh is timed too, so a round covers both composing the page and sending what
        // changed to the display.
        terminal_refresh();
    }
    close_dos_display();
}
// Gives four separate results, one for each page from 0 to 3.
BENCHMARK(BM_SheetPage)->DenseRange(0, 3);

// Only the points vary between entries. The numbers are stored as right-aligned text: 55555 in a
// width of 9 gets four leading spaces.
static score_entry bench_entry(int points) {
    score_entry e{};
    format_bounded(e.version, sizeof e.version, "%s", "1.0.0");
    format_bounded(e.points, sizeof e.points, "%9ld", static_cast<long>(points));
    format_bounded(e.gold, sizeof e.gold, "%9ld", 100L);
    format_bounded(e.turns, sizeof e.turns, "%9ld", 1000L);
    format_bounded(e.date, sizeof e.date, "%s", "@20231114");
    format_bounded(e.name, sizeof e.name, "%s", "Bench Mark");
    format_bounded(e.sex, sizeof e.sex, "%s", "m");
    format_bounded(e.race, sizeof e.race, "%2d", 7);
    format_bounded(e.realm, sizeof e.realm, "%2d", 2);
    format_bounded(e.title, sizeof e.title, "%s", "Adventurer");
    format_bounded(e.victories, sizeof e.victories, "%s", "(No great victories recorded)");
    format_bounded(e.depth, sizeof e.depth, "%3d", 5);
    format_bounded(e.max_depth, sizeof e.max_depth, "%3d", 9);
    format_bounded(e.death_cause, sizeof e.death_cause, "%s", "a cave spider");
    return e;
}

// An apex directory holding a full file of 100 records; its bytes.
static std::vector<uint8_t> full_score_file() {
    // The directory is made once and kept for later calls, while the file is written afresh each
    // time. An empty result means that the directory could not be made.
    static std::string apex;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < SCORE_ENTRIES_KEPT; i++) {
        uint8_t record[SCORE_ENTRY_BYTES];
        // Records run from best to worst in steps of 10: 100000, 99990, and so on down to 99010
        // for the hundredth.
        score_entry_to_bytes(bench_entry(100000 - 10 * i), record);
        bytes.insert(bytes.end(), record, record + SCORE_ENTRY_BYTES);
    }
    if (apex.empty()) {
        std::string pattern = (fs::temp_directory_path() / "quelmire-bench-apex-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return {};
        apex = pattern + "/";
        lib_dir_apex = string_duplicate(apex.c_str());
    }
    // The stream is a temporary that closes at the end of this statement, so the bytes have left
    // its buffer before anyone opens the file.
    std::ofstream(apex + "scores.raw", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

static void BM_ScoreInsertionFullFile(benchmark::State& state) {
    if (!open_bench_display() || full_score_file().empty()) {
        state.SkipWithError("no display or apex directory");
        return;
    }
    // No shipped data is loaded for this benchmark, so the message log has to be set up here.
    set_up_message_log();
    const score_entry e = bench_entry(55555);
    for (auto _ : state) {
        state.PauseTiming();
        // Every insertion must meet the same full file, so the changed one is closed, rewritten
        // and reopened with the clock stopped. Rewriting before closing would change the file
        // under an open handle.
        close_score_file();
        full_score_file();
        open_score_file(true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(score_add_entry(e));
    }
    close_score_file();
    close_dos_display();
}
BENCHMARK(BM_ScoreInsertionFullFile)->Unit(benchmark::kMicrosecond);

// The fsync of a full file's bytes on its own, to subtract from the insertion.
static void BM_ScoreFileSyncAlone(benchmark::State& state) {
    const std::vector<uint8_t> bytes = full_score_file();
    if (bytes.empty()) {
        state.SkipWithError("no apex directory");
        return;
    }
    const std::string path = std::string(lib_dir_apex) + "sync.raw";
    for (auto _ : state) {
        state.PauseTiming();
        // Truncating and writing again, untimed, gives each fsync new data to flush; a second
        // fsync of an unchanged file would have next to nothing to do.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A short write counts as a failure, and the round then skips the fsync.
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        state.ResumeTiming();
        if (written) ::fsync(fd);
        // The close falls inside the timed part, along with the fsync.
        if (fd >= 0) ::close(fd);
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_ScoreFileSyncAlone)->Unit(benchmark::kMicrosecond);

static void BM_HallOfFamePage(benchmark::State& state) {
    if (!load_shipped_data() || !open_bench_display() || full_score_file().empty()) {
        state.SkipWithError("no data, display or apex directory");
        return;
    }
    open_score_file(false);
    for (auto _ : state) {
        // 27 is Escape. It is queued before each call so that the page finds a key waiting and
        // returns instead of waiting for input.
        terminal_push_key(27);
        benchmark::DoNotOptimize(show_hall_of_fame(0, -1, -1, nullptr));
        terminal_refresh();
    }
    close_score_file();
    close_dos_display();
}
BENCHMARK(BM_HallOfFamePage)->Unit(benchmark::kMicrosecond);
