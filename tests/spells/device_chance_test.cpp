// The device success chance, and learning more about a recognised kind.
#include "use_fixture.h"

#include "objects/object_names.h"

namespace {

class DeviceChanceTest : public use_test {
protected:
    // A wand whose kind stands at the level.
    object_entry wand_of_level(int level) {
        object_entry o = make(65, 14);
        kind_of(o).level = static_cast<uint8_t>(level);
        return o;
    }
    // An object of the type whose kind, or artifact 1, stands at the level.
    object_entry at_level(int type, int sub_type, int level, bool artifact) {
        object_entry o = make(type, sub_type);
        if (artifact) {
            artifact_record& a = artifact_list[1];
            a.level = static_cast<uint8_t>(level);
            if (!a.name) a.name = 1;
            o.artifact_idx = 1;
        } else {
            kind_of(o).level = static_cast<uint8_t>(level);
        }
        return o;
    }
};

TEST_F(DeviceChanceTest, TheMarginBetweenSkillAndLevel) {
    struct row {
        int skill, level, chance;
    };
    // 20 + 16 x the square root of the margin, rounded; below the level
    // skill - level + 20, never below 0.
    for (const row r : {row{30, 30, 20}, row{31, 30, 36}, row{130, 30, 100}, row{55, 30, 100}, row{34, 30, 52},
                        row{25, 30, 15}, row{10, 30, 0}, row{0, 30, 0}}) {
        SCOPED_TRACE(testing::Message() << r.skill << " against " << r.level);
        player->ability_device = static_cast<int16_t>(r.skill);
        EXPECT_EQ(device_success_chance(wand_of_level(r.level)), r.chance);
    }
}

TEST_F(DeviceChanceTest, WearablesHaveTheirLevelEased) {
    struct row {
        int type, sub_type, level;
        bool artifact;
        int eased;
    };
    // An artifact above 10 and a kind above 15 count L - (L - 10) / 2;
    // rings and amulets are not eased.
    for (const row r : {row{23, 4, 40, true, 25}, row{23, 4, 40, false, 25}, row{30, 2, 14, false, 14},
                        row{30, 2, 14, true, 12}, row{39, 0, 16, false, 13}, row{45, 1, 30, false, 30},
                        row{40, 1, 30, false, 30}, row{65, 14, 40, false, 40}}) {
        SCOPED_TRACE(testing::Message() << r.type << ":" << r.sub_type << " level " << r.level
                                        << (r.artifact ? " artifact" : ""));
        const object_entry o = at_level(r.type, r.sub_type, r.level, r.artifact);
        player->ability_device = static_cast<int16_t>(r.eased);
        EXPECT_EQ(device_success_chance(o), 20);
        player->ability_device = static_cast<int16_t>(r.eased + 1);
        EXPECT_EQ(device_success_chance(o), 36);
    }
}

TEST_F(DeviceChanceTest, DragonArmourThatIsNoArtifactGoesByPower) {
    object_entry o = make(38, 1);
    kind_of(o).level = 90;
    player->ability_device = 0;
    player->power = 64;  // a quarter is 16 exactly: 20 + 16 x 4
    EXPECT_EQ(device_success_chance(o), 84);
    o = at_level(38, 1, 90, true);  // the artifact's eased level 50 against the device skill
    player->ability_device = 50;
    EXPECT_EQ(device_success_chance(o), 20);
}

TEST_F(DeviceChanceTest, TheStatesCutTheChanceInTheirOrder) {
    const object_entry o = wand_of_level(10);
    player->ability_device = 35;  // margin 25: exactly 100 before the states
    EXPECT_EQ(device_success_chance(o), 100);
    player->counter_confused = 5;
    EXPECT_EQ(device_success_chance(o), 50);
    player->counter_berserk = 60;
    EXPECT_EQ(device_success_chance(o), 25);
    player->counter_stun = 45;
    EXPECT_EQ(device_success_chance(o), 16);  // 25 x 100 / 150
    player->counter_afraid = 5;
    EXPECT_EQ(device_success_chance(o), 13);
    player->counter_blind = 5;
    EXPECT_EQ(device_success_chance(o), 10);

    // The other states of each step, and the dark grid in place of blindness.
    *player = player_record{};
    player->ability_device = 35;
    player->pos_y = 3;
    player->pos_x = 4;
    player->counter_hallucinating = 3;
    player->counter_necro_rage = 40;
    EXPECT_EQ(device_success_chance(o), 25);
    cave_info[3][4] &= static_cast<uint16_t>(~(cave_flags.glowing | cave_flags.torch_lit));
    EXPECT_EQ(device_success_chance(o), 19);
}

class LearnMoreTest : public use_test {
protected:
    // A known object of a recognised kind whose effect is not known yet.
    object_entry recognised(int type, int sub_type) {
        object_entry o = make(type, sub_type);
        set_object_identified(&o);
        set_aware(o, true);
        kind_of(o).memory &= static_cast<uint8_t>(~object_memory.effect_known);
        return o;
    }
    int learned_in(object_entry o, int tries) {
        int n = 0;
        for (int i = 0; i < tries; i++) {
            kind_of(o).memory &= static_cast<uint8_t>(~object_memory.effect_known);
            maybe_learn_object(&o);
            n += has_memory(o, object_memory.effect_known);
        }
        return n;
    }
};

TEST_F(LearnMoreTest, OneInNByTypeAndSkills) {
    rng_seed_table(991);
    // No skills: 1 in 35 for a staff, 1 in 30 for a potion.
    const int staff = learned_in(recognised(55, 16), 7000);
    EXPECT_NEAR(staff, 200, 45);
    const int potion = learned_in(recognised(75, 34), 6000);
    EXPECT_NEAR(potion, 200, 45);
    // Full Magical Device and Perception: 1 in 45 - 30 for a rod.
    skill(SKILL_MAGICAL_DEVICE, 100);
    skill(SKILL_PERCEPTION, 100);
    const int rod = learned_in(recognised(66, 9), 3000);
    EXPECT_NEAR(rod, 200, 45);
    // Levels beyond the skill scale bring N to 0 or below: learning is certain.
    skill(SKILL_MAGICAL_DEVICE, 200);
    skill(SKILL_PERCEPTION, 200);
    EXPECT_EQ(learned_in(recognised(66, 9), 50), 50);
}

TEST_F(LearnMoreTest, NeverUnknownMuddledOrForOtherTypes) {
    skill(SKILL_MAGICAL_DEVICE, 200);
    skill(SKILL_PERCEPTION, 200);
    object_entry staff = make(55, 16);  // staffs are not known on sight
    set_aware(staff, true);
    EXPECT_EQ(learned_in(staff, 20), 0);
    object_entry rod = recognised(66, 9);
    for (int16_t player_record::*state :
         {&player_record::counter_confused, &player_record::counter_hallucinating, &player_record::counter_berserk}) {
        player->*state = 10;
        EXPECT_EQ(learned_in(rod, 20), 0);
        player->*state = 0;
    }
    EXPECT_EQ(learned_in(recognised(23, 4), 20), 0);
}

TEST_F(LearnMoreTest, TheMessageNamesThePluralAndNeedsADescription) {
    skill(SKILL_PERCEPTION, 200);  // N 30 - 30: certain for food, potions and scrolls
    set_option(option_id::show_flavors, false);
    object_entry potion = recognised(75, 34);  // "(heal 2d10)"
    maybe_learn_object(&potion);
    EXPECT_TRUE(has_memory(potion, object_memory.effect_known));
    EXPECT_EQ(last_message(), "You feel you know more about Potions of Mending.");
    object_entry poison = recognised(75, 6);  // no description: learnt silently
    const int before = logged_message_count();
    maybe_learn_object(&poison);
    EXPECT_TRUE(has_memory(poison, object_memory.effect_known));
    EXPECT_EQ(logged_message_count(), before);
}

}  // namespace
