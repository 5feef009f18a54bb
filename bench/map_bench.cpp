// Drawing the map: the whole panel, the reduced map, the view with its
// redraws for one step into a lit room, the cells an unchanged refresh sends,
// and the console bytes of one step along a dark corridor.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/strings.h"
#include "core/terminal.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/terrain.h"
#include "state/options.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/map_panels.h"
#include "world/view.h"

#include "bench_display.h"

namespace fs = std::filesystem;

namespace {

// The shipped terrain, read from a private copy of the edit files.
bool load_terrain_once() {
    // 0 means not tried, -1 failed and 1 ready. It is set to -1 before the work, so an early
    // return is remembered and later calls fail at once.
    static int state = 0;
    if (state) return state > 0;
    state = -1;
    // Two parents up from this source path is the project root, so the source tree must still be
    // there at run time.
    const fs::path source = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    std::string dir = (fs::temp_directory_path() / "quelmire-map-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return false;
    // Static, so the directory is removed when the process exits, not when this function returns.
    // The error_code overload keeps the destructor from throwing.
    static const struct remover {
        std::string dir;
        ~remover() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{dir};
    fs::create_directories(dir + "/data");
    // The path globals point at private copies only while the two files load. The copies are then
    // released and the saved pointers put back.
    char* saved_edit = lib_dir_edit;
    char* saved_data = lib_dir_data;
    lib_dir_edit = string_duplicate(source.string().c_str());
    lib_dir_data = string_duplicate((dir + "/data").c_str());
    data_file_message_hook = [](const char*) {};
    load_limits_file();
    load_terrain_file();
    string_release(lib_dir_edit);
    string_release(lib_dir_data);
    lib_dir_edit = saved_edit;
    lib_dir_data = saved_data;
    // Torch and dim looks are set equal to the default one, so a grid's picture does not depend on
    // which of them is picked.
    for (int f = 0; f < size_limits.features; f++) {
        feature_type& t = feature_list[f];
        t.attr = t.torch_attr = t.dim_attr = t.default_attr;
        t.char_ = t.torch_char = t.dim_char = t.default_char;
    }
    allocate_level_storage();
    build_view_tables();
    state = 1;
    return true;
}

// '#' granite, '.' floor, ',' lit room floor (walls beside it lit), '@' the player.
void build_level(const std::vector<std::string>& rows) {
    // The rows must not be empty and must all be as long as the first. Each size is stored in a
    // byte, so neither may pass 255.
    level_height = static_cast<uint8_t>(rows.size());
    level_width = static_cast<uint8_t>(rows[0].size());
    // Clears the whole storage and not just the new level, so nothing is left over when a 40 x 80
    // level follows the 88 x 154 cavern.
    for (int y = 0; y < LEVEL_MAX_ROWS; y++) {
        for (int x = 0; x < CAVE_INFO_ROW_STRIDE; x++) cave_info[y][x] = 0;
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            cave_feat[y][x] = 0;
            cave_monster_index[y][x] = 0;
            grid_pile_index[y][x] = 0;
        }
    }
    // The grids listed for the previous view have just lost their flags, so the list must start
    // empty too.
    view_grid_count = 0;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const char c = rows[y][x];
            const int f = c == '#' ? feat.granite : feat.floor;
            cave_feat[y][x] = static_cast<uint8_t>(f);
            if (feature_list[f].flags & TF_LOS) cave_info[y][x] |= cave_flags.transparent;
            if (c == '@') {
                player->pos_y = static_cast<int16_t>(y);
                player->pos_x = static_cast<int16_t>(x);
                cave_monster_index[y][x] = -1;
            }
        }
    }
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) {
            if (rows[y][x] != ',') continue;
            for (const grid_offset& d : direction_offsets_ddd)
                if (grid_in_level(y + d.y, x + d.x) && rows[y + d.y][x + d.x] != '.')
                    cave_info[y + d.y][x + d.x] |= cave_flags.glowing | cave_flags.room;
        }
}

