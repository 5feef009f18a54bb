/*
 * Checks how the text files for object kinds, artifacts, ego items and flavors become record
 * lists, and how those lists are stored in binary caches and read back. The parser tests feed
 * small bodies of lines into one shared header, which a per-type fixture initialises, and then
 * look at the returned code, the records or the messages shown. The cache tests parse a fixture
 * file as the reference, load the same file through the real loader, then load it again with the
 * text spoiled so that only the cache can supply the data. They finish by checking bytes at fixed
 * offsets, which pins the file layout.
 */
#include "data/object_data.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "ui/pref_files.h"
#include "data_fixture.h"

namespace {

// Fixture limits for the four files, with one header per file.
class ObjectDataTest : public data_dirs_test {
protected:
    // Serves one record type at a time. An init call for that type has to come before the first
    // parse, and a test that changes type frees the header before it initialises it again.
    data_file_header header;
    void SetUp() override {
        data_dirs_test::SetUp();
        // The three limits below are set after this call so that they replace whatever it chose.
        // Record numbers run from 0 to the limit minus one: with 32 object kinds "N:31" is the
        // highest number and "N:32" is refused.
        set_fixture_limits();
        size_limits.object_kinds = 32;
        size_limits.ego_items = 16;
        size_limits.flavors = 16;
    }
    // Runs after every test, whichever files it loaded, so each free function has to accept a list
    // that was not loaded or is already freed. The base class goes last because it was set up
    // first.
    void TearDown() override {
        data_file_free(&header);
        free_object_file();
        free_artifact_file();
        free_ego_item_file();
        free_flavor_file();
        data_dirs_test::TearDown();
    }
    // Puts the version line in front, so the cases hold only record lines. Loops call this
    // repeatedly on the same header, and cases such as an empty "E:" line after a filled one pass
    // only if the records of the previous parse are gone. Whole fixture files go straight to
    // parse_fixture instead.
    int parse(const std::string& body) { return parse_fixture("V:1.0.0\n" + body, &header); }
    // The caller chooses T, and it must be the record type the header was last initialised for.
    template <typename T>
    const T& rec(int i) const {
        return *data_record_as<T>(header, i);
    }
    // Offset 0 means "no string", so it gives an empty string rather than the start of the buffer.
    // Real strings start at offset 1 or later.
    std::string name_of(uint32_t offset) const { return offset ? header.names + offset : ""; }
    std::string text_of(uint32_t offset) const { return offset ? header.texts + offset : ""; }

