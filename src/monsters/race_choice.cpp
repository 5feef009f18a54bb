/*
 * Draws monster races at random from the allocation table, using weights built in stages.
 * apply_monster_filter copies base_prob into filtered_prob where the installed filter agrees, and
 * a pick then derives final_prob from filtered_prob for its own level range. Both pickers write
 * the same final_prob column and hand its sum to draw_weighted_race, so a draw must follow
 * directly on the pass that produced its total. Race 0 stands for no race throughout.
 */
#include "monsters/race_choice.h"

#include <algorithm>

#include "core/random.h"
#include "state/alloc_tables.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "objects/quest_lookup.h"
#include "state/player_record.h"

race_filter_fn race_alloc_filter = nullptr;
int16_t race_alloc_cached_level = -1;
race_filter_fn race_alloc_cached_filter = nullptr;
int32_t race_alloc_total = 0;
int32_t spawn_open_space = 0;

static constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
static constexpr uint32_t FORCE_DEPTH = monster_flag(monster_gen_flag_names, "FORCE_DEPTH");
static constexpr uint32_t FRIEND = monster_flag(monster_gen_flag_names, "FRIEND");
static constexpr uint32_t FRIENDS = monster_flag(monster_gen_flag_names, "FRIENDS");
static constexpr uint32_t ESCORT = monster_flag(monster_gen_flag_names, "ESCORT");
static constexpr uint32_t ESCORTS = monster_flag(monster_gen_flag_names, "ESCORTS");

// Gives null for race 0 as well as for numbers out of range, so callers can pass a table entry or
// a "none" result without checking it first.
static const monster_kind* race_of(int race) {
    if (!monster_kind_list || race <= 0 || race >= size_limits.monster_races) return nullptr;
    return &monster_kind_list[race];
}

int16_t current_quest_race() {
    const int q = quest_slot_at_depth(player->dungeon_level);
    // Slot 0 means that no quest lies at this depth, so it is turned into race 0 before the list
    // is indexed.
    if (!q || !quest_list) return 0;
    return quest_list[q].race;
}

void invalidate_race_alloc_cache() { race_alloc_cached_level = -1; }

void apply_monster_filter() {
    for (int i = 0; i < race_alloc_count; i++) {
        race_alloc_entry& e = race_alloc_table[i];
        e.filtered_prob = (!race_alloc_filter || race_alloc_filter(e.race)) ? e.base_prob : 0;
    }
    invalidate_race_alloc_cache();
}

// The weights for one level. They depend on the filter, the player's depth,
// the open space and every unique's population and limit, so they are
// recomputed on every request: a cached table could offer a unique that was
// just placed, or a group race to a one-grid pocket.
static int32_t compute_final_weights(int level, int two_thirds, int one_third) {
    const bool town = player->dungeon_level == 0;
    int32_t total = 0;
    for (int i = 0; i < race_alloc_count; i++) {
        race_alloc_entry& e = race_alloc_table[i];
        e.final_prob = 0;
        if (!e.filtered_prob || e.level > level) continue;
        // The town takes level 0 entries and nothing else; the dungeon takes everything but those.
        if (town ? e.level != 0 : e.level == 0) continue;
        const monster_kind* r = race_of(e.race);
        if (!r) continue;
        if ((r->gen_flags & UNIQUE) && r->population >= r->population_limit) continue;
        // Compared with the player's real depth and not with the level asked for, so an
        // out-of-depth boost cannot bring such a race up early.
        if ((r->gen_flags & FORCE_DEPTH) && r->level > player->dungeon_level) continue;
        // An open space of 0 switches these tests off. At 1 both groups of flags are refused, at 2
        // just FRIENDS, ESCORTS and 'Q', and at 3 neither.
        if (spawn_open_space) {
            if (((r->gen_flags & (FRIENDS | ESCORTS)) || r->default_char == 'Q') && spawn_open_space <= 2) continue;
            if ((r->gen_flags & (FRIEND | ESCORT)) && spawn_open_space < 2) continue;
        }
        int weight = e.filtered_prob;
        // For level 30 the bounds are 10 and 20: entries of level 1 to 9 drop out, 10 to 19 keep a
        // quarter and 20 upwards keep full weight. The division truncates, so a weight below 4 in
        // the middle band also becomes 0.
        if (e.level < one_third) {
            weight = 0;
        } else if (e.level < two_thirds) {
            weight /= 4;
        }
        e.final_prob = static_cast<uint8_t>(weight);
        total += weight;
    }
    return total;
}

