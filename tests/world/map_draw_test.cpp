// What a grid looks like, map memory, drawing the panel and the reduced map.

#include "map_fixture.h"

#include <functional>
#include <fstream>
#include <set>

#include "core/random.h"
#include "world/generate.h"

namespace {

// The tests lean on these positions: floor at (1, 2), wall at (0, 2) and the player at (2, 4).
const std::vector<std::string> room = {
    "#########",
    "#.......#",
    "#...@...#",
    "#.......#",
    "#########",
};

using MapGlyph = MapTest;

// Each table row describes one grid state and the single look it must give. Neighbouring rows
// often differ in just one setting, so a failure points at the rule that setting controls.
TEST_F(MapGlyph, LayersLightingAndMemory) {
    const glyph_pair unknown = {feature_list[0].attr, feature_list[0].char_};
    // These values are written out by hand and stored straight into cave_info, so they have to
    // agree with the flags the drawing code tests.
    constexpr uint16_t seen = 0x0010, remembered = 0x0001, glowing = 0x0002;
    // The info bits replace the grid's flags first and setup runs afterwards, so setup may add to
    // the state but should not count on the flags that level() left.
    struct row {
        const char* name;
        int y, x;
        uint16_t info;
        std::function<void()> setup;
        glyph_pair expected;
    };
    // The bits are looked up by name, and the setups that need them capture them by reference.
    // Both variables outlive the table, so the references stay valid while the rows run.
    const uint32_t char_clear = monster_flag(monster_gen_flag_names, "CHAR_CLEAR");
    const uint32_t attr_clear = monster_flag(monster_gen_flag_names, "ATTR_CLEAR");
    const std::vector<row> rows = {
        {"unknown grid", 1, 2, 0, [] {}, unknown},
        {"unknown grid, visible monster", 1, 2, 0, [] { monster(1, 2, 1, 2); }, {5, 'b'}},
        {"unknown grid, noticed object", 1, 2, 0, [] { piles[grid_code(1, 2)] = {3, 1, 40}; }, {7, '3'}},
        {"unknown grid, unnoticed object", 1, 2, 0, [] { piles[grid_code(1, 2)] = {3, 0, 40}; }, unknown},
        {"seen floor: torch look", 1, 2, seen, [] {}, FLOOR_TORCH},
        {"seen wall: torch look", 0, 2, seen, [] {}, WALL_TORCH},
        {"torch_light off", 1, 2, seen, [] { set_option(option_id::torch_light, false); }, FLOOR_NORMAL},
        {"torch-only and glowing", 1, 2, seen | glowing, [] { feature_list[feat.floor].flags |= TF_TORCH_ONLY; },
         FLOOR_NORMAL},
        {"torch-only, not glowing", 1, 2, seen, [] { feature_list[feat.floor].flags |= TF_TORCH_ONLY; }, FLOOR_TORCH},
        {"daylight on a glowing remembered grid", 1, 2, remembered | glowing,
         [] { player->level_flags |= level_flags.daylight; }, FLOOR_NORMAL},
        {"daylight, not glowing", 1, 2, remembered, [] { player->level_flags |= level_flags.daylight; }, FLOOR_DIM},
        {"remembered only: dim look", 1, 2, remembered, [] {}, FLOOR_DIM},
        {"floor_lighting off", 1, 2, remembered, [] { set_option(option_id::floor_lighting, false); }, FLOOR_NORMAL},
        {"wall_lighting off", 0, 2, seen, [] { set_option(option_id::wall_lighting, false); }, WALL_NORMAL},
        {"wall_lighting off leaves floors lit", 1, 2, seen, [] { set_option(option_id::wall_lighting, false); },
         FLOOR_TORCH},
        {"blind: dim look through the grey table", 0, 2, seen | remembered, [] { player->counter_blind = 5; },
         {9, '#'}},
        {"blind: no objects and no traps", 1, 2, remembered | 0x0800,
         [] {
             // Both a noticed object and a visible trap lie here, and neither may show: what
             // remains is the dim floor with its colour greyed to 8.
             player->counter_blind = 5;
             piles[grid_code(1, 2)] = {3, 1, 40};
             traps[grid_code(1, 2)] = {4, '^'};
         },
         {8, '.'}},
        {"blind: monsters still drawn, greyed", 1, 2, remembered,
         [] {
             player->counter_blind = 5;
             monster(1, 3, 1, 2);  // colour 5 greys to 2
         },
         {2, 'c'}},
        {"visible trap", 1, 2, seen | 0x0800, [] { traps[grid_code(1, 2)] = {4, '^'}; }, {4, '^'}},
        {"object above a trap", 1, 2, seen | 0x0800,
         [] {
             // With the option off the object covers the trap. The next row keeps the same trap
             // and pile and turns the option on, which reverses the result.
             set_option(option_id::traps_display_on_top, false);
             traps[grid_code(1, 2)] = {4, '^'};
             piles[grid_code(1, 2)] = {3, 1, 40};
         },
         {7, '3'}},
        {"traps_display_on_top hides the object", 1, 2, seen | 0x0800,
         [] {
             set_option(option_id::traps_display_on_top, true);
             traps[grid_code(1, 2)] = {4, '^'};
             piles[grid_code(1, 2)] = {3, 1, 40};
         },
         {4, '^'}},
        {"hallucination hides traps", 1, 2, seen | 0x0800,
         [] {
             // The countdown is started well above zero, and the expected look is the plain lit
             // floor: no trap and no random glyph.
             player->counter_hallucinating = 10;
             hallucination_glyph_countdown = 50;
             traps[grid_code(1, 2)] = {4, '^'};
         },
         FLOOR_TORCH},
        {"flavored kind shows its flavor", 1, 2, seen,
         [] {
             // In this table flavor 2 appears as 'A' and flavor 1 as '@', both in colour 13, so
             // the expected symbol also tells which flavor was used.
             kinds[4].flavor = 2;
             piles[grid_code(1, 2)] = {4, 1, 40};
         },
         {13, 'A'}},
        {"unaware scroll shows its flavor", 1, 2, seen,
         [] {
             // The kind is not marked as aware, so the flavor's look is used. The next row differs
             // only in that mark and gets the kind's own '5' in colour 7.
             kinds[5].tval = 70;
             kinds[5].flavor = 1;
             piles[grid_code(1, 2)] = {5, 1, 70};
         },
         {13, '@'}},
        {"aware scroll shows its kind", 1, 2, seen,
         [] {
             kinds[5].tval = 70;
             kinds[5].flavor = 1;
             kinds[5].memory = object_memory.aware;
             piles[grid_code(1, 2)] = {5, 1, 70};
         },
         {7, '5'}},
        {"noticed 210 shimmers in colour 10", 1, 2, seen, [] { piles[grid_code(1, 2)] = {3, 210, 40}; }, {10, '3'}},
        {"noticed 199 keeps the kind's colour", 1, 2, seen, [] { piles[grid_code(1, 2)] = {3, 199, 40}; }, {7, '3'}},
        {"kind outside the table", 1, 2, seen, [] { piles[grid_code(1, 2)] = {TEST_KINDS + 3, 1, 40}; }, unknown},
        {"flavor outside the table", 1, 2, seen,
         [] {
             // A flavor number past the table has to fall back to feature 0's look instead of
             // indexing beyond the end.
             kinds[6].flavor = 99;
             piles[grid_code(1, 2)] = {6, 1, 40};
         },
         unknown},
        {"sensed monster", 1, 2, seen, [] { monster(1, 2, 1, 2, 1); }, {4, '*'}},
        {"unperceived monster", 1, 2, seen, [] { monster(1, 2, 1, 2, 0); }, FLOOR_TORCH},
        {"race outside the table", 1, 2, seen,
         [] {
             // The monster is placed with a valid race and only then given race 300, so the
             // drawing code is what meets the bad index, not the helper that places it.
             monster(1, 2, 1, 2);
             monsters[1].race = 300;
         },
         unknown},
        {"CHAR_CLEAR: race colour, floor symbol", 1, 2, seen,
         [&] {
             // CHAR_CLEAR lets the symbol of the grid through: colour 5 comes from the race and
             // '.' from the floor.
             races[2].gen_flags = char_clear;
             monster(1, 2, 1, 2);
         },
         {5, '.'}},
        {"ATTR_CLEAR: floor colour, race symbol", 1, 2, seen,
         [&] {
             // The reverse mix: the floor's torch colour 11 with the race's 'b'.
             races[2].gen_flags = attr_clear;
             monster(1, 2, 1, 2);
         },
         {11, 'b'}},
        {"both clear flags: the floor itself", 1, 2, seen,
         [&] {
             races[2].gen_flags = char_clear | attr_clear;
             monster(1, 2, 1, 2);
         },
         FLOOR_TORCH},
        {"both clear flags, keen perception: light blue", 1, 2, seen,
         [&] {
             races[2].gen_flags = char_clear | attr_clear;
             perception = 100;
             monster(1, 2, 1, 2);  // distance 2: 100 >= 88
         },
         {14, '.'}},
        {"both clear flags, perception just short", 1, 2, seen,
         [&] {
             races[2].gen_flags = char_clear | attr_clear;
             // One short of the 88 needed at the same distance of 2, so the monster leaves no sign
             // and the floor shows.
             perception = 87;
             monster(1, 2, 1, 2);
         },
         FLOOR_TORCH},
        {"clear flag over a graphics tile: the race's look", 1, 2, seen,
         [&] {
             // Half of a picture tile cannot be combined with half of a text symbol. Since the
             // floor's torch look is a tile here, the race keeps both its own colour and its own
             // symbol.
             races[2].gen_flags = char_clear;
             feature_list[feat.floor].torch_attr = 0x81;
             monster(1, 2, 1, 2);
         },
         {5, 'b'}},
        {"graphics race is shown as it is", 1, 2, seen,
         [&] {
             // The same rule from the other side: a race with a tile of its own borrows nothing
             // from the floor, even with CHAR_CLEAR set.
             races[2].gen_flags = char_clear;
             races[2].attr = 0x90;
             races[2].char_ = 0xA0;
             monster(1, 2, 1, 2);
         },
         {0x90, 0xA0}},
        {"the player", 2, 4, seen, [] {}, {1, '@'}},
        {"the player from player_glyphs", 2, 4, seen,
         [] {
             // An empty look for race 0 sends the drawing code to player_glyphs, indexed by the
             // player's race and title group.
             races[0].attr = races[0].char_ = 0;
             player->race = 3;
             player->title_group = 7;
             player_glyphs[3][7] = {6, 'h'};
         },
         {6, 'h'}},
        {"player_glyphs group outside the table", 2, 4, seen,
         [] {
             // With race 0 empty again, group 40 has no entry in player_glyphs, so the result is
             // feature 0's look.
             races[0].attr = races[0].char_ = 0;
             player->race = 3;
             player->title_group = 40;
         },
         unknown},
        {"lingering effect on an empty grid in view", 1, 2, seen | 0x0020 | 0x0200,
         [] {
             // The first hook reports effect 7 and the second turns that number into the colour,
             // so an expected colour of 7 proves that the value passed from one hook to the other.
             effect_kind_at_grid_hook = [](int, int) { return 7; };
             projection_bolt_look_hook = [](int k, int, int, uint8_t* a, uint8_t* c) {
                 *a = static_cast<uint8_t>(k);
                 *c = '*';
                 return true;
             };
         },
         {7, '*'}},
        {"lingering effect out of view", 1, 2, seen | 0x0200,
         [] {
             // The hooks are the same as in the row before. The one difference is the missing
             // 0x0020 bit, and without it the effect is not drawn.
             effect_kind_at_grid_hook = [](int, int) { return 7; };
             projection_bolt_look_hook = [](int k, int, int, uint8_t* a, uint8_t* c) {
                 *a = static_cast<uint8_t>(k);
                 *c = '*';
                 return true;
             };
         },
         FLOOR_TORCH},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The test framework has already called SetUp() once, so each row tears that state down
        // before building its own. Without this, options, hooks and tables changed by one row
        // would leak into the next. The framework's final TearDown() closes the last row.
        TearDown();
        SetUp();
        level(room);
        // Full hit points keep the player's symbol at colour 1, so the player rows are not
        // affected by the hurt colours.
        player->hp_now = player->hp_max = 10;
        // Only the transparent bit survives from level(), because it belongs to the terrain. The
        // remaining flags are exactly those named by the row.
        cave_info[r.y][r.x] = (cave_info[r.y][r.x] & cave_flags.transparent) | r.info;
        r.setup();
        EXPECT_EQ(glyph(r.y, r.x), r.expected);
    }
}

// A monster and a noticed object share the grid. The full look shows the monster on top, while
// base_glyph() ignores both.
TEST_F(MapGlyph, BaseLayerIsTheTerrainBeneath) {
    level(room);
    cave_info[1][2] |= cave_flags.seen;
    monster(1, 2, 1, 2);
    piles[grid_code(1, 2)] = {3, 1, 40};
    EXPECT_EQ(glyph(1, 2), (glyph_pair{5, 'b'}));
    EXPECT_EQ(base_glyph(1, 2), FLOOR_TORCH);
}

// Lower hit points move the player's symbol through colours 1, 11, 3 and 12, and the warning
// setting decides where each change falls.
TEST_F(MapGlyph, HurtColoursFollowTheWarningLevel) {
    struct row {
        int warn, hp;
        uint8_t colour;
    };
    // The values sit on both sides of each change. With a warning level of 3, the colour changes
    // at 10, 30 and 40 hit points; with 9, at 30, 60 and 90. Hit points below zero count as the
    // worst band.
    const row rows[] = {
        {3, 9, 12},  {3, 10, 3},  {3, 29, 3},  {3, 30, 11}, {3, 39, 11}, {3, 40, 1},  {3, 100, 1},
        {0, 9, 12},  {0, 19, 3},  {0, 29, 11}, {0, 30, 1},  {1, 9, 12},  {1, 29, 11}, {9, 29, 12},
        {9, 30, 3},  {9, 59, 3},  {9, 60, 11}, {9, 89, 11}, {9, 90, 1},  {3, -1, 12},
    };
    level(room);
    for (const row& r : rows) {
        player_settings.hitpoint_warn = static_cast<uint8_t>(r.warn);
        // A maximum of 100 lets the hit points in the table be read as percentages.
        player->hp_max = 100;
        player->hp_now = static_cast<int16_t>(r.hp);
        EXPECT_EQ(glyph(2, 4).attr, r.colour) << "warn " << r.warn << " hp " << r.hp;
    }
    set_option(option_id::colored_hurt_char, false);
    // One hit point out of 100 would give colour 12 with the option on, so colour 1 here shows
    // that the option switches the whole rule off.
    player->hp_now = 1;
    EXPECT_EQ(glyph(2, 4).attr, 1);
}

// Checks how a shimmering monster's colour is picked: from a pair tied to its default colour, from
// the colours of its breaths, or from a wider set when neither narrows the choice.
TEST_F(MapGlyph, MultiHuedMonsters) {
    level(room);
    cave_info[1][2] |= cave_flags.seen;
    const uint32_t multi = monster_flag(monster_gen_flag_names, "ATTR_MULTI");
    // Builds the spell word from names, with bit i standing for entry i of the name table. A name
    // that is not in the table adds no bit and raises no error, so spelling matters here.
    auto breaths = [](std::initializer_list<const char*> names) {
        uint32_t w = 0;
        for (const char* n : names)
            for (int i = 0; i < 32; i++)
                if (std::string(monster_innate_spell_names[i]) == n) w |= 1u << i;
        return w;
    };
    const std::set<int> shimmer(shimmer_colours.begin(), shimmer_colours.end());
    std::set<int> one_to_fifteen;
    for (int c = 1; c <= 15; c++) one_to_fifteen.insert(c);
    // The allowed set limits what may be drawn, and at_least_distinct demands variety. Without the
    // second, code that returned one allowed colour every time would pass.
    struct row {
        const char* name;
        uint8_t default_colour;
        uint8_t spell_chance;
        uint32_t innate;
        std::set<int> allowed;
        size_t at_least_distinct;
    };
    // Five breaths still give exactly their own colours, but a sixth switches to the shimmer set,
    // as does chaos even with just one other breath. Gravity and inertia both map to 9, so two
    // breaths can yield a single colour.
    const row rows[] = {
        {"red pair", 4, 0, 0, {4, 12}, 2},
        {"light red gives the same pair", 12, 0, 0, {4, 12}, 2},
        {"extended pair", 23, 0, 0, {23, 10}, 2},
        {"violet without spells: any basic colour", 10, 0, 0, one_to_fifteen, 8},
        {"violet with one breath", 10, 20, breaths({"BRTH_ELEC"}), {6}, 1},
        {"no pair, no spells", 0, 0, 0, one_to_fifteen, 8},
        {"no pair, spells but no breath", 0, 20, breaths({"SHRIEK"}), shimmer, 5},
        {"one breath", 0, 20, breaths({"BRTH_FIRE"}), {4}, 1},
        {"two breaths", 0, 20, breaths({"BRTH_ACID", "BRTH_COLD"}), {2, 1}, 2},
        {"gravity and inertia share a colour", 0, 20, breaths({"BRTH_INER", "BRTH_GRAV"}), {9}, 1},
        {"five breaths", 0, 20, breaths({"BRTH_ACID", "BRTH_ELEC", "BRTH_FIRE", "BRTH_COLD", "BRTH_POIS"}),
         {2, 6, 4, 1, 5}, 5},
        {"six breaths shimmer", 0, 20,
         breaths({"BRTH_ACID", "BRTH_ELEC", "BRTH_FIRE", "BRTH_COLD", "BRTH_POIS", "BRTH_PLAS"}), shimmer, 5},
        {"chaos shimmers", 0, 20, breaths({"BRTH_ACID", "BRTH_CHAOS"}), shimmer, 5},
    };
    for (const row& r : rows) {
        races[2] = race('D', r.default_colour);
        races[2].gen_flags = multi;
        races[2].spell_chance = r.spell_chance;
        races[2].innate_spells = r.innate;
        monster(1, 2, 1, 2);
        std::set<int> drawn;
        // The colour is random, so 400 draws make it practically certain that the required number
        // of different colours turns up.
        for (int i = 0; i < 400; i++) {
            const glyph_pair g = glyph(1, 2);
            EXPECT_EQ(g.chr, 'D');
            // Colours past the end of the colour table are folded to their basic colour before
            // counting, so that the count is of basic colours there.
            drawn.insert(g.attr >= color_count ? basic_color_of(g.attr) : g.attr);
            std::set<int> shown;
            // The glyph's colour has already been adapted for display, so the allowed colours go
            // through the same mapping before they are compared.
            for (int c : r.allowed) shown.insert(remap_display_colour(static_cast<uint8_t>(c)));
            EXPECT_TRUE(shown.count(g.attr)) << r.name << ": colour " << int(g.attr);
        }
        EXPECT_GE(drawn.size(), r.at_least_distinct) << r.name;
    }
}

// A secret door borrows the look of a neighbouring wall. The pick must be the same at each redraw,
// or the flicker would give the door away, and it must not use up the game's random numbers.
TEST_F(MapGlyph, SecretDoorLooksLikeAFixedNeighbourAndKeepsTheSequences) {
    level({
        "#####",
        "#...#",
        "#####",
    });
    // All three looks are the same, so the result does not depend on which lighting case applies
    // to the vein.
    set_looks(feat.quartz, {2, '%'}, {2, '%'}, {2, '%'});
    cave_feat[1][2] = feat.secret_door;
    cave_feat[0][2] = feat.quartz;  // north a quartz vein, the rest granite or floor
    cave_info[1][2] |= cave_flags.remembered;

    // The whole generator state is copied here and compared after six draws. If drawing advanced
    // it, the course of the game would depend on how often the screen is redrawn.
    const std::array<uint32_t, RNG_TABLE_WORDS> table = rng_table;
    const uint16_t index = rng_index;
    const glyph_pair first = glyph(1, 2);
    // Either neighbour is a valid pick, so the test accepts both and then insists only that the
    // choice stays the same. The dim look applies because the door is remembered but not seen.
    EXPECT_TRUE(first == (glyph_pair{2, '%'}) || first == WALL_DIM) << first;
    for (int i = 0; i < 5; i++) EXPECT_EQ(glyph(1, 2), first);
    EXPECT_EQ(rng_table, table);
    EXPECT_EQ(rng_index, index);
    EXPECT_EQ(rng_quick_mode, 0);

    // Inside another quick sequence, that sequence goes on untouched.
    rng_quick_mode = 1;
    // An arbitrary state that is easy to recognise. Drawing has to put both the mode and this
    // value back, or the caller's own sequence would be broken off midway.
    rng_quick_state = 777;
    EXPECT_EQ(glyph(1, 2), first);
    EXPECT_EQ(rng_quick_mode, 1);
    EXPECT_EQ(rng_quick_state, 777u);
    // The mode is a global, so it is switched off again before the rest of the test draws.
    rng_quick_mode = 0;

    // With one wall neighbour only, that wall's look.
    level({
        "..#..",
        ".....",
        ".....",
    });
    set_looks(feat.quartz, {2, '%'}, {2, '%'}, {2, '%'});
    cave_feat[1][2] = feat.secret_door;
    cave_feat[0][2] = feat.quartz;
    cave_info[1][2] |= cave_flags.remembered;
    EXPECT_EQ(glyph(1, 2), (glyph_pair{2, '%'}));
    // With none, the secret door's own mimic.
    cave_feat[0][2] = feat.floor;
    // The mimic field is an index into feature_list, so the expected look takes two lookups, and
    // then the dim pair of the feature that is found.
    const feature_type& mimic = feature_list[feature_list[feat.secret_door].mimic];
    EXPECT_EQ(glyph(1, 2), (glyph_pair{mimic.dim_attr, mimic.dim_char}));
}

TEST_F(MapGlyph, BadLooksAndColoursStayInsideTheirTables) {
    level(room);
    cave_info[1][2] |= cave_flags.seen;
    cave_feat[1][2] = 255;  // past the loaded features
    // The grid is seen, so the fallback uses feature 0's torch look instead of its plain one.
    EXPECT_EQ(glyph(1, 2), (glyph_pair{feature_list[0].torch_attr, feature_list[0].torch_char}));
    // A colour past color_count is shown as its basic colour.
    EXPECT_EQ(remap_display_colour(static_cast<uint8_t>(color_count + 5)), basic_color_of(color_count + 5));
    // A value with the high bit set is left alone here and again below under blindness, where
    // ordinary colours such as 14 and 7 change to 9 and 8.
    EXPECT_EQ(remap_display_colour(0x85), 0x85);
    player->counter_blind = 1;
    EXPECT_EQ(remap_display_colour(14), 9);
    EXPECT_EQ(remap_display_colour(7), 8);
    EXPECT_EQ(remap_display_colour(0x85), 0x85);
}

TEST_F(MapGlyph, RandomGlyphsEndOnSmallTables) {
    // Only the last race has a name: drawing still ends, on that race.
    for (int r = 0; r < TEST_RACES; r++) races[r].name = 0;
    // With one usable race left, an endless or badly bounded random search would show up here as a
    // hang or a wrong glyph.
    races[TEST_RACES - 1].name = 1;
    // The glyph is returned as one number, the colour times 256 plus the symbol.
    for (int i = 0; i < 20; i++) EXPECT_EQ(random_monster_glyph(), races[TEST_RACES - 1].attr * 256 + races[TEST_RACES - 1].char_);
    for (int r = 0; r < TEST_RACES; r++) races[r].name = 0;
    EXPECT_EQ(random_monster_glyph(), feature_list[0].attr * 256 + feature_list[0].char_);
    // No kind has a colour: feature 0's look, not a hang.
    for (int k = 1; k < TEST_KINDS; k++) kinds[k].attr = 0;
    EXPECT_EQ(random_object_glyph(), feature_list[0].attr * 256 + feature_list[0].char_);
    kinds[6].attr = 9;
    // Kind 6 is now the only one with a colour, so the result has to be 9 * 256 + 54 = 2358.
    EXPECT_EQ(random_object_glyph(), 9 * 256 + '6');
}

// Object flags choose the shimmer colour. A result of -1 means that there is none to show.
TEST_F(MapGlyph, ShimmerColourOfObjects) {
    const uint32_t multi = object_flag(object_flag3_names, "ATTR_MULTI");
    const uint32_t lite = object_flag(object_flag3_names, "LITE");
    const uint32_t fire = object_flag(object_flag1_names, "BRAND_FIRE");
    const uint32_t venom = object_flag(object_flag1_names, "BRAND_VENOM");
    kinds[2].default_attr = 6;
    std::set<int> seen;
    for (int i = 0; i < 200; i++) seen.insert(pick_shimmer_colour(2, 0, 0, multi));
    // The default colour 6 pairs with 14, and 200 draws are enough to expect both.
    EXPECT_EQ(seen, (std::set<int>{6, 14}));
    EXPECT_EQ(pick_shimmer_colour(2, fire, 0, 0), 4);
    seen.clear();
    for (int i = 0; i < 200; i++) seen.insert(pick_shimmer_colour(2, fire | venom, 0, 0));
    // Fire alone gives 4, so the venom brand is what adds 5 and 13 to the choice.
    EXPECT_EQ(seen, (std::set<int>{4, 5, 13}));
    EXPECT_EQ(pick_shimmer_colour(2, 0, 0, lite), 20);
    EXPECT_EQ(pick_shimmer_colour(2, 0, 0, 0), -1);
    kinds[2].attr = 0x83;
    // The same fire brand gave 4 above. With a picture tile as the kind's look, there is no colour
    // to vary.
    EXPECT_EQ(pick_shimmer_colour(2, fire, 0, 0), -1);
}

using MapMemory = MapTest;

// Walls in view are remembered whatever the option says, while plain floors follow
// remember_seen_grids. Objects in view become noticed in both cases, except for the essence.
TEST_F(MapMemory, SeenGridsAreRememberedByTheFloorRule) {
    const std::vector<std::string> lit_room = {
        "#######",
        "#,,,,,#",
        "#,,@,,#",
        "#,,,,,#",
        "#######",
    };
    for (bool keep_floors : {false, true}) {
        level(lit_room);
        set_option(option_id::remember_seen_grids, keep_floors);
        // Both piles start unnoticed, so a noticed value of 1 afterwards can only come from the
        // view update.
        piles[grid_code(1, 1)] = {3, 0, 40};
        piles[grid_code(3, 5)] = {4, 0, 98};  // an essence
        recompute_view_and_light();
        EXPECT_TRUE(cave_info[0][0] & cave_flags.remembered);
        EXPECT_TRUE(cave_info[4][6] & cave_flags.remembered);
        EXPECT_EQ((cave_info[1][1] & cave_flags.remembered) != 0, keep_floors);
        EXPECT_EQ(piles[grid_code(1, 1)].noticed, 1);
        EXPECT_EQ(piles[grid_code(3, 5)].noticed, 0);
    }
    // A grid not seen is not remembered.
    level(lit_room);
    // The view is not recomputed for this new level, so the grid lacks the seen flag and the
    // request has no effect.
    remember_grid(1, 1);
    EXPECT_FALSE(cave_info[1][1] & cave_flags.remembered);
}

TEST_F(MapMemory, TerrainChangesDrawOnlyOnALiveLevel) {
    level(room);
    recompute_view_and_light();
    redraw_map_panel();
    EXPECT_EQ(map_cell(2, 5), FLOOR_TORCH);
    // While the level is not live, the feature changes but the screen keeps the old floor, which
    // is how the check below can still find it.
    level_is_live = 0;
    set_grid_feature(2, 5, feat.closed_door);
    EXPECT_EQ(map_cell(2, 5), FLOOR_TORCH);
    level_is_live = 1;
    // A different grid is used, since (2, 5) already holds a door. It lies next to the player, so
    // the door appears at once in its torch look.
    set_grid_feature(2, 3, feat.closed_door);
    const feature_type& door = feature_list[feat.closed_door];
    EXPECT_EQ(map_cell(2, 3), (glyph_pair{door.torch_attr, door.torch_char}));
    // The flag is global, so it is cleared again for whatever runs next.
    level_is_live = 0;
}

// Counts the cells the refresh sends to the display.
struct sent_cell_counter {
    static inline int cells = 0;
    static inline term_text_hook text = nullptr;
    static inline term_cells_hook pictures = nullptr;
    // Each install() needs a remove() before the next one. A second install would save the wrapper
    // as the original, and the wrapper would then call itself without end. The count is not reset
    // here, so the caller does that.
    static void install() {
        term_window* t = terminal_windows[0];
        text = t->on_text;
        pictures = t->on_cells;
        t->on_text = [](int col, int row, int n, uint8_t colour, const uint8_t* chars) {
            cells += n;
            return text(col, row, n, colour, chars);
        };
        // A missing picture hook stays missing, because a wrapper would have nothing to forward
        // to.
        if (pictures) {
            t->on_cells = [](int col, int row, int n, const uint8_t* a, const uint8_t* c, const uint8_t* ta,
                             const uint8_t* tc) {
                cells += n;
                return pictures(col, row, n, a, c, ta, tc);
            };
        }
    }
    static void remove() {
        terminal_windows[0]->on_text = text;
        terminal_windows[0]->on_cells = pictures;
    }
};

// A step in a dark corridor with a light radius of 1 should touch only the two player grids and
// the grids whose visibility changed.
TEST_F(MapMemory, AStepRedrawsOnlyWhatChanged) {
    level({
        "####################",
        "#..................#",
        "####################",
    });
    player->light_radius = 1;
    player->pos_y = 1;
    player->pos_x = 5;
    // This picture has no '@', so the player is placed by hand: -1 in the monster index marks the
    // player's grid and has to agree with pos_y and pos_x.
    cave_monster_index[1][5] = -1;
    recompute_view_and_light();
    redraw_map_panel();
    terminal_refresh();

    // Keeps the seen bit of each grid before the step, in rows of 256 entries, so a level may be
    // at most 256 columns wide.
    std::vector<uint16_t> before(level_height * 256);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) before[y * 256 + x] = cave_info[y][x] & cave_flags.seen;

