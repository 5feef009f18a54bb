// The dark empowerment of monsters, the backfire of the staff of power and
// the chaos storm.
#include "magic/dark_and_chaos.h"

#include <algorithm>

#include "core/random.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "monsters/monster_names.h"
#include "named_effects_fixture.h"
#include "objects/object_record.h"
#include "player/timed_states.h"

namespace {

using namespace named_effect_flags;

// Adds nothing of its own to named_effects_test and serves to group these tests. They arrange
// monster kinds, sleepers and floor objects, call one routine, then compare the shots recorded,
// the monster and player fields and the message log.
class DarkAndChaosTest : public named_effects_test {};

// One call of empower_monsters meets eleven sleepers in three groups: dark ones are strengthened
// and not struck, others are woken and struck, and the orc, the ghoul and the warlock are left as
// they were.
TEST_F(DarkAndChaosTest, TheDarkAreEmpoweredAndTheOthersStruck) {
    monster_kind& shade = race(10, "shade", 'G', 10);
    shade.innate_spells = BRTH_DARK;
    // The kind's hit points set both limits used below: growth needs current hit points above 100,
    // and the maximum stops growing at twice that, 200.
    shade.hit_points = 100;
    // Breathing light as well as dark takes this kind out of the dark group, so it is expected
    // among the struck.
    race(11, "dusk drake", 'd', 10).innate_spells = BRTH_DARK | BRTH_LITE;
    race(12, "herald", 'A', 10);
    race(13, "dark herald", 'A', 10).innate_spells = BRTH_DARK;
    race(14, "orc", 'o', 10).kind_flags = ORC;
    race(15, "ghoul", 'z', 10).kind_flags = monster_test_flags::UNDEAD;
    race(16, "warlock", 'p', 10).behaviour_flags = MORGUL_MAGIC;
    // An orc that also breathes dark: the dark breath decides, so it is empowered, where the plain
    // orc of race 14 is passed over.
    monster_kind& dark_orc = race(17, "dark orc", 'o', 10);
    dark_orc.kind_flags = ORC;
    dark_orc.innate_spells = BRTH_DARK;
    dark_orc.hit_points = 100;
    race(18, "jackal", 'C', 10);
    monster_kind& cold = race(19, "cold shade", 'G', 10);
    cold.innate_spells = BRTH_DARK;
    // Cold blood hides this kind from infravision, which makes it the one empowered monster the
    // player does not see.
    cold.behaviour_flags = monster_test_flags::COLD_BLOOD;
    cold.hit_points = 100;
    publish_races();
    // The room goes dark: the player sees warm monsters near by infravision.
    player->resist_flags[8] = 1;
    player->infravision = 8;

    // Dark ones: grown (150 < 200, 120 > 100), not grown (90 <= 100), at the cap.
    const int grown = sleeper(10, 4, 14);
    const int weak = sleeper(10, 4, 18);
    const int capped = sleeper(17, 8, 14);
    const int unseen = sleeper(19, 8, 18);
    // Sets the four fields that empowering changes. The casts narrow the int arguments to the
    // field types, so haste and fear must fit in 0 to 255.
    const auto set = [](int i, int max_hp, int hp, int fear, int haste) {
        dungeon_monster* m = monster_at_slot(i);
        m->max_hit_points = static_cast<int16_t>(max_hp);
        m->hit_points = static_cast<int16_t>(hp);
        m->fear = static_cast<uint8_t>(fear);
        m->haste = static_cast<uint8_t>(haste);
    };
    set(grown, 150, 120, 10, 150);
    set(weak, 150, 90, 0, 30);
    set(capped, 200, 200, 0, 0);
    set(unseen, 150, 120, 0, 0);
    const int both = sleeper(11, 10, 4);
    const int herald = sleeper(12, 10, 8);
    const int dark_herald = sleeper(13, 10, 12);
    const int plain = sleeper(18, 10, 16);
    const int orc = sleeper(14, 10, 20);
    const int ghoul = sleeper(15, 10, 24);
    const int warlock = sleeper(16, 10, 28);
    // Marks one corner grid as remembered, so that the loss of the map can be seen after the call.
    cave_info[1][1] |= cave_flags.remembered;

    empower_monsters();

    EXPECT_FALSE(cave_info[1][1] & cave_flags.remembered) << "the map is forgotten";
    const shot* on_player = shot_at(player->pos_y, player->pos_x);
    ASSERT_NE(on_player, nullptr);
    EXPECT_EQ(on_player->damage, 200);

    const dungeon_monster* m = monster_at_slot(grown);
    // The old maximum of 150 gains 15 and 20. The sum, 185, is under the limit of 200, so nothing
    // is cut off.
    EXPECT_EQ(m->max_hit_points, 150 + 15 + 20);
    EXPECT_EQ(m->hit_points, 185);
    EXPECT_EQ(m->fear, 0);
    // Haste rises by 100 but stops at 200: 150 would give 250 and is held at 200, while 30 becomes
    // 130 and 0 becomes 100.
    EXPECT_EQ(m->haste, 200);
    m = monster_at_slot(weak);
    // With 90 hit points, not above the kind's 100, the maximum stays at 150, yet the monster is
    // still healed to full and hastened.
    EXPECT_EQ(m->max_hit_points, 150);
    EXPECT_EQ(m->hit_points, 150);
    EXPECT_EQ(m->haste, 130);
    m = monster_at_slot(capped);
    EXPECT_EQ(m->max_hit_points, 200) << "a dark orc is a dark one, grown only below twice its race's";
    EXPECT_EQ(m->haste, 100);
    EXPECT_EQ(monster_at_slot(unseen)->max_hit_points, 185);
    EXPECT_TRUE(said("The shade becomes more powerful!"));
    EXPECT_TRUE(said("The shade recovers its courage."));
    EXPECT_TRUE(said("The dark orc becomes more powerful!"));
    // Counts the messages because said alone cannot tell one shade from two. The grown, the weak
    // and the capped monster each give one, so the text does not depend on the maximum having
    // grown.
    int told = 0;
    for (const std::string& text : messages())
        if (text.find("becomes more powerful!") != std::string::npos) told++;
    EXPECT_EQ(told, 3) << "the unseen one grows in silence";

    // Both the empowered and the struck wake up and become aware of the player.
    for (const int i : {grown, weak, capped, unseen, both, herald, dark_herald, plain}) {
        const dungeon_monster* w = monster_at_slot(i);
        ASSERT_NE(w, nullptr) << i;
        EXPECT_EQ(w->sleep, 0) << i;
        EXPECT_TRUE(w->status & monster_status.aware) << i;
    }
    for (const int i : {grown, weak, capped, unseen}) {
        const dungeon_monster* w = monster_at_slot(i);
        EXPECT_EQ(shot_at(w->y, w->x), nullptr) << "the dark are not struck";
    }
    // The drake with both breaths and the two 'A' monsters take 225, half as much again as the 150
    // of the plain jackal. Each shot covers one grid, so neighbours are not hit by it.
    for (const auto& [i, damage] : {std::pair{both, 225}, std::pair{herald, 225}, std::pair{dark_herald, 225},
                                    std::pair{plain, 150}}) {
        const dungeon_monster* w = monster_at_slot(i);
        const shot* s = shot_at(w->y, w->x);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->damage, damage) << i;
        EXPECT_EQ(s->grids, 1) << i;
    }
    // The spared group keeps the sleep of 50 that sleeper gave it, does not become aware and has
    // no shot on its grid.
    for (const int i : {orc, ghoul, warlock}) {
        const dungeon_monster* w = monster_at_slot(i);
        EXPECT_EQ(w->sleep, 50) << i;
        EXPECT_FALSE(w->status & monster_status.aware) << i;
        EXPECT_EQ(shot_at(w->y, w->x), nullptr) << i;
    }
}

