// Player ghosts fitted from bone files: the name and number rules, values out
// of range, damaged files and files that are not regular, every table of the
// fitting, refitting, the failed lookup and the round trip with the writer.
#include "monsters/ghost_bones.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/strings.h"
#include "ui/text_output.h"
#include "game/game_end.h"
#include "core/lib_paths.h"
#include "monster_fixture.h"
#include "monsters/monster_recall.h"
#include "test_support.h"

using namespace monster_test_flags;

namespace {

namespace fs = std::filesystem;

// These helpers look names up at compile time, each in the table of one flag word. A bit has a
// meaning only together with its word, so the helper used must match the field it is compared
// with.
consteval uint32_t kin(std::string_view n) { return monster_flag(monster_kind_flag_names, n); }
consteval uint32_t beh(std::string_view n) { return monster_flag(monster_behaviour_flag_names, n); }
consteval uint32_t inn(std::string_view n) { return monster_flag(monster_innate_spell_names, n); }
consteval uint32_t att(std::string_view n) { return monster_flag(monster_attack_spell_names, n); }
consteval uint32_t oth(std::string_view n) { return monster_flag(monster_other_spell_names, n); }
consteval uint32_t sum(std::string_view n) { return monster_flag(monster_summon_spell_names, n); }

constexpr int GHOST = 10;

// Every field of two race records alike (padding aside).
bool same_race(const monster_kind& a, const monster_kind& b) {
    auto blows_equal = [&] {
        for (size_t i = 0; i < a.blows.size(); i++) {
            const monster_blow &x = a.blows[i], &y = b.blows[i];
            if (x.method != y.method || x.effect != y.effect || x.dice != y.dice || x.sides != y.sides) return false;
        }
        return true;
    };
    return a.name == b.name && a.text == b.text && a.hit_points == b.hit_points && a.armour == b.armour &&
           a.sleep == b.sleep && a.notice_range == b.notice_range && a.noticeability == b.noticeability &&
           a.speed == b.speed && a.experience == b.experience && a.spell_chance == b.spell_chance &&
           a.mana == b.mana && a.spell_power == b.spell_power && a.preferred_range == b.preferred_range &&
           a.gen_flags == b.gen_flags && a.behaviour_flags == b.behaviour_flags && a.kind_flags == b.kind_flags &&
           a.innate_spells == b.innate_spells && a.attack_spells == b.attack_spells &&
           a.other_spells == b.other_spells && a.summon_spells == b.summon_spells && blows_equal() &&
           a.level == b.level && a.rarity == b.rarity && a.default_attr == b.default_attr &&
           a.default_char == b.default_char && a.attr == b.attr && a.char_ == b.char_ &&
           a.population_limit == b.population_limit && a.population == b.population;
}

// Bone numbers in the order the lookup tries them, filled through ghost_bone_try_hook. It is at
// file scope so that a plain function can reach it, and must be cleared before a lookup whose
// tries are counted.
std::vector<int> tried_numbers;
void note_try(int number) { tried_numbers.push_back(number); }

// Gives each test its own bone directory and a known ghost race. The usual course is to change
// base, call fit() with the text of a bone file and read the outcome through ghost(). Changes to
// races[GHOST] itself would be lost, because fit() overwrites that record with base.
class GhostBonesTest : public monster_test {
protected:
    std::string bones;
    char* saved_bone_dir = nullptr;
    monster_kind base{};