    // Every cell the step queues overwrites the mark.
    term_grid* g = terminal_windows[0]->written_grid;
    constexpr uint8_t MARK = 0xFE;
    // The marks go straight into the grid of pending output, after the refresh, so any cell that
    // no longer holds one was written by the step.
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) g->char_rows[y + 1][x + 13] = MARK;
    // The occupancy of both grids and the position change together before anything is redrawn.
    // Otherwise the old grid could still show the player.
    cave_monster_index[1][5] = 0;
    cave_monster_index[1][6] = -1;
    player->pos_x = 6;
    redraw_grid(1, 5);
    redraw_grid(1, 6);
    recompute_view_and_light();

    // These two grids are seen both before and after the step, so comparing seen flags would miss
    // them, yet the player's symbol has moved between them.
    std::set<int> expected = {grid_code(1, 5), grid_code(1, 6)};
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++)
            if ((cave_info[y][x] & cave_flags.seen) != before[y * 256 + x]) expected.insert(grid_code(y, x));
    // The light covered columns 4 to 6 and now covers 5 to 7. Column 4 goes dark and column 7
    // lights up, three grids each, and the two player grids make 8.
    EXPECT_EQ(expected.size(), 8u);  // a column of three lost, one of three gained, the two player grids
    std::set<int> queued;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++)
            if (g->char_rows[y + 1][x + 13] != MARK) queued.insert(grid_code(y, x));
    // Comparing whole sets catches both a missed grid and a needless redraw.
    EXPECT_EQ(queued, expected);

    // The same panel drawn again, after a refresh, sends nothing.
    redraw_map_panel();
    terminal_refresh();
    sent_cell_counter::cells = 0;
    sent_cell_counter::install();
    redraw_map_panel();
    terminal_refresh();
    EXPECT_EQ(sent_cell_counter::cells, 0);
    // The original hooks go back so that later output no longer runs through the counter.
    sent_cell_counter::remove();
}

