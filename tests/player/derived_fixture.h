/*
 * Prepares a fixed character from which derived values can be worked out by hand, and offers
 * helpers to change the inputs and read the results. A test alters the player record or puts
 * objects into inventory slots, calls recalc, and then checks record fields, logged messages or
 * the characters and colours on the main window. All of this state is global, so SetUp puts it
 * back to known values before each test. The helpers that change a skill or a slot do not
 * recalculate anything themselves.
 */
#pragma once
// A plain Human of stats 10 at power 10 in a game, with the shipped object
// kinds and the headless main window, for the derived values, the side panel
// and the pending-update passes.

#include <gtest/gtest.h>

#include <string>

#include "display_support.h"
#include "objects/objects_fixture.h"

#include "ui/screen.h"
#include "core/terminal.h"
#include "monsters/monster_list.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "player/recalculation.h"
#include "state/races.h"
#include "state/level_storage.h"

class derived_test : public objects_test {
protected:
    void SetUp() override {
        objects_test::SetUp();
        // A failure here leaves SetUp at once, so the fields below stay unset; the test body is
        // then skipped, but TearDown still runs.
        ASSERT_TRUE(open_headless_display());
        terminal_clear();
        screen_overlay_state = 0;
        process_pending_updates_hook = nullptr;
        // Messages are on for each test, even if the one before left the quiet mode set.
        quiet_recalculation = 0;
        status_row_kinds.fill(0);
        player_settings.full_name[0] = '\0';
        player_settings.hitpoint_warn = 3;
        player->race = 0;
        player->sex = 1;
        player->realm = 0;
        // Comes after race, sex and realm, since the rows are chosen by them. A test that changes
        // the realm has to bind again.
        bind_player_table_rows();
        player->power = 10;
        player->stat_perm.fill(10);
        player->stat_now.fill(10);
        player->luck = 100;
        // The levels fall from fullest to emptiest. 9999 lies just under the second one, far from
        // the hunger levels.
        player->food_levels = {15000, 10000, 2000, 1000, 500, 100};
        player->nourishment = 9999;
        player->level_hp_table.fill(0);
        // Gives 5 points a level in place of random rolls: entry 0 holds 5, entry 9 holds 50.
        for (int i = 0; i < POWER_LEVEL_COUNT; i++) player->level_hp_table[i] = static_cast<int16_t>(5 * (i + 1));
        player->unarmed_style = 8;
        player->pos_y = 5;
        player->pos_x = 5;
    }
    void TearDown() override {
        close_dos_display();
        reset_color_table();
        objects_test::TearDown();
    }

    // Runs the whole recalculation as a turn would ask for it.
    static void recalc(uint32_t bits = pending_update.bonuses) {
        // The bits are added to those already pending. The default asks for bonuses alone, so a
        // test of hit points or mana passes those bits too.
        player->pending_update |= bits;
        recalculate_player();
    }
    // Replaces whatever the slot held. The object is copied, so later changes must go through the
    // returned reference or the slot.
    static object_entry& wear(int slot, const object_entry& o) {
        inventory[slot] = o;
        return inventory[slot];
    }
    // Current and maximum are set alike, so the skill does not count as drained.
    static void skill(int s, int level) {
        player->skills[s].cur = static_cast<uint16_t>(level);
        player->skills[s].max = static_cast<uint16_t>(level);
    }
    // Searches the whole log, so a match may come from an earlier step of the test.
    static bool logged(const std::string& text) {
        for (const std::string& m : messages())
            if (m == text) return true;
        return false;
    }
    // An object with its first free pval set for one pval flag.
    static void give_pval(object_entry& o, uint32_t flag, int value) {
        // The flags, not the value, tell whether pval2 is taken. A third call overwrites pval3.
        if (o.pval2_flags == 0) {
            o.pval2 = static_cast<int16_t>(value);
            o.pval2_flags = flag;
        } else {
            o.pval3 = static_cast<int16_t>(value);
            o.pval3_flags = flag;
        }
    }

    // Drops trailing blanks, so that a row compares equal to its plain text.
    static std::string row_text(int row) {
        term_window* t = terminal_windows[0];
        std::string s;
        for (int x = 0; x < t->width; ++x) s += static_cast<char>(t->written_grid->char_rows[row][x]);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // Keeps blanks, unlike row_text, and does not check that col + n stays inside the window.
    static std::string cells(int row, int col, int n) {
        std::string s;
        for (int x = col; x < col + n; ++x) s += static_cast<char>(terminal_windows[0]->written_grid->char_rows[row][x]);
        return s;
    }
    static uint8_t colour_at(int row, int col) { return terminal_windows[0]->written_grid->color_rows[row][col]; }
};
