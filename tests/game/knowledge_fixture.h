/*
 * Gives each test a blank store of knowledge by writing straight into the game's global tables.
 * SetUp copies the artifact table first, then allocates and empties the lists and clears what was
 * known. TearDown copies the artifacts back and frees the monster lists before the base class
 * cleans up. Two static helpers serve the tests: a search for a race by condition and a capture of
 * written text.
 */
#pragma once
// The shipped races, kinds, flavors and artifacts with their knowledge wiped,
// empty monster and object lists and an empty pack, all put back afterwards.

#include "looks_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "data/monster_data.h"
#include "data/object_data.h"
#include "state/options.h"
#include "monsters/monster_list.h"
#include "objects/object_record.h"
#include "objects/piles.h"

class KnowledgeTest : public LooksTest {
protected:
    std::vector<artifact_record> artifacts;
    uint8_t saved_tall = 0;

    void SetUp() override {
        LooksTest::SetUp();
        saved_tall = more_tall_display;
        more_tall_display = 0;
        // Must come before the loop that zeroes created, or TearDown would put back the wiped
        // values.
        artifacts.assign(artifact_list, artifact_list + size_limits.artifacts);
        allocate_monster_lists();
        if (!object_list) allocate_object_list();
        remove_all_objects();
        inventory = {};
        for (int i = 0; i < size_limits.monster_races; i++) {
            monster_kind_list[i].population = 0;
            monster_kind_list[i].population_limit = 1;  // every unique alive
            monster_kind_list[i].char_ = monster_kind_list[i].default_char;
            monster_kind_list[i].attr = monster_kind_list[i].default_attr;
        }
        for (int i = 0; i < size_limits.object_kinds; i++) object_kind_list[i].memory = 0;
        for (int i = 0; i < size_limits.artifacts; i++) artifact_list[i].created = 0;
    }
    void TearDown() override {
        std::copy(artifacts.begin(), artifacts.end(), artifact_list);
        remove_all_objects();
        inventory = {};
        free_monster_lists();
        more_tall_display = saved_tall;
        LooksTest::TearDown();
    }

    // Race 0 is skipped, so a result of 0 means that no race matched.
    static int first_race(bool (*want)(const monster_kind&)) {
        for (int r = 1; r < size_limits.monster_races; r++)
            if (monster_kind_list[r].name && want(monster_kind_list[r])) return r;
        return 0;
    }
    static std::string race_name(int r) { return monster_kind_names + monster_kind_list[r].name; }

    // The text a writer puts into a file.
    template <typename F>
    static std::string written(F write) {
        FILE* f = std::tmpfile();
        write(f);
        std::fflush(f);
        std::rewind(f);
        std::string s;
        // The int keeps EOF apart from a byte of 255, which a char could confuse.
        for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
        std::fclose(f);
        return s;
    }
};
