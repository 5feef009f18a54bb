// The failure chance, a book's spell list, the spell menu, the browser, the
// browse command and the object sub-window's book listing.
#include "spell_fixture.h"

#include "ui/messages.h"
#include "game/dispatcher.h"
#include "platform/colors.h"

namespace {

// Compares the failure chance, the book list, the menu and the browser with exact numbers, screen
// rows, colours and messages. caster() comes first in each test, since it binds the realm's tables
// and sets skills, mana and spell level; single fields are changed after it. Key scripts answer
// the prompts. What a call leaves on the screen is read with row_text and cell_colour, while
// screens that vanish before the call returns are caught by {dump} in the script and read back
// through dumps().
class SpellMenu : public spell_test {
protected:
    // The menu on one book; the index it reported.
    static bool choose(const std::string& script, int* index, int tval = 90, int sub_type = 0,
                       const char* verb = "cast") {
        keys(script);
        // An empty message row keeps a pending "(+)" from swallowing the first key of the script.
        message_line_busy = 0;
        message_column = 0;
        *index = 99;
        // The index was set to 99, a value no test expects, so a menu that returns without writing
        // it is noticed.
        return choose_book_spell(index, verb, tval, sub_type);
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

}  // namespace

// The chance is the base plus half of (level - skill), then additions. Identify at skill 18: 35 +
// (38 - 18) / 2 = 45. Each missing point of mana adds 5, so 5 mana against a cost of 8 gives 35 +
// 15 = 50. Fear adds 10, as does a stun of 49; a stun of 50 adds 25.
TEST_F(SpellMenu, FailureChance) {
    struct row {
        const char* what;
        int realm, skill, index, stat_index;
        int mana;  // mana now
        int stun, afraid;
        // Each of these cuts the skill to two thirds, one after the other: 90 becomes 60, then 40.
        // Heal at level 60 then has 30 + (60 - 40) / 2 = 40.
        bool impious, gloves;
        int expected;
    };
    // Identify (index 20): level 38, base 35, cost 8. Priest's Heal (27):
    // level 60, base 30. Magic Missile (0): level 1, base 20.
    const row rows[] = {
        {"level at the skill", 1, 38, 20, 13, 100, 0, 0, false, false, 35},
        {"twenty levels above the skill", 1, 18, 20, 13, 100, 0, 0, false, false, 45},
        {"twenty levels below the skill", 1, 58, 20, 13, 100, 0, 0, false, false, 25},
        {"three points of mana short", 1, 38, 20, 13, 5, 0, 0, false, false, 50},
        {"an impious weapon: 90 counts as 60", 2, 90, 27, 13, 100, 0, 0, true, false, 30},
        {"without it", 2, 90, 27, 13, 100, 0, 0, false, false, 15},
        {"covered hands: 90 counts as 60", 1, 90, 20, 13, 100, 0, 0, false, true, 24},
        {"both: 90 counts as 40", 2, 90, 27, 13, 100, 0, 0, true, true, 40},
        {"stun 50", 1, 38, 20, 13, 100, 50, 0, false, false, 60},
        {"stun 49", 1, 38, 20, 13, 100, 49, 0, false, false, 45},
        {"afraid", 1, 38, 20, 13, 100, 0, 5, false, false, 45},
        {"stat index 0 (+120) with the skill 91 above", 1, 92, 0, 0, 100, 0, 0, false, false, 95},
        {"stat index 0 (+120) with the skill 92 above", 1, 93, 0, 0, 100, 0, 0, false, false, 94},
        {"stat index 37 (-25) never below 0", 1, 100, 0, 37, 100, 0, 0, false, false, 0},
        {"a skill of 0 below level 1 truncates toward zero", 1, 0, 0, 13, 100, 0, 0, false, false, 20},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        caster(r.realm, r.skill, 100);
        // Overrides the 37 that caster() has just set. The fields below are written for every row,
        // so no stun, fear or encumbrance carries over to the next.
        player->stat_table_index[realm_table[static_cast<size_t>(r.realm)].stat] = static_cast<int16_t>(r.stat_index);
        player->mana_now = static_cast<int16_t>(r.mana);
        player->counter_stun = static_cast<int16_t>(r.stun);
        player->counter_afraid = static_cast<int16_t>(r.afraid);
        player->weapon_impious = r.impious;
        player->gloves_encumber = r.gloves;
        // The halving truncates toward zero: for skill 92, (1 - 92) / 2 is -45 and 20 - 45 + 120 =
        // 95; for skill 93 it is -46, which gives 94.
        EXPECT_EQ(spell_fail_percent(r.index), r.expected);
    }
    player->realm = 0;
    // The bound rows follow the realm only when bound again. Without a realm the chance is 100.
    bind_player_table_rows();
    EXPECT_EQ(spell_fail_percent(0), 100);
}

TEST_F(SpellMenu, TheFirstBooksList) {
    caster(1, 100, 100);
    player->spell_level = 5;  // Phase Door (3) is known, Light Area (6) is not
    player->spell_state[1] = SPELL_STATE_CAST;
    player->spell_state[2] = SPELL_STATE_CAST | SPELL_STATE_FORGOTTEN;
    // Drawn at row 1, column 13: the title on row 1, the headings on row 2, and spell i on row 3 +
    // i.
    list_book_spells(90, 0, 1, 13);
    // The title centred in 65 columns from column 13, in Light Red.
    EXPECT_EQ(row_text(1), std::string(38, ' ') + "(First Lessons)");
    // The title with its brackets is 15 wide, so it starts at 13 + (65 - 15) / 2 = 38.
    EXPECT_EQ(cell_colour(1, 38), 12);
    EXPECT_EQ(row_text(2), std::string(18, ' ') + "Name" + std::string(26, ' ') + "Lv Mana Fail Info");
    // Never cast: "untried", name and word in White.
    EXPECT_EQ(row_text(3), std::string(13, ' ') + " a)  Magic Missile" + std::string(17, ' ') +
                               " 1    2   0% untried");
    // Column 18 is the first letter of the name, after five columns of letter and blanks; column
    // 61 starts the information.
    EXPECT_EQ(cell_colour(3, 18), 1);
    EXPECT_EQ(cell_colour(3, 61), 1);
    // Cast: the information text in Light Blue, the name in the title colour.
    EXPECT_EQ(row_text(4), std::string(13, ' ') + " b)  Detect Monsters" + std::string(15, ' ') + " 1    2   0%");
    EXPECT_EQ(cell_colour(4, 18), 12);
    // Forgotten, and above the spell level: Light Slate.
    EXPECT_NE(row_text(5).find("  3    2   0% forgotten"), std::string::npos) << row_text(5);
    EXPECT_EQ(cell_colour(5, 18), 9);
    EXPECT_EQ(cell_colour(5, 61), 9);
    EXPECT_NE(row_text(6).find("Light Area"), std::string::npos);
    EXPECT_NE(row_text(6).find("  6    3   0% unknown"), std::string::npos) << row_text(6);
    EXPECT_EQ(cell_colour(6, 18), 9);
    EXPECT_NE(row_text(12).find(" j)  Spear of Light"), std::string::npos);
    // Ten spells fill rows 3 to 12, so the row after them must stay empty.
    EXPECT_EQ(row_text(13), "");

    // Once Magic Missile is tried its row gives the damage instead.
    player->spell_state[0] = SPELL_STATE_CAST;
    // Drawn over the old list without clearing the screen, so the new text has to cover "untried".
    list_book_spells(90, 0, 1, 13);
    EXPECT_NE(row_text(3).find("  1    2   0% dam 2d14"), std::string::npos) << row_text(3);
    EXPECT_EQ(cell_colour(3, 18), 12);
    EXPECT_EQ(cell_colour(3, 61), 14);
}

TEST_F(SpellMenu, TheLastBookEndsIllegible) {
    caster(1, 100, 100);
    list_book_spells(90, 6, 1, 13);
    EXPECT_EQ(cell_colour(1, 40), 4) << "sub-types above 2 take the darker title colour";
    EXPECT_NE(row_text(3).find(" a)  Arc of Force"), std::string::npos);
    EXPECT_NE(row_text(8).find(" f)  Prismatic Armageddon"), std::string::npos);
    // The seventh slot has no spell but still takes a row and a letter, and the browser's prompt
    // counts it too, as a-g.
    EXPECT_EQ(row_text(9), std::string(13, ' ') + "  g) (illegible)");
    EXPECT_EQ(cell_colour(9, 18), 2);
    EXPECT_EQ(row_text(10), "");
}

TEST_F(SpellMenu, TitleColoursByRealm) {
    struct row {
        int realm, sub_type, colour;
    };
    const row rows[] = {{2, 0, 14}, {2, 3, 6}, {3, 2, 13}, {3, 6, 5}, {4, 0, -1}, {4, 5, -1}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.realm * 10 + r.sub_type);
        caster(r.realm, 100, 100);
        terminal_clear();
        // The book's tval is 89 plus the realm: 90 for the Wizard up to 93 for realm 4.
        list_book_spells(89 + r.realm, r.sub_type, 1, 0);
        const std::string title = row_text(1);
        const size_t at = title.find_first_not_of(' ');
        // Stops the test if nothing was drawn; npos used as a column would read outside the row.
        ASSERT_NE(at, std::string::npos);
        // Colour 16 beyond the basic sixteen shows as its substitute.
        EXPECT_EQ(cell_colour(1, static_cast<int>(at)), r.colour < 0 ? basic_color_of(16) : r.colour);
        // A book of another realm, or a sub-type above 9, draws nothing.
        terminal_clear();
        // The Priest is given the Wizard's book and the others the Priest's, so the book never
        // belongs to the caster's realm.
        list_book_spells(r.realm == 2 ? 90 : 91, r.sub_type, 1, 0);
        list_book_spells(89 + r.realm, 10, 1, 0);
        EXPECT_EQ(row_text(1), "");
        EXPECT_EQ(row_text(2), "");
    }
}

TEST_F(SpellMenu, ChoosingKeys) {
    // Spell level 5 puts Phase Door (3) within reach and Light Area (6) out of it, which the
    // refusals below depend on.
    caster(1, 100, 5);
    int index = 0;
    EXPECT_TRUE(choose("a", &index));
    EXPECT_EQ(index, 0);

    // Upper case asks first; 'n' asks the menu again.
    set_up_message_log();
    // 'B' asks about Detect Monsters and 'n' declines; 'C' asks about Phase Door and 'y' accepts,
    // so the index is 2 and both questions are in the log.
    EXPECT_TRUE(choose("BnC{wait:0}y", &index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(said("Cast Detect Monsters (2 mana, 0% fail)?  n"));
    EXPECT_TRUE(said("Cast Phase Door (2 mana, 0% fail)?  y"));

    // Outside the book, and above the spell level.
    set_up_message_log();
    // The first book ends at 'j', so 'k' is refused. The menu then stays open until Escape, which
    // gives -1.
    EXPECT_FALSE(choose("k\\e", &index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(said("Illegal choice of spells!"));
    set_up_message_log();
    EXPECT_FALSE(choose("d\\e", &index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(said("Illegal choice of spells!"));
    EXPECT_TRUE(said("You may not cast that spell."));
    set_up_message_log();
    EXPECT_FALSE(choose("1%\\e", &index));
    // Two bad keys log the same line twice, and the log folds them into one with a count.
    EXPECT_TRUE(said("Illegal choice of spells! <2x>"));

    // A book of spells all beyond reach: -2 without a prompt.
    EXPECT_FALSE(choose("a", &index, 90, 1));
    // -2 means there was nothing to choose, -1 that the player backed out. A sub-type of 12 and
    // another realm's book give -2 as well.
    EXPECT_EQ(index, -2);
    EXPECT_FALSE(choose("a", &index, 90, 12));
    EXPECT_EQ(index, -2);
    EXPECT_FALSE(choose("a", &index, 91, 0));
    EXPECT_EQ(index, -2);
}

TEST_F(SpellMenu, ThePromptAndTheListToggle) {
    caster(2, 100, 100);
    watch_screens();
    int index = 0;
    EXPECT_FALSE(choose("{dump}*{dump}*{dump}\\e", &index, 91, 0, "chant"));
    EXPECT_EQ(index, -1);
    const auto d = dumps();
    // Checked with ASSERT, because the lines below index into the dumps.
    ASSERT_GE(d.size(), 3u);
    EXPECT_EQ(d[0][0], "(Prayers a-j, *=List, ESC=exit) Chant which prayer?");
    EXPECT_FALSE(has(d[0][3], "Detect Evil"));
    // The list at row 1, column (80 - 40) / 3.
    EXPECT_EQ(d[1][3], std::string(13, ' ') + " a)  Detect Evil" + std::string(19, ' ') + " 1    2   0% untried");
    EXPECT_FALSE(has(d[2][3], "Detect Evil"));

    // Shown from the start under always_show_list; '*' then hides it.
    set_option(option_id::always_show_list, true);
    // Deletes the earlier dumps, so the numbering starts at 0 again.
    watch_screens();
    // 'b' is typed after '*' has hidden the list: choosing works whether or not it is shown.
    EXPECT_TRUE(choose("{dump}*{dump}b", &index, 91, 0, "chant"));
    EXPECT_EQ(index, 1);
    const auto e = dumps();
    ASSERT_GE(e.size(), 2u);
    EXPECT_TRUE(has(e[0][3], "Detect Evil"));
    EXPECT_FALSE(has(e[1][3], "Detect Evil"));
}

TEST_F(SpellMenu, RepeatReplaysBookSpellAndDirection) {
    caster(1, 100, 100);
    give_book(0);
    // Book 'a', spell 'a', direction 6. Magic Missile costs 2, so 100 mana becomes 98, and 96
    // after the repeat.
    keys("aa6");
    player->current_command = 'm';
    dispatch_command_key();
    EXPECT_EQ(player->mana_now, 98);
    // Ctrl-V with no key left to type: every answer comes from the repeat.
    keys("");
    // Zeroed so that the 100 checked below comes from the repeated cast alone.
    player->command_energy = 0;
    player->current_command = 22;
    dispatch_command_key();
    EXPECT_EQ(player->mana_now, 96);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(said("You cast Magic Missile. <2x>"));
}

TEST_F(SpellMenu, AStoredSpellThatDoesNotFitIsAskedFor) {
    caster(1, 100, 100);
    repeat_key_store(30);  // not in the first book
    // Reading starts at the stored 30, so the menu meets that before the typed 'c'. Since 30 does
    // not fit the book, it is dropped and the key decides.
    command_replay_position = 0;
    int index = 0;
    EXPECT_TRUE(choose("c", &index));
    EXPECT_EQ(index, 2);
}

TEST_F(SpellMenu, BrowsingABook) {
    caster(1, 100, 100);
    watch_screens();
    terminal_clear();
    object_entry book{};
    fill_object_from_kind(&book, find_kind_quietly(90, 6));
    keys("{dump}c{dump}\\e");
    // Takes the book directly, so none has to be in the pack.
    browse_book_spells(&book);
    const auto d = dumps();
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0][0], "(Spells a-g, *=List, ESC=exit) Browse which spell?");
    EXPECT_TRUE(has(d[0][1], "(The Last Arcana)"));
    // Plasma Vortex: seven spell rows, the description from row 11, column 19.
    EXPECT_EQ(d[1][11], std::string(19, ' ') + "Fires an intense vortex of electric fire.");
    EXPECT_EQ(d[1][12], std::string(14, ' ') + "(This spell is not affected by auras of fire or frost.)");
    // The browser must put back what it covered: the screen was cleared before the call, so row 0
    // is blank again and no saved screen is left over.
    EXPECT_EQ(row_text(0), "");
    EXPECT_EQ(screen_save_depth, 0);

    // Nothing the player may browse yet.
    player->spell_level = 10;
    // At spell level 10 nothing in this book can be browsed, so a notice takes the place of the
    // menu.
    watch_screens();
    keys("{dump}x");
    browse_book_spells(&book);
    const auto e = dumps();
    ASSERT_GE(e.size(), 1u);
    EXPECT_EQ(e[0][0], "(Browsing) No spells to browse (press ESC to cancel)");
}

TEST_F(SpellMenu, TheBrowseCommandTakesNoTime) {
    const char* texts[] = {"You have no magic books that you can read.", "You have no holy books that you can read.",
                           "You have no stones that you can read.", "You have no tomes that you can read."};
    for (int realm = 1; realm < REALM_COUNT; realm++) {
        caster(realm, 100, 100);
        set_up_message_log();
        // No keys are given: with an empty pack the command must refuse without asking for a book.
        keys("");
        message_line_busy = 0;
        browse_command();
        EXPECT_TRUE(said(texts[realm - 1])) << realm;
    }
    caster(3, 100, 100);
    // Must follow caster(3), because give_book() takes the book type from the bound realm.
    give_book(0);
    set_up_message_log();
    keys("aa\\e");
    browse_command();
    EXPECT_EQ(player->command_energy, 0);
    // The browsed book becomes the tracked kind, while the energy check above shows that browsing
    // uses no turn.
    EXPECT_EQ(player->object_kind_tracked, find_kind_quietly(92, 0));
    EXPECT_EQ(screen_save_depth, 0);
    // The refusals come first.
    player->counter_blind = 3;
    set_up_message_log();
    // The same keys and the same book as before; only the blindness is new, so the refusal must
    // come from it.
    keys("aa\\e");
    message_line_busy = 0;
    browse_command();
    EXPECT_TRUE(said("You are blind!"));
}

TEST_F(SpellMenu, TheObjectWindowListsABookOfTheRealm) {
    caster(1, 100, 100);
    show_book_contents(find_kind_quietly(90, 0));
    EXPECT_EQ(row_text(0), "Book of Magic Spells (First Lessons)");
    EXPECT_EQ(cell_colour(0, 0), 1);
    EXPECT_NE(row_text(1).find("(First Lessons)"), std::string::npos);
    EXPECT_NE(row_text(3).find(" a)  Magic Missile"), std::string::npos);
    // Another realm's book: the name only.
    show_book_contents(find_kind_quietly(91, 0));
    EXPECT_EQ(row_text(0), "Holy Book of Prayers (Morning Litany)");
    // The first book's list stood here a moment ago, so a blank row shows that the window is
    // cleared before drawing.
    EXPECT_EQ(row_text(1), "");
    // No kind, or one outside the list: an empty window.
    show_book_contents(0);
    // Row 0 still held the prayer book's name, so this too depends on clearing. 32000 and -5 lie
    // outside the kinds and must be rejected before they are used as an index.
    EXPECT_EQ(row_text(0), "");
    show_book_contents(32000);
    EXPECT_EQ(row_text(0), "");
    show_book_contents(-5);
    EXPECT_EQ(row_text(0), "");
}
