/*
 * Gives the monster-turn code compile-time masks for race flags and short accessors that lead from
 * a monster to the data of its race. A monster holds only a race index; the traits and the
 * player's memory live in two lists indexed by it, shared by all monsters of that race. A caller
 * takes the race through race_of and tests one of its flag words with a mask built from the same
 * name table. Visibility, disguise and target are read from the monster itself.
 */
#pragma once
// Small shared tests of the monster-turn files: race flags by name, the
// monster's race and memory, and whether the player fully sees it.

#include <cstdint>

#include "state/monster_data.h"
#include "state/monster_list.h"

namespace turn_flags {
// The masks down to RAND_50 belong to gen_flags. A mask means something only against the word of
// its own name table, since another table may use the same bit for another trait.
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t QUESTOR = monster_flag(monster_gen_flag_names, "QUESTOR");
constexpr uint32_t FRIENDS = monster_flag(monster_gen_flag_names, "FRIENDS");
constexpr uint32_t NEVER_BLOW = monster_flag(monster_gen_flag_names, "NEVER_BLOW");
constexpr uint32_t NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");
constexpr uint32_t RAND_25 = monster_flag(monster_gen_flag_names, "RAND_25");
constexpr uint32_t RAND_50 = monster_flag(monster_gen_flag_names, "RAND_50");
// From here to ARCHER the masks belong to behaviour_flags.
constexpr uint32_t STUPID = monster_flag(monster_behaviour_flag_names, "STUPID");
constexpr uint32_t SMART = monster_flag(monster_behaviour_flag_names, "SMART");
constexpr uint32_t INVISIBLE = monster_flag(monster_behaviour_flag_names, "INVISIBLE");
constexpr uint32_t MULTIPLY = monster_flag(monster_behaviour_flag_names, "MULTIPLY");
constexpr uint32_t REGENERATE = monster_flag(monster_behaviour_flag_names, "REGENERATE");
constexpr uint32_t NOMISS = monster_flag(monster_behaviour_flag_names, "NOMISS");
constexpr uint32_t SAMESPD = monster_flag(monster_behaviour_flag_names, "SAMESPD");
constexpr uint32_t CLOUD_SURROUND = monster_flag(monster_behaviour_flag_names, "CLOUD_SURROUND");
constexpr uint32_t OPEN_DOOR = monster_flag(monster_behaviour_flag_names, "OPEN_DOOR");
constexpr uint32_t BASH_DOOR = monster_flag(monster_behaviour_flag_names, "BASH_DOOR");
constexpr uint32_t PASS_WALL = monster_flag(monster_behaviour_flag_names, "PASS_WALL");
constexpr uint32_t KILL_WALL = monster_flag(monster_behaviour_flag_names, "KILL_WALL");
constexpr uint32_t KILL_BODY = monster_flag(monster_behaviour_flag_names, "KILL_BODY");
constexpr uint32_t TAKE_ITEM = monster_flag(monster_behaviour_flag_names, "TAKE_ITEM");
constexpr uint32_t KILL_ITEM = monster_flag(monster_behaviour_flag_names, "KILL_ITEM");
constexpr uint32_t FLYING = monster_flag(monster_behaviour_flag_names, "FLYING");
constexpr uint32_t LOW_MANA_RUN = monster_flag(monster_behaviour_flag_names, "LOW_MANA_RUN");
constexpr uint32_t ARCHER = monster_flag(monster_behaviour_flag_names, "ARCHER");
// From here to NO_SLEEP the masks belong to kind_flags.
constexpr uint32_t ORC = monster_flag(monster_kind_flag_names, "ORC");
constexpr uint32_t TROLL = monster_flag(monster_kind_flag_names, "TROLL");
constexpr uint32_t GIANT = monster_flag(monster_kind_flag_names, "GIANT");
constexpr uint32_t DRAGON = monster_flag(monster_kind_flag_names, "DRAGON");
constexpr uint32_t DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
constexpr uint32_t IM_FIRE = monster_flag(monster_kind_flag_names, "IM_FIRE");
constexpr uint32_t RES_WATER = monster_flag(monster_kind_flag_names, "RES_WATER");
constexpr uint32_t RES_NEXUS = monster_flag(monster_kind_flag_names, "RES_NEXUS");
constexpr uint32_t RES_TPORT = monster_flag(monster_kind_flag_names, "RES_TPORT");
constexpr uint32_t NO_SLEEP = monster_flag(monster_kind_flag_names, "NO_SLEEP");
constexpr uint32_t BRTH_ACID = monster_flag(monster_innate_spell_names, "BRTH_ACID");
constexpr uint32_t BRTH_FIRE = monster_flag(monster_innate_spell_names, "BRTH_FIRE");
constexpr uint32_t BRTH_NEXUS = monster_flag(monster_innate_spell_names, "BRTH_NEXUS");
// ANY_BREATH relies on this bit lying above BRTH_ACID, with nothing but breaths between them.
// Doubling the top bit and subtracting the bottom one fills the whole run: for bits 2 and 5, 64 -
// 4 = 60, which is bits 2 to 5.
constexpr uint32_t BRTH_MANA = monster_flag(monster_innate_spell_names, "BRTH_MANA");
// BRTH_ACID .. BRTH_MANA.
constexpr uint32_t ANY_BREATH = (BRTH_MANA << 1) - BRTH_ACID;
constexpr uint32_t BLINK = monster_flag(monster_other_spell_names, "BLINK");
constexpr uint32_t TPORT = monster_flag(monster_other_spell_names, "TPORT");
constexpr uint32_t TELE_LEVEL = monster_flag(monster_other_spell_names, "TELE_LEVEL");
}  // namespace turn_flags

// Neither accessor checks the list pointer or the index, so the lists must be loaded and the race
// in range. The reference is writable even from a const monster, and a write reaches every monster
// of the race.
inline monster_kind& race_of(const dungeon_monster& m) { return monster_kind_list[m.race]; }
inline monster_memory& memory_of(const dungeon_monster& m) { return monster_memory_list[m.race]; }

// Visibility 2 and no disguise: what the player learns from.
inline bool monster_fully_visible(const dungeon_monster& m) {
    // Both tests are needed: a disguised monster can have visibility 2 while the player does not
    // yet know it for a monster.
    return m.visibility == 2 && !(m.status & monster_status.disguised);
}
// Zero in either coordinate means no target, so a grid in row 0 or column 0 cannot serve as one.
inline bool monster_has_target(const dungeon_monster& m) { return m.target_y != 0 && m.target_x != 0; }
inline void clear_monster_target(dungeon_monster& m) { m.target_y = m.target_x = 0; }
// A maximum of 0 hit points counts as 1 in every ratio.
inline int max_hit_points_for_ratio(const dungeon_monster& m) { return m.max_hit_points > 0 ? m.max_hit_points : 1; }
