/*
 * Builds a known game state in the program's globals and turns it into savefile bytes and back, so
 * tests can compare whole files. Parsed content is copied before each test, and those copies undo
 * whatever a test or a load does to the shared lists. A typical test calls populate, then save,
 * then load, which wipes the globals before reading. offset_of finds the byte that a state change
 * moves, and edited writes a chosen value at such an offset to produce altered files. Since
 * everything passes through globals, calls within a test depend on their order.
 */
#pragma once
// The shipped content loaded once per test binary, a game state rebuilt from
// a seed before every savefile test, and helpers that save, edit and load
// whole files.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/format.h"
#include "ui/messages.h"
#include "core/quarks.h"
#include "core/random.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/savefile_bytes.h"
#include "data/savefile_layout.h"
#include "data/savefile_records.h"
#include "data/store_data.h"
#include "data/terrain.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "objects/flavors.h"
#include "objects/object_record.h"
#include "objects/stores.h"
#include "game/startup.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "data/savefile_dungeon.h"
#include "world/effects.h"
#include "world/trap_list.h"
#include "level_picture.h"
#include "test_support.h"

// Parses the content files with the library paths and message hook temporarily swapped, then puts
// the caller's values back. Returns at once when all five lists tested below exist, so calling it
// before each test costs little.
inline void load_shipped_content_for_savefiles() {
    // Another test of the binary may have freed the shipped files since.
    if (object_kind_list && artifact_list && monster_kind_list && quest_list && flavor_list) return;
    char* saved_edit = lib_dir_edit;
    char* saved_data = lib_dir_data;
    void (*saved_hook)(const char*) = data_file_message_hook;
    // The data path points into the test temp directory while the loaders run, whereas the edit
    // path reads from the source tree.
    const std::string data_dir = test_temp_dir() + "savefile-data";
    std::filesystem::create_directories(data_dir);
    lib_dir_edit = string_duplicate(QUELMIRE_SOURCE_DIR "/lib/edit/");
    lib_dir_data = string_duplicate((data_dir + "/").c_str());
    // A lambda without captures converts to the plain function pointer the hook needs; this one
    // discards the loaders' messages.
    data_file_message_hook = [](const char*) {};
    load_limits_file();
    load_terrain_file();
    load_object_file();
    mark_self_evident_kinds();
    load_artifact_file();
    load_ego_item_file();
    load_flavor_file();
    load_monster_file();
    load_quest_file();
    parse_store_file();
    // Only the two duplicates made above are released. The saved pointers go back afterwards, so
    // the caller's own strings are never freed here.
    string_release(lib_dir_edit);
    string_release(lib_dir_data);
    lib_dir_edit = saved_edit;
    lib_dir_data = saved_data;
    data_file_message_hook = saved_hook;
}

// SetUp leaves only the plain reset state. A test that needs a character with belongings has to
// call populate itself.
class savefile_test : public ::testing::Test {
protected:
    // These vectors are copies taken in SetUp before the test changes anything. reset_state and
    // TearDown write them back over the global lists, so their sizes must stay those of the lists.
    std::vector<object_kind> kinds;
    std::vector<monster_kind> races;
    std::vector<quest_record> quests;
    std::vector<artifact_record> artifacts;
    // Goes with the artifacts copy: restore_artifacts puts records and names back together.
    std::vector<char> artifact_name_bytes;

