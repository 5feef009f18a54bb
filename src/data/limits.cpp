/*
 * Reads the table sizes that the other data files are built with. Each "M:" line is matched by its
 * letter in limit_letters, range-checked and stored in a single size_limits_record; the same table
 * also drives the cache layout. After parsing or a cache read, check_limits_record tests the
 * values together and reports the first problem. load_limits_file then copies the record into the
 * global size_limits, which has to happen before headers that take their sizes from it, such as
 * those for monsters and quests, are prepared.
 */
#include "data/limits.h"

#include <array>
#include <cstring>

#include "core/format.h"
#include "ui/messages.h"

size_limits_record size_limits;

// The "M:" letters and the fields they set. T and N are 32-bit, the rest 16.
struct limit_letter {
    // Exactly one of the two member pointers is set in each row; the null one tells the parser and
    // the cache layout which width applies.
    char letter;
    uint32_t size_limits_record::*wide;
    uint16_t size_limits_record::*narrow;
};
// The order of the rows is also the order of the 16-bit fields in the cache, so moving a row
// changes the cache format. Letters are case-sensitive: X sets effects and x sets traps.
static constexpr std::array<limit_letter, 14> limit_letters = {{
    {'T', &size_limits_record::text_bytes, nullptr},
    {'N', &size_limits_record::name_bytes, nullptr},
    {'F', nullptr, &size_limits_record::features},
    {'K', nullptr, &size_limits_record::object_kinds},
    {'A', nullptr, &size_limits_record::artifacts},
    {'E', nullptr, &size_limits_record::ego_items},
    {'R', nullptr, &size_limits_record::monster_races},
    {'V', nullptr, &size_limits_record::vaults},
    {'Q', nullptr, &size_limits_record::quests},
    {'X', nullptr, &size_limits_record::effects},
    {'x', nullptr, &size_limits_record::traps},
    {'O', nullptr, &size_limits_record::objects},
    {'M', nullptr, &size_limits_record::monsters},
    {'L', nullptr, &size_limits_record::flavors},
}};

// Handles one "M:<letter>:<number>" line. "M:R:700" finds the row for R and stores 700 in
// monster_races. A refused line leaves the record unchanged.
int parse_limits_line(char* line, data_file_header* header) {
    if (!line || !header || !header->records) return edit_err_parse;
    auto* limits = static_cast<size_limits_record*>(header->records);
    // The tests run left to right and stop at the terminating zero, so a short line such as "M:"
    // is not read past its end.
    if (line[0] != 'M' || line[1] != ':' || line[2] == '\0' || line[3] != ':') return edit_err_directive;
    const limit_letter* entry = nullptr;
    for (const limit_letter& l : limit_letters) {
        if (l.letter == line[2]) entry = &l;
    }
    if (!entry) return edit_err_directive;
    int64_t value = 0;
    if (edit_scan_numbers(line + 4, "%d", &value, 1) != 1) return edit_err_parse;
    // A value that does not fit its field would wrap into a wrong size.
    if (value < 0) return edit_err_bounds;
    if (entry->wide) {
        // The value is still 64 bits wide here, so the comparison sees the full number before it
        // is narrowed.
        if (value > static_cast<int64_t>(UINT32_MAX)) return edit_err_bounds;
        limits->*(entry->wide) = static_cast<uint32_t>(value);
    } else {
        // A 70000 is refused here; the cast alone would have stored 4464.
        if (value > UINT16_MAX) return edit_err_bounds;
        limits->*(entry->narrow) = static_cast<uint16_t>(value);
    }
    return edit_ok;
}

