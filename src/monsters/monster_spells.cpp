/*
 * Monster spellcasting from choice to projection. One table of spells, turned into lookup arrays
 * at compile time, supplies the weights, ranges and mana costs that monster_choose_spell uses to
 * thin out a race's four flag words and rate what is left. monster_cast_spell then charges the
 * mana, fills a cast record for the spell catalogue, and afterwards updates the monster's learned
 * defences and the player's memory of the race. The launchers below it share one aiming step and
 * differ mainly in the projection flags they pass. Spell number, table index and flag bit are tied
 * by one offset, so the tables and the flag words must keep the same order.
 */
#include "monsters/monster_spells.h"

#include <algorithm>

#include "ui/messages.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "state/options.h"
#include "magic/area_effects.h"
#include "magic/projection.h"
#include "monsters/learned_defences.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/monster_stand_ins.h"
#include "monsters/monster_turn.h"
#include "monsters/spell_catalogue.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/projection_path.h"
#include "world/view.h"

namespace {

// One row of the choice tables, written by spell name.
struct spell_row {
    // Resolved to a spell number while compiling, so the order of the rows carries no meaning.
    const char* name;
    // The fields from base to falloff go into the rating table; range and cost each get an array
    // of their own. defence is a kind for monster_spell_known_resist, with 0 for no check. falloff
    // is the percentage of the rating kept for each grid beyond range.
    uint8_t base, summon, hurt, mana, escape, range_weight, defence, falloff, range, cost;
};

// A range of 0 means distance is ignored. A range with falloff 0 is a hard limit: BEAM_ELEC at 6
// is dropped from distance 7 on, while BRTH_ACID at 6 with falloff 90 only becomes less
// attractive.
constexpr spell_row spell_rows[] = {
    {"SHRIEK", 30, 0, 0, 5, 0, 0, 0, 100, 0, 1},
    {"LASH", 40, 0, 0, 5, 0, 0, 0, 0, 3, 0},
    {"BOULDER", 40, 0, 0, 5, 0, 0, 40, 33, 4, 0},
    {"SHOT", 40, 0, 0, 5, 0, 0, 40, 50, 6, 0},
    {"ARROW", 40, 0, 0, 5, 0, 0, 40, 50, 6, 0},
    {"BOLT", 40, 0, 0, 5, 0, 0, 40, 50, 6, 0},
    {"MISSL", 35, 0, 0, 5, 0, 0, 40, 50, 6, 0},
    {"PMISSL", 40, 0, 0, 5, 0, 0, 41, 50, 6, 0},
    {"BRTH_ACID", 65, 0, 0, 5, 0, 0, 16, 90, 6, 0},
    {"BRTH_ELEC", 65, 0, 0, 5, 0, 0, 17, 90, 6, 0},
    {"BRTH_FIRE", 65, 0, 0, 5, 0, 0, 18, 90, 6, 0},
    {"BRTH_COLD", 65, 0, 0, 5, 0, 0, 19, 90, 6, 0},
    {"BRTH_POIS", 65, 0, 0, 5, 0, 0, 20, 90, 6, 0},
    {"BRTH_PLAS", 65, 0, 0, 5, 0, 0, 43, 90, 6, 0},
    {"BRTH_LITE", 50, 0, 0, 5, 0, 0, 22, 90, 6, 0},
    {"BRTH_DARK", 50, 0, 0, 5, 0, 0, 23, 90, 6, 0},
    {"BRTH_CONFU", 50, 0, 0, 5, 0, 0, 25, 90, 6, 0},
    {"BRTH_SOUND", 50, 0, 0, 5, 0, 0, 26, 90, 6, 0},
    {"BRTH_SHARD", 50, 0, 0, 5, 0, 0, 27, 90, 6, 0},
    {"BRTH_INER", 50, 0, 0, 5, 0, 0, 0, 90, 6, 0},
    {"BRTH_DISEN", 50, 0, 0, 5, 0, 0, 0, 90, 6, 0},
    {"BRTH_GRAV", 50, 0, 0, 5, 0, 0, 44, 90, 6, 0},
    {"BRTH_WIND", 50, 0, 0, 5, 0, 0, 44, 90, 6, 0},
    {"BRTH_FORCE", 50, 0, 0, 5, 0, 0, 28, 90, 6, 0},
    {"BRTH_NEXUS", 50, 0, 0, 5, 0, 0, 29, 90, 6, 0},
    {"BRTH_NETHR", 50, 0, 0, 5, 0, 0, 30, 90, 6, 0},
    {"BRTH_CHAOS", 50, 0, 0, 5, 0, 0, 31, 90, 6, 0},
    {"BRTH_TIME", 0, 0, 0, 0, 0, 0, 0, 100, 0, 0},
    {"BRTH_MANA", 0, 0, 0, 0, 0, 0, 0, 100, 0, 0},
    {"BALL_ACID", 50, 0, 0, 0, 0, 0, 16, 100, 0, 4},
    {"BALL_ELEC", 50, 0, 0, 0, 0, 0, 17, 100, 0, 4},
    {"BALL_FIRE", 50, 0, 0, 0, 0, 0, 18, 100, 0, 4},
    {"BALL_COLD", 50, 0, 0, 0, 0, 0, 19, 100, 0, 4},
    {"BALL_POIS", 50, 0, 0, 0, 0, 0, 20, 100, 0, 4},
    {"BALL_LITE", 40, 0, 0, 0, 0, 0, 22, 100, 0, 5},
    {"BALL_DARK", 40, 0, 0, 0, 0, 0, 23, 100, 0, 5},
    {"BALL_CONFU", 40, 0, 0, 0, 0, 0, 25, 100, 0, 6},
    {"BALL_SOUND", 40, 0, 0, 0, 0, 0, 26, 100, 0, 4},
    {"BALL_SHARD", 40, 0, 0, 0, 0, 0, 27, 100, 0, 4},
    {"BALL_WIND", 40, 0, 0, 0, 0, 0, 47, 100, 0, 5},
    {"BALL_STORM", 40, 0, 0, 0, 0, 0, 45, 100, 0, 5},
    {"BALL_NETHR", 40, 0, 0, 0, 0, 0, 29, 100, 0, 6},
    {"BALL_CHAOS", 40, 0, 0, 0, 0, 0, 30, 100, 0, 7},
    {"BALL_MANA", 40, 0, 0, 0, 0, 0, 0, 100, 0, 5},
    {"BOLT_ACID", 40, 0, 0, 0, 0, 0, 16, 100, 0, 4},
    {"BOLT_ELEC", 40, 0, 0, 0, 0, 0, 17, 100, 0, 4},
    {"BOLT_FIRE", 40, 0, 0, 0, 0, 0, 18, 100, 0, 4},
    {"BOLT_COLD", 40, 0, 0, 0, 0, 0, 19, 100, 0, 4},
    {"BOLT_POIS", 40, 0, 0, 0, 0, 0, 20, 100, 0, 4},
    {"BOLT_PLAS", 50, 0, 0, 0, 0, 0, 43, 100, 0, 4},
    {"BOLT_ICE", 50, 0, 0, 0, 0, 0, 42, 100, 0, 4},
    {"BOLT_WATER", 35, 0, 0, 0, 0, 0, 46, 100, 0, 5},
    {"BOLT_NETHR", 35, 0, 0, 0, 0, 0, 29, 100, 0, 5},
    {"BOLT_MANA", 30, 0, 0, 0, 0, 0, 0, 100, 0, 4},
    {"BEAM_ELEC", 50, 0, 0, 0, 0, 0, 17, 0, 6, 3},
    {"BEAM_ICE", 50, 0, 0, 0, 0, 0, 42, 0, 12, 6},
    {"BEAM_NETHR", 50, 0, 0, 0, 0, 0, 29, 0, 10, 7},
    {"ARC_HFIRE", 50, 0, 0, 0, 0, 0, 18, 90, 6, 7},
    {"ARC_FORCE", 40, 0, 0, 0, 0, 0, 0, 0, 8, 5},
    {"HASTE", 50, 0, 0, 0, 0, 0, 0, 100, 0, 6},
    {"ADD_MANA", 15, 0, 0, 25, 0, 0, 0, 100, 0, 0},
    {"HEAL", 10, 0, 20, 0, 0, 0, 0, 100, 0, 0},
    {"CURE", 50, 0, 0, 0, 0, 0, 0, 100, 0, 3},
    {"BLINK", 27, 0, 0, 0, 10, 15, 0, 100, 0, 1},
    {"TPORT", 10, 0, 0, 0, 20, 10, 0, 100, 0, 6},
    {"TELE_SELF_TO", 30, 0, 0, 0, 0, 0, 0, 100, 0, 4},
    {"TELE_TO", 30, 0, 0, 0, 0, 10, 0, 100, 0, 4},
    {"TELE_AWAY", 10, 0, 0, 0, 20, 10, 0, 100, 0, 8},
    {"TELE_LEVEL", 10, 0, 0, 0, 20, 10, 48, 100, 0, 8},
    {"DARKNESS", 20, 0, 0, 0, 5, 0, 0, 100, 0, 1},
    {"TRAPS", 25, 0, 0, 0, 5, 0, 0, 100, 0, 2},
    {"FORGET", 20, 0, 0, 0, 5, 0, 39, 100, 0, 6},
    {"DRAIN_MANA", 25, 0, 0, 15, 0, 0, 15, 100, 0, 0},
    {"CURSE", 40, 0, 0, 0, 0, 0, 0, 100, 0, 4},
    {"MIND_BLAST", 45, 0, 0, 0, 0, 0, 39, 100, 0, 4},
    {"WOUND", 40, 0, 0, 0, 0, 0, 39, 100, 0, 4},
    {"HELLDARK", 50, 0, 0, 0, 0, 0, 51, 100, 0, 5},
    {"HOLY_SMITE", 50, 0, 0, 0, 0, 0, 52, 100, 0, 4},
    {"HUNGER", 25, 0, 0, 0, 0, 0, 39, 100, 0, 2},
    {"SCARE", 25, 0, 0, 0, 0, 0, 21, 100, 0, 1},
    {"BLIND", 30, 0, 0, 0, 0, 0, 49, 100, 0, 3},
    {"CONF", 30, 0, 0, 0, 0, 0, 50, 100, 0, 4},
    {"SLOW", 40, 0, 0, 0, 0, 0, 14, 100, 0, 5},
    {"HOLD", 35, 0, 0, 0, 0, 0, 14, 100, 0, 6},
    {"S_KIN", 0, 15, 0, 0, 0, 0, 0, 100, 0, 11},
    {"S_MONSTER", 0, 15, 0, 0, 0, 0, 0, 100, 0, 7},
    {"S_MONSTERS", 0, 15, 0, 0, 0, 0, 0, 100, 0, 11},
    {"S_BEETLE", 0, 15, 0, 0, 0, 0, 0, 100, 0, 7},
    {"S_ANT", 0, 15, 0, 0, 0, 0, 0, 100, 0, 9},
    {"S_SPIDER", 0, 15, 0, 0, 0, 0, 0, 100, 0, 9},
    {"S_HOUND", 0, 15, 0, 0, 0, 0, 0, 100, 0, 9},
    {"S_ANIMAL", 0, 15, 0, 0, 0, 0, 0, 100, 0, 12},
    {"S_THIEF", 0, 15, 0, 0, 0, 0, 0, 100, 0, 11},
    {"S_BERTBILLTOM", 0, 15, 0, 0, 0, 0, 0, 100, 0, 5},
    {"S_HI_DRAGON", 0, 15, 0, 0, 0, 0, 0, 100, 0, 20},
    {"S_UNDEAD", 0, 15, 0, 0, 0, 0, 0, 100, 0, 9},
    {"S_ORC", 0, 10, 0, 0, 0, 0, 0, 100, 0, 5},
    {"S_DRAGON", 0, 13, 0, 0, 0, 0, 0, 100, 0, 11},
    {"S_DEMON", 0, 16, 0, 0, 0, 0, 0, 100, 0, 7},
    {"S_HI_UNDEAD", 0, 17, 0, 0, 0, 0, 0, 100, 0, 16},
    {"S_ANGEL", 0, 18, 0, 0, 0, 0, 0, 100, 0, 8},
    {"S_HI_DEMON", 0, 18, 0, 0, 0, 0, 0, 100, 0, 12},
    {"S_WRAITH", 0, 18, 0, 0, 0, 0, 0, 100, 0, 16},
    {"S_UNIQUE", 0, 18, 0, 0, 0, 0, 0, 100, 0, 16},
};
// Every named spell once: 29 innate, 30 attack, 25 other, 20 summon.
static_assert(sizeof spell_rows / sizeof spell_rows[0] == 104);

// A spell number without a row keeps an all-zero entry, which cannot win the rated choice because
// a rating must exceed 0.
consteval std::array<monster_spell_rating_row, MONSTER_SPELL_COUNT> build_ratings() {
    std::array<monster_spell_rating_row, MONSTER_SPELL_COUNT> t{};
    for (const spell_row& r : spell_rows) {
        // The offset from MONSTER_SPELL_FIRST is the index for all three arrays. Divided by 32 it
        // also gives the flag word, and the remainder gives the bit.
        const int i = monster_spell_number(r.name) - MONSTER_SPELL_FIRST;
        // A throw reached during constant evaluation stops the build, so this message is met by
        // whoever edits the table and not by a player.
        if (t[static_cast<size_t>(i)].falloff != 0) throw "spell listed twice";
        t[static_cast<size_t>(i)] = {r.base, r.summon, r.hurt, r.mana, r.escape, r.range_weight, r.defence, r.falloff};
    }
    return t;
}
// Kept apart from the ratings because range is tested on its own, before any rating is worked out.
consteval std::array<uint8_t, MONSTER_SPELL_COUNT> build_ranges() {
    std::array<uint8_t, MONSTER_SPELL_COUNT> t{};
    for (const spell_row& r : spell_rows) t[static_cast<size_t>(monster_spell_number(r.name) - MONSTER_SPELL_FIRST)] = r.range;
    return t;
}
// Costs are compared with the mana at hand when choosing and subtracted when casting, both through
// this array.
consteval std::array<uint8_t, MONSTER_SPELL_COUNT> build_costs() {
    std::array<uint8_t, MONSTER_SPELL_COUNT> t{};
    for (const spell_row& r : spell_rows) t[static_cast<size_t>(monster_spell_number(r.name) - MONSTER_SPELL_FIRST)] = r.cost;
    return t;
}

// Gives the bit within its word but not which word: a spell at offset 35 yields bit 3, which is
// right only against the attack word. Combine and test these masks with spells of the same group.
#define SPELL_BIT(n) (uint32_t{1} << ((monster_spell_number(n) - MONSTER_SPELL_FIRST) % 32))
#define G_FLAG(n) monster_flag(monster_gen_flag_names, n)
#define B_FLAG(n) monster_flag(monster_behaviour_flag_names, n)

// UNIQUE is tested against gen_flags and the other four against behaviour_flags. The constants are
// plain integers, so mixing up the words would still compile.
constexpr uint32_t SMART = B_FLAG("SMART"), STUPID = B_FLAG("STUPID"), PLAYER_GHOST = B_FLAG("PLAYER_GHOST"),
                   POWERFUL = B_FLAG("POWERFUL"), UNIQUE = G_FLAG("UNIQUE");
// A mask for the innate word: what an archer may fire, and what a partly obstructed path takes
// away.
constexpr uint32_t MISSILES = SPELL_BIT("BOULDER") | SPELL_BIT("SHOT") | SPELL_BIT("ARROW") | SPELL_BIT("BOLT") |
                              SPELL_BIT("MISSL") | SPELL_BIT("PMISSL");
// BOLT_ACID .. BOLT_MANA.
constexpr uint32_t BOLTS = (SPELL_BIT("BOLT_MANA") << 1) - SPELL_BIT("BOLT_ACID");
// Innate bits 8..28.
constexpr uint32_t BREATHS = (SPELL_BIT("BRTH_MANA") << 1) - SPELL_BIT("BRTH_ACID");
// A mask for the other-spells word. These act on the caster itself, so they remain possible when
// no projection path to the player exists.
constexpr uint32_t OUT_OF_LINE_SPELLS =
    SPELL_BIT("ADD_MANA") | SPELL_BIT("HEAL") | SPELL_BIT("CURE") | SPELL_BIT("TELE_SELF_TO");
// Needs its own test because the table can express a greatest range but no least one; a lash is
// allowed at distance 2 or 3 and not when adjacent.
constexpr int SPELL_LASH = monster_spell_number("LASH");

// These gain rating while the monster's harass_count is above zero, and choosing one by rating
// uses up one count.
constexpr std::array<int, 11> harassing_spells = {
    monster_spell_number("SHRIEK"),  monster_spell_number("DARKNESS"),   monster_spell_number("TRAPS"),
    monster_spell_number("FORGET"),  monster_spell_number("DRAIN_MANA"), monster_spell_number("HUNGER"),
    monster_spell_number("SCARE"),   monster_spell_number("BLIND"),      monster_spell_number("CONF"),
    monster_spell_number("SLOW"),    monster_spell_number("HOLD"),
};
bool harassing(int spell) {
    return std::find(harassing_spells.begin(), harassing_spells.end(), spell) != harassing_spells.end();
}

// Does no bounds check, so the caller must already know that the race number is valid.
const monster_kind& race_of(const dungeon_monster& m) { return monster_kind_list[m.race]; }
// Pointer subtraction, so the argument must point into monster_list and not at a copy.
int index_of(const dungeon_monster* m) { return static_cast<int>(m - monster_list); }

// Resistance slots of player_record.resist_flags.
enum : int {
    // The position in this list is the index into resist_flags, so reordering it would silently
    // test the wrong resistance.
    R_ACID, R_ELEC, R_FIRE, R_COLD, R_POIS, R_FEAR, R_LIGHT, R_DARK, R_BLIND, R_CONF, R_SOUND, R_SHARD, R_NEXUS,
    R_NETHER, R_CHAOS, R_DISEN
};
// This and the next two helpers return 0 or 1, so that player_resists_projection can add them up
// as well as test them.
int res(int slot) { return player->resist_flags[static_cast<size_t>(slot)] ? 1 : 0; }
int imm(int element) { return player->immunity_flags[static_cast<size_t>(element)] ? 1 : 0; }
// Takes 0 to 4 for acid, electricity, fire, cold and poison, the order in which the counters are
// gathered here.
int opp(int element) {
    const int16_t counters[5] = {player->counter_res_acid, player->counter_res_elec, player->counter_res_fire,
                                 player->counter_res_cold, player->counter_res_pois};
    return counters[element] ? 1 : 0;
}

// Candidate words as an array for the per-spell loops.
struct spell_words {
    // Innate, attack, other and summon, in that order; the offset arithmetic in has and remove
    // depends on it.
    std::array<uint32_t, 4> w;
    bool empty() const { return !(w[0] | w[1] | w[2] | w[3]); }
    bool has(int spell) const {
        const int i = spell - MONSTER_SPELL_FIRST;
        return (w[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u;
    }
    void remove(int spell) {
        const int i = spell - MONSTER_SPELL_FIRST;
        w[static_cast<size_t>(i / 32)] &= ~(uint32_t{1} << (i % 32));
    }
    int pick(bool choose) const { return monster_pick_spell_from_flags(w[0], w[1], w[2], w[3], choose); }
};

// Grades from 0 to 3 the room for summoned monsters near the player. A grid counts when it is at
// distance 2 or less, is floor without a glyph, holds no monster and has line of sight to the
// player.
int open_space_around_player() {
    int count = 0;
    const int py = player->pos_y, px = player->pos_x;
    for (int y = py - 2; y <= py + 2; y++) {
        for (int x = px - 2; x <= px + 2; x++) {
            // The level test comes first because the later tests index the level with y and x.
            if (!grid_in_level(y, x) || grid_distance(py, px, y, x) >= 3) continue;
            if (cave_glyph(y, x) || !(grid_feature_flags(y, x) & TF_FLOOR)) continue;
            if (cave_monster_index[y][x] > 0 || !grids_have_los(py, px, y, x)) continue;
            count++;
        }
    }
    // Eleven or more free grids give 3, four to ten give 2, one to three give 1. With the usual
    // summon weight of 15 that adds 45, 30 or 15 to the rating.
    return count > 10 ? 3 : count > 3 ? 2 : count > 0 ? 1 : 0;
}

// The common start of the launchers: the target, moved for a senseless
// caster and jittered.
bool launch_target(int monster, int kind, dungeon_monster** out, int* ty, int* tx) {
    // An empty slot returns false with the outputs unset, so each launcher must return at once in
    // that case.
    dungeon_monster* m = monster_at_slot(monster);
    if (!m) return false;
    *ty = player->pos_y;
    *tx = player->pos_x;
    // Redirected before the jitter, so that the scatter is measured from the caster to the grid it
    // really aims at.
    if (m->status & monster_status.senseless) aim_at_nearby_monster(m->y, m->x, ty, tx);
    jitter_aim(kind, m->y, m->x, ty, tx);
    *out = m;
    return true;
}

}  // namespace

// The three arrays are declared for use elsewhere, so they are defined outside the unnamed
// namespace.
const std::array<monster_spell_rating_row, MONSTER_SPELL_COUNT> monster_spell_rating = build_ratings();
const std::array<uint8_t, MONSTER_SPELL_COUNT> monster_spell_range = build_ranges();
const std::array<uint8_t, MONSTER_SPELL_COUNT> monster_spell_mana_cost = build_costs();

// Returns 0 when there are no candidates, and also when there are several and choose is false. A
// lone candidate is returned whatever choose says, which lets callers skip the rating when nothing
// is left to decide.
int monster_pick_spell_from_flags(uint32_t innate, uint32_t attack, uint32_t other, uint32_t summon, bool choose) {
    const uint32_t words[4] = {innate, attack, other, summon};
    int list[MONSTER_SPELL_COUNT];
    int n = 0;
    for (int w = 0; w < 4; w++) {
        // Each pass clears the lowest set bit, so the loop runs once per spell present and the
        // list comes out in spell order.
        for (uint32_t bits = words[w]; bits; bits &= bits - 1) {
            // Bit 3 of the attack word, for example, becomes MONSTER_SPELL_FIRST + 35.
            list[n++] = MONSTER_SPELL_FIRST + 32 * w + __builtin_ctz(bits);
        }
    }
    if (n == 0) return 0;
    if (n == 1) return list[0];
    return choose ? list[random_below(n)] : 0;
}

// The percentage by which a spell's rating is cut for defences this monster has learned. Permanent
// protection is read from the monster's learned bits, but several cases also look at the player's
// present counters. The kinds are those of the defence column, a different numbering from the
// projection kinds in player_resists_projection.
int monster_spell_known_resist(int monster, int kind) {
    const dungeon_monster* m = monster_at_slot(monster);
    // A monster that has learned nothing stops here, so even the cases that look just at the
    // player, such as the realm, give 0 for it.
    if (!m || m->learned_defences == 0) return 0;
    const uint32_t d = m->learned_defences;
    const learned_defence_bits& b = learned_defence;
    auto has = [d](uint32_t bit) { return (d & bit) != 0; };
    const bool s75 = has(b.save_75), s100 = has(b.save_100);
    // For spells that inflict a status. Being already afflicted is worth 50, since repeating the
    // spell gains little; with save_75 as well that makes 80, still short of the 100 for full
    // protection.
    auto status_row = [&](bool blocks, int16_t counter) {
        if (blocks || s100) return 100;
        return (s75 ? 30 : 0) + (counter ? 50 : 0);
    };
    // imm / opp with res / opp or res alone, for the element parts.
    auto part = [&](uint32_t im, uint32_t op, uint32_t rs, int full, int both, int one) {
        if (has(im)) return full;
        if (has(op) && has(rs)) return both;
        if (has(op) || has(rs)) return one;
        return 0;
    };
    switch (kind) {
    // Shared by SLOW and HOLD. A paralysed player rates 80 whatever the saving throw, and a slowed
    // one 50, or 80 with save_75.
    case 14:
        if (has(b.free_action) || s100) return 100;
        if (player->counter_paralyzed) return 80;
        return (s75 ? 30 : 0) + (player->counter_slow ? 50 : 0);
    case 15: return has(b.no_mana) ? 100 : 0;
    case 16: case 17: case 18: case 19: {
        const int e = kind - 16;
        // Shifting the acid bit by 0 to 3 reaches the bits for electricity, fire and cold, so each
        // group of four must stay consecutive and in that order in learned_defence.
        const uint32_t im = b.im_acid << e, rs = b.res_acid << e, op = b.opp_acid << e;
        if (has(im)) return 100;
        if (has(op)) return has(rs) ? 70 : 40;
        return has(rs) ? 40 : 0;
    }
    // Poison has no immunity bit, so both resistances together stop at 80.
    case 20:
        if (has(b.opp_poison)) return has(b.res_poison) ? 80 : 55;
        return has(b.res_poison) ? 55 : 0;
    case 21: return status_row(has(b.res_fear), player->counter_afraid);
    case 22: return has(b.res_light) ? 30 : 0;
    case 23: return has(b.res_dark) ? 30 : 0;
    case 25: return has(b.res_confusion) ? 30 : 0;
    case 27: return has(b.res_shards) ? 30 : 0;
    case 28: return has(b.res_nexus) ? 30 : 0;
    case 29: return has(b.res_nether) ? 30 : 0;
    case 30: return has(b.res_chaos) ? 30 : 0;
    case 31: return has(b.res_disenchantment) ? 30 : 0;
    // Confusion resistance counts here only while neither saving throw is known; with one, the
    // whole value falls to at most 5.
    case 26:
        if (s75 || s100) return has(b.res_sound) ? 5 : 0;
        return (has(b.res_sound) ? 30 : 0) + (has(b.res_confusion) ? 10 : 0);
    case 39: return s100 ? 100 : s75 ? 30 : 0;
    case 41: return has(b.res_poison) || has(b.opp_poison) ? 10 : 0;
    // Cold gives at most 90, and sound and shards 5 each, so the sum cannot pass 100 and turn a
    // rating negative.
    case 42:
        return part(b.im_cold, b.opp_cold, b.res_cold, 90, 60, 30) + (has(b.res_sound) ? 5 : 0) +
               (has(b.res_shards) ? 5 : 0);
    // Fire and electricity are added at up to 50 each, so it takes both immunities to reach 100.
    case 43:
        return part(b.im_fire, b.opp_fire, b.res_fire, 50, 35, 20) + part(b.im_elec, b.opp_elec, b.res_elec, 50, 35, 20);
    case 44: return has(b.res_sound) ? 5 : 0;
    case 45:
        return part(b.im_elec, b.opp_elec, b.res_elec, 15, 10, 5) +
               (has(b.im_cold | b.opp_cold | b.res_cold) ? 5 : 0) + (has(b.im_acid | b.opp_acid | b.res_acid) ? 5 : 0) +
               (has(b.res_confusion) ? 10 : 0);
    case 46: return (has(b.res_confusion) ? 10 : 0) + (has(b.res_sound) ? 5 : 0);
    case 47: return has(b.res_confusion) ? 5 : 0;
    case 48:
        if (has(b.res_nexus)) return 100;
        return s100 ? 100 : s75 ? 30 : 0;
    case 49: return status_row(has(b.res_blind), player->counter_blind);
    case 50: return status_row(has(b.res_confusion), player->counter_confused);
    case 51: return (has(b.res_dark) ? 25 : 0) + (s100 ? 25 : s75 ? 15 : 0);
    // Depends on the player's realm alone, not on any particular learned bit.
    case 52: return player->realm == 2 ? 75 : player->realm == 4 ? 0 : 25;
    default: return 0;
    }
}

// Returns a spell number, or 0 for no spell. Candidates are first removed for path, mana, range
// and usefulness; then either a quick random pick or the best rating decides. Mana is not spent
// here but in monster_cast_spell.
int monster_choose_spell(int index, bool archer) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m || !monster_kind_list || m->race <= 0 || m->race >= size_limits.monster_races) return 0;
    const monster_kind& r = race_of(*m);
    spell_words f{{r.innate_spells, r.attack_spells, r.other_spells, r.summon_spells}};
    const int distance = m->distance;

