/*
 * Carries out the two commands that send an object through the air, from the launcher or by hand.
 * Each command picks an item and a direction, copies one object, and puts its range, skill and
 * deadliness into a flight_state. aim_missile_path then fills the shared projection path, and
 * walk_path steps along it, passing monsters to meet_monster, which decides whether the flight
 * ends. The path arrays are shared, so a new trace replaces the old one. The copy is dropped where
 * the flight stopped, unless a returning object is caught or the missile turns on the player.
 */
#include "game/ranged_attacks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "player/combat_rolls.h"
#include "game/melee_hooks.h"
#include "state/options.h"
#include "state/play_state.h"
#include "magic/launchers.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_list.h"
#include "monsters/monster_melee.h"
#include "monsters/monster_names.h"
#include "objects/floor_drops.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "objects/pack.h"
#include "state/char_tables.h"
#include "player/experience.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/side_panel.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"
#include "world/projection_path.h"
#include "world/targets.h"
#include "world/grids.h"


namespace {

constexpr int AIM_STEPS = 10;
// A deviated aim that keeps giving paths shorter than 2 steps gives up after
// this many tries and takes the undeviated path.
constexpr int DEVIATION_TRIES = 50;
constexpr int EGO_BACKBITING = 137;
constexpr int ARTIFACT_LIGHTNING_THROWER = 152;
constexpr int RACE_HALF_TROLL = 6;
constexpr int STATUS_ITEM_ATTACK_MODIFIERS = 14;
constexpr int DROP_NEAR_FLAGS = 2;
constexpr int SKILL_THROWN_SOURCE = 6;

constexpr uint32_t RACE_UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t RACE_DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t RACE_UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t RACE_DRAGON = monster_flag(monster_kind_flag_names, "DRAGON");

// The inner max keeps the upper bound at 0 or more, because std::clamp needs a low bound that does
// not exceed the high one. A level of 0 rows would otherwise give -1.
int clamp_row(int y) { return std::clamp(y, 0, std::max(level_rows() - 1, 0)); }
int clamp_column(int x) { return std::clamp(x, 0, std::max(level_columns() - 1, 0)); }

int strength_row_of(int stat) { return std::clamp<int>(player->stat_table_index[stat], 0, STAT_TABLE_SIZE - 1); }

void own_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3) { all_object_flags(o, f1, f2, f3); }

bool has_flag3(const object_entry& o, uint32_t bit) {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    own_flags(o, &f1, &f2, &f3);
    return (f3 & bit) != 0;
}
bool has_flag1(const object_entry& o, uint32_t bit) {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    own_flags(o, &f1, &f2, &f3);
    return (f1 & bit) != 0;
}

// Sensed as cursed, unless its feeling already says as much.
void sense_cursed(object_entry* o) {
    // The sensed bit is set in either case; feelings 1, 2 and 13 survive, and others become 3.
    // throw_object_command reads feeling 3 as a known curse on a wielded item.
    o->knowledge |= object_knowledge.sensed;
    if (o->feeling != 1 && o->feeling != 2 && o->feeling != 13) o->feeling = 3;
}

void plain_kind_name(char* buffer, size_t size, const object_entry& o) { format_object_name(buffer, size, &o, 0, 0); }

const char* death_note_for(const monster_kind& r) {
    // The unique test comes first, so a unique undead is slain, not destroyed.
    if (r.gen_flags & RACE_UNIQUE) return " is slain!";
    // The zero test matters: strchr also finds the terminating null, so a race without a symbol
    // would otherwise count as one of the listed characters.
    if ((r.kind_flags & (RACE_DEMON | RACE_UNDEAD)) ||
        (r.default_char && std::strchr("Ev*g$+#|\\/][}{", r.default_char)))
        return " is destroyed.";
    return " dies.";
}

