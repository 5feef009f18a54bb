// Map panels, level-wide lighting and mapping, tracking and interrupting the player.

#include "map_fixture.h"

#include <functional>

#include "core/random.h"
#include "world/level_mapping.h"

namespace {

// Checks where the map panel goes, how whole levels are lit, mapped and forgotten, and what
// interrupts the player. Levels are drawn as text, with framed() giving a walled rectangle of one
// inside character, and level() turns the picture into the shared cave arrays. A test then sets
// the player's position or panel, zeroes the pending_ fields where exact bits matter, makes the
// call and reads back the panel, the cave flags and the requested updates. The panel figures
// depend on the view size, which is 44 rows by 66 columns at the start, and on clear_x.
std::vector<std::string> framed(int rows, int cols, char inside = '#') {
    std::vector<std::string> pic(rows, std::string(cols, '#'));
    for (int y = 1; y < rows - 1; y++)
        for (int x = 1; x < cols - 1; x++) pic[y][x] = inside;
    return pic;
}

using Panels = MapTest;

// The step across is 33, half the 66 columns. The step down follows the screen mode: 33 in the
// taller mode and 11 in the one chosen by set_screen_lines(0).
TEST_F(Panels, StepsAndSizes) {
    EXPECT_EQ(panel_step_across(), 33);
    EXPECT_EQ(panel_step_down(), 33);
    EXPECT_EQ(map_view_cols, 66);
    EXPECT_EQ(map_view_rows, 44);
    ASSERT_EQ(set_screen_lines(0), 0);
    EXPECT_EQ(panel_step_across(), 33);
    EXPECT_EQ(panel_step_down(), 11);
    // The 67 by 23 left after the subtraction is cut down to whole blocks of 33 columns and 11
    // rows, which gives 66 by 22.
    set_map_view_size(80 - 13, 25 - 2);
    EXPECT_EQ(map_view_cols, 66);
    EXPECT_EQ(map_view_rows, 22);
    ASSERT_EQ(set_screen_lines(1), 0);

    // The size asked for and the size that results. Without a precise fit 70 by 48 drops to 66 by
    // 44, and 10 by 5 is less than one block and drops to 0 by 0; with it the request is taken as
    // it stands.
    struct row {
        bool precise;
        int columns, rows, cols_out, rows_out;
    };
    for (const row& r : {row{false, 66, 44, 66, 44}, row{false, 70, 48, 66, 44}, row{false, 10, 5, 0, 0},
                         row{true, 70, 48, 70, 48}, row{true, 66, 23, 66, 23}}) {
        // Must be set before the size, since the rounding happens inside set_map_view_size.
        map_display_precise_fit = r.precise;
        set_map_view_size(r.columns, r.rows);
        EXPECT_EQ(map_view_cols, r.cols_out) << r.columns;
        EXPECT_EQ(map_view_rows, r.rows_out) << r.rows;
    }
    map_display_precise_fit = 0;
    // The map window, while it does not exist, counts as not chosen.
    map_in_map_window = 1;
    EXPECT_FALSE(map_drawn_in_map_window());
    // The last table row left 23 rows in view, yet the step is still 33: it goes by the screen
    // mode and not by the current number of rows.
    EXPECT_EQ(panel_step_down(), 33);
}

// The level is 88 by 154 and the view 44 by 66, so the panel's corner can go no further than (44,
// 88). Places beyond that or below zero are pulled back to the limits.
TEST_F(Panels, PlacementRequestsTheRedraw) {
    level(framed(88, 154, '.'));
    player->pending_redraw = player->pending_window = 0;
    // The panel is already at the corner, so nothing moves, the result is false and no redraw is
    // asked for.
    EXPECT_FALSE(move_map_panel(0, 0));
    EXPECT_EQ(player->pending_redraw, 0u);
    EXPECT_TRUE(move_map_panel(70, 200));
    EXPECT_EQ(player->map_panel_top, 88 - 44);
    EXPECT_EQ(player->map_panel_left, 154 - 66);
    EXPECT_TRUE(player->pending_redraw & pending_redraw.map);
    EXPECT_TRUE(player->pending_window & pending_window.overhead_map);
    EXPECT_TRUE(move_map_panel(-5, -5));
    EXPECT_EQ(player->map_panel_top, 0);
    EXPECT_EQ(player->map_panel_left, 0);
    // The corner lands on whole steps of 33 that bring the grid into view: from (33, 66) the panel
    // shows rows 33 to 76 and columns 66 to 131, which hold (50, 100).
    EXPECT_TRUE(scroll_panel_to_grid(50, 100));
    EXPECT_EQ(player->map_panel_top, 33);
    EXPECT_EQ(player->map_panel_left, 66);
    // Row 60 and column 70 lie inside that same panel, so it stays.
    EXPECT_FALSE(scroll_panel_to_grid(60, 70));
}

// A level of 22 by 66 fits the view completely, leaving no room to scroll. Column 64 is close
// enough to the right edge to cause a scroll on a wider level, and even a direct shift to the east
// does nothing here.
TEST_F(Panels, TheTownAlwaysShowsFromTheCorner) {
    level(framed(22, 66, '.'));
    for (int x : {1, 30, 64}) {
        player->pos_y = 10;
        player->pos_x = static_cast<int16_t>(x);
        keep_player_in_view(0, false);
        EXPECT_EQ(player->map_panel_top, 0);
        EXPECT_EQ(player->map_panel_left, 0);
        keep_player_in_view(6, false);
        EXPECT_FALSE(shift_map_panel(6));
        EXPECT_EQ(player->map_panel_left, 0);
    }
}

TEST_F(Panels, KeepingThePlayerInView) {
    // One move: the panel's corner and the player's place before it, the direction given, the
    // expected result and the corner afterwards. Direction 0 stands for a change of place that is
    // not a step.
    struct row {
        const char* name;
        int clear_x;
        int top, left;  // panel before
        int py, px, direction;
        bool moved;
        int top_after, left_after;
    };
    // With the left edge at 0 the last visible column is 65. Moving east scrolls when px + clear_x
    // passes it: 60 + 5 = 65 stays, 61 + 5 = 66 scrolls, and likewise 61 + 4 stays and 62 + 4
    // scrolls. Moving diagonally tests rows and columns separately, so one can scroll without the
    // other.
    const row rows[] = {
        {"east, five columns short of the edge", 5, 33, 0, 44, 60, 6, false, 33, 0},
        {"east, within five columns", 5, 33, 0, 44, 61, 6, true, 33, 33},
        {"default clear_x: 62 scrolls", 4, 33, 0, 44, 62, 6, true, 33, 33},
        {"default clear_x: 61 does not", 4, 33, 0, 44, 61, 6, false, 33, 0},
        {"north-east near the right edge scrolls across only", 4, 33, 0, 60, 63, 9, true, 33, 33},
        {"south-east near the bottom scrolls down only", 4, 0, 0, 42, 20, 3, true, 33, 0},
        {"west near the left edge, at the level edge", 4, 33, 0, 44, 3, 4, false, 33, 0},
        {"teleported far away: whole steps", 4, 0, 0, 60, 100, 0, true, 33, 66},
        {"teleported near the corner", 4, 44, 88, 10, 10, 0, true, 0, 0},
        {"direction 5 leaves a player well inside alone", 4, 33, 33, 55, 66, 5, false, 33, 33},
        {"a move that leaves the panel: general check", 4, 0, 0, 60, 70, 6, true, 33, 33},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        level(framed(88, 154, '.'));
        // Set for each row, as this is a global and the previous row's value would otherwise carry
        // over.
        clear_x = static_cast<int16_t>(r.clear_x);
        player->map_panel_top = static_cast<int16_t>(r.top);
        player->map_panel_left = static_cast<int16_t>(r.left);
        player->pos_y = static_cast<int16_t>(r.py);
        player->pos_x = static_cast<int16_t>(r.px);
        EXPECT_EQ(keep_player_in_view(r.direction, false), r.moved);
        EXPECT_EQ(player->map_panel_top, r.top_after);
        EXPECT_EQ(player->map_panel_left, r.left_after);
    }
}

// Once clear_x reaches half of what a 33-column step leaves of the view, stepping gives way to
// centring. The player at (50, 70) then sits 22 rows and 33 columns from the corner, half of 44 by
// 66, so the corner is (28, 37).
TEST_F(Panels, CentringWhenTheViewDistanceIsLarge) {
    level(framed(88, 154, '.'));
    clear_x = 16;  // (66 - 33) / 2 = 16
    player->pos_y = 50;
    player->pos_x = 70;
    EXPECT_TRUE(keep_player_in_view(6, false));
    EXPECT_EQ(player->map_panel_top, 50 - 22);
    EXPECT_EQ(player->map_panel_left, 70 - 33);
}

TEST_F(Panels, EdgeSnappingAboveTwentyTwoRows) {
    level(framed(88, 154, '.'));
    struct row {
        int top, left, direction, top_after, left_after;
    };
    // A shift moves by 33 and is then held inside 0 to 44 down and 0 to 88 across: 33 + 33 = 66
    // becomes 44, and 66 + 33 = 99 becomes 88. A small remainder at the low edge is dropped, so 40
    // - 33 = 7 becomes 0, while 44 - 33 = 11 stays.
    for (const row& r : {row{0, 0, 2, 33, 0}, row{33, 0, 2, 44, 0}, row{0, 33, 6, 0, 66}, row{0, 66, 6, 0, 88},
                         row{40, 40, 7, 0, 0}, row{44, 88, 8, 11, 88}, row{44, 88, 4, 44, 55}}) {
        player->map_panel_top = static_cast<int16_t>(r.top);
        player->map_panel_left = static_cast<int16_t>(r.left);
        shift_map_panel(r.direction);
        EXPECT_EQ(player->map_panel_top, r.top_after) << r.top << "," << r.left << " dir " << r.direction;
        EXPECT_EQ(player->map_panel_left, r.left_after) << r.top << "," << r.left << " dir " << r.direction;
    }
    // With 22 rows there is no snapping.
    set_map_view_size(66, 22);
    player->map_panel_top = 40;
    shift_map_panel(8);
    // The corner stays at 7, the same remainder that became 0 with 44 rows.
    EXPECT_EQ(player->map_panel_top, 40 - 33);
}

// The player stands where a step east scrolls, as 62 + 4 passes column 65. The scroll happens with
// the option on or off; what differs is whether running and repeating stop.
TEST_F(Panels, AScrollInterruptsWithDisturbPanel) {
    for (bool disturb : {true, false}) {
        level(framed(88, 154, '.'));
        set_option(option_id::disturb_panel, disturb);
        // On in both rounds, so that the flush request shows whether an interruption took place.
        set_option(option_id::flush_disturb, true);
        input_flush_requested = 0;
        player->map_panel_top = 33;
        player->map_panel_left = 0;
        player->pos_y = 44;
        player->pos_x = 62;
        player->run_steps = 7;
        player->command_repeats = 3;
        player->sneaking = 1;
        EXPECT_TRUE(keep_player_in_view(6, false));
        EXPECT_EQ(player->run_steps, disturb ? 0 : 7);
        EXPECT_EQ(player->command_repeats, disturb ? 0 : 3);
        EXPECT_EQ(player->sneaking, 1);  // as a level 0 interruption
        EXPECT_EQ(input_flush_requested != 0, disturb);
    }
}

using LevelWide = MapTest;

TEST_F(LevelWide, MappingTheLocalArea) {
    // Open doors everywhere: passable and not floor, so the whole region shows.
    std::vector<std::string> pic = framed(88, 154, '\'');
    pic[50][100] = '@';
    // A single floor grid well inside the region, which must stay unremembered while the doors
    // around it are mapped.
    pic[40][90] = '.';
    // The region's size is random, so several seeds are tried against the same limits.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        level(pic);
        rng_seed_table(seed);
        player->pending_redraw = player->pending_window = player->pending_update = 0;
        map_local_area(0, 0, false);
        // The start values lie outside the allowed ranges, so a call that remembered nothing would
        // fail the checks below.
        int min_y = 999, max_y = -1, min_x = 999, max_x = -1;
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) {
                if (!(cave_info[y][x] & cave_flags.remembered)) continue;
                EXPECT_FALSE(feature_list[cave_feat[y][x]].flags & TF_FLOOR) << y << "," << x;
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
            }
        // Each remembered edge is one grid outside the region: its neighbours.
        EXPECT_GE(min_y + 1, 27);
        EXPECT_LE(min_y + 1, 32);
        EXPECT_GE(max_y, 78);
        EXPECT_LE(max_y, 83);
        EXPECT_GE(min_x + 1, 57);
        EXPECT_LE(min_x + 1, 65);
        EXPECT_GE(max_x, 133);
        EXPECT_LE(max_x, 141);
        // Compared as whole values: mapping asks for the map to be drawn again and for nothing
        // else, and the view is not recomputed.
        EXPECT_EQ(player->pending_redraw, pending_redraw.map);
        EXPECT_EQ(player->pending_window, pending_window.overhead_map);
        EXPECT_EQ(player->pending_update, 0u);
    }
    // A plain-floor room: only its walls, which touch passable grids.
    level(framed(30, 40, '.'));
    player->pos_y = 10;
    player->pos_x = 10;
    // From (10, 10) the region takes in the whole room, including the far corner at (29, 39), so
    // the four walls can be checked completely.
    map_local_area(0, 0, true);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) {
            const bool wall = y == 0 || x == 0 || y == level_height - 1 || x == level_width - 1;
            EXPECT_EQ((cave_info[y][x] & cave_flags.remembered) != 0, wall) << y << "," << x;
        }
}

