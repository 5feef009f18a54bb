// The Priest's, Druid's and Necromancer's spells in the open, lit 88 x 154
// cavern: Mana Frenzy cast among 100 monsters at delay factor 0, a redraw of
// the lists of the books that hold the two light estimates (Concentrate
// Light, Feed off Light), and Invoke Spirits' search for its monster on a
// full monster list (300 asked for, 299 slots). Budgets: 150 ms the cast,
// 0.5 ms a list, 50 us the search.

#include <benchmark/benchmark.h>

#include "bench_library.h"
#include "spell_bench_support.h"
#include "core/terminal.h"
#include "data/object_data.h"
#include "state/options.h"
#include "monsters/monster_list.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "player/skills.h"
#include "spells/necromancer_spells.h"
#include "spells/spell_menu.h"
#include "spells/spell_routine.h"
#include "world/view.h"
#include "state/play_state.h"

namespace {

constexpr int16_t MONSTER_HP = 30000;
constexpr int MANA_FRENZY = 53;
constexpr int PRIEST = 2;
constexpr int NECROMANCER = 4;

// The cavern with its objects loaded and a caster of the realm, of full
// skill under its oath and with every spell tried, in its middle.
bool set_up_caster(int realm) {
    if (!open_lit_cavern()) return false;
    if (!object_kind_list) load_object_file();
    put_player_in_cavern();
    player->realm = static_cast<uint8_t>(realm);
    bind_player_table_rows();
    player->oath = static_cast<uint8_t>(1u << realm);
    const int skill = realm_table[static_cast<size_t>(realm)].casting_skill;
    for (int s : {int(SKILL_SPELLCASTING), skill}) player->skills[static_cast<size_t>(s)] = {100, 100, 0};
    player->spell_level = 100;
    player->spell_state.fill(SPELL_STATE_CAST);
    player->stat_table_index.fill(20);
    player->mana_max = player->mana_now = 200;
    player_settings.delay_factor = 0;
    recompute_view_and_light();
    return true;
}

// Redraws of one book's list on an 80 x 50 window.
void list_redraws(benchmark::State& state, int realm, int book) {
    if (!set_up_caster(realm)) {
        state.SkipWithError("no shipped data");
        return;
    }
    measure_list_redraws(state, realm_table[static_cast<size_t>(realm)].book_tval, book);
}

}  // namespace

static void BM_spell_list_concentrate_light_book(benchmark::State& state) { list_redraws(state, PRIEST, 4); }
BENCHMARK(BM_spell_list_concentrate_light_book)->Unit(benchmark::kMicrosecond);

static void BM_spell_list_feed_off_light_book(benchmark::State& state) { list_redraws(state, NECROMANCER, 2); }
BENCHMARK(BM_spell_list_feed_off_light_book)->Unit(benchmark::kMicrosecond);

static void BM_spell_cast_mana_frenzy_100_monsters(benchmark::State& state) {
    if (!set_up_caster(NECROMANCER) || !open_spell_display()) {
        state.SkipWithError("no shipped data or no headless display");
        return;
    }
    place_bench_monsters(100, MONSTER_HP);
    state.counters["monsters"] = monster_count;
    for (auto _ : state) {
        state.PauseTiming();
        ready_for_another_cast(MONSTER_HP);
        spell_cast_context context = spell_context_for(MANA_FRENZY);
        state.ResumeTiming();
        realm_spell_cases[NECROMANCER](SPELL_MODE_CAST, MANA_FRENZY, context);
    }
    messages_in_subwindow = 0;
    close_dos_display();
}
BENCHMARK(BM_spell_cast_mana_frenzy_100_monsters)->Unit(benchmark::kMillisecond);

static void BM_spirits_search_300_monsters(benchmark::State& state) {
    if (!set_up_caster(NECROMANCER)) {
        state.SkipWithError("no shipped data");
        return;
    }
    place_bench_monsters(300, MONSTER_HP);
    state.counters["monsters"] = monster_count;
    for (auto _ : state) benchmark::DoNotOptimize(spirits_nearest_monster());
}
BENCHMARK(BM_spirits_search_300_monsters)->Unit(benchmark::kMicrosecond);
