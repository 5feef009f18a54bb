// The casting sequence of run_spell's mode 1: the refusals, the book and
// spell prompts, mana and fainting, first-cast experience, cancels that
// spend nothing, and the bookkeeping after a success or a failure.
#include "spell_fixture.h"

#include <functional>

#include "player/experience.h"
#include "player/timed_states.h"
#include "spells/wizard_spells.h"

namespace {

class CastFrame : public spell_test {
protected:
    void TearDown() override {
        backfire_roll_source = backfire_roll;
        spell_test::TearDown();
    }

    // A case that casts nothing and never backfires; costs come from the table.
    static const char* quiet_case(int mode, int, spell_cast_context&) {
        if (mode == SPELL_MODE_CAST) quiet_casts++;
        return "";
    }
    // The Wizard's texts and costs with a cast that does nothing.
    static const char* wizard_texts_only(int mode, int index, spell_cast_context& c) {
        if (mode == SPELL_MODE_CAST) {
            quiet_casts++;
            return "";
        }
        return wizard_spell_case(mode, index, c);
    }
    static inline int quiet_casts = 0;

    void SetUp() override {
        spell_test::SetUp();
        quiet_casts = 0;
    }

    // A fresh start of the same caster for one more run.
    void again(int realm, int realm_skill, int spellcasting, int sub_type) {
        caster(realm, realm_skill, spellcasting);
        give_book(sub_type);
        player->counter_paralyzed = 0;
        player->unspent_exp = 0;
        player->leave_level = 0;
        player->dead = 0;
        set_up_message_log();
    }
};

}  // namespace

TEST_F(CastFrame, RefusalsInTheirOrderSpendNothing) {
    // Row i holds its own condition and every later one: its text wins.
    const std::vector<std::pair<const char*, std::function<void()>>> conditions = {
        {"You know no magical realm.",
         [] {
             player->realm = 0;
             bind_player_table_rows();
         }},
        {"You are too berserk!", [] { player->counter_berserk = 60; }},
        {"You are blind!", [] { player->counter_blind = 5; }},
        {"It is dark; you cannot see!",
         [] { cave_info[player->pos_y][player->pos_x] &= static_cast<uint16_t>(~CAVE_INFO_LIT); }},
        {"You are too confused!", [] { player->counter_confused = 5; }},
        {"You are hallucinating!", [] { player->counter_hallucinating = 5; }},
        {"Your magical abilities are being blocked!", [] { player->gear_no_magic = 1; }},
    };
    for (size_t i = 0; i < conditions.size(); i++) {
        SCOPED_TRACE(conditions[i].first);
        *player = player_record{};
        wizard();
        give_book(0);
        light_level();
        set_up_message_log();
        for (size_t k = i; k < conditions.size(); k++) conditions[k].second();
        const char* r = cast("aa6");
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back(), conditions[i].first);
        EXPECT_EQ(messages().size(), 1u);
        EXPECT_EQ(player->command_energy, 0);
        EXPECT_EQ(player->mana_now, 100);
        EXPECT_EQ(player->unspent_exp, 0);
        // Blocked gear gives no text at all; the frame's own refusals an empty one.
        if (i + 1 == conditions.size()) {
            EXPECT_EQ(r, nullptr);
        } else {
            EXPECT_STREQ(r, "");
        }
    }
}

TEST_F(CastFrame, EachRealmSaysItHasNoBook) {
    const char* texts[] = {"You have no magic books that you can use.", "You have no holy books that you can use.",
                           "You have no stones that you can use.", "You have no tomes that you can use."};
    for (int realm = 1; realm < REALM_COUNT; realm++) {
        SCOPED_TRACE(realm);
        caster(realm, 100, 100);
        set_up_message_log();
        EXPECT_STREQ(cast("a"), "");
        EXPECT_TRUE(said(texts[realm - 1]));
        EXPECT_EQ(player->command_energy, 0);
    }
}

