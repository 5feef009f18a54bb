// The Priest's, Druid's and Necromancer's information texts, descriptions
// and computed costs at three skill sets, and the two light estimates of the
// spell list.
#include "realm_fixture.h"

#include "core/random.h"
#include "spells/druid_spells.h"
#include "spells/necromancer_spells.h"
#include "spells/priest_spells.h"
#include "world/trap_list.h"

namespace {

// One spell with an information text or a cost of its own; every other
// spell has no text and costs its record's mana. The three sets:
//   low: Spellcasting 0, the realm's skill 0: P = 0, M = 1, R = 0, H = 0;
//   middle: Spellcasting 60 without the oath, the realm's skill 80: P = 45,
//     M = max(1, 45 - level), R = max(0, 80 - level), H = 40;
//   high: Spellcasting 100 under the realm's oath, the realm's skill 100:
//     P = 100, M = max(1, 100 - level), R = 100 - level, H = 50.
// Depth 10, 1000 hit points, no state running, no glyph, and open lit floor
// 20 grids all round (the storms cost their most).
struct realm_row {
    // The table test looks rows up by this number, so their order is free. That search does not
    // stop at a match, so a spell listed twice would take the values of its later row.
    int index;
    // The three texts are compared character for character, and a trailing blank counts: Priest
    // spell 2 expects "dur 12-24 " with one, spell 17 "dur 10-25" without.
    const char* low;
    const char* middle;
    const char* high;
    // A matching row replaces the record's mana as the expected cost, so all three must be filled
    // in even where the spell costs the same in each set.
    int low_cost, middle_cost, high_cost;
};

// A range may run backwards at low skill, because its ends grow from different values. Spell 29
// fits 2M + 25 to 2P: 27-0 at M = 1, P = 0; 27-90 at M = 1, P = 45; 75-200 at M = 25, P = 100.
// Index 37 has no row because its text is drawn at random.
const realm_row priest_rows[] = {
    {1, "heal 5%", "heal 5%", "heal 5%", 2, 2, 2},
    {2, "dur 12-24 ", "dur 12-24 ", "dur 12-24 ", 2, 2, 2},
    {3, "dur 12-24 ", "dur 12-24 ", "dur 12-24 ", 2, 2, 2},
    {4, "dam 2d0", "dam 2d11", "dam 2d25", 2, 2, 2},
    {5, "dam 2d7", "dam 2d11", "dam 2d17", 3, 3, 3},
    {10, "dur 24-48 ", "dur 24-48 ", "dur 24-48 ", 4, 4, 4},
    {11, "dam 4d5", "dam 4d5", "dam 4d5", 4, 4, 4},
    {12, "", "(full)", "(full)", 4, 4, 4},
    {14, "dam -2-8, rad 1", "dam 20-30, rad 1", "dam 48-58, rad 2", 7, 7, 7},
    {17, "dur 10-25", "dur 19-34", "dur 30-45", 4, 4, 4},
    {19, "heal 20%", "heal 20%", "heal 20%", 8, 8, 8},
    {20, "dur 60-90 ", "dur 60-90 ", "dur 60-90 ", 5, 5, 5},
    {21, "dur 20-40 ", "dur 42-62 ", "dur 70-90 ", 7, 7, 7},
    {22, "dam 1-0", "dam 7-67", "dam 90-150", 8, 8, 8},
    {23, "dam 1-0", "dam 1-45", "dam 56-100", 10, 10, 10},
    {24, "dam 0d8, rng 4", "dam 11d8, rng 5", "dam 25d8, rng 6", 11, 11, 11},
    {26, "dist 0", "dist 45", "dist 100", 12, 12, 12},
    {27, "heal 40%", "heal 40%", "heal 40%", 22, 22, 22},
    {28, "glyphs: 0 out of 4", "glyphs: 0 out of 4", "glyphs: 0 out of 4", 30, 30, 30},
    {29, "dam 27-0, heal 500", "dam 27-90, heal 500", "dam 75-200, heal 500", 30, 30, 30},
    {32, "dur 32-48 ", "dur 32-48 ", "dur 32-48 ", 6, 6, 6},
    {36, "dam 0, rad 2", "dam 56, rad 3", "dam 125, rad 6", 12, 12, 12},
    {39, "power 10", "power 46", "power 90", 20, 20, 20},
    {40, "dam -20, rad ~4", "dam 70, rad ~4", "dam 180, rad ~7", 24, 24, 24},
    {41, "dur 36-48 ", "dur 36-48 ", "dur 36-48 ", 8, 8, 8},
    {45, "dur 45-60 ", "dur 45-60 ", "dur 45-60 ", 18, 18, 18},
    {48, "dur 0-0 ", "dur 11-22 ", "dur 25-50 ", 13, 13, 13},
    {49, "heal 1000", "heal 1000", "heal 1000", 25, 25, 25},
    {51, "dam 0-0", "dam 67-90", "dam 150-200", 25, 25, 25},
    {52, "dam 0-0", "dam 67-112", "dam 150-250", 23, 23, 23},
    {53, "dam 0, heal 500", "dam 90, heal 500", "dam 200, heal 500", 30, 30, 30},
};
// In "dam -140--60" the middle dash separates two negative ends. Spell 42 fits 3P - 140 to 3P -
// 60, which gives -5-75 at P = 45 and 160-240 at P = 100. Spell 15 loses the depth of 10 from its
// accuracy: 20 - 10 = 10% without skill, while 180 - 10 = 170 at full skill is shown as 100%.
// Spells 22 and 23 also change their cost, from 10 to 15 in the high set.
const realm_row druid_rows[] = {
    {0, "dam 2d6, rad 2", "dam 4d6, rad 5", "dam 8d6, rad 9", 2, 2, 2},
    {2, "heal 5%", "heal 5%", "heal 5%", 2, 2, 2},
    {3, "dam 2d0", "dam 2d11", "dam 2d25", 3, 3, 3},
    {7, "dam 2d6", "dam 6d8", "dam 12d8", 4, 4, 4},
    {8, "dam 4d5", "dam 4d5", "dam 4d5", 4, 4, 4},
    {9, "dam 10-20", "dam 19-38", "dam 30-60", 4, 4, 4},
    {11, "dur 0-0", "dur 11-22", "dur 25-50", 5, 5, 5},
    {13, "dam 5", "dam 16", "dam 30", 6, 6, 6},
    {14, "dam 0", "dam 22", "dam 50", 7, 7, 7},
    {15, "accuracy 10%", "accuracy 100%", "accuracy 100%", 2, 2, 2},
    {18, "dam 5d8", "dam 10d8", "dam 17d8", 7, 7, 7},
    {19, "dur 15-30", "dur 26-41", "dur 31-46", 9, 9, 9},
    {20, "dam -5, rad 5", "dam 40, rad 5", "dam 95, rad 8", 9, 9, 9},
    {22, "dam -15--30", "dam 30-60", "dam 85-170", 10, 10, 15},
    {23, "dam -15--30", "dam 30-60", "dam 85-170", 10, 10, 15},
    {25, "heal 2d0, pois/cut", "heal 2d4, pois/cut", "heal 2d10, pois/cut", 1, 1, 1},
    {26, "dam 0, rad 8", "dam 30, rad 8", "dam 66, rad 8", 25, 25, 25},
    {29, "dam 0-0", "dam 56-112", "dam 125-250", 24, 24, 24},
    {35, "dur 60-90", "dur 60-90", "dur 60-90", 8, 8, 8},
    {42, "dam -140--60", "dam -5-75", "dam 160-240", 20, 20, 20},
    {43, "dam -140--60", "dam -5-75", "dam 160-240", 20, 20, 20},
    {44, "dam -140--60", "dam -5-75", "dam 160-240", 21, 21, 21},
    {45, "dam -130--50", "dam -18-62", "dam 120-200", 21, 21, 21},
    {46, "dam -140--60", "dam -5-75", "dam 160-240", 22, 22, 22},
    {47, "dam -140--60", "dam -5-75", "dam 160-240", 22, 22, 22},
    {48, "dur 15-30 ", "dur 15-30 ", "dur 15-30 ", 9, 9, 9},
    {49, "dur 15-30 ", "dur 15-30 ", "dur 15-30 ", 18, 18, 18},
    {50, "heal 0~0", "heal 135~180", "heal 300~400", 28, 28, 28},
    {53, "dam 150, heal 500", "dam 150, heal 500", "dam 150, heal 500", 34, 34, 34},
};
// Spell 9 depends on the cloud level as well as on P. With no cloud it is 8 + P/10: 8, 12 and 18
// for P = 0, 45 and 100, the division dropping the remainder. Spell 25 is the one here whose cost
// changes with the set, and index 24 is left out as a random estimate.
const realm_row necromancer_rows[] = {
    {0, "dam 2d5", "dam 2d11", "dam 2d19", 2, 2, 2},
    {2, "dur 50-75 ", "dur 50-75 ", "dur 50-75 ", 3, 3, 3},
    {4, "dur 12-24 ", "dur 12-24 ", "dur 12-24 ", 2, 2, 2},
    {8, "dam 2d8", "dam 5d8", "dam 8d8", 3, 3, 3},
    {9, "dam 8, rad 2", "dam 12, rad 2", "dam 18, rad 2", 4, 4, 4},
    {11, "rng ~5", "rng ~5", "rng ~5", 5, 5, 5},
    {12, "dam 0-0", "dam 17-33", "dam 58-75", 5, 5, 5},
    {13, "dur 16-32 ", "dur 16-32 ", "dur 16-32 ", 5, 5, 5},
    {14, "range 10", "range 10", "range 10", 6, 6, 6},
    {17, "dam 2d8, rng 5", "dam 11d8, rng 5", "dam 22d8, rng 5", 6, 6, 6},
    {18, "dur 10-20", "dur 19-29", "dur 30-40", 6, 6, 6},
    {21, "dam -10", "dam 35", "dam 90", 9, 9, 9},
    {22, "dam 0d8", "dam 11d8", "dam 25d8", 10, 10, 10},
    {25, "dam -25", "dam 50", "dam 141", 11, 11, 14},
    {27, "dam 2-0", "dam 2-90", "dam 72-200", 14, 14, 14},
    {28, "dam d2/game turn, dur 0", "dam d6/game turn, dur 6", "dam d12/game turn, dur 15", 19, 19, 19},
    {33, "dur 0-0 ", "dur 11-22 ", "dur 25-50 ", 19, 19, 19},
    {34, "dur 0-0 ", "dur 22-45 ", "dur 50-100 ", 35, 35, 35},
    {35, "dam 0", "dam 60", "dam 133", 12, 12, 12},
    {36, "dam 0, heal/feed", "dam 30, heal/feed", "dam 66, heal/feed", 19, 19, 19},
    {37, "dam 2-0", "dam 2-90", "dam 64-200", 20, 20, 20},
    {38, "dam 2-0", "dam 2-112", "dam 70-250", 21, 21, 21},
    {40, "dam -30", "dam 105", "dam 270", 22, 22, 22},
    {41, "heal 100-300", "heal 100-300", "heal 100-300", 10, 10, 10},
    {42, "dur 30-40 ", "dur 30-40 ", "dur 30-40 ", 11, 11, 11},
    {43, "dur 30-50 ", "dur 30-50 ", "dur 30-50 ", 15, 15, 15},
    {45, "power 0", "power 45", "power 100", 22, 22, 22},
    {47, "dur 20-40 ", "dur 20-40 ", "dur 20-40 ", 20, 20, 20},
    {49, "dur 0", "dur 11", "dur 25", 20, 20, 20},
    {50, "dur 0-0", "dur 22-45", "dur 50-100", 20, 20, 20},
    {52, "dam -30", "dam 105", "dam 270", 23, 23, 23},
    {53, "dam 0 each hit, rad 20", "dam 67 each hit, rad 20", "dam 150 each hit, rad 20", 30, 30, 30},
};

// Gives both the table test and the state tests one fixed scene, then lets each choose its
// character through skills(). The expected strings hold for this scene, so a change to the room,
// depth or glyph count here changes what the rows must say.
class RealmTexts : public realm_spell_test {
protected:
    void SetUp() override {
        spell_test::SetUp();
        // 41 is 20 + 1 + 20: the caster stands in the middle with 20 grids on each side, the open
        // ground that the storm costs in the Druid rows depend on.
        lit_room(41, 41);
        player->dungeon_level = 10;
        // Priest spell 28 prints this count, so a glyph left over from another test would break
        // its "0 out of 4".
        glyph_count = 0;
    }

