// The map drawing reads the real floor piles: what it shows of a pile and
// what the level-wide mapping does to the objects on the floor.

#include "objects_fixture.h"
#include "level_picture.h"

#include "state/glyphs.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"
#include "world/map_services.h"

namespace {

// Puts real objects on the floor of a level five wide and four high, then checks the glyph drawn
// for their grid and the noticed mark left on them. An object is piled first, then the grid is
// remembered or the whole level lit, and the glyph or object_list is read. Coordinates go row
// first, so (1, 3) is the top right floor grid.
class MapPilesTest : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        ASSERT_TRUE(make_level_from_picture({
            "#####",
            "#...#",
            "#.@.#",
            "#####",
        }));
        // Gives each feature its default look in the torch and dim states too, so a change of
        // glyph comes from the object and not from the lighting.
        for (int f = 0; f < size_limits.features; f++) {
            feature_type& t = feature_list[f];
            t.attr = t.torch_attr = t.dim_attr = t.default_attr;
            t.char_ = t.torch_char = t.dim_char = t.default_char;
        }
    }

    static int first_kind_of(int type) {
        for (int k = 1; k < size_limits.object_kinds; k++)
            if (object_kind_list[k].name && object_kind_list[k].tval == type) return k;
        ADD_FAILURE() << "no kind of type " << type;
        return 0;
    }

    static glyph_pair shown(int y, int x) {
        uint8_t a = 0, c = 0, ba = 0, bc = 0;
        compute_grid_glyph(y, x, &a, &c, &ba, &bc);
        return {a, c};
    }
};

TEST_F(MapPilesTest, RememberedPileShowsItsFirstObjectUntilForgotten) {
    ASSERT_EQ(pile_first_noticed_hook, default_pile_first_noticed);
    const int sword = first_kind_of(tval.sword);
    object_entry blade = make(sword);
    ASSERT_GT(pile_object_at_grid(1, 1, &blade), 0);
    // Taken before the sword is noticed, for comparison with the remembered look.
    const glyph_pair floor_look = shown(1, 1);

    cave_info[1][1] |= cave_flags.seen;
    remember_grid(1, 1);
    const glyph_pair look = shown(1, 1);
    EXPECT_EQ(look.chr, object_kind_list[sword].char_);
    EXPECT_NE(look.chr, floor_look.chr);

    // Both the sword's glyph and its noticed mark must go.
    forget_entire_level(false);
    cave_info[1][1] &= static_cast<uint16_t>(~cave_flags.seen);
    EXPECT_NE(shown(1, 1).chr, object_kind_list[sword].char_);
    EXPECT_EQ(object_list[grid_pile_index[1][1]].noticed, 0);
}

TEST_F(MapPilesTest, EssencesAreNotNoticedByMapping) {
    const int essence = first_kind_of(tval.essence);
    object_entry e = make(essence);
    ASSERT_GT(pile_object_at_grid(1, 3, &e), 0);
    object_entry blade = make(first_kind_of(tval.sword));
    ASSERT_GT(pile_object_at_grid(2, 1, &blade), 0);

    // The sword is the control: reached by the same call, it is noticed while the essence is not.
    light_entire_level(true, true);
    EXPECT_EQ(object_list[grid_pile_index[1][3]].noticed, 0);
    EXPECT_NE(object_list[grid_pile_index[2][1]].noticed, 0);
}

}  // namespace
