// Rooms with monsters, rooms of chambers, templates and monster themes, on
// small fixtures with a fake race list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "data/monster_data.h"
#include "data/vaults.h"
#include "gen_fixture.h"
#include "world/gen_vaults.h"

namespace {

// Each mask is looked up by name at compile time in its own table, so it has meaning only in the
// matching race field: UNIQUE in gen_flags, INVISIBLE in behaviour_flags, UNDEAD and DRAGON in
// kind_flags, BR_FIRE and SHRIEK in innate_spells.
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t INVISIBLE = monster_flag(monster_behaviour_flag_names, "INVISIBLE");
constexpr uint32_t UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t DRAGON = monster_flag(monster_kind_flag_names, "DRAGON");
constexpr uint32_t BR_FIRE = monster_flag(monster_innate_spell_names, "BRTH_FIRE");
constexpr uint32_t SHRIEK = monster_flag(monster_innate_spell_names, "SHRIEK");

// One call of a spawn hook, with its arguments in call order. The checkerboard test stores race 0,
// since its hook is not given a race.
struct spawn_record {
    int y, x, race;
    bool asleep, companions;
};
// The hook lambdas capture nothing and report through these globals. They outlive a single test,
// so SetUp empties them.
std::vector<spawn_record> spawns;
std::vector<std::string> filters;  // the theme's symbols at each race pick
int pick_calls = 0;
// Holds 1 to 16 once each in mixed order. Because picks wrap modulo 16, any sixteen in a row yield
// every race once, wherever the count stands, and sorting them by level gives 1, 2, ... 16.
const int permutation[16] = {7, 3, 12, 1, 16, 9, 5, 14, 2, 11, 8, 15, 4, 10, 6, 13};

// Swaps the global race list for 40 plain races and replaces the spawn and pick hooks with
// recorders, so a test can tell from spawns and filters what a builder asked for. Tests reshape
// single races by editing the vector in place.
class RoomTest : public GenerationTest {
protected:
    // Owns the storage that monster_kind_list points into during a test, so it must not be resized
    // between SetUp and TearDown.
    std::vector<monster_kind> races;
    monster_kind* saved_list = nullptr;
    uint16_t saved_count = 0;
    void SetUp() override {
        GenerationTest::SetUp();
        races.assign(40, monster_kind{});
        // Race 0 stays zeroed. The pick hook uses 0 for "no race", and race_at returns it for a
        // grid without a spawn.
        for (int r = 1; r < 40; r++) {
            races[r].name = 1;
            races[r].level = static_cast<uint8_t>(r);  // race n has level n
            races[r].rarity = 1;
            races[r].default_char = 'o';
        }
        // The old pointer and count must be read before they are replaced below, as TearDown has
        // no other source for them.
        saved_list = monster_kind_list;
        saved_count = size_limits.monster_races;
        monster_kind_list = races.data();
        size_limits.monster_races = 40;
        spawns.clear();
        filters.clear();
        pick_calls = 0;
        // Returning true tells the builder that the monster was placed, so no placement fails for
        // reasons outside the test.
        generation_services.spawn_monster = [](int y, int x, int race, bool asleep, bool companions) {
            spawns.push_back({y, x, race, asleep, companions});
            return true;
        };
        // The requested level is ignored. The symbols are copied into a string at the moment of
        // the pick, because the theme is global and changes again before the test looks at it.
        generation_services.pick_monster_race = [](int) -> int16_t {
            filters.push_back(monster_theme.symbols);
            return static_cast<int16_t>(permutation[pick_calls++ % 16]);
        };
    }
    // The list pointer has to be put back here, since the vector it points into is destroyed with
    // the fixture.
    void TearDown() override {
        monster_kind_list = saved_list;
        size_limits.monster_races = saved_count;
        GenerationTest::TearDown();
    }
    // Gives the first race recorded on the grid, or 0 if nothing was spawned there. A second spawn
    // on the same grid would not show here.
    int race_at(int y, int x) const {
        for (const spawn_record& s : spawns)
            if (s.y == y && s.x == x) return s.race;
        return 0;
    }
};

// The builder chooses between nest and pit, and between sorted and unsorted, by the seed. The loop
// tries up to 400 seeds, skips unsorted results and stops once it has checked a sorted room of
// both kinds.
TEST_F(RoomTest, OrderedPitsAndNestsPlaceTheSortedRacesByRank) {
    bool seen_kind[2] = {false, false};
    for (uint32_t seed = 0; seed < 400 && !(seen_kind[0] && seen_kind[1]); seed++) {
        rng_seed_table(seed);
        clear_level(33, 66, feat.granite);
        player->dungeon_level = 40;
        // Spawns are dropped for each seed, or race_at would find monsters of an earlier room
        // first.
        spawns.clear();
        // A fresh log makes rooms[0] the room built by the next call.
        room_log = room_build_log{};
        ASSERT_TRUE(build_monster_pit());
        if (!room_log.pit_sorted) continue;
        const built_room_entry& r = room_log.rooms[0];
        const bool nest = r.variant == 1;
        seen_kind[nest ? 1 : 0] = true;
        // The centre row is the middle of the box, but the centre column is counted from the left
        // wall. With left = 10 a nest is centred on column 17 and a pit on column 22.
        const int cy = (r.top + r.bottom) / 2;
        const int cx = nest ? r.left + 1 + 6 : r.left + 1 + 11;
        // The sorted list holds ranks 1..16 (race n has level n).
        for (int i = 0; i < 16; i++) ASSERT_EQ(room_log.pit_races[i], i + 1);
        // As the list was just shown to be 1 to 16, a race number is also its rank. The strongest
        // stands in the centre, rank 15 on both sides of it, and rank 13 fills the three grids
        // above and below.
        EXPECT_EQ(race_at(cy, cx), 16);
        EXPECT_EQ(race_at(cy, cx - 1), 15);
        EXPECT_EQ(race_at(cy, cx + 1), 15);
        for (int x = cx - 1; x <= cx + 1; x++) {
            EXPECT_EQ(race_at(cy - 1, x), 13);
            EXPECT_EQ(race_at(cy + 1, x), 13);
        }
        if (nest) {
            // Single grids of the nest layout, as offsets from its centre. The pit below is wider
            // and uses other offsets for the same ranks, for example rank 3 at column -9 instead
            // of -4.
            EXPECT_EQ(race_at(cy - 2, cx - 4), 3);
            EXPECT_EQ(race_at(cy + 2, cx), 4);
            EXPECT_EQ(race_at(cy, cx + 3), 7);
            EXPECT_EQ(race_at(cy - 1, cx - 2), 10);
        } else {
            EXPECT_EQ(race_at(cy - 2, cx - 9), 3);
            EXPECT_EQ(race_at(cy + 2, cx + 3), 4);
            EXPECT_EQ(race_at(cy, cx + 8), 5);
            EXPECT_EQ(race_at(cy, cx - 4), 9);
            EXPECT_EQ(race_at(cy + 1, cx + 2), 12);
        }
        for (const spawn_record& s : spawns) {
            // Ranks 1, 2, 11 and 14 are picked and sorted but have no place in either layout, so
            // at most twelve of the sixteen races appear.
            EXPECT_TRUE(s.race != 1 && s.race != 2 && s.race != 11 && s.race != 14) << s.race;
            EXPECT_FALSE(s.asleep);
            EXPECT_FALSE(s.companions);
            EXPECT_TRUE(flags_at(s.y, s.x) & TF_FLOOR);
        }
        // The theme used for the picks must be gone after the build, or it would go on filtering
        // later monster picks on the level.
        EXPECT_FALSE(monster_theme.installed);
    }
    // Without this the test would pass even if no seed had produced a sorted room.
    EXPECT_TRUE(seen_kind[0] && seen_kind[1]);
}

// A pick of 0 means that no race fits. The room must still be reported as built, because its walls
// and floor are already on the map.
TEST_F(RoomTest, APitWithoutRacesIsBuiltEmptyAndCounts) {
    generation_services.pick_monster_race = [](int) -> int16_t { return 0; };
    clear_level(33, 66, feat.granite);
    player->dungeon_level = 40;
    // The gain is measured as a difference, so the test does not depend on the rating left by the
    // set-up.
    const int16_t before = level_rating;
    EXPECT_TRUE(build_monster_pit());
    EXPECT_TRUE(spawns.empty());
    EXPECT_GE(level_rating - before, 5);  // the room's own bonus
}

// Counts the floor grids in the room's box, then floods from the first one and expects to reach
// the same number. A chamber cut off from the rest would make reached smaller than floors. Seeds
// for which the builder finds no place are skipped.
TEST_F(RoomTest, ChamberFloorIsOneRegion) {
    for (uint32_t seed = 0; seed < 40; seed++) {
        rng_seed_table(seed);
        clear_level(66, 99, feat.granite);
        player->dungeon_level = 30;
        room_log = room_build_log{};
        if (!build_room_of_chambers(false)) continue;
        const built_room_entry& r = room_log.rooms[0];
        std::vector<std::vector<bool>> seen(66, std::vector<bool>(99));
        int floors = 0, sy = -1, sx = -1;
        for (int y = r.top; y <= r.bottom; y++)
            for (int x = r.left; x <= r.right; x++)
                if (cave_feat[y][x] == feat.floor) {
                    floors++;
                    // A negative sy marks that no floor has been met yet, so the first one in
                    // reading order becomes the start of the flood.
                    if (sy < 0) {
                        sy = y;
                        sx = x;
                    }
                }
        // This has to stop the test when there is no floor, because sy and sx would still be -1
        // and are used as indices below.
        ASSERT_GT(floors, 0) << "seed " << seed;
        std::queue<std::pair<int, int>> q;
        q.push({sy, sx});
        seen[sy][sx] = true;
        int reached = 0;
        while (!q.empty()) {
            const auto [y, x] = q.front();
            q.pop();
            // Doors and other passable terrain are crossed but not counted, to match the count
            // above. The flood is not held to the box, so floor reached outside it would break the
            // equality too.
            if (cave_feat[y][x] == feat.floor) reached++;
            for (const grid_offset& d : direction_offsets_ddd) {
                const int ny = y + d.y, nx = x + d.x;
                if (!grid_in_level(ny, nx) || seen[ny][nx]) continue;
                // Doors are accepted by their own flag beside passable terrain, so that a door
                // which is not passable as it stands still joins the chambers on its two sides.
                if (!(flags_at(ny, nx) & (TF_PASSABLE | TF_DOOR_ANY))) continue;
                // Marking on entry to the queue, not on removal, keeps a grid from being queued
                // and counted twice.
                seen[ny][nx] = true;
                q.push({ny, nx});
            }
        }
        EXPECT_EQ(reached, floors) << "seed " << seed;
        EXPECT_FALSE(monster_theme.installed);
    }
}

// A template of every terrain character, asymmetric so each orientation shows.
const char* const legend_map =
    "#%X*+"
    ":;@x<"
    ">^. .";

// The terrain wanted for one template character. The '>' turns into floor below depth 126, and
// '.', '^' and anything unlisted are floor. The caller handles '*' itself, as it has two valid
// results.
int expected_terrain(char c, int depth) {
    switch (c) {
        case '#': return feat.inner_wall;
        case '%': return feat.outer_wall;
        case 'X': return feat.template_permanent_wall;
        case '+': return feat.secret_door;
        case ':': return feat.rubble;
        case ';': return feat.trees;
        case '@': return feat.lava;
        case 'x': return feat.water;
        case '<': return feat.up_staircase;
        case '>': return depth > 126 ? feat.floor : feat.down_staircase;
        case ' ': return feat.granite;
        default: return feat.floor;
    }
}

// Draws the 3 by 5 legend map around (10, 10) with many seeds, reads back which mirroring was
// used, and checks every character on the grid where that mirroring puts it.
TEST_F(RoomTest, TemplateCellsLandOnTheirMirroredGrids) {
    bool orientations[4] = {};
    // The two depths lie on either side of the limit for '>', so both of its results are tested.
    for (int depth : {10, 127}) {
        for (uint32_t seed = 0; seed < 40; seed++) {
            rng_seed_table(seed);
            clear_level(20, 20, feat.granite);
            player->dungeon_level = static_cast<int16_t>(depth);
            ASSERT_TRUE(build_vault_template(10, 10, 3, 5, legend_map, false, true, 8));
            const bool fr = last_vault_mirror & VAULT_FLIP_ROWS, fc = last_vault_mirror & VAULT_FLIP_COLS;
            // The two flip bits serve as an index from 0 to 3, one for each orientation.
            orientations[last_vault_mirror & 3] = true;
            const int top = 10 - 1, left = 10 - 2;
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 5; j++) {
                    const char c = legend_map[i * 5 + j];
                    // The '>' at i = 2, j = 0 lands on (11, 8) when nothing is flipped and on (9,
                    // 12) when both rows and columns are.
                    const int y = fr ? top + 2 - i : top + i, x = fc ? left + 4 - j : left + j;
                    if (c == '*') {
                        EXPECT_TRUE(cave_feat[y][x] == feat.magma_treasure || cave_feat[y][x] == feat.quartz_treasure);
                    } else {
                        EXPECT_EQ(cave_feat[y][x], expected_terrain(c, depth)) << c << " seed " << seed;
                    }
                    const uint16_t marks = cave_flags.room | cave_flags.vault | cave_flags.temp_mark;
                    // A space must leave all three marks clear, and any other character must set
                    // all three. Comparing with the full mask catches a single missing bit.
                    EXPECT_EQ(cave_info[y][x] & marks, c == ' ' ? 0 : marks) << c;
                    // A trap is no terrain of its own here: the grid is plain floor, and the trap
                    // shows only as a flag.
                    if (c == '^') {
                        EXPECT_TRUE(cave_info[y][x] & cave_flags.has_trap);
                    }
                }
        }
    }
    // Guards against a builder that mirrors too little, which would leave some of the mapping
    // above untested.
    EXPECT_TRUE(orientations[0] && orientations[1] && orientations[2] && orientations[3]);

