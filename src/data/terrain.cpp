/*
 * Turns terrain text into feature_type records, checks which feature each one mimics, and
 * describes how a record is laid out in the cache. load_terrain_file hands the header, its set-up
 * function and the three global pointers to data_file_publish; terrain_header_init installs the
 * line parser, record check and cache layout as callbacks. An "N:" line opens a record, and the
 * lines after it fill the record that edit_file_record names. Mimicked flags are merged only when
 * a "!:Verify Terrain" line asks for it.
 */
#include "data/terrain.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "state/limits.h"

// Each flag's bit must be the place of its name in the table.
static constexpr bool flag_named(uint32_t flag, std::string_view name) {
    // The single-bit test must come first: for 0 the bit count would be 32, one past the last of
    // the 32 names. A flag of 8 gives place 3.
    return std::has_single_bit(flag) && terrain_flag_names[std::countr_zero(flag)] == name;
}
static_assert(flag_named(TF_LOS, "TF_LOS") && flag_named(TF_PROJECT, "TF_PROJECT") &&
              flag_named(TF_PASSABLE, "TF_PASSABLE") && flag_named(TF_INTERESTING, "TF_INTERESTING") &&
              flag_named(TF_PERMANENT, "TF_PERMANENT") && flag_named(TF_NO_SCENT, "TF_NO_SCENT") &&
              flag_named(TF_OBJECT, "TF_OBJECT") && flag_named(TF_TRAP, "TF_TRAP") &&
              flag_named(TF_TORCH_ONLY, "XXX9") && flag_named(TF_FLOOR, "TF_FLOOR") &&
              flag_named(TF_WALL, "TF_WALL") && flag_named(TF_ROCK, "TF_ROCK") &&
              flag_named(TF_GRANITE, "TF_GRANITE") && flag_named(TF_DOOR_ANY, "TF_DOOR_ANY") &&
              flag_named(TF_DOOR_CLOSED, "TF_DOOR_CLOSED") && flag_named(TF_SHOP, "TF_SHOP"));

feature_type* feature_list = nullptr;
char* feature_names = nullptr;
char* feature_texts = nullptr;

static data_file_header terrain_header;

// A name offset of 0 marks an undefined record. The range test comes first, so an index outside
// the table never reaches the record.
static bool feature_defined(const data_file_header& header, int index) {
    return index >= 0 && index < header.record_count && data_record_as<feature_type>(header, index)->name != 0;
}

// A defined feature's mimic must itself be a defined feature.
static bool mimic_sound(const data_file_header& header, int index) {
    // Undefined records pass, so gaps in the numbering are allowed.
    if (!feature_defined(header, index)) return true;
    return feature_defined(header, data_record_as<feature_type>(header, index)->mimic);
}

int verify_terrain_mimics(data_file_header* header) {
    if (!header || !header->records) return edit_err_feature_verify;
    // The mimics are checked in a pass of their own, so a failure leaves the flags unchanged.
    for (int i = 0; i < header->record_count; i++) {
        if (!mimic_sound(*header, i)) return edit_err_feature_verify;
    }
    if (header->record_count < 2) return edit_ok;
    // In index order, so a feature that mimics a later one gets that one's
    // flags as they stand before its own turn.
    for (int i = 1; i < header->record_count; i++) {
        feature_type* f = data_record_as<feature_type>(*header, i);
        // If 5 mimics 3 and 3 mimics 2, feature 5 gets the flags of both, because 3 took its turn
        // first. If 3 mimics 5 and 5 mimics 7, feature 3 misses those of 7.
        if (f->mimic == 0 || f->mimic == i) continue;
        f->flags |= data_record_as<feature_type>(*header, f->mimic)->flags;
    }
    return edit_ok;
}

