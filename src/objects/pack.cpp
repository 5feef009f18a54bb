/*
 * Keeps the player's carried objects and the counters that depend on them in step. The shared
 * inventory array holds the pack first, then an overflow slot, then the worn slots, with the
 * quiver at 37 to 46. New objects enter through put_into_pack, which joins a like stack or takes
 * an empty slot and then sorts the pack; what does not fit is placed on the player's grid. Removal
 * goes in stages: a count is lowered first, the result is told, and an emptied entry is settled
 * last. Callers see the outcome through slot numbers, while the pending_ flags on the player mark
 * what has to be recalculated or redrawn.
 */
#include "objects/pack.h"

#include <algorithm>
#include <cstring>

#include "ui/messages.h"
#include "core/quarks.h"
#include "core/strings.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/item_prompt.h"
#include "objects/item_sets.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "magic/object_senses.h"
#include "objects/piles.h"
#include "state/stores.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "objects/object_record.h"

namespace {

constexpr int NAME_SIZE = 256;

bool live(const object_entry& o) { return o.k_idx != 0; }

bool has_throwing(const object_entry& o)
{
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    gather_object_flags(OBJECT_FLAGS_ALL, o, &f1, &f2, &f3);
    return (f1 & object_flags1.THROWING) != 0;
}

bool kind_aware(const object_entry& o)
{
    const object_kind* k = object_kind_of(o);
    return k && (k->memory & object_memory.aware);
}

bool is_quiver_slot(int slot) { return slot >= inventory_slot.quiver_first && slot <= inventory_slot.quiver_last; }
bool is_carried_slot(int slot) { return slot >= 0 && slot < INVENTORY_SIZE; }

// Each slot's worth of quiver load takes one slot away from the pack. A load of 100 fills two
// slots, so 23 - 2 = 21 remain. The clamp keeps an overloaded quiver from giving a negative count.
int usable_pack_slots()
{
    return std::clamp(PACK_SLOT_COUNT - static_cast<int>(player->quiver_pack_slots), 0, PACK_SLOT_COUNT);
}

// The realm's own book type, 0 without a realm.
int realm_book_tval()
{
    // Relies on the four book types being numbered consecutively from magic_book: realm 3 gives
    // magic_book + 2. The 0 result makes the sorting skip its book rule.
    return player->realm >= 1 && player->realm <= 4 ? tval.magic_book + player->realm - 1 : 0;
}

void name_of(char* buffer, const object_entry& o, int article, int detail)
{
    format_object_name(buffer, NAME_SIZE, &o, article, detail);
}

// Gives null for index 0, for an index outside the part of the list in use and for an empty entry,
// so the floor routines need only a null test.
object_entry* floor_object(int index)
{
    if (!object_list || index <= 0 || index >= object_list_size) return nullptr;
    object_entry* o = &object_list[index];
    return live(*o) ? o : nullptr;
}

// Closes the gap at slot; a followed slot above it moves down with its object.
void shift_pack_down_from(int slot)
{
    // Copies run upward from the gap, so each entry is read before it is overwritten. The overflow
    // slot is cleared afterwards because its old content now also stands one slot lower.
    // pack_count is left to the caller.
    for (int i = slot; i < inventory_slot.overflow; i++) inventory[i] = inventory[i + 1];
    clear_object_entry(&inventory[inventory_slot.overflow]);
    // The object at the closed slot is gone, so nothing is followed any more. With slot 5 closed,
    // a followed slot 8 becomes 7 and a followed slot 3 stays.
    if (tracked_pack_slot == slot) {
        tracked_pack_slot = -1;
    } else if (tracked_pack_slot > slot && tracked_pack_slot <= inventory_slot.overflow) {
        tracked_pack_slot--;
    }
}

// The order within the quiver.
bool quiver_sorts_before(const object_entry& a, const object_entry& b)
{
    // Ammunition for the launcher in use comes before everything else; with no ammunition type set
    // the rule is skipped. After that come higher tval, kinds the player is aware of, lower sval,
    // known objects and higher shown price. Equal objects give false both ways, so tidy_quiver
    // does not keep swapping them.
    const int ammo = player->launcher_ammo_tval;
    if (ammo) {
        if (a.tval == ammo && b.tval != ammo) return true;
        if (a.tval != ammo && b.tval == ammo) return false;
    }
    if (a.tval != b.tval) return a.tval > b.tval;
    const bool aa = kind_aware(a), ba = kind_aware(b);
    if (aa != ba) return aa;
    if (a.sval != b.sval) return a.sval < b.sval;
    const bool ak = object_is_known(a), bk = object_is_known(b);
    if (ak != bk) return ak;
    return object_shown_price(a) > object_shown_price(b);
}

}  // namespace

