/*
 * Measures one spell choice on its own, then whole player turns among many casters. Both
 * benchmarks use the level that spell_cavern_ready builds once, turn a shipped race into a caster
 * through caster_race, and put copies on the map with place_caster. The second also counts
 * projections through a hook while it times the turns, then fires similar ones directly to
 * estimate how much of a turn they take. Each clears the monster list when done, and the hooks are
 * reset before the turn benchmark returns.
 */
#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/random.h"
#include "state/alloc_tables.h"
#include "data/datafile.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "game/player_turn.h"
#include "game/scheduler.h"
#include "magic/projection.h"
#include "monsters/monster_list.h"
#include "monsters/monster_spells.h"
#include "monsters/visibility.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "world/generate.h"
#include "state/level_storage.h"
#include "world/projection_path.h"
#include "world/view.h"

// Monster spells in a lit, open 88 x 154 cavern: choosing a spell for a
// caster with every spell bit, and a player turn against 100 casters.

namespace {

// Returns false if the edit files cannot be used or the race table cannot be built. Since ready is
// set last, such a failure is tried again on the next call.
bool spell_cavern_ready() {
    static bool ready = false;
    if (ready) return true;
    if (!use_shipped_edit_files("monster.txt")) return false;
    load_limits_file();
    load_terrain_file();
    load_monster_file();
    load_quest_file();
    // Reads the loaded races and their limit, so it follows both loads.
    if (!build_race_alloc_table(monster_kind_list, size_limits.monster_races)) return false;
    allocate_level_storage();
    allocate_object_list();
    allocate_monster_lists();
    level_width = LEVEL_MAX_COLUMNS;
    level_height = LEVEL_MAX_ROWS;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const bool edge = !grid_in_interior(y, x);
            cave_feat[y][x] = edge ? feat.permanent_wall : feat.floor;
            cave_info[y][x] = static_cast<uint16_t>(cave_flags.glowing | (edge ? 0 : cave_flags.transparent));
        }
    }
    *player = player_record{};
    player->luck = 100;
    player->dungeon_level = 30;
    player->hp_max = player->hp_now = 30000;
    player->light_radius = 2;
    player->current_speed = 110;
    player->pos_y = LEVEL_MAX_ROWS / 2;
    player->pos_x = LEVEL_MAX_COLUMNS / 2;
    // The placing loop accepts only grids holding 0, so this mark also keeps casters off the
    // player.
    cave_monster_index[player->pos_y][player->pos_x] = -1;
    level_is_live = 1;
    player_settings.delay_factor = 0;
    build_view_tables();
    // Needs the player's position, the terrain and the view tables in place. It runs before the
    // loop below, which adds its flags on top of the result.
    recompute_view_and_light();
    // Everything in view and in line of fire, as an open lit cavern is.
    for (int y = 1; y < level_height - 1; y++)
        for (int x = 1; x < level_width - 1; x++)
            cave_info[y][x] |= static_cast<uint16_t>(cave_flags.in_view | cave_flags.seen | cave_flags.in_line_of_fire);
    rng_seed_table(77);
    rng_quick_mode = 0;
    ready = true;
    return true;
}

// A shipped race slot turned into a caster with the given spell words.
int caster_race(uint32_t innate, uint32_t attack, uint32_t other, uint32_t summon) {
    // Static, so the search runs once and later calls rewrite the same race record. The spell
    // words of the latest call therefore apply to every monster of that race.
    static int race = 0;
    for (int r = 1; r < size_limits.monster_races && !race; r++) {
        if (monster_kind_list[r].name && monster_kind_list[r].level > 10) race = r;
    }
    monster_kind& k = monster_kind_list[race];
    k.innate_spells = innate;
    k.attack_spells = attack;
    k.other_spells = other;
    k.summon_spells = summon;
    k.spell_chance = 100;
    k.mana = 255;
    k.spell_power = 40;
    // Without this a breeding race could add monsters of its own and change the number of casters
    // being timed.
    k.behaviour_flags &= ~monster_flag(monster_behaviour_flag_names, "MULTIPLY");
    return race;
}

// Returns the new monster's slot, or 0 when it was not placed, which the caller uses to count
// successes.
int place_caster(int race, int y, int x) {
    dungeon_monster m{};
    m.race = static_cast<int16_t>(race);
    m.hit_points = m.max_hit_points = 3000;
    m.mana = 255;
    m.speed = 110;
    m.status = monster_status.aware;
    m.mode = 1;
    m.preferred_range = 1;
    // Worked out from the player's present grid, so the player has to be positioned before any
    // caster.
    m.distance = static_cast<uint8_t>(grid_distance(y, x, player->pos_y, player->pos_x));
    return place_monster_copy(y, x, m);
}