// Two pairs of lights of the same kinds lie in row 3. In each pair one burns out and the other is
// kept by a single mark, pval1_flags on the lantern and NO_FUEL on the torch.
TEST_F(DarkAndChaosTest, FloorLightsThatBurnFuelGoOut) {
    const int torch = drop(39, 0, 3, 3);
    const int lantern = drop(39, 1, 3, 5);
    const int magic_lantern = drop(39, 1, 3, 7);
    const int everlasting = drop(39, 0, 3, 9);
    object_list[torch].pval1 = 1200;
    object_list[lantern].pval1 = 900;
    object_list[magic_lantern].pval1 = 2;
    object_list[magic_lantern].pval1_flags = 1;
    object_list[everlasting].pval1 = 300;
    object_list[everlasting].flags3 |= object_flags3.NO_FUEL;
    empower_monsters();
    EXPECT_EQ(object_list[torch].pval1, 0);
    EXPECT_EQ(object_list[lantern].pval1, 0);
    EXPECT_EQ(object_list[magic_lantern].pval1, 2);
    EXPECT_EQ(object_list[everlasting].pval1, 300);
}

TEST_F(DarkAndChaosTest, ResistingDarknessSparesThePlayerAndDyingStopsIt) {
    player->resist_flags[7] = 1;
    empower_monsters();
    EXPECT_EQ(shot_at(player->pos_y, player->pos_x), nullptr);

    player->resist_flags[7] = 0;
    race(18, "jackal", 'C', 10);
    publish_races();
    const int jackal = sleeper(18, 3, 3);
    // With 1 hit point the strike on the player is deadly. Clearing the shots first lets the count
    // below cover this call alone.
    player->hp_now = 1;
    shots.clear();
    empower_monsters();
    ASSERT_TRUE(player->dead);
    // The single shot is the one on the player. It comes before the monsters are dealt with, so
    // after a death the jackal still sleeps at 50.
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_EQ(monster_at_slot(jackal)->sleep, 50);
}

