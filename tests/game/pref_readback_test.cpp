// Every dump read back: a state is dumped through its menu, another state is
// set, the file is loaded with the pref interpreter, and the tables must
// hold the first state again, byte for byte.

#include "looks_fixture.h"

#include "game/macro_menu.h"
#include "game/option_menus.h"
#include "game/visuals_menu.h"
#include "state/window_flags.h"

namespace {

// Gives each test an empty macro table and empty keymaps, and snapshot functions that copy the
// live globals into plain values. A snapshot must own its data, since the tests overwrite or
// release the originals between the dump and the load.
class PrefReadBack : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        set_up_macro_table();
        clear_keymaps();
        // Macro and keymap files give an action on one line and the key that takes it on a later
        // one. Clearing the pending action keeps text from an earlier load out of this test.
        pref_pending_action.fill(0);
    }
    void TearDown() override {
        free_macro_table();
        LooksTest::TearDown();
    }
    static void clear_keymaps() {
        for (auto& set : keymap_actions)
            for (char*& a : set) {
                string_release(a);
                // Null stands for a key without a keymap; it also keeps a released pointer from
                // being released again.
                a = nullptr;
            }
    }
    // Returns the interpreter's result, which the tests expect to be 0.
    int load(const std::string& name) { return load_pref_file_from_path((user_dir + "/" + name).c_str()); }

    struct settings {
        std::array<uint8_t, OPTION_COUNT> options{};
        std::array<uint32_t, SETTINGS_WINDOW_COUNT> windows{};
        uint8_t delay = 0, warn = 0, tall = 0, fit = 0;
        int16_t autosave = 0, y = 0, x = 0;
    };
    static settings current_settings() {
        settings s;
        // The copies run over the whole source array, so the arrays in settings must be at least
        // as long as those in player_settings.
        std::copy(std::begin(player_settings.options), std::end(player_settings.options), s.options.begin());
        std::copy(std::begin(player_settings.window_flags), std::end(player_settings.window_flags), s.windows.begin());
        s.delay = player_settings.delay_factor;
        s.warn = player_settings.hitpoint_warn;
        s.autosave = autosave_frequency;
        s.tall = more_tall_display;
        s.fit = map_display_precise_fit;
        s.y = clear_y;
        s.x = clear_x;
        return s;
    }

    struct macro_table {
        std::vector<std::pair<std::string, std::string>> macros;
        std::array<std::array<std::string, KEYMAP_KEYS>, KEYMAP_SET_COUNT> keymaps;
        // Compares the macros in table order, so a load that restored the same macros in another
        // order would fail.
        bool operator==(const macro_table&) const = default;
    };
    static macro_table current_macros() {
        macro_table t;
        for (int i = 0; i < macro_count; i++) t.macros.emplace_back(macro_triggers[i], macro_actions[i]);
        // The "=" in front keeps a keymap with an empty action apart from a key that has none.
        for (int s = 0; s < KEYMAP_SET_COUNT; s++)
            for (int k = 0; k < KEYMAP_KEYS; k++)
                t.keymaps[s][k] = keymap_actions[s][k] ? std::string("=") + keymap_actions[s][k] : "<none>";
        return t;
    }

    // Every look of every record, as bytes.
    static std::vector<uint8_t> current_looks() {
        // The bytes carry no record numbers, so two results can be compared only while size_limits
        // stays the same.
        std::vector<uint8_t> v;
        for (int i = 0; i < size_limits.monster_races; i++) v.insert(v.end(), {monster_kind_list[i].attr, monster_kind_list[i].char_});
        for (int i = 0; i < size_limits.object_kinds; i++) v.insert(v.end(), {object_kind_list[i].attr, object_kind_list[i].char_});
        for (int i = 0; i < size_limits.flavors; i++) v.insert(v.end(), {flavor_list[i].attr, flavor_list[i].char_});
        for (int i = 0; i < size_limits.features; i++) {
            const feature_type& f = feature_list[i];
            // Of the flags only the torch-only bit is taken, turned into 0 or 1. The cast is
            // needed because a braced list does not allow narrowing to uint8_t.
            v.insert(v.end(), {f.attr, f.char_, f.torch_attr, f.torch_char, f.dim_attr, f.dim_char,
                               static_cast<uint8_t>((f.flags & TF_TORCH_ONLY) ? 1 : 0)});
        }
        for (const auto& row : projection_graphics)
            for (const glyph_pair& g : row) v.insert(v.end(), {g.attr, g.chr});
        return v;
    }
};

