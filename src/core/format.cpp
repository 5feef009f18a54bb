// The program's own text formatter and the character-name escapes.

#include "core/format.h"

#include <cstdio>
#include <cstring>

// Turns a printf-like format and a list of typed arguments into bounded text, and converts
// characters above 127 to and from bracketed names such as [`A]. format_into is the core:
// format_checked walks the format, takes arguments from left to right, checks each against its
// letter and lets snprintf render it; any mismatch leaves an empty result. Text arguments have
// their bracketed names decoded on the way. format_static_va runs the same core over one shared,
// growing buffer, so its result lasts only until the next such call or free_format_buffer. While
// this pointer is null, display mode 1 leaves characters as they are.
uint8_t (*escape_display_translate)(uint8_t code) = nullptr;

// ---------------------------------------------------------------------------
// Tables

constexpr char_escape_row char_escape_table[CHAR_ESCAPE_ROWS] = {
    // Accent character and base letter.
    {"`A", 192}, {"'A", 193}, {"^A", 194}, {"~A", 195}, {"\"A", 196}, {"*A", 197},
    {",C", 199}, {"`E", 200}, {"'E", 201}, {"^E", 202}, {"\"E", 203}, {"`I", 204},
    {"'I", 205}, {"^I", 206}, {"\"I", 207}, {"~N", 209}, {"`O", 210}, {"'O", 211},
    {"^O", 212}, {"~O", 213}, {"\"O", 214}, {"/O", 216}, {"`U", 217}, {"'U", 218},
    {"^U", 219}, {"\"U", 220}, {"'Y", 221}, {"`a", 224}, {"'a", 225}, {"^a", 226},
    {"~a", 227}, {"\"a", 228}, {"*a", 229}, {",c", 231}, {"`e", 232}, {"'e", 233},
    {"^e", 234}, {"\"e", 235}, {"`i", 236}, {"'i", 237}, {"^i", 238}, {"\"i", 239},
    {"~n", 241}, {"`o", 242}, {"'o", 243}, {"^o", 244}, {"~o", 245}, {"\"o", 246},
    {"/o", 248}, {"`u", 249}, {"'u", 250}, {"^u", 251}, {"\"u", 252}, {"'y", 253},
    {"\"y", 255},
    // Names.
    {"iexcl", 161}, {"euro", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165}, {"brvbar", 166}, {"sect", 167},
    {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195}, {"Auml", 196}, {"Aring", 197},
    {"Aelig", 198}, {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202}, {"Euml", 203},
    {"Igrave", 204}, {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209},
    {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214}, {"Oslash", 216},
    {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219}, {"Uuml", 220}, {"Yacute", 221}, {"THORN", 222},
    {"szlig", 223}, {"agrave", 224}, {"aacute", 225}, {"acirc", 226}, {"atilde", 227}, {"auml", 228},
    {"aring", 229}, {"aelig", 230}, {"ccedil", 231}, {"egrave", 232}, {"eacute", 233}, {"ecirc", 234},
    {"euml", 235}, {"igrave", 236}, {"iacute", 237}, {"icirc", 238}, {"iuml", 239}, {"eth", 240},
    {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244}, {"otilde", 245}, {"ouml", 246},
    {"oslash", 248}, {"ugrave", 249}, {"uacute", 250}, {"ucirc", 251}, {"uuml", 252}, {"yacute", 253},
    {"thorn", 254}, {"yuml", 255},
};

