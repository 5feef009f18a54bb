// Look and target mode: the layers of a looked-at grid on the top line and
// the keys of the interesting and free sub-modes, on a headless screen with
// fixture races and the shipped objects.
#include "monsters/monster_fixture.h"
#include "objects/objects_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ui/input.h"
#include "ui/prompts.h"
#include "game/look_commands.h"
#include "objects/piles.h"
#include "platform/headless.h"
#include "world/grids.h"
#include "world/look_target.h"
#include "world/map_panels.h"
#include "world/map_services.h"
#include "world/targets.h"
#include "world/trap_list.h"
#include "state/traps.h"

namespace {

// The object fixture's makers, reached without its fixture.
struct object_helpers : objects_test {
    using objects_test::make;
    using objects_test::name;
};

constexpr const char* HELP = "p,o,+,-,?,<dir>";

class look_test : public monster_test {
protected:
    void SetUp() override {
        load_shipped_objects();
        monster_test::SetUp();
        race(1, "Kobold", 'k', 2, monster_test_flags::MALE);
        race(2, "Flask mimic", '!', 10);
        race(3, "Cave mage", 'p', 10, monster_test_flags::FEMALE).mana = 40;
        monster_kind_names = names.data();
        show_context_help_hook = nullptr;
        player->counter_blind = 0;
        player->counter_hallucinating = 0;
    }
    void TearDown() override {
        free_trap_list();
        monster_test::TearDown();
    }

