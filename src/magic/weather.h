#pragma once
// The weather: humidity, wind and temperature, each -7..7.

// Adds the three changes; all three 0 lets the weather drift toward new
// targets. True when any value changed.
bool weather_change(int humidity, int wind, int temperature);