TEST_F(CastFrame, ExactlyEnoughManaLeavesNoneWithoutFainting) {
    realm_spell_cases[2] = quiet_case;
    again(2, 100, 100, 0);
    player->mana_now = 2;  // Detect Evil costs 2
    player->mana_fraction = 500;
    EXPECT_STREQ(cast("aa"), "");
    EXPECT_EQ(player->mana_now, 0);
    EXPECT_EQ(player->mana_fraction, 500);
    EXPECT_FALSE(said("You faint from the effort!"));
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(CastFrame, OnePointShortFaintsButNeverParalyses) {
    realm_spell_cases[2] = quiet_case;
    int health = 0;
    for (uint32_t seed = 1; seed <= 100; seed++) {
        SCOPED_TRACE(seed);
        again(2, 100, 100, 0);
        rng_seed_table(seed);
        player->mana_now = 1;
        player->mana_fraction = 700;
        // The mana message waits at "(+)" for the space.
        EXPECT_STREQ(cast("aa y"), "");
        EXPECT_TRUE(said("You do not have enough mana to chant this prayer."));
        EXPECT_TRUE(said("You faint from the effort!"));
        EXPECT_EQ(player->mana_now, 0);
        EXPECT_EQ(player->mana_fraction, 0);
        EXPECT_EQ(player->counter_paralyzed, 0);
        health += said("You have damaged your health!");
    }
    // The Constitution loss comes one time in two.
    EXPECT_GT(health, 30);
    EXPECT_LT(health, 70);
}

TEST_F(CastFrame, TwentyShortAlwaysParalyses) {
    realm_spell_cases[2] = quiet_case;
    for (uint32_t seed = 1; seed <= 50; seed++) {
        SCOPED_TRACE(seed);
        again(2, 100, 100, 2);
        rng_seed_table(seed);
        player->mana_now = 2;  // Heal (index 27, the third book's 'h') costs 22
        EXPECT_STREQ(cast("ah y"), "");
        EXPECT_EQ(player->mana_now, 0);
        EXPECT_GT(player->counter_paralyzed, 0);
        EXPECT_EQ(player->command_energy, 100);
    }
}

TEST_F(CastFrame, TheNecromancerCollapses) {
    realm_spell_cases[4] = quiet_case;
    again(4, 100, 100, 0);
    player->mana_now = 1;  // Magic Bolt costs 2 and cannot fail here
    EXPECT_STREQ(cast("aa y"), "");
    EXPECT_TRUE(said("You do not have enough mana to perform this ritual."));
    EXPECT_TRUE(said("You collapse after the ritual!"));
    EXPECT_FALSE(said("You faint from the effort!"));
    EXPECT_EQ(quiet_casts, 1);
}

TEST_F(CastFrame, TooLittleManaAndNoAttemptSpendsNothing) {
    realm_spell_cases[2] = quiet_case;
    again(2, 100, 100, 0);
    player->mana_now = 1;
    EXPECT_STREQ(cast("aa n"), "");
    EXPECT_EQ(player->mana_now, 1);
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(quiet_casts, 0);
}

TEST_F(CastFrame, AComputedCostIsListedAndCharged) {
    // Wonder: R / 7 + 4 with R = 60 - 18 = 42, so 10.
    realm_spell_cases[1] = wizard_texts_only;
    again(1, 60, 100, 1);
    list_book_spells(90, 1, 1, 13);
    EXPECT_NE(row_text(3).find("Wonder" + std::string(24, ' ') + "18   10"), std::string::npos) << row_text(3);
    player->mana_now = 50;
    EXPECT_STREQ(cast("aa"), "");
    EXPECT_EQ(quiet_casts, 1);
    EXPECT_EQ(player->mana_now, 40);
}

TEST_F(CastFrame, ACaseMayChargeItsOwnCost) {
    // The Chain Lightning rule: a computed cost of 20 shown, 15 charged.
    realm_spell_cases[3] = [](int mode, int, spell_cast_context& c) -> const char* {
        if (mode == SPELL_MODE_COST) spell_mana_cost = 20;
        if (mode == SPELL_MODE_CAST) c.cost = 15;
        return "";
    };
    again(3, 100, 100, 2);
    EXPECT_EQ(cost(26), 20);
    player->mana_now = 50;
    int chosen = -1;
    EXPECT_STREQ(cast("ag", &chosen), "");
    EXPECT_EQ(chosen, 26);
    EXPECT_EQ(player->mana_now, 35);
}

TEST_F(CastFrame, OnlyTheFirstSuccessGivesExperience) {
    again(1, 100, 100, 0);
    EXPECT_STREQ(cast("aa6"), "");
    EXPECT_EQ(player->unspent_exp, 1);  // level 1 x factor 0, at least 1
    EXPECT_NE(player->spell_state[0] & SPELL_STATE_CAST, 0);
    EXPECT_EQ(player->mana_now, 98);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(effect_source_code, SPELL_EFFECT_SOURCE);
    EXPECT_TRUE(said("You cast Magic Missile."));
    player->command_energy = 0;
    EXPECT_STREQ(cast("aa6"), "");
    EXPECT_EQ(player->unspent_exp, 1);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(CastFrame, AFailureGivesNoExperienceButSpendsTheTurn) {
    for (uint32_t seed = 1; seed <= 20; seed++) {
        again(1, 0, 100, 0);
        player->stat_table_index[STAT_INT] = 0;  // 95 % to fail
        rng_seed_table(seed);
        ASSERT_EQ(spell_fail_percent(0), 95);
        cast("aa6");
        if (!said("You failed to get the spell off!")) continue;
        EXPECT_EQ(player->unspent_exp, 0);
        EXPECT_EQ(player->spell_state[0] & SPELL_STATE_CAST, 0);
        EXPECT_EQ(player->mana_now, 98);
        EXPECT_EQ(player->command_energy, 100);
        return;
    }
    FAIL() << "no failure in 20 seeds at 95 %";
}

TEST_F(CastFrame, CancelsSpendNothing) {
    struct row {
        const char* what;
        int sub_type;
        const char* keys;
        bool no_text;  // cancelled inside the spell: no text at all
    };
    const row rows[] = {
        {"the book prompt", 0, "\\e", false},
        {"the spell menu", 0, "a\\e", false},
        {"the aim", 0, "aa\\e", true},
        {"Chromatic Burst's element", 2, "ai6\\e", true},
        {"Chromatic Burst's aim", 2, "ai\\e", true},
        {"Phase Warp's target", 4, "af\\e\\e", true},
        {"Wall of Fire's aim", 2, "ah\\e", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        again(1, 100, 100, r.sub_type);
        const int effects_before = effect_alloc_slot();
        effect_list[effects_before].kind = 0;
        const char* text = cast(r.keys);
        if (r.no_text) {
            EXPECT_EQ(text, nullptr);
        } else {
            EXPECT_STREQ(text, "");
        }
        EXPECT_EQ(player->command_energy, 0);
        EXPECT_EQ(player->mana_now, 100);
        EXPECT_EQ(player->unspent_exp, 0);
        EXPECT_EQ(player->spell_state[0] & SPELL_STATE_CAST, 0);
        EXPECT_EQ(effect_alloc_slot(), effects_before) << "the effect table is unchanged";
    }
}

TEST_F(CastFrame, ABookOfUnreachedSpellsSaysSo) {
    again(1, 100, 10, 1);  // the second book starts at level 18
    int chosen = 0;
    EXPECT_STREQ(cast("a", &chosen), "");
    EXPECT_TRUE(said("You don't know any spells in that magic book."));
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(CastFrame, KilledByHisOwnCastStopsThere) {
    // A case whose cast kills the caster: the turn is spent, nothing more.
    realm_spell_cases[2] = [](int mode, int, spell_cast_context&) -> const char* {
        if (mode == SPELL_MODE_CAST) damage_player(1000, "It hurts!", "a test");
        return "";
    };
    again(2, 100, 100, 0);
    player->hp_now = 10;
    player->mana_now = 1;
    cast("aa y");
    EXPECT_EQ(player->dead, 1);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(player->unspent_exp, 0);
    EXPECT_EQ(player->mana_now, 1);
    EXPECT_FALSE(said("You faint from the effort!"));
}

TEST_F(CastFrame, TheBookIsReadOnceAndNeverAgain) {
    // A cast that destroys the book it came from still finishes.
    realm_spell_cases[2] = [](int mode, int, spell_cast_context&) -> const char* {
        if (mode == SPELL_MODE_CAST) clear_object_entry(&inventory[0]);
        return "";
    };
    again(2, 100, 100, 0);
    EXPECT_STREQ(cast("aa"), "");
    EXPECT_EQ(inventory[0].k_idx, 0);
    EXPECT_EQ(player->mana_now, 98);
    EXPECT_EQ(player->unspent_exp, 1);
}
