/*
 * Restricts which monster races may be generated by turning a one-character theme code into limits
 * on symbol, colour, kind and innate spells. set_monster_theme and set_symbol_theme fill the
 * global monster_theme and then install monster_theme_filter, which tests a race against whatever
 * that global holds at the time. Only one theme exists at once, so a new one replaces the last,
 * and code 0 removes the filter. Several themes roll dice while being set, so the same code can
 * give different limits on each call.
 */
#include "world/gen_themes.h"

#include <cstring>

#include "core/random.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/player_record.h"
#include "world/gen_services.h"

active_monster_theme monster_theme;

// Each entry must keep its form of symbol, colon, name: symbol_name compares the first character
// and returns the text from the third on.
const char* const monster_symbol_names[MONSTER_SYMBOL_NAME_COUNT] = {
    "A:angel",   "B:bird",      "C:canine",        "D:dragon",      "E:elemental", "F:fly or dragon fly",
    "G:ghost",   "H:hybrid",    "I:demon",         "J:snake",       "K:killer beetle", "L:lich",
    "M:mummy",   "O:ogre",      "P:giant",         "Q:quylthulg",   "R:reptile",   "S:spider",
    "T:troll",   "V:vampire",   "W:wraith",        "Y:yeti",        "Z:zephyr hound", "a:ant",
    "b:bat",     "c:centipede", "d:dragon",        "e:floating eye", "f:feline",   "g:golem",
    "h:humanoid", "i:icky thing", "j:jelly",       "k:kobold",      "l:louse",     "m:mold",
    "n:naga",    "o:orc",       "p:human",         "q:quadruped",   "r:rodent",    "s:skeleton",
    "t:townsperson", "v:vortex", "w:worm",         "y:yeek",        "z:zombie",    ",:mushroom patch",
    "&:demon",
};

namespace {

// Masks are resolved by flag name at compile time, so this code does not depend on bit positions.
constexpr uint32_t GEN_UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t BEH_INVISIBLE = monster_flag(monster_behaviour_flag_names, "INVISIBLE");
constexpr uint32_t KIND_UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t KIND_DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t KIND_ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
constexpr uint32_t BR_ACID = monster_flag(monster_innate_spell_names, "BRTH_ACID");
constexpr uint32_t BR_ELEC = monster_flag(monster_innate_spell_names, "BRTH_ELEC");
constexpr uint32_t BR_FIRE = monster_flag(monster_innate_spell_names, "BRTH_FIRE");
constexpr uint32_t BR_COLD = monster_flag(monster_innate_spell_names, "BRTH_COLD");
constexpr uint32_t BR_POIS = monster_flag(monster_innate_spell_names, "BRTH_POIS");
constexpr uint32_t BR_CONFU = monster_flag(monster_innate_spell_names, "BRTH_CONFU");
constexpr uint32_t BR_SOUND = monster_flag(monster_innate_spell_names, "BRTH_SOUND");
constexpr uint32_t BR_LITE = monster_flag(monster_innate_spell_names, "BRTH_LITE");
constexpr uint32_t BR_DARK = monster_flag(monster_innate_spell_names, "BRTH_DARK");
constexpr uint32_t BR_BASIC = BR_ACID | BR_ELEC | BR_FIRE | BR_COLD | BR_POIS;

// set_monster_theme returns a pointer to this buffer, so the next theme overwrites a name the
// caller still holds; copy it to keep it.
char theme_name[64];

void set_symbols(const char* s) {
    // strncpy adds no terminator when the text fills the space, hence the explicit one on the next
    // line.
    std::strncpy(monster_theme.symbols, s, sizeof monster_theme.symbols - 1);
    monster_theme.symbols[sizeof monster_theme.symbols - 1] = '\0';
}
// Zero marks an unused slot, so a theme cannot ask for colour 0.
void set_colours(uint8_t a, uint8_t b = 0, uint8_t c = 0, uint8_t d = 0) {
    monster_theme.colours[0] = a;
    monster_theme.colours[1] = b;
    monster_theme.colours[2] = c;
    monster_theme.colours[3] = d;
}
void set_name(const char* s) {
    std::strncpy(theme_name, s, sizeof theme_name - 1);
    theme_name[sizeof theme_name - 1] = '\0';
}
// The cast matters where char is signed: codes are compared as 0 to 255. An unknown code gives
// null.
const char* symbol_name(int code) {
    for (const char* entry : monster_symbol_names)
        if (static_cast<uint8_t>(entry[0]) == code) return entry + 2;
    return nullptr;
}
// Callers that do not care about ordering pass null.
void set_ordered(bool* ordered, bool value) {
    if (ordered) *ordered = value;
}
int abs_int(int v) { return v < 0 ? -v : v; }

// Race 0 is refused along with numbers outside the list, and so is every race while no list is
// loaded.
const monster_kind* race_at(int race) {
    if (!monster_kind_list || race <= 0 || race >= size_limits.monster_races) return nullptr;
    return &monster_kind_list[race];
}

// The plain theme of one symbol.
void plain_symbol_theme(int code, bool* ordered) {
    const char s[2] = {static_cast<char>(code), '\0'};
    set_symbols(s);
    // strchr also finds the closing zero of its string, so code 0 has to be excluded separately.
    set_ordered(ordered, std::strchr("knosuyzGLMOPTUVW", code) != nullptr && code != 0);
    const char* name = symbol_name(code);
    set_name(name ? name : "misc");
}

}  // namespace

