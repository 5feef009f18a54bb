// Bashing chests and doors, the yell, and the alter command's choice of
// action for a neighbouring grid.

#include "grid_commands_fixture.h"

#include "game/burglary.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "monsters/monster_list.h"
#include "world/trap_list.h"
#include "world/trap_loading.h"

namespace {

// Drives the bash, alter, close and sneak commands on tiny hand-drawn levels and judges them by
// the logged messages, the energy spent, the noise made and the features left behind. The fixture
// swaps the game's global race table for one it owns and puts the old pointers back afterwards, so
// a monster placed by a test has a race record to refer to. Tests draw a level first, then set
// skills, doors or monsters, then send the command key with its direction and answers. Since the
// player record, monster list, hooks and theft alert are globals, values changed by one step are
// reset before the next.
class bash_alter_test : public grid_commands_test {
protected:
    void SetUp() override {
        grid_commands_test::SetUp();
        saved_alter_ = alter_command_hook;
        alter_command_hook = alter_command;
        if (!monster_list) allocate_monster_lists();
        pending_noise = 0;
        player->stat_table_index.fill(10);
        player->weight = 150;
        player->counter_afraid = 0;
        player->counter_paralyzed = 0;
        // The monsters stand on race 1 of a list of the test's own, as every
        // placed monster of the game has a race record behind it.
        static char names[] = "\0test beast\0";
        static char texts[] = "\0";
        // Names are offsets into the names buffer. That buffer begins with a NUL, so offset 0 is
        // an empty name and offset 1 is the start of "test beast".
        beasts_[1].name = 1;
        beasts_[1].hit_points = 10;
        beasts_[1].level = 1;
        beasts_[1].speed = 110;
        // The old table is saved before the globals are pointed at beasts_, whose storage dies
        // with the fixture. A missed restore would leave them dangling for the next test.
        saved_beasts_ = monster_kind_list;
        saved_beast_names_ = monster_kind_names;
        saved_beast_texts_ = monster_kind_texts;
        saved_beast_count_ = size_limits.monster_races;
        monster_kind_list = beasts_.data();
        monster_kind_names = names;
        monster_kind_texts = texts;
        // The limit must match the four elements of beasts_, or code that walks the races up to it
        // would run past the vector.
        size_limits.monster_races = 4;
    }
    void TearDown() override {
        // The list is emptied while the fixture's races are still installed, so no test monster is
        // left to refer to race 1 of the restored table.
        clear_monster_list();
        monster_kind_list = saved_beasts_;
        monster_kind_names = saved_beast_names_;
        monster_kind_texts = saved_beast_texts_;
        size_limits.monster_races = saved_beast_count_;
        // The stealing test replaces this hook with a counting lambda. It is set back here as
        // well, so a test that ends early does not leave the lambda in place.
        steal_from_monster_hook = steal_from_monster;
        alter_command_hook = saved_alter_;
        player->counter_afraid = 0;
        player->counter_paralyzed = 0;
        grid_commands_test::TearDown();
    }
    void (*saved_alter_)(int) = nullptr;
    std::vector<monster_kind> beasts_ = std::vector<monster_kind>(4);
    monster_kind* saved_beasts_ = nullptr;
    char* saved_beast_names_ = nullptr;
    char* saved_beast_texts_ = nullptr;
    uint16_t saved_beast_count_ = 0;
    // An awake, unfriendly monster standing on the grid.
    static void monster_at(int m, int y, int x) {
        // The slot is overwritten with a default record first, so sleep, fear and status from an
        // earlier use are gone. Callers that want other values must set them after this call.
        monster_list[m] = dungeon_monster{};
        monster_list[m].race = 1;
        monster_list[m].y = static_cast<uint8_t>(y);
        monster_list[m].x = static_cast<uint8_t>(x);
        monster_list[m].hit_points = 10;
        monster_list[m].visibility = 2;
        // The monster is recorded twice, by its coordinates in the list and by its slot number in
        // the grid index. Tests that move on to another case have to clear both.
        cave_monster_index[y][x] = static_cast<int16_t>(m);
        // The size only grows: slot 1 needs a size of at least 2, because slot m is in range only
        // when the size exceeds m.
        if (monster_list_size <= m) monster_list_size = static_cast<int16_t>(m + 1);
    }
};

TEST_F(bash_alter_test, BashTargetsAndTheirCosts) {
    grid_level({"#####", "#@..#", "#####"});
    // A key that is no direction bashes the own grid: the chest under the player.
    const int16_t c = chest(1, 1, 50);
    command('B', "x");
    EXPECT_EQ(player->command_energy, 100);
    EXPECT_TRUE(logged("You smash open the chest!") || logged("You beat furiously on the chest; it remains closed.") ||
                logged("Your weak blows bounce off the chest."))
        << ::testing::PrintToString(messages());
    EXPECT_GE(pending_noise, 7500);
    EXPECT_LT(object_list[c].pval1, 50);  // smashed (0) or beaten down

    // Nothing there: the turn is spent.
    command('B', "6");
    EXPECT_TRUE(logged("You see nothing there to bash."));
    EXPECT_EQ(player->command_energy, 100);

    // An unremembered grid costs nothing; Escape neither.
    forget(1, 2);
    // This is the same empty grid as in the step before. Only the lost memory of it differs, and
    // that turns a cost of 100 into 0.
    command('B', "6");
    EXPECT_TRUE(logged("You see nothing to bash here."));
    EXPECT_EQ(player->command_energy, 0);
    command('B', "\x1b");
    EXPECT_EQ(player->command_energy, 0);
    player->counter_confused = 5;
    command('B', "6");
    EXPECT_TRUE(logged("You are too confused!"));
    player->counter_confused = 0;
}

TEST_F(bash_alter_test, BashingAMonsterAloneSaysNothingMore) {
    grid_level({"#####", "#@..#", "#####"});
    // A race of the test's own: a plain creature to hit.
    std::vector<monster_kind> races(4);
    static char names[] = "\0test beast\0";
    static char texts[] = "\0";
    races[1].name = 1;
    races[1].hit_points = 10;
    races[1].level = 1;
    races[1].speed = 110;
    // These locals save what the fixture installed, not the game's own table. The local races
    // vector ends with this test, so the fixture's table must be back before TearDown runs.
    monster_kind* saved_races = monster_kind_list;
    char* saved_names = monster_kind_names;
    char* saved_texts = monster_kind_texts;
    const uint16_t saved_count = size_limits.monster_races;
    monster_kind_list = races.data();
    monster_kind_names = names;
    monster_kind_texts = texts;
    size_limits.monster_races = 4;
    monster_at(1, 1, 2);
    command('B', "6");
    monster_kind_list = saved_races;
    monster_kind_names = saved_names;
    monster_kind_texts = saved_texts;
    size_limits.monster_races = saved_count;
    // The attack's own texts only: nothing of the bash.
    EXPECT_FALSE(logged("You see nothing there to bash."));
    EXPECT_FALSE(logged("You smash into the door!"));
    EXPECT_EQ(player->command_energy, 100);
    // Without the monster the same bash finds nothing.
    cave_monster_index[1][2] = 0;
    command('B', "6");
    EXPECT_TRUE(logged("You see nothing there to bash."));
}

TEST_F(bash_alter_test, DoorsGiveWayOrHoldAndTheBashIsLoud) {
    player->weight = 30000;  // sqrt 173: every door gives way
    grid_level({"####", "#@+#", "####"});
    int opened = 0, broken = 0;
    for (int i = 0; i < 100; i++) {
        // The remainder steps through eight consecutive door features beginning with the plain
        // closed door. In 100 rounds the first four come up 13 times and the last four 12 times.
        set_grid_feature(1, 2, feat.closed_door + (i % 8));
        command('B', "6");
        EXPECT_EQ(pending_noise, 12000);
        if (cave_feat[1][2] == feat.open_door) opened++;
        if (cave_feat[1][2] == feat.broken_door) broken++;
    }
    // A sum of 100 proves that each bash ended in one of the two results and none left the door
    // standing. The bounds of 20 below only ask that neither result is rare.
    EXPECT_EQ(opened + broken, 100);
    EXPECT_GT(opened, 20);
    EXPECT_GT(broken, 20);
    EXPECT_TRUE(logged("The door smashes open!"));
    // A weak character against a jammed door: at least 2 in 100.
    player->weight = 1;
    int held = 0, off_balance = 0, gave_way = 0;
    for (int i = 0; i < 400; i++) {
        set_grid_feature(1, 2, feat.last_jammed_door);
        // Cleared each round, so that the check for at least 2 below measures the paralysis from
        // this bash and not a leftover.
        player->counter_paralyzed = 0;
        // The log is not emptied between rounds. Comparing the counts before and after the bash is
        // what ties a message to this round.
        const int held_before = last_count("The door holds firm."), off_before = last_count("You are off-balance.");
        command('B', "6");
        held += last_count("The door holds firm.") - held_before;
        if (last_count("You are off-balance.") > off_before) {
            off_balance++;
            EXPECT_GE(player->counter_paralyzed, 2);
        }
        if (cave_feat[1][2] != feat.last_jammed_door) gave_way++;
    }
    EXPECT_GT(gave_way, 0);
    EXPECT_GT(held, 0);
    EXPECT_GT(off_balance, 0);
}

TEST_F(bash_alter_test, YellingWhileAfraidCanRaiseTheFear) {
    grid_level({"####", "#@.#", "####"});
    command('B', "y");
    EXPECT_TRUE(logged("You yell loudly."));
    EXPECT_EQ(pending_noise, 50000);
    EXPECT_EQ(player->command_energy, 100);
    bool raised = false, lowered = false;
    // Fear starts at 20 for each of the 50 seeds, so a higher or lower value comes from that one
    // yell. Fixed seeds make the outcome repeatable, and each direction needs to turn up just
    // once.
    for (uint32_t seed = 1; seed <= 50; seed++) {
        rng_seed_table(seed);
        player->counter_afraid = 20;
        command('B', "Y");
        if (player->counter_afraid > 20) raised = true;
        if (player->counter_afraid < 20) lowered = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_TRUE(lowered);
    EXPECT_TRUE(logged("You scream in panic!"));
    EXPECT_TRUE(logged("You shout boldly!"));
}

TEST_F(bash_alter_test, AlterPicksTheActionForTheGrid) {
    grid_level({"######", "#@.+##", "######"});
    // Bare floor where no trap may be set: the turn is spent.
    command('+', "6");
    EXPECT_TRUE(logged("You can make no alterations here."));
    EXPECT_EQ(player->command_energy, 100);
    // An unremembered grid is no door to alter.
    player->pos_x = 2;
    // With the player moved to column 2, direction 6 points at the door in column 3. The door must
    // stay closed, since altering an unknown grid would otherwise reveal what is there.
    forget(1, 3);
    command('+', "6");
    EXPECT_EQ(cave_feat[1][3], feat.closed_door);
    // The memory of the grid is given back by hand, because the following steps expect the alter
    // command to recognise the door.
    cave_info[1][3] |= cave_flags.remembered;
    // Burglary 7 asks to lock; yes gives a locked or jammed door.
    skill(SKILL_BURGLARY, 7);
    command('+', "6y");
    EXPECT_TRUE(logged("Lock this door?")) << ::testing::PrintToString(messages());
    EXPECT_GE(cave_feat[1][3], 33);
    EXPECT_LE(cave_feat[1][3], 40);
    // With a count it opens instead (a plain door at once).
    set_grid_feature(1, 3, feat.closed_door);
    // The question was already logged by the step above, so searching for it would prove nothing.
    // An unchanged count shows that it was not asked again.
    const int asked = last_count("Lock this door?");
    command('+', "6", 3);
    EXPECT_EQ(last_count("Lock this door?"), asked);
    EXPECT_EQ(cave_feat[1][3], feat.open_door);
    // An open door closes; granite is tunnelled into.
    command('+', "6");
    EXPECT_EQ(cave_feat[1][3], feat.closed_door);
    player->ability_digging = 0;
    // Direction 2 is the grid below the player, part of the map's bottom wall.
    command('+', "2");
    EXPECT_TRUE(logged("Your bare hands make no impression on the granite wall."));
    // A visible trap is disarmed.
    player->pos_x = 1;
    ASSERT_TRUE(place_glyph(1, 2));
    command('+', "6");
    EXPECT_TRUE(logged("You have desanctified the glyph of warding."));
    // A monster is met (robbed, with this Burglary) and the command ends.
    monster_at(1, 1, 2);
    // The counter starts at 4 so that a 0 afterwards shows the command cancelled its own
    // repetition.
    player->command_repeats = 4;
    command('+', "6");
    EXPECT_EQ(player->command_repeats, 0);
}

TEST_F(bash_alter_test, AlterStealsFromAFullyVisibleMonsterAndAttacksTheRest) {
    grid_level({"#####", "#@..#", "#####"});
    // It is static because the replacement hook is a plain function pointer: a lambda that
    // captured a local could not be converted to one.
    static int steals = 0;
    struct alter_case {
        int burglary;
        int visibility;
        uint16_t status;
        int shape;
        bool steal;
    } cases[] = {
        {7, 2, 0, 0, true},
        {4, 2, 0, 0, true},
        {3, 2, 0, 0, false},  // too little Burglary
        {7, 1, 0, 0, false},  // only partly seen
        {7, 2, monster_status.disguised, 0, false},
        {7, 2, 0, 1, false},  // in another shape
    };
    steal_from_monster_hook = [](int y, int x) {
        // Row and column are folded into one number, so 12 means row 1, column 2, the grid east of
        // the player.
        EXPECT_EQ(y * 10 + x, 12);
        steals++;
    };
    for (const alter_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.burglary << " " << c.visibility << " " << c.status << " " << c.shape);
        steals = 0;
        skill(SKILL_BURGLARY, c.burglary);
        // Placing the monster resets its record to visibility 2 and status 0, so the row's own
        // values have to be written after it.
        monster_at(1, 1, 2);
        monster_list[1].visibility = static_cast<uint8_t>(c.visibility);
        monster_list[1].status = c.status;
        player->shape = static_cast<uint8_t>(c.shape);
        player->command_repeats = 4;
        command('+', "6");
        // The shape is reset before the checks, so it cannot carry over into the next row or the
        // real theft below.
        player->shape = 0;
        EXPECT_EQ(steals, c.steal ? 1 : 0);
        EXPECT_EQ(player->command_repeats, 0);
    }
    // The real theft runs on the fixture's race and spends the turn.
    steal_from_monster_hook = steal_from_monster;
    skill(SKILL_BURGLARY, 7);
    monster_at(1, 1, 2);
    theft_alert = 0;
    command('+', "6");
    EXPECT_EQ(player->command_energy, 100);
    // The theft is decided by chance and no seed is set here, so any one of its possible messages
    // is accepted.
    EXPECT_TRUE(logged("You burgle only dust.") || logged("You fail to steal anything, but luckily avoid detection.") ||
                logged("The test beast reacts quickly, and you are caught red-handed!") ||
                logged("Your theft goes undiscovered!") || logged("You have angered the test beast."))
        << ::testing::PrintToString(messages());
    theft_alert = 0;
    // With the monster gone, a burglar's alter on open floor starts a monster trap.
    clear_monster_list();
    // The grid must read as empty for the alter to get as far as setting a trap, so its index is
    // zeroed along with the list.
    cave_monster_index[1][2] = 0;
    skill(SKILL_BURGLARY, 30);
    command('+', "6");
    EXPECT_TRUE(logged("Setting a monster trap...")) << ::testing::PrintToString(messages());
    EXPECT_EQ(player->command_repeats, 99);
}

TEST_F(bash_alter_test, WalkingIntoALockedDoorPicksItUntilItOpens) {
    grid_level({"#####", "#@1.#", "#####"});
    player->ability_disarm = 10;  // s 15, chance 9 a try
    // Plays the part of the game loop. The first walk into the door starts the repeated command,
    // later turns use up one repeat each through the alter step, and when the repeats run out
    // another walk begins. The cap of 2000 only stops a door that never opens from hanging the
    // test.
    for (int turn = 0; turn < 2000 && cave_feat[1][2] != feat.open_door; turn++) {
        message_line_busy = 0;
        message_column = 0;
        if (player->command_repeats > 0) {
            player->command_repeats--;
            player->command_energy = 100;
            step_alter_hook(0);
        } else {
            walk(6);
        }
    }
    EXPECT_EQ(cave_feat[1][2], feat.open_door);
    EXPECT_EQ(player->command_repeats, 0);
    EXPECT_TRUE(logged("You have picked the lock."));
    EXPECT_TRUE(logged("You failed to pick the lock."));
}

}  // namespace

