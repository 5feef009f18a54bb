// The activation routine: its frame (the numbers with a row, mode 2 that
// changes nothing, the recharge), the descriptions, and the effects of the
// rows whose order, chance or target matters.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "magic/projection.h"
#include "monsters/monster_list.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "player/side_panel.h"
#include "spells/activations.h"
#include "use_fixture.h"
#include "world/targets.h"
#include "world/view.h"

namespace {

// The numbers that have a row: 1..103 and 125..255 but the listed gaps.
bool has_row(int a) {
    // Built on the first call and kept for the rest of the run, since the tests ask about all 255
    // numbers more than once.
    static const std::set<int> rows = [] {
        std::set<int> s;
        // Both ends of a pair belong to it, so a lone number such as 103 is written {103, 103}.
        // 102 falls between {99, 101} and {103, 103} and so has no row; 0 lies in no pair either.
        // A row added to or taken from the routine must be matched here, or the first test fails
        // for its number.
        const int ranges[][2] = {{1, 4},    {6, 7},     {10, 14},   {22, 28},   {32, 34},   {37, 38},
                                 {41, 45},  {51, 57},   {61, 63},   {69, 75},   {78, 86},   {89, 95},
                                 {99, 101}, {103, 103}, {125, 192}, {205, 206}, {209, 214}, {218, 223},
                                 {227, 230}, {239, 244}, {246, 246}, {248, 250}, {252, 255}};
        for (const auto& r : ranges)
            for (int i = r[0]; i <= r[1]; i++) s.insert(i);
        return s;
    }();
    return rows.count(a) != 0;
}

// One projection as the engine finished it: its centre (the grid at
// distance 0, or the last grid for a projection without one), the damage
// there and how many grids it covered.
struct shot {
    // y and x stay -1 when the projection covered no grid at all.
    int y, x, damage, grids;
};

// The hook set in SetUp appends a shot for each projection the engine reports, and the tests read
// them back in firing order. activate() does not empty the list, so a test that counts the shots
// of one use among several has to clear it before that use.
class ActivationTest : public use_test {
protected:
    // Static because the hook is a lambda that captures nothing and can only reach static storage.
    // It therefore outlives a single test, and SetUp has to empty it.
    static inline std::vector<shot> shots;

    void SetUp() override {
        use_test::SetUp();
        player->power = 100;
        player->command_direction = 0;
        shots.clear();
        // The damage array is indexed by distance, so d[0] is the figure at the centre. It is read
        // before the loop, whatever the number of grids.
        projection_observer_hook = [](const projection_grid* g, int n, const int32_t* d) {
            shot s{-1, -1, d[0], n};
            for (int i = 0; i < n; i++) {
                // The first grid at distance 0 wins and ends the search; without one, the last
                // grid is taken. Distances 2, 1, 0, 1 give the third grid, distances 3, 2, 1 the
                // third because it is the last.
                if (g[i].distance == 0 || i == n - 1) {
                    s.y = g[i].y;
                    s.x = g[i].x;
                    if (g[i].distance == 0) break;
                }
            }
            shots.push_back(s);
        };
    }

