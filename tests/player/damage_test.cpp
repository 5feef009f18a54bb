// Damage to the character: hit messages by severity, death, the resistance
// to damage, the low hit-point warning; and healing.
#include "player/experience.h"
#include "player/healing.h"

#include "state_fixture.h"

#include <cstring>
#include <set>

namespace {

using strings = std::vector<std::string>;

// Gives the character 100 hit points out of 100, so a damage figure in these tests is also its
// percentage of the maximum. Colour is on by default and the hit-point alert off; a test that
// needs the other setting switches it itself.
class DamageTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        player->hp_max = 100;
        player->hp_now = 100;
        set_option(option_id::colored_hit_msg, true);
        set_option(option_id::alert_hitpoint, false);
    }
};

// One blow and what it should request. A type of 0 leaves the choice to the severity, any other
// value is the caller's own, and an empty delays list means that no pause at all is expected.
struct hit_case {
    int damage;
    int type;  // given by the caller
    bool coloured;
    int shown_type;
    std::vector<int> delays;
};

// With type 0 the steps lie at a quarter, a third and a half: 24 is soft, 25 medium, 33 hard, 50
// deadly. Current and maximum hit points are both 100 here, so the cases do not show which of the
// two the share is taken from. With colour off, an untyped hit stays generic and does not pause,
// but a type given by the caller is still honoured.
TEST_F(DamageTest, TheHitMessageIsTypedAndDelayedBySeverity) {
    const hit_case cases[] = {
        {24, 0, true, msg_mon_blow_soft, {}},
        {25, 0, true, msg_mon_blow_medium, {50}},
        {30, 0, true, msg_mon_blow_medium, {50}},
        {32, 0, true, msg_mon_blow_medium, {50}},
        {33, 0, true, msg_mon_blow_hard, {100}},  // a third of 100 is 33
        {49, 0, true, msg_mon_blow_hard, {100}},
        {40, 0, true, msg_mon_blow_hard, {100}},
        {50, 0, true, msg_mon_blow_deadly, {200}},
        {40, 0, false, msg_generic, {}},
        {5, msg_mon_blow_deadly, true, msg_mon_blow_deadly, {200}},  // the caller's type keeps its delay
        {5, msg_mon_blow_medium, false, msg_mon_blow_medium, {50}},
        {60, msg_breathe_fire, true, msg_breathe_fire, {}},
    };
    for (const hit_case& c : cases) {
        SCOPED_TRACE(c.damage);
        player->hp_now = 100;
        set_option(option_id::colored_hit_msg, c.coloured);
        // Clears the recorded requests just before the blow, so the delays and sounds read below
        // belong to this case alone.
        forget_requests();
        EXPECT_FALSE(damage_player(c.damage, c.type, "It hits you.", "a test"));
        EXPECT_EQ(player->hp_now, 100 - c.damage);
        EXPECT_EQ(new_messages(), strings{"It hits you."});
        EXPECT_EQ(last_message_type(), c.shown_type);
        EXPECT_EQ(delays(), c.delays);
        // The sound follows the message type. For a generic message the test leaves open whether
        // one is played.
        if (c.shown_type != msg_generic) {
            EXPECT_EQ(sounds(), std::vector<int>{c.shown_type});
        }
    }
}

// The expected pauses fit 2, 4 and 8 times the square of the factor, with floors of 20, 50 and
// 100. Factor 10 gives a hard blow 4 x 10 x 10 = 400. The types are passed in because a blow of 1
// point would never earn them by severity.
TEST_F(DamageTest, DelaysFollowTheDelayFactorAboveTheirFloors) {
    player_settings.delay_factor = 1;  // 2, 4 and 8 ms are below the floors
    for (const int type : {msg_mon_blow_medium, msg_mon_blow_hard, msg_mon_blow_deadly}) {
        damage_player(1, type, "Ouch.", "a test");
    }
    EXPECT_EQ(delays(), (std::vector<int>{20, 50, 100}));
    forget_requests();
    player_settings.delay_factor = 10;
    damage_player(1, msg_mon_blow_hard, "Ouch.", "a test");
    EXPECT_EQ(delays(), std::vector<int>{400});
}

