// Invented artifact names: what "names.txt" teaches, the names it gives, and
// texts that can teach none.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/random.h"
#include "objects/artifact_names.h"

namespace {

// The count tables are indexed with 'a' at 0, so letter('m') is 12; the argument must be a
// lowercase letter.
constexpr int letter(char c) { return c - 'a'; }

// The taught tables, the random numbers and artifact_names_missing are globals that outlive a
// test, so each test teaches its own text and TearDown unlearns it.
class ArtifactNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        rng_quick_mode = 0;
        seed(1);
    }
    void TearDown() override {
        // Learning an empty text sets artifact_names_missing, so the flag must be cleared after
        // it, not before.
        learn_artifact_names_from("", 0);
        artifact_names_missing = false;
    }
    // The index goes back to 0 along with the new table, so the draws depend on s and not on how
    // many were made before.
    static void seed(uint32_t s) {
        rng_index = 0;
        rng_seed_table(s);
    }
    // The length is passed explicitly, so a text with NUL bytes, as in the binary test, is not cut
    // short.
    static void learn(const std::string& text) { learn_artifact_names_from(text.data(), static_cast<long>(text.size())); }
};

TEST_F(ArtifactNamesTest, NamesHaveFiveToNineLettersAVowelAndACapital) {
    learn("Heron bittern, marsh; willow sedge reedling fenland moorhen plover curlew teal godwit.");
    ASSERT_FALSE(artifact_names_missing);
    for (uint32_t s = 1; s <= 300; s++) {
        seed(s);
        const std::string name = invent_artifact_name();
        ASSERT_GE(name.size(), 5u) << name;
        ASSERT_LE(name.size(), 9u) << name;
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
        for (size_t i = 1; i < name.size(); i++) EXPECT_TRUE(std::islower(static_cast<unsigned char>(name[i]))) << name;
        std::string lower = name;
        lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
        EXPECT_NE(lower.find_first_of("aeiou"), std::string::npos) << name;
    }
}

TEST_F(ArtifactNamesTest, ANineLetterRunWithoutABoundaryStartsAgain) {
    // After "baleor" the walk ends or goes on to "baleorint", whose next
    // letter would be the tenth: that start is thrown away.
    learn("baleor baleorinthas");
    int restarted = 0;
    for (uint32_t s = 1; s <= 200; s++) {
        seed(s);
        EXPECT_STREQ(invent_artifact_name(), "Baleor");
        if (artifact_name_restarts > 0) restarted++;
    }
    // "or" is followed once by a boundary and once by 'i', so half of the first starts fail: about
    // 100 of 200 seeds, with a standard deviation near 7.
    EXPECT_NEAR(restarted, 100, 30);
}

TEST_F(ArtifactNamesTest, TextsThatCanTeachNoNameCountAsMissing) {
    struct row {
        const char* what;
        std::string text;
    };
    // Each row fails for its own reason: the long word is a single path of 19 letters, the short
    // words never join up to five, and the vowelless ones are long enough but have no vowel.
    const row rows[] = {
        {"empty", ""},
        {"no letters", "12345 !!! --- \n\t 0x00"},
        {"one long word", "quagmirewaterlogged"},
        {"short words only", "ab cd ef gha ijk lmn op"},
        {"no vowels", "brrrrt tsskk grmph"},
        {"letters beyond the first mebibyte", std::string(NAMES_TEXT_LIMIT, ' ') + "heron marsh willow"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        artifact_names_missing = false;
        learn(r.text);
        EXPECT_TRUE(artifact_names_missing);
        EXPECT_STREQ(invent_artifact_name(), "");
    }
    // The same words inside the limit do teach, so a text longer than the limit is cut and not
    // refused.
    learn(std::string("heron marsh willow") + std::string(NAMES_TEXT_LIMIT, ' '));
    EXPECT_FALSE(artifact_names_missing);
}

TEST_F(ArtifactNamesTest, AnyByteThatIsNotAnAsciiLetterSeparatesWords) {
    // The hex escape stops at 's' because that is no hex digit. The byte 0xE9 splits the text into
    // "mar" and "sh", hence two word starts below.
    learn("MAR\xe9sh");
    EXPECT_EQ(name_pair_totals[NAME_BOUNDARY][NAME_BOUNDARY], 2);
    EXPECT_EQ(name_trigram_counts[NAME_BOUNDARY][NAME_BOUNDARY][letter('m')], 1);
    EXPECT_EQ(name_trigram_counts[NAME_BOUNDARY][NAME_BOUNDARY][letter('s')], 1);
    EXPECT_EQ(name_trigram_counts[NAME_BOUNDARY][letter('m')][letter('a')], 1);
    EXPECT_EQ(name_trigram_counts[letter('m')][letter('a')][letter('r')], 1);
    EXPECT_EQ(name_trigram_counts[letter('a')][letter('r')][NAME_BOUNDARY], 1);
    EXPECT_EQ(name_trigram_counts[NAME_BOUNDARY][letter('s')][letter('h')], 1);
    EXPECT_EQ(name_trigram_counts[letter('s')][letter('h')][NAME_BOUNDARY], 1);
    EXPECT_EQ(name_pair_totals[letter('m')][letter('a')], 1);
}

TEST_F(ArtifactNamesTest, ANameThatCanHardlyBeFoundGivesUpAfterAThousandRestarts) {
    // The one name it can teach, "Bcdfgza", needs two choices of 1 in 70,000
    // each; every other start ends after ten boundaries on a name too short
    // or without a vowel.
    std::string text;
    for (int i = 0; i < 70000; i++) text += "bcdfgh gzk ";
    text += "bcdfgza";
    // 70,000 times 11 bytes plus 7 is 770,007, under the limit, so the rare last word is really
    // read.
    ASSERT_LE(text.size(), static_cast<size_t>(NAMES_TEXT_LIMIT));
    learn(text);
    ASSERT_FALSE(artifact_names_missing);
    seed(7);
    // About half the starts begin with 'b', which leaves roughly 1 chance in 10 billion per start.
    // An empty name can thus come back although artifact_names_missing is false.
    EXPECT_STREQ(invent_artifact_name(), "");
    EXPECT_EQ(artifact_name_restarts, ARTIFACT_NAME_RESTARTS);
}

TEST_F(ArtifactNamesTest, BinaryTextEndsWithSomeResult) {
    std::string text;
    seed(3);
    for (int i = 0; i < 200000; i++) text += static_cast<char>(random_below(256));
    learn(text);
    for (uint32_t s = 1; s <= 20; s++) {
        seed(s);
        const std::string name = invent_artifact_name();
        // Random bytes may or may not teach a usable name, so an empty result passes too; what
        // matters is that each call returns.
        EXPECT_TRUE(name.empty() || (name.size() >= 5 && name.size() <= 9)) << name;
    }
}

}  // namespace
