// Character creation: the rolls over many seeds, the autoroller's odds, the
// background walk, the reset of a used record, and the creation screens
// driven by scripted keys.
#include "world/generate.h"
#include "player/birth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/output_fixture.h"
#include "test_support.h"
#include "core/random.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/player_files.h"
#include "state/options.h"
#include "monsters/monster_list.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "state/races.h"
#include "player/skills.h"
#include "player/stat_values.h"
#include "state/level_storage.h"

namespace {

// Checks character creation at two levels: the roll and reset functions called directly after
// seeding the generator, and the full creation screens driven by scripted keys. Both work on
// global state such as the player record, the options, the inventory and the data tables. The
// fixture saves the options and clears the load hook, while a test that swaps in small tables puts
// the old ones back itself. A race has to be set before rolling, because the rolls depend on it.
// The screen tests build on the same fixture and add a dump file, which they search for the
// expected text.
class BirthTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        set_up_message_log();
        saved_settings = player_settings;
        character_loaded = 0;
        character_ready = 0;
        quick_start_load_hook = nullptr;
    }
    void TearDown() override {
        quick_start_load_hook = nullptr;
        character_loaded = 0;
        player_settings = saved_settings;
        free_message_log();
        OutputTest::TearDown();
    }
    // The table rows are bound again after race and sex are stored. Writing player->race alone
    // would leave the rows of the previous race in use.
    static void set_race(uint8_t race, uint8_t sex = 1) {
        player->race = race;
        player->sex = sex;
        bind_player_table_rows();
    }
    player_settings_record saved_settings{};
};

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    // Text of nothing but spaces must return here, because substr with npos as its start would
    // throw.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The charts a background text was built from, read back fragment by fragment.
std::vector<int> charts_of(const std::string& text, int start) {
    std::vector<int> walk;
    size_t pos = 0;
    int chart = start;
    while (chart != 0) {
        const background_chart_entry* found = nullptr;
        for (const background_chart_entry& e : background_chart) {
            if (e.chart != chart) continue;
            std::string frag = e.text;
            // The finished background has no leading spaces, so they are taken off the first
            // fragment before comparing.
            if (pos == 0) frag = frag.substr(frag.find_first_not_of(' '));
            // The final fragment may have lost its trailing space in the finished text. For a row
            // that ends the walk, the whole remaining text is therefore also compared with the
            // trimmed fragment.
            if (text.compare(pos, frag.size(), frag) == 0 ||
                (e.next == 0 && text.compare(pos, std::string::npos, trimmed(frag)) == 0)) {
                found = &e;
                // A trimmed last fragment is longer than the text that remains, so the step is
                // capped to keep pos from passing the end.
                pos += std::min(frag.size(), text.size() - pos);
                break;
            }
        }
        if (!found) return {};
        walk.push_back(chart);
        chart = found->next;
    }
    // The walk ended, but some text belongs to no fragment, so the background was not built from
    // this chain.
    if (pos != text.size()) return {};
    return walk;
}

}  // namespace

TEST_F(BirthTest, StatRollsStayInTheirRanges) {
    for (uint32_t seed = 1; seed <= 400; seed++) {
        rng_seed_table(seed);
        // The remainder takes the seeds through the races in turn, so the 400 seeds cover each
        // race many times.
        set_race(static_cast<uint8_t>(seed % RACE_COUNT));
        roll_base_stats();
        int total = 0;
        for (int s = 0; s < STAT_COUNT; s++) {
            const int v = player->stat_rolled[s];
            ASSERT_GE(v, 8) << seed;
            ASSERT_LE(v, 17) << seed;
            // Taking off 5 gives the dice total behind a stat, from 3 for an 8 to 12 for a 17. Six
            // stats of 13 add up to 48 and pass the limits below; six of 17 would give 72 and must
            // have been rolled again.
            total += v - 5;
            EXPECT_EQ(player->stat_perm[s], v);
            EXPECT_EQ(player->stat_now[s], v);
            // The rolled value is stored without the race's bonus in the three player arrays, and
            // the bonus shows only in the adjusted copy.
            EXPECT_EQ(birth_adjusted_stats[s], adjust_stat_value(v, race_table[player->race].stat_adj[s]));
        }
        ASSERT_GE(total, 43) << seed;
        ASSERT_LE(total, 53) << seed;
    }
}