// Starts at the given index and passes over slots without a name. There is no upper bound, so a
// named record must exist at or after that index; the three searches below rely on the same thing.
int first_named_race(int from) {
    while (monster_kind_list[from].name == 0) from++;
    return from;
}
int first_named_kind(int from) {
    while (object_kind_list[from].name == 0) from++;
    return from;
}
// The feature must also be its own mimic, not one that points to another feature.
int first_own_feature(int from) {
    while (feature_list[from].name == 0 || feature_list[from].mimic != from) from++;
    return from;
}
// A usable flavor needs both a text and a tval.
int first_flavor(int from) {
    while (flavor_list[from].text == 0 || flavor_list[from].tval == 0) from++;
    return from;
}

}  // namespace

TEST_F(PrefReadBack, OptionsWindowsAndScreenSettings) {
    // Options 0, 3, 6 and so on are on for the dump. The second state is the exact opposite, so an
    // option the file failed to restore shows up.
    for (int i = 0; i < OPTION_COUNT; i++) player_settings.options[i] = static_cast<uint8_t>(i % 3 == 0);
    // Window w gets the single flag w % 11, so window 2 has flag 2. Window 5 gets none, which
    // tests that an empty window is dumped too.
    for (int w = 2; w < SETTINGS_WINDOW_COUNT; w++) player_settings.window_flags[w] = w == 5 ? 0 : 1u << (w % 11);
    player_settings.delay_factor = 30;
    player_settings.hitpoint_warn = 9;
    autosave_frequency = 2500;
    more_tall_display = 1;
    map_display_precise_fit = 1;
    clear_y = 5;
    clear_x = 16;
    const settings dumped_state = current_settings();
    load_keys("Sopts.prf\\r\\e\\e");
    options_main_menu();
    const std::string file = user_file("opts.prf");
    EXPECT_NE(file.find("\n# Hitpoint warning (x10%)\nH:9\n"), std::string::npos) << file;
    // Window 5 has no flag to list, so it needs a line of its own that clears it; without that,
    // the flag set on it before the load would stay.
    EXPECT_NE(file.find("\n# Window 'Win-4', No display flags\nW:5:-1:0\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\n# Window 'Win-1', Flag 'Display character sheet'\nW:2:2:1\n"), std::string::npos) << file;

    for (int i = 0; i < OPTION_COUNT; i++) player_settings.options[i] = static_cast<uint8_t>(i % 3 != 0);
    for (int w = 2; w < SETTINGS_WINDOW_COUNT; w++) player_settings.window_flags[w] = 1u << 6;
    player_settings.delay_factor = 3;
    player_settings.hitpoint_warn = 2;
    autosave_frequency = 50;
    more_tall_display = map_display_precise_fit = 0;
    clear_y = 2;
    clear_x = 4;
    const settings other = current_settings();
    ASSERT_EQ(load("opts.prf"), 0);
    // Starts from the dumped state and takes back from the second state just the options the file
    // must not touch.
    settings expected = dumped_state;
    // Birth options are fixed after creation, and slots without a name are
    // no options: the file leaves them alone.
    for (int i = 0; i < OPTION_COUNT; i++)
        if (i >= BIRTH_OPTION_FIRST || !option_is_named(i)) expected.options[i] = other.options[i];
    const settings read = current_settings();
    EXPECT_EQ(read.options, expected.options);
    EXPECT_EQ(read.windows, expected.windows);
    EXPECT_EQ(read.delay, 30);
    EXPECT_EQ(read.warn, 9);
    EXPECT_EQ(read.autosave, 2500);
    EXPECT_EQ(read.tall, 1);
    EXPECT_EQ(read.fit, 1);
    EXPECT_EQ(read.y, 5);
    EXPECT_EQ(read.x, 16);
}

