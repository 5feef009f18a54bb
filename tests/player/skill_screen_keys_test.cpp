// The skill screen's keys and the talents, on fixture characters with key
// scripts, and the screen seen through dumps.
#include "player/derived_fixture.h"

#include <fstream>
#include <sstream>

#include "ui/messages.h"
#include "state/options.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "monsters/monster_list.h"
#include "platform/headless.h"
#include "player/skill_raise.h"
#include "player/skill_screen.h"
#include "player/skill_screen_hooks.h"
#include "player/skills.h"
#include "player/talents.h"

namespace {

// A global because the hook is a plain function pointer and cannot carry a counter of its own.
// SetUp sets it to zero for each test.
int style_toggles = 0;
// Stands in for the real style switch. It flips the style as well as counting, so a test can check
// both that the screen called it and where the style ended up.
void count_toggle() {
    style_toggles++;
    player->unarmed_style = player->unarmed_style == SKILL_WRESTLING ? SKILL_KARATE : SKILL_WRESTLING;
}

// Gives each test a character with nothing learned and a dump file of its own. A test loads a key
// script, runs the screen, then looks at the player and at the screens that {dump} wrote to the
// file.
class skill_screen_test : public derived_test {
protected:
    std::string screen_file;
    void SetUp() override {
        derived_test::SetUp();
        for (skill_state& s : player->skills) s = {};
        player->oath = 0;
        player->realm = 0;
        // The record pointer has to agree with the realm number, so both are reset together.
        player_realm_record = &realm_table[0];
        player->unspent_exp = 0;
        player->winner = 0;
        player->skill_screen_cursor = 0;
        player->talents.fill({});
        player->dungeon_level = 0;
        // Runs after the skills are cleared, so that the stored power does not reflect levels that
        // are gone.
        recompute_power_level();
        // The test's name is part of the file name, so tests do not read one another's dumps.
        screen_file = test_temp_dir() + "skill_screen_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        // A file left by an earlier run could otherwise be read as this test's first screens.
        std::remove(screen_file.c_str());
        headless_set_screen_file(screen_file, false);
        style_toggles = 0;
        saved_toggle = toggle_unarmed_style_hook;
    }
    void (*saved_toggle)() = nullptr;
    void TearDown() override {
        // The hook outlives the test, so a replacement left in place would be called by later
        // tests.
        toggle_unarmed_style_hook = saved_toggle;
        derived_test::TearDown();
    }
    void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    // Splits the file into one string for each screen. A line that starts with twenty dashes ends
    // a screen and opens the next, so a closing rule leaves an empty last entry, which is dropped.
    // A missing or empty file gives an empty vector, which is why callers check the size before
    // they index.
    std::vector<std::string> dumps() {
        std::ifstream in(screen_file);
        std::vector<std::string> out(1);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("--------------------", 0) == 0) {
                out.emplace_back();
                continue;
            }
            out.back() += line + "\n";
        }
        if (out.back().empty()) out.pop_back();
        return out;
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

}  // namespace

// The list has entries 0 to 13 on the left and 14 to 26 on the right, so a sideways move is 14
// places: 3 goes to 17. From 13 that would be 27, past the end, and it stops at 26. Moves off the
// top, bottom or side stay put, an unknown key does nothing, and a stored cursor of 40 is brought
// back to 0.
TEST_F(skill_screen_test, SelectionMovesAndLabels) {
    struct row {
        int start;
        const char* keys;
        int end;
    };
    const row rows[] = {
        {13, "6", 26}, {14, "4", 0}, {26, "2", 26}, {0, "8", 0}, {3, "6", 17}, {3, "4", 3},
        {20, "6", 20}, {5, "\\t", 6}, {5, " ", 6}, {0, "A", 0}, {0, ":", 26}, {4, "z", 25},
        {4, "%", 4}, {40, "", 0},
    };
    for (const row& r : rows) {
        player->skill_screen_cursor = static_cast<uint8_t>(r.start);
        // Return leaves the screen; without it the script would run out while the screen was still
        // waiting for a key.
        keys(std::string(r.keys) + "\\r");
        skill_screen();
        EXPECT_EQ(player->skill_screen_cursor, r.end) << r.start << " " << r.keys;
    }
}

