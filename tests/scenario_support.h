#pragma once
// Play tests on hand-drawn levels: scenario_save writes the savefile for a
// picture with the run's library and clock, then "quelmire -u<name>" plays it.

#include "game_script.h"

#include <fstream>
#include <string>
#include <vector>

struct program_result {
    int status = -1;
    std::string out;
    std::string err;
};

class ScenarioPlay : public GameScriptTest {
protected:
    void SetUp() override {
        GameScriptTest::SetUp();
        fresh_save_dir = false;
    }

    // Runs scenario_save on the picture with the run's library and clock.
    program_result save_scenario(const std::string& picture, const std::string& name) {
        const std::string picture_path = dir + "picture.txt";
        std::ofstream(picture_path, std::ios::binary) << picture;
        const std::string program = std::string(QUELMIRE_BINARY_DIR) + "/scenario_save";
        const std::string out = dir + "scenario_out.txt", err = dir + "scenario_err.txt";
        std::vector<std::string> vars = {"QUELMIRE_MACHINE=headless", "QUELMIRE_CLOCK=1700000000",
                                         "Quelmire_PATH=" + lib, "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = {program, picture_path, name};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int null_fd = open("/dev/null", O_RDWR);
            const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(null_fd, 0);
            dup2(out_fd, 1);
            dup2(err_fd, 2);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        program_result r;
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        r.out = read_whole_file(out);
        r.err = read_whole_file(err);
        return r;
    }
};
