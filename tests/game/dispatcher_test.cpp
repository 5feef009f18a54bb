// The command dispatcher, wizard mode, quitting, and the play loop's choices
// at death and of the key set.
#include "play_fixture.h"

#include "game/startup.h"
#include "state/play_state.h"

namespace {

// Feeds single keys to the command dispatcher and calls the routines for death, wizard mode and
// the key set directly. Hooks replace the help and knowledge screens with these two counters,
// which SetUp sets back to zero. Where a question may be asked, answers are loaded as a key script
// beforehand, and the number of keys left over shows whether it was asked. The rest is judged from
// the screen rows, the message log and the fields of the shared player record.
int help_opened = 0;
int knowledge_opened = 0;

class DispatcherTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        help_opened = 0;
        // Lambdas without captures convert to the plain function pointers that the hooks hold,
        // which is why the counters live outside the class.
        show_context_help_hook = [] { help_opened++; };
        knowledge_opened = 0;
        saved_knowledge_menu = knowledge_menu_hook;
        knowledge_menu_hook = [] { knowledge_opened++; };
    }
    void TearDown() override {
        knowledge_menu_hook = saved_knowledge_menu;
        PlayTest::TearDown();
    }
    void (*saved_knowledge_menu)() = nullptr;
    // Puts the key straight into current_command, so no keyboard input is needed to choose the
    // command. The message line is reset first, so that text from an earlier dispatch does not
    // hold this one up.
    static void dispatch(int key) {
        message_line_busy = 0;
        message_column = 0;
        player->current_command = static_cast<int16_t>(key);
        dispatch_command_key();
    }
    static const char* const unknown_text;
};

const char* const DispatcherTest::unknown_text = "Type '?' for help, or '~' to review commands.";

}  // namespace

TEST_F(DispatcherTest, UnknownKeysAndTheHelpAfterThem) {
    // The list goes beyond printable characters to a control code, 127, 200 and negative values,
    // all of which must get the same answer and cost no energy.
    for (const int key : {int('x'), int('G'), int('0'), 0x01, 127, 200, -2, -128}) {
        SCOPED_TRACE(key);
        clear_row(0);
        player->help_context = 0;
        player->command_energy = 0;
        dispatch(key);
        EXPECT_EQ(row_text(0), unknown_text);
        // This is the dispatcher's memory that the last key was unknown. The '~' below reads it to
        // choose the help, and clears it, so a second '~' opens the knowledge menu instead.
        EXPECT_EQ(player->help_context, 1);
        EXPECT_EQ(player->command_energy, 0);
    }
    dispatch('~');
    EXPECT_EQ(help_opened, 1) << "'~' after an unknown key is the help";
    EXPECT_EQ(player->help_context, 0);
    clear_row(0);
    dispatch('~');
    EXPECT_EQ(help_opened, 1) << "'~' after a known key is the knowledge menu";
    EXPECT_EQ(knowledge_opened, 1);
    EXPECT_EQ(row_text(0), "");
    dispatch('?');
    EXPECT_EQ(help_opened, 2);
    // The silent keys and a non-click event are known and do nothing.
    for (const int key : {0x07, 0x0a, 0x0d, 0x1b, 0x20, -1}) {
        SCOPED_TRACE(key);
        clear_row(0);
        // Set to 1 beforehand, so that finding 0 afterwards proves the key was taken as a known
        // one.
        player->help_context = 1;
        key_event_record.kind = 2;
        dispatch(key);
        EXPECT_EQ(row_text(0), "");
        EXPECT_EQ(player->help_context, 0);
    }
    // Both flags start nonzero, one of them negative, so the zeros below can only come from the
    // dispatch.
    command_scratch_flags = {1, -1};
    dispatch(' ');
    EXPECT_EQ(command_scratch_flags[0], 0);
    EXPECT_EQ(command_scratch_flags[1], 0);
}

