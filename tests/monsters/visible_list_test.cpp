// The visible-monster list drawn into a test window 2: the heading, one line
// per race with its count, symbol and colour, the columns, narrow windows,
// the dream line, and the list as the sub-window refresh draws it.
#include "monsters/visible_list.h"

#include <string>
#include <vector>

#include "core/terminal.h"
#include "ui/text_output.h"
#include "monster_fixture.h"
#include "objects/creation.h"
#include "objects/nearby_objects.h"
#include "objects/objects_fixture.h"
#include "objects/piles.h"
#include "test_window.h"
#include "player/pending_updates.h"
#include "state/window_flags.h"

using namespace monster_test_flags;

namespace {

class VisibleListTest : public monster_test {
protected:
    test_window window;
    int next_grid = 0;

    void SetUp() override {
        monster_test::SetUp();
        race(1, "town rat", 'r', 0);
        finish_races();
        ASSERT_TRUE(make_level_from_picture(open_room(20, 60)));
        use_window(80, 24);
    }
    void TearDown() override {
        player_settings.window_flags[2] = 0;
        window.close();
        monster_test::TearDown();
    }
    void use_window(int width, int height) { window.open(width, height); }
    // A seen monster of the race on the next free grid.
    int see(int race_index, uint16_t status = 0, int visibility = 2) {
        const int n = next_grid++;
        const int slot = put(race_index, 1 + n / 58, 1 + n % 58, status);
        monster_list[slot].visibility = static_cast<uint8_t>(visibility);
        return slot;
    }
    std::string row(int r) const { return window.row(r); }
    uint8_t colour(int r, int c) const { return window.colour(r, c); }
    std::string all_rows() const {
        std::string s;
        for (int r = 0; r < window.window.height; r++) s += row(r) + "\n";
        return s;
    }
};

TEST_F(VisibleListTest, TheHeadingCountsAndOneLinePerRace) {
    race(20, "orc", 'o', 5).attr = 3;
    race(21, "kobold", 'k', 2).attr = 6;
    finish_races();
    show_visible_monsters(0, 0, false);
    EXPECT_EQ(row(0), "You see no monsters.");
    EXPECT_EQ(colour(0, 0), 2);

    see(21);
    show_visible_monsters(0, 0, false);
    EXPECT_EQ(row(0), "You can see 1 monster:");
    EXPECT_EQ(row(1), "k kobold");
    EXPECT_EQ(colour(1, 0), 6) << "the race's shown colour";

    see(20);
    see(20);
    see(20);
    // Not listed: a disguised mimic, a monster only sensed.
    see(20, monster_status.disguised);
    see(21, 0, 1);
    show_visible_monsters(0, 0, false);
    EXPECT_EQ(row(0), "You can see 4 monsters:");
    EXPECT_EQ(row(1), "o orc (x3)") << "by race index";
    EXPECT_EQ(row(2), "k kobold");
    EXPECT_EQ(row(3), "");
}

TEST_F(VisibleListTest, FiveColoursByDeathsUniquenessAndSightings) {
    race(20, "slayer", 'p', 5, UNIQUE);
    race(21, "killer", 'p', 5);
    race(22, "lord", 'p', 5, UNIQUE);
    race(23, "newcomer", 'p', 5);
    race(24, "old friend", 'p', 5);
    finish_races();
    monster_memory_list[20].deaths = 1;
    monster_memory_list[21].deaths = 2;
    monster_memory_list[23].sightings = 1;
    monster_memory_list[24].sightings = 2;
    for (int r = 20; r <= 24; r++) see(r);
    show_visible_monsters(0, 0, false);
    const int expected[] = {4, 12, 10, 14, 1};
    for (int i = 0; i < 5; i++) EXPECT_EQ(colour(1 + i, 2), expected[i]) << row(1 + i);
}

TEST_F(VisibleListTest, TheListFlowsIntoASecondColumnAndStops) {
    char name[8];
    for (int r = 0; r < 47; r++) {
        std::snprintf(name, sizeof name, "race%02d", r);
        race(20 + r, name, 'a', 5);
    }
    finish_races();
    for (int r = 0; r < 47; r++) see(20 + r);
    show_visible_monsters(0, 0, false);
    EXPECT_EQ(row(0), "You can see 47 monsters:");
    EXPECT_EQ(row(23).substr(0, 8), "a race22");
    // The 24th race goes to row 1 of the second column; the 47th would start a third.
    EXPECT_EQ(row(1), "a race00" + std::string(32, ' ') + "a race23");
    EXPECT_EQ(row(23), "a race22" + std::string(32, ' ') + "a race45");
    EXPECT_EQ(all_rows().find("race46"), std::string::npos);
}

TEST_F(VisibleListTest, NarrowAndTinyWindows) {
    race(20, "hill orc", 'o', 5);
    race(21, "cave orc", 'o', 5);
    finish_races();
    see(20);
    see(21);
    see(21);
    // A window under 20 columns has one column as wide as the window; names
    // are cut to three less.
    use_window(10, 3);
    show_visible_monsters(0, 0, false);
    EXPECT_EQ(row(0), "You can se");
    EXPECT_EQ(row(1), "o hill or");
    EXPECT_EQ(row(2), "o cave or");
    use_window(10, 2);
    show_visible_monsters(0, 0, false);
    EXPECT_EQ(row(1), "o hill or") << "the second race would start a column past the window";
    use_window(3, 5);
    show_visible_monsters(0, 0, false);
    EXPECT_EQ(row(0), "You");
    EXPECT_EQ(row(1), "o");
    EXPECT_EQ(row(2), "o");
    for (int w = 3; w <= 19; w++) {
        use_window(w, 4);
        show_visible_monsters(0, 0, false);
        EXPECT_EQ(row(1).substr(0, 1), "o") << w;
        EXPECT_LE(row(2).size(), static_cast<size_t>(w - 1)) << w;
    }
    // Below 2 rows or 3 columns nothing is drawn, not even the clearing.
    for (const auto& [w, h] : {std::pair{2, 10}, {40, 1}}) {
        use_window(w, h);
        put_text("x", 0, 0);
        show_visible_monsters(0, 0, false);
        EXPECT_EQ(row(0), "x") << w << "x" << h;
    }
}

TEST_F(VisibleListTest, TheDreamLineOnlyAtTheTopLeft) {
    race(20, "orc", 'o', 5);
    finish_races();
    see(20);
    player->counter_hallucinating = 10;
    put_text("old", 5, 0);
    show_visible_monsters(0, 0, true);
    EXPECT_EQ(row(0), "You can't believe what you are seeing!  It's like a dream!");
    EXPECT_EQ(colour(0, 0), 10);
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(5), "") << "the window was cleared first";
    // Anywhere else the list is drawn, and nothing is cleared.
    put_text("kept", 10, 0);
    show_visible_monsters(3, 0, false);
    EXPECT_EQ(row(3), "You can see 1 monster:");
    EXPECT_EQ(row(4), "o orc");
    EXPECT_EQ(row(10), "kept");
}

