/*
 * Turns a ghost race into the likeness of a dead character read from a bone file. read_ghost_bones
 * picks a file number and retries with random ones until a file opens; the file is then parsed
 * into a name and a few numbers. fit_ghost changes the shared race record in place, in the order
 * race, realm, specialty. Because those changes would pile up if repeated, a sex flag on the
 * record marks it as done, and the fittings table keeps the name and number for later placements.
 */
#include "monsters/ghost_bones.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/format.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/lib_paths.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/monster_list.h"
#include "state/player_record.h"
#include "world/generate.h"

// Counts each try that gave no regular file; a file that opened but was damaged is not counted.
uint64_t ghost_bone_failed_opens = 0;
// When set, it is called with the file number just before each try.
void (*ghost_bone_try_hook)(int number) = nullptr;

namespace {

// Being consteval, these helpers turn flag names into bits at compile time, so no name is looked
// up while the game runs.
consteval uint32_t gen_bit(std::string_view n) { return monster_flag(monster_gen_flag_names, n); }
consteval uint32_t behaviour_bit(std::string_view n) { return monster_flag(monster_behaviour_flag_names, n); }
consteval uint32_t kind_bit(std::string_view n) { return monster_flag(monster_kind_flag_names, n); }
consteval uint32_t innate_bit(std::string_view n) { return monster_flag(monster_innate_spell_names, n); }
consteval uint32_t attack_bit(std::string_view n) { return monster_flag(monster_attack_spell_names, n); }
consteval uint32_t other_bit(std::string_view n) { return monster_flag(monster_other_spell_names, n); }
consteval uint32_t summon_bit(std::string_view n) { return monster_flag(monster_summon_spell_names, n); }

// These two bits also serve as the mark of a fitted record, since fit_ghost sets one of them each
// time.
constexpr uint32_t MALE = gen_bit("MALE"), FEMALE = gen_bit("FEMALE");
constexpr uint32_t PLAYER_GHOST = behaviour_bit("PLAYER_GHOST");

// Only this much of a bone file is read; the five values must lie in it.
constexpr size_t BONE_READ_LIMIT = 4096;
constexpr int BONE_TRIES = 200;
constexpr int PATH_SIZE = 1024;

// What a race was fitted from, so that it is never fitted twice and a
// re-placed ghost gets its own name and number back.
struct fitting {
    bool fitted = false;
    int16_t bone = 0;
    char name[GHOST_NAME_SIZE] = {};
};
// Indexed by race number.
std::vector<fitting> fittings;

// Null for a race outside the table. The pointer goes into the vector, so it holds just until the
// table is next grown or cleared.
fitting* fitting_of(int race) {
    if (race < 0 || race >= size_limits.monster_races) return nullptr;
    if (fittings.size() < static_cast<size_t>(size_limits.monster_races))
        fittings.resize(static_cast<size_t>(size_limits.monster_races));
    return &fittings[static_cast<size_t>(race)];
}

struct bone_contents {
    char name[GHOST_NAME_SIZE] = {};
    int sex = 0, race = 0, realm = 0, group = 0;
};

bool is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One decimal number within int at *at, ending at a blank or at the end of
// a file read whole; anything else counts as text.
bool read_number(const uint8_t* data, size_t size, bool cut_short, size_t* at, int* out) {
    size_t i = *at;
    while (i < size && is_blank(data[i])) i++;
    bool negative = false;
    if (i < size && (data[i] == '+' || data[i] == '-')) negative = data[i++] == '-';
    const size_t digits = i;
    long long v = 0;
    while (i < size && data[i] >= '0' && data[i] <= '9') {
        v = v * 10 + (data[i++] - '0');
        // Stopping here keeps v from overflowing on long digit strings. One more than INT_MAX must
        // pass, because with a minus sign it is INT_MIN; without one the later range test rejects
        // it.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (i == digits) return false;
    // In a file that was cut short, a number touching the end of the data might have more digits
    // beyond it, so it is refused.
    if (i < size ? !is_blank(data[i]) : cut_short) return false;
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    *at = i;
    return true;
}

// The name line and three or four numbers; false for a damaged file.
bool parse_bone_file(const uint8_t* data, size_t size, bool cut_short, bone_contents* out) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    // Data with no newline, or with an empty first line, is damaged.
    if (!end || end == data) return false;
    const size_t line = static_cast<size_t>(end - data);
    size_t n = 0;
    // The name ends at a comma or when its buffer is full, with one byte kept for the terminator.
    // It can come out empty, for instance when the line begins with a comma; the caller deals with
    // that.
    for (size_t i = 0; i < line && n < static_cast<size_t>(GHOST_NAME_SIZE - 1); i++) {
        const uint8_t c = data[i];
        if (c == ',') break;
        if (c < 32 || c == 127) continue;  // a CR before the newline among them
        out->name[n++] = static_cast<char>(c);
    }
    out->name[n] = '\0';
    int values[4] = {};
    size_t at = line + 1;
    int count = 0;
    while (count < 4 && read_number(data, size, cut_short, &at, &values[count])) count++;
    // The fourth value may be missing or be text; the group is then 0 and the file still counts as
    // good.
    if (count < 3) return false;
    out->sex = values[0];
    out->race = values[1];
    out->realm = values[2];
    out->group = count == 4 ? values[3] : 0;
    return true;
}

// A regular file only, opened without blocking and not through a link.
bool read_bone_file(int number, bone_contents* out, bool* opened) {
    *opened = false;
    if (!lib_dir_bone) return false;
    char path[PATH_SIZE];
    char name[32];
    // Number 7 gives "bone.007".
    format_bounded(name, sizeof name, "bone.%03d", number);
    // A path too long for its buffer counts as a file that does not open.
    if (join_path(path, sizeof path, lib_dir_bone, name) != 0) return false;
    const int fd = file_open_binary(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    // The check is made on the open descriptor, so it concerns the very file that is read below. A
    // directory or pipe leaves *opened false, which sends the caller on to another number.
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        file_close(fd);
        return false;
    }
    *opened = true;
    // The one extra byte tells a file of exactly the limit from a longer one; it is never parsed.
    uint8_t data[BONE_READ_LIMIT + 1];
    size_t size = 0;
    while (size < sizeof data) {
        const ssize_t got = ::read(fd, data + size, sizeof data - size);
        // An interrupted read is tried again. Other errors end the loop as the end of file does,
        // and what has arrived by then is parsed.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += static_cast<size_t>(got);
    }
    file_close(fd);
    const bool cut_short = size > BONE_READ_LIMIT;
    return parse_bone_file(data, std::min(size, BONE_READ_LIMIT), cut_short, out);
}

// Fitted values keep within their fields instead of wrapping.
uint8_t byte_of(long v) { return static_cast<uint8_t>(std::clamp<long>(v, 0, 255)); }
// Multiplies before dividing and rounds down: 7 scaled by 4/5 is 28 / 5 = 5.
void scale(uint8_t* field, int times, int by) { *field = byte_of(static_cast<long>(*field) * times / by); }
// The amount may be negative: 1 with -2 added stops at 0.
void add(uint8_t* field, long amount) { *field = byte_of(*field + amount); }
void set_chance(monster_kind& r, long v) { r.spell_chance = static_cast<uint8_t>(std::clamp<long>(v, 0, 100)); }
void add_chance(monster_kind& r, long amount) { set_chance(r, r.spell_chance + amount); }
void scale_hit_points(monster_kind& r, int times, int by) {
    // The floor of 1 matters for small values: 1 scaled by 4/5 would otherwise be 0.
    r.hit_points = static_cast<int16_t>(std::clamp<long>(static_cast<long>(r.hit_points) * times / by, 1, 32767));
}
// first and step choose the blows: 1 and 2 take every second blow, beginning with the second.
void scale_sides(monster_kind& r, int times, int by, int first = 0, int step = 1) {
    for (int i = first; i < MONSTER_BLOW_SLOTS; i += step) scale(&r.blows[static_cast<size_t>(i)].sides, times, by);
}

// Changes the record relative to its present values, so it must run once per record.
void fit_race(monster_kind& r, int race) {
    const int level = r.level;
    switch (race) {
    case 1:  // Elf
        if (r.spell_chance) add_chance(r, 5);
        scale_hit_points(r, 4, 5);
        add(&r.notice_range, 4);
        r.kind_flags &= ~kind_bit("HURT_LITE");
        break;
    case 2:  // Hobbit
        // Armour 20 becomes 20 + 5 + 2 = 27.
        add(&r.armour, r.armour / 4 + 2);
        scale_hit_points(r, 4, 5);
        break;
    case 3:  // Gnome
        // The chance and the mana are raised to at least 15 for the sake of the spell added next;
        // higher values stay.
        set_chance(r, std::max<int>(r.spell_chance, 15));
        r.mana = std::max<uint8_t>(r.mana, 15);
        r.other_spells |= other_bit("BLINK");
        r.kind_flags |= kind_bit("NO_SLEEP");
        scale_hit_points(r, 5, 6);
        break;
    case 4:  // Dwarf
        scale_hit_points(r, 6, 5);
        break;
    case 5:  // Half-Orc
        r.kind_flags |= kind_bit("ORC");
        break;
    case 6:  // Half-Troll
        // A chance of 0 becomes 5, 1 to 5 stays, and above that it drops by a third: 9 becomes 6.
        if (r.spell_chance == 0) set_chance(r, 5);
        else if (r.spell_chance > 5) set_chance(r, r.spell_chance * 2 / 3);
        r.innate_spells |= innate_bit("BOULDER");
        r.kind_flags |= kind_bit("TROLL") | kind_bit("DRAGON");
        scale_hit_points(r, 4, 3);
        add(&r.notice_range, -2);
        add(&r.armour, level / 10 + 10);
        scale_sides(r, 4, 3);
        break;
    case 7:  // Dunadan
        add(&r.armour, level / 10 + 5);
        scale_sides(r, 6, 5, 1, 2);
        break;
    case 8:  // High-Elf
        add(&r.armour, level / 10 + 2);
        if (r.spell_chance) add_chance(r, 8);
        add(&r.notice_range, 5);
        r.kind_flags &= ~kind_bit("HURT_LITE");
        break;
    case 9:  // Dark-Elf
        if (r.spell_chance) add_chance(r, 5);
        scale_hit_points(r, 4, 5);
        break;
    case 10:  // Giant
        r.kind_flags |= kind_bit("GIANT") | kind_bit("IM_FIRE") | kind_bit("IM_COLD");
        scale_hit_points(r, 4, 3);
        add(&r.notice_range, -2);
        // The test keeps at least 1 of the chance, so a spell caster does not lose its casting
        // altogether.
        if (r.spell_chance > 5) add_chance(r, -5);
        scale_sides(r, 5, 4);
        break;
    default:  // Human, or a negative race
        break;
    }
}

// Spells a realm gives from a level on, or within a range of levels.
struct realm_spell {
    uint8_t word;  // 0 innate, 1 attack, 2 other, 3 summon, 4 behaviour
    uint32_t bit;
    // Entries that leave these out apply from level 0 up to 255.
    uint8_t from = 0, to = 255;
};
uint32_t& word_of(monster_kind& r, uint8_t word) {
    switch (word) {
    case 0: return r.innate_spells;
    case 1: return r.attack_spells;
    case 2: return r.other_spells;
    case 3: return r.summon_spells;
    default: return r.behaviour_flags;
    }
}
// Both level bounds are inclusive, and bits are added to those the race already has. With the
// wizard table, level 24 still gets BOLT_ELEC, while level 25 gets BALL_ELEC in its place.
void give(monster_kind& r, const realm_spell* spells, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (r.level >= spells[i].from && r.level <= spells[i].to) word_of(r, spells[i].word) |= spells[i].bit;
}
// Takes the table's length from its type, so a table can grow without a count to keep in step.
template <size_t N>
void give(monster_kind& r, const realm_spell (&spells)[N]) {
    give(r, spells, N);
}

// Ranges with an upper bound drop a spell at higher levels, as BEAM_ICE after 34; the others stay
// once gained.
constexpr realm_spell wizard_spells[] = {
    {1, attack_bit("BOLT_MANA")},      {2, other_bit("BLINK")},           {2, other_bit("BLIND")},
    {1, attack_bit("BALL_POIS"), 12},  {1, attack_bit("BOLT_ELEC"), 14, 24}, {1, attack_bit("BEAM_ICE"), 17, 34},
    {2, other_bit("SLOW"), 20},        {2, other_bit("HASTE"), 20},       {1, attack_bit("BALL_ELEC"), 25},
    {2, other_bit("TPORT"), 27},       {1, attack_bit("BALL_COLD"), 35},  {2, other_bit("HOLD"), 40},
    {1, attack_bit("BALL_ACID"), 45},  {2, other_bit("TELE_AWAY"), 56},   {1, attack_bit("BALL_MANA"), 65},
};
constexpr realm_spell priest_spells[] = {
    {2, other_bit("WOUND")},          {2, other_bit("SCARE")},           {2, other_bit("HEAL")},
    {2, other_bit("CURE"), 25},       {2, other_bit("BLINK"), 30},       {3, summon_bit("S_MONSTER"), 30},
    {1, attack_bit("BALL_LITE"), 35}, {2, other_bit("HOLD"), 45},        {3, summon_bit("S_MONSTERS"), 50},
    {2, other_bit("FORGET"), 55},     {1, attack_bit("BEAM_NETHR"), 65},
};
constexpr realm_spell druid_spells[] = {
    {1, attack_bit("BEAM_ELEC"), 0, 29},  {1, attack_bit("BOLT_COLD"), 10, 34},  {1, attack_bit("BOLT_FIRE"), 15, 39},
    {1, attack_bit("BOLT_ACID"), 20, 39}, {1, attack_bit("BOLT_POIS"), 25, 44},  {1, attack_bit("BOLT_PLAS"), 30},
    {1, attack_bit("BALL_ELEC"), 30},     {1, attack_bit("BALL_COLD"), 35},      {1, attack_bit("BOLT_WATER"), 35, 49},
    {1, attack_bit("BALL_ACID"), 40},     {1, attack_bit("BALL_FIRE"), 40},      {1, attack_bit("BALL_POIS"), 45},
    {1, attack_bit("BALL_STORM"), 50},    {1, attack_bit("BALL_SOUND"), 55},     {1, attack_bit("BALL_SHARD"), 55},
    {1, attack_bit("ARC_FORCE"), 60},     {2, other_bit("CURE"), 25},            {2, other_bit("HEAL"), 55},
    {3, summon_bit("S_ANT"), 0, 39},      {3, summon_bit("S_SPIDER"), 0, 39},    {3, summon_bit("S_HOUND"), 21},
    {3, summon_bit("S_ANIMAL"), 21},
};
constexpr realm_spell necromancer_spells[] = {
    {2, other_bit("WOUND")},              {2, other_bit("DARKNESS")},             {1, attack_bit("BOLT_MANA")},
    {1, attack_bit("BALL_POIS"), 5},      {2, other_bit("BLINK"), 10},            {2, other_bit("SCARE"), 10},
    {2, other_bit("BLIND"), 10},          {1, attack_bit("BALL_DARK"), 15},       {2, other_bit("CONF"), 20},
    {3, summon_bit("S_DEMON"), 20},       {2, other_bit("TPORT"), 30},            {3, summon_bit("S_UNDEAD"), 30},
    {2, other_bit("HOLD"), 40},           {1, attack_bit("BALL_NETHR"), 45},      {2, other_bit("MIND_BLAST"), 50},
    {4, behaviour_bit("MORGUL_MAGIC"), 50}, {1, attack_bit("BALL_MANA"), 55},     {1, attack_bit("ARC_HFIRE"), 55},
    {3, summon_bit("S_HI_DEMON"), 70},    {3, summon_bit("S_HI_UNDEAD"), 80},
};
constexpr realm_spell thief_spells[] = {
    {2, other_bit("DARKNESS")},           {2, other_bit("TRAPS"), 27},           {2, other_bit("TELE_TO"), 45},
    {3, summon_bit("S_THIEF"), 45},       {4, behaviour_bit("WEIRD_MIND"), 25, 49}, {4, behaviour_bit("INVISIBLE"), 40},
    {4, behaviour_bit("EMPTY_MIND"), 50},
};

// True when the specialist boost applied (the specialty table is skipped).
bool fit_realm(monster_kind& r, int realm, int group) {
    // Without a realm nothing changes, and the false result lets fit_specialty run.
    if (realm < 1 || realm > 4) return false;
    const int rise = realm == 1 || realm == 4 ? 10 : 5;
    // A race that cast nothing starts at 10; the rise of 10 or 5 is for those that already had a
    // chance.
    if (r.spell_chance == 0) set_chance(r, 10);
    else add_chance(r, rise);
    switch (realm) {
    case 1:
        // Innate missiles are taken away before the spells are given.
        r.innate_spells &= ~(innate_bit("SHOT") | innate_bit("ARROW") | innate_bit("BOLT"));
        give(r, wizard_spells);
        break;
    case 2: give(r, priest_spells); break;
    case 3: give(r, druid_spells); break;
    default: give(r, necromancer_spells); break;
    }
    // The matching groups are 4, 6, 8 and 10 for realms 1 to 4. A specialist gains magic and pays
    // in body: 120 hit points fall to 80, against 90 for the ordinary caster below.
    if (group == 2 * realm + 2) {
        add_chance(r, 15);
        scale(&r.mana, 3, 2);
        scale(&r.spell_power, 6, 5);
        scale_hit_points(r, 2, 3);
        scale_sides(r, 2, 3);
        return true;
    }
    scale_hit_points(r, 3, 4);
    return false;
}

// Runs after fit_realm and works on the values left by it. Groups outside 0..30, and those with no
// case here, leave the record alone.
void fit_specialty(monster_kind& r, int realm, int group) {
    if (group < 0 || group > 30) return;
    const int level = r.level;
    switch (group) {
    case 1: case 2: case 3: case 27: case 28: case 29: case 30:
        if (r.spell_chance == 0) set_chance(r, 10);
        scale_hit_points(r, 5, 6);
        give(r, thief_spells);
        // Just a plain HURT blow is turned into theft, so a race's special blows survive.
        if (r.blows[0].effect == blow_effect("HURT")) r.blows[0].effect = blow_effect("EAT_GOLD");
        if (r.blows[1].effect == blow_effect("HURT")) r.blows[1].effect = blow_effect("EAT_ITEM");
        r.mana = std::max<uint8_t>(r.mana, 25);
        break;
    case 12: case 13: case 14: case 19: case 20: case 22:
        scale(&r.spell_power, 2, 3);
        scale_hit_points(r, 3, 2);
        // Halving can bring a chance of 1 down to 0.
        set_chance(r, r.spell_chance / 2);
        add(&r.armour, level / 10 + 5);
        if (level >= 10) scale(&r.blows[0].sides, 3, 2);
        break;
    case 15: case 17: r.innate_spells |= innate_bit("ARROW"); break;
    case 16: r.innate_spells |= innate_bit("BOLT"); break;
    case 18: r.innate_spells |= innate_bit("SHOT"); break;
    case 21: r.innate_spells |= innate_bit("MISSL"); break;
    default: break;
    }
    // The groups given a missile above. Below level 40 they use it more often through a higher
    // spell chance; from 40 on the ARCHER flag is set instead.
    if ((group >= 15 && group <= 18) || group == 21) {
        if (level < 40) add_chance(r, 25);
        else r.behaviour_flags |= behaviour_bit("ARCHER");
        // Subtracting a rounded-down third leaves slightly more than scaling by 2/3 would: 10
        // becomes 7, not 6.
        r.mana = static_cast<uint8_t>(r.mana - r.mana / 3);
        if (realm != 0) r.spell_power = static_cast<uint8_t>(r.spell_power - r.spell_power / 3);
    }
}

// The contents come by value, so the rerolls below do not reach the caller. Values that are too
// high are replaced at random, while a negative race or realm is kept and has no effect.
void fit_ghost(monster_kind& r, bone_contents b) {
    if (b.sex > 1 || b.sex < 0) b.sex = random_below(2);
    r.gen_flags |= b.sex == 0 ? FEMALE : MALE;
    if (b.race > 10) b.race = random_below(11);
    fit_race(r, b.race);
    if (b.realm > 4) b.realm = random_below(5);
    // A specialist boost takes the place of the specialty table; the two are not combined.
    if (!fit_realm(r, b.realm, b.group)) fit_specialty(r, b.realm, b.group);

    constexpr uint32_t fire = kind_bit("IM_FIRE") | kind_bit("HURT_FIRE");
    constexpr uint32_t cold = kind_bit("IM_COLD") | kind_bit("HURT_COLD");
    // Immunity and weakness to the same element cancel out. This has to follow fit_race, which can
    // add an immunity to a race that already had the weakness.
    if ((r.kind_flags & fire) == fire) r.kind_flags &= ~fire;
    if ((r.kind_flags & cold) == cold) r.kind_flags &= ~cold;
    const int depth = player->dungeon_level;
    // The bonus begins at level 76 with 3 / 2 = 1 and reaches 75 / 2 = 37 at level 100.
    if (depth > 75) add(&r.spell_power, (3 * depth - 225) / 2);
}

}  // namespace

