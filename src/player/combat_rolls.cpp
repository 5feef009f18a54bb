/*
 * Works out what an attack does to a monster: whether it lands, whether it is evaded or glances
 * off, and how much damage it deals. roll_attack_damage takes the object's dice, adds the critical
 * level as extra dice, scales the sides by deadliness and by launcher or throwing skill, rolls,
 * and has apply_slay_brand_bonus add a flat amount. roll_to_hit and resolve_blow_resistance are
 * not called from it, so a caller runs them itself. These functions also print messages, fill in
 * monster memory, train burglary and use up temporary brands, so a damage roll belongs to a real
 * attack and not to an estimate.
 */
#include "player/combat_rolls.h"

#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "game/melee_hooks.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "state/char_tables.h"
#include "player/experience.h"
#include "player/innate.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/grids.h"
#include "state/level_storage.h"

// Empty until a function is assigned, so it has to be tested before it is called.
void (*notice_object_on_use_hook)(object_entry*, int, int) = nullptr;

namespace {

// Looks a flag up by name among the kind flags, so the result may only be tested against
// kind_flags. Behaviour flags such as EVASIVE come from another table and their bits mean
// something else.
#define K_FLAG(n) monster_flag(monster_kind_flag_names, n)
constexpr uint32_t EVASIVE = monster_flag(monster_behaviour_flag_names, "EVASIVE");

const monster_kind& race_of(const dungeon_monster* m) { return monster_kind_list[m->race]; }
// Stricter than being visible at all: a visibility of 1 or a disguise fails. It decides when kind
// flags are learned and when a missile message may name its target.
bool seen_clearly(const dungeon_monster* m) {
    return m->visibility == 2 && !(m->status & monster_status.disguised);
}
// Memory is kept by race, so what is learned from one monster holds for every other of its race.
void learn_kind(dungeon_monster* m, uint32_t flag) {
    if (seen_clearly(m)) monster_memory_list[m->race].known_kind_flags |= flag;
}
monster_memory* memory_ptr(const dungeon_monster* m) { return &monster_memory_list[m->race]; }
}  // namespace

// The chance is the share of the skill left after armour: skill 80 against armour 20 gives 60 *
// 100 / 80 = 75 percent, cut to 37 at visibility 0 and to 50 at visibility 1. A skill below 1
// divides by 1, which avoids a division by zero.
bool roll_to_hit(int skill, int armour, int visibility) {
    int chance = divide_random_round((skill - armour) * 100, skill < 1 ? 1 : skill);
    if (visibility == 0)
        chance /= 2;
    else if (visibility == 1)
        chance = chance * 2 / 3;
    // The limits come after the visibility cut, so even a hopeless attack keeps 5 percent and a
    // perfect one can still miss.
    if (chance < 5) chance = 5;
    if (chance > 95) chance = 95;
    return random_below(100) < chance;
}

// The modifier grows with the monster's armour. At armour 50, water gives -13, rubble 15, and
// trees 12 less up to 20 for nature lore, so a skilled character can turn trees into a negative
// value. Other terrain gives 0.
int terrain_cover_modifier(int race, int feature) {
    const uint8_t a = monster_kind_list[race].armour;
    if (feature == feat.water) return -static_cast<int>(static_cast<uint8_t>(a / 5)) - 3;
    if (feature == feat.trees) return static_cast<uint8_t>(a / 7 + 5) - skill_blend(SKILL_NATURE_LORE, 0, 20);
    if (feature == feat.rubble) return static_cast<uint8_t>(a / 5 + 5);
    return 0;
}

