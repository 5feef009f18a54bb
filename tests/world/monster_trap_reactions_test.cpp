// A monster on the player's monster trap: floating, dodging, disarming and
// smashing by race and state, and the load a trap fires.

#include "world/monster_traps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/messages.h"
#include "level_picture.h"
#include "monsters/monster_names.h"
#include "player/pending_updates.h"
#include "monsters/monster_fixture.h"
#include "monsters/turn_support.h"
#include "world/grids.h"
#include "world/level_storage.h"
#include "world/trap_list.h"
#include "world/trap_trigger.h"
#include "world/traps.h"

namespace {

constexpr uint32_t EVASIVE_FLAG = monster_flag(monster_behaviour_flag_names, "EVASIVE");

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
        wipe_trap_list();
        trap_list[1] = {TRAP_MONSTER_TRAP, static_cast<uint8_t>(y), static_cast<uint8_t>(x), 0,
                        static_cast<uint16_t>(trap_kind[TRAP_MONSTER_TRAP].flags | TRAP_VISIBLE)};
        trap_list_size = 2;
        cave_info[y][x] |= cave_flags.has_trap;
    }
};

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

TEST_F(MonsterTrapTest, EachRaceMeetsTheTrapAtItsOwnRate) {
    using namespace turn_flags;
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
    race(1, "kobold", 'k', 0);
    finish_races();
    for (const reaction_case& c : cases) {
        SCOPED_TRACE(c.label);
        monster_kind& r = races[2];
        r = races[1];
        r.behaviour_flags = c.behaviour;
        r.default_char = r.char_ = static_cast<uint8_t>(c.symbol);
        monster_memory_list[2] = monster_memory{};
        const int y = 1, x = 1;
        const int m = put(2, y, x, c.wary ? monster_status.wary : 0);
        dungeon_monster* d = monster_at_slot(m);
        d->visibility = 2;
        d->confusion = c.confused ? 10 : 0;
        d->stun = c.stunned ? 10 : 0;
        if (c.lit) {
            cave_info[y][x] |= cave_flags.glowing;
        } else {
            cave_info[y][x] &= static_cast<uint16_t>(~(cave_flags.glowing | cave_flags.seen));
        }
        char name[80];
        format_monster_name(name, sizeof name, *d, 0);
        std::string expected = name;
        expected[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(expected[0])));
        expected += c.text;
        int hits = 0;
        const int trials = 2000;
        for (int i = 0; i < trials; i++) {
            set_trap(y, x);
            free_message_log();
            hit_trap(m, y, x);
            if (logged_message_count() == 1 && expected == logged_message_text(0)) hits++;
        }
        EXPECT_NEAR(hits / double(trials), c.rate, 0.035) << hits;
        if (c.behaviour == EVASIVE_FLAG) {
            EXPECT_TRUE(monster_memory_list[2].known_behaviour_flags & EVASIVE_FLAG);
        }
        remove_monster_at(y, x);
    }
}

}  // namespace
