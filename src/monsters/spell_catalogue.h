#pragma once
// What each monster spell does: the body of a cast, inside the frame that
// has paid the mana and named the caster.

#include <cstdint>

struct dungeon_monster;
struct monster_kind;

constexpr int SPELL_NAME_SIZE = 80;

// One cast in progress, as the frame prepared it.
struct monster_spell_cast {
    int spell = 0;
    int index = 0;                 // the caster's slot
    dungeon_monster* m = nullptr;
    const monster_kind* race = nullptr;
    int rlev = 1;                  // race level, at least 1
    int spower = 1;                // spell power, at least 1
    bool blind = false;
    bool seen = false;             // a spell may raise it
    int summon_y = 0;
    int summon_x = 0;
    int summon_level = 0;
    char name[SPELL_NAME_SIZE] = {};        // "%^s" of the messages
    char possessive[SPELL_NAME_SIZE] = {};  // "his", "its" ...
    char seen_name[SPELL_NAME_SIZE] = {};   // with an indefinite article, as if seen
};

// The spell's own work (the frame's step between interrupting and learning).
void cast_catalogue_spell(monster_spell_cast& c);
