#pragma once
// Monsters learning the player's defences from their attacks.

#include <cstdint>

// Bits of dungeon_monster.learned_defences.
struct learned_defence_bits {
    uint32_t im_acid = 0x1;
    uint32_t im_elec = 0x2;
    uint32_t im_fire = 0x4;
    uint32_t im_cold = 0x8;
    uint32_t res_acid = 0x10;
    uint32_t res_elec = 0x20;
    uint32_t res_fire = 0x40;
    uint32_t res_cold = 0x80;
    uint32_t res_poison = 0x100;
    uint32_t res_light = 0x200;
    uint32_t res_dark = 0x400;
    uint32_t res_fear = 0x800;
    uint32_t res_blind = 0x1000;
    uint32_t res_confusion = 0x2000;
    uint32_t res_sound = 0x4000;
    uint32_t res_shards = 0x8000;
    uint32_t res_nexus = 0x10000;
    uint32_t res_nether = 0x20000;
    uint32_t res_chaos = 0x40000;
    uint32_t res_disenchantment = 0x80000;
    uint32_t opp_acid = 0x100000;
    uint32_t opp_elec = 0x200000;
    uint32_t opp_fire = 0x400000;
    uint32_t opp_cold = 0x800000;
    uint32_t opp_poison = 0x1000000;
    uint32_t save_75 = 0x10000000;
    uint32_t save_100 = 0x20000000;
    uint32_t free_action = 0x40000000;
    uint32_t no_mana = 0x80000000;
};
inline constexpr learned_defence_bits learned_defence{};

// The kinds of attack a monster learns from.
struct defence_kind_values {
    int hold = 14;
    int drain_mana = 15;
    int acid = 16;
    int elec = 17;
    int fire = 18;
    int cold = 19;
    int poison = 20;
    int fear = 21;
    int light = 22;
    int dark = 23;
    int blind = 24;
    int confusion = 25;
    int sound = 26;
    int shards = 27;
    int nexus = 28;
    int nether = 29;
    int chaos = 30;
    int disenchantment = 31;
    int save = 39;
    int poison_missile = 41;
    int ice = 42;
    int plasma = 43;
    int force = 44;
    int storm = 45;
    int water = 46;
    int teleport_level = 48;
    int blind_spell = 49;
    int confuse_spell = 50;
    int hell_dark = 51;
};
inline constexpr defence_kind_values defence_kind{};

// The monster may learn the player's defences against that kind of attack.
void monster_learn_defense(int index, int kind);

// The bits of `learned_defence` the player has now (for the tests and the recall).
uint32_t player_defence_bits();
