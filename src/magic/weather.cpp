#include "magic/weather.h"

// stand-in: the weather effects come later; nothing moves yet.
bool weather_change(int, int, int) { return false; }
