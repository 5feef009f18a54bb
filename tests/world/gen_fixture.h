#pragma once
// The shipped limits and terrain with the level arrays and the trap and
// object lists, for the level-generation tests.

#include <gtest/gtest.h>

#include "core/random.h"
#include "data/limits.h"
#include "data/terrain.h"
#include "data/vaults.h"
#include "state/options.h"
#include "level_picture.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "world/gen_rooms.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "world/gen_services.h"
#include "world/map_draw.h"
#include "world/gen_support.h"
#include "world/gen_themes.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/trap_list.h"

// The shipped vault file, loaded once into this process's own cache directory.
inline void load_shipped_vaults() {
    if (vault_list) return;
    char* saved_edit = lib_dir_edit;
    char* saved_data = lib_dir_data;
    void (*saved_hook)(const char*) = data_file_message_hook;
    const std::string data_dir = test_temp_dir() + "vault-data";
    std::filesystem::create_directories(data_dir);
    lib_dir_edit = string_duplicate(QUELMIRE_SOURCE_DIR "/lib/edit");
    lib_dir_data = string_duplicate(data_dir.c_str());
    data_file_message_hook = [](const char*) {};
    load_vault_file();
    string_release(lib_dir_edit);
    string_release(lib_dir_data);
    lib_dir_edit = saved_edit;
    lib_dir_data = saved_data;
    data_file_message_hook = saved_hook;
}

class GenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_shipped_terrain_for_pictures();
        load_shipped_vaults();
        if (!cave_info) allocate_level_storage();
        allocate_trap_list();
        allocate_object_list();
        *player = player_record{};
        set_option_defaults();
        generation_services = generation_service_hooks{};
        map_view_rows = 44;
        level_is_live = 0;
        rng_quick_mode = 0;
        rng_index = 0;
        reset_loop_stats();  // a test that runs a loop to its cap must not fail the next one
        rng_seed_table(1);
        clear_level(20, 40, feat.granite);
    }
    void TearDown() override {
        free_trap_list();
        free_object_list();
        generation_services = generation_service_hooks{};
    }
    // An empty level of one feature with a clean scratch record.
    static void clear_level(int height, int width, int feature) {
        for (int y = 0; y < LEVEL_MAX_ROWS; y++)
            for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
                cave_info[y][x] = 0;
                cave_feat[y][x] = 0;
                cave_monster_index[y][x] = 0;
                grid_pile_index[y][x] = 0;
            }
        temp_grid_list.count = 0;
        level_height = static_cast<uint8_t>(height);
        level_width = static_cast<uint8_t>(width);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) cave_feat[y][x] = static_cast<uint8_t>(feature);
        reset_dun_data();
        wipe_trap_list();
    }
    static uint32_t flags_at(int y, int x) { return feature_list[cave_feat[y][x]].flags; }
};
