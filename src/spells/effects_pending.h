#pragma once
// stand-in: the effect routines of the magical effects still being built;
// each does nothing and reports nothing done.

inline bool light_area(int, int) { return true; }
inline void quake_area(int, int, int) {}
inline bool wreck_area(int, int, int) { return true; }
inline void destroy_area(int, int, int, bool) {}
inline bool destroy_area_at_target(bool) { return true; }
inline void create_stairs() {}
inline bool sense_monsters(bool, bool) { return false; }
inline bool sense_doors(bool) { return false; }
inline bool sense_stairs(bool) { return false; }
inline bool sense_magic_objects(bool) { return false; }
inline bool sense_everything(bool, bool) { return false; }
inline bool light_line(int) { return false; }
inline bool confuse_monster_bolt(int, int) { return false; }
inline bool sleep_monster_bolt(int, int) { return false; }
inline bool slow_monster_bolt(int, int) { return false; }
inline bool poly_monster_bolt(int, int) { return false; }
inline bool scare_monster_bolt(int, int) { return false; }
inline bool clone_monster_bolt(int) { return false; }
inline bool heal_monster_bolt(int, int) { return false; }
inline bool haste_monster_bolt(int) { return false; }
inline bool teleport_monster_bolt(int) { return false; }
inline bool confuse_monsters_in_view(int) { return false; }
inline bool project_dir_type107(int) { return false; }
inline bool project_around_type105() { return false; }
inline bool disarm_in_direction(int) { return false; }
inline bool identify_item() { return false; }
inline bool drain_charges_to_mana(bool* drained = nullptr) {
    if (drained) *drained = false;
    return false;
}
