// The level's trap list: queries, random placement by depth, glyphs,
// revealing, removal with a monster trap's load, and choosing a trap.

#include "world/trap_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ui/output_fixture.h"
#include "platform/headless.h"
#include "core/random.h"
#include "data/monster_data.h"
#include "level_picture.h"
#include "objects/object_record.h"
#include "world/generate.h"
#include "state/traps.h"

namespace {

struct dropped_object {
    int16_t k_idx;
    int breakage;
    int y;
    int x;
};
std::vector<dropped_object> drops;
void record_drop(const object_entry* o, int breakage, int y, int x) { drops.push_back({o->k_idx, breakage, y, x}); }

std::vector<std::string> messages_since(int before) {
    std::vector<std::string> out;
    // Age 0 is the newest message, so counting down gives the order in which they were logged:
    // with 5 before and 8 now, ages 2, 1 and 0 are read.
    for (int age = logged_message_count() - before - 1; age >= 0; --age) out.push_back(logged_message_text(age));
    return out;
}

// Tests the list through its own functions on a fresh level of five rows by seven columns, with
// drops diverted into a vector. The player stands at (2, 3), which the glyph texts depend on.
class TrapListTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        set_up_message_log();
        game_in_progress = 1;  // so that messages are logged
        ASSERT_TRUE(make_level_from_picture({
            "#######",
            "#.....#",
            "#..@..#",
            "#.....#",
            "#######",
        }));
        // The filling test takes 50 off this limit and still needs slots below that edge; a limit
        // of 61 would leave 11.
        ASSERT_GT(size_limits.traps, 60);
        allocate_trap_list();
        install_trap_list_hooks();
        level_is_live = 1;
        drops.clear();
        drop_object_near_hook = record_drop;
        rng_quick_mode = false;
        rng_seed_table(42);
    }
    void TearDown() override {
        drop_object_near_hook = nullptr;
        free_trap_list();
        level_is_live = 0;
        free_message_log();
        OutputTest::TearDown();
    }
    static int traps_on(int y, int x) {
        int n = 0;
        for (int i = 1; i < trap_list_size; i++)
            if (trap_list[i].kind && trap_list[i].y == y && trap_list[i].x == x) n++;
        return n;
    }
    // Two records on one grid, written directly (placement allows one per grid).
    static void two_traps_at(int y, int x, int kind_a, int kind_b, uint16_t extra_flags) {
        // Slots 1 and 2 are overwritten whatever they held, and the marks of the grids they
        // belonged to stay as they were.
        trap_list[1] = {static_cast<uint8_t>(kind_a), static_cast<uint8_t>(y), static_cast<uint8_t>(x), 0,
                        static_cast<uint16_t>(trap_kind[kind_a].flags | extra_flags)};
        trap_list[2] = {static_cast<uint8_t>(kind_b), static_cast<uint8_t>(y), static_cast<uint8_t>(x), 0,
                        static_cast<uint16_t>(trap_kind[kind_b].flags | extra_flags)};
        trap_list_size = 3;
        cave_info[y][x] |= cave_flags.has_trap;
    }
};

