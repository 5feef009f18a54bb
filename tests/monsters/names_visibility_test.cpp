// Monster names in messages, perception by sight, light, infravision,
// telepathy and noticing, learning race flags, and arriving on traps.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "monster_fixture.h"
#include "monsters/monster_names.h"
#include "monsters/visibility.h"
#include "world/grids.h"
#include "state/level_storage.h"

using namespace monster_test_flags;

namespace {

constexpr uint32_t IS_LIT = monster_flag(monster_behaviour_flag_names, "IS_LIT");

enum fixture_race : int {
    ORC = 1,
    GRIM = 2,      // unique, male
    WITCH = 3,     // female
    EAGLE = 4,     // begins with a vowel
    GHOST = 5,
    SNAKE = 6,     // cold-blooded
    SHADE = 7,     // invisible
    MIND = 8,      // weird mind
    GOLEM = 9,     // empty mind
    BEAR = 10,     // animal
    LURKER = 11,   // mimic
    GLOWER = 12,   // lit
    CULTIST = 13,  // evil
    SCOUT = 14,    // noticeable
    LONG = 15,
    TOWN = 16,
};

class VisibilityTest : public monster_test {
protected:
    void SetUp() override {
        monster_test::SetUp();
        race(ORC, "cave orc", 'o', 5);
        race(GRIM, "Grim", 'p', 5, UNIQUE | MALE);
        race(WITCH, "hedge witch", 'p', 5, FEMALE);
        race(EAGLE, "eagle", 'B', 5);
        race(GHOST, "wraith of a fallen hero", 'G', 5).behaviour_flags = PLAYER_GHOST;
        race(SNAKE, "grass snake", 'J', 1).behaviour_flags = COLD_BLOOD;
        race(SHADE, "shade", 'G', 5).behaviour_flags = INVISIBLE;
        race(MIND, "mind flayer", 'h', 5).behaviour_flags = WEIRD_MIND | SMART;
        race(GOLEM, "clay golem", 'g', 5).behaviour_flags = EMPTY_MIND;
        race(BEAR, "cave bear", 'q', 0).kind_flags = ANIMAL;
        race(LURKER, "lurker", '.', 5, CHAR_MIMIC);
        race(LURKER + 20, "chest mimic", '~', 5, CHAR_MIMIC);
        race(GLOWER, "glowing sprite", 'I', 5).behaviour_flags = IS_LIT;
        race(CULTIST, "dark cultist", 'p', 5).kind_flags = EVIL;
        race(SCOUT, "watchful scout", 'p', 0).noticeability = 50;
        race(LONG, "enormous and extremely long-named beast", 'X', 5);
        race(TOWN, "village idiot", 't', 0);
        finish_races();
        // A dark corridor and a wide dark hall; the player at the west end.
        ASSERT_TRUE(make_level_from_picture({
            "##################################",
            "#@...............................#",
            "#................................#",
            "#................................#",
            "##################################",
        }));
        player->infravision = 0;
        player->light_radius = 1;
    }

    // Marks the grid as in view (and lit when asked), as the view would.
    static void mark(int y, int x, bool lit) {
        cave_info[y][x] |= cave_flags.in_view;
        if (lit) cave_info[y][x] |= cave_flags.seen;
    }

    int visible_after_refresh(int m) {
        refresh_monster_visibility(m, true);
        return monster_list[m].visibility;
    }

