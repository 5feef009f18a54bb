#include "objects/piles.h"

// stand-in: bodies follow; the declarations are settled.

int16_t* (*monster_chain_head_hook)(int monster) = nullptr;
int16_t* (*trap_chain_head_hook)(int trap) = nullptr;

int16_t* object_chain_head(const object_entry&) { return nullptr; }
object_entry* grid_pile_top(int, int) { return nullptr; }
object_entry* pile_next(const object_entry*) { return nullptr; }
bool objects_stackable(const object_entry&, const object_entry&) { return false; }
void merge_into_stack(object_entry*, const object_entry*) {}
void unlink_object(int) {}
void remove_object_by_index(int) {}
void clear_grid_pile(int, int) {}
void remove_all_objects() {}
int16_t grab_object_slot() { return 0; }
int16_t obtain_object_slot() { return 0; }
void squeeze_object_list(int) {}
int16_t pile_object_at_grid(int, int, const object_entry*) { return 0; }
int16_t kind_index_of(int, int) { return 0; }
const object_entry* first_noticed_object_at(int, int) { return nullptr; }
void notice_pile_at(int, int) {}
void mark_floor_objects_noticed(bool) {}
bool grid_holds_artifact(int, int) { return false; }
