/*
 * Reads the object, artifact, ego-item and flavor files into record arrays and publishes them
 * through global pointers. A load call hands data_file_publish a header init function, which
 * supplies the record count, buffer capacities, line parser and cache layout. An "N:" line picks a
 * record, and the lines after it write to the record that edit_file_record names, so line order
 * matters. Parsers range-check numbers before narrowing them, and three of the files also have a
 * per-record check for rules a single line cannot settle. The static headers keep counts and sizes
 * for the lookups and size queries at the end.
 */
#include "data/object_data.h"

#include <cstring>
#include <limits>

#include "core/format.h"
#include "ui/messages.h"
#include "ui/pref_files.h"
#include "core/strings.h"
#include "state/limits.h"

// A name's position in its table is its bit number. The helpers below pass fixed lengths of 32 and
// 16 to the flag parser, so a shorter table would be read past its end.
static_assert(object_pval_flag_names.size() == 32 && object_flag1_names.size() == 32 &&
              object_flag2_names.size() == 32 && object_flag3_names.size() == 32 &&
              object_xtra_flag_names.size() == 16 && essence_names.size() == ESSENCE_SLOT_COUNT);
// These are bits 28 to 31 of the second flag word, which the artifact parser sets on each record
// it starts.
static_assert(ARTIFACT_IGNORE_FLAGS == 0xF0000000u);
// Pins a name to its bit: inserting or removing an entry earlier in the table would shift the
// later flags, and this stops the build when that happens.
static_assert(object_flag(object_flag3_names, "EASY_KNOW") == 1u << 14);
static_assert(object_flag(object_xtra_flag_names, "HAS_NASTY_QUALITY") == 1u << 15);
// BLESSING has to be the last real essence kind, since parse_essences searches only the first
// ESSENCE_KIND_COUNT names of a table that has ESSENCE_SLOT_COUNT entries.
static_assert(object_flag(essence_names, "BLESSING") == 1u << (ESSENCE_KIND_COUNT - 1));

// These pointers are null until the matching load call. Names and texts are not stored in the
// records, which hold offsets into the name and text buffers.
object_kind* object_kind_list = nullptr;
char* object_kind_names = nullptr;
char* object_kind_text = nullptr;
artifact_record* artifact_list = nullptr;
char* artifact_names = nullptr;
char* artifact_text = nullptr;
ego_kind* ego_item_list = nullptr;
char* ego_item_names = nullptr;
char* ego_item_text = nullptr;
flavor_record* flavor_list = nullptr;
char* flavor_text = nullptr;

// The headers outlive the load: the look functions take their index bounds from them, the size
// functions take byte counts, and the free functions need them to release what was published.
static data_file_header object_header;
static data_file_header artifact_header;
static data_file_header ego_item_header;
static data_file_header flavor_header;

// "T:" lines given to the ego kind being read.
static int ego_type_line_count = 0;

// ---------------------------------------------------------------------------
// Shared line pieces

template <typename T>
static bool fits(int64_t v) {
    // The comparison is made in 64 bits, so nothing is cut off before the test. For uint8_t, 255
    // passes while 256 and -1 fail.
    return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

// An optionally signed decimal at s: the position after it, or null when
// there is none. Values too large for any field stop growing.
static const char* read_number(const char* s, int64_t* value) {
    bool negative = false;
    // Either sign is consumed here, but only a minus makes the flag true.
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    // A lone sign or an empty string ends here, with the caller's value left untouched.
    if (*s < '0' || *s > '9') return nullptr;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        // Growth stops once v reaches 2^40, so v stays below about 1.1e13 and cannot overflow.
        // Further digits are still skipped, which leaves the returned position after the whole
        // number, and the value is too large to pass fits for any field type used here.
        if (v < (int64_t{1} << 40)) v = v * 10 + (*s - '0');
    }
    *value = negative ? -v : v;
    return s;
}

// A set carries either a 32-bit or a 16-bit word pointer, with the other null. It points at the
// caller's word, so parsed flags land directly in the record.
static edit_flag_set flag_set32(const object_flag_names32& names, uint32_t* word) {
    return edit_flag_set{names.data(), 32, word, nullptr};
}
static edit_flag_set flag_set16(const object_flag_names16& names, uint16_t* word) {
    return edit_flag_set{names.data(), 16, nullptr, word};
}

static int parse_xtra_flags(const char* body, uint16_t* word, const char* unknown_format) {
    const edit_flag_set set = flag_set16(object_xtra_flag_names, word);
    return edit_parse_flags(body, &set, 1, unknown_format);
}

// "F:" of artifacts and ego items: flag sets 1, 2 and 3.
static int parse_flag_sets(const char* body, uint32_t* f1, uint32_t* f2, uint32_t* f3, const char* unknown_format) {
    const edit_flag_set sets[] = {flag_set32(object_flag1_names, f1), flag_set32(object_flag2_names, f2),
                                  flag_set32(object_flag3_names, f3)};
    return edit_parse_flags(body, sets, 3, unknown_format);
}

