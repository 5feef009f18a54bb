// One step of the player, searching and noticing, and the search, hold,
// spike and rest commands.

#include "game/movement.h"

#include <cstdlib>
#include <cstring>

#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "state/options.h"
#include "game/pickup.h"
#include "game/play_stand_ins.h"
#include "game/stairs_walk.h"
#include "objects/pack.h"
#include "monsters/grid_swap.h"
#include "objects/chest_traps.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "objects/store_visit.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/gen_support.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "magic/player_effects.h"
#include "world/map_draw.h"
#include "world/map_services.h"
#include "world/targets.h"
#include "world/trap_list.h"
#include "world/view.h"

// The routine takes its direction from player->command_direction, so call_alter sets that field
// before the call. Null skips the call.
void (*step_alter_hook)(int mode) = alter_grid_stand_in;
void (*visit_store_hook)() = visit_store;

namespace {

constexpr int REST_MAX = 9999;
// Negative values stand for a condition instead of a number of turns, so they can share rest_turns
// with the counts 1 to 9999.
constexpr int REST_FULL = -1;
constexpr int REST_AS_NEEDED = -2;
constexpr int RESIST_FIRE = 2;
constexpr int IMMUNE_FIRE = 2;

bool player_confused() { return player->counter_confused != 0; }
bool player_decorporeal() { return player->counter_decorporeal != 0; }

// The flag is set first, so that the redraw already finds the grid remembered.
void remember_and_redraw(int y, int x) {
    cave_info[y][x] |= cave_flags.remembered;
    redraw_grid(y, x);
}

// The name field is an offset into the single text block feature_names. An unloaded block or a
// number past the list gives an empty name.
const char* feature_name_of(int y, int x) {
    const int f = cave_feat[y][x];
    if (!feature_names || f >= size_limits.features) return "";
    return feature_names + feature_list[f].name;
}

// Another walk in the same direction on the next turns.
void repeat_walk(int direction, int repeats) {
    player->current_command = ';';
    player->command_direction = static_cast<int16_t>(direction);
    player->command_repeats = static_cast<int16_t>(repeats);
    player->command_quantity = 0;
    player->pending_redraw |= pending_redraw.activity;
}

void clear_crossing() {
    player->crossing = 0;
    player->crossing_direction = 0;
}

void call_alter(int direction) {
    player->command_direction = static_cast<int16_t>(direction);
    if (step_alter_hook) step_alter_hook(0);
}

// The door or trap is handed to the alter command: at once when the walk is
// already repeated, else as a walk repeated 99 times so that a locked door
// is tried again.
void alter_known_grid(int direction) {
    // Setting the count again on a repeated walk would renew the 99 tries each turn, so a walk in
    // progress goes straight to the alter.
    if (player->command_repeats > 0 || player->command_quantity > 0) {
        call_alter(direction);
        return;
    }
    player->run_steps = 0;
    repeat_walk(direction, 99);
    call_alter(direction);
}

// Climbing out of a pit; false when the player stays stuck.
bool leave_pit() {
    if (player->falls_softly) {
        message_show("You skip easily out of the pit.");
        return true;
    }
    const int depth = player->dungeon_level;
    // The dexterity entry must exceed 127 to give a chance, the strength entry 116. At depth 10
    // both roll 1 to 50: a dexterity entry of 137 gives s = 40 and succeeds 40 times in 50.
    // Strength is tried after dexterity has failed.
    const int s = stat_adj_disarm[player->stat_table_index[STAT_DEX]] * 4 - 508;
    const int a = stat_adj_disarm[player->stat_table_index[STAT_STR]] - 116;
    if (s >= 1 + random_below(depth + 40)) {
        message_show("You leap out of the pit.");
        return true;
    }
    if (a >= 1 + random_below(depth + 40)) {
        message_show("You clamber out of the pit.");
        return true;
    }
    // command_energy is left alone, so a failed climb still costs the turn.
    message_show("You remain stuck in the pit.");
    return false;
}

// The door or visible trap ahead; true when the step ends here.
bool handle_known_door_or_trap(int d, int ty, int tx) {
    const int f = cave_feat[ty][tx];
    // A secret door does not count as a door here, or walking at it would give it away.
    const bool door = (grid_feature_flags(ty, tx) & TF_DOOR_CLOSED) && f != feat.secret_door;
    const int n = count_traps_at(ty, tx, 1);
    if (!door && n == 0) return false;
    if (n > 1) {
        alter_known_grid(d);
        return true;
    }
    if (n == 1) {
        // While a walk repeats, the trap goes to the alter without a question, so that the retries
        // set up by alter_known_grid do not ask each turn.
        if (player->command_repeats > 0 && player->run_steps == 0) {
            call_alter(d);
            return true;
        }
        interrupt_player(0);
        if (prompt_yes_no("Attempt to disarm this trap?")) {
            alter_known_grid(d);
            return true;
        }
        if (prompt_yes_no("Walk onto this trap and set it off?")) {
            message_show("Walking onto the trap...");
            // False lets the step go on to the terrain and the move, which brings the player onto
            // the trap.
            return false;
        }
        player->command_energy = 0;
        return true;
    }
    // What remains here is a door without visible traps. If the player does not know of it, the
    // step goes on to bump_impassable, which makes it remembered, and the next walk reaches the
    // alter.
    if (player_decorporeal()) return false;
    if (cave_info[ty][tx] & cave_flags.remembered) {
        alter_known_grid(d);
        return true;
    }
    return false;
}

// Passable terrain; true when the player moves.
bool enter_passable(int d, int ty, int tx) {
    play_sound(msg_walk);
    const int f = cave_feat[ty][tx];
    if (f == feat.rubble) {
        // Rubble takes four walks in one direction: three raise crossing to 1, 2 and 3 while the
        // player stays, and the fourth finds it above 2 and moves. Each of the three asks for two
        // more repeats, so the walk carries on by itself.
        if (player_decorporeal() || player->crossing > 2) return true;
        // Stop the run first: the stop is an interruption, which would clear
        // the count being built.
        if (player->run_steps) interrupt_player(0);
        if (player->crossing_direction == d) {
            player->crossing++;
        } else {
            player->crossing_direction = static_cast<uint8_t>(d);
            player->crossing = 1;
        }
        repeat_walk(d, 2);
        return false;
    }
    if (f == feat.lava) {
        // A run halts at the edge at no cost, before the question and the damage.
        if (player->run_steps) {
            interrupt_player(0);
            player->command_energy = 0;
            return false;
        }
        // Fire safety spares the player the question, not the call to fire_damage_player. A
        // confused player is not asked either.
        const bool fire_safe = player->resist_flags[RESIST_FIRE] || player->counter_res_fire ||
                               player->immunity_flags[IMMUNE_FIRE];
        if (!fire_safe && !player_confused() && !prompt_yes_no("The heat of the lava scalds you!  Really enter?")) {
            player->command_energy = 0;
            return false;
        }
        // Gives 50 to 100 for a player who falls softly, otherwise 125 to 250.
        const int amount = player->falls_softly ? 50 + random_below(51) : 125 + random_below(126);
        fire_damage_player(amount, 0, "You are burnt!", "being burnt to a cinder in molten lava");
        return true;
    }
    if (f == feat.water) {
        if (player_decorporeal()) return true;
        // Tested again on the second walk of a crossing. A table entry of 20 sets the limit at
        // 1000, and a weight of exactly 1000 is refused.
        if (player->carried_weight >= 50 * stat_adj_carry_weight[player->stat_table_index[STAT_STR]]) {
            message_show("You dare not cross carrying so much weight.");
            player->command_energy = 0;
            interrupt_player(0);
            return false;
        }
    }
    if (f == feat.water || f == feat.trees) {
        // Water and trees take two walks: the first sets crossing to 1 and queues one repeat, the
        // second finds it set and moves. Realm 3 and the decorporeal state pass at once.
        if (player->realm == 3 || player_decorporeal()) return true;
        if (player->crossing > 0 && player->crossing_direction == d) return true;
        player->crossing_direction = static_cast<uint8_t>(d);
        player->crossing = 1;
        repeat_walk(d, 1);
        return false;
    }
    return true;
}

// Impassable terrain; true when the player moves (only through a wall while
// decorporeal).
bool bump_impassable(int ty, int tx) {
    interrupt_player(0);
    const uint32_t flags = grid_feature_flags(ty, tx);
    const bool remembered = (cave_info[ty][tx] & cave_flags.remembered) != 0;
    if (player_decorporeal() && (flags & TF_WALL)) {
        if (flags & TF_PERMANENT) {
            message_print_typed(msg_hitwall, "You feel a solid wall blocking your way.");
            player->command_energy = 0;
            return false;
        }
        // A power of 30 costs 1 + 3 = 4 hit points. The cap keeps the loss within the hit points
        // left.
        int amount = 1 + divide_random_round(player->power, 10);
        if (amount > player->hp_now) amount = player->hp_now;
        damage_player(amount, 0, "Your molecules feel disrupted!", "becoming one with a wall");
        // If the damage ended the character or the stay on the level, take_player_step must not go
        // on to swap the grids.
        return !player->dead && !player->leave_level;
    }
    // A secret door passes on to the branches below, so the message does not betray it.
    const bool door = (flags & TF_DOOR_CLOSED) && cave_feat[ty][tx] != feat.secret_door;
    if (door) {
        message_print_typed(msg_hitwall,
                            remembered ? "There is a door blocking your way." : "You feel a door blocking your way.");
    } else if (flags & TF_WALL) {
        // Only the wall seen is a bump into it.
        if (remembered) message_print_typed(msg_hitwall, "There is a wall in your way.");
        else message_show("You feel a wall blocking your way.");
    } else {
        message_printf("You cannot cross %s.", feature_name_of(ty, tx));
    }
    // Bumping into something known is free unless the player is confused. Something new costs the
    // turn and is put on the map.
    if (remembered) {
        if (!player_confused()) player->command_energy = 0;
    } else {
        remember_and_redraw(ty, tx);
    }
    return false;
}

// Either the chest itself is identified, or its kind is aware and has the easy-know flag.
bool chest_traps_known(const object_entry& o) {
    if (o.knowledge & object_knowledge.known) return true;
    const object_kind* k = object_kind_of(o);
    return k && (k->memory & object_memory.aware) && (k->flags3 & object_flags3.EASY_KNOW);
}

// Both forms need one %s for the name. The first is used when the player is blind or stands on a
// dark grid.
void tell_noticed(const object_entry& o, const char* unaware_form, const char* aware_form) {
    char name[160];
    format_object_name(name, sizeof name, &o, 1, 3);
    const bool unaware = player->counter_blind || player_grid_dark();
    message_printf(unaware ? unaware_form : aware_form, name);
}

}  // namespace

