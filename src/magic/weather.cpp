/*
 * Moves the player's three weather values, either by the given amounts or by a random drift, and
 * limits them on the way back into the player record.
 */
#include "magic/weather.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/random.h"
#include "state/player_record.h"

namespace {

constexpr int WEATHER_LIMIT = 7;

int64_t toward(int64_t value, int target) { return value < target ? value + 1 : value > target ? value - 1 : value; }

}  // namespace

bool weather_change(int humidity, int wind, int temperature) {
    std::array<int16_t, WEATHER_AXES>& w = player->weather;
    const std::array<int16_t, WEATHER_AXES> before = w;
    // Wide arithmetic: the changes may come from anywhere.
    std::array<int64_t, WEATHER_AXES> v = {w[0], w[1], w[2]};
    // At least one drift step runs, and each further one has a chance of 1 in 3. Targets lie in
    // -7..7 and are forgotten after the call.
    if (humidity == 0 && wind == 0 && temperature == 0) {
        std::array<int, WEATHER_AXES> target{};
        for (int& t : target) t = random_below(2 * WEATHER_LIMIT + 1) - WEATHER_LIMIT;
        do {
            for (size_t i = 0; i < v.size(); i++) v[i] = toward(v[i], target[i]);
        } while (random_below(3) == 0);
    } else {
        v[0] += humidity;
        v[1] += wind;
        v[2] += temperature;
    }
    // 6 + 3 ends at 7 and counts as a change; 7 + 3 stays 7 and does not.
    for (size_t i = 0; i < v.size(); i++) w[i] = static_cast<int16_t>(std::clamp<int64_t>(v[i], -WEATHER_LIMIT, WEATHER_LIMIT));
    return w != before;
}
