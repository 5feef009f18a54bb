// A monster on the player's monster trap: floating, dodging, disarming and
// smashing by race and state, and the load a trap fires.

#include "world/monster_traps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "ui/messages.h"
#include "level_picture.h"
#include "monsters/monster_names.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "monsters/monster_fixture.h"
#include "objects/creation_fixture.h"
#include "objects/object_names.h"
#include "objects/piles.h"
#include <memory>
#include <vector>
#include "monsters/turn_support.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/trap_list.h"
#include "world/trap_trigger.h"
#include "state/traps.h"

namespace {

// Looked up by name at compile time, so the test follows the flag table instead of repeating a bit
// value.
constexpr uint32_t EVASIVE_FLAG = monster_flag(monster_behaviour_flag_names, "EVASIVE");

// A small walled room with the player in the middle, plus a live trap list and the monster trap
// hooks. The derived load tests use the same room.
class MonsterTrapTest : public monster_test {
protected:
    void SetUp() override {
        monster_test::SetUp();
        ASSERT_TRUE(make_level_from_picture({
            "#######",
            "#.....#",
            "#..@..#",
            "#.....#",
            "#######",
        }));
        // The list has to exist before set_trap writes to its entry 1. TearDown goes the other way
        // and clears the acting hook before the list is freed.
        allocate_trap_list();
        install_trap_list_hooks();
        install_monster_trap_hooks();
        messages_in_subwindow = 1;
    }
    void TearDown() override {
        monster_trap_acts_hook = nullptr;
        free_trap_list();
        messages_in_subwindow = 0;
        monster_test::TearDown();
    }
    static void set_trap(int y, int x) {
        // Wiping first means there is a single trap, at entry 1, with an empty load; load() relies
        // on both. The size is 2 because entry 0 is counted though unused. The grid's has_trap
        // flag is raised along with the entry so that the grid and the list agree.
        wipe_trap_list();
        trap_list[1] = {TRAP_MONSTER_TRAP, static_cast<uint8_t>(y), static_cast<uint8_t>(x), 0,
                        static_cast<uint16_t>(trap_kind[TRAP_MONSTER_TRAP].flags | TRAP_VISIBLE)};
        trap_list_size = 2;
        cave_info[y][x] |= cave_flags.has_trap;
    }
};

// One row of the table: a race's flags and symbol, the state of monster and grid, and the share of
// grids on which exactly this message is expected.
struct reaction_case {
    const char* label;
    uint32_t behaviour;
    char symbol;
    bool lit;
    bool confused;
    bool stunned;
    bool wary;
    const char* text;  // after the monster's name
    double rate;
};

TEST_F(MonsterTrapTest, EachRaceMeetsAGivenTrapTheSameWayEachTime) {
    // The reaction is seeded by the trap's grid: on one grid a race meets
    // the trap the same way every time, and over many grids each reaction
    // comes at its own rate.
    using namespace turn_flags;
    // Rows differ in one thing at a time where they can. The ghost and the ghoul share PASS_WALL
    // and differ only in symbol, so the 0.0 shows that the flag alone does not let a monster
    // float. Being stunned cuts the smart race's 1/8 by a third to 1/12, and being wary doubles it
    // to 1/4.
    const reaction_case cases[] = {
        {"ghost lit", PASS_WALL, 'G', true, false, false, false, " floats over your trap.", 0.8},
        {"ghost dark", PASS_WALL, 'G', false, false, false, false, " floats over your trap.", 2.0 / 3},
        {"ghoul never floats", PASS_WALL, 'g', true, false, false, false, " floats over your trap.", 0.0},
        {"evasive lit", EVASIVE_FLAG, 'k', true, false, false, false, " dodges your trap.", 0.75},
        {"evasive dark", EVASIVE_FLAG, 'k', false, false, false, false, " dodges your trap.", 0.5},
        {"smart lit", SMART, 'p', true, false, false, false, " finds your trap and disarms it.", 1.0 / 8},
        {"smart stunned", SMART, 'p', true, false, true, false, " finds your trap and disarms it.", 1.0 / 12},
        {"smart wary", SMART, 'p', true, false, false, true, " finds your trap and disarms it.", 1.0 / 4},
        {"smart confused lit", SMART, 'p', true, true, false, false, " finds your trap and smashes it.", 1.0 / 32},
        {"smart confused dark", SMART, 'p', false, true, false, false, " finds your trap and smashes it.", 1.0 / 48},
        {"smart confused never disarms", SMART, 'p', true, true, false, false, " finds your trap and disarms it.", 0},
        {"plain lit", 0, 'o', true, false, false, false, " finds your trap and smashes it.", 1.0 / 16},
    };
    // The picture has 10 x 64 = 640 open grids, one of them the player's, which leaves 639 samples
    // per case. The tolerance of 0.035 then allows for about 22 grids either way.
    std::vector<std::string> rows(12, "#" + std::string(64, '.') + "#");
    rows.front() = rows.back() = std::string(66, '#');
    rows[6][33] = '@';
    ASSERT_TRUE(make_level_from_picture(rows));
    race(1, "kobold", 'k', 0);
    finish_races();
    for (const reaction_case& c : cases) {
        SCOPED_TRACE(c.label);
        monster_kind& r = races[2];
        // Starts from the finished race 1, so only the flags and the symbol differ between cases.
        // The monster memory is wiped too, so the evasion check at the end can only pass on what
        // this case taught.
        r = races[1];
        r.behaviour_flags = c.behaviour;
        r.default_char = r.char_ = static_cast<uint8_t>(c.symbol);
        monster_memory_list[2] = monster_memory{};
        int grids = 0, hits = 0;
        for (int y = 1; y < level_height - 1; y++) {
            for (int x = 1; x < level_width - 1; x++) {
                // -1 marks the player's grid, where no monster can be put.
                if (cave_monster_index[y][x] == -1) continue;
                const int m = put(2, y, x, c.wary ? monster_status.wary : 0);
                dungeon_monster* d = monster_at_slot(m);
                d->visibility = 2;
                d->confusion = c.confused ? 10 : 0;
                d->stun = c.stunned ? 10 : 0;
                if (c.lit) {
                    cave_info[y][x] |= cave_flags.glowing;
                } else {
                    // The level is built once for all cases, so a dark case has to undo the glow
                    // that an earlier lit case left on the same grids. The cast brings the
                    // complement, which is computed as int, back to the flag width.
                    cave_info[y][x] &= static_cast<uint16_t>(~(cave_flags.glowing | cave_flags.seen));
                }
                char name[80];
                // The expected text is built from the formatter's own output with a capital first
                // letter, so the check rests on the reaction and not on how names are written.
                format_monster_name(name, sizeof name, *d, 0);
                std::string expected = name;
                expected[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[0])));
                expected += c.text;
                // Each try gets a new trap, since the previous one may have been disarmed or
                // smashed, and an empty log. It counts only when a single message was logged and
                // that is the expected one; silence or another reaction gives false.
                const auto meets = [&] {
                    set_trap(y, x);
                    free_message_log();
                    hit_trap(m, y, x);
                    return logged_message_count() == 1 && expected == logged_message_text(0);
                };
                const bool first = meets();
                // Three more tries must repeat the first answer, whether that was a hit or not. If
                // the outcome came from the running random stream, they would soon disagree.
                for (int again = 0; again < 3; again++) ASSERT_EQ(meets(), first) << y << "," << x;
                hits += first;
                grids++;
                // Frees the monster's slot before the next grid, so the sweep never has more than
                // one monster on the level.
                remove_monster_at(y, x);
            }
        }
        EXPECT_NEAR(hits / double(grids), c.rate, 0.035) << hits << " of " << grids;
        // Monsters that dodged in view must also have taught the player the flag. The other rows
        // do not test memory.
        if (c.behaviour == EVASIVE_FLAG) {
            EXPECT_TRUE(monster_memory_list[2].known_behaviour_flags & EVASIVE_FLAG);
        }
    }
    wipe_trap_list();
}

