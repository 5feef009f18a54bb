#pragma once
// The monster list as the map, targeting and sense code read it.

struct map_monster_view;

// monster_list_size.
int monster_list_size_for_map();
// A read-only view of one slot; false for slot 0, a free slot or one past the list.
bool monster_view_for_map(int index, map_monster_view* out);
// Points the map code's two monster hooks at the functions above (start-up).
void install_monster_map_hooks();
void remove_monster_map_hooks();
