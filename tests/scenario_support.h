#pragma once
// Play tests on hand-drawn levels: scenario_save writes the savefile for a
// picture with the run's library and clock, then "quelmire -u<name>" plays it.

#include "game_script.h"
#include "scenario_program.h"

#include <fstream>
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
};
