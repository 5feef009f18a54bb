/*
 * Exercises the object effect code by two routes: describing a list of objects built once from the
 * kind table, and playing a complete turn from queued keys. Both start the game on a library copy
 * first, because the kinds and the monster races come from it. The turn route alters the world, so
 * its scene is rebuilt before every iteration with the clock stopped. Afterwards it counts the
 * wounded monsters, which shows whether the staff really took effect.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_library.h"
#include "ui/messages.h"
#include "core/random.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "state/options.h"
#include "game/player_turn.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "platform/headless.h"
#include "player/pending_updates.h"
#include "player/recalculation.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "spells/device_effects.h"
#include "spells/one_shot_effects.h"
#include "world/grids.h"
#include "world/view.h"
#include "state/play_state.h"

#include "cavern_support.h"

// The object effects as the information screens and a player feel them:
// describing every shipped staff, wand, rod, scroll, potion and food kind
// (budget 1 ms in all), and one player turn using the staff of power
// (dispel 100) on 100 monsters in view at delay factor 0 (budget 5 ms).

namespace {

constexpr int NEAR_MONSTERS = 100;
// Far above the damage of one use, so the monsters survive it and a hit shows up as a value below
// this one. It must also fit in 16 bits, whose maximum is 32767.
constexpr int16_t MONSTER_HP = 30000;

// The describing benchmark splits these at 70: 55, 65 and 66 go to the device code, while 70, 75
// and 80 go to the one-shot code. A type added here must fall on the correct side of that split.
bool effect_type(int t) { return t == 55 || t == 65 || t == 66 || t == 70 || t == 75 || t == 80; }

std::vector<object_entry> effect_objects() {
    std::vector<object_entry> out;
    // Kind 0 is passed over, and so are table entries without a name.
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (!object_kind_list[k].name || !effect_type(object_kind_list[k].tval)) continue;
        object_entry o{};
        fill_object_from_kind(&o, k);
        out.push_back(o);
    }
    return out;
}

// The cavern with the player in the middle and 100 monsters within 10 grids,
// the same every time.
void crowd_the_player() {
    remove_all_objects();
    open_lit_cavern();
    put_player_in_cavern();
    player->food_levels = {15000, 10000, 2000, 1000, 500, 100};
    player->nourishment = 8000;
    // Every roll succeeds, also after the turn's recalculation.
    player->skills[SKILL_MAGICAL_DEVICE].cur = player->skills[SKILL_MAGICAL_DEVICE].max = 100;
    player->stat_perm.fill(118);
    player->stat_now.fill(118);
    bind_player_table_rows();
    // The statistics above were written directly, so the bonuses are flagged by hand to make the
    // recalculation take them in.
    player->pending_update |= pending_update.bonuses;
    recalculate_player();
    // Seeding comes just before the monsters are placed; otherwise their positions would depend on
    // how many rolls the previous iteration used.
    rng_seed_table(49);
    rng_quick_mode = 0;
    crowd_round_player(ordinary_races(), NEAR_MONSTERS, 10, MONSTER_HP);
    // With the pack emptied, the staff becomes its sole item, and the 'a' in the queued keys
    // selects it.
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    object_entry staff{};
    fill_object_from_kind(&staff, find_kind_quietly(55, 25));
    staff.pval1 = 20;
    object_kind_list[staff.k_idx].memory |= object_memory.aware;
    put_into_pack(&staff);
    recompute_view_and_light();
    messages_in_subwindow = 1;
    player_settings.delay_factor = 0;
    player->turn_energy = 100;
    player->command_energy = 0;
}

}  // namespace

static void BM_describe_every_effect_kind(benchmark::State& state) {
    if (!start_game_on_library_copy()) {
        state.SkipWithError("no shipped library");
        return;
    }
    std::vector<object_entry> objects = effect_objects();
    for (auto _ : state) {
        for (object_entry& o : objects) {
            if (o.tval >= 70) {
                benchmark::DoNotOptimize(one_shot_object_effect(EFFECT_MODE_DESCRIBE, &o));
            } else {
                // Both flags are outputs of the device call and start false for every object, so
                // one result cannot leak into the next.
                bool identified = false, used = false;
                benchmark::DoNotOptimize(device_object_effect(EFFECT_MODE_DESCRIBE, &o, &identified, &used, false));
            }
        }
    }
    state.counters["kinds"] = static_cast<double>(objects.size());
}
BENCHMARK(BM_describe_every_effect_kind)->Unit(benchmark::kMicrosecond);

static void BM_staff_of_power_100_in_view(benchmark::State& state) {
    if (!start_game_on_library_copy()) {
        state.SkipWithError("no shipped library");
        return;
    }
    std::string error;
    int hurt = 0;
    for (auto _ : state) {
        state.PauseTiming();
        crowd_the_player();
        headless_load_keys("ua", &error);
        state.ResumeTiming();
        process_player_turn();
        // Kept inside the timed part, so the work the turn leaves pending is counted in its cost.
        process_pending_updates();
        state.PauseTiming();
        hurt = 0;
        // Slot 0 is skipped and empty slots give null. The count restarts with each iteration, so
        // the reported figure is that of the last turn, not a sum.
        for (int i = 1; i < monster_list_size; i++) {
            const dungeon_monster* m = monster_at_slot(i);
            hurt += m && m->hit_points < MONSTER_HP;
        }
        state.ResumeTiming();
    }
    state.counters["monsters_hurt"] = hurt;
}
BENCHMARK(BM_staff_of_power_100_in_view)->Unit(benchmark::kMicrosecond);