    void SetUp() override {
        load_shipped_content_for_savefiles();
        ASSERT_NE(object_kind_list, nullptr);
        ASSERT_NE(monster_kind_list, nullptr);
        ASSERT_NE(quest_list, nullptr);
        // Copying has to come before reset_state at the end of SetUp, which writes these vectors
        // back into the lists.
        kinds.assign(object_kind_list, object_kind_list + size_limits.object_kinds);
        races.assign(monster_kind_list, monster_kind_list + size_limits.monster_races);
        quests.assign(quest_list, quest_list + size_limits.quests);
        artifacts.assign(artifact_list, artifact_list + size_limits.artifacts);
        artifact_name_bytes.assign(artifact_names, artifact_names + artifact_name_size());
        set_up_quark_table();
        set_up_message_log();
        allocate_monster_lists();
        allocate_object_list();
        allocate_trap_list();
        allocate_effect_list();
        allocate_store_list();
        // TearDown has no matching free for the level storage, so it is allocated only when absent
        // and later tests reuse it.
        if (!cave_info) allocate_level_storage();
        reset_state();
    }
    void TearDown() override {
        // The level is emptied first, while the monster, object, trap and effect lists still
        // exist.
        empty_current_level();
        free_effect_list();
        free_store_list();
        free_trap_list();
        free_object_list();
        free_monster_lists();
        free_message_log();
        free_quark_table();
        // populate marks kinds as known, rewrites quests and flags artifacts as created. Writing
        // the copies back keeps those changes from reaching other tests in the same binary.
        std::copy(kinds.begin(), kinds.end(), object_kind_list);
        std::copy(races.begin(), races.end(), monster_kind_list);
        std::copy(quests.begin(), quests.end(), quest_list);
        restore_artifacts();
        // reset_state does not assign this flag, so a value set by a test survives the reset
        // inside load and is cleared here.
        request_fiddle_mode = 0;
    }

    // Everything a load overwrites, back to the plain state of a fresh start.
    void reset_state() {
        *player = player_record{};
        // Zeroing comes before the option defaults and the two values after them, since it would
        // wipe them otherwise.
        std::memset(&player_settings, 0, sizeof player_settings);
        set_option_defaults();
        player_settings.delay_factor = 5;
        player_settings.hitpoint_warn = 3;
        autosave_frequency = 0;
        more_tall_display = 0;
        map_display_precise_fit = 0;
        clear_y = 4;
        clear_x = 6;
        status_row_kinds.fill(0);
        free_message_log();
        set_up_message_log();
        // An object's inscription is a quark id from this table. Rebuilding the table makes
        // earlier ids meaningless, so an inscribed object that a test keeps across a reset must be
        // made again.
        free_quark_table();
        set_up_quark_table();
        std::copy(kinds.begin(), kinds.end(), object_kind_list);
        std::copy(races.begin(), races.end(), monster_kind_list);
        std::copy(quests.begin(), quests.end(), quest_list);
        restore_artifacts();
        for (int r = 0; r < size_limits.monster_races; r++) monster_memory_list[r] = monster_memory{};
        for (object_entry& o : inventory) clear_object_entry(&o);
        allocate_store_list();
        lives_count = 0;
        savefile_save_count = 0;
        savefile_time = 0;
        rng_index = 0;
        rng_table.fill(0);
        flavor_seed = town_seed = 0;
        glyph_count = monster_trap_count = theft_alert = 0;
        ghost_bone_number = 0;
        level_feeling = feeling_pending = 0;
        noise_total = 0;
        level_start_turn = 0;
        turn = 0;
        // The smallest level a living character's file holds.
        empty_current_level();
        ASSERT_TRUE(make_level_from_picture({"###", "#@#", "###"}));
    }

    // The records and their name buffer as loaded (a load rebuilds the buffer).
    void restore_artifacts() {
        std::copy(artifacts.begin(), artifacts.end(), artifact_list);
        // Each call hands over a newly allocated buffer, while the vector stays intact for the
        // next reset.
        char* names = static_cast<char*>(memory_alloc(artifact_name_bytes.size()));
        std::memcpy(names, artifact_name_bytes.data(), artifact_name_bytes.size());
        replace_artifact_names(names, static_cast<uint32_t>(artifact_name_bytes.size()));
    }

