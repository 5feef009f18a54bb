// The essence pouch screen, the projection each essence stands for, paying a
// kind's essences and the wild release of essences.

#include "crafting_fixture.h"

#include "core/random.h"
#include "magic/projection.h"
#include "objects/craft_menu.h"
#include "objects/essences.h"

namespace {

// Drives the essence pouch by scripted keys and checks what it shows and returns, then how
// essences are paid and released. Tests fill pouch slots with hold() and queue input with keys();
// keys left in the script show that a prompt never opened. The release tests count projections
// through an observer hook, which count_projections() installs and which a test must set before it
// releases anything. Where chance plays a part the generator is seeded for each trial, so the
// counts repeat from run to run.
class EssencesTest : public crafting_test {
protected:
    static inline int projections = 0;
    static inline std::vector<int> kinds_cast;

    // The counter is static and outlives a single test, so it has to be cleared before each one.
    void SetUp() override {
        crafting_test::SetUp();
        projections = 0;
        kinds_cast.clear();
    }
    // Counts every projection and its kind, the player's grid first.
    static void count_projections() {
        // The lambda captures nothing and can still reach the counter because that is static. It
        // runs once for each projection, whatever its kind or size.
        projection_observer_hook = [](const projection_grid*, int, const int32_t*) { projections++; };
    }
};

TEST_F(EssencesTest, ThePouchListsWhatIsHeldAndReturnsTheChoice) {
    hold(18, 3);
    keys("{dump}a");
    EXPECT_EQ(essence_pouch_menu(false), 18);
    const std::vector<std::string> d = dumped();
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(row(d[0], 0), "Choose which essence (ESC cancels):") << d[0];
    // Lines of at least 29 columns, centred: the letters at (80 - 4 - 29) / 2.
    EXPECT_EQ(row(d[0], 1), std::string(23, ' ') + "a) 3 essences of Blessing") << d[0];
    EXPECT_EQ(row(d[0], 2), "") << d[0];
    // Wrong keys ask again; Escape cancels.
    keys("zB?\\e");
    // With one essence held only "a" is valid, so "z", "B" and "?" are all refused. The empty
    // script afterwards shows that each was read and that Escape ended the menu.
    EXPECT_EQ(essence_pouch_menu(false), POUCH_CANCELLED);
    EXPECT_EQ(headless_script_left(), 0u);
    // Letters fold to lower case and follow slot order.
    hold(2, 5);
    // Slot 2 now comes before slot 18, so the essence that was "a" a moment ago has become "b".
    keys("B");
    EXPECT_EQ(essence_pouch_menu(false), 18);
    keys("A");
    EXPECT_EQ(essence_pouch_menu(false), 2);
}

TEST_F(EssencesTest, ShowOnlyWaitsForAnyKeyAndAnEmptyPouchShowsNothing) {
    hold(2, 1);
    keys("{dump}a");
    // Here "a" is just any key: the result is the cancel code although that letter stands beside a
    // held essence.
    EXPECT_EQ(essence_pouch_menu(true), POUCH_CANCELLED);
    const std::vector<std::string> d = dumped();
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(row(d[0], 0), "Press any key to close the pouch...") << d[0];
    EXPECT_NE(row(d[0], 1).find("a) an essence of Fire"), std::string::npos) << d[0];

    player->essences.fill(0);
    // Wipes what the first menu drew; otherwise the check for a blank row could fail on old text.
    terminal_clear();
    keys("a");
    EXPECT_EQ(essence_pouch_menu(false), POUCH_EMPTY);
    EXPECT_EQ(headless_script_left(), 1u);  // nothing was read
    EXPECT_EQ(machine_row_text(1), "");
}

TEST_F(EssencesTest, EveryEssenceStandsForItsProjection) {
    struct row_of_table {
        int essence, kind, percent;
    };
    static constexpr row_of_table table[] = {
        {0, 8, 115},   {1, 9, 115},  {2, 10, 125},  {3, 11, 125}, {4, 12, 125}, {5, 21, 100},
        {6, 24, 100},  {7, 26, 100}, {8, 31, 80},   {9, 40, 90},  {10, 41, 100}, {11, 42, 100},
        {12, 44, 80},  {13, 45, 80}, {14, 88, 80},  {15, 56, 80}, {16, 130, 60}, {17, 132, 60},
        {18, 54, 60},  {19, 7, 80},  {20, 7, 80},   {21, 7, 80},  {22, 7, 80},
    };
    for (const row_of_table& r : table) {
        // A fresh copy for each row, because the function takes a pointer and may write the
        // player's choice through it. For a valid essence it must come back unchanged.
        int essence = r.essence, percent = 0;
        EXPECT_EQ(essence_projection(&percent, &essence), r.kind) << r.essence;
        EXPECT_EQ(percent, r.percent) << r.essence;
        EXPECT_EQ(essence, r.essence);
    }
    // Outside 0..22 the pouch is asked, and the choice is stored back.
    hold(3, 2);
    for (int asked : {-1, 23}) {
        // Essence 3 is the only one held, so "a" picks it, and the results are those of its row in
        // the table: kind 11 at 125 percent.
        keys("a");
        int essence = asked, percent = 0;
        EXPECT_EQ(essence_projection(&percent, &essence), 11);
        EXPECT_EQ(essence, 3);
        EXPECT_EQ(percent, 125);
    }
    keys("\\e");
    int essence = -1, percent = 0;
    EXPECT_EQ(essence_projection(&percent, &essence), -1);
    EXPECT_EQ(essence, -1);
}

TEST_F(EssencesTest, PayingForAKindTakesEveryPairOnce) {
    // The Four Winds: SHIELD 6, FIRE 4, COLD 4, ELEC 4.
    const object_entry ring = make(tval.ring, 22);
    hold(17, 6);
    hold(2, 4);
    hold(3, 4);
    // One short of the four ELEC needed, while the other three are exactly enough. The payment
    // must fail as a whole and leave the SHIELD essences untouched.
    hold(1, 3);
    EXPECT_FALSE(has_essences_for(ring));
    EXPECT_FALSE(spend_essences_for(ring));
    EXPECT_EQ(player->essences[17], 6);
    // hold() sets the count and does not add to it: 5 less the 4 paid leaves the 1 checked below.
    hold(1, 5);
    EXPECT_TRUE(spend_essences_for(ring));
    EXPECT_EQ(player->essences[17], 0);
    EXPECT_EQ(player->essences[2], 0);
    EXPECT_EQ(player->essences[3], 0);
    EXPECT_EQ(player->essences[1], 1);
    // A kind without pairs always passes and costs nothing.
    EXPECT_TRUE(spend_essences_for(make(tval.potion, 3)));
}

TEST_F(EssencesTest, AnEssencePotionNamingNoEssenceReleasesNothing) {
    count_projections();
    hold(2, 5);
    object_entry potion = make(tval.potion, 3);
    // Outside 0..22, so it names no essence. One is held and a key is waiting, so a pouch prompt
    // would succeed if it opened; the key left over shows that it did not.
    potion.pval1 = 40;
    potion.dice_count = 10;
    potion.dice_sides = 10;
    keys("a");
    release_wild_essences(&potion, -1);
    EXPECT_EQ(projections, 0);
    EXPECT_EQ(headless_script_left(), 1u);
    EXPECT_EQ(player->essences[2], 5);
}

TEST_F(EssencesTest, LifeEssencesHealAroundThePlayer) {
    count_projections();
    // Sustenance: LIFE 2; power (2 + 1) x 2 = 6, radius 3.
    const object_entry amulet = make(tval.amulet, 1);
    const int m = sturdy(1, 2, 5, 30000);
    monster_at_slot(m)->hit_points = 100;
    // At this skill no second release follows, so exactly one projection can be expected.
    skill(SKILL_MAGICAL_INFUSION, 100);
    release_wild_essences(&amulet, -1);
    EXPECT_EQ(projections, 1);
    EXPECT_GT(monster_at_slot(m)->hit_points, 100);
}

TEST_F(EssencesTest, ShieldEssencesReleaseNothing) {
    count_projections();
    // Shielding: SHIELD 3 stands for the glyph, which ends the releases.
    const object_entry ring = make(tval.ring, 17);
    // The count is not reset between seeds, so the single check after the loop covers all twenty
    // releases.
    for (uint32_t seed = 1; seed <= 20; seed++) {
        rng_seed_table(seed);
        release_wild_essences(&ring, -1);
    }
    EXPECT_EQ(projections, 0);
}

TEST_F(EssencesTest, TheSecondReleaseFollowsByInfusionAndLuck) {
    count_projections();
    // A large reserve of hit points, filled up again after each trial below, so that harm from the
    // releases cannot add up over the many seeds.
    player->hp_max = player->hp_now = 30000;
    // The Cinder: FIRE 3.
    const object_entry amulet = make(tval.amulet, 6);
    player->luck = 100;
    skill(SKILL_MAGICAL_INFUSION, 100);
    for (uint32_t seed = 1; seed <= 200; seed++) {
        rng_seed_table(seed);
        projections = 0;
        release_wild_essences(&amulet, -1);
        EXPECT_EQ(projections, 1) << seed;
    }
    skill(SKILL_MAGICAL_INFUSION, 0);
    int twice = 0;
    // A multiple of 101, which makes the expected count whole. The lower bound of 985 leaves room
    // for ordinary scatter, and the last check demands that at least one trial had no second
    // release.
    constexpr int trials = 1010;
    for (uint32_t seed = 1; seed <= trials; seed++) {
        rng_seed_table(seed);
        projections = 0;
        release_wild_essences(&amulet, -1);
        EXPECT_GE(projections, 1);
        twice += projections == 2;
        player->hp_now = player->hp_max;
    }
    // 100 in 101 expected: 1000 of 1010.
    EXPECT_GE(twice, 985);
    EXPECT_LE(twice, 1010);
    EXPECT_LT(twice, trials);
}

}  // namespace