// The order is fixed: pit, monster, door or trap, terrain, the move, then searching, noticing, and
// shop or floor objects. A refusal that sets command_energy to 0 is free; an early return that
// leaves it alone uses the turn.
void take_player_step(int d, bool pickup) {
    if (d < 1 || d > 9 || d == 5) {
        player->command_energy = 0;
        return;
    }
    const int py = player->pos_y, px = player->pos_x;
    const int ty = py + keypad_offsets[d].y, tx = px + keypad_offsets[d].x;
    // Must come before the grid arrays are read at the target.
    if (!grid_in_level(ty, tx)) {
        player->command_energy = 0;
        return;
    }
    // A crossing goes on only towards the same grid.
    const int tf = cave_feat[ty][tx];
    if (player->crossing_direction != d || (tf != feat.rubble && tf != feat.water && tf != feat.trees))
        clear_crossing();

    // This comes before the attack, so a player stuck in a pit cannot strike a neighbour by
    // walking at it.
    if (cave_pit(py, px) && !leave_pit()) return;

    if (cave_monster_index[ty][tx] > 0 && attack_monster_at(ty, tx)) return;

    // A confused player gets no question and no alter, and blunders on towards the trap or door.
    if (!player_confused() && handle_known_door_or_trap(d, ty, tx)) return;

    bool move = false;
    if (grid_feature_flags(ty, tx) & TF_PASSABLE) {
        move = enter_passable(d, ty, tx);
    } else {
        move = bump_impassable(ty, tx);
    }

    player->pending_redraw |= pending_redraw.activity;
    if (!move) return;

    clear_crossing();
    // The searches below start from pos_y and pos_x, so they have to follow the swap.
    swap_grid_occupants(py, px, ty, tx);
    // Once the level is being left, nothing below may search or enter a shop on it.
    if (player->leave_level) return;

    const int depth = player->dungeon_level;
    const int perception = player->ability_perception;
    // At depth 10 a perception of 40 or more always searches, while 20 does so in half of the
    // steps.
    if (perception >= depth + 30 || random_below(depth + 30) < perception) search_adjacent_grids();
    const int infusion = skill_blend(SKILL_MAGICAL_INFUSION, 0, 100);
    if (infusion > 9 && random_below(depth + 25) < infusion) notice_nearby_objects(false);

    if (grid_feature_flags(player->pos_y, player->pos_x) & TF_SHOP) {
        if (visit_store_hook) visit_store_hook();
        return;
    }
    // The objects are dealt with later through pending_notice; pickup chooses between picking them
    // up and merely noticing them.
    player->pending_notice |= pickup ? pending_notice.pickup : pending_notice.floor_objects;
}

