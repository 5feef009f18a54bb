#pragma once
// scenario_save run as a program: the savefile for a hand-drawn level, with
// a library and a fixed clock. Free of the test framework, so that
// benchmarks can use it too.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct program_result {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string read_program_output(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs build/<program> with the arguments on the headless machine, the
// library at lib and the fixed clock of the game runs; dir takes its output.
inline program_result run_test_program(const std::string& dir, const std::string& lib, const std::string& program,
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
    program_result r;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = read_program_output(out);
    r.err = read_program_output(err);
    return r;
}

// Writes lib + "save/" + name for the picture; dir holds the picture and
// the program's output.
inline program_result run_scenario_save(const std::string& dir, const std::string& lib, const std::string& picture,
                                        const std::string& name) {
    const std::string picture_path = dir + "picture.txt";
    std::ofstream(picture_path, std::ios::binary) << picture;
    return run_test_program(dir, lib, "scenario_save", {picture_path, name});
}