void flying_glyph(const object_entry& o, uint8_t* attr, uint8_t* chr) {
    const object_kind& k = object_kind_list[o.k_idx];
    *attr = k.attr;
    *chr = k.char_;
    // A scroll whose kind is known keeps the kind's own glyph; other flavoured kinds take the look
    // of their flavour.
    const bool aware_scroll = o.tval == tval.scroll && (k.memory & object_memory.aware);
    if (k.flavor > 0 && !aware_scroll && flavor_list) {
        *attr = flavor_list[k.flavor].attr;
        *chr = flavor_list[k.flavor].char_;
    }
    // Values of 200 and up carry a colour override, so 205 draws the object in colour 5.
    if (o.noticed > 199) *attr = static_cast<uint8_t>(o.noticed - 200);
}

// Settings and results of one flight. A command fills the upper part and sets y and x to the
// player's grid before walking. A returning throw walks the same state several times, so hits adds
// up over the legs.
struct flight_state {
    object_entry* flying = nullptr;
    int mode = 0;  // attack_mode.fired or .thrown
    int skill = 0;
    int deadliness = 0;
    int bonus_bits = 0;
    int range = 0;
    bool impact = false;
    bool knockback_shot = false;
    bool piercing = false;
    bool accurate = false;
    bool deadly = false;
    bool throwing_object = false;
    int sneak_bonus = 0;
    // Results.
    int y = 0, x = 0;
    int hits = 0;
    bool wall = false;
    bool stopped_by_hit = false;
};

void draw_step(const object_entry& o, int y, int x, int step, int length, bool monster_there) {
    const int factor = player_settings.delay_factor;
    if (factor == 0) return;
    // The delay grows with the square of the setting and shrinks on long paths. Setting 4 gives
    // 16, cut to 10 for a path of 6 grids and to 8 for one of 9. A grid with a monster keeps the
    // full 16.
    int d = factor * factor;
    if (!monster_there) {
        if (length > 8) d /= 2;
        else if (length >= 5) d = 2 * d / 3;
    }
    // The glyph is drawn, held for the delay and then wiped by redrawing the grid. The step index
    // must belong to the path now in the shared arrays, since its score is read here.
    if (grid_in_panel(y, x) && (cave_info[y][x] & cave_flags.seen) && projection_path_score[step] != 100) {
        uint8_t a, c;
        flying_glyph(o, &a, &c);
        draw_glyph_at_grid(a, c, y, x);
        move_cursor_to_grid(y, x);
        terminal_refresh();
        term_delay(d);
        redraw_grid(y, x);
        terminal_refresh();
    } else {
        // Unseen steps wait just as long, so the pace does not change when the missile leaves
        // view.
        term_delay(d);
    }
}

// Pushes a surviving monster back on a percentage roll; races that breathe force are exempt. A
// fired hit of 40 on a 'd' halves to 20, and 20 / 10 + 2 gives 4 grids. A thrown hit of 60 on an
// unlisted symbol gives 60 / 15 + 1 = 5, cut to the limit of 3.
void knock_back(int index, const monster_kind& r, int damage, int chance, int divisor, int limit) {
    constexpr uint32_t force = monster_flag(monster_innate_spell_names, "BRTH_FORCE");
    if (random_below(100) >= chance || (r.innate_spells & force)) return;
    int power = damage;
    // The race's own symbol, as in melee, never its pref-file look.
    const char symbol = static_cast<char>(r.default_char);
    if (symbol && std::strchr("DGP#", symbol)) power /= 3;
    else if (symbol && std::strchr("OTdgv", symbol)) power /= 2;
    const int distance = std::min(power / divisor + (divisor == 10 ? 2 : 1), limit);
    if (melee_thrust_away_hook) melee_thrust_away_hook(index, distance);
}

