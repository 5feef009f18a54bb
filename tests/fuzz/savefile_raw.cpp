// The savefile reader over a whole file as bytes: the version, size, sum
// and truncation checks, and whatever lies behind them.
#include <vector>

#include "data/savefile_bytes.h"
#include "data/savefile_layout.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game_start();
    fuzz_input_start();
    fuzz_savefile_reset();
    const std::vector<uint8_t> file(data, data + size);
    const int r = savefile_read(file);
    if (r == 0) fuzz_check_loaded_game();
    return 0;
}