// Each limit that is set must hold, and one left at zero is skipped, so an empty theme admits
// every valid race apart from uniques.
bool monster_theme_filter(int race) {
    const monster_kind* k = race_at(race);
    if (!k) return false;
    const active_monster_theme& t = monster_theme;
    // A race without a symbol is refused first, since strchr would match its zero against the
    // terminator.
    if (t.symbols[0] && (k->default_char == 0 || !std::strchr(t.symbols, k->default_char))) return false;
    if (t.kind_mask) {
        if (!(k->kind_flags & t.kind_mask)) return false;
        // Applies to themes by kind alone: before depth 40 they leave out invisible undead, while
        // a theme by symbol can still admit them.
        if (player->dungeon_level < 40 && (k->kind_flags & KIND_UNDEAD) && (k->behaviour_flags & BEH_INVISIBLE))
            return false;
    }
    // Equality, not overlap: a fire dragon theme takes races whose innate spells are exactly the
    // fire breath, and one more spell of any sort rules a race out.
    if (t.innate_mask && k->innate_spells != t.innate_mask) return false;
    if (t.colours[0] || t.colours[1] || t.colours[2] || t.colours[3]) {
        bool match = false;
        for (uint8_t c : t.colours)
            if (c && k->default_attr == c) match = true;
        if (!match) return false;
        // Dragons breathing all five basic elements belong to the multihued theme, so the arcane
        // one, known here by its first colour 10, turns them away even if their colour fits.
        if ((std::strchr(t.symbols, 'd') || std::strchr(t.symbols, 'D')) && t.colours[0] == 10 &&
            k->innate_spells == BR_BASIC)
            return false;
    }
    // A unique passes one time in five, rolled afresh on each call. The answer for a race can
    // therefore change between calls and must not be cached.
    if (k->gen_flags & GEN_UNIQUE) return t.uniques_allowed && random_below(5) == 0;
    return true;
}

