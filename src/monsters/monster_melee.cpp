/*
 * Resolves melee blows struck by a monster, either at the player or at another monster. For the
 * player, each blow passes from method text and flags to a hit test, then to an effect that deals
 * damage and side effects, and last to cuts or stuns, fire and frost auras and the monster memory.
 * Against another monster, a blow mostly becomes a damage roll plus a kind number, delivered as a
 * bolt. Work owned by other modules is reached through hook pointers that may be null. A blow can
 * kill or move either side, so both loops check again who is still there before going on.
 */
#include "monsters/monster_melee.h"

#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "player/combat_rolls.h"
#include "state/options.h"
#include "magic/launchers.h"
#include "magic/projection_hooks.h"
#include "monsters/learned_defences.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/monster_turn.h"
#include "monsters/turn_stand_ins.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "objects/pack.h"
#include "player/dodging.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"

// These start out null, and the code here tests each one before calling it. With a null hook the
// side effect is skipped, except that disenchantment, disease and elemental damage then try a
// projection hook instead.
void (*quake_area_hook)(int, int, int) = nullptr;
bool (*mushroom_burst_hook)(int, int, int, const object_entry*) = nullptr;
bool (*random_blink_player_hook)(int) = nullptr;
void (*magical_disenchant_hook)(int) = nullptr;
int (*drain_pack_charges_hook)(int) = nullptr;
void (*disease_player_hook)(int) = nullptr;
void (*decrease_stat_hook)(int, const char*, const char*) = nullptr;
void (*element_damage_player_hook)(int, int, const char*) = nullptr;

namespace {

// The values of M and E serve as case labels and the effects are subtracted from one another, so
// blow_method and blow_effect must be usable in constant expressions.
#define K_FLAG(n) monster_flag(monster_kind_flag_names, n)
#define G_FLAG(n) monster_flag(monster_gen_flag_names, n)
#define B_FLAG(n) monster_flag(monster_behaviour_flag_names, n)
#define M(n) blow_method(n)
#define E(n) blow_effect(n)

// Indexes into player->resist_flags.
constexpr int RESIST_POISON = 4, RESIST_FEAR = 5, RESIST_BLIND = 8, RESIST_CONFUSION = 9, RESIST_CHAOS = 14,
              RESIST_DISENCHANT = 15;

// Hit-test power and theft mark of each effect.
struct effect_row {
    // Added to three times the monster's level to form the power of the hit roll, so a low value
    // makes the blow easier to avoid.
    uint8_t power;
    // A theft blow can be dodged, but armour does not help against it.
    bool theft;
};
// Rows are indexed by effect number, so their order must follow blow_effect_names.
constexpr effect_row effect_rows[36] = {
    {0, false},  {60, false}, {60, false}, {60, false}, {60, false}, {20, false}, {15, false}, {5, true},
    {5, true},   {5, true},   {5, true},   {5, true},   {60, false}, {25, false}, {50, false}, {50, false},
    {50, false}, {50, false}, {5, false},  {10, false}, {10, false}, {5, false},  {10, false}, {10, false},
    {0, false},  {0, false},  {0, false},  {0, false},  {0, false},  {0, false},  {0, false},  {0, false},
    {5, false},  {5, false},  {5, false},  {5, false},
};
// Catches a table of the wrong length when an effect is added or removed. It cannot catch rows in
// the wrong order.
static_assert(sizeof effect_rows / sizeof effect_rows[0] == blow_effect_names.size());

// TOUCH exposes the monster to the player's auras, STUN and CUT allow a critical injury, SURE
// skips the hit test, and OWN_PUNCT marks texts that already end in punctuation.
constexpr uint8_t FLAG_TOUCH = 1, FLAG_STUN = 2, FLAG_CUT = 4, FLAG_SURE = 8, FLAG_OWN_PUNCT = 16;

// Rounds down: 3 dice of 6 sides give 3 * 7 / 2 = 10.
int blow_average(const monster_blow& b) { return b.dice * (b.sides + 1) / 2; }

// The method's text and flags; false for a method outside the table.
bool method_text(const monster_blow& b, const char** text, uint8_t* flags) {
    // Wording follows the average of the blow's dice, not the damage just rolled, so a weak roll
    // of a strong blow still reads as a strong one.
    const int a = blow_average(b);
    static const char* insults[8] = {"insults you!", "insults your mother!", "gives you the finger!", "humiliates you!",
                                     "defiles you!", "dances around you!", "makes obscene gestures!", "moons you!!!"};
    static const char* sneers[4] = {"offers you a pony for an outrageous sum",
                                    "waits to tell the Black Riders where you've gone",
                                    "tells you to clear out, or he'll break your neck",
                                    "sneers at the company you keep"};
    static const char* talk[8] = {"offers to sell you a pretty ring.", "bumps into you.", "hawks some cheap jewelry.",
                                  "casts a glance at your hands.", "rambles on about pretty innkeepers.",
                                  "whistles a merry tune.", "counts his money.", "shows you a pretty ring."};
    *flags = 0;
    switch (b.method) {
    case M("HIT"):
        *flags = FLAG_TOUCH | FLAG_STUN | FLAG_CUT;
        // Only these two effects grade the wording. An average of 10 reads "cuts you" for a wound
        // and "bashes you" for a batter.
        if (b.effect == E("WOUND"))
            *text = a < 5 ? "scratches you" : a < 20 ? "cuts you" : a < 30 ? "slashes you" : "gouges you";
        else if (b.effect == E("BATTER"))
            *text = a < 5 ? "hits you" : a < 20 ? "bashes you" : a < 30 ? "batters you" : "bludgeons you";
        else
            *text = "hits you";
        return true;
    case M("TOUCH"): *text = "touches you"; *flags = FLAG_TOUCH; return true;
    case M("PUNCH"): *text = "punches you"; *flags = FLAG_TOUCH | FLAG_STUN; return true;
    case M("KICK"): *text = "kicks you"; *flags = FLAG_TOUCH | FLAG_STUN; return true;
    case M("CLAW"):
        *text = a < 4 ? "scratches you" : a < 20 ? "claws you" : "slashes you";
        *flags = FLAG_TOUCH | FLAG_CUT;
        return true;
    case M("BITE"): *text = a <= 3 ? "nips you" : "bites you"; *flags = FLAG_TOUCH | FLAG_CUT; return true;
    case M("STING"): *text = "stings you"; *flags = FLAG_TOUCH; return true;
    case M("PECK"): *text = "pecks you"; *flags = FLAG_TOUCH | FLAG_CUT; return true;
    case M("XXX1"): *text = "XXX1's you"; return true;
    // The threshold is drawn from 10 to 20, so an average below 10 always butts, one of 20 or more
    // always tramples, and those between vary from blow to blow.
    case M("BUTT"):
        *text = a < random_below(11) + 10 ? "butts you" : "tramples you";
        *flags = FLAG_TOUCH | FLAG_STUN;
        return true;
    case M("CRUSH"): *text = a <= 9 ? "squeezes you" : "crushes you"; *flags = FLAG_TOUCH | FLAG_STUN; return true;
    case M("ENGULF"): *text = a < random_below(50) + 1 ? "engulfs you" : "envelops you"; *flags = FLAG_TOUCH; return true;
    case M("CRAWL"): *text = "crawls on you"; *flags = FLAG_TOUCH; return true;
    case M("DROOL"): *text = "drools on you"; return true;
    case M("SPIT"): *text = "spits on you"; return true;
    case M("SLIME"): *text = "You've been slimed!"; return true;
    // The outer threshold is drawn from 20 to 30 and the inner one from 5 to 10. An average of 7
    // therefore gazes "at" or "upon" by chance, while one of 30 or more always glares.
    case M("GAZE"):
        if (a < random_below(11) + 20)
            *text = a < random_below(6) + 5 ? "gazes at you" : "gazes upon you";
        else
            *text = "glares at you terribly";
        return true;
    case M("WAIL"): *text = "makes a horrible wail"; *flags = FLAG_SURE; return true;
    case M("SPORE"): *text = "releases a cloud of spores"; return true;
    case M("XXX4"): *text = "projects XXX4's at you"; return true;
    case M("BEG"): *text = "begs you for money"; return true;
    case M("INSULT"): *text = insults[random_below(8)]; *flags = FLAG_SURE | FLAG_OWN_PUNCT; return true;
    case M("SNEER"): *text = sneers[random_below(4)]; *flags = FLAG_SURE; return true;
    case M("TALK"): *text = talk[random_below(8)]; *flags = FLAG_SURE | FLAG_OWN_PUNCT; return true;
    // The caller takes false as the end of the attack, so text is left unset here.
    default: return false;
    }
}

// A saving throw that gets harder with level: at level 20 the roll is 0 to 69, so an ability_save
// of 35 succeeds half the time and 70 or more always does.
bool saved(int level) { return random_below(level / 2 + 60) < player->ability_save; }

// Clamps the stored index to 0..37, so callers can compare it with a roll without checking its
// range.
int table_index(int stat) {
    const int v = player->stat_table_index[stat];
    return v < 0 ? 0 : v > 37 ? 37 : v;
}

}  // namespace

