// A monster's turn: noticing the player, awareness, breeding, speech, the
// branches of where to go, and the turns a monster earns while the player
// does something long.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/strings.h"
#include "core/lib_paths.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_stand_ins.h"
#include "turn_fixture.h"

using namespace monster_test_flags;
using namespace turn_test_flags;

namespace {

// Checks one monster's turn from its outside effects. A test registers a race, builds a small map
// from rows of characters, writes the player, grid and monster state it needs, runs the turn, and
// reads back position, target, status, energy or logged messages. Random behaviour is checked by
// counting over many trials, some seeded per trial so a run repeats, against loose bounds or an
// exact zero. Player, races, grids and hooks are shared globals, so the race has to be registered
// before the map that uses it, and monsters are cleared before the next map is built.
class MonsterTurnTest : public turn_test {
protected:
    // Adds the bool result as 0 or 1, so the total is the number of tries in which the player
    // stayed hidden. The answer is partly random, hence many tries on an unchanged scene.
    static int hidden_count(int index, bool close_rule, int tries) {
        int hidden = 0;
        for (int i = 0; i < tries; i++) hidden += player_hidden_from_monster(index, close_rule);
        return hidden;
    }
    // Gives 7 rows of 40 columns with a wall border, so floor runs from row 1 to 5 and column 1 to
    // 38. Callers may overwrite a character before building, for example to place the player at
    // (3, 1).
    static std::vector<std::string> wide_room() {
        std::vector<std::string> rows;
        rows.emplace_back(40, '#');
        for (int i = 0; i < 5; i++) rows.push_back("#" + std::string(38, '.') + "#");
        rows.emplace_back(40, '#');
        return rows;
    }
};

TEST_F(MonsterTurnTest, NoticingThePlayer) {
    struct notice_case {
        const char* what;
        std::function<void(monster_kind&, dungeon_monster&)> setup;
        // Both bounds are inclusive. A pair of 0, 0 therefore demands that the monster notices on
        // every one of the 400 tries.
        int min_hidden, max_hidden;  // out of 400
    };
    const std::vector<notice_case> cases = {
        {"no invisibility on a seen grid", [](monster_kind&, dungeon_monster&) {
             // The seen flag on the player's own grid must outweigh even stealth 100. The next
             // case has the same stealth without that flag and expects to be hidden at least 380
             // times.
             cave_info[player->pos_y][player->pos_x] |= cave_flags.seen;
             set_skill(SKILL_STEALTH, 100);
         }, 0, 0},
        {"darkness and stealth against a low-level race", [](monster_kind&, dungeon_monster&) {
             mark_all(cave_flags.in_view);
             set_skill(SKILL_STEALTH, 100);
         }, 380, 400},
        {"a questor sees through", [](monster_kind& r, dungeon_monster&) {
             mark_all(cave_flags.in_view);
             set_skill(SKILL_STEALTH, 100);
             r.gen_flags = QUESTOR;
         }, 0, 0},
        {"an invisible race sees through", [](monster_kind& r, dungeon_monster&) {
             mark_all(cave_flags.in_view);
             set_skill(SKILL_STEALTH, 100);
             r.behaviour_flags = INVISIBLE;
         }, 0, 0},
        {"a never-missing race sees through", [](monster_kind& r, dungeon_monster&) {
             player->invisibility = 50;
             r.behaviour_flags = NOMISS;
         }, 0, 0},
        {"noise gives the player away", [](monster_kind&, dungeon_monster&) {
             player->invisibility = 20;
             noise_total = 8000;
         }, 0, 0},
        // invisibility 19 against level 90 (alertness 20): hidden now and then
        {"unwounded", [](monster_kind& r, dungeon_monster& m) {
             player->invisibility = 19;
             r.level = 90;
             cave_info[m.y][m.x] |= cave_flags.in_line_of_fire;
         }, 100, 300},
        {"wounded on the line of fire doubles alertness", [](monster_kind& r, dungeon_monster& m) {
             // Doubling turns the alertness of 20 into 40, and half of that is 20. Invisibility 19
             // lies below it, so the player is always noticed. In the unwounded case half is 10,
             // which 19 exceeds, so both outcomes occur.
             player->invisibility = 19;
             r.level = 90;
             cave_info[m.y][m.x] |= cave_flags.in_line_of_fire;
             m.hit_points = 10;
         }, 0, 0},
    };
    for (const notice_case& c : cases) {
        // Registered afresh for each case because the setups write flags and level into the race.
        // A NOMISS left over from one case would make the later "unwounded" case fail.
        race(1, "watcher", 'p', 0);
        player->invisibility = 0;
        noise_total = 0;
        set_skill(SKILL_STEALTH, 0);
        const std::vector<int> ids = build(wide_room(), "", {});
        player->pos_y = 3;
        player->pos_x = 5;
        const int id = put(1, 3, 20, monster_status.aware);
        mon(id).hit_points = mon(id).max_hit_points = 20;
        // Distance is stored in the monster, so it has to be refreshed after the player has been
        // moved by hand. Here the two are 15 columns apart.
        refresh_distance(id);
        // Runs last, after the neutral values, full hit points and placement, so that what a case
        // sets is not overwritten. Setting hit points to 10 here leaves the monster wounded
        // against its maximum of 20.
        if (c.setup) c.setup(races[1], mon(id));
        const int hidden = hidden_count(id, true, 400);
        EXPECT_GE(hidden, c.min_hidden) << c.what;
        EXPECT_LE(hidden, c.max_hidden) << c.what;
        clear_monster_list();
    }
}

// The same scene is asked with and without the close rule, with the monster at column 1 and the
// player at column 3. Half the alertness is 11: the value 10 falls below it and is always noticed,
// while 14 lies above it and gives mixed results.
TEST_F(MonsterTurnTest, TheCloseRuleAtDistanceTwo) {
    // invisibility 20 against alertness 22: with the close rule concealment
    // is 20 * 2 / 4 = 10, below half the alertness; without it 20 - 6 = 14.
    race(1, "watcher", 'p', 102);
    build({"#######", "#a.@..#", "#######"}, "a", {1});
    player->invisibility = 20;
    EXPECT_EQ(hidden_count(1, true, 300), 0);
    const int hidden = hidden_count(1, false, 300);
    // The wide bounds only show that both outcomes happen within 300 tries. They do not pin down
    // the rate.
    EXPECT_GT(hidden, 10);
    EXPECT_LT(hidden, 290);
}

TEST_F(MonsterTurnTest, AwarenessIsGainedInRangeAndLostFarAway) {
    race(1, "sentry", 'p', 5).notice_range = 10;
    std::vector<std::string> rows = wide_room();
    // The player's mark is written into the row before building, so the build places the player at
    // column 1 and the distances below are counted from there.
    rows[3][1] = '@';
    std::vector<int> ids = build(rows, "", {});
    const int near_one = put(1, 3, 12, 0);
    const int far_one = put(1, 3, 31, 0);
    // Starts with both flags set, so that the check further down proves a far monster loses wary
    // together with aware.
    const int lost_one = put(1, 1, 37, monster_status.aware | monster_status.wary);
    for (int id : {near_one, far_one, lost_one}) refresh_distance(id);
    // (3, 12) is 11 away: beyond 10 it does nothing; move it within range.
    monster_take_turn(far_one);
    EXPECT_FALSE(mon(far_one).status & monster_status.aware);
    EXPECT_EQ(mon(far_one).x, 31) << "an unaware monster beyond its notice range does nothing";
    // Column 11 is exactly 10 grids from the player at column 1, so the notice range includes its
    // limit. The stored distance is refreshed after the swap so that the turn sees the new value.
    swap_grid_occupants(3, 12, 3, 11);
    refresh_distance(near_one);
    monster_take_turn(near_one);
    EXPECT_TRUE(mon(near_one).status & monster_status.aware);
    // An assert, because the loss of awareness checked next depends on this distance. A changed
    // room size would otherwise make that check fail for a misleading reason.
    ASSERT_GE(mon(lost_one).distance, 25);
    monster_take_turn(lost_one);
    EXPECT_FALSE(mon(lost_one).status & (monster_status.aware | monster_status.wary));
    // The turn in which awareness is lost brings no step either.
    EXPECT_EQ(mon(lost_one).x, 37);
}

// The breeders cannot move and the crowd can neither move nor strike, so the number of neighbours
// stays fixed over hundreds of turns and only the breeding chance varies.
TEST_F(MonsterTurnTest, BreedingByCrowdAndLight) {
    race(1, "breeder", 'w', 1).behaviour_flags = MULTIPLY;
    races[1].gen_flags = NEVER_MOVE;
    race(2, "crowd", 'p', 1).gen_flags = NEVER_MOVE | NEVER_BLOW;
    race(DARK_BREEDER_RACE, "dark breeder", 'w', 1).behaviour_flags = MULTIPLY;
    races[DARK_BREEDER_RACE].gen_flags = NEVER_MOVE;
    // Counts the turns that produced a newborn and removes it at once. Left in place, newborns
    // would crowd the breeder and lower the rate being measured.
    auto births = [&](int breeder, int turns) {
        int born = 0;
        for (int i = 0; i < turns; i++) {
            const int before = monster_count;
            monster_take_turn(breeder);
            if (monster_count > before) {
                born++;
                // Relies on the newborn holding the last slot of the list. The breeder in slot 1
                // must survive, since the loop keeps giving it turns.
                remove_monster(monster_list_size - 1);
            }
        }
        return born;
    };
    // The crowd stands west, east and south of the breeder at (2, 4), which leaves five free
    // neighbours. The zero births thus come from the crowding rule and not from a lack of room.
    build({"#########", "#.......#", "#..bac..#", "#...d...#", "#.......#", "#......@#", "#########"}, "abcd",
          {1, 2, 2, 2});
    EXPECT_EQ(births(1, 800), 0) << "three neighbours: never";
    clear_monster_list();
    build({"#########", "#.......#", "#...a...#", "#.......#", "#.......#", "#......@#", "#########"}, "a", {1});
    // At 1 in 8, 1600 turns give about 200 births. The bounds of 141 to 269 leave room for chance
    // on both sides.
    const int alone = births(1, 1600);
    EXPECT_GT(alone, 140);
    EXPECT_LT(alone, 270) << "about 1 in 8";
    clear_monster_list();
    build({"#########", "#.......#", "#...a...#", "#.......#", "#.......#", "#......@#", "#########"}, "a",
          {DARK_BREEDER_RACE});
    // Only the breeder's own grid is lit. Clearing that one flag afterwards, with nothing else
    // changed, must bring the births back.
    cave_info[2][4] |= cave_flags.glowing;
    EXPECT_EQ(births(1, 400), 0) << "the dark breeder in light";
    cave_info[2][4] = static_cast<uint16_t>(cave_info[2][4] & ~cave_flags.glowing);
    EXPECT_GT(births(1, 400), 10) << "and in the dark";
}

TEST_F(MonsterTurnTest, TheSpeakerUsesALineOfTheFileForItsMood) {
    const std::string dir = test_temp_dir() + "speech";
    std::filesystem::create_directories(dir);
    // Both lines hold the same text, so whichever one is picked, the count of a single message
    // covers every calm remark.
    std::ofstream(dir + "/smeagol.txt") << "2\n-\nhums a calm tune.\nhums a calm tune.\n";
    std::ofstream(dir + "/smeagolr.txt") << "1\n-\nhisses in anger.\n";
    // The global directory pointer is kept and swapped for an owned copy. At the end the copy is
    // released before the old pointer returns, since its only reference would otherwise be lost.
    char* saved = lib_dir_file;
    lib_dir_file = string_duplicate(dir.c_str());
    race(SPEAKING_RACE, "sneak", 'h', 5).gen_flags = NEVER_MOVE;
    build({"######", "#a..@#", "######"}, "a", {SPEAKING_RACE});
    dungeon_monster& m = mon(1);
    m.visibility = 2;
    mark_all(cave_flags.in_view);
    for (int i = 0; i < 120; i++) {
        // Mode is written before each turn because a turn may choose a new one. Here 19 has to
        // lead to the calm file and 25 to the other.
        m.mode = 19;
        monster_take_turn(1);
    }
    // 120 turns at 1 in 6 give about 20 remarks. The bounds accept 9 to 39.
    const int calm = logged_times("The sneak hums a calm tune.");
    EXPECT_GT(calm, 8);
    EXPECT_LT(calm, 40) << "1 in 6";
    EXPECT_EQ(logged_times("The sneak hisses in anger."), 0);
    for (int i = 0; i < 120; i++) {
        m.mode = 25;
        monster_take_turn(1);
    }
    EXPECT_GT(logged_times("The sneak hisses in anger."), 8);
    // A missing file: nothing is said and the turn goes on.
    std::filesystem::remove(dir + "/smeagolr.txt");
    const int before = logged_message_count();
    for (int i = 0; i < 60; i++) {
        m.mode = 25;
        monster_take_turn(1);
    }
    // With the file present, 60 turns would bring about 10 remarks, so an unchanged count shows
    // that the missing file silences the speaker.
    EXPECT_EQ(logged_message_count(), before);
    string_release(lib_dir_file);
    lib_dir_file = saved;
}

TEST_F(MonsterTurnTest, BranchesOfWhereToGo) {
    // An afraid monster 30 grids away with its timer running stays put.
    race(1, "coward", 'p', 5).notice_range = 40;
    std::vector<std::string> rows = wide_room();
    rows[3][1] = '@';
    build(rows, "", {});
    int id = put(1, 3, 32, monster_status.aware);
    refresh_distance(id);
    // Timer and mode are set together. A running fear timer makes the range choice keep the
    // monster afraid, so the mode holds when the turn chooses again.
    mon(id).fear = 20;
    mon(id).mode = monster_mode.afraid;
    for (int i = 0; i < 20; i++) monster_take_turn(id);
    EXPECT_EQ(mon(id).x, 32);
    EXPECT_EQ(mon(id).y, 3);
    clear_monster_list();

    // A keep-distance monster on the line of fire holds and remembers the player.
    race(2, "archer", 'p', 5).preferred_range = 5;
    build({"#########", "#a......#", "#.......#", "#...@...#", "#########"}, "a", {2});
    // Flags are set on the whole map, so the archer's grid counts as being on the line of fire
    // wherever it might step. Holding still is then its own choice.
    mark_all(cave_flags.in_view | cave_flags.seen | cave_flags.in_line_of_fire);
    mon(1).mode = 5;
    mon(1).preferred_range = 5;
    for (int i = 0; i < 30; i++) monster_take_turn(1);
    EXPECT_EQ(mon(1).y, 1);
    EXPECT_EQ(mon(1).x, 1);
    // The target fields serve as the memory of where the player stood. They are filled even though
    // the archer does not walk there.
    EXPECT_EQ(mon(1).target_y, player->pos_y);
    EXPECT_EQ(mon(1).target_x, player->pos_x);
    clear_monster_list();

    // FRIENDS close in on a free neighbour of the player.
    race(3, "packer", 'p', 5, FRIENDS);
    build({"#########", "#.......#", "#a......#", "#...@...#", "#########"}, "a", {3});
    mark_all(cave_flags.in_view);
    for (int i = 0; i < 3; i++) {
        // The packer starts three columns and one row away, so three steps are more than enough.
        // The stored distance is refreshed before each turn so that no decision rests on the
        // previous position.
        refresh_distance(1);
        monster_take_turn(1);
    }
    refresh_distance(1);
    EXPECT_EQ(mon(1).distance, 1);
    // The value -1 marks the player in the occupant map. It shows that the packer stopped beside
    // the player and did not take over the grid.
    EXPECT_EQ(cave_monster_index[player->pos_y][player->pos_x], -1);
}

TEST_F(MonsterTurnTest, TownCreaturesHeadForShopEntrancesOrTheEdge) {
    race(1, "townsperson", 't', 0);
    player->dungeon_level = 0;
    int to_shops = 0, to_edge = 0;
    for (int seed = 1; seed <= 60; seed++) {
        // One seed per trial makes the split between shops and edge the same on every run.
        rng_seed_table(static_cast<uint32_t>(seed));
        build({"############", "#..........#", "#..........#", "#..........#", "#....a.....#", "#..........#",
               "#..........#", "#.........@#", "#..........#", "############"},
              "a", {1});
        // The nine entrances have consecutive feature numbers and fill columns 1 to 9 of row 7.
        // They are set after the build, which lays down the plain map.
        for (int s = 0; s < 9; s++) set_grid_feature(7, 1 + s, feat.shop_entrance + s);
        mon(1).status |= monster_status.peaceful;
        monster_take_turn(1);
        const dungeon_monster& m = mon(1);
        ASSERT_TRUE(m.target_y && m.target_x);
        // Shops are tested first because (7, 1) is both an entrance and an edge column. Any other
        // target must lie in the ring of floor just inside the walls.
        if (grid_feature_flags(m.target_y, m.target_x) & TF_SHOP) {
            to_shops++;
        } else {
            EXPECT_TRUE(m.target_y == 1 || m.target_y == 8 || m.target_x == 1 || m.target_x == 10);
            to_edge++;
        }
        clear_monster_list();
    }
    EXPECT_GT(to_shops, 25);
    EXPECT_GT(to_edge, 8);
}

TEST_F(MonsterTurnTest, ErraticTownCreaturesWanderOnTheWayToTheShop) {
    // A peaceful creature heading for a shop entrance due east steps straight
    // there; one with RAND_25 and RAND_50 wanders three turns in four, and a
    // random step goes east one time in eight.
    struct wander_case {
        const char* what;
        uint32_t flags;
        // The expected share of straight steps. For the erratic case, a quarter of the turns are
        // steady and an eighth of the other three quarters also go east: 0.25 + 0.09375 = 0.34375,
        // about 137 of 400.
        double straight;
    } cases[] = {
        {"steady", 0, 1.0},
        {"erratic", RAND_25 | RAND_50, 0.25 + 0.75 / 8},
    };
    player->dungeon_level = 0;
    for (const wander_case& c : cases) {
        SCOPED_TRACE(c.what);
        race(1, "reveller", 't', 0).gen_flags = c.flags;
        constexpr int trials = 400;
        int straight = 0;
        for (int seed = 1; seed <= trials; seed++) {
            rng_seed_table(static_cast<uint32_t>(seed));
            build({"############", "#..........#", "#..........#", "#....a.....#", "#..........#", "#..........#",
                   "#.........@#", "############"},
                  "a", {1});
            set_grid_feature(3, 10, feat.shop_entrance);
            mark_all(cave_flags.in_view | cave_flags.seen);
            dungeon_monster& m = mon(1);
            m.status |= monster_status.peaceful;
            // The target is given in advance, so the turn tests only the step towards it and not
            // the choice of a shop.
            m.target_y = 3;
            m.target_x = 10;
            monster_take_turn(1);
            if (mon(1).y == 3 && mon(1).x == 6) straight++;
            clear_monster_list();
        }
        // The tolerance of 0.06 equals 24 of the 400 trials, far less than the gap between the two
        // cases.
        EXPECT_NEAR(straight / static_cast<double>(trials), c.straight, 0.06) << straight;
    }
}

TEST_F(MonsterTurnTest, TheSenselessTargetIsAnotherMonsterNeverItself) {
    race(1, "dazed", 'p', 5);
    race(2, "bystander", 'p', 5).gen_flags = NEVER_MOVE | NEVER_BLOW;
    int aimed = 0;
    for (int seed = 1; seed <= 60; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        build({"###########", "#.........#", "#.a...b...#", "#.........#", "#........@#", "###########"}, "ab", {1, 2});
        dungeon_monster& m = mon(1);
        m.status |= monster_status.senseless;
        m.target_y = m.target_x = 0;
        // The starting grid is copied before the turn because the dazed monster may move, and the
        // target must be compared with where it stood when choosing.
        const int y = m.y, x = m.x;
        monster_take_turn(1);
        EXPECT_FALSE(m.target_y == y && m.target_x == x);
        // A row of 0 means no target was chosen, which is allowed in a single trial. When there is
        // one, it must be (2, 6), where the bystander stays because it cannot move.
        if (m.target_y) {
            EXPECT_EQ(m.target_y, 2);
            EXPECT_EQ(m.target_x, 6);
            aimed++;
        }
        clear_monster_list();
    }
    EXPECT_GT(aimed, 5);
}

TEST_F(MonsterTurnTest, ReactingToALongActionGivesTheEarnedTurns) {
    race(1, "quick", 'p', 5).gen_flags = NEVER_MOVE;
    build({"#######", "#a...@#", "#######"}, "a", {1});
    dungeon_monster& m = mon(1);
    m.speed = 120;
    m.energy = 0;
    m.visibility = 2;
    // Speed 120 over an action of 100 earns 200 energy, and a turn costs 100. The message is still
    // expected once, not once per turn.
    monster_react_to_player(1, 100);
    EXPECT_EQ(logged_times("The quick reacts!"), 1);
    EXPECT_EQ(m.energy, 0) << "200 gained, two turns paid";

    // The player leaving the level after the first turn stops the rest.
    clear_monster_list();
    race(2, "runner", 'p', 5);
    build({"#######", "#a...@#", "#######"}, "a", {2});
    // The trap lies on the runner's first step towards the player. The hooks report it as a
    // monster trap and raise leave_level when it is hit, so the level ends in the middle of the
    // reaction.
    cave_info[1][2] |= cave_flags.has_trap;
    cave_monster_trap_hook = [](int y, int x) { return y == 1 && x == 2; };
    hit_trap_hook = [](int, int, int) { player->leave_level = 1; };
    mon(1).speed = 120;
    mon(1).energy = 0;
    monster_react_to_player(1, 100);
    EXPECT_EQ(mon(1).x, 2);
    // Had the whole 200 been added in advance, 100 would remain here. Zero shows that energy is
    // gained piece by piece and that the loop looks at leave_level between turns.
    EXPECT_EQ(mon(1).energy, 0) << "gains stop with the first turn's 100 paid";
    player->leave_level = 0;
}

}  // namespace