namespace {

// Adds a second layer of races over the base fixture's: race 1 is ordinary and race 2 is a
// breeder. Setup and teardown nest, so the pointers saved here are the base fixture's and must be
// restored before the base teardown restores the game's.
class slam_test : public bash_alter_test {
protected:
    std::vector<monster_kind> races = std::vector<monster_kind>(4);
    monster_kind* saved_races_ = nullptr;
    char* saved_names_ = nullptr;
    uint16_t saved_count_ = 0;
    void SetUp() override {
        bash_alter_test::SetUp();
        static char names[] = "\0test beast\0";
        races[1].name = 1;
        races[1].hit_points = 10;
        races[1].speed = 110;
        // Copied after race 1 is filled in, so the two races differ only in the MULTIPLY flag set
        // next. Any difference in how they are slammed comes from that flag.
        races[2] = races[1];
        races[2].behaviour_flags = monster_flag(monster_behaviour_flag_names, "MULTIPLY");
        saved_races_ = monster_kind_list;
        saved_names_ = monster_kind_names;
        saved_count_ = size_limits.monster_races;
        monster_kind_list = races.data();
        monster_kind_names = names;
        size_limits.monster_races = 4;
    }
    void TearDown() override {
        monster_kind_list = saved_races_;
        monster_kind_names = saved_names_;
        size_limits.monster_races = saved_count_;
        bash_alter_test::TearDown();
    }
    // A sleeping monster of the race in the doorway east of the player.
    void doorway_monster(int race) {
        monster_at(1, 1, 2);
        // The placing helper writes race 1 into the record, so the wanted race and the sleep are
        // set afterwards.
        monster_list[1].race = static_cast<int16_t>(race);
        monster_list[1].sleep = 200;
    }
};

TEST_F(slam_test, TheSlamPushesInOrderOrFails) {
    int driven = 0, failed = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        grid_level({"#####", "#@'.#", "#####"});
        rng_seed_table(seed);
        doorway_monster(1);
        command('c', "6");
        // The door can only close once the doorway is empty, so its state tells a successful slam
        // from a failed one. Success costs half a turn, 50, and failure a full 100.
        if (cave_feat[1][2] == feat.closed_door) {
            driven++;
            // Row 6 or 16 from the doorway: only east is free.
            EXPECT_EQ(cave_monster_index[1][3], 1);
            EXPECT_EQ(monster_list[1].x, 3);
            EXPECT_TRUE(monster_list[1].status & monster_status.loses_turn);
            EXPECT_EQ(player->command_energy, 50);
        } else {
            failed++;
            EXPECT_EQ(cave_monster_index[1][2], 1);
            EXPECT_EQ(player->command_energy, 100);
        }
        clear_monster_list();
        // A driven monster is indexed in column 3 and one that stayed in column 2, so both are
        // cleared before the next seed.
        cave_monster_index[1][2] = cave_monster_index[1][3] = 0;
    }
    EXPECT_GT(driven, failed);  // 3 in 4
    EXPECT_GT(failed, 0);
    EXPECT_TRUE(logged("You fail to slam the door."));