    // The code tells three results apart: 0 leaves only the spells that need no line, 1 rules out
    // missiles and bolts, and 2 allows everything, archery included.
    const int path = projection_reaches(m->y, m->x, player->pos_y, player->pos_x, projection_flags.avoid_creatures);
    bool out_of_line = false;
    if (path == 0) {
        // Without a path, three turns in four end here; the fourth goes on with the few spells
        // that act on the caster.
        if (random_below(4) != 0) return 0;
        out_of_line = true;
    }
    if (player->realm == 2 && player->counter_divine_anger == 0 && r.default_char == 'A') return 0;
    // Archery skips the mana, range and rating steps altogether and takes a random missile.
    if (archer) {
        if (path != 2) return 0;
        return monster_pick_spell_from_flags(r.innate_spells & MISSILES, 0, 0, 0, true);
    }
    if (out_of_line) {
        f.w = {0, 0, r.other_spells & OUT_OF_LINE_SPELLS, 0};
    } else if (path == 1) {
        f.w[0] &= ~MISSILES;
        f.w[1] &= ~BOLTS;
    }
    if (f.empty()) return 0;

    int mana = m->mana;
    // A smart monster holds some mana back by judging costs against 40 to 100 percent of it: with
    // 30 mana and a roll of 0 it considers spells costing up to 12. The stored mana is unchanged.
    if (r.behaviour_flags & SMART) mana = mana * (random_below(7) + 4) / 10;
    for (int s = MONSTER_SPELL_FIRST; s <= MONSTER_SPELL_LAST; s++) {
        const size_t i = static_cast<size_t>(s - MONSTER_SPELL_FIRST);
        if (!f.has(s)) continue;
        if (monster_spell_mana_cost[i] > mana) f.remove(s);
        else if (s == SPELL_LASH && distance != 2 && distance != 3) f.remove(s);
        else if (monster_spell_range[i] && monster_spell_range[i] < distance && monster_spell_rating[i].falloff == 0)
            f.remove(s);
    }
    if (f.empty()) return 0;
    // Placed after the mana and range tests but before the usefulness ones, so a stupid monster
    // may heal while unhurt yet cannot pick a spell it lacks the mana for.
    if (r.behaviour_flags & STUPID) return f.pick(true);