int tracked_pack_slot = -1;

void recompute_carried_weight()
{
    // Summed in 32 bits, since the total may pass the 16-bit field before the clamp. An entry
    // whose count is already 0 adds nothing, so the result is the same before and after it is
    // cleared.
    int32_t total = 0;
    for (const object_entry& o : inventory) {
        if (live(o)) total += static_cast<int32_t>(o.weight) * o.quantity;
    }
    player->carried_weight = static_cast<int16_t>(std::clamp<int32_t>(total, 0, 32767));
}

int wield_slot_of(const object_entry& o)
{
    // The tests run in order, so a throwing weapon is sent to the quiver before the plain weapon
    // slot is considered. For quiver objects quiver_first only stands for the quiver as a whole;
    // tidy_quiver works out the actual slot.
    if (!live(o)) return -1;
    const int t = o.tval;
    if (tval_is_weapon(t)) return has_throwing(o) ? inventory_slot.quiver_first : inventory_slot.weapon;
    if (tval_is_ammo(t)) return inventory_slot.quiver_first;
    if (tval_is_launcher(t)) return inventory_slot.bow;
    if (t == tval.boots) return inventory_slot.feet;
    if (t == tval.gloves) return inventory_slot.hands;
    if (t == tval.helm || t == tval.crown) return inventory_slot.head;
    if (t == tval.shield) return inventory_slot.arm;
    if (t == tval.cloak) return inventory_slot.cloak;
    if (t >= tval.soft_armor && t <= tval.dragon_armor) return inventory_slot.body;
    if (t == tval.light) return inventory_slot.light;
    if (t == tval.amulet) return inventory_slot.neck;
    // The right hand is filled first. Once it is taken the answer is the left hand, even if that
    // holds a ring too, so a caller must expect an occupied slot.
    if (t == tval.ring) return live(inventory[inventory_slot.right_ring]) ? inventory_slot.left_ring : inventory_slot.right_ring;
    return -1;
}

int quiver_load_of_item(const object_entry& o, int count)
{
    // Three throwing weapons count as 15, three pieces of ammunition as 3. Ammunition is tested
    // first, so it counts singly even if it carries the throwing flag.
    if (!tval_is_ammo(o.tval) && has_throwing(o)) return THROWING_QUIVER_LOAD * count;
    return count;
}

int quiver_total_load()
{
    int total = 0;
    for (int s = inventory_slot.quiver_first; s <= inventory_slot.quiver_last; s++) {
        if (live(inventory[s])) total += quiver_load_of_item(inventory[s], inventory[s].quantity);
    }
    return total;
}

void recount_quiver_slots()
{
    // Rounds up, so a partly used slot counts as a whole one: load 0 gives 0, 1 and 99 give 1, 100
    // gives 2. It must run after a change to the quiver, because usable_pack_slots reads the
    // stored value.
    player->quiver_pack_slots = static_cast<int16_t>((quiver_total_load() + QUIVER_LOAD_PER_SLOT - 1) / QUIVER_LOAD_PER_SLOT);
}

int quiver_tag_digit(int slot, int* index)
{
    if (!is_carried_slot(slot) || !live(inventory[slot]) || inventory[slot].inscription == 0) return 0;
    const char* s = quark_text(inventory[slot].inscription);
    // Digit 1 names the first quiver slot and 0 the tenth, so "@1" gives 0, "@9" gives 8 and "@0"
    // gives 9.
    auto digit_index = [](char c) { return c == '0' ? 9 : c - '1'; };
    // Goes on to the next "@" when one has no digit in either place: in "@x @2" the first is
    // passed over and the second gives 1. The first match wins.
    for (const char* p = std::strchr(s, '@'); p; p = std::strchr(p + 1, '@')) {
        if (p[1] >= '0' && p[1] <= '9') {
            if (index) *index = digit_index(p[1]);
            return 1;
        }
        // The test of p[1] comes first so that p[2] is not read beyond the end of the text. "@f3"
        // gives 2.
        if (p[1] != '\0' && p[2] >= '0' && p[2] <= '9') {
            if (index) *index = digit_index(p[2]);
            return 1;
        }
    }
    return 0;
}

