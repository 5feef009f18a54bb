/*
 * Handles the sneaking toggle and the life of a chest: finding it near the player, filling the
 * floor with its contents and playing out its trap. trigger_chest_trap asks chest_trap_kind for
 * the kind, then calls the matching trap routine or summons monsters itself. Early choices are
 * drawn in quick mode seeded with the chest's level; the routines set rng_quick_mode to 0 for the
 * later rolls, and the trigger restores mode and state at the end. The sign of pval1 carries the
 * chest's state: positive may be trapped, negative is disarmed, 0 is empty. Contents are made
 * through the globals required_object_type and object_depth, which drop_chest_contents resets
 * afterwards.
 */
#include "objects/chests.h"

#include <cstdlib>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "objects/chest_traps.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "player/talents.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "player/titles.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_stand_ins.h"
#include "monsters/monster_melee.h"
#include "monsters/placement.h"
#include "world/effects.h"
#include "state/grids.h"
#include "state/level_storage.h"

// Null until set; the trap routines test each hook before calling it, so an unset hook just drops
// that effect.
void (*chest_decrease_stat_hook)(int stat, int amount, bool permanent, const char* drain_text,
                                 const char* sustain_text) = nullptr;
void (*evil_curse_hook)(int power) = nullptr;

namespace {

constexpr uint8_t VENOM_PROJECTION = 12;  // poison

int blend(int skill) { return skill_blend(skill, 0, 100); }

// The chest's level as a 32-bit magnitude (a stored -32768 stays positive).
int32_t chest_level(const object_entry& o) { return std::abs(static_cast<int32_t>(o.pval1)); }

}  // namespace

// Switching off is handled first and needs no talent check, so a player who has lost the talent
// can still stop. Both ways request a bonus update.
void toggle_sneaking() {
    player_record& p = *player;
    if (p.sneaking) {
        p.sneaking = 0;
        p.pending_update |= pending_update.bonuses;
        p.pending_redraw |= pending_redraw.activity;
        return;
    }
    if (talent_availability(SNEAKING_TALENT) > 0) {
        p.sneaking = 1;
        p.pending_update |= pending_update.bonuses;
        p.pending_redraw |= pending_redraw.activity | pending_redraw.speed;
        return;
    }
    // The refusal names the talent's own skill; a talent without one (index at or above
    // TALENT_NO_SKILL) falls back to the stealth entry.
    const int skill = talent_table[SNEAKING_TALENT].skill;
    message_printf("You are not good enough at %s to sneak effectively.",
                   skill < TALENT_NO_SKILL ? skill_table[skill].name : skill_table[SKILL_STEALTH].name);
}

// Returning 0 for "none" means callers can test the index as a truth value. Unnoticed chests are
// passed over, and a second noticed chest lower in the pile is not reported.
int find_chest_at(int y, int x) {
    if (!grid_in_level(y, x)) return 0;
    for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o))
        if (o->tval == tval.chest && o->noticed) return static_cast<int>(o - object_list);
    return 0;
}

// Either the object itself is known, or its kind is aware and flagged EASY_KNOW. An object without
// a kind counts as unknown.
bool chest_traps_known_to_player(const object_entry& o) {
    if (o.knowledge & object_knowledge.known) return true;
    const object_kind* k = object_kind_of(o);
    return k && (k->memory & object_memory.aware) && (k->flags3 & object_flags3.EASY_KNOW);
}

int count_nearby_chests(int* y, int* x, bool known_traps_only) {
    int count = 0;
    for (int d = 1; d <= 9; d++) {
        const int yy = player->pos_y + keypad_offsets[d].y, xx = player->pos_x + keypad_offsets[d].x;
        const int c = find_chest_at(yy, xx);
        if (!c) continue;
        const object_entry& o = object_list[c];
        // An emptied chest has level 0 and is not counted. A disarmed one is negative: it counts
        // in the plain search, but not with known_traps_only, since chest_trap_kind without
        // use_absolute gives 0 for it.
        if (o.pval1 == 0) continue;
        if (known_traps_only && (!chest_traps_known_to_player(o) || chest_trap_kind(o, false) == 0)) continue;
        count++;
        if (y) *y = yy;
        if (x) *x = xx;
    }
    return count;
}

