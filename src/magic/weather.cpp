#include "magic/weather.h"

// stand-in: the weather effects come later; nothing moves yet.
void weather_change(int, int, int) {}
