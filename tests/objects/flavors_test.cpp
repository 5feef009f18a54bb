// Flavors and scroll titles, the kinds known on sight, chest traps, and the
// names of every shipped kind.

#include <map>
#include <set>

#include "core/random.h"
#include "platform/colors.h"
#include "objects/chest_traps.h"
#include "objects_fixture.h"

namespace {

// Runs the assignment of flavors and scroll titles for chosen seeds and checks the resulting kind
// and flavor records. assign() stores the seed, rewrites the shared records and returns a snapshot
// that can be compared with another. Tests that alter flavor records do so before assign(), and
// call SetUp() again when they need fresh ones for a second part. Further on, chest traps are
// checked to depend on the chest's level alone, and the names of the shipped kinds are built in
// many combinations of awareness, number and detail.
class FlavorsTest : public objects_test {
protected:
    static bool flavored_kind(const object_kind& k) {
        const int t = k.tval;
        return t == tval.amulet || t == tval.ring || t == tval.staff || t == tval.wand || t == tval.rod ||
               t == tval.scroll || t == tval.potion || (t == tval.food && k.sval <= 28);
    }
    struct outcome {
        std::vector<int16_t> kinds;
        std::vector<std::string> titles;
        bool operator==(const outcome&) const = default;
    };
    static outcome assign(uint32_t seed) {
        flavor_seed = seed;
        assign_all_flavors();
        outcome out;
        for (int k = 0; k < size_limits.object_kinds; k++) out.kinds.push_back(object_kind_list[k].flavor);
        for (const auto& t : scroll_titles) out.titles.emplace_back(t.data());
        return out;
    }
};

TEST_F(FlavorsTest, TheSameSeedGivesTheSameFlavorsAndLeavesTheGameSequenceAlone) {
    rng_seed_table(4242);
    // A copy of the main generator's state. The assignment needs random numbers of its own but
    // must hand this sequence back untouched, or the choice of flavors would shift later rolls.
    const auto table = rng_table;
    const uint16_t index = rng_index;
    const outcome first = assign(1);
    EXPECT_EQ(rng_table, table);
    EXPECT_EQ(rng_index, index);
    EXPECT_EQ(rng_quick_mode, 0);
    // Again in the same process, after the first assignment rewrote the records.
    EXPECT_EQ(assign(1), first);
    const outcome other = assign(2);
    EXPECT_NE(other.kinds, first.kinds);
    EXPECT_NE(other.titles, first.titles);
    // Seed 1 once more after seed 2: nothing the other seed left in the records may show in the
    // result.
    EXPECT_EQ(assign(1), first);
}

TEST_F(FlavorsTest, EveryFlavoredKindGetsAFlavorOfItsTypeAndTheRestAreRecognised) {
    assign(1);
    // Sets are kept by the type of the kind, not of the word, because a rod may share a flavor
    // with a wand but not with another rod.
    std::map<int, std::set<int>> used;
    for (int k = 1; k < size_limits.object_kinds; k++) {
        const object_kind& kind = object_kind_list[k];
        if (!kind.name) continue;
        if (!flavored_kind(kind)) {
            EXPECT_EQ(kind.flavor, 0) << k;
            EXPECT_TRUE(kind.memory & object_memory.aware) << k;
            continue;
        }
        EXPECT_FALSE(kind.memory & object_memory.aware) << k;
        // These two are assertions because the flavor is used as an index just below.
        ASSERT_GT(kind.flavor, 0) << k;
        ASSERT_LT(kind.flavor, size_limits.flavors) << k;
        // Rods take the words of the wands, whether a wand has one or not.
        const int word_type = kind.tval == tval.rod ? tval.wand : kind.tval;
        EXPECT_EQ(flavors_as_loaded()[kind.flavor].tval, word_type) << k;
        // Scrolls share one fixed look; the plain gold ring has its own; the
        // others each take a free flavor and record their sub-type in it.
        const uint8_t loaded_sval = flavors_as_loaded()[kind.flavor].sval;
        if (loaded_sval == FLAVOR_SVAL_ANY) {
            EXPECT_EQ(kind.tval, tval.scroll) << k;
        } else if (loaded_sval != FLAVOR_SVAL_FREE) {
            EXPECT_EQ(loaded_sval, kind.sval) << k;
        } else {
            EXPECT_TRUE(used[kind.tval].insert(kind.flavor).second) << "flavor " << kind.flavor << " twice";
            // Wands are left out because a rod given the same word records its own sub-type there,
            // so the entry need not match the wand.
            if (kind.tval != tval.wand) {
                EXPECT_EQ(flavor_list[kind.flavor].sval, kind.sval) << k;
            }
        }
    }
    EXPECT_GT(used[tval.potion].size(), 20u);
    EXPECT_GT(used[tval.rod].size(), 10u);
    // Mushrooms above sub-type 28 are plain food.
    EXPECT_EQ(kind_record(kind(tval.food, 29)).flavor, 0);
}

TEST_F(FlavorsTest, NoKindGetsAFlavorAboveItsLevel) {
    for (uint32_t seed = 1; seed <= 150; seed++) {
        // Spreads the seeds far apart. Many are tried because a flavor above its kind's level
        // might turn up under a few of them only.
        assign(seed * 7919);
        for (int k = 1; k < size_limits.object_kinds; k++) {
            const object_kind& kind = object_kind_list[k];
            if (kind.flavor) {
                ASSERT_LE(flavor_list[kind.flavor].level, kind.level) << "seed " << seed << " kind " << k;
            }
        }
    }
}

TEST_F(FlavorsTest, FixedFlavorsGoToEveryKindOrToOne) {
    std::vector<int> potion_flavors;
    for (int i = 1; i < size_limits.flavors; i++) {
        if (flavor_list[i].tval == tval.potion) potion_flavors.push_back(i);
    }
    ASSERT_GE(potion_flavors.size(), 2u);
    const int every = potion_flavors[0], one = potion_flavors[1];
    // Reserves this flavor for sub-type 2: that potion must get it and no other potion may.
    flavor_list[one].sval = 2;
    assign(1);
    EXPECT_EQ(kind_record(kind(tval.potion, 2)).flavor, one);
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (object_kind_list[k].tval == tval.potion && object_kind_list[k].sval != 2) {
            EXPECT_NE(object_kind_list[k].flavor, one) << k;
        }
    }
    // Fresh records for the second half, as the first one reserved a flavor and the assignment
    // filled in others.
    SetUp();
    // Now a single flavor serves the whole type, so the potions all look alike, sub-type 2
    // included.
    flavor_list[every].sval = FLAVOR_SVAL_ANY;
    assign(1);
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (object_kind_list[k].tval == tval.potion) {
            EXPECT_EQ(object_kind_list[k].flavor, every) << k;
        }
    }
}

