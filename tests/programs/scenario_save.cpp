// Writes a savefile for a hand-drawn level, so that play tests can start the
// game on it: "scenario_save <picture> <name>", then "quelmire -u<name>".
//
// The picture file is the map, then lines describing it:
//   '#' granite (permanent wall on the map's outer edge), '.' floor,
//   '+' closed door, '1'..'7' a door locked with that strength, ':' rubble,
//   '~' a chest, '^' a trap, '@' the player, 'a'..'z' monsters;
//   a blank line or the first line that is not map ends the map;
//   "a <race index> awake|asleep [<hit points>]" for each letter used
//   (awake monsters know of the player; asleep ones sleep as placement
//   rolls it, so a race that never sleeps is merely unaware; a ghost race
//   is placed as a copy of its record, never through its bone file, and
//   the game fits it when it loads the savefile);
//   "lit" makes every grid glow; "hp <n>" sets the player's hit points;
//   "chest <sub-type> <trap value>" the identified chests '~' (the value is
//   the chest's level, negative when disarmed, 0 for no trap);
//   "trap <kind> visible|hidden [<type>:<sub-type>[x<count>] ...]" for each
//   '^' in map order, with the objects a monster trap holds;
//   "object <type> <sub-type>" for each '&' in map order: an identified
//   object on that floor grid, not yet noticed by the player;
//   "depth <n>" the dungeon level (5 when not given); "str <3..18/100>";
//   "skill <number> <0..100>"; "energy <0..200>" the player's turn energy; "item <type> <sub-type> [<count>]" into the
//   pack, identified; "wear <type> <sub-type> [<count>]" into its
//   equipment or quiver slot in place of the kit's, identified (a light lit);
//   after the count, item and wear lines take the options "fuel <0..32767>"
//   (a light's fuel), "timeout <0..32767>", "inscription <word>" and "full"
//   (fully known: every property identified);
//   "recall <1..32767>" the turns of world processing before the recall
//   takes the player away;
//   "effect <kind> <y> <x> <projection> <target y> <target x> <interval>
//   <lifetime> <power> <radius>" a lingering effect cast by the player;
//   "artifact <n> [full]" the object made from artifact n, worn in its slot
//   as a wear line's object is (identified, a light lit; "full" fully known);
//   "realm <1..4>" the magic realm (Wizard, Priest, Druid, Necromancer),
//   "oath <bit>" the oath bits (0..255), "int", "wis", "dex", "con" and
//   "chr" like "str"; mana is full, like the hit points;
//   "town" makes the level the town (depth and deepest level 0, daylight);
//   "entrance <building 0..8> <y> <x>" puts that building's entrance on the
//   grid (the map's digits are locked doors); "gold <n>" and "fame <n>" set
//   the character's gold and fame;
//   "essence <type 0..21> <count 1..250>" essences in the pouch, as picking
//   them up puts them there (the pouch made when missing);
//   "aware <type> <sub-type>" the player knows that object kind.
// The character is a Human named <name>, rolled as creation does. A picture that cannot be used prints the line at fault
// and exits with 1, writing nothing; wrong arguments exit with 2.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/quarks.h"
#include "core/random.h"
#include "core/strings.h"
#include "game/init.h"
#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/player_files.h"
#include "data/savefile_dungeon.h"
#include "data/savefile_files.h"
#include "data/terrain.h"
#include "game/option_menus.h"
#include "state/options.h"
#include "game/pickup.h"
#include "game/play_loop.h"
#include "game/play_stand_ins.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "objects/object_prices.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "monsters/placement.h"
#include "core/clock.h"
#include "platform/display.h"
#include "player/birth.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/skills.h"
#include "world/generate.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"

#include "../quick_character.h"
#include "world/effects.h"
#include "world/trap_list.h"
#include "objects/object_record.h"

