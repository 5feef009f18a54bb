/*
 * Checks how limits text becomes a size_limits_record, which values are refused, and what the
 * binary cache holds. The parsing tests feed text through parse_fixture into the fixture's own
 * header and read it back with parsed(). The loading tests write limits.txt and call
 * load_limits_file, which fills the global size_limits and leaves a cache that can be read and
 * edited as raw bytes. Tests that need a complete, valid file start from the one shared text and
 * append or damage a single value.
 */
#include "data/limits.h"

#include <gtest/gtest.h>

#include <string>

#include "data_fixture.h"

namespace {

// Every value here differs from its neighbours in the cache, so two swapped fields would show up
// in the layout test.
const char* const sound_limits =
    "V:1.0.0\n"
    "M:T:524288\nM:N:65535\nM:F:93\nM:K:700\nM:A:256\nM:E:180\nM:R:800\n"
    "M:V:128\nM:Q:5\nM:X:128\nM:x:200\nM:O:1024\nM:M:300\nM:L:400\n";

class LimitsTest : public data_dirs_test {
protected:
    data_file_header header;
    void SetUp() override {
        data_dirs_test::SetUp();
        limits_header_init(&header);
    }
    void TearDown() override {
        data_file_free(&header);
        data_dirs_test::TearDown();
    }
    // Only meaningful after a parse into header; the cast relies on limits_header_init having set
    // the header up for this record type.
    const size_limits_record& parsed() const { return *static_cast<const size_limits_record*>(header.records); }
};

// The last argument is false here, and a lone M: line then gets code 0 although the other limits
// are never given. The range test leaves the argument out and does see limits refused.
TEST_F(LimitsTest, LinesGiveTheirCodes) {
    struct line_case {
        const char* line;
        int code;
    };
    const line_case cases[] = {
        {"M:O:400", 0},         {"M:Z:1", edit_err_directive}, {"M:K:abc", edit_err_parse},
        {"M:K:", edit_err_parse}, {"X:K:1", edit_err_directive}, {"M:K", edit_err_directive},
        {"M:KK:1", edit_err_directive}, {"M::1", edit_err_directive},
        // Values that would wrap in their 16- or 32-bit fields.
        {"M:O:65536", edit_err_bounds}, {"M:O:-1", edit_err_bounds}, {"M:T:-5", edit_err_bounds},
        {"M:O:65535", 0},       {"M:T:2000000000", 0},
    };
    for (const line_case& c : cases) {
        EXPECT_EQ(parse_fixture(std::string("V:1.0.0\n") + c.line + "\n", &header, false), c.code) << c.line;
    }
}

TEST_F(LimitsTest, EveryLetterSetsItsOwnField) {
    ASSERT_EQ(parse_fixture(sound_limits, &header), 0);
    const size_limits_record& l = parsed();
    EXPECT_EQ(l.text_bytes, 524288u);
    EXPECT_EQ(l.name_bytes, 65535u);
    EXPECT_EQ(l.features, 93);
    EXPECT_EQ(l.object_kinds, 700);
    EXPECT_EQ(l.artifacts, 256);
    EXPECT_EQ(l.ego_items, 180);
    EXPECT_EQ(l.monster_races, 800);
    EXPECT_EQ(l.vaults, 128);
    EXPECT_EQ(l.quests, 5);
    EXPECT_EQ(l.effects, 128);
    EXPECT_EQ(l.traps, 200);
    EXPECT_EQ(l.objects, 1024);
    EXPECT_EQ(l.monsters, 300);
    EXPECT_EQ(l.flavors, 400);
}

TEST_F(LimitsTest, RangesTheOtherRecordsNeedAreCheckedAtTheEnd) {
    struct range_case {
        const char* line;  // appended, so it overrides the sound value
        bool sound;
        const char* says;
    };
    // The cases come in pairs around each edge: 256 features pass and 257 fail, 769 races pass and
    // 768 fail. Text in says must appear in the message, so a refusal for another reason does not
    // count.
    const range_case cases[] = {
        {"M:F:256", true, nullptr},        {"M:F:257", false, "terrain features"},
        {"M:E:256", true, nullptr},        {"M:E:257", false, "ego items"},
        {"M:A:210", true, nullptr},        {"M:A:209", false, "Artifacts"},
        {"M:A:257", false, "Artifacts"},   {"M:X:256", true, nullptr},
        {"M:X:257", false, "lingering effects"}, {"M:R:769", true, nullptr},
        {"M:R:768", false, "monster races"}, {"M:M:800", true, nullptr},
        {"M:M:801", false, "must not exceed"},
        // Object slots, kinds and flavors are named by 16-bit signed indices.
        {"M:O:2", true, nullptr},          {"M:O:1", false, "Object slots (M:O)"},
        {"M:O:32767", true, nullptr},      {"M:O:32768", false, "Object slots (M:O)"},
        {"M:K:32767", true, nullptr},      {"M:K:32768", false, "object kinds (M:K)"},
        {"M:L:32767", true, nullptr},      {"M:L:65535", false, "flavors (M:L)"},
    };
    for (const range_case& c : cases) {
        // Messages pile up across parses, and each refused case expects exactly one, so the list
        // is emptied first.
        shown().clear();
        const int code = parse_fixture(std::string(sound_limits) + c.line + "\n", &header);
        if (c.sound) {
            EXPECT_EQ(code, 0) << c.line;
            EXPECT_EQ(size_limits_problem(parsed()), nullptr) << c.line;
        } else {
            EXPECT_EQ(code, edit_err_bounds) << c.line;
            ASSERT_EQ(shown().size(), 1u) << c.line;
            EXPECT_NE(shown()[0].find(c.says), std::string::npos) << shown()[0];
        }
    }
}

TEST_F(LimitsTest, CacheHoldsTheFieldsInTheirOrder) {
    write_edit("limits.txt", sound_limits);
    load_limits_file();
    EXPECT_EQ(size_limits.objects, 1024);
    EXPECT_EQ(size_limits.traps, 200);
    EXPECT_EQ(size_limits.text_bytes, 524288u);

    const std::vector<uint8_t> raw = read_raw("limits");
    ASSERT_EQ(raw.size(), DATA_FILE_HEADER_SIZE + LIMITS_RECORD_SIZE);
    const size_t r = DATA_FILE_HEADER_SIZE;
    EXPECT_EQ(raw_u16(raw, 4), 1);
    EXPECT_EQ(raw_u16(raw, 6), LIMITS_RECORD_SIZE);
    EXPECT_EQ(raw_u32(raw, r + 0), 524288u);
    EXPECT_EQ(raw_u32(raw, r + 4), 65535u);
    // The 16-bit fields follow the two 32-bit ones, so entry i lies at r + 8 + 2 * i, low byte
    // first. Objects is entry 9, at r + 26, which is where the edit below puts 0x03e7, or 999.
    const uint16_t narrow[] = {93, 700, 256, 180, 800, 128, 5, 128, 200, 1024, 300, 400};
    for (size_t i = 0; i < std::size(narrow); i++) EXPECT_EQ(raw_u16(raw, r + 8 + 2 * i), narrow[i]) << i;

    // A sound cache is used as it stands...
    std::vector<uint8_t> edited = raw;
    edited[r + 26] = 0xe7;  // objects 999
    edited[r + 27] = 0x03;
    write_raw("limits", edited);
    load_limits_file();
    EXPECT_EQ(size_limits.objects, 999);

    // ...but one whose limits break a bound is not trusted: the text wins.
    std::vector<uint8_t> bad = raw;
    bad[r + 8] = 0x2c;  // features 300
    bad[r + 9] = 0x01;
    write_raw("limits", bad);
    // The earlier loads already left 93 features in the global. Clearing it proves that the value
    // checked next comes from this load.
    size_limits = size_limits_record{};
    load_limits_file();
    EXPECT_EQ(size_limits.features, 93);
    EXPECT_EQ(read_raw("limits"), raw);
}

// EXPECT_EXIT matches its pattern against the child's stderr, so messages must go there to be
// seen.
void print_to_stderr(const char* text) { std::fprintf(stderr, "%s\n", text); }

// The appended M:F:300 overrides the valid 93. The load runs in a child process, so its exit with
// code 1 does not end the test run.
TEST_F(LimitsTest, BrokenBoundQuitsWithAClearMessage) {
    write_edit("limits.txt", std::string(sound_limits) + "M:F:300\n");
    data_file_message_hook = print_to_stderr;
    EXPECT_EXIT(load_limits_file(), ::testing::ExitedWithCode(1),
                "At most 256 terrain features \\(M:F\\) are allowed, not 300[.](.|\n)*Error in 'limits.txt' file");
}

}  // namespace
