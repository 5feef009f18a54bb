// Melee played by the game program on drawn levels: the player's blow kills,
// a monster's blow ends a rest, and the last foe falls with its staircase,
// its two artifacts and the winner's mark saved.
#include "scenario_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class MeleePlay : public ScenarioPlay {
protected:
    void save(const std::string& picture, const std::string& name) {
        const program_result saved = save_scenario(picture, name);
        ASSERT_EQ(saved.status, 0) << saved.err;
        ASSERT_TRUE(fs::exists(lib + "save/" + name)) << saved.out << saved.err;
    }
};

// The news screen and the arrival's messages, out of the way.
const std::string arrive = " {wait:10} {wait:10}\\e\\e\\e";

int count_on_map(const std::vector<std::string>& rows, char c) {
    int n = 0;
    for (size_t r = 1; r < 23 && r < rows.size(); r++)
        for (size_t x = 13; x < rows[r].size(); x++) n += rows[r][x] == c;
    return n;
}

// The current hit points on the sheet's "HP" row; -1 when not shown.
int hit_points_shown(const std::vector<std::string>& rows) {
    for (const std::string& row : rows)
        if (row.rfind("HP ", 0) == 0) return std::atoi(row.c_str() + 3);
    return -1;
}

// Rewrites one race of the run's own monster file: its speed and armour
// set, its spells dropped; the rest of the record (its index, flags, blows
// and drops) as shipped. False when the race is not there.
bool tame_race(const std::string& lib, int race, int speed, int armour) {
    const std::string path = lib + "edit/monster.txt";
    std::istringstream in(read_whole_file(path));
    const std::string head = "N:" + std::to_string(race) + ":";
    std::string out, line;
    bool inside = false, found = false;
    while (std::getline(in, line)) {
        if (line.rfind("N:", 0) == 0) inside = line.rfind(head, 0) == 0;
        found = found || inside;
        if (inside && line.rfind("S:", 0) == 0) continue;
        if (inside && line.rfind("I:", 0) == 0) {
            // I:<speed>:<hit points>:<notice range>:<armour>:...
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string w; std::getline(fields, w, ':');) f.push_back(w);
            if (f.size() < 5) return false;
            f[1] = std::to_string(speed);
            f[4] = std::to_string(armour);
            line = f[0];
            for (size_t i = 1; i < f.size(); i++) line += ":" + f[i];
        }
        out += line + "\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
    return found;
}

