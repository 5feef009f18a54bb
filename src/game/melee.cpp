/*
 * Resolves one melee attack by the player on the monster in a given grid. attack_monster_at runs
 * in a fixed order: checks that may end the attack early, a possible shield bash, a loop of blows
 * by weapon or bare hands, and then the after-effects on a monster that is still alive. State
 * shared with other code sits in the player record: melee_specials holds armed special effects,
 * soul_steal_pending is raised for the length of the attack, and command_energy is cut when a
 * round ends early under certain conditions.
 */
#include "game/melee.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/monster_data.h"
#include "player/combat_rolls.h"
#include "game/melee_hooks.h"
#include "game/play_stand_ins.h"
#include "magic/launchers.h"
#include "magic/projection.h"
#include "magic/projection_hooks.h"
#include "magic/projection_kinds.h"
#include "state/play_state.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "state/char_tables.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/map_services.h"

// When this is null the attack tries the projection hook for the same purpose; with neither set
// the monster is not pushed.
void (*melee_thrust_away_hook)(int, int) = nullptr;
// When this is null barehanded_touch tries the projection hook, and failing that deals the plain
// damage itself.
void (*melee_element_damage_hook)(int, int, const char*, const char*) = nullptr;

// Uses the positions of both sides at the moment of the call, so it has to run while m is still a
// live monster.
void melee_stun_bolt(dungeon_monster* m, int power) {
    send_bolt(0, 1, player->pos_y, player->pos_x, m->y, m->x, power, projection_kind.stun, projection_flags.hidden);
}

// The order is fixed by the index sum in the blow loop: 0 for karate or 6 for wrestling, plus 3
// for a power blow, plus a roll of 0 to 2. A wrestler's power blow thus picks from 9 to 11:
// "Grip", "Crush" or "Body-slam".
const std::array<const char*, 12> martial_blow_names = {
    "punch", "kick", "hit", "Flying-kick", "Belt", "Strike", "grab", "squeeze", "slam", "Grip", "Crush", "Body-slam",
};

