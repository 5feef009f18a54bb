// Flag words, pvals and the names of objects.

#include <functional>
#include <set>

#include "objects/chest_traps.h"
#include "objects_fixture.h"

namespace {

// Pins down the exact text given to an object, then the flag words and pval lookups. The table of
// name cases follows one path: make an object of a kind, edit the object or the global state, call
// name and compare the whole string. What the player has learnt lives in two places, the object's
// knowledge bits and the kind's memory, and the cases change both. Kind records, options, player
// state and the two name overrides are global, so SetUp has to run before each case of the table,
// not just before each test.
class NamesTest : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        // A known flavor for each flavored kind the cases use.
        kind_record(kind(tval.potion, 0)).flavor = flavor_index(tval.potion, "Amber");
        // Potion kinds 0 and 3 share one flavor, so the expected text can use the same word for
        // both.
        kind_record(kind(tval.potion, 3)).flavor = flavor_index(tval.potion, "Amber");
        kind_record(kind(tval.staff, 0)).flavor = any_flavor(tval.staff);
        kind_record(kind(tval.wand, 0)).flavor = any_flavor(tval.wand);
        // Rods are given a flavor of the wand type, while the other kinds here use their own.
        kind_record(kind(tval.rod, 0)).flavor = any_flavor(tval.wand);
        // any_flavor returns the first match, so these three ring kinds carry the same word.
        kind_record(kind(tval.ring, 1)).flavor = any_flavor(tval.ring);
        kind_record(kind(tval.ring, 28)).flavor = any_flavor(tval.ring);
        kind_record(kind(tval.ring, 47)).flavor = any_flavor(tval.ring);
        kind_record(kind(tval.amulet, 12)).flavor = any_flavor(tval.amulet);
        kind_record(kind(tval.scroll, 0)).flavor = any_flavor(tval.scroll);
        // Scroll sub-type 0 reads title 0, and the scroll cases expect this text in quotes. The
        // copy is bounded by the title's own size.
        copy_bounded(scroll_titles[0].data(), "foo bar", scroll_titles[0].size());
    }
    // Finds a flavor by its type and its word, which is stored as an offset into flavor_text. The
    // search starts at 1, which leaves 0 for failure. ADD_FAILURE is used because the fatal ASSERT
    // macros need a void function; the caller goes on with 0.
    static int16_t flavor_index(int type, const char* word) {
        for (int i = 1; i < size_limits.flavors; i++) {
            if (flavor_list[i].tval == type && std::strcmp(flavor_text + flavor_list[i].text, word) == 0) return i;
        }
        ADD_FAILURE() << "no flavor " << word;
        return 0;
    }
    // Scans from 1 and takes the lowest flavor of the type, so repeated calls give the same
    // number, also when SetUp runs again.
    static int16_t any_flavor(int type) {
        for (int i = 1; i < size_limits.flavors; i++) {
            if (flavor_list[i].tval == type) return static_cast<int16_t>(i);
        }
        ADD_FAILURE() << "no flavor of type " << type;
        return 0;
    }
    // Follows the kind's flavor number to its record, then that record's offset to the word, so
    // the kind must have been given a flavor first.
    static std::string flavor_of(int k) { return flavor_text + flavor_list[kind_record(k).flavor].text; }
    // Records without a name are skipped, and both type and sub-type have to match. On failure it
    // returns 0; the test is marked failed but goes on.
    static int first_artifact_of(int type, int sub_type) {
        for (int a = 1; a < size_limits.artifacts; a++) {
            if (artifact_list[a].name && artifact_list[a].tval == type && artifact_list[a].sval == sub_type) return a;
        }
        ADD_FAILURE() << "no artifact (" << type << "," << sub_type << ")";
        return 0;
    }
};

// One row of the name table. type and sub_type choose the kind, edit changes the fresh object or
// the state around it, and article and detail are passed on to the naming call. what labels a
// failure.
struct name_case {
    const char* what;
    int type;
    int sub_type;
    std::function<void(object_entry&)> edit;
    int article;
    int detail;
    std::string expected;
};

// Sets the bit on this one object and keeps its other knowledge.
void known(object_entry& o) { o.knowledge |= object_knowledge.known; }
// Marks the kind and not the object, so other objects of that kind count as recognised too until
// the memory is reset.
void aware(object_entry& o) { object_kind_list[o.k_idx].memory |= object_memory.aware; }
// Both parts are needed for a name without its flavor word: an aware kind alone gives "an Amber
// Potion of Water", and with flavors off it becomes "a Potion of Water".
void plain_look(object_entry& o) {
    aware(o);
    set_option(option_id::show_flavors, false);
}

