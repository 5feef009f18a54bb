#pragma once
// Scenario pictures of a caster of a realm for the played spell tests.

#include <string>

// A creation-default character with Spellcasting 1, the realm's skill 40,
// its stat at 18/100, full mana and the first book, in a lit room; the map
// and its monster lines are the caller's.
inline std::string realm_caster_scenario(int realm, const std::string& map, const std::string& monsters) {
    static const char* stat_words[] = {"", "int", "wis", "wis", "int"};
    return map + monsters +
           "lit\n"
           "realm " + std::to_string(realm) + "\n"
           "skill 9 1\n"
           "skill " + std::to_string(10 + realm) + " 40\n" +
           stat_words[realm] + " 18/100\n"
           "item " + std::to_string(89 + realm) + " 0\n";
}

// A room with the caster and a monster ('m') that many grids east of it.
inline std::string mold_room(int distance) {
    std::string row = "#...@.........#\n";
    row[static_cast<size_t>(4 + distance)] = 'm';
    return "###############\n"
           "#.............#\n"
           "#.............#\n" + row +
           "#.............#\n"
           "#.............#\n"
           "###############\n";
}

// The news screen, the sheet and the arrival.
inline const std::string arrival = " {wait:10} {wait:10}\\e\\e";
