/*
 * Loads the monster and quest files into the global lists the game uses. For each file a header
 * names the line parser, the cache layout and a record check; the loader feeds lines to the
 * parser, where an "N" line starts a record and later lines fill it. The record check repeats the
 * important bounds, since a cached record never passes the parser. The limits must be loaded
 * beforehand, because the header functions size their tables from size_limits, and quests are
 * checked against the number of monster races.
 */
#include "data/monster_data.h"

#include <cstring>

#include "state/limits.h"
#include "monsters/ghost_bones.h"

monster_kind* monster_kind_list = nullptr;
char* monster_kind_names = nullptr;
char* monster_kind_texts = nullptr;

quest_record* quest_list = nullptr;
char* quest_names = nullptr;
char* quest_text = nullptr;

// Both headers outlive their load, as the free functions need the same header that the load
// filled.
static data_file_header monster_header;
static data_file_header quest_header;

// The level of the last quest "W:" line of the file being read.
static int edit_file_previous_level = 0;

// Names are turned into bits and numbers by their position in the tables. These checks stop the
// build if an inserted or missing name shifts a later one, which would silently change the meaning
// of the data.
static_assert(monster_name_position(monster_gen_flag_names, "XXX1X1") == 31);
static_assert(monster_flag(monster_behaviour_flag_names, "BRAIN_2") == 1u << 31);
static_assert(monster_flag(monster_kind_flag_names, "NO_SLEEP") == 1u << 31);
static_assert(monster_flag(monster_innate_spell_names, "BRTH_MANA") == 1u << 28);
static_assert(monster_flag(monster_attack_spell_names, "ARC_FORCE") == 1u << 31);
static_assert(monster_flag(monster_other_spell_names, "HOLD") == 1u << 31);
static_assert(monster_flag(monster_summon_spell_names, "S_UNIQUE") == 1u << 31);
static_assert(blow_method("XXX5") == 25 && blow_effect("EXP_80") == 35);

static constexpr const char* unknown_monster_flag = "Unknown monster flag '%s'.";

