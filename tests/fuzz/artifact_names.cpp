// The name files of the random artifacts: the input is taught as "names.txt"
// and names are invented from it, then it is read as a name list.
#include <cstring>
#include <filesystem>
#include <string>

#include "core/random.h"
#include "core/strings.h"
#include "core/lib_paths.h"
#include "fuzz_support.h"
#include "monsters/random_line.h"
#include "objects/artifact_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_common_setup();
    static bool dirs = false;
    // The path is a duplicated string, so it is set once for the process and not again for each
    // input.
    if (!dirs) {
        dirs = true;
        std::filesystem::create_directories(fuzz_temp_dir() + "file");
        lib_dir_file = string_duplicate((fuzz_temp_dir() + "file/").c_str());
    }
    fuzz_input_start();
    // A fixed seed makes the names depend on the input alone, so an input that fails will fail
    // again.
    rng_quick_mode = 0;
    rng_index = 0;
    rng_seed_table(1);

    learn_artifact_names_from(reinterpret_cast<const char*>(data), static_cast<long>(size));
    for (int i = 0; i < 4; i++) {
        const char* name = invent_artifact_name();
        const size_t length = std::strlen(name);
        if (length == 0) {
            // An empty name is allowed in two cases: the text could teach nothing, or the restarts
            // reached their limit.
            if (!artifact_names_missing && artifact_name_restarts != ARTIFACT_NAME_RESTARTS) {
                fuzz_fail("no name before the restarts ran out");
            }
            continue;
        }
        if (artifact_names_missing) fuzz_fail("a name from a text that can teach none");
        if (length < 5 || length > 9) fuzz_fail("a name outside 5..9 letters");
        if (name[0] < 'A' || name[0] > 'Z') fuzz_fail("a name without its capital");
        // The first letter is a capital, so it needs its own vowel check.
        if (!std::strpbrk(name + 1, "aeiou") && !std::strchr("AEIOU", name[0])) fuzz_fail("a name without a vowel");
    }

    fuzz_write_file(fuzz_temp_dir() + "file/list.txt", data, size);
    char line[RANDOM_LINE_SIZE];
    const int result = get_random_line("list.txt", line);
    if (std::strlen(line) >= RANDOM_LINE_SIZE) fuzz_fail("a list line past its buffer");
    // A nonzero result is a failure, which has to leave the line empty.
    if (result != 0 && line[0]) fuzz_fail("a failed list with a line");
    return 0;
}