TEST_F(NamesTest, EveryRuleOfTheName) {
    const std::string amber = "Amber";
    // These words are read before the table is built, because rows put them into their expected
    // text. Each later SetUp gives the kinds the same flavors again, so the words stay right.
    const std::string ring_word = flavor_of(kind(tval.ring, 1));
    const std::string amulet_word = flavor_of(kind(tval.amulet, 12));
    const std::string staff_word = flavor_of(kind(tval.staff, 0));
    // The artifact rows for ring 47 and amulet 12 need an artifact of the same type and sub-type
    // as the object.
    const int one_ring = first_artifact_of(tval.ring, 47);
    const int far_knowing = first_artifact_of(tval.amulet, 12);
    const std::string far_knowing_name = artifact_names + artifact_list[far_knowing].name;
    const int16_t mine = intern_quark("mine");
    // The part before # stays an inscription and the part after it becomes the name: in full
    // detail this gives "the Dagger Stinger (1d4) {mine}".
    const int16_t custom = intern_quark("mine#Stinger");
    // Names are stored as offsets into one block of text, so the expected string comes from the
    // loaded data and follows it if it changes.
    const std::string ego_name = ego_item_names + ego_item_list[1].name;
    const int morning = 1;  // the first artifact
    const std::string morning_name = artifact_names + artifact_list[morning].name;
    const auto& f = object_pval_flags;
    // Chooses the article for a flavor word known only at run time. It tests capitals alone, as in
    // Amber, and the word must not be empty: strchr would then match the terminator and the answer
    // would be "an ".
    const auto vowel = [](const std::string& word) {
        return std::string(std::strchr("AEIOU", word[0]) ? "an " : "a ");
    };
    // Taken once and used by the prefix rows after later SetUp calls, so the kind record must stay
    // at the same address through the loop.
    object_kind& dagger_kind = kind_record(kind(tval.sword, 1));

    // Detail 0 gives the name; 1 adds dice, bonuses, armour and the state of chests and blankets;
    // 2 adds charges, fuel, pvals and charging; 3 adds the braces and the Well-balanced prefix. So
    // one object is "a Dagger" at 0 and "a Dagger (1d4)" at 1. Blanket wear compares pval1 with
    // base_armor: out of 40, 10 reads almost destroyed, 20 damaged, and 30 shows nothing. A
    // quantity override of 1 forces the plural and -1 the singular; a flavor override of 1 shows
    // the flavor and -1 hides it.
    const name_case cases[] = {
        // Article, count and plural endings.
        {"one", tval.sword, 1, [](object_entry&) {}, 1, 0, "a Dagger"},
        {"none left", tval.sword, 1, [](object_entry& o) { o.quantity = 0; }, 1, 0, "no more Daggers"},
        {"a count", tval.sword, 1, [](object_entry& o) { o.quantity = 3; }, 1, 0, "3 Daggers"},
        {"no article", tval.sword, 1, [](object_entry& o) { o.quantity = 3; }, 0, 0, "Daggers"},
        {"knives", tval.sword, 16, [](object_entry& o) { o.quantity = 2; }, 1, 0, "2 Hunting Knives"},
        {"staffs", tval.staff, 0, [](object_entry& o) { o.quantity = 2; plain_look(o); }, 1, 0,
         "2 Staffs of Darkness"},
        {"the plural of the first word", tval.boots, 1, [](object_entry& o) { o.quantity = 2; }, 1, 0,
         "2 Pairs of Leather Sandals"},
        {"the plural override prints the real count", tval.sword, 1,
         [](object_entry&) { name_quantity_override = 1; }, 1, 0, "1 Daggers"},
        {"the single override", tval.sword, 1,
         [](object_entry& o) { o.quantity = 5; name_quantity_override = -1; }, 1, 0, "a Dagger"},
        {"an before a vowel", tval.arrow, 2, [](object_entry&) {}, 1, 0, "an Arrow"},
        {"gold has no article", tval.gold, 1, [](object_entry& o) { o.pval1 = 50; }, 1, 3, "copper"},

        // Flavors.
        {"unrecognised potion", tval.potion, 0, [](object_entry&) {}, 1, 0, "an " + amber + " Potion"},
        {"flavor hidden once", tval.potion, 0, [](object_entry&) { name_flavor_override = -1; }, 1, 0, "a Potion"},
        {"recognised potion", tval.potion, 0, aware, 1, 0, "an " + amber + " Potion of Water"},
        {"recognised, flavors off", tval.potion, 0, plain_look, 1, 0, "a Potion of Water"},
        {"flavor shown once", tval.potion, 0,
         [](object_entry& o) { plain_look(o); name_flavor_override = 1; }, 1, 0, "an " + amber + " Potion of Water"},
        {"flavored plural", tval.potion, 0, [](object_entry& o) { o.quantity = 2; }, 1, 0, "2 " + amber + " Potions"},
        {"scroll title", tval.scroll, 0, [](object_entry&) {}, 1, 0, "a Scroll titled \"foo bar\""},
        {"recognised scroll", tval.scroll, 0, aware, 1, 0, "a Scroll titled \"foo bar\" of Darkness"},
        {"recognised scroll, flavors off", tval.scroll, 0, plain_look, 1, 0, "a Scroll of Darkness"},
        {"scroll sub-type beyond the titles", tval.scroll, 0, [](object_entry& o) { o.sval = 200; }, 1, 0,
         "a Scroll titled \"\""},
        {"unrecognised plain gold ring", tval.ring, 47, [](object_entry&) {}, 1, 0, "a Plain Gold Ring"},
        {"plain gold ring, flavors off", tval.ring, 47,
         [&](object_entry& o) { o.artifact_idx = static_cast<uint8_t>(one_ring); set_option(option_id::show_flavors, false); },
         1, 0, "a Plain Gold Ring"},
        {"recognised plain gold ring", tval.ring, 47,
         [&](object_entry& o) { aware(o); o.artifact_idx = static_cast<uint8_t>(one_ring); }, 1, 0, "The One Ring"},
        {"artifact of a recognised flavored kind", tval.amulet, 12,
         [&](object_entry& o) { aware(o); o.artifact_idx = static_cast<uint8_t>(far_knowing); }, 1, 0,
         "the Insight " + far_knowing_name},
        {"artifact of an unrecognised flavored kind", tval.amulet, 12,
         [&](object_entry& o) { o.artifact_idx = static_cast<uint8_t>(far_knowing); }, 1, 0,
         vowel(amulet_word) + amulet_word + " Amulet"},

        // Harmful jewels, named once known or handled.
        {"harmful amulet", tval.amulet, 12,
         [](object_entry& o) { plain_look(o); known(o); o.pval1 = -2; }, 1, 0, "an Amulet of Na\xefvet\xe9"},
        {"harmful amulet handled", tval.amulet, 12,
         [](object_entry& o) { plain_look(o); o.knowledge = object_knowledge.handled; o.pval1 = -2; }, 1, 0,
         "an Amulet of Na\xefvet\xe9"},
        {"harmful amulet not yet known", tval.amulet, 12, [](object_entry& o) { plain_look(o); o.pval1 = -2; }, 1, 0,
         "an Amulet of Insight"},
        {"harmful ring", tval.ring, 28, [](object_entry& o) { plain_look(o); known(o); o.pval1 = -1; }, 1, 0,
         "a Ring of Weakness"},

        // Templates of their own.
        {"bare blanket", tval.junk, 4, [](object_entry&) {}, 1, 0, "a Blanket of "},
        {"blanket of the elements", tval.junk, 4,
         [](object_entry& o) { o.flags2 = object_flags2.RES_ACID | object_flags2.RES_ELEC | object_flags2.RES_FIRE | object_flags2.RES_COLD; },
         1, 0, "a Blanket of Elemental Protection"},
        {"cursed blanket of the elements", tval.junk, 4,
         [](object_entry& o) {
             // The same four resistances as in the row above; with a known curse they read
             // Destruction in place of Protection.
             o.flags2 = object_flags2.RES_ACID | object_flags2.RES_ELEC | object_flags2.RES_FIRE | object_flags2.RES_COLD;
             o.flags3 = object_flags3.LIGHT_CURSE;
             known(o);
         }, 1, 0, "a Blanket of Elemental Destruction"},
        {"blanket of sanctuary", tval.junk, 4,
         [](object_entry& o) {
             // The flags alone choose this name; the object needs no knowledge bit for it.
             o.flags2 = object_flags2.RES_DISEN | object_flags2.SANCTUARY;
             o.flags3 = object_flags3.BLESSED;
         }, 1, 0, "a Blanket of Ethereal Sanctuary"},
        {"cursed blanket of sanctuary", tval.junk, 4,
         [](object_entry& o) {
             o.flags2 = object_flags2.RES_DISEN | object_flags2.SANCTUARY;
             // LIGHT_CURSE is the flag added to the row above; on a known blanket it turns the
             // sanctuary name into Ravaging.
             o.flags3 = object_flags3.BLESSED | object_flags3.LIGHT_CURSE;
             known(o);
         }, 1, 0, "a Blanket of Ravaging"},
        {"worn blanket", tval.junk, 4, [](object_entry& o) { o.base_armor = 40; o.pval1 = 10; }, 1, 1,
         "a Blanket of  (almost destroyed)"},
        {"damaged blanket", tval.junk, 4, [](object_entry& o) { o.base_armor = 40; o.pval1 = 20; }, 1, 1,
         "a Blanket of  (damaged)"},
        {"sound blanket", tval.junk, 4, [](object_entry& o) { o.base_armor = 40; o.pval1 = 30; }, 1, 1,
         "a Blanket of "},
        {"component", tval.component, 0, [](object_entry&) {}, 1, 0, "a chunk of Iron"},
        {"components", tval.component, 0, [](object_entry& o) { o.quantity = 2; }, 1, 0, "2 chunks of Iron"},
        {"book", tval.magic_book, 0, [](object_entry&) {}, 1, 0, "a Book of Magic Spells (First Lessons)"},
        {"unrecognised essence", tval.essence, 2, [](object_entry&) {}, 1, 0, "an essence"},
        {"essences", tval.essence, 2, [](object_entry& o) { aware(o); o.quantity = 3; }, 1, 0, "3 essences of Fire"},
        {"empty pouch", tval.pouch, 0, [](object_entry&) {}, 1, 3, "A Essence Pouch (empty)"},
        {"full pouch", tval.pouch, 0, [](object_entry&) { player->essences[0] = 2; player->essences[3] = 1; }, 1, 3,
         "a Essence Pouch (holding 3 essences of 2 types)"},
        {"one essence in the pouch", tval.pouch, 0, [](object_entry&) { player->essences[5] = 1; }, 0, 0,
         "a Essence Pouch (holding 1 essence of 1 type)"},

        // Prefixes.
        {"heavy", tval.sword, 1,
         [&](object_entry& o) { dagger_kind.xtra_flags = object_xtra_flags.CAN_BE_HEAVY; o.weight = 20; o.dice_count = 2; },
         1, 0, "a Heavy Dagger"},
        {"great", tval.sword, 1,
         [&](object_entry& o) { dagger_kind.xtra_flags = object_xtra_flags.CAN_BE_HEAVY; o.weight = 20; o.dice_count = 3; },
         1, 0, "a Great Dagger"},
        {"heavier but no more dice", tval.sword, 1,
         [&](object_entry& o) { dagger_kind.xtra_flags = object_xtra_flags.CAN_BE_HEAVY; o.weight = 20; }, 1, 0,
         "a Dagger"},
        {"vorpal over heavy", tval.sword, 1,
         [&](object_entry& o) {
             // Both prefixes could apply: weight 20 and 2 dice against the dagger's 1 would read
             // Heavy, but a vorpal flag that the player knows comes first.
             dagger_kind.xtra_flags = object_xtra_flags.CAN_BE_HEAVY | object_xtra_flags.MAYBE_VORPAL;
             o.weight = 20;
             o.dice_count = 2;
             o.flags1 = object_flags1.VORPAL;
             // The vorpal prefix needs a known object; the next row has the flag without the
             // knowledge and stays a plain Dagger.
             known(o);
         }, 1, 0, "a Vorpal Dagger"},
        {"vorpal unknown", tval.sword, 1,
         [&](object_entry& o) { dagger_kind.xtra_flags = object_xtra_flags.MAYBE_VORPAL; o.flags1 = object_flags1.VORPAL; },
         1, 0, "a Dagger"},
        {"artifacts take no prefix", tval.sword, 1,
         [&](object_entry& o) {
             dagger_kind.xtra_flags = object_xtra_flags.CAN_BE_HEAVY;
             o.weight = 20;
             o.dice_count = 2;
             // Weight and dice are those of the Heavy row, so the artifact number is what holds
             // the prefix back. The object is not known, so the artifact's own name stays hidden
             // too.
             o.artifact_idx = 1;
         }, 1, 0, "a Dagger"},
        {"well-balanced", tval.sword, 1, [](object_entry& o) { known(o); o.flags1 = object_flags1.PERFECT_BALANCE; }, 1,
         3, "a Well-balanced Dagger (1d4) (+0,+0)"},
        {"well-balanced only in full", tval.sword, 1,
         [](object_entry& o) { known(o); o.flags1 = object_flags1.PERFECT_BALANCE; }, 1, 2, "a Dagger (1d4) (+0,+0)"},

        // Custom, artifact and ego names.
        {"custom name", tval.sword, 1, [&](object_entry& o) { o.inscription = custom; }, 1, 3,
         "the Dagger Stinger (1d4) {mine}"},
        {"custom name over the ego", tval.sword, 1,
         [&](object_entry& o) { o.inscription = custom; o.ego_idx = 1; known(o); }, 1, 0, "the Dagger Stinger"},
        {"custom name of a potion", tval.potion, 0, [&](object_entry& o) { aware(o); o.inscription = custom; }, 1, 0,
         "an " + amber + " Potion Stinger"},
        {"ego known", tval.sword, 1, [](object_entry& o) { known(o); o.ego_idx = 1; }, 1, 1,
         "a Dagger " + ego_name + " (1d4) (+0,+0)"},
        {"ego unknown", tval.sword, 1, [](object_entry& o) { o.ego_idx = 1; }, 1, 1, "a Dagger (1d4)"},
        {"artifact known", tval.sword, 1, [](object_entry& o) { known(o); o.artifact_idx = 1; }, 1, 0,
         "the Dagger " + morning_name},
        {"artifact unknown", tval.sword, 1, [](object_entry& o) { o.artifact_idx = 1; }, 1, 0, "a Dagger"},
        {"essence potion", tval.potion, 3, [](object_entry& o) { plain_look(o); o.pval1 = 2; }, 1, 0,
         "a Potion of Distillation (Fire)"},
        {"essence potion of no essence", tval.potion, 3, [](object_entry& o) { plain_look(o); o.pval1 = 500; }, 1, 0,
         "a Potion of Distillation"},
        {"lit light", tval.light, 1, [](object_entry& o) { o.flags3 = object_flags3.LIT; }, 1, 0,
         "a Brass Lantern (lit)"},

        // Numbers.
        {"weapon dice", tval.sword, 1, [](object_entry&) {}, 1, 1, "a Dagger (1d4)"},
        {"weapon bonuses", tval.sword, 1, [](object_entry& o) { known(o); o.to_skill = 3; o.to_deadliness = -2; }, 1,
         1, "a Dagger (1d4) (+3,-2)"},
        {"weapon armour unknown", tval.sword, 1, [](object_entry& o) { o.base_armor = 5; }, 1, 1, "a Dagger (1d4) [5]"},
        {"weapon armour known", tval.sword, 1, [](object_entry& o) { known(o); o.base_armor = 5; }, 1, 1,
         "a Dagger (1d4) (+0,+0) [5,+0]"},
        {"ring to-hit alone", tval.ring, 1, [](object_entry& o) { plain_look(o); known(o); o.to_skill = 5; }, 1, 1,
         "a Ring of Wandering (+5)"},
        {"ring to-damage alone", tval.ring, 1, [](object_entry& o) { plain_look(o); known(o); o.to_deadliness = -4; },
         1, 1, "a Ring of Wandering (-4)"},
        {"ring both bonuses", tval.ring, 1,
         [](object_entry& o) { plain_look(o); known(o); o.to_skill = 2; o.to_deadliness = 3; }, 1, 1,
         "a Ring of Wandering (+2,+3)"},
        {"ring armour bonus", tval.ring, 1, [](object_entry& o) { plain_look(o); known(o); o.to_armor = 4; }, 1, 1,
         "a Ring of Wandering [+4]"},
        {"show mods", tval.ring, 1,
         [](object_entry& o) { plain_look(o); known(o); o.flags3 = object_flags3.SHOW_MODS; }, 1, 1,
         "a Ring of Wandering (+0,+0)"},
        {"ammunition shows no armour bonus", tval.arrow, 2, [](object_entry& o) { known(o); o.to_armor = 3; }, 1, 1,
         "an Arrow (1d4) (+0,+0)"},
        {"armour unknown", tval.boots, 1, [](object_entry& o) { o.base_armor = 12; }, 1, 1,
         "a Pair of Leather Sandals [12]"},
        {"armour known", tval.boots, 1, [](object_entry& o) { known(o); o.base_armor = 12; o.to_armor = 3; }, 1, 1,
         "a Pair of Leather Sandals [12,+3]"},
        {"launcher", tval.sling, 1, [](object_entry&) {}, 1, 1, "a Sling (x2)"},
        {"launcher with might", tval.sling, 1,
         [&](object_entry& o) { known(o); o.pval1 = 1; o.pval1_flags = f.MIGHT; }, 1, 2, "a Sling (x3) (+0,+0)"},
        {"launcher of unknown might", tval.sling, 1,
         [&](object_entry& o) { o.pval1 = 1; o.pval1_flags = f.MIGHT; }, 1, 2, "a Sling (x2)"},
        {"light radius", tval.light, 1, [&](object_entry& o) { o.pval2 = 2; o.pval2_flags = f.LIGHT; }, 1, 1,
         "a Brass Lantern [2]"},
        {"light radius 0 is shown", tval.light, 1, [&](object_entry& o) { o.pval2 = 0; o.pval2_flags = f.LIGHT; }, 1,
         1, "a Brass Lantern [0]"},
        {"light fuel", tval.light, 1,
         [&](object_entry& o) { o.flags3 = object_flags3.LIT; o.pval2 = -1; o.pval2_flags = f.LIGHT; }, 1, 2,
         "a Brass Lantern (lit) [-1] <Fuel: 7500>"},
        {"chest known empty", tval.chest, 1, known, 1, 1, "a Small Wooden Chest (empty)"},
        {"chest unknown", tval.chest, 1, [](object_entry& o) { o.pval1 = 5; }, 1, 1, "a Small Wooden Chest"},

        // Charges, pvals and damage.
        {"staff charges", tval.staff, 0, [](object_entry& o) { plain_look(o); known(o); o.pval1 = 5; }, 1, 2,
         "a Staff of Darkness (5 charges)"},
        {"one staff charge", tval.staff, 0, [](object_entry& o) { plain_look(o); known(o); o.pval1 = 1; }, 1, 2,
         "a Staff of Darkness (1 charge)"},
        {"staffs' charges", tval.staff, 0,
         [](object_entry& o) { plain_look(o); known(o); o.pval1 = 5; o.quantity = 3; }, 1, 2,
         "3 Staffs of Darkness (3x 5 charges)"},
        {"unknown staff charges", tval.staff, 0, [](object_entry& o) { o.pval1 = 5; }, 1, 2,
         vowel(staff_word) + staff_word + " Staff"},
        {"wand charges, two wands", tval.wand, 0,
         [](object_entry& o) { plain_look(o); known(o); o.pval1 = 7; o.quantity = 2; }, 1, 2,
         "2 Wands of Monster Mending (7 charges)"},
        {"damaged wand", tval.wand, 0, [](object_entry& o) { plain_look(o); o.base_armor = 20; }, 1, 2,
         "a Wand of Monster Mending (damaged)"},
        {"badly damaged wand", tval.wand, 0, [](object_entry& o) { plain_look(o); o.base_armor = 19; }, 1, 2,
         "a Wand of Monster Mending (badly damaged)"},
        {"charging rods", tval.rod, 0,
         [](object_entry& o) {
             plain_look(o);
             // The recharge time is the kind's pval, not the object's. A timeout of 11 at 10 per
             // rod rounds up to 2 charging; rounding down would say 1.
             object_kind_list[o.k_idx].pval = 10;
             o.quantity = 3;
             o.timeout = 11;
         }, 1, 2, "3 Rods of Trap Finding (2 charging)"},
        {"all rods charging", tval.rod, 0,
         [](object_entry& o) {
             plain_look(o);
             // 100 / 10 is 10 rods, more than the stack holds, so the count stops at the quantity
             // of 3.
             object_kind_list[o.k_idx].pval = 10;
             o.quantity = 3;
             o.timeout = 100;
         }, 1, 2, "3 Rods of Trap Finding (3 charging)"},
        {"rods of no recharge time", tval.rod, 0,
         [](object_entry& o) {
             plain_look(o);
             // A recharge time of 0 cannot be divided by; the name still has to say that 1 is
             // charging.
             object_kind_list[o.k_idx].pval = 0;
             o.quantity = 2;
             o.timeout = 1;
         }, 1, 2, "2 Rods of Trap Finding (1 charging)"},
        {"one rod charging", tval.rod, 0, [](object_entry& o) { plain_look(o); o.timeout = 5; }, 1, 2,
         "a Rod of Trap Finding (charging)"},
        {"speed", tval.ring, 1, [&](object_entry& o) { plain_look(o); known(o); o.pval1 = 3; o.pval1_flags = f.SPEED; },
         1, 2, "a Ring of Wandering (+3 to speed)"},
        {"hidden type", tval.ring, 1,
         [&](object_entry& o) {
             plain_look(o);
             known(o);
             o.pval1 = 3;
             o.pval1_flags = f.SPEED;
             // HIDE_TYPE drops the words "to speed" and keeps the number, as the row above shows
             // by contrast.
             o.flags3 = object_flags3.HIDE_TYPE;
         }, 1, 2, "a Ring of Wandering (+3)"},
        {"two pvals", tval.ring, 1,
         [&](object_entry& o) {
             plain_look(o);
             known(o);
             o.pval1 = 2;
             o.pval1_flags = f.STR;
             o.pval3 = -1;
             // pval2 adds nothing, so the list goes from the first to the third. LIGHT alone would
             // not be shown, but DEX beside it makes the -1 appear.
             o.pval3_flags = f.DEX | f.LIGHT;
         }, 1, 2, "a Ring of Wandering (+2, -1)"},
        {"one attack", tval.ring, 1, [&](object_entry& o) { plain_look(o); known(o); o.pval2 = -1; o.pval2_flags = f.BLOWS; },
         1, 2, "a Ring of Wandering (-1 attack)"},
        {"attacks", tval.ring, 1, [&](object_entry& o) { plain_look(o); known(o); o.pval2 = 2; o.pval2_flags = f.BLOWS; },
         1, 2, "a Ring of Wandering (+2 attacks)"},
        {"saving throw", tval.ring, 1, [&](object_entry& o) { plain_look(o); known(o); o.pval1 = 2; o.pval1_flags = f.SAVE; },
         1, 2, "a Ring of Wandering (+2 to saving throw (x5))"},
        {"light pval only", tval.ring, 1,
         [&](object_entry& o) { plain_look(o); known(o); o.pval1 = 2; o.pval1_flags = f.LIGHT; }, 1, 2,
         "a Ring of Wandering"},
        {"pvals of an unknown object", tval.ring, 1,
         [&](object_entry& o) { plain_look(o); o.pval1 = 2; o.pval1_flags = f.STR; }, 1, 2, "a Ring of Wandering"},
        {"charging weapon", tval.sword, 1, [](object_entry& o) { known(o); o.timeout = 3; }, 1, 2,
         "a Dagger (1d4) (+0,+0) (charging)"},

        // Braces.
        {"inscription", tval.sword, 1, [&](object_entry& o) { known(o); o.inscription = mine; }, 1, 3,
         "a Dagger (1d4) (+0,+0) {mine}"},
        {"inscription only in full", tval.sword, 1, [&](object_entry& o) { o.inscription = mine; }, 1, 2,
         "a Dagger (1d4)"},
        {"inscription and feeling", tval.sword, 1, [&](object_entry& o) { o.inscription = mine; o.feeling = 5; }, 1, 3,
         "a Dagger (1d4) {mine, average}"},
        {"empty", tval.wand, 0, [](object_entry& o) { plain_look(o); o.knowledge = object_knowledge.empty; o.feeling = 6; },
         1, 3, "a Wand of Monster Mending {empty}"},
        {"cursed", tval.sword, 1, [](object_entry& o) { known(o); o.flags3 = object_flags3.LIGHT_CURSE; o.feeling = 3; },
         1, 3, "a Dagger (1d4) (+0,+0) {cursed}"},
        {"feeling", tval.sword, 1, [](object_entry& o) { o.feeling = 15; }, 1, 3, "a Dagger (1d4) {unknown (sensed)}"},
        {"feeling beyond the table", tval.sword, 1, [](object_entry& o) { o.feeling = 99; }, 1, 3, "a Dagger (1d4)"},
        {"tried", tval.potion, 0,
         [](object_entry& o) { object_kind_list[o.k_idx].memory = object_memory.tried; }, 1, 3,
         "an " + amber + " Potion {tried}"},
        {"discount", tval.sword, 1, [](object_entry& o) { o.price_percent = 75; }, 1, 3, "a Dagger (1d4) {25% off}"},
        {"the marked-down price shows no note", tval.sword, 1, [](object_entry& o) { o.price_percent = 20; }, 1, 3,
         "a Dagger (1d4)"},
        {"flag codes", tval.sword, 1,
         [](object_entry& o) {
             known(o);
             // Codes need fully_known, since the object's own flags count as known only from then
             // on; TheThreeModes tests that rule by itself.
             o.knowledge |= object_knowledge.fully_known;
             o.flags1 = object_flags1.BRAND_FIRE | object_flags1.SLAY_EVIL;
             o.flags2 = object_flags2.RES_FIRE;
             // Each % is replaced where it stands and the text around it is kept. From the same
             // flags, %all gives Fv;e;Fi and a bare % gives the shorter F;e;Fi.
             o.inscription = intern_quark("@w1 %all / %");
         }, 1, 3, "a Dagger (1d4) (+0,+0) {@w1 Fv;e;Fi / F;e;Fi}"},
        {"flag codes unknown", tval.sword, 1,
         [](object_entry& o) {
             o.flags1 = object_flags1.BRAND_FIRE;
             // Nothing is known of the object, so %all stays as typed and does not give the brand
             // away.
             o.inscription = intern_quark("@w1 %all");
         }, 1, 3, "a Dagger (1d4) {@w1 %all}"},
        {"long inscription", tval.sword, 1,
         [](object_entry& o) { o.inscription = intern_quark(std::string(100, 'x').c_str()); }, 1, 3,
         "a Dagger (1d4) {" + std::string(79, 'x') + "}"},
        {"codes within the limit", tval.sword, 1,
         [](object_entry& o) {
             known(o);
             o.knowledge |= object_knowledge.fully_known;
             o.flags1 = object_flags1.BRAND_FIRE;
             // 77 characters and one code letter make 78, inside the limit of 79 that cuts the 100
             // characters of the row above.
             o.inscription = intern_quark((std::string(77, 'x') + "%").c_str());
         }, 1, 3, "a Dagger (1d4) (+0,+0) {" + std::string(77, 'x') + "F}"},

        // Nothing to name.
        {"beyond the types", tval.sword, 1, [](object_entry& o) { o.tval = 101; }, 1, 3, "(nothing)"},
        {"no kind", tval.sword, 1, [](object_entry& o) { o.k_idx = 0; }, 1, 3, "(nothing)"},
        {"a kind beyond the list", tval.sword, 1, [](object_entry& o) { o.k_idx = 30000; }, 1, 3, "(nothing)"},
        {"an ego and artifact beyond the lists", tval.sword, 1,
         [](object_entry& o) { known(o); o.ego_idx = 250; o.artifact_idx = 255; }, 1, 0, "a Dagger"},
    };
    for (const name_case& c : cases) {
        // Edits reach kinds, options, player essences and the overrides, so the state is set up
        // afresh for each row. One amulet row makes the kind recognised, for instance, and the
        // next needs it unrecognised.
        SetUp();
        // Made after SetUp and with a quantity of 1, which a row changes when it needs another
        // count.
        object_entry o = make(c.type, c.sub_type, 1);
        c.edit(o);
        // name takes detail before article, the reverse of their order in a row.
        EXPECT_EQ(name(o, c.detail, c.article), c.expected) << c.what;
        // An override is good for one name. The call must put both back to 0, also when it was not
        // used, or it would carry over to the next object named.
        EXPECT_EQ(name_quantity_override, 0) << c.what;
        EXPECT_EQ(name_flavor_override, 0) << c.what;
    }
}

