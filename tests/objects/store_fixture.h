#pragma once
// The stores on a headless screen: the shipped store file and object kinds,
// the creation tables, a level with building entrances, fixture owners and
// stock tables, a few fixture races and quest records for the inn, and the
// screens a key script dumps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/prompts.h"
#include "core/quarks.h"
#include "ui/screen.h"
#include "data/monster_data.h"
#include "data/store_data.h"
#include "game/movement_fixture.h"
#include "game_script.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "objects/creation_fixture.h"
#include "objects/haggling.h"
#include "objects/pack.h"
#include "objects/quests.h"
#include "objects/store_visit.h"
#include "objects/stores.h"
#include "state/races.h"
#include "player/recalculation.h"
#include "test_support.h"

// The shipped store file, once per process.
inline void load_shipped_store_file() {
    static bool loaded = false;
    static decltype(store_owners) owners;
    static decltype(store_stock_table) table;
    static decltype(store_sells_tvals) sold;
    static decltype(store_race_price_adjust) adjust;
    if (!loaded) {
        char* saved = lib_dir_edit;
        lib_dir_edit = string_duplicate(QUELMIRE_SOURCE_DIR "/lib/edit");
        EXPECT_EQ(parse_store_file(), 0);
        string_release(lib_dir_edit);
        lib_dir_edit = saved;
        owners = store_owners;
        table = store_stock_table;
        sold = store_sells_tvals;
        adjust = store_race_price_adjust;
        loaded = true;
    }
    store_owners = owners;
    store_stock_table = table;
    store_sells_tvals = sold;
    store_race_price_adjust = adjust;
    bargain_difficulty = DEFAULT_BARGAIN_DIFFICULTY;
}

class store_test : public movement_test {
protected:
    static constexpr int RACES = 12;
    static constexpr int QUESTS = 5;
    std::vector<monster_kind> races;
    std::vector<quest_record> quests;
    std::string race_names;
    std::string race_texts;
    monster_kind* saved_races = nullptr;
    char* saved_race_names = nullptr;
    char* saved_race_texts = nullptr;
    quest_record* saved_quests = nullptr;
    size_limits_record saved_limits{};

    void SetUp() override {
        movement_test::SetUp();
        load_shipped_content();
        reset_creation_state();
        load_shipped_store_file();
        allocate_store_list();
        saved_limits = size_limits;
        saved_races = monster_kind_list;
        saved_race_names = monster_kind_names;
        saved_race_texts = monster_kind_texts;
        saved_quests = quest_list;
        races.assign(RACES, monster_kind{});
        quests.assign(QUESTS, quest_record{});
        race_names.assign(1, '\0');
        race_texts.assign(1, '\0');
        monster_kind_list = races.data();
        monster_kind_names = race_names.data();
        monster_kind_texts = race_texts.data();
        quest_list = quests.data();
        size_limits.monster_races = RACES;
        size_limits.quests = QUESTS;
        // An Elf whose charisma (17, one more for the race) has index 15:
        // the price table's 100 %, kept by every recalculation in the store.
        player->race = 1;
        bind_player_table_rows();
        for (int i = 0; i < STAT_COUNT; i++) player->stat_perm[i] = player->stat_now[i] = 15;
        player->stat_perm[STAT_CHR] = player->stat_now[STAT_CHR] = 17;
        quiet_recalculation = 1;
        player->pending_update |= pending_update.bonuses;
        recalculate_player();
        quiet_recalculation = 0;
        ASSERT_EQ(player->stat_table_index[STAT_CHR], 15);
        player->gold = 5000;
        player->power = 20;
        player->dungeon_level = 0;
        player->deepest_level = 5;
        player->inn = 8;
        copy_bounded(player_settings.full_name, "Wren", sizeof player_settings.full_name);
        turn = 100000;
        haggle_has_offered = 0;
        haggle_last_increment = 0;
        store_page_size = 12;
        store_page_top = 0;
        store_buying_index = -1;
        set_current_store(1);
        for (int s = 0; s < STORE_COUNT; s++) set_owner(s, 10000, 150, 110, 5, 20, 1);
        dump_file = test_temp_dir() + "store-dump.txt";
        std::remove(dump_file.c_str());
        headless_set_screen_file(dump_file, false);
    }
    void TearDown() override {
        headless_set_screen_file("", false);
        set_option(option_id::never_haggle, false);
        set_option(option_id::birth_no_stores, false);
        free_store_list();
        monster_kind_list = saved_races;
        monster_kind_names = saved_race_names;
        monster_kind_texts = saved_race_texts;
        quest_list = saved_quests;
        size_limits = saved_limits;
        screen_overlay_state = 0;
        movement_test::TearDown();
    }

    // The owner of every choice of the store number, and an adjustment of
    // 100 % between its race and every player race.
    static void set_owner(int store, int purse, int greed, int min_greed, int step, int patience, int race) {
        for (store_owner& o : store_owners[static_cast<size_t>(store)]) {
            copy_bounded(o.name, "Marta Quillon", sizeof o.name);
            o.max_purse = static_cast<uint16_t>(purse);
            o.greed = static_cast<uint8_t>(greed);
            o.min_greed = static_cast<uint8_t>(min_greed);
            o.haggle_step = static_cast<uint8_t>(step);
            o.patience = static_cast<uint8_t>(patience);
            o.race = static_cast<uint8_t>(race);
        }
        for (auto& row : store_race_price_adjust) row.fill(100);
        if (store == current_store_num) set_current_store(store);
    }

    // An identified object of the kind valued at value gold (a plain potion
    // unless another kind is given).
    static object_entry valued(int value, int type = 75, int sub_type = 4, int quantity = 1) {
        object_entry o = make(type, sub_type, quantity);
        o.base_value = value;
        set_object_identified(&o);
        return o;
    }
    // Puts the objects into the current store's stock as they are.
    static void stock(const std::vector<object_entry>& objects) {
        store_record& s = *current_store;
        for (int i = 0; i < s.stock_size; i++) clear_object_entry(&s.stock[i]);
        for (size_t i = 0; i < objects.size(); i++) s.stock[i] = objects[i];
        s.stock_count = static_cast<uint8_t>(objects.size());
    }

    // A fixture race at index i.
    monster_kind& race(int i, const char* name, int level, const char* text = "") {
        monster_kind& r = races.at(static_cast<size_t>(i));
        r = monster_kind{};
        r.name = static_cast<uint16_t>(race_names.size());
        race_names.append(name);
        race_names.push_back('\0');
        r.text = static_cast<uint32_t>(race_texts.size());
        race_texts.append(text);
        race_texts.push_back('\0');
        monster_kind_names = race_names.data();
        monster_kind_texts = race_texts.data();
        r.level = static_cast<uint8_t>(level);
        r.rarity = 1;
        r.speed = 110;
        r.hit_points = 10;
        r.default_char = r.char_ = 'k';
        r.default_attr = r.attr = 1;
        r.population_limit = 100;
        return r;
    }

    // The level with an entrance of the store under the player.
    void inside(int store) {
        level({"#####", "#.@.#", "#####"});
        set_grid_feature(1, 2, feat.shop_entrance + store);
        set_current_store(store);
    }
    // Enters the building under the player with the script.
    void visit(const std::string& script) {
        keys(script);
        visit_store();
    }

    std::vector<std::string> dumps() const { return screen_dumps(read_whole_file(dump_file)); }
    // Row r of a dump ("" below its last row).
    static std::string row(const std::string& dump, int r) {
        const std::vector<std::string> rows = rows_of(dump);
        return r >= 0 && r < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(r)] : "";
    }
    std::string dump_file;
};
