// Tunnelling by terrain and the digger's strength, and disarming traps and
// chests, through the command keys.

#include "grid_commands_fixture.h"

#include "monsters/monster_stand_ins.h"
#include "objects/chest_traps.h"
#include "world/trap_list.h"

namespace {

// Tries digging and disarming on tiny levels drawn as text rows. A test sets up the player, the
// grids and any trap or chest by hand, then acts either through a command key or by calling
// tunnel_into_grid or disarm_trap_at, whose result tells whether the command should go on
// repeating. What happened is read back from the logged messages, the grids, the energy spent and
// the practice gained. Grid arguments are given row first, so (1, 2) is the grid just east of a
// player at column 1.
struct dig_case {
    const char* name;
    const char* row;   // the player at column 1, the target at column 2
    int digging;
    int tries;
    // Both bounds are inclusive. Equal bounds demand a certain outcome, while a spread leaves room
    // for luck: rubble at 100 is expected to give way in about 200 of 400 tries, so 150 to 250
    // passes.
    int successes_low, successes_high;
};

TEST_F(grid_commands_test, DiggingSucceedsByTerrainAndStrength) {
    const std::vector<dig_case> cases = {
        {"granite at 40 never", "#@##", 40, 2000, 0, 0},
        {"granite at 1641 always", "#@##", 1641, 50, 50, 50},
        {"magma at 20 never", "#@m#", 20, 500, 0, 0},
        {"magma at 421 always", "#@m#", 421, 50, 50, 50},
        {"quartz at 25 never", "#@q#", 25, 500, 0, 0},
        {"rubble at 200 always", "#@:#", 200, 50, 50, 50},
        {"rubble at 100 about half", "#@:#", 100, 400, 150, 250},
        {"trees at 20 never", "#@*#", 20, 500, 0, 0},
        {"a pillar at 1641 always", "#@P#", 1641, 50, 50, 50},
    };
    for (const dig_case& c : cases) {
        SCOPED_TRACE(c.name);
        player->ability_digging = static_cast<int16_t>(c.digging);
        int successes = 0;
        for (int i = 0; i < c.tries; i++) {
            // The level is drawn again for every try, because a success removes the very terrain
            // that the next try needs.
            grid_level({"####", c.row, "####"});
            player->command_repeats = 3;
            message_line_busy = 0;
            message_column = 0;
            const bool again = tunnel_into_grid(1, 2);
            // Success is read from the map, not from the return value. Trees are compared by
            // feature, so the result for them does not rest on the rock and wall flags.
            const bool dug = !(grid_feature_flags(1, 2) & (TF_ROCK | TF_WALL)) && cave_feat[1][2] != feat.trees;
            if (dug) successes++;
            // Only a success settles the return value: with the terrain gone there is nothing to
            // repeat. After a failure it is left unchecked.
            if (dug) {
                EXPECT_FALSE(again);
            }
        }
        EXPECT_GE(successes, c.successes_low);
        EXPECT_LE(successes, c.successes_high);
    }
}

TEST_F(grid_commands_test, DiggingMessagesNameTheDigger) {
    grid_level({"#####", "#@#X#", "#####"});
    // An ability of 10 is too low for granite, so both attempts fail and differ only in the digger
    // that the message names.
    player->ability_digging = 10;
    command('T', "6");
    EXPECT_TRUE(logged("Your bare hands make no impression on the granite wall.")) << messages().back();
    EXPECT_EQ(player->command_energy, 100);
    inventory[inventory_slot.weapon] = make(tval.digging, 1, 1);
    command('T', "6");
    char kind_name[80];
    // The expected name is built from the wielded item's own kind, so the check does not depend on
    // the wording of the object data.
    plain_kind_name(kind_name, sizeof kind_name, inventory[inventory_slot.weapon].k_idx);
    EXPECT_TRUE(logged(std::string("Your ") + kind_name + " makes no impression on the granite wall."))
        << messages().back();
    // Rock that is permanent (none ships; a tunnelled permanent wall stands in).
    player->pos_x = 2;
    // The flag goes on the shared feature entry, so every permanent wall counts as rock until it
    // is cleared again straight after the command.
    feature_list[feat.permanent_wall].flags |= TF_ROCK;
    command('T', "6");
    feature_list[feat.permanent_wall].flags &= ~static_cast<uint32_t>(TF_ROCK);
    EXPECT_TRUE(logged("This seems to be permanent rock."));
    EXPECT_EQ(cave_feat[1][3], feat.permanent_wall);
    command('T', "2");
    // A hopeless attempt still costs a full turn of 100, unlike the try on open floor below, which
    // is refused for nothing.
    EXPECT_EQ(player->command_energy, 100);
    command('T', "4");  // back on floor: nothing to tunnel
    EXPECT_TRUE(logged("You see nothing there to tunnel."));
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(grid_commands_test, GoldenPillarAndTreasureVeinsGiveGold) {
    player->ability_digging = 5000;
    // Depths 27 and 28 lie on either side of a step in the payout, from two piles to three.
    for (auto [depth, piles] : {std::pair{27, 2}, std::pair{28, 3}}) {
        SCOPED_TRACE(depth);
        grid_level({"####", "#@G#", "####"});
        player->dungeon_level = static_cast<int16_t>(depth);
        EXPECT_FALSE(tunnel_into_grid(1, 2));
        EXPECT_TRUE(logged("Gold glitters on the ground!"));
        int gold = 0;
        // The whole level is searched, and each pile followed to its end, so the count holds
        // wherever the gold lands.
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++)
                for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o))
                    if (o->tval == tval.gold) gold++;
        EXPECT_EQ(gold, piles);
        EXPECT_EQ(forced_coin_kind, 0);
    }
    grid_level({"####", "#@t#", "####"});
    EXPECT_FALSE(tunnel_into_grid(1, 2));
    EXPECT_TRUE(logged("You have found something!"));
    EXPECT_GE(objects_at(1, 2), 1);
}

