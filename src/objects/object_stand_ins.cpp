/*
 * Supplies an essence_pouch_menu that ignores its argument and does nothing.
 */
#include "objects/object_stand_ins.h"

#include <cstring>

#include "core/strings.h"
#include "data/object_data.h"
#include "player/player_record.h"

void essence_pouch_menu(int) {}