// Runs at compile time through the static_assert below, so a misplaced or missing row stops the
// build. The index limits follow the table's layout: rows 0-54 are two-character names, 55-61
// symbol names, 62-123 letter names. Moving rows between these groups means changing the limits
// too.
static constexpr bool escape_table_well_formed() {
    // A short table would be zero-filled: the last row must be there.
    if (char_escape_table[CHAR_ESCAPE_ROWS - 1].name == nullptr) return false;
    for (size_t i = 0; i < CHAR_ESCAPE_ROWS; i++) {
        const char_escape_row& r = char_escape_table[i];
        if (r.name == nullptr || r.code < 128) return false;
        // The accent rows must have exactly two characters. The tests run left to right, so
        // name[2] is read only once the first two are known not to be the terminator.
        if (i < 55 && (r.name[0] == '\0' || r.name[1] == '\0' || r.name[2] != '\0')) return false;
    }
    // The letters 192-255 follow in code order, without 215 and 247.
    int code = 191;
    for (size_t i = 62; i < CHAR_ESCAPE_ROWS; i++) {
        int next = char_escape_table[i].code;
        if (next <= code || next == 215 || next == 247) return false;
        code = next;
    }
    // 62 strictly rising codes that start at 192, end at 255 and skip 215 and 247 leave no room
    // for a gap or a repeat, so each remaining letter has exactly one long name.
    return code == 255 && char_escape_table[62].code == 192;
}
static_assert(escape_table_well_formed(), "char_escape_table must hold its 124 rows in order");

// The Latin-1 letters lose their accents; everything else above 127 is a blank.
constexpr uint8_t ascii_fallback_table[128] = {
    // 128-191
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    // 192-255
    'A', 'A', 'A', 'A', 'A', 'A', ' ', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
    'D', 'N', 'O', 'O', 'O', 'O', 'O', ' ', 'O', 'U', 'U', 'U', 'U', 'Y', ' ', ' ',
    'a', 'a', 'a', 'a', 'a', 'a', ' ', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
    'o', 'n', 'o', 'o', 'o', 'o', 'o', ' ', 'o', 'u', 'u', 'u', 'u', 'y', ' ', 'y',
};
// A table with too few initialisers is filled up with zeros, so finding no zero shows that all 128
// entries were written. It also means that a plain ASCII downgrade never puts a terminator into
// the middle of a text.
static constexpr bool fallback_table_complete() {
    for (uint8_t c : ascii_fallback_table) {
        if (c == 0) return false;
    }
    return true;
}
static_assert(fallback_table_complete(), "ascii_fallback_table must have 128 entries");

// ---------------------------------------------------------------------------
// Character-name escapes

static constexpr size_t text_bytes = 1024;

// The code of the name s[0..len), or 0.
static uint8_t escape_code_n(const char* s, size_t len) {
    // Both tests are needed: strncmp alone would let "eur" match "euro", and the terminator test
    // demands equal length. An empty name matches no row. The text must have no NUL within len,
    // which keeps name[len] inside the row's string.
    for (const char_escape_row& r : char_escape_table) {
        if (std::strncmp(r.name, s, len) == 0 && r.name[len] == '\0') return r.code;
    }
    return 0;
}

// The first row with the code wins, and the accent rows come first. So 192 gives "`A" rather than
// "Agrave", while 198, which has no accent row, gives "Aelig". Null means that the code has no
// name.
static const char* escape_name_of(uint8_t code) {
    for (const char_escape_row& r : char_escape_table) {
        if (r.code == code) return r.name;
    }
    return nullptr;
}

// Takes the bare name without brackets, such as "euro" for 162. Null, empty and unknown names give
// 0, which no row uses as its code.
uint8_t char_escape_to_code(const char* name) {
    if (!name) return 0;
    return escape_code_n(name, std::strlen(name));
}

// Length of the name after s[0] == '[' when a ']' follows within max_name characters.
static bool bracket_name(const char* s, size_t max_name, size_t* len) {
    // The first ']' ends the name, and the scan stops at the terminator, so it never reads past
    // the text. "[]" succeeds with length 0; on failure len is left unset.
    for (size_t i = 1; i <= max_name + 1; i++) {
        if (s[i] == '\0') return false;
        if (s[i] == ']') {
            *len = i - 1;
            return true;
        }
    }
    return false;
}

// Looks only at the start of s and does not tell how many characters the escape takes. Pass a null
// code just to test for an escape; when the result is false, code is not written.
bool decode_leading_escape(const char* s, uint8_t* code) {
    if (!s || s[0] != '[') return false;
    size_t len = 0;
    if (!bracket_name(s, 80, &len)) return false;
    uint8_t c = escape_code_n(s + 1, len);
    if (c == 0) return false;
    if (code) *code = c;
    return true;
}

