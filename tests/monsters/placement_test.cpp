// Placing monsters: the refusals, what a new monster starts with, groups,
// escorts, random placement, summoning by kind, breeding and where a race
// may stand.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/terrain.h"
#include "monster_fixture.h"
#include "state/level_storage.h"

using namespace monster_test_flags;

namespace {

// Builds a table of invented races that differ in a flag, a letter, a level or a blow, and checks
// which of them placement takes or turns away, and in what state they arrive. SetUp() fills the
// races, calls finish_races() and then draws an open room at depth 10. The tests change these
// globals directly: new rarities need another finish_races(), and a new race filter needs
// apply_monster_filter() before it counts. Random results are gathered over many passes into sets
// or counts, and the monster list is often checked for consistency afterwards. Fear is tested
// last, on a bare record without a level.
constexpr uint32_t BRTH_FIRE = monster_flag(monster_innate_spell_names, "BRTH_FIRE");
constexpr uint32_t IM_FIRE = monster_flag(monster_kind_flag_names, "IM_FIRE");

// The values are indices into races, so the table must reach past 426. Numbers 40 to 63 stay free
// here because the test of summon kinds fills them with its own races.
enum fixture_race : int {
    TOWN_CAT = 1,
    MEEK_TOWNSMAN = 2,
    PICKPOCKET = 3,
    TOWN_BULLY = 4,
    ORC = 10,
    ORC_PACK = 11,
    ORC_PAIR = 12,
    ORC_CAPTAIN = 13,
    ORC_WARLORD = 14,
    GRIM = 15,        // unique
    DEEP_THING = 16,  // FORCE_DEPTH, level 30
    GHOST = 17,
    SLEEPY = 18,
    DROWSY = 19,
    SWIFT_LORD = 20,  // unique
    STONE_GHOST = 21, // PASS_WALL
    BORER = 22,       // KILL_WALL
    BAT = 23,         // FLYING
    FIRE_HOUND = 24,  // breathes fire
    FIRE_SPIRIT = 25, // red 'E'
    SALAMANDER = 26,  // IM_FIRE
    NAMELESS = 27,
    BREEDER_A = 352,
    BREEDER_B = 426,
};

class PlacementTest : public monster_test {
protected:
    void SetUp() override {
        monster_test::SetUp();
        race(TOWN_CAT, "scruffy cat", 'f', 0);
        auto& meek = race(MEEK_TOWNSMAN, "meek townsman", 't', 0);
        // The two blows multiply out to 1 x 3 and 3 x 1, so neither can do more than 3 damage. The
        // bully's 1 x 4 lies just above, which places the limit of harmlessness between 3 and 4.
        // The pickpocket does less than either but steals.
        meek.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 1, 3};
        meek.blows[1] = {blow_method("TOUCH"), blow_effect("HURT"), 3, 1};
        auto& pick = race(PICKPOCKET, "pickpocket", 't', 0);
        pick.blows[0] = {blow_method("TOUCH"), blow_effect("EAT_GOLD"), 1, 1};
        auto& bully = race(TOWN_BULLY, "town bully", 't', 0);
        bully.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 1, 4};
        // The orcs share the letter 'o' and differ in level and grouping flags. The escort tests
        // rely on both: companions must carry the leader's letter and be lesser than the leader.
        race(ORC, "cave orc", 'o', 5);
        race(ORC_PACK, "snaga", 'o', 4, FRIENDS);
        race(ORC_PAIR, "orc twin", 'o', 4, FRIEND);
        race(ORC_CAPTAIN, "orc captain", 'o', 8, ESCORT);
        race(ORC_WARLORD, "orc warlord", 'o', 9, ESCORTS);
        race(GRIM, "Grim the Old", 'p', 5, UNIQUE | MALE);
        race(DEEP_THING, "deep thing", 'X', 30, FORCE_DEPTH);
        race(GHOST, "lost soul", 'G', 5).behaviour_flags = PLAYER_GHOST;
        race(SLEEPY, "sleepy bear", 'q', 3).sleep = 10;
        race(DROWSY, "drowsy toad", 'R', 3).sleep = 1;
        race(SWIFT_LORD, "Swift Lord", 'p', 10, UNIQUE).speed = 120;
        race(STONE_GHOST, "stone spirit", 'G', 6).behaviour_flags = PASS_WALL;
        race(BORER, "rock borer", 'w', 6).behaviour_flags = KILL_WALL;
        race(BAT, "cave bat", 'b', 2).behaviour_flags = FLYING;
        race(FIRE_HOUND, "fire hound", 'Z', 6).innate_spells = BRTH_FIRE;
        race(FIRE_SPIRIT, "fire spirit", 'E', 6).default_attr = 4;
        race(SALAMANDER, "salamander", 'S', 6).kind_flags = IM_FIRE;
        race(BREEDER_A, "swamp worm", 'w', 3).behaviour_flags = MULTIPLY;
        race(BREEDER_B, "cave louse", 'I', 3).behaviour_flags = MULTIPLY;
        // This comes after the last race() call, and again in tests that alter rarities, because
        // random choice works from a table prepared out of the race records.
        finish_races();
        races[NAMELESS].level = 3;  // a race record without a name
        player->dungeon_level = 10;
        monster_level = 10;
        ASSERT_TRUE(make_level_from_picture(open_room(20, 60)));
    }

    static bool filter_is_gone() {
        // A null filter pointer is not enough. The table keeps the filtered chances separately, so
        // a filter taken away without being applied again would go on shaping later random
        // choices; each entry must be back at its base value.
        if (race_alloc_filter) return false;
        for (int i = 0; i < race_alloc_count; i++) {
            if (race_alloc_table[i].filtered_prob != race_alloc_table[i].base_prob) return false;
        }
        return true;
    }

    static int count_race(int r) {
        int n = 0;
        for (int i = 1; i < monster_list_size; i++) n += monster_list[i].race == r;
        return n;
    }
};

