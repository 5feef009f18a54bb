// The invariant checks of long random play: a sound busy level passes, and
// each planted corruption is reported by the check that owns it.

#include "game/invariants.h"

#include "../data/savefile_fixture.h"

#include <functional>

#include "objects/piles.h"
#include "world/grids.h"

namespace {

// Builds a small level in which monsters, objects, traps and pack agree with one another, then
// breaks one relation at a time and expects check_game_invariants to name it. SetUp makes the
// sound state and proves it passes before a test body runs. The main test saves that state once
// and reloads it for each row of its table, so corruptions never add up. A true first argument
// asks for the full check, false for the counters alone. The last two tests cover the wait for a
// pending recalculation and the exit on failure.
class invariants_test : public savefile_test {
public:
    int race1 = 0, race2 = 0;

    // Finds the first named race at or after the given index that has no living members and is not
    // unique, or 0 if there is none. Starting from a population of zero, one placed monster
    // accounts for the whole count.
    static int plain_race(int from) {
        for (int r = from; r < size_limits.monster_races; r++) {
            const monster_kind& k = monster_kind_list[r];
            if (k.name && k.population == 0 && !(k.gen_flags & monster_flag(monster_gen_flag_names, "UNIQUE")))
                return r;
        }
        return 0;
    }
    // The values sit inside the checked limits, with hit points at their maximum and energy 90
    // under the 250 allowed, so a monster placed here is sound until a test changes it.
    static int16_t put_monster(int race, int y, int x) {
        dungeon_monster m{};
        m.race = static_cast<int16_t>(race);
        m.hit_points = m.max_hit_points = 20;
        m.speed = 110;
        m.energy = 90;
        return place_monster_copy(y, x, m);
    }