TEST_F(FlavorsTest, ScrollTitlesAreUniqueAndNoneHidesInAnEarlierOne) {
    for (uint32_t seed : {1u, 2u, 99u, 123456u}) {
        const outcome o = assign(seed);
        for (size_t i = 0; i < o.titles.size(); i++) {
            const std::string& t = o.titles[i];
            EXPECT_FALSE(t.empty());
            EXPECT_LE(t.size(), 19u) << t;
            EXPECT_NE(t.back(), ' ') << t;
            EXPECT_EQ(t.find_first_not_of("abcdefghijklmnopqrstuvwxyz '-"), std::string::npos) << t;
            // Searches the earlier titles for the later one, which also catches two equal titles.
            // An earlier title inside a later one is not tested.
            for (size_t j = 0; j < i; j++) EXPECT_EQ(o.titles[j].find(t), std::string::npos) << t << " in " << o.titles[j];
        }
    }
    // A title word is one or two syllables joined, then a space.
    for (int i = 0; i < 50; i++) {
        char word[64] = "";
        make_scroll_title(word, sizeof word);
        const std::string w = word;
        ASSERT_GE(w.size(), 3u);
        EXPECT_EQ(w.back(), ' ');
        EXPECT_EQ(w.find(' '), w.size() - 1) << w;
    }
    // Room for three characters and the terminator, so a word that does not fit has to be cut.
    char tiny[4] = "";
    make_scroll_title(tiny, sizeof tiny);
    EXPECT_LE(std::strlen(tiny), 3u);
}