    // From here on spells that would be wasted now are removed, such as restoring mana when full
    // or hasting when already hasted.
    if (m->mana >= r.mana) f.remove(monster_spell_number("ADD_MANA"));
    if (m->mana < r.spell_power / 4 || m->hit_points >= m->max_hit_points) f.remove(monster_spell_number("HEAL"));
    if (m->haste) f.remove(monster_spell_number("HASTE"));
    if (!m->stun && !m->fear && !m->slow && !(m->status & monster_status.black_breath))
        f.remove(monster_spell_number("CURE"));
    // Kept out of line at any distance, or in line beyond the preferred range, but in both cases
    // only while mode is 5 or less.
    if ((!out_of_line && distance <= m->preferred_range) || m->mode > 5) f.remove(monster_spell_number("TELE_SELF_TO"));
    if (distance == 1) f.remove(monster_spell_number("TELE_TO"));
    // The breaths all lie in the innate word, so clearing them there is enough.
    if (grid_feature_flags(player->pos_y, player->pos_x) & TF_WALL) f.w[0] &= ~BREATHS;
    if (f.empty()) return 0;

    const bool smart = (r.behaviour_flags & SMART) != 0;
    // Smart monsters pick at random one time in ten, others one in five. A single remaining
    // candidate is also returned here, which saves the rating work.
    const int first = f.pick(smart ? random_below(10) == 0 : random_below(5) == 0);
    if (first) return first;

