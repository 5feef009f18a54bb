#include "objects/flavors.h"

// stand-in: bodies follow; the declarations are settled.
std::array<std::array<char, SCROLL_TITLE_LENGTH + 1>, SCROLL_TITLE_COUNT> scroll_titles{};
void assign_all_flavors() {}
void assign_flavors_for_tval(int) {}
void make_scroll_title(char*, size_t) {}
void mark_self_evident_kinds() {}
void restore_default_visuals() {}
void forget_loaded_flavors() {}
