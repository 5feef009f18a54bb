// What projections do to grids, the objects on them and the terrain.

#include <gtest/gtest.h>

#include "data/object_data.h"
#include "magic/element_tests.h"
#include "objects/creation.h"
#include "objects/creation_fixture.h"
#include "objects/piles.h"
#include "projection_fixture.h"
#include "objects/piles.h"
#include "world/map_services.h"
#include "world/trap_list.h"
#include "world/trap_trigger.h"
#include "state/traps.h"

#include "area_fixture.h"

namespace {

// Without the stopping flag: these balls are aimed at grids and burst at their target.
constexpr uint32_t BALL = projection_flags.explode;
constexpr uint32_t ALL = projection_flags.affect_grids | projection_flags.affect_objects |
                         projection_flags.affect_monsters | projection_flags.affect_player;

// The area fixture; its floor objects noticed unless asked otherwise.
class projection_map_stages : public area_test {
protected:
    // A floor object of the type on the grid; the list index.
    static int drop(int type, int sub, int y, int x, bool noticed = true) {
        // Index 0 means that nothing was dropped, so the noticed mark is set only on a real
        // object.
        const int i = area_test::drop(type, sub, y, x);
        if (i) object_list[i].noticed = noticed ? 1 : 0;
        return i;
    }
};

TEST_F(projection_map_stages, GridsObjectsAndTerrainTable) {
    picture({
        "############",
        "#@,,,,,,,,,#",
        "#,,,,,,,,,,#",
        "#,,,,',,,,,#",
        "#,,,,,,,,,,#",
        "############",
    });
    plain_races();

    {
        SCOPED_TRACE("a golden pillar at depth 28 gives 3 piles of gold");
        // The blocks of this test share one level, one player and one message log, so each uses
        // grids of its own and the depth goes back to 1 at the end of this one.
        player->dungeon_level = 28;
        set_grid_feature(2, 8, feat.golden_pillar);
        cast(-1, 0, 2, 8, 2, 8, 20, projection_kind.stone_to_mud, projection_flags.affect_grids);
        EXPECT_EQ(pile_size(2, 8), 3);
        // The cast must leave forced_coin_kind at 0 once the gold has been made.
        EXPECT_EQ(forced_coin_kind, 0);
        EXPECT_TRUE(grid_feature_flags(2, 8) & TF_FLOOR);
        for (object_entry* o = grid_pile_top(2, 8); o; o = pile_next(o)) EXPECT_EQ(o->tval, tval.gold);
        player->dungeon_level = 1;
    }
    {
        SCOPED_TRACE("an occupied door two grids from the centre stays open");
        const int m = sturdy(1, 3, 5);
        // The ball is centred on (3, 3) and the open door is at (3, 5), so radius 2 just reaches
        // it.
        cast(-1, 2, 3, 3, 3, 3, 20, projection_kind.affect_doors, BALL | projection_flags.affect_grids);
        EXPECT_EQ(cave_feat[3][5], feat.open_door);
        EXPECT_TRUE(said("Something is in the way!"));
        // Unseen, it still stays open.
        cave_info[3][5] &= static_cast<uint16_t>(~cave_flags.in_view);
        // The log still holds the first cast's message, so for the unseen case only the door
        // itself can be checked.
        cast(-1, 2, 3, 3, 3, 3, 20, projection_kind.affect_doors, BALL | projection_flags.affect_grids);
        EXPECT_EQ(cave_feat[3][5], feat.open_door);
        remove_monster(m);
        cast(-1, 2, 3, 3, 3, 3, 20, projection_kind.affect_doors, BALL | projection_flags.affect_grids);
        // With the monster gone the same cast shuts the door. How firmly it is jammed varies, so
        // any of the four features after jammed_door passes.
        EXPECT_GE(cave_feat[3][5], feat.jammed_door + 1);
        EXPECT_LE(cave_feat[3][5], feat.jammed_door + 4);
    }
    {
        SCOPED_TRACE("acid: unnoticed objects go silently; IGNORE_ACID and artifacts are unaffected");
        drop(tval.scroll, 0, 4, 2, false);
        // Taken after the drop and before the cast, so that a single message from the cast would
        // show. The return value must be false as well, since the player noticed nothing.
        const int before = logged_message_count();
        const bool noticed = cast(0, 0, 4, 2, 4, 2, 5000, projection_kind.acid, projection_flags.affect_objects);
        EXPECT_EQ(pile_size(4, 2), 0);
        EXPECT_FALSE(noticed);
        EXPECT_EQ(logged_message_count(), before);

        const int shielded = drop(tval.scroll, 0, 4, 3);
        // The flag is put on this one object and not on its kind, so the plain scroll dropped
        // below can still be destroyed.
        object_list[shielded].flags2 |= object_flag(object_flag2_names, "IGNORE_ACID");
        EXPECT_FALSE(acid_can_destroy(object_list[shielded]));
        cast(0, 0, 4, 3, 4, 3, 5000, projection_kind.acid, projection_flags.affect_objects);
        EXPECT_EQ(pile_size(4, 3), 1);
        EXPECT_TRUE(said("unaffected!"));

        drop(tval.scroll, 0, 4, 4);
        EXPECT_TRUE(cast(0, 0, 4, 4, 4, 4, 5000, projection_kind.acid, projection_flags.affect_objects));
        EXPECT_EQ(pile_size(4, 4), 0);
        // The verb agrees with the number of scrolls in the pile, so either form will do.
        EXPECT_TRUE(said(" melts!") || said(" melt!"));
    }
    {
        SCOPED_TRACE("fetching takes the top object only");
        static int handed = 0;
        handed = 0;
        // Returning true tells the projection that the object was taken, and it then leaves the
        // floor. The counter is static because a hook's lambda cannot capture.
        projection_hand_object_hook = [](const object_entry*) { return ++handed > 0; };
        drop(tval.scroll, 0, 1, 9);
        // The second scroll has another subtype, and the ASSERT makes sure that the two lie as
        // separate objects before one is fetched.
        drop(tval.scroll, 1, 1, 9);
        ASSERT_EQ(pile_size(1, 9), 2);
        cast(-1, 0, 1, 9, 1, 9, 1000, projection_kind.fetch_objects, projection_flags.affect_objects);
        EXPECT_EQ(handed, 1);
        EXPECT_EQ(pile_size(1, 9), 1);
    }
    {
        SCOPED_TRACE("the real hand-over puts a fetched object in the pack");
        // This removes the counting hook of the block before, so the real hand-over runs. The pack
        // is emptied first so that the scroll must land in slot 0.
        reset_projection_hooks();
        for (object_entry& e : inventory) clear_object_entry(&e);
        drop(tval.scroll, 0, 1, 8);
        cast(-1, 0, 1, 8, 1, 8, 1000, projection_kind.fetch_objects, projection_flags.affect_objects);
        EXPECT_EQ(pile_size(1, 8), 0);
        EXPECT_EQ(inventory[0].tval, tval.scroll);
        for (object_entry& e : inventory) clear_object_entry(&e);
    }
    {
        SCOPED_TRACE("wind of 30 against a weight of 150 moves the player 4 grids");
        static int moved = -1;
        projection_random_teleport_hook = [](int d, int, int) { moved = d; };
        // The distance is 20 x 30 / 150, exactly 4, so there is no fraction to round at random.
        // The hook only records it and the player stays where he is.
        cast(1, 0, 1, 1, 1, 1, 30, projection_kind.wind, ALL);
        EXPECT_EQ(moved, 4);
        EXPECT_TRUE(said("The wind buffets you about."));
    }
}

TEST_F(projection_map_stages, FireTurnsOnlyTheInnerRingToLava) {
    std::vector<std::string> rows(13, "#" + std::string(11, '.') + "#");
    rows.front() = rows.back() = std::string(13, '#');
    picture(rows);
    // The ball reaches three grids out, but only its centre and the eight grids around it may turn
    // to lava; the rings at 2 and 3 are hit and must stay as they were.
    cast(0, 3, 6, 6, 6, 6, 8000, projection_kind.fire, BALL | projection_flags.affect_grids);
    for (int y = 1; y <= 11; y++) {
        for (int x = 1; x <= 11; x++) {
            const int d = grid_distance(6, 6, y, x);
            if (d <= 1) EXPECT_EQ(cave_feat[y][x], feat.lava) << y << "," << x;
            else EXPECT_NE(cave_feat[y][x], feat.lava) << y << "," << x;
        }
    }
}

// The disarming kind takes the traps off the grids it reaches.
TEST_F(projection_map_stages, DisarmingTakesTrapsOffTheGrids) {
    picture({
        "#######",
        "#,,,,,#",
        "#,,@,,#",
        "#,,,,,#",
        "#######",
    });
    // Every grid is marked as in view so that the player is told of the traps going.
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.in_view;
    int trapped = 0;
    for (int x = 1; x <= 5; x++) trapped += set_random_trap(1, x, TRAP_PIT, 5);
    ASSERT_EQ(trapped, 5);
    // The fixed seed makes the five rolls below come out the same on each run.
    rng_seed_table(7);
    for (int x = 1; x <= 5; x++) cast(-1, 0, 1, x, 1, x, 10, projection_kind.disarm_unlock, projection_flags.affect_grids);
    int left = 0;
    for (int x = 1; x <= 5; x++) left += cave_trap_check(1, x, 0);
    // Five traps with a chance of one in twenty each leave a quarter of a trap on average, and two
    // or more would remain only about once in 44 tries.
    EXPECT_LE(left, 1) << "power 95 leaves a trap one time in twenty";
    EXPECT_TRUE(said("There is a bright flash of light."));
}

TEST_F(projection_map_stages, GlyphsDoorsLightAndMud) {
    picture({
        "###########",
        "#,,,,,,,,,#",
        "#,,,,,,,,,#",
        "#,,,,@,,,,#",
        "#,,,,,,,,,#",
        "#,,,,,,,,,#",
        "###########",
    });
    // A ball of radius 2 reaches far more than four grids, so it is the cap that stops it. The
    // second cast shows that a full level gains none.
    cast(-1, 2, 3, 5, 3, 5, 1000, projection_kind.make_glyph, BALL | projection_flags.affect_grids);
    EXPECT_EQ(glyph_count, 4) << "never more than four glyphs on a level";
    cast(-1, 2, 3, 5, 3, 5, 1000, projection_kind.make_glyph, BALL | projection_flags.affect_grids);
    EXPECT_EQ(glyph_count, 4);

    // The grid has to be glowing to begin with, or the check after the darkness would pass without
    // anything having been done.
    ASSERT_TRUE(cave_info[1][1] & cave_flags.glowing);
    EXPECT_TRUE(cast(-1, 0, 1, 1, 1, 1, 10, projection_kind.darkness, projection_flags.affect_grids));
    EXPECT_FALSE(cave_info[1][1] & (cave_flags.glowing | cave_flags.remembered));

    set_grid_feature(5, 9, feat.magma);
    // A vein is spoken of only if its grid is remembered, so the mark is needed for the message
    // below.
    cave_info[5][9] |= cave_flags.remembered;
    EXPECT_TRUE(cast(-1, 0, 5, 9, 5, 9, 10, projection_kind.stone_to_mud, projection_flags.affect_grids));
    EXPECT_TRUE(said("The vein turns into mud."));
    EXPECT_TRUE(grid_feature_flags(5, 9) & TF_FLOOR);
    set_grid_feature(5, 8, feat.magma);
    // The count is compared because the log already holds the vein message of the cast before, and
    // said() would find that one.
    const int count = logged_message_count();
    cast(-1, 0, 5, 8, 5, 8, 10, projection_kind.stone_to_mud_quiet, projection_flags.affect_grids);
    EXPECT_TRUE(grid_feature_flags(5, 8) & TF_FLOOR);
    EXPECT_EQ(logged_message_count(), count) << "the quiet kind says nothing";

    // The scroll lies on (1, 8) while (1, 9) is bare, so the two casts differ only in the object.
    drop(tval.scroll, 0, 1, 8);
    cast(-1, 0, 1, 8, 1, 8, 10, projection_kind.make_doors, projection_flags.affect_grids);
    cast(-1, 0, 1, 9, 1, 9, 10, projection_kind.make_doors, projection_flags.affect_grids);
    EXPECT_NE(cave_feat[1][8], feat.closed_door) << "an object keeps the grid open";
    EXPECT_EQ(cave_feat[1][9], feat.closed_door);

    // Depth 0 is the town. The second cast, on plain floor, shows that water can be made there and
    // that it is the staircase which resists.
    player->dungeon_level = 0;
    set_grid_feature(2, 9, feat.down_staircase);
    cast(-1, 0, 2, 9, 2, 9, 10, projection_kind.make_water, projection_flags.affect_grids);
    EXPECT_EQ(cave_feat[2][9], feat.down_staircase) << "the town keeps its way down";
    cast(-1, 0, 2, 8, 2, 8, 10, projection_kind.make_water, projection_flags.affect_grids);
    EXPECT_EQ(cave_feat[2][8], feat.water);
}

TEST_F(projection_map_stages, ElementsHateTheirTypesUnlessIgnored) {
    // The four columns are the elements that can ruin the type when no flag protects it; the first
    // check of each pair below uses them as they stand.
    const struct {
        int tval, sval;
        bool acid, elec, fire, cold;
    } cases[] = {
        {70, 0, true, false, true, false},   // scroll
        {75, 0, false, false, false, true},  // potion
        {45, 0, false, true, false, false},  // ring
        {37, 0, true, false, false, false},  // hard armour: acid only
        {36, 0, true, false, true, false},   // soft armour
        {2, 3, false, false, false, false},  // the boulder is stone
        {2, 0, true, false, false, false},   // other junk
        {90, 0, false, false, true, false},  // a book
    };
    // A loaded kind without ignore flags lends the objects their kind flags.
    int plain = 0;
    // The search begins at 1 and stops at the first match, so 0 can stand for none found. Entries
    // without a name are passed over, as are kinds with a flag that protects against an element,
    // which would spoil the table.
    for (int k = 1; k < size_limits.object_kinds && !plain; k++) {
        if (object_kind_list[k].name && !(object_kind_list[k].flags2 & ARTIFACT_IGNORE_FLAGS)) plain = k;
    }
    ASSERT_GT(plain, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tval) + "/" + std::to_string(c.sval));
        // The braces zero the whole entry, so the object has no flags of its own until they are
        // set below.
        object_entry o{};
        o.k_idx = static_cast<int16_t>(plain);
        o.tval = static_cast<uint8_t>(c.tval);
        o.sval = static_cast<uint8_t>(c.sval);
        EXPECT_EQ(hates_acid(o), c.acid);
        EXPECT_EQ(hates_elec(o), c.elec);
        EXPECT_EQ(hates_fire(o), c.fire);
        EXPECT_EQ(hates_cold(o), c.cold);
        // With no ignore flags on object or kind, what an element hates is just what it can
        // destroy.
        EXPECT_EQ(acid_can_destroy(o), c.acid);
        // Acid and fire are now ruled out for every type, while cold and lightning still follow
        // the table, so each flag guards against its own element alone. A scroll, for one, goes
        // from burning to not burning.
        o.flags2 = object_flag(object_flag2_names, "IGNORE_ACID") | object_flag(object_flag2_names, "IGNORE_FIRE");
        EXPECT_FALSE(acid_can_destroy(o));
        EXPECT_FALSE(fire_can_destroy(o));
        EXPECT_EQ(cold_can_destroy(o), c.cold);
        EXPECT_EQ(elec_can_destroy(o), c.elec);
    }
}