    // Puts the fixture where the loaders look for their text, replacing a copy that an earlier
    // step may have left there.
    void copy_fixture(const std::string& name) {
        std::filesystem::copy_file(QUELMIRE_SOURCE_DIR "/tests/fixtures/data/" + name + ".txt",
                                   edit_dir + "/" + name + ".txt",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A file that cannot be opened gives an empty string here, so a missing fixture shows up as a
    // failure in the test that uses the text.
    std::string fixture_text(const std::string& name) const {
        std::ifstream in(QUELMIRE_SOURCE_DIR "/tests/fixtures/data/" + name + ".txt");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Makes the text unreadable and dates the cache after it, so that a load
    // that works can only have used the cache.
    void spoil_text_keep_cache(const std::string& name) {
        write_edit(name + ".txt", "V:1.0.0\nthis is not a data file\n");
        // Writes the same bytes back just to give the cache a newer time than the text, so this
        // must follow write_edit. The cache must already exist, which means a load has to come
        // first.
        write_raw(name, read_raw(name));
    }
};

// One small file body without its version line, and the code that parsing it should return. Code 0
// means the body was accepted.
struct line_case {
    const char* lines;
    int code;
};

// ---------------------------------------------------------------------------
// Object kinds

class ObjectKindTest : public ObjectDataTest {
protected:
    void SetUp() override {
        // The base class sets the size limits, so it has to run before the header is initialised.
        ObjectDataTest::SetUp();
        object_header_init(&header);
    }
    const object_kind& k(int i) const { return rec<object_kind>(i); }
};

// Each rejected body has one mistake, so the code shows which check caught it. Too few fields or a
// malformed number give a parse error, while a readable number outside its field's range gives a
// bounds error: "I:23:4" lacks the third value, and "I:256:4:0" has a type one above what a byte
// holds. Record numbers must rise, so "N:1" after "N:2" is refused.
TEST_F(ObjectKindTest, LinesGiveTheirCodes) {
    const line_case cases[] = {
        {"N:1:& Dagger~\nG:|:W\nI:23:4:0\nW:0:0:12:10\nC:0:1d4:0:0:0\nM:40:2d3\n", 0},
        {"I:23:4:0\n", edit_err_missing_record},
        {"N:1:x\nQ:1\n", edit_err_directive},
        {"N:1:x\nI:23:4\n", edit_err_parse},
        {"N:1:x\nI:256:4:0\n", edit_err_bounds},
        {"N:1:x\nI:23:4:40000\n", edit_err_bounds},
        {"N:1:x\nW:0:0:12\n", edit_err_parse},
        {"N:1:x\nW:0:256:12:10\n", edit_err_bounds},
        {"N:1:x\nW:0:0:12:3000000000\n", edit_err_parse},  // does not fit 32 bits
        {"N:1:x\nC:0:1d4:0:0\n", edit_err_parse},
        {"N:1:x\nC:0:1x4:0:0:0\n", edit_err_parse},
        {"N:1:x\nC:0:1d300:0:0:0\n", edit_err_bounds},
        {"N:1:x\nM:40:2\n", edit_err_parse},
        {"N:1:x\nM:40:2d-1\n", edit_err_bounds},
        {"N:1:x\nG:|:q\n", edit_err_color},
        {"N:1:x\nF:STR | SHINY\n", edit_err_flag},
        {"N:1:x\nX:CAN_BE_HEAVY STR\n", edit_err_flag},
        {"N:2:x\nN:1:y\n", edit_err_non_sequential},
        {"N:32:x\n", edit_err_too_many_entries},
        {"N:1\n", edit_err_parse},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the streamed body tells which case
    // it was.
    for (const line_case& c : cases) EXPECT_EQ(parse(c.lines), c.code) << c.lines;
}

// An "A:" line holds groups of depth/chance separated by colons, and they are split into two
// parallel arrays: "5/30:40/70" gives depths 5, 40, 0 and chances 30, 70, 0. A group without a
// slash has chance 0, and a negative chance becomes 0 instead of an error.
TEST_F(ObjectKindTest, AllocationLinesGiveUpToThreePoints) {
    struct alloc_case {
        const char* line;
        int code;
        std::array<uint8_t, 3> depth;
        std::array<uint8_t, 3> chance;
    };
    const alloc_case cases[] = {
        {"A:5/30:40/70", 0, {5, 40, 0}, {30, 70, 0}},
        {"A:5:40", 0, {5, 40, 0}, {0, 0, 0}},
        {"A:1/1:2/2:3/3", 0, {1, 2, 3}, {1, 2, 3}},
        {"A:10/0:20/-4", 0, {10, 20, 0}, {0, 0, 0}},
        {"A:", 0, {9, 0, 0}, {9, 0, 0}},  // ignored: the earlier line stands
        {"A:1/1:2/2:3/3:4/4", edit_err_allocation, {9, 0, 0}, {9, 0, 0}},
        {"A:300/1", edit_err_bounds, {9, 0, 0}, {9, 0, 0}},
        {"A:5/256", edit_err_bounds, {9, 0, 0}, {9, 0, 0}},
        {"A:5/x", edit_err_parse, {9, 0, 0}, {9, 0, 0}},
        {"A:5/30:", edit_err_parse, {9, 0, 0}, {9, 0, 0}},
        {"A:5-30", edit_err_parse, {9, 0, 0}, {9, 0, 0}},
    };
    for (const alloc_case& c : cases) {
        // The "A:9/9" line in front makes leftovers visible. An accepted line replaces all three
        // points, so "A:5:40" also clears the earlier chance of 9, while a refused line must leave
        // 9 in place. This is why the arrays are compared for failing cases too, even where the
        // first group of the bad line was valid.
        ASSERT_EQ(parse(std::string("N:1:x\nA:9/9\n") + c.line + "\n"), c.code) << c.line;
        EXPECT_EQ(k(1).alloc_depth, c.depth) << c.line;
        EXPECT_EQ(k(1).alloc_chance, c.chance) << c.line;
    }
}

// Each essence name takes the next of four slots, with its number in one array and its count in
// the other. ACID is number 0, so a type of 0 does not mark an unused slot; the count does. "FIRE
// 2 | ACID 12" gives types 2, 0, 0, 0 and counts 2, 12, 0, 0. Counts of 0 and 100 are refused, and
// a fifth kind is refused whether it comes on the same line or a later one.
TEST_F(ObjectKindTest, EssenceLinesFillTheSlots) {
    struct essence_case {
        const char* lines;
        int code;
        std::array<uint8_t, 4> type;
        std::array<uint8_t, 4> count;
    };
    const essence_case cases[] = {
        {"E:FIRE 2 | ACID 12", 0, {2, 0, 0, 0}, {2, 12, 0, 0}},
        {"E:", 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"E:BLESSING 1|KNOWLEDGE 3  TIME 4", 0, {18, 16, 12, 0}, {1, 3, 4, 0}},
        // A second line goes on after the first.
        {"E:FIRE 2\nE:COLD 5 | LIFE 6", 0, {2, 3, 14, 0}, {2, 5, 6, 0}},
        {"E:FIRE", edit_err_essence_count, {}, {}},
        {"E:FIRE | ACID 2", edit_err_essence_count, {}, {}},
        {"E:WATER 1", edit_err_flag, {}, {}},
        {"E:ACID 1 ELEC 1 FIRE 1 COLD 1 DARK 1", edit_err_essence_kinds, {}, {}},
        {"E:ACID 1 ELEC 1\nE:FIRE 1 COLD 1\nE:DARK 1", edit_err_essence_kinds, {}, {}},
        {"E:FIRE 100", edit_err_bounds, {}, {}},
        {"E:FIRE 0", edit_err_bounds, {}, {}},
        {"E:FIRE 2x", edit_err_parse, {}, {}},
    };
    for (const essence_case& c : cases) {
        ASSERT_EQ(parse(std::string("N:1:x\n") + c.lines + "\n"), c.code) << c.lines;
        // The arrays in the failing rows are left empty and mean nothing, so only accepted lines
        // have their slots compared.
        if (c.code) continue;
        EXPECT_EQ(k(1).essence_type, c.type) << c.lines;
        EXPECT_EQ(k(1).essence_count, c.count) << c.lines;
    }
    // The failing cases above may have left messages, so the list is emptied before counting. The
    // valid FIRE in front of WATER checks that just the unknown name is reported.
    shown().clear();
    EXPECT_EQ(parse("N:1:x\nE:FIRE 1 | WATER 1\n"), edit_err_flag);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], "Unknown essence type 'WATER'.");
}

// An "F:" line can set bits in four different fields, and the order in which the name tables are
// searched decides where a shared name goes. Later "F:" lines add to the bits of earlier ones. An
// "X:" line fills xtra_flags alone, and spaces and bars both separate names.
TEST_F(ObjectKindTest, FlagNamesGoToTheFirstTableHoldingThem) {
    ASSERT_EQ(parse("N:1:x\nF:STR XXX1 | SUST_STR IM_ACID\nF:EASY_KNOW XX16 RETURNING\n"
                    "X:CAN_BE_HEAVY|XXX2\n"),
              0);
    // STR and XXX1 are pval flags first, even where a flag set has the name too.
    EXPECT_EQ(k(1).pval_flags, 1u << 0 | 1u << 6 | 1u << 31);
    EXPECT_EQ(k(1).flags1, 1u << 0 | 1u << 26);
    EXPECT_EQ(k(1).flags2, 1u << 0);
    EXPECT_EQ(k(1).flags3, 1u << 14);
    EXPECT_EQ(k(1).xtra_flags, 1u << 11 | 1u << 7);

    shown().clear();
    // Both lines fail with the same code, so the message text is what tells an unknown "F:" name
    // from an unknown "X:" name.
    EXPECT_EQ(parse("N:1:x\nF:SHINY\n"), edit_err_flag);
    EXPECT_EQ(parse("N:1:x\nX:SHINY\n"), edit_err_flag);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0], "Unknown object_kind flag 'SHINY'.");
    EXPECT_EQ(shown()[1], "Unknown object_kind xtra flag 'SHINY'.");
}

// Reads the full fixture file and checks two kinds that complement each other: the ring has signed
// bonuses, flags and essences but no dice or description, and the dagger has the dice, stacking
// and description.
TEST_F(ObjectKindTest, RecordTakesEveryLine) {
    ASSERT_EQ(parse_fixture(fixture_text("object"), &header), 0);
    const object_kind& ring = k(2);
    EXPECT_EQ(name_of(ring.name), "& Ring~ of Protection");
    EXPECT_EQ(ring.text, 0u);
    EXPECT_EQ(ring.default_char, '=');
    EXPECT_EQ(ring.default_attr, 0);
    EXPECT_EQ(ring.tval, 45);
    EXPECT_EQ(ring.sval, 11);
    EXPECT_EQ(ring.pval, 2);
    EXPECT_EQ(ring.level, 30);
    EXPECT_EQ(ring.activation, 7);
    EXPECT_EQ(ring.weight, 1);
    EXPECT_EQ(ring.cost, 500);
    EXPECT_EQ(ring.alloc_depth, (std::array<uint8_t, 3>{30, 60, 0}));
    EXPECT_EQ(ring.alloc_chance, (std::array<uint8_t, 3>{1, 1, 0}));
    EXPECT_EQ(ring.base_armor, 0);
    EXPECT_EQ(ring.dice_count, 0);
    EXPECT_EQ(ring.to_skill, -2);
    EXPECT_EQ(ring.to_deadliness, 3);
    EXPECT_EQ(ring.to_armor, 15);
    EXPECT_EQ(ring.pval_flags, 1u << 0 | 1u << 6);
    EXPECT_EQ(ring.flags1, 1u << 4);
    EXPECT_EQ(ring.flags2, 1u << 2);
    // Looked up by name here. The cache test checks the stored value as bit 14, so the table and
    // the file layout are tied together.
    EXPECT_EQ(ring.flags3, object_flag(object_flag3_names, "EASY_KNOW"));
    EXPECT_EQ(ring.xtra_flags, 1u << 2 | 1u << 15);
    EXPECT_EQ(ring.essence_type, (std::array<uint8_t, 4>{13, 17, 18, 12}));
    EXPECT_EQ(ring.essence_count, (std::array<uint8_t, 4>{10, 3, 4, 99}));

    const object_kind& dagger = k(1);
    EXPECT_EQ(text_of(dagger.text), "A short blade that balances well in the hand.");
    EXPECT_EQ(dagger.dice_count, 1);
    EXPECT_EQ(dagger.dice_sides, 4);
    EXPECT_EQ(dagger.stack_chance, 40);
    EXPECT_EQ(dagger.stack_dice_count, 2);
    EXPECT_EQ(dagger.stack_dice_sides, 3);
    EXPECT_EQ(dagger.default_attr, 9);  // Light Slate
    // 7500 does not fit a byte, which shows that pval keeps its wider range.
    EXPECT_EQ(k(7).pval, 7500);
    EXPECT_EQ(k(7).alloc_depth, (std::array<uint8_t, 3>{1, 0, 0}));
    EXPECT_EQ(k(5).name, 0u);
}

// ---------------------------------------------------------------------------
// Artifacts

class ArtifactTest : public ObjectDataTest {
protected:
    void SetUp() override {
        ObjectDataTest::SetUp();
        artifact_header_init(&header);
    }
    const artifact_record& a(int i) const { return rec<artifact_record>(i); }
};

// The "1:", "2:" and "3:" lines attach flags to one of three pvals, and that pval must be non-zero
// both when the flags are read and after any later "P:" line. So "1:STR" before "P:2" fails, and
// so does "P:0" after it. Once the values are set, the flag lines can come in any order.
TEST_F(ArtifactTest, LinesGiveTheirCodes) {
    const line_case cases[] = {
        {"N:1:x\nI:39:4\nW:1:1:10:100\nC:0:1d1:0:0:0\nP:3\n1:LIGHT\n", 0},
        {"I:39:4\n", edit_err_missing_record},
        {"N:1:x\n1:STR\nP:2\n", edit_err_pval1_zero},
        {"N:1:x\nP:2\n2:STR\n", edit_err_pval2_zero},
        {"N:1:x\nP:2:3\n3:STR\n", edit_err_pval3_zero},
        {"N:1:x\nP:2:3:4\n3:STR\n2:DEX\n1:CON\n", 0},
        {"N:1:x\nP:\n", edit_err_parse},
        {"N:1:x\nP:2:70000\n", edit_err_bounds},
        // Flags set on a pval that a later "P:" line zeroes.
        {"N:1:x\nP:2\n1:STR\nP:0\n", edit_err_pval1_zero},
        {"N:1:x\nP:2\n1:SUST_STR\n", edit_err_flag},
        {"N:1:x\nF:STR\n", edit_err_flag},  // pval names are not flag-set names here
        {"N:1:x\nX:SHINY\n", edit_err_flag},
        {"N:1:x\nI:39\n", edit_err_parse},
        {"N:1:x\nW:1:1:10\n", edit_err_parse},
        {"N:1:x\nW:1:1:10:100:0\n", edit_err_bounds},
        {"N:1:x\nW:1:1:10:100:100\n", edit_err_bounds},
        {"N:1:x\nC:0:1d1:0:0\n", edit_err_parse},
        {"N:1:x\nC:0:1d1:0:0:0:256\n", edit_err_bounds},
        {"N:1:x\nG:|:w\n", edit_err_directive},
        {"N:1:x\nM:40:2d3\n", edit_err_directive},
        // The records from 210 up belong to the random artifacts.
        {"N:209:x\n", 0},
        {"N:210:x\n", edit_err_too_many_entries},
        {"N:256:x\n", edit_err_too_many_entries},
    };
    for (const line_case& c : cases) EXPECT_EQ(parse(c.lines), c.code) << c.lines;
}

// Covers fields that may be left out. The second "C:" line of the first artifact replaces the
// armor with 1 but has no last number, so the activation of 12 from the line before it stays. The
// fifth number of "W:" is the quantity: 20 when given, 1 when absent.
TEST_F(ArtifactTest, OptionalFieldsAndIgnoreBits) {
    ASSERT_EQ(parse("N:1:one\nC:0:1d1:0:0:0:12\nC:1:2d2:0:0:0\nW:1:2:3:4\n"
                    "N:2:two\nW:1:2:3:4:20\nP:5:6\nF:XXX1 IM_ACID IGNORE_FIRE HEAVY_CURSE\n"
                    "N:3:three\n"),
              0);
    // Six fields leave the activation as it was; four leave one item.
    EXPECT_EQ(a(1).activation, 12);
    EXPECT_EQ(a(1).base_armor, 1);
    EXPECT_EQ(a(1).quantity, 1);
    EXPECT_EQ(a(2).quantity, 20);
    EXPECT_EQ(a(2).pval1, 5);
    EXPECT_EQ(a(2).pval2, 6);
    EXPECT_EQ(a(2).pval3, 0);
    EXPECT_EQ(a(2).flags1, 1u << 6);
    // The ignore flags are added to each artifact the text names. Writing IGNORE_FIRE out changes
    // nothing more, and bit 0 comes from IM_ACID. Record 4, which has no "N:" line, must stay
    // without them.
    EXPECT_EQ(a(2).flags2, ARTIFACT_IGNORE_FLAGS | 1u << 0);
    EXPECT_EQ(a(2).flags3, 1u << 30);
    // A name alone still makes a whole artifact.
    EXPECT_EQ(a(3).flags2, ARTIFACT_IGNORE_FLAGS);
    EXPECT_EQ(a(3).quantity, 1);
    EXPECT_EQ(a(4).flags2, 0u);

    shown().clear();
    EXPECT_EQ(parse("N:1:x\nP:1\n1:SHINY\n"), edit_err_flag);
    EXPECT_EQ(parse("N:1:x\nF:SHINY\n"), edit_err_flag);
    EXPECT_EQ(parse("N:1:x\nX:SHINY\n"), edit_err_flag);
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown()[0], "Unknown artifact pval flag 'SHINY'.");
    EXPECT_EQ(shown()[1], "Unknown artifact flag 'SHINY'.");
    EXPECT_EQ(shown()[2], "Unknown artifact xtra flag 'SHINY'.");
}

