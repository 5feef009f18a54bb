/*
 * Times three melee exchanges: the player's round, a kill with its drop, and a monster's attack.
 * Each benchmark first calls set_up_room, which builds the room, the race table and the player
 * once and keeps them in globals, then clears the monster list and places its target with
 * put_brute. The player stands at row 5, column 5 and the brute beside him at column 6. Because
 * that state is shared, every loop puts back what its blows change, so that one pass costs much
 * the same as the next.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/strings.h"
#include "state/alloc_tables.h"
#include "data/datafile.h"
#include "data/object_data.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "player/combat_rolls.h"
#include "game/melee.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_list.h"
#include "monsters/monster_melee.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"

// Melee both ways against a fixture race in a small lit room: six-blow
// rounds with criticals and a slay, kills that drop treasure, and a
// monster's four blows against a sturdy player. Messages are not logged
// (no game in progress), so the figures are the arithmetic alone.

namespace fs = std::filesystem;

namespace {

// Backs monster_kind_list, which holds a raw pointer into this vector. Resizing it after
// set_up_room has run would leave that pointer dangling.
std::vector<monster_kind> bench_races;
std::string bench_names;

// Returns false when the edit files are absent or no temporary directory can be made. The ready
// flag is set only at the very end, so a failed call is tried again by the next benchmark.
bool set_up_room() {
    static bool ready = false;
    if (ready) return true;
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / "terrain.txt")) return false;
    // mkdtemp replaces the six X characters in place, so the path must sit in a writable string.
    // Derived data goes to that fresh directory while the text files are read from lib/edit.
    std::string pattern = (fs::temp_directory_path() / "quelmire-melee-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    lib_dir_edit = string_duplicate(edit.c_str());
    lib_dir_data = string_duplicate(pattern.c_str());
    data_file_message_hook = [](const char*) {};
    load_limits_file();
    load_terrain_file();
    load_object_file();
    load_artifact_file();
    load_ego_item_file();
    load_flavor_file();
    // Sized by limits read from file, so load_limits_file has to come first; the ego table also
    // needs the ego items already loaded.
    allocate_kind_tables(size_limits.object_kinds);
    build_ego_alloc_table(ego_item_list, size_limits.ego_items);
    // Brings the race limit down to the length of bench_races, so loops bounded by it stay inside
    // the eight entries. Only entry 1 is filled in.
    size_limits.monster_races = 8;
    bench_races.assign(8, monster_kind{});
    // Names are offsets into one block of characters. Offset 0 holds a lone terminator, so "orc
    // brute" begins at offset 1, the value stored in r.name.
    bench_names = std::string(1, '\0') + "orc brute" + '\0';
    monster_kind& r = bench_races[1];
    r.name = 1;
    r.default_char = r.char_ = 'o';
    r.level = 20;
    r.armour = 30;
    r.experience = 40;
    r.speed = 110;
    r.kind_flags = monster_flag(monster_kind_flag_names, "ORC");
    r.gen_flags = monster_flag(monster_gen_flag_names, "DROP_4D2") | monster_flag(monster_gen_flag_names, "DROP_GOOD");
    r.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 2, 8};
    r.blows[1] = {blow_method("HIT"), blow_effect("WOUND"), 2, 8};
    r.blows[2] = {blow_method("BITE"), blow_effect("POISON"), 1, 8};
    r.blows[3] = {blow_method("CLAW"), blow_effect("HURT"), 1, 10};
    monster_kind_list = bench_races.data();
    monster_kind_names = bench_names.data();
    allocate_level_storage();
    allocate_object_list();
    allocate_monster_lists();
    level_width = 20;
    level_height = 10;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const bool edge = !grid_in_interior(y, x);
            cave_feat[y][x] = edge ? feat.permanent_wall : feat.floor;
            cave_info[y][x] = static_cast<uint16_t>(cave_flags.glowing | cave_flags.in_view | cave_flags.seen |
                                                    (edge ? 0 : cave_flags.transparent));
        }
    }
    *player = player_record{};
    player->luck = 100;
    player->dungeon_level = 20;
    player->power = 30;
    player->pos_y = 5;
    player->pos_x = 5;
    // Marks the player's own grid; 0 means an empty grid in this table.
    cave_monster_index[5][5] = -1;
    level_is_live = 1;
    game_in_progress = 0;
    // A fixed seed, set after all the loading, gives every run the same sequence of rolls.
    rng_seed_table(77);
    rng_quick_mode = 0;
    ready = true;
    return true;
}

// Places a fresh brute next to the player and returns its slot. Its grid must be empty, so callers
// clear the list or kill the previous brute first.
int put_brute() {
    dungeon_monster m{};
    m.race = 1;
    m.hit_points = m.max_hit_points = 30000;
    m.visibility = 2;
    m.distance = 1;
    m.speed = 110;
    return place_monster_copy(5, 6, m);
}

void arm_player() {
    object_entry& w = inventory[inventory_slot.weapon];
    w = object_entry{};
    // Stops at the first sword kind, because the condition also tests w.k_idx. Kind 0 is skipped,
    // as zero stands for no kind here.
    for (int k = 1; k < size_limits.object_kinds && !w.k_idx; k++)
        if (object_kind_list[k].tval == tval.sword) w.k_idx = static_cast<int16_t>(k);
    w.tval = tval.sword;
    w.dice_count = 2;
    w.dice_sides = 5;
    w.quantity = 1;
    // Pairs with the ORC flag that set_up_room gives the race, so the slay applies.
    w.flags1 = object_flags1.SLAY_ORC;
    player->blows_per_round = 6;
    player->ability_melee = 150;
    player->deadliness_bonus = 20;
}

}  // namespace

static void BM_melee_round_six_blows(benchmark::State& state) {
    if (!set_up_room()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    clear_monster_list();
    arm_player();
    const int index = put_brute();
    for (auto _ : state) {
        player->command_energy = 100;
        attack_monster_at(5, 6);
        dungeon_monster* m = monster_at_slot(index);
        // Heals the brute after each round. Otherwise damage would add up across passes until it
        // died and the slot no longer held a target.
        m->hit_points = m->max_hit_points;
        m->fear = 0;
        m->stun = m->confusion = 0;
    }
}
BENCHMARK(BM_melee_round_six_blows)->Unit(benchmark::kMicrosecond);

static void BM_kill_with_treasure(benchmark::State& state) {
    if (!set_up_room()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    clear_monster_list();
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the last kill's treasure and places a new victim off the clock, so piles do not
        // grow from pass to pass.
        remove_all_objects();
        const int index = put_brute();
        state.ResumeTiming();
        bool fear = false;
        // 40000 damage against 30000 hit points kills in one call.
        damage_monster(index, -1, 40000, &fear, nullptr);
    }
}
BENCHMARK(BM_kill_with_treasure)->Unit(benchmark::kMicrosecond);

static void BM_monster_four_blows(benchmark::State& state) {
    if (!set_up_room()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    clear_monster_list();
    const int index = put_brute();
    for (auto _ : state) {
        // Undoes the last attack's damage and lasting effects, so they cannot build up over many
        // passes.
        player->hp_now = player->hp_max = 30000;
        player->dead = 0;
        player->counter_cut = player->counter_stun = player->counter_poisoned = 0;
        monster_melee_attack(monster_at_slot(index), 5, 5);
    }
}
BENCHMARK(BM_monster_four_blows)->Unit(benchmark::kMicrosecond);
