/*
 * Draws the character's data around the map: the fixed fields of the left panel, the status line
 * on the bottom row and the selectable status rows below the panel. Values are read from the
 * global player, monster and level state at the time of drawing. Output passes through a few small
 * writers that go either to the window or to the field being composed, so the same drawing code
 * serves both. The status line asks which status rows are on screen and leaves out conditions
 * those rows already show.
 */
#include "player/side_panel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/format.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/options.h"
#include "state/play_state.h"
#include "magic/projection.h"
#include "monsters/closest_monster.h"
#include "state/monster_list.h"
#include "objects/object_record.h"
#include "objects/quest_lookup.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/score.h"
#include "state/skills.h"
#include "player/stat_values.h"
#include "player/titles.h"
#include "player/vitals.h"
#include "world/generate.h"
#include "state/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/projection_path.h"

const std::array<const char*, STATUS_ITEM_KIND_COUNT> status_row_kind_names = {
    "(none)",
    "(blank line)",
    "Health of closest monster (named)",
    "Kill count",
    "Score",
    "Fame",
    "Time",
    "Luck",
    "Regeneration",
    "Quest status",
    "Active Target",
    "Realm-specific conditions",
    "",
    "",
    "Attack Modifiers",
    "Oppositions (elements, etc.)",
    "Fear/Boldness/Heroism/Berserk",
    "Protections and Blessings",
    "Weather",
    "",
    "Noise",
    "Invisibility",
};

namespace {

// The numbers are the terminal's colour attributes. weather_colour computes them as positions in a
// string, so the order from 0 to 15 must stay as it is.
enum colour : uint8_t {
    DARK = 0, WHITE = 1, SLATE = 2, ORANGE = 3, RED = 4, GREEN = 5, BLUE = 6, UMBER = 7,
    LIGHT_DARK = 8, LIGHT_SLATE = 9, LIGHT_PURPLE = 10, YELLOW = 11, LIGHT_RED = 12,
    LIGHT_GREEN = 13, LIGHT_BLUE = 14, LIGHT_UMBER = 15, EXTENDED = 16,
};

// The six stats take rows 7 to 12, counted up from ROW_STAT, which is why the shape starts at 13.
constexpr int ROW_NAME = 1, ROW_TITLE = 2, ROW_EXP = 4, ROW_GOLD = 5, ROW_GEAR = 6, ROW_STAT = 7, ROW_SHAPE = 13,
              ROW_ARMOUR = 14, ROW_HP = 15, ROW_SP = 16, ROW_HEALTH = 17;

// A field is composed off screen and written once, so that drawing the same
// field again changes no cell and a refresh sends nothing.
struct field_composer {
    // The cursor is a window column, not an offset into the arrays; put_cell subtracts first when
    // it stores a cell.
    int row = 0, first = 0, width = 0, cursor = 0;
    std::array<uint8_t, 256> chars{};
    std::array<uint8_t, 256> colours{};
};
// The innermost open field, or null when text goes straight to the window. It points into a
// compose_field object and is valid only during that object's lifetime.
field_composer* composing = nullptr;

// Opens a field for the length of a scope: the constructor makes it current and the destructor
// writes it out. Fields must close in the reverse order of opening, which local variables
// guarantee. Copying is forbidden because composing holds the address of the member f.
class compose_field {
public:
    compose_field(int row, int first, int width) {
        f.row = row;
        f.first = first;
        // The arrays hold 256 cells, so wider fields are cut; a negative width gives an empty
        // field that swallows text on its row.
        f.width = std::clamp(width, 0, 256);
        f.cursor = first;
        // Starting from white blanks means whatever the caller leaves unwritten erases the old
        // contents of the window.
        f.chars.fill(' ');
        f.colours.fill(1);
        outer = composing;
        composing = &f;
    }
    ~compose_field();
    compose_field(const compose_field&) = delete;
    compose_field& operator=(const compose_field&) = delete;

private:
    field_composer f;
    field_composer* outer = nullptr;
};

void put_cell(int colour, char c, int row, int column);

// Written into the field around it when there is one, else to the window.
compose_field::~compose_field() {
    // The outer field must be restored before the loop; otherwise put_cell would store the cells
    // back into the field that is being closed.
    composing = outer;
    for (int i = 0; i < f.width; i++) put_cell(f.colours[i], static_cast<char>(f.chars[i]), f.row, f.first + i);
}

bool in_field(int row, int column) {
    return composing && row == composing->row && column >= composing->first &&
           column < composing->first + composing->width;
}

// There are three outcomes. A cell inside the current field is stored, a cell on the field's row
// but outside its columns is dropped, and a cell on another row goes to the window. With a field
// of columns 0 to 12, a letter at column 13 vanishes instead of overwriting the map.
void put_cell(int colour, char c, int row, int column) {
    if (in_field(row, column)) {
        composing->chars[column - composing->first] = static_cast<uint8_t>(c);
        composing->colours[column - composing->first] = static_cast<uint8_t>(colour);
    } else if (!composing || row != composing->row) {
        terminal_put_char(column, row, static_cast<uint8_t>(colour), static_cast<uint8_t>(c));
    }
}

void put(int colour, const char* text, int row, int column) {
    // On the field's row the text is split into cells, so a text that runs over the edge keeps its
    // part inside the field.
    if (composing && row == composing->row) {
        // As terminal_add_text shows text (the cells take screen codes).
        for (int i = 0; text[i]; i++)
            put_cell(colour, static_cast<char>(terminal_translate_char(static_cast<uint8_t>(text[i]))), row, column + i);
    } else {
        put_text_colored(colour, text, row, column);
    }
}

// Inside a field the position comes from the field, because the terminal's own cursor does not
// follow composed text.
void cursor_at(int* x, int* y) {
    if (composing) {
        *x = composing->cursor;
        *y = composing->row;
    } else {
        terminal_get_cursor(x, y);
    }
}
void move_cursor(int x, int y) {
    // Only a move on the field's own row changes its cursor. A move to another row reaches the
    // terminal, and add_text goes on writing in the field.
    if (composing && y == composing->row) {
        composing->cursor = x;
    } else {
        terminal_move_cursor(x, y);
    }
}
void add_text(int colour, const char* text) {
    if (composing) {
        put(colour, text, composing->row, composing->cursor);
        // The cursor advances by the full length even when cells were dropped at the edge.
        composing->cursor += static_cast<int>(std::strlen(text));
    } else {
        terminal_add_text(-1, static_cast<uint8_t>(colour), text);
    }
}

// The true argument asks only whether the kind is on screen, so nothing is drawn.
bool item_on_row(int kind) { return refresh_status_item(kind, true); }

int window_width() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return w;
}
int window_height() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return h;
}
int bottom_row() { return window_height() - 1; }

