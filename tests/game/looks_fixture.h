/*
 * Lets a test change how monsters, objects, flavors, features and projections are drawn without
 * affecting the next one. SetUp loads the shipped tables, copies them together with the projection
 * glyphs and the colour table, and switches to private library directories. TearDown writes the
 * copies back into the same global arrays before the base class closes down.
 */
#pragma once
// The shipped monsters, objects, flavors and terrain on a headless main
// window, with their looks put back after every test, private user and pref
// directories.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/output_fixture.h"
#include "data/savefile_fixture.h"
#include "test_support.h"

#include "ui/messages.h"
#include "ui/pref_files.h"
#include "core/strings.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/terrain.h"
#include "state/projection_looks.h"
#include "objects/flavors.h"

#include "private_lib_dirs.h"

// Usable indices run from 1 to monster_races - 1; index 0, an entry without a name or an unloaded
// table gives two null pointers. Otherwise the pointers lead into the live table, so writing
// through them changes the race itself.
inline look_slot shipped_race_look(int index) {
    if (!monster_kind_list || index <= 0 || index >= size_limits.monster_races || monster_kind_list[index].name == 0)
        return {nullptr, nullptr};
    return {&monster_kind_list[index].attr, &monster_kind_list[index].char_};
}

class LooksTest : public OutputTest, protected private_lib_dirs {
protected:
    std::vector<monster_kind> races;
    std::vector<object_kind> kinds;
    std::vector<flavor_record> flavors;
    std::vector<feature_type> features;
    std::array<std::array<glyph_pair, LOOK_SHAPE_COUNT>, PROJECTION_LOOK_ROWS> projections{};
    std::array<color_entry, COLOR_TABLE_ROWS> colours{};

    void SetUp() override {
        OutputTest::SetUp();
        load_shipped_content_for_savefiles();
        // The copies below read from these tables, so a failed load has to stop here.
        ASSERT_NE(monster_kind_list, nullptr);
        ASSERT_NE(feature_list, nullptr);
        monster_race_look_hook = shipped_race_look;
        set_up_message_log();
        game_in_progress = 1;
        races.assign(monster_kind_list, monster_kind_list + size_limits.monster_races);
        kinds.assign(object_kind_list, object_kind_list + size_limits.object_kinds);
        flavors.assign(flavor_list, flavor_list + size_limits.flavors);
        features.assign(feature_list, feature_list + size_limits.features);
        projections = projection_graphics;
        colours = color_table;
        use_private_lib_dirs("looks");
        copy_bounded(player_settings.base_name, "Ann", sizeof player_settings.base_name);
    }
    void TearDown() override {
        // The copies go back in place, so a test must not leave a table smaller than SetUp found
        // it.
        std::copy(races.begin(), races.end(), monster_kind_list);
        std::copy(kinds.begin(), kinds.end(), object_kind_list);
        std::copy(flavors.begin(), flavors.end(), flavor_list);
        std::copy(features.begin(), features.end(), feature_list);
        projection_graphics = projections;
        color_table = colours;
        restore_lib_dirs();
        monster_race_look_hook = nullptr;
        free_message_log();
        OutputTest::TearDown();
    }

    // Reads in binary so that line ends come back unchanged; a file that cannot be opened gives an
    // empty string.
    std::string user_file(const std::string& name) const {
        std::ifstream in(user_dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};