// Returns true when the attack comes to nothing. Evasion is tried first and applies to any attack;
// resistance follows and needs an object of a suitable type.
bool resolve_blow_resistance(const object_entry* object, dungeon_monster* m, int mode) {
    const int t = object ? object->tval : 0;
    const char* noun = "missile";
    if (mode == attack_mode.trap)
        noun = "trap";
    else if (t == tval.shot)
        noun = "shot";
    else if (t == tval.arrow)
        noun = "arrow";
    else if (t == tval.bolt)
        noun = "bolt";
    else if (tval_is_weapon(t))
        noun = "weapon";
    const monster_kind& r = race_of(m);
    char name[80];
    format_monster_name(name, sizeof name, *m, 0x40);

    if ((r.behaviour_flags & EVASIVE) && m->sleep == 0 && m->confusion == 0) {
        // An alert evasive monster avoids two attacks in three, or one in two while stunned. Sleep
        // or confusion rules evasion out.
        const bool evades = (m->stun ? random_below(2) : random_below(3)) != 0;
        if (evades) {
            if (m->visibility) {
                if (mode == attack_mode.melee)
                    message_format_typed(msg_miss, 0, "%^s evades your blow!", name);
                else if (mode == attack_mode.trap)
                    message_format_typed(msg_miss, 0, "%^s dodges your %s!", name, noun);
                else
                    message_format_typed(msg_miss, 0, "%^s dodges!", name);
                memory_ptr(m)->known_behaviour_flags |= EVASIVE;
            }
            return true;
        }
    }
    // Bare hands and objects of other types cannot glance off, so only the evasion test applies to
    // them.
    if (!object || t < 16 || t > 23 || t == 19) return false;
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(*object, &f1, &f2, &f3);
    const bool vorpal = (f1 & object_flags1.VORPAL) != 0;
    const bool blunt = t == tval.shot || t == tval.hafted;
    const uint32_t im = blunt ? K_FLAG("IM_BLUNT") : K_FLAG("IM_EDGED");
    const uint32_t res = blunt ? K_FLAG("RES_BLUNT") : K_FLAG("RES_EDGED");
    int chance = 0;
    uint32_t flag = 0;
    // Immunity is tested before resistance. Vorpal lowers the chance of a harmless hit from 85 to
    // 70 percent, or from 60 to 33. With neither flag the chance stays 0 and the roll below always
    // lets the blow through.
    if (r.kind_flags & im) {
        chance = vorpal ? 70 : 85;
        flag = im;
    } else if (r.kind_flags & res) {
        chance = vorpal ? 33 : 60;
        flag = res;
    }
    const char* verb = "glances off of";
    // strchr also finds the terminator when it is given a zero character, so default_char has to
    // be nonzero as well.
    if (blunt) verb = std::strchr("G*A", r.default_char) && r.default_char ? "passes harmlessly through" : "bounces off of";
    bool first = false;
    // The flag is learned before the roll, so a clear view teaches it even when this blow gets
    // through. The fuller message appears only if that same first blow is also stopped.
    if (flag && seen_clearly(m) && !(memory_ptr(m)->known_kind_flags & flag)) {
        memory_ptr(m)->known_kind_flags |= flag;
        first = true;
    }
    if (random_below(100) >= chance) return false;
    if (!seen_clearly(m)) return true;
    if (first) {
        // The chance doubles as a key to the wording, so these numbers have to match the ones set
        // above.
        const char* fmt = chance == 85   ? "Your %s does almost no damage to %s!"
                          : chance == 70 ? "Your %s does very little damage to %s!"
                          : chance == 60 ? "Your %s does little damage to %s!"
                                         : "Your %s is partially resisted by %s.";
        message_printf(fmt, noun, name);
    } else {
        message_printf("Your %s %s %s.", noun, verb, name);
    }
    return true;
}

// The result is 100 times too large on purpose of its callers' arithmetic, since nothing is
// divided here: with a table entry of 20, a value of 45 becomes 5400, or 3600 for a negative
// bonus. A penalty of 100 percent or more gives 0, never a negative value.
void scale_by_bonus_percent(int32_t* value, int bonus) {
    if (bonus < -150) bonus = -150;
    if (bonus > 150) bonus = 150;
    const int t = deadliness_percent_table[bonus < 0 ? -bonus : bonus];
    if (bonus >= 0)
        *value *= 100 + t;
    else if (t >= 100)
        *value = 0;
    else
        *value *= 100 - t;
}

// Moves from high with no burglary skill down to low as the blend nears 400, whose root is 20. The
// root makes early skill count most: with low 10 and high 50, a blend of 100 already gives 50 - 40
// * 10 / 20 = 30.
int scale_by_skill_root(int low, int high) {
    return high - divide_random_round((high - low) * integer_sqrt(skill_blend(SKILL_BURGLARY, 0, 400)), 20);
}