TEST_F(MapMemory, PanelOutsideTheLevelShowsFeatureZero) {
    level(room);
    recompute_view_and_light();
    redraw_map_panel();
    const glyph_pair none = {feature_list[0].attr, feature_list[0].char_};
    EXPECT_EQ(map_cell(2, 4), (glyph_pair{1, '@'}));
    EXPECT_EQ(map_cell(2, 40), none);  // column 40 is past the level's 9 columns
    // Row 30 is past the level's five rows but still inside the panel, so it is filled like the
    // extra columns.
    EXPECT_EQ(map_cell(30, 2), none);
    EXPECT_TRUE(move_cursor_to_grid(2, 4));
    EXPECT_EQ(terminal_windows[0]->written_grid->cursor_col, 4 + 13);
    EXPECT_EQ(terminal_windows[0]->written_grid->cursor_row, 2 + 1);
    // Row 60 lies below the panel, so there is no screen position to move to, and the function
    // reports that by returning false.
    EXPECT_FALSE(move_cursor_to_grid(60, 4));
    // A grid outside the panel is not drawn.
    player->map_panel_left = 3;
    // A blank screen makes any stray symbol visible. Without the panel check, column 1 would land
    // at 1 - 3 + 13 = 11, left of the map, which is why the whole row is searched.
    terminal_clear();
    redraw_grid(2, 1);
    for (int col = 0; col < 80; col++) EXPECT_EQ(terminal_windows[0]->written_grid->char_rows[3][col], ' ');
}