const dungeon_monster* monster_at_index(int index) {
    // Index 0 stands for no monster, and a slot with race 0 is empty. Callers can pass a stored
    // index unchecked and test for null.
    if (!monster_list || index <= 0 || index >= monster_list_size) return nullptr;
    const dungeon_monster& m = monster_list[index];
    return m.race != 0 ? &m : nullptr;
}

const monster_kind* race_of(const dungeon_monster& m) {
    // The race number is checked against the table before use; callers must handle null.
    if (!monster_kind_list || m.race <= 0 || m.race >= size_limits.monster_races) return nullptr;
    return &monster_kind_list[m.race];
}

// Health as a percentage; a maximum of 0 or less counts as 1.
int health_percent(const dungeon_monster& m) {
    return m.hit_points * 100 / std::max<int>(m.max_hit_points, 1);
}

// The limits are exclusive: 9 is RED, 10 is LIGHT_RED, 25 is ORANGE and 60 to 99 is YELLOW.
// Exactly 100 is tested on its own because health can exceed its maximum.
int percent_colour(int pct) {
    if (pct < 10) return RED;
    if (pct < 25) return LIGHT_RED;
    if (pct < 60) return ORANGE;
    if (pct == 100) return LIGHT_GREEN;
    if (pct > 100) return GREEN;
    return YELLOW;
}

int reach_colour(const dungeon_monster& m) {
    // The path runs from the monster to the player, the reverse of the test in draw_target.
    switch (projection_reaches(m.y, m.x, player->pos_y, player->pos_x, projection_flags.avoid_creatures)) {
    case 2: return LIGHT_GREEN;
    case 1: return WHITE;
    case 0: return SLATE;
    default: return LIGHT_DARK;
    }
}

// Colour of current points against the maximum and the warning level.
int points_colour(int now, int max) {
    const int w = player_settings.hitpoint_warn;
    // w counts tenths of the maximum, and w / 2 is rounded down before multiplying. With w = 3 and
    // max = 100, values below 10 are LIGHT_RED and values below 30 ORANGE; with w = 1 the first
    // limit is 0.
    if (now < (w / 2) * max / 10) return LIGHT_RED;
    if (now < w * max / 10) return ORANGE;
    if (now < max) return YELLOW;
    if (now == max) return LIGHT_GREEN;
    return GREEN;
}

// Fills 12 columns: label in 0 to 2, current points in 3 to 6, the slash in 7 and the maximum in 8
// to 11. The numbers are padded, so a shorter one covers the old digits.
void show_points(const char* label, int now, int max, int row) {
    char text[16];
    put(WHITE, label, row, 0);
    format_bounded(text, sizeof text, "%4d", now);
    put(points_colour(now, max), text, row, 3);
    put(WHITE, "/", row, 7);
    format_bounded(text, sizeof text, "%4d", max);
    put(LIGHT_GREEN, text, row, 8);
}

// One skill below its maximum is enough to mark the experience field as drained.
bool skill_drained() {
    for (int s = 0; s < DEFINED_SKILL_COUNT; s++)
        if (player->skills[s].cur < player->skills[s].max) return true;
    return false;
}

}  // namespace

void gear_symbol(int slot, uint8_t* attr, uint8_t* chr) {
    const object_entry& o = inventory[slot];
    *attr = WHITE;
    *chr = ' ';
    // An empty slot has k_idx 0 and keeps the white blank set above, so both outputs are valid on
    // each return.
    const object_kind* k = o.k_idx ? object_kind_of(o) : nullptr;
    if (!k) return;
    if (o.tval == tval.digging) {
        *attr = LIGHT_PURPLE;
        *chr = '#';
        return;
    }
    *attr = k->attr;
    *chr = k->char_;
    // A flavoured object shows its flavour's symbol. A scroll whose kind is known is the exception
    // and keeps the symbol of its kind.
    const bool recognised_scroll = o.tval == tval.scroll && (k->memory & object_memory.aware);
    if (k->flavor > 0 && flavor_list && k->flavor < size_limits.flavors && !recognised_scroll) {
        *attr = flavor_list[k->flavor].attr;
        *chr = flavor_list[k->flavor].char_;
    }
}

