/*
 * Moves experience, skill levels and hit points on the player record and asks for the matching
 * redraws. Gains go to unspent experience and, through a race-dependent rate, to a skill's
 * practice; draining lowers skills picked at random, and restoring lifts current levels back to
 * their maxima. Changes to unspent experience end in clamp_experience, which also requests the
 * pending updates. Damage follows its own path: reduce, announce, store the hit points, then
 * either settle the death or warn about low health.
 */
#include "player/experience.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "state/options.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/state_requests.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"

namespace {

constexpr int DRAIN_PASSES = 50;
constexpr int DRAIN_DRAWS = 50;
constexpr int DEATH_MUSIC_TRACK = 106;
constexpr int32_t DAMAGE_LIMIT = 1 << 30;  // keeps x 2 and hp - damage inside 32 bits

bool skill_in_slots(int skill) { return skill >= 0 && skill < SKILL_SLOT_COUNT; }

// Delay of a hit message by its type, from the delay factor.
uint16_t hit_delay(int type)
{
    // Factor 3 gives 18, 36 and 72, so the floors 20, 50 and 100 apply; factor 5 gives 50, 100 and
    // 200.
    const int d = player_settings.delay_factor;
    switch (type) {
        case msg_mon_blow_medium: return static_cast<uint16_t>(std::max(2 * d * d, 20));
        case msg_mon_blow_hard: return static_cast<uint16_t>(std::max(4 * d * d, 50));
        case msg_mon_blow_deadly: return static_cast<uint16_t>(std::max(8 * d * d, 100));
        default: return 0;
    }
}

// The type of a hit message of type 0 by the share of the hit points it takes.
int severity_type(int32_t damage, int32_t hp)
{
    // Thresholds use whole division: from 20 hit points, damage below 5 is soft, 5 is medium, 6 to
    // 9 hard and 10 or more deadly.
    if (damage < hp / 4) return msg_mon_blow_soft;
    if (damage < hp / 3) return msg_mon_blow_medium;
    if (damage < hp / 2) return msg_mon_blow_hard;
    return msg_mon_blow_deadly;
}

}  // namespace

int skill_practice_weight(int skill)
{
    switch (skill) {
        case SKILL_ARCHERY_XBOWS:
        case SKILL_ARCHERY_BOWS:
        case SKILL_ARCHERY_SLINGS: return 35;
        case SKILL_THROWING: return 40;
        case SKILL_MAGICAL_DEVICE:
        case SKILL_BURGLARY: return 50;
        case SKILL_DISARMING: return 3000;
        default: return skill_in_slots(skill) ? 25 : 0;
    }
}

void add_skill_practice(int32_t amount, int skill)
{
    if (!skill_in_slots(skill) || amount <= 0) return;
    int64_t rate = race_skill_rate(skill, player->race);
    if (rate <= 0) rate = NORMAL_LEARNING_RATE;
    uint32_t& practice = player->skills[skill].practice;
    // Weight 25 and a rate of 100 turn 10 experience into 250 / 100 = 2 practice; the fraction is
    // dropped, so 3 experience would give none. A higher rate means slower learning.
    const int64_t gained = int64_t{amount} * skill_practice_weight(skill) / rate;
    practice = static_cast<uint32_t>(std::min<int64_t>(int64_t{practice} + gained, UINT32_MAX));
}

void award_experience(int32_t amount, int skill)
{
    // Summed in 64 bits so a large award cannot wrap before the clamp. A negative amount takes
    // unspent experience, down to 0, and leaves practice alone.
    const int64_t total = int64_t{player->unspent_exp} + amount;
    player->unspent_exp = static_cast<int32_t>(std::clamp<int64_t>(total, 0, UNSPENT_EXP_MAX));
    add_skill_practice(amount, skill);
    clamp_experience();
}

void clamp_experience()
{
    player->unspent_exp = std::clamp(player->unspent_exp, 0, UNSPENT_EXP_MAX);
    player->pending_redraw |= pending_redraw.exp;
    request_pending_updates();
}

