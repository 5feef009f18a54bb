/*
 * Runs one level: arrive_on_level resets the command state and redraws, then run_level_loop
 * repeats run_game_turn until leave_level is set. A game turn has four steps: monsters, effects,
 * the world and the turn counter. Before each of them the pending flags are worked off and
 * leave_level is checked. process_world acts on game turns divisible by ten and applies what time
 * does to the character: damage, hunger, regeneration, fading states and recovery. The stages
 * share the global player record, and two of them report a death so that the rest is skipped.
 */
#include "game/level_loop.h"
#include "game/invariants.h"

#include "game/game_end.h"

#include <algorithm>
#include <fcntl.h>

#include "core/files.h"
#include "ui/messages.h"
#include "core/random.h"
#include "core/terminal.h"
#include "core/lib_paths.h"
#include "state/limits.h"
#include "data/savefile_files.h"
#include "state/monster_data.h"
#include "game/interface_commands.h"
#include "state/options.h"
#include "state/play_state.h"
#include "game/play_stand_ins.h"
#include "game/scheduler.h"
#include "monsters/monster_list.h"
#include "monsters/placement.h"
#include "objects/creation.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "objects/stores.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/skills.h"
#include "player/talents.h"
#include "world/generate.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"
#include "world/map_panels.h"
#include "world/map_services.h"

// One high-score record.
static constexpr int score_entry_size = 235;
static constexpr int home_store = 7;

// True when one whole record of 235 bytes can be read; a missing, empty or shorter file counts as
// having none, and the record's content is not looked at. The access bracket covers just the open
// and ends before the failure return.
bool score_file_has_entries() {
    char path[1024];
    if (join_path(path, sizeof path, lib_dir_apex, "scores.raw") != 0) return false;
    file_access_begin();
    const int fd = file_open_binary(path, O_RDONLY);
    file_access_end();
    if (fd < 0) return false;
    char record[score_entry_size];
    const bool whole = file_read_chunked(fd, record, sizeof record) == 0;
    file_close(fd);
    return whole;
}

// Each flag word is read after the handler before it has finished, so an update, redraw or window
// flag raised by an earlier handler is served in the same call.
static void run_pending_stages() {
    if (player->pending_notice) handle_notice_flags();
    if (player->pending_update) recalculate_player();
    if (player->pending_redraw) redraw_flagged_panels();
    if (player->pending_window) refresh_subwindows();
}

static void arrive_on_level() {
    player_record& p = *player;
    p.map_panel_top = level_height;
    p.map_panel_left = level_width;
    // Must be cleared here, or run_game_turn would return false at its first check and the new
    // level would end at once.
    p.leave_level = 0;
    p.current_command = 0;
    p.queued_command = 0;
    p.command_repeats = 0;
    p.command_quantity = 0;
    p.command_direction = 0;
    interrupt_player(1);

    p.deepest_level = std::max(p.deepest_level, p.dungeon_level);

    keep_player_in_view(0, false);
    settle_message_line();

    quiet_recalculation++;
    terminal_clear();
    p.pending_notice |= pending_notice.combine | pending_notice.reorder;
    handle_notice_flags();
    p.pending_update = ~0u;
    p.pending_redraw = ~0u;
    p.pending_window = ~0u;
    process_pending_updates();
    quiet_recalculation--;
    terminal_refresh();
}

static void note_quest_on_level() {
    player_record& p = *player;
    // current_quest holds the quest's level, with 0 for none, so it is compared both with the
    // dungeon level and with the quest rows.
    if (!p.current_quest || p.dungeon_level != p.current_quest || !quest_list) return;
    for (int i = 0; i < size_limits.quests; i++) {
        if (quest_list[i].level != p.current_quest) continue;
        quest_list[i].deadline_active = 1;
        map_refresh_status_item(9);
        break;
    }
}

void run_level_loop() {
    arrive_on_level();
    if (player->dead) return;
    note_quest_on_level();
    if (!feeling_pending) announce_level_feeling(1);
    if (turn <= 1 && !score_file_has_entries()) {
        message_printf("If you press '?' now, you can start a %s tutorial.", "Quelmire");
        player->help_context = 23;
    }
    monster_level = player->dungeon_level;
    object_depth = player->dungeon_level;

    if (invariant_checks_enabled()) after_player_turn_hook = [] { enforce_game_invariants(true); };
    while (run_game_turn()) {
        if (invariant_checks_enabled()) enforce_game_invariants(false);
    }
}

