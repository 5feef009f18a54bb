/*
 * Ranks the monster races the character has killed and builds both the score and a "Slayer of"
 * title from the best one. The score weighs that kill against the skill points invested, so the
 * same kill is worth more to a character with fewer skills. Computing it also raises
 * player->best_score, so asking for the score changes the player record.
 */
#include "player/score.h"

#include <cstring>

#include "core/format.h"
#include "core/numeric.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/options.h"
#include "state/monster_list.h"
#include "state/player_record.h"
#include "player/skills.h"

namespace {
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t PLAYER_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");
constexpr int FINAL_FOE = 768;
constexpr int FIRST_FINAL_FOE = 767;
}  // namespace

// Returns a race index, or 0 when nothing qualifies or the lists are not loaded, so callers must
// test for 0 before using it.
int best_slain_monster(bool uniques_only) {
    if (!monster_kind_list || !monster_memory_list) return 0;
    int unique = 0, other = 0;
    int unique_level = 0, other_level = -1;
    bool final_foe = false, first_final_foe = false;
    for (int r = 1; r < size_limits.monster_races; r++) {
        const monster_kind& k = monster_kind_list[r];
        if (monster_memory_list[r].kills <= 0 || (k.behaviour_flags & PLAYER_GHOST)) continue;
        if (k.gen_flags & UNIQUE) {
            if (r == FINAL_FOE) final_foe = true;
            if (r == FIRST_FINAL_FOE) first_final_foe = true;
            // The strict comparison keeps the lowest index among equal levels.
            if (unique == 0 || k.level > unique_level) {
                unique = r;
                unique_level = k.level;
            }
        } else if (!uniques_only && k.default_char != 0 && !std::strchr("abcijlmrtwF", k.default_char)) {
            if (other == 0 || k.level > other_level) {
                other = r;
                other_level = k.level;
            }
        }
    }
    if (final_foe) return FINAL_FOE;
    if (first_final_foe) return FIRST_FINAL_FOE;
    // An ordinary kill must beat the best unique by 6 levels: against a level 20 unique, level 25
    // loses and level 26 wins. With no unique slain the bar is level 6.
    if (other != 0 && other_level >= unique_level + 6) return other;
    return unique;
}

int32_t total_points() {
    // Starting at 50 keeps a character with few skills from dividing by almost nothing.
    int64_t d = 50;
    for (int s = 0; s < DEFINED_SKILL_COUNT; s++) {
        if (skill_table[s].cost == 0 || player->skills[s].max == 0) continue;
        int32_t v = skill_table[s].cost * player->skills[s].max;
        related_skill_costs(s, &v, 3);
        d += v;
    }
    int64_t a = 0;
    int k = best_slain_monster(true);
    if (k != 0) {
        // 64-bit arithmetic leaves room for the squared level times the multiplier. A level 40
        // unique gives 1600 * 2500 = 4000000, or 80000 when d is 50.
        const int64_t level = monster_kind_list[k].level;
        a = level * level * (k == FINAL_FOE ? 5000 : k == FIRST_FINAL_FOE ? 3750 : 2500);
    } else if ((k = best_slain_monster(false)) != 0) {
        const int64_t level = monster_kind_list[k].level;
        a = level * level * 1000;
    }
    a = a / (d > 0 ? d : 1);
    // Gold spent below the starting purse gives nothing rather than a root of a negative.
    const int64_t gained = int64_t{player->gold} - player->gold_at_birth;
    a += integer_sqrt(static_cast<int32_t>(gained > 0 ? gained / 1000 : 0));

    // Bonuses are taken from this fixed base, so they add up and do not compound: 1000 with no
    // stores and no return stair becomes 1200.
    const int64_t base = a;
    if (player->character_mode == CHARACTER_MODE_IRONMAN) {
        a += base * 4 / 10;
    } else {
        if (option_on(option_id::birth_no_stores)) a += base * 3 / 20;
        if (option_on(option_id::birth_no_return_stair)) a += base / 20;
    }
    if (option_on(option_id::birth_no_artifacts)) a += base / 10;
    if (option_on(option_id::birth_smart_cheat)) a += base * 7 / 100;

    // These cuts apply to the running total, bonuses included, so they do compound.
    if (player->race == 7 || player->race == 8) a = a * 4 / 5;
    if (option_on(option_id::cheat_know)) a = a * 2 / 3;
    if (a > INT32_MAX) a = INT32_MAX;
    // The result is a high-water mark: a later, lower total leaves the stored score as it was.
    if (a > player->best_score) player->best_score = static_cast<int32_t>(a);
    return player->best_score;
}

bool format_slayer_title(char* buffer, size_t size, bool on_two_lines) {
    // Cleared first so that a false return still leaves an empty string.
    if (size > 0) buffer[0] = '\0';
    const int k = best_slain_monster(false);
    if (k == 0) return false;
    const monster_kind& m = monster_kind_list[k];
    const char* name = monster_kind_names ? monster_kind_names + m.name : "";
    const char sep = on_two_lines ? '\n' : ' ';
    if (m.gen_flags & UNIQUE) format_bounded(buffer, size, "Slayer of%c%s", sep, name);
    else format_bounded(buffer, size, "Slayer of a level %d%c%s", static_cast<int>(m.level), sep, name);
    return true;
}
