/*
 * Tests character classes, bounded string functions, memory hooks, and error and quit handling.
 * Most string checks run over a table of rows, and the bounded functions write to buffers filled
 * with '#', so that a write past the given size shows. The memory and error tests replace global
 * hooks with fakes that count or record calls, and their fixtures clear or restore the hooks.
 * Tests of quitting run in a child process, which lets them check exit status and error output
 * after the process has ended.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(CharClassTable, ClassesAndCaseFormsOfChosenCodes) {
    struct row {
        int code;
        int upper;
        int lower;
        uint8_t bits;
    };
    // The rows sit at the edges of the classes: 20 is a control code and 21 is not, ':' and ';'
    // count as digits but '@' doesn't, and 215 and 247 are signs among the accented letters. Codes
    // 223 and 255 are lower case letters without an upper form here, so they map to themselves.
    const row rows[] = {
        {0, 0, 0, 0},
        {1, 1, 1, CHAR_CONTROL},
        {'\t', '\t', '\t', CHAR_CONTROL},
        {20, 20, 20, CHAR_CONTROL},
        {21, 21, 21, 0},
        {27, 27, 27, 0},
        {' ', ' ', ' ', CHAR_SPACE},
        {'!', '!', '!', CHAR_PUNCT},
        {'0', '0', '0', CHAR_DIGIT},
        {'9', '9', '9', CHAR_DIGIT},
        {':', ':', ':', CHAR_DIGIT},
        {';', ';', ';', CHAR_DIGIT},
        {'@', '@', '@', CHAR_PUNCT},
        {'A', 'A', 'a', CHAR_UPPER | CHAR_VOWEL},
        {'B', 'B', 'b', CHAR_UPPER},
        {'Z', 'Z', 'z', CHAR_UPPER},
        {'a', 'A', 'a', CHAR_LOWER | CHAR_VOWEL},
        {'u', 'U', 'u', CHAR_LOWER | CHAR_VOWEL},
        {'y', 'Y', 'y', CHAR_LOWER},
        {'~', '~', '~', CHAR_PUNCT},
        {127, 127, 127, CHAR_CONTROL},
        {160, 160, 160, 0},
        {161, 161, 161, CHAR_PUNCT},
        {167, 167, 167, CHAR_PUNCT},
        {168, 168, 168, CHAR_CONTROL},
        {174, 174, 174, CHAR_CONTROL},
        {175, 175, 175, 0},
        {191, 191, 191, CHAR_PUNCT},
        {192, 192, 224, CHAR_UPPER | CHAR_VOWEL},
        {199, 199, 231, CHAR_UPPER},
        {201, 201, 233, CHAR_UPPER | CHAR_VOWEL},
        {215, 215, 215, 0},
        {222, 222, 254, CHAR_UPPER},
        {223, 223, 223, CHAR_LOWER},
        {233, 201, 233, CHAR_LOWER | CHAR_VOWEL},
        {247, 247, 247, 0},
        {254, 222, 254, CHAR_LOWER},
        {255, 255, 255, CHAR_LOWER},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        const uint8_t c = static_cast<uint8_t>(r.code);
        EXPECT_EQ(char_to_upper(c), r.upper);
        EXPECT_EQ(char_to_lower(c), r.lower);
        EXPECT_EQ(char_class_table[c].class_bits, r.bits);
    }
}

// The expected sums follow the code ranges. Upper case is A to Z plus 192 to 222 without 215, 26 +
// 30. Lower case is a to z plus 223 to 255 without 247, 26 + 32. Control codes are 1 to 20, 127
// and 168 to 174. Digits are the ten figures with ':' and ';'.
TEST(CharClassTable, ClassCountsOverAllCodes) {
    int space = 0, upper = 0, lower = 0, control = 0, digit = 0;
    for (int c = 0; c < 256; c++) {
        const uint8_t b = char_class_table[c].class_bits;
        space += (b & CHAR_SPACE) != 0;
        upper += (b & CHAR_UPPER) != 0;
        lower += (b & CHAR_LOWER) != 0;
        control += (b & CHAR_CONTROL) != 0;
        digit += (b & CHAR_DIGIT) != 0;
        EXPECT_FALSE((b & CHAR_UPPER) && (b & CHAR_LOWER)) << c;
    }
    EXPECT_EQ(space, 1);
    EXPECT_EQ(upper, 26 + 30);
    EXPECT_EQ(lower, 26 + 32);
    EXPECT_EQ(control, 20 + 1 + 7);
    EXPECT_EQ(digit, 12);
}

TEST(Strings, LowerIsLatin1Aware) {
    // The literal is split because a hex escape takes in all hex digits that follow, so B and c
    // would become part of the number.
    char s[] = "\xc0" "Bc \xc9LAN \xdf\xd7!";
    string_lower(s);
    EXPECT_STREQ(s, "\xe0"
                    "bc \xe9lan \xdf\xd7!");
}

// The result is the full length of the source, however much was copied, so a result not below the
// size means text was cut: "hello" into 5 bytes stores "hell" and returns 5.
TEST(Strings, CopyBounded) {
    struct row {
        const char* src;
        size_t size;
        const char* want;
        size_t ret;
    };
    const row rows[] = {
        {"hello", 16, "hello", 5}, {"hello", 6, "hello", 5}, {"hello", 5, "hell", 5},
        {"hello", 1, "", 5},       {"", 4, "", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.size);
        char buf[20];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(copy_bounded(buf, r.src, r.size), r.ret);
        EXPECT_STREQ(buf, r.want);
        for (size_t i = r.size; i < sizeof buf; i++) ASSERT_EQ(buf[i], '#') << "wrote past the size at " << i;
    }
    // With size 0 there is no room even for the terminator, so nothing is written, yet the length
    // is still returned.
    char guard[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(copy_bounded(guard, "abc", 0), 3u);
    EXPECT_EQ(std::memcmp(guard, "####", 4), 0);
}

// The result is the length the joined text needs. For "ab" and "cdef" with size 5, two characters
// fit before the terminator, giving "abcd", and 2 + 4 = 6 is returned.
TEST(Strings, AppendBounded) {
    struct row {
        const char* start;
        const char* src;
        size_t size;
        const char* want;
        size_t ret;
    };
    const row rows[] = {
        {"ab", "cd", 10, "abcd", 4},
        {"ab", "cdef", 5, "abcd", 6},
        {"abcd", "xy", 5, "abcd", 6},  // full: unchanged, needed length returned
        {"abc", "xy", 5, "abcx", 5},
        {"", "xyz", 2, "x", 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.start) + "+" + r.src);
        char buf[20];
        std::memset(buf, '#', sizeof buf);
        std::strcpy(buf, r.start);
        EXPECT_EQ(append_bounded(buf, r.src, r.size), r.ret);
        EXPECT_STREQ(buf, r.want);
        for (size_t i = r.size; i < sizeof buf; i++) ASSERT_EQ(buf[i], '#') << "wrote past the size at " << i;
    }
    char guard[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(append_bounded(guard, "ab", 0), 2u);
    EXPECT_EQ(std::memcmp(guard, "####", 4), 0);
    // A destination with no terminator inside its size is full, and is not read beyond it.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    // All 4 bytes count as used, so the result is 4 + 2 = 6.
    EXPECT_EQ(append_bounded(unterminated, "xy", sizeof unterminated), 6u);
    EXPECT_EQ(std::memcmp(unterminated, "abcd", 4), 0);
}

TEST(Strings, EqualityPrefixSuffix) {
    EXPECT_TRUE(strings_equal("abc", "abc"));
    EXPECT_FALSE(strings_equal("abc", "abd"));
    EXPECT_FALSE(strings_equal("abc", "ab"));
    EXPECT_TRUE(strings_equal("", ""));

    struct row {
        const char* s;
        const char* t;
        bool prefix;
        bool suffix;
    };
    // An empty text is a prefix and suffix of anything, and one longer than the string is neither.
    // For "ab" and "xab" a suffix comparison without a length check would start before the string.
    const row rows[] = {
        {"sword", "", true, true},   {"", "", true, true},         {"", "a", false, false},
        {"sword", "sw", true, false}, {"sword", "rd", false, true}, {"sword", "sword", true, true},
        {"sword", "swords", false, false}, {"ab", "xab", false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.s) + "|" + r.t);
        EXPECT_EQ(has_prefix(r.s, r.t), r.prefix);
        EXPECT_EQ(has_suffix(r.s, r.t), r.suffix);
    }
}

// Only -1, 0 and 1 are expected as results. A count of 0 or less compares nothing and gives 0, and
// a count beyond the end stops at the terminator, where the shorter text sorts first.
TEST(Strings, CompareCaselessN) {
    struct row {
        const char* a;
        const char* b;
        int n;
        int want;
    };
    const row rows[] = {
        {"Hello", "hELLO", 5, 0}, {"Hello", "help", 3, 0}, {"Hello", "help", 4, -1}, {"help", "Hello", 4, 1},
        {"abc", "abd", 0, 0},     {"abc", "xyz", -3, 0},   {"ab", "ab", 10, 0},      {"ab", "abc", 10, -1},
        {"abc", "ab", 10, 1},     {"[", "A", 1, -1},  // '[' sorts before 'a' once letters are lowered
        {"\xc9", "\xe9", 1, -1},  // only ASCII letters are folded
        {"\xe9", "a", 1, 1},   // high codes compare as unsigned
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + "|" + r.b + "|" + std::to_string(r.n));
        EXPECT_EQ(compare_caseless_n(r.a, r.b, r.n), r.want);
    }
}

// ---------------------------------------------------------------------------
// Memory

static int fake_allocations = 0;
static int fake_releases = 0;
static char fake_block[64];

// Counts the calls, so a test can tell whether the allocator was reached at all.
static void* failing_allocate(size_t) {
    fake_allocations++;
    return nullptr;
}
static void counting_release(void* p) {
    fake_releases++;
    std::free(p);
}
// Hands out the static block for up to 64 bytes and null for more. The block isn't from the heap,
// so it must not be released.
static void* rescue(size_t n) { return n <= sizeof fake_block ? fake_block : nullptr; }

class MemoryTest : public ::testing::Test {
protected:
    // The copy is made when the fixture is built, before a test can change the hooks.
    memory_hooks_record saved = memory_hooks;
    void SetUp() override {
        fake_allocations = 0;
        fake_releases = 0;
    }
    void TearDown() override { memory_hooks = saved; }
};

TEST_F(MemoryTest, ZeroBytesGiveNullAndNeverQuit) {
    memory_hooks.allocate = failing_allocate;
    // Zero is answered before the allocator is called. Had the failing allocator been reached, its
    // null would have counted as out of memory.
    EXPECT_EQ(memory_alloc(0), nullptr);
    EXPECT_EQ(fake_allocations, 0);
}

TEST_F(MemoryTest, AllocateDuplicateRelease) {
    void* p = memory_alloc(100);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 100);
    memory_hooks.release = counting_release;
    EXPECT_EQ(memory_free(p), 0);
    // A null pointer is accepted without calling the release hook, so the count stays at 1; the
    // same holds for string_release below, where it ends at 2.
    EXPECT_EQ(memory_free(nullptr), 0);
    EXPECT_EQ(fake_releases, 1);

    EXPECT_EQ(string_duplicate(nullptr), nullptr);
    char* copy = string_duplicate("quelmire");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "quelmire");
    EXPECT_EQ(string_release(copy), 0);
    EXPECT_EQ(string_release(nullptr), 0);
    EXPECT_EQ(fake_releases, 2);
}

TEST_F(MemoryTest, FailedAllocationUsesTheOutOfMemoryHook) {
    memory_hooks.allocate = failing_allocate;
    memory_hooks.out_of_memory = rescue;
    EXPECT_EQ(memory_alloc(16), fake_block);
    EXPECT_EQ(fake_allocations, 1);
}

// ---------------------------------------------------------------------------
// The error line and quitting

class ErrorLineTest : public ::testing::Test {
protected:
    const char* saved_name = invocation_name;
    void TearDown() override {
        invocation_name = saved_name;
        error_report_hook = nullptr;
    }
};

static std::string hooked_error;
static void keep_error(const char* msg) { hooked_error = msg; }

TEST_F(ErrorLineTest, NameColonBlankMessage) {
    invocation_name = "quelmire";
    testing::internal::CaptureStderr();
    report_error("bad thing");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quelmire: bad thing\n");

    invocation_name = nullptr;
    testing::internal::CaptureStderr();
    report_error("bad thing");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "?: bad thing\n");

    // A message is data, never a format.
    testing::internal::CaptureStderr();
    report_error("100%s %n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "?: 100%s %n\n");
}

TEST_F(ErrorLineTest, HookReplacesTheLine) {
    error_report_hook = keep_error;
    testing::internal::CaptureStderr();
    report_error("to the hook");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(hooked_error, "to the hook");
}

// The quit hook writes to the error stream so the parent can see that it ran, and when.
static void noisy_quit_hook(const char* msg) { std::fprintf(stderr, "hook(%s)\n", msg ? msg : "none"); }
static void requitting_hook(const char* msg) {
    std::fprintf(stderr, "hook(%s)\n", msg ? msg : "none");
    quit_with("hook failed");
}

class QuitDeathTest : public ::testing::Test {
protected:
    // The threadsafe style starts the test program anew for the child. Hooks set inside
    // EXPECT_EXIT change only that child, so nothing has to be restored.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(QuitDeathTest, NoMessageExitsZeroAfterTheHook) {
    EXPECT_EXIT(
        {
            quit_hook = noisy_quit_hook;
            quit_with(nullptr);
        },
        testing::ExitedWithCode(0), "^hook\\(none\\)\n$");
    EXPECT_EXIT(
        {
            quit_hook = nullptr;
            quit_with(nullptr);
        },
        testing::ExitedWithCode(0), "^$");
}

// The hook comes first and the error line after it, and a message turns the exit status from 0
// into 1.
TEST_F(QuitDeathTest, MessageGoesToTheErrorStreamWithStatusOne) {
    EXPECT_EXIT(
        {
            invocation_name = "quelmire";
            quit_hook = noisy_quit_hook;
            quit_with("the end");
        },
        testing::ExitedWithCode(1), "^hook\\(the end\\)\nquelmire: the end\n$");
    EXPECT_EXIT(
        {
            invocation_name = "quelmire";
            quit_hook = nullptr;
            quit_with("the end");
        },
        testing::ExitedWithCode(1), "^quelmire: the end\n$");
}

// The hook calls quit_with again. That inner call skips the hook, prints its own message and
// exits, so "first" appears only in the hook's line and no endless recursion starts.
TEST_F(QuitDeathTest, HookThatQuitsAgainRunsOnce) {
    EXPECT_EXIT(
        {
            invocation_name = "quelmire";
            quit_hook = requitting_hook;
            quit_with("first");
        },
        testing::ExitedWithCode(1), "^hook\\(first\\)\nquelmire: hook failed\n$");
}

TEST_F(QuitDeathTest, AllocationFailureQuitsWithOutOfMemory) {
    EXPECT_EXIT(
        {
            invocation_name = "quelmire";
            quit_hook = nullptr;
            memory_hooks.allocate = failing_allocate;
            memory_alloc(32);
        },
        testing::ExitedWithCode(1), "^quelmire: Out of Memory!\n$");
    // A rescue hook that finds nothing either must not let null through.
    EXPECT_EXIT(
        {
            invocation_name = "quelmire";
            quit_hook = nullptr;
            memory_hooks.allocate = failing_allocate;
            memory_hooks.out_of_memory = rescue;
            memory_alloc(sizeof fake_block + 1);
        },
        testing::ExitedWithCode(1), "Out of Memory!");
}