// The loose rock is stored as a trap on the rubble's grid, so one dig has to clear both the
// terrain and the trap and leave exactly one object.
TEST_F(grid_commands_test, RubbleWithALooseRockGivesAnObject) {
    player->ability_digging = 5000;
    grid_level({"####", "#@:#", "####"});
    cave_info[1][2] |= cave_flags.seen;
    ASSERT_TRUE(set_random_trap(1, 2, TRAP_LOOSE_ROCK, 1));
    EXPECT_FALSE(tunnel_into_grid(1, 2));
    EXPECT_TRUE(logged("You have removed the rubble."));
    EXPECT_FALSE(cave_loose_rock(1, 2));
    EXPECT_EQ(objects_at(1, 2), 1);
    EXPECT_TRUE(logged("You have found something!"));
}

TEST_F(grid_commands_test, DisarmingGlyphsMonsterTrapsPitsAndFailures) {
    grid_level({"#####", "#@..#", "#####"});
    ASSERT_TRUE(place_glyph(1, 2));
    // Taken once and compared after both the glyph and the monster trap, since removing either
    // must earn no practice.
    const uint32_t practice = player->skills[SKILL_DISARMING].practice;
    command('D');  // the only trap around: no direction asked
    EXPECT_TRUE(logged("You have desanctified the glyph of warding.")) << messages().back();
    EXPECT_FALSE(cave_glyph(1, 2));
    EXPECT_EQ(player->skills[SKILL_DISARMING].practice, practice);

    ASSERT_TRUE(set_random_trap(1, 2, TRAP_MONSTER_TRAP, 1));
    reveal_traps_at(1, 2, 100, false, false);
    // A monster trap is taken up silently: the message count must not move, although the trap is
    // gone afterwards.
    const int before = logged_message_count();
    EXPECT_FALSE(disarm_trap_at(1, 2));
    EXPECT_EQ(logged_message_count(), before);
    EXPECT_FALSE(cave_trap_check(1, 2, 0));
    EXPECT_EQ(player->skills[SKILL_DISARMING].practice, practice);

    // The pit the player stands in.
    ASSERT_TRUE(set_random_trap(1, 1, TRAP_PIT, 1));
    reveal_traps_at(1, 1, 100, false, false);
    player->falls_softly = 0;
    EXPECT_FALSE(disarm_trap_at(1, 1));
    EXPECT_TRUE(logged("You cannot disarm the pit you've fallen in."));
    // The pit is cleared away so that the next part deals only with the trap at (1, 2).
    remove_trap(1, 1, -1);

    // A deep trap and no skill: failures repeat, or the trap goes off.
    ASSERT_TRUE(set_random_trap(1, 2, 8, 1));
    reveal_traps_at(1, 2, 100, false, false);
    player->dungeon_level = 100;
    int set_off = 0, failed = 0;
    // The hook is a plain function pointer, so its lambda cannot capture a local; a static can be
    // used without capture. It keeps its value between runs of the test, hence the reset on the
    // next line.
    static int hits = 0;
    hits = 0;
    void (*saved_hit)(int, int, int) = hit_trap_hook;
    // The replacement only counts, so the trap's real effect never reaches the player during the
    // 300 tries. A who of -1 is what the player's own mishap passes.
    hit_trap_hook = [](int who, int, int) {
        EXPECT_EQ(who, -1);
        hits++;
    };
    for (int i = 0; i < 300; i++) {
        if (!cave_visible_real_trap(1, 2)) {  // disarmed: set again
            ASSERT_TRUE(set_random_trap(1, 2, 8, 1));
            reveal_traps_at(1, 2, 100, false, false);
        }
        message_line_busy = 0;
        message_column = 0;
        const bool again = disarm_trap_at(1, 2);
        // Index 0 is the newest message, which sorts each try into set off, failed or disarmed.
        // Only a failure asks for a repeat.
        const std::string last = logged_message_text(0);
        if (last.rfind("You set off the ", 0) == 0) {
            set_off++;
            EXPECT_FALSE(again);
        } else if (last.rfind("You failed to disarm the ", 0) == 0) {
            failed++;
            EXPECT_TRUE(again);
        } else {
            EXPECT_FALSE(again) << last;
        }
    }
    hit_trap_hook = saved_hit;
    EXPECT_GT(set_off, 0);
    EXPECT_EQ(hits, set_off);
    EXPECT_GT(failed, 0);
    // At most 99 of the 300 tries may end in any other way, which keeps success the exception.
    EXPECT_GT(set_off + failed, 200);
}

