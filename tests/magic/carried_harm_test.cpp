// Harm to carried objects (the elements in the pack, guardians) and the
// curses with their lifting, on a fixture pack with seeded draws and the
// message log read back.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "magic/element_tests.h"
#include "object_magic_fixture.h"

namespace {

// Fills the global inventory with made-up objects, strikes or curses them, and compares the slots
// and the message log with what the rules allow. Each case wipes the slots and the pack count
// before it carries anything, because the pack keeps its contents from one round to the next.
// Cases with a certain outcome use a chance of 1000; those that depend on draws run over many
// fixed seeds and check ranges, or that each outcome turned up. Damage to carried objects is
// followed from single stacks to potions that burst, then come the guardians that absorb a blow,
// and last the laying and lifting of curses.
constexpr int POTION = 75, SCROLL = 70, STAFF = 55, WAND = 65, SWORD = 23, SOFT_ARMOUR = 36;

}  // namespace

class carried_harm_test : public object_magic_test {
protected:
    // The stacks of the pack, as (sub-type, quantity) pairs in slot order.
    static std::vector<std::pair<int, int>> pack() {
        // The first number packs type and sub-type together: a scroll, type 70, of sub-type 0
        // gives 70000. Dividing by 1000 gives the type back as long as the sub-type stays below
        // 1000.
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i <= inventory_slot.pack_last; i++)
            if (inventory[static_cast<size_t>(i)].k_idx)
                out.emplace_back(inventory[static_cast<size_t>(i)].tval * 1000 + inventory[static_cast<size_t>(i)].sval,
                                 inventory[static_cast<size_t>(i)].quantity);
        return out;
    }
    // A guardian blanket of full durability full, now at left, guarding by the flags.
    static object_entry blanket(int full, int left, uint32_t flags2, uint32_t flags3 = 0) {
        // The full durability is kept in pval1 and what is left in base_armor, so the two can be
        // set apart. The flags are added to those the kind already has.
        object_entry o = make(tval.junk, 4);
        o.pval1 = static_cast<int16_t>(full);
        o.base_armor = static_cast<int16_t>(left);
        o.flags2 |= flags2;
        o.flags3 |= flags3;
        return o;
    }
};

