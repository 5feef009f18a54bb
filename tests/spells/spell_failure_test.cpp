// Failed casts: the realms' texts and backfires, the severity roll, every
// row of wild magic, the necromantic backlash and its series of blasts.
#include "spell_fixture.h"

#include "monsters/monster_list.h"
#include "spells/wizard_spells.h"

namespace {

// Makes spells fail on purpose and reads the outcome from the message log, the player's fields and
// the cave arrays. Two hooks give control: backfire_roll_source can be pointed at a fixed
// severity, and entries of realm_spell_cases at routines that count secondary casts instead of
// making them. A test picks the realm with caster(), rebuilds room, player, log and random numbers
// with fresh(seed), then triggers the failure. Where chance selects the outcome, a loop tries
// seeds until the wanted text appears, or counts over many trials and checks a range.
class SpellFailure : public spell_test {
protected:
    // The roll counts from 0 and the severity is one more: 99 here means severity 100.
    static inline int fixed_roll = 0;
    // Static, because the hooks are plain function pointers: counting_case and the lambdas get no
    // fixture object to count in.
    static inline int secondary_casts = 0;
    static int fixed(int) { return fixed_roll; }

    void SetUp() override {
        spell_test::SetUp();
        secondary_casts = 0;
    }
    // spell_test puts back realm_spell_cases but not the roll source, so that is restored here;
    // otherwise the next test would still draw from fixed().
    void TearDown() override {
        backfire_roll_source = backfire_roll;
        spell_test::TearDown();
    }

    // The Wizard's spells, with the secondary casts counted and not made.
    static const char* counting_case(int mode, int index, spell_cast_context& c) {
        if (mode == SPELL_MODE_SECONDARY) {
            secondary_casts++;
            return "";
        }
        return wizard_spell_case(mode, index, c);
    }

    // The same room, lit, a healthy caster on its centre, no monsters, an
    // empty message log.
    void fresh(uint32_t seed) {
        // Seed loops call this again and again, so everything an earlier failure may have left is
        // wiped: summoned monsters, torn walls, darkness, stun, a pending level change.
        clear_monster_list();
        picture(open_room(15, 31, '.'));
        light_level();
        player->hp_max = player->hp_now = 1000;
        player->counter_stun = player->counter_confused = player->counter_paralyzed = 0;
        player->counter_hallucinating = player->counter_blind = 0;
        player->leave_level = 0;
        player->dead = 0;
        player->ability_save = 0;
        player->dungeon_level = 10;  // summons come from the dungeon's races
        player->stat_now.fill(15);
        player->stat_perm.fill(15);
        set_up_message_log();
        // Position and table are both reset, so a seed replays the same draws. Tests use this to
        // run one seed twice with a single condition changed.
        rng_index = 0;
        rng_seed_table(seed);
    }

    // The vortex is race 3 and the ghoul race 4 in spell_test's list. Slot 0 is skipped.
    static int monsters_of(int race_index) {
        int n = 0;
        for (int i = 1; i < monster_list_size; i++) n += monster_list[i].race == race_index;
        return n;
    }
};

// Rows refer to these by position, so the order matters. Entry 3 is only the start of its message;
// said() finds it as a part of the whole line.
const char* const wild_texts[] = {
    "Darkness surrounds you.",          "The wild magic hurls you around!",     "Vortices materialize around you!",
    "The wild magic creates explosions of", "The ground is torn up!",           "An earthquake hits!",
    "The ceiling caves in on you!",     "The entire dungeon is being destroyed!", "The magic goes berserk!",
};

}  // namespace

TEST_F(SpellFailure, EachRealmsText) {
    const char* texts[] = {"You failed to get the spell off!", "You lost your concentration!",
                           "You lost your concentration!", "You perform the ritual incorrectly!"};
    backfire_roll_source = fixed;
    for (int realm = 1; realm < REALM_COUNT; realm++) {
        caster(realm, 100, 100);
        fresh(7);
        spell_failed(5, 3, 0);  // a threshold of 0: no backfire
        // Comparing the whole log, not just searching it, also shows that no backfire added a
        // message.
        EXPECT_EQ(messages(), std::vector<std::string>{texts[realm - 1]}) << realm;
    }
}

