#include "game/play_stand_ins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/input.h"
#include "data/monster_data.h"
#include "data/terrain.h"
#include "core/messages.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "core/text_output.h"
#include "monsters/grid_swap.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "player/player_record.h"
#include "player/recalculation.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "world/level_storage.h"
#include "world/map_draw.h"
#include "world/map_services.h"

// ---- Timed states ----

// stand-in: the timed-state setters store the clamped value silently; their
// messages, sounds, pending bits and status rows come with the timed states.
bool set_timed_state(int16_t* counter, int value, const char*, const char*) {
    if (player->dead) return false;
    value = std::clamp(value, 0, 15000);
    const bool changed = (*counter == 0) != (value == 0);
    *counter = static_cast<int16_t>(value);
    return changed;
}

#define QUELMIRE_PLAIN_SETTER(name, field) \
    bool name(int value) { return set_timed_state(&player->field, value, nullptr, nullptr); }
#define QUELMIRE_TEXT_SETTER(name, field) \
    bool name(int value, const char* text) { return set_timed_state(&player->field, value, text, text); }

QUELMIRE_TEXT_SETTER(change_blindness, counter_blind)
QUELMIRE_PLAIN_SETTER(change_confusion, counter_confused)
QUELMIRE_PLAIN_SETTER(change_hallucination, counter_hallucinating)
QUELMIRE_PLAIN_SETTER(change_poison, counter_poisoned)
QUELMIRE_TEXT_SETTER(change_disease, counter_diseased)
QUELMIRE_PLAIN_SETTER(change_fear, counter_afraid)
QUELMIRE_PLAIN_SETTER(change_paralysis, counter_paralyzed)
QUELMIRE_PLAIN_SETTER(change_haste, counter_haste)
QUELMIRE_PLAIN_SETTER(change_slowness, counter_slow)
QUELMIRE_TEXT_SETTER(change_mystic_shield, counter_shield)
QUELMIRE_TEXT_SETTER(change_steelskin, counter_steelskin)
QUELMIRE_TEXT_SETTER(change_blessing, counter_blessed)
QUELMIRE_PLAIN_SETTER(change_holy_aura, counter_holy_aura)
QUELMIRE_PLAIN_SETTER(change_boldness, counter_bold)
QUELMIRE_PLAIN_SETTER(change_heroism, counter_hero)
QUELMIRE_PLAIN_SETTER(change_evil_protection, counter_evil_protection)
QUELMIRE_PLAIN_SETTER(change_protection, counter_protection)
QUELMIRE_PLAIN_SETTER(change_eye_sensitivity, counter_eye_sensitive)
QUELMIRE_PLAIN_SETTER(change_evil_awareness, counter_evil_awareness)
QUELMIRE_PLAIN_SETTER(change_telepathy, counter_telepathy)
QUELMIRE_PLAIN_SETTER(change_infravision, counter_infravision)
QUELMIRE_PLAIN_SETTER(change_robustness, counter_robust)
QUELMIRE_PLAIN_SETTER(change_clear_mind, counter_clear_mind)
QUELMIRE_PLAIN_SETTER(change_vitality, counter_vitality)
QUELMIRE_PLAIN_SETTER(change_mania, counter_mania)
QUELMIRE_PLAIN_SETTER(change_damage_resistance, counter_res_damage)
QUELMIRE_PLAIN_SETTER(change_acid_resistance, counter_res_acid)
QUELMIRE_PLAIN_SETTER(change_electricity_resistance, counter_res_elec)
QUELMIRE_PLAIN_SETTER(change_fire_resistance, counter_res_fire)
QUELMIRE_PLAIN_SETTER(change_cold_resistance, counter_res_cold)
QUELMIRE_PLAIN_SETTER(change_poison_resistance, counter_res_pois)
QUELMIRE_PLAIN_SETTER(change_ethereal_resistance, counter_res_ethereal)
QUELMIRE_PLAIN_SETTER(change_charged_air, counter_charged_air)
QUELMIRE_TEXT_SETTER(change_foe_jitter, counter_foe_jitter)
QUELMIRE_PLAIN_SETTER(change_evasion_field, counter_evasion)
QUELMIRE_PLAIN_SETTER(change_frost_aura, counter_frost_aura)
QUELMIRE_PLAIN_SETTER(change_fire_aura, counter_fire_aura)
QUELMIRE_PLAIN_SETTER(change_mind_strength, counter_mind_strength)
QUELMIRE_PLAIN_SETTER(change_anti_summoning, counter_anti_summon)
QUELMIRE_PLAIN_SETTER(change_divine_anger, counter_divine_anger)
QUELMIRE_TEXT_SETTER(change_self_knowledge, counter_self_knowledge)
QUELMIRE_PLAIN_SETTER(change_decorporeal, counter_decorporeal)
QUELMIRE_PLAIN_SETTER(change_troll_form, counter_troll_form)
QUELMIRE_PLAIN_SETTER(change_dragon_form, counter_dragon_form)
QUELMIRE_PLAIN_SETTER(change_berserk, counter_berserk)
QUELMIRE_PLAIN_SETTER(change_necro_rage, counter_necro_rage)
QUELMIRE_PLAIN_SETTER(change_stun, counter_stun)
QUELMIRE_PLAIN_SETTER(change_cuts, counter_cut)

