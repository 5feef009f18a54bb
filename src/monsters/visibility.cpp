/*
 * Decides how well the player perceives a monster, from 0 (not at all) to 2 (fully), and also
 * handles learning a race's flags and arriving on a trap. A refresh starts from magical detection,
 * then lets sight, telepathy, kinship and general noticing raise the level in turn. It compares
 * the result with the level stored in the monster, and a change redraws the grid and may interrupt
 * the player. Race flags discovered on the way go into the memory shared by the whole race.
 * Chances that depend on notice_roll_base stay the same between calls until that base changes.
 */
#include "monsters/visibility.h"

#include <algorithm>
#include <bit>

#include "ui/messages.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/options.h"
#include "monsters/familiarity.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/monster_stand_ins.h"
#include "objects/creation.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/map_draw.h"

namespace {

constexpr uint32_t CHAR_MIMIC = monster_flag(monster_gen_flag_names, "CHAR_MIMIC");
constexpr uint32_t STUPID = monster_flag(monster_behaviour_flag_names, "STUPID");
constexpr uint32_t SMART = monster_flag(monster_behaviour_flag_names, "SMART");
constexpr uint32_t INVISIBLE = monster_flag(monster_behaviour_flag_names, "INVISIBLE");
constexpr uint32_t COLD_BLOOD = monster_flag(monster_behaviour_flag_names, "COLD_BLOOD");
constexpr uint32_t EMPTY_MIND = monster_flag(monster_behaviour_flag_names, "EMPTY_MIND");
constexpr uint32_t WEIRD_MIND = monster_flag(monster_behaviour_flag_names, "WEIRD_MIND");
constexpr uint32_t IS_LIT = monster_flag(monster_behaviour_flag_names, "IS_LIT");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
constexpr uint32_t DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");

// Beyond this distance only the detected status can make a monster visible.
constexpr int SENSE_RANGE = 20;

// Kinship with animals, demons or the undead from the player's lore.
int kinship(const monster_kind& r) {
    // The best matching lore counts, not the sum. The result must stay below 102, because the
    // refresh takes a modulo by 102 - k.
    int k = 0;
    if (r.kind_flags & ANIMAL) k = skill_blend(SKILL_NATURE_LORE, 0, 100);
    if (r.kind_flags & DEMON) k = std::max<int>(k, skill_blend(SKILL_HOLY_ALLIANCE, 0, 100));
    if (r.kind_flags & UNDEAD) k = std::max<int>(k, skill_blend(SKILL_BLOOD_DOMINION, 0, 100));
    return k;
}

// The noticing score of a monster at distance d.
int notice_score(const dungeon_monster& m, const monster_kind& r, int race, int k, int d, uint16_t info) {
    int b = k;
    if (r.kind_flags & EVIL) b = std::max<int>(b, skill_blend(SKILL_HOLY_ALLIANCE, 0, 90));
    if (m.mana > 0) b = std::max<int>(b, skill_blend(SKILL_WIZARDRY, 0, 90));
    // Closeness sets the low end of the perception blend: 45 at distance 0, 30 at 1, 15 at 2 and 0
    // from 3 on.
    const int perceived = skill_blend(SKILL_PERCEPTION, std::max(0, 45 - 15 * d), 130) +
                          player->ability_awareness / 2 - r.level / 2;
    b = std::max(b, std::min(100, perceived));
    // The bonus is capped at 30 but has no lower limit. With b = 60 at dungeon level 20 it is 45 -
    // 10 - 25 = 10; with b = 0 it is -35.
    int s = r.noticeability + std::min(30, b * b / 80 - player->dungeon_level / 2 - 25);
    if (player_grid_dark()) {
        const int hidden = skill_blend(SKILL_STEALTH, 0, 60) - r.level / 2;
        if (hidden > 0) s += std::min(12, hidden);
    }
    if (monster_memory_list && familiar_with_race(race, monster_memory_list[race])) s += 6;
    if (player->oath & oath_flags.burglars_guild) s += skill_blend(SKILL_BURGLARY, 0, 6);
    // Adjacent monsters escape these cuts. The thirds come off before the distance does: a score
    // of 60 for a sleeper out of view at distance 3 goes to 40, then 26, then 26 - 12 + 4 = 18.
    if (d > 1) {
        if (m.sleep || !(m.status & monster_status.aware)) s = 2 * s / 3;
        if (!(info & cave_flags.in_view)) s = 2 * s / 3;
        s = s - 4 * d + 4;
    }
    return s;
}

// Interrupts the player over a monster, unless it is peaceful and the
// player strong enough not to care.
void interrupt_for(const dungeon_monster& m) {
    if ((m.status & monster_status.peaceful) && player->power >= 10) return;
    // Reads the stored visibility, so the refresh must write the new level before calling this.
    interrupt_player((m.status & monster_status.aware) && m.visibility > 0 ? 1 : 0);
}

}  // namespace