// A very tough monster stands on the trap at (1, 1). A test fills the load with load(), triggers
// it through hit_trap or the trap function itself, and then compares what is left in the load,
// what lies on the floor and how often the hooks ran.
class TrapLoadTest : public MonsterTrapTest {
protected:
    std::unique_ptr<content_fixture> content;
    int monster = 0;
    // Static because the hook lambdas capture nothing. SetUp clears the two counters, while the
    // scroll test sets scroll_works before each trigger.
    static inline int scroll_calls = 0;
    static inline bool scroll_works = false;
    static inline int burst_calls = 0;

    void SetUp() override {
        MonsterTrapTest::SetUp();
        content = std::make_unique<content_fixture>();
        // The tests refer to these kinds by number: 1 dagger, 2 sling, 3 shot, 4 mushroom, 5
        // scroll. Kind 6 is left for tests that need one more.
        content->kind(1, "& Dagger~", 23, 4).weight = 12;
        content->kind(2, "& Sling~", 25, 2);
        content->kind(3, "& Iron Shot~", 16, 2);
        content->kind(4, "& Mushroom~", 80, 6);
        content->kind(5, "& Scroll~", 70, 6);
        race(1, "ghoul", 'g', 0);
        races[1].behaviour_flags = turn_flags::PASS_WALL;  // never floats, disarms or smashes
        finish_races();
        monster = put(1, 1, 1);
        dungeon_monster* m = monster_at_slot(monster);
        // Enough hit points to outlast the volleys, so a monster dies only where a test lowers
        // them.
        m->hit_points = m->max_hit_points = 30000;
        m->visibility = 2;
        cave_info[1][1] |= cave_flags.in_view | cave_flags.glowing;
        set_trap(1, 1);
        scroll_calls = burst_calls = 0;
        trap_scroll_effect_hook = [](int, int, const object_entry*) {
            scroll_calls++;
            return scroll_works;
        };
        trap_mushroom_burst_hook = [](int, int, const object_entry*) { burst_calls++; };
    }
    void TearDown() override {
        trap_scroll_effect_hook = nullptr;
        trap_mushroom_burst_hook = nullptr;
        // The trap goes first because its load refers to objects by index; the objects go before
        // the content that defines their kinds. Tests that start over midway keep the same order.
        wipe_trap_list();
        remove_all_objects();
        content.reset();
        MonsterTrapTest::TearDown();
    }
    // Appends an object of the kind to the trap's load.
    static int load(int kind, int quantity, int dice = 2, int sides = 4) {
        // The new object goes to the tail, so the load keeps the order of the calls. The link
        // pointer starts at the trap's held_object and moves along next_in_pile until it finds 0;
        // writing there covers an empty load and a longer one alike.
        const int i = grab_object_slot();
        object_entry& o = object_list[i];
        fill_object_from_kind(&o, kind);
        o.quantity = static_cast<uint8_t>(quantity);
        o.dice_count = static_cast<uint8_t>(dice);
        o.dice_sides = static_cast<uint8_t>(sides);
        o.holder = -1;
        int16_t* link = &trap_list[1].held_object;
        while (*link) link = &object_list[*link].next_in_pile;
        *link = static_cast<int16_t>(i);
        return i;
    }
    // Quantities in load order, so one comparison checks both the counts and the sequence.
    static std::vector<int> load_quantities() {
        std::vector<int> out;
        for (int i = trap_list[1].held_object; i > 0; i = object_list[i].next_in_pile) out.push_back(object_list[i].quantity);
        return out;
    }
    static int floor_items() {
        // Adds up quantities, not stacks, over the whole 7 by 5 room, so two shots that merged
        // into one pile still count as 2.
        int n = 0;
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                for (int i = grid_pile_index[y][x]; i > 0; i = object_list[i].next_in_pile) n += object_list[i].quantity;
        return n;
    }
};

