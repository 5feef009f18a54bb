// Item sets: completing, granting twice, taking a piece off, and the pieces
// that add to a second pval.

#include "objects/item_sets.h"

#include <gtest/gtest.h>

#include "objects/creation.h"
#include "creation_fixture.h"

namespace {

// Builds a small world of two kinds and four artifacts, wears the artifacts in inventory slots and
// checks how set bonuses come and go. Two of the tests wear pieces first, then grant bonuses,
// either for one set with grant_set_bonuses or for whatever is worn with refresh_worn_sets, and
// read the result from the worn objects. Inventory, artifact_list and the message log are shared
// global state, so SetUp and TearDown clear the slots.
class ItemSetTest : public creation_test {
protected:
    content_fixture content{8, 200};
    void SetUp() override {
        creation_test::SetUp();
        // Worn pieces are read from the global inventory, so a leftover from another test could
        // complete a set.
        for (auto& slot : inventory) clear_object_entry(&slot);
        content.kind(1, "& Cesti~", tval.gloves, 5);
        content.kind(2, "& Dagger~", tval.sword, 4);
        artifact_record& glove = content.artifact(99, "of Leaping Flame", tval.gloves, 5);
        glove.dice_count = 1;
        glove.dice_sides = 6;
        glove.to_armor = 4;
        artifact_record& dagger = content.artifact(79, "'Ember'", tval.sword, 4);
        dagger.dice_count = 1;
        dagger.dice_sides = 4;
        dagger.to_skill = 8;
        dagger.to_deadliness = 6;
        // The helm and the mace both use sword sub-type 4, the one sword kind made above; the
        // tests choose the slot themselves.
        artifact_record& helm = content.artifact(6, "of Holy Fire", tval.sword, 4);
        helm.pval1 = 1;
        helm.pval1_flags = object_pval_flags.WIS;
        artifact_record& mace = content.artifact(162, "of Wrath", tval.sword, 4);
        mace.pval1 = 2;
        mace.pval1_flags = object_pval_flags.INFRA;
        mace.pval3 = 3;
        mace.pval3_flags = object_pval_flags.LIGHT;
        mace.dice_count = 2;
        mace.dice_sides = 5;
        // Runs once the artifact records are filled; the first test checks the set number left in
        // each piece's item_set.
        fill_artifact_item_sets();
    }
    void TearDown() override {
        for (auto& slot : inventory) clear_object_entry(&slot);
        creation_test::TearDown();
    }
    // ASSERT_EQ leaves only this helper when it fails, so the calling test still goes on.
    static void wear(int slot, int artifact) { ASSERT_EQ(fill_object_from_artifact(&inventory[slot], artifact), 1); }
    static int messages_with(const std::string& text) {
        int n = 0;
        // Each whole-text match adds 1, so a message that merely contains the text is not counted.
        for (const std::string& m : newest_messages(logged_message_count())) n += m == text;
        return n;
    }
};

TEST_F(ItemSetTest, StartUpMarksEveryPieceOfTheTable) {
    // Starts at 1 because entry 0 is the placeholder named Dummy.
    for (int set = 1; set < ITEM_SET_COUNT; set++) {
        EXPECT_EQ(item_set_table[set].piece_count, 2);
        for (const item_set_piece& p : item_set_table[set].pieces) {
            EXPECT_EQ(artifact_list[p.artifact].item_set, set) << "artifact " << int(p.artifact);
        }
    }
    EXPECT_EQ(artifact_list[2].item_set, 0);
    EXPECT_STREQ(item_set_table[0].name, "Dummy");
    EXPECT_STREQ(item_set_table[1].name, "Fist of Leaping Flame");
    EXPECT_STREQ(item_set_table[8].description, "It is from a group of Elven items once entrusted to Hobbits");
}

TEST_F(ItemSetTest, CompletingGrantingAgainAndTakingAPieceOff) {
    wear(inventory_slot.hands, 99);
    EXPECT_FALSE(set_fully_worn(1));
    wear(inventory_slot.weapon, 79);
    EXPECT_TRUE(set_fully_worn(1));
    EXPECT_FALSE(set_fully_worn(0));

    // Enchanted before the set was complete, and VORPAL of its own.
    inventory[inventory_slot.weapon].to_skill = 15;
    inventory[inventory_slot.hands].flags1 |= object_flags1.VORPAL;

    // The grant has to start from the dagger's artifact record: 8 + 5 = 13, not 15 + 5 = 20.
    grant_set_bonuses(1);
    // References, not copies: the checks after each later call read the slot as it then stands.
    const object_entry& glove = inventory[inventory_slot.hands];
    const object_entry& dagger = inventory[inventory_slot.weapon];
    EXPECT_EQ(glove.dice_count, 2);
    EXPECT_EQ(glove.dice_sides, 6);
    EXPECT_TRUE(glove.flags1 & object_flags1.VORPAL);
    EXPECT_EQ(dagger.to_skill, 8 + 5);  // the enchantment is gone
    EXPECT_EQ(dagger.to_deadliness, 6 + 5);
    EXPECT_EQ(artifact_list[99].set_bonus_on, 1);
    EXPECT_EQ(messages_with("The Fist of Leaping Flame set is complete!"), 1);

    const object_entry glove_before = glove;
    const int logged = logged_message_count();
    // The set is already granted, so a repeat must change no byte and log nothing; a second bonus
    // would take the glove from 2 dice to 3.
    grant_set_bonuses(1);
    EXPECT_EQ(std::memcmp(&glove_before, &glove, sizeof glove), 0);
    EXPECT_EQ(logged_message_count(), logged);

    char buffer[80];
    // Both pieces are still worn here; revoking goes by the set number and restores the artifacts'
    // values, 2 dice back to 1 and 13 back to 8.
    const char* text = revoke_set_bonuses(1, buffer, sizeof buffer);
    EXPECT_EQ(text, buffer);
    EXPECT_STREQ(text, "The Fist of Leaping Flame set is no longer complete.");
    EXPECT_EQ(glove.dice_count, 1);
    EXPECT_FALSE(glove.flags1 & object_flags1.VORPAL);  // its own bit went too
    EXPECT_EQ(dagger.to_skill, 8);
    EXPECT_EQ(dagger.to_deadliness, 6);
    EXPECT_EQ(artifact_list[99].set_bonus_on, 0);
    EXPECT_EQ(artifact_list[79].set_bonus_on, 0);

    // Revoking again still restores the values, but says nothing.
    inventory[inventory_slot.weapon].to_skill = 20;
    EXPECT_STREQ(revoke_set_bonuses(1, buffer, sizeof buffer), "");
    EXPECT_EQ(dagger.to_skill, 8);
}

TEST_F(ItemSetTest, ASecondPvalGainsItsPropertyAndTheThirdStays) {
    wear(inventory_slot.weapon, 162);
    wear(inventory_slot.head, 6);
    refresh_worn_sets();
    const object_entry& mace = inventory[inventory_slot.weapon];
    // pval1 and pval3 are taken by the mace's own properties, so the STR of the set goes to the
    // free second one.
    EXPECT_EQ(mace.pval2, 2);
    EXPECT_EQ(mace.pval2_flags, object_pval_flags.STR);
    EXPECT_EQ(mace.pval1, 2);
    EXPECT_EQ(mace.pval3, 3);
    EXPECT_EQ(mace.pval3_flags, object_pval_flags.LIGHT);
    EXPECT_EQ(mace.dice_sides, 5 + 3);
    EXPECT_TRUE(mace.flags1 & object_flags1.SLAY_EVIL);
    const object_entry& helm = inventory[inventory_slot.head];
    EXPECT_EQ(helm.pval1, 1 + 2);
    EXPECT_TRUE(helm.flags2 & object_flags2.RES_FEAR);
    EXPECT_EQ(messages_with("The Flame of Wrath set is complete!"), 1);
    // A second refresh grants nothing more.
    refresh_worn_sets();
    EXPECT_EQ(messages_with("The Flame of Wrath set is complete!"), 1);
    EXPECT_EQ(mace.pval2, 2);
}

}  // namespace
