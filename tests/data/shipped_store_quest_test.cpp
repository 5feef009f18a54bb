// The shipped quest and store files and the library's text files: loaded
// through the real readers and checked for what the game relies on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/store_data.h"
#include "data_fixture.h"

namespace {

// The two paths are fixed when the test is built, by joining the source directory macro to a
// literal, so the checks read the repository's own files whatever directory the test runs in.
const std::string edit_path = QUELMIRE_SOURCE_DIR "/lib/edit/";
const std::string file_path = QUELMIRE_SOURCE_DIR "/lib/file/";

// A path that can't be opened gives an empty string, just as an empty file does. parse_shipped
// relies on this to report a missing file.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The newline that ends the file adds no extra entry, but a blank line does. Binary mode keeps a
// carriage return at the end of its line, where plain_ascii then rejects it.
std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Bytes above 127 fail whether char is signed or not: as negative values they miss the lower
// bound, as positive ones the upper. Tabs fail too, and an empty string passes.
bool plain_ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c < 127; });
}

// Holds one header per data file. A test prepares and parses just the headers it needs, while
// TearDown frees all three, so the others must stay zeroed as they are here.
class ShippedStoreQuestTest : public data_dirs_test {
protected:
    data_file_header quests{};
    data_file_header kinds{};
    data_file_header races{};

    // The edit directory is set before the limits load, and both must be ready before a test body
    // runs: the tests parse from that directory and take their loop bounds from size_limits.
    void SetUp() override {
        data_dirs_test::SetUp();
        use_edit_dir(QUELMIRE_SOURCE_DIR "/lib/edit");
        load_limits_file();
    }
    void TearDown() override {
        data_file_free(&quests);
        data_file_free(&kinds);
        data_file_free(&races);
        // Leaves the store tables as a fresh start has them for later tests.
        const std::string empty = test_temp_dir() + "no-store-here";
        std::filesystem::create_directories(empty);
        // The result of the parse is ignored because the new directory holds no store file; only
        // its effect on the global tables is wanted.
        use_edit_dir(empty);
        parse_store_file();
        data_dirs_test::TearDown();
    }

    // Parses a shipped file with its own reader; the error names the line.
    void parse_shipped(const std::string& name, data_file_header* header) {
        // The caller must have run the matching header init first. The assertions here only leave
        // this helper, so each call is wrapped in ASSERT_NO_FATAL_FAILURE to stop the test before
        // it reads records that never loaded.
        const std::string text = read_text(edit_path + name + ".txt");
        ASSERT_FALSE(text.empty()) << name << ".txt is missing";
        const int code = parse_fixture(text, header);
        ASSERT_EQ(code, 0) << name << ".txt fails with code " << code << " at line " << edit_file_line;
    }
    // These accessors reinterpret a header's raw records. They need a parsed header and an index
    // within it, and the references last only until TearDown frees the data.
    const quest_record& quest(int i) const { return *data_record_as<quest_record>(quests, i); }
    const object_kind& kind(int i) const { return *data_record_as<object_kind>(kinds, i); }
    const monster_kind& race(int i) const { return *data_record_as<monster_kind>(races, i); }
    std::string kind_name(int i) const {
        // The null check guards the record lookup as well as the name, so the label still works
        // before the object file has been parsed.
        return "kind " + std::to_string(i) + " (" + (kinds.names ? kinds.names + kind(i).name : "") + ")";
    }
};

// ---------------------------------------------------------------------------
// quest.txt

