/*
 * Runs the map code against a headless screen with data that the test controls. SetUp resets the
 * player, options, messages and random state, swaps the race, kind and flavor lists for small
 * arrays, and points the map hooks at lambdas that read the fixture's own tables. A test first
 * calls level, which builds the grids, then places monsters, piles and traps in those tables and
 * reads the outcome through glyph, map_cell or the message helpers. The tables are static because
 * the lambdas capture nothing, so they outlive each test and SetUp has to empty them. TearDown
 * puts back the lists, limits and terrain looks that SetUp replaced.
 */
#pragma once
// A headless 80 x 50 screen, a level from a picture, and doubles behind the
// map code's hooks: a few monster races and object kinds of the test's own,
// monsters and piles placed by the test, visible traps, and counters of the
// level-wide calls.

#include <gtest/gtest.h>

#include "display_support.h"
#include "level_picture.h"

#include <map>
#include <string>
#include <vector>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/terrain.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "state/player_record.h"
#include "state/glyphs.h"
#include "world/grids.h"
#include "world/map_draw.h"
#include "world/map_panels.h"
#include "world/look_target.h"
#include "world/map_services.h"
#include "world/view.h"

constexpr int TEST_RACES = 8;
constexpr int TEST_KINDS = 8;
constexpr int TEST_FLAVORS = 4;
constexpr int TEST_MONSTER_SLOTS = 8;

// Looks the fixture gives floor and granite, so that each lighting rule shows.
constexpr glyph_pair FLOOR_NORMAL = {1, '.'}, FLOOR_TORCH = {11, '.'}, FLOOR_DIM = {8, '.'};
constexpr glyph_pair WALL_NORMAL = {1, '#'}, WALL_TORCH = {15, '#'}, WALL_DIM = {3, '#'};

// One pile as the hooks see it. While noticed is 0 the pile is reported as absent, tval 98 keeps
// it from being noticed at all, and on_vault holds it back only in the mode that notices outside
// vaults.
struct test_pile {
    int16_t kind = 0;
    uint8_t noticed = 0;
    uint8_t tval = 0;
    bool on_vault = false;
};

class MapTest : public ::testing::Test {
protected:
    static inline std::array<map_monster_view, TEST_MONSTER_SLOTS> monsters{};
    // One past the highest slot in use. It starts at 1 because slot 0 has race 0, which the view
    // hook reports as no monster.
    static inline int monster_slots = 1;
    static inline std::map<int, test_pile> piles;  // by grid code
    static inline std::map<int, glyph_pair> traps; // visible traps by grid code
    static inline int hide_traps_calls = 0;
    static inline std::vector<floor_notice_mode> floor_calls;
    static inline std::vector<int> status_items;
    // Percentage used by the skill blend hook: 0 yields the low end, 100 the high end.
    static inline int perception = 0;
    static inline int targeting_calls = 0;
    static inline bool targeting_result = false;

    static inline std::array<monster_kind, TEST_RACES> races{};
    static inline std::array<object_kind, TEST_KINDS> kinds{};
    static inline std::array<flavor_record, TEST_FLAVORS> flavors{};

    // The three lists are swapped by pointer, so keeping the old pointers is enough. The terrain
    // list is edited in place, which is why saved_features holds copies of its entries.
    monster_kind* saved_races = nullptr;
    object_kind* saved_kinds = nullptr;
    flavor_record* saved_flavors = nullptr;
    size_limits_record saved_limits{};
    std::vector<feature_type> saved_features;

