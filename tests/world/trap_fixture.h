/*
 * Puts the player in the middle of a walled room with live object, monster and trap lists, so that
 * a test can set off a trap and compare the messages and the player's state afterwards. SetUp
 * creates the lists before it installs the trap hooks, and TearDown clears three hooks before it
 * frees the lists in reverse order. Tests mostly go through spring, which empties the trap list,
 * writes one record with put_trap and passes the grid to hit_trap. put_trap skips the placement
 * rules, so repeated calls stack several traps on one grid.
 */
#pragma once
// A character on a small picture level with the trap list, objects of the
// test's own kinds and monsters, the message log read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "level_picture.h"
#include "objects/piles.h"
#include "world/trap_trigger.h"
#include "monsters/monster_list.h"
#include "monsters/monster_stand_ins.h"
#include "objects/creation_fixture.h"
#include "objects/object_record.h"
#include <memory>
#include "player/state_fixture.h"
#include "platform/headless.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/trap_list.h"
#include "state/traps.h"


using strings = std::vector<std::string>;

// A lambda without captures can still count here, because the variable has static storage.
inline int stats_lowered = 0;

inline void load_keys(const std::string& script) {
    std::string error;
    // A failed assertion leaves just this helper; the calling test runs on with its keys missing.
    ASSERT_TRUE(headless_load_keys(script, &error)) << error;
}

inline bool has(const strings& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

class TrapTriggerTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        content = std::make_unique<content_fixture>();
        content->kind(1, "& Iron Shot~", 16, 2);
        content->kind(2, "& Arrow~", 17, 2);
        content->kind(3, "& Bolt~", 18, 2);
        ASSERT_TRUE(make_level_from_picture({
            "#########",
            "#.......#",
            "#...@...#",
            "#.......#",
            "#########",
        }));
        allocate_object_list();
        allocate_monster_lists();
        allocate_trap_list();
        install_trap_list_hooks();
        install_trap_trigger_hooks();
        level_is_live = 1;
        // So many hit points that a trap's damage does not kill, and the damage can be read off as
        // 30000 minus hp_now.
        player->hp_max = player->hp_now = 30000;
        player->dungeon_level = 20;
        player->armour_base = 0;
        player->armour_bonus = 0;
    }
    void TearDown() override {
        trap_random_teleport_player_hook = nullptr;
        trap_element_damage_player_hook = nullptr;
        hit_trap_hook = nullptr;
        free_trap_list();
        free_monster_lists();
        free_object_list();
        level_is_live = 0;
        content.reset();
        StateTest::TearDown();
    }
    std::unique_ptr<content_fixture> content;
    // A hidden trap of the kind in the next free slot, written directly.
    static int put_trap(int y, int x, int kind, bool visible = false) {
        // Slot 0 stays unused: sizes 0 and 1 both give slot 1, and size 3 gives slot 3.
        const int slot = std::max<int>(trap_list_size, 1);
        trap_list[slot] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(y), static_cast<uint8_t>(x), 0,
                           static_cast<uint16_t>(trap_kind[kind].flags | (visible ? TRAP_VISIBLE : 0))};
        trap_list_size = static_cast<int16_t>(slot + 1);
        cave_info[y][x] |= cave_flags.has_trap;
        return slot;
    }
    static int traps_on(int y, int x) {
        int n = 0;
        // Removal leaves records of kind 0 below the size, so the kind is checked before the
        // position.
        for (int i = 1; i < trap_list_size; i++)
            if (trap_list[i].kind && trap_list[i].y == y && trap_list[i].x == x) n++;
        return n;
    }
    int py() const { return player->pos_y; }
    int px() const { return player->pos_x; }
    // Sets off one trap of the kind under the player and returns the messages.
    strings spring(int kind) {
        wipe_trap_list();
        put_trap(py(), px(), kind);
        new_messages();
        hit_trap(-1, py(), px());
        return new_messages();
    }
};