    // Set 0, 1 or 2 picks the low, middle or high column of the rows. The oath is written after
    // caster() has built the character, in the same order as realm_caster().
    static void skills(int realm, int set) {
        static const int spellcasting[3] = {0, 60, 100}, realm_skill[3] = {0, 80, 100};
        // Indexed by realm number, so the first entry stands for no realm and must stay to keep
        // the others in place.
        static const uint8_t oaths[REALM_COUNT] = {0, oath_flags.sorcery, oath_flags.faith, oath_flags.fellowship,
                                                   oath_flags.black_mystery};
        caster(realm, realm_skill[set], spellcasting[set]);
        player->oath = set == 2 ? oaths[realm] : 0;
    }
};

}  // namespace

// Walks all 54 spells of each realm rather than just the rows, so a spell that gains a text or a
// changed cost without a row here fails too.
TEST_F(RealmTexts, EachRealmsTextsAndCostsAtThreeSkillSets) {
    struct realm_case {
        int realm;
        const realm_row* rows;
        size_t count;
        int skipped;  // the light estimate, tested below
    };
    // The rows carry no end mark, so each table travels with its size. A skipped index of -1
    // matches no spell, and all of the Druid's are checked.
    const realm_case realms[] = {
        {2, priest_rows, std::size(priest_rows), 37},
        {3, druid_rows, std::size(druid_rows), -1},
        {4, necromancer_rows, std::size(necromancer_rows), 24},
    };
    for (const realm_case& rc : realms) {
        for (int s = 0; s < 3; s++) {
            SCOPED_TRACE(testing::Message() << "realm " << rc.realm << " set " << s);
            skills(rc.realm, s);
            for (int i = 0; i < 54; i++) {
                // Skipping leaves the spell's cost and description unchecked here as well, not
                // just its random text.
                if (i == rc.skipped) continue;
                SCOPED_TRACE(i);
                std::string expected;
                // These defaults, an empty text and the record's mana, stand unless a row below
                // overrides them.
                int expected_cost = realm_table[static_cast<size_t>(rc.realm)].spells[static_cast<size_t>(i)].mana;
                for (size_t r = 0; r < rc.count; r++) {
                    if (rc.rows[r].index != i) continue;
                    expected = s == 0 ? rc.rows[r].low : s == 1 ? rc.rows[r].middle : rc.rows[r].high;
                    expected_cost =
                        s == 0 ? rc.rows[r].low_cost : s == 1 ? rc.rows[r].middle_cost : rc.rows[r].high_cost;
                }
                EXPECT_EQ(info(i), expected);
                EXPECT_EQ(cost(i), expected_cost);
                const std::string description = run_spell(SPELL_MODE_DESCRIBE, i);
                EXPECT_FALSE(description.empty());
                // A percent sign left in a description would be a format mark that was never
                // filled in. The information texts are not held to this, since "heal 5%" is a
                // proper one.
                EXPECT_EQ(description.find('%'), std::string::npos);
            }
            // The empty slots after the last spell answer nothing.
            for (int i = 54; i < 64; i++) {
                EXPECT_EQ(info(i), "");
                EXPECT_EQ(std::string(run_spell(SPELL_MODE_DESCRIBE, i)), "");
            }
        }
    }
}