    void SetUp() override {
        ASSERT_TRUE(open_headless_display());
        terminal_clear();
        terminal_refresh();
        set_up_message_log();
        message_line_busy = 0;
        message_column = 0;
        game_in_progress = 1;  // so that messages are logged
        *player = player_record{};
        set_option_defaults();
        player_settings.hitpoint_warn = 3;
        command_replay_count = 0;
        command_replay_position = 0;
        input_flush_requested = 0;
        // A constant seed starts each test from the same random state, so a result that depends on
        // chance repeats from run to run.
        rng_seed_table(1234);
        rng_quick_mode = 0;
        turn = 1;
        hallucination_glyph_countdown = 0;

        monsters.fill({});
        monster_slots = 1;
        piles.clear();
        traps.clear();
        hide_traps_calls = 0;
        floor_calls.clear();
        status_items.clear();
        perception = 0;
        targeting_calls = 0;
        targeting_result = false;

        load_shipped_terrain_for_pictures();
        // Taken after the terrain is loaded and before the test's own race, kind and flavor counts
        // go in, so the feature count used for the copy below is the one restored later.
        saved_limits = size_limits;
        saved_features.assign(feature_list, feature_list + size_limits.features);
        // Each feature gets its default look under all three lightings, so light changes nothing
        // by itself. Floor and granite receive distinct looks afterwards; done earlier, this loop
        // would overwrite them.
        for (int f = 0; f < size_limits.features; f++) {
            feature_type& t = feature_list[f];
            t.attr = t.torch_attr = t.dim_attr = t.default_attr;
            t.char_ = t.torch_char = t.dim_char = t.default_char;
        }
        set_looks(feat.floor, FLOOR_NORMAL, FLOOR_TORCH, FLOOR_DIM);
        set_looks(feat.granite, WALL_NORMAL, WALL_TORCH, WALL_DIM);

        races.fill({});
        kinds.fill({});
        flavors.fill({});
        races[0] = race('@', 1);
        // Races 1 to 7 show as 'a' to 'g', so a glyph in a failed check names its race: race 3 is
        // 'a' + 3 - 1 = 'c'.
        for (int r = 1; r < TEST_RACES; r++) races[r] = race(static_cast<uint8_t>('a' + r - 1), 5);
        for (int k = 1; k < TEST_KINDS; k++) {
            kinds[k].name = 1;
            kinds[k].tval = 40;
            kinds[k].attr = 7;
            kinds[k].char_ = static_cast<uint8_t>('0' + k);
        }
        // Flavors 1 to 3 show as '@', 'A' and 'B', the characters that follow '?'.
        for (int f = 1; f < TEST_FLAVORS; f++) flavors[f] = {1, 70, 0, 0, 0, 0, 13, static_cast<uint8_t>('?' + f)};
        saved_races = monster_kind_list;
        saved_kinds = object_kind_list;
        saved_flavors = flavor_list;
        monster_kind_list = races.data();
        object_kind_list = kinds.data();
        flavor_list = flavors.data();
        size_limits.monster_races = TEST_RACES;
        size_limits.object_kinds = TEST_KINDS;
        size_limits.flavors = TEST_FLAVORS;

        special_glyphs[SPECIAL_GLYPH_SENSED_MONSTER] = {4, '*'};

        pile_first_noticed_hook = [](int y, int x, int16_t* kind, uint8_t* noticed) {
            auto it = piles.find(grid_code(y, x));
            // An unnoticed pile gives the same answer as an empty grid, and the outputs are left
            // untouched in both cases.
            if (it == piles.end() || it->second.noticed == 0) return false;
            *kind = it->second.kind;
            *noticed = it->second.noticed;
            return true;
        };
        pile_mark_noticed_hook = [](int y, int x) {
            auto it = piles.find(grid_code(y, x));
            if (it != piles.end() && it->second.tval != 98) it->second.noticed = 1;
        };
        floor_objects_notice_hook = [](floor_notice_mode mode) {
            floor_calls.push_back(mode);
            // Unnoticing clears each pile, whatever its tval. The other modes mark every pile
            // except tval 98, and the outside-vaults mode also passes over piles with on_vault
            // set, leaving their earlier state alone.
            for (auto& [code, p] : piles) {
                if (mode == FLOOR_UNNOTICE_ALL)
                    p.noticed = 0;
                else if (p.tval != 98 && !(mode == FLOOR_NOTICE_OUTSIDE_VAULTS && p.on_vault))
                    p.noticed = 1;
            }
        };
        monster_list_size_hook = [] { return monster_slots; };
        monster_view_hook = [](int i, map_monster_view* out) {
            // The bound is the array size, not monster_slots, so a slot the test has not filled
            // can still be asked for; its race of 0 then makes the answer false.
            if (i < 0 || i >= TEST_MONSTER_SLOTS) return false;
            *out = monsters[i];
            return out->race != 0;
        };
        visible_trap_look_hook = [](int y, int x, uint8_t* a, uint8_t* c) {
            auto it = traps.find(grid_code(y, x));
            if (it == traps.end()) return false;
            *a = it->second.attr;
            *c = it->second.chr;
            return true;
        };
        // Empties the trap table as well as counting, so a later look at those grids finds no
        // trap.
        hide_all_traps_hook = [] {
            hide_traps_calls++;
            traps.clear();
        };
        // Linear blend in whole numbers: with perception 25, low 10 and high 50 it gives 10 + 40 *
        // 25 / 100 = 20.
        skill_blend_hook = [](int, int low, int high) { return low + (high - low) * perception / 100; };
        refresh_status_item_hook = [](int kind) { status_items.push_back(kind); };
        interactive_targeting_hook = [](int) {
            targeting_calls++;
            return targeting_result;
        };
        effect_kind_at_grid_hook = nullptr;
        projection_bolt_look_hook = nullptr;

        map_in_map_window = 0;
        map_display_precise_fit = 0;
        clear_x = 4;
        clear_y = 2;
        // Leaves 67 columns and 48 rows for the map: 13 columns are kept free at the left, one row
        // at the top and one at the bottom. map_cell adds the same 13 and 1, so the two must
        // change together.
        set_map_view_size(80 - 13, 50 - 2);
    }