TEST_F(SpellFailure, TheSeverityRollStaysWithinTheTable) {
    // (100 n + 1000) / 63 for the Wizard: n = 0 gives 0..14, n = 52 0..97.
    int low = 100, high = -1, first_high = -1;
    // The ends are checked exactly, so both must come up. 6200 / 63 is 98 in integers; with 98
    // equally likely values, 3000 rolls miss a given one with odds below one in a trillion.
    for (int i = 0; i < 3000; i++) {
        const int r = backfire_roll(52);
        low = std::min(low, r);
        high = std::max(high, r);
        first_high = std::max(first_high, backfire_roll(0));
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 97);
    EXPECT_EQ(first_high, 14);
}

TEST_F(SpellFailure, CallDestructionAlwaysReleasesItsSecondaryCast) {
    // Slot 1 is the Wizard, the realm SetUp already chose, so no caster() call is needed.
    realm_spell_cases[1] = counting_case;
    backfire_roll_source = fixed;
    fresh(3);
    for (int i = 0; i < 200; i++) spell_failed(48, 95, 0);
    // An exact count rules out a percent roll: even at 95 % each, 200 in a row would come about
    // once in 28,000 runs.
    EXPECT_EQ(secondary_casts, 200);
    EXPECT_FALSE(said("You produce a chaotic effect!"));
    // Arc of Force beside it: wild magic below the threshold, never the secondary cast.
    fresh(3);
    // fresh() leaves this counter alone, and the first half ended with it at 200.
    secondary_casts = 0;
    int chaotic = 0;
    for (int i = 0; i < 400; i++) {
        // The log is emptied for each failure, so one chaotic message is not counted again in
        // later rounds.
        set_up_message_log();
        spell_failed(47, 53, 0);
        chaotic += said("You produce a chaotic effect!");
    }
    EXPECT_EQ(secondary_casts, 0);
    EXPECT_GT(chaotic, 160);  // 50 % of 400
    EXPECT_LT(chaotic, 240);
}

TEST_F(SpellFailure, TheDruidsSecondaryCastComesBelowTheThreshold) {
    // Captures nothing, so it converts to the function pointer the table holds; the counter is
    // reachable because it is static.
    realm_spell_cases[3] = [](int mode, int, spell_cast_context&) -> const char* {
        if (mode == SPELL_MODE_SECONDARY) secondary_casts++;
        return "";
    };
    caster(3, 100, 100);
    fresh(11);
    for (int i = 0; i < 2000; i++) spell_failed(7, 33, 0);  // threshold 30
    // 30 % of 2000 is 600, and the standard deviation is about 20, so the limits lie nearly four
    // deviations out on either side.
    EXPECT_GT(secondary_casts, 520);
    EXPECT_LT(secondary_casts, 680);
    secondary_casts = 0;
    for (int i = 0; i < 200; i++) spell_failed(7, 3, 0);
    EXPECT_EQ(secondary_casts, 0);
    // The Priest has no backfire at all.
    caster(2, 100, 100);
    // The same counting routine goes into the Priest's slot, so a secondary cast would show up in
    // the count.
    realm_spell_cases[2] = realm_spell_cases[3];
    for (int i = 0; i < 200; i++) spell_failed(7, 95, 0);
    EXPECT_EQ(secondary_casts, 0);
}

