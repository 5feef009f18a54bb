/*
 * Checks the monster and quest data files from text line to record to binary cache. Each fixture
 * class sets the limits, owns a header that parse() fills, and frees both that header and the
 * global lists that the load functions create. Tests of single lines compare error codes, while
 * tests of whole records read the fixture files. The cache tests parse the same text twice, once
 * into the header and once through the load function, and compare the two. The last test of each
 * class damages one value in the cache and expects the load to rebuild it from text.
 */
#include "data/monster_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data_fixture.h"

namespace {

// A file that cannot be opened gives an empty string here, not an error, so a wrong path only
// shows up in the checks of the calling test.
std::string fixture_text(const char* name) {
    std::ifstream in(std::string(QUELMIRE_SOURCE_DIR "/tests/fixtures/data/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MonsterDataTest : public data_dirs_test {
protected:
    data_file_header header;
    // The limits come before monster_header_init. A test that changes a limit the header depends
    // on must free the header and set it up again, as the name offset test does with name_bytes.
    void SetUp() override {
        data_dirs_test::SetUp();
        set_fixture_limits();
        size_limits.quests = 8;
        monster_header_init(&header);
    }
    // free_monster_file runs after every test, including those that never call load_monster_file,
    // so it has to cope with lists that were not loaded.
    void TearDown() override {
        data_file_free(&header);
        free_monster_file();
        data_dirs_test::TearDown();
    }
    const monster_kind& r(int i) const { return *data_record_as<monster_kind>(header, i); }
    // A record holds its name as an offset into header.names. Offset 0 means that the record has
    // no name, so check r(i).name first where that matters.
    const char* name_of(int i) const { return header.names + r(i).name; }
    // Puts the version line in front, so that the cases hold only the lines they are about.
    int parse(const std::string& body) { return parse_fixture("V:1.0.0\n" + body, &header); }
};

TEST_F(MonsterDataTest, LinesGiveTheirCodes) {
    struct line_case {
        const char* lines;
        int code;
    };
    // Most limits are tested on both sides. Level 127 passes and 128 fails; 1_IN_100 passes and
    // 1_IN_101 fails. The seventh number of an I: line is the noticeability, which is stored in
    // one byte, so 300 is out of bounds. Record numbers run from 0 to 799, which makes N:800 the
    // first one too many.
    const line_case cases[] = {
        {"N:1:rat\nG:r:u\nI:110:4:10:5:10\nW:1:1:0:2\nB:BITE:HURT:1d3\nF:ANIMAL\nS:1_IN_5|SCARE\nD:A rat.\n", 0},
        {"I:110:4:10:5:10\n", edit_err_missing_record},
        {"Q:1\n", edit_err_missing_record},
        {"N:1:rat\nQ:1\n", edit_err_directive},
        {"N:1:rat\nN:1:again\n", edit_err_non_sequential},
        {"N:800:beyond\n", edit_err_too_many_entries},
        {"N:1\n", edit_err_parse},
        {"N:1:rat\nG:r:q\n", edit_err_color},
        // I: needs five numbers, each fitting its field.
        {"N:1:rat\nI:110:4:10:5\n", edit_err_parse},
        {"N:1:rat\nI:256:4:10:5:10\n", edit_err_bounds},
        {"N:1:rat\nI:110:40000:10:5:10\n", edit_err_bounds},
        {"N:1:rat\nI:110:4:10:5:10:1:300\n", edit_err_bounds},
        // W: four numbers; the level must have a place in the allocation tables.
        {"N:1:rat\nW:1:1:0\n", edit_err_parse},
        {"N:1:rat\nW:127:1:0:2\n", 0},
        {"N:1:rat\nW:128:1:0:2\n", edit_err_bounds},
        {"N:1:rat\nW:-1:1:0:2\n", edit_err_bounds},
        {"N:1:rat\nW:1:1:0:40000\n", edit_err_bounds},
        // B: four slots, known names, dice that fit.
        {"N:1:rat\nB:HIT\nB:HIT\nB:HIT\nB:HIT\n", 0},
        {"N:1:rat\nB:HIT\nB:HIT\nB:HIT\nB:HIT\nB:HIT\n", edit_err_parse},
        {"N:1:rat\nB:SHOVE\n", edit_err_parse},
        {"N:1:rat\nB:HIT:TICKLE\n", edit_err_parse},
        {"N:1:rat\nB:HURT\n", edit_err_parse},  // an effect is no method
        {"N:1:rat\nB:\n", edit_err_parse},
        {"N:1:rat\nB:HIT:HURT:1d300\n", edit_err_bounds},
        {"N:1:rat\nB:HIT:HURT:xd4\n", edit_err_parse},
        {"N:1:rat\nB:HIT:HURT:1d4:9\n", edit_err_parse},
        // F: and S: names.
        {"N:1:rat\nF:ANIMAL BOGUS\n", edit_err_flag},
        {"N:1:rat\nF:SHRIEK\n", edit_err_flag},  // a spell is no flag
        {"N:1:rat\nS:ANIMAL\n", edit_err_flag},  // and a flag no spell
        {"N:1:rat\nS:1_IN_0\n", edit_err_spell_frequency},
        {"N:1:rat\nS:1_IN_101\n", edit_err_spell_frequency},
        {"N:1:rat\nS:1_IN_-2\n", edit_err_spell_frequency},
        {"N:1:rat\nS:1_IN_100\n", 0},
        {"N:1:rat\nS:1_IN_3 | 1_IN_2\n", edit_err_flag},
        {"N:1:rat\nS:1_IN_3\nS:1_IN_2\n", edit_err_flag},
        {"N:1:rat\nS:POW_5 POW_6\n", edit_err_flag},
        {"N:1:rat\nS:POW_256\n", edit_err_bounds},
        {"N:1:rat\nS:1_IN_x\n", edit_err_flag},
        // A frequency is per record.
        {"N:1:rat\nS:1_IN_3\nN:2:bat\nS:1_IN_2\n", 0},
    };
    // All cases share one header. Nearly all of them begin with N:1, so this also relies on each
    // parse starting its record numbering afresh.
    for (const line_case& c : cases) EXPECT_EQ(parse(c.lines), c.code) << c.lines;
}

TEST_F(MonsterDataTest, RecordsTakeEveryField) {
    ASSERT_EQ(parse_fixture(fixture_text("monster.txt"), &header), 0);

    EXPECT_STREQ(name_of(1), "Scruff, the Miller's Hound");
    EXPECT_STREQ(header.texts + r(1).text,
                 "A snappish dog belonging to the miller.  It is defending its master's fields.");
    EXPECT_EQ(r(1).default_char, 'C');
    EXPECT_EQ(r(1).default_attr, 15);  // Light Umber
    // Five numbers: no preferred range, the usual noticeability.
    EXPECT_EQ(r(1).speed, 120);
    EXPECT_EQ(r(1).hit_points, 5);
    EXPECT_EQ(r(1).notice_range, 30);
    EXPECT_EQ(r(1).armour, 20);
    EXPECT_EQ(r(1).sleep, 0);
    EXPECT_EQ(r(1).preferred_range, 0);
    EXPECT_EQ(r(1).noticeability, MONSTER_DEFAULT_NOTICEABILITY);
    EXPECT_EQ(r(1).level, 0);
    EXPECT_EQ(r(1).rarity, 1);
    EXPECT_EQ(r(1).mana, 0);
    EXPECT_EQ(r(1).experience, 30);
    EXPECT_EQ(r(1).gen_flags, monster_flag(monster_gen_flag_names, "UNIQUE") |
                                  monster_flag(monster_gen_flag_names, "RAND_25"));
    EXPECT_EQ(r(1).kind_flags, monster_flag(monster_kind_flag_names, "ANIMAL"));
    EXPECT_EQ(r(1).blows[0].method, blow_method("BITE"));
    EXPECT_EQ(r(1).blows[0].effect, blow_effect("HURT"));
    EXPECT_EQ(r(1).blows[0].dice, 1);
    EXPECT_EQ(r(1).blows[0].sides, 6);
    // Method 0 marks a blow slot that is not used.
    EXPECT_EQ(r(1).blows[1].method, 0);

    // Six numbers: a preferred range, still the usual noticeability. Two F:
    // lines add up; "XXX1" is found in the behaviour flags first.
    EXPECT_EQ(r(2).sleep, 80);
    EXPECT_EQ(r(2).preferred_range, 2);
    EXPECT_EQ(r(2).noticeability, MONSTER_DEFAULT_NOTICEABILITY);
    EXPECT_EQ(r(2).gen_flags, monster_flag(monster_gen_flag_names, "FRIENDS"));
    // The bit of "XXX1" is written out as bit 20. The exact comparisons of the kind flags and the
    // summon spells below show that the name set no bit in those words.
    EXPECT_EQ(r(2).behaviour_flags, monster_flag(monster_behaviour_flag_names, "WEIRD_MIND") | (1u << 20));
    EXPECT_EQ(r(2).kind_flags, monster_flag(monster_kind_flag_names, "ANIMAL") |
                                   monster_flag(monster_kind_flag_names, "HURT_LITE"));
    EXPECT_EQ(r(2).summon_spells, 0u);
    EXPECT_EQ(r(2).blows[1].method, blow_method("STING"));
    // A blow may name a method alone; its effect and dice then stay 0.
    EXPECT_EQ(r(2).blows[1].effect, 0);
    EXPECT_EQ(r(2).blows[1].dice, 0);

    // Seven numbers, four blows with the dice text cut short, spells of all
    // four words and a frequency of 1 in 3.
    const monster_kind& mage = r(5);
    EXPECT_EQ(mage.preferred_range, 4);
    EXPECT_EQ(mage.noticeability, 35);
    EXPECT_EQ(mage.mana, 15);
    // The frequency is kept as a percentage rounded down: 1 in 3 gives 100 / 3 = 33.
    EXPECT_EQ(mage.spell_chance, 33);
    EXPECT_EQ(mage.spell_power, 12);
    // Each entry is method, effect, dice, sides. A number left out of the dice text becomes 0, as
    // in 0 dice of 4 sides for the second blow and 2 dice of 0 sides for the third.
    const monster_blow expected[4] = {
        {blow_method("HIT"), blow_effect("HURT"), 1, 8},
        {blow_method("HIT"), blow_effect("CONFUSE"), 0, 4},
        {blow_method("TOUCH"), blow_effect("EAT_GOLD"), 2, 0},
        {blow_method("BEG"), 0, 0, 0},
    };
    for (int i = 0; i < MONSTER_BLOW_SLOTS; i++) {
        EXPECT_EQ(mage.blows[i].method, expected[i].method) << i;
        EXPECT_EQ(mage.blows[i].effect, expected[i].effect) << i;
        EXPECT_EQ(mage.blows[i].dice, expected[i].dice) << i;
        EXPECT_EQ(mage.blows[i].sides, expected[i].sides) << i;
    }
    EXPECT_EQ(mage.gen_flags, monster_flag(monster_gen_flag_names, "MALE") |
                                  monster_flag(monster_gen_flag_names, "DROP_60"));
    EXPECT_EQ(mage.behaviour_flags, monster_flag(monster_behaviour_flag_names, "OPEN_DOOR") |
                                        monster_flag(monster_behaviour_flag_names, "BASH_DOOR"));
    EXPECT_EQ(mage.kind_flags, monster_flag(monster_kind_flag_names, "EVIL") |
                                   monster_flag(monster_kind_flag_names, "IM_POIS"));
    EXPECT_EQ(mage.innate_spells, monster_flag(monster_innate_spell_names, "BRTH_DARK"));
    EXPECT_EQ(mage.attack_spells, monster_flag(monster_attack_spell_names, "BOLT_ELEC"));
    EXPECT_EQ(mage.other_spells, monster_flag(monster_other_spell_names, "BLIND") |
                                     monster_flag(monster_other_spell_names, "CONF") |
                                     monster_flag(monster_other_spell_names, "DARKNESS"));
    EXPECT_EQ(mage.summon_spells, monster_flag(monster_summon_spell_names, "S_KIN"));

    // The extremes of the fields.
    EXPECT_EQ(r(799).level, 127);
    EXPECT_EQ(r(799).mana, 255);
    EXPECT_EQ(r(799).experience, -32768);
    EXPECT_EQ(r(799).hit_points, 3000);
    EXPECT_EQ(r(799).spell_chance, 100);
    // Bit 31 is the top bit of the flag word, so the literal has to be unsigned.
    EXPECT_EQ(r(799).gen_flags, monster_flag(monster_gen_flag_names, "FORCE_SLEEP") | (1u << 31));

    // Records the file skips stay empty.
    EXPECT_EQ(r(3).name, 0);
    EXPECT_EQ(r(0).name, 0);
    // The usual noticeability is given while a record is parsed. A record without lines keeps 0
    // and not the default.
    EXPECT_EQ(r(0).noticeability, 0);
}

// The known name before each bad one must cause no message, so two failed parses leave exactly
// two. Spell names are reported with the same wording as flags.
TEST_F(MonsterDataTest, UnknownNamesAreShown) {
    EXPECT_EQ(parse("N:1:rat\nF:ANIMAL | FURRY\n"), edit_err_flag);
    EXPECT_EQ(parse("N:1:rat\nS:1_IN_4 | SQUEAK\n"), edit_err_flag);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0], "Unknown monster flag 'FURRY'.");
    EXPECT_EQ(shown()[1], "Unknown monster flag 'SQUEAK'.");
}

// Names are found by 16-bit offsets, so a name that would start beyond 65535 must be refused even
// when the buffer has room for it.
TEST_F(MonsterDataTest, NamesStopAtTheSixteenBitOffsets) {
    // The buffer is made large enough for all the names used here, about 67000 bytes, so that the
    // offset is what runs out and not the space. The header was set up with the old limit and has
    // to be made anew.
    size_limits.name_bytes = 100000;
    data_file_free(&header);
    monster_header_init(&header);
    const std::string long_name(999, 'n');
    std::string body;
    int failing_record = 0;
    // A name takes 999 letters and a closing zero, and the first one starts at offset 1. Record 66
    // starts at 65001 and still fits, while record 67 would start at 66001. The loop ends once
    // that record's line has been added.
    for (int i = 1; i < 100 && failing_record == 0; i++) {
        body += "N:" + std::to_string(i) + ":" + long_name + "\n";
        // Record i's name starts at (i - 1) * 1000 + 1.
        if ((i - 1) * 1000 + 1 > UINT16_MAX) failing_record = i;
    }
    ASSERT_NE(failing_record, 0);
    EXPECT_EQ(parse(body), edit_err_memory);
    EXPECT_EQ(edit_file_record, failing_record);
    // The last accepted name runs past offset 65535, yet it must be whole, because only its start
    // has to fit in 16 bits.
    EXPECT_STREQ(name_of(failing_record - 1), long_name.c_str());
}

// Comparing field by field names the field that differs and ignores any padding in the struct. The
// index i only labels the failures.
void expect_same_race(const monster_kind& a, const monster_kind& b, int i) {
    EXPECT_EQ(a.name, b.name) << i;
    EXPECT_EQ(a.text, b.text) << i;
    EXPECT_EQ(a.hit_points, b.hit_points) << i;
    EXPECT_EQ(a.armour, b.armour) << i;
    EXPECT_EQ(a.sleep, b.sleep) << i;
    EXPECT_EQ(a.notice_range, b.notice_range) << i;
    EXPECT_EQ(a.noticeability, b.noticeability) << i;
    EXPECT_EQ(a.speed, b.speed) << i;
    EXPECT_EQ(a.experience, b.experience) << i;
    EXPECT_EQ(a.spell_chance, b.spell_chance) << i;
    EXPECT_EQ(a.mana, b.mana) << i;
    EXPECT_EQ(a.spell_power, b.spell_power) << i;
    EXPECT_EQ(a.preferred_range, b.preferred_range) << i;
    EXPECT_EQ(a.gen_flags, b.gen_flags) << i;
    EXPECT_EQ(a.behaviour_flags, b.behaviour_flags) << i;
    EXPECT_EQ(a.kind_flags, b.kind_flags) << i;
    EXPECT_EQ(a.innate_spells, b.innate_spells) << i;
    EXPECT_EQ(a.attack_spells, b.attack_spells) << i;
    EXPECT_EQ(a.other_spells, b.other_spells) << i;
    EXPECT_EQ(a.summon_spells, b.summon_spells) << i;
    for (int k = 0; k < MONSTER_BLOW_SLOTS; k++) {
        EXPECT_EQ(a.blows[k].method, b.blows[k].method) << i << " blow " << k;
        EXPECT_EQ(a.blows[k].effect, b.blows[k].effect) << i << " blow " << k;
        EXPECT_EQ(a.blows[k].dice, b.blows[k].dice) << i << " blow " << k;
        EXPECT_EQ(a.blows[k].sides, b.blows[k].sides) << i << " blow " << k;
    }
    EXPECT_EQ(a.level, b.level) << i;
    EXPECT_EQ(a.rarity, b.rarity) << i;
    EXPECT_EQ(a.default_attr, b.default_attr) << i;
    EXPECT_EQ(a.default_char, b.default_char) << i;
    EXPECT_EQ(a.attr, b.attr) << i;
    EXPECT_EQ(a.char_, b.char_) << i;
    EXPECT_EQ(a.population_limit, b.population_limit) << i;
    EXPECT_EQ(a.population, b.population) << i;
}

// The header is filled by parsing alone and serves as the reference for what load_monster_file
// puts in the global lists.
TEST_F(MonsterDataTest, CacheGivesBackTheParsedRecords) {
    const std::string text = fixture_text("monster.txt");
    ASSERT_EQ(parse_fixture(text, &header), 0);
    write_edit("monster.txt", text);
    load_monster_file();
    ASSERT_NE(monster_kind_list, nullptr);
    for (int i = 0; i < size_limits.monster_races; i++) {
        expect_same_race(monster_kind_list[i], r(i), i);
        // Offsets were compared above; this compares the strings they lead to. Offset 0 stands for
        // no string and is skipped.
        if (r(i).name) {
            EXPECT_STREQ(monster_kind_names + monster_kind_list[i].name, name_of(i)) << i;
        }
        if (r(i).text) {
            EXPECT_STREQ(monster_kind_texts + monster_kind_list[i].text, header.texts + r(i).text) << i;
        }
    }
    const std::vector<uint8_t> raw = read_raw("monster");
    // The cache stores all 800 records, including the ones the text skips, followed by the name
    // and text bytes that the parsed header counted.
    ASSERT_EQ(raw.size(), DATA_FILE_HEADER_SIZE + 800u * MONSTER_KIND_RECORD_SIZE + header.name_bytes +
                              header.text_bytes);

    // A second start reads the cache alone and gets the same.
    load_monster_file();
    for (int i = 0; i < size_limits.monster_races; i++) expect_same_race(monster_kind_list[i], r(i), i);
    // An unchanged file shows that the second load did not write a different cache.
    EXPECT_EQ(read_raw("monster"), raw);
}

// Pins each field to its byte offset, so that a change of order or width in the cache cannot go
// unnoticed. Record 5 is used because it has spells and all four blows. Name, text and flag words
// are compared with the loaded record, the other values with plain numbers.
TEST_F(MonsterDataTest, CacheHoldsTheRecordLayout) {
    write_edit("monster.txt", fixture_text("monster.txt"));
    load_monster_file();
    const std::vector<uint8_t> raw = read_raw("monster");
    ASSERT_GE(raw.size(), DATA_FILE_HEADER_SIZE + 800u * MONSTER_KIND_RECORD_SIZE);
    EXPECT_EQ(raw_u16(raw, 4), 800);
    EXPECT_EQ(raw_u16(raw, 6), MONSTER_KIND_RECORD_SIZE);
    const monster_kind& mage = monster_kind_list[5];
    const size_t at = DATA_FILE_HEADER_SIZE + 5 * MONSTER_KIND_RECORD_SIZE;
    EXPECT_EQ(raw_u16(raw, at + 0), mage.name);
    EXPECT_EQ(raw_u16(raw, at + 2), 0);
    EXPECT_EQ(raw_u32(raw, at + 4), mage.text);
    EXPECT_EQ(raw_u16(raw, at + 8), 24);     // hit points
    EXPECT_EQ(raw.at(at + 10), 16);          // armour
    EXPECT_EQ(raw_u16(raw, at + 12), 20);    // sleep
    const uint8_t bytes_14[] = {20, 35, 120, 0};  // notice range, noticeability, speed, unused
    for (size_t i = 0; i < std::size(bytes_14); i++) EXPECT_EQ(raw.at(at + 14 + i), bytes_14[i]) << i;
    EXPECT_EQ(raw_u16(raw, at + 18), 50);    // experience
    const uint8_t bytes_20[] = {33, 15, 12, 4};   // chance, mana, power, range
    for (size_t i = 0; i < std::size(bytes_20); i++) EXPECT_EQ(raw.at(at + 20 + i), bytes_20[i]) << i;
    EXPECT_EQ(raw_u32(raw, at + 24), mage.gen_flags);
    EXPECT_EQ(raw_u32(raw, at + 28), mage.behaviour_flags);
    EXPECT_EQ(raw_u32(raw, at + 32), mage.kind_flags);
    EXPECT_EQ(raw_u32(raw, at + 36), mage.innate_spells);
    EXPECT_EQ(raw_u32(raw, at + 40), mage.attack_spells);
    EXPECT_EQ(raw_u32(raw, at + 44), mage.other_spells);
    EXPECT_EQ(raw_u32(raw, at + 48), mage.summon_spells);
    // Four blows of four bytes each: method, effect, dice, sides. The second, 1, 19, 0, 4, is the
    // blow with no dice count and 4 sides.
    const uint8_t blows[] = {1, 1, 1, 8, 1, 19, 0, 4, 2, 8, 2, 0, 21, 0, 0, 0};
    for (size_t i = 0; i < std::size(blows); i++) EXPECT_EQ(raw.at(at + 52 + i), blows[i]) << i;
    const uint8_t tail[] = {10, 1, 10, 'h', 0, 0, 0, 0};  // level, rarity, colour, symbol, ...
    for (size_t i = 0; i < std::size(tail); i++) EXPECT_EQ(raw.at(at + 68 + i), tail[i]) << i;
    // Experience keeps its sign.
    EXPECT_EQ(raw_u16(raw, DATA_FILE_HEADER_SIZE + 799 * MONSTER_KIND_RECORD_SIZE + 18), 0x8000);
}

TEST_F(MonsterDataTest, UnsoundCacheIsRebuiltFromText) {
    write_edit("monster.txt", fixture_text("monster.txt"));
    load_monster_file();
    const std::vector<uint8_t> raw = read_raw("monster");
    const size_t mage = DATA_FILE_HEADER_SIZE + 5 * MONSTER_KIND_RECORD_SIZE;
    struct damage_case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Each value is one that a correct file cannot hold. Setting the high byte of the name offset
    // to 0xff moves it to at least 65280, far past the names of this file.
    const damage_case cases[] = {
        {"level above the allocation tables", mage + 68, 128},
        {"unknown blow method", mage + 52, 26},
        {"unknown blow effect", mage + 53, 36},
        {"name outside the buffer", mage + 1, 0xff},
    };
    for (const damage_case& c : cases) {
        // Starting from the intact bytes each time keeps the cases apart, so every load meets one
        // kind of damage only.
        std::vector<uint8_t> bad = raw;
        bad.at(c.at) = c.value;
        write_raw("monster", bad);
        load_monster_file();
        EXPECT_EQ(monster_kind_list[5].level, 10) << c.what;
        EXPECT_EQ(monster_kind_list[5].blows[0].method, blow_method("HIT")) << c.what;
        // The load must also replace the damaged file, and the rebuilt cache must match the first
        // one byte for byte.
        EXPECT_EQ(read_raw("monster"), raw) << c.what;
    }
}

// ---------------------------------------------------------------------------

class QuestDataTest : public data_dirs_test {
protected:
    data_file_header header;
    void SetUp() override {
        data_dirs_test::SetUp();
        set_fixture_limits();
        // Quest numbers run from 0 to 7 under this limit, so N:8 is refused below, with a
        // different code than a monster number that is too high.
        size_limits.quests = 8;
        quest_header_init(&header);
    }
    void TearDown() override {
        data_file_free(&header);
        free_quest_file();
        data_dirs_test::TearDown();
    }
    const quest_record& q(int i) const { return *data_record_as<quest_record>(header, i); }
    int parse(const std::string& body) { return parse_fixture("V:1.0.0\n" + body, &header); }
};

TEST_F(QuestDataTest, LinesGiveTheirCodes) {
    struct line_case {
        const char* lines;
        int code;
    };
    // A level is compared with the last one read, not only with the previous quest's, so a second
    // W: line with the same level fails too. Level 0 is accepted for quest 0 but not for quest 1,
    // even as the first level in the file. Races run from 1 to 799, hence the failures at 0 and
    // 800.
    const line_case cases[] = {
        {"N:1:one\nW:5:10:1\nN:2:two\nW:6:11:2\n", 0},
        {"W:5:10:1\n", edit_err_missing_record},
        {"D:text\n", edit_err_directive},
        {"N:1:one\nD:text\n", edit_err_directive},
        {"N:1:one\nN:1:again\n", edit_err_non_sequential},
        {"N:8:beyond\n", edit_err_obsolete},
        {"N:1:one\nW:5:10\n", edit_err_parse},
        // Levels must rise from quest to quest.
        {"N:1:one\nW:5:10:1\nN:2:two\nW:5:11:1\n", edit_err_parse},
        {"N:1:one\nW:5:10:1\nN:2:two\nW:4:11:1\n", edit_err_parse},
        {"N:1:one\nW:5:10:1\nW:5:10:2\n", edit_err_parse},
        {"N:0:first\nW:0:10:1\nN:1:one\nW:1:10:1\n", 0},
        {"N:1:one\nW:0:10:1\n", edit_err_parse},
        // Values must fit; the race must be one of the monster file.
        {"N:1:one\nW:256:10:1\n", edit_err_bounds},
        {"N:1:one\nW:5:0:1\n", edit_err_bounds},
        {"N:1:one\nW:5:799:1\n", 0},
        {"N:1:one\nW:5:800:1\n", edit_err_bounds},
        {"N:1:one\nW:5:10:-1\n", edit_err_bounds},
        {"N:1:one\nW:5:10:40000\n", edit_err_bounds},
    };
    for (const line_case& c : cases) EXPECT_EQ(parse(c.lines), c.code) << c.lines;
}

// The expected reward level is the quest's own level, because a W: line has no separate number for
// it. Quest 3 lies in a gap of the file and must stay without a kind.
TEST_F(QuestDataTest, RecordsTakeEveryField) {
    ASSERT_EQ(parse_fixture(fixture_text("quest.txt"), &header), 0);
    struct quest_case {
        int index;
        const char* name;
        int level;
        int race;
        int to_kill;
    };
    const quest_case cases[] = {
        {1, "Kill the Hollow King", 20, 411, 1},
        {2, "Kill the dragon pair", 35, 500, 2},
        {5, "Kill the Dark Sorcerer", 99, 767, 1},
    };
    for (const quest_case& c : cases) {
        const quest_record& r = q(c.index);
        EXPECT_STREQ(header.names + r.name, c.name);
        EXPECT_EQ(r.kind, QUEST_KIND_FIXED) << c.name;
        EXPECT_EQ(r.level, c.level) << c.name;
        EXPECT_EQ(r.reward_level, c.level) << c.name;
        EXPECT_EQ(r.race, c.race) << c.name;
        EXPECT_EQ(r.to_kill, c.to_kill) << c.name;
        EXPECT_EQ(r.killed, 0) << c.name;
    }
    EXPECT_EQ(q(3).kind, QUEST_KIND_NONE);
    EXPECT_EQ(q(0).name, 0);
}

// Both texts go through the same header. If the level 90 of the first were remembered, the 3 of
// the second would count as a fall and be refused.
TEST_F(QuestDataTest, EachFileStartsWithoutAnEarlierLevel) {
    ASSERT_EQ(parse("N:1:deep\nW:90:10:1\n"), 0);
    EXPECT_EQ(parse("N:1:shallow\nW:3:10:1\n"), 0);
    EXPECT_EQ(q(1).level, 3);
}

TEST_F(QuestDataTest, CacheGivesBackTheParsedRecords) {
    const std::string text = fixture_text("quest.txt");
    ASSERT_EQ(parse_fixture(text, &header), 0);
    write_edit("quest.txt", text);
    load_quest_file();
    ASSERT_NE(quest_list, nullptr);
    // Quests accept no D: lines, so there is no description text to load, and the cache size below
    // counts names only.
    EXPECT_EQ(quest_text, nullptr);
    for (int i = 0; i < size_limits.quests; i++) {
        const quest_record& a = quest_list[i];
        const quest_record& b = q(i);
        EXPECT_EQ(a.name, b.name) << i;
        if (b.name) {
            EXPECT_STREQ(quest_names + a.name, header.names + b.name) << i;
        }
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.reward_kind, b.reward_kind) << i;
        EXPECT_EQ(a.level, b.level) << i;
        EXPECT_EQ(a.reward_level, b.reward_level) << i;
        EXPECT_EQ(a.race, b.race) << i;
        EXPECT_EQ(a.killed, b.killed) << i;
        EXPECT_EQ(a.to_kill, b.to_kill) << i;
        EXPECT_EQ(a.deadline_active, b.deadline_active) << i;
        EXPECT_EQ(a.deadline, b.deadline) << i;
        EXPECT_EQ(a.difficulty, b.difficulty) << i;
        EXPECT_EQ(a.monster_learned, b.monster_learned) << i;
    }

