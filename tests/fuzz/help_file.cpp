// A help file on the headless machine: a fixed key script pages, searches,
// jumps, follows a menu link (the file itself) and leaves.
#include <filesystem>
#include <string>

#include "ui/help_viewer.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "core/lib_paths.h"
#include "fuzz_support.h"
#include "platform/headless.h"

namespace {

const char* const keys = "3 2{PgDn}/the\\r&a\\r#7\\r1 9G{End}\\e1\\e\\e\\e";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_common_setup();
    static bool dirs = false;
    if (!dirs) {
        dirs = true;
        for (const char* d : {"help", "info", "user"}) std::filesystem::create_directories(fuzz_temp_dir() + d);
        lib_dir_help = string_duplicate((fuzz_temp_dir() + "help/").c_str());
        lib_dir_info = string_duplicate((fuzz_temp_dir() + "info/").c_str());
        lib_dir_user = string_duplicate((fuzz_temp_dir() + "user/").c_str());
        set_up_message_log();
        // The 25-row mode the viewer also runs in: each page redraw is half
        // the cells of the 50-row one.
        switch_display_mode(false, true);
    }
    fuzz_input_start(keys);
    fuzz_write_file(fuzz_temp_dir() + "help/fuzz.hlp", data, size);
    terminal_clear();
    view_text_file("fuzz.hlp", nullptr, 0, HELP_MODE_PLAIN);
    return 0;
}