// The result reports a change of visibility only; a lost disguise or a flipped in_view status can
// come with false.
bool refresh_monster_visibility(int index, bool full) {
    dungeon_monster* mp = monster_at_slot(index);
    if (!mp || !monster_kind_list || mp->race >= size_limits.monster_races || !grid_in_level(mp->y, mp->x)) {
        return false;
    }
    dungeon_monster& m = *mp;
    const int race = m.race;
    const monster_kind& r = monster_kind_list[race];
    monster_memory* memory = monster_memory_list ? &monster_memory_list[race] : nullptr;
    const uint32_t bflags = r.behaviour_flags;

    // The cap keeps the distance within its 8-bit field. Without full the stored distance is
    // trusted, so pass true once the player or the monster has moved.
    if (full) {
        m.distance = static_cast<uint8_t>(std::min(255, grid_distance(player->pos_y, player->pos_x, m.y, m.x)));
    }
    const int d = m.distance;
    const uint16_t info = cave_info[m.y][m.x];
    // Kept from before the update: several tests below hold on to a monster already perceived
    // where a new one would need a lucky roll, which stops it flickering in and out.
    const int old_visibility = m.visibility;
    const bool perceived_before = old_visibility > 0;
    const bool fully_visible_before = old_visibility == 2;
    const bool sees_invisible = player->sees_invisible || player->counter_eye_sensitive;
    // A fixed number per slot instead of a fresh random draw, so repeated refreshes agree while
    // the base is unchanged. Unsigned, so the modulos below cannot be negative.
    const uint32_t n = static_cast<uint32_t>(notice_roll_base) + static_cast<uint32_t>(index);

    int detection = 0;
    if (m.status & monster_status.detected) {
        detection = 2;
    } else if (d <= SENSE_RANGE) {
        if (m.status & monster_status.fully_sensed) {
            detection = 2;
        } else if (m.status & monster_status.partly_sensed) {
            detection = 1;
        }
    }
    int v = detection;
    bool direct = false;
    uint32_t learn = 0;  // behaviour bits learned once the monster is perceived
    uint32_t taught = 0; // behaviour bits learned regardless

    if (d <= SENSE_RANGE && v <= 1 && (info & cave_flags.in_view) && !player->counter_blind) {
        if (d <= player->infravision) {
            if (bflags & COLD_BLOOD) {
                learn |= COLD_BLOOD;
            } else {
                direct = true;
                // The nearer half, rounded up, gives full sight: with infravision 5, distances up
                // to 3 give 2, and 4 or 5 give 1.
                v = std::max(v, d <= (player->infravision + 1) / 2 ? 2 : 1);
            }
        }
        if (info & cave_flags.seen) {
            if (!(bflags & INVISIBLE)) {
                direct = true;
                v = 2;
            } else {
                learn |= INVISIBLE;
                if (sees_invisible) {
                    direct = true;
                    v = 2;
                }
            }
        }
        // A last resort when nothing above showed the monster: with light radius 2, one at
        // distance 3 is dimly perceived. It does not count as direct sight.
        if (v == 0 && player->light_radius >= 0 && d == player->light_radius + 1 &&
            !((bflags & INVISIBLE) && !sees_invisible)) {
            v = 1;
        }
        if ((bflags & IS_LIT) && (!(bflags & INVISIBLE) || sees_invisible)) {
            taught |= IS_LIT;
            direct = true;
            v = d <= 7 ? 2 : std::max(v, 1);
        }
        // The cheap tests come first, so random numbers are drawn only for a disguise that could
        // be pierced. With a blend of 8 at distance 3, the chance is 1/5 times 5/8, or 1 in 8.
        if ((m.status & monster_status.disguised) && direct && d <= 7 && r.default_char != '.' &&
            random_below(5) == 0 && d < 1 + random_below(skill_blend(SKILL_PERCEPTION, 2, 8))) {
            char name[96];
            format_monster_name(name, sizeof name, m, 0xc8);
            message_printf("You see %s.", static_cast<const char*>(name));
            m.status &= static_cast<uint16_t>(~monster_status.disguised);
            if (!player->health_bar_monster) {
                track_monster_health(index);
                player->pending_redraw |= pending_redraw.health;
            }
        }
        // A trait that hid the monster from one sense is learned only if sight or detection has
        // shown it by now. Telepathy comes later and does not count.
        if (v > 0 && memory) memory->known_behaviour_flags |= learn;
    }

    if (d <= SENSE_RANGE) {
        if (player->has_telepathy) {
            const int strength = player->counter_confused ? 1 : 2;
            bool sensed = false;
            // An empty mind is learned although it gives telepathy nothing to sense.
            if (bflags & EMPTY_MIND) {
                taught |= EMPTY_MIND;
            } else if (bflags & WEIRD_MIND) {
                // Sensed for one value of n in ten, or for as long as it stays fully visible and
                // in view.
                if (n % 10 == 0 || (fully_visible_before && (info & cave_flags.in_view))) {
                    sensed = true;
                    taught |= WEIRD_MIND;
                }
            } else {
                sensed = true;
            }
            if (sensed) {
                v = std::max(v, strength);
                taught |= bflags & (SMART | STUPID);
            }
        }
        if (player->counter_evil_awareness && (r.kind_flags & EVIL)) v = 2;
        if (v <= 1 && !player->counter_confused && !player->counter_hallucinating && !player->counter_berserk) {
            const int k = kinship(r);
            // With k = 80, distance 10 and level 20 this is 6400 - 1000 - 200 = 5200: enough for
            // level 1, not for level 2. A k below 45 cannot exceed 2000.
            const int e = k * k - 100 * d - 10 * r.level;
            // Left to right: the modulo runs only for K below 70 (or 100).
            if (e > 2000 && (k >= 70 || n % static_cast<uint32_t>(72 - k) <= 1 || perceived_before)) {
                v = std::max(v, 1);
                if (e > 7000 && (k == 100 || n % static_cast<uint32_t>(102 - k) <= 1 || fully_visible_before)) v = 2;
            }
            if (v <= 1 && r.noticeability) {
                const int s = notice_score(m, r, race, k, d, info);
                // From 45 up noticing is certain; from 25 to 44 it depends on n or on earlier
                // perception. A score of 30 succeeds for 6 of the 21 remainders.
                const bool noticed =
                    s >= 45 || (s >= 25 && (static_cast<int>(n % 21) + 25 <= s || perceived_before));
                if (noticed) {
                    v = std::max(v, 1);
                    // Full sight is certain from 60. A score of 52 succeeds for 3 of 16
                    // remainders, while 45 to 49 can only keep full sight already held.
                    if (d <= 5 && s >= 45 && (s >= 60 || static_cast<int>(n % 16) + 50 <= s || fully_visible_before)) {
                        v = 2;
                    }
                }
            }
        }
    }
    if (memory) memory->known_behaviour_flags |= taught;

    // Detection is carried into the sensed bits, so the monster stays perceived nearby after the
    // detected status goes. The range test must come last, to strip the bits just given to a
    // distant detected monster.
    if (detection >= 1) m.status |= monster_status.partly_sensed;
    if (detection == 2) m.status |= monster_status.fully_sensed;
    if (d > SENSE_RANGE) m.status &= static_cast<uint16_t>(~(monster_status.partly_sensed | monster_status.fully_sensed));
    const int visibility = std::max(detection, v);

    const bool changed = visibility != old_visibility;
    if (changed) {
        m.visibility = static_cast<uint8_t>(visibility);
        redraw_grid(m.y, m.x);
        player->pending_window |= pending_window.visible_monsters;
        if (player->health_bar_monster == index) player->pending_redraw |= pending_redraw.health;
        // Counts each rise to full visibility, so losing and regaining sight counts again; the
        // limit prevents overflow.
        if (visibility == 2 && !(m.status & monster_status.disguised) && memory && memory->sightings < INT16_MAX) {
            memory->sightings++;
        }
        if (option_on(option_id::disturb_move)) interrupt_for(m);
    }
    if ((r.gen_flags & CHAR_MIMIC) && visibility == 0 && d > 24) m.status |= monster_status.disguised;
    const bool in_view = (m.status & monster_status.in_view) != 0;
    // The two differ here, so the exclusive-or sets the status to direct. This interruption does
    // not depend on the disturb_move option.
    if (direct != in_view) {
        m.status ^= monster_status.in_view;
        interrupt_for(m);
    }
    return changed;
}

