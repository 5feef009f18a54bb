#pragma once
// Crafting on the shipped objects: the object magic fixture (a lit room with
// the player, monsters and projections watched, key scripts) with skills and
// essences set by hand and the screens a script dumps.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/screen.h"
#include "game_script.h"
#include "magic/object_magic_fixture.h"
#include "objects/item_prompt.h"
#include "platform/headless.h"
#include "player/skills.h"

class crafting_test : public object_magic_test {
protected:
    std::string dump_path;

    void SetUp() override {
        object_magic_test::SetUp();
        player->essences.fill(0);
        for (auto& s : player->skills) s.cur = s.max = 0;
        player->ability_save = 0;
        dump_path = test_temp_dir() + "crafting-dump.txt";
        std::remove(dump_path.c_str());
        headless_set_screen_file(dump_path, false);
        item_filter_tval = 0;
        item_filter_hook = nullptr;
        artifact_list[0] = artifact_record{};
        // Play runs in the 25-row mode.
        tall_display_active = 1;
        switch_display_mode(false, true);
        ASSERT_EQ(terminal_windows[0]->height, 25);
        // Unflavored kinds are known from the start of a game.
        for (int k = 1; k < size_limits.object_kinds; k++)
            if (object_kind_list[k].tval == tval.essence) object_kind_list[k].memory |= object_memory.aware;
    }
    void TearDown() override {
        headless_set_screen_file("", false);
        artifact_list[0] = artifact_record{};
        object_magic_test::TearDown();
    }

    static void skill(int number, int level) {
        player->skills[static_cast<size_t>(number)].cur = static_cast<uint16_t>(level);
        player->skills[static_cast<size_t>(number)].max = static_cast<uint16_t>(level);
    }
    // The screens the script dumped, oldest first.
    std::vector<std::string> dumped() const {
        std::ifstream f(dump_path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return screen_dumps(s.str());
    }
    // The row of a dump, trailing blanks removed ("" past its end).
    static std::string row(const std::string& dump, int r) {
        const std::vector<std::string> rows = rows_of(dump);
        if (r < 0 || r >= static_cast<int>(rows.size())) return "";
        std::string s = rows[static_cast<size_t>(r)];
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static bool shows(const std::string& dump, const std::string& text) { return dump.find(text) != std::string::npos; }
    // The pouch as pick-up leaves it.
    static void hold(int essence, int count) { player->essences[static_cast<size_t>(essence)] = static_cast<uint8_t>(count); }
};
