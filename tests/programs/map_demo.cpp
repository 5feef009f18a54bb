// The map on screen, end to end: a level read from a picture file is shown
// through the panel, and a few keys walk, scroll, light, forget, map and aim.
//
//   map_demo PICTURE
//
// The picture uses the test legend ('#' granite, '.' floor, ',' lit room
// floor, '+' closed door, '\'' open door, '~' water, 'X' permanent wall,
// '@' the player), '0'..'8' for shop entrances and lowercase letters for
// monsters (the first race with that symbol, fully visible while in view).
//
// Keys: '1'..'9' walk, 'M' the reduced map, 'a' aim, 'L' light the level,
// 'F' forget it, 'D' day or night, 'S' map the area, Escape quits. The bottom
// row shows "player Y,X panel TOP,LEFT target Y,X" (or "target none"); the
// row above it says "disturbed" when the last step's scroll interrupted it.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/pref_files.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "game/init.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/terrain.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "platform/display.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/map_panels.h"
#include "world/map_services.h"
#include "world/targets.h"
#include "world/view.h"

#include "demo_picture.h"

namespace {

constexpr int DEMO_MONSTERS = 64;
std::array<map_monster_view, DEMO_MONSTERS> demo_monsters{};
int demo_monster_count = 1;
bool last_walk_disturbed = false;

[[noreturn]] void stop(const std::string& why) { quit_with(why.c_str()); }

void read_picture(const char* path) {
    read_demo_picture(path, [](int race, int y, int x) {
        if (demo_monster_count >= DEMO_MONSTERS) return false;
        demo_monsters[demo_monster_count] = {static_cast<int16_t>(race), static_cast<uint8_t>(y),
                                             static_cast<uint8_t>(x), 0, 0, false, 0};
        cave_monster_index[y][x] = static_cast<int16_t>(demo_monster_count++);
        return true;
    });
}

// stand-in: the visuals reset of start-up is not built yet; the demo gives
// every record its default look and reads "tiles.prf" itself.
void set_default_looks() {
    for (int f = 0; f < size_limits.features; f++) {
        feature_type& t = feature_list[f];
        t.attr = t.torch_attr = t.dim_attr = t.default_attr;
        t.char_ = t.torch_char = t.dim_char = t.default_char;
    }
    for (int r = 0; r < size_limits.monster_races; r++) {
        monster_kind_list[r].attr = monster_kind_list[r].default_attr;
        monster_kind_list[r].char_ = monster_kind_list[r].default_char;
    }
    for (int k = 0; k < size_limits.object_kinds; k++) {
        object_kind_list[k].attr = object_kind_list[k].default_attr;
        object_kind_list[k].char_ = object_kind_list[k].default_char;
    }
    load_pref_file("tiles.prf");
}

// What the monster code will keep: visible while in view, the distance.
void refresh_monsters() {
    for (int i = 1; i < demo_monster_count; i++) {
        map_monster_view& m = demo_monsters[i];
        const bool in_view = (cave_info[m.y][m.x] & cave_flags.in_view) != 0;
        m.distance = static_cast<uint8_t>(std::min(255, grid_distance(m.y, m.x, player->pos_y, player->pos_x)));
        const uint8_t old = m.visibility;
        m.visibility = in_view ? 2 : 0;
        if (old != m.visibility) redraw_grid(m.y, m.x);
    }
}

// The pending work the play loop will do: view, monsters, map.
void process_pending() {
    if (player->pending_update & pending_update.forget_view) clear_view_marks();
    if (player->pending_update & (pending_update.forget_view | pending_update.view)) recompute_view_and_light();
    player->pending_update = 0;
    refresh_monsters();
    if (player->pending_redraw & pending_redraw.map) redraw_map_panel();
    player->pending_redraw = 0;
    player->pending_window = 0;
}

void show_status() {
    int w = 0, h = 0;
    terminal_get_size(&w, &h);
    char target[32];
    if (target_is_valid())
        format_bounded(target, sizeof target, "%d,%d", player->target_y, player->target_x);
    else
        copy_bounded(target, "none", sizeof target);
    char line[96];
    format_bounded(line, sizeof line, "player %d,%d panel %d,%d target %s", player->pos_y, player->pos_x,
                   player->map_panel_top, player->map_panel_left, static_cast<const char*>(target));
    put_line(line, h - 1, 0);
    put_line(last_walk_disturbed ? "disturbed" : "", h - 2, 0);
    move_cursor_to_grid(player->pos_y, player->pos_x);
}

void walk(int direction) {
    const int ny = player->pos_y + keypad_offsets[direction].y;
    const int nx = player->pos_x + keypad_offsets[direction].x;
    if (!grid_in_level(ny, nx) || !(feature_list[cave_feat[ny][nx]].flags & TF_PASSABLE) || cave_monster_index[ny][nx] > 0)
        return;
    const int oy = player->pos_y, ox = player->pos_x;
    cave_monster_index[oy][ox] = 0;
    cave_monster_index[ny][nx] = -1;
    player->pos_y = static_cast<int16_t>(ny);
    player->pos_x = static_cast<int16_t>(nx);
    player->last_move_direction = static_cast<uint8_t>(direction);
    redraw_grid(oy, ox);
    redraw_grid(ny, nx);
    // The walk counts as a run, so that a scroll of the panel can disturb it.
    player->run_steps = 1;
    keep_player_in_view(direction, false);
    last_walk_disturbed = player->run_steps == 0;
    player->run_steps = 0;
    player->pending_update |= pending_update.view;
}

}  // namespace

int main(int argc, char** argv) {
    invocation_name = argv[0];
    const char* lib = std::getenv("Quelmire_PATH");
    char path[1024];
    format_bounded(path, sizeof path, "%s/", lib ? lib : "./lib");
    set_lib_paths(path);
    if (init_dos_display(1, argv) != 0) return 2;
    game_data_init();
    if (argc < 2) stop("Usage: map_demo PICTURE");

    monster_list_size_hook = [] { return demo_monster_count; };
    monster_view_hook = [](int i, map_monster_view* out) {
        if (i <= 0 || i >= demo_monster_count) return false;
        *out = demo_monsters[i];
        return true;
    };
    set_default_looks();
    read_picture(argv[1]);

    game_in_progress = 1;
    set_option(option_id::flush_disturb, true);
    player->light_radius = 1;
    player->hp_max = player->hp_now = 20;
    player->dungeon_level = 1;
    int w = 0, h = 0;
    terminal_get_size(&w, &h);
    set_map_view_size(w - MAP_SCREEN_COLUMN, h - 2);
    keep_player_in_view(0, false);
    level_is_live = 1;
    terminal_clear();
    player->pending_update |= pending_update.view;
    player->pending_redraw |= pending_redraw.map;

    bool day = false;
    for (;;) {
        process_pending();
        show_status();
        const char k = static_cast<char>(read_key(0));
        if (k == 27) break;
        if (k >= '1' && k <= '9' && k != '5') {
            walk(k - '0');
        } else if (k == 'M') {
            reduced_map_command();
            player->pending_redraw |= pending_redraw.map;
        } else if (k == 'a') {
            int d = 0;
            player->command_direction = 0;
            command_replay_count = command_replay_position = 0;
            prompt_aim_direction(&d);
        } else if (k == 'L') {
            light_entire_level(false, true);
        } else if (k == 'F') {
            forget_entire_level(true);
        } else if (k == 'D') {
            day = !day;
            set_level_daylight(day);
        } else if (k == 'S') {
            map_local_area(0, 0, false);
        }
    }
    game_in_progress = 0;
    game_data_cleanup();
    quit_with(nullptr);
}