void refresh_all_monsters(bool full) {
    if (!monster_list) return;
    // Slot 0 is skipped, and race 0 marks an empty slot.
    for (int i = 1; i < monster_list_size; i++) {
        if (monster_list[i].race) refresh_monster_visibility(i, full);
    }
}

int reveal_monster_race_flags(int index) {
    const dungeon_monster* m = monster_at_slot(index);
    if (!m || !monster_kind_list || !monster_memory_list || m->race >= size_limits.monster_races) return 0;
    const monster_kind& r = monster_kind_list[m->race];
    monster_memory& memory = monster_memory_list[m->race];
    // Must be counted before the memory is overwritten, or the answer would be 0. For race bits
    // 1011 and known bits 0010, two are new.
    const int learned = std::popcount(r.gen_flags & ~memory.known_gen_flags) +
                        std::popcount(r.behaviour_flags & ~memory.known_behaviour_flags) +
                        std::popcount(r.kind_flags & ~memory.known_kind_flags);
    memory.known_gen_flags = r.gen_flags;
    memory.known_behaviour_flags = r.behaviour_flags;
    memory.known_kind_flags = r.kind_flags;
    if (player->monster_race_tracked == m->race) player->pending_window |= pending_window.monster_recall;
    return learned;
}

void arrive_on_trap_grid(int occupant) {
    if (occupant > 0) {
        const dungeon_monster* m = monster_at_slot(occupant);
        if (m && cave_monster_trap(m->y, m->x) && hit_trap_hook) hit_trap_hook(occupant, m->y, m->x);
        return;
    }
    // Zero means nobody is on the grid.
    if (occupant == 0) return;
    const int y = player->pos_y, x = player->pos_x;
    if (!grid_in_level(y, x) || !(cave_info[y][x] & cave_flags.has_trap)) return;
    interrupt_player(1);
    const int ability = skill_blend(SKILL_DISARMING, 0, 150);
    const int hidden = depth_scaled_bonus(90, player->dungeon_level, 100);
    // Ability must beat the hidden value by 60: against 30 it takes 90. If the hook is absent or
    // reveals nothing, the trap is sprung below.
    if (ability - 50 >= hidden + 10 && reveal_traps_at_hook && reveal_traps_at_hook(y, x, 100, false, false)) {
        if (cave_pit_hook && cave_pit_hook(y, x)) {
            message_show(player->falls_softly ? "You float into a pit." : "You slide into a pit!");
        } else {
            message_show("You find and carefully avoid a hidden trap.");
        }
        return;
    }
    if (hit_trap_hook) hit_trap_hook(-1, y, x);
}