    // No room behind the doorway.
    grid_level({"####", "#@'#", "####"});
    doorway_monster(1);
    command('c', "6");
    EXPECT_EQ(cave_feat[1][2], feat.open_door);
    EXPECT_EQ(cave_monster_index[1][2], 1);
    // The loop above has already logged this text, so only the newest entry, at age 0, shows that
    // this slam failed too.
    EXPECT_EQ(logged_message_text(0), std::string("You fail to slam the door."));
}

TEST_F(slam_test, BreedersAreDrivenBackOneTimeInThree) {
    int driven = 0;
    const int tries = 600;
    // No seed is set, so the 600 slams draw on from whatever state the generator is in. One in
    // three gives about 200, and the accepted range is 141 to 259. The spread of such a count is
    // about 12, so chance rarely breaks the bounds, while the ordinary 3 in 4 would give about 450
    // and fail.
    for (int i = 0; i < tries; i++) {
        grid_level({"#####", "#@'.#", "#####"});
        doorway_monster(2);
        command('c', "6");
        if (cave_feat[1][2] == feat.closed_door) driven++;
        clear_monster_list();
        cave_monster_index[1][2] = cave_monster_index[1][3] = 0;
    }
    EXPECT_GT(driven, tries / 3 - 60);
    EXPECT_LT(driven, tries / 3 + 60);
}

}  // namespace