TEST_F(SpellFailure, EveryRowOfWildMagic) {
    struct row {
        int v;
        int text;  // into wild_texts
    };
    // v is the severity, passed on as v - 1. Severity 40 stands twice because chance decides
    // between vortices and explosions there.
    const row rows[] = {{5, 0}, {12, 1}, {40, 2}, {40, 3}, {17, 4}, {50, 5}, {70, 6}, {100, 7}, {90, 8}};
    for (const row& r : rows) {
        SCOPED_TRACE(wild_texts[r.text]);
        bool found = false;
        for (uint32_t seed = 1; seed <= 400 && !found; seed++) {
            fresh(seed);
            // Taken before the cast: the hurling row compares the new position with it, and the
            // darkness row checks this grid.
            const int y = player->pos_y, x = player->pos_x;
            const uint64_t clock_before = headless_clock_microseconds();
            wild_magic(10, r.v - 1);
            if (!said(wild_texts[r.text])) continue;
            found = true;
            for (int t = 0; t < 9; t++) {
                // Explosions may log the darkness text as well; any other second text from the
                // table is a failure.
                if (t != r.text && !(r.text == 3 && t == 0)) {
                    EXPECT_FALSE(said(wild_texts[t])) << wild_texts[t];
                }
            }
            if (r.text == 0) {
                EXPECT_EQ(cave_info[y][x] & cave_flags.glowing, 0);
            }
            if (r.text == 1) {
                EXPECT_TRUE(player->pos_y != y || player->pos_x != x);
            }
            if (r.text == 2) {
                EXPECT_GE(monsters_of(3), 1);
            }
            if (r.text == 4) {
                int rubble = 0;
                for (int gy = 0; gy < level_height; gy++)
                    for (int gx = 0; gx < level_width; gx++) rubble += cave_feat[gy][gx] == feat.rubble;
                EXPECT_GE(rubble, 1);
                EXPECT_LE(rubble, 5);
            }
            if (r.text == 7) {
                EXPECT_TRUE(said("The magic cannot be contained!  You are hurled out of the dungeon!"));
                EXPECT_EQ(player->counter_stun, 50);
                EXPECT_EQ(player->counter_confused, 200);
                EXPECT_EQ(player->leave_level, 1);
                int rock = 0;
                // The outermost rows and columns are left out, so the level's edge does not add to
                // the rock.
                for (int gy = 1; gy < level_height - 1; gy++)
                    for (int gx = 1; gx < level_width - 1; gx++) rock += !(grid_feature_flags(gy, gx) & TF_PASSABLE);
                EXPECT_GT(rock, 20) << "the level is torn apart";
                // Eight destructions, each followed by its 100 ms pause, and
                // the 50 ms of the heavy stun's announcement.
                EXPECT_EQ(headless_clock_microseconds() - clock_before, 850000u);
            }
        }
        // Without this, a row whose text never appeared in 400 seeds would pass with nothing
        // checked.
        EXPECT_TRUE(found);
    }
    // Any severity from the first five spells only makes the grid glow or go dark.
    fresh(5);
    wild_magic(4, 59);
    EXPECT_TRUE(said("Darkness surrounds you."));
    EXPECT_EQ(messages().size(), 1u);
    fresh(5);
    // Clears only the glowing bit, so the cast meets a dark grid and must take the other branch. ~
    // yields an int, hence the cast back to 16 bits.
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.glowing);
    wild_magic(2, 3);
    EXPECT_TRUE(said("You are surrounded by white light."));
    EXPECT_NE(cave_info[player->pos_y][player->pos_x] & cave_flags.glowing, 0);
}

TEST_F(SpellFailure, HurledOutOfTheDungeonChargesNothing) {
    // Cure Light Wounds ('f') at 95 % with the severity fixed at 100.
    backfire_roll_source = fixed;
    fixed_roll = 99;
    for (uint32_t seed = 1; seed <= 50; seed++) {
        caster(1, 0, 100);
        // Must follow caster(), which sets this index to 37. Index 0 adds 120 to the chance, which
        // brings it to 95 %.
        player->stat_table_index[STAT_INT] = 0;
        give_book(0);
        fresh(seed);
        const char* r = cast("af");
        if (!said("The entire dungeon is being destroyed!")) continue;
        // A null result tells the caller that no cast was completed; the mana stays at 100 and no
        // energy is spent.
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(player->leave_level, 1);
        EXPECT_EQ(player->mana_now, 100);
        EXPECT_EQ(player->command_energy, 0);
        EXPECT_EQ(player->counter_stun, 50);
        EXPECT_EQ(player->counter_confused, 200);
        return;
    }
    FAIL() << "no chaotic failure in 50 seeds";
}

