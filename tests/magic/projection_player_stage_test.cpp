// What projections do to the player: texts for a blind player, terrain,
// armour and shields, curses, interruptions and the dodge.

#include <gtest/gtest.h>

#include "objects/object_record.h"
#include "projection_fixture.h"

namespace {

constexpr uint32_t AT_PLAYER = projection_flags.jump_to_target | projection_flags.affect_player;

class projection_player_stage : public projection_test {
protected:
    int caster = 0;
    // The order matters: the level must exist before a monster is placed on it, and the races
    // before one is made from them. The player starts at row 1, column 1, with shallow water two
    // columns to the right.
    void SetUp() override {
        projection_test::SetUp();
        picture({
            "#########",
            "#@,~,,,,#",
            "#,,,,,,,#",
            "#########",
        });
        plain_races();
        caster = sturdy(1, 2, 6);
        // The inventory is shared between tests, and a shield left in it would block shots, so it
        // is emptied here and again in TearDown.
        inventory.fill(object_entry{});
    }
    void TearDown() override {
        inventory.fill(object_entry{});
        projection_test::TearDown();
    }
    // A default argument cannot name the member caster, so -2 stands for it; -1 stays free as a
    // caster value of its own.
    int hit(int kind, int damage, int who = -2) {
        const int before = player->hp_now;
        cast(who == -2 ? caster : who, 0, player->pos_y, player->pos_x, player->pos_y, player->pos_x, damage, kind, AT_PLAYER);
        const int lost = before - player->hp_now;
        // Health is refilled after the loss is measured, so long loops of hits do not wear the
        // player down and each hit starts from full.
        player->hp_now = player->hp_max;
        return lost;
    }
};

TEST_F(projection_player_stage, ABlindPlayerIsToldWhatHitHim) {
    // The first hit lands on a sighted player and must leave the text out; otherwise the check
    // after blinding would prove nothing.
    hit(projection_kind.fire, 10);
    EXPECT_FALSE(said("You are hit by fire!"));
    player->counter_blind = 5;
    hit(projection_kind.fire, 10);
    EXPECT_TRUE(said("You are hit by fire!"));
}

TEST_F(projection_player_stage, WaterAndLavaChangeTheDamage) {
    ASSERT_TRUE(place_player_at(1, 3));  // shallow water
    // The player has moved, so view and light are worked out again before anything is cast at the
    // new grid.
    recompute_view_and_light();
    EXPECT_EQ(hit(projection_kind.acid, 100), 110);
    EXPECT_EQ(hit(projection_kind.fire, 100), 75);
    EXPECT_EQ(hit(projection_kind.water, 100), 150);
    EXPECT_EQ(hit(projection_kind.hurt, 100), 100) << "Hurt adds no cover";
    // Water acts first and resistance second: 100 becomes 75, then 25. The other way round,
    // rounding down at each step, would give 33 and then 24.
    player->counter_res_fire = 10;
    EXPECT_EQ(hit(projection_kind.fire, 100), 25) << "a third of 75";
}

TEST_F(projection_player_stage, AShieldBlocksSlingShots) {
    object_entry& s = inventory[static_cast<size_t>(inventory_slot.arm)];
    s.k_idx = 1;
    s.tval = tval.shield;
    s.base_armor = 30;
    int blocked = 0;
    // A blocked shot is one that costs no hit points. 2400 * 30 / 48 = 1500, with a standard
    // deviation of about 24.
    for (int i = 0; i < 2400; i++) blocked += hit(projection_kind.shot, 20) == 0;
    EXPECT_NEAR(blocked, 1500, 80);  // 30 in 48
    // The shield stays in the arm slot with its armour value; this field alone turns the blocking
    // off, so each of the next 100 shots must hurt.
    player->shield_on_back = 1;
    blocked = 0;
    for (int i = 0; i < 100; i++) blocked += hit(projection_kind.shot, 20) == 0;
    EXPECT_EQ(blocked, 0) << "a shield on the back blocks nothing";
}

TEST_F(projection_player_stage, ANegativeArmourTotalCountsAsNone) {
    player->armour_bonus = -200;
    player->armour_base = 0;
    // The total is -200, yet the arrow does its plain 60 and no more.
    EXPECT_EQ(hit(projection_kind.arrow, 60), 60);
    player->armour_bonus = 0;
    // The same arrow halved by an armour of 180 shows that arrows do heed armour, so the full 60
    // above was not a kind that ignores it.
    player->armour_base = 180;
    EXPECT_EQ(hit(projection_kind.arrow, 60), 30);
}

TEST_F(projection_player_stage, CursesChainUnlessResisted) {
    player->ability_save = 100;
    // With no update pending, a recalculation does not replace the saving throw of 100 before the
    // curse is rolled.
    player->pending_update = 0;
    hit(projection_kind.curse, 30);
    EXPECT_TRUE(said("You resist the curse!"));
    player->ability_save = 0;
    int struck = 0;
    for (int i = 0; i < 200; i++) {
        // The four counters are cleared so that the sum below counts the effects of this one hit.
        player->counter_slow = player->counter_confused = player->counter_afraid = player->counter_stun = 0;
        player->ability_save = 0;  // the recalculation after each hit works it out anew
        hit(projection_kind.curse, 30);
        const int states = (player->counter_slow > 0) + (player->counter_confused > 0) + (player->counter_afraid > 0) +
                           (player->counter_stun > 0);
        EXPECT_GE(states, 1);
        struck += states;
    }
    // Each of the 200 curses brings at least one state, so without chaining the total could be
    // exactly 200; anything above it proves that some curse brought two or more.
    EXPECT_GT(struck, 200);  // further effects follow one time in four
}

TEST_F(projection_player_stage, EveryKindInterruptsButADuckDoesNot) {
    player->rest_turns = 50;
    hit(16, 10);
    EXPECT_EQ(player->rest_turns, 0);

    // The rubble goes under the player's own grid, row 1, column 1.
    set_grid_feature(1, 1, feat.rubble);
    int ducks = 0;
    // Ducking is a matter of chance, so the hit is tried up to 300 times and the loop ends at the
    // first duck.
    for (int i = 0; i < 300 && ducks == 0; i++) {
        player->rest_turns = 50;
        const int before = logged_message_count();
        hit(projection_kind.hurt, 10);
        // A duck counts when this hit logged something, the text is there and the rest is still
        // 50; the last part is the point of the test.
        if (logged_message_count() > before && said("You duck behind a boulder!") && player->rest_turns == 50) ducks++;
    }
    EXPECT_EQ(ducks, 1);
}

TEST_F(projection_player_stage, TheDodgeNeedsTheValueAboveTheRoll) {
    dungeon_monster* m = monster_at_slot(caster);
    m->distance = 2;  // base 300 / 3 = 100, level 0
    // A lambda that becomes a plain function pointer cannot capture, so the value it returns has
    // to be static.
    static int value = 0;
    projection_dodge_value_hook = [](int scale) { return scale == 70 ? value : 0; };
    // A value of 5 never dodges, 55 does about half the time and 105 every time. An unseen caster
    // brings 105 back down to about half.
    const struct {
        int value;
        int visibility;
        int low, high;  // dodges out of 400
    } cases[] = {{5, 2, 0, 0}, {105, 2, 400, 400}, {55, 2, 170, 230}, {105, 0, 180, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.visibility));
        value = c.value;
        m->visibility = static_cast<uint8_t>(c.visibility);
        int dodges = 0;
        for (int i = 0; i < 400; i++) {
            // The call writes the new target through these pointers, so they are set to the
            // player's grid again before each try.
            int ty = 1, tx = 1;
            if (player_sidesteps_bolt(caster, 2, 6, &ty, &tx)) {
                dodges++;
                // The bolt is sent on past the player by the same step again: from row 2 to 1
                // gives 0, and from column 6 to 1 gives 2 * 1 - 6 = -4. The result is not clipped
                // to the level.
                EXPECT_EQ(ty, 0);
                EXPECT_EQ(tx, -4);
            }
        }
        EXPECT_GE(dodges, c.low);
        EXPECT_LE(dodges, c.high);
    }
}

