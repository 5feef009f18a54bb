/*
 * Checks the random number generator against stored answers, statistics and limits. Typically a
 * test sets the starting index, seeds the table, picks normal or quick mode, and compares the
 * draws, the final index and the quick state with expected values. The index must be set before
 * seeding, because the seeded table depends on it. All this state is global, so the fixture copies
 * it out before a test and puts it back afterwards, together with the error and clock hooks.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/strings.h"
#include "core/clock.h"

// Keeps every test's generator state and hooks to itself.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_table = rng_table;
        saved_index = rng_index;
        saved_mode = rng_quick_mode;
        saved_state = rng_quick_state;
        saved_clock_state = rng_clock_state;
        saved_clock_seeded = rng_clock_seeded;
        saved_error_hook = error_report_hook;
        saved_clock_hook = machine_clock_hook;
        errors.clear();
        // The hook is a plain function pointer, so the lambda can't capture anything; it reaches
        // errors because that member is static. Being static, the list also outlives a test and
        // has to be cleared first.
        error_report_hook = [](const char* msg) { errors.push_back(msg ? msg : ""); };
    }
    void TearDown() override {
        rng_table = saved_table;
        rng_index = saved_index;
        rng_quick_mode = saved_mode;
        rng_quick_state = saved_state;
        rng_clock_state = saved_clock_state;
        rng_clock_seeded = saved_clock_seeded;
        error_report_hook = saved_error_hook;
        machine_clock_hook = saved_clock_hook;
    }
    // Puts the generator in table mode at a known point. The index goes first, because the same
    // seed gives another table from another index. A test that wants quick mode must switch it on
    // after this call.
    static void seed_normal_mode(uint16_t start, uint32_t seed) {
        rng_index = start;
        rng_seed_table(seed);
        rng_quick_mode = 0;
    }

    static inline std::vector<std::string> errors;

private:
    std::array<uint32_t, RNG_TABLE_WORDS> saved_table{};
    uint16_t saved_index = 0;
    uint8_t saved_mode = 0;
    uint32_t saved_state = 0;
    uint32_t saved_clock_state = 0;
    bool saved_clock_seeded = false;
    void (*saved_error_hook)(const char*) = nullptr;
    int64_t (*saved_clock_hook)() = nullptr;
};

// Known answers below were produced by scripts/rng_known_answers.py, an
// independent model of the generator; rerun it and paste its output when the
// vectors must change (they must not: savefiles and seeded layouts rely on them).

// 134217729 and 178956971 reject about half and a third of the raw values.
static constexpr int32_t known_bounds[] = {2,     3,     7,       10,        100,       1000,
                                           32768, 65535, 1000003, 134217729, 178956971, 1 << 28};
// Twelve bounds gone through twice, so 24 expected draws for a row.
static constexpr size_t known_draws = 2 * std::size(known_bounds);

// Seeding leaves the index where it started, so index_after equals start in all rows: 17 gives 17,
// 62 gives 62.
struct seed_case {
    uint16_t start;
    uint32_t seed;
    uint16_t index_after;
    uint32_t words[4];  // words 0, 1, 31 and 62
};
static constexpr seed_case seed_cases[] = {
    {0, 0u, 0, {3169363773u, 4159079240u, 1816883636u, 1119397531u}},
    {0, 12345u, 0, {127464193u, 2043836440u, 2168817160u, 2319717016u}},
    {17, 12345u, 17, {1864507856u, 1610801097u, 847716495u, 4249137638u}},
    {62, 3735928559u, 62, {3604623748u, 34858860u, 3162915619u, 2918133509u}},
    {40, 1u, 40, {2225541056u, 486051293u, 860421850u, 680514330u}},
};

TEST_F(RandomTest, SeedingMatchesKnownAnswers) {
    for (const seed_case& c : seed_cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " seed " + std::to_string(c.seed));
        rng_index = c.start;
        rng_seed_table(c.seed);
        EXPECT_EQ(rng_index, c.index_after);
        EXPECT_EQ(rng_table[0], c.words[0]);
        EXPECT_EQ(rng_table[1], c.words[1]);
        EXPECT_EQ(rng_table[31], c.words[2]);
        EXPECT_EQ(rng_table[62], c.words[3]);
    }
}

TEST_F(RandomTest, SeedingDependsOnTheStartingIndex) {
    rng_index = 0;
    rng_seed_table(99);
    const auto from_zero = rng_table;
    rng_index = 30;
    rng_seed_table(99);
    EXPECT_NE(rng_table, from_zero);
    // Back at index 0 the first table must be rebuilt exactly, which shows that the words left by
    // the seeding from 30 have no influence.
    rng_index = 0;
    rng_seed_table(99);
    EXPECT_EQ(rng_table, from_zero);
}

// index_after shows how many raw values were used. From 17, 24 draws end at 41 with none rejected;
// from 62 they wrap round the 63 words, 62 + 24 - 63 = 23; from 0 they end at 28, so four raw
// values were rejected and drawn again.
struct normal_case {
    uint16_t start;
    uint32_t seed;
    uint16_t index_after;
    int32_t draws[known_draws];
};
static constexpr normal_case normal_cases[] = {
    {0, 12345u, 28, {1, 0, 0, 6, 74, 325, 1138, 22698, 366013, 134122099, 4799775, 164999002, 0, 1, 2, 4, 15, 596, 9019, 12121, 765173, 82371270, 143344551, 265328335}},
    {17, 12345u, 41, {0, 2, 1, 0, 60, 184, 23123, 19624, 434137, 15229722, 90819544, 91572247, 0, 1, 0, 9, 8, 345, 28856, 64542, 495650, 103373907, 145303476, 86388043}},
    {62, 3735928559u, 23, {1, 1, 4, 9, 90, 632, 272, 4120, 359204, 13253494, 102150768, 223588624, 0, 0, 1, 6, 9, 116, 25663, 34619, 2132, 78851712, 101670692, 19708957}},
};

TEST_F(RandomTest, NormalModeDrawsMatchKnownAnswers) {
    for (const normal_case& c : normal_cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " seed " + std::to_string(c.seed));
        seed_normal_mode(c.start, c.seed);
        const uint32_t quick_before = rng_quick_state;
        for (size_t k = 0; k < known_draws; k++)
            EXPECT_EQ(random_below(known_bounds[k % std::size(known_bounds)]), c.draws[k]) << "draw " << k;
        EXPECT_EQ(rng_index, c.index_after);
        EXPECT_EQ(rng_quick_state, quick_before);  // the quick stream is not touched
    }
}

struct quick_case {
    uint32_t state;
    int32_t draws[known_draws];
    uint32_t state_after;
};
static constexpr quick_case quick_cases[] = {
    {0u, {0, 2, 4, 8, 5, 758, 8022, 52509, 686090, 34449269, 110808140, 157399802, 0, 0, 2, 4, 90, 732, 8830, 53264, 626011, 94474254, 96137956, 131468622}, 2103497953u},
    {1u, {0, 1, 1, 7, 97, 585, 27889, 40187, 748601, 16739677, 11260706, 52297551, 0, 2, 3, 7, 88, 823, 28952, 58334, 912956, 83950067, 42236282, 46560274}, 744964398u},
    {42u, {1, 2, 5, 8, 71, 516, 23222, 59268, 306667, 95952797, 158682844, 69282508, 1, 1, 3, 0, 82, 664, 3035, 21987, 960932, 54978968, 4388720, 75988403}, 1215814457u},
    {2147483648u, {1, 0, 1, 3, 55, 258, 24406, 19741, 185277, 50221885, 23182074, 174189358, 1, 2, 6, 4, 23, 769, 10248, 8191, 853328, 44160544, 59788300, 95080047}, 1521280756u},
};

TEST_F(RandomTest, QuickModeDrawsMatchKnownAnswersAndRepeat) {
    rng_seed_table(5);
    const auto table_before = rng_table;
    const uint16_t index_before = rng_index;
    for (const quick_case& c : quick_cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        for (int round = 0; round < 2; round++) {  // the same seed gives the same sequence
            rng_quick_mode = 1;
            rng_quick_state = c.state;
            for (size_t k = 0; k < known_draws; k++)
                EXPECT_EQ(random_below(known_bounds[k % std::size(known_bounds)]), c.draws[k]) << "draw " << k;
            EXPECT_EQ(rng_quick_state, c.state_after);
        }
    }
    EXPECT_EQ(rng_table, table_before);  // the table is not touched
    EXPECT_EQ(rng_index, index_before);
}

// below_sum needs 64 bits, since 20000 draws add up to about 483 billion. In mode 0 the quick
// state stays at the seed, and in mode 1 the index stays at 9, so a row also shows that the unused
// generator was left alone.
struct long_run_case {
    uint8_t mode;
    uint32_t seed;
    int64_t below_sum;
    int64_t normal_sum;
    uint16_t index_after;
    uint32_t state_after;
};
static constexpr long_run_case long_run_cases[] = {
    {0, 123456789u, 483219333387, 8114, 11, 123456789u},
    {1, 123456789u, 482667772665, 2097, 9, 1300921436u},
};

TEST_F(RandomTest, LongRunsMatchKnownAnswers) {
    // Long enough to meet rare paths: rejected raw values and table entries hit exactly.
    for (const long_run_case& c : long_run_cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        rng_index = 9;
        rng_seed_table(c.seed);
        rng_quick_mode = c.mode;
        rng_quick_state = c.seed;
        int64_t below_sum = 0;
        for (int k = 0; k < 20000; k++) below_sum += random_below(known_bounds[k % std::size(known_bounds)]);
        int64_t normal_sum = 0;
        for (int k = 0; k < 4000; k++) normal_sum += random_normal(0, 64);
        EXPECT_EQ(below_sum, c.below_sum);
        EXPECT_EQ(normal_sum, c.normal_sum);
        EXPECT_EQ(rng_index, c.index_after);
        EXPECT_EQ(rng_quick_state, c.state_after);
    }
}

// A bound of 1 leaves 0 as the only result, and lower bounds are treated alike. No raw value is
// used up, so the stream stays in step, and no error is reported.
TEST_F(RandomTest, BoundsOfOneOrLessDrawNothing) {
    for (uint8_t mode : {0, 1}) {
        rng_seed_table(17);
        rng_quick_mode = mode;
        rng_quick_state = 1234;
        const auto table_before = rng_table;
        const uint16_t index_before = rng_index;
        for (int32_t n : {1, 0, -1, INT32_MIN}) EXPECT_EQ(random_below(n), 0) << "bound " << n;
        EXPECT_EQ(rng_table, table_before);
        EXPECT_EQ(rng_index, index_before);
        EXPECT_EQ(rng_quick_state, 1234u);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(RandomTest, BoundAboveTwoToThe28IsReportedAndCapped) {
    for (uint8_t mode : {0, 1}) {
        for (int32_t n : {RNG_BOUND_LIMIT + 1, INT32_MAX}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " bound " + std::to_string(n));
            errors.clear();
            // seed_normal_mode switches quick mode off, so the wanted mode must be set after it.
            // Both passes begin from the same index, seed and quick state, which lets the capped
            // draws be compared with draws at the limit itself.
            seed_normal_mode(3, 2024);
            rng_quick_mode = mode;
            rng_quick_state = 77;
            std::vector<int32_t> capped;
            for (int k = 0; k < 5; k++) capped.push_back(random_below(n));
            EXPECT_EQ(errors.size(), 5u);
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(errors[0].find("2^28"), std::string::npos) << errors[0];

            errors.clear();
            seed_normal_mode(3, 2024);
            rng_quick_mode = mode;
            rng_quick_state = 77;
            for (int k = 0; k < 5; k++) EXPECT_EQ(random_below(RNG_BOUND_LIMIT), capped[k]);
            EXPECT_TRUE(errors.empty());
        }
    }
}

TEST_F(RandomTest, IndexOutsideTheTableStaysInside) {
    // An index restored from a damaged savefile must not reach past the table.
    rng_seed_table(8);
    rng_quick_mode = 0;
    // The last valid index is 62, so 68 lies outside. It goes through a draw, and 65535, the
    // highest value of the index type, goes through seeding below.
    rng_index = 63 + 5;
    random_below(100);
    EXPECT_LT(rng_index, RNG_TABLE_WORDS);
    rng_index = 65535;
    rng_seed_table(8);
    EXPECT_LT(rng_index, RNG_TABLE_WORDS);
}

// Entry i holds the chance, scaled to 32768, that a normal value lies within (i + 0.5) / 64
// deviations of the mean. Entry 0 would be 204 by this rule, but the table holds 206. The listed
// entries are therefore pinned to exact values and may be up to 2 off the rule; the others must
// match it, and no entry may be lower than the one before.
TEST_F(RandomTest, NormalTableFollowsItsRule) {
    const std::map<int, int16_t> listed = {{0, 206},  {1, 613},  {2, 1022}, {3, 1430},  {4, 1838},  {5, 2245},
                                           {6, 2652}, {7, 3058}, {8, 3463}, {9, 3867}, {254, 32766}, {255, 32767}};
    for (int i = 0; i < 256; i++) {
        const double rule = std::min(32767.0, std::round(32768.0 * std::erf((i + 0.5) / (64.0 * std::sqrt(2.0)))));
        EXPECT_LE(std::abs(normal_cdf_table[i] - rule), 2.0) << "entry " << i;
        if (listed.count(i)) {
            EXPECT_EQ(normal_cdf_table[i], listed.at(i)) << "entry " << i;
        } else {
            EXPECT_EQ(normal_cdf_table[i], rule) << "entry " << i;
        }
        if (i > 0) {
            EXPECT_GE(normal_cdf_table[i], normal_cdf_table[i - 1]) << "entry " << i;
        }
    }
}

// The rows are draws from one stream, so their order matters: mean 100 with deviation 10 gives 99
// and then 84. Results are held to the int16_t range, so mean -32000 with deviation 32767 gives
// -32768. Only the low 16 bits of the deviation count: 65556 acts as 20.
struct gauss_case {
    int32_t mean;
    int32_t deviation;
    int16_t result;
};
static constexpr gauss_case gauss_cases[] = {
    {100, 10, 99},
    {100, 10, 84},
    {0, 64, -14},
    {0, 64, 171},
    {32760, 100, 32767},
    {-50, 300, 6},
    {5000, 32767, 32767},
    {-30000, 8000, -22500},
    {-32000, 32767, -32768},
    {-32000, 32767, -32768},
    {-32000, 32767, -32768},
    {200, 65556, 220},
    {1000, 1, 1000},
    {30, 5, 34},
};

TEST_F(RandomTest, NormalDrawsMatchKnownAnswers) {
    seed_normal_mode(5, 777);
    for (const gauss_case& c : gauss_cases)
        EXPECT_EQ(random_normal(c.mean, c.deviation), c.result) << c.mean << ", " << c.deviation;
    // Fourteen rows move the index from 5 to 33, two raw values for a draw.
    EXPECT_EQ(rng_index, 33);
}

TEST_F(RandomTest, NormalDrawsWithoutDrawing) {
    struct {
        int32_t mean, deviation;
        // A deviation of zero or less gives the mean itself, and so does 65536, because its low 16
        // bits are 0. A mean above 32767 is cut to 32767 without a draw, even with a deviation of
        // 5.
        int16_t result;
    } cases[] = {{10, 0, 10}, {10, -4, 10}, {10, 65536, 10}, {40000, 5, 32767}, {32768, 0, 32767}, {-5, 0, -5}};
    seed_normal_mode(0, 1);
    const auto table_before = rng_table;
    for (const auto& c : cases) EXPECT_EQ(random_normal(c.mean, c.deviation), c.result) << c.mean << ", " << c.deviation;
    EXPECT_EQ(rng_table, table_before);
    EXPECT_EQ(rng_index, 0);
}

TEST_F(RandomTest, NormalDrawsAreNormal) {
    seed_normal_mode(0, 31337);
    // The fixed seed makes the result repeatable. The limits still leave room for chance: the mean
    // of 20000 draws with deviation 100 strays by about 100 / sqrt(20000) = 0.7, and 3.0 is
    // allowed.
    constexpr int draws = 20000;
    double sum = 0, sum_sq = 0;
    int within_one = 0, within_two = 0, lowest = 32767, highest = -32768;
    for (int k = 0; k < draws; k++) {
        const int v = random_normal(1000, 100);
        sum += v;
        sum_sq += double(v) * v;
        within_one += std::abs(v - 1000) <= 100;
        within_two += std::abs(v - 1000) <= 200;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    const double mean = sum / draws;
    const double sd = std::sqrt(sum_sq / draws - mean * mean);
    EXPECT_NEAR(mean, 1000.0, 3.0);
    EXPECT_NEAR(sd, 100.0, 3.0);
    EXPECT_NEAR(within_one / double(draws), 0.683, 0.015);
    EXPECT_NEAR(within_two / double(draws), 0.954, 0.01);
    EXPECT_GE(lowest, 1000 - 400);  // the table stops at 4 deviations
    EXPECT_LE(highest, 1000 + 400);
}

// The remainder's share of the divisor is the chance that the quotient moves away from zero. So 7
// / 2 gives 3 or 4 equally often, 1 / 1000 is nearly always 0 and 999 / 1000 nearly always 1. A
// zero divisor gives back the dividend.
struct divide_case {
    int32_t a;
    int32_t b;
    int32_t result;
};
static constexpr divide_case divide_cases[] = {
    {7, 2, 3},
    {7, 2, 3},
    {-7, 2, -3},
    {-7, 2, -3},
    {7, -2, -3},
    {-7, -2, 4},
    {100, 7, 14},
    {-100, 7, -14},
    {6, 3, 2},
    {1, 1000, 0},
    {999, 1000, 1},
    {0, 5, 0},
    {12, 0, 12},
};

TEST_F(RandomTest, DivideRandomRoundMatchesKnownAnswers) {
    seed_normal_mode(0, 4242);
    for (const divide_case& c : divide_cases) EXPECT_EQ(divide_random_round(c.a, c.b), c.result) << c.a << " / " << c.b;
    // Twelve of the thirteen rows have a nonzero divisor, and the index ends at 12: exact
    // divisions such as 6 / 3 use up a raw value too, the division by zero none.
    EXPECT_EQ(rng_index, 12);
}

TEST_F(RandomTest, DivideRandomRoundSignsAndShares) {
    struct {
        int32_t a, b, low, high;
        double high_share;  // how often the result moves away from zero
    } cases[] = {
        {7, 2, 3, 4, 0.5},    {-7, 2, -4, -3, 0.5}, {7, -2, -4, -3, 0.5}, {-7, -2, 3, 4, 0.5},
        {6, 3, 2, 2, 0.0},    {1, 4, 0, 1, 0.25},   {-3, 4, -1, 0, 0.75}, {0, 9, 0, 0, 0.0},
        {12, 0, 12, 12, 0.0}, {-12, 0, -12, -12, 0.0},
    };
    seed_normal_mode(11, 9);
    constexpr int draws = 8000;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
        int away = 0;
        for (int k = 0; k < draws; k++) {
            const int32_t v = divide_random_round(c.a, c.b);
            ASSERT_TRUE(v == c.low || v == c.high) << v;
            if (c.b != 0) {
                // C++ division cuts toward zero, so -7 / 2 is -3 here and a result of -4 counts as
                // away. The guard keeps the test itself from dividing by zero.
                const int32_t truncated = c.a / c.b;
                away += v != truncated;
            }
        }
        EXPECT_NEAR(away / double(draws), c.high_share, 0.025);
    }
}

TEST_F(RandomTest, DivideRandomRoundExtremesAreDefined) {
    seed_normal_mode(0, 3);
    // The true quotient, 2147483648, is one more than int32_t can hold, so the result stops at
    // INT32_MAX.
    EXPECT_EQ(divide_random_round(INT32_MIN, -1), INT32_MAX);
    EXPECT_EQ(divide_random_round(INT32_MIN, 1), INT32_MIN);
    EXPECT_EQ(divide_random_round(INT32_MAX, INT32_MAX), 1);
    EXPECT_EQ(divide_random_round(INT32_MIN, INT32_MIN), 1);
}

TEST_F(RandomTest, ClockSeededStreamIsSeparate) {
    machine_clock_hook = [] { return int64_t{1700000000}; };
    rng_clock_seeded = false;

    // The stream is the quick mode seeded once with the clock's seconds.
    rng_quick_mode = 1;
    rng_quick_state = 1700000000u;
    std::vector<int32_t> expected;
    for (int k = 0; k < 6; k++) expected.push_back(random_below(50));

    for (uint8_t mode : {0, 1}) {
        // Clearing the flag makes the next draw read the clock and seed again; otherwise the
        // stream would go on from where the last mode left it.
        rng_clock_seeded = false;
        seed_normal_mode(7, 555);
        rng_quick_mode = mode;
        rng_quick_state = 4321;
        const auto table_before = rng_table;
        for (int k = 0; k < 6; k++) EXPECT_EQ(random_below_clock_seeded(50), expected[k]) << "draw " << k;
        EXPECT_EQ(rng_table, table_before);
        EXPECT_EQ(rng_index, 7);
        EXPECT_EQ(rng_quick_mode, mode);
        EXPECT_EQ(rng_quick_state, 4321u);
    }
}
