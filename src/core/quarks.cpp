/*
 * Interns strings in a fixed array: a linear search finds an equal text, otherwise the next free
 * slot takes a copy and its number becomes the handle.
 */
#include "core/quarks.h"

#include <array>
#include <cstring>
#include <string>

// Slot 0 stays empty: it is what index 0 reads.
static std::array<std::string, QUARK_SLOTS> quark_table;

int16_t quark_count = 1;

int16_t intern_quark(const char* text) {
    if (!text) return 0;
    for (int16_t i = 1; i < quark_count; i++)
        if (quark_table[i] == text) return i;
    if (quark_count >= QUARK_SLOTS) return 0;
    quark_table[quark_count] = text;
    return quark_count++;
}

const char* quark_text(int index) {
    if (index <= 0 || index >= quark_count) return quark_table[0].c_str();
    return quark_table[index].c_str();
}

void set_up_quark_table() {
    free_quark_table();
}

void free_quark_table() {
    // Swapping with a temporary gives the heap storage back, which clear() need not do.
    for (auto& s : quark_table) std::string().swap(s);
    quark_count = 1;
}
