/*
 * Turns a line-based text file into an array of records with a name buffer and a text buffer, and
 * keeps a binary cache of the result so that the text is parsed only when the cache cannot be
 * used. data_file_load drives this: it tries the cache, else parses the text through the header's
 * line parser, writes the cache and reads it back, so that both ways end in raw_file_read. Records
 * refer to strings by offset into the two buffers, with 0 for none. The parsing helpers share the
 * line number, the last record index and the offset of the open text, so one file is parsed at a
 * time. A failed byte stream stays failed, which lets callers make many calls and check once.
 */
#include "data/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/format.h"
#include "ui/messages.h"
#include "core/strings.h"
#include "core/lib_paths.h"
#include "platform/colors.h"

// Both serve the error report. The record starts at -1 so that index 0 passes the rising-order
// test in edit_check_record_index.
int32_t edit_file_line = 0;
int32_t edit_file_record = -1;

void (*data_file_message_hook)(const char* text) = nullptr;

// Indexed by error code, so the order has to follow the codes. The assertion below guards the
// number of texts, not their order.
const char* const data_file_error_texts[DATA_FILE_ERROR_COUNT] = {
    "unknown",
    "parse error",
    "obsolete file",
    "missing record header",
    "non-sequential records",
    "invalid flag specification",
    "undefined directive",
    "out of memory",
    "value out of bounds",
    "too few arguments",
    "too many arguments",
    "too many allocation entries",
    "invalid spell frequency",
    "the index number exceeds the limit set in limits.txt",
    "more than one quest per level",
    "too many entries",
    "vault too big",
    "undescribed",
    "undescribed",
    "flags being defined for a pval 1 of zero value",
    "flags being defined for a pval 2 of zero value",
    "flags being defined for a pval 3 of zero value",
    "need to know how many essences are being used",
    "more than four different kinds of essences for the same object",
    "unknown array",
    "no array specified",
    "invalid store (out of bounds)",
    "Color index is not recognized by the game",
    "feature verification failed",
};
static_assert(sizeof data_file_error_texts / sizeof data_file_error_texts[0] == 29);

// The text offset that a continuing "D:" line may extend: the last text
// started. Any other offset would be appended to someone else's string.
static uint32_t open_text_offset = 0;

// Codes outside the table, negative ones included, give "unknown", so a parser or record check may
// return any nonzero value.
const char* data_file_error_text(int code) {
    if (code < 1 || code >= DATA_FILE_ERROR_COUNT) return "unknown";
    return data_file_error_texts[code];
}

static void data_file_show(const char* text) {
    if (data_file_message_hook) {
        data_file_message_hook(text);
    } else {
        message_show(text);
    }
}

// Resets the whole header, so hooks, capacities and version numbers have to be set after this
// call.
void edit_header_init(data_file_header* header, uint16_t count, uint16_t size) {
    *header = data_file_header{};
    header->record_count = count;
    header->record_size = size;
    // Cannot overflow: 65535 * 65535 still fits in 32 bits.
    header->record_bytes = static_cast<uint32_t>(count) * size;
    // record_size is a record's length in the cache, record_stride its length in memory. They
    // start out equal but are used separately.
    header->record_stride = size;
}

// ---------------------------------------------------------------------------
// Byte streams

static bool writer_room(cache_writer& w, size_t n) {
    // Comparing with the room left, instead of adding n to pos, cannot wrap for a huge n. It
    // relies on pos never passing size.
    if (w.failed || !w.data || n > w.size - w.pos) {
        w.failed = true;
        return false;
    }
    return true;
}

// Writes the low byte first whatever the machine's own order: 0x1234 in two bytes becomes 34 12.
// Room is checked for the whole value, so a value is never half written.
static void put_le(cache_writer& w, uint32_t v, int bytes) {
    if (!writer_room(w, static_cast<size_t>(bytes))) return;
    for (int i = 0; i < bytes; i++) w.data[w.pos++] = static_cast<uint8_t>(v >> (8 * i));
}

