/*
 * Handles harm to what the player carries: elemental damage to the pack, guardian items that take
 * a blow in the player's place, and curses laid on or lifted from equipment. All of it edits the
 * shared inventory array in place. Recalculation and redrawing are not done here but requested
 * through the player's pending_update and pending_window bits. A guardian is consulted before a
 * curse lands in curse_equipment, while the two blasting functions go straight to their target.
 */
#include "magic/carried_harm.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "magic/element_tests.h"
#include "magic/objects_going_off.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "objects/pack.h"
#include "state/player_record.h"

namespace {

constexpr int NAME_SIZE = 160;
constexpr int GUARDIAN_SUB_TYPE = 4;
constexpr int BLASTED_WEAPON_EGO = 163;
constexpr int BLASTED_ARMOUR_EGO = 164;
// Bounds the random search for a target, so it ends even when nothing suitable is worn. A search
// can also fail by bad luck while a target exists.
constexpr int CURSE_TRIES = 100;

size_t at(int slot) { return static_cast<size_t>(slot); }

// Types that only a strong attack reaches: weapons, launchers, diggers,
// armour, devices, jewellery and chests.
bool sturdy_type(int t) {
    return tval_is_weapon(t) || tval_is_launcher(t) || tval_is_armour(t) || t == tval.staff || t == tval.wand ||
           t == tval.rod || tval_is_jewellery(t) || t == tval.chest;
}

// Recognises the attack by comparing function pointers. Any test other than these four gives null,
// and the damage then comes without an opening message.
const char* smell_text(bool (*test)(const object_entry&)) {
    if (test == acid_can_destroy) return "There is an acrid smell coming from your pack!";
    if (test == elec_can_destroy) return "Sparks fly from your pack!";
    if (test == fire_can_destroy) return "Smoke billows out of your pack!";
    if (test == cold_can_destroy) return "Your pack freezes over!";
    return nullptr;
}

// The chance out of 1000 that one item of the stack is hit.
int hit_chance(const object_entry& o, int chance, int strength) {
    int c = chance;
    if (o.tval == tval.scroll || o.tval == tval.potion) {
        // Scrolls and potions are hit half again as often, less one twentieth of that per point of
        // base_armor. Chance 100 gives 150, and base_armor 5 lowers it to 150 - 37 = 113. At 20 or
        // more they are not hit at all.
        const int h = 3 * chance / 2;
        c = o.base_armor > 0 ? h - h * o.base_armor / 20 : h;
    }
    if (sturdy_type(o.tval)) {
        // One roll decides for the whole stack. The threshold is 10 to 20, so strength below 10
        // never gets through and 20 or more always does. Strength 15 does so 6 times in 11.
        if (strength < 10 + random_below(11)) c = 0;
    } else if (tval_is_book(o.tval)) {
        // Books have a lower threshold, 5 to 10.
        if (strength < 5 + random_below(6)) c = 0;
    }
    // Applied on top of the sturdy test, which rods must also fail to withstand.
    if (o.tval == tval.rod) c /= 3;
    return c;
}

// Whether the guardian's own flags guard against the attack kind.
bool guards_against(const object_entry& o, int kind) {
    switch (kind) {
        case GUARDIAN_KIND_ACID: return (o.flags2 & object_flags2.RES_ACID) != 0;
        case GUARDIAN_KIND_ELEC: return (o.flags2 & object_flags2.RES_ELEC) != 0;
        case GUARDIAN_KIND_FIRE: return (o.flags2 & object_flags2.RES_FIRE) != 0;
        case GUARDIAN_KIND_COLD: return (o.flags2 & object_flags2.RES_COLD) != 0;
        case GUARDIAN_KIND_DISENCHANT: return (o.flags2 & object_flags2.RES_DISEN) != 0;
        case GUARDIAN_KIND_CHARGE_DRAIN: return (o.flags2 & object_flags2.SANCTUARY) != 0;
        case GUARDIAN_KIND_CURSE: return (o.flags3 & object_flags3.BLESSED) != 0;
        default: return false;
    }
}

void blasted_updates() {
    player->pending_update |= pending_update.bonuses | pending_update.mana;
    player->pending_window |= pending_window.inventory | pending_window.equipment | pending_window.character |
                              pending_window.equipment_attributes;
}

// Makes the object the blasted ego: no value, no dice, no armour, cursed.
void blast(object_entry& o, int ego) {
    // The name is taken before the fields change, so the message shows the object as the player
    // knew it.
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, &o, 0, 3);
    message_printf("A terrible black aura blasts your %s!", name);
    o.ego_idx = static_cast<uint8_t>(ego);
    o.base_armor = 0;
    o.dice_count = 0;
    o.dice_sides = 0;
    o.base_value = 0;
    o.flags3 |= object_flags3.LIGHT_CURSE;
    o.knowledge |= object_knowledge.cursed;
    blasted_updates();
}

}  // namespace

