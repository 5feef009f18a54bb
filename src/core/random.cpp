/*
 * Draws come from one of two generators chosen by rng_quick_mode: a linear congruential step on
 * rng_quick_state, or a walk round rng_table that adds each word into the next. Outside seeding,
 * random_below alone advances them, and the normal draw, the rounding division and the
 * clock-seeded stream go through it. The table starts as zeros and would then yield only 0, so it
 * must be seeded or restored before that mode is used. Adding, dropping or reordering a draw
 * shifts the results that follow.
 */
#include "core/random.h"

#include <cstdlib>

#include "core/strings.h"
#include "core/clock.h"

std::array<uint32_t, RNG_TABLE_WORDS> rng_table{};
uint16_t rng_index = 0;
uint8_t rng_quick_mode = 1;
uint32_t rng_quick_state = 0;
uint32_t rng_clock_state = 0;
bool rng_clock_seeded = false;

// 32768 * erf((i + 0.5) / (64 * sqrt 2)) rounded, capped at 32767, with the
// game's own values at entries 0..9, 254 and 255 (each within 2 of the rule).
constexpr std::array<int16_t, 256> normal_cdf_table = {{
    206, 613, 1022, 1430, 1838, 2245, 2652, 3058,
    3463, 3867, 4270, 4673, 5074, 5474, 5873, 6271,
    6667, 7061, 7454, 7845, 8234, 8621, 9006, 9389,
    9769, 10148, 10524, 10898, 11269, 11638, 12004, 12367,
    12728, 13085, 13440, 13792, 14141, 14486, 14829, 15168,
    15504, 15837, 16166, 16492, 16815, 17134, 17449, 17761,
    18069, 18374, 18675, 18973, 19266, 19556, 19842, 20125,
    20403, 20678, 20949, 21216, 21479, 21739, 21994, 22246,
    22494, 22738, 22978, 23214, 23446, 23675, 23899, 24120,
    24337, 24550, 24760, 24965, 25167, 25365, 25559, 25750,
    25937, 26121, 26300, 26477, 26649, 26818, 26984, 27146,
    27305, 27460, 27612, 27761, 27906, 28048, 28187, 28323,
    28456, 28585, 28712, 28835, 28956, 29073, 29188, 29300,
    29409, 29515, 29619, 29720, 29818, 29914, 30007, 30098,
    30187, 30273, 30356, 30437, 30516, 30593, 30668, 30740,
    30811, 30879, 30946, 31010, 31073, 31133, 31192, 31249,
    31304, 31358, 31410, 31460, 31509, 31556, 31602, 31646,
    31689, 31730, 31770, 31809, 31846, 31882, 31917, 31950,
    31983, 32014, 32045, 32074, 32102, 32129, 32155, 32181,
    32205, 32228, 32251, 32273, 32294, 32314, 32333, 32352,
    32370, 32387, 32404, 32420, 32435, 32450, 32464, 32477,
    32491, 32503, 32515, 32527, 32538, 32548, 32558, 32568,
    32577, 32586, 32595, 32603, 32611, 32618, 32625, 32632,
    32639, 32645, 32651, 32657, 32662, 32667, 32672, 32677,
    32682, 32686, 32690, 32694, 32698, 32702, 32705, 32708,
    32711, 32714, 32717, 32720, 32722, 32725, 32727, 32729,
    32731, 32733, 32735, 32737, 32739, 32740, 32742, 32743,
    32744, 32746, 32747, 32748, 32749, 32750, 32751, 32752,
    32753, 32754, 32755, 32756, 32756, 32757, 32758, 32758,
    32759, 32759, 32760, 32760, 32761, 32761, 32762, 32762,
    32762, 32763, 32763, 32763, 32764, 32764, 32764, 32764,
    32765, 32765, 32765, 32765, 32765, 32766, 32766, 32767,
}};

static constexpr bool table_is_complete(const std::array<int16_t, 256>& t) {
    // A short initializer would leave zeros at the end, breaking the order.
    if (t[0] <= 0 || t[255] != 32767) return false;
    // Equal neighbours must pass, as the tail repeats values such as 32756.
    for (size_t i = 1; i < t.size(); i++)
        if (t[i] < t[i - 1]) return false;
    return true;
}
static_assert(table_is_complete(normal_cdf_table));

// Unsigned arithmetic wraps modulo 2^32, which is part of the sequence; a wider or signed type
// would change it.
static constexpr uint32_t lcg_step(uint32_t s) { return s * 1103515245u + 12345u; }

// A restored index outside the table must never address past it.
static uint16_t checked_index() {
    if (rng_index >= RNG_TABLE_WORDS) rng_index = static_cast<uint16_t>(rng_index % RNG_TABLE_WORDS);
    return rng_index;
}

static constexpr uint16_t next_index(uint16_t i) { return i + 1 == RNG_TABLE_WORDS ? 0 : static_cast<uint16_t>(i + 1); }

