// Replays a fuzz target's corpus (its committed inputs, regression inputs
// among them, and the seeds made at test time) through the same entry the
// fuzzer calls, so a mended fault stays caught in builds without clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

std::vector<std::filesystem::path> inputs_in(const std::string& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(corpus_replay, every_input_passes) {
    std::vector<std::filesystem::path> files = inputs_in(QUELMIRE_SOURCE_DIR "/tests/fuzz/corpus/" QUELMIRE_FUZZ_NAME);
    const std::vector<std::filesystem::path> made = inputs_in(QUELMIRE_FUZZ_SEED_DIR);
    files.insert(files.end(), made.begin(), made.end());
    ASSERT_FALSE(files.empty()) << "no corpus for " QUELMIRE_FUZZ_NAME;
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        std::ifstream in(f, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A fault aborts the process, naming the input through the trace.
        std::fprintf(stderr, "replaying %s\n", f.string().c_str());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
    }
}
