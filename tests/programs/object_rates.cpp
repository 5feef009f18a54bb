// Measures what object creation makes over the shipped data: the cursed share
// of the objects lying on generated levels, and of objects made directly for a
// depth, by kind of object. A measuring tool, not a test.
//
//   object_rates [--levels N] [--objects N] DEPTH...
//
// For each depth it builds N levels (default 200) from fixed seeds and counts
// the objects on their floors (gold and what monsters carry left out), then
// makes N objects (default 20000) the way level building does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/format.h"
#include "core/random.h"
#include "core/strings.h"
#include "game/init.h"
#include "data/limits.h"
#include "data/object_data.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "monsters/monster_list.h"
#include "monsters/race_choice.h"
#include "objects/creation.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "platform/display.h"
#include "state/player_record.h"
#include "world/gen_driver.h"
#include "world/generate.h"
#include "state/level_storage.h"
#include "world/trap_list.h"

namespace {

// Samples object generation depth by depth and prints how many results carry a light curse, split
// by kind of object. After the arguments are parsed and the game data is loaded, the artifact
// table is copied once as a baseline. For each depth, build_level makes levels from fixed seeds
// and their floor objects are counted, then a second loop creates objects directly. Both loops
// sort objects with group_of, count them in tallies and print through report. They work on global
// game state, so the player, options, artifacts and random seed are set again before each level
// and each direct batch.
struct tally {
    long made = 0;
    long cursed = 0;
    void add(bool c) {
        made++;
        cursed += c ? 1 : 0;
    }
    // The test on made avoids dividing by zero for an empty tally; 3 cursed out of 40 gives 7.5.
    double percent() const { return made ? 100.0 * static_cast<double>(cursed) / static_cast<double>(made) : 0.0; }
};

// This one bit decides; no other flag or field of the object is looked at.
bool is_cursed(const object_entry& o) { return (o.flags3 & object_flags3.LIGHT_CURSE) != 0; }

// The groups the report shows.
enum group { ALL, CONSUMABLE, LIGHT, MELEE, ARMOUR, JEWELLERY, OTHER, GROUPS };
// Indexed by the group enum, so the order must match it; a group added without a name here would
// hand printf a null pointer.
const char* group_names[GROUPS] = {"all", "potion/scroll/food", "light", "melee weapon", "armour", "jewellery",
                                   "other"};

// The first match wins. ALL is never returned, so callers add each object to ALL themselves.
int group_of(const object_entry& o) {
    const int t = o.tval;
    if (t == tval.potion || t == tval.scroll || t == tval.food) return CONSUMABLE;
    if (t == tval.light) return LIGHT;
    if (tval_is_weapon(t)) return MELEE;
    if (tval_is_armour(t)) return ARMOUR;
    if (tval_is_jewellery(t)) return JEWELLERY;
    return OTHER;
}

std::vector<artifact_record> artifacts_at_start;

// The player record is overwritten first because luck and depth are written into it afterwards.
// Seeding comes right before make_level, so none of the resets can use up numbers from the seeded
// sequence.
void build_level(int depth, uint32_t seed) {
    *player = player_record{};
    set_option_defaults();
    wipe_trap_list();
    remove_all_objects();
    clear_monster_list();
    // Every level may find the artifacts again.
    std::copy(artifacts_at_start.begin(), artifacts_at_start.end(), artifact_list);
    // Clears the full storage and not just the last level's area, because these indices point into
    // the object and monster lists emptied above.
    for (int y = 0; y < LEVEL_MAX_ROWS; y++)
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            cave_monster_index[y][x] = 0;
            grid_pile_index[y][x] = 0;
        }
    invalidate_race_alloc_cache();
    // Depths on the command line run from 1 to 127, so -1 can match none of them.
    kind_cache_depth = -1;
    player->luck = 100;  // as a new character has it
    player->dungeon_level = static_cast<int16_t>(depth);
    turn = 1;
    rng_quick_mode = 0;
    rng_index = 0;
    rng_seed_table(seed);
    make_level();
}

