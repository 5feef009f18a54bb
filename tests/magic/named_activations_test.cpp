// The hunting throwing axe and the seeing-stone.
#include "magic/named_activations.h"

#include <set>

#include "named_effects_fixture.h"
#include "objects/piles.h"
#include "state/player_record.h"

namespace {

// Keeps one axe as the object to be thrown. The tests then look for it on the floor by its kind,
// both on a single grid and over the whole level.
class NamedActivationsTest : public named_effects_test {
protected:
    object_entry axe{};

    void SetUp() override {
        named_effects_test::SetUp();
        fill_object_from_kind(&axe, find_kind_quietly(21, 5));
        // Both counters below match on this index, so their results mean nothing unless the lookup
        // found a real kind.
        ASSERT_GT(axe.k_idx, 0);
    }
    // The axes lying on the grid.
    int axes_at(int y, int x) const {
        int n = 0;
        for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o))
            if (o->k_idx == axe.k_idx) n += o->quantity;
        return n;
    }
    // Used along with the count on one grid: if both give 1, the axe was neither lost nor
    // duplicated on its way from victim to victim.
    int axes_on_level() const {
        int n = 0;
        for (int i = 1; i < object_list_size; i++)
            if (object_list[i].k_idx == axe.k_idx) n += object_list[i].quantity;
        return n;
    }
    // View and light are worked out from the grid features, so they are refreshed after each
    // change. A monster placed later needs another refresh by the caller.
    void wall(int y, int x) {
        set_grid_feature(y, x, feat.granite);
        recompute_view_and_light();
    }
};

TEST_F(NamedActivationsTest, TheAxeHuntsUntilAHitFailsToKill) {
    race(2, "goblin", 'g', 1);
    publish_races();
    // In a row east of the player: each next one is nearest to the last.
    const int first = sturdy(2, 6, 18, 5);
    const int second = sturdy(2, 6, 20, 5);
    const int third = sturdy(2, 6, 22, 5);
    recompute_view_and_light();
    // Ten damage against 5 hit points kills at every hop, so the axe runs through all three, two
    // grids at a time from the player at column 16.
    throwing_axe_activation(10, &axe);
    EXPECT_TRUE(said("Your throwing axe escapes!"));
    for (const int i : {first, second, third}) EXPECT_EQ(monster_at_slot(i), nullptr) << i;
    EXPECT_EQ(axes_at(6, 22), 1) << "it lands where the last one died";
    EXPECT_EQ(axes_on_level(), 1);

    // A survivor ends the hunt; the axe lies at its grid and the next is spared.
    const int weak = sturdy(2, 6, 18, 5);
    const int tough = sturdy(2, 6, 20, 500);
    const int spared = sturdy(2, 6, 22, 5);
    recompute_view_and_light();
    throwing_axe_activation(10, &axe);
    EXPECT_EQ(monster_at_slot(weak), nullptr);
    // 500 - 10: the argument is the damage of the hit, with nothing added.
    EXPECT_EQ(monster_at_slot(tough)->hit_points, 490);
    EXPECT_EQ(monster_at_slot(spared)->hit_points, 5);
    // Only this grid is counted, because the axe from the first throw was left lying at column 22
    // and the level now holds more than one.
    EXPECT_EQ(axes_at(6, 20), 1);
}

TEST_F(NamedActivationsTest, WithNoMonsterInViewTheAxeTurnsOnThePlayer) {
    race(2, "goblin", 'g', 1);
    publish_races();
    // Behind a wall: not in view.
    for (int y = 1; y <= 11; y++) wall(y, 24);
    const int hidden = sturdy(2, 6, 28, 5);
    recompute_view_and_light();
    player->hp_max = player->hp_now = 1000;
    player->counter_cut = 0;
    throwing_axe_activation(12, &axe);
    EXPECT_TRUE(said("You are the only living thing in sight!  The axe satisfies its bloodlust on you!"));
    // The player takes twice the argument, 2 * 12 = 24, while the cut checked next may be anything
    // from one to five times it.
    EXPECT_EQ(player->hp_now, 1000 - 24);
    EXPECT_GE(player->counter_cut, 12);
    EXPECT_LE(player->counter_cut, 60);
    EXPECT_EQ(axes_at(player->pos_y, player->pos_x), 1);
    EXPECT_EQ(monster_at_slot(hidden)->hit_points, 5);

    // Less than the 24 damage, so the same throw now kills and the recorded cause of death can be
    // checked.
    player->hp_now = 10;
    player->counter_cut = 0;
    throwing_axe_activation(12, &axe);
    ASSERT_TRUE(player->dead);
    EXPECT_STREQ(player->death_cause, "the Throwing Axe 'Slaughterfield'");
}