// Artifact names have 16-bit offsets: a name that would start beyond them is
// refused, where the 32-bit offsets of the object kinds go on.
TEST_F(ArtifactTest, NamesStopAtTheEndOfTheirOffsets) {
    // Room for all the text, so the name buffer is not what runs out: 100 names of 700 characters
    // plus a terminator take 70100 bytes. The object limit is raised because the second half of
    // the test parses 100 kinds.
    size_limits.name_bytes = 100000;
    size_limits.object_kinds = 200;
    const std::string long_name(700, 'n');
    std::string text;
    for (int i = 1; i <= 100; i++) text += "N:" + std::to_string(i) + ":" + long_name + "\n";

    // Initialised again, since SetUp did it under the old limits.
    artifact_header_init(&header);
    EXPECT_EQ(parse(text), edit_err_memory);
    // The refused record is the first whose name would start past 65535.
    const int refused = edit_file_record;
    // Record 94 starts at 1 + 93 x 701 = 65194, which fits 16 bits, and record 95 would start at
    // 65895, which does not. Only the start has to fit: name 94 ends past 65535 and is still read
    // back whole.
    EXPECT_EQ(refused, 95);  // record i starts at 1 + (i - 1) x 701
    EXPECT_EQ(a(refused).name, 0);
    EXPECT_EQ(name_of(a(refused - 1).name), long_name);

    // The header changes from artifacts to object kinds here, so the artifact buffers are released
    // before the new initialisation.
    data_file_free(&header);
    object_header_init(&header);
    ASSERT_EQ(parse(text), 0);
    // The last name starts at 1 + 99 x 701 = 69400, so this parse really does go past the 16-bit
    // range.
    EXPECT_GT(rec<object_kind>(100).name, uint32_t{UINT16_MAX});
    EXPECT_EQ(name_of(rec<object_kind>(100).name), long_name);
}