TEST_F(SpellFailure, TheBacklashDarkensALitGridWithoutCurses) {
    caster(4, 100, 100);
    bool seen = false;
    for (uint32_t seed = 1; seed <= 100 && !seen; seed++) {
        fresh(seed);
        necromantic_backlash(9, false);  // severity 10
        // A seed that brings curses is passed over, since the darkness is checked only for a
        // backlash without them.
        if (said("Foul curses rain down upon you!")) continue;
        seen = true;
        EXPECT_TRUE(said("Darkness surrounds you."));
        EXPECT_EQ(cave_info[player->pos_y][player->pos_x] & cave_flags.glowing, 0);
        EXPECT_FALSE(said("It hurts!"));
    }
    EXPECT_TRUE(seen);
    // Above 14 the grid stays lit.
    for (uint32_t seed = 1; seed <= 30; seed++) {
        fresh(seed);
        necromantic_backlash(14, false);
        EXPECT_FALSE(said("Darkness surrounds you."));
    }
}

TEST_F(SpellFailure, TheBacklashsUndeadAlwaysCome) {
    // Severity 25: V / 33 is 0, yet the call is answered.
    caster(4, 100, 100);
    bool seen = false;
    for (uint32_t seed = 1; seed <= 200 && !seen; seed++) {
        fresh(seed);
        necromantic_backlash(24, false);
        if (!said("The undead appear and call your name!")) continue;
        seen = true;
        // Race 4 is the ghoul, which the fixture flags as UNDEAD.
        EXPECT_GE(monsters_of(4), 1);
        EXPECT_FALSE(said("Foul curses rain down upon you!"));
    }
    EXPECT_TRUE(seen);
}

TEST_F(SpellFailure, OnlyTheNecronomiconBlastsTheMind) {
    caster(4, 100, 100);
    for (uint32_t seed = 1; seed <= 40; seed++) {
        fresh(seed);
        necromantic_backlash(0, true);
        EXPECT_TRUE(said("Your mind is shattered by reading the Necronomicon!") ||
                    said("Your mind is blasted by reading the Necronomicon!"))
            << seed;
        // The same seed again with only the flag changed, so the difference in text comes from the
        // flag and not from the dice.
        fresh(seed);
        necromantic_backlash(0, false);
        EXPECT_FALSE(said("Necronomicon")) << seed;
    }
    // Through a failed ritual: only a tome of sub-type 6 is the Necronomicon.
    backfire_roll_source = fixed;
    fixed_roll = 0;
    int from_six = 0, from_zero = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        fresh(seed);
        spell_failed(47, 95, 6);
        from_six += said("Necronomicon");
        fresh(seed);
        spell_failed(0, 95, 0);
        from_zero += said("Necronomicon");
    }
    // A 95 % failure chance still lets some seeds go without a backfire, so 30 of 40 is asked for
    // and not all.
    EXPECT_GT(from_six, 30);
    EXPECT_EQ(from_zero, 0);
}

TEST_F(SpellFailure, ASeriesOfBlastsAndItsStopRules) {
    // Severity 60: three blasts unless one stops the series.
    caster(4, 100, 100);
    int whole = 0, cut_short = 0;
    for (uint32_t seed = 1; seed <= 200; seed++) {
        fresh(seed);
        // Must come after fresh(), which fills the hit points to 1000.
        player->hp_now = 300;  // below a third of 1000: the first blast ends it
        observed_calls = 0;
        necromantic_backlash(59, false);
        if (said("Foul curses rain down upon you!") && !said("The undead appear")) {
            EXPECT_EQ(observed_calls, 1) << seed;
            cut_short++;
        }
        fresh(seed);
        observed_calls = 0;
        necromantic_backlash(59, false);
        // Seeds in which a blast hurt the caster are left out, because a stop rule may have ended
        // their series early.
        if (said("Foul curses rain down upon you!") && !said("The undead appear") &&
            player->hp_now == player->hp_max) {
            EXPECT_EQ(observed_calls, 3) << seed << ": never hurt, never stopped";
            whole++;
        }
    }
    // Both filters must have matched at least one seed, or the checks inside the loops would never
    // have run.
    EXPECT_GT(cut_short, 0);
    EXPECT_GT(whole, 0);
}