TEST_F(projection_map_stages, TeleportToThePlayerFetchesTheMonster) {
    picture({
        "###########",
        "#,,,,,,,,,#",
        "#,@,,,,,,,#",
        "#,,,,,,,,,#",
        "###########",
    });
    plain_races();
    const int m = sturdy(1, 2, 9);
    cast(-1, 0, 2, 9, 2, 9, 10, projection_kind.teleport_to_player, projection_flags.affect_monsters);
    const dungeon_monster* mon = monster_at_slot(m);
    ASSERT_NE(mon, nullptr);
    EXPECT_EQ(grid_distance(mon->y, mon->x, 2, 2), 1);
    // The monster's record and the map's index must agree: its slot number stands on the new grid
    // and the old grid is back to 0.
    EXPECT_EQ(cave_monster_index[mon->y][mon->x], m);
    EXPECT_EQ(cave_monster_index[2][9], 0);
    EXPECT_TRUE(mon->status & monster_status.loses_turn);
    // The player's record keeps the slot of the monster fetched, and the monster loses a turn for
    // it.
    EXPECT_EQ(player->monster_fetched, m);
}

TEST_F(projection_map_stages, FetchingAMonsterSpringsTheTrapWhereItLands) {
    // The one free grid beside the player holds a monster trap.
    picture({
        "###########",
        "###,#######",
        "##@#,,,,,,#",
        "###########",
    });
    plain_races();
    // The entry gives row 1 and column 3, the free grid. The list size of 2 is one past the last
    // entry, and the grid's has_trap flag has to be set to match the list.
    trap_list[1] = {TRAP_MONSTER_TRAP, 1, 3, 0, static_cast<uint16_t>(trap_kind[TRAP_MONSTER_TRAP].flags)};
    trap_list_size = 2;
    cave_info[1][3] |= cave_flags.has_trap;
    // Static for the captureless lambda, and set to 0 again below because statics outlive a single
    // run of the test.
    static int sprung = 0;
    static int sprung_by = 0;
    sprung = sprung_by = 0;
    bool (*const saved)(int, int) = monster_trap_acts_hook;
    monster_trap_acts_hook = [](int who, int) {
        sprung++;
        sprung_by = who;
        return true;
    };
    install_trap_trigger_hooks();
    const int m = sturdy(1, 2, 9);
    cast(-1, 0, 2, 9, 2, 9, 10, projection_kind.teleport_to_player, projection_flags.affect_monsters);
    // Both hooks are put right before the ASSERT below, which leaves the test at once if it fails.
    monster_trap_acts_hook = saved;
    hit_trap_hook = nullptr;
    ASSERT_EQ(cave_monster_index[1][3], m);
    EXPECT_EQ(sprung, 1);
    EXPECT_EQ(sprung_by, m);
    EXPECT_EQ(player->monster_fetched, m);
}