// Raises take effect at once and Escape has to roll them back, including the maximum, the
// experience paid and the derived power. The dump before Escape shows Magical Device at 1%, proof
// that there was something to undo.
TEST_F(skill_screen_test, EscapeUndoesRaisesAndShowsCancelledOnlyAfterAChange) {
    skill(SKILL_STEALTH, 20);
    player->unspent_exp = 100000;
    recompute_power_level();
    const uint8_t power = player->power;
    keys("s++p+{dump}\\e");
    skill_screen();
    EXPECT_EQ(player->skills[SKILL_STEALTH].cur, 20);
    EXPECT_EQ(player->skills[SKILL_STEALTH].max, 20);
    EXPECT_EQ(player->skills[SKILL_MAGICAL_DEVICE].max, 0);
    EXPECT_EQ(player->unspent_exp, 100000);
    EXPECT_EQ(player->power, power);
    EXPECT_TRUE(has(dumps().at(0), "p) Magical Device    :   1%")) << dumps().at(0);

    // "Cancelled..." stays for 250 ms only when something differed.
    keys("s\\e");
    uint64_t before = headless_clock_microseconds();
    skill_screen();
    const uint64_t unchanged = headless_clock_microseconds() - before;
    keys("s+\\e");
    before = headless_clock_microseconds();
    skill_screen();
    const uint64_t changed = headless_clock_microseconds() - before;
    // Measured against the plain run, so the other delays of the screen cancel out and the 250 ms
    // of the notice remain.
    EXPECT_GE(changed, unchanged + 250000);
    EXPECT_LT(unchanged, 250000u);

    // Raises accepted stay.
    keys("s+\\r");
    skill_screen();
    EXPECT_EQ(player->skills[SKILL_STEALTH].cur, 21);
    EXPECT_LT(player->unspent_exp, 100000);
}

// Row 0 as it stood at each delay of the screen.
std::vector<std::string> rows_at_delays;
// Holds the window's own request handler while the recording one is installed. It sits at file
// scope because the handler is a plain function that cannot capture it.
term_request_hook screen_requests = nullptr;
// A delay is the moment a message is left standing for the player, so copying row 0 then catches
// texts that are overwritten before the screen closes. The request is passed on afterwards, so the
// window still behaves as usual.
int note_row_at_delay(term_request code, int value) {
    if (code == term_request::delay) {
        std::string row;
        for (int x = 0; x < terminal_windows[0]->width; x++) row += static_cast<char>(terminal_windows[0]->written_grid->char_rows[0][x]);
        rows_at_delays.push_back(row);
    }
    return screen_requests(code, value);
}

// SetUp left no experience, so the raise from 20 is refused. Two delays are expected, in this
// order: the reason given by the raise itself, then the general refusal from the screen.
TEST_F(skill_screen_test, TheScreensRefusalFollowsTheRaisesOwn) {
    // No experience to pay with: the raise says why, then the screen says no.
    skill(SKILL_STEALTH, 20);
    term_window* main = terminal_windows[0];
    screen_requests = main->on_request;
    main->on_request = note_row_at_delay;
    rows_at_delays.clear();
    keys("s+\\r");
    skill_screen();
    // Taken out before the first ASSERT below, which could otherwise end the test with the
    // recording handler still installed.
    main->on_request = screen_requests;
    EXPECT_EQ(player->skills[SKILL_STEALTH].cur, 20);
    ASSERT_EQ(rows_at_delays.size(), 2u);
    // A match at position 0 is a prefix test; the recorded row is as wide as the window and so has
    // padding after the text.
    EXPECT_EQ(rows_at_delays[0].rfind("  You do not have enough unspent experience to raise this skill.", 0), 0u)
        << rows_at_delays[0];
    EXPECT_EQ(rows_at_delays[1].rfind("  You cannot raise this skill further.", 0), 0u) << rows_at_delays[1];
}