    std::string name(int m, int mode, size_t size = 80) {
        std::vector<char> buffer(size);
        format_monster_name(buffer.data(), size, monster_list[m], mode);
        return buffer.data();
    }
};

TEST_F(VisibilityTest, NamesByModeGenderAndSight) {
    const int grim = put(GRIM, 1, 5);
    const int witch = put(WITCH, 1, 6);
    const int orc = put(ORC, 1, 7);
    const int eagle = put(EAGLE, 1, 8);
    const int ghost = put(GHOST, 1, 9);
    copy_bounded(ghost_name, "Aldric", sizeof ghost_name);
    struct row {
        int monster;
        bool seen;
        int mode;
        const char* expected;
    };
    const row rows[] = {
        {grim, false, 0x10, "he"},          {grim, false, 0x14, "someone"},
        {grim, false, 0x12, "his"},         {grim, false, 0x00, "it"},
        {grim, false, 0x11, "him"},         {grim, false, 0x16, "someone's"},
        {witch, false, 0x13, "herself"},    {orc, false, 0x04, "something"},
        {grim, true, 0x02, "Grim's"},       {grim, true, 0x00, "Grim"},
        {grim, true, 0x03, "himself"},      {witch, true, 0x20, "she"},
        {witch, true, 0x22, "her"},         {orc, true, 0x00, "the cave orc"},
        {orc, true, 0x08, "a cave orc"},    {eagle, true, 0x08, "an eagle"},
        {eagle, true, 0x0a, "an eagle's"},  {ghost, true, 0x00, "Aldric, the wraith of a fallen hero"},
        {grim, false, 0x80, "Grim"},        {orc, false, 0x88, "a cave orc"},
    };
    for (const row& r : rows) {
        monster_list[r.monster].visibility = r.seen ? 2 : 0;
        EXPECT_EQ(name(r.monster, r.mode), r.expected) << "mode " << r.mode;
    }

    // A disguised mimic counts as unseen; 0x80 names it anyway.
    monster_list[orc].visibility = 2;
    monster_list[orc].status |= monster_status.disguised;
    EXPECT_EQ(name(orc, 0), "it");
    EXPECT_EQ(name(orc, 0xc8), "a cave orc");
    monster_list[orc].status = 0;

    // Hallucinating changes only the forms that ask for it.
    player->counter_hallucinating = 10;
    monster_list[grim].visibility = 2;
    EXPECT_EQ(name(grim, 0x40), "something weird");
    EXPECT_EQ(name(grim, 0x00), "Grim");
    monster_list[grim].visibility = 0;
    EXPECT_EQ(name(grim, 0x50), "it") << "pronouns turn neuter";
    EXPECT_EQ(name(grim, 0x10), "he");
    player->counter_hallucinating = 0;

    // Off the map panel.
    monster_list[orc].visibility = 2;
    map_view_rows = 10;
    map_view_cols = 6;
    EXPECT_EQ(name(orc, 0), "the cave orc (offscreen)");
    EXPECT_EQ(name(orc, 0x80), "the cave orc");
    player->map_panel_left = 4;
    EXPECT_EQ(name(orc, 0), "the cave orc");

    // Long names are cut to the buffer.
    const int big = put(LONG, 2, 5);
    monster_list[big].visibility = 2;
    const std::string cut = name(big, 0x02, 16);
    EXPECT_EQ(cut, "the enormous an");
    EXPECT_EQ(name(ghost, 0, 16).size(), 15u);
    // A ghost name that fills its field is still read only within it.
    std::memset(ghost_name, 'Z', sizeof ghost_name);
    monster_list[ghost].visibility = 2;
    EXPECT_EQ(name(ghost, 0), "ZZZZZZZZZZZZZZZZ, the wraith of a fallen hero");
}

TEST_F(VisibilityTest, LightAndTheEdgeOfIt) {
    const int near = put(ORC, 1, 3);  // distance 2: one past the light radius
    const int far = put(ORC, 1, 4);   // distance 3
    mark(1, 3, false);
    mark(1, 4, false);
    EXPECT_EQ(visible_after_refresh(near), 1);
    EXPECT_EQ(visible_after_refresh(far), 0);
    EXPECT_FALSE(monster_list[near].status & monster_status.in_view) << "sensed, not seen";
    mark(1, 4, true);
    EXPECT_EQ(visible_after_refresh(far), 2);
    EXPECT_TRUE(monster_list[far].status & monster_status.in_view);

    // An invisible monster in the light: only with see invisible, and the player learns why.
    const int shade = put(SHADE, 1, 5);
    mark(1, 5, true);
    EXPECT_EQ(visible_after_refresh(shade), 0);
    player->sees_invisible = 1;
    EXPECT_EQ(visible_after_refresh(shade), 2);
    EXPECT_TRUE(monster_memory_list[SHADE].known_behaviour_flags & INVISIBLE);
    // Blind, nothing is seen directly.
    player->counter_blind = 5;
    EXPECT_EQ(visible_after_refresh(far), 0);
    EXPECT_EQ(visible_after_refresh(shade), 0);
}

TEST_F(VisibilityTest, InfravisionSeesOnlyWarmBlood) {
    player->infravision = 4;  // fully within (4 + 1) / 2 = 2
    struct row {
        int race;
        int x;  // distance x - 1
        int expected;
    };
    const row rows[] = {
        {ORC, 3, 2}, {ORC, 4, 1}, {ORC, 5, 1}, {ORC, 6, 0}, {SNAKE, 3, 0}, {SNAKE, 5, 0},
    };
    player->light_radius = -1;  // no light at all
    for (const row& r : rows) {
        clear_monster_list();
        const int m = put(r.race, 1, r.x);
        mark(1, r.x, false);
        EXPECT_EQ(visible_after_refresh(m), r.expected) << r.race << " at distance " << r.x - 1;
    }
    EXPECT_FALSE(monster_memory_list[SNAKE].known_behaviour_flags & COLD_BLOOD) << "unseen, nothing learned";
}

TEST_F(VisibilityTest, TelepathyAndAwarenessOfEvil) {
    player->has_telepathy = 1;
    const int orc = put(ORC, 2, 15);
    const int golem = put(GOLEM, 2, 16);
    const int far = put(ORC, 2, 25);  // beyond 20 grids
    EXPECT_EQ(visible_after_refresh(orc), 2);
    EXPECT_EQ(visible_after_refresh(golem), 0);
    EXPECT_TRUE(monster_memory_list[GOLEM].known_behaviour_flags & EMPTY_MIND);
    EXPECT_EQ(visible_after_refresh(far), 0);
    player->counter_confused = 3;
    EXPECT_EQ(visible_after_refresh(orc), 1) << "a confused mind senses only dimly";
    player->counter_confused = 0;
    player->has_telepathy = 0;
    EXPECT_EQ(visible_after_refresh(orc), 0);

    const int cultist = put(CULTIST, 3, 10);
    EXPECT_EQ(visible_after_refresh(cultist), 0);
    player->counter_evil_awareness = 5;
    EXPECT_EQ(visible_after_refresh(cultist), 2);
    EXPECT_EQ(visible_after_refresh(orc), 0);
}

// A weird mind shows in one player turn of ten, fixed by notice_roll_base
// plus the monster's index, however often it is refreshed.
TEST_F(VisibilityTest, WeirdMindsAreSensedByTheTurnsNumber) {
    player->has_telepathy = 1;
    const int m = put(MIND, 2, 12);
    ASSERT_EQ(m, 1);
    int sensed = 0;
    for (int base = 0; base < 40; base++) {
        notice_roll_base = static_cast<uint16_t>(base);
        const int expected = (base + m) % 10 == 0 ? 2 : 0;
        for (int again = 0; again < 3; again++) EXPECT_EQ(visible_after_refresh(m), expected) << base;
        sensed += expected != 0;
    }
    EXPECT_EQ(sensed, 4);
    EXPECT_TRUE(monster_memory_list[MIND].known_behaviour_flags & WEIRD_MIND);
    EXPECT_TRUE(monster_memory_list[MIND].known_behaviour_flags & SMART);
}

// The kinship test reads "K >= 70 or N mod (72 - K) <= 1" and "K = 100 or
// N mod (102 - K) <= 1" from the left, so no K divides by zero.
TEST_F(VisibilityTest, KinshipNoticesAnimalsForEveryLoreLevel) {
    // An adjacent level-0 animal: E = K * K - 100, above 2000 from K = 46,
    // above 7000 from K = 85.
    struct row {
        int lore;
        int n;
        int expected;
    };
    const row rows[] = {
        {0, 1, 0},   {45, 1, 0},  {46, 1, 1},  {69, 1, 1},  {84, 1, 1},  {85, 1, 2},  {100, 1, 2},
        {46, 2, 0},  {69, 2, 0},  {70, 2, 1},  {71, 2, 1},  {72, 2, 1},  {85, 2, 1},  {99, 2, 1},
        {100, 2, 2},
    };
    for (const row& r : rows) {
        clear_monster_list();
        set_skill(SKILL_NATURE_LORE, r.lore);
        const int m = put(BEAR, 1, 2);
        notice_roll_base = static_cast<uint16_t>(r.n - m);
        monster_list[m].visibility = 0;
        EXPECT_EQ(visible_after_refresh(m), r.expected) << "lore " << r.lore << ", N " << r.n;
    }
}

// Noticing by score: an adjacent, awake scout with noticeability 50 and a
// player without skills scores 36, noticed when N mod 21 + 25 <= 36.
TEST_F(VisibilityTest, NoticingIsFixedByTheTurnsNumber) {
    const int m = put(SCOUT, 1, 2);
    monster_list[m].status |= monster_status.aware;
    for (int base = 0; base < 42; base++) {
        notice_roll_base = static_cast<uint16_t>(base);
        monster_list[m].visibility = 0;
        const int expected = static_cast<int>((base + m) % 21) + 25 <= 36 ? 1 : 0;
        EXPECT_EQ(visible_after_refresh(m), expected) << base;
        // Once perceived, later refreshes keep it.
        if (expected) {
            EXPECT_EQ(visible_after_refresh(m), 1);
        }
    }
    // The player's own state blocks noticing.
    monster_list[m].visibility = 0;
    notice_roll_base = 0;  // N = 1: noticed
    player->counter_berserk = 5;
    EXPECT_EQ(visible_after_refresh(m), 0);
}

TEST_F(VisibilityTest, SightingsCountOnlyTrueSightings) {
    mark(1, 4, true);
    const int orc = put(ORC, 1, 4);
    EXPECT_EQ(monster_memory_list[ORC].sightings, 1) << "placing refreshes it";
    refresh_monster_visibility(orc, true);
    EXPECT_EQ(monster_memory_list[ORC].sightings, 1) << "still visible: no second sighting";
    mark(1, 6, true);
    const int lurker = put(LURKER + 20, 1, 6, monster_status.disguised);
    EXPECT_EQ(monster_list[lurker].visibility, 2);
    EXPECT_EQ(monster_memory_list[LURKER + 20].sightings, 0) << "a disguised mimic is no sighting";
    monster_memory_list[ORC].sightings = INT16_MAX;
    cave_info[1][4] &= static_cast<uint16_t>(~cave_flags.seen);
    player->light_radius = 0;
    refresh_monster_visibility(orc, true);
    cave_info[1][4] |= cave_flags.seen;
    refresh_monster_visibility(orc, true);
    EXPECT_EQ(monster_memory_list[ORC].sightings, INT16_MAX);
}

// A monster coming into sight stops resting, unless it is peaceful and
// the player strong; coming into direct view does so even without the option.
TEST_F(VisibilityTest, NewSightingsInterruptTheResting) {
    struct row {
        bool option;
        bool lit;  // direct sight, or only sensed at the edge of the light
        bool peaceful;
        int power;
        bool interrupted;
    };
    const row rows[] = {
        {true, false, false, 0, true},   {false, false, false, 0, false}, {false, true, false, 0, true},
        {true, true, true, 10, false},   {true, true, true, 9, true},
    };
    for (const row& r : rows) {
        clear_monster_list();
        set_option(option_id::disturb_move, r.option);
        player->power = static_cast<uint8_t>(r.power);
        const int m = put(ORC, 1, 3, r.peaceful ? monster_status.peaceful : 0);  // distance 2, unseen yet
        cave_info[1][3] = static_cast<uint16_t>(cave_info[1][3] | cave_flags.in_view);
        if (r.lit) cave_info[1][3] |= cave_flags.seen;
        player->rest_turns = 20;
        EXPECT_TRUE(refresh_monster_visibility(m, true));
        EXPECT_EQ(player->rest_turns == 0, r.interrupted)
            << "option " << r.option << ", lit " << r.lit << ", peaceful " << r.peaceful << ", power " << r.power;
        cave_info[1][3] = 0;
    }
}

TEST_F(VisibilityTest, MimicsAreRecognisedUpCloseAndHideAgainFarAway) {
    set_skill(SKILL_PERCEPTION, 100);
    mark(1, 2, true);
    const int lurker = put(LURKER + 20, 1, 2, monster_status.disguised);  // adjacent, lit
    ASSERT_TRUE(monster_list[lurker].status & monster_status.disguised);
    bool recognised = false;
    for (int i = 0; i < 200 && !recognised; i++) {
        refresh_monster_visibility(lurker, true);
        recognised = !(monster_list[lurker].status & monster_status.disguised);
    }
    ASSERT_TRUE(recognised);
    EXPECT_STREQ(logged_message_text(0), "You see a chest mimic.");
    EXPECT_EQ(player->health_bar_monster, lurker);

    // A '.' mimic is never recognised by sight.
    mark(1, 3, true);
    const int floor_mimic = put(LURKER, 1, 3, monster_status.disguised);
    for (int i = 0; i < 200; i++) refresh_monster_visibility(floor_mimic, true);
    EXPECT_TRUE(monster_list[floor_mimic].status & monster_status.disguised);

    // Unperceived and more than 24 grids away, it hides again.
    ASSERT_TRUE(make_level_from_picture({"#@..............................#"}));
    clear_monster_list();
    const int away = put(LURKER + 20, 0, 27);
    monster_list[away].status = 0;
    refresh_monster_visibility(away, true);
    EXPECT_TRUE(monster_list[away].status & monster_status.disguised);
    const int nearer = put(LURKER + 20, 0, 20);
    monster_list[nearer].status = 0;
    refresh_monster_visibility(nearer, true);
    EXPECT_FALSE(monster_list[nearer].status & monster_status.disguised);
}

TEST_F(VisibilityTest, DetectionAndSelfLitMonsters) {
    const int glower = put(GLOWER, 1, 5);
    mark(1, 5, false);
    EXPECT_EQ(visible_after_refresh(glower), 2) << "within 7 grids";
    EXPECT_TRUE(monster_memory_list[GLOWER].known_behaviour_flags & IS_LIT);
    const int glower_far = put(GLOWER, 1, 12);
    mark(1, 12, false);
    EXPECT_EQ(visible_after_refresh(glower_far), 1);

    const int orc = put(ORC, 3, 20);
    monster_list[orc].status |= monster_status.detected;
    EXPECT_EQ(visible_after_refresh(orc), 2);
    EXPECT_TRUE(monster_list[orc].status & monster_status.fully_sensed);
    monster_list[orc].status &= static_cast<uint16_t>(~monster_status.detected);
    EXPECT_EQ(visible_after_refresh(orc), 2) << "sensing lasts within 20 grids";
}

TEST_F(VisibilityTest, ProbingRevealsTheFlagWordsOnce) {
    races[MIND].gen_flags = MALE;
    races[MIND].kind_flags = EVIL | DEMON;
    const int m = put(MIND, 2, 20);
    monster_memory_list[MIND].known_behaviour_flags = SMART;
    EXPECT_EQ(reveal_monster_race_flags(m), 4);  // MALE, WEIRD_MIND, EVIL, DEMON
    EXPECT_EQ(monster_memory_list[MIND].known_kind_flags, EVIL | DEMON);
    EXPECT_EQ(reveal_monster_race_flags(m), 0);
    EXPECT_EQ(reveal_monster_race_flags(0), 0);
}

struct trap_double {
    static inline std::vector<int> hits;
    static inline int reveals = 0;
    static inline bool pit = false;
};

TEST_F(VisibilityTest, ArrivingOnATrap) {
    trap_double::hits.clear();
    trap_double::reveals = 0;
    hit_trap_hook = [](int occupant, int, int) { trap_double::hits.push_back(occupant); };
    reveal_traps_at_hook = [](int, int, int chance, bool, bool) {
        trap_double::reveals++;
        return chance >= 100;
    };
    cave_pit_hook = [](int, int) { return trap_double::pit; };
    cave_monster_trap_hook = [](int y, int x) { return y == 2 && x == 5; };
    cave_info[1][1] |= cave_flags.has_trap;

    // Disarming blended below 60: the trap always acts, the reveal is never tried.
    set_skill(SKILL_DISARMING, 39);
    for (int i = 0; i < 50; i++) arrive_on_trap_grid(-1);
    EXPECT_EQ(trap_double::hits, std::vector<int>(50, -1));
    EXPECT_EQ(trap_double::reveals, 0);

    // Mastery finds and avoids it.
    trap_double::hits.clear();
    set_skill(SKILL_DISARMING, 100);
    arrive_on_trap_grid(-1);
    EXPECT_TRUE(trap_double::hits.empty());
    EXPECT_STREQ(logged_message_text(0), "You find and carefully avoid a hidden trap.");
    trap_double::pit = true;
    arrive_on_trap_grid(-1);
    EXPECT_STREQ(logged_message_text(0), "You slide into a pit!");
    player->falls_softly = 1;
    arrive_on_trap_grid(-1);
    EXPECT_STREQ(logged_message_text(0), "You float into a pit.");

    // A grid without a trap, occupant 0, and monsters by their monster-trap test.
    cave_info[1][1] &= static_cast<uint16_t>(~cave_flags.has_trap);
    set_skill(SKILL_DISARMING, 0);
    arrive_on_trap_grid(-1);
    arrive_on_trap_grid(0);
    const int trapped = put(ORC, 2, 5);
    const int free_orc = put(ORC, 2, 6);
    arrive_on_trap_grid(free_orc);
    arrive_on_trap_grid(trapped);
    EXPECT_EQ(trap_double::hits, std::vector<int>{trapped});
}

}  // namespace
