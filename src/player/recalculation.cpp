/*
 * Rebuilds the character's derived values from race, stats, skills, equipment and timed states.
 * recalculate_player is the entry point and runs a pass for each request bit, ordered so that bits
 * raised by an early pass are served later in the same call. bonus_pass saves the old values,
 * resets the fields, adds up the sources, then compares and raises further requests. The passes
 * share the player record, and a nonzero quiet_recalculation silences their messages but not their
 * work. View, monster and score updates wait for a running game without an overlay.
 */
#include "player/recalculation.h"

#include <algorithm>
#include <cstdlib>

#include "ui/messages.h"
#include "ui/screen.h"
#include "state/limits.h"
#include "state/object_data.h"
#include "state/play_state.h"
#include "monsters/visibility.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "objects/two_hands.h"
#include "state/char_tables.h"
#include "player/innate.h"
#include "state/player_record.h"
#include "state/races.h"
#include "player/score.h"
#include "player/side_panel.h"
#include "player/skills.h"
#include "player/stat_values.h"
#include "player/vitals.h"
#include "spells/realm_words.h"
#include "world/flow.h"
#include "world/map_panels.h"
#include "world/view.h"

int16_t quiet_recalculation = 0;

// Values 3 to 18 map to rows 0 to 15, and from there each full ten points move one row: 27 still
// gives 15, 28 gives 16 and 237 gives 36. Anything higher shares row 37, and anything below 3
// reads as 3.
int16_t stat_table_index_for(int effective) {
    if (effective <= 18) return static_cast<int16_t>(std::max(effective, 3) - 3);
    if (effective <= 237) return static_cast<int16_t>((effective - 18) / 10 + 15);
    return 37;
}

namespace {

// Both ends are inclusive. The light pass starts at the same slot but runs on through the quiver.
constexpr int FIRST_GEAR_SLOT = 24;
constexpr int LAST_GEAR_SLOT = 35;

// Saturates instead of wrapping: a sum of 40000 is stored as 32767, not as a negative number.
int16_t as16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
void add(int16_t& field, int v) { field = as16(field + v); }

int innate(uint32_t kind) { return player_innate_bonus(kind, true); }

// Clamped again on reading, so a stored index that is out of range cannot read past a table.
int index_of(int stat) { return std::clamp<int>(player->stat_table_index[stat], 0, STAT_TABLE_SIZE - 1); }
// The tables hold unsigned bytes, so penalties are stored with a bias that has to come off before
// use.
int biased(const std::array<uint8_t, STAT_TABLE_SIZE>& table, int stat) {
    return table[index_of(stat)] - STAT_BONUS_BIAS;
}

bool has_oath(uint8_t bits) { return (player->oath & bits) != 0; }

bool holds(int slot) { return inventory[slot].k_idx != 0; }
// Narrower than holds: a shield or another object that is not a weapon fills the slot but does not
// count here.
bool holds_weapon(int slot) { return holds(slot) && tval_is_weapon(inventory[slot].tval); }

// The record field behind each resistance bit, in flag-word-2 bit order.
constexpr std::array<uint8_t, RESIST_COUNT> resist_field_of_bit = {0, 1, 2, 3, 4, 6, 7, 5, 8, 9, 10, 11, 12, 13, 14, 15};

// Sets (value 1) or clears (value 0) every field that the three flag words name.
void apply_flag_words(uint32_t f1, uint32_t f2, uint32_t f3, uint8_t value) {
    // Fields whose bit is absent are left alone, so the calls for race, shape and each item add
    // up, and a final call with 0 removes a flag whichever source gave it. This works only because
    // bonus_pass clears the fields beforehand.
    const object_flag1_bits& a = object_flags1;
    const uint32_t sustains[STAT_COUNT] = {a.SUST_STR, a.SUST_INT, a.SUST_WIS, a.SUST_DEX, a.SUST_CON, a.SUST_CHR};
    for (int s = 0; s < STAT_COUNT; s++)
        if (f1 & sustains[s]) player->sustain_flags[s] = value;

    const object_flag2_bits& b = object_flags2;
    const uint32_t immunities[IMMUNITY_COUNT] = {b.IM_ACID, b.IM_ELEC, b.IM_FIRE, b.IM_COLD};
    for (int i = 0; i < IMMUNITY_COUNT; i++)
        if (f2 & immunities[i]) player->immunity_flags[i] = value;
    const uint32_t resists[RESIST_COUNT] = {b.RES_ACID,  b.RES_ELEC,  b.RES_FIRE,  b.RES_COLD,  b.RES_POIS,  b.RES_LITE,
                                            b.RES_DARK,  b.RES_FEAR,  b.RES_BLIND, b.RES_CONFU, b.RES_SOUND, b.RES_SHARD,
                                            b.RES_NEXUS, b.RES_NETHR, b.RES_CHAOS, b.RES_DISEN};
    // The bits and the record fields are ordered differently, so the index is translated: RES_LITE
    // is entry 5 but belongs to field 6, and RES_FEAR is entry 7 but belongs to field 5.
    for (int i = 0; i < RESIST_COUNT; i++)
        if (f2 & resists[i]) player->resist_flags[resist_field_of_bit[i]] = value;

    const object_flag3_bits& c = object_flags3;
    struct bit_field {
        uint32_t bit;
        uint8_t player_record::*field;
    };
    // Each row ties a bit to a record field through a member pointer. A field added here must also
    // be zeroed at the start of bonus_pass, or it would stay set after its item is taken off.
    const bit_field fields[] = {
        {c.SLOW_DIGEST, &player_record::digests_slowly}, {c.FEATHER, &player_record::falls_softly},
        {c.LITE, &player_record::gear_light},            {c.REGEN, &player_record::regenerates},
        {c.TELEPATHY, &player_record::has_telepathy},    {c.SEE_INVIS, &player_record::sees_invisible},
        {c.FREE_ACT, &player_record::has_free_action},   {c.HOLD_LIFE, &player_record::life_held},
        {c.BLESSED, &player_record::gear_blessed},       {c.NOMAGIC, &player_record::gear_no_magic},
        {c.TELEPORT, &player_record::teleports_randomly}, {c.AGGRAVATE, &player_record::aggravates},
        {c.DRAIN_EXP, &player_record::gear_drains_exp},  {c.DRAIN_HP, &player_record::gear_drains_hp},
    };
    for (const bit_field& f : fields)
        if (f3 & f.bit) player->*f.field = value;
}

// The values from before a recalculation, kept so that only real changes cause messages and
// redraws. bonus_pass fills this by position, so the member order must match the initializer
// there.
struct remembered_values {
    int16_t stealth, speed;
    uint8_t telepathy, see_invisible;
    int16_t invisibility, known_armour_bonus, known_armour_base;
    uint8_t two_weapon;
    std::array<int16_t, STAT_COUNT> effective, index;
    uint8_t gloves, weapon_heavy, launcher_heavy, impious, shield_back;
    int16_t mana_bonus;
};

// The weapon skill's share of melee by oath and realm, before burglary.
int melee_by_oath(int skill, int w) {
    // The result is never positive: weight costs, skill pays it back, and the clamp sets the worst
    // case. Here a blend of 40 with w 300 gives 40 - 50, so -10, while w 150 would leave a surplus
    // that is cut to 0. The tests go from the most specific case down, so their order decides
    // which formula a character with several matches gets.
    if (has_oath(oath_flags.iron)) return std::clamp(skill_blend(skill, 25, 125) - w / 6, -10, 0);
    if (player->realm == 2 && has_oath(oath_flags.faith)) return std::clamp(skill_blend(skill, 30, 55) - w / 4, -20, 0);
    if (player->realm == 2) return std::clamp(skill_blend(skill, 25, 75) - w / 6, -10, 0);
    if (!has_oath(oath_flags.sorcery | oath_flags.fellowship | oath_flags.black_mystery))
        return std::clamp(skill_blend(skill, 25, 75) - w / 5, -15, 0);
    // The steepest of the formulas: a third of the weight counts, and the loss can reach 30.
    return std::clamp(skill_blend(skill, 20, 90) - w / 3, -30, 0);
}

int blows_for(const object_entry& o) {
    // Weights below 30 count as 30, which avoids a division by zero and stops very light weapons
    // from gaining further rows.
    const int weight = std::max<int>(o.weight, 30);
    // Strength against weight picks the row and dexterity the column, both held to the last entry.
    // A table value of 50 with weight 100 gives 50 * 6 / 100, so row 3.
    const int row = std::min(stat_adj_blows_str[index_of(STAT_STR)] * 6 / weight, BLOWS_TABLE_SIZE - 1);
    const int column = std::min<int>(stat_adj_blows_dex[index_of(STAT_DEX)], BLOWS_TABLE_SIZE - 1);
    return blows_table[row][column] + object_pval_for(o, object_pval_flags.BLOWS) + innate(object_pval_flags.BLOWS);
}

// A weapon of weight 150 with a TUNNEL value of 2 gives 6 + 40 = 46.
int weapon_digging(const object_entry& o) { return o.weight / 25 + 20 * object_pval_for(o, object_pval_flags.TUNNEL); }

}  // namespace