class SeeingStoneTest : public NamedActivationsTest {
protected:
    // A clever unique behind the wall at column 24, out of the line of fire.
    int foe(int race_index, const char* name, int level, uint32_t gender) {
        // The stone looks for a monster that is unique, clever and outside the line of fire. The
        // first two are set here and the wall below provides the third.
        race(race_index, name, 'p', level, monster_test_flags::UNIQUE | gender).behaviour_flags =
            monster_test_flags::SMART;
        publish_races();
        for (int y = 1; y <= 11; y++) wall(y, 24);
        const int i = sturdy(race_index, 6, 28, 400);
        recompute_view_and_light();
        // Guards the setup: if this grid could be fired at, the monster would not count as a foe
        // and the duel tests would fail for a misleading reason.
        EXPECT_FALSE(cave_info[6][28] & cave_flags.in_line_of_fire);
        return i;
    }
};

TEST_F(SeeingStoneTest, LosingTheDuelSmashesTheMind) {
    foe(20, "Morwen, Queen of Shadows", 90, monster_test_flags::FEMALE);
    player->ability_save = 0;  // every exchange: s is 0, e almost always above 4
    player->hp_max = player->hp_now = 1000;
    // A lost duel gives a fixed recharge of 1000, not the rolled 175 to 350 of the other outcomes.
    EXPECT_EQ(seeing_stone_activation(), 1000);
    EXPECT_TRUE(said("You stare into the depths of the Palantir..."));
    // Messages use the name only up to the comma, and the gender flag picks the pronoun in the
    // next one.
    EXPECT_TRUE(said("Morwen stares straight back at you!"));
    EXPECT_TRUE(said("You and she meet in mental combat!"));
    EXPECT_TRUE(said("Morwen seizes control of the Palantir ..."));
    EXPECT_TRUE(said("Your mind is smashed!"));
    EXPECT_TRUE(said("Everything goes black!"));
    EXPECT_FALSE(said("You suddenly see a vision of the entire dungeon!"));
    EXPECT_EQ(player->hp_now, 500);
    const player_record& p = *player;
    EXPECT_GE(p.counter_blind, 200);
    EXPECT_LE(p.counter_blind, 300);
    EXPECT_GE(p.counter_confused, 100);
    EXPECT_LE(p.counter_confused, 150);
    EXPECT_GE(p.counter_afraid, 200);
    EXPECT_LE(p.counter_afraid, 300);
    EXPECT_GE(p.counter_paralyzed, 2);
    EXPECT_LE(p.counter_paralyzed, 4);

    set_up_message_log();
    // Tells a flat loss from a halving: half of 300 would leave the player alive with 150, but a
    // loss of 500 kills.
    player->hp_now = 300;
    player->counter_blind = player->counter_confused = player->counter_afraid = player->counter_paralyzed = 0;
    EXPECT_EQ(seeing_stone_activation(), 1000);
    ASSERT_TRUE(player->dead);
    EXPECT_STREQ(player->death_cause, "gazing at Morwen in the Palantir");
}

TEST_F(SeeingStoneTest, WinningTheDuelBeatsTheFoeBack) {
    const int m = foe(20, "Barad the Tall", 3, monster_test_flags::MALE);
    player->ability_save = 100;
    const int recharge = seeing_stone_activation();
    EXPECT_GE(recharge, 175);
    EXPECT_LE(recharge, 350);
    EXPECT_TRUE(said("Barad stares straight back at you!"));
    EXPECT_TRUE(said("You and he meet in mental combat!"));
    EXPECT_TRUE(said("You regain control of the Palantir ..."));
    EXPECT_TRUE(said("You break Barad's will, and beat him back!"));
    EXPECT_TRUE(said("You suddenly see a vision of the entire dungeon!"));
    const dungeon_monster* d = monster_at_slot(m);
    EXPECT_EQ(d->confusion, 20);
    EXPECT_EQ(d->fear, 30);
    EXPECT_EQ(d->stun, 40);
    // This grid is in the last column, far beyond the wall at column 24, so the player's own sight
    // cannot account for its being remembered.
    EXPECT_TRUE(cave_info[1][32] & cave_flags.remembered) << "the whole level is shown";
    EXPECT_EQ(player->counter_blind + player->counter_confused + player->counter_paralyzed, 0)
        << "a foe met spares the mind";
}

TEST_F(SeeingStoneTest, WhenNeitherSideCanDecideThePlayerWins) {
    // No gender flag is given, so the texts must say "it", and a name without a comma is used
    // whole.
    foe(20, "Small Tyrant", 5, 0);
    player->ability_save = 5;
    const int recharge = seeing_stone_activation();
    EXPECT_GE(recharge, 175);
    EXPECT_LE(recharge, 350);
    EXPECT_TRUE(said("You and it meet in mental combat!"));
    EXPECT_TRUE(said("You break Small Tyrant's will, and beat it back!"));
}