int direction_to_neighbour(int y, int x) {
    const int dy = y - player->pos_y, dx = x - player->pos_x;
    for (int d = 1; d <= 9; d++)
        if (keypad_offsets[d].y == dy && keypad_offsets[d].x == dx) return d;
    return 0;
}

// Works in two stages: a chance of an item suited to the player's title group, then a general roll
// repeated until a category fits the player's skills. The title is chosen before title_group is
// read.
int choose_chest_item_kind(int level) {
    const player_record& p = *player;
    const int r = random_below(100);
    choose_player_title(30, false, false);
    const int g = p.title_group;
    const object_entry& weapon = inventory[inventory_slot.weapon];

    // A 33 in 100 chance of the type matching the wielded weapon's skill. With no weapon, or one
    // of another skill, the switch falls out to the general roll below.
    if ((g == 2 || g == 22) && r <= 32) {
        switch (weapon.k_idx ? melee_skill_for_weapon(weapon.tval) : -1) {
            case SKILL_SWORDSMANSHIP: return tval.sword;
            case SKILL_CLUBBING: return tval.hafted;
            case SKILL_JOUSTING: return tval.polearm;
            default: break;
        }
    } else if (level >= 40) {
        static constexpr int books[4] = {90, 91, 92, 93};
        // Groups 4..11 pair up over the four book types: b = 0 gives 90 to group 4 (33 in 100) and
        // group 5 (20 in 100), b = 3 gives 93 to groups 10 and 11.
        for (int b = 0; b < 4; b++)
            if ((g == 4 + 2 * b && r <= 32) || (g == 5 + 2 * b && r <= 19)) return books[b];
        if (r <= 39) {
            switch (g) {
                case 12: return tval.sword;
                case 13: return tval.polearm;
                case 14: return tval.hafted;
                case 16: return tval.bolt;
                case 17: return tval.arrow;
                case 18: return tval.shot;
                case 23:
                    // The three types come out equally often: one third here, then the remaining
                    // two thirds split evenly.
                    if (random_below(3) == 0) return 55;
                    return random_below(2) ? 66 : 65;
                default: break;
            }
        }
    }

    // The bar for every skill test below is half the player's power: at power 40 a blended skill
    // of 20 passes.
    const int half = p.power / 2;
    auto at_least = [half](int skill) { return blend(skill) >= half; };
    auto components = [&] {
        return at_least(SKILL_WEAPONSMITHING) || at_least(SKILL_BOWMAKING) || at_least(SKILL_ARMOR_FORGING);
    };
    // A category that fails its test rolls again. The loop ends because rolls of 64 and up, 36 in
    // 100, return without any condition.
    for (;;) {
        const int f = random_below(100);
        if (f <= 3) {
            if (components()) return tval.component;
        } else if (f <= 7) {
            if (level < 40) return 39;
            if (components()) return tval.component;
        } else if (f <= 23) {
            // Four rolls per realm: f = 13 gives (13 - 8) / 4 = 1, so it returns 91 if the realm
            // is 2 and otherwise rolls again.
            if (p.realm == 1 + (f - 8) / 4) return 90 + (f - 8) / 4;
        } else if (f <= 35) {
            static constexpr int skills[3] = {SKILL_ARCHERY_SLINGS, SKILL_ARCHERY_BOWS, SKILL_ARCHERY_XBOWS};
            // Maps 24..35 to 0..2, and the same index picks both the skill and the type, so the
            // skills array must keep the order of the type numbers from tval.shot.
            const int i = (f - 24) / 4;
            if (at_least(skills[i])) return tval.shot + i;
        } else if (f <= 39) {
            static constexpr int skills[3] = {SKILL_ARCHERY_SLINGS, SKILL_ARCHERY_BOWS, SKILL_ARCHERY_XBOWS};
            const int i = random_below(3);
            if (at_least(skills[i])) return tval.sling + i;
        } else if (f <= 51) {
            static constexpr int types[3] = {65, 55, 66};
            if (at_least(SKILL_MAGICAL_DEVICE)) return types[(f - 40) / 4];
        } else if (f <= 63) {
            static constexpr int skills[3] = {SKILL_CLUBBING, SKILL_JOUSTING, SKILL_SWORDSMANSHIP};
            const int i = (f - 52) / 4;
            if (at_least(skills[i])) return tval.hafted + i;
        } else if (f <= 87) {
            // Three rolls for each of eight consecutive types: 64..66 give tval.boots, 85..87 give
            // tval.boots + 7.
            return tval.boots + (f - 64) / 3;
        } else {
            static constexpr int types[4] = {70, 75, 45, 40};
            return types[(f - 88) / 3];
        }
    }
}

