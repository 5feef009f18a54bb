// The launchers: ranges, radii, source diameters and who stops a shot; the
// player forms' aiming; the multi-shot launchers.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/melee_hooks.h"
#include "magic/launchers.h"
#include "projection_fixture.h"
#include "world/targets.h"

namespace {

// An open cave of h rows and w columns inside a wall, the player at (py, px).
std::vector<std::string> open_cave(int h, int w, int py = 1, int px = 1) {
    std::vector<std::string> rows;
    rows.emplace_back(static_cast<size_t>(w), '#');
    for (int y = 1; y < h - 1; y++) rows.push_back("#" + std::string(static_cast<size_t>(w - 2), '.') + "#");
    rows.emplace_back(static_cast<size_t>(w), '#');
    rows[static_cast<size_t>(py)][static_cast<size_t>(px)] = '@';
    return rows;
}

class launchers : public projection_test {
protected:
    // Every projection, with the delay factor it ran under; covered and
    // damage_by_distance hold the last one.
    static inline int shots = 0;
    static inline std::vector<int> delays_seen;

    void SetUp() override {
        projection_test::SetUp();
        count_every_projection();
    }

    static void count_every_projection() {
        shots = 0;
        delays_seen.clear();
        projection_observer_hook = [](const projection_grid* g, int n, const int32_t* d) {
            shots++;
            delays_seen.push_back(player_settings.delay_factor);
            covered.assign(g, g + n);
            damage_by_distance.assign(d, d + PROJECTION_MAX_RADIUS + 1);
        };
    }

    // The grid of the one entry at distance 0 (the bolt's last grid, a ball's centre).
    static projection_grid centre_of_covered() {
        projection_grid c{0, 0, 255};
        int found = 0;
        for (const projection_grid& g : covered)
            if (g.distance == 0) {
                c = g;
                found++;
            }
        EXPECT_EQ(found, 1);
        return c;
    }

