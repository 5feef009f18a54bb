/*
 * Times two pieces of inventory work on a crowded character: the notice pass, and an item prompt
 * driven by scripted keys on a headless display. Both load the object data once, reset the player
 * record and then call fill_pack_and_quiver. The prompt benchmark also attaches two sub-windows
 * and measures row copies in untimed prompts first, so that the cost of opening and closing can be
 * taken off the timed result. Its windows are local variables, so they are detached from the
 * global tables before it returns.
 */
#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/quarks.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/object_data.h"
#include "state/options.h"
#include "objects/flavors.h"
#include "objects/item_prompt.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "state/level_storage.h"

#include "bench_display.h"
#include "object_files.h"

// The notice pass over a full pack and quiver, and one pass of the item
// prompt with its overlay and two sub-windows on a full pack.

namespace fs = std::filesystem;

namespace {

// Unlike the flavors, which are not assigned here, the object list and quark table are set up
// along with the data. A failed attempt is not remembered and is tried again on the next call.
bool load_pack_objects() {
    static bool ready = false;
    if (ready) return true;
    if (!use_shipped_edit_files("object.txt")) return false;
    load_limits_file();
    load_shipped_object_files();
    allocate_level_storage();
    allocate_object_list();
    set_up_quark_table();
    ready = true;
    return true;
}

object_entry object_of_kind(int k) {
    object_entry o{};
    const object_kind& r = object_kind_list[k];
    o.k_idx = static_cast<int16_t>(k);
    o.tval = r.tval;
    o.sval = r.sval;
    o.pval1 = r.pval;
    o.weight = r.weight;
    o.quantity = 1;
    o.base_value = r.cost;
    o.price_percent = 100;
    o.knowledge = object_knowledge.known;
    return o;
}

// 23 different non-ammunition kinds in the pack (in reverse order), ten
// different ammunition stacks in the quiver.
void fill_pack_and_quiver() {
    for (object_entry& o : inventory) clear_object_entry(&o);
    // The pack fills slots 0 to 22 and the quiver 37 to 46. The scan goes on until both are full,
    // because the kinds of either sort may come late in the table.
    int pack = 0, quiver = 37;
    for (int k = 1; k < size_limits.object_kinds && (pack < 23 || quiver <= 46); k++) {
        const object_kind& r = object_kind_list[k];
        if (!r.name) continue;
        if (tval_is_ammo(r.tval) && quiver <= 46) {
            object_entry o = object_of_kind(k);
            o.quantity = 2;
            inventory[quiver++] = o;
        } else if (!tval_is_ammo(r.tval) && r.tval != tval.gold && pack < 23) {
            // Fills from the back: the first kind found goes to slot 22 and the 23rd to slot 0,
            // which gives the reorder step something to move.
            inventory[22 - pack++] = object_of_kind(k);
        }
    }
    player->pack_count = 23;
    player->worn_count = 10;
    // Both totals are derived from the inventory, so they are computed after the last slot is
    // written.
    recompute_carried_weight();
    recount_quiver_slots();
}

}  // namespace

static void BM_NoticePassOnFullPack(benchmark::State& state) {
    if (!load_pack_objects()) {
        state.SkipWithError("shipped object data missing");
        return;
    }
    *player = player_record{};
    // Must follow the reset of the player record, which would wipe the counts set here.
    fill_pack_and_quiver();
    for (auto _ : state) {
        // Both requests are raised again in each iteration, so no pass depends on flags left over
        // from the one before.
        player->pending_notice |= pending_notice.combine | pending_notice.reorder;
        handle_notice_flags();
        benchmark::DoNotOptimize(inventory[0].k_idx);
    }
}
BENCHMARK(BM_NoticePassOnFullPack)->Unit(benchmark::kMicrosecond);