// Takes the best of three lores and does not add them, so a monster of two kinds counts once. The
// iron oath is tested first, which makes its cap of 60 apply whatever the realm.
int realm_lore_bonus(int race) {
    const int cap = (player->oath & oath_flags.iron) ? 60 : player->realm == 0 ? 40 : 10;
    const uint32_t kf = monster_kind_list[race].kind_flags;
    int best = 0;
    auto take = [&](uint32_t flag, int skill) {
        if (kf & flag) {
            const int v = skill_blend(skill, 0, cap);
            if (v > best) best = v;
        }
    };
    take(K_FLAG("DEMON"), SKILL_HOLY_ALLIANCE);
    take(K_FLAG("ANIMAL"), SKILL_NATURE_LORE);
    take(K_FLAG("UNDEAD"), SKILL_BLOOD_DOMINION);
    return best;
}

// Falls back to "blow", so that messages can be built for an attack without an object.
static void object_plain_name(char* out, size_t size, const object_entry* o) {
    if (o && o->k_idx)
        format_object_name(out, size, o, 0, 0);
    else
        format_bounded(out, size, "%s", "blow");
}

// Returns the number of extra dice, either 0 or 2 to 5. Quiet results are written to text for the
// caller to use, while the strongest hits are announced here and leave text empty.
int missile_critical(int power, bool thrown_by_hand, bool target_perceived, const char* monster_name,
                     const object_entry* object, dungeon_monster* m, char* text, size_t text_size) {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    if (object) all_object_flags(*object, &f1, &f2, &f3);
    int total = power;
    // Each bonus is taken from the unmodified power, so they add up and do not compound: power 90
    // thrown by hand with a vorpal object gives 90 + 30 + 45 = 165.
    if (thrown_by_hand) total += power / 3;
    if (f1 & object_flags1.VORPAL) total += power / 2;
    if ((player->oath & oath_flags.burglars_guild) && player_grid_dark() && target_perceived)
        total += power * surrounding_darkness_percent(1) / 200;
    total += realm_lore_bonus(m->race);
    const bool clear = seen_clearly(m);
    // At most one of these cuts applies. A blind character aiming at an unperceived target loses
    // two thirds once, not twice.
    if (player->counter_blind || player->counter_confused)
        total /= 3;
    else if (player->counter_hallucinating || !target_perceived)
        total /= 3;
    else if (m->visibility < 2 || (m->status & monster_status.disguised))
        total = total * 2 / 3;
    char oname[80];
    object_plain_name(oname, sizeof oname, object);
    if (text && text_size) text[0] = '\0';
    const int r = random_below(total + 200);
    // A critical needs a roll within total - 30 out of total + 200, so a total of 170 succeeds 140
    // times in 370 and one of 30 or less never does.
    if (r + 1 > total - 30) {
        if (text) {
            if (clear)
                format_bounded(text, text_size, "The %s hits %s", oname, monster_name);
            else
                format_bounded(text, text_size, "The %s finds a mark", oname);
        }
        return 0;
    }
    int level = 2;
    // The rarest level is tried first, and each failed roll gives way to the next lower one. A
    // high total opens the better levels but does not guarantee them.
    if (total > 120 && random_below(32) == 0)
        level = 5;
    else if (total > 80 && random_below(16) == 0)
        level = 4;
    else if (total > 40 && random_below(8) == 0)
        level = 3;
    if (m->sleep && clear) {
        if (thrown_by_hand && level > 2)
            message_format_typed(msg_hit, 0, "%s", "Assassin strike!");
        else
            message_format_typed(msg_hit, 0, "%s", "You rudely awaken the monster!");
    }
    if (!clear) {
        if (text) format_bounded(text, text_size, "The %s finds a mark", oname);
    } else if (level == 2) {
        if (text) format_bounded(text, text_size, "The %s penetrates %s", oname, monster_name);
    } else if (level == 3) {
        message_format_typed(msg_hit, 0, "The %s drives into %s!", oname, monster_name);
    } else {
        message_format_typed(msg_hit_hi_superb, 0, "The %s transpierces %s!", oname, monster_name);
    }
    return level;
}

