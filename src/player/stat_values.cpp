/*
 * Steps a stat along its scale one move at a time and prints it at a fixed width for display.
 */
#include "player/stat_values.h"

#include "core/format.h"

int adjust_stat_value(int value, int amount)
{
    for (; amount > 0; amount--) value += value < 18 ? 1 : 10;
    for (; amount < 0; amount++) {
        // 27 stops at 18 below, as taking 10 would give 17.
        if (value >= 28) value -= 10;
        else if (value > 18) value = 18;
        else if (value > 3) value--;
    }
    return value;
}

void format_stat_value(char* buffer, size_t size, int value)
{
    if (value <= 18) format_bounded(buffer, size, "    %2d", value);
    else if (value <= 117) format_bounded(buffer, size, " 18/%02d", value - 18);
    else if (value <= 237) format_bounded(buffer, size, "18/%03d", value - 18);
    else format_bounded(buffer, size, "18/%3s", "***");
}