namespace {

TEST_F(slam_test, AMonsterThatLeavesTheDoorwayDuringItsReactionIsNotSlammed) {
    // An awake, frightened monster in the doorway flees east during the
    // turns its reaction gives it; the slam then fails and the door stays open.
    int left = 0;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        grid_level({"######", "#@'..#", "######"});
        rng_seed_table(seed);
        doorway_monster(1);
        // The helper puts the monster to sleep, so it is woken here. Together with the awareness
        // and the fear this lets it run when its reaction comes.
        monster_list[1].sleep = 0;
        monster_list[1].status |= monster_status.aware;
        monster_list[1].fear = 100;
        // A fresh log for each seed keeps the messages of earlier slams from satisfying or
        // spoiling the checks below.
        set_up_message_log();
        command('c', "6");
        const bool stayed = cave_monster_index[1][2] == 1;  // then an ordinary slam
        if (!stayed) {
            left++;
            EXPECT_EQ(cave_feat[1][2], feat.open_door);
            EXPECT_TRUE(logged("You fail to slam the door."));
            EXPECT_FALSE(logged("slam the door shut!"));
            EXPECT_FALSE(monster_list[1].status & monster_status.loses_turn);
        }
        clear_monster_list();
        // The monster may have fled as far as column 4, so the whole corridor east of the player
        // is cleared.
        for (int x = 2; x <= 4; x++) cave_monster_index[1][x] = 0;
    }
    // More than half of the 20 seeds must show the escape, or the checks inside the branch would
    // hardly have been exercised.
    EXPECT_GT(left, 10);
}

}  // namespace

