#include "objects/pack.h"

#include "player/player_record.h"

int put_into_pack(const object_entry* o)
{
    // stand-in: the first empty pack slot, without merging or ordering; the
    // pack module replaces it.
    if (!o || o->k_idx == 0) return -1;
    for (int slot = inventory_slot.pack_first; slot <= inventory_slot.pack_last; slot++) {
        if (inventory[slot].k_idx != 0) continue;
        copy_object_entry(&inventory[slot], o);
        player->carried_weight = static_cast<int16_t>(player->carried_weight + o->weight * o->quantity);
        player->pack_count++;
        player->pending_update |= pending_update.bonuses;
        player->pending_window |= pending_window.inventory;
        return slot;
    }
    return -1;
}
