// The monster races that ship in lib/edit/monster.txt, read through the real
// reader, checked against what the game code relies on: the races it names
// by number, the symbols, flags and name words it tests, and enough races at
// every depth for the allocator, the themes, the summoners and the inn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/limits.h"
#include "data/monster_data.h"
#include "data_fixture.h"

namespace {

// Parses the shipped monster file into a header owned by the fixture and checks the races against
// rules the game code depends on. SetUp loads the limits, then parses the text; a failure there
// skips the test body. Tests reach records through small helpers, and any_at combined with
// allocatable imitates the allocator to ask whether some race fits a level, a depth and a
// condition. Broad checks collect messages in a list and print them together at the end, so one
// run shows many faulty races. Flag masks are looked up by name, which ties them to the reader's
// own tables.
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t QUESTOR = monster_flag(monster_gen_flag_names, "QUESTOR");
constexpr uint32_t MALE = monster_flag(monster_gen_flag_names, "MALE");
constexpr uint32_t FEMALE = monster_flag(monster_gen_flag_names, "FEMALE");
constexpr uint32_t CHAR_MIMIC = monster_flag(monster_gen_flag_names, "CHAR_MIMIC");
constexpr uint32_t FORCE_DEPTH = monster_flag(monster_gen_flag_names, "FORCE_DEPTH");
constexpr uint32_t NEVER_BLOW = monster_flag(monster_gen_flag_names, "NEVER_BLOW");
constexpr uint32_t NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");
// Merges two flags, so a race with either one counts as an escort leader.
constexpr uint32_t ESCORTS = monster_flag(monster_gen_flag_names, "ESCORT") | monster_flag(monster_gen_flag_names, "ESCORTS");

constexpr uint32_t PLAYER_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");
constexpr uint32_t INVISIBLE = monster_flag(monster_behaviour_flag_names, "INVISIBLE");
constexpr uint32_t MULTIPLY = monster_flag(monster_behaviour_flag_names, "MULTIPLY");
constexpr uint32_t FUNKY_DEATH = monster_flag(monster_behaviour_flag_names, "FUNKY_DEATH");

constexpr uint32_t DRAGON = monster_flag(monster_kind_flag_names, "DRAGON");
constexpr uint32_t DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");

// Evaluated at compile time, so it takes constant names only. It serves innate spells that are not
// breaths too: the inn test passes BOULDER and ARROW.
consteval uint32_t breath(std::string_view name) { return monster_flag(monster_innate_spell_names, name); }
// The same, for a name known only at run time.
uint32_t innate_bit(std::string_view name) {
    // A name's position in the table is its bit number: the entry at index 3 gives 1 << 3, which
    // is 8.
    for (size_t i = 0; i < monster_innate_spell_names.size(); i++) {
        if (name == monster_innate_spell_names[i]) return uint32_t{1} << i;
    }
    // Records a failure without stopping, so the caller goes on with an empty mask.
    ADD_FAILURE() << "no innate spell " << name;
    return 0;
}
// The theme test compares this with a dragon's whole innate word, so a multihued dragon must have
// these five breaths and no other innate spell.
constexpr uint32_t BASIC_BREATHS =
    breath("BRTH_ACID") | breath("BRTH_ELEC") | breath("BRTH_FIRE") | breath("BRTH_COLD") | breath("BRTH_POIS");

// Spell bits that name no spell: the reader would accept them, the game
// never casts them.
constexpr uint32_t INNATE_PLACEHOLDERS = breath("XXX41") | breath("XXX42") | breath("XXX43");
// Each spell word has its own name table, so the placeholder masks are kept apart and must be
// tested against their own word.
constexpr uint32_t ATTACK_PLACEHOLDERS =
    monster_flag(monster_attack_spell_names, "XXX51") | monster_flag(monster_attack_spell_names, "XXX53");
constexpr uint32_t OTHER_PLACEHOLDERS =
    monster_flag(monster_other_spell_names, "XXX3X6") | monster_flag(monster_other_spell_names, "XXX64") |
    monster_flag(monster_other_spell_names, "XXX6") | monster_flag(monster_other_spell_names, "XXX7") |
    monster_flag(monster_other_spell_names, "XXX9") | monster_flag(monster_other_spell_names, "XX10") |
    monster_flag(monster_other_spell_names, "XX12");
consteval uint32_t summon_bit(std::string_view name) { return monster_flag(monster_summon_spell_names, name); }
constexpr uint32_t SUMMON_PLACEHOLDERS = summon_bit("XXX1") | summon_bit("XXX2") | summon_bit("XXX3") |
                                         summon_bit("XXX4") | summon_bit("XXX6") | summon_bit("XXX7") |
                                         summon_bit("XX10") | summon_bit("XX11") | summon_bit("XX12") |
                                         summon_bit("XX13") | summon_bit("XX14") | summon_bit("XX15");

// The symbols of the knowledge menu's groups.
const std::string known_symbols = "AabBCc&IDdEfeFGPgphHijKklL$!?=\"'.`~^+<>()[]{}\\|/:mM,n@OoqQR#%rsJStTVv*WwXyYZz";

// The theme codes of each depth band row.
const char* const theme_rows[12] = {
    "00333ky**1a2S", "033ooN1*Cfa2S", "03ooo&*%%SE2Z", "033oTTPphf%*Z", "03TT&PPpvd1S2", "00TPPNdphfvgZ",
    "03TPN&dpHE1*2", "00TPN&dphgE*Z", "0PN&&d*phvE*Z", "0NN&&D*ph*TBZ", "0NN&&D*phWG*Z", "0NN&&D*phv*DZ",
};

// Holds the parsed file and the questions the tests ask of it. The records come from this header
// and not from the global monster list, which one test loads separately to compare the two.
class ShippedMonstersTest : public data_dirs_test {
protected:
    // Owned by the fixture: SetUp initialises and fills it, TearDown frees it. References from r
    // and the offsets behind name depend on it staying alive.
    data_file_header header;
    int races = 0;  // size_limits.monster_races

