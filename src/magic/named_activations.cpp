/*
 * Carries out two object powers that share little beyond the player's grid and the damage and
 * drawing calls. The axe power runs as a chain: the grid of each kill becomes the starting point
 * of the next search, and the object is put down once, wherever the chain stops. The stone power
 * picks its foe first, because that choice steers the rest. A lost duel returns early with its own
 * recharge time, while a won duel or a gaze without a foe goes on to light and map the level. Only
 * the gaze without a foe wakes monsters and tests the player's resistances.
 */
#include "magic/named_activations.h"

#include <cstdint>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "state/monster_data.h"
#include "state/options.h"
#include "magic/area_effects.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/projection_kinds.h"
#include "monsters/closest_monster.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/placement.h"
#include "objects/floor_drops.h"
#include "state/object_record.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/timed_states.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"

namespace {

constexpr int NAME_SIZE = 80;
constexpr int CAUSE_SIZE = 120;
constexpr uint8_t COLOUR_RED = 4;
constexpr uint8_t COLOUR_LIGHT_RED = 12;


constexpr int RACE_LIDLESS_EYE = 767;
constexpr int RACE_LORD_OF_DARKNESS = 768;
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t MALE = monster_flag(monster_gen_flag_names, "MALE");
constexpr uint32_t FEMALE = monster_flag(monster_gen_flag_names, "FEMALE");
constexpr uint32_t SMART = monster_flag(monster_behaviour_flag_names, "SMART");

constexpr size_t RESIST_BLINDNESS = 8;
constexpr size_t RESIST_CONFUSION = 9;

int py() { return player->pos_y; }
int px() { return player->pos_x; }

// The character of the flying axe: its flavor's while the flavor hides the
// kind (scrolls only until they are known), else the kind's.
uint8_t axe_symbol(const object_entry& axe) {
    const object_kind& k = object_kind_list[axe.k_idx];
    const bool aware_scroll = axe.tval == tval.scroll && (k.memory & object_memory.aware);
    // Flavor 0 or a missing flavor table falls through to the kind's own character.
    if (k.flavor > 0 && !aware_scroll && flavor_list) return flavor_list[k.flavor].char_;
    return k.char_;
}

// Draws the symbol for one pause, then redraws the grid so that no trace is left. A grid off the
// panel or not seen is skipped before the delay, so unseen parts of the hunt take no time on
// screen.
void show_axe_at(uint8_t symbol, int pause, int y, int x) {
    if (!grid_in_panel(y, x) || !(cave_info[y][x] & cave_flags.seen)) return;
    draw_glyph_at_grid(random_below(2) ? COLOUR_RED : COLOUR_LIGHT_RED, symbol, y, x);
    terminal_refresh();
    term_delay(pause);
    redraw_grid(y, x);
    terminal_refresh();
}

// The clever unique of the highest level standing out of the player's line
// of fire; the first found wins a tie. 0 when there is none.
int find_stone_foe() {
    // Slot 0 is left out of the scan, so 0 is free to mean no foe. Starting best at -1 lets even a
    // level 0 race be chosen.
    int foe = 0, best = -1;
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster* m = monster_at_slot(i);
        if (!m) continue;
        const monster_kind& r = monster_kind_list[m->race];
        if (!(r.gen_flags & UNIQUE) || !(r.behaviour_flags & SMART)) continue;
        if (cave_info[m->y][m->x] & cave_flags.in_line_of_fire) continue;
        if (r.level > best) {
            best = r.level;
            foe = i;
        }
    }
    return foe;
}

// True when the player wins the duel of wills. When neither side can ever
// reach above 4, no exchange could decide it, and the stone stays the
// player's.
bool player_wins_duel(int foe_level) {
    const int save = player->ability_save;
    if (foe_level <= 5 && save <= 5) return true;
    // An exchange decides only when one side rolls above 4 and the other does not; otherwise both
    // roll again. With foe level 30 and save 60, the foe wins an exchange with chance 25/30 * 5/60
    // and the player with 5/30 * 55/60, so the player wins 11 duels in 16.
    for (;;) {
        const int e = random_below(foe_level);
        const int s = random_below(save);
        if (e > 4 && s <= 4) return false;
        if (e <= 4 && s > 4) return true;
    }
}

int lose_the_duel(const char* name) {
    message_printf("%s seizes control of the Palantir ...", name);
    strike_grid_area(0, 3, py(), px(), 0, projection_kind.weak_darkness);
    char cause[CAUSE_SIZE];
    format_bounded(cause, sizeof cause, "gazing at %s in the Palantir", name);
    damage_player(player->hp_max / 2, 0, "Your mind is smashed!", cause);
    player_record& p = *player;
    // Each state is given its running counter plus a fresh amount, so the duel lengthens what the
    // player already suffers: blindness and fear by 200 to 300, confusion by 100 to 150, paralysis
    // by 2 to 4.
    change_blindness(p.counter_blind + 200 + random_below(101), "Everything goes black!");
    change_confusion(p.counter_confused + 100 + random_below(51));
    change_fear(p.counter_afraid + 200 + random_below(101));
    change_paralysis(p.counter_paralyzed + 2 + random_below(3));
    // The recharge time, passed on unchanged by seeing_stone_activation in place of its usual 175
    // to 350.
    return 1000;
}