namespace {

// Marks that are only drawn when a temporary resistance runs.
struct opposition {
    // A pointer to member, so the table can be constant and is applied to the player only when it
    // is read.
    const int16_t player_record::*counter;
    char letter;
    uint8_t colour;
};
// The order must match the letters in "A E F C P L", since status_show_opposition_letters places
// entry i at twice i columns from the start.
constexpr opposition oppositions[] = {
    {&player_record::counter_res_acid, 'A', SLATE},     {&player_record::counter_res_elec, 'E', BLUE},
    {&player_record::counter_res_fire, 'F', RED},       {&player_record::counter_res_cold, 'C', WHITE},
    {&player_record::counter_res_pois, 'P', GREEN},     {&player_record::counter_res_ethereal, 'L', YELLOW},
};

int invisibility_colour(int strength) {
    if (strength < 15) return SLATE;
    if (strength < 25) return LIGHT_SLATE;
    if (strength < 35) return WHITE;
    if (strength < 45) return LIGHT_BLUE;
    if (strength < 55) return BLUE;
    return EXTENDED;
}

// A rate of 30 is the neutral white; lower rates go towards RED at 0, and higher ones through
// green and blue to EXTENDED above 120.
int rate_colour(int rate) {
    if (rate == 0) return RED;
    if (rate <= 14) return ORANGE;
    if (rate <= 29) return YELLOW;
    if (rate == 30) return WHITE;
    if (rate <= 45) return LIGHT_GREEN;
    if (rate <= 60) return GREEN;
    if (rate <= 90) return LIGHT_BLUE;
    if (rate <= 120) return BLUE;
    return EXTENDED;
}

const char* weather_word(int axis, int v) {
    static const char* const words[3][15] = {
        {"*D*", "d++", "d++", " d+", " d+", " d ", " d ", " - ", " w ", " w ", " w+", " w+", "w++", "w++", "*W*"},
        {"*S*", "s++", "s++", " s+", " s+", " s ", " s ", " - ", " b ", " b ", " b+", " b+", "b++", "b++", "*B*"},
        {"*C*", "c++", "c++", " c+", " c+", " c ", " c ", " - ", " h ", " h ", " h+", " h+", "h++", "h++", "*H*"},
    };
    // Values from -7 to 7 map to indexes 0 to 14, and anything beyond is held at the ends. For
    // axis 0, a value of 3 gives index 10 and the word " w+", while 0 gives " - ".
    return words[axis][std::clamp(v, -7, 7) + 7];
}
int weather_colour(int axis, int v) {
    static const char* const letters[3] = {"yuUwWsDDDsWwGBb", "vbBwWsDDDsWwBbv", "bbBwWsDDDswyoRr"};
    static const char code[] = "dwsorgbuDWvyRGBU";
    // Picks a letter by value as weather_word does, then uses its position in code as the colour.
    // For axis 2, a value of 7 selects 'r', found at position 4, which is RED.
    const char c = letters[axis][std::clamp(v, -7, 7) + 7];
    const char* at = std::strchr(code, c);
    return at ? static_cast<int>(at - code) : WHITE;
}

// The column moves on by the mark's own length before the mark is drawn. A first mark "B "
// therefore starts at column 2, and "AF " after it at column 5.
void put_mark(const char* text, int colour, int row, int* column) {
    *column += static_cast<int>(std::strlen(text));
    put(colour, text, row, *column);
}

void draw_closest_health(int row, int n) {
    int y = 0, x = 0;
    nth_closest_monster(n, player->pos_y, player->pos_x, &y, &x, true);
    // Position 0, 0 means there is no n-th monster. Returning without drawing is enough, because
    // the blank field opened by draw_status_row clears the old name.
    if ((y == 0 && x == 0) || !cave_monster_index || !grid_in_level(y, x)) return;
    const dungeon_monster* m = monster_at_index(cave_monster_index[y][x]);
    if (!m) return;
    const monster_kind* r = race_of(*m);
    char name[64] = "";
    if (r) {
        const char* race_name = monster_kind_names ? monster_kind_names + r->name : "";
        // A ghost is shown by its own name before the race name; only the first ten characters of
        // the result reach the row.
        if (r->behaviour_flags & monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST")) {
            format_bounded(name, sizeof name, "%.16s, the %s", ghost_name, race_name);
        } else {
            format_bounded(name, sizeof name, "%s", race_name);
        }
    }
    char text[16];
    // A monster that is not fully visible, or any monster while hallucinating, gets question marks
    // so the row does not give away its name.
    if (m->visibility < 2 || player->counter_hallucinating) {
        put(WHITE, "??????????", row, 1);
    } else {
        // Sleep is tested first, so a sleeping wounded monster is BLUE and not YELLOW.
        const int colour = m->sleep ? BLUE : health_percent(*m) < 100 ? YELLOW : LIGHT_GREEN;
        format_bounded(text, sizeof text, "%-10.10s", name);
        put(colour, text, row, 1);
    }
    // The brackets are drawn in the hidden case too, so the row still tells whether the monster
    // and the player can reach each other.
    const int bracket = reach_colour(*m);
    put(bracket, "[", row, 0);
    put(bracket, "]", row, 11);
}

void draw_quest(int row) {
    if (player->current_quest == 0) {
        put(LIGHT_DARK, "(no quest)", row, 0);
        return;
    }
    const int q = quest_slot_at_depth(player->current_quest);
    // A current quest without a slot at its depth is shown as complete.
    if (q == 0 || !quest_list) {
        put(LIGHT_BLUE, "Complete", row, 0);
        return;
    }
    const quest_record& rec = quest_list[q];
    // The quest is dimmed while its deadline runs and the player is on another level.
    const bool bright = !rec.deadline_active || player->dungeon_level == rec.level;
    const int colour = bright ? WHITE : SLATE;
    char text[16];
    put(colour, "Quest", row, 0);
    // From column 6 the count takes two columns and the brackets fall on 9 and 11, leaving column
    // 10 for the race symbol. The count stops at 0 when more were killed than required.
    format_bounded(text, sizeof text, "%2d [ ]", std::max(rec.to_kill - rec.killed, 0));
    put(colour, text, row, 6);
    if (monster_kind_list && rec.race > 0 && rec.race < size_limits.monster_races) {
        const monster_kind& r = monster_kind_list[rec.race];
        put_cell(r.attr, static_cast<char>(r.char_), row, 10);
    }
}

void draw_target(int row) {
    if (player->target_kind == 0) {
        put(LIGHT_DARK, "(no target)", row, 0);
        return;
    }
    int ty = player->target_y, tx = player->target_x;
    // A monster target is followed to its present position; a target without a monster keeps the
    // stored grid.
    if (player->target_monster > 0) {
        const dungeon_monster* m = monster_at_index(player->target_monster);
        if (!m || m->visibility == 0) {
            put(SLATE, "(not visible)", row, 0);
            return;
        }
        ty = m->y;
        tx = m->x;
    }
    const int dy = ty - player->pos_y, dx = tx - player->pos_x;
    const int ay = std::abs(dy), ax = std::abs(dx);
    const char* dir;
    if (dy == 0 && dx == 0) {
        dir = "*";
    } else if (ay > 2 * ax) {
        // One axis must be more than twice the other to give a straight direction. Three up and
        // one right is "N", but two up and one right is "NE".
        dir = dy < 0 ? "N" : "S";
    } else if (ax > 2 * ay) {
        dir = dx < 0 ? "W" : "E";
    } else {
        dir = dy < 0 ? (dx < 0 ? "NW" : "NE") : (dx < 0 ? "SW" : "SE");
    }
    int colour = SLATE;
    // The colour stays SLATE unless the target grid is inside the level and in view.
    if (cave_info && grid_in_level(ty, tx) && (cave_info[ty][tx] & cave_flags.in_view)) {
        // A bolt stops at the first creature: it reaches only with none in the way.
        colour = projection_reaches(player->pos_y, player->pos_x, ty, tx, projection_flags.stop_at_creature) == 2
                     ? LIGHT_GREEN
                     : WHITE;
    }
    char text[32];
    format_bounded(text, sizeof text, "(%s %d)", dir, grid_distance(player->pos_y, player->pos_x, ty, tx));
    put(colour, text, row, 0);
}

// Marks are added from left to right in a fixed order, and the 13-column field drops those that
// run over, so the earlier ones win the room. Letters repeat: S is LIGHT_BLUE for
// counter_anti_summon, LIGHT_UMBER for counter_shield and WHITE for counter_eye_sensitive.
void draw_realm_marks(int row) {
    const player_record& p = *player;
    const bool priest = p.realm == 2, necro = p.realm == 4;
    int column = 0;
    if (p.blink_charges > 0) put_mark("B ", LIGHT_BLUE, row, &column);
    if (p.counter_evasion) put_mark("E ", LIGHT_BLUE, row, &column);
    if (p.counter_blinking) put_mark("D ", LIGHT_BLUE, row, &column);
    if (p.counter_foe_jitter) put_mark("P ", LIGHT_BLUE, row, &column);
    if (p.counter_fire_aura) put_mark("AF ", RED, row, &column);
    if (p.counter_frost_aura) put_mark("AC ", WHITE, row, &column);
    if (p.counter_protection) put_mark("W ", EXTENDED, row, &column);
    if (p.counter_anti_summon) put_mark("S ", LIGHT_BLUE, row, &column);
    if (p.counter_shield) put_mark("S ", LIGHT_UMBER, row, &column);
    if (p.counter_holy_aura) {
        // The holy aura takes the place of the blessing mark, so the two are not shown together.
        put_mark("H ", BLUE, row, &column);
    } else if (p.counter_blessed && (priest || necro)) {
        put_mark("B ", priest ? LIGHT_BLUE : EXTENDED, row, &column);
    }
    if (priest && p.counter_bold) put_mark("B ", WHITE, row, &column);
    if (p.counter_eye_sensitive) put_mark("S ", WHITE, row, &column);
    if (p.counter_evil_protection && (priest || necro)) put_mark("P ", priest ? LIGHT_BLUE : EXTENDED, row, &column);
    if (p.counter_infravision) put_mark("I ", LIGHT_SLATE, row, &column);
    if (p.counter_decorporeal) put_mark("W ", EXTENDED, row, &column);
    if (p.counter_necro_rage) put_mark("R ", EXTENDED, row, &column);
    if (p.counter_mind_strength) put_mark("M ", EXTENDED, row, &column);
}

void draw_attack_marks(int row) {
    const player_record& p = *player;
    int column = 0;
    auto mark = [&](bool on, char c, int colour) {
        if (!on) return;
        // The column advances only for marks that are on, so the active ones close up to the left
        // without gaps.
        put_cell(colour, c, row, column++);
    };
    mark(p.counter_acid_brand, 'A', SLATE);
    mark(p.counter_elec_brand, 'E', BLUE);
    mark(p.counter_fire_brand, 'F', RED);
    mark(p.counter_cold_brand, 'C', WHITE);
    mark(p.counter_pois_brand, 'P', GREEN);
    const uint16_t s = p.melee_specials;
    const melee_specials_bits& b = melee_specials;
    mark(s & b.confusing_blows, '?', LIGHT_UMBER);
    mark(s & b.black_breath, '!', EXTENDED);
    mark(s & b.flee_after_strike, '*', WHITE);
    mark(s & b.holy_fury, 'H', YELLOW);
    mark(s & b.vorpal_blows, 'V', LIGHT_UMBER);
    // The shot types share '^' and are told apart by colour; dragon_shot alone has a letter.
    mark(s & b.piercing_shot, '^', EXTENDED);
    mark(s & b.deadly_shot, '^', ORANGE);
    mark(s & b.knockback_shot, '^', LIGHT_UMBER);
    mark(s & b.accurate_shot, '^', LIGHT_BLUE);
    mark(s & b.fire_shot, '^', RED);
    mark(s & b.cold_shot, '^', WHITE);
    mark(s & b.dragon_shot, 'B', LIGHT_BLUE);
}

void draw_fear_row(int row) {
    const player_record& p = *player;
    // One state is shown, with fear ahead of berserk, heroism and boldness; berserk and heroism
    // together have a combined text.
    if (p.counter_afraid) {
        put(ORANGE, "Afraid", row, 0);
    } else if (p.counter_berserk) {
        put(EXTENDED, p.counter_hero ? "Berserk/Hero" : "Berserk", row, 0);
    } else if (p.counter_hero) {
        put(ORANGE, "Heroic", row, 0);
    } else if (p.counter_bold && (p.realm != 2 || !item_on_row(STATUS_ITEM_REALM))) {
        put(WHITE, "Bold", row, 0);
    }
}

void draw_protection_row(int row) {
    const player_record& p = *player;
    const bool caster = p.realm == 2 || p.realm == 4;
    // draw_realm_marks shows the holy aura, the blessing and the evil protection for realms 2 and
    // 4, so these are skipped here when that row is displayed. Other realms still get them on this
    // row.
    const bool realm_row = item_on_row(STATUS_ITEM_REALM);
    // Each mark has its own place: 2, 5, 7, 9 and 11.
    if (!(caster && realm_row)) {
        if (p.counter_holy_aura) {
            put(BLUE, "H ", row, 2);
        } else if (p.counter_blessed) {
            put(p.realm == 4 ? EXTENDED : p.realm == 2 ? LIGHT_BLUE : LIGHT_SLATE, "B ", row, 2);
        }
        if (p.counter_evil_protection) put(LIGHT_SLATE, "P ", row, 5);
    }
    // The realm row shows the shield for every realm, so this test does not depend on the caster
    // realms.
    if (p.counter_shield && !realm_row) put(LIGHT_UMBER, "S ", row, 7);
    if (p.counter_steelskin) put(SLATE, "S ", row, 9);
    if (p.counter_res_damage) put(UMBER, "D ", row, 11);
}

void draw_noise_row(int row) {
    // Aggravation replaces the noise level altogether.
    if (player->aggravates) {
        put(LIGHT_RED, "Aggravating", row, 0);
        return;
    }
    const int32_t n = noise_total;
    struct band {
        int32_t below;
        const char* word;
        uint8_t colour;
    };
    // The limits rise and are exclusive, so the first match is the right band. A noise of 749 is
    // "quiet", 750 is already "noise", and 10000 or more passes the whole table and is drawn as
    // "*Noise*".
    static constexpr band bands[] = {
        {70, "shadowsilent", LIGHT_DARK}, {125, "silent", LIGHT_DARK}, {250, "whisper", LIGHT_DARK},
        {450, "very quiet", SLATE},       {750, "quiet", SLATE},       {1100, "noise", SLATE},
        {1700, "noise", LIGHT_SLATE},     {2400, "noise", WHITE},      {3100, "noise", YELLOW},
        {4000, "noise", ORANGE},          {5000, "noise", LIGHT_RED},  {10000, "Noise!", RED},
    };
    for (const band& b : bands) {
        if (n < b.below) {
            put(b.colour, b.word, row, 0);
            return;
        }
    }
    put(RED, "*Noise*", row, 0);
}

}  // namespace