TEST_F(TrapListTest, PlacementFillsTheRecordAndTheQueriesAnswer) {
    ASSERT_TRUE(set_random_trap(1, 1, TRAP_PIT, 1));
    EXPECT_EQ(trap_list_size, 2);
    EXPECT_EQ(trap_list[1].kind, TRAP_PIT);
    EXPECT_EQ(trap_list[1].flags, trap_kind[TRAP_PIT].flags);
    EXPECT_TRUE(cave_info[1][1] & cave_flags.has_trap);
    EXPECT_TRUE(cave_pit(1, 1));
    EXPECT_FALSE(cave_glyph(1, 1));
    EXPECT_TRUE(cave_invisible_trap(1, 1));
    EXPECT_FALSE(cave_visible_trap(1, 1));
    // The third argument picks what is counted: 0 hidden traps, 1 visible ones, -1 both. One
    // hidden pit therefore gives 1, 0 and 1.
    EXPECT_EQ(count_traps_at(1, 1, 0), 1);
    EXPECT_EQ(count_traps_at(1, 1, 1), 0);
    EXPECT_EQ(count_traps_at(1, 1, -1), 1);
    uint8_t a = 0, c = 0;
    // The last argument asks for a visible trap, so a hidden pit yields no character to draw until
    // it is false.
    EXPECT_FALSE(trap_display_at(1, 1, &a, &c, true));
    EXPECT_TRUE(trap_display_at(1, 1, &a, &c, false));
    EXPECT_EQ(c, trap_kind[TRAP_PIT].chr);
    EXPECT_EQ(a, trap_kind[TRAP_PIT].attr);

    // One trap per grid; walls take none.
    EXPECT_FALSE(set_random_trap(1, 1, TRAP_PIT, 1));
    EXPECT_FALSE(set_random_trap(0, 0, TRAP_PIT, 1));
    EXPECT_FALSE(trap_placement_allowed(0, 3));

    // A loose rock is visible only as a rock, not as a real trap.
    ASSERT_TRUE(set_random_trap(1, 2, TRAP_LOOSE_ROCK, 1));
    trap_list[2].flags |= TRAP_VISIBLE;
    EXPECT_TRUE(cave_visible_trap(1, 2));
    EXPECT_FALSE(cave_visible_real_trap(1, 2));
    EXPECT_EQ(count_traps_at(1, 2, 0), 0);
    trap_list[1].flags |= TRAP_VISIBLE;
    EXPECT_TRUE(cave_visible_real_trap(1, 1));
}

TEST_F(TrapListTest, StaleMarksAreClearedByTheQueries) {
    // A mark with no record behind it: the query finds no trap on the grid and drops both the trap
    // mark and the remembered mark.
    cave_info[3][3] |= cave_flags.has_trap | cave_flags.remembered;
    EXPECT_FALSE(cave_trap_check(3, 3, 0));
    EXPECT_FALSE(cave_info[3][3] & (cave_flags.has_trap | cave_flags.remembered));

    cave_info[3][4] |= cave_flags.has_trap;
    uint8_t a = 0, c = 0;
    EXPECT_FALSE(trap_display_at(3, 4, &a, &c, false));
    EXPECT_FALSE(cave_info[3][4] & cave_flags.has_trap);
}

// Kind 0 asks set_random_trap to draw a kind itself. The 400 draws for a row are enough for a
// permitted kind to turn up, so a hex or trap door that stays away counts as forbidden.
TEST_F(TrapListTest, RandomKindsFollowDepthAndQuests) {
    player->dungeon_level = 10;
    struct row {
        int level;
        int dungeon_level;
        bool hex_allowed;
        bool trap_door_allowed;
    };
    // quest_list is empty here, so only the depth limits the trap door.
    const row rows[] = {
        {29, 29, false, true},
        {30, 30, true, true},
        {127, 127, true, false},
        {0, 1, false, false},  // the trap door needs level 3
    };
    for (const row& r : rows) {
        player->dungeon_level = static_cast<int16_t>(r.dungeon_level);
        bool hex = false, trap_door = false;
        int placed = 0;
        for (int n = 0; n < 400; n++) {
            wipe_trap_list();
            // A grid still marked would count as taken and refuse the next trap, so the mark is
            // cleared along with the list.
            cave_info[2][2] &= static_cast<uint16_t>(~cave_flags.has_trap);
            if (!set_random_trap(2, 2, 0, r.level)) continue;
            placed++;
            const int k = trap_list[1].kind;
            // A random draw stays between the trap door and kind 15, and the minimum depth of the
            // drawn kind may not exceed the level passed in.
            EXPECT_TRUE(k >= TRAP_TRAP_DOOR && k <= 15) << k;
            EXPECT_GE(r.level, trap_kind[k].min_depth) << k;
            if (k == TRAP_HEX) hex = true;
            if (k == TRAP_TRAP_DOOR) trap_door = true;
        }
        EXPECT_GT(placed, 300) << r.level;
        EXPECT_EQ(hex, r.hex_allowed) << r.level;
        EXPECT_EQ(trap_door, r.trap_door_allowed) << r.level;
    }
}