// A picture with a granite border. Passing '#' as the inside gives solid rock for the caller to
// carve.
std::vector<std::string> framed(int rows, int cols, char inside) {
    std::vector<std::string> pic(rows, std::string(cols, '#'));
    for (int y = 1; y < rows - 1; y++)
        for (int x = 1; x < cols - 1; x++) pic[y][x] = inside;
    return pic;
}

// A lit cavern, everything remembered, the player in the middle.
bool set_up_cavern() {
    // On success the display is left open, and the calling benchmark must close it.
    if (!load_terrain_once() || !open_bench_display()) return false;
    *player = player_record{};
    set_option_defaults();
    player->light_radius = 1;
    std::vector<std::string> pic = framed(88, 154, ',');
    pic[44][77] = '@';
    build_level(pic);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) cave_info[y][x] |= cave_flags.remembered;
    set_map_view_size(80 - MAP_SCREEN_COLUMN, 50 - 2);
    keep_player_in_view(0, false);
    recompute_view_and_light();
    return true;
}

// Moves the player without checking the target, which must be a floor grid inside the level. The
// old mark is cleared before its grid is redrawn and the new position stored before the second
// redraw, so both show the state after the step. The view is left to the caller.
void move_player(int y, int x) {
    cave_monster_index[player->pos_y][player->pos_x] = 0;
    redraw_grid(player->pos_y, player->pos_x);
    player->pos_y = static_cast<int16_t>(y);
    player->pos_x = static_cast<int16_t>(x);
    cave_monster_index[y][x] = -1;
    redraw_grid(y, x);
}

void BM_map_redraw_panel(benchmark::State& state) {
    if (!set_up_cavern()) {
        state.SkipWithError("no terrain or display");
        return;
    }
    for (auto _ : state) redraw_map_panel();
    state.counters["grids"] = static_cast<double>(map_view_rows * map_view_cols);
    close_dos_display();
}
BENCHMARK(BM_map_redraw_panel)->Unit(benchmark::kMicrosecond);

void BM_map_reduced_map(benchmark::State& state) {
    if (!set_up_cavern()) {
        state.SkipWithError("no terrain or display");
        return;
    }
    int row = 0, col = 0;
    for (auto _ : state) draw_reduced_map(&row, &col);
    close_dos_display();
}
BENCHMARK(BM_map_reduced_map)->Unit(benchmark::kMicrosecond);

// Steps back and forth through a doorway between a dark corridor and a lit
// room: the view with every remember and redraw it does, and the two player grids.
void BM_map_view_step_into_lit_room(benchmark::State& state) {
    if (!load_terrain_once() || !open_bench_display()) {
        state.SkipWithError("no terrain or display");
        return;
    }
    *player = player_record{};
    set_option_defaults();
    player->light_radius = 1;
    std::vector<std::string> pic = framed(40, 80, '#');
    for (int y = 10; y <= 30; y++)
        for (int x = 40; x <= 70; x++) pic[y][x] = ',';
    for (int x = 10; x < 40; x++) pic[20][x] = '.';
    pic[20][38] = '@';
    build_level(pic);
    set_map_view_size(80 - MAP_SCREEN_COLUMN, 50 - 2);
    keep_player_in_view(0, false);
    recompute_view_and_light();
    // The full picture is drawn and sent before timing starts, so the loop pays only for what a
    // step changes.
    redraw_map_panel();
    terminal_refresh();
    bool inside = false;
    for (auto _ : state) {
        // Column 40 is the first of the room and 39 the last of the corridor. The first pass goes
        // from 38 to 40; after that the player alternates between 39 and 40.
        move_player(20, inside ? 39 : 40);
        recompute_view_and_light();
        inside = !inside;
    }
    terminal_refresh();
    close_dos_display();
}
BENCHMARK(BM_map_view_step_into_lit_room)->Unit(benchmark::kMicrosecond);