void drain_skills(int32_t amount, bool permanent)
{
    amount = std::min(amount, character_power() / 3);
    if (amount <= 0) {
        clamp_experience();
        return;
    }
    // A drain of exactly 1 is paid from unspent experience when there is some, sparing the skills.
    if (amount == 1 && player->unspent_exp > 0) {
        player->unspent_exp--;
        clamp_experience();
        return;
    }

    std::array<uint16_t, SKILL_SLOT_COUNT> before{};
    for (int s = 0; s < SKILL_SLOT_COUNT; s++) before[s] = player->skills[s].cur;

    for (int pass = 0; pass < DRAIN_PASSES && amount > 0; pass++) {
        int skill = -1;
        for (int draw = 0; draw < DRAIN_DRAWS; draw++) {
            const int s = random_below(DEFINED_SKILL_COUNT);
            if (player->skills[s].cur > 0) {
                skill = s;
                break;
            }
        }
        // A pass that finds nothing to lower costs nothing; the pass bound ends the loop.
        if (skill < 0) continue;
        const int cur = std::min<int>(player->skills[skill].cur, POWER_LEVEL_ROWS - 1);
        // The price of a step follows the gap between adjacent power rows times the skill's cost:
        // a product of 120 gives 150 / 60 = 2 points, and one under 90 gives 1. The picked level
        // is above 0, so cur - 1 stays inside the table.
        const int64_t x = int64_t{power_level_table[cur] - power_level_table[cur - 1]} * skill_table[skill].cost + 30;
        int32_t points = x >= 120 ? static_cast<int32_t>(std::min<int64_t>(x / 60, INT32_MAX)) : 1;
        // A price within the remaining amount always passes the roll. A dearer step, say 10 points
        // with 4 left, passes 4 times in 10 and uses up the amount either way, unless step_skill
        // refuses; then nothing is charged and another pass may pick a different skill.
        if (random_below(points) < amount) {
            if (!step_skill(skill, -1, permanent)) points = 0;
        }
        amount -= points;
    }

    // "A ", "A and B ", "A, B, and C ": bounded, as all 27 descriptions
    // together are longer than a message.
    std::array<int, SKILL_SLOT_COUNT> lowered{};
    int count = 0;
    for (int s = 0; s < SKILL_SLOT_COUNT; s++) {
        if (player->skills[s].cur < before[s]) lowered[count++] = s;
    }
    if (count > 0) {
        char list[MESSAGE_BUFFER_SIZE] = "";
        for (int i = 0; i < count; i++) {
            append_bounded(list, skill_table[lowered[i]].description, sizeof list);
            if (count > 2 && i < count - 1) append_bounded(list, ",", sizeof list);
            if (i == count - 2) append_bounded(list, " and", sizeof list);
            append_bounded(list, " ", sizeof list);
        }
        message_printf("You feel your %sdiminishing.", list);
    }
    clamp_experience();
}

bool restore_drained_skills()
{
    bool any = false;
    for (skill_state& st : player->skills) {
        if (st.cur < st.max) {
            st.cur = st.max;
            any = true;
        }
    }
    if (!any) return false;
    message_printf("%s", "You feel your skills return to normal.");
    recompute_power_level();
    player->pending_redraw |= pending_redraw.title | pending_redraw.exp | pending_redraw.hp;
    player->pending_update |= pending_update.bonuses | pending_update.hitpoints | pending_update.mana |
                              pending_update.spells;
    return true;
}

bool damage_player(int32_t damage, int message_type, const char* hit_message, const char* cause)
{
    if (player->dead || player->leave_level) return true;
    interrupt_player(damage > 0 ? 2 : 1);

    damage = std::clamp(damage, -DAMAGE_LIMIT, DAMAGE_LIMIT);
    if (player->counter_res_damage != 0 && damage != 0) damage = divide_random_round(damage * 2, 3);

    // Severity is judged against the hit points held before this blow, so they are read before
    // being overwritten.
    const int32_t hp = player->hp_now;
    if (hit_message && *hit_message) {
        int type = message_type;
        if (type == msg_generic && option_on(option_id::colored_hit_msg)) type = severity_type(damage, hp);
        message_typed_sound(type, hit_delay(type), hit_message);
    }

    // Computed wide and stored clamped: a huge hit must not wrap into a survivor.
    const int32_t left = std::clamp<int32_t>(hp - damage, INT16_MIN, INT16_MAX);
    player->hp_now = static_cast<int16_t>(left);
    player->pending_redraw |= pending_redraw.hp;
    player->pending_window |= pending_window.character | pending_window.equipment_attributes;

    // Exactly 0 hit points is still alive. The flags set here make further calls return at the
    // top, so the first cause of death stands.
    if (player->hp_now < 0) {
        message_typed_sound(msg_death, 0, "You die.");
        settle_message_line();
        play_music(DEATH_MUSIC_TRACK);
        copy_bounded(player->death_cause, cause ? cause : "", DEATH_CAUSE_LENGTH + 1);
        player->dead = 1;
        player->winner = 0;
        player->leave_level = 1;
        return true;
    }

    // hitpoint_warn counts tenths of the maximum: 3 with a maximum of 50 warns below 15.
    if (option_on(option_id::alert_hitpoint) &&
        player->hp_now < int32_t{player_settings.hitpoint_warn} * player->hp_max / 10) {
        player->low_hp_warning_pending = 1;
    }
    if (option_on(option_id::colored_hurt_char)) redraw_grid(player->pos_y, player->pos_x);
    return false;
}
