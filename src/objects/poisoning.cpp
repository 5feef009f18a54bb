/*
 * Turns part of a missile stack into poisoned missiles at the cost of mushrooms or potions. The
 * command picks both items through filtered prompts, asks for a number when one poison item cannot
 * coat the whole stack, and builds the result as a separate object. Slots from 0 up are carried
 * items and negative ones floor items; the small helpers hide that difference.
 */
#include "objects/poisoning.h"

#include <algorithm>

#include "core/format.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"

namespace {

constexpr uint8_t POISONED_EGO = 132;
constexpr uint8_t POISONED_PRICE_PERCENT = 20;
constexpr uint8_t POISON_POTION_SVAL = 6;

// Flags that ammunition may carry and still count as plain; any flag outside these two masks rules
// the missile out.
constexpr uint32_t HARMLESS_FLAGS1 =
    object_flags1.THROWING | object_flags1.TWO_HANDED_REQ | object_flags1.TWO_HANDED_DES;
constexpr uint32_t HARMLESS_FLAGS2 = ARTIFACT_IGNORE_FLAGS;

// Settles the emptied stacks of two slots; a pack slot closes its gap, so the
// higher one goes first and the lower one has not moved yet.
void settle_both(int a, int b) {
    if (a >= 0 && b >= 0 && a < b) std::swap(a, b);
    for (int slot : {a, b}) {
        if (slot >= 0) settle_pack_slot(slot);
        else settle_floor_item(-slot);
    }
}

void lower_count(int slot, int count) {
    if (slot >= 0) adjust_pack_count(slot, -count);
    else adjust_floor_count(-slot, -count);
}

void tell_state(int slot) {
    if (slot >= 0) tell_pack_item_state(slot);
    else tell_floor_item_state(-slot);
}

}  // namespace

bool can_poison_missile(const object_entry& o)
{
    if (!tval_is_ammo(o.tval) || !object_is_known(o) || o.artifact_idx || o.ego_idx) return false;
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(o, &f1, &f2, &f3);
    return !(f1 & ~HARMLESS_FLAGS1) && !(f2 & ~HARMLESS_FLAGS2);
}

bool is_poison_source(const object_entry& o)
{
    const object_kind* k = object_kind_of(o);
    if (!k || !(k->memory & object_memory.aware)) return false;
    if (o.tval == tval.food) return o.sval >= 6 && o.sval <= 9;
    return o.tval == tval.potion && o.sval == POISON_POTION_SVAL;
}

int missiles_per_poison(const object_entry& poison, int n)
{
    int m = 1;
    if (poison.tval == tval.food) {
        switch (poison.sval) {
        // The divisions round up: with n = 5, sval 6 gives 7 / 3 = 2 missiles, sval 8 gives 2 and
        // sval 9 gives 3.
        case 6: m = (n + 2) / 3; break;
        case 7: m = n; break;
        case 8: m = (n + 3) / 4; break;
        case 9: m = (n + 1) / 2; break;
        default: break;
        }
    } else if (poison.tval == tval.potion && poison.sval == POISON_POTION_SVAL) {
        m = (n + 4) / 5;
    }
    // An n of 0 would give 0 here, and the caller divides by this result.
    return std::max(m, 1);
}

bool poison_missiles_command(int n)
{
    int poison_slot = 0, missile_slot = 0;
    item_filter_hook = is_poison_source;
    if (!prompt_for_item(&poison_slot, "Use what to poison with?", "You have nothing that will poison missiles.",
                         ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return false;
    // Missiles live in the quiver as often as in the pack.
    item_filter_hook = can_poison_missile;
    if (!prompt_for_item(&missile_slot, "Poison which missiles?", "You have no missiles to poison.",
                         ITEM_FROM_EQUIP | ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return false;
    const object_entry* poison = object_at_slot(poison_slot);
    const object_entry* missiles = object_at_slot(missile_slot);
    if (!poison || !missiles) return false;

    const int m = missiles_per_poison(*poison, n);
    const int q = missiles->quantity;
    int d = q, used = 1;
    if (m < q) {
        char question[64];
        format_bounded(question, sizeof question, "Poison how many missiles (out of %d)?", q);
        d = prompt_for_quantity(question, 0, std::min(m * poison->quantity, q));
        if (d <= 0) return false;
        // Rounds up, as a part-used item is spent: with m = 2 and d = 5, 6 / 2 = 3 items go.
        used = (d + m - 1) / m;
    }

    // Copied before the counts drop, because the pointer leads to the stack that is about to
    // shrink or vanish. Pile link, holder and grid are cleared since the copy lies nowhere yet.
    object_entry coated = *missiles;
    coated.quantity = static_cast<uint8_t>(d);
    coated.next_in_pile = 0;
    coated.holder = 0;
    coated.grid_y = coated.grid_x = 0;
    set_object_identified(&coated);
    coated.ego_idx = POISONED_EGO;
    coated.price_percent = POISONED_PRICE_PERCENT;
    message_show("You poison some missiles.");

    // Both counts drop and are reported while the slot numbers still hold; only settling may shift
    // slots, and the new missiles come after that.
    lower_count(missile_slot, d);
    lower_count(poison_slot, used);
    tell_state(missile_slot);
    tell_state(poison_slot);
    settle_both(missile_slot, poison_slot);
    hand_object_to_player(&coated);
    return true;
}