TEST_F(VisibleListTest, TheSubWindowRefreshDrawsTheList) {
    race(20, "orc", 'o', 5);
    finish_races();
    see(20);
    terminal_activate(terminal_windows[0]);
    player_settings.window_flags[2] = pending_window.visible_monsters;
    player->pending_window = pending_window.visible_monsters;
    refresh_subwindows();
    EXPECT_EQ(current_terminal, terminal_windows[0]);
    // The nearby objects (none here) follow at the top of the second column.
    EXPECT_EQ(row(0), "You can see 1 monster:" + std::string(18, ' ') + "You see no nearby objects.");
    EXPECT_EQ(row(1), "o orc");
    EXPECT_EQ(player->pending_window & (pending_window.visible_monsters | pending_window.nearby_objects), 0u);
}

// With the nearby-object list after it, on the shipped object kinds.
class VisibleAndNearbyTest : public VisibleListTest {
protected:
    std::vector<object_kind> kinds;
    void SetUp() override {
        load_shipped_objects();
        VisibleListTest::SetUp();
        kinds.assign(object_kind_list, object_kind_list + size_limits.object_kinds);
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.in_view;
    }
    void TearDown() override {
        std::copy(kinds.begin(), kinds.end(), object_kind_list);
        VisibleListTest::TearDown();
    }
    // A noticed rapier on the floor, drawn as '|'.
    static void drop_rapier(int y, int x) {
        const int k = find_kind_quietly(23, 3);
        ASSERT_GT(k, 0);
        object_kind_list[k].flavor = 0;
        object_kind_list[k].char_ = '|';
        object_entry o;
        fill_object_from_kind(&o, k);
        o.noticed = 1;
        ASSERT_GT(pile_object_at_grid(y, x, &o), 0);
    }
    // The row and column where a text begins in the window, or (-1, -1).
    std::pair<int, int> where(const std::string& text) const {
        for (int r = 0; r < window.window.height; r++) {
            const size_t at = row(r).find(text);
            if (at != std::string::npos) return {r, static_cast<int>(at)};
        }
        return {-1, -1};
    }
};

