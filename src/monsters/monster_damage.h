#pragma once
// Harm to monsters: hit points, practice, fear and waking; death with its
// message, experience, special effects, dropped treasure, the final foes
// and quest progress; and the pain message after a hit.

#include <cstdint>

struct dungeon_monster;

// source: negative the player, 0 nobody, positive the attacking monster.
// True when the monster died (it is removed). *fear becomes true when the
// hit frightened it, false when it died or its fear ended.
bool damage_monster(int monster, int source, int damage, bool* fear, const char* death_note);
// Drops what the monster carries and its treasure; the final foes and quests.
void handle_monster_death(int monster);
// maximum 0: no limit; to_thief: the made objects go to the thief's collecting.
bool drop_monster_treasure(int maximum, bool to_thief, const dungeon_monster& m);
void special_death_effect(int monster);
// A down staircase near the grid.
void create_magic_stairs(int y, int x);
// How the monster reacts to damage; prefix may be null.
void report_monster_pain(int monster, int damage, bool fled, const char* prefix);

// Races of the special deaths and the two final foes.
constexpr int RACE_SECOND_FOE = 767;
constexpr int RACE_FINAL_FOE = 768;

// Frightening the monsters in view (scare_monsters_in_view; start-up points
// it there); unset, nothing is frightened (the race filter is still cleared).
extern void (*scare_monsters_in_view_hook)(int power);