TEST_F(ShippedStoreQuestTest, FixedQuestsRiseToTheFinalFoesAndLeaveRoomForTheInn) {
    quest_header_init(&quests);
    ASSERT_NO_FATAL_FAILURE(parse_shipped("quest", &quests));

    // Lookups by level skip record 0, so a quest there would block the
    // stairs and never place its monster.
    EXPECT_EQ(quest(0).kind, QUEST_KIND_NONE);
    EXPECT_EQ(quest(0).name, 0);

    // Remembers the level of each quest race, both to catch a race used twice and to compare the
    // two final foes after the loop.
    std::map<int, int> level_of_race;
    int fixed = 0;
    int previous_level = 0;
    for (int i = 1; i < size_limits.quests; i++) {
        const quest_record& q = quest(i);
        if (q.kind == QUEST_KIND_NONE) continue;
        const std::string name = quests.names + q.name;
        ASSERT_EQ(q.kind, QUEST_KIND_FIXED) << i;
        // Empty records are skipped, yet a gap still fails: with quests in records 1, 2 and 4,
        // fixed is 2 on reaching record 4, and 3 is not 4.
        EXPECT_EQ(fixed + 1, i) << "fixed quests follow each other from record 1: " << name;
        EXPECT_FALSE(name.empty()) << i;
        // Strictly greater, so two quests can't share a level: 10 then 10 fails, 10 then 11
        // passes.
        EXPECT_GT(q.level, previous_level) << name;
        EXPECT_GE(q.level, 1) << name;
        EXPECT_EQ(q.reward_level, q.level) << name;
        EXPECT_EQ(q.to_kill, 1) << name;
        // Must come before the assignment below, which would make the race present every time.
        EXPECT_EQ(level_of_race.count(q.race), 0u) << name;
        level_of_race[q.race] = q.level;
        previous_level = q.level;
        fixed++;
    }
    // Both races must be known to be present, since operator[] below would otherwise insert level
    // 0 and compare that.
    ASSERT_EQ(level_of_race.count(767), 1u);
    ASSERT_EQ(level_of_race.count(768), 1u);
    // 767's death opens the way down to 768, the last fixed quest; the
    // staircase that 768 leaves behind must lead to a level that exists.
    EXPECT_LT(level_of_race[767], level_of_race[768]);
    // As levels rise through the loop, previous_level ends as the deepest quest level; equality
    // makes 768 the last foe.
    EXPECT_EQ(previous_level, level_of_race[768]);
    EXPECT_LT(level_of_race[768], 127);
    // Record 0 plus the fixed quests plus at least one record for the inn.
    EXPECT_GE(size_limits.quests, fixed + 2);
}

TEST_F(ShippedStoreQuestTest, QuestRacesOnlyEverAppearOnTheirOwnLevels) {
    quest_header_init(&quests);
    ASSERT_NO_FATAL_FAILURE(parse_shipped("quest", &quests));
    monster_header_init(&races);
    ASSERT_NO_FATAL_FAILURE(parse_shipped("monster", &races));

    constexpr uint32_t unique = monster_flag(monster_gen_flag_names, "UNIQUE");
    constexpr uint32_t questor = monster_flag(monster_gen_flag_names, "QUESTOR");
    constexpr uint32_t force_depth = monster_flag(monster_gen_flag_names, "FORCE_DEPTH");
    for (int i = 1; i < size_limits.quests; i++) {
        const quest_record& q = quest(i);
        if (q.kind != QUEST_KIND_FIXED) continue;
        const monster_kind& r = race(q.race);
        // A name offset of 0 marks an undefined record, so this is settled before the offset is
        // used to build the name.
        ASSERT_NE(r.name, 0) << "quest " << i << " names the undefined race " << q.race;
        const std::string name = races.names + r.name;
        // Masking and comparing with the same three bits demands all of them; a race with just two
        // of the flags fails.
        EXPECT_EQ(r.gen_flags & (unique | questor | force_depth), unique | questor | force_depth) << name;
        // A random or summoned appearance elsewhere could be killed off the
        // quest level, and the quest would then never end.
        EXPECT_EQ(r.rarity, 0) << name;
        // A race of level 30 passes for a quest on level 30 or 35 and fails on level 29.
        EXPECT_LE(r.level, q.level) << name;
    }
}

// ---------------------------------------------------------------------------
// store.txt

// The object types each store buys, with the store-specific exceptions.
bool store_buys(int store, const object_kind& k) {
    // Only store 3 looks at this bit: types 22 and 23 pass there when the kind carries it and fail
    // otherwise.
    const uint32_t blessed = object_flag(object_flag3_names, "BLESSED");
    const int t = k.tval;
    // Store numbers without a case buy nothing, so a store newly given stock needs a case here
    // before the stock tests can pass.
    switch (store) {
    case 0:
        // Type 36 is narrowed to sval 2 in this store, whereas store 1 takes the whole type.
        return t == 1 || t == 2 || t == 3 || t == 5 || (t >= 16 && t <= 18) || t == 20 || t == 35 || t == 39 ||
               t == 77 || t == 80 || (t == 36 && k.sval == 2);
    case 1:
        return t >= 30 && t <= 38;
    case 2:
        return (t >= 16 && t <= 18) || (t >= 20 && t <= 23) || (t >= 25 && t <= 27);
    case 3:
        return t == 21 || t == 70 || t == 75 || ((t == 22 || t == 23) && (k.flags3 & blessed));
    case 4:
        return t == 5 || t == 6 || t == 7 || t == 70 || t == 75;
    case 5:
        return t == 40 || t == 45 || t == 55 || t == 65 || t == 66;
    case 6:
        return t >= 90 && t <= 93;
    default:
        return false;
    }
}