// ---------------------------------------------------------------------------
// Ego items

class EgoItemTest : public ObjectDataTest {
protected:
    void SetUp() override {
        ObjectDataTest::SetUp();
        ego_item_header_init(&header);
    }
    const ego_kind& e(int i) const { return rec<ego_kind>(i); }
};

// Levels 0 to 127 index the allocation table, so 128 is refused although a byte could hold it. A
// record takes up to three "T:" lines, and the count starts again at each "N:". There are two
// pvals, which makes "3:" an unknown directive. A "P:" line with one value sets the second to
// zero, so "P:2" after "2:STR" leaves flags on an empty pval and fails.
TEST_F(EgoItemTest, LinesGiveTheirCodes) {
    const line_case cases[] = {
        {"N:1:x\nW:10:2:12:500\nC:0:0:10\nT:30:0:99\nP:2\n1:STR\n", 0},
        {"W:10:2:12:500\n", edit_err_missing_record},
        // The allocation table by depth has 128 levels.
        {"N:1:x\nW:127:2:12:500\n", 0},
        {"N:1:x\nW:128:2:12:500\n", edit_err_bounds},
        {"N:1:x\nW:-1:2:12:500\n", edit_err_bounds},
        {"N:1:x\nW:10:2:12\n", edit_err_parse},
        {"N:1:x\nC:0:0\n", edit_err_parse},
        {"N:1:x\nC:0:0:0:300\n", edit_err_bounds},
        {"N:1:x\nT:30:0\n", edit_err_parse},
        {"N:1:x\nT:30:0:256\n", edit_err_bounds},
        {"N:1:x\nT:30:0:9\nT:31:0:9\nT:32:0:9\n", 0},
        {"N:1:x\nT:30:0:9\nT:31:0:9\nT:32:0:9\nT:33:0:9\n", edit_err_parse},
        // A new record counts its own "T:" lines.
        {"N:1:x\nT:30:0:9\nT:31:0:9\nT:32:0:9\nN:2:y\nT:30:0:9\nT:31:0:9\nT:32:0:9\n", 0},
        {"N:1:x\n1:STR\n", edit_err_pval1_zero},
        {"N:1:x\nP:2\n2:STR\n", edit_err_pval2_zero},
        {"N:1:x\nP:2:1\n3:STR\n", edit_err_directive},
        {"N:1:x\nP:2:1\n2:STR\nP:2\n", edit_err_pval2_zero},
        {"N:1:x\nF:STR\n", edit_err_flag},
        {"N:1:x\nG:|:w\n", edit_err_directive},
        {"N:16:x\n", edit_err_too_many_entries},
    };
    for (const line_case& c : cases) EXPECT_EQ(parse(c.lines), c.code) << c.lines;

    shown().clear();
    EXPECT_EQ(parse("N:1:x\nP:1\n1:SHINY\n"), edit_err_flag);
    EXPECT_EQ(parse("N:1:x\nF:SHINY\n"), edit_err_flag);
    EXPECT_EQ(parse("N:1:x\nX:SHINY\n"), edit_err_flag);
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown()[0], "Unknown ego-item pval flag 'SHINY'.");
    EXPECT_EQ(shown()[1], "Unknown ego-item flag 'SHINY'.");
    EXPECT_EQ(shown()[2], "Unknown ego-item xtra flag 'SHINY'.");
}

