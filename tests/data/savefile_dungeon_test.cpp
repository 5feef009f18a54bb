// The level block: its exact runs, round trips of small and generated
// levels with carried and trap-held objects, effects and full lists, and one
// table of damaged fields that must each refuse the file with a note.

#include "savefile_fixture.h"

#include "state/alloc_tables.h"
#include "objects/creation.h"
#include "world/view.h"
#include "monsters/race_choice.h"
#include "objects/piles.h"
#include "world/gen_services.h"
#include "world/map_draw.h"
#include "world/gen_fixture.h"

namespace {

// A 64-bit FNV-1a hash. add() takes the low bytes of v first and ignores what lies above the given
// width, so add(0x1234, 1) hashes only 0x34. The result depends on the order of the calls and on
// each width.
struct digest {
    uint64_t h = 0xcbf29ce484222325ull;
    void add(uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 0x100000001b3ull;
        }
    }
};

// Everything of the level a round trip must bring back, links included.
uint64_t level_digest() {
    // Signed values are cast to uint16_t before they are added, so the -1 on the player's grid
    // goes in as the bytes ff ff. Two levels compare equal only if sizes, slots and links all
    // agree, not just the contents of the lists.
    digest d;
    d.add(player->dungeon_level, 2);
    d.add(level_height, 1);
    d.add(level_width, 1);
    d.add(static_cast<uint16_t>(player->pos_y), 2);
    d.add(static_cast<uint16_t>(player->pos_x), 2);
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            d.add(cave_feat[y][x], 1);
            // Bits outside the mask are left out, so a difference in them does not count as a
            // failed round trip.
            d.add(cave_info[y][x] & CAVE_INFO_SAVED_BITS, 2);
            d.add(static_cast<uint16_t>(grid_pile_index[y][x]), 2);
            d.add(static_cast<uint16_t>(cave_monster_index[y][x]), 2);
        }
    }
    d.add(static_cast<uint16_t>(object_list_size), 2);
    // Slot 0 stands for "no object", which is why an empty list has the size 1 and a chain ends at
    // link 0. The monster list below follows the same rule.
    for (int i = 1; i < object_list_size; i++) {
        const object_entry& o = object_list[i];
        d.add(static_cast<uint16_t>(o.k_idx), 2);
        d.add(o.grid_y, 1);
        d.add(o.grid_x, 1);
        d.add(o.quantity, 1);
        d.add(static_cast<uint16_t>(o.holder), 2);
        d.add(static_cast<uint16_t>(o.next_in_pile), 2);
        d.add(static_cast<uint16_t>(o.pval1), 2);
    }
    d.add(static_cast<uint16_t>(monster_list_size), 2);
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster& m = monster_list[i];
        d.add(static_cast<uint16_t>(m.race), 2);
        d.add(m.y, 1);
        d.add(m.x, 1);
        d.add(static_cast<uint16_t>(m.hit_points), 2);
        d.add(static_cast<uint16_t>(m.held_object), 2);
        d.add(m.sleep, 1);
    }
    d.add(static_cast<uint16_t>(trap_list_size), 2);
    // This loop starts at 0, unlike the two above: trap slot 0 is written to the file as well, and
    // the reader checks it like the others.
    for (int i = 0; i < trap_list_size; i++) {
        const trap_record& t = trap_list[i];
        d.add(t.kind, 1);
        d.add(t.y, 1);
        d.add(t.x, 1);
        d.add(t.flags, 2);
        d.add(static_cast<uint16_t>(t.held_object), 2);
    }
    // The effect list has no size of its own. Each slot up to the limit is hashed, free ones
    // included, so an effect that comes back in another slot changes the digest.
    for (int i = 0; i < size_limits.effects; i++) {
        const effect_record& e = effect_list[i];
        d.add(e.kind, 1);
        d.add(e.y, 1);
        d.add(e.x, 1);
        d.add(static_cast<uint16_t>(e.power), 2);
    }
    d.add(static_cast<uint16_t>(effect_grid_count), 2);
    for (int i = 0; i < effect_grid_count; i++) d.add(effect_grid_list[i].effect, 1);
    return d.h;
}

class savefile_dungeon_test : public savefile_test {
protected:
    // The decoded bytes of the level block of the last file saved.
    std::vector<uint8_t> level_block(const std::vector<uint8_t>& file) {
        const std::vector<uint8_t> plain = savefile_decode(file);
        // The starts are offsets into the decoded bytes, so they can't be used on the file as it
        // lies on disk. The level block runs up to the block of sums.
        const size_t start = savefile_block_start[SAVEFILE_BLOCK_DUNGEON];
        const size_t end = savefile_block_start[SAVEFILE_BLOCK_SUMS];
        return {plain.begin() + static_cast<long>(start), plain.begin() + static_cast<long>(end)};
    }