TEST_F(DarkAndChaosTest, TheBackfireTurnsOnTheUser) {
    race(18, "jackal", 'C', 10);
    publish_races();
    const int far = sleeper(18, 1, 1);
    player->mana_max = 80;
    // An odd amount shows the rounding: 51 is halved to 25, and the fraction is set to 0 rather
    // than halved.
    player->mana_now = 51;
    player->mana_fraction = 4000;
    // A wound already there shows that the backfire adds to it: 20 + 1000 = 1020.
    player->counter_cut = 20;
    staff_backfire(true, 50);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0].y, player->pos_y);
    EXPECT_EQ(shots[0].x, player->pos_x);
    EXPECT_GE(shots[0].damage, 100);
    EXPECT_LE(shots[0].damage, 200);
    EXPECT_TRUE(said("The staff turns on you! You stare death in the face!"));
    EXPECT_EQ(player->counter_cut, 1020);
    EXPECT_EQ(player->mana_now, 25);
    EXPECT_EQ(player->mana_fraction, 0);
    EXPECT_EQ(monster_at_slot(far)->sleep, 0);
    EXPECT_EQ(monster_at_slot(far)->haste, 100);
    EXPECT_TRUE(said("You hear monsters screaming balefully!"));

    // Dying of the strike ends it there.
    player->hp_now = 1;
    player->counter_cut = 0;
    player->mana_now = 40;
    staff_backfire(true, 50);
    ASSERT_TRUE(player->dead);
    // The wound and the mana loss come after the strike, so a player killed by it keeps both
    // values as set above.
    EXPECT_EQ(player->counter_cut, 0);
    EXPECT_EQ(player->mana_now, 40);
}

TEST_F(DarkAndChaosTest, OtherwiseTheBackfireIsALoudBall) {
    int32_t low = 1000, high = 0;
    for (int i = 0; i < 300; i++) {
        shots.clear();
        // Starting from 10 rather than 0 shows that the 2500 of noise is added to what was pending
        // and does not replace it.
        pending_noise = 10;
        staff_backfire(false, 40);
        ASSERT_FALSE(shots.empty());
        EXPECT_EQ(shots[0].y, player->pos_y);
        EXPECT_EQ(shots[0].x, player->pos_x);
        low = std::min(low, shots[0].damage);
        high = std::max(high, shots[0].damage);
        EXPECT_EQ(pending_noise, 2510);
    }
    // The lowest damage is twice the 40 passed in and the highest is 100 more. Both ends must be
    // rolled within the 300 rounds, so the test depends on the random sequence reaching them.
    EXPECT_EQ(low, 80);
    EXPECT_EQ(high, 180);
    EXPECT_EQ(player->counter_cut, 0);
}

