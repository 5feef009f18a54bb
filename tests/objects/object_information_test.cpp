// The information text of objects: the property sentences and physical
// remarks as the text sink receives them, and the descriptive paragraph.

#include "information_fixture.h"

#include <functional>

#include "level_picture.h"
#include "objects/object_information.h"
#include "spells/use_commands.h"

namespace {

// Short names for the four sets of flag bits. As they are not local variables, the lambdas in the
// tables below can use them without a capture.
const object_pval_flag_bits& pv = object_pval_flags;
const object_flag1_bits& f1 = object_flags1;
const object_flag2_bits& f2 = object_flags2;
const object_flag3_bits& f3 = object_flags3;

// Expected at the end of every text about a melee sword of type 23, even when there is no property
// to tell. Weapons that can be thrown get a longer remark instead.
const char* const SWORD_SKILL = "\nYour Swordsmanship skill affects how well you use this weapon in melee.\n";

// Tests compare the whole text that the properties routine sends out, captured by the recorder, so
// an extra sentence fails a case just as a missing one does.
class properties_test : public information_test {
protected:
    // What the information screen writes of the object with the cursor on row 3.
    static std::string told(const object_entry& o, bool keep_knowledge = true, bool show = true) {
        // The recorder keeps adding to its text, so it is emptied before each object. The cursor
        // is set high on the screen because the remarks are held back near the bottom.
        recorded().clear();
        set_cursor_position(3, 0);
        object_list_properties(&o, keep_knowledge, show);
        return recorded();
    }
};

// One row of the table: a name for failure messages, the type and sub-type of the plain object to
// start from, a function that adds the properties under test, and the complete expected text. An
// empty text means that nothing may be told.
struct property_case {
    const char* what;
    int type, sub_type;
    std::function<void(object_entry&)> give;
    std::string text;
};

TEST_F(properties_test, SentencesForEachKindOfProperty) {
    const int ring = 45, amulet = 40;
    // The thrown damage rows turn on the highest roll. At power 10 the limit is 10 / 7 + 6 = 7, so
    // 1d7 just reaches it and is told, while 2d3 stops at 6 and is not. The potion is an exception
    // and gets its 1d1 told all the same. Among the curses, HEAVY_CURSE says nothing without
    // LIGHT_CURSE, and PERMA_CURSE replaces the wording of both.
    const property_case cases[] = {
        // Modifiers: two runs, largest first; the six stats alone; the factors.
        {"two modifier runs", ring, 1,
         [](object_entry& o) {
             // Each of the modifiers has its own set of flags, so one object can raise several
             // things by different amounts. Two stats that share a modifier are joined in one
             // sentence.
             o.pval1 = 2, o.pval1_flags = pv.STR | pv.WIS;
             o.pval2 = 1, o.pval2_flags = pv.SPEED;
         },
         "It increases your strength and wisdom by 2.\nIt increases your speed by 1.\n"},
        {"all stats", ring, 1, [](object_entry& o) { o.pval1 = 3, o.pval1_flags = 0x3F; },
         "It increases all your stats by 3.\n"},
        {"all stats down and the factors", amulet, 1,
         [](object_entry& o) {
             // 0x3F is the six stat bits together. The sentence about all stats comes first even
             // though its value is negative, while other negative runs come last.
             o.pval1 = -2, o.pval1_flags = 0x3F;
             o.pval2 = 2, o.pval2_flags = pv.DEVICE | pv.SAVE;
             // The numbers told are multiples of the modifier: mana 1 x 15, disarming 1 x 10,
             // device skill and saving throw 2 x 5. The last three all reach 10 and therefore
             // share one sentence, although they come from two different modifiers.
             o.pval3 = 1, o.pval3_flags = pv.DISARM | pv.MANA;
         },
         "It decreases all your stats by 2.\nIt increases your mana by 15.\n"
         "It increases your disarming, device skill, and saving throw by 10.\n"},
        {"a negative run last", ring, 1,
         [](object_entry& o) {
             o.pval1 = -1, o.pval1_flags = pv.STEALTH;
             // Light is not listed among the modifiers but gets a sentence of its own ahead of
             // them. Infravision, with the same value of 4, follows in the usual form.
             o.pval2 = 4, o.pval2_flags = pv.INFRA | pv.LIGHT;
         },
         "It provides light (radius 4) forever.\nIt increases your infravision by 4.\n"
         "It decreases your stealth by 1.\n"},
        // Sustains.
        {"one sustain", ring, 1, [](object_entry& o) { o.flags1 = f1.SUST_STR; }, "It sustains your strength. \n"},
        {"two sustains", ring, 1, [](object_entry& o) { o.flags1 = f1.SUST_STR | f1.SUST_CHR; },
         "It sustains your strength and charisma. \n"},
        {"all sustains", ring, 1, [](object_entry& o) { o.flags1 = 0x3F; }, "It sustains all your stats. \n"},
        // Slays and the bane of dragons.
        {"three slays", ring, 1, [](object_entry& o) { o.flags1 = f1.SLAY_ANIMAL | f1.SLAY_UNDEAD | f1.SLAY_GIANT; },
         "It slays animals, undead, and giants. \n"},
        {"bane after slays", ring, 1,
         [](object_entry& o) { o.flags1 = f1.SLAY_EVIL | f1.SLAY_DRAGON | f1.KILL_DRAGON; },
         "It slays evil, and is the bane of dragons everywhere. \n"},
        {"bane alone", ring, 1, [](object_entry& o) { o.flags1 = f1.KILL_DRAGON; },
         "It is the bane of dragons everywhere. \n"},
        // Brands.
        {"two brands", ring, 1, [](object_entry& o) { o.flags1 = f1.BRAND_FIRE | f1.BRAND_COLD; },
         "It burns and freezes your foes. \n"},
        {"flame alone", ring, 1, [](object_entry& o) { o.flags1 = f1.BRAND_FLAME; },
         "It incinerates everything it touches. \n"},
        {"venom alone", ring, 1, [](object_entry& o) { o.flags1 = f1.BRAND_VENOM; },
         "It injects deadly poisons into everything it touches. \n"},
        {"a brand, flame and venom", ring, 1,
         [](object_entry& o) { o.flags1 = f1.BRAND_ACID | f1.BRAND_FLAME | f1.BRAND_VENOM; },
         "It melts your foes, and incinerates and injects poison into everything it touches. \n"},
        // VORPAL by type, with the skill remarks of weapons and launchers.
        {"vorpal bow", 26, 1, [](object_entry& o) { o.flags1 = f1.VORPAL; },
         "The missiles this weapon shoots drive deeply into their targets. \n"
         "\nYour Archery -- Bows skill affects how well you shoot with this weapon.\n"},
        {"vorpal club", 21, 1, [](object_entry& o) { o.flags1 = f1.VORPAL; },
         "It is a weapon of concussion. \n\nYour Clubbing skill affects how well you use this weapon in melee.\n"},
        {"vorpal arrow", 17, 2, [](object_entry& o) { o.flags1 = f1.VORPAL; }, "It drives deeply into your foes. \n"},
        {"vorpal sword", 23, 3, [](object_entry& o) { o.flags1 = f1.VORPAL; },
         std::string("It is a vorpal blade. \n") + SWORD_SKILL},
        // Throwing and two hands.
        {"balanced throwing sword", 23, 3, [](object_entry& o) { o.flags1 = f1.THROWING | f1.PERFECT_BALANCE; },
         "It is deadly when thrown. \n\nYour Swordsmanship skill affects how well you use this weapon in melee, "
         "but if you throw it, your Throwing skill is what matters.\n"},
        {"throwing, best in two hands", 23, 3, [](object_entry& o) { o.flags1 = f1.THROWING | f1.TWO_HANDED_DES; },
         "It can be thrown effectively. \nOnly the strongest can wield this weapon in one hand. \n\n"
         "Your Swordsmanship skill affects how well you use this weapon in melee, "
         "but if you throw it, your Throwing skill is what matters.\n"},
        {"two hands required", 22, 4, [](object_entry& o) { o.flags1 = f1.TWO_HANDED_REQ | f1.TWO_HANDED_DES; },
         "It requires two hands to wield. \n\nYour Jousting skill affects how well you use this weapon in melee.\n"},
        // Immunities and resistances.
        {"one immunity", ring, 1, [](object_entry& o) { o.flags2 = f2.IM_FIRE; }, "It provides immunity to fire. \n"},
        {"two immunities", ring, 1, [](object_entry& o) { o.flags2 = f2.IM_ACID | f2.IM_COLD; },
         "It provides immunity to acid and frost. \n"},
        {"three resistances", ring, 1, [](object_entry& o) { o.flags2 = f2.RES_POIS | f2.RES_NEXUS | f2.RES_DISEN; },
         "It provides resistance to poison, nexus, and disenchantment. \n"},
        // Fear, blindness and confusion in all seven combinations.
        {"fear", ring, 1, [](object_entry& o) { o.flags2 = f2.RES_FEAR; }, "It renders you fearless. \n"},
        {"blindness", ring, 1, [](object_entry& o) { o.flags2 = f2.RES_BLIND; },
         "It provides resistance to blindness. \n"},
        {"confusion", ring, 1, [](object_entry& o) { o.flags2 = f2.RES_CONFU; },
         "It provides resistance to confusion.\n"},
        {"fear and blindness", ring, 1, [](object_entry& o) { o.flags2 = f2.RES_FEAR | f2.RES_BLIND; },
         "It renders you fearless, and provides resistance to blindness. \n"},
        {"fear and confusion", ring, 1, [](object_entry& o) { o.flags2 = f2.RES_FEAR | f2.RES_CONFU; },
         "It renders you fearless, and provides resistance to confusion.\n"},
        {"blindness and confusion", ring, 1, [](object_entry& o) { o.flags2 = f2.RES_BLIND | f2.RES_CONFU; },
         "It provides resistance to blindness and confusion.\n"},
        {"all three", ring, 1, [](object_entry& o) { o.flags2 = f2.RES_FEAR | f2.RES_BLIND | f2.RES_CONFU; },
         "It renders you fearless, and provides resistance to blindness and confusion.\n"},
        // Abilities, with the light clause by type.
        {"two abilities", ring, 1, [](object_entry& o) { o.flags3 = f3.SEE_INVIS | f3.FREE_ACT; },
         "It allows you to see invisible monsters and provides immunity to paralysis. \n"},
        {"light on a ring", ring, 1, [](object_entry& o) { o.flags3 = f3.LITE; },
         "It provides permanent light (+1 light radius). \n"},
        {"light on a sword", 23, 3, [](object_entry& o) { o.flags3 = f3.LITE | f3.BLESSED; },
         std::string("It provides permanent light and hurts creatures susceptible to light and has been blessed by "
                     "the gods. \n") +
             SWORD_SKILL},
        {"light on a throwing sword", 23, 3,
         [](object_entry& o) {
             // THROWING changes the words for the light as well: the weapon now shines brightly,
             // as an arrow does, where the sword above provides permanent light.
             o.flags1 = f1.THROWING;
             o.flags3 = f3.LITE;
         },
         "It can be thrown effectively. \nIt shines brightly and hurts creatures susceptible to light. \n\n"
         "Your Swordsmanship skill affects how well you use this weapon in melee, "
         "but if you throw it, your Throwing skill is what matters.\n"},
        {"light on an arrow", 17, 2, [](object_entry& o) { o.flags3 = f3.LITE; },
         "It shines brightly and hurts creatures susceptible to light. \n"},
        // Drawbacks and the three curse forms.
        {"drawbacks and a curse", ring, 1,
         [](object_entry& o) { o.flags3 = f3.AGGRAVATE | f3.DRAIN_EXP | f3.LIGHT_CURSE; },
         "It aggravates nearby creatures, drains experience, and is cursed. \n"},
        {"a heavy curse", ring, 1, [](object_entry& o) { o.flags3 = f3.LIGHT_CURSE | f3.HEAVY_CURSE; },
         "It is powerfully cursed. \n"},
        {"a permanent curse", ring, 1,
         [](object_entry& o) { o.flags3 = f3.LIGHT_CURSE | f3.HEAVY_CURSE | f3.PERMA_CURSE; },
         "It can never be taken off once put on. \n"},
        {"a heavy curse the object does not carry", ring, 1, [](object_entry& o) { o.flags3 = f3.HEAVY_CURSE; }, ""},
        // What cannot harm it, joined with "or".
        {"two ignores", ring, 1, [](object_entry& o) { o.flags2 = f2.IGNORE_ACID | f2.IGNORE_FIRE; },
         "It cannot be damaged by acid or fire. \n"},
        {"three ignores", ring, 1,
         [](object_entry& o) { o.flags2 = f2.IGNORE_ACID | f2.IGNORE_FIRE | f2.IGNORE_COLD; },
         "It cannot be damaged by acid, fire, or frost. \n"},
        // Light sources.
        {"a lantern", 39, 1, [](object_entry& o) { o.pval2 = 2, o.pval2_flags = pv.LIGHT; },
         "It provides light (radius 2) when fueled.\n"},
        {"a lantern without fuel", 39, 1,
         [](object_entry& o) {
             o.pval2 = 2, o.pval2_flags = pv.LIGHT;
             // The same lantern as in the row above, apart from this flag, which turns "when
             // fueled" into "forever".
             o.flags3 = f3.NO_FUEL;
         },
         "It provides light (radius 2) forever.\n"},
        // Thrown damage on both sides of power / 7 + 6 (7 at power 10).
        {"a flask of 1d7", 77, 0, [](object_entry& o) { o.dice_count = 1, o.dice_sides = 7; },
         "It does 1d7 damage when thrown.\n"},
        {"a flask of 2d3", 77, 0, [](object_entry& o) { o.dice_count = 2, o.dice_sides = 3; }, ""},
        {"the potion of sub-type 3", 75, 3, [](object_entry&) {}, "It does 1d1 damage when thrown.\n"},
        {"a sword's dice are not thrown damage", 23, 3, [](object_entry& o) { o.dice_count = 9, o.dice_sides = 9; },
         SWORD_SKILL},
    };
    // Every row starts from a new plain object, so no property carries over from the one before.
    // EXPECT lets the loop run on after a mismatch, and the row's name says which one failed.
    for (const property_case& c : cases) {
        object_entry o = plain(c.type, c.sub_type);
        c.give(o);
        EXPECT_EQ(told(o), c.text) << c.what;
    }
}

TEST_F(properties_test, KnowledgeDecidesWhatIsTold) {
    // Without show-properties only the physical remarks; an unknown object's
    // own flags stay untold.
    object_entry sword = plain(23, 3);
    // The slay sits on this one sword and not on its kind. It may be told only when the object is
    // fully known and its properties are asked for.
    sword.flags1 = f1.SLAY_EVIL;
    EXPECT_EQ(told(sword, true, false), SWORD_SKILL);
    // At this level of knowledge the slay still has to stay hidden, even though the properties are
    // now asked for.
    sword.knowledge = object_knowledge.known;
    EXPECT_EQ(told(sword), SWORD_SKILL);

    // A kind's THROWING makes the weapon a ranged one.
    object_entry dagger = make(kind(23, 1));
    dagger.knowledge = object_knowledge.known;
    EXPECT_EQ(told(dagger), "It can be thrown effectively. \n\nThis specialized ranged weapon is unsuitable for melee "
                            "combat.  When thrown, your Throwing skill determines the damage it does.\n");

    // The boulder whose effect is known always gets its properties.
    object_entry boulder = make(kind(2, 3));
    boulder.knowledge = object_knowledge.known;
    EXPECT_EQ(told(boulder, true, false), "");
    // What is remembered about the kind now overrules the request to leave the properties out. The
    // same object, which gave no text a moment ago, gets the full list.
    kind_record(boulder.k_idx).memory |= object_memory.effect_known;
    EXPECT_EQ(told(boulder, true, false),
              "It cannot be damaged by acid, electricity, fire, or frost. \nIt does 2d6 damage when thrown.\n");
}

TEST_F(properties_test, TheActivationIsToldAndLearnt) {
    // Activation 2, magic mapping, at a chance of 75: a device skill 12
    // above the ring's level on a lit grid.
    ASSERT_TRUE(make_level_from_picture({"#####", "#,@,#", "#####"}));
    object_entry ring = plain(45, 1);
    ring.activation = 2;
    player->ability_device = static_cast<int16_t>(kind_record(ring.k_idx).level + 12);
    // The expected line contains the failure chance, 100 - 75 = 25%. Checking the chance first
    // separates a wrong setup from a wrong sentence.
    ASSERT_EQ(device_success_chance(ring), 75);
    const std::string line = "Activation:  magic mapping every 30-60 turns.  [25% fail]\n\n";
    // The order of the two calls matters. With the knowledge kept, the text appears but the kind's
    // memory stays as it was; the second call gives the same line and marks the effect as known,
    // which could not be undone for the first check.
    EXPECT_EQ(told(ring, true), line);
    EXPECT_EQ(kind_record(ring.k_idx).memory & object_memory.effect_known, 0);
    EXPECT_EQ(told(ring, false), line);
    EXPECT_NE(kind_record(ring.k_idx).memory & object_memory.effect_known, 0);
}

TEST_F(properties_test, RemarksStopNearTheBottom) {
    int w = 0, h = 0;
    terminal_get_size(&w, &h);
    // A staff of 60 repair worn down to 20: damaged, and still durable.
    object_entry staff = plain(55, 0);
    kind_record(staff.k_idx).base_armor = 60;
    // 20 is below the kind's 60, hence damaged, but still high enough for a staff to count as
    // durable. The two remarks do not exclude each other.
    staff.base_armor = 20;
    // Tries both sides of the limit: with the cursor on row h - 4 the remarks are still written,
    // one row lower nothing is. On a screen of 24 rows these are rows 20 and 21.
    for (int row : {h - 4, h - 3}) {
        recorded().clear();
        set_cursor_position(row, 0);
        object_list_properties(&staff, true, true);
        EXPECT_EQ(recorded(), row == h - 4 ? "This item is damaged.\nThis item is unusually durable.\n" : "") << row;
    }
    // An undamaged potion of no durability says nothing.
    object_entry potion = plain(75, 0);
    potion.base_armor = 0;
    EXPECT_EQ(told(potion), "");
    // What counts as durable depends on the type. A potion is normally worth 0 here, so a single
    // point is already unusual.
    potion.base_armor = 1;
    EXPECT_EQ(told(potion), "This item is unusually durable.\n");
}

// ---------------------------------------------------------------------------
// The descriptive paragraph

class describe_test : public information_test {
protected:
    // Puts the kind's description into a text buffer of the test's own.
    void describe_kind_as(int k, const std::string& text) {
        // The null at the front makes offset 0 an empty text, so the description begins at offset
        // 1, the value stored in the record. Each call replaces the whole buffer, so only the kind
        // described last has a valid text: a test has to finish with one kind before it moves on
        // to the next.
        kind_texts = std::string(1, '\0') + text + std::string(1, '\0');
        // Taken after the assignment, which may have moved the characters. The pointer stays good
        // only until kind_texts is changed again.
        object_kind_text = kind_texts.data();
        kind_record(k).text = 1;
    }
    static std::string described(const object_entry& o) {
        // Room for 2047 characters and the closing null, the length at which the test of long
        // descriptions expects the cut.
        char buffer[2048];
        object_describe_text(buffer, sizeof buffer, &o);
        return buffer;
    }
    // Owns the characters that object_kind_text points at, so it has to outlive every call that
    // reads a description.
    std::string kind_texts;
};

TEST_F(describe_test, OpeningsByTypeAndFlavor) {
    const int potion = kind(75, 0);
    // The text begins in the middle of a sentence, because for potions, amulets, scrolls and wands
    // an opening such as "A potion" is put in front.
    describe_kind_as(potion, "that smells of rain.");
    object_entry o = make(potion);
    struct flavor_case {
        int flavor;
        const char* text;
    };
    // Flavors 102 "Amber" and 103 "Cloudy" are potion words.
    const flavor_case flavors[] = {{102, "An amber potion that smells of rain."},
                                   {103, "A cloudy potion that smells of rain."},
                                   {0, "A potion that smells of rain."}};
    for (const flavor_case& c : flavors) {
        // The flavor word is written in lower case and decides the article: "An amber", but "A
        // cloudy". Flavor 0 gives no word, and the article then goes with "potion".
        kind_record(potion).flavor = static_cast<int16_t>(c.flavor);
        EXPECT_EQ(described(o), c.text) << c.flavor;
    }

    const int amulet = kind(40, 1);
    describe_kind_as(amulet, "of knotted grass.");
    kind_record(amulet).flavor = 0;
    EXPECT_EQ(described(make(amulet)), "An amulet of knotted grass.");

    const int scroll = kind(70, 1);
    describe_kind_as(scroll, "sealed with wax.");
    kind_record(scroll).flavor = 0;
    // With no flavor a scroll is called a parchment scroll, where the potion and the amulet simply
    // go without a word.
    EXPECT_EQ(described(make(scroll)), "A parchment scroll sealed with wax.");

    // Other types: the description alone, its "& " made an article.
    const int sword = kind(23, 3);
    // The article follows the first letter of the next word: "old" makes it An, "thin" below makes
    // it A.
    describe_kind_as(sword, "& old blade.");
    EXPECT_EQ(described(make(sword)), "An old blade.");
    describe_kind_as(sword, "& thin blade.");
    EXPECT_EQ(described(make(sword)), "A thin blade.");
    // Without a description nothing at all is written, not even an article.
    describe_kind_as(sword, "");
    EXPECT_EQ(described(make(sword)), "");
}

TEST_F(describe_test, KnownEffectsBeforeTheFullStop) {
    // A potion of Second Sight (12-24 turns of sensitive eyes).
    const int potion = kind(75, 25);
    describe_kind_as(potion, "that smells of rain.");
    kind_record(potion).flavor = 103;  // "Cloudy"
    object_entry drink = make(potion);
    EXPECT_EQ(described(drink), "A cloudy potion that smells of rain.");
    // Knowing the effect of the kind is enough, although this one potion is not marked as known.
    // The addition goes in front of the full stop, so "rain." becomes "rain (duration 12-24)."
    kind_record(potion).memory |= object_memory.effect_known;
    EXPECT_EQ(described(drink), "A cloudy potion that smells of rain (duration 12-24).");
    // The memory is cleared so that the next check rests only on the knowledge held by the object
    // itself.
    kind_record(potion).memory = 0;
    drink.knowledge = object_knowledge.fully_known;
    EXPECT_EQ(described(drink), "A cloudy potion that smells of rain (duration 12-24).");

    // A wand of Light Lance (4d5) to a device skill 12 above its level, on
    // a lit grid: a chance of sqrt(12 x 256), 55 rounded, + 20 = 75.
    ASSERT_TRUE(make_level_from_picture({"#####", "#,@,#", "#####"}));
    const int wand = kind(65, 7);
    describe_kind_as(wand, "of twisted bronze.");
    kind_record(wand).flavor = 0;
    object_entry lance = make(wand);
    player->ability_device = static_cast<int16_t>(kind_record(wand).level + 12);
    // Both texts below depend on this chance, one by its 25% failure and the other by leaving it
    // out.
    ASSERT_EQ(device_success_chance(lance), 75);
    lance.knowledge = object_knowledge.fully_known;
    // Full knowledge of the object gives the damage but not the chance of failure, which appears
    // only after the kind's effect is remembered as well.
    EXPECT_EQ(described(lance), "A wand of twisted bronze (damage: 4d5).");
    kind_record(wand).memory |= object_memory.effect_known;
    EXPECT_EQ(described(lance), "A wand of twisted bronze (damage: 4d5) [25% fail].");
    // A description that does not end in a full stop takes nothing.
    describe_kind_as(wand, "of twisted bronze");
    EXPECT_EQ(described(lance), "A wand of twisted bronze");
}

TEST_F(describe_test, ArtifactsAndEgos) {
    object_entry o = make(kind(23, 3));
    o.artifact_idx = 26;
    // Offset 0 means that the artifact has no description, and a fixed text takes its place.
    artifact_list[26].text = 0;
    EXPECT_EQ(described(o), "This is an artifact.  Although all knowledge of it has been forgotten, it has lost none "
                            "of its power.");

    o.artifact_idx = 0;
    describe_kind_as(o.k_idx, "& fine blade.");
    // Laid out like the kind texts, with a null in front so that the ego's description starts at
    // offset 1.
    std::string ego_texts = std::string(1, '\0') + "It hums." + std::string(1, '\0');
    ego_item_text = ego_texts.data();
    // Entry 0 is passed over and the first ego with a name is used, so the test does not depend on
    // a certain number. The check after the loop catches a table without any.
    int ego = 1;
    while (ego < size_limits.ego_items && ego_item_list[ego].name == 0) ego++;
    ASSERT_LT(ego, size_limits.ego_items);
    // The ego table is shared with other tests, so the record's old offset is kept and put back at
    // the end.
    const uint32_t saved_ego = ego_item_list[ego].text;
    ego_item_list[ego].text = 1;
    o.ego_idx = static_cast<uint8_t>(ego);
    EXPECT_EQ(described(o), "A fine blade.");  // an unknown ego is not told
    o.knowledge = object_knowledge.known;
    // Once the object is known the ego's text follows the kind's, set apart by a line of three
    // dashes after 35 spaces.
    EXPECT_EQ(described(o), "A fine blade.\n" + std::string(35, ' ') + "---\nIt hums.");
    ego_item_list[ego].text = saved_ego;
}

TEST_F(describe_test, ALongDescriptionIsCut) {
    const int sword = kind(23, 3);
    // 3000 characters in all, more than the buffer of 2048 holds. The effect is marked as known
    // below, so the step that adds to the sentence also meets a text that has lost its full stop.
    describe_kind_as(sword, std::string(2999, 'x') + ".");
    kind_record(sword).memory |= object_memory.effect_known;
    const std::string text = described(make(sword));
    // The cut leaves 2047 characters and the closing null, with nothing added after them.
    EXPECT_EQ(text, std::string(2047, 'x'));
    // A description is data, never a format.
    describe_kind_as(sword, "& %s%n blade.");
    // The percent signs must come through as they stand. Used as a format, %s and %n would reach
    // for arguments that were never passed.
    EXPECT_EQ(described(make(sword)), "A %s%n blade.");
}

}  // namespace