// One monster met by the missile; true when the flight ends here.
bool meet_monster(flight_state& f, int index) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m) return false;
    const monster_kind& r = monster_kind_list[m->race];
    const bool impaired = player->counter_blind || player->counter_confused || player->counter_hallucinating;
    const bool fired = f.mode == attack_mode.fired;
    // The bonus against sleepers needs a player who is neither blind, confused nor hallucinating.
    // A shot asks for some visibility, a throw for visibility 2 and an object made for throwing.
    if (!impaired && m->sleep && (fired ? m->visibility != 0 : (m->visibility == 2 && f.throwing_object))) {
        f.sneak_bonus = fired ? skill_blend(SKILL_BURGLARY, 5, skill_blend(SKILL_BURGLARY, 25, 45))
                              : skill_blend(SKILL_BURGLARY, 10, skill_blend(SKILL_BURGLARY, 30, 60));
    }
    int armour = r.armour + terrain_cover_modifier(m->race, cave_feat[m->y][m->x]);
    // The two reductions stack: armour 90 becomes 30 for an accurate shot, and 20 if it is deadly
    // as well.
    if (f.accurate) armour /= 3;
    if (f.deadly) armour = armour * 2 / 3;
    const int power = f.skill + f.sneak_bonus;
    // Resistance is checked only after the roll succeeds. Either failure leaves before noise, hit
    // count and tracking are touched, so the missile passes the monster as if it had missed.
    if (!roll_to_hit(power, armour, m->visibility) || resolve_blow_resistance(f.flying, m, f.mode)) return false;

    pending_noise += player->noise / 2 + scale_by_skill_root(0, 800);
    // The disguise is lifted before the monster is tracked and its name is formatted for the hit
    // messages.
    if ((m->status & monster_status.disguised) && m->visibility == 2) {
        m->status &= static_cast<uint16_t>(~monster_status.disguised);
        redraw_grid(m->y, m->x);
        message_show("It was a mimic!");
    }
    if (m->visibility == 2) track_monster_race(m->race);
    if (m->visibility) track_monster_health(index);
    f.hits++;
    char name[80];
    format_monster_name(name, sizeof name, *m, 0x40);
    // The knockback chance divides by this, so a maximum of 0 is raised to 1.
    const int max_hp = m->max_hit_points > 0 ? m->max_hit_points : 1;

    if (!fired) {
        effect_source_code = SKILL_THROWN_SOURCE;
        // A potion deals no blow damage. Its hit is already counted, which makes
        // throw_object_command roll for breakage before the landing.
        if (f.flying->tval == tval.potion) return true;
        char hit_text[ATTACK_TEXT_SIZE] = "";
        // Only objects not meant for throwing get this plain hit text; for the others the text
        // stays empty unless the damage roll writes a critical message.
        if (!f.throwing_object) {
            char object_name[80];
            plain_kind_name(object_name, sizeof object_name, *f.flying);
            if (m->visibility)
                std::snprintf(hit_text, sizeof hit_text, "The %.30s hits %.38s", object_name, name);
            else
                std::snprintf(hit_text, sizeof hit_text, "The %.60s finds a mark", object_name);
        }
        if (f.flying->tval == tval.food) {
            if (mushroom_burst_hook) mushroom_burst_hook(-1, m->y, m->x, f.flying);
            return true;
        }
        char crit[ATTACK_TEXT_SIZE] = "";
        const int damage = roll_attack_damage(attack_mode.thrown, f.flying, m, name, f.deadliness, power, crit,
                                              sizeof crit, 0);
        const char* text = crit[0] ? crit : hit_text;
        // When damage exceeds the remaining hit points the text is shown now, because a true
        // result from damage_monster skips the pain report that would otherwise carry it.
        if (damage > m->hit_points && text[0]) message_format_typed(msg_hit, 0, "%s.", text);
        // For this artifact the rolled damage goes into a lightning beam from the player to the
        // monster's grid, in place of the direct blow.
        if (f.flying->artifact_idx == ARTIFACT_LIGHTNING_THROWER) {
            send_beam(-1, f.range, player->pos_y, player->pos_x, m->y, m->x, damage, projection_kind.lightning, 0);
            return true;
        }
        bool fear = false;
        if (damage_monster(index, -1, damage, &fear, death_note_for(r))) return true;
        report_monster_pain(index, damage, fear, text[0] ? text : nullptr);
        // The chance rises with the share of full health taken: 20 damage against a maximum of 50
        // gives 50 + 35 = 85 percent.
        if (f.impact) knock_back(index, r, damage, damage * 125 / max_hp + 35, 15, 3);
        return true;
    }

    effect_source_code = static_cast<int16_t>(missile_skill_for_launcher(inventory[inventory_slot.bow].tval));
    char crit[ATTACK_TEXT_SIZE] = "";
    const int damage = roll_attack_damage(attack_mode.fired, f.flying, m, name, f.deadliness, power, crit, sizeof crit,
                                          f.bonus_bits);
    if (damage > m->hit_points && crit[0]) message_format_typed(msg_hit, 0, "%s.", crit);
    bool fear = false;
    // A piercing shot survives its first hit, since the limit is at least 2, and stops at the
    // fifth at the latest. The limit is rolled again at each hit. Other shots end here.
    if (damage_monster(index, -1, damage, &fear, death_note_for(r))) return !f.piercing || f.hits >= random_below(4) + 2;
    report_monster_pain(index, damage, fear, crit[0] ? crit : nullptr);
    if (f.impact) {
        // A knockback shot is certain to pass the roll and pushes with four times its damage: 12
        // counts as 48, which gives 4 + 2 = 6 grids, just the limit. Otherwise 15 damage against a
        // maximum of 60 gives 50 + 40 = 90 percent.
        const int chance = f.knockback_shot ? 100 : damage * 200 / max_hp + 40;
        knock_back(index, r, f.knockback_shot ? damage * 4 : damage, chance, 10, 6);
    }
    return !f.piercing || f.hits >= random_below(4) + 2;
}

