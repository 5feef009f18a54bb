/*
 * Moves integers, strings and filler between memory and a byte_stream, one byte at a time through
 * savefile_get_byte and savefile_put_byte. The wider transfers are built on the 8-bit steps, so
 * chaining, the write sums and the truncation mark are handled in those two places. The caller
 * sets savefile_stream and savefile_direction first; the stream carries the chain and sums from
 * call to call. The decode, encode and sum functions work on whole files instead and must follow
 * the same chaining and sum order.
 */
#include "data/savefile_bytes.h"

#include <cstdio>
#include <cstring>

#include "core/terminal.h"
#include "ui/text_output.h"

uint8_t savefile_direction = 0;
byte_stream* savefile_stream = nullptr;
uint8_t savefile_version_major = 0;
uint8_t savefile_version_minor = 0;
uint8_t savefile_version_patch = 0;
uint8_t savefile_version_extra = 0;
uint8_t savefile_scratch = 0;
uint16_t savefile_scratch16 = 0;
char savefile_last_note[SAVEFILE_NOTE_SIZE] = {};
std::string savefile_notes;

// Row of the next note; it moves on even when no window is there to show it.
static int note_row = 2;

uint8_t savefile_get_byte() {
    byte_stream& s = *savefile_stream;
    // Stands in for a byte past the end. The read still returns a value, so callers must look at
    // truncated before they trust what they got.
    uint8_t raw = 255;
    if (s.pos < s.bytes.size()) {
        raw = s.bytes[s.pos++];
    } else {
        s.truncated = true;
    }
    if (!s.chained) return raw;
    const uint8_t v = raw ^ s.chain;
    // The link is the raw byte, not the decoded one. With a chain of 0x0A, raw 0x5F gives 0x55 and
    // the next byte is decoded with 0x5F.
    s.chain = raw;
    return v;
}

void savefile_put_byte(uint8_t value) {
    byte_stream& s = *savefile_stream;
    const uint8_t raw = s.chained ? static_cast<uint8_t>(value ^ s.chain) : value;
    s.chain = raw;
    s.bytes.push_back(raw);
    // The sums take the plain value and the stored byte separately, and wrap at 32 bits.
    s.value_sum += value;
    s.raw_sum += raw;
}

void savefile_io_u8(uint8_t* v) {
    if (savefile_direction) {
        *v = savefile_get_byte();
    } else {
        savefile_put_byte(*v);
    }
}

void savefile_io_u16(uint16_t* v) {
    if (savefile_direction) {
        // Two statements fix the order of the reads; within one expression the compiler could
        // fetch the high byte first.
        const uint16_t lo = savefile_get_byte();
        const uint16_t hi = savefile_get_byte();
        *v = static_cast<uint16_t>(lo | hi << 8);
    } else {
        // 0x1234 goes out as 0x34, then 0x12.
        savefile_put_byte(static_cast<uint8_t>(*v));
        savefile_put_byte(static_cast<uint8_t>(*v >> 8));
    }
}

void savefile_io_u32(uint32_t* v) {
    if (savefile_direction) {
        uint32_t x = 0;
        for (int i = 0; i < 4; i++) x |= static_cast<uint32_t>(savefile_get_byte()) << (8 * i);
        *v = x;
    } else {
        for (int i = 0; i < 4; i++) savefile_put_byte(static_cast<uint8_t>(*v >> (8 * i)));
    }
}

// The signed forms move the same bits.
void savefile_io_s8(int8_t* v) {
    uint8_t u = static_cast<uint8_t>(*v);
    savefile_io_u8(&u);
    *v = static_cast<int8_t>(u);
}

void savefile_io_s16(int16_t* v) {
    uint16_t u = static_cast<uint16_t>(*v);
    savefile_io_u16(&u);
    *v = static_cast<int16_t>(u);
}

void savefile_io_s32(int32_t* v) {
    uint32_t u = static_cast<uint32_t>(*v);
    savefile_io_u32(&u);
    *v = static_cast<int32_t>(u);
}

void savefile_io_string(char* buffer, size_t max) {
    if (!savefile_direction) {
        // Stops at max - 1 characters even if the buffer has no zero byte; a max of 0 writes just
        // the terminator.
        for (size_t i = 0; i + 1 < max && buffer[i]; i++) savefile_put_byte(static_cast<uint8_t>(buffer[i]));
        savefile_put_byte(0);
        return;
    }
    size_t kept = 0;
    while (true) {
        const uint8_t c = savefile_get_byte();
        // A truncated stream never ends its string; stop at once.
        if (c == 0 || savefile_stream->truncated) break;
        // Characters that do not fit are still consumed, so the next field starts at the right
        // byte.
        if (kept + 1 < max) buffer[kept++] = static_cast<char>(c);
    }
    // With no room at all the string has been skipped and the buffer must not be touched.
    if (max == 0) return;
    buffer[kept] = '\0';
    buffer[max - 1] = '\0';
}

void savefile_io_filler8(int count) {
    // Reading overwrites the same scratch value each time; writing repeats whatever it holds.
    for (int i = 0; i < count; i++) savefile_io_u8(&savefile_scratch);
}

void savefile_io_filler16(int count) {
    for (int i = 0; i < count; i++) savefile_io_u16(&savefile_scratch16);
}

bool savefile_older_than(int major, int minor, int patch, int extra) {
    // False while writing makes the shared transfer code put out its newest layout.
    if (!savefile_direction) return false;
    const int file[4] = {savefile_version_major, savefile_version_minor, savefile_version_patch,
                         savefile_version_extra};
    const int given[4] = {major, minor, patch, extra};
    for (int i = 0; i < 4; i++) {
        if (file[i] != given[i]) return file[i] < given[i];
    }
    return false;
}

