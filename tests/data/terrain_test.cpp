/*
 * Parses terrain text into feature records and checks the codes, the stored fields and the flags a
 * feature takes over from the one it mimics. Most tests read into the fixture's own header, while
 * the cache test goes through load_terrain_file, which fills the global list and writes a raw
 * file. TearDown frees both results.
 */
#include "data/terrain.h"

#include <gtest/gtest.h>

#include <string>

#include "data_fixture.h"

namespace {

class TerrainTest : public data_dirs_test {
protected:
    data_file_header header;
    void SetUp() override {
        data_dirs_test::SetUp();
        set_fixture_limits(16);
        terrain_header_init(&header);
    }
    void TearDown() override {
        data_file_free(&header);
        free_terrain_file();
        data_dirs_test::TearDown();
    }
    const feature_type& f(int i) const { return *data_record_as<feature_type>(header, i); }
    // One header serves case after case, so a parse must not keep the index reached by the last
    // one: a second text opening with N:1 would then be out of sequence.
    int parse(const std::string& body) { return parse_fixture("V:1.0.0\n" + body, &header); }
};

TEST_F(TerrainTest, LinesGiveTheirCodes) {
    struct line_case {
        const char* lines;
        int code;
    };
    // M: and C: take a number that fits a byte, so 256 and 300 are out of bounds, while a missing
    // or unreadable number is a parse error.
    const line_case cases[] = {
        {"N:1:floor\nG:.:w\nC:5\nM:1\nF:TF_LOS | TF_FLOOR\nD:Flat.\n", 0},
        {"G:.:w\n", edit_err_missing_record},
        {"F:TF_LOS\n", edit_err_missing_record},
        {"N:1:floor\nG:.:q\n", edit_err_color},
        {"N:1:floor\nG:.\n", edit_err_parse},
        {"N:1:floor\nM:abc\n", edit_err_parse},
        {"N:1:floor\nM:256\n", edit_err_bounds},
        {"N:1:floor\nM:-1\n", edit_err_bounds},
        {"N:1:floor\nC:\n", edit_err_parse},
        {"N:1:floor\nC:300\n", edit_err_bounds},
        {"N:1:floor\nF:TF_LOS TF_BOGUS\n", edit_err_flag},
        {"N:1:floor\nQ:1\n", edit_err_directive},
        {"N:1:floor\n!:Check Terrain\n", edit_err_directive},
        {"N:1:floor\nN:1:again\n", edit_err_non_sequential},
        {"N:16:beyond\n", edit_err_too_many_entries},
    };
    for (const line_case& c : cases) EXPECT_EQ(parse(c.lines), c.code) << c.lines;
}

TEST_F(TerrainTest, RecordsTakeEveryField) {
    ASSERT_EQ(parse("N:3:lava pit\nG:~:R\nC:12\nF:TF_LOS|TF_PROJECT  XX32\nF:TF_NO_SCENT\n"
                    "D:Hot\nD: rock.\nN:5:plain\n"),
              0);
    EXPECT_STREQ(header.names + f(3).name, "lava pit");
    // D: lines are joined as they stand; the blank between the words comes from the start of the
    // second line.
    EXPECT_STREQ(header.texts + f(3).text, "Hot rock.");
    EXPECT_EQ(f(3).default_char, '~');
    EXPECT_EQ(f(3).default_attr, 12);  // Light Red
    EXPECT_EQ(f(3).priority, 12);
    // Both F: lines add to one set, split at bars or blanks, and XX32 names a flag by its place,
    // counted from 1, so it is bit 31.
    EXPECT_EQ(f(3).flags, TF_LOS | TF_PROJECT | TF_NO_SCENT | (1u << 31));
    // Without an "M:" line a feature mimics itself.
    EXPECT_EQ(f(3).mimic, 3);
    EXPECT_EQ(f(5).mimic, 5);
    // Index 4 was passed over, so its record stays zero; a name offset of 0 means no name.
    EXPECT_EQ(f(4).name, 0);
}

TEST_F(TerrainTest, UnknownFlagIsNamed) {
    EXPECT_EQ(parse("N:1:floor\nF:TF_FLOOR | TF_SHINY\n"), edit_err_flag);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], "Unknown feature_type flag 'TF_SHINY'.");
}

