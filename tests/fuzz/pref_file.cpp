// Pref files with the shipped data loaded, so that K, R and L lines reach
// real records. Each input starts from the state start-up leaves.
#include <string>

#include "ui/input.h"
#include "state/play_state.h"
#include "ui/messages.h"
#include "ui/pref_files.h"
#include "fuzz_support.h"
#include "state/options.h"
#include "state/projection_looks.h"
#include "state/object_visuals.h"
#include "platform/colors.h"
#include "platform/headless.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "state/traps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game_start();
    fuzz_savefile_reset();
    reset_color_table();
    free_macro_table();
    set_up_macro_table();
    macro_trigger_names_free();
    keymap_pending = nullptr;
    pref_pending_action.fill(0);
    pref_include_depth = 0;
    tval_colors.fill(1);
    projection_graphics = {};
    special_glyphs = {};
    player_glyphs = {};
    restore_trap_looks();
    fuzz_input_start();
    // A bad line is shown on the message line; nobody is there to answer "-more-".
    messages_in_subwindow = 1;
    const std::string path = fuzz_temp_dir() + "lib/user/fuzz.prf";
    fuzz_write_file(path, data, size);
    const int r = load_pref_file_from_path(path.c_str());
    if (r < 0) fuzz_fail("a pref file that exists was not opened");
    if (pref_include_depth != 0) fuzz_fail("an include left open");

    // The section rule of the dumps on the same text: a strip only drops
    // lines, and one it abandons changes nothing.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string stripped = text;
    const bool whole = strip_marked_pref_section(stripped, "Options dump");
    if (stripped.size() > text.size()) fuzz_fail("a strip that added text");
    if (!whole && stripped != text) fuzz_fail("an abandoned strip changed the text");
    std::string again = stripped;
    if (whole && (!strip_marked_pref_section(again, "Options dump") || again != stripped))
        fuzz_fail("a second strip found more");
    return 0;
}
