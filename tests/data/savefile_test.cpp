// Whole savefiles: round trips, known offsets, refused fields, damage and the
// edge cases of the blocks.
#include "savefile_fixture.h"

#include "player/recalculation.h"

#include <random>

namespace {

// Inscriptions are compared by text, because an object holds just a number for the text and that
// number need not be the same after a load.
std::string inscription_of(const object_entry& o) { return quark_text(o.inscription); }

}  // namespace

TEST_F(savefile_test, RoundTripGivesTheSameStateAndTheSameBytes) {
    populate(7);
    const std::vector<uint8_t> first = save();
    // Many tests below decode a file, edit it and encode it again. They rely on this: without an
    // edit, the trip must give back the very same bytes.
    EXPECT_EQ(savefile_encode(savefile_decode(first)), first);
    ASSERT_EQ(load(first), 0) << savefile_last_note;

    EXPECT_STREQ(player_settings.full_name, "Wren Tallow");
    EXPECT_EQ(player->pack_count, 3);
    EXPECT_EQ(player->worn_count, 3);
    EXPECT_EQ(inscription_of(inventory[0]), "@e1");
    EXPECT_EQ(inventory[1].inscription, 0);  // none stays none
    EXPECT_EQ(inscription_of(inventory[24]), "@w0 trusty");
    EXPECT_EQ(inventory[37].quantity, 40);
    // The carried weight is worked out anew over all slots, pack and worn alike, with the weight
    // of each stack counted per item. The loaded total has to agree with it.
    int32_t weight = 0;
    for (const object_entry& o : inventory) weight += o.quantity * o.weight;
    EXPECT_EQ(player->carried_weight, weight);
    EXPECT_EQ(logged_message_count(), 200);
    // The log counts from the newest message, so number 199 is at index 0 and number 0 at index
    // 199, although the file holds them oldest first.
    EXPECT_STREQ(logged_message_text(0), "Message number 199 of the run.");
    EXPECT_STREQ(logged_message_text(199), "Message number 0 of the run. <2x>");
    EXPECT_EQ(lives_count, 2);
    EXPECT_EQ(turn, 5432);
    EXPECT_EQ(player->current_quest, 4);
    EXPECT_EQ(store_list[1].stock_count, 3);
    EXPECT_EQ(store_list[1].owner, 2);
    EXPECT_EQ(monster_memory_list[5].sightings, 15);
    EXPECT_EQ(player->nexus_field_strength, 8);
    EXPECT_EQ(player->counter_nexus_field, 3);
    EXPECT_EQ(player_race_record != nullptr, true);
    EXPECT_EQ(rng_quick_mode, 0);

    const std::vector<uint8_t> second = save();
    // Equal bytes catch fields that the checks above do not name. A difference prints the block
    // starts, which tell in which block its offset lies.
    EXPECT_EQ(first_difference(first, second), -1) << savefile_block_start[SAVEFILE_BLOCK_INVENTORY] << " " << savefile_block_start[SAVEFILE_BLOCK_STORES] << " " << savefile_block_start[SAVEFILE_BLOCK_DUNGEON] << " " << first.size();
    EXPECT_TRUE(savefile_sums_match(second));
}