int damage_carried_objects(bool (*test)(const object_entry&), int chance, int strength) {
    if (!test) return 0;
    // A one-time switch: the smell is announced at the first stack hit, and not at all for a
    // chance of 9 or less.
    bool smell_due = chance > 9;
    const char* smell = smell_text(test);
    int destroyed = 0;
    // Shattered after the walk, so that their projections never meet the pack mid-walk.
    std::array<object_entry, PACK_SLOT_COUNT> shattering{};
    int shatter_count = 0;
    // Counts stacks looked at, apart from the slot number, because the slot stays put when the
    // pack closes up. It keeps the walk from running on without end.
    int examined = 0;
    for (int slot = inventory_slot.pack_first; slot <= inventory_slot.pack_last && examined < PACK_SLOT_COUNT;) {
        object_entry& o = inventory[at(slot)];
        // Empty slots, artifacts and objects the attack cannot destroy are passed over.
        if (!o.k_idx || o.quantity == 0 || o.artifact_idx || !test(o)) {
            slot++;
            examined++;
            continue;
        }
        examined++;
        const int c = hit_chance(o, chance, strength);
        int hits = 0;
        // Each item rolls on its own, so a stack of 5 with c at 200 loses one on average.
        for (int i = 0; i < o.quantity; i++)
            if (random_below(1000) < c) hits++;
        if (hits == 0) {
            slot++;
            continue;
        }
        if (smell_due) {
            smell_due = false;
            if (smell) message_printf("%s", smell);
        }
        char name[NAME_SIZE];
        if ((o.tval == tval.staff || o.tval == tval.wand) && o.base_armor > 0) {
            // Staffs and wands lose base_armor first, by c to 2c. With c at 30, a value of 50
            // drops by 30 to 60. If any is left the stack survives with a warning; at 0 it falls
            // through to the destruction below.
            o.base_armor = static_cast<int16_t>(std::max(0, o.base_armor - (c + random_below(c + 1))));
            if (o.base_armor > 0) {
                format_object_name(name, sizeof name, &o, 0, 0);
                message_printf("Your %s (%c) %s damaged!", name, slot_label(slot), o.quantity == 1 ? "was" : "were");
                slot++;
                continue;
            }
        }
        format_object_name(name, sizeof name, &o, 0, 3);
        // The prefix completes "our" in the format: "Y" makes "Your" and "All of y" makes "All of
        // your".
        const char* prefix = o.quantity == 1 ? "Y" : hits == o.quantity ? "All of y" : hits > 1 ? "Some of y" : "One of y";
        message_format_typed(msg_destroy, 0, "%sour %s (%c) %s destroyed!", prefix, name, slot_label(slot),
                             hits == 1 ? "was" : "were");
        // Done while the stack still has its old quantity.
        if (o.tval == tval.wand || o.tval == tval.rod) trim_wand_charges(&o, hits);
        if (o.tval == tval.potion && shatter_count < PACK_SLOT_COUNT) {
            // Copied before the pack is adjusted, since this slot may hold another stack
            // afterwards. The copy counts only the broken potions.
            object_entry copy = o;
            copy.quantity = static_cast<uint8_t>(hits);
            shattering[at(shatter_count++)] = copy;
        }
        destroyed += hits;
        // Must be worked out before adjust_pack_count changes the quantity.
        const bool emptied = hits >= o.quantity;
        adjust_pack_count(slot, -hits);
        settle_pack_slot(slot);
        // The pack closed up: the next stack now stands in this slot.
        if (!emptied || !inventory[at(slot)].k_idx) slot++;
    }
    for (int i = 0; i < shatter_count; i++)
        potion_smash_effect(0, player->pos_y, player->pos_x, &shattering[at(i)]);
    return destroyed;
}

