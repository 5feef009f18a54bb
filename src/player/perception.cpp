/*
 * Weighs a chance from blended Perception against a percentile roll.
 */
#include "player/perception.h"

#include "core/random.h"
#include "player/skills.h"

bool perception_chance(int power, int threshold) {
    const int s = skill_blend(SKILL_PERCEPTION, 0, 100);
    if (s < threshold || threshold == 100) return false;
    // With s 70, threshold 40 and power 80 this gives 30, so the roll must be below 50. Threshold
    // 100 was refused above because it would divide by zero.
    const int c = divide_random_round((s - threshold) * (power - 20), 100 - threshold);
    return c + 20 > random_below(100);
}
