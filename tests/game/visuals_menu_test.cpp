// The visuals menu on the shipped data: which records the editors step to,
// the colour and character keys, the feature editor's torch-only key, and
// the screenshot's one dump.

#include "game/visuals_menu.h"

#include "looks_fixture.h"

#include "magic/projection_kinds.h"

namespace {

class VisualsMenuTest : public LooksTest {
protected:
    static bool race_named(int i) { return monster_kind_list[i].name != 0; }
    static bool kind_editable(int i) { return object_kind_list[i].name != 0 && object_kind_list[i].flavor == 0; }
    static bool feature_editable(int i) { return feature_list[i].name != 0 && feature_list[i].mimic == i; }
    static bool spell_named(int i) { return projection_names[i][0] != '\0'; }

    // The number after "<label> = " on row 18 of each dump.
    static std::vector<int> indexes(const std::vector<std::vector<std::string>>& dumps, const std::string& label) {
        std::vector<int> out;
        for (const auto& d : dumps) {
            if (d.size() <= 18 || d[18].rfind("     " + label + " = ", 0) != 0) continue;
            out.push_back(std::stoi(d[18].substr(5 + label.size() + 3)));
        }
        return out;
    }
    std::vector<int> step(const std::string& keys, const std::string& label) {
        return indexes(dumps_while(keys, [] { visuals_menu(0); }), label);
    }
};

}  // namespace

TEST_F(VisualsMenuTest, EditorsStepOverRecordsTheyDoNotEdit) {
    const int races = size_limits.monster_races;
    int last = races - 1;
    while (last > 0 && !race_named(last)) last--;
    int first = 1;
    while (first < races && !race_named(first)) first++;
    ASSERT_GT(last, first);
    // Past the last race with a name the index wraps to 0, then to the first named race.
    EXPECT_EQ(step("1^N" + std::to_string(last) + "\\r{dump}n{dump}n{dump}\\e\\e", "Monster"),
              (std::vector<int>{last, 0, first}));

    // Objects: a run of flavored kinds (their flavor is edited instead) is passed over.
    assign_all_flavors();
    const int kinds = size_limits.object_kinds;
    auto next_named = [kinds](int i) {
        do i++;
        while (i < kinds && object_kind_list[i].name == 0);
        return i;
    };
    int before = -1;
    for (int i = 1; i < kinds && before < 0; i++)
        if (kind_editable(i) && next_named(i) < kinds && object_kind_list[next_named(i)].flavor != 0) before = i;
    ASSERT_GT(before, 0);
    int after = before + 1;
    while (!kind_editable(after)) after = (after + 1) % kinds;
    ASSERT_GT(after, next_named(before));
    EXPECT_EQ(step("2^N" + std::to_string(before) + "\\r{dump}n{dump}N{dump}\\e\\e", "Object"),
              (std::vector<int>{before, after, before}));

    // Features that take another's look are passed over.
    int plain = -1;
    for (int i = 1; i + 1 < size_limits.features && plain < 0; i++)
        if (feature_editable(i) && feature_list[i + 1].name != 0 && feature_list[i + 1].mimic != i + 1) plain = i;
    ASSERT_GT(plain, 0);
    int next = plain + 1;
    while (!feature_editable(next)) next = (next + 1) % size_limits.features;
    EXPECT_EQ(step("3{dump}^N" + std::to_string(plain) + "\\r{dump}n{dump}N{dump}\\e\\e", "Terrain"),
              (std::vector<int>{1, plain, next, plain}));

    // Spell projections 1..70 pass over the unnamed indices.
    int gap = -1;
    for (int i = 2; i <= 70 && gap < 0; i++)
        if (!spell_named(i) && spell_named(i - 1)) gap = i;
    ASSERT_GT(gap, 0);
    int named = gap;
    while (!spell_named(named)) named = named % 70 + 1;
    EXPECT_EQ(step("5{dump}^N" + std::to_string(gap - 1) + "\\r{dump}n{dump}N{dump}\\e\\e", "Spell index"),
              (std::vector<int>{1, gap - 1, named, gap - 1}));
    // Below 1 comes the last named index up to 70.
    int top = 70;
    while (!spell_named(top)) top--;
    EXPECT_EQ(step("5N{dump}n{dump}\\e\\e", "Spell index"), (std::vector<int>{top, 1}));
}