// Level 40 would otherwise permit trap doors, as levels 29 and 30 do in the test before, so their
// absence here comes from the quest.
TEST_F(TrapListTest, NoTrapDoorOnAQuestLevel) {
    quest_record quests[2] = {};
    quests[1].level = 40;
    quests[1].kind = 1;
    // Record 0 is never found, as by the quest slot lookup.
    quests[0].level = 41;
    quests[0].kind = 1;
    quest_record* saved = quest_list;
    const uint16_t saved_count = size_limits.quests;
    // The list now points at a local array, so the saved pointer and count have to be put back
    // before the test returns; the checks between are EXPECT, which do not return early.
    quest_list = quests;
    size_limits.quests = 2;
    EXPECT_EQ(quest_kind_at_depth(40), 1);
    EXPECT_EQ(quest_kind_at_depth(0), 0);
    EXPECT_EQ(quest_kind_at_depth(41), 0);
    player->dungeon_level = 40;
    for (int n = 0; n < 400; n++) {
        wipe_trap_list();
        cave_info[2][2] &= static_cast<uint16_t>(~cave_flags.has_trap);
        if (set_random_trap(2, 2, 0, 40)) {
            EXPECT_NE(trap_list[1].kind, TRAP_TRAP_DOOR);
        }
    }
    quest_list = saved;
    size_limits.quests = saved_count;
}

TEST_F(TrapListTest, BuildingKeepsFiftySlotsFreeAndPlayFillsTheList) {
    // Fill the list with records elsewhere so only the count matters.
    const int reserve_edge = size_limits.traps - 50;
    for (int i = 1; i <= reserve_edge; i++) trap_list[i] = {TRAP_PIT, 1, 5, 0, trap_kind[TRAP_PIT].flags};
    trap_list_size = static_cast<int16_t>(reserve_edge + 1);
    // 0 stands for a level still being built, where the reserve holds; 1 stands for play, where
    // the same call succeeds.
    level_is_live = 0;
    EXPECT_FALSE(set_random_trap(2, 2, TRAP_PIT, 5));
    level_is_live = 1;
    EXPECT_TRUE(set_random_trap(2, 2, TRAP_PIT, 5));
    // Fills the holes that are left, then sets the size to the limit, so that no free slot remains
    // and a placement during play is refused as well.
    for (int i = 1; i < size_limits.traps; i++)
        if (!trap_list[i].kind) trap_list[i] = {TRAP_PIT, 1, 5, 0, trap_kind[TRAP_PIT].flags};
    trap_list_size = static_cast<int16_t>(size_limits.traps);
    EXPECT_FALSE(set_random_trap(3, 3, TRAP_PIT, 5));
    EXPECT_FALSE(cave_info[3][3] & cave_flags.has_trap);
}

// The wording depends on whether the glyph goes on the player's own grid, so the test moves the
// player between otherwise equal calls.
TEST_F(TrapListTest, GlyphLimitAndItsTexts) {
    // player at (2, 3)
    const int before = logged_message_count();
    EXPECT_TRUE(place_glyph(1, 1));
    EXPECT_TRUE(place_glyph(1, 2));
    EXPECT_TRUE(place_glyph(1, 3));
    EXPECT_EQ(messages_since(before).size(), 0u);
    EXPECT_TRUE(place_glyph(2, 3));  // the fourth, at the player
    EXPECT_EQ(glyph_count, 4);
    EXPECT_EQ(messages_since(before),
              std::vector<std::string>{"You have now reached your glyph limit.  In order to set more, desanctify some."});
    EXPECT_TRUE(cave_glyph(2, 3));
    EXPECT_TRUE(cave_visible_trap(2, 3));  // glyphs start visible

    const int mid = logged_message_count();
    EXPECT_FALSE(place_glyph(3, 3));
    // Moving the player onto (3, 3) turns the next refusal into the second text, though glyph
    // count and grid are unchanged.
    player->pos_y = 3;
    EXPECT_FALSE(place_glyph(3, 3));
    EXPECT_EQ(messages_since(mid), (std::vector<std::string>{
                                       "No more glyphs can be created until you desanctify some of the existing ones.",
                                       "You cannot set any more glyphs until you desanctify your existing ones.",
                                   }));
    EXPECT_FALSE(cave_info[3][3] & cave_flags.has_trap);

    // Room again after a removal; the fourth elsewhere has its own text, a
    // wall its refusal.
    EXPECT_FALSE(remove_trap(1, 1, -1));
    EXPECT_EQ(glyph_count, 3);
    const int last = logged_message_count();
    EXPECT_FALSE(place_glyph(0, 0));
    player->pos_y = 0;
    player->pos_x = 0;
    EXPECT_FALSE(place_glyph(0, 0));
    player->pos_y = 2;
    player->pos_x = 3;
    // Three glyphs are left, so this one is the fourth again, and with the player at (2, 3) it
    // gets the text for another grid.
    EXPECT_TRUE(place_glyph(3, 1));
    EXPECT_EQ(messages_since(last), (std::vector<std::string>{"(glyph could not be placed)",
                                                              "You cannot place a glyph here.",
                                                              "(glyph limit now reached)"}));
}