TEST_F(LevelWide, TownAtNightAndByDay) {
    level(framed(22, 66, '.'));
    // Both this entrance number and the plain one below must be recognised, as each has to keep
    // its surroundings lit at night.
    cave_feat[5][10] = feat.shop_entrance + 2;
    cave_feat[0][30] = feat.shop_entrance;  // on the edge: neighbours outside are skipped
    set_level_daylight(true);
    EXPECT_TRUE(player->level_flags & level_flags.daylight);
    // By day the two lowest bits are set on all grids, walls included.
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) ASSERT_EQ(cave_info[y][x] & 0x3, 0x3);
    player->pending_update = 0;
    set_level_daylight(false);
    EXPECT_FALSE(player->level_flags & level_flags.daylight);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) {
            // Night spares the 3 by 3 block around each shop. For the one at (5, 10) that is rows
            // 4 to 6 and columns 9 to 11; for the one at (0, 30) it is just rows 0 and 1.
            const bool near_shop = (std::abs(y - 5) <= 1 && std::abs(x - 10) <= 1) || (y <= 1 && std::abs(x - 30) <= 1);
            // Together the two checks leave no middle state: near a shop both bits are set,
            // elsewhere both are clear.
            EXPECT_EQ((cave_info[y][x] & 0x3) == 0x3, near_shop) << y << "," << x;
            EXPECT_EQ((cave_info[y][x] & 0x3) == 0, !near_shop) << y << "," << x;
        }
    EXPECT_EQ(player->pending_update & (pending_update.forget_view | pending_update.view | pending_update.monsters),
              pending_update.forget_view | pending_update.view | pending_update.monsters);
}