namespace {

#define K_FLAG(n) monster_flag(monster_kind_flag_names, n)
#define G_FLAG(n) monster_flag(monster_gen_flag_names, n)
#define B_FLAG(n) monster_flag(monster_behaviour_flag_names, n)

// Positions in the player's immunity_flags. Poison is looked up in resist_flags instead.
constexpr int IMMUNITY_ACID = 0, IMMUNITY_ELEC = 1, IMMUNITY_FIRE = 2, IMMUNITY_COLD = 3;
constexpr int RESISTANCE_POISON = 4;

// Clamps the index so that the stat tables are not read out of range: -1 becomes 0, and
// STAT_TABLE_SIZE becomes the last entry.
int table_index_of(int stat) {
    const int v = player->stat_table_index[stat];
    return v < 0 ? 0 : v >= STAT_TABLE_SIZE ? STAT_TABLE_SIZE - 1 : v;
}

// The k_idx test comes first, so an empty slot does not count as a weapon whatever its tval holds.
bool object_is_weapon(const object_entry& o) { return o.k_idx && tval_is_weapon(o.tval); }

// Memory is kept by race, so what is learned from one monster holds for others of its race.
void learn_kind(dungeon_monster* m, uint32_t flag) { monster_memory_list[m->race].known_kind_flags |= flag; }

// The touch of a harmful creature on bare hands; true when it hurt.
bool barehanded_touch(const monster_kind& r) {
    const object_entry& gloves = inventory[inventory_slot.hands];
    const int g = gloves.k_idx ? gloves.base_armor + gloves.to_armor : 0;
    const char* name = monster_kind_names + r.name;
    // Handled ahead of the symbol test and the element list, so neither can spare the player.
    // 25d25 averages 325; gloves worth 10 armour take 100 off that.
    if (std::strstr(name, "Death mold")) {
        // Always a touch, however thick the gloves; they never make it heal.
        const int amount = std::max(0, roll_dice(25, 25) - 10 * g);
        damage_player(amount, 0, "Oh no!  You've touched a Death mold!", "touching a Death mold");
        return true;
    }
    // A symbol of 0 is ruled out first because strchr also finds the terminating zero and would
    // report a match.
    if (!r.default_char || !std::strchr("Ev*mj,i", r.default_char)) return false;
    int elements[4], count = 0;
    // The list ends at the first blow without a method. Repeated elements are kept on purpose of
    // the draw below: two fire blows and one acid blow burn in two cases out of three.
    for (const monster_blow& b : r.blows) {
        if (!b.method) break;
        if (b.effect == blow_effect("ACID") || b.effect == blow_effect("ELEC") || b.effect == blow_effect("FIRE") ||
            b.effect == blow_effect("COLD") || b.effect == blow_effect("POISON"))
            elements[count++] = b.effect;
    }
    if (!count) return false;
    const int e = elements[random_below(count)];
    // At level 40 the roll is 2d6, since 40 / 8 + 1 = 6, and gloves worth 6 armour take 3 off. A
    // result below 1 means the touch did no harm, and the round goes on.
    const int dmg = roll_dice(2, divide_random_round(r.level, 8) + 1) - g / 2;
    if (dmg < 1) return false;
    struct element_row {
        int effect, immunity, routine;
        const char* message;
        const char* cause;
    };
    static const element_row rows[] = {
        {blow_effect("ACID"), IMMUNITY_ACID, 0, "The monster is acidic!", "touching an acidic creature"},
        {blow_effect("ELEC"), IMMUNITY_ELEC, 1, "You are zapped!", "touching an electric creature"},
        {blow_effect("FIRE"), IMMUNITY_FIRE, 2, "You get burnt!", "touching a fiery creature"},
        {blow_effect("COLD"), IMMUNITY_COLD, 3, "You feel very cold!", "touching an icy creature"},
    };
    if (e == blow_effect("POISON")) {
        // Lasting or temporary resistance stops both the poisoning and the damage. Otherwise the
        // full roll is added to the poison already in the body and half of it also hurts at once.
        if (player->resist_flags[RESISTANCE_POISON] || player->counter_res_pois) return false;
        change_poison(player->counter_poisoned + dmg);
        damage_player(dmg / 2, 0, nullptr, "touching a poisonous creature");
        return true;
    }
    for (const element_row& row : rows) {
        if (row.effect != e) continue;
        // Immunity ends the touch before a damage routine is called, and false tells the caller
        // that the round need not stop.
        if (player->immunity_flags[row.immunity]) return false;
        if (melee_element_damage_hook)
            melee_element_damage_hook(row.routine, dmg, row.message, row.cause);
        else if (projection_element_damage_hook)
            projection_element_damage_hook(row.routine, dmg, row.message, row.cause);
        else
            damage_player(dmg, 0, row.message, row.cause);
        return true;
    }
    return false;
}

}  // namespace

// The symbols "v" and "*" count whatever the flags say. Other monsters count when they pass walls,
// unless their symbol is in the second list, which marks wall-passers that hands can still hit.
bool insubstantial_monster(int race) {
    const monster_kind& r = monster_kind_list[race];
    const char c = static_cast<char>(r.default_char);
    if (c && std::strchr("v*", c)) return true;
    return (r.behaviour_flags & B_FLAG("PASS_WALL")) && !(c && std::strchr("adDEX.", c));
}

// A stored style other than karate becomes karate, so an unset value settles after one call. The
// bonuses are marked for recalculation along with the switch.
void toggle_unarmed_style() {
    if (player->unarmed_style == SKILL_KARATE) {
        player->unarmed_style = SKILL_WRESTLING;
        message_printf("%s", "You are now wrestling.");
    } else {
        player->unarmed_style = SKILL_KARATE;
        message_printf("%s", "You are now using karate.");
    }
    player->pending_update |= pending_update.bonuses;
    player->pending_redraw |= pending_redraw.gear_symbols;
}

