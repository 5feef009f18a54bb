// The limits, terrain and vault files that ship in lib/edit, loaded through
// the driver with the caches going to a private data directory.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/limits.h"
#include "data/terrain.h"
#include "data/vaults.h"
#include "data_fixture.h"

namespace {

// Feeds the shipped limits, terrain and vault files to the loaders and checks the resulting tables
// against the numbers and flags fixed in the tests. SetUp selects the source tree's edit directory
// before it loads the limits, because size_limits then bounds the loops over features and vaults.
// A test that needs terrain or vaults loads that file itself and reads the global tables. TearDown
// releases both tables, so nothing loaded by one test carries over to the next. A missing fixed
// feature stops its test through ASSERT, while wrong flags are reported through EXPECT and the
// loop goes on.
class ShippedDataTest : public data_dirs_test {
protected:
    void SetUp() override {
        data_dirs_test::SetUp();
        use_edit_dir(QUELMIRE_SOURCE_DIR "/lib/edit");
        load_limits_file();
    }
    // Also runs after tests that loaded one of the two files or neither, so both frees are reached
    // with nothing loaded. The base class goes last, in the reverse of SetUp.
    void TearDown() override {
        free_terrain_file();
        free_vault_file();
        data_dirs_test::TearDown();
    }
};

TEST_F(ShippedDataTest, LimitsLeaveRoomForEveryFixedIndex) {
    const size_limits_record& l = size_limits;
    EXPECT_EQ(size_limits_problem(l), nullptr);
    // The highest fixed feature is the shop at 92, so indices 0 to 92 need 93 records.
    EXPECT_GE(l.features, 93);
    EXPECT_EQ(l.artifacts, 256);
    EXPECT_GE(l.ego_items, 165);
    EXPECT_GE(l.monster_races, 769);
    EXPECT_GT(l.monsters, 100);
    EXPECT_LE(l.monsters, 305);
    EXPECT_LE(l.monsters, l.monster_races);
    EXPECT_GT(l.traps, 50);
    EXPECT_GE(l.quests, 4);
    EXPECT_GE(l.objects, 512);
    EXPECT_GE(l.effects, 1);
    // A 16-bit offset reaches 0 to 65535, so 65536 bytes is the largest buffer it can address in
    // full.
    EXPECT_LE(l.name_bytes, 65536u);  // names of the 16-bit offset files
    EXPECT_GE(l.text_bytes, 65536u);
}

// One expected feature: all bits of must have to be set, all bits of must_not clear, and bits in
// neither mask are not checked.
struct feature_rule {
    int index;
    uint32_t must;
    uint32_t must_not;
    int mimic;  // -1: itself
};

constexpr uint32_t OPEN = TF_LOS | TF_PROJECT | TF_PASSABLE;
constexpr uint32_t SHUT = TF_DOOR_ANY | TF_DOOR_CLOSED;
// Used with SHUT as one mask: a shut door has both SHUT bits and none of these four.
constexpr uint32_t SHUT_NOT = TF_LOS | TF_PROJECT | TF_PASSABLE | TF_FLOOR;
constexpr uint32_t ROCK_WALL = TF_WALL | TF_ROCK;
constexpr uint32_t PERM_WALL = TF_WALL | TF_PERMANENT;

// Indices 33 to 47 and 84 to 92 are absent because the test covers them with loops. The rows with
// a mimic other than -1 must show another feature: 48 shows 56, 52 shows 50 and 53 shows 51.
const feature_rule feature_rules[] = {
    {1, OPEN | TF_FLOOR | TF_OBJECT | TF_TRAP, TF_INTERESTING, -1},
    {4, OPEN | TF_INTERESTING, TF_FLOOR, -1},
    {5, OPEN | TF_INTERESTING, TF_FLOOR, -1},
    {6, OPEN | TF_DOOR_ANY, TF_FLOOR | TF_DOOR_CLOSED, -1},
    {7, OPEN | TF_DOOR_ANY, TF_FLOOR | TF_DOOR_CLOSED, -1},
    {8, OPEN | TF_INTERESTING, TF_FLOOR, -1},
    {9, OPEN | TF_INTERESTING, TF_FLOOR, -1},
    {10, OPEN, TF_FLOOR | TF_OBJECT | TF_TRAP, -1},
    {11, OPEN, TF_FLOOR | TF_OBJECT | TF_TRAP, -1},
    {12, OPEN, TF_FLOOR, -1},
    {32, SHUT, SHUT_NOT, -1},
    {48, SHUT | TF_WALL | TF_ROCK | TF_GRANITE, TF_LOS | TF_PROJECT | TF_PASSABLE, 56},
    {49, TF_PASSABLE | TF_WALL | TF_ROCK | TF_TRAP, TF_FLOOR | TF_LOS | TF_PROJECT | TF_OBJECT, -1},
    {50, ROCK_WALL, TF_PASSABLE | TF_GRANITE, -1},
    {51, ROCK_WALL, TF_PASSABLE | TF_GRANITE, -1},
    {52, ROCK_WALL, TF_PASSABLE | TF_GRANITE, 50},
    {53, ROCK_WALL, TF_PASSABLE | TF_GRANITE, 51},
    {54, ROCK_WALL, TF_PASSABLE | TF_GRANITE, -1},
    {55, ROCK_WALL, TF_PASSABLE | TF_GRANITE, -1},
    {56, ROCK_WALL | TF_GRANITE, TF_PASSABLE | TF_PERMANENT | TF_DOOR_ANY, -1},
    {57, ROCK_WALL | TF_GRANITE, TF_PASSABLE | TF_PERMANENT, -1},
    {58, ROCK_WALL | TF_GRANITE, TF_PASSABLE | TF_PERMANENT, -1},
    {59, ROCK_WALL | TF_GRANITE, TF_PASSABLE | TF_PERMANENT, -1},
    {60, PERM_WALL, TF_ROCK | TF_GRANITE | TF_PASSABLE, -1},
    {61, PERM_WALL, TF_ROCK | TF_GRANITE | TF_PASSABLE, -1},
    {63, PERM_WALL, TF_ROCK | TF_GRANITE | TF_PASSABLE, -1},
    {64, ROCK_WALL, TF_PERMANENT | TF_GRANITE | TF_PASSABLE, -1},
    {65, ROCK_WALL, TF_PERMANENT | TF_GRANITE | TF_PASSABLE, -1},
};

TEST_F(ShippedDataTest, TerrainHasEveryFixedFeatureWithItsFlags) {
    load_terrain_file();
    ASSERT_NE(feature_list, nullptr);
    // Name offset 0 marks an index the file does not define.
    auto defined = [](int i) { return feature_list[i].name != 0; };
    for (const feature_rule& rule : feature_rules) {
        const feature_type& f = feature_list[rule.index];
        ASSERT_TRUE(defined(rule.index)) << rule.index;
        EXPECT_EQ(f.flags & rule.must, rule.must) << rule.index;
        EXPECT_EQ(f.flags & rule.must_not, 0u) << rule.index;
        EXPECT_EQ(f.mimic, rule.mimic < 0 ? rule.index : rule.mimic) << rule.index;
    }
    // Every lock and jam level exists and is a shut door.
    for (int i = 33; i <= 47; i++) {
        ASSERT_TRUE(defined(i)) << i;
        // Masking with both sets and comparing with SHUT checks the required and the forbidden
        // bits in one step.
        EXPECT_EQ(feature_list[i].flags & (SHUT | SHUT_NOT), SHUT) << i;
    }
    // Stores 0..8 at 84..92, glyphs '1'..'9', each named after its store.
    for (int i = 84; i <= 92; i++) {
        ASSERT_TRUE(defined(i)) << i;
        // TF_FLOOR is in the mask but not in the expected value, so a shop entrance marked as
        // floor fails.
        EXPECT_EQ(feature_list[i].flags & (OPEN | TF_SHOP | TF_FLOOR), OPEN | TF_SHOP) << i;
        // Index 91 is store 7 and shows '1' + 7, which is '8'.
        EXPECT_EQ(feature_list[i].default_char, '1' + (i - 84)) << i;
    }
    EXPECT_STREQ(feature_names + feature_list[91].name, "Home");
    EXPECT_TRUE(defined(0));
    // These indices must stay undefined; giving one of them a name in the file fails here.
    for (int i : {2, 3, 13, 31, 62, 66, 83}) EXPECT_FALSE(defined(i)) << i;
}

TEST_F(ShippedDataTest, TerrainKeepsTheIndexRulesTheCodeRelyOn) {
    load_terrain_file();
    for (int i = 0; i < size_limits.features; i++) {
        const feature_type& f = feature_list[i];
        if (f.name == 0) continue;
        EXPECT_NE(f.default_char, 0) << i;
        EXPECT_NE(f.text, 0u) << i;
        EXPECT_EQ(f.flags & TF_TORCH_ONLY, 0u) << i;
        // Shops only at 84..92; granite only on 56..59 and the secret door.
        EXPECT_EQ((f.flags & TF_SHOP) != 0, i >= 84 && i <= 92) << i;
        // Comparing two truth values tests both directions: granite elsewhere fails, and so does a
        // listed index without it.
        EXPECT_EQ((f.flags & TF_GRANITE) != 0, i == 48 || (i >= 56 && i <= 59)) << i;
        // Walls at 50 and up, except the passable rubble and the secret door;
        // nothing passable there but the town's shop entrances.
        if (f.flags & TF_WALL) {
            EXPECT_TRUE(i >= 50 || i == 48 || i == 49) << i;
        }
        if (i >= 50) {
            EXPECT_TRUE(!(f.flags & TF_PASSABLE) || (f.flags & TF_SHOP)) << i;
        }
        // Terrain other than stairs and shops stays below an object's 20 on
        // the reduced map.
        const bool stairs = i == 4 || i == 5 || i == 8 || i == 9;
        if (!stairs && !(f.flags & TF_SHOP)) {
            EXPECT_LT(f.priority, 20) << i;
        }
    }
    // The stairs and both ends of the shop range, exempt from the limit above, must rank clearly
    // over an object's 20.
    for (int i : {4, 5, 8, 9, 84, 92}) EXPECT_GE(feature_list[i].priority, 25) << i;
}

TEST_F(ShippedDataTest, VaultsServeEveryDepthForEveryRoomType) {
    load_vault_file();
    ASSERT_NE(vault_list, nullptr);
    // The characters a map may hold besides letters, which the loop below accepts separately.
    const std::string legend = "#%X*+:;@x<>^'$!\"=?_-]|,~0123456789&. ";
    int templates = 0;
    for (int type = 7; type <= 9; type++) {
        for (int depth = 1; depth <= 127; depth++) {
            bool served = false;
            for (int i = 0; i < size_limits.vaults; i++) {
                const vault_plan& v = vault_list[i];
                // One template can serve many depths; a single match is enough for each pair of
                // type and depth.
                served |= v.room_type == type && v.min_depth <= depth && depth <= v.max_depth;
            }
            EXPECT_TRUE(served) << "type " << type << " depth " << depth;
        }
    }
    for (int i = 0; i < size_limits.vaults; i++) {
        const vault_plan& v = vault_list[i];
        if (v.name == 0) continue;
        templates++;
        EXPECT_TRUE(v.room_type >= 7 && v.room_type <= 9) << i;
        EXPECT_LE(v.min_depth, v.max_depth) << i;
        ASSERT_NE(v.map, 0u) << i;
        const std::string map = vault_texts + v.map;
        // Fatal on a mismatch, because the edge check below indexes the map by height and width.
        ASSERT_EQ(map.size(), static_cast<size_t>(v.height) * v.width) << i;
        for (char c : map) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            EXPECT_TRUE(letter || legend.find(c) != std::string::npos) << i << " '" << c << "'";
        }
        // The edge is wall, so the builder never opens a room onto rock.
        for (int y = 0; y < v.height; y++) {
            for (int x = 0; x < v.width; x++) {
                if (y == 0 || x == 0 || y == v.height - 1 || x == v.width - 1) {
                    // Rows are stored one after another: with width 30, row 2 column 5 is
                    // character 65.
                    const char c = map[static_cast<size_t>(y) * v.width + x];
                    EXPECT_TRUE(c == '%' || c == 'X' || c == '#') << i << " at " << y << "," << x;
                }
            }
        }
    }
    EXPECT_GE(templates, 12);
}

}  // namespace