namespace {

TEST_F(MonsterTurnTest, BadStateEndsSafely) {
    // A target read from outside that lies off the level is no target.
    race(1, "wanderer", 'p', 5);
    build({"#######", "#a...@#", "#######"}, "a", {1});
    // The level is only 7 columns by 3 rows, so 200 lies outside in both directions. The turn must
    // reset the pair to 0 and not walk towards it.
    mon(1).target_y = 200;
    mon(1).target_x = 200;
    monster_take_turn(1);
    EXPECT_EQ(mon(1).target_y, 0);
    EXPECT_EQ(mon(1).target_x, 0);
    clear_monster_list();

    // A town creature in a town without free floor: the search is bounded and the turn ends.
    player->dungeon_level = 0;
    build({"#####", "#a#@#", "#####"}, "a", {1});
    mon(1).status |= monster_status.peaceful;
    monster_take_turn(1);
    EXPECT_EQ(mon(1).target_y, 0);
    EXPECT_EQ(mon(1).x, 1);
    clear_monster_list();
    player->dungeon_level = 5;

    // Dying out: about one turn in ten ends the monster, and nothing touches its slot afterwards.
    int died = 0;
    for (int trial = 0; trial < 400; trial++) {
        build({"#######", "#a...@#", "#######"}, "a", {1});
        mon(1).status |= monster_status.dying_out;
        monster_take_turn(1);
        // The slot is asked first, since after a death the monster's record may not be used. Both
        // the count and the occupant map must have let go of it.
        if (!monster_at_slot(1)) {
            died++;
            EXPECT_EQ(monster_count, 0);
            EXPECT_EQ(cave_monster_index[1][1], 0);
        }
        clear_monster_list();
    }
    // One in ten of 400 trials is about 40 deaths. The bounds accept 21 to 64.
    EXPECT_GT(died, 20);
    EXPECT_LT(died, 65);
}

}  // namespace