    // Finds the first race from the given index on that has a name, has no living members and is
    // not unique. It returns 0 if there is none. Searching again from r1 + 1 gives the busy level
    // two different races.
    static int race_with_name(int from) {
        for (int r = from; r < size_limits.monster_races; r++) {
            const monster_kind& k = monster_kind_list[r];
            if (k.name && k.population == 0 && !(k.gen_flags & monster_flag(monster_gen_flag_names, "UNIQUE"))) return r;
        }
        return 0;
    }
    // Fields not set here are zero, since m is value-initialized. The slot the monster got is
    // returned; build_busy_level checks that its two monsters get 1 and 2.
    static int16_t put_monster(int race, int y, int x, int hp) {
        dungeon_monster m{};
        m.race = static_cast<int16_t>(race);
        m.hit_points = m.max_hit_points = static_cast<int16_t>(hp);
        m.speed = 110;
        m.sleep = 5;
        return place_monster_copy(y, x, m);
    }

    // A small level with two monsters (the first carrying one object, the
    // second two), a pile of two objects, a loaded monster trap, a visible
    // pit, one lingering effect on two grids and a remembered room.
    void build_busy_level() {
        // The fixed seed matters: tests measure offsets on one build and use them on the file of
        // another, so each build has to give the same bytes. A failed ASSERT in here leaves only
        // this function, not the test that called it.
        populate(3);
        ASSERT_TRUE(make_level_from_picture({
            "############",
            "#..........#",
            "#.@..,,,...#",
            "#..........#",
            "#..........#",
            "############",
        }));
        player->dungeon_level = 7;
        // The target is the second monster so that RecordsOfNothingAreLeftOutAndTheLevelLoads can
        // see it follow that monster to slot 1 when the first one is dropped.
        player->target_monster = 2;
        player->target_kind = 1;
        const int r1 = race_with_name(20), r2 = race_with_name(r1 + 1);
        ASSERT_EQ(put_monster(r1, 1, 5, 12), 1);
        ASSERT_EQ(put_monster(r2, 2, 8, 30), 2);
        const int food = kind_of_type(tval.food), potion = kind_of_type(tval.potion), sword = kind_of_type(tval.sword);
        const object_entry a = make_object(food, 3), b = make_object(potion, 1), c = make_object(sword, 1);
        // The order of these calls fixes the object slots. The pile takes 1 and 2, with 2 on top,
        // the carried objects follow, and the trap's load gets 6. The refusal rows quote 2 and 6
        // in their notes, so a new object should be added last.
        ASSERT_NE(pile_object_at_grid(4, 2, &a), 0);
        ASSERT_NE(pile_object_at_grid(4, 2, &c), 0);
        ASSERT_NE(give_object_to_monster(1, b), 0);
        ASSERT_NE(give_object_to_monster(2, a), 0);
        ASSERT_NE(give_object_to_monster(2, c), 0);
        // The traps are written straight into the list, so their has_trap marks must be set by
        // hand below. Slot 0 stays unused, which makes the size 3 for two traps.
        trap_list[1] = trap_record{TRAP_MONSTER_TRAP, 3, 3, 0, TRAP_VISIBLE};
        trap_list[2] = trap_record{TRAP_PIT, 1, 9, 0, TRAP_VISIBLE};
        trap_list_size = 3;
        cave_info[3][3] |= cave_flags.has_trap | cave_flags.remembered;
        cave_info[1][9] |= cave_flags.has_trap | cave_flags.remembered;
        const int16_t loaded = obtain_object_slot();
        ASSERT_NE(loaded, 0);
        copy_object_entry(&object_list[loaded], &b);
        // A holder above 0 is a monster's slot, 0 means the object is not held, and a negative one
        // is a trap's slot with its sign turned: -1 is trap 1. The link is kept on both sides, so
        // the trap's held_object must be set too.
        object_list[loaded].holder = -1;
        trap_list[1].held_object = loaded;
        // Effect 3 has its center at row 2, column 6 and the power 25. The two entries of the grid
        // list give row, column and effect slot, so both name 3.
        effect_list[3] = effect_record{4, 10, 2, 6, 0, 0, 2, 3, 1, 9, 25, 1, 0, 0x8001};
        effect_grid_list[0] = {2, 6, 3, 0};
        effect_grid_list[1] = {2, 7, 3, 0};
        effect_grid_count = 2;
        // Both grids of the effect carry the mark. Later tests expect it to disappear along with
        // the grid entry.
        cave_info[2][6] |= cave_flags.has_effect;
        cave_info[2][7] |= cave_flags.has_effect;
        for (int x = 1; x < 11; x++) cave_info[1][x] |= cave_flags.remembered;
    }

