// Allocation that never fails, bounded strings, the error line and the quit path.

#include "core/strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

memory_hooks_record memory_hooks;
void (*error_report_hook)(const char* msg) = nullptr;
void (*quit_hook)(const char* msg) = nullptr;
// Printed before each message that goes to stderr; a question mark stands in while it is null.
const char* invocation_name = nullptr;

// ---------------------------------------------------------------------------
// Character classes: {upper form, lower form, class bits} for every code.

static constexpr uint8_t SP = CHAR_SPACE;
static constexpr uint8_t UP = CHAR_UPPER;
static constexpr uint8_t LO = CHAR_LOWER;
static constexpr uint8_t PU = CHAR_PUNCT;
static constexpr uint8_t CT = CHAR_CONTROL;
static constexpr uint8_t DG = CHAR_DIGIT;
static constexpr uint8_t VW = CHAR_VOWEL;

// The code is the row index, so rows must stay in order. Row 65 is {65, 97, UP | VW}: its upper
// form is itself, its lower form is 97, and it is also a vowel. A code without case names itself
// in both forms.
constexpr char_class_row char_class_table[256] = {
    /*   0 */ {0, 0, 0}, {1, 1, CT}, {2, 2, CT}, {3, 3, CT},
    /*   4 */ {4, 4, CT}, {5, 5, CT}, {6, 6, CT}, {7, 7, CT},
    /*   8 */ {8, 8, CT}, {9, 9, CT}, {10, 10, CT}, {11, 11, CT},
    /*  12 */ {12, 12, CT}, {13, 13, CT}, {14, 14, CT}, {15, 15, CT},
    /*  16 */ {16, 16, CT}, {17, 17, CT}, {18, 18, CT}, {19, 19, CT},
    /*  20 */ {20, 20, CT}, {21, 21, 0}, {22, 22, 0}, {23, 23, 0},
    /*  24 */ {24, 24, 0}, {25, 25, 0}, {26, 26, 0}, {27, 27, 0},
    /*  28 */ {28, 28, 0}, {29, 29, 0}, {30, 30, 0}, {31, 31, 0},
    /*  32 */ {32, 32, SP}, {33, 33, PU}, {34, 34, PU}, {35, 35, PU},
    /*  36 */ {36, 36, PU}, {37, 37, PU}, {38, 38, PU}, {39, 39, PU},
    /*  40 */ {40, 40, PU}, {41, 41, PU}, {42, 42, PU}, {43, 43, PU},
    /*  44 */ {44, 44, PU}, {45, 45, PU}, {46, 46, PU}, {47, 47, PU},
    /*  48 */ {48, 48, DG}, {49, 49, DG}, {50, 50, DG}, {51, 51, DG},
    /*  52 */ {52, 52, DG}, {53, 53, DG}, {54, 54, DG}, {55, 55, DG},
    /*  56 */ {56, 56, DG}, {57, 57, DG}, {58, 58, DG}, {59, 59, DG},
    /*  60 */ {60, 60, PU}, {61, 61, PU}, {62, 62, PU}, {63, 63, PU},
    /*  64 */ {64, 64, PU}, {65, 97, UP | VW}, {66, 98, UP}, {67, 99, UP},
    /*  68 */ {68, 100, UP}, {69, 101, UP | VW}, {70, 102, UP}, {71, 103, UP},
    /*  72 */ {72, 104, UP}, {73, 105, UP | VW}, {74, 106, UP}, {75, 107, UP},
    /*  76 */ {76, 108, UP}, {77, 109, UP}, {78, 110, UP}, {79, 111, UP | VW},
    /*  80 */ {80, 112, UP}, {81, 113, UP}, {82, 114, UP}, {83, 115, UP},
    /*  84 */ {84, 116, UP}, {85, 117, UP | VW}, {86, 118, UP}, {87, 119, UP},
    /*  88 */ {88, 120, UP}, {89, 121, UP}, {90, 122, UP}, {91, 91, PU},
    /*  92 */ {92, 92, PU}, {93, 93, PU}, {94, 94, PU}, {95, 95, PU},
    /*  96 */ {96, 96, PU}, {65, 97, LO | VW}, {66, 98, LO}, {67, 99, LO},
    /* 100 */ {68, 100, LO}, {69, 101, LO | VW}, {70, 102, LO}, {71, 103, LO},
    /* 104 */ {72, 104, LO}, {73, 105, LO | VW}, {74, 106, LO}, {75, 107, LO},
    /* 108 */ {76, 108, LO}, {77, 109, LO}, {78, 110, LO}, {79, 111, LO | VW},
    /* 112 */ {80, 112, LO}, {81, 113, LO}, {82, 114, LO}, {83, 115, LO},
    /* 116 */ {84, 116, LO}, {85, 117, LO | VW}, {86, 118, LO}, {87, 119, LO},
    /* 120 */ {88, 120, LO}, {89, 121, LO}, {90, 122, LO}, {123, 123, PU},
    /* 124 */ {124, 124, PU}, {125, 125, PU}, {126, 126, PU}, {127, 127, CT},
    /* 128 */ {128, 128, 0}, {129, 129, 0}, {130, 130, 0}, {131, 131, 0},
    /* 132 */ {132, 132, 0}, {133, 133, 0}, {134, 134, 0}, {135, 135, 0},
    /* 136 */ {136, 136, 0}, {137, 137, 0}, {138, 138, 0}, {139, 139, 0},
    /* 140 */ {140, 140, 0}, {141, 141, 0}, {142, 142, 0}, {143, 143, 0},
    /* 144 */ {144, 144, 0}, {145, 145, 0}, {146, 146, 0}, {147, 147, 0},
    /* 148 */ {148, 148, 0}, {149, 149, 0}, {150, 150, 0}, {151, 151, 0},
    /* 152 */ {152, 152, 0}, {153, 153, 0}, {154, 154, 0}, {155, 155, 0},
    /* 156 */ {156, 156, 0}, {157, 157, 0}, {158, 158, 0}, {159, 159, 0},
    /* 160 */ {160, 160, 0}, {161, 161, PU}, {162, 162, PU}, {163, 163, PU},
    /* 164 */ {164, 164, PU}, {165, 165, PU}, {166, 166, PU}, {167, 167, PU},
    /* 168 */ {168, 168, CT}, {169, 169, CT}, {170, 170, CT}, {171, 171, CT},
    /* 172 */ {172, 172, CT}, {173, 173, CT}, {174, 174, CT}, {175, 175, 0},
    /* 176 */ {176, 176, 0}, {177, 177, 0}, {178, 178, 0}, {179, 179, 0},
    /* 180 */ {180, 180, 0}, {181, 181, 0}, {182, 182, 0}, {183, 183, 0},
    /* 184 */ {184, 184, 0}, {185, 185, 0}, {186, 186, 0}, {187, 187, 0},
    /* 188 */ {188, 188, 0}, {189, 189, 0}, {190, 190, 0}, {191, 191, PU},
    /* 192 */ {192, 224, UP | VW}, {193, 225, UP | VW}, {194, 226, UP | VW}, {195, 227, UP | VW},
    /* 196 */ {196, 228, UP | VW}, {197, 229, UP | VW}, {198, 230, UP | VW}, {199, 231, UP},
    /* 200 */ {200, 232, UP | VW}, {201, 233, UP | VW}, {202, 234, UP | VW}, {203, 235, UP | VW},
    /* 204 */ {204, 236, UP | VW}, {205, 237, UP | VW}, {206, 238, UP | VW}, {207, 239, UP | VW},
    /* 208 */ {208, 240, UP}, {209, 241, UP}, {210, 242, UP | VW}, {211, 243, UP | VW},
    /* 212 */ {212, 244, UP | VW}, {213, 245, UP | VW}, {214, 246, UP | VW}, {215, 215, 0},
    /* 216 */ {216, 248, UP | VW}, {217, 249, UP | VW}, {218, 250, UP | VW}, {219, 251, UP | VW},
    /* 220 */ {220, 252, UP | VW}, {221, 253, UP}, {222, 254, UP}, {223, 223, LO},
    /* 224 */ {192, 224, LO | VW}, {193, 225, LO | VW}, {194, 226, LO | VW}, {195, 227, LO | VW},
    /* 228 */ {196, 228, LO | VW}, {197, 229, LO | VW}, {198, 230, LO | VW}, {199, 231, LO},
    /* 232 */ {200, 232, LO | VW}, {201, 233, LO | VW}, {202, 234, LO | VW}, {203, 235, LO | VW},
    /* 236 */ {204, 236, LO | VW}, {205, 237, LO | VW}, {206, 238, LO | VW}, {207, 239, LO | VW},
    /* 240 */ {208, 240, LO}, {209, 241, LO}, {210, 242, LO | VW}, {211, 243, LO | VW},
    /* 244 */ {212, 244, LO | VW}, {213, 245, LO | VW}, {214, 246, LO | VW}, {247, 247, 0},
    /* 248 */ {216, 248, LO | VW}, {217, 249, LO | VW}, {218, 250, LO | VW}, {219, 251, LO | VW},
    /* 252 */ {220, 252, LO | VW}, {221, 253, LO}, {222, 254, LO}, {255, 255, LO},
};

