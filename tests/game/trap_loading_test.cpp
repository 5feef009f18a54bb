// The loading screen of a monster trap: the empty screen, loading and the
// one-type rule, quantities, taking objects back, the exit keys, and a full
// object list.

#include "movement_fixture.h"

#include <cstdio>
#include <fstream>

#include "objects/pack.h"
#include "world/trap_loading.h"

namespace {

// Row 1, column 3 of the picture drawn in SetUp(): the floor grid just east of the '@' in column
// 2.
constexpr int TRAP_Y = 1, TRAP_X = 3;

// The trap is put into trap_list by hand instead of being placed by the game. A test fills the
// pack with carry(), plays keys with run(), then compares three things: the trap's chain through
// load(), the pack through pack_quantity() or letter_of(), and the screens through dumps().
class trap_loading_test : public movement_test {
protected:
    void SetUp() override {
        movement_test::SetUp();
        level({"#####", "#.@.#", "#####"});
        install_trap_list_hooks();
        // The trap takes entry 1, so the list's size is 2, one past the last entry. The flag on
        // the grid is set to match the entry.
        trap_list[1] = {TRAP_MONSTER_TRAP, TRAP_Y, TRAP_X, 0, TRAP_VISIBLE};
        trap_list_size = 2;
        cave_info[TRAP_Y][TRAP_X] |= cave_flags.has_trap;
        dump_file = test_temp_dir() + "trap-loading-dump.txt";
        // An old file is removed so that dumps() can't read screens left by an earlier test.
        std::remove(dump_file.c_str());
        headless_set_screen_file(dump_file, false);
    }
    void TearDown() override {
        headless_set_screen_file("", false);
        movement_test::TearDown();
    }
    // A known object of the type into the pack; its slot.
    static int carry(int type, int sub_type, int quantity = 1) {
        object_entry o = make(type, sub_type, quantity);
        o.knowledge |= object_knowledge.known;
        return put_into_pack(&o);
    }
    // The load's (kind, quantity) pairs in order.
    static std::vector<std::pair<int, int>> load() {
        std::vector<std::pair<int, int>> out;
        // The chain runs from held_object through next_in_pile and ends at 0. The cap of 50 stops
        // the walk if a broken chain loops. Each object must name its trap as the negated list
        // index, so trap 1 gives -1.
        for (int i = trap_list[1].held_object; i > 0 && out.size() < 50; i = object_list[i].next_in_pile) {
            out.push_back({object_list[i].k_idx, object_list[i].quantity});
            EXPECT_EQ(object_list[i].holder, -1);
        }
        return out;
    }
    // The pack letter of the kind now.
    static std::string letter_of(int k) {
        // Slot 0 is 'a' and slot 2 is 'c'. A letter holds just until the pack changes, so it is
        // looked up right before the script that uses it. A missing kind fails the test but still
        // returns a letter, so the script can be built.
        for (int s = 0; s <= inventory_slot.overflow; s++)
            if (inventory[s].k_idx == k) return std::string(1, static_cast<char>('a' + s));
        ADD_FAILURE() << "kind " << k << " not in the pack";
        return "a";
    }
    // Sums over the slots, so a kind split between two stacks is still counted whole.
    static int pack_quantity(int k) {
        int n = 0;
        for (int s = 0; s <= inventory_slot.overflow; s++)
            if (inventory[s].k_idx == k) n += inventory[s].quantity;
        return n;
    }
    // The whole script is queued before the call, which reads its keys from it. The tests expect 1
    // when an object went in or out, 0 when nothing moved, and -1 when the player chose to disarm.
    int run(const std::string& script) {
        keys(script);
        return load_monster_trap(TRAP_Y, TRAP_X);
    }
    std::vector<std::string> dumps() const {
        std::ifstream in(dump_file);
        // Starts with one empty dump; each dashed line closes the current one and opens the next.
        // Two dumps with a dashed line after each give three strings, and the empty last one is
        // dropped. A file that was never written gives an empty vector.
        std::vector<std::string> out(1);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("--------------------", 0) == 0) {
                out.emplace_back();
                continue;
            }
            out.back() += line + "\n";
        }
        if (out.back().empty()) out.pop_back();
        return out;
    }
    static bool has(const std::string& s, const std::string& p) { return s.find(p) != std::string::npos; }
    std::string dump_file;
};

TEST_F(trap_loading_test, TheEmptyScreenThenADaggerIsListedAndAPotionRefused) {
    const int dagger = kind(tval.sword, 1);
    const int potion = kind(tval.potion, 1);
    carry(tval.sword, 1);
    carry(tval.potion, 1);  // sub-type 3 would be exempt
    object_entry named = make(dagger);
    named.knowledge |= object_knowledge.known;
    const std::string dagger_name = name(named);

    // Once the dagger has left, the potion is the pack's only object: 'a'.
    EXPECT_EQ(run("{dump}d" + letter_of(dagger) + "{dump}da \\e"), 1);
    const std::vector<std::string> d = dumps();
    ASSERT_GE(d.size(), 2u);
    EXPECT_TRUE(has(d[0], "(This trap contains no objects yet)")) << d[0];
    EXPECT_TRUE(has(d[0], "Press 'd' to drop objects, 'k' to disarm the trap, or ESC to exit.")) << d[0];
    EXPECT_TRUE(has(d[0], "Traps may be loaded with a single melee weapon")) << d[0];
    EXPECT_TRUE(has(d[1], dagger_name)) << d[1];
    EXPECT_FALSE(has(d[1], "(This trap contains no objects yet)")) << d[1];
    EXPECT_TRUE(has(d[1], "Press 'd' to drop objects, 'g' to get objects, or ESC to exit.")) << d[1];
    EXPECT_TRUE(logged("Traps can usually contain only one type of object."));
    EXPECT_EQ(load(), (std::vector<std::pair<int, int>>{{dagger, 1}}));
    EXPECT_EQ(pack_quantity(dagger), 0);
    EXPECT_EQ(pack_quantity(potion), 1);
}