void report(const char* what, const tally (&t)[GROUPS]) {
    for (int g = 0; g < GROUPS; g++) {
        if (!t[g].made) continue;
        std::printf("  %-8s %-20s %7ld made %6ld cursed %6.2f%%\n", what, group_names[g], t[g].made, t[g].cursed,
                    t[g].percent());
    }
}

int usage() {
    std::fprintf(stderr, "usage: object_rates [--levels N] [--objects N] DEPTH...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long levels = 200, objects = 20000;
    std::vector<int> depths;
    for (int i = 1; i < argc; i++) {
        char* end = nullptr;
        if ((!std::strcmp(argv[i], "--levels") || !std::strcmp(argv[i], "--objects")) && i + 1 < argc) {
            const long v = std::strtol(argv[i + 1], &end, 10);
            // Rejects trailing characters such as "20x". An option given last without a value
            // skips this branch and fails the depth parse below, which also ends in usage.
            if (*end || v < 0 || v > 10000000) return usage();
            (argv[i][2] == 'l' ? levels : objects) = v;
            i++;
            continue;
        }
        const long d = std::strtol(argv[i], &end, 10);
        if (!argv[i][0] || *end || d < 1 || d > 127) return usage();
        depths.push_back(static_cast<int>(d));
    }
    if (depths.empty()) return usage();

    // The final 0 keeps a value already set in the environment, so the caller can still choose
    // another back end.
    setenv("QUELMIRE_MACHINE", "headless", 0);
    const char* lib = std::getenv("Quelmire_PATH");
    char path[1024];
    format_bounded(path, sizeof path, "%s/", lib ? lib : "./lib");
    set_lib_paths(path);
    char name[] = "object_rates";
    char* display_argv[] = {name, nullptr};
    if (init_dos_display(1, display_argv) != 0) quit_with("no display");
    game_data_init();
    if (!object_list) allocate_object_list();
    // Must follow game_data_init and precede the first level, since this copy is what every later
    // reset restores.
    artifacts_at_start.assign(artifact_list, artifact_list + size_limits.artifacts);

    for (int depth : depths) {
        std::printf("depth %d\n", depth);
        tally floor[GROUPS];
        for (long n = 0; n < levels; n++) {
            // Seeds start at 5000 for every depth, so the default 200 levels use 5000 to 5199.
            build_level(depth, 5000u + static_cast<uint32_t>(n));
            for (int i = 1; i < object_list_size; i++) {
                const object_entry& o = object_list[i];
                // Skips unused slots, objects with a holder, and gold.
                if (o.k_idx <= 0 || o.holder != 0 || o.tval == tval.gold) continue;
                floor[ALL].add(is_cursed(o));
                floor[group_of(o)].add(is_cursed(o));
            }
        }
        report("floor", floor);

        // Objects made as level building makes them.
        *player = player_record{};
        set_option_defaults();
        std::copy(artifacts_at_start.begin(), artifacts_at_start.end(), artifact_list);
        player->luck = 100;
        player->dungeon_level = static_cast<int16_t>(depth);
        object_depth = static_cast<int16_t>(depth);
        level_is_live = 0;
        rng_quick_mode = 0;
        rng_seed_table(9000u + static_cast<uint32_t>(depth));
        tally made[GROUPS];
        for (long n = 0; n < objects; n++) {
            object_entry o{};
            // Failed attempts are not counted, so the total may be lower than the number asked
            // for.
            if (!create_object_for_depth(&o, false, false, false)) continue;
            made[ALL].add(is_cursed(o));
            made[group_of(o)].add(is_cursed(o));
            // Frees the artifact at once so that later objects in the batch can be the same one.
            if (o.artifact_idx) artifact_list[o.artifact_idx].created = 0;
        }
        level_is_live = 1;
        report("created", made);
    }
    close_dos_display();
    return 0;
}
