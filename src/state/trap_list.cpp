/*
 * Clears the slots below trap_list_size before zeroing that bound and both counts.
 */
#include "state/trap_list.h"

void wipe_trap_list() {
    if (trap_list) {
        for (int i = 0; i < trap_list_size; i++) trap_list[i] = trap_record{};
    }
    trap_list_size = 0;
    glyph_count = 0;
    monster_trap_count = 0;
}
