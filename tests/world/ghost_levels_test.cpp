// Destroyed levels with the shipped races: about one level in thirty at
// depth 30 is destroyed, and one is wrecked once its player ghost is placed,
// which takes a bone file. Each run starts the game data in a child process
// of its own, so that nothing here reaches the other tests of the binary.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/random.h"
#include "core/strings.h"
#include "game/init.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "display_support.h"
#include "state/options.h"
#include "state/player_record.h"
#include "test_support.h"
#include "world/gen_driver.h"
#include "world/generate.h"
#include "world/map_draw.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int LEVELS = 300;
#else
constexpr int LEVELS = 900;
#endif

struct tally {
    int destroyed = -1, wrecked = -1;
};

// Builds the levels at depth 30 with the game data of the shipped library,
// the population limits a new character gets and the bone directory given.
tally build_levels(const std::string& bones) {
    const std::string own = test_temp_dir() + "ghost-levels-" + std::to_string(getpid()) + "/";
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        for (const char* d : {"data", "apex", "save", "user"}) fs::create_directories(own + d);
        if (!open_headless_display()) _exit(2);
        set_lib_paths(QUELMIRE_SOURCE_DIR "/lib/");
        for (auto [dir, name] : {std::pair{&lib_dir_data, "data"}, {&lib_dir_apex, "apex"}, {&lib_dir_save, "save"},
                                 {&lib_dir_user, "user"}}) {
            string_release(*dir);
            *dir = string_duplicate((own + name).c_str());
        }
        string_release(lib_dir_bone);
        lib_dir_bone = string_duplicate(bones.c_str());
        game_data_init();
        constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
        for (int r = 1; r < size_limits.monster_races; r++)
            monster_kind_list[r].population_limit = (monster_kind_list[r].gen_flags & UNIQUE) ? 1 : 100;
        tally t{0, 0};
        for (int i = 0; i < LEVELS; i++) {
            *player = player_record{};
            set_option_defaults();
            map_view_rows = 44;  // as a test run before may have left it, so the levels never depend on it
            player->dungeon_level = 30;
            rng_quick_mode = 0;
            rng_index = 0;
            rng_seed_table(5000u + static_cast<uint32_t>(i));
            make_level();
            t.destroyed += last_generation.destroyed;
            t.wrecked += last_generation.wrecked;
            if (last_generation.wrecked && !last_generation.destroyed) _exit(3);
        }
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%d %d\n", t.destroyed, t.wrecked);
        if (write(pipe_ends[1], line, static_cast<size_t>(n)) != n) _exit(4);
        _exit(0);
    }
    close(pipe_ends[1]);
    tally t;
    int status = -1;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the levels took too long";
            close(pipe_ends[0]);
            return t;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char buffer[64] = {};
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer - 1);
    close(pipe_ends[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got <= 0) {
        ADD_FAILURE() << "the child ended with status " << status;
        return t;
    }
    std::sscanf(buffer, "%d %d", &t.destroyed, &t.wrecked);
    return t;
}

TEST(GhostLevels, ADestroyedLevelIsWreckedOnceItsGhostIsPlaced) {
    const std::string bones = test_temp_dir() + "ghost-level-bones/";
    fs::create_directories(bones);
    const tally empty = build_levels(bones);
    std::ofstream(bones + "bone.030") << "Ashen Wren\n0\n1\n1\n4\n";
    const tally with_file = build_levels(bones);
    // About one in thirty: the same seeds give the same destroyed levels.
    EXPECT_GE(with_file.destroyed, LEVELS / 30 / 2);
    EXPECT_LE(with_file.destroyed, LEVELS / 30 * 2);
    EXPECT_EQ(empty.destroyed, with_file.destroyed);
    // Without a bone file no ghost is placed, so nothing is wrecked.
    EXPECT_EQ(empty.wrecked, 0);
    // With one, nearly every destroyed level is wrecked: only a ghost that a
    // room placed first keeps the level from a second.
    EXPECT_LE(with_file.wrecked, with_file.destroyed);
    EXPECT_GE(with_file.wrecked, with_file.destroyed * 9 / 10);
    EXPECT_GT(with_file.wrecked, 0);
}

}  // namespace
