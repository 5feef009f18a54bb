#include "player/perception.h"

#include <gtest/gtest.h>

#include "core/random.h"
#include "state/player_record.h"
#include "player/skills.h"

TEST(PerceptionChance, ThresholdAndChance) {
    const auto saved = player->skills;
    rng_quick_mode = 0;
    rng_seed_table(4128);
    player->skills[SKILL_PERCEPTION].cur = 60;
    // Below the threshold, or a threshold of 100, never.
    int noticed = 0;
    for (int i = 0; i < 2000; i++) noticed += perception_chance(200, 61) + perception_chance(200, 100);
    EXPECT_EQ(noticed, 0);
    // Power 20 adds nothing to the base 20 percent.
    noticed = 0;
    for (int i = 0; i < 10000; i++) noticed += perception_chance(20, 50);
    EXPECT_NEAR(noticed / 10000.0, 0.20, 0.02);
    // (60 - 50) * (100 - 20) / (100 - 50) = 16, so 36 percent.
    noticed = 0;
    for (int i = 0; i < 10000; i++) noticed += perception_chance(100, 50);
    EXPECT_NEAR(noticed / 10000.0, 0.36, 0.02);
    player->skills = saved;
}
