/*
 * Carries out, or merely describes, what happens when one food item, potion or scroll is used.
 * one_shot_object_effect gathers the facts a row needs into a context and passes it to food_row,
 * potion_row or scroll_row, and the first two switch on the object's sub-type. With the use flag
 * set, these rows change the global player record and report through two globals:
 * use_effect_noticed, which they raise but never clear, and use_learn_state, which the dispatcher
 * zeroes before the row runs. Without the flag they change nothing and only build the descriptive
 * text. Many rows pick one strength for a known object and another for an unknown one.
 */
#include "spells/one_shot_effects.h"

#include <algorithm>
#include <cstdint>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/pref_files.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "magic/detection.h"
#include "magic/identifying.h"
#include "magic/objects_going_off.h"
#include "magic/player_effects.h"
#include "objects/flag_info.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "objects/self_knowledge.h"
#include "player/birth.h"
#include "player/character_dump.h"
#include "player/experience.h"
#include "player/healing.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "state/races.h"
#include "player/shapes.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/scroll_effects.h"
#include "spells/use_commands.h"
#include "world/level_mapping.h"
#include "world/sense_tally.h"

namespace {

constexpr int NAME_SIZE = 160;
// Highest sub-type that has a case in each row function. one_shot_row_acts uses these as inclusive
// bounds, so adding a case beyond one of them means raising it too.
constexpr int LAST_FOOD = 38;
constexpr int LAST_POTION = 62;
constexpr int LAST_SCROLL = 53;
// Compared with player->race, which also indexes race_table, so both numbers have to follow the
// order of that table.
constexpr int RACE_HALF_ORC = 5;
constexpr int RACE_HALF_TROLL = 6;
constexpr int DEATH_MUSIC = 106;
constexpr int FATE_PAUSE = 500;

// Indices of player_record.resist_flags.
constexpr size_t RESIST_POISON = 4;
constexpr size_t RESIST_FEAR = 5;
constexpr size_t RESIST_BLINDNESS = 8;
constexpr size_t RESIST_CONFUSION = 9;
constexpr size_t RESIST_NEXUS = 12;
constexpr size_t RESIST_CHAOS = 14;

// Indices of player_record.food_levels.
constexpr size_t FOOD_GORGED = 0;
constexpr size_t FOOD_WEAK = 3;
constexpr size_t FOOD_STARVING = 5;

// The rows that do nothing.
constexpr bool inert_food(int s) { return s == 5 || s == 13 || s == 21 || s == 27 || s == 28; }
// This list and inert_food hold exactly the sub-types below the upper bounds that fall through to
// default in potion_row and food_row. one_shot_row_acts answers from the lists without running a
// row, so a new case must also be taken off its list.
constexpr bool inert_potion(int s) { return s == 8 || s == 10 || s == 12 || s == 14 || s == 15 || s == 54; }

// Raises the flag and never lowers it, so a row may call this several times and one success is
// enough. Healing potions rely on that: the heal and the later cures are reported separately.
void notice(bool happened) {
    if (happened) use_effect_noticed = 1;
}

bool resists(size_t i) { return player->resist_flags[i] != 0; }
// Here either source of protection is enough. envenomation tests the two apart, because it grades
// its harm by how many are present.
bool poison_resistant() { return resists(RESIST_POISON) || player->counter_res_pois; }
// Goat shape shrugs off the harmful mushrooms 0 to 4 and 6 to 9 entirely, and softens the stat
// loss of number 10. Numbers 11 and 12 make no exception for it.
bool goat() { return player->shape == SHAPE_GOAT; }
bool half_orc_or_troll() { return player->race == RACE_HALF_ORC || player->race == RACE_HALF_TROLL; }

int32_t food_level(size_t i) { return player->food_levels[i]; }

// Food added only below the weak threshold.
void feed_when_weak(int amount) {
    // The test looks at nourishment before the meal and the amount is then added whole, so one
    // feeding may carry the player well past the weak threshold.
    if (player->nourishment < food_level(FOOD_WEAK)) change_food(player->nourishment + amount);
}

// The counter minus a third of itself minus 5, for the firewater.
int lessened(int value) { return value - value / 3 - 5; }

// The F message of a harmful kind: it names the kind itself.
void first_use_names_itself(bool first, const char* message) {
    // On later uses neither the message nor use_learn_state is touched, so the state stays at the
    // 0 set by the dispatcher.
    if (!first) return;
    message_show(message);
    use_learn_state = 1;
}

// Returns whether there was an affliction to lift. The field is cleared directly here, so the
// redraw of the conditions has to be requested by hand. Both callers have already raised
// use_effect_noticed and ignore the result.
bool cure_black_breath() {
    if (!player->black_breath_afflicted) return false;
    message_show("The hold of the Black Breath on you is broken!");
    player->pending_redraw |= pending_redraw.conditions;
    player->black_breath_afflicted = 0;
    return true;
}

// The word "longer" marks a range that is added to a state already running, as opposed to the
// length of a fresh one.
effect_description duration(int low, int high, bool longer) {
    return describe_effect("(duration %d-%d%s)", low, high, longer ? " longer" : "");
}

// The kind's food value.
effect_description food_value(const one_shot_context& c) { return describe_effect("(food value: %d)", c.kind->pval); }

// Food 7: the poison of the Mushroom of Envenomation.
void envenomation(bool first) {
    // This comes before the naming message, so a goat eats the mushroom without learning its kind
    // from it.
    if (goat()) return;
    first_use_names_itself(first, "Arghh!  It was a Mushroom of Envenomation!");
    // Three grades follow. With both protections the kind is named but does no harm, with one of
    // them the milder harm at the end applies, and with neither the full disaster does.
    const bool permanent = resists(RESIST_POISON), timed = player->counter_res_pois != 0;
    if (permanent && timed) return;
    const char* cause = "a Mushroom of Envenomation";
    if (!permanent && !timed) {
        // The cap keeps this blow from taking the player below 20 hit points: at 90 hit points a
        // roll of 100 becomes 70. At 15 the cap would be -5, and the outer max turns that into 0.
        const int damage = std::max(0, std::min(roll_range(80, 120), player->hp_now - 20));
        change_poison(player->counter_poisoned + roll_range(150, 200));
        // A true result means the player did not survive, so the stat loss, paralysis and messages
        // below are skipped.
        if (damage_player(damage, nullptr, cause)) return;
        use_effect_noticed = 1;
        message_show("You vomit and pass out!");
        // One below the starving level, whatever the player had eaten before.
        change_food(food_level(FOOD_STARVING) - 1);
        change_paralysis(player->counter_paralyzed + roll_range(4, 8));
        decrease_stat(STAT_STR, roll_range(3, 6), false, "The disease attacks your vitality!",
                      "You resist some of the effects of the disease.");
        return;
    }
    // With a single protection the blow stops at 5 hit points: a player at 30 who rolls 28 loses
    // 25.
    const int damage = std::max(0, std::min(roll_range(20, 30), player->hp_now - 5));
    change_poison(player->counter_poisoned + roll_range(30, 45));
    if (!damage_player(damage, nullptr, cause)) use_effect_noticed = 1;
}

// Food 8 and 9: the sickness mushrooms.
void sickness(bool first, int low, int high, const char* message, const char* cause) {
    if (goat()) return;
    int damage = roll_range(low, high);
    first_use_names_itself(first, message);
    // The roll goes in by address, so disease_player may change it. That is why the cap below has
    // to come after this call and not be part of the roll.
    disease_player(&damage);
    // Leaves at least 40 hit points to a player who had that many. At 100 hit points a damage of
    // 130 is cut to 60, and at 40 or fewer nothing is lost.
    damage = std::max(0, std::min(damage, player->hp_now - 40));
    damage_player(damage, nullptr, cause);
    use_effect_noticed = 1;
}

// Food 10: the Mushroom of Ruination.
void ruination(bool first) {
    // Only a player with all stats sustained escapes. A single unsustained stat brings the full
    // damage, though the stats that are sustained are still spared in the loop below.
    bool all_sustained = true;
    for (int s = 0; s < STAT_COUNT; s++) all_sustained = all_sustained && player->sustain_flags[static_cast<size_t>(s)];
    use_effect_noticed = 1;
    if (all_sustained) {
        first_use_names_itself(first, "Mushrooms of Ruination are extremely tasty!");
        return;
    }
    // Capped at one less than the current hit points, so a player at 60 who rolls 80 loses 59 and
    // is left with 1.
    const int damage = std::max(0, std::min(roll_range(50, 100), player->hp_now - 1));
    damage_player(damage, "Your nerves and muscles feel weak and lifeless!", "a Mushroom of Ruination");
    for (int s = 0; s < STAT_COUNT; s++) {
        if (player->sustain_flags[static_cast<size_t>(s)]) continue;
        // A goat draws 0 or 1 for each stat separately, so on average half of its unsustained
        // stats escape. Others pass 1 for each of them.
        lower_stat_value(s, goat() ? random_below(2) : 1, true);
    }
}

// Food 11: the Mushroom of Metamorphosis.
void metamorphosis(const one_shot_context& c) {
    const bool nexus = resists(RESIST_NEXUS);
    // Nexus resistance makes the mushroom do nothing two times in three, without a message and
    // without being noticed.
    if (nexus && random_below(3) != 0) return;
    use_effect_noticed = 1;
    first_use_names_itself(c.first, "Arghh!  It was a Mushroom of Metamorphosis!");
    if (player->shape != SHAPE_NORMAL) {
        message_show("You are wrenched back into your normal form!");
        assume_shape(SHAPE_NORMAL);
    }
    scramble_stats(nexus ? 1 : 4);
    // Nexus resistance always stops the change of race. Without it, random_below(1) can give only
    // 0, so a known mushroom always goes on to the change, while an unknown one does so once in
    // fifteen.
    if (nexus || random_below(c.known ? 1 : 15) != 0) {
        message_show("Your body resists total alteration!");
        return;
    }
    // Draws from one fewer than the number of races and steps over the current one, so the race
    // always changes and the others are equally likely. With 10 races and current race 4, a draw
    // of 3 stays 3, while 4 becomes 5 and 8 becomes 9.
    int race = random_below(static_cast<int>(RACE_COUNT) - 1);
    if (race >= player->race) race++;
    player->race = static_cast<uint8_t>(race);
    // The new race has to be stored before this call and the next, as both take no argument and
    // can learn of it only from the player record.
    bind_player_table_rows();
    roll_hit_point_table();
    message_printf("You polymorph into a %s!", race_table[static_cast<size_t>(race)].name);
    load_pref_file("race.prf");
    player->pending_update |= pending_update.bonuses | pending_update.score | pending_update.hitpoints |
                              pending_update.mana | pending_update.spells | pending_update.forget_view |
                              pending_update.view | pending_update.monsters;
    player->pending_redraw |= pending_redraw.gear_symbols | pending_redraw.status_line | pending_redraw.panel |
                              pending_redraw.map;
    player->pending_window |= pending_window.character | pending_window.equipment_attributes |
                              pending_window.visible_monsters | pending_window.nearby_objects |
                              pending_window.overhead_map | pending_window.monster_recall |
                              pending_window.object_recall;
    // Handles the flags raised above at once, so that the player is not left with values worked
    // out for the former race once this function returns.
    process_pending_updates();
}

// Food 38: the firewater.
void firewater() {
    player_record& p = *player;
    // These two races always keep the drink down. They also get their stun lessened and a larger
    // heal, 4d5 against 2d5.
    if (half_orc_or_troll()) {
        message_show("You knock back a slug of the firewater.");
        // The kind carries no food value: the row feeds, as it does others.
        change_food((food_level(FOOD_GORGED) + p.nourishment) / 2 - 1);
        // A counter of 30 becomes 30 - 10 - 5 = 15. At 7 or less the result is zero or negative (7
        // gives 0, 3 gives -3) and goes to the setter as it stands.
        change_poison(lessened(p.counter_poisoned));
        change_stun(lessened(p.counter_stun));
        change_cuts(lessened(p.counter_cut));
        heal_player(roll_dice(4, 5));
    } else {
        message_show("You force down the Orcish firewater...");
        if (random_below(3) == 0) {
            message_show("You vomit it up!");
            // The min makes this a loss or no change: a well-fed player drops to just under the
            // weak threshold, while one already below it keeps what is left.
            change_food(std::min<int32_t>(p.nourishment, food_level(FOOD_WEAK) - 1));
            change_poison(lessened(p.counter_poisoned));
            // Leaving here also skips the random bonus at the end, so a player who vomits gets
            // neither healing nor heroism, haste or hallucination.
            return;
        }
        message_show("and manage to keep it down.");
        // Moves nourishment halfway towards the gorged level. If that level were 10000, a player
        // at 4000 would go to 6999. Anyone starting below it stays below it.
        change_food((food_level(FOOD_GORGED) + p.nourishment) / 2 - 1);
        change_poison(lessened(p.counter_poisoned));
        change_cuts(lessened(p.counter_cut));
        heal_player(roll_dice(2, 5));
    }
    // The chained rolls give four equal chances: 1/4 for heroism, 3/4 x 1/3 = 1/4 for haste, 3/4 x
    // 2/3 x 1/2 = 1/4 for hallucination, and the remaining 1/4 for nothing.
    if (random_below(4) == 0) {
        change_heroism(p.counter_hero + roll_range(8, 12));
    } else if (random_below(3) == 0) {
        change_haste(p.counter_haste + roll_range(6, 9));
    } else if (random_below(2) == 0) {
        change_hallucination(p.counter_hallucinating + roll_range(6, 12));
    }
}

// Wherever a condition has several parts, the use flag is tested first, so asking for a
// description draws no random numbers and calls no setter. Harmful kinds return an empty text.
effect_description food_row(const one_shot_context& c) {
    player_record& p = *player;
    const bool use = c.use;
    switch (c.object->sval) {
        case 0:
            if (use && !resists(RESIST_BLINDNESS) && !goat())
                notice(change_blindness(p.counter_blind + roll_range(50, 150), "A veil of darkness surrounds you."));
            return {};
        case 1:
            if (use && !resists(RESIST_FEAR) && !goat()) notice(change_fear(p.counter_afraid + roll_range(15, 30)));
            return {};
        case 2:
            if (use && !resists(RESIST_CONFUSION) && !goat())
                notice(change_confusion(p.counter_confused + roll_range(20, 40)));
            return {};
        case 3:
            if (use && !resists(RESIST_CHAOS) && !goat())
                notice(change_hallucination(p.counter_hallucinating + roll_range(75, 100)));
            return {};
        case 4:
            if (use && !p.has_free_action && !goat())
                notice(change_paralysis(p.counter_paralyzed + roll_range(7, 14)));
            return {};
        case 6:
            if (use && !poison_resistant() && !goat()) notice(change_poison(p.counter_poisoned + roll_range(20, 30)));
            return {};
        case 7:
            if (use) envenomation(c.first);
            return {};
        case 8:
            if (use) sickness(c.first, 25, 35, "Arghh!  It was a Mushroom of Sickness!", "a Mushroom of Sickness");
            return {};
        case 9:
            if (use) sickness(c.first, 120, 140, "Arghh!  It was a Mushroom of Disease!", "a Mushroom of Disease");
            return {};
        case 10:
            if (use) ruination(c.first);
            return {};
        case 11:
            if (use) metamorphosis(c);
            return {};
        case 12:
            // Eating another while the mania lasts does nothing at all, not even naming the kind.
            // The counter is therefore 0 when the roll is added, and the sum is the roll itself.
            if (use && p.counter_mania == 0) {
                use_effect_noticed = 1;
                first_use_names_itself(c.first, "Arghh!  It was a Mushroom of Mania!");
                change_mania(p.counter_mania + roll_range(5000, 7500));
            }
            return {};
        case 14: {
            // A first dose lasts longer than what a further dose adds. At power 30 it is 130,
            // while a dose taken during the effect adds 30 / 2 + 50 = 65. The text shows the same
            // figure.
            const int d = p.counter_clear_mind ? p.power / 2 + 50 : p.power + 100;
            if (use) {
                use_effect_noticed = 1;
                restore_mana(4, nullptr);
                // A player with no mana pool gains no clear mind, though the mushroom still counts
                // as noticed.
                if (p.mana_max != 0) change_clear_mind(p.counter_clear_mind + d);
            }
            return describe_effect("(duration: %d)", d);
        }
        case 15:
            if (use) {
                bool any = change_poison(0);
                // The |= matters in all these rows: it runs the setter even when any is already
                // true. Writing any = any || ... would skip the remaining cures after the first
                // success.
                any |= change_disease(0, "You purge the disease from your body.");
                notice(any);
            }
            return {};
        case 16:
            if (use) notice(change_blindness(0, "The veil of darkness lifts"));
            return {};
        case 17:
            if (use) {
                bool any = change_confusion(0);
                any |= change_hallucination(0);
                // Stun is only eased by 5, unlike the two states above, which are ended outright.
                any |= change_stun(p.counter_stun - 5);
                notice(any);
            }
            return {};
        case 18:
            if (use) {
                // Poison of 40 becomes 40 / 2 - 5 = 15 and disease of 30 becomes 30 * 2 / 3 - 5 =
                // 15. Small counters give a negative number, which is passed on unchanged.
                bool any = change_poison(p.counter_poisoned / 2 - 5);
                any |= change_disease(p.counter_diseased * 2 / 3 - 5);
                any |= change_stun(0);
                any |= change_cuts(0);
                any |= heal_player(roll_dice(5, 19));
                // The feeding is not gathered into any, so a meal that only fills the stomach does
                // not count as noticed through this row.
                feed_when_weak(500);
                notice(any);
            }
            return {};
        case 19:
            if (use) {
                bool any = change_blindness(0, "");
                any |= change_poison(0);
                any |= change_disease(0, "You purge the disease from your body.");
                any |= change_confusion(0);
                any |= change_hallucination(0);
                any |= change_stun(p.counter_stun - 10);
                any |= change_cuts(p.counter_cut - 25);
                feed_when_weak(500);
                notice(any);
            }
            return {};
        case 20:
            if (use) {
                notice(restore_all_stats());
                feed_when_weak(250);
            }
            return {};
        case 22:
            // The roll is passed alone, not added to a running counter as most timed states here
            // are.
            if (use) notice(change_boldness(roll_range(10, 20)));
            return describe_effect("(duration: %d-%d)", 10, 20);
        case 23: {
            // Read before the setter changes the counter, so the same answer picks both the roll
            // and the text. With 35 turns left, 1 to 20 more are added, giving 36 to 55.
            const bool longer = p.counter_hero != 0;
            if (use) notice(change_heroism(p.counter_hero + (longer ? roll_range(1, 20) : roll_range(20, 40))));
            return longer ? duration(1, 20, true) : duration(20, 40, false);
        }
        case 24:
            if (use) {
                if (c.first) message_show("You have eaten of the Elixir of Battle!");
                notice(change_berserk(roll_range(80, 110)));
            }
            return describe_effect("(duration: %d-%d)", 30, 60);
        case 25: {
            const bool longer = p.counter_vitality != 0;
            if (use) {
                // The parentheses of the choice matter: the running counter is added only in the
                // longer case, so a fresh dose is 200 to 300 and a second one adds 50 to 100.
                notice(change_vitality(longer ? p.counter_vitality + roll_range(50, 100) : roll_range(200, 300)));
                feed_when_weak(2500);
            }
            return longer ? duration(50, 100, true) : duration(200, 300, false);
        }
        case 26: {
            const bool longer = p.counter_steelskin != 0;
            if (use) {
                const int add = longer ? roll_range(1, 20) : roll_range(20, 40);
                notice(change_steelskin(p.counter_steelskin + add, "Your skin turns to steel!"));
            }
            return longer ? duration(1, 20, true) : duration(20, 40, false);
        }
        case 29:
            if (use) {
                message_show("That tastes ... slimy.");
                use_effect_noticed = 1;
            }
            return {};
        case 30:
            if (use) {
                message_show("The biscuit is hard and tasteless.");
                use_effect_noticed = 1;
            }
            // The row itself adds no nourishment for this kind; it only reports the food value
            // stored with the kind.
            return food_value(c);
        case 31:
        case 32:
            if (use) {
                message_show("That tastes good.");
                use_effect_noticed = 1;
            }
            return food_value(c);
        case 33:
            if (use) {
                message_show("The cakes of the Beornings are tasty.");
                heal_player(roll_dice(5, 8));
                use_effect_noticed = 1;
            }
            return food_value(c);
        case 34:
            if (use) {
                use_effect_noticed = 1;
                // For half-orcs and half-trolls the waybread fills half the gap to the gorged
                // level and heals 2d5. Others are set to 50 below that level, however hungry they
                // were, and heal 5d10.
                if (half_orc_or_troll()) {
                    message_show("You choke down the nasty elvish food.");
                    change_food((food_level(FOOD_GORGED) + p.nourishment) / 2 - 1);
                    heal_player(roll_dice(2, 5));
                } else {
                    message_show("You happily eat the lembas.");
                    change_food(food_level(FOOD_GORGED) - 50);
                    heal_player(roll_dice(5, 10));
                }
            }
            return {};
        case 35:
        case 36:
            if (use) {
                message_show("Glugglugglug.");
                use_effect_noticed = 1;
            }
            return food_value(c);
        case 37:
            if (use) {
                // Raised at the start, so the results of the cures below need not be collected.
                // The draught counts as noticed even when the player had nothing to cure.
                use_effect_noticed = 1;
                message_show("A fresh, clean essence rises, driving away wounds and poison.");
                change_poison(0);
                change_disease(0, "You recover from disease.");
                change_stun(0);
                change_cuts(0);
                cure_black_breath();
            }
            return {};
        case 38:
            if (use) {
                use_effect_noticed = 1;
                firewater();
            }
            // The text depends on the player's race as well as on the object, since only half-orcs
            // and half-trolls have their stun reduced.
            return describe_effect("%s", half_orc_or_troll() ? "(food, reduce pois/stun/cut, heal)" : "(food, reduce pois/cut)");
        default:
            return {};
    }
}

// Potion 23 that left the player alive at 0 hit points: the tombstone is
// shown, but the character is dead only while it is drawn, so that a save
// during the key wait never records a death.
void sham_death(bool first) {
    // Saves the screen and pushes the offsets. The restoring call below undoes both, so a return
    // added between the two would leave the display in tombstone layout.
    display_change(DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_CENTER_COLUMNS | DISPLAY_ROWS_25 | DISPLAY_PUSH_OFFSETS, 80, 0);
    player->dead = 1;
    copy_bounded(player->death_cause, "a potion of Death", sizeof player->death_cause);
    play_music(DEATH_MUSIC);
    show_tombstone();
    player->dead = 0;
    // Slot 0 is set to -1 just for the key wait and put back afterwards, so later code finds the
    // value it left there.
    const int8_t cursor = command_scratch_flags[0];
    command_scratch_flags[0] = -1;
    read_key(1);
    command_scratch_flags[0] = cursor;
    copy_bounded(player->death_cause, "(alive and well)", sizeof player->death_cause);
    display_change(DISPLAY_RESTORE | DISPLAY_POP_OFFSETS, 0, 0);
    screen_full_redraw(false);
    // The change of music and the closing message belong to the first such potion. On later ones
    // the player simply returns to the redrawn screen.
    if (!first) return;
    choose_music_for_danger(true);
    settle_message_line();
    message_typed_sound(msg_type_214, FATE_PAUSE, "You are, apparently, reserved for a different fate.");
}

void potion_of_death(const one_shot_context& c) {
    // This asks about the object itself through object_is_known, not through c.known, which is
    // also true when merely the kind is recognised or the object has been sensed.
    const int extra = object_is_known(*c.object) ? 5000 : 0;
    // The stats, the memories and the map are ruined before the damage is dealt, so a player who
    // survives it has still lost them.
    for (int s = 0; s < STAT_COUNT; s++) lower_stat_value(s, 1000, false);
    lose_memories("Your memories are wiped out!");
    forget_entire_level(false);
    // An object that is not known deals exactly the current hit points, for example 120 out of
    // 120, which leaves 0 and counts as alive. A known one deals 5120 and goes far below zero.
    if (damage_player(player->hp_now + extra, "A feeling of Death flows through your body.",
                      "committing suicide.  That's right:  SUICIDE"))
        return;
    use_effect_noticed = 1;
    sham_death(c.first);
}

// Potions 16..21: a stat lowered.
void stat_ruin(const one_shot_context& c, int stat) {
    // Half the time an unknown potion takes this milder path, which respects a sustained stat and
    // otherwise lowers it with an amount of 1. Known potions always go on to the harsher loss
    // below.
    if (!c.known && random_below(2) == 0) {
        char word[32];
        // Properties 0..5 are the six stats.
        copy_bounded(word, object_flag_info[static_cast<size_t>(stat)].name, sizeof word);
        string_lower(word);
        message_show("You feel a ruination spell acting on you...");
        if (player->sustain_flags[static_cast<size_t>(stat)]) {
            message_printf("But your %s is sustained!", word);
            use_effect_noticed = 1;
        } else {
            notice(lower_stat_value(stat, 1, true));
        }
        return;
    }
    // Each further step needs another even chance: one step half the time, two a quarter, three an
    // eighth. There is no upper limit.
    int steps = 1;
    while (random_below(2) == 0) steps++;
    notice(decrease_stat(stat, steps, false, nullptr, nullptr));
}

// Heals at once when in use and returns the text either way. The callers keep that text, run their
// own cures, and return it at the end.
effect_description healing_potion(const one_shot_context& c, int dice, int sides) {
    if (c.use) notice(heal_player(roll_dice(dice, sides)));
    return describe_effect("(heal %dd%d)", dice, sides);
}

// A timed state raised by a range that is wider while the potion is
// unknown; always: noticed whether or not the state started.
effect_description timed_potion(const one_shot_context& c, bool (*setter)(int), int16_t counter, int known_low,
                                int known_high, int low, int high, bool always) {
    // The range is replaced in place, so the roll and the description below always quote the same
    // numbers.
    if (c.known) {
        low = known_low;
        high = known_high;
    }
    // The setter stands to the left of ||, so it runs whatever the value of always. With the two
    // swapped, a potion marked always would be noticed but have no effect.
    if (c.use) notice(setter(counter + roll_range(low, high)) || always);
    return describe_effect("(duration %d-%d)", low, high);
}

// For many kinds k chooses the strength, and the unknown potion is then usually the more generous
// one, with larger heals, longer states or additional cures.
effect_description potion_row(const one_shot_context& c) {
    player_record& p = *player;
    const bool use = c.use;
    const bool k = c.known;
    const int sval = c.object->sval;
    switch (sval) {
        case 0:
        case 1:
        case 2:
            if (use) {
                message_show("You feel less thirsty.");
                use_effect_noticed = 1;
            }
            return describe_effect("(food value: %d)", c.object->pval1);
        case 3:
            if (use) {
                message_show("The potion explodes!");
                // A copy: the explosion may destroy the potion, or pack
                // objects before it, moving the stack out of its slot.
                const object_entry potion = *c.object;
                notice(potion_smash_effect(-1, p.pos_y, p.pos_x, &potion));
            }
            return describe_effect("(damage: %dd%d)", c.object->dice_count, c.object->dice_sides);
        case 4:
            if (use) notice(change_slowness(p.counter_slow + roll_range(15, 40)));
            return {};
        case 5:
            if (use) {
                use_effect_noticed = 1;
                message_show("The potion makes you vomit!");
                change_food(food_level(FOOD_STARVING) - 1);
                change_poison(0);
                change_paralysis(p.counter_paralyzed + 4);
            }
            return describe_effect("%s", "(but it does cure poison)");
        case 6:
            if (use && !poison_resistant()) notice(change_poison(p.counter_poisoned + roll_range(10, 35)));
            return {};
        case 7:
            if (use && !resists(RESIST_BLINDNESS))
                notice(change_blindness(p.counter_blind + roll_range(50, 100), "A veil of darkness surrounds you."));
            return {};
        case 9:
            if (use && !resists(RESIST_CONFUSION)) notice(change_confusion(p.counter_confused + roll_range(20, 35)));
            return {};
        case 11:
            if (use && !p.has_free_action) notice(change_paralysis(p.counter_paralyzed + roll_range(4, 8)));
            return {};
        case 13:
            // Held life blocks the whole effect, including the message and the naming of the kind.
            if (use && !p.life_held) {
                use_effect_noticed = 1;
                if (c.first) {
                    message_show("Arghh!  It was a Potion of Lose Memories!");
                    // Set by hand because this kind reports 2, while first_use_names_itself always
                    // reports 1.
                    use_learn_state = 2;
                } else {
                    message_show("You feel your memories fade.");
                }
                // The loss scales with the character: a power of 4000 gives a drain of 1000.
                drain_skills(character_power() / 4, false);
            }
            return {};
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            // Potions 16 to 21 map to stats 0 to 5, so potion 19 strikes stat 3. The restoring
            // potions from 42 and the raising ones from 48 use the same shift.
            if (use) stat_ruin(c, sval - 16);
            return {};
        case 22:
            if (use) {
                use_effect_noticed = 1;
                // The detonation leaves the player at 10 hit points; it never heals.
                damage_player(std::max(p.hp_now - 10, 0), "Massive explosions rupture your body!",
                              "a potion of Detonations");
                change_stun(p.counter_stun + roll_range(50, 100));
                change_cuts(p.counter_cut + 5000);
            }
            return describe_effect("(damage %dd%d)", c.object->dice_count, c.object->dice_sides);
        case 23:
            if (use) potion_of_death(c);
            return describe_effect("(damage %dd%d)", c.object->dice_count, c.object->dice_sides);
        case 24:
            return timed_potion(c, change_infravision, p.counter_infravision, 150, 200, 350, 500, false);
        case 25:
            if (use) notice(change_eye_sensitivity(p.counter_eye_sensitive + roll_range(12, 24)));
            return describe_effect("(duration %d-%d)", 12, 24);
        case 26:
            // Once known, the potion halves the poison instead of ending it.
            if (use) notice(change_poison(k ? p.counter_poisoned / 2 : 0));
            return {};
        case 27:
            return timed_potion(c, change_telepathy, p.counter_telepathy, 80, 120, 300, 400, true);
        case 28: {
            const int low = k ? 40 : 200, high = k ? 60 : 300;
            if (use) {
                use_effect_noticed = 1;
                // One roll serves both states, so the eye sensitivity is extended by as much as
                // the invisibility it comes with.
                const int d = roll_range(low, high);
                change_invisibility(p.counter_invisible + d, skill_blend(SKILL_STEALTH, 20, 40));
                change_eye_sensitivity(p.counter_eye_sensitive + d);
            }
            return describe_effect("(duration %d-%d)", low, high);
        }
        case 29: {
            const bool longer = p.counter_haste != 0;
            // A known potion gives 20 to 30 turns of haste and an unknown one 60 to 90. If haste
            // is already running these shrink to 1 to 10 and 2 to 20, which keeps the effect from
            // being stacked cheaply.
            int low = k ? 20 : 60, high = k ? 30 : 90;
            if (longer) {
                low = k ? 1 : 2;
                high = k ? 10 : 20;
            }
            if (use) notice(change_haste(p.counter_haste + roll_range(low, high)));
            return duration(low, high, longer);
        }
        case 30:
            return timed_potion(c, change_fire_resistance, p.counter_res_fire, 60, 80, 300, 400, false);
        case 31:
            return timed_potion(c, change_cold_resistance, p.counter_res_cold, 60, 80, 300, 400, false);
        case 32:
            return timed_potion(c, change_poison_resistance, p.counter_res_pois, 60, 80, 300, 400, false);
        case 33: {
            const int low = k ? 30 : 80, high = k ? 60 : 160;
            if (use) {
                // The five resistances share a single roll, so each is extended by the same
                // amount. Their counters may still run out at different times if they started
                // uneven.
                const int d = roll_range(low, high);
                bool any = change_fire_resistance(p.counter_res_fire + d);
                any |= change_cold_resistance(p.counter_res_cold + d);
                any |= change_acid_resistance(p.counter_res_acid + d);
                any |= change_electricity_resistance(p.counter_res_elec + d);
                any |= change_poison_resistance(p.counter_res_pois + d);
                notice(any);
            }
            return describe_effect("(duration %d-%d)", low, high);
        }
        case 34: {
            // The healing is done here, ahead of the cures below. Dice are 2d10 when known and
            // 5d10 when not; the next two potions follow the same pattern.
            const effect_description d = healing_potion(c, k ? 2 : 5, 10);
            if (use) {
                // Multiplying before dividing keeps the precision: 20 * 2 / 3 is 13, and a counter
                // of 1 drops to 0.
                bool any = change_blindness(p.counter_blind * 2 / 3);
                any |= change_confusion(p.counter_confused * 2 / 3);
                any |= change_poison(p.counter_poisoned - 3);
                any |= change_disease(p.counter_diseased - 2);
                any |= change_cuts(p.counter_cut - 10);
                notice(any);
            }
            return d;
        }
        case 35: {
            const effect_description d = healing_potion(c, k ? 4 : 10, 15);
            if (use) {
                bool any = change_blindness(p.counter_blind * 2 / 3);
                any |= change_confusion(p.counter_confused * 2 / 3);
                // Poison of 40 becomes 30 - 10 = 20, and a cut of 90 becomes 60 - 25 = 35 two
                // lines below.
                any |= change_poison(p.counter_poisoned * 3 / 4 - 10);
                any |= change_disease(p.counter_diseased - 5);
                any |= change_cuts(p.counter_cut * 2 / 3 - 25);
                notice(any);
            }
            return d;
        }
        case 36: {
            const effect_description d = healing_potion(c, k ? 6 : 15, 25);
            if (use) {
                // Blindness of 100 becomes 50 - 20 = 30. At 41 or less the result is zero or
                // negative, since 41 / 2 is cut down to 20.
                bool any = change_blindness(p.counter_blind / 2 - 20);
                any |= change_confusion(p.counter_confused / 2 - 10);
                any |= change_poison(p.counter_poisoned * 2 / 3 - 15);
                any |= change_disease(p.counter_diseased - 10);
                any |= change_cuts(p.counter_cut / 2 - 50);
                notice(any);
            }
            return d;
        }
        case 37: {
            const int amount = k ? 300 : 600;
            if (use) {
                bool any = heal_player(amount);
                // The fixed part does most of the work. Blindness of 300 becomes 100 - 80 = 20,
                // and a cut must be above 602 to leave anything, because 602 / 3 is cut down to
                // 200.
                any |= change_blindness(p.counter_blind / 3 - 80);
                any |= change_confusion(p.counter_confused / 3 - 40);
                any |= change_poison(p.counter_poisoned / 2 - 40);
                any |= change_disease(p.counter_diseased / 2 - 10);
                any |= change_stun(0);
                any |= change_cuts(p.counter_cut / 3 - 200);
                notice(any);
            }
            return describe_effect("(heal %d)", amount);
        }
        case 38: {
            const int amount = k ? 600 : 1200;
            if (use) {
                bool any = false;
                // Restoring skills and stats, like the end of mania further down, is reserved for
                // the unknown potion.
                if (!k) {
                    any |= restore_drained_skills();
                    any |= restore_all_stats();
                }
                any |= heal_player(amount);
                any |= change_blindness(0);
                any |= change_confusion(0);
                any |= change_poison(0);
                any |= change_disease(0);
                any |= change_stun(0);
                any |= change_cuts(0);
                if (!k) any |= change_mania(0);
                notice(any);
            }
            return describe_effect("(heal %d)", amount);
        }
        case 39:
            if (use) {
                use_effect_noticed = 1;
                message_show("You feel life flow through your body!");
                restore_drained_skills();
                restore_all_stats();
                // Offers the full maximum, which covers the shortfall of anyone at zero hit points
                // or above.
                heal_player(p.hp_max);
                change_poison(0);
                change_disease(0);
                change_blindness(0);
                change_confusion(0);
                change_hallucination(0);
                change_stun(0);
                change_cuts(0);
                change_mania(0);
                cure_black_breath();
            }
            return describe_effect("%s", "(heal ****)");
        case 40:
            if (use) {
                if (p.mana_now < p.mana_max) {
                    notice(restore_mana(p.mana_max, "Your magical powers are completely restored!"));
                } else {
                    // With full mana there is nothing to restore, but the potion is still noticed
                    // one time in three.
                    notice(random_below(3) == 0);
                }
            }
            return {};
        case 41:
            if (use) notice(restore_drained_skills());
            return {};
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
            if (use) {
                notice(restore_stat_msg(sval - 42, nullptr));
                // Besides restoring the stat, an unknown potion has one chance in three of raising
                // it as well.
                if (!k && random_below(3) == 0) {
                    message_show("The liquid coursing down your throat gains in power!");
                    notice(increase_stat(sval - 42, 1, nullptr));
                }
            }
            return {};
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
        case 53:
            if (use) notice(increase_stat(sval - 48, k ? 1 : 1 + random_below(2), nullptr));
            return {};
        case 55:
            if (use) {
                bool any = false;
                for (int s = 0; s < STAT_COUNT; s++) {
                    // Each stat is restored before it is raised, so the gain starts from the
                    // recovered value. The unknown potion draws 1 or 2 afresh for each stat.
                    any |= restore_stat(s);
                    any |= raise_stat_value(s, k ? 1 : 1 + random_below(2));
                }
                // One message stands for all the stats together, and it appears if at least one of
                // the twelve calls reported a change.
                if (any) message_show("You feel power flow through your body!");
                notice(any);
            }
            return {};
        case 56:
            if (use) {
                use_effect_noticed = 1;
                message_show("An image of your surroundings forms in your mind...");
                light_entire_level(false, true);
            }
            return {};
        case 57:
            if (use) {
                use_effect_noticed = 1;
                change_self_knowledge(p.counter_self_knowledge + 10, "You begin to feel more enlightened...");
                light_entire_level(true, true);
                message_show("You suddenly see a vision of the entire dungeon!");
                increase_stat(STAT_INT, k ? 1 : 2, nullptr);
                increase_stat(STAT_WIS, k ? 1 : 2, nullptr);
                sense_everything(true, k);
                identify_all_carried();
            }
            return {};
        case 58:
            if (use) {
                use_effect_noticed = 1;
                change_self_knowledge(p.counter_self_knowledge + (k ? 4 : 8), "You begin to know yourself a little better...");
                show_character_attributes(1);
                // Shown from the second use on; the first use opens the attribute display without
                // this hint.
                if (!c.first) message_show("While the effects last, you may type '~', option 8 to examine your attributes.");
            }
            return {};
        case 59:
        case 60:
            if (use) {
                // Power is read before the drained skills are restored, so the training is
                // measured by the character as it was when drinking.
                const int32_t power = character_power();
                const int32_t cap = sval == 59 ? 25000 : 100000;
                // Half the power, up to half the cap. At power 10000 both potions give 5000, while
                // at 40000 potion 59 gives 12500 and potion 60 gives 20000.
                const int32_t amount = power < cap ? power / 2 : cap / 2;
                bool any = restore_drained_skills();
                any |= train_random_skills(amount);
                notice(any);
            }
            return {};
        case 61:
            return timed_potion(c, change_troll_form, p.counter_troll_form, 40, 60, 160, 240, true);
        case 62:
            return timed_potion(c, change_dragon_form, p.counter_dragon_form, 30, 50, 120, 200, true);
        default:
            return {};
    }
}

}  // namespace