void BM_monster_choose_spell(benchmark::State& state) {
    if (!spell_cavern_ready()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    clear_monster_list();
    // All 32 bits are set in each of the four spell words.
    const int race = caster_race(~0u, ~0u, ~0u, ~0u);
    // Same row, ten columns to the east: with the player at column 77, the caster stands at column
    // 87.
    const int index = place_caster(race, player->pos_y, player->pos_x + 10);
    refresh_all_monsters(true);
    long chosen = 0;
    for (auto _ : state) {
        // Restores the same mana and harass count before each choice, so no pass inherits the
        // effects of an earlier one.
        monster_list[index].mana = 255;
        monster_list[index].harass_count = 2;
        // The comparison adds 1 for any nonzero spell and 0 for none. 900 choices in 1000 passes
        // would give a chosen_share of 0.9.
        chosen += monster_choose_spell(index, false) != 0;
        benchmark::DoNotOptimize(chosen);
    }
    // Reports whether a projection from the caster reaches the player, which helps explain a low
    // chosen_share.
    state.counters["path"] = projection_reaches(monster_list[index].y, monster_list[index].x, player->pos_y,
                                                player->pos_x, projection_flags.avoid_creatures);
    state.counters["chosen_share"] = static_cast<double>(chosen) / static_cast<double>(state.iterations());
    clear_monster_list();
}
BENCHMARK(BM_monster_choose_spell)->Unit(benchmark::kMicrosecond);

// 100 casters of bolts and balls within 20 grids, each of its turns a cast;
// the time of one player turn and the estimated share of the engine.
void BM_player_turn_against_100_casters(benchmark::State& state) {
    if (!spell_cavern_ready()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    clear_monster_list();
    // The two masks join into the low 26 bits, 0 to 25, of the attack word. The other three words
    // are zero, so no innate, other or summoning spell can be picked.
    const int race = caster_race(0, 0xffffu | 0x3ff0000u, 0, 0);
    int placed = 0;
    // The cap on tries ends the loop even if the grids run out. Fewer than 100 casters may then
    // stand, and the casters counter reports the real number.
    for (int tries = 0; placed < 100 && tries < 100000; tries++) {
        // Rows reach 12 either side of the player and columns 18. From row 44, that is rows 32 to
        // 56.
        const int y = player->pos_y - 12 + random_below(25), x = player->pos_x - 18 + random_below(37);
        if (!grid_in_interior(y, x) || cave_monster_index[y][x] != 0) continue;
        // Keeps distances 2 to 18, so no caster starts next to the player.
        if (grid_distance(y, x, player->pos_y, player->pos_x) < 2 || grid_distance(y, x, player->pos_y, player->pos_x) > 18)
            continue;
        if (place_caster(race, y, x)) placed++;
    }
    refresh_all_monsters(true);
    allocate_turn_order_list();
    void (*saved_hook)() = player_turn_hook;
    // The player does nothing but pay 100 energy, so the timing holds monster work alone. The old
    // hook is kept in saved_hook and put back at the end.
    player_turn_hook = [] { player->turn_energy = static_cast<int16_t>(player->turn_energy - 100); };
    // Static because the hook is a plain function pointer, so its lambda cannot capture a local.
    // It is zeroed separately since a static keeps its value between calls.
    static long projections;
    projections = 0;
    projection_observer_hook = [](const projection_grid*, int, const int32_t*) { projections++; };
    std::vector<double> turn_us;
    long turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Heals the player and lifts conditions off the clock; otherwise 200 turns of spells would
        // soon kill him.
        player->hp_now = player->hp_max;
        player->counter_blind = player->counter_confused = player->counter_paralyzed = 0;
        player->dead = 0;
        // Slot 0 is never a monster, and a slot with race 0 is empty. Refilled mana keeps the
        // casters able to cast on every turn.
        for (int i = 1; i < monster_list_size; i++) {
            if (monster_list[i].race) {
                monster_list[i].mana = 255;
                monster_list[i].hit_points = monster_list[i].max_hit_points;
            }
        }
        state.ResumeTiming();
        // One player turn at normal speed: ten game turns.
        const auto start = std::chrono::steady_clock::now();
        for (int g = 0; g < 10; g++, turn++) monsters_take_turns();
        // Each turn's own time is stored, because the slowest turn cannot be recovered from a
        // total.
        turn_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        turns++;
    }
    // The engine's share: the same bolts fired straight from each caster.
    const long per_turn_projections = turns ? projections / turns : 0;
    // per_turn_projections is fixed before this loop because the observer hook is still attached
    // and goes on counting the shots fired here.
    const auto start = std::chrono::steady_clock::now();
    int fired = 0;
    // Five rounds over 100 casters give 500 shots to average.
    for (int round = 0; round < 5; round++) {
        for (int i = 1; i < monster_list_size; i++) {
            if (!monster_list[i].race) continue;
            player->hp_now = player->hp_max;
            cast_projection(i, 0, monster_list[i].y, monster_list[i].x, player->pos_y, player->pos_x, 100, 10,
                            projection_flags.stop_at_creature | projection_flags.pass_target |
                                projection_flags.affect_monsters | projection_flags.affect_player,
                            0, 0);
            fired++;
        }
    }
    const double per_projection_us =
        fired ? std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / fired : 0;
    std::sort(turn_us.begin(), turn_us.end());
    double mean = 0;
    for (double t : turn_us) mean += t;
    mean = turn_us.empty() ? 0 : mean / static_cast<double>(turn_us.size());
    state.counters["casters"] = placed;
    state.counters["mean_player_turn_us"] = mean;
    state.counters["slowest_player_turn_us"] = turn_us.empty() ? 0 : turn_us.back();
    state.counters["projections_per_player_turn"] = static_cast<double>(per_turn_projections);
    // For example, 20 us per projection times 80 projections is 1600 us, which is 40 percent of a
    // 4000 us turn. It is an estimate, since the shots are timed apart from the turns.
    state.counters["cast_projection_share_pct"] =
        mean > 0 ? 100.0 * per_projection_us * static_cast<double>(per_turn_projections) / mean : 0;
    projection_observer_hook = nullptr;
    // Hooks are global and would otherwise stay in force for later benchmarks.
    player_turn_hook = saved_hook;
    free_turn_order_list();
    clear_monster_list();
}
// The fixed count yields 200 timed player turns, or 2000 game turns.
BENCHMARK(BM_player_turn_against_100_casters)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