// Sword 45 is just enough to open the Oath of Iron. Once it is sworn, Escape no longer undoes
// anything: the screen stays open, says that the oath binds, and drops the Cancel hint.
TEST_F(skill_screen_test, AnOathMakesEscapeRefusedAndDropsTheCancelFooter) {
    skill(SKILL_SWORDSMANSHIP, 45);
    // The dumps catch three moments: the offer, the page after the star and y, and the reply to
    // Escape. The first x answers "Press any key to continue."; the closing Return is still read
    // by the screen, since Escape did not leave it.
    keys("a{dump}*y{dump}x\\e{dump}x\\r");
    skill_screen();
    EXPECT_EQ(player->oath, oath_flags.iron);
    const std::vector<std::string> d = dumps();
    ASSERT_GE(d.size(), 3u);
    EXPECT_TRUE(has(d[0], "*) Oath of Iron")) << d[0];
    EXPECT_TRUE(has(d[1], "You may be able to use several new talents depending on your skill.")) << d[1];
    EXPECT_TRUE(has(d[1], "Press any key to continue.")) << d[1];
    EXPECT_TRUE(has(d[2], "Once taken, an Oath is binding!")) << d[2];
    EXPECT_FALSE(has(d[2], "ESC) Cancel")) << d[2];
    EXPECT_TRUE(has(d[2], "You are a specialist warrior.")) << d[2];
}

// Throwing 50 with g selected must not show the offer in the dump, and a star followed by n must
// leave the character without an oath.
TEST_F(skill_screen_test, DeclinedOathAndNoOfferWhileThrowingIsSelected) {
    skill(SKILL_THROWING, 50);
    keys("g{dump}*n\\r");
    skill_screen();
    EXPECT_EQ(player->oath, 0);
    const std::vector<std::string> d = dumps();
    ASSERT_GE(d.size(), 1u);
    EXPECT_FALSE(has(d[0], "Oath of Iron")) << d[0];
}

// The first point of Spellcasting brings up the choice of a realm. Here q declines it, so the
// level must go back to 0 and the price must be returned, leaving the full 5000 even though Return
// accepts the rest.
TEST_F(skill_screen_test, DeclinedRealmLeavesSpellcastingAtZeroAndRefundsThePrice) {
    player->unspent_exp = 5000;
    keys("j+xq\\r");
    skill_screen();
    EXPECT_EQ(player->skills[SKILL_SPELLCASTING].cur, 0);
    EXPECT_EQ(player->skills[SKILL_SPELLCASTING].max, 0);
    EXPECT_EQ(player->unspent_exp, 5000);
    EXPECT_EQ(player->realm, 0);
}

// The choice of Piety costs a skill the character already has, so it needs a second consent. The
// script dumps the screen while that question stands and then answers y, which leaves realm 2 and
// no Blood Dominion.
TEST_F(skill_screen_test, PietyForfeitsBloodDominionAfterAQuestion) {
    player->unspent_exp = 5000;
    skill(SKILL_BLOOD_DOMINION, 5);
    keys("j+xp{dump}y\\r");
    skill_screen();
    EXPECT_EQ(player->realm, 2);
    EXPECT_EQ(player->skills[SKILL_BLOOD_DOMINION].max, 0);
    const std::vector<std::string> d = dumps();
    ASSERT_GE(d.size(), 1u);
    EXPECT_TRUE(has(d[0], "Choose Piety, and forfeit all Blood Dominion? [y/n]")) << d[0];
    // Escape after a realm choice takes the realm back.
    player->realm = 0;
    for (skill_state& s : player->skills) s = {};
    keys("j+xs\\e");
    skill_screen();
    EXPECT_EQ(player->realm, 0);
    // The number and the record pointer must go back together, or code that reads the record would
    // still see the realm that was cancelled.
    EXPECT_EQ(player_realm_record, &realm_table[0]);
}

// Leaving the screen switches from wrestling when Karate is more than three times as high. With
// Wrestling 3 the limit is 9: Karate 10 passes it and toggles, Karate 9 only equals it and does
// not.
TEST_F(skill_screen_test, KarateFarAboveWrestlingSwitchesTheStyleOnLeaving) {
    toggle_unarmed_style_hook = count_toggle;
    player->unarmed_style = SKILL_WRESTLING;
    skill(SKILL_WRESTLING, 3);
    skill(SKILL_KARATE, 10);
    keys("\\r");
    skill_screen();
    EXPECT_EQ(style_toggles, 1);
    EXPECT_EQ(player->unarmed_style, SKILL_KARATE);
    keys("\\r");
    skill(SKILL_KARATE, 9);
    // The first visit left the style at Karate; it has to be Wrestling again for the second case
    // to test the limit.
    player->unarmed_style = SKILL_WRESTLING;
    skill_screen();
    EXPECT_EQ(style_toggles, 1) << "nine is not above three times three";
}

