#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <algorithm>

#include "ui/messages.h"
#include "core/quarks.h"
#include "data/object_data.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "game/world_objects.h"
#include "magic/carried_harm.h"
#include "magic/element_tests.h"
#include "objects/creation.h"
#include "objects/flavors.h"
#include "objects/object_record.h"
#include "objects/piles.h"

#include "object_files.h"

// The world processing of objects for one tick on a full inventory and a
// full level, and elements hitting a pack of 23 stacks. No screen is open,
// so messages go to the log only.

namespace {

bool load_objects_once() {
    static bool ready = false;
    if (ready) return true;
    if (!use_shipped_edit_files("object.txt")) return false;
    load_limits_file();
    // Slot 0 is never used: one more slot holds 1024 objects.
    size_limits.objects = std::max<int>(size_limits.objects, 1025);
    load_shipped_object_files();
    allocate_level_storage();
    allocate_object_list();
    set_up_quark_table();
    set_up_message_log();
    ready = true;
    return true;
}

object_entry of_kind(int type, int sub_type, int quantity) {
    object_entry o{};
    fill_object_from_kind(&o, find_kind_quietly(type, sub_type));
    o.quantity = static_cast<uint8_t>(quantity);
    return o;
}

constexpr int LEVEL_OBJECTS = 1024;
constexpr int16_t LONG_TIME = 30000;

// Every slot full: rods charging in the pack and quiver slots, a lit torch
// and other wearables worn; 1024 level objects, half lit torches, half rods
// charging.
void fill_world() {
    const object_entry rod = [] {
        object_entry o = of_kind(tval.rod, 0, 1);
        o.timeout = LONG_TIME;
        return o;
    }();
    for (int i = 0; i < INVENTORY_SIZE; i++) inventory[static_cast<size_t>(i)] = rod;
    object_entry torch = of_kind(tval.light, 0, 1);
    torch.pval1 = LONG_TIME;
    torch.flags3 |= object_flags3.LIT;
    inventory[29] = torch;
    inventory[24] = of_kind(tval.sword, 1, 1);
    inventory[24].timeout = LONG_TIME;
    inventory[30] = of_kind(tval.soft_armor, 1, 1);
    remove_all_objects();
    const int count = std::min(LEVEL_OBJECTS, size_limits.objects - 1);
    for (int i = 1; i <= count; i++) {
        object_entry& o = object_list[i];
        o = i % 2 ? torch : rod;
        o.grid_y = static_cast<uint8_t>(1 + i / 100);
        o.grid_x = static_cast<uint8_t>(1 + i % 100);
    }
    object_list_size = static_cast<int16_t>(count + 1);
    object_count = static_cast<int16_t>(count);
}

}  // namespace

static void BM_world_objects_tick(benchmark::State& state) {
    if (!load_objects_once()) {
        state.SkipWithError("shipped object data missing");
        return;
    }
    *player = player_record{};
    set_option_defaults();
    player->hp_max = player->hp_now = 500;
    player->dungeon_level = 10;
    player->weather_timer = LONG_TIME;
    fill_world();
    turn = 0;
    int since_refill = 0;
    for (auto _ : state) {
        turn += 30;  // a tick on which the level's timeouts run too
        process_world_second_half();
        if (++since_refill == 5000) {
            state.PauseTiming();
            fill_world();
            since_refill = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(inventory[0].timeout);
}
BENCHMARK(BM_world_objects_tick)->Unit(benchmark::kMicrosecond);

static void BM_damage_carried_objects_23_stacks(benchmark::State& state) {
    if (!load_objects_once()) {
        state.SkipWithError("shipped object data missing");
        return;
    }
    *player = player_record{};
    set_option_defaults();
    // No screen: the messages go to the log only.
    game_in_progress = 1;
    const object_entry water = of_kind(tval.potion, 0, 40);
    int64_t destroyed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 23; i++) inventory[static_cast<size_t>(i)] = water;
        player->pack_count = 23;
        state.ResumeTiming();
        destroyed += damage_carried_objects(cold_can_destroy, 40, 400);
    }
    game_in_progress = 0;
    state.counters["destroyed_per_call"] = benchmark::Counter(static_cast<double>(destroyed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_damage_carried_objects_23_stacks)->Unit(benchmark::kMicrosecond);
