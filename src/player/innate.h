#pragma once
// What the character gets from race, oaths, skills, timed states and shape,
// rather than from equipment.

#include <cstdint>

// True when neither the weapon slot nor the shield slot holds a digger,
// hafted weapon, polearm or sword.
bool fighting_unarmed();

// The intrinsic flag words (laid out as object flag words 1..3) from race,
// timed states, unarmed skill and, with with_shape, the shape. With
// apply_bonuses the shape's armour, to-hit and deadliness go into the record.
void shape_flags_and_bonuses(uint32_t* f1, uint32_t* f2, uint32_t* f3, bool with_shape, bool apply_bonuses);

// The flags the current shape takes away (all zero without with_shape).
void shape_intrinsic_flags(uint32_t* f1, uint32_t* f2, uint32_t* f3, bool with_shape);

// The innate bonus for one pval flag bit (object_pval_flags.STR .. MIGHT).
int player_innate_bonus(uint32_t kind, bool with_shape);

// Extra half-shots (kind SHOTS) or extra might (kind MIGHT) for a launcher
// skill level 0..100, by the launcher of player->launcher_ammo_tval.
int launcher_skill_bonus(uint32_t kind, int level);
