/*
 * Gives worn artifacts extra values and flags when their set is complete, and takes them away
 * again. fill_artifact_item_sets writes set numbers into artifact_list, and the other functions
 * find pieces through those numbers, so it has to run first, once the artifact records are loaded.
 * refresh_worn_sets goes over the worn slots and calls grant_set_bonuses for complete sets;
 * revoke_set_bonuses undoes the grant. Both rebuild an object's values from its artifact record,
 * where set_bonus_on tells whether the bonus is in force.
 */
#include "objects/item_sets.h"

#include <algorithm>

#include "core/format.h"
#include "ui/messages.h"
#include "state/limits.h"
#include "state/object_data.h"
#include "state/object_record.h"

namespace {


constexpr item_set_piece piece(uint8_t artifact) { return item_set_piece{artifact, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
constexpr item_set_piece extra_die_vorpal(uint8_t artifact) {
    item_set_piece p = piece(artifact);
    p.dice_count = 1;
    p.flags1 = object_flags1.VORPAL;
    return p;
}
constexpr item_set_piece skill_and_deadliness(uint8_t artifact) {
    item_set_piece p = piece(artifact);
    p.to_skill = 5;
    p.to_deadliness = 5;
    return p;
}
// Works on a copy of p and overwrites all eight fields, so leaving out dice_sides sets it to 0
// even if p had a value there.
constexpr item_set_piece with(item_set_piece p, int16_t pval1, uint32_t pval1_flags, int16_t pval2, uint32_t pval2_flags,
                              uint32_t flags1, uint32_t flags2, uint32_t flags3, uint8_t dice_sides = 0) {
    p.pval1 = pval1;
    p.pval1_flags = pval1_flags;
    p.pval2 = pval2;
    p.pval2_flags = pval2_flags;
    p.flags1 = flags1;
    p.flags2 = flags2;
    p.flags3 = flags3;
    p.dice_sides = dice_sides;
    return p;
}

}  // namespace

// The position in the table is the set number, and entry 0 is a filler because 0 in item_set means
// no set. The number after the name has to equal the count of pieces, as set_fully_worn compares
// with it. A pval of 0 beside a flag adds the flag and keeps the artifact's own number: piece 37
// gains AWARENESS with pval1 unchanged.
const std::array<item_set, ITEM_SET_COUNT> item_set_table = {{
    {"Dummy", 0, "", {piece(0), piece(0)}},
    {"Fist of Leaping Flame", 2, "It is part of the set of the Fist of Leaping Flame",
     {extra_die_vorpal(99), skill_and_deadliness(79)}},
    {"Icefist", 2, "It is part of the set of the Icefist", {extra_die_vorpal(100), skill_and_deadliness(80)}},
    {"Lightning Blow", 2, "It is part of the set of the Lightning Blow",
     {extra_die_vorpal(101), skill_and_deadliness(81)}},
    {"Fist of Water", 2, "It is part of the Fist of Water set", {extra_die_vorpal(102), skill_and_deadliness(82)}},
    {"Flame of Wrath", 2, "It is part of a set of items infused with holy fire",
     {with(piece(6), 2, object_pval_flags.WIS, 0, 0, 0, object_flags2.RES_FEAR, 0),
      with(piece(162), 0, 0, 2, object_pval_flags.STR, object_flags1.SLAY_EVIL, 0, 0, 3)}},
    {"Shadow Ward", 2, "It is one of the Shadow Ward items",
     {with(piece(37), 0, object_pval_flags.AWARENESS, 0, 0, 0, object_flags2.RES_BLIND, 0),
      with(piece(78), 2, object_pval_flags.DEX | object_pval_flags.DEVICE, 0, 0, object_flags1.SUST_DEX, 0, 0)}},
    {"Eorl's Battlegear", 2, "It is part of the battlegear of Eorl the Young",
     {with(piece(140), 0, object_pval_flags.CON, 0, 0, 0, 0, object_flags3.REGEN), with(piece(28), 0, 0, 0, 0, 0, 0, object_flags3.FREE_ACT)}},
    {"Elven Gifts", 2, "It is from a group of Elven items once entrusted to Hobbits",
     {with(piece(1), 0, 0, 1, object_pval_flags.WIS | object_pval_flags.CHR, 0, object_flags2.RES_DARK, 0),
      with(piece(122), 0, object_pval_flags.STEALTH, 0, 0, 0, 0, object_flags3.SLOW_DIGEST | object_flags3.REGEN)}},
    {"Gil-Galad's Battlegear", 2, "It is part of the battlegear of Gil-Galad",
     {with(piece(48), 0, 0, 0, 0, object_flags1.SUST_DEX, object_flags2.RES_FIRE | object_flags2.RES_POIS, 0),
      with(piece(137), 0, 0, 0, 0, object_flags1.SLAY_DEMON, object_flags2.RES_DARK, 0)}},
}};

namespace {

constexpr int WORN_FIRST = 24;
constexpr int WORN_LAST = 35;

bool valid_set(int set) { return set >= 1 && set < ITEM_SET_COUNT; }

// The worn artifact's index when it belongs to the set, else 0.
int worn_piece_of(int slot, int set) {
    const object_entry& o = inventory[slot];
    // The index is checked against the limit before artifact_list is read with it.
    if (!o.k_idx || !o.artifact_idx || o.artifact_idx >= size_limits.artifacts) return 0;
    return artifact_list[o.artifact_idx].item_set == set ? o.artifact_idx : 0;
}

// Null when the artifact is not among the pieces. The set number indexes the table directly, so it
// must already be valid.
const item_set_piece* piece_for(int set, int artifact) {
    for (const item_set_piece& p : item_set_table[set].pieces) {
        if (p.artifact == artifact) return &p;
    }
    return nullptr;
}

// Sums are held at the type's limits instead of wrapping: 32766 + 5 gives 32767.
int16_t sum16(int a, int b) { return static_cast<int16_t>(std::clamp(a + b, -32768, 32767)); }
uint8_t sum8(int a, int b) { return static_cast<uint8_t>(std::clamp(a + b, 0, 255)); }

// The nine values of the artifact record, plus the piece's when given.
void set_values(object_entry* o, const artifact_record& a, const item_set_piece* p) {
    const item_set_piece none = piece(0);
    // A null piece stands for zeros, so the same sums put the plain record values back.
    if (!p) p = &none;
    // Built from the record and not from the object's present value, so repeated calls do not add
    // up: a record to_skill of 10 with a bonus of 5 gives 15 however often this runs. Other
    // changes made to these nine values on the object are replaced.
    o->to_armor = sum16(a.to_armor, p->to_armor);
    o->to_deadliness = sum16(a.to_deadliness, p->to_deadliness);
    o->to_skill = sum16(a.to_skill, p->to_skill);
    o->base_armor = sum16(a.base_armor, p->base_armor);
    o->dice_count = sum8(a.dice_count, p->dice_count);
    o->dice_sides = sum8(a.dice_sides, p->dice_sides);
    o->pval1 = sum16(a.pval1, p->pval1);
    o->pval2 = sum16(a.pval2, p->pval2);
    o->pval3 = sum16(a.pval3, p->pval3);
}

}  // namespace

void fill_artifact_item_sets() {
    for (int set = 1; set < ITEM_SET_COUNT; set++) {
        for (const item_set_piece& p : item_set_table[set].pieces) {
            if (p.artifact > 0 && p.artifact < size_limits.artifacts) artifact_list[p.artifact].item_set = static_cast<uint8_t>(set);
        }
    }
}

bool set_fully_worn(int set) {
    if (!valid_set(set)) return false;
    int worn = 0;
    for (int slot = WORN_FIRST; slot <= WORN_LAST; slot++) {
        if (worn_piece_of(slot, set)) worn++;
    }
    return worn == item_set_table[set].piece_count;
}

// Does not test that the set is complete; refresh_worn_sets asks set_fully_worn first.
void grant_set_bonuses(int set) {
    if (!valid_set(set)) return;
    bool granted = false;
    for (int slot = WORN_FIRST; slot <= WORN_LAST; slot++) {
        const int a = worn_piece_of(slot, set);
        const item_set_piece* p = a ? piece_for(set, a) : nullptr;
        // Skips a piece whose bonus is already in force, which also keeps the message from being
        // repeated.
        if (!p || artifact_list[a].set_bonus_on) continue;
        object_entry* o = &inventory[slot];
        set_values(o, artifact_list[a], p);
        o->pval1_flags |= p->pval1_flags;
        o->pval2_flags |= p->pval2_flags;
        o->pval3_flags |= p->pval3_flags;
        o->flags1 |= p->flags1;
        o->flags2 |= p->flags2;
        o->flags3 |= p->flags3;
        artifact_list[a].set_bonus_on = 1;
        granted = true;
    }
    if (granted) message_printf("The %s set is complete!", item_set_table[set].name);
}

// Returns buffer, holding the message if a bonus was taken away and otherwise an empty string when
// size is above 0. It reaches pieces in the worn slots, so one that has left them before the call
// keeps its bonus and its mark.
const char* revoke_set_bonuses(int set, char* buffer, size_t size) {
    if (size > 0) buffer[0] = '\0';
    if (!valid_set(set)) return buffer;
    bool revoked = false;
    for (int slot = WORN_FIRST; slot <= WORN_LAST; slot++) {
        const int a = worn_piece_of(slot, set);
        const item_set_piece* p = a ? piece_for(set, a) : nullptr;
        if (!p) continue;
        object_entry* o = &inventory[slot];
        set_values(o, artifact_list[a], nullptr);
        // The values are reset in either case, but flags are cleared just where a grant is marked.
        if (!artifact_list[a].set_bonus_on) continue;
        o->pval1_flags &= ~p->pval1_flags;
        o->pval2_flags &= ~p->pval2_flags;
        o->pval3_flags &= ~p->pval3_flags;
        o->flags1 &= ~p->flags1;
        o->flags2 &= ~p->flags2;
        o->flags3 &= ~p->flags3;
        artifact_list[a].set_bonus_on = 0;
        revoked = true;
    }
    if (revoked) format_bounded(buffer, size, "The %s set is no longer complete.", item_set_table[set].name);
    return buffer;
}

void refresh_worn_sets() {
    for (int slot = WORN_FIRST; slot <= WORN_LAST; slot++) {
        const object_entry& o = inventory[slot];
        if (!o.k_idx || !o.artifact_idx || o.artifact_idx >= size_limits.artifacts) continue;
        const int set = artifact_list[o.artifact_idx].item_set;
        // A complete set is met once for each of its pieces; the later grants find set_bonus_on
        // and do nothing, so the message appears once.
        if (set && set_fully_worn(set)) grant_set_bonuses(set);
    }
}