int status_row_count() {
    const term_window* main_window = terminal_windows[0];
    // One row is kept back for the status line at the bottom. With no main window or a short one
    // the count is 0, and item_on_row then answers false for each kind.
    return main_window ? std::max(main_window->height - STATUS_ROW_FIRST - 1, 0) : 0;
}

// ---------------------------------------------------------------------------
// Side panel

void panel_show_name() {
    compose_field field(ROW_NAME, 0, 13);
    char name[16];
    int n = 0;
    // The name is cut at 12 characters, or at the first space from position 7 on. "Sir Robin the
    // Bold" becomes "Sir Robin": the space at 3 is too early to cut at, the one at 9 is not.
    const char* full = player_settings.full_name;
    while (n < 12 && full[n] && !(n >= 7 && full[n] == ' ')) n++;
    format_bounded(name, sizeof name, "%.*s", n, full);
    put(LIGHT_GREEN, name, ROW_NAME, 0);
}

void panel_show_title() {
    compose_field field(ROW_TITLE, 0, 13);
    char title[16];
    // A title is shortened to 13 characters, and all 13 fit the field.
    format_bounded(title, sizeof title, "%.13s", choose_player_title(13, true, false));
    put(LIGHT_BLUE, title, ROW_TITLE, 0);
}

void panel_show_experience() {
    // The drained look depends on the skills, while the number shown is the unspent experience.
    const bool drained = skill_drained();
    char text[16];
    put(WHITE, drained ? "Exp " : "EXP ", ROW_EXP, 0);
    format_bounded(text, sizeof text, "%8ld", static_cast<long>(player->unspent_exp));
    put(drained ? YELLOW : LIGHT_GREEN, text, ROW_EXP, 4);
}