    // A sword with the activation, worn in the weapon slot and identified.
    static object_entry& wield(int activation) {
        object_entry o = make(23, 4);
        set_object_identified(&o);
        o.activation = static_cast<uint8_t>(activation);
        object_entry& w = inventory[static_cast<size_t>(inventory_slot.weapon)];
        // The count goes up only when the slot was empty (k_idx 0), so that wielding one object
        // after another in a loop still counts as one worn item.
        if (!w.k_idx) player->worn_count++;
        w = o;
        // The reference is to the slot itself, not to the object made here: the next wield()
        // overwrites what an earlier reference shows.
        return w;
    }
    static std::string describe(object_entry& o) { return activation_effect(EFFECT_MODE_DESCRIBE, &o).text; }
    // A fresh object for each call, with no artifact index, so the text shows what the bare number
    // gives.
    static std::string describe(int activation) {
        object_entry o = make(23, 4);
        o.activation = static_cast<uint8_t>(activation);
        return describe(o);
    }
    // Mode 1 with the keys for its prompts.
    static void activate(object_entry& o, const std::string& script = "") {
        // A direction left by the previous use must not answer this one's aim prompt.
        player->command_direction = 0;
        // A new command: the message line starts empty, and no "(+)" waits
        // (a redraw works the flag out afresh).
        message_line_busy = 0;
        message_column = 0;
        messages_in_subwindow = 1;
        if (!script.empty()) keys(script);
        activation_effect(EFFECT_MODE_USE, &o);
    }
};

// Number 0 and an undefined number differ: 0 has an empty description and leaves the timeout
// alone, while an undefined one has a text, logs it when used and clears the timeout.
TEST_F(ActivationTest, EveryNumberHasARowOrIsUndefined) {
    object_entry o = make(23, 4);
    o.activation = 0;
    EXPECT_EQ(describe(o), "");
    o.timeout = 9;
    activate(o);
    EXPECT_EQ(o.timeout, 9) << "activation 0 does nothing";
    EXPECT_EQ(logged_message_count(), 0);

    for (int a = 1; a <= 255; a++) {
        o.activation = static_cast<uint8_t>(a);
        const std::string text = describe(o);
        EXPECT_FALSE(text.empty()) << a;
        EXPECT_EQ(text == "Undefined activation.", !has_row(a)) << a << ": " << text;
        // Only the undefined numbers are used here; the rows themselves are exercised by the tests
        // below.
        if (has_row(a)) continue;
        set_up_message_log();
        // Any non-zero value would do: it makes the clearing to 0 visible.
        o.timeout = 77;
        activate(o);
        EXPECT_EQ(o.timeout, 0) << a;
        EXPECT_EQ(last_message(), "Undefined activation.") << a;
    }
}

TEST_F(ActivationTest, DescribingChangesNothing) {
    const int monster = sturdy(1, 3, 7, 40);
    recompute_view_and_light();
    object_entry o = make(23, 4);
    o.timeout = 3;
    const auto bytes = [](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        return std::vector<unsigned char>(b, b + n);
    };
    // A raw copy of what a description could disturb: the player, the object, the level's grids,
    // all monster and object slots, and the random number generator. With the generator's table
    // and index included, a description that so much as rolled a die would be caught even if
    // nothing else changed.
    const auto state = [&] {
        std::vector<std::vector<unsigned char>> s;
        s.push_back(bytes(player, sizeof *player));
        s.push_back(bytes(&o, sizeof o));
        s.push_back(bytes(cave_info, sizeof cave_info[0] * static_cast<size_t>(level_rows())));
        s.push_back(bytes(cave_feat, sizeof cave_feat[0] * static_cast<size_t>(level_rows())));
        s.push_back(bytes(monster_list, sizeof(dungeon_monster) * static_cast<size_t>(size_limits.monsters)));
        s.push_back(bytes(object_list, sizeof(object_entry) * static_cast<size_t>(size_limits.objects)));
        s.push_back(bytes(rng_table.data(), sizeof rng_table));
        s.push_back(bytes(&rng_index, sizeof rng_index));
        return s;
    };
    // The two ends of what the byte can hold and the usual power between them, as the figures in
    // the texts are worked out from the power.
    for (const int power : {0, 100, 255}) {
        player->power = static_cast<uint8_t>(power);
        for (int a = 1; a <= 255; a++) {
            o.activation = static_cast<uint8_t>(a);
            const auto before = state();
            const int logged = logged_message_count();
            describe(o);
            // ASSERT rather than EXPECT, so that the first number to change something is the one
            // reported.
            ASSERT_EQ(state(), before) << "activation " << a << " at power " << power;
            ASSERT_EQ(logged_message_count(), logged) << a;
        }
    }
    EXPECT_EQ(monster_at_slot(monster)->hit_points, 40);
}

TEST_F(ActivationTest, TheDescriptionsShowTheirFigures) {
    player->power = 100;
    struct row {
        int activation;
        const char* text;
    };
    // Power 100 unless a row's set-up says otherwise.
    for (const row& r : std::vector<row>{
             {1, "illumination, burst of light (4d25 damage), and some curing every 10-20 turns"},
             {4, "full clairvoyance - at grave risk - every 175-350 turns"},
             {7, "dispel evil (damage 200) every 200-300 turns"},
             {22, "star ball (120) every 150 turns"},
             {27, "door destruction every turn"},
             {79, "dispel evil (damage 100) every 40 turns"},
             {82, "heal (4d4), cure wounds, stunning, poison, and disease every turn"},
             {125, "fire bolt (damage 29d8) every 7-14 turns"},
             {136, "lightning strike (damage 150 + 50) every 150 turns"},
             {154, "explosion of chaos (25 x 40 damage) every 100 turns"},
             {185, "disarm trap (chance 95%) every 7-14 turns"},
             {189, "slow monsters every 150 turns"},
             {192, "Grants perfect self knowledge for a brief time"},
             {209, "a shot that can pierce more than one foe every 25-50 turns"},
             {210, "an especially damaging shot every 20-40 turns"},
             {211, "an shot that can hurl opponents back every 20-40 turns"},
             {212, "an unusually accurate shot every 10-20 turns"},
             {213, "a flaming shot every 10-20 turns"},
             {214, "a shot of frost every 10-20 turns"},
             {243, "breathe poison gas (damage 220) every 120-160 turns"},
             {255, "breathe the elements (damage 270) every 120-160 turns"},
         }) {
        EXPECT_EQ(describe(r.activation), r.text) << r.activation;
    }
}

TEST_F(ActivationTest, DescriptionsFollowTheCharactersState) {
    player->power = 100;
    // Haste lengthened while it runs.
    EXPECT_EQ(describe(10), "haste self (duration 75-150) every 150-300 turns");
    EXPECT_EQ(describe(61), "haste self (duration 20-40) every 200 turns");
    // Any haste still running switches these texts from a full duration to the extra turns that
    // would be added.
    player->counter_haste = 5;
    EXPECT_EQ(describe(10), "haste self (duration 1-20 extra turns) every 150-300 turns");
    EXPECT_EQ(describe(61), "haste self (duration 1-5 extra turns) every 200 turns");
    EXPECT_EQ(describe(161), "haste self (duration 1-5 extra turns) every 100-200 turns");

    // The gloves' dice by the light radius; sides 2W / 5.
    for (const auto& [radius, dice] : std::map<int, int>{{3, 5}, {4, 8}, {5, 10}}) {
        player->light_radius = static_cast<int16_t>(radius);
        // W is the power, 100 here, so the sides are 2 x 100 / 5 = 40 at every radius and only the
        // number of dice moves.
        EXPECT_EQ(describe(52), "bolt of light (" + std::to_string(dice) + "d40) every 4 turns") << radius;
    }

    // The gauntlets double their dice while their set is complete; one full stop at most.
    object_entry gauntlets = make(31, 2);
    gauntlets.artifact_idx = 79;
    gauntlets.activation = 53;
    artifact_list[79].set_bonus_on = 0;
    EXPECT_EQ(describe(gauntlets), "lance of fire (damage 5d20) every 5-10 turns");
    artifact_list[79].set_bonus_on = 7;  // any non-zero value counts as on
    EXPECT_EQ(describe(gauntlets), "lance of fire (damage 10d20) every 5-10 turns");
    gauntlets.activation = 56;
    EXPECT_EQ(describe(gauntlets), "lance of acid (damage 10d20) every 5-10 turns");
    // The set bonus of artifact 79 is still on at this point, but the object made for a bare
    // number is not that artifact and gets no doubling.
    EXPECT_EQ(describe(55), "spark of electricity (damage 5d20) every 5-10 turns") << "no artifact: 5 dice";

    // The dispelling bolts: W / 7 dice, at least one.
    player->power = 6;
    // 6 / 7 is 0 in whole numbers and is raised to one die; at power 70 it is 70 / 7 = 10 dice.
    EXPECT_EQ(describe(143), "dispel an undead (damage 1d33) every 50 turns");
    player->power = 70;
    EXPECT_EQ(describe(145), "dispel a dragon (damage 10d33) every 50 turns");

    // The weapon word.
    player->unarmed_active = 0;
    EXPECT_EQ(describe(219), "infuse weapons with acid and oppose acid (duration 20-40) every 75-150 turns");
    player->unarmed_active = 1;
    EXPECT_EQ(describe(223), "infuse hands with poison and oppose poison (duration 20-40) every 75-150 turns");
}

TEST_F(ActivationTest, TheThrownWeaponsDamageCountsDiceDeadlinessAndThrowing) {
    object_entry axe = make(23, 4);
    axe.dice_count = 2;
    axe.dice_sides = 5;
    // The object's 2 and the character's 3 make up the bonus of 5 in the sum below.
    axe.to_deadliness = 2;
    player->deadliness_bonus = 3;
    skill(SKILL_THROWING, 50);
    axe.activation = 86;
    // (5 + 1) x 2 / 2 = 6; bonus 5 scales by 122 (table 22); Throwing 50 blends to 35: 732 x 35 / 1000.
    EXPECT_EQ(describe(axe), "slaughter the weak (damage about 25) every turn");
}

TEST_F(ActivationTest, RowsSayTheirWords) {
    sturdy(1, 3, 7);
    recompute_view_and_light();
    struct row {
        int activation;
        const char* text;  // among the messages of one use, aimed east
    };
    for (const row& r : std::vector<row>{
             {1, "The phial wells with clear light..."},
             {57, "Your cesti gleam brightly ..."},
             {95, "It hurts!"},
             {99, "The bolt you have ready to hand gleams with deadly power."},
             {103, "Your pick twists in your hands."},
             {136, "Boom!"},
             {152, "Tender hands massage your hurts away."},
             {156, "You cast a gleaming orb."},
             {157, "A line of shimmering yellow light appears."},
             {164, "Wild music plays, and you dance up a storm..."},
             {189, "A opaque cloud blankets the area..."},
             {192, "You begin to know yourself a little better..."},
             {227, "Tasty food fills your belly."},
         }) {
        // The log is emptied for each row, so that a text found afterwards cannot come from the
        // row before.
        set_up_message_log();
        activate(wield(r.activation), "6");
        // The text is looked for anywhere in the log, because a row may go on to report what its
        // effect did. The last message alone would not be enough.
        EXPECT_TRUE(said(r.text)) << r.activation;
    }
}

TEST_F(ActivationTest, BreathsCarryTheirMessageTypes) {
    struct row {
        int activation, type;
        const char* text;
    };
    for (const row& r : {row{239, 93, "You breathe acid."}, row{240, 92, "You breathe lightning."},
                         row{241, 91, "You breathe frost."}, row{242, 95, "You breathe fire."},
                         row{243, 94, "You breathe poison."}, row{249, 96, "You breathe confusion."},
                         row{250, 100, "You breathe sound."}, row{255, 90, "You breathe the elements."}}) {
        set_up_message_log();
        activate(wield(r.activation), "6");
        EXPECT_EQ(last_message(), r.text) << r.activation;
        // Index 0 is the newest message, the same one last_message() returned above.
        EXPECT_EQ(message_type_of(0), r.type) << r.activation;
    }
    // The breaths of several elements: the word and its type agree.
    const std::map<std::string, int> types = {
        {"You breathe fire.", 95},   {"You breathe lightning.", 92},   {"You breathe frost.", 91},
        {"You breathe acid.", 93},   {"You breathe poison gas.", 94},  {"You breathe light.", 101},
        {"You breathe darkness.", 102}, {"You breathe chaos.", 98},     {"You breathe disenchantment.", 97},
        {"You breathe sound.", 100}, {"You breathe shards.", 99}};
    for (const int a : {244, 246, 252, 253, 254}) {
        std::set<std::string> words;
        // The element is drawn afresh on each use. If the five of number 244 are equally likely,
        // the chance of missing a given one in 60 uses is 0.8 to the 60th power, less than two in
        // a million.
        for (int i = 0; i < 60; i++) {
            set_up_message_log();
            activate(wield(a), "6");
            const auto found = types.find(last_message());
            // This has to stop the test, as the next line reads through the iterator.
            ASSERT_NE(found, types.end()) << a << ": " << last_message();
            EXPECT_EQ(message_type_of(0), found->second) << a;
            words.insert(found->first);
        }
        // Five different breaths for 244, four for 254 and two each for 246, 252 and 253. The
        // comparison is exact, so an extra element fails as well as one that never turns up.
        const size_t kinds = a == 244 ? 5 : a == 254 ? 4 : 2;
        EXPECT_EQ(words.size(), kinds) << a;
    }
}

TEST_F(ActivationTest, RechargesFollowTheirRows) {
    struct row {
        int activation, low, high;
    };
    for (const row& r : {row{1, 10, 20}, row{22, 150, 150}, row{27, 0, 0}, row{82, 0, 0}, row{62, 5, 5},
                         row{175, 6, 12}}) {
        SCOPED_TRACE(r.activation);
        object_entry& o = wield(r.activation);
        player->power = 0;
        std::set<int> seen;
        for (int i = 0; i < 1000; i++) {
            // The timeout is left as the last use set it. A row that added to it instead of
            // setting it would soon pass its upper bound: number 22 would show 300 after its
            // second use.
            activate(o);
            ASSERT_GE(o.timeout, r.low);
            ASSERT_LE(o.timeout, r.high);
            seen.insert(o.timeout);
        }
        // For a fixed recharge both ends are the same number, and a single value satisfies this.
        EXPECT_TRUE(seen.count(r.low) && seen.count(r.high)) << "both ends are reached";
    }
    // The thrown weapon sets no recharge at all.
    object_entry& axe = wield(86);
    // Neither cleared nor replaced: the routine leaves the timeout to the caller for this row.
    axe.timeout = 33;
    activate(axe);
    EXPECT_EQ(axe.timeout, 33);
}

TEST_F(ActivationTest, EveryRowRechargesAsItsDescriptionSays) {
    // A monster to aim at; each prompt of a row is answered.
    sturdy(1, 3, 7);
    recompute_view_and_light();
    player->mana_now = 10;
    // Rows whose recharge another routine decides, or that a refused prompt
    // or a stand-in leaves ready.
    const std::set<int> own_recharge = {4, 26, 43, 86, 92, 101, 160, 173, 230};
    for (int a = 1; a <= 255; a++) {
        if (!has_row(a) || own_recharge.count(a)) continue;
        SCOPED_TRACE(a);
        object_entry& o = wield(a);
        const std::string text = describe(o);
        int low = 0, high = 0;
        // The last "every " is wanted, as the recharge closes the text. "every 10-20 turns" gives
        // 10 and 20. "every 150 turns" fills only one number of the two-number scan, so it is read
        // again as a single figure and serves as both ends. "every turn" means no recharge, 0 to
        // 0.
        const size_t every = text.rfind("every ");
        // Number 192 comes first because its text has no "every ", which is a failure for the
        // others; its bounds stay 0 and 0. The test for npos must also stay ahead of compare(),
        // which throws when given a position past the end.
        if (a == 192) {
            EXPECT_EQ(every, std::string::npos) << "it says no recharge, and has none";
        } else if (every == std::string::npos) {
            ADD_FAILURE() << text;
        } else if (text.compare(every, 10, "every turn") == 0) {
            low = high = 0;
        } else if (std::sscanf(text.c_str() + every, "every %d-%d turns", &low, &high) != 2) {
            ASSERT_EQ(std::sscanf(text.c_str() + every, "every %d turns", &low), 1) << text;
            high = low;
        }
        for (int i = 0; i < 5; i++) {
            // Starting from 0, a row that forgets its recharge shows up as below its lower bound.
            o.timeout = 0;
            // Some rows hurt the character, and the harm must not add up over the uses.
            player->hp_now = player->hp_max;
            // The 6 answers an aim prompt with east, where the monster stands; the three escapes
            // are for whatever else a row asks.
            activate(o, "6\\e\\e\\e");
            EXPECT_GE(o.timeout, low) << text;
            EXPECT_LE(o.timeout, high) << text;
        }
    }
}

TEST_F(ActivationTest, ACancelledAimLeavesTheObjectReadyAndDoesNothing) {
    const int monster = sturdy(1, 3, 7, 500);
    recompute_view_and_light();
    for (const int a : {11, 14, 52, 53, 78, 85, 125, 139, 143, 156, 157, 185, 206, 239, 255}) {
        SCOPED_TRACE(a);
        object_entry& o = wield(a);
        shots.clear();
        // Escape at the aim prompt. The monster stays within reach with all its hit points, so an
        // effect that went ahead regardless would show in the shots or in its health.
        activate(o, "\\e");
        EXPECT_EQ(o.timeout, 0);
        EXPECT_TRUE(shots.empty());
        EXPECT_EQ(monster_at_slot(monster)->hit_points, 500);
    }
}

TEST_F(ActivationTest, CancelledChoicesLeaveTheObjectReady) {
    // Something for each prompt to offer: arrows to brand, an unknown wand.
    carry(make(17, 1, 20));
    carry(make(16, 1, 20));
    carry(make(65, 15));
    // The numbers the description test passes over, except 4 and 86. Their prompts choose an
    // object or the like, and the recharge may only start once that choice is made.
    for (const int a : {92, 160, 26, 101, 173, 43, 230}) {
        SCOPED_TRACE(a);
        object_entry& o = wield(a);
        activate(o, "\\e");
        EXPECT_EQ(o.timeout, 0);
    }
}

// A recharge that backfires leaves the object ready; one that takes starts
// the recharge time.
TEST_F(ActivationTest, ARechargeThatFailsLeavesTheObjectReady) {
    skill(SKILL_MAGICAL_DEVICE, 100);
    struct row {
        int activation, low, high;
    };
    for (const row r : {row{43, 70, 70}, row{230, 40, 60}}) {
        SCOPED_TRACE(r.activation);
        int took = 0, failed = 0;
        for (int i = 0; i < 30; i++) {
            // The pack is emptied each time, overflow slot included, so that the wand of the last
            // round is gone. The slots are cleared directly, so the count has to be set back by
            // hand.
            for (int k = inventory_slot.pack_first; k <= inventory_slot.overflow; k++)
                inventory[static_cast<size_t>(k)] = object_entry{};
            player->pack_count = 0;
            object_entry wand = make(65, 15);
            // With no charges to begin with, any charge found afterwards came from this use.
            wand.pval1 = 0;
            // Level 250 always fails; level 1 takes 9 times in 10 or more.
            kind_of(wand).level = static_cast<uint8_t>(i % 2 ? 250 : 1);
            const int slot = carry(wand);
            object_entry& o = wield(r.activation);
            activate(o, std::string(1, slot_label(slot)));
            const object_entry& after = inventory[static_cast<size_t>(slot)];
            // A backfire can destroy the wand and leave the slot empty or holding something else,
            // so the kind is compared before the charges count as a success.
            if (after.k_idx == wand.k_idx && after.pval1 > 0) {
                took++;
                EXPECT_GE(o.timeout, r.low);
                EXPECT_LE(o.timeout, r.high);
            } else {
                failed++;
                EXPECT_EQ(o.timeout, 0);
            }
        }
        EXPECT_GT(took, 0);
        // The 15 odd rounds use level 250 and fail for certain; a few of the even ones may fail
        // too, hence no upper bound.
        EXPECT_GE(failed, 15);
    }
}

TEST_F(ActivationTest, RestoringManaAtFullIsSilentOnAnUnknownObject) {
    player->mana_max = player->mana_now = 40;
    object_entry o = make(45, 1);
    o.activation = 229;
    // The silence depends on this: once the object is identified below, the same use at full mana
    // gives a message.
    ASSERT_FALSE(object_is_known(o));
    std::set<int> seen;
    // There are 91 possible values from 90 to 180. If they are equally likely, a given end is
    // missed in 1000 uses about once or twice in 100,000 runs, so both can be required.
    for (int i = 0; i < 1000; i++) {
        activate(o);
        ASSERT_GE(o.timeout, 90);
        ASSERT_LE(o.timeout, 180);
        seen.insert(o.timeout);
    }
    EXPECT_TRUE(seen.count(90) && seen.count(180));
    EXPECT_EQ(logged_message_count(), 0);

    set_object_identified(&o);
    activate(o);
    EXPECT_EQ(last_message(), "Your mana is already at maximum.");

    // Below the maximum: (40 + 20) x Magical Device blended to 5..10 (50: 8) / 25 = 19.
    skill(SKILL_MAGICAL_DEVICE, 50);
    player->mana_now = 10;
    activate(o);
    // (40 + 20) x 8 / 25 is 19.2, cut to 19; added to 10 it makes 29, short of the maximum of 40,
    // so no cap comes into play.
    EXPECT_EQ(player->mana_now, 29);
}

TEST_F(ActivationTest, TheStarFiresItsEightBallsInOrder) {
    object_entry& o = wield(22);
    activate(o);
    ASSERT_EQ(shots.size(), 8u);
    // Directions 2, 8, 6, 4, 3, 1, 9, 7 as (row, column) steps.
    const int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    // Only the direction from the character matters, not where a ball came to rest: one that ends
    // five columns to the east and level with him gives (0, 1).
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (size_t i = 0; i < 8; i++) {
        EXPECT_EQ(sign(shots[i].y - player->pos_y), steps[i][0]) << i;
        EXPECT_EQ(sign(shots[i].x - player->pos_x), steps[i][1]) << i;
        EXPECT_EQ(shots[i].damage, 120) << i;
    }
    EXPECT_EQ(o.timeout, 150);
}

TEST_F(ActivationTest, TheOneRingDispelsAboutOneTimeInTen) {
    object_entry& o = wield(14);
    int dispels = 0;
    for (int i = 0; i < 1000; i++) {
        // Without a fresh log, one dispel would be counted again on the uses after it.
        set_up_message_log();
        activate(o, "6");
        if (said("You are surrounded by a powerful aura!")) dispels++;
    }
    // At one in ten, 1000 uses give 100 on average with a spread of about 9.5, so the bounds lie a
    // little over three spreads away on either side.
    EXPECT_GE(dispels, 70);
    EXPECT_LE(dispels, 130);
}

TEST_F(ActivationTest, TheRadiantSphereKillsAndStillConfusesThatGrid) {
    player->power = 100;
    const int monster = sturdy(1, 3, 7, 10);  // the light ball's 90 kills it
    recompute_view_and_light();
    choose_monster_target(monster);
    ASSERT_TRUE(target_is_valid());
    object_entry& o = wield(139);
    // The 5 answers the aim prompt with the target chosen above.
    activate(o, "5");
    EXPECT_EQ(monster_at_slot(monster), nullptr);
    // The second ball still has somewhere to go because the target was turned from the monster
    // into its grid. Had it stayed on the monster, it would have vanished when the first ball
    // killed it.
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].damage, 90);
    EXPECT_EQ(shots[1].damage, 20);
    for (const shot& s : shots) {
        EXPECT_EQ(s.y, 3);
        EXPECT_EQ(s.x, 7);
    }
    EXPECT_EQ(player->target_kind, 1) << "the grid became the target";
    EXPECT_EQ(player->target_monster, 0);
    EXPECT_EQ(o.timeout, 150);
}

