#pragma once
// The scroll rows of one_shot_object_effect, which calls them after its frame.

#include "spells/effect_support.h"

struct object_entry;
struct object_kind;

// What a row of one_shot_object_effect reads: the mode, the object and its
// kind, whether the object counts as known (its kind recognised, or the
// object sensed) and whether this is the kind's first use.
struct one_shot_context {
    bool use = false;
    object_entry* object = nullptr;
    const object_kind* kind = nullptr;
    bool known = false;
    bool first = false;
};

effect_description scroll_row(const one_shot_context& c);
// Whether the scroll row of the sub-type does anything.
bool scroll_row_acts(int sub_type);
