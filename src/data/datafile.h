#pragma once
// The data files of the edit directory: the common line syntax, the driver
// that hands each line to the file's own parser, the shared name and text
// buffers, the error codes and their report, and the compiled cache
// (<name>.raw in the data directory), written and read field by field.

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct data_file_header;
struct cache_writer;
struct cache_reader;

// A file's line parser: the whole line ("X:body"), 0 or an error code.
using data_line_parser = int (*)(char* line, data_file_header* header);
// Writes one record in its cache form: exactly record_size bytes.
using data_record_writer = void (*)(cache_writer& out, const void* record);
// Reads one record of record_size bytes; false when the bytes are not a
// sound record (a get_ failed, an offset outside its buffer, ...).
using data_record_reader = bool (*)(cache_reader& in, void* record);
// The checks parsing makes, run on record `index` (unused records included)
// after a file is parsed and after a cache is read. 0 or an error code.
using data_record_check = int (*)(const data_file_header& header, int index);

constexpr uint32_t DATA_FILE_HEADER_SIZE = 40;
constexpr size_t DATA_FILE_LINE_SIZE = 1024;
constexpr uint32_t EDIT_STORE_SLACK = 8;  // kept free at the end of every buffer

// One per data file. The first ten fields are the cache's 40-byte header
// (the four pointer slots are written as 0); the rest describe the file to
// the driver and are filled by the file's owner after edit_header_init.
struct data_file_header {
    uint8_t version_major = 1;
    uint8_t version_minor = 0;
    uint8_t version_patch = 0;
    uint8_t version_extra = 0;
    uint16_t record_count = 0;
    uint16_t record_size = 0;     // bytes per record in the cache
    uint32_t header_size = DATA_FILE_HEADER_SIZE;
    uint32_t record_bytes = 0;    // record_count x record_size
    uint32_t name_bytes = 0;      // bytes used in the name buffer
    uint32_t text_bytes = 0;      // bytes used in the text buffer
    void* records = nullptr;      // record_count records of record_stride bytes
    char* names = nullptr;
    char* texts = nullptr;
    data_line_parser line_parser = nullptr;

    size_t record_stride = 0;         // bytes per record in memory (sizeof the record)
    uint32_t name_capacity = 0;       // name buffer size (size_limits.name_bytes); 0: none
    uint32_t text_capacity = 0;       // text buffer size (size_limits.text_bytes); 0: none
    uint32_t name_offset_max = UINT32_MAX;  // the largest offset a record's name field holds
    uint32_t text_offset_max = UINT32_MAX;
    data_record_writer write_record = nullptr;  // required
    data_record_reader read_record = nullptr;   // required
    data_record_check check_record = nullptr;   // optional
};

// Version 1.0.0.0, count and size, header size 40, record bytes count x size;
// record_stride = size, no buffers, no hooks, offsets unbounded. The header
// must hold no buffers (data_file_free first).
void edit_header_init(data_file_header* header, uint16_t count, uint16_t size);

inline void* data_record(const data_file_header& header, int index) {
    return static_cast<uint8_t*>(header.records) + static_cast<size_t>(index) * header.record_stride;
}
template <typename T>
T* data_record_as(const data_file_header& header, int index) {
    return static_cast<T*>(data_record(header, index));
}

// Parse state shared by the line parsers: the number of the line being
// parsed (every line read counts) and the index of the last record started.
extern int32_t edit_file_line;
extern int32_t edit_file_record;

// The error codes.
enum edit_error : int {
    edit_ok = 0,
    edit_err_parse = 1,
    edit_err_obsolete = 2,
    edit_err_missing_record = 3,
    edit_err_non_sequential = 4,
    edit_err_flag = 5,
    edit_err_directive = 6,
    edit_err_memory = 7,
    edit_err_bounds = 8,
    edit_err_too_few = 9,
    edit_err_too_many = 10,
    edit_err_allocation = 11,
    edit_err_spell_frequency = 12,
    edit_err_index_limit = 13,
    edit_err_quest_level = 14,
    edit_err_too_many_entries = 15,
    edit_err_vault_size = 16,
    edit_err_undescribed_17 = 17,
    edit_err_undescribed_18 = 18,
    edit_err_pval1_zero = 19,
    edit_err_pval2_zero = 20,
    edit_err_pval3_zero = 21,
    edit_err_essence_count = 22,
    edit_err_essence_kinds = 23,
    edit_err_unknown_array = 24,
    edit_err_no_array = 25,
    edit_err_store = 26,
    edit_err_color = 27,
    edit_err_feature_verify = 28,
};
constexpr int DATA_FILE_ERROR_COUNT = 29;  // codes 1..28; 0 is unused
extern const char* const data_file_error_texts[DATA_FILE_ERROR_COUNT];
// The text of a code, "unknown" for any other.
const char* data_file_error_text(int code);

// Where the driver and the line helpers show their messages; unset, they go
// to the message line.
extern void (*data_file_message_hook)(const char* text);