// "1:".."3:": pval flags for a pval that is already set.
static int parse_pval_flags(const char* body, int16_t pval, uint32_t* word, int zero_code,
                            const char* unknown_format) {
    // A zero pval is refused before the body is read, so the "P:" line has to come before the
    // "1:", "2:" or "3:" line that depends on it.
    if (pval == 0) return zero_code;
    const edit_flag_set set = flag_set32(object_pval_flag_names, word);
    return edit_parse_flags(body, &set, 1, unknown_format);
}

// Flags on a pval of 0 would apply nothing, or whatever a later pval brings.
static int pval_flags_code(int16_t pval, uint32_t flags, int zero_code) {
    // The record checks use this to catch an order the line parser cannot: "P:3", then flags on
    // line "1:", then "P:0" passes line by line but leaves flags on a zero pval.
    return pval == 0 && flags != 0 ? zero_code : edit_ok;
}

// ---------------------------------------------------------------------------
// The object file

// "A:<depth>/<chance>:...": up to three points; a chance below 1 is 0.
static int parse_allocation(const char* body, object_kind* k) {
    // An empty body is accepted and keeps the allocation the kind already has.
    if (*body == '\0') return edit_ok;
    // Points are collected in local arrays and copied at the end, so a bad line changes nothing in
    // the kind. Points not given stay 0: "5/1:20" yields depths 5, 20, 0 and chances 1, 0, 0.
    std::array<uint8_t, OBJECT_ALLOC_POINTS> depth{};
    std::array<uint8_t, OBJECT_ALLOC_POINTS> chance{};
    const char* p = body;
    for (int point = 0;; point++) {
        // Tested before the next number is read, so only a colon after the last permitted point
        // leads here.
        if (point == OBJECT_ALLOC_POINTS) return edit_err_allocation;
        int64_t d = 0;
        p = read_number(p, &d);
        if (!p) return edit_err_parse;
        if (!fits<uint8_t>(d)) return edit_err_bounds;
        int64_t c = 0;
        if (*p == '/') {
            p = read_number(p + 1, &c);
            if (!p) return edit_err_parse;
            // Raising negative chances to 0 comes before the range test, so "5/-3" is accepted as
            // chance 0 while "5/256" is a bounds error.
            if (c < 1) c = 0;
            if (!fits<uint8_t>(c)) return edit_err_bounds;
        }
        depth[point] = static_cast<uint8_t>(d);
        chance[point] = static_cast<uint8_t>(c);
        if (*p == '\0') break;
        if (*p != ':') return edit_err_parse;
        // A colon promises another point. In "5/1:" the next read_number meets the end of the
        // string and the line fails as a parse error.
        p++;
    }
    k->alloc_depth = depth;
    k->alloc_chance = chance;
    return edit_ok;
}

static bool essence_separator(char c) { return c == ' ' || c == '|'; }

// "E:<name> <count> | ...": the entries fill the kind's free essence slots.
static int parse_essences(const char* body, object_kind* k) {
    // A count of 0 marks a free slot. Starting at the first free one lets a second "E:" line for
    // the same kind add to the first instead of overwriting it.
    int slot = 0;
    while (slot < OBJECT_ESSENCE_SLOTS && k->essence_count[slot] != 0) slot++;
    const char* p = body;
    while (true) {
        while (essence_separator(*p)) p++;
        if (*p == '\0') return edit_ok;
        char name[DATA_FILE_LINE_SIZE];
        size_t n = 0;
        while (p[n] && !essence_separator(p[n])) n++;
        // Equality is refused too, because the terminator needs one byte after the copied name.
        if (n >= sizeof name) return edit_err_parse;
        std::memcpy(name, p, n);
        name[n] = '\0';
        p += n;

        // Names must match exactly, including case. The type stored is the table index, and -1
        // marks a name that was not found.
        int type = -1;
        for (int i = 0; i < ESSENCE_KIND_COUNT; i++) {
            if (std::strcmp(essence_names[i], name) == 0) type = i;
        }
        if (type < 0) {
            char message[MESSAGE_BUFFER_SIZE];
            format_bounded(message, sizeof message, "Unknown essence type '%s'.", static_cast<const char*>(name));
            // The unknown name is reported here because the returned code does not carry it. An
            // installed hook receives the message in place of the normal display.
            if (data_file_message_hook) {
                data_file_message_hook(message);
            } else {
                message_show(message);
            }
            return edit_err_flag;
        }
        while (*p == ' ') p++;
        // Only spaces may stand between name and count. A '|' there leaves zero digits, which is
        // reported as a missing count.
        size_t digits = 0;
        while (p[digits] >= '0' && p[digits] <= '9') digits++;
        if (digits == 0) return edit_err_essence_count;
        // This comes after the name and count have been found, so trailing separators on a line
        // that filled the last slot cause no error.
        if (slot == OBJECT_ESSENCE_SLOTS) return edit_err_essence_kinds;
        // One or two digits; an empty pair is written by leaving it out.
        if (digits > 2) return edit_err_bounds;
        // "7" gives 7, and "42" gives 4 * 10 + 2 = 42. Two digits at most keep the count within
        // 99, the limit check_object_record applies.
        const int count = digits == 2 ? (p[0] - '0') * 10 + (p[1] - '0') : p[0] - '0';
        // Storing a 0 would make the slot look free, and the next "E:" line would start there.
        if (count == 0) return edit_err_bounds;
        p += digits;
        // The number must end at a separator or the end of the line, so "12x" is rejected and not
        // read as 12.
        if (*p && !essence_separator(*p)) return edit_err_parse;
        // Each entry is stored as soon as it is read. A name that appears twice takes two slots;
        // the counts are not added together.
        k->essence_type[slot] = static_cast<uint8_t>(type);
        k->essence_count[slot] = static_cast<uint8_t>(count);
        slot++;
    }
}

