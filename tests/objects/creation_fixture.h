#pragma once
// Helpers for the tests of object creation and dropping: a small table of
// kinds, artifacts and egos of the test's own that stands in for the loaded
// content while a test runs, the shipped content with the creation tables,
// and the creation globals put back to their plain state.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/messages.h"
#include "core/random.h"
#include "core/strings.h"
#include "state/alloc_tables.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/object_data.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "objects/creation.h"
#include "objects/item_sets.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "level_picture.h"
#include "objects_fixture.h"

// Creation globals and the player fields creation reads, in their plain state.
inline void reset_creation_state() {
    object_depth = 0;
    required_object_type = 0;
    kind_filter_hook = nullptr;
    kind_weight_total = 0;
    forced_coin_kind = 0;
    magic_roll_mode = 0;
    level_rating = 0;
    level_is_live = 1;
    player->luck = 100;
    player->dungeon_level = 1;
    player->deepest_level = 1;
    player->score_flags = 0;
    player->wizard_mode = 0;
    player->oath = 0;
    for (auto& s : player->skills) s = skill_state{};
    set_option(option_id::birth_no_artifacts, false);
    rng_quick_mode = 0;
    // Seeding mixes from the table's position: start from the same one, so
    // that a test draws the same whichever tests ran before it.
    rng_index = 0;
    rng_seed_table(20261227);
}

// The log's newest messages, newest first.
inline std::vector<std::string> newest_messages(int n) {
    std::vector<std::string> out;
    for (int age = 0; age < n && age < logged_message_count(); age++) out.emplace_back(logged_message_text(age));
    return out;
}

// A table of the test's own kinds, artifacts and egos, installed in place of
// the loaded lists for the fixture's lifetime. Kind 0, artifact 0 and ego 0
// stay empty records.
class content_fixture {
public:
    explicit content_fixture(int kinds = 16, int artifacts = 64, int egos = 16)
        : kinds_(kinds), artifacts_(artifacts), egos_(egos), allowed_(kinds, 1), weights_(kinds, 0) {
        // Loading the terrain reads the shipped limits: do it before they are saved.
        load_shipped_terrain_for_pictures();
        saved_limits_ = size_limits;
        saved_kinds_ = object_kind_list;
        saved_kind_names_ = object_kind_names;
        saved_artifacts_ = artifact_list;
        saved_artifact_names_ = artifact_names;
        saved_egos_ = ego_item_list;
        saved_ego_names_ = ego_item_names;
        saved_ego_alloc_ = ego_alloc_table;
        saved_ego_alloc_count_ = ego_alloc_count;
        saved_allowed_ = kind_allowed;
        saved_weights_ = kind_weights;
        size_limits.object_kinds = static_cast<uint16_t>(kinds);
        size_limits.artifacts = static_cast<uint16_t>(artifacts);
        size_limits.ego_items = static_cast<uint16_t>(egos);
        names_.assign(1, '\0');
        object_kind_list = kinds_.data();
        object_kind_names = names_.data();
        artifact_list = artifacts_.data();
        artifact_names = names_.data();
        ego_item_list = egos_.data();
        ego_item_names = names_.data();
        ego_alloc_table = nullptr;
        ego_alloc_count = 0;
        kind_allowed = allowed_.data();
        kind_weights = weights_.data();
        kind_weight_total = 0;
    }
    ~content_fixture() {
        size_limits = saved_limits_;
        object_kind_list = saved_kinds_;
        object_kind_names = saved_kind_names_;
        artifact_list = saved_artifacts_;
        artifact_names = saved_artifact_names_;
        ego_item_list = saved_egos_;
        ego_item_names = saved_ego_names_;
        ego_alloc_table = saved_ego_alloc_;
        ego_alloc_count = saved_ego_alloc_count_;
        kind_allowed = saved_allowed_;
        kind_weights = saved_weights_;
        kind_weight_total = 0;
    }
    content_fixture(const content_fixture&) = delete;
    content_fixture& operator=(const content_fixture&) = delete;

    // A kind at index k: its name (with the data file's markers), type and sub-type.
    object_kind& kind(int k, const char* name, int tval, int sval) {
        object_kind& r = kinds_.at(k);
        r = object_kind{};
        r.name = add_name(name);
        r.tval = static_cast<uint8_t>(tval);
        r.sval = static_cast<uint8_t>(sval);
        r.memory = object_memory.aware;
        return r;
    }
    artifact_record& artifact(int a, const char* name, int tval, int sval) {
        artifact_record& r = artifacts_.at(a);
        r = artifact_record{};
        r.name = static_cast<uint16_t>(add_name(name));
        r.tval = static_cast<uint8_t>(tval);
        r.sval = static_cast<uint8_t>(sval);
        return r;
    }
    // An ego that fits every sub-type of one type, in the allocation table.
    ego_kind& ego(int e, const char* name, int tval, int level = 0) {
        ego_kind& r = egos_.at(e);
        r = ego_kind{};
        r.name = add_name(name);
        r.tval[0] = static_cast<uint8_t>(tval);
        r.min_sval[0] = 0;
        r.max_sval[0] = 255;
        r.level = static_cast<uint8_t>(level);
        r.rarity = 1;
        ego_alloc_.push_back(ego_alloc_entry{static_cast<int16_t>(e), static_cast<uint8_t>(level), 100, 100, 100});
        ego_alloc_table = ego_alloc_.data();
        ego_alloc_count = static_cast<int16_t>(ego_alloc_.size());
        return r;
    }

private:
    uint32_t add_name(const char* name) {
        // The buffer may move: the lists read it only through the globals.
        const uint32_t at = static_cast<uint32_t>(names_.size());
        names_.insert(names_.end(), name, name + std::strlen(name) + 1);
        object_kind_names = artifact_names = ego_item_names = names_.data();
        return at;
    }

    std::vector<object_kind> kinds_;
    std::vector<artifact_record> artifacts_;
    std::vector<ego_kind> egos_;
    std::vector<ego_alloc_entry> ego_alloc_;
    std::vector<uint8_t> allowed_;
    std::vector<uint8_t> weights_;
    std::vector<char> names_;
    size_limits_record saved_limits_{};
    object_kind* saved_kinds_ = nullptr;
    char* saved_kind_names_ = nullptr;
    artifact_record* saved_artifacts_ = nullptr;
    char* saved_artifact_names_ = nullptr;
    ego_kind* saved_egos_ = nullptr;
    char* saved_ego_names_ = nullptr;
    ego_alloc_entry* saved_ego_alloc_ = nullptr;
    int16_t saved_ego_alloc_count_ = 0;
    uint8_t* saved_allowed_ = nullptr;
    uint8_t* saved_weights_ = nullptr;
};

// The shipped terrain and object data with the start-up tables creation
// needs, once per process.
inline void load_shipped_content() {
    load_shipped_terrain_for_pictures();
    load_shipped_objects();
    static bool tables_built = false;
    if (!tables_built) {
        fill_artifact_item_sets();
        tables_built = true;
    }
    // Other fixtures free the allocation tables in their tear-down.
    if (!kind_allowed) allocate_kind_tables(size_limits.object_kinds);
    if (!ego_alloc_table) build_ego_alloc_table(ego_item_list, size_limits.ego_items);
    if (!object_list) allocate_object_list();
}

// Common set-up: plain creation state and a message log that records.
class creation_test : public ::testing::Test {
protected:
    void SetUp() override {
        reset_creation_state();
        set_up_message_log();
        game_in_progress = 1;
        player->dead = 0;
    }
    void TearDown() override {
        game_in_progress = 0;
        free_message_log();
        reset_creation_state();
    }
};
