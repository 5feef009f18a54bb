#pragma once
// Allocation that never fails, bounded strings, the error line and the quit path.

#include <cstddef>
#include <cstdint>

// Optional replacements for allocation; none are installed by the program.
struct memory_hooks_record {
    void* (*allocate)(size_t n) = nullptr;
    void (*release)(void* p) = nullptr;
    void* (*out_of_memory)(size_t n) = nullptr;
};
extern memory_hooks_record memory_hooks;

// Optional replacement of the error line; never installed by the program.
extern void (*error_report_hook)(const char* msg);

// Called first by quit_with with the quit message (or nullptr).
extern void (*quit_hook)(const char* msg);

// Program name used on the error line; set by start-up.
extern const char* invocation_name;

// Character classes of every 8-bit code (Latin-1 aware).
enum char_class_bit : uint8_t {
    CHAR_SPACE = 1,
    CHAR_UPPER = 2,
    CHAR_LOWER = 4,
    CHAR_PUNCT = 8,
    CHAR_CONTROL = 16,
    CHAR_DIGIT = 32,  // also ':' and ';'
    CHAR_VOWEL = 64,
};
struct char_class_row {
    uint8_t upper;
    uint8_t lower;
    uint8_t class_bits;
};
extern const char_class_row char_class_table[256];

inline uint8_t char_to_upper(uint8_t c) { return char_class_table[c].upper; }
inline uint8_t char_to_lower(uint8_t c) { return char_class_table[c].lower; }
inline bool char_has_class(uint8_t c, uint8_t bits) { return (char_class_table[c].class_bits & bits) != 0; }

void* memory_alloc(size_t n);
int memory_free(void* p);
void* out_of_memory(size_t n);

char* string_duplicate(const char* s);
int string_release(char* s);

size_t copy_bounded(char* dst, const char* src, size_t size);
size_t append_bounded(char* dst, const char* src, size_t size);
bool strings_equal(const char* a, const char* b);
bool has_prefix(const char* s, const char* p);
bool has_suffix(const char* s, const char* t);
int compare_caseless_n(const char* a, const char* b, int n);
void string_lower(char* s);

void report_error(const char* msg);
[[noreturn]] void quit_with(const char* msg);