// Keeps 32 slots in hand. With a limit of 1024 and 1000 monsters, 1024 < 1032 calls for compaction
// with 64; with 100 monsters in a list of size 140, 132 < 140 calls for it with 0. Objects follow
// the same rule.
static void compact_lists() {
    if (size_limits.monsters < monster_count + 32) compact_monster_list(64);
    if (monster_count + 32 < monster_list_size) compact_monster_list(0);
    if (size_limits.objects < object_count + 32) squeeze_object_list(64);
    if (object_count + 32 < object_list_size) squeeze_object_list(0);
}

// False means the level is over. leave_level is checked before each step, so leaving during the
// monsters' step skips the effects, the world and turn++. If it is set in the last step, this call
// still returns true and the next one returns false.
bool run_game_turn() {
    compact_lists();
    for (int step = 0; step < 4; step++) {
        run_pending_stages();
        move_cursor_to_grid(player->pos_y, player->pos_x);
        if (option_on(option_id::fresh_after)) terminal_refresh();
        if (player->leave_level) return false;
        switch (step) {
        case 0:
            monsters_take_turns();
            break;
        case 1:
            process_effects();
            break;
        case 2:
            process_world();
            break;
        default:
            turn++;
            service_pending_signals();
            break;
        }
    }
    return true;
}

// ---- World processing, first half ----

static bool one_in(int n) { return n <= 1 || random_below(n) == 0; }

static int recovery_bonus(int stat) {
    const int index = std::clamp<int>(player->stat_table_index[stat], 0, STAT_TABLE_SIZE - 1);
    return stat_adj_recovery[index];
}

// Runs on turns divisible by ten, and the periods 50000 and 500 are multiples of ten, so no event
// is missed. At depth 0, turn 50000 is sunset and 100000 is dawn. This function restocks stores
// and changes their owners just while the character is away from depth 0.
static void time_of_day_and_stores() {
    if (player->dungeon_level == 0) {
        if (turn % 50000 != 0) return;
        const bool dawn = turn % 100000 == 0;
        message_show(dawn ? "Dawn breaks, and the day begins." : "The sun sets.");
        set_level_daylight(dawn);
        return;
    }
    if (turn % 500 == 0)
        for (int s = 0; s < STORE_COUNT; s++) store_restock(s, false);
    if (one_in(1500)) {
        // Starting at the home makes the loop draw at least once, and it draws again until another
        // store comes up, so the home's owner is not replaced.
        int s = home_store;
        while (s == home_store) s = random_below(STORE_COUNT);
        replace_store_owner(s);
    }
}

static void new_monsters() {
    const int depth = player->dungeon_level;
    if (depth == 0) return;
    // At depth 30 t is 40. With 50 monsters c is 200 + 4 * 10 = 240, and the chance is one in 240
    // - 15 plus the stealth term, so newcomers are rarer on a crowded level and more frequent on a
    // deep one.
    const int t = (2 * depth) / 3 + 20;
    int c = 200;
    if (monster_count > t) c = 200 + 4 * (monster_count - t);
    if (one_in(c + skill_blend(SKILL_STEALTH, -40, 80) - depth / 2)) {
        const bool asleep = random_below(100) < skill_blend(SKILL_STEALTH, 0, 40);
        spawn_random_monster_away(25, asleep);
    }
}

// False when the damage killed the character.
static bool damage_over_time() {
    player_record& p = *player;
    if (p.counter_poisoned && p.counter_necro_rage <= 30) {
        // 100 poison gives (100 + 39) / 40 = 3, so 1 to 3 damage; at 400 the formula reaches 10,
        // which stays the cap. Necro rage above 30 holds off the damage, while recovery still
        // lowers the counter.
        const int n = p.counter_poisoned > 400 ? 10 : (p.counter_poisoned + 39) / 40;
        if (damage_player(1 + random_below(n), 0, nullptr, "poison")) return false;
    }
    if (p.counter_diseased) {
        // Same shape as poison with a divisor of 30 and a cap of 20: 100 gives 129 / 30 = 4. Necro
        // rage does not hold this one off.
        const int n = p.counter_diseased > 600 ? 20 : (p.counter_diseased + 29) / 30;
        if (damage_player(1 + random_below(n), 0, nullptr, "a fatal disease")) return false;
    }
    if (p.counter_cut && p.counter_berserk <= 50 && p.counter_necro_rage <= 30) {
        const int d = p.counter_cut > 200 ? 3 : p.counter_cut >= 101 ? 2 : 1;
        if (damage_player(d, 0, nullptr, "a fatal wound")) return false;
    }
    return true;
}