TEST_F(projection_player_stage, ThePoisonMissileTakesItsStrengthFromTheCaster) {
    // Strength 4 brings the foul magics, 2 or more drains skills.
    const uint32_t MORGUL = monster_flag(monster_behaviour_flag_names, "MORGUL_MAGIC");
    const uint32_t ARCHER = monster_flag(monster_behaviour_flag_names, "ARCHER");
    const uint32_t UNIQUE_RACE = monster_flag(monster_gen_flag_names, "UNIQUE");
    struct strength_case {
        const char* name;
        char symbol;
        uint32_t gen, behaviour;
        int spell_chance;
        double foul, drain;  // shares of the hits
    } cases[] = {
        // 1 + random_below(5): 4 one time in five, 2 and up four in five.
        {"hooded lord", 'W', UNIQUE_RACE, MORGUL, 0, 0.2, 0.8},
        {"Sauron, the Sorcerer", 'p', 0, MORGUL, 0, 0.2, 0.8},
        // 1 + random_below(2) at level 40.
        {"grave wight", 'W', 0, MORGUL, 0, 0, 0.5},
        // An archer more than a grid away fails its spell chance of 20 four
        // times in five and then shoots strength 1.
        {"wight archer", 'W', 0, MORGUL | ARCHER, 20, 0, 0.2 * 0.5},
        {"plain archer", 'W', 0, ARCHER, 20, 0, 0},
    };
    int index = 3;
    for (const strength_case& c : cases) {
        race(index, c.name, c.symbol, 40, c.gen).behaviour_flags = c.behaviour;
        races[static_cast<size_t>(index)].spell_chance = static_cast<uint8_t>(c.spell_chance);
        index++;
    }
    finish_races();
    index = 3;
    for (const strength_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Column 5 is four columns from the player, which meets the archers' condition of standing
        // more than a grid away.
        const int who = sturdy(index++, 2, 5);
        // Both values are raised because hit() refills from hp_max.
        player->hp_max = player->hp_now = 30000;
        constexpr int hits = 1000;
        int foul = 0, drained = 0;
        for (int i = 0; i < hits; i++) {
            // The log is emptied before each hit, so a text found afterwards belongs to that hit
            // and is counted once.
            set_up_message_log();
            player->counter_poisoned = 0;
            hit(projection_kind.poison_missile, 10, who);
            foul += said("Foul magics assault body and mind!");
            drained += said("You feel your life draining away!");
        }
        // At a share of one half, 1000 hits give a standard deviation of about 0.016, so the
        // margin is nearly three of them.
        EXPECT_NEAR(foul / double(hits), c.foul, 0.045) << foul;
        EXPECT_NEAR(drained / double(hits), c.drain, 0.045) << drained;
        remove_monster(who);
    }
}