// Walks the monster slots from 1, passes over slots that give null, and counts the monsters of
// race 602.
int hounds_on_level() {
    int n = 0;
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster* m = monster_at_slot(i);
        if (m && m->race == 602) n++;
    }
    return n;
}

// The hounds come at most once, and no projection follows their arrival.
TEST_F(DarkAndChaosTest, TheStormCallsTheHoundsAtMostOnceAndTheyEndIt) {
    race(602, "chaos hound", 'Z', 70);  // a summons at level 100 skips races below 34
    publish_races();
    // The counters are static so that the hook, a lambda without captures, can still reach them.
    static int fired = 0, after_hounds = 0;
    projection_observer_hook = [](const projection_grid*, int, const int32_t*) {
        fired++;
        if (hounds_on_level()) after_hounds++;
    };
    int storms_with_hounds = 0, long_storms = 0;
    for (uint32_t seed = 1; seed <= 300; seed++) {
        room();
        clear_monster_list();
        set_up_message_log();
        rng_index = 0;
        rng_seed_table(seed);
        // Reset after the room is rebuilt, so that just the projections of the coming storm are
        // counted.
        fired = after_hounds = 0;
        set_chaos_cast_level(3, 5);
        hounds_of_chaos(60);
        const int hounds = hounds_on_level();
        ASSERT_LE(hounds, 1) << seed;
        EXPECT_EQ(after_hounds, 0) << seed;
        EXPECT_EQ(said("The hounds of Chaos appear!"), hounds == 1) << seed;
        if (hounds) storms_with_hounds++;
        if (fired > 20) long_storms++;
        // The call itself moves the stored cast state, from level 3 with 5 turns to level 4 with
        // 7.
        EXPECT_EQ(player->chaos_cast_level, 4);
        EXPECT_EQ(player->chaos_cast_turns, 7);
    }
    // Without these two checks the test could pass on storms that brought no hounds or ended at
    // once.
    EXPECT_GT(storms_with_hounds, 0);
    EXPECT_GT(long_storms, 0);
}

TEST_F(DarkAndChaosTest, TheStormOpensWithAChaosBlastAndWeakens) {
    bool stormed = false;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        room();
        shots.clear();
        rng_index = 0;
        rng_seed_table(seed);
        set_chaos_cast_level(2, 9);
        hounds_of_chaos(70);
        ASSERT_FALSE(shots.empty());
        EXPECT_EQ(shots[0].y, player->pos_y);
        EXPECT_EQ(shots[0].damage, 70);
        // Every later beam and ball is 70 / 5 + 6 = 20 at most: the strength falls.
        for (size_t i = 1; i < shots.size(); i++) EXPECT_LE(shots[i].damage, 20) << seed << " " << i;
        // At least one seed must give a second shot, or the limit of 20 above would have been
        // checked on nothing.
        stormed = stormed || shots.size() > 1;
    }
    EXPECT_TRUE(stormed);
}

// A cast level above 100 storms as 100 does (the setter allows 10,000).
TEST_F(DarkAndChaosTest, ACastLevelAbove100StormsAs100) {
    for (uint32_t seed = 1; seed <= 5; seed++) {
        std::vector<std::vector<shot>> runs;
        for (const int level : {100, 10000}) {
            room();
            clear_monster_list();
            shots.clear();
            // Both levels replay the same random numbers, so any difference between the two runs
            // comes from the cast level.
            rng_index = 0;
            rng_seed_table(seed);
            set_chaos_cast_level(level, 1);
            hounds_of_chaos(100);
            runs.push_back(shots);
        }
        // The sizes must agree before the loop, which uses the length of the first run to index
        // both.
        ASSERT_EQ(runs[0].size(), runs[1].size()) << seed;
        for (size_t i = 0; i < runs[0].size(); i++) {
            EXPECT_EQ(runs[0][i].damage, runs[1][i].damage) << seed << " " << i;
            EXPECT_EQ(runs[0][i].grids, runs[1][i].grids) << seed << " " << i;
        }
    }
}

}  // namespace
