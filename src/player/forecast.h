#pragma once
// Weather forecasts and the plural names of monster races.

#include <cstddef>

// Forecasts the weather with the accuracy in percent and shows it.
void predict_weather(int accuracy);
// The forecast word of one axis (0 humidity, 1 wind, 2 temperature).
const char* weather_word(int axis, int value);

// Makes a race name plural in place, within size bytes.
void pluralize_race_name(char* name, size_t size);