    const std::vector<uint8_t> raw = read_raw("quest");
    ASSERT_EQ(raw.size(), DATA_FILE_HEADER_SIZE + 8u * QUEST_RECORD_SIZE + header.name_bytes);
    EXPECT_EQ(raw_u16(raw, 6), QUEST_RECORD_SIZE);
    const size_t at = DATA_FILE_HEADER_SIZE + 2 * QUEST_RECORD_SIZE;
    EXPECT_EQ(raw_u16(raw, at), quest_list[2].name);
    // These bytes begin at offset 2, after the name. The race takes two of them, low byte first:
    // 500 is 1 * 256 + 244.
    const uint8_t bytes[] = {1, 0, 35, 35, 500 & 0xff, 500 >> 8, 0, 0, 2, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(bytes); i++) EXPECT_EQ(raw.at(at + 2 + i), bytes[i]) << i;
}

TEST_F(QuestDataTest, UnsoundCacheIsRebuiltFromText) {
    write_edit("quest.txt", fixture_text("quest.txt"));
    load_quest_file();
    const std::vector<uint8_t> raw = read_raw("quest");
    const size_t second = DATA_FILE_HEADER_SIZE + 2 * QUEST_RECORD_SIZE;
    struct damage_case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // 0x40 as the high byte turns race 500 into 16628. The level 20 equals that of quest 1, which
    // is enough to break the rule that levels rise.
    const damage_case cases[] = {
        {"race beyond the monster file", second + 7, 0x40},
        {"race 0", second + 6, 0},
        {"unknown kind", second + 2, 3},
        {"level below the quest before", second + 4, 20},
    };
    for (const damage_case& c : cases) {
        std::vector<uint8_t> bad = raw;
        bad.at(c.at) = c.value;
        // Race 0 needs both bytes cleared. With only the low byte at 0 the race would read 256,
        // which is valid, and the cache would be accepted.
        if (c.at == second + 6) bad.at(second + 7) = 0;
        write_raw("quest", bad);
        load_quest_file();
        EXPECT_EQ(quest_list[2].race, 500) << c.what;
        EXPECT_EQ(quest_list[2].level, 35) << c.what;
        EXPECT_EQ(read_raw("quest"), raw) << c.what;
    }
}

}  // namespace