TEST_F(LevelWide, ForgettingAndEnlightenment) {
    std::vector<std::string> pic = framed(12, 20, '.');
    pic[5][5] = '@';
    pic[3][14] = '\'';  // a door inside the vault
    level(pic);
    // The vault covers rows 2 to 4 and columns 12 to 16, with the door at (3, 14) in its centre
    // row. One of the piles below, at (3, 13), lies in it.
    for (int y = 2; y <= 4; y++)
        for (int x = 12; x <= 16; x++) cave_info[y][x] |= cave_flags.vault;
    piles[grid_code(2, 2)] = {3, 0, 40};
    piles[grid_code(3, 13)] = {4, 0, 40, true};
    piles[grid_code(6, 6)] = {5, 0, 98};

    set_option(option_id::remember_seen_grids, true);
    player->pending_update = player->pending_redraw = player->pending_window = 0;
    // With seen grids remembered as the player goes, this call maps walls but leaves floors for
    // later. The vault is lit like the rest, yet its door is not remembered and its pile not
    // noticed.
    light_entire_level(false, true);
    EXPECT_EQ(floor_calls, std::vector<floor_notice_mode>{FLOOR_NOTICE_OUTSIDE_VAULTS});
    EXPECT_EQ(piles[grid_code(2, 2)].noticed, 1);
    EXPECT_EQ(piles[grid_code(3, 13)].noticed, 0);
    EXPECT_EQ(piles[grid_code(6, 6)].noticed, 0);
    EXPECT_TRUE(cave_info[0][0] & cave_flags.remembered);   // walls outline the level
    EXPECT_FALSE(cave_info[5][6] & cave_flags.remembered);  // floors wait to be seen
    EXPECT_FALSE(cave_info[3][14] & cave_flags.remembered); // the vault's door is left out
    EXPECT_TRUE(cave_info[5][6] & cave_flags.glowing);
    EXPECT_TRUE(cave_info[3][14] & cave_flags.glowing);
    EXPECT_EQ(player->pending_update, pending_update.forget_view | pending_update.view | pending_update.monsters);
    EXPECT_EQ(player->pending_redraw, pending_redraw.map);
    EXPECT_EQ(player->pending_window, pending_window.overhead_map);

    set_option(option_id::remember_seen_grids, false);
    // With the arguments the other way round and the option off, the vault's door and pile are
    // taken in as well, and floors are remembered at once.
    light_entire_level(true, false);
    EXPECT_EQ(floor_calls.back(), FLOOR_NOTICE_ALL);
    EXPECT_EQ(piles[grid_code(3, 13)].noticed, 1);
    EXPECT_TRUE(cave_info[3][14] & cave_flags.remembered);
    EXPECT_TRUE(cave_info[5][6] & cave_flags.remembered);

    traps[grid_code(7, 7)] = {4, '^'};
    // Forgetting clears the remembered bit everywhere, hides the trap and drops the notice of all
    // piles, but the light stays. The second call, with true, takes the glow away too.
    forget_entire_level(false);
    EXPECT_EQ(hide_traps_calls, 1);
    EXPECT_TRUE(traps.empty());
    EXPECT_EQ(floor_calls.back(), FLOOR_UNNOTICE_ALL);
    for (const auto& [code, p] : piles) EXPECT_EQ(p.noticed, 0);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) ASSERT_FALSE(cave_info[y][x] & cave_flags.remembered);
    EXPECT_TRUE(cave_info[5][6] & cave_flags.glowing);
    forget_entire_level(true);
    EXPECT_FALSE(cave_info[5][6] & cave_flags.glowing);
}