bool pack_has_space_for(const object_entry& o)
{
    const int limit = usable_pack_slots();
    if (limit <= 0) return false;
    // Below the limit there is an empty slot to use. At the limit the object still fits if a stack
    // within the usable slots can absorb it, as that takes no new slot.
    if (player->pack_count < limit) return true;
    for (int s = 0; s < limit; s++) {
        if (live(inventory[s]) && objects_stackable(inventory[s], o)) return true;
    }
    return false;
}

int put_into_pack(const object_entry* o)
{
    // Merging is tried before an empty slot is looked for, so a full pack can still take more of
    // what it holds. A merge leaves pack_count alone, because no slot is newly used.
    if (!o || !live(*o)) return -1;
    for (int s = 0; s <= inventory_slot.pack_last; s++) {
        if (live(inventory[s]) && objects_stackable(inventory[s], *o)) {
            merge_into_stack(&inventory[s], o);
            recompute_carried_weight();
            player->pending_update |= pending_update.bonuses;
            player->pending_window |= pending_window.inventory;
            return s;
        }
    }
    // Looser than pack_has_space_for: the quiver's share is not considered, and a pack of exactly
    // 23 may still take one object into the overflow slot. Callers that must respect the usable
    // slots ask pack_has_space_for first, as hand_object_to_player does.
    if (player->pack_count > PACK_SLOT_COUNT) return -1;
    int slot = -1;
    for (int s = 0; s <= inventory_slot.overflow; s++) {
        if (!live(inventory[s])) {
            slot = s;
            break;
        }
    }
    if (slot < 0) return -1;
    copy_object_entry(&inventory[slot], o);
    object_entry& n = inventory[slot];
    // These fields tie an object to a grid, a pile or a holder. The copy may bring old values from
    // the floor, and a carried object belongs to no chain, so they are reset.
    n.grid_y = 0;
    n.grid_x = 0;
    n.noticed = 0;
    n.next_in_pile = 0;
    n.holder = 0;
    player->pack_count++;
    recompute_carried_weight();
    player->pending_update |= pending_update.bonuses;
    // Sorting may move the new object at once, so the slot is passed in as the tracked entry and
    // the returned slot is the one to report. Using the old number afterwards could name a
    // different object.
    slot = order_object_list(slot, -1, false);
    player->pending_window |= pending_window.inventory;
    return slot;
}

void hand_object_to_player(const object_entry* o)
{
    if (!o || !live(*o)) return;
    // The name is taken from the slot after the object went in, so it covers the whole stack: 3
    // added to 5 is reported as 8. If the space test or put_into_pack refuses, the object is
    // dropped at the player's grid.
    if (pack_has_space_for(*o)) {
        const int slot = put_into_pack(o);
        if (slot >= 0) {
            char name[NAME_SIZE];
            name_of(name, inventory[slot], 1, 3);
            message_printf("You have %s (%c).", name, slot_label(slot));
            pseudo_identify_object(&inventory[slot], -3, 0, 0);
            return;
        }
    }
    place_dropped_object(o, 0, player->pos_y, player->pos_x, drop_flags.prefer_landing);
}

void hand_new_object_of_type(int type, int depth, bool to_pack)
{
    const int16_t saved_depth = object_depth;
    const uint8_t saved_type = required_object_type;
    // The generator takes its depth and wanted type from these globals, so they are set just
    // around the call. They are put back before the failure test, or a failed attempt would leave
    // later generation restricted to this type.
    object_depth = static_cast<int16_t>(std::max(depth, 1));
    required_object_type = static_cast<uint8_t>(type);
    object_entry o{};
    const int made = create_object_for_depth(&o, false, false, true);
    object_depth = saved_depth;
    required_object_type = saved_type;
    if (!made) return;
    // One object, never a stack: an empty bottle left by one potion is one bottle.
    o.quantity = 1;
    if (to_pack) {
        hand_object_to_player(&o);
    } else {
        place_dropped_object(&o, 0, player->pos_y, player->pos_x, drop_flags.prefer_landing);
    }
}

