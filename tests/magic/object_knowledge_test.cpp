// Enchanting, the senses, learning and identifying, draining and recharging
// devices: seeded draws, prompts answered by key scripts, the message log
// and the sounds asked for.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "magic/enchanting.h"
#include "magic/identifying.h"
#include "magic/item_testers.h"
#include "magic/object_senses.h"
#include "magic/recharging.h"
#include "object_magic_fixture.h"
#include "objects/item_prompt.h"

namespace {

// Item type numbers, each passed to make() with a sub-type to look up a kind.
constexpr int SWORD = 23, ARROW = 17, SOFT_ARMOUR = 36, STAFF = 55, WAND = 65, ROD = 66, AMULET = 40;

}  // namespace

// Sets the player values that the sensing tests build on. Awareness 30 and a realm are what give E
// = 64 at Perception 24, so changing either one moves the line between light and heavy senses in
// several tests below.
class object_knowledge_test : public object_magic_test {
protected:
    void SetUp() override {
        // The base goes first because it rebuilds the player's stats, the pack and the level. The
        // values below are laid over that state.
        object_magic_test::SetUp();
        player->ability_awareness = 30;
        player->realm = 1;
        set_option(option_id::flush_failure, false);
    }
    // A dagger in the pack slot it took, unidentified.
    static int carried_dagger(int to_skill = 0) {
        // Tests that have just emptied the pack ignore the returned slot and read inventory[0],
        // since the dagger is then the only thing carried.
        object_entry d = make(SWORD, 1);
        d.to_skill = static_cast<int16_t>(to_skill);
        return carry(d);
    }
    // Counts how many of the tries return true. Nothing is reset between calls, so a callback that
    // needs the same starting bonus each time has to set it itself.
    static int rate(int tries, const std::function<bool()>& f) {
        int n = 0;
        for (int i = 0; i < tries; i++) n += f();
        return n;
    }
};

// The chances are checked by counting. A half chance over 400 tries averages 200 with a standard
// deviation of 10, so the band from 160 to 240 leaves four deviations on each side.
TEST_F(object_knowledge_test, EnchantingByTheTable) {
    object_entry d = make(SWORD, 1);  // the dagger's own to-hit is 0, and daggers never stack
    d.to_skill = 15;
    // This callback does not put to_skill back, so the check after it covers all 300 tries: one
    // success would leave the bonus at 16.
    EXPECT_EQ(rate(300, [&] { return enchant_object(&d, 1, ENCHANT_TO_HIT); }), 0);
    EXPECT_EQ(d.to_skill, 15);
    // The bonus goes back to -1 before each try. Without that, the first success would raise it to
    // 0 and the later tries would no longer be certain.
    EXPECT_EQ(rate(100, [&] {
                  d.to_skill = -1;
                  return enchant_object(&d, 1, ENCHANT_TO_HIT);
              }),
              100);
    // The same dagger from -1 succeeded every time as a plain object, so the drop to about half
    // comes from the artifact index alone.
    d.artifact_idx = 1;
    const int artifact = rate(400, [&] {
        d.to_skill = -1;
        return enchant_object(&d, 1, ENCHANT_TO_HIT);
    });
    EXPECT_GT(artifact, 160);
    EXPECT_LT(artifact, 240);
    // 40 arrows cost 200: each try goes ahead half the time.
    object_entry a = make(ARROW, 2, 40);
    const int ahead = rate(400, [&] {
        a.to_skill = -1;
        return enchant_object(&a, 1, ENCHANT_TO_HIT);
    });
    EXPECT_GT(ahead, 160);
    EXPECT_LT(ahead, 240);
    // Armour counts the kind's bonus as at least 0; a bonus below always rises.
    object_entry r = make(SOFT_ARMOUR, 1);
    r.to_armor = -3;
    EXPECT_TRUE(enchant_object(&r, 1, ENCHANT_ARMOUR));
    EXPECT_EQ(r.to_armor, -2);
}

// A light curse can go only when the bonus reaches zero or more. One chance in four over 200
// rounds averages 50 with a deviation of about 6, hence the bounds of 30 and 75.
TEST_F(object_knowledge_test, ACurseBreaksOnlyAtZeroOrMore) {
    object_entry d = make(SWORD, 1);
    int broken = 0;
    for (int i = 0; i < 200; i++) {
        // Assigned rather than added, so each round starts with the curse in place even if the
        // round before broke it.
        d.flags3 = object_flags3.LIGHT_CURSE;
        d.to_skill = -2;  // rises to -1: the curse stays
        ASSERT_TRUE(enchant_object(&d, 1, ENCHANT_TO_HIT));
        EXPECT_TRUE(d.flags3 & object_flags3.LIGHT_CURSE);
        d.to_skill = -1;  // rises to 0: one time in four
        ASSERT_TRUE(enchant_object(&d, 1, ENCHANT_TO_HIT));
        broken += (d.flags3 & object_flags3.LIGHT_CURSE) == 0;
    }
    EXPECT_GT(broken, 30);
    EXPECT_LT(broken, 75);
    EXPECT_TRUE(said("The curse is broken!"));
    // With the permanent flag set, a bonus of 5 is already high enough for a curse to break, yet
    // it has to hold through all 50 tries. The return value is not checked, because a try from 5
    // may fail.
    d.flags3 = object_flags3.LIGHT_CURSE | object_flags3.PERMA_CURSE;
    for (int i = 0; i < 50; i++) {
        d.to_skill = 5;
        enchant_object(&d, 1, ENCHANT_TO_HIT);
        ASSERT_TRUE(d.flags3 & object_flags3.LIGHT_CURSE);
    }
}

