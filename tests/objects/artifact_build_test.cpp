// The random artifacts of a new game from the shipped content and name
// files: repeatable designs, their names and the name text, the files that
// may be missing or bad, a sweep of many designs, the base choice on lists
// without a base, and the forge's entry points.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/strings.h"
#include "core/lib_paths.h"
#include "objects/artifact_names.h"
#include "objects/random_artifacts.h"
#include "spells/activations.h"
#include "creation_fixture.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Designs occupy artifact_list from this index up to size_limits.artifacts; records below it are
// the fixed artifacts, whose names a build must leave alone.
constexpr int FIRST = LIMITS_FIRST_RANDOM_ARTIFACT;

const auto& F1 = object_flags1;
const auto& F2 = object_flags2;
const auto& F3 = object_flags3;

// Two designs count as the same when these texts match. The name is left out because the record
// holds just an offset into the name text; designs() appends the name itself. The int{} wrappers
// make byte-sized fields print as numbers, not characters.
std::string design_text(const artifact_record& r) {
    std::ostringstream s;
    s << int{r.tval} << " " << int{r.sval} << " " << r.to_skill << " " << r.to_deadliness << " " << r.to_armor << " "
      << r.base_armor << " " << int{r.dice_count} << "d" << int{r.dice_sides} << " " << r.weight << " " << r.cost << " "
      << r.pval1 << ":" << r.pval1_flags << " " << r.pval2 << ":" << r.pval2_flags << " " << r.pval3 << ":"
      << r.pval3_flags << " " << r.flags1 << " " << r.flags2 << " " << r.flags3 << " " << int{r.level} << " "
      << int{r.rarity} << " " << int{r.quantity} << " " << int{r.activation};
    return s.str();
}

// A record's name is an offset into artifact_names, and 0 means it has none. The result is a copy,
// so it can still be compared after a build or replace_artifact_names changes the text.
std::string name_of(int i) {
    const artifact_record& a = artifact_list[i];
    return a.name ? std::string(artifact_names + a.name) : std::string();
}

// Reads a name list as the tests expect the game to: the first two lines are a count and a
// divider, and the names follow. A file with no more than those two lines, or one that can't be
// opened, gives an empty vector.
std::vector<std::string> list_entries(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() <= 2) return {};
    return {lines.begin() + 2, lines.end()};
}

// Both messages are expected once for every design that ends up without a name, so their number in
// the log tells how many names failed.
const char* const MISSING_NAMES[] = {"Cannot find any files with names or naming resources!",
                                     "Your 'files' folder lacks needed documents!"};

// Runs builds on the shipped content while keeping the globals they change restorable. A build
// rewrites records, the name text and a flag, and tests also redirect lib_dir_file, so all four go
// back in TearDown.
class ArtifactBuildTest : public creation_test {
protected:
    std::vector<artifact_record> saved_records;
    std::vector<char> saved_names;
    // Doubles as a marker: while lib_dir_file equals this pointer the string belongs to the game,
    // and any other value was allocated by use_file_dir and must be released here.
    char* saved_file_dir = nullptr;
    std::string files;  // the shipped file directory