namespace {

constexpr int LETTERS = 26;

struct monster_line {
    bool given = false;
    long race = 0;
    bool awake = false;
    long hit_points = -1;  // -1: rolled
    int line = 0;
};

struct object_line {
    long type = 0, sub_type = 0, count = 1;
    long fuel = -1, timeout = -1;  // -1: as made
    std::string inscription;
    bool full = false;
    int line = 0;
};

struct trap_line {
    long kind = 0;
    bool visible = false;
    std::vector<object_line> load;
    int line = 0;
};

struct effect_line {
    std::array<long, 10> v{};  // kind, y, x, projection, target y, target x, interval, lifetime, power, radius
    int line = 0;
};

// The town lines.
struct town_lines {
    bool town = false;
    std::vector<std::array<long, 3>> entrances;  // building, y, x
    std::vector<int> entrance_lines;
    long gold = -1;
    bool fame_given = false;
    long fame = 0;
};

struct scenario {
    std::vector<std::string> map;
    std::array<monster_line, LETTERS> monsters{};
    std::array<int, LETTERS> letter_y{}, letter_x{};
    int player_y = -1, player_x = -1;
    bool lit = false;
    long player_hp = -1;
    bool chest_given = false;
    long chest_sub_type = 1, chest_trap = 0;
    int chest_line = 0;
    std::vector<std::pair<int, int>> chests, trap_grids;
    std::vector<trap_line> traps;
    long depth = 5;
    long strength = -1;
    long energy = -1;
    long recall = 0;
    std::vector<std::pair<long, long>> skills;
    std::vector<object_line> items;
    std::vector<object_line> worn;
    std::vector<effect_line> effects;
    std::vector<std::pair<int, int>> object_grids;
    std::vector<object_line> floor_objects;
    struct artifact_line {
        long number = 0;
        int line = 0;
        bool full = false;
    };
    std::vector<artifact_line> artifacts;
    long realm = -1;
    long oath = -1;
    std::array<long, STAT_COUNT> other_stats{-1, -1, -1, -1, -1, -1};  // by stat; strength has its own line
    town_lines town;
    // Crafting: essences in the pouch and kinds the player knows.
    std::vector<std::pair<long, long>> essences;
    std::vector<object_line> aware_kinds;
};

[[noreturn]] void refuse(int line, const std::string& why) {
    std::fprintf(stderr, "scenario_save: line %d: %s\n", line, why.c_str());
    std::exit(1);
}

bool parse_number(const std::string& word, long low, long high, long* out) {
    if (word.empty() || word.size() > 9) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    const long v = std::strtol(word.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    *out = v;
    return true;
}

constexpr const char* MAP_SYMBOLS = "#.+:@~^&1234567";

bool map_line(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (std::string(MAP_SYMBOLS).find(c) == std::string::npos && !(c >= 'a' && c <= 'z')) return false;
    // A line of one lower-case word ("lit") is a description line.
    return text.find_first_of("#.+:@") != std::string::npos;
}

bool parse_signed(const std::string& word, long low, long high, long* out) {
    if (!word.empty() && word[0] == '-') {
        long v = 0;
        if (!parse_number(word.substr(1), 0, -low, &v)) return false;
        *out = -v;
        return *out <= high;
    }
    return parse_number(word, std::max(low, 0L), high, out);
}

// "<type>:<sub-type>" with an optional "x<count>".
bool parse_object_word(const std::string& word, object_line* out) {
    const size_t colon = word.find(':');
    if (colon == std::string::npos) return false;
    const size_t times = word.find('x', colon);
    const std::string sub = word.substr(colon + 1, times == std::string::npos ? std::string::npos : times - colon - 1);
    if (!parse_number(word.substr(0, colon), 1, 255, &out->type) || !parse_number(sub, 0, 255, &out->sub_type))
        return false;
    out->count = 1;
    return times == std::string::npos || parse_number(word.substr(times + 1), 1, 99, &out->count);
}

// The options after an item or wear line's count: "fuel <n>", "timeout
// <n>", "inscription <word>" and "full", each at most once.
bool parse_object_options(const std::vector<std::string>& w, size_t first, object_line* o) {
    for (size_t k = first; k < w.size();) {
        // The one option without a value.
        if (w[k] == "full" && !o->full) {
            o->full = true;
            k++;
            continue;
        }
        if (k + 1 >= w.size()) return false;
        if (w[k] == "fuel" && o->fuel < 0) {
            if (!parse_number(w[k + 1], 0, 32767, &o->fuel)) return false;
        } else if (w[k] == "timeout" && o->timeout < 0) {
            if (!parse_number(w[k + 1], 0, 32767, &o->timeout)) return false;
        } else if (w[k] == "inscription" && o->inscription.empty() && w[k + 1].size() < 80) {
            o->inscription = w[k + 1];
        } else {
            return false;
        }
        k += 2;
    }
    return true;
}

// "18/100" is 118; plain values 3..18.
bool parse_stat(const std::string& word, long* out) {
    const size_t slash = word.find('/');
    if (slash == std::string::npos) return parse_number(word, 3, 18, out);
    long extra = 0;
    if (word.substr(0, slash) != "18" || !parse_number(word.substr(slash + 1), 1, 100, &extra)) return false;
    *out = 18 + extra;
    return true;
}

// The stat of a "int", "wis", "dex", "con" or "chr" line; -1 for other words.
int stat_word(const std::string& word) {
    static constexpr const char* words[STAT_COUNT] = {"str", "int", "wis", "dex", "con", "chr"};
    for (int i = 1; i < STAT_COUNT; i++)
        if (word == words[i]) return i;
    return -1;
}

// Reads and checks the whole picture; refuses at the first fault.
scenario read_picture(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) refuse(0, std::string("cannot read ") + path);
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(text);
    }
    scenario s;
    s.letter_y.fill(-1);
    s.letter_x.fill(-1);
    size_t n = 0;
    while (n < lines.size() && map_line(lines[n])) s.map.push_back(lines[n++]);
    if (s.map.empty()) refuse(1, "no map");
    if (s.map.size() > LEVEL_MAX_ROWS) refuse(LEVEL_MAX_ROWS + 1, "the map has more than " + std::to_string(LEVEL_MAX_ROWS) + " rows");
    const size_t width = s.map[0].size();
    for (size_t y = 0; y < s.map.size(); y++) {
        const int line = static_cast<int>(y) + 1;
        const std::string& row = s.map[y];
        if (row.size() > LEVEL_MAX_COLUMNS) refuse(line, "the map is wider than " + std::to_string(LEVEL_MAX_COLUMNS));
        if (row.size() != width) refuse(line, "the map's rows differ in width");
        for (size_t x = 0; x < width; x++) {
            const char c = row[x];
            const bool edge = y == 0 || x == 0 || y + 1 == s.map.size() || x + 1 == width;
            if (edge && c != '#') refuse(line, "the map's outer edge must be '#'");
            if (c == '~') s.chests.push_back({static_cast<int>(y), static_cast<int>(x)});
            if (c == '^') s.trap_grids.push_back({static_cast<int>(y), static_cast<int>(x)});
            if (c == '&') s.object_grids.push_back({static_cast<int>(y), static_cast<int>(x)});
            if (c == '@') {
                if (s.player_y >= 0) refuse(line, "a second '@'");
                s.player_y = static_cast<int>(y);
                s.player_x = static_cast<int>(x);
            } else if (c >= 'a' && c <= 'z') {
                const int k = c - 'a';
                if (s.letter_y[k] >= 0) refuse(line, std::string("a second '") + c + "'");
                s.letter_y[k] = static_cast<int>(y);
                s.letter_x[k] = static_cast<int>(x);
            }
        }
    }
    if (s.player_y < 0) refuse(static_cast<int>(s.map.size()), "no '@' on the map");