TEST_F(TrapLoadTest, WeaponsStrikeOrAreThrownOneAtATime) {
    // A lone dagger strikes and stays in the trap, so nothing reaches the floor. With three in the
    // stack one is thrown, leaving 2.
    load(1, 1);
    EXPECT_TRUE(hit_trap(monster, 1, 1));
    EXPECT_EQ(load_quantities(), std::vector<int>{1});
    EXPECT_EQ(floor_items(), 0);

    wipe_trap_list();
    remove_all_objects();
    set_trap(1, 1);
    load(1, 3);
    EXPECT_TRUE(hit_trap(monster, 1, 1));
    EXPECT_EQ(load_quantities(), std::vector<int>{2});
    EXPECT_LE(floor_items(), 1);  // a thrown dagger may break
}

TEST_F(TrapLoadTest, ASlingFiresEachShotStackOnceAndAKillStopsTheVolley) {
    // The launcher has to be loaded first, followed by its ammunition. One trigger takes a single
    // shot from each stack, 5 to 4 and 7 to 6, and both land on the floor.
    load(2, 1);
    load(3, 5);
    load(3, 7);
    EXPECT_TRUE(hit_trap(monster, 1, 1));
    EXPECT_EQ(load_quantities(), (std::vector<int>{1, 4, 6}));
    EXPECT_EQ(floor_items(), 2);

    // A monster killed by the first stack: the second stays loaded.
    monster_at_slot(monster)->hit_points = 0;
    // With no hit points left, the monster dies on a damaging hit. The bonus of 100 on the first
    // stack, with none on the sling, is there to make that stack the likely killer.
    object_list[trap_list[1].held_object].to_skill = 0;
    object_list[object_list[trap_list[1].held_object].next_in_pile].to_skill = 100;
    int triggers = 0;
    // Several triggers may be needed because a shot can miss; the cap of 50 ends the loop if none
    // kills. Each trigger before the last fires both stacks, and the last stops after the first. A
    // kill on trigger 2 therefore leaves 4 - 2 = 2 and 6 - 1 = 5.
    while (triggers < 50 && cave_monster_index[1][1] > 0) {
        hit_trap(monster, 1, 1);
        triggers++;
    }
    ASSERT_EQ(cave_monster_index[1][1], 0);
    EXPECT_EQ(load_quantities(), (std::vector<int>{1, 4 - triggers, 6 - (triggers - 1)}));
}

