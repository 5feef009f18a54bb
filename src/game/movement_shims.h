#pragma once
// Temporary: routines of modules being built elsewhere, until they are merged.
bool attack_monster_at(int y, int x);
bool damage_player(int amount, const char* message, const char* cause);
bool can_step_into(int y, int x);
void use_up_pack_item(int slot);
