/*
 * Yes-or-no tests on one object, decided by its type, its knowledge bits, whether its kind is
 * recognised and, for recharging, the essences held.
 */
#include "magic/item_testers.h"

#include "objects/essences.h"
#include "objects/object_record.h"

namespace {

constexpr int PLAIN_FOOD_LAST = 28;

// Awareness is stored with the kind, not the object; an object without a kind counts as
// unrecognised.
bool kind_aware(const object_entry& o) {
    const object_kind* k = object_kind_of(o);
    return k && (k->memory & object_memory.aware);
}

bool plain_food(const object_entry& o) { return o.tval == tval.food && o.sval <= PLAIN_FOOD_LAST; }

bool device(int t) { return t == tval.staff || t == tval.wand || t == tval.rod; }

}  // namespace

bool item_tester_weapon(const object_entry& o) {
    return tval_is_ammo(o.tval) || tval_is_weapon(o.tval) || tval_is_launcher(o.tval);
}

bool item_tester_ammo(const object_entry& o) { return tval_is_ammo(o.tval); }

bool item_tester_armour(const object_entry& o) { return tval_is_armour(o.tval); }

bool item_tester_sense_magic(const object_entry& o) {
    if (object_is_known(o)) return false;
    const int t = o.tval;
    // Unrecognised staffs, wands and jewellery are refused here, before the armour and weapon
    // tests are reached.
    if (t == tval.staff || t == tval.wand || tval_is_jewellery(t)) return kind_aware(o);
    return tval_is_armour(t) || item_tester_weapon(o);
}

bool item_tester_unknown(const object_entry& o) { return !object_is_known(o) && !plain_food(o); }

// Looks at the fully_known bit instead of object_is_known, so a known object still passes until
// that bit is set.
bool item_tester_not_fully_known(const object_entry& o) {
    return !(o.knowledge & object_knowledge.fully_known) && !plain_food(o);
}

bool item_tester_staff_wand(const object_entry& o) { return o.tval == tval.staff || o.tval == tval.wand; }

bool item_tester_rechargeable(const object_entry& o) { return device(o.tval) && has_essences_for(o); }

bool item_tester_device(const object_entry& o) { return device(o.tval); }
