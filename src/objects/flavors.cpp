/*
 * Gives object kinds their flavors and scrolls their titles, repeatably from flavor_seed.
 * assign_all_flavors drives it: it restores the flavor records to their loaded state, clears the
 * kinds, switches to the seeded random sequence, places the fixed flavors, draws the free ones and
 * the titles, and last marks flavorless kinds as known. All these draws come from one sequence, so
 * an extra draw changes what follows it. Two separate functions flag self-evident kinds and reset
 * the display symbols.
 */
#include "objects/flavors.h"

#include <cstring>
#include <vector>

#include "core/format.h"
#include "ui/pref_files.h"
#include "core/random.h"
#include "core/strings.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "state/object_record.h"
#include "platform/colors.h"

std::array<std::array<char, SCROLL_TITLE_LENGTH + 1>, SCROLL_TITLE_COUNT> scroll_titles{};

static constexpr std::array<const char*, 10> leading_syllables = {
    "ad", "nun", "oth", "ko", "u", "lun", "na", "got", "dad", "ast",
};
static constexpr std::array<const char*, 16> short_syllables = {
    "wu", "g", "r", "t", "s", "k", "p", "n", "m", "u", "ast", "ad", "ar", "al", "at", "ro",
};
// A syllable listed twice, such as dok or rast, comes up twice as often. Changing a table's length
// or order gives other titles for the same seed.
static constexpr std::array<const char*, 71> main_syllables = {
    "bro",  "kurn", "runt", "mor",  "dar",  "un",   "dal",   "ell",  "arg",   "draa", "ash",  "mur",
    "ud",   "gav",  "gat",  "uth",  "lok",  "kal",  "bit",   "kul",  "asp",   "nuth", "baal", "grun",
    "tol",  "peel", "warth", "cul", "buno", "oth",  "gaf",   "pad",  "dok",   "dur",  "mag",  "dok",
    "nun",  "duk",  "mu",   "nont", "vat",  "mud",  "frak",  "kok",  "kal",   "rast", "rast", "wurm",
    "fud",  "rath", "mun",  "arth", "dudul", "hoot", "sluss", "slat", "smat", "gop",  "vok",  "ha",
    "lud",  "kak",  "clot", "gul",  "gad",  "od",   "rog",   "werg", "werg",  "warg", "worg",
};

template <size_t N>
static const char* pick(const std::array<const char*, N>& table) {
    return table[static_cast<size_t>(random_below(static_cast<int32_t>(N)))];
}

// Appends one word and a blank to what the buffer already holds, so it must be a terminated string
// on entry. One word in 8 is short-first, as in wu-kurn; 7 in 64 are main-first, as in kurn-wu;
// the other 49 in 64 join two main syllables, as in kurnbro.
void make_scroll_title(char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    if (random_below(8) == 0) {
        append_bounded(buffer, pick(short_syllables), size);
        append_bounded(buffer, random_below(3) == 0 ? "'" : "-", size);
        append_bounded(buffer, pick(main_syllables), size);
    } else if (random_below(8) == 0) {
        append_bounded(buffer, pick(main_syllables), size);
        append_bounded(buffer, "-", size);
        append_bounded(buffer, pick(short_syllables), size);
    } else {
        append_bounded(buffer, pick(main_syllables), size);
        append_bounded(buffer, pick(main_syllables), size);
    }
    append_bounded(buffer, " ", size);
}

// The type and sub-type of every flavor as the data file gave them: rods
// rewrite the wand records, and a later game starts over from these.
struct loaded_flavor {
    uint8_t tval;
    uint8_t sval;
};
static std::vector<loaded_flavor> loaded_flavors;
static const flavor_record* loaded_from = nullptr;

// Needed when the flavor data is loaded anew: the restore compares only address and count, and new
// data matching in both would be overwritten with the old types.
void forget_loaded_flavors() {
    loaded_flavors.clear();
    loaded_from = nullptr;
}