TEST_F(savefile_test, ChosenFieldsSitAtTheirOffsets) {
    populate(8);
    const std::vector<uint8_t> file = save();
    const std::vector<uint8_t> plain = savefile_decode(file);
    // The version is checked in the file as written, before decoding, so these four bytes must be
    // stored plainly.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    // Numbers are stored with the low byte first; the shift binds tighter than the or, so no
    // parentheses are needed.
    auto u16 = [&](size_t at) { return plain[at] | plain[at + 1] << 8; };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    EXPECT_EQ(u32(4), 0u);                    // the spare word
    EXPECT_EQ(u16(12), 2);                    // lives_count
    EXPECT_EQ(u16(14), savefile_save_count);
    EXPECT_EQ(u16(18), rng_index);
    EXPECT_EQ(u32(20), rng_table[0]);
    // The table has 63 words from offset 20, so it ends at 20 + 63 * 4 = 272, exactly where the
    // options block has to start.
    EXPECT_EQ(u32(20 + 62 * 4), rng_table[62]);
    EXPECT_EQ(savefile_block_start[SAVEFILE_BLOCK_OPTIONS], 272u);
    EXPECT_EQ(plain[272], player_settings.delay_factor);
    EXPECT_EQ(plain[273], player_settings.hitpoint_warn);
    EXPECT_EQ(u16(274), 1000);                // autosave_frequency
    const int old_target = static_cast<int>(option_id::use_old_target);
    // The flags take eight 32-bit words and the masks follow 32 bytes later, at 346. An option's
    // number picks its bit, and this check looks at the first word, so it holds for an option
    // below 32.
    EXPECT_TRUE(u32(314) & (1u << old_target));         // its flag
    EXPECT_TRUE(u32(314 + 32) & (1u << old_target));    // and its mask
    EXPECT_EQ(u32(378), player_settings.window_flags[2]);
    // The count comes first and the kinds follow, a byte each, so entry 5 is found at 448.
    EXPECT_EQ(plain[442], 43);                // status-row kinds
    EXPECT_EQ(plain[443 + 5], 9);
    EXPECT_EQ(plain[487], 1);                 // more_tall_display
    EXPECT_EQ(u16(489), clear_y);
    EXPECT_EQ(savefile_block_start[SAVEFILE_BLOCK_MESSAGES], 499u);
    EXPECT_EQ(u16(499), 200);
    // The first message is the oldest; then its type.
    const char* oldest = "Message number 0 of the run. <2x>";
    // The comparison takes in the terminator, so a longer text that merely begins like this one
    // would not pass.
    EXPECT_EQ(std::memcmp(&plain[501], oldest, std::strlen(oldest) + 1), 0);
    const size_t player_at = savefile_block_start[SAVEFILE_BLOCK_PLAYER];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&plain[player_at])), "Wren Tallow");
    // The sums end the file.
    EXPECT_EQ(savefile_block_start[SAVEFILE_BLOCK_SUMS] + SAVEFILE_SUM_BYTES, file.size());
}

