// The object commands on fixture characters: the burden screens, wielding
// with its hands, curses and quiver, taking off, dropping, destroying,
// inscribing and refilling.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/quarks.h"
#include "core/random.h"
#include "objects/pack.h"
#include "objects/object_commands.h"
#include "objects/creation.h"
#include "objects/object_prices.h"
#include "objects/tval_descriptions.h"
#include "pack_fixture.h"
#include "player/skills.h"

namespace {

// Runs each command function directly on the fixture's character, with its answers queued as keys
// beforehand. What happened is then read from four places: the inventory slots, the message log,
// the energy spent and the screen dumps. Slots 0 to 22 are the pack and worn objects start at slot
// 24, which carries the equipment label a, so a label letter is the slot number less 24.
class ObjectCommandsTest : public pack_test {
protected:
    std::string dump_path;
    void SetUp() override {
        pack_test::SetUp();
        dump_path = test_temp_dir() + "object-commands-dump.txt";
        // A file left by an earlier test would otherwise answer for a dump that was never made.
        std::remove(dump_path.c_str());
        headless_set_screen_file(dump_path, false);
        set_option(option_id::always_show_list, false);
        player->command_energy = 0;
    }
    void TearDown() override {
        headless_set_screen_file("", false);
        pack_test::TearDown();
    }
    std::string dumped() {
        std::ifstream f(dump_path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    object_entry sword() { return known(tval.sword, 4); }
    // Works on a copy and sets only the knowledge bit, so the object counts as known to be cursed
    // without a curse flag being added to flags3.
    object_entry cursed(object_entry o) {
        o.knowledge |= object_knowledge.cursed;
        return o;
    }
    // The energy is cleared before the command, so afterwards it holds the cost of this command
    // alone. The message log is not cleared: a test that looks for a text an earlier command may
    // have logged has to call set_up_message_log first.
    void run(void (*command)(), const std::string& script, int key) {
        keys(script);
        player->current_command = static_cast<int16_t>(key);
        player->command_energy = 0;
        command();
    }
};

TEST_F(ObjectCommandsTest, BurdenScreenQueuesTheNextKey) {
    place(0, known(tval.food, 32, 4));
    player->stat_table_index[STAT_STR] = 10;  // carry entry 15
    keys("{dump}w");
    inventory_command();
    const std::string screen = dumped();
    // The weight is kept in tenths of a pound. With entry 15 the capacity is 150 lb, or 1500
    // tenths, so the percentage is weight x 100 / 1500, which is weight / 15. A weight of 60 would
    // print as 6.0 lb and 4%.
    char expected[96];
    std::snprintf(expected, sizeof expected, "(Inventory) burden %d.%d lb (%d%% of capacity). Command:",
                  player->carried_weight / 10, player->carried_weight % 10, player->carried_weight / 15);
    EXPECT_NE(screen.find(expected), std::string::npos) << screen;
    EXPECT_NE(screen.find("a) 4 Trail Rations"), std::string::npos) << screen;
    // The key typed at the screen is only stored here and not carried out. The list is marked as
    // still shown, in mode 2 for the pack, and looking costs no energy.
    EXPECT_EQ(player->queued_command, 'w');
    EXPECT_EQ(player->item_list_shown, 1);
    EXPECT_EQ(player->item_list_mode, 2);
    EXPECT_EQ(player->command_energy, 0);
    // Escape queues nothing; the equipment screen says so in kilograms.
    player->queued_command = 0;
    player->item_list_shown = 0;
    set_option(option_id::use_metric, true);
    // With the old dump gone, the texts found next can only come from the equipment screen.
    std::remove(dump_path.c_str());
    keys("{dump}\\e");
    equipment_command();
    EXPECT_NE(dumped().find("(Equipment) burden "), std::string::npos);
    EXPECT_NE(dumped().find(" kg ("), std::string::npos);
    EXPECT_EQ(player->queued_command, 0);
    EXPECT_EQ(player->item_list_mode, 1);
}

TEST_F(ObjectCommandsTest, SecondIdenticalSwordAsksForTheHand) {
    player->stat_table_index[STAT_STR] = 30;  // a limit of 350
    // Slots 24 and 32 are the two hands, with labels a and i. The sword in hand and the one in the
    // pack are identical, so the command cannot tell by itself whether to replace the first or
    // fill the second.
    place(24, sword());
    place(0, sword());
    run(wield_command, "a{dump}i", 'w');
    EXPECT_NE(dumped().find("Use which slot (a or i)?"), std::string::npos) << dumped();
    // The answer i sends the sword to slot 32, while the one in slot 24 stays.
    EXPECT_EQ(inventory[32].tval, tval.sword);
    EXPECT_EQ(inventory[24].tval, tval.sword);
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(logged("Your secondary weapon is a Short Sword"));
    EXPECT_EQ(player->pack_count, 0);
    EXPECT_EQ(player->worn_count, 2);

    // Too heavy for either hand: both come off, or nothing happens.
    for (object_entry& o : inventory) clear_object_entry(&o);
    player->stat_table_index[STAT_STR] = 0;  // a limit of 15
    place(24, sword());
    place(32, known(tval.hafted, 4));
    place(0, sword());
    set_up_message_log();
    // The key a picks the sword and n declines, which must leave the pack untouched and cost
    // nothing.
    run(wield_command, "an", 'w');
    EXPECT_TRUE(logged("This weapon is too heavy to wield with either of your existing weapons."));
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(inventory[0].tval, tval.sword);
    run(wield_command, "ay", 'w');
    EXPECT_EQ(player->command_energy, 100);
    // After the yes the new sword is in slot 24 and the other hand is empty. The old sword and the
    // hafted weapon differ in type, so they take two pack slots.
    EXPECT_EQ(inventory[24].tval, tval.sword);
    EXPECT_EQ(inventory[32].k_idx, 0);
    EXPECT_EQ(player->pack_count, 2);
    // Moving objects between hands and pack must keep the running weight total equal to the sum
    // over the slots.
    EXPECT_EQ(player->carried_weight, slot_weight_sum());
}

TEST_F(ObjectCommandsTest, TwoHandedWeaponAndCursedHand) {
    place(24, sword());
    place(32, sword());
    // Sub-type 13 is the Two-handed Sword of the message below, and the number tells it from the
    // Short Swords of sub-type 4 when the slots are checked.
    place(0, known(tval.sword, 13));
    // Both hands are full, so the question names both weapons. Answering n leaves the big sword in
    // pack slot 0 at no cost.
    run(wield_command, "a{dump}n", 'w');
    EXPECT_NE(dumped().find("This weapon requires two hands.  Replace both your existing weapons?"), std::string::npos);
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(inventory[0].sval, 13);
    run(wield_command, "ay", 'w');
    EXPECT_EQ(inventory[24].sval, 13);
    // The second hand has to end up empty, since the new weapon occupies only slot 24 but needs
    // both.
    EXPECT_EQ(inventory[32].k_idx, 0);
    // The two swords that came off share one stack.
    EXPECT_EQ(player->pack_count, 1);
    EXPECT_EQ(inventory[0].quantity, 2);
    EXPECT_TRUE(logged("You are wielding a Two-handed Sword"));

    // A known-cursed weapon in the hand blocks, at no cost.
    for (object_entry& o : inventory) clear_object_entry(&o);
    place(24, cursed(sword()));
    place(0, known(tval.hafted, 4));
    set_up_message_log();
    run(wield_command, "a", 'w');
    EXPECT_TRUE(logged("The Short Sword you are attacking monsters with appears to be cursed."));
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(inventory[0].tval, tval.hafted);
    // Taking it off and dropping it are refused too.
    set_up_message_log();
    run(take_off_command, "a", 't');
    EXPECT_TRUE(logged("Hmmm, it seems to be cursed."));
    // The refused attempt still teaches something: the object is now felt to be cursed and marked
    // as sensed, although no energy was spent.
    EXPECT_EQ(inventory[24].feeling, object_feeling.cursed);
    EXPECT_TRUE(inventory[24].knowledge & object_knowledge.sensed);
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(ObjectCommandsTest, HiddenCurseOutcomes) {
    // Quick mode is switched off before the loop, so that the draws can follow the table seeded
    // for each round.
    rng_quick_mode = 0;
    // A cursed version comes from a cursed ego, or from the chance of the
    // depth objects are made for (as on level 30) when the armour bonus falls.
    const int16_t saved_depth = object_depth;
    object_depth = 30;
    player->deepest_level = 30;
    // With no skill the change is never noticed: it is worn, changed.
    int changed_worn = 0, saved = 0;
    // Which outcome comes up depends on the draws, so up to 40 seeds are tried and the loop ends
    // early once both have been seen. Odd seeds run with all skills at 0 and even ones at 100,
    // which gives each kind of character up to 20 tries.
    for (uint32_t seed = 1; seed <= 40 && (!changed_worn || !saved); seed++) {
        for (object_entry& o : inventory) clear_object_entry(&o);
        set_up_message_log();
        object_entry o = known(tval.soft_armor, 2);
        o.flags3 |= object_flags3.HIDDEN_CURSE;
        place(0, o);
        const bool skilled = seed % 2 == 0;
        for (skill_state& s : player->skills) s.cur = skilled ? 100 : 0;
        rng_seed_table(seed);
        run(wield_command, "a", 'w');
        EXPECT_EQ(player->command_energy, 100);
        // Slot 30 is the body armour slot. If it is empty the armour was saved from being worn and
        // is looked for in pack slot 0.
        const bool worn = inventory[30].k_idx != 0;
        const object_entry& now = worn ? inventory[30] : inventory[0];
        // The hidden curse is used up by the first attempt, whatever came of it, so it cannot
        // strike again.
        EXPECT_EQ(now.flags3 & object_flags3.HIDDEN_CURSE, 0u);
        if (!logged("changes horribly") && !logged("Foul curses")) continue;  // no cursed version came
        if (logged("NO!  As you put on the ")) {
            EXPECT_TRUE(worn);
            changed_worn++;
        }
        if (logged("Foul curses reveal themselves!  You have saved yourself just in time!")) {
            // Only the skilled rounds may end in a rescue. The opposite is not demanded, since a
            // skilled character may still put the changed armour on.
            EXPECT_TRUE(skilled);
            EXPECT_FALSE(worn);
            EXPECT_TRUE(logged("You have NOT put on the "));
            saved++;
        }
    }
    // The depth is a global that later tests share. The checks in the loop are EXPECTs, which do
    // not leave the function, so this line is reached even after a failure.
    object_depth = saved_depth;
    EXPECT_GT(changed_worn, 0);
    EXPECT_GT(saved, 0);
}

TEST_F(ObjectCommandsTest, QuiverRefusalsCostNothing) {
    for (int s = 0; s < 22; s++) {
        object_entry f = known(tval.food, 32);
        // A different inscription on each ration keeps the 22 from merging into one stack.
        f.inscription = intern_quark(std::to_string(s).c_str());
        place(s, f);
    }
    // The 99 arrows in the quiver take up one pack slot. With the 22 rations that makes 23, and
    // the pack is full.
    place(37, known(tval.arrow, 2, 99));
    ASSERT_EQ(player->quiver_pack_slots, 1);
    on_floor(known(tval.arrow, 1, 10));
    // The minus sign turns to the floor, a picks the arrows and 10 is the number taken. The quiver
    // would hold 109 missiles and need a second pack slot, which is not there.
    run(wield_command, "-a10\\r", 'w');
    EXPECT_TRUE(logged("Your quiver needs more backpack space."));
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_NE(grid_pile_top(player->pos_y, player->pos_x), nullptr);
    // With room the arrows are readied in the quiver.
    clear_object_entry(&inventory[21]);
    // The slot was cleared directly, behind the back of the counters, so they are worked out again
    // before the command relies on them.
    recount();
    set_up_message_log();
    run(wield_command, "-a10\\r", 'w');
    EXPECT_TRUE(logged("You have readied 10 "));
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_EQ(grid_pile_top(player->pos_y, player->pos_x), nullptr);
    // 99 + 10 = 109 missiles now take two pack slots. The two kinds of arrow lie in separate
    // quiver slots, and both count as worn.
    EXPECT_EQ(player->quiver_pack_slots, 2);
    EXPECT_EQ(player->worn_count, 2);
}

TEST_F(ObjectCommandsTest, TheFusedRingResists) {
    object_entry ring = cursed(known(tval.ring, 47));
    place(0, ring);
    run(wield_command, "a", 'w');
    EXPECT_TRUE(logged("The ring fuses to your finger!  You feel a terrible power..."));
    // Fusing changes the ring's weight to 100 while it is worn, so the running total has to take
    // in the difference as well.
    EXPECT_EQ(inventory[27].weight, 100);
    EXPECT_EQ(player->carried_weight, slot_weight_sum());
    set_up_message_log();
    run(take_off_command, "b", 't');  // the right hand is slot 27, label d
    run(take_off_command, "d", 't');
    EXPECT_TRUE(logged("The One Ring resists all attempts to remove it!"));
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_NE(inventory[27].k_idx, 0);
    // The pouch never comes off.
    place(36, known(tval.pouch, 0));
    set_up_message_log();
    // Slot 36 is 12 places after slot 24, hence the label m.
    run(take_off_command, "m", 't');
    EXPECT_TRUE(logged("You cannot remove your pouch."));
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(ObjectCommandsTest, DestroyingArtifactsAndBooks) {
    object_entry art{};
    // Takes the first named weapon from artifact 23 onwards instead of a fixed one. The loop goes
    // on while the object has no kind, so an entry that could not be filled in is passed over as
    // well.
    for (int a = 23; a < size_limits.artifacts && art.k_idx == 0; a++) {
        if (artifact_list[a].name && tval_is_weapon(artifact_list[a].tval)) fill_object_from_artifact(&art, a);
    }
    ASSERT_NE(art.k_idx, 0);
    place(0, art);
    set_option(option_id::verify_destroy, true);
    // The question is answered with yes, and the artifact still survives. The attempt costs a full
    // turn and leaves the object marked as indestructible.
    run(destroy_command, "a{dump}y", 'k');
    EXPECT_NE(dumped().find("Really destroy"), std::string::npos);
    EXPECT_TRUE(logged("You cannot destroy"));
    EXPECT_EQ(inventory[0].k_idx, art.k_idx);
    EXPECT_EQ(inventory[0].feeling, object_feeling.indestructible);
    EXPECT_EQ(player->command_energy, 100);

    // A priest destroying a dark book gains quantity x value / 25.
    for (object_entry& o : inventory) clear_object_entry(&o);
    set_option(option_id::verify_destroy, false);
    player->realm = 2;
    object_entry tome = known(tval.dark_book, 1, 3);
    place(0, tome);
    object_entry one = tome;
    one.quantity = 1;
    // Two of the three books are destroyed, and the product is formed before the division. At a
    // price of 40 that gives 80 / 25 = 3, where dividing first would give 2 x 1 = 2.
    const int32_t expected = 2 * object_true_price(one) / 25;
    // With an expected gain of 0 the check below would pass even if nothing were granted.
    ASSERT_GT(expected, 0);
    set_up_message_log();
    run(destroy_command, "a2\\r", 'k');
    EXPECT_TRUE(logged("The Almighty smiles upon you."));
    EXPECT_TRUE(logged("You destroy 2 "));
    EXPECT_EQ(player->unspent_exp, expected);
    EXPECT_EQ(inventory[0].quantity, 1);
    // A fixed price gives nothing.
    inventory[0].knowledge |= object_knowledge.price_fixed;
    // One book is left, so the script gives no number. The experience must stay at the earlier sum
    // while the book is still destroyed.
    run(destroy_command, "a", 'k');
    EXPECT_EQ(player->unspent_exp, expected);
    EXPECT_EQ(inventory[0].k_idx, 0);
    EXPECT_EQ(player->pack_count, 0);

    // A floor pile asks for the next one.
    on_floor(known(tval.food, 32));
    on_floor(known(tval.sword, 4));
    // Two objects lie on the floor and one is destroyed. The repeat count of 2 keeps the command
    // going for the other.
    run(destroy_command, "-a", 'k');
    EXPECT_EQ(player->command_repeats, 2);
    // Cancelling clears the repeat count.
    run(destroy_command, "\\e", 'k');
    EXPECT_EQ(player->command_repeats, 0);
}

TEST_F(ObjectCommandsTest, InscribingAndUninscribing) {
    place(0, known(tval.food, 32, 2));
    // The whole stack of two gets the inscription without any question about a number.
    run(inscribe_command, "a@d1\\r", '{');
    EXPECT_STREQ(quark_text(inventory[0].inscription), "@d1");
    EXPECT_TRUE(logged("Inscribing 2 Trail Rations."));
    // The text prompt must not leave its help topic set once the command has ended.
    EXPECT_EQ(player->help_context, 0);
    run(uninscribe_command, "a", '}');
    EXPECT_EQ(inventory[0].inscription, 0);
    EXPECT_TRUE(logged("Inscription removed."));
    set_up_message_log();
    run(uninscribe_command, "a", '}');
    EXPECT_TRUE(logged("That item had no inscription to remove."));
    // An "uncursed" feeling counts as an inscription.
    inventory[0].feeling = object_feeling.uncursed;
    set_up_message_log();
    run(uninscribe_command, "a", '}');
    EXPECT_TRUE(logged("Inscription removed."));
    EXPECT_EQ(inventory[0].feeling, 0);
    EXPECT_EQ(player->command_energy, 0);
}

TEST_F(ObjectCommandsTest, NoQuarkLeftKeepsTheOldInscription) {
    place(0, known(tval.food, 32, 2));
    inventory[0].inscription = intern_quark("old");
    // Each text has to be new, since only a new one uses up an entry. A result of 0 means the
    // table is full and ends the loop.
    for (int i = 0; intern_quark(("filler " + std::to_string(i)).c_str()) != 0; i++) {
    }
    run(inscribe_command, "anew\\r", '{');
    EXPECT_TRUE(logged("There is no room for another inscription."));
    EXPECT_STREQ(quark_text(inventory[0].inscription), "old");
    // An empty text removes the inscription.
    run(inscribe_command, "a^?^?^?^?\\r", '{');
    EXPECT_EQ(inventory[0].inscription, 0);
    // A full table would make every later test fail to inscribe, so it is built afresh. By now the
    // ration's inscription is 0 and does not refer to an entry that goes away.
    free_quark_table();
    set_up_quark_table();
}

TEST_F(ObjectCommandsTest, StolenObjectsAndHandedObjects) {
    // The verb depends on the amount and the depth: at depth 10, 20 gold is pilfered and 80
    // stolen, while 2000 at depth 1 is purloined. The last text stops after the verb, so that row
    // leaves the rest of the message open.
    struct gold_case {
        int sval, amount, depth;
        const char* text;
    } table[] = {
        {3, 20, 10, "You pilfer 20 gold."},
        {3, 80, 10, "You steal 80 gold."},
        {17, 2000, 1, "You purloin "},
    };
    for (const gold_case& c : table) {
        SCOPED_TRACE(c.text);
        set_up_message_log();
        player->gold = 100;
        player->dungeon_level = static_cast<int16_t>(c.depth);
        object_entry coins = make(tval.gold, c.sval, 1);
        // The value of the coins travels in pval1, and the quantity stays 1. The purse has to grow
        // by exactly this amount from 100.
        coins.pval1 = static_cast<int16_t>(c.amount);
        collect_stolen_object(&coins);
        EXPECT_TRUE(logged(c.text));
        EXPECT_EQ(player->gold, 100 + c.amount);
    }
    // Light enough: into the pack; too heavy for the skill: on the floor.
    set_up_message_log();
    const object_entry ration = known(tval.food, 32);
    collect_stolen_object(&ration);
    EXPECT_TRUE(logged("You burgle a Trail Ration (a)."));
    EXPECT_EQ(inventory[0].k_idx, ration.k_idx);
    object_entry armour = known(tval.hard_armor, 1);
    // 600 tenths of a pound, or 60 lb, puts the armour beyond what can be carried off into the
    // pack.
    armour.weight = 600;
    collect_stolen_object(&armour);
    EXPECT_TRUE(logged("You snatch away "));
    EXPECT_TRUE(logged(" (on the floor)."));
    EXPECT_NE(grid_pile_top(player->pos_y, player->pos_x), nullptr);
    // Handed objects go to the pack with their label.
    set_up_message_log();
    const object_entry sword = known(tval.sword, 4);
    hand_object_to_player(&sword);
    EXPECT_TRUE(logged("You have a Short Sword"));
    // The ration and the sword make two. The armour stayed on the floor and is not counted.
    EXPECT_EQ(player->pack_count, 2);
}

TEST_F(ObjectCommandsTest, ShapeChangedDropsOnlyFromThePack) {
    place(0, known(tval.food, 32));
    place(30, known(tval.soft_armor, 2));
    player->shape = SHAPE_BEAR;
    std::remove(dump_path.c_str());
    run(drop_command, "{dump}\\e", 'd');
    // The range a-a covers just the ration. The worn armour in slot 30 would normally be open to
    // dropping as well, but a changed shape leaves it out of the prompt.
    EXPECT_NE(dumped().find("(Inven: a-a, '.' for 1st item, * to see, ESC) Drop which item?"), std::string::npos) << dumped();
    // Only the weapon, launcher, light and quiver slots come off.
    set_up_message_log();
    // No keys are queued, because the refusal has to come before any prompt. The armour is worn,
    // but its slot is not among those that count here.
    run(take_off_command, "", 't');
    EXPECT_TRUE(logged("You are not wearing anything to take off."));
    player->shape = 0;
}

TEST_F(ObjectCommandsTest, AThirdRingReplacesTheChosenOne) {
    // Slots 26 and 27 are the ring fingers, with labels c and d. Both are taken, so the command
    // has to ask which ring gives way.
    place(26, known(tval.ring, 1));
    place(27, known(tval.ring, 2));
    place(0, known(tval.ring, 3));
    run(wield_command, "a{dump}c", 'w');
    EXPECT_NE(dumped().find("Replace which ring?"), std::string::npos) << dumped();
    // The choice c sends ring 3 to slot 26 and ring 1 back to the pack, so the number of worn
    // objects stays at 2.
    EXPECT_EQ(inventory[26].sval, 3);
    EXPECT_EQ(inventory[27].sval, 2);
    EXPECT_EQ(inventory[0].sval, 1);
    EXPECT_EQ(player->worn_count, 2);
    EXPECT_EQ(player->command_energy, 100);
    // Cancelling the ring choice costs nothing.
    run(wield_command, "a\\e", 'w');
    EXPECT_EQ(player->command_energy, 0);
    EXPECT_EQ(inventory[0].sval, 1);
    // A throwing weapon may go to the hand instead of the quiver.
    place(1, known(tval.sword, 1));
    set_up_message_log();
    // The answer n turns the quiver down, and the weapon lands in the empty hand, slot 24.
    run(wield_command, "b{dump}n", 'w');
    EXPECT_NE(dumped().find("Put this throwing weapon in the quiver?"), std::string::npos);
    EXPECT_EQ(inventory[24].sval, 1);
}

TEST_F(ObjectCommandsTest, LightsThatCannotBeRefilled) {
    struct refusal_case {
        // The pack stays empty for all three rows. Sub-type 2 cannot take fuel at all, while 0 and
        // 1 could but find nothing to use. As the script is empty, each refusal has to come before
        // a prompt, and it costs nothing.
        int sval;
        const char* text;
    } table[] = {{2, "Your light cannot be refilled."}, {0, "You have no extra torches."}, {1, "You have no sources of oil."}};
    for (const refusal_case& c : table) {
        SCOPED_TRACE(c.text);
        set_up_message_log();
        place(29, known(tval.light, c.sval));
        run(refill_command, "", 'F');
        EXPECT_TRUE(logged(c.text));
        EXPECT_EQ(player->command_energy, 0);
    }
}

TEST_F(ObjectCommandsTest, RefillingLights) {
    run(refill_command, "", 'F');
    EXPECT_TRUE(logged("You are not wielding a light."));
    object_entry lantern = known(tval.light, 1);
    lantern.pval1 = 14000;
    place(29, lantern);
    object_entry flasks = known(tval.flask, 0, 2);
    flasks.pval1 = 7500;
    place(0, flasks);
    set_up_message_log();
    // 14000 + 7500 = 21500 is cut to the lamp's limit of 15000. One flask is used up, the surplus
    // is not kept, and the cost is half a turn.
    run(refill_command, "a", 'F');
    EXPECT_TRUE(logged("You fuel your lamp."));
    EXPECT_TRUE(logged("Your lamp is full."));
    EXPECT_EQ(inventory[29].pval1, 15000);
    EXPECT_EQ(inventory[0].quantity, 1);
    EXPECT_EQ(player->command_energy, 50);

    // A lantern from a stack of two gives one lantern's oil.
    for (int s = 0; s < 23; s++) clear_object_entry(&inventory[s]);
    inventory[29].pval1 = 1000;
    object_entry spare = known(tval.light, 1, 2);
    spare.pval1 = 3000;
    place(0, spare);
    // Only one lantern of the two is poured out: 1000 + 3000 = 4000. Fuel is part of what makes
    // two lanterns alike, so the emptied one can no longer share a stack with the full one.
    run(refill_command, "a", 'F');
    EXPECT_EQ(inventory[29].pval1, 4000);
    int full = 0, empty = 0;
    // The search runs over the whole pack, so the test does not depend on which slot each of the
    // two lanterns ends up in.
    for (int s = 0; s < 23; s++) {
        if (inventory[s].tval != tval.light) continue;
        EXPECT_EQ(inventory[s].quantity, 1);
        if (inventory[s].pval1 == 3000) full++;
        if (inventory[s].pval1 == 0) empty++;
    }
    EXPECT_EQ(full, 1);
    EXPECT_EQ(empty, 1);

    // Torches combine up to 5000.
    for (int s = 0; s < 23; s++) clear_object_entry(&inventory[s]);
    object_entry torch = known(tval.light, 0);
    torch.pval1 = 3000;
    place(29, torch);
    place(0, torch);
    set_up_message_log();
    // 3000 + 3000 would be 6000, so the wielded torch stops at 5000. Unlike a lantern, the torch
    // from the pack is used up.
    run(refill_command, "a", 'F');
    EXPECT_TRUE(logged("You combine the torches."));
    EXPECT_TRUE(logged("Your torch is fully fueled."));
    EXPECT_EQ(inventory[29].pval1, 5000);
    EXPECT_EQ(inventory[0].k_idx, 0);
}

TEST_F(ObjectCommandsTest, ExamineShowsTheCategory) {
    place(0, known(tval.food, 32, 2));
    run(examine_command, "a{dump}\\e", 'I');
    const std::string screen = dumped();
    // Two rations are carried, but the heading speaks of a single one.
    EXPECT_NE(screen.find("Item Information:  a Trail Ration"), std::string::npos) << screen;
    const std::string category = tval_description(tval.food);
    // Only the first 30 characters are compared, so that a line break further on in the sentence
    // does not matter.
    EXPECT_NE(screen.find(category.substr(0, 30)), std::string::npos) << screen;
    EXPECT_EQ(player->command_energy, 0);
    // Every type of the catalogue has its sentence.
    for (int t : {1, 2, 3, 5, 6, 7, 10, 16, 17, 18, 20, 21, 22, 23, 25, 26, 27, 30, 31, 32, 33, 34,
                  35, 36, 37, 38, 39, 40, 45, 55, 65, 66, 70, 75, 77, 80, 90, 91, 92, 93, 98, 99, 100}) {
        EXPECT_NE(tval_description(t), nullptr) << t;
    }
    // Type 4 does not appear in the list above, and it has no sentence, so a caller must be ready
    // for a null pointer.
    EXPECT_EQ(tval_description(4), nullptr);
}

}  // namespace