// Returns the severity of a critical blow, 0 for none and at most 7. The maximum is the most the
// dice could roll, while damage is what remained after reductions, so good armour also makes
// criticals rarer.
int monster_blow_critical(int maximum, int damage, int effect) {
    // Passes with a chance of damage out of maximum: 15 damage from a blow that could do 20 passes
    // three times in four. Zero damage never passes, as the roll is at least 1.
    if (random_below(maximum < 1 ? 1 : maximum) + 1 > damage) return 0;
    int bonus = 0;
    // Wounding and battering pass half the time and gain a level. Other effects need damage above
    // a roll of 0 to 19 and then a one in five chance.
    if (effect == E("WOUND") || effect == E("BATTER")) {
        if (random_below(2) == 0) return 0;
        bonus = 1;
    } else {
        if (!(damage > random_below(20) && random_below(5) == 0)) return 0;
    }
    // The level is drawn from 1 up to about an eighth of the damage. A first quotient up to 5 is
    // drawn again, and a larger one becomes 6, which with the bonus gives the top level of 7. For
    // 20 damage the quotient lies between 2 and 3.
    int r = divide_random_round(damage, 8);
    if (r <= 5)
        r = divide_random_round(damage, 8);
    else
        r = 6;
    return bonus + random_below(r < 1 ? 1 : r) + 1;
}

namespace {
// Base and spread of the cut and the stun by critical level (7 and above alike).
constexpr int cut_base[8] = {0, 1, 5, 20, 50, 100, 200, 400};
constexpr int cut_spread[8] = {0, 5, 6, 21, 51, 101, 201, 401};
constexpr int stun_base[8] = {0, 1, 5, 15, 25, 35, 45, 55};
constexpr int stun_spread[8] = {0, 5, 11, 16, 21, 26, 31, 36};
// Keeps a level inside the eight rows, whatever the caller passes.
int level_row(int level) { return level < 0 ? 0 : level > 7 ? 7 : level; }
}  // namespace

// Row 0 returns 0 without a roll, since its spread is 0.
int critical_cut_amount(int level) {
    const int l = level_row(level);
    return l ? cut_base[l] + random_below(cut_spread[l]) : 0;
}

int critical_stun_amount(int level) {
    const int l = level_row(level);
    return l ? stun_base[l] + random_below(stun_spread[l]) : 0;
}

// Changes the damage in place. Armour 80 gives a divisor of 200, so 51 damage loses 80 * 51 / 200
// = 20 and becomes 31. Negative armour adds damage instead.
void reduce_damage_by_armour(int* damage, int armour) {
    // The floor of 100 keeps the divisor positive for very negative armour; at -50 the damage
    // grows by half.
    const int b = armour + 120 > 100 ? armour + 120 : 100;
    int d = *damage - armour * *damage / b;
    const int abs_a = armour < 0 ? -armour : armour;
    // Makes up for the integer division by moving the result one more point at random. With 31
    // left and armour 80, 2480 % 200 = 80, so the extra point comes off 80 times in 200. Damage of
    // 0 stays 0.
    if (random_below(b) < (d * abs_a) % b) d += armour > 0 ? -1 : 1;
    *damage = d;
}