void panel_show_gold() {
    char text[16];
    put(WHITE, "AU ", ROW_GOLD, 0);
    format_bounded(text, sizeof text, "%9ld", static_cast<long>(player->gold));
    put(LIGHT_GREEN, text, ROW_GOLD, 3);
}

// Each slot from weapon to feet has a fixed column, its distance from the weapon slot, so an empty
// slot leaves a gap.
void panel_show_equipment_chars() {
    compose_field field(ROW_GEAR, 0, 12);
    for (int slot = inventory_slot.weapon; slot <= inventory_slot.feet; slot++) {
        uint8_t attr, chr;
        gear_symbol(slot, &attr, &chr);
        put_cell(attr, static_cast<char>(chr), ROW_GEAR, slot - inventory_slot.weapon);
    }
    // The mark for unarmed fighting goes into the weapon's cell, so it must be written after the
    // loop or the blank weapon symbol would replace it.
    if (player->unarmed_active) {
        const char mark = player->unarmed_style == SKILL_KARATE ? 'K' : player->unarmed_style == SKILL_WRESTLING ? 'W' : '*';
        put_cell(SLATE, mark, ROW_GEAR, 0);
    }
}

void panel_show_stat(int stat) {
    if (stat < 0 || stat >= STAT_COUNT) return;
    static const char* const full[STAT_COUNT] = {"STR: ", "INT: ", "WIS: ", "DEX: ", "CON: ", "CHR: "};
    static const char* const drained[STAT_COUNT] = {"Str: ", "Int: ", "Wis: ", "Dex: ", "Con: ", "Chr: "};
    const int row = ROW_STAT + stat;
    // A current value below the permanent one changes both the label to mixed case and the number
    // to YELLOW.
    const bool low = player->stat_now[stat] < player->stat_perm[stat];
    char value[16];
    format_stat_value(value, sizeof value, player->stat_effective[stat]);
    compose_field field(row, 0, 12);
    put(WHITE, low ? drained[stat] : full[stat], row, 0);
    put(low ? YELLOW : LIGHT_GREEN, value, row, 6);
    // Written last because it replaces the colon at column 3: "STR: " becomes "STR!" when the
    // permanent value is exactly 118.
    if (player->stat_perm[stat] == 118) put(WHITE, "!", row, 3);
}

void panel_show_shape() {
    static const char* const names[12] = {"",    "Goat", "Bear",  "Mouse", "Hound", "Cheetah",
                                          "Lion", "Dragon", "Ent", "Troll", "",      "Bat"};
    char text[16];
    // The name is padded to ten columns so that a short one wipes a longer one. A shape beyond the
    // table uses entry 0.
    format_bounded(text, sizeof text, "%-10s", names[player->shape < 12 ? player->shape : 0]);
    const int colour = player->realm == 3 ? GREEN : player->realm == 4 ? EXTENDED : RED;
    put(colour, text, ROW_SHAPE, 0);
}

void panel_show_armour() {
    char text[16];
    put(WHITE, "Cur AC ", ROW_ARMOUR, 0);
    format_bounded(text, sizeof text, "%5d", player->known_armour_base + player->known_armour_bonus);
    put(LIGHT_GREEN, text, ROW_ARMOUR, 7);
}

void panel_show_hitpoints() { show_points("HP ", player->hp_now, player->hp_max, ROW_HP); }

void panel_show_spellpoints() {
    // The realm is checked against the table size before realm_table is read.
    const bool books = player->realm > 0 && player->realm < REALM_COUNT && realm_table[player->realm].book_tval != 0;
    // The field is erased only when there is neither mana nor a realm with a book. A caster whose
    // maximum has dropped to 0 still sees the row.
    if (player->mana_max == 0 && !books) {
        erase_cells(ROW_SP, 0, 12);
        return;
    }
    show_points("SP ", player->mana_now, player->mana_max, ROW_SP);
}

void panel_show_tracked_health() {
    if (monster_at_index(player->health_bar_monster)) {
        draw_health_bar(player->health_bar_monster, ROW_HEALTH, 0);
    } else {
        erase_cells(ROW_HEALTH, 0, 12);
    }
}

