// The item prompt driven by key scripts on the headless display: ranges,
// lists, labels, tags, inscription warnings, defaults, the replayed choice
// and the filters.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/quarks.h"
#include "objects/item_prompt.h"
#include "objects/object_lists.h"
#include "objects/pack.h"
#include "pack_fixture.h"

namespace {

class ItemPromptTest : public pack_test {
protected:
    std::string dump_path;
    void SetUp() override {
        pack_test::SetUp();
        dump_path = test_temp_dir() + "item-prompt-dump.txt";
        std::remove(dump_path.c_str());
        headless_set_screen_file(dump_path, false);
        player->current_command = 'x';
        set_option(option_id::always_show_list, false);
    }
    void TearDown() override {
        headless_set_screen_file("", false);
        pack_test::TearDown();
    }
    // The screens dumped so far, each as its rows.
    std::vector<std::vector<std::string>> dumps() {
        std::ifstream f(dump_path);
        std::vector<std::vector<std::string>> out;
        std::vector<std::string> screen;
        std::string line;
        const int rows = machine_screen_rows();
        while (std::getline(f, line)) {
            if (static_cast<int>(screen.size()) < rows) {
                screen.push_back(line);
                continue;
            }
            // The cursor line and the separator close each screen.
            if (line.rfind("cursor: ", 0) == 0) continue;
            out.push_back(screen);
            screen.clear();
        }
        return out;
    }
    std::string first_prompt_line() {
        const auto d = dumps();
        return d.empty() ? std::string("(no dump)") : d.front().front();
    }
    struct outcome {
        bool chosen;
        int slot;
    };
    outcome ask(const std::string& script, int mode, const char* nothing = "You have nothing to try.") {
        keys(script);
        int slot = -99;
        const bool ok = prompt_for_item(&slot, "Try which item?", nothing, mode);
        return {ok, ok ? slot : -99};
    }
    static bool only_food(const object_entry& o) { return o.tval == tval.food; }
    static bool any_slot(int) { return true; }
    object_entry food(int n) {
        std::vector<int> kinds;
        for (int k = 1; k < size_limits.object_kinds; k++) {
            if (object_kind_list[k].name && object_kind_list[k].tval == tval.food) kinds.push_back(k);
        }
        object_entry o = make(kinds.at(n), 1);
        set_aware(o.k_idx, true);
        return o;
    }
    static void inscribe(int slot, const char* text) { inventory[slot].inscription = intern_quark(text); }
};

TEST_F(ItemPromptTest, LabelsAndKeys) {
    struct label_case {
        int slot;
        char label;
    } labels[] = {{0, 'a'}, {23, 'x'}, {24, 'a'}, {36, 'm'}, {37, '1'}, {45, '9'}, {46, '0'}, {47, 'x'}};
    for (const label_case& c : labels) EXPECT_EQ(slot_label(c.slot), c.label) << c.slot;
    place(2, food(0));
    place(24, known(tval.sword, 4));
    place(46, known(tval.arrow, 2, 5));
    EXPECT_EQ(pack_letter_to_slot('c'), 2);
    EXPECT_EQ(pack_letter_to_slot('a'), -1);
    EXPECT_EQ(pack_letter_to_slot('C'), -1);
    EXPECT_EQ(equip_letter_to_slot('a'), 24);
    EXPECT_EQ(equip_letter_to_slot('0'), 46);
    EXPECT_EQ(equip_letter_to_slot('b'), -1);
    EXPECT_EQ(equip_letter_to_slot('x'), -1);
    item_filter_slot_hook = any_slot;
    EXPECT_EQ(equip_letter_to_slot('b'), 25);  // empty slots count under the slot hook
    item_filter_slot_hook = nullptr;
    // Slots outside the inventory and the object list never pass.
    EXPECT_FALSE(slot_passes_tester(47));
    EXPECT_FALSE(slot_passes_tester(-30000));
    EXPECT_FALSE(slot_passes_tester(1));
}

TEST_F(ItemPromptTest, NothingChoosableNeverDraws) {
    const outcome r = ask("{dump}z", ITEM_FROM_FLOOR);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(headless_script_left(), 2u);  // no key was read
    EXPECT_TRUE(logged("You have nothing to try."));
    EXPECT_FALSE(logged("Cancelled."));
    // Without a message nothing is said at all.
    set_up_message_log();
    ask("", ITEM_FROM_PACK, nullptr);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ItemPromptTest, RangesNameFirstAndLastChoosable) {
    for (int s = 0; s < 5; s++) place(s, s % 2 ? known(tval.sword, 4) : food(s));
    item_filter_hook = only_food;
    const outcome r = ask("{dump}\\e", ITEM_FROM_PACK | ITEM_FROM_EQUIP);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(first_prompt_line(), "(Inven: a-e, '.' for 1st item, * to see, / for equip, ESC) Try which item?");
    EXPECT_TRUE(logged("Cancelled."));
    // Refused letters ring; the filter is gone after the prompt.
    EXPECT_EQ(item_filter_hook, nullptr);
    item_filter_hook = only_food;
    const outcome b = ask("bc", ITEM_FROM_PACK);
    EXPECT_TRUE(logged("Illegal object choice!"));
    EXPECT_TRUE(b.chosen);
    EXPECT_EQ(b.slot, 2);

    // An equipment range that ends in the quiver ends in a digit.
    std::remove(dump_path.c_str());
    place(24, known(tval.sword, 4));
    place(46, known(tval.arrow, 2, 5));
    for (int s = 0; s < 5; s++) clear_object_entry(&inventory[s]);
    recount();
    ask("{dump}\\e", ITEM_FROM_EQUIP | ITEM_FROM_PACK);
    EXPECT_EQ(first_prompt_line(), "(Equip: a-0, '.' for 1st item, * to see, / for inven, ESC) Try which item?");
}

TEST_F(ItemPromptTest, DigitsReachTheQuiverFromThePack) {
    place(0, food(0));
    place(43, known(tval.arrow, 2, 5));
    EXPECT_EQ(ask("7", ITEM_FROM_PACK | ITEM_FROM_EQUIP).slot, 43);
    // Without the equipment the digit is refused.
    const outcome r = ask("7\\e", ITEM_FROM_PACK);
    EXPECT_FALSE(r.chosen);
    EXPECT_TRUE(logged("Illegal object choice (inven)!"));
}

TEST_F(ItemPromptTest, TagsChooseByKey) {
    place(0, food(0));
    place(1, food(1));
    place(2, food(2));
    inscribe(0, "@q*");
    inscribe(1, "@q3");
    inscribe(2, "@4");
    struct tag_case {
        int command;
        const char* keys;
        bool chosen;
        int slot;
    } table[] = {
        {'q', "", true, 0},     // "@q*" taken by q without a key
        {'x', "3\\e", false, -99},  // "@q3" answers 3 only during q
        {'x', "4", true, 2},    // "@4" answers 4 during any command
    };
    for (const tag_case& c : table) {
        SCOPED_TRACE(c.keys);
        player->current_command = static_cast<int16_t>(c.command);
        const outcome r = ask(c.keys, ITEM_FROM_PACK);
        EXPECT_EQ(r.chosen, c.chosen);
        EXPECT_EQ(r.slot, c.slot);
    }
    inscribe(0, "");
    player->current_command = 'q';
    EXPECT_EQ(ask("3", ITEM_FROM_PACK).slot, 1);
    // A tag on the floor needs the floor: a pack-only prompt never gets it.
    for (int s = 0; s < 3; s++) clear_object_entry(&inventory[s]);
    place(0, food(5));
    object_entry tagged = food(6);
    tagged.inscription = intern_quark("@q*");
    const int16_t index = on_floor(tagged);
    ASSERT_GT(index, 0);
    const outcome r = ask("\\e", ITEM_FROM_PACK);
    EXPECT_FALSE(r.chosen);
    EXPECT_EQ(headless_script_left(), 0u);
    EXPECT_EQ(ask("", ITEM_FROM_PACK | ITEM_FROM_FLOOR).slot, -index);
    // A floor match also needs the pack to be choosable: with nothing there
    // the tag rings and the prompt goes on.
    clear_object_entry(&inventory[0]);
    recount();
    set_up_message_log();
    const outcome refused = ask("\\e", ITEM_FROM_PACK | ITEM_FROM_FLOOR);
    EXPECT_FALSE(refused.chosen);
    EXPECT_TRUE(logged("Illegal object choice (tag)!"));
    EXPECT_EQ(ask("a", ITEM_FROM_PACK | ITEM_FROM_FLOOR).slot, -index);
}

TEST_F(ItemPromptTest, InscriptionWarningsAsk) {
    place(0, food(0));
    player->current_command = 'q';
    struct warn_case {
        const char* inscription;
        const char* keys;
        bool chosen;
        size_t keys_left;
    } table[] = {
        {"!*", "ay", true, 0},       // asked once
        {"!*", "an", false, 0},
        {"!q!q", "ayy", true, 0},    // asked twice
        {"!q!q", "ayn", false, 0},
        {"!x", "a", true, 0},        // another command's warning is silent
    };
    for (const warn_case& c : table) {
        SCOPED_TRACE(std::string(c.inscription) + " " + c.keys);
        inscribe(0, c.inscription);
        EXPECT_EQ(ask(c.keys, ITEM_FROM_PACK).chosen, c.chosen);
        EXPECT_EQ(headless_script_left(), c.keys_left);
    }
    // An upper-case tag asks "Try" before the warning.
    std::remove(dump_path.c_str());
    inscribe(0, "@qA!*");
    const outcome r = ask("A{dump}y{dump}y", ITEM_FROM_PACK);
    EXPECT_TRUE(r.chosen);
    const auto d = dumps();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0][0].rfind("Try ", 0), 0u) << d[0][0];
    EXPECT_EQ(d[1][0].rfind("Really try ", 0), 0u) << d[1][0];
    // Refusing the "Try" question ends the prompt.
    EXPECT_FALSE(ask("An", ITEM_FROM_PACK).chosen);
}