bool bonuses_known(const object_entry& o) {
    // Knowing the single object is enough. Otherwise its kind must be both easy to know and
    // already familiar, and an object without a kind counts as unknown.
    if (o.knowledge & object_knowledge.known) return true;
    const object_kind* k = object_kind_of(o);
    return k && (k->flags3 & object_flags3.EASY_KNOW) && (k->memory & object_memory.aware);
}

namespace {

void say(const char* text) {
    if (quiet_recalculation == 0) message_show(text);
}

// The numbered steps depend on their order. Stat table rows are settled in step 9 before the
// tables are read, percentage cuts come after the sums they cut, and the shape's removals come
// after the equipment. The known_ fields run beside the real totals but leave out the bonuses of
// items the character has not identified.
void bonus_pass() {
    player_record& p = *player;
    const race_record& race = race_table[p.race < RACE_COUNT ? p.race : 0];
    const object_pval_flag_bits& pv = object_pval_flags;

    // 1. The values changes are detected against.
    remembered_values old{p.ability_stealth, p.current_speed,      p.has_telepathy,     p.sees_invisible,
                          p.invisibility,    p.known_armour_bonus, p.known_armour_base, p.two_weapon,
                          p.stat_effective,  p.stat_table_index,   p.gloves_encumber,   p.weapon_too_heavy,
                          p.launcher_too_heavy, p.weapon_impious,  p.shield_on_back,    p.mana_bonus};

    // 2, 3. Speed and the reset.
    p.current_speed = as16(110 + innate(pv.SPEED));
    // The steps below mostly add to or set these fields, so each must start from its neutral
    // value. One left out here would grow with every recalculation.
    p.launcher_multiplier = 0;
    p.blows_per_round = 1;
    p.blows_extra = 0;
    p.shots_per_round = 0;
    p.launcher_ammo_tval = 0;
    p.stat_gear_bonus.fill(0);
    p.aggravates = p.teleports_randomly = p.gear_blessed = p.sees_invisible = p.has_free_action = 0;
    p.digests_slowly = p.regenerates = p.falls_softly = p.life_held = p.gear_drains_exp = p.gear_drains_hp = 0;
    p.has_telepathy = p.gear_light = p.gear_soulsteal = p.gear_no_magic = p.unblessed_weapon_penalty = 0;
    p.two_weapon = p.save_above_cap = 0;
    p.sustain_flags.fill(0);
    p.resist_flags.fill(0);
    p.immunity_flags.fill(0);
    p.armour_bonus = p.known_armour_bonus = p.armour_base = p.known_armour_base = 0;
    p.deadliness_bonus = p.known_deadliness_bonus = 0;
    p.invisibility = 0;

    // 4. Abilities from race, skills and innate bonuses.
    int stealth = race.skill_adj[RACE_ADJ_STEALTH] +
                  (p.sneaking ? 1 + skill_blend_by_race(SKILL_STEALTH, 2, 12) : skill_blend_by_race(SKILL_STEALTH, 0, 4));
    stealth += innate(pv.STEALTH);
    // Each blend that exceeds deepest_level adds 1 to stealth. When they come to 100, 85 and 70
    // and the deepest level is 80, two of them count, so the bonus fades as the character goes
    // deeper.
    for (int top : {100, 85, 70})
        if (skill_blend(SKILL_STEALTH, 0, top) > p.deepest_level) stealth++;
    p.ability_stealth = as16(stealth);
    p.ability_perception = as16(race.skill_adj[RACE_ADJ_PERCEPTION] + 5 +
                                skill_blend_by_race(SKILL_PERCEPTION, 0, skill_blend(SKILL_PERCEPTION, 30, 100)) +
                                5 * innate(pv.AWARENESS));
    p.ability_awareness = as16(5 * innate(pv.AWARENESS));
    p.ability_digging = as16(20 * innate(pv.TUNNEL));
    p.invisibility = as16(5 * innate(pv.INVIS));
    p.ability_disarm = as16(race.skill_adj[RACE_ADJ_DISARM] + skill_blend_by_race(SKILL_DISARMING, 10, 160) +
                            10 * innate(pv.DISARM));
    p.ability_device = race.skill_adj[RACE_ADJ_DEVICE];
    // A character without the skill gets nothing, not even the low end of the range.
    if (skill_blend(SKILL_MAGICAL_DEVICE, 0, 100) != 0) add(p.ability_device, skill_blend_by_race(SKILL_MAGICAL_DEVICE, 3, 103));
    add(p.ability_device, 5 * innate(pv.DEVICE));  // the shapes' penalty reads the value so far
    int save = race.skill_adj[RACE_ADJ_SAVE] + skill_blend(SKILL_SPELL_RESISTANCE, 10, 80) + 5 * innate(pv.SAVE);
    if (skill_blend(SKILL_SPELL_RESISTANCE, 0, 100) > 80) save += skill_blend(SKILL_SPELL_RESISTANCE, -80, 20);
    // Luck 100 is neutral and 120 gives 5. The division truncates toward zero, so 97 still costs
    // nothing.
    save += (p.luck - 100) / 4;
    p.ability_save = as16(save);
    p.mana_bonus = as16(20 * innate(pv.MANA));
    p.infravision = as16(innate(pv.INFRA));

    // 5. Melee, shooting and throwing.
    const object_entry& weapon = inventory[inventory_slot.weapon];
    const object_entry& arm = inventory[inventory_slot.arm];
    const object_entry& bow = inventory[inventory_slot.bow];
    const bool wielding = holds_weapon(inventory_slot.weapon);
    const int weapon_skill = melee_skill_for_weapon(holds(inventory_slot.weapon) ? weapon.tval : 0);
    int w = 0;
    // Only real weapons weigh in here, and a second one adds its weight to the first.
    if (wielding) {
        w = weapon.weight;
        if (holds_weapon(inventory_slot.arm)) w += arm.weight;
    }
    // Burglary adjusts the weapon's v; bare hands have none to adjust.
    int v = wielding ? melee_by_oath(weapon_skill, w) : 0;
    if (wielding && skill_blend(SKILL_BURGLARY, 0, 100) > 3) {
        // a is the weapon weight that burglary still favours, and it cannot exceed the character's
        // power. With a at 120, w at 60 and v at -5, the lighter weapon turns v into 15, subject
        // to the cap from skill. A weapon of weight a or more instead has its penalty enlarged: at
        // 150 percent, -10 becomes -15.
        const int a = std::min<int>(skill_blend(SKILL_BURGLARY, 50, 150), p.power);
        if (w < a) {
            v = std::min<int>(v + (a - w) / 3, skill_blend(SKILL_BURGLARY, 5, 35));
        } else if (v < 0) {
            v = skill_blend(SKILL_BURGLARY, 130, 200) * v / 100;
        }
    }
    int melee = race.skill_adj[RACE_ADJ_MELEE] + 10 + v;
    if (skill_blend(weapon_skill, 0, 100) != 0) melee += skill_blend_by_race(weapon_skill, 5, 115);
    if (weapon_skill == SKILL_WRESTLING || weapon_skill == SKILL_KARATE) {
        // The bonus for unarmed skill begins only once the blend rises above 0 and then grows
        // faster than the skill: 5 gives 7 and 20 gives 60.
        const int b = skill_blend(weapon_skill, -60, 20);
        if (b > 0) melee += (b + 10) * b / 10;
    }
    p.ability_melee = as16(melee);
    const int launcher_skill = missile_skill_for_launcher(holds(inventory_slot.bow) ? bow.tval : 0);
    int shooting = race.skill_adj[RACE_ADJ_SHOOTING] + 10;
    // A negative skill number means that no skill fits the launcher, so it must be ruled out
    // before the blend is asked for.
    if (launcher_skill >= 0 && skill_blend(launcher_skill, 0, 100) != 0)
        shooting += skill_blend_by_race(launcher_skill, 5, 115);
    p.ability_shooting = as16(shooting);
    int throwing = race.skill_adj[RACE_ADJ_THROWING] + 10;
    if (skill_blend(SKILL_THROWING, 0, 100) != 0) throwing += skill_blend_by_race(SKILL_THROWING, 5, 115);
    p.ability_throwing = as16(throwing);

    // 6. Race, timed-state and shape flags, and the shape's combat bonuses.
    uint32_t f1, f2, f3;
    // Has to follow step 5, because the shape's to-hit is added to ability_melee and a later
    // assignment would erase it. It has to follow the reset for the same reason.
    shape_flags_and_bonuses(&f1, &f2, &f3, true, true);
    apply_flag_words(f1, f2, f3, 1);

    // 7. Stat bonuses of the equipment.
    const uint32_t stat_flags[STAT_COUNT] = {pv.STR, pv.INT, pv.WIS, pv.DEX, pv.CON, pv.CHR};
    for (int slot = FIRST_GEAR_SLOT; slot <= LAST_GEAR_SLOT; slot++) {
        if (!holds(slot)) continue;
        // Stats are gathered ahead of the other equipment bonuses, because steps 10 and 11 already
        // read tables by the finished stats.
        for (int s = 0; s < STAT_COUNT; s++) add(p.stat_gear_bonus[s], object_pval_for(inventory[slot], stat_flags[s]));
    }

    // 8. Rages.
    if (p.counter_berserk) {
        // A counter of 51 or more strengthens the character at the cost of the mind. A lower one
        // only weakens, by a tenth of the counter up to 4: at 35 the four stats lose 3 each.
        if (p.counter_berserk >= 51) {
            add(p.stat_gear_bonus[STAT_STR], 8);
            for (int s : {STAT_INT, STAT_WIS, STAT_CHR}) add(p.stat_gear_bonus[s], -4);
        } else {
            const int loss = std::min(p.counter_berserk / 10, 4);
            for (int s : {STAT_STR, STAT_INT, STAT_WIS, STAT_CHR}) add(p.stat_gear_bonus[s], -loss);
        }
    }
    if (p.counter_necro_rage) {
        if (p.counter_necro_rage >= 31) {
            add(p.stat_gear_bonus[STAT_STR], 3);
        } else {
            // Below 31 the loss grows with the counter: 15 costs 2 points of strength and 30 costs
            // 4.
            add(p.stat_gear_bonus[STAT_STR], -std::min(4 * p.counter_necro_rage / 30, 4));
        }
    }

    // 9. Effective stats and their table index.
    for (int s = 0; s < STAT_COUNT; s++) {
        // From here on stat_gear_bonus also contains the race, oath, skill and shape part, besides
        // equipment and rages.
        add(p.stat_gear_bonus[s], innate(stat_flags[s]));
        p.stat_effective[s] = as16(adjust_stat_value(p.stat_now[s], p.stat_gear_bonus[s]));
        p.stat_table_index[s] = stat_table_index_for(p.stat_effective[s]);
    }

    // 10. Load, food and sneaking.
    const int load = p.carried_weight / std::max<int>(stat_adj_carry_weight[index_of(STAT_STR)], 1);
    int speed = p.current_speed;
    // The first step comes at a load of 60 and costs 1, a load of 75 costs 2, and the loss ends at
    // 30.
    if (load >= 60) speed -= std::min((load - 50) / 10, 30);
    if (p.nourishment >= p.food_levels[0]) speed -= 10;
    if (p.sneaking) speed -= 5;
    // Clamped here and once more after the timed states, because equipment and states move the
    // speed again in between.
    p.current_speed = as16(std::clamp(speed, 0, 199));

    // 11. Stat adjustments.
    add(p.deadliness_bonus, biased(stat_adj_deadliness, STAT_STR));
    add(p.known_deadliness_bonus, biased(stat_adj_deadliness, STAT_STR));
    // Kept in a local that also collects the to_skill of armour and other gear in step 12. Step 13
    // then adds it, doubled, to all three combat abilities.
    int to_hit = biased(stat_adj_to_hit, STAT_DEX);
    add(p.armour_bonus, biased(stat_adj_armour, STAT_DEX));
    add(p.known_armour_bonus, biased(stat_adj_armour, STAT_DEX));
    add(p.ability_disarm, biased(stat_adj_disarm, STAT_DEX) + biased(stat_adj_disarm, STAT_INT));
    add(p.ability_device, biased(stat_adj_device, STAT_INT));
    add(p.ability_save, biased(stat_adj_save, STAT_WIS));
    add(p.ability_digging, stat_adj_digging[index_of(STAT_STR)]);

    // 12. The equipment, slot by slot.
    for (int slot = FIRST_GEAR_SLOT; slot <= LAST_GEAR_SLOT; slot++) {
        if (!holds(slot)) continue;
        const object_entry& o = inventory[slot];
        uint32_t g1, g2, g3;
        all_object_flags(o, &g1, &g2, &g3);
        add(p.ability_stealth, object_pval_for(o, pv.STEALTH));
        add(p.ability_perception, 5 * object_pval_for(o, pv.AWARENESS));
        add(p.ability_awareness, 5 * object_pval_for(o, pv.AWARENESS));
        add(p.infravision, object_pval_for(o, pv.INFRA));
        // A weapon's digging is left to step 20, which takes the better of two weapons. Adding it
        // here would count it twice.
        if (!tval_is_weapon(o.tval)) add(p.ability_digging, 20 * object_pval_for(o, pv.TUNNEL));
        add(p.current_speed, object_pval_for(o, pv.SPEED));
        add(p.invisibility, 5 * object_pval_for(o, pv.INVIS));
        add(p.ability_disarm, 10 * object_pval_for(o, pv.DISARM));
        add(p.ability_device, 5 * object_pval_for(o, pv.DEVICE));
        add(p.ability_save, 5 * object_pval_for(o, pv.SAVE));
        add(p.mana_bonus, 15 * object_pval_for(o, pv.MANA));
        apply_flag_words(g1, g2, g3, 1);
        // This flag is not among those apply_flag_words handles, so it is set by hand.
        if (g3 & object_flags3.SOULSTEAL) p.gear_soulsteal = 1;
        const bool known = bonuses_known(o);
        add(p.armour_base, o.base_armor);
        add(p.known_armour_base, o.base_armor);
        add(p.armour_bonus, o.to_armor);
        if (known) add(p.known_armour_bonus, o.to_armor);
        // The to_skill and to_deadliness of weapons and launchers stay out of the totals, so a
        // sword's enchantment does not improve shooting.
        if (!tval_is_weapon(o.tval) && !tval_is_launcher(o.tval)) {
            to_hit += o.to_skill;
            add(p.deadliness_bonus, o.to_deadliness);
            if (known) add(p.known_deadliness_bonus, o.to_deadliness);
        }
    }

    // 13.
    add(p.ability_melee, 2 * to_hit);
    add(p.ability_shooting, 2 * to_hit);
    add(p.ability_throwing, 2 * to_hit);

    // 14. Gloves of spellcasters.
    p.gloves_encumber = 0;
    // Only realms 1 and 4 are hindered, and gloves that give FREE_ACT or a positive DEVICE or DEX
    // bonus are exempt.
    if ((p.realm == 1 || p.realm == 4) && holds(inventory_slot.hands)) {
        const object_entry& g = inventory[inventory_slot.hands];
        uint32_t g1, g2, g3;
        all_object_flags(g, &g1, &g2, &g3);
        if (!(g3 & object_flags3.FREE_ACT) && object_pval_for(g, pv.DEVICE) <= 0 && object_pval_for(g, pv.DEX) <= 0)
            p.gloves_encumber = 1;
    }
    // Compared with the saved value, so the message appears when the state changes and not on each
    // recalculation.
    if (p.gloves_encumber != old.gloves) {
        say(p.gloves_encumber ? "Your covered hands feel unsuitable for spellcasting."
                              : "Your hands feel more suitable for spellcasting.");
    }

    // 15. Stun and fear.
    if (p.counter_stun >= 50) {
        // The cuts come after step 13, so they reach the to-hit bonuses as well, while the timed
        // bonuses of step 16 are added later at full value.
        p.ability_melee /= 2;
        p.ability_shooting /= 2;
        p.ability_throwing /= 2;
        add(p.deadliness_bonus, -10);
        add(p.known_deadliness_bonus, -10);
    } else if (p.counter_stun > 0) {
        add(p.deadliness_bonus, -5);
        add(p.known_deadliness_bonus, -5);
        // A third is taken off, so 90 becomes 60. Fear below cuts what is left by a third again,
        // bringing shooting to 40, but it leaves melee alone.
        add(p.ability_melee, -p.ability_melee / 3);
        add(p.ability_shooting, -p.ability_shooting / 3);
        add(p.ability_throwing, -p.ability_throwing / 3);
    }
    if (p.counter_afraid) {
        add(p.deadliness_bonus, -5);
        add(p.known_deadliness_bonus, -5);
        add(p.ability_shooting, -p.ability_shooting / 3);
        add(p.ability_throwing, -p.ability_throwing / 3);
    }

    // 16. Timed states.
    if (p.counter_protection) {
        // Closes half the gap to 100, so 60 becomes 80. A saving ability above 100 is left as it
        // is.
        if (p.ability_save <= 100) add(p.ability_save, (100 - p.ability_save) / 2);
        p.save_above_cap = 1;
    }
    auto all_three = [&p](int d) {
        add(p.ability_melee, d);
        add(p.ability_shooting, d);
        add(p.ability_throwing, d);
    };
    // Holy aura replaces the blessing instead of adding to it, so the two together give 20 armour,
    // not 30.
    if (p.counter_holy_aura) {
        add(p.armour_bonus, 20);
        add(p.known_armour_bonus, 20);
        all_three(5);
    } else if (p.counter_blessed) {
        add(p.armour_bonus, 10);
        add(p.known_armour_bonus, 10);
        all_three(5);
    }
    if (p.counter_shield) add(p.armour_bonus, 50);
    if (p.counter_hero) all_three(20);
    if (p.counter_berserk >= 51) {
        add(p.ability_melee, 36);
        add(p.ability_shooting, -36);
        add(p.ability_throwing, -36);
        add(p.armour_bonus, -15);
        // Worked out once, before either field changes, so both get the same amount: a total of 30
        // adds 8.
        const int extra = p.deadliness_bonus / 6 + 3;
        add(p.deadliness_bonus, extra);
        add(p.known_deadliness_bonus, extra);
    }
    if (p.counter_necro_rage) {
        // The tests on slow and haste keep equal effects from stacking. A slowed character in a
        // weak rage loses 10 once, through the slow line below, and a hasted one in a strong rage
        // gains 10 once.
        if (p.counter_necro_rage < 31) {
            if (!p.counter_slow) add(p.current_speed, -10);
        } else if (!p.counter_haste) {
            add(p.current_speed, 10);
        }
    }
    // Adds what is missing to 100, but no more than 20: 90 becomes 100, 70 becomes 90, and a
    // higher value gains nothing.
    if (p.counter_mind_strength) add(p.ability_save, std::clamp(100 - p.ability_save, 0, 20));
    if (p.counter_haste) add(p.current_speed, 10);
    if (p.counter_slow) add(p.current_speed, -10);
    if (p.counter_infravision) add(p.infravision, 5);
    if (p.counter_invisible) add(p.invisibility, p.invisible_power);
    p.current_speed = as16(std::clamp<int>(p.current_speed, 0, 199));

    // 17. Dodging minimum, Half-Troll hide, divine anger.
    const int least = skill_blend(SKILL_DODGING, 0, 50);
    // The skill sets a floor for the base armour and is not added to it, so it helps only those in
    // light gear. The race's bonus below comes after the floor and therefore always counts.
    if (p.armour_base < least) p.armour_base = p.known_armour_base = as16(least);
    if (p.race == 6) {
        add(p.armour_base, p.power / 3);
        add(p.known_armour_base, p.power / 3);
    }
    if (p.counter_divine_anger) {
        add(p.armour_bonus, -25);
        add(p.known_armour_bonus, -25);
    }

    // 18. The launcher.
    p.launcher_too_heavy = 0;
    if (holds(inventory_slot.bow)) {
        // Must be set before the innate MIGHT and SHOTS bonuses are asked for, because
        // launcher_skill_bonus chooses its row by the ammunition.
        if (bow.tval == tval.sling) p.launcher_ammo_tval = tval.shot;
        if (bow.tval == tval.bow) p.launcher_ammo_tval = tval.arrow;
        if (bow.tval == tval.crossbow) p.launcher_ammo_tval = tval.bolt;
        // Summed wide: a negative might must not wrap the byte.
        const int might = p.launcher_multiplier + bow.dice_count + object_pval_for(bow, pv.MIGHT) + innate(pv.MIGHT);
        p.launcher_multiplier = static_cast<uint8_t>(std::clamp(might, 0, 255));
        const int pounds = bow.weight / 10;
        const int limit = stat_adj_weapon_weight[index_of(STAT_STR)];
        // Both sides are in pounds: a launcher of weight 350 against a limit of 30 is 5 too heavy
        // and costs 25 shooting.
        if (pounds > limit) {
            p.launcher_too_heavy = 1;
            add(p.ability_shooting, 5 * (limit - pounds));
        }
        // Counted in half-shots, so the usual 2 means one shot a round. A launcher that is too
        // heavy gives up its extra shots but keeps this base, and the result never falls below 1.
        int shots = bow.sval == 29 ? 6 : 2;
        if (!p.launcher_too_heavy) shots += innate(pv.SHOTS) + object_pval_for(bow, pv.SHOTS);
        p.shots_per_round = as16(std::max(shots, 1));
    }

    // 19. Two weapons.
    if (holds_weapon(inventory_slot.weapon) && holds_weapon(inventory_slot.arm)) {
        p.two_weapon = 1;
        // Weapons of weight 150 and 80 cost 23 + 10 = 33.
        add(p.ability_melee, -((weapon.weight + arm.weight) / 10 + 10));
    }

    // 20. Blows and digging by the weapon.
    p.weapon_too_heavy = 0;
    // Tests for any object at all, so a held item that is not a weapon still ends unarmed
    // fighting.
    if (!holds(inventory_slot.weapon)) {
        p.blows_per_round = 2;
        p.unarmed_active = 1;
    } else {
        p.unarmed_active = 0;
        // With two weapons the combined weight is held against the limit, so two that are each
        // light enough can be too heavy together. The character is then left with one blow and no
        // extra ones.
        const int hold = (weapon.weight + (p.two_weapon ? arm.weight : 0)) / 10;
        const int limit = stat_adj_weapon_weight[index_of(STAT_STR)];
        if (hold > limit) {
            p.weapon_too_heavy = 1;
            add(p.ability_melee, 5 * (limit - hold));
            p.blows_per_round = 1;
        } else {
            p.blows_per_round = as16(blows_for(weapon));
            if (p.two_weapon) p.blows_extra = as16(blows_for(arm));
        }
        // The better of the two weapons digs; their values are not summed.
        add(p.ability_digging, std::max(weapon_digging(weapon), p.two_weapon ? weapon_digging(arm) : 0));
    }

    // 21. Piety.
    p.weapon_impious = 0;
    // Reads gear_blessed, which step 12 collects, so a blessed item in any gear slot lifts the
    // penalty, not just a blessed weapon.
    if (p.realm == 2 && !p.gear_blessed && holds(inventory_slot.weapon) &&
        (weapon.tval == tval.polearm || weapon.tval == tval.sword)) {
        p.weapon_impious = 1;
        // light_radius_pass reads this and takes 1 off the light.
        p.unblessed_weapon_penalty = 1;
        // Halves the sum reached so far, including the losses for weight and for a second weapon.
        p.ability_melee /= 2;
    }

    // 22. Parrying.
    if (holds(inventory_slot.weapon) && !p.two_weapon && !p.weapon_impious && !p.weapon_too_heavy) {
        // The skill enters twice, once as the upper end of the outer blend, so parrying grows
        // slowly at first. If s comes to 20, a weapon with base_armor 6 gives 12.
        const int s = skill_blend(weapon_skill, 0, skill_blend(weapon_skill, 0, 40));
        const int parry = weapon.base_armor * s / 10;
        if (parry > 0) {
            add(p.armour_base, parry);
            add(p.known_armour_base, parry);
        }
    }

    // 23. The shield on the back.
    p.shield_on_back = 0;
    for (int slot : {inventory_slot.weapon, inventory_slot.arm}) {
        if (!holds_weapon(slot)) continue;
        uint32_t g1, g2, g3;
        all_object_flags(inventory[slot], &g1, &g2, &g3);
        // Either hand can force this, so both slots are looked at and one match is enough.
        if (needs_two_hands(g1, inventory[slot].weight)) p.shield_on_back = 1;
    }
    const bool shield_held = holds(inventory_slot.arm) && arm.tval == tval.shield;
    if (p.shield_on_back && shield_held) {
        // Takes back what step 12 added. Only the base armour goes; the shield's to_armor bonus
        // stays in the totals.
        add(p.armour_base, -arm.base_armor);
        add(p.known_armour_base, -arm.base_armor);
    }

    // 24. What the shape takes away.
    shape_intrinsic_flags(&f1, &f2, &f3, true);
    apply_flag_words(f1, f2, f3, 0);

    // 25. Changes that ask for more work.
    for (int s = 0; s < STAT_COUNT; s++) {
        if (p.stat_effective[s] != old.effective[s]) {
            p.pending_redraw |= pending_redraw.stats;
            p.pending_window |= pending_window.character | pending_window.equipment_attributes;
        }
    }
    // Compares table rows and not the stat itself, so a change within one row asks for no new
    // maximum. recalculate_player serves these requests later in the same call.
    if (p.stat_table_index[STAT_CON] != old.index[STAT_CON]) p.pending_update |= pending_update.hitpoints;
    if (p.realm > 0 && p.realm < REALM_COUNT) {
        const int spell_stat = realm_table[p.realm].stat;
        // The range test comes first because the stat number is used as an index right after it.
        if (spell_stat < STAT_COUNT && p.stat_table_index[spell_stat] != old.index[spell_stat])
            p.pending_update |= pending_update.mana | pending_update.spells;
    }
    if (p.has_telepathy != old.telepathy || p.sees_invisible != old.see_invisible)
        p.pending_update |= pending_update.monsters;

    // 26. Invisibility beyond 40 counts half.
    if (p.invisibility > 40) p.invisibility = as16(p.invisibility - (p.invisibility - 40) / 2);
    if (p.invisibility != old.invisibility) {
        p.pending_redraw |= pending_redraw.conditions;
        refresh_status_item(STATUS_ITEM_INVISIBILITY, false);
    }

    // 27.
    if (p.current_speed != old.speed) p.pending_redraw |= pending_redraw.speed;
    if (p.mana_bonus != old.mana_bonus) p.pending_update |= pending_update.mana;

    // 28. Noise.
    if (p.ability_stealth != old.stealth || p.ability_stealth == 0) {
        if (p.ability_stealth <= 0) {
            p.noise = 2000;
        } else {
            // Each point of stealth after the first cuts the noise by a fifth: 1 gives 1600, 2
            // gives 1280 and 3 gives 1024. The loop ends at a floor of 25.
            int noise = 1600;
            for (int i = 1; i < p.ability_stealth; i++) {
                noise = noise * 4 / 5;
                if (noise <= 24) {
                    noise = 25;
                    break;
                }
            }
            p.noise = as16(noise);
        }
    }

    // 29.
    if (p.known_armour_bonus != old.known_armour_bonus || p.known_armour_base != old.known_armour_base) {
        p.pending_redraw |= pending_redraw.armour;
        p.pending_window |= pending_window.character | pending_window.equipment_attributes;
    }

    // 30. Messages.
    if (p.two_weapon && !old.two_weapon && p.blows_extra == 0)
        say("You are unable to use your secondary weapon effectively.");
    // The flag can clear because the character grew strong enough or because the bow was put away,
    // and the filled or empty slot tells which message fits. The weapon messages below work the
    // same way.
    if (p.launcher_too_heavy != old.launcher_heavy) {
        if (p.launcher_too_heavy) {
            say("You have trouble wielding such a heavy bow.");
        } else {
            say(holds(inventory_slot.bow) ? "You have no trouble wielding your bow."
                                          : "You feel relieved to put down your heavy bow.");
        }
    }
    if (p.weapon_too_heavy != old.weapon_heavy) {
        if (p.weapon_too_heavy) {
            say("You have trouble wielding such a heavy weapon.");
        } else {
            say(holds(inventory_slot.weapon) ? "You have no trouble wielding your weapon."
                                             : "You feel relieved to put down your heavy weapon.");
        }
    }
    if (p.weapon_impious != old.impious) {
        if (p.weapon_impious) {
            say("You feel that you are wielding a weapon of impiety...");
        } else {
            say(holds(inventory_slot.weapon) ? "You grip a sanctified weapon, and feel the Almighty smile upon you."
                                             : "You unhand your impious weapon, and feel The Almighty smile upon you.");
        }
    }
    // Stays silent without a shield, although the flag itself also changes when a two-handed
    // weapon is taken up bare of one.
    if (p.shield_on_back != old.shield_back && shield_held) {
        say(p.shield_on_back ? "You are carrying your shield on your back." : "You are carrying your shield in your hand.");
    }
    if (!p.dead && screen_overlay_state == 0) refresh_status_item(STATUS_ITEM_REGEN, false);
}

void light_radius_pass() {
    player_record& p = *player;
    const int old = p.light_radius;
    int radius = p.gear_light ? 1 : 0;
    // Skill and aura do not add up: either of them gives 1, and the aura is looked at only when
    // the skill falls short.
    if (skill_blend(SKILL_HOLY_ALLIANCE, 0, 100) > 94) {
        radius++;
    } else if (p.counter_holy_aura) {
        radius++;
    }
    // This and gear_light come from bonus_pass, so that pass has to run first when the equipment
    // has changed.
    if (p.unblessed_weapon_penalty) radius--;
    // Only the brightest source counts, but every dimming item takes its share: lights of 2 and 1
    // with an item of -1 give 2 - 1 = 1.
    int brightest = 0, dimming = 0;
    for (int slot = FIRST_GEAR_SLOT; slot <= inventory_slot.quiver_last; slot++) {
        const object_entry& o = inventory[slot];
        if (!o.k_idx) continue;
        int light = object_pval_for(o, object_pval_flags.LIGHT);
        // A light source must be lit and, unless it needs no fuel, have some left. One with a
        // negative value skips these tests and dims even when unlit.
        if (o.tval == tval.light && light >= 0) {
            if (!(o.flags3 & object_flags3.LIT)) continue;
            uint32_t g1, g2, g3;
            all_object_flags(o, &g1, &g2, &g3);
            if (!(g3 & object_flags3.NO_FUEL)) {
                if (o.pval1 <= 0) continue;
                // A source with sval 0 loses 1 below 1500 fuel, but not its last point.
                if (o.sval == 0 && o.pval1 < 1500 && light > 1) light--;
            }
        }
        if (light > brightest) brightest = light;
        if (light < 0) dimming -= light;
    }
    radius += brightest - dimming;
    // Held to 0 through 5 before the comparison, so changes beyond those ends do not cause a new
    // view.
    p.light_radius = as16(std::clamp(radius, 0, 5));
    if (p.light_radius != old) p.pending_update |= pending_update.view | pending_update.monsters;
}

void spell_level_pass() {
    player_record& p = *player;
    // Zeroed ahead of the early return, so a character without a realm shows no spells to learn.
    p.spells_uncast = 0;
    p.spell_level = 0;
    if (p.realm == 0 || p.realm >= REALM_COUNT || !game_in_progress) {
        p.pending_redraw |= pending_redraw.uncast;
        return;
    }
    const magic_realm_table& realm = realm_table[p.realm];
    p.spell_level = skill_blend(SKILL_SPELLCASTING, 0, 100);
    for (int i = REALM_SPELL_SLOTS - 1; i >= 0; i--) {
        const spell_record& s = realm.spells[i];
        uint8_t& state = p.spell_state[i];
        if (s.level > p.spell_level) {
            // Only a spell that has been cast can be forgotten, and the mark left on it keeps the
            // message from repeating in later passes.
            if ((state & SPELL_STATE_CAST) && !(state & SPELL_STATE_FORGOTTEN)) {
                state |= SPELL_STATE_FORGOTTEN;
                if (!quiet_recalculation) message_printf("You have forgotten the %s of %.40s.", realm_spell_noun(), s.name);
            }
        } else if (state & SPELL_STATE_FORGOTTEN) {
            // The cast mark is untouched, so a remembered spell does not count as uncast again
            // below.
            state &= static_cast<uint8_t>(~SPELL_STATE_FORGOTTEN);
            if (!quiet_recalculation) message_printf("You have remembered the %s of %.40s.", realm_spell_noun(), s.name);
        }
    }
    // Books 1..10 while their starts rise; a book counts once its kind has been seen.
    int uncast = 0;
    // Each book covers the spells from its own start up to the next one, so starts of 0 and 8 give
    // it slots 0 to 7. A start that does not rise ends the list.
    for (int n = 1; n < REALM_BOOK_STARTS && realm.book_start[n - 1] < realm.book_start[n]; n++) {
        const int k = kind_index_of(realm.book_tval, n - 1);
        if (k <= 0 || !object_kind_list || !(object_kind_list[k].memory & object_memory.seen)) continue;
        for (int i = realm.book_start[n - 1]; i < realm.book_start[n] && i < REALM_SPELL_SLOTS; i++) {
            const spell_record& s = realm.spells[i];
            // Slots without a name are empty and are not counted.
            if (s.name && s.name[0] && s.level <= p.spell_level && !(p.spell_state[i] & SPELL_STATE_CAST)) uncast++;
        }
    }
    p.spells_uncast = as16(uncast);
    p.pending_redraw |= pending_redraw.uncast;
}

// Clears the bit and answers whether it was set.
bool take(uint32_t bit) {
    if (!(player->pending_update & bit)) return false;
    player->pending_update &= ~bit;
    return true;
}

}  // namespace