void collect_stolen_object(const object_entry* o)
{
    if (!o || !live(*o)) return;
    char name[NAME_SIZE];
    // Gold takes no slot: its amount, held in pval1, is added straight to the purse.
    if (o->tval == tval.gold) {
        const int amount = o->pval1;
        if (o->sval > 15) {
            name_of(name, *o, 1, 3);
            message_printf("You purloin %s worth %d gold!", name, amount);
        } else if (amount < 5 * player->dungeon_level) {
            message_printf("You pilfer %d gold.", amount);
        } else {
            message_printf("You steal %d gold.", amount);
        }
        player->gold += amount;
        player->pending_redraw |= pending_redraw.gold;
        player->pending_window |= pending_window.character | pending_window.equipment_attributes;
        return;
    }
    // The weight of the whole stack counts, not that of one item. Past the limit drawn from the
    // burglary skill the haul lands on the floor even when the pack has room.
    const int32_t weight = static_cast<int32_t>(o->weight) * o->quantity;
    if (weight <= skill_blend(SKILL_BURGLARY, 50, 400) && pack_has_space_for(*o)) {
        const int slot = put_into_pack(o);
        if (slot >= 0) {
            name_of(name, inventory[slot], 1, 3);
            message_printf("You burgle %s (%c)%c", name, slot_label(slot), o->tval == tval.chest ? '!' : '.');
            pseudo_identify_object(&inventory[slot], -3, 0, 0);
            return;
        }
    }
    name_of(name, *o, 1, 3);
    place_dropped_object(o, 0, player->pos_y, player->pos_x, drop_flags.prefer_landing);
    message_printf("You snatch away %s (on the floor).", name);
}

bool object_sorts_before(const object_entry& a, const object_entry& b, int store)
{
    // An empty b loses to anything, so an object being inserted settles in the first gap before
    // it. When both are empty the answer is true, which is why order_list_of skips empty entries
    // before asking.
    if (!live(b)) return true;
    if (!live(a)) return false;
    const int book = realm_book_tval();
    if (book) {
        if (a.tval == book && b.tval != book) return true;
        if (a.tval != book && b.tval == book) return false;
    }
    // This grouping applies only to stores, never to the pack, and only when both objects are
    // known. Artifacts come first, then ego items, ahead of the object type.
    if (store >= 0 && store != 7 && object_is_known(a) && object_is_known(b)) {
        const bool aa = a.artifact_idx != 0, ba = b.artifact_idx != 0;
        if (aa != ba) return aa;
        const bool ae = a.ego_idx != 0, be = b.ego_idx != 0;
        if (ae != be) return ae;
    }
    if (a.tval != b.tval) return a.tval > b.tval;
    // Within one type, kinds the player is aware of come first. Two unaware kinds give false both
    // ways and keep their order, so sorting does not hint at what they are.
    const bool aw = kind_aware(a), bw = kind_aware(b);
    if (!aw) return false;
    if (!bw) return true;
    if (a.sval != b.sval) return a.sval < b.sval;
    const bool ak = object_is_known(a), bk = object_is_known(b);
    if (ak != bk) return ak;
    const int32_t ap = object_shown_price(a), bp = object_shown_price(b);
    if (ap != bp) return ap > bp;
    // The last ties: junk of sval 3 goes heaviest first, lights go by larger pval1. Anything still
    // equal gives false and so stays where it is.
    if (a.tval == tval.junk && a.sval == 3 && a.weight != b.weight) return a.weight > b.weight;
    if (a.tval == tval.light && a.pval1 != b.pval1) return a.pval1 > b.pval1;
    return false;
}

int order_list_of(object_entry* list, int count, int tracked, int store, bool announce)
{
    const bool pack = store < 0;
    // For the pack the list and count arguments are ignored. Only the usable slots are sorted, so
    // an object beyond them, such as one in the overflow slot, stays put.
    if (pack) {
        list = inventory.data();
        count = usable_pack_slots();
    }
    bool moved = false;
    if (list) {
        for (int i = 1; i < count; i++) {
            if (!live(list[i])) continue;
            for (int j = 0; j < i; j++) {
                if (!object_sorts_before(list[i], list[j], store)) continue;
                // An insertion sort: the entry is saved, those from j to i - 1 move up one, and it
                // takes slot j. Moving 5 to 2 turns a tracked 5 into 2, and tracked 2, 3 and 4
                // into 3, 4 and 5.
                const object_entry moving = list[i];
                for (int k = i; k > j; k--) list[k] = list[k - 1];
                list[j] = moving;
                if (tracked == i) {
                    tracked = j;
                } else if (tracked >= j && tracked < i) {
                    tracked++;
                }
                // The caller's tracked entry and the global tracked_pack_slot may be different
                // objects, so both are adjusted by the same rule. A store's list has nothing to do
                // with the global one.
                if (pack) {
                    if (tracked_pack_slot == i) {
                        tracked_pack_slot = j;
                    } else if (tracked_pack_slot >= j && tracked_pack_slot < i) {
                        tracked_pack_slot++;
                    }
                }
                moved = true;
                break;
            }
        }
    }
    if (!pack) return tracked;
    if (moved) {
        if (announce) message_show("You reorder some items in your pack.");
        player->pending_window |= pending_window.inventory;
    }
    // With the weapon slot empty, an object in the arm slot that is not a shield moves over to it.
    // It stays worn, so worn_count does not change. This runs on each pack sort, even when no pack
    // entry moved.
    object_entry& second = inventory[inventory_slot.arm];
    if (!live(inventory[inventory_slot.weapon]) && live(second) && second.tval != tval.shield) {
        inventory[inventory_slot.weapon] = second;
        clear_object_entry(&second);
        if (tracked_pack_slot == inventory_slot.arm) tracked_pack_slot = inventory_slot.weapon;
        player->pending_redraw |= pending_redraw.gear_symbols;
    }
    return tracked;
}

