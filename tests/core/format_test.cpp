/*
 * Checks the formatter, the character-name escapes and the error output by comparing exact
 * results, mostly through tables of rows that pair an input with its wanted text. Plain formatting
 * goes through the helper below, which also checks the returned length, while tests about limits
 * call the bounded functions directly on small buffers prefilled with '#' so that stray writes
 * show. The static-buffer tests share one buffer inside the formatter, and their fixture frees it
 * after each test. The escape functions work in place, so their inputs are first put into writable
 * memory. Tests that replace the display translation or the invocation name in this process put a
 * value back before they end.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// Formats into a roomy buffer and gives the text back.
template <typename... A>
static std::string fmt(const char* f, const A&... a) {
    char buf[4096];
    // The filler is not zero, so a missing terminator cannot be hidden by a byte that happened to
    // be zero already.
    std::memset(buf, '#', sizeof buf);
    size_t n = format_bounded(buf, sizeof buf, f, a...);
    // The return value must be the length without the terminator; a rejected format passes this
    // check too, since it gives 0 and an empty string.
    EXPECT_EQ(n, std::strlen(buf));
    return buf;
}

// A scoped enum does not convert to an integer by itself, so the row using it shows that the
// formatter takes the underlying value and prints 4.
enum class test_colour : uint8_t { red = 4 };

TEST(Format, Conversions) {
    // The extremes of 64 bits are printed with a bare %d or %u, so the width must come from the
    // argument's type and not from a length modifier.
    int64_t most_negative = INT64_MIN;
    uint64_t most = UINT64_MAX;
    struct row {
        std::string got;
        const char* want;
    };
    // The argument's own type sets width and sign: int8_t -1 under %x gives ff and not ffffffff,
    // int16_t -2 under %u gives 65536 - 2 = 65534, and an unsigned 64-bit value stays unsigned
    // even under %d. A negative * width means left-justify, and a negative * precision counts as
    // none given, hence the six decimals. The ^ flag capitalises the first character that is not a
    // blank, after escapes are decoded and without counting padding; \xdf has no capital in this
    // character set and stays.
    const row rows[] = {
        {fmt("plain text"), "plain text"},
        {fmt("100%%"), "100%"},
        {fmt("%d/%i", 42, -7), "42/-7"},
        {fmt("%ld %lu %lld", 7, 8u, 9), "7 8 9"},
        {fmt("%d", most_negative), "-9223372036854775808"},
        {fmt("%u", most), "18446744073709551615"},
        {fmt("%d", most), "18446744073709551615"},
        {fmt("%d %d %d", true, static_cast<unsigned char>(200), test_colour::red), "1 200 4"},
        {fmt("%x", -1), "ffffffff"},
        {fmt("%x", static_cast<int8_t>(-1)), "ff"},
        {fmt("%u", static_cast<int16_t>(-2)), "65534"},
        {fmt("%o %#x %X %#o", 8, 255, 255u, 8), "10 0xff FF 010"},
        {fmt("%+d %05d %-4d| % d", 5, 42, 7, 3), "+5 00042 7   |  3"},
        {fmt("%c%c", 'A', 98), "Ab"},
        {fmt("%3c|%-3c|", 'x', 'y'), "  x|y  |"},
        {fmt("%5.2f", 3.14159), " 3.14"},
        {fmt("%*d", 4, 7), "   7"},
        {fmt("%*d|", -4, 7), "7   |"},
        {fmt("%.*f", 2, 2.5), "2.50"},
        {fmt("%.*f", -1, 2.5), "2.500000"},
        {fmt("%e %E", 12345.678, 0.5), "1.234568e+04 5.000000E-01"},
        {fmt("%g %G", 1e20, 0.0001), "1e+20 0.0001"},
        {fmt("%f", 1.5f), "1.500000"},
        {fmt("%s and %s", "salt", std::string("pepper")), "salt and pepper"},
        {fmt("[%5s|%-5s|%.2s]", "ab", "cd", "efgh"), "[   ab|cd   |ef]"},
        {fmt("<%s>", nullptr), "<>"},
        {fmt("%s", static_cast<const char*>(nullptr)), ""},
        {fmt("%s", "100%"), "100%"},
        {fmt("%s", "caf[eacute]"), "caf\xe9"},
        {fmt("%^s", "sword"), "Sword"},
        {fmt("%^s", "  sword"), "  Sword"},
        {fmt("%^s", "[eacute]lan"), "\xc9lan"},
        {fmt("%^s", "\xe9lan"), "\xc9lan"},
        {fmt("%^s", "\xdf!"), "\xdf!"},
        {fmt("%^8s|", "orc"), "     Orc|"},
        {fmt("%^c", 'a'), "A"},
        {fmt("%^d", 5), "5"},
        {fmt("%p", reinterpret_cast<void*>(0x10)), "0x10"},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        // These rows carry no description, so a failure is traced by the row's index, counted from
        // 0.
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].got, rows[i].want);
    }
}

TEST(Format, PointersAndCounts) {
    const char* text = "text";
    char native[64];
    // The text form of a pointer depends on the C library, so the wanted value is taken from it at
    // run time. The char pointer must print as an address here and not as text.
    std::snprintf(native, sizeof native, "%p", static_cast<const void*>(text));
    EXPECT_EQ(fmt("%p", text), native);

    int count = 12345;
    // %n must still be matched with a pointer argument, but it adds no text and leaves the target
    // alone; a standard printf would have stored 2 here.
    EXPECT_EQ(fmt("ab%ncd", &count), "abcd");
    EXPECT_EQ(count, 12345) << "%n must write nothing";
}

TEST(Format, MismatchesGiveTheEmptyResult) {
    // Several rows pass the address of this variable; it must still be 0 at the end, which shows
    // that a rejected conversion did not write through it.
    int n = 0;
    // The two specs bracket the length limit: 101 digits are refused, while 99 digits are accepted
    // and the enormous width is then cut to 1023 columns.
    const std::string long_spec = "%" + std::string(101, '1') + "d";
    const std::string long_enough = "%" + std::string(99, '1') + "d";
    struct row {
        std::string got;
        const char* why;
    };
    // One bad conversion discards the whole result, including good text before it: "ok %d %q"
    // gives "" and not "ok 1 ". Arguments must match in number as well as in kind, so a surplus
    // one is a mismatch too, and a * takes an argument of its own, which leaves "%*d" with a
    // single argument one short.
    const row rows[] = {
        {fmt("ok %q", 1), "unknown letter"},
        {fmt("ok %d %q", 1, 2), "unknown letter after a good one"},
        {fmt("%Ld", 1), "L"},
        {fmt("%hd", 1), "h"},
        {fmt("%5n", &n), "n after flags"},
        {fmt("%a", 1.0), "not a conversion of ours"},
        {fmt("%d"), "missing argument"},
        {fmt("%d %d", 1), "too few arguments"},
        {fmt("%d", 1, 2), "surplus argument"},
        {fmt("plain", 1), "surplus argument, no conversions"},
        {fmt("%s", 5), "integer to %s"},
        {fmt("%s", 1.5), "double to %s"},
        {fmt("%s", &n), "pointer to %s"},
        {fmt("%d", "x"), "text to %d"},
        {fmt("%d", 1.5), "double to %d"},
        {fmt("%x", &n), "pointer to %x"},
        {fmt("%f", 1), "integer to %f"},
        {fmt("%c", "x"), "text to %c"},
        {fmt("%p", 5), "integer to %p"},
        {fmt("%n", 5), "integer to %n"},
        {fmt("%n"), "%n without argument"},
        {fmt("%*d", "4", 5), "text for *"},
        {fmt("%*d", 4), "* used up the only argument"},
        {fmt("abc%"), "ends after %"},
        {fmt("abc%5"), "ends inside a spec"},
        {fmt("abc%^"), "ends after ^"},
        {fmt(long_spec.c_str(), 1), "spec over 100 characters"},
        {fmt("%1$d", 1), "positional argument"},
        {fmt("%5-d", 1), "flag after width"},
        {fmt("%.5.5d", 1), "two precisions"},
        {fmt("%5ld%l", 1), "l at the end"},
        {fmt("%l.2d", 1), "l before precision"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(r.got, "");
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(fmt(long_enough.c_str(), 1), std::string(1023, ' ')) << "a 99-character spec is fine";

    // The result does not depend on how much of it fits.
    char small[4] = {'#', '#', '#', '#'};
    // Three characters and the terminator fill the buffer long before %q is reached, yet the
    // mismatch behind the cut must still empty the text.
    EXPECT_EQ(format_bounded(small, sizeof small, "abcdef %q", 1), 0u);
    EXPECT_STREQ(small, "");
}

TEST(Format, BoundedResults) {
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    // Size 5 leaves room for four characters and the terminator in buf[4]. The return value counts
    // what was stored, not the eight characters wanted as snprintf would, and buf[5] is the first
    // byte outside the limit.
    EXPECT_EQ(format_bounded(buf, 5, "%s", "abcdefgh"), 4u);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], '#');

    EXPECT_EQ(format_bounded(buf, 1, "%d", 12345), 0u);
    EXPECT_STREQ(buf, "");

    // The call before put a terminator in buf[0], so the filler has to be renewed for the size 0
    // check to mean anything.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(format_bounded(buf, 0, "%d", 12345), 0u);
    EXPECT_EQ(buf[0], '#') << "size 0 writes nothing";

    EXPECT_EQ(format_bounded(buf, sizeof buf, nullptr), 0u);
    EXPECT_STREQ(buf, "");

    // A single conversion holds at most 1023 characters.
    const std::string long_text(2000, 'z');
    EXPECT_EQ(fmt("%s", long_text), std::string(1023, 'z'));
    // The number stands at the right end of its 2000 columns, so cutting the conversion at 1023
    // leaves only blanks. The literal '>' after it still appears, because the limit holds for one
    // conversion and not for the whole result.
    EXPECT_EQ(fmt("<%2000d>", 7), "<" + std::string(1023, ' ') + ">");
    EXPECT_EQ(fmt("%s%s", long_text, "!"), std::string(1023, 'z') + "!");
}

TEST(Format, AppendAdvancesThePosition) {
    // The position is both read and updated, and after each call it is the index of the
    // terminator. After 7 characters, 12 bytes leave room for 4 more, so "overflowing" is cut to
    // "over" and the position stops at 11, the last index.
    char buf[12];
    size_t pos = 0;
    format_append(buf, sizeof buf, &pos, "%s", "abc");
    format_append(buf, sizeof buf, &pos, "-%d-", 42);
    EXPECT_STREQ(buf, "abc-42-");
    EXPECT_EQ(pos, 7u);
    format_append(buf, sizeof buf, &pos, "%s", "overflowing");
    EXPECT_STREQ(buf, "abc-42-over");
    EXPECT_EQ(pos, 11u);
    format_append(buf, sizeof buf, &pos, "x");
    EXPECT_EQ(pos, 11u);
    // A position already at the size leaves no room even for a terminator, so neither the text nor
    // the position may change.
    pos = sizeof buf;
    format_append(buf, sizeof buf, &pos, "x");
    EXPECT_EQ(pos, sizeof buf);
    EXPECT_STREQ(buf, "abc-42-over");
}

// Frees the shared buffer after each test, so that the next one starts with no buffer and its
// growth checks do not depend on the order in which tests run.
class FormatStaticTest : public ::testing::Test {
protected:
    void TearDown() override { free_format_buffer(); }
};

TEST_F(FormatStaticTest, GrowsToHoldTheWholeResult) {
    // Each half stays under the 1023 characters allowed to one conversion, so the full 2000 must
    // come back. Literal text has no such limit, hence the 3000 characters below.
    const std::string half(1000, 'a');
    const char* s = format_static("%s%s", half, half);
    EXPECT_EQ(std::string(s), half + half);

    const std::string literal(3000, 'q');
    EXPECT_EQ(std::string(format_static(literal.c_str())), literal);

    // Exactly filling the first buffer still comes back whole.
    free_format_buffer();
    // With the terminator this needs exactly 1024 bytes.
    const std::string edge(1023, 'e');
    EXPECT_EQ(std::string(format_static("%s", edge)), edge);
}

TEST_F(FormatStaticTest, ArgumentsMayBeTheSharedBuffer) {
    EXPECT_STREQ(format_static("%s!", format_static("x")), "x!");

    // Both arguments point into the buffer that the next call overwrites: it holds "5-y", so a + 2
    // is "y". The arguments have to be read before their text is replaced.
    char* a = format_static("%d-%s", 5, "y");
    EXPECT_STREQ(format_static("[%s|%s]", a + 2, a), "[y|5-y]");

    // The format itself may come from the buffer.
    EXPECT_STREQ(format_static(format_static("%%d-%s", "z"), 9), "9-z");

    // And the buffer may have to grow while an argument lives in it.
    free_format_buffer();
    char* big = format_static("%s", std::string(1000, 'b'));
    // The result is copied into a string at once. Growing may move the buffer, so `big` must not
    // be used after this call.
    std::string got = format_static("%s%s%s", big, big, "!");
    EXPECT_EQ(got, std::string(2000, 'b') + "!");

    char* kept = format_static("keep");
    // A null format formats nothing and hands back the current buffer with its last text; this
    // line compares the pointers, the next one the contents.
    EXPECT_EQ(format_static(nullptr), kept);
    EXPECT_STREQ(format_static(nullptr), "keep");
}

TEST_F(FormatStaticTest, MismatchGivesTheEmptyText) {
    EXPECT_STREQ(format_static("%d", "text"), "");
    EXPECT_STREQ(format_static("%s %s", "only one"), "");
}

// ---------------------------------------------------------------------------
// Character-name escapes

TEST(Escapes, TableRows) {
    int short_forms = 0;
    for (const char_escape_row& r : char_escape_table) {
        SCOPED_TRACE(r.name);
        // Looking up each row by its name must give that row's own code, so no name can stand in
        // the table twice with different codes.
        EXPECT_EQ(char_escape_to_code(r.name), r.code);
        if (std::strlen(r.name) == 2) short_forms++;
    }
    // The two-character names fill indices 0 to 54 and the long names start at 55; the four checks
    // below pin both ends of each group.
    EXPECT_EQ(short_forms, 55);
    EXPECT_STREQ(char_escape_table[0].name, "`A");
    EXPECT_STREQ(char_escape_table[54].name, "\"y");
    EXPECT_STREQ(char_escape_table[55].name, "iexcl");
    EXPECT_STREQ(char_escape_table[123].name, "yuml");

    struct row {
        const char* name;
        int code;
    };
    // Lookup is exact and case-sensitive, so Eacute is 201 and eacute 233, while EACUTE and AElig
    // are unknown. An unknown or empty name gives 0.
    const row rows[] = {
        {"`A", 192},    {"'Y", 221},    {"~n", 241},    {"/o", 248},     {",C", 199},   {"*a", 229},
        {"\"y", 255},   {"iexcl", 161}, {"euro", 162},  {"sect", 167},   {"Aelig", 198}, {"aelig", 230},
        {"ETH", 208},   {"eth", 240},   {"THORN", 222}, {"szlig", 223},  {"eacute", 233}, {"Eacute", 201},
        {"EACUTE", 0},  {"AElig", 0},   {"times", 0},   {"divide", 0},   {"", 0},        {"'x", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(char_escape_to_code(r.name), r.code);
    }
}

TEST(Escapes, LeadingEscape) {
    uint8_t code = 0;
    // Text after the closing bracket does not matter, but both brackets must be there and the name
    // must be known. The long and the short name of a character give the same code.
    EXPECT_TRUE(decode_leading_escape("[eacute]tc", &code));
    EXPECT_EQ(code, 233);
    EXPECT_TRUE(decode_leading_escape("['e]", &code));
    EXPECT_EQ(code, 233);
    EXPECT_FALSE(decode_leading_escape("eacute]", &code));
    EXPECT_FALSE(decode_leading_escape("[eacute", &code));
    EXPECT_FALSE(decode_leading_escape("[foo]", &code));
    EXPECT_FALSE(decode_leading_escape(("[" + std::string(81, 'a') + "]").c_str(), &code));
}

// Changes a single code, so a test can tell that the display hook ran and that other codes came
// through it as they were.
static uint8_t test_display_form(uint8_t code) { return code == 0xe9 ? '#' : code; }

TEST(Escapes, DecodeText) {
    const std::string long_name = "[" + std::string(80, 'a') + "]";
    struct row {
        std::string in;
        int mode;
        std::string want;
    };
    // Mode 0 stores the character code, mode 1 passes it through the display hook if one is set,
    // and mode 2 replaces it with plain ASCII, using a blank where there is no single letter:
    // Aelig and THORN become blanks, ETH becomes D. Modes 1 and 2 also reach raw codes that were
    // never escapes. A bracket that opens no known name stays as text, so "[[eacute]]" keeps its
    // outer pair.
    const row rows[] = {
        {"[foo]x", 0, "[foo]x"},
        {"a[eacute]", 2, "ae"},
        {"caf[eacute]", 0, "caf\xe9"},
        {"caf['e]s", 0, "caf\xe9s"},
        {"[eacute", 0, "[eacute"},
        {"[[eacute]]", 0, "[\xe9]"},
        {"[Aelig][ETH][eth][THORN]", 2, " Do "},
        {"[`A]bc[\"y]", 2, "Abcy"},
        {"raw \xe9 only", 2, "raw e only"},
        {"raw \xe9 only", 1, "raw \xe9 only"},  // no display form installed
        {"[EACUTE]", 0, "[EACUTE]"},
        {long_name, 0, long_name},
        {"", 0, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in + " mode " + std::to_string(r.mode));
        char buf[256];
        copy_bounded(buf, r.in.c_str(), sizeof buf);
        decode_text_escapes(buf, r.mode);
        EXPECT_EQ(std::string(buf), r.want);
    }

    // The hook is global, so it is cleared again before the comparison; otherwise later decoding
    // in mode 1 would still go through it.
    escape_display_translate = test_display_form;
    char shown[] = "caf[eacute] \xe8";
    decode_text_escapes(shown, 1);
    escape_display_translate = nullptr;
    EXPECT_STREQ(shown, "caf# \xe8");
}

TEST(Escapes, DecodedTextIsCutAt1023) {
    std::string text = "[eacute]" + std::string(1500, 'x');
    decode_text_escapes(text.data(), 0);
    // The decoded character and 1022 of the x's remain. Decoding does not change the std::string's
    // own size, so the length is measured up to the terminator.
    EXPECT_EQ(std::strlen(text.c_str()), 1023u);
    EXPECT_EQ(text[0], '\xe9');

    // With nothing decoded the text is left alone, however long.
    std::string plain(1500, 'y');
    decode_text_escapes(plain.data(), 0);
    EXPECT_EQ(std::strlen(plain.c_str()), 1500u);
}

TEST(Escapes, EncodeText) {
    struct row {
        std::string in;
        size_t size;
        std::string want;
    };
    // The short name is written where there is one, otherwise the long one. The size may cut an
    // escape in the middle: of two \xe9 in 6 bytes, the first takes 4 characters, the second
    // leaves only its bracket, and the last byte is the terminator. A code without a row is
    // blanked only when some other character was written as an escape. Size 1 leaves the text as
    // it was.
    const row rows[] = {
        {"caf\xe9", 64, "caf['e]"},
        {"\xc6on", 64, "[Aelig]on"},
        {"\xa1Hola!", 64, "[iexcl]Hola!"},
        {"a\xd7" "b", 64, "a\xd7" "b"},  // no row for 215 and no escape: unchanged
        {"\xd7\xe9", 64, " ['e]"},
        {"\x80\xe9", 64, " ['e]"},
        {"plain", 64, "plain"},
        {"\xe9\xe9", 6, "['e]["},
        {"ab\xe9", 4, "ab["},
        {"\xe9", 1, "\xe9"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in + " size " + std::to_string(r.size));
        char buf[128];
        std::memset(buf, '#', sizeof buf);
        copy_bounded(buf, r.in.c_str(), sizeof buf);
        encode_text_escapes(buf, r.size);
        EXPECT_EQ(std::string(buf), r.want);
        // The untouched area starts after the larger of the size and the copied input, because the
        // input alone can be longer than the size given to the encoder.
        for (size_t i = std::max(r.size, r.in.size() + 1); i < sizeof buf; i++) ASSERT_EQ(buf[i], '#');
    }
}

TEST(Escapes, EveryCodeWithARowSurvivesTheRoundTrip) {
    // The counter is an int: a uint8_t would wrap from 255 to 0 and never end the loop. Values
    // read back from the buffer are cast to uint8_t, since plain char may be signed.
    for (int c = 128; c < 256; c++) {
        SCOPED_TRACE(c);
        char buf[32] = {'<', static_cast<char>(c), '>', '\0'};
        encode_text_escapes(buf, sizeof buf);
        bool has_row = false;
        for (const char_escape_row& r : char_escape_table) has_row = has_row || r.code == c;
        if (!has_row) {
            // Alone it is left as it was; beside a written escape it becomes a blank.
            EXPECT_EQ(static_cast<uint8_t>(buf[1]), c);
            char mixed[32] = {static_cast<char>(c), '\xe9', '\0'};
            encode_text_escapes(mixed, sizeof mixed);
            EXPECT_STREQ(mixed, " ['e]");
            continue;
        }
        EXPECT_EQ(buf[1], '[');
        decode_text_escapes(buf, 0);
        EXPECT_EQ(static_cast<uint8_t>(buf[1]), c);
        EXPECT_STREQ(buf + 2, ">");
    }
}

TEST(Escapes, AsciiFallbackAndDowngrade) {
    struct row {
        int code;
        char plain;
    };
    const row rows[] = {
        {128, ' '}, {160, ' '}, {191, ' '}, {192, 'A'}, {197, 'A'}, {198, ' '}, {199, 'C'}, {203, 'E'},
        {207, 'I'}, {208, 'D'}, {209, 'N'}, {214, 'O'}, {215, ' '}, {216, 'O'}, {220, 'U'}, {221, 'Y'},
        {222, ' '}, {223, ' '}, {224, 'a'}, {230, ' '}, {231, 'c'}, {240, 'o'}, {241, 'n'}, {246, 'o'},
        {247, ' '}, {248, 'o'}, {252, 'u'}, {253, 'y'}, {254, ' '}, {255, 'y'},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        // The table begins at code 128, so code 192 is found at index 64.
        EXPECT_EQ(ascii_fallback_table[r.code - 128], r.plain);
        char c = static_cast<char>(r.code);
        // Mode 2 replaces the character and mode 0 must leave it, so it is set afresh between the
        // calls.
        downgrade_char(&c, 2);
        EXPECT_EQ(c, r.plain);
        c = static_cast<char>(r.code);
        downgrade_char(&c, 0);
        EXPECT_EQ(static_cast<uint8_t>(c), r.code);
    }
    char low = 'x';
    downgrade_char(&low, 2);
    EXPECT_EQ(low, 'x');
}

TEST(Escapes, PercentSignsAreDoubledWithinTheSize) {
    struct row {
        std::string in;
        size_t size;
        std::string want;
    };
    // Doubling needs room for both signs and the terminator. In "a%b%c" the text "a%%b" takes 4
    // characters, so the second pair would bring it to 6 plus the terminator: size 7 holds it,
    // size 6 stops before it.
    const row rows[] = {
        {"50% off", 64, "50%% off"},
        {"%%", 64, "%%%%"},
        {"a%b%c", 6, "a%%b"},  // a '%' that cannot be doubled is not left single
        {"a%b%c", 7, "a%%b%%"},
        {"abcdef", 4, "abc"},
        {"none", 64, "none"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in + " size " + std::to_string(r.size));
        char buf[64];
        std::memset(buf, '#', sizeof buf);
        copy_bounded(buf, r.in.c_str(), sizeof buf);
        escape_percent_signs(buf, r.size);
        EXPECT_EQ(std::string(buf), r.want);
        for (size_t i = std::max(r.size, r.in.size() + 1); i < sizeof buf; i++) ASSERT_EQ(buf[i], '#');
        // The result serves as a format that prints the text back.
        const std::string printed = fmt(buf);
        // A cut result prints back only the start of the input, so it is compared with a prefix of
        // the same length.
        EXPECT_EQ(printed, r.in.substr(0, printed.size()));
    }
    std::string huge(1500, 'h');
    // The size allows for all 1500 characters and the terminator, yet the result still stops at
    // 1023.
    escape_percent_signs(huge.data(), huge.size() + 1);
    EXPECT_EQ(std::strlen(huge.c_str()), 1023u);
    char untouched[2] = {'%', '\0'};
    escape_percent_signs(untouched, 0);
    EXPECT_STREQ(untouched, "%");
}

// ---------------------------------------------------------------------------
// Error line and quitting through the formatter

TEST(FormatErrors, ErrorPrintfFormatsTheLine) {
    // The name is a global that prefixes each error line, so it is put back after the captured
    // output has been checked.
    const char* saved = invocation_name;
    invocation_name = "quelmire";
    testing::internal::CaptureStderr();
    error_printf("cannot open %s (%d)", "news.txt", 2);
    // A mismatch formats to the empty text, but the line is still written with its prefix and
    // newline.
    error_printf("%d", "mismatch");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quelmire: cannot open news.txt (2)\nquelmire: \n");
    invocation_name = saved;
}

TEST(FormatErrorsDeathTest, QuitPrintfQuitsWithTheText) {
    // In this style the child process runs the test again from its start instead of going on from
    // a fork. The name and the hook are set inside the child's statement, so the parent's values
    // need no restoring.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            invocation_name = "quelmire";
            quit_hook = nullptr;
            quit_printf("lost %s at %d", "the map", 3);
        },
        testing::ExitedWithCode(1), "^quelmire: lost the map at 3\n$");
}