// A short table would be zero-filled silently: every code but 0 maps to a non-zero form.
static constexpr bool char_class_table_complete() {
    for (int c = 1; c < 256; c++) {
        if (char_class_table[c].upper == 0 || char_class_table[c].lower == 0) return false;
    }
    return true;
}
static_assert(char_class_table_complete(), "char_class_table must have 256 rows");

// Case partners must point at each other.
static constexpr bool char_class_table_consistent() {
    for (int c = 0; c < 256; c++) {
        const char_class_row& r = char_class_table[c];
        // For 65 the lower form is 97, and row 97 must name 65 as its upper form.
        if ((r.class_bits & UP) && char_class_table[r.lower].upper != c) return false;
        // 223 and 255 are lower case without an upper partner; they name themselves, which also
        // satisfies this test.
        if ((r.class_bits & LO) && char_class_table[r.upper].lower != c) return false;
        // Caseless codes such as 215 must come through case conversion unchanged.
        if (!(r.class_bits & (UP | LO)) && (r.upper != c || r.lower != c)) return false;
    }
    return true;
}
static_assert(char_class_table_consistent(), "char_class_table case forms disagree");
static_assert(sizeof(char_class_table) == 256 * 3, "char_class_table rows are three bytes");

// ---------------------------------------------------------------------------
// Memory