TEST_F(FlavorsTest, TooFewFlavorsEndTheProgram) {
    // This style starts the test program anew for the child process and does not go on from a bare
    // fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only one free potion flavor is left.
    int kept = 0;
    for (int i = 1; i < size_limits.flavors; i++) {
        if (flavor_list[i].tval != tval.potion) continue;
        // The counter is 0 for the first potion flavor, which is kept; each later one loses its
        // type.
        if (kept++) flavor_list[i].tval = 0;
    }
    EXPECT_EXIT(assign(1), ::testing::ExitedWithCode(1), "Not enough flavors for tval 75\\.");

    SetUp();
    for (int i = 1; i < size_limits.flavors; i++) {
        // The number of flavors suffices this time, but their level of 250 is too high for the
        // kinds, which leads to the second message.
        if (flavor_list[i].tval == tval.potion) flavor_list[i].level = 250;
    }
    EXPECT_EXIT(assign(1), ::testing::ExitedWithCode(1),
                "Not enough flavors of the right level for tval 75, sval 0\\.");
}

TEST_F(FlavorsTest, FewColoursShowTheBasicOnes) {
    // The colour count and table are global and are put back by hand at the end of the test.
    const int saved = color_count;
    const uint16_t saved_basic = color_table[40].basic_color;
    // With 16 colours, code 40 must be replaced by its basic colour 6; with 256, in the second
    // half, it must stay 40.
    color_table[40].basic_color = 6;
    flavor_list[1].attr = 40;
    flavor_list[2].attr = 200;  // a code of 128 or more is left alone
    color_count = 16;
    assign(1);
    EXPECT_EQ(flavor_list[1].attr, 6);
    EXPECT_EQ(flavor_list[2].attr, 200);
    SetUp();
    color_count = 256;
    flavor_list[1].attr = 40;
    assign(1);
    EXPECT_EQ(flavor_list[1].attr, 40);
    color_count = saved;
    color_table[40].basic_color = saved_basic;
}

TEST_F(FlavorsTest, KindsKnownOnSight) {
    const std::set<int> evident = {1, 3, 5, 6, 7, 66, 70, 75, 77, 80, 90, 91, 92, 93, 98};
    int checked = 0;
    for (int k = 1; k < size_limits.object_kinds; k++) {
        const object_kind& kind = object_kind_list[k];
        if (!kind.name) continue;
        const bool easy = kind.flags3 & object_flags3.EASY_KNOW;
        // Junk is split by sub-type: 3 and 4 must not be known on sight, the rest must be.
        if (evident.count(kind.tval) || (kind.tval == tval.junk && kind.sval != 3 && kind.sval != 4)) {
            EXPECT_TRUE(easy) << k;
            checked++;
        } else if (kind.tval == tval.junk) {
            EXPECT_FALSE(easy) << k;
        }
    }
    // Guards against a loop that passes because it found hardly anything to check.
    EXPECT_GT(checked, 100);
    EXPECT_FALSE(kind_record(kind(tval.junk, 3)).flags3 & object_flags3.EASY_KNOW);
    EXPECT_FALSE(kind_record(kind(tval.junk, 4)).flags3 & object_flags3.EASY_KNOW);
    EXPECT_FALSE(kind_record(kind(tval.sword, 1)).flags3 & object_flags3.EASY_KNOW);
    // Known on sight once recognised.
    object_entry potion = make(kind(tval.potion, 0));
    // The flag on the potion's kind is not enough while the kind is unrecognised. Once it is, the
    // object counts as known although nothing was set on the object itself.
    EXPECT_FALSE(object_is_known(potion));
    set_aware(potion.k_idx, true);
    EXPECT_TRUE(object_is_known(potion));
}

TEST_F(FlavorsTest, DefaultLooksComeBack) {
    object_kind_list[5].attr = 99;
    object_kind_list[5].char_ = 'Q';
    flavor_list[3].attr = 98;
    restore_default_visuals();
    EXPECT_EQ(object_kind_list[5].attr, object_kind_list[5].default_attr);
    EXPECT_EQ(object_kind_list[5].char_, object_kind_list[5].default_char);
    EXPECT_EQ(flavor_list[3].attr, flavor_list[3].default_attr);
}

