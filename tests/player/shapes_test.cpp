// Shape-changes: spell points through a change and back, the return command
// and the two timed forms.
#include "player/shapes.h"

#include "state_fixture.h"

#include "platform/headless.h"
#include "player/timed_states.h"

namespace {

using strings = std::vector<std::string>;

// Adds scripted key input to the state fixture, so that a test can answer the question of the
// return command before calling it.
class ShapeTest : public StateTest {
protected:
    // Has to return void, since ASSERT_TRUE leaves its function with a bare return. A failed load
    // therefore ends this helper only, and the calling test goes on.
    static void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
};

TEST_F(ShapeTest, SpellPointsShrinkByAThirdAndGrowBackByAHalf) {
    struct row {
        int16_t start;
        int16_t shaped;
        int16_t back;
    };
    // Shrinking is start * 2 / 3 in whole numbers and growing back is * 3 / 2: 31 gives 62 / 3 =
    // 20, then 60 / 2 = 30, so a point can be lost on the way. Negative points stay as they are.
    // For 32767 the product 65534 no longer fits 16 bits, so the scaling needs a wider type.
    for (const row r : {row{30, 20, 30}, row{31, 20, 30}, row{1, 0, 0}, row{0, 0, 0}, row{-6, -6, -6},
                        row{32767, 21844, 32766}}) {
        SCOPED_TRACE(r.start);
        player->mana_now = r.start;
        assume_shape(SHAPE_BEAR);
        EXPECT_EQ(player->mana_now, r.shaped);
        assume_shape(SHAPE_NORMAL);
        EXPECT_EQ(player->mana_now, r.back);
    }
    // Growing back is kept in range.
    player->shape = SHAPE_BEAR;
    // 30000 * 3 / 2 would be 45000, more than the 16-bit field can hold, so the result stops at
    // 32767.
    player->mana_now = 30000;
    assume_shape(SHAPE_NORMAL);
    EXPECT_EQ(player->mana_now, 32767);
}

TEST_F(ShapeTest, TakingAShapeNamesItAndAsksForEverythingItChanges) {
    set_option(option_id::disturb_state, false);
    player->rest_turns = 30;  // interrupted whatever the options say
    assume_shape(SHAPE_BEAR);
    EXPECT_EQ(player->shape, SHAPE_BEAR);
    EXPECT_EQ(new_messages(), (strings{"You assume the form of a bear.", "Your equipment merges into your body."}));
    EXPECT_EQ(player->rest_turns, 0);
    EXPECT_EQ(update_passes, 1);
    // Compared for equality, here and for the redraw and window flags, so one flag too many fails
    // just as a missing one does.
    EXPECT_EQ(player->pending_update, pending_update.bonuses | pending_update.light_radius |
                                          pending_update.hitpoints | pending_update.mana | pending_update.spells |
                                          pending_update.monsters);
    EXPECT_EQ(player->pending_redraw, pending_redraw.gear_symbols | pending_redraw.status_line |
                                          pending_redraw.panel | pending_redraw.map |
                                          pending_redraw.activity);  // the rest ended
    EXPECT_EQ(player->pending_window,
              pending_window.character | pending_window.equipment_attributes | pending_window.visible_monsters |
                  pending_window.nearby_objects | pending_window.messages | pending_window.overhead_map |
                  pending_window.monster_recall | pending_window.object_recall);
    assume_shape(SHAPE_NORMAL);
    EXPECT_EQ(new_messages(), strings{"You return to your normal form."});
}

TEST_F(ShapeTest, ShapeWords) {
    // 10 and 12 fall back to "monster", as do 0 and -1.
    const std::pair<int, const char*> words[] = {{1, "goat"},   {2, "bear"},    {3, "mouse"}, {4, "hound"},
                                                 {5, "cheetah"}, {6, "lion"},   {7, "dragon"}, {8, "ent"},
                                                 {9, "troll"},   {10, "monster"}, {11, "bat"}, {12, "monster"},
                                                 {-1, "monster"}, {0, "monster"}};
    for (const auto& [shape, word] : words) EXPECT_STREQ(shape_word(shape), word) << shape;
}

TEST_F(ShapeTest, TheReturnCommandAsksAndTakesATurnOnlyWhenItChangesBack) {
    return_to_normal_form(true);
    EXPECT_EQ(new_messages(), strings{"You aren't in another form right now."});
    EXPECT_EQ(player->command_energy, 0);

    player->shape = SHAPE_LION;
    // A refusal must leave both the shape and the energy alone.
    keys("n");
    return_to_normal_form(true);
    EXPECT_EQ(player->shape, SHAPE_LION);
    EXPECT_EQ(player->command_energy, 0);

    // Both timers are set by hand beside a lion shape, to show that the return clears them
    // whatever shape is worn.
    player->counter_troll_form = 8;
    player->counter_dragon_form = 3;
    keys("y");
    // Drops the messages of the refused attempt, so that the comparison below sees only the
    // accepted one.
    new_messages();
    return_to_normal_form(true);
    EXPECT_EQ(player->shape, SHAPE_NORMAL);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(player->counter_troll_form, 0);
    EXPECT_EQ(player->counter_dragon_form, 0);
    EXPECT_EQ(new_messages(), (strings{"Really return to normal?  y", "You return to your normal form."}));

    // Cleared forms count down no further.
    EXPECT_FALSE(change_troll_form(0));
    EXPECT_EQ(new_messages(), strings{});
}

TEST_F(ShapeTest, TimedFormsTakeAndLeaveTheirShapes) {
    player->mana_now = 90;
    EXPECT_TRUE(change_troll_form(10));
    EXPECT_EQ(player->shape, SHAPE_TROLL);
    EXPECT_EQ(player->mana_now, 60);
    // Going from 10 to 9 ends nothing: no change is reported and the points are not cut a second
    // time, which would give 40.
    EXPECT_FALSE(change_troll_form(9));
    EXPECT_EQ(player->mana_now, 60);
    EXPECT_TRUE(change_troll_form(0));
    EXPECT_EQ(player->shape, SHAPE_NORMAL);
    EXPECT_EQ(player->mana_now, 90);
    EXPECT_EQ(new_messages(), (strings{"You assume the form of a troll.", "Your equipment merges into your body.",
                                       "You return to your normal form."}));
}

TEST_F(ShapeTest, AFormEndingInAnotherShapeStillReturnsToNormal) {
    EXPECT_TRUE(change_dragon_form(5));
    // The bear replaces the dragon shape while the dragon timer still stands at 5.
    assume_shape(SHAPE_BEAR);
    EXPECT_TRUE(change_dragon_form(0));
    EXPECT_EQ(player->shape, SHAPE_NORMAL);

    // A form ending after the character already changed back changes nothing more.
    EXPECT_TRUE(change_dragon_form(5));
    player->shape = SHAPE_NORMAL;
    new_messages();
    // The timer does go from 5 to 0, hence true, but there is no shape left to leave and so no
    // message.
    EXPECT_TRUE(change_dragon_form(0));
    EXPECT_EQ(new_messages(), strings{});
}

TEST_F(ShapeTest, StartingTheDragonFormInDragonShapeScalesAgain) {
    player->mana_now = 90;
    assume_shape(SHAPE_DRAGON);
    EXPECT_EQ(player->mana_now, 60);
    EXPECT_TRUE(change_dragon_form(10));
    // The shape was a dragon's already, yet starting the timer takes it again: 90 * 2 / 3 = 60,
    // then 60 * 2 / 3 = 40.
    EXPECT_EQ(player->mana_now, 40);
}

TEST_F(ShapeTest, ADeadCharactersFormsDoNotChange) {
    // Death refuses the change before the timer or the shape is touched.
    player->dead = 1;
    EXPECT_FALSE(change_dragon_form(10));
    EXPECT_EQ(player->shape, SHAPE_NORMAL);
    EXPECT_EQ(player->counter_dragon_form, 0);
}

}  // namespace