    void SetUp() override {
        data_dirs_test::SetUp();
        use_edit_dir(QUELMIRE_SOURCE_DIR "/lib/edit");
        load_limits_file();
        races = size_limits.monster_races;
        monster_header_init(&header);
        const std::string text = file_text("monster.txt");
        ASSERT_FALSE(text.empty()) << "lib/edit/monster.txt is missing";
        // Zero means success. For another code the message adds the line and record where the
        // parser stopped.
        const int code = parse_fixture(text, &header);
        ASSERT_EQ(code, 0) << "monster.txt: code " << code << " (" << data_file_error_text(code) << ") at line "
                           << edit_file_line << ", record " << edit_file_record;
    }
    // Runs even when SetUp or a test stopped on a fatal assertion. The global monster list is
    // freed as well, although only the cache comparison loads it.
    void TearDown() override {
        data_file_free(&header);
        free_monster_file();
        data_dirs_test::TearDown();
    }

    // A file that cannot be opened gives an empty string, which the callers that parse it reject.
    // Binary mode keeps carriage returns, so the check for plain text can see them on every
    // platform.
    static std::string file_text(const std::string& name) {
        std::ifstream in(std::string(QUELMIRE_SOURCE_DIR "/lib/edit/") + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Tests nothing about the index itself; a number that comes from a file or a fixed list should
    // pass defined before its fields are trusted to mean a race.
    const monster_kind& r(int i) const { return *data_record_as<monster_kind>(header, i); }
    // The range test comes first and short-circuits, so a number outside the file never reaches r.
    // A name offset of 0 marks an unused record.
    bool defined(int i) const { return i >= 0 && i < races && r(i).name != 0; }
    // Gives an empty string for an undefined race, so who can build a failure message for such a
    // number too.
    std::string name(int i) const { return defined(i) ? header.names + r(i).name : std::string(); }
    std::string who(int i) const { return "race " + std::to_string(i) + " '" + name(i) + "'"; }
    bool unique(int i) const { return r(i).gen_flags & UNIQUE; }
    bool ghost(int i) const { return r(i).behaviour_flags & PLAYER_GHOST; }

    // Races the allocator can hand out when asked for `level` at dungeon
    // depth `depth`: a third of the level or more, never a race forced
    // deeper, never level 0 below the town.
    bool allocatable(int i, int level, int depth) const {
        const monster_kind& k = r(i);
        // Rarity 0 keeps a race out of allocation altogether, as the two final foes need.
        if (!defined(i) || i == 0 || k.rarity == 0 || k.level == 0) return false;
        // Integer division sets the lower bound: level 100 admits races of level 33 to 100, level
        // 5 admits 1 to 5.
        if (k.level > level || k.level < level / 3) return false;
        // A forced race is held to the depth and not to the level. Asked for level 10 at depth 7,
        // a forced race of level 9 is refused though an unforced one would do.
        return !(k.gen_flags & FORCE_DEPTH) || k.level <= depth;
    }
    // Some allocatable race at (level, depth) passes test.
    bool any_at(int level, int depth, const std::function<bool(int)>& test) const {
        // Starts at 1 because record 0 is the player's look, and stops at the first match since
        // callers ask only whether one exists.
        for (int i = 1; i < races; i++) {
            if (allocatable(i, level, depth) && test(i)) return true;
        }
        return false;
    }
    // Lists the defined races in rising index order without race 0. The headroom test depends on
    // that order to find the highest index.
    std::vector<int> all() const {
        std::vector<int> list;
        for (int i = 1; i < races; i++) {
            if (defined(i)) list.push_back(i);
        }
        return list;
    }
    // True if some blow in use has one of the effects. Names are compared as string views, by
    // their characters and not by their addresses.
    bool has_blow_effect(int i, std::initializer_list<const char*> effects) const {
        for (const monster_blow& b : r(i).blows) {
            for (const char* e : effects) {
                // Method 0 marks an empty blow slot, whose effect says nothing, so the method is
                // tested before the effect is looked up.
                if (b.method != 0 && std::string_view(blow_effect_names[b.effect]) == e) return true;
            }
        }
        return false;
    }
};

// Prints at most a screenful of failures.
std::string listing(const std::vector<std::string>& lines) {
    // With 45 failures this prints 40 lines and then "... and 5 more".
    std::string out;
    for (size_t i = 0; i < lines.size() && i < 40; i++) out += "\n  " + lines[i];
    if (lines.size() > 40) out += "\n  ... and " + std::to_string(lines.size() - 40) + " more";
    return out;
}

// Works on the raw text, since comment lines, stray bytes and the spelling of flag names cannot be
// judged from the parsed records.
TEST_F(ShippedMonstersTest, FileIsPlainAndNamesNoPlaceholders) {
    const std::string text = file_text("monster.txt");
    std::vector<std::string> bad;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool version_seen = false;
    while (std::getline(lines, line)) {
        number++;
        const std::string at = "line " + std::to_string(number) + ": " + line.substr(0, 60);
        // This runs before comments are skipped, so comment lines must be plain ASCII too. The
        // loop stops at the first bad byte to report a line once.
        for (unsigned char c : line) {
            if (c < 32 || c >= 127) {
                bad.push_back(at + " (tab, control or 8-bit byte)");
                break;
            }
        }
        // Blank lines and comments may come before the version line and are free of the length
        // limit.
        if (line.empty() || line[0] == '#') continue;
        if (!version_seen) {
            if (line != "V:1.0.0") bad.push_back(at + " (the first record line must be V:1.0.0)");
            version_seen = true;
        }
        if (line.size() > 900) bad.push_back(at + " (too long)");
        // F and S lines separate their words with '|', B lines with ':'. The first two characters,
        // the letter and its colon, are dropped before splitting.
        if (line.size() > 2 && (line[0] == 'F' || line[0] == 'S' || line[0] == 'B')) {
            std::string token;
            std::istringstream words(line.substr(2));
            while (std::getline(words, token, line[0] == 'B' ? ':' : '|')) {
                // A token of blanks alone is emptied here; the next erase then starts at npos + 1,
                // which is 0, and is harmless on an empty string.
                token.erase(0, token.find_first_not_of(' '));
                token.erase(token.find_last_not_of(' ') + 1);
                // Tests the start of the word, so both XXX41 and XX10 are caught.
                if (token.rfind("XX", 0) == 0) bad.push_back(at + " (placeholder name " + token + ")");
            }
        }
    }
    EXPECT_TRUE(version_seen);
    EXPECT_TRUE(bad.empty()) << listing(bad);
}

TEST_F(ShippedMonstersTest, LimitsAndBuffersLeaveHeadroom) {
    int highest = 0;
    for (int i : all()) highest = i;
    EXPECT_GE(races, 769);
    // Strictly greater, because race number n needs n + 1 records counting from 0.
    EXPECT_GT(races, highest);
    EXPECT_LE(size_limits.monsters, races);
    // Names have 16-bit offsets; both buffers keep a tenth free for later races.
    EXPECT_LT(header.name_bytes, 65536u);
    // Capacity beyond the reach of a 16-bit offset does not count. With a larger buffer the bound
    // is 65535 / 10 * 9, which is 58977 after integer division.
    EXPECT_LE(header.name_bytes, std::min<uint32_t>(header.name_capacity, 65535u) / 10 * 9) << header.name_bytes;
    EXPECT_LE(header.text_bytes, header.text_capacity / 10 * 9) << header.text_bytes;

    // The loader reads back from its cache what parsing made.
    load_monster_file();
    ASSERT_NE(monster_kind_list, nullptr);
    for (int i = 0; i < races; i++) {
        // Offsets must agree before the strings behind them are compared, so a mismatch is fatal.
        // The two name buffers are separate, which is why each offset is applied to its own.
        ASSERT_EQ(monster_kind_list[i].name, r(i).name) << i;
        if (!r(i).name) continue;
        EXPECT_STREQ(monster_kind_names + monster_kind_list[i].name, header.names + r(i).name) << i;
        EXPECT_EQ(monster_kind_list[i].kind_flags, r(i).kind_flags) << i;
        EXPECT_EQ(monster_kind_list[i].level, r(i).level) << i;
    }
}

TEST_F(ShippedMonstersTest, FixedRacesPlayTheirParts) {
    // Checked first and fatally, so the assertions below on these numbers look at real races and
    // not at blank records.
    for (int i : {0, 7, 41, 204, 352, 426, 527, 539, 567, 602, 621, 644, 655, 657, 690, 767, 768}) {
        ASSERT_TRUE(defined(i)) << "race " << i << " is missing";
    }
    // The player's look, never in a race list.
    EXPECT_EQ(r(0).default_char, '@');
    // Rarity 0 makes allocatable refuse the record, which keeps the player's look out of the
    // monsters handed out.
    EXPECT_EQ(r(0).rarity, 0);
    EXPECT_TRUE(unique(0));
    // The town's night creature.
    EXPECT_EQ(r(7).level, 0) << who(7);
    EXPECT_FALSE(unique(7)) << who(7);
    EXPECT_GE(r(7).hit_points, 1) << who(7);
    // The three breeders the code names.
    for (int i : {352, 426, 621}) EXPECT_TRUE(r(i).behaviour_flags & MULTIPLY) << who(i);
    EXPECT_EQ(r(602).default_char, 'Z') << who(602);
    // Only this bit is required; the race may breathe other things as well.
    EXPECT_TRUE(r(602).innate_spells & breath("BRTH_CHAOS")) << who(602);
    EXPECT_LE(r(644).level, 104) << "a chest of level 99 must still be able to morph: " << who(644);
    EXPECT_FALSE(unique(690)) << who(690);

    // The final foes: the compiled-in messages name them.
    EXPECT_EQ(name(767).rfind("Sauron, the Sorcerer", 0), 0u) << who(767);
    EXPECT_EQ(name(768).rfind("Morgoth, Lord of Darkness", 0), 0u) << who(768);
    for (int i : {767, 768}) {
        // Three flags are tested together: masking and comparing with the same set fails if one of
        // them is missing.
        EXPECT_EQ(r(i).gen_flags & (UNIQUE | QUESTOR | FORCE_DEPTH), UNIQUE | QUESTOR | FORCE_DEPTH) << who(i);
        EXPECT_EQ(r(i).rarity, 0) << who(i);
    }
    EXPECT_LT(r(767).level, r(768).level);

    // Only the races the special-death table knows die in their own way.
    const std::set<int> funky = {41, 352, 527, 567, 655, 657, 768};
    for (int i : all()) {
        // Works both ways: a listed race without the flag fails, and so does an unlisted race that
        // has it. A new special death needs its number in the set as well as the flag.
        EXPECT_EQ((r(i).behaviour_flags & FUNKY_DEATH) != 0, funky.count(i) == 1) << who(i);
    }
}

TEST_F(ShippedMonstersTest, RacesSummonedByNumberCanBeSummoned) {
    struct summoned {
        int race;
        int level;  // the summon level
    };
    // For a named race the level range must hold exactly, since no other race can stand in for it.
    for (summoned s : {summoned{352, 100}, {426, 100}, {539, 100}, {602, 100}, {644, 100}, {567, 128}}) {
        const monster_kind& k = r(s.race);
        ASSERT_TRUE(defined(s.race)) << s.race;
        EXPECT_GE(k.rarity, 1) << who(s.race);
        // The same lower bound as in allocatable: a summon level of 100 needs at least 33, and 128
        // needs at least 42.
        EXPECT_GE(k.level, s.level / 3) << who(s.race);
        // Below two thirds the weight is 100/rarity divided by 4.
        if (k.level < s.level * 2 / 3) {
            // In integers 100 / 25 / 4 is 1, but 100 / 26 / 4 is 0, and a weight of 0 would mean
            // the race is never chosen. For summon level 100 this concerns races below level 66.
            EXPECT_LE(k.rarity, 25) << who(s.race);
        }
        // A forced race is refused above its own depth whatever the summon level, so the summons
        // would find nothing in shallower places.
        EXPECT_FALSE(k.gen_flags & FORCE_DEPTH) << who(s.race);
        EXPECT_FALSE(unique(s.race)) << who(s.race);
        EXPECT_FALSE(ghost(s.race)) << who(s.race);
    }
}

TEST_F(ShippedMonstersTest, FixedQuestRacesWaitOnTheirLevels) {
    const std::string text = file_text("quest.txt");
    ASSERT_FALSE(text.empty()) << "quest.txt is missing";
    data_file_header quests;
    // Freed on every way out, failed assertions included.
    struct freer {
        // An ASSERT macro returns from the test at once, so a plain free at the end would be
        // skipped; the destructor is not.
        data_file_header* h;
        ~freer() { data_file_free(h); }
    } free_quests{&quests};
    quest_header_init(&quests);
    ASSERT_EQ(parse_fixture(text, &quests), 0) << "quest.txt line " << edit_file_line;
    int fixed = 0;
    for (int q = 0; q < quests.record_count; q++) {
        const quest_record& rec = *data_record_as<quest_record>(quests, q);
        // Quests of other kinds are passed over; the checks below are about a race fixed in the
        // file.
        if (rec.kind != QUEST_KIND_FIXED) continue;
        fixed++;
        // The race number comes from another file, so defined also guards against numbers outside
        // the monster table before r is used.
        ASSERT_TRUE(defined(rec.race)) << "quest " << q << " race " << rec.race;
        // A race deeper than its quest would be out of depth on the quest's own level; equal
        // levels are accepted.
        EXPECT_LE(r(rec.race).level, rec.level) << "quest " << q << ": " << who(rec.race);
        EXPECT_TRUE(r(rec.race).gen_flags & QUESTOR) << who(rec.race);
    }
    // Without this count the test would pass on a quest file in which the loop found nothing to
    // check.
    EXPECT_GE(fixed, 2);
}

// Collects complaints instead of asserting one by one, so a race with several faults shows them
// all in a single run.
TEST_F(ShippedMonstersTest, EveryRaceIsWellFormed) {
    std::vector<std::string> bad;
    std::set<std::string> names;
    for (int i : all()) {
        const monster_kind& k = r(i);
        const std::string w = who(i);
        // insert reports false in second when the name is already in the set, so the later race of
        // the pair is the one named.
        if (!names.insert(name(i)).second) bad.push_back(w + ": the name is used twice");
        // Text offset 0 means no description and is tested first; a text under 20 characters
        // counts as missing too.
        if (k.text == 0 || std::strlen(header.texts + k.text) < 20) bad.push_back(w + ": no description");
        if (known_symbols.find(static_cast<char>(k.default_char)) == std::string::npos)
            bad.push_back(w + ": symbol outside the knowledge groups");
        if (k.default_attr > 15) bad.push_back(w + ": colour outside the basic sixteen");
        if (k.hit_points < 1) bad.push_back(w + ": no hit points");
        if (k.sleep < 0 || k.sleep > 255) bad.push_back(w + ": sleep does not fit a byte");
        if (k.speed < 90 || k.speed > 160) bad.push_back(w + ": speed " + std::to_string(k.speed));
        if (k.notice_range < 1) bad.push_back(w + ": notices nothing");
        // Level 0 races may be worth nothing, but from level 1 on the experience must be positive.
        if (k.experience < 0 || (k.level > 0 && k.experience == 0)) bad.push_back(w + ": no experience");
        // Looks at the first slot alone, so a race with blows must start them there or carry
        // NEVER_BLOW.
        if (k.blows[0].method == 0 && !(k.gen_flags & NEVER_BLOW)) bad.push_back(w + ": no blows and no NEVER_BLOW");
        if ((k.innate_spells & INNATE_PLACEHOLDERS) || (k.attack_spells & ATTACK_PLACEHOLDERS) ||
            (k.other_spells & OTHER_PLACEHOLDERS) || (k.summon_spells & SUMMON_PLACEHOLDERS))
            bad.push_back(w + ": a spell bit that names no spell");
        const bool spells = k.innate_spells || k.attack_spells || k.other_spells || k.summon_spells;
        // Fails in both directions: spells that would never be cast for lack of a frequency, and a
        // frequency with nothing to cast.
        if (spells != (k.spell_chance > 0)) bad.push_back(w + ": spells and spell frequency disagree");
        // Spells grow with the spell power; a caster left at 0 casts as power 1.
        if (spells && k.spell_power < std::max<int>(1, k.level / 3))
            bad.push_back(w + ": spell power " + std::to_string(k.spell_power) + " far below its level");
        if (k.gen_flags & ESCORTS) {
            bool escort = false;
            for (int j : all()) {
                // An escort is another race with the same symbol that is no deeper than the
                // leader, not unique and open to allocation. As it must be level 1 or more, a
                // leader of level 0 can never satisfy this.
                escort |= j != i && r(j).default_char == k.default_char && r(j).level <= k.level && !unique(j) &&
                          r(j).rarity > 0 && r(j).level >= 1;
            }
            if (!escort) bad.push_back(w + ": an escort leader with no race to escort it");
        }
    }
    EXPECT_TRUE(bad.empty()) << listing(bad);
}

TEST_F(ShippedMonstersTest, NameWordsTheCodeTestsAreUsed) {
    auto named = [&](const std::function<bool(int)>& test) {
        for (int i : all()) {
            if (test(i)) return true;
        }
        return false;
    };
    // The search is case-sensitive and matches anywhere, so "Giant sapphire" does not satisfy the
    // separate word "Sapphire".
    auto contains = [&](const char* word) { return named([&](int i) { return name(i).find(word) != std::string::npos; }); };
    auto starts = [&](const char* word) { return named([&](int i) { return name(i).rfind(word, 0) == 0; }); };
    for (const char* word : {"Death mold", "coins", "Giant sapphire", "Giant emerald", "Giant ruby", "Giant diamond",
                             "Sapphire", "Ruby", "Emerald", "Diamond", "Aetheroi", "Time"}) {
        EXPECT_TRUE(contains(word)) << "no race name contains \"" << word << "\"";
    }
    for (const char* word : {"Nexus", "Water", "Air"}) {
        EXPECT_TRUE(starts(word)) << "no race name starts with \"" << word << "\"";
    }
    EXPECT_TRUE(contains("mana") || contains("Mana"));
    // Coin creatures of every metal the drop code knows.
    const std::string coin_symbols = "$g+f";
    for (const char* metal : {"copper", "silver", "gold", "mithril", "adamantite"}) {
        // The metal must stand as a whole word. Blanks around both the word and the name let "
        // gold " match at the end of a name, while a longer word that merely starts with gold does
        // not.
        std::string inner = std::string(" ") + metal + " ";
        std::string first = std::string(metal) + " ";
        // Raises the first letter by ASCII arithmetic, so "copper " becomes "Copper " for names
        // that begin with the metal or capitalise it.
        first[0] = static_cast<char>(first[0] - 'a' + 'A');
        EXPECT_TRUE(named([&](int i) {
            const std::string n = " " + name(i) + " ";
            return coin_symbols.find(static_cast<char>(r(i).default_char)) != std::string::npos &&
                   (n.find(inner) != std::string::npos || name(i).rfind(first, 0) == 0 ||
                    n.find(" " + first) != std::string::npos);
        })) << "no coin creature of " << metal;
    }
    // The symbol and the word must belong to the same race; a torch in another race's name does
    // not count.
    EXPECT_TRUE(named([&](int i) { return r(i).default_char == '~' && name(i).find("torch") != std::string::npos; }));
    // The troll trio, each a unique 'T'.
    for (const char* trio : {"Bert", "Bill", "Tom"}) {
        EXPECT_TRUE(named([&](int i) {
            return r(i).default_char == 'T' && unique(i) && name(i).find(trio) != std::string::npos;
        })) << trio;
    }
}

TEST_F(ShippedMonstersTest, EveryDepthHasRacesEnough) {
    const std::vector<int> list = all();
    const auto count_if = [&](const std::function<bool(int)>& test) {
        return std::count_if(list.begin(), list.end(), test);
    };
    EXPECT_GE(list.size(), 550u);
    EXPECT_GE(count_if([&](int i) { return unique(i); }), 80);
    // Town races are counted directly because allocatable refuses level 0.
    EXPECT_GE(count_if([&](int i) { return r(i).level == 0 && r(i).rarity > 0 && !unique(i); }), 1)
        << "No town monsters!";

    std::vector<std::string> bad;
    // Asks with level equal to depth, so at depth 30 a race of level 10 to 30 will do. Uniques are
    // left out, since a depth should not rest on them alone.
    for (int d = 1; d <= MONSTER_MAX_LEVEL; d++) {
        if (!any_at(d, d, [&](int i) { return !unique(i); })) bad.push_back("depth " + std::to_string(d) + ": no race");
    }
    for (int low = 0; low <= 125; low += 5) {
        // Bands of five levels need 15 races up to 95..99 and a single one from 100 on. Unlike the
        // check before it, this one counts uniques too.
        const int need = low < 100 ? 15 : 1;
        const auto n = count_if([&](int i) { return r(i).level >= low && r(i).level < low + 5 && r(i).rarity > 0; });
        if (n < need) bad.push_back("levels " + std::to_string(low) + ".." + std::to_string(low + 4) + ": " +
                                    std::to_string(n) + " races");
    }
    for (int low = 1; low <= 91; low += 10) {
        // Rarity is ignored here, so a unique that the allocator never hands out still fills its
        // band of ten levels.
        if (!count_if([&](int i) { return unique(i) && r(i).level >= low && r(i).level < low + 10; }))
            bad.push_back("levels " + std::to_string(low) + ".." + std::to_string(low + 9) + ": no unique");
    }
    EXPECT_TRUE(bad.empty()) << listing(bad);
}

TEST_F(ShippedMonstersTest, ThemesFindRacesAtEveryDepth) {
    auto symbol_in = [&](const std::string& set) {
        // The set is captured by value because these tests are stored and run after the temporary
        // string passed in is gone.
        return [this, set](int i) { return set.find(static_cast<char>(r(i).default_char)) != std::string::npos; };
    };
    auto colour_in = [&](const std::string& set, std::initializer_list<int> colours) {
        // Copied into a vector, since the array behind an initializer list ends with the call
        // while the returned test lives on.
        std::vector<int> c(colours);
        return [this, set, c](int i) {
            return set.find(static_cast<char>(r(i).default_char)) != std::string::npos &&
                   std::find(c.begin(), c.end(), r(i).default_attr) != c.end();
        };
    };
    auto dragon_breathing = [&](uint32_t innate) {
        // Demands equality and not a common bit: a dragon that breathes acid and fire answers
        // neither the acid nor the fire theme.
        return [this, innate](int i) { return std::strchr("dD", r(i).default_char) && r(i).innate_spells == innate; };
    };
    // A wrong length is fatal before the rows are used, so a mistyped row cannot silently drop or
    // add a theme.
    for (const char* row : theme_rows) ASSERT_EQ(std::strlen(row), 13u) << row;
    std::vector<std::string> bad;
    for (int d = 7; d <= MONSTER_MAX_LEVEL; d++) {
        // Integer division groups five depths to a row: depth 7 gives row 0, depths 8 to 12 give
        // row 1, and from 58 on the last row, 11, serves.
        const int row = std::clamp((d + 2) / 5 - 1, 0, 11);
        // Themes ask three levels deeper than the dungeon, so depth 7 looks for races of level 3
        // to 10. The depth itself is still passed on, and forced races are held to it.
        const int level = d + 3;
        // Pairs a label for the failure message with the test a race must pass. A code with
        // several variants adds one entry for each, and they must all be met.
        std::vector<std::pair<std::string, std::function<bool(int)>>> needs;
        for (const char* c = theme_rows[row]; *c; c++) {
            const std::string code(1, *c);
            switch (*c) {
                case '0': needs.push_back({code, [&](int i) { return (r(i).kind_flags & ANIMAL) != 0; }}); break;
                case '1': needs.push_back({code, symbol_in("aclFIK")}); break;
                case '2': needs.push_back({code, symbol_in("nJR")}); break;
                case '3': needs.push_back({code, symbol_in("ijm,")}); break;
                case '%': needs.push_back({code, symbol_in("oOPT")}); break;
                case '*': needs.push_back({code, [](int) { return true; }}); break;
                // Down to depth 29 the symbol O may stand in for P; deeper down only P will do.
                case 'P': needs.push_back({code, symbol_in(d > 29 ? "P" : "PO")}); break;
                case 'N':
                    // Undead that are invisible count from depth 40 on, so shallower depths need
                    // visible ones.
                    needs.push_back({code, [&, d](int i) {
                                         return (r(i).kind_flags & UNDEAD) &&
                                                (d >= 40 || !(r(i).behaviour_flags & INVISIBLE));
                                     }});
                    break;
                case '&':
                    if (d <= 40) needs.push_back({code, symbol_in("I")});
                    else if (d < 50) needs.push_back({code, [&](int i) { return (r(i).kind_flags & DEMON) != 0; }});
                    else needs.push_back({code, symbol_in("&")});
                    break;
                case 'd':
                case 'D':
                    // The names come from a loop variable, so innate_bit is needed in place of the
                    // compile-time breath.
                    for (const char* b : {"BRTH_ACID", "BRTH_ELEC", "BRTH_FIRE", "BRTH_COLD", "BRTH_POIS"})
                        needs.push_back({code + " " + b, dragon_breathing(innate_bit(b))});
                    needs.push_back({code + " multihued", dragon_breathing(BASIC_BREATHS)});
                    // The thresholds are on the raised level: above 23 starts at depth 21, above
                    // 32 at depth 30 and above 45 at depth 43.
                    if (level > 23) {
                        needs.push_back({code + " confusion", dragon_breathing(breath("BRTH_CONFU"))});
                        needs.push_back({code + " sound", dragon_breathing(breath("BRTH_SOUND"))});
                    }
                    if (level > 32)
                        needs.push_back({code + " ethereal", dragon_breathing(breath("BRTH_LITE") | breath("BRTH_DARK"))});
                    if (level > 45) {
                        needs.push_back({code + " arcane", [this](int i) {
                                             const int a = r(i).default_attr;
                                             // Colour 10 is shared with the multihued dragons, so
                                             // with that colour a dragon counts as arcane only if
                                             // its breaths are not exactly the basic five.
                                             return std::strchr("dD", r(i).default_char) &&
                                                    (a == 14 || a == 13 || (a == 10 && r(i).innate_spells != BASIC_BREATHS));
                                         }});
                    }
                    break;
                case 'E':
                case 'v':
                    // The code itself needs its own symbol, but the variants that follow accept v
                    // and E alike. A colour listed there must be on a race with one of those
                    // symbols.
                    needs.push_back({code, symbol_in(code)});
                    needs.push_back({code + " fire", colour_in("vE", {4})});
                    needs.push_back({code + " frost", colour_in("vE", {9, 1})});
                    needs.push_back({code + " air", colour_in("vE", {14, 6})});
                    needs.push_back({code + " earth and water", colour_in("vE", {5, 15, 7, 2})});
                    break;
                case 'p':
                case 'h':
                    // As with the elementals, the code needs its own symbol while the professions
                    // may be filled by p or h.
                    needs.push_back({code, symbol_in(code)});
                    needs.push_back({code + " sorcery", colour_in("ph", {4, 12, 10})});
                    needs.push_back({code + " piety", colour_in("ph", {5, 13, 1, 9})});
                    needs.push_back({code + " nature", colour_in("ph", {3, 11})});
                    needs.push_back({code + " thieves", colour_in("ph", {6, 14, 2, 8})});
                    needs.push_back({code + " fighters", colour_in("ph", {7, 15})});
                    break;
                // Codes without a case of their own are plain symbols: 'k' asks for a race shown
                // as k.
                default: needs.push_back({code, symbol_in(code)}); break;
            }
        }
        std::set<std::string> reported;
        for (const auto& [what, test] : needs) {
            // Rows repeat codes, as in "00333ky**1a2S", so a failed label is reported once per
            // depth. The set is rebuilt for the next depth.
            if (reported.count(what)) continue;
            // A theme met only by uniques counts as empty, even for '*', whose own test accepts
            // everything.
            if (!any_at(level, d, [&](int i) { return !unique(i) && test(i); })) {
                bad.push_back("depth " + std::to_string(d) + ": theme " + what);
                reported.insert(what);
            }
        }
    }
    EXPECT_TRUE(bad.empty()) << listing(bad);
}

TEST_F(ShippedMonstersTest, SummonersFindWhatTheyCall) {
    using kind_test = std::function<bool(int caster, int race)>;
    // Builds a test by symbol that ignores the caster. The set is kept as a bare pointer, which
    // holds because the callers pass string literals. The flag says whether uniques may answer.
    auto symbol = [&](const char* set, bool uniques) -> kind_test {
        return [this, set, uniques](int, int j) {
            return std::strchr(set, r(j).default_char) && (uniques || !unique(j));
        };
    };
    auto kind = [&](uint32_t mask) -> kind_test {
        return [this, mask](int, int j) { return (r(j).kind_flags & mask) && !unique(j); };
    };
    // One summoning spell: the test gets the caster and a possible race, because S_KIN depends on
    // the caster's symbol. The bonus raises the level the spell asks for.
    struct summon_rule {
        const char* spell;
        kind_test test;
        int level_bonus;
    };
    const summon_rule rules[] = {
        {"S_KIN", [this](int c, int j) { return r(j).default_char == r(c).default_char && !unique(j); }, 0},
        {"S_MONSTER", [](int, int) { return true; }, 0},
        {"S_MONSTERS", [](int, int) { return true; }, 0},
        {"S_BEETLE", symbol("K", false), 0},
        {"S_ANT", symbol("a", false), 0},
        {"S_SPIDER", symbol("S", false), 0},
        {"S_HOUND", symbol("CZ", false), 0},
        {"S_ANIMAL", kind(ANIMAL), 0},
        {"S_THIEF", [this](int, int j) { return has_blow_effect(j, {"EAT_GOLD", "EAT_ITEM"}); }, 0},
        {"S_BERTBILLTOM",
         [this](int, int j) {
             const std::string n = name(j);
             return r(j).default_char == 'T' && unique(j) &&
                    (n.find("Bert") != n.npos || n.find("Bill") != n.npos || n.find("Tom") != n.npos);
         },
         5},
        {"S_ORC", symbol("o", false), 0},
        {"S_ANGEL", symbol("A", false), 0},
        {"S_DRAGON", kind(DRAGON), 0},
        {"S_HI_DRAGON", symbol("D", true), 0},
        {"S_DEMON", kind(DEMON), 0},
        {"S_HI_DEMON", symbol("&", true), 0},
        {"S_UNDEAD", kind(UNDEAD), 0},
        {"S_HI_UNDEAD", symbol("LVW", true), 0},
        // Wraith summons fall back to greater undead when no wraith comes.
        {"S_WRAITH", symbol("LVW", true), 0},
        {"S_UNIQUE", [this](int, int j) { return unique(j); }, 0},
    };
    std::vector<std::string> bad;
    for (int c : all()) {
        for (const summon_rule& rule : rules) {
            uint32_t bit = 0;
            for (size_t b = 0; b < monster_summon_spell_names.size(); b++) {
                // As in innate_bit, the position in the name table gives the bit number.
                if (std::string_view(rule.spell) == monster_summon_spell_names[b]) bit = uint32_t{1} << b;
            }
            // A rule matters only for races that have the spell, so a rule without casters demands
            // nothing.
            if (!(r(c).summon_spells & bit)) continue;
            // A caster of level 30 asks for level 29, or 32 if its symbol is Q, and the trio's
            // spell asks for 34. The lower limit of 1 keeps a level 0 caster from asking for level
            // -1.
            const int level = std::max(1, r(c).level + (r(c).default_char == 'Q' ? 2 : -1) + rule.level_bonus);
            // Summons answer at the caster's depth at the shallowest.
            if (!any_at(level, r(c).level, [&](int j) { return !ghost(j) && rule.test(c, j); }))
                bad.push_back(who(c) + ": " + rule.spell + " finds no race at level " + std::to_string(level));
        }
    }
    EXPECT_TRUE(bad.empty()) << listing(bad);
}

TEST_F(ShippedMonstersTest, TheInnFindsQuestTargetsAtEveryLevel) {
    // Innate attacks that reach a distant player. Their names are passed to breath because it
    // covers the whole innate table.
    const uint32_t ranged_innate = breath("BOULDER") | breath("SHOT") | breath("ARROW") | breath("BOLT") |
                                   breath("MISSL") | breath("PMISSL");
    // Attack bits that do not count as a way to hurt from afar; candidate removes them before it
    // looks for what is left.
    const uint32_t no_attack = monster_flag(monster_attack_spell_names, "BALL_WIND") | ATTACK_PLACEHOLDERS;
    const uint32_t excluded_gen = UNIQUE | CHAR_MIMIC | FORCE_DEPTH;
    const uint32_t excluded_behaviour = MULTIPLY | INVISIBLE;
    // Decides whether a race could be sent for. Unique, mimicking, forced, breeding, invisible and
    // thieving races are ruled out first, and a race that can move needs nothing more.
    auto candidate = [&](int i) {
        const monster_kind& k = r(i);
        if ((k.gen_flags & excluded_gen) || (k.behaviour_flags & excluded_behaviour)) return false;
        if (has_blow_effect(i, {"EAT_GOLD", "EAT_ITEM"})) return false;
        // A race that never moves must reach the player by other means: a ranged innate attack, a
        // counted attack spell, WOUND or a summons.
        if (k.gen_flags & NEVER_MOVE) {
            return (k.innate_spells & ranged_innate) || (k.attack_spells & ~no_attack) ||
                   (k.other_spells & monster_flag(monster_other_spell_names, "WOUND")) || k.summon_spells;
        }
        return true;
    };
    // Race 0 and the ghosts are never sent for.
    EXPECT_FALSE(candidate(0));
    std::vector<std::string> bad;
    for (int i : all()) {
        // candidate has no test for ghosts, so each ghost in the file must be ruled out by its
        // other flags or by a blow that steals.
        if (ghost(i) && candidate(i)) bad.push_back(who(i) + ": a ghost can be an inn quest");
    }
    for (int t = 2; t <= 88; t++) {
        int near = 0;
        int non_angel = 0;
        for (int i : all()) {
            // The window is ten levels to either side: level 2 takes races from 0 to 12, level 88
            // those from 78 to 98.
            if (candidate(i) && std::abs(r(i).level - t) <= 10) {
                near++;
                non_angel += r(i).default_char != 'A';
            }
        }
        // The limit applies to candidates other than the symbol A, while the message gives the
        // full count, which can therefore be 5 or more in a failure.
        if (non_angel < 5) bad.push_back("level " + std::to_string(t) + ": " + std::to_string(near) + " candidates");
    }
    EXPECT_TRUE(bad.empty()) << listing(bad);
}

TEST_F(ShippedMonstersTest, GhostsAreUnfittedAndSpreadOverTheDepths) {
    std::vector<int> ghosts;
    std::vector<std::string> bad;
    for (int i : all()) {
        if (!ghost(i)) continue;
        ghosts.push_back(i);
        const monster_kind& k = r(i);
        // Either sex flag would mean "already fitted": no bone file would be read.
        if (k.gen_flags & (MALE | FEMALE)) bad.push_back(who(i) + ": carries a sex");
        if (unique(i)) bad.push_back(who(i) + ": unique");
        // Fitting multiplies 8-bit fields without saturation.
        if (k.mana > 170) bad.push_back(who(i) + ": mana above 170");
        // The lower bound makes each ghost a caster; the check for well-formed races then demands
        // that it has spells.
        if (k.spell_chance < 1 || k.spell_chance > 60) bad.push_back(who(i) + ": spell chance outside 1..60");
        if (k.hit_points > 8000) bad.push_back(who(i) + ": hit points above 8000");
        for (const monster_blow& b : k.blows) {
            // Checks the unused blow slots too, so stray values there fail as well.
            if (b.sides > 191) bad.push_back(who(i) + ": blow sides above 191");
        }
    }
    // Without a single ghost the loop below would complain about each depth in turn, so the test
    // stops here.
    ASSERT_FALSE(ghosts.empty());
    // A ghost is placed only within ten levels of its own.
    for (int d = 1; d <= MONSTER_MAX_LEVEL; d++) {
        const bool served = std::any_of(ghosts.begin(), ghosts.end(), [&](int i) {
            // A ghost serves its own level and the ten below it: one of level 20 covers depths 20
            // to 30 and none shallower.
            return r(i).level <= d && r(i).level + 10 >= d;
        });
        if (!served) bad.push_back("depth " + std::to_string(d) + ": no ghost");
    }
    EXPECT_TRUE(bad.empty()) << listing(bad);
}

TEST_F(ShippedMonstersTest, BreedersStayShallowAndWeak) {
    for (int i : all()) {
        if (!(r(i).behaviour_flags & MULTIPLY)) continue;
        // This and the ghost rule come before the exemption below, so they bind the three breeders
        // the code names as well.
        EXPECT_FALSE(unique(i)) << who(i);
        EXPECT_FALSE(ghost(i)) << who(i);
        // Only these die out on their own; every other breeder is held back
        // by nothing but the size of the monster list.
        if (i == 352 || i == 426 || i == 621) continue;
        // Both bounds are inclusive, so a breeder of level 45 with 150 hit points just passes.
        EXPECT_LE(r(i).level, 45) << who(i);
        EXPECT_LE(r(i).hit_points, 150) << who(i);
    }
}

}  // namespace
