/*
 * Holds the replaceable function pointers through which map code reaches other parts of the game,
 * along with wrappers that give a fixed answer while a pointer is unset. Object, skill and
 * targeting hooks start on real routines; the rest start null until something installs them.
 */
#include "world/map_services.h"

#include "world/look_target.h"

#include "objects/piles.h"
#include "player/skills.h"

namespace {

void notice_floor_objects(floor_notice_mode mode) {
    // The first argument chooses noticed or unnoticed, the second whether vault grids are
    // included. Any other mode value changes nothing.
    switch (mode) {
    case FLOOR_NOTICE_ALL: mark_floor_objects_noticed(true, true); break;
    case FLOOR_NOTICE_OUTSIDE_VAULTS: mark_floor_objects_noticed(true, false); break;
    case FLOOR_UNNOTICE_ALL: mark_floor_objects_noticed(false, true); break;
    }
}

int blend_skill(int skill, int low, int high) { return skill_blend(skill, low, high); }

}  // namespace

bool (*const default_pile_first_noticed)(int, int, int16_t*, uint8_t*) = pile_first_noticed;
void (*const default_pile_mark_noticed)(int, int) = notice_pile_at;
void (*const default_floor_objects_notice)(floor_notice_mode) = notice_floor_objects;
int (*const default_skill_blend)(int, int, int) = blend_skill;

// The defaults must stay defined above the hooks, because variables in one source file are
// initialised in order of definition.
bool (*pile_first_noticed_hook)(int, int, int16_t*, uint8_t*) = default_pile_first_noticed;
void (*pile_mark_noticed_hook)(int, int) = default_pile_mark_noticed;
void (*floor_objects_notice_hook)(floor_notice_mode) = default_floor_objects_notice;
int (*monster_list_size_hook)() = nullptr;
bool (*monster_view_hook)(int, map_monster_view*) = nullptr;
// Hooks without a wrapper below must be tested for null before a call.
bool (*visible_trap_look_hook)(int, int, uint8_t*, uint8_t*) = nullptr;
void (*hide_all_traps_hook)() = nullptr;
int (*effect_kind_at_grid_hook)(int, int) = nullptr;
bool (*projection_bolt_look_hook)(int, int, int, uint8_t*, uint8_t*) = nullptr;
bool (*interactive_targeting_hook)(int) = interactive_targeting;
int (*skill_blend_hook)(int, int, int) = default_skill_blend;
void (*refresh_status_item_hook)(int) = nullptr;

int map_monster_list_size() { return monster_list_size_hook ? monster_list_size_hook() : 0; }

bool map_monster(int index, map_monster_view* out) {
    *out = map_monster_view{};
    // Slot 0 is rejected, and an unset size hook gives size 0, which rejects every index.
    if (!monster_view_hook || index <= 0 || index >= map_monster_list_size()) return false;
    return monster_view_hook(index, out) && out->race > 0;
}

int map_skill_blend(int skill, int low, int high) {
    return skill_blend_hook ? skill_blend_hook(skill, low, high) : low;
}

void map_refresh_status_item(int kind) {
    if (refresh_status_item_hook) refresh_status_item_hook(kind);
}