TEST_F(savefile_test, RefusedFieldsGiveANoteAndAFailure) {
    populate(9);
    // Each row: the edit that finds the field, the stored value and width,
    // and the start of the note.
    struct row {
        const char* name;
        std::function<void()> locate;
        // Some counts cannot be changed through the game state. The first entry after the count is
        // located instead, and the shift leads back to the count: -2 steps over a 16-bit count,
        // and -8 - 2 also over the 8 bytes of quest memory 0.
        long shift;  // from the located byte to the edited one
        uint32_t value;
        int width;
        const char* note;
    };
    auto inn_quest = [] {
        for (int q = 0; q < size_limits.quests; q++) {
            if (quest_list[q].kind == QUEST_KIND_INN) return q;
        }
        return 0;
    };
    player_record& p = *player;
    const int R = size_limits.monster_races;
    const int K = size_limits.object_kinds;
    // Limits are tried at their first bad value where possible: the random table has entries 0 to
    // 62, so index 63 is refused. 0xFFFF reads as -1 in a signed 16-bit field and must be refused
    // as well, not just values that are too large.
    std::vector<row> rows = {
        // Only values that pick a row of a table, or index past the end of
        // one, refuse the file.
        {"race", [&] { p.race = 2; }, 0, 11, 1, "Invalid player race (11)."},
        {"sex", [&] { p.sex = 0; }, 0, 200, 1, "Invalid player sex"},
        {"realm", [&] { p.realm = 2; }, 0, 200, 1, "Invalid player sex"},
        {"rng index", [&] { rng_index = static_cast<uint16_t>((rng_index + 1) % 63); }, 0, 63, 2, "Random state index (63)"},
        {"talents", [&] { p.talents[0].marked = 1; }, -2, 57, 2, "Number of talents in your savefile (57)"},
        {"essences", [&] { p.essences[0] = 1; }, -2, 23, 2, "Number of essence types in your savefile (23)"},
        {"hp entries", [&] { p.level_hp_table[0] = 1; }, -2, 99, 2, "Too few (99) hitpoint entries!"},
        {"quest memories", [&] { p.quest_memories[1].kind = 1; }, -8 - 2, 51, 2, "Too many (51) quest memories!"},
        {"memory race", [&] { p.quest_memories[1].race = 1; }, 0, static_cast<uint32_t>(R), 2, "Quest memory 1 names"},
        {"inn race R", [&] { quest_list[inn_quest()].race = 13; }, 0, static_cast<uint32_t>(R), 2, "Quest"},
        {"inn race -1", [&] { quest_list[inn_quest()].race = 13; }, 0, 0xFFFF, 2, "Quest"},
        {"store owner", [&] { store_list[1].owner = 3; }, 0, 6, 1, "Store 1 has an unknown owner (6)."},
        {"kind past K", [&] { inventory[1].k_idx++; }, 0, static_cast<uint32_t>(K), 2, "Error reading item"},
        {"negative kind", [&] { inventory[1].k_idx++; }, 0, 0xFFFF, 2, "Error reading item"},
    };
    // The artifact index is stored in one byte. With 256 artifacts or more, the first index past
    // the list would not fit into it, so the row could not be tested.
    if (size_limits.artifacts < 256) {
        rows.push_back({"artifact index", [&] { inventory[1].artifact_idx = 1; }, 0,
                        static_cast<uint32_t>(size_limits.artifacts), 1, "Error reading item"});
    }
    for (row& r : rows) {
        populate(9);
        const long at = offset_of(r.locate);
        ASSERT_GE(at, 0) << r.name;
        const std::vector<uint8_t> file = save();
        // The unedited file has to load first; otherwise the refusal below could come from
        // something other than the edited field.
        ASSERT_EQ(load(file), 0) << r.name << ": " << savefile_last_note;
        populate(9);
        // The change is made again on a fresh state, so that the file has the layout in which the
        // offset was found.
        r.locate();
        const std::vector<uint8_t> base = save();
        const int result = load(edited(base, at + r.shift, r.value, r.width));
        EXPECT_NE(result, 0) << r.name;
        // All notes are searched, as the one that names the field need not be the last.
        EXPECT_NE(savefile_notes.find(r.note), std::string::npos) << r.name << ": " << savefile_notes;
    }

    // Counts at the start of their blocks.
    struct count_row {
        savefile_block block;
        long shift;
        uint32_t value;
        int result;
        const char* note;
    };
    populate(9);
    const std::vector<uint8_t> base = save();
    char more_artifacts[SAVEFILE_NOTE_SIZE];
    format_bounded(more_artifacts, sizeof more_artifacts,
                   "Savefile contains more artifacts (%d) than your copy of the game (%d)", size_limits.artifacts + 1,
                   size_limits.artifacts);
    // Here the exact result matters as well: quests give 23, artifacts 24 and the others -1. The
    // inventory block opens not with a count but with the slot number of its first object, and 47
    // is refused as a slot.
    const count_row counts[] = {
        {SAVEFILE_BLOCK_QUESTS, 0, static_cast<uint32_t>(size_limits.quests + 1), 23, "Too many"},
        {SAVEFILE_BLOCK_MONSTER_MEMORY, 0, static_cast<uint32_t>(R + 1), -1, "Too many"},
        {SAVEFILE_BLOCK_OBJECT_MEMORY, 0, static_cast<uint32_t>(K + 1), -1, "Too many"},
        {SAVEFILE_BLOCK_ARTIFACTS, 0, static_cast<uint32_t>(size_limits.artifacts + 1), 24, more_artifacts},
        {SAVEFILE_BLOCK_STORES, 0, 10, -1, "Too many (10) stores!"},
        {SAVEFILE_BLOCK_INVENTORY, 0, 47, -1, "Unable to read inventory"},
    };
    for (const count_row& c : counts) {
        const long at = static_cast<long>(savefile_block_start[c.block]) + c.shift;
        EXPECT_EQ(load(edited(base, at, c.value, 2)), c.result) << c.block;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // last note begins with the expected text.
        EXPECT_EQ(std::string(savefile_last_note).rfind(c.note, 0), 0u) << c.block << ": " << savefile_last_note;
    }
}