int order_object_list(int tracked, int store, bool announce)
{
    if (store < 0) return order_list_of(nullptr, 0, tracked, -1, announce);
    // A store number out of range or a store without stock leaves the tracked entry as it was. The
    // count is capped by the stock's size so that sorting stays within the array.
    if (store >= STORE_COUNT || !store_list[store].stock) return tracked;
    const int count = std::min<int>(store_list[store].stock_count, store_list[store].stock_size);
    return order_list_of(store_list[store].stock, count, tracked, store, announce);
}

void adjust_pack_count(int slot, int change)
{
    if (!is_carried_slot(slot) || !live(inventory[slot])) return;
    object_entry& o = inventory[slot];
    // Taking 5 from a stack of 3 gives 0 rather than wrapping round in the 8-bit field. An entry
    // brought to 0 stays in place until settle_pack_slot is called for it.
    const int now = std::clamp(o.quantity + change, 0, 255);
    if (now == o.quantity) return;
    o.quantity = static_cast<uint8_t>(now);
    recompute_carried_weight();
    player->pending_update |= pending_update.bonuses | pending_update.mana;
    player->pending_notice |= pending_notice.combine;
    player->pending_window |= pending_window.inventory | pending_window.equipment;
}

void settle_pack_slot(int slot)
{
    // Does nothing while items remain, so it can be called after any change of count.
    if (!is_carried_slot(slot) || !live(inventory[slot]) || inventory[slot].quantity != 0) return;
    // Worn slots keep their positions, so an emptied one is only cleared. In the pack the gap is
    // closed, and slot numbers above it are out of date from then on.
    if (slot > inventory_slot.overflow) {
        if (player->worn_count > 0) player->worn_count--;
        clear_object_entry(&inventory[slot]);
        if (tracked_pack_slot == slot) tracked_pack_slot = -1;
        // An emptied quiver slot may hand a pack slot back, so the load is counted again after the
        // clearing.
        if (is_quiver_slot(slot)) recount_quiver_slots();
        player->pending_update |= pending_update.bonuses | pending_update.light_radius | pending_update.mana;
        player->pending_window |= pending_window.equipment | pending_window.character | pending_window.equipment_attributes;
        player->pending_redraw |= pending_redraw.gear_symbols;
    } else {
        if (player->pack_count > 0) player->pack_count--;
        shift_pack_down_from(slot);
        player->pending_window |= pending_window.inventory;
    }
    recompute_carried_weight();
}

void consume_pack_item(int slot)
{
    // The message must come before settling, as it reads the entry's name. After settling, the
    // slot may already hold the next object of the pack.
    adjust_pack_count(slot, -1);
    tell_pack_item_state(slot);
    settle_pack_slot(slot);
}

void use_up_item(int slot, int count, bool tell)
{
    // A negative slot is the floor object's list index with the sign turned: -12 is object 12.
    // Slot 0 can mean the first pack slot without a clash, because index 0 is not a valid floor
    // object.
    if (slot >= 0) {
        adjust_pack_count(slot, -count);
        if (tell) tell_pack_item_state(slot);
        settle_pack_slot(slot);
    } else {
        adjust_floor_count(-slot, -count);
        if (tell) tell_floor_item_state(-slot);
        settle_floor_item(-slot);
    }
}

void adjust_floor_count(int index, int change)
{
    object_entry* o = floor_object(index);
    if (!o) return;
    // The stack may drop to 0 here and still lie in its pile, which lets tell_floor_item_state
    // name it before settle_floor_item takes it away.
    o->quantity = static_cast<uint8_t>(std::clamp(o->quantity + change, 0, 255));
    player->pending_window |= pending_window.nearby_objects;
}

void settle_floor_item(int index)
{
    object_entry* o = floor_object(index);
    if (!o || o->quantity != 0) return;
    // Removal goes through remove_object_by_index because the entry must also be unlinked from its
    // pile and taken off the object count.
    remove_object_by_index(index);
    player->pending_window |= pending_window.nearby_objects;
}

