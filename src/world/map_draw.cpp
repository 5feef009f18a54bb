/*
 * Works out what each map grid looks like and draws it. compute_grid_glyph builds a look in
 * layers, starting from terrain, then trap, object and finally player, monster or effect, and
 * turns the colours into ones the display can show. The redraw functions pass that look to the
 * window holding the map, offset by the panel corner kept in the player record. The reduced map
 * uses the same looks but picks one grid for each screen cell by priority. Random looks serve
 * hallucination and shimmering things.
 */
#include "world/map_draw.h"

#include <algorithm>

#include "ui/input.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "state/options.h"
#include "state/play_state.h"
#include "platform/colors.h"
#include "state/player_record.h"
#include "state/skills.h"
#include "state/glyphs.h"
#include "state/grids.h"
#include "world/map_services.h"

// The size of the map view in cells. Together with the panel corner it decides what grid_in_panel
// accepts, so while either is 0 no grid is drawn.
int16_t map_view_rows = 0;
int16_t map_view_cols = 0;
// Grids still to be drawn normally before hallucination garbles one. At 3, the next three terrain
// looks are normal and the fourth is random, after which a new count from 1 to 100 is rolled.
int16_t hallucination_glyph_countdown = 0;

// Colours 8 and 9 are left out of the run from 1 to 15.
const std::array<uint8_t, SHIMMER_COLOUR_COUNT> shimmer_colours = {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15};

