/*
 * Fixed answers that touch nothing: both checks fail and releasing does nothing.
 */
#include "magic/effect_stand_ins.h"

bool has_essences_for(const object_entry&) { return false; }
bool spend_essences_for(const object_entry&) { return false; }
void release_wild_essences(object_entry*, int) {}