    static void grid_target(int y, int x) {
        player->target_kind = 1;
        player->target_monster = 0;
        player->target_y = static_cast<int16_t>(y);
        player->target_x = static_cast<int16_t>(x);
    }
};

TEST_F(launchers, BoltAndBeamRangesOutsideOneToTwentyTravelTwenty) {
    picture(open_cave(3, 30));
    struct row {
        int range;
        int travelled;
    };
    for (const row r : {row{0, 20}, row{25, 20}, row{-3, 20}, row{1, 1}, row{7, 7}, row{20, 20}}) {
        send_bolt(-1, r.range, 1, 1, 1, 3, 10, projection_kind.fire, 0);
        ASSERT_EQ(covered.size(), 1u) << r.range;  // a bolt lists only where it ends
        EXPECT_EQ(covered[0].x - 1, r.travelled) << r.range;

        send_beam(-1, r.range, 1, 1, 1, 3, 10, projection_kind.fire, 0);
        EXPECT_EQ(covered.size(), static_cast<size_t>(r.travelled)) << r.range;
    }
    // The caller's flags join the launcher's: a bolt with the beam bit lists its whole path.
    send_bolt(-1, 6, 1, 1, 1, 3, 10, projection_kind.fire, projection_flags.beam);
    EXPECT_EQ(covered.size(), 6u);
}

TEST_F(launchers, EveryCasterButThePlayerEndangersThePlayer) {
    picture(open_cave(9, 9, 4, 4));
    struct row {
        int caster;
        bool hurts;
    };
    for (const row r : {row{-1, false}, row{0, true}}) {
        player->hp_now = 1000;
        burst_at_grid(r.caster, 1, 4, 4, 50, projection_kind.shards);
        EXPECT_EQ(player->hp_now < 1000, r.hurts) << r.caster;
        player->hp_now = 1000;
        send_ball(r.caster, 1, 4, 1, 4, 4, 50, projection_kind.shards, 0, 0);
        EXPECT_EQ(player->hp_now < 1000, r.hurts) << r.caster;
    }
    // A grid strike reaches the player whoever casts it.
    player->hp_now = 1000;
    strike_grid_area(-1, 0, 4, 4, 50, projection_kind.shards);
    EXPECT_LT(player->hp_now, 1000);
}

TEST_F(launchers, PlayerBallStopsAtTheFirstMonsterUnlessAimedAtTheTarget) {
    plain_races();
    picture({
        "##############",
        "#@...........#",
        "##############",
    });
    sturdy(1, 1, 4);
    sturdy(2, 1, 9);

    // By direction, with or without a target elsewhere: the first monster.
    player_ball(projection_kind.fire, 6, 30, 0);
    EXPECT_EQ(centre_of_covered().x, 4);
    grid_target(1, 9);
    player_ball(projection_kind.fire, 6, 30, 0);
    EXPECT_EQ(centre_of_covered().x, 4);
    // At the target: over the first monster to the target.
    player_ball(projection_kind.fire, 5, 30, 0);
    EXPECT_EQ(centre_of_covered().x, 9);
    // At another grid while a target is set: stops again.
    send_ball(-1, 0, 1, 1, 1, 11, 30, projection_kind.fire, 0, 0);
    EXPECT_EQ(centre_of_covered().x, 4);
    // A ragged blast follows the same rule.
    player_ragged_blast(projection_kind.fire, 6, 30, 0);
    EXPECT_EQ(centre_of_covered().x, 4);
    // A monster's ball flies over creatures to its target.
    send_ball(0, 0, 1, 1, 1, 11, 30, projection_kind.fire, 0, 0);
    EXPECT_EQ(centre_of_covered().x, 11);
}

TEST_F(launchers, ArcWidthChoosesTheSourceDiameter) {
    picture(open_cave(21, 21, 10, 10));
    constexpr int radius = 8, damage = 100;
    struct row {
        int degrees;
        int diameter;  // 0: the plain fall-off
    };
    for (const row r : {row{5, 10 * radius}, row{9, 10 * radius}, row{10, 180}, row{45, 40}, row{89, 20},
                        row{90, 20}, row{359, 20}, row{360, 0}, row{0, 0}}) {
        player_arc(projection_kind.fire, 6, damage, radius, r.degrees);
        ASSERT_EQ(damage_by_distance.size(), 21u);
        for (int d = 1; d <= radius; d++) {
            const int expected =
                r.diameter ? std::min(damage, r.diameter * damage / (10 * (d + 1))) : (damage + d) / (d + 1);
            EXPECT_EQ(damage_by_distance[static_cast<size_t>(d)], expected) << r.degrees << " at " << d;
        }
    }
    // A narrow arc's diameter follows the radius in force (at most 20), never a wrapped byte.
    player_arc(projection_kind.fire, 6, damage, 30, 5);
    EXPECT_EQ(damage_by_distance[19], std::min(damage, 200 * damage / (10 * 20)));
}

TEST_F(launchers, FullCircleArcIsABallThatStopsAtCreatures) {
    plain_races();
    picture({
        "##############",
        "#@...........#",
        "##############",
    });
    sturdy(1, 1, 5);
    player_arc(projection_kind.fire, 6, 30, 1, 360);
    EXPECT_EQ(centre_of_covered().x, 5);
    // A narrower arc opens from the caster's own grid.
    player_arc(projection_kind.fire, 6, 30, 1, 120);
    EXPECT_EQ(covered_at(1, 1), 0);
    EXPECT_EQ(covered_at(1, 5), -1);
    // Width 0 is a beam down the corridor, through the monster.
    player_arc(projection_kind.fire, 6, 30, 10, 0);
    EXPECT_EQ(covered.size(), 10u);
    EXPECT_EQ(covered_at(1, 5), 0);
}

TEST_F(launchers, BurstAtGridKeepsFullDamageOneGridOut) {
    picture(open_cave(9, 9));
    burst_at_grid(0, 2, 4, 4, 100, projection_kind.fire);
    ASSERT_EQ(damage_by_distance.size(), 21u);
    EXPECT_EQ(damage_by_distance[0], 100);
    EXPECT_EQ(damage_by_distance[1], 100);
    EXPECT_EQ(damage_by_distance[2], 66);
    EXPECT_EQ(damage_by_distance[3], 0);
    EXPECT_EQ(covered_at(4, 4), 0);
    // The radius never exceeds 9.
    picture(open_cave(30, 30, 15, 15));
    burst_at_grid(0, 15, 15, 15, 100, projection_kind.fire);
    EXPECT_GT(damage_by_distance[9], 0);
    EXPECT_EQ(damage_by_distance[10], 0);
    // The player's sized ball: diameter 10 x radius + 10.
    grid_target(15, 15);
    player_ball_sized(projection_kind.fire, 5, 100, 3);
    for (int d = 0; d <= 3; d++) EXPECT_EQ(damage_by_distance[static_cast<size_t>(d)], 100) << d;
    player_ball(projection_kind.fire, 5, 100, 3);
    EXPECT_EQ(damage_by_distance[3], (100 + 3) / 4);
}

TEST_F(launchers, AimDirectionTarget) {
    picture(open_cave(9, 9));
    struct row {
        int direction;
        bool target;
        int ty, tx;
    };
    for (const row r : {row{6, false, 4, 24}, row{1, false, 24, -16}, row{8, true, -16, 4}, row{5, false, 4, 4},
                        row{5, true, 2, 7}}) {
        if (r.target) grid_target(2, 7);
        else player->target_kind = 0;
        int ty = -99, tx = -99;
        aim_direction_target(r.direction, 4, 4, &ty, &tx);
        EXPECT_EQ(ty, r.ty) << r.direction << r.target;
        EXPECT_EQ(tx, r.tx) << r.direction << r.target;
    }
}

TEST_F(launchers, PlayerBoltOrBeamForms) {
    picture(open_cave(3, 30));
    player_bolt_or_beam(100, projection_kind.fire, 6, 10);
    EXPECT_EQ(covered.size(), 20u);
    player_bolt_or_beam(0, projection_kind.fire, 6, 10);
    EXPECT_EQ(covered.size(), 1u);
    player_bolt_or_beam_by_flag(projection_kind.fire, 6, 10, 8, projection_flags.beam);
    EXPECT_EQ(covered.size(), 8u);
    player_bolt_or_beam_by_flag(projection_kind.fire, 6, 10, 8, 0);
    ASSERT_EQ(covered.size(), 1u);
    EXPECT_EQ(covered[0].x, 9);
    player_beam(projection_kind.fire, 6, 10);
    EXPECT_EQ(covered.size(), 20u);
    player_bolt(projection_kind.fire, 6, 10);
    ASSERT_EQ(covered.size(), 1u);
    EXPECT_EQ(covered[0].x, 21);
}

TEST_F(launchers, VisibleMonstersCountOnTheCentreAndNeverBeyondTwenty) {
    plain_races();
    picture({
        "##########################",
        "#........................#",
        "#........................#",
        "#.#......................#",
        "#.#.....................@#",
        "##########################",
    });
    // Centre (1, 1): one on it, one 20 away, one 21 away, one beside it
    // behind nothing, one hidden behind the wall pillar 3 grids down.
    const int on_centre = sturdy(1, 1, 1);
    const int twenty = sturdy(1, 1, 21);
    const int twenty_one = sturdy(1, 1, 22);
    const int beside = sturdy(1, 2, 2);
    const int hidden = sturdy(1, 4, 3);
    ASSERT_FALSE(grids_have_los(1, 1, 4, 3));
    affect_visible_monsters(1, 1, 50, projection_kind.fire);
    for (const int i : {on_centre, twenty, beside}) EXPECT_LT(monster_at_slot(i)->hit_points, 30000) << i;
    for (const int i : {twenty_one, hidden}) EXPECT_EQ(monster_at_slot(i)->hit_points, 30000) << i;
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster* m = monster_at_slot(i);
        EXPECT_TRUE(!m || !(m->status & monster_status.mark)) << i;
    }
}