// Tests the bounds in a fixed order and describes only the first one broken, so a file with
// several mistakes shows them one after another as they are corrected.
const char* size_limits_problem(const size_limits_record& l) {
    static char text[160];
    if (l.features > LIMITS_MAX_FEATURES) {
        format_bounded(text, sizeof text, "At most %d terrain features (M:F) are allowed, not %d.",
                       LIMITS_MAX_FEATURES, l.features);
    } else if (l.ego_items > LIMITS_MAX_EGO_ITEMS) {
        format_bounded(text, sizeof text, "At most %d ego items (M:E) are allowed, not %d.", LIMITS_MAX_EGO_ITEMS,
                       l.ego_items);
    } else if (l.artifacts < LIMITS_FIRST_RANDOM_ARTIFACT || l.artifacts > LIMITS_MAX_ARTIFACTS) {
        format_bounded(text, sizeof text, "Artifacts (M:A) must number %d to %d, not %d.",
                       LIMITS_FIRST_RANDOM_ARTIFACT, LIMITS_MAX_ARTIFACTS, l.artifacts);
    } else if (l.effects > LIMITS_MAX_EFFECTS) {
        format_bounded(text, sizeof text, "At most %d lingering effects (M:X) are allowed, not %d.",
                       LIMITS_MAX_EFFECTS, l.effects);
    } else if (l.monster_races < LIMITS_MIN_MONSTER_RACES) {
        format_bounded(text, sizeof text, "At least %d monster races (M:R) are needed, not %d.",
                       LIMITS_MIN_MONSTER_RACES, l.monster_races);
    } else if (l.objects < LIMITS_MIN_OBJECTS || l.objects > LIMITS_MAX_INDEXED) {
        format_bounded(text, sizeof text, "Object slots (M:O) must number %d to %d, not %d.", LIMITS_MIN_OBJECTS,
                       LIMITS_MAX_INDEXED, l.objects);
    } else if (l.object_kinds > LIMITS_MAX_INDEXED) {
        format_bounded(text, sizeof text, "At most %d object kinds (M:K) are allowed, not %d.", LIMITS_MAX_INDEXED,
                       l.object_kinds);
    } else if (l.flavors > LIMITS_MAX_INDEXED) {
        format_bounded(text, sizeof text, "At most %d flavors (M:L) are allowed, not %d.", LIMITS_MAX_INDEXED,
                       l.flavors);
    } else if (l.monsters > l.monster_races) {
        // Equal numbers pass: 900 slots with 900 races are accepted, 901 are not.
        format_bounded(text, sizeof text, "Monster slots (M:M, %d) must not exceed the monster races (M:R, %d).",
                       l.monsters, l.monster_races);
    } else if (l.traps <= 50) {
        // Level building keeps the last 50 trap slots free.
        format_bounded(text, sizeof text, "At least 51 trap slots (M:x) are needed, not %d.", l.traps);
    } else {
        return nullptr;
    }
    return text;
}

// A set hook receives the text in place of the message line. The "%s" keeps a percent sign in the
// text from being taken as a format.
static void show_limits_message(const char* text) {
    if (data_file_message_hook) {
        data_file_message_hook(text);
    } else {
        message_printf("%s", text);
    }
}

// Runs after the file is parsed and on every cache read.
static int check_limits_record(const data_file_header& header, int index) {
    // The limits file has a single record, so any other index is an error.
    if (index != 0 || !header.records) return edit_err_parse;
    const char* problem = size_limits_problem(*static_cast<const size_limits_record*>(header.records));
    if (!problem) return edit_ok;
    show_limits_message(problem);
    return edit_err_bounds;
}

// Names the cached fields in their stored order: the two 32-bit ones first, then the 16-bit ones
// by walking limit_letters. The rows for T and N have no narrow pointer and are skipped there.
struct limits_layout {
    template <class IO, class R>
    static void fields(IO& io, R& l) {
        cache_fields(io, l.text_bytes, l.name_bytes);
        for (const limit_letter& entry : limit_letters) {
            if (entry.narrow) cache_io(io, l.*(entry.narrow));
        }
    }
};

// The cache order of the 16-bit fields is the table order after T and N.
static_assert(sizeof(uint32_t) * 2 + sizeof(uint16_t) * (limit_letters.size() - 2) == LIMITS_RECORD_SIZE);

// LIMITS_RECORD_SIZE is the size of the record in the cache, while record_stride is its size in
// memory; the layout translates between the two.
void limits_header_init(data_file_header* header) {
    edit_header_init(header, 1, LIMITS_RECORD_SIZE);
    header->record_stride = sizeof(size_limits_record);
    header->line_parser = parse_limits_line;
    set_cache_layout<size_limits_record, limits_layout>(header);
    header->check_record = check_limits_record;
}

void load_limits_file() {
    data_file_header header;
    limits_header_init(&header);
    data_file_load("limits", &header);
    // The record belongs to the local header, so it is copied out before data_file_free releases
    // it.
    size_limits = *static_cast<const size_limits_record*>(header.records);
    data_file_free(&header);
}
