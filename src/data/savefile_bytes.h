#pragma once
// The savefile's byte layer: one set of transfer routines moves each value
// between memory and the file in the direction of savefile_direction, so the
// reading and the writing code share every line. Every byte after the four
// version bytes is chained with the raw byte stored before it; integers are
// little-endian. The file lives whole in memory: the writer builds it in a
// growable buffer, the reader is handed all of its bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file being written or read. A data-file cache can use the same transfers
// over a stream of its own with chaining off.
struct byte_stream {
    std::vector<uint8_t> bytes;  // writing: the file so far; reading: the whole file
    size_t pos = 0;              // next byte to read
    uint8_t chain = 0;           // the last raw byte read or written
    bool chained = true;         // false: bytes are stored as they are
    bool truncated = false;      // sticky: a read went past the end
    uint32_t value_sum = 0;      // the write sums
    uint32_t raw_sum = 0;
};

// Non-zero while reading, zero while writing.
extern uint8_t savefile_direction;
// The stream the transfers move through; set by the caller before a transfer.
extern byte_stream* savefile_stream;

// The version of the file being read.
extern uint8_t savefile_version_major;
extern uint8_t savefile_version_minor;
extern uint8_t savefile_version_patch;
extern uint8_t savefile_version_extra;

// Targets of filler fields and of fields a version no longer uses.
extern uint8_t savefile_scratch;
extern uint16_t savefile_scratch16;

// Past the end: 255 combined as usual, and the stream marked truncated.
uint8_t savefile_get_byte();
void savefile_put_byte(uint8_t value);

void savefile_io_u8(uint8_t* v);
void savefile_io_s8(int8_t* v);
void savefile_io_u16(uint16_t* v);
void savefile_io_s16(int16_t* v);
void savefile_io_u32(uint32_t* v);
void savefile_io_s32(int32_t* v);
// Reading keeps at most max - 1 characters, drops the rest of the string and
// always terminates the buffer; writing puts the text and its zero byte.
void savefile_io_string(char* buffer, size_t max);
// count filler bytes (or 16-bit words) through the scratch values.
void savefile_io_filler8(int count);
void savefile_io_filler16(int count);

// True only while reading a file older than the given version.
bool savefile_older_than(int major, int minor, int patch, int extra);

// Writing: the four version bytes, plain, seeding the chain.
void savefile_put_version(uint8_t major, uint8_t minor, uint8_t patch, uint8_t extra);

// A loading note at the next note row (2..23, wrapping), centred for an
// 80-column screen; the last one is kept in savefile_last_note.
void savefile_note(const char* text);
// Notes start again at row 2.
void savefile_reset_notes();
constexpr size_t SAVEFILE_NOTE_SIZE = 160;
extern char savefile_last_note[SAVEFILE_NOTE_SIZE];
// Every note since savefile_reset_notes, one a line.
extern std::string savefile_notes;

// The file's bytes as plain values: the four version bytes, then every
// chained byte decoded (the two stored sums included).
std::vector<uint8_t> savefile_decode(const std::vector<uint8_t>& file);
// Plain values back to a chained file; the last eight values are replaced by
// the two sums of the bytes before them. Fewer than 12 values give them back
// unchanged.
std::vector<uint8_t> savefile_encode(const std::vector<uint8_t>& plain);
// True when the file has its version, at least its sums, and the two stored
// sums match its bytes.
bool savefile_sums_match(const std::vector<uint8_t>& file);

constexpr size_t SAVEFILE_VERSION_BYTES = 4;
constexpr size_t SAVEFILE_SUM_BYTES = 8;
