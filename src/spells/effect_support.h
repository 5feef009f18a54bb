#pragma once
// What the object effect routines share: their modes, the short description
// they hand back by value (the information text formats other names before
// it shows the description, so a shared buffer would not survive until
// then), and the amounts of their rows.

#include "core/format.h"
#include "core/random.h"

// Modes of the object effect routines.
constexpr int EFFECT_MODE_USE = 1;
constexpr int EFFECT_MODE_DESCRIBE = 2;

struct effect_description {
    char text[96] = "";
};

template <typename... A>
effect_description describe_effect(const char* fmt, const A&... a) {
    effect_description d;
    format_bounded(d.text, sizeof d.text, fmt, a...);
    return d;
}

// low + random_below(high - low + 1).
inline int roll_range(int low, int high) { return low + random_below(high - low + 1); }
