#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "bench_library.h"
#include "ui/messages.h"
#include "core/random.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "state/options.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "magic/dark_and_chaos.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "platform/headless.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/activations.h"
#include "world/grids.h"
#include "world/map_draw.h"
#include "world/view.h"

#include "cavern_support.h"

// Activations and the chaos and darkness effects on the open, lit 88 x 154
// cavern with 150 monsters in view, at power 255 and delay factor 0, the
// level rebuilt (untimed) before each call. Budgets: activation 154 (40
// chaos beams) 5 ms, 164 (the storm dance) 3 ms, 254 (a radius-10 breath)
// 1 ms, the dark empowerment 5 ms, the chaos storm at cast level 20 20 ms,
// and describing all 255 activations 0.5 ms.

namespace {

constexpr int MONSTERS = 150;
constexpr int16_t MONSTER_HP = 30000;
constexpr int SWORD_TYPE = 23;
constexpr int SWORD_SUB_TYPE = 4;

// The cavern with its monsters within 12 grids of the player, the same every
// time, and the character's messages kept from waiting for keys.
void build_cavern() {
    remove_all_objects();
    size_limits.monsters = MONSTERS + 1;
    open_lit_cavern();
    put_player_in_cavern();
    player->power = 255;
    player->counter_decorporeal = 1;  // the player's own harm stays out of the rock
    rng_seed_table(45);
    rng_quick_mode = 0;
    crowd_round_player(ordinary_races(), MONSTERS, 12, MONSTER_HP);
    recompute_view_and_light();
    pending_noise = 0;
    player_settings.delay_factor = 0;
    effect_source_code = SKILL_MAGICAL_DEVICE;
    message_line_busy = 0;
    message_column = 0;
    // Messages that fill the top row wait for a key, as they do in play
    // (each projection works the message window out afresh); an empty
    // script answers each with Escape.
    std::string error;
    headless_load_keys("", &error);
}

int monsters_in_view() {
    int n = 0;
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster* m = monster_at_slot(i);
        n += m && (cave_info[m->y][m->x] & cave_flags.in_view);
    }
    return n;
}

object_entry activated_sword(int activation) {
    object_entry o{};
    fill_object_from_kind(&o, find_kind_quietly(SWORD_TYPE, SWORD_SUB_TYPE));
    o.activation = static_cast<uint8_t>(activation);
    return o;
}

void activate_sword(int activation) {
    object_entry o = activated_sword(activation);
    activation_effect(EFFECT_MODE_USE, &o);
    benchmark::DoNotOptimize(o.timeout);
}

// prepare runs untimed after the cavern is built, before each call.
template <typename Prepare, typename Effect>
void run_on_fresh_cavern(benchmark::State& state, Prepare prepare, Effect effect) {
    if (!start_game_for_cavern()) {
        state.SkipWithError("no shipped library");
        return;
    }
    int64_t round = 0, key_waits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        build_cavern();
        prepare(round++);
        state.ResumeTiming();
        effect();
        state.PauseTiming();
        key_waits += headless_exhausted_reads();
        state.ResumeTiming();
    }
    state.counters["in_view"] = monsters_in_view();
    state.counters["key_waits"] = round ? static_cast<double>(key_waits) / static_cast<double>(round) : 0;
}

}  // namespace

static void BM_activation_154_chaos_beams(benchmark::State& state) {
    run_on_fresh_cavern(state, [](int64_t) {}, [] { activate_sword(154); });
}
BENCHMARK(BM_activation_154_chaos_beams)->Unit(benchmark::kMicrosecond);

static void BM_activation_164_storm_dance(benchmark::State& state) {
    run_on_fresh_cavern(state, [](int64_t) {}, [] { activate_sword(164); });
}
BENCHMARK(BM_activation_164_storm_dance)->Unit(benchmark::kMicrosecond);

// Aimed east (the direction is the command's, so no prompt is shown).
static void BM_activation_254_breath(benchmark::State& state) {
    run_on_fresh_cavern(state, [](int64_t) { player->command_direction = 6; }, [] { activate_sword(254); });
}
BENCHMARK(BM_activation_254_breath)->Unit(benchmark::kMicrosecond);

static void BM_empower_monsters_150(benchmark::State& state) {
    run_on_fresh_cavern(state, [](int64_t) {}, [] { empower_monsters(); });
}
BENCHMARK(BM_empower_monsters_150)->Unit(benchmark::kMicrosecond);

// A storm's length is drawn: each round draws from its own seed, so the
// figure is the mean over 64 storms.
static void BM_hounds_of_chaos_level_20(benchmark::State& state) {
    run_on_fresh_cavern(
        state,
        [](int64_t round) {
            rng_seed_table(static_cast<uint32_t>(1000 + round % 64));
            set_chaos_cast_level(20, 10);
        },
        [] { hounds_of_chaos(400); });
}
BENCHMARK(BM_hounds_of_chaos_level_20)->Unit(benchmark::kMicrosecond);

static void BM_describe_all_activations(benchmark::State& state) {
    run_on_fresh_cavern(state, [](int64_t) {}, [] {
        object_entry o = activated_sword(1);
        for (int a = 1; a <= 255; a++) {
            o.activation = static_cast<uint8_t>(a);
            benchmark::DoNotOptimize(activation_effect(EFFECT_MODE_DESCRIBE, &o).text[0]);
        }
    });
}
BENCHMARK(BM_describe_all_activations)->Unit(benchmark::kMicrosecond);