// Fields outside their ranges that are no index the reader must trust: a
// file the game writes with them loads, as it is or brought into range, and
// an object that could be nothing is left out.
TEST_F(savefile_test, ValuesOutsideTheirRangesLoadAsTheyAreOrBroughtIntoRange) {
    player_record& p = *player;
    auto inn_quest = [] {
        for (int q = 0; q < size_limits.quests; q++) {
            if (quest_list[q].kind == QUEST_KIND_INN) return q;
        }
        return -1;
    };
    const int features = size_limits.features;
    int no_kind = 0;  // a kind index inside the list that names no kind
    for (int k = 1; k < size_limits.object_kinds && !no_kind; k++)
        if (object_kind_list[k].tval == 0) no_kind = k;
    ASSERT_NE(no_kind, 0);
    const int potion = kind_of_type(tval.potion), boots = kind_of_type(tval.boots);
    // Once its kind is 3 the quest is no longer an inn quest and inn_quest() would not find it
    // again, so the row keeps its index for the check.
    int changed_quest = 0;
    struct row {
        const char* name;
        std::function<void()> set;
        std::function<bool()> check;
    };
    // No bytes are edited here: each row puts the value into the live state and the game writes
    // it. On loading, some values go to the nearest bound (power 101 to 100, inn -4 to 0) and
    // others to a neutral one (direction 10 to 0, object feeling 17 to 0). When a pack object is
    // dropped the next one moves up, so slot 1 then holds the stack of 3; a dropped worn object
    // leaves its slot empty.
    const std::vector<row> rows = {
        // As they are: the game reads them within their ranges.
        {"mode", [&] { p.character_mode = 5; }, [&] { return p.character_mode == 5; }},
        {"shape", [&] { p.shape = 12; }, [&] { return p.shape == 12; }},
        {"stats", [&] { p.stat_perm[3] = 2; p.stat_now[3] = 1; p.stat_rolled[0] = 0; },
         [&] { return p.stat_perm[3] == 2 && p.stat_now[3] == 1 && p.stat_rolled[0] == 0; }},
        {"skill above its maximum", [&] { p.skills[4].cur = 61; p.skills[4].max = 60; },
         [&] { return p.skills[4].cur == 61 && p.skills[4].max == 60; }},
        {"skill past 100", [&] { p.skills[5].cur = p.skills[5].max = 250; },
         [&] { return p.skills[5].cur == 250 && p.skills[5].max == 250; }},
        {"oaths", [&] { p.oath = 0x43; }, [&] { return p.oath == 0x43; }},
        {"arrival stairs", [&] { p.arrival_stairs = static_cast<int16_t>(features); },
         [&] { return p.arrival_stairs == features; }},
        {"negative arrival stairs", [&] { p.arrival_stairs = -3; }, [&] { return p.arrival_stairs == -3; }},
        {"inn 0", [&] { p.inn = 0; }, [&] { return p.inn == 0; }},
        {"quest kind", [&] { changed_quest = inn_quest(); quest_list[changed_quest].kind = 3; },
         [&] { return quest_list[changed_quest].kind == 3; }},
        {"inn quest of race 0", [&] { quest_list[inn_quest()].race = 0; },
         [&] { return inn_quest() >= 0 && quest_list[inn_quest()].race == 0; }},
        {"artifact of no kind", [&] {
             artifact_record& a = artifact_list[LIMITS_FIRST_RANDOM_ARTIFACT];
             a.tval = 200;
             a.sval = 7;
         }, [&] { return artifact_list[LIMITS_FIRST_RANDOM_ARTIFACT].tval == 200; }},
        // Into range: shown, or taken for granted by the play code.
        {"power 0", [&] { p.power = 0; }, [&] { return p.power == 1; }},
        {"power 101", [&] { p.power = 101; }, [&] { return p.power == 100; }},
        {"unarmed style", [&] { p.unarmed_style = 40; }, [&] { return p.unarmed_style == 8; }},
        {"wrestling stays", [&] { p.unarmed_style = 7; }, [&] { return p.unarmed_style == 7; }},
        {"direction", [&] { p.last_move_direction = 10; }, [&] { return p.last_move_direction == 0; }},
        {"level feeling", [&] { level_feeling = 200; }, [&] { return level_feeling == 10; }},
        {"inn 11", [&] { p.inn = 11; }, [&] { return p.inn == 10; }},
        {"negative inn", [&] { p.inn = -4; }, [&] { return p.inn == 0; }},
        {"object feeling", [&] { inventory[1].feeling = 17; },
         [&] { return inventory[1].k_idx == potion && inventory[1].feeling == 0; }},
        // Left out: an object of no items, or of no kind, could be nothing.
        {"no items", [&] { inventory[1].quantity = 0; },
         [&] { return p.pack_count == 2 && inventory[1].quantity == 3 && inventory[2].k_idx == 0; }},
        {"stock of no items", [&] { store_list[1].stock[0].quantity = 0; },
         [&] { return store_list[1].stock_count == 2 && store_list[1].stock[1].k_idx == boots; }},
        {"no kind", [&] { inventory[24].k_idx = static_cast<int16_t>(no_kind); },
         [&] { return inventory[24].k_idx == 0 && p.worn_count == 2; }},
    };
    for (const row& r : rows) {
        populate(17);
        r.set();
        const std::vector<uint8_t> file = save();
        ASSERT_EQ(load(file), 0) << r.name << ": " << savefile_notes;
        EXPECT_TRUE(r.check()) << r.name;
        // The character can be worked out from what was loaded.
        p.pending_update = 0xFFFFFFFFu;
        // With every update bit pending, the whole calculation runs on the loaded values, so a
        // value kept out of range is also tried in use and not just compared. The flag is raised
        // for this call alone.
        quiet_recalculation = 1;
        recalculate_player();
        quiet_recalculation = 0;
    }

    // A worn slot given twice holds the later object, counted once.
    populate(17);
    const std::vector<uint8_t> base = save();
    std::vector<uint8_t> plain = savefile_decode(base);
    const size_t at = savefile_block_start[SAVEFILE_BLOCK_INVENTORY];
    // The pack's three objects come first; the fourth record is slot 24.
    size_t record = at;
    // An object record is a 2-byte slot, 72 bytes of fixed fields and an inscription that ends
    // with a zero byte. The last part makes its length vary, so records have to be walked one by
    // one.
    auto skip_object = [&](size_t from) {
        size_t q = from + 2 + 72;
        while (plain[q] != 0) q++;
        return q + 1;
    };
    for (int i = 0; i < 3; i++) record = skip_object(record);
    ASSERT_EQ(plain[record], 24);
    const size_t boots_record = skip_object(record);
    ASSERT_EQ(plain[boots_record], 35);
    // The boots move from slot 35 to slot 24, which the record before them has already filled.
    // Changing the low byte is enough, as the high byte is 0 for both.
    plain[boots_record] = 24;
    ASSERT_EQ(load(savefile_encode(plain)), 0) << savefile_notes;
    EXPECT_EQ(inventory[24].k_idx, boots);
    EXPECT_EQ(inventory[35].k_idx, 0);
    // Three worn records fill two slots now, so counting records would give 3. The weight likewise
    // must not include the object that was replaced.
    EXPECT_EQ(player->worn_count, 2);
    int32_t weight = 0;
    for (const object_entry& o : inventory) weight += o.quantity * o.weight;
    EXPECT_EQ(player->carried_weight, weight);
}

