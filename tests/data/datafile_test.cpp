/*
 * Exercises the edit-text and cache loader with a small record type whose parser, writer, reader
 * and check are plugged into a data_file_header as callbacks. The fixture gives each test its own
 * edit and data directories and points the global library paths at them, so text goes in as
 * probe.txt and the cache comes out as probe.raw. Tests either call parse, which stops after the
 * line parser, or data_file_load, which also runs the record check and writes or reads the cache.
 * The parser counts its calls, and that counter shows whether a load used the text or the cache.
 * Messages arrive through a global hook and are kept in a vector, or printed to stderr when the
 * load is expected to end the process.
 */
#include "data/datafile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/strings.h"
#include "core/lib_paths.h"
#include "../test_support.h"

namespace {

// A small record type of the tests' own: a 16-bit name offset, a text, a
// flag word, a glyph and a value that must not be negative.
struct probe_record {
    uint16_t name;
    uint32_t text;
    uint32_t flags;
    uint8_t symbol;
    uint8_t colour;
    int16_t value;
};
// The bytes of one record in the cache: 2 + 4 + 4 + 1 + 1 + 2 = 14. This is not
// sizeof(probe_record), which alignment usually pads to 16, so the two sizes must not be
// exchanged. Adding a field means changing this, write_probe and read_probe together.
constexpr uint16_t PROBE_RECORD_SIZE = 14;
constexpr uint16_t PROBE_COUNT = 8;

// A name's position is its bit number: ALPHA gives 0x1, GAMMA 0x4 and LAST, at position 31,
// 0x80000000. Reordering the names changes the values the tests expect.
const char* const probe_flag_names[32] = {
    "ALPHA", "BETA", "GAMMA", "DELTA", "X4",  "X5",  "X6",  "X7",  "X8",  "X9",  "X10",
    "X11",   "X12",  "X13",   "X14",   "X15", "X16", "X17", "X18", "X19", "X20", "X21",
    "X22",   "X23",  "X24",   "X25",   "X26", "X27", "X28", "X29", "X30", "LAST",
};
const char* const probe_small_names[16] = {"TINY", "S1", "S2", "S3", "S4",  "S5",  "S6",  "S7",
                                           "S8",   "S9", "S10", "S11", "S12", "S13", "S14", "S15"};

// These are globals because the header and the hook take plain function pointers, which cannot
// carry test state. SetUp resets them, so one test's counts and messages do not leak into the
// next.
int probe_parser_calls = 0;
std::vector<std::string> shown_messages;
uint16_t probe_small_flags = 0;

// Handles one line and returns 0 or an error code. An N line opens a record, and later lines fill
// that record until the next N line.
int parse_probe_line(char* line, data_file_header* header) {
    probe_parser_calls++;
    // Static because a record spans several calls. It keeps its old value from one parse to the
    // next, when the buffer it pointed into has already been freed.
    static probe_record* current = nullptr;
    if (line[0] == 'N') {
        int index;
        uint32_t name;
        int code = edit_start_record(line, header, &index, &name);
        if (code) return code;
        current = data_record_as<probe_record>(*header, index);
        // The narrowing loses nothing, because set_probe_header sets name_offset_max to UINT16_MAX
        // and a name starting beyond that is refused with an error first.
        current->name = static_cast<uint16_t>(name);
        return 0;
    }
    // Must come before the switch, since the cases below write through current. Testing current
    // for null would not do: after an earlier parse it is stale, not null.
    if (edit_file_record < 0) return edit_err_missing_record;
    switch (line[0]) {
        case 'D':
            return edit_append_text(line, header, &current->text);
        case 'G':
            return edit_parse_glyph(line, &current->symbol, &current->colour);
        case 'F': {
            // The order matters, as the first table holding a name wins. Each set has one
            // destination, the 32-bit word or the 16-bit one, and leaves the other pointer null.
            edit_flag_set sets[] = {{probe_small_names, 16, nullptr, &probe_small_flags},
                                    {probe_flag_names, 32, &current->flags, nullptr}};
            return edit_parse_flags(line + 2, sets, 2, "Unknown probe flag '%s'.");
        }
        case 'X': {
            int64_t v[1];
            // Two limits apply in turn. 99999999999 does not fit the 32-bit %d, so nothing is
            // scanned and it is a parse error; 40000 is scanned but exceeds INT16_MAX, so it is a
            // bounds error.
            if (edit_scan_numbers(line + 2, "%d", v, 1) != 1) return edit_err_parse;
            if (v[0] < INT16_MIN || v[0] > INT16_MAX) return edit_err_bounds;
            current->value = static_cast<int16_t>(v[0]);
            return 0;
        }
        default:
            return edit_err_directive;
    }
}

// Writes field by field rather than copying the struct, so padding and the machine's byte order
// stay out of the cache. The order and widths have to mirror read_probe.
void write_probe(cache_writer& out, const void* record) {
    const auto* r = static_cast<const probe_record*>(record);
    put_u16(out, r->name);
    put_u32(out, r->text);
    put_u32(out, r->flags);
    put_u8(out, r->symbol);
    put_u8(out, r->colour);
    put_s16(out, r->value);
}

// Returning the last result is enough, because a failed stream stays failed: if the name offset is
// refused, get_s16 at the end returns false as well. The offset readers also check that the value
// falls inside its buffer.
bool read_probe(cache_reader& in, void* record) {
    auto* r = static_cast<probe_record*>(record);
    get_name_offset16(in, &r->name);
    get_text_offset32(in, &r->text);
    get_u32(in, &r->flags);
    get_u8(in, &r->symbol);
    get_u8(in, &r->colour);
    return get_s16(in, &r->value);
}

// Negative values are accepted by the parser and refused here, once the whole text has been read.
// A record may therefore hold one for a while, as probe_text does with -5 before 42.
int check_probe(const data_file_header& header, int index) {
    return data_record_as<probe_record>(header, index)->value < 0 ? edit_err_bounds : 0;
}

void capture_message(const char* text) { shown_messages.emplace_back(text); }
void print_message(const char* text) { std::fprintf(stderr, "%s\n", text); }

// Frees the old buffers first, so a test can call it again midway to change capacities or to undo
// a replaced callback.
void set_probe_header(data_file_header* h, uint32_t names = 4096, uint32_t texts = 4096) {
    data_file_free(h);
    edit_header_init(h, PROBE_COUNT, PROBE_RECORD_SIZE);
    // Steps between records in memory use the padded struct size, while the 14 passed above is the
    // size in the cache.
    h->record_stride = sizeof(probe_record);
    h->name_capacity = names;
    h->text_capacity = texts;
    h->name_offset_max = UINT16_MAX;
    h->line_parser = parse_probe_line;
    h->write_record = write_probe;
    h->read_record = read_probe;
    h->check_record = check_probe;
}

// Each part serves a check: two D lines join into "abcdef", the second X replaces the first,
// [eacute] becomes the single byte 0xE9, and the gap at record 2 must stay zeroed.
const char* probe_text =
    "# probes\n"
    "\n"
    "V:1.0.0\n"
    "N:1:First\n"
    "G:#:r\n"
    "F:ALPHA | GAMMA\n"
    "D:abc\n"
    "D:def\n"
    "X:-5\n"
    "X:42\n"
    "N:3:Th[eacute]rd\n"
    "F:LAST\n"
    "D:ghi\n";

// A library of the test's own, with its edit and data directories.
class DataFileTest : public ::testing::Test {
protected:
    std::string root;
    char* saved_edit = nullptr;
    char* saved_data = nullptr;
    data_file_header header;

