#include "data/savefile_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Points the transfers at a stream of the test's own and puts them back.
class SavefileBytes : public ::testing::Test {
protected:
    byte_stream stream;
    byte_stream* saved_stream = nullptr;
    uint8_t saved_direction = 0;
    void SetUp() override {
        saved_stream = savefile_stream;
        saved_direction = savefile_direction;
        savefile_stream = &stream;
        savefile_direction = 0;
    }
    void TearDown() override {
        savefile_stream = saved_stream;
        savefile_direction = saved_direction;
    }
    // Reads back what was written, from the chain the version left.
    void start_reading() {
        std::vector<uint8_t> bytes = stream.bytes;
        stream = byte_stream{};
        stream.bytes = bytes;
        savefile_direction = 1;
        for (size_t i = 0; i < SAVEFILE_VERSION_BYTES; i++) savefile_get_byte();
    }
};

}  // namespace

TEST_F(SavefileBytes, ChainsEveryByteAfterThePlainVersion) {
    savefile_put_version(1, 0, 0, 0x5a);
    uint8_t twice = 0x3c;
    savefile_io_u8(&twice);
    savefile_io_u8(&twice);
    uint16_t word = 0x1234;
    savefile_io_u16(&word);
    int32_t negative = -2;
    savefile_io_s32(&negative);
    const std::vector<uint8_t> want = {
        1, 0, 0, 0x5a,
        0x3c ^ 0x5a, 0x5a,                       // the same value twice: back to the raw byte before
        0x34 ^ 0x5a, 0x12 ^ 0x34 ^ 0x5a,         // low byte first, each chained
        0x82, 0x7d, 0x82, 0x7d,                  // -2: FE FF FF FF after the raw 0x7C
    };
    EXPECT_EQ(stream.bytes, want);

    start_reading();
    uint8_t a = 0, b = 0;
    uint16_t w = 0;
    int32_t n = 0;
    savefile_io_u8(&a);
    savefile_io_u8(&b);
    savefile_io_u16(&w);
    savefile_io_s32(&n);
    EXPECT_EQ(a, 0x3c);
    EXPECT_EQ(b, 0x3c);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(n, -2);
    EXPECT_FALSE(stream.truncated);
}

TEST_F(SavefileBytes, StringsAreCutKeptTerminatedAndSkippedWhole) {
    savefile_put_version(1, 0, 0, 0);
    char long_text[] = "abcdef";
    char empty[] = "";
    savefile_io_string(long_text, sizeof long_text);
    savefile_io_string(empty, sizeof empty);
    uint8_t after = 77;
    savefile_io_u8(&after);

    start_reading();
    char small[4];
    std::memset(small, 'x', sizeof small);
    savefile_io_string(small, sizeof small);
    EXPECT_STREQ(small, "abc");
    char got_empty[8];
    std::memset(got_empty, 'x', sizeof got_empty);
    savefile_io_string(got_empty, sizeof got_empty);
    EXPECT_STREQ(got_empty, "");
    uint8_t next = 0;
    savefile_io_u8(&next);
    EXPECT_EQ(next, 77);  // the dropped characters and the zero were read
    EXPECT_FALSE(stream.truncated);
}

TEST_F(SavefileBytes, ReadingPastTheEndIsStickyAndYieldsTheEndCode) {
    savefile_put_version(1, 0, 0, 0x10);
    uint8_t v = 9;
    savefile_io_u8(&v);
    start_reading();
    savefile_io_u8(&v);
    EXPECT_EQ(v, 9);
    EXPECT_FALSE(stream.truncated);
    const uint8_t last_raw = stream.chain;
    savefile_io_u8(&v);
    EXPECT_EQ(v, 255 ^ last_raw);
    EXPECT_TRUE(stream.truncated);
    // A string at the end stops and stays terminated; the flag stays.
    char text[16];
    std::memset(text, 'x', sizeof text);
    savefile_io_string(text, sizeof text);
    EXPECT_LT(std::strlen(text), sizeof text);
    EXPECT_TRUE(stream.truncated);
}