    // A fixed-quest level keeps its stairs up only.
    quest_record quests[2] = {};
    // The quest level must equal the dungeon level set below. Record 0 stays zeroed and matches
    // nothing.
    quests[1].level = 12;
    quests[1].kind = 1;
    quest_record* saved = quest_list;
    const uint16_t saved_quests = size_limits.quests;
    quest_list = quests;
    size_limits.quests = 2;
    player->dungeon_level = 12;
    clear_level(20, 20, feat.granite);
    // A 1 by 1 template lands on its centre however it is mirrored, so the grid can be named
    // directly.
    ASSERT_TRUE(build_vault_template(10, 10, 1, 1, ">", false, false, 7));
    EXPECT_EQ(cave_feat[10][10], feat.floor);
    quest_list = saved;
    size_limits.quests = saved_quests;
}

TEST_F(RoomTest, TemplatesThatDoNotFitDrawNothing) {
    clear_level(20, 20, feat.granite);
    // Five rows centred on row 1 would start at row -1.
    EXPECT_FALSE(build_vault_template(1, 10, 5, 5, "#########################", false, true, 8));
    // Five columns centred on column 18 would run from 16 to 20, one past the last column, 19.
    EXPECT_FALSE(build_vault_template(10, 18, 5, 5, "#########################", false, true, 8));
    // A refusal has to come before any drawing, so both terrain and flags must be as clear_level
    // left them.
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            EXPECT_EQ(cave_feat[y][x], feat.granite);
            EXPECT_EQ(cave_info[y][x], 0);
        }
    // A map shorter than its size leaves the rest as spaces; a run byte at the
    // end of the text is not read past.
    const char runs[] = {static_cast<char>(128 + 3), '#', '.', static_cast<char>(128 + 9), '\0'};
    // The text decodes to three walls and one floor. The last byte announces a run of nine but no
    // character follows it, so the six remaining cells of the ten stay granite.
    ASSERT_TRUE(build_vault_template(10, 10, 2, 5, runs, false, false, 7));
    const bool fr = last_vault_mirror & VAULT_FLIP_ROWS, fc = last_vault_mirror & VAULT_FLIP_COLS;
    // Turns a template cell into its grid by applying the mirroring just used. Cell (0, 3) is
    // column 11 unflipped and column 9 flipped.
    auto at = [&](int i, int j) { return cave_feat[fr ? 10 - i : 9 + i][fc ? 12 - j : 8 + j]; };
    EXPECT_EQ(at(0, 0), feat.inner_wall);
    EXPECT_EQ(at(0, 2), feat.inner_wall);
    EXPECT_EQ(at(0, 3), feat.floor);
    EXPECT_EQ(at(0, 4), feat.granite);
    EXPECT_EQ(at(1, 0), feat.granite);
}

