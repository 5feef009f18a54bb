#pragma once
// The headless display for the benchmarks that draw.

#include "platform/colors.h"
#include "platform/display.h"
#include "platform/headless.h"

// The DOS display on a fresh headless machine, with the colour table as
// shipped; false when it cannot be opened.
inline bool open_bench_display() {
    reset_color_table();
    headless_reset();
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    return init_dos_display(1, argv) == 0;
}