TEST_F(TrapListTest, RevealingFindsAllAtHundredAndOneAtZero) {
    struct row {
        int chance;
        int expected;
        const char* text;
    };
    const row rows[] = {{100, 2, "You have found 2 traps."}, {0, 1, "You have found a trap."}};
    for (const row& r : rows) {
        // Twenty seeds check that neither result hangs on the draws: chance 100 reveals both
        // traps, and chance 0 still reveals one.
        for (int seed = 0; seed < 20; seed++) {
            rng_seed_table(static_cast<uint32_t>(seed));
            wipe_trap_list();
            two_traps_at(3, 2, TRAP_PIT, 8, 0);
            set_up_message_log();  // a repeated text would only count up
            const int before = logged_message_count();
            EXPECT_TRUE(reveal_traps_at(3, 2, r.chance, true, false));
            EXPECT_EQ(count_traps_at(3, 2, 1), r.expected) << r.chance;
            EXPECT_EQ(messages_since(before), std::vector<std::string>{r.text});
            EXPECT_TRUE(cave_info[3][2] & cave_flags.remembered);
        }
    }
    // Loose rocks only when asked, with their own text; nothing new: false.
    wipe_trap_list();
    two_traps_at(3, 4, TRAP_LOOSE_ROCK, TRAP_LOOSE_ROCK, 0);
    EXPECT_FALSE(reveal_traps_at(3, 4, 100, true, false));
    const int before = logged_message_count();
    EXPECT_TRUE(reveal_traps_at(3, 4, 100, true, true));
    EXPECT_EQ(messages_since(before), std::vector<std::string>{"You have found a loose rock."});
    EXPECT_FALSE(reveal_traps_at(3, 4, 100, true, true));
    EXPECT_FALSE(reveal_traps_at(1, 1, 100, true, true));
}

// Records keep their slots when others go: removal empties a slot in place and moves nothing down
// to fill the hole.
TEST_F(TrapListTest, RemovalLowersTheSizeAndTheLastClearsTheMark) {
    ASSERT_TRUE(set_random_trap(1, 1, TRAP_PIT, 5));
    two_traps_at(3, 3, TRAP_PIT, 9, 0);  // slots 1 and 2 now on (3, 3)
    ASSERT_TRUE(set_random_trap(1, 5, TRAP_PIT, 5));  // slot 3
    EXPECT_EQ(trap_list_size, 4);
    // Slot 2 still lies on the grid, so the result is true and the mark stays; slot 1 becomes a
    // hole and the size stays 4.
    EXPECT_TRUE(remove_trap(3, 3, 1));  // one of two left
    EXPECT_EQ(trap_list_size, 4);
    EXPECT_TRUE(cave_info[3][3] & cave_flags.has_trap);
    remove_trap_kind(3, 3, 9);
    EXPECT_FALSE(cave_info[3][3] & cave_flags.has_trap);
    EXPECT_FALSE(cave_trap_check(3, 3, 0));
    // Slot 3 was the last, so the size drops from 4 to 3; the holes in slots 1 and 2 do not lower
    // it further.
    EXPECT_FALSE(remove_trap(1, 5, 3));
    EXPECT_EQ(trap_list_size, 3);  // only the last slot lowers it

    mark_traps_near(2, 2);
    EXPECT_FALSE(trap_list[3].flags & TRAP_NEAR_PLAYER);
    trap_list[1] = {TRAP_PIT, 1, 1, 0, trap_kind[TRAP_PIT].flags};
    trap_list[2] = {TRAP_PIT, 3, 4, 0, trap_kind[TRAP_PIT].flags};
    trap_list_size = 3;
    // From (2, 2) the pit on (1, 1) is one step away and gets the flag; the one on (3, 4) is two
    // columns off and does not.
    mark_traps_near(2, 2);
    EXPECT_TRUE(trap_list[1].flags & TRAP_NEAR_PLAYER);
    EXPECT_FALSE(trap_list[2].flags & TRAP_NEAR_PLAYER);

    wipe_trap_list();
    EXPECT_EQ(trap_list_size, 0);
    EXPECT_EQ(glyph_count, 0);
    EXPECT_EQ(trap_list[1].kind, 0);
}