    // Where an edit of the busy level's state moves its file first; the
    // level is built again afterwards.
    long busy_level_field(const std::function<void()>& edit) {
        // The busy level must already stand when this is called, as the first save is what the
        // edited one is compared with. The edit has to change the lowest byte of its field: if
        // only the high byte changed, the offset returned would be one too far. An edit that
        // changes nothing gives -1.
        const std::vector<uint8_t> before = save();
        edit();
        const long at = first_difference(before, save());
        build_busy_level();
        return at;
    }

    // Saves, loads, saves again: the same level and the same bytes.
    void expect_round_trip(const char* what) {
        // The digest compares the levels in memory, and the second save then compares whole files.
        // The files also cover what the digest leaves out, such as maximum hit points, monster
        // memory and the character. A failed load returns from this helper only, so a caller with
        // more to do must check for it.
        const uint64_t before = level_digest();
        const std::vector<uint8_t> first = save();
        ASSERT_EQ(load(first), 0) << what << ": " << savefile_last_note;
        EXPECT_EQ(level_digest(), before) << what;
        EXPECT_EQ(monster_list_problem(), nullptr) << what << ": " << monster_list_problem();
        EXPECT_EQ(level_is_live, 1) << what;
        const std::vector<uint8_t> second = save();
        EXPECT_EQ(first_difference(first, second), -1) << what;
    }
};