    void SetUp() override {
        monster_test::SetUp();
        // The test's name keeps the directories of different tests apart. The closing slash is
        // needed because file names are appended directly.
        bones = test_temp_dir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(bones);
        fs::create_directories(bones);
        saved_bone_dir = lib_dir_bone;
        // The bone directory is swapped for an allocated copy. TearDown has to release that copy
        // before it puts the saved pointer back, or it would free the original string instead.
        lib_dir_bone = string_duplicate(bones.c_str());
        race(1, "town rat", 'r', 0);
        monster_kind& g = race(GHOST, "shade", 'G', 30);
        g.behaviour_flags = PLAYER_GHOST;
        g.hit_points = 120;
        g.spell_chance = 20;
        g.mana = 10;
        g.spell_power = 10;
        g.armour = 40;
        g.notice_range = 20;
        // The ghost starts with weaknesses and a missile spell so that the fitting has something
        // to take away: race 1 drops HURT_LITE, and realm 1 drops SHOT.
        g.kind_flags = kin("HURT_LITE") | kin("HURT_FIRE");
        g.innate_spells = inn("SHOT");
        for (monster_blow& b : g.blows) b = {blow_method("HIT"), blow_effect("HURT"), 1, 8};
        base = g;
        finish_races();
        // The depth doubles as the number of the bone file tried first, so the tests meet bone.030
        // unless they change it.
        player->dungeon_level = 30;
        tried_numbers.clear();
        ghost_bone_try_hook = note_try;
    }
    void TearDown() override {
        ghost_bone_try_hook = nullptr;
        string_release(lib_dir_bone);
        lib_dir_bone = saved_bone_dir;
        clear_ghost_fittings();
        monster_test::TearDown();
    }
    // Pads the number to three digits, 30 giving bone.030. Binary mode keeps CR and control bytes
    // as they are, and the temporary stream closes at the end of the statement, so the file is
    // complete before a lookup opens it.
    void write_bone(int number, const std::string& contents) {
        char name[16];
        std::snprintf(name, sizeof name, "bone.%03d", number);
        std::ofstream(bones + name, std::ios::binary) << contents;
    }
    // A fresh copy of the ghost race fitted from bone.030 holding the text.
    bool fit(const std::string& contents, bool force = true) {
        // Emptying the directory leaves a single bone file. Without this a damaged file could be
        // hidden by a good one from an earlier call, found by one of the later random tries.
        fs::remove_all(bones);
        fs::create_directories(bones);
        write_bone(player->dungeon_level, contents);
        races[GHOST] = base;
        // A fitted race is never fitted twice, so without this a second fit() in the same test
        // would bring back the first ghost instead of reading the new file.
        clear_ghost_fittings();
        ghost_bone_number = 0;
        ghost_name[0] = '\0';
        ghost_on_level = 0;
        level_rating = 0;
        dungeon_monster m{};
        m.race = GHOST;
        return read_ghost_bones(GHOST, &m, force);
    }
    // Refers to the live record, so a reference taken once shows the result of every later fit().
    // Copy it to keep one fitting for comparison with the next.
    const monster_kind& ghost() const { return races[GHOST]; }
    static std::string name() { return ghost_name; }
};

TEST_F(GhostBonesTest, NameRules) {
    struct row {
        const char* first_line;
        const char* name;
    };
    // The name ends at a comma or after 16 characters, loses control bytes and gets a capital
    // first letter. "annemarie castellanos" thus stops after "castel", 9 + 1 + 6 characters. A
    // line with nothing left, such as a lone CR, becomes "Nobody", while leading spaces stay.
    const row rows[] = {
        {"annemarie castellanos,x", "Annemarie castel"},
        {"Twenty characters ab", "Twenty character"},
        {",Bob", "Nobody"},
        {"wren", "Wren"},
        {"Ann\r", "Ann"},
        {"A\x01n\x1bn\x7f", "Ann"},
        {"\r", "Nobody"},
        {"  spaced", "  spaced"},
    };
    for (const row& r : rows) {
        // The lines are name, sex, race, realm and group. A successful first fit also records the
        // file number, counts one ghost on the level, adds 10 to the level rating and sets the
        // sightings to 1.
        ASSERT_TRUE(fit(std::string(r.first_line) + "\n0\n0\n0\n0\n")) << r.first_line;
        EXPECT_EQ(name(), r.name);
        EXPECT_EQ(ghost_bone_number, 30);
        EXPECT_EQ(ghost_on_level, 1);
        EXPECT_EQ(level_rating, 10);
        EXPECT_EQ(monster_memory_list[GHOST].sightings, 1);
    }
    // Lines ending in CR LF read like plain ones, the numbers too.
    ASSERT_TRUE(fit("Ann\r\n0\r\n6\r\n0\r\n12\r\n"));
    EXPECT_EQ(name(), "Ann");
    EXPECT_TRUE(ghost().gen_flags & FEMALE);
    EXPECT_TRUE(ghost().innate_spells & inn("BOULDER"));  // race 6
    // The race gives 3 + 10, as in the race table where 40 becomes 53, and the group adds 3 + 5,
    // which makes 61. A CR left on a number would have spoiled the file instead.
    EXPECT_EQ(ghost().armour, 40 + 3 + 10 + 3 + 5);    // and group 12
}

TEST_F(GhostBonesTest, NumberRulesAndDamagedFiles) {
    // Three numbers: the group is 0, so nothing but the sex changes.
    ASSERT_TRUE(fit("Ann\n1\n0\n0\n"));
    monster_kind expected = base;
    expected.gen_flags |= MALE;
    EXPECT_TRUE(same_race(ghost(), expected));
    // Numbers may share a line and carry a sign.
    ASSERT_TRUE(fit("Ann\n+1 0 0 -3"));
    EXPECT_TRUE(same_race(ghost(), expected));

    // In the two files of 4090 letters, byte 4096 falls on the third number: its single digit in
    // the first, the leading 1 of 12345 in the second. A number that touches the limit may go on
    // beyond it, so the file is refused rather than read as 1.
    const std::string damaged[] = {
        "Ann\n1\n0\n",                  // two numbers
        "Ann\nmale\n0\n0\n0\n",         // text for the sex
        "Ann\n1x\n0\n0\n0\n",           // a number run into text
        "Ann\n1\n0\n99999999999\n0\n",  // beyond int
        "\n1\n0\n0\n0\n",               // an empty first line
        "Ann",                          // no line end
        std::string(70 * 1024, 'x'),    // 70 KiB without a newline
        std::string(4090, 'x') + "\n1\n0\n0\n0\n",  // the values beyond the first 4096 bytes
        std::string(4090, 'x') + "\n1 0 12345",     // the third number cut by the limit
        "",
    };
    // A refusal must leave no trace: the file number, the race record, the count of ghosts and the
    // rating all stay as fit() set them beforehand.
    for (const std::string& d : damaged) {
        EXPECT_FALSE(fit(d)) << d.substr(0, 40);
        EXPECT_EQ(ghost_bone_number, 0);
        EXPECT_TRUE(same_race(ghost(), base)) << "nothing is fitted";
        EXPECT_EQ(ghost_on_level, 0);
        EXPECT_EQ(level_rating, 0);
    }
    // Exactly at the limit: the values end inside the first 4096 bytes.
    const std::string fits_whole = std::string(4089, 'x') + "\n1\n0\n0\n";
    // 4089 letters and the 7 bytes of "\n1\n0\n0\n" make 4096, so the third number is closed by a
    // newline just inside the limit. The rest appended below lies beyond it and isn't needed, as
    // three numbers are enough.
    ASSERT_EQ(fits_whole.size(), 4096u);
    EXPECT_TRUE(fit(fits_whole + "0\n0\n"));
    EXPECT_EQ(name(), "Xxxxxxxxxxxxxxxx");

    // Random bytes never fit a name that is too long or not printable.
    uint32_t seed = 77;
    for (int n = 0; n < 200; n++) {
        std::string noise(static_cast<size_t>(n * 31 % 600), '\0');
        for (char& c : noise) {
            seed = seed * 1103515245u + 12345u;
            c = static_cast<char>(seed >> 23);
        }
        // Noise may happen to form a valid file, so both outcomes are accepted: either a name of 1
        // to 16 characters without control bytes, or no file number kept.
        if (fit(noise)) {
            const std::string got = name();
            EXPECT_GE(got.size(), 1u);
            EXPECT_LE(got.size(), 16u);
            for (char c : got) EXPECT_FALSE(static_cast<uint8_t>(c) < 32 || c == 127);
        } else {
            EXPECT_EQ(ghost_bone_number, 0);
        }
    }
}

TEST_F(GhostBonesTest, ValuesOutOfRangeAreDrawnWithTheSeed) {
    // Each file's out-of-range value fits as the value drawn from the same
    // seed would, given in the file.
    struct row {
        const char* what;
        const char* file;
        int bound;  // the draw, 0 for none
        // Must hold exactly one %d, because it is used as the format string for the drawn value.
        const char* explicit_file;  // with %d for the value drawn
    };
    const row rows[] = {
        {"sex 7", "Ann\n7\n0\n0\n0\n", 2, "Ann\n%d\n0\n0\n0\n"},
        {"sex -1", "Ann\n-1\n0\n0\n0\n", 2, "Ann\n%d\n0\n0\n0\n"},
        {"race 14", "Ann\n1\n14\n0\n0\n", 11, "Ann\n1\n%d\n0\n0\n"},
        {"realm 9", "Ann\n1\n0\n9\n0\n", 5, "Ann\n1\n0\n%d\n0\n"},
    };
    for (const row& r : rows) {
        for (uint32_t seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
            SCOPED_TRACE(std::string(r.what) + " seed " + std::to_string(seed));
            rng_index = 0;
            rng_seed_table(seed);
            // Draws the value ahead of the fit, then the generator is set back to the same seed.
            // The fit must make the same draw first: for race 14 a number from 0 to 10. Writing
            // that number into a second file has to give an equal race.
            const int drawn = random_below(r.bound);
            rng_index = 0;
            rng_seed_table(seed);
            ASSERT_TRUE(fit(r.file));
            // A copy is needed here, since the next fit() overwrites the record.
            const monster_kind got = ghost();
            char text[64];
            std::snprintf(text, sizeof text, r.explicit_file, drawn);
            ASSERT_TRUE(fit(text));
            EXPECT_TRUE(same_race(got, ghost()));
        }
    }
    // Sex 1 is male and draws nothing; group 40 changes nothing more than group 0.
    rng_index = 0;
    rng_seed_table(5);
    // The whole table is kept to compare later; finding it unchanged stands for no number drawn.
    const auto before = rng_table;
    ASSERT_TRUE(fit("Ann\n1\n0\n1\n40\n"));
    EXPECT_EQ(rng_table, before);
    EXPECT_TRUE(ghost().gen_flags & MALE);
    const monster_kind with_40 = ghost();
    ASSERT_TRUE(fit("Ann\n1\n0\n1\n0\n"));
    EXPECT_TRUE(same_race(with_40, ghost()));
    // Negative values aren't treated alike: a sex of -1 is replaced by a draw, as in the rows
    // above, whereas a negative race, realm or group leaves the ghost as it was.
    ASSERT_TRUE(fit("Ann\n1\n-4\n-2\n-9\n"));
    monster_kind plain = base;
    plain.gen_flags |= MALE;
    EXPECT_TRUE(same_race(plain, ghost())) << "negative race, realm and group change nothing";
}

TEST_F(GhostBonesTest, TheRaceTable) {
    struct row {
        int race;
        int chance, mana, hit_points, armour, notice;
        std::array<int, 4> sides;
        uint32_t kind_flags, innate, other;
    };
    const uint32_t hurts = kin("HURT_LITE") | kin("HURT_FIRE");
    // Race 0 leaves the ghost as it is, so its row is the yardstick for the others. Race 6, for
    // instance, turns 120 hit points into 160 and a chance of 20 into 13, and race 7 adds a side
    // to the second and fourth blows.
    const row rows[] = {
        {0, 20, 10, 120, 40, 20, {8, 8, 8, 8}, hurts, inn("SHOT"), 0},
        {1, 25, 10, 96, 40, 24, {8, 8, 8, 8}, kin("HURT_FIRE"), inn("SHOT"), 0},
        {2, 20, 10, 96, 52, 20, {8, 8, 8, 8}, hurts, inn("SHOT"), 0},
        {3, 20, 15, 100, 40, 20, {8, 8, 8, 8}, hurts | kin("NO_SLEEP"), inn("SHOT"), oth("BLINK")},
        {4, 20, 10, 144, 40, 20, {8, 8, 8, 8}, hurts, inn("SHOT"), 0},
        {5, 20, 10, 120, 40, 20, {8, 8, 8, 8}, hurts | kin("ORC"), inn("SHOT"), 0},
        {6, 13, 10, 160, 53, 18, {10, 10, 10, 10}, hurts | kin("TROLL") | kin("DRAGON"), inn("SHOT") | inn("BOULDER"), 0},
        {7, 20, 10, 120, 48, 20, {8, 9, 8, 9}, hurts, inn("SHOT"), 0},
        {8, 28, 10, 120, 45, 25, {8, 8, 8, 8}, kin("HURT_FIRE"), inn("SHOT"), 0},
        {9, 25, 10, 96, 40, 20, {8, 8, 8, 8}, hurts, inn("SHOT"), 0},
        // Immune to fire and hurt by it: the giant loses both.
        {10, 15, 10, 160, 40, 18, {10, 10, 10, 10}, kin("HURT_LITE") | kin("GIANT") | kin("IM_COLD"), inn("SHOT"), 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.race);
        // Realm and group stay 0, so whatever differs from the base apart from the sex comes from
        // the race.
        ASSERT_TRUE(fit("Ann\n0\n" + std::to_string(r.race) + "\n0\n0\n"));
        const monster_kind& g = ghost();
        EXPECT_EQ(g.spell_chance, r.chance);
        EXPECT_EQ(g.mana, r.mana);
        EXPECT_EQ(g.hit_points, r.hit_points);
        EXPECT_EQ(g.armour, r.armour);
        EXPECT_EQ(g.notice_range, r.notice);
        for (int i = 0; i < 4; i++) EXPECT_EQ(g.blows[static_cast<size_t>(i)].sides, r.sides[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(g.kind_flags, r.kind_flags);
        EXPECT_EQ(g.innate_spells, r.innate);
        EXPECT_EQ(g.other_spells, r.other);
        EXPECT_EQ(g.spell_power, 10);
        EXPECT_EQ(g.gen_flags, FEMALE);
    }
    // A Half-Troll with no spells gets a chance of 5; one of 1..5 keeps it.
    base.spell_chance = 0;
    ASSERT_TRUE(fit("Ann\n0\n6\n0\n0\n"));
    EXPECT_EQ(ghost().spell_chance, 5);
    base.spell_chance = 4;
    ASSERT_TRUE(fit("Ann\n0\n6\n0\n0\n"));
    EXPECT_EQ(ghost().spell_chance, 4);
    // Elves and dark elves add to a chance only when there is one.
    base.spell_chance = 0;
    for (int r : {1, 8, 9}) {
        ASSERT_TRUE(fit("Ann\n0\n" + std::to_string(r) + "\n0\n0\n"));
        EXPECT_EQ(ghost().spell_chance, 0) << r;
    }
}

TEST_F(GhostBonesTest, RealmsAndTheSpecialistBoost) {
    // The Wizard specialist: +10 for the realm, +15 for the boost, no x 3/4
    // and none of the specialty table.
    ASSERT_TRUE(fit("Ann\n1\n0\n1\n4\n"));
    const monster_kind& g = ghost();
    EXPECT_EQ(g.spell_chance, 45);
    EXPECT_EQ(g.mana, 15);
    EXPECT_EQ(g.spell_power, 12);
    EXPECT_EQ(g.hit_points, 80);
    EXPECT_EQ(g.blows[0].sides, 5);
    EXPECT_EQ(g.innate_spells, 0u) << "the Wizard loses SHOT";
    // Whole words are compared, not single bits, so a spell too many fails the test just as a
    // missing one does.
    EXPECT_EQ(g.attack_spells, att("BOLT_MANA") | att("BALL_POIS") | att("BEAM_ICE") | att("BALL_ELEC"));
    EXPECT_EQ(g.other_spells, oth("BLINK") | oth("BLIND") | oth("SLOW") | oth("HASTE") | oth("TPORT"));

    // A Wizard of group 16: x 3/4, the BOLT row, +25 below level 40 and the cuts.
    ASSERT_TRUE(fit("Ann\n1\n0\n1\n16\n"));
    EXPECT_EQ(g.spell_chance, 55);
    EXPECT_EQ(g.hit_points, 90);
    EXPECT_EQ(g.innate_spells, inn("BOLT"));
    EXPECT_EQ(g.mana, 7);
    EXPECT_EQ(g.spell_power, 7);
    EXPECT_EQ(g.blows[0].sides, 8);
    // A Warrior of group 16 keeps its spell power.
    ASSERT_TRUE(fit("Ann\n1\n0\n0\n16\n"));
    EXPECT_EQ(g.spell_chance, 45);
    EXPECT_EQ(g.hit_points, 120);
    EXPECT_EQ(g.innate_spells, inn("SHOT") | inn("BOLT"));
    EXPECT_EQ(g.mana, 7);
    EXPECT_EQ(g.spell_power, 10);
    // From level 40 an archer group shoots often instead.
    base.level = 40;
    ASSERT_TRUE(fit("Ann\n1\n0\n0\n18\n"));
    EXPECT_EQ(g.spell_chance, 20);
    EXPECT_TRUE(g.behaviour_flags & beh("ARCHER"));

    // A Necromancer of level 80.
    base.level = 80;
    ASSERT_TRUE(fit("Ann\n1\n0\n4\n0\n"));
    EXPECT_EQ(g.summon_spells, sum("S_DEMON") | sum("S_HI_DEMON") | sum("S_UNDEAD") | sum("S_HI_UNDEAD"));
    EXPECT_TRUE(g.behaviour_flags & beh("MORGUL_MAGIC"));
    EXPECT_EQ(g.attack_spells, att("BOLT_MANA") | att("BALL_POIS") | att("BALL_DARK") | att("BALL_NETHR") |
                                   att("BALL_MANA") | att("ARC_HFIRE"));
    EXPECT_EQ(g.other_spells, oth("WOUND") | oth("DARKNESS") | oth("BLINK") | oth("SCARE") | oth("BLIND") | oth("CONF") |
                                  oth("TPORT") | oth("HOLD") | oth("MIND_BLAST"));
    // A spell chance of 0 becomes 10 before anything else.
    base.level = 30;
    base.spell_chance = 0;
    ASSERT_TRUE(fit("Ann\n1\n0\n2\n0\n"));
    EXPECT_EQ(g.spell_chance, 10);
    EXPECT_EQ(g.other_spells, oth("WOUND") | oth("SCARE") | oth("HEAL") | oth("CURE") | oth("BLINK"));
    EXPECT_EQ(g.summon_spells, sum("S_MONSTER"));
}

TEST_F(GhostBonesTest, SpellsGivenForARangeOfLevels) {
    struct row {
        int realm, group, level;
        int word;  // 0 innate, 1 attack, 2 other, 3 summon, 4 behaviour
        uint32_t bit;
        bool given;
    };
    // Most rows sit on either side of a limit. BOLT_ELEC of realm 1 is refused at 13, given at 14
    // and 24 and refused at 25, so its range is 14 to 24 with both ends included. The later rows
    // with realm 0 test the groups in the same way.
    const row rows[] = {
        {1, 0, 13, 1, att("BOLT_ELEC"), false}, {1, 0, 14, 1, att("BOLT_ELEC"), true},
        {1, 0, 24, 1, att("BOLT_ELEC"), true},  {1, 0, 25, 1, att("BOLT_ELEC"), false},
        {1, 0, 16, 1, att("BEAM_ICE"), false},  {1, 0, 17, 1, att("BEAM_ICE"), true},
        {1, 0, 34, 1, att("BEAM_ICE"), true},   {1, 0, 35, 1, att("BEAM_ICE"), false},
        {1, 0, 11, 1, att("BALL_POIS"), false}, {1, 0, 12, 1, att("BALL_POIS"), true},
        {1, 0, 55, 2, oth("TELE_AWAY"), false}, {1, 0, 56, 2, oth("TELE_AWAY"), true},
        {2, 0, 29, 3, sum("S_MONSTER"), false}, {2, 0, 30, 3, sum("S_MONSTER"), true},
        {2, 0, 64, 1, att("BEAM_NETHR"), false}, {2, 0, 65, 1, att("BEAM_NETHR"), true},
        {3, 0, 29, 1, att("BEAM_ELEC"), true},  {3, 0, 30, 1, att("BEAM_ELEC"), false},
        {3, 0, 9, 1, att("BOLT_COLD"), false},  {3, 0, 10, 1, att("BOLT_COLD"), true},
        {3, 0, 34, 1, att("BOLT_COLD"), true},  {3, 0, 35, 1, att("BOLT_COLD"), false},
        {3, 0, 39, 1, att("BOLT_FIRE"), true},  {3, 0, 40, 1, att("BOLT_FIRE"), false},
        {3, 0, 19, 1, att("BOLT_ACID"), false}, {3, 0, 20, 1, att("BOLT_ACID"), true},
        {3, 0, 44, 1, att("BOLT_POIS"), true},  {3, 0, 45, 1, att("BOLT_POIS"), false},
        {3, 0, 34, 1, att("BOLT_WATER"), false}, {3, 0, 35, 1, att("BOLT_WATER"), true},
        {3, 0, 49, 1, att("BOLT_WATER"), true}, {3, 0, 50, 1, att("BOLT_WATER"), false},
        {3, 0, 59, 1, att("ARC_FORCE"), false}, {3, 0, 60, 1, att("ARC_FORCE"), true},
        {3, 0, 39, 3, sum("S_SPIDER"), true},   {3, 0, 40, 3, sum("S_SPIDER"), false},
        {3, 0, 20, 3, sum("S_HOUND"), false},   {3, 0, 21, 3, sum("S_HOUND"), true},
        {4, 0, 49, 4, beh("MORGUL_MAGIC"), false}, {4, 0, 50, 4, beh("MORGUL_MAGIC"), true},
        {4, 0, 79, 3, sum("S_HI_UNDEAD"), false}, {4, 0, 80, 3, sum("S_HI_UNDEAD"), true},
        {0, 1, 26, 2, oth("TRAPS"), false},     {0, 1, 27, 2, oth("TRAPS"), true},
        {0, 2, 24, 4, beh("WEIRD_MIND"), false}, {0, 2, 25, 4, beh("WEIRD_MIND"), true},
        {0, 3, 49, 4, beh("WEIRD_MIND"), true}, {0, 27, 50, 4, beh("WEIRD_MIND"), false},
        {0, 28, 39, 4, beh("INVISIBLE"), false}, {0, 29, 40, 4, beh("INVISIBLE"), true},
        {0, 30, 44, 3, sum("S_THIEF"), false},  {0, 30, 45, 3, sum("S_THIEF"), true},
        {0, 1, 49, 4, beh("EMPTY_MIND"), false}, {0, 1, 50, 4, beh("EMPTY_MIND"), true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("realm " + std::to_string(r.realm) + " group " + std::to_string(r.group) + " level " +
                     std::to_string(r.level));
        // The depth stays 30 throughout, so it is the level of the race that decides which spells
        // are given.
        base.level = static_cast<uint8_t>(r.level);
        ASSERT_TRUE(fit("Ann\n1\n0\n" + std::to_string(r.realm) + "\n" + std::to_string(r.group) + "\n"));
        const monster_kind& g = ghost();
        // The order has to match the numbers explained at the word field of the row, since r.word
        // is the index. Only the bit of the row is tested; other spells in the word don't matter.
        const uint32_t words[5] = {g.innate_spells, g.attack_spells, g.other_spells, g.summon_spells, g.behaviour_flags};
        EXPECT_EQ((words[r.word] & r.bit) != 0, r.given);
    }
}

TEST_F(GhostBonesTest, TheSpecialtyTable) {
    // The burglars: a chance kept, x 5/6, darkness and traps from 27, the
    // first two blows stealing, mana at least 25.
    ASSERT_TRUE(fit("Ann\n1\n0\n0\n1\n"));
    const monster_kind& g = ghost();
    EXPECT_EQ(g.spell_chance, 20);
    EXPECT_EQ(g.hit_points, 100);
    EXPECT_EQ(g.other_spells, oth("DARKNESS") | oth("TRAPS"));
    EXPECT_EQ(g.behaviour_flags, PLAYER_GHOST | beh("WEIRD_MIND"));
    EXPECT_EQ(g.blows[0].effect, blow_effect("EAT_GOLD"));
    EXPECT_EQ(g.blows[1].effect, blow_effect("EAT_ITEM"));
    EXPECT_EQ(g.blows[2].effect, blow_effect("HURT"));
    EXPECT_EQ(g.mana, 25);
    // The fighters: power x 2/3, x 3/2, the chance halved, armour, the first blow heavier.
    ASSERT_TRUE(fit("Ann\n1\n0\n0\n19\n"));
    EXPECT_EQ(g.spell_power, 6);
    EXPECT_EQ(g.hit_points, 180);
    EXPECT_EQ(g.spell_chance, 10);
    EXPECT_EQ(g.armour, 48);
    EXPECT_EQ(g.blows[0].sides, 12);
    EXPECT_EQ(g.blows[1].sides, 8);
    // Below level 10 the first blow stays.
    base.level = 9;
    ASSERT_TRUE(fit("Ann\n1\n0\n0\n22\n"));
    EXPECT_EQ(g.blows[0].sides, 8);
    base.level = 30;
    // The first element is written as std::pair because it alone fixes the type of the list; the
    // braces after it are converted to that type. At level 30 each of these groups adds 25 to the
    // chance of 20.
    for (const auto& [group, bit] : {std::pair{15, inn("ARROW")}, {17, inn("ARROW")}, {16, inn("BOLT")},
                                     {18, inn("SHOT")}, {21, inn("MISSL")}}) {
        ASSERT_TRUE(fit("Ann\n1\n0\n0\n" + std::to_string(group) + "\n"));
        EXPECT_TRUE(g.innate_spells & bit) << group;
        EXPECT_EQ(g.spell_chance, 45) << group;
    }
}

TEST_F(GhostBonesTest, DepthsPastSeventyFiveRaiseTheSpellPower) {
    // The figures fit an addition of (depth - 75) x 3/2, rounded down: nothing at 75, 1 at 76 and
    // 37 at 100, on a base of 10.
    for (const auto& [depth, power] : {std::pair{75, 10}, {76, 11}, {100, 47}}) {
        player->dungeon_level = static_cast<int16_t>(depth);
        base.level = static_cast<uint8_t>(depth);
        ASSERT_TRUE(fit("Ann\n1\n0\n0\n0\n"));
        EXPECT_EQ(ghost().spell_power, power) << depth;
    }
}

TEST_F(GhostBonesTest, FittedValuesSaturate) {
    // Mana 200 x 3/2 is 255, not 44; the chance stops at 100.
    base.mana = 200;
    base.spell_chance = 90;
    // Spell power goes up by a fifth for this realm and group, as 10 became 12 earlier, so 250
    // would reach 300 and is held at 255. The chance would be 90 + 10 + 15 = 115.
    base.spell_power = 250;
    ASSERT_TRUE(fit("Ann\n1\n0\n1\n4\n"));
    EXPECT_EQ(ghost().mana, 255);
    EXPECT_EQ(ghost().spell_chance, 100);
    EXPECT_EQ(ghost().spell_power, 255);
    // Race 4 gives a fifth more hit points: 30000 would become 36000, beyond the 32767 that a
    // signed 16-bit value can hold.
    base.hit_points = 30000;
    ASSERT_TRUE(fit("Ann\n1\n4\n0\n0\n"));
    EXPECT_EQ(ghost().hit_points, 32767);
    // Cutting 1 hit point by a third would give 0 in integer arithmetic, so the fitting has to
    // keep at least 1.
    base.hit_points = 1;
    ASSERT_TRUE(fit("Ann\n1\n0\n1\n4\n"));
    EXPECT_EQ(ghost().hit_points, 1);
    // Race 6 adds 13 armour at this level, and 250 + 13 = 263 is held at 255. The sides of the
    // blows meet the same limit, and the notice range ends at 0.
    base.armour = 250;
    base.notice_range = 1;
    for (monster_blow& b : base.blows) b.sides = 250;
    ASSERT_TRUE(fit("Ann\n1\n6\n0\n0\n"));
    EXPECT_EQ(ghost().armour, 255);
    EXPECT_EQ(ghost().notice_range, 0);
    EXPECT_EQ(ghost().blows[3].sides, 255);
}

TEST_F(GhostBonesTest, TheDepthTestAndTheLoader) {
    // A level-0 ghost at depth 11: refused when placed, without a look at
    // the files; fitted when a saved level holding it is loaded.
    base.level = 0;
    player->dungeon_level = 11;
    races[GHOST] = base;
    write_bone(11, "Ann\n1\n0\n0\n0\n");
    ASSERT_TRUE(make_level_from_picture(open_room(7, 9)));
    dungeon_monster m{};
    EXPECT_FALSE(read_ghost_bones(GHOST, &m, false));
    // The hook has recorded nothing, so the refusal came from the level and depth alone, before
    // the first try at a file.
    EXPECT_TRUE(tried_numbers.empty());
    EXPECT_FALSE(spawn_single_monster(5, 5, GHOST, false));
    EXPECT_TRUE(read_ghost_bones(GHOST, &m, true));
    EXPECT_EQ(name(), "Ann");
    // At depth 10 the level-0 ghost is placed.
    races[GHOST] = base;
    clear_ghost_fittings();
    ghost_bone_number = 0;
    player->dungeon_level = 10;
    write_bone(10, "Bo\n0\n0\n0\n0\n");
    ASSERT_TRUE(spawn_single_monster(2, 2, GHOST, false));
    EXPECT_EQ(name(), "Bo");
    // Both bone.011 and bone.010 exist by now; the 10 shows that the number of the present depth
    // is tried first.
    EXPECT_EQ(ghost_bone_number, 10);
    // One ghost a level.
    EXPECT_FALSE(spawn_single_monster(2, 4, GHOST, false));
    // A race that is no ghost needs no file.
    race(11, "orc", 'o', 3);
    // For a race without PLAYER_GHOST true means there is nothing to fit.
    EXPECT_TRUE(read_ghost_bones(11, &m, false));
}

TEST_F(GhostBonesTest, AFittedRaceIsNeverFittedAgain) {
    ASSERT_TRUE(fit("Ann\n1\n6\n0\n0\n"));
    const monster_kind fitted = ghost();
    // A new level: the ghost state is reset and the file is gone.
    fs::remove(bones + "bone.030");
    ghost_bone_number = 0;
    ghost_name[0] = '\0';
    ghost_on_level = 0;
    level_rating = 0;
    // A count other than 1, so that the check below can see it being set back.
    monster_memory_list[GHOST].sightings = 7;
    tried_numbers.clear();
    dungeon_monster m{};
    // Succeeds without a file because the name and the number come from the remembered fitting.
    // Unlike a first fit, it adds neither to the count of ghosts nor to the level rating.
    EXPECT_TRUE(read_ghost_bones(GHOST, &m, false));
    EXPECT_TRUE(tried_numbers.empty()) << "no file is read";
    EXPECT_EQ(name(), "Ann");
    EXPECT_EQ(ghost_bone_number, 30);
    EXPECT_EQ(ghost_on_level, 0);
    EXPECT_EQ(level_rating, 0);
    EXPECT_EQ(monster_memory_list[GHOST].sightings, 1);
    EXPECT_TRUE(same_race(fitted, ghost())) << "the multipliers never compound";
    // Loading the race records again forgets the fitting.
    clear_ghost_fittings();
    races[GHOST] = base;
    // With the fitting forgotten a file is needed again, and there is none left, so even a forced
    // call fails.
    EXPECT_FALSE(read_ghost_bones(GHOST, &m, true));
}

TEST_F(GhostBonesTest, AnEmptyDirectoryIsTwoHundredOpensAndNoNumberKept) {
    rng_index = 0;
    rng_seed_table(99);
    // Replays the lookup by hand: the depth first, then 199 numbers drawn from 1 to 100. The
    // generator is then reseeded, and comparing its table and index after the real lookup proves
    // that it made exactly these draws and no more.
    std::vector<int> expected = {30};
    for (int i = 0; i < 199; i++) expected.push_back(1 + random_below(100));
    const auto after_table = rng_table;
    const uint16_t after_index = rng_index;
    rng_index = 0;
    rng_seed_table(99);
    // The counter runs on across lookups, so only the difference is compared.
    const uint64_t failed = ghost_bone_failed_opens;
    dungeon_monster m{};
    EXPECT_FALSE(read_ghost_bones(GHOST, &m, false));
    EXPECT_EQ(tried_numbers, expected);
    EXPECT_EQ(ghost_bone_failed_opens - failed, 200u);
    EXPECT_EQ(rng_table, after_table);
    EXPECT_EQ(rng_index, after_index);
    EXPECT_EQ(ghost_bone_number, 0);
    EXPECT_TRUE(same_race(ghost(), base));
    // A bone path too long for its buffer is a file that does not open.
    string_release(lib_dir_bone);
    lib_dir_bone = string_duplicate(std::string(1020, 'd').c_str());
    tried_numbers.clear();
    EXPECT_FALSE(read_ghost_bones(GHOST, &m, false));
    EXPECT_EQ(tried_numbers.size(), 200u);
}

TEST_F(GhostBonesTest, FilesThatAreNotRegularAreFailedTriesAndNeverHang) {
    const std::string elsewhere = test_temp_dir() + "real-bone";
    // The target of the link is a good bone file, so the link can fail only for being a link. It
    // lies outside the bone directory, where the lookup can't find it directly.
    std::ofstream(elsewhere) << "Ann\n1\n0\n0\n0\n";
    const std::string path = bones + "bone.030";
    auto make_fifo = [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
    auto make_dir = [&] { fs::create_directories(path); };
    auto make_link = [&] { fs::create_symlink(elsewhere, path); };
    for (const auto& make : {std::function<void()>(make_fifo), std::function<void()>(make_dir),
                             std::function<void()>(make_link)}) {
        fs::remove_all(path);
        make();
        // Opening a FIFO that has no writer can block for good. The lookup therefore runs in a
        // child process, which the parent can kill after ten seconds while the test run goes on.
        const pid_t pid = fork();
        if (pid == 0) {
            tried_numbers.clear();
            dungeon_monster m{};
            const bool fitted = read_ghost_bones(GHOST, &m, false);
            // The child reports through its exit status, 0 when the lookup failed after 200 tries
            // with 30 the first. _exit leaves at once, without running the exit handlers or
            // flushing the buffers inherited from the parent.
            _exit(!fitted && ghost_bone_number == 0 && tried_numbers.size() == 200 && tried_numbers[0] == 30 ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        int status = -1;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                kill(pid, SIGKILL);
                // A killed child must still be waited for, or it would stay behind as a zombie.
                waitpid(pid, &status, 0);
                FAIL() << "the lookup hung on " << path;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST_F(GhostBonesTest, TheWritersFileFitsItsCharacterBack) {
    // A dead Half-Troll Priest at depth 30 leaves bone.030.
    player->dungeon_level = 30;
    player->sex = 0;
    player->race = 6;
    player->realm = 2;
    copy_bounded(player_settings.full_name, "brunhild the tall", sizeof player_settings.full_name);
    ASSERT_TRUE(write_ghost_file());
    std::ifstream in(bones + "bone.030");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    // The writer stores the name as it was typed. The capital letter and the cut to 16 characters
    // are applied on reading, as the name check after the spawn shows.
    EXPECT_EQ(lines[0], "brunhild the tall");
    EXPECT_EQ(lines[4], std::to_string(player->title_group));
    // A placement at depth 30 reads it back: the name, her sex, the race, the realm and the group.
    ASSERT_TRUE(make_level_from_picture(open_room(7, 9)));
    ASSERT_TRUE(spawn_single_monster(2, 2, GHOST, false));
    EXPECT_EQ(name(), "Brunhild the tal");
    EXPECT_EQ(ghost_bone_number, 30);
    monster_kind placed = ghost();
    // The spawn has counted this monster in its race, while fit() starts from a base with none.
    // same_race compares that count, so it has to be cleared first.
    placed.population = 0;  // the one placed
    EXPECT_TRUE(placed.gen_flags & FEMALE);
    EXPECT_TRUE(placed.innate_spells & inn("BOULDER"));
    EXPECT_TRUE(placed.other_spells & oth("HEAL"));
    std::string same = "Brunhild the tall\n0\n6\n2\n" + lines[4] + "\n";
    ASSERT_TRUE(fit(same));
    EXPECT_TRUE(same_race(placed, ghost()));
}

TEST_F(GhostBonesTest, AShadeWithNoChanceLeftStillShowsItsSpells) {
    // The level-1 shade as a Giant (6 - 5 = 1) of group 12 (halved to 0):
    // its recall names the spells, which a ghost always knows, without a
    // frequency.
    base.level = 1;
    base.spell_chance = 6;
    base.other_spells = oth("BLINK") | oth("SCARE");
    player->dungeon_level = 5;
    ASSERT_TRUE(fit("Ann\n1\n10\n0\n12\n"));
    ASSERT_EQ(ghost().spell_chance, 0);
    // Static, so that the lambda below can use it without a capture. Since it outlives the test
    // body, it is cleared before use in case the test is repeated in one process.
    static std::string text;
    text.clear();
    text_output_hook = [](uint8_t, const char* t) { text += t; };
    write_monster_recall(GHOST);
    // The usual output function is put back before the checks, so that later text doesn't end up
    // in this string.
    text_output_hook = wrap_text_on_screen;
    EXPECT_NE(text.find("magical, casting spells which blink-self or terrify with a mana rating of 10.  "), std::string::npos)
        << text;
    EXPECT_EQ(text.find("time in"), std::string::npos) << text;
}

}  // namespace