// The sums and the closing bytes are this version's: an older file loads
// without them, as its layout reads.
TEST_F(savefile_test, OlderFilesAreReadWithoutTheirSumsOrClosingBytes) {
    populate(18);
    std::vector<uint8_t> plain = savefile_decode(save());
    // 0.9.9.25 wrote this same layout.
    plain[0] = 0;
    plain[1] = 9;
    plain[2] = 9;
    plain[3] = 25;
    // The encoder writes fresh sums; they are spoilt after it.
    auto spoilt = [](std::vector<uint8_t> file) {
        // Flipping bits with a nonzero value changes every byte of the sums, whatever they were.
        for (size_t i = 0; i < SAVEFILE_SUM_BYTES; i++) file[file.size() - 1 - i] ^= 0x5a;
        return file;
    };
    const std::vector<uint8_t> file = spoilt(savefile_encode(plain));
    // This guards the test itself: if the sums still matched, the load below would prove nothing
    // about skipping them.
    ASSERT_FALSE(savefile_sums_match(file));
    ASSERT_EQ(load(file), 0) << savefile_notes;
    EXPECT_STREQ(player_settings.full_name, "Wren Tallow");
    EXPECT_NE(savefile_notes.find("Loading a 0.9.9 savefile..."), std::string::npos) << savefile_notes;
    // Bytes after the end are not read either.
    std::vector<uint8_t> longer = file;
    // The three bytes go behind the sums, where a reader that insisted on the end of the file
    // would stumble over them.
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_EQ(load(longer), 0) << savefile_notes;
    // The same file of this version is damaged.
    plain[0] = 1;
    plain[1] = plain[2] = plain[3] = 0;
    // Apart from the version the content is the same as above, so the refusal comes from the
    // version alone: 1.0.0 files must have matching sums.
    EXPECT_NE(load(spoilt(savefile_encode(plain))), 0);
    EXPECT_STREQ(savefile_last_note, "damaged savefile");
}