// A whole decimal number (optional sign) of the n characters at s.
static bool whole_number(const char* s, size_t n, int64_t* value) {
    size_t i = 0;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    // Covers both an empty text and a lone sign. On any failure *value is left untouched.
    if (i == n) return false;
    int64_t v = 0;
    for (; i < n; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        // Far beyond every field; stop growing before it could overflow.
        if (v < (int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
    }
    *value = negative ? -v : v;
    return true;
}

static bool within(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// ---------------------------------------------------------------------------
// The monster file

// I:<speed>:<hit points>:<notice range>:<armour>:<sleep>[:<preferred range>[:<noticeability>]]
static int parse_monster_info(const char* body, monster_kind* r) {
    // The last two numbers are optional and keep these starting values: preferred range 0 and the
    // default noticeability.
    int64_t n[7] = {0, 0, 0, 0, 0, 0, MONSTER_DEFAULT_NOTICEABILITY};
    // The scan returns how many numbers it read, and the first five are required.
    if (edit_scan_numbers(body, "%d:%d:%d:%d:%d:%d:%d", n, 7) < 5) return edit_err_parse;
    // All bounds are tested before the first store, so a refused line changes nothing and the
    // narrowing casts below cannot wrap.
    if (!within(n[0], 0, UINT8_MAX) || !within(n[1], INT16_MIN, INT16_MAX) || !within(n[2], 0, UINT8_MAX) ||
        !within(n[3], 0, UINT8_MAX) || !within(n[4], INT16_MIN, INT16_MAX) || !within(n[5], 0, UINT8_MAX) ||
        !within(n[6], 0, UINT8_MAX))
        return edit_err_bounds;
    r->speed = static_cast<uint8_t>(n[0]);
    r->hit_points = static_cast<int16_t>(n[1]);
    r->notice_range = static_cast<uint8_t>(n[2]);
    r->armour = static_cast<uint8_t>(n[3]);
    r->sleep = static_cast<int16_t>(n[4]);
    r->preferred_range = static_cast<uint8_t>(n[5]);
    r->noticeability = static_cast<uint8_t>(n[6]);
    return edit_ok;
}

// W:<level>:<rarity>:<mana>:<experience>
static int parse_monster_worth(const char* body, monster_kind* r) {
    // Unlike the "I:" line, this one has no optional part: all four numbers must be present.
    int64_t n[4] = {};
    if (edit_scan_numbers(body, "%d:%d:%d:%d", n, 4) != 4) return edit_err_parse;
    // The allocation tables by depth would be indexed past their end.
    if (!within(n[0], 0, MONSTER_MAX_LEVEL)) return edit_err_bounds;
    if (!within(n[1], 0, UINT8_MAX) || !within(n[2], 0, UINT8_MAX) || !within(n[3], INT16_MIN, INT16_MAX))
        return edit_err_bounds;
    r->level = static_cast<uint8_t>(n[0]);
    r->rarity = static_cast<uint8_t>(n[1]);
    r->mana = static_cast<uint8_t>(n[2]);
    r->experience = static_cast<int16_t>(n[3]);
    return edit_ok;
}

// The position of the n characters at s among names, from first on; -1 when absent.
template <size_t N>
static int name_index(const std::array<const char*, N>& names, size_t first, const char* s, size_t n) {
    for (size_t i = first; i < N; i++) {
        // The lengths must agree as well, otherwise "EXP_8" would match "EXP_80" by its first
        // characters.
        if (std::strlen(names[i]) == n && std::strncmp(names[i], s, n) == 0) return static_cast<int>(i);
    }
    return -1;
}

// One side of a dice text: empty reads as 0.
static int dice_part(const char* s, size_t n, uint8_t* out) {
    // A missing side keeps this 0, so "d6" has 0 dice and "2d" has 0 sides. A number above 255 is
    // a bounds error.
    int64_t value = 0;
    if (n > 0 && !whole_number(s, n, &value)) return edit_err_parse;
    if (!within(value, 0, UINT8_MAX)) return edit_err_bounds;
    *out = static_cast<uint8_t>(value);
    return edit_ok;
}

// B:<method>[:<effect>[:<dice>d<sides>]]
static int parse_monster_blow(const char* body, monster_kind* r) {
    // Method 0 marks a free slot, so the blows fill up in the order of their lines. A line beyond
    // the last slot is an error.
    monster_blow* slot = nullptr;
    for (monster_blow& b : r->blows) {
        if (b.method == 0) {
            slot = &b;
            break;
        }
    }
    if (!slot) return edit_err_parse;

    const char* method = body;
    const char* method_end = std::strchr(method, ':');
    if (!method_end) method_end = method + std::strlen(method);
    // The empty method is no blow at all; it would leave the slot free.
    const int m = name_index(blow_method_names, 1, method, static_cast<size_t>(method_end - method));
    if (m < 0) return edit_err_parse;

    // Built in a local and copied at the very end, so an error in the effect or dice leaves the
    // slot free. A line with only a method gives a blow with effect, dice and sides at 0.
    monster_blow blow{static_cast<uint8_t>(m), 0, 0, 0};
    if (*method_end == ':') {
        const char* effect = method_end + 1;
        const char* effect_end = std::strchr(effect, ':');
        if (!effect_end) effect_end = effect + std::strlen(effect);
        // The search starts at 0 here, so the first effect in the table may be named too, unlike
        // the first method.
        const int e = name_index(blow_effect_names, 0, effect, static_cast<size_t>(effect_end - effect));
        if (e < 0) return edit_err_parse;
        blow.effect = static_cast<uint8_t>(e);
        if (*effect_end == ':') {
            const char* dice = effect_end + 1;
            const char* split = std::strchr(dice, 'd');
            // For "2d6" the split is at the d: the length 1 before it gives 2 dice and the rest
            // gives 6 sides. Without a d the whole text is the dice number and the sides stay 0.
            const size_t dice_length = split ? static_cast<size_t>(split - dice) : std::strlen(dice);
            int err = dice_part(dice, dice_length, &blow.dice);
            if (err == edit_ok && split) err = dice_part(split + 1, std::strlen(split + 1), &blow.sides);
            if (err != edit_ok) return err;
        }
    }
    *slot = blow;
    return edit_ok;
}

static int parse_monster_flags(const char* body, monster_kind* r) {
    // Each set pairs 32 names with one 32-bit word of the record. Passing the three sets together
    // lets a single "F:" line mix flags from any of them.
    const edit_flag_set sets[] = {
        {monster_gen_flag_names.data(), 32, &r->gen_flags, nullptr},
        {monster_behaviour_flag_names.data(), 32, &r->behaviour_flags, nullptr},
        {monster_kind_flag_names.data(), 32, &r->kind_flags, nullptr},
    };
    return edit_parse_flags(body, sets, 3, unknown_monster_flag);
}

// The number after prefix when token is prefix and a whole number.
static bool prefixed_number(const char* token, const char* prefix, int64_t* value) {
    // "POW_30" with the prefix "POW_" gives 30. If anything but a whole number follows the prefix
    // the result is false, and the caller tries the token as a spell name.
    const size_t n = std::strlen(prefix);
    return std::strncmp(token, prefix, n) == 0 && whole_number(token + n, std::strlen(token + n), value);
}

static bool spell_separator(char c) { return c == ' ' || c == '|'; }

// S:<tokens>: the spell frequency, the spell power and spell names.
static int parse_monster_spells(const char* body, monster_kind* r) {
    // Splits the line at blanks and bars and takes each token by itself: first as a frequency,
    // then as a power, and otherwise as a name from one of these four sets.
    const edit_flag_set sets[] = {
        {monster_innate_spell_names.data(), 32, &r->innate_spells, nullptr},
        {monster_attack_spell_names.data(), 32, &r->attack_spells, nullptr},
        {monster_other_spell_names.data(), 32, &r->other_spells, nullptr},
        {monster_summon_spell_names.data(), 32, &r->summon_spells, nullptr},
    };
    char token[DATA_FILE_LINE_SIZE];
    const char* p = body;
    while (*p) {
        while (spell_separator(*p)) p++;
        if (!*p) break;
        size_t n = 0;
        while (p[n] && !spell_separator(p[n])) n++;
        // A token as long as the buffer would leave no room for its terminating zero.
        if (n >= sizeof token) return edit_err_flag;
        std::memcpy(token, p, n);
        token[n] = '\0';
        p += n;

        int64_t value = 0;
        // A frequency is taken only while none is set. A second "1_IN_" token therefore falls
        // through to the spell names and is not accepted as a new frequency.
        if (r->spell_chance == 0 && prefixed_number(token, "1_IN_", &value)) {
            // The range also protects the division below from 0 and keeps its result at 1 or more,
            // so a frequency once read is never mistaken for an unset one.
            if (!within(value, 1, 100)) return edit_err_spell_frequency;
            // Stored as a percentage, rounded down: "1_IN_4" gives 25 and "1_IN_3" gives 33.
            r->spell_chance = static_cast<uint8_t>(100 / value);
        } else if (r->spell_power == 0 && prefixed_number(token, "POW_", &value)) {
            if (!within(value, 0, UINT8_MAX)) return edit_err_bounds;
            r->spell_power = static_cast<uint8_t>(value);
        } else {
            const int err = edit_parse_flags(token, sets, 4, unknown_monster_flag);
            if (err != edit_ok) return err;
        }
    }
    return edit_ok;
}

// An "N" line opens a record through edit_start_record; every other line applies to the record
// numbered edit_file_record, so it is refused while that is still negative.
int parse_monster_line(char* line, data_file_header* header) {
    if (!line || !header || !header->records) return edit_err_parse;
    if (line[0] == 'N') {
        int index = 0;
        uint32_t name = 0;
        const int err = edit_start_record(line, header, &index, &name);
        if (err != edit_ok) return err;
        // The name is stored as a 16-bit offset; monster_header_init sets name_offset_max to match
        // this width.
        data_record_as<monster_kind>(*header, index)->name = static_cast<uint16_t>(name);
        return edit_ok;
    }
    if (edit_file_record < 0) return edit_err_missing_record;
    monster_kind* r = data_record_as<monster_kind>(*header, edit_file_record);
    const char* body = line + 2;
    switch (line[0]) {
        case 'D':
            return edit_append_text(line, header, &r->text);
        case 'G':
            return edit_parse_glyph(line, &r->default_char, &r->default_attr);
        case 'I':
            return parse_monster_info(body, r);
        case 'W':
            return parse_monster_worth(body, r);
        case 'B':
            return parse_monster_blow(body, r);
        case 'F':
            return parse_monster_flags(body, r);
        case 'S':
            return parse_monster_spells(body, r);
        default:
            return edit_err_directive;
    }
}

// Runs on every record after parsing and on every record read from a cache:
// a level or blow the tables have no entry for is refused.
static int check_monster_record(const data_file_header& header, int index) {
    const monster_kind& r = *data_record_as<monster_kind>(header, index);
    if (r.level > MONSTER_MAX_LEVEL) return edit_err_bounds;
    for (const monster_blow& b : r.blows) {
        // Method and effect are later positions in the name tables, so a number at or past a
        // table's size must not get in from a cache.
        if (b.method >= blow_method_names.size() || b.effect >= blow_effect_names.size()) return edit_err_bounds;
    }
    return edit_ok;
}

// Fixes the order and padding of a monster in the cache, independent of how the compiler lays out
// monster_kind. Reordering a field or dropping a pad changes the format, so caches written before
// would be misread.
struct monster_layout {
    template <class IO, class R>
    static void fields(IO& io, R& r) {
        cache_name_offset(io, r.name);
        cache_pad(io, 2);
        cache_text_offset(io, r.text);
        cache_fields(io, r.hit_points, r.armour);
        cache_pad(io, 1);
        cache_fields(io, r.sleep, r.notice_range, r.noticeability, r.speed);
        cache_pad(io, 1);
        cache_fields(io, r.experience, r.spell_chance, r.mana, r.spell_power, r.preferred_range, r.gen_flags,
                     r.behaviour_flags, r.kind_flags, r.innate_spells, r.attack_spells, r.other_spells,
                     r.summon_spells);
        for (auto& b : r.blows) {
            cache_fields(io, b.method, b.effect, b.dice, b.sides);
        }
        cache_fields(io, r.level, r.rarity, r.default_attr, r.default_char, r.attr, r.char_,
                     r.population_limit, r.population);
    }
};

// Takes its sizes from size_limits as they stand at the call, so changing the limits afterwards
// does not resize the tables.
void monster_header_init(data_file_header* header) {
    edit_header_init(header, size_limits.monster_races, MONSTER_KIND_RECORD_SIZE);
    // The distance between records in memory, which differs in meaning from
    // MONSTER_KIND_RECORD_SIZE, the size of one in the cache.
    header->record_stride = sizeof(monster_kind);
    header->name_capacity = size_limits.name_bytes;
    header->text_capacity = size_limits.text_bytes;
    header->name_offset_max = UINT16_MAX;
    header->line_parser = parse_monster_line;
    set_cache_layout<monster_kind, monster_layout>(header);
    header->check_record = check_monster_record;
}

// Load and free share this list of globals, so that the pointers set by one are the ones handled
// by the other.
static data_file_globals<monster_kind> monster_globals() { return {&monster_kind_list, &monster_kind_names, &monster_kind_texts}; }

void load_monster_file() {
    data_file_publish("monster", &monster_header, monster_header_init, monster_globals());
    // Fresh race records: no ghost race is fitted any more.
    clear_ghost_fittings();
}

void free_monster_file() {
    data_file_unpublish(&monster_header, monster_globals());
}

// ---------------------------------------------------------------------------
// The quest file

// A quest's race must be a race of the monster file; race 0 stands for none.
static bool quest_race_sound(int64_t race) { return within(race, 1, static_cast<int64_t>(size_limits.monster_races) - 1); }

// W:<level>:<race>:<number>
static int parse_quest_worth(const char* body, quest_record* q) {
    int64_t n[3] = {};
    if (edit_scan_numbers(body, "%d:%d:%d", n, 3) != 3) return edit_err_parse;
    // The upper end for the level and the kill number is what their fields can hold; the race has
    // to lie from 1 to monster_races - 1.
    if (!within(n[0], 0, UINT8_MAX) || !quest_race_sound(n[1]) || !within(n[2], 0, INT16_MAX)) return edit_err_bounds;
    // Levels must strictly rise through the file: after 5 and 10, another 10 is refused. The first
    // quest is exempt because nothing comes before it.
    if (edit_file_record > 0 && n[0] <= edit_file_previous_level) return edit_err_parse;
    q->level = static_cast<uint8_t>(n[0]);
    q->reward_level = static_cast<uint8_t>(n[0]);
    q->kind = QUEST_KIND_FIXED;
    q->race = static_cast<int16_t>(n[1]);
    q->to_kill = static_cast<int16_t>(n[2]);
    // Remembered only once the line has been accepted, for comparison with the next quest.
    edit_file_previous_level = static_cast<int>(n[0]);
    return edit_ok;
}

// Accepts just two kinds of line: "N" starts a quest and "W" fills it.
int parse_quest_line(char* line, data_file_header* header) {
    if (!line || !header || !header->records) return edit_err_parse;
    if (line[0] == 'N') {
        // A new file: no earlier quest level holds for it.
        if (edit_file_record < 0) edit_file_previous_level = 0;
        int index = 0;
        uint32_t name = 0;
        const int err = edit_start_record(line, header, &index, &name);
        // More quests than the limits allow is reported as an obsolete file instead of the general
        // error.
        if (err == edit_err_too_many_entries) return edit_err_obsolete;
        if (err != edit_ok) return err;
        data_record_as<quest_record>(*header, index)->name = static_cast<uint16_t>(name);
        return edit_ok;
    }
    if (line[0] != 'W') return edit_err_directive;
    if (edit_file_record < 0) return edit_err_missing_record;
    return parse_quest_worth(line + 2, data_record_as<quest_record>(*header, edit_file_record));
}

// Runs on every record after parsing and on every record read from a cache:
// the kind is known, a file quest names a race and the levels rise with the
// index as the file requires.
static int check_quest_record(const data_file_header& header, int index) {
    const quest_record& q = *data_record_as<quest_record>(header, index);
    if (q.kind > QUEST_KIND_INN) return edit_err_bounds;
    // The race, kill number and level order are demanded of fixed quests alone; other kinds pass
    // without them.
    if (q.kind != QUEST_KIND_FIXED) return edit_ok;
    if (!quest_race_sound(q.race) || q.to_kill < 0) return edit_err_bounds;
    if (index == 0) return edit_ok;
    int previous = 0;
    // Walks back to the nearest fixed quest, passing over other kinds, whose levels do not count
    // for the order. If none is found previous stays 0, so the level must be at least 1.
    for (int i = index - 1; i >= 0; i--) {
        const quest_record& p = *data_record_as<quest_record>(header, i);
        if (p.kind == QUEST_KIND_FIXED) {
            previous = p.level;
            break;
        }
    }
    return q.level > previous ? edit_ok : edit_err_parse;
}

// As with monsters, the order of these fields is the cache format and has to stay in step with
// QUEST_RECORD_SIZE.
struct quest_layout {
    template <class IO, class R>
    static void fields(IO& io, R& q) {
        cache_name_offset(io, q.name);
        cache_fields(io, q.kind, q.reward_kind, q.level, q.reward_level, q.race, q.killed, q.to_kill,
                     q.deadline_active, q.deadline, q.difficulty, q.monster_learned);
    }
};

// Sets a name capacity but no text capacity, since the quest parser takes no description lines.
void quest_header_init(data_file_header* header) {
    edit_header_init(header, size_limits.quests, QUEST_RECORD_SIZE);
    header->record_stride = sizeof(quest_record);
    header->name_capacity = size_limits.name_bytes;
    header->name_offset_max = UINT16_MAX;
    header->line_parser = parse_quest_line;
    set_cache_layout<quest_record, quest_layout>(header);
    header->check_record = check_quest_record;
}

static data_file_globals<quest_record> quest_globals() { return {&quest_list, &quest_names, &quest_text}; }

void load_quest_file() {
    // The race check uses size_limits.monster_races and not the loaded monsters, so it is the
    // limits that must be in place before this call.
    data_file_publish("quest", &quest_header, quest_header_init, quest_globals());
}

void free_quest_file() {
    data_file_unpublish(&quest_header, quest_globals());
}
