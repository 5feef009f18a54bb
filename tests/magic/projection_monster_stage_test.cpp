// What projections do to monsters: resistances, cover, evasion, the notes
// and the flee text, mind attacks, screams and the saving throws.

#include <gtest/gtest.h>

#include "ui/pref_files.h"
#include "projection_fixture.h"

namespace {

using namespace monster_test_flags;

constexpr uint32_t HIT = projection_flags.jump_to_target | projection_flags.affect_monsters;
constexpr uint32_t BOLT = projection_flags.stop_at_creature | projection_flags.affect_monsters;

// The lookup runs at compile time because of consteval, so the results can stand in constexpr data
// and a lookup that is no constant expression stops the build.
consteval uint32_t KF(std::string_view n) { return monster_flag(monster_kind_flag_names, n); }
consteval uint32_t BR(std::string_view n) { return monster_flag(monster_innate_spell_names, n); }

class projection_monster_stage : public projection_test {
protected:
    void room() {
        picture({
            "####################",
            "#@,,,,,,,,,,,,,,,,,#",
            "#,,,,,,,,,,,,,,,,,,#",
            "#,,,,,,,,,,,,,,,,,,#",
            "####################",
        });
    }
    // Hit points the monster lost to one hit of the kind on its grid.
    int lost(int m, int kind, int damage, int caster = -1, uint32_t flags = HIT) {
        // The blast starts and ends on the monster's own grid with radius 0, so neither path nor
        // distance changes the damage under test.
        dungeon_monster* mon = monster_at_slot(m);
        const int before = mon->hit_points;
        cast(caster, 0, mon->y, mon->x, mon->y, mon->x, damage, kind, flags);
        // The slot is read again because the hit may have killed the monster and emptied it; the
        // pointer from before the cast must not be used.
        mon = monster_at_slot(m);
        // A death counts as one point more than the monster had. With 50 hit points, surviving at
        // exactly 0 gives 50 and dying gives 51, so a test can tell the two apart.
        return mon ? before - mon->hit_points : before + 1;
    }
};

TEST_F(projection_monster_stage, KindAgainstRaceGivesNoteAndDamage) {
    room();
    race(1, "kobold", 'k', 0);
    const struct {
        const char* name;
        uint32_t kind_flags;
        uint32_t innate;
        int kind;
        int damage;
        const char* note;  // "" for none
        // Damages are chosen to divide evenly: 90 becomes 10 (a ninth), 100 becomes 125 (a quarter
        // more), 96 becomes 16 (a sixth) and 100 becomes 50 (half).
        int lost;
        // The flags the race's memory must hold after the hit; 0 means the hit taught nothing,
        // even where the monster resisted.
        uint32_t learned;
    } cases[] = {
        {"salamander", KF("IM_FIRE"), 0, 10, 90, " resists a lot.", 10, KF("IM_FIRE")},
        {"snowman", KF("HURT_FIRE"), 0, 10, 100, " is hit hard.", 125, KF("HURT_FIRE")},
        {"wight", KF("UNDEAD"), 0, 41, 100, " is immune.", 0, KF("UNDEAD")},
        {"shard hound", 0, BR("BRTH_SHARD"), 28, 96, " resists.", 16, 0},
        {"orc captain", KF("ORC"), 0, 24, 100, " resists somewhat.", 50, 0},
        {"Water spirit", 0, 0, 32, 100, " is immune.", 0, 0},
        {"gnome", 0, 0, 12, 100, "", 100, 0},
        // EVIL against hellfire and nether: " resists somewhat." and two thirds.
        {"cultist", KF("EVIL"), 0, 14, 90, " resists somewhat.", 60, 0},
        {"necromancer", KF("EVIL"), 0, 41, 90, " resists somewhat.", 60, KF("EVIL")},
    };
    int r = 2;
    for (const auto& c : cases) race(r++, c.name, 'x', 5).kind_flags = c.kind_flags;
    // The index starts again at 2 so that each case writes its innate spells to the race made for
    // it in the pass above. Both passes come before finish_races.
    r = 2;
    for (const auto& c : cases) races[static_cast<size_t>(r++)].innate_spells = c.innate;
    finish_races();
    r = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Race r stands in column 2r - 2, so the nine cases fill columns 2 to 18. Column 18 is the
        // last open one; a tenth case would land on column 20, outside the picture.
        const int m = sturdy(r, 2, 2 * r - 2);
        const int before = logged_message_count();
        EXPECT_EQ(lost(m, c.kind, c.damage), c.lost);
        if (*c.note) {
            EXPECT_TRUE(said(c.note));
            EXPECT_GT(logged_message_count(), before);
        } else {
            // A case without a note must log nothing at all, which the count proves and a search
            // for one text could not.
            EXPECT_EQ(logged_message_count(), before);
        }
        // Equality also catches flags learned by mistake: the cultist and the necromancer are both
        // EVIL and lose the same 60, yet just the nether hit reveals it.
        EXPECT_EQ(monster_memory_list[r].known_kind_flags, c.learned);
        remove_monster(m);
        r++;
    }
}

