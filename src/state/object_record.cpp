/*
 * Clears and copies object records, and resolves the kind, artifact and ego indexes they carry
 * into pointers to the loaded tables. Each lookup yields null for index 0, an index past the
 * table's limit or a table not yet loaded.
 */
#include "state/object_record.h"

#include "state/limits.h"

void clear_object_entry(object_entry* o) {
    if (o) *o = object_entry{};
}

void copy_object_entry(object_entry* destination, const object_entry* source) {
    if (destination && source && destination != source) *destination = *source;
}

const object_kind* kind_at(int k_idx) {
    if (!object_kind_list || k_idx <= 0 || k_idx >= size_limits.object_kinds) return nullptr;
    return &object_kind_list[k_idx];
}

const object_kind* object_kind_of(const object_entry& o) { return kind_at(o.k_idx); }

const artifact_record* object_artifact_of(const object_entry& o) {
    if (!artifact_list || o.artifact_idx == 0 || o.artifact_idx >= size_limits.artifacts) return nullptr;
    const artifact_record* a = &artifact_list[o.artifact_idx];
    // An in-range artifact slot can still be vacant, which a name offset of 0 marks.
    return a->name ? a : nullptr;
}

// Weight, activation and the artifact index are left alone, so a caller that needs them must set
// them separately.
void copy_artifact_stats(object_entry* o, const artifact_record& a) {
    o->base_armor = a.base_armor;
    o->dice_count = a.dice_count;
    o->dice_sides = a.dice_sides;
    o->to_skill = a.to_skill;
    o->to_deadliness = a.to_deadliness;
    o->to_armor = a.to_armor;
    o->pval1 = a.pval1;
    o->pval1_flags = a.pval1_flags;
    o->pval2 = a.pval2;
    o->pval2_flags = a.pval2_flags;
    o->pval3 = a.pval3;
    o->pval3_flags = a.pval3_flags;
    o->flags1 = a.flags1;
    o->flags2 = a.flags2;
    o->flags3 = a.flags3;
}

const ego_kind* object_ego_of(const object_entry& o) {
    if (!ego_item_list || o.ego_idx == 0 || o.ego_idx >= size_limits.ego_items) return nullptr;
    return &ego_item_list[o.ego_idx];
}

bool object_is_known(const object_entry& o) {
    if (o.knowledge & object_knowledge.known) return true;
    const object_kind* k = object_kind_of(o);
    // EASY_KNOW alone is not enough: the player must also be aware of the kind.
    return k && (k->flags3 & object_flags3.EASY_KNOW) && (k->memory & object_memory.aware);
}