    void TearDown() override {
        // Hooks that have a default implementation get it back and the rest become null, so no
        // later test reaches this fixture's lambdas.
        pile_first_noticed_hook = default_pile_first_noticed;
        pile_mark_noticed_hook = default_pile_mark_noticed;
        floor_objects_notice_hook = default_floor_objects_notice;
        monster_list_size_hook = nullptr;
        monster_view_hook = nullptr;
        visible_trap_look_hook = nullptr;
        hide_all_traps_hook = nullptr;
        skill_blend_hook = default_skill_blend;
        refresh_status_item_hook = nullptr;
        interactive_targeting_hook = interactive_targeting;
        effect_kind_at_grid_hook = nullptr;
        projection_bolt_look_hook = nullptr;
        monster_kind_list = saved_races;
        object_kind_list = saved_kinds;
        flavor_list = saved_flavors;
        size_limits = saved_limits;
        for (size_t f = 0; f < saved_features.size(); f++) feature_list[f] = saved_features[f];
        rng_quick_mode = 1;
        game_in_progress = 0;
        close_dos_display();
        reset_color_table();
    }

    // Current and default looks are equal, so a test sees the same glyph whichever pair the code
    // under test reads.
    static monster_kind race(uint8_t symbol, uint8_t colour) {
        monster_kind r{};
        r.name = 1;
        r.attr = r.default_attr = colour;
        r.char_ = r.default_char = symbol;
        r.level = 5;
        return r;
    }

    // Leaves default_attr and default_char alone; only the three lit looks change.
    static void set_looks(int f, glyph_pair normal, glyph_pair torch, glyph_pair dim) {
        feature_type& t = feature_list[f];
        t.attr = normal.attr;
        t.char_ = normal.chr;
        t.torch_attr = torch.attr;
        t.torch_char = torch.chr;
        t.dim_attr = dim.attr;
        t.dim_char = dim.chr;
    }

    // Builds the picture and places the panel at the level's top-left corner.
    static void level(const std::vector<std::string>& rows, level_picture* found = nullptr) {
        // A failed assertion returns from this helper only: the panel is then not placed, and the
        // calling test carries on.
        ASSERT_TRUE(make_level_from_picture(rows, found));
        player->map_panel_top = 0;
        player->map_panel_left = 0;
        player->counter_blind = 0;
        // Only a radius of 0 is raised, so a larger one that is already set stays.
        if (player->light_radius == 0) player->light_radius = 1;
    }

    // A monster of race r at slot i (the picture's letter for slot i is already on the grid).
    static void monster(int i, int r, int y, int x, uint8_t visibility = 2) {
        // The distance is measured from where the player stands now, so build the level first;
        // moving the player later does not update it. Filling slot 3 raises monster_slots to 4,
        // while filling a lower slot never reduces it.
        map_monster_view& m = monsters[i];
        m.race = static_cast<int16_t>(r);
        m.y = static_cast<uint8_t>(y);
        m.x = static_cast<uint8_t>(x);
        m.visibility = visibility;
        m.distance = static_cast<uint8_t>(grid_distance(y, x, player->pos_y, player->pos_x));
        cave_monster_index[y][x] = static_cast<int16_t>(i);
        if (i >= monster_slots) monster_slots = i + 1;
    }

    static glyph_pair glyph(int y, int x) {
        uint8_t a, c, ba, bc;
        compute_grid_glyph(y, x, &a, &c, &ba, &bc);
        return {a, c};
    }
    // Keeps the second pair that glyph throws away, so a test can check what lies beneath the top
    // glyph.
    static glyph_pair base_glyph(int y, int x) {
        uint8_t a, c, ba, bc;
        compute_grid_glyph(y, x, &a, &c, &ba, &bc);
        return {ba, bc};
    }

    // The main window's written cell of map grid (y, x) with the current panel.
    static glyph_pair map_cell(int y, int x) {
        // With the panel at 0, 0, grid (5, 10) is read from row 6, column 23. Nothing checks that
        // the grid lies inside the panel, so the caller must pick one that does.
        term_window* t = terminal_windows[0];
        const int row = y - player->map_panel_top + 1, col = x - player->map_panel_left + 13;
        return {t->written_grid->color_rows[row][col], t->written_grid->char_rows[row][col]};
    }
    static std::string row_text(int row) {
        term_window* t = terminal_windows[0];
        std::string s;
        // Reads the full width and then drops the trailing blanks, so expected strings need no
        // padding.
        for (int x = 0; x < t->width; ++x) s += static_cast<char>(t->written_grid->char_rows[row][x]);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static void load_keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(headless_load_keys(script, &error)) << error;
    }
    static std::string last_message() {
        // Age 0 is the latest message, and an empty log gives an empty string. messages() counts
        // the age down to 0 instead, which puts the oldest first.
        const char* t = logged_message_count() > 0 ? logged_message_text(0) : nullptr;
        return t ? t : "";
    }
    static std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (int age = logged_message_count() - 1; age >= 0; age--) out.emplace_back(logged_message_text(age));
        return out;
    }
};

inline bool operator==(glyph_pair a, glyph_pair b) { return a.attr == b.attr && a.chr == b.chr; }
// Lets a failed comparison print the glyph. The int cast matters because a colour held in a
// character type would otherwise print as a symbol.
inline std::ostream& operator<<(std::ostream& o, glyph_pair g) {
    return o << "(" << int(g.attr) << ", '" << char(g.chr) << "')";
}