TEST_F(TerrainTest, VerifyPassAddsMimickedFlagsInIndexOrder) {
    // 2 mimics the later 3, which mimics the later 4; 6 mimics the earlier 3.
    ASSERT_EQ(parse("N:1:one\nF:TF_LOS\n"
                    "N:2:two\nM:3\nF:TF_PROJECT\n"
                    "N:3:three\nM:4\nF:TF_PASSABLE\n"
                    "N:4:four\nF:TF_WALL\n"
                    "N:6:six\nM:3\nF:TF_DOOR_ANY\n"
                    "!:Verify Terrain\n"),
              0);
    EXPECT_EQ(f(1).flags, TF_LOS);
    // 3 gave its own flags: its pass had not run yet.
    EXPECT_EQ(f(2).flags, TF_PROJECT | TF_PASSABLE);
    EXPECT_EQ(f(3).flags, TF_PASSABLE | TF_WALL);
    EXPECT_EQ(f(4).flags, TF_WALL);
    // 3 was finished before the pass reached 6, so 6 also gets TF_WALL, which came to 3 from 4.
    EXPECT_EQ(f(6).flags, TF_DOOR_ANY | TF_PASSABLE | TF_WALL);
    EXPECT_EQ(f(2).mimic, 3);
}

TEST_F(TerrainTest, WithoutVerifyLineFlagsStayOwn) {
    ASSERT_EQ(parse("N:1:wall\nF:TF_WALL\nN:2:door\nM:1\nF:TF_DOOR_ANY\n"), 0);
    EXPECT_EQ(f(2).flags, TF_DOOR_ANY);
}

TEST_F(TerrainTest, EveryMimicMustBeADefinedFeature) {
    struct mimic_case {
        const char* lines;
        int code;
    };
    // A target may be defined after the feature that names it, so the M: line itself checks the
    // number's form and byte range but not the target. M:200 therefore passes the line and fails
    // at verification.
    const mimic_case cases[] = {
        // Caught by the verification line itself...
        {"N:1:door\nM:9\n!:Verify Terrain\n", edit_err_feature_verify},
        // ...and at the end of the file without it.
        {"N:1:door\nM:9\n", edit_err_feature_verify},
        {"N:1:door\nM:200\n", edit_err_feature_verify},  // beyond the 16 features
        {"N:1:door\nM:0\n", edit_err_feature_verify},    // feature 0 is not defined here
        {"N:0:unknown\nN:1:door\nM:0\n", 0},
        // A feature defined after the verification line is still checked.
        {"N:1:wall\n!:Verify Terrain\nN:2:door\nM:7\n", edit_err_feature_verify},
        {"N:1:door\nM:2\nN:2:wall\n!:Verify Terrain\n", 0},
    };
    for (const mimic_case& c : cases) EXPECT_EQ(parse(c.lines), c.code) << c.lines;
}

TEST_F(TerrainTest, CacheHoldsTheRecordLayout) {
    write_edit("terrain.txt",
               "V:1.0.0\nN:1:floor\nG:.:w\nC:5\nF:TF_FLOOR\nD:Flat.\n"
               "N:2:hidden\nG:#:s\nM:1\nC:9\nF:TF_DOOR_ANY\n!:Verify Terrain\n");
    load_terrain_file();
    ASSERT_NE(feature_list, nullptr);
    EXPECT_STREQ(feature_names + feature_list[2].name, "hidden");
    EXPECT_STREQ(feature_texts + feature_list[1].text, "Flat.");
    EXPECT_EQ(feature_list[2].flags, TF_DOOR_ANY | TF_FLOOR);

    const std::vector<uint8_t> raw = read_raw("terrain");
    ASSERT_GE(raw.size(), DATA_FILE_HEADER_SIZE + 16u * FEATURE_RECORD_SIZE);
    EXPECT_EQ(raw_u16(raw, 4), 16);
    EXPECT_EQ(raw_u16(raw, 6), FEATURE_RECORD_SIZE);
    // Record 0 is stored even though it was never defined, so feature 2 starts two records past
    // the header.
    const size_t r2 = DATA_FILE_HEADER_SIZE + 2 * FEATURE_RECORD_SIZE;
    EXPECT_EQ(raw_u16(raw, r2 + 0), feature_list[2].name);
    EXPECT_EQ(raw_u16(raw, r2 + 2), 0);
    EXPECT_EQ(raw_u32(raw, r2 + 4), 0u);  // no text
    EXPECT_EQ(raw.at(r2 + 8), 1);         // mimic
    EXPECT_EQ(raw.at(r2 + 9), 9);         // priority
    EXPECT_EQ(raw_u32(raw, r2 + 12), TF_DOOR_ANY | TF_FLOOR);
    EXPECT_EQ(raw.at(r2 + 16), 2);        // Slate
    EXPECT_EQ(raw.at(r2 + 17), '#');

    // A cache whose mimic points at no feature is rebuilt from the text.
    std::vector<uint8_t> bad = raw;
    // 7 is a valid index below 16, so the range alone would let it through; it fails because no
    // such feature is defined.
    bad[r2 + 8] = 7;
    write_raw("terrain", bad);
    load_terrain_file();
    EXPECT_EQ(feature_list[2].mimic, 1);
    // The cache file is written again too, byte for byte as before, so the next load finds a good
    // one.
    EXPECT_EQ(read_raw("terrain"), raw);
}

}  // namespace
