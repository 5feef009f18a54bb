/*
 * Derives a chest's trap kind from its level alone, borrowing the generator's quick mode for the
 * draw and putting mode and state back before returning.
 */
#include "objects/chest_traps.h"

#include "core/random.h"

int chest_trap_kind(const object_entry& chest, bool use_absolute) {
    if (chest.tval != tval.chest) return 0;
    const int v = use_absolute && chest.pval1 < 0 ? -chest.pval1 : chest.pval1;
    if (v <= 0) return 0;

    // The chest's level seeds the draw, so a chest keeps its trap; the
    // caller's own sequence resumes untouched.
    const uint8_t saved_mode = rng_quick_mode;
    const uint32_t saved_state = rng_quick_state;
    rng_quick_mode = 1;
    rng_quick_state = static_cast<uint32_t>(v);

    int kind;
    // At level 4 the roll runs 1..8, so half the outcomes mean no trap; at level 36 only 4 of 40
    // do.
    if (1 + random_below(v + 4) <= 4) {
        kind = 0;
    } else if (v <= 29 && random_below(3) == 0) {
        kind = 1;
    } else if (v <= 34 && random_below(3) == 0) {
        kind = 2;
    } else if (random_below(4) == 0) {
        kind = 3;
    } else if (v > 34 && random_below(2) == 0) {
        kind = 5;
    } else {
        kind = 4;
    }

    rng_quick_mode = saved_mode;
    rng_quick_state = saved_state;
    return kind;
}