// Ego item 4 covers the top level, a negative second pval and a single "T:" line, while item 1
// fills all three type slots.
TEST_F(EgoItemTest, RecordTakesEveryLine) {
    ASSERT_EQ(parse_fixture(fixture_text("ego_item"), &header), 0);
    const ego_kind& d = e(4);
    EXPECT_EQ(name_of(d.name), "(Defender)");
    EXPECT_EQ(d.level, 127);
    EXPECT_EQ(d.rarity, 10);
    EXPECT_EQ(d.rating, 30);
    EXPECT_EQ(d.cost, 15000);
    EXPECT_EQ(d.max_to_skill, 12);
    EXPECT_EQ(d.max_to_deadliness, 10);
    EXPECT_EQ(d.max_to_armor, 8);
    EXPECT_EQ(d.activation, 40);
    EXPECT_EQ(d.tval, (std::array<uint8_t, 3>{23, 0, 0}));
    EXPECT_EQ(d.max_sval, (std::array<uint8_t, 3>{99, 0, 0}));
    EXPECT_EQ(d.pval1, 4);
    EXPECT_EQ(d.pval2, -3);
    EXPECT_EQ(d.pval1_flags, 1u << 8 | 1u << 12);
    EXPECT_EQ(d.pval2_flags, 1u << 10);
    EXPECT_EQ(d.flags1, 1u << 0);
    EXPECT_EQ(d.flags3, 1u << 6 | 1u << 5 | 1u << 3);
    EXPECT_EQ(d.xtra_flags, 1u << 1 | 1u << 0);
    const ego_kind& r = e(1);
    // The three arrays are read by a common index: slot 1 stands for type 34 with sub-types 1 to
    // 5. Item 4 above shows that unused slots stay zero.
    EXPECT_EQ(r.tval, (std::array<uint8_t, 3>{30, 34, 36}));
    EXPECT_EQ(r.min_sval, (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(r.max_sval, (std::array<uint8_t, 3>{99, 5, 255}));
    EXPECT_EQ(r.activation, 0);
    EXPECT_EQ(r.flags2, 1u << 6 | 1u << 30);
    EXPECT_EQ(text_of(r.text), "It keeps the flames away.");
}

// ---------------------------------------------------------------------------
// Flavors

class FlavorTest : public ObjectDataTest {
protected:
    void SetUp() override {
        ObjectDataTest::SetUp();
        flavor_header_init(&header);
    }
    const flavor_record& f(int i) const { return rec<flavor_record>(i); }
};

// The "N:" line of a flavor carries its type, then an optional sub-type and level. Without a
// sub-type the result is 254, and -1 gives 254 too, not the 255 that a plain conversion to a byte
// would give. 255 itself is accepted as a separate value. In "70:x:5" reading stops at the x, so
// the 5 is not taken as a level.
TEST_F(FlavorTest, RecordLinesGiveTypeSubTypeAndLevel) {
    struct flavor_case {
        const char* line;
        int code;
        int tval, sval, level;
    };
    const flavor_case cases[] = {
        {"N:12:75", 0, 75, 254, 0},
        {"N:12:40:3", 0, 40, 3, 0},
        {"N:12:40:3:20", 0, 40, 3, 20},
        {"N:12:45:255:7", 0, 45, 255, 7},
        {"N:12:70:-1:5", 0, 70, 254, 5},
        {"N:12:70:x:5", 0, 70, 254, 0},  // the numbers end at the first that is not one
        {"N:12", edit_err_parse, 0, 0, 0},
        {"N:12:", edit_err_parse, 0, 0, 0},
        {"N:12:256", edit_err_bounds, 0, 0, 0},
        {"N:12:40:256", edit_err_bounds, 0, 0, 0},
        {"N:12:40:3:256", edit_err_bounds, 0, 0, 0},
        {"N:16:40", edit_err_too_many_entries, 0, 0, 0},
    };
    for (const flavor_case& c : cases) {
        ASSERT_EQ(parse(std::string(c.line) + "\n"), c.code) << c.line;
        // A refused line has no expected record, so the zeros in those rows are not compared.
        if (c.code) continue;
        EXPECT_EQ(f(12).tval, c.tval) << c.line;
        EXPECT_EQ(f(12).sval, c.sval) << c.line;
        EXPECT_EQ(f(12).level, c.level) << c.line;
    }
}

// Flavor numbers have to rise strictly, so repeating 3 is refused just like going back to 2. An
// empty "D:" line is an error here.
TEST_F(FlavorTest, LinesGiveTheirCodes) {
    const line_case cases[] = {
        {"N:1:40\nG:\":d\nD:Opal\nD: White\n", 0},
        {"D:Opal\n", edit_err_missing_record},
        {"N:1:40\nD:\n", edit_err_parse},
        {"N:1:40\nG:\":q\n", edit_err_color},
        {"N:1:40\nG:\"\n", edit_err_parse},
        {"N:1:40\nI:1:2:3\n", edit_err_directive},
        {"N:3:40\nN:2:40\n", edit_err_non_sequential},
        {"N:3:40\nN:3:40\n", edit_err_non_sequential},
    };
    for (const line_case& c : cases) EXPECT_EQ(parse(c.lines), c.code) << c.lines;
    // Successive "D:" lines are joined with nothing between them. The space in "Opal White" is the
    // one that leads the second line, so it must survive parsing.
    ASSERT_EQ(parse("N:1:40\nD:Opal\nD: White\n"), 0);
    EXPECT_EQ(text_of(f(1).text), "Opal White");
}

// ---------------------------------------------------------------------------
// The caches

// Compares every field of two records of the same type.
void expect_same(const object_kind& x, const object_kind& y, int i) {
    SCOPED_TRACE("object kind " + std::to_string(i));
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.text, y.text);
    EXPECT_EQ(x.tval, y.tval);
    EXPECT_EQ(x.sval, y.sval);
    EXPECT_EQ(x.pval, y.pval);
    EXPECT_EQ(x.pval_flags, y.pval_flags);
    EXPECT_EQ(x.to_skill, y.to_skill);
    EXPECT_EQ(x.to_deadliness, y.to_deadliness);
    EXPECT_EQ(x.to_armor, y.to_armor);
    EXPECT_EQ(x.base_armor, y.base_armor);
    EXPECT_EQ(x.dice_count, y.dice_count);
    EXPECT_EQ(x.dice_sides, y.dice_sides);
    EXPECT_EQ(x.weight, y.weight);
    EXPECT_EQ(x.cost, y.cost);
    EXPECT_EQ(x.flags1, y.flags1);
    EXPECT_EQ(x.flags2, y.flags2);
    EXPECT_EQ(x.flags3, y.flags3);
    EXPECT_EQ(x.level, y.level);
    EXPECT_EQ(x.alloc_depth, y.alloc_depth);
    EXPECT_EQ(x.alloc_chance, y.alloc_chance);
    EXPECT_EQ(x.stack_chance, y.stack_chance);
    EXPECT_EQ(x.stack_dice_count, y.stack_dice_count);
    EXPECT_EQ(x.stack_dice_sides, y.stack_dice_sides);
    EXPECT_EQ(x.essence_type, y.essence_type);
    EXPECT_EQ(x.essence_count, y.essence_count);
    EXPECT_EQ(x.activation, y.activation);
    EXPECT_EQ(x.default_attr, y.default_attr);
    EXPECT_EQ(x.default_char, y.default_char);
    EXPECT_EQ(x.attr, y.attr);
    EXPECT_EQ(x.char_, y.char_);
    EXPECT_EQ(x.flavor, y.flavor);
    EXPECT_EQ(x.xtra_flags, y.xtra_flags);
    EXPECT_EQ(x.memory, y.memory);
}

// Each of the three pvals is compared together with its own flags, so a cache that swaps two pairs
// does not pass when they differ.
void expect_same(const artifact_record& x, const artifact_record& y, int i) {
    SCOPED_TRACE("artifact " + std::to_string(i));
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.text, y.text);
    EXPECT_EQ(x.level, y.level);
    EXPECT_EQ(x.rarity, y.rarity);
    EXPECT_EQ(x.tval, y.tval);
    EXPECT_EQ(x.sval, y.sval);
    EXPECT_EQ(x.to_skill, y.to_skill);
    EXPECT_EQ(x.to_deadliness, y.to_deadliness);
    EXPECT_EQ(x.to_armor, y.to_armor);
    EXPECT_EQ(x.base_armor, y.base_armor);
    EXPECT_EQ(x.dice_count, y.dice_count);
    EXPECT_EQ(x.dice_sides, y.dice_sides);
    EXPECT_EQ(x.weight, y.weight);
    EXPECT_EQ(x.cost, y.cost);
    EXPECT_EQ(x.pval1, y.pval1);
    EXPECT_EQ(x.pval1_flags, y.pval1_flags);
    EXPECT_EQ(x.pval2, y.pval2);
    EXPECT_EQ(x.pval2_flags, y.pval2_flags);
    EXPECT_EQ(x.pval3, y.pval3);
    EXPECT_EQ(x.pval3_flags, y.pval3_flags);
    EXPECT_EQ(x.flags1, y.flags1);
    EXPECT_EQ(x.flags2, y.flags2);
    EXPECT_EQ(x.flags3, y.flags3);
    EXPECT_EQ(x.xtra_flags, y.xtra_flags);
    EXPECT_EQ(x.created, y.created);
    EXPECT_EQ(x.quantity, y.quantity);
    EXPECT_EQ(x.activation, y.activation);
    EXPECT_EQ(x.item_set, y.item_set);
    EXPECT_EQ(x.set_bonus_on, y.set_bonus_on);
}