TEST_F(PlacementTest, RefusalsLeaveNothingBehind) {
    // This one monster sets up two refusals: it brings the unique to its limit and it occupies
    // (5,5).
    ASSERT_TRUE(spawn_single_monster(5, 5, GRIM, false));
    struct row {
        const char* what;
        int y, x, race;
    };
    // Each row is meant to fail for one reason. Grid (5,9), used by most of them, is free and
    // usable, as the quest monster placed there further down shows.
    const row rows[] = {
        {"a unique at its limit", 5, 8, GRIM},
        {"an occupied grid", 5, 5, ORC},
        {"the player's grid", player->pos_y, player->pos_x, ORC},
        {"race 0", 5, 9, 0},
        {"a race past the list", 5, 9, RACES + 3},
        {"a race without a name", 5, 9, NAMELESS},
        {"a wall", 0, 9, ORC},
        {"outside the level", 40, 9, ORC},
        {"too deep for the player", 5, 9, DEEP_THING},
        {"a ghost without bones", 5, 9, GHOST},
    };
    for (const row& r : rows) {
        const int16_t count = monster_count;
        EXPECT_FALSE(spawn_single_monster(r.y, r.x, r.race, false)) << r.what;
        // A refusal must come before anything is added to the list; a changed count would mean a
        // half-placed monster.
        EXPECT_EQ(monster_count, count) << r.what;
    }
    expect_sound_list();

    // The race of the inn quest taken may be met above its depth.
    quests[3].level = 12;
    quests[3].race = DEEP_THING;
    player->current_quest = 12;
    EXPECT_TRUE(spawn_single_monster(5, 9, DEEP_THING, false));
    // A dead unique is never placed.
    races[GRIM].population_limit = 0;
    remove_monster_at(5, 5);
    EXPECT_FALSE(spawn_single_monster(5, 5, GRIM, false));
}

TEST_F(PlacementTest, TownCreaturesArePeacefulOnlyWhenHarmless) {
    player->dungeon_level = 0;
    struct row {
        int race;
        int power;
        bool placed;
        bool peaceful;
    };
    const row rows[] = {
        {TOWN_CAT, 0, true, true},       {MEEK_TOWNSMAN, 0, true, true},
        {PICKPOCKET, 0, false, false},   {TOWN_BULLY, 0, false, false},
        {PICKPOCKET, 3, true, false},    {TOWN_BULLY, 3, true, false},
    };
    // The hook is a plain function pointer and its lambda cannot capture, so the power has to be
    // static for the rows to change it.
    static int power = 0;
    character_power_hook = [] { return power; };
    int x = 3;
    for (const row& r : rows) {
        power = r.power;
        // Every row gets its own column, from 5 to 15, so an earlier monster cannot block a later
        // one. At power 0 the harmful townsmen are refused outright instead of being placed as
        // enemies; at power 3 they appear, but not as peaceful.
        x += 2;
        ASSERT_EQ(spawn_single_monster(3, x, r.race, false), r.placed) << r.race << " power " << r.power;
        if (!r.placed) continue;
        const dungeon_monster& m = monster_list[cave_monster_index[3][x]];
        EXPECT_EQ((m.status & monster_status.peaceful) != 0, r.peaceful) << r.race;
    }
}

