#pragma once
// Everything one monster does when it has paid for a turn, whether the
// player escapes a monster's notice, the turns a monster earns while the
// player does something long, and aiming at the nearest other monster.

// One turn of the monster in the slot (the scheduler has taken its energy).
void monster_take_turn(int index);

// True when the player escapes this monster's notice this time. close_rule
// chooses how a distance of 3 or less counts: the turn passes true, melee
// and stealing false.
bool player_hidden_from_monster(int index, bool close_rule);

// The monster gains the energy of the player's action of that many energy
// points and takes the turns it earns.
void monster_react_to_player(int index, int energy);

// Moves the target (ty, tx) to the monster nearest it when a coin weighted
// by the distances from the reference grid says so; the monster standing
// on the reference grid is never chosen.
void aim_at_nearby_monster(int ref_y, int ref_x, int* ty, int* tx);

// Race numbers singled out by the turn.
constexpr int SPEAKING_RACE = 690;
constexpr int DARK_BREEDER_RACE = 621;