// The match is exact, down to the two blanks after a full stop, so rewording a description in the
// game means changing it here too.
TEST_F(RealmTexts, DescriptionsStandAsWritten) {
    skills(2, 2);
    EXPECT_STREQ(run_spell(SPELL_MODE_DESCRIBE, 28),
                 "Places a glyph on the floor that monsters cannot pass over or be summoned on until broken.  You may "
                 "set a maximum of 4 glyphs on a level.  Glyphs can be desanctified by disarming.");
    EXPECT_STREQ(run_spell(SPELL_MODE_DESCRIBE, 3), "Removes fear, provides short-tern protection from fear.");
    skills(3, 2);
    EXPECT_STREQ(run_spell(SPELL_MODE_DESCRIBE, 15),
                 "Randomly change weather, then report it.  Accuracy of weather report improves with Nature Lore "
                 "skill, but is usually less then that of your special talent.");
}

// Starts each realm from the high set and changes one input at a time, so the expected strings are
// best read against the high column of the rows.
TEST_F(RealmTexts, TextsFollowTheStatesAndTheLevel) {
    skills(2, 2);
    player->counter_blessed = 5;
    // A running state turns the duration into an extension: 12-24 becomes 1-12 longer. The 5 turns
    // left do not show in the text. The same counter also switches spell 20, from 60-90 to 1-45
    // longer.
    EXPECT_EQ(info(2), "dur 1-12 longer");
    EXPECT_EQ(info(20), "dur 1-45 longer");
    player->counter_shield = 5;
    EXPECT_EQ(info(48), "dur 1-25 longer");
    glyph_count = 3;
    EXPECT_EQ(info(28), "glyphs: 3 out of 4");
    // Holy Word at level 75 with P = 76: M = 1, so 2 + 25 below.
    caster(2, 100, 76);
    player->oath = oath_flags.faith;
    // The upper end is 2P = 2 x 76 = 152.
    EXPECT_EQ(info(29), "dam 27-152, heal 500");
    // Scan Object says "(full)" once Holy Alliance blends above 44.
    caster(2, 44, 100);
    // Spellcasting is 100 on both sides of this boundary, so the realm skill alone, 44 against 45,
    // decides the text.
    EXPECT_EQ(info(12), "");
    caster(2, 45, 100);
    EXPECT_EQ(info(12), "(full)");

    skills(3, 2);
    player->counter_res_pois = 3;
    EXPECT_EQ(info(11), "dur 1-25 longer");
    player->counter_haste = 3;
    EXPECT_EQ(info(49), "dur 1-5 longer");
    // Change Weather counts the level as at most 100: 180 - 100 at Nature
    // Lore 100, 20 - 100 at none.
    player->dungeon_level = 127;
    // Without the limit on the level this would read 180 - 127 = 53%.
    EXPECT_EQ(info(15), "accuracy 80%");
    caster(3, 0, 100);
    // Accuracy is cut off at 100 but not at 0, so a negative percentage is the expected text.
    EXPECT_EQ(info(15), "accuracy -80%");

    skills(4, 2);
    player->counter_blessed = 5;
    // The extension starts at 0 here, while Priest spell 2 under the same counter starts at 1.
    EXPECT_EQ(info(4), "dur 0-12 longer");
    player->counter_necro_rage = 40;
    EXPECT_EQ(info(43), "dur 1-15 longer");
    player->counter_mind_strength = 5;
    // The running state lifts the power from the high row's 100 to 150, and the same counter makes
    // spell 47 an extension.
    EXPECT_EQ(info(45), "power 150");
    EXPECT_EQ(info(47), "dur 1-20 longer");
    // Noxious Fumes grows with the cloud's level: 5L + 8 + P/10 up to level 5, then 38 + P/10.
    const int levels[] = {1, 5, 6, 20, -3};
    // P is 100, so P/10 adds 10: level 1 gives 5 + 8 + 10 = 23 and level 5 gives 43. Levels 6 and
    // 20 share 48 while the radius still grows, and -3 gives the same text as level 0.
    const char* texts[] = {"dam 23, rad 2", "dam 43, rad 4", "dam 48, rad 5", "dam 48, rad 12", "dam 18, rad 2"};
    for (int k = 0; k < 5; k++) {
        player->poison_cloud_level = static_cast<int16_t>(levels[k]);
        EXPECT_EQ(info(9), texts[k]) << levels[k];
    }
}