TEST_F(grid_commands_test, ChestDisarmRefusalsAndSuccess) {
    grid_level({"#####", "#@..#", "#####"});
    // A trapped level.
    int level = 0;
    // The search stops at the first level whose chest carries a trap, so the test need not know
    // which levels those are.
    for (int v = 5; v < 60 && !level; v++) {
        object_entry probe = make(tval.chest, 2, 1);
        probe.pval1 = static_cast<int16_t>(v);
        if (chest_trap_kind(probe, false) != 0) level = v;
    }
    ASSERT_NE(level, 0);
    const int16_t c = chest(1, 2, level);
    // The chest is trapped but not yet identified, so the player is told of no traps even though
    // one is there.
    command('D', "6");
    EXPECT_TRUE(logged("I don't see any traps."));
    set_object_identified(&object_list[c]);
    player->ability_disarm = 500;
    command('D');  // a known trapped chest is the one thing around
    EXPECT_TRUE(logged("You have disarmed the chest.")) << ::testing::PrintToString(messages());
    // Disarming flips the sign of the level and keeps its size, so a chest of level 7 would become
    // -7. The next command recognises that state and refuses.
    EXPECT_EQ(object_list[c].pval1, -level);
    EXPECT_GT(player->skills[SKILL_DISARMING].practice, 0u);
    command('D', "6");
    EXPECT_TRUE(logged("You have already disarmed this chest."));

    // A level without a trap.
    int plain = 0;
    for (int v = 1; v < 60 && !plain; v++) {
        object_entry probe = make(tval.chest, 2, 1);
        probe.pval1 = static_cast<int16_t>(v);
        if (chest_trap_kind(probe, true) == 0) plain = v;
    }
    ASSERT_NE(plain, 0);
    // The same chest is used again with a positive level, which drops the disarmed mark. It is
    // still identified, so the answer is now a definite one.
    object_list[c].pval1 = static_cast<int16_t>(plain);
    command('D', "6");
    EXPECT_TRUE(logged("This chest has no traps."));
}

}  // namespace
