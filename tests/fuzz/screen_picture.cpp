// Screen pictures (the news screen, the tombstone) drawn from any text.
#include <string>

#include "ui/screen_pictures.h"
#include "core/terminal.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_common_setup();
    fuzz_input_start();
    terminal_clear();
    const std::string path = fuzz_temp_dir() + "picture.txt";
    fuzz_write_file(path, data, size);
    if (load_screen_picture(path.c_str()) != 1) fuzz_fail("a picture that exists was not drawn");
    terminal_refresh();
    return 0;
}