namespace {

// The good and great flags of one item of the type.
void item_quality(int type, int32_t level, bool* good, bool* great) {
    *good = *great = false;
    // Other types than those listed here and in the branches below get neither flag.
    const bool gear = (type >= 16 && type <= 18) || (type >= 20 && type <= 23) || (type >= 25 && type <= 27) ||
                      (type >= 30 && type <= 38);
    // Great is tried first, and good only when it fails. At level 40 gear is great in 40 of 200
    // cases and otherwise always good, as random_below(40) stays under 40. The second group needs
    // level 12 for any chance, since (11 - 10) / 2 is 0; the third is always good from level 80.
    if (gear) {
        if (random_below(200) < level)
            *great = true;
        else if (random_below(40) < level)
            *good = true;
    } else if (type == 40 || type == 45 || type == 55 || type == 65 || type == 66 || type == 70 || type == 75) {
        *good = random_below(100) < (level - 10) / 2;
    } else if (type == 39 || (type >= 90 && type <= 93)) {
        *good = random_below(80) < level;
    }
}

// A random grid of the level that takes objects, or false after 200 tries.
bool random_object_grid(int* y, int* x) {
    for (int i = 0; i < 200; i++) {
        const int yy = random_below(level_rows()), xx = random_below(level_columns());
        if (grid_feature_flags(yy, xx) & TF_OBJECT) {
            *y = yy;
            *x = xx;
            return true;
        }
    }
    return false;
}

// The first item may re-choose its type this many times.
constexpr int FIRST_ITEM_TYPE_TRIES = 100;

}  // namespace

void drop_chest_contents(bool scatter, int y, int x, int chest) {
    object_entry* c = &object_list[chest];
    const int32_t level = chest_level(*c);
    const bool large = c->sval > 4;
    // A small chest tries 3 or 4 items, a large one 5 or 6, and an empty one none.
    int n = level == 0 ? 0 : (large ? 5 + random_below(2) : 3 + random_below(2));
    const int16_t chest_kind = c->k_idx;
    // Only the creation depth and the type choice are capped at 127; item_quality below still gets
    // the full level.
    object_depth = static_cast<int16_t>(level > 127 ? 127 : level);
    required_object_type = static_cast<uint8_t>(choose_chest_item_kind(object_depth));
    for (int i = 0; i < n; i++) {
        object_entry item{};
        bool made = false;
        // Only the first item may change the type. Whatever type its last try used stays in
        // required_object_type for the rest, which get one try each, so a chest holds items of one
        // type.
        for (int tries = 0; tries < (i == 0 ? FIRST_ITEM_TYPE_TRIES : 1); tries++) {
            if (tries > 0) required_object_type = static_cast<uint8_t>(choose_chest_item_kind(object_depth));
            bool good, great;
            item_quality(required_object_type, level, &good, &great);
            item = object_entry{};
            if (create_object_for_depth(&item, good, great, true)) {
                made = true;
                break;
            }
        }
        // A failed creation is skipped, not replaced, so a chest can yield fewer than n items. The
        // same holds when scattering finds no grid.
        if (!made) continue;
        int dy = y, dx = x;
        if (scatter && !random_object_grid(&dy, &dx)) continue;
        place_dropped_object(&item, 0, dy, dx, 0);
    }
    // The type and the filter hook must be cleared before restrict_kind_choices runs, or the
    // chest's restriction would carry into later object creation.
    required_object_type = 0;
    kind_filter_hook = nullptr;
    restrict_kind_choices();
    object_depth = player->dungeon_level;
    // A drop may have moved the list; find the chest by its slot again.
    c = &object_list[chest];
    // The kind check keeps another object that now sits in the slot from being emptied. Level 0
    // makes count_nearby_chests pass over the chest from here on.
    if (c->k_idx == chest_kind) {
        c->pval1 = 0;
        set_object_identified(c);
    }
}