TEST_F(ActivationTest, TheStormDanceHurtsAboutHalfTheTime) {
    object_entry& o = wield(164);
    int hurt = 0;
    for (int i = 0; i < 400; i++) {
        // Refilled before each use, so that the loss measured below belongs to that use alone.
        player->hp_now = player->hp_max;
        shots.clear();
        activate(o);
        ASSERT_EQ(shots.size(), 3u);
        EXPECT_EQ(shots[0].damage, 24);
        EXPECT_EQ(shots[1].damage, 32);
        EXPECT_EQ(shots[2].damage, 8);
        const int lost = player->hp_max - player->hp_now;
        ASSERT_LE(lost, 12);
        if (lost > 0) hurt++;
    }
    // An even chance gives 200 of 400 on average with a spread of 10, so the bounds are four
    // spreads wide on each side.
    EXPECT_GE(hurt, 160);
    EXPECT_LE(hurt, 240);
}

TEST_F(ActivationTest, GoodHurtsOnlyANecromancer) {
    for (const int realm : {1, 4}) {
        SCOPED_TRACE(realm);
        player->realm = static_cast<uint8_t>(realm);
        for (const int a : {79, 142}) {
            object_entry& o = wield(a);
            player->hp_now = player->hp_max;
            set_up_message_log();
            activate(o);
            const int lost = player->hp_max - player->hp_now;
            // Realm 4 is the one that suffers. For it 142 takes a flat 25, while 79 rolls anything
            // from 1 to 100.
            if (realm != 4) {
                EXPECT_EQ(lost, 0) << a;
                EXPECT_FALSE(said("Your black soul is hit!"));
            } else {
                EXPECT_TRUE(said("Your black soul is hit!"));
                if (a == 142) {
                    EXPECT_EQ(lost, 25);
                } else {
                    EXPECT_GE(lost, 1);
                    EXPECT_LE(lost, 100);
                }
            }
        }
    }
}