void* memory_alloc(size_t n) {
    // Null here means that nothing was asked for, not a failure, and neither the hook nor malloc
    // is called.
    if (n == 0) return nullptr;
    void* p = memory_hooks.allocate ? memory_hooks.allocate(n) : std::malloc(n);
    // out_of_memory returns a usable block or does not return, so a nonzero request never yields
    // null and callers need no check.
    if (!p) return out_of_memory(n);
    return p;
}

// The result is always 0, and a release hook is never handed a null pointer.
int memory_free(void* p) {
    if (!p) return 0;
    // The hook is looked up at the time of release, not remembered from the allocation. Changing
    // the allocate or release hook while blocks are live can therefore send a block to a release
    // routine that does not match it.
    if (memory_hooks.release) {
        memory_hooks.release(p);
    } else {
        std::free(p);
    }
    return 0;
}

void* out_of_memory(size_t n) {
    if (memory_hooks.out_of_memory) {
        // A hook that cannot find memory either must not hand back null.
        void* p = memory_hooks.out_of_memory(n);
        if (p) return p;
    }
    // quit_with ends the process, so no return value is needed on this path.
    quit_with("Out of Memory!");
}

// The copy belongs to the caller, who gives it back through string_release. Null stays null, so an
// absent string and an empty one remain distinct.
char* string_duplicate(const char* s) {
    if (!s) return nullptr;
    // The terminator is counted, so even an empty string asks for one byte and misses
    // memory_alloc's null result for size 0.
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(memory_alloc(n));
    std::memcpy(copy, s, n);
    return copy;
}

