// Writes a savefile for a hand-drawn level, so that play tests can start the
// game on it: "scenario_save <picture> <name>", then "quelmire -u<name>".
//
// The picture file is the map, then lines describing it:
//   '#' granite (permanent wall on the map's outer edge), '.' floor,
//   '+' closed door, ':' rubble, '@' the player, 'a'..'z' monsters;
//   a blank line or the first line that is not map ends the map;
//   "a <race index> awake|asleep [<hit points>]" for each letter used
//   (awake monsters know of the player; asleep ones sleep as placement
//   rolls it, so a race that never sleeps is merely unaware);
//   "lit" makes every grid glow; "hp <n>" sets the player's hit points.
// The character is a Human named <name>, rolled as creation does, on
// dungeon level 5. A picture that cannot be used prints the line at fault
// and exits with 1, writing nothing; wrong arguments exit with 2.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/random.h"
#include "core/strings.h"
#include "data/init.h"
#include "data/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "data/player_files.h"
#include "data/savefile_dungeon.h"
#include "data/savefile_files.h"
#include "data/terrain.h"
#include "game/option_menus.h"
#include "game/options.h"
#include "game/play_loop.h"
#include "game/play_stand_ins.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "monsters/placement.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "player/birth.h"
#include "player/player_record.h"
#include "player/recalculation.h"
#include "player/skills.h"
#include "world/generate.h"
#include "world/grids.h"
#include "world/level_storage.h"

namespace {

constexpr int LETTERS = 26;

struct monster_line {
    bool given = false;
    long race = 0;
    bool awake = false;
    long hit_points = -1;  // -1: rolled
    int line = 0;
};

struct scenario {
    std::vector<std::string> map;
    std::array<monster_line, LETTERS> monsters{};
    std::array<int, LETTERS> letter_y{}, letter_x{};
    int player_y = -1, player_x = -1;
    bool lit = false;
    long player_hp = -1;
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

bool map_line(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (std::string("#.+:@").find(c) == std::string::npos && !(c >= 'a' && c <= 'z')) return false;
    // A line of one lower-case word ("lit") is a description line.
    return text.find_first_of("#.+:@") != std::string::npos;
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

// A Human as creation rolls one, with its kit.
void make_character(const char* name) {
    copy_bounded(player_settings.full_name, name, sizeof player_settings.full_name);
    reset_player_record(true);
    apply_character_mode_options();
    player->sex = 1;
    player->race = 0;
    bind_player_table_rows();
    roll_base_stats();
    roll_body_and_background();
    roll_starting_gold();
    player->realm = 0;
    player->unarmed_style = SKILL_KARATE;
    quiet_recalculation = 1;
    player->pending_update |= pending_update.bonuses | pending_update.hitpoints | pending_update.mana;
    recalculate_player();
    quiet_recalculation = 0;
    player->hp_now = player->hp_max;
    player->mana_now = player->mana_max;
    finish_new_character();
    build_random_artifacts();
    turn = 1;
}

void build_level(const scenario& s) {
    empty_current_level();
    level_height = static_cast<uint8_t>(s.map.size());
    level_width = static_cast<uint8_t>(s.map[0].size());
    player->dungeon_level = 5;
    player->deepest_level = 5;
    monster_level = 5;
    object_depth = 5;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const char c = s.map[static_cast<size_t>(y)][static_cast<size_t>(x)];
            const bool edge = y == 0 || x == 0 || y + 1 == level_height || x + 1 == level_width;
            int f = feat.floor;
            if (c == '#') f = edge ? feat.permanent_wall : feat.granite;
            else if (c == '+') f = feat.closed_door;
            else if (c == ':') f = feat.rubble;
            set_grid_feature(y, x, f);
            if (s.lit) cave_info[y][x] |= cave_flags.glowing;
        }
    }
    if (!place_player_at(s.player_y, s.player_x)) quit_with("cannot place the player");
    if (s.player_hp > 0) player->hp_now = static_cast<int16_t>(s.player_hp);
    for (int k = 0; k < LETTERS; k++) {
        const monster_line& m = s.monsters[static_cast<size_t>(k)];
        if (!m.given) continue;
        const int y = s.letter_y[static_cast<size_t>(k)], x = s.letter_x[static_cast<size_t>(k)];
        if (!spawn_single_monster(y, x, static_cast<int>(m.race), !m.awake)) {
            refuse(m.line, "race " + std::to_string(m.race) + " cannot be placed there");
        }
        dungeon_monster& d = monster_list[cave_monster_index[y][x]];
        if (m.awake) {
            d.sleep = 0;
            d.status |= monster_status.aware;
        }
        if (m.hit_points > 0) d.hit_points = d.max_hit_points = static_cast<int16_t>(m.hit_points);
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
    make_character(argv[2]);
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