TEST_F(BirthTest, HitPointTablesFollowTheirLine) {
    for (uint8_t race = 0; race < RACE_COUNT; race++) {
        const int h = race_table[race].hit_die;
        for (uint32_t seed = 1; seed <= 60; seed++) {
            // Multiplying by 31 before adding the race keeps the seeds of different races apart,
            // so the races do not share one series of rolls.
            rng_seed_table(seed * 31 + race);
            set_race(race);
            roll_hit_point_table();
            const auto& t = player->level_hp_table;
            EXPECT_EQ(player->hit_dice_size, h);
            ASSERT_EQ(t[0], h) << int(race);
            // Both ends of the table are fixed by the hit die and only the middle is random. The
            // division comes last and drops the fraction: a die of 10 gives 990 / 4 = 247, plus 10
            // is 257.
            ASSERT_EQ(t[99], h + 99 * h / 4) << int(race);
            // Equal neighbours are refused too, so each level in this range must add at least one
            // hit point.
            for (int n = 1; n <= 98; n++) ASSERT_GT(t[n], t[n - 1]) << int(race) << " level " << n << " seed " << seed;
        }
    }
}

TEST_F(BirthTest, BodyBackgroundAndGold) {
    for (uint32_t seed = 1; seed <= 300; seed++) {
        rng_seed_table(seed);
        set_race(static_cast<uint8_t>(seed % RACE_COUNT), static_cast<uint8_t>(seed % 2));
        roll_base_stats();
        roll_body_and_background();
        roll_starting_gold();
        const race_record& r = race_table[player->race];
        EXPECT_GE(player->age, r.base_age);
        EXPECT_LE(player->age, r.base_age + r.age_mod);
        EXPECT_GE(player->social_class, 1);
        EXPECT_LE(player->social_class, 100);
        EXPECT_GE(player->gold, 75) << seed;
        EXPECT_EQ(player->gold_at_birth, player->gold);
        EXPECT_EQ(player->power, 1);
        // Three points are what a new character starts with; the quick start test expects the same
        // number whatever the old character had.
        EXPECT_EQ(player->unspent_exp, 3);
        const std::string text = player->background_text;
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.front(), ' ') << text;
        EXPECT_NE(text.back(), ' ') << text;
        // Strictly less, so that the terminating zero still fits in the buffer.
        EXPECT_LT(text.size(), static_cast<size_t>(BACKGROUND_TEXT_SIZE));
        EXPECT_FALSE(charts_of(text, background_start_chart[player->race]).empty()) << text;
        if (player->race == 0) {
            // For race 0 the fragments vary with the seed but the order of charts does not, so one
            // fixed walk holds for these seeds.
            EXPECT_EQ(charts_of(text, 1), (std::vector<int>{1, 2, 3, 50, 51, 52, 53})) << text;
        }
    }
}

TEST_F(BirthTest, GiantsWithoutHairSkipTheHairColour) {
    int bald = 0;
    // Stops after three hairless giants, or after 3000 seeds if they are too rare.
    for (uint32_t seed = 1; seed <= 3000 && bald < 3; seed++) {
        rng_seed_table(seed);
        set_race(10);
        roll_body_and_background();
        const std::string text = player->background_text;
        const std::vector<int> walk = charts_of(text, 24);
        ASSERT_FALSE(walk.empty()) << text;
        if (text.find("no hair, ") == std::string::npos) continue;
        bald++;
        // Chart 70 is missing: the row with no hair leads from 69 straight to 71.
        EXPECT_EQ(walk, (std::vector<int>{24, 67, 68, 69, 71})) << text;
    }
    // Without this check the test would pass even if no seed had produced a hairless giant.
    EXPECT_GT(bald, 0);
}

TEST_F(BirthTest, ChartsEndAtOneHundredAndNameRealCharts) {
    for (int i = 0; i < BACKGROUND_CHART_ROWS; i++) {
        const background_chart_entry& e = background_chart[i];
        // Rows of one chart stand together, so a chart ends where the next row has another number
        // or the table stops. Only that last row may have a roll of 100, which gives a roll up to
        // 100 a row to land on.
        const bool last = i + 1 == BACKGROUND_CHART_ROWS || background_chart[i + 1].chart != e.chart;
        EXPECT_EQ(last, e.roll == 100) << i;
        // A next of 0 ends the walk and needs no chart. Any other number must occur in the table,
        // or a background could not be continued.
        bool next_exists = e.next == 0;
        for (const background_chart_entry& f : background_chart) next_exists = next_exists || f.chart == e.next;
        EXPECT_TRUE(next_exists) << i;
    }
    for (uint8_t start : background_start_chart) {
        bool exists = false;
        for (const background_chart_entry& f : background_chart) exists = exists || f.chart == start;
        EXPECT_TRUE(exists) << int(start);
    }
}