    void SetUp() override {
        std::string pattern = test_temp_dir() + "lib-XXXXXX";
        // mkdtemp replaces the X characters in the string itself, so pattern holds the real
        // directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directory(root + "/edit");
        std::filesystem::create_directory(root + "/data");
        saved_edit = lib_dir_edit;
        saved_data = lib_dir_data;
        lib_dir_edit = string_duplicate((root + "/edit").c_str());
        lib_dir_data = string_duplicate((root + "/data").c_str());
        probe_parser_calls = 0;
        probe_small_flags = 0;
        shown_messages.clear();
        data_file_message_hook = capture_message;
        set_probe_header(&header);
    }
    void TearDown() override {
        data_file_free(&header);
        data_file_message_hook = nullptr;
        // The current paths are copies made by SetUp, or by a test that replaced them, so they are
        // released before the saved pointers go back. A test that changes a path has to store a
        // string_duplicate result.
        string_release(lib_dir_edit);
        string_release(lib_dir_data);
        lib_dir_edit = saved_edit;
        lib_dir_data = saved_data;
    }

    std::string edit_path(const char* name) { return root + "/edit/" + name; }
    std::string raw_path() { return root + "/data/probe.raw"; }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // load opens it.
    void write_text(const std::string& text, const char* name = "probe.txt") {
        std::ofstream(edit_path(name), std::ios::binary) << text;
    }
    // Gives an empty vector when the cache does not exist.
    std::vector<uint8_t> raw_bytes() {
        std::ifstream in(raw_path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Truncates first, so that a shortened cache does not keep the tail of the longer one it
    // replaces.
    void set_raw_bytes(const std::vector<uint8_t>& bytes) {
        std::ofstream(raw_path(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Runs the parser over text with freshly allocated buffers.
    int parse(const std::string& text) {
        write_text(text);
        data_file_free(&header);
        // Zeroed memory matters: records the text skips keep offset 0, and byte 0 of names and
        // texts stays a terminator, so name_of and text_of give "" for them.
        header.records = std::calloc(PROBE_COUNT, sizeof(probe_record));
        header.names = static_cast<char*>(std::calloc(header.name_capacity + 1, 1));
        header.texts = static_cast<char*>(std::calloc(header.text_capacity + 1, 1));
        FILE* f = std::fopen(edit_path("probe.txt").c_str(), "r");
        char line[DATA_FILE_LINE_SIZE];
        // No record check follows, so parse can return 0 for a record that data_file_load would
        // refuse.
        int code = edit_file_parse_lines(f, line, sizeof line, &header, header.line_parser);
        std::fclose(f);
        return code;
    }
    const probe_record& record(int i) { return *data_record_as<probe_record>(header, i); }
    std::string name_of(int i) { return header.names + record(i).name; }
    std::string text_of(int i) { return header.texts + record(i).text; }
};

struct line_case {
    const char* text;
    int code;
    int line;  // the line being parsed when it failed
};

TEST_F(DataFileTest, LinesGiveTheirErrorCodes) {
    const std::string long_line = "D:" + std::string(1100, 'x');
    const line_case cases[] = {
        // The version gate.
        {"N:1:a\n", edit_err_obsolete, 1},
        {"# only comments\n\n", edit_err_obsolete, 2},
        {"V:1.0.1\nN:1:a\n", edit_err_obsolete, 1},
        {"V:1.0\n", edit_err_obsolete, 1},
        {"V:2.0.0\n", edit_err_obsolete, 1},
        {"#c\n\nV:1.0.0\nN:1:a\n", 0, 4},
        {"Vx1.0.0\n", edit_err_parse, 1},
        // Record order and bounds.
        {"V:1.0.0\nN:5:Bar\nN:3:Foo\n", edit_err_non_sequential, 3},
        {"V:1.0.0\nN:5:Bar\nN:5:Bar\n", edit_err_non_sequential, 3},
        {"V:1.0.0\nN:-1:Bar\n", edit_err_non_sequential, 2},
        {"V:1.0.0\nN:8:Bar\n", edit_err_too_many_entries, 2},
        {"V:1.0.0\nN:99999999999999:Bar\n", edit_err_too_many_entries, 2},
        {"V:1.0.0\nN:7:Bar\n", 0, 2},
        {"V:1.0.0\nN:1:\n", edit_err_parse, 2},
        {"V:1.0.0\nN:1\n", edit_err_parse, 2},
        {"V:1.0.0\nN:x:a\n", edit_err_parse, 2},
        {"V:1.0.0\nN:1x:a\n", edit_err_parse, 2},
        {"V:1.0.0\nN1:a\n", edit_err_parse, 2},
        {"V:1.0.0\nD:text\n", edit_err_missing_record, 2},
        {"V:1.0.0\nN:1:a\nQ:1\n", edit_err_directive, 3},
        // Flags.
        {"V:1.0.0\nN:1:a\nF:ALPHA | BETA  GAMMA|DELTA\n", 0, 3},
        {"V:1.0.0\nN:1:a\nF:ALPHA OMEGA\n", edit_err_flag, 3},
        {"V:1.0.0\nN:1:a\nF:alpha\n", edit_err_flag, 3},
        // Glyphs.
        {"V:1.0.0\nN:1:a\nG:x:w\n", 0, 3},
        {"V:1.0.0\nN:1:a\nG:x:U\n", 0, 3},
        {"V:1.0.0\nN:1:a\nG:x:q\n", edit_err_color, 3},
        {"V:1.0.0\nN:1:a\nG:x\n", edit_err_parse, 3},
        {"V:1.0.0\nN:1:a\nG:x:\n", edit_err_parse, 3},
        {"V:1.0.0\nN:1:a\nG:\n", edit_err_parse, 3},
        {"V:1.0.0\nN:1:a\nG:xyw\n", edit_err_parse, 3},
        {"V:1.0.0\nN:1:a\nG:x:wz\n", edit_err_parse, 3},
        // Numbers and an over-long line, which the reader would cut.
        {"V:1.0.0\nN:1:a\nX:abc\n", edit_err_parse, 3},
        {"V:1.0.0\nN:1:a\nX:40000\n", edit_err_bounds, 3},
        {"V:1.0.0\nN:1:a\nX:99999999999\n", edit_err_parse, 3},
        {nullptr, edit_err_parse, 3},  // the long line below
    };
    for (const line_case& c : cases) {
        // The row without text stands for the long line, built here because it is not a literal.
        // Its 1102 characters must give an error instead of being quietly shortened.
        std::string text = c.text ? c.text : "V:1.0.0\nN:1:a\n" + long_line + "\n";
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_EQ(parse(text), c.code);
        EXPECT_EQ(edit_file_line, c.line);
    }
}

TEST_F(DataFileTest, ParsedRecordsHoldJoinedTextsNamesAndFlags) {
    ASSERT_EQ(parse(probe_text), 0);
    EXPECT_EQ(edit_file_record, 3);
    EXPECT_EQ(name_of(1), "First");
    EXPECT_EQ(name_of(3), "Th\xe9rd");  // escapes decoded
    EXPECT_EQ(record(1).name, 1);       // byte 0 stays "none"
    EXPECT_EQ(record(3).name, 7);       // right after "First" and its terminator
    EXPECT_EQ(text_of(1), "abcdef");
    EXPECT_EQ(text_of(3), "ghi");
    EXPECT_EQ(record(3).text, 8u);
    EXPECT_EQ(record(1).flags, 0x5u);
    EXPECT_EQ(record(3).flags, 0x80000000u);
    EXPECT_EQ(record(1).symbol, '#');
    EXPECT_EQ(record(1).colour, 4);  // r is Red
    EXPECT_EQ(record(1).value, 42);
    EXPECT_EQ(record(2).name, 0);
    // Each count includes the last terminator.
    EXPECT_EQ(header.name_bytes, 13u);
    EXPECT_EQ(header.text_bytes, 12u);
    EXPECT_EQ(header.texts[11], '\0');
}

TEST_F(DataFileTest, FlagListsTakeTheFirstTableAndReportUnknownNames) {
    ASSERT_EQ(parse("V:1.0.0\nN:1:a\nF:TINY|ALPHA S3\n"), 0);
    // TINY is bit 0 and S3 bit 3 of the small table, giving 0x9, while ALPHA lands in the record's
    // own word. One list can thus fill both destinations.
    EXPECT_EQ(probe_small_flags, 0x9);
    EXPECT_EQ(record(1).flags, 0x1u);
    EXPECT_TRUE(shown_messages.empty());

    EXPECT_EQ(parse("V:1.0.0\nN:1:a\nF:ALPHA  NOPE\n"), edit_err_flag);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0], "Unknown probe flag 'NOPE'.");
}

TEST_F(DataFileTest, FullBuffersAndNarrowOffsetsGiveOutOfMemory) {
    // Each name costs its length + 1, and 8 bytes stay free.
    set_probe_header(&header, 20, 4096);
    EXPECT_EQ(parse("V:1.0.0\nN:1:abcd\nN:2:efgh\n"), 0);  // 0 + 4 + 8 <= 20, 5 + 4 + 8 <= 20
    // The two names before it use 10 bytes without the last terminator, and 10 + 4 + 8 = 22
    // exceeds 20.
    EXPECT_EQ(parse("V:1.0.0\nN:1:abcd\nN:2:efgh\nN:3:ijkl\n"), edit_err_memory);
    EXPECT_EQ(edit_file_line, 4);

    set_probe_header(&header, 4096, 16);
    // After "abcd" 5 bytes are in use, so "efg" just fits with 5 + 3 + 8 = 16. One more letter
    // makes 17 and fails.
    EXPECT_EQ(parse("V:1.0.0\nN:1:a\nD:abcd\nD:efg\n"), 0);
    EXPECT_EQ(parse("V:1.0.0\nN:1:a\nD:abcd\nD:efgh\n"), edit_err_memory);

    // A name that would start beyond what the record's offset field holds.
    set_probe_header(&header);
    header.name_offset_max = 6;
    EXPECT_EQ(parse("V:1.0.0\nN:1:abcd\nN:2:e\n"), 0);  // starts at 6
    // "abcde" occupies bytes 1 to 5 and its terminator byte 6, so the next name would start at 7,
    // above the maximum of 6. The buffer itself still has plenty of room.
    EXPECT_EQ(parse("V:1.0.0\nN:1:abcde\nN:2:f\n"), edit_err_memory);
}

TEST(DataFileNumbers, ScanReadsFieldsLikeTheFormat) {
    struct scan_case {
        const char* text;
        const char* pattern;
        int count;
        std::array<int64_t, 3> values;
    };
    // The count is the number of fields read before the first mismatch. In "2147483647:2147483648"
    // the second number is one above the 32-bit range, so scanning stops at 1 instead of wrapping.
    const scan_case cases[] = {
        {"1.0.0", "%d.%d.%d", 3, {1, 0, 0}},
        {" 12: -3:+4", "%d:%d:%d", 3, {12, -3, 4}},
        {"2d6:7", "%dd%d:%d", 3, {2, 6, 7}},
        {"5:x", "%d:%d", 1, {5}},
        {"5", "%d:%d", 1, {5}},
        {"-", "%d", 0, {}},
        {"2147483647:2147483648", "%d:%d", 1, {2147483647}},
        {"-2147483648", "%d", 1, {-2147483648LL}},
    };
    for (const scan_case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t v[3] = {};
        ASSERT_EQ(edit_scan_numbers(c.text, c.pattern, v, 3), c.count);
        for (int i = 0; i < c.count; i++) EXPECT_EQ(v[i], c.values[static_cast<size_t>(i)]);
    }
    int64_t one[1];
    EXPECT_EQ(edit_scan_numbers("1:2", "%d:%d", one, 1), 1);  // never past the array
}

TEST(DataFileStreams, BytesAreLittleEndianAndShortStreamsFail) {
    uint8_t buf[7] = {};
    cache_writer w{buf, sizeof buf, 0, false};
    put_u16(w, 0x1234);
    put_s32(w, -2);
    put_u8(w, 0xAB);
    EXPECT_FALSE(w.failed);
    const uint8_t expected[7] = {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xAB};
    EXPECT_EQ(std::memcmp(buf, expected, 7), 0);
    put_u8(w, 1);
    EXPECT_TRUE(w.failed);
    // A refused write leaves the position where it was, at the end of the 2 + 4 + 1 bytes already
    // stored.
    EXPECT_EQ(w.pos, 7u);

    cache_reader r{buf, sizeof buf, 0, false, nullptr};
    uint16_t a;
    int32_t b;
    // Starts at 99 so that the 0 expected below proves a failed read clears its output.
    uint16_t c = 99;
    EXPECT_TRUE(get_u16(r, &a));
    EXPECT_TRUE(get_s32(r, &b));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, -2);
    EXPECT_FALSE(get_u16(r, &c));  // one byte left
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(r.failed);
    uint8_t d;
    EXPECT_FALSE(get_u8(r, &d));  // a failed stream stays failed

    // Offsets must fall inside their buffer.
    data_file_header h;
    char names[4] = {0, 'a', 0, 0};
    h.names = names;
    h.name_bytes = 3;
    // Three little-endian 16-bit offsets: 2, 3 and 0. With 3 bytes of names, 2 is the last valid
    // offset and 3 is one past the end.
    const uint8_t offsets[6] = {2, 0, 3, 0, 0, 0};
    cache_reader o{offsets, sizeof offsets, 0, false, &h};
    uint16_t n;
    EXPECT_TRUE(get_name_offset16(o, &n));
    EXPECT_FALSE(get_name_offset16(o, &n));
    // A new reader over the last two bytes, since the previous one has failed and would refuse
    // them whatever they hold.
    cache_reader t{offsets + 4, 2, 0, false, &h};
    EXPECT_TRUE(get_text_offset16(t, &n));  // 0 is "none", even without a buffer
    EXPECT_EQ(n, 0);
}

TEST_F(DataFileTest, CacheIsWrittenFieldByFieldAndUsedOnTheNextLoad) {
    write_text(probe_text);
    ASSERT_EQ(data_file_load("probe", &header), 0);
    EXPECT_GT(probe_parser_calls, 0);
    EXPECT_EQ(text_of(1), "abcdef");
    EXPECT_EQ(name_of(3), "Th\xe9rd");

    std::vector<uint8_t> raw = raw_bytes();
    // 40 + 8 * 14 + 13 + 12 = 177 bytes: header, records, names, then texts, with no padding
    // between them.
    ASSERT_EQ(raw.size(), 40u + PROBE_COUNT * PROBE_RECORD_SIZE + 13 + 12);
    const uint8_t head[40] = {1, 0, 0, 0, PROBE_COUNT, 0, PROBE_RECORD_SIZE, 0, 40, 0, 0, 0,
                              PROBE_COUNT * PROBE_RECORD_SIZE, 0, 0, 0, 13, 0, 0, 0, 12, 0, 0, 0};
    EXPECT_EQ(std::memcmp(raw.data(), head, 40), 0);  // the pointer slots are 0
    // Record 1: name 1, text 1, flags 5, '#', red, 42, little-endian.
    const uint8_t rec1[14] = {1, 0, 1, 0, 0, 0, 5, 0, 0, 0, '#', 4, 42, 0};
    EXPECT_EQ(std::memcmp(raw.data() + 40 + PROBE_RECORD_SIZE, rec1, 14), 0);
    EXPECT_EQ(std::memcmp(raw.data() + 40 + PROBE_COUNT * PROBE_RECORD_SIZE, "\0First\0Th\xe9rd\0", 13), 0);

    data_file_free(&header);
    // With the buffers freed and the counter at 0, the contents checked below can only come from
    // the cache if the parser is still uncalled after the load.
    probe_parser_calls = 0;
    ASSERT_EQ(data_file_load("probe", &header), 0);
    EXPECT_EQ(probe_parser_calls, 0);
    EXPECT_EQ(text_of(1), "abcdef");
    EXPECT_EQ(name_of(1), "First");
    EXPECT_EQ(record(3).flags, 0x80000000u);
    EXPECT_EQ(record(1).value, 42);
    EXPECT_EQ(header.name_bytes, 13u);
    EXPECT_FALSE(std::filesystem::exists(raw_path() + ".new"));
}

TEST_F(DataFileTest, NewerTextOrOtherLayoutRebuildsTheCache) {
    write_text(probe_text);
    ASSERT_EQ(data_file_load("probe", &header), 0);

    // The text file is edited after the cache was written.
    write_text(std::string(probe_text) + "N:5:Fifth\n");
    // Moves the text's modification time 10 seconds ahead, because two writes in quick succession
    // could otherwise carry the same time. UTIME_OMIT leaves the access time alone.
    struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, edit_path("probe.txt").c_str(), times, 0), 0);
    probe_parser_calls = 0;
    ASSERT_EQ(data_file_load("probe", &header), 0);
    EXPECT_GT(probe_parser_calls, 0);
    EXPECT_EQ(name_of(5), "Fifth");

