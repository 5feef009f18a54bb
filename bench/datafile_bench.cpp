#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/strings.h"
#include "data/datafile.h"
#include "data/lib_paths.h"
#include "data/limits.h"
#include "data/terrain.h"
#include "data/vaults.h"

// The shipped limits, terrain and vault files: a cold start parses them and
// writes their caches, a warm start only loads the caches.

namespace fs = std::filesystem;

static const char* const cached_files[] = {"limits", "terrain", "vault"};

// The repository's lib/edit, found from this file's own path, and a private
// data directory for the caches; both live for the whole run.
static bool point_lib_dirs() {
    static bool ready = false;
    if (ready) return true;
    const fs::path edit = fs::path(__FILE__).parent_path().parent_path() / "lib" / "edit";
    if (!fs::exists(edit / "terrain.txt")) return false;
    std::string pattern = (fs::temp_directory_path() / "quelmire-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    static const struct remover {
        std::string dir;
        ~remover() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{pattern};
    lib_dir_edit = string_duplicate(edit.c_str());
    lib_dir_data = string_duplicate(pattern.c_str());
    data_file_message_hook = [](const char*) {};
    ready = true;
    return true;
}

static void load_all() {
    load_limits_file();
    load_terrain_file();
    load_vault_file();
}

static void free_all() {
    free_terrain_file();
    free_vault_file();
}

static void BM_data_files_cold(benchmark::State& state) {
    if (!point_lib_dirs()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* name : cached_files) fs::remove(fs::path(lib_dir_data) / (std::string(name) + ".raw"));
        state.ResumeTiming();
        load_all();
        benchmark::DoNotOptimize(feature_list);
        state.PauseTiming();
        free_all();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_data_files_cold)->Unit(benchmark::kMicrosecond);

static void BM_data_files_warm(benchmark::State& state) {
    if (!point_lib_dirs()) {
        state.SkipWithError("lib/edit not found");
        return;
    }
    load_all();
    free_all();
    for (auto _ : state) {
        load_all();
        benchmark::DoNotOptimize(feature_list);
        state.PauseTiming();
        free_all();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_data_files_warm)->Unit(benchmark::kMicrosecond);
