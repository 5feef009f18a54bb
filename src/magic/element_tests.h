#pragma once
// Which objects each element can hurt.

struct object_entry;

// The element can hurt objects of the object's type.
bool hates_acid(const object_entry& o);
bool hates_elec(const object_entry& o);
bool hates_fire(const object_entry& o);
bool hates_cold(const object_entry& o);
// It hates the element and its full flags lack the matching IGNORE flag.
bool acid_can_destroy(const object_entry& o);
bool elec_can_destroy(const object_entry& o);
bool fire_can_destroy(const object_entry& o);
bool cold_can_destroy(const object_entry& o);