// The picks are expected letter by letter in order of first appearance in the text: both a, both
// b, then d and c. They do not follow the grids from left to right.
TEST_F(RoomTest, EachMonsterLetterInstallsItsOwnTheme) {
    clear_level(20, 20, feat.granite);
    player->dungeon_level = 10;
    ASSERT_TRUE(build_vault_template(10, 10, 1, 6, "abdcab", false, true, 9));
    // One race pick per letter grid, themed by that letter alone, 6 deeper.
    ASSERT_EQ(filters.size(), 6u);
    EXPECT_EQ(filters[0], "a");
    EXPECT_EQ(filters[1], "a");
    EXPECT_EQ(filters[2], "b");
    EXPECT_EQ(filters[3], "b");
    EXPECT_EQ(filters[4], "");  // 'd' admits any dragon by kind
    EXPECT_EQ(filters[5], "c");
    EXPECT_EQ(spawns.size(), 6u);
    for (const spawn_record& s : spawns) EXPECT_FALSE(s.asleep);

    // Three races separate kind from letter: 5 has the dragon flag and the letter D, 6 has the
    // flag but an 'o', and 7 has the letter 'd' without the flag. The filter must go by the flag.
    races[5].default_char = 'D';
    races[5].kind_flags = DRAGON;
    races[6].default_char = 'o';
    races[6].kind_flags = DRAGON;
    races[7].default_char = 'd';
    set_symbol_theme('d');
    EXPECT_TRUE(monster_theme_filter(5));
    EXPECT_TRUE(monster_theme_filter(6));
    EXPECT_FALSE(monster_theme_filter(7));
    // Code 0 takes the theme down again, as it is global and would otherwise carry over to the
    // next test.
    set_monster_theme(0, 0, nullptr, false);
}

