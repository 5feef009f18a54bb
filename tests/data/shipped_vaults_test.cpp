// The room and vault templates that ship in lib/edit/vault.txt, read through
// the real driver (caches go to a private data directory), checked against
// what the level builder needs of them: a choice of each room type at every
// depth, maps that fit the space the builder can give them, a legend the
// builder knows, interiors a player can reach, and monster letters that find
// races of the shipped bestiary at every depth the template is used.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "data/limits.h"
#include "data/monster_data.h"
#include "data/vaults.h"
#include "data_fixture.h"

namespace {

constexpr int DEEPEST = 127;
constexpr int GREATER_VAULT_MIN_DEPTH = 20;
constexpr int BLOCK = 11;  // room space is reserved in blocks of 11 x 11 grids

struct shipped_template {
    int index = 0;
    std::string name;
    int type = 0;
    int rating = 0;
    int height = 0;
    int width = 0;
    int min_depth = 0;
    int max_depth = 0;
    std::string map;

    char at(int y, int x) const { return map[static_cast<size_t>(y) * width + x]; }
    bool serves(int depth) const { return min_depth <= depth && depth <= max_depth; }
    std::string label() const { return "template " + std::to_string(index) + " \"" + name + "\""; }
};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Symbols the third pass turns into monsters ('x' and 'X' are terrain).
bool is_monster_letter(char c) { return (is_letter(c) && c != 'x' && c != 'X') || c == '&'; }

bool is_monster_marker(char c) {
    return is_monster_letter(c) || std::string_view("1246890").find(c) != std::string_view::npos;
}

bool is_object_marker(char c) {
    return std::string_view("$!\"=?_-]|,~'3579").find(c) != std::string_view::npos;
}

// The gate level reserves every block and frees only the central 4 block
// rows and 6 block columns; room columns are aligned to a grid of three
// blocks, which keeps a five- or six-block-wide map out of those six columns
// for good. Three block rows leave two places in four rows.
bool fits_gate_centre(const shipped_template& t) {
    const int rows = (t.height - 1) / BLOCK + 1;
    const int cols = (t.width - 1) / BLOCK + 1;
    return rows <= 3 && cols <= 4;
}

class ShippedVaultsTest : public data_dirs_test {
protected:
    data_file_header header;
    data_file_header races;
    std::vector<shipped_template> templates;

    void SetUp() override {
        data_dirs_test::SetUp();
        use_edit_dir(QUELMIRE_SOURCE_DIR "/lib/edit");
        load_limits_file();
        vault_header_init(&header);
        data_file_load("vault", &header);
        for (int i = 0; i < header.record_count; i++) {
            const vault_plan& v = *data_record_as<vault_plan>(header, i);
            if (v.name == 0) continue;
            shipped_template t;
            t.index = i;
            t.name = header.names + v.name;
            t.type = v.room_type;
            t.rating = v.rating;
            t.height = v.height;
            t.width = v.width;
            t.min_depth = v.min_depth;
            t.max_depth = v.max_depth;
            if (v.map != 0) t.map = header.texts + v.map;
            templates.push_back(t);
        }
    }
    void TearDown() override {
        data_file_free(&header);
        data_file_free(&races);
        data_dirs_test::TearDown();
    }