// Looks for hidden traps, secret doors and chest traps around the player. A wider search is a
// weaker one: each ring beyond the first takes 40 off the chance.
void search_adjacent_grids() {
    const int py = player->pos_y, px = player->pos_x;
    const int perception = player->ability_perception;
    int c = 2 * perception - player->dungeon_level;
    // The hindrances multiply: blind and confused together leave a ninth.
    if (player->counter_blind) c /= 3;
    if (player->counter_confused || player->counter_hallucinating) c /= 3;
    if (player->counter_berserk || player->counter_necro_rage) c /= 2;
    int r = 1;
    if (c >= 40 + random_below(31)) r++;
    if (c >= 80 + random_below(61)) r++;
    // Perception 60 at depth 20 gives c = 100: the first roll always widens r to 2, the second
    // makes it 3 in 21 cases of 61. m is then 60 for r 2 or 20 for r 3, and grids not seen get a
    // third of it. A negative m finds neither traps nor doors.
    const int m = c - 40 * r + 40;

    for (int y = py - r; y <= py + r; y++) {
        for (int x = px - r; x <= px + r; x++) {
            if (!grid_in_interior(y, x) || !grids_have_los(py, px, y, x)) continue;
            const int chance = (cave_info[y][x] & cave_flags.seen) ? m : m / 3;
            if ((y != py || x != px) && cave_invisible_trap(y, x)) {
                if (random_below(100) < chance && reveal_traps_at(y, x, chance, true, false)) interrupt_player(0);
            }
            if (cave_feat[y][x] == feat.secret_door && random_below(100) < chance) {
                message_show("You have found a secret door.");
                place_locked_door(y, x);
                interrupt_player(0);
            }
            // Chests are examined within one grid, however wide the search is.
            if (std::abs(y - py) > 1 || std::abs(x - px) > 1) continue;
            for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) {
                if (!o->noticed || o->tval != tval.chest || chest_trap_kind(*o, false) == 0) continue;
                if (chest_traps_known(*o)) continue;
                // This roll does not use m: perception 40 against a pval1 of 30 succeeds 40 times
                // in 80.
                if (random_below(o->pval1 + 50) < perception) {
                    message_show("You have discovered a trap on the chest!");
                    // Identifying the chest makes chest_traps_known skip it in later searches.
                    set_object_identified(o);
                    interrupt_player(0);
                }
            }
        }
    }
}