// Returns false when the monster cannot attack at all, and true once an attack was carried out,
// even if each blow missed or the monster died of an aura. The pointer must lead into
// monster_list, because the index is taken from its offset; index 0 is refused.
bool monster_melee_attack(dungeon_monster* m, int, int) {
    if (!m || !monster_kind_list || m->race <= 0 || m->race >= size_limits.monster_races || m->race == 0) return false;
    const int index = static_cast<int>(m - monster_list);
    if (index <= 0 || index >= monster_list_size) return false;
    const monster_kind& r = monster_kind_list[m->race];
    if (r.gen_flags & G_FLAG("NEVER_BLOW")) return false;
    monster_memory& memory = monster_memory_list[m->race];
    // The floor of 1 keeps the level usable in rolls and divisions. Saving throws and some powers
    // below use the raw r.level instead.
    const int rlev = r.level < 1 ? 1 : r.level;
    int armour = player->armour_base + player->armour_bonus;
    // The invisibility bonus enters the damage reduction, and the cover worked out below, but not
    // the plain armour sum used in the hit test.
    if (player_hidden_from_monster(index, false)) armour += player->invisibility;
    const int feature = cave_feat[player->pos_y][player->pos_x];
    // Cover changes only the chance to be hit, not the damage. With armour 80, rubble gives 80 / 8
    // + 5 = 15, while standing in water costs 26.
    int cover = 0;
    if (feature == feat.rubble)
        cover = armour / 8 + 5;
    else if (feature == feat.trees)
        cover = armour / 20 + skill_blend(SKILL_NATURE_LORE, 0, 20);
    else if (feature == feat.water)
        cover = -(armour / 3);
    char name[80], killer[80];
    // One name is for messages and follows what the player perceives. The other is for the cause
    // of death, so it assumes the monster is seen.
    format_monster_name(name, sizeof name, *m, monster_name_mode.hallucination);
    format_monster_name(killer, sizeof killer, *m, monster_name_mode.assume_seen | monster_name_mode.indefinite_article);
    // Blows fill the slots from the front; the first slot without a method ends the list.
    int blows = 0;
    while (blows < MONSTER_BLOW_SLOTS && r.blows[blows].method) blows++;
    bool thief_flees = false;
    // leave_level can be set during a blow, and the rest of the attack is then dropped.
    for (int n = 0; n < blows && !player->leave_level; n++) {
        const monster_blow& b = r.blows[n];
        // Worked out again for each blow, as an earlier one may have changed what the player sees.
        // It decides whether the monster memory learns anything.
        const bool visible = m->visibility == 2 && !(m->status & monster_status.disguised);
        // An effect number beyond the table is treated as plain HURT, which also keeps the lookup
        // in effect_rows in range.
        const int effect = b.effect < blow_effect_names.size() ? b.effect : E("HURT");
        bool theft = effect_rows[effect].theft;
        int d = roll_dice(b.dice, b.sides);
        const char* text = nullptr;
        uint8_t flags = 0;
        if (!method_text(b, &text, &flags)) break;
        // Begging takes the theft path whatever its effect: it is always tested for a dodge, and
        // armour is ignored.
        if (b.method == M("BEG")) theft = true;
        int effect_power = effect_rows[effect].power;
        // A gaze gains power only while the player can see: +15 for a level 20 monster. Spores
        // gain +20 at that level, blind or not.
        if (b.method == M("GAZE") && !player->counter_blind) effect_power += 10 + r.level / 4;
        if (b.method == M("SPORE")) effect_power += 10 + r.level / 2;
        if (!(r.behaviour_flags & B_FLAG("NOMISS")) && !(flags & FLAG_SURE)) {
            int power = effect_power + 3 * rlev;
            // A stunned monster strikes with three quarters of its power: 60 + 3 * 20 = 120 drops
            // to 90.
            if (m->stun) power = power * 3 / 4;
            bool hit, dodged = false;
            // Thefts are always tested for a dodge, other blows only half the time. A theft that
            // is not dodged lands without an armour roll; other blows must still pass one.
            if (theft || random_below(2) == 0) {
                // The roll of 1 to the dodge value must reach level + 10. Against a level 20
                // monster a dodge value of 60 succeeds on 30 to 60, about half the time, and a
                // value below 30 never does.
                dodged = random_below(dodge_skill_value(160)) + 1 >= rlev + 10;
                hit = !dodged && (theft || roll_to_hit(power, (player->armour_base + player->armour_bonus + cover) * 3 / 4, 2));
            } else {
                hit = roll_to_hit(power, (player->armour_base + player->armour_bonus + cover) * 3 / 4, 2);
            }
            if (!hit) {
                // The method numbers from HIT to CRUSH are treated as one run. Other methods miss
                // without a message or an interruption.
                if (b.method >= M("HIT") && b.method <= M("CRUSH") && m->visibility) {
                    interrupt_player(1);
                    if (dodged)
                        message_printf("You dodge %s.", name);
                    else
                        message_printf("%^s misses you.", name);
                }
                // A miss still counts as a blow seen. The counter stops at 255 so that it cannot
                // wrap to 0 and bring back the first-time hints.
                if (visible && memory.blows_seen[n] < 255) memory.blows_seen[n]++;
                continue;
            }
        }
        interrupt_player(1);
        if (player->counter_evil_protection && (r.kind_flags & K_FLAG("EVIL"))) {
            // The monster is repelled when a roll of 1 to span exceeds 99. With v at 250, level 20
            // gives a span of 200 and repels about half the blows; level 60 leaves 1 in 100, and
            // from level 61 nothing is repelled.
            const int v = skill_blend(SKILL_HOLY_ALLIANCE, 250, 300);
            const int span = v - 5 * rlev / 2;
            if (random_below(span < 1 ? 1 : span) + 1 > 99) {
                if (visible) memory.known_kind_flags |= K_FLAG("EVIL");
                message_printf("%^s is repelled.", name);
                continue;
            }
        }
        // The text is only built here. It goes out with damage_player, so an effect that wants to
        // add words must append them before it calls hurt.
        char hit_text[200];
        size_t pos = 0;
        hit_text[0] = '\0';
        // This method's text is a whole sentence, so the monster's name is not put in front.
        if (b.method == M("SLIME")) {
            format_append(hit_text, sizeof hit_text, &pos, "%s", text);
        } else {
            format_append(hit_text, sizeof hit_text, &pos, "%^s %s", name, text);
            if (!(flags & FLAG_OWN_PUNCT)) {
                // The hint names the effect only until the blow has been seen once. Otherwise the
                // mark shows how hard it struck: with 90 hit points, more than 30 damage earns an
                // exclamation mark. That is measured before armour.
                const char* hint = nullptr;
                if (visible && memory.blows_seen[n] == 0) {
                    if (effect == E("UN_BONUS")) hint = " to disenchant!";
                    else if (effect == E("BLIND")) hint = " to blind!";
                    else if (effect == E("CONFUSE")) hint = " to confuse!";
                    else if (effect == E("TERRIFY")) hint = " to terrify!";
                    else if (effect == E("PARALYZE")) hint = " to paralyze!";
                    else if (effect == E("DISEASE")) hint = " and spreads disease!";
                }
                if (hint)
                    format_append(hit_text, sizeof hit_text, &pos, "%s", hint);
                else
                    format_append(hit_text, sizeof hit_text, &pos, "%c", d > player->hp_now / 3 ? '!' : '.');
            }
        }
        // A strong undead can inflict this with a blow of whatever effect, before the damage is
        // dealt. At level 50, with the blend at its low end, the chance is 1 in 150 for a unique
        // and 1 in 450 for others.
        if ((r.kind_flags & K_FLAG("UNDEAD")) && r.level >= 40 && !player->black_breath_afflicted) {
            const int odds = (r.gen_flags & G_FLAG("UNIQUE")) ? skill_blend(SKILL_BLOOD_DOMINION, 200, 400) - r.level
                                                              : skill_blend(SKILL_BLOOD_DOMINION, 500, 1000) - r.level;
            if (random_below(odds < 1 ? 1 : odds) == 0) {
                message_printf("%s", "Your foe calls upon your soul!");
                settle_message_line();
                message_format_typed(msg_type_212, 200, "%s", "You feel the Black Breath slowly draining you of life...");
                player->black_breath_afflicted = 1;
            }
        }
        {
            // Skill against the monster's type divides the damage. Only the best matching skill
            // counts; they do not add up. At a divisor of 167, 50 damage drops to about 30, and at
            // 125 to 40.
            const int t = player->realm == 0 ? 167 : 125;
            int p = 100;
            auto lore = [&](uint32_t flag, int skill) {
                if (r.kind_flags & flag) {
                    const int v = skill_blend(skill, 100, t);
                    if (v > p) p = v;
                }
            };
            lore(K_FLAG("UNDEAD"), SKILL_BLOOD_DOMINION);
            lore(K_FLAG("DEMON"), SKILL_HOLY_ALLIANCE);
            lore(K_FLAG("ANIMAL"), SKILL_NATURE_LORE);
            d = divide_random_round(100 * d, p);
        }
        // The method sets these as a start, and the WOUND and BATTER effects override them below.
        bool can_cut = (flags & FLAG_CUT) != 0, can_stun = (flags & FLAG_STUN) != 0;
        bool shattered = false;
        // The lambda changes d itself, so later steps, including the critical roll, see the damage
        // after armour. A case that needs the full value must copy it first. The player may be
        // dead when it returns, hence the checks that follow its calls.
        auto hurt = [&](bool with_armour) {
            if (with_armour) reduce_damage_by_armour(&d, armour);
            damage_player(d, 0, hit_text, killer);
        };
        switch (effect) {
        // Does no damage, so hurt is not called and the text must be printed here.
        case 0:
            if (!(flags & FLAG_OWN_PUNCT))
                message_printf("%^s %s%c", name, text, '.');
            else
                message_printf("%^s %s", name, text);
            break;
        case E("WOUND"):
            hurt(true);
            // A wound can cut even if the method cannot, and loses its chance to stun four times
            // in five. BATTER mirrors this.
            can_cut = true;
            if (random_below(5)) can_stun = false;
            break;
        case E("BATTER"):
            hurt(true);
            can_stun = true;
            if (random_below(5)) can_cut = false;
            break;
        case E("SHATTER"):
            // The chance rises with the damage before armour: 30 gives one in two, and 60 or more
            // is certain. The quake may throw the two apart; the blow still does its damage, but
            // no further blow follows.
            if (random_below(60) < d && quake_area_hook) {
                quake_area_hook(m->y, m->x, 6);
                if (grid_distance(player->pos_y, player->pos_x, m->y, m->x) >= 2) shattered = true;
            }
            hurt(true);
            break;
        case E("UN_BONUS"):
            hurt(true);
            if (!player->dead && !player->resist_flags[RESIST_DISENCHANT]) {
                if (magical_disenchant_hook)
                    magical_disenchant_hook(r.level / 4 + 15);
                else if (projection_disenchant_hook)
                    projection_disenchant_hook(r.level / 4 + 15);
            }
            // The monster learns from the attempt whether or not the player resisted. The same
            // holds for the other learning calls below.
            if (!player->dead) monster_learn_defense(index, 31);
            break;
        case E("UN_POWER"): {
            hurt(true);
            if (player->dead) break;
            const int e = drain_pack_charges_hook ? drain_pack_charges_hook(rlev) : 0;
            int hp = m->hit_points;
            // The drained energy e heals 2 hit points per unit when the monster uses no mana or
            // has it full. Otherwise mana comes first at 5 units a point: a gap of 4 with e = 30
            // uses 20, and the other 10 heal 20.
            if (r.mana == 0 || m->mana >= r.mana) {
                hp += 2 * e;
            } else {
                const int g = r.mana - m->mana;
                if (5 * g < e) {
                    m->mana = r.mana;
                    hp += 2 * (e - 5 * g);
                } else {
                    const int mana = m->mana + (e + 4) / 5;
                    m->mana = static_cast<uint8_t>(mana > 255 ? 255 : mana);
                }
            }
            // Healing never goes past the maximum. The health bar is redrawn only if it is
            // tracking this monster.
            m->hit_points = static_cast<int16_t>(hp > m->max_hit_points ? m->max_hit_points : hp);
            if (player->health_bar_monster == index) player->pending_redraw |= pending_redraw.health;
            break;
        }
        case E("LOSE_MANA"):
            if (player->mana_now > 0) {
                // With a maximum of 120 the drain is 2 to 13. Protection cuts it to a third, which
                // can round down to 0.
                int drain = random_below(player->mana_max / 10 > 0 ? player->mana_max / 10 : 1) + 2;
                if (player->counter_protection) drain /= 3;
                // The fraction is cleared only when the drain exceeds what is left. An exact match
                // also leaves 0 but takes the other branch.
                if (drain > player->mana_now) {
                    player->mana_now = 0;
                    player->mana_fraction = 0;
                    format_append(hit_text, sizeof hit_text, &pos, "%s", "  Your mana is gone!");
                } else {
                    player->mana_now = static_cast<int16_t>(player->mana_now - drain);
                    format_append(hit_text, sizeof hit_text, &pos, "%s", "  Your mana drains away.");
                }
                player->pending_redraw |= pending_redraw.mana;
            }
            hurt(true);
            if (!player->dead) monster_learn_defense(index, 15);
            break;
        case E("EAT_GOLD"):
            hurt(true);
            // A confused monster still does damage but steals nothing.
            if (player->dead || m->confusion) break;
            // At level 30 the roll is 0 to 29, so a dexterity index of 20 saves the purse two
            // times in three and 30 or more always does, unless the player is paralysed.
            if (!player->counter_paralyzed && random_below(r.level / 3 + 20) < table_index(STAT_DEX)) {
                message_printf("%s", "You quickly protect your money pouch!");
                if (random_below(2) == 0) thief_flees = true;
            } else {
                const int32_t g = player->gold;
                // The share shrinks as the purse grows. For 10000 gold, s = 5 + 8 = 13, so the
                // loss runs from 384 + 2 = 386 to 769 + 2 + 23 = 794. The cap matters for small
                // purses, where the flat part could exceed the gold held.
                const int s = integer_sqrt(g / 400) + 8;
                int32_t amount = g / (2 * s) + random_below(g / s - g / (2 * s) + 1) + 2 + random_below(24);
                if (amount > g) amount = g;
                player->gold -= amount;
                message_printf("%s", "Your purse feels lighter.");
                if (player->gold <= 0)
                    message_printf("%s", "All of your coins were stolen!");
                else
                    message_printf("%ld coins were stolen!", static_cast<long>(amount));
                player->pending_redraw |= pending_redraw.gold;
                thief_flees = true;
            }
            break;
        case E("EAT_ITEM"):
            hurt(true);
            if (player->dead || m->confusion) break;
            if (!player->counter_paralyzed && random_below(r.level / 4 + 20) < table_index(STAT_DEX)) {
                message_printf("%s", "You grab hold of your backpack!");
                // Unlike a guarded purse, a guarded pack always sends the thief away.
                thief_flees = true;
                break;
            }
            // Ten draws over 23 slots, skipping empty ones and artifacts, so a nearly empty pack
            // often loses nothing.
            for (int k = 0; k < 10; k++) {
                const int slot = random_below(23);
                object_entry& o = inventory[slot];
                if (!o.k_idx || o.artifact_idx) continue;
                object_entry one = o;
                one.quantity = 1;
                // A wand or rod takes its share of pval1 along: one of three with 10 between them
                // takes 3 and leaves 7. The share is subtracted from the stack only after the
                // monster has accepted the item.
                const bool charged = o.tval == tval.wand || o.tval == tval.rod;
                if (charged) one.pval1 = static_cast<int16_t>(o.pval1 / (o.quantity ? o.quantity : 1));
                if (!give_object_to_monster(index, one)) break;  // the list is full: nothing is taken
                char oname[80];
                format_object_name(oname, sizeof oname, &o, 0, 3);
                // The message needs the old quantity to tell one of several from the last, so it
                // comes before the count is lowered.
                message_printf("%sour %s (%c) was stolen!", o.quantity > 1 ? "One of y" : "Y", oname, slot_label(slot));
                if (charged) o.pval1 = static_cast<int16_t>(o.pval1 - one.pval1);
                adjust_pack_count(slot, -1);
                settle_pack_slot(slot);
                thief_flees = true;
                break;
            }
            break;
        case E("EAT_FOOD"):
            hurt(true);
            if (player->dead) break;
            // Only six draws are made, so food often escapes when the pack holds few stacks of it.
            for (int k = 0; k < 6; k++) {
                const int slot = random_below(23);
                object_entry& o = inventory[slot];
                if (!o.k_idx || o.tval != tval.food) continue;
                char oname[80];
                format_object_name(oname, sizeof oname, &o, 0, 0);
                if (b.method == M("SLIME") && o.sval > 28)
                    message_printf("%s", "It got at your rations!");
                else
                    message_printf("%s %s (%c) was eaten!", o.quantity > 1 ? "One of your" : "Your last", oname,
                                   slot_label(slot));
                // The hook gets the pack entry itself, so it has to run before the count drops and
                // the slot is settled.
                if (mushroom_burst_hook) mushroom_burst_hook(0, m->y, m->x, &o);
                adjust_pack_count(slot, -1);
                settle_pack_slot(slot);
                break;
            }
            break;
        case E("EAT_LITE"): {
            hurt(true);
            if (player->dead) break;
            object_entry& light = inventory[inventory_slot.light];
            if (light.k_idx && light.pval1 > 0) {
                uint32_t f1 = 0, f2 = 0, f3 = 0;
                all_object_flags(light, &f1, &f2, &f3);
                if (!(f3 & object_flags3.NO_FUEL)) {
                    // Burns off 250 to 500 units but leaves at least 1, so this effect never puts
                    // the light out.
                    const int fuel = light.pval1 - (250 + random_below(251));
                    light.pval1 = static_cast<int16_t>(fuel < 1 ? 1 : fuel);
                    if (!player->counter_blind) message_printf("%s", "Your light dims.");
                    player->pending_window |= pending_window.equipment;
                }
            }
            break;
        }
        case E("HUNGER"): {
            hurt(true);
            if (player->dead) break;
            const int roll = random_below(100);
            // k runs from 2 to 5; a higher value means a smaller loss.
            int k = 2 + (roll < player->ability_save ? 1 : 0);
            if (player->digests_slowly) k += 2;
            const int32_t food = player->nourishment;
            // The message does not decide the loss. Food goes down even when the player is told
            // the effects were resisted.
            if (k < 3 || food <= player->food_levels[2] + 1000)
                message_printf("%s", "You feel hungry...");
            else
                message_printf("%s", "You resist the effects!");
            // Takes the smaller of food / k and food / 5 + 500. At 10000 food, k = 2 would take
            // 5000 but is held to 2500, while k = 5 takes 2000.
            const int32_t a = food / k, c = food / 5 + 500;
            change_food(food - (a < c ? a : c));
            break;
        }
        case E("POISON"): {
            // Copied before resistance lowers d, so the length of the poisoning depends on the
            // blow's strength. Monsters shown as J trade half the damage for twice the duration.
            int lasting = d;
            if (r.default_char == 'J') {
                lasting = 2 * d;
                d /= 2;
            }
            const bool res = player->resist_flags[RESIST_POISON], temp = player->counter_res_pois != 0;
            // With no protection the damage stays whole, with one kind it is two thirds, and with
            // both it is half: 30 becomes 30, 20 or 15. Armour is not applied.
            d = 2 * d / (4 - (res ? 0 : 1) - (temp ? 0 : 1));
            hurt(false);
            if (player->dead) break;
            monster_learn_defense(index, 20);
            // Either protection prevents the poisoning itself. A lasting value of 30 starts at 38
            // to 68, or adds 1 to 30 to a poisoning already running.
            if (!res && !temp) {
                if (player->counter_poisoned)
                    change_poison(player->counter_poisoned + 1 + random_below(lasting > 0 ? lasting : 1));
                else
                    change_poison(lasting + 8 + random_below(lasting + 1));
            }
            break;
        }
        case E("ACID"):
        case E("ELEC"):
        case E("FIRE"):
        case E("COLD"): {
            static const char* covers[4] = {"  You are covered in acid!", "  You are struck by electricity!",
                                            "  You are enveloped in flames!", "  You are covered with frost!"};
            // Relies on the four elements having consecutive effect numbers in the order of the
            // texts above.
            const int element = effect - E("ACID");
            format_append(hit_text, sizeof hit_text, &pos, "%s", covers[element]);
            // One third strikes directly, past armour, and two thirds go through the element hook.
            // The rounding makes the parts add up to the whole: 31 splits into 11 and 20. Critical
            // rolls later see only the direct third.
            const int full = d;
            d = (d + 2) / 3;
            hurt(false);
            if (!player->dead) {
                if (element_damage_player_hook)
                    element_damage_player_hook(element, 2 * full / 3, killer);
                else if (projection_element_damage_hook)
                    projection_element_damage_hook(element, 2 * full / 3, nullptr, killer);
            }
            if (!player->dead) monster_learn_defense(index, 16 + element);
            break;
        }
        case E("BLIND"):
            hurt(true);
            if (player->dead) break;
            if (!player->resist_flags[RESIST_BLIND]) {
                // The timed effects from here on share a pattern: resistance blocks them, a saving
                // throw shakes them off, a repeat adds only 2, and a fresh case lasts a base plus
                // a roll that grows with level. At level 40 blindness starts at 13 to 22.
                if (saved(r.level)) {
                    if (!player->counter_blind) message_printf("%s", "You shake off the blindness.");
                } else if (player->counter_blind) {
                    change_blindness(player->counter_blind + 2);
                } else if (change_blindness(random_below(rlev / 4 > 0 ? rlev / 4 : 1) + 13)) {
                    message_printf("%s", "Your eyes begin to sting.");
                }
            }
            monster_learn_defense(index, 24);
            break;
        case E("CONFUSE"):
            hurt(true);
            if (player->dead) break;
            if (!player->resist_flags[RESIST_CONFUSION]) {
                if (saved(r.level)) {
                    if (!player->counter_confused) message_printf("%s", "You shake off the confusion.");
                } else {
                    change_confusion(player->counter_confused ? player->counter_confused + 2
                                                              : random_below(rlev / 4 > 0 ? rlev / 4 : 1) + 7);
                }
            }
            monster_learn_defense(index, 25);
            break;
        case E("TERRIFY"):
            hurt(true);
            if (player->dead) break;
            if (player->resist_flags[RESIST_FEAR]) {
                if (!player->counter_afraid) message_printf("%s", "You refuse to be frightened.");
            } else if (saved(r.level)) {
                if (!player->counter_afraid) message_printf("%s", "You stand your ground!");
            } else {
                change_fear(player->counter_afraid ? player->counter_afraid + 2
                                                   : random_below(rlev / 4 > 0 ? rlev / 4 : 1) + 16);
            }
            monster_learn_defense(index, 21);
            break;
        case E("PARALYZE"):
            hurt(true);
            if (player->dead) break;
            if (player->has_free_action)
                message_printf("%s", "You are unaffected!");
            else if (saved(r.level))
                message_printf("%s", "You resist the paralyzation!");
            else if (!player->counter_paralyzed)
                change_paralysis(random_below(rlev / 10 > 0 ? rlev / 10 : 1) + 7);
            monster_learn_defense(index, 14);
            break;
        case E("HALLU"):
            hurt(true);
            if (player->dead) break;
            if (player->resist_flags[RESIST_CHAOS]) {
                if (!player->counter_hallucinating) message_printf("%s", "You ignore the hallucination.");
            } else if (saved(r.level)) {
                if (!player->counter_hallucinating)
                    message_printf("%s", "Your vision blurs for a moment, but then clears.");
            } else {
                change_hallucination(player->counter_hallucinating ? player->counter_hallucinating + 2
                                                                   : random_below(rlev / 5 > 0 ? rlev / 5 : 1) + 26);
            }
            monster_learn_defense(index, 30);
            break;
        case E("DISEASE"): {
            // Taken before armour lowers d, so armour softens the wound but not the disease: 10
            // damage always gives a power of 25.
            const int power = 2 * d + 5;
            hurt(true);
            if (!player->dead) {
                if (disease_player_hook)
                    disease_player_hook(power);
                else if (projection_disease_hook)
                    projection_disease_hook(power);
            }
            break;
        }
        case E("LOSE_STR"):
        case E("LOSE_INT"):
        case E("LOSE_WIS"):
        case E("LOSE_DEX"):
        case E("LOSE_CON"):
        case E("LOSE_CHR"):
        case E("LOSE_ALL"): {
            static const char* texts[6][2] = {
                {"You feel weaker.", "You feel weaker for a moment, but it passes."},
                {"You have trouble thinking clearly.", "You have trouble thinking clearly, but your mind quickly clears."},
                {"Your wisdom is drained.", "Your wisdom is sustained."},
                {"You feel more clumsy.", "You feel clumsy for a moment, but it passes."},
                {"Your health is damaged.", "Your health is sustained."},
                {"Your features are twisted.", "You keep your good looks."},
            };
            hurt(true);
            if (player->dead || !decrease_stat_hook) break;
            // The single-stat effects must be numbered in the same order as the stats and the
            // texts. LOSE_ALL runs through the six stats, each with its own message.
            const int first = effect == E("LOSE_ALL") ? 0 : effect - E("LOSE_STR");
            const int last = effect == E("LOSE_ALL") ? 5 : first;
            for (int s = first; s <= last; s++) {
                const char* sustained = texts[s][1];
                // Characters with a low charisma index get their own wording.
                if (s == STAT_CHR && table_index(STAT_CHR) <= 11) sustained = "You keep what looks you have.";
                decrease_stat_hook(s, texts[s][0], sustained);
            }
            break;
        }
        case E("LOSE_LUC"):
            hurt(true);
            if (!player->dead) change_bad_luck(player->luck - 5 - random_below(6), "You feel unlucky...");
            break;
        case E("EXP_10"):
        case E("EXP_20"):
        case E("EXP_40"):
        case E("EXP_80"): {
            hurt(true);
            if (player->dead) break;
            const int step = effect - E("EXP_10");
            static const int keep[4] = {95, 90, 75, 50};
            static const int mean[4] = {20, 40, 80, 160};
            // A held life force blocks the drain outright 95, 90, 75 or 50 times in 100, less
            // often for the stronger effects.
            if (player->life_held && random_below(100) < keep[step]) {
                message_printf("%s", "You keep hold of your life force!");
                break;
            }
            // For EXP_40 and a character_power of 1000 this is 20 plus a value around 80, so about
            // 100. A held life force that fails its roll above still cuts the loss to a tenth.
            const int amount = character_power() / 50 + random_normal(mean[step], mean[step] / 4);
            if (!player->life_held) {
                message_printf("%s", "You feel your life draining away!");
                drain_skills(amount, false);
            } else {
                message_printf("%s", "You feel your life slipping away!");
                drain_skills(amount / 10, false);
            }
            break;
        }
        default:  // HURT and anything outside the table
            hurt(true);
            break;
        }
        // Death ends the attack before criticals, auras and the blow count. The death tally stops
        // at 32767.
        if (player->dead) {
            memory.deaths = static_cast<int16_t>(memory.deaths < 32767 ? memory.deaths + 1 : 32767);
            break;
        }
        // The effect may have removed the monster, for example through the quake hook, so m must
        // be checked before it is used further.
        if (m->hit_points < 0 || m->max_hit_points == 0 || !m->race) break;
        // A blow cuts or stuns but never does both; a coin toss settles it.
        if (can_cut && can_stun) {
            if (random_below(2))
                can_stun = false;
            else
                can_cut = false;
        }
        if (can_cut || can_stun) {
            const int level = monster_blow_critical(b.dice * b.sides, d, effect);
            if (level > 0) {
                if (can_cut) {
                    const int amount = critical_cut_amount(level);
                    // A fresh injury counts in full, while one on top of an old one counts half
                    // for cuts and a third for stuns: a 30 point cut on top of 40 gives 55.
                    change_cuts(player->counter_cut ? player->counter_cut + amount / 2 : amount);
                } else {
                    const int amount = critical_stun_amount(level);
                    change_stun(player->counter_stun ? player->counter_stun + amount / 3 : amount);
                }
            }
        }
        // Only blows that touch the player meet the auras. Fire is tried first, and frost is
        // skipped if fire has killed the monster.
        if (flags & FLAG_TOUCH) {
            struct aura {
                int16_t counter;
                uint32_t immunity;
                const char* death;
                const char* survived;
            };
            const aura auras[2] = {
                {player->counter_fire_aura, K_FLAG("IM_FIRE"), " turns into a pile of ash.", "%^s is suddenly very hot!"},
                {player->counter_frost_aura, K_FLAG("IM_COLD"), " freezes solid!", "%^s is suddenly very cold!"},
            };
            bool died = false;
            for (const aura& a : auras) {
                if (!a.counter || died) continue;
                if (r.kind_flags & a.immunity) {
                    // Seeing the aura fail teaches the player about the immunity.
                    if (visible) memory.known_kind_flags |= a.immunity;
                    continue;
                }
                bool afraid = false;
                if (damage_monster(index, -1, roll_dice(2, 6), &afraid, a.death)) {
                    died = true;
                } else if (m->visibility) {
                    message_printf(a.survived, name);
                }
            }
            // The monster is gone, so neither m nor its remaining blows may be used.
            if (died) return true;  // no puff of smoke either
        }
        // One blow in three tests a random one of six worn slots and lets the notice hook look at
        // the armour there. An empty slot wastes the try.
        if (random_below(3) == 0) {
            static const int slots[6] = {inventory_slot.body, inventory_slot.cloak, inventory_slot.arm,
                                         inventory_slot.head, inventory_slot.hands, inventory_slot.feet};
            const int slot = slots[random_below(6)];
            object_entry& o = inventory[slot];
            if (o.k_idx && tval_is_armour(o.tval) && notice_object_on_use_hook) notice_object_on_use_hook(&o, slot, 0);
        }
        bool blinked_away = false;
        // The chance is 1 in blows + 1, so 1 in 5 against a monster with four. The hook runs only
        // after the roll succeeds, and the attack stops only if the player really ended up out of
        // reach.
        if (player->blink_charges && random_below(blows + 1) == 0 && random_blink_player_hook &&
            random_blink_player_hook(index) && grid_distance(player->pos_y, player->pos_x, m->y, m->x) > 1)
            blinked_away = true;
        // Counted at the end, because the hint text above depends on the count still being 0
        // during the first blow.
        if (visible && memory.blows_seen[n] < 255) memory.blows_seen[n]++;
        if (blinked_away || shattered) break;
    }
    // The thief finishes its other blows before it vanishes, and only a monster that is still
    // alive does so.
    if (thief_flees && m->race && m->hit_points >= 0) {
        message_printf("%s", "There is a puff of smoke!");
        blink_monster_away(index, 45, false);
    }
    return true;
}

