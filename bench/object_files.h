#pragma once
// The shipped object files for the benchmarks that load them one by one.

#include "data/object_data.h"
#include "objects/flavors.h"

// The kinds (the self-evident ones marked), artifacts, egos and flavors from
// lib_dir_edit; the limits must be loaded already.
inline void load_shipped_object_files() {
    load_object_file();
    mark_self_evident_kinds();
    load_artifact_file();
    load_ego_item_file();
    load_flavor_file();
}