// Draws a 12-column bar for a monster index. Missing, unseen and hallucinated monsters are dealt
// with first, in that order, so their health, state and reach do not show. Only a bar with real
// contents needs a composed field.
void draw_health_bar(int monster, int row, int column) {
    const dungeon_monster* m = monster_at_index(monster);
    if (!m) {
        erase_cells(row, column, 12);
        return;
    }
    if (m->visibility == 0) {
        put(SLATE, "[----------]", row, column);
        return;
    }
    if (player->counter_hallucinating) {
        put(EXTENDED, "[??????????]", row, column);
        return;
    }
    compose_field field(row, column, 12);
    const int pct = health_percent(*m);
    int colour = percent_colour(pct);
    // The later tests overwrite the earlier ones, so sleep wins over confusion, then stun, then
    // fear, and the health colour remains only when none applies.
    if (m->fear) colour = EXTENDED;
    if (m->stun) colour = LIGHT_BLUE;
    if (m->confusion) colour = UMBER;
    if (m->sleep) colour = BLUE;
    // A living bar keeps at least one mark: 9 percent gives 1, 10 gives 2, 55 gives 6 and 89 gives
    // 9. From 90 percent on, all ten are drawn.
    const int length = pct < 10 ? 1 : pct >= 90 ? 10 : pct / 10 + 1;
    put(WHITE, "          ", row, column + 1);
    // A partly visible or disguised monster gets dots, which hide its health and speed.
    if (m->visibility < 2 || (m->status & monster_status.disguised)) {
        put(LIGHT_DARK, "..........", row, column + 1);
    } else {
        // Haste and slowness together cancel out, so the bar then uses stars as it does with
        // neither.
        const char* stars = (m->haste != 0) == (m->slow != 0) ? "**********" : m->haste ? "++++++++++" : "----------";
        char bar[16];
        format_bounded(bar, sizeof bar, "%.*s", length, stars);
        put(colour, bar, row, column + 1);
    }
    const int bracket = reach_colour(*m);
    put(bracket, "[", row, column);
    put(bracket, "]", row, column + 11);
}

// ---------------------------------------------------------------------------
// Status line

void status_show_hunger() {
    const int32_t f = player->nourishment;
    const auto& levels = player->food_levels;
    const int row = bottom_row();
    // The food levels fall from levels[0] to levels[4], so the low ones are tested from the bottom
    // up. Between levels[2] and levels[1] six blanks are written; each text has six characters and
    // covers the previous one.
    if (f < levels[4]) {
        put(RED, "Weak! ", row, 0);
    } else if (f < levels[3]) {
        put(ORANGE, "Weak  ", row, 0);
    } else if (f < levels[2]) {
        put(YELLOW, "Hungry", row, 0);
    } else if (f >= levels[0]) {
        put(GREEN, "Gorged", row, 0);
    } else if (f >= levels[1]) {
        put(LIGHT_GREEN, "Full  ", row, 0);
    } else {
        put(WHITE, "      ", row, 0);
    }
}

// Adds a word and a blank at the cursor and returns 0, or draws nothing and returns 1 when it does
// not fit or the cursor is on row 0. The blank counts: with limit 38 at column 30, "Blind" fits
// but the eight letters of "Confused" do not.
int status_append_word(uint8_t colour, const char* text, int limit) {
    int x = 0, y = 0;
    cursor_at(&x, &y);
    const int len = static_cast<int>(std::strlen(text));
    if (y == 0 || x + len >= limit) return 1;
    add_text(colour, text);
    add_text(WHITE, " ");
    return 0;
}

int status_show_invisibility(int limit) {
    // Nothing to show also counts as success, so the caller goes on to its next word.
    if (player->invisibility <= 0) return 0;
    return status_append_word(static_cast<uint8_t>(invisibility_colour(player->invisibility)), "Invisible", limit);
}

// First writes the six letters in DARK to reserve the space and move the cursor, then puts the
// running resistances over them in colour. Each letter thus keeps its place whatever else is
// active.
int status_show_opposition_letters(int limit) {
    bool any = false;
    for (const opposition& o : oppositions) any = any || player->*o.counter != 0;
    if (!any) return 0;
    int x = 0, y = 0;
    cursor_at(&x, &y);
    std::optional<compose_field> own;
    // Called outside any field, it opens its own so the dark letters never reach the window before
    // the coloured ones. The width stops at the window's edge, and optional keeps the field open
    // until the function returns.
    if (!composing) own.emplace(y, x, std::min(std::max(window_width() - x, 0), 12));
    if (status_append_word(DARK, "A E F C P L", limit) != 0) return 1;
    for (int i = 0; i < 6; i++) {
        const opposition& o = oppositions[i];
        // x is the column from before the text was appended; the third entry, for example, goes to
        // x + 4.
        if (player->*o.counter) put_cell(o.colour, o.letter, y, x + 2 * i);
    }
    return 0;
}

// Appends condition words in order of importance and stops at the first that does not fit, so a
// later shorter word is not shown in its place. In an 80-column window the limit is 38 and the
// field covers columns 7 to 37, between the hunger word and the activity text.
void status_show_conditions() {
    const player_record& p = *player;
    const int width = window_width();
    const int row = bottom_row();
    const int limit = width - 42;
    compose_field field(row, 7, std::max(width - 43 - 7 + 1, 0));
    move_cursor(7, row);
    auto word = [limit](int colour, const char* text) {
        return status_append_word(static_cast<uint8_t>(colour), text, limit) == 0;
    };
    if (p.black_breath_afflicted && !word(RED, "Black Breath")) return;
    if (p.counter_self_knowledge && !word(LIGHT_BLUE, "Self Knowledge")) return;
    if (const int c = p.counter_cut) {
        bool ok;
        // The limits are exclusive: a cut of 100 is still "Nasty cut", and 101 is "Severe cut".
        if (c > 1000) ok = word(LIGHT_RED, "Mortal wound");
        else if (c > 200) ok = word(RED, "Deep gash");
        else if (c > 100) ok = word(RED, "Severe cut");
        else if (c > 50) ok = word(ORANGE, "Nasty cut");
        else if (c > 25) ok = word(ORANGE, "Bad cut");
        else if (c > 10) ok = word(YELLOW, "Light cut");
        else ok = word(YELLOW, "Graze");
        if (!ok) return;
    }
    if (const int s = p.counter_stun) {
        if (!word(s > 99 ? RED : s > 49 ? ORANGE : YELLOW, s > 99 ? "Knocked out!" : s > 49 ? "Heavy stun" : "Stun"))
            return;
    }
    if (p.counter_blind && !word(ORANGE, "Blind")) return;
    if (p.counter_confused && !word(ORANGE, "Confused")) return;
    if (const int v = p.counter_poisoned) {
        if (!word(v > 199 ? RED : v >= 50 ? ORANGE : YELLOW, "Poisoned")) return;
    }
    if (const int d = p.counter_diseased) {
        if (!word(d > 139 ? RED : d >= 40 ? ORANGE : YELLOW, "Diseased")) return;
    }
    const bool fear_row = item_on_row(STATUS_ITEM_FEAR);
    // If fear is shown on its own row, neither branch runs, so a frightened character gets no
    // courage word here either.
    if (p.counter_afraid && !fear_row) {
        if (!word(ORANGE, "Afraid")) return;
    } else if (!p.counter_afraid) {
        bool ok = true;
        // At most one of these is shown. If the rage is already on the realm row, the test falls
        // through and berserk or heroism can still appear.
        if (p.counter_necro_rage && !item_on_row(STATUS_ITEM_REALM)) ok = word(EXTENDED, "Raging");
        else if (p.counter_berserk && !fear_row) ok = word(EXTENDED, "Berserk");
        else if (p.counter_hero && !fear_row) ok = word(LIGHT_GREEN, "Heroic");
        else if (p.counter_bold && !fear_row) ok = word(WHITE, "Bold");
        if (!ok) return;
    }
    if (p.counter_charged_air && !word(WHITE, "Recall")) return;
    if (!item_on_row(STATUS_ITEM_INVISIBILITY) && status_show_invisibility(limit) != 0) return;
    if (p.counter_mania && !word(LIGHT_RED, "Mania")) return;
    // The blessing is left out when the protections row shows it, or the realm row does so for
    // realms 2 and 4; for other realms the realm row has no such mark.
    const bool holy_elsewhere =
        item_on_row(STATUS_ITEM_PROTECTIONS) || ((p.realm == 2 || p.realm == 4) && item_on_row(STATUS_ITEM_REALM));
    if (!holy_elsewhere) {
        if (p.counter_holy_aura) {
            if (!word(LIGHT_BLUE, "Holy")) return;
        } else if (p.counter_blessed) {
            if (!word(WHITE, "Blessed")) return;
        }
    }
    // The letters come last, so nothing depends on whether they fitted.
    if (!item_on_row(STATUS_ITEM_OPPOSITIONS)) status_show_opposition_letters(limit);
}