    // Two monsters (the first carrying one object, the second two), a pile
    // of two objects, a monster trap holding one and a pit; the pack from
    // populate.
    void SetUp() override {
        savefile_test::SetUp();
        populate(3);
        ASSERT_TRUE(make_level_from_picture({
            "============",
            "=..........=",
            "=.@........=",
            "=..........=",
            "=..........=",
            "============",
        }));
        race1 = plain_race(20);
        // The search resumes past race1, so the two monsters are of different races.
        race2 = plain_race(race1 + 1);
        // The indexes are asserted because the table refers to these monsters by number, as in
        // "monster 1's grid".
        ASSERT_EQ(put_monster(race1, 1, 5), 1);
        ASSERT_EQ(put_monster(race2, 2, 8), 2);
        const object_entry a = make_object(kind_of_type(tval.food), 3), b = make_object(kind_of_type(tval.potion), 1),
                           c = make_object(kind_of_type(tval.sword), 1);
        ASSERT_NE(pile_object_at_grid(4, 2, &a), 0);
        ASSERT_NE(pile_object_at_grid(4, 2, &c), 0);
        ASSERT_NE(give_object_to_monster(1, b), 0);
        ASSERT_NE(give_object_to_monster(2, a), 0);
        ASSERT_NE(give_object_to_monster(2, c), 0);
        // Trap 1 stands at row 3, column 3 and trap 2 at row 1, column 9. Slot 0 is left unused,
        // so two traps make a list size of 3.
        trap_list[1] = trap_record{TRAP_MONSTER_TRAP, 3, 3, 0, TRAP_VISIBLE};
        trap_list[2] = trap_record{TRAP_PIT, 1, 9, 0, TRAP_VISIBLE};
        trap_list_size = 3;
        // The grid of a trap must carry this mark as well as the list entry; the last row of the
        // table clears one to show it.
        cave_info[3][3] |= cave_flags.has_trap;
        cave_info[1][9] |= cave_flags.has_trap;
        // The trap's object is linked by hand: the slot is filled, its holder is set to -1 for
        // trap 1, and the trap points back to it. Both directions must agree, which is why a
        // holder of -2 is reported later.
        const int16_t held = obtain_object_slot();
        ASSERT_NE(held, 0);
        copy_object_entry(&object_list[held], &b);
        object_list[held].holder = -1;
        trap_list[1].held_object = held;
        // A pending recalculation would excuse hit points above their maximum, so none may be left
        // when the checks are meant to bite.
        player->pending_update = 0;
        char what[160];
        ASSERT_TRUE(check_game_invariants(true, what, sizeof what)) << what;
    }
    // A slot of the object list that holds no object (past the list when all do).
    static int16_t empty_slot() {
        // The scan begins at 1 because index 0 means no object in the links between entries.
        for (int16_t o = 1; o < object_list_size; o++)
            if (!object_list[o].k_idx) return o;
        return object_list_size;
    }
    // A feature index the terrain file leaves undefined.
    static uint8_t undefined_feature() {
        // Searches down from the highest index. A result of 0 means that all the others are
        // defined, and the test refuses to run on that.
        for (int f = size_limits.features - 1; f > 0; f--)
            if (!feature_list[f].name) return static_cast<uint8_t>(f);
        return 0;
    }
    // The last object of a chain.
    static int16_t chain_end(int16_t first) {
        while (object_list[first].next_in_pile) first = object_list[first].next_in_pile;
        // A link of 0 ends a chain, so the chain must be free of loops on entry. The row that
        // plants a cycle looks up the end first and only then ties it to the front.
        return first;
    }
};

TEST_F(invariants_test, EachPlantedCorruptionIsReported) {
    struct row {
        const char* name;
        std::function<void(invariants_test&)> plant;
        const char* says;
        // Raising monster_count must fail both kinds of check, while raising one race's population
        // fails the full check and still passes the counters.
        bool cheap;  // reported by the per-game-turn counters alone
    };
    const std::vector<row> rows = {
        {"player outside the level", [](auto&) { player->pos_y = 40; }, "outside the level", false},
        {"player inside a wall", [](auto&) { cave_feat[2][2] = static_cast<uint8_t>(feat.granite); }, "impassable", false},
        {"player's grid forgets him", [](auto&) { cave_monster_index[2][2] = 0; }, "player's grid", false},
        {"a second player mark", [](auto&) { cave_monster_index[3][7] = -1; }, "second player", false},
        {"monster moved without its grid", [](auto&) { monster_list[1].x++; }, "monster 1's grid", false},
        {"two monsters on one grid",
         [](auto&) {
             // Monster 2 is put on row 1, column 5, but that grid still names monster 1, so it is
             // monster 2 that gets reported.
             monster_list[2].y = monster_list[1].y;
             monster_list[2].x = monster_list[1].x;
         },
         "monster 2's grid", false},
        {"a grid names a monster elsewhere", [](auto&) { cave_monster_index[4][9] = 2; }, "names monster 2", false},
        {"monster_count off", [](auto&) { monster_count++; }, "monster_count", true},
        {"race population off", [](auto& t) { monster_kind_list[t.race2].population++; }, "population", false},
        {"energy past 250", [](auto&) { monster_list[2].energy = 251; }, "energy", true},
        {"a pile takes a monster's object",
         [](auto&) { grid_pile_index[4][4] = monster_list[1].held_object; }, "another holder", false},
        {"a pile object with another grid", [](auto&) { object_list[grid_pile_index[4][2]].grid_x = 3; }, "another holder",
         false},
        {"a cycle in a chain",
         [](auto& t) { object_list[t.chain_end(monster_list[2].held_object)].next_in_pile = monster_list[2].held_object; },
         "reached twice", false},
        {"two chains share an object",
         [](auto& t) { object_list[t.chain_end(grid_pile_index[4][2])].next_in_pile = monster_list[1].held_object; },
         "another holder", false},
        {"a trap object with another holder", [](auto&) { object_list[trap_list[1].held_object].holder = -2; }, "another holder",
         false},
        {"an object in no chain", [](auto&) { trap_list[1].held_object = 0; }, "in no chain", false},
        {"a chain into an empty slot",
         [](auto&) { object_list[chain_end(grid_pile_index[4][2])].next_in_pile = empty_slot(); },
         "no live object", false},
        {"object_count off", [](auto&) { object_count--; }, "object_count", true},
        {"pack_count off by one", [](auto&) { player->pack_count++; }, "pack_count", true},
        {"worn_count off by one", [](auto&) { player->worn_count--; }, "worn_count", true},
        {"carried_weight off", [](auto&) { player->carried_weight += 10; }, "carried_weight", true},
        {"a pack object in a chain", [](auto&) { inventory[1].next_in_pile = 1; }, "pack slot 1", true},
        {"hit points above the maximum", [](auto&) { player->hp_now = static_cast<int16_t>(player->hp_max + 1); },
         "hit points", true},
        {"mana above the maximum", [](auto&) { player->mana_now = static_cast<int16_t>(player->mana_max + 1); }, "mana",
         true},
        {"a timed counter past its top", [](auto&) { player->counter_blind = TIMED_COUNTER_LIMIT + 1; }, "timed counter",
         true},
        {"a negative timed counter", [](auto&) { player->counter_weather_lock = -1; }, "timed counter", true},
        {"a level too tall", [](auto&) { level_height = LEVEL_MAX_ROWS + 1; }, "level size", false},
        {"a border that is not permanent", [](auto&) { cave_feat[5][4] = static_cast<uint8_t>(feat.floor); }, "border",
         false},
        {"an undefined feature", [](auto&) { cave_feat[3][5] = undefined_feature(); },
         "feature", false},
        {"a trap outside the level", [](auto&) { trap_list[2].y = 50; }, "outside the level", false},
        {"a trap without its grid mark", [](auto&) { cave_info[1][9] &= static_cast<uint16_t>(~cave_flags.has_trap); },
         "trap mark", false},
    };
    ASSERT_NE(undefined_feature(), 0);
    // Taken before anything is planted, this is the state each row returns to.
    const std::vector<uint8_t> sound = save();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(load(sound), 0);
        player->pending_update = 0;
        char what[160];
        // The reloaded state is proved sound first, so a failure after planting can only come from
        // the plant.
        ASSERT_TRUE(check_game_invariants(true, what, sizeof what)) << what;
        r.plant(*this);
        EXPECT_FALSE(check_game_invariants(true, what, sizeof what));
        EXPECT_NE(std::string(what).find(r.says), std::string::npos) << what;
        // The per-game-turn check sees only the counters.
        EXPECT_EQ(check_game_invariants(false, what, sizeof what), !r.cheap) << what;
    }
}

// Hit points 5 above the maximum fail at first. Once a hit point recalculation is pending the same
// values pass, since the maximum may be about to change.
TEST_F(invariants_test, ValuesAboveMaximaWaitForAPendingRecalculation) {
    player->hp_now = static_cast<int16_t>(player->hp_max + 5);
    char what[160];
    EXPECT_FALSE(check_game_invariants(false, what, sizeof what));
    player->pending_update |= pending_update.hitpoints;
    EXPECT_TRUE(check_game_invariants(false, what, sizeof what)) << what;
}

TEST_F(invariants_test, AFailureEndsTheGameWithStatusFive) {
    turn = 777;
    // populate(3) left three objects in the pack, so the raised count gives the "4 with 3" in the
    // expected message.
    player->pack_count++;
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program; the
    // text is matched against what the child writes to standard error.
    EXPECT_EXIT(enforce_game_invariants(false), ::testing::ExitedWithCode(INVARIANT_FAILURE_STATUS),
                "invariant failed: pack_count 4 with 3 pack objects at turn 777");
}

}  // namespace
