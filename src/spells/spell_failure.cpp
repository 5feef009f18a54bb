/*
 * Deals with a cast that has failed: spell_failed prints the realm's message, then may turn the
 * magic on the caster. The Wizard and the Necromancer take a roll from backfire_roll_source, and
 * wild_magic or necromantic_backlash makes harm of it, with the roll plus one as severity v. The
 * Druid, and one Wizard spell, instead run the spell's own secondary mode. Other realms get the
 * message alone.
 */
#include "spells/spell_failure.h"

#include "ui/input.h"
#include "ui/messages.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/options.h"
#include "magic/area_effects.h"
#include "magic/destruction.h"
#include "magic/displacement.h"
#include "magic/launchers.h"
#include "magic/player_effects.h"
#include "monsters/placement.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/timed_states.h"
#include "spells/spell_routine.h"
#include "world/grids.h"

namespace {

constexpr int WIZARD_REALM = 1;
constexpr int DRUID_REALM = 3;
constexpr int NECROMANCER_REALM = 4;
constexpr int CALL_DESTRUCTION = 48;
constexpr int NECRONOMICON_SUB_TYPE = 6;
constexpr int RESIST_CONFUSION = 9;
constexpr int RESIST_CHAOS = 14;

// A realm number outside the tables counts as 0, which brings the general message and no backfire.
int character_realm() { return player->realm < REALM_COUNT ? player->realm : 0; }

bool player_grid_glows() { return (cave_info[player->pos_y][player->pos_x] & cave_flags.glowing) != 0; }

// V / 30 + 1 blasts of radius 1 on grids the player sees within distance;
// they stop early when the player falls below a third of his hit points, or
// is hurt at all and a coin says so.
void series_of_blasts(int severity, int kind, int distance) {
    const int count = severity / 30 + 1;
    const int hp_before = player->hp_now;
    for (int i = 0; i < count; i++) {
        int y = player->pos_y, x = player->pos_x;
        pick_nearby_visible_grid(&y, &x, player->pos_y, player->pos_x, distance);
        strike_grid_area(-1, 1, y, x, severity, kind);
        // The last blast returns here, before the coin, so no needless random number is drawn.
        if (player->dead || i + 1 == count) return;
        // Multiplied out to avoid rounding: of 100 hit points, 33 left ends the series and 34 does
        // not.
        if (player->hp_now * 3 < player->hp_max) return;
        if (player->hp_now < hp_before && random_below(2) == 0) return;
    }
}

struct explosion_row {
    int top;  // the row holds r up to this
    int kind;
    const char* name;
};
// The tops must rise, and the last must exceed any r rolled below, because the search has no end
// test. r = 50 passes 49 and stops at 59, mana. A row without a name gets the sparkles message.
constexpr explosion_row explosions[] = {
    {9, 20, nullptr},        {19, 11, "frost"},       {34, 10, "fire"},   {39, 8, "acid"},
    {44, 9, "electricity"},  {49, 12, "poison"},      {59, 45, "mana"},   {69, 26, "perplexity"},
    {80, 21, "light"},       {91, 40, "nexus"},       {1000, 42, "chaos"},
};

void wild_explosions(int roll, int severity) {
    // The roll sets how far down the table r can reach: 30 gives r from 1 to 51, enough for mana
    // but for none of the rows after it.
    const int r = random_below(roll + 21) + 1;
    const explosion_row* row = &explosions[0];
    while (r > row->top) row++;
    if (row->name)
        message_printf("The wild magic creates explosions of %s!", row->name);
    else
        message_show("Sparkles of light appear around you.");
    series_of_blasts(severity, row->kind, 6);
}

void tear_up_ground() {
    bool changed = false;
    for (int i = 0; i < 5; i++) {
        int y = player->pos_y, x = player->pos_x;
        pick_nearby_visible_grid(&y, &x, player->pos_y, player->pos_x, 3);
        // Grids without the floor flag are passed over, so fewer than five may turn to rubble, or
        // none.
        if (!(grid_feature_flags(y, x) & TF_FLOOR)) continue;
        set_grid_feature(y, x, feat.rubble);
        changed = true;
    }
    player->pending_update |= pending_update.view | pending_update.monsters;
    player->pending_redraw |= pending_redraw.map;
    if (changed) message_show("The ground is torn up!");
}

void destroy_whole_dungeon() {
    message_show("The entire dungeon is being destroyed!");
    for (int i = 0; i < 8; i++) {
        // Keeps the centre away from the edges: a height of 66 gives y from 10 to 56. The level
        // must measure more than 19 grids each way.
        const int y = 10 + random_below(level_height - 19);
        const int x = 10 + random_below(level_width - 19);
        destroy_area(y, x, 30, true);
        term_delay(100);
    }
    message_show("The magic cannot be contained!  You are hurled out of the dungeon!");
    change_stun(player->counter_stun + 50);
    change_confusion(player->counter_confused + 200);
    player->leave_level = 1;
}

}  // namespace

int (*backfire_roll_source)(int index) = backfire_roll;

int backfire_roll(int index) {
    // Later spells can roll higher: of 54 spells, index 0 rolls 0 to 14 and index 53 rolls 0 to
    // 97.
    const int count = player_realm_record->spell_count;
    return random_below((100 * index + 1000) / (count + 10));
}

