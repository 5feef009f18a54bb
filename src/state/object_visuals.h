#pragma once
// The display colour of each object type, set by pref "E:" lines.

#include <array>
#include <cstdint>

constexpr int TVAL_COLOR_COUNT = 128;  // indexed by tval & 127

extern std::array<uint8_t, TVAL_COLOR_COUNT> tval_colors;