TEST_F(launchers, VisibleMonstersKeepTheRaceFilterForEveryShot) {
    plain_races();
    races[2].kind_flags = monster_test_flags::EVIL;
    picture(open_cave(9, 12, 4, 1));
    const int evil_a = sturdy(2, 2, 5);
    const int plain = sturdy(1, 4, 6);
    const int evil_b = sturdy(2, 6, 7);
    const int far_off = sturdy(2, 7, 10);
    cave_info[7][10] &= static_cast<uint16_t>(~cave_flags.in_line_of_fire);  // centred on the player: line of fire
    player->projection_race_filter = monster_test_flags::EVIL;
    affect_visible_monsters(4, 1, 50, projection_kind.fire);
    EXPECT_LT(monster_at_slot(evil_a)->hit_points, 30000);
    EXPECT_LT(monster_at_slot(evil_b)->hit_points, 30000);
    EXPECT_EQ(monster_at_slot(plain)->hit_points, 30000);
    EXPECT_EQ(monster_at_slot(far_off)->hit_points, 30000);
    EXPECT_EQ(player->projection_race_filter, 0u);  // and no further than this call
}

TEST_F(launchers, VolleyFiresItsMinimumOverAnEmptyAreaAndItsMaximumAtAnUnhurtMonster) {
    plain_races();
    picture(open_cave(21, 21));
    struct row {
        int radius;
        bool monster;
        int damage;
        int expected;  // shots
    };
    // Radius 1: 9 start grids (< 16), 1..9 shots. Radius 3: 49 grids, 6..49.
    for (const row r : {row{1, false, 10, 1}, row{3, false, 10, 49 / 8}, row{1, true, 0, 9},
                        row{3, true, 0, 8 * (49 / 8) + 1}}) {
        const int m = r.monster ? sturdy(1, 10, 11) : 0;
        for (int form = VOLLEY_BOLTS; form <= VOLLEY_BALLS; form++) {
            shots = 0;
            send_volley(0, projection_kind.fire, 10, 10, r.damage, r.radius, 2, form, false);
            EXPECT_EQ(shots, r.expected) << r.radius << " " << r.monster << " form " << form;
        }
        if (m) remove_monster(m);
    }
    // A monster that dies ends the volley once the minimum is fired.
    const int victim = sturdy(1, 10, 11, 1);
    shots = 0;
    send_volley(0, projection_kind.fire, 10, 10, 500, 3, 3, VOLLEY_BALLS, false);
    EXPECT_EQ(monster_at_slot(victim), nullptr);
    EXPECT_GE(shots, 49 / 8);
    EXPECT_LT(shots, 8 * (49 / 8) + 1);
}