// The wording depends on four things: one dagger or a stack, a gain or none, the pack or the
// floor, and the number of tries asked for. One try in all reads "faintly", while the rows with 2
// and 16 read "brightly".
TEST_F(object_knowledge_test, TheGlowMessages) {
    struct row {
        // h and d are passed on as the first two arguments of the enchanting prompt, the tries for
        // to-hit and for deadliness.
        int quantity, to_skill, h, d;
        bool floor;
        const char* text;
    };
    const row rows[] = {
        {1, -1, 1, 0, false, "Your Dagger glows faintly!"},
        {1, 20, 1, 0, false, "Your Dagger glows faintly, but fades."},
        {3, 20, 1, 1, false, "Your Daggers glow brightly, but fade."},
        {3, -1, 8, 8, false, "Your Daggers glow brightly!"},  // 300 a try: most tries are skipped
        {1, -1, 1, 0, true, "The Dagger glows faintly!"},
    };
    for (const row& r : rows) {
        // The slots and pack_count are cleared together, as the two have to agree. With pack and
        // floor both empty, the letter a can only mean this row's dagger.
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        remove_all_objects();
        object_entry d = make(SWORD, 1, r.quantity);
        d.to_skill = static_cast<int16_t>(r.to_skill);
        // Both bonuses start equal, so neither can give a success that the row does not expect. At
        // 20 no try takes, which gives the fading messages.
        d.to_deadliness = static_cast<int16_t>(r.to_skill);
        set_kind_recognised(&d);
        if (r.floor) {
            // The floor dagger is marked as noticed and laid on the player's own grid. The script
            // then needs "-" to go to the floor before the letter.
            d.noticed = 1;
            pile_object_at_grid(player->pos_y, player->pos_x, &d);
            keys("-a");
        } else {
            carry(d);
            keys("a");
        }
        // A fresh log for each row, so that a row cannot pass on the text left by the one before.
        set_up_message_log();
        // True means that an item was chosen and the scroll's work was done. The rows whose glow
        // fades return true as well.
        EXPECT_TRUE(enchant_item_prompt(r.h, r.d, 0, false));
        EXPECT_EQ(last_message(), r.text);
    }
    // Cancelled: false, nothing spent.
    keys("\\e");
    EXPECT_FALSE(enchant_item_prompt(1, 0, 0, false));
}

// The remake happens only on some draws, so seeds are tried in turn until the message shows one.
// The checks then compare the remade stack with the arrows that went in.
TEST_F(object_knowledge_test, TheSpecialRemakeKeepsQuantityAndInscription) {
    bool remade = false;
    for (uint32_t seed = 1; seed <= 40 && !remade; seed++) {
        // Seeding before the arrows are made keeps each attempt repeatable from its seed alone.
        rng_seed_table(seed);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        player->deepest_level = 30;
        object_entry a = make(ARROW, 2, 12);
        a.inscription = intern_quark("mine");
        // The sensed bit is put in on purpose: after the remake, known and handled must remain and
        // sensed must be gone.
        a.knowledge = object_knowledge.known | object_knowledge.sensed | object_knowledge.handled;
        a.dice_count = 9;
        carry(a);
        set_up_message_log();
        keys("a");
        ASSERT_TRUE(enchant_item_prompt(1, 1, 0, true));
        // An ordinary enchantment leaves another message. Such a seed proves nothing about the
        // remake and is passed over.
        if (last_message().find("brilliantly") == std::string::npos) continue;
        remade = true;
        const object_entry& o = inventory[0];
        EXPECT_EQ(o.quantity, 12);
        EXPECT_EQ(std::string(quark_text(o.inscription)), "mine");
        EXPECT_EQ(o.noticed, 1);
        EXPECT_EQ(o.knowledge, object_knowledge.known | object_knowledge.handled);
        EXPECT_EQ(o.dice_count, 9);  // the larger dice stay
    }
    // Without this, forty seeds with no remake would let the test pass with none of the checks in
    // the loop having run.
    EXPECT_TRUE(remade);
}

