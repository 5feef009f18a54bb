// The score file: the place of a new entry, insertion through the whole-file
// rewrite, damaged files as outside input, and failures that must leave the
// old file as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/strings.h"
#include "data/high_scores.h"
#include "core/lib_paths.h"
#include "core/terminal.h"
#include "state/options.h"
#include "game/startup.h"
#include "display_support.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Values are stored as text, numbers right-aligned, so 1234 points become five spaces and "1234".
// Only points, maximum depth and name differ between entries, which leaves nothing else to
// influence their order. The value-initialised entry keeps user_id empty until a test sets it.
score_entry make_entry(int points, int max_depth, const char* name) {
    score_entry e{};
    format_bounded(e.version, sizeof e.version, "%s", "1.0.0");
    format_bounded(e.points, sizeof e.points, "%9ld", static_cast<long>(points));
    format_bounded(e.gold, sizeof e.gold, "%9ld", 100L);
    format_bounded(e.turns, sizeof e.turns, "%9ld", 1000L);
    format_bounded(e.date, sizeof e.date, "%s", "@20231114");
    format_bounded(e.name, sizeof e.name, "%s", name);
    format_bounded(e.sex, sizeof e.sex, "%s", "f");
    format_bounded(e.race, sizeof e.race, "%2d", 0);
    format_bounded(e.realm, sizeof e.realm, "%2d", 0);
    format_bounded(e.title, sizeof e.title, "%s", "Adventurer");
    format_bounded(e.victories, sizeof e.victories, "%s", "(No great victories recorded)");
    format_bounded(e.depth, sizeof e.depth, "%3d", 1);
    format_bounded(e.max_depth, sizeof e.max_depth, "%3d", max_depth);
    format_bounded(e.death_cause, sizeof e.death_cause, "%s", "a cave spider");
    return e;
}

// The buffer has exactly the size of one record on disk, so several results can be appended to
// each other to form a score file.
std::vector<uint8_t> bytes_of(const score_entry& e) {
    std::vector<uint8_t> b(SCORE_ENTRY_BYTES);
    score_entry_to_bytes(e, b.data());
    return b;
}

// strnlen stops at the field's end, so a text without a terminator does not run into its
// neighbour. The caller keeps offset plus size within the vector.
std::string text_at_of(const std::vector<uint8_t>& b, size_t offset, size_t size) {
    const char* at = reinterpret_cast<const char*>(b.data() + offset);
    return std::string(at, strnlen(at, size));
}

// A file that cannot be opened yields an empty vector, because the stream iterator is then at its
// end at once.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The step at which the fault hook reports failure. It lives at namespace scope because the hook
// is a lambda without captures; -1 matches none of the steps tried.
int failing_step = -1;

// Gives each test its own apex directory by redirecting the global lib_dir_apex, and puts the
// global back afterwards. The score code and the helpers below then work on the same scores.raw.
class HighScores : public ::testing::Test {
protected:
    std::string apex;
    // Holds the previous pointer itself, not a copy, so it must not be released here.
    char* saved_apex = nullptr;

    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name keeps the directories apart, and removing the directory first clears
        // what an earlier run left behind.
        apex = test_temp_dir() + "apex-" + info->name() + "/";
        fs::remove_all(apex);
        fs::create_directories(apex);
        saved_apex = lib_dir_apex;
        lib_dir_apex = string_duplicate(apex.c_str());
        // Tests start from an existing file of zero bytes, the state in which the first entry gets
        // place 0.
        write_bytes(path(), {});
        failing_step = -1;
        score_fault_hook = nullptr;
    }
    void TearDown() override {
        close_score_file();
        score_fault_hook = nullptr;
        // The duplicate made in SetUp is released before the old pointer returns. In the opposite
        // order the release would hit the restored string and the duplicate would leak.
        string_release(lib_dir_apex);
        lib_dir_apex = saved_apex;
    }
    std::string path() const { return apex + "scores.raw"; }

    // Reads the file from disk instead of asking the score code's open handle, so it proves what
    // was really written. The loop condition keeps a partial last record from being decoded.
    std::vector<std::string> stored_names() {
        std::vector<std::string> names;
        const std::vector<uint8_t> b = read_bytes(path());
        for (size_t at = 0; at + SCORE_ENTRY_BYTES <= b.size(); at += SCORE_ENTRY_BYTES) {
            score_entry e{};
            EXPECT_TRUE(score_entry_from_bytes(b.data() + at, &e));
            names.emplace_back(e.name);
        }
        // A rewritten file holds whole records only: five entries are 5 * 235 = 1175 bytes, with
        // no remainder.
        EXPECT_EQ(b.size() % SCORE_ENTRY_BYTES, 0u);
        return names;
    }

    // Reopens the file before every insertion and returns the zero-based place, or -1 on failure.
    // EXPECT is used because the ASSERT macros cannot return from a function with a result.
    int add(const score_entry& e) {
        EXPECT_GE(open_score_file(true), 0);
        return score_add_entry(e);
    }
};