// An "N:" line stores the new record's name offset and returns. Other directives fill the current
// record and may come in any order, with a repeated numeric line replacing the earlier values.
int parse_object_line(char* line, data_file_header* header) {
    if (!line || !header || !header->records) return edit_err_parse;
    if (line[0] == 'N') {
        int index = 0;
        uint32_t name = 0;
        const int err = edit_start_record(line, header, &index, &name);
        if (err != edit_ok) return err;
        data_record_as<object_kind>(*header, index)->name = name;
        return edit_ok;
    }
    // A negative record number means no "N:" line has selected a record yet, so there is nowhere
    // to store the line.
    if (edit_file_record < 0) return edit_err_missing_record;
    object_kind* k = data_record_as<object_kind>(*header, edit_file_record);
    // Skips the directive letter and the character after it. The line is expected to hold at least
    // those two characters.
    const char* body = line + 2;
    // The numbers stay 64 bits wide until fits has passed them. In the numeric cases below, the
    // tests all come before the first store, so a failed line leaves the record as it was.
    int64_t n[6] = {};
    switch (line[0]) {
        case 'D':
            return edit_append_text(line, header, &k->text);
        case 'G':
            return edit_parse_glyph(line, &k->default_char, &k->default_attr);
        case 'I':
            if (edit_scan_numbers(body, "%d:%d:%d", n, 3) != 3) return edit_err_parse;
            if (!fits<uint8_t>(n[0]) || !fits<uint8_t>(n[1]) || !fits<int16_t>(n[2])) return edit_err_bounds;
            k->tval = static_cast<uint8_t>(n[0]);
            k->sval = static_cast<uint8_t>(n[1]);
            k->pval = static_cast<int16_t>(n[2]);
            return edit_ok;
        case 'W':
            if (edit_scan_numbers(body, "%d:%d:%d:%d", n, 4) != 4) return edit_err_parse;
            if (!fits<uint8_t>(n[0]) || !fits<uint8_t>(n[1]) || !fits<int16_t>(n[2]) || !fits<int32_t>(n[3]))
                return edit_err_bounds;
            k->level = static_cast<uint8_t>(n[0]);
            k->activation = static_cast<uint8_t>(n[1]);
            k->weight = static_cast<int16_t>(n[2]);
            k->cost = static_cast<int32_t>(n[3]);
            return edit_ok;
        case 'A':
            return parse_allocation(body, k);
        case 'C':
            // The 'd' is literal text in the pattern. "0:2d5:3:4:0" sets base armor 0, dice 2d5,
            // skill 3, deadliness 4 and armor bonus 0.
            if (edit_scan_numbers(body, "%d:%dd%d:%d:%d:%d", n, 6) != 6) return edit_err_parse;
            if (!fits<int16_t>(n[0]) || !fits<uint8_t>(n[1]) || !fits<uint8_t>(n[2]) || !fits<int16_t>(n[3]) ||
                !fits<int16_t>(n[4]) || !fits<int16_t>(n[5]))
                return edit_err_bounds;
            k->base_armor = static_cast<int16_t>(n[0]);
            k->dice_count = static_cast<uint8_t>(n[1]);
            k->dice_sides = static_cast<uint8_t>(n[2]);
            k->to_skill = static_cast<int16_t>(n[3]);
            k->to_deadliness = static_cast<int16_t>(n[4]);
            k->to_armor = static_cast<int16_t>(n[5]);
            return edit_ok;
        case 'M':
            if (edit_scan_numbers(body, "%d:%dd%d", n, 3) != 3) return edit_err_parse;
            if (!fits<uint8_t>(n[0]) || !fits<uint8_t>(n[1]) || !fits<uint8_t>(n[2])) return edit_err_bounds;
            k->stack_chance = static_cast<uint8_t>(n[0]);
            k->stack_dice_count = static_cast<uint8_t>(n[1]);
            k->stack_dice_sides = static_cast<uint8_t>(n[2]);
            return edit_ok;
        case 'E':
            return parse_essences(body, k);
        case 'F': {
            // Object kinds name their pval flags on the same line as the other three sets. No pval
            // test is made here, unlike the numbered lines of artifacts and ego items.
            const edit_flag_set sets[] = {
                flag_set32(object_pval_flag_names, &k->pval_flags), flag_set32(object_flag1_names, &k->flags1),
                flag_set32(object_flag2_names, &k->flags2), flag_set32(object_flag3_names, &k->flags3)};
            return edit_parse_flags(body, sets, 4, "Unknown object_kind flag '%s'.");
        }
        case 'X':
            return parse_xtra_flags(body, &k->xtra_flags, "Unknown object_kind xtra flag '%s'.");
        default:
            return edit_err_directive;
    }
}