// The slot number alone proves nothing after a strike, because the slot may be free or reused;
// kind, type, holder and grid must all still match.
bool chest_still_there(int chest, int16_t kind, int y, int x) {
    if (chest <= 0 || chest >= object_list_size) return false;
    const object_entry& o = object_list[chest];
    return o.k_idx == kind && o.tval == tval.chest && o.holder == 0 && o.grid_y == y && o.grid_x == x;
}

namespace {

struct needle_row {
    int stat;
    const char* first;
    const char* drain;
    const char* sustain;
};
constexpr needle_row needle_rows[6] = {
    {STAT_STR, "A small needle has pricked you!", "You feel weakened!", nullptr},
    {STAT_CON, "A small needle has pricked you!", "Your health is damaged!",
     "Your body resists the effects of the disease."},
    {STAT_DEX, "A small needle has pricked you!", "Your nerves go limp!", "Your dexterity is sustained."},
    {STAT_INT, "Something is invading your mind!", "Your intelligence drains away!",
     "You feel dull-witted for a moment, but quickly recover."},
    {STAT_WIS, "Something is crushing your mind!", "You suddenly feel naive!", "Your wisdom resists the attack."},
    {STAT_CHR, "Something is clawing at your mind!", "Your charisma diminishes!", "Your charisma is sustained."},
};

// The number summoned is base + random_below(spread): the elemental row's 4 and 5 give 4..8.
struct summon_row {
    const char* text;
    int kind;
    int base;
    int spread;
    bool scatter;
};
// The smoke row stands twice, so it comes up in 2 of 7 draws. Adding or removing rows also means
// changing the random_below(7) in trigger_chest_trap.
constexpr summon_row summon_rows[7] = {
    {"You are enveloped in a cloud of smoke!", 0, 3, 4, false},
    {"You are enveloped in a cloud of smoke!", 0, 3, 4, false},
    {"Elemental beings appear to protect their treasures!", 33, 4, 5, false},
    {"Demons materialize in clouds of fire and brimstone!", 16, 3, 4, false},
    {"Draconic forms loom out of the darkness!", 18, 3, 2, false},
    {"Creatures strange and twisted assault you!", 35, 4, 5, false},
    {"Vortices coalesce and wreak destruction!", 34, 3, 5, true},
};

// A lingering cloud of poison on the grid, aimed at it; false when no
// effect slot is free (the cloud is then skipped).
bool venom_cloud_at(int y, int x) {
    const int slot = effect_alloc_slot();
    if (slot < 0) return false;
    effect_record& e = effect_list[slot];
    e.kind = EFFECT_LINGERING_CLOUD;
    e.projection = VENOM_PROJECTION;
    e.y = static_cast<uint8_t>(y);
    e.x = static_cast<uint8_t>(x);
    e.target_y = static_cast<int16_t>(y);
    e.target_x = static_cast<int16_t>(x);
    e.source = 255;
    e.interval = 10;
    e.lifetime = 25;
    e.power = 10;
    e.radius = 7;
    return true;
}

// The venom cloud, possible from level 20, comes on top of one of the other gases. Spores need
// level 15 and end the trap; otherwise the gas is yellow or green.
void gas_trap(int32_t v) {
    player_record& p = *player;
    if (v > 19 && random_below(3) == 0 && venom_cloud_at(p.pos_y, p.pos_x))
        message_show("You are surrounded by a deadly cloud of venom!");
    if (v > 14 && random_below(3) == 0) {
        rng_quick_mode = 0;
        message_show("The lock ejects a cloud of spores!");
        if (disease_player_hook) disease_player_hook(v);
        return;
    }
    // Drawn before quick mode goes off, so the level fixes the colour. Yellow needs a roll of 10
    // or more: impossible up to level 9, 21 of 30 outcomes at level 30.
    const bool yellow = 1 + random_below(v) > 9;
    rng_quick_mode = 0;
    if (yellow) {
        message_show("A puff of yellow gas surrounds you.");
        if (p.has_free_action) {
            message_show("You are unaffected.");
        } else {
            message_show("You choke and pass out!");
            change_paralysis(p.counter_paralyzed + 20 + random_below(11));
        }
        return;
    }
    message_show("A puff of green gas surrounds you!");
    const bool permanent = p.resist_flags[4] != 0, timed = p.counter_res_pois != 0;
    // Permanent and temporary resistance together cancel the gas; one alone cuts the added poison
    // from 20..30 to 10..15.
    if (permanent && timed) return;
    if (permanent || timed)
        change_poison(p.counter_poisoned + 10 + random_below(6));
    else
        change_poison(p.counter_poisoned + 20 + random_below(11));
}

void needle_trap(int32_t v) {
    const needle_row& row = needle_rows[random_below(6)];
    // The threshold runs 15..40, so up to level 15 the loss is always 1; at level 28, 13 of 26
    // outcomes roll 1..5 instead.
    const int amount = 15 + random_below(26) < v ? 1 + random_below(5) : 1;
    const int damage = roll_dice(1, 4);
    damage_player(damage, row.first, "a poison needle");
    if (chest_decrease_stat_hook) chest_decrease_stat_hook(row.stat, amount, false, row.drain, row.sustain);
    rng_quick_mode = 0;
}

// True when the chest is gone from its grid.
bool tricks_trap(int y, int x, int chest, int32_t v) {
    // Quick mode goes off at once, so unlike the gas and needle traps the trick is not fixed by
    // the chest's level.
    rng_quick_mode = 0;
    const bool race_known = CHEST_MIMIC_RACE < size_limits.monster_races && monster_kind_list &&
                            monster_kind_list[CHEST_MIMIC_RACE].name != 0;
    if (race_known && v >= monster_kind_list[CHEST_MIMIC_RACE].level - 5 && random_below(2) == 0) {
        // summon_kind_race is shared state that steers the summoning; it is put back straight
        // after the call, so later summons are unaffected.
        const int16_t saved_race = summon_kind_race;
        summon_kind_race = CHEST_MIMIC_RACE;
        const int n = summon_monsters(y, x, false, 100, 40, 1);
        summon_kind_race = saved_race;
        if (n > 0) {
            message_show("The chest morphs before your eyes!");
            return true;
        }
    }
    // Each trick is tried only when those before it failed. Up to level 6 this one always happens;
    // at level 60 it has 6 of 60 outcomes.
    if (1 + random_below(v) <= 6) {
        wake_and_anger_monsters(-1, false, "The chest shrieks for help!");
        return false;
    }
    if (1 + random_below(v) <= 16) {
        for (int i = 0; i < 200; i++) {
            const int ny = random_below(level_rows()), nx = random_below(level_columns());
            // The chest's own grid is a failed try.
            if (!(grid_feature_flags(ny, nx) & TF_OBJECT) || (ny == y && nx == x)) continue;
            // The copy is placed before the old chest goes, so a refused grid loses nothing.
            // Returning true then leaves the original for the caller to remove.
            const object_entry copy = object_list[chest];
            if (!pile_object_at_grid(ny, nx, &copy)) continue;
            if (cave_info[ny][nx] & cave_flags.in_view)
                message_show("The chest blinks away!");
            else
                message_show("The chest vanishes!");
            return true;
        }
        return false;
    }
    if (random_below(3) == 0) {
        message_show("The chest explodes violently!");
        send_ball(0, 3, y, x, y, x, 4 * v, projection_kind.shards, 0, 0);
        return true;
    }
    message_show("The contents of the chest scatter all over the dungeon!");
    // The chest itself stays behind, emptied to level 0, hence the false result.
    drop_chest_contents(true, y, x, chest);
    return false;
}

void curses_trap(int y, int x, int32_t v) {
    player_record& p = *player;
    // Passes 25 of 50 times at level 50. The mental strike after it is certain up to level 50, so
    // the voices below need level 51 or more.
    if (1 + random_below(v) <= 25) {
        rng_quick_mode = 0;
        if (evil_curse_hook) evil_curse_hook(v);
        return;
    }
    if (1 + random_below(v) <= 50) {
        rng_quick_mode = 0;
        message_show("You feel something focusing on your mind.");
        strike_grid_area(0, 0, p.pos_y, p.pos_x, v, projection_kind.psionic_force);
        return;
    }
    rng_quick_mode = 0;
    message_typed_sound(msg_store1, 100, "Hideous voices bid: 'Let the darkness have thee!'");
    // Level 66 gives 66 / 33 + 3 = 5 rounds, each with its own saving roll: with a save of 66,
    // half of the 132 outcomes spare the player that round.
    for (int i = v / 33 + 3; i > 0; i--) {
        if (random_below(2 * v) < p.ability_save) continue;
        switch (random_below(6)) {
            case 0: damage_player(roll_dice(5, 20), "", "a chest dispel-player trap"); break;
            case 1: change_cuts(p.counter_cut + 200); break;
            case 2:
                // Free action turns the 4..8 added paralysis into 80..120 added stun; it does not
                // cancel the effect.
                if (p.has_free_action)
                    change_stun(p.counter_stun + 80 + random_below(41));
                else
                    change_paralysis(p.counter_paralyzed + 4 + random_below(5));
                break;
            case 3:
                if (magical_disenchant_hook) magical_disenchant_hook(0);
                break;
            case 4:
                if (chest_decrease_stat_hook)
                    for (int s : {STAT_STR, STAT_DEX, STAT_CON, STAT_INT, STAT_WIS, STAT_CHR})
                        chest_decrease_stat_hook(s, 1, false, nullptr, nullptr);
                break;
            default:
                // Centred on the chest's grid, not the player's, so the chest's own grid is struck
                // too.
                strike_grid_area(0, 4, y, x, 4 * v, projection_kind.nether);
                break;
        }
    }
}

}  // namespace

