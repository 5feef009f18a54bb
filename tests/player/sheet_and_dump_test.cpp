// The rating words, the slayer title, the sheet's main pages, the tombstone
// and the character dump on a fixture character.
#include "player/character_sheet.h"

#include "derived_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "ui/messages.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "data/high_scores.h"
#include "core/lib_paths.h"
#include "data/monster_data.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "monsters/monster_list.h"
#include "player/character_dump.h"
#include "player/score.h"
#include "player/skill_raise.h"
#include "player/skills.h"

namespace fs = std::filesystem;

namespace {

// Gives the text of one screen row, 80 columns wide, with trailing blanks cut. A cell holding 0
// counts as a blank. A blank row comes back as an empty string, so a caller may take a substr only
// where it knows the row has text.
std::string row_text(int row) {
    std::string s;
    for (int x = 0; x < 80; x++) {
        uint8_t a = 0, c = ' ';
        terminal_read_cell(x, row, &a, &c);
        s += c ? static_cast<char>(c) : ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Joins the 24 rows with line breaks, so a search for text without a break can match only within a
// single row.
std::string screen_text() {
    std::string s;
    for (int r = 0; r < 24; r++) s += row_text(r) + "\n";
    return s;
}

// Binary mode keeps the bytes as they were written, which the golden comparison depends on. A file
// that cannot be opened gives an empty string.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points the global monster tables at vectors of its own and the user directory at a fresh folder
// for each test, so that kills, names and dumped files start from a known state. The old globals
// are saved first and put back in TearDown.
class sheet_test : public derived_test {
protected:
    void SetUp() override {
        derived_test::SetUp();
        saved_kinds = monster_kind_list;
        saved_memory = monster_memory_list;
        saved_names = monster_kind_names;
        saved_races = size_limits.monster_races;
        // The globals below hold raw pointers into these vectors. A test may change entries, but
        // resizing a vector would leave the globals pointing at freed memory.
        kinds.assign(800, monster_kind{});
        memory.assign(800, monster_memory{});
        monster_kind_list = kinds.data();
        monster_memory_list = memory.data();
        // The length 30 has to be given because the text begins with a zero byte, where a plain C
        // string would end. Kinds refer to names by offset: 1 is "cave spider", and 1 + 11 + 1 =
        // 13 is "Grip, the Hound".
        names = std::string("\0cave spider\0Grip, the Hound\0", 30);
        monster_kind_names = names.data();
        size_limits.monster_races = 800;
        saved_user = lib_dir_user;
        user = test_temp_dir() + "user-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // An earlier run may have left files here, and a dump that meets an existing file asks
        // before replacing it, which would use up a key the test does not supply.
        fs::remove_all(user);
        fs::create_directories(user);
        lib_dir_user = string_duplicate(user.c_str());
        copy_bounded(player_settings.full_name, "Ann", sizeof player_settings.full_name);
    }
    // The globals go back before the vectors behind them are destroyed. The duplicated path is
    // released while lib_dir_user still points at it; with the saved pointer restored first, the
    // wrong string would be released.
    void TearDown() override {
        monster_kind_list = saved_kinds;
        monster_memory_list = saved_memory;
        monster_kind_names = saved_names;
        size_limits.monster_races = saved_races;
        string_release(lib_dir_user);
        lib_dir_user = saved_user;
        derived_test::TearDown();
    }
    std::vector<monster_kind> kinds;
    std::vector<monster_memory> memory;
    std::string names;
    monster_kind* saved_kinds = nullptr;
    monster_memory* saved_memory = nullptr;
    char* saved_names = nullptr;
    uint16_t saved_races = 0;
    char* saved_user = nullptr;
    // Ends in a slash, so the tests append a file name to it directly.
    std::string user;
};

TEST_F(sheet_test, RatingWords) {
    struct rating_case {
        int value, divisor;
        bool hallucinating;
        const char* word;
        uint8_t colour;
    };
    // The sign is judged before dividing: -5 / 10 is 0 in whole numbers and would be "Very Bad",
    // yet "Awful" is expected. 35 / 2 is cut to 17 and so stays "Heroic", one short of
    // "Legendary". While hallucinating the word changes but the colour does not: 18 keeps colour
    // 16.
    const rating_case cases[] = {
        {10001, 1, false, "GARBLED", 4},   {-10001, 1, false, "GARBLED", 4}, {-5, 10, false, "Awful", 8},
        {0, 1, false, "Very Bad", 4},      {6, 1, false, "Very Good", 11},   {7, 1, false, "Very Good", 11},
        {8, 1, false, "Excellent", 13},    {10, 1, false, "Excellent", 13},  {11, 1, false, "Superb", 13},
        {17, 1, false, "Heroic", 6},       {18, 1, false, "Legendary", 16},  {35, 2, false, "Heroic", 6},
        {5, 0, false, "Good", 11},  // a divisor below 1 counts as 1
        {-1, 1, true, "Belcherous", 8},    {4, 1, true, "So-so", 11},        {18, 1, true, "Stupendous", 16},
    };
    for (const rating_case& c : cases) {
        player->counter_hallucinating = c.hallucinating ? 10 : 0;
        // The word is returned, but the colour is left behind in likert_color. Clearing it first
        // keeps the colour of the previous case from passing for this one.
        likert_color = 0;
        EXPECT_STREQ(skill_rating_word(c.value, c.divisor), c.word) << c.value << "/" << c.divisor;
        EXPECT_EQ(likert_color, c.colour) << c.value << "/" << c.divisor;
    }
    player->counter_hallucinating = 0;
}

TEST_F(sheet_test, SlayerTitleAndTheMainPages) {
    char title[128];
    kinds[5] = monster_kind{};
    kinds[5].level = 5;
    kinds[5].default_char = 'S';
    kinds[5].name = 1;
    memory[5].kills = 3;
    // Only a race below level 6: no best monster, a kill part of 0 and no title.
    EXPECT_EQ(best_slain_monster(false), 0);
    EXPECT_FALSE(format_slayer_title(title, sizeof title, false));
    // One level more is enough: the same three kills now earn a title.
    kinds[5].level = 6;
    EXPECT_TRUE(format_slayer_title(title, sizeof title, false));
    EXPECT_STREQ(title, "Slayer of a level 6 cave spider");
    kinds[9].level = 12;
    kinds[9].default_char = 'C';
    kinds[9].name = 13;
    // A unique is titled by its bare name, where an ordinary race gets "a level 6" in front.
    kinds[9].gen_flags = monster_flag(monster_gen_flag_names, "UNIQUE");
    memory[9].kills = 1;
    // The level 12 unique with one kill wins over the level 6 race with three. The last argument,
    // now true, puts the name on a line of its own.
    EXPECT_TRUE(format_slayer_title(title, sizeof title, true));
    EXPECT_STREQ(title, "Slayer of\nGrip, the Hound");

    player->lives = 2;
    player->deepest_level = 7;
    // The sheet halves this number: 3 is printed as 1.5.
    player->shots_per_round = 3;
    draw_character_sheet(0);
    const std::string page0 = screen_text();
    EXPECT_NE(page0.find("Lives  :         2"), std::string::npos) << page0;
    EXPECT_NE(page0.find("Slayer of"), std::string::npos) << page0;
    EXPECT_EQ(page0.find("Social Class"), std::string::npos) << page0;
    EXPECT_NE(page0.find("Shots per round      1.5"), std::string::npos) << page0;
    EXPECT_NE(page0.find("Max Depth         Lev 7"), std::string::npos) << page0;
    EXPECT_NE(page0.find("(Character Abilities)"), std::string::npos) << page0;
    // The score in parentheses while lives remain.
    const std::string score = "(" + std::to_string(total_points()) + ")";
    // The score stands right-aligned in nine columns, parentheses included: 120 would be "(120)",
    // five characters after four blanks. The blank count is unsigned, so the fixture's score must
    // have no more than seven digits.
    EXPECT_NE(row_text(10).find("Score         " + std::string(9 - score.size(), ' ') + score), std::string::npos)
        << row_text(10);
    draw_character_sheet(5);
    EXPECT_NE(screen_text().find("(Character Background)"), std::string::npos);
    EXPECT_EQ(screen_text().find("(Character Abilities)"), std::string::npos);
}

// Declared ahead of its definition because the next test already uses it.
object_entry& wear_plain(int slot, int type, bool known);

TEST_F(sheet_test, AHalfTrollsStatsCountTheRaceOnce) {
    // Half-Troll: STR +4, INT -4. A drained STR 12 (now 9) with a +2 ring
    // has the maximum 12 + 4 + 2 = 18; INT 10 is 6 adjusted.
    player->race = 6;
    // Has to follow the change of race, since the rows bound earlier belong to the old one.
    bind_player_table_rows();
    player->stat_perm[STAT_STR] = 12;
    player->stat_now[STAT_STR] = 9;
    object_entry& ring = wear_plain(inventory_slot.left_ring, tval.ring, true);
    ring.pval1 = 2;
    ring.pval1_flags = object_pval_flags.STR;
    recalc();
    // The drained value is 9 + 4 + 2 = 15; counting the race twice would give 19. The test stops
    // here on failure, because the pages below only print this number.
    ASSERT_EQ(player->stat_effective[STAT_STR], 15);
    draw_character_sheet(0);
    EXPECT_EQ(cells(2, 53, 23), "Str:        15       18") << row_text(2);
    draw_character_sheet(2);
    // Page 2 splits what page 0 shows: the natural maximum 12, the maximum with race and ring 18,
    // and the current 15 further right at column 34. Small letters in "Str" mark a drained stat;
    // INT is not drained and keeps its capitals.
    EXPECT_EQ(cells(2, 0, 20), "Str:      12      18") << row_text(2);
    EXPECT_EQ(cells(2, 34, 6), "    15") << row_text(2);
    EXPECT_EQ(cells(3, 0, 20), "INT:      10       6") << row_text(3);
}

TEST_F(sheet_test, BareHandsFollowTheChosenStyle) {
    // Karate is the better skill, but the character wrestles: the wrestling
    // average, and a melee rating without the unskilled style's bonus
    // (100 halved is 50, 50 / 8 = 6, "Very Good"; with Karate 60 it would be
    // 100 + 24 = 124, 124 / 8 = 15, "Heroic").
    player->skills[SKILL_KARATE] = {60, 60, 0};
    player->skills[SKILL_WRESTLING] = {0, 0, 0};
    // The sheet shows a tenth of the average with a half going up: 95 becomes 10 and 35 becomes 4.
    player->karate_avg_damage = 95;
    player->wrestling_avg_damage = 35;
    player->ability_melee = 100;
    player->deepest_level = 0;
    struct style_case {
        uint8_t style;
        const char* average;
        const char* line;
        const char* rating;
    };
    const style_case cases[] = {
        {SKILL_WRESTLING, "Average Damage           4", "     (Wrestling)     ", "Melee       : Very Good"},
        {SKILL_KARATE, "Average Damage          10", "    (using Karate)   ", "Melee       : Heroic"},
    };
    for (const style_case& c : cases) {
        // Only the style changes between the two cases. The skills and averages stay, so a sheet
        // that picked the better skill by itself would fail the wrestling case.
        player->unarmed_style = c.style;
        draw_character_sheet(0);
        EXPECT_EQ(row_text(14).substr(1, 26), c.average) << row_text(14);
        EXPECT_EQ(cells(15, 1, 21), c.line) << row_text(15);
        EXPECT_EQ(row_text(18).substr(1, std::strlen(c.rating)), c.rating) << row_text(18);
    }
    // The realm's name in the realm's colour.
    for (uint8_t realm : {1, 3}) {
        player->realm = realm;
        draw_character_sheet(0);
        // The expected colour is asked for while the same realm is still set, so the test does not
        // depend on the colour numbers of the realms.
        EXPECT_EQ(colour_at(7, 10), realm_color()) << static_cast<int>(realm);
    }
    player->realm = 0;
}

TEST_F(sheet_test, TombstoneTexts) {
    game_end_time = 1700000000;
    struct tomb_case {
        int depth;
        const char* cause;
        const char* place;
        const char* cause_line;
    };
    // A cause in parentheses names no killer, so it is printed as it stands with a full stop and
    // without "by". Depth 0 is the town.
    const tomb_case cases[] = {
        {5, "a cave spider", "Killed on level 5", "by a cave spider."},
        {0, "(Quit the game)", "Killed in the town", "(Quit the game)."},
    };
    for (const tomb_case& c : cases) {
        player->dungeon_level = static_cast<int16_t>(c.depth);
        copy_bounded(player->death_cause, c.cause, sizeof player->death_cause);
        show_tombstone();
        const std::string s = screen_text();
        EXPECT_NE(s.find(c.place), std::string::npos) << s;
        EXPECT_NE(s.find(c.cause_line), std::string::npos) << s;
        EXPECT_EQ(s.find("by ("), std::string::npos) << s;
        EXPECT_NE(s.find("Ann"), std::string::npos) << s;
    }
}

TEST_F(sheet_test, DumpLinesAndRefusals) {
    player->current_speed = 120;
    // A day has 100000 turns: 250000 turns are two and a half days, shown as 2 days and 12 hours.
    turn = 250000;
    // Empties the whole skill list, so the line looked for below comes from the two values set
    // here.
    player->skills.fill({});
    player->skills[SKILL_SWORDSMANSHIP].cur = 40;
    player->skills[SKILL_SWORDSMANSHIP].max = 55;
    player->winner = 1;
    ASSERT_EQ(write_character_dump("ann.txt"), 0);
    const std::string d = read_all(user + "ann.txt");
    // rfind with position 0 can match only at the very start, so this checks that the dump opens
    // with the heading and that the winner's crown follows at once.
    EXPECT_EQ(d.rfind("                 [Quelmire 1.0.0 Character Dump]\n\n                                  #\n", 0), 0u)
        << d;
    EXPECT_NE(d.find("   Speed       : +10\n"), std::string::npos) << d;
    EXPECT_NE(d.find("   Time Elapsed: 2 days, 12 hours, 0 minutes   (250000 turns)\n"), std::string::npos) << d;
    // The maximum is added in parentheses when the skill is drained, here 40 against 55.
    EXPECT_NE(d.find("Swordsmanship     :  40%    (max 55%)\n"), std::string::npos) << d;
    // A winner's dump leaves this section out; it is back in the dump made further down with
    // winner cleared.
    EXPECT_EQ(d.find("[Special Advantages and Disadvantages]"), std::string::npos) << d;

    player->winner = 0;
    player->current_speed = 110;
    // The temporary stream is destroyed at the end of the statement, which closes the file, so the
    // text is on disk before the dump meets it.
    std::ofstream(user + "old.txt") << "keep me";
    // "n" to the replace question leaves the file as it was.
    ASSERT_EQ(terminal_push_key('n'), 0);
    EXPECT_EQ(write_character_dump("old.txt"), -1);
    EXPECT_EQ(read_all(user + "old.txt"), "keep me");
    // A step to the parent directory, an absolute path and a leading tilde are each refused with
    // -1. No key is queued, so the refusal has to come without a question.
    for (const char* bad : {"../x", "/x/y", "~x"}) EXPECT_EQ(write_character_dump(bad), -1) << bad;
    ASSERT_EQ(write_character_dump("dead.txt"), 0);
    const std::string dead = read_all(user + "dead.txt");
    EXPECT_NE(dead.find("   Speed       : normal\n"), std::string::npos) << dead;
    EXPECT_NE(dead.find("  [Special Advantages and Disadvantages]\n\n"), std::string::npos) << dead;
    turn = 1;
}

// A worn object of the first kind of a type, its kind stripped of flags and
// pvals so that only what the test gives it shows.
object_entry& wear_plain(int slot, int type, bool known) {
    int k = 1;
    while (k < size_limits.object_kinds && !(object_kind_list[k].name && object_kind_list[k].tval == type)) k++;
    // EXPECT and not ASSERT, because ASSERT can be used only in a function returning void and this
    // one returns a reference.
    EXPECT_LT(k, size_limits.object_kinds) << type;
    // This is the entry in the shared table, not a copy. The search takes the first match, so two
    // objects of one type share a kind, and a change to that kind shows on both.
    object_kind& r = object_kind_list[k];
    r.flags1 = r.flags2 = r.flags3 = 0;
    r.pval = 0;
    r.pval_flags = 0;
    object_entry& o = inventory[slot];
    // Clears whatever the slot held. The reference returned points into the inventory, so tests go
    // on to set the fields of the object in place.
    o = object_entry{};
    o.k_idx = static_cast<int16_t>(k);
    o.tval = r.tval;
    o.sval = r.sval;
    o.quantity = 1;
    o.weight = r.weight;
    o.dice_count = r.dice_count;
    o.dice_sides = r.dice_sides;
    o.base_armor = r.base_armor;
    // Otherwise knowledge stays 0, and the sheet has to keep the object's properties to itself.
    if (known) o.knowledge = static_cast<uint8_t>(object_knowledge.known | object_knowledge.fully_known);
    return o;
}

TEST_F(sheet_test, AttributeAndCombatGridCells) {
    const object_pval_flag_bits& pv = object_pval_flags;
    object_entry& left = wear_plain(inventory_slot.left_ring, tval.ring, true);
    left.pval1 = 3;
    left.pval1_flags = pv.STR;
    // The same +3 to STR as on the left ring, but unidentified: the left column must show "3" and
    // this one only ".".
    object_entry& right = wear_plain(inventory_slot.right_ring, tval.ring, false);
    right.pval1 = 3;
    right.pval1_flags = pv.STR;
    object_entry& neck = wear_plain(inventory_slot.neck, tval.amulet, true);
    neck.pval1 = -2;
    neck.pval1_flags = pv.DEX;
    // A cell holds a single character, so the two digits of 12 have to become '*'.
    neck.pval2 = 12;
    neck.pval2_flags = pv.INFRA;
    object_entry& body = wear_plain(inventory_slot.body, tval.soft_armor, true);
    body.flags1 = object_flags1.SUST_CON;
    // Both bits are set to show that the immunity is what gets drawn, not the resistance.
    body.flags2 = object_flags2.IM_FIRE | object_flags2.RES_FIRE;
    body.flags3 = object_flags3.HEAVY_CURSE;
    object_entry& cloak = wear_plain(inventory_slot.cloak, tval.cloak, true);
    cloak.flags3 = object_flags3.PERMA_CURSE | object_flags3.FEATHER;
    cloak.pval1 = -1;
    cloak.pval1_flags = pv.CON;
    object_entry& hidden = wear_plain(inventory_slot.hands, tval.gloves, false);
    hidden.flags3 = object_flags3.HEAVY_CURSE;
    object_entry& sword = wear_plain(inventory_slot.weapon, tval.sword, true);
    sword.to_skill = 5;
    sword.to_deadliness = -3;
    object_entry& bow = wear_plain(inventory_slot.bow, tval.bow, false);
    bow.to_skill = 7;
    object_entry& arrow = wear_plain(inventory_slot.quiver_first, tval.arrow, true);
    // Gives the ring and the arrow a fixed look to search for. The address comparison tells which
    // of the two is being handled. Both rings share one kind, so the right ring takes on the '='
    // as well.
    for (const object_entry* o : {&left, &arrow}) {
        object_kind& k = object_kind_list[o->k_idx];
        k.flavor = 0;
        k.attr = 11;
        k.char_ = o == &left ? '=' : '{';
    }
    // The shape fills the '@' column, which stands for the character and not for a worn object.
    player->shape = SHAPE_MOUSE;
    // Leaves DEX drained, which brings the "Currnt" column into the stat table.
    player->stat_now[STAT_DEX] = 8;

    // One expected piece of text on a page. A colour of 0 means that the colour is not compared,
    // as for the blank cells. A column is the start of its group plus the place of the slot
    // letter: the body armour is g, six after a, so 20 + 6 = 26 among the stats and 66 + 6 = 72
    // among the curses.
    struct cell_case {
        int page, row, column;
        const char* text;
        uint8_t colour;
        const char* what;
    };
    // Page 2: the stat grid starts at column 20 (slot a), group 2 at 46, group 3
    // at 66, groups 4-7 at 6, 26, 46 and 66 from row 14.
    const cell_case cases[] = {
        {2, 0, 20, "abcdefghijkl@", 1, "slot letters"},
        {2, 1, 14, "Adjust", 13, "stat table header"},
        {2, 1, 34, "Currnt", 11, "drained stat column"},
        {2, 2, 22, "3", 13, "a known +3"},
        {2, 2, 23, ".", 9, "an unknown +3"},
        {2, 5, 24, "2", 4, "-2 in red"},
        {2, 2, 70, "*", 13, "12 as '*'"},
        {2, 6, 26, "s", 5, "a sustain"},
        {2, 6, 27, "1", 4, "a negative modifier without a sustain"},
        {2, 16, 12, "*", 14, "an immunity"},
        {2, 15, 12, ".", 2, "no resistance on an even column"},
        {2, 15, 15, ".", 8, "an empty slot"},
        {2, 15, 53, "+", 1, "a flag"},
        {2, 20, 72, "*", 11, "a heavy curse"},
        {2, 20, 73, "*", 4, "a permanent curse"},
        {2, 20, 76, ".", 2, "an unknown curse"},
        {2, 18, 78, "X", 14, "the shape's aggravation"},
        {2, 1, 22, "=", 11, "the ring's look over its column"},
        {2, 13, 8, "=", 11, "the ring's look in the lower band"},
        {3, 0, 52, "abcdefghijkl 0123456789@", 1, "missile header"},
        {3, 1, 65, "{", 11, "the arrow's look under quiver slot 0"},
        {3, 2, 14, " ", 0, "the launcher's melee column"},
        {3, 2, 52, " ", 0, "the weapon's missile column"},
        {3, 2, 64, " ", 0, "the pouch's missile column"},
        {3, 3, 13, "5", 13, "a known to-hit"},
        {3, 4, 13, "3", 4, "a known negative to-dam"},
        {3, 4, 53, ".", 9, "an unknown launcher"},
    };
    // A page is drawn once and all its cells are read before the next page is drawn over it.
    for (int page : {2, 3}) {
        draw_character_sheet(page);
        for (const cell_case& c : cases) {
            if (c.page != page) continue;
            EXPECT_EQ(cells(c.row, c.column, static_cast<int>(std::strlen(c.text))), c.text) << c.what;
            if (c.colour) {
                EXPECT_EQ(colour_at(c.row, c.column), c.colour) << c.what;
            }
        }
    }
    // The melee column of page 0 shows the known to-hit of the weapon; the
    // missile column leaves the unknown launcher's out.
    draw_character_sheet(0);
    EXPECT_EQ(row_text(14).substr(1, 26), "+ to Skill               5") << row_text(14);
    // The search starts at column 50, so the melee text on the same row cannot match. The
    // launcher's 7 would show here if it leaked out.
    EXPECT_NE(row_text(14).find("+ to Skill               0", 50), std::string::npos) << row_text(14);
}

TEST_F(sheet_test, EightBitRaceNameInTheDump) {
    player->race = 7;
    bind_player_table_rows();
    struct utf_case {
        bool xchars;
        const char* name;
    };
    // "\xC3\xBA" is the UTF-8 form of u with an acute accent. A hex escape swallows every hex
    // digit after it; this one ends in time because 'n' is not one. With the option off the dump
    // falls back to a plain u.
    const utf_case cases[] = {{true, "Race   : D\xC3\xBAnadan"}, {false, "Race   : Dunadan"}};
    for (const utf_case& c : cases) {
        set_option(option_id::xchars_to_file, c.xchars);
        // Each case writes a file of its own, so the second dump does not run into the replace
        // question.
        ASSERT_EQ(write_character_dump(c.xchars ? "utf8.txt" : "plain.txt"), 0);
        const std::string d = read_all(user + (c.xchars ? "utf8.txt" : "plain.txt"));
        EXPECT_NE(d.find(c.name), std::string::npos) << d.substr(0, 600);
    }
}

TEST_F(sheet_test, ObjectSummariesTellAllOnlyAfterDeath) {
    // An unidentified ring that lets its wearer see the invisible.
    object_entry& ring = wear_plain(0, tval.ring, false);
    // Set on the object itself, since wear_plain has stripped the flags from its kind.
    ring.flags3 = object_flags3.SEE_INVIS;
    ASSERT_EQ(write_character_dump("alive.txt"), 0);
    EXPECT_EQ(read_all(user + "alive.txt").find("     See Invisible.\n"), std::string::npos);
    // Nothing about the ring changes between the two dumps: it is still unidentified, and death
    // alone makes the summary speak.
    player->dead = 1;
    ASSERT_EQ(write_character_dump("dead.txt"), 0);
    EXPECT_NE(read_all(user + "dead.txt").find("     See Invisible.\n"), std::string::npos);

    // A dump that cannot be put in place leaves no partial file.
    fs::create_directories(user + "taken.txt/inside");
    // The 'y' gets past the replace question. A directory with something in it then stands where
    // the file should go, so the finished dump cannot take its name.
    ASSERT_EQ(terminal_push_key('y'), 0);
    EXPECT_EQ(write_character_dump("taken.txt"), -1);
    // The dump is written under its name plus ".new" and moved into place afterwards. When the
    // move fails, that file has to be removed and the directory must keep its contents.
    EXPECT_FALSE(fs::exists(user + "taken.txt.new"));
    EXPECT_TRUE(fs::is_directory(user + "taken.txt/inside"));
    player->dead = 0;
}

// The dump of a fixture against its golden file; QUELMIRE_WRITE_GOLDEN=1
// writes the file instead, for review.
void expect_golden(const std::string& dump, const char* name) {
    const std::string path = std::string(QUELMIRE_SOURCE_DIR) + "/tests/player/golden/" + name;
    // Being set is enough, whatever the value. The comparison is skipped in that case, so such a
    // run proves nothing about the dump.
    if (std::getenv("QUELMIRE_WRITE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    const std::string golden = read_all(path);
    // A missing golden file reads as empty, and this reports its path instead of the whole dump as
    // a difference. It ends this helper only; the calling test goes on.
    ASSERT_FALSE(golden.empty()) << path;
    EXPECT_EQ(dump, golden) << name;
}

TEST_F(sheet_test, GoldenDumpsOfAWinnerAndADeadCharacter) {
    copy_bounded(player_settings.full_name, "Ann Marie Smith", sizeof player_settings.full_name);
    copy_bounded(player->background_text, "You were born in a reed hut at the edge of the mire.",
                 sizeof player->background_text);
    player->skills.fill({});
    player->skills[SKILL_SWORDSMANSHIP].cur = 40;
    player->skills[SKILL_SWORDSMANSHIP].max = 55;
    player->skills[SKILL_KARATE].cur = 12;
    player->skills[SKILL_KARATE].max = 12;
    object_entry& sword = wear_plain(inventory_slot.weapon, tval.sword, true);
    sword.to_skill = 5;
    sword.to_deadliness = 3;
    object_entry& ring = wear_plain(inventory_slot.left_ring, tval.ring, true);
    ring.pval1 = 2;
    ring.pval1_flags = object_pval_flags.STR;
    // The helper works for slots other than the worn ones too. The quantity of 1 it sets is raised
    // through the returned reference.
    wear_plain(0, tval.flask, true).quantity = 3;
    turn = 250000;

    player->character_mode = CHARACTER_MODE_NORMAL;
    // The fields above were set directly, so the derived values are asked for and computed here.
    // This happens once, ahead of the first dump, and both dumps build on it.
    player->pending_update |= pending_update.bonuses | pending_update.hitpoints | pending_update.mana;
    recalculate_player();

    // The winner: crown, past-tense birth lines, "+10", no advantages section.
    player->winner = 1;
    player->current_speed = 120;
    player->birth_roll_count = 1;
    set_option(option_id::birth_no_artifacts, true);
    set_option(option_id::birth_smart_cheat, true);
    ASSERT_EQ(write_character_dump("winner.txt"), 0);
    expect_golden(read_all(user + "winner.txt"), "dump_winner.txt");

    // The dead character: sneaking adds 5 to speed 110, the cheat and wizard
    // lines share a line, Ironman and no stores in the past tense, the oath,
    // and the last 15 of 20 messages by default.
    // A dead character's messages are no longer logged: these came before.
    for (int i = 1; i <= 20; i++) message_add_quiet(("The cave spider bites you (" + std::to_string(i) + ").").c_str());
    // The same character goes on from here: sword, ring, flasks and skills are kept, and only the
    // fields below differ between the two golden files.
    player->winner = 0;
    player->dead = 1;
    player->current_speed = 110;
    player->sneaking = 1;
    player->birth_roll_count = 5;
    player->character_mode = CHARACTER_MODE_IRONMAN;
    player->score_flags = 0x2;
    player->oath = oath_flags.iron;
    copy_bounded(player->death_cause, "a cave spider", sizeof player->death_cause);
    set_option(option_id::birth_no_artifacts, false);
    set_option(option_id::birth_smart_cheat, false);
    set_option(option_id::birth_no_stores, true);
    set_option(option_id::cheat_know, true);
    // Return accepts the number of messages offered by the prompt.
    ASSERT_EQ(terminal_push_key('\r'), 0);
    ASSERT_EQ(write_character_dump("dead.txt"), 0);
    const std::string dead = read_all(user + "dead.txt");
    expect_golden(dead, "dump_dead.txt");
    // With 20 messages logged and 15 printed, the first one shown is 20 - 15 + 1 = 6. The opening
    // parenthesis in the search below keeps "(15)." from being taken for "(5).".
    EXPECT_NE(dead.find("(6).\nThe cave spider bites you (7)."), std::string::npos);
    EXPECT_EQ(dead.find("(5)."), std::string::npos);
    // The turn counter is a global, so it is set back for the tests that follow.
    turn = 1;
}

}  // namespace