TEST_F(projection_player_stage, TheMorgulChainEndsInTheBlackBreath) {
    monster_kind& wraith = race(3, "Witch-king", 'W', 80, monster_test_flags::UNIQUE);
    wraith.behaviour_flags = monster_flag(monster_behaviour_flag_names, "MORGUL_MAGIC");
    // Replacing the member makes hit() use this monster by default; the one placed by SetUp stays
    // in column 6.
    caster = sturdy(3, 2, 7);
    player->hp_max = player->hp_now = 30000;
    bool afflicted = false, sucked = false;
    for (int i = 0; i < 200 && !sucked; i++) {
        hit(projection_kind.morgul_darkness, 1600);
        if (player->black_breath_afflicted) {
            // The hit that first afflicts the player just sets the flag. The second text is looked
            // for from the next hit on, when the affliction was already there.
            if (afflicted) sucked = said("You feel the Black Breath sucking away your lifeforce!");
            afflicted = true;
        }
    }
    EXPECT_TRUE(said("Out of the uttermost shadow leaps a perilous blade!"));
    EXPECT_TRUE(said("You feel the Black Breath slowly draining you of life..."));
    EXPECT_TRUE(sucked);
}

TEST_F(projection_player_stage, LostTurnsNeverTakeEnergyBelowNothing) {
    player->ability_save = 0;
    // Starting at 0 and at 3 leaves little or nothing to take, so any loss larger than that would
    // show as a negative value in the signed field.
    for (int start : {0, 3}) {
        for (int i = 0; i < 50; i++) {
            player->turn_energy = static_cast<int16_t>(start);
            hit(projection_kind.psionic_force, 150);
            EXPECT_GE(player->turn_energy, 0);
            player->turn_energy = static_cast<int16_t>(start);
            hit(projection_kind.sound, 600);
            EXPECT_GE(player->turn_energy, 0);
        }
    }
    // This shows that turns really were lost in the loop; if none had been, the checks on energy
    // would pass without testing anything.
    EXPECT_TRUE(said("You lose control of your body for a moment!"));
}

}  // namespace