TEST_F(PlacementTest, NewMonstersDrawSleepSpeedAndHitPoints) {
    std::set<int> sleepy, speeds, unique_speeds;
    races[ORC].hit_points = 16;
    for (int i = 0; i < 300; i++) {
        clear_monster_list();
        // The unique is placed again on every pass, so its population must be back at zero or the
        // limit would refuse it.
        races[SWIFT_LORD].population = 0;
        ASSERT_TRUE(spawn_single_monster(4, 4, SLEEPY, true));
        ASSERT_TRUE(spawn_single_monster(4, 6, DROWSY, true));
        ASSERT_TRUE(spawn_single_monster(4, 8, ORC, false));
        // The last argument allows sleep. It is true for the bear and the toad, and false for the
        // orc, which must therefore start at 0.
        ASSERT_TRUE(spawn_single_monster(4, 10, SWIFT_LORD, true));
        const dungeon_monster& s = monster_list[cave_monster_index[4][4]];
        const dungeon_monster& d = monster_list[cave_monster_index[4][6]];
        const dungeon_monster& o = monster_list[cave_monster_index[4][8]];
        const dungeon_monster& u = monster_list[cave_monster_index[4][10]];
        sleepy.insert(s.sleep);
        EXPECT_EQ(d.sleep, 1);
        EXPECT_EQ(o.sleep, 0) << "placed awake";
        speeds.insert(o.speed);
        unique_speeds.insert(u.speed);
        EXPECT_GE(o.hit_points, 1);
        EXPECT_EQ(o.hit_points, o.max_hit_points);
        EXPECT_EQ(u.hit_points, 10) << "a unique has its average";
        EXPECT_LT(o.energy, 50);
        EXPECT_EQ(o.mode, monster_mode.undecided);
        EXPECT_EQ(o.harass_count, 2);
        EXPECT_EQ(u.harass_count, 2);
    }
    // Comparing whole sets checks both directions: no draw may fall outside and every value must
    // turn up. A race value of 10 gives 5 to 10, and the toad's value of 1 cannot be halved to
    // nothing. With 300 passes a missing value is no accident.
    EXPECT_EQ(sleepy, (std::set<int>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(speeds, (std::set<int>{109, 110, 111}));
    // Ordinary monsters vary by one around 110, while a unique keeps the exact speed of its race.
    EXPECT_EQ(unique_speeds, std::set<int>{120});
}

TEST_F(PlacementTest, OutOfRangeDataIsClampedIntoTheRecord) {
    races[SLEEPY].sleep = -5;
    // With a spread of 5 either way, the draw can reach 255 + 5 = 260. That must not come back as
    // a small number such as 4, which is what wrapping at 256 would give. The lowest honest result
    // is 255 - 5 = 250.
    races[ORC].speed = 255;
    races[ORC].hit_points = 0;
    // Fixed hit points skip the dice, so the zero average reaches the record directly and has to
    // be raised to 1; a monster with none would count as dead.
    races[ORC].gen_flags |= FIXED_HPS;
    for (int i = 0; i < 50; i++) {
        clear_monster_list();
        ASSERT_TRUE(spawn_single_monster(4, 4, SLEEPY, true));
        ASSERT_TRUE(spawn_single_monster(4, 6, ORC, true));
        EXPECT_EQ(monster_list[cave_monster_index[4][4]].sleep, 0);
        const dungeon_monster& o = monster_list[cave_monster_index[4][6]];
        EXPECT_GE(o.speed, 250);  // 49 energy at the top of the table: +-5
        EXPECT_EQ(o.hit_points, 1);
    }
}

TEST_F(PlacementTest, ThievesAlertNewMonsters) {
    set_skill(SKILL_STEALTH, 0);  // blended 2
    theft_alert = 3;
    ASSERT_TRUE(spawn_single_monster(4, 4, SLEEPY, true));
    const dungeon_monster& m = monster_list[cave_monster_index[4][4]];
    EXPECT_EQ(m.sleep, 0);
    EXPECT_TRUE(m.status & monster_status.wary);
    // An alert of 3 is above the blended stealth of 2 and wakes the newcomer, while 2 only equals
    // it and does not. The race sleeps for at least 5 when left alone, so a value above zero is
    // certain here.
    theft_alert = 2;
    ASSERT_TRUE(spawn_single_monster(4, 6, SLEEPY, true));
    EXPECT_GT(monster_list[cave_monster_index[4][6]].sleep, 0);
}

TEST_F(PlacementTest, DeepMonstersRaiseTheRatingButGroupsDoNot) {
    player->score_flags = score_flags.note_monsters;
    player->dungeon_level = 2;
    level_rating = 0;
    ASSERT_TRUE(spawn_single_monster(4, 4, GRIM, false));  // 3 levels deep
    // Three levels out of depth add 6 for the unique, while the captain, six levels out of depth,
    // adds only 3 and brings the total to 9.
    EXPECT_EQ(level_rating, 6);
    EXPECT_STREQ(logged_message_text(0), "Deep Unique (Grim the Old).");
    ASSERT_TRUE(spawn_single_monster(4, 6, ORC_CAPTAIN, false));  // 6 deep
    EXPECT_EQ(level_rating, 9);
    EXPECT_STREQ(logged_message_text(0), "Deep Monster (orc captain).");
    // These orcs are also three levels out of depth, so placing them one by one as ordinary
    // monsters would have raised the total.
    spawn_monster_group(10, 30, ORC, false, 6);
    EXPECT_EQ(level_rating, 9);
    // At depth 10 the level 5 unique is no longer deep, so its note loses the word "Deep". Its
    // population is cleared first so that it may be placed again.
    player->dungeon_level = 10;
    races[GRIM].population = 0;
    remove_monster_at(4, 4);
    ASSERT_TRUE(spawn_single_monster(4, 4, GRIM, false));
    EXPECT_STREQ(logged_message_text(0), "Unique (Grim the Old).");
}

TEST_F(PlacementTest, GroupSizes) {
    struct row {
        int depth;
        int wanted;
        std::set<int> totals;
    };
    // The totals include the leader, who is placed before the group. A wish for 1 is raised to 2
    // and a wish for 30 is cut to 18, while 7 passes unchanged. In the last row 10 loses 1 or 2,
    // leaving 9 or 8.
    const row rows[] = {
        {10, 1, {2}},
        {10, 30, {18}},
        {10, 7, {7}},
        {1, 10, {8, 9}},  // orcs of level 5, four levels deep: lose 1 or 2
    };
    for (const row& r : rows) {
        std::set<int> seen;
        for (int i = 0; i < 40; i++) {
            clear_monster_list();
            player->dungeon_level = static_cast<int16_t>(r.depth);
            ASSERT_TRUE(spawn_single_monster(10, 30, ORC, false));
            EXPECT_TRUE(spawn_monster_group(10, 30, ORC, false, r.wanted));
            seen.insert(monster_count);
            expect_sound_list();
        }
        EXPECT_EQ(seen, r.totals) << "wanted " << r.wanted << " at depth " << r.depth;
    }
}

TEST_F(PlacementTest, CompanionsComeWithTheirLeader) {
    std::set<int> packs, pairs, escorts;
    for (int i = 0; i < 60; i++) {
        clear_monster_list();
        ASSERT_TRUE(spawn_monster(10, 30, ORC_PACK, false, true));
        packs.insert(monster_count);
        clear_monster_list();
        ASSERT_TRUE(spawn_monster(10, 30, ORC_PAIR, false, true));
        pairs.insert(monster_count);
        clear_monster_list();
        ASSERT_TRUE(spawn_monster(10, 30, ORC_WARLORD, false, true));
        // Choosing escorts needs a temporary race filter. Left behind, it would restrict every
        // later random monster to lesser orcs.
        EXPECT_TRUE(filter_is_gone());
        // Escorts are lesser orcs; pack and pair orcs bring their own groups.
        int leaders = 0;
        for (int s = 1; s < monster_list_size; s++) {
            const int r = monster_list[s].race;
            EXPECT_EQ(races[static_cast<size_t>(r)].default_char, 'o');
            leaders += r == ORC_WARLORD;
        }
        EXPECT_EQ(leaders, 1);
        escorts.insert(monster_count);
        expect_sound_list();
    }
    for (int n : packs) EXPECT_TRUE(n >= 6 && n <= 10) << n;
    for (int n : pairs) EXPECT_TRUE(n == 2 || n == 3) << n;
    // A std::set is ordered, so its first element is the smallest total seen. There is no upper
    // bound to check, because escorting pack orcs add groups of their own.
    EXPECT_GE(*escorts.begin(), 12);
    // Without companions, only the one.
    clear_monster_list();
    ASSERT_TRUE(spawn_monster(10, 30, ORC_WARLORD, false, false));
    EXPECT_EQ(monster_count, 1);
}

TEST_F(PlacementTest, EscortsShrinkWhenTheListIsNearlyFull) {
    // Only plain orcs can escort here.
    races[ORC_PACK].rarity = races[ORC_PAIR].rarity = races[ORC_CAPTAIN].rarity = 0;
    finish_races();
    for (int i = 0; i < 30; i++) {
        clear_monster_list();
        // Fill to M - 51, so that with the leader there are M - 50:
        // a total of 12..18 divided by 7 leaves at most one escort.
        for (int y = 1; y <= 20 && monster_count < SLOTS - 51; y++) {
            for (int x = 1; x <= 60 && monster_count < SLOTS - 51; x++) {
                // Stopping above row 15 keeps the rows around the two leaders empty, so a small
                // escort is the work of the nearly full list and not of crowding.
                if (y < 15 && cave_monster_index[y][x] == 0) put(ORC, y, x);
            }
        }
        ASSERT_EQ(monster_count, SLOTS - 51);
        ASSERT_TRUE(spawn_monster(18, 30, ORC_CAPTAIN, false, true));
        EXPECT_EQ(monster_count, SLOTS - 50) << "an escort of 4..6 shrinks to nothing";
        ASSERT_TRUE(spawn_monster(18, 50, ORC_WARLORD, false, true));
        // The warlord himself makes SLOTS - 49. In whole numbers 18 / 7 is 2, and that total
        // counts him, so one more monster at most can join: SLOTS - 48.
        EXPECT_LE(monster_count, SLOTS - 48);
        EXPECT_TRUE(filter_is_gone());
    }
}

TEST_F(PlacementTest, RandomPlacementSuitsTheOpenSpace) {
    // Only the pack race and the pair race could be chosen; a one-grid pocket takes neither.
    race_alloc_filter = [](int r) { return r == ORC_PACK || r == ORC_PAIR; };
    apply_monster_filter();
    ASSERT_TRUE(make_level_from_picture({
        "#########",
        "#@#.#...#",
        "#########",
    }));
    EXPECT_FALSE(spawn_random_monster_at(1, 3, false, false)) << "one grid";
    // The measured open space is a global used while a race is chosen, and it must return to zero
    // even when the placement fails.
    EXPECT_EQ(spawn_open_space, 0);
    for (int i = 0; i < 20; i++) {
        ASSERT_TRUE(spawn_random_monster_at(1, 6, false, false)) << "three grids take a pair race";
        // The pack race has the same letter and level as the pair race, so the size of the pocket
        // is what tells them apart. Twenty passes would show a pack orc if one were still allowed.
        EXPECT_EQ(monster_list[cave_monster_index[1][6]].race, ORC_PAIR);
        remove_monster_at(1, 6);
    }
    EXPECT_FALSE(spawn_random_monster_at(1, 1, false, false)) << "the player's grid";
}

TEST_F(PlacementTest, PlacementAwayFromThePlayerKeepsItsDistanceAndGivesUp) {
    race_alloc_filter = [](int r) { return r == ORC; };
    apply_monster_filter();
    for (int i = 0; i < 30; i++) {
        ASSERT_TRUE(spawn_random_monster_away(15, false));
    }
    for (int s = 1; s < monster_list_size; s++) {
        // The distance asked for is itself too near: the monster must stand beyond 15, not at it.
        EXPECT_GT(grid_distance(monster_list[s].y, monster_list[s].x, player->pos_y, player->pos_x), 15);
    }
    // Nowhere far enough: a bounded search, then false.
    EXPECT_FALSE(spawn_random_monster_away(200, false));
    // Clearing the pointer alone would leave the filtered chances in the table, so the empty
    // filter is applied as well.
    race_alloc_filter = nullptr;
    apply_monster_filter();
}

TEST_F(PlacementTest, EverySummonKindAcceptsItsOwnRaces) {
    race(40, "giant beetle", 'K', 5);
    race(41, "soldier ant", 'a', 5);
    race(42, "cave spider", 'S', 5);
    race(43, "jackal", 'C', 5, FRIENDS);
    race(44, "zephyr hound", 'Z', 5);
    race(45, "wolf", 'C', 5).kind_flags = ANIMAL;
    // The two named trolls share letter and level with the hill troll below, which the
    // bert_bill_tom kind must still leave out.
    race(46, "Bert the Stone Troll", 'T', 20, UNIQUE);
    race(47, "Tom the Stone Troll", 'T', 20, UNIQUE);
    race(48, "hill troll", 'T', 20);
    race(49, "imp", 'u', 10).kind_flags = DEMON;
    // Ordinary demon summons skip uniques, so this race answers hi_demon and not demon. The wraith
    // is treated likewise among the undead.
    race(50, "Demon Prince", '&', 40, UNIQUE).kind_flags = DEMON;
    race(51, "zombie", 'z', 10).kind_flags = UNDEAD;
    race(52, "lich", 'L', 40).kind_flags = UNDEAD;
    race(53, "Black Wraith", 'W', 40, UNIQUE).kind_flags = UNDEAD;
    race(54, "baby dragon", 'd', 20).kind_flags = DRAGON;
    race(55, "ancient dragon", 'D', 40).kind_flags = DRAGON;
    race(56, "archon", 'A', 40);
    race(57, "fire elemental", 'E', 20);
    race(58, "vortex", 'v', 20);
    race(59, "chimera", 'H', 20);
    race(60, "crow", 'B', 20);
    // The vampire has no UNDEAD flag. It is accepted by hi_undead through its letter and is absent
    // from the ordinary undead row.
    race(61, "vampire", 'V', 30, UNIQUE);
    race(62, "ghostly thief", 'G', 30).behaviour_flags = PLAYER_GHOST;
    // The theft sits in the third blow with nothing in the second, so the search must look at all
    // the blows and not stop at the first. The ghostly thief above has no stealing blow and is not
    // accepted, whatever its name says.
    race(63, "cutpurse", 'p', 2).blows[2] = {blow_method("TOUCH"), blow_effect("EAT_ITEM"), 1, 1};
    finish_races();
    // These two are inputs of the filter: kin compares a race's letter with the first, and
    // one_race compares its index with the second.
    summon_kin_char = 'o';
    summon_kind_race = 58;
    struct row {
        int kind;
        std::set<int> accepted;
    };
    const summon_kind_values k = summon_kind;
    const std::set<int> orcs = {ORC, ORC_PACK, ORC_PAIR, ORC_CAPTAIN, ORC_WARLORD};
    std::set<int> uniques = {GRIM, SWIFT_LORD, 46, 47, 50, 53, 61};
    // Some kinds go by letter, others by flag, name or blow. The salamander therefore answers a
    // spider summons through its 'S', and the jackal is a hound by its 'C' but no animal, as it
    // lacks the flag. The last two numbers belong to no kind and must accept nothing.
    const row rows[] = {
        {k.kin, orcs},
        {k.beetle, {40}},
        {k.ant, {41}},
        {k.spider, {42, SALAMANDER}},
        {k.hound, {43, 44, 45, FIRE_HOUND}},
        {k.animal, {45}},
        {k.bert_bill_tom, {46, 47}},
        {k.demon, {49}},
        {k.undead, {51, 52}},
        {k.dragon, {54, 55}},
        {k.hi_demon, {50}},
        {k.hi_undead, {52, 53, 61}},
        {k.hi_dragon, {55}},
        {k.angel, {56}},
        {k.orc, orcs},
        {k.wraith, {53}},
        {k.unique, uniques},
        {k.symbol_E, {57, FIRE_SPIRIT}},
        {k.symbol_v, {58}},
        {k.symbol_H, {59}},
        {k.symbol_B, {60}},
        {k.thief, {PICKPOCKET, 63}},
        {k.one_race, {58}},
        {27, {}},
        {99, {}},
    };
    for (const row& r : rows) {
        summon_kind_current = r.kind;
        std::set<int> accepted;
        for (int i = 1; i < RACES; i++) {
            // Unused indices are passed over by their missing name, so the sets list real races
            // only.
            if (races[static_cast<size_t>(i)].name && summon_kind_filter(i)) accepted.insert(i);
        }
        EXPECT_EQ(accepted, r.accepted) << "summon kind " << r.kind;
    }
    // Kind 0 takes every race but ghosts.
    summon_kind_current = k.monster;
    for (int i = 1; i < RACES; i++) {
        if (!races[static_cast<size_t>(i)].name) continue;
        EXPECT_EQ(summon_kind_filter(i), !(races[static_cast<size_t>(i)].behaviour_flags & PLAYER_GHOST)) << i;
    }
    summon_kind_current = 0;
}

TEST_F(PlacementTest, SummoningNearAGrid) {
    EXPECT_EQ(summon_monsters(0, 10, false, 10, summon_kind.orc, 3), 0) << "a border grid";
    EXPECT_EQ(summon_monsters(5, 61, false, 10, summon_kind.orc, 3), 0) << "a border grid";
    EXPECT_TRUE(filter_is_gone());
    const int got = summon_monsters(10, 30, false, 10, summon_kind.beetle, 3);
    EXPECT_EQ(got, 0) << "no beetle race here";
    EXPECT_TRUE(filter_is_gone());
    EXPECT_EQ(summon_kind_current, 0);
    // A cached level of -1 forces the next random choice to work out its chances anew instead of
    // using those prepared for the failed summons.
    EXPECT_EQ(race_alloc_cached_level, -1);

    summon_kind_race = ORC;
    // Plain orcs bring no companions, so the number returned, the number asked for and the number
    // on the level can all be compared directly.
    EXPECT_EQ(summon_monsters(10, 30, false, 10, summon_kind.one_race, 4), 4);
    EXPECT_EQ(count_race(ORC), 4);
    for (int s = 1; s < monster_list_size; s++) {
        EXPECT_LE(grid_distance(10, 30, monster_list[s].y, monster_list[s].x), 5);
        EXPECT_EQ(monster_list[s].sleep, 0) << "summoned awake";
    }
    EXPECT_TRUE(filter_is_gone());

    // Glyphs keep summons off their grids: here every row but row 10 has one.
    clear_monster_list();
    // The count tells the placement code that glyphs exist at all; the second hook says where. Row
    // 10 runs through the summoning point, so some free grids remain, but fewer than usual, which
    // is why one arrival is enough.
    glyph_count_hook = [] { return 1; };
    cave_glyph_hook = [](int y, int) { return y != 10; };
    EXPECT_GE(summon_monsters(10, 30, true, 10, summon_kind.one_race, 3), 1);
    for (int s = 1; s < monster_list_size; s++) EXPECT_EQ(monster_list[s].y, 10);
    expect_sound_list();
}

TEST_F(PlacementTest, SummonedOrcsBringCompanionsOneTimeInFive) {
    races[ORC].rarity = races[ORC_PAIR].rarity = races[ORC_CAPTAIN].rarity = races[ORC_WARLORD].rarity = 0;
    finish_races();  // only the pack orc answers an orc summons
    int with_pack = 0, alone = 0;
    for (int i = 0; i < 500; i++) {
        clear_monster_list();
        ASSERT_EQ(summon_monsters(10, 30, false, 10, summon_kind.orc, 1), 1);
        // A pack orc with companions makes at least six, so a count of 1 can only mean that they
        // were left behind.
        if (monster_count > 1) {
            with_pack++;
        } else {
            alone++;
        }
        // Other kinds always bring them.
        clear_monster_list();
        // This is the same race summoned through another kind. Its pack must come every time,
        // which shows that the one in five belongs to the orc kind and not to the race.
        summon_kind_race = ORC_PACK;
        ASSERT_EQ(summon_monsters(10, 30, false, 10, summon_kind.one_race, 1), 1);
        ASSERT_GE(monster_count, 6);
    }
    EXPECT_NEAR(with_pack / 500.0, 0.2, 0.06);
}

TEST_F(PlacementTest, WhereARaceMayStand) {
    cave_feat[5][5] = feat.water;
    cave_feat[5][6] = feat.lava;
    cave_feat[5][7] = feat.rubble;
    struct row {
        int race;
        int y, x;
        bool wall_kill;
        bool expected;
    };
    // The wall-eater needs the wall_kill argument to enter walls or rubble, while the wall-passer
    // does not. Water turns away the fire-breather and the red 'E' but not the plain orc. Lava
    // admits the fire-immune salamander and refuses the orc and the frail bat.
    const row rows[] = {
        {ORC, 4, 4, false, true},           {ORC, 0, 4, false, false},
        {STONE_GHOST, 0, 4, false, true},   {BORER, 0, 4, false, false},
        {BORER, 0, 4, true, true},          {ORC, 5, 7, false, false},
        {BORER, 5, 7, true, true},          {ORC, 5, 5, false, true},
        {FIRE_HOUND, 5, 5, false, false},   {FIRE_SPIRIT, 5, 5, false, false},
        {BAT, 5, 5, false, true},           {ORC, 5, 6, false, false},
        {SALAMANDER, 5, 6, false, true},    {BAT, 5, 6, false, false},
        {ORC, -1, 4, false, false},         {ORC, 4, 99, false, false},
        {0, 4, 4, false, false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(monster_can_occupy(r.race, r.y, r.x, false, r.wall_kill), r.expected)
            << r.race << " at " << r.y << "," << r.x;
    }
    races[BAT].hit_points = 50;
    EXPECT_TRUE(monster_can_occupy(BAT, 5, 6, false, false)) << "a sturdy flyer crosses lava";
    // The border wall accepted the wall-passer above, but permanent wall stops it even with
    // wall_kill set.
    cave_feat[3][3] = feat.permanent_wall;
    EXPECT_FALSE(monster_can_occupy(STONE_GHOST, 3, 3, false, true));
    // The player's grid only when occupied grids are allowed; a glyph never.
    EXPECT_FALSE(monster_can_occupy(ORC, player->pos_y, player->pos_x, false, false));
    EXPECT_TRUE(monster_can_occupy(ORC, player->pos_y, player->pos_x, true, false));
    glyph_count_hook = [] { return 1; };
    cave_glyph_hook = [](int y, int x) { return y == 4 && x == 4; };
    // An orc could stand on this very grid in the first row, so the glyph is the one thing
    // refusing it now, even with occupied grids allowed.
    EXPECT_FALSE(monster_can_occupy(ORC, 4, 4, true, false));
}

TEST_F(PlacementTest, BreedersMultiplyAndDieOutWhenTheyOverrunTheLevel) {
    ASSERT_TRUE(make_level_from_picture({
        "#####",
        "#@..#",
        "#...#",
        "#####",
    }));
    const int first = put(ORC, 2, 2);
    ASSERT_TRUE(breed_monster(first));
    EXPECT_EQ(count_race(ORC), 2);
    // Of the six floor grids the player holds one, which leaves five, all next to (2,2). Two are
    // taken already, so three of these calls succeed and the rest fail; their results are ignored
    // on purpose.
    for (int i = 0; i < 5; i++) breed_monster(first);
    EXPECT_EQ(count_race(ORC), 5) << "room for five";
    EXPECT_FALSE(breed_monster(first));
    EXPECT_FALSE(breed_monster(0));
    expect_sound_list();

    struct row {
        int race;
        int depth;
        int population;  // before breeding
        int filler;      // other monsters on the level
        bool dying;
    };
    const row rows[] = {
        {BREEDER_A, 5, 49, 0, false},   // 50 after: not above 50
        {BREEDER_A, 5, 50, 0, true},    // 51 > 5 + 45
        {BREEDER_B, 0, 45, 0, true},
        {BREEDER_B, 20, 3, 246, false}, // monster_count 250 after: not above M - 50
        {BREEDER_B, 20, 3, 247, true},
        {ORC, 0, 100, 0, false},        // other breeders never die out
    };
    for (const row& r : rows) {
        ASSERT_TRUE(make_level_from_picture(open_room(20, 60)));
        clear_monster_list();
        player->dungeon_level = static_cast<int16_t>(r.depth);
        const int breeder = put(r.race, 10, 10);
        // The population is set after put(), so it overrides whatever placing the breeder did to
        // it. Placing cats as filler leaves this race's number alone.
        races[static_cast<size_t>(r.race)].population = static_cast<uint8_t>(r.population);
        for (int n = 0; n < r.filler; n++) put(TOWN_CAT, 1 + n / 60, 1 + n % 60);
        // The rest of the kind exists only as a number, less one for the breeder already counted.
        // With 247 cats and a population of 3 that makes 1 + 247 + 2 = 250, and the newborn lifts
        // it to 251, past the limit of 250.
        monster_count = static_cast<int16_t>(monster_count + r.population - 1);  // the rest of the kind
        ASSERT_TRUE(breed_monster(breeder));
        // Tracking both values catches a partial marking: when the kind dies out every member on
        // the level must be marked, the newborn included, and otherwise none may be.
        bool all = true, any = false;
        for (int s = 1; s < monster_list_size; s++) {
            if (monster_list[s].race != r.race) continue;
            const bool dying = monster_list[s].status & monster_status.dying_out;
            all &= dying;
            any |= dying;
        }
        EXPECT_EQ(all, r.dying) << r.race << " population " << r.population;
        EXPECT_EQ(any, r.dying) << r.race << " population " << r.population;
        // The inflated numbers match no real monsters, so they are wiped before the next row
        // builds its level.
        races[static_cast<size_t>(r.race)].population = 0;
        monster_count = 0;
    }
}

TEST(MonsterFear, SetsTheTimerAndTheMode) {
    dungeon_monster m{};
    // The target starts away from zero so that its clearing can be seen.
    m.target_y = 3;
    m.target_x = 4;
    set_monster_fear(&m, 10, true);
    EXPECT_EQ(m.fear, 10);
    EXPECT_EQ(m.mode, monster_mode.afraid);
    EXPECT_EQ(m.target_y, 0);
    EXPECT_EQ(m.target_x, 0);
    set_monster_fear(&m, 10, false);
    EXPECT_EQ(m.mode, monster_mode.undecided);
    // With no fear left the request for the afraid mode is ignored, so a monster cannot be stuck
    // fleeing with an empty timer.
    set_monster_fear(&m, 0, true);
    EXPECT_EQ(m.mode, monster_mode.undecided);
    EXPECT_EQ(m.fear, 0);
}

}  // namespace