TEST_F(ItemPromptTest, DefaultsAndEmptyLists) {
    place(24, known(tval.sword, 4));
    // One choosable object: Return takes it.
    EXPECT_EQ(ask("\\r", ITEM_FROM_PACK | ITEM_FROM_EQUIP).slot, 24);
    // Two: Return rings and "." takes the first.
    place(25, known(tval.sling, 2));
    set_up_message_log();
    const outcome two = ask("\\r.", ITEM_FROM_EQUIP);
    EXPECT_TRUE(logged("Cannot choose a default item."));
    EXPECT_EQ(two.slot, 24);
    // On an empty pack list "." does nothing and Return rings.
    set_up_message_log();
    const outcome empty = ask("/.\\r\\e", ITEM_FROM_PACK | ITEM_FROM_EQUIP);
    EXPECT_FALSE(empty.chosen);
    EXPECT_TRUE(logged("Cannot choose a default item."));
    EXPECT_EQ(headless_script_left(), 0u);
    // The floor list takes "," and "-" moves there.
    const int16_t index = on_floor(food(3));
    EXPECT_EQ(ask("-,", ITEM_FROM_EQUIP | ITEM_FROM_FLOOR).slot, -index);
    EXPECT_EQ(ask("-a", ITEM_FROM_EQUIP | ITEM_FROM_FLOOR).slot, -index);
    set_up_message_log();
    EXPECT_FALSE(ask("-b\\e", ITEM_FROM_EQUIP | ITEM_FROM_FLOOR).chosen);
    EXPECT_TRUE(logged("Illegal object choice (floor)!"));
}

