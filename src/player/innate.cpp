/*
 * Derives flag words and numeric bonuses from the player record on request, storing nothing there
 * except the shape's combat bonuses when the caller asks for them. Flags are OR-ed together from
 * race, timed states, unarmed skill and the shape's table row. Numbers start from the race, gain
 * steps for oath, realm and skill, and end with the shape's column. The shape tables share one row
 * index, so their rows must stay in the same order.
 */
#include "player/innate.h"

#include <array>

#include "state/object_record.h"
#include "state/player_record.h"
#include "state/races.h"
#include "player/skills.h"

namespace {

// An empty slot has k_idx 0, so whatever tval it still carries is not consulted.
bool holds_melee_weapon(int slot) {
    const object_entry& o = inventory[slot];
    return o.k_idx != 0 && tval_is_weapon(o.tval);
}

bool has_oath(uint8_t bits) { return (player->oath & bits) != 0; }

// A race number outside the table reads as race 0, so the index stays in bounds.
const race_record& current_race() { return race_table[player->race < RACE_COUNT ? player->race : 0]; }

struct shape_entry {
    uint32_t f1, f2, f3;
    int armour;
    // Doubled when it is added to ability_melee, so 10 here is worth 20 there.
    int to_hit;
    // When set, to_hit counts only while fighting_unarmed() holds. The rows with a negative to_hit
    // leave it clear, so their penalty applies with or without a weapon.
    bool to_hit_unarmed_only;
    int deadliness;
};

// Indexed by player_shape; 0 and 10 have no effects.
constexpr std::array<shape_entry, 12> shape_table() {
    const uint32_t ent2 = object_flags2.RES_COLD | object_flags2.RES_POIS | object_flags2.RES_FEAR;
    return {{
        {0, 0, 0, 0, 0, false, 0},
        {0, 0, object_flags3.SLOW_DIGEST, 5, 0, false, 0},
        {0, 0, 0, 5, 10, true, 0},
        {0, 0, 0, -5, -15, false, -25},
        {0, 0, object_flags3.TELEPATHY, 0, 0, false, 0},
        {0, 0, 0, 0, 0, false, 0},
        {0, object_flags2.RES_FEAR, 0, 5, 20, true, 0},
        {0, 0, 0, 10, 10, true, 0},
        {0, ent2, object_flags3.SEE_INVIS | object_flags3.FREE_ACT, 0, 10, true, 0},
        {0, 0, 0, 10, 10, true, 0},
        {0, 0, 0, 0, 0, false, 0},
        {0, object_flags2.RES_BLIND, object_flags3.FEATHER, 0, -15, false, -15},
    }};
}

// Columns of the shape modifiers.
enum modifier_column : uint8_t { M_STR, M_INT, M_WIS, M_DEX, M_CON, M_CHR, M_STEALTH, M_AWARE, M_INFRA, M_TUNNEL, M_SPEED, M_COLUMNS };

// Rows follow the order of shape_table and columns follow modifier_column. The mouse row, for
// example, takes 2 from strength and gives 10 to stealth.
constexpr std::array<std::array<int8_t, M_COLUMNS>, 12> shape_modifiers = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},      // Goat
    {2, -1, 0, 0, 2, -3, 0, 0, 1, 0, 0},    // Bear
    {-2, -7, 0, 0, -1, -5, 10, 3, 2, 0, 0}, // Mouse
    {0, -2, 0, 0, 2, -2, 0, 0, 3, 0, 0},    // Hound
    {0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 6},      // Cheetah
    {3, -1, -1, 0, 0, -4, 0, 0, 2, 0, 1},   // Lion
    {3, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0},      // Dragon
    {4, 0, 1, -5, 4, 0, 0, 0, 0, 8, 0},     // Ent
    {3, -2, 0, -2, 1, 0, 0, 0, 2, 0, 0},    // Troll
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-1, -2, -2, 0, 0, -2, 0, 0, 6, 0, 5},  // Bat
}};
// The device penalty is device / divisor; 0 means none.
constexpr std::array<uint8_t, 12> shape_device_divisor = {0, 20, 20, 15, 20, 20, 20, 20, 0, 40, 0, 15};

// An unknown shape falls back to row 0, which changes nothing in any of the three tables.
int shape_index() { return player->shape < 12 ? player->shape : 0; }

// Compares the whole value, so a kind with several bits set matches no column. The -1 also covers
// kinds that have no shape modifier, such as SHOTS.
int column_of(uint32_t kind) {
    const object_pval_flag_bits& p = object_pval_flags;
    if (kind == p.STR) return M_STR;
    if (kind == p.INT) return M_INT;
    if (kind == p.WIS) return M_WIS;
    if (kind == p.DEX) return M_DEX;
    if (kind == p.CON) return M_CON;
    if (kind == p.CHR) return M_CHR;
    if (kind == p.STEALTH) return M_STEALTH;
    if (kind == p.AWARENESS) return M_AWARE;
    if (kind == p.INFRA) return M_INFRA;
    if (kind == p.TUNNEL) return M_TUNNEL;
    if (kind == p.SPEED) return M_SPEED;
    return -1;
}