// Death needs hit points below zero: 100 - 100 = 0 still returns false, and the next single point
// kills.
TEST_F(DamageTest, ZeroHitPointsIsAliveAndOneLessIsDeath) {
    EXPECT_FALSE(damage_player(100, 0, nullptr, "a test"));
    EXPECT_EQ(player->hp_now, 0);
    EXPECT_FALSE(player->dead);
    EXPECT_EQ(player->pending_redraw, pending_redraw.hp);
    // Masked, unlike the redraw check above it, so other window bits may be set as well without
    // failing the test.
    EXPECT_EQ(player->pending_window & (pending_window.character | pending_window.equipment_attributes),
              pending_window.character | pending_window.equipment_attributes);
    // Reads off whatever the first hit logged, so that the death message is the only one left to
    // compare below.
    new_messages();

    player->winner = 1;
    EXPECT_TRUE(damage_player(1, 0, nullptr, "a falling rock"));
    EXPECT_TRUE(player->dead);
    EXPECT_EQ(player->winner, 0);
    EXPECT_TRUE(player->leave_level);
    EXPECT_STREQ(player->death_cause, "a falling rock");
    EXPECT_EQ(new_messages(), strings{"You die."});
    EXPECT_EQ(last_message_type(), msg_death);
    EXPECT_EQ(music(), std::vector<int>{106});
    EXPECT_EQ(message_line_busy, 0);  // the death message was acknowledged
}

// A true result tells the caller to stop, not that this blow killed. It also comes back when the
// character was already dead or is leaving the level, and then hit points, messages, sounds and
// the cause of death stay as they were.
TEST_F(DamageTest, NothingMoreHappensAfterDeathOrWhileLeaving) {
    for (const bool dead : {true, false}) {
        SCOPED_TRACE(dead ? "dead" : "leaving");
        player->dead = dead;
        player->leave_level = !dead;
        player->hp_now = 10;
        forget_requests();
        EXPECT_TRUE(damage_player(50, 0, "It hits you.", "something else"));
        EXPECT_EQ(player->hp_now, 10);
        EXPECT_EQ(new_messages(), strings{});
        EXPECT_TRUE(sounds().empty());
        EXPECT_STREQ(player->death_cause, "");
    }
}

// The cause is longer than its field, so the copy has to be cut and still end in a terminator;
// otherwise the string comparison would read past it.
TEST_F(DamageTest, TheCauseIsCutTo79Characters) {
    const std::string cause(100, 'x');
    EXPECT_TRUE(damage_player(500, 0, nullptr, cause.c_str()));
    EXPECT_EQ(std::string(player->death_cause), cause.substr(0, 79));
}

// Hit points are stored in 16 bits. 100 - 40000 = -39900 does not fit, and a plain narrowing would
// turn it into a positive number, leaving a dead character with hit points.
TEST_F(DamageTest, AHugeHitKillsAndANegativeOneHeals) {
    EXPECT_TRUE(damage_player(40000, 0, nullptr, "a mountain"));
    EXPECT_TRUE(player->dead);
    EXPECT_LT(player->hp_now, 0);

    *player = player_record{};
    // The fresh record also clears the death flag; with it set, the next calls would return true
    // at once and change nothing.
    player->hp_max = 100;
    player->hp_now = 20;
    EXPECT_FALSE(damage_player(-30, 0, nullptr, "a test"));
    EXPECT_EQ(player->hp_now, 50);
    // The result is held to the range of the field, not to hp_max: it ends at 32767 although the
    // maximum is 100.
    EXPECT_FALSE(damage_player(-2000000000, 0, nullptr, "a test"));
    EXPECT_EQ(player->hp_now, 32767);  // kept in range instead of wrapping
}

// Two thirds of 10 is 6.67, so single hits cost 6 or 7. With 400 hits it is practically certain
// that both turn up, and the set comparison also rejects any third value.
TEST_F(DamageTest, ResistanceToDamageTakesTwoThirdsRoundedAtRandom) {
    player->counter_res_damage = 5;
    player->hp_max = 30000;
    std::set<int> taken;
    for (int i = 0; i < 400; i++) {
        player->hp_now = 1000;
        damage_player(10, 0, nullptr, "a test");
        taken.insert(1000 - player->hp_now);
    }
    EXPECT_EQ(taken, (std::set<int>{6, 7}));
    // A hit of 0 must stay 0; the random rounding may not turn it into a point of damage.
    player->hp_now = 1000;
    damage_player(0, 0, nullptr, "a test");
    EXPECT_EQ(player->hp_now, 1000);
}