namespace {

void tell_charges(const object_entry* o, const char* format)
{
    // Silent for other types and for unknown objects, so that the number of charges is not given
    // away. The format must take an int and then the plural ending: 1 gives "charge", 0 and 2 give
    // "charges".
    if (!o || (o->tval != tval.staff && o->tval != tval.wand) || !object_is_known(*o)) return;
    message_printf(format, static_cast<int>(o->pval1), o->pval1 == 1 ? "" : "s");
}

}  // namespace

void tell_pack_charges(int slot)
{
    if (!is_carried_slot(slot)) return;
    tell_charges(&inventory[slot], "You have %d charge%s remaining.");
}

void tell_floor_charges(int index) { tell_charges(floor_object(index), "There are %d charge%s remaining."); }

void tell_pack_item_state(int slot)
{
    if (player->dead || !is_carried_slot(slot) || !live(inventory[slot])) return;
    const object_entry& o = inventory[slot];
    char name[NAME_SIZE];
    const artifact_record* a = object_artifact_of(o);
    // A known artifact that is used up gets its own sentence, built with "the" and a name without
    // an article. Everything else, an ordinary stack at 0 included, uses the "You have" form.
    if (a && object_is_known(o) && a->quantity < 2 && o.quantity == 0) {
        name_of(name, o, 0, 3);
        message_printf("You no longer have the %s (%c).", name, slot_label(slot));
    } else {
        name_of(name, o, 1, 3);
        message_printf("You have %s (%c).", name, slot_label(slot));
    }
}

void tell_floor_item_state(int index)
{
    const object_entry* o = floor_object(index);
    if (!o) return;
    char name[NAME_SIZE];
    // A blind player feels the object, and the name is asked for at detail 0 instead of 3.
    if (player->counter_blind) {
        name_of(name, *o, 1, 0);
        message_printf("You feel %s.", name);
    } else {
        name_of(name, *o, 1, 3);
        message_printf("You see %s.", name);
    }
}

void tell_shot_or_throw(int slot, int kind)
{
    const object_entry* o = slot >= 0 ? (is_carried_slot(slot) ? &inventory[slot] : nullptr) : floor_object(-slot);
    if (!o) return;
    // The name is made from a copy with a count of one, so a stack of arrows is reported as a
    // single arrow. The stack itself is not touched.
    object_entry one = *o;
    one.quantity = 1;
    char name[NAME_SIZE];
    name_of(name, one, 1, 2);
    const char* verb = kind == 1 ? "fire" : (std::strstr(name, "throwing") ? "cast" : "throw");
    char text[MESSAGE_BUFFER_SIZE];
    size_t pos = 0;
    text[0] = '\0';
    format_append(text, sizeof text, &pos, "You %s %s", verb, name);
    if (slot >= 0) {
        format_append(text, sizeof text, &pos, " (%c)", slot_label(slot));
    } else {
        format_append(text, sizeof text, &pos, " (-)");
    }
    // This is the stack's count at the moment of the call. The message is right only if the
    // missile has been taken off already and the entry not yet settled. A name with "the " in it
    // gets no "(none left)".
    const int left = o->quantity;
    if (std::strstr(name, "the ")) {
        if (left > 0) format_append(text, sizeof text, &pos, " (%d left)", left);
    } else if (left > 0) {
        format_append(text, sizeof text, &pos, " (%d left)", left);
    } else {
        format_append(text, sizeof text, &pos, " (none left)");
    }
    message_printf("%s.", text);
}

