/*
 * Builds the race's name with its prefix in a buffer, prints it on a cleared row and then appends
 * both symbols in their own colours. The added pieces continue from where the name ended, so the
 * order of the calls is the layout.
 */
#include "monsters/recall_header.h"

#include <cstdio>

#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/monster_list.h"

namespace {

constexpr uint32_t RACE_UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t RACE_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");
constexpr int WHITE = 1;

}  // namespace

void write_recall_header(int race, int row) {
    if (!monster_kind_list || race <= 0 || race >= size_limits.monster_races) return;
    const monster_kind& r = monster_kind_list[race];
    char text[160];
    // Length of the prefix; it stays 0 for a unique that is no ghost, whose name then starts the
    // buffer.
    int n = 0;
    if (r.behaviour_flags & RACE_GHOST) n = std::snprintf(text, sizeof text, "%.16s, the ", ghost_name);
    else if (!(r.gen_flags & RACE_UNIQUE)) n = std::snprintf(text, sizeof text, "The ");
    // The precisions bound the text: 22 characters of ghost prefix and 73 here make 95 at most,
    // well inside the buffer.
    std::snprintf(text + n, sizeof text - n, "%.70s ('", monster_kind_names ? monster_kind_names + r.name : "");
    clear_row(row);
    put_text_colored(WHITE, text, row, 0);
    terminal_add_char(r.default_attr, r.default_char);
    terminal_add_text(-1, WHITE, "')/('");
    terminal_add_char(r.attr, r.char_);
    terminal_add_text(-1, WHITE, "'):");
}
