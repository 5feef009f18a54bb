/*
 * Times the building of a whole set of random artifacts and the inventing of single names. Both
 * benchmarks first go through one loader, which reads the object and artifact data if it is not in
 * memory yet and points the file directory at the shipped name file. They then seed the generator
 * themselves, so each run repeats the same sequence of results.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_library.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/object_data.h"
#include "objects/artifact_names.h"
#include "objects/random_artifacts.h"

// The random artifacts of a new game from the shipped content and name files
// (learning "names.txt", every design, the names and the name text), and
// names invented per second.

namespace {

bool load_artifact_content() {
    static bool ok = false;
    if (ok) return true;
    if (!object_kind_list || !artifact_list) {
        if (!use_shipped_edit_files("object.txt")) return false;
        load_limits_file();
        load_object_file();
        load_artifact_file();
    }
    // Going up twice from this source file, out of bench, reaches the project root that holds
    // lib/file.
    const std::filesystem::path files =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "lib" / "file";
    if (!std::filesystem::exists(files / "names.txt")) return false;
    lib_dir_file = string_duplicate(files.c_str());
    ok = true;
    return true;
}

void BM_build_random_artifacts(benchmark::State& state) {
    if (!load_artifact_content()) {
        state.SkipWithError("shipped content missing");
        return;
    }
    rng_quick_mode = 0;
    // The seed rises by one per pass, so the time averages over many different sets instead of
    // repeating one.
    uint32_t seed = 1;
    for (auto _ : state) {
        rng_seed_table(seed++);
        build_random_artifacts();
        benchmark::DoNotOptimize(artifact_list[size_limits.artifacts - 1]);
    }
    state.counters["designs"] = size_limits.artifacts - LIMITS_FIRST_RANDOM_ARTIFACT;
}
BENCHMARK(BM_build_random_artifacts)->Unit(benchmark::kMillisecond);

void BM_invent_artifact_name(benchmark::State& state) {
    if (!load_artifact_content()) {
        state.SkipWithError("shipped content missing");
        return;
    }
    rng_quick_mode = 0;
    rng_seed_table(77);
    // Names are invented from what is learned here, so this comes first and stays outside the
    // timed loop.
    learn_artifact_names();
    for (auto _ : state) benchmark::DoNotOptimize(invent_artifact_name());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_invent_artifact_name);

}  // namespace