// The counter and the saved hooks live outside the function because the replacement hooks are
// lambdas without captures, which cannot reach its locals.
std::atomic<uint64_t> cells_sent{0};
term_text_hook real_text = nullptr;
term_cells_hook real_cells = nullptr;

void BM_map_unchanged_refresh_cells(benchmark::State& state) {
    if (!set_up_cavern()) {
        state.SkipWithError("no terrain or display");
        return;
    }
    // Sends the picture once before the hooks are swapped, so the count covers only refreshes of a
    // screen that already shows it.
    redraw_map_panel();
    terminal_refresh();
    term_window* t = terminal_windows[0];
    real_text = t->on_text;
    real_cells = t->on_cells;
    t->on_text = [](int c, int r, int n, uint8_t a, const uint8_t* s) {
        cells_sent += static_cast<uint64_t>(n);
        return real_text(c, r, n, a, s);
    };
    // Replaced only if one was installed, so a display without this hook still goes without it.
    if (real_cells) {
        t->on_cells = [](int c, int r, int n, const uint8_t* a, const uint8_t* s, const uint8_t* ta, const uint8_t* ts) {
            cells_sent += static_cast<uint64_t>(n);
            return real_cells(c, r, n, a, s, ta, ts);
        };
    }
    // The library may call this function several times with growing iteration counts, so each run
    // counts from zero.
    cells_sent = 0;
    long n = 0;
    for (auto _ : state) {
        redraw_map_panel();
        terminal_refresh();
        n++;
    }
    state.counters["cells/refresh"] = static_cast<double>(cells_sent.load()) / static_cast<double>(n ? n : 1);
    t->on_text = real_text;
    t->on_cells = real_cells;
    close_dos_display();
}
BENCHMARK(BM_map_unchanged_refresh_cells)->Unit(benchmark::kMicrosecond);

// The console back end on a pseudo-terminal whose far end counts the bytes.
int pty_master = -1;
// Shared between the reader thread and the benchmark, hence atomic. The plain pty_master is set
// before the thread starts.
std::atomic<uint64_t> pty_bytes{0};
std::atomic<bool> pty_stop{false};