void rng_seed_table(uint32_t seed) {
    rng_table[0] = seed;
    for (int i = 1; i < RNG_TABLE_WORDS; i++) rng_table[i] = lcg_step(rng_table[i - 1]);
    // Mixing starts where the index stands, so the same seed gives different
    // tables from different positions.
    uint16_t i = checked_index();
    // 630 steps are ten full rounds of the 63 words, so the index ends where it began.
    for (int step = 0; step < 630; step++) {
        uint16_t j = next_index(i);
        rng_table[j] += rng_table[i];
        i = j;
    }
    rng_index = i;
}

int32_t random_below(int32_t n) {
    if (n <= 1) return 0;
    if (n > RNG_BOUND_LIMIT) {
        report_error("random_below: bound above 2^28; using 2^28");
        n = RNG_BOUND_LIMIT;
    }
    const uint32_t bound = static_cast<uint32_t>(n);
    // The 28-bit draw is cut into n equal slices of width d. For n = 6, d is 44739242 and six
    // slices cover 268435452 values; the last 4 give v = 6 and are drawn again, which keeps the
    // results even.
    const uint32_t d = static_cast<uint32_t>(RNG_BOUND_LIMIT) / bound;
    uint32_t v;
    if (rng_quick_mode) {
        uint32_t s = rng_quick_state;
        do {
            s = lcg_step(s);
            v = (s >> 4) / d;
        } while (v >= bound);
        rng_quick_state = s;
    } else {
        uint16_t i = checked_index();
        do {
            uint16_t j = next_index(i);
            // The updated word is both the new table content and the draw, so rejected draws
            // change the table too.
            rng_table[j] += rng_table[i];
            v = (rng_table[j] >> 4) / d;
            i = j;
        } while (v >= bound);
        rng_index = i;
    }
    return static_cast<int32_t>(v);
}

int16_t random_normal(int32_t mean, int32_t deviation) {
    if (mean > 32767) return 32767;
    if (mean < -32768) mean = -32768;
    // Only the low 16 bits count: 65541 acts as 5, while 40000 turns negative and gives the mean.
    const int16_t dev = static_cast<int16_t>(deviation);
    // The early returns make no draw, so they leave the sequence where it was.
    if (dev <= 0) return static_cast<int16_t>(mean);

    const int32_t t = random_below(32768);
    int lo = 0;
    int hi = 256;
    // Binary search for the first entry not below t. The last entry is 32767, the largest t, so lo
    // ends at 255 at most.
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (normal_cdf_table[mid] < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo counts 64ths of a deviation. With t = 22300 the search stops at entry 64 (22494), so the
    // offset is exactly dev; at entry 255 it is just under four times dev.
    const int32_t offset = dev * lo / 64;

    int32_t value = random_below(2) == 0 ? mean - offset : mean + offset;
    if (value > 32767) value = 32767;
    // A negative mean far down must not wrap round to a large value.
    if (value < -32768) value = -32768;
    return static_cast<int16_t>(value);
}

int32_t random_below_clock_seeded(int32_t n) {
    const uint8_t saved_mode = rng_quick_mode;
    const uint32_t saved_state = rng_quick_state;
    // The clock is read on the first call only; later calls carry on from rng_clock_state.
    if (!rng_clock_seeded) {
        rng_clock_state = static_cast<uint32_t>(machine_time_seconds());
        rng_clock_seeded = true;
    }
    // random_below works on the globals, so this stream is lent to it and the caller's mode and
    // state are put back afterwards.
    rng_quick_mode = 1;
    rng_quick_state = rng_clock_state;
    const int32_t v = random_below(n);
    rng_clock_state = rng_quick_state;
    rng_quick_mode = saved_mode;
    rng_quick_state = saved_state;
    return v;
}

int32_t divide_random_round(int32_t a, int32_t b) {
    if (b == 0) return a;
    // 64-bit so that INT32_MIN / -1 and |INT32_MIN| stay defined.
    const int64_t wa = a;
    const int64_t wb = b;
    int64_t q = wa / wb;
    const int64_t abs_b = std::llabs(wb);
    const int64_t rem = std::llabs(wa) % abs_b;
    const int32_t r = random_below(static_cast<int32_t>(abs_b > INT32_MAX ? INT32_MAX : abs_b));
    // For 7 / 3, q is 2 and rem 1, so only r = 0 of 0..2 moves it to 3; -7 / 3 moves from -2 to -3
    // in the same way. An exact division never moves, but still draws when |b| is above 1.
    if (rem > r) q += (wa < 0) == (wb < 0) ? 1 : -1;
    // Only INT32_MIN / -1 gets here, as 2147483648, and becomes 2147483647.
    if (q > INT32_MAX) q = INT32_MAX;
    return static_cast<int32_t>(q);
}