// The return value follows the prompt, not the branding. A refused ego stack still returns true,
// while an unknown brand returns false before anything is asked.
TEST_F(object_knowledge_test, BrandingAmmunition) {
    carry(make(ARROW, 2, 20));
    keys("a");
    EXPECT_TRUE(brand_missiles_prompt(0, 130));
    EXPECT_EQ(last_message(), "Your missiles burn with fire!");
    EXPECT_EQ(inventory[0].ego_idx, 130);
    EXPECT_EQ(inventory[0].price_percent, 20);
    // The script has to be loaded again, since the refusal comes only after the stack has been
    // chosen.
    keys("a");
    EXPECT_TRUE(brand_missiles_prompt(0, 131));  // an ego stack refuses
    EXPECT_EQ(last_message(), "The ammunition enchantment failed.");
    EXPECT_EQ(inventory[0].ego_idx, 130);
    // No keys are loaded for this call, as it has to return before it reads any.
    EXPECT_FALSE(brand_missiles_prompt(0, 140));  // no such brand: no prompt
}

// Each row sets a single condition that must stop the sense by itself. The closing case runs the
// same dagger through the same call with a milder condition and gets a feeling, which shows that
// the rows really were blocked.
TEST_F(object_knowledge_test, SensesAreBlockedByTheirConditions) {
    set_skill(SKILL_PERCEPTION, 50);
    struct row {
        const char* what;
        std::function<void()> setup;
        // Passed on as the third argument. Only the row for an already sensed object uses 0, since
        // a careful sense may go over such an object again.
        int careful;
    };
    const row rows[] = {
        {"blind", [] { player->counter_blind = 5; }, 1},
        {"confused", [] { player->counter_confused = 5; }, 1},
        {"hallucinating", [] { player->counter_hallucinating = 5; }, 1},
        {"berserk", [] { player->counter_berserk = 60; }, 1},
        {"dark", [] { cave_info[player->pos_y][player->pos_x] &= static_cast<uint16_t>(~cave_flags.glowing); }, 1},
        {"known", [] { inventory[0].knowledge |= object_knowledge.known; }, 1},
        {"sensed, not careful", [] { inventory[0].knowledge |= object_knowledge.sensed; }, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        // A bonus of 5 would be felt as good, so a feeling of 0 afterwards can only mean that the
        // sense did not go through.
        carried_dagger(5);
        // Run after the dagger is carried, because two of the setups write to inventory[0].
        r.setup();
        // The dark row takes the glow off the player's grid, and the view and light have to be
        // worked out again for that to count.
        recompute_view_and_light();
        // Read after the setup, which may have added a bit itself. A blocked sense must not add
        // the sensed bit either.
        const uint8_t knowledge = inventory[0].knowledge;
        pseudo_identify_object(&inventory[0], 0, r.careful, 1);
        EXPECT_EQ(inventory[0].feeling, 0);
        EXPECT_EQ(inventory[0].knowledge, knowledge);
        // Every condition is undone, including those this row did not set, so that the next row is
        // tested with its own alone.
        player->counter_blind = player->counter_confused = player->counter_hallucinating = 0;
        player->counter_berserk = 0;
        cave_info[player->pos_y][player->pos_x] |= cave_flags.glowing;
        recompute_view_and_light();
    }
    // A sensed berserker weakness (the counter at 50 or below) does not block.
    player->counter_berserk = 50;
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    carried_dagger(5);
    pseudo_identify_object(&inventory[0], 0, 1, 1);
    EXPECT_EQ(inventory[0].feeling, object_feeling.good);
    player->counter_berserk = 0;
}

// Runs each kind of dagger through a heavy and a light sense and compares the stored feeling
// number. Value separates rows that are otherwise alike: an ego worth 100 is felt as 7 heavily,
// one worth nothing as 2.
TEST_F(object_knowledge_test, TheFeelingsHeavyAndLight) {
    // Perception 89 and awareness 30 sense heavily and surely; Perception 24
    // (E = 30 + 34 = 64 with a realm) lightly, when the senses work at all.
    struct row {
        const char* what;
        int artifact, ego;
        bool cursed;
        int value;
        int to_skill;
        int heavy, light;
    };
    const row rows[] = {
        {"artifact", 1, 0, false, 100, 0, 8, 6},      {"cursed artifact", 1, 0, true, 100, 0, 1, 3},
        {"ego", 0, 1, false, 100, 0, 7, 6},           {"worthless ego", 0, 1, false, 0, 0, 2, 3},
        {"cursed plain", 0, 0, true, 100, 0, 3, 3},   {"broken plain", 0, 0, false, 0, 0, 4, 4},
        {"good plain", 0, 0, false, 100, 3, 6, 6},    {"bad plain", 0, 0, false, 100, -3, 4, 4},
        {"average plain", 0, 0, false, 100, 0, 5, 14},
    };
    for (bool heavy : {true, false}) {
        set_skill(SKILL_PERCEPTION, heavy ? 89 : 24);
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (heavy ? " heavy" : " light"));
            int feeling = -1;
            // A light sense can fail by chance, so up to 30 seeds are tried, each on a new dagger.
            // The loop stops as soon as a feeling has been accepted.
            for (uint32_t seed = 1; seed <= 30 && feeling < 0; seed++) {
                rng_seed_table(seed);
                object_entry d = make(SWORD, 1);
                d.artifact_idx = static_cast<uint8_t>(r.artifact);
                d.ego_idx = static_cast<uint8_t>(r.ego);
                if (r.cursed) d.flags3 |= object_flags3.LIGHT_CURSE;
                d.base_value = r.value;
                d.to_skill = static_cast<int16_t>(r.to_skill);
                pseudo_identify_object(&d, SENSE_SILENT, 0, 0);
                // A failed light sense stores "unknown" too: only a success
                // on a feeling other than that counts for those rows.
                if (d.feeling != object_feeling.unknown || (heavy && r.heavy == 14) || seed == 30)
                    feeling = d.feeling;
                // Checked for every seed, so the sensed bit must be set even when the attempt gave
                // only "unknown".
                EXPECT_TRUE(d.knowledge & object_knowledge.sensed);
            }
            EXPECT_EQ(feeling, heavy ? r.heavy : r.light);
        }
    }
}