void savefile_put_version(uint8_t major, uint8_t minor, uint8_t patch, uint8_t extra) {
    byte_stream& s = *savefile_stream;
    // These bytes bypass savefile_put_byte, so they are neither chained nor counted in the sums.
    for (uint8_t b : {major, minor, patch, extra}) s.bytes.push_back(b);
    s.chain = extra;
}

void savefile_reset_notes() {
    note_row = 2;
    savefile_notes.clear();
}

void savefile_note(const char* text) {
    std::snprintf(savefile_last_note, sizeof savefile_last_note, "%s", text);
    savefile_notes += savefile_last_note;
    savefile_notes += '\n';
    term_window* main = terminal_windows[0];
    if (main && current_terminal) {
        // A window 120 columns wide puts the text at column 20, one of 80 at column 0.
        put_line(text, note_row, (main->width - 80) / 2);
        terminal_refresh();
    }
    note_row = note_row >= 23 ? 2 : note_row + 1;
}

std::vector<uint8_t> savefile_decode(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> plain(file);
    if (file.size() < SAVEFILE_VERSION_BYTES) return plain;
    // The last version byte seeds the chain, as savefile_put_version left it.
    uint8_t chain = file[SAVEFILE_VERSION_BYTES - 1];
    for (size_t i = SAVEFILE_VERSION_BYTES; i < file.size(); i++) {
        plain[i] = file[i] ^ chain;
        // Taken from the file, since plain[i] has already been decoded.
        chain = file[i];
    }
    return plain;
}

std::vector<uint8_t> savefile_encode(const std::vector<uint8_t>& plain) {
    if (plain.size() < SAVEFILE_VERSION_BYTES + SAVEFILE_SUM_BYTES) return plain;
    // As the writer chains them (savefile_put_byte), in one pass: the version
    // plain, every later byte XOR the raw byte before it, then the two sums.
    std::vector<uint8_t> raw(plain.size());
    std::memcpy(raw.data(), plain.data(), SAVEFILE_VERSION_BYTES);
    uint32_t value_sum = 0, raw_sum = 0;
    const size_t body_end = plain.size() - SAVEFILE_SUM_BYTES;
    uint8_t chain = raw[SAVEFILE_VERSION_BYTES - 1];
    auto put = [&](size_t i, uint8_t v) {
        chain = static_cast<uint8_t>(v ^ chain);
        raw[i] = chain;
        value_sum += v;
        raw_sum += chain;
    };
    size_t i = SAVEFILE_VERSION_BYTES;
    for (; i + 8 <= body_end; i += 8) {
        for (size_t k = 0; k < 8; k++) put(i + k, plain[i + k]);
    }
    for (; i < body_end; i++) put(i, plain[i]);
    // put adds to value_sum while the sum itself is being stored, so the total is fixed first.
    const uint32_t value_total = value_sum;
    for (int b = 0; b < 4; b++) put(body_end + static_cast<size_t>(b), static_cast<uint8_t>(value_total >> (8 * b)));
    // Taken after the value-sum went out, so it covers those four raw bytes but not its own.
    const uint32_t raw_total = raw_sum;
    for (int b = 0; b < 4; b++) put(body_end + 4 + static_cast<size_t>(b), static_cast<uint8_t>(raw_total >> (8 * b)));
    return raw;
}

bool savefile_sums_match(const std::vector<uint8_t>& file) {
    if (file.size() < SAVEFILE_VERSION_BYTES + SAVEFILE_SUM_BYTES) return false;
    // One pass over the file as the writer made the sums: every byte after
    // the version adds its value and its raw byte; the value-sum is written
    // first and counts towards the raw-sum written after it.
    uint32_t value_sum = 0, raw_sum = 0;
    const uint8_t* raw = file.data();
    const size_t body_end = file.size() - SAVEFILE_SUM_BYTES;
    // A byte's value is its raw byte XOR the raw byte before it; eight at a
    // time, then the rest.
    size_t i = SAVEFILE_VERSION_BYTES;
    for (; i + 8 <= body_end; i += 8) {
        for (size_t k = 0; k < 8; k++) {
            // At the first byte, i - 1 is the last version byte, which is the chain's seed.
            value_sum += static_cast<uint8_t>(raw[i + k] ^ raw[i + k - 1]);
            raw_sum += raw[i + k];
        }
    }
    for (; i < body_end; i++) {
        value_sum += static_cast<uint8_t>(raw[i] ^ raw[i - 1]);
        raw_sum += raw[i];
    }
    // With an empty body this is still the last version byte, because the size test guarantees
    // twelve bytes.
    uint8_t chain = raw[body_end - 1];
    // expected is a copy, so the raw_sum being compared stays fixed while the shared raw_sum grows
    // with each stored byte.
    auto stored_word = [&](size_t at, uint32_t expected) {
        for (int b = 0; b < 4; b++) {
            const uint8_t raw = file[at + static_cast<size_t>(b)];
            if (static_cast<uint8_t>(raw ^ chain) != static_cast<uint8_t>(expected >> (8 * b))) return false;
            chain = raw;
            raw_sum += raw;
        }
        return true;
    };
    // Must run first: it adds the four value-sum bytes to raw_sum before that is passed on below.
    if (!stored_word(body_end, value_sum)) return false;
    return stored_word(body_end + 4, raw_sum);
}
