// Lighting and dousing a light source, worn or on the floor.

#include <gtest/gtest.h>

#include <string>

#include "game/look_commands.h"
#include "objects/item_prompt.h"
#include "objects/pack_fixture.h"

namespace {

// run plays one light or douse command with a key script as its answers, and any_logged then looks
// for the message it left.
class light_test : public pack_test {
protected:
    void run(const std::string& script) {
        // The test calls run several times, so message and replay state is cleared first, lest one
        // command's leftovers reach the next.
        message_line_busy = 0;
        message_column = 0;
        command_replay_count = 0;
        command_replay_position = 0;
        keys(script);
        // Zeroed so that the 50 checked afterwards is this command's own cost.
        player->command_energy = 0;
        light_douse_command();
    }
    // Searches the whole log, earlier runs included, so each step of the test expects a different
    // text.
    static bool any_logged(const std::string& part) {
        for (const std::string& m : messages())
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(light_test, LightAndDouseWornAndOnTheFloor) {
    // Nothing to light costs nothing.
    run("");
    EXPECT_TRUE(any_logged("You have no light sources."));
    EXPECT_EQ(player->command_energy, 0);

    // The worn torch: douse, then light again, 50 energy each.
    place(inventory_slot.light, known(tval.light, 1));
    inventory[inventory_slot.light].flags3 |= object_flags3.LIT;
    const std::string label(1, slot_label(inventory_slot.light));
    run(label);
    EXPECT_EQ(player->command_energy, 50);
    EXPECT_FALSE(inventory[inventory_slot.light].flags3 & object_flags3.LIT);
    EXPECT_TRUE(any_logged("You douse your ")) << messages().back();
    EXPECT_TRUE(player->pending_update & pending_update.light_radius);
    run(label);
    EXPECT_TRUE(inventory[inventory_slot.light].flags3 & object_flags3.LIT);
    EXPECT_TRUE(any_logged("You light your "));

    // On the floor: "the" for one, "some" for a stack.
    inventory[inventory_slot.light] = object_entry{};
    recount();
    const int16_t one = on_floor(known(tval.light, 1, 1));
    run("-a");
    EXPECT_TRUE(object_list[one].flags3 & object_flags3.LIT);
    EXPECT_TRUE(any_logged("You light the ")) << messages().back();
    // The object is still lit from the run before, so this run douses it, and a quantity of 3
    // turns "the" into "some".
    object_list[one].quantity = 3;
    run("-a");
    EXPECT_TRUE(any_logged("You douse some ")) << messages().back();
    EXPECT_EQ(player->command_energy, 50);
}

}  // namespace