// The second argument of the sense call chooses the place named in the message. Only the two
// objects that lie in a real inventory slot get a letter, and a code that is not recognised, such
// as -17, reads as nearby.
TEST_F(object_knowledge_test, TheSenseMessagesBySlot) {
    // 89 is the highest Perception that still announces a feeling. At 90, near the end of this
    // test, the feeling is stored and nothing is said.
    set_skill(SKILL_PERCEPTION, 89);
    struct row {
        int slot;
        const char* text;  // "" nothing
    };
    const row rows[] = {
        {inventory_slot.weapon, "You feel the Dagger (a) you are attacking monsters with is good..."},
        {0, "You feel the Dagger (a) in your pack is good..."},
        {SENSE_FIRED, "You feel the Dagger you are firing is good..."},
        {SENSE_THROWN, "You feel the Dagger you are throwing is good..."},
        {SENSE_IN_PACK, "You feel the Dagger in your pack is good..."},
        {SENSE_NEARBY, "You feel the Dagger nearby is good..."},
        {-17, "You feel the Dagger nearby is good..."},
        {SENSE_SILENT, ""},
    };
    for (const row& r : rows) {
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        set_up_message_log();
        object_entry d = make(SWORD, 1);
        d.to_skill = 4;
        object_entry* o = &d;
        // For real slots the pointer moves to the copy in the inventory, because that is the one
        // the sense changes. For the other codes the local dagger is sensed directly.
        if (r.slot == inventory_slot.weapon) o = &wear(r.slot, d);
        else if (r.slot == 0) o = &inventory[static_cast<size_t>(carry(d))];
        pseudo_identify_object(o, r.slot, 1, 0);
        EXPECT_EQ(o->feeling, object_feeling.good) << r.slot;
        if (r.text[0]) {
            EXPECT_EQ(last_message(), r.text);
            EXPECT_EQ(message_type_of(0), 126);
        } else {
            // The silent code still stores the feeling, as checked above, and leaves the log
            // empty.
            EXPECT_EQ(logged_message_count(), 0);
        }
    }
    // A stack "are"; an object that had a feeling reads " actually"; the old
    // "unknown" on an average one gives way to "average" when sensed carefully.
    set_up_message_log();
    // The three daggers begin with a feeling already stored, which is what brings in the word
    // "actually".
    object_entry s = make(SWORD, 1, 3);
    s.feeling = object_feeling.unknown;
    s.knowledge = object_knowledge.sensed;
    pseudo_identify_object(&s, SENSE_IN_PACK, 1, 0);
    EXPECT_EQ(last_message(), "You feel the Daggers in your pack are actually average...");
    // Perception above 89 senses in silence.
    set_skill(SKILL_PERCEPTION, 90);
    set_up_message_log();
    object_entry q = make(SWORD, 1);
    q.to_skill = 4;
    pseudo_identify_object(&q, SENSE_IN_PACK, 1, 0);
    EXPECT_EQ(q.feeling, object_feeling.good);
    EXPECT_EQ(logged_message_count(), 0);
}

