#include "objects/object_names.h"

// stand-in: bodies follow; the declarations are settled.
int16_t name_quantity_override = 0;
int16_t name_flavor_override = 0;
const std::array<flag_code_entry, FLAG_CODE_COUNT> flag_code_table{};
int16_t object_pval_for(const object_entry&, uint32_t) { return 0; }
void gather_object_flags(int, const object_entry&, uint32_t* f1, uint32_t* f2, uint32_t* f3) { *f1 = *f2 = *f3 = 0; }
void all_object_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3) { gather_object_flags(1, o, f1, f2, f3); }
void known_object_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3) { gather_object_flags(2, o, f1, f2, f3); }
void added_object_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3) { gather_object_flags(3, o, f1, f2, f3); }
bool pval_has_shown_flag(const object_entry&, int) { return false; }
void format_object_name(char* buffer, size_t size, const object_entry*, int, int) { if (size) buffer[0] = '\0'; }
void format_object_kind_name(char* buffer, size_t size, const object_entry*, int, int) { if (size) buffer[0] = '\0'; }
void plain_kind_name(char* buffer, size_t size, int) { if (size) buffer[0] = '\0'; }