// Changes one byte in place and never touches ASCII. In mode 2, 233 reads entry 105 and becomes
// 'e'. Modes other than 1 and 2 leave the byte alone.
void downgrade_char(char* p, int mode) {
    if (!p) return;
    uint8_t c = static_cast<uint8_t>(*p);
    if (c < 128) return;
    if (mode == 1) {
        if (escape_display_translate) *p = static_cast<char>(escape_display_translate(c));
    } else if (mode == 2) {
        uint8_t plain = ascii_fallback_table[c - 128];
        if (plain) *p = static_cast<char>(plain);
    }
}

// Works in a local copy and writes back only if an escape was decoded. In that case the result
// holds at most 1023 characters; a text without escapes keeps its full length. The mode is applied
// last, so it reaches decoded characters and those that were already above 127.
void decode_text_escapes(char* text, int mode) {
    if (!text) return;
    char out[text_bytes];
    size_t n = 0;
    bool decoded = false;
    const char* p = text;
    while (*p && n < text_bytes - 1) {
        size_t len = 0;
        if (*p == '[' && bracket_name(p, 79, &len)) {
            uint8_t code = escape_code_n(p + 1, len);
            if (code) {
                out[n++] = static_cast<char>(code);
                // Skips the name and both brackets: "[`A]" has len 2, so four characters are read
                // for the one byte written.
                p += len + 2;
                decoded = true;
                continue;
            }
        }
        // A bracket without a known name is ordinary text. Only the '[' is copied before looking
        // again, so in "[[`A]" the second bracket still starts an escape.
        out[n++] = *p++;
    }
    out[n] = '\0';
    // Decoding only shortens, so the copy fits where the text was.
    if (decoded) std::memcpy(text, out, n + 1);
    if (mode == 0) return;
    for (char* q = text; *q; q++) downgrade_char(q, mode);
}

// The reverse of decode_text_escapes, but the text grows: byte 192 becomes the four characters
// "[`A]". So size must be the capacity of the buffer, not the length of the text. The work is also
// capped at 1023 characters.
void encode_text_escapes(char* text, size_t size) {
    if (!text || size == 0) return;
    size_t limit = (size < text_bytes ? size : text_bytes) - 1;
    char out[text_bytes];
    size_t n = 0;
    bool wrote = false;
    for (const char* p = text; *p && n < limit; p++) {
        uint8_t c = static_cast<uint8_t>(*p);
        if (c < 128) {
            out[n++] = *p;
            continue;
        }
        const char* name = escape_name_of(c);
        if (!name) {
            out[n++] = ' ';
            continue;
        }
        out[n++] = '[';
        for (const char* q = name; *q && n < limit; q++) out[n++] = *q;
        if (n < limit) out[n++] = ']';
        wrote = true;
    }
    out[n] = '\0';
    if (wrote) std::memcpy(text, out, n + 1);
}

// Makes a text fit for use inside a format, where "%%" prints one '%'. "50%" becomes "50%%" when
// size is 5 or more; with size 4 only "50" remains. As above, size is the buffer's capacity.
void escape_percent_signs(char* s, size_t size) {
    if (!s || size == 0) return;
    size_t limit = (size < text_bytes ? size : text_bytes) - 1;
    char out[text_bytes];
    size_t n = 0;
    for (const char* p = s; *p; p++) {
        size_t need = *p == '%' ? 2 : 1;
        // A '%' that cannot be doubled is dropped with the rest, never left single.
        if (n + need > limit) break;
        out[n++] = *p;
        if (*p == '%') out[n++] = '%';
    }
    out[n] = '\0';
    std::memcpy(s, out, n + 1);
}

// ---------------------------------------------------------------------------
// The formatter

static constexpr size_t spec_limit = 100;
// Widths and precisions beyond what a 1023-character conversion can show.
static constexpr int field_limit = 4096;

