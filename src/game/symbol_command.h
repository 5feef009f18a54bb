#pragma once
// '/': what a map symbol stands for, and the browsable lists of known races.

#include <array>

constexpr int SYMBOL_DESCRIPTION_COUNT = 89;
// "c:text" for each symbol, searched in this order.
extern const std::array<const char*, SYMBOL_DESCRIPTION_COUNT> symbol_descriptions;

void identify_symbol_command();
// Sort hooks over a race list (u: int16_t races, v: int sort mode 0..4).
bool compare_monster_list_entries(void* u, void* v, int a, int b);
void swap_monster_list_entries(void* u, void* v, int a, int b);