namespace {

// An attribute with this bit belongs to a picture, not a text colour, so colour remapping,
// shimmering and the hurt colours leave it alone.
constexpr uint8_t GRAPHICS_BIT = 0x80;
constexpr uint8_t TVAL_SCROLL = 70;

// What a blind player sees of each basic colour.
constexpr std::array<uint8_t, BASIC_COLOR_COUNT> grey_colours = {0, 1, 2, 9, 2, 2, 2, 8, 8, 9, 2, 9, 9, 9, 9, 9};

// Tries before random_monster_glyph and random_object_glyph give up drawing.
constexpr int RANDOM_GLYPH_TRIES = 100;

consteval uint32_t gen_flag(std::string_view name) { return monster_flag(monster_gen_flag_names, name); }
consteval uint32_t breath(std::string_view name) { return monster_flag(monster_innate_spell_names, name); }

struct breath_colour_row {
    uint32_t bit;
    uint8_t first;
    uint8_t second;
};
// The breaths that colour a multi-hued monster; chaos takes any colour.
constexpr std::array<breath_colour_row, 20> breath_colours = {{
    {breath("BRTH_ACID"), 2, 8},    {breath("BRTH_ELEC"), 6, 14},   {breath("BRTH_FIRE"), 4, 12},
    {breath("BRTH_COLD"), 1, 9},    {breath("BRTH_POIS"), 5, 13},   {breath("BRTH_PLAS"), 3, 4},
    {breath("BRTH_LITE"), 11, 3},   {breath("BRTH_DARK"), 8, 2},    {breath("BRTH_CONFU"), 15, 7},
    {breath("BRTH_SOUND"), 11, 15}, {breath("BRTH_SHARD"), 7, 15},  {breath("BRTH_INER"), 9, 2},
    {breath("BRTH_GRAV"), 9, 2},    {breath("BRTH_WIND"), 1, 14},   {breath("BRTH_FORCE"), 7, 15},
    {breath("BRTH_NEXUS"), 12, 10}, {breath("BRTH_NETHR"), 13, 5},  {breath("BRTH_DISEN"), 17, 16},
    {breath("BRTH_TIME"), 14, 27},  {breath("BRTH_MANA"), 16, 6},
}};
constexpr uint32_t BREATH_CHAOS = breath("BRTH_CHAOS");

uint8_t random_shimmer_colour() { return shimmer_colours[random_below(SHIMMER_COLOUR_COUNT)]; }

// The pair of a multi-hued thing's default colour: 1 with *out set, 0 when the
// colour has no pair, 2 for colour 10 (a shimmer colour).
int multi_hued_colour(uint8_t default_colour, uint8_t* out) {
    // Both members of a pair usually lead to the same pair: 4 and 12 each give 4 or 12 with even
    // chance. Some lead one way: 20 gives 20 or 11, but 11 belongs with 3.
    uint8_t a = 0, b = 0;
    switch (default_colour) {
        case 4: case 12: a = 4; b = 12; break;
        case 6: case 14: a = 6; b = 14; break;
        case 1: case 9: a = 1; b = 9; break;
        case 5: case 13: a = 5; b = 13; break;
        case 7: case 15: a = 7; b = 15; break;
        case 3: case 11: a = 3; b = 11; break;
        case 2: case 8: a = 2; b = 8; break;
        case 20: a = 20; b = 11; break;
        case 18: case 22: a = 18; b = 22; break;
        case 21: case 24: a = 21; b = 24; break;
        case 16: case 17: a = 16; b = 17; break;
        case 23: a = 23; b = 10; break;
        case 19: case 25: a = 19; b = 25; break;
        case 26: a = 26; b = 9; break;
        case 27: a = 27; b = 6; break;
        case 10: *out = random_shimmer_colour(); return 2;
        default: return 0;
    }
    *out = random_below(2) ? b : a;
    return 1;
}

bool feature_loaded(int f) { return feature_list && f >= 0 && f < size_limits.features; }

glyph_pair unknown_look() {
    // The fallback for anything without a usable record. Feature 0 stands for unknown ground;
    // before the terrain table is loaded, a space in colour 1 is used.
    if (!feature_list || size_limits.features == 0) return {1, ' '};
    return {feature_list[0].attr, feature_list[0].char_};
}

// Kind 0 counts as not loaded, whereas race 0 is accepted below because player_glyph takes the
// player's look from it.
bool kind_loaded(int k) { return object_kind_list && k > 0 && k < size_limits.object_kinds; }
bool race_loaded(int r) { return monster_kind_list && r >= 0 && r < size_limits.monster_races; }

// The feature whose record a grid shows: a secret door looks like a wall next to it.
int shown_feature(int y, int x) {
    int f = cave_feat[y][x];
    if (!feature_loaded(f)) return 0;
    if (f == feat.secret_door) {
        const uint8_t saved_mode = rng_quick_mode;
        const uint32_t saved_state = rng_quick_state;
        rng_quick_mode = 1;
        // The seed depends on the grid alone, so a secret door picks the same neighbour on each
        // redraw as long as the walls around it stay the same. A changing look would give it away.
        // The game's generator state is put back right after the one roll.
        rng_quick_state = static_cast<uint32_t>(y * 256 + x);
        const int t = random_below(16);
        rng_quick_mode = saved_mode;
        rng_quick_state = saved_state;
        int found = -1;
        for (int pass = 0; pass < 2 && found < 0; pass++) {
            // Rolls of 12 to 15 try the diagonal neighbours first, the others the straight ones;
            // the second pass takes the remaining four. For a roll of 13 the offsets are tried in
            // the order 5, 6, 7, 4, then 1, 2, 3, 0. This relies on the table holding the straight
            // directions in its first four places.
            const bool diagonal = (pass == 0) == (t >= 12);
            for (int k = 0; k < 4 && found < 0; k++) {
                const int d = (diagonal ? 4 : 0) + (t + k) % 4;
                const int ny = y + direction_offsets_ddd[d].y;
                const int nx = x + direction_offsets_ddd[d].x;
                if (!grid_in_level(ny, nx)) continue;
                const int nf = cave_feat[ny][nx];
                if (feature_loaded(nf) && (feature_list[nf].flags & TF_WALL)) found = feature_list[nf].mimic;
            }
        }
        // With no wall around it, the door falls back on its own mimic feature.
        f = found >= 0 ? found : feature_list[feat.secret_door].mimic;
        if (!feature_loaded(f)) return 0;
    }
    const int d = feature_list[f].mimic;
    return feature_loaded(d) ? d : 0;
}

bool blind() { return player->counter_blind != 0; }
bool hallucinating() { return player->counter_hallucinating != 0; }

// Splits the packing used by the random glyph functions, attribute * 256 + character: 3648 is 14 *
// 256 + 64, so attribute 14 and character 64.
glyph_pair packed_glyph(uint16_t g) { return {static_cast<uint8_t>(g >> 8), static_cast<uint8_t>(g & 0xff)}; }

glyph_pair terrain_glyph(int y, int x) {
    if (hallucinating()) {
        if (hallucination_glyph_countdown-- <= 0) {
            hallucination_glyph_countdown = static_cast<int16_t>(1 + random_below(100));
            return packed_glyph(random_below(4) == 0 ? random_object_glyph() : random_monster_glyph());
        }
    }
    const uint16_t info = cave_info[y][x];
    if (!(info & (cave_flags.remembered | cave_flags.seen))) return unknown_look();
    const feature_type& d = feature_list[shown_feature(y, x)];
    // Floors and all other terrain have separate lighting options. With the matching one off, the
    // plain look is used whatever the light; draw_reduced_map relies on this.
    const bool option = option_on((d.flags & TF_FLOOR) ? option_id::floor_lighting : option_id::wall_lighting);
    const bool glowing = (info & cave_flags.glowing) != 0;
    if (((player->level_flags & level_flags.daylight) && glowing) || !option) return {d.attr, d.char_};
    if ((info & cave_flags.seen) && !blind()) {
        // Without the torch option a seen grid gets its plain look. So does a glowing grid whose
        // feature takes torch light just in the dark.
        if (!option_on(option_id::torch_light) || ((d.flags & TF_TORCH_ONLY) && glowing)) return {d.attr, d.char_};
        return {d.torch_attr, d.torch_char};
    }
    // Reached for grids that are remembered but out of sight, and for a blind player: the lighting
    // option is on, and the grid is drawn dim.
    return {d.dim_attr, d.dim_char};
}

// The first noticed object's look; false when there is none to show.
bool object_glyph(int y, int x, glyph_pair* g) {
    // When this function returns false, *g is untouched, so the trap or terrain look found earlier
    // stays in place.
    if (!pile_first_noticed_hook) return false;
    int16_t kind = 0;
    uint8_t noticed = 0;
    if (!pile_first_noticed_hook(y, x, &kind, &noticed)) return false;
    if (hallucinating()) {
        *g = packed_glyph(random_object_glyph());
        return true;
    }
    if (!kind_loaded(kind)) {
        *g = unknown_look();
        return true;
    }
    const object_kind& k = object_kind_list[kind];
    // Unidentified flavoured kinds show their flavour's look so as not to reveal the kind. A
    // scroll the player is aware of shows its own look, while other flavoured kinds keep the
    // flavour's even then.
    const bool aware_scroll = k.tval == TVAL_SCROLL && (k.memory & object_memory.aware);
    if (k.flavor != 0 && !aware_scroll) {
        if (!flavor_list || k.flavor < 0 || k.flavor >= size_limits.flavors) {
            *g = unknown_look();
            return true;
        }
        *g = {flavor_list[k.flavor].attr, flavor_list[k.flavor].char_};
    } else {
        *g = {k.attr, k.char_};
    }
    // Values of noticed from 200 up carry a colour of their own that replaces the kind's: 210 + 56
    // = 266, which wraps to attribute 10.
    if (noticed >= 200) g->attr = static_cast<uint8_t>((noticed + 56) % 256);
    return true;
}

glyph_pair player_glyph() {
    glyph_pair g = unknown_look();
    if (race_loaded(0)) g = {monster_kind_list[0].attr, monster_kind_list[0].char_};
    // A race 0 record with neither attribute nor character defers to the table by race and title
    // group. Both indices are checked, and out of range gives the unknown look.
    if (g.attr == 0 && g.chr == 0) {
        if (player->race < RACE_COUNT && player->title_group >= 0 && player->title_group < PLAYER_GLYPH_GROUPS)
            g = player_glyphs[player->race][player->title_group];
        else
            g = unknown_look();
    }
    if (option_on(option_id::colored_hurt_char) && !(g.attr & GRAPHICS_BIT)) {
        // The warning level counts tenths of full health. At 5 with 100 hit points, the colour is
        // 12 below 20, 3 below 50 and 11 below 70, the divisions rounding down. Levels under 2 act
        // as 2 and those over 6 as 6, so the three bands stay apart.
        const int w = player_settings.hitpoint_warn;
        int first = w, second = w / 2;
        if (w < 2) {
            first = 2;
            second = 1;
        } else if (w > 6) {
            first = 6;
            second = 3;
        }
        const int hp = player->hp_now, mhp = player->hp_max;
        if (hp < mhp * second / 10)
            g.attr = 12;
        else if (hp < mhp * first / 10)
            g.attr = 3;
        else if (hp < mhp * (first * 3 / 2) / 10)
            g.attr = 11;
    }
    return g;
}

uint8_t multi_hued_monster_colour(const monster_kind& r) {
    uint8_t c = 0;
    // A default colour with a pair settles it here. Breaths matter just for colour 10 and for
    // colours without a pair.
    if (r.default_attr != 10 && multi_hued_colour(r.default_attr, &c) == 1) return c;
    if (r.spell_chance == 0) return static_cast<uint8_t>(1 + random_below(15));
    std::array<uint8_t, 6> gathered{};
    int distinct = 0, counted = 0;
    // Visits each of the 32 bits once; the shift ends at 0 when the top bit falls out.
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (!(r.innate_spells & bit)) continue;
        if (bit == BREATH_CHAOS) return random_shimmer_colour();
        for (const breath_colour_row& row : breath_colours) {
            if (row.bit != bit) continue;
            // Counts breaths, not colours, so a sixth listed breath gives a free shimmer colour
            // even if some share one. Inertia and gravity both add 9, which makes two counted but
            // one gathered. At most five colours are stored, within the array.
            if (++counted > 5) return random_shimmer_colour();
            bool seen = false;
            for (int i = 0; i < distinct; i++) seen = seen || gathered[i] == row.first;
            if (!seen) gathered[distinct++] = row.first;
        }
    }
    if (counted == 0) return random_shimmer_colour();
    // At least one breath was counted by now, so distinct is 1 or more and the roll has something
    // to choose from.
    return gathered[random_below(distinct)];
}

