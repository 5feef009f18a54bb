/*
 * Checks the file layer against real files, pipes and environment settings: line reading, chunked
 * transfers, path joining, formatted writing, time comparison, temporary files and renaming. Most
 * tests use a fixture that gives them a private directory and raw read and write helpers, so
 * contents are prepared and inspected without the functions under test. Tests that change
 * process-wide state, such as a signal handler, a hook, the edit directory or TMPDIR, put the old
 * value back before they end.
 */
#include "core/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/format.h"
#include "core/lib_paths.h"

// Each test works in a fresh directory of its own, removed afterwards.
class FilesTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so it needs a writable string,
        // which then becomes dir.
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmire-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The error_code overload reports a failed removal without throwing, so clean-up cannot
        // disturb the test's result.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    void write_raw(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps "\r" and "\n" exactly as the test gave them.
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }
    std::string read_raw(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Every line file_read_line gives for the file, until it reports the end.
    std::vector<std::string> read_lines(const std::string& bytes, size_t size = 1024) {
        write_raw("lines.txt", bytes);
        FILE* f = file_open_stream(path("lines.txt").c_str(), "r");
        // EXPECT rather than ASSERT, since a fatal assertion can be used only in functions
        // returning void.
        EXPECT_NE(f, nullptr);
        std::vector<std::string> lines;
        // Filled with 'Z' so that the final check for an empty string proves file_read_line wrote
        // the terminator, even for an empty file, where the first call already reports the end.
        // The guard stops a reader that never reports it.
        std::vector<char> buf(size + 1, 'Z');
        for (int guard = 0; guard < 100 && file_read_line(f, buf.data(), size) == 0; guard++) lines.emplace_back(buf.data());
        EXPECT_STREQ(buf.data(), "") << "the end of the file leaves an empty buffer";
        file_close_stream(f);
        return lines;
    }
};

using lines = std::vector<std::string>;

// A 1024-byte buffer holds 1023 characters and the terminator, so 1500 letters come back as 1023
// and 477. The line end after exactly 1023 letters is consumed with them, be it "\n" or "\r\n".
TEST_F(FilesTest, ReadLineSplitsLongLinesAtTheLimit) {
    const std::string a1500(1500, 'a');
    EXPECT_EQ(read_lines(a1500 + "\nend\n"), (lines{std::string(1023, 'a'), std::string(477, 'a'), "end"}));
    // A newline right at the limit gives no extra empty line.
    const std::string a1023(1023, 'a');
    EXPECT_EQ(read_lines(a1023 + "\nnext\n"), (lines{a1023, "next"}));
    EXPECT_EQ(read_lines(a1023 + "\r\nnext\r\n"), (lines{a1023, "next"}));
    // Buffers larger than 1024 still hold lines of at most 1023 characters.
    EXPECT_EQ(read_lines(a1500, 4096), (lines{std::string(1023, 'a'), std::string(477, 'a')}));
}

TEST_F(FilesTest, ReadLineShapesCharacters) {
    struct row {
        const char* what;
        std::string bytes;
        lines expected;
    };
    // Tab stops are 8 columns apart: after "a" a tab adds 7 spaces, after 8 characters it adds 8.
    // The literal with high bytes is split because a hex escape would otherwise take the following
    // "c" or "d" as another digit. A lone "\r" after the last newline still yields an empty line,
    // while an empty file yields none.
    const row rows[] = {
        {"tab to the next stop", "a\tb\n", {"a       b"}},
        {"tab at a stop", "12345678\tx\n", {"12345678        x"}},
        {"escape", "[eacute]\n", {"\xe9"}},
        {"unknown escape", "[foo]x\n", {"[foo]x"}},
        {"no final newline", "one\ntwo", {"one", "two"}},
        {"empty lines", "\n\nx\n", {"", "", "x"}},
        {"empty file", "", {}},
        {"CR, controls and high bytes dropped", "a\rb\x80\xff" "c\x01\x7f" "d\r\n", {"abcd"}},
        {"only a CR at the end", "x\n\r", {"x", ""}},
    };
    for (const row& r : rows) EXPECT_EQ(read_lines(r.bytes), r.expected) << r.what;
}

