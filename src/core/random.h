#pragma once
// The game's one random-number generator: a 63-word additive table (saved in
// the savefile) and a quick linear congruential mode for repeatable sequences.
// Both must stay bit-exact: saved games and every seeded layout depend on them.

#include <array>
#include <cstdint>

constexpr int RNG_TABLE_WORDS = 63;
constexpr int32_t RNG_BOUND_LIMIT = 1 << 28;  // largest bound random_below accepts

extern std::array<uint32_t, RNG_TABLE_WORDS> rng_table;
extern uint16_t rng_index;       // position in rng_table, 0..62
extern uint8_t rng_quick_mode;   // 1 while the quick mode is on (the start-up state)
extern uint32_t rng_quick_state;

// The separate stream of random_below_clock_seeded (music choice).
extern uint32_t rng_clock_state;
extern bool rng_clock_seeded;

// Entry i: 32768 * P(|z| < (i + 0.5) / 64) for a standard normal z, capped at 32767.
extern const std::array<int16_t, 256> normal_cdf_table;

// Fills the table from seed and mixes it from the current rng_index.
void rng_seed_table(uint32_t seed);

// 0..n-1; 0 without drawing when n <= 1. A bound above 2^28 is reported and
// treated as 2^28.
int32_t random_below(int32_t n);

// A normal draw around mean; mean above 32767 gives 32767, a deviation that is
// not positive as a 16-bit value gives the mean.
int16_t random_normal(int32_t mean, int32_t deviation);

// A draw from the clock-seeded stream; leaves the game's sequence untouched.
int32_t random_below_clock_seeded(int32_t n);

// a / b, moved one step away from zero with probability (|a| mod |b|) / |b|;
// b == 0 gives a.
int32_t divide_random_round(int32_t a, int32_t b);