    const int maxhp = m->max_hit_points;
    // With 80 maximum hit points, fewer than 10 left gives 3, fewer than 20 gives 2 and fewer than
    // 40 gives 1. HEAL, with base 10 and weight 20, thus climbs from 10 to 70.
    const int hurt = m->hit_points < maxhp / 8 ? 3 : m->hit_points < maxhp / 4 ? 2 : m->hit_points < maxhp / 2 ? 1 : 0;
    const int low_mana = m->mana < r.mana / 4 ? 2 : m->mana < r.mana / 2 ? 1 : 0;
    // Being below half health alone adds no wish to escape; that begins below a quarter. Fear adds
    // one more step, for a top value of 3.
    const int escape = std::max(hurt - 1, 0) + (m->mode == monster_mode.afraid ? 1 : 0);
    int range = distance < m->preferred_range ? 1 : 0;
    // A mode above the distance adds half the gap, rounded up: mode 7 at distance 2 adds 3. The
    // cap below keeps the range weight from swamping the base ratings.
    if (m->mode > distance) range += (m->mode - distance + 1) / 2;
    range = std::min(range, 3);
    int space = -1;  // counted only when a summon is rated

    // Must come before the loop, because monster_spell_known_resist reads the learned bits from
    // the monster. They are merged into the monster and stay there after this turn.
    if (option_on(option_id::birth_smart_cheat) || (r.behaviour_flags & PLAYER_GHOST))
        m->learned_defences |= player_defence_bits();

