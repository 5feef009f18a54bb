/*
 * Times the game's start-up against a private copy of the library, once with the cache directory
 * emptied before every round and once with the caches in place. library_copy makes the copy on
 * first use and both benchmarks share it. In each loop only start_up is timed, while shut_down
 * runs with the clock stopped so that the next round starts from nothing. A lib_dir_snapshot held
 * around the loop puts the global library paths back at the end.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/strings.h"
#include "game/init.h"
#include "core/lib_paths.h"
#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"

// Start-up on the headless machine up to "[Initialization complete]" with the
// shipped library: cold (no caches, every data file parsed and its cache
// written) and warm (every cache loaded).

namespace fs = std::filesystem;

// If one of these is absent from lib/edit, no copy is made and both benchmarks are skipped.
static const char* const text_files[] = {"limits", "terrain", "object", "artifact", "ego_item",
                                         "monster", "vault",   "quest",  "flavor"};

// A private copy of the repository's library (without caches or scores) for
// the whole run, so that the repository's lib/data is never written.
static const std::string* library_copy() {
    // An empty path after the first attempt stands for failure, which later calls report as null
    // without trying again. The returned pointer stays valid for the whole run.
    static std::string path;
    static bool tried = false;
    if (tried) return path.empty() ? nullptr : &path;
    tried = true;
    const fs::path source = fs::path(__FILE__).parent_path().parent_path() / "lib";
    for (const char* name : text_files) {
        if (!fs::exists(source / "edit" / (std::string(name) + ".txt"))) return nullptr;
    }
    std::string pattern = (fs::temp_directory_path() / "quelmire-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return nullptr;
    // Deletes the copy at normal process exit, ignoring errors because a destructor must not
    // throw.
    static const struct remover {
        std::string dir;
        ~remover() {
            std::error_code ignored;
            if (!dir.empty()) fs::remove_all(dir, ignored);
        }
    } cleanup{pattern};
    // All the directories are created but only three are filled, so data starts out without
    // caches.
    for (const char* dir : {"edit", "file", "pref", "help", "info", "user", "apex", "bone", "data", "save", "xtra"}) {
        fs::create_directories(fs::path(pattern) / dir);
    }
    for (const char* dir : {"edit", "file", "pref"}) {
        fs::copy(source / dir, fs::path(pattern) / dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    path = pattern + "/";
    return &path;
}

static void remove_caches(const std::string& lib) {
    std::error_code ignored;
    // Deletes the entries but leaves the directory itself, which the next start-up needs for
    // writing its caches. lib already ends in a slash.
    for (const auto& entry : fs::directory_iterator(lib + "data", ignored)) fs::remove(entry.path(), ignored);
}

// Other benchmarks point single library paths elsewhere; they get them back.
struct lib_dir_snapshot {
    // Pairs the address of each global path with a copy of its text; the copy is needed because
    // the original string is freed before the restore. Paths that were null are not recorded.
    std::vector<std::pair<char**, std::string>> saved;
    lib_dir_snapshot() {
        for (char** dir : {&lib_dir_root, &lib_dir_edit, &lib_dir_file, &lib_dir_help, &lib_dir_info, &lib_dir_pref,
                           &lib_dir_user, &lib_dir_apex, &lib_dir_bone, &lib_dir_data, &lib_dir_save, &lib_dir_xtra}) {
            if (*dir) saved.emplace_back(dir, *dir);
        }
    }
    ~lib_dir_snapshot() {
        free_lib_paths();
        for (auto& [dir, text] : saved) *dir = string_duplicate(text.c_str());
    }
};

static void start_up(const std::string& lib) {
    // Colours and the headless machine are reset before the display opens on them, and the paths
    // are set before game_data_init reads through them.
    reset_color_table();
    headless_reset();
    char name[] = "quelmire";
    char* argv[] = {name, nullptr};
    init_dos_display(1, argv);
    set_lib_paths(lib.c_str());
    game_data_init();
}

// Undoes start_up in reverse order: the game data goes before the display.
static void shut_down() {
    game_data_cleanup();
    close_dos_display();
}

static void BM_startup_cold(benchmark::State& state) {
    const std::string* lib = library_copy();
    if (!lib) {
        state.SkipWithError("the shipped data files are not all in lib/edit");
        return;
    }
    lib_dir_snapshot keep;
    for (auto _ : state) {
        state.PauseTiming();
        remove_caches(*lib);
        state.ResumeTiming();
        start_up(*lib);
        state.PauseTiming();
        shut_down();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_startup_cold)->Unit(benchmark::kMillisecond);

static void BM_startup_warm(benchmark::State& state) {
    const std::string* lib = library_copy();
    if (!lib) {
        state.SkipWithError("the shipped data files are not all in lib/edit");
        return;
    }
    lib_dir_snapshot keep;
    // Runs before the loop and so is not timed. It makes this benchmark independent of the cold
    // one, which may have been filtered out.
    start_up(*lib);  // writes the caches
    shut_down();
    for (auto _ : state) {
        start_up(*lib);
        state.PauseTiming();
        shut_down();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_startup_warm)->Unit(benchmark::kMillisecond);