// An essence pair is a known kind with a count, or empty (0, 0).
static int check_object_record(const data_file_header& header, int index) {
    const object_kind& k = *data_record_as<object_kind>(header, index);
    for (int j = 0; j < OBJECT_ESSENCE_SLOTS; j++) {
        const bool used = k.essence_count[j] != 0;
        // The conditional covers the whole test: a used slot needs a known type and a count of at
        // most 99, while an unused slot needs type 0.
        if (used ? k.essence_type[j] >= ESSENCE_KIND_COUNT || k.essence_count[j] > 99 : k.essence_type[j] != 0)
            return edit_err_bounds;
    }
    return edit_ok;
}

// The order of the calls is the order of the fields in the cached record, independent of how the
// struct is laid out in memory. Moving, adding or resizing a field changes the cache format and
// must be matched by OBJECT_KIND_RECORD_SIZE.
struct object_layout {
    template <class IO, class R>
    static void fields(IO& io, R& k) {
        cache_name_offset(io, k.name);
        cache_text_offset(io, k.text);
        cache_fields(io, k.tval, k.sval, k.pval, k.pval_flags, k.to_skill, k.to_deadliness, k.to_armor,
                     k.base_armor, k.dice_count, k.dice_sides, k.weight, k.cost, k.flags1, k.flags2,
                     k.flags3, k.level);
        cache_io_each(io, k.alloc_depth);
        cache_io_each(io, k.alloc_chance);
        cache_fields(io, k.stack_chance, k.stack_dice_count, k.stack_dice_sides);
        cache_io_each(io, k.essence_type);
        cache_io_each(io, k.essence_count);
        cache_fields(io, k.activation, k.default_attr, k.default_char, k.attr, k.char_);
        cache_pad(io, 1);
        cache_fields(io, k.flavor, k.xtra_flags, k.memory);
        cache_pad(io, 3);
    }
};

// The record count and buffer capacities are copied from size_limits, so those limits have to be
// set before this runs.
void object_header_init(data_file_header* header) {
    edit_header_init(header, size_limits.object_kinds, OBJECT_KIND_RECORD_SIZE);
    // The stride is the distance between records in memory. It is kept apart from the cached
    // record size passed above, as padding can make the two differ.
    header->record_stride = sizeof(object_kind);
    header->name_capacity = size_limits.name_bytes;
    header->text_capacity = size_limits.text_bytes;
    header->line_parser = parse_object_line;
    set_cache_layout<object_kind, object_layout>(header);
    header->check_record = check_object_record;
}

// ---------------------------------------------------------------------------
// The artifact file