// No keys are loaded, because the screen must turn a winner away before it reads one.
TEST_F(skill_screen_test, WinnerCannotOpenTheScreen) {
    player->winner = 1;
    skill_screen();
    EXPECT_TRUE(logged("You have won the game!  You need learn nothing more!"));
}

// A current level of 10 under a maximum of 14 makes the skill drained, which the row marks with an
// exclamation mark. One press of that key buys back the four levels and must not push the maximum
// higher.
TEST_F(skill_screen_test, RecoverRaisesADrainedSkillBackToItsMaximum) {
    player->skills[SKILL_STEALTH] = {10, 14, 0};
    player->unspent_exp = 100000;
    keys("s{dump}!\\r");
    skill_screen();
    EXPECT_EQ(player->skills[SKILL_STEALTH].cur, 14);
    EXPECT_EQ(player->skills[SKILL_STEALTH].max, 14);
    const std::vector<std::string> d = dumps();
    ASSERT_GE(d.size(), 1u);
    EXPECT_TRUE(has(d[0], "!) Recover skill")) << d[0];
    EXPECT_TRUE(has(d[0], "s) Stealth           !  10%")) << d[0];
}

// Talents.

TEST_F(skill_screen_test, TalentStatusByRealmOathSkillShapeAndState) {
    struct row {
        const char* what;
        int talent;
        int realm;
        uint8_t oath;
        int skill, level;
        int power, shape;
        bool confused;
        int timeout;
        int expected;
    };
    const row rows[] = {
        {"Wizard lacks Detect magic", 8, 1, 0, SKILL_WIZARDRY, 90, 10, 0, false, 0, -1},
        {"Priest has Detect magic", 8, 2, 0, SKILL_WIZARDRY, 90, 10, 0, false, 0, 1},
        {"Wizard lacks Phase warp", 9, 1, 0, SKILL_WIZARDRY, 90, 10, 0, false, 0, -1},
        {"Wizard lacks Tap energy", 10, 1, 0, SKILL_WIZARDRY, 90, 10, 0, false, 0, -1},
        {"Priest lacks Sense evil", 12, 2, 0, SKILL_HOLY_ALLIANCE, 90, 10, 0, false, 0, -1},
        {"Priest lacks Restore stats", 13, 2, 0, SKILL_HOLY_ALLIANCE, 90, 10, 0, false, 0, -1},
        {"Druid lacks Sense animals", 16, 3, 0, SKILL_NATURE_LORE, 90, 10, 0, false, 0, -1},
        {"Druid lacks Mend self", 17, 3, 0, SKILL_NATURE_LORE, 90, 10, 0, false, 0, -1},
        {"Druid predicts weather", 30, 3, 0, SKILL_PERCEPTION, 0, 10, 0, false, 0, 1},
        {"a Wizard cannot", 30, 1, 0, SKILL_PERCEPTION, 50, 10, 0, false, 0, -1},
        {"Necromancer lacks Sense undead", 20, 4, 0, SKILL_BLOOD_DOMINION, 90, 10, 0, false, 0, -1},
        {"stone skin needs Iron", 0, 0, 0, SKILL_WRESTLING, 90, 10, 0, false, 0, -1},
        {"stone skin with Iron", 0, 0, 0x01, SKILL_WRESTLING, 90, 10, 0, false, 0, 1},
        {"stone skin below its level", 0, 0, 0x01, SKILL_WRESTLING, 64, 10, 0, false, 0, -1},
        {"probe with Iron", 3, 0, 0x01, SKILL_WRESTLING, 0, 10, 0, false, 0, 1},
        {"probe confused", 3, 0, 0x01, SKILL_WRESTLING, 0, 10, 0, true, 0, 0},
        {"breath at power 30 as a dragon", 48, 0, 0, SKILL_STEALTH, 0, 30, SHAPE_DRAGON, false, 0, 1},
        {"breath at power 29", 48, 0, 0, SKILL_STEALTH, 0, 29, SHAPE_DRAGON, false, 0, -1},
        {"breath out of dragon shape", 48, 0, 0, SKILL_STEALTH, 0, 40, SHAPE_BEAR, false, 0, -1},
        {"sneaking timed out", 31, 0, 0, SKILL_STEALTH, 10, 10, 0, false, 5, 0},
        {"sneaking timeout below 0 is not running", 31, 0, 0, SKILL_STEALTH, 10, 10, 0, false, -3, 1},
        {"an empty slot", 5, 0, 0, SKILL_STEALTH, 10, 10, 0, false, 0, -1},
        {"out of range", 60, 0, 0, SKILL_STEALTH, 10, 10, 0, false, 0, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (skill_state& s : player->skills) s = {};
        // Clears timeouts set by earlier rows, which would turn a later 1 into 0.
        player->talents.fill({});
        player->realm = static_cast<uint8_t>(r.realm);
        player->oath = r.oath;
        skill(r.skill, r.level);
        // Power is written directly and not recomputed, so the breath rows can sit exactly on 30
        // and 29 whatever the skills would give.
        player->power = static_cast<uint8_t>(r.power);
        player->shape = static_cast<uint8_t>(r.shape);
        player->counter_confused = r.confused ? 5 : 0;
        // The out-of-range row uses 60, which must reach the function under test but must not be
        // used to write past the table here.
        if (r.talent >= 0 && r.talent < TALENT_TABLE_SIZE)
            player->talents[r.talent].timeout = static_cast<int16_t>(r.timeout);
        EXPECT_EQ(talent_availability(r.talent), r.expected);
    }
    // SetUp in this class does not clear these two, so the test does it itself.
    player->shape = 0;
    player->counter_confused = 0;
}

// One function serves three requests: information, description and use. A use returns "Y" when it
// was carried out and empty text when the talent is timed out. The steps share one character, so
// realm, levels and timeouts are changed between them.
TEST_F(skill_screen_test, TalentInformationAndUses) {
    player->oath = oath_flags.iron;
    skill(SKILL_WRESTLING, 70);
    EXPECT_STREQ(talent_effect(0, TALENT_INFO), "dur 7-17");
    EXPECT_STREQ(talent_effect(49, TALENT_INFO), "???");
    EXPECT_STREQ(talent_effect(7, TALENT_DESCRIBE), "This talent has not yet been defined.");

    // Mend self at Nature Lore 50 heals nothing, and says so as every heal does.
    player->oath = 0;
    // Realm 2 because a Druid, realm 3, does not have Mend self.
    player->realm = 2;
    player->hp_max = 100;
    player->hp_now = 50;
    skill(SKILL_NATURE_LORE, 50);
    EXPECT_STREQ(talent_effect(17, TALENT_INFO), "");
    // Makes sure the message is not in the log yet, so the check after the use can only be met by
    // that use.
    ASSERT_FALSE(logged("You feel a little better."));
    EXPECT_STREQ(talent_effect(17, TALENT_USE), "Y");
    EXPECT_EQ(player->hp_now, 50);
    EXPECT_TRUE(logged("You feel a little better."));
    // Removes any timeout the use left behind; a talent that is still timed out would answer the
    // next use with empty text.
    player->talents[17].timeout = 0;

    // Mend self at Nature Lore 90.
    skill(SKILL_NATURE_LORE, 90);
    player->counter_cut = 30;
    player->counter_stun = 20;
    EXPECT_STREQ(talent_effect(17, TALENT_INFO), "heal 7, cure");
    player->command_energy = 0;
    EXPECT_STREQ(talent_effect(17, TALENT_USE), "Y");
    // The promised 7 points on top of 50. The cut and the stun are lessened, from 30 to 8 and from
    // 20 to 9, not removed.
    EXPECT_EQ(player->hp_now, 57);
    EXPECT_EQ(player->counter_cut, 8);
    EXPECT_EQ(player->counter_stun, 9);
    EXPECT_EQ(player->command_energy, 100);

    // Restoration at Holy Alliance 90 brings a drained stat back.
    player->realm = 1;
    skill(SKILL_HOLY_ALLIANCE, 90);
    player->stat_perm[STAT_STR] = 15;
    player->stat_now[STAT_STR] = 9;
    player->command_energy = 0;
    EXPECT_STREQ(talent_effect(13, TALENT_USE), "Y");
    EXPECT_EQ(player->stat_now[STAT_STR], 15);
    EXPECT_EQ(player->command_energy, 100);

    // Save/stop saving switches and takes no time.
    skill(SKILL_ALCHEMY, 10);
    player->container_saving = 0;
    player->command_energy = 0;
    talent_effect(43, TALENT_USE);
    // The flag reads backwards: 1 is the state in which containers are not saved, as the message
    // below confirms.
    EXPECT_EQ(player->container_saving, 1);
    EXPECT_TRUE(logged("You are no longer saving parchments and bottles."));
    talent_effect(43, TALENT_USE);
    EXPECT_EQ(player->container_saving, 0);
    EXPECT_EQ(player->command_energy, 0);

    // A timed-out use returns the empty text.
    player->talents[17].timeout = 3;
    EXPECT_STREQ(talent_effect(17, TALENT_USE), "");
}

// Away from town the menu shows crafting as blocked, yet a direct use still returns "Y" and takes
// a full turn of 100 energy. In ironman mode the description drops the town restriction, at the
// same dungeon level.
TEST_F(skill_screen_test, CraftingInTheDungeonSpendsTheTurnUnlessIronman) {
    skill(SKILL_WEAPONSMITHING, 20);
    player->dungeon_level = 5;
    player->command_energy = 0;
    EXPECT_EQ(talent_availability(39), 0) << "blocked in the menu";
    EXPECT_STREQ(talent_effect(39, TALENT_USE), "Y");
    EXPECT_TRUE(logged("You may only create items in the town."));
    EXPECT_EQ(player->command_energy, 100);
    std::string d = talent_effect(39, TALENT_DESCRIBE);
    EXPECT_NE(d.find("Only works in town.  You need"), std::string::npos);
    player->character_mode = CHARACTER_MODE_IRONMAN;
    d = talent_effect(39, TALENT_DESCRIBE);
    EXPECT_NE(d.find("Create hand weapons.  You need"), std::string::npos);
    // Set back by hand because this fixture's SetUp does not reset the mode.
    player->character_mode = CHARACTER_MODE_NORMAL;
}

// Choosing a timed-out talent must cost nothing. Realm 3 supplies talent 30, reached with r, and
// its timeout of 10 blocks it; Escape then leaves the menu.
TEST_F(skill_screen_test, TalentMenuTimedOutWithoutTheListRingsAndCostsNoTime) {
    player->realm = 3;
    player->talents[30].timeout = 10;
    skill(SKILL_STEALTH, 10);  // Sneaking is usable, so the menu opens in use mode
    player->command_energy = 0;
    set_option(option_id::always_show_list, false);
    keys("r\\e");
    talents_command();
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_TRUE(logged("This talent is still timed out."));
}

// The mark is a toggle: the same keys set it on the first visit and clear it on the second.
TEST_F(skill_screen_test, MarkingATalent) {
    player->realm = 3;
    keys("!r\\e");
    talents_command();
    EXPECT_EQ(player->talents[30].marked, 1);
    keys("!r\\e");
    talents_command();
    EXPECT_EQ(player->talents[30].marked, 0);
}

TEST_F(skill_screen_test, NoTalentsYet) {
    // Realm 1 with no skills has no talent at all, whereas realm 3 would have weather prediction
    // even at level 0. The command must then say so without waiting for a key, as none is loaded.
    player->realm = 1;
    talents_command();
    EXPECT_TRUE(logged("You have no talents yet."));
}

namespace {

// Two races (a plain one and a unique) and one monster of each, in arrays of
// the test's own.
struct probe_fixture {
    // Three entries for two races, because index 0 is the empty slot and real entries start at 1.
    std::vector<monster_kind> kinds = std::vector<monster_kind>(3);
    std::vector<monster_memory> memory = std::vector<monster_memory>(3);
    std::vector<dungeon_monster> monsters = std::vector<dungeon_monster>(3);
    // Names are found by offset into one block. Offset 0 is an empty name, "Cave spider" takes 1
    // to 11 with its terminator at 12, and the second name starts at 13; the two name fields below
    // depend on this, so a changed name moves the offset.
    static constexpr char name_text[] = "\0Cave spider\0Grip, Farmer Maggot's dog";
    // The length is passed because the text contains zero bytes; built from the pointer alone, the
    // string would end at the first of them and be empty.
    std::string names = std::string(name_text, sizeof name_text);
    // These initialisers run before the constructor's body, so they capture the real globals
    // before the body replaces them.
    monster_kind* saved_kinds = monster_kind_list;
    char* saved_names = monster_kind_names;
    dungeon_monster* saved_list = monster_list;
    monster_memory* saved_memory = monster_memory_list;
    int16_t saved_size = monster_list_size;
    int32_t saved_races = size_limits.monster_races;
    probe_fixture() {
        kinds[1].name = 1;
        kinds[1].kind_flags = monster_flag(monster_kind_flag_names, "ANIMAL");
        kinds[2].name = 13;
        kinds[2].gen_flags = monster_flag(monster_gen_flag_names, "UNIQUE");
        for (int i = 1; i <= 2; i++) {
            monsters[i] = {};
            monsters[i].race = static_cast<int16_t>(i);
            monsters[i].hit_points = 40;
            monsters[i].max_hit_points = 40;
            monsters[i].visibility = 2;
        }
        monster_kind_list = kinds.data();
        monster_kind_names = names.data();
        monster_list = monsters.data();
        monster_memory_list = memory.data();
        // The size counts slot 0, so the valid monsters are 1 and 2, and 3 is the first index past
        // the list.
        monster_list_size = 3;
        size_limits.monster_races = 3;
    }
    // Restoring in the destructor also covers a test that an ASSERT ends early. The globals are
    // put back before the vectors are destroyed, so they do not point at freed memory.
    ~probe_fixture() {
        monster_kind_list = saved_kinds;
        monster_kind_names = saved_names;
        monster_list = saved_list;
        monster_memory_list = saved_memory;
        monster_list_size = saved_size;
        size_limits.monster_races = saved_races;
    }
};

// Both ends must match in the same message. The size is checked before the subtraction, which
// would wrap round for a message shorter than the ending. An empty start accepts any beginning.
bool logged_prefix(const std::vector<std::string>& log, const std::string& start, const std::string& end) {
    for (const std::string& m : log)
        if (m.rfind(start, 0) == 0 && m.size() >= end.size() && m.compare(m.size() - end.size(), end.size(), end) == 0)
            return true;
    return false;
}

}  // namespace

// Talent probing names the race in the plural, but a unique keeps its own name. The hit point
// message is matched by its ending alone, so the rounded number is left open.
TEST_F(skill_screen_test, ProbeShowsRoundedHitPointsAndThePluralUnlessUnique) {
    probe_fixture f;
    player->target_monster = 1;
    talent_probe_monster();
    EXPECT_TRUE(logged("You feel you know more about Cave spiders.")) << ::testing::PrintToString(messages());
    EXPECT_TRUE(logged_prefix(messages(), "", " hit points.")) << ::testing::PrintToString(messages());
    player->target_monster = 2;
    talent_probe_monster();
    EXPECT_TRUE(logged("You feel you know more about Grip, Farmer Maggot's dog."));
    // Twenty probes learn the animal flag with near certainty.
    for (int i = 0; i < 20; i++) {
        // The target is set again before each probe, so the loop does not depend on the probe
        // leaving it alone.
        player->target_monster = 1;
        talent_probe_monster();
    }
    EXPECT_TRUE(f.memory[1].known_kind_flags & monster_flag(monster_kind_flag_names, "ANIMAL"));
    for (int16_t bad : {int16_t{0}, int16_t{3}, int16_t{-2}}) {
        player->target_monster = bad;
        talent_probe_monster();
    }
    // Race 0 marks the slot as empty while its index stays inside the list, a case the index check
    // alone would let through.
    f.monsters[1].race = 0;
    player->target_monster = 1;
    talent_probe_monster();
    // An empty slot, slot 0, one past the list and a negative index are all
    // refused (the sanitizer build catches a read outside the list).
    EXPECT_EQ(messages().back(), "You must actually target a monster. <4x>");
}