// Tells whether using such an object would reach a row that does something, without needing an
// object or running the row. Negative sub-types and other object types answer false, and scrolls
// are put to scroll_row_acts once they are within range.
bool one_shot_row_acts(int type, int sub_type) {
    if (sub_type < 0) return false;
    if (type == tval.food) return sub_type <= LAST_FOOD && !inert_food(sub_type);
    if (type == tval.potion) return sub_type <= LAST_POTION && !inert_potion(sub_type);
    if (type == tval.scroll) return sub_type <= LAST_SCROLL && scroll_row_acts(sub_type);
    return false;
}

// Entry point for both using and describing. A null object, one without a kind, or one that is not
// food, potion or scroll gives an empty description and leaves the globals alone.
effect_description one_shot_object_effect(int mode, object_entry* o) {
    const object_kind* k = o ? object_kind_of(*o) : nullptr;
    if (!k) return {};
    if (o->tval != tval.food && o->tval != tval.potion && o->tval != tval.scroll) return {};
    one_shot_context c;
    c.use = mode == EFFECT_MODE_USE;
    c.object = o;
    c.kind = k;
    // Either recognising the kind or having sensed this object counts as known. It is worked out
    // once before the row runs, so anything learnt during the effect does not change its strength
    // midway.
    c.known = (k->memory & object_memory.aware) || (o->knowledge & object_knowledge.sensed);
    c.first = !(k->memory & object_memory.used);
    if (c.use) {
        // Cleared only for real use, so asking for a description does not wipe the state left by
        // an earlier use.
        use_learn_state = 0;
        char name[NAME_SIZE];
        name_quantity_override = -1;
        // The name is taken before the row runs, since the row may destroy the object, move it or
        // change what is known of it.
        format_object_name(name, sizeof name, o, 1, 0);
        const char* verb = o->tval == tval.food ? "You eat %s." : o->tval == tval.potion ? "You quaff %s." : "You read %s.";
        // The 16 extra bytes hold the words around the name; the longest, for potions, add 11
        // characters.
        char line[NAME_SIZE + 16];
        format_bounded(line, sizeof line, verb, name);
        message_add_quiet(line);
    }
    effect_description d;
    if (o->tval == tval.food) {
        d = food_row(c);
    } else if (o->tval == tval.potion) {
        d = potion_row(c);
    } else {
        d = scroll_row(c);
    }
    // In use mode the text is dropped, and the caller learns the outcome from use_effect_noticed
    // and use_learn_state instead.
    return c.use ? effect_description{} : d;
}
