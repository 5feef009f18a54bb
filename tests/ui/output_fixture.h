#pragma once
// A headless 80 x 50 main window with the screen, message line and margin
// state of a fresh start, for the text output, prompt and screen tests.

#include <gtest/gtest.h>

#include "display_support.h"
#include "test_support.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ui/input.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "state/player_record.h"

#include "written_screen.h"

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        ASSERT_EQ(current_terminal, terminal_windows[0]);
        terminal_clear();
        terminal_refresh();

        screen_save_depth = 0;
        screen_overlay_state = 0;
        tall_display_active = 1;
        offset_stack_depth = 0;
        offset_stack_dropped = 0;
        offset_stack_columns.fill(0);
        offset_stack_rows.fill(0);
        offset_stack_modes.fill(0);
        process_pending_updates_hook = nullptr;

        text_margins = text_margins_record{};
        text_margin_extra = 0;
        text_output_hook = wrap_text_on_screen;

        message_line_busy = 0;
        message_column = 0;
        game_in_progress = 0;
        *player = player_record{};
        set_option_defaults();
        command_replay_count = 0;
        command_replay_position = 0;
        command_scratch_flags = {0, 0};
    }
    void TearDown() override {
        game_in_progress = 0;
        close_dos_display();
        reset_color_table();
    }

    static void load_keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }

    // The text of a row of the main window as written (not yet refreshed),
    // trailing blanks removed.
    static std::string row_text(int row) { return written_row_text(row); }
    static uint8_t cell_color(int row, int col) { return terminal_windows[0]->written_grid->color_rows[row][col]; }

    // The messages logged since the log was set up, oldest first.
    static std::vector<std::string> logged_so_far() {
        std::vector<std::string> out;
        for (int age = logged_message_count() - 1; age >= 0; age--) out.emplace_back(logged_message_text(age));
        return out;
    }
    static bool was_logged(const std::string& text) {
        for (const std::string& m : logged_so_far())
            if (m == text) return true;
        return false;
    }

    // Runs the routine on the keys; the lines of each {dump} (the rows, then
    // as many rows of colour letters, then the cursor line).
    template <typename F>
    static std::vector<std::vector<std::string>> dumps_while(const std::string& keys, F routine) {
        const std::string file = test_temp_dir() + "output-dump.txt";
        std::remove(file.c_str());
        headless_set_screen_file(file, true);
        load_keys(keys);
        routine();
        headless_set_screen_file("", false);
        return screens_in_file(file);
    }
};