// Drains the far end, since a full terminal buffer would block the console's writes. The 20 ms
// poll timeout lets the thread notice pty_stop even when nothing arrives.
void pty_reader() {
    char buf[8192];
    while (!pty_stop.load()) {
        pollfd p{pty_master, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t got = read(pty_master, buf, sizeof buf);
        if (got > 0) pty_bytes += static_cast<uint64_t>(got);
    }
}

// Waits until the count has stayed the same for three samples 10 ms apart, so bytes still on their
// way are included. Any change starts the three again, and a call takes at least 30 ms.
uint64_t settled_bytes() {
    uint64_t last = pty_bytes.load();
    for (int quiet = 0; quiet < 3;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const uint64_t now = pty_bytes.load();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

// The console can be taken only once per process, and other benchmarks may
// have had it: the measurement runs in a fresh copy of this program, which
// writes its bytes per step to a file.
bool console_bytes_in_child(double* bytes_per_step) {
    const std::string result = (fs::temp_directory_path() / ("quelmire-map-bench-" + std::to_string(getpid()))).string();
    // Removes an old file of the same name, which could otherwise pass for this run's result.
    std::remove(result.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        // Hands over the path and also tells the new process to measure instead of forking again.
        setenv("QUELMIRE_MAP_BENCH_RESULT", result.c_str(), 1);
        unsetenv("QUELMIRE_MACHINE");
        execl("/proc/self/exe", "quelmire_bench", "--benchmark_filter=^BM_map_console_step_dark_corridor", nullptr);
        // Reached only if execl fails. _exit skips the static destructors, one of which would
        // delete the terrain directory the parent may have made. The status of 127 makes the
        // parent report failure.
        _exit(127);
    }
    int status = 0;
    // A child that skips its measurement may still exit with 0, but it leaves no result file, so
    // the open below fails instead.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    FILE* f = std::fopen(result.c_str(), "r");
    if (!f) return false;
    const bool ok = std::fscanf(f, "%lf", bytes_per_step) == 1;
    std::fclose(f);
    std::remove(result.c_str());
    return ok;
}

void BM_map_console_step_dark_corridor(benchmark::State& state) {
    const char* result_path = std::getenv("QUELMIRE_MAP_BENCH_RESULT");
    if (!result_path) {
        double bytes = 0;
        const bool ok = console_bytes_in_child(&bytes);
        // In the parent this loop does no work and its time means nothing; the figure to read is
        // the bytes/step counter.
        for (auto _ : state) benchmark::DoNotOptimize(bytes);
        if (!ok) {
            state.SkipWithError("cannot open the console back end on a pseudo-terminal");
            return;
        }
        state.counters["bytes/step"] = bytes;
        return;
    }
    if (!load_terrain_once()) {
        state.SkipWithError("no terrain");
        return;
    }
    int slave = -1;
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 80;
    if (openpty(&pty_master, &slave, nullptr, nullptr, &size) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    pty_stop = false;
    // Started before the console opens, so that its start-up output is drained too.
    std::thread reader(pty_reader);
    setenv("LC_ALL", "C.UTF-8", 1);
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    if (!machine_start_console_on(slave, "xterm-256color") || init_dos_display(1, argv) != 0) {
        // The thread must be joined before returning, because destroying a joinable std::thread
        // ends the program.
        pty_stop = true;
        reader.join();
        state.SkipWithError("cannot open the console back end");
        return;
    }
    *player = player_record{};
    set_option_defaults();
    player->light_radius = 1;
    std::vector<std::string> pic = framed(30, 80, '#');
    for (int x = 1; x < 79; x++) pic[15][x] = '.';
    pic[15][30] = '@';
    build_level(pic);
    set_map_view_size(80 - MAP_SCREEN_COLUMN, 50 - 2);
    keep_player_in_view(0, false);
    recompute_view_and_light();
    terminal_clear();
    redraw_map_panel();
    terminal_refresh();
    handle_terminal_request(term_request::poll_events, 0);
    // Taken once the start-up and the first full picture have gone through, so that subtracting it
    // leaves only the bytes of the steps.
    const uint64_t before = settled_bytes();
    long steps = 0;
    bool east = true;
    for (auto _ : state) {
        // Steps from column 30 to 31 and back, so the player never leaves the corridor however
        // many passes run.
        move_player(15, player->pos_x + (east ? 1 : -1));
        recompute_view_and_light();
        // Level position to screen position: with the panel's left edge at column 0, a player at
        // column 31 is shown at 31 + MAP_SCREEN_COLUMN.
        terminal_move_cursor(player->pos_x - player->map_panel_left + MAP_SCREEN_COLUMN,
                             player->pos_y - player->map_panel_top + MAP_SCREEN_ROW);
        terminal_refresh();
        handle_terminal_request(term_request::poll_events, 0);
        east = !east;
        steps++;
    }
    const uint64_t sent = settled_bytes() - before;
    const double per_step = static_cast<double>(sent) / static_cast<double>(steps ? steps : 1);
    state.counters["bytes/step"] = per_step;
    if (FILE* f = std::fopen(result_path, "w")) {
        std::fprintf(f, "%.3f\n", per_step);
        std::fclose(f);
    }
    // The reader keeps draining while the console shuts down. Only after it is joined are the
    // descriptors closed, since it reads from pty_master.
    close_dos_display();
    machine_shutdown();
    pty_stop = true;
    reader.join();
    close(pty_master);
    close(slave);
}
// With a fixed count the library does not call the function again to find one, which matters
// because the console can be taken only once per process.
BENCHMARK(BM_map_console_step_dark_corridor)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