TEST_F(savefile_test, DamagedAndCutFilesAreRefused) {
    populate(10);
    const std::vector<uint8_t> file = save();
    // The starts are copied so that the cuts below keep to the blocks of the intact file, whatever
    // later calls record in the global array.
    size_t starts[SAVEFILE_BLOCKS];
    std::copy(std::begin(savefile_block_start), std::end(savefile_block_start), starts);
    // Cut at every block boundary, and one byte either side, sums recomputed
    // so that only the length gives it away.
    for (size_t b = 0; b < SAVEFILE_BLOCKS; b++) {
        for (long d : {-1L, 0L, 1L}) {
            const size_t cut = starts[b] + d;
            // Cuts inside the version, or at the end of the content and beyond, are skipped. The
            // sum is unsigned, so a start of 0 less 1 wraps to a huge number, which the second
            // test skips too.
            if (cut < SAVEFILE_VERSION_BYTES || cut >= file.size() - SAVEFILE_SUM_BYTES) continue;
            std::vector<uint8_t> plain = savefile_decode(file);
            plain.resize(cut);
            // After the cut, room for the sums is added back, because savefile_encode writes them
            // into the last bytes. The file then has correct sums and is merely too short.
            plain.resize(cut + SAVEFILE_SUM_BYTES, 0);
            EXPECT_NE(load(savefile_encode(plain)), 0) << "block " << b << " cut " << cut;
            EXPECT_NE(savefile_last_note[0], '\0');
            // Without its sums repaired the same cut is damage.
            EXPECT_NE(load(std::vector<uint8_t>(file.begin(), file.begin() + cut)), 0);
        }
    }
    // One byte flipped anywhere.
    std::mt19937 rng(25);
    for (int i = 0; i < 200; i++) {
        std::vector<uint8_t> damaged = file;
        // The offsets run from the last version byte to the last byte of the file, sums included.
        // The fixed seed gives the same ones on every run, and the value below lies between 1 and
        // 255, so the byte really changes.
        const size_t at = SAVEFILE_VERSION_BYTES - 1 + rng() % (file.size() - SAVEFILE_VERSION_BYTES + 1);
        damaged[at] ^= static_cast<uint8_t>(1 + rng() % 255);
        EXPECT_NE(load(damaged), 0) << at;
        EXPECT_STREQ(savefile_last_note, "damaged savefile") << at;
    }
    // Bytes after the end, with correct sums.
    std::vector<uint8_t> plain = savefile_decode(file);
    // The bytes are inserted in front of the sums, which are then computed over them. The sums
    // match, so the refusal has to come from the reader noticing content left over.
    plain.insert(plain.end() - SAVEFILE_SUM_BYTES, 3, 0);
    EXPECT_NE(load(savefile_encode(plain)), 0);
}

TEST_F(savefile_test, VersionsOutsideTheReadableRangeAreRefused) {
    populate(11);
    const std::vector<uint8_t> file = save();
    struct { uint8_t v[4]; int result; const char* note; } cases[] = {
        {{1, 0, 0, 1}, -1, "savefile from a newer version"},
        {{2, 0, 0, 0}, -1, "savefile from a newer version"},
        {{0, 9, 8, 0}, 1, "Quelmire 1.0.0 cannot read pre-0.9.9 save files."},
        {{0, 8, 9, 9}, 1, "Quelmire 1.0.0 cannot read pre-0.9.9 save files."},
    };
    for (auto c : cases) {
        // The file is decoded under its real version before the four bytes are replaced, and
        // encoding afterwards gives it good sums, so the version is all that can be refused.
        std::vector<uint8_t> plain = savefile_decode(file);
        std::copy(c.v, c.v + 4, plain.begin());
        EXPECT_EQ(load(savefile_encode(plain)), c.result);
        EXPECT_STREQ(savefile_last_note, c.note);
    }
}