void status_show_activity() {
    const player_record& p = *player;
    const int row = bottom_row();
    const int column = window_width() - 40;
    char text[16];
    int colour = WHITE;
    // One activity is shown: paralysis, then rest, repeated commands, crossing and sneaking. Each
    // text is padded or cut to ten columns, so it replaces the old one fully.
    if (p.counter_paralyzed) {
        colour = RED;
        format_bounded(text, sizeof text, "Paralyzed!");
    } else if (p.rest_turns != 0) {
        if (p.rest_turns == -1) {
            format_bounded(text, sizeof text, "Rest *****");
        } else if (p.rest_turns == -2) {
            format_bounded(text, sizeof text, "Rest &&&&&");
        } else if (p.rest_turns >= 1000) {
            // Large counts lose their last two digits to stay within ten columns: 1567 turns
            // appear as "Rest  1500".
            format_bounded(text, sizeof text, "Rest%4d00", p.rest_turns / 100);
        } else {
            format_bounded(text, sizeof text, "Rest%6d", p.rest_turns);
        }
    } else if (p.command_repeats > 0) {
        if (p.command_repeats >= 1000) {
            format_bounded(text, sizeof text, "Rep. %3d00", p.command_repeats / 100);
        } else {
            format_bounded(text, sizeof text, "Repeat %3d", p.command_repeats);
        }
    } else if (p.crossing_direction != 0) {
        if (p.crossing > 9) {
            format_bounded(text, sizeof text, "Crossing +");
        } else {
            format_bounded(text, sizeof text, "Crossing %d", p.crossing);
        }
    } else if (p.sneaking) {
        format_bounded(text, sizeof text, "Sneaking  ");
    } else {
        format_bounded(text, sizeof text, "          ");
    }
    char field[16];
    format_bounded(field, sizeof field, "%-10.10s", text);
    put(colour, field, row, column);
    // With this option on, the call also redraws the player's grid on the map, so it reaches
    // beyond the status line.
    if (option_on(option_id::colored_hurt_char)) redraw_grid(p.pos_y, p.pos_x);
}

void status_show_speed() {
    const player_record& p = *player;
    const int speed = p.current_speed;
    // Takes temporary haste and slowness back out to find the lasting speed. At speed 120 under
    // haste the base is 110 and the text is GREEN; at 115 while slowed the base is 125 and it is
    // YELLOW. With both active they cancel.
    const int base = speed - (p.counter_haste ? 10 : 0) + (p.counter_slow ? 10 : 0);
    char word[16] = "";
    int colour = WHITE;
    if (speed > 110) {
        format_bounded(word, sizeof word, "Fast (%+d)", speed - 110);
        colour = speed > base ? GREEN : speed == base ? LIGHT_GREEN : YELLOW;
    } else if (speed < 110) {
        format_bounded(word, sizeof word, "Slow (%+d)", speed - 110);
        colour = speed > base ? LIGHT_SLATE : speed == base ? LIGHT_UMBER : ORANGE;
    }
    char text[16];
    // Normal speed, 110, leaves the word empty, and the padding then wipes the former text. The 11
    // columns end right before the uncast field.
    format_bounded(text, sizeof text, "%-11s", word);
    put(colour, text, bottom_row(), window_width() - 29);
}

void status_show_uncast() {
    char text[16];
    const int n = player->spells_uncast;
    if (n <= 0) {
        format_bounded(text, sizeof text, "         ");
    } else if (n < 10) {
        // The texts are nine columns wide, so ten or more uncast spells are shown as a star
        // instead of a second digit.
        format_bounded(text, sizeof text, "Uncast: %d", n);
    } else {
        format_bounded(text, sizeof text, "Uncast: *");
    }
    put(YELLOW, text, bottom_row(), window_width() - 18);
}

void status_show_depth() {
    const int level = player->dungeon_level;
    char word[16];
    if (level == 0) {
        format_bounded(word, sizeof word, "Town");
    } else if (!option_on(option_id::depth_in_feet)) {
        // The metric option matters only when depth is shown as a distance. Level 5 reads "Lev 5",
        // "75 m" or "250 ft".
        format_bounded(word, sizeof word, "Lev %d", level);
    } else if (option_on(option_id::use_metric)) {
        format_bounded(word, sizeof word, "%d m", level * 15);
    } else {
        format_bounded(word, sizeof word, "%d ft", level * 50);
    }
    int colour = WHITE;
    // The feeling colours the depth only outside the town and once it is no longer pending; until
    // then the text stays white.
    if (level != 0 && !feeling_pending) {
        static constexpr uint8_t by_feeling[11] = {WHITE,  LIGHT_PURPLE, RED,   LIGHT_RED, ORANGE,     ORANGE,
                                                   YELLOW, YELLOW,       WHITE, WHITE,     LIGHT_SLATE};
        colour = level_feeling < 11 ? by_feeling[level_feeling] : int{WHITE};
    }
    char text[16];
    format_bounded(text, sizeof text, "%7s", word);
    const int row = bottom_row();
    const int column = window_width() - 8;
    put(colour, text, row, column);
    // The seven columns of text end one short of the window's edge, so the rest of the row is
    // erased separately.
    terminal_erase(column + 7, row, -1);
}

