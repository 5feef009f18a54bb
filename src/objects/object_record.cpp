/*
 * Owns the global object list and the inventory array, and looks up inventory inscriptions.
 * Allocation and release both reset the list's size and count, and they set and clear the hook
 * through which grids ask about artifacts. The list pointer is null before allocation and after
 * release.
 */
#include "objects/object_record.h"

#include <cstring>

#include "core/quarks.h"
#include "core/strings.h"
#include "state/limits.h"
#include "objects/piles.h"
#include "state/grids.h"

static_assert(sizeof(tval_values) == 43);
static_assert(object_flags3.LIT == 1u << 12 && object_flags3.HIDDEN_CURSE == 1u << 28);
static_assert(object_flags2.SANCTUARY == 1u << 20);

const std::array<const char*, OBJECT_FEELING_COUNT> object_feeling_names = {
    "",         "terrible", "worthless", "cursed",  "broken",  "average",          "good",
    "excellent", "special", "uncursed",  "indestructible", "blessed", "blessed!", "cursed!",
    "unknown",  "unknown (sensed)", "cursed",
};

// An empty list has size 1 and count 0, the values that allocating and freeing restore.
object_entry* object_list = nullptr;
int16_t object_list_size = 1;
int16_t object_count = 0;
std::array<object_entry, INVENTORY_SIZE> inventory{};
uint32_t flavor_seed = 0;

const char* inventory_inscription(int slot) {
    if (slot < 0 || slot >= INVENTORY_SIZE) return nullptr;
    const object_entry& o = inventory[static_cast<size_t>(slot)];
    if (o.k_idx == 0 || o.inscription == 0) return nullptr;
    return quark_text(o.inscription);
}

void allocate_object_list() {
    free_object_list();
    // A limit of 0 still gets one slot, so the list is never allocated with zero bytes.
    const size_t slots = size_limits.objects ? size_limits.objects : 1;
    object_list = static_cast<object_entry*>(memory_alloc(slots * sizeof(object_entry)));
    std::memset(static_cast<void*>(object_list), 0, slots * sizeof(object_entry));
    object_list_size = 1;
    object_count = 0;
    // Grids holding an artifact are not cleared by terrain changes.
    grid_pile_has_artifact_hook = grid_holds_artifact;
}

void free_object_list() {
    // Cleared only while it is still this module's function, so another hook stays in place.
    if (grid_pile_has_artifact_hook == grid_holds_artifact) grid_pile_has_artifact_hook = nullptr;
    if (object_list) memory_free(object_list);
    object_list = nullptr;
    object_list_size = 1;
    object_count = 0;
}