TEST_F(BirthTest, TypedMinimums) {
    // The part after the slash is added to the part before it, so 18/05 is 18 + 5 = 23 and 18/50
    // is 68. Text that is no number and negative numbers give 0, a second slash leaves just the
    // first part, and nine digits are read as their first eight.
    struct row {
        const char* text;
        int value;
    } rows[] = {
        {"18/05", 23}, {"18/50", 68}, {"17", 17}, {"", 0},     {"abc", 0},   {"-5", 0},
        {"12/x", 12},  {"/5", 5},     {"3/4/5", 3}, {" 9", 9}, {"123456789", 12345678},
    };
    for (const row& r : rows) EXPECT_EQ(parse_minimum_text(r.text), r.value) << r.text;
}

TEST_F(BirthTest, AutorollerOdds) {
    set_race(0);
    uint8_t colour = 0;
    // The result is the N in "one out of every N", with -1 for a request that cannot be met. The
    // colour pointer may be null, as the calls below show.
    EXPECT_EQ(birth_odds({17, 17, 3, 3, 3, 3}, &colour), 5863);
    EXPECT_EQ(colour, 11);  // Yellow
    EXPECT_LE(birth_odds({3, 3, 3, 3, 3, 3}, &colour), 2);
    EXPECT_LE(birth_odds({0, 0, 0, 0, 0, 0}, nullptr), 2);
    // 32-bit intermediates would overflow here and report a possible request.
    EXPECT_EQ(birth_odds({17, 17, 16, 17, 3, 3}, nullptr), -1);
    EXPECT_EQ(birth_odds({18, 3, 3, 3, 3, 3}, nullptr), -1);  // a total of 13
    // Higher minimums are never more likely.
    int64_t last = 0;
    // Only the first minimum rises while the others stay put. Starting last at 0 also makes a -1
    // fail, so each of these requests must count as possible.
    for (int m = 3; m <= 17; m++) {
        const int64_t n = birth_odds({static_cast<int16_t>(m), 10, 3, 3, 3, 3}, nullptr);
        ASSERT_GE(n, last) << m;
        last = n;
    }
    // A race bonus lowers the dice needed: a Half-Troll's strength of 18/10.
    set_race(6);
    // 28 stands for 18/10, that is 18 + 10. The same value would be out of reach for a Human,
    // whose best is 17.
    EXPECT_GT(birth_odds({28, 3, 3, 3, 3, 3}, nullptr), 0);
}

TEST_F(BirthTest, FinishingSetsFoodInnAndOptions) {
    struct row {
        // Races 6 and 10 start with about twice the food of the others and with double the gorged
        // limit.
        uint8_t race;
        int32_t nourishment;
        int32_t gorged;
    } rows[] = {{6, 19999, 30000}, {10, 19999, 30000}, {0, 9999, 15000}, {2, 9999, 15000}};
    for (const row& r : rows) {
        *player = player_record{};
        set_race(r.race);
        // The ten options are switched on first, so that finding them at 0 afterwards proves they
        // were cleared.
        for (int n = 90; n <= 99; n++) player_settings.options[n] = 1;
        player->score_flags = 0xff;
        player->lives = 3;
        finish_new_character();
        EXPECT_EQ(player->nourishment, r.nourishment) << int(r.race);
        EXPECT_EQ(player->food_levels[0], r.gorged) << int(r.race);
        EXPECT_GE(player->inn, 1);
        EXPECT_LE(player->inn, 10);
        EXPECT_EQ(player->score_flags, 0);
        EXPECT_EQ(player->lives, 0);
        for (int n = 90; n <= 99; n++) EXPECT_EQ(player_settings.options[n], 0) << n;
    }
    player->inn = 7;  // a chosen inn stays
    finish_new_character();
    EXPECT_EQ(player->inn, 7);
}

