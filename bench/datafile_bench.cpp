#include "bench_library.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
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
    if (!use_shipped_edit_files("terrain.txt")) return false;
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