using ReducedMap = MapTest;

// An open floor inside a one-grid wall. There is no '@' in it, so tests that need the player at a
// known place set the position themselves.
std::vector<std::string> framed_level(int rows, int cols) {
    std::vector<std::string> pic(rows, std::string(cols, '#'));
    for (int y = 1; y < rows - 1; y++)
        for (int x = 1; x < cols - 1; x++) pic[y][x] = '.';
    return pic;
}

TEST_F(ReducedMap, FrameSizes) {
    struct row {
        int rows, cols;
        int w, h;
    };
    // The large level is squeezed into 78 by 44 cells. The small one already fits, so it keeps its
    // own 66 by 22.
    for (const row& r : {row{88, 154, 78, 44}, row{22, 66, 66, 22}}) {
        level(framed_level(r.rows, r.cols));
        int pr = 0, pc = 0;
        draw_reduced_map(&pr, &pc);
        auto ch = [](int row, int col) { return terminal_windows[0]->written_grid->char_rows[row][col]; };
        EXPECT_EQ(ch(0, 0), '+');
        EXPECT_EQ(ch(0, r.w + 1), '+');
        EXPECT_EQ(ch(r.h + 1, 0), '+');
        EXPECT_EQ(ch(r.h + 1, r.w + 1), '+');
        EXPECT_EQ(ch(0, 1), '-');
        EXPECT_EQ(ch(1, 0), '|');
        EXPECT_EQ(ch(r.h, r.w + 1), '|');
        EXPECT_EQ(ch(r.h + 2, r.w + 2), ' ');
    }
}