TEST_F(savefile_test, SettingsAndTextsAreBroughtIntoRange) {
    populate(12);
    player_record& p = *player;
    struct row { const char* name; std::function<void()> locate; uint32_t value; int width; std::function<bool()> check; };
    // The locate step needs a value that differs from the populated one, or no offset is found;
    // the bad value is then written over it. Numbers mostly go to the nearest bound, such as 200
    // to 30 and 0xFFF0, which is -16, to -7, but an autosave frequency of 777 becomes 0. Control
    // characters in texts turn into spaces: a 10 in place of the r gives "W en Tallow".
    const row rows[] = {
        {"delay", [] { player_settings.delay_factor = 6; }, 200, 1, [] { return player_settings.delay_factor == 30; }},
        {"warn", [] { player_settings.hitpoint_warn = 4; }, 99, 1, [] { return player_settings.hitpoint_warn == 9; }},
        {"autosave", [] { autosave_frequency = 250; }, 777, 2, [] { return autosave_frequency == 0; }},
        {"tall", [] { more_tall_display = 0; }, 5, 1, [] { return more_tall_display == 1; }},
        {"clear_y", [] { clear_y = 7; }, 40, 2, [] { return clear_y == 4; }},
        {"tab", [&] { p.layout_options_tab = 2; }, 9, 1, [&] { return p.layout_options_tab == 2; }},
        {"cursor", [&] { p.skill_screen_cursor = 5; }, 90, 1, [&] { return p.skill_screen_cursor == 26; }},
        {"weather", [&] { p.weather[1] = 2; }, 0xFFF0, 2, [&] { return p.weather[1] == -7; }},
        {"name", [] { player_settings.full_name[1] = 'x'; }, 10, 1,
         [] { return std::string(player_settings.full_name) == "W en Tallow"; }},
        {"cause", [&] { p.death_cause[0] = 'x'; }, 27, 1, [&] { return p.death_cause[0] == ' '; }},
    };
    for (const row& r : rows) {
        populate(12);
        const long at = offset_of(r.locate);
        ASSERT_GE(at, 0) << r.name;
        populate(12);
        r.locate();
        const std::vector<uint8_t> file = save();
        ASSERT_EQ(load(edited(file, at, r.value, r.width)), 0) << r.name << ": " << savefile_last_note;
        EXPECT_TRUE(r.check()) << r.name;
    }
}

TEST_F(savefile_test, EdgeCasesOfTheBlocks) {
    // Status bits outside the kept mask are not stored.
    {
        byte_stream s;
        savefile_stream = &s;
        savefile_direction = 0;
        dungeon_monster m{};
        m.race = 4;
        m.status = 0xFFFF;
        savefile_transfer_monster(&m);
        EXPECT_EQ(s.bytes.size(), 33u);
        // The same bytes are read back from the start, with chain at 0 again. The version is set
        // as well, because the read would otherwise depend on whatever an earlier load left in it.
        s.pos = 0;
        s.chain = 0;
        savefile_direction = 1;
        savefile_version_major = 1;
        savefile_version_minor = savefile_version_patch = savefile_version_extra = 0;
        dungeon_monster back{};
        savefile_transfer_monster(&back);
        EXPECT_EQ(back.status, MONSTER_STATUS_SAVED_MASK);
        EXPECT_EQ(back.race, 4);
        EXPECT_FALSE(s.truncated);
        savefile_stream = nullptr;
        savefile_direction = 0;
    }

    // The 24th pack item fails.
    populate(13);
    for (int i = 0; i < 23; i++) inventory[i] = make_object(kind_of_type(tval.food), 1);
    player->pack_count = 23;
    std::vector<uint8_t> file = save();
    EXPECT_EQ(load(file), 0) << savefile_last_note;
    populate(13);
    // 23 pack objects are the most that load. The save of 24 is not expected to fail; it is the
    // reader that refuses the file.
    for (int i = 0; i < 24; i++) inventory[i] = make_object(kind_of_type(tval.food), 1);
    file = save();
    EXPECT_NE(load(file), 0);
    EXPECT_STREQ(savefile_last_note, "Unable to read inventory");

    // With compress_messages, the 40 newest are written, oldest first.
    populate(13);
    set_option(option_id::compress_messages, true);
    file = save();
    ASSERT_EQ(load(file), 0) << savefile_last_note;
    EXPECT_EQ(logged_message_count(), SAVEFILE_COMPRESSED_MESSAGES);
    EXPECT_STREQ(logged_message_text(0), "Message number 199 of the run.");
    // Forty messages from number 199 downwards end at 199 - 39 = 160, found at index 39.
    EXPECT_STREQ(logged_message_text(39), "Message number 160 of the run.");

    // Lore the race no longer has is dropped; what it has is kept.
    populate(13);
    // With all bits set, the loaded value must equal the race's own bits exactly, which shows both
    // that foreign bits go and that no real one is lost.
    monster_memory_list[7].known_kind_flags = 0xFFFFFFFFu;
    monster_memory_list[7].known_summon_spells = 0xFFFFFFFFu;
    file = save();
    ASSERT_EQ(load(file), 0);
    EXPECT_EQ(monster_memory_list[7].known_kind_flags, monster_kind_list[7].kind_flags);
    EXPECT_EQ(monster_memory_list[7].known_summon_spells, monster_kind_list[7].summon_spells);
    EXPECT_EQ(monster_memory_list[5].sightings, 15);

    // An option whose mask bit is clear keeps its default; a set one is taken.
    populate(13);
    const int old_target = static_cast<int>(option_id::use_old_target);
    const int quantity = static_cast<int>(option_id::allow_quantity);
    // The option is set to the opposite of its default, so that taking the stored value can be
    // told from falling back to the default.
    set_option(option_id::allow_quantity, !option_defaults[quantity]);
    file = save();
    std::vector<uint8_t> plain = savefile_decode(file);
    // Words are stored low byte first, so a bit can be addressed by byte: option 13, for example,
    // would be bit 5 of byte 347. Only the mask is cleared; the flag itself stays in the file.
    plain[346 + old_target / 8] &= static_cast<uint8_t>(~(1u << (old_target % 8)));  // mask word 0
    ASSERT_EQ(load(savefile_encode(plain)), 0);
    EXPECT_EQ(player_settings.options[old_target], option_defaults[old_target]);
    EXPECT_NE(player_settings.options[quantity], option_defaults[quantity]);
}

