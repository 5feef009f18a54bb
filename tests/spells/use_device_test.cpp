// Using staffs, aiming wands, zapping rods and activating worn objects: the
// refusals, the roll, charges and recharge times, identification by use.
#include "use_fixture.h"

#include "objects/item_prompt.h"
#include "objects/object_names.h"

namespace {

// Drives use_device() and activate_command() with queued keys and checks the messages, the energy
// spent, the charges or recharge time, and what the character learns. Both fixtures set a device
// ability of 200 so that rolls succeed, and tests about failure lower it again. An object goes
// into the global inventory first, then its keys are queued, then the command runs. Awareness and
// use are remembered per kind in the global kind table, so has_memory() works with the test's own
// copy of an object as well as with the slot. Loops over rows must therefore clear whatever an
// earlier row left behind.
class UseDeviceTest : public use_test {
protected:
    void SetUp() override {
        use_test::SetUp();
        set_option(option_id::show_flavors, false);
        // Every roll succeeds, also after a recalculation.
        skill(SKILL_MAGICAL_DEVICE, 100);
        player->ability_device = 200;
    }
    // Both values go to 0: the ability is what a test sees at once, and the skill keeps a
    // recalculation from raising it again.
    static void no_device_skill() {
        skill(SKILL_MAGICAL_DEVICE, 0);
        player->ability_device = 0;
    }
    // Clears the whole inventory array, worn slots included, but resets only pack_count. With
    // something worn, worn_count would no longer match.
    static void empty_pack() {
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
    }
};

TEST_F(UseDeviceTest, ThePromptTextsByTypeAndKeySet) {
    struct row {
        int type;
        bool rogue;
        const char* nothing;
    };
    // Staffs read the same in both key sets, while wands and rods swap "aim" and "zap" under the
    // roguelike keys. Type 0 asks for a device of no particular type.
    for (const row r : {row{55, false, "You have no staff to use."}, row{65, false, "You have no wand to aim."},
                        row{65, true, "You have no wand to zap."}, row{66, false, "You have no rod to zap."},
                        row{66, true, "You have no rod to aim."}, row{0, false, "You have no magical device to use."}}) {
        SCOPED_TRACE(r.nothing);
        set_option(option_id::rogue_like_commands, r.rogue);
        use_device(r.type);
        EXPECT_EQ(last_message(), r.nothing);
        EXPECT_EQ(player->command_energy, 0);
    }
    // 70 is the scroll type that use_object() takes, so this command must report it instead of
    // prompting.
    use_device(70);
    EXPECT_EQ(last_message(), "Unknown object type in \"use_device()\".");
}

TEST_F(UseDeviceTest, AnUnknownWandRunsEmptyThenIsRefused) {
    object_entry wand = make(65, 14);
    wand.pval1 = 1;
    const int slot = carry(wand);
    ASSERT_FALSE(object_is_known(inventory[slot]));

    // The last charge: the kind is learnt, the count of charges is not told.
    keys("a6");
    // The first key picks the pack slot, the 6 answers the direction prompt.
    use_device(65);
    EXPECT_EQ(inventory[slot].pval1, 0);
    EXPECT_EQ(count_said("charge"), 0);
    EXPECT_EQ(player->command_energy, 100);

    // Found empty on a successful roll: marked, the turn spent.
    keys("a");
    // Only the slot key is queued, since an empty wand never gets as far as asking for a
    // direction.
    use_device(65);
    EXPECT_EQ(last_message(), "The wand has no charges left.");
    EXPECT_TRUE(inventory[slot].knowledge & object_knowledge.empty);
    EXPECT_EQ(player->command_energy, 100);

    // Known to be empty: refused before the roll, free.
    player->command_energy = 0;
    keys("a");
    use_device(65);
    EXPECT_EQ(last_message(), "Your wand has no charges left.");
    // The energy was cleared before this use, so the 100 of the previous turn can't be mistaken
    // for a cost here.
    EXPECT_EQ(player->command_energy, 0);

    // An identified wand at 0 charges is refused at once.
    empty_pack();
    // The next refusal has the same text as the last one, so the old message must go or the check
    // would pass on it.
    set_up_message_log();
    object_entry known = make(65, 14);
    known.pval1 = 0;
    // Being identified is enough for the early refusal: this fresh wand never got the empty mark
    // that the first one earned by a wasted turn.
    set_object_identified(&known);
    carry(known);
    keys("a");
    use_device(65);
    EXPECT_EQ(last_message(), "Your wand has no charges left.");
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(UseDeviceTest, AChargedUseTellsTheChargesOfAKnownWand) {
    object_entry wand = make(65, 14);
    wand.pval1 = 3;
    // The count of charges is told only for a known object, so awareness of the kind alone would
    // not bring the message below.
    set_object_identified(&wand);
    set_aware(wand, true);
    const int slot = carry(wand);
    keys("a6");  // aware: the row asks for the direction
    use_device(65);
    EXPECT_EQ(inventory[slot].pval1, 2);
    EXPECT_EQ(last_message(), "You have 2 charges remaining.");
    // The fixture starts this at -1, so the value can only come from this use.
    EXPECT_EQ(effect_source_code, SKILL_MAGICAL_DEVICE);
    EXPECT_TRUE(heard(156));
    EXPECT_TRUE(has_memory(wand, object_memory.tried));
    EXPECT_TRUE(has_memory(wand, object_memory.used));
}

TEST_F(UseDeviceTest, RodStacksRechargeAndRefuseWhileNoRodIsFree) {
    object_entry rod = make(66, 4, 3);
    // This writes into the shared kind table, and the fixture's TearDown puts the loaded kinds
    // back.
    kind_of(rod).pval = 10;
    set_aware(rod, true);
    struct row {
        int quantity, pval1, timeout;
        bool zaps;
        int after;
        const char* refusal;
    };
    // pval1 is the recharge time of the whole stack and the kind's pval that of one rod. A zap
    // needs timeout + 10 to fit in pval1: with three rods 20 + 10 = 30 passes and 21 + 10 = 31 is
    // refused. A timeout of -5 counts as 0, so the zap leaves 10 and not 5. The last row ends
    // exactly on 32767, the most an int16_t holds.
    for (const row r : {row{3, 30, 20, true, 30, nullptr}, row{3, 30, 21, false, 21, "The rods are all still charging."},
                        row{1, 10, 1, false, 1, "The rod is still charging."}, row{1, 10, 0, true, 10, nullptr},
                        row{1, 10, -5, true, 10, nullptr}, row{3, 32767, 32757, true, 32767, nullptr}}) {
        SCOPED_TRACE(testing::Message() << r.quantity << " rods, pval1 " << r.pval1 << ", timeout " << r.timeout);
        empty_pack();
        rod.quantity = static_cast<uint8_t>(r.quantity);
        rod.pval1 = static_cast<int16_t>(r.pval1);
        rod.timeout = static_cast<int16_t>(r.timeout);
        const int slot = carry(rod);
        player->command_energy = 0;
        keys("a");
        use_device(66);
        EXPECT_EQ(inventory[slot].timeout, r.after);
        EXPECT_EQ(player->command_energy, r.zaps ? 100 : 0);
        if (r.refusal) {
            EXPECT_EQ(last_message(), r.refusal);
        }
    }
}

TEST_F(UseDeviceTest, AFailedRollSpendsTheTurnButNoCharge) {
    object_entry wand = make(65, 14);
    // With ability 0 the chance is 0 - 50 + 20, below zero, so the roll can't succeed and the "no
    // idea" message follows the plain one.
    kind_of(wand).level = 50;
    set_aware(wand, true);
    const int slot = carry(wand);
    const int charges = inventory[slot].pval1;
    no_device_skill();
    keys("a");
    use_device(65);
    EXPECT_TRUE(said("You failed to use the wand properly."));
    EXPECT_EQ(last_message(), "You have no idea how to get the wand to work.");
    EXPECT_EQ(inventory[slot].pval1, charges);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_FALSE(has_memory(wand, object_memory.tried));

    // A chance above 0: only the first message.
    player->ability_device = 40;  // 40 - 50 + 20: 10 percent
    for (int i = 0; i < 40; i++) {
        // A fresh log for each try, so that said() can't find a failure from an earlier one.
        set_up_message_log();
        keys("a6");
        use_device(65);
        if (!said("You failed")) continue;
        EXPECT_EQ(last_message(), "You failed to use the wand properly.");
        return;
    }
    ADD_FAILURE() << "no failure in 40 tries at 10 percent";
}

TEST_F(UseDeviceTest, TheSummoningRodsFailedRollCallsAMonsterAndTeachesTheRod) {
    object_entry rod = make(66, 17);
    kind_of(rod).level = 100;
    const int slot = carry(rod);
    no_device_skill();
    keys("a");
    use_device(66);
    EXPECT_TRUE(said("A new opponent appears!"));
    // The monster comes from the race the fixture adds for dungeon level 5; without a race to
    // pick, nothing could appear.
    EXPECT_EQ(monster_count, 1);
    EXPECT_TRUE(has_memory(rod, object_memory.aware));
    EXPECT_TRUE(said("You realize that you are using a Rod of Fetching."));
    // The failed roll still starts the recharge, from 0 to the full time of one rod.
    EXPECT_EQ(inventory[slot].timeout, kind_of(rod).pval);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(UseDeviceTest, ACancelledDirectionCostsNothing) {
    const int slot = carry(make(65, 14));
    const int charges = inventory[slot].pval1;
    // Escape answers the direction prompt. The wand is unknown, and backing out must not reveal
    // that it is one that needs aiming.
    keys("a\\e");
    use_device(65);
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(inventory[slot].pval1, charges);
    EXPECT_FALSE(has_memory(inventory[slot], object_memory.tried));
    EXPECT_FALSE(has_memory(inventory[slot], object_memory.aware));
}

TEST_F(UseDeviceTest, ExperienceForTheFirstIdentification) {
    struct row {
        int level;
        bool sensed;
        int32_t experience;
        const char* text;
    };
    // The amounts fit a quarter of the squared level for an unsensed wand, 30 x 30 / 4 = 225 and 2
    // x 2 / 4 = 1, and a quarter of the level for a sensed one, 30 / 4 = 7 and 7 / 4 = 1, both
    // rounded down. A sensed wand gains its points without the second sentence.
    for (const row r : {row{30, false, 225, "You realize that you are using a Wand of Acid Lance.  Your experience rises."},
                        row{30, true, 7, "You realize that you are using a Wand of Acid Lance."},
                        row{2, false, 1, "You realize that you are using a Wand of Acid Lance.  Your experience rises."},
                        row{7, true, 1, "You realize that you are using a Wand of Acid Lance."}}) {
        SCOPED_TRACE(testing::Message() << "level " << r.level << (r.sensed ? " sensed" : ""));
        // Forgets what the previous row taught, or this would be no first identification. It must
        // come before the level is set below, which it would overwrite.
        restore_content();
        empty_pack();
        object_entry wand = make(65, 15);
        kind_of(wand).level = static_cast<uint8_t>(r.level);
        if (r.sensed) {
            wand.knowledge |= object_knowledge.sensed;
            wand.feeling = object_feeling.average;
        }
        carry(wand);
        player->unspent_exp = 0;
        keys("a6");
        use_device(65);
        EXPECT_TRUE(said(r.text));
        EXPECT_EQ(player->unspent_exp, r.experience);
        EXPECT_TRUE(has_memory(wand, object_memory.used));
    }
}

class ActivateTest : public use_test {
protected:
    void SetUp() override {
        use_test::SetUp();
        player->ability_device = 200;
    }
    // Takes a copy, identifies it and puts it straight into the slot, without the wield command.
    // worn_count rises only if the slot was empty, so replacing an object keeps it right. Tests
    // change the worn object through the returned reference, since their own copy is no longer
    // connected to it.
    static object_entry& wear_at(int slot, object_entry o) {
        set_object_identified(&o);
        object_entry& s = inventory[static_cast<size_t>(slot)];
        if (!s.k_idx) player->worn_count++;
        s = o;
        return s;
    }
};

TEST_F(ActivateTest, WhatCanBeActivated) {
    object_entry o = make(39, 2);
    o.activation = 3;
    EXPECT_FALSE(activatable_tester(o)) << "not known";
    set_object_identified(&o);
    EXPECT_TRUE(activatable_tester(o));
    // The checks build on each other, one change at a time: the curse blocks an ordinary object,
    // being an artifact outweighs the curse, and without an activation nothing else matters.
    o.flags3 |= object_flags3.LIGHT_CURSE;
    EXPECT_FALSE(activatable_tester(o)) << "light-cursed";
    o.artifact_idx = 1;
    EXPECT_TRUE(activatable_tester(o)) << "a cursed artifact still activates";
    o.activation = 0;
    EXPECT_FALSE(activatable_tester(o));

    // The object above was never worn, so the command finds nothing to offer.
    activate_command();
    EXPECT_EQ(last_message(), "You have nothing to activate.");
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(ActivateTest, NoIdeaHowSpendsTheTurn) {
    object_entry o = make(45, 1);
    o.activation = 3;
    kind_of(o).level = 100;
    object_entry& worn = wear_at(inventory_slot.left_ring, o);
    char name[160];
    // The message must contain the name exactly as the formatter gives it for the worn ring, so it
    // is built here and not spelled out.
    format_object_name(name, sizeof name, &worn, 0, 2);
    player->ability_device = 0;
    keys("c");
    activate_command();
    EXPECT_EQ(last_message(), std::string("You have no idea how to get the ") + name + " to work.");
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(ActivateTest, TheOneRingPunishesAFailureAndAnActivationWhileCharging) {
    for (const bool charging : {false, true}) {
        SCOPED_TRACE(charging ? "charging" : "failed roll");
        set_up_message_log();
        object_entry ring = make(45, 47);
        ring.artifact_idx = 5;
        ring.activation = 14;
        ring.timeout = charging ? 40 : 0;
        wear_at(inventory_slot.left_ring, ring);
        // Current and maximum start equal at 68, so any fall shows as a value below 68 and the two
        // can be compared after each try.
        for (int s = 0; s < STAT_COUNT; s++) player->stat_now[s] = player->stat_perm[s] = 18 + 50;
        // Level 100, not eased: 90 gives 10 percent, 200 every roll.
        player->ability_device = charging ? 200 : 90;
        // A failure only draws the stats 1 in 3: seek a seed where one falls.
        bool lowered = false;
        for (int tries = 0; tries < 20 && !lowered; tries++) {
            keys("c");
            activate_command();
            EXPECT_EQ(player->command_energy, 100);
            for (int s = 0; s < STAT_COUNT; s++) {
                EXPECT_EQ(player->stat_now[s], player->stat_perm[s]) << "the maximum falls with the stat";
                lowered = lowered || player->stat_now[s] < 68;
            }
            // While charging, one activation is enough: the roll succeeds and the punishment
            // lowers every stat, which the last check of this test relies on.
            if (charging) break;
        }
        EXPECT_TRUE(lowered);
        EXPECT_TRUE(said(charging ? "The One Ring turns on you!" : "The One Ring jerks angrily!"));
        EXPECT_TRUE(said("You are surrounded by a malignant aura!"));
        EXPECT_FALSE(said("You failed to activate it properly."));
        for (int s = 0; charging && s < STAT_COUNT; s++) EXPECT_LE(player->stat_now[s], 68 - 20) << "2 to 4 steps each";
    }
}

TEST_F(ActivateTest, ChargingWhinesForFreeAndReadyActivates) {
    object_entry o = make(39, 2);
    o.activation = 3;
    o.timeout = 5;
    object_entry& worn = wear_at(inventory_slot.light, o);
    keys("f");
    activate_command();
    EXPECT_EQ(last_message(), "It whines, glows and fades...");
    EXPECT_EQ(player->command_energy, 0);

    // Written through the reference into the slot; changing the local object would leave the worn
    // one charging.
    worn.timeout = 0;
    keys("f");
    activate_command();
    EXPECT_TRUE(said("You activate it..."));
    EXPECT_TRUE(heard(30));
    EXPECT_EQ(effect_source_code, SKILL_MAGICAL_DEVICE);
    EXPECT_EQ(player->command_energy, 100);
}

TEST_F(ActivateTest, TheThrowingActivationUsesOneItemUp) {
    object_entry spears = make(23, 4, 3);
    spears.activation = 86;
    wear_at(inventory_slot.quiver_first, spears);
    keys("1");
    activate_command();
    // Three spears less the one thrown. The rest stay in the quiver slot.
    EXPECT_EQ(inventory[static_cast<size_t>(inventory_slot.quiver_first)].quantity, 2);
}

TEST_F(ActivateTest, LearningMoreByActivatingNamesWhatWasLearnt) {
    skill(SKILL_PERCEPTION, 100);
    skill(SKILL_MAGICAL_DEVICE, 100);
    struct row {
        int slot, type, sub_type, artifact;
        const char* text;  // null: the artifact's base name
    };
    for (const row r : {row{inventory_slot.light, 39, 2, 1, nullptr},
                        row{inventory_slot.body, 38, 1, 0, "You feel you know more about Inkscale Armour."},
                        row{inventory_slot.left_ring, 45, 0, 0, "You feel you know more about rings of the Gnawing."},
                        row{inventory_slot.weapon, 23, 4, 0, "You feel you know more about this object."}}) {
        SCOPED_TRACE(testing::Message() << r.type << ":" << r.sub_type);
        // Empties every slot together with worn_count, so that wear_at() counts the next object
        // from 0. The kinds need no restoring, as each row uses a different one.
        for (object_entry& o : inventory) o = object_entry{};
        player->worn_count = 0;
        object_entry o = make(r.type, r.sub_type);
        o.activation = 3;
        o.artifact_idx = static_cast<uint8_t>(r.artifact);
        set_aware(o, true);
        object_entry& worn = wear_at(r.slot, o);
        std::string text = r.text ? r.text : "";
        if (!r.text) {
            char name[160];
            format_object_name(name, sizeof name, &worn, 0, 0);
            text = std::string("You feel you know more about the ") + name + ".";
        }
        const char label = slot_label(r.slot);
        // Learning is left to chance, so the activation is repeated up to 200 times. Stopping at
        // the first success keeps the message about it the last one in the log.
        for (int tries = 0; tries < 200 && !has_memory(o, object_memory.effect_known); tries++) {
            // Each activation may start a recharge, and a charging object would only whine on the
            // next try.
            worn.timeout = 0;
            keys(std::string(1, label));
            activate_command();
        }
        ASSERT_TRUE(has_memory(o, object_memory.effect_known));
        EXPECT_EQ(last_message(), text);
    }
}

}  // namespace
