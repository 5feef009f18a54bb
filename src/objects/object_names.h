#pragma once
// An object's flag words and pvals, and the names of objects.

#include <array>
#include <cstddef>
#include <cstdint>

#include "state/object_record.h"

// The pval that carries a property: the first non-zero pval whose flag word
// shares a bit with the mask. Mask 0: 1 when any pval is in use.
int16_t object_pval_for(const object_entry& o, uint32_t mask);

// Modes of gather_object_flags.
constexpr int OBJECT_FLAGS_ALL = 1;
constexpr int OBJECT_FLAGS_KNOWN = 2;
constexpr int OBJECT_FLAGS_ADDED = 3;
void gather_object_flags(int mode, const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3);
void all_object_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3);
void known_object_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3);
void added_object_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3);

// pval n (1..3) is in use with a flag other than LIGHT and MIGHT.
bool pval_has_shown_flag(const object_entry& o, int n);

// One-shot overrides of the next format_object_name, reset by it.
extern int16_t name_quantity_override;  // < 0 one item, > 0 at least two
extern int16_t name_flavor_override;    // > 0 show the flavor, < 0 hide it

// The flag codes of inscriptions: (text, 32 * word + bit), 0 a group separator.
struct flag_code_entry {
    const char* code;
    uint16_t flag;
};
constexpr int FLAG_CODE_COUNT = 61;
extern const std::array<flag_code_entry, FLAG_CODE_COUNT> flag_code_table;

// The name of an object as the player knows it, bounded by size. article:
// "a", "an", "the" or the count in front; detail 0..3 (more counts as 3).
void format_object_name(char* buffer, size_t size, const object_entry* o, int article, int detail);
// The name as if its kind were recognised and unflavored and the object identified.
void format_object_kind_name(char* buffer, size_t size, const object_entry* o, int article, int detail);
// The kind's name without "&", the leading blanks and "~", in lower case.
void plain_kind_name(char* buffer, size_t size, int kind);