TEST_F(NamesTest, ChestsNameTheirTrapsAndTheirState) {
    // Indexed by the kind of trap, where 0 is a chest with no trap that is merely locked.
    const char* traps[] = {" (Locked)", " (Gas Trap)", " (Needle)", " (Summoning Runes)", " (Strange Magiks)",
                           " (Hexes)"};
    bool seen[6] = {};
    object_entry chest = make(kind(tval.chest, 1));
    // The state is part of the name for a known chest; the unknown one in the table shows none.
    chest.knowledge = object_knowledge.known;
    // For each level the name must agree with chest_trap_kind, first with pval1 positive and then
    // with the same number negated.
    for (int level = 1; level <= 120; level++) {
        chest.pval1 = static_cast<int16_t>(level);
        const int trap = chest_trap_kind(chest, false);
        // Asserted before use, since trap indexes two arrays of 6.
        ASSERT_GE(trap, 0);
        ASSERT_LE(trap, 5);
        seen[trap] = true;
        EXPECT_EQ(name(chest, 1), std::string("a Small Wooden Chest") + traps[trap]) << level;
        // A negative pval1 is a chest whose lock or trap has been dealt with. The trap kind was
        // read at the positive level, so 0 expects unlocked and 1 to 5 expect disarmed.
        chest.pval1 = static_cast<int16_t>(-level);
        EXPECT_EQ(name(chest, 1), std::string("a Small Wooden Chest") + (trap ? " (disarmed)" : " (unlocked)"))
            << level;
    }
    // The levels must reach all six kinds between them, or some of the texts would go untested.
    for (int trap = 0; trap < 6; trap++) EXPECT_TRUE(seen[trap]) << trap;
}