TEST_F(SeeingStoneTest, TheTwoDarkLordsHaveTheirTitles) {
    // The title is tied to the race number and appears in the staring message alone; the later
    // messages go back to the name. The fixture's table of 800 races leaves room for 767 and 768.
    foe(767, "Ungoroth, the Watcher", 100, monster_test_flags::MALE);
    player->ability_save = 0;
    seeing_stone_activation();
    EXPECT_TRUE(said("The Lidless Eye stares straight back at you!"));
    EXPECT_TRUE(said("You and Ungoroth meet in mental combat!"));
    EXPECT_TRUE(said("Ungoroth seizes control of the Palantir ..."));

    // The first foe has to go, or the stone could pick it again, and the log is renewed so that
    // its messages are not mistaken for the second foe's.
    clear_monster_list();
    set_up_message_log();
    *player = player_record{};
    // The record was just replaced to drop the effects of the lost duel, which also wiped hit
    // points and position. Both are restored, and the player's grid is marked as occupied by -1.
    player->hp_max = player->hp_now = 2000;
    player->pos_y = 6;
    player->pos_x = 16;
    cave_monster_index[6][16] = -1;
    foe(768, "Mor Khazul", 100, monster_test_flags::MALE);
    seeing_stone_activation();
    EXPECT_TRUE(said("The Lord of Darkness stares straight back at you!"));
    EXPECT_TRUE(said("You and Mor Khazul meet in mental combat!"));
}

TEST_F(SeeingStoneTest, AFoeInTheLineOfFireIsNoFoe) {
    race(20, "Barad the Tall", 'p', 90, monster_test_flags::UNIQUE).behaviour_flags = monster_test_flags::SMART;
    race(21, "Dull Giant", 'P', 95, monster_test_flags::UNIQUE);  // not clever
    publish_races();
    // Each candidate fails one condition: this one is clever but stands between the player and the
    // wall, in the line of fire, while the giant is behind the wall but not clever.
    sturdy(20, 6, 20);
    for (int y = 1; y <= 11; y++) wall(y, 24);
    sturdy(21, 6, 28);
    recompute_view_and_light();
    player->ability_save = 100;
    seeing_stone_activation();
    EXPECT_FALSE(said("stares straight back at you!"));
    EXPECT_TRUE(said("You suddenly see a vision of the entire dungeon!"));
}

TEST_F(SeeingStoneTest, WithoutAFoeTheMindIsStrained) {
    race(2, "goblin", 'g', 1);
    publish_races();
    const int sleeping = sturdy(2, 2, 2);
    monster_at_slot(sleeping)->sleep = 40;
    player->ability_save = 100;  // every throw passes
    seeing_stone_activation();
    EXPECT_EQ(monster_at_slot(sleeping)->sleep, 0) << "the gaze wakes the level";
    // A reference, not a copy, so the checks after the second and third gaze read the counters as
    // they are then.
    const player_record& p = *player;
    EXPECT_EQ(p.counter_blind + p.counter_confused + p.counter_hallucinating + p.counter_paralyzed, 0);

    player->ability_save = 0;  // every throw fails
    seeing_stone_activation();
    EXPECT_TRUE(said("You go blind!"));
    EXPECT_GE(p.counter_blind, 4);
    EXPECT_LE(p.counter_blind, 8);
    EXPECT_GE(p.counter_hallucinating, 15);
    EXPECT_LE(p.counter_hallucinating, 30);
    EXPECT_GE(p.counter_confused, 15);
    EXPECT_LE(p.counter_confused, 30);
    EXPECT_GE(p.counter_paralyzed, 4);
    EXPECT_LE(p.counter_paralyzed, 12);

    // Resistances and free action keep all three away.
    player->counter_blind = player->counter_confused = player->counter_hallucinating = 0;
    player->counter_paralyzed = 0;
    // The saving throw is still set to fail, so only these protections can keep the counters at 0.
    player->resist_flags[8] = player->resist_flags[9] = 1;
    player->has_free_action = 1;
    seeing_stone_activation();
    EXPECT_EQ(p.counter_blind + p.counter_confused + p.counter_hallucinating + p.counter_paralyzed, 0);
}

TEST_F(SeeingStoneTest, TheRechargeSpans175To350) {
    player->ability_save = 100;
    std::set<int> seen;
    // The range holds 176 values, so 2000 gazes give over eleven for each if the roll is even,
    // enough to expect both ends. The perfect save keeps the repeated strain from hurting the
    // player.
    for (int i = 0; i < 2000; i++) {
        const int r = seeing_stone_activation();
        ASSERT_GE(r, 175);
        ASSERT_LE(r, 350);
        seen.insert(r);
    }
    EXPECT_TRUE(seen.count(175) && seen.count(350));
}

}  // namespace
