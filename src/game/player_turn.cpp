/*
 * Runs one player turn: it handles interruption, refreshes light and display, then performs
 * actions until one costs energy or the level is left. The cost, command_energy, links the parts:
 * the action sets it, and the turn's energy, the timed effects and the noise total are then worked
 * out from it. Light is renewed before the action, while monster visibility is renewed after it.
 * Work is requested through the player's pending flags, which are handled at the start of each
 * pass of the action loop.
 */
#include "game/player_turn.h"

#include "game/pickup.h"

#include <cstring>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "game/dispatcher.h"
#include "state/options.h"
#include "game/pickup.h"
#include "state/play_state.h"
#include "game/play_stand_ins.h"
#include "game/scheduler.h"
#include "state/monster_list.h"
#include "monsters/visibility.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "state/player_record.h"
#include "player/recalculation.h"
#include "player/skills.h"
#include "world/flow.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/light_stencil.h"
#include "world/map_draw.h"
#include "world/map_services.h"
#include "world/sense_tally.h"


// The tracked race's memory as the recall window last showed it.
static monster_memory recall_cache{};
// Matches no race, so the first race tracked counts as a change.
static int16_t recall_cache_race = -1;

// The lowest value the noise total may fade to. In the dark, a sighted player's noise is scaled by
// 5 / (root of stealth + 5): noise 30 stays 30 at a blend of 0 and becomes 150 / 15 = 10 at 100.
// Adding 5 also keeps the divisor above zero.
int player_noise_floor() {
    int n = player->noise;
    if (player_grid_dark() && player->counter_blind == 0)
        n = n * 5 / (integer_sqrt(skill_blend(SKILL_STEALTH, 0, 100)) + 5);
    return n;
}

// The order matters: a flag raised by one stage for a later one is seen in the same call.
static void run_pending_stages() {
    if (player->pending_notice) handle_notice_flags();
    if (player->pending_update) recalculate_player();
    if (player->pending_redraw) redraw_flagged_panels();
    if (player->pending_window) refresh_subwindows();
}

// Answers for the two open-ended rests. -1 ends at full hit points and mana; -2 also waits for the
// listed conditions to pass and for food to drop below the first level. A positive count gives
// false, as process_player_turn counts it down itself.
static bool resting_is_done() {
    const player_record& p = *player;
    const bool full = p.hp_now >= p.hp_max && p.mana_now >= p.mana_max;
    if (p.rest_turns == -1) return full;
    if (p.rest_turns != -2) return false;
    return full && !p.counter_blind && !p.counter_confused && !p.counter_poisoned && !p.counter_afraid &&
           !p.counter_stun && !p.counter_cut && !p.counter_slow && !p.counter_paralyzed && !p.counter_hallucinating &&
           p.counter_charged_air == 0 && p.nourishment < p.food_levels[0];
}

// Un-lights last turn's grids and lights this turn's.
static void update_player_light() {
    // With this option off, floor grids that do not glow are forgotten as soon as the light leaves
    // them. Grids without the floor flag stay remembered.
    const bool keep_floors = option_on(option_id::remember_seen_grids);
    for (int i = 0; i < player_lit_grid_count; i++) {
        const uint16_t g = player_lit_grids[i];
        const int y = grid_code_row(g), x = grid_code_column(g);
        if (!grid_in_level(y, x)) continue;
        cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.torch_lit);
        if (!keep_floors && !(cave_info[y][x] & cave_flags.glowing) && (grid_feature_flags(y, x) & TF_FLOOR))
            cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.remembered);
        redraw_grid(y, x);
    }
    // The old list must be worked through before this reset. update_floor_objects runs afterwards
    // and does not reset the count again.
    player_lit_grid_count = 0;
    if (player->light_radius > 0) mark_grids_in_radius(player->pos_y, player->pos_x, player->light_radius);
}

// Lit lights lying on the floor, and the shimmer of floor objects.
static void update_floor_objects() {
    // A blind player gets no light or shimmer from floor objects this turn, though the old light
    // has already been taken away.
    if (player->counter_blind || !object_list) return;
    const int rows = level_rows(), columns = level_columns();
    for (int i = 1; i < object_list_size; i++) {
        object_entry& o = object_list[i];
        if (o.k_idx == 0) continue;
        // A carried or trap-held object keeps a stale grid: it gives no light.
        if (o.holder != 0) continue;
        const int y = o.grid_y, x = o.grid_x;
        // Objects on the outer edge of the level are skipped along with invalid grids.
        if (y <= 0 || x <= 0 || y >= rows - 1 || x >= columns - 1) continue;
        uint32_t f1 = 0, f2 = 0, f3 = 0;
        all_object_flags(o, &f1, &f2, &f3);
        if (cave_info[y][x] & cave_flags.in_view) {
            if (f3 & object_flags3.LITE) {
                o.noticed = 1;
                redraw_grid(y, x);
            }
            if (!player->counter_hallucinating && o.noticed &&
                ((f3 & object_flags3.ATTR_MULTI) || o.artifact_idx || o.ego_idx)) {
                const int c = pick_shimmer_colour(o.k_idx, f1, f2, f3);
                if (c > 0) {
                    // The field serves twice: any non-zero value lets the object shimmer, and the
                    // picked colour less 56 is stored in it, so 60 becomes 4.
                    o.noticed = static_cast<uint8_t>(c - 56);
                    redraw_grid(y, x);
                }
            }
        }
        if (!(o.flags3 & object_flags3.LIT)) continue;
        // Lights more than 25 grids from the player are not marked.
        if (grid_distance(player->pos_y, player->pos_x, y, x) > 25) continue;
        int radius = object_pval_for(o, object_pval_flags.LIGHT);
        // Lights that need fuel go dark at 0. For sval 0, low fuel also costs one step of radius,
        // but not the last: radius 2 stays 2 at 2500 and becomes 1 at 2499.
        if (o.tval == tval.light && !(f3 & object_flags3.NO_FUEL)) {
            if (o.pval1 <= 0) radius = 0;
            else if (o.sval == 0 && o.pval1 <= 2499 && radius > 1) radius--;
        }
        if (radius > 0) mark_grids_in_radius(y, x, radius);
    }
}