TEST_F(PrefReadBack, MacrosAndKeymapsOfBothSets) {
    const std::string f1 = "\x1F" "x3B";
    const std::string high = "\x1F\xE9";
    // The literal is split because a hex escape takes in as many hex digits as follow: unsplit,
    // the 1 would become part of \x1B. In the file these bytes are written \e, 1 and ^A.
    ASSERT_EQ(define_macro(f1.c_str(), "\x1B" "1\x01"), MACRO_DEFINED);
    ASSERT_EQ(define_macro(high.c_str(), "\xE9"), MACRO_DEFINED);
    ASSERT_EQ(define_macro("[eacute]", "[Eacute]"), MACRO_DEFINED);  // brackets that a line would turn into names
    load_keys("5q\\e2m.prf\\r\\e\\e");  // a removed macro: it types its own trigger
    macro_keymap_menu();
    // The three macros defined above and the one for q, which stays in the table with itself as
    // its action.
    ASSERT_EQ(macro_count, 4);
    const std::string file = user_file("m.prf");
    EXPECT_NE(file.find("\nA:\\e1^A\nP:^_x3B\n\nA:\\xE9\nP:^_\\xE9\n\n"), std::string::npos) << file;

    // One byte above 127, the character that separates the fields of a pref line, and a slash.
    for (const char* key : {"\xE9", ":", "/"}) {
        // Where char is signed, 0xE9 would be negative and index before the array.
        const uint8_t k = static_cast<uint8_t>(key[0]);
        // SetUp left these slots null, so no string is lost here. The two sets get different
        // actions, so mixing them up on dump or load would show.
        keymap_actions[0][k] = string_duplicate((std::string("zero ") + key).c_str());
        keymap_actions[1][k] = string_duplicate((std::string("\x1B" "one:") + key).c_str());
    }
    load_keys("6k0.prf\\r\\e\\e");
    macro_keymap_menu();
    // The menu dumps the keymap set now in use: set 0 went to k0.prf, and this option switches to
    // set 1 for k1.prf.
    set_option(option_id::rogue_like_commands, true);
    load_keys("6k1.prf\\r\\e\\e");
    macro_keymap_menu();
    // Set 1, then the colon as the key itself, right after the separator.
    EXPECT_NE(user_file("k1.prf").find("\nC:1::\n"), std::string::npos);
    const macro_table dumped_state = current_macros();

    // The triggers stay, so the load has to replace the actions of existing macros. Adding them
    // again would change the count and fail the comparison.
    for (int i = 0; i < macro_count; i++) {
        string_release(macro_actions[i]);
        macro_actions[i] = string_duplicate("other");
    }
    // Only keys that have a keymap are changed; the rest stay null, as in the snapshot.
    for (auto& set : keymap_actions)
        for (char*& a : set)
            if (a) {
                string_release(a);
                a = string_duplicate("other");
            }
    ASSERT_EQ(load("m.prf"), 0);
    ASSERT_EQ(load("k0.prf"), 0);
    ASSERT_EQ(load("k1.prf"), 0);
    EXPECT_TRUE(current_macros() == dumped_state);
    EXPECT_EQ(pref_keymap_line(0, 0), "");  // key 0 has no text a line could decode
}

TEST_F(PrefReadBack, AnActionTooLongForALineIsLeftOutAndTheRestLoads) {
    // Each of the 1020 bytes is written as the four characters \xE9, so the action would take 4080
    // characters on its line.
    ASSERT_EQ(define_macro("a", std::string(1020, '\xE9').c_str()), MACRO_DEFINED);
    ASSERT_EQ(define_macro("b", "fine"), MACRO_DEFINED);
    load_keys("2m.prf\\r\\e\\e\\e");
    macro_keymap_menu();
    const std::vector<std::string> shown = logged_so_far();
    // Stops here when there are fewer than two messages, because size() - 2 is unsigned and would
    // wrap round.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "Macros saved in the \"" + user_dir + "\" directory.");
    EXPECT_EQ(shown.back(), "Left out 1 entries too long for a pref line.");
    // Starts again from an empty table, so the single macro found afterwards can only have come
    // from the file.
    set_up_macro_table();
    ASSERT_EQ(load("m.prf"), 0);
    ASSERT_EQ(macro_count, 1);
    EXPECT_STREQ(macro_triggers[0], "b");
    EXPECT_STREQ(macro_actions[0], "fine");
}

