#pragma once
// The area fixture with room for the races of the fixed numbers (602, 767
// and 768), an open lit room with the player at its centre, and every
// projection of a test recorded: its centre and the damage there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_fixture.h"
#include "data/monster_data.h"
#include "magic/projection.h"
#include "monsters/monster_list.h"
#include "world/view.h"

namespace named_effect_flags {
constexpr uint32_t BRTH_LITE = monster_flag(monster_innate_spell_names, "BRTH_LITE");
constexpr uint32_t BRTH_DARK = monster_flag(monster_innate_spell_names, "BRTH_DARK");
constexpr uint32_t MORGUL_MAGIC = monster_flag(monster_behaviour_flag_names, "MORGUL_MAGIC");
constexpr uint32_t ORC = monster_flag(monster_kind_flag_names, "ORC");
}  // namespace named_effect_flags

class named_effects_test : public area_test {
protected:
    static constexpr int MANY_RACES = 800;

    // One projection as the engine finished it.
    struct shot {
        int y, x, damage, grids;
    };
    static inline std::vector<shot> shots;

    void SetUp() override {
        area_test::SetUp();
        races.assign(MANY_RACES, monster_kind{});
        names.assign(1, '\0');
        monster_kind_list = races.data();
        size_limits.monster_races = MANY_RACES;
        allocate_monster_lists();
        race(1, "kobold", 'k', 0);
        publish_races();
        player->dungeon_level = 10;
        player->hp_max = player->hp_now = 2000;
        room();
        shots.clear();
        projection_observer_hook = [](const projection_grid* g, int n, const int32_t* d) {
            shot s{-1, -1, d[0], n};
            for (int i = 0; i < n; i++) {
                if (g[i].distance == 0) {
                    s.y = g[i].y;
                    s.x = g[i].x;
                    break;
                }
            }
            shots.push_back(s);
        };
    }

    // finish_races for every race of the larger table.
    void publish_races() {
        monster_kind_names = names.data();
        ASSERT_TRUE(build_race_alloc_table(races.data(), MANY_RACES));
        apply_monster_filter();
    }

    // A lit room of 11 x 31 floor, the player at (6, 16).
    void room() {
        empty_level(13, 33, 6, 16);
        for (int y = 0; y < level_rows(); y++)
            for (int x = 0; x < level_columns(); x++) cave_info[y][x] |= cave_flags.glowing;
        recompute_view_and_light();
    }

    // A sleeping monster of the race, seen by the player, with these hit points.
    int sleeper(int race_index, int y, int x, int hp = 1000) {
        const int i = sturdy(race_index, y, x, hp);
        monster_at_slot(i)->sleep = 50;
        return i;
    }

    static const shot* shot_at(int y, int x) {
        for (const shot& s : shots)
            if (s.y == y && s.x == x) return &s;
        return nullptr;
    }
};