TEST_F(projection_monster_stage, ThePrefLookLeavesTheSymbolAlone) {
    // A pref line that draws an 'A' as 'x' leaves it what it is: immune to a
    // Holy Orb, taking a sixth of strong light.
    room();
    race(1, "kobold", 'k', 0);
    race(2, "throne warden", 'A', 30);
    finish_races();
    look_slot (*const saved)(int) = monster_race_look_hook;
    // The temporary hook hands out pointers into the live race table, so the pref line writes
    // straight to the fields the game reads. An index outside the table gives a pair of null
    // pointers.
    monster_race_look_hook = [](int index) -> look_slot {
        if (index <= 0 || index >= size_limits.monster_races) return {nullptr, nullptr};
        return {&monster_kind_list[index].attr, &monster_kind_list[index].char_};
    };
    char line[] = "R:2:0x01:0x78";
    ASSERT_EQ(interpret_pref_line(line), 0);
    // The line has been applied by now, so the former hook goes back before anything is cast.
    monster_race_look_hook = saved;
    // Without this check the test could pass with the look unchanged, and the immunity below would
    // prove nothing.
    ASSERT_EQ(monster_kind_list[2].char_, 'x');
    const int m = sturdy(2, 2, 5);
    EXPECT_EQ(lost(m, 54, 100), 0);
    EXPECT_TRUE(said(" is immune!"));
    const int strong = lost(m, 21, 120);
    // A sixth of 120 is 20; the bounds admit 20 or 21.
    EXPECT_GE(strong, 20);
    EXPECT_LE(strong, 21);
}

TEST_F(projection_monster_stage, CoverChangesElementalDamage) {
    picture({
        "#######",
        "#@.~..#",
        "#######",
    });
    plain_races();
    const int m = sturdy(1, 1, 3);
    EXPECT_EQ(lost(m, projection_kind.fire, 100), 50) << "water halves fire";
    // 90 is used since its third is whole: 90 + 30 = 120.
    EXPECT_EQ(lost(m, projection_kind.water, 90), 120) << "and adds a third to water";
    remove_monster(m);
    // The terrain changes under an empty grid, and a fresh monster then takes the same 100 points
    // of fire: 100 + 25 = 125.
    set_grid_feature(1, 3, feat.lava);
    const int n = sturdy(1, 1, 3);
    EXPECT_EQ(lost(n, projection_kind.fire, 100), 125) << "lava adds a quarter";
}

TEST_F(projection_monster_stage, EvasiveMonstersDodgeBoltsNotBalls) {
    room();
    race(1, "kobold", 'k', 0);
    race(2, "sprite", 's', 0).behaviour_flags = monster_flag(monster_behaviour_flag_names, "EVASIVE");
    finish_races();
    const int m = sturdy(2, 1, 3);
    int dodged = 0;
    // The expected 400 dodges have a standard deviation of about 11.5 (the root of 600 * 2/3 *
    // 1/3), so the margin of 45 is nearly four of them.
    for (int i = 0; i < 600; i++) {
        const int before = monster_at_slot(m)->hit_points;
        cast(-1, 20, 1, 1, 1, 3, 1, projection_kind.fire, BOLT);
        // A dodge shows as unchanged hit points, which works because a bolt that connects takes
        // its 1 point.
        dodged += monster_at_slot(m)->hit_points == before;
    }
    // random_below(2 + 4) >= 2: four times in six.
    EXPECT_NEAR(dodged, 400, 45);
    EXPECT_TRUE(said(" dodges!"));
    int missed = 0;
    for (int i = 0; i < 100; i++) {
        const int before = monster_at_slot(m)->hit_points;
        // The explode bit is what makes this a ball; source, target, kind and damage are those of
        // the bolts above.
        cast(-1, 1, 1, 1, 1, 3, 1, projection_kind.fire, BOLT | projection_flags.explode);
        missed += monster_at_slot(m)->hit_points == before;
    }
    EXPECT_EQ(missed, 0);
}