    for (; n < lines.size(); n++) {
        const int line = static_cast<int>(n) + 1;
        std::istringstream words(lines[n]);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "lit" && w.size() == 1) {
            s.lit = true;
        } else if (w[0] == "hp" && w.size() == 2) {
            if (!parse_number(w[1], 1, 32767, &s.player_hp)) refuse(line, "hit points must be 1..32767");
        } else if (w[0] == "chest" && w.size() == 3) {
            if (s.chest_given) refuse(line, "a second chest line");
            if (!parse_number(w[1], 1, 8, &s.chest_sub_type)) refuse(line, "a chest's sub-type must be 1..8");
            if (!parse_signed(w[2], -127, 127, &s.chest_trap)) refuse(line, "a chest's trap value must be -127..127");
            s.chest_given = true;
            s.chest_line = line;
        } else if (w[0] == "trap" && w.size() >= 3) {
            trap_line t;
            t.line = line;
            if (!parse_number(w[1], 1, 19, &t.kind)) refuse(line, "a trap's kind must be 1..19");
            if (w[2] != "visible" && w[2] != "hidden") refuse(line, "expected visible or hidden, not '" + w[2] + "'");
            t.visible = w[2] == "visible";
            for (size_t k = 3; k < w.size(); k++) {
                object_line o;
                if (!parse_object_word(w[k], &o)) refuse(line, "cannot read the object '" + w[k] + "'");
                o.line = line;
                t.load.push_back(o);
            }
            s.traps.push_back(t);
        } else if (w[0] == "object" && w.size() == 3) {
            object_line o;
            o.line = line;
            if (!parse_number(w[1], 1, 255, &o.type) || !parse_number(w[2], 0, 255, &o.sub_type))
                refuse(line, "an object line needs a type and a sub-type");
            s.floor_objects.push_back(o);
        } else if (w[0] == "depth" && w.size() == 2) {
            if (!parse_number(w[1], 1, 127, &s.depth)) refuse(line, "the depth must be 1..127");
        } else if (w[0] == "energy" && w.size() == 2) {
            if (!parse_number(w[1], 0, 200, &s.energy)) refuse(line, "the energy must be 0..200");
        } else if (w[0] == "str" && w.size() == 2) {
            if (!parse_stat(w[1], &s.strength)) refuse(line, "strength must be 3..18 or 18/01..18/100");
        } else if (w[0] == "skill" && w.size() == 3) {
            long number = 0, level = 0;
            if (!parse_number(w[1], 0, DEFINED_SKILL_COUNT - 1, &number) || !parse_number(w[2], 0, 100, &level))
                refuse(line, "a skill line needs a skill 0..26 and a level 0..100");
            s.skills.push_back({number, level});
        } else if ((w[0] == "item" || w[0] == "wear") && w.size() >= 3) {
            object_line o;
            o.line = line;
            const size_t options = w.size() >= 4 && w[3][0] >= '0' && w[3][0] <= '9' ? 4 : 3;
            if (!parse_number(w[1], 1, 255, &o.type) || !parse_number(w[2], 0, 255, &o.sub_type) ||
                (options == 4 && !parse_number(w[3], 1, 99, &o.count)))
                refuse(line, "an " + w[0] + " line needs a type, a sub-type and a count 1..99");
            if (!parse_object_options(w, options, &o)) refuse(line, "cannot read the options of \"" + lines[n] + "\"");
            (w[0] == "item" ? s.items : s.worn).push_back(o);
        } else if (w[0] == "recall" && w.size() == 2) {
            if (!parse_number(w[1], 1, 32767, &s.recall)) refuse(line, "the recall must be 1..32767");
        } else if (w[0] == "effect" && w.size() == 11) {
            effect_line e;
            e.line = line;
            static constexpr long high[10] = {255, 255, 255, 255, 255, 255, 127, 255, 32767, 20};
            for (size_t k = 0; k < 10; k++)
                if (!parse_number(w[k + 1], 0, high[k], &e.v[k])) refuse(line, "cannot read the effect's value '" + w[k + 1] + "'");
            s.effects.push_back(e);
        } else if (w[0] == "artifact" && (w.size() == 2 || (w.size() == 3 && w[2] == "full"))) {
            long number = 0;
            if (!parse_number(w[1], 1, 255, &number)) refuse(line, "an artifact line needs an artifact 1..255");
            s.artifacts.push_back({number, line, w.size() == 3});
        } else if (w[0] == "realm" && w.size() == 2) {
            if (!parse_number(w[1], 1, REALM_COUNT - 1, &s.realm)) refuse(line, "the realm must be 1..4");
        } else if (w[0] == "oath" && w.size() == 2) {
            if (!parse_number(w[1], 0, 255, &s.oath)) refuse(line, "the oath bits must be 0..255");
        } else if (stat_word(w[0]) > 0 && w.size() == 2) {
            if (!parse_stat(w[1], &s.other_stats[static_cast<size_t>(stat_word(w[0]))]))
                refuse(line, w[0] + " must be 3..18 or 18/01..18/100");
        } else if (w[0] == "town" && w.size() == 1) {
            s.town.town = true;
        } else if (w[0] == "entrance" && w.size() == 4) {
            std::array<long, 3> e{};
            if (!parse_number(w[1], 0, 8, &e[0]) || !parse_number(w[2], 1, LEVEL_MAX_ROWS - 2, &e[1]) ||
                !parse_number(w[3], 1, LEVEL_MAX_COLUMNS - 2, &e[2]))
                refuse(line, "an entrance line needs a building 0..8 and a grid inside the map");
            s.town.entrances.push_back(e);
            s.town.entrance_lines.push_back(line);
        } else if (w[0] == "gold" && w.size() == 2) {
            if (!parse_number(w[1], 0, 99999999, &s.town.gold)) refuse(line, "gold must be 0..99999999");
        } else if (w[0] == "fame" && w.size() == 2) {
            if (!parse_signed(w[1], -32768, 32767, &s.town.fame)) refuse(line, "fame must be -32768..32767");
            s.town.fame_given = true;
        } else if (w[0] == "essence" && w.size() == 3) {
            long type = 0, count = 0;
            if (!parse_number(w[1], 0, 21, &type) || !parse_number(w[2], 1, 250, &count))
                refuse(line, "an essence line needs a type 0..21 and a count 1..250");
            s.essences.push_back({type, count});
        } else if (w[0] == "aware" && w.size() == 3) {
            object_line o;
            o.line = line;
            if (!parse_number(w[1], 1, 255, &o.type) || !parse_number(w[2], 0, 255, &o.sub_type))
                refuse(line, "an aware line needs a type and a sub-type");
            s.aware_kinds.push_back(o);
        } else if (w[0].size() == 1 && w[0][0] >= 'a' && w[0][0] <= 'z' && (w.size() == 3 || w.size() == 4)) {
            monster_line& m = s.monsters[static_cast<size_t>(w[0][0] - 'a')];
            if (m.given) refuse(line, "a second line for '" + w[0] + "'");
            if (s.letter_y[static_cast<size_t>(w[0][0] - 'a')] < 0) refuse(line, "'" + w[0] + "' is not on the map");
            if (!parse_number(w[1], 1, 32767, &m.race)) refuse(line, "bad race index '" + w[1] + "'");
            if (w[2] != "awake" && w[2] != "asleep") refuse(line, "expected awake or asleep, not '" + w[2] + "'");
            m.awake = w[2] == "awake";
            if (w.size() == 4 && !parse_number(w[3], 1, 32767, &m.hit_points)) refuse(line, "hit points must be 1..32767");
            m.given = true;
            m.line = line;
        } else {
            refuse(line, "cannot read \"" + lines[n] + "\"");
        }
    }
    if (!s.chests.empty() && !s.chest_given) refuse(s.chests[0].first + 1, "'~' has no chest line");
    if (s.traps.size() != s.trap_grids.size()) {
        refuse(static_cast<int>(n), std::to_string(s.trap_grids.size()) + " '^' on the map but " +
                                        std::to_string(s.traps.size()) + " trap lines");
    }
    if (s.floor_objects.size() != s.object_grids.size()) {
        refuse(static_cast<int>(n), std::to_string(s.object_grids.size()) + " '&' on the map but " +
                                        std::to_string(s.floor_objects.size()) + " object lines");
    }
    for (const effect_line& e : s.effects) {
        if (e.v[1] >= static_cast<long>(s.map.size()) || e.v[2] >= static_cast<long>(s.map[0].size()))
            refuse(e.line, "the effect's grid is off the map");
    }
    for (size_t k = 0; k < s.town.entrances.size(); k++) {
        const auto& e = s.town.entrances[k];
        if (e[1] + 1 >= static_cast<long>(s.map.size()) || e[2] + 1 >= static_cast<long>(s.map[0].size()))
            refuse(s.town.entrance_lines[k], "the entrance's grid is not inside the map");
    }
    for (int k = 0; k < LETTERS; k++) {
        if (s.letter_y[k] >= 0 && !s.monsters[k].given) {
            refuse(s.letter_y[k] + 1, std::string("'") + static_cast<char>('a' + k) + "' has no race line");
        }
    }
    return s;
}