glyph_pair monster_glyph(const map_monster_view& m, glyph_pair under) {
    if (hallucinating()) return packed_glyph(random_monster_glyph());
    if (m.visibility == 1) return special_glyphs[SPECIAL_GLYPH_SENSED_MONSTER];
    if (!race_loaded(m.race)) return unknown_look();
    const monster_kind& r = monster_kind_list[m.race];
    const glyph_pair own = {r.attr, r.char_};
    // With the high bit in both attribute and character the look is a picture and is returned
    // whole, since mixing it with the ground's look would name a different picture.
    if ((r.attr & GRAPHICS_BIT) && (r.char_ & GRAPHICS_BIT)) return own;
    const bool char_clear = (r.gen_flags & gen_flag("CHAR_CLEAR")) != 0;
    const bool attr_clear = (r.gen_flags & gen_flag("ATTR_CLEAR")) != 0;
    if (!(r.gen_flags & gen_flag("ATTR_MULTI"))) {
        // The same holds the other way round: a see-through monster over a picture keeps its own
        // look and does not borrow half of the picture.
        if ((char_clear || attr_clear) && (under.attr & GRAPHICS_BIT)) return own;
        if (char_clear && attr_clear) {
            glyph_pair g = under;
            // A monster clear in both ways looks just like what is under it. A skilled player sees
            // it tinted with colour 14: at distance 3 the blend must reach 80 + 12 = 92.
            if (map_skill_blend(SKILL_PERCEPTION, 0, 100) >= 80 + 4 * m.distance) g.attr = 14;
            return g;
        }
        if (char_clear) return {r.attr, under.chr};
        if (attr_clear) return {under.attr, r.char_};
        return own;
    }
    if (r.attr & GRAPHICS_BIT) return own;
    return {multi_hued_monster_colour(r), r.char_};
}

}  // namespace