TEST_F(DamageTest, TheWarningFlagIsRaisedBelowTheWarningLevel) {
    struct row {
        bool alert;
        int damage;
        bool flag;
    };
    // The comparison is strict: 70 damage leaves 30 and raises nothing, 71 leaves 29 and raises
    // the flag. With the alert off, even 10 left is silent.
    for (const row r : {row{true, 70, false}, row{true, 71, true}, row{false, 90, false}}) {
        SCOPED_TRACE(r.damage);
        set_option(option_id::alert_hitpoint, r.alert);
        player->hp_now = 100;
        // Cleared for each row, so a flag raised by an earlier row cannot pass for this one's.
        player->low_hp_warning_pending = 0;
        damage_player(r.damage, 0, nullptr, "a test");
        EXPECT_EQ(player->low_hp_warning_pending != 0, r.flag);
    }
}

// A single point of damage is enough to break off both.
TEST_F(DamageTest, AHurtStopsRepetitionAndSneaking) {
    player->command_repeats = 5;
    player->sneaking = 1;
    damage_player(1, 0, nullptr, "a test");
    EXPECT_EQ(player->command_repeats, 0);
    EXPECT_EQ(player->sneaking, 0);
}

// ---------------------------------------------------------------------------
// Healing

TEST_F(DamageTest, HealingIsAnnouncedByItsShareOfTheMaximum) {
    // An amount to heal and the message it earns. The pairs 22/23, 65/66 and 161/162 stand on
    // either side of each edge.
    struct row {
        int amount;
        const char* message;
    };
    // Against 300: 23, 66 and 162 are the edges.
    const row rows[] = {{10, "You feel a little better."}, {22, "You feel a little better."},
                        {23, "You feel better."},          {65, "You feel better."},
                        {66, "You feel much better."},     {161, "You feel much better."},
                        {162, "You feel very good."}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.amount);
        player->hp_max = 300;
        // Starting from 1 leaves room for the largest amount, 1 + 162 = 163 of 300, so the cap
        // never shortens a row.
        player->hp_now = 1;
        player->pending_redraw = 0;
        EXPECT_TRUE(heal_player(r.amount));
        EXPECT_EQ(player->hp_now, 1 + r.amount);
        EXPECT_EQ(new_messages(), strings{r.message});
        EXPECT_EQ(player->pending_redraw, pending_redraw.hp);
    }
}

// The result tells whether hit points rose. At full health it is false and no message appears,
// even if the excess has grown.
TEST_F(DamageTest, HealingStopsAtTheMaximumAndKeepsTheExcessOnlyWhenAsked) {
    player->hp_now = 100;
    EXPECT_FALSE(heal_player(10));
    EXPECT_EQ(new_messages(), strings{});

    player->hp_now = 95;
    // Reaching the maximum also drops the fractional hit point, so no part of a point is carried
    // above the cap.
    player->hp_fraction = 5000;
    EXPECT_TRUE(heal_player(10));
    EXPECT_EQ(player->hp_now, 100);
    EXPECT_EQ(player->hp_fraction, 0);
    EXPECT_EQ(player->hp_excess, 0);

    player->hp_now = 95;
    // 95 + 10 is 5 over the maximum. heal_player drops those 5; this variant adds them to
    // hp_excess.
    EXPECT_TRUE(heal_player_with_excess(10));
    EXPECT_EQ(player->hp_excess, 5);
    EXPECT_FALSE(heal_player_with_excess(7));  // already full: the excess grows all the same
    EXPECT_EQ(player->hp_excess, 12);
    player->hp_now = 50;
    // The excess saturates at 32767 rather than wrapping in its 16-bit field.
    EXPECT_TRUE(heal_player_with_excess(2000000000));
    EXPECT_EQ(player->hp_now, 100);
    EXPECT_EQ(player->hp_excess, 32767);
}

}  // namespace
