#pragma once
// Routines a monster's turn calls whose real bodies belong to the spell,
// melee, damage and teleport modules. Each keeps the name and arguments of
// the finished routine; the definitions say what each one lacks.

struct dungeon_monster;

// Harm to a monster from a caster (negative the player, 0 nothing in
// particular, positive a monster); true when the monster died.
bool damage_monster(int monster, int caster, int damage, bool* became_afraid, const char* death_message);

// The monster's blows against the player on (y, x); false for a race that
// may not strike.
bool monster_melee_attack(dungeon_monster* m, int y, int x);
// The attacker's blows against the monster on (y, x).
void monster_melee_monster(int attacker, dungeon_monster* m, int y, int x);

// Moves the monster up to distance grids away.
void blink_monster_away(int monster, int distance, bool need_los);