// The library as start-up loads it, on the headless machine.
void load_library() {
    setenv("QUELMIRE_MACHINE", "headless", 0);
    const char* lib = std::getenv("Quelmire_PATH");
    char path[1024];
    format_bounded(path, sizeof path, "%s/", lib && *lib ? lib : "./lib");
    set_lib_paths(path);
    char name[] = "scenario_save";
    char* argv[] = {name, nullptr};
    if (init_dos_display(1, argv) != 0) quit_with("no display");
    game_data_init();
}

// Placement as play does it, but a ghost race as a plain copy of its
// record: the game fits it from its bone file when the savefile is loaded.
bool place_scenario_monster(int y, int x, int race, bool asleep) {
    if (race <= 0 || race >= size_limits.monster_races) return false;
    const monster_kind& r = monster_kind_list[race];
    if (!(r.behaviour_flags & monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST")))
        return spawn_single_monster(y, x, race, asleep);
    if (!monster_can_occupy(race, y, x, false, false)) return false;
    dungeon_monster m{};
    m.race = static_cast<int16_t>(race);
    m.hit_points = m.max_hit_points = static_cast<int16_t>(std::max<int>(r.hit_points, 1));
    m.speed = r.speed;
    m.mana = r.mana;
    m.sleep = asleep ? static_cast<uint8_t>(std::clamp<int>(r.sleep, 0, 255)) : 0;
    m.harass_count = r.level < 21 ? 2 : 4;
    return place_monster_copy(y, x, m) != 0;
}

// An identified object of the kind, refused at the line when there is none.
object_entry made_object(long type, long sub_type, long count, int line) {
    const int kind = find_kind_quietly(static_cast<int>(type), static_cast<int>(sub_type));
    if (!kind) refuse(line, "no object kind " + std::to_string(type) + ":" + std::to_string(sub_type));
    object_entry o{};
    fill_object_from_kind(&o, kind);
    o.quantity = static_cast<uint8_t>(count);
    set_object_identified(&o);
    return o;
}

void place_trap(const trap_line& t, int y, int x) {
    if (!set_random_trap(y, x, static_cast<int>(t.kind), player->dungeon_level)) refuse(t.line, "the trap cannot be placed");
    int slot = 0;
    for (int i = 1; i < trap_list_size; i++)
        if (trap_list[i].kind == t.kind && trap_list[i].y == y && trap_list[i].x == x) slot = i;
    if (t.visible) trap_list[slot].flags |= TRAP_VISIBLE;
    // The load in order, as the loading screen appends it.
    int16_t last = 0;
    for (const object_line& l : t.load) {
        const int16_t index = obtain_object_slot();
        if (!index) refuse(l.line, "no room for the trap's objects");
        object_entry o = made_object(l.type, l.sub_type, l.count, l.line);
        o.holder = static_cast<int16_t>(-slot);
        copy_object_entry(&object_list[index], &o);
        if (last) object_list[last].next_in_pile = index;
        else trap_list[slot].held_object = index;
        last = index;
    }
}

// The fuel, timeout and inscription an item or wear line asks for.
void apply_object_options(const object_line& l, object_entry* o) {
    if (l.fuel >= 0) o->pval1 = static_cast<int16_t>(l.fuel);
    if (l.timeout >= 0) o->timeout = static_cast<int16_t>(l.timeout);
    if (!l.inscription.empty()) o->inscription = intern_quark(l.inscription.c_str());
    if (l.full) set_object_fully_known(o);
}

// Strength, skills and the pack's extra objects.
void adjust_character(const scenario& s) {
    if (s.strength > 0) {
        player->stat_rolled[STAT_STR] = player->stat_perm[STAT_STR] = player->stat_now[STAT_STR] =
            static_cast<int16_t>(s.strength);
    }
    for (int i = 1; i < STAT_COUNT; i++) {
        const long v = s.other_stats[static_cast<size_t>(i)];
        if (v > 0) player->stat_rolled[i] = player->stat_perm[i] = player->stat_now[i] = static_cast<int16_t>(v);
    }
    if (s.realm > 0) {
        player->realm = static_cast<uint8_t>(s.realm);
        bind_player_table_rows();
    }
    if (s.oath >= 0) player->oath = static_cast<uint8_t>(s.oath);
    for (auto [number, level] : s.skills) {
        player->skills[static_cast<size_t>(number)].cur = static_cast<uint16_t>(level);
        player->skills[static_cast<size_t>(number)].max = static_cast<uint16_t>(level);
    }
    for (const object_line& l : s.items) {
        object_entry o = made_object(l.type, l.sub_type, l.count, l.line);
        apply_object_options(l, &o);
        if (put_into_pack(&o) < 0) refuse(l.line, "the pack has no room for the item");
    }
    // Worn objects take their slot, replacing the kit's; ammunition goes to
    // the first quiver slot and a light is lit.
    for (const object_line& l : s.worn) {
        object_entry o = made_object(l.type, l.sub_type, l.count, l.line);
        const int slot = wield_slot_of(o);
        if (slot < 0) refuse(l.line, "the item cannot be worn");
        if (!inventory[slot].k_idx) player->worn_count++;
        if (o.tval == tval.light) o.flags3 |= object_flags3.LIT;
        apply_object_options(l, &o);
        inventory[slot] = o;
        if (slot >= inventory_slot.quiver_first) recount_quiver_slots();
    }
    for (auto [number, line, full] : s.artifacts) {
        object_entry o{};
        if (!fill_object_from_artifact(&o, static_cast<int>(number))) refuse(line, "no artifact " + std::to_string(number));
        set_object_identified(&o);
        if (full) set_object_fully_known(&o);
        artifact_list[number].created = 1;
        const int slot = wield_slot_of(o);
        if (slot < 0) refuse(line, "the artifact cannot be worn");
        if (!inventory[slot].k_idx) player->worn_count++;
        if (o.tval == tval.light) o.flags3 |= object_flags3.LIT;
        inventory[slot] = o;
    }
    for (auto [type, count] : s.essences) add_essences_to_pouch(static_cast<int>(type), static_cast<int>(count));
    for (const object_line& l : s.aware_kinds) {
        const int kind = find_kind_quietly(static_cast<int>(l.type), static_cast<int>(l.sub_type));
        if (!kind) refuse(l.line, "no object kind " + std::to_string(l.type) + ":" + std::to_string(l.sub_type));
        object_kind_list[kind].memory |= object_memory.aware;
    }
    recompute_carried_weight();
    quiet_recalculation = 1;
    player->pending_update |= pending_update.bonuses | pending_update.hitpoints | pending_update.mana;
    recalculate_player();
    quiet_recalculation = 0;
    player->hp_now = player->hp_max;
    player->mana_now = player->mana_max;
    if (s.energy >= 0) player->turn_energy = static_cast<int16_t>(s.energy);
    if (s.recall > 0) player->counter_charged_air = static_cast<int16_t>(s.recall);
    if (s.town.gold >= 0) player->gold = static_cast<int32_t>(s.town.gold);
    if (s.town.fame_given) player->fame = static_cast<int16_t>(s.town.fame);
}

// The town and its entrances, once the map is drawn.
void build_town(const town_lines& t) {
    for (const auto& e : t.entrances)
        set_grid_feature(static_cast<int>(e[1]), static_cast<int>(e[2]), feat.shop_entrance + static_cast<int>(e[0]));
    if (!t.town) return;
    player->dungeon_level = 0;
    player->deepest_level = 0;
    monster_level = 0;
    object_depth = 0;
    set_level_daylight(true);
}

void build_level(const scenario& s) {
    empty_current_level();
    level_height = static_cast<uint8_t>(s.map.size());
    level_width = static_cast<uint8_t>(s.map[0].size());
    const int depth = static_cast<int>(s.depth);
    player->dungeon_level = static_cast<int16_t>(depth);
    player->deepest_level = static_cast<int16_t>(depth);
    monster_level = static_cast<int16_t>(depth);
    object_depth = static_cast<int16_t>(depth);
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const char c = s.map[static_cast<size_t>(y)][static_cast<size_t>(x)];
            const bool edge = y == 0 || x == 0 || y + 1 == level_height || x + 1 == level_width;
            int f = feat.floor;
            if (c == '#') f = edge ? feat.permanent_wall : feat.granite;
            else if (c == '+') f = feat.closed_door;
            else if (c >= '1' && c <= '7') f = feat.locked_door + (c - '1');
            else if (c == ':') f = feat.rubble;
            set_grid_feature(y, x, f);
            if (s.lit) cave_info[y][x] |= cave_flags.glowing;
        }
    }
    build_town(s.town);
    if (!place_player_at(s.player_y, s.player_x)) quit_with("cannot place the player");
    if (s.player_hp > 0) player->hp_now = static_cast<int16_t>(s.player_hp);
    for (int k = 0; k < LETTERS; k++) {
        const monster_line& m = s.monsters[static_cast<size_t>(k)];
        if (!m.given) continue;
        const int y = s.letter_y[static_cast<size_t>(k)], x = s.letter_x[static_cast<size_t>(k)];
        if (!place_scenario_monster(y, x, static_cast<int>(m.race), !m.awake)) {
            refuse(m.line, "race " + std::to_string(m.race) + " cannot be placed there");
        }
        dungeon_monster& d = monster_list[cave_monster_index[y][x]];
        if (m.awake) {
            d.sleep = 0;
            d.status |= monster_status.aware;
        }
        if (m.hit_points > 0) d.hit_points = d.max_hit_points = static_cast<int16_t>(m.hit_points);
    }
    for (auto [y, x] : s.chests) {
        object_entry chest = made_object(10, s.chest_sub_type, 1, s.chest_line);
        chest.pval1 = static_cast<int16_t>(s.chest_trap);
        chest.noticed = 1;
        if (!pile_object_at_grid(y, x, &chest)) refuse(s.chest_line, "the chest cannot be placed");
    }
    for (size_t k = 0; k < s.floor_objects.size(); k++) {
        const object_line& l = s.floor_objects[k];
        object_entry o = made_object(l.type, l.sub_type, 1, l.line);
        o.noticed = 0;
        if (!pile_object_at_grid(s.object_grids[k].first, s.object_grids[k].second, &o))
            refuse(l.line, "the object cannot be placed");
    }
    for (size_t k = 0; k < s.traps.size(); k++) place_trap(s.traps[k], s.trap_grids[k].first, s.trap_grids[k].second);
    for (const effect_line& e : s.effects) {
        const int slot = effect_alloc_slot();
        if (slot < 0) refuse(e.line, "no room for the effect");
        effect_record& r = effect_list[slot];
        r.kind = static_cast<uint8_t>(e.v[0]);
        r.y = static_cast<uint8_t>(e.v[1]);
        r.x = static_cast<uint8_t>(e.v[2]);
        r.projection = static_cast<uint8_t>(e.v[3]);
        r.target_y = static_cast<int16_t>(e.v[4]);
        r.target_x = static_cast<int16_t>(e.v[5]);
        r.interval = static_cast<int8_t>(e.v[6]);
        r.lifetime = static_cast<uint8_t>(e.v[7]);
        r.power = static_cast<int16_t>(e.v[8]);
        r.radius = static_cast<int16_t>(e.v[9]);
        r.flags = effect_flags.player_is_caster;
    }
    level_is_live = 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !argv[2][0]) {
        std::fprintf(stderr, "usage: scenario_save <picture> <name>\n");
        return 2;
    }
    const scenario s = read_picture(argv[1]);
    load_library();
    for (const monster_line& m : s.monsters) {
        if (m.given && (m.race >= size_limits.monster_races || !monster_kind_list[m.race].name)) {
            refuse(m.line, "race index " + std::to_string(m.race) + " is not 1.." +
                               std::to_string(size_limits.monster_races - 1));
        }
    }
    rng_seed_table(static_cast<uint32_t>(machine_time_seconds()));
    rng_quick_mode = 0;
    make_quick_human(argv[2]);
    adjust_character(s);
    build_level(s);
    derive_savefile_name(true);
    const bool saved = savefile_save();
    game_data_cleanup();
    if (!saved) {
        std::fprintf(stderr, "scenario_save: cannot write %s\n", static_cast<const char*>(savefile_path));
        return 1;
    }
    std::printf("%s\n", static_cast<const char*>(savefile_path));
    return 0;
}