TEST_F(VisualsMenuTest, ColourAndCharacterKeysWrapAndEscapeChangesNothing) {
    int race = 1;
    while (!race_named(race)) race++;
    monster_kind& r = monster_kind_list[race];
    const std::string jump = "1^N" + std::to_string(race) + "\\r";
    // 15 is the largest colour of the 16-colour display.
    load_keys(jump + "^A15\\ra^C0\\rC\\e\\e");
    visuals_menu(0);
    EXPECT_EQ(r.attr, 0);
    EXPECT_EQ(r.char_, 255);

    load_keys(jump + "A\\e\\e");
    visuals_menu(0);
    EXPECT_EQ(r.attr, 15);

    // Escape at the number questions keeps the look.
    r.attr = 7;
    r.char_ = 'x';
    const auto d = dumps_while(jump + "^A\\e^C\\e^N\\e{dump}\\e\\e", [] { visuals_menu(0); });
    EXPECT_EQ(r.attr, 7);
    EXPECT_EQ(r.char_, 'x');
    EXPECT_EQ(indexes(d, "Monster"), (std::vector<int>{race}));
}

TEST_F(VisualsMenuTest, TorchOnlyKeyMarksTheFeaturesChanged) {
    const auto d = dumps_while("{dump}3!{dump}\\e{dump}\\e", [] { visuals_menu(0); });
    ASSERT_EQ(d.size(), 3u);
    ASSERT_GE(d[0].size(), 100u);
    // Row 7 of the menu: "(8) Dump feature attr/chars" at column 45, white, then yellow.
    EXPECT_EQ(d[0][7].substr(45), "(8) Dump feature attr/chars");
    EXPECT_EQ(d[0][50 + 7].substr(45, 3), "www");
    EXPECT_EQ(d[2][50 + 7].substr(45, 3), "yyy");
    EXPECT_EQ(d[2][50 + 6].substr(45, 3), "www");
    EXPECT_TRUE(feature_list[1].flags & TF_TORCH_ONLY);
    EXPECT_EQ(d[1][23].substr(27), "(bright under torch light only)");
    EXPECT_EQ(d[1][50 + 23].substr(27, 6), "WWWWWW");
}

TEST_F(VisualsMenuTest, ScreenshotDigitWritesOneSectionSilentlyAndRedraws) {
    put_text("marker", 30, 0);
    visuals_menu('8');
    const std::string file = user_file("scrn_tmp.prf");
    EXPECT_EQ(file.rfind("### (Automatic deletion marker) ### begin Feature attr/char definitions\n", 0), 0u) << file;
    EXPECT_EQ(file.find("begin", 60), std::string::npos);
    EXPECT_NE(file.find("\nF:1:"), std::string::npos);
    EXPECT_TRUE(logged_so_far().empty());
    EXPECT_EQ(row_text(30), "");  // the screen came back redrawn, not as saved
}

// The spell editor's preview at the window's right: only the selected line
// shows its character, the ball always; colour 0 is the kind's own colour.
TEST_F(VisualsMenuTest, SpellPreviewShowsTheSelectedLineAndTheBall) {
    projection_graphics[1] = {{{0, '|'}, {4, '-'}, {5, '/'}, {6, '\\'}, {13, '*'}}};
    const std::string letters = "dwsorgbuDWvyRGBU";
    const char own = letters[projection_colour(1) & 15];
    const auto d = dumps_while("5{dump}6{dump}\\e\\e", [] { visuals_menu(0); });
    ASSERT_EQ(d.size(), 2u);
    ASSERT_GE(d[0].size(), 100u);
    for (int y = 16; y <= 19; y++) {
        EXPECT_EQ(d[0][y][74], '|') << y;
        EXPECT_EQ(d[0][50 + y][74], own) << y;
        EXPECT_EQ(d[1][y].size() > 74 ? d[1][y][74] : ' ', ' ') << y;
    }
    EXPECT_EQ(d[0][22].substr(68, 4), "    ");
    EXPECT_EQ(d[1][22].substr(68, 4), "----");
    EXPECT_EQ(d[1][50 + 22].substr(68, 4), "rrrr");
    for (int y = 20; y <= 24; y++) EXPECT_EQ(d[0][y][74], '*') << y;
    EXPECT_EQ(d[0][22].substr(72, 5), "*****");
    EXPECT_EQ(d[0][50 + 22].substr(72, 5), "GGGGG");
    EXPECT_EQ(d[0][20].substr(10, 4), "vert");
    EXPECT_EQ(d[0][50 + 20].substr(10, 4), "BBBB");
    EXPECT_EQ(d[1][50 + 20].substr(30, 5), "BBBBB");  // "horiz" selected
}