// Takes the first draw after a fixed seed, seeds again, asks for the estimate and redraws the
// list, then draws once more. Equal draws show that showing a text used up no random number of the
// game.
TEST_F(RealmTexts, LightEstimatesHoldStillAndLeaveTheGeneratorAlone) {
    // A lit room of 5 x 5: 25 glowing grids around the caster.
    lit_room(5, 5);
    struct estimate_case {
        // The book number selects both the list to draw and the start from which the spell's row
        // is counted.
        int realm, book, index;
        std::vector<std::string> allowed;
    };
    // Concentrate Light: D = 5 x 25 / 4 = 31, drawn from 28..34 and rounded
    // to fives. Feed off Light: F = 50 x 25 = 1250, drawn from 1094..1406
    // and rounded to 250s.
    const estimate_case cases[] = {
        {2, 4, 37, {"dam ~30", "dam ~35"}},
        {4, 2, 24, {"food ~1000", "food ~1250", "food ~1500"}},
    };
    for (const estimate_case& ec : cases) {
        SCOPED_TRACE(ec.index);
        skills(ec.realm, 2);
        // The list is drawn from row 1 and its first spell stands on row 3, so the spell's place
        // within its book is added to 3.
        const int letter_row = 3 + ec.index - realm_table[static_cast<size_t>(ec.realm)].book_start[ec.book];
        // Marked as cast because the list shows "untried" for a spell that has not been, and the
        // row must hold the estimate.
        player->spell_state[static_cast<size_t>(ec.index)] = SPELL_STATE_CAST;
        rng_quick_mode = 0;
        rng_index = 0;
        rng_seed_table(5);
        const int32_t without = random_below(1000000);
        // Index and table are both put back, so the later draw can equal the reference only if
        // nothing was drawn in between.
        rng_index = 0;
        rng_seed_table(5);
        const uint32_t quick_state = rng_quick_state;
        const std::string first = info(ec.index);
        EXPECT_NE(std::find(ec.allowed.begin(), ec.allowed.end(), first), ec.allowed.end()) << first;
        std::string listed;
        for (int redraw = 0; redraw < 3; redraw++) {
            EXPECT_EQ(info(ec.index), first);
            list_book_spells(realm_table[static_cast<size_t>(ec.realm)].book_tval, ec.book, 1, 13);
            const std::string row = row_text(letter_row);
            // The first redraw supplies the row that the later ones must repeat, and info() is
            // asked again each time so that both ways of showing the text are held to one value.
            if (redraw == 0) listed = row;
            EXPECT_EQ(row, listed);
        }
        EXPECT_NE(listed.find(first), std::string::npos) << listed;
        EXPECT_EQ(rng_quick_mode, 0);
        // The estimate may use the quick generator for its own draw, but must leave its mode and
        // state as they were.
        EXPECT_EQ(rng_quick_state, quick_state);
        EXPECT_EQ(random_below(1000000), without) << "the main generator did not move";
        // Looks at floor grids across the whole level: an estimate may count the glowing grids,
        // but must not take their light as a real cast could.
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++)
                if (cave_feat[y][x] == feat.floor) {
                    EXPECT_TRUE(cave_info[y][x] & cave_flags.glowing) << "nothing drained";
                }
    }
}