int parse_artifact_line(char* line, data_file_header* header) {
    // Without a record array there is nothing to write into, so the header must have its records
    // before the first line is parsed.
    if (!line || !header || !header->records) return edit_err_parse;
    if (line[0] == 'N') {
        int index = 0;
        uint32_t name = 0;
        const int err = edit_start_record(line, header, &index, &name);
        if (err != edit_ok) return err;
        // The records from 210 up are made afresh every game.
        if (index >= LIMITS_FIRST_RANDOM_ARTIFACT) return edit_err_too_many_entries;
        artifact_record* a = data_record_as<artifact_record>(*header, index);
        // Artifact name offsets are 16 bits wide. The cast loses nothing as long as offsets
        // respect the name_offset_max set in artifact_header_init.
        a->name = static_cast<uint16_t>(name);
        // The ignore flags are given to each artifact here, so the file need not list them.
        a->flags2 |= ARTIFACT_IGNORE_FLAGS;
        // The default covers entries whose "W:" line is absent, since check_artifact_record
        // refuses a named artifact with quantity 0.
        a->quantity = 1;
        return edit_ok;
    }
    if (edit_file_record < 0) return edit_err_missing_record;
    artifact_record* a = data_record_as<artifact_record>(*header, edit_file_record);
    const char* body = line + 2;
    int64_t n[7] = {};
    int got = 0;
    switch (line[0]) {
        case 'D':
            return edit_append_text(line, header, &a->text);
        case 'I':
            if (edit_scan_numbers(body, "%d:%d", n, 2) != 2) return edit_err_parse;
            if (!fits<uint8_t>(n[0]) || !fits<uint8_t>(n[1])) return edit_err_bounds;
            a->tval = static_cast<uint8_t>(n[0]);
            a->sval = static_cast<uint8_t>(n[1]);
            return edit_ok;
        case 'W':
            got = edit_scan_numbers(body, "%d:%d:%d:%d:%d", n, 5);
            if (got < 4) return edit_err_parse;
            // The quantity is optional. "10:3:40:5000" gives level 10, rarity 3, weight 40, cost
            // 5000 and quantity 1, so a "W:" line without it also resets an earlier quantity to 1.
            if (got == 4) n[4] = 1;
            if (!fits<uint8_t>(n[0]) || !fits<uint8_t>(n[1]) || !fits<int16_t>(n[2]) || !fits<int32_t>(n[3]) ||
                n[4] < 1 || n[4] > ARTIFACT_MAX_QUANTITY)
                return edit_err_bounds;
            a->level = static_cast<uint8_t>(n[0]);
            a->rarity = static_cast<uint8_t>(n[1]);
            a->weight = static_cast<int16_t>(n[2]);
            a->cost = static_cast<int32_t>(n[3]);
            a->quantity = static_cast<uint8_t>(n[4]);
            return edit_ok;
        case 'C':
            // The seventh number, the activation, is optional. When it is missing, the record
            // keeps the activation it had, and the range test skips it.
            got = edit_scan_numbers(body, "%d:%dd%d:%d:%d:%d:%d", n, 7);
            if (got < 6) return edit_err_parse;
            if (!fits<int16_t>(n[0]) || !fits<uint8_t>(n[1]) || !fits<uint8_t>(n[2]) || !fits<int16_t>(n[3]) ||
                !fits<int16_t>(n[4]) || !fits<int16_t>(n[5]) || (got == 7 && !fits<uint8_t>(n[6])))
                return edit_err_bounds;
            a->base_armor = static_cast<int16_t>(n[0]);
            a->dice_count = static_cast<uint8_t>(n[1]);
            a->dice_sides = static_cast<uint8_t>(n[2]);
            a->to_skill = static_cast<int16_t>(n[3]);
            a->to_deadliness = static_cast<int16_t>(n[4]);
            a->to_armor = static_cast<int16_t>(n[5]);
            if (got == 7) a->activation = static_cast<uint8_t>(n[6]);
            return edit_ok;
        case 'P':
            // One value is enough, and the others keep their initial 0. "P:3" sets the pvals to 3,
            // 0 and 0, replacing all three from an earlier "P:" line.
            if (edit_scan_numbers(body, "%d:%d:%d", n, 3) < 1) return edit_err_parse;
            if (!fits<int16_t>(n[0]) || !fits<int16_t>(n[1]) || !fits<int16_t>(n[2])) return edit_err_bounds;
            a->pval1 = static_cast<int16_t>(n[0]);
            a->pval2 = static_cast<int16_t>(n[1]);
            a->pval3 = static_cast<int16_t>(n[2]);
            return edit_ok;
        // The digit selects both the pval that must be nonzero and the flag word it controls, and
        // each has its own error code.
        case '1':
            return parse_pval_flags(body, a->pval1, &a->pval1_flags, edit_err_pval1_zero,
                                    "Unknown artifact pval flag '%s'.");
        case '2':
            return parse_pval_flags(body, a->pval2, &a->pval2_flags, edit_err_pval2_zero,
                                    "Unknown artifact pval flag '%s'.");
        case '3':
            return parse_pval_flags(body, a->pval3, &a->pval3_flags, edit_err_pval3_zero,
                                    "Unknown artifact pval flag '%s'.");
        case 'F':
            return parse_flag_sets(body, &a->flags1, &a->flags2, &a->flags3, "Unknown artifact flag '%s'.");
        case 'X':
            return parse_xtra_flags(body, &a->xtra_flags, "Unknown artifact xtra flag '%s'.");
        default:
            return edit_err_directive;
    }
}

static int check_artifact_record(const data_file_header& header, int index) {
    const artifact_record& a = *data_record_as<artifact_record>(header, index);
    // A zero name offset marks an unused record. It must pass here, because its quantity is still
    // 0 and would fail the test below.
    if (a.name == 0) return edit_ok;
    // Repeats the parser's limit on the finished record, so a named entry in the random range is
    // refused even if it did not come from an "N:" line.
    if (index >= LIMITS_FIRST_RANDOM_ARTIFACT) return edit_err_too_many_entries;
    if (a.quantity < 1 || a.quantity > ARTIFACT_MAX_QUANTITY) return edit_err_bounds;
    // The short form works because edit_ok is zero: only an error code is true and returns early,
    // and a good pval falls through to the next test.
    if (int code = pval_flags_code(a.pval1, a.pval1_flags, edit_err_pval1_zero)) return code;
    if (int code = pval_flags_code(a.pval2, a.pval2_flags, edit_err_pval2_zero)) return code;
    return pval_flags_code(a.pval3, a.pval3_flags, edit_err_pval3_zero);
}