    // The order matters. The content must be loaded before the records and names are copied, and
    // saved_file_dir must be set before use_file_dir, which compares against it to decide whether
    // to release the old string.
    void SetUp() override {
        creation_test::SetUp();
        load_shipped_content();
        saved_records.assign(artifact_list, artifact_list + size_limits.artifacts);
        saved_names.assign(artifact_names, artifact_names + artifact_name_size());
        saved_file_dir = lib_dir_file;
        files = QUELMIRE_SOURCE_DIR "/lib/file";
        use_file_dir(files);
    }
    // Records and name text are restored as a pair, because the saved name offsets fit just the
    // saved text. The base class comes last, once its globals are back as it left them.
    void TearDown() override {
        std::copy(saved_records.begin(), saved_records.end(), artifact_list);
        // The names are handed over in a memory_alloc block because the vector's own storage goes
        // away with the fixture.
        char* names = static_cast<char*>(memory_alloc(saved_names.size()));
        std::memcpy(names, saved_names.data(), saved_names.size());
        replace_artifact_names(names, static_cast<uint32_t>(saved_names.size()));
        if (lib_dir_file != saved_file_dir) string_release(lib_dir_file);
        lib_dir_file = saved_file_dir;
        artifact_names_missing = false;
        creation_test::TearDown();
    }
    // May be called repeatedly in a test: the first call keeps the game's string, and later calls
    // release the one made by the call before. The path is duplicated, so passing a temporary
    // string is fine.
    void use_file_dir(const std::string& dir) {
        if (lib_dir_file != saved_file_dir) string_release(lib_dir_file);
        lib_dir_file = string_duplicate(dir.c_str());
    }
    // A directory of name files of the test's own: each pair is a file name
    // and its text.
    std::string own_files(const std::string& what, const std::vector<std::pair<std::string, std::string>>& texts) {
        const std::string dir = test_temp_dir() + "artifact-files-" + what;
        // Table tests reuse one directory name for all their rows, so files left by the previous
        // row are removed first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Binary mode keeps newlines and odd bytes exactly as given. Each stream is a temporary,
        // closed at the end of its statement, so the text is on disk before a build reads it.
        for (const auto& [name, text] : texts) std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir;
    }
    // Sets the index as well as the table, so that builds from equal seeds start at the same point
    // of the same sequence, whatever was drawn before.
    static void seed(uint32_t s) {
        rng_index = 0;
        rng_seed_table(s);
    }
    static std::vector<std::string> designs() {
        std::vector<std::string> out;
        for (int i = FIRST; i < size_limits.artifacts; i++) out.push_back(design_text(artifact_list[i]) + " " + name_of(i));
        return out;
    }
    // Matches by substring and counts messages, not occurrences: a message holding the text twice
    // adds 1.
    int count_logged(const char* text) const {
        int n = 0;
        for (int age = 0; age < logged_message_count(); age++) {
            if (std::string(logged_message_text(age)).find(text) != std::string::npos) n++;
        }
        return n;
    }
};

TEST_F(ArtifactBuildTest, TheSameGeneratorStateGivesTheSameDesignsAndNames) {
    // With no designs the comparisons below would be between empty lists and prove nothing.
    ASSERT_GT(size_limits.artifacts, FIRST);
    seed(4242);
    build_random_artifacts();
    const std::vector<std::string> first = designs();
    seed(4242);
    build_random_artifacts();
    EXPECT_EQ(designs(), first);
    // A neighbouring seed must change the outcome; otherwise a build that ignored the generator
    // would pass the first half.
    seed(4243);
    build_random_artifacts();
    EXPECT_NE(designs(), first);
}

TEST_F(ArtifactBuildTest, BuildingKeepsTheFixedArtifactsNamesAndGivesEveryDesignAName) {
    std::vector<std::string> fixed;
    // Taken before the first build. The second round then starts from the first build's name text,
    // so it also shows that fixed names survive repeated rebuilding.
    for (int i = 0; i < FIRST; i++) fixed.push_back(name_of(i));
    for (uint32_t s : {1u, 2u}) {
        seed(s);
        build_random_artifacts();
        for (int i = 0; i < FIRST; i++) ASSERT_EQ(name_of(i), fixed[i]) << "artifact " << i;
        // Offset 0 stands for "no name", so the text has to begin with an empty string that no
        // artifact's name occupies.
        EXPECT_EQ(artifact_names[0], '\0');
        for (int i = FIRST; i < size_limits.artifacts; i++) {
            const artifact_record& a = artifact_list[i];
            ASSERT_NE(a.tval, 0) << i;
            ASSERT_NE(a.name, 0) << i;
            const std::string name = name_of(i);
            EXPECT_LE(name.size(), static_cast<size_t>(ARTIFACT_NAME_LENGTH)) << name;
            // Two forms are accepted: "of X" and 'X' in quotes. The length checks reject a bare
            // "of " and an empty pair of quotes.
            const bool of_name = name.rfind("of ", 0) == 0 && name.size() > 3;
            const bool quoted = name.size() > 2 && name.front() == '\'' && name.back() == '\'';
            EXPECT_TRUE(of_name || quoted) << name;
        }
    }
    EXPECT_EQ(count_logged(MISSING_NAMES[0]), 0);
}

