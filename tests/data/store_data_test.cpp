/*
 * Feeds small store files to the parser and checks the tables it fills, the code it returns and
 * the line it reports. The fixture writes store.txt into the edit directory and calls
 * parse_store_file, which leaves its results in globals. Those globals outlive a test, so TearDown
 * parses once more with the file gone to clear them. The section lookup works on whatever the last
 * parse left in the stock table, so a parse has to come before it.
 */
#include "data/store_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data_fixture.h"

namespace {

class StoreDataTest : public data_dirs_test {
protected:
    // The limit on object kinds is set after the fixture limits so that 300 is the value in force.
    // The stock cases lean on it: kind 299 is accepted and kind 300 is out of bounds.
    void SetUp() override {
        data_dirs_test::SetUp();
        set_fixture_limits();
        size_limits.object_kinds = 300;
    }
    void TearDown() override {
        // Leaves the tables clear for whatever runs next.
        std::filesystem::remove(edit_dir + "/store.txt");
        // A parse without a file succeeds and leaves the tables empty, so this call is what clears
        // them. It depends on the removal above: with the file still there, the test's last text
        // would be read in again.
        parse_store_file();
        data_dirs_test::TearDown();
    }
    int parse_text(const std::string& text) {
        write_edit("store.txt", text);
        return parse_store_file();
    }
    int parse(const std::string& body) { return parse_text("V:1.0.0\n" + body); }
    // Overwriting lets this follow a parse_text in the same test; without that option copy_file
    // fails when store.txt already exists.
    int parse_fixture_file() {
        std::filesystem::copy_file(QUELMIRE_SOURCE_DIR "/tests/fixtures/data/store.txt", edit_dir + "/store.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        return parse_store_file();
    }
    // Clear means 0 in the fields looked at, except for the difficulty, which goes back to a
    // nonzero default. A stock table holding nothing but a marker is not clear, because a marker
    // has kind -1.
    static bool tables_clear() {
        for (const auto& row : store_owners) {
            for (const store_owner& o : row) {
                if (o.name[0] || o.max_purse || o.greed || o.min_greed || o.haggle_step || o.patience || o.race)
                    return false;
            }
        }
        for (const store_stock_entry& e : store_stock_table) {
            if (e.kind_index || e.chance || e.quantity) return false;
        }
        for (const auto& row : store_sells_tvals) {
            for (uint8_t t : row) {
                if (t) return false;
            }
        }
        for (const auto& row : store_race_price_adjust) {
            for (uint8_t a : row) {
                if (a) return false;
            }
        }
        return bargain_difficulty == DEFAULT_BARGAIN_DIFFICULTY;
    }
};

void expect_owner(const store_owner& o, const char* name, int purse, int greed, int min_greed, int step,
                  int patience, int race) {
    EXPECT_STREQ(o.name, name);
    EXPECT_EQ(o.max_purse, purse) << name;
    EXPECT_EQ(o.greed, greed) << name;
    EXPECT_EQ(o.min_greed, min_greed) << name;
    EXPECT_EQ(o.haggle_step, step) << name;
    EXPECT_EQ(o.patience, patience) << name;
    EXPECT_EQ(o.race, race) << name;
}

TEST_F(StoreDataTest, FixtureFillsEveryTable) {
    ASSERT_EQ(parse_fixture_file(), 0);
    EXPECT_EQ(bargain_difficulty, 112);

    expect_owner(store_owners[0][0], "Tamsin the Cheerful", 5000, 170, 108, 5, 15, 2);
    expect_owner(store_owners[0][1], "Orrick the Timid", 10000, 175, 108, 4, 20, 0);
    expect_owner(store_owners[0][2], "Bramwell the Stout", 15000, 170, 107, 5, 15, 6);
    expect_owner(store_owners[0][3], "", 0, 0, 0, 0, 0, 0);
    expect_owner(store_owners[3][1], "Ysolde the Steadfast", 10000, 185, 110, 5, 23, 8);
    expect_owner(store_owners[1][0], "", 0, 0, 0, 0, 0, 0);

    struct stock_row {
        int kind, chance, quantity;
    };
    // An entry of kind -1 is a marker, and its chance field holds a store number instead of a
    // chance. The marker for store 3 is at index 3, so the entries at 4 to 6 are its stock, up to
    // the next marker at 7.
    const stock_row stock[] = {{-1, 0, 0},   {21, 100, 5}, {22, 50, 2}, {-1, 3, 0},  {108, 75, 1},
                               {109, 25, 3}, {110, 10, 1}, {-1, 6, 0},  {240, 100, 1}, {-1, 255, 0}};
    for (size_t i = 0; i < std::size(stock); i++) {
        EXPECT_EQ(store_stock_table[i].kind_index, stock[i].kind) << i;
        EXPECT_EQ(store_stock_table[i].chance, stock[i].chance) << i;
        EXPECT_EQ(store_stock_table[i].quantity, stock[i].quantity) << i;
    }
    // The unused tail of the table keeps kind 0, which is neither a marker nor an accepted kind,
    // as D:0,50,1 is refused.
    EXPECT_EQ(store_stock_table[std::size(stock)].kind_index, 0);

    const std::array<uint8_t, STORE_SOLD_TYPES> general = {80, 39, 77, 3, 16, 17, 18, 20, 35, 2};
    EXPECT_EQ(store_sells_tvals[0], general);
    EXPECT_EQ(store_sells_tvals[1], (std::array<uint8_t, STORE_SOLD_TYPES>{}));
    // A number item holds its place as 0; the blank before a comma is no part of the name.
    const std::array<uint8_t, STORE_SOLD_TYPES> temple = {21, 22, 70, 75, 0, 26};
    EXPECT_EQ(store_sells_tvals[3], temple);

    const std::array<uint8_t, STORE_OWNER_RACES> humans = {100, 120, 105, 110, 110, 120, 125, 100, 115, 125, 110};
    EXPECT_EQ(store_race_price_adjust[0], humans);
    EXPECT_EQ(store_race_price_adjust[1][8], 95);
    EXPECT_EQ(store_race_price_adjust[2], (std::array<uint8_t, STORE_OWNER_RACES>{}));
}

TEST_F(StoreDataTest, MissingOrEmptyFileLeavesTablesClear) {
    ASSERT_EQ(parse_fixture_file(), 0);
    // If the fixture filled nothing, the clear tables found below would prove nothing, so this
    // stops the test in that case.
    ASSERT_FALSE(tables_clear());
    // Nothing of the earlier read survives a later one.
    std::filesystem::remove(edit_dir + "/store.txt");
    EXPECT_EQ(parse_store_file(), 0);
    EXPECT_TRUE(tables_clear());

    ASSERT_EQ(parse_fixture_file(), 0);
    // A text of comments and blank lines is accepted without a version line, though a directive
    // ahead of that line gives edit_err_obsolete.
    EXPECT_EQ(parse_text("# nothing yet\n\n"), 0);
    EXPECT_TRUE(tables_clear());

    // Without a "G:" line the difficulty stays at its default.
    EXPECT_EQ(parse("!:STORE_OWNERS\nN:2\nD:Kyria, 3000, 180, 110, 6, 10, RACE_ELF\n"), 0);
    EXPECT_EQ(bargain_difficulty, 108);
    EXPECT_EQ(store_owners[2][0].race, 1);
}

TEST_F(StoreDataTest, LinesGiveTheirCodes) {
    struct line_case {
        const char* text;  // the whole file
        int code;
        int line;  // the line reported
    };
    const line_case cases[] = {
        {"V:1.0.0\nG:bargain_difficulty:95\n", 0, 2},
        {"V:1.0.0\nG:bargain_difficulty:0\n", edit_err_too_few, 2},
        {"V:1.0.0\nG:bargain_difficulty:\n", edit_err_too_few, 2},
        {"V:1.0.0\nG:haggle:3\n", edit_err_directive, 2},
        {"V:1.0.0\nG:bargain_difficulty:300\n", edit_err_bounds, 2},
        {"V:1.0.0\n\n# note\nXY\n", edit_err_parse, 4},
        {"V:1.0.0\nQ:1\n", edit_err_directive, 2},
        {"!:STORE_OWNERS\nV:1.0.0\n", edit_err_obsolete, 1},
        {"V:1.1.0\n", edit_err_obsolete, 1},
        {"V:1.0\n", edit_err_obsolete, 1},
        {"V:1.0.0\nD:Nobody\n", edit_err_no_array, 2},
        {"V:1.0.0\n!:STORE_BOGUS\n", edit_err_unknown_array, 2},
        {"V:1.0.0\nN:0\nD:Nobody\n", edit_err_unknown_array, 3},
        {"V:1.0.0\nN:9\n", edit_err_store, 2},
        {"V:1.0.0\nN:-1\n", edit_err_store, 2},
        {"V:1.0.0\nN:x\n", edit_err_parse, 2},
        // Owners.
        {"V:1.0.0\n!:STORE_OWNERS\nD:A,1,2,3,4,5,RACE_GIANT\n", edit_err_store, 3},
        {"V:1.0.0\n!:STORE_OWNERS\nN:8\nD:A,1,2,3,4,5,RACE_GIANT\n", 0, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,1,2,3,4,5,RACE_ORC\n", edit_err_bounds, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,1,2,3,4,5,0\n", edit_err_bounds, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,1,2,3,4,5,RACE_ELF,7\n", edit_err_bounds, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,1,2,3,4,RACE_ELF\n", edit_err_parse, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,1,2,3,4,5\n", edit_err_too_few, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:\n", edit_err_too_few, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,65536,2,3,4,5,RACE_ELF\n", edit_err_bounds, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,1,256,3,4,5,RACE_ELF\n", edit_err_bounds, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,1,-2,3,4,5,RACE_ELF\n", edit_err_bounds, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,1,2x,3,4,5,RACE_ELF\n", edit_err_parse, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:A,lots,2,3,4,5,RACE_ELF\n", edit_err_parse, 4},
        {"V:1.0.0\n!:STORE_OWNERS\nN:1\nD:7,1,2,3,4,5,RACE_ELF\n", edit_err_parse, 4},
        // Stock.
        {"V:1.0.0\n!:STORE_STOCK\nD:-1,0\nD:5,50,1\nD:-1,200\n", 0, 5},
        {"V:1.0.0\n!:STORE_STOCK\nD:-1,0\nD:0,50,1\n", edit_err_bounds, 4},
        {"V:1.0.0\n!:STORE_STOCK\nD:-1,0\nD:300,50,1\n", edit_err_bounds, 4},
        {"V:1.0.0\n!:STORE_STOCK\nD:-1,0\nD:299,50,1\n", 0, 4},
        {"V:1.0.0\n!:STORE_STOCK\nD:-2,0\n", edit_err_bounds, 3},
        {"V:1.0.0\n!:STORE_STOCK\nD:-1,256\n", edit_err_bounds, 3},
        {"V:1.0.0\n!:STORE_STOCK\nD:5,50,1,1\n", edit_err_bounds, 3},
        {"V:1.0.0\n!:STORE_STOCK\nD:5,50\n", edit_err_too_few, 3},
        {"V:1.0.0\n!:STORE_STOCK\nD:-1\n", edit_err_too_few, 3},
        {"V:1.0.0\n!:STORE_STOCK\nD:\n", edit_err_too_few, 3},
        // Sold types.
        {"V:1.0.0\n!:TVAL_SELL\nD:FOOD,SPIKE,GOLD\n", edit_err_bounds, 3},
        {"V:1.0.0\n!:TVAL_SELL\nD:food\n", edit_err_bounds, 3},
        {"V:1.0.0\n!:TVAL_SELL\nD:0,0,0,0,0,0,0,0,0,FOOD\n", 0, 3},
        {"V:1.0.0\n!:TVAL_SELL\nD:0,0,0,0,0,0,0,0,0,0,FOOD\n", edit_err_bounds, 3},
        {"V:1.0.0\n!:TVAL_SELL\nD:\nD:\nD:\nD:\nD:\nD:\nD:\nD:\nD:FOOD\nD:FOOD\n", edit_err_bounds, 12},
        // Price adjustments.
        {"V:1.0.0\n!:RGOLD_ADJ\nD:100,100,100,100,100,100,100,100,100,100,100,100\n", edit_err_bounds, 3},
        {"V:1.0.0\n!:RGOLD_ADJ\nD:300\n", edit_err_bounds, 3},
        {"V:1.0.0\n!:RGOLD_ADJ\nD:cheap\n", edit_err_parse, 3},
        {"V:1.0.0\n!:RGOLD_ADJ\nD:\nD:\nD:\nD:\nD:\nD:\nD:\nD:\nD:\nD:\nD:100\nD:100\n", edit_err_bounds, 14},
    };
    for (const line_case& c : cases) {
        EXPECT_EQ(parse_text(c.text), c.code) << c.text;
        EXPECT_EQ(edit_file_line, c.line) << c.text;
    }
}

TEST_F(StoreDataTest, TablesHoldTheirSizesAndNoMore) {
    // Six owners per store, names up to 79 characters.
    const std::string owner = ",100,150,110,5,10,RACE_GNOME\n";
    std::string owners = "!:STORE_OWNERS\nN:4\n";
    for (int i = 0; i < STORE_OWNER_CHOICES; i++) owners += "D:Owner " + std::to_string(i) + owner;
    ASSERT_EQ(parse(owners), 0);
    EXPECT_STREQ(store_owners[4][5].name, "Owner 5");
    EXPECT_EQ(parse(owners + "D:Owner 6" + owner), edit_err_bounds);
    // A seventh owner of store 4 would lie where store 5 begins, so a write past the row would
    // show here.
    EXPECT_EQ(store_owners[5][0].name[0], '\0');

    const std::string longest(STORE_OWNER_NAME_SIZE - 1, 'n');
    ASSERT_EQ(parse("!:STORE_OWNERS\nN:4\nD:" + longest + owner), 0);
    EXPECT_EQ(std::string(store_owners[4][0].name), longest);
    EXPECT_EQ(parse("!:STORE_OWNERS\nN:4\nD:" + longest + "n" + owner), edit_err_bounds);

    // 180 stock entries, closing marker included.
    std::string stock = "!:STORE_STOCK\nD:-1,0\n";
    // The opening marker already takes index 0 and the closing one needs index 179, so kinds 1 to
    // 178 go between. Each kind equals its own index and stays below the limit of 300.
    for (int i = 1; i < STORE_STOCK_TABLE_SIZE - 1; i++) stock += "D:" + std::to_string(i) + ",10,1\n";
    stock += "D:-1,9\n";
    ASSERT_EQ(parse(stock), 0);
    EXPECT_EQ(store_stock_table[STORE_STOCK_TABLE_SIZE - 1].kind_index, STORE_STOCK_MARKER);
    int16_t first = 0;
    int16_t last = 0;
    ASSERT_TRUE(find_store_stock_section(0, &first, &last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, STORE_STOCK_TABLE_SIZE - 2);
    EXPECT_EQ(parse(stock + "D:5,10,1\n"), edit_err_bounds);
    EXPECT_EQ(edit_file_line, 2 + STORE_STOCK_TABLE_SIZE + 1);
}

TEST_F(StoreDataTest, SoldTypesUseTheObjectCatalogueNumbers) {
    struct type_case {
        const char* name;
        int tval;
    };
    const type_case cases[] = {
        {"SKELETON", 1},  {"JUNK", 2},         {"SPIKE", 3},    {"COMPONENT", 5},   {"PARCHMENT", 6},
        {"BOTTLE", 7},    {"CHEST", 10},       {"SHOT", 16},    {"SLING", 25},      {"BOW", 26},
        {"CROSSBOW", 27}, {"DRAG_ARMOR", 38},  {"LITE", 39},    {"RING", 45},       {"FOOD", 80},
        {"DARK_BOOK", 93}, {"ESSENCE", 98},
    };
    for (const type_case& c : cases) {
        // The empty D: line uses up the row of store 0, which puts the pair in row 1. SWORD comes
        // first to show that the tested name lands in the second place with the blank before it
        // dropped.
        ASSERT_EQ(parse(std::string("!:TVAL_SELL\nD:\nD:SWORD, ") + c.name + "\n"), 0) << c.name;
        EXPECT_EQ(store_sells_tvals[1][0], 23) << c.name;
        EXPECT_EQ(store_sells_tvals[1][1], c.tval) << c.name;
        EXPECT_EQ(store_sells_tvals[1][2], 0) << c.name;
    }
}

TEST_F(StoreDataTest, StockSectionsFollowTheirMarkers) {
    ASSERT_EQ(parse_fixture_file(), 0);
    // The bounds are table indexes, and both ends belong to the section. Store 255 has a marker at
    // index 9 but no entries behind it, so it is not found; stores 1 and 7 have no marker.
    struct section_case {
        int store;
        bool found;
        int first, last;
    };
    // Store 6's section is closed by a marker of no store at all.
    const section_case fixture[] = {
        {0, true, 1, 2}, {3, true, 4, 6}, {6, true, 8, 8}, {1, false, -1, -1}, {7, false, -1, -1},
        {255, false, -1, -1}, {-1, false, -1, -1},
    };
    for (const section_case& c : fixture) {
        // Starting from 0 shows that a lookup that finds nothing writes -1 to both instead of
        // leaving them alone.
        int16_t first = 0;
        int16_t last = 0;
        EXPECT_EQ(find_store_stock_section(c.store, &first, &last), c.found) << c.store;
        EXPECT_EQ(first, c.first) << c.store;
        EXPECT_EQ(last, c.last) << c.store;
    }

    // A last section with no marker after it ends with the entries read;
    // a marker followed straight by another gives no section.
    ASSERT_EQ(parse("!:STORE_STOCK\nD:-1,2\nD:-1,5\nD:7,10,1\nD:8,10,1\n"), 0);
    int16_t first = 0;
    int16_t last = 0;
    // The lines fill indexes 0 to 3: markers for stores 2 and 5, then kinds 7 and 8. The zero
    // entries after index 3 must not be counted in.
    EXPECT_TRUE(find_store_stock_section(5, &first, &last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    EXPECT_FALSE(find_store_stock_section(2, &first, &last));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

}  // namespace