static void refresh_monsters_after_command() {
    // Has to be read before the next line clears it. Both monster flags are dropped because the
    // loop below refreshes every monster itself.
    const bool full = (player->pending_update & pending_update.monsters_full) != 0;
    player->pending_update &= ~(pending_update.monsters_full | pending_update.monsters);
    process_pending_updates();
    if (!monster_list) return;
    // A detected mark found by one call is removed by the next. Once it is gone, the loop below
    // also clears the two sensed marks.
    if (clear_monster_marks_next_turn) {
        for (int i = 1; i < monster_list_size; i++)
            monster_list[i].status &= static_cast<uint16_t>(~monster_status.detected);
        clear_monster_marks_next_turn = 0;
    }
    // One draw for the whole pass, not one for each monster.
    notice_roll_base = static_cast<uint16_t>(random_below(10000));
    static const uint32_t attr_multi = monster_flag(monster_gen_flag_names, "ATTR_MULTI");
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster& m = monster_list[i];
        if (m.race == 0) continue;
        if (m.status & monster_status.detected)
            clear_monster_marks_next_turn = 1;
        else
            m.status &= static_cast<uint16_t>(~(monster_status.fully_sensed | monster_status.partly_sensed));
        // Shimmering monsters are redrawn here only when the refresh returned false, and disguised
        // ones are left alone so that the shimmer does not give them away.
        if (!refresh_monster_visibility(i, full) && monster_kind_list &&
            (monster_kind_list[m.race].gen_flags & attr_multi) && m.visibility == 2 &&
            !(m.status & monster_status.disguised))
            redraw_grid(m.y, m.x);
    }
}

static void per_command_effects() {
    player_record& p = *player;
    // Ties the timers to the energy spent: a cost of 100 passes every roll, 50 passes half of
    // them, and 0 passes none.
    const auto roll = [&] { return random_below(100) < p.command_energy; };
    if (p.counter_blinking && roll()) {
        random_teleport_player(10, p.blinking_power);
        change_random_blinking(p.counter_blinking - 1, nullptr, p.blinking_power);
        interrupt_player(0);
    }
    if (p.counter_frost_aura && roll()) change_frost_aura(p.counter_frost_aura - 1);
    if (p.counter_fire_aura && roll()) change_fire_aura(p.counter_fire_aura - 1);
    if (p.poison_cloud_turns && roll()) set_poison_cloud_level(p.poison_cloud_level, p.poison_cloud_turns - 1);
    if (p.chaos_cast_turns && roll()) set_chaos_cast_level(p.chaos_cast_level, p.chaos_cast_turns - 1);
}

static void update_noise() {
    player_record& p = *player;
    // Noise fades by game time rather than by command: the energy spent is divided by the energy
    // gained at this speed, with the remainder rounded at random.
    const int n = divide_random_round(p.command_energy, energy_for_speed(p.current_speed));
    for (int i = 0; i < n; i++) {
        // The two rules meet at 504: 504 - 100 and 505 - 101 both give 404. Above that a fifth is
        // lost each step, so 1000 falls to 800.
        if (noise_total <= 504)
            noise_total -= 100;
        else
            noise_total -= noise_total / 5;
    }
    const int f = player_noise_floor();
    // Applied after the fading, so small totals end at the floor instead of below it.
    if (f > noise_total) noise_total = f;
    // Activity adds the floor in proportion to the cost: a floor of 30 and a command of 50 energy
    // add 15. Resting adds nothing.
    if (p.rest_turns == 0) noise_total += p.command_energy * f / 100;
    noise_total += pending_noise;
    pending_noise = 0;
    map_refresh_status_item(20);
    compute_flow_map(0);
    lay_scent_trail();
}

