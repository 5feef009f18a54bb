// The self-knowledge screen on the headless main window in its tall mode:
// whole screens of fixture characters, and the rows of its edge cases.

#include "information_fixture.h"

#include <vector>

#include "ui/screen.h"
#include "objects/self_knowledge.h"
#include "state/races.h"
#include "player/skills.h"

namespace {

const object_pval_flag_bits& pv = object_pval_flags;
const object_flag1_bits& f1 = object_flags1;
const object_flag3_bits& f3 = object_flags3;

// Each test but the last changes the character or the inventory, calls drawn(), and then checks
// the returned rows and the colours that the same call left behind.
class self_knowledge_test : public information_test {
protected:
    void SetUp() override {
        information_test::SetUp();
        text_output_hook = wrap_text_on_screen;
        copy_bounded(player_settings.full_name, "Ann Marie Smith", sizeof player_settings.full_name);
        player->sex = 1;
        player->race = 2;  // Hobbit: STR -2, INT +1, WIS +1, DEX +3, CON +2, CHR +1, infravision 3
        // Has to come after the race is set, because the intrinsic modifiers on the screen are
        // expected to be those of that race.
        ASSERT_TRUE(bind_player_table_rows());
        // Luck of 100 reads as "not unlucky", so a test sees worse luck only if it lowers the
        // value itself.
        player->luck = 100;
        player->unarmed_style = SKILL_KARATE;
        // The "damage multiplier of 3" in the launcher paragraphs is this value; the tests set no
        // multiplier on the bow they wield.
        player->launcher_multiplier = 3;
    }

    // The rows of the screen as drawn in the tall mode (then restored).
    static std::vector<std::string> drawn() {
        // Saves the screen and pushes the offsets; the call at the end of this method undoes both,
        // so the two must stay paired or repeated draws would pile up saved state.
        display_change(DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_CENTER_COLUMNS | DISPLAY_ROWS_50 | DISPLAY_PUSH_OFFSETS,
                       80, 0);
        draw_character_attributes();
        std::vector<std::string> rows;
        int w = 0, h = 0;
        terminal_get_size(&w, &h);
        for (int r = 0; r < h; r++) {
            // Builds the row cell by cell, turning a zero character into a blank, and then trims
            // it on the right. Expected rows are therefore written without trailing spaces, and an
            // empty row compares equal to "".
            std::string s;
            for (int x = 0; x < w; x++) {
                uint8_t a = 0, c = ' ';
                terminal_read_cell(x, r, &a, &c);
                s += c ? static_cast<char>(c) : ' ';
            }
            while (!s.empty() && s.back() == ' ') s.pop_back();
            rows.push_back(s);
        }
        // The vector is static and outlives the call, so it is emptied first; otherwise new rows
        // would be appended after those of an earlier screen and index 0 would still show the old
        // one.
        colours.clear();
        for (int r = 0; r < h; r++) {
            std::string c;
            for (int x = 0; x < w; x++) {
                uint8_t a = 0, ch = ' ';
                terminal_read_cell(x, r, &a, &ch);
                c += static_cast<char>(a);
            }
            // Colour rows keep their full width, unlike the text rows, so a screen column can
            // index them directly even past the end of the text.
            colours.push_back(c);
        }
        // Restoring must wait until both passes have read their cells, since it brings back the
        // screen that was there before.
        display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
        return rows;
    }
    // The row holding the text, -1 when none does.
    static int row_of(const std::vector<std::string>& rows, const std::string& text) {
        // Returns the first match from the top and matches any part of a row. A sentence that
        // wraps onto a second row is not found as a whole, so callers search for a piece that
        // stays on one row.
        for (size_t r = 0; r < rows.size(); r++)
            if (rows[r].find(text) != std::string::npos) return static_cast<int>(r);
        return -1;
    }
    // Overwrites whatever the slot held with a plain object and returns a reference to the
    // inventory entry itself, not to the local copy, so flags set through it afterwards reach the
    // screen.
    static object_entry& wield(int slot, int type, int sub_type) {
        object_entry o = plain(type, sub_type);
        inventory[static_cast<size_t>(slot)] = o;
        return inventory[static_cast<size_t>(slot)];
    }
    // An odd remainder goes to the right: a text of 31 characters gets (80 - 31) / 2 = 24 leading
    // spaces. The text must not exceed 80 characters, because the unsigned subtraction would wrap
    // round to a huge count.
    static std::string centred(const std::string& text) { return std::string((80 - text.size()) / 2, ' ') + text; }

