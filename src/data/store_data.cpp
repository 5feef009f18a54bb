/*
 * Fills the global store tables (owners, stock, types each store buys, race price adjustments) and
 * the bargain difficulty from a text file. parse_store_file clears the tables, then passes the
 * lines that are neither blank nor comments to parse_store_line, which remembers section, store
 * and row in a store_parse_state. A "!:" line picks the section, an "N:" line the store, and a
 * "D:" line fills one row through parse_table_row, which splits it with next_item and converts the
 * items column by column. A version line must come before the other directives. The first error
 * ends the reading, and rows written until then stay in the tables.
 */
#include "data/store_data.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "core/files.h"
#include "core/strings.h"
#include "data/datafile.h"
#include "core/lib_paths.h"
#include "state/limits.h"

namespace {

struct named_number {
    std::string_view name;
    uint8_t number;
};

// The place of a name here is the number stored in an owner's race, so reordering the list changes
// what existing files load as.
constexpr std::array<std::string_view, STORE_OWNER_RACES> owner_race_names = {
    "RACE_HUMAN",     "RACE_ELF",        "RACE_HOBBIT",  "RACE_GNOME",    "RACE_DWARF",    "RACE_HALF_ORC",
    "RACE_HALF_TROLL", "RACE_DUNADAN",   "RACE_HIGH_ELF", "RACE_DARK_ELF", "RACE_GIANT",
};

// The object types of the sold-types section, by the numbers of the object
// catalogue (the same the object file and savefiles use).
constexpr std::array<named_number, 41> sold_type_names = {{
    {"SKELETON", 1},    {"JUNK", 2},         {"SPIKE", 3},        {"COMPONENT", 5},   {"PARCHMENT", 6},
    {"BOTTLE", 7},      {"CHEST", 10},       {"SHOT", 16},        {"ARROW", 17},      {"BOLT", 18},
    {"DIGGING", 20},    {"HAFTED", 21},      {"POLEARM", 22},     {"SWORD", 23},      {"SLING", 25},
    {"BOW", 26},        {"CROSSBOW", 27},    {"BOOTS", 30},       {"GLOVES", 31},     {"HELM", 32},
    {"CROWN", 33},      {"SHIELD", 34},      {"CLOAK", 35},       {"SOFT_ARMOR", 36}, {"HARD_ARMOR", 37},
    {"DRAG_ARMOR", 38}, {"LITE", 39},        {"AMULET", 40},      {"RING", 45},       {"STAFF", 55},
    {"WAND", 65},       {"ROD", 66},         {"SCROLL", 70},      {"POTION", 75},     {"FLASK", 77},
    {"FOOD", 80},       {"MAGIC_BOOK", 90},  {"PRAYER_BOOK", 91}, {"NATURE_BOOK", 92}, {"DARK_BOOK", 93},
    {"ESSENCE", 98},
}};

// Checked at compile time. A number of 0 is refused because parse_table_row stores 0 for a numeric
// item, and a repeated name would leave the later entry unreachable, as sold_type_by_name returns
// the first match.
constexpr bool sold_types_distinct() {
    for (size_t i = 0; i < sold_type_names.size(); i++) {
        if (sold_type_names[i].number == 0) return false;
        for (size_t j = i + 1; j < sold_type_names.size(); j++) {
            if (sold_type_names[i].name == sold_type_names[j].name ||
                sold_type_names[i].number == sold_type_names[j].number)
                return false;
        }
    }
    return true;
}
static_assert(sold_types_distinct(), "every sold type needs its own name and non-zero number");

// The value none has no table behind it: an "N:" line may come before any section, and a "D:" line
// after it is then refused with edit_err_unknown_array.
enum class store_section { none, owners, stock, sold_types, price_adjust };

// Tested in this order; the first word the "!:" line contains wins.
constexpr std::array<std::pair<const char*, store_section>, 4> section_words = {{
    {"STORE_OWNERS", store_section::owners},
    {"STORE_STOCK", store_section::stock},
    {"TVAL_SELL", store_section::sold_types},
    {"RGOLD_ADJ", store_section::price_adjust},
}};

// Carried from line to line. A new section restarts the row but keeps the store, which is read
// only for owner rows.
struct store_parse_state {
    store_section section = store_section::none;
    int store = -1;
    int row = -1;  // -1 until the first "!:" or "N:" line
};

// One item of a "D:" line.
struct store_item {
    // Tells which of the two fields below holds the item; the other stays zero or empty, since
    // next_item resets the item first.
    bool is_number = false;
    int64_t value = 0;
    char word[STORE_OWNER_NAME_SIZE] = {};
};

constexpr int64_t ITEM_VALUE_CAP = int64_t{1} << 40;  // beyond every field; stops overflow

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the next item at *p and moves past it. 0 with an item, -1 at the end
// of the line, or an error code: 1 for a number run into other text, 8 for a
// word that does not fit an owner's name.
int next_item(const char** p, store_item* item) {
    // Leading commas are skipped along with blanks, so there are no empty columns: "5,,7" gives
    // two items, not three.
    const char* s = *p;
    while (is_blank(*s) || *s == ',') s++;
    if (*s == '\0') {
        *p = s;
        return -1;
    }
    *item = store_item{};

    // An item is a number when its value is non-zero or it starts with '0'.
    const char* d = s;
    bool negative = false;
    if (*d == '-' || *d == '+') negative = *d++ == '-';
    if (is_digit(*d)) {
        int64_t value = 0;
        while (is_digit(*d)) {
            // Once the cap is reached further digits are dropped. The largest result is below ten
            // times 2^40, about 1.1e13, which fits 64 bits and still fails the range checks of the
            // fields.
            if (value < ITEM_VALUE_CAP) value = value * 10 + (*d - '0');
            d++;
        }
        // "007" is the number 7 and "-5" is minus five, but "-0" is a word, because its value is
        // zero and its first character is the sign.
        if (value != 0 || *s == '0') {
            // "12abc" would otherwise pass for the number 12 and the word "abc".
            if (*d != '\0' && *d != ',' && !is_blank(*d)) return edit_err_parse;
            item->is_number = true;
            item->value = negative ? -value : value;
            *p = d;
            return 0;
        }
    }

    // A word ends at a comma, not at a blank, so "Bob the Slow, 5000" gives the whole name and
    // then 5000, while "10 20" gives two numbers.
    const char* end = std::strchr(s, ',');
    if (!end) end = s + std::strlen(s);
    // Kept before trailing blanks are trimmed, so the next call starts at the comma or the
    // terminator.
    const char* next = end;
    while (end > s && is_blank(end[-1])) end--;
    const size_t length = static_cast<size_t>(end - s);
    // A word as long as the buffer is refused too, since the terminator needs the last byte.
    if (length >= sizeof item->word) return edit_err_bounds;
    std::memcpy(item->word, s, length);
    item->word[length] = '\0';
    *p = next;
    return 0;
}

// The number of a word in a name table, or -1.
int owner_race_by_name(const char* word) {
    for (size_t i = 0; i < owner_race_names.size(); i++) {
        if (owner_race_names[i] == word) return static_cast<int>(i);
    }
    return -1;
}

int sold_type_by_name(const char* word) {
    for (const named_number& n : sold_type_names) {
        if (n.name == word) return n.number;
    }
    return -1;
}

// A number for a field of the given range: 0, 1 for a word, 8 outside.
int item_number(const store_item& item, int64_t low, int64_t high, int64_t* value) {
    if (!item.is_number) return edit_err_parse;
    if (item.value < low || item.value > high) return edit_err_bounds;
    *value = item.value;
    return edit_ok;
}

// The seven columns are name, purse, four byte values and race. Values go straight into the owner,
// so an error in a later column leaves the earlier ones changed. An eighth item is refused.
int owner_column(store_owner& owner, int column, const store_item& item) {
    int64_t v = 0;
    int code = edit_ok;
    switch (column) {
    case 0:
        if (item.is_number) return edit_err_parse;
        copy_bounded(owner.name, item.word, sizeof owner.name);
        return edit_ok;
    case 1:
        code = item_number(item, 0, UINT16_MAX, &v);
        if (!code) owner.max_purse = static_cast<uint16_t>(v);
        return code;
    case 2:
    case 3:
    case 4:
    case 5: {
        code = item_number(item, 0, UINT8_MAX, &v);
        if (code) return code;
        // Column 2 minus 2 is index 0, greed; column 5 gives index 3, patience. The order of this
        // list is therefore the column order of the file.
        uint8_t* fields[] = {&owner.greed, &owner.min_greed, &owner.haggle_step, &owner.patience};
        *fields[column - 2] = static_cast<uint8_t>(v);
        return edit_ok;
    }
    case 6: {
        // A race must be given by name; a number takes the same path as an unknown name.
        const int race = item.is_number ? -1 : owner_race_by_name(item.word);
        if (race < 0) return edit_err_bounds;
        owner.race = static_cast<uint8_t>(race);
        return edit_ok;
    }
    default:
        return edit_err_bounds;
    }
}

int stock_column(store_stock_entry& entry, int column, const store_item& item) {
    int64_t v = 0;
    int code = edit_ok;
    switch (column) {
    case 0:
        // Kind 0 is no kind; the stock code would make objects of it.
        code = item_number(item, STORE_STOCK_MARKER, INT16_MAX, &v);
        if (code) return code;
        // The limit is read at run time, so size_limits must be filled before this file is parsed.
        // With 500 kinds, 499 passes and 500 is refused.
        if (v != STORE_STOCK_MARKER && (v == 0 || v >= size_limits.object_kinds)) return edit_err_bounds;
        entry.kind_index = static_cast<int16_t>(v);
        return edit_ok;
    case 1:
        code = item_number(item, 0, UINT8_MAX, &v);
        if (!code) entry.chance = static_cast<uint8_t>(v);
        return code;
    case 2:
        code = item_number(item, 0, UINT8_MAX, &v);
        if (!code) entry.quantity = static_cast<uint8_t>(v);
        return code;
    default:
        return edit_err_bounds;
    }
}

int parse_table_row(const char* body, const store_parse_state& state) {
    // The row is checked against its table before any item is read, because the column code below
    // indexes with it unchecked.
    const int row = state.row;
    switch (state.section) {
    case store_section::owners:
        // The store is -1 until an "N:" line. A section line already sets the row to 0, so the
        // caller's row check does not catch an owner row without a store.
        if (state.store < 0 || state.store >= STORE_COUNT) return edit_err_store;
        if (row >= STORE_OWNER_CHOICES) return edit_err_bounds;
        break;
    case store_section::stock:
        if (row >= STORE_STOCK_TABLE_SIZE) return edit_err_bounds;
        break;
    case store_section::sold_types:
        if (row >= STORE_COUNT) return edit_err_bounds;
        break;
    case store_section::price_adjust:
        if (row >= STORE_OWNER_RACES) return edit_err_bounds;
        break;
    case store_section::none:
        return edit_err_unknown_array;
    }

    const char* p = body;
    store_item item;
    int column = 0;
    int code;
    while ((code = next_item(&p, &item)) == 0) {
        switch (state.section) {
        case store_section::owners:
            code = owner_column(store_owners[state.store][row], column, item);
            break;
        case store_section::stock:
            code = stock_column(store_stock_table[row], column, item);
            break;
        case store_section::sold_types:
            if (column >= STORE_SOLD_TYPES) return edit_err_bounds;
            // Whatever its value, a number stores 0, which no type in sold_type_names has; a type
            // can be given only by name.
            if (item.is_number) {
                store_sells_tvals[row][column] = 0;
            } else {
                const int type = sold_type_by_name(item.word);
                if (type < 0) return edit_err_bounds;
                store_sells_tvals[row][column] = static_cast<uint8_t>(type);
            }
            code = edit_ok;
            break;
        case store_section::price_adjust: {
            if (column >= STORE_OWNER_RACES) return edit_err_bounds;
            int64_t v = 0;
            // Whole values only: a wrapped byte would be a wrong price.
            code = item_number(item, 0, UINT8_MAX, &v);
            if (!code) store_race_price_adjust[row][column] = static_cast<uint8_t>(v);
            break;
        }
        case store_section::none:
            return edit_err_unknown_array;
        }
        if (code) return code;
        column++;
    }
    // The loop also ends with -1 at the end of the line, which is the normal case; a positive code
    // is a malformed item.
    if (code > 0) return code;

    // A short owner or stock row would leave a nameless owner or a stock
    // entry of no kind for the stores to use.
    if (state.section == store_section::owners && column < 7) return edit_err_too_few;
    if (state.section == store_section::stock) {
        // A marker row needs just kind and chance, other rows also a quantity. Without the test
        // for an item, an empty row would be judged by the kind the entry held before.
        const bool marker = column > 0 && store_stock_table[row].kind_index == STORE_STOCK_MARKER;
        if (column < (marker ? 2 : 3)) return edit_err_too_few;
    }
    // Type and price rows may be short; their remaining columns keep what they held, zero after
    // the clearing.
    return edit_ok;
}

// The line must not be empty: reading the second character relies on the first not being the
// terminator, which parse_store_file ensures.
int parse_store_line(const char* line, store_parse_state& state, bool& version_seen) {
    if (line[1] != ':') return edit_err_parse;
    if (line[0] == 'V') {
        int64_t v[3];
        if (edit_scan_numbers(line + 2, "%d.%d.%d", v, 3) != 3 || v[0] != 1 || v[1] != 0 || v[2] != 0)
            return edit_err_obsolete;
        version_seen = true;
        return edit_ok;
    }
    if (!version_seen) return edit_err_obsolete;

    switch (line[0]) {
    case 'G': {
        // The value is the first run of digits found in the line. It is tested before the
        // setting's name, so a line with neither reports edit_err_too_few.
        const char* d = line;
        while (*d && !is_digit(*d)) d++;
        int64_t value = 0;
        while (is_digit(*d)) {
            if (value < ITEM_VALUE_CAP) value = value * 10 + (*d - '0');
            d++;
        }
        if (value == 0) return edit_err_too_few;
        if (!std::strstr(line, "bargain_difficulty")) return edit_err_directive;
        if (value > UINT8_MAX) return edit_err_bounds;
        bargain_difficulty = static_cast<uint8_t>(value);
        return edit_ok;
    }
    case '!':
        for (const auto& [word, section] : section_words) {
            if (std::strstr(line + 2, word)) {
                state.section = section;
                state.row = 0;
                return edit_ok;
            }
        }
        return edit_err_unknown_array;
    case 'N': {
        int64_t store = 0;
        if (edit_scan_numbers(line + 2, "%d", &store, 1) != 1) return edit_err_parse;
        if (store < 0 || store >= STORE_COUNT) return edit_err_store;
        state.store = static_cast<int>(store);
        // Owner rows are counted per store, so each store's list starts again at 0.
        state.row = 0;
        return edit_ok;
    }
    case 'D': {
        if (state.row < 0) return edit_err_no_array;
        // Published before parsing so that an error can be traced to its row.
        edit_file_record = state.row;
        const int code = parse_table_row(line + 2, state);
        if (code) return code;
        // Reached only after a complete row, so the count never includes a refused one.
        state.row++;
        return edit_ok;
    }
    default:
        return edit_err_directive;
    }
}

// Short type and price rows depend on these zeros; without them, values from an earlier load would
// show through.
void clear_store_tables() {
    store_owners = {};
    store_stock_table = {};
    store_sells_tvals = {};
    store_race_price_adjust = {};
    bargain_difficulty = DEFAULT_BARGAIN_DIFFICULTY;
}

// Closes the stream on each return path of parse_store_file. A copy would close it twice.
struct stream_closer {
    FILE* stream;
    ~stream_closer() { file_close_stream(stream); }
};

}  // namespace

int parse_store_file() {
    clear_store_tables();
    edit_file_line = 0;
    edit_file_record = -1;

    char path[1024];
    // An unset directory or a path that does not join counts as a missing file, not as an error.
    if (!lib_dir_edit || join_path(path, sizeof path, lib_dir_edit, "store.txt") != 0) return edit_ok;
    FILE* stream = file_open_stream(path, "r");
    if (!stream) return edit_ok;
    stream_closer closer{stream};

    store_parse_state state;
    bool version_seen = false;
    char line[DATA_FILE_LINE_SIZE];
    // The reader hands over longer lines in pieces; a line that fills the
    // buffer may have been cut and must not pass for a whole one.
    constexpr size_t longest = DATA_FILE_LINE_SIZE - 2;
    while (file_read_line(stream, line, sizeof line) == 0) {
        // Counted before blank and comment lines are skipped, so the number matches the text file.
        edit_file_line++;
        if (line[0] == '\0' || line[0] == '#') continue;
        // With a buffer of 1024 bytes, 1022 characters pass and 1023, which fill it, are refused.
        if (std::strlen(line) > longest) return edit_err_parse;
        const int code = parse_store_line(line, state, version_seen);
        if (code) return code;
    }
    return edit_ok;
}