// Walks the traced path from the grid (y, x); stops at a wall, at a monster
// beyond the line of fire, or when a hit ends the flight.
void walk_path(flight_state& f) {
    const int length = projection_path_length;
    for (int i = 0; i < length; i++) {
        const int ny = grid_code_row(projection_path[i]), nx = grid_code_column(projection_path[i]);
        if (!grid_in_level(ny, nx)) break;
        // The wall is tested before y and x are updated, so the missile comes to rest in the last
        // open grid and not inside the wall.
        if (!(grid_feature_flags(ny, nx) & TF_PROJECT)) {
            f.wall = true;
            break;
        }
        const int index = cave_monster_index[ny][nx];
        draw_step(*f.flying, ny, nx, i, length, index > 0);
        // The position moves before the monster is dealt with, so a missile that stops on a hit
        // lands in the monster's grid.
        f.y = ny;
        f.x = nx;
        if (index <= 0) continue;
        if (projection_path_score[i] > 99) break;
        if (meet_monster(f, index)) {
            f.stopped_by_hit = true;
            break;
        }
    }
}

// Takes one object off the stack in the slot; the rest of the stack counts
// as handled, as the copy that flies does.
void take_one_off(int slot, int kind) {
    object_entry* stack = object_at_slot(slot);
    // Read before the count drops, because a stack of one is used up by the calls below and its
    // slot may then no longer describe the same object.
    const bool rest = stack && stack->quantity > 1;
    // Slots of 0 and up are carried items; negative ones are floor items, whose index is the slot
    // negated. The kind passed by the callers is 1 for a shot and 2 for a throw.
    if (slot >= 0) {
        adjust_pack_count(slot, -1);
        tell_shot_or_throw(slot, kind);
        settle_pack_slot(slot);
    } else {
        adjust_floor_count(-slot, -1);
        tell_shot_or_throw(slot, kind);
        settle_floor_item(-slot);
    }
    if (rest) stack->knowledge |= object_knowledge.handled;
}

void notice_on_use(object_entry* o, int slot) {
    if (notice_object_on_use_hook) notice_object_on_use_hook(o, slot, 0);
}

// The caller has already rolled for breakage, so the drop receives a certainty of 100 or 0 percent
// instead of a second chance.
void land(object_entry* clean, bool broken, int y, int x) {
    clean->knowledge |= object_knowledge.handled;
    place_dropped_object(clean, broken ? 100 : 0, y, x, DROP_NEAR_FLAGS);
    refresh_status_item(STATUS_ITEM_ATTACK_MODIFIERS, false);
}

}  // namespace