// The type and sub-type ranges are arrays, and == compares all three slots of each, unused ones
// included.
void expect_same(const ego_kind& x, const ego_kind& y, int i) {
    SCOPED_TRACE("ego kind " + std::to_string(i));
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.text, y.text);
    EXPECT_EQ(x.level, y.level);
    EXPECT_EQ(x.rarity, y.rarity);
    EXPECT_EQ(x.rating, y.rating);
    EXPECT_EQ(x.cost, y.cost);
    EXPECT_EQ(x.max_to_skill, y.max_to_skill);
    EXPECT_EQ(x.max_to_deadliness, y.max_to_deadliness);
    EXPECT_EQ(x.max_to_armor, y.max_to_armor);
    EXPECT_EQ(x.activation, y.activation);
    EXPECT_EQ(x.tval, y.tval);
    EXPECT_EQ(x.min_sval, y.min_sval);
    EXPECT_EQ(x.max_sval, y.max_sval);
    EXPECT_EQ(x.pval1, y.pval1);
    EXPECT_EQ(x.pval1_flags, y.pval1_flags);
    EXPECT_EQ(x.pval2, y.pval2);
    EXPECT_EQ(x.pval2_flags, y.pval2_flags);
    EXPECT_EQ(x.flags1, y.flags1);
    EXPECT_EQ(x.flags2, y.flags2);
    EXPECT_EQ(x.flags3, y.flags3);
    EXPECT_EQ(x.xtra_flags, y.xtra_flags);
}

// Flavors have no name field, only a text offset, and their caller passes a null name buffer to
// match.
void expect_same(const flavor_record& x, const flavor_record& y, int i) {
    SCOPED_TRACE("flavor " + std::to_string(i));
    EXPECT_EQ(x.text, y.text);
    EXPECT_EQ(x.tval, y.tval);
    EXPECT_EQ(x.sval, y.sval);
    EXPECT_EQ(x.level, y.level);
    EXPECT_EQ(x.default_attr, y.default_attr);
    EXPECT_EQ(x.default_char, y.default_char);
    EXPECT_EQ(x.attr, y.attr);
    EXPECT_EQ(x.char_, y.char_);
}

