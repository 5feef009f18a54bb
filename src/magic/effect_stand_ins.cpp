#include "magic/effect_stand_ins.h"

void empower_monsters() {}
void staff_backfire(bool, int) {}

bool has_essences_for(const object_entry&) { return false; }
bool spend_essences_for(const object_entry&) { return false; }
void release_wild_essences(object_entry*, int) {}