    // Attributes of the latest drawn() call, one byte for each cell; the next call replaces them,
    // so check them before drawing again.
    static std::vector<std::string> colours;
};
std::vector<std::string> self_knowledge_test::colours;

TEST_F(self_knowledge_test, AWholeScreen) {
    player_record& p = *player;
    p.regenerates = p.sees_invisible = p.has_free_action = 1;
    object_entry& ring = wield(inventory_slot.left_ring, 45, 1);
    // One positive modifier on two attributes gives the "increases" half of the equipment
    // sentence; the amulet's negative one below gives the "decreases" half.
    ring.pval1 = 2, ring.pval1_flags = pv.DEX | pv.STEALTH;
    object_entry& amulet = wield(inventory_slot.neck, 40, 1);
    amulet.pval1 = -1, amulet.pval1_flags = pv.CHR;
    // The pouch and the quiver add nothing.
    object_entry& quiver = wield(inventory_slot.quiver_first, 17, 2);
    // Speed appears nowhere in the expected rows, so counting this slot would change the equipment
    // sentence and fail the test.
    quiver.pval1 = 5, quiver.pval1_flags = pv.SPEED;
    p.sustain_flags[STAT_STR] = p.sustain_flags[STAT_CHR] = 1;
    p.immunity_flags[2] = 1;  // fire
    p.resist_flags[0] = 1;    // acid
    p.resist_flags[1] = 1;    // electricity, also for a while
    // Together with the lasting resistance set above, this turns the sentence into "exceptionally
    // well"; poison, which has only the counter, reads "temporarily resist" instead.
    p.counter_res_elec = 5;
    p.counter_res_pois = 5;
    p.resist_flags[5] = 1;   // fear
    p.resist_flags[12] = 1;  // nexus
    // The only source of light and darkness in the joined sentence; nexus comes from the lasting
    // flag above.
    p.counter_res_ethereal = 5;
    // Cuts of 999, stun of 49 and luck of 81 each sit right at the edge of a milder wording; the
    // next test takes the values on the other side, 1000, 50 and 80.
    p.counter_cut = 999;
    p.counter_stun = 49;
    p.luck = 81;
    // Both counters run, yet only "You feel heroic." is expected, since heroism hides boldness.
    p.counter_hero = p.counter_bold = 5;
    p.melee_specials = 0x0009;  // 0x0008 has no text
    // The main weapon slot stays empty, and a lone weapon in this slot is still described as the
    // primary one.
    object_entry& sword = wield(inventory_slot.arm, 23, 3);
    sword.flags1 = f1.SLAY_UNDEAD;
    object_entry& bow = wield(inventory_slot.bow, 26, 1);
    bow.flags1 = f1.BRAND_FIRE;

    const std::vector<std::string> rows = drawn();
    const std::vector<std::string> expected = {
        centred("Ann Marie Smith, the Adventurer"),
        centred("----------------------------------"),
        "",
        centred("Character Attributes"),
        "You regenerate quickly.                 You can see invisible creatures.",
        "You have free action.",
        "",
        centred("Intrinsic and Equipment Modifiers"),
        "You are intrinsically intelligent, wise, dexterous, resilient, charismatic, and",
        "infrared-aware, but also intrinsically weak.",
        "Your equipment increases your dexterity and stealth, but also decreases your",
        "charisma.",
        "",
        "",
        centred("Sustains, Resists, and Immunities"),
        "          Your strength and charisma are sustained.",
        "You resist acid.                        You resist electricity exceptionally",
        "                                        well.",
        "You are immune to fire.                 You temporarily resist poison.",
        "You resist fear.                        You can be confused.",
        "You can be blinded.",
        "          You are resistant to light, darkness, and nexus.",
        "",
        centred("Temporary Conditions"),
        "You are bleeding.                       You are stunned.",
        "You are slightly unlucky.               You feel heroic.",
        "",
        centred("Combat Information"),
        "You will attempt to confuse the next monster you strike.",
        "",
        "     Your primary melee weapon slays the undead.",
        "",
        "     Your missile weapon has a damage multiplier of 3.  It imparts the fire",
        "brand to every missile it fires.",
    };
    // Stops here on a wrong height, because the loop and the fixed colour rows below rely on the
    // tall screen.
    ASSERT_EQ(rows.size(), 50u);
    for (size_t r = 0; r < rows.size(); r++) {
        // Rows past the end of the expected list must be blank, so any extra text lower on the
        // screen fails too.
        EXPECT_EQ(rows[r], r < expected.size() ? expected[r] : "") << "row " << r;
    }
    EXPECT_EQ(colours[25][0], 11);  // slightly unlucky in Yellow
    // The heading has 20 characters and is centred, so column (80 - 20) / 2 = 30 holds its first
    // letter.
    EXPECT_EQ(colours[3][30], 14);  // headings in Light Blue
}

TEST_F(self_knowledge_test, SustainsLuckStunAndCuts) {
    player_record& p = *player;
    // With nothing sustained the sentence is left out altogether; with one sustain it takes the
    // singular verb.
    EXPECT_EQ(row_of(drawn(), "sustained"), -1);
    p.sustain_flags[STAT_STR] = 1;
    EXPECT_NE(row_of(drawn(), "          Your strength is sustained."), -1);

    struct luck_case {
        int luck;
        const char* text;
        uint8_t colour;
    };
    // The pairs 81 and 80, and 31 and 30, lie on both sides of a change in wording; 120 shows that
    // luck above 100 earns no better text.
    const luck_case lucks[] = {{100, "You are not unlucky.", 13},        {120, "You are not unlucky.", 13},
                               {81, "You are slightly unlucky.", 11},   {80, "You are unlucky.", 3},
                               {31, "You are unlucky.", 3},             {30, "You are dangerously unlucky.", 4}};
    for (const luck_case& c : lucks) {
        p.luck = static_cast<int16_t>(c.luck);
        const std::vector<std::string> rows = drawn();
        const int r = row_of(rows, c.text);
        ASSERT_NE(r, -1) << c.luck;
        // Looks up the colour at the column where the text begins, so the check holds in either
        // column of the screen. The row was asserted to exist, so the lookup cannot miss.
        EXPECT_EQ(static_cast<uint8_t>(colours[static_cast<size_t>(r)][rows[static_cast<size_t>(r)].find(c.text)]),
                  c.colour)
            << c.luck;
    }
    // The three statements always shown, and nothing else, in an empty state.
    p.luck = 100;
    std::vector<std::string> rows = drawn();
    // This row number is used again for the next screen, which works because cuts and stun change
    // nothing above the heading.
    const int heading = row_of(rows, "Temporary Conditions");
    EXPECT_EQ(rows[static_cast<size_t>(heading + 1)], "You are not unlucky.");

    p.counter_stun = 50;
    p.counter_cut = 1000;
    rows = drawn();
    // Cuts and stun are listed before luck, so they take the first row below the heading. The
    // first sentence is padded to 40 columns, which is why the second one's colour is read at
    // column 40.
    EXPECT_EQ(rows[static_cast<size_t>(heading + 1)], "You have a mortal wound.                You are heavily stunned.");
    EXPECT_EQ(colours[static_cast<size_t>(heading + 1)][0], 4);
    EXPECT_EQ(colours[static_cast<size_t>(heading + 1)][40], 1);
}

TEST_F(self_knowledge_test, ConditionsThatHideOthers) {
    player_record& p = *player;
    p.counter_bold = 5;
    p.counter_blessed = 5;
    p.counter_invisible = 5;
    std::vector<std::string> rows = drawn();
    // Shows that each weaker condition does appear alone; without this, its absence from the
    // second screen would prove nothing.
    EXPECT_NE(row_of(rows, "You feel unusually brave."), -1);
    EXPECT_NE(row_of(rows, "You feel righteous."), -1);
    EXPECT_NE(row_of(rows, "You are temporarily invisible."), -1);
    p.counter_hero = 5;
    p.counter_holy_aura = 5;
    // With the temporary counter still running, this adds "partially invisible" and changes the
    // temporary sentence to "enhanced".
    p.invisibility = 10;
    p.counter_nexus_field = 5;
    p.counter_blinking = 5;
    // The blinking counter runs as well; the expected text then ends in "safely".
    p.blinking_power = 1;
    rows = drawn();
    EXPECT_EQ(row_of(rows, "You feel unusually brave."), -1);
    EXPECT_EQ(row_of(rows, "You feel righteous."), -1);
    EXPECT_NE(row_of(rows, "You feel heroic."), -1);
    EXPECT_NE(row_of(rows, "You are surrounded by a holy aura."), -1);
    EXPECT_NE(row_of(rows, "Your invisibility is enhanced."), -1);
    EXPECT_NE(row_of(rows, "You are partially invisible."), -1);
    EXPECT_NE(row_of(rows, "You are surrounded by a nexus field."), -1);
    EXPECT_NE(row_of(rows, "You are blinking around safely."), -1);
}

TEST_F(self_knowledge_test, HeaderAndShape) {
    // A grand title comes quoted, without "the ".
    player->skills[SKILL_SWORDSMANSHIP] = {100, 100, 0};
    player->power = 100;
    player->shape = SHAPE_UNNAMED;
    std::vector<std::string> rows = drawn();
    EXPECT_EQ(rows[0], centred("Ann Marie Smith, \"Lord of the Blade\""));
    // Row 4 is the first one under the "Character Attributes" heading, and the change of shape is
    // stated there.
    EXPECT_EQ(rows[4], "You have shapechanged into an unknown creature.");
    player->shape = SHAPE_ENT;
    player->black_breath_afflicted = 1;
    rows = drawn();
    EXPECT_EQ(rows[4], "You have shapechanged into an ent.");
    EXPECT_EQ(rows[5], "");
    EXPECT_EQ(rows[6], centred("Your lifeforce is being sucked away by the black breath."));
    // The sentence is 56 characters long, so centring puts its first letter at column (80 - 56) /
    // 2 = 12.
    EXPECT_EQ(colours[6][12], 4);
    // A shape number without a name of its own must fall back to the text of the unnamed shape.
    player->shape = 40;  // a damaged record
    rows = drawn();
    EXPECT_EQ(rows[4], "You have shapechanged into an unknown creature.");
}

TEST_F(self_knowledge_test, MeleeWeapons) {
    struct weapon_case {
        const char* what;
        int type, sub_type;
        uint32_t flags1, flags3;
        // The rows of the paragraph from its first line on, broken exactly where the screen wraps
        // them.
        std::vector<std::string> lines;
    };
    const weapon_case cases[] = {
        {"the bane alone", 23, 3, f1.KILL_DRAGON, 0,
         {"     Your primary melee weapon is the bane of dragons everywhere."}},
        {"a slay and the bane", 23, 3, f1.KILL_DRAGON | f1.SLAY_DRAGON, 0,
         {"     Your primary melee weapon slays dragons, and is the bane of dragons", "everywhere."}},
        {"the bane and a brand", 23, 3, f1.KILL_DRAGON | f1.BRAND_COLD, 0,
         {"     Your primary melee weapon is the bane of dragons everywhere.  It is", "branded with frost."}},
        {"flame alone", 23, 3, f1.BRAND_FLAME, 0, {"     Your primary melee weapon incinerates everything it touches."}},
        {"slays in their order, brands and venom", 23, 3,
         f1.SLAY_UNDEAD | f1.SLAY_ANIMAL | f1.SLAY_DEMON | f1.BRAND_ACID | f1.BRAND_POIS | f1.BRAND_VENOM, 0,
         {"     Your primary melee weapon slays animals, demons, and the undead, and is",
          "branded with acid and poison, and injects deadly poisons into everything it", "touches."}},
        {"impact and throwing", 21, 1, f1.THROWING, f3.IMPACT,
         {"     Your primary melee weapon has no brands or slays.  It is an impact weapon,",
          "and can also be thrown effectively."}},
        {"impact alone", 21, 1, 0, f3.IMPACT,
         {"     Your primary melee weapon has no brands or slays.  It is an impact weapon."}},
        {"vorpal, balanced, returning, hungry, two-handed", 22, 4,
         f1.VORPAL | f1.PERFECT_BALANCE | f1.RETURNING | f1.TWO_HANDED_REQ, f3.SOULSTEAL,
         {"     Your primary melee weapon has no brands or slays.  It has a vorpal blade.",
          "It can be thrown hard and fast.  It returns to you when wielded and thrown.  It",
          "hungers, and you must feed it blood.  You need both hands to wield it."}},
    };
    for (const weapon_case& c : cases) {
        // Empties every slot so that the paragraph describes this one weapon and no second weapon
        // adds its own.
        for (object_entry& o : inventory) clear_object_entry(&o);
        object_entry& w = wield(inventory_slot.weapon, c.type, c.sub_type);
        // Assigned rather than added, so the weapon carries just the flags of the case.
        w.flags1 = c.flags1;
        w.flags3 = c.flags3;
        const std::vector<std::string> rows = drawn();
        const int r = row_of(rows, "melee weapon");
        ASSERT_NE(r, -1) << c.what;
        for (size_t i = 0; i < c.lines.size(); i++) EXPECT_EQ(rows[static_cast<size_t>(r) + i], c.lines[i]) << c.what;
        // The blank row after the last expected line proves that the paragraph says nothing more.
        EXPECT_EQ(rows[static_cast<size_t>(r) + c.lines.size()], "") << c.what;
    }
}

TEST_F(self_knowledge_test, TwoWeaponsTheBlessingAndBareHands) {
    object_entry& first = wield(inventory_slot.weapon, 23, 3);
    first.flags1 = f1.VORPAL;
    first.flags3 = f3.BLESSED;
    // With both slots filled, the weapon here becomes the secondary one. The same vorpal flag
    // reads "a vorpal blade" for type 23 but "a weapon of concussion" for type 21.
    object_entry& second = wield(inventory_slot.arm, 21, 1);
    second.flags1 = f1.VORPAL;
    second.flags3 = f3.BLESSED;
    // The blessing is mentioned for realm 2 and not for realm 1, although the flag stays on both
    // weapons.
    player->realm = 2;
    std::vector<std::string> rows = drawn();
    int r = row_of(rows, "Your primary melee weapon");
    ASSERT_NE(r, -1);
    EXPECT_EQ(rows[static_cast<size_t>(r)], "     Your primary melee weapon has no brands or slays.  It is a vorpal blade.");
    EXPECT_EQ(rows[static_cast<size_t>(r) + 1], "It is blessed.");
    // A hafted weapon is never blessed this way.
    EXPECT_EQ(rows[static_cast<size_t>(r) + 3],
              "     Your secondary melee weapon has no brands or slays.  It is a weapon of");
    EXPECT_EQ(rows[static_cast<size_t>(r) + 4], "concussion.");
    player->realm = 1;
    rows = drawn();
    EXPECT_EQ(row_of(rows, "blessed"), -1);

    // A shield in the second slot is no weapon: bare hands.
    clear_object_entry(&inventory[inventory_slot.weapon]);
    // Replaces the second weapon, so with the first slot cleared no melee weapon is left and the
    // unarmed style is named instead.
    wield(inventory_slot.arm, 34, 1);
    rows = drawn();
    EXPECT_EQ(row_of(rows, "melee weapon"), -1);
    EXPECT_NE(row_of(rows, "You are using karate."), -1);
    player->unarmed_style = SKILL_WRESTLING;
    rows = drawn();
    const int last = row_of(rows, "You are wrestling.");
    ASSERT_NE(last, -1);
    // Compares the whole row, because this sentence starts at the left edge, without the indent of
    // the weapon paragraphs.
    EXPECT_EQ(rows[static_cast<size_t>(last)], "You are wrestling.");
    EXPECT_EQ(rows[static_cast<size_t>(last) - 1], "");
}

TEST_F(self_knowledge_test, Launchers) {
    struct launcher_case {
        const char* what;
        uint32_t flags1, flags3;
        uint8_t ammo;
        std::string text;
    };
    const launcher_case cases[] = {
        {"nothing more", 0, 0, 17, "     Your missile weapon has a damage multiplier of 3."},
        {"two brands", f1.BRAND_ACID | f1.BRAND_FIRE, 0, 17,
         "     Your missile weapon has a damage multiplier of 3.  It imparts acid and fire brands to every missile it "
         "fires."},
        {"slays and three brands", f1.SLAY_EVIL | f1.BRAND_ELEC | f1.BRAND_COLD | f1.BRAND_POIS | f1.KILL_DRAGON, 0,
         17,
         "     Your missile weapon has a damage multiplier of 3.  It is especially deadly against evil, and imparts "
         "electric, frost, and poison brands to every missile it fires."},
        {"vorpal on a sling", f1.VORPAL, 0, 16,
         "     Your missile weapon has a damage multiplier of 3.  It fires missiles of concussion."},
        {"vorpal and impact", f1.VORPAL, f3.IMPACT, 17,
         "     Your missile weapon has a damage multiplier of 3.  It fires vorpal missiles, and knocks your foes back "
         "with every shot."},
        {"impact alone", 0, f3.IMPACT, 17,
         "     Your missile weapon has a damage multiplier of 3.  It knocks your foes back with every shot."},
    };
    for (const launcher_case& c : cases) {
        object_entry& bow = wield(inventory_slot.bow, 26, 1);
        bow.flags1 = c.flags1;
        bow.flags3 = c.flags3;
        // The ammunition type chooses between "missiles of concussion" (16) and "vorpal missiles"
        // (17); the bow itself is the same in every case.
        player->launcher_ammo_tval = c.ammo;
        const std::vector<std::string> rows = drawn();
        const int r = row_of(rows, "Your missile weapon");
        ASSERT_NE(r, -1) << c.what;
        // The paragraph as one text: its rows joined where they wrapped.
        std::string text = rows[static_cast<size_t>(r)];
        // Trailing blanks were trimmed by drawn(), so one space is put back at each wrap. That
        // suffices because the double space after "3." falls near column 54, before any wrap.
        for (size_t i = static_cast<size_t>(r) + 1; i < rows.size() && !rows[i].empty(); i++) text += " " + rows[i];
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST_F(self_knowledge_test, TheScreenWaitsAndRestores) {
    // Play runs in the 25-row mode; the screen takes the tall one and gives it back.
    display_change(DISPLAY_ROWS_25, 0, 0);
    put_text("under the screen", 3, 5);
    // Queued before the call, so the screen finds a key when it waits for one and the test does
    // not hang.
    ASSERT_EQ(terminal_push_key('x'), 0);
    show_character_attributes(1);
    uint8_t a = 0, c = 0;
    // Takes column and then row, the reverse of put_text above, so this is the "u" of "under" at
    // row 3, column 5.
    terminal_read_cell(5, 3, &a, &c);
    EXPECT_EQ(c, 'u');
    int w = 0, h = 0;
    terminal_get_size(&w, &h);
    EXPECT_EQ(h, 25);
}

}  // namespace