// One number filling an 8-bit field.
static int read_byte_value(const char* body, uint8_t* out) {
    int64_t value = 0;
    if (edit_scan_numbers(body, "%d", &value, 1) != 1) return edit_err_parse;
    // Checked before the cast, so 256 is an error and does not wrap to 0.
    if (value < 0 || value > UINT8_MAX) return edit_err_bounds;
    *out = static_cast<uint8_t>(value);
    return edit_ok;
}

int parse_terrain_line(char* line, data_file_header* header) {
    if (!line || !header || !header->records) return edit_err_parse;
    const char letter = line[0];
    if (letter == 'N') {
        int index = 0;
        uint32_t name = 0;
        const int err = edit_start_record(line, header, &index, &name);
        if (err != edit_ok) return err;
        feature_type* f = data_record_as<feature_type>(*header, index);
        f->name = static_cast<uint16_t>(name);
        // A feature starts as its own mimic, so without an "M:" line it passes mimic_sound and the
        // flag merge skips it.
        f->mimic = static_cast<uint8_t>(index);
        return edit_ok;
    }
    // Refuses a field line that comes before the first "N:" line, when there is no record to fill.
    if (edit_file_record < 0) return edit_err_missing_record;
    feature_type* f = data_record_as<feature_type>(*header, edit_file_record);
    const char* body = line + 2;
    switch (letter) {
        case 'G':
            return edit_parse_glyph(line, &f->default_char, &f->default_attr);
        case 'M':
            return read_byte_value(body, &f->mimic);
        case 'C':
            return read_byte_value(body, &f->priority);
        case 'F': {
            const edit_flag_set set{terrain_flag_names.data(), 32, &f->flags, nullptr};
            return edit_parse_flags(body, &set, 1, "Unknown feature_type flag '%s'.");
        }
        case 'D':
            return edit_append_text(line, header, &f->text);
        case '!':
            // Works on the records parsed so far, so the line belongs after the last feature: a
            // mimic defined further down would still count as undefined.
            if (std::strstr(body, "Verify Terrain")) return verify_terrain_mimics(header);
            return edit_err_directive;
        default:
            return edit_err_directive;
    }
}

// Runs on every record after parsing, with or without "!:Verify Terrain",
// and on every record read from a cache.
static int check_feature_record(const data_file_header& header, int index) {
    return mimic_sound(header, index) ? edit_ok : edit_err_feature_verify;
}

// The order and padding here fix the bytes of a cached record; moving or resizing a field makes it
// disagree with caches already written.
struct feature_layout {
    template <class IO, class R>
    static void fields(IO& io, R& f) {
        cache_name_offset(io, f.name);
        cache_pad(io, 2);
        cache_text_offset(io, f.text);
        cache_fields(io, f.mimic, f.priority);
        cache_pad(io, 2);
        cache_fields(io, f.flags, f.default_attr, f.default_char, f.attr, f.char_, f.torch_attr,
                     f.torch_char, f.dim_attr, f.dim_char);
    }
};

void terrain_header_init(data_file_header* header) {
    // The table sizes come from size_limits, which must be filled before terrain is loaded.
    edit_header_init(header, size_limits.features, FEATURE_RECORD_SIZE);
    header->record_stride = sizeof(feature_type);
    header->name_capacity = size_limits.name_bytes;
    header->text_capacity = size_limits.text_bytes;
    // The record keeps its name offset in 16 bits, so a larger offset would be cut by the cast in
    // parse_terrain_line.
    header->name_offset_max = UINT16_MAX;
    header->line_parser = parse_terrain_line;
    set_cache_layout<feature_type, feature_layout>(header);
    header->check_record = check_feature_record;
}

static data_file_globals<feature_type> terrain_globals() { return {&feature_list, &feature_names, &feature_texts}; }

void load_terrain_file() { data_file_publish("terrain", &terrain_header, terrain_header_init, terrain_globals()); }

// Must be given the same header and globals that loading used.
void free_terrain_file() { data_file_unpublish(&terrain_header, terrain_globals()); }
