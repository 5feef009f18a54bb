// The monster list: slots, removal, wiping, compaction and packing, carried
// objects, energy, name trimming and the consistency check.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "monster_fixture.h"
#include "monsters/monster_list.h"
#include "objects/piles.h"
#include "state/level_storage.h"

using namespace monster_test_flags;

namespace {

// Drives the monster list through placing, removing, wiping and compacting, then checks that the
// slots, the grid index, the race populations and the player's references still agree. Each
// fixture test starts from the same races and an empty corridor, and puts monsters down by race,
// row and column. Slots are handed out from 1 upwards, so a returned 0 means refusal, and many
// expected slot numbers depend on the order of the earlier calls. Energy and name trimming work on
// plain values and need no level, so they stand outside the fixture.
class MonsterListTest : public monster_test {
protected:
    // Races 2 to 9 have a level equal to their number, so a test can read a race number as its
    // level. The unique and the questor get level 1 so that they cannot win a compaction by level,
    // only by their flag. The player stands at row 1, column 1, from which the distances in the
    // tests are measured.
    void SetUp() override {
        monster_test::SetUp();
        race(1, "town dog", 'C', 0);
        for (int i = 2; i <= 9; i++) race(i, ("beast " + std::to_string(i)).c_str(), 'b', i);
        race(20, "Grishnak the Bold", 'o', 1, UNIQUE);
        race(21, "ghost of a hero", 'G', 10).behaviour_flags = PLAYER_GHOST;
        race(22, "Keeper of the Gate", 'p', 1, QUESTOR);
        finish_races();
        // A long corridor: the player at its west end.
        ASSERT_TRUE(make_level_from_picture({
            "############################################",
            "#@.........................................#",
            "#..........................................#",
            "############################################",
        }));
    }