// First builds a vault that fits and expects its full rating, then sets up a level where space is
// found but the template cannot be drawn, and compares the two builders.
TEST_F(RoomTest, AVaultAddsItsRatingOnlyWhenBuilt) {
    vault_plan plans[2] = {};
    static char texts[] = "#####.....#####";
    static char names[] = "\0test vault";
    // The name offset of 1 skips the leading zero byte in names, and the map offset of 0 is the
    // start of the 15 characters for 3 rows of 5.
    for (vault_plan& p : plans) {
        p.name = 1;
        p.map = 0;
        p.rating = 17;
        p.height = 3;
        p.width = 5;
        p.min_depth = 0;
        p.max_depth = 128;
    }
    // One plan for each builder, so neither has a choice: type 8 is taken by build_lesser_vault
    // and type 7 by build_template_room.
    plans[0].room_type = 8;
    plans[1].room_type = 7;
    vault_plan* saved_list = vault_list;
    char* saved_texts = vault_texts;
    char* saved_names = vault_names;
    const uint16_t saved_count = size_limits.vaults;
    vault_list = plans;
    vault_texts = texts;
    vault_names = names;
    size_limits.vaults = 2;
    player->dungeon_level = 10;

    clear_level(33, 33, feat.granite);
    level_rating = 0;
    EXPECT_TRUE(build_lesser_vault());
    EXPECT_EQ(level_rating, 17);
    // A block row past the level's last row: space may be found there, the
    // template is then refused, and only a template room keeps its rating.
    int rated_failures = 0;
    for (uint32_t seed = 0; seed < 40; seed++) {
        for (int type : {8, 7}) {
            rng_seed_table(seed);
            clear_level(22, 33, feat.granite);
            // A level of 22 rows has two block rows of 11. Claiming four and filling the first two
            // leaves free blocks only from row 22 on, which is off the level.
            dun_data.block_rows = 4;
            dun_data.block_map[0].fill(99);
            dun_data.block_map[1].fill(99);
            level_rating = 0;
            const bool built = type == 8 ? build_lesser_vault() : build_template_room();
            EXPECT_FALSE(built);
            // A recorded centre shows that the search for space succeeded, which separates a
            // refused template from a level with no room at all.
            const bool space_found = dun_data.centre_count > 0;
            EXPECT_EQ(level_rating, type == 7 && space_found ? 17 : 0) << "seed " << seed;
            rated_failures += type == 7 && space_found;
        }
    }
    // At least one seed must have reached the case of space found but template refused, or the
    // loop would have proved nothing about it.
    EXPECT_GT(rated_failures, 0);
    vault_list = saved_list;
    vault_texts = saved_texts;
    vault_names = saved_names;
    size_limits.vaults = saved_count;
}