bool trigger_chest_trap(int y, int x, int chest) {
    if (chest <= 0 || chest >= object_list_size) return false;
    // Kind and level are copied now because the trap may empty, move or destroy the object in this
    // slot.
    const int16_t kind = object_list[chest].k_idx;
    const int32_t v = object_list[chest].pval1;
    const uint8_t saved_mode = rng_quick_mode;
    const uint32_t saved_state = rng_quick_state;
    rng_quick_mode = 1;
    // chest_trap_kind puts back the state it finds, so the trap routine's draws start afresh from
    // this seed.
    rng_quick_state = static_cast<uint32_t>(v);
    const int k = chest_trap_kind(object_list[chest], false);
    bool gone = false;
    switch (k) {
        case 1: gas_trap(v); break;
        case 2: needle_trap(v); break;
        case 3: {
            play_sound(msg_summon_monster);
            // Drawn while quick mode is still on, so chests of one level call the same row; the
            // number summoned is rolled normally.
            const summon_row& row = summon_rows[random_below(7)];
            rng_quick_mode = 0;
            message_show(row.text);
            if (row.kind == 16) strike_grid_area(0, 4, y, x, v / 2, projection_kind.fire);
            summon_monsters(y, x, row.scatter, v + 3, row.kind, row.base + random_below(row.spread));
            break;
        }
        case 4: gone = tricks_trap(y, x, chest, v); break;
        case 5: curses_trap(y, x, v); break;
        default: break;
    }
    rng_quick_mode = 0;
    // A strike may have burnt the chest; a burnt chest has nothing to click.
    if (!gone && k != 0 && chest_still_there(chest, kind, y, x) &&
        random_below(k == 3 ? 2 : 5) == 0) {
        message_show("You hear a click.");
        // One in two summoning traps and one in five others disarm themselves. The negative sign
        // makes chest_trap_kind return 0, while chest_level still reads the full level for the
        // contents. A chest emptied by the scatter trick keeps its 0.
        object_list[chest].pval1 = static_cast<int16_t>(-std::abs(static_cast<int32_t>(object_list[chest].pval1)));
    }
    rng_quick_mode = saved_mode;
    rng_quick_state = saved_state;
    return gone;
}