// Offsets and sizes are written as plain numbers on purpose: existing files depend on them, so a
// shifted field must fail here even if writer and reader still agree with each other.
TEST_F(HighScores, TheRecordLaysOutEveryFieldAtItsOffset) {
    score_entry e = make_entry(1234, 7, "Ann Marie Smith the Long");
    format_bounded(e.user_id, sizeof e.user_id, "%7d", 1000);
    format_bounded(e.realm, sizeof e.realm, "%2d", 3);
    const std::vector<uint8_t> b = bytes_of(e);
    ASSERT_EQ(b.size(), 235u);
    auto text_at = [&](size_t offset, size_t size) {
        return std::string(reinterpret_cast<const char*>(b.data() + offset), strnlen(reinterpret_cast<const char*>(b.data() + offset), size));
    };
    EXPECT_EQ(text_at(0, 8), "1.0.0");
    EXPECT_EQ(text_at(8, 10), "     1234");
    EXPECT_EQ(text_at(38, 10), "@20231114");
    // A text ends within its field: the name keeps 15 characters and a zero.
    EXPECT_EQ(text_at(48, 16), "Ann Marie Smith");
    // Byte 63 is the last of the name field (48 to 63) and has to be the terminator, although the
    // given name is longer.
    EXPECT_EQ(b[48 + 15], 0);
    EXPECT_EQ(text_at(64, 8), "   1000");
    EXPECT_EQ(text_at(72, 2), "f");
    EXPECT_EQ(text_at(74, 3), " 0");
    // The realm is compared as exactly two bytes, 77 and 78, since its text fills the field and
    // leaves no room for a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 77), 2), " 3");
    EXPECT_EQ(text_at(79, 25), "Adventurer");
    EXPECT_EQ(text_at(104, 80), "(No great victories recorded)");
    EXPECT_EQ(text_at(188, 8), "  1");
    EXPECT_EQ(text_at(196, 4), "  7");
    EXPECT_EQ(text_at(200, 32), "a cave spider");
    // These bytes belong to no field: victories end at 104 + 80 = 184 while depth starts at 188,
    // and the death cause ends at 200 + 32 = 232 in a record of 235. They must be written as zero.
    for (size_t i : {184u, 185u, 186u, 187u, 232u, 233u, 234u}) EXPECT_EQ(b[i], 0) << i;
    score_entry back{};
    ASSERT_TRUE(score_entry_from_bytes(b.data(), &back));
    EXPECT_STREQ(back.realm, " 3");
    EXPECT_STREQ(back.name, "Ann Marie Smith");

    // Every long text keeps its width less one; the realm alone fills its
    // field, its terminator falling on the title's first byte.
    const std::string long_text(100, 'x');
    score_entry full = make_entry(1, 1, long_text.c_str());
    format_bounded(full.title, sizeof full.title, "%s", long_text.c_str());
    format_bounded(full.victories, sizeof full.victories, "%s", long_text.c_str());
    format_bounded(full.death_cause, sizeof full.death_cause, "%s", long_text.c_str());
    format_bounded(full.realm, sizeof full.realm, "%2d", 12);
    const std::vector<uint8_t> f = bytes_of(full);
    struct { size_t offset, size; } texts[] = {{48, 16}, {79, 25}, {104, 80}, {200, 32}};
    for (const auto& t : texts) {
        // A field of 16 bytes thus holds 15 characters, and the 80 bytes of victories hold 79.
        EXPECT_EQ(text_at_of(f, t.offset, t.size), std::string(t.size - 1, 'x')) << t.offset;
        EXPECT_EQ(f[t.offset + t.size - 1], 0) << t.offset;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 77), 2), "12");
    // With an empty title, byte 79 is zero both as the title's own end and as the realm's
    // terminator, so the two uses of the byte agree.
    full.title[0] = '\0';
    EXPECT_EQ(bytes_of(full)[79], 0);

    // A record written before, its fields filled to their widths, still reads whole.
    std::vector<uint8_t> old = f;
    // Overwrites the terminator too. Reading must return all 16 characters, one more than writing
    // stores, so the entry in memory needs room for its own zero behind them.
    std::memset(old.data() + 48, 'y', 16);
    std::memset(old.data() + 104, 'v', 80);
    ASSERT_TRUE(score_entry_from_bytes(old.data(), &back));
    EXPECT_EQ(std::string(back.name), std::string(16, 'y'));
    EXPECT_EQ(std::string(back.victories), std::string(80, 'v'));
}