TEST_F(TrapLoadTest, MushroomsNeverShrinkAndScrollsOnlyWhenTheyTakeEffect) {
    load(4, 5);
    // Three triggers give three bursts while the stack stays at 5.
    for (int i = 0; i < 3; i++) hit_trap(monster, 1, 1);
    EXPECT_EQ(load_quantities(), std::vector<int>{5});
    EXPECT_EQ(burst_calls, 3);

    wipe_trap_list();
    remove_all_objects();
    set_trap(1, 1);
    load(5, 3);
    // The hook is called even when the scroll fails, but the stack shrinks only when it returns
    // true. That is why there are two calls for one scroll used.
    scroll_works = false;
    hit_trap(monster, 1, 1);
    EXPECT_EQ(load_quantities(), std::vector<int>{3});
    scroll_works = true;
    hit_trap(monster, 1, 1);
    EXPECT_EQ(load_quantities(), std::vector<int>{2});
    EXPECT_EQ(scroll_calls, 2);
}

TEST_F(TrapLoadTest, AThrownObjectAddsItsBonusAndAThrowingOneHitsFarHarder) {
    content->kind(6, "& Spear~", 22, 2);
    // This object never enters the object list or the load; it is handed straight to the trap
    // function, so its dice and flags can be set freely between runs.
    object_entry spear{};
    fill_object_from_kind(&spear, 6);
    spear.dice_count = 1;
    spear.dice_sides = 6;
    dungeon_monster* m = monster_at_slot(monster);
    // Each hit's damage at power 50, thrown plainly and as a throwing weapon.
    const auto hits = [&](bool throwing) {
        spear.flags1 = throwing ? object_flags1.THROWING : 0;
        std::vector<int> out;
        // Hit points are refilled before each throw so that the drop is the damage of that throw
        // alone. Misses cause no drop and are left out.
        for (int i = 0; i < 2000; i++) {
            m->hit_points = 30000;
            monster_triggers_player_trap(3, 1, 1, &spear, nullptr, 50, "it");
            if (m->hit_points < 30000) out.push_back(30000 - m->hit_points);
        }
        return out;
    };
    const std::vector<int> plain = hits(false), thrown = hits(true);
    // More than half of the throws must hit. That steadies the averages and also guarantees that
    // the vectors are not empty when min_element is dereferenced.
    ASSERT_GT(plain.size(), 1000u);
    ASSERT_GT(thrown.size(), 1000u);
    // One attack: the die, plus power / 15 + 2.
    EXPECT_GE(*std::min_element(plain.begin(), plain.end()), 1 + 50 / 15 + 2);
    const auto mean = [](const std::vector<int>& v) {
        double sum = 0;
        for (int d : v) sum += d;
        return sum / static_cast<double>(v.size());
    };
    // Throwing adds 9 x power + 40 percent to the die's sides (several
    // times the plain percent at this power); the bonus stays.
    const double bonus = 50 / 15 + 2;
    // Whole-number division makes the bonus 3 + 2 = 5. It is taken off both averages because a
    // constant would blur the ratio: if the plain die averaged 4, the thrown one would have to
    // average more than 10.
    EXPECT_GT(mean(thrown) - bonus, 2.5 * (mean(plain) - bonus));
    EXPECT_GE(*std::min_element(thrown.begin(), thrown.end()), 1 + 50 / 15 + 2);
}