TEST_F(BirthTest, ResetClearsAUsedCharacterAndLevel) {
    // Small tables in place of the data files.
    const size_limits_record saved_limits = size_limits;
    std::vector<artifact_record> artifacts(4);
    std::vector<quest_record> quests(3);
    std::vector<object_kind> kinds(3);
    std::vector<monster_kind> races(4);
    artifact_record* old_artifacts = artifact_list;
    quest_record* old_quests = quest_list;
    object_kind* old_kinds = object_kind_list;
    monster_kind* old_races = monster_kind_list;
    // These limits must match the sizes of the vectors above, or a loop that runs up to them would
    // read past the end.
    size_limits.artifacts = 4;
    size_limits.quests = 3;
    size_limits.object_kinds = 3;
    size_limits.monster_races = 4;
    size_limits.monsters = 8;
    size_limits.objects = 8;
    artifact_list = artifacts.data();
    quest_list = quests.data();
    object_kind_list = kinds.data();
    monster_kind_list = races.data();
    allocate_level_storage();
    allocate_monster_lists();

    constexpr uint32_t unique = monster_flag(monster_gen_flag_names, "UNIQUE");
    artifacts[2].created = 1;
    quests[0] = quest_record{};
    quests[0].kind = QUEST_KIND_FIXED;
    // A fixed quest keeps its kind and takes its level back from the reward level, so 0 must
    // become 40. The inn quest in the next slot must be wiped completely.
    quests[0].reward_level = 40;
    quests[0].level = 0;
    quests[0].killed = 5;
    quests[1].kind = QUEST_KIND_INN;
    quests[1].level = 12;
    quests[1].race = 3;
    quests[1].to_kill = 9;
    quests[1].killed = 2;
    quests[1].reward_kind = 1;
    kinds[1].memory = 0x11;
    kinds[2].memory = 0x01;
    races[1].gen_flags = unique;
    // A limit of 0 means that no more of this race can appear. The reset must bring a unique back
    // to 1 and an ordinary race to 100, whatever was stored.
    races[1].population_limit = 0;  // a dead unique
    races[2].population = 4;
    races[2].population_limit = 7;
    monster_memory_list[2].kills = 12;
    monster_memory_list[2].sightings = 30;
    inventory[5].k_idx = 1;
    inventory[40].k_idx = 2;
    player->gold = 500;
    player->pos_y = 3;
    player->pos_x = 4;
    // The index lies at the player's own position, set just above, and the full reset must clear
    // it along with the rest of the level.
    cave_monster_index[3][4] = -1;
    cave_info[10][100] = 0x55;
    scent_map[87][153] = 9;
    theft_alert = 3;
    flavor_seed = 12345;
    town_seed = 54321;

    // A loaded savefile keeps what the player learnt, only the kills go.
    character_loaded = 1;
    reset_player_record(false);
    EXPECT_EQ(monster_memory_list[2].kills, 0);
    EXPECT_EQ(monster_memory_list[2].sightings, 30);
    EXPECT_EQ(cave_info[10][100], 0x55);  // the level stays without also_level
    EXPECT_EQ(flavor_seed, 12345u);

    // The first reset already cleared the kills, so they are set again to show that the second one
    // clears them together with the sightings.
    monster_memory_list[2].kills = 12;
    character_loaded = 0;
    player->pos_y = 3;
    player->pos_x = 4;
    rng_seed_table(99);
    reset_player_record(true);
    EXPECT_EQ(player->gold, 0);
    EXPECT_EQ(player->luck, 100);
    EXPECT_EQ(player->character_mode, CHARACTER_MODE_NORMAL);
    EXPECT_EQ(inventory[5].k_idx, 0);
    EXPECT_EQ(inventory[40].k_idx, 0);
    EXPECT_EQ(artifacts[2].created, 0);
    EXPECT_EQ(quests[0].kind, QUEST_KIND_FIXED);
    EXPECT_EQ(quests[0].level, 40);
    EXPECT_EQ(quests[0].killed, 0);
    EXPECT_EQ(quests[1].kind, 0);
    EXPECT_EQ(quests[1].level, 0);
    EXPECT_EQ(quests[1].race, 0);
    EXPECT_EQ(quests[1].to_kill, 0);
    EXPECT_EQ(quests[1].killed, 0);
    EXPECT_EQ(quests[1].reward_kind, 0);
    EXPECT_EQ(kinds[1].memory, 0);
    EXPECT_EQ(kinds[2].memory, 0);
    EXPECT_EQ(races[1].population_limit, 1);
    EXPECT_EQ(races[2].population_limit, 100);
    EXPECT_EQ(races[2].population, 0);
    EXPECT_EQ(monster_memory_list[2].kills, 0);
    EXPECT_EQ(monster_memory_list[2].sightings, 0);
    EXPECT_EQ(theft_alert, 0);
    EXPECT_EQ(cave_monster_index[3][4], 0);
    EXPECT_EQ(cave_info[10][100], 0);
    EXPECT_EQ(scent_map[87][153], 0);
    EXPECT_NE(flavor_seed, 12345u);
    // The bound is 2 to the power of 28, so both new seeds lie between 0 and 268435455.
    EXPECT_LT(flavor_seed, 268435456u);
    EXPECT_NE(town_seed, 54321u);
    EXPECT_LT(town_seed, 268435456u);
    EXPECT_EQ(monster_list_size, 1);
    EXPECT_EQ(monster_count, 0);

    // The storage is released while the small limits are still in force, and the old pointers
    // return before the vectors are destroyed. The checks above use EXPECT, not ASSERT, because an
    // early return would leave the globals pointing at freed memory.
    free_monster_lists();
    free_level_storage();
    artifact_list = old_artifacts;
    quest_list = old_quests;
    object_kind_list = old_kinds;
    monster_kind_list = old_races;
    size_limits = saved_limits;
}

