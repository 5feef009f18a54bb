// Projections on screen, end to end: the map demo's level from a picture,
// with sturdy monsters for its letters, and keys that fire the player's
// bolt, beam, ball, arc and ragged blast.
//
//   projection_demo PICTURE [--kind K] [--damage D] [--delay F]
//
// Keys: 'b' bolt, 'v' beam, 'o' ball of radius 2, 'a' arc of 60 degrees,
// 'g' ragged blast, each followed by a keypad direction; 'K' keeps blasts
// drawn; '1'..'9' walk; Escape quits. The bottom rows show the map demo's
// status and "noticed N grids C waited T ms" of the last projection.

#include <algorithm>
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
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_list.h"
#include "monsters/visibility.h"
#include "platform/headless.h"

#include "demo_picture.h"

namespace {

// Runs an interactive loop in which keys cast projections from the player across a level read from
// a picture. Monster letters are queued while the picture is read and become real monsters once it
// is complete. Each pass of the loop carries out the pending view, monster and map work, prints
// the status rows and then waits for a key. Keys change the player, the level or the pending
// flags, and the next pass shows the effect. Results of the last projection and the last walk are
// kept in file-level variables for those rows.
struct pending_monster {
    int race, y, x;
};
std::vector<pending_monster> pending_monsters;
bool last_walk_disturbed = false;
// Written by fire and printed by show_status, so the figures stay on screen until another
// projection is cast.
int shown_noticed = 0, shown_grids = 0;
uint64_t shown_waited_ms = 0;

[[noreturn]] void stop(const std::string& why) { quit_with(why.c_str()); }

void read_picture(const char* path) {
    read_demo_picture(path, [](int race, int y, int x) {
        // Only queues the monster; returning true each time means this callback sets no limit on
        // their number.
        pending_monsters.push_back({race, y, x});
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
    // Read after the loops above, which would otherwise overwrite any look the file sets.
    load_pref_file("tiles.prf");
}

// Sturdy monsters from the picture's letters, placed once the level stands.
void place_picture_monsters() {
    for (const pending_monster& p : pending_monsters) {
        dungeon_monster m{};
        m.race = static_cast<int16_t>(p.race);
        // 30000 is also the highest damage the command line accepts.
        m.hit_points = m.max_hit_points = 30000;
        m.status = monster_status.aware;
        place_monster_copy(p.y, p.x, m);
    }
}

void refresh_monsters() { refresh_all_monsters(true); }

// The pending work the play loop will do: view, monsters, map.
void process_pending() {
    // Forgetting the view also forces a recompute, because the next test accepts either flag; the
    // old marks have to be cleared before new ones are made.
    if (player->pending_update & pending_update.forget_view) clear_view_marks();
    if (player->pending_update & (pending_update.forget_view | pending_update.view)) recompute_view_and_light();
    // Cleared before the monsters are refreshed, so an update flag raised by that refresh survives
    // until the next pass.
    player->pending_update = 0;
    refresh_monsters();
    // Comes after the monster refresh, so the map is drawn with their current visibility and a map
    // redraw requested there is still honoured. Other redraw and window flags are dropped below
    // without being acted on.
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
    format_bounded(line, sizeof line, "noticed %d grids %d waited %d ms", shown_noticed, shown_grids,
                   static_cast<int>(shown_waited_ms));
    put_line(line, h - 3, 0);
    // Done last so that the cursor rests on the player while the next key is awaited, and not on a
    // status row.
    move_cursor_to_grid(player->pos_y, player->pos_x);
}

// One projection of the player's in a keypad direction.
void fire(char shape, int direction, int kind, int damage, bool keep) {
    const int y = player->pos_y, x = player->pos_x;
    // Aims 20 grids away and clamps the point to the level: from row 5 with a row offset of -1, 5
    // - 20 = -15 becomes 0.
    const int ty = std::clamp(y + 20 * keypad_offsets[direction].y, 0, level_height - 1);
    const int tx = std::clamp(x + 20 * keypad_offsets[direction].x, 0, level_width - 1);
    uint32_t flags = 0;
    // Starting values that the bolt and beam keep; the other shapes replace the radius, and the
    // arc also sets its degrees and diameter.
    int radius = 20, degrees = 0, diameter = 0;
    switch (shape) {
        case 'b': flags = 0xa02000; break;
        case 'v': flags = 0x802001; break;
        case 'o': flags = 0x203840; radius = 2; break;
        case 'a': flags = 0x803842; radius = 6; degrees = 60; diameter = 60; break;
        // Reached for 'g', the only other shape key main passes in.
        default: flags = 0x303844; radius = 3; break;
    }
    if (keep) flags |= projection_flags.keep_blast_drawn;
    // The counter is a running total, so the time spent in this projection is the difference
    // between two readings.
    const uint64_t before = machine_counters().waited_microseconds;
    // The lambda captures nothing and stores the count in a file-level variable. If it is called
    // more than once in a cast, the last count stands.
    projection_observer_hook = [](const projection_grid*, int count, const int32_t*) { shown_grids = count; };
    shown_noticed = cast_projection(-1, radius, y, x, ty, tx, damage, kind, flags, degrees, diameter) ? 1 : 0;
    // Removed straight after the cast, so that only projections started here change the grid
    // count.
    projection_observer_hook = nullptr;
    // Whole milliseconds, rounded down: 2500 microseconds show as 2.
    shown_waited_ms = (machine_counters().waited_microseconds - before) / 1000;
}

void walk(int direction) {
    const int ny = player->pos_y + keypad_offsets[direction].y;
    const int nx = player->pos_x + keypad_offsets[direction].x;
    // The bounds test must come first, since the other two index the level arrays with ny and nx.
    // A refused step returns before anything changes, including the disturbed flag of the previous
    // walk.
    if (!grid_in_level(ny, nx) || !(feature_list[cave_feat[ny][nx]].flags & TF_PASSABLE) || cave_monster_index[ny][nx] > 0)
        return;
    const int oy = player->pos_y, ox = player->pos_x;
    cave_monster_index[oy][ox] = 0;
    // The player's grid is marked -1, while monsters have positive indices; the test above relies
    // on this difference.
    cave_monster_index[ny][nx] = -1;
    player->pos_y = static_cast<int16_t>(ny);
    player->pos_x = static_cast<int16_t>(nx);
    player->last_move_direction = static_cast<uint8_t>(direction);
    // Both grids are redrawn after the position has changed, so the old one no longer shows the
    // player.
    redraw_grid(oy, ox);
    redraw_grid(ny, nx);
    // The walk counts as a run, so that a scroll of the panel can disturb it.
    player->run_steps = 1;
    keep_player_in_view(direction, false);
    // A disturbance shows as run_steps having gone from 1 to 0 during the call above, so it must
    // be read before the reset below.
    last_walk_disturbed = player->run_steps == 0;
    player->run_steps = 0;
    // Only requests the new view; process_pending computes it on the next pass of the loop.
    player->pending_update |= pending_update.view;
}

}  // namespace

int main(int argc, char** argv) {
    invocation_name = argv[0];
    const char* lib = std::getenv("Quelmire_PATH");
    char path[1024];
    format_bounded(path, sizeof path, "%s/", lib ? lib : "./lib");
    set_lib_paths(path);
    // Passes a count of 1, so the picture and the options are not counted among the display's
    // arguments.
    if (init_dos_display(1, argv) != 0) return 2;
    game_data_init();
    if (argc < 2) stop("Usage: projection_demo PICTURE [--kind K] [--damage D] [--delay F]");
    int kind = 10, damage = 50, delay = 0;
    // Options come in name and value pairs after the picture; a last name without a value ends the
    // loop and is ignored.
    for (int i = 2; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        // Values are clamped and not refused: a kind of 300 becomes 255, and text that is not a
        // number becomes 0 through atoi.
        if (std::strcmp(argv[i], "--kind") == 0) kind = std::clamp(v, 0, 255);
        else if (std::strcmp(argv[i], "--damage") == 0) damage = std::clamp(v, 0, 30000);
        else if (std::strcmp(argv[i], "--delay") == 0) delay = std::clamp(v, 0, 30);
        else stop(std::string("Unknown option '") + argv[i] + "'.");
    }
    set_default_looks();
    // Must come before place_picture_monsters, which works from the queue filled here.
    read_picture(argv[1]);
    place_picture_monsters();
    player_settings.delay_factor = static_cast<uint8_t>(delay);
    bool keep = false;

    game_in_progress = 1;
    set_option(option_id::flush_disturb, true);
    player->light_radius = 1;
    player->hp_max = player->hp_now = 20;
    player->dungeon_level = 1;
    int w = 0, h = 0;
    terminal_get_size(&w, &h);
    set_map_view_size(w - MAP_SCREEN_COLUMN, h - 2);
    // Needs the view size set just above to choose the panel; direction 0 stands for no step.
    keep_player_in_view(0, false);
    level_is_live = 1;
    terminal_clear();
    // With the map flag below, this makes the first pass of the loop compute the view and draw the
    // whole map before any key is read.
    player->pending_update |= pending_update.view;
    player->pending_redraw |= pending_redraw.map;

    bool day = false;
    for (;;) {
        process_pending();
        show_status();
        const char k = static_cast<char>(read_key(0));
        if (k == 27) break;
        if (k == 'K') {
            keep = !keep;
        } else if (k == 'b' || k == 'v' || k == 'o' || k == 'a' || k == 'g') {
            // Waits for a second key, which is used up even when it is no direction: Escape here
            // cancels the shot and does not quit.
            const char d = static_cast<char>(read_key(0));
            if (d >= '1' && d <= '9' && d != '5') fire(k, d - '0', kind, damage, keep);
        } else if (k >= '1' && k <= '9' && k != '5') {
            walk(k - '0');
        } else if (k == 'M') {
            reduced_map_command();
            // The reduced map has been drawn over the screen, so the normal map must be drawn
            // again in full.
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
