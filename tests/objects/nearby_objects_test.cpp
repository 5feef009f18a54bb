// The nearby-object list in a sub-window: what is collected, the header,
// the columns, the symbols and where the monster list follows.

#include "objects_fixture.h"
#include "level_picture.h"

#include <cstring>

#include "core/terminal.h"
#include "display_support.h"
#include "objects/nearby_objects.h"
#include "state/object_visuals.h"
#include "player/pending_updates.h"
#include "state/window_flags.h"

namespace {

class nearby_test : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        ASSERT_TRUE(open_headless_display());
        std::vector<std::string> rows(12, "#" + std::string(60, '.') + "#");
        rows.front() = rows.back() = std::string(62, '#');
        rows[6][30] = '@';
        ASSERT_TRUE(make_level_from_picture(rows));
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.in_view;
        for (uint32_t& w : player_settings.window_flags) w = 0;
        saved_colors = tval_colors;
    }
    void TearDown() override {
        close_window();
        tval_colors = saved_colors;
        for (uint32_t& w : player_settings.window_flags) w = 0;
        close_dos_display();
        reset_color_table();
        objects_test::TearDown();
    }

    // Sub-window 2 of the size, showing the nearby objects.
    void open_window(int width, int height) {
        close_window();
        ASSERT_EQ(terminal_create(&side, width, height, 8), 0);
        side.initialised = 1;
        side.active = 1;
        terminal_windows[2] = &side;
        player_settings.window_flags[2] = pending_window.nearby_objects;
    }
    void close_window() {
        if (terminal_windows[2] != &side) return;
        terminal_windows[2] = nullptr;
        terminal_destroy(&side);
        side = term_window{};
    }
    void refresh() {
        player->pending_window = pending_window.nearby_objects;
        refresh_subwindows();
    }
    std::string row(int r) const {
        std::string s;
        for (int x = 0; x < side.width; ++x) {
            const uint8_t c = side.written_grid->char_rows[r][x];
            s += c ? static_cast<char>(c) : ' ';
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // The first column of a row, trailing blanks cut (the monster list may follow in the second).
    std::string first_column(int r) const {
        std::string s = row(r).substr(0, 40);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // Where the visible-monster list (of no monsters here) was drawn, or false.
    bool monster_list_at(int* r, int* c) const {
        for (int y = 0; y < side.height; y++) {
            const size_t at = row(y).find("You see no monsters.");
            if (at == std::string::npos) continue;
            *r = y;
            *c = static_cast<int>(at);
            return true;
        }
        return false;
    }
    bool monster_list_drawn() const {
        int r = 0, c = 0;
        return monster_list_at(&r, &c);
    }
    uint8_t cell(int r, int c) const { return side.written_grid->char_rows[r][c]; }
    uint8_t colour(int r, int c) const { return side.written_grid->color_rows[r][c]; }

    // A noticed object on the floor.
    int16_t drop(int k, int y, int x) {
        object_entry o = make(k);
        o.noticed = 1;
        const int16_t i = pile_object_at_grid(y, x, &o);
        EXPECT_GT(i, 0);
        return i;
    }
    // Gives the kind a look of its own.
    static void look(int k, uint8_t attr, uint8_t ch) {
        kind_record(k).attr = attr;
        kind_record(k).char_ = ch;
        kind_record(k).flavor = 0;
    }

    term_window side{};
    std::array<uint8_t, TVAL_COLOR_COUNT> saved_colors{};
};

TEST_F(nearby_test, ColumnWidths) {
    struct width_case {
        int width, column;
    };
    const width_case cases[] = {{80, 40}, {100, 33}, {59, 59}, {60, 30}, {20, 20}, {19, 19}, {3, 3}, {140, 35}};
    for (const width_case& c : cases) EXPECT_EQ(subwindow_column_width(c.width), c.column) << c.width;
}

TEST_F(nearby_test, HeaderNamesSymbolsAndColours) {
    open_window(80, 24);
    const int sword = kind(23, 3);
    look(sword, 12, '|');
    tval_colors[23] = 6;
    drop(sword, 3, 3);
    refresh();
    EXPECT_EQ(first_column(0), "You can see 1 nearby object:");
    EXPECT_EQ(colour(0, 0), 1);
    EXPECT_EQ(row(1), "| Rapier (1d6)");
    EXPECT_EQ(colour(1, 0), 12);
    EXPECT_EQ(colour(1, 2), 6);

    // Sorted by type, highest first; the map symbol of an unaware flavored
    // potion is its flavor's, its name without the flavor word.
    const int potion = kind(75, 0);
    kind_record(potion).flavor = 102;  // "Amber"
    kind_record(potion).memory = 0;
    flavor_list[102].attr = 3;
    flavor_list[102].char_ = '!';
    drop(potion, 4, 4);
    refresh();
    EXPECT_EQ(first_column(0), "You can see 2 nearby objects:");
    EXPECT_EQ(row(1), "! Potion");
    EXPECT_EQ(colour(1, 0), 3);
    EXPECT_EQ(row(2), "| Rapier (1d6)");
    EXPECT_EQ(row(3), "");

    // An aware scroll shows its kind's look; an unaware one its flavor's.
    const int scroll = kind(70, 1);
    kind_record(scroll).attr = 5;
    kind_record(scroll).char_ = '?';
    kind_record(scroll).flavor = 140;
    flavor_list[140].attr = 7;
    flavor_list[140].char_ = '~';
    drop(scroll, 5, 5);
    refresh();
    EXPECT_EQ(cell(2, 0), '~');
    EXPECT_EQ(colour(2, 0), 7);
    set_aware(scroll, true);
    refresh();
    EXPECT_EQ(cell(2, 0), '?');
    EXPECT_EQ(colour(2, 0), 5);
    EXPECT_EQ(row(2).substr(0, 4), "? Sc") << row(2);
}

TEST_F(nearby_test, OnlyNoticedFloorObjectsInView) {
    open_window(80, 24);
    const int sword = kind(23, 3);
    look(sword, 1, '|');
    drop(sword, 2, 2);
    object_list[drop(sword, 2, 3)].noticed = 0;
    cave_info[2][4] &= static_cast<uint16_t>(~cave_flags.in_view);
    drop(sword, 2, 4);
    // A monster's object, and one loaded into a trap, lie on no floor.
    object_list[drop(sword, 2, 5)].holder = 3;
    object_list[drop(sword, 2, 6)].holder = -1;
    refresh();
    EXPECT_EQ(first_column(0), "You can see 1 nearby object:");
    EXPECT_EQ(row(2), "");
}

TEST_F(nearby_test, ColumnsFlowAndStop) {
    open_window(80, 24);
    const int sword = kind(23, 3);
    look(sword, 1, '|');
    for (int i = 0; i < 50; i++) drop(sword, 1 + i / 60, 1 + i % 60);
    refresh();
    EXPECT_EQ(row(0), "You can see 50 nearby objects:");
    // 23 in the first column, the 24th at the top of the second.
    const std::string entry = "| Rapier (1d6)";
    EXPECT_EQ(row(23), entry + std::string(40 - entry.size(), ' ') + entry);
    EXPECT_EQ(row(1).substr(40), "| Rapier (1d6)");
    // No third column: column 80 is past 80 - 20.
    EXPECT_FALSE(monster_list_drawn());
    // A name is cut to the column less 3.
    open_window(24, 10);
    refresh();
    EXPECT_EQ(row(1), "| Rapier (1d6)");
    open_window(13, 10);
    refresh();
    EXPECT_EQ(row(1), "| Rapier (1d");
}

TEST_F(nearby_test, ARefreshWithNothingChangedSendsNoCells) {
    open_window(80, 24);
    static long sent = 0;
    side.cells_via_cell_hook = 1;
    side.on_cells = [](int, int, int n, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) {
        sent += n;
        return 0;
    };
    side.on_request = [](term_request, int) { return 0; };
    side.on_cursor = [](int, int) { return 0; };
    const int sword = kind(23, 3);
    look(sword, 1, '|');
    for (int i = 0; i < 30; i++) drop(sword, 3, 1 + i);
    refresh();
    EXPECT_GT(sent, 0);
    sent = 0;
    refresh();
    EXPECT_EQ(sent, 0);
    // One object fewer: only the cells of its row change.
    remove_object_by_index(grid_pile_index[3][1]);
    refresh();
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 80);
}

TEST_F(nearby_test, WhereTheMonsterListFollows) {
    open_window(80, 24);
    refresh();
    EXPECT_EQ(first_column(0), "You see no nearby objects.");
    EXPECT_EQ(colour(0, 0), 2);
    int at_row = -1, at_column = -1;
    EXPECT_TRUE(monster_list_at(&at_row, &at_column));
    EXPECT_EQ(at_row, 0);
    EXPECT_EQ(at_column, 40);

    // One column of 30: below the last row, when 6 rows are left.
    const int sword = kind(23, 3);
    look(sword, 1, '|');
    drop(sword, 2, 2);
    drop(sword, 2, 3);
    open_window(30, 12);
    refresh();
    EXPECT_TRUE(monster_list_at(&at_row, &at_column));
    EXPECT_EQ(at_row, 6);
    EXPECT_EQ(at_column, 0);
    // Too few rows left: the next column, which a 30-wide window lacks.
    open_window(30, 8);
    refresh();
    EXPECT_FALSE(monster_list_drawn());
    // Without the follow-on nothing more is drawn.
    open_window(80, 24);
    terminal_activate(&side);
    show_nearby_objects(0, 0, false);
    terminal_activate(terminal_windows[0]);
    EXPECT_EQ(row(0), "You can see 2 nearby objects:");
    EXPECT_FALSE(monster_list_drawn());
}

TEST_F(nearby_test, TheDreamLine) {
    open_window(80, 24);
    const int sword = kind(23, 3);
    look(sword, 1, '|');
    drop(sword, 2, 2);
    player->counter_hallucinating = 10;
    refresh();
    EXPECT_EQ(row(0), "You can't believe what you are seeing!  It's like a dream!");
    EXPECT_EQ(colour(0, 0), 10);
    EXPECT_EQ(row(1), "");
    EXPECT_FALSE(monster_list_drawn());
    // Elsewhere than the top left the list is drawn as ever (the name as
    // the hallucinating player names it).
    terminal_activate(&side);
    show_nearby_objects(5, 0, false);
    terminal_activate(terminal_windows[0]);
    EXPECT_EQ(row(0), "You can't believe what you are seeing!  It's like a dream!");
    EXPECT_EQ(row(5), "You can see 1 nearby object:");
    EXPECT_EQ(cell(6, 0), '|');
    EXPECT_NE(row(6), "|");
    player->counter_hallucinating = 0;
}

TEST_F(nearby_test, NarrowWindows) {
    const int sword = kind(23, 3);
    look(sword, 1, '|');
    drop(sword, 2, 2);
    drop(sword, 2, 3);
    for (int width = 3; width <= 19; width++) {
        open_window(width, 3);
        refresh();
        EXPECT_EQ(cell(1, 0), '|') << width;
        EXPECT_EQ(cell(2, 0), '|') << width;
        std::string shown = "| " + std::string("Rapier (1d6)").substr(0, static_cast<size_t>(width - 3));
        while (shown.back() == ' ') shown.pop_back();
        EXPECT_EQ(row(1), shown) << width;
    }
    // Two rows, three columns: the header's first letters and one symbol.
    open_window(3, 2);
    refresh();
    EXPECT_EQ(row(0), "You");
    EXPECT_EQ(row(1), "|");
    // Smaller windows get nothing.
    open_window(2, 5);
    refresh();
    EXPECT_EQ(row(0), "");
    open_window(10, 1);
    refresh();
    EXPECT_EQ(row(0), "");
}

}  // namespace