TEST_F(carried_harm_test, ElementsInThePack) {
    struct row {
        const char* what;
        std::function<void()> setup;
        bool (*test)(const object_entry&);
        int chance, strength;
        int destroyed;
        std::vector<std::string> said;  // in order, each once
        std::vector<std::string> never;
    };
    // The chance is in thousandths, and 1000 leaves nothing to luck. The result counts single
    // objects and not stacks: 2 + 1 + 3 potions give 6.
    const row rows[] = {
        {"an artifact in the pack, a worn ring, a potion in the quiver are never touched",
         [] {
             object_entry p = make(POTION, 0, 3);
             p.artifact_idx = 1;
             carry(p);
             wear(inventory_slot.left_ring, make(45, 0));
             wear(inventory_slot.quiver_first, make(POTION, 0, 2));
         },
         cold_can_destroy, 1000, 500, 0, {}, {"freezes", "destroyed"}},
        {"one smell message for three stacks, each stack told once",
         [] {
             carry(make(POTION, 0, 2));
             carry(make(POTION, 1, 1));
             carry(make(POTION, 2, 3));
         },
         cold_can_destroy, 1000, 0, 6,
         {"Your pack freezes over!", "All of your Potions of Water (a) were destroyed!",
          "Your Potion of Fruit Juice (a) was destroyed!", "All of your Potions of Broth (a) were destroyed!"},
         {}},
        {"full protection saves a scroll; the smell goes by the tester",
         [] {
             object_entry s = make(SCROLL, 0, 5);
             // Protection of 20 against strength 0 saves all five scrolls even at a chance of
             // 1000, and since nothing is lost no smell is told either.
             s.base_armor = 20;
             carry(s);
         },
         fire_can_destroy, 1000, 0, 0, {}, {"Smoke", "destroyed"}},
        {"a test of no element has no smell text",
         [] { carry(make(POTION, 0, 1)); },
         [](const object_entry& o) { return o.tval == 75; }, 1000, 0, 1, {"Your Potion of Water (a) was destroyed!"},
         {"freezes", "acrid", "Sparks", "Smoke"}},
        {"a sword is safe from a weak attack and lost to a strong one",
         [] { carry(make(SWORD, 1)); }, acid_can_destroy, 1000, 9, 0, {}, {"destroyed"}},
        {"(the strong one)", [] { carry(make(SWORD, 1)); }, acid_can_destroy, 1000, 20, 1,
         {"There is an acrid smell coming from your pack!", "Your Dagger", "(a) was destroyed!"}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Clears worn objects and the quiver as well as the pack; the two counters must go back to
        // 0 with the slots, or they would count objects that are gone.
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        player->worn_count = 0;
        set_up_message_log();
        r.setup();
        // Done after the setup, because the expected texts name the flavours, as in "Potions of
        // Water", and so need known objects.
        for (object_entry& o : inventory) {
            if (!o.k_idx) continue;
            set_kind_recognised(&o);
            set_object_identified(&o);
        }
        // A copy and not a reference, so it still holds the ring as it was before the damage. In
        // the rows that wear no ring both sides are 0.
        const auto before_worn = inventory[inventory_slot.left_ring];
        EXPECT_EQ(damage_carried_objects(r.test, r.chance, r.strength), r.destroyed);
        // Exactly one, so a smell repeated for each stack would fail here.
        for (const std::string& s : r.said) EXPECT_EQ(count_said(s), 1) << s;
        for (const std::string& s : r.never) EXPECT_EQ(count_said(s), 0) << s;
        EXPECT_EQ(inventory[inventory_slot.left_ring].k_idx, before_worn.k_idx);
    }
    // The quiver's potions and the artifact survived the first row (checked there by count 0).
}

TEST_F(carried_harm_test, AChanceOf9DestroysWithoutTheSmell) {
    int destroyed = 0;
    for (uint32_t seed = 1; seed <= 60; seed++) {
        rng_seed_table(seed);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        // Emptied in every round, so the check for the smell text covers each of the 60 calls.
        set_up_message_log();
        carry(make(POTION, 0, 99));
        // At 9 the stacks still lose potions but the smell is not told. 3 x 9 / 2 is 13 in whole
        // numbers, which the expected 77 below is built on.
        destroyed += damage_carried_objects(cold_can_destroy, 9, 0);
        EXPECT_EQ(count_said("freezes"), 0);
    }
    // Potions take 3N/2 = 13 per 1000 each: 99 x 60 x 13 / 1000 = 77 expected.
    EXPECT_GT(destroyed, 40);
    // The spread around 77 is about 9, so both bounds lie more than four spreads away, and the
    // fixed seeds make the sum the same in every run.
    EXPECT_LT(destroyed, 120);
}

TEST_F(carried_harm_test, TheFourPrefixesFollowTheHits) {
    // Half of each stack is at risk (c = 500 for a wand under strength 100).
    std::set<std::string> prefixes;
    for (uint32_t seed = 1; seed <= 200; seed++) {
        rng_seed_table(seed);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        set_up_message_log();
        // Quantities run through 1 to 4. A single wand is needed for "Your", and at least three
        // for "Some of your", which takes two hits with one wand left.
        const int quantity = 1 + static_cast<int>(seed % 4);
        object_entry w = make(WAND, 0, quantity);
        w.pval1 = static_cast<int16_t>(20 * quantity);
        w.base_armor = 0;  // no durability left to take the blow
        carry(w);
        const int hits = damage_carried_objects(elec_can_destroy, 500, 100);
        // Without a hit there is no destruction text to read, so such a seed is passed over.
        if (hits == 0) continue;
        const std::string text = messages().back();
        // The quantity of 1 is tested first, because one hit on one wand also fits the "All" case.
        // With 4 wands, 1 hit gives "One", 2 or 3 give "Some" and 4 give "All".
        const std::string expected_prefix = quantity == 1       ? "Your "
                                            : hits == quantity  ? "All of your "
                                            : hits > 1          ? "Some of your "
                                                                : "One of your ";
        EXPECT_EQ(text.rfind(expected_prefix, 0), 0u) << text;
        // The verb follows the number of hits and not the size of the stack: one wand lost out of
        // four "was destroyed".
        EXPECT_NE(text.find(hits == 1 ? " was destroyed!" : " were destroyed!"), std::string::npos) << text;
        prefixes.insert(expected_prefix);
        // Charges leave with the destroyed wands: 20 each.
        if (hits < quantity) {
            EXPECT_EQ(inventory[0].quantity, quantity - hits);
            // The stack's charges are stored as one sum: 4 wands hold 80, and losing one leaves
            // 60.
            EXPECT_EQ(inventory[0].pval1, 20 * (quantity - hits));
        } else {
            EXPECT_EQ(inventory[0].k_idx, 0);
        }
    }
    // Without this the loop could pass although one of the prefixes had never come up.
    EXPECT_EQ(prefixes.size(), 4u);
}

TEST_F(carried_harm_test, AStaffIsDamagedWhileItHasDurabilityLeft) {
    object_entry s = make(STAFF, 0, 2);
    s.base_armor = 3000;  // loses c + 0..c = 1000..2000
    set_kind_recognised(&s);
    set_object_identified(&s);
    carry(s);
    // The result counts destroyed objects only, so a stack that was merely damaged gives 0
    // although a message is told.
    EXPECT_EQ(damage_carried_objects(acid_can_destroy, 1000, 20), 0);
    EXPECT_EQ(last_message(), "Your Staffs of Darkness (a) were damaged!");
    // 3000 less the greatest loss of 2000 leaves 1000, and less the smallest loss of 1000 leaves
    // 2000.
    EXPECT_GE(inventory[0].base_armor, 1000);
    EXPECT_LE(inventory[0].base_armor, 2000);
    // The same blow again now takes both staffs, and they are told as destroyed instead of
    // damaged.
    EXPECT_EQ(damage_carried_objects(acid_can_destroy, 1000, 20), 2);
    EXPECT_EQ(last_message().rfind("All of your Staffs of Darkness", 0), 0u) << last_message();
    EXPECT_NE(last_message().find("(a) were destroyed!"), std::string::npos);
    EXPECT_EQ(message_type_of(0), 32);
    EXPECT_EQ(inventory[0].k_idx, 0);
}

TEST_F(carried_harm_test, TheStackThatMovesUpIsExaminedAndAPotionShattersOnce) {
    carry(make(POTION, 0, 5));
    carry(make(POTION, 1, 5));
    carry(make(SCROLL, 0, 2));
    // Static, so that the observer below can count in it without capturing anything. A static is
    // initialised only once, hence the separate reset for a repeated run.
    static int smashes = 0;
    smashes = 0;
    projection_observer_hook = [](const projection_grid*, int, const int32_t*) { smashes++; };
    // Cold: the water's slot empties and the juice moves up into it; both go.
    EXPECT_EQ(damage_carried_objects(cold_can_destroy, 1000, 0), 10);
    // Only the scrolls are left, since cold does not harm them. Had the walk gone past the slot it
    // had just emptied, the juice that moved up would still be here.
    EXPECT_EQ(pack(), (std::vector<std::pair<int, int>>{{70000, 2}}));
    // Water and juice do nothing when they shatter, so no projection at all.
    EXPECT_EQ(smashes, 0);
    // Potions of Sluggishness slow what stands there: one projection for the stack of 4.
    carry(make(POTION, 4, 4));
    // Four potions go, but the projection belongs to the stack, so the observer is called once and
    // not four times.
    EXPECT_EQ(damage_carried_objects(cold_can_destroy, 1000, 0), 4);
    EXPECT_EQ(smashes, 1);
}

TEST_F(carried_harm_test, AFireEssenceShattersOnlyAfterTheWalk) {
    // Pack: a fire-essence potion, water, and scrolls that fire burns. The
    // cold walk destroys both potions; only then does the essence burst into
    // fire on the player, which burns the scrolls.
    object_entry essence = make(POTION, 3, 1);
    essence.pval1 = 2;  // the fire essence
    // Ten dice of ten sides roll at most 100, far below the 5000 hit points given to the player,
    // so the burst cannot end the test by killing him.
    essence.dice_count = 10;
    essence.dice_sides = 10;
    set_object_identified(&essence);
    carry(essence);
    carry(make(POTION, 0, 2));
    carry(make(SCROLL, 0, 3));
    player->hp_now = player->hp_max = 5000;
    // One essence and two waters. Scrolls burnt by the burst afterwards are not part of this
    // result.
    EXPECT_EQ(damage_carried_objects(cold_can_destroy, 1000, 0), 3);
    const std::vector<std::string> m = messages();
    // -1 means not found. The last potion text and the first smoke text are the two that must not
    // change places.
    int last_potion = -1, first_fire = -1;
    for (int i = 0; i < static_cast<int>(m.size()); i++) {
        if (m[i].find("Potion") != std::string::npos && m[i].find("destroyed") != std::string::npos) last_potion = i;
        if (first_fire < 0 && m[i].find("Smoke") != std::string::npos) first_fire = i;
    }
    ASSERT_GE(last_potion, 0);
    // The fire may spare the scrolls, so having no smoke text is accepted. A burst in the middle
    // of the walk would put the smoke before the text for the water.
    EXPECT_TRUE(first_fire < 0 || first_fire > last_potion);
    for (const auto& [code, count] : pack()) EXPECT_EQ(code / 1000, SCROLL);
}

TEST_F(carried_harm_test, GuardiansTakeTheBlowByTheirThresholds) {
    struct row {
        int left, damage;
        int after;
        const char* text;  // "" none
    };
    // Full durability is 100 in each row, and a text is told only when a hit crosses a threshold.
    // From 60 to 40 passes the half; from 50 to 30 starts on the half and is silent; from 50 to 20
    // also passes the lower threshold, which 30 has not yet reached.
    const row rows[] = {
        {60, 20, 40, "Your Blanket of Elemental Protection is damaged."},
        {50, 20, 30, ""},
        {50, 30, 20, "Your Blanket of Elemental Protection is almost destroyed."},
        {100, 80, 50, "Your Blanket of Elemental Protection is damaged."},  // a hit of 80 takes only 50
        {20, 30, 0, "Your Blanket of Elemental Protection is destroyed!"},
    };
    for (const row& r : rows) {
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        set_up_message_log();
        carry(blanket(100, r.left,
                      object_flags2.RES_ACID | object_flags2.RES_ELEC | object_flags2.RES_FIRE | object_flags2.RES_COLD));
        // True even in the row where the blow destroys the blanket: the guardian still takes that
        // blow.
        EXPECT_TRUE(guardian_item_absorbs(GUARDIAN_KIND_FIRE, r.damage));
        if (r.after > 0) {
            EXPECT_EQ(inventory[0].base_armor, r.after);
        } else {
            EXPECT_EQ(inventory[0].k_idx, 0);
        }
        // A row with a text wants it exactly once; a row without one wants the whole log empty.
        EXPECT_EQ(r.text[0] ? count_said(r.text) : logged_message_count(), r.text[0] ? 1 : 0)
            << r.left << ": " << (logged_message_count() ? last_message() : "");
    }
    // A cursed guardian never guards; a guardian guards only its own kind.
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    carry(blanket(100, 100, object_flags2.RES_FIRE, object_flags3.LIGHT_CURSE));
    EXPECT_FALSE(guardian_item_absorbs(GUARDIAN_KIND_FIRE, 10));
    // Joins the cursed fire blanket in the pack, so there are now two guardians and still none
    // that may take fire.
    carry(blanket(100, 100, object_flags2.RES_COLD));
    EXPECT_FALSE(guardian_item_absorbs(GUARDIAN_KIND_FIRE, 10));
    EXPECT_TRUE(guardian_item_absorbs(GUARDIAN_KIND_COLD, 10));
    // The last slot holding one wins.
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    carry(blanket(100, 100, object_flags2.RES_ACID));
    // A second acid guardian in a later slot than the one in the pack. It falls to 90, which shows
    // that the search goes on past the first match.
    wear(inventory_slot.quiver_first + 3, blanket(100, 100, object_flags2.RES_ACID));
    EXPECT_TRUE(guardian_item_absorbs(GUARDIAN_KIND_ACID, 10));
    EXPECT_EQ(inventory[inventory_slot.quiver_first + 3].base_armor, 90);
    // A guardian of full durability 0 never tells the fraction texts.
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    set_up_message_log();
    // Guards against curses through the BLESSED flag. The hit takes it from 60 to 20, but with a
    // full durability of 0 there is no half or lower part to cross.
    carry(blanket(0, 60, 0, object_flags3.BLESSED));
    EXPECT_TRUE(guardian_item_absorbs(GUARDIAN_KIND_CURSE, 40));
    EXPECT_EQ(logged_message_count(), 0);
}

TEST_F(carried_harm_test, BlastingArmourAndWeapons) {
    EXPECT_FALSE(curse_worn_armour());  // nothing worn anywhere: false after 100 tries
    EXPECT_FALSE(curse_wielded_weapon());
    std::set<int> armour, hit, dam;
    for (uint32_t seed = 1; seed <= 150; seed++) {
        rng_seed_table(seed);
        // Armour on every slot of body to feet: the first draw finds one.
        for (int s = inventory_slot.body; s <= inventory_slot.feet; s++) {
            object_entry a = make(SOFT_ARMOUR, 1);
            // Values that are not 0, so that the blasting visibly replaces them: base_armor must
            // drop to 0 and to_armor must end below 0.
            a.to_armor = 7;
            a.base_armor = 12;
            wear(s, a);
        }
        ASSERT_TRUE(curse_worn_armour());
        int blasted = 0;
        // All the slots were dressed anew in this round and carry no ego_idx, so one that is set
        // marks the piece that the draw picked.
        for (int s = inventory_slot.body; s <= inventory_slot.feet; s++)
            if (inventory[static_cast<size_t>(s)].ego_idx) blasted = s;
        ASSERT_GT(blasted, 0);
        const object_entry& b = inventory[static_cast<size_t>(blasted)];
        EXPECT_EQ(b.ego_idx, 164);
        EXPECT_EQ(b.base_armor, 0);
        EXPECT_EQ(b.base_value, 0);
        EXPECT_TRUE(b.flags3 & object_flags3.LIGHT_CURSE);
        EXPECT_TRUE(b.knowledge & object_knowledge.cursed);
        // Gathered over all seeds and checked after the loop, where the sorted set gives the
        // lowest and the highest value directly.
        armour.insert(b.to_armor);
        object_entry w = make(SWORD, 1);
        wear(inventory_slot.weapon, w);
        ASSERT_TRUE(curse_wielded_weapon());
        const object_entry& c = inventory[inventory_slot.weapon];
        EXPECT_EQ(c.ego_idx, 163);
        EXPECT_EQ(c.dice_count, 0);
        EXPECT_EQ(c.dice_sides, 0);
        hit.insert(c.to_skill);
        dam.insert(c.to_deadliness);
    }
    EXPECT_GE(*armour.begin(), -15);
    EXPECT_LE(*armour.rbegin(), -3);
    EXPECT_GE(*hit.begin(), -10);
    EXPECT_LE(*hit.rbegin(), -2);
    EXPECT_GE(*dam.begin(), -10);
    EXPECT_LE(*dam.rbegin(), -2);
    // More than five different values show that the penalty is drawn and not a constant.
    EXPECT_GT(armour.size(), 5u);
    EXPECT_TRUE(said("A terrible black aura blasts your Robe"));
}

TEST_F(carried_harm_test, CursingEquipment) {
    // Every slot of 24..35 worn, so the draw always finds an object.
    const auto dress = [this](uint32_t flags3) {
        // Replaces the object in every slot, which also wipes the curses of the round before.
        for (int s = inventory_slot.weapon; s <= inventory_slot.feet; s++) {
            object_entry o = make(SOFT_ARMOUR, 1);
            o.flags3 = flags3;
            wear(s, o);
        }
    };
    int resisted = 0;
    for (uint32_t seed = 1; seed <= 100; seed++) {
        rng_seed_table(seed);
        dress(object_flags3.BLESSED);
        set_up_message_log();
        curse_equipment(888);  // the blessing never holds against 888
        // Read between the two calls, so that it counts resistance at power 888 only.
        resisted += count_said("resists cursing");
        curse_equipment(1);  // nearly always holds at 1
    }
    // The log is emptied in every round, so this sees seed 100 alone, where the call at power 1
    // was resisted once.
    EXPECT_EQ(count_said("resists cursing"), 1);
    EXPECT_EQ(resisted, 0);
    // At power 300 every curse is heavy; the text comes only for a new curse.
    for (uint32_t seed = 1; seed <= 50; seed++) {
        rng_seed_table(seed);
        // Plain equipment again, so each curse is a new one and its text is due in every round.
        dress(0);
        set_up_message_log();
        curse_equipment(300);
        int cursed = 0;
        for (int s = inventory_slot.weapon; s <= inventory_slot.feet; s++) {
            const object_entry& o = inventory[static_cast<size_t>(s)];
            if (!(o.flags3 & object_flags3.LIGHT_CURSE)) continue;
            cursed++;
            EXPECT_TRUE(o.flags3 & object_flags3.HEAVY_CURSE);
            EXPECT_EQ(o.feeling, 16);
            EXPECT_TRUE(o.knowledge & object_knowledge.cursed);
        }
        // One call curses one object and leaves the others alone.
        EXPECT_EQ(cursed, 1);
        EXPECT_EQ(count_said("There is a malignant black aura surrounding you..."), 1);
    }
    dress(object_flags3.LIGHT_CURSE | object_flags3.HEAVY_CURSE);
    set_up_message_log();
    curse_equipment(300);
    // The drawn object already has both curses, so nothing new is laid on it and nothing is told.
    EXPECT_EQ(logged_message_count(), 0);
    // A guardian against curses takes it instead.
    dress(0);
    carry(blanket(100, 100, 0, object_flags3.BLESSED));
    curse_equipment(300);
    for (int s = inventory_slot.weapon; s <= inventory_slot.feet; s++)
        EXPECT_FALSE(inventory[static_cast<size_t>(s)].flags3 & object_flags3.LIGHT_CURSE);
    // The guardian loses 1 and not the curse's power: 100 goes to 99 at power 300.
    EXPECT_EQ(inventory[0].base_armor, 99);
}

TEST_F(carried_harm_test, LiftingCurses) {
    // The flags are nested as on real objects: a heavy curse has the light bit too, and a
    // permanent one has all three.
    const uint32_t light = object_flags3.LIGHT_CURSE, heavy = light | object_flags3.HEAVY_CURSE,
                   perma = heavy | object_flags3.PERMA_CURSE;
    struct row {
        uint32_t curse;
        bool all;
        bool freed;
    };
    // The light lifting frees only an object with nothing but the light bit. The full lifting also
    // frees a heavy curse, but a permanent one holds against both.
    const row rows[] = {
        {light, false, true}, {heavy, false, false}, {perma, false, false},
        {light, true, true},  {heavy, true, true},   {perma, true, false},
    };
    for (const row& r : rows) {
        object_entry o = make(SOFT_ARMOUR, 1);
        o.flags3 = r.curse;
        o.feeling = 16;
        o.knowledge = object_knowledge.cursed;
        wear(inventory_slot.body, o);
        // The result is the number of objects freed. Only the body slot is filled, and each row
        // replaces what it holds, so it is 1 or 0.
        EXPECT_EQ(r.all ? lift_all_curses() : lift_light_curses(), r.freed ? 1 : 0) << r.curse << " " << r.all;
        const object_entry& b = inventory[inventory_slot.body];
        // All three kinds contain the light bit, so this one bit tells whether the object is still
        // cursed.
        EXPECT_EQ((b.flags3 & light) == 0, r.freed);
        if (r.freed) {
            EXPECT_EQ(b.feeling, 0);  // 16 "cursed" becomes none
            // Compared as a whole: the cursed bit must be gone, and only sensed may stand in its
            // place.
            EXPECT_EQ(b.knowledge, object_knowledge.sensed);
        }
    }
    object_entry o = make(SOFT_ARMOUR, 1);
    // A feeling other than 16 is not cleared but changed, here from 3 to 9. The object is a local
    // one, so uncursing does not need it to be in the inventory.
    o.feeling = 3;
    uncurse_object(&o);
    EXPECT_EQ(o.feeling, 9);
}
