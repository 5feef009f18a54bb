#include "magic/effect_stand_ins.h"

void maybe_learn_object(object_entry*) {}

const char* device_object_effect(int, object_entry*, bool* identified, bool* used, bool) {
    if (identified) *identified = false;
    if (used) *used = false;
    return "";
}

void empower_monsters() {}
void staff_backfire(bool, int) {}
