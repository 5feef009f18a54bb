#pragma once
// Monster spells: their numbers and choice tables, choosing a spell, the
// frame of casting one, the launchers that turn a spell into a projection,
// the damage spread, the message marks and the auras of races.

#include <array>
#include <cstdint>
#include <string_view>

#include "state/monster_data.h"

struct dungeon_monster;

// Spells are 96..223: 32 x word + bit over the four spell words of a race.
constexpr int MONSTER_SPELL_FIRST = 96;
constexpr int MONSTER_SPELL_LAST = 223;
constexpr int MONSTER_SPELL_COUNT = 128;

// The number of a spell by its flag name, found while compiling, e.g.
// monster_spell_number("BRTH_ACID") is 104; a misspelt name does not build.
consteval int monster_spell_number(std::string_view name) {
    const monster_flag_names* words[4] = {&monster_innate_spell_names, &monster_attack_spell_names,
                                          &monster_other_spell_names, &monster_summon_spell_names};
    for (int w = 0; w < 4; w++) {
        for (int b = 0; b < 32; b++) {
            if (std::string_view((*words[w])[static_cast<size_t>(b)]) == name)
                return MONSTER_SPELL_FIRST + 32 * w + b;
        }
    }
    throw "no such monster spell";
}

// What the choice knows of one spell.
struct monster_spell_rating_row {
    uint8_t base;
    uint8_t summon_weight;  // non-zero marks a summoning
    uint8_t hurt_weight;
    uint8_t mana_weight;
    uint8_t escape_weight;
    uint8_t range_weight;
    uint8_t defence_kind;   // 0 none
    uint8_t falloff;        // percent kept per grid beyond the useful range; 0 not cast beyond it
};

// Indexed by spell - MONSTER_SPELL_FIRST.
extern const std::array<monster_spell_rating_row, MONSTER_SPELL_COUNT> monster_spell_rating;
extern const std::array<uint8_t, MONSTER_SPELL_COUNT> monster_spell_range;  // 0 no limit
extern const std::array<uint8_t, MONSTER_SPELL_COUNT> monster_spell_mana_cost;

// The set bits as spells in word order: none 0, one that one, several a
// random one when choose is set, else 0.
int monster_pick_spell_from_flags(uint32_t innate, uint32_t attack, uint32_t other, uint32_t summon, bool choose);
// The spell the monster casts now, 0 for none; archer asks for a missile only.
int monster_choose_spell(int monster, bool archer);
// 0..100: how badly the monster believes a spell of the defence kind works.
int monster_spell_known_resist(int monster, int defence_kind);
// Casts the spell; true when the turn was used, false outside 96..223.
bool monster_cast_spell(dungeon_monster* m, int spell);

// Launchers, aimed at the player from the monster's grid.
void monster_cast_bolt(int monster, int kind, int damage);
void monster_fire_beam(int monster, int kind, int damage, int range);
void monster_launch_ball(int monster, int kind, int damage, int radius, bool jump);
void monster_breathe(int monster, int kind, bool protect_own_race, int damage, int radius, int arc_degrees);
// The source diameter of a breath (radius 0 counts as 20).
int breath_source_diameter(int radius, int arc_degrees, bool powerful);

// The aura of a race (kind 0 none) and its projection around the monster.
void aura_of_race(int race, int* kind, int* damage, int* radius);
void project_monster_aura(int monster, int kind, int damage, int radius);

// A damage drawn about the mean, at most min(2 mean / divisor, 100) from it.
int spell_damage_spread(int mean, int divisor);
// Moves the target about by the distance unless the player sees the grid.
void jitter_aim(int kind, int source_y, int source_x, int* target_y, int* target_x);
// Gathers the light around the caster for a bolt: its damage, 0 when too
// little light; the phrase for the light goes into text.
int drain_area_light_for_spell(dungeon_monster* m, char* text, int text_size, int monster, int power);

bool player_resists_projection(int kind);
// '!' or '.', the mark ending a breath's or a spell's message.
char breath_mark(const dungeon_monster& m, int kind);
char spell_mark(const dungeon_monster& m, int kind);