    int best = 0, choice = 0;
    for (int s = MONSTER_SPELL_FIRST; s <= MONSTER_SPELL_LAST; s++) {
        if (!f.has(s)) continue;
        const size_t i = static_cast<size_t>(s - MONSTER_SPELL_FIRST);
        const monster_spell_rating_row& row = monster_spell_rating[i];
        int rating = row.base;
        // The test on i keeps the shift within 32 bits and limits it to the innate word. Up to
        // 2000 maximum hit points nothing changes; with 1000 left of 4000, a base of 65 becomes 65
        // * 2000 / 4000 = 32.
        if (i < 32 && ((BREATHS >> i) & 1u))
            rating = rating * std::max<int>(m->hit_points, 2000) / std::max<int>(m->max_hit_points, 2000);
        if (row.summon_weight) {
            // Counted at most once per call, since the scan checks line of sight for many grids
            // and gives the same answer for every summon.
            if (space < 0) space = open_space_around_player();
            rating += row.summon_weight * space;
        }
        rating += row.hurt_weight * hurt + row.mana_weight * low_mana + row.escape_weight * escape +
                  row.range_weight * range;
        // A known defence of 100 brings the rating to 0, which can no longer be chosen.
        if (row.defence_kind) rating = rating * (100 - monster_spell_known_resist(index, row.defence_kind)) / 100;
        if (monster_spell_range[i] && monster_spell_range[i] < distance) {
            // One cut per grid beyond the range, rounding down each time: a rating of 65 with
            // range 6 and falloff 90 at distance 8 goes to 58 and then 52.
            for (int d = monster_spell_range[i]; d < distance && rating > 0; d++) rating = rating * row.falloff / 100;
        }
        // Adds two thirds, so a rating of 30 becomes 50.
        if (m->harass_count && harassing(s)) rating += 2 * rating / 3;
        // The random factor is 80 to 120 percent for a smart monster and 60 to 140 for others, so
        // a smart one strays less from the best spell.
        rating = smart ? rating * (random_below(9) + 16) / 20 : rating * (random_below(17) + 12) / 20;
        // The comparison is strict, so a tie keeps the earlier spell, and if every rating is 0 the
        // result is no spell.
        if (rating > best) {
            best = rating;
            choice = s;
        }
    }
    if (player->wizard_mode) message_printf("Spell rating: %i.", best);
    // Spent only when the rating made the choice; the quick pick above returns before reaching
    // this.
    if (choice && harassing(choice) && m->harass_count) m->harass_count--;
    return choice;
}