    // The first defined kind of a type.
    static int kind_of_type(int type, int nth = 0) {
        // Index 0 is skipped because 0 is the answer for no match. nth falls only on a defined
        // kind of the right type, as the earlier conditions short-circuit: with nth 1, the first
        // match lowers it to 0 and the second is returned.
        for (int k = 1; k < size_limits.object_kinds; k++) {
            if (object_kind_list[k].tval == type && object_kind_list[k].name && nth-- == 0) return k;
        }
        return 0;
    }
    // Needs a valid kind index, which is not checked, and a quark table already set up if an
    // inscription is given. Quantity is stored in eight bits, so it must not exceed 255.
    static object_entry make_object(int k_idx, int quantity, const char* inscription = nullptr) {
        object_entry o{};
        const object_kind& k = object_kind_list[k_idx];
        o.k_idx = static_cast<int16_t>(k_idx);
        o.tval = k.tval;
        o.sval = k.sval;
        // A stack of rods carries the kind's value once per rod: three rods of a kind with pval 10
        // get 30. Other types keep the kind's value whatever the quantity.
        o.pval1 = k.tval == tval.rod ? static_cast<int16_t>(k.pval * quantity) : k.pval;
        o.weight = k.weight;
        o.quantity = static_cast<uint8_t>(quantity);
        o.base_value = k.cost;
        o.price_percent = 100;
        o.dice_count = k.dice_count;
        o.dice_sides = k.dice_sides;
        o.knowledge = object_knowledge.sensed;
        o.feeling = 5;
        o.inscription = inscription ? intern_quark(inscription) : 0;
        return o;
    }