TEST_F(ArtifactBuildTest, WithoutNamesTxtTheListsNameEveryArtifactByCurseAndType) {
    const std::string dir = test_temp_dir() + "artifact-files-lists";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The four lists are copied without "names.txt", which forces the build to take names from the
    // lists.
    for (const char* list : {"a_normal.txt", "w_normal.txt", "a_cursed.txt", "w_cursed.txt"}) {
        fs::copy_file(files + "/" + list, dir + "/" + list);
    }
    use_file_dir(dir);
    std::set<std::string> lists[4];  // armour, weapons; uncursed, cursed
    // The order fixes the index used below: add 1 for a weapon and 2 for a curse. A cursed bow
    // gives 2 + 1 = 3, "w_cursed.txt".
    const char* names[4] = {"a_normal.txt", "w_normal.txt", "a_cursed.txt", "w_cursed.txt"};
    for (int i = 0; i < 4; i++) {
        for (const std::string& e : list_entries(files + "/" + names[i])) lists[i].insert(e);
        ASSERT_FALSE(lists[i].empty());
    }
    for (uint32_t s = 1; s <= 6; s++) {
        seed(s);
        build_random_artifacts();
        EXPECT_TRUE(artifact_names_missing);
        for (int i = FIRST; i < size_limits.artifacts; i++) {
            const artifact_record& a = artifact_list[i];
            // Launchers share the weapon lists. A type that passes neither test is looked up in
            // the "a_" lists.
            const bool weapon = tval_is_weapon(a.tval) || tval_is_launcher(a.tval);
            const bool cursed = a.flags3 & F3.LIGHT_CURSE;
            EXPECT_TRUE(lists[(cursed ? 2 : 0) + (weapon ? 1 : 0)].count(name_of(i))) << name_of(i);
        }
    }
}

TEST_F(ArtifactBuildTest, WithNoNameFilesAtAllTheNamesStayEmptyAndTheBuildFinishes) {
    // The directory exists but is empty, so neither "names.txt" nor a list can be opened.
    use_file_dir(own_files("none", {}));
    seed(5);
    build_random_artifacts();
    const int designs_made = size_limits.artifacts - FIRST;
    // Each message comes once per design, not once per build.
    EXPECT_EQ(count_logged(MISSING_NAMES[0]), designs_made);
    EXPECT_EQ(count_logged(MISSING_NAMES[1]), designs_made);
    for (int i = FIRST; i < size_limits.artifacts; i++) {
        const artifact_record& a = artifact_list[i];
        EXPECT_NE(a.tval, 0);
        // Still an artifact: its name points at an empty string.
        EXPECT_NE(a.name, 0);
        EXPECT_EQ(name_of(i), "");
    }
}

