#pragma once
// The monster fixture plus what projection tests read: the covered grids and
// damage of the last projection (through the engine's observer), the message
// log, and the stand-in hooks put back after each test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/messages.h"
#include "state/options.h"
#include "magic/projection.h"
#include "magic/projection_hooks.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_fixture.h"
#include "player/pending_updates.h"
#include "world/view.h"

class projection_test : public monster_test {
protected:
    static inline std::vector<projection_grid> covered;
    static inline std::vector<int32_t> damage_by_distance;
    static inline int observed_calls = 0;

    void SetUp() override {
        monster_test::SetUp();
        covered.clear();
        damage_by_distance.clear();
        observed_calls = 0;
        projection_observer_hook = [](const projection_grid* g, int n, const int32_t* d) {
            if (observed_calls++ > 0) return;  // a nested projection reports after the outer one
            covered.assign(g, g + n);
            damage_by_distance.assign(d, d + PROJECTION_MAX_RADIUS + 1);
        };
        reset_projection_hooks();
        messages_in_subwindow = 1;  // many hits: no "(+)" waits for keys
        player_settings.delay_factor = 0;
        player->hp_max = player->hp_now = 1000;
        player->weight = 150;
    }

    void TearDown() override {
        projection_observer_hook = nullptr;
        reset_projection_hooks();
        messages_in_subwindow = 0;
        monster_test::TearDown();
    }

    // cast_projection, watching this call's covered grids.
    static bool cast(int caster, int radius, int sy, int sx, int ty, int tx, int damage, int kind, uint32_t flags,
                     int degrees = 0, int diameter = 0) {
        observed_calls = 0;
        covered.clear();
        return cast_projection(caster, radius, sy, sx, ty, tx, damage, kind, flags, degrees, diameter);
    }

    // The picture, with the view worked out from the player.
    void picture(const std::vector<std::string>& rows) {
        ASSERT_TRUE(make_level_from_picture(rows));
        recompute_view_and_light();
    }

    // Messages logged since the test began, oldest first.
    static std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (int age = logged_message_count() - 1; age >= 0; age--) out.emplace_back(logged_message_text(age));
        return out;
    }
    static bool said(const std::string& text) {
        for (const std::string& m : messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

    // Races 1 "kobold" and 2 "orc" of level 0, published.
    void plain_races() {
        race(1, "kobold", 'k', 0);
        race(2, "orc", 'o', 0);
        finish_races();
    }

    // A sturdy monster of the race on the grid, awake and fully visible.
    int sturdy(int race_index, int y, int x, int hp = 30000) {
        const int i = put(race_index, y, x);
        dungeon_monster* m = monster_at_slot(i);
        m->hit_points = m->max_hit_points = static_cast<int16_t>(hp);
        m->visibility = 2;
        m->distance = static_cast<uint8_t>(grid_distance(y, x, player->pos_y, player->pos_x));
        return i;
    }

    static int covered_at(int y, int x) {
        for (const projection_grid& g : covered)
            if (g.y == y && g.x == x) return g.distance;
        return -1;
    }
};