void wild_magic(int index, int roll) {
    // The branches below are tried in order and several roll dice of their own, so moving one
    // changes the odds of those after it.
    const int v = roll + 1;
    const int py = player->pos_y, px = player->pos_x;
    // The first five spells never do worse than change the light, however high the roll.
    if (v <= 10 || index <= 4) {
        if (player_grid_glows())
            darken_area(0, 4);
        else
            light_area(0, 3);
    } else if (v <= 14 || random_below(4) == 0) {
        // v from 11 to 14 is certain to end here, a higher one has one chance in four. v is also
        // the distance.
        message_show("The wild magic hurls you around!");
        random_teleport_player(v, false, false);
    } else if (v > 19 && random_below(6) != 0 && random_below(12) == 0) {
        message_show("Vortices materialize around you!");
        // v is at least 20 here, so at least one vortex is asked for; 45 asks for two.
        summon_monsters(py, px, true, v, summon_kind.symbol_v, v / 20);
    } else if (v > 19 && random_below(6) != 0) {
        wild_explosions(roll, v);
    } else if (v <= 34) {
        tear_up_ground();
    } else if (v <= 59 || random_below(2) == 0) {
        message_show("An earthquake hits!");
        // v is at least 35 here, which keeps the size at 3 or more; 59 gives 11.
        quake_area(py, px, v / 3 - 8);
    } else if (v <= 79 || random_below(2) == 0) {
        message_show("The ceiling caves in on you!");
        // v is at least 60 here, so the last argument starts at 40.
        wreck_area(py, px, 2 * v - 80);
    } else if (v == 100) {
        destroy_whole_dungeon();
    } else {
        message_show("The magic goes berserk!");
        // v is at least 80 here, so the radius starts at 15; 90 gives 20.
        destroy_area(py, px, v / 2 - 25, false);
    }
}

void necromantic_backlash(int roll, bool necronomicon) {
    const int v = roll + 1;
    if (v > 14) {
        // Two times in three the caster is hurt, by 21 points at v = 40. If that kills him the
        // backlash ends at once.
        if (random_below(3) < 2 && damage_player(v / 2 + 1, "It hurts!", "a miscast Death spell") && player->dead)
            return;
        if (v > 19 && random_below(8) == 0) {
            message_show("The undead appear and call your name!");
            // At least one: the call must be answered.
            summon_monsters(player->pos_y, player->pos_x, true, v, summon_kind.undead, v / 33 > 0 ? v / 33 : 1);
            return;
        }
    }
    if (v <= 14 && player_grid_glows()) darken_area(0, 5);
    if (random_below(3) < 2) {
        message_show("Foul curses rain down upon you!");
        const int r = random_below(roll + 21) + 1;
        // The roll limits the kinds within reach: 50 gives r from 1 to 71, so only the first two
        // can come up.
        const int kind = r <= 39 ? 24 : r <= 74 ? 12 : r <= 109 ? 41 : 25;
        series_of_blasts(v, kind, 7);
        if (player->dead) return;
    }
    if (!necronomicon || random_below(100) < player->ability_save) return;
    // Half the time Intelligence drops by 2 to 4 and that is all. Otherwise confusion, paralysis
    // and hallucination are tried separately, and more than one may strike.
    if (random_below(6) + 1 > 3) {
        decrease_stat(STAT_INT, random_below(3) + 2, false, "Your mind is shattered by reading the Necronomicon!",
                      nullptr);
        return;
    }
    if (!player->resist_flags[RESIST_CONFUSION]) change_confusion(player->counter_confused + random_below(6) + 5);
    if (!player->has_free_action && random_below(100) >= player->ability_save)
        change_paralysis(player->counter_paralyzed + random_below(2) + 2);
    if (!player->resist_flags[RESIST_CHAOS] && random_below(3) == 0)
        change_hallucination(player->counter_hallucinating + random_below(6) + 15);
    // Looks at the counters, not at what was just done, so a state that was running beforehand
    // brings the message too.
    if (player->counter_confused || player->counter_paralyzed || player->counter_hallucinating)
        message_show("Your mind is blasted by reading the Necronomicon!");
}

void spell_failed(int index, int chance, int book_sub_type) {
    const int realm = character_realm();
    if (option_on(option_id::flush_failure)) request_input_flush(1);
    if (realm == WIZARD_REALM)
        message_show("You failed to get the spell off!");
    else if (realm == NECROMANCER_REALM)
        message_show("You perform the ritual incorrectly!");
    else
        message_show("You lost your concentration!");
    if (option_on(option_id::delay_failure)) term_delay(250);

    // A chance of 25 backfires 22 times in 100; at 3 or less the rolls below cannot succeed.
    const int threshold = chance - 3;
    if (realm == WIZARD_REALM) {
        if (index == CALL_DESTRUCTION) {
            // This spell skips the threshold roll, so its secondary mode runs on every failure.
            run_spell(SPELL_MODE_SECONDARY, index);
        } else if (random_below(100) < threshold) {
            message_show("You produce a chaotic effect!");
            wild_magic(index, backfire_roll_source(index));
        }
    } else if (realm == DRUID_REALM) {
        if (random_below(100) < threshold) run_spell(SPELL_MODE_SECONDARY, index);
    } else if (realm == NECROMANCER_REALM) {
        if (random_below(100) < threshold)
            necromantic_backlash(backfire_roll_source(index), book_sub_type == NECRONOMICON_SUB_TYPE);
    }
}
