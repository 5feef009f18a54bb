#pragma once
// Play tests on hand-drawn levels: scenario_save writes the savefile for a
// picture with the run's library and clock, "quelmire -u<name>" plays it and
// savefile_probe reads the savefile back.

#include "game_script.h"
#include "scenario_program.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

class ScenarioPlay : public GameScriptTest {
protected:
    void SetUp() override {
        GameScriptTest::SetUp();
        fresh_save_dir = false;
    }

    // Runs scenario_save on the picture with the run's library and clock.
    program_result save_scenario(const std::string& picture, const std::string& name) {
        return run_scenario_save(dir, lib, picture, name);
    }

    // Two runs of the keys on the picture's savefile, each from fresh files,
    // whose screens must be equal; the first run's dumps.
    std::vector<std::string> play_twice(const std::string& picture, const std::string& keys) {
        std::vector<std::string> screens, first;
        for (int run_number = 0; run_number < 2; run_number++) {
            const program_result saved = save_scenario(picture, "Eli");
            EXPECT_EQ(saved.status, 0) << saved.err;
            const result played = run(keys, {"-uEli"});
            EXPECT_EQ(played.status, 0) << played.err;
            if (run_number == 0) first = dumps(played.screen);
            screens.push_back(played.screen);
        }
        EXPECT_EQ(screens[0], screens[1]);
        return first;
    }
};

// What savefile_probe read from the savefile of <name>.
struct probed_save {
    bool loaded = false;
    int winner = -1;
    int player_y = -1, player_x = -1;
    std::vector<std::pair<int, int>> stairs;             // down staircases
    std::map<int, std::pair<int, int>> floor_artifacts;  // artifact index: its grid
    std::string err;
};

inline probed_save probe_savefile(const std::string& dir, const std::string& lib, const std::string& name) {
    const program_result r = run_test_program(dir, lib, "savefile_probe", {name});
    probed_save p;
    p.err = r.err;
    p.loaded = r.status == 0;
    std::istringstream in(r.out);
    for (std::string word; in >> word;) {
        if (word == "winner") {
            in >> p.winner;
        } else if (word == "player") {
            in >> p.player_y >> p.player_x;
        } else if (word == "stairs") {
            int y = 0, x = 0;
            in >> y >> x;
            p.stairs.push_back({y, x});
        } else if (word == "artifact") {
            int a = 0, y = 0, x = 0;
            in >> a >> y >> x;
            p.floor_artifacts[a] = {y, x};
        }
    }
    return p;
}