int string_release(char* s) {
    if (s) memory_free(s);
    return 0;
}

// ---------------------------------------------------------------------------
// Bounded strings

size_t copy_bounded(char* dst, const char* src, size_t size) {
    if (!src) src = "";
    size_t len = std::strlen(src);
    // With no room even for a terminator dst is not touched; this also keeps size - 1 below from
    // wrapping to a huge value.
    if (size == 0) return len;
    // One byte is kept for the terminator. Copying "hello" with size 4 stores "hel" and returns 5,
    // so a result of size or more tells the caller that the text was cut.
    size_t n = len < size - 1 ? len : size - 1;
    // memmove rather than memcpy, so src may overlap dst, as when a string is shifted within its
    // own buffer.
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return len;
}

size_t append_bounded(char* dst, const char* src, size_t size) {
    if (!src) src = "";
    // An unterminated dst must not be read past its size.
    size_t dlen = size ? strnlen(dst, size) : 0;
    // Appends only when at least one character fits, otherwise dst stays as it is. With "abc" in
    // dst, "defg" to add and size 6, dst becomes "abcde" and the result is 7, the length the whole
    // text needed.
    if (dlen + 1 < size) return dlen + copy_bounded(dst + dlen, src, size - dlen);
    return dlen + std::strlen(src);
}

bool strings_equal(const char* a, const char* b) {
    // Null equals only null; it differs from an empty string.
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

bool has_prefix(const char* s, const char* p) {
    // A null prefix matches everything, even a null s, while a null s otherwise counts as empty
    // text.
    if (!p) return true;
    if (!s) return *p == '\0';
    return std::strncmp(s, p, std::strlen(p)) == 0;
}

bool has_suffix(const char* s, const char* t) {
    if (!t) return true;
    if (!s) s = "";
    size_t ls = std::strlen(s);
    size_t lt = std::strlen(t);
    // Must come before the subtraction below, which would otherwise wrap and point outside s.
    if (lt > ls) return false;
    // Both strings end together, so a plain comparison of the tail is enough: for "potion" and
    // "ion" it starts at offset 3.
    return std::strcmp(s + ls - lt, t) == 0;
}

// Folds only A to Z, so 201 and 233 stay different in compare_caseless_n although char_class_table
// pairs them.
static int ascii_lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

int compare_caseless_n(const char* a, const char* b, int n) {
    if (n <= 0) return 0;
    if (!a) a = "";
    if (!b) b = "";
    for (int i = 0; i < n; i++) {
        // The unsigned cast orders codes of 128 and up after ASCII, even where char is signed.
        int ca = ascii_lower(static_cast<unsigned char>(a[i]));
        int cb = ascii_lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        // Both strings end here, since ca equals cb; going on would read past their terminators.
        // If only one had ended, the test above would already have returned.
        if (ca == 0) return 0;
    }
    return 0;
}

void string_lower(char* s) {
    if (!s) return;
    // Without the cast to uint8_t, codes of 128 and up would be negative where char is signed.
    for (; *s; s++) *s = static_cast<char>(char_to_lower(static_cast<uint8_t>(*s)));
}

// ---------------------------------------------------------------------------
// Errors and quit

void report_error(const char* msg) {
    if (!msg) msg = "";
    // A hook replaces the stderr output altogether; it receives an empty string, never null.
    if (error_report_hook) {
        error_report_hook(msg);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", invocation_name ? invocation_name : "?", msg);
    std::fflush(stderr);
}

// A null message is a normal end with exit status 0 and no report; any text, even an empty one, is
// reported and ends with status 1.
void quit_with(const char* msg) {
    // Taken down first, so a hook that fails and quits again does not loop.
    void (*hook)(const char*) = quit_hook;
    quit_hook = nullptr;
    // The hook runs before the report and gets msg as it came, so it must accept null.
    if (hook) hook(msg);
    if (!msg) std::exit(0);
    report_error(msg);
    std::exit(1);
}