TEST_F(HighScores, PlacesFollowPointsThenMaximumDepthThenAge) {
    // An empty file: place 0, and one record afterwards.
    EXPECT_EQ(add(make_entry(500, 5, "first")), 0);
    EXPECT_EQ(new_score_rank, 0);
    EXPECT_EQ(fs::file_size(path()), 235u);
    // Equal points: the deeper maximum depth goes first ...
    EXPECT_EQ(add(make_entry(500, 9, "deeper")), 0);
    // ... and with equal depth too the earlier entry stays first.
    EXPECT_EQ(add(make_entry(500, 9, "later")), 1);
    // A maximum depth of 1 still beats entries at depth 9, because points are compared first.
    EXPECT_EQ(add(make_entry(900, 1, "best")), 0);
    // Four entries are stored by now, so the lowest one lands at zero-based place 4.
    EXPECT_EQ(add(make_entry(10, 1, "worst")), 4);
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"best", "deeper", "later", "first", "worst"}));
}

TEST_F(HighScores, AHundredBetterRecordsGiveTheNewOneTheLastPlace) {
    std::vector<uint8_t> file;
    for (int i = 0; i < 100; i++) {
        // Points fall from 100000 to 99901, so the records are already in the order the score file
        // keeps.
        const std::vector<uint8_t> b = bytes_of(make_entry(100000 - i, 5, ("n" + std::to_string(i)).c_str()));
        file.insert(file.end(), b.begin(), b.end());
    }
    write_bytes(path(), file);
    ASSERT_GE(open_score_file(true), 0);
    // Even an entry worse than all hundred gets the last place, 99, instead of being refused; n99
    // is the record that drops out. Asking for the slot first does not change what the insertion
    // then returns.
    EXPECT_EQ(score_find_slot(make_entry(1, 1, "new")), 99);
    EXPECT_EQ(score_add_entry(make_entry(1, 1, "new")), 99);
    const std::vector<std::string> names = stored_names();
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names[98], "n98");
    EXPECT_EQ(names[99], "new");
}

