// The inn's quests: the quest sentence, the inn screen (greetings, fame,
// offers, the current quest, rewards), taking a quest with its refusals and
// race rules, the deadline, the quest monsters kept on the level, the
// reward, and the rumour about the quest monster.

#include "store_fixture.h"

#include <cstring>
#include <set>

#include "monsters/monster_list.h"
#include "platform/headless.h"
#include "world/look_target.h"

namespace {

// Runs the inn's quest code against a small hand-built world of a few races and a quest table
// whose first two records are fixed quests. The inn quest under test sits in record 3, either
// written there directly or put there by take_quest, and player->current_quest holds its level
// while it is under way. Tests then draw the inn, tick the deadline, top up the level or pay a
// reward, and read the outcome from screen rows, the message log, the quest record and the object
// and monster lists. All of that state is global, so steps within a test build on each other and
// their order matters.
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t CHAR_MIMIC = monster_flag(monster_gen_flag_names, "CHAR_MIMIC");
constexpr uint32_t FORCE_DEPTH = monster_flag(monster_gen_flag_names, "FORCE_DEPTH");
constexpr uint32_t NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");
constexpr uint32_t FRIENDS = monster_flag(monster_gen_flag_names, "FRIENDS");
// Flags come from separate name tables, and each constant is only meaningful in its own field:
// UNIQUE and its neighbours in gen_flags, this one and INVISIBLE in behaviour_flags, ARROW in
// innate_spells, BALL_WIND in attack_spells, the last four in kind_flags. The same bit in another
// field would select something else.
constexpr uint32_t MULTIPLY = monster_flag(monster_behaviour_flag_names, "MULTIPLY");
constexpr uint32_t INVISIBLE = monster_flag(monster_behaviour_flag_names, "INVISIBLE");
constexpr uint32_t ARROW = monster_flag(monster_innate_spell_names, "ARROW");
constexpr uint32_t BALL_WIND = monster_flag(monster_attack_spell_names, "BALL_WIND");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");
constexpr uint32_t TROLL = monster_flag(monster_kind_flag_names, "TROLL");
constexpr uint32_t ORC = monster_flag(monster_kind_flag_names, "ORC");

// Fixture that adds monster lists, two fixed quests and four races to the store fixture. The races
// are picked for their grammar: a plain plural, an irregular one (Wolves), a name starting with a
// vowel, and a unique.
class InnQuests : public store_test {
protected:
    void SetUp() override {
        store_test::SetUp();
        allocate_monster_lists();
        // The two fixed quests of the shipped file; records 3 and 4 are free.
        fixed_quest(1, 99, 1);
        fixed_quest(2, 100, 2);
        race(1, "Cave spider", 2);
        race(2, "Wolf", 10);
        race(3, "Orc archer", 12);
        race(4, "Grishnak", 20).gen_flags |= UNIQUE;
        set_current_store(STORE_INN);
    }
    // Undoes SetUp in reverse, freeing the monster lists before the base fixture is torn down.
    void TearDown() override {
        free_monster_lists();
        store_test::TearDown();
    }
    // Overwrites the whole record, so a test can also use it to move a fixed quest to another
    // level or to fill a free record. The level is stored in eight bits and must stay below 256.
    void fixed_quest(int i, int level, int race_index) {
        quest_record& q = quests.at(static_cast<size_t>(i));
        q = quest_record{};
        q.kind = QUEST_KIND_FIXED;
        q.level = static_cast<uint8_t>(level);
        q.race = static_cast<int16_t>(race_index);
        q.to_kill = 1;
    }
    // An inn quest in record 3, taken and under way.
    quest_record& inn_quest(int level, int race_index, int to_kill, int killed = 0) {
        // The reference points into the quest table, so a second call rewrites the record that an
        // earlier reference still names. deadline_active is not set here; tests that want the
        // deadline to run must switch it on themselves.
        quest_record& q = quests.at(3);
        q = quest_record{};
        q.kind = QUEST_KIND_INN;
        q.level = q.reward_level = static_cast<uint8_t>(level);
        q.race = static_cast<int16_t>(race_index);
        q.to_kill = static_cast<int16_t>(to_kill);
        q.killed = static_cast<int16_t>(killed);
        q.deadline = 3;
        q.difficulty = 1;
        q.reward_kind = 1;
        // The current quest is remembered by its level, not by its record number, so both have to
        // be set to the same value.
        player->current_quest = static_cast<uint8_t>(level);
        return q;
    }
    // The buffer starts as "x", so the result "(none:)" shows not only that the call refused but
    // also that it emptied the buffer.
    static std::string text(int level, int mode) {
        char out[200] = "x";
        if (!quest_task_text(level, mode, out, sizeof out)) return "(none:" + std::string(out) + ")";
        return out;
    }
    // The inn screen as the visit draws it, then the screen's rows.
    static void draw_inn() {
        // The refresh has to come before any row is read, because screen_row and the attribute
        // checks look at the machine's screen, not at what the terminal has pending.
        draw_store_screen();
        terminal_refresh();
    }
    static std::string screen_row(int r) { return machine_row_text(r); }
};

// The mode picks the part of the sentence: 1 is the task without a full stop, 2 the place, 3 the
// task closed with a full stop, 4 both together. An unknown mode, a level without a quest and
// level 0 give no text. The number is what remains, here 5 - 2 = 3.
TEST_F(InnQuests, TheQuestSentenceInItsForms) {
    inn_quest(7, 1, 5, 2);
    EXPECT_EQ(text(7, 1), "To fulfill your task, you must kill 3 Cave spiders");
    EXPECT_EQ(text(7, 2), "on dungeon level 7.");
    EXPECT_EQ(text(7, 3), "To fulfill your task, you must kill 3 Cave spiders.");
    EXPECT_EQ(text(7, 4), "To fulfill your task, you must kill 3 Cave spiders on dungeon level 7.");
    EXPECT_EQ(text(7, 5), "(none:)");
    EXPECT_EQ(text(8, 4), "(none:)");
    EXPECT_EQ(text(0, 4), "(none:)");
    // One left: the article by the first letter.
    inn_quest(7, 3, 5, 4);
    EXPECT_EQ(text(7, 3), "To fulfill your task, you must kill an Orc archer.");
    inn_quest(7, 2, 1);
    EXPECT_EQ(text(7, 3), "To fulfill your task, you must kill a Wolf.");
    // Two wolves: the plural of the race.
    inn_quest(7, 2, 2);
    EXPECT_EQ(text(7, 1), "To fulfill your task, you must kill 2 Wolves");
    // A unique of a fixed quest is defeated.
    fixed_quest(1, 30, 4);
    EXPECT_EQ(text(30, 4), "For eternal glory, you must defeat Grishnak on dungeon level 30.");
    // Level 30 reads as 30 * 50 = 1500 feet, and as 30 * 15 = 450 meters once the metric option is
    // switched on as well.
    set_option(option_id::depth_in_feet, true);
    EXPECT_EQ(text(30, 2), "at a depth of 1500 feet.");
    set_option(option_id::use_metric, true);
    EXPECT_EQ(text(30, 2), "at a depth of 450 meters.");
    // A quest the player finished has no sentence.
    quests[3].level = 0;
    // Record 3 still has its race and count, but with level 0 the search for level 7 no longer
    // finds it.
    EXPECT_EQ(text(7, 4), "(none:)");
}

// The cases sit on both sides of each step: they fit 1 + fame / 5, so fame 4 gives one offer, 5
// and 9 give two and 10 gives three. Rows for offers not made must be blank, and the key range
// near the bottom must follow the count.
TEST_F(InnQuests, OffersGrowWithFame) {
    struct offer_case {
        int fame;
        int offers;
    };
    for (const offer_case& c : {offer_case{4, 1}, offer_case{5, 2}, offer_case{9, 2}, offer_case{10, 3}}) {
        player->fame = static_cast<int16_t>(c.fame);
        draw_inn();
        SCOPED_TRACE(c.fame);
        EXPECT_EQ(screen_row(7), "   Available Quests:");
        EXPECT_EQ(screen_row(9), "   1)  An easy quest.");
        EXPECT_EQ(screen_row(10), c.offers >= 2 ? "   2)  A moderate quest." : "");
        EXPECT_EQ(screen_row(11), c.offers >= 3 ? "   3)  A difficult quest." : "");
        EXPECT_EQ(screen_row(machine_screen_rows() - 4), "   1-" + std::string(1, static_cast<char>('0' + c.offers)) + ") Get a quest.");
        if (c.offers >= 2) {
            // Column 7 is the first letter of the offer, after three blanks, the digit, the
            // bracket and two more blanks.
            EXPECT_EQ(machine_cell_attr(10, 7), 11);  // Yellow
        }
    }
    // These read the screen left by the last case, fame 10, the only one with a third offer; that
    // case has to stay last in the list.
    EXPECT_EQ(machine_cell_attr(9, 7), 13);   // Light Green
    EXPECT_EQ(machine_cell_attr(11, 7), 3);   // Orange
    EXPECT_EQ(screen_row(2), "                              Mother Hesk's");
    // The look command names the entrance of the player's inn the same way.
    EXPECT_EQ(inn_name_hook, &inn_name);
    EXPECT_STREQ(inn_name(8), "Mother Hesk's");
    // Number 0 still yields a name here, although drawing the inn treats it as out of range and
    // replaces it.
    EXPECT_STREQ(inn_name(0), "The Green Dragon");
}

TEST_F(InnQuests, GreetingsAndFameLines) {
    // One expected screen per fame value. An empty line goes with colour 0, which skips the
    // attribute check since there is no text to look at. Sex matters only where the greeting has a
    // title: 1 gives "sir", 0 gives "lady".
    struct fame_case {
        int fame;
        int sex;
        const char* greeting;
        const char* line;
        int colour;
    };
    // Greeting and fame line change at different values: from 20 to 25 only the greeting gains a
    // title, from 45 to 55 only the line changes. The rows therefore test two independent scales.
    const fame_case table[] = {
        {0, 1, "Welcome, Elf.", "", 0},
        {-11, 1, "Welcome, Elf.", "Word has it that your name is held in contempt.", 4},
        {-1, 1, "Welcome, Elf.", "Word has it that your name is scorned.", 11},
        {4, 0, "Welcome, Elf.", "Word has it that your name has been mentioned once or twice.", 1},
        {10, 1, "Welcome, Wren.", "Word has it that your deeds have earned you respect.", 13},
        {20, 1, "Welcome, Wren.", "Word has it that your name is spoken with praise.", 13},
        {25, 1, "Welcome, sir Wren.", "Word has it that your name is spoken with praise.", 13},
        {32, 0, "Welcome, lady Wren.", "Word has it that your name is well-known.", 5},
        {45, 1, "Welcome, noble Wren.", "Word has it that your name is well-known.", 5},
        {55, 1, "Welcome, noble Wren.", "Word has it that your name commands respect.", 5},
        {65, 1, "Welcome, O great Wren.", "Word has it that your name commands respect.", 5},
        {70, 1, "Welcome, O great Wren.", "Word has it that your victories are far-famed.", 14},
        {85, 1, "Welcome, O glorious Wren.", "Word has it that your accomplishments are legendary.", 14},
        {100, 1, "Welcome, O glorious Wren.", "Word has it that your name and your deeds are the stuff of song and story.", 6},
    };
    for (const fame_case& c : table) {
        SCOPED_TRACE(c.fame);
        player->fame = static_cast<int16_t>(c.fame);
        player->sex = static_cast<uint8_t>(c.sex);
        draw_inn();
        EXPECT_EQ(screen_row(4), "   " + std::string(c.greeting));
        EXPECT_EQ(screen_row(5), c.line[0] ? "   " + std::string(c.line) : "");
        if (c.colour) {
            EXPECT_EQ(machine_cell_attr(5, 3), c.colour);
        }
    }
    // A nameless adventurer.
    player_settings.full_name[0] = 0;
    // Fame 10 is needed here: at that fame the greeting uses the player's name, while the lower
    // cases greet by race and would not show the missing name.
    player->fame = 10;
    draw_inn();
    EXPECT_EQ(screen_row(4), "   Welcome, adventurer.");
    // An inn number out of range is fixed up.
    player->inn = 0;
    draw_inn();
    EXPECT_GE(player->inn, 1);
    EXPECT_LE(player->inn, 10);
}

// The first sentence is 62 characters long and stays on one row. The second is exactly 70, 50 for
// the task and 20 for the place with its blank, so it tests the first length that splits.
TEST_F(InnQuests, TheCurrentQuestSplitsAtSeventyCharacters) {
    inn_quest(7, 2, 1);
    draw_inn();
    EXPECT_EQ(screen_row(7), "   Your current quest:");
    EXPECT_EQ(screen_row(9), "   To fulfill your task, you must kill a Wolf on dungeon level 7.");
    EXPECT_EQ(screen_row(10), "");
    // 70 characters and more: the task, then the place below it.
    inn_quest(7, 1, 5, 2);
    ASSERT_GE(text(7, 4).size(), 70u);
    draw_inn();
    // After the split the rows are the mode 1 and mode 2 texts, so the first one carries no full
    // stop.
    EXPECT_EQ(screen_row(9), "   To fulfill your task, you must kill 3 Cave spiders");
    EXPECT_EQ(screen_row(10), "   on dungeon level 7.");
    EXPECT_EQ(screen_row(7 + 4), "");
}

TEST_F(InnQuests, AWaitingRewardIsPaidWhenTheInnIsShown) {
    quest_record& q = inn_quest(7, 2, 1);
    // Level 0 with a reward_kind still set is the state of a finished quest whose reward is
    // unpaid.
    q.level = 0;  // completed
    player->fame = 2;
    player->deepest_level = 9;
    player->pos_y = 1;
    player->pos_x = 2;
    level({"#####", "#.@.#", "#####"});
    // Drawing changes the game here: it pays the reward, clears the quest and raises fame before
    // the rows are written, so the same draw already lists new offers.
    draw_inn();
    EXPECT_TRUE(logged("A reward for your efforts is waiting outside!"));
    EXPECT_EQ(q.reward_kind, 0);
    EXPECT_EQ(player->current_quest, 0);
    // Fame below the deepest level: 4 + random(3).
    EXPECT_GE(player->fame, 2 + 4);
    EXPECT_LE(player->fame, 2 + 6);
    EXPECT_EQ(screen_row(7), "   Available Quests:");
}

TEST_F(InnQuests, TakingAQuestFromTheOneRaceThatQualifies) {
    // Every fixture race but one is ruled out; the window widens to it.
    races.assign(RACES, monster_kind{});
    // Races 1 to 9 share the level 14 and each carries its own reason for exclusion, so a rule
    // that stopped working would let its race turn up in the q.race check below.
    race(1, "Breeder", 14).behaviour_flags |= MULTIPLY;
    race(2, "Ghost", 14).behaviour_flags |= INVISIBLE;
    race(3, "Hero", 14).gen_flags |= UNIQUE;
    race(4, "Mimic", 14).gen_flags |= CHAR_MIMIC;
    race(5, "Deep one", 14).gen_flags |= FORCE_DEPTH;
    race(6, "Cutpurse", 14).blows[0] = {1, blow_effect("EAT_GOLD"), 1, 1};
    race(7, "Mold", 14).gen_flags |= NEVER_MOVE;
    race(8, "Watcher", 14).gen_flags |= NEVER_MOVE;
    races[8].attack_spells = BALL_WIND;  // not a reason to stay
    race(9, "Angel", 14).default_char = 'A';
    // Level 40 is far above the quest levels 7 and 8, so this race is found only if the search
    // widens. It never moves, but its arrows reach the player, which is what keeps it eligible.
    monster_kind& archer = race(10, "Tower archer", 40);
    archer.gen_flags |= NEVER_MOVE | FRIENDS;
    archer.innate_spells = ARROW;
    player->realm = 2;
    player->fame = 5;
    std::set<int> levels;
    for (int seed = 1; seed <= 40; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        // Both resets are needed for every seed: with current_quest set, take_quest would refuse,
        // and record 3 must be free to be filled again.
        quests[3] = quest_record{};
        player->current_quest = 0;
        take_quest(2);
        const quest_record& q = quests[3];
        ASSERT_EQ(q.kind, QUEST_KIND_INN) << seed << testing::PrintToString(messages());
        EXPECT_EQ(q.race, 10);
        // Deepest 5: the level is 5 + 2 or 5 + 3.
        EXPECT_TRUE(q.level == 7 || q.level == 8) << int(q.level);
        levels.insert(q.level);
        EXPECT_EQ(q.reward_level, q.level);
        EXPECT_EQ(player->current_quest, q.level);
        EXPECT_EQ(q.difficulty, 2);
        EXPECT_EQ(q.deadline, 3);
        EXPECT_EQ(q.killed, 0);
        EXPECT_EQ(q.deadline_active, 0);
        // Power 20: k = 20 / 12 rounded either way (1 or 2) + 5; the count
        // k..2k, fame 5 / 25 rounded either way, doubled for FRIENDS.
        EXPECT_GE(q.to_kill, 12);
        // The extremes: k is 6 or 7, the count before fame runs from 6 to 14, fame adds 0 or 1,
        // and doubling gives 12 to 30, always even.
        EXPECT_LE(q.to_kill, 30);
        EXPECT_EQ(q.to_kill % 2, 0);
        EXPECT_GE(q.reward_kind, 1);
        EXPECT_LE(q.reward_kind, 3);
    }
    // Across the 40 seeds both levels must turn up, which shows that the level is really rolled.
    EXPECT_EQ(levels.size(), 2u);
    // Without the arrows no race qualifies.
    archer.innate_spells = 0;
    quests[3] = quest_record{};
    player->current_quest = 0;
    // A fresh log, so the message found below comes from this call.
    set_up_message_log();
    take_quest(1);
    EXPECT_TRUE(logged("Alas, we have no quests that are worthy of you."));
    EXPECT_EQ(quests[3].kind, 0);
    EXPECT_EQ(player->current_quest, 0);
}

// Each refusal is set up alone: the cause of the previous one is put back first, since otherwise
// the earlier check could answer in place of the one being tested.
TEST_F(InnQuests, TakingAQuestRefusals) {
    // A fixed quest on the level the inn would choose (deepest 1: level 3).
    player->deepest_level = 1;
    fixed_quest(2, 3, 2);
    take_quest(1);
    EXPECT_TRUE(logged("A greater task lies before you!"));
    EXPECT_EQ(player->current_quest, 0);
    // Too strong for any quest.
    fixed_quest(2, 100, 2);
    player->power = 150;
    take_quest(1);
    EXPECT_TRUE(logged("Alas, we have no quests that are worthy of you."));
    player->power = 20;
    // Every record a fixed quest.
    fixed_quest(3, 101, 1);
    fixed_quest(4, 102, 1);
    take_quest(1);
    EXPECT_TRUE(logged("You can't accept any more quests!"));
    // One offer at fame 0.
    quests[3] = quests[4] = quest_record{};
    // An argument other than 0 names the offer directly; 0 makes take_quest ask for a key, as the
    // later calls do.
    take_quest(2);
    EXPECT_TRUE(logged("Unknown quest."));
    // Choosing: a key out of range rings, Escape ends.
    machine_reset_counters();
    keys("z{dump}5\\e");  // the "(+)" after "Unknown quest." first
    take_quest(0);
    EXPECT_EQ(machine_counters().bells, 1u);
    EXPECT_TRUE(logged("Illegal quest choice!"));
    EXPECT_TRUE(has(row(dumps().at(0), 0), "(Items 1-1, ESC to exit)"));
    EXPECT_EQ(player->current_quest, 0);
    // A quest under way first.
    keys("z1");
    take_quest(0);
    ASSERT_NE(player->current_quest, 0);
    take_quest(1);
    EXPECT_TRUE(logged("Finish your current quest first!"));
}

// Mode 0 counts down on every call that is allowed to count. From 3, two ticks leave 1 with
// warnings only, and the third fails the quest.
TEST_F(InnQuests, TheDeadlineWarnsTwiceThenTheQuestFails) {
    quest_record& q = inn_quest(7, 2, 6, 1);
    player->fame = 20;
    // Not yet active, or on the quest's own level: nothing.
    tick_quest_deadline(0);
    EXPECT_EQ(q.deadline, 3);
    q.deadline_active = 1;
    player->dungeon_level = 7;
    tick_quest_deadline(0);
    EXPECT_EQ(q.deadline, 3);
    player->dungeon_level = 0;
    tick_quest_deadline(0);
    tick_quest_deadline(0);
    EXPECT_EQ(q.deadline, 1);
    EXPECT_EQ(q.level, 7);
    EXPECT_TRUE(logged("You are in danger of failing in your quest!"));
    EXPECT_FALSE(logged("You have failed in your quest!"));
    // Clearing the counters here ties the single bell expected below to the failing tick and not
    // to the warnings before it.
    machine_reset_counters();
    tick_quest_deadline(0);
    EXPECT_TRUE(logged("You have failed in your quest!"));
    EXPECT_EQ(q.level, 0);
    EXPECT_EQ(q.reward_kind, 0);
    EXPECT_EQ(player->current_quest, 0);
    // Fame 20 loses 20 / 10 + 5.
    EXPECT_EQ(player->fame, 13);
    EXPECT_EQ(player->quest_memories[0].kind, QUEST_KIND_INN);
    // The memory keeps the level 7 although the record's own level is already 0, and the count is
    // the full 6 asked for, not the 5 still missing.
    EXPECT_EQ(player->quest_memories[0].quest, 7);
    EXPECT_EQ(player->quest_memories[0].race, 2);
    EXPECT_EQ(player->quest_memories[0].count, 6);
    EXPECT_EQ(player->quest_memories[0].completed, 0);
    EXPECT_EQ(machine_counters().bells, 1u);
    // A failed quest ticks no more.
    tick_quest_deadline(0);
    EXPECT_EQ(player->quest_memories[1].kind, 0);
}

// Mode 2 counts down with a chance of 1 in 3, mode 1 with 1 in 300. Setting the deadline back to 3
// before each tick keeps the quest from ever running out, which would end the counting.
TEST_F(InnQuests, DeadlineChancesByMode) {
    quest_record& q = inn_quest(7, 2, 6);
    q.deadline_active = 1;
    int by_level = 0, by_turn = 0;
    for (int n = 0; n < 30000; n++) {
        // Each warning starts on an empty message line.
        message_line_busy = 0;
        message_column = 0;
        q.deadline = 3;
        tick_quest_deadline(2);
        by_level += q.deadline != 3;
        q.deadline = 3;
        message_line_busy = 0;
        message_column = 0;
        tick_quest_deadline(1);
        by_turn += q.deadline != 3;
    }
    // 1 in 3 of 30000 and 1 in 300 of 30000.
    EXPECT_NEAR(by_level, 10000, 400);
    EXPECT_NEAR(by_turn, 100, 40);
}

// The number wanted is to_kill less killed, 6 - 2 = 4, reduced by those already alive. New
// monsters go only to grids more than 20 from the player.
TEST_F(InnQuests, TheTopUpFillsTheLevelAndEndsWhereNoGridIsFarEnough) {
    quest_record& q = inn_quest(7, 2, 6, 2);
    player->dungeon_level = 7;
    // A level too small for any grid beyond 20 of the player: nothing, and
    // the call ends.
    level({"##########", "#..@.....#", "##########"});
    top_up_quest_monsters();
    EXPECT_EQ(races[2].population, 0);
    // A long corridor: four wolves wanted, placed far from the player.
    std::string wide(60, '.');
    wide.front() = wide.back() = '#';
    // With the player in column 1, columns 22 to 58 are far enough away, which leaves ample room
    // for four wolves.
    wide[1] = '@';
    level({std::string(60, '#'), wide, std::string(60, '#')});
    top_up_quest_monsters();
    EXPECT_EQ(races[2].population, 4);
    for (int i = 1; i < monster_list_size; i++) {
        // Slots without a race are unused entries of the list, which is walked from 1.
        if (!monster_list[i].race) continue;
        EXPECT_EQ(monster_list[i].race, 2);
        EXPECT_GT(grid_distance(monster_list[i].y, monster_list[i].x, player->pos_y, player->pos_x), 20);
    }
    // Enough already: none more. A unique's quest is never topped up.
    top_up_quest_monsters();
    EXPECT_EQ(races[2].population, 4);
    // The record now lacks six kills and none of race 4 is alive, so only the race being unique
    // can explain why nothing is placed.
    q.race = 4;
    q.killed = 0;
    top_up_quest_monsters();
    EXPECT_EQ(races[4].population, 0);
}

// Very high fame makes the reward worth more than any object of the allowed depth, which forces
// the payment in gold. The cure for the black breath is given beside it and counted apart.
TEST_F(InnQuests, ARewardNothingQualifiesForIsPaidInGold) {
    // Room for every coin around the player.
    std::vector<std::string> rows(21, "#" + std::string(38, '.') + "#");
    rows.front() = rows.back() = std::string(40, '#');
    rows[10][20] = '@';
    level(rows);
    player->fame = 300;
    object_depth = 2;
    player->black_breath_afflicted = 1;
    // Worth (300 / 2 + 30 + 1) * (300 + 5 + 3) = 55748: no object of depth
    // 5 + 3 + 4 comes near it. The gold: (300 + 5) * 35 + 105.
    make_quest_reward(5, 2, 1);
    int64_t gold = 0;
    int coins = 0, others = 0, cures = 0;
    for (int i = 1; i < object_list_size; i++) {
        const object_entry& o = object_list[i];
        if (!o.k_idx) continue;
        if (o.tval == tval.gold) {
            gold += o.pval1;
            coins++;
        } else if (o.tval == tval.food && o.sval == 37) {
            cures++;
        } else {
            others++;
        }
    }
    // 305 * 35 + 105 = 10780 is the least total accepted, summed over all the piles since the gold
    // is spread over several grids.
    EXPECT_GE(gold, 10780);
    EXPECT_GT(coins, 0);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(cures, 1);
    // The reward is made at a greater depth, so this checks that the caller's object_depth of 2 is
    // back afterwards.
    EXPECT_EQ(object_depth, 2);
}

TEST_F(InnQuests, AnEasyRewardIsOneObject) {
    level({"#######", "#.....#", "#..@..#", "#.....#", "#######"});
    player->fame = 0;
    for (int seed = 1; seed <= 10; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        // The floor is emptied for each seed so that the count below covers one reward only.
        remove_all_objects();
        make_quest_reward(1, 2, 1);
        int objects = 0;
        for (int i = 1; i < object_list_size; i++) {
            const object_entry& o = object_list[i];
            if (!o.k_idx) continue;
            objects++;
            EXPECT_NE(o.tval, tval.gold);
            EXPECT_EQ(o.artifact_idx, 0);
            EXPECT_FALSE(o.flags3 & object_flags3.HIDDEN_CURSE);
        }
        EXPECT_EQ(objects, 1) << seed;
    }
}

TEST_F(InnQuests, TheRumourTellsOfTheQuestMonster) {
    // The race's level 12 differs from the quest's level 14 on purpose: the rumour must name the
    // level where the monster is normally found, not the quest's.
    monster_kind& r = race(5, "Swamp troll", 12, "A hulking brute that wades the fens.");
    r.kind_flags = ANIMAL | EVIL | TROLL | ORC;
    inn_quest(14, 5, 3);
    inside(STORE_INN);
    player->gold = 5000;
    // Deepest 5, power 20: (5 + 20 + 1) * 20.
    visit("{dump}r{dump}\\e");
    const std::vector<std::string> d = dumps();
    ASSERT_GE(d.size(), 2u);
    EXPECT_TRUE(has(d[0], "   r)   Learn about quest monster (price 520 gold)")) << d[0];
    EXPECT_EQ(player->gold, 4480);
    EXPECT_TRUE(quests[3].monster_learned & 1);
    EXPECT_GE(monster_memory_list[5].sightings, 1);
    EXPECT_TRUE(monster_memory_list[5].known_bits & 1);
    // All four kind flags become known, yet the sentence uses three: natural, evil and troll. The
    // orc flag adds no word beside the troll one.
    EXPECT_EQ(monster_memory_list[5].known_kind_flags, ANIMAL | EVIL | TROLL | ORC);
    EXPECT_TRUE(has(row(d[1], 7), "Swamp troll")) << d[1];
    EXPECT_TRUE(has(row(d[1], 9), "A hulking brute that wades the fens.")) << d[1];
    // The sentence wraps at the band's edge.
    EXPECT_TRUE(has(d[1], "Rumour has it that this natural evil troll is normally found on dungeon level\n12.\n")) << d[1];
    EXPECT_FALSE(has(d[1], "Learn about quest monster")) << d[1];
    // Once learnt, or without the gold, 'r' is refused.
    visit("r\\e");
    EXPECT_TRUE(logged("That command does not work in the Inn."));
    EXPECT_EQ(player->gold, 4480);
}

// In the inn's command loop the digit takes the offer at once, without a further prompt. The race
// is left to chance among those of the fixture, so only the start of the sentence is compared.
TEST_F(InnQuests, TakingAQuestAtTheInnRedrawsIt) {
    inside(STORE_INN);
    visit("{dump}1{dump}\\e");
    const std::vector<std::string> d = dumps();
    ASSERT_GE(d.size(), 2u);
    EXPECT_TRUE(has(d[0], "Welcome, Elf.")) << d[0];
    EXPECT_TRUE(has(d[0], "1)  An easy quest.")) << d[0];
    EXPECT_TRUE(has(d[1], "Your current quest:")) << d[1];
    EXPECT_TRUE(has(d[1], "To fulfill your task, you must kill")) << d[1];
    EXPECT_NE(player->current_quest, 0);
}

}  // namespace