#undef QUELMIRE_PLAIN_SETTER
#undef QUELMIRE_TEXT_SETTER

bool change_invisibility(int value, int power) {
    const bool changed = set_timed_state(&player->counter_invisible, value, nullptr, nullptr);
    player->invisible_power = static_cast<int16_t>(power);
    return changed;
}

bool change_random_blinking(int value, const char* text, int power) {
    const bool changed = set_timed_state(&player->counter_blinking, value, text, text);
    player->blinking_power = static_cast<uint8_t>(std::clamp(power, 0, 255));
    return changed;
}

// stand-in: food is stored clamped; the hunger grades and their messages come
// with the timed states.
bool change_food(int value) {
    value = std::clamp(value, 0, 50000);
    const bool changed = (player->nourishment == 0) != (value == 0);
    player->nourishment = value;
    return changed;
}

// stand-in: luck is stored clamped, silently.
bool change_bad_luck(int value, const char*) {
    value = std::clamp(value, 0, 100);
    const bool changed = (player->luck == 100) != (value == 100);
    player->luck = static_cast<int16_t>(value);
    return changed;
}

// stand-in: the cloud's level and turns are stored, silently.
bool set_poison_cloud_level(int level, int turns) {
    const bool changed = (player->poison_cloud_turns == 0) != (turns <= 0);
    player->poison_cloud_level = static_cast<int16_t>(std::clamp(level, 0, 15000));
    player->poison_cloud_turns = static_cast<int16_t>(std::clamp(turns, 0, 15000));
    return changed;
}

bool set_chaos_cast_level(int level, int turns) {
    const bool changed = (player->chaos_cast_turns == 0) != (turns <= 0);
    player->chaos_cast_level = static_cast<int16_t>(std::clamp(level, 0, 15000));
    player->chaos_cast_turns = static_cast<int16_t>(std::clamp(turns, 0, 15000));
    return changed;
}

// ---- Damage ----

// stand-in: hit points fall and a death is recorded; the hit messages by
// severity, the warning and the death screens come with damage and death.
bool damage_player(int amount, const char* message, const char* cause) {
    if (player->dead) return true;
    if (message && *message) message_show(message);
    const int hp = std::max(-32768, player->hp_now - std::max(amount, 0));
    player->hp_now = static_cast<int16_t>(hp);
    player->pending_redraw |= pending_redraw.hp;
    if (player->hp_now >= 0) return false;
    player->dead = 1;
    player->leave_level = 1;
    copy_bounded(player->death_cause, cause ? cause : "", sizeof player->death_cause);
    return true;
}

// stand-in: skills are not drained yet.
void drain_skills(int, bool) {}

// ---- Monsters and effects ----

// stand-in: monsters do not act yet (their energy is still paid).
void monster_take_turn(int) {}
// stand-in: lingering spell effects are not built.
void process_effects() {}
// stand-in: teleporting the player is not built.
void random_teleport_player(int, int) {}

// stand-in: melee is not built. A peaceful monster is pushed past; any other
// takes the turn.
bool attack_monster_at(int y, int x) {
    const int m = cave_monster_index[y][x];
    if (m <= 0 || !monster_list) return false;
    const dungeon_monster& d = monster_list[m];
    if (d.status & monster_status.peaceful) {
        char name[80];
        format_monster_name(name, sizeof name, d, 0x44);
        const bool animal = monster_kind_list && (monster_kind_list[d.race].kind_flags &
                                                  monster_flag(monster_kind_flag_names, "ANIMAL"));
        if (animal)
            message_printf("%^s scampers out of your way.", name);
        else
            message_printf("You push past %s.", name);
        return false;
    }
    return true;
}

// ---- Stores, quests, artifacts ----

// stand-in: store owners do not change yet.
void replace_store_owner(int) {}
// stand-in: quest deadlines are not kept yet.
void tick_quest_deadline(int) {}
// stand-in: quest monsters are not topped up yet.
void top_up_quest_monsters() {}
// stand-in: random artifacts are not made yet.
void build_random_artifacts() {}
// stand-in: quests have no sentence yet.
bool quest_task_text(int, int, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return false;
}

// stand-in: of the second half of world processing only its last step, the
// time row.
void process_world_second_half() { map_refresh_status_item(6); }