TEST_F(NamesTest, HallucinationChangesOnlyWhatLiesOnTheFloor) {
    player->counter_hallucinating = 10;
    object_entry o = make(kind(tval.sword, 1));
    // No floor position has been given yet, so the true name appears although the counter is
    // running.
    EXPECT_EQ(name(o), "a Dagger (1d4)");
    // The coordinates alone put the object on the floor as far as naming goes; no pile is needed.
    o.grid_y = 3;
    o.grid_x = 4;
    std::set<std::string> seen;
    // The phrase is drawn anew on each call; 3000 draws over 22 phrases leave little chance of
    // missing one.
    for (int i = 0; i < 3000; i++) {
        const std::string n = name(o, 3);
        // rfind from position 0 can match at the start or not at all, which makes this a prefix
        // test.
        ASSERT_EQ(n.rfind("some kind of ", 0), 0u) << n;
        seen.insert(n);
    }
    EXPECT_TRUE(seen.count("some kind of sword"));
    EXPECT_TRUE(seen.count("some kind of weird sword"));
    EXPECT_TRUE(seen.count("some kind of wriggling I don't know what"));
    EXPECT_TRUE(seen.count("some kind of I don't know what"));
    EXPECT_EQ(seen.size(), 22u);  // 11 adjectives (one of them none) by 2 nouns
    // Death ends the effect even though the counter still stands at 10 and the object still has
    // its floor position.
    player->dead = 1;
    EXPECT_EQ(name(o), "a Dagger (1d4)");
}