namespace {

// The previous character as the quick start would find it in its savefile.
player_record loaded_character{};
// Counts the calls of the loader below, so a test can tell that the savefile was read exactly
// once.
int quick_loads = 0;
// Stands in for reading a savefile. It replaces the whole player record, as a real load would, so
// a test must fill loaded_character first.
bool load_previous_character() {
    quick_loads++;
    *player = loaded_character;
    flavor_seed = 777;  // the loaded game's own seed
    return true;
}

class BirthScreenTest : public BirthTest {
protected:
    void SetUp() override {
        BirthTest::SetUp();
        screen_file = test_temp_dir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        // The file is named after the test, so dumps of an earlier run are removed before the new
        // path is set.
        std::remove(screen_file.c_str());
        headless_set_screen_file(screen_file, false);
        // Manual rolling is the starting point here; a test that wants the autoroller switches it
        // on before loading its keys.
        set_option(option_id::birth_autoroll, false);
        player_settings.full_name[0] = '\0';
    }
    void TearDown() override {
        headless_set_screen_file("", false);
        BirthTest::TearDown();
    }
    // Reads the file anew on each call and returns everything dumped since it was last removed. A
    // missing file gives an empty string, so a search for expected text then fails instead of
    // crashing.
    std::string dumps() const {
        std::FILE* f = std::fopen(screen_file.c_str(), "r");
        std::string s;
        if (!f) return s;
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
        return s;
    }
    std::string screen_file;
};

bool logged(const std::string& text) {
    for (int age = 0; age < logged_message_count(); age++)
        if (text == logged_message_text(age)) return true;
    return false;
}

}  // namespace

TEST_F(BirthScreenTest, ChoicesIllegalKeysAndGoingBack) {
    // c is no gender, z no race; Escape goes back to the gender stage.
    load_keys("{dump}cb{dump}z\\ea{dump}a\\rZed Q. Tester\\rx");
    ASSERT_TRUE(run_birth_screens());
    EXPECT_EQ(player->sex, 0);
    EXPECT_EQ(player->race, 0);
    EXPECT_STREQ(player_settings.full_name, "Zed Q. Tester");
    EXPECT_TRUE(logged("========= Zed Q. Tester the Human is born ==========="));
    EXPECT_EQ(player->title_group, 0);
    EXPECT_EQ(player->nourishment, 9999);
    EXPECT_EQ(player->hp_now, player->hp_max);

    const std::string screens = dumps();
    EXPECT_NE(screens.find("Create a Quelmire Character"), std::string::npos);
    EXPECT_NE(screens.find("a) Female      b) Male"), std::string::npos);
    EXPECT_NE(screens.find("a-b) Choose a gender  *) Choose at random"), std::string::npos);
    EXPECT_NE(screens.find("a-k) Choose a race    *) Choose at random"), std::string::npos);
    EXPECT_NE(screens.find("k) Giant"), std::string::npos);
    EXPECT_NE(screens.find("nadan"), std::string::npos);
    EXPECT_EQ(screens.find("['u]"), std::string::npos);  // the escape is drawn as its letter
    EXPECT_NE(screens.find("-Using manual rolling."), std::string::npos);
    EXPECT_EQ(screens.find("Quick-start"), std::string::npos);
}

TEST_F(BirthScreenTest, OptionPageAndLoadingAnother) {
    // On the option page, six 2 keys before the y reach the autoroller, while a single 2 in the
    // next script reaches the Ironman choice. L and l both leave the screens with a false result.
    load_keys("=222222y\\e{dump}L");
    EXPECT_FALSE(run_birth_screens());
    EXPECT_TRUE(option_on(option_id::birth_autoroll));
    EXPECT_NE(dumps().find("-Using the autoroller."), std::string::npos);

    // An Ironman choice is shown and survives a restart.
    std::remove(screen_file.c_str());
    load_keys("=2y\\eS{dump}l");
    // S starts creation over before the dump is taken, so the Ironman text seen below comes from
    // the restarted screen.
    EXPECT_FALSE(run_birth_screens());
    EXPECT_EQ(player->character_mode, CHARACTER_MODE_IRONMAN);
    EXPECT_NE(dumps().find("Type   : Ironman"), std::string::npos);
    EXPECT_NE(dumps().find("-No return until victorious."), std::string::npos);
}