void put_u8(cache_writer& w, uint8_t v) { put_le(w, v, 1); }
// Signed values are stored in two's complement: -2 becomes FE in one byte and FE FF in two.
void put_s8(cache_writer& w, int8_t v) { put_le(w, static_cast<uint8_t>(v), 1); }
void put_u16(cache_writer& w, uint16_t v) { put_le(w, v, 2); }
void put_s16(cache_writer& w, int16_t v) { put_le(w, static_cast<uint16_t>(v), 2); }
void put_u32(cache_writer& w, uint32_t v) { put_le(w, v, 4); }
void put_s32(cache_writer& w, int32_t v) { put_le(w, static_cast<uint32_t>(v), 4); }

void put_bytes(cache_writer& w, const void* bytes, size_t n) {
    // Zero bytes succeed even from a null pointer, which cache_image needs when a file has no
    // names or no texts.
    if (n == 0 || !writer_room(w, n)) return;
    if (!bytes) {
        w.failed = true;
        return;
    }
    std::memcpy(w.data + w.pos, bytes, n);
    w.pos += n;
}

void put_zeros(cache_writer& w, size_t n) {
    if (n == 0 || !writer_room(w, n)) return;
    std::memset(w.data + w.pos, 0, n);
    w.pos += n;
}

bool get_bytes(cache_reader& r, void* bytes, size_t n) {
    if (r.failed || !r.data || n > r.size - r.pos || (n && !bytes)) {
        r.failed = true;
        // The destination is cleared on failure, so a caller that checks only at the end works
        // with zeros and not with uninitialised memory. The position does not move.
        if (bytes && n) std::memset(bytes, 0, n);
        return false;
    }
    if (n) std::memcpy(bytes, r.data + r.pos, n);
    r.pos += n;
    return true;
}

bool get_skip(cache_reader& r, size_t n) {
    if (r.failed || !r.data || n > r.size - r.pos) {
        r.failed = true;
        return false;
    }
    r.pos += n;
    return true;
}

// An offset is sound when it is 0 (none) or inside the buffer, whose last
// byte is a terminator, so the string it starts ends inside it too.
static bool offset_check(cache_reader& r, uint32_t v, bool names) {
    if (v == 0) return true;
    const data_file_header* h = r.header;
    // The limits are the lengths in the header, so the string buffers must be loaded before any
    // record is read. A reader without a header refuses every nonzero offset.
    bool ok = h && (names ? h->names && v < h->name_bytes : h->texts && v < h->text_bytes);
    if (!ok) r.failed = true;
    return ok;
}

// The offset is looked at only after the read succeeded. A bad offset marks the reader as failed
// too, so a record reader that ignores this result is still caught.
bool get_name_offset16(cache_reader& r, uint16_t* v) { return get_u16(r, v) && offset_check(r, *v, true); }
bool get_name_offset32(cache_reader& r, uint32_t* v) { return get_u32(r, v) && offset_check(r, *v, true); }
bool get_text_offset16(cache_reader& r, uint16_t* v) { return get_u16(r, v) && offset_check(r, *v, false); }
bool get_text_offset32(cache_reader& r, uint32_t* v) { return get_u32(r, v) && offset_check(r, *v, false); }

// ---------------------------------------------------------------------------
// Buffers

// Copies text into buf and decodes its escapes; false when it does not fit.
static bool decoded_copy(char* buf, size_t size, const char* text) {
    // The length is tested before decoding, so text that would fit only once decoded is refused as
    // well.
    if (!text || std::strlen(text) >= size) return false;
    copy_bounded(buf, text, size);
    decode_text_escapes(buf, 0);
    return true;
}

uint32_t edit_store_name(data_file_header* header, const char* text) {
    char buf[DATA_FILE_LINE_SIZE];
    if (!header->names || !decoded_copy(buf, sizeof buf, text)) return 0;
    uint64_t length = std::strlen(buf);
    // The sum is made in 64 bits, so it cannot wrap before it is compared with the capacity.
    if (header->name_bytes + length + EDIT_STORE_SLACK > header->name_capacity) return 0;
    // Skips one zero byte, which ends the previous string. From an empty buffer "Dagger" goes to
    // offset 1 and name_bytes becomes 7; the next name starts at 8. No terminator is copied, so
    // the buffer must have been zeroed beforehand. Offset 0 is never handed out.
    uint32_t at = header->name_bytes + 1;
    // Keeps offsets within what the record's field can hold, which matters where a record stores
    // them in 16 bits.
    if (at > header->name_offset_max) return 0;
    std::memcpy(header->names + at, buf, length);
    header->name_bytes = at + static_cast<uint32_t>(length);
    return at;
}