TEST_F(launchers, ScatteredBeamsEndAtMostSixGridsOff) {
    picture(open_cave(31, 31));
    shots = 0;
    std::set<int> rows_reached, columns_reached;
    for (int i = 0; i < 200; i++) {
        scatter_beams(15, 15, projection_kind.fire, 1, 10);
        for (const projection_grid& g : covered) {
            EXPECT_LE(std::abs(g.y - 15), 6);
            EXPECT_LE(std::abs(g.x - 15), 6);
            EXPECT_EQ(g.distance, 0);
            rows_reached.insert(g.y);
            columns_reached.insert(g.x);
        }
    }
    EXPECT_EQ(shots, 200);
    // Every offset -6..6 comes up.
    EXPECT_EQ(rows_reached.size(), 13u);
    EXPECT_EQ(columns_reached.size(), 13u);
}

TEST_F(launchers, VolleyAndScatterHalveTheDelayAndPutItBack) {
    picture(open_cave(11, 11));
    player_settings.delay_factor = 3;
    send_volley(0, projection_kind.fire, 5, 5, 10, 1, 1, VOLLEY_BOLTS, true);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(delays_seen, std::vector<int>{2});
    EXPECT_EQ(player_settings.delay_factor, 3);

    player_settings.delay_factor = 1;
    shots = 0;
    delays_seen.clear();
    scatter_beams(5, 5, projection_kind.fire, 3, 10);
    EXPECT_EQ(shots, 3);
    EXPECT_EQ(delays_seen, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(player_settings.delay_factor, 1);

    // A grid on the border fires nothing.
    shots = 0;
    for (const grid_offset edge : {grid_offset{0, 5}, grid_offset{5, 0}, grid_offset{10, 5}, grid_offset{5, 10}})
        scatter_beams(edge.y, edge.x, projection_kind.fire, 3, 10);
    EXPECT_EQ(shots, 0);
}

TEST_F(launchers, HaftedWeaponStunsTheMonsterBesideThePlayerOnly) {
    plain_races();
    picture({
        "#######",
        "#@....#",
        "#######",
    });
    const int beside = sturdy(1, 1, 2);
    const int behind = sturdy(1, 1, 3);
    int stunned = 0;
    for (int i = 0; i < 20; i++) {
        monster_at_slot(beside)->stun = 0;
        melee_stun_bolt(monster_at_slot(beside), 110);
        stunned += monster_at_slot(beside)->stun > 0;
        EXPECT_EQ(monster_at_slot(behind)->stun, 0);
        EXPECT_EQ(monster_at_slot(beside)->hit_points, 30000);
    }
    EXPECT_GT(stunned, 0);
}

}  // namespace