int remove_equipment_item(int slot, int amount)
{
    if (amount < 1 || slot <= inventory_slot.overflow || slot >= INVENTORY_SIZE || !live(inventory[slot])) return -1;
    object_entry& worn = inventory[slot];
    // An amount above the stack is cut down, so 255 on a stack of 40 means 40.
    amount = std::min<int>(amount, worn.quantity);

    char revoked[MESSAGE_BUFFER_SIZE];
    revoked[0] = '\0';
    // Must happen while the object is still worn, since set_fully_worn is asked about the complete
    // set. The resulting text is kept and shown only after the message about the object itself.
    if (const artifact_record* a = object_artifact_of(worn); a && a->item_set && set_fully_worn(a->item_set)) {
        revoke_set_bonuses(a->item_set, revoked, sizeof revoked);
    }

    // The copy is what travels on: settling clears the worn entry if it is emptied, and the name
    // and the move to the pack still need the object.
    object_entry copy = worn;
    copy.quantity = static_cast<uint8_t>(amount);
    char name[NAME_SIZE];
    name_of(name, copy, 1, 3);

    const char* verb = "You were wearing";
    const char* suffix = "";
    if (is_quiver_slot(slot)) {
        verb = "You removed";
        suffix = " from your quiver";
    } else if (tval_is_weapon(worn.tval)) {
        verb = "You were wielding";
        if (player->two_weapon && slot == inventory_slot.weapon) player->pending_notice |= pending_notice.reorder;
    } else if (slot == inventory_slot.bow || slot == inventory_slot.light) {
        verb = "You were holding";
    }
    const char label_was = slot_label(slot);

    // The worn slot is emptied before the pack receives the object. put_into_pack may sort the
    // pack, and that step can move an object from the arm slot only when it finds the weapon slot
    // already empty.
    adjust_pack_count(slot, -amount);
    settle_pack_slot(slot);
    const int to = put_into_pack(&copy);
    player->pending_redraw |= pending_redraw.gear_symbols;
    if (to < 0) {
        // The pack cannot take it: it goes to the floor rather than vanish.
        message_printf("You drop %s (%c).", name, label_was);
        place_dropped_object(&copy, 0, player->pos_y, player->pos_x,
                             drop_flags.prefer_landing | drop_flags.player_dropped);
        if (revoked[0]) message_show(revoked);
        return -1;
    }
    message_format_typed(msg_wield, 0, "%s %s (%c)%s.", verb, name, slot_label(to), suffix);
    if (revoked[0]) message_show(revoked);
    return to;
}

void drop_from_pack(int slot, int amount)
{
    if (amount < 1 || !is_carried_slot(slot) || !live(inventory[slot])) return;
    amount = std::min<int>(amount, inventory[slot].quantity);
    // Worn objects go by way of the pack, so the rest works on a pack slot. A result below 0 means
    // there is nothing left to drop, because a refused object has already been placed on the
    // floor.
    if (slot > inventory_slot.overflow) {
        slot = remove_equipment_item(slot, amount);
        player->pending_redraw |= pending_redraw.gear_symbols;
        if (slot < 0) return;
        // The object may have joined a pack stack: 10 taken off and added to 5 make 15, and still
        // only 10 are dropped.
        amount = std::min<int>(amount, inventory[slot].quantity);
    }
    object_entry& o = inventory[slot];
    object_entry copy = o;
    // Called while the stack still has its full count; the copy's quantity and the stack's
    // reduction come afterwards.
    share_device_charges(&o, &copy, amount);
    copy.quantity = static_cast<uint8_t>(amount);
    char name[NAME_SIZE];
    name_of(name, copy, 1, 3);
    message_printf("You drop %s (%c).", name, slot_label(slot));
    place_dropped_object(&copy, 0, player->pos_y, player->pos_x, drop_flags.prefer_landing | drop_flags.player_dropped);
    adjust_pack_count(slot, -amount);
    tell_pack_item_state(slot);
    settle_pack_slot(slot);
}

void merge_pack_stacks()
{
    bool merged = false;
    // Works from the back so that later stacks join earlier ones. Closing the gap at i only pulls
    // down entries that were already looked at, so the loop skips none. It starts at the overflow
    // slot so that an object there can be absorbed too.
    for (int i = inventory_slot.overflow; i >= 1; i--) {
        if (!live(inventory[i])) continue;
        for (int j = 0; j < i; j++) {
            if (!live(inventory[j]) || !objects_stackable(inventory[j], inventory[i])) continue;
            merge_into_stack(&inventory[j], &inventory[i]);
            if (player->pack_count > 0) player->pack_count--;
            // Must come before the gap is closed: shift_pack_down_from would see the followed slot
            // as emptied and set it to -1, although its object lives on in stack j.
            if (tracked_pack_slot == i) tracked_pack_slot = j;
            shift_pack_down_from(i);
            player->pending_window |= pending_window.inventory;
            merged = true;
            break;
        }
    }
    if (merged) {
        recompute_carried_weight();
        message_show("You combine some items in your pack.");
    }
}