uint8_t remap_display_colour(uint8_t c) {
    if (c & GRAPHICS_BIT) return c;
    if (blind()) {
        int basic = c;
        // Extended colours are first brought down to their basic colour, and a bad entry counts as
        // 1, so the index into the grey table stays in range. A blind player sees colour 4 as 2
        // and colour 3 as 9.
        if (c >= BASIC_COLOR_COUNT) basic = color_table[c].basic_color;
        if (basic < 0 || basic >= BASIC_COLOR_COUNT) basic = 1;
        return grey_colours[basic];
    }
    if (c >= color_count) return basic_color_of(c);
    return c;
}

uint16_t random_monster_glyph() {
    auto look = [](int r) {
        return static_cast<uint16_t>(monster_kind_list[r].attr * 256 + monster_kind_list[r].char_);
    };
    const int count = monster_kind_list ? size_limits.monster_races : 0;
    // Random tries come first because the table may have unnamed gaps. If 100 tries all miss, the
    // scan below takes the first named race, so the search always ends.
    for (int i = 0; count > 0 && i < RANDOM_GLYPH_TRIES; i++) {
        const int r = random_below(count);
        if (monster_kind_list[r].name) return look(r);
    }
    for (int r = 0; r < count; r++) {
        if (monster_kind_list[r].name) return look(r);
    }
    const glyph_pair g = unknown_look();
    return static_cast<uint16_t>(g.attr * 256 + g.chr);
}