// Forgets the names and numbers but leaves the race records as they are. A record that keeps its
// sex flag is then not fitted again, and ghost_name is not restored for it.
void clear_ghost_fittings() { fittings.clear(); }

// True means the race can be placed: it is no player ghost, was fitted before, or has been fitted
// now. False means no ghost could be made, or the race number or level was refused.
bool read_ghost_bones(int race, dungeon_monster* m, bool force) {
    (void)m;  // the placed record's speed is set from the fitted race afterwards
    if (!monster_kind_list || race <= 0 || race >= size_limits.monster_races) return false;
    monster_kind& r = monster_kind_list[race];
    if (!(r.behaviour_flags & PLAYER_GHOST)) return true;
    fitting* mark = fitting_of(race);
    // A sex flag shows that the record is already fitted, so no file is read and nothing is scaled
    // twice; just the ghost's name and number are put back.
    if (r.gen_flags & (MALE | FEMALE)) {
        if (monster_memory_list) monster_memory_list[race].sightings = 1;
        if (mark && mark->fitted) {
            copy_bounded(ghost_name, mark->name, sizeof ghost_name);
            ghost_bone_number = mark->bone;
        }
        return true;
    }
    // On dungeon level 30 a ghost of level 19 is refused and one of level 20 accepted, unless
    // force is set.
    if (!force && r.level < player->dungeon_level - 10) return false;

    // The first try uses a number already chosen, or else the dungeon level; later tries draw from
    // 1 to 100.
    if (!ghost_bone_number) ghost_bone_number = player->dungeon_level;
    bone_contents bones;
    bool opened = false, read = false;
    for (int tries = 0; tries < BONE_TRIES; tries++) {
        if (tries > 0) ghost_bone_number = static_cast<int16_t>(1 + random_below(100));
        if (ghost_bone_try_hook) ghost_bone_try_hook(ghost_bone_number);
        read = read_bone_file(ghost_bone_number, &bones, &opened);
        // Opening ends the search even when the contents turn out damaged, so a bad file means no
        // ghost this time rather than another try.
        if (opened) break;
        ghost_bone_failed_opens++;
    }
    // Neither a missing nor a damaged file may hold the level's ghost number.
    if (!opened || !read) {
        ghost_bone_number = 0;
        return false;
    }

    // An empty name is filled in before its first letter is examined and raised to a capital.
    if (!bones.name[0]) copy_bounded(bones.name, "Nobody", sizeof bones.name);
    const uint8_t first = static_cast<uint8_t>(bones.name[0]);
    if (char_has_class(first, CHAR_LOWER)) bones.name[0] = static_cast<char>(char_to_upper(first));
    copy_bounded(ghost_name, bones.name, sizeof ghost_name);
    fit_ghost(r, bones);

    // Reached just on a first fitting, so placing the same ghost again does not raise the rating
    // twice.
    level_rating = static_cast<int16_t>(level_rating + 10);
    ghost_on_level = 1;
    if (monster_memory_list) monster_memory_list[race].sightings = 1;
    // Recorded last, when the name has its final form, for the early return above to use.
    if (mark) {
        mark->fitted = true;
        mark->bone = ghost_bone_number;
        copy_bounded(mark->name, ghost_name, sizeof mark->name);
    }
    return true;
}