TEST_F(BirthScreenTest, MinimumsAndTheAutoroller) {
    set_option(option_id::birth_autoroll, true);
    // 18 is above a Human's 17 and is asked again; Escape means 3.
    load_keys("ba18\\r17\\r\\e\\e\\e\\e\\e{dump}y\\r\\rx");
    ASSERT_TRUE(run_birth_screens());
    EXPECT_EQ(birth_minimums, (std::array<int16_t, STAT_COUNT>{17, 3, 3, 3, 3, 3}));
    EXPECT_EQ(player->stat_rolled[STAT_STR], 17);
    EXPECT_GT(birth_rolls, 0);
    // The number of rolls needed is kept in the player record as well as in the counter.
    EXPECT_EQ(player->birth_roll_count, birth_rolls);
    const std::string screens = dumps();
    EXPECT_NE(screens.find("Strength     : (Max of 17):"), std::string::npos);
    EXPECT_NE(screens.find("adventurers will meet your criteria."), std::string::npos);
}

TEST_F(BirthScreenTest, ImpossibleMinimumsAreAskedAgain) {
    set_option(option_id::birth_autoroll, true);
    // Three stats at a Human's best are too rare to ask for.
    load_keys("ba17\\r17\\r17\\r\\e\\e\\e{dump}\\e\\e\\e\\e\\e\\e{dump}y\\r\\rx");
    ASSERT_TRUE(run_birth_screens());
    EXPECT_EQ(birth_minimums, (std::array<int16_t, STAT_COUNT>{3, 3, 3, 3, 3, 3}));
    const std::string screens = dumps();
    EXPECT_NE(screens.find("You ask for the impossible!"), std::string::npos);
    EXPECT_NE(screens.find("Most adventurers will meet your criteria."), std::string::npos);
}

TEST_F(BirthScreenTest, QuickStartKeepsThePreviousCharacter) {
    loaded_character = player_record{};
    loaded_character.sex = 0;
    loaded_character.race = 3;
    loaded_character.hit_dice_size = 8;
    loaded_character.age = 77;
    loaded_character.height = 44;
    loaded_character.weight = 81;
    loaded_character.social_class = 42;
    loaded_character.gold_at_birth = 321;
    loaded_character.gold = 99999;
    loaded_character.birth_roll_count = 55;
    // The rolled stats differ from the permanent ones below, so the test can see which set the new
    // character is built from.
    loaded_character.stat_rolled = {10, 11, 12, 13, 14, 15};
    loaded_character.stat_perm = {18, 18, 18, 18, 18, 18};
    loaded_character.unspent_exp = 50000;
    loaded_character.skills[SKILL_THROWING] = {40, 40, 0};
    std::strcpy(loaded_character.background_text, "A gnome of note.");
    // Entry i holds 8 + i, so entry 50 must come back as 58.
    for (int i = 0; i < POWER_LEVEL_COUNT; i++) loaded_character.level_hp_table[i] = static_cast<int16_t>(8 + i);
    quick_start_load_hook = load_previous_character;
    quick_loads = 0;
    character_loaded = 1;

    // The star takes the quick start, which is offered at once because character_loaded is 1. No
    // gender or race key follows; both come from the old record.
    load_keys("{dump}* \\rBo\\rx");
    ASSERT_TRUE(run_birth_screens());
    EXPECT_EQ(quick_loads, 1);
    EXPECT_EQ(player->sex, 0);
    EXPECT_EQ(player->race, 3);
    EXPECT_EQ(player->age, 77);
    EXPECT_EQ(player->height, 44);
    EXPECT_EQ(player->weight, 81);
    EXPECT_EQ(player->social_class, 42);
    EXPECT_EQ(player->birth_roll_count, 55);
    EXPECT_STREQ(player->background_text, "A gnome of note.");
    EXPECT_EQ(player->level_hp_table[50], 58);
    EXPECT_EQ(player->stat_rolled, loaded_character.stat_rolled);  // no reroll
    EXPECT_EQ(player->stat_perm, loaded_character.stat_rolled);
    EXPECT_EQ(player->stat_now, loaded_character.stat_rolled);
    for (int s = 0; s < STAT_COUNT; s++)
        EXPECT_EQ(player->stat_effective[s], adjust_stat_value(loaded_character.stat_rolled[s], race_table[3].stat_adj[s]));
    // The starting gold returns, not the 99999 the old character held at the end. Experience,
    // level and skills also begin again.
    EXPECT_EQ(player->gold, 321);
    EXPECT_EQ(player->unspent_exp, 3);
    EXPECT_EQ(player->power, 1);
    EXPECT_EQ(player->skills[SKILL_THROWING].max, 0);
    // The loader brought in the old game's seed, and a new game must not keep it, or its flavours
    // would match the previous one.
    EXPECT_NE(flavor_seed, 777u);
    EXPECT_NE(dumps().find("*) Quick-start based on previous character"), std::string::npos);
    // The blanks after the prompt show that the random choice is not offered here, since the star
    // already means quick start.
    EXPECT_NE(dumps().find("a-b) Choose a gender                             "), std::string::npos);

    // 'r' leaves the quick mode and rolls afresh, by hand.
    set_option(option_id::birth_autoroll, true);
    load_keys("*r\\r\\rx");
    ASSERT_TRUE(run_birth_screens());
    // The autoroller was switched on just before, so this shows that rerolling from the quick
    // start turns it off.
    EXPECT_FALSE(option_on(option_id::birth_autoroll));
    EXPECT_NE(player->stat_rolled, loaded_character.stat_rolled);
    EXPECT_NE(std::string(player->background_text), "A gnome of note.");

    // Without a loader the quick start fails and creation starts over.
    quick_start_load_hook = nullptr;
    // The star fails without a loader, so the two b keys are read by a fresh start as Male and the
    // second race.
    load_keys("*bb\\r\\rx");
    ASSERT_TRUE(run_birth_screens());
    EXPECT_EQ(player->sex, 1);
    EXPECT_EQ(player->race, 1);
}

