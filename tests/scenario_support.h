#pragma once
// The helper programs of the play tests, run on a test's private library:
// scenario_save writes a savefile for a drawn level, savefile_probe reads
// one back.

#include "game_script.h"

#include <map>
#include <sstream>

struct program_run {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs build/<program> with the arguments on the headless machine, the
// library at lib and the fixed clock of the game runs.
inline program_run run_test_program(const std::string& dir, const std::string& lib, const std::string& program,
                                    const std::vector<std::string>& args) {
    const std::string path = std::string(QUELMIRE_BINARY_DIR) + "/" + program;
    const std::string out = dir + program + "_out.txt", err = dir + program + "_err.txt";
    std::vector<std::string> vars = {"QUELMIRE_MACHINE=headless", "QUELMIRE_CLOCK=1700000000", "Quelmire_PATH=" + lib,
                                     "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {path};
    words.insert(words.end(), args.begin(), args.end());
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
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    program_run r;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = read_whole_file(out);
    r.err = read_whole_file(err);
    return r;
}

// Writes the picture and saves its scenario for the character <name>.
inline program_run save_scenario_picture(const std::string& dir, const std::string& lib, const std::string& picture,
                                         const std::string& name) {
    const std::string picture_path = dir + "picture.txt";
    std::ofstream(picture_path, std::ios::binary) << picture;
    return run_test_program(dir, lib, "scenario_save", {picture_path, name});
}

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
    const program_run r = run_test_program(dir, lib, "savefile_probe", {name});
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
