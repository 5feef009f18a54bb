// The small services of the spells: weather-scaled damage, the open-space
// cost, the level check and the cast context.
#include "spell_fixture.h"

namespace {

class SpellServices : public spell_test {};

}  // namespace

TEST_F(SpellServices, WeatherScalesElementalDamage) {
    struct row {
        int kind;
        int axis;  // the weather value that counts: 0 humidity, 1 wind, 2 temperature
        bool rising;  // the factor is value + 7, else 7 - value
    };
    const row rows[] = {{8, 0, true}, {9, 0, false}, {10, 2, true}, {11, 2, false}, {12, 1, false}, {33, 1, true}};
    for (const row& r : rows) {
        for (int value : {-7, 0, 7}) {
            SCOPED_TRACE(r.kind * 100 + value);
            player->weather = {0, 0, 0};
            player->weather[static_cast<size_t>(r.axis)] = static_cast<int16_t>(value);
            const int factor = r.rising ? value + 7 : 7 - value;
            // Factor 0, 7 or 14: 0, 70, or 140 with the gain halved to 105.
            EXPECT_EQ(weather_adjust_damage(r.kind, 70), factor == 0 ? 0 : factor == 7 ? 70 : 105);
        }
    }
    // Mana (45) ignores the weather; everything is capped at 1000 first.
    player->weather = {7, -7, 7};
    EXPECT_EQ(weather_adjust_damage(45, 70), 70);
    EXPECT_EQ(weather_adjust_damage(45, 2000), 1000);
    player->weather = {0, 0, 7};
    EXPECT_EQ(weather_adjust_damage(10, 2000), 1500);
    // Weather outside -7..7 from a damaged savefile counts as its bound.
    player->weather = {-30, 40, 0};
    EXPECT_EQ(weather_adjust_damage(8, 70), 0);
    EXPECT_EQ(weather_adjust_damage(9, 70), 105);
    EXPECT_EQ(weather_adjust_damage(12, 70), 0);
    EXPECT_EQ(weather_adjust_damage(33, 70), 105);
}

TEST_F(SpellServices, WeatherRoundsAtRandom) {
    // 10 x 3 / 7 = 4.29: 4 most of the time, 5 about 29 % of it.
    player->weather = {-4, 0, 0};
    int fives = 0;
    for (int i = 0; i < 2000; i++) {
        const int d = weather_adjust_damage(8, 10);
        ASSERT_TRUE(d == 4 || d == 5) << d;
        fives += d == 5;
    }
    EXPECT_GT(fives, 480);
    EXPECT_LT(fives, 660);
}

TEST_F(SpellServices, OpenSpacePower) {
    // A sealed niche: only the player's grid counts, so the base.
    picture({"#####", "#####", "##@##", "#####", "#####"});
    open_space_power(15, 25, 6);
    EXPECT_EQ(spell_mana_cost, 15);
    // A straight corridor: 13 grids within 6, root 4 of the 121 most (root
    // 11): 15 + 4 x 10 / 11 = 18.
    picture({"#######################", "#..........@..........#", "#######################"});
    open_space_power(15, 25, 6);
    EXPECT_EQ(spell_mana_cost, 18);
    // An open room with the whole radius inside: the top, at radius 6 (121
    // grids), 9 (253) and 16 (749 of 747).
    picture(open_room(35, 41, '.'));
    open_space_power(15, 25, 6);
    EXPECT_EQ(spell_mana_cost, 25);
    open_space_power(15, 25, 9);
    EXPECT_EQ(spell_mana_cost, 25);
    open_space_power(20, 35, 16);
    EXPECT_EQ(spell_mana_cost, 35);
    // Radius 1: nine grids at most, all there.
    open_space_power(3, 9, 1);
    EXPECT_EQ(spell_mana_cost, 9);
}

TEST_F(SpellServices, LevelsAndTheCastContext) {
    caster(1, 80, 60);
    EXPECT_TRUE(spell_level_reached(0));
    EXPECT_TRUE(spell_level_reached(8));    // Confuse Monster, level 12
    EXPECT_FALSE(spell_level_reached(38));  // Teleport Level, 68
    EXPECT_FALSE(spell_level_reached(53));  // the empty slot
    EXPECT_FALSE(spell_level_reached(64));
    EXPECT_FALSE(spell_level_reached(-1));
    // Teleport Level (68): P 45, M at least 1, R 80 - 68, H 40.
    spell_cast_context c = spell_context_for(38);
    EXPECT_EQ(c.power, 45);
    EXPECT_EQ(c.margin, 1);
    EXPECT_EQ(c.realm_bonus, 12);
    EXPECT_EQ(c.half_skill, 40);
    // Magic Missile under the oath: P 60, M 59.
    player->oath = oath_flags.sorcery;
    c = spell_context_for(0);
    EXPECT_EQ(c.power, 60);
    EXPECT_EQ(c.margin, 59);
    EXPECT_EQ(c.realm_bonus, 79);
    // Another realm's oath does not count.
    player->oath = oath_flags.faith;
    EXPECT_EQ(spell_context_for(0).power, 45);
}