// Loads the data file name ("limits", "terrain", ...) into header: from its
// cache when that is sound and not older than the text, else by parsing the
// text, writing the cache and reading it back. Returns 0; every failure quits.
int data_file_load(const char* name, data_file_header* header);
// Reads a whole cache from fd into header after checking all of it. 0, or -1
// (header buffers freed and byte counts reset) when it cannot be trusted.
int raw_file_read(int fd, data_file_header* header);
// Parses the text file line by line. 0 or an error code; line_buffer holds
// the last line read. size at least DATA_FILE_LINE_SIZE.
int edit_file_parse_lines(FILE* stream, char* line_buffer, size_t size, data_file_header* header,
                          data_line_parser line_parser);
// Shows the three-line report of an error at the current line and record,
// waits for it to be acknowledged and quits with "Error in '<name>.txt' file.".
[[noreturn]] void edit_file_error(const char* name, int code, const char* line);
// Frees the record array and the two buffers.
void data_file_free(data_file_header* header);

// The globals through which the rest of the game reaches a loaded file: its
// records and its name and text buffers (null where the file has none).
template <typename T>
struct data_file_globals {
    T** records;
    char** names;
    char** texts;
};
// Frees the file and clears its globals.
template <typename T>
void data_file_unpublish(data_file_header* header, data_file_globals<T> g) {
    data_file_free(header);
    *header = data_file_header{};
    *g.records = nullptr;
    if (g.names) *g.names = nullptr;
    if (g.texts) *g.texts = nullptr;
}
// Loads the data file name into a header set up by init and points its
// globals at the result.
template <typename T>
void data_file_publish(const char* name, data_file_header* header, void (*init)(data_file_header*),
                       data_file_globals<T> g) {
    data_file_unpublish(header, g);
    init(header);
    data_file_load(name, header);
    *g.records = static_cast<T*>(header->records);
    if (g.names) *g.names = header->names;
    if (g.texts) *g.texts = header->texts;
}

// Buffers. Both decode character-name escapes.
// The offset of the stored name, or 0 when the buffer (or the offset field)
// would overflow.
uint32_t edit_store_name(data_file_header* header, const char* text);
// Appends text to the record's text (starting it when *record_text_offset is
// 0). 1, or 0 when the buffer (or the offset field) would overflow.
int edit_store_text(uint32_t* record_text_offset, data_file_header* header, const char* text);

// Line helpers; each returns 0 or an error code.
// "N:<index>:<name>": checks the index order and bound (4, 15), stores the
// name (7) and makes the index the current record.
int edit_start_record(const char* line, data_file_header* header, int* index, uint32_t* name_offset);
// The order and bound of an index alone (4, 15); on success it becomes the
// current record. For files whose "N:" line carries no name.
int edit_check_record_index(data_file_header* header, int index);
// A "D:" line: the body joined to the record's text (7 when full).
int edit_append_text(const char* line, data_file_header* header, uint32_t* record_text_offset);
// "G:<symbol>:<colour letter>" (1 malformed, 27 unknown colour).
int edit_parse_glyph(const char* line, uint8_t* symbol, uint8_t* colour);

// Sets the bit of the first of the 32 (16) names equal to name: 0 when found,
// 1 when not.
int edit_flag32_by_name(uint32_t* word, const char* const* names, const char* name);
int edit_flag16_by_name(uint16_t* word, const char* const* names, const char* name);
// One table of a flag list: names by bit number and the word the bits go to
// (exactly one of word32, word16 set; count 32 or 16 to match).
struct edit_flag_set {
    const char* const* names;
    int count;
    uint32_t* word32;
    uint16_t* word16;
};
// A list of names separated by blanks and '|', each looked up in the sets in
// order. An unknown name shows unknown_format (program text with one "%s")
// and gives 5.
int edit_parse_flags(const char* body, const edit_flag_set* sets, int set_count, const char* unknown_format);

// Reads numbers after a pattern in the manner of sscanf with only "%d":
// "%d" reads an optionally signed decimal (leading blanks skipped) that fits
// 32 bits, a blank matches any run of blanks, other characters match
// themselves. The count of numbers read, stopping at the first mismatch.
int edit_scan_numbers(const char* text, const char* pattern, int64_t* values, int max_values);

// The cache's byte streams, little-endian. A put_ past the end or a get_
// past the end marks the stream failed; a failed get_ gives 0.
struct cache_writer {
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool failed = false;
};
void put_u8(cache_writer& w, uint8_t v);
void put_s8(cache_writer& w, int8_t v);
void put_u16(cache_writer& w, uint16_t v);
void put_s16(cache_writer& w, int16_t v);
void put_u32(cache_writer& w, uint32_t v);
void put_s32(cache_writer& w, int32_t v);
void put_bytes(cache_writer& w, const void* bytes, size_t n);
void put_zeros(cache_writer& w, size_t n);

