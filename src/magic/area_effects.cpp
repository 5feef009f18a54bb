#include "magic/area_effects.h"

// stand-in: the bodies follow; nothing changes yet.
void darken_room(int, int) {}
bool darken_area(int, int) { return true; }
int drain_area_light(int, int, int, int, char* text, int text_size, bool) {
    if (text && text_size > 0) text[0] = '\0';
    return 0;
}
bool project_around_at_type106(int, int) { return false; }