// False means the arguments were rejected and nothing happened. A summons that fails still returns
// true, since the mana is gone by then.
bool monster_cast_spell(dungeon_monster* m, int spell) {
    if (!m || spell < MONSTER_SPELL_FIRST || spell > MONSTER_SPELL_LAST) return false;
    const size_t si = static_cast<size_t>(spell - MONSTER_SPELL_FIRST);
    monster_spell_cast c;
    c.spell = spell;
    c.index = index_of(m);
    c.m = m;
    const int race = m->race;
    const monster_kind& r = monster_kind_list[race];
    c.race = &r;
    c.blind = player->counter_blind != 0;
    // Settled before the spell runs, so what the player learns depends on seeing the caster at the
    // start, not on where it ends up.
    c.seen = !c.blind && m->visibility != 0;

    // Takes no more than the monster has, because a plain subtraction could wrap round in the
    // 8-bit field.
    m->mana = static_cast<uint8_t>(m->mana - std::min<int>(monster_spell_mana_cost[si], m->mana));
    // Level and power are raised to at least 1 for the catalogue; the tests in this function use
    // the race's own level.
    c.rlev = std::max<int>(r.level, 1);
    c.spower = std::max<int>(r.spell_power, 1);

    // The names are built before casting because the spell may move or remove the caster.
    format_monster_name(c.name, sizeof c.name, *m, monster_name_mode.indefinite_unseen | monster_name_mode.hallucination);
    format_monster_name(c.possessive, sizeof c.possessive, *m,
                        monster_name_mode.possessive | monster_name_mode.pronoun_seen);
    format_monster_name(c.seen_name, sizeof c.seen_name, *m,
                        monster_name_mode.assume_seen | monster_name_mode.indefinite_article);

    // A 'Q' summons around the player and two levels above its own; others summon around
    // themselves, one level below and not under 0.
    if (r.default_char == 'Q') {
        c.summon_y = player->pos_y;
        c.summon_x = player->pos_x;
        c.summon_level = r.level + 2;
    } else {
        c.summon_y = m->y;
        c.summon_x = m->x;
        c.summon_level = std::max(r.level - 1, 0);
    }

    // A visible disguised caster is revealed first. Its name is then built again, as the one above
    // was made while the disguise still held.
    if (m->visibility && (m->status & monster_status.disguised)) {
        m->status = static_cast<uint16_t>(m->status & ~monster_status.disguised);
        char shown[SPELL_NAME_SIZE];
        format_monster_name(shown, sizeof shown, *m, monster_name_mode.indefinite_article);
        message_printf("%^s appears.", shown);
        format_monster_name(c.name, sizeof c.name, *m, monster_name_mode.hallucination);
        // A monster already tracked on the health bar is not displaced.
        if (player->health_bar_monster <= 0) {
            player->health_bar_monster = static_cast<int16_t>(c.index);
            player->pending_redraw |= pending_redraw.health;
        }
    }

    if (player->counter_anti_summon && monster_spell_rating[si].summon_weight &&
        random_below(r.level * 3 / 2) + 1 < player->power) {
        if (c.seen) message_printf("%^s attempts to summon, but fails!", c.name);
        return true;
    }

    // Done before the effect, so that a repeated action is broken off whether or not the spell
    // hits.
    interrupt_player(1);
    cast_catalogue_spell(c);

    // The caster may be gone (a trap where it landed): its own fields only
    // while its slot still holds it.
    dungeon_monster* now = monster_at_slot(c.index);
    // Both the pointer and the race are compared, since the slot may be empty or reused by another
    // monster after the spell.
    const bool still_here = now == m && now->race == race;
    if (still_here) {
        // Learning follows the cast, so what this spell reveals can influence the next choice but
        // not this one.
        if (monster_spell_rating[si].defence_kind) monster_learn_defense(c.index, monster_spell_rating[si].defence_kind);
        m->mode = 0;
    }
    if (monster_memory_list && race > 0 && race < size_limits.monster_races) {
        monster_memory& mem = monster_memory_list[race];
        // Uses the race captured at the start, so the memory is updated even if the caster is
        // gone.
        if (c.seen) {
            const int i = spell - MONSTER_SPELL_FIRST;
            uint32_t* words[4] = {&mem.known_innate_spells, &mem.known_attack_spells, &mem.known_other_spells,
                                  &mem.known_summon_spells};
            *words[i / 32] |= uint32_t{1} << (i % 32);
            // Stops at 255 instead of wrapping back to 0.
            if (mem.spells_seen < 255) mem.spells_seen++;
            mem.known_behaviour_flags |= r.behaviour_flags & (B_FLAG("ARCHER") | B_FLAG("MORGUL_MAGIC") | B_FLAG("UDUN_MAGIC"));
            if (player->wizard_mode && still_here) message_printf("%^s has %i mana remaining.", c.name, m->mana);
        }
        // Lies outside the test for being seen, so a death caused by an unseen caster is counted
        // too.
        if (player->dead && mem.deaths < 32767) mem.deaths++;
    }
    return true;
}

