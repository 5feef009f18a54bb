#include "core/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/random.h"

int32_t roll_dice(int32_t count, int32_t sides) {
    if (count <= 0 || sides <= 0) return 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < count; i++) sum += 1 + random_below(sides);
    return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

uint16_t integer_sqrt(int32_t a) {
    if (a <= 0) return 0;
    // Start from the floating root and settle on the exact floor.
    int64_t f = static_cast<int64_t>(std::sqrt(static_cast<double>(a)));
    while (f * f > a) f--;
    while ((f + 1) * (f + 1) <= a) f++;
    if (a > (f * f + (f + 1) * (f + 1)) / 2) f++;
    return static_cast<uint16_t>(f);
}

void dice_for_average(int32_t average, uint8_t* count, uint8_t* sides, bool randomise) {
    if (average <= 0) {
        *count = 0;
        *sides = 0;
        return;
    }
    if (average > 30000) {
        *count = 240;
        *sides = 249;
        return;
    }
    int32_t n;
    int32_t remainder;
    if (average <= 3) {
        n = 1;
        remainder = 0;
    } else if (average <= 15) {
        n = 2;
        remainder = average % 2;
    } else {
        n = integer_sqrt(average) - 2;
        remainder = average % n;
    }
    int32_t q = 2 * average / n;
    if (q > 249) {
        // From 15000 up the square-root count would need more than 249 sides.
        // Take the fewest dice that keep the sides at 249 or less instead; with
        // 2 * average = n * q + remainder, the extra side drawn with chance
        // remainder / n keeps the average exact (and meets the 240d249 of
        // 30000 at the top).
        n = (2 * average + 249) / 250;
        q = 2 * average / n;
        remainder = 2 * average % n;
    }
    int32_t s = q - 1;
    if (remainder != 0) {
        int32_t draw = randomise ? random_below(n) : n / 2;
        if (draw < remainder) s = q;
    }
    *count = static_cast<uint8_t>(n);
    *sides = static_cast<uint8_t>(s);
}

static int64_t pounds_to_kilograms_magnitude(int64_t w) {
    int64_t kg = w * 10 / 22;
    if (w * 10 % 22 >= 11) kg++;
    return kg < 1 ? 1 : kg;
}

int32_t tenths_pounds_to_kilograms(int32_t w) {
    if (w == 0) return 0;
    // A weight change may be negative: convert the magnitude and keep the sign.
    if (w < 0) return static_cast<int32_t>(-pounds_to_kilograms_magnitude(-static_cast<int64_t>(w)));
    return static_cast<int32_t>(pounds_to_kilograms_magnitude(w));
}

int32_t round_for_display(int32_t a, int32_t b) {
    if (b <= 1 || a / b <= 1) return a;
    const int64_t limit = a / b;
    // Steps 5, 10, 25, then each ten times the one three places before.
    int64_t steps[3] = {5, 10, 25};
    int i = 0;
    while (steps[i] <= limit) {
        steps[i] *= 10;
        i = (i + 1) % 3;
    }
    const int64_t step = steps[i];
    const int64_t rem = a % step;
    int64_t result = a - rem;
    if (rem >= step / 2) result += step;
    return result > INT32_MAX ? INT32_MAX : static_cast<int32_t>(result);
}

// atan2 evaluated at compile time: the table needs about 1e-3 of a unit of
// accuracy (no entry lies closer than 0.005 to a rounding boundary).
static constexpr double PI = 3.14159265358979323846;

static constexpr double atan_small(double t) {
    // Series for |t| <= tan(pi/8); terms fall below 1e-18 within 25 rounds.
    double sum = 0.0;
    double power = t;
    for (int k = 0; k < 25; k++) {
        double term = power / (2 * k + 1);
        sum += (k % 2 == 0) ? term : -term;
        power *= t * t;
    }
    return sum;
}

static constexpr double atan_unit(double x) {
    // 0 <= x <= 1; shift by pi/4 above tan(pi/8) to keep the series short.
    if (x > 0.41421356237309503) return PI / 4 + atan_small((x - 1) / (x + 1));
    return atan_small(x);
}

static constexpr double atan2_constexpr(double y, double x) {
    const double ay = y < 0 ? -y : y;
    const double ax = x < 0 ? -x : x;
    double theta = ay <= ax ? atan_unit(ay / ax) : PI / 2 - atan_unit(ax / ay);
    if (x < 0) theta = PI - theta;
    if (y < 0) theta = -theta;
    return theta;
}

static constexpr std::array<std::array<uint8_t, ANGLE_TABLE_SIZE>, ANGLE_TABLE_SIZE> build_angle_table() {
    std::array<std::array<uint8_t, ANGLE_TABLE_SIZE>, ANGLE_TABLE_SIZE> t{};
    for (int dy = -ANGLE_TABLE_RADIUS; dy <= ANGLE_TABLE_RADIUS; dy++) {
        for (int dx = -ANGLE_TABLE_RADIUS; dx <= ANGLE_TABLE_RADIUS; dx++) {
            uint8_t& cell = t[dy + ANGLE_TABLE_RADIUS][dx + ANGLE_TABLE_RADIUS];
            if (dy == 0 && dx == 0) {
                cell = 255;
                continue;
            }
            double units = atan2_constexpr(-dy, dx) * 240 / (2 * PI) + 0.5;
            int k = static_cast<int>(units);
            if (units < k) k--;  // floor for negative angles
            cell = static_cast<uint8_t>(((k % 240) + 240) % 240);
        }
    }
    return t;
}

constexpr std::array<std::array<uint8_t, ANGLE_TABLE_SIZE>, ANGLE_TABLE_SIZE> angle_table = build_angle_table();

static_assert(angle_table[20][40] == 0 && angle_table[0][20] == 60 && angle_table[20][0] == 120 &&
              angle_table[40][20] == 180 && angle_table[20][20] == 255);
static_assert(angle_table[0][40] == 30 && angle_table[40][0] == 150 && angle_table[21][40] == 238);