    // A created character with a pack, equipment, messages, memory, two
    // quests, created artifacts and a stocked store, drawn from the seed.
    void populate(uint32_t seed) {
        reset_state();
        rng_quick_mode = 0;
        // Seeding must follow reset_state, which zeroes the generator's table and index. The draws
        // below feed only stats, gold and skills, in that order, so an added draw shifts every
        // value after it.
        rng_seed_table(seed);
        player_record& p = *player;
        format_bounded(player_settings.full_name, sizeof player_settings.full_name, "%s", "Wren Tallow");
        format_bounded(p.death_cause, sizeof p.death_cause, "%s", "(alive and well)");
        format_bounded(p.background_text, sizeof p.background_text, "%s", "You are the second child of a miller.");
        p.race = 1;
        p.sex = 1;
        p.realm = 1;
        ASSERT_TRUE(bind_player_table_rows());
        p.character_mode = CHARACTER_MODE_NORMAL;
        p.hit_dice_size = 10;
        p.age = 20;
        p.height = 70;
        p.weight = 150;
        for (int s = 0; s < STAT_COUNT; s++) {
            p.stat_rolled[s] = static_cast<int16_t>(8 + random_below(10));
            p.stat_perm[s] = p.stat_now[s] = p.stat_rolled[s];
        }
        p.luck = 100;
        p.power = 7;
        p.gold = 1234 + random_below(100);
        p.unspent_exp = 500;
        p.hp_max = p.hp_now = 42;
        p.mana_max = p.mana_now = 9;
        p.deepest_level = 5;
        p.nourishment = 9000;
        p.turn_energy = 100;
        p.unarmed_style = 7;
        p.shape = SHAPE_NORMAL;
        p.inn = 2;
        p.last_move_direction = 6;
        p.oath = oath_flags.sorcery;
        p.weather = {-3, 0, 5};
        p.weather_forecast = {1, 2, -7};
        p.counter_haste = 12;
        p.counter_nexus_field = 3;
        p.nexus_field_strength = 8;
        p.target_monster = 0;
        p.target_kind = 1;
        for (int s = 0; s < 27; s++) {
            p.skills[s].max = static_cast<uint16_t>(random_below(60));
            p.skills[s].cur = p.skills[s].max;
            p.skills[s].practice = static_cast<uint32_t>(random_below(100000));
        }
        p.talents[3].timeout = 17;
        p.essences[2] = 4;
        // Gives a rising table that is easy to check by hand: entry 0 is 10, entry 1 is 13 and
        // entry 4 is 22.
        for (int i = 0; i < POWER_LEVEL_COUNT; i++) p.level_hp_table[i] = static_cast<int16_t>(10 + i * 3);
        p.spell_state[1] = SPELL_STATE_CAST;
        p.food_levels = {20000, 15000, 2000, 1000, 500, 100};
        p.layout_options_tab = 1;
        p.skill_screen_cursor = 4;
        flavor_seed = 0x12345u;
        town_seed = 0x0abcdefu;
        level_feeling = 4;
        noise_total = 321;
        level_start_turn = 1000;
        turn = 5432;
        glyph_count = 1;
        ghost_bone_number = 3;
        lives_count = 2;
        set_option(option_id::use_old_target, true);
        player_settings.window_flags[2] = pending_window.inventory | pending_window.messages;
        status_row_kinds[0] = 3;
        status_row_kinds[5] = 9;
        autosave_frequency = 1000;
        more_tall_display = 1;

        // Pack, equipment and quiver.
        const int food = kind_of_type(tval.food), potion = kind_of_type(tval.potion);
        const int sword = kind_of_type(tval.sword), boots = kind_of_type(tval.boots);
        const int arrow = kind_of_type(tval.arrow), rod = kind_of_type(tval.rod);
        // kind_of_type returns 0 when nothing matches, so this stops populate before it builds
        // objects from kind 0.
        ASSERT_TRUE(food && potion && sword && boots && arrow && rod);
        inventory[0] = make_object(food, 5, "@e1");
        inventory[1] = make_object(potion, 2);
        inventory[2] = make_object(rod, 3, "zap");
        inventory[24] = make_object(sword, 1, "@w0 trusty");
        inventory[35] = make_object(boots, 1);
        inventory[37] = make_object(arrow, 40, "=g");
        // Both counts must agree with the slots filled above: three entries at 0 to 2, and three
        // more at 24, 35 and 37.
        p.pack_count = 3;
        p.worn_count = 3;
        int32_t weight = 0;
        // Weight is per single item, so the 40 arrows count 40 times. The sum is kept in 32 bits
        // and narrowed only when stored.
        for (const object_entry& o : inventory) weight += o.quantity * o.weight;
        p.carried_weight = static_cast<int16_t>(weight);

        for (int i = 0; i < 200; i++) {
            char text[64];
            format_bounded(text, sizeof text, "Message number %d of the run.", i);
            log_message(text, i % 7);
            // Repeats follow their original directly, at 0, 50, 100 and 150, making 204 calls in
            // all with types from 0 to 6.
            if (i % 50 == 0) log_message(text, i % 7);  // a repeated one
        }

        // Each race gets different numbers, so a record read back into the wrong place shows up:
        // race 39 has 117 sightings and 39 kills.
        for (int r = 1; r < 40; r++) {
            monster_memory& l = monster_memory_list[r];
            l.sightings = static_cast<int16_t>(r * 3);
            l.kills = static_cast<int16_t>(r);
            l.known_gen_flags = monster_kind_list[r].gen_flags;
            l.known_kind_flags = monster_kind_list[r].kind_flags;
            l.blows_seen[1] = 2;
        }
        // Marks kinds 1, 4, 7 and so on, leaving unmarked ones between them. The bits are added to
        // whatever memory the kind already has.
        for (int k = 1; k < size_limits.object_kinds; k += 3) object_kind_list[k].memory |= 0x01 | 0x04;

        int fixed = -1;
        for (int q = 0; q < size_limits.quests; q++) {
            if (quest_list[q].kind == QUEST_KIND_FIXED) {
                fixed = q;
                break;
            }
        }
        ASSERT_GE(fixed, 0);
        quest_list[fixed].killed = 3;
        // Picks a slot other than the fixed quest's, so the file holds both: slot 1 if the fixed
        // quest is in slot 0, otherwise slot 0.
        const int inn = fixed == 0 ? 1 : 0;
        quest_record& iq = quest_list[inn];
        iq = quest_record{};
        iq.kind = QUEST_KIND_INN;
        iq.reward_kind = 1;
        iq.level = 4;
        iq.reward_level = 4;
        iq.race = 12;
        iq.to_kill = 6;
        // Two of six killed leaves the quest in progress.
        iq.killed = 2;
        iq.deadline_active = 1;
        iq.deadline = 30;
        iq.difficulty = 2;
        iq.monster_learned = 1;
        p.current_quest = 4;
        p.quest_memories[0] = {QUEST_KIND_INN, 3, 20, 5, 1, 0};

        // Flags artifacts 1 to 5; restore_artifacts undoes this at the next reset.
        for (int a = 1; a < 6; a++) artifact_list[a].created = 1;

        store_record& st = store_list[1];
        st.owner = 2;
        st.insults = 1;
        st.invested_gold = 500;
        st.stock[0] = make_object(potion, 4);
        st.stock[1] = make_object(food, 9);
        st.stock[2] = make_object(boots, 1);
        // Must equal the number of stock entries filled above.
        st.stock_count = 3;
    }

