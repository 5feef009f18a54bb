// Random play as the fuzz-play script runs it: the character prefix, then
// random keys, with the invariant checks on. A seed and key count give one
// game, so a failing seed replays.
#include "game_script.h"

namespace {

class RandomPlay : public GameScriptTest {
protected:
    void SetUp() override {
        GameScriptTest::SetUp();
        extra_env = {"QUELMIRE_CHECK=1"};
        base = dir;
    }
    std::string base;
    int runs = 0;
    // Each run on a library of its own and in a directory of its own:
    // random keys write files (character dumps under typed names, saved
    // help text) that a later run would find, or that would land in the
    // checkout.
    result fresh_run(const std::string& keys) {
        dir = base + "run-" + std::to_string(++runs) + "/";
        std::filesystem::create_directories(dir);
        lib = copy_library_for_run(dir);
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        const result r = run(keys);
        std::filesystem::current_path(here);
        return r;
    }
    static std::string script(int seed, int keys) {
        return read_whole_file(QUELMIRE_SOURCE_DIR "/tests/fuzz/play_prefix.keys") + "{random:" +
               std::to_string(keys) + ":" + std::to_string(seed) + "}";
    }
};

TEST_F(RandomPlay, TheSameSeedPlaysTheSameGame) {
    const result first = fresh_run(script(11, 3000));
    const result again = fresh_run(script(11, 3000));
    const result other = fresh_run(script(12, 3000));
    for (const result* r : {&first, &again, &other}) {
        EXPECT_TRUE(r->status == 0 || r->status == 3) << r->status << "\n" << r->err;
        EXPECT_FALSE(has(r->err, "invariant failed")) << r->err;
    }
    ASSERT_FALSE(first.screen.empty());
    EXPECT_EQ(first.screen, again.screen);
    EXPECT_NE(first.screen, other.screen);
}

}  // namespace
