/*
 * Lets the map code read the monster list through two hooks, copying single fields out of a slot
 * so that the caller does not hold the record itself.
 */
#include "monsters/map_view.h"

#include "monsters/monster_list.h"
#include "world/map_services.h"

int monster_list_size_for_map() { return monster_list ? monster_list_size : 0; }

bool monster_view_for_map(int index, map_monster_view* out) {
    const dungeon_monster* m = monster_at_slot(index);
    if (!m || !out) return false;
    out->race = m->race;
    out->y = m->y;
    out->x = m->x;
    out->visibility = m->visibility;
    out->distance = m->distance;
    out->disguised = (m->status & monster_status.disguised) != 0;
    out->mode = m->mode;
    return true;
}

void install_monster_map_hooks() {
    monster_list_size_hook = monster_list_size_for_map;
    monster_view_hook = monster_view_for_map;
}

void remove_monster_map_hooks() {
    // A hook is cleared only while it still points here, so one installed by other code since then
    // survives.
    if (monster_list_size_hook == monster_list_size_for_map) monster_list_size_hook = nullptr;
    if (monster_view_hook == monster_view_for_map) monster_view_hook = nullptr;
}
