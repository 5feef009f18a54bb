// The savefile reader's field checks: the input is the plain bytes after
// the version; the harness chains them and appends correct sums, so every
// mutation gets past the sums to the fields.
#include <cstring>
#include <vector>

#include "data/savefile_bytes.h"
#include "data/savefile_layout.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game_start();
    fuzz_input_start();
    fuzz_savefile_reset();
    std::vector<uint8_t> plain(SAVEFILE_VERSION_BYTES + size + SAVEFILE_SUM_BYTES, 0);
    std::memcpy(plain.data(), savefile_written_version, SAVEFILE_VERSION_BYTES);
    if (size) std::memcpy(plain.data() + SAVEFILE_VERSION_BYTES, data, size);
    const std::vector<uint8_t> file = savefile_encode(plain);
    // Once per process is enough to know the encoder's sums hold.
    static bool sums_checked = false;
    if (!sums_checked) {
        sums_checked = true;
        if (!savefile_sums_match(file)) fuzz_fail("the harness made a file with wrong sums");
    }
    const int r = savefile_read(file);
    if (r == 0) fuzz_check_loaded_game();
    return 0;
}