TEST_F(NamesTest, NamesStayWithinTheBuffer) {
    object_entry o = make(kind(tval.sword, 16), 2);
    char small[8];
    // Filled with # so that a missing terminator would show up as stray characters.
    std::memset(small, '#', sizeof small);
    format_object_name(small, sizeof small, &o, 1, 3);
    // Seven characters and the terminator fill the 8 bytes exactly.
    EXPECT_STREQ(small, "2 Hunti");
    char one[1] = {'#'};
    // There is room for the terminator alone, so the result is an empty string.
    format_object_name(one, sizeof one, &o, 1, 3);
    EXPECT_EQ(one[0], '\0');
    // The plural is worked out within the buffer too: "Knife" is cut before its ending.
    char cut[14];
    // 13 characters fit before the terminator, while the whole name, "2 Hunting Knives", has 16.
    format_object_name(cut, sizeof cut, &o, 1, 0);
    EXPECT_STREQ(cut, "2 Hunting Kni");
}

TEST_F(NamesTest, KindNamesAsIfRecognised) {
    const int potion = kind(tval.potion, 0);
    // Unrecognised at the start, so the ordinary name would show the flavor and leave out "of
    // Water".
    set_aware(potion, false);
    // Kept to prove afterwards that the kind record is unchanged.
    const int16_t flavor = kind_record(potion).flavor;
    object_entry o = make(potion, 2);
    char buffer[80];
    format_object_kind_name(buffer, sizeof buffer, &o, 1, 3);
    EXPECT_STREQ(buffer, "2 Potions of Water");
    // The kind record is shared, so naming it as if recognised must leave no trace: flavor and
    // memory are as before, and the ordinary name is again the unrecognised one.
    EXPECT_EQ(kind_record(potion).flavor, flavor);
    EXPECT_EQ(kind_record(potion).memory & object_memory.aware, 0);
    EXPECT_EQ(name(o, 0), "2 Amber Potions");

    // This form has no article and no count, and is all in lower case.
    plain_kind_name(buffer, sizeof buffer, kind(tval.sword, 16));
    EXPECT_STREQ(buffer, "hunting knife");
    plain_kind_name(buffer, sizeof buffer, kind(tval.boots, 1));
    EXPECT_STREQ(buffer, "pair of leather sandals");
    // Size 5 holds "pair" and the terminator.
    plain_kind_name(buffer, 5, kind(tval.boots, 1));
    EXPECT_STREQ(buffer, "pair");
    // Kind 0 gives an empty string, which also replaces the text left by the call before.
    plain_kind_name(buffer, sizeof buffer, 0);
    EXPECT_STREQ(buffer, "");
}