// len counts the stored characters without the terminator and stays below size, so the terminator
// always has a place.
struct format_output {
    char* buf;
    size_t size;
    size_t len;
};

// Drops the character silently once only the terminator's byte is left: a buffer of 4 takes three
// characters.
static void output_char(format_output& out, char c) {
    if (out.len + 1 < out.size) out.buf[out.len++] = c;
}

static bool output_full(const format_output& out) { return out.len + 1 >= out.size; }

// A width or precision of -1 means that none was given, which differs from a precision of 0.
struct conversion_spec {
    bool minus = false;
    bool plus = false;
    bool blank = false;
    bool hash = false;
    bool zero = false;
    int width = -1;
    int precision = -1;
};

static bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Moves the caller's pointer past the digits and gives 0 when there are none, so a lone "." means
// precision 0. Limiting v at every digit keeps the next multiplication far from overflow: "99999"
// passes 999, then stays at 4096.
static int read_field(const char*& p) {
    int v = 0;
    while (is_ascii_digit(*p)) {
        v = v * 10 + (*p - '0');
        if (v > field_limit) v = field_limit;
        p++;
    }
    return v;
}

// Flags, width, precision and length letters, in that order; anything else is malformed.
static bool parse_spec(const char* s, conversion_spec* spec) {
    // Leading zeros are taken here as flags, so a width never starts with 0. A negative width from
    // '*' also works out here: -5 arrives as "-5" and is read as the '-' flag and width 5.
    for (;; s++) {
        if (*s == '-') {
            spec->minus = true;
        } else if (*s == '+') {
            spec->plus = true;
        } else if (*s == ' ') {
            spec->blank = true;
        } else if (*s == '#') {
            spec->hash = true;
        } else if (*s == '0') {
            spec->zero = true;
        } else {
            break;
        }
    }
    if (is_ascii_digit(*s)) spec->width = read_field(s);
    if (*s == '.') {
        s++;
        // A negative precision (from '*') counts as none.
        bool negative = *s == '-';
        if (negative) s++;
        int v = read_field(s);
        spec->precision = negative ? -1 : v;
    }
    while (*s == 'l') s++;
    // Leftover characters mean a wrong order or an unknown sign, as in "5-", and the whole format
    // is then refused.
    return *s == '\0';
}

static bool is_integer(const format_arg& a) {
    return a.type == format_arg_type::signed_int || a.type == format_arg_type::unsigned_int;
}

// A signed value is sign-extended to 64 bits, so -1 has all bits set whatever its own width.
// unsigned_value cuts that back.
static uint64_t raw_bits(const format_arg& a) {
    return a.type == format_arg_type::unsigned_int ? a.u : static_cast<uint64_t>(a.i);
}

// The argument's bits as an unsigned value of its own width (-1 as an int is ffffffff).
static uint64_t unsigned_value(const format_arg& a) {
    // Values of 8 bytes return early because shifting by 64 would be undefined; a width of 0 is
    // likewise taken as the full 64 bits. For 4 bytes the mask is ffffffff.
    if (a.type == format_arg_type::unsigned_int || a.bytes == 0 || a.bytes >= 8) return raw_bits(a);
    uint64_t mask = (uint64_t{1} << (8 * a.bytes)) - 1;
    return raw_bits(a) & mask;
}

// Builds "%<flags><width>.<precision><length><letter>" from the checked spec, keeping
// only the flags that mean something to this conversion.
static void build_native_format(char* f, const conversion_spec& s, const char* flags, bool precision,
                                const char* length, char letter) {
    // Flags are filtered because C leaves some pairs undefined, such as '#' with d or '0' with s.
    // With width and precision limited to 4096 the longest result is 19 bytes with its terminator,
    // well within the caller's 48.
    size_t n = 0;
    f[n++] = '%';
    auto wants = [&](char c) { return std::strchr(flags, c) != nullptr; };
    if (s.minus && wants('-')) f[n++] = '-';
    if (s.plus && wants('+')) f[n++] = '+';
    if (s.blank && wants(' ')) f[n++] = ' ';
    if (s.hash && wants('#')) f[n++] = '#';
    if (s.zero && wants('0')) f[n++] = '0';
    if (s.width >= 0) n += static_cast<size_t>(std::snprintf(f + n, 12, "%d", s.width));
    if (precision && s.precision >= 0) n += static_cast<size_t>(std::snprintf(f + n, 13, ".%d", s.precision));
    for (; *length; length++) f[n++] = *length;
    f[n++] = letter;
    f[n] = '\0';
}

