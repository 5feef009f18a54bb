#pragma once
// The texts of the object information screen: the descriptive paragraph and
// the sentences about what the object does, as far as the player knows it.

#include <cstddef>

#include "state/object_record.h"

// The paragraph into buffer (cut to size - 1 characters); empty when the
// object has no description.
void object_describe_text(char* buffer, size_t size, const object_entry* o);

// The property sentences, then the physical remarks, through the current
// text sink. keep_knowledge leaves the kind's knowledge as it is (an
// activation is otherwise learnt by being told); without show_properties
// only the physical remarks are written.
void object_list_properties(const object_entry* o, bool keep_knowledge, bool show_properties);