void aim_missile_path(int range, int y0, int x0, int* target_y, int* target_x, int direction, int spread) {
    // Target 5 reads the stored target. A compass direction goes ten steps and is clamped to the
    // level: four rows from the top, a step of -1 gives row -6, which becomes 0. Any other case
    // keeps the grid that the caller passed in.
    if (direction == 5 && target_is_valid()) {
        *target_y = player->target_y;
        *target_x = player->target_x;
    } else if (direction >= 1 && direction <= 9 && direction != 5) {
        *target_y = clamp_row(y0 + AIM_STEPS * keypad_offsets[direction].y);
        *target_x = clamp_column(x0 + AIM_STEPS * keypad_offsets[direction].x);
    }
    const uint32_t flags = projection_flags.pass_target;
    // With no spread the path is exact. The same holds when the target is the starting grid, as
    // there is no line to turn.
    if (spread <= 0 || (*target_y == y0 && *target_x == x0)) {
        trace_projection_path(range, y0, x0, target_y, target_x, flags);
        return;
    }
    // Wide spread also costs distance, by at most a third of the range. Spread 25 rolls 0 to 12,
    // but a range of 12 caps the loss at 4, leaving a reach of at least 8.
    const int d = std::min<int>(random_below(spread / 2 + 1), range / 3);
    int reach = range - d;
    const int dy = *target_y - y0, dx = *target_x - x0;
    const int steps = std::max(std::abs(dy), std::abs(dx));
    // Near targets are pushed outwards along their own line, so that the angle is measured over a
    // longer distance. A target 1 step away moves to 10 and one 3 steps away to 12, while one 8 or
    // more away stays put.
    const int push = steps == 1 ? 10 : steps == 2 ? 5 : steps == 3 ? 4 : steps == 4 ? 3 : steps <= 7 ? 2 : 1;
    const int aim_y = clamp_row(y0 + dy * push), aim_x = clamp_column(x0 + dx * push);
    int ty = aim_y, tx = aim_x;
    trace_projection_path(reach, y0, x0, &ty, &tx, flags);
    // A plain path this short, for instance beside a wall, is used as it is, without deviation.
    if (projection_path_length < 2) {
        *target_y = ty;
        *target_x = tx;
        return;
    }
    // The tries below overwrite the shared path, so the plain one is copied first and put back if
    // they all fail.
    const auto plain_path = projection_path;
    const auto plain_score = projection_path_score;
    const int32_t plain_length = projection_path_length;
    const int angle = angle_between_grids(y0, x0, aim_y, aim_x, 0);
    for (int tries = 0; angle >= 0 && tries < DEVIATION_TRIES; tries++) {
        // A full circle is 240 units here. The remainder keeps the sign in C++, so -7 stays -7 and
        // needs the 240 added to become 233.
        int a = random_normal(angle, spread) % 240;
        if (a < 0) a += 240;
        int32_t gy = y0, gx = x0;
        grid_near_angle(a, y0, x0, &gy, &gx);
        int py = gy, px = gx;
        trace_projection_path(reach, y0, x0, &py, &px, flags);
        if (projection_path_length >= 2) {
            *target_y = py;
            *target_x = px;
            return;
        }
        // Each failed try may shorten the reach by a little under a quarter: from 12, the loss is
        // 0 to 2.
        reach -= random_below(divide_random_round(reach, 4));
    }
    projection_path = plain_path;
    projection_path_score = plain_score;
    projection_path_length = plain_length;
    *target_y = ty;
    *target_x = tx;
}