static void manic_fits() {
    player_record& p = *player;
    if (p.counter_mania <= 0 || !one_in(100)) return;
    if (one_in(2)) {
        const int d = 15 + random_below(16);
        message_show("You go into a manic fit!");
        change_haste(p.counter_haste + d);
        change_boldness(p.counter_bold + d);
    } else {
        const int d = 20 + random_below(31);
        message_show("You suddenly feel lethargic!");
        change_slowness(p.counter_slow + d);
        if (!p.resist_flags[5] && one_in(3)) {
            message_show("You feel scared!");
            change_fear(p.counter_afraid + d);
        }
    }
}

// False when starvation killed the character.
static bool hunger() {
    player_record& p = *player;
    // At or above food_levels[0] food falls by 100 on each call, so overeating wears off fast;
    // below it the loss comes on turns divisible by 100.
    if (p.nourishment >= p.food_levels[0]) {
        change_food(p.nourishment - 100);
    } else if (turn % 100 == 0) {
        const int entry = energy_for_speed(p.current_speed);
        // With entry 10 the usual loss is 20; regeneration makes it 50, and slow digestion then
        // halves the sum to 25. The floor of 1 keeps food falling when the sum comes to 0.
        int u = (p.race == 6 || p.race == 10) ? 3 * entry : 2 * entry;
        if (p.regenerates) u += 30;
        if (p.digests_slowly) u /= 2;
        change_food(p.nourishment - std::max(u, 1));
    }
    if (p.nourishment < p.food_levels[5]) {
        // Integer division: a shortfall of 45 does 4 damage, and one under 10 comes to 0.
        if (damage_player((p.food_levels[5] - p.nourishment) / 10, 0, nullptr, "starvation")) return false;
    }
    if (p.nourishment < p.food_levels[4] && !p.counter_paralyzed && one_in(10)) {
        message_show("You faint from the lack of food.");
        interrupt_player(1);
        change_paralysis(p.counter_paralyzed + 1 + random_below(5));
    }
    return true;
}

// Raises now toward max by the rate; true when now changed.
static bool regenerate(int16_t* now, int16_t max, uint16_t* fraction, int rate) {
    if (*now >= max) return false;
    const int old = *now;
    // Works in ten-thousandths of a point, with the remainder carried in fraction. Rate 200 and
    // max 150 give 30000 + 400, so 3 points and a remainder of 400. The 400 alone adds a point
    // every 25 calls, even at rate 0.
    const int64_t v = static_cast<int64_t>(rate) * max + *fraction + 400;
    int64_t value = *now + v / 10000;
    *fraction = static_cast<uint16_t>(v % 10000);
    if (value >= max) {
        value = max;
        *fraction = 0;
    }
    *now = static_cast<int16_t>(value);
    return *now != old;
}

static void regeneration(int old_hp_rate, int old_mana_rate) {
    player_record& p = *player;
    p.hp_regen_rate = static_cast<int16_t>(compute_hp_regen_rate());
    p.mana_regen_rate = static_cast<int16_t>(compute_mana_regen_rate());
    if (regenerate(&p.hp_now, p.hp_max, &p.hp_fraction, p.hp_regen_rate)) {
        p.pending_redraw |= pending_redraw.hp;
        p.pending_window |= pending_window.character | pending_window.equipment_attributes;
    }
    if (regenerate(&p.mana_now, p.mana_max, &p.mana_fraction, p.mana_regen_rate)) {
        p.pending_redraw |= pending_redraw.mana;
        p.pending_window |= pending_window.character | pending_window.equipment_attributes;
    }
    if (p.hp_regen_rate != old_hp_rate || p.mana_regen_rate != old_mana_rate) map_refresh_status_item(8);
}