// Rolls anew on each call: a save of 70 passes 70 times in 100, and 100 or more cannot fail.
bool save_passes() { return random_below(100) < player->ability_save; }

// The stone's price for a gaze that met no foe.
void stone_strains_the_mind() {
    player_record& p = *player;
    if (!p.resist_flags[RESIST_BLINDNESS] && !save_passes())
        change_blindness(p.counter_blind + 4 + random_below(5), "You go blind!");
    // A second save sets how hard the confusion hits: 3 to 9 more when it passes, else 15 to 30
    // more with hallucination on top. At save 60 an unresisting player escapes 60% of the time,
    // gets the mild form 24% and the harsh one 16%.
    if (!p.resist_flags[RESIST_CONFUSION] && !save_passes()) {
        if (save_passes()) {
            change_confusion(p.counter_confused + 3 + random_below(7));
        } else {
            change_hallucination(p.counter_hallucinating + 15 + random_below(16));
            change_confusion(p.counter_confused + 15 + random_below(16));
        }
    }
    if (!p.has_free_action && !save_passes()) change_paralysis(p.counter_paralyzed + 4 + random_below(9));
}

}  // namespace

void throwing_axe_activation(int damage, const object_entry* axe) {
    const uint8_t symbol = axe_symbol(*axe);
    const int delay = player_settings.delay_factor;
    // The cube makes high settings much slower, and the 20 keeps the axe visible at setting 0:
    // delay 0 pauses 20, delay 5 pauses 145.
    const int pause = delay * delay * delay + 20;
    int ty = 0, tx = 0;
    nth_closest_monster(0, py(), px(), &ty, &tx, false);
    // Both coordinates were preset to 0, so grid 0,0 stands for no monster found.
    if (ty == 0 && tx == 0) {
        damage_player(2 * damage, msg_type_204,
                      "You are the only living thing in sight!  The axe satisfies its bloodlust on you!",
                      "the Throwing Axe 'Slaughterfield'");
        // A damage of 10 adds 10 to 50 to the cuts. The test is needed because the hit just above
        // may have killed the player; the axe is dropped either way.
        if (!player->dead) change_cuts(player->counter_cut + damage + random_below(4 * damage + 1));
        place_dropped_object(axe, 0, py(), px(), drop_flags.prefer_landing);
        return;
    }
    message_show("Your throwing axe escapes!");
    // Each step kills one monster, so the hunt ends.
    for (;;) {
        show_axe_at(symbol, pause, ty, tx);
        bool fear = false;
        // A target that survives ends the hunt with ty and tx still on its grid, which is where
        // the axe then lands.
        if (!damage_monster(cave_monster_index[ty][tx], -1, damage, &fear, nullptr)) break;
        // The next grid goes into separate variables, so when nothing is found ty and tx still
        // hold the last kill's grid for the drop.
        int ny = 0, nx = 0;
        nth_closest_monster(0, ty, tx, &ny, &nx, false);
        if (ny == 0 && nx == 0) break;
        ty = ny;
        tx = nx;
    }
    place_dropped_object(axe, 0, ty, tx, drop_flags.prefer_landing);
}

int seeing_stone_activation() {
    message_show("You stare into the depths of the Palantir...");
    light_area(roll_dice(2, 15), 5);
    term_delay(50);

    const int foe = find_stone_foe();
    if (foe) {
        dungeon_monster& m = monster_list[foe];
        const monster_kind& r = monster_kind_list[m.race];
        char name[NAME_SIZE];
        copy_bounded(name, monster_kind_names + r.name, sizeof name);
        trim_name_at_comma(name);
        // These two races are announced by a title first and named only in the second message. Any
        // other foe is named first and then called she, he or it.
        const bool dark_lord = m.race == RACE_LIDLESS_EYE || m.race == RACE_LORD_OF_DARKNESS;
        const char* title = m.race == RACE_LIDLESS_EYE         ? "The Lidless Eye"
                            : m.race == RACE_LORD_OF_DARKNESS ? "The Lord of Darkness"
                                                               : name;
        const char* partner = dark_lord ? name : (r.gen_flags & FEMALE) ? "she" : (r.gen_flags & MALE) ? "he" : "it";
        message_format_typed(msg_type_211, 0, "%^s stares straight back at you!", title);
        message_format_typed(msg_type_211, 0, "You and %s meet in mental combat!", partner);
        // Leaving here means a lost duel gives no light and no map of the level.
        if (!player_wins_duel(r.level)) return lose_the_duel(name);

        message_show("You regain control of the Palantir ...");
        char pronoun[NAME_SIZE];
        format_monster_name(
            pronoun, sizeof pronoun, m,
            monster_name_mode.objective | monster_name_mode.gendered_unseen | monster_name_mode.pronoun_seen);
        message_printf("You break %s's will, and beat %s back!", name, pronoun);
        // Confusion and stun are overwritten, not added to, so a monster already confused for
        // longer ends up at 20.
        m.confusion = 20;
        set_monster_fear(&m, 30, true);
        m.stun = 40;
    }

    strike_grid_area(0, 2, py(), px(), 0, projection_kind.weak_light);
    light_entire_level(true, true);
    message_show("You suddenly see a vision of the entire dungeon!");
    // The price of a gaze without a foe; a player who won the duel is spared both calls.
    if (!foe) {
        wake_and_anger_monsters(-1, false, nullptr);
        stone_strains_the_mind();
    }
    return 175 + random_below(176);
}
