/*
 * Turns a speed into an energy gain that does not fall as speed rises, and defines the two noise
 * counters.
 */
#include "monsters/turn_shim.h"

// stand-in: the play loop owns these; removed when it is merged in.
int32_t noise_total = 0;
int32_t pending_noise = 0;

int energy_for_speed(int speed) {
    if (speed < 0) speed = 0;
    if (speed > 199) speed = 199;
    if (speed < 70) return 1;
    if (speed < 87) return 2;
    if (speed < 95) return 3;
    if (speed < 100) return 4;
    if (speed < 103) return 5;
    if (speed < 105) return 6;
    if (speed < 107) return 7;
    if (speed < 109) return 8;
    if (speed < 110) return 9;
    if (speed < 136) return speed - 100;
    static constexpr int upper[] = {136, 138, 140, 142, 144, 147, 150, 153, 156, 160, 165, 170, 175, 180};
    int gain = 35;
    // Each threshold reached adds one to 35: speed 150 reaches seven and gains 42, and 180 or more
    // gains 49.
    for (int start : upper) {
        if (speed >= start) gain++;
    }
    return gain;
}
