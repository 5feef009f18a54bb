// The raising rules: oaths, realm and weapon limits, the warnings, the
// milestones of a new maximum, realm colours, forecasts and race plurals.
#include "player/derived_fixture.h"

#include "ui/messages.h"
#include "platform/colors.h"
#include "platform/headless.h"
#include "player/forecast.h"
#include "player/innate.h"
#include "objects/piles.h"
#include "player/skill_raise.h"
#include "player/skill_screen.h"
#include "player/skills.h"
#include "player/talents.h"

namespace {

// Puts the character back to nothing learned, sworn or chosen before a test, after derived_test
// has done its own setup. A test here writes only the fields its case needs; levels that the base
// setup leaves behind would change what the raising rules answer.
class raise_rules_test : public derived_test {
protected:
    void SetUp() override {
        derived_test::SetUp();
        // The value-initialised state clears the practice counter together with the current level
        // and the maximum. Practice matters by itself: a Spellcasting practice of 7 with a maximum
        // of 0 is enough to close the Oath of Iron.
        for (skill_state& s : player->skills) s = {};
        player->oath = 0;
        player->realm = 0;
        player->unspent_exp = 0;
        player->talents.fill({});
    }
    // Queues the keys for the next prompts, so it has to run before the call that reads them. A
    // failed ASSERT in this helper returns from the helper alone, and the test that called it goes
    // on.
    void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
};

}  // namespace