// Launchers.

void monster_cast_bolt(int monster, int kind, int damage) {
    // A bolt stops at the first creature in its way, which is why the choice drops bolts on an
    // obstructed path. It leaves grids and objects alone and has radius 0.
    dungeon_monster* m;
    int ty, tx;
    if (!launch_target(monster, kind, &m, &ty, &tx)) return;
    const projection_flag_bits& p = projection_flags;
    cast_projection(monster, 0, m->y, m->x, ty, tx, damage, kind,
                    p.stop_at_creature | p.pass_target | p.affect_monsters | p.affect_player, 0, 0);
}

// Unlike a bolt, a beam carries no stop at creatures and also affects grids and objects. Its range
// travels in the argument that the ball uses for its radius.
void monster_fire_beam(int monster, int kind, int damage, int range) {
    dungeon_monster* m;
    int ty, tx;
    if (!launch_target(monster, kind, &m, &ty, &tx)) return;
    const projection_flag_bits& p = projection_flags;
    cast_projection(monster, range, m->y, m->x, ty, tx, damage, kind,
                    p.beam | p.pass_target | p.affect_grids | p.affect_objects | p.affect_monsters | p.affect_player, 0,
                    0);
}

// Without pass_target, so the blast centres on the aimed grid at the latest; jump adds
// jump_to_target to the flags.
void monster_launch_ball(int monster, int kind, int damage, int radius, bool jump) {
    dungeon_monster* m;
    int ty, tx;
    if (!launch_target(monster, kind, &m, &ty, &tx)) return;
    const projection_flag_bits& p = projection_flags;
    uint32_t flags = p.explode | p.affect_grids | p.affect_objects | p.affect_monsters | p.affect_player;
    if (jump) flags |= p.jump_to_target;
    cast_projection(monster, radius, m->y, m->x, ty, tx, damage, kind, flags, 0, 0);
}

// Narrower arcs get a larger source diameter: 30 degrees gives 60 * 20 / 30 = 40, or 80 for a
// powerful monster. From 60 degrees up (120 if powerful) it is 20. At 6 degrees or less it depends
// on the radius alone, which also keeps 0 degrees away from the division.
int breath_source_diameter(int radius, int degrees, bool powerful) {
    const int k = powerful ? 120 : 60;
    if (radius == 0) radius = 20;
    if (degrees >= k) return 20;
    if (degrees <= 6) return radius * 10;
    return k * 20 / degrees;
}

void monster_breathe(int monster, int kind, bool protect, int damage, int radius, int degrees) {
    dungeon_monster* m;
    int ty, tx;
    if (!launch_target(monster, kind, &m, &ty, &tx)) return;
    const projection_flag_bits& p = projection_flags;
    // The default is repeated here because breath_source_diameter changes only its own copy, while
    // the projection needs the real radius too.
    if (radius == 0) radius = 20;
    const int diameter = breath_source_diameter(radius, degrees, (race_of(*m).behaviour_flags & POWERFUL) != 0);
    // Set ahead of the projection because it is passed through a global and not as an argument.
    if (protect) projection_immune_race = m->race;
    cast_projection(monster, radius, m->y, m->x, ty, tx, damage, kind,
                    p.arc | p.explode | p.pass_target | p.affect_grids | p.affect_objects | p.affect_monsters |
                        p.affect_player,
                    degrees, diameter);
}

// Scatters the aim more with distance and less when the target grid is seen or glowing. The first
// four grids are free: at distance 12 on a dark grid, 8 * 2 / 16 allows one grid either way.
void jitter_aim(int kind, int sy, int sx, int* ty, int* tx) {
    const int d = std::max(grid_distance(sy, sx, *ty, *tx) - 4, 0);
    int f = 2;
    // The bounds test must come first, as the target may lie off the level and would index
    // cave_info out of range.
    if (grid_in_level(*ty, *tx) && (cave_info[*ty][*tx] & (cave_flags.seen | cave_flags.glowing))) f = 0;
    // Projection kinds 1 to 5 scatter even towards a lit target.
    if (kind >= 1 && kind <= 5) f++;
    if (f <= 0) return;
    const int j = divide_random_round(d * f, 16);
    if (j <= 0) return;
    // Kept on the level: a projection aimed off it has nowhere to go.
    *ty = std::clamp(*ty + random_below(2 * j + 1) - j, 0, std::max(level_rows() - 1, 0));
    *tx = std::clamp(*tx + random_below(2 * j + 1) - j, 0, std::max(level_columns() - 1, 0));
}

// Draws around the mean and redraws until the value falls inside a window, so extreme rolls do not
// occur. A mean of 120 with divisor 6 has a spread of 20 and stays within 80 to 160; for large
// means the window is capped at 100 either way.
int spell_damage_spread(int mean, int divisor) {
    divisor = std::max(divisor, 4);
    const int window = std::min(2 * mean / divisor, 100);
    // The number of tries is bounded so that the loop must end; the mean itself is the fallback.
    for (int tries = 0; tries < 100; tries++) {
        const int v = random_normal(mean, divide_random_round(mean, divisor));
        if (v >= mean - window && v <= mean + window) return v;
    }
    return mean;
}