TEST_F(HighScores, DamagedFilesKeepOnlyTheirGoodRecords) {
    auto good = [](const char* name, int points) { return bytes_of(make_entry(points, 3, name)); };
    // Changes the encoded bytes, not the entry, so it can produce contents that formatting an
    // entry would not give.
    auto damaged = [&](const char* name, auto change) {
        std::vector<uint8_t> b = good(name, 50);
        change(b);
        return b;
    };
    // A fixed seed makes the noise record the same on every run.
    std::mt19937 rng(38);
    std::vector<uint8_t> noise(SCORE_ENTRY_BYTES);
    for (auto& c : noise) c = static_cast<uint8_t>(rng());
    struct fixture {
        const char* what;
        std::vector<std::vector<uint8_t>> records;
        std::vector<uint8_t> tail;
        std::vector<std::string> kept;
    };
    // The edits hit single fields: byte 72 is the sex, 74 and 75 the race, and 8 to 16 the points,
    // whose terminator at 17 stays. A bad record may stand first, in the middle or last, and must
    // not cost its good neighbours.
    const std::vector<fixture> fixtures = {
        {"random bytes", {good("a", 300), noise, good("b", 100)}, {}, {"a", "b"}},
        {"a short last record", {good("a", 300)}, std::vector<uint8_t>(100, 'x'), {"a"}},
        {"race 99", {good("a", 300), damaged("r", [](auto& b) { b[74] = '9'; b[75] = '9'; })}, {}, {"a"}},
        {"sex 'x'", {damaged("s", [](auto& b) { b[72] = 'x'; }), good("a", 300)}, {}, {"a"}},
        {"points 12x", {damaged("p", [](auto& b) { std::memcpy(b.data() + 8, "      12x", 9); }), good("a", 300)}, {}, {"a"}},
        {"no terminators", {good("a", 300), std::vector<uint8_t>(SCORE_ENTRY_BYTES, 'z')}, {}, {"a"}},
    };
    for (const fixture& f : fixtures) {
        std::vector<uint8_t> file;
        for (const auto& r : f.records) file.insert(file.end(), r.begin(), r.end());
        file.insert(file.end(), f.tail.begin(), f.tail.end());
        write_bytes(path(), file);
        ASSERT_GE(open_score_file(true), 0) << f.what;
        score_entry all[SCORE_ENTRIES_KEPT];
        EXPECT_EQ(score_read_all(all, SCORE_ENTRIES_KEPT), static_cast<int>(f.kept.size())) << f.what;
        // The listing and the export survive it.
        EXPECT_EQ(export_high_scores(), 0) << f.what;
        // Removes the export so that the next fixture starts without one.
        fs::remove(apex + "scores.txt");
        EXPECT_GE(score_add_entry(make_entry(200, 1, "new")), 0) << f.what;
        // "new" (200 points) goes after "a" (300) and before "b" (100).
        std::vector<std::string> expected = f.kept;
        // Each fixture keeps "a" in front, so index 1 is right for all: {"a", "b"} becomes {"a",
        // "new", "b"}, and {"a"} becomes {"a", "new"}. The damaged records are gone from the file
        // after this rewrite.
        expected.insert(expected.begin() + 1, "new");
        EXPECT_EQ(stored_names(), expected) << f.what;
    }

    // 101 records: only the first 100 are read.
    std::vector<uint8_t> file;
    for (int i = 0; i < 101; i++) {
        const std::vector<uint8_t> b = good(("m" + std::to_string(i)).c_str(), 1000 - i);
        file.insert(file.end(), b.begin(), b.end());
    }
    write_bytes(path(), file);
    ASSERT_GE(open_score_file(true), 0);
    score_entry all[SCORE_ENTRIES_KEPT];
    EXPECT_EQ(score_read_all(all, SCORE_ENTRIES_KEPT), 100);
    EXPECT_EQ(score_add_entry(make_entry(5000, 1, "top")), 0);
    // "top" enters at place 0 and the last of the hundred records read falls out, so the file
    // shrinks from 101 to 100 records, 23500 bytes.
    EXPECT_EQ(fs::file_size(path()), 100u * SCORE_ENTRY_BYTES);
}

