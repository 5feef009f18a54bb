/*
 * Advances the state of one monster in a fixed sequence, changing its record in place. The pass
 * first works out what the player may be told, then hands the longer jobs to helpers that draw
 * random numbers or step through game turn digits. Fleeing or fighting is settled by several steps
 * in turn, partly through monster_choose_range, so a later step can override an earlier one. The
 * aura and the jitter can empty the monster's slot, so the pointer is read again after each of
 * them.
 */
#include "monsters/monster_upkeep.h"

#include <cstring>

#include "ui/messages.h"
#include "core/random.h"
#include "state/options.h"
#include "state/play_state.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/movement.h"
#include "monsters/placement.h"
#include "monsters/monster_spells.h"
#include "monsters/turn_stand_ins.h"
#include "monsters/turn_support.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "state/grids.h"
#include "state/level_storage.h"

using namespace turn_flags;

// The hundreds digit of the turn picks the tens and the thousands digit picks the units. Turn 2300
// reads entry 3, which is 6, and entry 2, which is 3, and so gives 63.
const int regeneration_digits[10] = {1, 8, 3, 6, 0, 9, 2, 7, 4, 5};

namespace {

constexpr int REALM_PRIEST = 2;

void say(const dungeon_monster& m, const char* fmt, int mode = 0) {
    char name[80];
    format_monster_name(name, sizeof name, m, mode);
    message_printf(fmt, name);
}

void say_with_pronoun(const dungeon_monster& m, const char* fmt) {
    char name[80], pronoun[80];
    format_monster_name(name, sizeof name, m, 0);
    format_monster_name(pronoun, sizeof pronoun, m, monster_name_mode.possessive | monster_name_mode.pronoun_seen);
    message_printf(fmt, name, pronoun);
}

// A timer that wears off by a random amount; true when it ended now.
bool wear_off(uint8_t& timer, int level) {
    // At level 40 the draw runs from 1 to 5. A draw equal to the timer already ends it, so the
    // subtraction below cannot wrap.
    const int r = random_below(divide_random_round(level, 20) + 3) + 1;
    if (r < timer) {
        timer = static_cast<uint8_t>(timer - r);
        return false;
    }
    timer = 0;
    return true;
}

void regenerate(int index, dungeon_monster& m, bool announced) {
    const monster_kind& r = race_of(m);
    const int d = 10 * regeneration_digits[(turn / 100) % 10] + regeneration_digits[(turn / 1000) % 10];
    if (m.mana < r.mana) {
        int mana = m.mana + (d + m.max_hit_points + 12) / 100;
        if (mana > r.mana) mana = r.mana;
        m.mana = static_cast<uint8_t>(mana);
        // A mode above 24 means fleeing; with half its mana back the monster is set to decide
        // again.
        if (m.mode > 24 && m.mana * 2 >= r.mana) m.mode = monster_mode.undecided;
    }
    if (m.hit_points < m.max_hit_points && !(m.status & monster_status.black_breath)) {
        // Big monsters heal less than in proportion. A maximum of 1000 gives t = 1518, and halving
        // the part above 768 leaves 1143. With d at 63 that heals 12 points, or 23 when the
        // monster is not aware and t doubles.
        long t = (3L * m.max_hit_points + 36) / 2;
        if (t > 768) t -= (t - 768) / 2;
        if (t > 1893) t -= (t - 1893) / 2;
        if (r.behaviour_flags & REGENERATE) t *= 2;
        if (!(m.status & monster_status.aware)) t *= 2;
        long hp = m.hit_points + (d + t) / 100;
        if (hp > m.max_hit_points) hp = m.max_hit_points;
        m.hit_points = static_cast<int16_t>(hp);
        if (m.mode > 24) {
            const int max = max_hit_points_for_ratio(m);
            // Courage returns at two thirds of the maximum, or at one third for a visible monster
            // in view: 60 or 30 out of 90. monster_choose_range may still pick fleeing, so the
            // mode is tested again before the message.
            if (m.hit_points >= 2 * max / 3 ||
                (m.visibility && (cave_info[m.y][m.x] & cave_flags.in_view) && m.hit_points >= max / 3)) {
                m.mode = monster_mode.undecided;
                monster_choose_range(index);
                if (m.mode <= 24 && announced) say_with_pronoun(m, "%^s recovers %s courage.");
            }
        }
    }
}

void wake_or_stir(dungeon_monster& m, bool seen, bool announced) {
    const monster_kind& r = race_of(m);
    if (player->aggravates) {
        m.sleep = 0;
        if (announced) say(m, "%^s wakes up.");
        return;
    }
    const int noise = noise_total + 2 * pending_noise;
    // Level 30 at distance 7 gives 123 * 10 = 1230, halved to 615 in view, and a noise of 1230
    // then draws 0 to 2. A draw below the sleep counter is subtracted from it; one that reaches it
    // wakes the monster.
    int t = (133 - r.level / 3) * (m.distance + 3);
    if (cave_info[m.y][m.x] & cave_flags.in_view) t /= 2;
    // From level 399 up the product is no longer positive, but the divisor has to be.
    if (t < 1) t = 1;
    const int r_draw = random_below(divide_random_round(noise, t) + 1);
    monster_memory& mem = memory_of(m);
    if (r_draw < m.sleep) {
        m.sleep = static_cast<uint8_t>(m.sleep - r_draw);
        if (seen) {
            if (mem.stir_seen < 255) mem.stir_seen++;
            if (pending_noise > 999 && announced) say(m, "%^s stirs.");
        }
        return;
    }
    m.sleep = 0;
    if (seen) {
        if (announced) say(m, "%^s wakes up.");
        if (mem.wake_seen < 255) mem.wake_seen++;
    }
}

void foe_jitter(int index, const dungeon_monster& m) {
    const monster_kind& r = race_of(m);
    if ((r.kind_flags & (RES_NEXUS | RES_TPORT)) || (r.innate_spells & BRTH_NEXUS)) return;
    // The race's own name: a seen monster's name starts with "the ".
    if (monster_kind_names && std::strncmp(monster_kind_names + r.name, "Nexus", 5) == 0) return;
    // Player power 40 becomes 60. A level 20 'd' with no other bonus resists with 20 + 10 + 5 =
    // 35, so e is 25: it is moved on 25 of 35 draws, over a distance of 25 / 5 + 2 = 7.
    const int power = player->power * 3 / 2;
    const int level = r.level;
    int resistance = level + ((r.gen_flags & UNIQUE) ? 20 : 10);
    switch (r.default_char) {
        case 'D': resistance += level / 3; break;
        case 'P':
        case 'd': resistance += level / 4; break;
        case 'X': resistance += 10; break;
        case 'g': resistance += 5; break;
        default: break;
    }
    if (r.behaviour_flags & FLYING) resistance += 10;
    if (r.behaviour_flags & PASS_WALL) resistance += level / 3 + 20;
    if (r.other_spells & BLINK) resistance += 10;
    if (r.other_spells & TPORT) resistance += 10;
    if (r.other_spells & TELE_LEVEL) resistance += 20;
    const int e = power - resistance;
    if (e > 0 && random_below(resistance) < e) {
        const int distance = e / 5 + 2;
        blink_monster_away(index, distance < 15 ? distance : 15, false);
    }
}

}  // namespace