// One conversion into scratch (1024 bytes); the argument has been checked.
static void convert_one(char* scratch, const conversion_spec& spec, char letter, const format_arg& a) {
    char f[48];
    scratch[0] = '\0';
    switch (letter) {
    case 'd':
    case 'i':
        // An unsigned value above INT64_MAX would print as negative through the signed conversion,
        // so it is printed as unsigned, without the '+' and blank flags.
        if (a.type == format_arg_type::unsigned_int && a.u > static_cast<uint64_t>(INT64_MAX)) {
            build_native_format(f, spec, "-0", true, "ll", 'u');
            std::snprintf(scratch, text_bytes, f, static_cast<unsigned long long>(a.u));
        } else {
            build_native_format(f, spec, "-+ 0", true, "ll", 'd');
            std::snprintf(scratch, text_bytes, f, static_cast<long long>(raw_bits(a)));
        }
        break;
    case 'o':
    case 'x':
    case 'X':
        build_native_format(f, spec, "-#0", true, "ll", letter);
        // The "ll" length is always used, whatever the format said, because the value passed is
        // always widened to 64 bits. The two must stay matched.
        std::snprintf(scratch, text_bytes, f, static_cast<unsigned long long>(unsigned_value(a)));
        break;
    case 'u':
        build_native_format(f, spec, "-0", true, "ll", 'u');
        std::snprintf(scratch, text_bytes, f, static_cast<unsigned long long>(unsigned_value(a)));
        break;
    case 'c':
        build_native_format(f, spec, "-", false, "", 'c');
        // Going through unsigned char keeps codes above 127 from turning negative. A zero
        // character ends the scratch text early, so "%c" with 0 adds nothing.
        std::snprintf(scratch, text_bytes, f, static_cast<int>(static_cast<unsigned char>(raw_bits(a))));
        break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
        build_native_format(f, spec, "-+ #0", true, "", letter);
        std::snprintf(scratch, text_bytes, f, a.d);
        break;
    case 's': {
        char text[text_bytes];
        copy_bounded(text, a.s ? a.s : "", sizeof text);
        // Decodes a copy, so the caller's string stays as it was. Decoding comes before the
        // conversion so that width and precision count a decoded character once: "%.2s" of
        // "[`A]bc" gives byte 192 and 'b'.
        decode_text_escapes(text, 0);
        build_native_format(f, spec, "-", true, "", 's');
        std::snprintf(scratch, text_bytes, f, text);
        break;
    }
    case 'p':
        build_native_format(f, spec, "-", false, "", 'p');
        // A text argument prints its address here, not its characters.
        std::snprintf(scratch, text_bytes, f, a.type == format_arg_type::text ? static_cast<const void*>(a.s) : a.p);
        break;
    default:
        break;
    }
}

// Whether the argument fits the conversion letter; false for an unknown letter.
static bool argument_fits(char letter, const format_arg& a) {
    // Letters that C would read as lengths, such as the h of "%hd" or the z of "%zu", end up in
    // the default case and refuse the format. Only 'l' is accepted as a length.
    switch (letter) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
    case 'c':
        return is_integer(a);
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
        return a.type == format_arg_type::floating;
    case 's':
        return a.type == format_arg_type::text;
    case 'p':
        return a.type == format_arg_type::pointer || a.type == format_arg_type::text;
    default:
        return false;
    }
}

