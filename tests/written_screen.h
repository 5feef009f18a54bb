#pragma once
// Reading what the headless display was given: the main window's rows as
// written, and the screens of a headless screen file.

#include <fstream>
#include <string>
#include <vector>

#include "core/terminal.h"

// The text of a row of the main window as written (not yet refreshed),
// trailing blanks removed; "" for a row it does not have.
inline std::string written_row_text(int row) {
    term_window* t = terminal_windows[0];
    std::string s;
    if (!t || row < 0 || row >= t->height) return s;
    for (int x = 0; x < t->width; ++x) s += static_cast<char>(t->written_grid->char_rows[row][x]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The screens of a headless screen file, each as its lines (its rows, then
// the colour rows and cursor line where the file holds them).
inline std::vector<std::vector<std::string>> screens_in_file(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> out(1);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("--------------------", 0) == 0) {
            out.emplace_back();
            continue;
        }
        out.back().push_back(line);
    }
    if (out.back().empty()) out.pop_back();
    return out;
}