// A pval and the flags it raises, with the pval widened to 32 bits.
template <class IO, class V, class F>
static void pval_fields(IO& io, V& pval, F& flags) {
    cache_io(io, pval);
    cache_pad(io, 2);
    cache_io(io, flags);
}

struct artifact_layout {
    template <class IO, class R>
    static void fields(IO& io, R& a) {
        cache_name_offset(io, a.name);
        // The name offset takes two bytes here, and the padding brings it to four.
        cache_pad(io, 2);
        cache_text_offset(io, a.text);
        cache_fields(io, a.level, a.rarity, a.tval, a.sval, a.to_skill, a.to_deadliness, a.to_armor,
                     a.base_armor, a.dice_count, a.dice_sides, a.weight, a.cost);
        pval_fields(io, a.pval1, a.pval1_flags);
        pval_fields(io, a.pval2, a.pval2_flags);
        pval_fields(io, a.pval3, a.pval3_flags);
        cache_fields(io, a.flags1, a.flags2, a.flags3, a.xtra_flags, a.created, a.quantity);
        cache_pad(io, 1);
        cache_fields(io, a.activation, a.item_set, a.set_bonus_on);
    }
};

void artifact_header_init(data_file_header* header) {
    edit_header_init(header, size_limits.artifacts, ARTIFACT_RECORD_SIZE);
    header->record_stride = sizeof(artifact_record);
    header->name_capacity = size_limits.name_bytes;
    header->text_capacity = size_limits.text_bytes;
    // Limits name offsets to what the record's 16-bit field can hold, even when
    // size_limits.name_bytes allows a larger buffer.
    header->name_offset_max = UINT16_MAX;
    header->line_parser = parse_artifact_line;
    set_cache_layout<artifact_record, artifact_layout>(header);
    header->check_record = check_artifact_record;
}

// ---------------------------------------------------------------------------
// The ego-item file

int parse_ego_item_line(char* line, data_file_header* header) {
    if (!line || !header || !header->records) return edit_err_parse;
    if (line[0] == 'N') {
        int index = 0;
        uint32_t name = 0;
        const int err = edit_start_record(line, header, &index, &name);
        if (err != edit_ok) return err;
        data_record_as<ego_kind>(*header, index)->name = name;
        // "T:" lines fill slots in order from 0, so the counter must restart with each record.
        // Otherwise the next ego kind would begin at the previous one's last slot, or be refused
        // as full.
        ego_type_line_count = 0;
        return edit_ok;
    }
    if (edit_file_record < 0) return edit_err_missing_record;
    ego_kind* e = data_record_as<ego_kind>(*header, edit_file_record);
    const char* body = line + 2;
    int64_t n[4] = {};
    int got = 0;
    switch (line[0]) {
        case 'D':
            return edit_append_text(line, header, &e->text);
        case 'W':
            if (edit_scan_numbers(body, "%d:%d:%d:%d", n, 4) != 4) return edit_err_parse;
            // The allocation table by depth has 128 levels.
            if (n[0] < 0 || n[0] > EGO_MAX_LEVEL || !fits<uint8_t>(n[1]) || !fits<uint8_t>(n[2]) ||
                !fits<int32_t>(n[3]))
                return edit_err_bounds;
            e->level = static_cast<uint8_t>(n[0]);
            e->rarity = static_cast<uint8_t>(n[1]);
            e->rating = static_cast<uint8_t>(n[2]);
            e->cost = static_cast<int32_t>(n[3]);
            return edit_ok;
        case 'C':
            // The first three numbers are required and the activation is optional; without it, the
            // earlier activation stays.
            got = edit_scan_numbers(body, "%d:%d:%d:%d", n, 4);
            if (got < 3) return edit_err_parse;
            if (!fits<int16_t>(n[0]) || !fits<int16_t>(n[1]) || !fits<int16_t>(n[2]) ||
                (got == 4 && !fits<uint8_t>(n[3])))
                return edit_err_bounds;
            e->max_to_skill = static_cast<int16_t>(n[0]);
            e->max_to_deadliness = static_cast<int16_t>(n[1]);
            e->max_to_armor = static_cast<int16_t>(n[2]);
            if (got == 4) e->activation = static_cast<uint8_t>(n[3]);
            return edit_ok;
        case 'T':
            // Checked before anything is stored, as the counter is used directly as an index into
            // the three slot arrays.
            if (ego_type_line_count >= EGO_TVAL_SLOTS) return edit_err_parse;
            if (edit_scan_numbers(body, "%d:%d:%d", n, 3) != 3) return edit_err_parse;
            if (!fits<uint8_t>(n[0]) || !fits<uint8_t>(n[1]) || !fits<uint8_t>(n[2])) return edit_err_bounds;
            // One counter indexes the three arrays, so a slot's tval and sval range belong
            // together. The second "T:" line of a record writes index 1 in each of them.
            e->tval[ego_type_line_count] = static_cast<uint8_t>(n[0]);
            e->min_sval[ego_type_line_count] = static_cast<uint8_t>(n[1]);
            e->max_sval[ego_type_line_count] = static_cast<uint8_t>(n[2]);
            ego_type_line_count++;
            return edit_ok;
        case 'P':
            // The second pval may be left out and is then stored as 0, which also makes a later
            // "2:" line fail.
            if (edit_scan_numbers(body, "%d:%d", n, 2) < 1) return edit_err_parse;
            if (!fits<int16_t>(n[0]) || !fits<int16_t>(n[1])) return edit_err_bounds;
            e->pval1 = static_cast<int16_t>(n[0]);
            e->pval2 = static_cast<int16_t>(n[1]);
            return edit_ok;
        case '1':
            return parse_pval_flags(body, e->pval1, &e->pval1_flags, edit_err_pval1_zero,
                                    "Unknown ego-item pval flag '%s'.");
        case '2':
            return parse_pval_flags(body, e->pval2, &e->pval2_flags, edit_err_pval2_zero,
                                    "Unknown ego-item pval flag '%s'.");
        case 'F':
            return parse_flag_sets(body, &e->flags1, &e->flags2, &e->flags3, "Unknown ego-item flag '%s'.");
        case 'X':
            return parse_xtra_flags(body, &e->xtra_flags, "Unknown ego-item xtra flag '%s'.");
        default:
            return edit_err_directive;
    }
}