// ---------------------------------------------------------------------------
// Status rows

void draw_status_row(int kind, int row, int n) {
    // Outside a game (creation, loading) the main window shows other screens.
    if (screen_overlay_state != 0 || !game_in_progress) return;
    const player_record& p = *player;
    // Kept within the panel's 13 columns: the map starts at column 13.
    compose_field field(row, 0, 13);
    char text[48];
    switch (kind) {
    case STATUS_ITEM_CLOSEST_HEALTH: draw_closest_health(row, n); break;
    case STATUS_ITEM_KILLS:
        put(WHITE, "Kills", row, 0);
        // The count has five columns from column 7, so six digits give way to stars.
        if (p.total_kills >= 100000) {
            format_bounded(text, sizeof text, "*****");
        } else {
            format_bounded(text, sizeof text, "%5ld", static_cast<long>(p.total_kills));
        }
        put(LIGHT_GREEN, text, row, 7);
        break;
    case STATUS_ITEM_SCORE: {
        const int32_t score = total_points();
        put(WHITE, "Score", row, 0);
        // A negative score of five digits takes six columns with its sign and still ends inside
        // the field.
        if (score > 99999 || score < -99999) {
            format_bounded(text, sizeof text, "*****");
        } else {
            format_bounded(text, sizeof text, "%5ld", static_cast<long>(score));
        }
        put(WHITE, text, row, 7);
        break;
    }
    case STATUS_ITEM_FAME: {
        uint8_t colour = WHITE;
        const char* word = "";
        fame_description(&colour, &word);
        format_bounded(text, sizeof text, "%.13s", word);
        put(colour, text, row, 0);
        break;
    }
    case STATUS_ITEM_TIME: {
        const long days = turn / 100000;
        // A day has 100000 turns, and the remainder is scaled to 24 hours. Turn 250000 is 2 days
        // and 12 hours.
        const long hours = static_cast<long>(turn % 100000) * 24 / 100000;
        format_bounded(text, sizeof text, "%3ld day%s %2ldh", days, days == 1 ? "" : "s", hours);
        put(WHITE, text, row, 0);
        break;
    }
    case STATUS_ITEM_LUCK: {
        const int luck = p.luck;
        // The word does not change; only its colour tells the luck.
        put(luck < 40 ? RED : luck < 60 ? LIGHT_RED : luck < 80 ? ORANGE : luck < 100 ? YELLOW : LIGHT_GREEN, "Luck ", row,
            0);
        break;
    }
    case STATUS_ITEM_REGEN: {
        int hp = compute_hp_regen_rate();
        int mp = compute_mana_regen_rate();
        // While quiet_recalculation is set, two zero rates are replaced by the neutral 30, so the
        // row shows white instead of RED.
        if (hp == 0 && mp == 0 && quiet_recalculation) hp = mp = 30;
        put(WHITE, "Regen: ", row, 0);
        put(rate_colour(hp), "HP", row, 7);
        if (p.mana_max != 0) {
            put(WHITE, "/", row, 9);
            put(rate_colour(mp), "MP", row, 10);
        }
        break;
    }
    case STATUS_ITEM_QUEST: draw_quest(row); break;
    case STATUS_ITEM_TARGET: draw_target(row); break;
    case STATUS_ITEM_REALM: draw_realm_marks(row); break;
    case STATUS_ITEM_ATTACK: draw_attack_marks(row); break;
    case STATUS_ITEM_OPPOSITIONS:
        move_cursor(0, row);
        // A limit of 13 admits the 11 letters and blanks plus the closing blank from column 0.
        status_show_opposition_letters(13);
        break;
    case STATUS_ITEM_FEAR: draw_fear_row(row); break;
    case STATUS_ITEM_PROTECTIONS: draw_protection_row(row); break;
    case STATUS_ITEM_WEATHER:
        if (p.realm == 3) {
            for (int axis = 0; axis < WEATHER_AXES; axis++) {
                const int v = p.weather_forecast[axis];
                // Words of three characters start at columns 0, 4 and 8, which leaves a blank
                // between them.
                put(weather_colour(axis, v), weather_word(axis, v), row, 4 * axis);
            }
        }
        break;
    case STATUS_ITEM_NOISE: draw_noise_row(row); break;
    case STATUS_ITEM_INVISIBILITY:
        move_cursor(0, row);
        status_show_invisibility(13);
        break;
    // A kind without a case draws nothing, yet the row is still cleared, since the blank field is
    // written when it closes.
    default: break;
    }
}

// Walks the configured rows from the top. n numbers the closest-monster rows, so the first shows
// the nearest monster and the second the next; it is counted on each pass and not stored.
void redraw_status_rows(bool closest_only) {
    // Limited both by the rows the window has and by the slots in the table, so a tall window
    // cannot index past status_row_kinds.
    const int rows = std::min(status_row_count(), STATUS_ROW_KIND_SLOTS);
    int n = 0;
    for (int i = 0; i < rows; i++) {
        const int kind = status_row_kinds[i];
        if (kind == 0 || (closest_only && kind != STATUS_ITEM_CLOSEST_HEALTH)) continue;
        if (kind == STATUS_ITEM_CLOSEST_HEALTH) n++;
        draw_status_row(kind, STATUS_ROW_FIRST + i, n);
    }
}

// Finds the first row of the given kind. With query_only it merely reports whether there is one;
// otherwise it redraws the row. item_on_row relies on the query having no effect on the screen.
bool refresh_status_item(int kind, bool query_only) {
    const int rows = std::min(status_row_count(), STATUS_ROW_KIND_SLOTS);
    for (int i = 0; i < rows; i++) {
        if (status_row_kinds[i] != kind) continue;
        if (query_only) return true;
        if (kind == STATUS_ITEM_CLOSEST_HEALTH) {
            // A single closest-monster row cannot be drawn alone, because its rank depends on the
            // rows above it, so all of them are redrawn. The result is false here even though
            // drawing took place.
            redraw_status_rows(true);
            return false;
        }
        draw_status_row(kind, STATUS_ROW_FIRST + i, 0);
        return true;
    }
    return false;
}