TEST_F(ReducedMap, PrioritiesTheLastRowAndThePlayer) {
    level(framed_level(88, 154));
    // Terrain has to be known to appear on the reduced map, so the whole level is marked as
    // remembered.
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.remembered;
    player->pos_y = 44;
    player->pos_x = 20;
    cave_monster_index[44][20] = -1;
    // Cell (10, 10) covers grids 20..21 x 19..20 (h 44, w 78). A questor on
    // its second grid wins it over the wall in its first grid.
    races[4].gen_flags = monster_flag(monster_gen_flag_names, "QUESTOR");
    // The level is far below the player's power of 30, so a high level is not what puts this
    // monster on the map.
    races[4].level = 1;
    player->power = 30;
    monster(1, 4, 21, 20);
    cave_feat[20][19] = feat.granite;
    // A trap beats the terrain of its cell.
    traps[grid_code(40, 60)] = {4, '^'};
    cave_info[40][60] |= cave_flags.has_trap;
    cave_feat[40][59] = feat.granite;

    int pr = 0, pc = 0;
    // Besides drawing, the call hands back the screen row and column of the player's cell, which
    // are checked further down.
    draw_reduced_map(&pr, &pc);
    auto cell = [](int row, int col) {
        return glyph_pair{terminal_windows[0]->written_grid->color_rows[row][col],
                          terminal_windows[0]->written_grid->char_rows[row][col]};
    };
    // The monster at (21, 20) lands on screen cell (11, 11), since 21 * 44 / 88 and 20 * 78 / 154
    // both round down to 10.
    EXPECT_EQ(cell(21 * 44 / 88 + 1, 20 * 78 / 154 + 1), (glyph_pair{5, 'd'}));
    // The trap at (40, 60) lands on row 20 + 1 = 21 and column 30 + 1 = 31.
    EXPECT_EQ(cell(40 * 44 / 88 + 1, 60 * 78 / 154 + 1), (glyph_pair{4, '^'}));
    // The last cell row (row 44 of the screen) holds the bottom wall.
    EXPECT_EQ(cell(44, 5).chr, '#');
    EXPECT_EQ(pr, 44 * 44 / 88 + 1);
    EXPECT_EQ(pc, 20 * 78 / 154 + 1);
    // The player's symbol takes its cell over the floor that shares it.
    EXPECT_EQ(cell(pr, pc), (glyph_pair{1, '@'}));
    // The lighting options come back.
    EXPECT_TRUE(option_on(option_id::wall_lighting));
    EXPECT_TRUE(option_on(option_id::floor_lighting));
}