uint16_t random_object_glyph() {
    auto qualifies = [](int k) {
        const object_kind& o = object_kind_list[k];
        return o.name && o.attr && o.char_;
    };
    auto look = [](int k) {
        return static_cast<uint16_t>(object_kind_list[k].attr * 256 + object_kind_list[k].char_);
    };
    const int count = object_kind_list ? size_limits.object_kinds : 0;
    // Kind 0 is left out, so a table of 400 kinds is rolled from 1 to 399. The count must be above
    // 1, or the roll would have an empty range.
    for (int i = 0; count > 1 && i < RANDOM_GLYPH_TRIES; i++) {
        const int k = 1 + random_below(count - 1);
        if (qualifies(k)) return look(k);
    }
    for (int k = 1; k < count; k++) {
        if (qualifies(k)) return look(k);
    }
    const glyph_pair g = unknown_look();
    return static_cast<uint16_t>(g.attr * 256 + g.chr);
}

int pick_shimmer_colour(int kind, uint32_t f1, uint32_t, uint32_t f3) {
    // -1 means the object does not shimmer, which covers a kind out of range, a picture, and one
    // with neither a colour flag nor a brand.
    if (!kind_loaded(kind)) return -1;
    const object_kind& k = object_kind_list[kind];
    if (k.attr & GRAPHICS_BIT) return -1;
    if (f3 & object_flag(object_flag3_names, "ATTR_MULTI")) {
        uint8_t c = 0;
        if (multi_hued_colour(k.default_attr, &c)) return c;
    }
    // Nine places are exactly enough: five brands add one colour each and two add two. A new row
    // in the table below needs more room here.
    std::array<uint8_t, 9> colours{};
    int n = 0;
    struct brand_row {
        uint32_t bit;
        uint8_t a;
        uint8_t b;  // 0: one colour only
    };
    static constexpr std::array<brand_row, 7> brands = {{
        {object_flag(object_flag1_names, "BRAND_ACID"), 2, 0},
        {object_flag(object_flag1_names, "BRAND_ELEC"), 6, 0},
        {object_flag(object_flag1_names, "BRAND_FIRE"), 4, 0},
        {object_flag(object_flag1_names, "BRAND_COLD"), 1, 0},
        {object_flag(object_flag1_names, "BRAND_POIS"), 5, 0},
        {object_flag(object_flag1_names, "BRAND_FLAME"), 4, 12},
        {object_flag(object_flag1_names, "BRAND_VENOM"), 5, 13},
    }};
    for (const brand_row& b : brands) {
        if (!(f1 & b.bit)) continue;
        colours[n++] = b.a;
        if (b.b) colours[n++] = b.b;
    }
    if (n == 0) return (f3 & object_flag(object_flag3_names, "LITE")) ? 20 : -1;
    // Repeated colours are kept and weigh the choice: fire and flame brands together gather 4, 4
    // and 12, so 4 comes up twice as often.
    return colours[random_below(n)];
}

