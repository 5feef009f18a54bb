#pragma once
// Opens the DOS display on a fresh headless machine, for tests that need the
// real main window.

#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"

inline bool open_headless_display() {
    reset_color_table();
    headless_reset();
    char name[] = "test";
    char* argv[] = {name, nullptr};
    return init_dos_display(1, argv) == 0;
}