bool is_ammunition(int tval) { return tval >= 16 && tval <= 18; }

TEST_F(ShippedStoreQuestTest, StoreOwnersAreRealTradersForEveryStore) {
    ASSERT_EQ(parse_store_file(), 0) << "store.txt at line " << edit_file_line;
    EXPECT_EQ(bargain_difficulty, 108);

    // Shared by all stores, so an owner name may not recur even in a different store.
    std::set<std::string> names;
    for (int s = 0; s < STORE_COUNT; s++) {
        for (int o = 0; o < STORE_OWNER_CHOICES; o++) {
            const store_owner& owner = store_owners[s][o];
            const std::string name = owner.name;
            const std::string where = "store " + std::to_string(s) + " owner " + std::to_string(o) + " " + name;
            ASSERT_FALSE(name.empty()) << where;
            EXPECT_TRUE(names.insert(name).second) << where;
            // Remarks call the owner by the first word.
            const std::string first = name.substr(0, name.find(' '));
            // A one-word name has no space to find, and substr then takes all of it. A name that
            // begins with a space gives an empty first word and fails here.
            EXPECT_GE(first.size(), 2u) << where;
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(first[0]))) << where;
            EXPECT_TRUE(plain_ascii(name)) << where;
            EXPECT_LE(owner.race, 10) << where;
            EXPECT_GT(owner.patience, 0) << where;
            // The home's owner still needs a unique name, a valid race and some patience, but the
            // trading figures don't apply to it.
            if (s == STORE_HOME) continue;
            EXPECT_GT(owner.max_purse, 0) << where;
            EXPECT_GE(owner.min_greed, 100) << where;
            // There must be a gap to haggle over: min_greed 110 with greed 130 passes, 110 with
            // 110 does not.
            EXPECT_GT(owner.greed, owner.min_greed) << where;
            EXPECT_LE(owner.greed, 250) << where;
            // Haggling moves by this percentage; 0 would end every round in insults.
            EXPECT_GE(owner.haggle_step, 1) << where;
            EXPECT_LE(owner.haggle_step, 20) << where;
        }
    }
}