TEST_F(projection_monster_stage, MonstersCannotKillUniquesOrTheQuestMonster) {
    room();
    race(1, "kobold", 'k', 0);
    race(2, "Grip, Farmer's dog", 'C', 2, UNIQUE);
    finish_races();
    const int breather = sturdy(1, 1, 3);
    const int unique = sturdy(2, 2, 8, 50);
    // A blow of 500 costs 50 and no more: the hit points stop at 0 and the monster stays in its
    // slot. Had it died, the result would be 51.
    EXPECT_EQ(lost(unique, projection_kind.fire, 500, breather), 50);
    ASSERT_NE(monster_at_slot(unique), nullptr);
    EXPECT_EQ(monster_at_slot(unique)->hit_points, 0);
    // The player can.
    lost(unique, projection_kind.fire, 500, -1);
    EXPECT_EQ(monster_at_slot(unique), nullptr);
}

TEST_F(projection_monster_stage, FleeTextJoinsWithButOrAnd) {
    room();
    race(1, "kobold", 'k', 0);
    race(2, "salamander", 'R', 0).kind_flags = KF("IM_FIRE");
    race(3, "snowman", 'Y', 0).kind_flags = KF("HURT_FIRE");
    finish_races();
    projection_damage_monster_hook = [](int m, int, int dam, bool* afraid, const char*) {
        *afraid = true;
        monster_at_slot(m)->hit_points = static_cast<int16_t>(monster_at_slot(m)->hit_points - dam);
        return false;
    };
    lost(sturdy(2, 2, 4), projection_kind.fire, 90);
    // Fear runs against a resisted hit and so joins with "but"; it agrees with a hard hit and
    // joins with "and".
    EXPECT_TRUE(said("The salamander resists a lot - but flees!"));
    lost(sturdy(3, 2, 6), projection_kind.fire, 90);
    EXPECT_TRUE(said("The snowman is hit hard - and flees!"));
}

TEST_F(projection_monster_stage, PsionicForceNeverLowersHitPoints) {
    room();
    race(1, "kobold", 'k', 0);
    race(2, "sage", 'p', 3).behaviour_flags = SMART;
    race(3, "ogre", 'O', 3).behaviour_flags = STUPID;
    finish_races();
    player->ability_save = 0;
    for (int r : {1, 2, 3}) {
        const int m = sturdy(r, 2, 2 + 3 * r, 100);
        // The hit is repeated in case the outcome varies. A result of 0 rules out death too, since
        // a kill would give 101.
        for (int i = 0; i < 20; i++) EXPECT_EQ(lost(m, projection_kind.psionic_force, 600), 0) << r;
    }
}

TEST_F(projection_monster_stage, ACorruptMindThrowsTheAttackBack) {
    room();
    race(1, "kobold", 'k', 0);
    race(2, "balrog", 'U', 100).kind_flags = KF("DEMON");
    finish_races();
    const int m = sturdy(2, 2, 4, 100);
    player->ability_save = 0;
    player->counter_blind = 1;  // the hidden return is told to a blind player
    // The stage is called directly, so its own return value can be checked. There is one attempt,
    // so the backlash must come at once for this level 100 demon.
    EXPECT_FALSE(projection_hits_monster(-1, 2, 4, 10, projection_kind.psionic_force,
                                         projection_flags.affect_monsters));
    EXPECT_TRUE(said("corrupted mind backlashes your attack!"));
    EXPECT_TRUE(said("Your mind is hit by mental energy!"));
    EXPECT_EQ(monster_at_slot(m)->hit_points, 100);
    EXPECT_EQ(monster_memory_list[2].known_kind_flags, KF("DEMON"));
}

