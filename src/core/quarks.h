#pragma once
// Shared immutable strings referred to by a small number (object inscriptions
// such as "on sale"). Index 0 means no string.

#include <cstdint>

constexpr int QUARK_SLOTS = 512;  // slot 0 stays empty, so 511 are usable

// Next free index (1 when the table is empty).
extern int16_t quark_count;

// The index of an equal string already stored, else a new index holding a
// copy; 0 for a null text or when all usable slots are taken.
int16_t intern_quark(const char* text);
// The string of an index; 0, a negative index or one not yet given out
// yields the empty text (never null).
const char* quark_text(int index);

void set_up_quark_table();
// Frees every string; the table is empty afterwards and can be set up again.
void free_quark_table();