TEST_F(savefile_dungeon_test, AGraniteLevelStoresOneRunPer255GridsAndTheEndMarks) {
    populate(1);
    ASSERT_TRUE(make_level_from_picture(std::vector<std::string>(4, std::string(100, '#'))));
    // The picture has no '@', so the player is put down by hand. His grid needs the index -1 as
    // well as the two coordinates.
    player->pos_y = 1;
    player->pos_x = 1;
    cave_monster_index[1][1] = -1;
    player->dungeon_level = 3;
    const std::vector<uint8_t> file = save();
    const std::vector<uint8_t> block = level_block(file);
    // A flag run is a count byte and a two-byte value; a terrain run is a count byte and one
    // feature byte. A count can't pass 255, so the 400 grids split into 255 and 145. Runs start
    // out at the value 0, so a first grid of granite closes a run of no grids, stored as 0, 0.
    const std::vector<uint8_t> expected_start = {
        3, 0, 0, 0, 1, 0, 1, 0, 4, 100, 0, 0, 0, 0,                  // header
        255, 0, 0, 145, 0, 0, 0xff, 0xff,                               // flags: 400 grids of 0
        0, 0, 255, feat.granite, 145, feat.granite, 255,                // terrain: an empty run first
        1, 0,                                                           // no objects
        1, 0,                                                           // no monsters: one memory record
    };
    ASSERT_GE(block.size(), expected_start.size());
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + static_cast<long>(expected_start.size())),
              expected_start);
    // Then the memory record, every effect slot, no effect grids and no traps.
    const size_t lore = 8 + 7 + 4 + 28 + 1 + 6;
    const size_t effect = 24;
    // The memory record adds up to 54 bytes. The first 2 are the effect count, followed by 24
    // bytes for each slot, and the last two pairs are the counts of effect grids and traps, which
    // the next check reads as four zeros.
    EXPECT_EQ(block.size(), expected_start.size() + lore + 2 + size_limits.effects * effect + 2 + 2);
    EXPECT_EQ(std::vector<uint8_t>(block.end() - 4, block.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
    expect_round_trip("granite");
}

TEST_F(savefile_dungeon_test, AFirstGridWithFlagsBeginsWithAnEmptyRun) {
    populate(2);
    ASSERT_TRUE(make_level_from_picture({"###", "#@#", "###"}));
    cave_info[0][0] |= cave_flags.glowing;
    const std::vector<uint8_t> block = level_block(save());
    // The header is 14 bytes and each flag run 3, so this cuts out the first three runs: no grids
    // of 0, one grid of 2 for the glowing corner, and three grids of 0 that reach up to the
    // player's grid, where the flags change.
    const std::vector<uint8_t> runs(block.begin() + 14, block.begin() + 14 + 9);
    EXPECT_EQ(runs, (std::vector<uint8_t>{0, 0, 0, 1, 2, 0, 3, 0, 0}));
    expect_round_trip("glowing corner");
}

TEST_F(savefile_dungeon_test, CarriedObjectsLoadedTrapsAndEffectsComeBackWhole) {
    build_busy_level();
    const uint64_t before = level_digest();
    const std::vector<uint8_t> file = save();
    ASSERT_EQ(load(file), 0) << savefile_last_note;
    EXPECT_EQ(level_digest(), before);
    EXPECT_EQ(player->dungeon_level, 7);
    EXPECT_EQ(cave_monster_index[2][2], -1);
    EXPECT_EQ(cave_monster_index[1][5], 1);
    ASSERT_NE(monster_at_slot(2), nullptr);
    int carried = 0;
    // The chain ends at link 0. Each object on it must name monster 2 as its holder, so the links
    // are checked in both directions.
    for (int o = monster_list[2].held_object; o; o = object_list[o].next_in_pile) {
        EXPECT_EQ(object_list[o].holder, 2);
        carried++;
    }
    EXPECT_EQ(carried, 2);
    ASSERT_NE(trap_list[1].held_object, 0);
    EXPECT_EQ(object_list[trap_list[1].held_object].holder, -1);
    EXPECT_NE(cave_info[3][3] & cave_flags.has_trap, 0);
    EXPECT_EQ(effect_grid_count, 2);
    EXPECT_EQ(effect_list[3].power, 25);
    EXPECT_EQ(monster_list_problem(), nullptr);
    EXPECT_EQ(first_difference(file, save()), -1);
}

TEST_F(savefile_dungeon_test, AFullTrapListAndFullEffectListsLoad) {
    std::vector<std::string> rows(20, std::string(40, '.'));
    rows[10][20] = '@';
    populate(4);
    ASSERT_TRUE(make_level_from_picture(rows));
    // Trap i lies at row i / 40, column i % 40. With a limit of 200 the last one, 199, is at row
    // 4, column 39, well clear of the player in row 10. Odd traps are visible and remembered and
    // even ones hidden, so both sorts are stored.
    for (int i = 1; i < size_limits.traps; i++) {
        trap_list[i] = trap_record{TRAP_PIT, static_cast<uint8_t>(i / 40), static_cast<uint8_t>(i % 40), 0,
                                   static_cast<uint16_t>(i % 2 ? TRAP_VISIBLE : 0)};
        cave_info[i / 40][i % 40] |= cave_flags.has_trap | (i % 2 ? cave_flags.remembered : 0);
    }
    // The size counts slot 0, so a full list has exactly the limit as its size. That is the
    // highest count the reader takes; the refusal test stores one more.
    trap_list_size = static_cast<int16_t>(size_limits.traps);
    for (int i = 0; i < size_limits.effects; i++) effect_list[i] = effect_record{9, 1, 15, static_cast<uint8_t>(i % 40)};
    // The list is longer than the grids it covers: rows 15 to 19 and columns 0 to 39 repeat every
    // 40 entries, so many entries name the same grid. The slot is taken modulo the effect limit
    // and stays valid.
    for (int i = 0; i < EFFECT_GRID_LIST_SIZE; i++) {
        effect_grid_list[i] = {static_cast<uint8_t>(15 + i % 5), static_cast<uint8_t>(i % 40),
                               static_cast<uint8_t>(i % size_limits.effects), 0};
    }
    effect_grid_count = EFFECT_GRID_LIST_SIZE;
    expect_round_trip("full lists");
    EXPECT_EQ(trap_list_size, size_limits.traps);
    EXPECT_NE(cave_info[0][1] & cave_flags.has_trap, 0);
}

// Refused fields: each row stores one value over one field of the busy level's file.
struct refusal_row {
    const char* what;
    long at;         // decoded offset of the field
    uint32_t value;  // stored there, little-endian
    int width;
    // This text is searched for among all the notes of the load, so it may be just a part of one.
    // A row without a note is passed over.
    const char* note;
};

TEST_F(savefile_dungeon_test, DamagedFieldsRefuseTheFileWithTheirNote) {
    build_busy_level();
    const std::vector<uint8_t> good = save();
    const long start = static_cast<long>(savefile_block_start[SAVEFILE_BLOCK_DUNGEON]);
    const std::vector<uint8_t> plain = savefile_decode(good);
    // The level has 6 rows of 12, so the runs are complete when their counts add up to 72. Reading
    // the counts is the only way to find the end marks, as the number of runs is not stored. An
    // empty first run adds nothing and does no harm to the sum.
    const int total = level_height * level_width;
    // Walk the runs to the two end marks; the object count follows them.
    long p = start + 14;
    for (int filled = 0; filled < total; p += 3) filled += plain[static_cast<size_t>(p)];
    const long flag_mark = p;
    // The mark after the flags is two bytes wide and the one after the terrain only one, hence 2
    // here and 1 for objects_at.
    p += 2;
    for (int filled = 0; filled < total; p += 2) filled += plain[static_cast<size_t>(p)];
    const long feature_mark = p;
    const long objects_at = p + 1;

    auto at_field = [&](const std::function<void()>& edit) { return busy_level_field(edit); };
    constexpr long LORE_BYTES = 54;
    // The race is the first field of a monster's record. Before monster 1 come three memory
    // records, one for each of the list's three slots, and before those the two-byte count.
    // Stepping back 3 * 54 + 2 = 164 bytes therefore lands on the count.
    const long monsters_at = at_field([] { monster_list[1].race = 1; }) - LORE_BYTES * 3 - 2;
    // The kind of slot 0 is the first byte after the two-byte effect count.
    const long effects_at = at_field([] { effect_list[0].kind = 1; }) - 2;
    const long first_trap = at_field([] { trap_list[0].kind = 3; });
    // The edit in a row only finds the field; the damage is the value after it. The undefined
    // terrain lies at flag_mark + 5: two bytes of mark, the empty run 0, 0, then the first real
    // run's count. The holder 0xfffb is -5 and names a trap beyond the list. Column 2 puts monster
    // 2, already in row 2, on the player.
    const std::vector<refusal_row> rows = {
        {"height 0", start + 8, 0, 1, "Illegal level size (0 x 12)."},
        {"height 89", start + 8, 89, 1, "Illegal level size (89 x 12)."},
        {"width 155", start + 9, 155, 1, "Illegal level size (6 x 155)."},
        {"player outside", at_field([] { player->pos_y = 5; }), 40, 2, "Ignoring illegal player location (40,2)."},
        {"run past the end", start + 14, 255, 1, "A grid run passes the end of the level."},
        {"flag sentinel", flag_mark, 0xfffe, 2, "cave_info sentinel failed!"},
        {"terrain sentinel", feature_mark, 254, 1, "cave_feat sentinel failed!"},
        {"undefined terrain", flag_mark + 5, 250, 1, "Unknown terrain (250) at (0, 0)."},
        {"too many objects", objects_at, static_cast<uint32_t>(size_limits.objects + 1), 2,
         "Too many (1025) object entries!"},
        {"floor object outside", at_field([] { object_list[grid_pile_index[4][2]].grid_y = 5; }), 70, 1,
         "Cannot place object 2!"},
        {"holder not a monster", at_field([] { object_list[monster_list[1].held_object].holder = 9; }), 9, 2,
         "Invalid monster index"},
        {"holder not a trap", at_field([] { object_list[trap_list[1].held_object].holder = -2; }), 0xfffb, 2,
         "Cannot place object 6!"},
        {"too many monsters", monsters_at, static_cast<uint32_t>(size_limits.monsters + 1), 2,
         "Too many (301) monsters in the dungeon!"},
        {"monster outside", at_field([] { monster_list[1].y = 2; }), 77, 1, "Cannot place monster 1"},
        {"monster on the player", at_field([] { monster_list[2].x = 5; }), 2, 1, "Cannot place monster 2"},
        {"too many effects", effects_at, static_cast<uint32_t>(size_limits.effects + 1), 2, "Too many (129) effects!"},
        {"too many effect grids", at_field([] { effect_grid_count = 1; }), 1501, 2, "Too many (1501) effect grids!"},
        {"too many traps", at_field([] { trap_list_size = 2; }), static_cast<uint32_t>(size_limits.traps + 1), 2,
         "Too many (201) traps!"},
        {"trap outside", at_field([] { trap_list[2].y = 2; }), 6, 1, "Trap #2 is out of bounds (6, 9)!"},
        // Trap 0: kind 3 at row 60 (the row follows the kind).
        {"trap 0 live outside", first_trap, 3 | (60 << 8), 2, "Trap #0 is out of bounds (60, 0)!"},
    };
    for (const refusal_row& row : rows) {
        ASSERT_GE(row.at, start) << row.what;
        if (!row.note) continue;
        // The sums of an edited file match its new bytes, so the load gets as far as the level and
        // fails there, not at the sums.
        const std::vector<uint8_t> bad = edited(good, row.at, row.value, row.width);
        EXPECT_NE(load(bad), 0) << row.what;
        // The last note is the same general one for each row; what was wrong with the field stands
        // in an earlier note.
        EXPECT_STREQ(savefile_last_note, "Error reading dungeon data") << row.what;
        EXPECT_NE(savefile_notes.find(row.note), std::string::npos) << row.what << ": " << savefile_notes;
        // The refused load has disturbed the state, and the next row starts from the busy level
        // again.
        build_busy_level();
    }
    // A monster moved onto another monster's grid.
    const long second_x = at_field([] { monster_list[2].x = 5; });
    // Monster 1 stands at row 1, column 5 and monster 2 at row 2, column 8, so both coordinates
    // have to change. The 3 used here only differs from the present row; the 1 stored below is
    // what makes them meet.
    const long second_y = at_field([] { monster_list[2].y = 3; });
    std::vector<uint8_t> stacked = edited(edited(good, second_x, 5, 1), second_y, 1, 1);
    EXPECT_NE(load(stacked), 0);
    EXPECT_NE(savefile_notes.find("Cannot place monster 2"), std::string::npos) << savefile_notes;
}

// Records that name what this game lacks, or lie off the level, are left out
// (with what they hold) and the rest of the level loads; values the play code
// divides by or walks to are brought into range.
TEST_F(savefile_dungeon_test, RecordsOfNothingAreLeftOutAndTheLevelLoads) {
    build_busy_level();
    const std::vector<uint8_t> good = save();
    auto at_field = [&](const std::function<void()>& edit) { return busy_level_field(edit); };
    // R is one past the last race, the smallest number that names none.
    const int R = size_limits.monster_races;
    // Taken before the first load, because monster 2 changes its slot in some of the rows.
    const int r2 = monster_list[2].race;
    struct row {
        const char* what;
        long at;
        uint32_t value;
        int width;
        // Runs after the damaged file has loaded and before the level is built again, so it looks
        // at what the reader made of the damage.
        std::function<void()> check;
    };
    // All the offsets are measured while this table is built, before any damaged file is loaded.
    // Each measurement rebuilds the busy level, so the rows don't disturb each other.
    const std::vector<row> rows = {
        {"monster race 0", at_field([] { monster_list[1].race = 1; }), 0, 2, [&] {
             // Monster 1 and the potion it carried are gone; monster 2 and its
             // two objects took slot 1.
             EXPECT_EQ(monster_list_size, 2);
             EXPECT_EQ(monster_list[1].race, r2);
             EXPECT_EQ(cave_monster_index[1][5], 0);
             // Closing the gap in the monster list changes three things together: the index on the
             // grid, the holder of each carried object and the player's target. One left at 2
             // would point past the end of the list.
             EXPECT_EQ(cave_monster_index[2][8], 1);
             int carried = 0;
             for (int o = monster_list[1].held_object; o; o = object_list[o].next_in_pile) {
                 EXPECT_EQ(object_list[o].holder, 1);
                 carried++;
             }
             EXPECT_EQ(carried, 2);
             // The target was monster 2: it follows it to slot 1.
             EXPECT_EQ(player->target_monster, 1);
             EXPECT_NE(savefile_notes.find("Ignoring a monster of the unknown race 0."), std::string::npos);
         }},
        {"monster race R", at_field([] { monster_list[1].race = 1; }), static_cast<uint32_t>(R), 2, [&] {
             EXPECT_EQ(monster_list_size, 2);
             EXPECT_EQ(monster_list[1].race, r2);
         }},
        {"monster hit points 0", at_field([] { monster_list[1].max_hit_points = 1; }), 0, 2,
         [&] { EXPECT_EQ(monster_list[1].max_hit_points, 1); }},
        {"monster target outside", at_field([] { monster_list[2].target_y = 1; }), 200, 1, [&] {
             EXPECT_EQ(monster_list[2].target_y, 0);
             // The column was sound, but half a target is of no use, so both coordinates are
             // cleared.
             EXPECT_EQ(monster_list[2].target_x, 0);
         }},
        {"effect outside", at_field([] { effect_list[3].y = 1; }), 99, 1, [&] {
             // The effect and both its grids are gone, with their marks.
             EXPECT_EQ(effect_list[3].kind, 0);
             EXPECT_EQ(effect_grid_count, 0);
             EXPECT_EQ(cave_info[2][6] & cave_flags.has_effect, 0);
             EXPECT_EQ(cave_info[2][7] & cave_flags.has_effect, 0);
         }},
        {"effect grid outside", at_field([] { effect_grid_list[1].row = 1; }), 99, 1, [&] {
             // Only the entry off the level goes. The effect itself and its other grid at row 2,
             // column 6 remain.
             EXPECT_EQ(effect_grid_count, 1);
             EXPECT_NE(cave_info[2][6] & cave_flags.has_effect, 0);
         }},
        {"effect grid of a free effect", at_field([] { effect_grid_list[1].effect = 2; }), 5, 1, [&] {
             EXPECT_EQ(effect_grid_count, 1);
             // Slot 5 is within the list but holds no effect, so a range check alone would let
             // this entry pass. The entry left over is the one at column 6, and the grid at column
             // 7 loses its mark.
             EXPECT_EQ(effect_grid_list[0].column, 6);
             EXPECT_NE(cave_info[2][6] & cave_flags.has_effect, 0);
             EXPECT_EQ(cave_info[2][7] & cave_flags.has_effect, 0);
         }},
        {"trap kind 20", at_field([] { trap_list[2].kind = 3; }), 20, 1, [&] {
             EXPECT_EQ(trap_list[2].kind, 0);
             EXPECT_EQ(cave_info[1][9] & cave_flags.has_trap, 0);
             EXPECT_EQ(trap_list[1].kind, TRAP_MONSTER_TRAP);
         }},
        {"loaded trap of kind 20", at_field([] { trap_list[1].kind = 3; }), 20, 1, [&] {
             // The trap's load goes with it.
             EXPECT_EQ(trap_list[1].kind, 0);
             // The trap's slot is emptied where it is and not closed up as in the monster list, so
             // the other traps keep their numbers. A holder such as -1 is tied to the number of
             // its trap.
             EXPECT_EQ(trap_list[1].held_object, 0);
             // A negative holder names a trap. With the only loaded trap gone, one that remained
             // would belong to an object nobody can reach.
             for (int i = 1; i < object_list_size; i++) EXPECT_GE(object_list[i].holder, 0) << i;
         }},
    };
    for (const row& r : rows) {
        ASSERT_GT(r.at, 0) << r.what;
        ASSERT_EQ(load(edited(good, r.at, r.value, r.width)), 0) << r.what << ": " << savefile_notes;
        SCOPED_TRACE(r.what);
        r.check();
        EXPECT_EQ(monster_list_problem(), nullptr) << monster_list_problem();
        EXPECT_EQ(level_is_live, 1);
        // What was kept saves and loads again unchanged.
        const std::vector<uint8_t> again = save();
        ASSERT_EQ(load(again), 0) << savefile_notes;
        EXPECT_EQ(first_difference(again, save()), -1);
        build_busy_level();
    }
}

// The trap record's fourth byte has no meaning here but is kept as it was.
TEST_F(savefile_dungeon_test, TheTrapRecordsFourthByteIsKept) {
    build_busy_level();
    // The fixture's offset_of leaves the edit in place, unlike busy_level_field, so the busy level
    // is built again after each use.
    const long at = offset_of([] { trap_list[2].spare = 0x5a; });
    ASSERT_GT(at, 0);
    build_busy_level();
    // The byte follows the kind and the grid.
    const long kind_at = offset_of([] { trap_list[2].kind = TRAP_TRAP_DOOR; });
    // The record begins with kind, row and column of one byte each, which puts the spare byte 3
    // after the kind.
    EXPECT_EQ(at, kind_at + 3);
    build_busy_level();
    trap_list[2].spare = 0x5a;
    const std::vector<uint8_t> file = save();
    ASSERT_EQ(load(file), 0) << savefile_notes;
    EXPECT_EQ(trap_list[2].spare, 0x5a);
    EXPECT_EQ(trap_list[1].spare, 0);
    // It is not the filler scratch: the next save writes it where it was
    // and zero fillers elsewhere.
    EXPECT_EQ(first_difference(file, save()), -1);
}

TEST_F(savefile_dungeon_test, StoredLinksAreIgnoredSoACycleCannotHangTheReader) {
    build_busy_level();
    const uint64_t before = level_digest();
    const std::vector<uint8_t> good = save();
    // Object 2 lies on top of the pile and object 1 below it. Without a second object there would
    // be no chain to bend into a cycle, hence the check on bottom.
    const int top = grid_pile_index[4][2];
    const int bottom = object_list[top].next_in_pile;
    ASSERT_NE(bottom, 0);
    // The link fields follow fields the save keeps as they are: an object's
    // next_in_pile its holder, a monster's held_object its target and mana.
    const long holder_at = offset_of([bottom] { object_list[bottom].holder = 0x3f; });
    build_busy_level();
    const long target_at = offset_of([] { monster_list[2].target_y = 3; });
    build_busy_level();
    ASSERT_GT(holder_at, 0);
    ASSERT_GT(target_at, 0);
    // The pile's bottom object points back at its top; monster 2's chain at an object of monster 1.
    std::vector<uint8_t> cyclic = edited(good, holder_at + 2, static_cast<uint32_t>(top), 2);
    // The holder takes two bytes, so next_in_pile begins at holder_at + 2. The target's row and
    // column and the mana take one byte each, so held_object begins at target_at + 3.
    cyclic = edited(cyclic, target_at + 3, static_cast<uint32_t>(monster_list[1].held_object), 2);
    ASSERT_EQ(load(cyclic), 0) << savefile_last_note;
    // The digest includes each next_in_pile and held_object, so equal digests mean that the reader
    // made the links anew from grids and holders and took none from the file.
    EXPECT_EQ(level_digest(), before);
    EXPECT_EQ(monster_list_problem(), nullptr);
}

TEST_F(savefile_dungeon_test, AnIllegalDepthSkipsTheLevelForANewOneInTheTown) {
    build_busy_level();
    const std::vector<uint8_t> good = save();
    const long depth_at = static_cast<long>(savefile_block_start[SAVEFILE_BLOCK_DUNGEON]);
    // The generated levels go down to 127, so 128 is the first depth too many. The -1 is stored as
    // ff ff, and the note shows that it is read back as a signed number.
    for (int depth : {128, -1, 30000}) {
        ASSERT_EQ(load(edited(good, depth_at, static_cast<uint16_t>(depth), 2)), 0) << depth << ": " << savefile_last_note;
        char note[64];
        format_bounded(note, sizeof note, "Ignoring illegal dungeon depth (%d)", depth);
        EXPECT_NE(savefile_notes.find(note), std::string::npos) << savefile_notes;
        EXPECT_EQ(player->dungeon_level, 0);
        EXPECT_EQ(level_is_live, 0);  // the game makes a new level
        // Both lists are empty, as slot 0 is counted. The name checked below shows that the
        // character survives the loss of the level.
        EXPECT_EQ(monster_list_size, 1);
        EXPECT_EQ(object_list_size, 1);
        EXPECT_STREQ(player_settings.full_name, "Wren Tallow");
        build_busy_level();
    }
}

// Generated levels: every kind the level catalog builds, saved, loaded and
// saved again. The fixture's state stands in for the catalog's character.
class savefile_generated_test : public savefile_dungeon_test {
protected:
    // The fixture's own setup comes first, since the tables here are built from the lists and
    // limits of the game data.
    void SetUp() override {
        savefile_dungeon_test::SetUp();
        load_shipped_vaults();
        build_view_tables();
        allocate_kind_tables(size_limits.object_kinds);
        ASSERT_TRUE(build_race_alloc_table(monster_kind_list, size_limits.monster_races));
        build_ego_alloc_table(ego_item_list, size_limits.ego_items);
        install_trap_list_hooks();
        install_generation_services();
    }
    void TearDown() override {
        // The hooks and tables are global and would otherwise outlast the test. They go before the
        // base class takes down the state they were made from.
        generation_services = generation_service_hooks{};
        free_alloc_tables();
        savefile_dungeon_test::TearDown();
    }
    // Everything the level maker reads is set before make_level runs, so a level depends only on
    // the arguments. To see a failing level again, call this with the same five values.
    void generate(int depth, bool gate, int view_rows, int32_t at_turn, uint32_t seed) {
        populate(seed);
        empty_current_level();
        invalidate_race_alloc_cache();
        // No level has the depth -1, so the kind cache can't match and is filled afresh. Choices
        // cached for the level before would otherwise carry over into this one.
        kind_cache_depth = -1;
        kind_cache_hook = nullptr;
        player->dungeon_level = static_cast<int16_t>(depth);
        // The deepest level is never less than 5, even for the town, nor less than the level
        // itself.
        player->deepest_level = static_cast<int16_t>(std::max(depth, 5));
        player->descend_to_deepest = gate ? 1 : 0;
        map_view_rows = static_cast<int16_t>(view_rows);
        turn = at_turn;
        rng_quick_mode = 0;
        // The generator is set back completely, mode and index as well as its table, so that
        // earlier draws have no influence on the level.
        rng_index = 0;
        rng_seed_table(seed);
        make_level();
    }
};

TEST_F(savefile_generated_test, EveryCatalogLevelComesBackAsItWas) {
    struct entry {
        const char* kind;
        int depth;
        bool gate;
        int view_rows;
        int32_t turn;
    };
    std::vector<entry> entries;
    for (int depth : {1, 2, 3, 5, 6, 7, 10, 12, 15, 19, 20, 25, 30, 35, 40, 41, 45, 50, 55, 60, 65, 70, 75, 80, 85,
                      90, 95, 98, 99, 100, 101, 110, 126, 127})
        entries.push_back({"dungeon", depth, false, 44, 1});
    for (int depth : {10, 30, 99}) entries.push_back({"gate", depth, true, 44, 1});
    entries.push_back({"short", 30, false, 22, 1});
    entries.push_back({"town by day", 0, false, 44, 1});
    entries.push_back({"town by night", 0, false, 44, 50000});
    // There are 34 dungeon levels, 3 gates, 1 short level and 2 towns, 40 in all, so the seeds run
    // from 11 to 50. A new entry in the middle shifts the seeds of all the entries after it.
    uint32_t seed = 11;
    int with_monsters = 0, with_objects = 0, with_traps = 0;
    for (const entry& e : entries) {
        generate(e.depth, e.gate, e.view_rows, e.turn, seed++);
        char what[64];
        format_bounded(what, sizeof what, "%s at %d", e.kind, e.depth);
        ASSERT_EQ(level_is_live, 1) << what;
        // A size of 1 is an empty list, as slot 0 is counted, so only levels that hold something
        // add to the sums.
        with_monsters += monster_list_size > 1;
        with_objects += object_list_size > 1;
        with_traps += trap_list_size > 1;
        expect_round_trip(what);
        // An ASSERT that fails inside expect_round_trip ends only that helper. Without this check
        // the loop would go on with a state that did not load.
        if (HasFatalFailure()) return;
    }
    // The levels are full ones, not empty shells.
    EXPECT_GT(with_monsters, 30);
    EXPECT_GT(with_objects, 30);
    EXPECT_GT(with_traps, 20);
}

}  // namespace