int tidy_quiver(int count, const object_entry* o)
{
    constexpr int first = 37, last = 46;
    bool changed = false;

    // 1. Merge like stacks towards the front.
    for (int i = last; i > first; i--) {
        if (!live(inventory[i])) continue;
        for (int j = first; j < i; j++) {
            if (!live(inventory[j]) || !objects_stackable(inventory[j], inventory[i])) continue;
            merge_into_stack(&inventory[j], &inventory[i]);
            if (player->worn_count > 0) player->worn_count--;
            for (int k = i; k < last; k++) inventory[k] = inventory[k + 1];
            clear_object_entry(&inventory[last]);
            player->pending_window |= pending_window.equipment;
            changed = true;
            break;
        }
    }

    // 2. Where would count items of the object go?
    const bool query = count > 0 && o && live(*o);
    int result = 0;
    bool temporary = false;
    if (query) {
        object_entry probe = *o;
        probe.quantity = static_cast<uint8_t>(std::min(count, 255));
        // A stack that can take the items is the answer and needs no probe. Its slot is still
        // followed through step 3, where it may move.
        for (int s = first; s <= last && !result; s++) {
            if (live(inventory[s]) && objects_stackable(inventory[s], probe)) result = s;
        }
        if (!result) {
            // The probe goes into the last empty slot, so the insertion in step 3 can carry it
            // forward to its proper place. It is not counted in worn_count, as it is removed
            // again.
            for (int s = last; s >= first; s--) {
                if (!live(inventory[s])) {
                    copy_object_entry(&inventory[s], &probe);
                    inventory[s].grid_y = inventory[s].grid_x = 0;
                    result = s;
                    temporary = true;
                    break;
                }
            }
        }
        if (!result) {
            recount_quiver_slots();
            return 0;
        }
    }

    // 3. Tagged objects go to their slots; the rest keep the quiver order.
    bool fixed[last + 1] = {};
    for (int i = first; i <= last; i++) {
        // A swap brings a new object into slot i that must be examined in turn. The number of
        // rounds is bounded so that tags pointing at each other cannot keep the loop going.
        for (int guard = 0; guard <= last - first + 1; guard++) {
            if (!live(inventory[i]) || fixed[i]) break;
            int digit = 0;
            if (quiver_tag_digit(i, &digit)) {
                // "@1" leads to slot 37 and "@0" to slot 46.
                const int target = first + digit;
                if (target == i) {
                    fixed[i] = true;
                    break;
                }
                // The first object to reach a slot keeps the tag. A later one loses its whole
                // inscription, and the next round sorts it as untagged.
                if (fixed[target]) {
                    // Its slot is taken by an object with that tag already.
                    inventory[i].inscription = 0;
                    continue;
                }
                std::swap(inventory[i], inventory[target]);
                // The answer follows its object through the swap, whichever of the two slots it
                // was in.
                if (result == i) {
                    result = target;
                } else if (result == target) {
                    result = i;
                }
                fixed[target] = true;
                int other = 0;
                // The object pushed out had the same tag, so it would claim the slot again; its
                // inscription is dropped.
                if (live(inventory[i]) && quiver_tag_digit(i, &other) && other == digit) inventory[i].inscription = 0;
                player->pending_window |= pending_window.inventory | pending_window.equipment;
                changed = true;
                continue;  // look again at what came into slot i
            }
            // Untagged: insert among the earlier slots that are not fixed.
            int slots[last - first + 1];
            int n = 0;
            // Slot i is not fixed here, so it is the last entry of slots; the search below stops
            // one short of it.
            for (int s = first; s <= i; s++) {
                if (!fixed[s]) slots[n++] = s;
            }
            int at = -1;
            for (int k = 0; k + 1 < n; k++) {
                const object_entry& b = inventory[slots[k]];
                // An empty slot counts as a place to insert, which closes gaps towards the front.
                if (!live(b) || quiver_sorts_before(inventory[i], b)) {
                    at = k;
                    break;
                }
            }
            if (at >= 0) {
                int moved_result = result;
                if (result == i) {
                    moved_result = slots[at];
                } else {
                    // Entries shift along the free slots, not by one slot number. With slots 37,
                    // 39 and 40 and an insertion at 37, a result of 37 becomes 39, 39 becomes 40
                    // and 40 becomes 37.
                    for (int k = at; k + 1 < n; k++) {
                        if (result == slots[k]) moved_result = slots[k + 1];
                    }
                }
                result = moved_result;
                const object_entry moving = inventory[i];
                for (int k = n - 1; k > at; k--) inventory[slots[k]] = inventory[slots[k - 1]];
                inventory[slots[at]] = moving;
                player->pending_window |= pending_window.inventory | pending_window.equipment;
                changed = true;
            }
            break;
        }
    }

    // 4. Take the probe out again.
    if (temporary && result) clear_object_entry(&inventory[result]);
    recount_quiver_slots();
    if (changed && !query) message_show("You reorganize your quiver.");
    return query ? result : 0;
}