static int16_t draw_weighted_race(int32_t total) {
    // The total must be positive and equal to the sum of final_prob. With weights 3, 0 and 5,
    // values 0 to 2 take the first entry and 3 to 7 the third; a zero weight cannot match.
    int32_t value = random_below(total);
    for (int i = 0; i < race_alloc_count; i++) {
        const race_alloc_entry& e = race_alloc_table[i];
        if (value < e.final_prob) return e.race;
        value -= e.final_prob;
    }
    return 0;
}

// Out of depth: the level / 10 randomly rounded, plus 1, at most 5.
static int depth_boost(int level) { return std::min(5, divide_random_round(level, 10) + 1); }

int16_t pick_monster_race(int level) {
    if (!race_alloc_table || race_alloc_count <= 0) return 0;
    // Taken before any boost, so a lucky deep roll widens the range upwards without shutting out
    // the races usual for the requested level.
    const int two_thirds = level * 2 / 3;
    const int one_third = level / 3;
    if (player->dungeon_level != 0) {
        const int luck = std::clamp<int>(player->luck, 0, 100);
        // Luck 0 gives 25 - 22 = 3, luck 50 gives 14 and luck 100 gives 25, so each boost below
        // comes once in 3 to once in 25 picks.
        const int denominator = 25 - 25 * (100 - luck) / 110;
        if (random_below(denominator) == 0) level += depth_boost(level);
        // Rolled separately, and it works from the level the first boost may already have raised.
        if (random_below(denominator) == 0) level += depth_boost(level);
    }
    race_alloc_cached_level = static_cast<int16_t>(std::clamp(level, -1, static_cast<int>(INT16_MAX)));
    race_alloc_cached_filter = race_alloc_filter;
    for (int attempt = 0; attempt < 5; attempt++) {
        // Each retry reaches 3 levels deeper while the lower bands stay put: level 10 tries 10,
        // 13, 16, 19 and 22.
        race_alloc_total = compute_final_weights(level + 3 * attempt, two_thirds, one_third);
        if (race_alloc_total > 0) return draw_weighted_race(race_alloc_total);
    }
    return 0;
}

int16_t pick_polymorph_race(int race) {
    const monster_kind* old = race_of(race);
    if (!old || !race_alloc_table) return static_cast<int16_t>(race);
    const int quest_race = current_quest_race();
    // Uniques and the current quest's race keep their shape.
    if ((old->gen_flags & UNIQUE) || race == quest_race) return static_cast<int16_t>(race);

    const int level = old->level;
    // An old level of 20 gives 15 to 25, with inner bounds 17 and 22. Entries of level 15, 16 and
    // 23 to 25 are quartered below. The floor of 1 keeps town races out.
    const int low = std::max(1, level - level / 5 - 1);
    const int high = std::min(128, level + level / 5 + 1);
    const int inner_low = (level + low) / 2;
    const int inner_high = (level + high) / 2;

    // The loop overwrites final_prob with weights of its own, so the recorded level no longer
    // describes the column.
    invalidate_race_alloc_cache();
    int32_t total = 0;
    for (int i = 0; i < race_alloc_count; i++) {
        race_alloc_entry& e = race_alloc_table[i];
        e.final_prob = 0;
        const monster_kind* r = race_of(e.race);
        if (!r || !e.filtered_prob || e.level < low || e.level > high) continue;
        if (e.race == race || e.race == quest_race || (r->gen_flags & UNIQUE)) continue;
        if ((r->gen_flags & FORCE_DEPTH) && r->level > player->dungeon_level) continue;
        int weight = e.filtered_prob;
        if (e.level < inner_low) weight /= 4;
        if (e.level > inner_high) weight /= 4;
        // Multiplies with the level penalty: a weight of 100 near the edge of the range and with
        // another symbol goes 100, 25, 6.
        if (r->default_char != old->default_char) weight /= 4;
        e.final_prob = static_cast<uint8_t>(weight);
        total += weight;
    }
    race_alloc_total = total;
    if (total == 0) return static_cast<int16_t>(race);
    return draw_weighted_race(total);
}