TEST_F(SavefileBytes, SumsOfAShortStreamWorkedByHand) {
    // Values 5, 5: value-sum 10, raw bytes 05 00. The value-sum's raw bytes
    // are 0A 0A 0A 0A, so the raw-sum is 5 + 0 + 4 x 10 = 45 (0x2D), stored
    // chained as 0x2D ^ 0x0A = 0x27 then 0x27 0x27 0x27.
    const std::vector<uint8_t> plain = {1, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> file = {1, 0, 0, 0, 0x05, 0x00, 0x0a, 0x0a, 0x0a, 0x0a, 0x27, 0x27, 0x27, 0x27};
    EXPECT_EQ(savefile_encode(plain), file);
    EXPECT_TRUE(savefile_sums_match(file));
    std::vector<uint8_t> decoded = savefile_decode(file);
    EXPECT_EQ(decoded[4], 5);
    EXPECT_EQ(decoded[5], 5);
    EXPECT_EQ(decoded[6], 10);
    EXPECT_EQ(decoded[10], 45);

    // The writer's own sums agree with the encoder's.
    savefile_put_version(1, 0, 0, 0);
    stream.value_sum = stream.raw_sum = 0;
    uint8_t five = 5;
    savefile_io_u8(&five);
    savefile_io_u8(&five);
    uint32_t vs = stream.value_sum;
    savefile_io_u32(&vs);
    uint32_t rs = stream.raw_sum;
    savefile_io_u32(&rs);
    EXPECT_EQ(stream.bytes, file);

    // Any single changed byte from the one that seeds the chain on, and a
    // short file, no longer match (the first three are checked as the version).
    for (size_t i = SAVEFILE_VERSION_BYTES - 1; i < file.size(); i++) {
        std::vector<uint8_t> damaged = file;
        damaged[i] ^= 0x40;
        EXPECT_FALSE(savefile_sums_match(damaged)) << i;
    }
    EXPECT_FALSE(savefile_sums_match(std::vector<uint8_t>(file.begin(), file.end() - 1)));
    EXPECT_FALSE(savefile_sums_match({1, 0, 0, 0}));
}

TEST_F(SavefileBytes, OlderThanComparesTheFileVersionOnlyWhileReading) {
    savefile_version_major = 0;
    savefile_version_minor = 9;
    savefile_version_patch = 9;
    savefile_version_extra = 16;
    struct { int a, b, c, d; bool older; } cases[] = {
        {0, 9, 9, 16, false}, {0, 9, 9, 17, true}, {0, 9, 9, 15, false}, {0, 9, 10, 0, true},
        {1, 0, 0, 0, true},   {0, 8, 99, 99, false}, {0, 10, 0, 0, true},
    };
    savefile_direction = 1;
    for (auto c : cases) EXPECT_EQ(savefile_older_than(c.a, c.b, c.c, c.d), c.older) << c.c << "." << c.d;
    savefile_direction = 0;
    EXPECT_FALSE(savefile_older_than(1, 0, 0, 0));
}

TEST_F(SavefileBytes, PlainStreamsSkipTheChain) {
    stream.chained = false;
    uint16_t w = 0xbeef;
    savefile_io_u16(&w);
    EXPECT_EQ(stream.bytes, (std::vector<uint8_t>{0xef, 0xbe}));
}

#include "core/format.h"
#include "ui/output_fixture.h"

class SavefileNotes : public OutputTest {};

TEST_F(SavefileNotes, FillRowsTwoToTwentyThreeThenWrap) {
    savefile_reset_notes();
    const int column = (terminal_windows[0]->width - 80) / 2;
    const std::string pad(static_cast<size_t>(column), ' ');
    for (int i = 0; i < 23; i++) {
        char text[16];
        format_bounded(text, sizeof text, "note %d", i);
        savefile_note(text);
    }
    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(row_text(2), pad + "note 22");  // the 23rd note starts again at row 2
    EXPECT_EQ(row_text(3), pad + "note 1");
    EXPECT_EQ(row_text(23), pad + "note 21");
    EXPECT_STREQ(savefile_last_note, "note 22");
    EXPECT_EQ(savefile_notes.substr(0, 14), "note 0\nnote 1\n");
}