// Every record and both buffers of a loaded list equal the parsed ones.
template <typename T>
void expect_list_matches(const data_file_header& parsed, const T* list, const char* names, const char* texts) {
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < parsed.record_count; i++) expect_same(*data_record_as<T>(parsed, i), list[i], i);
    // A file without names may have a null buffer, so the pointer matters only when there are
    // bytes to compare. The length comes from the parsed side.
    if (parsed.name_bytes) {
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(std::memcmp(parsed.names, names, parsed.name_bytes), 0);
    }
    if (parsed.text_bytes) {
        ASSERT_NE(texts, nullptr);
        EXPECT_EQ(std::memcmp(parsed.texts, texts, parsed.text_bytes), 0);
    }
}

// The parsed header is the reference for both loads. The first load works from the copied text and
// leaves a cache behind, and the second runs against spoiled text.
TEST_F(ObjectDataTest, ObjectKindsComeBackFromTheCache) {
    object_header_init(&header);
    ASSERT_EQ(parse_fixture(fixture_text("object"), &header), 0);
    copy_fixture("object");
    load_object_file();
    expect_list_matches(header, object_kind_list, object_kind_names, object_kind_text);
    spoil_text_keep_cache("object");
    load_object_file();
    expect_list_matches(header, object_kind_list, object_kind_names, object_kind_text);
    EXPECT_STREQ(object_kind_names + object_kind_list[1].name, "& Dagger~");

    const std::vector<uint8_t> raw = read_raw("object");
    // Blank records are stored too: the file holds all 32 slots allowed by the limit set in SetUp,
    // followed by the name and text bytes.
    ASSERT_EQ(raw.size(), DATA_FILE_HEADER_SIZE + 32u * OBJECT_KIND_RECORD_SIZE + header.name_bytes +
                              header.text_bytes);
    // Record 0 takes up a slot, so record i starts i whole records after the header. The offsets
    // added below are fixed by the file format and should not follow a change in the struct.
    const size_t r2 = DATA_FILE_HEADER_SIZE + 2 * OBJECT_KIND_RECORD_SIZE;
    EXPECT_EQ(raw_u32(raw, r2 + 0), object_kind_list[2].name);
    EXPECT_EQ(raw.at(r2 + 8), 45);
    EXPECT_EQ(raw_u16(raw, r2 + 10), 2);
    EXPECT_EQ(raw_u32(raw, r2 + 12), 1u << 0 | 1u << 6);
    EXPECT_EQ(raw_u16(raw, r2 + 16), 0xFFFE);  // to-hit -2
    EXPECT_EQ(raw_u16(raw, r2 + 20), 15);
    EXPECT_EQ(raw_u32(raw, r2 + 28), 500u);
    EXPECT_EQ(raw_u32(raw, r2 + 40), 1u << 14);
    EXPECT_EQ(raw.at(r2 + 44), 30);
    EXPECT_EQ(raw.at(r2 + 46), 60);
    EXPECT_EQ(raw.at(r2 + 48), 1);
    EXPECT_EQ(raw.at(r2 + 54), 13);
    EXPECT_EQ(raw.at(r2 + 61), 99);
    EXPECT_EQ(raw.at(r2 + 62), 7);
    EXPECT_EQ(raw.at(r2 + 64), '=');
    // The extra flags take two bytes, so bit 15 is the highest that fits. Testing it shows that
    // the top bit is kept.
    EXPECT_EQ(raw_u16(raw, r2 + 70), 1u << 2 | 1u << 15);

    // An essence of no known kind sends the loader back to the text.
    write_edit("object.txt", fixture_text("object"));
    std::vector<uint8_t> bad = raw;
    // The four essence types start at offset 54, so 57 is the last of them. The kind count is the
    // first number past the valid ones.
    bad[r2 + 57] = ESSENCE_KIND_COUNT;
    write_raw("object", bad);
    load_object_file();
    EXPECT_EQ(object_kind_list[2].essence_type[3], 12);
    // The rebuilt cache must equal the first one byte for byte, so writing the same text twice has
    // to give the same file.
    EXPECT_EQ(read_raw("object"), raw);
}

// Loading sets the hooks and freeing clears them, since the pointers they give lead into the
// loaded lists.
TEST_F(ObjectDataTest, LooksHooksReachTheLoadedRecords) {
    copy_fixture("object");
    copy_fixture("flavor");
    load_object_file();
    load_flavor_file();
    ASSERT_NE(object_kind_look_hook, nullptr);
    ASSERT_NE(flavor_look_hook, nullptr);
    // Addresses are compared, not values: writing through the hook must change the loaded record
    // itself.
    EXPECT_EQ(object_kind_look_hook(2).attr, &object_kind_list[2].attr);
    EXPECT_EQ(object_kind_look_hook(2).chr, &object_kind_list[2].char_);
    // Null pointers are the answer for a blank record, for record 0 and for 32, the first number
    // past the end of the list.
    EXPECT_EQ(object_kind_look_hook(3).attr, nullptr);  // no kind there
    EXPECT_EQ(object_kind_look_hook(0).attr, nullptr);
    EXPECT_EQ(object_kind_look_hook(32).attr, nullptr);
    EXPECT_EQ(flavor_look_hook(5).chr, &flavor_list[5].char_);
    EXPECT_EQ(flavor_look_hook(4).chr, nullptr);
    free_object_file();
    free_flavor_file();
    EXPECT_EQ(object_kind_look_hook, nullptr);
    EXPECT_EQ(flavor_look_hook, nullptr);
}