// ---------------------------------------------------------------------------
// Flags and pvals

class FlagsTest : public objects_test {};

// Compares three readings of an object: all_object_flags ignores what the player knows,
// known_object_flags goes by the knowledge bits, and added_object_flags gives what the object has
// beyond its base. The ego's words come from the loaded data, so the expectations are built from
// e.flags1 to e.flags3 and not from fixed bits.
TEST_F(FlagsTest, TheThreeModes) {
    const int dagger = kind(tval.sword, 1);
    object_kind& k = kind_record(dagger);
    // THROWING is on both the kind and the object, so it must drop out of the added flags while
    // SLAY_EVIL stays.
    k.flags1 = object_flags1.THROWING;
    k.flags2 = 0;
    k.flags3 = 0;
    const ego_kind& e = ego_item_list[1];
    object_entry o = make(dagger);
    o.flags1 = object_flags1.SLAY_EVIL | object_flags1.THROWING;
    o.flags3 = object_flags3.REGEN;
    uint32_t f1, f2, f3;

    all_object_flags(o, &f1, &f2, &f3);
    EXPECT_EQ(f1, object_flags1.SLAY_EVIL | object_flags1.THROWING);
    EXPECT_EQ(f3, object_flags3.REGEN);
    // Unknown: nothing at all.
    known_object_flags(o, &f1, &f2, &f3);
    // The three words still held the result of the call before, so this also shows that they are
    // cleared and not left alone.
    EXPECT_EQ(f1 | f2 | f3, 0u);
    // Known: the kind's and the ego's; the object's own only once fully known.
    o.ego_idx = 1;
    o.knowledge = object_knowledge.known;
    known_object_flags(o, &f1, &f2, &f3);
    EXPECT_EQ(f1, object_flags1.THROWING | e.flags1);
    EXPECT_EQ(f2, e.flags2);
    EXPECT_EQ(f3, e.flags3);
    // Joined to the known bit, which stays set.
    o.knowledge |= object_knowledge.fully_known;
    known_object_flags(o, &f1, &f2, &f3);
    EXPECT_EQ(f1, object_flags1.THROWING | e.flags1 | object_flags1.SLAY_EVIL);
    EXPECT_EQ(f3, e.flags3 | object_flags3.REGEN);
    // Added: the object's own beyond the kind's and the ego's.
    added_object_flags(o, &f1, &f2, &f3);
    // ~e.flags1 allows for an ego that has the bit already, in which case it does not count as
    // added.
    EXPECT_EQ(f1, object_flags1.SLAY_EVIL & ~e.flags1);
    EXPECT_EQ(f3, object_flags3.REGEN & ~e.flags3);

    // An artifact's words replace the kind's and the ego's.
    artifact_record& a = artifact_list[1];
    a.flags1 = object_flags1.BRAND_COLD;
    a.flags2 = object_flags2.RES_COLD | ARTIFACT_IGNORE_FLAGS;
    // A mix of bits that handling reveals and bits that it does not: SEE_INVIS and HIDDEN_CURSE
    // wait until the artifact is fully known.
    a.flags3 = object_flags3.SEE_INVIS | object_flags3.SOULSTEAL | object_flags3.DRAIN_HP |
               object_flags3.HEAVY_CURSE | object_flags3.HIDDEN_CURSE;
    object_entry art = make(dagger);
    art.artifact_idx = 1;
    art.ego_idx = 1;
    art.flags1 = object_flags1.SLAY_EVIL;
    all_object_flags(art, &f1, &f2, &f3);
    // The kind's THROWING is not expected: the base is now the artifact's BRAND_COLD, joined by
    // the object's own SLAY_EVIL.
    EXPECT_EQ(f1, object_flags1.BRAND_COLD | object_flags1.SLAY_EVIL);
    EXPECT_EQ(f2, a.flags2);
    EXPECT_EQ(f3, a.flags3);
    // Known, not fully: the kind's and ego's words; handled adds the ignores and the obvious powers and curses.
    art.knowledge = object_knowledge.known;
    known_object_flags(art, &f1, &f2, &f3);
    // Neither the artifact's BRAND_COLD nor the object's SLAY_EVIL shows yet.
    EXPECT_EQ(f1, object_flags1.THROWING | e.flags1);
    EXPECT_EQ(f2, e.flags2);
    EXPECT_EQ(f3, e.flags3);
    art.knowledge |= object_knowledge.handled;
    known_object_flags(art, &f1, &f2, &f3);
    // The ignore bits appear, but RES_COLD from the same artifact word does not.
    EXPECT_EQ(f2, e.flags2 | ARTIFACT_IGNORE_FLAGS);
    EXPECT_EQ(f3, e.flags3 | object_flags3.SOULSTEAL | object_flags3.DRAIN_HP | object_flags3.HEAVY_CURSE);
    // Fully known: the artifact's own and the object's.
    art.knowledge |= object_knowledge.fully_known;
    known_object_flags(art, &f1, &f2, &f3);
    // The kind's and the ego's words drop out at this point, though they showed while the artifact
    // was less well known.
    EXPECT_EQ(f1, object_flags1.BRAND_COLD | object_flags1.SLAY_EVIL);
    EXPECT_EQ(f3, a.flags3);
    // The object now carries a bit that its artifact has too. It must not count as added, which
    // leaves SLAY_EVIL as before.
    art.flags1 |= object_flags1.BRAND_COLD;
    added_object_flags(art, &f1, &f2, &f3);
    EXPECT_EQ(f1, object_flags1.SLAY_EVIL & ~e.flags1);

    // Nothing for an empty slot.
    object_entry empty{};
    // Stray bits on an object of kind 0 must not come through.
    empty.flags1 = 7;
    all_object_flags(empty, &f1, &f2, &f3);
    EXPECT_EQ(f1 | f2 | f3, 0u);
}