struct cache_reader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool failed = false;
    const data_file_header* header = nullptr;  // for the offset checks
};
// Inline: a warm start reads every cache field through these.
inline bool get_le(cache_reader& r, uint32_t* v, int bytes) {
    *v = 0;
    if (r.failed || !r.data || static_cast<size_t>(bytes) > r.size - r.pos) {
        r.failed = true;
        return false;
    }
    for (int i = 0; i < bytes; i++) *v |= static_cast<uint32_t>(r.data[r.pos++]) << (8 * i);
    return true;
}
template <class T>
inline bool get_le_as(cache_reader& r, T* v) {
    uint32_t x;
    const bool ok = get_le(r, &x, static_cast<int>(sizeof(T)));
    *v = static_cast<T>(x);
    return ok;
}
inline bool get_u8(cache_reader& r, uint8_t* v) { return get_le_as(r, v); }
inline bool get_s8(cache_reader& r, int8_t* v) { return get_le_as(r, v); }
inline bool get_u16(cache_reader& r, uint16_t* v) { return get_le_as(r, v); }
inline bool get_s16(cache_reader& r, int16_t* v) { return get_le_as(r, v); }
inline bool get_u32(cache_reader& r, uint32_t* v) { return get_le(r, v, 4); }
inline bool get_s32(cache_reader& r, int32_t* v) { return get_le_as(r, v); }
bool get_bytes(cache_reader& r, void* bytes, size_t n);
bool get_skip(cache_reader& r, size_t n);
// Offsets: also fail (and mark the stream) when the offset is not 0 and does
// not fall inside the header's name (text) buffer.
bool get_name_offset16(cache_reader& r, uint16_t* v);
bool get_name_offset32(cache_reader& r, uint32_t* v);
bool get_text_offset16(cache_reader& r, uint16_t* v);
bool get_text_offset32(cache_reader& r, uint32_t* v);

// A cache record's layout is one list of fields, written once as
//   struct L { template <class IO, class R> static void fields(IO& io, R& r); };
// and instantiated over a cache_writer (with a const record) and over a
// cache_reader, so the bytes written and the bytes read cannot disagree.
// cache_io moves a field at the width of its own type; a field of any other
// type does not compile.
inline void cache_io(cache_writer& w, const uint8_t& v) { put_u8(w, v); }
inline void cache_io(cache_writer& w, const int8_t& v) { put_s8(w, v); }
inline void cache_io(cache_writer& w, const uint16_t& v) { put_u16(w, v); }
inline void cache_io(cache_writer& w, const int16_t& v) { put_s16(w, v); }
inline void cache_io(cache_writer& w, const uint32_t& v) { put_u32(w, v); }
inline void cache_io(cache_writer& w, const int32_t& v) { put_s32(w, v); }
inline void cache_io(cache_reader& r, uint8_t& v) { get_u8(r, &v); }
inline void cache_io(cache_reader& r, int8_t& v) { get_s8(r, &v); }
inline void cache_io(cache_reader& r, uint16_t& v) { get_u16(r, &v); }
inline void cache_io(cache_reader& r, int16_t& v) { get_s16(r, &v); }
inline void cache_io(cache_reader& r, uint32_t& v) { get_u32(r, &v); }
inline void cache_io(cache_reader& r, int32_t& v) { get_s32(r, &v); }
// Several fields, in order.
template <class IO, class... Fields>
void cache_fields(IO& io, Fields&... fields) {
    (cache_io(io, fields), ...);
}
// Every element of an array, in order.
template <class IO, class Array>
void cache_io_each(IO& io, Array& values) {
    for (auto& v : values) cache_io(io, v);
}
// Name and text offsets: plain numbers in the file, checked against their
// buffer when read.
inline void cache_name_offset(cache_writer& w, const uint16_t& v) { put_u16(w, v); }
inline void cache_name_offset(cache_writer& w, const uint32_t& v) { put_u32(w, v); }
inline void cache_text_offset(cache_writer& w, const uint32_t& v) { put_u32(w, v); }
inline void cache_name_offset(cache_reader& r, uint16_t& v) { get_name_offset16(r, &v); }
inline void cache_name_offset(cache_reader& r, uint32_t& v) { get_name_offset32(r, &v); }
inline void cache_text_offset(cache_reader& r, uint32_t& v) { get_text_offset32(r, &v); }
// Padding: zeros written, skipped when read.
inline void cache_pad(cache_writer& w, size_t n) { put_zeros(w, n); }
inline void cache_pad(cache_reader& r, size_t n) { get_skip(r, n); }

template <class Record, class Layout>
void cache_record_write(cache_writer& out, const void* record) {
    Layout::fields(out, *static_cast<const Record*>(record));
}
template <class Record, class Layout>
bool cache_record_read(cache_reader& in, void* record) {
    Layout::fields(in, *static_cast<Record*>(record));
    return !in.failed;
}
// Gives the header both directions of the one layout.
template <class Record, class Layout>
void set_cache_layout(data_file_header* header) {
    header->write_record = cache_record_write<Record, Layout>;
    header->read_record = cache_record_read<Record, Layout>;
}
