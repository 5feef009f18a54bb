#pragma once
// What the map code needs from objects, monsters, traps, lingering effects,
// the target mode, skills and the status rows, reached through narrow hooks
// so that tests can put doubles in. Every hook left unset means "nothing
// there"; the object and skill hooks start on the real routines, the monster
// hooks are installed with the monster list.

#include <cstdint>

// The first noticed object of the grid's pile: its kind and noticed value.
// False when the pile holds no noticed object.
extern bool (*pile_first_noticed_hook)(int y, int x, int16_t* kind, uint8_t* noticed);
// Marks every object of the grid's pile noticed, except essences.
extern void (*pile_mark_noticed_hook)(int y, int x);
// Every object lying on the floor: mode FLOOR_NOTICE_ALL
// marks it noticed (not essences), FLOOR_NOTICE_OUTSIDE_VAULTS the same except
// on vault grids, FLOOR_UNNOTICE_ALL marks it unnoticed.
enum floor_notice_mode : uint8_t {
    FLOOR_NOTICE_ALL = 0,
    FLOOR_NOTICE_OUTSIDE_VAULTS = 1,
    FLOOR_UNNOTICE_ALL = 2,
};
extern void (*floor_objects_notice_hook)(floor_notice_mode mode);
// The real routines the object and skill hooks start on (tests restore them).
extern bool (*const default_pile_first_noticed)(int, int, int16_t*, uint8_t*);
extern void (*const default_pile_mark_noticed)(int, int);
extern void (*const default_floor_objects_notice)(floor_notice_mode);
extern int (*const default_skill_blend)(int, int, int);

// One monster slot as the map code sees it.
struct map_monster_view {
    int16_t race = 0;        // 0: the slot is empty
    uint8_t y = 0;
    uint8_t x = 0;
    uint8_t visibility = 0;  // 0 not perceived, 1 sensed, 2 fully visible
    uint8_t distance = 0;    // grid_distance to the player, as the monster code keeps it
    bool disguised = false;
    uint8_t mode = 0;        // behaviour mode; 25 is afraid
};
constexpr uint8_t MONSTER_MODE_AFRAID = 25;
// The monster list's size (slots 1 .. size - 1 are used) and a read-only
// view of one slot (false for an empty or unknown slot); the monster list
// installs both when it is allocated.
extern int (*monster_list_size_hook)();
extern bool (*monster_view_hook)(int index, map_monster_view* out);
// The two through their hooks; 0 and false while unset.
int map_monster_list_size();
bool map_monster(int index, map_monster_view* out);

// Traps, installed with the trap list. The look of a visible trap on the
// grid (false: none).
extern bool (*visible_trap_look_hook)(int y, int x, uint8_t* attr, uint8_t* chr);
// Clears the visible bit of every trap of the level.
extern void (*hide_all_traps_hook)();

// Lingering effects, installed at start-up: the projection kind of the grid's
// effect (not positive: none) and a projection kind's bolt look on a grid.
extern int (*effect_kind_at_grid_hook)(int y, int x);
extern bool (*projection_bolt_look_hook)(int kind, int y, int x, uint8_t* attr, uint8_t* chr);

// The interactive target mode; true when a target was chosen. It starts on
// interactive_targeting; unset, it behaves as a target mode the player cancelled.
extern bool (*interactive_targeting_hook)(int mode);

// skill_blend(skill, low, high); unset gives low.
extern int (*skill_blend_hook)(int skill, int low, int high);
int map_skill_blend(int skill, int low, int high);

// Status rows: refreshes one status item kind (8 "Regeneration", 10 "Active
// Target"); start-up points it at refresh_status_item. Unset does nothing.
extern void (*refresh_status_item_hook)(int kind);
void map_refresh_status_item(int kind);
constexpr int STATUS_ITEM_REGENERATION = 8;
constexpr int STATUS_ITEM_ACTIVE_TARGET = 10;