int edit_store_text(uint32_t* record_text_offset, data_file_header* header, const char* text) {
    char buf[DATA_FILE_LINE_SIZE];
    if (!header->texts || !decoded_copy(buf, sizeof buf, text)) return 0;
    uint64_t length = std::strlen(buf);
    if (header->text_bytes + length + EDIT_STORE_SLACK > header->text_capacity) return 0;
    // A record without text starts a new string; later calls join on directly, with no separator.
    // With an empty buffer "abc" goes to offset 1 and text_bytes becomes 4; a following "de" is
    // copied to 4 and gives "abcde".
    if (*record_text_offset == 0) {
        uint32_t at = header->text_bytes + 1;
        if (at > header->text_offset_max) return 0;
        header->text_bytes = at;
        *record_text_offset = at;
        open_text_offset = at;
    } else if (*record_text_offset != open_text_offset) {
        return 0;
    }
    std::memcpy(header->texts + header->text_bytes, buf, length);
    header->text_bytes += static_cast<uint32_t>(length);
    return 1;
}

// ---------------------------------------------------------------------------
// Line helpers

// A whole decimal number (optional sign) of the n characters at s.
static bool read_whole_number(const char* s, size_t n, int64_t* value) {
    size_t i = 0;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // An empty range or a lone sign is not a number.
    if (i == n) return false;
    int64_t v = 0;
    for (; i < n; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        // Beyond 32 bits every index is out of bounds anyway; stop growing.
        if (v < (int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
    }
    *value = negative ? -v : v;
    return true;
}

int edit_check_record_index(data_file_header* header, int index) {
    // Indexes must rise but may leave gaps: after record 5, index 5 is refused and 7 is accepted.
    // An accepted index is remembered for the next comparison and for the error report.
    if (index <= edit_file_record) return edit_err_non_sequential;
    if (index >= static_cast<int>(header->record_count)) return edit_err_too_many_entries;
    edit_file_record = index;
    return 0;
}

int edit_start_record(const char* line, data_file_header* header, int* index, uint32_t* name_offset) {
    // For "N:12:Dagger" the body is "12:Dagger", which gives index 12 and the name "Dagger".
    // Skipping two characters relies on the driver having checked for the colon in second place.
    const char* body = line + 2;
    const char* colon = std::strchr(body, ':');
    if (!colon || colon[1] == '\0') return edit_err_parse;
    int64_t value;
    if (!read_whole_number(body, static_cast<size_t>(colon - body), &value)) return edit_err_parse;
    // Clamping keeps a huge number from wrapping into a valid index: too large becomes INT_MAX and
    // fails the count test, too small fails the order test.
    int clamped = value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
    int code = edit_check_record_index(header, clamped);
    if (code) return code;
    // Comes after the index check, so a refused record leaves nothing in the name buffer. The
    // caller's index and offset are set only when both steps succeed.
    uint32_t at = edit_store_name(header, colon + 1);
    if (at == 0) return edit_err_memory;
    *index = clamped;
    *name_offset = at;
    return 0;
}

int edit_append_text(const char* line, data_file_header* header, uint32_t* record_text_offset) {
    // A full buffer, a line that is too long and a text that is no longer the last one are all
    // reported as out of memory.
    return edit_store_text(record_text_offset, header, line + 2) ? 0 : edit_err_memory;
}

// Expects a form such as "G:|:w". The tests run from left to right and stop at the first failure,
// so a short line is never read past its terminator.
int edit_parse_glyph(const char* line, uint8_t* symbol, uint8_t* colour) {
    // The symbol may be any character, ':' included; the colour letter ends the line.
    if (line[2] == '\0' || line[3] != ':' || line[4] == '\0' || line[5] != '\0') return edit_err_parse;
    uint8_t letter = static_cast<uint8_t>(line[4]);
    int8_t index = color_letter_to_index(letter);
    // Colour 1 is accepted for the letter 'w' alone; another letter that maps to 1 is refused.
    if (index < 0 || (index == 1 && letter != 'w')) return edit_err_color;
    *symbol = static_cast<uint8_t>(line[2]);
    *colour = static_cast<uint8_t>(index);
    return 0;
}

// Null entries in the table are gaps and are passed over. If a name occurs twice, the first
// position counts.
static int flag_position(const char* const* names, int count, const char* name) {
    if (!names || !name) return -1;
    for (int i = 0; i < count; i++)
        if (names[i] && std::strcmp(names[i], name) == 0) return i;
    return -1;
}

// The position in the table is the bit number: a name at position 5 sets 0x20. The table must have
// 32 entries, as all of them may be looked at. An unknown name returns 1 and leaves the word
// alone.
int edit_flag32_by_name(uint32_t* word, const char* const* names, const char* name) {
    int i = flag_position(names, 32, name);
    if (i < 0) return 1;
    *word |= uint32_t{1} << i;
    return 0;
}

int edit_flag16_by_name(uint16_t* word, const char* const* names, const char* name) {
    int i = flag_position(names, 16, name);
    if (i < 0) return 1;
    *word = static_cast<uint16_t>(*word | (1u << i));
    return 0;
}

static bool flag_separator(char c) { return c == ' ' || c == '|'; }

// A run of blanks and bars counts as one separator, so "A | B" and "A|B" give the same two names.
// The sets are searched in order and the first that knows the name takes it. Flags set before an
// unknown name stay set.
int edit_parse_flags(const char* body, const edit_flag_set* sets, int set_count, const char* unknown_format) {
    char name[DATA_FILE_LINE_SIZE];
    const char* p = body;
    while (*p) {
        while (flag_separator(*p)) p++;
        if (!*p) break;
        size_t n = 0;
        while (p[n] && !flag_separator(p[n])) n++;
        if (n >= sizeof name) return edit_err_flag;
        std::memcpy(name, p, n);
        name[n] = '\0';
        p += n;

        bool found = false;
        for (int s = 0; s < set_count && !found; s++) {
            const edit_flag_set& set = sets[s];
            // A set takes part only when its count matches the width of its word, because the
            // lookups go through a fixed 32 or 16 names. Any other set is passed over.
            if (set.word32 && set.count == 32) {
                found = edit_flag32_by_name(set.word32, set.names, name) == 0;
            } else if (set.word16 && set.count == 16) {
                found = edit_flag16_by_name(set.word16, set.names, name) == 0;
            }
        }
        if (!found) {
            // The format must take exactly one string, the unknown name. A null format leaves out
            // the message but not the error.
            if (unknown_format) {
                char message[MESSAGE_BUFFER_SIZE];
                format_bounded(message, sizeof message, unknown_format, static_cast<const char*>(name));
                data_file_show(message);
            }
            return edit_err_flag;
        }
    }
    return 0;
}

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Returns how many numbers were stored before the first mismatch, much like sscanf: with
// "%d.%d.%d", "1.0.2" gives 3 and "1.0" gives 2. Text left over after the pattern is not examined,
// so a caller that cares has to check for it.
int edit_scan_numbers(const char* text, const char* pattern, int64_t* values, int max_values) {
    int count = 0;
    const char* s = text;
    for (const char* p = pattern; *p; p++) {
        if (p[0] == '%' && p[1] == 'd') {
            p++;
            // Stops when the caller's array is full, even if the pattern asks for more.
            if (count >= max_values) break;
            while (is_blank(*s)) s++;
            const char* start = s;
            if (*s == '-' || *s == '+') s++;
            while (*s >= '0' && *s <= '9') s++;
            int64_t v;
            // Fails when no digit followed, since the range is then empty or a lone sign.
            if (!read_whole_number(start, static_cast<size_t>(s - start), &v)) break;
            if (v < INT32_MIN || v > INT32_MAX) break;
            values[count++] = v;
        } else if (is_blank(*p)) {
            while (is_blank(*s)) s++;
        } else {
            // Also ends the scan when the text runs out, because its terminator matches no pattern
            // character.
            if (*s != *p) break;
            s++;
        }
    }
    return count;
}

// ---------------------------------------------------------------------------
// The driver

int edit_file_parse_lines(FILE* stream, char* line_buffer, size_t size, data_file_header* header,
                          data_line_parser line_parser) {
    // Restarts the shared state for this file. The string buffers are not cleared here, so they
    // must arrive zeroed, as data_file_load provides them.
    edit_file_record = -1;
    edit_file_line = 0;
    header->name_bytes = 0;
    header->text_bytes = 0;
    open_text_offset = 0;
    bool version_seen = false;
    // A smaller size would make the subtraction of 2 below wrap to a huge limit.
    if (!line_buffer || size < 2) return edit_err_parse;
    // If the stream yields no line at all, the error report shows an empty one and not
    // uninitialised memory.
    line_buffer[0] = '\0';
    // The reader hands over longer lines in pieces; a line that fills it may
    // have been cut, and a cut line must not pass for a whole one.
    const size_t longest = (size < DATA_FILE_LINE_SIZE ? size : DATA_FILE_LINE_SIZE) - 2;

    char work[DATA_FILE_LINE_SIZE];
    while (file_read_line(stream, line_buffer, size) == 0) {
        edit_file_line++;
        if (line_buffer[0] == '\0' || line_buffer[0] == '#') continue;
        if (std::strlen(line_buffer) > longest) return edit_err_parse;
        // Lets the parsers start at the third character without a check of their own. A line of
        // one character fails here, as its second is the terminator.
        if (line_buffer[1] != ':') return edit_err_parse;

        // A version line must come before the first data line and match all three numbers of the
        // header. A later one is compared in the same way.
        if (line_buffer[0] == 'V') {
            int64_t v[3];
            if (edit_scan_numbers(line_buffer + 2, "%d.%d.%d", v, 3) != 3 || v[0] != header->version_major ||
                v[1] != header->version_minor || v[2] != header->version_patch)
                return edit_err_obsolete;
            version_seen = true;
            continue;
        }
        if (!version_seen) return edit_err_obsolete;

        // The parser may cut its copy apart; the report shows the line as read.
        copy_bounded(work, line_buffer, sizeof work);
        // Without a line parser the first data line is an undefined directive.
        int code = line_parser ? line_parser(work, header) : edit_err_directive;
        if (code) return code;
    }
    // So far the length stops just before the last string's terminator; now it takes that in, so 7
    // for "Dagger" becomes 8. The cache then holds the final zero that buffer_sound looks for. A
    // buffer with no strings stays at 0.
    if (header->name_bytes) header->name_bytes++;
    if (header->text_bytes) header->text_bytes++;
    return version_seen ? 0 : edit_err_obsolete;
}

// Ends the program after showing line, record and text, so data_file_load carries on after it with
// no error handling of its own.
void edit_file_error(const char* name, int code, const char* line) {
    char text[MESSAGE_BUFFER_SIZE];
    format_bounded(text, sizeof text, "Error at line %d of '%s.txt'.", edit_file_line, name);
    data_file_show(text);
    format_bounded(text, sizeof text, "Record %d contains a '%s' error.", edit_file_record,
                   data_file_error_text(code));
    data_file_show(text);
    // Cut so that the message line still shows it.
    char shown[MESSAGE_LONGEST_SHOWN - 16];
    copy_bounded(shown, line ? line : "", sizeof shown);
    format_bounded(text, sizeof text, "Parsing '%s'.", static_cast<const char*>(shown));
    data_file_show(text);
    settle_message_line();
    quit_printf("Error in '%s.txt' file.", name);
}

// Pointers and lengths are reset together so that the header can be filled again. Capacities,
// record sizes and hooks stay.
void data_file_free(data_file_header* header) {
    memory_free(header->records);
    memory_free(header->names);
    memory_free(header->texts);
    header->records = nullptr;
    header->names = nullptr;
    header->texts = nullptr;
    header->name_bytes = 0;
    header->text_bytes = 0;
}

static void* zeroed_block(size_t n) {
    // A file without strings still gets a block, one zero byte long.
    if (n == 0) n = 1;
    void* p = memory_alloc(n);
    std::memset(p, 0, n);
    return p;
}

static void allocate_records(data_file_header* header) {
    // Uses the stride, the size in memory, and not the packed size in the cache.
    header->records = zeroed_block(static_cast<size_t>(header->record_count) * header->record_stride);
}

// Writes 4 + 4 + 16 + 16 = 40 bytes. raw_file_read takes the fields in the same order, so a change
// here has to be made there too.
static void put_header(cache_writer& w, const data_file_header& h) {
    put_u8(w, h.version_major);
    put_u8(w, h.version_minor);
    put_u8(w, h.version_patch);
    put_u8(w, h.version_extra);
    put_u16(w, h.record_count);
    put_u16(w, h.record_size);
    put_u32(w, h.header_size);
    put_u32(w, h.record_bytes);
    put_u32(w, h.name_bytes);
    put_u32(w, h.text_bytes);
    put_zeros(w, 16);  // the four pointer slots
}

static bool buffer_sound(const std::vector<uint8_t>& blob, size_t at, uint32_t n) {
    // The leading zero makes offset 0 an empty string, the final one ends the last string. An
    // empty buffer is accepted first, because its position may be the end of the blob.
    return n == 0 || (blob[at] == 0 && blob[at + n - 1] == 0);
}

// For failures after the header's old buffers were released. The earlier checks return -1 directly
// and leave the header as it was.
static int raw_file_reject(data_file_header* header) {
    data_file_free(header);
    return -1;
}

int raw_file_read(int fd, data_file_header* header) {
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(DATA_FILE_HEADER_SIZE)) return -1;
    // Nothing larger than the file's layout allows is ever read.
    uint64_t largest = uint64_t{DATA_FILE_HEADER_SIZE} + header->record_bytes + header->name_capacity +
                       header->text_capacity;
    uint64_t size = static_cast<uint64_t>(info.st_size);
    // Tested before the allocation, so an oversized file costs no memory.
    if (size > largest || size > SIZE_MAX) return -1;
    std::vector<uint8_t> blob(static_cast<size_t>(size));
    if (file_seek(fd, 0) != 0 || file_read_chunked(fd, blob.data(), blob.size()) != 0) return -1;

    // This reader covers the file head, which has no string offsets, so it needs no header. The
    // results of the reads below are tested together through the failed flag.
    cache_reader r{blob.data(), blob.size(), 0, false, nullptr};
    uint8_t major, minor, patch, extra;
    uint16_t count, record_size;
    uint32_t header_size, record_bytes, name_bytes, text_bytes;
    get_u8(r, &major);
    get_u8(r, &minor);
    get_u8(r, &patch);
    get_u8(r, &extra);
    get_u16(r, &count);
    get_u16(r, &record_size);
    get_u32(r, &header_size);
    get_u32(r, &record_bytes);
    get_u32(r, &name_bytes);
    get_u32(r, &text_bytes);
    get_skip(r, 16);
    // The cache has to agree with the header on version, record count and record size. A change to
    // the record layout that alters its size therefore makes old caches unusable.
    if (r.failed || major != header->version_major || minor != header->version_minor ||
        patch != header->version_patch || extra != header->version_extra || count != header->record_count ||
        record_size != header->record_size || header_size != DATA_FILE_HEADER_SIZE ||
        record_bytes != header->record_bytes)
        return -1;
    // A buffer with capacity 0 must be empty in the file, since it is not loaded below.
    if (name_bytes > header->name_capacity || text_bytes > header->text_capacity) return -1;
    // The parts must fill the file exactly; a cut file or one with extra bytes at the end is
    // refused.
    if (size != uint64_t{DATA_FILE_HEADER_SIZE} + record_bytes + name_bytes + text_bytes) return -1;
    // The layout is head, records, names, texts, with no gaps.
    const size_t names_at = DATA_FILE_HEADER_SIZE + record_bytes;
    const size_t texts_at = names_at + name_bytes;
    if (!buffer_sound(blob, names_at, name_bytes) || !buffer_sound(blob, texts_at, text_bytes)) return -1;

    data_file_free(header);
    if (header->name_capacity) {
        header->names = static_cast<char*>(zeroed_block(name_bytes));
        if (name_bytes) std::memcpy(header->names, blob.data() + names_at, name_bytes);
        // Set before the records are read, because the offset checks compare against it.
        header->name_bytes = name_bytes;
    }
    if (header->text_capacity) {
        header->texts = static_cast<char*>(zeroed_block(text_bytes));
        if (text_bytes) std::memcpy(header->texts, blob.data() + texts_at, text_bytes);
        header->text_bytes = text_bytes;
    }
    allocate_records(header);
    if (!header->read_record) return raw_file_reject(header);
    for (int i = 0; i < header->record_count; i++) {
        // Each record gets a reader limited to its own bytes, so a wrong record reader cannot run
        // on into the next record.
        cache_reader rec{blob.data() + DATA_FILE_HEADER_SIZE + static_cast<size_t>(i) * record_size, record_size,
                         0, false, header};
        bool ok = header->read_record(rec, data_record(*header, i));
        // A record that leaves bytes unread is refused too, as its reader and the stored layout
        // then disagree.
        if (!ok || rec.failed || rec.pos != record_size) return raw_file_reject(header);
    }
    // Runs after the last record is loaded, so a check may also look at records with a higher
    // index.
    if (header->check_record) {
        for (int i = 0; i < header->record_count; i++)
            if (header->check_record(*header, i) != 0) return raw_file_reject(header);
    }
    return 0;
}

// The cache image of the parsed file. Empty when a record writer does not
// produce exactly record_size bytes.
static std::vector<uint8_t> cache_image(const data_file_header& h) {
    size_t total = size_t{DATA_FILE_HEADER_SIZE} + h.record_bytes + h.name_bytes + h.text_bytes;
    std::vector<uint8_t> image(total);
    cache_writer w{image.data(), image.size(), 0, false};
    put_header(w, h);
    for (int i = 0; i < h.record_count; i++) {
        // Measures each record by itself, so that one too long and one too short cannot cancel out
        // in the total.
        size_t start = w.pos;
        h.write_record(w, data_record(h, i));
        if (w.failed || w.pos - start != h.record_size) return {};
    }
    put_bytes(w, h.names, h.name_bytes);
    put_bytes(w, h.texts, h.text_bytes);
    if (w.failed || w.pos != total) return {};
    return image;
}

// The system's reason for the last failure; a short write sets no errno.
static const char* failure_reason(int saved_errno) {
    return saved_errno != 0 ? std::strerror(saved_errno) : "the write stopped short";
}

// Writes the image under a temporary name and renames it into place, so that
// a failed write never leaves a damaged cache or the tail of an older one.
// Any failure quits naming the file that failed and why: going on would
// read back the old cache, which no longer matches the text just parsed.
static void write_cache_file(const char* path, const std::vector<uint8_t>& image) {
    char temp[1024];
    size_t pos = 0;
    format_append(temp, sizeof temp, &pos, "%s.new", path);
    if (pos >= sizeof temp) quit_printf("Cannot create the '%s.new' file! (the path is too long)", path);
    file_access_begin();
    // A temporary left by a start that died half-way would block the create.
    file_delete(temp);
    errno = 0;
    int fd = file_create(temp, 0644);
    // Saved at once, because ending the file access may change errno before the report is made.
    const int create_errno = errno;
    file_access_end();
    if (fd < 0) quit_printf("Cannot create the '%s' file! (%s)", static_cast<const char*>(temp), failure_reason(create_errno));
    errno = 0;
    bool ok = file_write_chunked(fd, image.data(), image.size()) == 0;
    int saved_errno = errno;
    // The file is closed whether or not the write succeeded, but a failed close replaces the
    // reason only when the write was good, so the first failure is the one reported.
    if (file_close(fd) != 0 && ok) {
        ok = false;
        saved_errno = errno;
    }
    if (!ok) {
        // The reason is already saved, so errno may change while the temporary file is deleted.
        file_delete(temp);
        quit_printf("Cannot write the '%s' file! (%s)", static_cast<const char*>(temp), failure_reason(saved_errno));
    }
    errno = 0;
    if (file_rename(temp, path) != 0) {
        saved_errno = errno;
        file_delete(temp);
        quit_printf("Cannot rename '%s' to '%s'! (%s)", static_cast<const char*>(temp), path, failure_reason(saved_errno));
    }
}

// Returns 0 with records and strings in the header, or ends the program.
int data_file_load(const char* name, data_file_header* header) {
    char file_name[256];
    char raw_path[1024];
    char text_path[1024];
    // A name that fills the buffer may have been cut and would point to another file, so it is
    // refused like a path that does not fit.
    if (!name || format_bounded(file_name, sizeof file_name, "%s.raw", name) >= sizeof file_name - 1 ||
        join_path(raw_path, sizeof raw_path, lib_dir_data, file_name) != 0)
        quit_printf("Cannot load '%s.raw' file.", name ? name : "");
    // Both hooks are needed, since parsed records are written to the cache and then read back.
    // Testing now keeps a missing one from showing up after the parse.
    if (!header->write_record || !header->read_record)
        quit_printf("The '%s' data file has no cache layout.", name);

    // 1. The cache, unless its text file is newer.
    file_access_begin();
    int fd = file_open_binary(raw_path, O_RDONLY);
    file_access_end();
    if (fd >= 0) {
        format_bounded(file_name, sizeof file_name, "%s.txt", name);
        // The cache is read only when the text is not newer. A rejected one is no error: the text
        // is parsed and the cache replaced.
        bool used = source_newer_than(fd, file_name) == 0 && raw_file_read(fd, header) == 0;
        file_close(fd);
        if (used) return 0;
    }

    // 2. Fresh buffers.
    data_file_free(header);
    allocate_records(header);
    // Full capacity while parsing, because the final length is not yet known; reading the cache
    // allocates just the bytes in use. The zeroing supplies the terminators that the store
    // functions do not write.
    if (header->name_capacity) header->names = static_cast<char*>(zeroed_block(header->name_capacity));
    if (header->text_capacity) header->texts = static_cast<char*>(zeroed_block(header->text_capacity));

    // 3. Parse the text.
    format_bounded(file_name, sizeof file_name, "%s.txt", name);
    FILE* stream = nullptr;
    if (join_path(text_path, sizeof text_path, lib_dir_edit, file_name) == 0) stream = file_open_stream(text_path, "r");
    if (!stream) quit_printf("Cannot open '%s.txt' file.", name);
    char line[DATA_FILE_LINE_SIZE];
    int code = edit_file_parse_lines(stream, line, sizeof line, header, header->line_parser);
    file_close_stream(stream);
    // The buffer still holds the line at which parsing stopped, which is what the report shows.
    if (code) edit_file_error(name, code, line);
    if (header->check_record) {
        for (int i = 0; i < header->record_count; i++) {
            code = header->check_record(*header, i);
            if (code) {
                // The checks run after the last line, so the record number is set here for the
                // report; the line shown with it is the last one read.
                edit_file_record = i;
                edit_file_error(name, code, line);
            }
        }
    }

    // 4, 5. The cache.
    std::vector<uint8_t> image = cache_image(*header);
    // An empty image means that a record writer produced the wrong number of bytes. A valid image
    // is never empty, as it holds at least the head.
    if (image.empty()) quit_printf("The '%s' records do not match their cache layout.", name);
    write_cache_file(raw_path, image);

    // 6, 7. Play with what the cache gives back.
    data_file_free(header);
    file_access_begin();
    fd = file_open_binary(raw_path, O_RDONLY);
    file_access_end();
    if (fd < 0) quit_printf("Cannot load '%s.raw' file.", name);
    // The parsed buffers are dropped in favour of the cached ones, so a first start runs on the
    // same data, checked the same way, as later starts from the cache.
    code = raw_file_read(fd, header);
    file_close(fd);
    if (code != 0) quit_printf("Cannot parse '%s.raw' file.", name);
    return 0;
}
