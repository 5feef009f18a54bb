// Experience and practice, drained skills and their restoration.
#include "player/experience.h"

#include "state_fixture.h"

#include <cstdint>

#include "player/skills.h"

namespace {

using strings = std::vector<std::string>;

// Adds helpers that write skill levels straight into the record and take a snapshot of all current
// levels.
class ExperienceTest : public StateTest {
protected:
    // Sets current and maximum together, so nothing counts as drained yet. player->power is not
    // touched; the tests ask character_power() after setting their skills.
    static void set_skill(int skill, int level) {
        player->skills[skill].cur = static_cast<uint16_t>(level);
        player->skills[skill].max = static_cast<uint16_t>(level);
    }
    static std::vector<int> levels() {
        std::vector<int> out;
        for (const skill_state& s : player->skills) out.push_back(s.cur);
        return out;
    }
};

// An award and the practice it should leave in the skill, starting from an empty record.
struct practice_case {
    int skill;
    uint8_t race;
    int32_t amount;
    uint32_t practice;
};

// The figures fit amount x weight / rate, rounded down. Disarming: 200 x 3000 = 600000, which is
// 60000 at rate 10 and 85714 at rate 7. Swordsmanship: 100 x 25 / 10 = 250. A negative award
// leaves practice at 0 instead of wrapping the unsigned counter.
TEST_F(ExperienceTest, PracticeGrowsByTheSkillsWeightOverTheRacesRate) {
    const practice_case cases[] = {
        {SKILL_DISARMING, 0, 200, 60000},   // rate 10
        {SKILL_DISARMING, 2, 200, 85714},   // rate 7, rounded down
        {SKILL_SWORDSMANSHIP, 0, 100, 250},
        {SKILL_ARCHERY_BOWS, 0, 100, 350},
        {SKILL_THROWING, 0, 100, 400},
        {SKILL_MAGICAL_DEVICE, 0, 100, 500},
        {SKILL_BURGLARY, 0, 100, 500},
        {SKILL_DODGING, 0, 100, 250},
        {35, 0, 100, 250},  // the unused slots still learn
        {SKILL_STEALTH, 0, -100, 0},
    };
    for (const practice_case& c : cases) {
        SCOPED_TRACE(c.skill);
        *player = player_record{};
        // Set after the record is emptied; practice adds up, so without a fresh record a later
        // case would start from an earlier result.
        player->race = c.race;
        award_experience(c.amount, c.skill);
        EXPECT_EQ(player->skills[c.skill].practice, c.practice);
    }
}

// The valid slots are 0 to 35, so -1 and 36 are the nearest misses on each side. The experience is
// still credited, and no slot may be written.
TEST_F(ExperienceTest, SkillsOutsideTheSlotsGetExperienceOnly) {
    for (const int skill : {-1, 36, 1000}) {
        SCOPED_TRACE(skill);
        *player = player_record{};
        award_experience(500, skill);
        EXPECT_EQ(player->unspent_exp, 500);
        for (const skill_state& s : player->skills) EXPECT_EQ(s.practice, 0u);
    }
}

TEST_F(ExperienceTest, PracticeSaturates) {
    player->skills[SKILL_DISARMING].practice = UINT32_MAX - 10;
    // Calls the practice step directly, without an award. Only 10 points are left below the 32-bit
    // limit, so an unchecked sum would wrap to a small number and lose the practice.
    add_skill_practice(1000000, SKILL_DISARMING);
    EXPECT_EQ(player->skills[SKILL_DISARMING].practice, UINT32_MAX);
}

// The range is 0 to 99999999. The award of INT32_MAX is the hard case: added to 99999990 it no
// longer fits a signed 32-bit value, so the limit has to be applied without relying on that sum.
TEST_F(ExperienceTest, UnspentExperienceStaysWithinItsBounds) {
    struct row {
        int32_t start;
        int32_t amount;
        int32_t result;
    };
    const row rows[] = {
        {99999990, 100, 99999999},
        {99999990, INT32_MAX, 99999999},  // no wrap for an award near 2^31
        {3, -5, 0},
        {3, INT32_MIN, 0},
        {1000, 234, 1234},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.amount);
        player->unspent_exp = r.start;
        forget_requests();
        // With the pending bits and the recorded requests cleared, the checks below see this award
        // alone: one redraw of experience and one update pass, also when the value was cut at a
        // bound.
        clear_pending();
        // Skill -1 names no slot, so just the unspent experience changes.
        award_experience(r.amount, -1);
        EXPECT_EQ(player->unspent_exp, r.result);
        EXPECT_EQ(player->pending_redraw, pending_redraw.exp);
        EXPECT_EQ(update_passes, 1);
    }
    player->unspent_exp = -40;  // damaged record
    // The clamp also works on its own, for a value that is already out of range before any award.
    clamp_experience();
    EXPECT_EQ(player->unspent_exp, 0);
}

// ---------------------------------------------------------------------------
// Draining

TEST_F(ExperienceTest, DrainingOnePointTakesUnspentExperienceFirst) {
    set_skill(SKILL_SWORDSMANSHIP, 20);
    // The drain is limited to a third of the power, so below 3 the limit would be 0 and nothing
    // would be taken.
    ASSERT_GE(character_power(), 3);
    player->unspent_exp = 10;
    // The one point comes out of unspent experience, 10 to 9, and since no skill falls there is no
    // message.
    drain_skills(1, false);
    EXPECT_EQ(player->unspent_exp, 9);
    EXPECT_EQ(player->skills[SKILL_SWORDSMANSHIP].cur, 20);
    EXPECT_EQ(new_messages(), strings{});
}