// First, what a feeling already held does to a new careful sense; then how the Oath of Iron
// strengthens the senses.
TEST_F(object_knowledge_test, OldFeelingsAndTheOath) {
    set_skill(SKILL_PERCEPTION, 89);
    // The dagger would be felt heavily as 7. Old feelings 8 and 2 stay as they are, while 10 and 0
    // are replaced by 7.
    struct row {
        int old;
        int careful;
        int expected;
    };
    // An ego dagger: heavy "excellent", light "good".
    const row rows[] = {
        {8, 1, 8},    // special stops here
        {2, 1, 2},    // worthless too
        {10, 1, 7},   // indestructible makes it heavy
        {0, 1, 7},
    };
    for (const row& r : rows) {
        object_entry d = make(SWORD, 1);
        d.ego_idx = 1;
        d.base_value = 500;
        d.feeling = static_cast<uint8_t>(r.old);
        pseudo_identify_object(&d, SENSE_SILENT, r.careful, 0);
        EXPECT_EQ(d.feeling, r.expected) << r.old;
    }
    // With the Oath of Iron, a careful heavy sense of worn gear identifies it.
    player->oath = oath_flags.iron;
    // wear() returns the slot itself, so the sense and the check after it work on the same worn
    // object.
    object_entry& w = wear(inventory_slot.weapon, make(SWORD, 1));
    set_up_message_log();
    pseudo_identify_object(&w, inventory_slot.weapon, 1, 0);
    EXPECT_TRUE(object_is_known(w));
    // rfind with position 0 is a test for how the text begins. The rest of the dagger's name is
    // left open here.
    EXPECT_EQ(last_message().rfind("Attacking monsters with: a Dagger", 0), 0u) << last_message();
    EXPECT_NE(last_message().find("(a)."), std::string::npos);
    // Not careful, in the pack: the oath's E above 49 makes it heavy even at
    // Perception 24 (E = 4 x 64 / 3 + 10 = 95).
    set_skill(SKILL_PERCEPTION, 24);
    int felt = object_feeling.unknown;
    // A light sense of an average dagger yields only "unknown", so reaching "average" within the
    // seeds shows that the sense was heavy.
    for (uint32_t seed = 1; seed <= 20 && felt == object_feeling.unknown; seed++) {
        rng_seed_table(seed);
        object_entry p = make(SWORD, 1);
        pseudo_identify_object(&p, SENSE_SILENT, 0, 0);
        felt = p.feeling;
    }
    EXPECT_EQ(felt, object_feeling.average);
    player->oath = 0;
}

// Sensing worn jewellery teaches its kind, names the place where it is worn and pays experience.
// The amulet's level is 10, so the gain is 10 x 10 / 2 = 50.
TEST_F(object_knowledge_test, WornJewelleryIsLearntWithItsExperience) {
    set_skill(SKILL_PERCEPTION, 100);
    object_entry a = make(AMULET, 0);
    // Awareness belongs to the kind and not to the object, so it is cleared there first. Otherwise
    // the check could pass on a kind that was known from the start.
    set_aware(a, false);
    object_entry& worn = wear(inventory_slot.neck, a);
    // Zeroed so that the later comparison sees only what this one lesson paid.
    player->unspent_exp = 0;
    pseudo_identify_object(&worn, inventory_slot.neck, 1, 0);
    EXPECT_TRUE(object_kind_list[a.k_idx].memory & object_memory.aware);
    EXPECT_EQ(last_message().rfind("You feel you are wearing an Amulet", 0), 0u) << last_message();
    EXPECT_NE(last_message().find(" on your neck."), std::string::npos) << last_message();
    EXPECT_EQ(player->unspent_exp, 10 * 10 / 2);  // the kind's level squared, halved
    // Not worn: nothing; a worn one without a hand phrase drops the blank.
    set_aware(a, false);
    object_entry loose = a;
    // The number 3 is a pack slot, not a worn one, so the kind must stay unlearnt.
    pseudo_identify_object(&loose, 3, 1, 0);
    EXPECT_FALSE(object_kind_list[a.k_idx].memory & object_memory.aware);
}

// Using an object may sharpen a feeling already held. At this Perception an ordinary sense would
// be light, so "average" and "excellent" show that the use made it heavy.
TEST_F(object_knowledge_test, NoticingOnUseByFeeling) {
    set_skill(SKILL_PERCEPTION, 24);  // light unless something makes it heavy
    struct row {
        int feeling, ego;
        int expected;
    };
    const row rows[] = {
        {object_feeling.unknown, 0, object_feeling.average},    // plain: the use makes it heavy
        {object_feeling.good, 1, object_feeling.excellent},     // an ego felt good: heavy now
        {object_feeling.average, 0, object_feeling.average},    // any other: nothing
        {20, 0, -1},                                            // beyond the table: as none
    };
    for (const row& r : rows) {
        int got = -1;
        for (uint32_t seed = 1; seed <= 20 && got < 0; seed++) {
            rng_seed_table(seed);
            object_entry d = make(SWORD, 1);
            d.ego_idx = static_cast<uint8_t>(r.ego);
            d.base_value = 500;
            d.feeling = static_cast<uint8_t>(r.feeling);
            // The feeling 20 lies outside the table, so its dagger starts with no knowledge at
            // all. The others start as sensed, to match the feeling they carry.
            d.knowledge = r.feeling < OBJECT_FEELING_COUNT ? object_knowledge.sensed : 0;
            notice_object_on_use(&d, SENSE_SILENT, 0);
            // "Unknown" may just be a failed attempt, so it leads to the next seed with a new
            // dagger.
            if (d.feeling != object_feeling.unknown) got = d.feeling;
        }
        if (r.expected >= 0) {
            EXPECT_EQ(got, r.expected) << r.feeling;
        } else {
            // If the 20 were left in place it would be picked up on the first seed and fail here.
            // A result of -1, with every seed ending in "unknown", also passes.
            EXPECT_NE(got, 20);  // sensed anew
        }
    }
}