TEST_F(projection_monster_stage, UnseenDeathsNearbyAreHeardAsScreams) {
    picture({
        "##############################",
        "#@...........................#",
        "##############################",
    });
    plain_races();
    const int near = sturdy(1, 1, 2, 5);
    monster_at_slot(near)->visibility = 0;
    lost(near, projection_kind.fire, 100);
    EXPECT_EQ(monster_at_slot(near), nullptr);
    EXPECT_TRUE(said("You hear a scream of agony!"));

    const int count = logged_message_count();
    const int far = sturdy(1, 1, 16, 5);
    monster_at_slot(far)->visibility = 0;
    // The straight corridor has nothing to block sight, so the view bit is cleared by hand. The
    // first monster died one grid away.
    cave_info[1][16] &= static_cast<uint16_t>(~cave_flags.in_view);
    lost(far, projection_kind.fire, 100);
    EXPECT_EQ(monster_at_slot(far), nullptr);
    EXPECT_EQ(logged_message_count(), count) << "15 grids away in the dark: no scream";
}

TEST_F(projection_monster_stage, KindsWithoutAMonsterHandlerWakeNobody) {
    room();
    plain_races();
    const int m = sturdy(1, 2, 5);
    monster_at_slot(m)->sleep = 40;
    for (int kind : {16, projection_kind.fetch_objects, projection_kind.make_doors}) {
        EXPECT_FALSE(cast(-1, 0, 2, 5, 2, 5, 50, kind, HIT)) << kind;
        EXPECT_EQ(monster_at_slot(m)->sleep, 40) << kind;
    }
    // One point of fire does wake it, which shows that the unchanged sleep above comes from the
    // kinds and not from the monster.
    cast(-1, 0, 2, 5, 2, 5, 1, projection_kind.fire, HIT);
    EXPECT_EQ(monster_at_slot(m)->sleep, 0);
}

TEST_F(projection_monster_stage, SavingThrowsByLevelAndPower) {
    room();
    race(1, "kobold", 'k', 0);
    race(2, "troll", 'T', 30);                     // base 2 * 30 / 3 + 5 = 25
    race(3, "golem", 'g', 30).kind_flags = KF("NO_CONF");
    race(4, "lich", 'L', 30, UNIQUE);              // base 35
    finish_races();
    const int troll = sturdy(2, 2, 3), golem = sturdy(3, 2, 5), lich = sturdy(4, 2, 7);
    // A roll reaches at most the power, so 24 can never meet the troll's base of 25. A power of 0
    // takes hold without a contest, while the golem and the lich refuse even 200 and 500 because
    // their race forbids the effect.
    const struct {
        int effect, monster, power;
        bool holds;
        const char* note;
    } cases[] = {
        {1, troll, 0, true, ""},
        {1, troll, 24, false, " is unaffected by the slowing spell!"},
        {2, golem, 200, false, " cannot be confused!"},
        {4, troll, 10, false, " refuses to be frightened!"},
        {7, lich, 500, false, " cannot be polymorphed!"},
        {6, troll, 24, false, " is too vigilant to lull!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // The note starts empty for each case, so text left by an earlier one cannot satisfy the
        // comparison or spoil the case that expects none.
        char note[256] = "";
        EXPECT_EQ(monster_effect_takes_hold(c.effect, c.monster, c.power, note, sizeof note, 3), c.holds);
        EXPECT_STREQ(note, c.note);
    }
    // Against the base, a power of 50 wins when random_below(50) + 1 >= 25: 26 times in 50.
    int held = 0;
    // 26 in 50 of 2000 is 1040, with a standard deviation of about 22; the margin of 90 is some
    // four of those.
    for (int i = 0; i < 2000; i++) {
        char note[256] = "";
        held += monster_effect_takes_hold(3, troll, 50, note, sizeof note, 0);
    }
    EXPECT_NEAR(held, 1040, 90);
    // The refused confusion in the table above taught the player the golem's immunity.
    EXPECT_EQ(monster_memory_list[3].known_kind_flags, KF("NO_CONF"));
}

}  // namespace
