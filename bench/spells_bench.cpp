// The spells in the open, lit 88 x 154 cavern: drawing the last Wizard book's
// list, the failure chance of Prismatic Armageddon, a cast of it among 100
// monsters at delay factor 0, and wild magic at its worst (eight radius-30
// destructions, whose pauses are virtual time on the headless display).
// Budgets: 0.2 ms a list and no cell sent when nothing changed, 20 us a
// failure chance, 100 ms the cast, 50 ms the wild magic.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_library.h"
#include "spell_bench_support.h"
#include "ui/messages.h"
#include "ui/input.h"
#include "core/random.h"
#include "core/terminal.h"
#include "data/object_data.h"
#include "state/options.h"
#include "monsters/monster_list.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "player/skills.h"
#include "spells/spell_failure.h"
#include "spells/spell_menu.h"
#include "spells/spell_routine.h"
#include "spells/wizard_spells.h"
#include "world/map_draw.h"
#include "world/view.h"
#include "state/play_state.h"

namespace {

constexpr int MONSTER_COUNT = 100;
constexpr int16_t MONSTER_HP = 30000;
constexpr int PRISMATIC_ARMAGEDDON = 52;

// The cavern with its objects loaded and a Wizard of full skill under the
// oath in its middle.
bool set_up_wizard() {
    if (!open_lit_cavern()) return false;
    if (!object_kind_list) load_object_file();
    put_player_in_cavern();
    player->realm = 1;
    bind_player_table_rows();
    player->oath = oath_flags.sorcery;
    for (int s : {int(SKILL_SPELLCASTING), int(SKILL_WIZARDRY)}) player->skills[static_cast<size_t>(s)] = {100, 100, 0};
    player->spell_level = 100;
    player->stat_table_index.fill(20);
    player->mana_max = player->mana_now = 200;
    player_settings.delay_factor = 0;
    recompute_view_and_light();
    return true;
}


}  // namespace

static void BM_spell_list_last_wizard_book(benchmark::State& state) {
    if (!set_up_wizard()) {
        state.SkipWithError("no shipped data");
        return;
    }
    measure_list_redraws(state, 90, 6);
}
BENCHMARK(BM_spell_list_last_wizard_book)->Unit(benchmark::kMicrosecond);

static void BM_spell_fail_prismatic(benchmark::State& state) {
    if (!set_up_wizard()) {
        state.SkipWithError("no shipped data");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(spell_fail_percent(PRISMATIC_ARMAGEDDON));
}
BENCHMARK(BM_spell_fail_prismatic)->Unit(benchmark::kMicrosecond);

static void BM_spell_cast_prismatic_100_monsters(benchmark::State& state) {
    if (!set_up_wizard() || !open_spell_display()) {
        state.SkipWithError("no shipped data or no headless display");
        return;
    }
    place_bench_monsters(MONSTER_COUNT, MONSTER_HP);
    for (auto _ : state) {
        state.PauseTiming();
        ready_for_another_cast(MONSTER_HP);
        spell_cast_context context = spell_context_for(PRISMATIC_ARMAGEDDON);
        state.ResumeTiming();
        wizard_spell_case(SPELL_MODE_CAST, PRISMATIC_ARMAGEDDON, context);
    }
    messages_in_subwindow = 0;
    close_dos_display();
}
BENCHMARK(BM_spell_cast_prismatic_100_monsters)->Unit(benchmark::kMillisecond);

// A fresh cavern and Wizard, the generator seeded (not in quick mode).
void start_wild_magic(uint32_t seed) {
    set_up_wizard();
    set_up_message_log();
    answer_spell_messages();
    rng_index = 0;
    rng_seed_table(seed);
    rng_quick_mode = 0;
}

// The seed whose draws lead wild magic of severity 100 past the earlier rows
// to the destruction of the whole dungeon; 0 when none is found.
uint32_t whole_destruction_seed() {
    for (uint32_t seed = 1; seed < 5000; seed++) {
        start_wild_magic(seed);
        wild_magic(10, 99);
        if (player->leave_level) return seed;
    }
    return 0;
}

static void BM_spell_wild_magic_v100(benchmark::State& state) {
    if (!set_up_wizard() || !open_spell_display()) {
        state.SkipWithError("no shipped data or no headless display");
        return;
    }
    const uint32_t seed = whole_destruction_seed();
    if (!seed) {
        state.SkipWithError("no seed reaches the whole destruction");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        start_wild_magic(seed);
        state.ResumeTiming();
        wild_magic(10, 99);
    }
    int rock = 0;
    for (int y = 1; y < level_height - 1; y++)
        for (int x = 1; x < level_width - 1; x++) rock += cave_feat[y][x] != feat.floor;
    state.counters["rock_grids"] = rock;
    messages_in_subwindow = 0;
    close_dos_display();
}
BENCHMARK(BM_spell_wild_magic_v100)->Unit(benchmark::kMillisecond);
