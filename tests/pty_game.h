#pragma once
// The game program on a pseudo-terminal through the console back end, and
// the bytes it sends in answer to keys. Used by tests and benchmarks, so it
// reports failures by its return values.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pty_game {
    int master = -1;
    pid_t pid = -1;
    std::mutex lock;
    std::string output;
    std::chrono::steady_clock::time_point last_output;
    std::atomic<bool> stop{false};
    std::thread reader;

    pty_game() = default;
    pty_game(const pty_game&) = delete;
    pty_game& operator=(const pty_game&) = delete;
    ~pty_game() { end(); }

    // The program with its arguments and environment on a fresh terminal of
    // the given size.
    bool start(const std::string& program, const std::vector<std::string>& args, std::vector<std::string> env,
               int rows = 50, int cols = 80) {
        std::vector<char*> envp;
        for (auto& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = {program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0) return false;
        if (pid == 0) {
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        last_output = std::chrono::steady_clock::now();
        stop = false;
        reader = std::thread([this] { read_terminal(); });
        return true;
    }

    void end() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        stop = true;
        if (reader.joinable()) reader.join();
        if (master >= 0) close(master);
        master = -1;
        std::lock_guard<std::mutex> g(lock);
        output.clear();
    }

    // Waits until the terminal has been quiet for `quiet_ms` (the game sends
    // its screen once before it waits for a key); false after 30 s.
    bool wait_quiet(int quiet_ms = 600) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard<std::mutex> g(lock);
            if (std::chrono::steady_clock::now() - last_output > std::chrono::milliseconds(quiet_ms)) return true;
        }
        return false;
    }

    // What the program sent in answer to the keys; false in *ok when the
    // keys could not be typed or the terminal never went quiet.
    std::string sent_for(const std::string& keys, bool* ok) {
        bool fine = wait_quiet();
        size_t before;
        {
            std::lock_guard<std::mutex> g(lock);
            before = output.size();
            last_output = std::chrono::steady_clock::now();
        }
        if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) fine = false;
        if (!wait_quiet()) fine = false;
        if (ok) *ok = fine;
        std::lock_guard<std::mutex> g(lock);
        return output.substr(before);
    }

    std::string all_output() {
        std::lock_guard<std::mutex> g(lock);
        return output;
    }

  private:
    void read_terminal() {
        char buf[8192];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> g(lock);
            output.append(buf, static_cast<size_t>(n));
            last_output = std::chrono::steady_clock::now();
        }
    }
};

// Escapes shown readably in a failure message.
inline std::string shown_bytes(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\033') out += "\\e";
        else if (static_cast<unsigned char>(c) < 32) out += '?';
        else out += c;
    }
    return out;
}

// The two places a step is measured in: a lit corridor and a lit room small
// enough to be wholly in sight, for scenario_save.
inline const char* const lit_corridor_picture =
    "##############################\n"
    "#@...........................#\n"
    "##############################\n"
    "lit\n";
inline const char* const lit_room_picture =
    "#######################\n"
    "#.....................#\n"
    "#.....................#\n"
    "#.....................#\n"
    "#.........@...........#\n"
    "#.....................#\n"
    "#.....................#\n"
    "#.....................#\n"
    "#######################\n"
    "lit\n";

// The game's environment on the terminal for a library copy.
inline std::vector<std::string> pty_game_env(const std::string& lib, const std::string& home) {
    return {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "QUELMIRE_CLOCK=1700000000", "Quelmire_PATH=" + lib,
            "PATH=/usr/bin:/bin", "HOME=" + home};
}
