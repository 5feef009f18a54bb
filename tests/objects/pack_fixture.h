#pragma once
// The shipped objects with a headless main window and a small lit level with
// the player on it, for the pack, the item prompt, the lists and the object
// commands.

#include <gtest/gtest.h>

#include <string>

#include "display_support.h"
#include "level_picture.h"
#include "objects_fixture.h"

#include "ui/input.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "objects/item_prompt.h"
#include "objects/pack.h"
#include "player/pending_updates.h"
#include "platform/headless.h"

#include "written_screen.h"

class pack_test : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        ASSERT_TRUE(open_headless_display());
        terminal_clear();
        terminal_refresh();
        screen_save_depth = 0;
        screen_overlay_state = 0;
        process_pending_updates_hook = nullptr;
        refresh_subwindows_hook = nullptr;
        text_margins = text_margins_record{};
        text_output_hook = wrap_text_on_screen;
        command_replay_count = 0;
        command_replay_position = 0;
        // Messages never wait for a key, so the scripts hold only the answers.
        messages_in_subwindow = 1;
        ASSERT_TRUE(make_level_from_picture({
            "#######",
            "#.....#",
            "#..@..#",
            "#.....#",
            "#######",
        }));
        for (int y = 0; y < level_height; y++) {
            for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.glowing;
        }
        level_is_live = 1;
        item_filter_tval = 0;
        item_filter_hook = nullptr;
        item_filter_slot_hook = nullptr;
        item_filter_show_all = 0;
        player->stat_table_index[STAT_STR] = 18;
        player->dungeon_level = 1;
    }
    void TearDown() override {
        level_is_live = 0;
        messages_in_subwindow = 0;
        close_dos_display();
        reset_color_table();
        objects_test::TearDown();
    }

    // A known object of a recognised kind, as the starting kit has them.
    object_entry known(int type, int sub_type, int quantity = 1) {
        object_entry o = make(type, sub_type, quantity);
        set_aware(o.k_idx, true);
        o.knowledge |= object_knowledge.known;
        return o;
    }

    // Puts an object into a slot as loaded, then counts the pack again.
    static void place(int slot, const object_entry& o) {
        inventory[slot] = o;
        recount();
    }
    static void recount() {
        int pack = 0, worn = 0;
        for (int s = 0; s < INVENTORY_SIZE; s++) {
            if (inventory[s].k_idx == 0) continue;
            if (s <= 23) {
                pack++;
            } else {
                worn++;
            }
        }
        player->pack_count = static_cast<int16_t>(pack);
        player->worn_count = static_cast<int16_t>(worn);
        recompute_carried_weight();
        recount_quiver_slots();
    }
    static int32_t slot_weight_sum() {
        int32_t w = 0;
        for (const object_entry& o : inventory) {
            if (o.k_idx) w += o.weight * o.quantity;
        }
        return w;
    }

    // Puts an object on the player's grid; its list index.
    int16_t on_floor(object_entry o, bool noticed = true) {
        o.noticed = noticed ? 1 : 0;
        return pile_object_at_grid(player->pos_y, player->pos_x, &o);
    }

    static void keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }

    // A row of the main window as written, trailing blanks removed.
    static std::string row_text(int row) { return written_row_text(row); }
    static uint8_t cell_color(int row, int col) { return terminal_windows[0]->written_grid->color_rows[row][col]; }
    static std::string screen_text() {
        std::string all;
        for (int r = 0; r < terminal_windows[0]->height; r++) all += row_text(r) + "\n";
        return all;
    }
    static bool logged(const std::string& text) {
        for (const std::string& m : messages()) {
            if (m.find(text) != std::string::npos) return true;
        }
        return false;
    }
};