TEST_F(BirthScreenTest, EscapeOffersTheQuickStartAgainAfterAnyCharacter) {
    // A character made in this run (none loaded): no offer at first, but
    // Escape at the gender stage offers it, and '*' then reads the savefile.
    loaded_character = player_record{};
    loaded_character.race = 4;
    loaded_character.hit_dice_size = 9;
    loaded_character.stat_rolled = {12, 12, 12, 12, 12, 12};
    quick_start_load_hook = load_previous_character;
    quick_loads = 0;
    character_loaded = 0;
    character_ready = 1;
    load_keys("{dump}\\e{dump}* \\rBo\\rx");
    ASSERT_TRUE(run_birth_screens());
    EXPECT_EQ(quick_loads, 1);
    EXPECT_EQ(player->race, 4);
    const std::string all = dumps();
    const std::string rule(80, '-');
    const size_t first_end = all.find(rule);
    // ASSERT stops the test here, because the substr calls below need a real position.
    ASSERT_NE(first_end, std::string::npos) << all;
    // The first part ends before the first rule and the second holds everything after it, so the
    // offer must be missing from one and present in the other.
    const std::string d[2] = {all.substr(0, first_end), all.substr(first_end)};
    EXPECT_EQ(d[0].find("Quick-start"), std::string::npos) << d[0];
    EXPECT_NE(d[1].find("*) Quick-start based on previous character"), std::string::npos) << d[1];
}

TEST_F(BirthScreenTest, AutorollerGivesUpAfterAMillionRolls) {
    set_race(0);
    rng_seed_table(5);
    birth_minimums.fill(118);  // 18/100: no Human roll reaches it
    // run_autoroller is called without the screens that come before it, so the minimums, the
    // success counts and the roll counter are set by hand.
    birth_stat_successes.fill(0);
    birth_rolls = 0;
    run_autoroller();
    // The loop must end by itself at one million rolls, since no roll can meet these minimums.
    EXPECT_EQ(birth_rolls, 1000000);
    EXPECT_EQ(birth_stat_successes, (std::array<int32_t, STAT_COUNT>{}));
    EXPECT_EQ(row_text(10).substr(55), "Round:    1000000");
    // The minimum is shown in the 18/xx form, and a stat that never succeeded reads NONE in place
    // of a rate.
    EXPECT_EQ(row_text(3).substr(42, 19), "Str: 18/100  (NONE)");
}

