/*
 * Fixes the widths and sizes of the player record at compile time, then tests what a reset does to
 * it, how the race, sex and realm fields select table rows, and whether the tables and flag words
 * are consistent. The reset and binding tests share the global player record, the option settings
 * and the three row pointers, so their fixture resets these before and after each test. The row
 * pointers do not follow the fields by themselves: bind_player_table_rows must run after the
 * fields change, and it reports an index it cannot use.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <type_traits>

#include "state/options.h"
#include "player/birth.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "state/races.h"

// The savefile moves these fields at exactly these widths.
static_assert(std::is_same_v<decltype(player_record::blinking_power), uint8_t>);
static_assert(std::is_same_v<decltype(player_record::melee_specials), uint16_t>);
static_assert(std::is_same_v<decltype(player_record::exp_fraction), uint16_t>);
static_assert(std::is_same_v<decltype(player_record::reserved_a), int32_t>);
static_assert(std::is_same_v<decltype(player_record::reserved_b), uint8_t>);
static_assert(std::is_same_v<decltype(player_record::projection_race_filter), uint32_t>);
static_assert(std::is_same_v<decltype(player_record::winner), uint16_t>);
static_assert(std::is_same_v<decltype(player_record::nourishment), int32_t>);
static_assert(std::is_same_v<decltype(player_record::quest_memories)::value_type, quest_memory>);
// For the character arrays sizeof counts bytes, with room for a terminating zero included.
static_assert(sizeof(player_record::death_cause) == 80);
static_assert(sizeof(player_record::background_text) == 250);
static_assert(std::tuple_size_v<decltype(player_record::essences)> == 22);
static_assert(std::tuple_size_v<decltype(player_record::spell_state)> == 64);
static_assert(std::tuple_size_v<decltype(player_record::quest_memories)> == 50);
static_assert(std::tuple_size_v<decltype(player_record::resist_flags)> == 16);
// Eleven races and two sexes make 10 and 1 the highest valid indexes, which the binding cases
// below use as their limits.
static_assert(std::tuple_size_v<decltype(race_table)> == 11);
static_assert(std::tuple_size_v<decltype(sex_table)> == 2);

class PlayerRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset leaves options other than beginner_play alone, so the defaults must be
        // restored separately or one test's options would reach the next.
        set_option_defaults();
        reset_player_record(false);
    }
    void TearDown() override
    {
        set_option_defaults();
        reset_player_record(false);
    }

    // A character that has been played: every byte of the record is non-zero
    // and the row pointers name another race, sex and realm.
    static void dirty_the_record()
    {
        // The fill also reaches padding bytes. It leaves 165 in the race, sex and realm fields, so
        // valid indexes have to be stored before the rows can be bound.
        std::memset(player, 0xA5, sizeof(*player));
        player->race = 6;
        player->sex = 1;
        player->realm = 3;
        // A failure here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(bind_player_table_rows());
    }
};

TEST_F(PlayerRecordTest, ResetLeavesOnlyLuckAndModeNonZero)
{
    // The record must come out the same whether or not the level is reset along with it.
    for (bool also_level : {false, true}) {
        SCOPED_TRACE(also_level ? "also_level" : "record only");
        dirty_the_record();
        reset_player_record(also_level);

        // The comparison of the whole record further down would catch these too, but it could not
        // say which field was wrong.
        EXPECT_EQ(player->luck, 100);
        EXPECT_EQ(player->character_mode, CHARACTER_MODE_NORMAL);
        EXPECT_EQ(player->counter_haste, 0);
        EXPECT_EQ(player->counter_nexus_field, 0);
        EXPECT_EQ(player->blinking_power, 0);
        EXPECT_EQ(player->talents[55].timeout, 0);
        EXPECT_EQ(player->skills[35].practice, 0u);
        EXPECT_EQ(player->pending_update, 0u);
        EXPECT_EQ(player->death_cause[0], '\0');

        // Every other byte, padding included, is zero.
        player_record expected;
        // Cleared with memset and not with an initializer, since an initializer need not clear
        // padding and memcmp compares padding too.
        std::memset(&expected, 0, sizeof(expected));
        expected.luck = 100;
        expected.character_mode = CHARACTER_MODE_NORMAL;
        EXPECT_EQ(std::memcmp(player, &expected, sizeof(expected)), 0);

        // The row pointers follow the zeroed race, sex and realm.
        EXPECT_EQ(player_race_record, &race_table[0]);
        EXPECT_EQ(player_sex_record, &sex_table[0]);
        EXPECT_EQ(player_realm_record, &realm_table[0]);
    }
}

TEST_F(PlayerRecordTest, ResetSwitchesOffBeginnerPlayAndKeepsOtherOptions)
{
    // Every option starts at 1, so a reset that cleared anything besides beginner_play would show.
    for (int n = 0; n < OPTION_COUNT; ++n) player_settings.options[n] = 1;
    reset_player_record(false);

    EXPECT_FALSE(option_on(option_id::beginner_play));
    for (int n = 0; n < OPTION_COUNT; ++n) {
        if (n == static_cast<int>(option_id::beginner_play)) continue;
        EXPECT_EQ(player_settings.options[n], 1) << "option " << n;
    }
}

TEST_F(PlayerRecordTest, BindingRowsRefusesIndexesOutsideTheTables)
{
    struct bind_case {
        uint8_t race, sex, realm;
        bool ok;
    };
    const bind_case cases[] = {
        {10, 1, 4, true},    // last row of each table
        {0, 0, 0, true},
        {11, 0, 0, false},   // a loaded race above 10
        {255, 0, 0, false},
        {0, 2, 0, false},
        {0, 0, REALM_COUNT, false},
    };
    for (const bind_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "race " << int(c.race) << " sex " << int(c.sex)
                                        << " realm " << int(c.realm));
        // Binds a known good set of rows first. The case that follows must either move all three
        // pointers or leave them all on 5, 1 and 2.
        player->race = 5;
        player->sex = 1;
        player->realm = 2;
        ASSERT_TRUE(bind_player_table_rows());

        player->race = c.race;
        player->sex = c.sex;
        player->realm = c.realm;
        EXPECT_EQ(bind_player_table_rows(), c.ok);
        // For {0, 2, 0} only the sex is out of range, yet race row 5 is still expected and not row
        // 0: one bad index must keep the other two pointers from moving as well.
        const int race = c.ok ? c.race : 5;
        const int sex = c.ok ? c.sex : 1;
        const int realm = c.ok ? c.realm : 2;
        EXPECT_EQ(player_race_record, &race_table[race]);
        EXPECT_EQ(player_sex_record, &sex_table[sex]);
        EXPECT_EQ(player_realm_record, &realm_table[realm]);
    }
}

TEST(RaceTableTest, RowsAreConsistent)
{
    std::set<std::string> names;
    for (const race_record& r : race_table) {
        ASSERT_NE(r.name, nullptr);
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(names.insert(r.name).second) << "duplicate race name";
        // Both limits are inclusive, so a new race with a hit die of 6 or 14 needs a change here.
        EXPECT_GE(r.hit_die, 7);
        EXPECT_LE(r.hit_die, 13);
        EXPECT_GT(r.base_age, 0);
        // Male and female columns must not be swapped or shifted.
        EXPECT_LT(r.female_height, r.male_height);
        EXPECT_LT(r.female_weight, r.male_weight);
        // Unlike the base height and weight, the modifiers may be equal for both sexes.
        EXPECT_LE(r.female_height_mod, r.male_height_mod);
        EXPECT_LE(r.female_weight_mod, r.male_weight_mod);
        for (int16_t a : r.stat_adj) {
            EXPECT_GE(a, -4);
            EXPECT_LE(a, 4);
        }
    }
    // Human is the baseline everyone else is measured against.
    const race_record& human = race_table[0];
    // With a row of zeros, the adjustments in other rows read directly as differences from a
    // human.
    for (int16_t a : human.stat_adj) EXPECT_EQ(a, 0);
    for (int16_t a : human.skill_adj) EXPECT_EQ(a, 0);
    for (uint32_t f : human.flags) EXPECT_EQ(f, 0u);
}

TEST(RaceTableTest, SexRowsFollowTheSexField)
{
    // The stored sex value is the row index, so swapping the rows would change the sex of existing
    // characters.
    EXPECT_STREQ(sex_table[0].name, "Female");
    EXPECT_STREQ(sex_table[1].name, "Male");
    for (const sex_record& s : sex_table) {
        EXPECT_NE(s.pronoun, nullptr);
        EXPECT_NE(s.winner_title, nullptr);
    }
}

// Each named bit of a word is one bit, and no two names share it.
static void expect_distinct_single_bits(const char* word, std::initializer_list<uint32_t> bits)
{
    // Collects the bits met so far. For the values 1, 2, 2 it grows to 1 and then 3, and the
    // second 2 fails because 2 & 3 is not zero. The popcount test rejects 0 and combined values
    // such as 3.
    uint32_t seen = 0;
    for (uint32_t b : bits) {
        EXPECT_EQ(std::popcount(b), 1) << word << " bit " << std::hex << b;
        EXPECT_EQ(seen & b, 0u) << word << " bit used twice: " << std::hex << b;
        seen |= b;
    }
}

TEST(PendingBitsTest, NamedBitsAreDistinctSingleBits)
{
    // The lists in this test are written out by hand, so a new bit is checked only once it has
    // been added to its list.
    const auto& n = pending_notice;
    expect_distinct_single_bits("notice", {n.combine, n.reorder, n.floor_objects, n.pickup});
    const auto& u = pending_update;
    expect_distinct_single_bits("update", {u.bonuses, u.light_radius, u.flow, u.score, u.hitpoints, u.mana,
                                           u.spells, u.forget_view, u.view, u.monsters, u.monsters_full,
                                           u.panel});
    const auto& r = pending_redraw;
    expect_distinct_single_bits("redraw", {r.name, r.no_action, r.title, r.exp, r.gold, r.gear_symbols,
                                           r.stats, r.shape, r.armour, r.hp, r.mana, r.health, r.status_rows,
                                           r.hunger, r.conditions, r.activity, r.speed, r.uncast, r.depth,
                                           r.status_line, r.panel, r.map});
    const auto& w = pending_window;
    expect_distinct_single_bits("window", {w.inventory, w.equipment, w.character, w.equipment_attributes,
                                           w.visible_monsters, w.nearby_objects, w.messages, w.overhead_map,
                                           w.monster_recall, w.object_recall, w.command_list});
    // The window bits are also the per-window content flags: they fill the low bits.
    EXPECT_EQ(w.command_list, 1u << (PENDING_WINDOW_BIT_COUNT - 1));
    const auto& m = melee_specials;
    expect_distinct_single_bits("melee", {m.confusing_blows, m.black_breath, m.flee_after_strike, m.holy_fury,
                                          m.vorpal_blows, m.sneak_crit, m.piercing_shot, m.heavy_shot,
                                          m.knockback_shot, m.accurate_shot, m.fire_shot, m.cold_shot,
                                          m.dragon_shot, m.deadly_shot});
    const auto& o = oath_flags;
    expect_distinct_single_bits("oath", {o.iron, o.sorcery, o.faith, o.fellowship, o.black_mystery,
                                         o.burglars_guild});
    const auto& s = score_flags;
    expect_distinct_single_bits("score", {s.cheated_death, s.used_wizard, s.used_debug, s.automatic_player,
                                          s.note_objects, s.note_monsters, s.note_levels});
}