void recalculate_player() {
    if (player->pending_update == 0) return;
    // Runs first because it can raise the hit point, mana, spell and monster requests tested
    // below. It does not raise the light request itself, so a caller that changes gear has to set
    // both.
    if (take(pending_update.bonuses)) bonus_pass();
    if (take(pending_update.light_radius)) light_radius_pass();
    if (take(pending_update.flow)) compute_flow_map(1);
    if (take(pending_update.hitpoints)) compute_max_hitpoints();
    if (take(pending_update.mana)) compute_max_mana();
    if (take(pending_update.spells)) spell_level_pass();
    if (player->realm != 0 && !game_in_progress) return;
    // The late bits wait for a game with no overlay up; each is cleared only
    // when its work is done, so a request made meanwhile is never lost.
    if (!game_in_progress || screen_overlay_state != 0) return;
    // Old marks are cleared before the view is rebuilt; the other way round would wipe the new
    // ones.
    if (take(pending_update.forget_view)) clear_view_marks();
    if (take(pending_update.view)) recompute_view_and_light();
    if (take(pending_update.monsters_full)) {
        // The full refresh covers the ordinary one, so that request is dropped and monsters are
        // not gone through twice. This also takes in requests raised by the bonus and light passes
        // above.
        player->pending_update &= ~pending_update.monsters;
        refresh_all_monsters(true);
    }
    if (take(pending_update.monsters)) refresh_all_monsters(false);
    if (take(pending_update.panel)) keep_player_in_view(player->last_move_direction, false);
    if (take(pending_update.score)) {
        total_points();
        refresh_status_item(STATUS_ITEM_SCORE, false);
    }
}