    // A changed record count (a changed limit) does not match the cache.
    ASSERT_EQ(utimensat(AT_FDCWD, raw_path().c_str(), times, 0), 0);
    data_file_free(&header);
    set_probe_header(&header);
    header.record_count = PROBE_COUNT - 1;
    // Has to follow record_count, as edit_header_init computed it for 8 records.
    header.record_bytes = (PROBE_COUNT - 1) * PROBE_RECORD_SIZE;
    probe_parser_calls = 0;
    ASSERT_EQ(data_file_load("probe", &header), 0);
    EXPECT_GT(probe_parser_calls, 0);
    // "Fifth" adds 6 bytes to the names, 13 + 6 = 19, and the texts stay at 12. The seven records
    // take 98 bytes.
    EXPECT_EQ(raw_bytes().size(), 40u + (PROBE_COUNT - 1) * PROBE_RECORD_SIZE + 19 + 12);
}

TEST_F(DataFileTest, DamagedCachesAreRebuiltFromTheText) {
    write_text(probe_text);
    ASSERT_EQ(data_file_load("probe", &header), 0);
    const std::vector<uint8_t> good = raw_bytes();
    const size_t records_at = 40;
    const size_t names_at = records_at + PROBE_COUNT * PROBE_RECORD_SIZE;

    struct damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<damage> cases;
    cases.push_back({"truncated by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
    std::vector<uint8_t> b = good;
    b.push_back(0);
    cases.push_back({"one byte longer", b});
    b = good;
    // The header now announces 14 bytes of names, so the sizes add up to 178 while the file has
    // 177.
    b[16] = 14;  // name_bytes: the file no longer adds up
    cases.push_back({"name count off", b});
    b = good;
    // Little-endian 0x7FFFFFFF, far above the name capacity of 4096.
    b[16] = 0xFF, b[17] = 0xFF, b[18] = 0xFF, b[19] = 0x7F;
    cases.push_back({"name count beyond the limit", b});
    b = good;
    b[records_at + PROBE_RECORD_SIZE] = 13;  // record 1's name offset, one past the names
    cases.push_back({"name offset outside its buffer", b});
    b = good;
    // The text offset follows the 2-byte name offset in a record. 40 lies outside the 12 bytes of
    // texts.
    b[records_at + 3 * PROBE_RECORD_SIZE + 2] = 40;  // record 3's text offset
    cases.push_back({"text offset outside its buffer", b});
    b = good;
    // Byte 12 is the final terminator; without it the last name would run on past the buffer.
    b[names_at + 12] = 'x';
    cases.push_back({"names not terminated", b});
    b = good;
    // Byte 13 is the high byte of value, so 42 (0x002A) becomes 0x802A, which is -32726. The
    // offsets and sizes stay valid, and just check_probe can object.
    b[records_at + PROBE_RECORD_SIZE + 13] = 0x80;  // record 1's value turns negative
    cases.push_back({"record fails the owner's check", b});
    b = good;
    b[0] = 2;
    cases.push_back({"another version", b});

    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Writing the damaged cache after the text keeps it from being older, so the rebuild is
        // due to the damage. Comparing with good afterwards shows that the rebuild restores the
        // same bytes.
        set_raw_bytes(d.bytes);
        data_file_free(&header);
        probe_parser_calls = 0;
        ASSERT_EQ(data_file_load("probe", &header), 0);
        EXPECT_GT(probe_parser_calls, 0);
        EXPECT_EQ(raw_bytes(), good);
        EXPECT_EQ(text_of(1), "abcdef");
    }
}

TEST_F(DataFileTest, FailuresQuitWithTheirMessages) {
    // EXPECT_EXIT runs its statement in a child process and matches what that writes to stderr.
    // Messages gathered in shown_messages would be lost with the child.
    data_file_message_hook = print_message;
    EXPECT_EXIT(data_file_load("probe", &header), ::testing::ExitedWithCode(1), "Cannot open 'probe.txt' file\\.");

    write_text("V:1.0.0\nN:2:Two\n# note\nN:1:One\n");
    EXPECT_EXIT(data_file_load("probe", &header), ::testing::ExitedWithCode(1),
                "Error at line 4 of 'probe.txt'\\.\nRecord 2 contains a 'non-sequential records' error\\.\n"
                "Parsing 'N:1:One'\\.\n(.|\n)*Error in 'probe.txt' file\\.");

    // The owner's check runs after parsing too, naming the record it refused.
    write_text("V:1.0.0\nN:2:Two\nX:-1\nN:3:Three\n");
    EXPECT_EXIT(data_file_load("probe", &header), ::testing::ExitedWithCode(1),
                "Error at line 4 of 'probe.txt'\\.\nRecord 2 contains a 'value out of bounds' error\\.");

    // A cache that cannot be read back right after it was written ends the
    // start instead of rebuilding forever.
    write_text(probe_text);
    // Parsing and writing still work with this reader, so the failure comes at the read-back. The
    // set_probe_header call below puts read_probe back.
    header.read_record = [](cache_reader&, void*) { return false; };
    EXPECT_EXIT(data_file_load("probe", &header), ::testing::ExitedWithCode(1), "Cannot parse 'probe\\.raw' file\\.");

    // No data directory to write the cache into.
    set_probe_header(&header);
    std::string missing = root + "/nowhere";
    string_release(lib_dir_data);
    lib_dir_data = string_duplicate(missing.c_str());
    EXPECT_EXIT(data_file_load("probe", &header), ::testing::ExitedWithCode(1),
                "Cannot create the '.*/nowhere/probe\\.raw\\.new' file! \\(No such file or directory\\)");
}

// A cache that cannot be replaced names the file that failed and the
// system's reason, and the start ends there: reading back the old cache
// would play with data older than the text just parsed. The faults are
// ones that hold for root too (the tests may run as root, which ignores
// file permissions).
TEST_F(DataFileTest, CacheThatCannotBeReplacedQuitsNamingTheFileAndTheReason) {
    data_file_message_hook = print_message;
    const std::string data_dir = root + "/data";
    const std::string temp = raw_path() + ".new";
    struct fault {
        const char* what;
        std::function<void()> arrange;  // in the test process
        std::function<void()> in_child;  // just before the load, in the dying process
        std::string says;
        bool old_cache_stays;
    };
    const std::vector<fault> faults = {
        {"a directory in the temporary file's place",
         [&] { std::filesystem::create_directories(temp + "/keep"); }, [] {},
         "Cannot create the '" + data_dir + "/probe\\.raw\\.new' file! \\(File exists\\)", true},
        {"a data directory whose parent is a regular file",
         [&] {
             std::ofstream(root + "/plain") << "not a directory";
             string_release(lib_dir_data);
             lib_dir_data = string_duplicate((root + "/plain/data").c_str());
         },
         [] {}, "Cannot create the '" + root + "/plain/data/probe\\.raw\\.new' file! \\(Not a directory\\)", true},
        {"a full disk (the file size limit)", [] {},
         [] {
             // By default exceeding the limit kills the process with SIGXFSZ; ignored, the write
             // fails with "File too large" instead. This runs in the child because signal handling
             // and limits would otherwise stay changed for the later tests.
             std::signal(SIGXFSZ, SIG_IGN);
             // Room for the message on the error stream, not for the cache.
             struct rlimit small = {1024, 1024};
             setrlimit(RLIMIT_FSIZE, &small);
         },
         "Cannot write the '" + data_dir + "/probe\\.raw\\.new' file! \\(File too large\\)", true},
        {"a directory where the cache goes",
         [&] {
             // The old cache has to go to make room for the directory, which is why this fault
             // alone does not expect it to survive. Renaming a regular file onto a directory
             // fails.
             std::filesystem::remove(raw_path());
             std::filesystem::create_directories(raw_path() + "/keep");
         },
         [] {},
         "Cannot rename '" + data_dir + "/probe\\.raw\\.new' to '" + data_dir + "/probe\\.raw'! \\(Is a directory\\)",
         false},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.what);
        // Each fault leaves directories, files or a changed data path behind, so the loop starts
        // from an empty data directory and the normal path each time.
        std::filesystem::remove_all(root + "/data");
        std::filesystem::remove(root + "/plain");
        std::filesystem::create_directory(root + "/data");
        string_release(lib_dir_data);
        lib_dir_data = string_duplicate(data_dir.c_str());
        // An old cache, then a newer text with a fifth record (its text makes
        // the new cache larger than the file size limit above).
        write_text(probe_text);
        data_file_free(&header);
        set_probe_header(&header);
        ASSERT_EQ(data_file_load("probe", &header), 0);
        const std::vector<uint8_t> old_cache = raw_bytes();
        std::string newer = std::string(probe_text) + "N:5:Fifth\n";
        // Adds 2000 characters and a terminator to the texts, making the new cache 40 + 112 + 19 +
        // 2013 = 2184 bytes against the limit of 1024. The old one, at 177, would have fitted.
        for (int i = 0; i < 4; i++) newer += "D:" + std::string(500, 'x') + "\n";
        write_text(newer);
        struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 10, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, edit_path("probe.txt").c_str(), later, 0), 0);
        // Drops what the first load left in memory, so a record 5 could not be printed from old
        // data.
        data_file_free(&header);
        set_probe_header(&header);