// The melee critical: the extra dice of one landed blow.
static int melee_critical(int power, const object_entry* object, uint32_t f1, dungeon_monster* m) {
    // The larger of the two blow counts is used further down to spread energy loss and stunning
    // over a turn, so that many quick blows gain no more than a few slow ones.
    const int blows = player->blows_per_round > player->blows_extra ? player->blows_per_round : player->blows_extra;
    const bool vorpal = (f1 & object_flags1.VORPAL) || (player->melee_specials & melee_specials.vorpal_blows);
    int total = vorpal ? power + power / 2 : power;
    if ((player->oath & oath_flags.burglars_guild) && player_grid_dark() && m->visibility)
        total += power * surrounding_darkness_percent(1) / 200;
    // A sneak attack makes the critical certain, but confusion, hallucination or an unseen target
    // cancels it. A visibility of 1 only halves the total and leaves the sneak attack in force.
    bool sneak = (player->melee_specials & melee_specials.sneak_crit) != 0;
    total += realm_lore_bonus(m->race);
    bool critical = false;
    if (player->counter_confused || player->counter_hallucinating || m->visibility == 0) {
        total /= 3;
        sneak = false;
    } else {
        if (m->visibility == 1) total /= 2;
        if (sneak) critical = true;
    }
    // Without a sneak attack the chance is total - 20 in total + 200: a total of 130 gives 110 in
    // 330, or one in three.
    if (!critical) critical = random_below(total + 200) + 1 <= total - 20;
    const int t = object ? object->tval : 0;
    const bool blade = t == tval.polearm || t == tval.sword;
    char name[80];
    format_monster_name(name, sizeof name, *m, 0x40);
    int level = 0;
    if (critical) {
        level = 2;
        if (total > 160 && random_below(40) == 0)
            level = 5;
        else if (total > 80 && random_below(12) == 0)
            level = 4;
        else if (total > 40 && random_below(3) == 0)
            level = 3;
        // Burglary can lift the level past 5, so the last message branch covers everything above
        // 4.
        if (sneak) level += skill_blend(SKILL_BURGLARY, 0, 2);
        if (m->visibility && m->sleep)
            message_format_typed(msg_hit, 0, "%s",
                                 level <= 3 ? "You rudely awaken the monster!" : "You ruthlessly sneak attack!");
        if (!m->visibility) {
            message_format_typed(msg_hit, 0, "%s", "You hit something.");
        } else if (level == 2) {
            message_format_typed(msg_hit_good, 0, "You strike %s.", name);
        } else if (level == 3) {
            message_format_typed(msg_hit_great, 0, blade ? "You hack at %s!" : "You pound %s!", name);
        } else if (level == 4) {
            if (blade && vorpal)
                message_format_typed(msg_hit_superb, 0, "%s", "Your vorpal blade goes snicker-snack!");
            else
                message_format_typed(msg_hit_superb, 0, blade ? "You slice into %s!" : "You bludgeon %s!", name);
        } else {
            if (blade && vorpal)
                message_format_typed(msg_hit_hi_great, 0, "%s", "Your vorpal blade goes snicker-snack!");
            else
                message_format_typed(msg_hit_hi_great, 0, "You *smite* %s!", name);
        }
        // A polearm takes 60 energy in all, shared among the blows: 20 each at three blows.
        if (t == tval.polearm) adjust_monster_energy(m, -(60 / (blows < 1 ? 1 : blows)));
        // A monster already stunned is left alone. The chance is one in three times the blow
        // count, so one in six at two blows.
        if (t == tval.hafted && m->stun == 0 && random_below(3 * (blows < 1 ? 1 : blows)) == 0)
            melee_stun_bolt(m, skill_blend(SKILL_SPELL_RESISTANCE, 10, 110));
    } else {
        if (m->visibility)
            message_format_typed(msg_hit, 0, "You hit %s.", name);
        else
            message_format_typed(msg_hit, 0, "%s", "You hit something.");
    }
    // The effect has one chance in 30 of ending after a blow. This comes after the critical is
    // worked out, so the blow that ends it still has the benefit.
    if ((player->melee_specials & melee_specials.vorpal_blows) && random_below(30) == 0) {
        player->melee_specials &= static_cast<uint16_t>(~melee_specials.vorpal_blows);
        message_printf("%s", "Your weapon is no longer gleaming.");
    }
    if (sneak) {
        const int lv = monster_kind_list[m->race].level;
        add_skill_practice(lv * lv / 3 + 3, SKILL_BURGLARY);
    }
    return level;
}

