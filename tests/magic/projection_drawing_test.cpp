// How projections look and how long they take on screen, the player's dodge,
// and projections started inside others.

#include <gtest/gtest.h>

#include "core/terminal.h"
#include "state/projection_looks.h"
#include "platform/colors.h"
#include "platform/headless.h"
#include "projection_fixture.h"
#include "world/map_draw.h"

namespace {

constexpr uint32_t BOLT = projection_flags.stop_at_creature;
// A ball here carries the stopping flag as well, so its path can end at a creature before it
// bursts.
constexpr uint32_t BALL = projection_flags.explode | projection_flags.stop_at_creature;

class projection_drawing : public projection_test {
protected:
    void SetUp() override {
        projection_test::SetUp();
        // The look table is global and the loop below overwrites it, so the copy has to be taken
        // first; TearDown puts it back for the tests that follow.
        saved_looks = projection_graphics;
        // Shapes told apart by character; colour 0 takes the kind's own colour.
        for (auto& row : projection_graphics) row = {{{0, '|'}, {0, '-'}, {0, '/'}, {0, '\\'}, {0, '*'}}};
    }
    void TearDown() override {
        projection_graphics = saved_looks;
        projection_test::TearDown();
    }
    // Whole milliseconds, rounded down, since the last machine_reset_counters(). A test resets the
    // counters just before the cast it measures, or earlier waits would be added in.
    static uint64_t waited_ms() { return machine_counters().waited_microseconds / 1000; }
    decltype(projection_graphics) saved_looks{};
};

// Five rows of floor, w grids wide, inside a wall: rows 1 to 5 and columns 1 to w are open, so the
// picture is 7 rows by w + 2 columns.
std::vector<std::string> lit_room(int w) {
    return {std::string(static_cast<size_t>(w + 2), '#'), "#" + std::string(static_cast<size_t>(w), ',') + "#",
            "#" + std::string(static_cast<size_t>(w), ',') + "#", "#" + std::string(static_cast<size_t>(w), ',') + "#",
            "#" + std::string(static_cast<size_t>(w), ',') + "#", "#" + std::string(static_cast<size_t>(w), ',') + "#",
            std::string(static_cast<size_t>(w + 2), '#')};
}

TEST_F(projection_drawing, GlyphsFollowTheDirectionOfTheStep) {
    // Rows grow downwards, so {-1, 1} is a step up and to the right and gives '/', while {1, 1}
    // goes down and to the right and gives a backslash.
    const struct {
        int dy, dx;
        char chr;
    } cases[] = {
        {1, 0, '|'}, {-1, 0, '|'}, {0, 1, '-'}, {0, -1, '-'}, {-1, 1, '/'}, {1, -1, '/'},
        {1, 1, '\\'}, {-1, -1, '\\'}, {0, 0, '*'}, {1, 2, '*'},  // a knight's move uses the ball pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dy) + "," + std::to_string(c.dx));
        // The glyph packs the colour above the low byte and the character in it; the mask drops
        // the colour, which for fire is rolled anew and could not be compared.
        EXPECT_EQ(projection_bolt_glyph(5, 5, 5 + c.dy, 5 + c.dx, projection_kind.fire) & 0xff, c.chr);
    }
    // A colour in the record wins over the kind's.
    projection_graphics[10][LOOK_VERTICAL] = {14, '!'};
    EXPECT_EQ(projection_bolt_glyph(5, 5, 6, 5, 10), (14 << 8) | '!');
}

TEST_F(projection_drawing, ColoursRollByKind) {
    int red = 0, light_red = 0;
    for (int i = 0; i < 3000; i++) {
        const uint8_t c = projection_colour(projection_kind.fire);
        red += c == 4;
        light_red += c == 12;
    }
    // The sum shows that no third colour turns up. Fire takes colour 4 two times in three, so 2000
    // of 3000 are expected with a standard deviation near 26, and the margin of 120 is more than
    // four of those.
    EXPECT_EQ(red + light_red, 3000);
    EXPECT_NEAR(red, 2000, 120);
    // Water follows the display's colours, not chance.
    const int saved = color_count;
    // color_count is global, so it is set for each check and put back afterwards.
    color_count = 16;
    EXPECT_EQ(projection_colour(projection_kind.water), 2);
    color_count = 256;
    EXPECT_EQ(projection_colour(projection_kind.water), 18);
    color_count = saved;
    for (int kind : {16, 70, 120, 132 + 50}) EXPECT_EQ(projection_colour(kind), kind == 132 ? 9 : 1) << kind;
    EXPECT_EQ(projection_kind_stages(16), 0);
    EXPECT_EQ(projection_kind_stages(70), 0);
    EXPECT_STREQ(projection_names[68], "Psionic Force");
    EXPECT_STREQ(projection_names[16], "");
    EXPECT_EQ(projection_names[71], nullptr);
}

TEST_F(projection_drawing, PathsPauseByLengthAndAtACreature) {
    picture(lit_room(14));
    ASSERT_TRUE(place_player_at(3, 1));
    recompute_view_and_light();
    player_settings.delay_factor = 5;  // 25 ms a step
    // The pause for each grid shrinks as the path grows: 25 ms at length 4, two thirds of it at 6
    // (50 / 3, cut to 16) and half at 10 (25 / 2, cut to 12).
    const struct {
        int length;
        uint64_t ms;
    } cases[] = {{4, 4 * 25}, {6, 6 * 16}, {10, 10 * 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        machine_reset_counters();
        // A value XORed with itself is 0, so this cast carries no flags: it is drawn, and neither
        // stops at creatures nor explodes.
        cast(-1, c.length, 3, 1, 3, 1 + c.length, 10, projection_kind.fire, projection_flags.hidden ^ projection_flags.hidden);
        EXPECT_EQ(waited_ms(), c.ms);
    }
    // A creature at the end of a stopping bolt holds it 25 + 10 ms.
    plain_races();
    sturdy(1, 3, 11);
    machine_reset_counters();
    cast(-1, 20, 3, 1, 3, 11, 10, projection_kind.fire, BOLT);
    // The monster stands ten grids away. The nine grids before it take the halved 12 ms, 108 in
    // all, while the hold on the creature uses the full 25 plus 10, which makes 143.
    EXPECT_EQ(waited_ms(), 9 * 12 + 35);
}

TEST_F(projection_drawing, BlastRingsPauseAndTheLastPauseIsLongerForThePlayer) {
    picture(lit_room(20));
    ASSERT_TRUE(place_player_at(1, 1));
    recompute_view_and_light();
    player_settings.delay_factor = 5;
    // A radius of 2 draws rings 0, 1 and 2, hence three pauses of 25, and a radius of 5 draws six
    // at the shortened 16. The pause at the end is 50 for casters -1 and 0, and 25 for monster 1.
    const struct {
        int caster, radius;
        uint64_t ms;
    } cases[] = {{-1, 2, 3 * 25 + 50}, {0, 2, 3 * 25 + 50}, {1, 2, 3 * 25 + 25}, {-1, 5, 6 * 16 + 50}};
    plain_races();
    // Caster 1 in the table is a monster slot, so a monster has to exist. It stands in the far
    // corner, outside even the ball of radius 5.
    sturdy(1, 5, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.caster) + " r" + std::to_string(c.radius));
        machine_reset_counters();
        // Start and target are the same grid, so there is no path to pause on and the rings
        // account for the whole wait.
        cast(c.caster, c.radius, 3, 10, 3, 10, 10, projection_kind.fire, BALL);
        EXPECT_EQ(waited_ms(), c.ms);
    }
    // No delay: no wait at all; hidden or blind: nothing drawn, no wait.
    player_settings.delay_factor = 0;
    machine_reset_counters();
    cast(-1, 2, 3, 10, 3, 10, 10, projection_kind.fire, BALL);
    EXPECT_EQ(machine_counters().waits, 0u);
    player_settings.delay_factor = 5;
    machine_reset_counters();
    cast(-1, 2, 3, 10, 3, 10, 10, projection_kind.fire, BALL | projection_flags.hidden);
    EXPECT_EQ(machine_counters().waits, 0u);
    // Blindness is tried last because nothing in this test clears it again.
    player->counter_blind = 3;
    machine_reset_counters();
    cast(-1, 2, 3, 10, 3, 10, 10, projection_kind.fire, BALL);
    EXPECT_EQ(machine_counters().waits, 0u);
}