void compute_grid_glyph(int y, int x, uint8_t* attr, uint8_t* chr, uint8_t* base_attr, uint8_t* base_chr) {
    glyph_pair g = terrain_glyph(y, x);
    *base_attr = remap_display_colour(g.attr);
    *base_chr = g.chr;

    const uint16_t info = cave_info[y][x];
    // A blind player is shown neither traps nor objects on the map; terrain, the player and
    // monsters are still worked out.
    bool skip_objects = blind();
    if ((info & cave_flags.has_trap) && !blind() && !hallucinating() && visible_trap_look_hook) {
        uint8_t ta = 0, tc = 0;
        if (visible_trap_look_hook(y, x, &ta, &tc)) {
            g = {ta, tc};
            // By default an object drawn next covers the trap. With this option on, the trap hides
            // the object instead.
            if (option_on(option_id::traps_display_on_top)) skip_objects = true;
        }
    }
    if (!skip_objects) object_glyph(y, x, &g);

    const int m = cave_monster_index[y][x];
    // The monster index doubles as an occupant code: -1 is the player, 0 nobody, and above 0 a
    // monster slot. Effects are drawn on unoccupied grids in view, so they never cover a monster
    // or the player.
    if (m == -1) {
        g = player_glyph();
    } else if (m == 0) {
        if ((info & cave_flags.has_effect) && (info & cave_flags.in_view) && effect_kind_at_grid_hook) {
            const int kind = effect_kind_at_grid_hook(y, x);
            uint8_t ea = 0, ec = 0;
            if (kind > 0 && projection_bolt_look_hook && projection_bolt_look_hook(kind, y, x, &ea, &ec)) {
                g = {ea, ec};
                if (hallucinating()) {
                    // The colour follows place and time: x 5, y 2 and turn 100 give 617, and 617 %
                    // 13 = 6 picks colour 7. Neighbours in a row differ, and the pattern moves on
                    // with the turn.
                    const int64_t i = (static_cast<int64_t>(x) + y * 256 + turn) % SHIMMER_COLOUR_COUNT;
                    g.attr = shimmer_colours[(i + SHIMMER_COLOUR_COUNT) % SHIMMER_COLOUR_COUNT];
                }
            }
        }
    } else {
        map_monster_view mv;
        // A monster that cannot be seen leaves g as it was, so the grid looks empty of it. A
        // visible one gets g as the look underneath, for monsters that let it show through.
        if (map_monster(m, &mv) && mv.visibility != 0) g = monster_glyph(mv, g);
    }
    *attr = remap_display_colour(g.attr);
    *chr = g.chr;
}

bool map_drawn_in_map_window() { return map_in_map_window && terminal_windows[1] != nullptr; }

bool grid_in_panel(int y, int x) {
    const int dy = y - player->map_panel_top, dx = x - player->map_panel_left;
    return dy >= 0 && dy < map_view_rows && dx >= 0 && dx < map_view_cols;
}

namespace {

// Queues one cell of the map at panel cell (row, col), in the window that shows the map.
void queue_map_cell(int row, int col, uint8_t a, uint8_t c, uint8_t ta, uint8_t tc) {
    if (map_drawn_in_map_window()) {
        // Drawing acts on the current terminal, so the map window is made current for one cell and
        // the former one put back. Callers need not know which window was used.
        term_window* old = current_terminal;
        terminal_activate(terminal_windows[1]);
        terminal_draw_picture(col, row, a, c, ta, tc);
        terminal_activate(old);
    } else {
        terminal_draw_picture(col + MAP_SCREEN_COLUMN, row + MAP_SCREEN_ROW, a, c, ta, tc);
    }
}

}  // namespace

void redraw_grid(int y, int x) {
    if (!cave_info || !grid_in_level(y, x) || !grid_in_panel(y, x)) return;
    uint8_t a, c, ta, tc;
    compute_grid_glyph(y, x, &a, &c, &ta, &tc);
    queue_map_cell(y - player->map_panel_top, x - player->map_panel_left, a, c, ta, tc);
}

void draw_glyph_at_grid(uint8_t attr, uint8_t chr, int y, int x) {
    if (!grid_in_panel(y, x)) return;
    // The look is drawn as given, without colour remapping and with 0 for the ground behind it.
    // Nothing is recorded, so redraw_grid on the same grid brings the normal look back.
    queue_map_cell(y - player->map_panel_top, x - player->map_panel_left, attr, chr, 0, 0);
}