// Makes essences in view noticed, within a radius of 1 to 4. Blindness is not among the states
// that stop it; it changes the message from seeing to sensing.
void notice_nearby_objects(bool searching) {
    if (player->counter_confused || player->counter_hallucinating || player->counter_berserk ||
        player->counter_necro_rage)
        return;
    if (skill_blend(SKILL_MAGICAL_INFUSION, 0, 100) <= 9) return;
    // With blends of 90 and 30 at depth 30, the roll takes 0 to 69 from 119. That leaves s at 50
    // to 119, so the radius is 3, or 4 from 100 on.
    int s = skill_blend(SKILL_MAGICAL_INFUSION, 0, 150) + skill_blend(SKILL_PERCEPTION, 0, 50) - 1 -
            random_below(player->dungeon_level * 5 / 3 + 20);
    if (searching) s += skill_blend(SKILL_MAGICAL_INFUSION, 10, 60);
    if (s <= 0) return;
    int r = s <= 24 ? 1 : 2;
    if (s >= 50) r++;
    if (s >= 100) r++;
    const int py = player->pos_y, px = player->pos_x;
    for (int y = py - r; y <= py + r; y++) {
        for (int x = px - r; x <= px + r; x++) {
            if (!grid_in_interior(y, x) || !(cave_info[y][x] & cave_flags.in_view)) continue;
            for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) {
                if (o->tval != tval.essence || o->noticed) continue;
                // An essence is announced once; later passes skip it by this mark.
                o->noticed = 1;
                interrupt_player(0);
                tell_noticed(*o, "You sense %s.", "You see %s.");
                redraw_grid(y, x);
                player->pending_window |= pending_window.character | pending_window.equipment_attributes;
            }
        }
    }
}

