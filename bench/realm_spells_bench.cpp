// The Priest's, Druid's and Necromancer's spells in the open, lit 88 x 154
// cavern: Mana Frenzy cast among 100 monsters at delay factor 0, a redraw of
// the lists of the books that hold the two light estimates (Concentrate
// Light, Feed off Light), and Invoke Spirits' search for its monster on a
// full monster list (300 asked for, 299 slots). Budgets: 150 ms the cast,
// 0.5 ms a list, 50 us the search.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_library.h"
#include "core/input.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/terminal.h"
#include "data/object_data.h"
#include "game/options.h"
#include "monsters/monster_list.h"
#include "player/char_tables.h"
#include "player/pending_updates.h"
#include "player/skills.h"
#include "spells/necromancer_spells.h"
#include "spells/spell_menu.h"
#include "spells/spell_routine.h"
#include "world/map_draw.h"
#include "world/view.h"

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

// count monsters of races 1 and 2 by turns on random free grids, each
// knowing its distance. The races' population counts start again, as the
// benchmark sets the level up more than once (a race holds 255 at most).
void place_monsters(int count) {
    monster_kind_list[1].population = monster_kind_list[2].population = 0;
    rng_seed_table(77);
    rng_quick_mode = 0;
    int placed = 0;
    for (int i = 0; placed < count && i < 100000; i++) {
        const int y = 1 + random_below(LEVEL_MAX_ROWS - 2), x = 1 + random_below(LEVEL_MAX_COLUMNS - 2);
        if (cave_monster_index[y][x]) continue;
        dungeon_monster m{};
        m.race = static_cast<int16_t>(1 + placed % 2);
        m.hit_points = m.max_hit_points = MONSTER_HP;
        m.distance = static_cast<uint8_t>(std::min(grid_distance(y, x, player->pos_y, player->pos_x), 255));
        if (place_monster_copy(y, x, m)) placed++;
    }
}

bool open_display() {
    reset_color_table();
    headless_reset();
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    if (init_dos_display(1, argv) != 0) return false;
    map_view_rows = 80;
    map_view_cols = 160;
    messages_in_subwindow = 1;  // many messages: none waits for a key
    return true;
}

// Spaces for the "(+)" of the messages of one cast.
void answer_messages() {
    std::string error;
    headless_load_keys(std::string(40, ' '), &error);
    message_line_busy = 0;
    message_column = 0;
}

int ignore_request(term_request, int) { return 0; }
int ignore_cursor(int, int) { return 0; }
int ignore_cells(int, int, int, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) { return 0; }

// Redraws of one book's list on an 80 x 50 window.
void list_redraws(benchmark::State& state, int realm, int book) {
    if (!set_up_caster(realm)) {
        state.SkipWithError("no shipped data");
        return;
    }
    term_window w{};
    terminal_create(&w, 80, 50, 256);
    w.cells_via_cell_hook = 1;
    w.blank_color = 1;
    w.on_request = ignore_request;
    w.on_cursor = ignore_cursor;
    w.on_cells = ignore_cells;
    terminal_activate(&w);
    terminal_clear();
    const int tval = realm_table[static_cast<size_t>(realm)].book_tval;
    for (auto _ : state) {
        list_book_spells(tval, book, 1, 13);
        terminal_refresh();
    }
    terminal_destroy(&w);
    current_terminal = nullptr;
}

}  // namespace

static void BM_spell_list_concentrate_light_book(benchmark::State& state) { list_redraws(state, PRIEST, 4); }
BENCHMARK(BM_spell_list_concentrate_light_book)->Unit(benchmark::kMicrosecond);

static void BM_spell_list_feed_off_light_book(benchmark::State& state) { list_redraws(state, NECROMANCER, 2); }
BENCHMARK(BM_spell_list_feed_off_light_book)->Unit(benchmark::kMicrosecond);

static void BM_spell_cast_mana_frenzy_100_monsters(benchmark::State& state) {
    if (!set_up_caster(NECROMANCER) || !open_display()) {
        state.SkipWithError("no shipped data or no headless display");
        return;
    }
    place_monsters(100);
    state.counters["monsters"] = monster_count;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i < monster_list_size; i++) {
            dungeon_monster* m = monster_at_slot(i);
            if (m) m->hit_points = MONSTER_HP;
        }
        player->hp_now = player->hp_max;
        answer_messages();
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
    place_monsters(300);
    state.counters["monsters"] = monster_count;
    for (auto _ : state) benchmark::DoNotOptimize(spirits_nearest_monster());
}
BENCHMARK(BM_spirits_search_300_monsters)->Unit(benchmark::kMicrosecond);