// The load is a pile: held_object names its first object and next_in_pile links the rest, so
// removal has to drop object 3 and then object 5.
TEST_F(TrapListTest, RemovingALoadedMonsterTrapDropsItsLoad) {
    const uint16_t saved = size_limits.objects;
    // A small object limit for this test alone; the list is freed before the old limit returns, so
    // it is allocated and freed under the same one.
    size_limits.objects = 8;
    allocate_object_list();
    ASSERT_TRUE(set_random_trap(2, 2, TRAP_MONSTER_TRAP, 0));
    EXPECT_EQ(monster_trap_count, 1);
    EXPECT_TRUE(cave_visible_trap(2, 2));
    object_list[3].k_idx = 30;
    object_list[3].holder = -1;
    object_list[3].next_in_pile = 5;
    object_list[5].k_idx = 31;
    object_list[5].holder = -1;
    trap_list[1].held_object = 3;
    EXPECT_FALSE(remove_trap(2, 2, -1));
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0].k_idx, 30);
    EXPECT_EQ(drops[1].k_idx, 31);
    for (const dropped_object& d : drops) {
        EXPECT_EQ(d.breakage, 0);
        EXPECT_EQ(d.y, 2);
        EXPECT_EQ(d.x, 2);
    }
    EXPECT_EQ(monster_trap_count, 0);
    EXPECT_EQ(trap_list[1].held_object, 0);
    free_object_list();
    size_limits.objects = saved;
}

TEST_F(TrapListTest, ChoosingAmongVisibleTraps) {
    EXPECT_FALSE(choose_trap_at(2, 2, nullptr));
    two_traps_at(2, 2, TRAP_PIT, 8, TRAP_VISIBLE);
    int index = 0;
    const std::string dump_path = test_temp_dir() + "trap-choice.txt";
    std::remove(dump_path.c_str());
    headless_set_screen_file(dump_path, false);
    // The dump happens while the list is still open; b then picks the second entry, which is slot
    // 2.
    load_keys("{wait:10}{dump}b");
    ASSERT_TRUE(choose_trap_at(2, 2, &index));
    EXPECT_EQ(index, 2);
    headless_set_screen_file("", false);
    // What the player saw while choosing: the list 34 columns from the right edge.
    std::ifstream dump(dump_path);
    std::vector<std::string> shown;
    for (std::string line; std::getline(dump, line);) shown.push_back(line);
    // On a terminal 80 columns wide this gives 46 blanks before the list.
    const std::string indent(static_cast<size_t>(terminal_windows[0]->width - 34), ' ');
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].substr(0, 24), "Choose which trap (a-b)?");
    EXPECT_EQ(shown[1].substr(0, indent.size() + 7), indent + " a) pit");
    EXPECT_EQ(shown[2].substr(0, indent.size() + 13), indent + " b) dart trap");

    // Another key shows the hint; Escape gives the screen back.
    terminal_put_text(0, 5, -1, 1, "underneath");
    const int before = logged_message_count();
    // The z is no valid letter and brings the hint, after which the choice stays open until Escape
    // ends it with false.
    load_keys("z{wait:10}\\e");
    EXPECT_FALSE(choose_trap_at(2, 2, &index));
    EXPECT_EQ(messages_since(before),
              std::vector<std::string>{"Please press a letter to select a trap, or ESC to cancel"});
    EXPECT_EQ(row_text(5), "underneath");
    EXPECT_EQ(row_text(1), "");

    // One visible trap needs no question.
    trap_list[1].flags &= static_cast<uint16_t>(~TRAP_VISIBLE);
    index = 0;
    EXPECT_TRUE(choose_trap_at(2, 2, &index));
    EXPECT_EQ(index, 2);
}

}  // namespace
