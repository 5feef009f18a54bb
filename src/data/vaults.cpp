/*
 * Turns the lines of the vault file into vault_plan records and holds each map to the size its
 * record declares. An 'N' line opens a record, an 'X' line gives its sizes and each 'D' line adds
 * one map row, so the sizes have to come before the rows. The map is measured after each row and
 * once more on the finished record through check_vault_record. vault_header_init hands these
 * functions to the shared data file code, which works on the three public pointers.
 */
#include "data/vaults.h"

#include <cstring>

#include "state/limits.h"

vault_plan* vault_list = nullptr;
char* vault_names = nullptr;
char* vault_texts = nullptr;

static data_file_header vault_header;

// Map rows given so far to the record being read.
static int vault_rows_read = 0;

// Bytes 131, '#', '.' count as 3 + 1 = 4 grids. The test of p[1] keeps p from stepping over the
// terminator when a run byte ends the text.
long vault_map_cells(const char* map) {
    if (!map) return 0;
    long cells = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(map); *p; p++) {
        if (*p < 128) {
            cells++;
            continue;
        }
        if (p[1] == '\0') return -1;
        cells += *p - 128;
        p++;
    }
    return cells;
}

// Offset 0 means no map. The null returned for it counts as 0 grids, which can't match a height
// and width above 0.
static const char* map_text(const data_file_header& header, const vault_plan& v) {
    return v.map != 0 && header.texts ? header.texts + v.map : nullptr;
}

// The map must be exactly height rows of width grids.
static bool map_fits(const data_file_header& header, const vault_plan& v, long rows) {
    return vault_map_cells(map_text(header, v)) == rows * v.width;
}

// v is written only after all six numbers pass, so a bad line leaves the record as it was. A last
// number of 0 is stored as VAULT_OPEN_MAX_DEPTH.
static int parse_vault_sizes(const char* body, vault_plan* v) {
    int64_t n[6] = {};
    if (edit_scan_numbers(body, "%d:%d:%d:%d:%d:%d", n, 6) != 6) return edit_err_parse;
    for (int64_t value : n) {
        if (value < 0 || value > UINT8_MAX) return edit_err_bounds;
    }
    if (n[2] == 0 || n[3] == 0) return edit_err_bounds;
    v->room_type = static_cast<uint8_t>(n[0]);
    v->rating = static_cast<uint8_t>(n[1]);
    v->height = static_cast<uint8_t>(n[2]);
    v->width = static_cast<uint8_t>(n[3]);
    v->min_depth = static_cast<uint8_t>(n[4]);
    v->max_depth = n[5] == 0 ? VAULT_OPEN_MAX_DEPTH : static_cast<uint8_t>(n[5]);
    return edit_ok;
}

int parse_vault_line(char* line, data_file_header* header) {
    if (!line || !header || !header->records) return edit_err_parse;
    if (line[0] == 'N') {
        int index = 0;
        uint32_t name = 0;
        const int err = edit_start_record(line, header, &index, &name);
        if (err != edit_ok) return err;
        data_record_as<vault_plan>(*header, index)->name = static_cast<uint16_t>(name);
        vault_rows_read = 0;
        return edit_ok;
    }
    if (edit_file_record < 0) return edit_err_missing_record;
    vault_plan* v = data_record_as<vault_plan>(*header, edit_file_record);
    switch (line[0]) {
        case 'X':
            return parse_vault_sizes(line + 2, v);
        case 'D': {
            // A row past the height, or of another width, would make the
            // builder read the map skewed or past its end.
            if (vault_rows_read >= v->height) return edit_err_vault_size;
            const int err = edit_append_text(line, header, &v->map);
            if (err != edit_ok) return err;
            // Counted before the check because the text already holds this row: at width 10, the
            // second row must bring the map to 20 grids.
            vault_rows_read++;
            return map_fits(*header, *v, vault_rows_read) ? edit_ok : edit_err_vault_size;
        }
        default:
            return edit_err_directive;
    }
}

// Runs on every record after parsing (a map with too few rows) and on every
// record read from a cache.
static int check_vault_record(const data_file_header& header, int index) {
    const vault_plan& v = *data_record_as<vault_plan>(header, index);
    return map_fits(header, v, v.height) ? edit_ok : edit_err_vault_size;
}

// The order of these calls is the order of the fields in the cache, so moving one or changing a
// pad changes how a stored record is read.
struct vault_layout {
    template <class IO, class R>
    static void fields(IO& io, R& v) {
        cache_name_offset(io, v.name);
        cache_pad(io, 2);
        cache_text_offset(io, v.map);
        cache_fields(io, v.room_type, v.rating, v.height, v.width, v.min_depth, v.max_depth);
        cache_pad(io, 2);
    }
};

void vault_header_init(data_file_header* header) {
    edit_header_init(header, size_limits.vaults, VAULT_RECORD_SIZE);
    header->record_stride = sizeof(vault_plan);
    header->name_capacity = size_limits.name_bytes;
    header->text_capacity = size_limits.text_bytes;
    // parse_vault_line narrows the name offset to 16 bits, so a larger one could not be kept.
    header->name_offset_max = UINT16_MAX;
    header->line_parser = parse_vault_line;
    set_cache_layout<vault_plan, vault_layout>(header);
    header->check_record = check_vault_record;
}

static data_file_globals<vault_plan> vault_globals() { return {&vault_list, &vault_names, &vault_texts}; }

void load_vault_file() {
    data_file_publish("vault", &vault_header, vault_header_init, vault_globals());
}

void free_vault_file() {
    data_file_unpublish(&vault_header, vault_globals());
}