int index_of_first(const std::vector<std::string>& d, const std::string& text) {
    for (size_t i = 0; i < d.size(); i++)
        if (has(d[i], text)) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST_F(MeleePlay, OneKeyEastKillsTheMonsterInPlace) {
    // Race 27 (an apprentice swordsman, 'p') asleep with 1 hit point; each
    // try is one '6', so the first kill shows where the blow was struck. The
    // melee skills are full and the hit points many, so that the outcome does
    // not hang on the seeded stream (which world processing draws from). A
    // try of two blows may end on "(+)": the dump after it shows the rest.
    save("#######\n"
         "#.....#\n"
         "#.@p..#\n"
         "#.....#\n"
         "#######\n"
         "p 27 asleep 1\n"
         "lit\n"
         "skill 0 100\nskill 1 100\nskill 2 100\nskill 7 100\nskill 8 100\n"
         "hp 200\n",
         "Cid");
    std::string keys = arrive + "{dump}";
    for (int i = 0; i < 6; i++) keys += "6{dump}\\e{dump}";
    const result played = run(keys + "^X", {"-uCid"});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> d = dumps(played.screen);
    ASSERT_GE(d.size(), 2u) << played.screen;
    const std::vector<std::string> before = rows_of(d[0]);
    int py = 0, px = 0;
    ASSERT_TRUE(find_player(before, &py, &px)) << d[0];
    ASSERT_EQ(cell(before, py, px + 1), 'p') << d[0];

    const int k = index_of_first(d, "You have killed the Apprentice swordsman.");
    ASSERT_GE(k, 1) << played.screen;
    const std::vector<std::string> rows = rows_of(d[static_cast<size_t>(k)]);
    int qy = 0, qx = 0;
    ASSERT_TRUE(find_player(rows, &qy, &qx)) << d[k];
    EXPECT_EQ(qy * 1000 + qx, py * 1000 + px) << d[k];  // the blow moved nobody
    EXPECT_EQ(count_on_map(rows, 'p'), 0) << d[k];
    // Every try before the kill struck at the same monster, which stayed
    // beside the player (a hit of 1 leaves it on 0 hit points, alive).
    for (int i = 1; i < k; i++) {
        const std::vector<std::string> r = rows_of(d[static_cast<size_t>(i)]);
        ASSERT_TRUE(find_player(r, &qy, &qx)) << d[i];
        EXPECT_EQ(qy * 1000 + qx, py * 1000 + px) << d[i];
        EXPECT_EQ(cell(r, py, px + 1), 'p') << d[i];
    }
}

TEST_F(MeleePlay, AMonstersBlowEndsTheRestAndCostsHitPoints) {
    // Race 4 (a scruffy alley cat, 'f') claws for exactly 1, so the rest is
    // ended by a blow the character always survives.
    save("#######\n"
         "#.....#\n"
         "#.@f..#\n"
         "#.....#\n"
         "#######\n"
         "f 4 awake\n"
         "lit\n"
         "hp 10\n",
         "Dot");
    // The Escape takes a "(+)" left by the cat's last blows, or does nothing.
    const result played = run(arrive + "{dump}R&\\r{dump}\\e^X", {"-uDot"});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> d = dumps(played.screen);
    ASSERT_GE(d.size(), 2u) << played.screen;
    const int before = hit_points_shown(rows_of(d[0]));
    ASSERT_GT(before, 0) << d[0];
    const std::vector<std::string> rows = rows_of(d[1]);
    EXPECT_TRUE(has(d[1], "The Scruffy alley cat scratches you.")) << d[1];
    const int after = hit_points_shown(rows);
    EXPECT_GT(after, 0) << d[1];
    EXPECT_LT(after, before) << d[1];
    // Back at the command prompt: the rest is over, not merely paused.
    EXPECT_FALSE(has(bottom_row(rows), "Rest")) << d[1];
    EXPECT_FALSE(has(played.screen, "You die.")) << played.screen;
}

TEST_F(MeleePlay, TheLastFoeFallsAndTheWinnerIsSaved) {
    // Race 768 at 1 hit point, on its own depth. Its fight is not what is
    // tested, so this run's copy of it is slowed, left without spells (a
    // heal or a summons would end the test's premise) and given armour 1, so
    // that almost every blow lands; the character has hit points to outlast
    // its blows meanwhile. Each try is '6', then two keys for whatever waits
    // (a message, the victory text).
    ASSERT_TRUE(tame_race(lib, 768, 110, 1));
    save("###############\n"
         "#.............#\n"
         "#.............#\n"
         "#.............#\n"
         "#.....@m......#\n"
         "#.............#\n"
         "#.............#\n"
         "#.............#\n"
         "###############\n"
         "m 768 asleep 1\n"
         "lit\n"
         "hp 30000\n"
         "depth 100\n"
         "skill 0 100\n"
         "skill 1 100\n"
         "skill 2 100\n"
         "skill 8 100\n",
         "Eve");
    const int foe_y = 4, foe_x = 7;
    std::string keys = arrive;
    for (int i = 0; i < 20; i++) keys += "6{dump}\\e{dump}\\e{dump}";
    const result played = run(keys + "\\e^X", {"-uEve"});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> d = dumps(played.screen);
    const int victory = index_of_first(d, "Morgoth lies vanquished");
    ASSERT_GE(victory, 0) << played.screen;
    const int slain = index_of_first(d, "You have slain Morgoth, Lord of Darkness!");
    EXPECT_GE(slain, 0) << played.screen;
    EXPECT_LT(slain, victory);
    EXPECT_FALSE(has(played.screen, "You die.")) << played.screen;

    const probed_save p = probe_savefile(dir, lib, "Eve");
    ASSERT_TRUE(p.loaded) << p.err;
    EXPECT_EQ(p.winner, 1);
    auto near_foe = [&](std::pair<int, int> g) {
        return std::abs(g.first - foe_y) <= 3 && std::abs(g.second - foe_x) <= 3;
    };
    int stairs_near = 0;
    for (auto g : p.stairs) stairs_near += near_foe(g);
    EXPECT_EQ(stairs_near, 1);
    for (int artifact : {51, 158}) {
        SCOPED_TRACE(artifact);
        ASSERT_TRUE(p.floor_artifacts.count(artifact));
        EXPECT_TRUE(near_foe(p.floor_artifacts.at(artifact)));
    }
}