TEST_F(ArtifactBuildTest, BadListFilesGiveCutNamesOrNone) {
    struct row {
        const char* what;
        std::string text;
        std::string want;  // every name
    };
    // 203 characters, meant to exceed ARTIFACT_NAME_LENGTH so that the cut shows.
    const std::string long_name = "of " + std::string(200, 'x');
    // Each text is a count, a divider, then names. A count above the real number of lines must
    // still find the one name there is; a count of 0 or less, or no readable count, gives no name.
    // The binary row passes its length of 5 because the bytes include a zero, which would
    // otherwise end the string early.
    const row rows[] = {
        {"a long line is cut", "1\n-\n" + long_name + "\n", long_name.substr(0, ARTIFACT_NAME_LENGTH)},
        {"a count above the lines", "999\n-\nof Few\n", "of Few"},
        {"a count of 0", "0\n-\nof None\n", ""},
        {"a negative count", "-3\n-\nof None\n", ""},
        {"an empty file", "", ""},
        {"binary bytes", std::string("\x01\xff\xfe\x00\x80", 5), ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Without "names.txt" only the lists name.
        use_file_dir(own_files("bad", {{"a_normal.txt", r.text}, {"w_normal.txt", r.text},
                                       {"a_cursed.txt", r.text}, {"w_cursed.txt", r.text}}));
        // Starts the log afresh for each row, so that the count below covers one build and not the
        // rows before it.
        set_up_message_log();
        seed(9);
        build_random_artifacts();
        for (int i = FIRST; i < size_limits.artifacts; i++) EXPECT_EQ(name_of(i), r.want) << i;
        // A nameless design logs the message once; a row that yields a name must log none.
        EXPECT_EQ(count_logged(MISSING_NAMES[0]), r.want.empty() ? size_limits.artifacts - FIRST : 0);
    }
}

TEST_F(ArtifactBuildTest, NamesTxtThatCannotNameFallsBackToTheLists) {
    // The one name it can teach needs two choices of 1 in 70,000 each.
    std::string hardly;
    // 70,000 times 11 characters plus the last 7 makes 770,007 bytes, still below a mebibyte, so
    // the rare word at the end is within the part that is read.
    for (int i = 0; i < 70000; i++) hardly += "bcdfgh gzk ";
    hardly += "bcdfgza";
    // The second line is skipped as the divider whatever it says, leaving "of Reeds" and "of
    // Rushes" as the two names to choose from.
    const std::string list = "2\nof Reeds\nof Reeds\nof Rushes\n";
    struct row {
        const char* what;
        std::string names;
    };
    const row rows[] = {
        {"no letters", "1234 5678\n"},
        {"one long word", "quagmirewaterlogged"},
        {"short words only", "ab cd ef"},
        {"a name that can hardly be found", hardly},
        {"letters only after the first mebibyte", std::string(NAMES_TEXT_LIMIT, '-') + "heron marsh willow sedge"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Here "names.txt" exists but is no use, unlike the tests above where it is absent; the
        // build must notice this and still finish.
        use_file_dir(own_files("fallback", {{"names.txt", r.names}, {"a_normal.txt", list}, {"w_normal.txt", list},
                                            {"a_cursed.txt", list}, {"w_cursed.txt", list}}));
        seed(11);
        build_random_artifacts();
        for (int i = FIRST; i < size_limits.artifacts; i++) {
            const std::string name = name_of(i);
            EXPECT_TRUE(name == "of Reeds" || name == "of Rushes") << name;
        }
    }
}

TEST_F(ArtifactBuildTest, AnArtifactLimitOf210DesignsNothing) {
    // The real limit is kept to size the copy of the records, so that records past the lowered
    // limit are checked for changes too.
    const uint16_t saved_limit = size_limits.artifacts;
    size_limits.artifacts = FIRST;
    // The pointer itself is compared later: with nothing to design, the name text must not even be
    // reallocated.
    const char* names_before = artifact_names;
    const std::vector<artifact_record> before(artifact_list, artifact_list + saved_limit);
    seed(3);
    // Copied after seeding, so a draw that altered the table during the build would show.
    const std::array<uint32_t, RNG_TABLE_WORDS> rng_before = rng_table;
    build_random_artifacts();
    // Restored before the checks, so the expectations below run with the usual limit in place.
    size_limits.artifacts = saved_limit;
    EXPECT_EQ(artifact_names, names_before);
    EXPECT_EQ(rng_table, rng_before);
    for (int i = 0; i < saved_limit; i++) EXPECT_EQ(design_text(artifact_list[i]), design_text(before[i])) << i;
}

TEST_F(ArtifactBuildTest, ASweepOfTenThousandDesigns) {
    const int per_build = size_limits.artifacts - FIRST;
    // Guards the loop below, which would never end if a build added nothing to made.
    ASSERT_GT(per_build, 0);
    int made = 0, cursed = 0;
    std::set<int> activations_seen;
    // Whole builds are run until 10,000 is reached, so the total may pass it by part of a build.
    // Seeds count up from 1, which keeps a failure repeatable.
    for (uint32_t s = 1; made < 10000; s++) {
        seed(s);
        build_random_artifacts();
        for (int i = FIRST; i < size_limits.artifacts; i++, made++) {
            const artifact_record& a = artifact_list[i];
            SCOPED_TRACE(design_text(a));
            // Every design must rest on an existing object kind; the dice checks below index
            // object_kind_list with it, so 0 has to stop the test here.
            const int k = find_kind_quietly(a.tval, a.sval);
            ASSERT_GT(k, 0);
            const int t = a.tval;
            ASSERT_TRUE(tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t) || tval_is_armour(t));
            // Every field within its width and the game's sense.
            ASSERT_GE(a.level, 5);
            ASSERT_LE(a.level, 99);
            ASSERT_GE(a.rarity, 4);
            ASSERT_LE(a.rarity, 65);
            ASSERT_GE(a.cost, 0);
            ASSERT_GE(a.quantity, 1);
            ASSERT_GT(a.weight, 0);
            for (int16_t v : {a.to_skill, a.to_deadliness, a.to_armor, a.base_armor}) {
                ASSERT_GT(v, -200);
                ASSERT_LT(v, 200);
            }
            for (int16_t v : {a.pval1, a.pval2, a.pval3}) {
                ASSERT_GE(v, -60);
                ASSERT_LE(v, 60);
            }
            // Dice may grow by at most 2 and sides may at most double, so a 2d6 kind stays within
            // 4d12. The minimum of 1 allows a single side on a kind that has none.
            ASSERT_LE(a.dice_count, object_kind_list[k].dice_count + 2);
            ASSERT_LE(a.dice_sides, std::max(2 * object_kind_list[k].dice_sides, 1));
            // What never goes together.
            ASSERT_FALSE((a.flags1 & F1.SLAY_DRAGON) && (a.flags1 & F1.KILL_DRAGON));
            ASSERT_FALSE((a.flags1 & F1.BRAND_FIRE) && (a.flags1 & F1.BRAND_FLAME));
            ASSERT_FALSE((a.flags1 & F1.BRAND_POIS) && (a.flags1 & F1.BRAND_VENOM));
            ASSERT_FALSE((a.flags2 & F2.IM_ACID) && (a.flags2 & F2.RES_ACID));
            ASSERT_FALSE((a.flags2 & F2.IM_ELEC) && (a.flags2 & F2.RES_ELEC));
            ASSERT_FALSE((a.flags2 & F2.IM_FIRE) && (a.flags2 & F2.RES_FIRE));
            ASSERT_FALSE((a.flags2 & F2.IM_COLD) && (a.flags2 & F2.RES_COLD));
            ASSERT_FALSE((a.flags3 & F3.BLESSED) && (a.flags3 & F3.LIGHT_CURSE));
            ASSERT_FALSE((a.flags3 & F3.HOLD_LIFE) && (a.flags3 & F3.DRAIN_EXP));
            // The stealth bit may sit in any of the three pval groups, so all three are joined
            // before the test.
            if (a.flags3 & F3.AGGRAVATE) {
                ASSERT_EQ((a.pval1_flags | a.pval2_flags | a.pval3_flags) & object_pval_flags.STEALTH, 0u);
            }
            // Ammunition and thrown weapons carry no pval.
            if (tval_is_ammo(t) || (a.flags1 & F1.THROWING)) { ASSERT_EQ(a.pval1_flags | a.pval2_flags | a.pval3_flags, 0u); }
            // Every activation is one the activation tables handle.
            if (a.activation) {
                // The description is asked for on a blank object carrying just the type and the
                // activation, so nothing else of the design can affect the text.
                object_entry o{};
                o.tval = a.tval;
                o.sval = a.sval;
                o.activation = a.activation;
                const std::string text = activation_effect(EFFECT_MODE_DESCRIBE, &o).text;
                ASSERT_FALSE(text.empty()) << int{a.activation};
                ASSERT_NE(text, "Undefined activation.") << int{a.activation};
                activations_seen.insert(a.activation);
            }
            if (a.flags3 & F3.LIGHT_CURSE) cursed++;
            ASSERT_LE(name_of(i).size(), static_cast<size_t>(ARTIFACT_NAME_LENGTH));
        }
    }
    // About one design in ten is cursed: for 10,000 designs, 1000 give or take 250.
    EXPECT_NEAR(cursed, made / 10, made / 40);
    // Guards the check above against passing because few activations were ever chosen.
    EXPECT_GT(activations_seen.size(), 40u);
}

// ---------------------------------------------------------------------------
// The base choice on lists of the test's own, and the forge

class ArtifactBaseTest : public creation_test {
protected:
    content_fixture content{8, 8};
    // The artifact_list slot that the tests below design into.
    static constexpr int A = 3;
};

// Goes from no usable kind, through a usable kind with no chance, to a full check of the copied
// fields. The ring and potion have a chance of 100 throughout, so picking either would show that
// the type filter failed.
TEST_F(ArtifactBaseTest, ARandomBaseComesFromTheWeaponAndArmourKinds) {
    content.kind(1, "& Ring~", tval.ring, 1).alloc_chance = {100, 0, 0};
    content.kind(2, "& Potion~", tval.potion, 1).alloc_chance = {100, 0, 0};
    // No weapon or armour kind at all: no design.
    artifact_list[A].tval = tval.sword;
    // A return of 0 means no base was found. The sword type set just before must be wiped, so that
    // no half-made record stays behind.
    EXPECT_EQ(choose_artifact_base(A, 0, 0), 0);
    EXPECT_EQ(artifact_list[A].tval, 0);
    EXPECT_EQ(artifact_list[A].name, 0);
    // A weapon kind that is never made at random: after the draws, the first
    // weapon or armour kind in kind order.
    object_kind& club = content.kind(3, "& Club~", tval.hafted, 4);
    // The three bonuses are odd, so that halving shows how it rounds. The club gets no
    // alloc_chance, which makes the random draws fail and leads to the fallback.
    club.to_skill = 5;
    club.to_deadliness = -3;
    club.to_armor = 7;
    club.base_armor = 2;
    club.dice_count = 2;
    club.dice_sides = 6;
    club.weight = 120;
    club.pval = 1;
    club.pval_flags = object_pval_flags.STR;
    club.flags1 = F1.SLAY_ORC;
    club.flags3 = F3.BLESSED;
    club.activation = 130;
    // A second candidate with a higher kind number: the fallback must stop at the club, kind 3.
    content.kind(4, "& Helm~", tval.helm, 2);
    EXPECT_EQ(choose_artifact_base(A, 0, 0), 8000);
    const artifact_record& r = artifact_list[A];
    EXPECT_EQ(r.tval, tval.hafted);
    EXPECT_EQ(r.sval, 4);
    // Half the kind's three bonuses, truncated; the rest as the kind has it.
    EXPECT_EQ(r.to_skill, 2);
    // -3 / 2 truncates toward zero and gives -1; rounding down would give -2.
    EXPECT_EQ(r.to_deadliness, -1);
    EXPECT_EQ(r.to_armor, 3);
    EXPECT_EQ(r.base_armor, 2);
    EXPECT_EQ(r.dice_count, 2);
    EXPECT_EQ(r.dice_sides, 6);
    EXPECT_EQ(r.weight, 120);
    EXPECT_EQ(r.pval1, 1);
    EXPECT_EQ(r.pval1_flags, object_pval_flags.STR);
    EXPECT_EQ(r.flags1, F1.SLAY_ORC);
    // The club has no flags2 of its own, so these bits come entirely from the random choice. A
    // forged base doesn't get them, as a later test checks.
    EXPECT_EQ(r.flags2, ARTIFACT_IGNORE_FLAGS);
    EXPECT_EQ(r.flags3, F3.BLESSED);
    EXPECT_EQ(r.activation, 130);
    EXPECT_EQ(r.quantity, 1);
    // The kind's dice are also kept in globals, apart from the record.
    EXPECT_EQ(artifact_base_dice_count, 2);
    EXPECT_EQ(artifact_base_dice_sides, 6);
}

TEST_F(ArtifactBaseTest, TheWeightRuleHalvesDiggersAndAmmunition) {
    // The expected weight is 50, the larger chance, not the sum. A weight of 60 would give about
    // 3000 x 60 / 110 = 1636 swords, outside the 120 allowed below.
    content.kind(1, "& Sword~", tval.sword, 1).alloc_chance = {0, 50, 10};
    content.kind(2, "& Shovel~", tval.digging, 1).alloc_chance = {50, 0, 0};
    content.kind(3, "& Arrow~", tval.arrow, 1).alloc_chance = {0, 0, 50};
    // Slot 0 collects any result that is none of the three types, including a failed choice.
    int picks[4] = {};
    for (uint32_t s = 1; s <= 3000; s++) {
        rng_index = 0;
        rng_seed_table(s);
        choose_artifact_base(A, 0, 0);
        const int t = artifact_list[A].tval;
        picks[t == tval.sword ? 1 : t == tval.digging ? 2 : t == tval.arrow ? 3 : 0]++;
    }
    EXPECT_EQ(picks[0], 0);
    // Weights 50, 25 and 25.
    EXPECT_NEAR(picks[1], 1500, 120);
    // 3000 x 25 / 100 = 750 for each halved kind. Without the halving all three would come near
    // 1000.
    EXPECT_NEAR(picks[2], 750, 100);
    EXPECT_NEAR(picks[3], 750, 100);
}

TEST_F(ArtifactBaseTest, ForgedBasesAndTheirBudgets) {
    struct row {
        int tval_of, sval_of;
        uint32_t flags1;
        int32_t want;
    };
    // Budgets are written as the type's amount less a deduction for the particular kind, so a row
    // shows which part it tests: sword 30 loses 1000 of 8000, while sword 31 keeps it all.
    const row rows[] = {
        {tval.sword, 30, 0, 8000 - 1000},        {tval.sword, 27, 0, 8000 - 500},
        {tval.sword, 31, 0, 8000},               {tval.polearm, 3, F1.THROWING, 4800},
        {tval.hard_armor, 25, 0, 8000 - 500},    {tval.dragon_armor, 6, 0, 8000 - 2000},
        {tval.dragon_armor, 30, 0, 8000 - 3000}, {tval.shield, 10, 0, 6000 - 500},
        {tval.shot, 3, 0, 2000 - 500},           {tval.boots, 2, 0, 4000},
        {tval.bow, 2, 0, 3500},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.tval_of) + "," + std::to_string(r.sval_of));
        // Kind 1 is redefined for each row, so the pair asked for is the one just set up.
        content.kind(1, "& Thing~", r.tval_of, r.sval_of).flags1 = r.flags1;
        // The budget is both returned and left in artifact_type_budget; the two must agree.
        EXPECT_EQ(prepare_forged_artifact(A, r.tval_of, r.sval_of), r.want);
        EXPECT_EQ(artifact_type_budget, r.want);
        EXPECT_EQ(artifact_list[A].tval, r.tval_of);
        // A chosen base gets no IGNORE flags.
        EXPECT_EQ(artifact_list[A].flags2, 0u);
    }
    // No kind of that pair.
    EXPECT_EQ(prepare_forged_artifact(A, tval.sword, 99), 0);
    // The last row left a bow in this slot, so 0 shows that a failed preparation clears the
    // record.
    EXPECT_EQ(artifact_list[A].tval, 0);
}