void monster_upkeep(int index) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m || !monster_kind_list || !monster_memory_list) return;
    const monster_kind& r = race_of(*m);
    const bool seen = m->visibility == 2 && !(m->status & monster_status.disguised) && !player->counter_hallucinating;
    const bool announced = seen && (option_on(option_id::disturb_move) || (m->status & monster_status.in_view));

    if ((r.behaviour_flags & CLOUD_SURROUND) && (m->status & monster_status.aware)) {
        const char symbol = static_cast<char>(r.default_char);
        // A 'W' projects at any distance, 'a' and 'j' do so from a glowing grid, and otherwise the
        // monster must be within 5.
        if (symbol == 'W' || ((symbol == 'a' || symbol == 'j') && (cave_info[m->y][m->x] & cave_flags.glowing)) ||
            m->distance <= 5) {
            int kind = 0, damage = 0, radius = 0;
            aura_of_race(m->race, &kind, &damage, &radius);
            if (m->visibility) memory_of(*m).known_behaviour_flags |= CLOUD_SURROUND;
            if (kind) {
                project_monster_aura(index, kind, damage, radius);
                m = monster_at_slot(index);
                if (!m) return;
            }
        }
    }

    // The odds are 1 in 200 at level 50 and certain from level 249. This runs before regeneration
    // because the Black Breath blocks the healing of hit points.
    if ((m->status & monster_status.black_breath) && random_below(r.level < 249 ? 250 - r.level : 1) == 0) {
        m->status = static_cast<uint16_t>(m->status & ~monster_status.black_breath);
        if (seen) say(*m, "%^s recovers from the Black Breath.");
    }

    if ((m->status & monster_status.senseless) && random_below(50) == 0) {
        m->status = static_cast<uint16_t>(m->status & ~monster_status.senseless);
        if (announced) say_with_pronoun(*m, "%^s comes to %s senses.");
    }

    if (turn % 100 == 0) regenerate(index, *m, announced);

    if (m->sleep && m->distance <= r.notice_range) wake_or_stir(*m, seen, announced);

    if (m->stun && wear_off(m->stun, r.level) && announced) say(*m, "%^s is no longer stunned.");
    if (m->confusion && wear_off(m->confusion, r.level) && announced) say(*m, "%^s is no longer confused.");
    // The timer has to be zero before monster_choose_range runs, since remaining fear forces the
    // afraid mode. At 29 percent of its hit points or less the monster is then set fleeing again
    // without a timer, and no message appears.
    if (m->fear && wear_off(m->fear, r.level)) {
        set_monster_fear(m, 0, false);
        monster_choose_range(index);
        if (m->hit_points * 100 / max_hit_points_for_ratio(*m) <= 29) {
            m->mode = monster_mode.afraid;
            m->preferred_range = monster_mode.afraid;
        }
        if (announced && m->mode <= 24) say_with_pronoun(*m, "%^s recovers %s courage.");
    }

    // Haste and slowness lose exactly one per upkeep, and the leading test keeps a zero counter
    // from wrapping.
    if (m->haste && --m->haste == 0 && announced) say(*m, "%^s is no longer hasted.");
    if (m->slow && --m->slow == 0 && announced) say(*m, "%^s is no longer slowed.");

    if (turn % 100 == 0 && (m->status & monster_status.wary) && !(m->status & monster_status.aware) &&
        !(theft_alert > skill_blend(SKILL_STEALTH, 2, 4))) {
        m->status = static_cast<uint16_t>(m->status & ~monster_status.wary);
    }

    // This stands after regeneration and the fear timer so that it overrides the mode they chose.
    if (player->realm == REALM_PRIEST && r.default_char == 'A' && player->counter_divine_anger == 0) {
        m->mode = monster_mode.afraid;
        m->preferred_range = monster_mode.afraid;
    }

    if (player->counter_foe_jitter && m->distance <= 24) {
        foe_jitter(index, *m);
        m = monster_at_slot(index);
        if (!m) return;
    }

    if (player->health_bar_monster > 0) {
        const dungeon_monster* tracked = monster_at_slot(player->health_bar_monster);
        if (tracked && tracked->y == m->y && tracked->x == m->x) player->pending_redraw |= pending_redraw.health;
    }
}
