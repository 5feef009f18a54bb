// The crafting menu: which kinds it offers, how it lays them out, the batch
// limit and its keys.

#include "crafting_fixture.h"

#include "ui/screen.h"
#include "objects/craft_menu.h"
#include "objects/creation.h"

namespace {

// The filter and the batch limit are asked directly, while the menu itself is driven by a key
// script and judged by the screens that script dumps.
class CraftMenuTest : public crafting_test {
protected:
    static void know(int kind) { object_kind_list[kind].memory |= object_memory.aware; }
    static void know_every_kind() {
        for (int k = 1; k < size_limits.object_kinds; k++) know(k);
    }
    // Collects in rising kind number. The menu tests rely on this being the menu's own order when
    // they use a position here as an entry number.
    static std::vector<int> offered(int type, bool use_essences, int limit) {
        std::vector<int> v;
        for (int k = 1; k < size_limits.object_kinds; k++)
            if (craft_kind_offered(k, type, use_essences, limit)) v.push_back(k);
        return v;
    }
};

TEST_F(CraftMenuTest, TheFiltersOfTheMenu) {
    skill(SKILL_MAGICAL_INFUSION, 15);
    const int bow = kind(26, 2), sling = kind(25, 2), crossbow = kind(27, 3);
    const int dominion = kind(45, 47), mire = kind(45, 21), sustenance = kind(40, 1);
    const int blinking = kind(70, 8), distillation = kind(75, 3), quickening = kind(75, 29);
    // The unknown ring, amulet and potion are left out on purpose. Distillation is not made known
    // either, yet its row expects it to be offered.
    for (int k : {bow, sling, crossbow, blinking}) know(k);
    // The Mire's first pair becomes ACID 6 (essence type 0).
    object_kind& m = object_kind_list[mire];
    // Type and count move together so that each pair stays matched. Type 0 is a real essence, so a
    // kind cannot be taken as having no essences just because its first type is 0.
    std::swap(m.essence_type[0], m.essence_type[1]);
    std::swap(m.essence_count[0], m.essence_count[1]);
    ASSERT_EQ(m.essence_type[0], 0);
    // Made known so that its refusal can only come from being an instant artifact.
    object_kind_list[dominion].memory |= object_memory.aware;

    struct row_of_table {
        const char* what;
        int kind, type;
        bool use_essences;
        int limit;
        bool offered;
    };
    // Type 26 takes the tvals 25, 26 and 27, while type 25 takes slings alone. Unknown rings and
    // amulets are offered, but an unknown potion is not. Blinking appears twice with only the
    // limit changed, 100 against 0.
    const row_of_table table[] = {
        {"a bow among launchers", bow, 26, false, 100, true},
        {"a sling among launchers", sling, 26, false, 100, true},
        {"a crossbow among launchers", crossbow, 26, false, 100, true},
        {"a sling is not a bow", sling, 25, false, 100, true},
        {"a bow is not a sling", bow, 25, false, 100, false},
        {"an instant artifact", dominion, 45, false, 100, false},
        {"an unknown ring", kind(45, 3), 45, true, 100, true},
        {"an unknown amulet", sustenance, 40, true, 100, true},
        {"an unknown potion", quickening, 75, true, 100, false},
        {"a known scroll", blinking, 70, true, 100, true},
        {"a known scroll above the limit", blinking, 70, true, 0, false},
        {"the essence potion at Infusion 15", distillation, 75, true, 100, true},
        {"a kind whose first essence is ACID", mire, 45, true, 100, true},
        {"a kind without essences, with essences", kind(70, 0), 70, true, 100, false},
    };
    // Without this the last row could be refused for being unknown instead of for having no
    // essences.
    know(kind(70, 0));
    for (const row_of_table& r : table)
        EXPECT_EQ(craft_kind_offered(r.kind, r.type, r.use_essences, r.limit), r.offered) << r.what;
    // Only the skill changes from the table's row, which pins the threshold between 14 and 15.
    skill(SKILL_MAGICAL_INFUSION, 14);
    EXPECT_FALSE(craft_kind_offered(distillation, 75, true, 100)) << "the essence potion at Infusion 14";
}

TEST_F(CraftMenuTest, TheBatchLimit) {
    // The fixture empties the pouch, so these limits come from skill and kind, not from the
    // essences held.
    skill(SKILL_MAGICAL_INFUSION, 0);
    // Unbinding costs 100: 0 / 10, at least 1.
    EXPECT_EQ(craft_batch_limit(kind(70, 15)), 1);
    // Distillation gives 2, 3 and 4 at skill 0, 50 and 100.
    EXPECT_EQ(craft_batch_limit(kind(75, 3)), 2);
    skill(SKILL_MAGICAL_INFUSION, 50);
    EXPECT_EQ(craft_batch_limit(kind(75, 3)), 3);
    // Blinking costs 15: 35 / max(3, 4) = 8.
    EXPECT_EQ(craft_batch_limit(kind(70, 8)), 8);
    skill(SKILL_MAGICAL_INFUSION, 100);
    EXPECT_EQ(craft_batch_limit(kind(75, 3)), 4);
    // Water costs 5: 70 / 3 = 23, at most 15; rings make one.
    EXPECT_EQ(craft_batch_limit(kind(75, 0)), 15);
    EXPECT_EQ(craft_batch_limit(kind(45, 3)), 1);
}

// Everything known and full skill give the longest lists the filter can produce here, since
// unknown scrolls and potions and a low skill would shorten them.
TEST_F(CraftMenuTest, EveryShippedClassFitsTheScreen) {
    know_every_kind();
    skill(SKILL_MAGICAL_INFUSION, 100);
    struct shipped_class {
        int type;
        bool use_essences;
        int rows;
    };
    static constexpr shipped_class classes[] = {
        {70, true, 50}, {75, true, 50}, {45, true, 25}, {40, true, 25}, {23, false, 25}, {22, false, 25},
        {21, false, 25}, {30, false, 25}, {31, false, 25}, {32, false, 25}, {34, false, 25}, {36, false, 25},
        {37, false, 25}, {26, false, 25}, {16, false, 25}, {17, false, 25}, {18, false, 25},
    };
    for (const shipped_class& c : classes) {
        const size_t n = offered(c.type, c.use_essences, 100).size();
        EXPECT_GT(n, 0u) << c.type;
        // Six rows are kept from the list, which has two columns: 2 * 44 = 88 entries on 50 rows
        // and 2 * 19 = 38 on 25. Both are below the 93 checked next.
        EXPECT_LE(n, static_cast<size_t>(2 * (c.rows - 6))) << c.type;
        EXPECT_LE(n, 93u) << c.type;
    }
}

TEST_F(CraftMenuTest, ScrollsFlowIntoTheSecondColumnOfTheTallScreen) {
    know_every_kind();
    skill(SKILL_MAGICAL_INFUSION, 100);
    const std::vector<int> scrolls = offered(70, true, 100);
    // The left column holds 44 entries, in rows 3 to 46, so entry 44 exists only when there are
    // more than that.
    ASSERT_GT(scrolls.size(), 44u);
    keys("{dump}\\e");
    int type = 70, sub_type = 0;
    EXPECT_EQ(choose_craft_kind(&type, &sub_type, true, 100, "scroll"), 0);
    const std::vector<std::string> d = dumped();
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(rows_of(d[0]).size(), 50u);
    EXPECT_EQ(row(d[0], 2).substr(31), "Lev  Wgt");
    // Entry 44 is the first of the right column: row 3, column 40, label 'S'.
    const std::string right = row(d[0], 3).substr(40);
    char name[80];
    plain_kind_name(name, sizeof name, scrolls[44]);
    char expected[128];
    // Weights are stored in tenths, so 15 prints as "1.5".
    std::snprintf(expected, sizeof expected, "S] %-27s%3d %3d.%d", name, object_kind_list[scrolls[44]].level,
                  object_kind_list[scrolls[44]].weight / 10, object_kind_list[scrolls[44]].weight % 10);
    EXPECT_EQ(right, std::string(expected).substr(0, right.size())) << d[0];
    // Entry 43 sits in row 3 + 43 = 46. Labels run a to z and then A to Z, so 43 - 26 = 17 gives
    // 'R', and the next entry gets 'S'.
    EXPECT_EQ(row(d[0], 46).substr(0, 3), "R] ") << d[0];
    // The screen goes back to 25 rows.
    EXPECT_EQ(terminal_windows[0]->height, 25);
}

TEST_F(CraftMenuTest, TheKeysOfTheMenu) {
    skill(SKILL_MAGICAL_INFUSION, 30);
    skill(SKILL_ALCHEMY, 50);
    // Rings: Drifting (FORCE 2) and Wandering (NEXUS 3); the player holds
    // FORCE only. Nothing selected, '8' selects the last entry and '2' the first.
    hold(8, 2);
    // One Nexus against a cost of three: enough to show up as [1] on the cost line, not enough to
    // make Wandering.
    hold(9, 1);
    const std::vector<int> rings = offered(45, true, 5);
    ASSERT_EQ(rings.size(), 2u);
    ASSERT_EQ(rings[0], kind(45, 1));
    // A dump shows the screen at the wait for the key after it.
    keys("{dump}\\r{dump}~{dump}8{dump}2{dump}8{dump}x{dump}\\r{dump}b\\r");
    int type = 45, sub_type = 0;
    EXPECT_EQ(choose_craft_kind(&type, &sub_type, true, 5, "ring"), 1);
    EXPECT_EQ(type, 45);
    EXPECT_EQ(sub_type, 2);
    const std::vector<std::string> d = dumped();
    // The dumps are counted before d[0] to d[7] are read, as an index past the end would be
    // undefined.
    ASSERT_GE(d.size(), 8u);
    EXPECT_EQ(row(d[0], 0), "What kind of ring? (RET: accept, ESC: cancel, '?': help, '~': inspect)") << d[0];
    EXPECT_EQ(row(d[0], 1), "");
    EXPECT_EQ(row(d[0], 22), "");
    EXPECT_EQ(row(d[0], 23), "");
    EXPECT_NE(row(d[1], 1).find("Please choose an object first."), std::string::npos) << d[1];
    EXPECT_NE(row(d[2], 1).find("Please choose an object first."), std::string::npos) << d[2];
    // '8' with nothing selected: the last entry, Drifting, which the pouch can pay.
    EXPECT_EQ(row(d[3], 1), "");
    EXPECT_NE(row(d[3], 22).find("Cost [available]: Force-2 [2]"), std::string::npos) << d[3];
    // Two Force at a cost of two pay for one ring.
    EXPECT_NE(row(d[3], 23).find("Max quantity: 1"), std::string::npos) << d[3];
    EXPECT_EQ(row(d[3], 23).find("risk"), std::string::npos) << d[3];
    // '2' stays at the end; '8' goes up to Wandering, which needs NEXUS 3.
    EXPECT_EQ(row(d[4], 22), row(d[3], 22));
    EXPECT_NE(row(d[5], 22).find("Cost [available]: Nexus-3 [1]"), std::string::npos) << d[5];
    EXPECT_NE(row(d[6], 1).find("Please type an index to choose an object, RETURN to accept, or ESC to cancel."),
              std::string::npos)
        << d[6];
    EXPECT_NE(row(d[7], 1).find("You don't have enough essences to make this object."), std::string::npos) << d[7];
}

TEST_F(CraftMenuTest, AKindThePouchCannotPayIsRefused) {
    skill(SKILL_MAGICAL_INFUSION, 30);
    hold(8, 2);
    // 'a' selects Wandering at once. The refused Return leaves the menu open, so '~' still
    // inspects it, and only Escape ends the call with 0.
    keys("a\\r{dump}~{dump}\\e");
    int type = 45, sub_type = 0;
    EXPECT_EQ(choose_craft_kind(&type, &sub_type, true, 5, "ring"), 0);
    const std::vector<std::string> d = dumped();
    ASSERT_GE(d.size(), 2u);
    // Wandering needs NEXUS 3: the cost line in Slate, the refusal on row 1.
    EXPECT_NE(row(d[0], 1).find("You don't have enough essences to make this object."), std::string::npos) << d[0];
    EXPECT_NE(row(d[0], 22).find("Cost [available]: Nexus-3 [0]"), std::string::npos) << d[0];
    EXPECT_NE(row(d[1], 1).find("You have never seen this object.  You can make it, but know nothing about it."),
              std::string::npos)
        << d[1];
}

}  // namespace