TEST_F(TrapLoadTest, AttacksPerTriggerByModeWeightShotsAndPower) {
    // Objects without dice sides keep every die at 1 (the damage sides come
    // out at 1 while the percent stays below 200), so a trigger's largest
    // total shows the number of attacks: per hit the dice count, plus
    // power / 15 + 2 for missiles and thrown objects.
    ASSERT_LT(deadliness_percent_table[25], 100);
    content->kind(6, "& Heavy Maul~", 21, 1).weight = 280;
    // Worked in whole numbers, the dagger gives 2 * 50 / 3 = 33 over 12 / 12 + 10 = 11, so 1 + 3 =
    // 4 attacks of 2 dice, or 8. The maul gives 33 over 280 / 12 + 10 = 33, so 2 attacks, or 4.
    struct attack_case {
        const char* label;
        // How the load is used: 1 strikes with the weapon, 2 fires it from the sling, 3 throws it.
        int mode;
        int kind;       // the object's
        int weight;
        int blows;      // BLOWS pval of the weapon
        // Each point adds 50 to the sum behind the shot count. At power 50 that takes it from 175
        // to 225, past the mark where a third shot becomes possible: 3 * 6 = 18.
        int shots;      // SHOTS pval of the launcher
        int power;
        int most;       // the largest total of one trigger
    } cases[] = {
        // n = min(1 + 2p/3 / (w/12 + 10), 5) + BLOWS; 2 dice a hit.
        {"dagger", 1, 1, 12, 0, 0, 50, 2 * 4},
        {"dagger with a blow", 1, 1, 12, 1, 0, 50, 2 * 5},
        {"maul", 1, 6, 280, 0, 0, 50, 2 * 2},
        {"dagger at power 0", 1, 1, 12, 0, 0, 0, 2 * 1},
        // m = 3p/2 + 50 SHOTS + 100: 175 gives at most 2, 225 at most 3; a
        // hit is 1 die + 5.
        {"sling", 2, 3, 4, 0, 0, 50, 2 * 6},
        {"sling with a shot", 2, 3, 4, 0, 1, 50, 3 * 6},
        // One throw: 2 dice + 5.
        {"thrown dagger", 3, 1, 12, 0, 0, 50, 7},
    };
    object_entry sling{};
    fill_object_from_kind(&sling, 2);
    dungeon_monster* m = monster_at_slot(monster);
    for (const attack_case& c : cases) {
        SCOPED_TRACE(c.label);
        object_entry o{};
        fill_object_from_kind(&o, c.kind);
        o.dice_count = c.mode == 2 ? 1 : 2;
        // Set after the kind is filled in, since the kind's own dice would otherwise vary the
        // damage and hide the attack count.
        o.dice_sides = 0;
        o.weight = static_cast<int16_t>(c.weight);
        if (c.blows) {
            o.pval1 = static_cast<int16_t>(c.blows);
            o.pval1_flags = object_pval_flags.BLOWS;
        }
        // One sling serves all cases, so its bonus and flag are rewritten every time; a case
        // without shots must not inherit them from the one before.
        sling.pval1 = static_cast<int16_t>(c.shots);
        sling.pval1_flags = c.shots ? object_pval_flags.SHOTS : 0;
        int most = 0;
        // A trigger reaches its full total only when every attack hits and any chance of an extra
        // shot comes up, so many triggers are run and the largest total is kept.
        for (int i = 0; i < 3000; i++) {
            m->hit_points = 30000;
            monster_triggers_player_trap(c.mode, 1, 1, &o, c.mode == 2 ? &sling : nullptr, c.power, "it");
            most = std::max(most, 30000 - m->hit_points);
        }
        // The match must be exact: a larger total would mean an attack too many, a smaller one an
        // attack that never came in 3000 triggers.
        EXPECT_EQ(most, c.most);
    }
}

}  // namespace
