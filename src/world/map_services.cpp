#include "world/map_services.h"

bool (*pile_first_noticed_hook)(int, int, int16_t*, uint8_t*) = nullptr;
void (*pile_mark_noticed_hook)(int, int) = nullptr;
void (*floor_objects_notice_hook)(floor_notice_mode) = nullptr;
int (*monster_list_size_hook)() = nullptr;
bool (*monster_view_hook)(int, map_monster_view*) = nullptr;
bool (*visible_trap_look_hook)(int, int, uint8_t*, uint8_t*) = nullptr;
void (*hide_all_traps_hook)() = nullptr;
int (*effect_kind_at_grid_hook)(int, int) = nullptr;
bool (*projection_bolt_look_hook)(int, int, int, uint8_t*, uint8_t*) = nullptr;
bool (*interactive_targeting_hook)(int) = nullptr;
int (*skill_blend_hook)(int, int, int) = nullptr;
void (*refresh_status_item_hook)(int) = nullptr;

int map_monster_list_size() { return monster_list_size_hook ? monster_list_size_hook() : 0; }

bool map_monster(int index, map_monster_view* out) {
    *out = map_monster_view{};
    if (!monster_view_hook || index <= 0 || index >= map_monster_list_size()) return false;
    return monster_view_hook(index, out) && out->race > 0;
}

int map_skill_blend(int skill, int low, int high) {
    return skill_blend_hook ? skill_blend_hook(skill, low, high) : low;
}

void map_refresh_status_item(int kind) {
    if (refresh_status_item_hook) refresh_status_item_hook(kind);
}