namespace {

TEST_F(bash_alter_test, SneakingTogglesWithoutTimeWhenTheStealthTalentAllowsIt) {
    grid_level({"#####", "#@..#", "#####"});
    struct sneak_case {
        int stealth;
        bool confused;
        bool on;
    } cases[] = {
        {0, false, false},    // no talent yet
        {9, false, false},    // still below it
        {100, true, false},   // confused: not now
        {100, false, true},
    };
    // The same sentence answers both a lack of skill and confusion, so one text serves for the
    // three refused rows.
    const std::string refusal = "You are not good enough at Stealth to sneak effectively.";
    for (const sneak_case& c : cases) {
        SCOPED_TRACE(c.stealth);
        skill(SKILL_STEALTH, c.stealth);
        player->counter_confused = c.confused ? 10 : 0;
        player->sneaking = 0;
        player->pending_redraw = 0;
        set_up_message_log();
        command('S');
        EXPECT_EQ(player->command_energy, 0);
        EXPECT_EQ(player->sneaking, c.on ? 1 : 0);
        EXPECT_EQ(logged(refusal), !c.on);
        EXPECT_EQ((player->pending_redraw & pending_redraw.speed) != 0, c.on);
        // A refused row never switched sneaking on, so there is nothing to switch off again.
        if (!c.on) continue;
        // Again: off, with the bonuses and the activity redrawn.
        player->pending_update = 0;
        player->pending_redraw = 0;
        command('S');
        EXPECT_EQ(player->sneaking, 0);
        EXPECT_EQ(player->command_energy, 0);
        EXPECT_TRUE(player->pending_update & pending_update.bonuses);
        EXPECT_TRUE(player->pending_redraw & pending_redraw.activity);
    }
    player->counter_confused = 0;
}

}  // namespace