bool spellcaster_oath() {
    return has_oath(oath_flags.sorcery | oath_flags.faith | oath_flags.fellowship | oath_flags.black_mystery);
}

}  // namespace

bool fighting_unarmed() {
    return !holds_melee_weapon(inventory_slot.weapon) && !holds_melee_weapon(inventory_slot.arm);
}

void shape_flags_and_bonuses(uint32_t* f1, uint32_t* f2, uint32_t* f3, bool with_shape, bool apply_bonuses) {
    const race_record& race = current_race();
    // The race's words are the base. The steps below only OR bits in, so no source here can cancel
    // another.
    uint32_t w1 = race.flags[0], w2 = race.flags[1], w3 = race.flags[2];

    if (player->melee_specials & melee_specials.holy_fury) w1 |= object_flags1.SLAY_EVIL;
    if (player->counter_acid_brand) w1 |= object_flags1.BRAND_ACID;
    if (player->counter_elec_brand) w1 |= object_flags1.BRAND_ELEC;
    if (player->counter_fire_brand) w1 |= object_flags1.BRAND_FIRE;
    if (player->counter_cold_brand) w1 |= object_flags1.BRAND_COLD;
    if (player->counter_pois_brand) w1 |= object_flags1.BRAND_POIS;

    const object_entry& weapon = inventory[inventory_slot.weapon];
    // An empty slot is passed as 0 instead of its leftover tval.
    const int style = melee_skill_for_weapon(weapon.k_idx ? weapon.tval : 0);
    if (style == SKILL_WRESTLING || style == SKILL_KARATE) {
        const int s = skill_blend(style, 0, 100);
        // The steps are cumulative and strict: a blended skill of 92 gives FREE_ACT and RES_SOUND
        // but not RES_CONFU.
        if (s > 85) w3 |= object_flags3.FREE_ACT;
        if (s > 91) w2 |= object_flags2.RES_SOUND;
        if (s > 97) w2 |= object_flags2.RES_CONFU;
    }

    if (player->counter_protection) {
        w1 |= object_flags1.SUST_INT;
        w2 |= object_flags2.RES_DISEN;
    }
    if (player->counter_holy_aura) w3 |= object_flags3.HOLD_LIFE;
    // Berserk counts only above 50, the same split that bonus_pass makes at 51.
    if (player->counter_bold || player->counter_berserk > 50) w2 |= object_flags2.RES_FEAR;
    if (player->counter_invisible) w3 |= object_flags3.SEE_INVIS;
    if (player->counter_telepathy) w3 |= object_flags3.TELEPATHY;

    if (with_shape) {
        static constexpr std::array<shape_entry, 12> shapes = shape_table();
        const shape_entry& e = shapes[shape_index()];
        w1 |= e.f1;
        w2 |= e.f2;
        w3 |= e.f3;
        // These sums go on top of what the record already holds. The caller must have reset the
        // fields and must ask once per recalculation, or the shape counts twice.
        if (apply_bonuses) {
            // Row 2, for instance, adds 20 to ability_melee for an unarmed character and nothing
            // for one holding a melee weapon.
            const int to_hit = (!e.to_hit_unarmed_only || fighting_unarmed()) ? e.to_hit : 0;
            player->armour_bonus = static_cast<int16_t>(player->armour_bonus + e.armour);
            player->known_armour_bonus = static_cast<int16_t>(player->known_armour_bonus + e.armour);
            player->ability_melee = static_cast<int16_t>(player->ability_melee + 2 * to_hit);
            player->deadliness_bonus = static_cast<int16_t>(player->deadliness_bonus + e.deadliness);
            player->known_deadliness_bonus = static_cast<int16_t>(player->known_deadliness_bonus + e.deadliness);
        }
    }
    *f1 = w1;
    *f2 = w2;
    *f3 = w3;
}

// The words are zeroed first, so a shape without a case names no flags. bonus_pass applies them
// with value 0 after the equipment, which is why an Ent loses fire resistance and immunity even
// when a worn item grants them.
void shape_intrinsic_flags(uint32_t* f1, uint32_t* f2, uint32_t* f3, bool with_shape) {
    *f1 = *f2 = *f3 = 0;
    if (!with_shape) return;
    switch (player->shape) {
    case SHAPE_ENT:
        *f2 = object_flags2.IM_FIRE | object_flags2.RES_FIRE;
        *f3 = object_flags3.FEATHER;
        break;
    case SHAPE_TROLL: *f3 = object_flags3.FEATHER; break;
    case SHAPE_MOUSE: *f3 = object_flags3.AGGRAVATE; break;
    default: break;
    }
}