// Drains twice from the same start, once with a huge amount and once with exactly a third of the
// power. Equal levels afterwards show that the huge amount was cut to that third.
TEST_F(ExperienceTest, TheDrainIsCappedAtAThirdOfThePower) {
    set_skill(SKILL_SWORDSMANSHIP, 60);
    set_skill(SKILL_STEALTH, 40);
    const int32_t third = character_power() / 3;
    // Above 1, so that this is not the single-point drain, which the unspent experience could
    // absorb.
    ASSERT_GT(third, 1);
    const player_record start = *player;
    const std::vector<int> before = levels();

    // The drain picks at random. Both the table and the index have to be put back before the
    // second run, or the two runs could differ by luck alone.
    const auto table = rng_table;
    const uint16_t index = rng_index;
    drain_skills(1000000000, false);
    const std::vector<int> huge = levels();
    *player = start;
    rng_table = table;
    rng_index = index;
    drain_skills(third, false);
    EXPECT_EQ(levels(), huge);
    // Guards against a hollow match, in which neither run lowered anything.
    EXPECT_NE(huge, before);

    // No power, nothing to take: not even unspent experience.
    *player = player_record{};
    // An empty record has power 0 and thus a limit of 0, for the temporary and the permanent drain
    // alike.
    player->unspent_exp = 10;
    drain_skills(1, false);
    drain_skills(5000, true);
    EXPECT_EQ(player->unspent_exp, 10);
}

// One skill stands alone, two are joined by "and", and three take commas with one before the "and"
// as well.
TEST_F(ExperienceTest, TheDrainMessageJoinsTheLoweredSkills) {
    struct row {
        std::vector<int> skills;
        const char* message;
    };
    const row rows[] = {
        {{SKILL_SWORDSMANSHIP}, "You feel your ability to fight with swords diminishing."},
        {{SKILL_SWORDSMANSHIP, SKILL_STEALTH}, "You feel your ability to fight with swords and stealth diminishing."},
        {{SKILL_SWORDSMANSHIP, SKILL_STEALTH, SKILL_DODGING},
         "You feel your ability to fight with swords, stealth, and ability to evade attacks and use armor "
         "effectively diminishing."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.skills.size());
        *player = player_record{};
        for (const int s : r.skills) set_skill(s, 60);
        // The message names just the skills that were lowered, so the fixed seed has to lead to a
        // drain that reaches all of them. The check of each level below tells a change in the
        // random draws from a fault in the wording.
        rng_seed_table(5);
        drain_skills(character_power() / 3, false);
        for (const int s : r.skills) EXPECT_LT(player->skills[s].cur, 60) << s;
        EXPECT_EQ(new_messages(), strings{r.message});
    }
}

// With each defined skill at 100 the list can grow long. Which skills fall depends on the draws,
// so only the opening is compared, and the length must stay below the buffer size to leave room
// for the terminator.
TEST_F(ExperienceTest, AllSkillsDrainedAtOnceFitTheMessage) {
    for (int s = 0; s < DEFINED_SKILL_COUNT; s++) set_skill(s, 100);
    rng_seed_table(9);
    drain_skills(character_power() / 3, false);
    const strings shown = new_messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("You feel your ", 0), 0u);
    EXPECT_LT(shown[0].size(), static_cast<size_t>(MESSAGE_BUFFER_SIZE));
}

TEST_F(ExperienceTest, RestoringBringsBackOnlyWhatCanBeRestored) {
    set_skill(SKILL_SWORDSMANSHIP, 60);
    rng_seed_table(3);
    // The true makes the drain permanent: the maximum falls with the current level, which leaves
    // no gap for the restoration to close.
    drain_skills(character_power() / 3, true);
    ASSERT_LT(player->skills[SKILL_SWORDSMANSHIP].cur, 60);
    // Reads off the message of the drain, so the empty list below speaks for the restoration
    // alone.
    new_messages();
    EXPECT_FALSE(restore_drained_skills());  // permanent
    EXPECT_EQ(new_messages(), strings{});

    *player = player_record{};
    // A gap is made by hand, 20 of 30 here and 0 of 4 in slot 33. Restoring raises the current
    // level to the maximum.
    set_skill(SKILL_STEALTH, 30);
    player->skills[SKILL_STEALTH].cur = 20;
    player->skills[33].max = 4;  // every slot is restored
    EXPECT_TRUE(restore_drained_skills());
    EXPECT_EQ(player->skills[SKILL_STEALTH].cur, 30);
    EXPECT_EQ(player->skills[33].cur, 4);
    EXPECT_EQ(new_messages(), strings{"You feel your skills return to normal."});
    // The record started with power 0, so a positive value shows that restoring recomputes it from
    // the skills.
    EXPECT_GT(player->power, 0);
    EXPECT_EQ(player->pending_redraw, pending_redraw.title | pending_redraw.exp | pending_redraw.hp);
    EXPECT_EQ(player->pending_update,
              pending_update.bonuses | pending_update.hitpoints | pending_update.mana | pending_update.spells);
    // The gaps are closed now, so a second call finds no work, returns false and says nothing.
    EXPECT_FALSE(restore_drained_skills());
    EXPECT_EQ(new_messages(), strings{});
}

}  // namespace
