/*
 * Measures recalculating and redrawing a character who wears a full set of gear.
 * equipped_character rebuilds the same player from scratch for each benchmark, and the timed loops
 * then raise pending flags and call the code that works them off. The first benchmark recalculates
 * without a display; the other two open one, switch game_in_progress on and draw once before the
 * loop, so that they time repeated updates and not the first drawing.
 */
#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/strings.h"
#include "core/terminal.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/object_data.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "objects/flavors.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/skills.h"

#include "bench_display.h"
#include "object_files.h"

// The bonus pass on a fully equipped character, the pending-update work of a
// typical turn, and an unchanged full redraw of the side panel and status line.

namespace fs = std::filesystem;

static bool load_objects() {
    static bool ready = false;
    if (ready) return true;
    if (!use_shipped_edit_files("object.txt")) return false;
    load_limits_file();
    load_shipped_object_files();
    ready = true;
    return true;
}

// Clears the slot first, so a kind missing from the data leaves it empty instead of keeping an
// older item. Otherwise the kind's base values are copied, and fixed bonuses of 3, 2 and 2 give
// the bonus pass something to add up.
static void wear(int slot, int type, int sub_type) {
    object_entry& o = inventory[slot];
    o = object_entry{};
    const int k = kind_index_of(type, sub_type);
    if (k <= 0) return;
    const object_kind& r = object_kind_list[k];
    o.k_idx = static_cast<int16_t>(k);
    o.tval = r.tval;
    o.sval = r.sval;
    o.pval1 = r.pval;
    o.pval1_flags = r.pval_flags;
    o.base_armor = r.base_armor;
    o.to_armor = 3;
    o.to_skill = 2;
    o.to_deadliness = 2;
    o.dice_count = r.dice_count;
    o.weight = r.weight;
    o.quantity = 1;
    o.knowledge = object_knowledge.known;
}

// A Priest of power 30 with every equipment slot filled.
static bool equipped_character() {
    if (!load_objects()) return false;
    *player = player_record{};
    player->race = 7;
    player->realm = 2;
    // The reset has cleared the record, so race and realm are filled in before the rows are bound.
    bind_player_table_rows();
    player->power = 30;
    player->stat_now.fill(16);
    player->stat_perm.fill(16);
    player->luck = 100;
    player->food_levels = {15000, 10000, 2000, 1000, 500, 100};
    player->nourishment = 5000;
    // Hit points grow by 6 a level: the first entry is 6 and the one for power 30, at index 29, is
    // 180.
    for (int i = 0; i < POWER_LEVEL_COUNT; i++) player->level_hp_table[i] = static_cast<int16_t>(6 * (i + 1));
    for (int s = 0; s < DEFINED_SKILL_COUNT; s++) player->skills[s] = {30, 30, 0};
    wear(inventory_slot.weapon, tval.hafted, 4);
    wear(inventory_slot.bow, tval.sling, 1);
    wear(inventory_slot.left_ring, tval.ring, 1);
    wear(inventory_slot.right_ring, tval.ring, 2);
    wear(inventory_slot.neck, tval.amulet, 1);
    wear(inventory_slot.light, tval.light, 1);
    wear(inventory_slot.body, tval.soft_armor, 2);
    wear(inventory_slot.cloak, tval.cloak, 1);
    wear(inventory_slot.arm, tval.shield, 4);
    wear(inventory_slot.head, tval.helm, 1);
    wear(inventory_slot.hands, tval.gloves, 1);
    wear(inventory_slot.feet, tval.boots, 2);
    quiet_recalculation = 1;
    // Setup ends with the game marked as not running; the benchmarks that draw switch this on
    // themselves afterwards.
    game_in_progress = 0;
    return true;
}

static void BM_BonusPassFullGear(benchmark::State& state) {
    if (!equipped_character()) {
        state.SkipWithError("shipped object data missing");
        return;
    }
    for (auto _ : state) {
        // Assigned, not added, so nothing but the bonus pass is pending. It has to be raised in
        // each iteration for recalculate_player to have work.
        player->pending_update = pending_update.bonuses;
        recalculate_player();
        benchmark::DoNotOptimize(player->ability_melee);
    }
    int filled = 0;
    // Adds 1 for each slot that holds a kind, so a value below the twelve calls to wear shows that
    // some kind was not found.
    for (int slot = inventory_slot.weapon; slot <= inventory_slot.feet; slot++) filled += inventory[slot].k_idx != 0;
    state.counters["slots_filled"] = filled;
    quiet_recalculation = 0;
}
BENCHMARK(BM_BonusPassFullGear);

// Bonuses, hit points, experience and the status line, as after a blow.
static void BM_TypicalTurnUpdates(benchmark::State& state) {
    // The display is opened just when the character is ready, so a missing data file leaves no
    // display to close.
    if (!equipped_character() || !open_bench_display()) {
        state.SkipWithError("no data or display");
        return;
    }
    // The name is kept outside the player record, so the reset does not set it. With its
    // terminator it takes 11 bytes.
    std::strcpy(player_settings.full_name, "Bench Mark");
    game_in_progress = 1;
    player->pending_redraw = pending_redraw.panel | pending_redraw.status_line;
    // Draws the full panel once, untimed, so the loop starts with the screen already filled.
    process_pending_updates();
    for (auto _ : state) {
        // Added to the flags, unlike in the other benchmarks, so that anything the last pass left
        // pending is kept.
        player->pending_update |= pending_update.bonuses | pending_update.hitpoints;
        player->pending_redraw |= pending_redraw.exp | pending_redraw.hp | pending_redraw.status_line;
        process_pending_updates();
        terminal_refresh();
    }
    game_in_progress = 0;
    close_dos_display();
}
BENCHMARK(BM_TypicalTurnUpdates);

// Counts the rows copied to video memory by a second, unchanged full redraw.
static void BM_UnchangedFullRedraw(benchmark::State& state) {
    if (!equipped_character() || !open_bench_display()) {
        state.SkipWithError("no data or display");
        return;
    }
    std::strcpy(player_settings.full_name, "Bench Mark");
    game_in_progress = 1;
    player->pending_update = pending_update.bonuses | pending_update.hitpoints | pending_update.mana;
    player->pending_redraw = pending_redraw.panel | pending_redraw.status_line;
    process_pending_updates();
    terminal_refresh();
    // Reset after the first full drawing has reached the screen, so the count holds just the
    // copies made by the repeated redraws.
    machine_reset_counters();
    uint64_t redraws = 0;
    for (auto _ : state) {
        player->pending_redraw = pending_redraw.panel | pending_redraw.status_line;
        process_pending_updates();
        terminal_refresh();
        redraws++;
    }
    // A total over all iterations; divide it by the redraws counter to get the rows copied per
    // redraw.
    state.counters["rows_copied"] = static_cast<double>(machine_counters().row_copies);
    state.counters["redraws"] = static_cast<double>(redraws);
    game_in_progress = 0;
    close_dos_display();
}
BENCHMARK(BM_UnchangedFullRedraw);