int launcher_skill_bonus(uint32_t kind, int level) {
    // bonus_pass sets this from the launcher before it asks for SHOTS or MIGHT. Asked earlier, the
    // function would see the 0 left by the reset.
    const int ammo = player->launcher_ammo_tval;
    const bool shots = kind == object_pval_flags.SHOTS;
    const bool might = kind == object_pval_flags.MIGHT;
    if (!shots && !might) return 0;
    const bool sling = ammo == tval.shot, bow = ammo == tval.arrow, crossbow = ammo == tval.bolt;
    // Tested before the iron oath, so a character with both kinds of bits gets this shorter list.
    if (spellcaster_oath()) {
        if (shots && sling) return level > 74;
        if (shots && bow) return level > 84;
        return 0;
    }
    if (has_oath(oath_flags.iron)) {
        // Each comparison that holds adds 1: a sling at level 95 passes 39 and 90 but not 99,
        // which gives 2.
        if (shots && sling) return (level > 39) + (level >= 90) + (level > 99);
        if (shots && bow) return (level > 49) + (level >= 80) + (level > 99);
        if (might && sling) return level > 59;
        if (might && crossbow) return (level > 59) + (level > 99);
        return 0;
    }
    if (shots && sling) return (level > 59) + (level > 99);
    if (shots && bow) return (level > 64) + (level > 99);
    if (might && sling) return level > 89;
    if (might && crossbow) return level > 94;
    return 0;
}

// Kinds without a branch, such as SPEED, start at 0 and can gain only the shape's part.
int player_innate_bonus(uint32_t kind, bool with_shape) {
    const object_pval_flag_bits& p = object_pval_flags;
    const race_record& race = current_race();
    const int power = player->power;
    const int realm = player->realm;
    int v = 0;
    if (kind == p.STR) {
        v = race.stat_adj[STAT_STR];
        // Integer division makes this a stepped bonus: power 59 gives 2 and power 60 gives 3.
        if (has_oath(oath_flags.iron)) v += power / 60 + 2;
        const int wrestling = skill_blend(SKILL_WRESTLING, 0, 100);
        // Wrestling adds up to 2 and Karate up to 1 more, so blended levels of 80 and 60 add 3 to
        // strength.
        v += (wrestling >= 40) + (wrestling >= 75);
        v += skill_blend(SKILL_KARATE, 0, 100) >= 60;
    } else if (kind == p.INT) {
        v = race.stat_adj[STAT_INT];
        if (realm == 1 || realm == 4) v += 2;
        if (has_oath(oath_flags.sorcery | oath_flags.black_mystery)) v += 2;
    } else if (kind == p.WIS) {
        v = race.stat_adj[STAT_WIS];
        if (realm == 2 || realm == 3) v += 2;
        if (has_oath(oath_flags.faith | oath_flags.fellowship)) v += 2;
        if (player->counter_divine_anger) v -= 6;
    } else if (kind == p.DEX) {
        v = race.stat_adj[STAT_DEX];
        if (has_oath(oath_flags.iron)) v += power / 55 + 1;
        if (has_oath(oath_flags.burglars_guild)) v += 2;
        const int karate = skill_blend(SKILL_KARATE, 0, 100);
        v += (karate >= 40) + (karate >= 80);
        v += skill_blend(SKILL_WRESTLING, 0, 100) >= 60;
    } else if (kind == p.CON) {
        v = race.stat_adj[STAT_CON];
        if (has_oath(oath_flags.iron)) v += power / 65 + 1;
    } else if (kind == p.CHR) {
        v = race.stat_adj[STAT_CHR];
        // This and the guild oath are separate costs, so a character with both loses 4.
        if (skill_blend(SKILL_BURGLARY, 0, 100) > 3) v -= 2;
        if (has_oath(oath_flags.burglars_guild)) v -= 2;
    } else if (kind == p.INFRA) {
        v = race.infravision;
    } else if (kind == p.TUNNEL) {
        if (player->race == 10) v = power / 20 + 1;
        v += skill_blend(SKILL_WRESTLING, 0, 3);
    } else if (kind == p.STEALTH) {
        v = skill_blend(SKILL_KARATE, 0, 1);
    } else if (kind == p.SHOTS || kind == p.MIGHT) {
        const object_entry& bow = inventory[inventory_slot.bow];
        // With no launcher, or one without a skill, the level passed on is 0, which reaches none
        // of the thresholds.
        const int skill = bow.k_idx ? missile_skill_for_launcher(bow.tval) : -1;
        v = launcher_skill_bonus(kind, skill < 0 ? 0 : skill_blend(skill, 0, 100));
    }
    if (with_shape) {
        const int shape = shape_index();
        if (kind == p.DEVICE) {
            // Divisor 0 is skipped, which also avoids dividing by zero. The penalty depends on
            // ability_device at the moment of the call, so bonus_pass asks after race and skill
            // are in: a value of 60 with divisor 20 costs 3, or 15 after the caller's factor of 5.
            if (shape_device_divisor[shape]) v -= player->ability_device / shape_device_divisor[shape];
        } else if (const int column = column_of(kind); column >= 0) {
            v += shape_modifiers[shape][column];
        }
    }
    return v;
}
