#pragma once
// Small integer routines shared by many parts: dice, square roots, weights,
// display rounding and the angle between grids.

#include <array>
#include <cstdint>

// Sum of count rolls of 1..sides; 0 when either is not positive.
int32_t roll_dice(int32_t count, int32_t sides);

// Square root rounded to nearest; 0 for a <= 0.
uint16_t integer_sqrt(int32_t a);

// Dice whose average is the given value, at most 249 sides. With randomise set
// the rounding of the side count is drawn, otherwise it is fixed.
void dice_for_average(int32_t average, uint8_t* count, uint8_t* sides, bool randomise);

// Weight in tenths of a pound to tenths of a kilogram, rounded to nearest;
// a nonzero weight never shows as 0.
int32_t tenths_pounds_to_kilograms(int32_t w);

// a rounded to a coarse step (5, 10, 25, 50, 100, 250, ...) suited to a / b.
int32_t round_for_display(int32_t a, int32_t b);

// Direction of offset (dy, dx), in 240ths of a turn anticlockwise from east,
// indexed [dy + 20][dx + 20]; the centre is 255.
constexpr int ANGLE_TABLE_RADIUS = 20;
constexpr int ANGLE_TABLE_SIZE = 2 * ANGLE_TABLE_RADIUS + 1;
extern const std::array<std::array<uint8_t, ANGLE_TABLE_SIZE>, ANGLE_TABLE_SIZE> angle_table;

