#include "player/character_sheet.h"

#include <cstring>

#include "core/format.h"
#include "core/terminal.h"
#include "core/text_output.h"
#include "game/options.h"
#include "player/player_record.h"
#include "player/races.h"
#include "player/stat_values.h"
#include "player/titles.h"

namespace {

constexpr uint8_t COLOR_WHITE = 1;
constexpr uint8_t COLOR_YELLOW = 11;
constexpr uint8_t COLOR_LIGHT_RED = 12;
constexpr uint8_t COLOR_LIGHT_GREEN = 13;
constexpr uint8_t COLOR_LIGHT_BLUE = 14;

constexpr const char* stat_labels_full[STAT_COUNT] = {"STR: ", "INT: ", "WIS: ", "DEX: ", "CON: ", "CHR: "};
constexpr const char* stat_labels_drained[STAT_COUNT] = {"Str: ", "Int: ", "Wis: ", "Dex: ", "Con: ", "Chr: "};
constexpr const char* realm_names[] = {"", "Sorcery", "Piety", "Nature Magic", "Necromancy"};

void put_labelled(const char* label, const char* value, int row, int column, uint8_t colour) {
    put_text_colored(COLOR_WHITE, label, row, column);
    put_text_colored(colour, value, row, column + static_cast<int>(std::strlen(label)));
}

void draw_name_block() {
    const char* title = choose_player_title(99, false, true);
    char title_copy[128];
    format_bounded(title_copy, sizeof title_copy, "%s", title);
    char text[192];
    format_bounded(text, sizeof text, "%s\n %s%s", player_settings.full_name, title_copy[0] == '"' ? "" : "the ",
                   title_copy);
    const size_t len = std::strlen(text);
    if (len <= 19) {
        if (char* nl = std::strchr(text, '\n')) *nl = ',';
    } else if (len + 1 < sizeof text) {
        text[len] = ' ';
        text[len + 1] = '\0';
    }
    set_cursor_position(2, 0);
    show_centered_paragraph(COLOR_LIGHT_BLUE, text, 0, 25);
}

void draw_identity() {
    char value[64];
    format_bounded(value, sizeof value, "%.15s", player_sex_record ? player_sex_record->name : "");
    put_labelled("Gender :", "", 5, 1, COLOR_LIGHT_BLUE);
    put_text_colored(COLOR_LIGHT_BLUE, value, 5, 10);
    format_bounded(value, sizeof value, "%.15s", player_race_record ? player_race_record->name : "");
    put_text_colored(COLOR_WHITE, "Race   :", 6, 1);
    put_text_colored(COLOR_LIGHT_BLUE, value, 6, 10);
    if (player->realm > 0 && player->realm < 5) {
        put_text_colored(COLOR_WHITE, "Realm  :", 7, 1);
        put_text_colored(COLOR_LIGHT_BLUE, realm_names[player->realm], 7, 10);
    }
}

void draw_body() {
    char value[64];
    if (player->lives != 0) {
        format_bounded(value, sizeof value, "%d", player->lives);
        put_labelled("Lives  :         ", value, 2, 27, COLOR_LIGHT_RED);
    } else {
        format_bounded(value, sizeof value, "%d", player->age);
        put_labelled("Age    :         ", value, 2, 27, COLOR_LIGHT_BLUE);
    }
    put_text_colored(COLOR_WHITE, "Height :", 3, 27);
    put_text_colored(COLOR_WHITE, "Weight :", 4, 27);
    if (option_on(option_id::use_metric)) {
        format_bounded(value, sizeof value, "%5d cm", player->height * 254 / 100);
        put_text_colored(COLOR_LIGHT_BLUE, value, 3, 42);
        format_bounded(value, sizeof value, "%5d kg", player->weight * 10 / 22);
        put_text_colored(COLOR_LIGHT_BLUE, value, 4, 42);
    } else {
        const int feet = player->height / 12;
        const int inches = player->height % 12;
        format_bounded(value, sizeof value, "%2d ft, %d in", feet, inches);
        put_text_colored(COLOR_LIGHT_BLUE, value, 3, inches < 10 ? 39 : 38);
        format_bounded(value, sizeof value, "%5d lb", player->weight);
        put_text_colored(COLOR_LIGHT_BLUE, value, 4, 42);
    }
    // stand-in: the slayer title comes with the full sheet.
    format_bounded(value, sizeof value, "%d", player->social_class);
    put_labelled("Social Class :   ", value, 5, 27, COLOR_LIGHT_BLUE);
}

void draw_stats() {
    const race_record& race = player_race_record ? *player_race_record : race_table[0];
    char value[16];
    for (int s = 0; s < STAT_COUNT; s++) {
        const int row = 2 + s;
        if (player->stat_now[s] < player->stat_perm[s]) {
            put_text_colored(COLOR_WHITE, stat_labels_drained[s], row, 53);
            format_stat_value(value, sizeof value, player->stat_effective[s]);
            put_text_colored(COLOR_YELLOW, value, row, 61);
            const int top = adjust_stat_value(player->stat_perm[s], race.stat_adj[s] + player->stat_gear_bonus[s]);
            format_stat_value(value, sizeof value, top);
            put_text_colored(COLOR_LIGHT_GREEN, value, row, 70);
        } else {
            put_text_colored(COLOR_WHITE, stat_labels_full[s], row, 53);
            if (player->stat_perm[s] == 118) put_text_colored(COLOR_WHITE, "!", row, 56);
            format_stat_value(value, sizeof value, player->stat_effective[s]);
            put_text_colored(COLOR_LIGHT_GREEN, value, row, 61);
        }
    }
}

void draw_background() {
    put_text_colored(COLOR_WHITE, "(Character Background)", 17, 28);
    char text[BACKGROUND_TEXT_SIZE];
    format_bounded(text, sizeof text, "%s", player->background_text);
    set_cursor_position(18, 7);
    wrap_text_indented(text, 7, 73);
}

}  // namespace

void draw_character_sheet(int page)
{
    // stand-in: only the name block, identity, body, stats and background of
    // the two main pages; the combat block, the abilities and pages 2 and 3
    // come with the full sheet.
    (void)page;
    terminal_clear();
    draw_name_block();
    draw_identity();
    draw_body();
    draw_stats();
    draw_background();
}
