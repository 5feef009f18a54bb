// The list overlays of the pack, equipment and floor, the sub-window views,
// the slot descriptions and the window toggle.

#include <gtest/gtest.h>

#include "objects/item_prompt.h"
#include "objects/object_lists.h"
#include "objects/pack.h"
#include "pack_fixture.h"
#include "state/char_tables.h"

namespace {

// Both sub-windows start zeroed, so their initialised and written_grid fields tell TearDown which
// ones a test created. Tests register them in slots 2 and 3, the two cleared afterwards.
class ObjectListsTest : public pack_test {
protected:
    term_window sub{};
    term_window sub2{};
    // Slots and flags are cleared first so that no later step finds a window about to be
    // destroyed, and drawing returns to the main terminal before the sub-windows go.
    void TearDown() override {
        for (int i = 2; i <= 3; i++) {
            terminal_windows[i] = nullptr;
            player_settings.window_flags[i] = 0;
        }
        if (current_terminal != terminal_windows[0]) terminal_activate(terminal_windows[0]);
        if (sub.initialised || sub.written_grid) terminal_destroy(&sub);
        if (sub2.initialised || sub2.written_grid) terminal_destroy(&sub2);
        pack_test::TearDown();
    }
    // Trailing blanks are trimmed, so a blank row gives an empty string and the last character is
    // the last visible one.
    static std::string window_row(term_window& t, int y) {
        std::string s;
        for (int x = 0; x < t.width; ++x) s += static_cast<char>(t.written_grid->char_rows[y][x]);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    void open_sub(term_window& t, int slot, int width, uint32_t flags) {
        ASSERT_EQ(terminal_create(&t, width, 24, 16), 0);
        t.active = 1;
        terminal_windows[slot] = &t;
        player_settings.window_flags[slot] = flags;
    }
};

TEST_F(ObjectListsTest, EquipmentRowsWithSlotLabels) {
    set_option(option_id::show_labels, true);
    set_option(option_id::show_weights, false);
    // Rows close up over empty slots while letters follow the slot: 29 - 24 = 5 gives f, though
    // the torch is on row 2.
    place(24, known(tval.sword, 4));
    place(29, known(tval.light, 0));
    show_equip_list();
    EXPECT_EQ(row_text(1).substr(0, 19), "a) Wielding      : ");
    EXPECT_EQ(row_text(1).substr(19, 13), "a Short Sword");
    EXPECT_EQ(row_text(2).substr(0, 19), "f) Light source  : ");
    EXPECT_EQ(row_text(2).substr(19, 14), "a Wooden Torch");
    EXPECT_EQ(row_text(3), "");  // the closing blank row
    // The label colour follows what is known: light blue, white, light slate.
    inventory[24].knowledge |= object_knowledge.fully_known;
    inventory[29].knowledge = 0;
    // Awareness belongs to the kind, not to this torch, so it is cleared apart from the item's own
    // knowledge.
    set_aware(inventory[29].k_idx, false);
    show_equip_list();
    EXPECT_EQ(cell_color(1, 0), 14);
    EXPECT_EQ(cell_color(2, 0), 9);
}

TEST_F(ObjectListsTest, ShowAllListsReadyAmmunitionAndThePouchGap) {
    set_option(option_id::show_weights, false);
    set_option(option_id::show_labels, false);
    place(0, known(tval.food, 32, 3));
    place(37, known(tval.arrow, 2, 99));
    place(38, known(tval.arrow, 1, 51));
    // 99 + 51 = 150 arrows take two pack slots, and the [99] and [51] rows below depend on that
    // count.
    ASSERT_EQ(player->quiver_pack_slots, 2);
    item_filter_show_all = 1;
    show_pack_list();
    EXPECT_EQ(row_text(1).substr(0, 4), "a) 3");
    EXPECT_EQ(row_text(2), "");
    // The ammunition does not follow on from a: v and w are the letters of indices 21 and 22.
    EXPECT_EQ(row_text(3), "v) (Ready Ammunition) [99]");
    EXPECT_EQ(row_text(4), "w) (Ready Ammunition) [51]");
    EXPECT_EQ(cell_color(3, 3), 6);

    terminal_clear();
    show_equip_list();
    // Slots 24..35 are rows 1..12; the pouch without essences is a blank row.
    EXPECT_EQ(row_text(13), "");
    EXPECT_EQ(row_text(14).substr(0, 6), "1) 99 ");
    EXPECT_EQ(row_text(15).substr(0, 6), "2) 51 ");
    item_filter_show_all = 0;

    // Without show-all the empty slots go, but the empty pouch keeps its
    // blank row before the quiver.
    terminal_clear();
    show_equip_list();
    // No equipment is worn, so the pouch's blank moves up from row 13 to row 1.
    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(row_text(2).substr(0, 6), "1) 99 ");
    EXPECT_EQ(row_text(3).substr(0, 6), "2) 51 ");

    // Without show-all only what passes is listed; weights at the right.
    set_option(option_id::show_weights, true);
    terminal_clear();
    show_pack_list();
    const std::string row = row_text(1);
    EXPECT_NE(row.find(" lb"), std::string::npos) << row;
    EXPECT_EQ(row_text(2), "");
}

TEST_F(ObjectListsTest, FloorListLabelsByPosition) {
    set_option(option_id::show_weights, false);
    const int16_t a = on_floor(known(tval.food, 32, 2));
    const int16_t b = on_floor(known(tval.sword, 4));
    int16_t list[FLOOR_LIST_MAX];
    int count = 0;
    ASSERT_TRUE(scan_floor_items(list, &count, player->pos_y, player->pos_x, FLOOR_SCAN_TESTER | FLOOR_SCAN_NOTICED));
    ASSERT_EQ(count, 2);
    // Either pile order is accepted, because the labels below follow the position in the list.
    EXPECT_TRUE((list[0] == a && list[1] == b) || (list[0] == b && list[1] == a));
    show_floor_list(list, count, false, true);
    EXPECT_EQ(row_text(1).substr(0, 3), "a) ");
    EXPECT_EQ(row_text(2).substr(0, 3), "b) ");
    EXPECT_EQ(cell_color(1, 3), 2);  // dark: slate
    // Bit 4 stops after the first; a grid outside the level has none.
    EXPECT_TRUE(scan_floor_items(list, &count, player->pos_y, player->pos_x, FLOOR_SCAN_FIRST));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(scan_floor_items(list, &count, 200, 200, 0));
    // The scan before left 1 here, so 0 shows that a failed scan resets the count.
    EXPECT_EQ(count, 0);
}

TEST_F(ObjectListsTest, SlotDescriptions) {
    EXPECT_STREQ(describe_slot_short(32), "On arm");
    // With the slot empty the two functions differ: the short text names the arm, the use text
    // already assumes a weapon.
    EXPECT_STREQ(describe_slot_use(32), "also attacking with");
    place(32, known(tval.sword, 4));
    EXPECT_STREQ(describe_slot_short(32), "Second weapon");
    EXPECT_STREQ(describe_slot_use(32), "also attacking with");
    place(32, known(tval.shield, 2));
    EXPECT_STREQ(describe_slot_short(32), "On arm");
    EXPECT_STREQ(describe_slot_use(32), "wearing on your arm");
    player->shield_on_back = 1;
    EXPECT_STREQ(describe_slot_short(32), "On back");
    EXPECT_STREQ(describe_slot_use(32), "carrying on your back");
    // Negative values are not slots but stand for firing (-1) and throwing (-2).
    EXPECT_STREQ(describe_slot_use(-1), "firing");
    EXPECT_STREQ(describe_slot_use(-2), "throwing");
    EXPECT_STREQ(describe_slot_short(40), "In quiver");
    EXPECT_STREQ(describe_slot_short(3), "In pack");
    // Too heavy: the strength entry below the weight in pounds.
    object_entry heavy = known(tval.sword, 13);
    place(24, heavy);
    player->stat_table_index[STAT_STR] = 0;
    // Weights are in tenths of a pound, so the division gives whole pounds. The checks below mean
    // something only while this holds for the shipped sword and table.
    ASSERT_LT(stat_adj_weapon_weight[0], heavy.weight / 10);
    EXPECT_STREQ(describe_slot_short(24), "Just lifting");
    EXPECT_STREQ(describe_slot_use(24), "just lifting");
    player->stat_table_index[STAT_STR] = 37;
    EXPECT_STREQ(describe_slot_short(24), "Wielding");
}

TEST_F(ObjectListsTest, SubWindowWeightsAreCappedToTheirField) {
    set_option(option_id::show_weights, true);
    set_option(option_id::show_labels, true);
    // The weight field is the window width less 71. Width 76 leaves 5, so 123.4 is capped to 99.9;
    // 77 leaves 6, so 1234.5 becomes 999.9; 80 leaves 9, enough for 123.4 and its unit.
    struct weight_case {
        int width;
        int tenths;
        const char* shown;
    } table[] = {
        {76, 1234, "99.9"},     // field 5
        {77, 12345, "999.9"},   // field 6
        {77, 9999, "999.9"},    // its own weight
        {80, 1234, "123.4 lb"},  // field 9 with the unit
    };
    for (const weight_case& c : table) {
        SCOPED_TRACE(c.width);
        // The last round's grids must be freed before sub is zeroed, since zeroing drops the
        // pointers to them.
        if (sub.written_grid) terminal_destroy(&sub);
        sub = term_window{};
        open_sub(sub, 2, c.width, pending_window.equipment);
        object_entry armour = known(tval.hard_armor, 1);
        armour.weight = static_cast<int16_t>(c.tenths);
        place(30, armour);
        // The refresh draws on the current terminal, so the sub-window is made current around the
        // call.
        terminal_activate(&sub);
        refresh_equip_window();
        terminal_activate(terminal_windows[0]);
        // Sub-window rows start at 0, not 1 as in the overlays, and empty slots keep their rows:
        // slot 30 is row 30 - 24 = 6.
        const std::string row = window_row(sub, 6);
        const std::string tail = row.substr(row.size() - std::string(c.shown).size());
        EXPECT_EQ(tail, c.shown) << row;
        EXPECT_EQ(c.width < 80, row.find(" lb") == std::string::npos) << row;
        // The slot label sits at 65 from a width of 70.
        EXPECT_EQ(window_row(sub, 0).substr(61, 4), "<-- ");
    }
}

TEST_F(ObjectListsTest, PackWindowAndTheToggle) {
    open_sub(sub, 2, 80, pending_window.inventory);
    open_sub(sub2, 3, 80, pending_window.equipment);
    place(0, known(tval.food, 32, 2));
    terminal_activate(&sub);
    refresh_pack_window();
    terminal_activate(terminal_windows[0]);
    EXPECT_EQ(window_row(sub, 0).substr(0, 5), "a) 2 ");
    // Cleared so that the bits checked below come from the toggle alone.
    player->pending_window = 0;
    toggle_inven_equip_windows();
    EXPECT_EQ(player_settings.window_flags[2], pending_window.equipment);
    EXPECT_EQ(player_settings.window_flags[3], pending_window.inventory);
    // Both windows changed content, so both kinds are marked for redrawing. The toggle is a swap,
    // and a second call restores the first arrangement.
    EXPECT_EQ(player->pending_window, pending_window.inventory | pending_window.equipment);
    toggle_inven_equip_windows();
    EXPECT_EQ(player_settings.window_flags[2], pending_window.inventory);
    EXPECT_EQ(player_settings.window_flags[3], pending_window.equipment);
}

}  // namespace

namespace {

// Drawing an unchanged list again leaves every row clean.
TEST_F(ObjectListsTest, RedrawingAnUnchangedListChangesNoCell) {
    for (int s = 0; s < 5; s++) place(s, known(tval.food, 29 + s, 2));
    place(24, known(tval.sword, 4));
    term_window* t = terminal_windows[0];
    for (void (*draw)() : {show_pack_list, show_equip_list}) {
        draw();
        // Refreshing empties the dirty range, so rows marked after the second draw come from that
        // draw.
        terminal_refresh();
        draw();
        // A first row greater than the last means an empty range.
        EXPECT_GT(t->dirty_row_first, t->dirty_row_last) << "rows " << int(t->dirty_row_first) << ".." << int(t->dirty_row_last);
        terminal_refresh();
    }
}

}  // namespace
