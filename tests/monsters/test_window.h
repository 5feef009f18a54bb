#pragma once
// A terminal window of the tests' own, made current and installed as window
// 2 (the first sub-window), with its written rows read back.

#include <gtest/gtest.h>

#include <string>

#include "core/terminal.h"

struct test_window {
    term_window window{};
    term_window* saved_2 = nullptr;
    bool installed = false;

    // Opens it (again) at the size and makes it current.
    void open(int width, int height) {
        close();
        window = term_window{};
        ASSERT_EQ(terminal_create(&window, width, height, 8), 0);
        window.initialised = 1;
        window.active = 1;
        saved_2 = terminal_windows[2];
        terminal_windows[2] = &window;
        installed = true;
        terminal_activate(&window);
    }
    void close() {
        if (!installed) return;
        terminal_activate(terminal_windows[0]);
        terminal_windows[2] = saved_2;
        terminal_destroy(&window);
        installed = false;
    }
    // A written row, trailing blanks cut.
    std::string row(int r) const {
        std::string s;
        for (int x = 0; x < window.width; ++x) {
            const char c = static_cast<char>(window.written_grid->char_rows[r][x]);
            s += c ? c : ' ';
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    uint8_t colour(int r, int c) const { return window.written_grid->color_rows[r][c]; }
};