// ---------------------------------------------------------------------------

class ChestTrapTest : public objects_test {};

TEST_F(ChestTrapTest, TheLevelDecidesAndTheCallersSequenceResumes) {
    object_entry chest = make(kind(tval.chest, 1));
    std::map<int, std::set<int>> kinds_by_level;
    // Both generator modes are tried with the same state, since the trap must not depend on the
    // mode the caller is in, and mode and state must both come back as they were.
    for (const uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
        for (int level = 1; level <= 80; level++) {
            rng_quick_mode = mode;
            rng_quick_state = 777;
            chest.pval1 = static_cast<int16_t>(level);
            const int first = chest_trap_kind(chest, false);
            EXPECT_EQ(rng_quick_mode, mode);
            EXPECT_EQ(rng_quick_state, 777u);
            EXPECT_EQ(chest_trap_kind(chest, false), first) << level;
            kinds_by_level[level].insert(first);
            // A negated level reads as no trap, unless the second argument is true; then the trap
            // of the positive level is reported.
            chest.pval1 = static_cast<int16_t>(-level);
            EXPECT_EQ(chest_trap_kind(chest, false), 0);
            EXPECT_EQ(chest_trap_kind(chest, true), first);
        }
    }
    rng_quick_mode = 0;
    for (const auto& [level, kinds] : kinds_by_level) {
        // Both modes added to the same set, so one entry means that they agreed.
        ASSERT_EQ(kinds.size(), 1u) << level;
        const int k = *kinds.begin();
        EXPECT_TRUE(k >= 0 && k <= 5) << level;
        // Kind 1 stops after level 29 and kind 2 after level 34, while kind 5 does not appear
        // before level 35.
        EXPECT_FALSE(level > 29 && k == 1) << level;
        EXPECT_FALSE(level > 34 && k == 2) << level;
        EXPECT_FALSE(level <= 34 && k == 5) << level;
    }
    chest.pval1 = 0;
    EXPECT_EQ(chest_trap_kind(chest, true), 0);
    // The level is set, but a sword is no chest, so there is no trap to report.
    object_entry box = make(kind(tval.sword, 1));
    box.pval1 = 40;
    EXPECT_EQ(chest_trap_kind(box, true), 0);
}

// ---------------------------------------------------------------------------

class ShippedNamesTest : public FlavorsTest {};

TEST_F(ShippedNamesTest, EveryKindHasASoundNameInEveryMode) {
    assign(1);
    int named = 0;
    for (int k = 1; k < size_limits.object_kinds; k++) {
        if (!object_kind_list[k].name) continue;
        for (const bool aware : {false, true}) {
            for (const int quantity : {1, 2}) {
                object_entry o = make(k, quantity);
                // A kind that is always an artifact comes as one.
                if (object_kind_list[k].flags3 & object_flags3.INSTA_ART) {
                    // Looks up the artifact by type and sub-type and takes the first match, so
                    // that the object is named as the artifact it would be in play.
                    for (int a = 1; a < size_limits.artifacts; a++) {
                        if (artifact_list[a].name && artifact_list[a].tval == o.tval && artifact_list[a].sval == o.sval) {
                            o.artifact_idx = static_cast<uint8_t>(a);
                            break;
                        }
                    }
                }
                set_aware(k, aware);
                if (aware) o.knowledge = object_knowledge.known;
                for (int detail = 0; detail <= 3; detail++) {
                    const std::string n = name(o, detail);
                    EXPECT_FALSE(n.empty()) << k;
                    // These characters are placeholders in the raw names; one left in the result
                    // means that an article, a plural or a flavor was not filled in.
                    EXPECT_EQ(n.find_first_of("&~#"), std::string::npos) << k << ": " << n;
                    EXPECT_LT(n.size(), 80u) << k << ": " << n;
                    named++;
                }
            }
        }
    }
    // Each kind adds 2 x 2 x 4 = 16 names, so passing 4000 takes at least 251 named kinds.
    EXPECT_GT(named, 4000);
}

}  // namespace
