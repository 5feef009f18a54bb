#include "magic/effect_stand_ins.h"

void empower_monsters() {}
void staff_backfire(bool, int) {}