TEST_F(RoomTest, ThemeNamesAndFilters) {
    struct row {
        int code;
        const char* name;
        const char* symbols;
        bool ordered;
    };
    const row rows[] = {
        {'o', "orc", "o", true},       {'k', "kobold", "k", true}, {'a', "ant", "a", false},
        {'x', "misc", "x", false},     {'T', "troll", "T", true},  {'3', "jelly", "ijm,", false},
        {'%', "bazhult", "oOPT", false}, {'#', "creatures of earth", "X#", false},
        {'0', "animal", "", false},
    };
    player->dungeon_level = 30;
    for (const row& r : rows) {
        // Starts as the opposite of the expected value, so a call that leaves it unwritten fails
        // the comparison below.
        bool ordered = !r.ordered;
        const char* name = set_monster_theme(r.code, 30, &ordered, false);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, r.name) << char(r.code);
        EXPECT_STREQ(monster_theme.symbols, r.symbols) << char(r.code);
        EXPECT_EQ(ordered, r.ordered) << char(r.code);
    }
    EXPECT_STREQ(set_monster_theme(0, 0, nullptr, false), "misc");
    EXPECT_FALSE(monster_theme.installed);

    // Exact breath masks.
    races[3].default_char = 'd';
    races[3].innate_spells = BR_FIRE;
    races[4].default_char = 'd';
    races[4].innate_spells = BR_FIRE | SHRIEK;
    // The theme is cleared and filled by hand, so that nothing left from the calls above takes
    // part in the filtering.
    monster_theme = active_monster_theme{};
    std::strcpy(monster_theme.symbols, "dD");
    monster_theme.innate_mask = BR_FIRE;
    // The spells must equal the mask, not merely contain it: race 4 breathes fire too but is
    // refused for its extra shriek.
    EXPECT_TRUE(monster_theme_filter(3));
    EXPECT_FALSE(monster_theme_filter(4));

    // No invisible undead above depth 40 under a kind mask.
    races[8].default_char = 'G';
    races[8].kind_flags = UNDEAD;
    races[8].behaviour_flags = INVISIBLE;
    races[9].default_char = 'z';
    races[9].kind_flags = UNDEAD;
    monster_theme = active_monster_theme{};
    monster_theme.kind_mask = UNDEAD;
    // Depth 39 is the last that refuses race 8 and 40 the first that admits it. Race 9 passes at
    // 39, which shows that being undead is not the reason for the refusal.
    player->dungeon_level = 39;
    EXPECT_FALSE(monster_theme_filter(8));
    EXPECT_TRUE(monster_theme_filter(9));
    player->dungeon_level = 40;
    EXPECT_TRUE(monster_theme_filter(8));

    // Uniques pass one time in five, only when allowed; '6' and '7' allow them.
    races[10].gen_flags = UNIQUE;
    races[10].default_char = 'v';
    races[10].default_attr = 2;
    for (int code : {'6', '7'}) {
        set_monster_theme(code, 30, nullptr, false);
        EXPECT_TRUE(monster_theme.uniques_allowed) << char(code);
        EXPECT_STREQ(set_monster_theme(code, 30, nullptr, false), "misc");
    }
    monster_theme = active_monster_theme{};
    monster_theme.uniques_allowed = true;
    int passed = 0;
    for (int n = 0; n < 5000; n++) passed += monster_theme_filter(10);
    // One in five of 5000 is 1000. The standard deviation is about 28, so a margin of 120 leaves
    // chance failures very unlikely.
    EXPECT_NEAR(passed, 1000, 120);
    monster_theme.uniques_allowed = false;
    for (int n = 0; n < 200; n++) EXPECT_FALSE(monster_theme_filter(10));

    // A deep 'N' that finds a ghost names no theme of its own.
    for (int r = 1; r < 40; r++) {
        races[r].default_char = 'G';
        races[r].kind_flags = UNDEAD;
        races[r].gen_flags = 0;
        races[r].level = 60;
    }
    player->dungeon_level = 60;
    bool found_misc = false;
    for (uint32_t seed = 0; seed < 60; seed++) {
        rng_seed_table(seed);
        bool ordered = false;
        // Held as a std::string so that the comparisons below are of text and not of pointers.
        const std::string name = set_monster_theme('N', 60, &ordered, false);
        if (name == "misc") {
            found_misc = true;
            EXPECT_STREQ(monster_theme.symbols, "G");
            EXPECT_TRUE(ordered);
        } else {
            EXPECT_EQ(name, "undead");
        }
    }
    // Both names are allowed for a single seed, so this makes sure that the ghost case really came
    // up.
    EXPECT_TRUE(found_misc);
    set_monster_theme(0, 0, nullptr, false);
}

}  // namespace