TEST_F(PrefReadBack, AllFiveKindsOfLooks) {
    restore_default_visuals();
    // A bit-7 colour, and a colour whose letter is now a digit.
    color_table[3].letter = '7';
    const int race = first_named_race(1);
    // Decimal 132, as the R line below shows: colour and character are dumped as plain numbers, so
    // a high bit or an unprintable character needs no escape.
    monster_kind_list[race].attr = 0x84;
    monster_kind_list[race].char_ = 200;
    const int kind = first_named_kind(1);
    object_kind_list[kind].attr = 3;
    // Written as 58, so the character cannot be mistaken for a field separator.
    object_kind_list[kind].char_ = ':';
    const int feature = first_own_feature(1);
    feature_type& f = feature_list[feature];
    f.attr = 3;
    f.char_ = 0xB0;
    f.torch_attr = 0x85;
    f.torch_char = '/';
    f.dim_attr = 12;
    f.dim_char = 7;
    f.flags |= TF_TORCH_ONLY;
    const int flavor = first_flavor(1);
    flavor_list[flavor].attr = 0x8B;
    flavor_list[flavor].char_ = 0xE9;
    // Every row gets the same five glyphs, and then rows 7 and 200 are made to differ in one glyph
    // each. Rows equal to row 0 have no line of their own, so the dump should name just these
    // exceptions.
    projection_graphics.fill({{{1, '|'}, {2, '-'}, {3, '/'}, {4, '\\'}, {5, '*'}}});
    projection_graphics[7][LOOK_BALL] = {0, '#'};
    projection_graphics[200][LOOK_VERTICAL] = {0x81, 255};
    // One key for each kind of look; all five dumps end up in the same file.
    for (char k : {'6', '7', '8', '9', '0'}) visuals_menu(k);
    const std::vector<uint8_t> dumped_state = current_looks();
    const std::string file = user_file("scrn_tmp.prf");
    EXPECT_NE(file.find("\nR:" + std::to_string(race) + ":132:200\n"), std::string::npos);
    EXPECT_NE(file.find("\nK:" + std::to_string(kind) + ":3:58\n"), std::string::npos);
    // Colour and character pairs: '|' is 124, '-' is 45, '/' is 47, '\' is 92, and the changed
    // ball glyph '#' is 35 with colour 0.
    EXPECT_NE(file.find("\nS:7:1/124:2/45:3/47:4/92:0/35\n"), std::string::npos);
    EXPECT_EQ(file.find("\nS:8:"), std::string::npos);  // equal to row 0
    EXPECT_NE(file.find("# Default set of projection graphics, used in all cases not specified below\nS:0:"),
              std::string::npos);

    // Other looks, another torch-only feature; a reset, then the file.
    for (int i = 0; i < size_limits.monster_races; i++) monster_kind_list[i].attr = 9;
    for (int i = 0; i < size_limits.object_kinds; i++) object_kind_list[i].char_ = '?';
    // Sets the bit on every feature, so the test also catches a bit that should be gone and is
    // not.
    for (int i = 0; i < size_limits.features; i++) feature_list[i].flags |= TF_TORCH_ONLY;
    // Row 8 and its like have no line, so after this they can regain their glyphs only through the
    // default row.
    projection_graphics = {};
    restore_default_visuals();
    ASSERT_EQ(load("scrn_tmp.prf"), 0);
    EXPECT_TRUE(current_looks() == dumped_state);
    EXPECT_TRUE(feature_list[feature].flags & TF_TORCH_ONLY);
    // The next feature after the chosen one must have lost the bit, so the check above does not
    // pass merely because every feature still carries it.
    EXPECT_FALSE(feature_list[first_own_feature(feature + 1)].flags & TF_TORCH_ONLY);
}