// Returns false when nothing was fought: no monster there, a peaceful one, or an unseen presence
// that bare hands cannot touch. True also covers refusals from fear or for want of a blessing,
// some of which set command_energy to 0.
bool attack_monster_at(int y, int x) {
    if (!grid_in_level(y, x) || !monster_list || !monster_kind_list) return false;
    const int index = cave_monster_index[y][x];
    dungeon_monster* m = monster_at_slot(index);
    if (!m) return false;
    const monster_kind& r = monster_kind_list[m->race];
    monster_memory& memory = monster_memory_list[m->race];
    object_entry& primary = inventory[inventory_slot.weapon];
    object_entry& second = inventory[inventory_slot.arm];
    const int style = player->unarmed_style == SKILL_WRESTLING ? SKILL_WRESTLING : SKILL_KARATE;
    // A skill percentage from 0 to 100 for the weapon held, or for the unarmed style when the
    // weapon slot is empty. The bash, the refund after a kill and the after-effects reuse it.
    const int skill_pct =
        skill_blend(primary.k_idx ? melee_skill_for_weapon(primary.tval) : style, 0, 100);
    char name[80];

    // Comes before any change to the monster or the player, so a peaceful monster is neither woken
    // nor tracked.
    if (m->status & monster_status.peaceful) {
        format_monster_name(name, sizeof name, *m, 0x44);
        if (r.kind_flags & K_FLAG("ANIMAL"))
            message_printf("%^s scampers out of your way.", name);
        else
            message_printf("You push past %s.", name);
        return false;
    }
    bool was_disguised = false;
    // Seeing through the disguise happens in the middle of the attack, so was_disguised later
    // denies the sneak bonus. A frightened player stops here, with the disguise already gone.
    if ((m->status & monster_status.disguised) && m->visibility) {
        m->status &= static_cast<uint16_t>(~monster_status.disguised);
        was_disguised = true;
        format_monster_name(name, sizeof name, *m, 0xc8);
        if (player->counter_afraid) {
            char pronoun[80];
            format_monster_name(pronoun, sizeof pronoun, *m, 0x31);
            message_printf("%^s appears, but you are too frightened to fight %s!", name, pronoun);
            return true;
        }
        message_printf("You find yourself fighting %s!", name);
    }
    const bool impaired = player->counter_blind || player->counter_confused || player->counter_hallucinating;
    int sneak_bonus = 0;
    if (!impaired && m->visibility == 2 && !was_disguised) {
        if (m->sleep) {
            sneak_bonus = skill_blend(SKILL_BURGLARY, 5, 45);
            // Arms a sneak critical for this attack. A blended skill of 40 beats the roll of 0 to
            // 79 half the time, and 80 or more beats it without fail. The bit must be cleared on
            // the exits below, or it would carry over to the next attack.
            if (player->sneaking && !(m->status & monster_status.aware) &&
                skill_blend(SKILL_BURGLARY, 0, 100) > random_below(80))
                player->melee_specials |= melee_specials.sneak_crit;
        } else if (m->mode > 20) {
            sneak_bonus = skill_blend(SKILL_BURGLARY, 0, 50);
        }
    }
    if (m->visibility == 2) track_monster_race(m->race);
    if (m->visibility) track_monster_health(index);
    format_monster_name(name, sizeof name, *m, 0x40);
    if (player->counter_afraid) {
        if (m->visibility) {
            message_printf("You are too afraid to attack %s!", name);
            // Holding back from a monster in plain view costs no energy. Walking into an unseen
            // one leaves the cost as it stood.
            player->command_energy = 0;
        } else {
            message_printf("%s", "Something scary is in your way!");
        }
        player->melee_specials &= static_cast<uint16_t>(~melee_specials.sneak_crit);
        return true;
    }
    const int cover = terrain_cover_modifier(m->race, cave_feat[y][x]);
    const int armour = r.armour + cover;
    // The larger count of the two hands sets the length of the round, since both hands are tried
    // within the same numbered blow.
    const int max_blows = player->blows_per_round > player->blows_extra ? player->blows_per_round : player->blows_extra;
    int blows_done = 0;
    bool fear = false;

    // Closing steps for the early return after a fatal bash; the end of the blow loop repeats them
    // for the usual path.
    auto finish = [&]() {
        player->melee_specials &= static_cast<uint16_t>(~melee_specials.sneak_crit);
        player->soul_steal_pending = 0;  // a later kill by other means is not soul-stolen
        interrupt_player(0);
    };

    // Shield bash.
    const bool shield = second.k_idx && second.tval == tval.shield && !player->shield_on_back;
    // A bash is skipped when a sneak attack or an armed special would be wasted on it. With a
    // deepest level of 40, monsters below level 10 are not worth bashing either.
    if (shield && sneak_bonus == 0 && player->melee_specials == 0 && m->visibility &&
        r.level >= player->deepest_level / 4 && (grid_feature_flags(y, x) & TF_PASSABLE) &&
        !insubstantial_monster(m->race)) {
        // The tables store adjustments around 128, hence the subtraction. The result is weighed
        // against level * 15 + 300: at level 20 a value of 60 succeeds once in ten tries.
        int b = (stat_adj_to_hit[table_index_of(STAT_DEX)] - 128) / 2;
        if (player->realm == 0)
            b += skill_pct;
        else if (player->oath == 0)
            b += skill_blend(primary.k_idx ? melee_skill_for_weapon(primary.tval) : style, 0, 50);
        if (r.behaviour_flags & B_FLAG("EVASIVE")) b /= 8;
        if (b != 0) {
            // Someone weak with bare hands leans more on the shield. Power 40 with skill 10 gives
            // f = 4 and doubles b; the cap of 8 limits the gain to four times. The divisor is held
            // at 1 or more so that no skill does not divide by zero.
            if (!primary.k_idx && skill_pct < player->power / 2) {
                int f = player->power / (skill_pct > 1 ? skill_pct : 1);
                if (f > 8) f = 8;
                b = b * f / 2;
            } else if (primary.k_idx && primary.dice_count * primary.dice_sides * player->blows_per_round <
                                            3 * second.dice_count * second.dice_sides) {
                // A shield that outweighs the weapon's round is used twice as readily: 2d5 with
                // two blows makes 20, less than the 24 of a 1d8 shield times 3.
                b *= 2;
            }
        }
        if (b > random_below(r.level * 15 + 300)) {
            message_format_typed(msg_hit, 0, "%s", "You get in a shield bash!");
            const int strength = player->ability_melee + player->weight / 8 + player->carried_weight / 80 +
                                 second.weight / 3;
            // The dice are multiplied by whole steps of strength and power: strength 110 and power
            // 36 give 5 + 3 = 8 times the roll. The deadliness adjustment is added once, after
            // that.
            int damage = roll_dice(second.dice_count, second.dice_sides) * (strength / 20 + player->power / 12) +
                         stat_adj_deadliness[table_index_of(STAT_STR)] - 128;
            if (damage > 125) damage = 125;
            // Needs more than 21 damage. At 100 damage the shout comes in 79 of 100 cases.
            if (damage > 0 && random_below(damage) + 21 < damage) message_format_typed(msg_hit, 0, "%s", "WHAMM!");
            // A fatal bash ends the attack here, with no blows made and no further use of m.
            if (damage_monster(index, -1, damage < 0 ? 0 : damage, &fear, nullptr)) {
                finish();
                return true;
            }
            if (random_below(r.level + 200) + 1 < strength) {
                message_format_typed(msg_hit, 0, "%^s is stunned.", name);
                // The sum is built in an int and capped at 24 before it goes back into the byte.
                const int stun = m->stun + 4 + random_below(11);
                m->stun = static_cast<uint8_t>(stun > 24 ? 24 : stun);
            }
            if (random_below(2 * r.level + 400) + 1 < strength && !(r.kind_flags & K_FLAG("NO_CONF"))) {
                message_format_typed(msg_hit, 0, "%^s appears confused.", name);
                const int c = m->confusion + 2 + random_below(4);
                m->confusion = static_cast<uint8_t>(c > 255 ? 255 : c);
            }
            // Low dexterity costs the player blows after a bash. The loop starts at blows_done +
            // 1, so with three blows a roll of 3 uses up the whole round.
            if (stat_adj_to_hit[table_index_of(STAT_DEX)] - 108 < random_below(80) + 1)
                blows_done = random_below(max_blows > 0 ? max_blows : 1) + 1;
        }
    }

    // The hands.
    int weapons = 0;
    bool barehanded = player->unarmed_active != 0;
    if (barehanded) {
        if (insubstantial_monster(m->race) && !player->counter_blessed && !player->counter_holy_aura) {
            if (!m->visibility) {
                message_printf("%s", "You sense a presence, but can neither see nor touch it.");
                interrupt_player(0);
                player->melee_specials &= static_cast<uint16_t>(~melee_specials.sneak_crit);
                return false;
            }
            message_printf("You cannot harm %s with martial arts unless blessed.", name);
            // The test comes before the flag is learned: the first futile try keeps its cost, and
            // once the race is known to pass walls the refusal is free.
            if (memory.known_behaviour_flags & B_FLAG("PASS_WALL")) player->command_energy = 0;
            memory.known_behaviour_flags |= B_FLAG("PASS_WALL");
            player->melee_specials &= static_cast<uint16_t>(~melee_specials.sneak_crit);
            return true;
        }
    } else {
        // Adding the two bools gives 0, 1 or 2. Holding no real weapon, such as just a shield,
        // means fighting with bare hands.
        weapons = object_is_weapon(primary) + object_is_weapon(second);
        if (weapons == 0) barehanded = true;
    }
    // Raised before the first blow so that a kill within the loop can find it, and cleared again
    // as soon as the loop is done.
    if (player->gear_soulsteal) player->soul_steal_pending = 1;

    bool landed_any = false, dead = false, touched = false, escaped = false, impact = false;
    bool throw_ready = false;
    int karate_effect = 0;  // 1 confuse, 2 slow, 3 stun
    int knock_power = 0;
    // Besides running out of blows, the round stops when the monster dies, the player slips away
    // or the touch of the monster hurts.
    for (int i = blows_done + 1; i <= max_blows && !dead && !escaped && !touched; i++) {
        // Later blows drop a unique's title: "Name, the Title" becomes "Name". The full name is
        // rebuilt first because name is a shared buffer.
        if (i > 1 && (r.gen_flags & G_FLAG("UNIQUE"))) {
            format_monster_name(name, sizeof name, *m, 0x40);
            trim_name_at_comma(name);
        }
        const object_entry* hand = nullptr;
        bool landed = false;
        int used_skill = 0;  // the landed try's skill, which also weighs its critical
        // The second hand gets its try just when the first did not land, so one numbered blow hits
        // at most once. With three blows for the weapon and two extra, blow 3 has no second try.
        for (int h = 1; h <= 2 && !landed; h++) {
            if (h == 1 && i > player->blows_per_round) continue;
            if (h == 2 && !(weapons == 2 && i <= player->blows_extra && object_is_weapon(second))) continue;
            const object_entry& o = h == 1 ? primary : second;
            if (h == 2 && !object_is_weapon(o)) continue;
            // An item's skill bonus counts double. Bare hands ignore whatever item lies in the
            // slot.
            const int skill = player->ability_melee + (o.k_idx && !barehanded ? 2 * o.to_skill : 0) + sneak_bonus;
            // The resistance check runs after a successful roll because of the short circuit, and
            // a resisted blow is treated as a miss.
            if (roll_to_hit(skill, armour, m->visibility) &&
                !resolve_blow_resistance(o.k_idx && !barehanded ? &o : nullptr, m, attack_mode.melee)) {
                landed = true;
                hand = &o;
                used_skill = skill;
            }
        }
        // The bonus covers both tries of the first blow and is gone afterwards, whether or not
        // that blow landed.
        sneak_bonus = 0;
        if (!landed) {
            message_format_typed(msg_miss, 0, "You miss %s.", name);
            play_sound(msg_miss);
            continue;
        }
        int damage = 0;
        const bool weapon_blow = hand && !barehanded && object_is_weapon(*hand);
        if (weapon_blow) {
            uint32_t f1 = 0, f2 = 0, f3 = 0;
            all_object_flags(*hand, &f1, &f2, &f3);
            if (f3 & object_flags3.IMPACT) impact = true;
            char text[ATTACK_TEXT_SIZE];
            damage = roll_attack_damage(attack_mode.melee, hand, m, name,
                                        player->deadliness_bonus + hand->to_deadliness, used_skill, text, sizeof text, 0);
        } else {
            // Martial arts.
            int average, s, bound;
            // The oath sets the ceiling of martial skill: highest with iron, lowest with the other
            // oaths, and in between for the burglars' guild or no oath.
            const bool iron = player->oath & oath_flags.iron;
            const bool other_oath = player->oath && !iron && !(player->oath & oath_flags.burglars_guild);
            if (style == SKILL_WRESTLING) {
                s = 2 * stat_adj_martial_arts[table_index_of(STAT_STR)];
                bound = iron ? skill_blend(SKILL_WRESTLING, 45, 90)
                        : other_oath ? skill_blend(SKILL_WRESTLING, 30, 65)
                                     : skill_blend(SKILL_WRESTLING, 40, 80);
                average = skill_blend(SKILL_WRESTLING, 1, bound + s);
                // One blow in four may set up a throw, which then has to beat three quarters of
                // the monster's level: with average 40 against level 40, a roll of 30 or more, or
                // 11 in 40. The throw itself waits until the loop is over.
                if (random_below(4) == 0 && random_below(average) + 1 >= r.level * 3 / 4) throw_ready = true;
            } else {
                s = stat_adj_martial_arts[table_index_of(STAT_STR)] / 2 + stat_adj_martial_arts[table_index_of(STAT_DEX)];
                bound = iron ? skill_blend(SKILL_KARATE, 40, 85)
                        : other_oath ? skill_blend(SKILL_KARATE, 25, 60)
                                     : skill_blend(SKILL_KARATE, 35, 75);
                average = skill_blend(SKILL_KARATE, 1, bound + s);
                // A third of the blows may carry an effect, and the three kinds are equally
                // likely. A later blow overwrites an earlier choice, so at most one is applied
                // after the loop.
                if (random_below(3) == 0 && random_below(average) + 1 >= r.level * 3 / 4)
                    karate_effect = random_below(3) == 0 ? 1 : random_below(2) == 0 ? 2 : 3;
            }
            uint8_t dice = 0, sides = 0;
            dice_for_average(average, &dice, &sides, true);
            damage = roll_dice(dice, sides);
            int bonus = 0;
            // The 100 added here lifts the chance of a power blow towards certainty. The fivefold
            // cut below cannot apply, since this branch demands clear senses and a visible
            // monster.
            if ((player->melee_specials & melee_specials.sneak_crit) && !impaired && m->visibility &&
                random_below(skill_blend(style, 0, 100)) > random_below(r.level)) {
                message_printf("%s", "You get in a sneak attack!");
                bonus = 100;
            }
            int chance = realm_lore_bonus(m->race) + bonus;
            if (player->melee_specials & melee_specials.vorpal_blows) chance += 20;
            // Full darkness around a guild burglar adds 20 points, provided the player's own grid
            // is dark too.
            if ((player->oath & oath_flags.burglars_guild) && player_grid_dark() && m->visibility == 2)
                chance += surrounding_darkness_percent(1) / 5;
            if (player->counter_confused || player->counter_hallucinating || !m->visibility) chance /= 5;
            const bool power = random_below(100) < chance;
            if (power) damage += damage / 2;
            const int group = (style == SKILL_WRESTLING ? 6 : 0) + (power ? 3 : 0);
            message_format_typed(msg_hit, 0, "You %s %s%c", martial_blow_names[group + random_below(3)], name,
                                 power ? '!' : '.');
            // Spreads the damage without shifting its mean: 20 gives halves of 10, so the result
            // runs from 10 to 30. The floor of 1 keeps a landed blow from doing nothing.
            const int h1 = divide_random_round(damage, 2), h2 = divide_random_round(damage, 2),
                      h3 = divide_random_round(damage, 2);
            damage = damage + random_below(h1 + h2 + 1) - h3;
            if (damage < 1) damage = 1;
            int16_t& avg = style == SKILL_WRESTLING ? player->wrestling_avg_damage : player->karate_avg_damage;
            // A running average stored at ten times its value. The first blow of 20 stores 200,
            // and steady blows of 20 keep it there: 180 + 20.
            avg = static_cast<int16_t>(avg == 0 ? 10 * damage : divide_random_round(9 * avg, 10) + damage);
            int32_t d = damage;
            // Applied after the average is updated, so the record shows the bare style without
            // bonuses against particular monsters.
            apply_slay_brand_bonus(&d, nullptr, m, false);
            damage = d;
        }
        play_sound(msg_hit);
        // Noise is added once a round, at the first hit, and is halved for bare hands.
        if (!landed_any) {
            int noise = player->noise / 2 + scale_by_skill_root(0, 800);
            if (barehanded) noise /= 2;
            pending_noise += noise;
        }
        // Comes before the damage, so even a killing blow can hurt the hand.
        if (barehanded) touched = barehanded_touch(r);
        // Must be set before damage_monster runs, so that the global names the skill behind this
        // blow; the next line replaces it for bare hands.
        effect_source_code = static_cast<int16_t>(melee_skill_for_weapon(hand && hand->k_idx && !barehanded ? hand->tval : 0));
        if (barehanded) effect_source_code = static_cast<int16_t>(style);
        const bool first_landed = !landed_any;
        landed_any = true;
        const int max_hp = m->max_hit_points;
        // True means the monster died. The code after the loop touches m just when dead is false.
        if (damage_monster(index, -1, damage, &fear, nullptr)) {
            dead = true;
            // Skilled fighters of these two oaths get back the energy of unused blows: a kill on
            // blow 2 of 4 halves the cost. Skill 80 is sure of it, and below 60 there is no
            // refund.
            if ((player->oath & (oath_flags.iron | oath_flags.burglars_guild)) && skill_pct >= random_below(21) + 60 &&
                i < max_blows)
                player->command_energy = static_cast<int16_t>(player->command_energy * i / max_blows);
            break;
        }
        // Specials of a hit that did not kill.
        if ((player->melee_specials & melee_specials.confusing_blows) && !m->confusion) {
            if (r.kind_flags & K_FLAG("NO_CONF")) {
                if (m->visibility == 2) {
                    learn_kind(m, K_FLAG("NO_CONF"));
                    message_printf("%^s is unaffected.", name);
                }
            } else if (random_below(player->power + 25) < r.level + 1 + random_below(10)) {
                // With power 35 against level 29, a roll of 0 to 59 must reach a bar of 30 to 39,
                // so the monster resists a little more often than not.
                if (m->visibility == 2) message_printf("%^s shakes off the confusion.", name);
            } else {
                if (m->visibility == 2) message_format_typed(msg_hit, 0, "%^s appears confused.", name);
                m->confusion = 10;
            }
            // Rolled even when the monster resisted, so the glow fades after three attempts on
            // average.
            if (random_below(3) == 0) {
                message_format_typed(msg_hit, 0, "%s", "Your hands stop glowing.");
                player->melee_specials &= static_cast<uint16_t>(~melee_specials.confusing_blows);
                player->pending_redraw |= pending_redraw.activity;
            }
        }
        if (player->melee_specials & melee_specials.black_breath) {
            if (r.kind_flags & K_FLAG("UNDEAD")) {
                if (m->visibility == 2) learn_kind(m, K_FLAG("UNDEAD"));
                message_printf("%^s is immune!", name);
            } else if (random_below(160) < r.level + random_below(60)) {
                if (m->visibility == 2) message_printf("%^s wards off your deadly blow.", name);
            } else if (!(m->status & monster_status.black_breath)) {
                m->status |= monster_status.black_breath;
                if (m->visibility == 2) message_format_typed(msg_hit, 0, "%^s is stricken with the Black Breath!", name);
            }
            // Spent by the first blow that lands without killing, whether or not it took hold.
            player->melee_specials &= static_cast<uint16_t>(~melee_specials.black_breath);
            player->pending_redraw |= pending_redraw.activity;
            message_printf("%s", "Your hands stop radiating Night.");
        }
        // The odds grow with the blow number: of four blows, the first escapes half the time, the
        // second three times in four, and the third for certain. The after-effects on the monster
        // are still worked out.
        if ((player->melee_specials & melee_specials.flee_after_strike) && random_below(max_blows) <= i) {
            message_printf("%s", "You escape into the shadows!");
            random_teleport_player(skill_blend(SKILL_BURGLARY, 6, 12), true, false);
            escaped = true;
            player->melee_specials &= static_cast<uint16_t>(~melee_specials.flee_after_strike);
            player->pending_redraw |= pending_redraw.activity;
        }
        // Tried at the first landed blow alone. Damage of 30 against 100 full hit points gives 30
        // + 25 = 55 percent, and max_hp is held at 1 or more against a division by zero.
        if (first_landed && damage > 0 && impact &&
            random_below(100) < damage * 100 / (max_hp > 1 ? max_hp : 1) + 25) {
            knock_power = damage;
            // One time in three the impact also ends the round.
            if (random_below(3) == 0) break;
        }
        // A painful touch ends the round, so the blows not made are refunded: stopping at blow 1
        // of 4 leaves a quarter of the cost.
        if (touched && i < max_blows)
            player->command_energy = static_cast<int16_t>(player->command_energy * i / max_blows);
    }

    player->melee_specials &= static_cast<uint16_t>(~melee_specials.sneak_crit);
    player->soul_steal_pending = 0;
    interrupt_player(0);
    if (!dead) {
        // Even a round of misses wakes the monster.
        m->sleep = 0;
        if (throw_ready && !(r.gen_flags & G_FLAG("NEVER_MOVE")) && !insubstantial_monster(m->race)) {
            message_printf("You throw %s to the ground!", name);
            // Takes between one and two thirds of the skill from the monster's energy: skill 60
            // costs it 20 to 40.
            adjust_monster_energy(m, -(skill_pct / 3 + random_below(2 * skill_pct / 3 - skill_pct / 3 + 1)));
        }
        // Skill 70 against level 40 rolls 0 to 99 and needs 40, so the effect gets through in 60
        // of 100 cases. Immunities are then tested one by one, and a visible monster teaches its
        // immunity to the player.
        if (karate_effect && random_below(skill_pct + 30) >= r.level / 2 + 20) {
            if (karate_effect == 1 && !m->confusion) {
                if (r.kind_flags & K_FLAG("NO_CONF")) {
                    if (m->visibility) learn_kind(m, K_FLAG("NO_CONF"));
                } else {
                    message_format_typed(msg_hit, 0, "%^s appears confused.", name);
                    const int c = m->confusion + 2 + random_below(skill_pct / 7 + 1);
                    m->confusion = static_cast<uint8_t>(c > 255 ? 255 : c);
                }
            } else if (karate_effect == 2 && m->speed >= r.speed - 8) {
                // Immunity to sleep also protects against being slowed.
                if (r.kind_flags & K_FLAG("NO_SLEEP")) {
                    if (m->visibility) learn_kind(m, K_FLAG("NO_SLEEP"));
                } else if (m->slow == 0) {
                    m->slow = 5;
                    message_format_typed(msg_hit, 0, "%^s is hindered.", name);
                }
            } else if (karate_effect == 3 && !m->stun) {
                if (r.kind_flags & K_FLAG("NO_STUN")) {
                    if (m->visibility) learn_kind(m, K_FLAG("NO_STUN"));
                } else {
                    message_format_typed(msg_hit, 0, "%^s is stunned.", name);
                    const int st = m->stun + 3 + random_below(skill_pct / 6 + 1);
                    m->stun = static_cast<uint8_t>(st > 255 ? 255 : st);
                }
            }
        }
        if (knock_power > 0 && !(r.innate_spells & monster_flag(monster_innate_spell_names, "BRTH_FORCE"))) {
            // Big or heavy symbols are harder to move. Damage 60 would mean 60 / 15 + 1 = 5 grids,
            // cut to 3; for a "D" it shrinks to 20 and gives 2. The added 1 means the distance is
            // not zero, however small the damage.
            const char c = static_cast<char>(r.default_char);
            if (c && std::strchr("DGP#X", c))
                knock_power /= 3;
            else if (c && std::strchr("OTdgv&", c))
                knock_power /= 2;
            int distance = knock_power / 15 + 1;
            if (distance > 3) distance = 3;
            if (melee_thrust_away_hook)
                melee_thrust_away_hook(index, distance);
            else if (projection_thrust_away_hook)
                projection_thrust_away_hook(-1, m->y, m->x, distance);
        }
        // damage_monster reports fear through the pointer during the round; the message waits
        // until here, so it appears once and not for a monster that died.
        if (fear && m->visibility) {
            play_sound(msg_flee);
            message_format_typed(msg_flee, 0, "%^s flees in terror!", name);
        }
    }
    // Use teaches about the gear: after a round with at least one hit, each slot has its own one
    // in ten chance. It does not matter which hand landed the blow.
    if (landed_any && notice_object_on_use_hook) {
        if (primary.k_idx && random_below(10) == 0) notice_object_on_use_hook(&primary, inventory_slot.weapon, 0);
        if (object_is_weapon(second) && random_below(10) == 0)
            notice_object_on_use_hook(&second, inventory_slot.arm, 0);
    }
    map_refresh_status_item(14);
    return true;
}