TEST_F(BirthTest, TheKitGoesIntoThePack) {
    const size_limits_record saved_limits = size_limits;
    object_kind* old_kinds = object_kind_list;
    std::vector<object_kind> kinds(3);
    kinds[1].tval = 80;
    kinds[1].sval = 32;
    kinds[1].weight = 5;
    kinds[2].tval = 39;
    kinds[2].sval = 0;
    kinds[2].weight = 30;
    size_limits.object_kinds = 3;
    object_kind_list = kinds.data();
    for (object_entry& o : inventory) clear_object_entry(&o);
    set_race(0);

    // The kit depends on finding kinds by type and sub-type. If the lookup misses the small table,
    // the character is not finished, but the code still goes on to restore the globals.
    const bool lookup_ready = kind_index_of(80, 32) == 1;
    EXPECT_TRUE(lookup_ready) << "the kind lookup by type and sub-type misses the fixture";
    if (lookup_ready) {
        rng_seed_table(3);
        finish_new_character();
    }
    // Restored before the checks below, because the table pointer must not outlive the local
    // vector.
    object_kind_list = old_kinds;
    size_limits = saved_limits;
    if (!lookup_ready) return;

    EXPECT_EQ(player->pack_count, 2);
    const object_entry& food = inventory[0];
    const object_entry& light = inventory[1];
    EXPECT_EQ(food.tval, 80);
    EXPECT_EQ(light.tval, 39);
    EXPECT_GE(food.quantity, 3);
    EXPECT_LE(food.quantity, 7);
    EXPECT_GE(light.quantity, 3);
    EXPECT_LE(light.quantity, 7);
    // Together with the range below this leaves four possible values: 2000, 2500, 3000 and 3500.
    EXPECT_EQ(light.pval1 % 500, 0);
    EXPECT_GE(light.pval1, 2000);
    EXPECT_LE(light.pval1, 3500);
    EXPECT_TRUE(object_is_known(food));
    EXPECT_TRUE(object_is_known(light));
    // The inventory is global, so the kit is removed again for the tests that follow.
    for (object_entry& o : inventory) clear_object_entry(&o);
}

TEST_F(BirthTest, OptionSummaryLines) {
    auto summary = []() {
        std::string s;
        // Reads six rows from column 50 on and ends each with a bar, so an empty row leaves a bare
        // bar. The start is capped at the row's length because substr throws beyond it.
        for (int row = 19; row <= 24; row++) s += row_text(row).substr(std::min<size_t>(50, row_text(row).size())) + "|";
        return s;
    };
    set_option(option_id::birth_autoroll, false);
    player->character_mode = CHARACTER_MODE_NORMAL;
    show_birth_option_summary();
    EXPECT_EQ(summary(), "        Birth Options:|-The standard game.|-Using manual rolling.||||");
    EXPECT_EQ(row_text(3).substr(10), "Normal");

    set_option(option_id::birth_autoroll, true);
    set_option(option_id::birth_no_stores, true);
    set_option(option_id::birth_no_artifacts, true);
    set_option(option_id::birth_no_return_stair, true);
    set_option(option_id::birth_smart_cheat, true);
    show_birth_option_summary();
    // The heading leaves room for five lines. The cheat-learn option is on but does not appear,
    // because the stairs line takes the last row.
    EXPECT_EQ(summary(),
              "        Birth Options:|-The standard game.|-Using the autoroller.|-Cannot use stores.|-No "
              "artifacts.|-No stairs back.|");
    // Ironman has no stairs back anyway; the line goes and the rest moves up.
    player->character_mode = CHARACTER_MODE_IRONMAN;
    show_birth_option_summary();
    EXPECT_EQ(summary(),
              "        Birth Options:|-No return until victorious.|-Using the autoroller.|-Cannot use "
              "stores.|-No artifacts.|-Monsters cheat-learn.|");
    EXPECT_EQ(row_text(3).substr(10), "Ironman");
}

TEST_F(BirthScreenTest, MinimumScreenOfARaceAboveEighteen) {
    set_option(option_id::birth_autoroll, true);
    // The letter g is the seventh race, index 6. The six Escapes ask for nothing, so the dump
    // shows the limits with the easiest request.
    load_keys("bg\\e\\e\\e\\e\\e\\e{dump}y\\r\\rx");  // a Half-Troll
    ASSERT_TRUE(run_birth_screens());
    const std::string screen = dumps();
    // The limit is a Human's best of 17 after the race's adjustment: strength and constitution
    // rise to 18/30, while intelligence falls to 13.
    EXPECT_NE(screen.find("Strength     : (Max of 18/30):"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Intelligence : (Max of 13):"), std::string::npos);
    EXPECT_NE(screen.find("Constitution : (Max of 18/30):"), std::string::npos);
    EXPECT_NE(screen.find("beyond what any half-"), std::string::npos) << screen;  // lower case in the text
    EXPECT_NE(screen.find("Race   : Half-Troll"), std::string::npos);
    EXPECT_NE(screen.find("Most adventurers will meet your criteria."), std::string::npos);
    EXPECT_EQ(player->nourishment, 19999);
}