void fire_missile_command() {
    object_entry& launcher = inventory[inventory_slot.bow];
    if (!launcher.k_idx || player->launcher_ammo_tval == 0) {
        message_show("You have no missile launcher equipped.");
        return;
    }
    // The filter limits the prompt to ammunition for this launcher. It is cleared before the
    // result is tested, so cancelling does not leave it set for later prompts.
    item_filter_tval = player->launcher_ammo_tval;
    int slot = 0;
    const bool chosen = prompt_for_item(&slot, "Fire which item?", "You have nothing to fire.", 7);
    item_filter_tval = 0;
    if (!chosen) return;
    object_entry* source = object_at_slot(slot);
    if (!source || !source->k_idx) return;
    int direction = 0;
    if (!prompt_aim_direction(&direction)) return;

    // Energy is spent only once item and direction are settled. One shot per round costs 200 and
    // two cost 100 each, the price of a throw. The max prevents division by zero.
    player->command_energy = static_cast<int16_t>(divide_random_round(200, std::max<int>(player->shots_per_round, 1)));
    play_sound(msg_shoot);
    // Copied before the stack is reduced, as the slot may be emptied or refilled by then.
    object_entry clean = *source;
    clean.quantity = 1;
    take_one_off(slot, 1);
    // The flying copy takes on the launcher's flags and any brands from special shots, while the
    // clean copy is what lands, so none of these stay on the object on the floor.
    object_entry flying = clean;
    merge_object_flags(&flying, &launcher);

    if (clean.ego_idx == EGO_BACKBITING) {
        // With multiplier 2 and a 1d4 missile this rolls 2 or 4 dice of 16 sides. The missile has
        // left the stack and the return skips the landing, so it is gone.
        const int damage = roll_dice(player->launcher_multiplier * clean.dice_count * (random_below(2) + 1),
                                     4 * clean.dice_sides);
        damage_player(damage, "Your missile turns in midair and strikes you!", "ammo of backbiting");
        if (!player->dead) change_cuts(random_below(3 * std::max(damage, 1)) + 1);
        return;
    }

    const int launcher_skill = missile_skill_for_launcher(launcher.tval);
    const int weight = std::max<int>(clean.weight, 3);
    // The lower of two limits counts, strength against weight or launcher skill. A table value of
    // 50 and weight 20 allow 50 * 8 / 20 = 20 grids; the minimum weight stops tiny missiles from
    // dividing by almost nothing.
    const int range = std::min(stat_adj_blows_str[strength_row_of(STAT_STR)] * 8 / weight,
                               skill_blend(launcher_skill, 0, 8) + 12);
    int spread = 5 - skill_blend(launcher_skill, 0, 5);

    flight_state f;
    f.flying = &flying;
    f.mode = attack_mode.fired;
    f.range = range;
    // The three cases exclude each other: a cursed missile comes before a cursed launcher, and
    // either one leaves the prepared special shots unused and still set.
    if (has_flag3(clean, object_flags3.LIGHT_CURSE)) {
        message_show("Your finger slips!");
        // After the shot was taken off, the slot may hold something else. The remaining stack is
        // marked only if it is still of the same kind.
        sense_cursed(source && source->k_idx == clean.k_idx ? source : &clean);
        sense_cursed(&clean);
        spread += 20;
    } else if (has_flag3(launcher, object_flags3.LIGHT_CURSE)) {
        char name[80];
        plain_kind_name(name, sizeof name, launcher);
        message_printf("Your %s jerks suddenly!", name);
        sense_cursed(&launcher);
        spread += 10;
    } else if (player->melee_specials) {
        const uint16_t s = player->melee_specials;
        f.piercing = s & melee_specials.piercing_shot;
        if (s & melee_specials.heavy_shot) f.bonus_bits |= DAMAGE_BONUS_10;
        f.knockback_shot = s & melee_specials.knockback_shot;
        if (s & melee_specials.accurate_shot) {
            f.accurate = true;
            spread /= 2;
        }
        if (s & melee_specials.fire_shot) flying.flags1 |= object_flags1.BRAND_FIRE;
        if (s & melee_specials.cold_shot) flying.flags1 |= object_flags1.BRAND_COLD;
        if (s & melee_specials.dragon_shot) {
            // Zero spread makes aim_missile_path skip the deviation altogether.
            spread = 0;
            flying.flags1 |= object_flags1.KILL_DRAGON;
            dungeon_monster* tracked = monster_at_slot(player->health_bar_monster);
            if (tracked && (monster_kind_list[tracked->race].kind_flags & RACE_DRAGON))
                message_show("\"Go now, and speed true!\"");
        }
        if (s & melee_specials.deadly_shot) {
            f.deadly = true;
            f.bonus_bits |= DAMAGE_BONUS_20;
        }
        // Shot bits live in the high byte. Clearing it uses up the prepared shot and keeps the low
        // byte: 0x1234 becomes 0x0034.
        constexpr uint16_t shot_bits = 0xff00;
        player->melee_specials = static_cast<uint16_t>(s & ~shot_bits);
        player->pending_redraw |= pending_redraw.activity;
    }
    // Tested on the flying copy, so an impact flag merged in from the launcher counts too.
    f.impact = has_flag3(flying, object_flags3.IMPACT) || f.knockback_shot;
    f.skill = player->ability_shooting + 2 * (launcher.to_skill + clean.to_skill);
    f.deadliness = player->deadliness_bonus + launcher.to_deadliness + clean.to_deadliness;

    process_pending_updates();
    int ty = 0, tx = 0;
    aim_missile_path(range, player->pos_y, player->pos_x, &ty, &tx, direction, spread);
    // Starting from the player's grid gives a landing place even when the first step is blocked.
    f.y = player->pos_y;
    f.x = player->pos_x;
    walk_path(f);

    bool broken = false;
    // A shot risks breaking only if it hit something; one that ends at a wall does not.
    if (f.hits > 0) broken = random_below(100) < object_break_percent(clean);
    if (random_below(10) == 0) notice_on_use(&launcher, inventory_slot.bow);
    if (random_below(6) == 0 && !broken) notice_on_use(&clean, slot);
    land(&clean, broken, f.y, f.x);
}