TEST_F(projection_drawing, AKeptBlastStaysOnScreenInTheKindsColours) {
    picture(lit_room(20));
    ASSERT_TRUE(place_player_at(3, 1));
    recompute_view_and_light();
    plain_races();
    sturdy(1, 3, 11);
    cast(-1, 2, 3, 1, 3, 11, 10, projection_kind.fire, BALL | projection_flags.keep_blast_drawn);
    ASSERT_EQ(covered.size(), 21u);
    int stars = 0;
    for (const projection_grid& g : covered) {
        uint8_t colour = 0, ch = 0;
        // Covered grids are in map coordinates; the two offsets turn them into screen cells.
        // Either of fire's two colours will do, as each is a matter of chance.
        terminal_read_cell(MAP_SCREEN_COLUMN + g.x, MAP_SCREEN_ROW + g.y, &colour, &ch);
        stars += ch == '*' && (colour == 4 || colour == 12);
    }
    EXPECT_EQ(stars, 21);
    // Erased without keep_blast_drawn: the floor shows again.
    feature_type& floor = feature_list[feat.floor];
    const feature_type saved = floor;
    // The floor gets the same look in all three of its lighting forms, so the check below does not
    // depend on how the grid is lit.
    floor.attr = floor.torch_attr = floor.dim_attr = 1;
    floor.char_ = floor.torch_char = floor.dim_char = '.';
    cast(-1, 2, 3, 1, 3, 11, 10, projection_kind.fire, BALL);
    terminal_refresh();
    uint8_t colour = 0, ch = 0;
    // Column 12 lies beside the monster at 11: inside the blast, but with no creature on it to
    // hide the floor.
    terminal_read_cell(MAP_SCREEN_COLUMN + 12, MAP_SCREEN_ROW + 3, &colour, &ch);
    EXPECT_EQ(ch, '.');
    // floor refers into the global feature list. The check above is an EXPECT, which does not
    // leave the test on failure, so this line is still reached.
    floor = saved;
}