TEST_F(ActivationTest, PreparedShotsSetTheirBitAndNameTheMissile) {
    struct shot_row {
        int activation;
        uint16_t bit;
        const char* ending;
        int low, high;
    };
    const shot_row shots_table[] = {
        {209, melee_specials.piercing_shot, "gleams dangerously.", 25, 50},
        {210, melee_specials.heavy_shot, "glitters darkly.", 20, 40},
        {211, melee_specials.knockback_shot, "glows with pure force.", 20, 40},
        {212, melee_specials.accurate_shot, "gleams faint blue.", 10, 20},
        {213, melee_specials.fire_shot, "glows like an ember.", 10, 20},
        {214, melee_specials.cold_shot, "becomes terribly cold.", 10, 20},
    };
    struct launcher {
        int type, sub_type;
        const char* word;
    };
    // The missile is named after the kind of object that carries the activation: the three
    // launchers each have their own word, and any other object, here type 23, gets the general
    // one.
    for (const launcher l : {launcher{25, 2, "shot"}, launcher{26, 1, "arrow"}, launcher{27, 1, "bolt"},
                             launcher{23, 4, "missile"}}) {
        for (const shot_row& r : shots_table) {
            SCOPED_TRACE(testing::Message() << l.word << " " << r.activation);
            object_entry o = make(l.type, l.sub_type);
            o.activation = static_cast<uint8_t>(r.activation);
            // Both fields are cleared so that the exact comparison and the redraw flag below speak
            // for this use only.
            player->melee_specials = 0;
            player->pending_redraw = 0;
            activate(o);
            EXPECT_EQ(player->melee_specials, r.bit);
            EXPECT_EQ(last_message(), std::string("The ") + l.word + " you have ready to hand " + r.ending);
            EXPECT_TRUE(player->pending_redraw & pending_redraw.conditions);
            EXPECT_GE(o.timeout, r.low);
            EXPECT_LE(o.timeout, r.high);
        }
    }
    // The deadly shot names its missile too.
    object_entry bow = make(26, 1);
    bow.activation = 174;
    activate(bow);
    EXPECT_EQ(last_message(), "The arrow you have ready to hand gleams with deadly power.");
    // A bit test rather than an exact comparison, because the field was not cleared after the last
    // shot prepared in the loop.
    EXPECT_TRUE(player->melee_specials & melee_specials.deadly_shot);
}

