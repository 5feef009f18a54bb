// Temporary bodies until the play loop and the pack are merged.
#include "game/movement_shims.h"
#include "core/messages.h"
#include "objects/object_record.h"
#include "player/player_record.h"
#include "world/grids.h"
bool attack_monster_at(int, int) { return false; }
// The loss is not clamped, so hp_now can drop below zero, and only a negative result returns true.
// At 5 hit points a loss of 5 leaves 0 and returns false, while a loss of 6 leaves -1 and returns
// true.
bool damage_player(int amount, const char* message, const char*) {
    if (message) message_show(message);
    player->hp_now = static_cast<int16_t>(player->hp_now - amount);
    return player->hp_now < 0;
}
// A grid the player does not remember passes whatever it holds; a remembered one needs a passable
// or closed-door feature.
bool can_step_into(int y, int x) {
    return !(cave_info[y][x] & cave_flags.remembered) || (grid_feature_flags(y, x) & (TF_PASSABLE | TF_DOOR_CLOSED));
}
void use_up_pack_item(int slot) {
    if (--inventory[slot].quantity == 0) clear_object_entry(&inventory[slot]);
}
#include "game/pickup_shims.h"
bool pack_has_space_for(const object_entry&) { return player->pack_count < 23 - player->quiver_pack_slots; }
int quiver_load_of_item(const object_entry&, int count) { return count; }
int quiver_total_load() {
    int load = 0;
    for (int s = 37; s <= 46; s++) load += inventory[s].k_idx ? inventory[s].quantity : 0;
    return load;
}
// Rounds up to whole pack slots: a load of 0 takes none, 99 takes one and 100 takes two.
void recount_quiver_slots() { player->quiver_pack_slots = static_cast<int16_t>((quiver_total_load() + 98) / 99); }
// Stops at 0 but leaves the emptied entry in place; settle_pack_slot has to follow to clear it.
void adjust_pack_count(int slot, int change) {
    int q = inventory[slot].quantity + change;
    inventory[slot].quantity = static_cast<uint8_t>(q < 0 ? 0 : q);
}
void settle_pack_slot(int slot) {
    if (inventory[slot].quantity == 0) clear_object_entry(&inventory[slot]);
}
void tell_pack_item_state(int) {}
char slot_label(int slot) { return static_cast<char>('a' + (slot % 26)); }
bool (*item_filter_hook)(const object_entry& o) = nullptr;
bool prompt_for_item(int*, const char*, const char*, int) { return false; }
void show_floor_list(const int16_t*, int, bool, bool) {}
void pseudo_identify_object(object_entry*, int, int, int) {}
void run_pending_work_stages() {}