bool guardian_item_absorbs(int kind, int damage) {
    int slot = -1;
    // Searches from the highest slot down and stops at the first guardian that is uncursed and
    // carries the flag for this kind of attack.
    for (int i = INVENTORY_SIZE - 1; i >= 0 && slot < 0; i--) {
        const object_entry& o = inventory[at(i)];
        if (o.k_idx && o.quantity > 0 && o.tval == tval.junk && o.sval == GUARDIAN_SUB_TYPE &&
            !(o.flags3 & object_flags3.LIGHT_CURSE) && guards_against(o, kind))
            slot = i;
    }
    if (slot < 0) return false;
    object_entry& o = inventory[at(slot)];
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, &o, 0, 0);
    // pval1 serves as the full strength and base_armor as what remains of it.
    const int full = o.pval1;
    const int before = o.base_armor;
    // Negative damage counts as 0, and a single blow is capped.
    const int left = before - std::clamp(damage, 0, GUARDIAN_HIT_CAP);
    o.base_armor = static_cast<int16_t>(std::max(left, -GUARDIAN_HIT_CAP));
    if (left <= 0) {
        message_format_typed(msg_destroy, 0, "Your %s is destroyed!", name);
        // The next one of a stack is a whole guardian again.
        if (o.quantity > 1) o.base_armor = static_cast<int16_t>(std::max(full, 1));
        adjust_pack_count(slot, -1);
        tell_pack_item_state(slot);
        settle_pack_slot(slot);
    } else if (full > 0 && 4 * left <= full && 4 * before > full) {
        // Testing both sides of the quarter mark gives the warning only when a blow crosses it.
        // With full 40, going from 12 to 9 warns, and going from 9 to 8 stays silent.
        message_printf("Your %s is almost destroyed.", name);
    } else if (full > 0 && 2 * left <= full && 2 * before > full) {
        // The same crossing test at half strength: with full 40, a drop from 25 to 20 is reported.
        message_printf("Your %s is damaged.", name);
    }
    player->pending_window |= pending_window.inventory | pending_window.equipment;
    // True even when the guardian broke: damage beyond its remaining strength is not passed on.
    return true;
}

bool curse_worn_armour() {
    for (int t = 0; t < CURSE_TRIES; t++) {
        // The first 40 tries draw from the six slots starting at body, the remaining 60 from
        // overflow to the end of the inventory.
        const int slot = t < 40 ? inventory_slot.body + random_below(6)
                                : inventory_slot.overflow + random_below(INVENTORY_SIZE - inventory_slot.overflow);
        object_entry& o = inventory[at(slot)];
        if (!o.k_idx || !tval_is_armour(o.tval) || o.artifact_idx) continue;
        blast(o, BLASTED_ARMOUR_EGO);
        // A penalty of 3 to 15, set after blast has already removed the base armour.
        o.to_armor = static_cast<int16_t>(-roll_dice(3, 5));
        o.to_skill = 0;
        o.to_deadliness = 0;
        return true;
    }
    return false;
}

bool curse_wielded_weapon() {
    for (int t = 0; t < CURSE_TRIES; t++) {
        // Each try picks the weapon slot 18 times in 54, the arm 6, the bow 5, and a slot from
        // overflow onwards 25.
        int slot = 0;
        if (random_below(3) == 0)
            slot = inventory_slot.weapon;
        else if (random_below(6) == 0)
            slot = inventory_slot.arm;
        else if (random_below(6) == 0)
            slot = inventory_slot.bow;
        else
            slot = inventory_slot.overflow + random_below(INVENTORY_SIZE - inventory_slot.overflow);
        object_entry& o = inventory[at(slot)];
        if (!o.k_idx || !(tval_is_weapon(o.tval) || tval_is_launcher(o.tval)) || o.artifact_idx) continue;
        blast(o, BLASTED_WEAPON_EGO);
        // Skill and deadliness are rolled separately, each from -2 to -10.
        o.to_skill = static_cast<int16_t>(-roll_dice(2, 5));
        o.to_deadliness = static_cast<int16_t>(-roll_dice(2, 5));
        o.to_armor = 0;
        return true;
    }
    return false;
}

