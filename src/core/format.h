#pragma once
// The program's own text formatter and the character-name escapes ([eacute] for 233).
//
// Formatting is type-safe: arguments are captured as tagged values and checked
// against their conversions. A conversion whose argument is missing or of the
// wrong kind, surplus arguments, a malformed spec or an unknown conversion
// letter all give the empty result (length 0). "%n" takes a pointer argument
// and writes nothing. Formats are always program text, never outside text.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/strings.h"

enum class format_arg_type : uint8_t { none, signed_int, unsigned_int, floating, text, pointer };

struct format_arg {
    format_arg_type type = format_arg_type::none;
    uint8_t bytes = 0;  // width of an integer argument, for o/u/x/X of negative values
    union {
        int64_t i;
        uint64_t u;
        double d;
        const char* s;
        const void* p;
    };
    format_arg() : u(0) {}
};

// A type-erased argument list, so that wrappers can forward their arguments.
struct format_arg_list {
    const format_arg* args = nullptr;
    size_t count = 0;
};

inline format_arg make_format_arg(bool v) {
    format_arg a;
    a.type = format_arg_type::signed_int;
    a.bytes = sizeof(int);
    a.i = v ? 1 : 0;
    return a;
}
template <std::integral T>
format_arg make_format_arg(T v) {
    format_arg a;
    if constexpr (std::is_signed_v<T>) {
        a.type = format_arg_type::signed_int;
        a.i = static_cast<int64_t>(v);
    } else {
        a.type = format_arg_type::unsigned_int;
        a.u = static_cast<uint64_t>(v);
    }
    a.bytes = sizeof(T);
    return a;
}
template <typename T>
    requires std::is_enum_v<T>
format_arg make_format_arg(T v) {
    return make_format_arg(static_cast<std::underlying_type_t<T>>(v));
}
template <std::floating_point T>
format_arg make_format_arg(T v) {
    format_arg a;
    a.type = format_arg_type::floating;
    a.d = static_cast<double>(v);
    return a;
}
inline format_arg make_format_arg(const char* s) {
    format_arg a;
    a.type = format_arg_type::text;
    a.s = s;
    return a;
}
inline format_arg make_format_arg(char* s) { return make_format_arg(static_cast<const char*>(s)); }
inline format_arg make_format_arg(const std::string& s) { return make_format_arg(s.c_str()); }
inline format_arg make_format_arg(std::nullptr_t) { return make_format_arg(static_cast<const char*>(nullptr)); }
template <typename T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>)
format_arg make_format_arg(T* p) {
    format_arg a;
    a.type = format_arg_type::pointer;
    a.p = p;
    return a;
}

// Formats into buf (at most size - 1 characters, always terminated); returns the length.
// A size of 0 writes nothing. A null fmt gives the empty text.
size_t format_into(char* buf, size_t size, const char* fmt, format_arg_list args);

template <typename... A>
size_t format_bounded(char* buf, size_t size, const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    return format_into(buf, size, fmt, format_arg_list{list, sizeof...(A)});
}

// Formats at buf + *pos when *pos < size and advances *pos by the length written.
void format_append_va(char* buf, size_t size, size_t* pos, const char* fmt, format_arg_list args);
template <typename... A>
void format_append(char* buf, size_t size, size_t* pos, const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    format_append_va(buf, size, pos, fmt, format_arg_list{list, sizeof...(A)});
}

// Formats into the shared, growing format_buffer; the text is valid until the next call.
char* format_static_va(const char* fmt, format_arg_list args);
template <typename... A>
char* format_static(const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    return format_static_va(fmt, format_arg_list{list, sizeof...(A)});
}
void free_format_buffer();

void error_printf_va(const char* fmt, format_arg_list args);
[[noreturn]] void quit_printf_va(const char* fmt, format_arg_list args);
template <typename... A>
void error_printf(const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    error_printf_va(fmt, format_arg_list{list, sizeof...(A)});
}
template <typename... A>
[[noreturn]] void quit_printf(const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    quit_printf_va(fmt, format_arg_list{list, sizeof...(A)});
}

// Doubles every '%' in place so the text can serve as a format; the result is
// bounded by size (and by 1023 characters).
void escape_percent_signs(char* s, size_t size);

// Character-name escapes.
struct char_escape_row {
    const char* name;
    uint8_t code;
};
constexpr size_t CHAR_ESCAPE_ROWS = 124;
extern const char_escape_row char_escape_table[CHAR_ESCAPE_ROWS];

// Plain-ASCII form of the codes 128-255, indexed by code - 128.
extern const uint8_t ascii_fallback_table[128];

// The display's form of a code of 128 or more (mode 1); filled by the terminal
// layer. Unset, codes pass unchanged.
extern uint8_t (*escape_display_translate)(uint8_t code);

uint8_t char_escape_to_code(const char* name);
bool decode_leading_escape(const char* s, uint8_t* code);
void downgrade_char(char* p, int mode);
void decode_text_escapes(char* text, int mode);
void encode_text_escapes(char* text, size_t size);