    // Parses the shipped monster file without quitting on an error.
    int load_races() {
        std::ifstream in(edit_dir + "/monster.txt");
        if (!in) return -1;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        monster_header_init(&races);
        return parse_fixture(text, &races);
    }
    const monster_kind& race(int i) const { return *data_record_as<monster_kind>(races, i); }
};

TEST_F(ShippedVaultsTest, EnoughTemplatesWithRoomLeftInTheLimits) {
    int per_type[10] = {};
    int highest = 0;
    for (const shipped_template& t : templates) {
        ASSERT_TRUE(t.type >= 7 && t.type <= 9) << t.label();
        per_type[t.type]++;
        highest = std::max(highest, t.index);
        EXPECT_GT(t.rating, 0) << t.label();
    }
    EXPECT_GE(templates.size(), 60u);
    EXPECT_GE(per_type[7], 15);
    EXPECT_GE(per_type[8], 15);
    EXPECT_GE(per_type[9], 15);
    // Room for new templates without a change of limits.
    EXPECT_LE(highest + 16, static_cast<int>(size_limits.vaults));
    EXPECT_LE(header.name_bytes, header.name_capacity / 4);
    EXPECT_LE(header.text_bytes, header.text_capacity / 4);
    // Greater vaults are worth more to the level feeling than lesser ones,
    // and those more than plain template rooms.
    for (const shipped_template& t : templates) {
        const int low[10] = {0, 0, 0, 0, 0, 0, 0, 1, 8, 25};
        const int high[10] = {0, 0, 0, 0, 0, 0, 0, 12, 30, 80};
        EXPECT_GE(t.rating, low[t.type]) << t.label();
        EXPECT_LE(t.rating, high[t.type]) << t.label();
    }
}

TEST_F(ShippedVaultsTest, EveryDepthHasAChoiceOfEachRoomType) {
    for (const shipped_template& t : templates) {
        EXPECT_LE(t.min_depth, t.max_depth) << t.label();
        EXPECT_LE(t.min_depth, DEEPEST) << t.label();
    }
    for (int depth = 1; depth <= DEEPEST; depth++) {
        int rooms = 0;
        int lesser = 0;
        int greater = 0;
        int greater_at_gate = 0;
        for (const shipped_template& t : templates) {
            if (!t.serves(depth)) continue;
            rooms += t.type == 7;
            lesser += t.type == 8;
            greater += t.type == 9;
            greater_at_gate += t.type == 9 && fits_gate_centre(t);
        }
        EXPECT_GE(rooms, 3) << "template rooms at depth " << depth;
        // A gate level at any depth falls back to a lesser vault.
        EXPECT_GE(lesser, 2) << "lesser vaults at depth " << depth;
        if (depth >= GREATER_VAULT_MIN_DEPTH) {
            EXPECT_GE(greater, 2) << "greater vaults at depth " << depth;
            EXPECT_GE(greater_at_gate, 1) << "greater vaults for a gate level at depth " << depth;
        }
    }
}

TEST_F(ShippedVaultsTest, MapsFitTheSpaceTheBuilderGives) {
    for (const shipped_template& t : templates) {
        ASSERT_EQ(t.map.size(), static_cast<size_t>(t.height) * t.width) << t.label();
        switch (t.type) {
            case 7:  // fits the smallest level, three blocks each way
                EXPECT_LE(t.height, 3 * BLOCK) << t.label();
                EXPECT_LE(t.width, 3 * BLOCK) << t.label();
                break;
            case 8:  // every lesser vault can stand in a gate level's centre
                EXPECT_TRUE(fits_gate_centre(t)) << t.label() << " " << t.height << "x" << t.width;
                break;
            default:  // what the gate level frees at most
                EXPECT_LE(t.height, 4 * BLOCK) << t.label();
                EXPECT_LE(t.width, 6 * BLOCK) << t.label();
                break;
        }
    }
}

TEST_F(ShippedVaultsTest, MapsUseTheLegendAndAreWalledAndReachable) {
    const std::string legend = "#%X*+:;@x<>^'$!\"=?_-]|,~0123456789&.";
    auto is_wall = [](char c) { return c == '#' || c == '%' || c == 'X' || c == '*'; };
    for (const shipped_template& t : templates) {
        ASSERT_EQ(t.map.size(), static_cast<size_t>(t.height) * t.width) << t.label();
        int monsters = 0;
        int objects = 0;
        for (char c : t.map) {
            EXPECT_TRUE(is_letter(c) || legend.find(c) != std::string::npos) << t.label() << " '" << c << "'";
            monsters += is_monster_marker(c);
            objects += is_object_marker(c);
        }
        // Something to find, and not so many monsters that the level list
        // overflows and the level is built again.
        EXPECT_GE(monsters, 1) << t.label();
        EXPECT_LE(monsters, 60) << t.label();
        if (t.type != 7) {
            EXPECT_GE(objects, 1) << t.label();
        }

        // The edge is outer wall, the one wall tunnels break through (they
        // slide along inner walls and go round permanent ones).
        for (int y = 0; y < t.height; y++) {
            for (int x = 0; x < t.width; x++) {
                if (y == 0 || x == 0 || y == t.height - 1 || x == t.width - 1) {
                    EXPECT_EQ(t.at(y, x), '%') << t.label() << " edge at " << y << "," << x;
                }
            }
        }
        // Everything but the permanent wall can be walked, opened or dug:
        // every open grid must be reachable from the edge.
        std::vector<bool> seen(t.map.size(), false);
        std::vector<int> queue;
        for (int y = 0; y < t.height; y++) {
            for (int x = 0; x < t.width; x++) {
                const bool edge = y == 0 || x == 0 || y == t.height - 1 || x == t.width - 1;
                if (edge && t.at(y, x) != 'X') {
                    seen[static_cast<size_t>(y) * t.width + x] = true;
                    queue.push_back(y * t.width + x);
                }
            }
        }
        for (size_t head = 0; head < queue.size(); head++) {
            const int y = queue[head] / t.width;
            const int x = queue[head] % t.width;
            const int dy[4] = {-1, 1, 0, 0};
            const int dx[4] = {0, 0, -1, 1};
            for (int d = 0; d < 4; d++) {
                const int ny = y + dy[d];
                const int nx = x + dx[d];
                if (ny < 0 || nx < 0 || ny >= t.height || nx >= t.width) continue;
                const size_t at = static_cast<size_t>(ny) * t.width + nx;
                if (seen[at] || t.at(ny, nx) == 'X') continue;
                seen[at] = true;
                queue.push_back(ny * t.width + nx);
            }
        }
        int sealed = 0;
        for (int y = 0; y < t.height && sealed < 3; y++) {
            for (int x = 0; x < t.width && sealed < 3; x++) {
                const char c = t.at(y, x);
                if (!is_wall(c) && !seen[static_cast<size_t>(y) * t.width + x]) {
                    ADD_FAILURE() << t.label() << " sealed '" << c << "' at " << y << "," << x;
                    sealed++;
                }
            }
        }
    }
}

// The third pass sets a theme of the letter alone ('d' and 'D' any dragon,
// '&' and 'I' any demon) and picks a race at the depth plus 0, 3 or 6 for
// room types 7, 8 and 9. The pick weighs races below a third of that level
// at 0, lets a unique through only one time in five, and refuses a
// FORCE_DEPTH race deeper than the player.
TEST_F(ShippedVaultsTest, MonsterLettersFindRacesAtEveryDepth) {
    ASSERT_EQ(load_races(), 0) << "monster.txt must load";
    constexpr uint32_t unique = monster_flag(monster_gen_flag_names, "UNIQUE");
    constexpr uint32_t force_depth = monster_flag(monster_gen_flag_names, "FORCE_DEPTH");
    constexpr uint32_t dragon = monster_flag(monster_kind_flag_names, "DRAGON");
    constexpr uint32_t demon = monster_flag(monster_kind_flag_names, "DEMON");
    auto matches = [&](const monster_kind& r, char letter) {
        if (letter == 'd' || letter == 'D') return (r.kind_flags & dragon) != 0;
        if (letter == '&' || letter == 'I') return (r.kind_flags & demon) != 0;
        return r.default_char == static_cast<uint8_t>(letter);
    };
    auto served = [&](char letter, int depth, int asked) {
        for (int i = 1; i < races.record_count; i++) {
            const monster_kind& r = race(i);
            if (r.name == 0 || r.rarity == 0 || (r.gen_flags & unique) || !matches(r, letter)) continue;
            if (r.level < std::max(1, asked / 3) || r.level > asked) continue;
            if ((r.gen_flags & force_depth) && r.level > depth) continue;
            return true;
        }
        return false;
    };
    int letters_used = 0;
    for (const shipped_template& t : templates) {
        std::string letters;
        for (char c : t.map) {
            if (is_monster_letter(c) && letters.find(c) == std::string::npos) letters += c;
        }
        letters_used += static_cast<int>(letters.size());
        const int extra = t.type == 7 ? 0 : t.type == 8 ? 3 : 6;
        const int last = std::min(t.max_depth, DEEPEST);
        for (char letter : letters) {
            for (int depth = std::max(t.min_depth, 1); depth <= last; depth++) {
                if (!served(letter, depth, depth + extra)) {
                    ADD_FAILURE() << t.label() << ": no race for '" << letter << "' at depth " << depth;
                    break;
                }
            }
        }
    }
    // Themed templates are part of the set, not an afterthought.
    EXPECT_GE(letters_used, 15);
}

}  // namespace