namespace {
// Counts objects and gold together, because the range checked below is for both.
int objects_put = 0;
}  // namespace

// The checkerboard inner room is stocked as the maze is: 2-4 monsters, 2-4
// traps and 3-4 objects inside its ring.
TEST_F(RoomTest, TheCheckerboardInnerRoomHoldsMonstersTrapsAndObjects) {
    generation_services.put_random_object_at = [](int, int, bool, bool, bool) {
        objects_put++;
        return true;
    };
    generation_services.put_gold_at = [](int, int) {
        objects_put++;
        return true;
    };
    generation_services.spawn_random_monster_at = [](int y, int x, bool asleep, bool companions) {
        spawns.push_back({y, x, 0, asleep, companions});
        return true;
    };
    int checkerboards = 0;
    // Most of the work is finding the right room: other inner rooms are skipped until twelve
    // checkerboards or 200 seeds have been seen.
    for (uint32_t seed = 0; seed < 200 && checkerboards < 12; seed++) {
        rng_seed_table(seed);
        clear_level(66, 99, feat.granite);
        player->dungeon_level = 20;
        object_depth = monster_level = 20;
        room_log = room_build_log{};
        spawns.clear();
        objects_put = 0;
        if (!build_room_inner()) continue;
        const built_room_entry& r = room_log.rooms[0];
        // The low three bits of variant tell the layouts apart, so higher bits must be masked off
        // before the comparison.
        if (r.type != 4 || (r.variant & 7) != 2) continue;
        checkerboards++;
        SCOPED_TRACE(seed);
        int traps = 0;
        // Entry 0 is not used and an entry with kind 0 is empty, so neither counts as a trap.
        for (int i = 1; i < trap_list_size; i++) {
            const trap_record& t = trap_list[i];
            if (!t.kind) continue;
            traps++;
            // The comparisons are strict, so a trap on the outermost rows or columns of the room
            // fails.
            EXPECT_TRUE(t.y > r.top && t.y < r.bottom && t.x > r.left && t.x < r.right);
        }
        EXPECT_GE(traps, 2);
        EXPECT_LE(traps, 4);
        EXPECT_GE(objects_put, 3);
        EXPECT_LE(objects_put, 4);
        EXPECT_GE(spawns.size(), 2u);
        EXPECT_LE(spawns.size(), 4u);
        // The inner area keeps the level's random monsters out.
        const int cy = (r.top + r.bottom) / 2, cx = (r.left + r.right) / 2;
        EXPECT_TRUE(cave_info[cy][cx] & cave_flags.temp_mark);
    }
    EXPECT_GE(checkerboards, 5);
}