TEST_F(FlagsTest, PvalsByProperty) {
    const auto& f = object_pval_flags;
    object_entry o = make(kind(tval.ring, 1));
    // The first pval has the STR property but a value of 0, so the lookup has to pass on to the
    // second, which has STR as well.
    o.pval1 = 0;
    o.pval1_flags = f.STR;
    o.pval2 = 3;
    o.pval2_flags = f.STR | f.DEX;
    o.pval3 = -2;
    o.pval3_flags = f.SPEED;
    EXPECT_EQ(object_pval_for(o, f.STR), 3);  // the first non-zero one
    // pval2 has DEX and pval3 has SPEED; the lower-numbered pval wins and the two are not added up
    // to 1.
    EXPECT_EQ(object_pval_for(o, f.DEX | f.SPEED), 3);
    EXPECT_EQ(object_pval_for(o, f.SPEED), -2);
    EXPECT_EQ(object_pval_for(o, f.CON), 0);
    // With no property given, the answer is yes or no: 1 when a pval is in use, whatever its
    // value.
    EXPECT_EQ(object_pval_for(o, 0), 1);
    // The properties stay in place, but with each value at 0 no pval is in use.
    o.pval2 = o.pval3 = 0;
    EXPECT_EQ(object_pval_for(o, 0), 0);
    o.pval2 = 4;
    o.pval2_flags = 0;
    EXPECT_EQ(object_pval_for(o, 0), 0);  // a value without a property is no pval in use
    o.pval2_flags = f.MIGHT | f.LIGHT;
    EXPECT_EQ(object_pval_for(o, 0), 1);
    // Being in use and being shown differ: MIGHT and LIGHT are enough for the first but not for
    // the second. Adding INFRA makes pval 2 shown.
    EXPECT_FALSE(pval_has_shown_flag(o, 2));
    o.pval2_flags |= f.INFRA;
    EXPECT_TRUE(pval_has_shown_flag(o, 2));
    // pval1 still has STR, but its value is 0, so there is nothing to show.
    EXPECT_FALSE(pval_has_shown_flag(o, 1));
    // 4 lies beyond the three pvals and has to answer false.
    EXPECT_FALSE(pval_has_shown_flag(o, 4));
    // Without a kind the object counts as empty, even though pval2 still holds 4 with INFRA.
    o.k_idx = 0;
    EXPECT_EQ(object_pval_for(o, f.INFRA), 0);
}

}  // namespace