TEST_F(HighScores, AFailedRewriteLeavesTheFileByteIdentical) {
    ASSERT_EQ(add(make_entry(500, 5, "kept")), 0);
    const std::vector<uint8_t> before = read_bytes(path());
    for (int step = 0; step <= 4; step++) {
        failing_step = step;
        // Fails exactly one step per round, so each stage of the rewrite is interrupted in turn.
        score_fault_hook = [](int s) { return s == failing_step; };
        // With 900 points the entry would take place 0 ahead of "kept", so a rewrite that got
        // through would show in the bytes. The rank must also drop to -1 and not keep the 0 of the
        // earlier success.
        EXPECT_EQ(add(make_entry(900, 5, "lost")), -1) << step;
        EXPECT_EQ(new_score_rank, -1) << step;
        EXPECT_EQ(read_bytes(path()), before) << step;
        EXPECT_FALSE(fs::exists(path() + ".new")) << step;
    }
    score_fault_hook = nullptr;
    // A read-only apex directory refuses the new file.
    if (geteuid() != 0) {
        // The execute bit stays so that scores.raw can still be reached and opened; only creating
        // a file in the directory is refused. The superuser ignores such permissions, hence the
        // check above.
        fs::permissions(apex, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(add(make_entry(900, 5, "lost")), -1);
        // Write permission has to return, or a later run could not clear the directory.
        fs::permissions(apex, fs::perms::owner_all);
        EXPECT_EQ(read_bytes(path()), before);
    }
    // Without an open file nothing is written.
    close_score_file();
    EXPECT_EQ(score_add_entry(make_entry(900, 5, "lost")), -1);
    EXPECT_EQ(score_find_slot(make_entry(900, 5, "lost")), -1);
    EXPECT_EQ(read_bytes(path()), before);
}

// Zero cells count as spaces and trailing spaces are cut, so an untouched row compares equal to an
// empty string.
std::string screen_row(int row) {
    std::string s;
    for (int x = 0; x < 80; x++) {
        uint8_t a = 0, c = ' ';
        terminal_read_cell(x, row, &a, &c);
        s += c ? static_cast<char>(c) : ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

uint8_t colour_at(int row, int column) {
    uint8_t a = 0, c = 0;
    terminal_read_cell(column, row, &a, &c);
    return a;
}

TEST_F(HighScores, HallOfFamePagesSpliceThePredictionInLightGreen) {
    // 22 stored records; the first was killed at 250 ft with a maximum of
    // 450 ft, the second in the town.
    std::vector<uint8_t> file;
    for (int i = 0; i < 22; i++) {
        score_entry r = make_entry(1000 - 10 * i, 5, ("r" + std::to_string(i)).c_str());
        // The comma joins both calls into one statement, so both depend on the if.
        if (i == 0) format_bounded(r.depth, sizeof r.depth, "%3d", 5), format_bounded(r.max_depth, sizeof r.max_depth, "%3d", 9);
        if (i == 1) format_bounded(r.depth, sizeof r.depth, "%3d", 0);
        const std::vector<uint8_t> b = bytes_of(r);
        file.insert(file.end(), b.begin(), b.end());
    }
    write_bytes(path(), file);
    ASSERT_GE(open_score_file(false), 0);
    score_entry alive = make_entry(985, 0, "Ann Marie Smith");
    format_bounded(alive.depth, sizeof alive.depth, "%3d", 0);
    format_bounded(alive.date, sizeof alive.date, "%s", "TODAY");
    format_bounded(alive.death_cause, sizeof alive.death_cause, "%s", "alive and well");
    // 985 points lie between r1 with 990 and r2 with 980, hence place 2, the same number handed to
    // show_hall_of_fame below.
    ASSERT_EQ(score_find_slot(alive), 2);

    struct depth_case {
        bool feet, metric;
        const char* killed;
    };
    // One level counts as 50 feet or 15 metres: level 5 gives 250 ft or 75 m, level 9 gives 450 ft
    // or 135 m. The metric case also needs depth_in_feet, which switches from levels to distances.
    const depth_case depths[] = {
        {false, false, "               Killed by a cave spider on dungeon level 5 (Max 9)"},
        {true, false, "               Killed by a cave spider at 250 ft (Max 450 ft)"},
        {true, true, "               Killed by a cave spider at 75 m (Max 135 m)"},
    };
    for (const depth_case& d : depths) {
        set_option(option_id::depth_in_feet, d.feet);
        set_option(option_id::use_metric, d.metric);
        // The key must be queued before the call, since the page waits for one before it returns.
        ASSERT_EQ(terminal_push_key(' '), 0);
        show_hall_of_fame(0, 4, 2, &alive);
        EXPECT_EQ(screen_row(4), d.killed);
    }
    // The options are global, and the export checked further down expects the wording with dungeon
    // levels.
    set_option(option_id::depth_in_feet, false);
    set_option(option_id::use_metric, false);

    // A place starts at row 2 + 5 * place, so place 2 begins at row 12 and its date line is row
    // 15. Stored records alternate between colours 1 and 9, while the spliced entry has 13 on all
    // its lines.
    struct row_case {
        int row;
        const char* start;
        uint8_t colour;
    };
    // The display is tall: five rows per place.
    const row_case rows[] = {
        {2, "  1.     1000  r0 the Human Adventurer", 1},
        {5, "               (Date 2023-11-14, Gold 100, Turn 1000).", 1},
        {7, "  2.      990  r1", 9},
        {9, "               Killed by a cave spider in the Town", 9},
        {12, "  3.      985  Ann Marie Smith", 13},
        {14, "               Still alive in the Town", 13},
        {15, "               (Date TODAY, Gold 100, Turn 1000).", 13},
        {17, "  4.      980  r2", 9},  // the stored record of that place follows the entry
        {22, "  5.      970  r3", 1},
    };
    for (const row_case& r : rows) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(screen_row(r.row).rfind(r.start, 0), 0u) << r.row << ": " << screen_row(r.row);
        // Column 2 holds the digit of the place number, so a visible character is sampled and not
        // a blank.
        EXPECT_EQ(colour_at(r.row, 2), r.colour) << r.row;
    }

    // Places 1-21 from "0 to 20": pages of nine, the last holding places 19-21.
    for (int k = 0; k < 3; k++) ASSERT_EQ(terminal_push_key(' '), 0);
    show_hall_of_fame(0, 20, 2, &alive);
    // The spliced entry moves later records down by one: the twenty-first line shows r19 with 1000
    // - 190 = 810 points. It is third on its page, at row 12, and the next slot at row 17 stays
    // blank.
    EXPECT_EQ(screen_row(12).rfind(" 21.      810  r19", 0), 0u) << screen_row(12);
    EXPECT_EQ(screen_row(17), "");
    EXPECT_NE(screen_row(49).find("[Press 'S' to save to file, or any other key to exit.]"), std::string::npos);

    // "scores.txt" holds the stored records only, five lines each.
    ASSERT_EQ(export_high_scores(), 0);
    const std::vector<uint8_t> text = read_bytes(apex + "scores.txt");
    const std::string t(text.begin(), text.end());
    EXPECT_EQ(t.rfind("                 [Quelmire 1.0.0 High Scores]\n\n"
                      "  1.     1000  r0 the Human Adventurer\n"
                      "               (No great victories recorded)\n"
                      "               Killed by a cave spider on dungeon level 5 (Max 9)\n"
                      "               (Date 2023-11-14, Gold 100, Turn 1000).\n\n"
                      "  2.      990  r1 the Human Adventurer\n",
                      0),
              0u)
        << t.substr(0, 400);
    EXPECT_EQ(t.find("Ann Marie Smith"), std::string::npos);
    // Without the spliced entry nothing is shifted, so r21, with 1000 - 210 = 790 points, is
    // number 22.
    EXPECT_NE(t.find(" 22.      790  r21"), std::string::npos);
}

}  // namespace
