/*
 * Parses vault text into plans with a size, depths and a map, and checks that the map fits the
 * size: row by row, at the end of the text and when a cache is loaded. Rows are joined into one
 * string, so height times width must equal the number of cells. vault_map_cells counts those
 * cells, packed runs included, and the cache test changes a byte of the raw file to force a
 * rebuild.
 */
#include "data/vaults.h"

#include <gtest/gtest.h>

#include <string>

#include "data_fixture.h"

namespace {

class VaultsTest : public data_dirs_test {
protected:
    data_file_header header;
    void SetUp() override {
        data_dirs_test::SetUp();
        // Eight plans make 7 the highest index, so N:8 is refused.
        set_fixture_limits(16, 8);
        vault_header_init(&header);
    }
    void TearDown() override {
        data_file_free(&header);
        free_vault_file();
        data_dirs_test::TearDown();
    }
    const vault_plan& v(int i) const { return *data_record_as<vault_plan>(header, i); }
    int parse(const std::string& body) { return parse_fixture("V:1.0.0\n" + body, &header); }
};

TEST_F(VaultsTest, LinesGiveTheirCodes) {
    struct line_case {
        const char* lines;
        int code;
    };
    // The numbers after X: are room type, rating, height, width, least and greatest depth.
    // X:7:1:2:3:1:0 thus asks for two D: rows of three cells; a height or width of 0 is out of
    // bounds.
    const line_case cases[] = {
        {"N:1:box\nX:7:1:2:3:1:0\nD:%%%\nD:%%%\n", 0},
        {"X:7:1:2:3:1:0\n", edit_err_missing_record},
        {"N:1:box\nX:7:1:2:3:1\n", edit_err_parse},
        {"N:1:box\nX:7:1:2:x:1:0\n", edit_err_parse},
        {"N:1:box\nX:7:1:2:300:1:0\n", edit_err_bounds},
        {"N:1:box\nX:7:-1:2:3:1:0\n", edit_err_bounds},
        {"N:1:box\nX:7:1:0:3:1:0\n", edit_err_bounds},
        {"N:1:box\nX:7:1:2:0:1:0\n", edit_err_bounds},
        {"N:1:box\nQ:1\n", edit_err_directive},
        {"N:8:box\n", edit_err_too_many_entries},
        // Rows are held to the size while the file is read...
        {"N:1:box\nX:7:1:2:3:1:0\nD:%%%%\n", edit_err_vault_size},
        {"N:1:box\nX:7:1:2:3:1:0\nD:%%\n", edit_err_vault_size},
        {"N:1:box\nX:7:1:2:3:1:0\nD:%%%\nD:%%%\nD:%%%\n", edit_err_vault_size},
        {"N:1:box\nD:%%%\n", edit_err_vault_size},
        // ...and a map left short is caught at the end of the file.
        {"N:1:box\nX:7:1:2:3:1:0\nD:%%%\n", edit_err_vault_size},
        {"N:1:box\nX:7:1:2:3:1:0\n", edit_err_vault_size},
        {"N:1:box\nX:7:1:2:3:1:0\nD:%%%\nN:2:next\nX:8:1:1:1:1:0\nD:#\n", edit_err_vault_size},
        // A record with neither size nor map is never used; it may stay.
        {"N:1:placeholder\n", 0},
    };
    for (const line_case& c : cases) EXPECT_EQ(parse(c.lines), c.code) << c.lines;
}

TEST_F(VaultsTest, RecordsTakeEveryField) {
    ASSERT_EQ(parse("N:2:cell\nX:8:15:3:4:5:0\nD:%%%%\nD:%.$%\nD:%%%%\n"
                    "N:3:deep cell\nX:9:40:1:2:20:60\nD:XX\n"),
              0);
    EXPECT_STREQ(header.names + v(2).name, "cell");
    EXPECT_STREQ(header.texts + v(2).map, "%%%%%.$%%%%%");
    EXPECT_EQ(v(2).room_type, 8);
    EXPECT_EQ(v(2).rating, 15);
    EXPECT_EQ(v(2).height, 3);
    EXPECT_EQ(v(2).width, 4);
    EXPECT_EQ(v(2).min_depth, 5);
    EXPECT_EQ(v(2).max_depth, 128);  // 0 in the file
    EXPECT_EQ(v(3).max_depth, 60);
}

TEST(VaultMap, RunsCountTheirCopies) {
    struct cells_case {
        const char* map;
        long cells;
    };
    // A byte from 0x80 up starts a run: the amount above 0x80 is the count and the next byte is
    // the cell. \x83#. gives 3 + 1 = 4 and \x80#% gives 0 + 1 = 1. In \x82\x83 the second byte is
    // the cell, whatever its value, so the result is 2; a run with no cell after it gives -1.
    const cells_case cases[] = {
        {"", 0},           {"%.%", 3},        {"\x83#.", 4},     {"\x80#%", 1},
        {"ab\x85", -1},    {"\x82\x83", 2},   {nullptr, 0},
    };
    for (const cells_case& c : cases) EXPECT_EQ(vault_map_cells(c.map), c.cells) << (c.map ? c.map : "null");
}

TEST_F(VaultsTest, CacheHoldsTheRecordLayout) {
    write_edit("vault.txt", "V:1.0.0\nN:1:cell\nX:7:3:2:3:4:0\nD:%.%\nD:%%%\n");
    load_vault_file();
    ASSERT_NE(vault_list, nullptr);
    EXPECT_STREQ(vault_names + vault_list[1].name, "cell");
    EXPECT_STREQ(vault_texts + vault_list[1].map, "%.%%%%");
    EXPECT_EQ(vault_list[1].max_depth, 128);

    const std::vector<uint8_t> raw = read_raw("vault");
    const size_t r1 = DATA_FILE_HEADER_SIZE + VAULT_RECORD_SIZE;
    ASSERT_GE(raw.size(), DATA_FILE_HEADER_SIZE + 8u * VAULT_RECORD_SIZE);
    EXPECT_EQ(raw_u16(raw, 6), VAULT_RECORD_SIZE);
    EXPECT_EQ(raw_u16(raw, r1 + 0), vault_list[1].name);
    EXPECT_EQ(raw_u32(raw, r1 + 4), vault_list[1].map);
    // From offset 8 come the type, rating, height, width and the two depths, one byte each, then
    // two zero bytes.
    const uint8_t bytes[] = {7, 3, 2, 3, 4, 128, 0, 0};
    for (size_t i = 0; i < std::size(bytes); i++) EXPECT_EQ(raw.at(r1 + 8 + i), bytes[i]) << i;

    // A cache whose map does not match its size is rebuilt from the text.
    std::vector<uint8_t> bad = raw;
    // Nine rows of three would need 27 cells, but the map has 6.
    bad[r1 + 10] = 9;  // height
    write_raw("vault", bad);
    load_vault_file();
    EXPECT_EQ(vault_list[1].height, 2);
    EXPECT_EQ(read_raw("vault"), raw);
}

}  // namespace