// Melee and fired attacks can score a critical, but a thrown object can do so only if it is made
// for throwing. The critical level raises the number of dice, so its worth depends on the sides
// worked out afterwards.
int roll_attack_damage(int mode, const object_entry* object, dungeon_monster* m, const char* monster_name,
                       int deadliness, int power, char* text, size_t text_size, int damage_bonus_bits) {
    if (text && text_size) text[0] = '\0';
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    const bool present = object && object->k_idx;
    if (present) all_object_flags(*object, &f1, &f2, &f3);
    int dice = present ? object->dice_count : 0;
    const int own_sides = present ? object->dice_sides : 0;
    if (mode == attack_mode.melee)
        dice += melee_critical(power, object, f1, m);
    else if (mode == attack_mode.fired)
        dice += missile_critical(power, false, m->visibility != 0, monster_name, object, m, text, text_size);
    else if (mode == attack_mode.thrown && (f1 & object_flags1.THROWING))
        dice += missile_critical(power, true, m->visibility != 0, monster_name, object, m, text, text_size);
    // Carries ten times the average of one die, then times 100 from the deadliness step. Eight
    // sides give 45, then 4500 at no bonus, and (2 * 4500 - 1000) / 1000 turns that back into 8
    // sides. A launcher multiplier of 2 gives 17 sides, which doubles the average from 4.5 to 9.
    int32_t mult = 5 * (own_sides + 1);
    scale_by_bonus_percent(&mult, deadliness);
    if (mode == attack_mode.fired) {
        mult *= player->launcher_multiplier;
    } else if (mode == attack_mode.thrown && (f1 & object_flags1.THROWING)) {
        const int cap = (player->oath & oath_flags.iron)             ? 100
                        : (player->oath & oath_flags.burglars_guild) ? 90
                        : player->oath == 0                          ? 85
                                                                     : 70;
        // Divided by ten below, so the skill multiplies the average by 2 up to the cap, which is
        // 10 under the iron oath. The division comes last to keep the fractions of the steps
        // before it.
        mult *= skill_blend(SKILL_THROWING, 20, cap);
        if (f1 & object_flags1.PERFECT_BALANCE) mult += mult / 2;
        const int t = present ? object->tval : 0;
        if (!tval_is_weapon(t) && !tval_is_launcher(t)) mult /= 2;
        mult = divide_random_round(mult, 10);
    }
    int sides = divide_random_round(2 * mult - 1000, 1000);
    // A crippling penalty brings mult to 0 and the formula to -1, which is no valid die.
    if (sides < 0) sides = 0;
    int32_t damage = roll_dice(dice, sides);
    if (damage_bonus_bits & DAMAGE_BONUS_10) damage += 10;
    if (damage_bonus_bits & DAMAGE_BONUS_20) damage += 20;
    apply_slay_brand_bonus(&damage, object, m, false);
    return damage < 0 ? 0 : damage;
}