// r is 4 with vitality and 1 without, and speeds blindness, confusion and paralysis; the other
// counters here fall by 1. A counter of 2 with r 4 passes -2, so those change functions must
// accept a value below zero.
static void timed_states(int r) {
    player_record& p = *player;
    if (p.counter_blind) change_blindness(p.counter_blind - r);
    if (p.counter_confused) change_confusion(p.counter_confused - r);
    if (p.counter_hallucinating) change_hallucination(p.counter_hallucinating - 1);
    if (p.counter_afraid) change_fear(p.counter_afraid - 1);
    if (p.counter_paralyzed) change_paralysis(p.counter_paralyzed - r);
    if (p.counter_haste) change_haste(p.counter_haste - 1);
    if (p.counter_slow) change_slowness(p.counter_slow - 1);
    if (p.counter_shield) change_mystic_shield(p.counter_shield - 1);
    if (p.counter_steelskin) change_steelskin(p.counter_steelskin - 1);
    if (p.counter_blessed) change_blessing(p.counter_blessed - 1);
    if (p.counter_holy_aura) change_holy_aura(p.counter_holy_aura - 1);
    if (p.counter_bold) change_boldness(p.counter_bold - 1);
    if (p.counter_hero) change_heroism(p.counter_hero - 1);
    if (p.counter_berserk) change_berserk(p.counter_berserk - 1);
    if (p.counter_necro_rage) change_necro_rage(p.counter_necro_rage - 1);
    if (p.counter_evil_protection) change_evil_protection(p.counter_evil_protection - 1);
    if (p.counter_protection) change_protection(p.counter_protection - 1);
    if (p.counter_eye_sensitive) change_eye_sensitivity(p.counter_eye_sensitive - 1);
    if (p.counter_evil_awareness) change_evil_awareness(p.counter_evil_awareness - 1);
    if (p.counter_telepathy) change_telepathy(p.counter_telepathy - 1);
    if (p.counter_infravision) change_infravision(p.counter_infravision - 1);
    if (p.counter_invisible) change_invisibility(p.counter_invisible - 1, p.invisible_power);
    if (p.counter_robust) change_robustness(p.counter_robust - 1);
    if (p.counter_clear_mind) change_clear_mind(p.counter_clear_mind - 1);
    if (p.counter_vitality) change_vitality(p.counter_vitality - 1);
    if (p.counter_mania) change_mania(p.counter_mania - 1);
    if (p.counter_res_damage) change_damage_resistance(p.counter_res_damage - 1);
}

// A talent with timeout 0 is passed over. The message comes on the step from 1 to 0, and just for
// marked talents.
static void talent_timeouts() {
    for (int i = 0; i < TALENT_SLOT_COUNT; i++) {
        talent_state& t = player->talents[i];
        if (t.timeout <= 0) continue;
        t.timeout--;
        if (t.timeout == 0 && t.marked) message_printf("You may use the talent \"%s\".", talent_name(i));
    }
}

static void more_timed_states() {
    player_record& p = *player;
    if (p.counter_res_acid) change_acid_resistance(p.counter_res_acid - 1);
    if (p.counter_res_elec) change_electricity_resistance(p.counter_res_elec - 1);
    if (p.counter_res_fire) change_fire_resistance(p.counter_res_fire - 1);
    if (p.counter_res_cold) change_cold_resistance(p.counter_res_cold - 1);
    if (p.counter_res_pois) change_poison_resistance(p.counter_res_pois - 1);
    if (p.counter_res_ethereal) change_ethereal_resistance(p.counter_res_ethereal - 1);
    if (p.counter_mind_strength) change_mind_strength(p.counter_mind_strength - 1);
    if (p.counter_anti_summon) change_anti_summoning(p.counter_anti_summon - 1);
    if (p.counter_foe_jitter) change_foe_jitter(p.counter_foe_jitter - 1);
    if (p.counter_evasion) change_evasion_field(p.counter_evasion - 1);
    if (p.counter_divine_anger) change_divine_anger(p.counter_divine_anger - 1);
    // While this counter is above zero, the knowledge menu offers its eighth entry.
    if (p.counter_self_knowledge) change_self_knowledge(p.counter_self_knowledge - 1);
    if (p.counter_decorporeal) change_decorporeal(p.counter_decorporeal - 1);
    if (p.counter_troll_form) change_troll_form(p.counter_troll_form - 1);
    if (p.counter_dragon_form) change_dragon_form(p.counter_dragon_form - 1);
}