// Follows the same path as the object kinds, but looks closely at record 209, the last one the
// text may define.
TEST_F(ObjectDataTest, ArtifactsComeBackFromTheCache) {
    artifact_header_init(&header);
    ASSERT_EQ(parse_fixture(fixture_text("artifact"), &header), 0);
    copy_fixture("artifact");
    load_artifact_file();
    expect_list_matches(header, artifact_list, artifact_names, artifact_text);
    spoil_text_keep_cache("artifact");
    load_artifact_file();
    expect_list_matches(header, artifact_list, artifact_names, artifact_text);
    EXPECT_STREQ(artifact_text + artifact_list[1].text, "A small crystal phial filled with starlight.");
    EXPECT_EQ(artifact_list[209].pval3_flags, 1u << 22 | 1u << 21);

    const std::vector<uint8_t> raw = read_raw("artifact");
    // The offsets below hold the three pvals at 28, 36 and 44. The middle one is -2, which is
    // stored as 0x10000 - 2 = 0xFFFE.
    const size_t r = DATA_FILE_HEADER_SIZE + 209 * ARTIFACT_RECORD_SIZE;
    EXPECT_EQ(raw_u16(raw, r + 0), artifact_list[209].name);
    EXPECT_EQ(raw_u16(raw, r + 2), 0);
    EXPECT_EQ(raw.at(r + 8), 20);
    EXPECT_EQ(raw.at(r + 10), 17);
    EXPECT_EQ(raw_u16(raw, r + 14), 12);
    EXPECT_EQ(raw.at(r + 21), 9);
    EXPECT_EQ(raw_u32(raw, r + 24), 3000u);
    EXPECT_EQ(raw_u16(raw, r + 28), 1);
    EXPECT_EQ(raw_u16(raw, r + 36), 0xFFFE);
    EXPECT_EQ(raw_u16(raw, r + 44), 5);
    EXPECT_EQ(raw_u32(raw, r + 48), 1u << 22 | 1u << 21);
    // The ignore flags are stored with the record, so a load from the cache gets them without
    // parsing.
    EXPECT_EQ(raw_u32(raw, r + 56), ARTIFACT_IGNORE_FLAGS);
    EXPECT_EQ(raw.at(r + 67), 12);
    EXPECT_EQ(raw.at(DATA_FILE_HEADER_SIZE + ARTIFACT_RECORD_SIZE + 69), 12);  // the Phial's activation

    // A cache that puts a fixed artifact among the random ones is rebuilt.
    write_edit("artifact.txt", fixture_text("artifact"));
    std::vector<uint8_t> bad = raw;
    // Record 210 is given the name offset of 209 and a quantity of 1, so it looks like a real
    // artifact. Its position is what has to make the loader refuse the cache, and the list and
    // file must then come from the text again.
    const size_t r210 = DATA_FILE_HEADER_SIZE + 210 * ARTIFACT_RECORD_SIZE;
    bad[r210] = raw[r];
    bad[r210 + 1] = raw[r + 1];
    bad[r210 + 67] = 1;
    write_raw("artifact", bad);
    load_artifact_file();
    EXPECT_EQ(artifact_list[210].name, 0);
    EXPECT_EQ(read_raw("artifact"), raw);
}

// Uses ego item 4 for the byte checks because its level is the highest allowed and its second pval
// is negative.
TEST_F(ObjectDataTest, EgoItemsComeBackFromTheCache) {
    ego_item_header_init(&header);
    ASSERT_EQ(parse_fixture(fixture_text("ego_item"), &header), 0);
    copy_fixture("ego_item");
    load_ego_item_file();
    expect_list_matches(header, ego_item_list, ego_item_names, ego_item_text);
    spoil_text_keep_cache("ego_item");
    load_ego_item_file();
    expect_list_matches(header, ego_item_list, ego_item_names, ego_item_text);

    const std::vector<uint8_t> raw = read_raw("ego_item");
    const size_t r = DATA_FILE_HEADER_SIZE + 4 * EGO_KIND_RECORD_SIZE;
    EXPECT_EQ(raw.at(r + 8), 127);
    EXPECT_EQ(raw.at(r + 11), 0);
    EXPECT_EQ(raw_u32(raw, r + 12), 15000u);
    EXPECT_EQ(raw_u16(raw, r + 20), 8);
    EXPECT_EQ(raw.at(r + 22), 40);
    EXPECT_EQ(raw.at(r + 23), 23);
    EXPECT_EQ(raw.at(r + 29), 99);
    EXPECT_EQ(raw_u16(raw, r + 32), 4);
    EXPECT_EQ(raw_u32(raw, r + 36), 1u << 8 | 1u << 12);
    // The second pval is -3, so its 16 bits are 0x10000 - 3 = 0xFFFD.
    EXPECT_EQ(raw_u16(raw, r + 40), 0xFFFD);
    EXPECT_EQ(raw_u32(raw, r + 44), 1u << 10);
    EXPECT_EQ(raw_u32(raw, r + 56), 1u << 6 | 1u << 5 | 1u << 3);
    EXPECT_EQ(raw_u16(raw, r + 60), 3);

    // A level the allocation table cannot hold is refused in a cache too.
    write_edit("ego_item.txt", fixture_text("ego_item"));
    std::vector<uint8_t> bad = raw;
    // 128 fits the stored byte but is one past the last level. The cache reader therefore needs
    // its own range check, as it does not go through the "W:" line parser.
    bad[r + 8] = 128;
    write_raw("ego_item", bad);
    load_ego_item_file();
    EXPECT_EQ(ego_item_list[4].level, 127);
    EXPECT_EQ(read_raw("ego_item"), raw);
}

// The null name buffer passed below is accepted because flavors have no name bytes, which the
// stored header confirms at offset 16.
TEST_F(ObjectDataTest, FlavorsComeBackFromTheCache) {
    flavor_header_init(&header);
    ASSERT_EQ(parse_fixture(fixture_text("flavor"), &header), 0);
    copy_fixture("flavor");
    load_flavor_file();
    expect_list_matches(header, flavor_list, nullptr, flavor_text);
    spoil_text_keep_cache("flavor");
    load_flavor_file();
    expect_list_matches(header, flavor_list, nullptr, flavor_text);
    EXPECT_STREQ(flavor_text + flavor_list[2].text, "Ruby Red");
    EXPECT_EQ(flavor_list[6].sval, FLAVOR_SVAL_FREE);

    const std::vector<uint8_t> raw = read_raw("flavor");
    EXPECT_EQ(raw_u32(raw, 16), 0u);  // no names
    // Flavor 2 sits after two whole records. Its type, sub-type and level are at offsets 4 to 6,
    // and its default color and character at 8 and 9.
    const size_t r = DATA_FILE_HEADER_SIZE + 2 * FLAVOR_RECORD_SIZE;
    EXPECT_EQ(raw_u32(raw, r), flavor_list[2].text);
    EXPECT_EQ(raw.at(r + 4), 45);
    EXPECT_EQ(raw.at(r + 5), 3);
    EXPECT_EQ(raw.at(r + 6), 10);
    EXPECT_EQ(raw.at(r + 8), 12);
    EXPECT_EQ(raw.at(r + 9), '=');
}

}  // namespace