static void BM_PromptPassWithOverlayAndWindows(benchmark::State& state) {
    if (!load_pack_objects()) {
        state.SkipWithError("shipped object data missing");
        return;
    }
    if (!open_bench_display()) {
        state.SkipWithError("no headless display");
        return;
    }
    *player = player_record{};
    set_option_defaults();
    fill_pack_and_quiver();
    term_window inven{}, equip{};
    terminal_create(&inven, 80, 24, 16);
    terminal_create(&equip, 80, 24, 16);
    inven.active = equip.active = 1;
    terminal_windows[2] = &inven;
    terminal_windows[3] = &equip;
    // The flag index matches the window index: window 2 shows the inventory and window 3 the
    // equipment.
    player_settings.window_flags[2] = pending_window.inventory;
    player_settings.window_flags[3] = pending_window.equipment;
    refresh_subwindows_hook = refresh_subwindows;
    terminal_activate(terminal_windows[0]);

    const int passes = 200;
    std::string script = "*";  // the overlay, then passes that change nothing
    for (int i = 0; i < passes; i++) script += ",";
    // The star, 200 commas and the closing escape make 202 keys, which is why the pass counts
    // below use passes + 2.
    script += "\\e";
    uint64_t quiet_copies = 0;
    // Row copies of a prompt with no quiet passes, to take off the total.
    {
        std::string error;
        headless_load_keys("*\\e", &error);
        // Reset after the keys are loaded and before the prompt, so that the count covers the
        // prompt alone.
        machine_reset_counters();
        int slot = 0;
        prompt_for_item(&slot, "Bench which item?", nullptr, ITEM_FROM_PACK | ITEM_FROM_EQUIP);
    }
    const uint64_t base_copies = machine_counters().row_copies;
    // Quiet passes with the list hidden send no cells: only the overlay,
    // whose saved screen resends what is written over it, does.
    uint64_t hidden_copies = 0;
    {
        set_option(option_id::always_show_list, false);
        std::string error, quiet = "\\e";
        for (int i = 0; i < 50; i++) quiet = "," + quiet;
        headless_load_keys(",\\e", &error);
        machine_reset_counters();
        int slot = 0;
        prompt_for_item(&slot, "Bench which item?", nullptr, ITEM_FROM_PACK | ITEM_FROM_EQUIP);
        const uint64_t one = machine_counters().row_copies;
        headless_load_keys(quiet, &error);
        machine_reset_counters();
        prompt_for_item(&slot, "Bench which item?", nullptr, ITEM_FROM_PACK | ITEM_FROM_EQUIP);
        // The runs have 50 commas and one comma, so the difference is the cost of 49 further quiet
        // passes, with opening and closing cancelled out.
        hidden_copies = machine_counters().row_copies - one;
        // Brings the list option back before the timed loop, which is meant to run with the list
        // shown.
        set_option_defaults();
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        // A prompt uses up its keys, so the script is loaded anew and the replay and list state
        // cleared, all outside the timed part.
        headless_load_keys(script, &error);
        command_replay_count = 0;
        command_replay_position = 0;
        player->item_list_shown = 0;
        machine_reset_counters();
        state.ResumeTiming();
        int slot = 0;
        prompt_for_item(&slot, "Bench which item?", nullptr, ITEM_FROM_PACK | ITEM_FROM_EQUIP);
        state.PauseTiming();
        // Overwritten in each iteration, so the counter reports the last prompt and not a sum.
        quiet_copies = machine_counters().row_copies - base_copies;
        state.ResumeTiming();
    }
    state.counters["passes"] = passes + 2;
    state.counters["hidden_quiet_row_copies"] = static_cast<double>(hidden_copies);
    state.counters["quiet_row_copies"] = static_cast<double>(quiet_copies);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (passes + 2));
    // Pointers and hook are cleared and the main terminal is made active before the two windows
    // are destroyed, so that nothing global still refers to them.
    terminal_windows[2] = nullptr;
    terminal_windows[3] = nullptr;
    player_settings.window_flags[2] = 0;
    player_settings.window_flags[3] = 0;
    refresh_subwindows_hook = nullptr;
    terminal_activate(terminal_windows[0]);
    terminal_destroy(&inven);
    terminal_destroy(&equip);
    close_dos_display();
}
BENCHMARK(BM_PromptPassWithOverlayAndWindows)->Unit(benchmark::kMillisecond)->Iterations(5);