TEST_F(LevelWide, Tracking) {
    track_monster_health(4);
    track_monster_race(9);
    track_object_kind(12);
    EXPECT_EQ(player->health_bar_monster, 4);
    EXPECT_EQ(player->monster_race_tracked, 9);
    EXPECT_EQ(player->object_kind_tracked, 12);
    EXPECT_TRUE(player->pending_redraw & pending_redraw.health);
    // An exact match: the race and the object kind each ask for their own recall window, and the
    // health bar asks for none.
    EXPECT_EQ(player->pending_window, pending_window.monster_recall | pending_window.object_recall);
}

TEST_F(LevelWide, InterruptingThePlayer) {
    // One state to interrupt. The setup runs after the common defaults and can override them, and
    // the check runs straight after the call.
    struct row {
        const char* name;
        int level;
        std::function<void()> setup;
        std::function<void()> check;
        const char* message;  // "" none
        bool flush;
    };
    const row rows[] = {
        {"repeating", 0, [] { player->command_repeats = 5; },
         [] {
             EXPECT_EQ(player->command_repeats, 0);
             EXPECT_EQ(player->pending_redraw, pending_redraw.activity);
         },
         "", false},
        {"repeating while setting a trap", 0,
         [] {
             // The message needs both: repeats that are being cut off and a trap being set. The
             // next row has the trap without the repeats and stays silent.
             player->command_repeats = 5;
             player->trap_setting_turns = 2;
         },
         [] { EXPECT_EQ(player->command_repeats, 0); }, "(Interrupted)", false},
        {"setting a trap, not repeating", 0, [] { player->trap_setting_turns = 2; }, [] {}, "", false},
        {"resting", 0, [] { player->rest_turns = -2; },
         [] {
             // A negative count also means resting, and it is cleared to 0 like any other.
             EXPECT_EQ(player->rest_turns, 0);
             EXPECT_EQ(status_items, std::vector<int>{STATUS_ITEM_REGENERATION});
             EXPECT_EQ(player->pending_redraw, pending_redraw.activity);
         },
         "", false},
        {"running", 0, [] { player->run_steps = 9; },
         [] {
             EXPECT_EQ(player->run_steps, 0);
             // Running ends with the light radius worked out again, an update that the other rows
             // do not ask for.
             EXPECT_EQ(player->pending_update, pending_update.light_radius);
         },
         "", false},
        {"sneaking survives level 0", 0, [] { player->sneaking = 1; },
         [] {
             EXPECT_EQ(player->sneaking, 1);
             EXPECT_EQ(player->pending_update, 0u);
         },
         "", false},
        {"sneaking ends at level 1", 1, [] { player->sneaking = 1; },
         [] {
             EXPECT_EQ(player->sneaking, 0);
             EXPECT_EQ(player->pending_update, pending_update.bonuses);
             EXPECT_EQ(player->pending_redraw, pending_redraw.activity);
         },
         "", false},
        {"pick-up cancelled when hurt", 1,
         [] {
             player->pending_notice = pending_notice.pickup;
             // With a warning level of 3, 2 hit points cancel the pick-up and 3 do not, so the
             // player must be below the level. It also takes an interruption of level 1: at level
             // 0 the same 2 hit points change nothing.
             player->hp_now = 2;
         },
         [] { EXPECT_EQ(player->undisturbed_turn, 0); }, "", false},
        {"floor objects cancelled when hurt", 1,
         [] {
             player->pending_notice = pending_notice.floor_objects;
             player->hp_now = 2;
         },
         [] { EXPECT_EQ(player->undisturbed_turn, 0); }, "", false},
        {"pick-up kept at the warning level", 1,
         [] {
             player->pending_notice = pending_notice.pickup;
             player->hp_now = 3;
         },
         [] { EXPECT_EQ(player->undisturbed_turn, 1); }, "", false},
        {"pick-up kept at level 0", 0,
         [] {
             player->pending_notice = pending_notice.pickup;
             player->hp_now = 2;
         },
         [] { EXPECT_EQ(player->undisturbed_turn, 1); }, "", false},
        {"flush_disturb", 0, [] { set_option(option_id::flush_disturb, true); }, [] {}, "", true},
        {"an idle player", 1, [] {},
         [] {
             EXPECT_EQ(player->pending_update, 0u);
             EXPECT_EQ(player->pending_redraw, 0u);
             EXPECT_TRUE(status_items.empty());
         },
         "", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Run by hand to give each row a fresh player and empty status_items. Ending on SetUp
        // keeps the pairs balanced, as the framework calls TearDown once more after the test.
        TearDown();
        SetUp();
        // Off by default, so that the one row that turns it on is the one that expects a flush.
        set_option(option_id::flush_disturb, false);
        player->hp_max = 10;
        player->hp_now = 10;
        // The pick-up rows read this as a marker: 0 after the call means cancelled, 1 means left
        // alone.
        player->undisturbed_turn = 1;
        player_settings.hitpoint_warn = 3;
        r.setup();
        // Messages are counted from here because the log may already hold some; a row without text
        // must add none.
        const int before = logged_message_count();
        interrupt_player(r.level);
        r.check();
        if (*r.message) {
            ASSERT_EQ(logged_message_count(), before + 1);
            EXPECT_EQ(last_message(), r.message);
        } else {
            EXPECT_EQ(logged_message_count(), before);
        }
        EXPECT_EQ(input_flush_requested != 0, r.flush);
    }
}

}  // namespace