// The monster must stand in the attacker's slot, or nothing happens. Effects without a case of
// their own, such as the thefts, do plain damage here.
void monster_melee_monster(int attacker, dungeon_monster* m, int y, int x) {
    if (!m || !monster_kind_list || monster_at_slot(attacker) != m) return;
    const monster_kind& r = monster_kind_list[m->race];
    const uint8_t saved_delay = player_settings.delay_factor;
    // Raises a short delay for the bolts sent below. The old value is put back at the end, so
    // leave the loop with break and not with return.
    if (player_settings.delay_factor < 2) player_settings.delay_factor = 2;
    for (int n = 0; n < MONSTER_BLOW_SLOTS && r.blows[n].method; n++) {
        // Looked up again for each blow, since the last one may have killed or moved the target.
        const int target = cave_monster_index[y][x];
        dungeon_monster* t = monster_at_slot(target);
        if (!t) break;
        const monster_kind& tr = monster_kind_list[t->race];
        // Levels are rolled against each other and ties hit. A level 10 attacker hits a level 20
        // target about 27 times in 100, and the reverse hits about 77 times. A miss is not counted
        // as seen.
        if (!(r.behaviour_flags & B_FLAG("NOMISS")) && random_below(r.level) < random_below(tr.level)) continue;
        const monster_blow& b = r.blows[n];
        int d = roll_dice(b.dice, b.sides);
        // The kind of bolt that carries the damage; 0 means that none is sent.
        int kind = 7;
        const int follow_up = 3 * r.level / 5 + 10;
        switch (b.effect) {
        case 0: kind = 0; break;
        case E("WOUND"):
            // Half the time a wound does a third more, except to demons, undead and the listed
            // symbols. The test for a zero symbol is needed because strchr would find it as the
            // end of the string.
            if (!(tr.kind_flags & (K_FLAG("DEMON") | K_FLAG("UNDEAD"))) &&
                !(tr.default_char && std::strchr("Ev*g$+#|\\/][}{", tr.default_char)) && random_below(2) == 0)
                d += d / 3;
            break;
        case E("BATTER"):
            if (!(tr.kind_flags & K_FLAG("NO_STUN")) && random_below(3) == 0) {
                const int s = t->stun + 1 + random_below(4);
                t->stun = static_cast<uint8_t>(s > 255 ? 255 : s);
            }
            break;
        case E("SHATTER"):
            if (d > random_below(60) && quake_area_hook) quake_area_hook(m->y, m->x, 6);
            break;
        case E("UN_BONUS"):
        case E("UN_POWER"): kind = 43; break;
        case E("LOSE_MANA"):
            if (t->mana) {
                // A target with 50 maximum mana loses 2 to 6, and never goes below 0.
                const int loss = random_below(tr.mana / 10 > 0 ? tr.mana / 10 : 1) + 2;
                t->mana = static_cast<uint8_t>(t->mana > loss ? t->mana - loss : 0);
            }
            break;
        case E("EAT_LITE"): kind = 23; break;
        case E("POISON"): kind = 12; d += d / 3; break;
        case E("ACID"): kind = 8; d += d / 4; break;
        case E("ELEC"): kind = 9; d += d / 4; break;
        case E("FIRE"): kind = 10; d += d / 4; break;
        case E("COLD"): kind = 11; d += d / 4; break;
        case E("BLIND"):
        case E("TERRIFY"):
        case E("PARALYZE"): {
            bool afraid = false;
            // The rolled damage is dealt at once, and the bolt then carries the special effect
            // with a strength based on level: 22 at level 20. If this kills the target, the check
            // below holds the bolt back.
            damage_monster(target, attacker, d, &afraid, nullptr);
            kind = b.effect == E("BLIND") ? 26 : b.effect == E("TERRIFY") ? 78 : 82;
            d = follow_up;
            break;
        }
        case E("CONFUSE"): kind = 26; break;
        case E("HALLU"): kind = 42; break;
        case E("DISEASE"): kind = 12; d += d / 2; break;
        case E("EXP_10"):
        case E("EXP_20"):
        case E("EXP_40"):
        case E("EXP_80"): kind = 41; break;
        default: break;
        }
        // The target may have died or been moved by the damage or a quake above, so the bolt needs
        // the same monster on the same square.
        if (monster_at_slot(target) && cave_monster_index[y][x] == target && d && kind) {
            send_bolt(attacker, 1, m->y, m->x, y, x, d, kind, 0);
        }
        if (m->visibility && monster_memory_list[m->race].blows_seen[n] < 255) monster_memory_list[m->race].blows_seen[n]++;
        // A quake or the bolt may have cost the attacker its slot, and m would then no longer be
        // the monster that struck.
        if (monster_at_slot(attacker) != m) break;
    }
    player_settings.delay_factor = saved_delay;
}