TEST_F(ArtifactBaseTest, SmallForgedBudgetsGiveThePlainBonusesAndHalfTheBudget) {
    struct row {
        int tval_of;
        int32_t budget;
        // A pointer to member lets each row name the bonus it checks, and one loop serves them
        // all.
        int16_t artifact_record::*field;
        int low, high;  // before the tidying, which moves a value by at most 1
    };
    // X is the full budget, before it is halved. For gloves, 598 / 300 = 1 and 598 / 150 = 3, so 1
    // + 2 + random(3) gives 3 to 5. For the rest, 598 / 400 = 1 and 598 / 200 = 2, so 1 + 1 +
    // random(2) gives 2 or 3.
    const row rows[] = {
        // X/300 + 2 + random(X/150 - X/300 + 1) for armour.
        {tval.gloves, 598, &artifact_record::to_armor, 3, 5},
        // X/400 + 1 + random(X/200 - X/400 + 1) for the rest.
        {tval.sword, 598, &artifact_record::to_skill, 2, 3},
        {tval.sword, 598, &artifact_record::to_deadliness, 2, 3},
        // Ammunition always takes this path.
        {tval.arrow, 598, &artifact_record::to_deadliness, 2, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.tval_of);
        content.kind(1, "& Thing~", r.tval_of, 1);
        std::set<int> seen;
        for (uint32_t s = 1; s <= 200; s++) {
            rng_index = 0;
            rng_seed_table(s);
            // The base is prepared again for every seed, because the design changes the record and
            // would otherwise build on the previous result.
            prepare_forged_artifact(A, r.tval_of, 1);
            design_forged_artifact(A, r.budget, false);
            const int v = artifact_list[A].*r.field;
            // The margin of 1 on both sides is for the tidying, which runs after the bonus is set.
            ASSERT_GE(v, r.low - 1);
            ASSERT_LE(v, r.high + 1);
            seen.insert(v);
            // Below 300 after halving, the loop never runs.
            if (r.budget == 598) {
                // Half of 598 is 299, just under the 300 the improvement loop needs, so the number
                // of passes stays 0.
                EXPECT_EQ(artifact_budget, 299);
                EXPECT_EQ(artifact_completion_passes, 0);
            }
            EXPECT_EQ(artifact_list[A].quantity, 1);
            EXPECT_FALSE(artifact_list[A].flags3 & F3.LIGHT_CURSE);
        }
        // Over 200 seeds both ends of the range must turn up, so a formula giving too narrow a
        // range fails although each value lies within bounds.
        EXPECT_LE(*seen.begin(), r.low);
        EXPECT_GE(*seen.rbegin(), r.high);
    }
    // Ammunition never gets a theme (which would make it 8..12 of a kind).
    content.kind(1, "& Arrow~", tval.arrow, 1);
    // The generator is not seeded again here; the twenty designs run on from the state the loop
    // above left.
    for (uint32_t s = 1; s <= 20; s++) {
        prepare_forged_artifact(A, tval.arrow, 1);
        // A budget of 6000 is far above the small-budget limit, so it is the ammunition type that
        // must keep the quantity at 1.
        design_forged_artifact(A, 6000, false);
        EXPECT_EQ(artifact_list[A].quantity, 1);
    }
    // Asked for, the curse comes whichever path the design takes.
    for (int32_t budget : {598, 6000}) {
        content.kind(1, "& Thing~", tval.sword, 1);
        prepare_forged_artifact(A, tval.sword, 1);
        // 598 takes the plain-bonus path and 6000 the full design, so the request for a curse is
        // tried on both.
        design_forged_artifact(A, budget, true);
        EXPECT_TRUE(artifact_list[A].flags3 & F3.LIGHT_CURSE) << budget;
    }
}

}  // namespace