// Adds one flat amount, the best slay or brand that applies, so several of them do not stack. It
// comes after the dice are rolled and is not multiplied by a critical. For a trap, the character's
// own flags and temporary effects are left out.
void apply_slay_brand_bonus(int32_t* damage, const object_entry* object, dungeon_monster* m, bool by_trap) {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    const bool present = object && object->k_idx;
    if (present) all_object_flags(*object, &f1, &f2, &f3);
    if (!by_trap) {
        // The character's flags are merged in and the intrinsic ones of the shape then masked out.
        // Both steps have to come before the first slay is tested.
        uint32_t s1 = 0, s2 = 0, s3 = 0;
        shape_flags_and_bonuses(&s1, &s2, &s3, true, false);
        f1 |= s1;
        f2 |= s2;
        f3 |= s3;
        uint32_t i1 = 0, i2 = 0, i3 = 0;
        shape_intrinsic_flags(&i1, &i2, &i3, true);
        f1 &= ~i1;
        f2 &= ~i2;
        f3 &= ~i3;
    }
    const int t = present ? object->tval : 0;
    const bool can_slay = t == 0 || tval_is_ammo(t) || tval_is_weapon(t);
    int best = 0;
    if (can_slay) {
        const monster_kind& r = race_of(m);
        const int ego = present ? object->ego_idx : 0;
        auto slay = [&](bool has, uint32_t race_flag, int value) {
            // The monster's flag is learned whenever a slay matches, even if a stronger one has
            // already set the bonus.
            if (!has || !(r.kind_flags & race_flag)) return;
            learn_kind(m, race_flag);
            if (value > best) best = value;
        };
        slay(f1 & object_flags1.SLAY_ANIMAL, K_FLAG("ANIMAL"), ego == 96 ? 15 : 10);
        slay(f1 & object_flags1.SLAY_EVIL, K_FLAG("EVIL"), 10);
        slay(f1 & object_flags1.SLAY_UNDEAD, K_FLAG("UNDEAD"), ego == 97 ? 27 : 18);
        slay(f1 & object_flags1.SLAY_DEMON, K_FLAG("DEMON"), ego == 98 ? 27 : 18);
        slay(f1 & object_flags1.SLAY_ORC, K_FLAG("ORC"), 10);
        slay(f1 & object_flags1.SLAY_TROLL, K_FLAG("TROLL"), 18);
        slay(f1 & object_flags1.SLAY_GIANT, K_FLAG("GIANT"), 18);
        slay(f1 & (object_flags1.SLAY_DRAGON | object_flags1.KILL_DRAGON), K_FLAG("DRAGON"),
             (f1 & object_flags1.KILL_DRAGON) ? 27 : 18);
        auto brand = [&](bool has, uint32_t immunity, int value, uint32_t hurt, int hurt_value) {
            if (!has) return;
            // An immune monster gets nothing from this brand, but the player learns why. A
            // vulnerable one replaces the normal value: a fire brand rises from 14 to 21, and the
            // stronger flame brand from 22 to 33.
            if (r.kind_flags & immunity) {
                learn_kind(m, immunity);
                return;
            }
            if (hurt && (r.kind_flags & hurt)) {
                learn_kind(m, hurt);
                value = hurt_value;
            }
            if (value > best) best = value;
        };
        const bool flame = f1 & object_flags1.BRAND_FLAME;
        brand(f1 & object_flags1.BRAND_ACID, K_FLAG("IM_ACID"), 10, 0, 0);
        brand(f1 & object_flags1.BRAND_ELEC, K_FLAG("IM_ELEC"), 14, 0, 0);
        brand(f1 & (object_flags1.BRAND_FIRE | object_flags1.BRAND_FLAME), K_FLAG("IM_FIRE"), flame ? 22 : 14, K_FLAG("HURT_FIRE"),
              flame ? 33 : 21);
        brand(f1 & object_flags1.BRAND_COLD, K_FLAG("IM_COLD"), 14, K_FLAG("HURT_COLD"), 21);
        brand(f1 & (object_flags1.BRAND_POIS | object_flags1.BRAND_VENOM), K_FLAG("IM_POIS"),
              (f1 & object_flags1.BRAND_VENOM) ? 22 : 14, 0, 0);
        bool tunnel = false;
        if (present) {
            const uint32_t tf = object_pval_flags.TUNNEL;
            // Any of the three pvals may carry tunnelling, and only a positive value counts, so a
            // digging penalty does not hurt rock monsters.
            tunnel = ((object->pval1_flags & tf) && object->pval1 > 0) ||
                     ((object->pval2_flags & tf) && object->pval2 > 0) ||
                     ((object->pval3_flags & tf) && object->pval3 > 0);
        }
        slay((f3 & object_flags3.IMPACT) || tunnel, K_FLAG("HURT_ROCK"), 14);
        slay(f3 & object_flags3.LITE, K_FLAG("HURT_LITE"), 14);
    }
    if (!by_trap) {
        // Temporary brands lose one count per attack, whether or not they helped. The flags were
        // read above, so the last count still works for this attack.
        if (player->counter_acid_brand) change_acid_brand(player->counter_acid_brand - 1);
        if (player->counter_elec_brand) change_electricity_brand(player->counter_elec_brand - 1);
        if (player->counter_fire_brand) change_fire_brand(player->counter_fire_brand - 1);
        if (player->counter_cold_brand) change_cold_brand(player->counter_cold_brand - 1);
        if (player->counter_pois_brand) change_poison_brand(player->counter_pois_brand - 1);
        if ((player->melee_specials & melee_specials.holy_fury) && random_below(20) == 0) {
            player->melee_specials &= static_cast<uint16_t>(~melee_specials.holy_fury);
            message_printf("%s", "You no longer strike with holy force.");
        }
    }
    *damage += best;
}

// Adds the source's complete flags to those stored on the target. Nothing is ever cleared, and the
// change stays on the target object.
void merge_object_flags(object_entry* target, const object_entry* source) {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(*source, &f1, &f2, &f3);
    target->flags1 |= f1;
    target->flags2 |= f2;
    target->flags3 |= f3;
}