TEST_F(VisibleAndNearbyTest, TheNearbyObjectsFollowWhereTheMonstersLeftOff) {
    race(20, "orc", 'o', 5);
    race(21, "kobold", 'k', 2);
    finish_races();
    see(20);
    see(21);
    drop_rapier(10, 10);
    // A first column that leaves room for a second: the objects at its top.
    show_visible_monsters(0, 0, true);
    EXPECT_EQ(where("You can see 1 nearby object:"), std::pair(0, 40));
    EXPECT_EQ(row(1).substr(40), "| Rapier (1d6)");
    // One column of 30: four rows below the monsters when six are left.
    use_window(30, 12);
    show_visible_monsters(0, 0, true);
    EXPECT_EQ(where("You can see 1 nearby object:"), std::pair(6, 0));
    EXPECT_EQ(row(7), "| Rapier (1d6)");
    // Too few rows left: the next column, which a 30-wide window lacks.
    use_window(30, 8);
    show_visible_monsters(0, 0, true);
    EXPECT_EQ(where("nearby object"), std::pair(-1, -1));
    EXPECT_EQ(row(2), "k kobold");
    // From a second column of monsters (the first filled): four rows below.
    use_window(80, 24);
    char name[8];
    for (int r = 0; r < 26; r++) {
        std::snprintf(name, sizeof name, "race%02d", r);
        race(30 + r, name, 'a', 5);
    }
    finish_races();
    for (int r = 0; r < 26; r++) see(30 + r);
    show_visible_monsters(0, 0, true);
    EXPECT_EQ(row(0), "You can see 28 monsters:");
    // 28 races: 23 in the first column, 5 in the second (rows 1..5).
    EXPECT_EQ(where("You can see 1 nearby object:"), std::pair(9, 40));
    // Without the follow-on, no objects.
    show_visible_monsters(0, 0, false);
    EXPECT_EQ(where("nearby object"), std::pair(-1, -1));
}

std::vector<std::pair<int, std::string>> sent_to_row_0;

TEST_F(VisibleAndNearbyTest, AWindowWithBothListsIsDrawnOnceInTheObjectForm) {
    race(20, "orc", 'o', 5);
    finish_races();
    see(20);
    drop_rapier(10, 10);
    sent_to_row_0.clear();
    window.window.cells_via_cell_hook = 1;
    window.window.on_cells = [](int col, int r, int n, const uint8_t*, const uint8_t* chars, const uint8_t*,
                                const uint8_t*) {
        if (r == 0) sent_to_row_0.emplace_back(col, std::string(reinterpret_cast<const char*>(chars), static_cast<size_t>(n)));
        return 0;
    };
    window.window.on_request = [](term_request, int) { return 0; };
    window.window.on_cursor = [](int, int) { return 0; };
    terminal_activate(terminal_windows[0]);
    player_settings.window_flags[2] = pending_window.visible_monsters | pending_window.nearby_objects;
    player->pending_window = pending_window.visible_monsters | pending_window.nearby_objects;
    refresh_subwindows();
    EXPECT_EQ(row(0), "You can see 1 nearby object:" + std::string(12, ' ') + "You can see 1 monster:");
    EXPECT_EQ(row(1), "| Rapier (1d6)" + std::string(26, ' ') + "o orc");
    // The monster form, with its heading at the left, never reached the window.
    for (const auto& [col, text] : sent_to_row_0)
        EXPECT_FALSE(col == 0 && text.rfind("You can see 1 monster", 0) == 0) << text;
    EXPECT_FALSE(sent_to_row_0.empty());
}

}  // namespace