void curse_equipment(int power) {
    const int slot = inventory_slot.weapon + random_below(inventory_slot.feet - inventory_slot.weapon + 1);
    // A guardian takes the curse whatever the drawn slot holds, even if it is empty.
    if (guardian_item_absorbs(GUARDIAN_KIND_CURSE, 1)) return;
    object_entry& o = inventory[at(slot)];
    if (!o.k_idx) return;
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(o, &f1, &f2, &f3);
    char name[NAME_SIZE];
    // A blessed object resists when a roll of 1 to 888 exceeds the power: half the time at 444,
    // never from 888 up.
    if ((f3 & object_flags3.BLESSED) && power < 1 + random_below(888)) {
        format_object_name(name, sizeof name, &o, 0, 0);
        message_printf("Your %s resists cursing!", name);
        return;
    }
    bool fresh = false;
    // The roll is 50 to 300. Power below 50 always gives a light curse, 300 or more always a heavy
    // one.
    if (50 + random_below(251) > power) {
        // Read before the flag is set, so repeating a curse the object already has brings no new
        // message. Going from light to heavy does count as fresh.
        fresh = !(o.flags3 & object_flags3.LIGHT_CURSE);
        o.flags3 |= object_flags3.LIGHT_CURSE;
    } else {
        fresh = !(o.flags3 & object_flags3.HEAVY_CURSE);
        // A heavy curse carries the light flag too; uncurse_equipment relies on that to find
        // cursed objects.
        o.flags3 |= object_flags3.LIGHT_CURSE | object_flags3.HEAVY_CURSE;
    }
    o.knowledge |= object_knowledge.cursed;
    if (fresh) {
        message_printf("%s", "There is a malignant black aura surrounding you...");
        o.feeling = object_feeling.cursed_sensed;
    }
    player->pending_update |= pending_update.bonuses;
    player->pending_window |= pending_window.equipment;
}

void uncurse_object(object_entry* o) {
    if (!o) return;
    // Leaves PERMA_CURSE alone; the caller has to rule that case out, as uncurse_equipment does.
    o->flags3 &= ~(object_flags3.LIGHT_CURSE | object_flags3.HEAVY_CURSE);
    o->knowledge = static_cast<uint8_t>((o->knowledge & ~object_knowledge.cursed) | object_knowledge.sensed);
    // The feeling given by curse_equipment is simply wiped, while any other becomes uncursed.
    o->feeling = o->feeling == object_feeling.cursed_sensed ? object_feeling.none : object_feeling.uncursed;
}

int uncurse_equipment(bool heavy_too) {
    int freed = 0;
    for (int slot = inventory_slot.weapon; slot <= inventory_slot.quiver_last; slot++) {
        object_entry& o = inventory[at(slot)];
        // LIGHT_CURSE marks a candidate; permanent curses are then refused in every case, and
        // heavy ones unless heavy_too is set.
        if (!o.k_idx || !(o.flags3 & object_flags3.LIGHT_CURSE)) continue;
        if (o.flags3 & object_flags3.PERMA_CURSE) continue;
        if ((o.flags3 & object_flags3.HEAVY_CURSE) && !heavy_too) continue;
        uncurse_object(&o);
        // Requested only once something has been freed, so a fruitless call causes no
        // recalculation.
        player->pending_update |= pending_update.bonuses;
        player->pending_window |= pending_window.equipment;
        freed++;
    }
    return freed;
}

int lift_light_curses() { return uncurse_equipment(false); }
int lift_all_curses() { return uncurse_equipment(true); }