TEST_F(ShippedStoreQuestTest, StockSectionsAreClosedAndHoldKindsTheStoreTrades) {
    ASSERT_EQ(parse_store_file(), 0) << "store.txt at line " << edit_file_line;
    object_header_init(&kinds);
    ASSERT_NO_FATAL_FAILURE(parse_shipped("object", &kinds));

    // Daily turnover asks for entry 0 as an index outside every store's range.
    ASSERT_EQ(store_stock_table[0].kind_index, STORE_STOCK_MARKER);

    // Walks to the last entry before the first zero kind_index. Starting at 0 is sound because
    // entry 0 was just shown to be a marker, and the size test comes first so a full table isn't
    // overrun.
    int last = 0;
    while (last + 1 < STORE_STOCK_TABLE_SIZE && store_stock_table[last + 1].kind_index != 0) last++;
    // Without a closing marker the last store's section never ends.
    ASSERT_EQ(store_stock_table[last].kind_index, STORE_STOCK_MARKER) << "entry " << last;
    // In a marker entry the chance field holds a store number, not a chance.
    EXPECT_GE(store_stock_table[last].chance, STORE_COUNT) << "the closing marker names a real store";

    // Leaves out the closing marker. Two markers for the same store would give it two sections,
    // and the second insert fails.
    std::set<int> marked;
    for (int i = 0; i < last; i++) {
        if (store_stock_table[i].kind_index != STORE_STOCK_MARKER) continue;
        EXPECT_TRUE(marked.insert(store_stock_table[i].chance).second) << "store " << int{store_stock_table[i].chance};
    }

    for (int s = 0; s < STORE_COUNT; s++) {
        int16_t first = -1;
        int16_t end = -1;
        const bool stocked = find_store_stock_section(s, &first, &end);
        if (s == STORE_HOME || s == STORE_INN) {
            EXPECT_FALSE(stocked) << "store " << s << " is never restocked";
            continue;
        }
        ASSERT_TRUE(stocked) << "store " << s;
        // Both bounds are inclusive: first 5 and end 14 make 10 entries, the fewest allowed.
        EXPECT_GE(end - first + 1, 10) << "store " << s;
        // Made anew for each store, so two stores may stock the same kind but one store may not
        // list it twice.
        std::set<int> listed;
        for (int i = first; i <= end; i++) {
            const store_stock_entry& e = store_stock_table[i];
            // The index is checked from both sides before kind() uses it.
            ASSERT_GT(e.kind_index, 0) << "store " << s << " entry " << i;
            ASSERT_LT(e.kind_index, size_limits.object_kinds);
            const object_kind& k = kind(e.kind_index);
            const std::string what = "store " + std::to_string(s) + " " + kind_name(e.kind_index);
            ASSERT_NE(k.name, 0u) << what << " is not in object.txt";
            EXPECT_TRUE(store_buys(s, k)) << what << " is not of a type the store trades";
            EXPECT_GT(k.cost, 0) << what;
            EXPECT_TRUE(listed.insert(e.kind_index).second) << what << " is listed twice";
            EXPECT_GE(e.chance, 1) << what;
            EXPECT_LE(e.chance, 100) << what;
            EXPECT_GE(e.quantity, 1) << what;
            EXPECT_LE(e.quantity, 40) << what;
            // Young characters are sold the next weaker kind before it.
            if (is_ammunition(k.tval)) {
                // For ammunition kind 80, kind 79 must exist, share its type and cost no more. The
                // index is above 0 here, so the step back stays within the records.
                EXPECT_EQ(kind(e.kind_index - 1).tval, k.tval) << what;
                EXPECT_NE(kind(e.kind_index - 1).name, 0u) << what;
                EXPECT_LE(kind(e.kind_index - 1).cost, k.cost) << what;
            }
            // That polearm is never stocked for young characters.
            EXPECT_FALSE(k.tval == 22 && k.sval == 1) << what;
        }
    }
}

TEST_F(ShippedStoreQuestTest, ExtraStockTypesAndRacePricesMakeSense) {
    ASSERT_EQ(parse_store_file(), 0) << "store.txt at line " << edit_file_line;
    object_header_init(&kinds);
    ASSERT_NO_FATAL_FAILURE(parse_shipped("object", &kinds));

    for (int s = 0; s < STORE_COUNT; s++) {
        const auto& row = store_sells_tvals[s];
        // A row ends at its first 0; a row with no 0 counts in full, since find then returns its
        // end.
        const int count = static_cast<int>(std::find(row.begin(), row.end(), 0) - row.begin());
        if (s == STORE_HOME || s == STORE_INN) {
            EXPECT_EQ(count, 0) << "store " << s;
            continue;
        }
        EXPECT_GE(count, 3) << "store " << s;
        for (int c = 0; c < count; c++) {
            const int tval = row[c];
            // Extra stock is made by type at levels up to 70; some kind of the
            // type must be creatable there and bought back by the store.
            bool creatable = false;
            for (int i = 1; i < size_limits.object_kinds; i++) {
                const object_kind& k = kind(i);
                // Applies the same buying rule as the stock test, so a type whose only creatable
                // kinds the store would refuse fails.
                if (k.name == 0 || k.tval != tval || k.cost <= 0 || !store_buys(s, k)) continue;
                for (int p = 0; p < OBJECT_ALLOC_POINTS; p++) {
                    // Chance and depth are paired by position, and one good pair from any kind is
                    // enough. A chance of 1 at depth 80 doesn't count, while the same chance at
                    // depth 20 does.
                    creatable |= k.alloc_chance[p] > 0 && k.alloc_depth[p] <= 70;
                }
            }
            EXPECT_TRUE(creatable) << "store " << s << " type " << tval;
        }
    }

    // Owners deal best with their own kind, and no price is punitive.
    for (int owner = 0; owner < STORE_OWNER_RACES; owner++) {
        const auto& row = store_race_price_adjust[owner];
        for (int player = 0; player < STORE_OWNER_RACES; player++) {
            EXPECT_GE(row[player], 95) << owner << "," << player;
            EXPECT_LE(row[player], 130) << owner << "," << player;
        }
        // Ties are allowed: the owner's own race must have the lowest figure in the row, but
        // others may share it.
        EXPECT_EQ(row[owner], *std::min_element(row.begin(), row.end())) << "owner race " << owner;
    }
}

