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
    return a->name ? a : nullptr;
}

const ego_kind* object_ego_of(const object_entry& o) {
    if (!ego_item_list || o.ego_idx == 0 || o.ego_idx >= size_limits.ego_items) return nullptr;
    return &ego_item_list[o.ego_idx];
}

bool object_is_known(const object_entry& o) {
    if (o.knowledge & object_knowledge.known) return true;
    const object_kind* k = object_kind_of(o);
    return k && (k->flags3 & object_flags3.EASY_KNOW) && (k->memory & object_memory.aware);
}