bool move_cursor_to_grid(int y, int x) {
    // Off the panel the cursor stays where it was, and the result tells the caller so.
    if (!grid_in_panel(y, x)) return false;
    const int row = y - player->map_panel_top, col = x - player->map_panel_left;
    if (map_drawn_in_map_window()) {
        term_window* old = current_terminal;
        terminal_activate(terminal_windows[1]);
        terminal_move_cursor(col, row);
        terminal_activate(old);
    } else {
        terminal_move_cursor(col + MAP_SCREEN_COLUMN, row + MAP_SCREEN_ROW);
    }
    return true;
}

void redraw_map_panel() {
    if (!cave_info) return;
    const glyph_pair none = unknown_look();
    for (int row = 0; row < map_view_rows; row++) {
        for (int col = 0; col < map_view_cols; col++) {
            const int y = player->map_panel_top + row, x = player->map_panel_left + col;
            if (grid_in_level(y, x)) {
                uint8_t a, c, ta, tc;
                compute_grid_glyph(y, x, &a, &c, &ta, &tc);
                queue_map_cell(row, col, a, c, ta, tc);
            } else {
                // Cells beyond the level's edge are filled with the unknown look, which wipes out
                // whatever an earlier panel position left there.
                const uint8_t a = remap_display_colour(none.attr);
                queue_map_cell(row, col, a, none.chr, a, none.chr);
            }
        }
    }
}

void remember_grid(int y, int x) {
    if (!cave_info || !grid_in_level(y, x) || !(cave_info[y][x] & cave_flags.seen)) return;
    // Comes before the test for remembered grids, so that objects which have since arrived on a
    // known grid are noted too.
    if (pile_mark_noticed_hook) pile_mark_noticed_hook(y, x);
    if (cave_info[y][x] & cave_flags.remembered) return;
    const int f = cave_feat[y][x];
    const bool floor = feature_loaded(f) && (feature_list[f].flags & TF_FLOOR);
    // Floor is kept in memory just when the option asks for it; walls, doors and other terrain are
    // remembered once seen.
    if (!option_on(option_id::remember_seen_grids) && floor) return;
    cave_info[y][x] |= cave_flags.remembered;
}

namespace {

int reduced_map_priority(int y, int x) {
    const bool remembered = (cave_info[y][x] & cave_flags.remembered) != 0;
    const int f = remembered && feature_loaded(cave_feat[y][x]) ? cave_feat[y][x] : 0;
    int p = feature_loaded(f) ? feature_list[f].priority : 0;
    if (!blind()) {
        uint8_t ta, tc;
        int16_t kind;
        uint8_t noticed;
        // A visible trap outranks an object on the same grid, 25 to 20, and both replace the
        // terrain's own priority.
        if ((cave_info[y][x] & cave_flags.has_trap) && visible_trap_look_hook && visible_trap_look_hook(y, x, &ta, &tc))
            p = 25;
        else if (pile_first_noticed_hook && pile_first_noticed_hook(y, x, &kind, &noticed))
            p = 20;
    }
    const int m = cave_monster_index[y][x];
    map_monster_view mv;
    if (m > 0 && !player->counter_confused && !hallucinating() && map_monster(m, &mv) && mv.visibility != 0 &&
        !mv.disguised && race_loaded(mv.race)) {
        const monster_kind& r = monster_kind_list[mv.race];
        if (r.gen_flags & gen_flag("QUESTOR"))
            p = 255;
        else if (r.level > player->power * 2 / 3)
            p = r.level - (player->power * 2 / 3) + 20;
    }
    return p;
}

}  // namespace

