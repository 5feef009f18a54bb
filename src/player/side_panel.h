#pragma once
// The side panel (left 13 columns of the main window), the configurable
// status rows below row 17 and the status line on the bottom row.

#include <array>
#include <cstdint>

#include "state/options.h"

// Kinds of status_row_kinds entries.
enum status_item : uint8_t {
    STATUS_ITEM_NONE = 0,
    STATUS_ITEM_BLANK = 1,
    STATUS_ITEM_CLOSEST_HEALTH = 2,
    STATUS_ITEM_KILLS = 3,
    STATUS_ITEM_SCORE = 4,
    STATUS_ITEM_FAME = 5,
    STATUS_ITEM_TIME = 6,
    STATUS_ITEM_LUCK = 7,
    STATUS_ITEM_REGEN = 8,
    STATUS_ITEM_QUEST = 9,
    STATUS_ITEM_TARGET = 10,
    STATUS_ITEM_REALM = 11,
    STATUS_ITEM_ATTACK = 14,
    STATUS_ITEM_OPPOSITIONS = 15,
    STATUS_ITEM_FEAR = 16,
    STATUS_ITEM_PROTECTIONS = 17,
    STATUS_ITEM_WEATHER = 18,
    STATUS_ITEM_NOISE = 20,
    STATUS_ITEM_INVISIBILITY = 21,
};
constexpr int STATUS_ITEM_KIND_COUNT = 22;
constexpr int STATUS_ROW_FIRST = 18;

// status_row_kinds (state/options.h) holds one kind per configurable row;
// row i is main-window row 18 + i, for the rows 18 .. h - 2.
// Labels of the kinds; "" for 12, 13 and 19.
extern const std::array<const char*, STATUS_ITEM_KIND_COUNT> status_row_kind_names;
// Number of configurable rows of the main window (h - 19, at least 0).
int status_row_count();

// Side panel fields.
void panel_show_name();
void panel_show_title();
void panel_show_experience();
void panel_show_gold();
void panel_show_equipment_chars();
void panel_show_stat(int stat);
void panel_show_shape();
void panel_show_armour();
void panel_show_hitpoints();
void panel_show_spellpoints();
void panel_show_tracked_health();
// The 12-column health bar of a monster (list index) at (row, column).
void draw_health_bar(int monster, int row, int column);

// Status line fields.
void status_show_hunger();
void status_show_conditions();
void status_show_activity();
void status_show_speed();
void status_show_uncast();
void status_show_depth();
// Appends a word and a space at the cursor when it fits below limit;
// 0 when written, 1 when it did not fit.
int status_append_word(uint8_t colour, const char* text, int limit);
int status_show_invisibility(int limit);
int status_show_opposition_letters(int limit);

// Status rows.
void redraw_status_rows(bool closest_only);
// True when a row shows the kind (query_only: only look); kind 2 redraws all
// kind-2 rows and answers false.
bool refresh_status_item(int kind, bool query_only);
void draw_status_row(int kind, int row, int n);

// The symbol and colour that the object in an equipment slot shows on the
// map (blank for an empty slot).
void gear_symbol(int slot, uint8_t* attr, uint8_t* chr);