void throw_object_command() {
    int slot = 0;
    if (!prompt_for_item(&slot, "Throw which item?", "You have nothing to throw.", 7)) return;
    object_entry* source = object_at_slot(slot);
    if (!source || !source->k_idx) return;
    static constexpr int worn_slots[] = {28, 30, 31, 33, 34, 35, 36};
    for (int w : worn_slots) {
        if (slot == w) {
            message_show("You need to take off this item first.");
            return;
        }
    }
    // Wielded items cling only when their curse is already known or felt. Other wielded items go
    // on to the direction prompt.
    if (slot >= inventory_slot.weapon && slot < inventory_slot.quiver_first &&
        ((source->knowledge & object_knowledge.cursed) || source->feeling == 3)) {
        char name[80];
        plain_kind_name(name, sizeof name, *source);
        const object_kind& k = object_kind_list[source->k_idx];
        // The wording changes to "The" for an artifact that is identified, or whose kind is known
        // and easily recognised.
        const bool recognised = source->artifact_idx &&
                                ((source->knowledge & object_knowledge.known) ||
                                 ((k.memory & object_memory.aware) && has_flag3(*source, object_flags3.EASY_KNOW)));
        message_printf(recognised ? "The %s clings to your hand, and cannot be thrown!"
                                  : "Your %s clings to your hand, and cannot be thrown!",
                       name);
        return;
    }
    int direction = 0;
    if (!prompt_aim_direction(&direction)) return;

    player->command_energy = 100;
    object_entry clean = *source;
    clean.quantity = 1;
    share_device_charges(source, &clean, 1);
    const bool returning = has_flag1(clean, object_flags1.RETURNING);
    // A returning object stays in its slot while it flies and is taken off further down only if it
    // is not caught.
    if (!returning) take_one_off(slot, 2);
    object_entry flying = clean;

    const int weight = std::max<int>(clean.weight, 5);
    const int range = std::min(stat_adj_blows_str[strength_row_of(STAT_STR)] * 6 / weight,
                               skill_blend(SKILL_THROWING, 0, 10) + 10);
    int spread = 5 - skill_blend(SKILL_THROWING, 0, 5);
    flight_state f;
    f.flying = &flying;
    f.mode = attack_mode.thrown;
    f.range = range;
    f.impact = has_flag3(clean, object_flags3.IMPACT) && !tval_is_ammo(clean.tval);
    // A curse on a thrown object takes effect half the time, whereas on a missile it does so at
    // every shot.
    if (has_flag3(clean, object_flags3.LIGHT_CURSE) && random_below(2) == 0) {
        message_show("Your throwing hand jerks suddenly!");
        sense_cursed(&clean);
        if (returning || source->k_idx == clean.k_idx) sense_cursed(source);
        spread += 20;
    }
    f.throwing_object = has_flag1(clean, object_flags1.THROWING);
    if (f.throwing_object) {
        f.skill = player->ability_throwing + 2 * clean.to_skill;
        f.deadliness = player->deadliness_bonus + clean.to_deadliness;
        if (player->race == RACE_HALF_TROLL) f.skill -= skill_blend(SKILL_THROWING, 5, 25);
    } else {
        // Objects not made for throwing get half as much ability again, but the player's own
        // deadliness bonus is left out.
        f.skill = player->ability_throwing * 3 / 2 + 2 * clean.to_skill;
        f.deadliness = clean.to_deadliness;
    }

    int ty = 0, tx = 0;
    aim_missile_path(range, player->pos_y, player->pos_x, &ty, &tx, direction, spread);
    f.y = player->pos_y;
    f.x = player->pos_x;
    walk_path(f);
    const bool hit_monster = f.hits > 0;

    if (returning) {
        // Back towards the thrower from where it stopped; it may hit again.
        int py = player->pos_y, px = player->pos_x;
        trace_projection_path(range, f.y, f.x, &py, &px, projection_flags.pass_target);
        const int length = projection_path_length;
        int reached = -1;
        for (int i = 0; i < length; i++)
            if (grid_code_row(projection_path[i]) == player->pos_y &&
                grid_code_column(projection_path[i]) == player->pos_x) {
                reached = i;
                break;
            }
        const int saved_length = projection_path_length;
        // The return path runs on past the player. Cutting it at the player's index stops the walk
        // just short, while the later entries stay in the arrays. With 10 grids and the player at
        // index 6, this leg covers 0 to 5.
        if (reached >= 0) projection_path_length = reached;
        f.stopped_by_hit = false;
        walk_path(f);
        char name[80];
        plain_kind_name(name, sizeof name, clean);
        if (reached >= 0 && !f.stopped_by_hit && !f.wall) {
            int chance = skill_blend(SKILL_THROWING, 50, 95);
            const bool dark = !(cave_info[player->pos_y][player->pos_x] & CAVE_INFO_LIT);
            if (player->counter_blind || dark) chance = 0;
            if (player->counter_confused) chance -= 20;
            if (player->counter_hallucinating) chance -= 20;
            if (player->counter_stun) chance -= 20;
            // The roll is 1 to 100 and must be below the chance: 70 while confused becomes 50,
            // which catches on 1 to 49. Blindness or an unlit grid makes it 0, which cannot
            // succeed.
            if (chance > random_below(100) + 1) {
                message_printf("You skillfully catch the %s.", name);
                return;
            }
            message_printf("You failed to catch the %s!", name);
            // It flies on past the thrower.
            std::copy(projection_path.begin() + reached + 1, projection_path.begin() + saved_length,
                      projection_path.begin());
            std::copy(projection_path_score.begin() + reached + 1, projection_path_score.begin() + saved_length,
                      projection_path_score.begin());
            // The entries after the player's grid have been moved to the front. In the case of 10
            // grids and index 6, that leaves 10 - 6 - 1 = 3 to fly.
            projection_path_length = saved_length - reached - 1;
            f.y = player->pos_y;
            f.x = player->pos_x;
            walk_path(f);
        }
        // Not caught, so only now does the object leave its slot and go on to the landing.
        take_one_off(slot, 2);
    }

    bool broken = false;
    if (hit_monster || f.hits > 0 || f.wall) broken = random_below(100) < object_break_percent(clean);
    if (!broken && (hit_monster || f.hits > 0)) {
        if (random_below(6) == 0 && (tval_is_weapon(clean.tval) || f.throwing_object)) notice_on_use(&clean, slot);
        object_kind& k = object_kind_list[clean.k_idx];
        // One such hit in three teaches the effect, and the memory bit then keeps the message from
        // coming again.
        if (clean.tval == tval.junk && clean.sval == 3 && !(k.memory & object_memory.effect_known) &&
            random_below(3) == 0) {
            k.memory |= object_memory.effect_known;
            message_show("You feel you know more about boulders.");
        }
    }
    potion_shatter_source = -1;  // a thrown potion that shatters is the player's
    land(&clean, broken, f.y, f.x);
}