void draw_reduced_map(int* out_row, int* out_col) {
    *out_row = 0;
    *out_col = 0;
    int cols = 0, rows = 0;
    terminal_get_size(&cols, &rows);
    if (!cave_info || level_width == 0 || level_height == 0) return;
    // Two columns and two rows go to the frame. A level of 198 by 66 on an 80 by 24 screen gets w
    // 78; the height in proportion would be 26, so it is cut to 22.
    const int w = std::min<int>(level_width, cols - 2);
    int h = w * level_height / level_width;
    if (h > rows - 2) h = rows - 2;
    if (w < 3 || h < 3) return;

    // Lighting is switched off so that terrain shows its plain look. The early returns all lie
    // above this point, so the settings are put back on every path that changes them.
    const uint8_t saved_wall = player_settings.options[static_cast<int>(option_id::wall_lighting)];
    const uint8_t saved_floor = player_settings.options[static_cast<int>(option_id::floor_lighting)];
    set_option(option_id::wall_lighting, false);
    set_option(option_id::floor_lighting, false);

    terminal_clear();
    terminal_draw_cell(0, 0, 1, '+');
    terminal_draw_cell(w + 1, 0, 1, '+');
    terminal_draw_cell(0, h + 1, 1, '+');
    terminal_draw_cell(w + 1, h + 1, 1, '+');
    for (int c = 1; c <= w; c++) {
        terminal_draw_cell(c, 0, 1, '-');
        terminal_draw_cell(c, h + 1, 1, '-');
    }
    for (int r = 1; r <= h; r++) {
        terminal_draw_cell(0, r, 1, '|');
        terminal_draw_cell(w + 1, r, 1, '|');
    }

    // One cell row at a time: each cell keeps its best grid.
    std::array<int, 256> best_priority{};
    std::array<int16_t, 256> best_y{};
    std::array<int16_t, 256> best_x{};
    // -1 lies below a terrain priority of 0, so plain ground can still claim a cell, and it marks
    // cells that got no grid.
    best_priority.fill(-1);
    auto flush_row = [&](int r) {
        for (int c = 0; c < w; c++) {
            if (best_priority[c] < 0) continue;
            uint8_t a, ch, ta, tc;
            // Looks are worked out just for the winning grids, when the cell row is complete, not
            // for each grid of the level.
            compute_grid_glyph(best_y[c], best_x[c], &a, &ch, &ta, &tc);
            terminal_draw_picture(c + 1, r + 1, a, ch, ta, tc);
        }
        best_priority.fill(-1);
    };
    int current_row = -1;
    for (int y = 0; y < level_height; y++) {
        // Scales with rounding down: at 66 level rows on 22 cells, rows 0 to 2 share cell 0 and
        // row 65 falls in cell 21, so the result stays below h.
        const int r = y * h / level_height;
        if (r != current_row) {
            if (current_row >= 0) flush_row(current_row);
            current_row = r;
        }
        for (int x = 0; x < level_width; x++) {
            const int c = x * w / level_width;
            const int p = reduced_map_priority(y, x);
            // The strict comparison lets the first grid keep a tie, which is the topmost and then
            // the leftmost in its cell.
            if (p > best_priority[c]) {
                best_priority[c] = p;
                best_y[c] = static_cast<int16_t>(y);
                best_x[c] = static_cast<int16_t>(x);
            }
        }
    }
    // The last cell row has no next row to flush it.
    if (current_row >= 0) flush_row(current_row);

    // The same scaling as above plus 1 for the frame, so level row 33 of 66 on 22 cells lands on
    // screen row 12. The player is drawn last and so is not hidden by a grid of higher priority.
    const int pr = player->pos_y * h / level_height + 1;
    const int pc = player->pos_x * w / level_width + 1;
    const glyph_pair me = player_glyph();
    terminal_draw_cell(pc, pr, remap_display_colour(me.attr), me.chr);
    *out_row = pr;
    *out_col = pc;

    player_settings.options[static_cast<int>(option_id::wall_lighting)] = saved_wall;
    player_settings.options[static_cast<int>(option_id::floor_lighting)] = saved_floor;
}

void reduced_map_command() {
    push_screen(false);
    put_line("Please wait...", 0, 0);
    // Pushes the message to the screen before the slow part starts.
    terminal_refresh();
    int row = 0, col = 0;
    draw_reduced_map(&row, &col);
    int width = 0, height = 0;
    terminal_get_size(&width, &height);
    // The prompt has 23 characters, so starting 11 left of the middle centres it: columns 29 to 51
    // of 80.
    put_text("Hit any key to continue", height - 1, width / 2 - 11);
    // Puts the cursor on the player's cell. If the map could not be drawn, both values are 0 and
    // it goes to the top left corner.
    terminal_move_cursor(col, row);
    read_key(0);
    pop_screen();
}