// Formats the whole text, or returns false when format and arguments do not fit.
// The format is checked to its end even after the output is full, so the result
// does not depend on the buffer size.
static bool format_checked(format_output& out, const char* fmt, format_arg_list args) {
    size_t next = 0;
    // Hands out arguments strictly in order, so a '*' takes its number before the value: "%*d"
    // with 6 and 42 gives 42 in a field of six. Null means that the list has run out.
    auto take = [&]() -> const format_arg* { return next < args.count ? &args.args[next++] : nullptr; };
    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            output_char(out, *p++);
            continue;
        }
        p++;
        if (*p == '%') {
            output_char(out, '%');
            p++;
            continue;
        }
        // Only a bare "%n" comes here. With anything in between, as in "%ln", the letter reaches
        // argument_fits and is refused.
        if (*p == 'n') {
            // The count is never stored; the argument only has to be a pointer.
            const format_arg* a = take();
            if (!a || a->type != format_arg_type::pointer) return false;
            p++;
            continue;
        }
        char spec_text[spec_limit + 1];
        size_t spec_len = 0;
        bool capitalise = false;
        // Reports false when the specification would pass 100 characters, which refuses the whole
        // format instead of cutting it.
        auto add = [&](const char* s) {
            for (; *s; s++) {
                if (spec_len >= spec_limit) return false;
                spec_text[spec_len++] = *s;
            }
            return true;
        };
        // Collects everything up to the conversion letter, skipping over 'l'. The '^' may stand
        // anywhere before the letter and is not copied, since parse_spec would not accept it.
        while (!is_ascii_letter(*p) || *p == 'l') {
            // The format ended inside a conversion, as in "%5".
            if (*p == '\0') return false;
            if (*p == '^') {
                capitalise = true;
            } else if (*p == '*') {
                const format_arg* a = take();
                if (!a || !is_integer(*a)) return false;
                // Limited to -4096..4096 before printing, so a huge argument cannot overflow; the
                // sign is kept because parse_spec gives it a meaning.
                long long v;
                if (a->type == format_arg_type::unsigned_int) {
                    v = a->u > static_cast<uint64_t>(field_limit) ? field_limit : static_cast<long long>(a->u);
                } else {
                    v = a->i < -field_limit ? -field_limit : (a->i > field_limit ? field_limit : a->i);
                }
                char digits[24];
                // The number replaces the '*' in the text, so parse_spec handles given and
                // computed fields alike: ".*" with -1 becomes ".-1", which counts as no precision.
                std::snprintf(digits, sizeof digits, "%lld", v);
                if (!add(digits)) return false;
            } else {
                const char one[2] = {*p, '\0'};
                if (!add(one)) return false;
            }
            p++;
        }
        spec_text[spec_len] = '\0';
        char letter = *p++;
        conversion_spec spec;
        if (!parse_spec(spec_text, &spec)) return false;
        const format_arg* a = take();
        if (!a || !argument_fits(letter, *a)) return false;
        // The argument has been taken and checked by now, so skipping the conversion changes
        // neither the verdict nor the place in the list.
        if (output_full(out)) continue;

        char scratch[text_bytes];
        convert_one(scratch, spec, letter, *a);
        char* c = scratch;
        // The capital goes to the first character after the padding: "%^10s" with "kobold" gives
        // four blanks and "Kobold".
        if (capitalise) {
            while (*c == ' ') c++;
            if (char_has_class(static_cast<uint8_t>(*c), CHAR_LOWER)) {
                *c = static_cast<char>(char_to_upper(static_cast<uint8_t>(*c)));
            }
        }
        // Starts again at scratch because the search above may have moved c past the padding,
        // which must be written too.
        for (c = scratch; *c; c++) output_char(out, *c);
    }
    // Arguments left over are a mismatch as well, just like missing ones.
    return next == args.count;
}

// Returns the length stored, at most size - 1 when the text was cut. 0 stands for an empty result
// and for a refused format alike; text written before the mismatch was found is thrown away.
size_t format_into(char* buf, size_t size, const char* fmt, format_arg_list args) {
    if (!buf || size == 0) return 0;
    buf[0] = '\0';
    if (!fmt) return 0;
    // A null list counts as empty, so a format that needs an argument is refused instead of
    // reading through null.
    if (!args.args) args.count = 0;
    format_output out{buf, size, 0};
    if (!format_checked(out, fmt, args)) {
        buf[0] = '\0';
        return 0;
    }
    buf[out.len] = '\0';
    return out.len;
}