    // An object carried by monster index.
    int carry(int index, int kind) {
        // The value initialisation leaves every other field zero. The result is the new object's
        // index, or 0 when the object could not be given.
        object_entry o{};
        o.k_idx = static_cast<int16_t>(kind);
        o.tval = 1;
        o.quantity = 1;
        return give_object_to_monster(index, o);
    }
};

TEST_F(MonsterListTest, SlotsComeFromTheMarkThenTheLowestFreeOne) {
    EXPECT_EQ(monster_list_size, 1);
    EXPECT_EQ(put(2, 1, 10), 1);
    EXPECT_EQ(put(3, 1, 11), 2);
    EXPECT_EQ(put(4, 1, 12), 3);
    remove_monster(2);
    EXPECT_EQ(monster_count, 2);
    // The mark has room left, so the hole stays.
    EXPECT_EQ(put(5, 1, 13), 4);
    expect_sound_list();

    // With the mark at the limit the lowest hole is used, then none is left.
    size_limits.monsters = 5;
    // Slots 1, 3 and 4 are taken and the mark is 5, equal to the limit, so the hole at 2 is the
    // only slot left. A limit of 5 therefore holds four monsters, because slot 0 is not given out.
    EXPECT_EQ(put(6, 1, 14), 2);
    EXPECT_EQ(put(7, 1, 15), 0);
    EXPECT_STREQ(logged_message_text(0), "Too many monsters!");
    EXPECT_EQ(monster_count, 4);
    expect_sound_list();

    // During generation the full list fails silently.
    level_is_live = 0;
    const int logged = logged_message_count();
    // Asks for a slot directly, so the result and the message count depend on the slot search
    // alone and not on the checks made when placing.
    EXPECT_EQ(new_monster_slot(), 0);
    EXPECT_EQ(logged_message_count(), logged);
}

TEST_F(MonsterListTest, RemovalUndoesEverythingAndIgnoresBadSlots) {
    const int a = put(2, 1, 10);
    const int ghost = put(21, 2, 12);
    ASSERT_TRUE(a && ghost);
    carry(a, 5);
    carry(a, 6);
    EXPECT_EQ(object_count, 2);
    player->target_monster = static_cast<int16_t>(a);
    player->target_kind = 1;
    player->health_bar_monster = static_cast<int16_t>(a);
    remove_monster(a);
    EXPECT_EQ(races[2].population, 0);
    EXPECT_EQ(cave_monster_index[1][10], 0);
    EXPECT_EQ(object_count, 0) << "carried objects are destroyed";
    EXPECT_EQ(player->target_monster, 0);
    EXPECT_EQ(player->health_bar_monster, 0);
    EXPECT_EQ(monster_list[a].race, 0);

    // Values other than the expected ones are planted first, so the checks below prove that
    // removing the ghost resets its memory and bone number. The kill count ends at 1, not 0.
    monster_memory_list[21].sightings = 7;
    monster_memory_list[21].total_kills = 3;
    ghost_bone_number = 12;
    remove_monster(ghost);
    EXPECT_EQ(monster_memory_list[21].sightings, 0);
    EXPECT_EQ(monster_memory_list[21].kills, 1);
    EXPECT_EQ(monster_memory_list[21].total_kills, 0);
    EXPECT_EQ(ghost_bone_number, 0);

    // Free slots, slot 0, slots past the mark, grids outside or the player's grid: nothing happens.
    const int b = put(3, 1, 20);
    const int16_t count = monster_count;
    // Slot a is still free here: the monster just placed took a slot from the mark, not the hole.
    // An unchanged count shows that no bad index was counted as a removal.
    for (int bad : {0, a, -1, 299, 1000}) remove_monster(bad);
    remove_monster_at(1, 1);
    remove_monster_at(-1, 5);
    remove_monster_at(1, 200);
    EXPECT_EQ(monster_count, count);
    // The player's grid holds -1 in the monster index. Removal by grid must not treat that as a
    // slot or clear it, or the player would vanish from the map.
    EXPECT_EQ(cave_monster_index[1][1], -1);
    remove_monster_at(1, 20);
    EXPECT_EQ(monster_list[b].race, 0);
    expect_sound_list();
}

TEST_F(MonsterListTest, WipingClearsGridsPopulationsAndTheGhost) {
    put(2, 1, 10);
    put(2, 1, 11);
    put(21, 2, 11);
    player->target_monster = 1;
    player->target_kind = 1;
    player->health_bar_monster = 2;
    ghost_bone_number = 3;
    // Two monsters share race 2, so its population has to fall from 2 to 0, not just by one. The
    // mark returns to 1, which makes the next monster placed take slot 1 again.
    clear_monster_list();
    EXPECT_EQ(monster_list_size, 1);
    EXPECT_EQ(monster_count, 0);
    EXPECT_EQ(races[2].population, 0);
    EXPECT_EQ(races[21].population, 0);
    EXPECT_EQ(cave_monster_index[1][10], 0);
    EXPECT_EQ(cave_monster_index[2][11], 0);
    EXPECT_EQ(player->target_monster, 0);
    EXPECT_EQ(player->health_bar_monster, 0);
    EXPECT_EQ(ghost_bone_number, 0);
    EXPECT_EQ(monster_memory_list[21].kills, 1);
    expect_sound_list();
}

// Ten free slots and five monsters: the twelve lowest entries of the
// ranking are the ten holes, slot 0 and the weakest monster.
TEST_F(MonsterListTest, CompactionExaminesExactlyTheWantedEntries) {
    level_is_live = 0;  // no nearness bonus
    const int levels[15] = {5, 3, 7, 2, 8, 9, 4, 6, 3, 5, 2, 6, 7, 8, 4};
    // The assertion pins monster i + 1 to slot i + 1, which the choice of slots to keep relies on.
    // All fifteen stand in row 1, at columns 2 to 30.
    for (int i = 0; i < 15; i++) ASSERT_EQ(put(levels[i], 1 + i / 40, 2 + i * 2), i + 1);
    // Keep slots 3 (level 7), 6 (9), 9 (3), 12 (6) and 15 (4).
    for (int i = 1; i <= 15; i++) {
        if (i % 3) remove_monster(i);
    }
    ASSERT_EQ(monster_count, 5);
    // The list has 16 entries, and 12 are wanted: slot 0, the ten holes and one monster, the
    // level-3 one in slot 9. Four monsters remain, and packing moves them into slots 1 to 4, so
    // the mark becomes 5. Counting only live monsters towards the 12 would remove all five.
    compact_monster_list(12);
    EXPECT_STREQ(logged_message_text(0), "Compacting monsters...");
    EXPECT_EQ(monster_count, 4);
    EXPECT_EQ(monster_list_size, 5);
    EXPECT_EQ(races[3].population, 0) << "the level-3 monster ranks lowest";
    for (int r : {4, 6, 7, 9}) EXPECT_EQ(races[static_cast<size_t>(r)].population, 1) << r;
    expect_sound_list();
}

TEST_F(MonsterListTest, CompactionRanksUniquesQuestsCarriersAndNearMonsters) {
    struct row {
        const char* what;
        int first_race, first_x;   // slot 1
        int second_race, second_x; // slot 2
        bool second_carries;
        int survivor_race;
        int survivor_x;
    };
    // Where the monster in slot 1 is meant to survive, the tie rule works against it, since the
    // lower slot goes when ranks are equal. The near monster and the questor can therefore win
    // only by their bonus. The near one is 9 columns from the player, the distant one 39.
    const row rows[] = {
        {"equal levels: the lower slot goes", 3, 30, 3, 40, false, 3, 40},
        {"near outranks distant", 3, 10, 3, 40, false, 3, 10},
        {"a carrier outranks a stronger monster", 9, 40, 3, 41, true, 3, 41},
        {"a unique outranks any ordinary level", 9, 40, 20, 41, false, 20, 41},
        {"a questor outranks a unique", 22, 40, 20, 41, false, 22, 40},
    };
    for (const row& r : rows) {
        // Without this the survivor of the previous row would still hold slot 1, and the two slot
        // assertions below would fail.
        clear_monster_list();
        remove_all_objects();
        ASSERT_EQ(put(r.first_race, 1, r.first_x), 1);
        ASSERT_EQ(put(r.second_race, 2, r.second_x), 2);
        if (r.second_carries) carry(2, 3);
        compact_monster_list(2);  // slot 0 and the lowest-ranked monster
        ASSERT_EQ(monster_count, 1) << r.what;
        // The survivor is looked up in slot 1 whichever monster it was, because packing moves it
        // there if slot 1 was emptied.
        EXPECT_EQ(monster_list[1].race, r.survivor_race) << r.what;
        EXPECT_EQ(monster_list[1].x, r.survivor_x) << r.what;
        expect_sound_list();
    }

    // The race of the quest on this depth counts like a questor.
    clear_monster_list();
    quests[1].level = 4;
    quests[1].race = 2;
    player->dungeon_level = 4;
    put(2, 1, 40);
    put(20, 1, 41);
    // The level-2 monster is in slot 1 and the unique in slot 2. By the table above the unique
    // would outrank an ordinary monster, so the survival of race 2 comes from the quest.
    compact_monster_list(2);
    ASSERT_EQ(monster_count, 1);
    EXPECT_EQ(monster_list[1].race, 2);
}

TEST_F(MonsterListTest, PackingMovesTheLastMonsterWithEverythingThatNamesIt) {
    put(2, 1, 10);
    put(3, 1, 11);
    const int last = put(4, 2, 30);
    ASSERT_EQ(last, 3);
    const int o1 = carry(last, 7);
    const int o2 = carry(last, 8);
    player->target_kind = 1;
    player->target_monster = static_cast<int16_t>(last);
    player->health_bar_monster = static_cast<int16_t>(last);
    remove_monster(1);
    // Asking for 0 removals still packs the list. The monster in slot 3 fills the hole at 1, slot
    // 2 stays where it is, and the mark drops from 4 to 3.
    compact_monster_list(0);
    EXPECT_EQ(monster_list_size, 3);
    EXPECT_EQ(monster_list[1].race, 4);
    EXPECT_EQ(monster_list[3].race, 0);
    EXPECT_EQ(cave_monster_index[2][30], 1);
    // Each object in the chain names its holder, so the move must update both objects, not only
    // the first one that the monster points to.
    EXPECT_EQ(object_list[o1].holder, 1);
    EXPECT_EQ(object_list[o2].holder, 1);
    EXPECT_EQ(monster_list[1].held_object, o2) << "new objects go to the front of the chain";
    EXPECT_EQ(object_list[o2].next_in_pile, o1);
    EXPECT_EQ(player->target_monster, 1);
    EXPECT_EQ(player->health_bar_monster, 1);
    expect_sound_list();
}

TEST_F(MonsterListTest, PlacingACopyAndThePlayer) {
    // An occupied grid, a grid outside, race 0 and a race without a name are refused.
    EXPECT_EQ(put(2, 1, 1), 0);
    EXPECT_EQ(put(2, 9, 9), 0);
    EXPECT_EQ(put(0, 1, 5), 0);
    EXPECT_EQ(put(50, 1, 5), 0);
    EXPECT_EQ(put(500, 1, 5), 0);
    const int m = put(2, 1, 5);
    ASSERT_EQ(m, 1);
    EXPECT_EQ(monster_list[m].y, 1);
    EXPECT_EQ(monster_list[m].x, 5);
    // The player is at column 1 of the same row, so the distance is 5 - 1 = 4.
    EXPECT_EQ(monster_list[m].distance, 4) << "placing refreshes with the distance";

    // The 8-bit population cannot pass 255.
    races[3].population = 255;
    // One more would wrap the count to 0. The refusal has to come before the grid is marked, which
    // the next check confirms.
    EXPECT_EQ(put(3, 1, 6), 0);
    EXPECT_EQ(cave_monster_index[1][6], 0);
    // No monster of race 3 exists, so the count is put back to match the list.
    races[3].population = 0;

    EXPECT_FALSE(place_player_at(1, 5));
    EXPECT_TRUE(place_player_at(2, 7));
    EXPECT_EQ(player->pos_y, 2);
    EXPECT_EQ(player->pos_x, 7);
    EXPECT_EQ(cave_monster_index[2][7], -1);
    // The player's own grid counts as occupied, so placing the player twice on the same spot is
    // refused as well.
    EXPECT_FALSE(place_player_at(2, 7));
    EXPECT_FALSE(place_player_at(40, 7));
}

TEST_F(MonsterListTest, CarriedObjectsFailCleanlyWhenTheObjectListIsFull) {
    const int m = put(2, 1, 10);
    // A limit of 3 leaves room for two objects, as index 0 is the failure result. The third must
    // be refused without disturbing the monster's chain.
    size_limits.objects = 3;
    EXPECT_NE(carry(m, 1), 0);
    EXPECT_NE(carry(m, 2), 0);
    EXPECT_EQ(carry(m, 3), 0);
    EXPECT_EQ(carry(99, 3), 0) << "no monster there";
    expect_sound_list();
}

TEST(MonsterEnergy, StaysWithinItsRange) {
    struct row {
        int start, amount, expected;
    };
    // The sums have to be limited before they are stored in 8 bits: 240 + 20 = 260 would wrap to
    // 4, and 10 - 30 = -20 would wrap to 236, instead of stopping at 250 and 0.
    const row rows[] = {{240, 20, 250}, {10, -30, 0}, {100, 50, 150}, {250, 1, 250}, {0, -1, 0}, {5, 300, 250}};
    for (const row& r : rows) {
        dungeon_monster m{};
        m.energy = static_cast<uint8_t>(r.start);
        adjust_monster_energy(&m, r.amount);
        EXPECT_EQ(m.energy, r.expected) << r.start << " + " << r.amount;
    }
    // A null monster is accepted and ignored.
    adjust_monster_energy(nullptr, 5);
}

TEST(MonsterNames, TrimmedAtACommaOrBeforeOfAndThe) {
    struct row {
        const char* name;
        const char* expected;
    };
    // The cut looks for a space followed by "of" or "the" without asking for a whole word, so
    // "often" and "theodore" are cut too. "offal eater" stays whole because no space precedes its
    // "of".
    const row rows[] = {
        {"Grip, Farmer's Dog", "Grip"},
        {"Lord of the Pit", "Lord"},
        {"Thorn the Strong", "Thorn"},
        {"Master often lost", "Master"},
        {"Brother theodore", "Brother"},
        {"cave spider", "cave spider"},
        {"offal eater", "offal eater"},
        {"", ""},
    };
    for (const row& r : rows) {
        char buffer[64];
        // Trimming shortens the text in place, so each name is first copied from its literal into
        // a writable buffer.
        std::strcpy(buffer, r.name);
        trim_name_at_comma(buffer);
        EXPECT_STREQ(buffer, r.expected) << r.name;
    }
    trim_name_at_comma(nullptr);
}

}  // namespace