    // Saving into bytes; fails the test on a non-zero result.
    std::vector<uint8_t> save() {
        std::vector<uint8_t> file;
        // EXPECT is used because ASSERT cannot return from a function with a value. After a
        // failure the test goes on with whatever bytes were written.
        EXPECT_EQ(savefile_write(&file), 0);
        return file;
    }
    // Loading into a reset state.
    int load(const std::vector<uint8_t>& file) {
        // Resetting first means that what a test finds afterwards came from the file or the plain
        // state, not from the state that was saved. The read's result is returned unchecked, so
        // tests can also expect a refusal.
        reset_state();
        // Cleared so that a note found afterwards belongs to this load.
        savefile_last_note[0] = '\0';
        return savefile_read(file);
    }

    // The first decoded byte in which two files of the same state differ,
    // apart from the save time, count and sums; -1 when they agree.
    static long first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        std::vector<uint8_t> pa = comparable(a), pb = comparable(b);
        const size_t n = std::min(pa.size(), pb.size());
        for (size_t i = 0; i < n; i++) {
            if (pa[i] != pb[i]) return static_cast<long>(i);
        }
        // When one file merely continues the other, the answer is the shorter length: 100 and 104
        // bytes that agree up to 100 give 100.
        return pa.size() == pb.size() ? -1 : static_cast<long>(n);
    }
    // Decoded bytes with the time, the save count and the sums blanked.
    static std::vector<uint8_t> comparable(const std::vector<uint8_t>& file) {
        std::vector<uint8_t> p = savefile_decode(file);
        // Two saves of one state may differ in these fields, so they are zeroed: bytes 8 to 11, 14
        // and 15, and the sums at the very end. The size checks keep short or empty decoded data
        // in bounds.
        for (size_t i = 8; i < 12 && i < p.size(); i++) p[i] = 0;
        for (size_t i = 14; i < 16 && i < p.size(); i++) p[i] = 0;
        for (size_t i = 0; i < SAVEFILE_SUM_BYTES && i < p.size(); i++) p[p.size() - 1 - i] = 0;
        return p;
    }

    // Where the state edit moves the file: saves before and after it.
    long offset_of(const std::function<void()>& edit) {
        const std::vector<uint8_t> before = save();
        // The edit stays in force after the return. The result is the first changed byte, not
        // always the field's start: a little-endian field going from 5 to 261 changes only its
        // second byte. It is -1 if the edit leaves no trace in the file.
        edit();
        const std::vector<uint8_t> after = save();
        return first_difference(before, after);
    }

    // A copy of the file with value stored little-endian over width bytes at
    // the decoded offset, re-encoded with correct sums.
    static std::vector<uint8_t> edited(const std::vector<uint8_t>& file, long offset, uint32_t value, int width) {
        std::vector<uint8_t> plain = savefile_decode(file);
        // Value 0x01020304 with width 2 writes 04 and then 03. Width must be at most 4, and the
        // whole range must lie inside the decoded bytes; neither is checked, so rule out a -1 from
        // offset_of first.
        for (int i = 0; i < width; i++) plain[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(value >> (8 * i));
        return savefile_encode(plain);
    }
};
