#include "state/object_visuals.h"

// Every type is White until a pref file says otherwise.
static constexpr std::array<uint8_t, TVAL_COLOR_COUNT> all_white() {
    std::array<uint8_t, TVAL_COLOR_COUNT> colours{};
    colours.fill(1);
    return colours;
}

std::array<uint8_t, TVAL_COLOR_COUNT> tval_colors = all_white();
