// The console back end on a pseudo-terminal: what reaches the terminal and how
// terminal input becomes BIOS keystrokes. The console can be opened once per
// process, so the checks run in a child (a death test that must exit 0).
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "core/strings.h"
#include "platform/machine.h"

namespace {

int master_fd = -1;
// Never destroyed: a check ends with exit() while the detached reader thread
// still appends, and a destroyed string under it is a use after free.
std::mutex& output_lock = *new std::mutex;
std::string& output = *new std::string;
std::atomic<bool> stop_reader{false};

void read_terminal() {
    char buf[4096];
    while (!stop_reader) {
        pollfd p{master_fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        const ssize_t n = read(master_fd, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> g(output_lock);
        output.append(buf, static_cast<size_t>(n));
    }
}

// Waits up to `ms` for the text (generous by default: a loaded machine is
// slow, and a text that does arrive ends the wait at once).
bool terminal_shows(const std::string& text, int ms = 10000) {
    for (int i = 0; i < ms / 5; i++) {
        {
            std::lock_guard<std::mutex> g(output_lock);
            if (output.find(text) != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void type(const char* bytes) {
    if (write(master_fd, bytes, std::strlen(bytes)) < 0) std::_Exit(5);
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "console check failed: %s\n", why.c_str());
    std::_Exit(1);
}

void expect_key(const char* typed, uint16_t code, uint8_t shift, const char* what) {
    type(typed);
    const uint16_t got = bios_read_key();
    if (got != code || bios_shift_state() != shift) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s: got %04X/%02X, want %04X/%02X", what, got, bios_shift_state(), code, shift);
        fail(buf);
    }
}

void console_check() {
    alarm(60);  // a key that never arrives must fail the test, not hang it
    int slave = -1;
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 80;
    if (openpty(&master_fd, &slave, nullptr, nullptr, &size) != 0) fail("no pseudo-terminal");
    std::thread reader(read_terminal);
    if (!machine_start_console_on(slave, "xterm-256color")) fail("console did not start");

    bios_set_video_mode(3);
    bios_load_font(8);
    uint8_t row[VIDEO_COLUMNS * 2];
    for (int c = 0; c < VIDEO_COLUMNS; c++) {
        row[c * 2] = ' ';
        row[c * 2 + 1] = 0x0F;
    }
    const char* text = "\xC9\xCD hello \x15";
    for (size_t i = 0; i < std::strlen(text); i++) row[i * 2] = static_cast<uint8_t>(text[i]);
    video_copy_row(0, row);
    if (terminal_shows("hello", 1000)) fail("drawn before any flush point");
    bios_key_ready();  // a poll flushes
    if (!terminal_shows("\u2554\u2550 hello \u00A7")) fail("box drawing and section sign not shown as Unicode");
    if (!terminal_shows("\033[?1049h")) fail("no alternate screen");

    expect_key("\033[1;5D", 0x73E0, SHIFT_CTRL, "Ctrl+Left");
    expect_key("\033[23~", 0x8500, 0, "F11");
    expect_key("\033[1;2P", 0x5400, SHIFT_LEFT, "Shift+F1");
    expect_key("\x7f", 0x0E08, 0, "Backspace");
    expect_key("\r", 0x1C0D, 0, "Enter");
    expect_key("\n", 0x240A, SHIFT_CTRL, "Ctrl+J");
    expect_key("\x13", 0x1F13, SHIFT_CTRL, "Ctrl+S");
    expect_key("\x11", 0x1011, SHIFT_CTRL, "Ctrl+Q");
    expect_key("\033Ou", 0x4C00, 0, "keypad 5");
    expect_key("\033OM", 0xE00D, 0, "keypad Enter");
    expect_key("\033[99;9X\033[1;7Za", 0x1E61, 0, "unknown sequences are dropped");
    expect_key("\xC3\xA9", 0x0082, 0, "e acute as code page 437");
    const auto before = std::chrono::steady_clock::now();
    expect_key("\033", 0x011B, 0, "lone Escape");
    if (std::chrono::steady_clock::now() - before > std::chrono::milliseconds(500)) fail("Escape took too long");

    // Changing one cell sends a few bytes, not the screen.
    size_t start;
    {
        std::lock_guard<std::mutex> g(output_lock);
        start = output.size();
    }
    row[2 * 2] = 'H';
    video_copy_row(0, row);
    bios_key_ready();
    if (!terminal_shows("H")) fail("changed cell not sent");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> g(output_lock);
        if (output.size() - start > 40) fail("one changed cell cost " + std::to_string(output.size() - start) + " bytes: " + output.substr(start));
    }

    machine_write_stdout("\a", 1);
    if (!terminal_shows("\a")) fail("bell not rung");
    machine_shutdown();
    machine_restore_terminal();
    if (!terminal_shows("\033[?1049l")) fail("alternate screen not left");
    stop_reader = true;
    reader.join();
    std::fprintf(stderr, "console ok\n");
    std::_Exit(0);
}

// An 80 x 24 terminal: the screen is replaced by a note saying what to do,
// and a key quits with status 1 and the same advice.
void small_terminal_check() {
    alarm(60);
    int slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master_fd, &slave, nullptr, nullptr, &size) != 0) fail("no pseudo-terminal");
    std::thread reader(read_terminal);
    reader.detach();  // the quit below ends the process with it
    if (!machine_start_console_on(slave, "xterm-256color")) fail("console did not start");
    bios_set_video_mode(3);
    bios_load_font(8);
    uint8_t row[VIDEO_COLUMNS * 2];
    for (int c = 0; c < VIDEO_COLUMNS; c++) {
        row[c * 2] = c < 10 ? static_cast<uint8_t>("game row 0"[c]) : ' ';
        row[c * 2 + 1] = 0x0F;
    }
    video_copy_row(0, row);
    bios_key_ready();
    // Curses sends only what changed (25 rows became 50), so the note is
    // checked in pieces that stay; the quit message below holds it all.
    for (const char* piece : {"Quelmire needs a terminal of at least 80 x ", "; this one is 80 x 24.",
                              "Make the window at least 80 x ", " and the game goes on; any key quits."}) {
        if (!terminal_shows(piece)) fail(std::string("the note lacks: ") + piece);
    }
    // Drawn in the same update as the note, which has arrived.
    if (terminal_shows("game row 0", 200)) fail("half a screen drawn under the note");
    // A key typed while the console is still settling may be flushed, so it
    // is typed again until one is read (the first read quits).
    std::thread typist([] {
        for (;;) {
            type("x");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    typist.detach();
    bios_read_key();
    fail("a key did not quit");
}

// TERM=dumb cannot move the cursor: a clear message and status 1, and
// nothing written to the terminal.
void dumb_terminal_check() {
    alarm(60);
    int slave = -1;
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 80;
    if (openpty(&master_fd, &slave, nullptr, nullptr, &size) != 0) fail("no pseudo-terminal");
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", "dumb", 1);
    unsetenv("QUELMIRE_MACHINE");
    quit_hook = [](const char*) {
        pollfd p{master_fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) std::_Exit(7);  // the terminal got output
    };
    machine_start();
    fail("a dumb terminal was taken");
}

TEST(ConsoleDeathTest, TooSmallTerminalSaysWhatToDoAndAKeyQuits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(small_terminal_check(), ::testing::ExitedWithCode(1),
                "needs a terminal of at least 80 x 50 \\(this one is 80 x 24\\): make the window that large");
}

TEST(ConsoleDeathTest, TerminalThatCannotMoveTheCursorIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(dumb_terminal_check(), ::testing::ExitedWithCode(1),
                "This terminal \\(TERM=dumb\\) cannot move the cursor");
}

TEST(ConsoleDeathTest, PseudoTerminalKeysAndScreen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(console_check(), ::testing::ExitedWithCode(0), "console ok");
}

}  // namespace