static void read_new_command() {
    const int race = player->monster_race_tracked;
    // Asks for a new recall window only when the tracked race or any byte of its memory has
    // changed since the last copy.
    if (monster_memory_list && race > 0 &&
        (race != recall_cache_race || std::memcmp(&recall_cache, &monster_memory_list[race], sizeof recall_cache) != 0)) {
        recall_cache = monster_memory_list[race];
        recall_cache_race = static_cast<int16_t>(race);
        player->pending_window |= pending_window.monster_recall;
    }
    move_cursor_to_grid(player->pos_y, player->pos_x);
    read_player_command();
    dispatch_command_key();
}

static void pick_up_after_step(int mode) {
    const bool cursor = !option_on(option_id::highlight_player) && map_drawn_in_map_window();
    if (cursor) command_scratch_flags[1] = 1;
    // Each object taken costs 10 energy, so three cost 30. Taking none costs nothing, and the
    // action loop goes round again.
    player->command_energy = static_cast<int16_t>(10 * pick_up_objects(mode));
    if (cursor) command_scratch_flags[1] = 0;
    // Cleared even when nothing was taken; otherwise the next pass would choose this same branch
    // again.
    player->pending_notice &= ~(pending_notice.pickup | pending_notice.floor_objects);
}

// The order of the steps before the loop matters: a finished rest is ended first, then a keypress
// may interrupt what is left, and only then are light and display brought up to date.
void process_player_turn() {
    player_record& p = *player;

    if ((p.rest_turns == -1 || p.rest_turns == -2) && resting_is_done()) interrupt_player(0);

    const bool resting = p.rest_turns != 0;
    // Running and repeated commands look for a key on every turn, resting only when the turn
    // number is a multiple of 128.
    if (p.run_steps > 0 || p.command_repeats > 0 || (resting && turn % 128 == 0)) {
        key_read_no_wait = 1;
        if (read_key(0) != 0) {
            request_input_flush(0);
            interrupt_player(0);
            settle_message_line();
            message_show("Cancelled.");
        }
    }

    p.pending_redraw |= pending_redraw.status_rows;
    p.pending_window |= pending_window.nearby_objects;

    if (p.current_quest && p.dungeon_level == p.current_quest) top_up_quest_monsters();

    // Taken before update_player_light resets the count.
    const int old_lit = player_lit_grid_count;
    if (player_lit_grids) {
        update_player_light();
        update_floor_objects();
    }
    // Either count is enough, since a light that just went out changes the view as much as a new
    // one. Equal counts prove nothing, as the grids may differ.
    if (old_lit || player_lit_grid_count) p.pending_update |= pending_update.view | pending_update.monsters;

    map_refresh_status_item(10);
    choose_music_for_danger(false);

    if (p.low_hp_warning_pending) {
        p.low_hp_warning_pending = 0;
        message_typed_sound(msg_hitpoint_warn, 100, "*** LOW HITPOINT WARNING! ***");
    }

    // Actions that cost nothing come back here, so the player may take several in one turn.
    // Pending work is finished and the screen refreshed before each.
    for (;;) {
        run_pending_stages();
        move_cursor_to_grid(p.pos_y, p.pos_x);
        terminal_refresh();

        drop_pack_overflow();

        if (p.queued_command == 0) p.item_list_shown = 0;
        // Reset on every pass, so a value left by an earlier command cannot end the loop.
        p.command_energy = 0;

        // The branches are in order of priority. Paralysis or a stun of 100 or more uses up a full
        // turn before any pick-up, rest, run or command is considered.
        if (p.counter_paralyzed || p.counter_stun > 99) {
            p.command_energy = 100;
        } else if (p.pending_notice & pending_notice.pickup) {
            pick_up_after_step(1);
        } else if (p.pending_notice & pending_notice.floor_objects) {
            pick_up_after_step(0);
        } else if (p.rest_turns != 0) {
            // Only counted rests go down. The values -1 and -2 stay as they are until
            // resting_is_done or an interruption ends them.
            if (p.rest_turns > 0) {
                p.rest_turns--;
                p.pending_redraw |= pending_redraw.activity;
                if (p.rest_turns == 0) map_refresh_status_item(8);
            }
            p.command_energy = 100;
        } else if (p.run_steps > 0) {
            continue_running(0);
        } else if (p.command_repeats > 0) {
            message_line_busy = 0;
            clear_row(0);
            dispatch_command_key();
            // Tested again because the command itself may have ended the repetition; without this
            // the count could drop below zero.
            if (p.command_repeats) {
                p.command_repeats--;
                p.pending_redraw |= pending_redraw.activity;
            }
        } else {
            read_new_command();
        }

        if (p.command_energy != 0 || p.leave_level) break;
    }

    // Charged once, after the loop, with the cost of the action that ended it. This is 0 when a
    // free action left the level.
    p.turn_energy = static_cast<int16_t>(p.turn_energy - p.command_energy);
    if (p.counter_hallucinating) p.pending_redraw |= pending_redraw.map;

    if (!p.leave_level) refresh_monsters_after_command();

    per_command_effects();

    effect_source_code = -1;
    p.undisturbed_turn = 1;

    update_noise();

    // Counts down by one to 99 and then drops straight to 0: 101, 100, 99, 0.
    if (p.alert_timer > 99)
        p.alert_timer--;
    else
        p.alert_timer = 0;
}