// Two separate prompts are tested: one describes an object in a message, the other stores a
// feeling or identifies it outright. The first returns true even when it has nothing special to
// report.
TEST_F(object_knowledge_test, LearningAndSensingMagic) {
    struct row {
        const char* what;
        int artifact, ego;
        uint32_t curse;
        int to_skill;
        // Passed to learn_about_object. A light curse on an ego reads "foully cursed" with it, and
        // a heavy curse gets the same words without it.
        bool deep;
        const char* text;
    };
    const row rows[] = {
        {"artifact", 1, 0, 0, 0, false, "You feel the Dagger (a) in your pack is special..."},
        {"cursed ego, deep", 0, 1, object_flags3.LIGHT_CURSE, 0, true,
         "You feel the Dagger (a) in your pack is foully cursed..."},
        {"heavily cursed", 0, 0, object_flags3.LIGHT_CURSE | object_flags3.HEAVY_CURSE, 0, false,
         "You feel the Dagger (a) in your pack is foully cursed..."},
        {"cursed", 0, 0, object_flags3.LIGHT_CURSE, 0, false, "You feel the Dagger (a) in your pack is cursed..."},
        {"better than it looks", 0, 0, 0, 6, false, "You feel the Dagger (a) in your pack is blessed..."},
        {"plain", 0, 0, 0, 0, false, "You were not able to sense anything special about this object."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        object_entry d = make(SWORD, 1);
        d.artifact_idx = static_cast<uint8_t>(r.artifact);
        d.ego_idx = static_cast<uint8_t>(r.ego);
        d.flags3 |= r.curse;
        d.to_skill = static_cast<int16_t>(r.to_skill);
        set_aware(d, true);  // the price the player sees is the kind's
        carry(d);
        keys("a");
        set_up_message_log();
        EXPECT_TRUE(learn_about_object(r.deep));
        EXPECT_EQ(last_message(), r.text);
    }
    EXPECT_EQ(inventory[0].feeling, object_feeling.unknown);  // the plain one: none becomes unknown
    // Sense magic: weapons get a feeling, rings of a known kind are identified.
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    object_entry e = make(SWORD, 1);
    e.ego_idx = 1;
    carry(e);
    keys("a");
    EXPECT_TRUE(sense_magic_on_item());
    // An ego is felt as good here and not as excellent, so this prompt gives the light feeling.
    EXPECT_EQ(inventory[0].feeling, object_feeling.good);
    EXPECT_TRUE(inventory[0].knowledge & object_knowledge.sensed);
    EXPECT_EQ(last_message().rfind("In your pack: a Dagger", 0), 0u) << last_message();
    object_entry amulet = make(AMULET, 0);
    // The amulet's kind has to be known beforehand, as it is then that the prompt identifies the
    // object completely.
    set_aware(amulet, true);
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    carry(amulet);
    keys("a");
    EXPECT_TRUE(sense_magic_on_item());
    EXPECT_TRUE(object_is_known(inventory[0]));
}

// Covers identifying one item, revealing everything about it, and identifying all that is carried.
// The sound depends on what the item turns out to be, and a plain dagger asks for none.
TEST_F(object_knowledge_test, IdentifyingWithItsSounds) {
    struct row {
        int artifact, ego;
        bool cursed;
        int value;
        std::vector<int> sounds;
    };
    const row rows[] = {
        {1, 0, false, 1000, {89}},
        {0, 1, false, 1000, {88}},
        {0, 0, true, 0, {87}},
        {0, 0, false, 1000, {}},
    };
    for (const row& r : rows) {
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        object_entry d = make(SWORD, 1);
        d.artifact_idx = static_cast<uint8_t>(r.artifact);
        d.ego_idx = static_cast<uint8_t>(r.ego);
        if (r.cursed) d.flags3 |= object_flags3.LIGHT_CURSE;
        d.base_value = r.value;
        carry(d);
        // Cleared after the dagger is carried. The whole list is compared, so one extra sound
        // would fail the row.
        sounds.clear();
        keys("a");
        EXPECT_TRUE(identify_item());
        EXPECT_TRUE(object_is_known(inventory[0]));
        EXPECT_EQ(sounds, r.sounds);
        EXPECT_EQ(last_message().rfind("In your pack: ", 0), 0u);
    }
    // The caller's tester holds: nothing passes, the refusal and false.
    item_filter_hook = [](const object_entry&) { return false; };
    EXPECT_FALSE(identify_item());
    EXPECT_EQ(last_message(), "You have nothing to identify.");
    // Full identification sets both bits and opens the object's screen.
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    carry(make(SWORD, 1));
    // The bit is taken away first, so finding it set afterwards shows that the full identification
    // put it there.
    object_kind_list[inventory[0].k_idx].memory &= static_cast<uint8_t>(~object_memory.effect_known);
    // The letter chooses the dagger, and the escape at the end leaves the screen that opens.
    keys("a{dump}\\e");
    EXPECT_TRUE(reveal_all_item_properties());
    EXPECT_TRUE(inventory[0].knowledge & object_knowledge.fully_known);
    EXPECT_TRUE(object_kind_list[inventory[0].k_idx].memory & object_memory.effect_known);
    // Everything carried at once.
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    carry(make(SWORD, 1));
    wear(inventory_slot.body, make(SOFT_ARMOUR, 1));
    // No key script is loaded, since this works on the pack and the worn gear without asking.
    identify_all_carried();
    EXPECT_TRUE(object_is_known(inventory[0]));
    EXPECT_TRUE(object_is_known(inventory[inventory_slot.body]));
}

// Mana gained is a tenth of the energy drawn: 120 from the staff gives 12 and 70 from the wand
// gives 7. The rod's 10 counts as nothing useable.
TEST_F(object_knowledge_test, DrainingCharges) {
    // Raised from the fixture's 50 so that the last row, with 100 mana, stands exactly at the
    // maximum.
    player->mana_max = 100;
    struct row {
        // Each row holds its own copy of the device. The staff emptied in the second row is
        // therefore full again in the fourth.
        object_entry o;
        int mana_before;
        int mana_after;
        const char* text;
    };
    object_entry rod = make(ROD, 0);  // level 5: (5 + 5) x 1 x 50 / 50 = 10
    object_entry staff = make(STAFF, 0);
    staff.pval1 = 8;  // level 5: 10 x 12 = 120
    object_entry wand = make(WAND, 0);
    wand.pval1 = 10;  // level 2: 7 x 10 = 70
    const row rows[] = {
        {rod, 0, 0, "That rod had no useable energy."},
        {staff, 0, 12, "You feel your head clear a little."},
        {wand, 0, 7, "You feel your head clear a little."},
        {staff, 100, 100, "Your mana was already at maximum.  Staff not drained."},
    };
    for (const row& r : rows) {
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        carry(r.o);
        player->mana_now = static_cast<int16_t>(r.mana_before);
        keys("a");
        set_up_message_log();
        // Starts as true, so the rows that drain nothing pass only if the call itself writes
        // false.
        bool drained = true;
        // True here means that a device was chosen. Whether any mana came of it is told through
        // the pointer.
        EXPECT_TRUE(drain_charges_to_mana(&drained));
        EXPECT_EQ(player->mana_now, r.mana_after);
        EXPECT_EQ(last_message(), r.text);
        EXPECT_EQ(drained, r.mana_after != r.mana_before);
        if (drained) {
            EXPECT_EQ(inventory[0].pval1, 0);
        }
    }
}

// Goes through failure, success, the artifact rules, the spread of failures, the floor messages
// and the payment in essences. A power no higher than the kind's level makes a failure certain,
// which several parts rely on.
TEST_F(object_knowledge_test, RechargingOutcomes) {
    // Power at or below the kind's level always fails.
    object_entry wand = make(WAND, 0);  // Monster Mending, level 2, 10 charges a wand
    // The message checked below names the wand's kind, so the kind has to be recognised first.
    set_kind_recognised(&wand);
    for (uint32_t seed = 1; seed <= 30; seed++) {
        rng_seed_table(seed);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        wand.pval1 = 0;
        carry(wand);
        // At Magical Device 100 a failed recharge always spares the wand, so all 30 seeds must
        // give the same message.
        set_skill(SKILL_MAGICAL_DEVICE, 100);
        keys("a");
        set_up_message_log();
        ASSERT_TRUE(recharge_item(2, false));
        EXPECT_EQ(last_message(), "You save your Wand of Monster Mending from destruction, but all charges are lost.");
    }
    // A staff stack gains at least one charge.
    object_entry staff = make(STAFF, 0, 4);
    set_kind_recognised(&staff);
    for (uint32_t seed = 1; seed <= 30; seed++) {
        rng_seed_table(seed);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        staff.pval1 = 0;
        carry(staff);
        keys("a");
        ASSERT_TRUE(recharge_item(10000, false));
        EXPECT_GE(inventory[0].pval1, 1);
        EXPECT_LE(inventory[0].pval1, 2);  // 1..8, divided by the 4 staffs
    }
    // An artifact is capped at its kind's charges, and a failure drains it.
    object_entry a = make(WAND, 0);
    a.artifact_idx = 1;
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    // One short of the kind's 10 charges, so a gain without the cap would usually go past the 10
    // expected below.
    a.pval1 = 9;
    carry(a);
    keys("a");
    ASSERT_TRUE(recharge_item(10000, false));
    EXPECT_EQ(inventory[0].pval1, 10);
    inventory[0].pval1 = 9;
    keys("a");
    // Power 1 is below the wand's level of 2, so this is certain to fail.
    ASSERT_TRUE(recharge_item(1, false));
    EXPECT_EQ(inventory[0].pval1, 0);
    EXPECT_NE(last_message().find("The recharging backfires - "), std::string::npos);
    // The outcomes of failure by Magical Device: 0 and 100.
    struct tally {
        int saved = 0, one = 0, all = 0;
    };
    // Power 1 fails for both types, so each seed ends in one of the failure outcomes. Every
    // combination uses the same 200 seeds.
    const auto failures = [&](int type, int device) {
        tally t;
        set_skill(SKILL_MAGICAL_DEVICE, device);
        for (uint32_t seed = 1; seed <= 200; seed++) {
            rng_seed_table(seed);
            for (object_entry& o : inventory) o = object_entry{};
            player->pack_count = 0;
            object_entry d = make(type, 0, 3);
            d.pval1 = 5;
            carry(d);
            keys("a");
            set_up_message_log();
            EXPECT_TRUE(recharge_item(1, false));
            if (last_message().find("You save your") == 0) t.saved++;
            // The stack starts with three, so two left means that a single device was destroyed.
            // An empty kind index below means that the slot was cleared.
            if (inventory[0].quantity == 2) t.one++;
            if (!inventory[0].k_idx) t.all++;
        }
        return t;
    };
    // With no wand saved at skill 0, the 200 failures should split into about 80 that lose one and
    // 120 that lose all. The bounds of 50 and 90 sit well below those.
    const tally w100 = failures(WAND, 100), w0 = failures(WAND, 0), s100 = failures(STAFF, 100),
                s0 = failures(STAFF, 0);
    EXPECT_EQ(w100.saved, 200);
    EXPECT_EQ(w0.saved, 0);
    EXPECT_GT(w0.one, 50);   // 40 in 100 of the rest lose one
    EXPECT_GT(w0.all, 90);   // 60 in 100 lose the stack
    EXPECT_EQ(s100.saved, 200);
    EXPECT_EQ(s0.all, 0);    // a staff never loses the whole stack
    EXPECT_GT(s0.saved, 50);
    EXPECT_GT(s0.one, 90);
    // A floor wand that is consumed uses the floor forms.
    set_skill(SKILL_MAGICAL_DEVICE, 0);
    bool consumed = false;
    // Losing the stack is a matter of chance, so seeds are tried until the log shows it. The check
    // after the loop makes sure that it did happen.
    for (uint32_t seed = 1; seed <= 30 && !consumed; seed++) {
        rng_seed_table(seed);
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        remove_all_objects();
        object_entry f = make(WAND, 0, 2);
        f.pval1 = 5;
        f.noticed = 1;
        pile_object_at_grid(player->pos_y, player->pos_x, &f);
        set_up_message_log();
        keys("-a");
        ASSERT_TRUE(recharge_item(1, false));
        consumed = said("Wild magic consumes");
        if (consumed) {
            EXPECT_TRUE(said("You see "));
            EXPECT_FALSE(said("You have "));
        }
    }
    EXPECT_TRUE(consumed);
    // The essence form offers only what the pouch can pay for, and pays it
    // (Door Warping: FORCE 2).
    for (object_entry& o : inventory) o = object_entry{};
    player->pack_count = 0;
    // The search above can leave wands lying on the floor, and the prompt could offer those as
    // well.
    remove_all_objects();
    carry(make(WAND, 5));
    player->essences.fill(0);
    // One essence is less than the two the wand costs, so nothing is offered and no keys are
    // needed.
    player->essences[8] = 1;
    EXPECT_FALSE(recharge_item(200, true));
    EXPECT_EQ(last_message(), "You either have nothing to recharge or don't have enough essences.");
    player->essences[8] = 3;
    keys("a");
    EXPECT_TRUE(recharge_item(200, true));
    // Three essences less the price of two leaves one.
    EXPECT_EQ(player->essences[8], 1);
    player->essences.fill(0);
}
