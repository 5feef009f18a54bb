#pragma once
// The harness every fuzz target shares: a fixed start state, a scratch
// directory of the process, the shipped library loaded once, and quitting
// turned into a crash so that a reader that quits on bad input is caught.

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A directory of this process, removed at exit; ends with '/'.
const std::string& fuzz_temp_dir();

// Once per process: quitting aborts, data-file messages are dropped, the
// headless machine is on with an 80 x 24 display open.
void fuzz_common_setup();

// Once per process, after fuzz_common_setup: the whole start-up over a
// library whose data and save directories are private (the shipped texts
// are used in place), so the caches are never written into the checkout.
void fuzz_game_start();

// The per-input reset of everything a savefile load overwrites, to the
// state right after fuzz_game_start.
void fuzz_savefile_reset();

// Writes bytes to path (replacing it); aborts when that fails.
void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size);

// Reports a broken harness promise or invariant and aborts.
[[noreturn]] void fuzz_fail(const char* what);

struct data_file_header;

// The nine cached data files in the order the first input byte picks them.
struct fuzz_data_file {
    const char* name;
    void (*init)(data_file_header* header);
};
constexpr int FUZZ_DATA_FILES = 9;
extern const fuzz_data_file fuzz_data_files[FUZZ_DATA_FILES];

// Small limits for the cache target, so a whole cache fits in a fuzz input;
// fuzz_shipped_limits puts back the shipped ones.
void fuzz_small_limits();
void fuzz_shipped_limits();

// The start of every input: the headless script replaced by keys (none by
// default) and the message line idle, so a crash reproduces from its input.
void fuzz_input_start(const char* keys = "");

// After a savefile the reader accepted: a living character's level must
// pass the game's invariant checks, as play would see it.
void fuzz_check_loaded_game();
