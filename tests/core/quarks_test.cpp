// The quark table: one stored copy per distinct string, index 0 for none.

#include "core/quarks.h"

#include <gtest/gtest.h>

#include <string>

// Every test starts with a newly set up table and frees it afterwards, so the first string
// interned in a test gets index 1, whatever ran before.
class QuarkTest : public ::testing::Test {
protected:
    void SetUp() override { set_up_quark_table(); }
    void TearDown() override { free_quark_table(); }
};

TEST_F(QuarkTest, EqualTextsShareOneIndexAndKeepACopy) {
    char text[] = "on sale";
    int16_t a = intern_quark(text);
    int16_t b = intern_quark("@r1");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    text[0] = 'X';  // the table holds its own copy
    EXPECT_STREQ(quark_text(a), "on sale");
    EXPECT_EQ(intern_quark("on sale"), a);
    EXPECT_EQ(intern_quark("@r1"), b);
    // The count includes index 0, so two distinct strings give 3.
    EXPECT_EQ(quark_count, 3);
}

TEST_F(QuarkTest, IndexesNotGivenOutReadAsNoString) {
    intern_quark("cursed");
    // Only index 1 is given out here. Index 2 is the next free one, and -32768 is the lowest value
    // int16_t can hold.
    for (int index : {0, -1, -32768, 2, 511, 512, 100000}) {
        const char* s = quark_text(index);
        ASSERT_NE(s, nullptr) << index;
        EXPECT_STREQ(s, "") << index;
    }
    EXPECT_EQ(intern_quark(nullptr), 0);
    EXPECT_EQ(quark_count, 2);
}

TEST_F(QuarkTest, FullTableYieldsZeroButFindsWhatItHolds) {
    for (int i = 1; i < QUARK_SLOTS; i++) ASSERT_EQ(intern_quark(("q" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(quark_count, QUARK_SLOTS);
    EXPECT_EQ(intern_quark("one too many"), 0);
    EXPECT_EQ(intern_quark("q511"), 511);
    EXPECT_EQ(intern_quark("q1"), 1);
    EXPECT_STREQ(quark_text(511), "q511");
    EXPECT_STREQ(quark_text(0), "");
}

TEST_F(QuarkTest, FreeingEmptiesTheTable) {
    intern_quark("a");
    intern_quark("b");
    free_quark_table();
    // Index 0 survives the freeing, so "b", which had index 2, comes back as 1. TearDown then
    // frees the table a second time.
    EXPECT_EQ(quark_count, 1);
    EXPECT_STREQ(quark_text(1), "");
    EXPECT_EQ(intern_quark("b"), 1);
}