static int check_ego_record(const data_file_header& header, int index) {
    const ego_kind& e = *data_record_as<ego_kind>(header, index);
    // The level is stored unsigned, so only the upper bound needs testing here.
    if (e.level > EGO_MAX_LEVEL) return edit_err_bounds;
    if (int code = pval_flags_code(e.pval1, e.pval1_flags, edit_err_pval1_zero)) return code;
    return pval_flags_code(e.pval2, e.pval2_flags, edit_err_pval2_zero);
}

struct ego_layout {
    template <class IO, class R>
    static void fields(IO& io, R& e) {
        cache_name_offset(io, e.name);
        cache_text_offset(io, e.text);
        cache_fields(io, e.level, e.rarity, e.rating);
        // The three one-byte fields before this and the padding make four bytes, followed by the
        // cost.
        cache_pad(io, 1);
        cache_fields(io, e.cost, e.max_to_skill, e.max_to_deadliness, e.max_to_armor, e.activation);
        cache_io_each(io, e.tval);
        cache_io_each(io, e.min_sval);
        cache_io_each(io, e.max_sval);
        pval_fields(io, e.pval1, e.pval1_flags);
        pval_fields(io, e.pval2, e.pval2_flags);
        cache_fields(io, e.flags1, e.flags2, e.flags3, e.xtra_flags);
        cache_pad(io, 2);
    }
};

void ego_item_header_init(data_file_header* header) {
    edit_header_init(header, size_limits.ego_items, EGO_KIND_RECORD_SIZE);
    header->record_stride = sizeof(ego_kind);
    header->name_capacity = size_limits.name_bytes;
    header->text_capacity = size_limits.text_bytes;
    header->line_parser = parse_ego_item_line;
    set_cache_layout<ego_kind, ego_layout>(header);
    header->check_record = check_ego_record;
}

// ---------------------------------------------------------------------------
// The flavor file

int parse_flavor_line(char* line, data_file_header* header) {
    if (!line || !header || !header->records) return edit_err_parse;
    const char* body = line + 2;
    if (line[0] == 'N') {
        int64_t n[4] = {};
        const int got = edit_scan_numbers(body, "%d:%d:%d:%d", n, 4);
        if (got < 2) return edit_err_parse;
        // The index is clamped before narrowing because a plain cast could wrap a huge number into
        // a valid one: 4294967297 would become 1. Clamped, it stays at the edge of the int range.
        const int index = n[0] < INT32_MIN ? INT32_MIN : n[0] > INT32_MAX ? INT32_MAX : static_cast<int>(n[0]);
        const int err = edit_check_record_index(header, index);
        if (err != edit_ok) return err;
        // A missing or negative sval both mean FLAVOR_SVAL_FREE. "N:7:40" sets record 7 to tval
        // 40, the free sval and level 0, while "N:7:40:-1:5" differs only in having level 5.
        int64_t sval = got >= 3 ? n[2] : FLAVOR_SVAL_FREE;
        if (sval < 0) sval = FLAVOR_SVAL_FREE;
        const int64_t level = got >= 4 ? n[3] : 0;
        if (!fits<uint8_t>(n[1]) || !fits<uint8_t>(sval) || !fits<uint8_t>(level)) return edit_err_bounds;
        flavor_record* f = data_record_as<flavor_record>(*header, index);
        f->tval = static_cast<uint8_t>(n[1]);
        f->sval = static_cast<uint8_t>(sval);
        f->level = static_cast<uint8_t>(level);
        return edit_ok;
    }
    if (edit_file_record < 0) return edit_err_missing_record;
    flavor_record* f = data_record_as<flavor_record>(*header, edit_file_record);
    switch (line[0]) {
        case 'G':
            return edit_parse_glyph(line, &f->default_char, &f->default_attr);
        case 'D':
            // An empty text line is an error for flavors; the other three parsers pass it on to
            // edit_append_text.
            if (*body == '\0') return edit_err_parse;
            return edit_append_text(line, header, &f->text);
        default:
            return edit_err_directive;
    }
}

