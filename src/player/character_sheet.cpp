#include "player/character_sheet.h"

#include <cstring>

#include "core/format.h"
#include "core/terminal.h"
#include "core/text_output.h"
#include "game/options.h"
#include "player/player_record.h"
#include "player/races.h"
#include "player/stat_values.h"
#include "player/dodging.h"
#include "player/score.h"
#include "player/skills.h"
#include "player/titles.h"
#include "objects/object_record.h"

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
    char slayer[160];
    if (format_slayer_title(slayer, sizeof slayer, true)) {
        set_cursor_position(6, 0);
        show_centered_paragraph(COLOR_LIGHT_BLUE, slayer, 26, 51);
    } else {
        format_bounded(value, sizeof value, "%d", player->social_class);
        put_labelled("Social Class :   ", value, 5, 27, COLOR_LIGHT_BLUE);
    }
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

int points_colour(int now, int max) {
    const int w = player_settings.hitpoint_warn;
    if (now < (w / 2) * max / 10) return COLOR_LIGHT_RED;
    if (now < w * max / 10) return 3;
    if (now < max) return COLOR_YELLOW;
    if (now == max) return COLOR_LIGHT_GREEN;
    return 5;
}

bool wields_weapon() {
    const object_entry& o = inventory[24];
    return o.k_idx != 0 && o.tval >= 20 && o.tval <= 23;
}

void show_combat_block() {
    const player_record& p = *player;
    char v[32];
    show_labelled_long9("Max Hitpoints    ", p.hp_max, 9, 1, COLOR_LIGHT_GREEN);
    show_labelled_long9("Cur Hitpoints    ", p.hp_now, 10, 1, static_cast<uint8_t>(points_colour(p.hp_now, p.hp_max)));
    show_labelled_long9("Power            ", p.power, 9, 27, COLOR_LIGHT_GREEN);
    const int32_t score = total_points();
    if (p.lives != 0) {
        format_bounded(v, sizeof v, "(%ld)", score);
        char right[16];
        format_bounded(right, sizeof right, "%9s", v);
        put_labelled("Score         ", right, 10, 27, COLOR_LIGHT_GREEN);
    } else {
        show_labelled_long9("Score         ", score, 10, 27, COLOR_LIGHT_GREEN);
    }
    static constexpr const char* mode_texts[] = {"Beginner Mode", "", "", "", "Ironman Mode"};
    if (p.character_mode < 5 && p.character_mode != CHARACTER_MODE_NORMAL && mode_texts[p.character_mode][0])
        put_text_colored(COLOR_LIGHT_GREEN, mode_texts[p.character_mode], 11, 27);
    show_labelled_long9("Max Mana         ", p.mana_max, 9, 53, COLOR_LIGHT_GREEN);
    show_labelled_long9("Cur Mana         ", p.mana_now, 10, 53, COLOR_LIGHT_GREEN);
    put_text_colored(COLOR_WHITE, "       (Melee)       ", 12, 1);
    show_labelled_long9("Unspent Exp   ", p.unspent_exp, 12, 27, COLOR_LIGHT_GREEN);
    put_text_colored(COLOR_WHITE, "       (Missile)     ", 12, 53);
    show_labelled_long6("Blows per round  ", p.blows_per_round, 13, 1, COLOR_LIGHT_GREEN);
    show_labelled_long9("Gold          ", p.gold, 13, 27, COLOR_LIGHT_GREEN);
    format_bounded(v, sizeof v, "%d%s", p.shots_per_round / 2, p.shots_per_round % 2 ? ".5" : "");
    char shots[16];
    format_bounded(shots, sizeof shots, "%9s", v);
    put_labelled("Shots per round", shots, 13, 53, COLOR_LIGHT_GREEN);
    if (wields_weapon()) {
        // stand-in: the weapon's known to-hit and the deadliness table come
        // with combat; the character's own values are shown.
        show_labelled_long9("+ to Skill       ", 0, 14, 1, COLOR_LIGHT_GREEN);
        show_labelled_long9("Deadliness (%)   ", 0, 15, 1, COLOR_LIGHT_GREEN);
    } else {
        const bool karate = skill_blend(SKILL_KARATE, 0, 100) >= skill_blend(SKILL_WRESTLING, 0, 100);
        const int avg = karate ? p.karate_avg_damage : p.wrestling_avg_damage;
        show_labelled_long9("Average Damage   ", (avg + 5) / 10, 14, 1, COLOR_LIGHT_GREEN);
        put_text_colored(COLOR_WHITE, karate ? "    (using Karate)   " : "     (Wrestling)     ", 15, 1);
    }
    show_labelled_long9("+ to Skill       ", 0, 14, 53, COLOR_LIGHT_GREEN);
    show_labelled_long9("Deadliness (%)   ", 0, 15, 53, COLOR_LIGHT_GREEN);
    put_text_colored(COLOR_WHITE, "Max Depth", 15, 27);
    if (option_on(option_id::depth_in_feet)) {
        if (option_on(option_id::use_metric)) format_bounded(v, sizeof v, " %4d m", p.deepest_level * 15);
        else format_bounded(v, sizeof v, "%4d ft", p.deepest_level * 50);
    } else {
        char lev[16];
        format_bounded(lev, sizeof lev, "Lev %d", static_cast<int>(p.deepest_level));
        format_bounded(v, sizeof v, "%7s", lev);
    }
    put_text_colored(COLOR_LIGHT_GREEN, v, 15, 43);
}

void show_rating(const char* label, int value, int divisor, int row, int column) {
    put_text_colored(COLOR_WHITE, label, row, column);
    const char* word = skill_rating_word(value, divisor);
    put_text_colored(likert_color, word, row, column + 14);
}