static void recovery(int r) {
    player_record& p = *player;
    const bool hobbit = p.race == 2;
    const int con = recovery_bonus(STAT_CON);
    if (p.counter_poisoned) change_poison(p.counter_poisoned - (r + con + (hobbit ? 2 : 0)));
    if (p.counter_diseased) change_disease(p.counter_diseased - (divide_random_round(r + con, 4) + (hobbit ? 1 : 0)));
    if (p.counter_stun) {
        const int k = p.skills[SKILL_KARATE].cur > p.skills[SKILL_WRESTLING].cur ? SKILL_KARATE : SKILL_WRESTLING;
        change_stun(p.counter_stun - (r + recovery_bonus(STAT_DEX) + skill_blend(k, 0, 5)));
    }
    // Cuts of 1000 or more never heal by themselves.
    if (p.counter_cut && p.counter_cut < 1000) {
        int amount = r + con + (hobbit ? 2 : 0);
        // Vitality counts twice here, in r and in the doubling: a hobbit with a con bonus of 3
        // heals (4 + 3 + 2) * 2 = 18.
        if (p.counter_vitality) amount *= 2;
        change_cuts(p.counter_cut - amount);
    }
}

static void drains_and_black_breath() {
    player_record& p = *player;
    const bool hobbit = p.race == 2;
    if (p.gear_drains_exp && random_below(100) < (hobbit ? 30 : 90)) drain_skills(1, true);
    if (!p.black_breath_afflicted) return;
    // 1200000 gives a power of 12, or 4 for a hobbit; the minimum is 1. In 999 of 1000 calls the
    // loss is power - 1 unspent experience, 11 here, and drain_skills(1); the remaining one drains
    // 100 * power, here 1200.
    int power = character_power() / 100000;
    if (hobbit) power /= 3;
    power = std::max(power, 1);
    if (random_below(1000) < 999) {
        // Experience never goes below nothing.
        p.unspent_exp = std::max(0, p.unspent_exp - (power - 1));
        drain_skills(1, true);
    } else {
        message_typed_sound(msg_type_12, 100, "The Black Breath attacks your skills!");
        drain_skills(100 * power, true);
    }
}

static void theft_alert_calms() {
    if (theft_alert == 0 || turn % 3500 != 0) return;
    theft_alert--;
    // The alert falls by one at a time, so testing for equality is enough to catch it on the way
    // down to a threshold set by stealth.
    if (theft_alert == skill_blend(SKILL_STEALTH, 2, 4))
        message_typed_sound(msg_type_211, 400, "You sense that the Pits are slowly beginning to calm down about your thievery.");
    else if (theft_alert == 0)
        message_typed_sound(msg_type_213, 400, "You sense that the Pits have forgotten your thievery.");
}

void process_world() {
    player_record& p = *player;
    // Both rates are saved before regeneration computes them anew, so that it can refresh the
    // status item when one has changed.
    const int old_hp_rate = p.hp_regen_rate;
    const int old_mana_rate = p.mana_regen_rate;
    // The stages below run once per ten game turns, so a chance such as one_in(50) is rolled at
    // that pace and a counter lowered by 1 lasts ten game turns per point.
    if (turn % 10 != 0) return;

    // The frequency counts player turns at normal speed, ten game turns each.
    if (autosave_frequency != 0 && turn % (10 * int64_t{autosave_frequency}) == 0) save_game(true);
    tick_quest_deadline(1);
    time_of_day_and_stores();
    new_monsters();
    const int r = p.counter_vitality ? 4 : 1;
    // A character killed here or by hunger gets none of the later stages, so regeneration can't
    // raise the hit points of the dead.
    if (!damage_over_time()) return;
    manic_fits();
    if (p.luck <= 99 && p.dungeon_level > 0 && p.rest_turns == 0 && one_in(50))
        change_bad_luck(p.luck + 1, "You feel less unlucky...");
    if (!hunger()) return;
    regeneration(old_hp_rate, old_mana_rate);
    timed_states(r);
    talent_timeouts();
    more_timed_states();
    recovery(r);
    drains_and_black_breath();
    theft_alert_calms();
    process_world_second_half();
}