    // The level, every grid remembered, seen, in view and in the line of fire.
    void level(const std::vector<std::string>& rows) {
        ASSERT_TRUE(make_level_from_picture(rows));
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++)
                cave_info[y][x] |= cave_flags.remembered | cave_flags.seen | cave_flags.in_view |
                                   cave_flags.in_line_of_fire;
        allocate_trap_list();
        player->map_panel_top = 0;
        player->map_panel_left = 0;
    }
    int visible_monster(int race_index, int y, int x) {
        const int i = put(race_index, y, x);
        monster_at_slot(i)->visibility = 2;
        monster_at_slot(i)->distance = 5;
        return i;
    }
    static void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    int16_t floor_item(int y, int x, int type, int sub_type) {
        object_entry o = object_helpers::make(type, sub_type, 1);
        o.noticed = 1;
        return pile_object_at_grid(y, x, &o);
    }
    static std::string top() {
        std::string s = machine_row_text(0);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static bool starts(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
    static bool has(const std::string& s, const std::string& p) { return s.find(p) != std::string::npos; }
    static bool logged(const std::string& text) {
        for (int age = 0; age < logged_message_count(); age++)
            if (text == logged_message_text(age)) return true;
        return false;
    }
    // The screen while the key of a look at the grid is read (then 'x').
    std::string look_dumped(int y, int x) {
        const std::string file = test_temp_dir() + "look-dump.txt";
        std::remove(file.c_str());
        headless_set_screen_file(file, false);
        look(y, x, "{dump}x");
        headless_set_screen_file("", false);
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Looks at a grid with the key script; the key that ended it and the top line.
    std::pair<char, std::string> look(int y, int x, const std::string& script, int mode = TARGETING_LOOK) {
        keys(script);
        const char k = describe_looked_grid(y, x, mode, HELP);
        return {k, top()};
    }
};

TEST_F(look_test, OwnGridFloorAndObjectLayers) {
    level({"#######", "#@....#", "#######"});
    // The player's own grid: "You are on ", never "You see ".
    auto [k, line] = look(1, 1, "x");
    EXPECT_EQ(k, 'x');
    EXPECT_TRUE(starts(line, "You are on an open floor")) << line;

    // A bare floor grid names the floor.
    std::tie(k, line) = look(1, 3, "x");
    EXPECT_EQ(line, std::string("You see an open floor [r,") + HELP + "]");

    // A floor grid with one object names only the object: Enter on it skips
    // the floor and starts again from the object.
    const int16_t potion = floor_item(1, 4, tval.potion, 1);
    std::tie(k, line) = look(1, 4, "\\rx");
    EXPECT_EQ(k, 'x');
    EXPECT_EQ(line, "You see " + object_helpers::name(object_list[potion]) + " [" + HELP + "]");
    EXPECT_FALSE(has(line, "floor"));

    // Two objects make a pile.
    floor_item(1, 4, tval.potion, 2);
    const std::string dump = look_dumped(1, 4);
    EXPECT_TRUE(has(dump, std::string("You see a pile of 2 items [") + HELP + "]")) << dump;
    EXPECT_TRUE(has(dump, object_helpers::name(object_list[potion]))) << dump;
}

TEST_F(look_test, SpaceGoesUnderAMonsterOnlyInLookMode) {
    level({"#######", "#@....#", "#######"});
    visible_monster(1, 1, 3);
    const int16_t flask = floor_item(1, 3, tval.potion, 2);
    auto [k, line] = look(1, 3, "x");
    EXPECT_EQ(k, 'x');
    EXPECT_TRUE(starts(line, "You see a Kobold ")) << line;
    EXPECT_TRUE(has(line, std::string(" [r,") + HELP + "]")) << line;

    // Look mode: space goes on to the object under him, with his pronoun.
    std::tie(k, line) = look(1, 3, " x");
    EXPECT_EQ(k, 'x');
    EXPECT_EQ(line, "He is on " + object_helpers::name(object_list[flask]) + " [" + HELP + "]");

    // Target mode: space is the answer.
    std::tie(k, line) = look(1, 3, " x", 0);
    EXPECT_EQ(k, ' ');
    EXPECT_TRUE(starts(line, "You see a Kobold ")) << line;
}

TEST_F(look_test, RecallOfALookedAtMonster) {
    level({"#######", "#@....#", "#######"});
    visible_monster(1, 1, 3);
    static char texts[] = "\0A small doglike creature with a sly grin.";
    monster_kind_texts = texts;
    races[1].text = 1;
    const std::string file = test_temp_dir() + "look-recall.txt";
    std::remove(file.c_str());
    headless_set_screen_file(file, false);
    keys("r{dump}x");
    const char k = describe_looked_grid(1, 3, TARGETING_LOOK, HELP);
    headless_set_screen_file("", false);
    monster_kind_texts = nullptr;
    std::ifstream in(file);
    std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(k, 'x');
    EXPECT_TRUE(starts(dump, "The Kobold ('k')/('k'):  [r,")) << dump;
    EXPECT_TRUE(has(dump, "A small doglike creature with a sly grin.")) << dump;
    // The screen is back after the recall.
    EXPECT_TRUE(starts(top(), "You see a Kobold ")) << top();
}

TEST_F(look_test, EnterOnTerrainStartsAgainAndFeaturesAboveThirtyOneAreIn) {
    level({"#######", "#@....#", "#######"});
    visible_monster(1, 1, 3);
    set_grid_feature(1, 3, feat.rubble);
    auto [k, line] = look(1, 3, "\\rx");
    EXPECT_EQ(line, std::string("He is in a rubble [r,") + HELP + "]");
    std::tie(k, line) = look(1, 3, "\\r\\rx");
    EXPECT_TRUE(starts(line, "You see a Kobold ")) << line;

    // Lava takes no article; "on " stays below feature 32.
    set_grid_feature(1, 3, feat.lava);
    std::tie(k, line) = look(1, 3, "\\rx");
    EXPECT_TRUE(starts(line, "He is on molten lava")) << line;

    // A shop entrance.
    set_grid_feature(1, 3, feat.shop_entrance);
    std::tie(k, line) = look(1, 3, "\\rx");
    EXPECT_TRUE(starts(line, "He is in the entrance to General Store")) << line;

    // The inn's entrance is named by the player's own inn.
    set_grid_feature(1, 3, feat.inn_entrance);
    inn_name_hook = [](int) -> const char* { return "The Leaky Lantern"; };
    std::tie(k, line) = look(1, 3, "\\rx");
    inn_name_hook = nullptr;
    EXPECT_TRUE(starts(line, "He is in the entrance to The Leaky Lantern")) << line;
}

TEST_F(look_test, AMimicPassesForItsDisguiseUntilNoticed) {
    level({"#######", "#@....#", "#######"});
    const int m = visible_monster(2, 1, 4);
    monster_at_slot(m)->status |= monster_status.disguised;
    set_skill(SKILL_PERCEPTION, 0);
    auto [k, line] = look(1, 4, "x");
    EXPECT_EQ(line, std::string("You see a Potion [") + HELP + "]");
    EXPECT_TRUE(monster_at_slot(m)->status & monster_status.disguised);
    // Only sensed, it is a bright light.
    monster_at_slot(m)->visibility = 1;
    std::tie(k, line) = look(1, 4, "x");
    EXPECT_EQ(line, std::string("You see a bright light [") + HELP + "]");
    // Next to a perceptive player it is noticed: the disguise is gone.
    monster_at_slot(m)->visibility = 2;
    monster_at_slot(m)->distance = 1;
    set_skill(SKILL_PERCEPTION, 100);
    bool noticed = false;
    for (int i = 0; i < 40 && !noticed; i++) {
        look(1, 4, " x");
        noticed = !(monster_at_slot(m)->status & monster_status.disguised);
    }
    ASSERT_TRUE(noticed);
    std::tie(k, line) = look(1, 4, "x");
    EXPECT_TRUE(starts(line, "You see a Flask mimic ")) << line;
}

TEST_F(look_test, TrapsOneOrSeveral) {
    level({"#######", "#@....#", "#######"});
    ASSERT_TRUE(set_random_trap(1, 3, TRAP_PIT, 1));
    trap_list[1].flags |= TRAP_VISIBLE;
    auto [k, line] = look(1, 3, "x");
    EXPECT_EQ(line, std::string("You see a ") + trap_kind[TRAP_PIT].name + " [" + HELP + "]");
    // Two more on the same grid; the list is on a saved screen while the key is read.
    for (int kind : {TRAP_TRAP_DOOR, TRAP_HEX}) {
        trap_record& t = trap_list[trap_list_size++];
        t.kind = static_cast<uint8_t>(kind);
        t.y = 1;
        t.x = 3;
        t.flags = trap_kind[kind].flags | TRAP_VISIBLE;
    }
    const std::string dump = look_dumped(1, 3);
    EXPECT_TRUE(has(dump, std::string("You see the following traps:  [") + HELP + "]")) << dump;
    for (int kind : {TRAP_PIT, TRAP_TRAP_DOOR, TRAP_HEX}) EXPECT_TRUE(has(dump, trap_kind[kind].name)) << kind;
    // The screen is back after the key.
    EXPECT_FALSE(has(machine_row_text(1), trap_kind[TRAP_PIT].name));
}

TEST_F(look_test, TheManaEstimateLeavesTheGamesSequenceAlone) {
    level({"#######", "#@....#", "#######"});
    const int m = visible_monster(3, 1, 3);
    monster_at_slot(m)->mana = 40;
    rng_quick_mode = 0;
    const auto table = rng_table;
    const uint16_t index = rng_index;
    const uint32_t quick = rng_quick_state;
    // The same look without the skill (no estimate) and with it: the main
    // sequence goes on the same way after both.
    int32_t after[2] = {0, 0};
    std::string lines[2];
    for (int wizardry : {0, 100}) {
        set_skill(SKILL_WIZARDRY, wizardry);
        rng_table = table;
        rng_index = index;
        lines[wizardry ? 1 : 0] = look(1, 3, "x").second;
        after[wizardry ? 1 : 0] = random_below(1000000);
        EXPECT_EQ(rng_quick_mode, 0);
        EXPECT_EQ(rng_quick_state, quick);
    }
    EXPECT_EQ(after[0], after[1]);
    EXPECT_FALSE(has(lines[0], "mana")) << lines[0];
    EXPECT_TRUE(has(lines[1], " mana) [r,")) << lines[1];
    EXPECT_TRUE(has(lines[1], "(~")) << lines[1];
    // The estimate is repeatable: it is seeded with the monster's mana.
    EXPECT_EQ(look(1, 3, "x").second, lines[1]);
}

TEST_F(look_test, TargetModeKeys) {
    level({"#######", "#@....#", "#######"});
    // 't' on an object grid in interesting mode rings "Illegal target!".
    floor_item(1, 3, tval.potion, 2);
    keys("t\\e");
    EXPECT_FALSE(interactive_targeting(TARGETING_LOOK));
    EXPECT_TRUE(logged("Illegal target!"));
    EXPECT_EQ(player->target_kind, 0);
    EXPECT_EQ(top(), "");

    // Free mode: a step east and 't' targets that grid.
    keys("6t");
    EXPECT_TRUE(interactive_targeting(TARGETING_SUBMODE_FROM_BIT));
    EXPECT_EQ(player->target_monster, 0);
    EXPECT_EQ(player->target_y, 1);
    EXPECT_EQ(player->target_x, 2);

    // A monster is the list's first entry; 't' targets it; the target command says so.
    const int m = visible_monster(1, 1, 4);
    keys("t");
    target_command();
    EXPECT_EQ(player->target_monster, m);
    EXPECT_TRUE(logged("Target Selected."));
    keys("\\e");
    target_command();
    EXPECT_EQ(player->target_kind, 0);
    EXPECT_TRUE(logged("Target Aborted."));

    // An unknown key rings and the mode goes on.
    keys("Z\\e");
    interactive_targeting(TARGETING_MONSTERS_IN_FIRE);
    EXPECT_TRUE(logged("Illegal command for target mode!"));
}

TEST_F(look_test, ADirectionWithNoEntryShiftsThePanelAndPutsItBack) {
    std::vector<std::string> rows(30, std::string(120, '.'));
    rows.front() = rows.back() = std::string(120, '#');
    for (auto& r : rows) r.front() = r.back() = '#';
    rows[5][5] = '@';
    level(rows);
    set_map_view_size(13 + 40, 1 + 20);
    player->map_panel_top = 0;
    player->map_panel_left = 0;
    visible_monster(1, 5, 10);
    // Nothing further east in this panel: the panel moves, finds nothing and comes back.
    keys("6\\e");
    interactive_targeting(TARGETING_MONSTERS_IN_FIRE);
    EXPECT_EQ(player->map_panel_left, 0);
    EXPECT_EQ(player->map_panel_top, 0);
    // A monster beyond the panel's edge is found by the shifted panel.
    const int far = visible_monster(1, 5, 60);
    keys("6tz");
    EXPECT_TRUE(interactive_targeting(TARGETING_MONSTERS_IN_FIRE));
    EXPECT_EQ(player->target_monster, far);
}

TEST_F(look_test, LocateNamesTheSectorFromTheOwnOne) {
    std::vector<std::string> rows(80, std::string(150, '.'));
    rows.front() = rows.back() = std::string(150, '#');
    for (auto& r : rows) r.front() = r.back() = '#';
    rows[40][40] = '@';
    level(rows);
    set_map_view_size(13 + 44, 1 + 22);
    player->last_move_direction = 0;
    keep_player_in_view(0, false);
    const std::string file = test_temp_dir() + "locate-dump.txt";
    std::remove(file.c_str());
    headless_set_screen_file(file, false);
    // Own sector, two steps east, one north, a bad key, then Escape.
    keys("{dump}66{dump}8{dump}x{dump}\\e");
    locate_command();
    headless_set_screen_file("", false);
    std::ifstream in(file);
    std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(has(dump, "which is your sector.  Direction?")) << dump;
    EXPECT_TRUE(has(dump, "which is East of your sector.  Direction?")) << dump;
    EXPECT_TRUE(has(dump, "which is North East of your sector.  Direction?")) << dump;
    EXPECT_TRUE(logged("Illegal direction for locate!"));
    // Escape brings the map back to the player.
    EXPECT_LE(player->map_panel_top, 40);
    EXPECT_GT(player->map_panel_top + map_view_rows, 40);
    EXPECT_LE(player->map_panel_left, 40);
    EXPECT_GT(player->map_panel_left + map_view_cols, 40);
}

}  // namespace
