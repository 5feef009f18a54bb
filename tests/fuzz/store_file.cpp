// The store file "store.txt" read from a private edit directory, with the
// shipped object kinds loaded so stock lines reach real kinds.
#include <filesystem>
#include <string>

#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "data/store_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game_start();
    fuzz_input_start();
    static char* edit = nullptr;
    if (!edit) {
        std::filesystem::create_directories(fuzz_temp_dir() + "store-edit");
        edit = string_duplicate((fuzz_temp_dir() + "store-edit/").c_str());
    }
    char* shipped = lib_dir_edit;
    lib_dir_edit = edit;
    fuzz_write_file(fuzz_temp_dir() + "store-edit/store.txt", data, size);
    const int r = parse_store_file();
    lib_dir_edit = shipped;
    if (r < 0 || r >= DATA_FILE_ERROR_COUNT) fuzz_fail("an error code outside the table");
    int16_t first, last;
    for (int s = 0; s < STORE_COUNT; s++) {
        if (find_store_stock_section(s, &first, &last) &&
            (first < 0 || last < first || last >= STORE_STOCK_TABLE_SIZE))
            fuzz_fail("a stock section outside the table");
    }
    return 0;
}