// Expected results: 1 lets the raise go ahead, 0 means a warning was not accepted, -1 is a
// refusal. Some questions turn a "no" into -1 instead: with Sword 45 the Oath of Iron is still
// open, so declining to go on with Spellcasting counts as a refusal.
TEST_F(raise_rules_test, CheckSkillRaiseTable) {
    struct row {
        const char* what;
        int skill, realm;
        uint8_t oath;
        int sword, club, joust;
        // A value of -1 leaves the skill as the sword, club and joust columns set it. The drained
        // Priest gives both: the sword column makes Swordsmanship 60, then 40 and 60 are written
        // over it. That raise is allowed although a Priest at an undrained 30 is refused, so
        // regaining lost levels is not held to the limit.
        int own_cur, own_max;  // the raised skill's levels (weapons take them from the three maxima)
        // Mode 0 may put a question to the player and reads the scripted answer. In a negative
        // mode the same warning counts as declined without a key, giving 0. In mode 1 the clash of
        // Blood Dominion with Holy Alliance is refused outright, where mode 0 lets a "y" through.
        int mode;
        const char* answer;
        int result;
        bool no_spells, no_prayers;
    };
    // Limits are tested from both sides where they turn: Priest Sword 29 passes and 30 fails,
    // Covenant Club 74 passes and 75 fails. A new limit should get a pair of rows in the same way,
    // since one row cannot show where the edge lies.
    const row rows[] = {
        {"no realm, Sword 30, Joust 20: asks, no", 0, 0, 0, 30, 0, 20, -1, -1, 0, "n", 0, false, false},
        {"no realm, Sword 30, Joust 20: asks, yes", 0, 0, 0, 30, 0, 20, -1, -1, 0, "y", 1, false, false},
        {"Joust 31: not asked", 0, 0, 0, 30, 0, 31, -1, -1, 0, "", 1, false, false},
        {"warning refused in a negative mode", 0, 0, 0, 30, 0, 20, -1, -1, -1, "", 0, false, false},
        {"Iron never asks", 0, 0, 0x01, 30, 0, 20, -1, -1, 0, "", 1, false, false},
        {"Priest Sword 30 refused", 0, 2, 0, 30, 0, 0, -1, -1, 1, "", -1, false, false},
        {"Priest Sword 29 allowed", 0, 2, 0, 29, 0, 0, -1, -1, 1, "", 1, false, false},
        {"drained Priest Sword 40/60", 0, 2, 0, 60, 0, 0, 40, 60, 1, "", 1, false, false},
        {"Iron refuses Spellcasting", 9, 0, 0x01, 50, 0, 0, 0, 0, 0, "", -1, false, false},
        {"Iron refuses Magical Power", 10, 0, 0x01, 50, 0, 0, 0, 0, 0, "", -1, false, false},
        {"Magical Power needs a realm", 10, 0, 0, 0, 0, 0, 0, 0, 1, "", -1, false, false},
        {"Priest Club 75 without the Covenant asks 2", 1, 2, 0, 0, 75, 0, -1, -1, 0, "n", 0, false, false},
        {"Priest Club 75 with the Covenant refused", 1, 2, 0x04, 0, 75, 0, -1, -1, 0, "", -1, false, false},
        {"Priest Club 74 with the Covenant", 1, 2, 0x04, 0, 74, 0, -1, -1, 0, "", 1, false, false},
        {"oath-bound wizard Club 50 refused", 1, 1, 0x02, 0, 50, 0, -1, -1, 1, "", -1, false, false},
        {"wizard Sword 80 refused", 0, 1, 0, 80, 0, 0, -1, -1, 1, "", -1, false, false},
        {"Spellcasting flag at Club 81", 9, 0, 0, 0, 81, 0, 0, 0, 1, "", 1, true, false},
        {"Spellcasting flag at 31", 9, 0, 0, 31, 0, 0, 0, 0, 1, "", 1, false, true},
        {"Spellcasting with Iron open asks 6, no is -1", 9, 0, 0, 45, 0, 0, 0, 0, 0, "n", -1, false, false},
        {"Spellcasting ask 6 in a negative mode", 9, 0, 0, 45, 0, 0, 0, 0, -1, "", 0, false, false},
        {"both flags refuse", 9, 2, 0, 81, 0, 31, 0, 0, 1, "", -1, true, true},
        {"Blood Dominion with Holy Alliance, mode 1", 14, 2, 0, 0, 0, 0, 0, 0, 1, "", -1, false, false},
        {"Blood Dominion with Holy Alliance, mode 0 yes", 14, 0, 0, 0, 0, 0, 0, 0, 0, "y", 1, false, false},
        {"a skill at 100", 17, 0, 0, 0, 0, 0, 100, 100, 1, "", -1, false, false},
        {"a free skill", 18, 2, 0x04, 0, 0, 0, 5, 5, 0, "", 1, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (skill_state& s : player->skills) s = {};
        player->realm = static_cast<uint8_t>(r.realm);
        player->oath = r.oath;
        skill(SKILL_SWORDSMANSHIP, r.sword);
        skill(SKILL_CLUBBING, r.club);
        skill(SKILL_JOUSTING, r.joust);
        // This must follow the three weapon levels, because the raised skill can be one of those
        // weapons and its own levels have to win.
        if (r.own_cur >= 0) {
            player->skills[r.skill].cur = static_cast<uint16_t>(r.own_cur);
            player->skills[r.skill].max = static_cast<uint16_t>(r.own_max);
        }
        // Blood Dominion is opposed by Holy Alliance, so these rows need some of the latter to
        // lose; with none there would be no clash to ask about or refuse.
        if (r.skill == SKILL_BLOOD_DOMINION) skill(SKILL_HOLY_ALLIANCE, 10);
        keys(r.answer);
        EXPECT_EQ(check_skill_raise(r.skill, true, r.mode), r.result);
        // The two flags are globals that the check writes, and the loop does not clear them
        // between rows. A row expecting false straight after one that expected true therefore also
        // shows that a call does not inherit the flags of the call before.
        EXPECT_EQ(skill_raise_no_spells, r.no_spells);
        EXPECT_EQ(skill_raise_no_prayers, r.no_prayers);
        // A scripted answer that is still queued means the question was not put, even if the
        // result happened to be right. It would also be left for the next row to trip over.
        EXPECT_EQ(headless_script_left(), 0u) << "the answer was not asked for";
    }
}

// The harmless calls come first, because the real raise destroys the level they are meant to leave
// alone. Asking quietly and drawing the row must both keep the 20; raise_skill_once then refuses
// as well, but wipes the current level and the maximum.
TEST_F(raise_rules_test, OpposedMagicIsZeroedOnARaiseButNotOnADraw) {
    player->realm = 4;
    skill(SKILL_HOLY_ALLIANCE, 20);
    EXPECT_EQ(check_skill_raise_quietly(SKILL_HOLY_ALLIANCE), -1);
    EXPECT_EQ(player->skills[SKILL_HOLY_ALLIANCE].max, 20);
    draw_skill_row(SKILL_HOLY_ALLIANCE);
    EXPECT_EQ(player->skills[SKILL_HOLY_ALLIANCE].max, 20);
    // Plenty of experience rules out the refusal for lack of it, so the -1 below can come from the
    // realm rule.
    player->unspent_exp = 100000;
    EXPECT_EQ(raise_skill_once(SKILL_HOLY_ALLIANCE, true), -1);
    EXPECT_EQ(player->skills[SKILL_HOLY_ALLIANCE].cur, 0);
    EXPECT_EQ(player->skills[SKILL_HOLY_ALLIANCE].max, 0);
    EXPECT_EQ(row_text(0), "  Users of the necromantic arts cannot learn Holy Alliance.");
}

// An oath is open only while the character still fits it and has sworn none. The weapon figures
// work as floors for Iron, where Sword 45 or Slings 55 is enough, and as ceilings for the realm
// oaths: Sorcery stays open at 50 in the three weapons and closes at 51.
TEST_F(raise_rules_test, OathAvailableTable) {
    struct row {
        const char* what;
        int bit, realm;
        uint8_t oath;
        int sword, club, joust, slings, spell_max;
        uint32_t spell_practice;
        int burglary;
        bool open;
    };
    const row rows[] = {
        {"Slings 55 opens Iron", 0x01, 0, 0, 0, 0, 0, 55, 0, 0, 0, true},
        {"Slings 54 does not", 0x01, 0, 0, 0, 0, 0, 54, 0, 0, 0, false},
        {"Sword 45 opens Iron", 0x01, 0, 0, 45, 0, 0, 0, 0, 0, 0, true},
        {"Spellcasting practice closes Iron", 0x01, 0, 0, 60, 0, 0, 0, 0, 7, 0, false},
        {"Spellcasting max closes Iron", 0x01, 0, 0, 60, 0, 0, 0, 1, 0, 0, false},
        {"an oath already sworn", 0x01, 0, 0x20, 60, 0, 0, 0, 0, 0, 0, false},
        {"Sorcery for a Wizard", 0x02, 1, 0, 50, 50, 50, 0, 0, 0, 0, true},
        {"Sorcery past 50", 0x02, 1, 0, 51, 0, 0, 0, 0, 0, 0, false},
        {"Sorcery for a Druid", 0x02, 3, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"Fellowship for a Druid", 0x08, 3, 0, 0, 0, 0, 0, 0, 0, 0, true},
        {"Black Mystery for a Necromancer", 0x10, 4, 0, 0, 0, 0, 0, 0, 0, 0, true},
        {"Black Mystery with Club 51", 0x10, 4, 0, 0, 51, 0, 0, 0, 0, 0, false},
        {"Covenant 30/75/30", 0x04, 2, 0, 30, 75, 30, 0, 0, 0, 0, true},
        {"Covenant with Club 76", 0x04, 2, 0, 30, 76, 30, 0, 0, 0, 0, false},
        {"Covenant with Joust 31", 0x04, 2, 0, 0, 0, 31, 0, 0, 0, 0, false},
        {"Guild at Burglary 20", 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 20, true},
        {"Guild at Burglary 19", 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 19, false},
        {"no such oath", 0x40, 0, 0, 90, 0, 0, 0, 0, 0, 90, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (skill_state& s : player->skills) s = {};
        player->realm = static_cast<uint8_t>(r.realm);
        player->oath = r.oath;
        skill(SKILL_SWORDSMANSHIP, r.sword);
        skill(SKILL_CLUBBING, r.club);
        skill(SKILL_JOUSTING, r.joust);
        skill(SKILL_ARCHERY_SLINGS, r.slings);
        skill(SKILL_SPELLCASTING, r.spell_max);
        // Practice is written straight into the state because skill() takes just a level. The row
        // with practice 7 and maximum 0 needs the two to differ.
        player->skills[SKILL_SPELLCASTING].practice = r.spell_practice;
        skill(SKILL_BURGLARY, r.burglary);
        EXPECT_EQ(oath_available(r.bit), r.open);
    }
}

// A milestone belongs to a new maximum, not to reaching a level. Burglary going from 3 to 4
// announces stealing; after a drain to 3 the same step brings the current level back to 4, the
// maximum does not move, and the help row must stay empty.
TEST_F(raise_rules_test, MilestonesComeOnceAtANewMaximum) {
    player->unspent_exp = 1000000;
    skill(SKILL_BURGLARY, 3);
    ASSERT_EQ(raise_skill_once(SKILL_BURGLARY, true), 1);
    // The 45 characters compared are the length of the expected text, so whatever follows it on
    // the row is left untested.
    EXPECT_EQ(row_text(18).substr(0, 45), "       You can now steal things from monsters");
    // Without this the first announcement would still be on row 18, and the check for silence
    // after the second raise would fail.
    clear_skill_help();
    // Drained and raised again: the maximum is already 4.
    player->skills[SKILL_BURGLARY].cur = 3;
    ASSERT_EQ(raise_skill_once(SKILL_BURGLARY, true), 1);
    EXPECT_EQ(row_text(18), "");
    EXPECT_EQ(player->skills[SKILL_BURGLARY].max, 4);

    // Starting from 1 makes the change visible when Alchemy goes from 9 to 10. In this field 1
    // stands for not saving containers, so the milestone switches saving on.
    player->container_saving = 1;
    skill(SKILL_ALCHEMY, 9);
    ASSERT_EQ(raise_skill_once(SKILL_ALCHEMY, true), 1);
    EXPECT_EQ(player->container_saving, 0);

    const int potion = kind_index_of(tval.potion, 3);
    // If no such potion kind is found, this part is skipped and the test still passes.
    if (potion > 0) {
        // Clearing the memory first means that the aware and seen bits can only come from the step
        // from 14 to 15.
        object_kind_list[potion].memory = 0;
        skill(SKILL_MAGICAL_INFUSION, 14);
        ASSERT_EQ(raise_skill_once(SKILL_MAGICAL_INFUSION, true), 1);
        EXPECT_TRUE(object_kind_list[potion].memory & object_memory.aware);
        EXPECT_TRUE(object_kind_list[potion].memory & object_memory.seen);
    }
}

TEST_F(raise_rules_test, RaiseRefusalsAndPayment) {
    skill(SKILL_STEALTH, 5);
    player->unspent_exp = 0;
    EXPECT_EQ(raise_skill_once(SKILL_STEALTH, true), -1);
    EXPECT_EQ(row_text(0), "  You do not have enough unspent experience to raise this skill.");
    EXPECT_EQ(player->skills[SKILL_STEALTH].cur, 5);
    // The price has to be read while the skill is still at 5, the level the raise starts from.
    // Adding 3 to it gives a remainder to check, which shows that exactly the price was taken.
    const int32_t cost = skill_raise_cost(SKILL_STEALTH, true);
    player->unspent_exp = cost + 3;
    EXPECT_EQ(raise_skill_once(SKILL_STEALTH, true), 1);
    EXPECT_EQ(player->unspent_exp, 3);
    EXPECT_EQ(player->skills[SKILL_STEALTH].max, 6);
    skill(SKILL_STEALTH, 100);
    EXPECT_EQ(raise_skill_once(SKILL_STEALTH, false), -1);
    EXPECT_EQ(row_text(0).substr(0, 45), "  You have raised this skill to the maximum. ");
}

// The same milestone, Stealth 9 to 10, is reported in two places: step_skill sends it to the
// message log, and raise_skill_once puts it on help row 18.
TEST_F(raise_rules_test, SneakingIsAnnouncedThroughStepSkillAndTheScreen) {
    skill(SKILL_STEALTH, 9);
    ASSERT_TRUE(step_skill(SKILL_STEALTH, 1, true));
    EXPECT_TRUE(logged("You can now use the talent \"Sneaking\".")) << "step_skill";
    // Brings the maximum back to 9 too; left at 10, the second step would make no new maximum and
    // announce nothing.
    skill(SKILL_STEALTH, 9);
    player->unspent_exp = 1000000;
    ASSERT_EQ(raise_skill_once(SKILL_STEALTH, true), 1);
    EXPECT_EQ(row_text(18), "       You can now use the talent \"Sneaking\".");
}

TEST_F(raise_rules_test, ArcheryShotsMilestone) {
    // The level is searched for instead of written down, so a change to the bonus table does not
    // break the test. The loop keeps the first level whose shots bonus exceeds that of the level
    // below.
    player->unspent_exp = 1000000;
    // Find a level where the extra shots rise, as the launcher bonus says.
    player->launcher_ammo_tval = tval.arrow;
    int level = -1;
    for (int l = 1; l <= 100 && level < 0; l++)
        if (launcher_skill_bonus(object_pval_flags.SHOTS, l) > launcher_skill_bonus(object_pval_flags.SHOTS, l - 1))
            level = l;
    // Zero differs from the arrow kind used in the search, so the last check can tell whether the
    // raise put back the value it found.
    player->launcher_ammo_tval = 0;
    // Stops here if no level was found, since level - 1 would otherwise set the skill to -2.
    ASSERT_GT(level, 0);
    skill(SKILL_ARCHERY_BOWS, level - 1);
    ASSERT_EQ(raise_skill_once(SKILL_ARCHERY_BOWS, true), 1);
    EXPECT_NE(row_text(18).find("You now shoot more quickly."), std::string::npos) << row_text(18);
    EXPECT_EQ(player->launcher_ammo_tval, 0) << "the ammunition kind is put back";
}

TEST_F(raise_rules_test, ExclusionWarningAsksUntilAnAnswer) {
    // Neither x nor q is an answer, so the question has to stay up through both until Escape
    // declines it.
    keys("xq\\e");
    EXPECT_FALSE(tell_skill_exclusion(1));
    EXPECT_EQ(row_text(0), "  Cancelled.");
    EXPECT_EQ(row_text(18), "") << "the help rows are cleared";
    keys("Y");
    EXPECT_TRUE(tell_skill_exclusion(7));
    // The Y was used up by warning 7, so this call has no key to read and must return without
    // asking.
    EXPECT_TRUE(tell_skill_exclusion(5)) << "no warning 5: true at once";
}

// A sworn oath changes the colour of its realm, as with 4 against 12 for realm 1. More than 16
// colours can change it again: realm 2 without an oath is 14 with 16 colours and 27 with 17. Realm
// 7 matches no known realm and falls back to 1.
TEST_F(raise_rules_test, RealmColourTable) {
    struct row {
        int realm;
        uint8_t oath;
        int colours;
        int expected;
    };
    const row rows[] = {
        {0, 0x01, 16, 7}, {0, 0x20, 16, 2},  {0, 0, 16, 15}, {1, 0x02, 16, 4}, {1, 0, 16, 12},
        {2, 0x04, 16, 6}, {2, 0, 17, 27},    {2, 0, 16, 14}, {3, 0x08, 16, 5}, {3, 0, 16, 13},
        {4, 0x10, 16, 16}, {4, 0, 17, 10},   {4, 0, 16, 2},  {7, 0, 16, 1},
    };
    // color_count is a global outside the character, so it is put back by hand. The loop uses
    // EXPECT, not ASSERT, so that a failing row cannot return before the restore.
    const int saved = color_count;
    for (const row& r : rows) {
        player->realm = static_cast<uint8_t>(r.realm);
        player->oath = r.oath;
        color_count = r.colours;
        // The oath is cast because a uint8_t would print as a character.
        EXPECT_EQ(realm_color(), r.expected) << r.realm << " " << int(r.oath) << " " << r.colours;
    }
    color_count = saved;
}

// The first two pairs both have a ratio of two but give 11 and 3, so the colour depends on the
// size of the amounts as well as on their ratio.
TEST_F(raise_rules_test, PriceColours) {
    EXPECT_EQ(skill_price_colour(2000, 1000), 11);
    EXPECT_EQ(skill_price_colour(4000, 2000), 3);
    EXPECT_EQ(skill_price_colour(5000, 2000), 4);
    EXPECT_EQ(skill_price_colour(1000, 1000), 1);
    EXPECT_EQ(skill_price_colour(1100, 1000), 2);
}

TEST(race_plurals, EachRuleAndItsExceptions) {
    // Several rows guard an ending against its neighbour: Watchman becomes Watchmen but Human
    // becomes Humans, Werewolf changes its f but Cliff keeps it. Others show which word takes the
    // plural, as in "Masses of worms" and "Mimics (potion)".
    const std::pair<const char*, const char*> cases[] = {
        {"Mimic (potion)", "Mimics (potion)"},   {"Mass of worms", "Masses of worms"},
        {"Scruffy dog", "Scruffy dogs"},          {"Copper coins", "piles of Copper coins"},
        {"Manes", "Manes"},                       {"Kobold shaman", "Kobold shamans"},
        {"Tengu", "Tengu"},                       {"Grip, Farmer Maggot's dog", "Grip, Farmer Maggot's dogs"},
        {"Black ogre", "Black ogres"},            {"Monkey", "Monkeys"},
        {"Jelly", "Jellies"},                     {"Giant white mouse", "Giant white mice"},
        {"Pegasus", "Pegasi"},                    {"Incubus", "Incubi"},
        {"Watchman", "Watchmen"},                 {"Human", "Humans"},
        {"Black uruk", "Black uruk-hai"},         {"Olog", "Olog-hai"},
        {"Mumak", "Mumakil"},                     {"Vortex", "Vortices"},
        {"Werewolf", "Werewolves"},               {"Cliff", "Cliffs"},
        {"Witch", "Witches"},                     {"Lynx", "Lynxes"},
        {"Hippo", "Hippoes"},                     {"Moss", "Mosses"},
        {"Grey renee", "Grey renee"},             {"Marsh idhe", "Marsh idhe"},
        {"Chasmua", "Chasmua"},
    };
    for (const auto& c : cases) {
        // The name is changed in place and may grow, so the literal is copied into a roomier
        // buffer first.
        char name[64];
        copy_bounded(name, c.first, sizeof name);
        pluralize_race_name(name, sizeof name);
        EXPECT_STREQ(name, c.second) << c.first;
    }
    // Six bytes hold "Jelly" and its terminator with nothing to spare. "Jellies" needs eight, so
    // five letters and the terminator remain.
    char tiny[6] = "Jelly";
    pluralize_race_name(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Jelli") << "cut to the buffer";
}

TEST_F(raise_rules_test, ForecastAtFullAccuracyIsTrueAndAtNoneErrsByUpToFour) {
    player->weather = {3, -7, 0};
    // Repeated because one correct forecast could be luck; at full accuracy none may differ.
    for (int i = 0; i < 20; i++) {
        predict_weather(100);
        EXPECT_EQ(player->weather_forecast, player->weather);
    }
    EXPECT_TRUE(logged("The weather seems to be:"));
    EXPECT_TRUE(logged("humidity: soggy.  wind: paralyzed.  temperature: pleasant."));
    // The bound alone would also pass if the forecast never erred. Keeping the largest error over
    // 900 values shows that the full 4 is really reached.
    int widest = 0;
    for (int i = 0; i < 300; i++) {
        predict_weather(0);
        for (int a = 0; a < 3; a++) {
            const int e = std::abs(player->weather_forecast[a] - player->weather[a]);
            EXPECT_LE(e, 4);
            widest = std::max(widest, e);
        }
    }
    EXPECT_EQ(widest, 4);
    // Values past the ends take the end word: -9 reads the same as the wind of -7 above.
    EXPECT_STREQ(weather_word(1, -9), "paralyzed");
    EXPECT_STREQ(weather_word(2, 12), "fiery");
}