TEST_F(ItemPromptTest, ReplayedChoicesAndFilters) {
    place(0, food(0));
    const int16_t here = on_floor(food(1));
    // A choice stored by the last command is replayed without drawing.
    command_replay_count = 0;
    command_replay_position = 0;
    repeat_key_store(-here);
    command_replay_position = 0;
    item_filter_tval = tval.food;
    item_filter_hook = only_food;
    outcome r = ask("z", ITEM_FROM_PACK | ITEM_FROM_FLOOR);
    EXPECT_TRUE(r.chosen);
    EXPECT_EQ(r.slot, -here);
    EXPECT_EQ(headless_script_left(), 1u);
    EXPECT_EQ(item_filter_tval, 0);
    EXPECT_EQ(item_filter_hook, nullptr);

    // An object on another grid cannot be replayed.
    object_entry elsewhere = food(2);
    elsewhere.noticed = 1;
    const int16_t far = pile_object_at_grid(1, 1, &elsewhere);
    ASSERT_GT(far, 0);
    command_replay_count = 0;
    command_replay_position = 0;
    repeat_key_store(-far);
    command_replay_position = 0;
    r = ask("\\e", ITEM_FROM_PACK);
    EXPECT_FALSE(r.chosen);
    EXPECT_FALSE(slot_passes_tester(-far));
    EXPECT_TRUE(slot_passes_tester(-here));
    // A slot hook answers for the slot number alone, floor numbers included:
    // one that takes any slot takes the far object too.
    command_replay_count = 0;
    command_replay_position = 0;
    repeat_key_store(-far);
    command_replay_position = 0;
    item_filter_slot_hook = any_slot;
    r = ask("\\e", ITEM_FROM_PACK);
    EXPECT_TRUE(r.chosen);
    EXPECT_EQ(r.slot, -far);
    EXPECT_EQ(item_filter_slot_hook, nullptr);
    // An unnoticed object under the player is refused too.
    object_entry hidden = food(4);
    const int16_t unseen = on_floor(hidden, false);
    if (unseen > 0 && unseen != here) {
        EXPECT_FALSE(slot_passes_tester(-unseen));
    }
}

TEST_F(ItemPromptTest, ListOverlayAndSubWindowsFollow) {
    place(0, food(0));
    place(24, known(tval.sword, 4));
    // "*" shows the pack list, "/" moves to the equipment.
    std::remove(dump_path.c_str());
    ask("*{dump}/{dump}\\e", ITEM_FROM_PACK | ITEM_FROM_EQUIP);
    const auto d = dumps();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NE(d[0][1].find("a) "), std::string::npos) << d[0][1];
    EXPECT_EQ(d[0][0].find("* to see"), std::string::npos) << d[0][0];
    EXPECT_EQ(d[1][0].rfind("(Equip: a-a,", 0), 0u) << d[1][0];
    EXPECT_NE(d[1][1].find("Short Sword"), std::string::npos) << d[1][1];
    EXPECT_EQ(player->item_list_shown, 0);
    EXPECT_EQ(player->item_list_mode, 1);
}

}  // namespace