TEST_F(projection_drawing, ADodgedStoppingBoltHitsTheMonsterBehind) {
    picture({
        "#########",
        "#.......#",
        "#########",
    });
    plain_races();
    const int caster = sturdy(1, 1, 1);
    ASSERT_TRUE(place_player_at(1, 3));
    recompute_view_and_light();
    const int behind = sturdy(2, 1, 5);
    // sturdy() worked out the distance before the player was placed, so it is set by hand to the
    // real one, from column 1 to column 3.
    monster_at_slot(caster)->distance = 2;
    // The hook replaces the dodge value with one so large that the dodge does not hang on luck.
    projection_dodge_value_hook = [](int) { return 1000; };
    const int32_t hp = player->hp_now;
    cast(caster, 20, 1, 1, 1, 3, 40,
         projection_kind.fire, BOLT | projection_flags.affect_player | projection_flags.affect_monsters);
    EXPECT_TRUE(said("You nimbly dodge aside."));
    ASSERT_FALSE(covered.empty());
    // The bolt was aimed at column 3, so ending at column 5 shows that it flew on past the player
    // to the next creature.
    EXPECT_EQ(covered.back().x, 5);
    EXPECT_EQ(player->hp_now, hp);
    EXPECT_LT(monster_at_slot(behind)->hit_points, 30000);

    // Without the dodge the player is hit.
    projection_dodge_value_hook = nullptr;
    // The same cast again; hp still holds the starting points, and the check above proved that the
    // first cast took none of them.
    cast(caster, 20, 1, 1, 1, 3, 40,
         projection_kind.fire, BOLT | projection_flags.affect_player | projection_flags.affect_monsters);
    EXPECT_LT(player->hp_now, hp);
}

