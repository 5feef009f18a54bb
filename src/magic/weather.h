#pragma once
// The weather: humidity, wind and temperature.

// Moves the weather by the three amounts (and the forecast with it).
void weather_change(int humidity, int wind, int temperature);