// ---------------------------------------------------------------------------
// lib/file

struct random_line_file {
    const char* name;
    // The longest entry allowed, in characters; the count line is not measured against it.
    size_t longest;
    bool artifact_name;  // "of X" or "'X'"; otherwise a spoken predicate
};

const random_line_file random_line_files[] = {
    {"a_normal.txt", 63, true},  {"w_normal.txt", 63, true}, {"a_cursed.txt", 63, true},
    {"w_cursed.txt", 63, true},  {"smeagol.txt", 79, false}, {"smeagolr.txt", 79, false},
};

// Needs no fixture, as it reads the files directly and touches no game tables.
TEST(ShippedTextFilesTest, RandomLineFilesServeEitherReading) {
    for (const random_line_file& f : random_line_files) {
        SCOPED_TRACE(f.name);
        const std::vector<std::string> lines = read_lines(file_path + f.name);
        // Guarantees the count line, the spare line and at least one entry, which the indexing
        // below takes for granted.
        ASSERT_GE(lines.size(), 3u);
        const std::string& count_text = lines[0];
        ASSERT_FALSE(count_text.empty());
        // Checked first because std::stoul throws on text that doesn't start with a number.
        ASSERT_TRUE(std::all_of(count_text.begin(), count_text.end(), ::isdigit)) << count_text;
        const size_t count = std::stoul(count_text);
        ASSERT_GE(count, 10u);
        // The count, a spare copy of an entry, then the entries: readers that
        // start at line 2 or at line 3 both only ever find entries.
        ASSERT_EQ(lines.size(), count + 2);
        const std::vector<std::string> entries(lines.begin() + 2, lines.end());
        EXPECT_NE(std::find(entries.begin(), entries.end(), lines[1]), entries.end()) << lines[1];
        std::set<std::string> distinct;
        // Starts at the spare copy so that it meets the same rules as the entries; only lines from
        // index 2 on go into distinct, or the copy would look like a repeat.
        for (size_t i = 1; i < lines.size(); i++) {
            const std::string& e = lines[i];
            // Fatal, since back() and e[0] below need at least one character.
            ASSERT_FALSE(e.empty()) << "line " << i + 1;
            EXPECT_LE(e.size(), f.longest) << e;
            EXPECT_TRUE(plain_ascii(e)) << e;
            EXPECT_NE(e.back(), ' ') << e;
            if (f.artifact_name) {
                // The size test asks for two characters after "of ", so "of X" with a single
                // letter fails and "of Xy" passes.
                const bool of_name = e.rfind("of ", 0) == 0 && e.size() > 4;
                // The only quotes may be the outer pair. In 'Orc's' the search from index 1 stops
                // at index 4, not at the last index 6, so it fails.
                const bool quoted = e.size() > 2 && e.front() == '\'' && e.back() == '\'' &&
                                    e.find('\'', 1) == e.size() - 1;
                EXPECT_TRUE(of_name || quoted) << e;
            } else {
                // Shown after the speaker's name.
                EXPECT_TRUE(std::islower(static_cast<unsigned char>(e[0]))) << e;
            }
            if (i >= 2) distinct.insert(e);
        }
        EXPECT_EQ(distinct.size(), count);
    }
}

TEST(ShippedTextFilesTest, NamesFileTeachesManyInventedNames) {
    const std::string text = read_text(file_path + "names.txt");
    std::string letters_and_marks = text;
    // Newlines go first because plain_ascii would reject them; tabs and carriage returns stay in
    // and still fail.
    std::erase(letters_and_marks, '\n');
    ASSERT_TRUE(plain_ascii(letters_and_marks));
    std::set<std::string> usable;
    std::string word;
    // Judges the word gathered so far and clears it. Separators in a row call it with an empty
    // word, which has no vowel and adds nothing.
    auto finish = [&] {
        const bool vowel = word.find_first_of("aeiouy") != std::string::npos;
        if (word.size() >= 5 && word.size() <= 9 && vowel) usable.insert(word);
        word.clear();
    };
    for (char c : text) {
        // Anything but a letter ends a word: "Al-Thoren" yields "al", too short, and "thoren",
        // which counts. Lower case makes spellings that differ only in capitals count once.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            finish();
        }
    }
    // Takes in a last word that no newline follows.
    finish();
    EXPECT_GE(usable.size(), 500u);
}

}  // namespace
