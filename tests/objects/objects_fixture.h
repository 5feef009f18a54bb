/*
 * Gives a test a known object world built on the game's own global tables. load_shipped_objects
 * fills them; SetUp takes one snapshot of kinds, flavors and artifacts, then copies it back and
 * resets the object list, inventory, player and messages. The helpers work on the live tables:
 * kind finds an index, make turns it into an object_entry, and name formats that entry. A test may
 * change kinds in place, since the next SetUp undoes it. A derived fixture that overrides SetUp or
 * TearDown has to call the ones here.
 */
#pragma once
// The shipped object kinds, artifacts, ego items and flavors, loaded once per
// test binary and put back as loaded before every test; a small object list;
// objects made from kinds; and the messages the game logged.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/messages.h"
#include "core/quarks.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/object_data.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "objects/flavors.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "test_support.h"

// Loads the shipped object data once, with caches in this process's own directory.
inline void load_shipped_objects() {
    // Later calls return here once the four lists and the object limit are set.
    if (object_kind_list && artifact_list && ego_item_list && flavor_list && size_limits.objects) return;
    // The directories and the message hook are globals borrowed for the load, saved here and put
    // back at the end.
    char* saved_edit = lib_dir_edit;
    char* saved_data = lib_dir_data;
    void (*saved_hook)(const char*) = data_file_message_hook;
    const std::string data_dir = test_temp_dir() + "object-data";
    std::filesystem::create_directories(data_dir);
    lib_dir_edit = string_duplicate(QUELMIRE_SOURCE_DIR "/lib/edit");
    lib_dir_data = string_duplicate(data_dir.c_str());
    data_file_message_hook = [](const char*) {};
    // Order matters: the limits come first, as size_limits gives the table lengths, and
    // self-evident kinds are marked once the kinds exist and before SetUp takes its snapshot.
    load_limits_file();
    load_object_file();
    mark_self_evident_kinds();
    load_artifact_file();
    load_ego_item_file();
    load_flavor_file();
    string_release(lib_dir_edit);
    string_release(lib_dir_data);
    lib_dir_edit = saved_edit;
    lib_dir_data = saved_data;
    data_file_message_hook = saved_hook;
}

class objects_test : public ::testing::Test {
protected:
    // Function-local statics outlive each fixture object, so one snapshot serves the whole test
    // binary.
    static std::vector<object_kind>& kinds_as_loaded() {
        static std::vector<object_kind> v;
        return v;
    }
    static std::vector<flavor_record>& flavors_as_loaded() {
        static std::vector<flavor_record> v;
        return v;
    }
    static std::vector<artifact_record>& artifacts_as_loaded() {
        static std::vector<artifact_record> v;
        return v;
    }

    void SetUp() override {
        load_shipped_objects();
        ASSERT_NE(object_kind_list, nullptr);
        // An empty kind snapshot stands for all three, which are filled together before the first
        // test body runs.
        if (kinds_as_loaded().empty()) {
            kinds_as_loaded().assign(object_kind_list, object_kind_list + size_limits.object_kinds);
            flavors_as_loaded().assign(flavor_list, flavor_list + size_limits.flavors);
            artifacts_as_loaded().assign(artifact_list, artifact_list + size_limits.artifacts);
        }
        std::copy(kinds_as_loaded().begin(), kinds_as_loaded().end(), object_kind_list);
        std::copy(flavors_as_loaded().begin(), flavors_as_loaded().end(), flavor_list);
        std::copy(artifacts_as_loaded().begin(), artifacts_as_loaded().end(), artifact_list);
        forget_loaded_flavors();
        if (!object_list) allocate_object_list();
        remove_all_objects();
        for (object_entry& o : inventory) clear_object_entry(&o);
        name_quantity_override = 0;
        name_flavor_override = 0;
        set_option_defaults();
        *player = player_record{};
        player_realm_record = nullptr;
        // The quark table is set up once per process, while the message log is set up again for
        // each test.
        static bool quarks_ready = false;
        if (!quarks_ready) set_up_quark_table();
        quarks_ready = true;
        set_up_message_log();
        game_in_progress = 1;
        level_is_live = 0;
        message_line_busy = 0;
        message_column = 0;
    }
    void TearDown() override {
        game_in_progress = 0;
        level_is_live = 0;
        message_line_busy = 0;
        message_column = 0;
        // Hooks installed by one test must not be called during the next.
        monster_chain_head_hook = nullptr;
        trap_chain_head_hook = nullptr;
    }

    // The messages logged since SetUp, oldest first.
    static std::vector<std::string> messages() {
        std::vector<std::string> out;
        // Age 0 is the newest message, so three messages are read at ages 2, 1 and 0.
        for (int age = logged_message_count() - 1; age >= 0; age--) out.emplace_back(logged_message_text(age));
        return out;
    }

    // The first kind of that type and sub-type (failing the test when none).
    static int kind(int type, int sub_type) {
        // The search starts at 1, which leaves 0 free to mean not found. Nameless entries are
        // skipped.
        for (int k = 1; k < size_limits.object_kinds; k++) {
            if (object_kind_list[k].name && object_kind_list[k].tval == type && object_kind_list[k].sval == sub_type)
                return k;
        }
        // Records the failure without ending the test, so the caller goes on with kind 0.
        ADD_FAILURE() << "no kind (" << type << "," << sub_type << ")";
        return 0;
    }
    static object_kind& kind_record(int k) { return object_kind_list[k]; }
    // The first kind of (type, sub-type), stripped of its flags and pvals so
    // that only what a test gives its objects shows.
    static int stripped_kind(int type, int sub_type) {
        const int k = kind(type, sub_type);
        // This is the live table entry: objects made earlier keep the values they copied, later
        // ones get zeros.
        object_kind& r = kind_record(k);
        r.flags1 = r.flags2 = r.flags3 = 0;
        r.pval = 0;
        r.pval_flags = 0;
        return k;
    }

    // A fresh object of a kind, as object creation would start it.
    static object_entry make(int k, int quantity = 1) {
        // Fields not set below, knowledge among them, start at zero.
        object_entry o{};
        const object_kind& r = object_kind_list[k];
        o.k_idx = static_cast<int16_t>(k);
        o.tval = r.tval;
        o.sval = r.sval;
        o.pval1 = r.pval;
        o.pval1_flags = r.pval_flags;
        o.to_skill = r.to_skill;
        o.to_deadliness = r.to_deadliness;
        o.to_armor = r.to_armor;
        o.base_armor = r.base_armor;
        o.dice_count = r.dice_count;
        o.dice_sides = r.dice_sides;
        o.weight = r.weight;
        // Held in eight bits, so 255 is the largest quantity and 256 would wrap to 0.
        o.quantity = static_cast<uint8_t>(quantity);
        o.base_value = r.cost;
        o.price_percent = 100;
        return o;
    }
    static object_entry make(int type, int sub_type, int quantity) { return make(kind(type, sub_type), quantity); }

    // The name with the article, at a detail mode.
    static std::string name(const object_entry& o, int detail = 3, int article = 1) {
        char buffer[256];
        format_object_name(buffer, sizeof buffer, &o, article, detail);
        return buffer;
    }

    static void set_aware(int k, bool aware) {
        if (aware) {
            object_kind_list[k].memory |= object_memory.aware;
        } else {
            object_kind_list[k].memory &= static_cast<uint8_t>(~object_memory.aware);
        }
    }
};