TEST_F(ActivationTest, TheVorpalCestiNameWhatStrikes) {
    for (const int unarmed : {0, 1}) {
        player->unarmed_active = static_cast<uint8_t>(unarmed);
        player->melee_specials = 0;
        object_entry& o = wield(57);
        activate(o);
        // This is the second half of a sentence whose first half, about the gleaming cesti, is a
        // message of its own and is checked with the other rows' words.
        EXPECT_EQ(last_message(), unarmed ? "and your hands brighter still!" : "and your weapons brighter still!");
        EXPECT_EQ(player->melee_specials, melee_specials.vorpal_blows);
    }
}

TEST_F(ActivationTest, TimedRowsSetTheirStatesWithTheirTexts) {
    player_record& p = *player;
    object_entry& o = wield(147);
    activate(o);
    EXPECT_GE(p.counter_blessed, 24);
    EXPECT_LE(p.counter_blessed, 48);
    EXPECT_EQ(last_message(), "You feel blessed for battle.");
    const int blessed = p.counter_blessed;
    activate(o);
    // A blessing that already runs is lengthened by 1 to 24 turns rather than set anew to 24 to
    // 48.
    EXPECT_GE(p.counter_blessed, blessed + 1);
    EXPECT_LE(p.counter_blessed, blessed + 24);

    set_up_message_log();
    activate(wield(153));
    EXPECT_GE(p.counter_evil_protection, 24);
    EXPECT_LE(p.counter_evil_protection, 48);
    EXPECT_EQ(last_message(), "You feel somewhat safer.");

    // The rage: 40..60 turns of it, then the 50 of weakness.
    activate(wield(74));
    // 40 + 50 = 90 and 60 + 50 = 110, since the weakness is counted in the same timer as the rage.
    EXPECT_GE(p.counter_berserk, 90);
    EXPECT_LE(p.counter_berserk, 110);

    // One roll for the five resistances of the armour.
    activate(wield(23));
    EXPECT_GE(p.counter_res_acid, 50);
    EXPECT_LE(p.counter_res_acid, 100);
    for (const int16_t r : {p.counter_res_elec, p.counter_res_fire, p.counter_res_cold, p.counter_res_pois})
        EXPECT_EQ(r, p.counter_res_acid);
    EXPECT_GE(p.counter_hero, 50);
    // Only a lower bound, as the blessing from number 147 is still running when this one is added.
    EXPECT_GE(p.counter_blessed, 50);

    // The brand follows the Magical Device skill: 20 + 60 x 20 / 100 = 32.
    skill(SKILL_MAGICAL_DEVICE, 60);
    activate(wield(221));
    EXPECT_EQ(p.counter_fire_brand, 32);

    // Invisibility with the Stealth blend: 30 + 10 x 50 / 100 = 35.
    skill(SKILL_STEALTH, 50);
    activate(wield(69));
    EXPECT_EQ(p.counter_invisible, 30);
    EXPECT_EQ(p.invisible_power, 35);

    // The gorged limit less 50.
    activate(wield(227));
    EXPECT_EQ(p.nourishment, p.food_levels[0] - 50);

    // Dragon form for 40 turns more.
    activate(wield(248));
    EXPECT_EQ(p.counter_dragon_form, 40);
}