namespace {

TEST_F(bash_alter_test, AlterOnAMonsterTrapOpensItsLoadingScreen) {
    install_trap_list_hooks();
    load_monster_trap_hook = load_monster_trap;
    struct loading_case {
        // The doubled backslash puts a backslash and an e into the text, not a single control
        // byte.
        const char* keys;  // the direction, then the loading screen's keys
        bool trap_left;
        int energy;
    } cases[] = {
        {"6\\e", true, 0},  // nothing changed: no time
        {"6k", false, 100},  // 'k': the alter disarms it
    };
    for (const loading_case& c : cases) {
        SCOPED_TRACE(c.keys);
        grid_level({"#####", "#@..#", "#####"});
        ASSERT_TRUE(set_random_trap(1, 2, TRAP_MONSTER_TRAP, 1));
        // Slots are walked from 1 and marked visible, so that the alter command treats the new
        // trap as one the player knows of.
        for (int i = 1; i < trap_list_size; i++) trap_list[i].flags |= TRAP_VISIBLE;
        command('+', c.keys);
        EXPECT_EQ(cave_monster_trap(1, 2), c.trap_left);
        EXPECT_EQ(player->command_energy, c.energy);
        // No keys left over means the second key was really read, so the loading screen did open
        // after the direction was given.
        EXPECT_EQ(headless_script_left(), 0u);
    }
    load_monster_trap_hook = nullptr;
}

}  // namespace