struct flavor_layout {
    template <class IO, class R>
    static void fields(IO& io, R& f) {
        cache_text_offset(io, f.text);
        cache_fields(io, f.tval, f.sval, f.level);
        cache_pad(io, 1);
        cache_fields(io, f.default_attr, f.default_char, f.attr, f.char_);
    }
};

void flavor_header_init(data_file_header* header) {
    edit_header_init(header, size_limits.flavors, FLAVOR_RECORD_SIZE);
    header->record_stride = sizeof(flavor_record);
    // Flavors have no names: the file's name buffer stays unused.
    header->text_capacity = size_limits.text_bytes;
    header->line_parser = parse_flavor_line;
    // No check_record is set for flavors: the parser's own range tests are the only ones made in
    // this code.
    set_cache_layout<flavor_record, flavor_layout>(header);
}

// ---------------------------------------------------------------------------
// Loading

static look_slot object_kind_look(int index) {
    // The null test comes first because the last test reads the list. Index 0 and nameless kinds
    // have no look to change, and the caller is told so by two null pointers.
    if (!object_kind_list || index <= 0 || index >= object_header.record_count ||
        object_kind_list[index].name == 0)
        return {nullptr, nullptr};
    // The pointers lead into the published array, so they must not be kept past free_object_file.
    return {&object_kind_list[index].attr, &object_kind_list[index].char_};
}

static look_slot flavor_look(int index) {
    // Flavors have no name to test, so a zero tval marks an unused record instead.
    if (!flavor_list || index <= 0 || index >= flavor_header.record_count || flavor_list[index].tval == 0)
        return {nullptr, nullptr};
    return {&flavor_list[index].attr, &flavor_list[index].char_};
}

// Load and free both take the globals from here, so they cannot disagree about which pointers to
// set and clear.
static data_file_globals<object_kind> object_globals() { return {&object_kind_list, &object_kind_names, &object_kind_text}; }

void load_object_file() {
    data_file_publish("object", &object_header, object_header_init, object_globals());
    // Installed after publishing, so the hook is not in place until the list it looks into has
    // been loaded.
    object_kind_look_hook = object_kind_look;
}

void free_object_file() {
    // The hook is cleared only if it is still this one, which leaves a replacement set elsewhere
    // alone. This is done before the list goes away.
    if (object_kind_look_hook == object_kind_look) object_kind_look_hook = nullptr;
    data_file_unpublish(&object_header, object_globals());
}

static data_file_globals<artifact_record> artifact_globals() { return {&artifact_list, &artifact_names, &artifact_text}; }

void load_artifact_file() {
    data_file_publish("artifact", &artifact_header, artifact_header_init, artifact_globals());
}

void free_artifact_file() {
    data_file_unpublish(&artifact_header, artifact_globals());
}

// Takes ownership of names, which must come from the allocator that memory_free serves. The old
// buffer is freed first, so the new one must not be that buffer or point into it. The name offsets
// in artifact_list are not touched here and have to suit the new buffer.
void replace_artifact_names(char* names, uint32_t bytes) {
    memory_free(artifact_header.names);
    // The header and the global must hold the same pointer: the next replacement frees the
    // header's copy, while readers use the global.
    artifact_header.names = names;
    artifact_header.name_bytes = bytes;
    // Capacity equals the used size, so the header shows no spare room for adding names.
    artifact_header.name_capacity = bytes;
    artifact_names = names;
}

// The published pointer decides whether names are loaded, so the answer is 0 before loading
// whatever the header holds.
uint32_t artifact_name_size() { return artifact_names ? artifact_header.name_bytes : 0; }

uint32_t artifact_text_size() { return artifact_text ? artifact_header.text_bytes : 0; }

static data_file_globals<ego_kind> ego_item_globals() { return {&ego_item_list, &ego_item_names, &ego_item_text}; }

void load_ego_item_file() {
    data_file_publish("ego_item", &ego_item_header, ego_item_header_init, ego_item_globals());
}

void free_ego_item_file() {
    data_file_unpublish(&ego_item_header, ego_item_globals());
}

// The null entry stands for the name buffer, matching a header that sets no name capacity.
static data_file_globals<flavor_record> flavor_globals() { return {&flavor_list, nullptr, &flavor_text}; }

void load_flavor_file() {
    data_file_publish("flavor", &flavor_header, flavor_header_init, flavor_globals());
    flavor_look_hook = flavor_look;
}

void free_flavor_file() {
    // As with object kinds, the hook is removed first and only when it is still flavor_look.
    if (flavor_look_hook == flavor_look) flavor_look_hook = nullptr;
    data_file_unpublish(&flavor_header, flavor_globals());
}