TEST_F(ReducedMap, CommandWaitsAndTakesNoTime) {
    level(framed_level(88, 154));
    player->pos_y = 44;
    player->pos_x = 20;
    cave_monster_index[44][20] = -1;
    turn = 500;
    // The dump happens while the command is waiting for a key, and the x then ends the wait. With
    // the two swapped, the map would be gone before it was captured.
    load_keys("{dump}x");
    std::string shown;
    // The screen at the key read: wait prompt on the bottom row.
    headless_set_screen_file(test_temp_dir() + "reduced.txt", false);
    reduced_map_command();
    // An unchanged turn counter shows that looking at the map costs no game time.
    EXPECT_EQ(turn, 500);
    // An empty script proves that the command really read the x and did not return early.
    EXPECT_EQ(headless_script_left(), 0u);
    std::ifstream in(test_temp_dir() + "reduced.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The rows below are indexed directly, so a short or missing file has to stop the test here.
    ASSERT_GE(lines.size(), 50u);
    // The prompt is 23 characters long, so columns 29 to 51 hold it exactly.
    EXPECT_EQ(lines[49].substr(29, 23), "Hit any key to continue");
    EXPECT_EQ(lines[0][0], '+');
    EXPECT_EQ(lines[45][79], '+');
    // The screen comes back after the key.
    EXPECT_EQ(row_text(49), "");
}

}  // namespace