// Returns null only when '*' finds no race. Codes 0, '6' and '7' leave *ordered untouched, as does
// a failed '*', so the caller should initialise it.
const char* set_monster_theme(int code, int depth, bool* ordered, bool uniques_allowed) {
    // Starting from an empty record lets each case set just the limits it needs, with nothing left
    // over from the last theme.
    monster_theme = active_monster_theme{};
    monster_theme.uniques_allowed = uniques_allowed;
    // Also serves as a marker: a case that gives no name is recognised by it at the end.
    set_name("misc");
    if (code == 0) {
        monster_theme.uniques_allowed = false;
        gen_set_race_filter(nullptr);
        return theme_name;
    }
    // D is the depth asked for and P the level the player is on; they can differ, and the cases
    // below are particular about which one they use.
    const int D = depth;
    const int P = player->dungeon_level;
    switch (code) {
        case '*': {
            int found = 0;
            const int races = size_limits.monster_races;
            // The first 200 draws also want a level close to the player's: at P = 20 the
            // difference must be below 20 / 4 + 1 = 6, so 15 to 25. Later draws accept any level
            // from 1 to D.
            for (int n = 0; n < 2499 && races > 1; n++) {
                const int r = 1 + random_below(races - 1);
                const monster_kind* k = race_at(r);
                if (!k || !k->name || !k->rarity || (k->gen_flags & GEN_UNIQUE) || !k->level || k->level > D) continue;
                if (n < 200 && abs_int(k->level - P) >= P / 4 + 1) continue;
                found = r;
                break;
            }
            if (!found) {
                // The theme record is already wiped here, so the old filter must go as well or it
                // would run against empty limits.
                gen_set_race_filter(nullptr);
                return nullptr;
            }
            plain_symbol_theme(monster_kind_list[found].default_char, ordered);
            // From here on the code is the symbol of the race found, so the name lookup at the end
            // no longer sees '*'.
            code = monster_kind_list[found].default_char;
            break;
        }
        case '!': case '.': case '=': case '?': case '|': case '~':
            set_name("mimic"); set_symbols("!?=|."); set_ordered(ordered, false); break;
        case '$':
            // Two times in three the treasure symbol is joined by those of the mimic theme.
            set_name("treasure"); set_symbols(random_below(3) != 0 ? "$!?=|." : "$"); set_ordered(ordered, false); break;
        case '#': case 'X':
            set_name("creatures of earth"); set_symbols("X#"); set_ordered(ordered, false); break;
        case '%':
            set_name("bazhult"); set_symbols("oOPT"); set_ordered(ordered, false); break;
        case '&': case 'I':
            set_name("demon");
            // Up to 40 only I, from 50 only &, and from 41 to 49 any race of the demon kind,
            // whatever its symbol.
            if (D <= 40) set_symbols("I");
            else if (D >= 50) set_symbols("&");
            else monster_theme.kind_mask = KIND_DEMON;
            set_ordered(ordered, true);
            break;
        case '0': set_name("animal"); monster_theme.kind_mask = KIND_ANIMAL; set_ordered(ordered, false); break;
        case '1': set_name("insect"); set_symbols("aclFIK"); set_ordered(ordered, false); break;
        case '2': set_name("reptile"); set_symbols("nJR"); set_ordered(ordered, false); break;
        case '3': set_name("jelly"); set_symbols("ijm,"); set_ordered(ordered, false); break;
        case '6':
            // Overrides the uniques_allowed argument, as the next case does too.
            monster_theme.uniques_allowed = true; set_symbols("vEZn"); set_colours(2, 6); break;
        case '7':
            monster_theme.uniques_allowed = true; set_symbols("vE");
            if (random_below(2)) set_colours(9, 1); else set_colours(4);
            break;
        case 'D': case 'd':
            set_symbols("dD");
            if (random_below(6) == 0) {
                set_name("dragon - mixed");
                set_ordered(ordered, false);
            } else {
                set_ordered(ordered, true);
                // The range of the roll decides which dragons are possible at this depth. Down to
                // 23 it stops at multihued; from 24 confusion and sound join, from 33 ethereal,
                // and from 46 arcane with 2 chances in 32, rising to 5 in 35 beyond 70.
                const int n = D > 70 ? 35 : D > 45 ? 32 : D > 32 ? 30 : D > 23 ? 28 : 24;
                const int b = random_below(n);
                if (b < 4) { set_name("dragon - acid"); monster_theme.innate_mask = BR_ACID; }
                else if (b < 8) { set_name("dragon - electricity"); monster_theme.innate_mask = BR_ELEC; }
                else if (b < 12) { set_name("dragon - fire"); monster_theme.innate_mask = BR_FIRE; }
                else if (b < 16) { set_name("dragon - cold"); monster_theme.innate_mask = BR_COLD; }
                else if (b < 20) { set_name("dragon - poison"); monster_theme.innate_mask = BR_POIS; }
                else if (b < 24) { set_name("dragon - multihued"); monster_theme.innate_mask = BR_BASIC; }
                else if (b < 26) { set_name("dragon - confusion"); monster_theme.innate_mask = BR_CONFU; }
                else if (b < 28) { set_name("dragon - sound"); monster_theme.innate_mask = BR_SOUND; }
                else if (b < 30) { set_name("dragon - ethereal"); monster_theme.innate_mask = BR_LITE | BR_DARK; }
                else { set_name("dragon - arcane"); set_colours(10, 14, 13); }
            }
            break;
        case 'E': case 'v':
            set_ordered(ordered, false);
            // Two times in three the requested symbol stands alone; otherwise vortices and
            // elementals are mixed and held together by colour.
            if (random_below(3) != 0) {
                set_symbols(code == 'v' ? "v" : "E");
                set_name(code == 'v' ? "vortex" : "elemental");
            } else {
                set_symbols("vE");
                switch (random_below(4)) {
                    case 0: set_name("fire"); set_colours(4); break;
                    case 1: set_name("frost"); set_colours(9, 1); break;
                    case 2: set_name("air"); set_colours(14, 6); break;
                    default: set_name("earth & water"); set_colours(5, 15, 7, 2); break;
                }
            }
            break;
        case 'N': {
            int found = 0;
            // Deeper than 40, one time in three, tries to narrow the theme to a single symbol out
            // of G, L, W and V by drawing a fitting race; without a hit it falls back to all
            // undead.
            if (D > 40 && random_below(3) == 0) {
                for (int n = 0; n < 500 && size_limits.monster_races > 1; n++) {
                    const int r = 1 + random_below(size_limits.monster_races - 1);
                    if (n == 499) break;  // the last draw is never taken
                    const monster_kind* k = race_at(r);
                    if (!k || !(k->kind_flags & KIND_UNDEAD) || (k->gen_flags & GEN_UNIQUE)) continue;
                    if (!std::strchr("GLWV", k->default_char) || k->default_char == 0) continue;
                    // The same window around the player's level as for '*', but D sets no upper
                    // limit here.
                    if (abs_int(k->level - P) >= P / 4 + 1) continue;
                    found = r;
                    break;
                }
            }
            if (found) {
                const char s[2] = {static_cast<char>(monster_kind_list[found].default_char), '\0'};
                set_symbols(s);
                set_ordered(ordered, true);
            } else {
                set_name("undead");
                monster_theme.kind_mask = KIND_UNDEAD;
                set_ordered(ordered, false);
            }
            break;
        }
        case 'P':
            set_name("giant");
            // Ogres stand in for giants one time in three, but only while the player is at level
            // 29 or above it.
            set_symbols(P > 29 || random_below(3) != 0 ? "P" : "O");
            set_ordered(ordered, true);
            break;
        case 'T': set_name("troll"); set_symbols("T"); set_ordered(ordered, true); break;
        case 'U': set_name("dungeon monsters"); set_symbols("ykoOT"); set_ordered(ordered, false); break;
        case 'h': case 'p':
            set_ordered(ordered, false);
            // Two thirds of the rolls keep one symbol. The rest mix both, and three quarters of
            // those, a quarter overall, are narrowed to one calling by colour.
            if (random_below(3) != 0) {
                set_symbols(code == 'p' ? "p" : "h");
                set_name(code == 'p' ? "human" : "humanoid");
            } else {
                set_symbols("ph");
                if (random_below(4) != 0) {
                    switch (random_below(5)) {
                        case 0: set_name("school of sorcery"); set_colours(4, 12, 10); break;
                        case 1: set_name("temple of piety"); set_colours(5, 13, 1, 9); break;
                        case 2: set_name("gathering of nature"); set_colours(3, 11); break;
                        case 3: set_name("den of thieves"); set_colours(6, 14, 2, 8); break;
                        default: set_name("fighter's hall"); set_colours(7, 15); break;
                    }
                } else {
                    set_name("humans and humanoids");
                }
            }
            break;
        case 'o': set_name("orc"); set_symbols("o"); set_ordered(ordered, true); break;
        default: plain_symbol_theme(code, ordered); break;
    }
    if (std::strcmp(theme_name, "misc") == 0) {
        if (const char* name = symbol_name(code)) set_name(name);
    }
    monster_theme.installed = true;
    // Installed last, once all the limits are in place.
    gen_set_race_filter(monster_theme_filter);
    return theme_name;
}

// Builds a theme straight from a symbol, without dice and with uniques allowed. Dragon and demon
// symbols select by kind, so either letter of a pair gives the same theme.
void set_symbol_theme(int symbol) {
    monster_theme = active_monster_theme{};
    monster_theme.uniques_allowed = true;
    if (symbol == 'd' || symbol == 'D') {
        monster_theme.kind_mask = monster_flag(monster_kind_flag_names, "DRAGON");
    } else if (symbol == '&' || symbol == 'I') {
        monster_theme.kind_mask = KIND_DEMON;
    } else {
        // Only the first character is written; the reset above supplies the terminator that strchr
        // needs.
        monster_theme.symbols[0] = static_cast<char>(symbol);
    }
    set_name(symbol_name(symbol) ? symbol_name(symbol) : "misc");
    monster_theme.installed = true;
    gen_set_race_filter(monster_theme_filter);
}