static void restore_loaded_flavors() {
    const int count = size_limits.flavors;
    // The first call takes the copy and changes nothing, so it has to come before an assignment
    // alters the records. Later calls write the copy back, which undoes taken sub-types and wands
    // turned into rods.
    if (loaded_from != flavor_list || static_cast<int>(loaded_flavors.size()) != count) {
        loaded_flavors.assign(static_cast<size_t>(count), loaded_flavor{});
        for (int i = 0; i < count; i++) loaded_flavors[i] = {flavor_list[i].tval, flavor_list[i].sval};
        loaded_from = flavor_list;
        return;
    }
    for (int i = 0; i < count; i++) {
        flavor_list[i].tval = loaded_flavors[i].tval;
        flavor_list[i].sval = loaded_flavors[i].sval;
    }
}

void assign_flavors_for_tval(int type) {
    if (!flavor_list || !object_kind_list) return;
    const int flavors = size_limits.flavors;
    int free_count = 0;
    for (int i = 0; i < flavors; i++) {
        flavor_record& f = flavor_list[i];
        // Rods reuse the wand records, including those already taken, so a wand kind and a rod
        // kind can share a flavor number. Wands must be done first: afterwards no record of their
        // type is left.
        if (type == tval.rod) {
            if (f.tval == tval.wand) {
                f.tval = tval.rod;
                f.sval = FLAVOR_SVAL_FREE;
                free_count++;
            }
        } else if (f.tval == type && f.sval == FLAVOR_SVAL_FREE) {
            free_count++;
        }
    }
    for (int k = 1; k < size_limits.object_kinds; k++) {
        object_kind& kind = object_kind_list[k];
        // A kind given a fixed flavor earlier keeps it; 0 means none, which is why the walk below
        // starts at 1.
        if (kind.tval != type || kind.flavor != 0) continue;
        if (type == tval.food && kind.sval > 28) continue;
        if (free_count <= 0) quit_printf("Not enough flavors for tval %d.", type);
        // Weighted draw. Each free flavor uses up 1 of the counter, or 3 if it has a level that
        // fits, and the first fitting one to bring it to 0 or below is taken. With counter 5 and
        // only levelled, fitting flavors: 5 - 3 = 2, 2 - 3 = -1, so the second is chosen.
        int counter = random_below(free_count);
        bool taken = false;
        // The counter carries over between passes. When it runs out past the last fitting flavor,
        // the next pass takes the first one that fits.
        for (int walk = 0; walk < 3 && !taken; walk++) {
            for (int i = 1; i < flavors; i++) {
                flavor_record& f = flavor_list[i];
                if (f.tval != type || f.sval != FLAVOR_SVAL_FREE) continue;
                const bool fits = f.level <= kind.level;
                counter -= f.level != 0 && fits ? 3 : 1;
                if (fits && counter <= 0) {
                    kind.flavor = static_cast<int16_t>(i);
                    // Storing the sub-type marks the record as used, since it no longer equals
                    // FLAVOR_SVAL_FREE.
                    f.sval = kind.sval;
                    free_count--;
                    taken = true;
                    break;
                }
            }
        }
        if (!taken) quit_printf("Not enough flavors of the right level for tval %d, sval %d.", type, kind.sval);
    }
}

static void make_scroll_titles() {
    for (int n = 0; n < SCROLL_TITLE_COUNT; n++) {
        char title[SCROLL_TITLE_LENGTH + 1];
        for (;;) {
            title[0] = '\0';
            bool leading = false;
            if (random_below(3) == 0) {
                append_bounded(title, pick(leading_syllables), sizeof title);
                append_bounded(title, " ", sizeof title);
                leading = true;
            }
            make_scroll_title(title, sizeof title);
            // Half the attempts add a second word; the flag keeps a leading syllable from
            // appearing twice.
            if (random_below(2) == 0) {
                if (!leading && random_below(2) == 0) {
                    append_bounded(title, pick(leading_syllables), sizeof title);
                    append_bounded(title, " ", sizeof title);
                }
                make_scroll_title(title, sizeof title);
            }
            size_t length = std::strlen(title);
            if (length > 0 && title[length - 1] == ' ') title[--length] = '\0';
            bool repeated = false;
            for (int earlier = 0; earlier < n && !repeated; earlier++) {
                // Refused if an earlier title contains it, not only if equal: after ad kurnbro,
                // plain kurnbro is drawn again. A longer title containing an earlier one is
                // accepted.
                repeated = std::strstr(scroll_titles[earlier].data(), title) != nullptr;
            }
            if (!repeated) break;
        }
        copy_bounded(scroll_titles[n].data(), title, scroll_titles[n].size());
    }
}