TEST_F(ActivationTest, TheThrownWeaponIsThrownAndTheCommandUsesItUp) {
    const int monster = sturdy(1, 3, 7, 1);
    recompute_view_and_light();
    player->ability_device = 200;
    object_entry spears = make(23, 4, 3);
    spears.activation = 86;
    set_object_identified(&spears);
    inventory[static_cast<size_t>(inventory_slot.quiver_first)] = spears;
    // The spears are put into the slot directly, so the worn count has to be raised by hand, as
    // wield() does.
    player->worn_count++;
    // The slot's label answers the prompt for which object to activate.
    keys(std::string(1, slot_label(inventory_slot.quiver_first)));
    activate_command();
    EXPECT_TRUE(said("Your throwing axe escapes!"));
    EXPECT_EQ(monster_at_slot(monster), nullptr);
    // One of the three is gone. The command takes it, and the two left are ready to be used again
    // at once.
    EXPECT_EQ(inventory[static_cast<size_t>(inventory_slot.quiver_first)].quantity, 2);
    EXPECT_EQ(inventory[static_cast<size_t>(inventory_slot.quiver_first)].timeout, 0);
    int landed = 0;
    // The whole pile is walked and only this kind is counted, as the slain monster may have
    // dropped things on the same grid.
    for (object_entry* f = grid_pile_top(3, 7); f; f = pile_next(f))
        if (f->k_idx == spears.k_idx) landed += f->quantity;
    EXPECT_EQ(landed, 1) << "one weapon lands where its last victim stood";
}

}  // namespace