TEST_F(projection_drawing, ANestedProjectionLeavesTheOuterOneAlone) {
    picture({
        "#########",
        "#.......#",
        "#.......#",
        "#.......#",
        "#.@.....#",
        "#########",
    });
    race(1, "wolf", 'C', 0).kind_flags = monster_test_flags::ANIMAL;
    race(2, "orc", 'o', 0);
    finish_races();
    const int first = sturdy(1, 2, 4);
    const int second = sturdy(1, 2, 5);
    const int other = sturdy(2, 2, 3);
    // With 5 hit points against 8000 damage this wolf dies, and as it is not visible its death can
    // only be heard.
    const int unseen = sturdy(1, 3, 4, 5);
    monster_at_slot(unseen)->visibility = 0;
    // These are static because the hook is a plain function pointer and its lambda can capture
    // nothing. hits is indexed by monster slot, so the slots must stay below 8.
    static int hits[8];
    static bool (*stand_in)(int, int, int, bool*, const char*);
    std::fill(std::begin(hits), std::end(hits), 0);
    // The hook in place is kept before it is replaced, as the new one still passes each hit on to
    // it for the real damage.
    stand_in = projection_damage_monster_hook;
    projection_damage_monster_hook = [](int m, int caster, int dam, bool* afraid, const char* death) {
        hits[m]++;
        // The guard keeps an inner cast from starting another. It is lifted afterwards, so each
        // monster the outer ball hits sets off one inner projection.
        static bool inside = false;
        if (!inside) {
            inside = true;
            player->projection_race_filter = 0;
            // This calls cast_projection directly because cast() would clear the grids recorded
            // for the outer one. The inner ball affects grids alone and hurts no monster, so it
            // adds nothing to hits.
            cast_projection(0, 1, 1, 7, 1, 7, 5000, 10, projection_flags.explode | projection_flags.affect_grids, 0, 0);
            inside = false;
        }
        return stand_in(m, caster, dam, afraid, death);
    };
    // The filter lets the ball hurt wolves but not the orc beside them. The hook sets it to 0 in
    // the middle of the outer blast, so the orc stays unhurt only if the outer cast does not lose
    // its own filter.
    player->projection_race_filter = monster_test_flags::ANIMAL;
    cast(-1, 1, 2, 4, 2, 4, 8000, projection_kind.fire,
         projection_flags.explode | projection_flags.affect_grids | projection_flags.affect_monsters);
    EXPECT_EQ(hits[first], 1);
    EXPECT_EQ(hits[second], 1);
    EXPECT_EQ(hits[other], 0) << "the outer filter still holds after the inner projection";
    EXPECT_EQ(monster_at_slot(unseen), nullptr);
    EXPECT_TRUE(said("You hear a scream of agony!"));
    int lava = 0;
    for (int y = 1; y <= 3; y++)
        for (int x = 3; x <= 5; x++) lava += cave_feat[y][x] == feat.lava;
    // A ball of radius 1 around (2, 4) covers rows 1 to 3 and columns 3 to 5, nine grids. Grid (1,
    // 7) lies outside it, so lava there can come only from the inner ball.
    EXPECT_EQ(lava, 9) << "the outer ball's terrain marks survive";
    EXPECT_EQ(cave_feat[1][7], feat.lava) << "and the inner ball made its own";
}

}  // namespace