TEST_F(DispatcherTest, WizardModeAsksOnlyTheFirstTime) {
    set_option(option_id::quick_messages, true);
    // A key for each "-more-" of the two warnings, then the answer.
    put_text("left over", 12, 20);
    // Three keys are loaded and none may remain, which shows that both warnings and the question
    // really came up. The answer 'n' must leave the mode and the score flag untouched.
    load_keys("  n");
    dispatch(0x17);
    EXPECT_EQ(row_text(12).find("left over"), std::string::npos) << "declined, the screen is still redrawn";
    EXPECT_EQ(headless_script_left(), 0u);
    EXPECT_FALSE(player->wizard_mode);
    EXPECT_FALSE(player->score_flags & score_flags.used_wizard);
    EXPECT_TRUE(logged("You are about to enter 'wizard' mode for the first time!"));

    load_keys("  y");
    dispatch(0x17);
    EXPECT_EQ(headless_script_left(), 0u);
    EXPECT_TRUE(player->wizard_mode);
    EXPECT_TRUE(player->score_flags & score_flags.used_wizard);
    EXPECT_TRUE(logged("Wizard mode on."));

    // This 'y' is bait: switching the mode off and on again must leave it unread, because the
    // score flag already records the first time.
    load_keys("y");
    dispatch(0x17);
    EXPECT_FALSE(player->wizard_mode);
    EXPECT_TRUE(logged("Wizard mode off."));
    dispatch(0x17);
    EXPECT_TRUE(player->wizard_mode);
    EXPECT_EQ(headless_script_left(), 1u) << "no more questions";
    EXPECT_TRUE(confirm_wizard_mode());
}

TEST_F(DispatcherTest, RedrawEverythingStartsFromAClearScreen) {
    put_text("left over", 12, 20);
    // Cleared first, so that a combine notice found afterwards must have been raised by the redraw
    // itself.
    player->pending_update = 0;
    player->pending_notice = 0;
    dispatch(0x12);
    EXPECT_EQ(row_text(12).find("left over"), std::string::npos);
    EXPECT_EQ(row_text(12).rfind("CHR:", 0), 0u) << "the side panel drawn afresh";
    EXPECT_EQ(player->help_context, 0);
    EXPECT_TRUE(player->pending_notice & pending_notice.combine) << "the pack is looked at again";
}

// Both keys must stop the game and leave the level at once. The loaded 'y' would be used up by any
// confirmation, so finding it still there proves that none was asked.
TEST_F(DispatcherTest, QuittingEndsTheLevelWithoutAsking) {
    for (const int key : {0x18, int('Q')}) {
        SCOPED_TRACE(key);
        player->game_running = 1;
        player->leave_level = 0;
        load_keys("y");
        dispatch(key);
        EXPECT_EQ(player->game_running, 0);
        EXPECT_EQ(player->leave_level, 1);
        EXPECT_EQ(headless_script_left(), 1u);
    }
}

TEST_F(DispatcherTest, TheRoguelikeKeysWinOverTheOriginalOnes) {
    // The before and after columns are the option's value around the call. With both requests made
    // it goes from false to true, so roguelike wins; with neither it keeps whatever it was.
    const struct {
        uint8_t original, roguelike;
        bool before, after;
    } table[] = {
        {1, 1, false, true}, {1, 0, true, false}, {0, 1, false, true}, {0, 0, true, true}, {0, 0, false, false},
    };
    for (const auto& c : table) {
        request_original_keys = c.original;
        request_roguelike_keys = c.roguelike;
        set_option(option_id::rogue_like_commands, c.before);
        apply_key_set_requests();
        EXPECT_EQ(option_on(option_id::rogue_like_commands), c.after)
            << "-o " << int(c.original) << " -r " << int(c.roguelike);
    }
    // The requests are globals, so they are withdrawn here to keep them from reaching later tests.
    request_original_keys = 0;
    request_roguelike_keys = 0;
}