TEST_F(trap_loading_test, AStackAsksHowManyZeroCancelsAndLikeObjectsMerge) {
    const int potion = kind(tval.potion, 3);
    carry(tval.potion, 3, 5);
    EXPECT_EQ(run("da0\\r\\e"), 0);
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(pack_quantity(potion), 5);

    // Two drops of 2 and 1 must end as one entry of 3, which leaves 2 of the 5 in the pack.
    EXPECT_EQ(run("da2\\rda1\\r\\e"), 1);
    EXPECT_EQ(load(), (std::vector<std::pair<int, int>>{{potion, 3}}));
    EXPECT_EQ(pack_quantity(potion), 2);

    // Ammunition joins a load of another type, after it.
    const int shot = kind(tval.shot, 2);
    // A single shot, so the script below needs no quantity after its letter.
    carry(tval.shot, 2, 1);
    EXPECT_EQ(run("d\\e"), 0);  // the prompt cancelled
    int shot_slot = -1;
    for (int s = 0; s <= inventory_slot.overflow; s++)
        if (inventory[s].k_idx == shot) shot_slot = s;
    ASSERT_GE(shot_slot, 0);
    std::string script = "d";
    script += static_cast<char>('a' + shot_slot);
    EXPECT_EQ(run(script + "\\e"), 1);
    EXPECT_EQ(load(), (std::vector<std::pair<int, int>>{{potion, 3}, {shot, 1}}));
}

TEST_F(trap_loading_test, GetReturnsTheFirstObjectAndTheExitKeys) {
    const int dagger = kind(tval.sword, 1);
    carry(tval.sword, 1);
    // The dagger goes in and comes back out in one visit. The result is still 1, as it tells that
    // something moved, not that the load ended different.
    EXPECT_EQ(run("dag\\e"), 1);
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(pack_quantity(dagger), 1);

    set_up_message_log();
    EXPECT_EQ(run("g x \\e"), 0);
    EXPECT_TRUE(logged("The trap had no objects to remove."));
    EXPECT_TRUE(logged("Unknown command."));

    // The loaded field is the state the trap must be in before the key is pressed, and the state
    // it must still be in afterwards.
    struct exit_case {
        const char* key;
        bool loaded;
        int result;
    } cases[] = {
        {"k", false, -1}, {"K", true, -1}, {"+", true, -1},   // 'k' disarms a loaded trap too
        {"\\r", true, 0}, {"\\e", false, 0}, {"\\n", true, 0},
    };
    for (const exit_case& c : cases) {
        SCOPED_TRACE(c.key);
        // Brings the trap to the state the case needs, since the load carries over from case to
        // case. The dagger goes in for "K", stays for "+" and "\\r", comes out for "\\e" and goes
        // in again for "\\n". It is the pack's only object, so its letter is 'a'.
        if (c.loaded && load().empty()) {
            ASSERT_EQ(run("da\\e"), 1);
        }
        if (!c.loaded && !load().empty()) {
            ASSERT_EQ(run("g\\e"), 1);
        }
        EXPECT_EQ(run(c.key), c.result);
        EXPECT_EQ(load().size(), c.loaded ? 1u : 0u);
    }
    // No monster trap on the grid: nothing.
    trap_list[1].kind = 0;
    EXPECT_EQ(run("da\\e"), 0);
    EXPECT_EQ(headless_script_left(), 3u);  // no key read
}

TEST_F(trap_loading_test, WithTheObjectListFullNothingLeavesThePack) {
    const int dagger = kind(tval.sword, 1);
    carry(tval.sword, 1);
    // Every slot held by objects of another trap, which compaction keeps.
    trap_list[2] = {TRAP_MONSTER_TRAP, 1, 1, 0, TRAP_VISIBLE};
    trap_list_size = 3;
    int held = 0;
    // grab_object_slot() returns 0 once no slot is left, which ends the loop. Each new object goes
    // to the head of trap 2's chain and names that trap with the holder -2.
    for (int16_t i = grab_object_slot(); i; i = grab_object_slot()) {
        object_entry o = make(dagger);
        o.holder = -2;
        copy_object_entry(&object_list[i], &o);
        object_list[i].holder = -2;
        object_list[i].next_in_pile = trap_list[2].held_object;
        trap_list[2].held_object = i;
        held++;
    }
    // Without a single slot taken here, the run below would prove nothing about a full list.
    ASSERT_GT(held, 0);
    // Raised for the run alone, so the filling above and the checks below take place with it at 0.
    level_is_live = 1;
    EXPECT_EQ(run("da \\e"), 0);
    level_is_live = 0;
    // The refused drop must neither lose the dagger nor double it: none in the trap, still one in
    // the pack.
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(pack_quantity(dagger), 1);
}

}  // namespace