TEST_F(savefile_test, AFileWithFewerKindsKeepsTheMemoryOfTheOthers) {
    populate(14);
    const int K = size_limits.object_kinds;
    std::vector<uint8_t> file = save();
    // Remove the last ten kind bytes of the object-memory block.
    std::vector<uint8_t> plain = savefile_decode(file);
    const size_t at = savefile_block_start[SAVEFILE_BLOCK_OBJECT_MEMORY];
    plain[at] = static_cast<uint8_t>(K - 10);
    plain[at + 1] = static_cast<uint8_t>((K - 10) >> 8);
    // The tail starts after the 2-byte count and the K - 10 kinds that remain. The ten bytes are
    // cut out, not zeroed, because the next data must follow directly after the shortened list.
    const size_t tail = at + 2 + static_cast<size_t>(K) - 10;
    plain.erase(plain.begin() + static_cast<long>(tail), plain.begin() + static_cast<long>(tail) + 10);
    reset_state();
    // The marks are set after the reset and the file is read directly, so they are still in place
    // when the reader runs. The file says nothing about these ten kinds, and they must come
    // through unchanged.
    for (int k = K - 10; k < K; k++) object_kind_list[k].memory = object_memory.tried;
    savefile_last_note[0] = '\0';
    ASSERT_EQ(savefile_read(savefile_encode(plain)), 0) << savefile_last_note;
    for (int k = K - 10; k < K; k++) EXPECT_EQ(object_kind_list[k].memory, object_memory.tried) << k;
    EXPECT_EQ(object_kind_list[1].memory & 0x05, 0x05);
}

TEST_F(savefile_test, FiddleModeShowsTheBlockNotes) {
    populate(15);
    const std::vector<uint8_t> file = save();
    request_fiddle_mode = 1;
    ASSERT_EQ(load(file), 0);
    // A living character's file ends with the level's notes.
    EXPECT_STREQ(savefile_last_note, "Loaded Effects");
    EXPECT_NE(savefile_notes.find("Restoring Dungeon...\nLoaded Dungeon Monsters\n"), std::string::npos) << savefile_notes;
    player->dead = 1;
    // A dead character's file has no level, so the notes end with the artifacts.
    const std::vector<uint8_t> dead = save();
    ASSERT_EQ(load(dead), 0);
    EXPECT_STREQ(savefile_last_note, "Loaded artifacts");
}

TEST_F(savefile_test, EditedFilesWithGoodSumsNeverBreakTheReader) {
    // Random values at random offsets, sums repaired: any result is allowed,
    // but a failure always comes with a note and nothing reads out of bounds.
    populate(16);
    const std::vector<uint8_t> file = save();
    const std::vector<uint8_t> plain = savefile_decode(file);
    std::mt19937 rng(2026);
    for (int i = 0; i < 150; i++) {
        std::vector<uint8_t> p = plain;
        for (int n = 1 + static_cast<int>(rng() % 4); n > 0; n--) {
            // The version and the sums are left out of the range: the file stays one of this
            // version and encoding repairs its sums, so the random bytes reach the block readers
            // instead of being refused as damage.
            const size_t at = SAVEFILE_VERSION_BYTES + rng() % (p.size() - SAVEFILE_VERSION_BYTES - SAVEFILE_SUM_BYTES);
            p[at] = static_cast<uint8_t>(rng());
        }
        const int result = load(savefile_encode(p));
        if (result != 0) {
            EXPECT_FALSE(savefile_notes.empty()) << i;
        }
    }
}