TEST_F(DispatcherTest, OnlyBeginnersAndWizardsAreAskedToDie) {
    const struct {
        uint8_t mode;
        uint8_t wizard;
        bool asked;
    } table[] = {
        {CHARACTER_MODE_BEGINNER, 0, true},
        {CHARACTER_MODE_NORMAL, 1, true},
        {CHARACTER_MODE_NORMAL, 0, false},
        {CHARACTER_MODE_IRONMAN, 0, false},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " wizard " << int(c.wizard));
        player->character_mode = c.mode;
        player->wizard_mode = c.wizard;
        message_line_busy = 0;
        message_column = 0;
        // One 'n' serves both outcomes. A beginner is asked, so the key is used and death is
        // refused; an ordinary character without wizard mode is not asked, so death is accepted
        // and the key remains.
        load_keys("n");
        EXPECT_EQ(accept_death(), !c.asked) << "a 'n' refuses";
        EXPECT_EQ(headless_script_left(), c.asked ? 0u : 1u);
    }
}

TEST_F(DispatcherTest, CheatingDeath) {
    for (const int wizard : {0, 1}) {
        SCOPED_TRACE(int(wizard));
        SetUp();
        player_record& p = *player;
        p.wizard_mode = static_cast<uint8_t>(wizard);
        p.dead = 1;
        // The values from here on are chosen to differ from the ones expected later, so each check
        // shows a real change. Unspent experience is the exception, as it must survive.
        p.gold = 500;
        p.hp_max = 80;
        p.hp_now = -3;
        p.hp_fraction = 77;
        p.mana_max = 20;
        p.mana_now = 1;
        p.mana_fraction = 5;
        p.counter_blind = p.counter_confused = p.counter_poisoned = p.counter_diseased = 9;
        p.counter_afraid = p.counter_paralyzed = p.counter_hallucinating = p.counter_stun = p.counter_cut = 9;
        p.counter_charged_air = 12;
        p.black_breath_afflicted = 1;
        p.low_hp_warning_pending = 1;
        p.dungeon_level = 12;
        p.lives = 2;
        p.unspent_exp = 1234;
        set_option(option_id::quick_messages, true);
        load_keys("\x1b");
        cheat_death();
        EXPECT_FALSE(p.dead);
        // Gold is the one result that depends on wizard mode: a wizard keeps the 500, anyone else
        // is left with none.
        EXPECT_EQ(p.gold, wizard ? 500 : 0);
        EXPECT_EQ(p.hp_now, 80);
        EXPECT_EQ(p.hp_fraction, 0);
        EXPECT_EQ(p.mana_now, 20);
        EXPECT_EQ(p.mana_fraction, 0);
        for (int16_t c : {p.counter_blind, p.counter_confused, p.counter_poisoned, p.counter_diseased,
                          p.counter_afraid, p.counter_paralyzed, p.counter_hallucinating, p.counter_stun,
                          p.counter_cut, p.counter_charged_air})
            EXPECT_EQ(c, 0);
        EXPECT_FALSE(p.black_breath_afflicted);
        EXPECT_FALSE(p.low_hp_warning_pending);
        // The player comes back fed to just under the first food level, 50 short of it.
        EXPECT_EQ(p.nourishment, p.food_levels[0] - 50);
        EXPECT_EQ(p.dungeon_level, 0);
        // The depth is now 0 but the old level is still in place, so the flag to leave it has to
        // be raised as well.
        EXPECT_EQ(p.leave_level, 1);
        // Cheating death counts as one more life, so 2 becomes 3.
        EXPECT_EQ(p.lives, 3);
        EXPECT_EQ(p.unspent_exp, 1234) << "experience is kept";
        EXPECT_TRUE(p.score_flags & score_flags.cheated_death);
        EXPECT_STREQ(p.death_cause, "(Cheating death)");
        // Shown while still dead (so not logged) and acknowledged.
        EXPECT_EQ(headless_script_left(), 0u);
    }
}