// Returns the damage gained from nearby light, or 0 when the attempt fails. text is emptied first,
// so a caller can print it after any result.
int drain_area_light_for_spell(dungeon_monster* m, char* text, int text_size, int, int power) {
    if (text && text_size > 0) text[0] = '\0';
    if (!m || !grid_in_level(m->y, m->x)) return 0;
    if (!(cave_info[m->y][m->x] & cave_flags.in_line_of_fire)) return 0;
    // The first call supplies the amount that decides success; the second, reached only then,
    // passes the text buffer and a radius based on power.
    const int n = drain_area_light(0, m->y, m->x, 6, nullptr, 0, false);
    // The threshold is 40 to 60, so less than 40 always fails and 60 or more always succeeds.
    if (n < random_below(21) + 40) return 0;
    drain_area_light(0, m->y, m->x, std::min(power / 20 + 3, 6), text, text_size, true);
    // With power 60 and an amount of 50 this is 150. The cap of four and a half times power, here
    // 270, is reached at an amount of 90.
    return std::min(power * n / 20, 9 * power / 2);
}

// A yes or no from the player's real defences, used for the recall marks. It takes projection
// kinds, so 14 or 25 mean something else here than in monster_spell_known_resist.
bool player_resists_projection(int kind) {
    switch (kind) {
    case 8: return res(R_ACID) || opp(0) || imm(0);
    case 9: return res(R_ELEC) || opp(1) || imm(1);
    case 10: return res(R_FIRE) || opp(2) || imm(2);
    case 11:
    case 15: return res(R_COLD) || opp(3) || imm(3);
    case 12: return res(R_POIS) || opp(4);
    // One immunity counts 2 and is enough alone; otherwise two of the resistances or temporary
    // oppositions are needed.
    case 13: return res(R_ELEC) + res(R_FIRE) + opp(1) + opp(2) + 2 * imm(1) + 2 * imm(2) > 1;
    case 14: return res(R_FIRE) + res(R_DARK) + opp(2) + 2 * imm(2) > 1;
    case 21: return res(R_LIGHT) || player->counter_res_ethereal;
    case 24: return res(R_DARK) || player->counter_res_ethereal;
    case 25:
        // Many small protections are weighed against a threshold of 5: dark resistance with the
        // ethereal counter gives 3 + 2 and just passes.
        return (res(R_DARK) ? 3 : 0) + (player->counter_res_ethereal ? 2 : 0) + res(R_COLD) + res(R_NETHER) +
                   res(R_CONF) + (player->life_held ? 1 : 0) + (player->has_free_action ? 1 : 0) + res(R_FEAR) >=
               5;
    case 26: return res(R_CONF);
    case 27: return res(R_SOUND);
    case 28: return res(R_SHARD);
    case 40: return res(R_NEXUS);
    case 41: return res(R_NETHER);
    case 42: return res(R_CHAOS);
    case 43: return res(R_DISEN);
    default: return false;
    }
}

// Compares the monster's present hit points with the player's: at 100 hit points, a breath is
// marked '!' from 201 unresisted, or from 601 resisted.
char breath_mark(const dungeon_monster& m, int kind) {
    const int times = player_resists_projection(kind) ? 6 : 2;
    return m.hit_points > times * player->hp_now ? '!' : '.';
}

// Both the level and the spell power must reach their limits. With power 40 and 200 hit points
// those are 10 and 20 unresisted, 20 and 40 resisted.
char spell_mark(const dungeon_monster& m, int kind) {
    const monster_kind& r = race_of(m);
    const bool resists = player_resists_projection(kind);
    const int power_part = resists ? player->power / 2 : player->power / 4;
    const int hp_part = resists ? player->hp_now / 5 : player->hp_now / 10;
    return r.level >= power_part && r.spell_power >= hp_part ? '!' : '.';
}

// Auras.

void aura_of_race(int race, int* kind, int* damage, int* radius) {
    // An invalid race leaves all three at 0, which callers receive as no aura.
    int k = 0, dam = 0, rad = 0;
    if (monster_kind_list && race > 0 && race < size_limits.monster_races) {
        const monster_kind& r = monster_kind_list[race];
        const int level = r.level;
        // Level 30 gives 6 plus 0 to 4 plus 2, so 8 to 12. A third of the level is never below a
        // fifth, which keeps the random range at 1 or more.
        dam = level / 5 + random_below(level / 3 - level / 5 + 1) + 2;
        rad = 2;
        if (r.default_char == 'm') {
            k = 59;
            // Replaces the general roll with a stronger one: level 30 now gives 17 to 32.
            dam = level / 2 + random_below(level - level / 2 + 1) + 2;
        } else {
            struct pair {
                uint32_t breath;
                uint8_t colour_a, colour_b;
                int kind;
            };
            // The breath alone is not enough; the race's colour must match one of the two listed
            // as well. The first match wins, so the order matters for a race with several breaths.
            static constexpr pair pairs[7] = {
                {SPELL_BIT("BRTH_POIS"), 5, 5, 12},    {SPELL_BIT("BRTH_ELEC"), 6, 6, 9},
                {SPELL_BIT("BRTH_ACID"), 2, 8, 8},     {SPELL_BIT("BRTH_FIRE"), 4, 12, 10},
                {SPELL_BIT("BRTH_COLD"), 1, 9, 11},    {SPELL_BIT("BRTH_SOUND"), 11, 11, 27},
                {SPELL_BIT("BRTH_CONFU"), 15, 15, 26},
            };
            for (const pair& p : pairs) {
                if ((r.innate_spells & p.breath) && (r.default_attr == p.colour_a || r.default_attr == p.colour_b)) {
                    k = p.kind;
                    break;
                }
            }
            if (!k && r.default_char && std::string_view("WjaS").find(static_cast<char>(r.default_char)) !=
                                            std::string_view::npos)
                k = 23;
        }
        // Doubled after the roll, so a unique's damage is always even.
        if (r.gen_flags & UNIQUE) {
            rad = 3;
            dam *= 2;
        }
        // Damage and radius were filled in before the kind was known, so they are cleared when no
        // kind applied.
        if (!k) dam = rad = 0;
    }
    // Each output may be null, for a caller that wants just some of the values.
    if (kind) *kind = k;
    if (damage) *damage = dam;
    if (radius) *radius = rad;
}

// Centred on the monster's own grid as both source and target. It affects grids and the player but
// not monsters, so companions are spared.
void project_monster_aura(int monster, int kind, int damage, int radius) {
    const dungeon_monster* m = monster_at_slot(monster);
    // Kind 0 from aura_of_race ends here, so its result can be passed on unchecked.
    if (!m || kind <= 0) return;
    const projection_flag_bits& p = projection_flags;
    uint32_t flags = p.explode | p.affect_grids | p.affect_player;
    if (kind == 23) flags |= p.hidden;
    cast_projection(monster, radius, m->y, m->x, m->y, m->x, damage, kind, flags, 0, 20);
}
