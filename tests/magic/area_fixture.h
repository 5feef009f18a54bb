#pragma once
// The projection fixture with the shipped objects, a trap list and helpers
// for the area and detection tests: floor objects, features put in place
// unremembered, and the grids' memory.

#include <gtest/gtest.h>

#include "data/object_data.h"
#include "objects/creation.h"
#include "objects/creation_fixture.h"
#include "objects/piles.h"
#include "projection_fixture.h"
#include "world/map_services.h"
#include "world/trap_list.h"

class area_test : public projection_test {
protected:
    void SetUp() override {
        projection_test::SetUp();
        load_shipped_content();
        // The shipped limits came with the objects; the monster fixture's sizes stay.
        size_limits.monsters = SLOTS;
        size_limits.monster_races = RACES;
        size_limits.objects = OBJECTS;
        size_limits.quests = QUESTS;
        reset_creation_state();
        player->dungeon_level = 1;
        allocate_trap_list();
        install_trap_list_hooks();
    }
    void TearDown() override {
        free_trap_list();
        trap_chain_head_hook = nullptr;
        visible_trap_look_hook = nullptr;
        hide_all_traps_hook = nullptr;
        reset_creation_state();
        projection_test::TearDown();
    }
    // A floor object of the type on the grid, not yet noticed; the list index.
    static int drop(int type, int sub, int y, int x) {
        const int k = find_kind_quietly(type, sub);
        EXPECT_GT(k, 0) << type << "/" << sub;
        object_entry o{};
        fill_object_from_kind(&o, k);
        const int i = pile_object_at_grid(y, x, &o);
        if (i) object_list[i].noticed = 0;
        return i;
    }
    static int pile_size(int y, int x) {
        int n = 0;
        for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) n++;
        return n;
    }
    // The feature, without the memory that changing it gives.
    static void place(int y, int x, int feature) {
        set_grid_feature(y, x, feature);
        forget(y, x);
    }
    static void forget(int y, int x) { cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.remembered); }
    static bool remembered(int y, int x) { return cave_info[y][x] & cave_flags.remembered; }
    static void forget_everything() {
        for (int y = 0; y < level_rows(); y++)
            for (int x = 0; x < level_columns(); x++) forget(y, x);
    }
    // A hidden trap of the kind; false when it could not be set.
    static bool hidden_trap(int y, int x, int kind) {
        if (!set_random_trap(y, x, kind, 5)) return false;
        for (int i = 1; i < trap_list_size; i++)
            if (trap_list[i].y == y && trap_list[i].x == x) trap_list[i].flags &= static_cast<uint16_t>(~TRAP_VISIBLE);
        return true;
    }
    // An empty level of rows x columns floor inside a granite border, the
    // player at (py, px), and no monster left from an earlier level.
    void empty_level(int rows, int columns, int py, int px) {
        clear_monster_list();
        std::vector<std::string> p(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.'));
        for (int y = 0; y < rows; y++) p[static_cast<size_t>(y)][0] = p[static_cast<size_t>(y)][static_cast<size_t>(columns - 1)] = '#';
        p[0] = p[static_cast<size_t>(rows - 1)] = std::string(static_cast<size_t>(columns), '#');
        p[static_cast<size_t>(py)][static_cast<size_t>(px)] = '@';
        picture(p);
    }
};