TEST_F(FilesTest, ReadLineTabReachingTheLimitEndsTheLine) {
    // 1020 characters, then a tab whose stop (1024) lies past the limit of 1023.
    const std::string head(1020, 'x');
    EXPECT_EQ(read_lines(head + "\ttail\nlast\n"), (lines{head + "   ", "tail", "last"}));
    // The same with a small buffer: limit 9, tab at column 8.
    EXPECT_EQ(read_lines("abcdefgh\tX\n", 10), (lines{"abcdefgh ", "X"}));
    // A stop exactly at the limit.
    EXPECT_EQ(read_lines("abc\tdef\n", 9), (lines{"abc     ", "def"}));
}

TEST_F(FilesTest, ReadLineSmallSizes) {
    EXPECT_EQ(read_lines("abcdefgh\nij\n", 5), (lines{"abcd", "efgh", "ij"}));

    write_raw("s.txt", "abc\n");
    FILE* f = file_open_stream(path("s.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[4] = {'q', 'q', 'q', '\0'};
    EXPECT_NE(file_read_line(f, buf, 0), 0);
    EXPECT_EQ(buf[0], 'q') << "size 0 writes nothing";
    // Room for the terminator alone counts as success with an empty line. The following read must
    // still get "abc", so these calls depend on their order.
    EXPECT_EQ(file_read_line(f, buf, 1), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(file_read_line(f, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "abc") << "size 1 consumed nothing";
    EXPECT_NE(file_read_line(f, buf, sizeof buf), 0);
    EXPECT_EQ(file_close_stream(f), 0);

    EXPECT_NE(file_read_line(nullptr, buf, sizeof buf), 0);
    EXPECT_EQ(file_close_stream(nullptr), -1);
}

TEST_F(FilesTest, ChunkedTransfersRoundTrip) {
    std::vector<unsigned char> data(40000);
    // i * 7 alone repeats every 256 bytes; adding i / 256 makes the blocks differ, so a piece
    // stored in the wrong place would show.
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<unsigned char>(i * 7 + i / 256);

    int fd = file_create(path("blob").c_str(), 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(file_lock_stub(fd), 0);
    EXPECT_EQ(file_write_chunked(fd, data.data(), data.size()), 0);
    EXPECT_EQ(file_close(fd), 0);
    EXPECT_EQ(std::filesystem::file_size(path("blob")), 40000u);

    fd = file_open_binary(path("blob").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<unsigned char> back(data.size());
    EXPECT_EQ(file_read_chunked(fd, back.data(), back.size()), 0);
    EXPECT_EQ(back, data);

    // Seeking, then a read that runs past the end within its second piece.
    EXPECT_EQ(file_seek(fd, 40000 - 16484), 0);
    std::vector<unsigned char> tail(40000, 0);
    EXPECT_EQ(file_read_chunked(fd, tail.data(), tail.size()), 1);
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 16484, data.end() - 16484));
    // An impossible offset on a good descriptor gives 1, whereas a bad descriptor gives -1 in the
    // next test.
    EXPECT_EQ(file_seek(fd, -1), 1);
    EXPECT_EQ(file_close(fd), 0);

    // Creating again is refused and leaves the file as it was.
    EXPECT_EQ(file_create(path("blob").c_str(), 0644), -1);
    EXPECT_EQ(std::filesystem::file_size(path("blob")), 40000u);
}

TEST_F(FilesTest, ChunkedTransfersRejectBadDescriptors) {
    char b[4] = {};
    // A negative descriptor gives -1; a transfer that fails on a valid descriptor gives 1, as the
    // write at the end of this test shows.
    EXPECT_EQ(file_read_chunked(-1, b, sizeof b), -1);
    EXPECT_EQ(file_write_chunked(-1, b, sizeof b), -1);
    EXPECT_EQ(file_seek(-1, 0), -1);
    EXPECT_EQ(file_close(-1), -1);
    EXPECT_EQ(file_lock_stub(-1), -1);
    EXPECT_EQ(file_open_binary(path("missing").c_str(), O_RDONLY), -1);
    EXPECT_EQ(file_create(path("no/such/dir").c_str(), 0644), -1);
    // Writing to a read-only descriptor fails in the first piece.
    write_raw("ro", "x");
    int fd = file_open_binary(path("ro").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(file_write_chunked(fd, b, sizeof b), 1);
    file_close(fd);
}

TEST_F(FilesTest, ChunkedReadCollectsAPieceArrivingInBits) {
    // A pipe hands the data over in small bursts; each piece is still filled.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::vector<unsigned char> data(40000);
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<unsigned char>(i % 251);
    // The writer runs beside the read, so the reader meets a pipe that is still being filled and
    // must keep reading after short results.
    std::thread writer([&] {
        for (size_t at = 0; at < data.size(); at += 1000) {
            EXPECT_EQ(write(p[1], data.data() + at, 1000), 1000);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Without this close, the one-byte read at the end would block instead of finding the end
        // of the data.
        close(p[1]);
    });
    std::vector<unsigned char> back(data.size());
    EXPECT_EQ(file_read_chunked(p[0], back.data(), back.size()), 0);
    writer.join();
    EXPECT_EQ(back, data);
    char extra;
    EXPECT_EQ(file_read_chunked(p[0], &extra, 1), 1) << "the pipe is closed and empty";
    close(p[0]);
}

// An empty handler is needed because a signal set to SIG_IGN would not interrupt the read at all.
static void ignore_signal(int) {}

TEST_F(FilesTest, ChunkedReadSurvivesInterruptingSignals) {
    // A handler without SA_RESTART makes a blocked read fail with EINTR.
    struct sigaction action = {};
    struct sigaction saved = {};
    action.sa_handler = ignore_signal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // A value that none of the transfer results checked here use, so an assignment by the thread
    // can be told apart.
    int result = -2;
    std::vector<char> back(100);
    std::thread reader([&] { result = file_read_chunked(p[0], back.data(), back.size()); });
    // The pipe stays empty during these five signals, so the reader has nothing to return and must
    // retry. The data is written afterwards.
    for (int i = 0; i < 5; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pthread_kill(reader.native_handle(), SIGUSR1);
    }
    const std::string data(100, 'k');
    EXPECT_EQ(write(p[1], data.data(), data.size()), 100);
    // result and back belong to the reader thread until it has been joined.
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::string(back.begin(), back.end()), data);
    close(p[0]);
    close(p[1]);
    sigaction(SIGUSR1, &saved, nullptr);
}

TEST(FilesPaths, JoinPathTable) {
    struct row {
        const char* dir;
        const char* file;
        const char* expected;
    };
    // A file name starting with "~" or "/" replaces the directory, and an empty or null directory
    // adds no separator. Nothing here filters "..".
    const row rows[] = {
        {"lib/edit", "terrain.txt", "lib/edit/terrain.txt"},
        {"lib/edit", "~/mine.prf", "~/mine.prf"},
        {"lib/edit", "/etc/x", "/etc/x"},
        {"", "terrain.txt", "terrain.txt"},
        {nullptr, "terrain.txt", "terrain.txt"},
        {"lib/pref", "../x", "lib/pref/../x"},  // the player's own choice
        {"lib", "[eacute]", "lib/[eacute]"},    // paths are not escape-decoded
    };
    char buf[64];
    for (const row& r : rows) {
        EXPECT_EQ(join_path(buf, sizeof buf, r.dir, r.file), 0) << r.file;
        EXPECT_STREQ(buf, r.expected);
    }
    // A path that does not fit is refused, not cut into another path.
    char small[8];
    // "lib/edi" is 7 characters and fits 8 bytes with its terminator; "lib/edit" is one too long
    // and leaves an empty string.
    EXPECT_EQ(join_path(small, sizeof small, "lib", "edi"), 0);
    EXPECT_STREQ(small, "lib/edi");
    EXPECT_EQ(join_path(small, sizeof small, "lib", "edit"), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(copy_path(small, sizeof small, "12345678"), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(copy_path(small, sizeof small, "1234567"), 0);
    EXPECT_STREQ(small, "1234567");
    // buf may be its own directory.
    std::strcpy(buf, "lib");
    EXPECT_EQ(join_path(buf, sizeof buf, buf, "help"), 0);
    EXPECT_STREQ(buf, "lib/help");
}

TEST(FilesPaths, CheckedJoinRefusesEscapingNames) {
    struct row {
        std::string_view name;
        const char* expected;  // nullptr: refused
    };
    using namespace std::string_view_literals;
    // A ".." is refused when it is a whole component, with "/" or "\" as separator, even where the
    // path would stay inside, as in "a/..". "..x" and "z.." are ordinary names. A leading slash,
    // backslash or tilde, an empty name and control characters are refused too. The sv suffix
    // keeps the embedded null, which a plain literal would end at.
    const row rows[] = {
        {"user.prf", "lib/pref/user.prf"},
        {"sub/x.prf", "lib/pref/sub/x.prf"},
        {"..x", "lib/pref/..x"},
        {"x..y/z..", "lib/pref/x..y/z.."},
        {"./a", "lib/pref/./a"},
        {"", nullptr},
        {"..", nullptr},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a/..", nullptr},
        {"a\\..\\b", nullptr},
        {"/etc/passwd", nullptr},
        {"\\x", nullptr},
        {"~/x", nullptr},
        {"~x", nullptr},
        {"a\0b"sv, nullptr},
        {"a\tb", nullptr},
    };
    char buf[64];
    for (const row& r : rows) {
        // Old contents in the buffer prove that a refusal empties it.
        std::strcpy(buf, "junk");
        int result = join_path_checked(buf, sizeof buf, "lib/pref", r.name);
        if (r.expected) {
            EXPECT_EQ(result, 0) << r.name;
            EXPECT_STREQ(buf, r.expected);
        } else {
            EXPECT_EQ(result, -1) << r.name;
            EXPECT_STREQ(buf, "") << r.name;
        }
    }
    EXPECT_EQ(join_path_checked(buf, sizeof buf, "", "x.txt"), 0);
    EXPECT_STREQ(buf, "x.txt");
    EXPECT_EQ(join_path_checked(buf, sizeof buf, "lib", static_cast<const char*>(nullptr)), -1);
    EXPECT_STREQ(buf, "");
    char small[8];
    EXPECT_EQ(join_path_checked(small, sizeof small, "lib", "long.txt"), -1);
    EXPECT_STREQ(small, "");
}

// Maps one code to a visible "#", so the output shows whether the display hook was used.
static uint8_t test_display_form(uint8_t code) { return code == 0xe9 ? '#' : code; }

TEST_F(FilesTest, PrintfWritesPercentPairsAsOne) {
    FILE* f = file_open_stream(path("out.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    char user[64] = "50% off";
    escape_percent_signs(user, sizeof user);
    EXPECT_EQ(file_printf(f, 0, "%d%%|", 50), 0);
    EXPECT_EQ(file_printf(f, 0, "%s|", user), 0);
    EXPECT_EQ(file_printf(f, 0, "%s|", "a%%%b"), 0);
    EXPECT_EQ(file_printf(f, 0, "%s|", "%"), 0);
    EXPECT_EQ(file_printf(f, 0, "caf[eacute]|"), 0);
    EXPECT_EQ(file_printf(f, 2, "caf[eacute]|"), 0);
    uint8_t (*saved)(uint8_t) = escape_display_translate;
    // In mode 1 the text goes through this hook and gives "caf#"; mode 0 wrote the byte 0xe9 and
    // mode 2 a plain "e".
    escape_display_translate = test_display_form;
    EXPECT_EQ(file_printf(f, 1, "caf[eacute]\n"), 0);
    escape_display_translate = saved;
    EXPECT_EQ(file_write_text(f, "plain 100%%"), 0);
    EXPECT_EQ(file_close_stream(f), 0);
    // A pair of percent signs in formatted output becomes one and a single sign stays: "a%%%b"
    // ends as "a%%b", and the escaped user text returns to "50% off". file_write_text keeps both
    // signs and adds the newline.
    EXPECT_EQ(read_raw("out.txt"), "50%|50% off|a%%b|%|caf\xe9|cafe|caf#\nplain 100%%\n");
    EXPECT_EQ(file_printf(nullptr, 0, "x"), -1);
    EXPECT_EQ(file_write_text(nullptr, "x"), -1);
}

TEST_F(FilesTest, WriteFailureIsReported) {
    FILE* f = file_open_stream("/dev/full", "w");
    if (!f) GTEST_SKIP() << "no /dev/full";
    // Without buffering each write reaches the device at once, so the error shows in the call
    // itself and not first at the close.
    setvbuf(f, nullptr, _IONBF, 0);
    EXPECT_EQ(file_write_text(f, "lost"), -1);
    EXPECT_EQ(file_printf(f, 0, "%s", "lost"), -1);
    file_close_stream(f);
}

TEST_F(FilesTest, SourceNewerThanComparesModificationTimes) {
    struct edit_dir_guard {
        // Restoring in a destructor also covers the early return of a failed ASSERT, after which
        // the global would point into a destroyed string.
        char* saved = lib_dir_edit;
        ~edit_dir_guard() { lib_dir_edit = saved; }
    } guard;
    lib_dir_edit = dir.data();
    write_raw("terrain.txt", "N:1:floor\n");
    write_raw("terrain.raw", "cache");
    int fd = file_open_binary(path("terrain.raw").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);

    auto set_time = [&](const std::string& name, time_t sec, long nsec) {
        timespec t[2] = {{sec, nsec}, {sec, nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), t, 0), 0);
    };
    struct row {
        time_t text_sec;
        long text_nsec;
        time_t cache_sec;
        int expected;
    };
    // -1 means the text is newer than the open cache file. Equal times count as up to date, and
    // 500 nanoseconds within the same second are enough to make the text newer.
    const row rows[] = {
        {2000000, 0, 1000000, -1},
        {1000000, 0, 2000000, 0},
        {1000000, 0, 1000000, 0},
        {1000000, 500, 1000000, -1},
    };
    for (const row& r : rows) {
        set_time("terrain.txt", r.text_sec, r.text_nsec);
        set_time("terrain.raw", r.cache_sec, 0);
        EXPECT_EQ(source_newer_than(fd, "terrain.txt"), r.expected) << r.text_sec << " vs " << r.cache_sec;
    }
    // A missing text gives 0 even with a bad descriptor, but a bad descriptor with an existing
    // text gives -1.
    EXPECT_EQ(source_newer_than(fd, "missing.txt"), 0);
    EXPECT_EQ(source_newer_than(-1, "terrain.txt"), -1);
    EXPECT_EQ(source_newer_than(-1, "missing.txt"), 0);
    file_close(fd);
}

TEST_F(FilesTest, TemporaryFilesAreFreshAndBounded) {
    struct tmpdir_guard {
        bool had = std::getenv("TMPDIR") != nullptr;
        // Copied into a string because setenv may invalidate the pointer getenv returned. had
        // tells an unset variable from an empty one.
        std::string saved = had ? std::getenv("TMPDIR") : "";
        ~tmpdir_guard() {
            if (had)
                setenv("TMPDIR", saved.c_str(), 1);
            else
                unsetenv("TMPDIR");
        }
    } guard;
    setenv("TMPDIR", dir.c_str(), 1);

    char a[256];
    char b[256];
    FILE* fa = file_open_temporary(a, sizeof a);
    FILE* fb = file_open_temporary(b, sizeof b);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_STRNE(a, b);
    EXPECT_EQ(std::string(a).rfind(dir + "/", 0), 0u) << a;
    EXPECT_EQ(file_write_text(fa, "scratch"), 0);
    EXPECT_EQ(file_close_stream(fa), 0);
    EXPECT_EQ(file_close_stream(fb), 0);
    struct stat st;
    ASSERT_EQ(stat(a, &st), 0);
    // 077 selects the permission bits of group and others.
    EXPECT_EQ(st.st_mode & 077, 0u) << "only the owner may read it";
    FILE* in = file_open_stream(a, "r");
    ASSERT_NE(in, nullptr);
    char line[32];
    EXPECT_EQ(file_read_line(in, line, sizeof line), 0);
    EXPECT_STREQ(line, "scratch");
    file_close_stream(in);
    EXPECT_EQ(file_delete(a), 0);
    EXPECT_EQ(file_delete(b), 0);
    EXPECT_NE(file_delete(a), 0);

    // A name buffer too small for the name: nothing is created.
    char tiny[8] = "junk";
    EXPECT_EQ(file_open_temporary(tiny, sizeof tiny), nullptr);
    EXPECT_STREQ(tiny, "");
    // Both earlier files were deleted above, so an empty directory proves the refused call left no
    // file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(FilesTest, RenameAndDelete) {
    write_raw("a.new", "new");
    write_raw("a", "old");
    // The order used to replace a file while keeping a backup: the old one must move away first,
    // as renaming "a.new" onto "a" would overwrite it.
    EXPECT_EQ(file_rename(path("a").c_str(), path("a.old").c_str()), 0);
    EXPECT_EQ(file_rename(path("a.new").c_str(), path("a").c_str()), 0);
    EXPECT_EQ(read_raw("a"), "new");
    EXPECT_EQ(read_raw("a.old"), "old");
    EXPECT_NE(file_rename(path("none").c_str(), path("b").c_str()), 0);
    EXPECT_EQ(file_delete(path("a.old").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(path("a.old")));
}
