// The record transfers alone: the conversions of older files, one table per
// conversion, and the object and artifact checks.
#include "savefile_fixture.h"

namespace {

// The casts are needed because braces refuse to narrow an int to a uint8_t; with them the tables
// can spell versions as plain numbers.
constexpr savefile_version V(int a, int b, int c, int d) {
    return {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
}

object_entry typed(int type, int sub) {
    object_entry o{};
    o.tval = static_cast<uint8_t>(type);
    o.sval = static_cast<uint8_t>(sub);
    return o;
}

}  // namespace

TEST(SavefileConversions, TypesAndScrollsAreRenumberedForOldFilesOnly) {
    struct { int tval; savefile_version v; int want; } types[] = {
        {3, V(0, 9, 9, 7), 2},   {5, V(0, 9, 9, 7), 3},  {7, V(0, 9, 9, 7), 10}, {85, V(0, 9, 9, 7), 5},
        {86, V(0, 9, 9, 7), 6},  {87, V(0, 9, 9, 7), 7}, {23, V(0, 9, 9, 7), 23}, {3, V(0, 9, 9, 8), 3},
        {85, V(1, 0, 0, 0), 85},
    };
    for (auto c : types) {
        object_entry o = typed(c.tval, 1);
        convert_old_tval(&o, c.v);
        EXPECT_EQ(o.tval, c.want) << c.tval << " at " << int(c.v.extra);
    }
    struct { int tval, sval; savefile_version v; int want; } scrolls[] = {
        {70, 11, V(0, 9, 9, 8), 11}, {70, 12, V(0, 9, 9, 8), 13}, {70, 22, V(0, 9, 9, 8), 23},
        {70, 23, V(0, 9, 9, 8), 31}, {70, 31, V(0, 9, 9, 8), 12}, {70, 32, V(0, 9, 9, 8), 32},
        {70, 12, V(0, 9, 9, 9), 12}, {75, 12, V(0, 9, 9, 8), 12},
    };
    for (auto c : scrolls) {
        object_entry o = typed(c.tval, c.sval);
        convert_old_scroll(&o, c.v);
        EXPECT_EQ(o.sval, c.want) << c.tval << "/" << c.sval;
    }
}

TEST(SavefileConversions, OldBowsTakeTheirNewTypes) {
    struct { int tval, sval; savefile_version v; bool ok; int want; } cases[] = {
        {19, 2, V(0, 9, 9, 20), true, 25},  {19, 12, V(0, 9, 9, 20), true, 26}, {19, 13, V(0, 9, 9, 20), true, 26},
        {19, 22, V(0, 9, 9, 20), true, 27}, {19, 24, V(0, 9, 9, 20), true, 27}, {19, 25, V(0, 9, 9, 20), false, 19},
        {19, 3, V(0, 9, 9, 20), false, 19}, {19, 2, V(0, 9, 9, 21), true, 19},  {26, 2, V(0, 9, 9, 20), true, 26},
    };
    for (auto c : cases) {
        uint8_t t = static_cast<uint8_t>(c.tval);
        EXPECT_EQ(convert_old_bow(&t, static_cast<uint8_t>(c.sval), c.v), c.ok) << c.sval;
        EXPECT_EQ(t, c.want) << c.sval;
    }
}

TEST(SavefileConversions, AmuletsAndRingsOfTheMiddleVersions) {
    struct { int tval, sval; savefile_version v; bool lookup; int want; } cases[] = {
        {40, 14, V(0, 9, 9, 19), true, 11}, {40, 16, V(0, 9, 9, 21), true, 13}, {40, 13, V(0, 9, 9, 20), true, 13},
        {45, 31, V(0, 9, 9, 19), true, 28}, {45, 33, V(0, 9, 9, 21), true, 30}, {45, 34, V(0, 9, 9, 19), true, 34},
        {40, 14, V(0, 9, 9, 18), false, 14}, {40, 14, V(0, 9, 9, 22), false, 14}, {23, 14, V(0, 9, 9, 20), false, 14},
    };
    for (auto c : cases) {
        object_entry o = typed(c.tval, c.sval);
        EXPECT_EQ(convert_old_jewellery(&o, c.v), c.lookup) << c.tval << "/" << c.sval;
        EXPECT_EQ(o.sval, c.want) << c.tval << "/" << c.sval;
    }
}

TEST_F(savefile_test, RodsValuesAndArtifactStatsComeFromTheirRecords) {
    const int rod = kind_of_type(tval.rod);
    ASSERT_GT(object_kind_list[rod].pval, 0);
    // The expected value is the kind's pval times the quantity. An ego or artifact rod keeps its
    // stored 99, even for a stack of four.
    struct { int quantity, artifact, ego, want; } rods[] = {
        {1, 0, 0, object_kind_list[rod].pval}, {4, 0, 0, 4 * object_kind_list[rod].pval}, {4, 0, 3, 99}, {4, 2, 0, 99},
    };
    for (auto c : rods) {
        object_entry o = make_object(rod, c.quantity);
        o.pval1 = 99;
        o.artifact_idx = static_cast<uint8_t>(c.artifact);
        o.ego_idx = static_cast<uint8_t>(c.ego);
        convert_rod_recharge(&o);
        EXPECT_EQ(o.pval1, c.want) << c.quantity << " " << c.artifact << " " << c.ego;
    }

    const int sword = kind_of_type(tval.sword);
    const int kind_cost = object_kind_list[sword].cost;
    int priced_ego = 0, free_ego = 0;
    for (int e = 1; e < size_limits.ego_items; e++) {
        if (!ego_item_list[e].name) continue;
        if (ego_item_list[e].cost && !priced_ego) priced_ego = e;
        if (!ego_item_list[e].cost && !free_ego) free_ego = e;
    }
    ASSERT_TRUE(priced_ego);
    ego_item_list[free_ego ? free_ego : 1].cost = 0;
    if (!free_ego) free_ego = 1;
    struct { int ego; savefile_version v; int want; } values[] = {
        {0, V(0, 9, 9, 3), kind_cost},
        {priced_ego, V(0, 9, 9, 3), kind_cost + ego_item_list[priced_ego].cost},
        {free_ego, V(0, 9, 9, 3), 0},
        {priced_ego, V(0, 9, 9, 4), 12345},
    };
    for (auto c : values) {
        object_entry o = make_object(sword, 1);
        o.base_value = 12345;
        o.ego_idx = static_cast<uint8_t>(c.ego);
        convert_old_value(&o, c.v);
        EXPECT_EQ(o.base_value, c.want) << c.ego;
    }

    int named = 0;
    for (int a = 1; a < size_limits.artifacts && !named; a++) {
        if (artifact_list[a].name && artifact_list[a].weight) named = a;
    }
    ASSERT_TRUE(named);
    for (savefile_version v : {V(0, 9, 9, 10), V(0, 9, 9, 11)}) {
        object_entry o = make_object(sword, 1);
        o.artifact_idx = static_cast<uint8_t>(named);
        o.weight = 1;
        o.to_skill = -50;
        convert_old_artifact_stats(&o, v);
        const bool old = v.extra == 10;
        EXPECT_EQ(o.weight, old ? artifact_list[named].weight : 1);
        EXPECT_EQ(o.to_skill, old ? artifact_list[named].to_skill : -50);
        EXPECT_EQ(o.flags1, old ? artifact_list[named].flags1 : 0u);
    }
}

TEST_F(savefile_test, ObjectsOfOldFilesAreConvertedWhenRead) {
    // A 0.9.9.20 file with an old bow: the known sub-type becomes a sling, an
    // unknown one stops the object with its note.
    const int sling = kind_of_type(tval.sling);
    ASSERT_TRUE(sling);
    for (int sval : {2, 77}) {
        object_entry o = make_object(sling, 1);
        o.tval = 19;
        o.sval = static_cast<uint8_t>(sval);
        byte_stream s;
        savefile_stream = &s;
        savefile_direction = 0;
        savefile_transfer_object(&o);
        s.chain = 0;
        savefile_direction = 1;
        savefile_version_major = 0;
        savefile_version_minor = 9;
        savefile_version_patch = 9;
        savefile_version_extra = 20;
        object_entry back{};
        savefile_reset_notes();
        const int r = savefile_transfer_object(&back);
        // The stream is local to this pass of the loop, so the global pointer must be cleared
        // before it goes out of scope.
        savefile_stream = nullptr;
        savefile_direction = 0;
        if (sval == 77) {
            EXPECT_EQ(r, 1);
            EXPECT_STREQ(savefile_last_note, "Object sval (77) not recognized.");
        } else {
            EXPECT_EQ(r, 0) << savefile_notes;
            EXPECT_EQ(back.tval, tval.sling);
        }
    }
}

TEST_F(savefile_test, RandomArtifactsKeepTheirDesignAndName) {
    ASSERT_GT(size_limits.artifacts, LIMITS_FIRST_RANDOM_ARTIFACT + 1);
    populate(21);
    // Artifact 211 gets a design and a name at the end of the name buffer.
    const int a = LIMITS_FIRST_RANDOM_ARTIFACT + 1;
    const int sword = kind_of_type(tval.sword);
    // The new name is appended to a copy of the current names, so the offsets of the other
    // artifacts remain valid and the new one starts at the old size.
    std::vector<char> names(artifact_names, artifact_names + artifact_name_size());
    const uint16_t offset = static_cast<uint16_t>(names.size());
    for (char c : std::string("the Blade of Tests")) names.push_back(c);
    names.push_back('\0');
    char* buffer = static_cast<char*>(memory_alloc(names.size()));
    std::memcpy(buffer, names.data(), names.size());
    replace_artifact_names(buffer, static_cast<uint32_t>(names.size()));
    artifact_record& r = artifact_list[a];
    r = artifact_record{};
    r.name = offset;
    r.tval = object_kind_list[sword].tval;
    r.sval = object_kind_list[sword].sval;
    r.to_skill = 9;
    r.pval2 = 3;
    r.pval2_flags = 0x10;
    r.flags3 = 0x8001;
    r.cost = 55555;
    r.created = 1;
    r.text = 0;
    // A copy, because r refers into artifact_list, which the load below overwrites; comparing
    // against r would compare the loaded record with itself.
    const artifact_record design = r;
    const std::vector<uint8_t> file = save();
    ASSERT_EQ(load(file), 0) << savefile_notes;
    const artifact_record& back = artifact_list[a];
    EXPECT_STREQ(artifact_names + back.name, "the Blade of Tests");
    EXPECT_EQ(back.to_skill, design.to_skill);
    EXPECT_EQ(back.pval2_flags, design.pval2_flags);
    EXPECT_EQ(back.flags3, design.flags3);
    EXPECT_EQ(back.cost, design.cost);
    EXPECT_EQ(back.created, 1);
    EXPECT_EQ(artifact_names[0], '\0');
    // Names are compared by their text and not by offset, since a load rebuilds the buffer and may
    // place them elsewhere. Offset 0 is the empty string.
    EXPECT_STREQ(artifact_names + artifact_list[1].name, artifacts[1].name ? &artifact_name_bytes[artifacts[1].name] : "");
    // The stored name offset is that of the rebuilt buffer, whose layout
    // then stays: from the second save on the files agree.
    const std::vector<uint8_t> second = save();
    ASSERT_EQ(load(second), 0);
    EXPECT_STREQ(artifact_names + artifact_list[a].name, "the Blade of Tests");
    EXPECT_EQ(first_difference(second, save()), -1);

    // The design's first field is its name offset: find the fields from there.
    populate(21);
    // The name goes to 1 so that its low byte is the first to differ, which makes the returned
    // offset the start of the design.
    const long at = offset_of([&] { artifact_list[a] = design; artifact_list[a].name = 1; });
    ASSERT_GE(at, 0);
    artifact_list[a] = design;
    artifact_list[a].name = 0;  // no name: the stored names stay empty
    const std::vector<uint8_t> base = save();
    // The name offset takes 2 bytes and the text offset 4, so the text lies at +2 and the type at
    // +6.
    const long tval_at = at + 2 + 4, text_at = at + 2;
    // A type and sub-type that name no kind index nothing: the design loads.
    ASSERT_EQ(load(edited(base, tval_at, 200, 1)), 0) << savefile_notes;
    EXPECT_EQ(artifact_list[a].tval, 200);
    EXPECT_EQ(artifact_list[a].to_skill, design.to_skill);
    // A text offset outside the text buffer becomes 0.
    ASSERT_EQ(load(edited(base, text_at, 0x7fffffff, 4)), 0) << savefile_notes;
    EXPECT_EQ(artifact_list[a].text, 0u);
    // A name count other than the random artifacts' gives its two lines and 1.
    const long names_at = static_cast<long>(savefile_block_start[SAVEFILE_BLOCK_INVENTORY]) - 2 -
                          (size_limits.artifacts - LIMITS_FIRST_RANDOM_ARTIFACT);
    // With no names set, each stored name is just its terminator, so the names take one byte per
    // random artifact and end where the inventory block starts. Stepping back over them and the
    // 2-byte count finds the count, which is edited to one too few.
    const uint32_t wrong = static_cast<uint32_t>(size_limits.artifacts - LIMITS_FIRST_RANDOM_ARTIFACT - 1);
    EXPECT_EQ(load(edited(base, names_at, wrong, 2)), 1);
    char first[SAVEFILE_NOTE_SIZE];
    format_bounded(first, sizeof first, "Number of stored random artifact names (%d) does not match the",
                   static_cast<int>(wrong));
    EXPECT_NE(savefile_notes.find(first), std::string::npos) << savefile_notes;
    EXPECT_NE(savefile_notes.find("number of random artifacts in your copy of 1.0.0 ("), std::string::npos);
}

TEST_F(savefile_test, ADeadCharacterLosesTargetsThatNameNoMonster) {
    populate(22);
    player->dead = 1;
    // Both monster numbers are cleared on load, but the kind survives: the file was written with
    // target 5, and a nonzero target is what gets the kind stored.
    player->target_monster = 5;
    player->target_kind = 1;
    player->health_bar_monster = 7;
    const std::vector<uint8_t> file = save();
    ASSERT_EQ(load(file), 0) << savefile_notes;
    EXPECT_EQ(player->dead, 1);
    EXPECT_EQ(player->target_monster, 0);
    EXPECT_EQ(player->health_bar_monster, 0);
    EXPECT_EQ(player->target_kind, 1);
    // A target kind is stored only with a monster target.
    populate(22);
    player->target_kind = 1;
    player->target_monster = 0;
    ASSERT_EQ(load(save()), 0);
    EXPECT_EQ(player->target_kind, 0);
}

TEST_F(savefile_test, RebuiltArtifactNamesMustFitTheirOffsets) {
    populate(23);
    // A random artifact with a design and a name, and one with a design and
    // an empty name.
    const int named = LIMITS_FIRST_RANDOM_ARTIFACT + 1, unnamed = LIMITS_FIRST_RANDOM_ARTIFACT + 2;
    const int sword = kind_of_type(tval.sword);
    for (int a : {named, unnamed}) {
        artifact_list[a] = artifact_record{};
        artifact_list[a].tval = object_kind_list[sword].tval;
        artifact_list[a].sval = object_kind_list[sword].sval;
    }
    std::vector<char> shipped(artifact_names, artifact_names + artifact_name_size());
    artifact_list[named].name = static_cast<uint16_t>(shipped.size());
    for (char c : std::string("the Blade of Tests")) shipped.push_back(c);
    shipped.push_back('\0');
    char* with_name = static_cast<char*>(memory_alloc(shipped.size()));
    std::memcpy(with_name, shipped.data(), shipped.size());
    replace_artifact_names(with_name, static_cast<uint32_t>(shipped.size()));
    const std::vector<uint8_t> file = save();
    // Clearing the offset is enough to make this artifact nameless; its name stays in the buffer,
    // unused. The second file therefore stores empty names alone, along with an object made from
    // the unnamed artifact.
    artifact_list[named].name = 0;
    inventory[0] = make_object(sword, 1);
    inventory[0].artifact_idx = static_cast<uint8_t>(unnamed);
    const std::vector<uint8_t> file_without_names = save();

    // Long names for artifacts 0..209: each starts below 65536 in the old
    // buffer, but a name read after them would not.
    auto use_long_names = [] {
        // Each name takes 313 bytes with its terminator, after one byte for the empty string. Name
        // 209 starts at 1 + 209 * 313 = 65418, which a 16-bit offset can hold, but the buffer ends
        // at 65731, so a name appended there could not be reached.
        const size_t length = 312;
        std::vector<char> names(1, '\0');
        for (int i = 0; i < LIMITS_FIRST_RANDOM_ARTIFACT; i++) {
            artifact_list[i].name = static_cast<uint16_t>(names.size());
            names.insert(names.end(), length, static_cast<char>('a' + i % 26));
            names.push_back('\0');
        }
        char* buffer = static_cast<char*>(memory_alloc(names.size()));
        std::memcpy(buffer, names.data(), names.size());
        replace_artifact_names(buffer, static_cast<uint32_t>(names.size()));
        return buffer;
    };
    char* buffer = use_long_names();
    const std::vector<artifact_record> long_named(artifact_list, artifact_list + size_limits.artifacts);
    // load() would put the shipped names back: read the file directly.
    savefile_reset_notes();
    EXPECT_NE(savefile_read(file), 0);
    EXPECT_NE(savefile_notes.find("Artifact names do not fit the name buffer."), std::string::npos) << savefile_notes;
    // Nothing was rebuilt.
    EXPECT_EQ(artifact_names, buffer);
    // A failed read must leave both the buffer and the records' offsets alone, because an offset
    // is meaningful only in the buffer it was made for.
    EXPECT_EQ(artifact_list[5].name, long_named[5].name);

    // Empty names always fit: a random artifact with a design and no name
    // points at an empty string, so it stays an artifact.
    use_long_names();
    savefile_reset_notes();
    ASSERT_EQ(savefile_read(file_without_names), 0) << savefile_notes;
    for (int a : {named, unnamed}) {
        // The offset must not be 0, since 0 stands for no name at all; it has to point at a
        // terminator elsewhere in the buffer.
        ASSERT_NE(artifact_list[a].name, 0) << a;
        EXPECT_STREQ(artifact_names + artifact_list[a].name, "") << a;
    }
    EXPECT_EQ(artifact_list[LIMITS_FIRST_RANDOM_ARTIFACT + 3].name, 0);
    // The object made from it keeps its artifact.
    EXPECT_EQ(inventory[0].artifact_idx, unnamed);
    EXPECT_EQ(std::string(artifact_names + artifact_list[209].name), std::string(312, static_cast<char>('a' + 209 % 26)));
}