void notice_floor_objects() {
    const int y = player->pos_y, x = player->pos_x;
    if (!grid_in_level(y, x)) return;
    for (object_entry* o = grid_pile_top(y, x); o; o = pile_next(o)) {
        // Essences are left to notice_nearby_objects, so standing on one does not reveal it here.
        if (o->noticed || o->tval == tval.essence) continue;
        o->noticed = 1;
        tell_noticed(*o, "You feel %s.", "You see %s.");
        interrupt_player(0);
        redraw_grid(y, x);
        player->pending_window |= pending_window.character | pending_window.equipment_attributes;
    }
}

namespace {

// The present turn is the first of the count, so 5 leaves 4 repeats. A count of 0 leaves a repeat
// in progress alone.
void count_to_repeats() {
    if (player->command_quantity > 0) {
        player->command_repeats = static_cast<int16_t>(player->command_quantity - 1);
        player->pending_redraw |= pending_redraw.activity;
        player->command_quantity = 0;
    }
}

}  // namespace

// Searches without the roll that holding needs, and passes true to raise the essence score by a
// blend of 10 to 60.
void search_command() {
    count_to_repeats();
    player->command_energy = 100;
    search_adjacent_grids();
    if (skill_blend(SKILL_MAGICAL_INFUSION, 0, 100) > 9) notice_nearby_objects(true);
    notice_floor_objects();
}

void hold_command() {
    count_to_repeats();
    player->command_energy = 100;
    const int depth = player->dungeon_level;
    // Perception 40 gives 50, which at depth 50 wins half of the rolls from 0 to 99.
    if (random_below(depth + 50) < player->ability_perception * 5 / 4) search_adjacent_grids();
    if (skill_blend(SKILL_MAGICAL_INFUSION, 0, 100) > 9 &&
        random_below(depth + 25) < skill_blend(SKILL_MAGICAL_INFUSION, 0, 120))
        notice_nearby_objects(false);
    notice_floor_objects();
    pick_up_objects(option_on(option_id::always_pickup) ? 1 : 0);
    // Holding on a shop's grid visits the shop without another step.
    if (grid_feature_flags(player->pos_y, player->pos_x) & TF_SHOP) {
        if (visit_store_hook) visit_store_hook();
    }
}

// The memory test comes first, so that an unknown door is not revealed. A secret door gets the
// same answer as a grid without a door.
bool can_spike_grid(int y, int x) {
    if (!grid_in_level(y, x) || !(cave_info[y][x] & cave_flags.remembered)) {
        message_show("You see nothing there.");
        return false;
    }
    if ((grid_feature_flags(y, x) & TF_DOOR_CLOSED) && cave_feat[y][x] != feat.secret_door) return true;
    message_show("You see nothing there to spike.");
    return false;
}

void jam_door(int y, int x) {
    int f = cave_feat[y][x];
    // A door up to locked_door + 6 moves up 8 numbers, then one more for the spike if that does
    // not pass last_jammed_door: locked_door + 2 becomes locked_door + 11. A door at
    // last_jammed_door keeps its number.
    if (f <= feat.locked_door + 6) f += 8;
    if (f <= feat.last_jammed_door - 1) f++;
    set_grid_feature(y, x, f);
    if (f == feat.last_jammed_door && random_below(100) < skill_blend(SKILL_PERCEPTION, 20, 100))
        message_show("This door is now so firmly barred that further spiking will have no effect.");
}