void draw_abilities() {
    const player_record& p = *player;
    put_text_colored(COLOR_WHITE, "(Character Abilities)", 17, 28);
    const int d = p.deepest_level;
    int melee = p.ability_melee;
    if (wields_weapon()) {
        melee += 0;  // stand-in: the known to-hit of the weapon comes with combat
    } else {
        const int style = skill_blend(SKILL_KARATE, 0, 100) >= skill_blend(SKILL_WRESTLING, 0, 100) ? SKILL_KARATE
                                                                                                   : SKILL_WRESTLING;
        if (skill_blend(style, 0, 100) != 0) melee += skill_blend(style, 0, 40);
        else if (p.power != 0) melee /= 2;
    }
    show_rating("Melee       : ", melee, d / 20 + 8, 18, 1);
    show_rating("Shooting    : ", p.ability_shooting, d / 15 + 5, 19, 1);
    show_rating("Throwing    : ", p.ability_throwing * 4 / 3, d / 15 + 6, 20, 1);
    show_rating("Digging     : ", p.ability_digging, 10, 21, 1);
    show_rating("Saving Throw: ", p.ability_save, 6, 18, 27);
    if (p.aggravates) {
        put_text_colored(COLOR_WHITE, "Stealth     : ", 19, 27);
        put_text_colored(COLOR_LIGHT_RED, "Aggravate", 19, 41);
    } else {
        show_rating("Stealth     : ", p.ability_stealth, 1, 19, 27);
    }
    show_rating("Perception  : ", p.ability_perception, d / 40 + 3, 20, 27);
    show_rating("Disarming   : ", p.ability_disarm, d / 23 + 5, 21, 27);
    show_rating("Magic Device: ", p.ability_device, d / 40 + 5, 18, 53);
    show_rating("Dodging     : ", dodge_skill_value(300), d / 20 + 11, 19, 53);
    uint8_t fame_colour = COLOR_WHITE;
    const char* fame = "";
    fame_description(&fame_colour, &fame);
    put_text_colored(COLOR_WHITE, "Fame        : ", 20, 53);
    put_text_colored(fame_colour, fame, 20, 67);
    char infra[32];
    if (option_on(option_id::use_metric)) format_bounded(infra, sizeof infra, "%d meters", p.infravision * 3);
    else format_bounded(infra, sizeof infra, "%d feet", p.infravision * 10);
    put_text_colored(COLOR_WHITE, "Infra-Vision: ", 21, 53);
    put_text_colored(COLOR_LIGHT_GREEN, infra, 21, 67);
}

// stand-in: the attribute and combat grids of pages 2 and 3; only their
// headers are drawn so far.
void draw_grid_page(int page) {
    put_text_colored(COLOR_WHITE, "abcdefghijkl@", 0, 20);
    show_equippy_chars(1, 20, false);
    put_text_colored(COLOR_WHITE, page == 2 ? "Stat" : "Blows      :", 2, 0);
}

}  // namespace

uint8_t likert_color = COLOR_WHITE;

const char* skill_rating_word(int value, int divisor) {
    struct rating_row {
        int top;
        const char* word;
        const char* hallucinating;
        uint8_t colour;
    };
    static constexpr rating_row rows[] = {
        {-1, "Awful", "Belcherous", 8},   {0, "Very Bad", "Crappy", 4},  {1, "Bad", "Sucky", 12},
        {2, "Poor", "Uncool", 3},          {3, "Iffy", "Iffy", 3},         {4, "Fair", "So-so", 11},
        {5, "Good", "Cool", 11},           {7, "Very Good", "Cuspy", 11}, {10, "Excellent", "Froody", 13},
        {13, "Superb", "Radical", 13},     {17, "Heroic", "Bodacious", 6},
    };
    if (divisor < 1) divisor = 1;
    if (value < -10000 || value > 10000) {
        likert_color = 4;
        return "GARBLED";
    }
    const int level = value < 0 ? -1 : value / divisor;
    const bool seeing_things = player->counter_hallucinating != 0;
    for (const rating_row& r : rows) {
        if (level <= r.top) {
            likert_color = r.colour;
            return seeing_things ? r.hallucinating : r.word;
        }
    }
    likert_color = 16;
    return seeing_things ? "Stupendous" : "Legendary";
}

void show_labelled_long9(const char* label, long value, int row, int column, uint8_t colour) {
    char v[32];
    format_bounded(v, sizeof v, "%9ld", value);
    put_labelled(label, v, row, column, colour);
}

void show_labelled_long6(const char* label, long value, int row, int column, uint8_t colour) {
    char v[32];
    format_bounded(v, sizeof v, "   %6ld", value);
    put_labelled(label, v, row, column, colour);
}

void show_equippy_chars(int row, int column, bool with_quiver) {
    // stand-in: the map look of each object comes with the object visuals;
    // until then each worn object shows its kind's letter of the slot.
    const int last = with_quiver ? 46 : 35;
    int x = column;
    for (int slot = 24; slot <= last; slot++) {
        if (slot == 36) continue;
        if (inventory[slot].k_idx) put_text_colored(COLOR_WHITE, "*", row, x);
        x++;
    }
}

void draw_character_sheet(int page)
{
    page = ((page % 4) + 4) % 4;
    terminal_clear();
    if (page >= 2) {
        draw_grid_page(page);
        return;
    }
    draw_name_block();
    draw_identity();
    draw_body();
    draw_stats();
    show_combat_block();
    if (page == 0) draw_abilities();
    else draw_background();
}
