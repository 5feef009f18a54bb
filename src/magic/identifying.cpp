/*
 * Identifies objects and tells the player where they are. The two prompts filter the choice, turn
 * the chosen slot into an object, mark it and its kind as known, ask for refreshes and name its
 * place; full identification also marks every property known and shows the object.
 * identify_all_carried does the marking for the whole inventory without a prompt or message.
 */
#include "magic/identifying.h"

#include "ui/messages.h"
#include "core/sound_delay.h"
#include "objects/object_commands.h"
#include "magic/item_testers.h"
#include "objects/item_prompt.h"
#include "objects/object_lists.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "player/pending_updates.h"
#include "state/player_record.h"

namespace {

constexpr int NAME_SIZE = 160;
constexpr int ALL_PLACES = ITEM_FROM_EQUIP | ITEM_FROM_PACK | ITEM_FROM_FLOOR;

void recognise_and_identify(object_entry* o) {
    set_kind_recognised(o);
    set_object_identified(o);
}

}  // namespace

void raise_object_knowledge_updates() {
    // Added with |= so that requests already waiting are kept; this only marks the work, which is
    // done when pending updates are processed.
    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_update |= pending_update.bonuses;
    player->pending_window |= pending_window.inventory | pending_window.equipment | pending_window.character |
                              pending_window.equipment_attributes;
}

void tell_object_location(const object_entry& o, int slot) {
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, &o, 1, 3);
    // Slots from weapon to feet are worn, other slots from 0 up are in the pack, and negative ones
    // lie on the floor.
    if (slot >= inventory_slot.weapon && slot <= inventory_slot.feet) {
        message_printf("%^s: %s (%c).", describe_slot_use(slot), name, slot_label(slot));
    } else if (slot >= 0) {
        message_printf("In your pack: %s (%c).", name, slot_label(slot));
    } else {
        message_printf("On the ground: %s.", name);
    }
}

bool identify_item() {
    // A filter the caller has already set is kept, so the choice can be narrowed beforehand.
    if (!item_filter_hook) item_filter_hook = item_tester_unknown;
    int slot = 0;
    if (!prompt_for_item(&slot, "Identify which item?", "You have nothing to identify.", ALL_PLACES)) return false;
    object_entry* o = object_at_slot(slot);
    if (!o) return false;
    recognise_and_identify(o);
    // Priced after identifying, so the sound fits what was revealed: an artifact or ego with a
    // price gets its own, an unpriced object with a light curse the bad one, and others none.
    const int32_t shown = object_shown_price(*o);
    if (shown != 0 && o->artifact_idx)
        play_sound(msg_identify_art);
    else if (shown != 0 && o->ego_idx)
        play_sound(msg_identify_ego);
    else if (shown == 0 && (o->flags3 & object_flags3.LIGHT_CURSE))
        play_sound(msg_identify_bad);
    raise_object_knowledge_updates();
    tell_object_location(*o, slot);
    return true;
}

bool reveal_all_item_properties() {
    item_filter_hook = item_tester_not_fully_known;
    int slot = 0;
    if (!prompt_for_item(&slot, "Fully identify which item?", "You have nothing to fully identify.", ALL_PLACES))
        return false;
    object_entry* o = object_at_slot(slot);
    if (!o) return false;
    recognise_and_identify(o);
    set_object_fully_known(o);
    if (object_kind_of(*o)) object_kind_list[o->k_idx].memory |= object_memory.effect_known;
    raise_object_knowledge_updates();
    // Done at once, so that pending changes are settled before the object is described and
    // examined.
    process_pending_updates();
    tell_object_location(*o, slot);
    examine_object(o, true);
    return true;
}

void identify_all_carried() {
    // Slots with k_idx 0 are empty and skipped; the refreshes are asked for once, after the loop.
    for (object_entry& o : inventory)
        if (o.k_idx) recognise_and_identify(&o);
    raise_object_knowledge_updates();
}