namespace {

TEST_F(MonsterTurnTest, PackAnimalsReadThePlayersVulnerability) {
    struct alert_case {
        const char* what;
        std::vector<std::string> rows;
        int hp_now;
        bool blind;
        // The exact set of timer values seen over 60 seeds. Equality is demanded, so each listed
        // value must turn up at least once and no other may appear.
        std::set<int> timers;
    };
    // Blindness adds 10 to the corridor's 3, giving 13, which can also be raised to 120. With 39
    // hit points the same corridor gives 120 every time.
    const std::vector<alert_case> cases = {
        // 8 open neighbours + 100 / 100: 9, raised to 120 one time in six
        {"open ground", {"#########", "#.......#", "#.......#", "#...@...#", "#.......#", "#a......#", "#########"}, 100,
         false, {9, 120}},
        // 2 open neighbours + 1: 3, the pack lurks
        {"a corridor", {"#########", "#a......#", "#######.#", "#...@...#", "#########"}, 100, false, {3}},
        {"badly hurt", {"#########", "#a......#", "#######.#", "#...@...#", "#########"}, 39, false, {120}},
        {"blind", {"#########", "#a......#", "#######.#", "#...@...#", "#########"}, 100, true, {13, 120}},
    };
    race(1, "wolf", 'C', 5, FRIENDS).kind_flags = ANIMAL;
    for (const alert_case& c : cases) {
        std::set<int> seen;
        for (int seed = 1; seed <= 60; seed++) {
            rng_seed_table(static_cast<uint32_t>(seed));
            build(c.rows, "a", {1});
            player->hp_now = static_cast<int16_t>(c.hp_now);
            player->counter_blind = c.blind ? 5 : 0;
            // Zeroed for each seed, so the value collected afterwards was set by this one turn and
            // not left by the one before.
            player->alert_timer = 0;
            monster_take_turn(1);
            seen.insert(player->alert_timer);
            clear_monster_list();
        }
        EXPECT_EQ(seen, c.timers) << c.what;
    }
    player->hp_now = 100;
    player->counter_blind = 0;
    // A wounded pack animal raises a running timer below 100 to 120.
    build({"#########", "#a......#", "#######.#", "#...@...#", "#########"}, "a", {1});
    // The same corridor gave only 3 for a healthy wolf, so a result of 120 here comes from the
    // wound.
    player->alert_timer = 3;
    mon(1).hit_points = 5;
    monster_take_turn(1);
    EXPECT_EQ(player->alert_timer, 120);
}

}  // namespace