        f.arrange();
        // Should the load return, the child prints what it got and exits with 0, so the expected
        // code 1 does not match and the output shows which data was used.
        EXPECT_EXIT(
            {
                f.in_child();
                data_file_load("probe", &header);
                std::fprintf(stderr, "loaded record 5: %s\n", header.names + record(5).name);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), f.says);
        if (f.old_cache_stays) {
            // raw_bytes reads below root, not through lib_dir_data, so it finds the old cache even
            // when a fault has pointed the data path elsewhere.
            EXPECT_EQ(raw_bytes(), old_cache);
        }
        // Asks for a regular file rather than mere existence, since the first fault puts a
        // directory at this path on purpose.
        EXPECT_FALSE(std::filesystem::is_regular_file(temp)) << "the temporary file is left behind";
    }
    std::filesystem::remove_all(root + "/data");
    std::filesystem::create_directory(root + "/data");
}

// Samples the codes from the lowest, 1, to the highest, 28. Numbers just outside that range, and
// negative ones, must give "unknown" rather than index past a table.
TEST(DataFileErrors, EveryCodeHasItsText) {
    EXPECT_STREQ(data_file_error_text(1), "parse error");
    EXPECT_STREQ(data_file_error_text(5), "invalid flag specification");
    EXPECT_STREQ(data_file_error_text(15), "too many entries");
    EXPECT_STREQ(data_file_error_text(28), "feature verification failed");
    EXPECT_STREQ(data_file_error_text(0), "unknown");
    EXPECT_STREQ(data_file_error_text(29), "unknown");
    EXPECT_STREQ(data_file_error_text(-3), "unknown");
}

}  // namespace