void spike_command() {
    int slot = -1;
    for (int i = inventory_slot.pack_first; i <= inventory_slot.pack_last && slot < 0; i++) {
        if (inventory[i].k_idx && inventory[i].tval == tval.spike) slot = i;
    }
    if (slot < 0) {
        message_show("You have no spikes.");
        return;
    }
    int d = 0;
    if (!prompt_repeatable_direction(&d) || d < 1 || d > 9) return;
    int ty = player->pos_y + keypad_offsets[d].y, tx = player->pos_x + keypad_offsets[d].x;
    // Tested before confusion can turn the direction and again after it. The first refusal sets no
    // energy, the second costs 50.
    if (!can_spike_grid(ty, tx)) return;
    if (scramble_direction_if_confused(&d)) {
        ty = player->pos_y + keypad_offsets[d].y;
        tx = player->pos_x + keypad_offsets[d].x;
    }
    // A monster in the way turns the command into an attack at full cost. No spike is used,
    // whatever the attack returns.
    if (grid_in_level(ty, tx) && cave_monster_index[ty][tx] > 0) {
        player->command_energy = 100;
        attack_monster_at(ty, tx);
        return;
    }
    player->command_energy = 50;
    if (!can_spike_grid(ty, tx)) return;
    message_show("You jam the door with a spike.");
    jam_door(ty, tx);
    // The count goes down first, so that the description is up to date; the slot is settled last,
    // after its final use here.
    adjust_pack_count(slot, -1);
    tell_pack_item_state(slot);
    settle_pack_slot(slot);
}

// Digits are read up to the first other character: "12x" gives 12 and "abc" gives 0, as does null.
// The cap inside the loop keeps a long reply from overflowing.
int rest_value_of_reply(const char* reply) {
    if (!reply) return 0;
    if (reply[0] == '&') return REST_AS_NEEDED;
    if (reply[0] == '*') return REST_FULL;
    long value = 0;
    for (const char* p = reply; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > REST_MAX) value = REST_MAX;
    }
    return static_cast<int>(value);
}

void rest_command() {
    int value = 0;
    // A count given with the command replaces the prompt; 12000 rests for 9999.
    if (player->command_quantity > 0) {
        value = player->command_quantity > REST_MAX ? REST_MAX : player->command_quantity;
    } else {
        char reply[6] = "&";
        if (!prompt_for_text("Rest (0-9999, '*' for HP/SP, '&' as needed):", reply, sizeof reply)) return;
        value = rest_value_of_reply(reply);
    }
    // An empty or unreadable reply has become 0 and starts no rest.
    if (value == 0 || value < REST_AS_NEEDED) return;
    player->rest_turns = static_cast<int16_t>(value);
    player->pending_update |= pending_update.bonuses;
    player->command_energy = 100;
    player->command_quantity = 0;
    map_refresh_status_item(STATUS_ITEM_REGENERATION);
    player->pending_redraw |= pending_redraw.activity;
    // The pending changes are worked out and shown now, before the command returns and the rest
    // begins.
    if (process_pending_updates_hook) process_pending_updates_hook();
    terminal_refresh();
}

// The simple alter of the movement tests: plain doors open; locks, jams and
// traps are refused at no cost.
void alter_grid_stand_in(int) {
    // call_alter has stored the direction in this field; the mode argument is ignored.
    const int d = player->command_direction;
    const int y = player->pos_y + keypad_offsets[d].y, x = player->pos_x + keypad_offsets[d].x;
    if (d >= 1 && d <= 9 && grid_in_level(y, x)) {
        const int f = cave_feat[y][x];
        if (f == feat.closed_door) {
            set_grid_feature(y, x, feat.open_door);
            // An open door lets sight through, so the view and the visible monsters have to be
            // worked out again.
            player->pending_update |= pending_update.view | pending_update.monsters;
            play_sound(msg_opendoor);
        } else {
            if (f > feat.closed_door && f <= feat.last_jammed_door) message_show("The door appears to be stuck.");
            player->command_energy = 0;
        }
    } else {
        player->command_energy = 0;
    }
    interrupt_player(0);
}

