/*
 * Prepares a small lit room, an empty pack and a player with fixed stats on top of the projection
 * fixture, so that each test begins from the same state. Requests to the terminal are intercepted
 * to record sounds and then passed on, and the kinds' memory is copied once and put back around
 * every test. The helpers build an object from a kind, place it in the pack or in a worn slot,
 * load keys for the prompts and read the message log.
 */
#pragma once
// The projection fixture with the shipped objects: a lit room, carried and
// worn objects made from kinds, the sounds the game asked for, and the real
// effect routines behind the hooks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/quarks.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "magic/effect_hooks.h"
#include "magic/carried_harm.h"
#include "magic/objects_going_off.h"
#include "objects/creation.h"
#include "objects/objects_fixture.h"
#include "objects/object_prices.h"
#include "objects/pack.h"
#include "platform/headless.h"
#include "projection_fixture.h"

class object_magic_test : public projection_test {
protected:
    // Static, because the function put in on_request captures nothing and can reach only static
    // data.
    static inline std::vector<int> sounds;
    static inline int (*real_request)(term_request, int) = nullptr;

    void SetUp() override {
        // The kinds must be loaded before their memory is first copied further down.
        load_shipped_objects();
        projection_test::SetUp();
        plain_races();
        for (object_entry& o : inventory) o = object_entry{};
        player->pack_count = 0;
        player->worn_count = 0;
        for (int s = 0; s < STAT_COUNT; s++) player->stat_now[s] = player->stat_perm[s] = 15;
        player->stat_table_index.fill(10);
        player->mana_max = 50;
        // The quark table is set up once for the whole run, not for each test.
        static bool quarks_ready = false;
        if (!quarks_ready) set_up_quark_table();
        quarks_ready = true;
        for (int k = 1; k < size_limits.object_kinds; k++) object_kind_list[k].memory = kind_memory()[k];
        install_effect_routine_hooks();
        reset_projection_hooks();
        // Set after the reset, which would otherwise be free to replace it.
        projection_damage_carried_hook = damage_carried_objects;
        sounds.clear();
        // The old handler is saved before it is replaced, both to forward requests to it and to
        // restore it in TearDown.
        real_request = terminal_windows[0]->on_request;
        terminal_windows[0]->on_request = [](term_request code, int value) {
            if (code == term_request::play_sound) sounds.push_back(value);
            return real_request(code, value);
        };
        sound_mode = 1;
        object_effect_depth = 0;
        effect_reentry_ready = 1;
        ASSERT_TRUE(make_level_from_picture({"#######", "#.....#", "#..@..#", "#.....#", "#######"}));
        for (int y = 0; y < level_height; y++)
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.glowing;
        recompute_view_and_light();
    }

    void TearDown() override {
        sound_mode = 0;
        // Restored before the base class tears down its own state.
        terminal_windows[0]->on_request = real_request;
        for (object_entry& o : inventory) o = object_entry{};
        for (int k = 1; k < size_limits.object_kinds; k++) object_kind_list[k].memory = kind_memory()[k];
        projection_test::TearDown();
    }

    // The kinds' memory as loaded, put back around every test.
    static std::vector<uint8_t>& kind_memory() {
        // Filled on the first call only, so that call has to come before a test changes any kind's
        // memory.
        static std::vector<uint8_t> v;
        if (v.empty())
            for (int k = 0; k < size_limits.object_kinds; k++) v.push_back(object_kind_list[k].memory);
        return v;
    }

    static int kind(int type, int sub_type) {
        // The failed expectation does not stop the test, so a missing kind is reported and the
        // number found is still returned.
        const int k = find_kind_quietly(type, sub_type);
        EXPECT_GT(k, 0) << "no kind " << type << ":" << sub_type;
        return k;
    }
    // An object of the kind as creation starts it, quantity given.
    static object_entry make(int type, int sub_type, int quantity = 1) {
        object_entry o{};
        fill_object_from_kind(&o, kind(type, sub_type));
        o.quantity = static_cast<uint8_t>(quantity);
        return o;
    }
    // Into the pack; the slot it took.
    static int carry(const object_entry& o) {
        const int slot = put_into_pack(&o);
        EXPECT_GE(slot, 0);
        return slot;
    }
    static object_entry& wear(int slot, const object_entry& o) {
        object_entry& s = inventory[static_cast<size_t>(slot)];
        // The count rises only when the slot was empty, since replacing a worn object leaves the
        // number worn unchanged.
        if (!s.k_idx) player->worn_count++;
        s = o;
        return s;
    }
    static void set_aware(const object_entry& o, bool aware) {
        // This changes the kind, so it affects every object of that kind and not just the one
        // passed in.
        uint8_t& m = object_kind_list[o.k_idx].memory;
        m = aware ? static_cast<uint8_t>(m | object_memory.aware) : static_cast<uint8_t>(m & ~object_memory.aware);
    }
    static void keys(const std::string& script) {
        std::string error;
        // A bad script ends only this helper. The test is marked as failed but goes on running.
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    static std::string last_message() { return logged_message_text(0); }
    // How often the text was said, a repeated message ("text <3x>") counting each time.
    static int count_said(const std::string& text) {
        int n = 0;
        for (const std::string& m : messages()) {
            if (m.find(text) == std::string::npos) continue;
            const size_t open = m.rfind(" <");
            // For "text <3x>" the number is read two characters past the blank, giving 3. A
            // message without that ending counts as 1.
            n += open != std::string::npos && m.back() == '>' ? std::atoi(m.c_str() + open + 2) : 1;
        }
        return n;
    }
};