TEST_F(projection_map_stages, MudIsToldOfDoorsRubbleAndPillarsOnForgottenGrids) {
    picture({
        "#########",
        "#,,,,,,,#",
        "#,,,@,,,#",
        "#,,,,,,,#",
        "#########",
    });
    // Only the plain vein needs a remembered grid to be told of; the last two cases differ in
    // nothing but that mark.
    const struct {
        const char* what;
        int feature;
        bool remembered;
        const char* message;
        bool shown;
    } cases[] = {
        {"door", feat.closed_door, false, "The door turns into mud!", true},
        {"rubble", feat.rubble, false, "The rubble turns into mud.", true},
        {"pillar", feat.pillar, false, "The pillar turns into mud.", true},
        {"golden pillar", feat.golden_pillar, false, "Gold glitters on the ground!", true},
        {"forgotten vein", feat.magma, false, "The vein turns into mud.", false},
        {"remembered vein", feat.magma, true, "The vein turns into mud.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_grid_feature(1, 1, c.feature);
        if (c.remembered) {
            cave_info[1][1] |= cave_flags.remembered;
        } else {
            // The complement is an int after promotion, so it is cast back to the 16 bits of the
            // grid's flags.
            cave_info[1][1] &= static_cast<uint16_t>(~cave_flags.remembered);
        }
        // The log starts afresh for each case, so said() cannot find a message from an earlier
        // one. That matters for the vein, whose text appears in two cases.
        set_up_message_log();
        cast(-1, 0, 1, 1, 1, 1, 10, projection_kind.stone_to_mud, projection_flags.affect_grids);
        EXPECT_TRUE(grid_feature_flags(1, 1) & TF_FLOOR);
        EXPECT_EQ(said(c.message), c.shown);
        while (grid_pile_top(1, 1)) remove_object_by_index(grid_pile_index[1][1]);
    }
}

TEST_F(projection_map_stages, DisplacementDistancesRoundAtRandom) {
    picture({
        "#################",
        "#,,,,,,,,,,,,,,,#",
        "#,@,,,,,,,,,,,,,#",
        "#,,,,,,,,,,,,,,,#",
        "#################",
    });
    plain_races();
    // Static so that the three hooks below can reach it; each pushes the distance it is given and
    // moves nobody, so the targets stay on their grids.
    static std::vector<int> distances;
    void (*const saved_blink)(int, int, int) = projection_blink_monster_hook;
    void (*const saved_thrust)(int, int, int, int) = projection_thrust_away_hook;
    void (*const saved_teleport)(int, int, int) = projection_random_teleport_hook;
    projection_blink_monster_hook = [](int, int d, int) { distances.push_back(d); };
    projection_thrust_away_hook = [](int, int, int, int d) { distances.push_back(d); };
    projection_random_teleport_hook = [](int d, int, int) { distances.push_back(d); };
    // The weight is part of the last case: 20 x 35 / 150 is 4 and two thirds, so 5 should come up
    // two times in three.
    player->weight = 150;
    player->falls_softly = 0;
    // Gravity, for example, gives 30 / 25 = 1.2 and adds 4: the distance is 5 four times in five
    // and 6 otherwise, a mean of 5.2.
    const struct {
        const char* what;
        int kind;
        int damage;
        bool at_player;
        int low;      // the distance rounded down; one more is the other value
        double mean;  // the exact quotient's part in it
    } cases[] = {
        {"gravity 30 / 25 + 4", projection_kind.gravity, 30, false, 5, 5.2},
        {"wind 30 / 25 + 1", projection_kind.wind, 30, false, 2, 2.2},
        {"storm 45 / 30", projection_kind.storm, 45, false, 1, 1.5},
        {"nexus 15 / 10 + 4", projection_kind.nexus, 15, false, 5, 5.5},
        {"force on the player 20 / 15 + 1", projection_kind.force, 20, true, 2, 2 + 1.0 / 3},
        {"wind on the player 20 x 35 / 150", projection_kind.wind, 35, true, 4, 4 + 2.0 / 3},
    };
    const int m = sturdy(1, 2, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        distances.clear();
        const int y = c.at_player ? player->pos_y : 2, x = c.at_player ? player->pos_x : 10;
        for (int i = 0; i < 2000; i++) {
            // Without this the monster would not last: 2000 hits of 30 add up to 60000, twice its
            // hit points. The player's stun and confusion are cleared too, so they cannot build up
            // from cast to cast.
            monster_at_slot(m)->hit_points = 30000;
            player->hp_now = player->hp_max = 30000;
            player->counter_stun = player->counter_confused = 0;
            // The player is struck by the monster's projection and the monster by one from caster
            // -1, each with just the flag for its own side.
            cast(c.at_player ? m : -1, 0, y, x, y, x, c.damage, c.kind,
                 c.at_player ? projection_flags.affect_player : projection_flags.affect_monsters);
        }
        // One distance for each cast: none may skip the move or make it twice.
        ASSERT_EQ(distances.size(), 2000u);
        double sum = 0;
        for (int d : distances) {
            ASSERT_TRUE(d == c.low || d == c.low + 1) << d;
            sum += d;
        }
        // The mean of 2000 rolls strays by about 0.011 at most as a standard deviation, so 0.06
        // leaves ample room, while plain rounding down would be off by 0.2 or more.
        EXPECT_NEAR(sum / 2000, c.mean, 0.06);
    }
    projection_blink_monster_hook = saved_blink;
    projection_thrust_away_hook = saved_thrust;
    projection_random_teleport_hook = saved_teleport;
}

}  // namespace