void assign_all_flavors() {
    if (!flavor_list || !object_kind_list) return;
    restore_loaded_flavors();
    // assign_flavors_for_tval skips kinds that have a flavor, so leftovers of a previous game
    // would stay.
    for (int k = 0; k < size_limits.object_kinds; k++) object_kind_list[k].flavor = 0;

    // 1. A display of few colours shows the basic ones.
    if (color_count <= 127) {
        for (int i = 0; i < size_limits.flavors; i++) {
            if (flavor_list[i].attr < 128) flavor_list[i].attr = basic_color_of(flavor_list[i].attr);
        }
    }

    // 2. The game's own repeatable sequence.
    rng_quick_mode = 1;
    rng_quick_state = flavor_seed;

    // 3. Flavors fixed to a sub-type, or to every sub-type of their type.
    for (int i = 0; i < size_limits.flavors; i++) {
        const flavor_record& f = flavor_list[i];
        if (f.tval == 0 || f.sval == FLAVOR_SVAL_FREE) continue;
        for (int k = 1; k < size_limits.object_kinds; k++) {
            object_kind& kind = object_kind_list[k];
            if (kind.tval != f.tval) continue;
            // A flavor for any sub-type goes to every kind of the type, so the search runs on; a
            // fixed one stops at its first match.
            if (f.sval == FLAVOR_SVAL_ANY) {
                kind.flavor = static_cast<int16_t>(i);
            } else if (kind.sval == f.sval) {
                kind.flavor = static_cast<int16_t>(i);
                break;
            }
        }
    }

    // 4. The free flavors, type by type.
    for (int type : {80, 45, 40, 75, 70, 55, 65, 66}) assign_flavors_for_tval(type);

    // 5. Scroll titles.
    make_scroll_titles();

    // 6.
    rng_quick_mode = 0;

    // 7. Kinds without a flavor are recognised from the start.
    for (int k = 1; k < size_limits.object_kinds; k++) {
        object_kind& kind = object_kind_list[k];
        // Runs after all assignments, or kinds still waiting for a flavor would count as known.
        // The bit is only added, never cleared here.
        if (kind.name != 0 && kind.flavor == 0) kind.memory |= object_memory.aware;
    }
}

void mark_self_evident_kinds() {
    if (!object_kind_list) return;
    static constexpr uint8_t evident[] = {1, 3, 5, 6, 7, 66, 70, 75, 77, 80, 90, 91, 92, 93, 98};
    for (int k = 1; k < size_limits.object_kinds; k++) {
        object_kind& kind = object_kind_list[k];
        // Junk is marked except for sub-types 3 and 4; the list can add to this mark but not take
        // it back.
        bool mark = kind.tval == tval.junk && kind.sval != 3 && kind.sval != 4;
        for (uint8_t t : evident) mark = mark || kind.tval == t;
        if (mark) kind.flags3 |= object_flags3.EASY_KNOW;
    }
}

void restore_default_visuals() {
    if (feature_list) {
        for (int i = 0; i < size_limits.features; i++) {
            feature_type& f = feature_list[i];
            f.attr = f.torch_attr = f.dim_attr = f.default_attr;
            f.char_ = f.torch_char = f.dim_char = f.default_char;
            // Only pref files set it, and a "F:" line without it leaves it alone.
            f.flags &= ~TF_TORCH_ONLY;
        }
    }
    if (object_kind_list) {
        for (int i = 0; i < size_limits.object_kinds; i++) {
            object_kind_list[i].attr = object_kind_list[i].default_attr;
            object_kind_list[i].char_ = object_kind_list[i].default_char;
        }
    }
    if (monster_kind_list) {
        for (int i = 0; i < size_limits.monster_races; i++) {
            monster_kind_list[i].attr = monster_kind_list[i].default_attr;
            monster_kind_list[i].char_ = monster_kind_list[i].default_char;
        }
    }
    if (flavor_list) {
        for (int i = 0; i < size_limits.flavors; i++) {
            flavor_list[i].attr = flavor_list[i].default_attr;
            flavor_list[i].char_ = flavor_list[i].default_char;
        }
    }
    // The pref file comes last, since the resets above would wipe out what it sets.
    load_pref_file("tiles.prf");
}