// Writes at *pos and moves it to the new end, so calls can be chained. It stays below size, and a
// refused format leaves it where it was, with the text ending there.
void format_append_va(char* buf, size_t size, size_t* pos, const char* fmt, format_arg_list args) {
    if (!buf || !pos || *pos >= size) return;
    *pos += format_into(buf + *pos, size - *pos, fmt, args);
}

// ---------------------------------------------------------------------------
// The shared buffer

static constexpr size_t format_buffer_initial = 1024;
static char* format_buffer = nullptr;
static size_t format_buffer_size = 0;

// The caller owns the block and gives it back with memory_free.
static char* alloc_zeroed(size_t n) {
    char* p = static_cast<char*>(memory_alloc(n));
    std::memset(p, 0, n);
    return p;
}

// Compares addresses as integers, since ordering pointers into unrelated objects has no defined
// result in C++.
static bool inside_format_buffer(const void* p) {
    if (!p || !format_buffer) return false;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t start = reinterpret_cast<uintptr_t>(format_buffer);
    return a >= start && a < start + format_buffer_size;
}

// A null format returns the buffer with its present contents. A refused format gives an empty
// string. Copy the result if it must outlive the next call; that call may overwrite or free it.
char* format_static_va(const char* fmt, format_arg_list args) {
    if (!format_buffer) {
        format_buffer = alloc_zeroed(format_buffer_initial);
        format_buffer_size = format_buffer_initial;
    }
    if (!fmt) return format_buffer;
    if (!args.args) args.count = 0;

    // Text that lives in the shared buffer must survive until the formatting is done,
    // so the result then goes to a fresh buffer and the old one is freed afterwards.
    bool shared = inside_format_buffer(fmt);
    // Only text arguments matter, because their characters are read during formatting; a plain
    // pointer is merely printed as an address.
    for (size_t i = 0; i < args.count && !shared; i++) {
        if (args.args[i].type == format_arg_type::text) shared = inside_format_buffer(args.args[i].s);
    }
    char* target = shared ? alloc_zeroed(format_buffer_size) : format_buffer;
    size_t target_size = format_buffer_size;
    for (;;) {
        size_t len = format_into(target, target_size, fmt, args);
        // A completely full buffer looks the same as a cut text, so at least one byte must stay
        // spare: with 1024 bytes, 1022 characters are accepted, while 1023 cause another pass with
        // 2048.
        if (len + 1 < target_size) break;
        char* bigger = alloc_zeroed(target_size * 2);
        // Only a temporary block is freed here. The shared buffer may still hold the format or an
        // argument for the next pass.
        if (target != format_buffer) memory_free(target);
        target = bigger;
        target_size *= 2;
    }
    // Ownership passes to the new block only after formatting is finished. The larger size is kept
    // for later calls; the buffer never shrinks.
    if (target != format_buffer) {
        memory_free(format_buffer);
        format_buffer = target;
        format_buffer_size = target_size;
    }
    return format_buffer;
}

// Pointers returned earlier by format_static_va are invalid after this. Clearing pointer and size
// lets the next call start with a fresh buffer.
void free_format_buffer() {
    memory_free(format_buffer);
    format_buffer = nullptr;
    format_buffer_size = 0;
}

// ---------------------------------------------------------------------------
// Errors

void error_printf_va(const char* fmt, format_arg_list args) {
    // Uses its own storage, so reporting an error does not disturb text in the shared buffer.
    // Messages are cut at 1023 characters.
    char text[text_bytes];
    format_into(text, sizeof text, fmt, args);
    report_error(text);
}

// Formats as error_printf_va does, with the same limit; a format that does not fit its arguments
// passes an empty text on to quit_with.
void quit_printf_va(const char* fmt, format_arg_list args) {
    char text[text_bytes];
    format_into(text, sizeof text, fmt, args);
    quit_with(text);
}
