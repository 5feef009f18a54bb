// Timed states: the generic setter, every setter against the whole record,
// the rows with rules of their own, the two rages, stun and cuts with their
// grades, hunger and luck.
#include "player/timed_states.h"

#include "state_fixture.h"
#include "level_picture.h"

#include <cstring>

#include "data/terrain.h"
#include "player/shapes.h"
#include "world/grids.h"

namespace {

using strings = std::vector<std::string>;

// Gives these tests their suite name and adds nothing to the shared fixture; FoodTest derives from
// it to start from a fed character.
class TimedStateTest : public StateTest {};

// ---------------------------------------------------------------------------
// The generic setter

struct generic_case {
    // Shown by SCOPED_TRACE when a row fails, since the expectations themselves are shared by the
    // whole table.
    const char* label;
    int16_t start;
    int value;
    // Copied to the player before the call. Both rows that set it expect the counter, the result
    // and the message list to stay untouched.
    bool dead;
    const char* text;  // null: the state's own messages
    // The counter after the call, which differs from the value asked for when it is clamped: 20000
    // is stored as 15000, and -5 as 0.
    int16_t stored;
    // True when a living character's counter goes from zero to nonzero or back. 10 to 40 gives
    // false although the counter changes, and -9 to 0 gives true because a negative counter counts
    // as running.
    bool result;
    strings messages;
};

TEST_F(TimedStateTest, GenericSetterClampsAnnouncesOnlyAcrossZeroAndIgnoresTheDead) {
    // Rows read start, requested value, dead, text, then the expected counter, result and
    // messages. The result does not depend on printing: the last row passes an empty text and
    // still expects true.
    const generic_case cases[] = {
        {"lengthening is silent", 10, 40, false, nullptr, 40, false, {}},
        {"shortening is silent", 40, 10, false, nullptr, 10, false, {}},
        {"ending prints the off text once", 1, 0, false, nullptr, 0, true, {"OFF"}},
        {"a long value is cut to the limit", 0, 20000, false, nullptr, 15000, true, {"ON"}},
        {"a negative value ends the state", 7, -5, false, nullptr, 0, true, {"OFF"}},
        {"a damaged negative counter ends", -9, 0, false, nullptr, 0, true, {"OFF"}},
        {"off to off is no change", 0, 0, false, nullptr, 0, false, {}},
        {"a dead character changes nothing", 0, 5, true, nullptr, 0, false, {}},
        {"a dead character's state does not end", 5, 0, true, nullptr, 5, false, {}},
        {"a given text replaces the on text", 0, 5, false, "Given", 5, true, {"Given"}},
        {"a given text replaces the off text", 5, 0, false, "Given", 0, true, {"Given"}},
        {"an empty text prints nothing", 0, 5, false, "", 5, true, {}},
    };
    for (const generic_case& c : cases) {
        SCOPED_TRACE(c.label);
        player->dead = c.dead;
        // The generic setter works through a pointer, so a local counter is enough and the outcome
        // does not depend on any particular field of the player record.
        int16_t counter = c.start;
        // A row's text goes in as both the on and the off text, so "Given" is expected whichever
        // way the counter crosses zero. Without a text, ON and OFF show which of the two was
        // picked.
        const bool r = set_timed_state(&counter, c.value, c.text ? c.text : "ON", c.text ? c.text : "OFF");
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(counter, c.stored);
        // Relies on new_messages() returning what was printed since its last call; otherwise a row
        // would also see the messages of the rows before it.
        EXPECT_EQ(new_messages(), c.messages);
        // Revives the character at the end of the row. The assignment before the call does the
        // same for the next row, so this matters for whatever runs after the loop.
        player->dead = 0;
    }
}

// Resting stands for any activity that can be interrupted: rest_turns drops from 50 to 0 when a
// state starts with the option on, and stays at 50 with it off.
TEST_F(TimedStateTest, AChangeInterruptsOnlyWithTheOption) {
    for (const bool disturb : {true, false}) {
        set_option(option_id::disturb_state, disturb);
        player->rest_turns = 50;
        // The first pass leaves haste at 20. Without this reset the second pass would go from 20
        // to 10, which crosses no zero, and change_haste(10) would return false.
        player->counter_haste = 0;
        EXPECT_TRUE(change_haste(10));
        EXPECT_EQ(player->rest_turns, disturb ? 0 : 50);
        // The call above may have cleared the rest, so it is set again; otherwise the check after
        // the lengthening could not tell an interruption from a rest that had already ended.
        player->rest_turns = 50;
        EXPECT_FALSE(change_haste(20));  // lengthening never interrupts
        EXPECT_EQ(player->rest_turns, 50);
    }
}

// A setter's own text replaces both messages; an empty one silences both.
TEST_F(TimedStateTest, SettersWithATextUseItForBothMessages) {
    // The text belongs to the call and not to the state, so starting and ending the same blindness
    // can carry two different texts.
    EXPECT_TRUE(change_blindness(5, "Darkness!"));
    EXPECT_TRUE(change_blindness(0, "Light!"));
    EXPECT_EQ(new_messages(), (strings{"Darkness!", "Light!"}));
    EXPECT_TRUE(change_steelskin(5, ""));
    EXPECT_TRUE(change_steelskin(0, ""));
    EXPECT_EQ(new_messages(), strings{});
    // Self-knowledge reports a change on both calls, but the single message expected below comes
    // from the second one.
    EXPECT_TRUE(change_self_knowledge(5));  // no on message of its own
    EXPECT_TRUE(change_self_knowledge(0));
    EXPECT_EQ(new_messages(), strings{"Your self knowledge returns to normal."});
}

// ---------------------------------------------------------------------------
// Every setter changes its own counter and companions, nothing else

using field = int16_t player_record::*;

struct setter_case {
    const char* name;
    // A plain function pointer carries no default arguments, so setters with optional or extra
    // parameters are wrapped in lambdas without captures, which convert to this type. Setters that
    // take a single int are named directly.
    bool (*call)(int);
    // A pointer to member lets one loop read a different field of the record in each row.
    field counter;
    // These fields are zeroed in a copy of the record before the comparison, so their final values
    // are not checked here. An entry in this list excuses a side effect; leaving one out makes the
    // row fail.
    std::vector<field> companions;  // fields the setter may leave changed
    // Expected result of starting the state at 5 and of ending it. They are separate because a
    // visible start need not count as a change: weather lock prints its message and returns false
    // both times.
    bool on_result;
    bool off_result;
    strings messages;  // on and off
};

TEST_F(TimedStateTest, EverySetterChangesOnlyItsOwnCounterAndCompanions) {
    // Ending the decorporeal state looks at the square the player stands on. The cleared record
    // puts the player at 0, 0, and this picture makes that square floor, so the row sees no door
    // or wall damage.
    ASSERT_TRUE(make_level_from_picture({"...", "...", "..."}));
    using P = player_record;
    // Each row is started at 5 and ended at 0 from an all-zero record. For the two rages 5 lies
    // below the raging phase, so starting there is silent and returns false, and the single
    // message listed is the one for the end. Companions appear where a setter also touches another
    // field, such as ethereal resistance raising electricity resistance.
    const setter_case cases[] = {
        {"blindness", [](int v) { return change_blindness(v); }, &P::counter_blind, {}, true, true,
         {"You are blind!", "You can see again."}},
        {"confusion", change_confusion, &P::counter_confused, {}, true, true,
         {"You are confused!", "You feel less confused now."}},
        {"hallucination", change_hallucination, &P::counter_hallucinating, {}, true, true,
         {"You feel drugged!", "You can see clearly again."}},
        {"poison", change_poison, &P::counter_poisoned, {}, true, true,
         {"You are poisoned!", "You are no longer poisoned."}},
        {"disease", [](int v) { return change_disease(v); }, &P::counter_diseased, {}, true, true,
         {"You feel ill.", "You no longer feel ill."}},
        {"fear", change_fear, &P::counter_afraid, {}, true, true, {"You are terrified!", "You feel bolder now."}},
        {"paralysis", change_paralysis, &P::counter_paralyzed, {}, true, true,
         {"You are paralyzed!", "You can move again."}},
        {"haste", change_haste, &P::counter_haste, {}, true, true,
         {"You feel yourself moving faster!", "You feel yourself slow down."}},
        {"slowness", change_slowness, &P::counter_slow, {}, true, true,
         {"You feel yourself moving slower!", "You feel yourself speed up."}},
        {"mystic shield", [](int v) { return change_mystic_shield(v); }, &P::counter_shield, {}, true, true,
         {"A mystic shield forms around your body!", "You are no longer shielded."}},
        {"steel skin", [](int v) { return change_steelskin(v); }, &P::counter_steelskin, {}, true, true,
         {"Your skin turns to steel!", "Your skin is no longer protected."}},
        {"blessing", [](int v) { return change_blessing(v); }, &P::counter_blessed, {}, true, true,
         {"You feel righteous!", "The blessing has expired."}},
        {"holy aura", change_holy_aura, &P::counter_holy_aura, {}, true, true,
         {"You feel a holy aura around you!", "The holy aura vanishes."}},
        {"boldness", change_boldness, &P::counter_bold, {}, true, true,
         {"You feel yourself grow bolder.", "Your courage returns to normal."}},
        {"heroism", change_heroism, &P::counter_hero, {&P::hp_excess}, true, true,
         {"You feel heroic!", "The heroism wears off."}},
        {"protection from evil", change_evil_protection, &P::counter_evil_protection, {}, true, true,
         {"You feel safe from evil!", "You no longer feel safe from evil."}},
        {"protection", change_protection, &P::counter_protection, {}, true, true,
         {"You feel protected!", "You are no longer protected."}},
        {"eye sensitivity", change_eye_sensitivity, &P::counter_eye_sensitive, {}, true, true,
         {"Your eyes feel very sensitive!", "Your eyes feel less sensitive."}},
        {"evil awareness", change_evil_awareness, &P::counter_evil_awareness, {}, true, true,
         {"You become aware of evil creatures.", "You are no longer especially aware of evil creatures."}},
        {"telepathy", change_telepathy, &P::counter_telepathy, {}, true, true,
         {"Your mind expands!", "Your mind contracts once more."}},
        {"infravision", change_infravision, &P::counter_infravision, {}, true, true,
         {"Your eyes begin to tingle!", "Your eyes stop tingling."}},
        {"invisibility", [](int v) { return change_invisibility(v, 3); }, &P::counter_invisible,
         {&P::invisible_power}, true, true, {"You feel your body fade away.", "You are no longer invisible."}},
        {"weather lock", change_weather_lock, &P::counter_weather_lock, {}, false, false,
         {"You lock the weather in place."}},
        {"robustness", change_robustness, &P::counter_robust, {}, true, true,
         {"You feel unusually robust!", "You no longer feel unusually robust."}},
        {"clear mind", change_clear_mind, &P::counter_clear_mind, {}, true, true,
         {"Your mind feels especially clear!", "Your mind is no longer especially clear."}},
        {"vitality", change_vitality, &P::counter_vitality, {}, true, true,
         {"Your vitality increases!", "Your vitality returns to normal."}},
        {"mania", change_mania, &P::counter_mania, {}, true, true,
         {"You become subject to manic-depressive fits!", "You are no longer subject to manic-depressive fits."}},
        {"damage resistance", change_damage_resistance, &P::counter_res_damage, {}, true, true,
         {"Your body becomes resistant to damage!", "Your body is no longer especially tough."}},
        {"acid resistance", change_acid_resistance, &P::counter_res_acid, {}, true, true,
         {"You feel resistant to acid!", "You feel less resistant to acid."}},
        {"electricity resistance", change_electricity_resistance, &P::counter_res_elec, {}, true, true,
         {"You feel resistant to electricity!", "You feel less resistant to electricity."}},
        {"fire resistance", change_fire_resistance, &P::counter_res_fire, {}, true, true,
         {"You feel resistant to fire!", "You feel less resistant to fire."}},
        {"cold resistance", change_cold_resistance, &P::counter_res_cold, {}, true, true,
         {"You feel resistant to cold!", "You feel less resistant to cold."}},
        {"poison resistance", change_poison_resistance, &P::counter_res_pois, {}, true, true,
         {"You feel resistant to poison!", "You feel less resistant to poison."}},
        {"ethereal resistance", change_ethereal_resistance, &P::counter_res_ethereal, {&P::counter_res_elec}, true,
         true, {"You feel resistant to ethereal forces!", "You feel less resistant to ethereal forces."}},
        {"acid brand", change_acid_brand, &P::counter_acid_brand, {}, true, true,
         {"Your weapons drip with acid!", "Your weapons are no longer acidic."}},
        {"electricity brand", change_electricity_brand, &P::counter_elec_brand, {}, true, true,
         {"Your weapons crackle with electricity!", "Your weapons are no longer electric."}},
        {"fire brand", change_fire_brand, &P::counter_fire_brand, {}, true, true,
         {"Your weapons burn with fire!", "Your weapons are no longer fiery."}},
        {"cold brand", change_cold_brand, &P::counter_cold_brand, {}, true, true,
         {"Your weapons glitter with frost!", "Your weapons are no longer icy."}},
        {"poison brand", change_poison_brand, &P::counter_pois_brand, {}, true, true,
         {"Your weapons gleam with poison!", "Your weapons are no longer venomous."}},
        {"charged air", change_charged_air, &P::counter_charged_air, {}, true, true,
         {"The air about you becomes charged...", "A tension leaves the air around you..."}},
        {"random blinking", [](int v) { return change_random_blinking(v, nullptr, 0); }, &P::counter_blinking, {},
         true, true, {"You start to blink around.", "You stop blinking around."}},
        {"foe jitter", [](int v) { return change_foe_jitter(v); }, &P::counter_foe_jitter, {}, true, true,
         {"You gesture, and your foes begin to jitter and dance...", "Your enemies feel more steady."}},
        {"blink charges", change_blink_charges, &P::blink_charges, {}, true, true,
         {"You prepare to blink away.", "You have used up all your blinks."}},
        {"evasion field", change_evasion_field, &P::counter_evasion, {}, true, true,
         {"You are surrounded by an evasion field.", "Your evasion field crumbles away."}},
        {"frost aura", change_frost_aura, &P::counter_frost_aura, {&P::counter_res_cold}, true, true,
         {"A frosty aura surrounds you!", "You are no longer surrounded by a frosty aura."}},
        {"fire aura", change_fire_aura, &P::counter_fire_aura, {&P::counter_res_fire}, true, true,
         {"A fiery aura surrounds you!", "You are no longer surrounded by a fiery aura."}},
        {"mind strength", change_mind_strength, &P::counter_mind_strength, {}, true, true,
         {"Your mind becomes stronger.", "Your mind is no longer especially strong."}},
        {"anti-summoning", change_anti_summoning, &P::counter_anti_summon, {}, true, true,
         {"You cast an anti-summoning spell.", "Your anti-summoning spell wears off."}},
        {"nexus field", [](int v) { return change_nexus_field(v, 4); }, &P::counter_nexus_field,
         {&P::nexus_field_strength}, true, true,
         {"You are surrounded in a nexus field!", "You are no longer surrounded in a nexus field."}},
        {"divine anger", change_divine_anger, &P::counter_divine_anger, {}, true, true,
         {"\"Angels fight for the Light; you must not be their enemy.\"",
          "You have committed a sin, and you feel the Divine turn away from you.",
          "You feel the Divine forgive you.  \"Sin no more, I ask.\""}},
        {"self-knowledge", [](int v) { return change_self_knowledge(v); }, &P::counter_self_knowledge, {}, true,
         true, {"Your self knowledge returns to normal."}},
        {"decorporeal", change_decorporeal, &P::counter_decorporeal, {}, true, true,
         {"You become decorporeal!", "You again become corporeal."}},
        {"stun", change_stun, &P::counter_stun, {}, true, true,
         {"You have been stunned.", "You are no longer stunned."}},
        {"cuts", change_cuts, &P::counter_cut, {}, true, true,
         {"You have been given a graze.", "You are no longer bleeding."}},
        {"berserk", change_berserk, &P::counter_berserk, {}, false, true, {"Your berserker fit comes to an end."}},
        {"necromantic rage", change_necro_rage, &P::counter_necro_rage, {}, false, true, {"You feel normal again."}},
        {"dragon form", change_dragon_form, &P::counter_dragon_form, {}, true, true,
         {"You assume the form of a dragon.", "Your equipment merges into your body.",
          "You return to your normal form."}},
        {"troll form", change_troll_form, &P::counter_troll_form, {}, true, true,
         {"You assume the form of a troll.", "Your equipment merges into your body.",
          "You return to your normal form."}},
    };
    // The reference for the byte comparison. It is filled with memset so that padding bytes are
    // zero as well as the fields.
    player_record zero;
    std::memset(&zero, 0, sizeof zero);
    for (const setter_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the row from the same all-zero state as the reference, so any byte that is
        // nonzero at the end was written by this row's two calls.
        std::memset(player, 0, sizeof *player);
        // Discards messages still waiting from before the row, since the check below expects
        // exactly the on and off texts.
        new_messages();
        // Starting must come before ending: from zero, a call with 0 would be no change and would
        // test nothing.
        EXPECT_EQ(c.call(5), c.on_result);
        EXPECT_EQ(player->*c.counter, 5);
        EXPECT_EQ(c.call(0), c.off_result);
        EXPECT_EQ(player->*c.counter, 0);
        EXPECT_EQ(new_messages(), c.messages);

        // The allowed differences are wiped from a copy, which leaves the live record as the
        // setter left it.
        player_record after = *player;
        // Requests for updates and redraws are the normal output of a setter and have tests of
        // their own below, so they are excluded from this comparison.
        after.pending_update = after.pending_redraw = after.pending_window = 0;
        for (field f : c.companions) after.*f = 0;
        const auto* a = reinterpret_cast<const unsigned char*>(&after);
        const auto* z = reinterpret_cast<const unsigned char*>(&zero);
        size_t first = 0;
        while (first < sizeof after && a[first] == z[first]) first++;
        // The scan stops at the first differing byte, so reaching sizeof after means that the
        // records match. The printed offset can be looked up in the layout of player_record to
        // find the field that was changed.
        EXPECT_EQ(first, sizeof after) << "the record differs at byte " << first;
    }
}

// ---------------------------------------------------------------------------
// What a change asks for

TEST_F(TimedStateTest, APlainChangeSetsItsBitsRefreshesItsItemsAndRunsTheUpdates) {
    // Starting the shield crosses zero, so it must leave its update bit, its two status items, one
    // update pass and one sound.
    EXPECT_TRUE(change_mystic_shield(10));
    // The bit is still readable after the pass has been counted, which is why the test clears the
    // pending masks itself before checking the next call.
    EXPECT_EQ(player->pending_update, pending_update.bonuses);
    EXPECT_EQ(status_items, (std::vector<int>{11, 17}));
    EXPECT_EQ(update_passes, 1);
    EXPECT_EQ(sounds(), std::vector<int>{msg_shield});

    // Two separate resets: this one empties the recorded status items, passes and sounds, while
    // clear_pending() clears the bit masks in the player record. The checks after the lengthening
    // need both.
    forget_requests();
    clear_pending();
    EXPECT_FALSE(change_mystic_shield(30));  // lengthening asks for nothing
    EXPECT_EQ(player->pending_update, 0u);
    EXPECT_TRUE(status_items.empty());
    EXPECT_EQ(update_passes, 0);
    EXPECT_TRUE(sounds().empty());

    // Nothing was recorded by the lengthening, so the recovery sound must be the sole entry
    // without another reset.
    EXPECT_TRUE(change_mystic_shield(0));
    EXPECT_EQ(sounds(), std::vector<int>{msg_recover});

    forget_requests();
    EXPECT_TRUE(change_blindness(3));
    // Blindness changes what the character can see, so beyond the bonuses it asks for the view to
    // be forgotten and rebuilt and for the monsters to be updated.
    EXPECT_EQ(player->pending_update, pending_update.bonuses | pending_update.forget_view | pending_update.view |
                                          pending_update.monsters);
    EXPECT_EQ(player->pending_redraw, pending_redraw.conditions | pending_redraw.map);
    // The message window bit is masked out because the text printed by the call can set it too;
    // what remains is what blindness itself asks for.
    EXPECT_EQ(player->pending_window & ~pending_window.messages,
              pending_window.visible_monsters | pending_window.nearby_objects | pending_window.overhead_map);
    EXPECT_EQ(sounds(), std::vector<int>{msg_blind});
    EXPECT_FALSE(change_blindness(4));
    // The list was not reset after the first call, so finding one entry shows that going from 3 to
    // 4 added no second sound.
    EXPECT_EQ(sounds(), std::vector<int>{msg_blind});
}

TEST_F(TimedStateTest, PoisonAndDiseaseRedrawOnEveryCall) {
    // Both counters are already running, so the calls below merely lengthen them and return false.
    // The redraw and the two update passes, one per call, are therefore not tied to crossing zero.
    player->counter_poisoned = 10;
    player->counter_diseased = 10;
    EXPECT_FALSE(change_poison(30));
    EXPECT_FALSE(change_disease(30));
    EXPECT_EQ(player->pending_redraw, pending_redraw.conditions);
    EXPECT_EQ(update_passes, 2);
}

TEST_F(TimedStateTest, InvisibilityAndWeatherLockRunNoUpdatePass) {
    EXPECT_TRUE(change_invisibility(10, 2));
    // The change still sets its bonus and redraw bits; it leaves them for a later pass where the
    // shield runs one at once.
    EXPECT_EQ(update_passes, 0);
    EXPECT_EQ(status_items, std::vector<int>{21});
    EXPECT_EQ(player->pending_redraw, pending_redraw.conditions);
    EXPECT_EQ(player->pending_update, pending_update.bonuses);

    clear_pending();
    forget_requests();
    // False even though the counter is stored and the text printed, so a caller cannot use the
    // result to learn whether the lock took hold.
    EXPECT_FALSE(change_weather_lock(10));
    EXPECT_EQ(player->counter_weather_lock, 10);
    // Looks at the last message because the one printed for invisibility has not been collected
    // yet and comes first in the list.
    EXPECT_EQ(new_messages().back(), "You lock the weather in place.");
    EXPECT_EQ(update_passes, 0);
    EXPECT_EQ(player->pending_redraw | player->pending_update | (player->pending_window & ~pending_window.messages),
              0u);
}

// ---------------------------------------------------------------------------
// Rows with rules of their own

TEST_F(TimedStateTest, BoldnessEndsFearAndThatCountsAsAChange) {
    // Boldness is already running, so going from 10 to 20 would return false by itself. The true
    // result and the update pass come from ending the fear, which happens without a message.
    player->counter_bold = 10;
    player->counter_afraid = 7;
    EXPECT_TRUE(change_boldness(20));
    EXPECT_EQ(player->counter_afraid, 0);
    EXPECT_EQ(new_messages(), strings{});
    EXPECT_EQ(update_passes, 1);
    EXPECT_FALSE(change_boldness(30));  // no fear left to end
}

TEST_F(TimedStateTest, HeroismHealsTenKeepingTheExcessAndEndsFear) {
    // Healing 10 from 95 makes 105: hit points stop at the maximum of 100 and the remaining 5 go
    // to hp_excess.
    player->hp_max = 100;
    player->hp_now = 95;
    player->counter_afraid = 8;
    EXPECT_TRUE(change_heroism(20));
    EXPECT_EQ(player->hp_now, 100);
    EXPECT_EQ(player->hp_excess, 5);
    EXPECT_EQ(player->counter_afraid, 0);
    // The order is part of the check: the healing message comes before the one for the state.
    EXPECT_EQ(new_messages(), (strings{"You feel better.", "You feel heroic!"}));

    // Sets up the same conditions while heroism runs, to show that healing and the end of fear
    // belong to its start and are not repeated when it is lengthened.
    player->hp_now = 50;
    player->counter_afraid = 3;
    EXPECT_FALSE(change_heroism(30));  // already heroic: no healing, fear stays
    EXPECT_EQ(player->hp_now, 50);
    EXPECT_EQ(player->counter_afraid, 3);
}

TEST_F(TimedStateTest, InvisibilityEndsWithTheTextOfWhatRemainsAndKeepsItsPower) {
    struct row {
        int16_t gear_invisibility;
        const char* off;
    };
    // The invisibility held apart from the timed state picks the off text: with 12 the character
    // still counts as invisible and has merely lost the enhancement, with 5 the character becomes
    // visible.
    for (const row r : {row{12, "Your invisibility is no longer enhanced."}, row{5, "You are no longer invisible."}}) {
        SCOPED_TRACE(r.off);
        player->invisibility = r.gear_invisibility;
        EXPECT_TRUE(change_invisibility(10, 5));
        EXPECT_EQ(player->invisible_power, 5);
        // This is what a turn's countdown looks like: the counter drops by one and the power is
        // passed again. The closing call passes 5 as well, yet the stored power must become 0.
        EXPECT_FALSE(change_invisibility(9, 5));
        EXPECT_TRUE(change_invisibility(0, 5));
        EXPECT_EQ(player->invisible_power, 0);
        EXPECT_EQ(new_messages(), (strings{"You feel your body fade away.", r.off}));
    }
}

TEST_F(TimedStateTest, ElementsGivenTogetherEndTogetherWithOneMessage) {
    // The second pass adds poison to the group, so the shared ending is checked with four elements
    // and with five.
    for (const bool with_poison : {false, true}) {
        SCOPED_TRACE(with_poison ? "poison too" : "four elements");
        *player = player_record{};
        EXPECT_TRUE(change_acid_resistance(20));
        EXPECT_TRUE(change_electricity_resistance(20));
        EXPECT_TRUE(change_fire_resistance(20));
        EXPECT_TRUE(change_cold_resistance(20));
        if (with_poison) {
            EXPECT_TRUE(change_poison_resistance(20));
        }
        // Drops the five or fewer start messages so that the list below holds nothing but what the
        // countdown prints.
        new_messages();
        // World processing counts them down in this order, each only while it runs.
        bool (*const setters[])(int) = {change_acid_resistance, change_electricity_resistance, change_fire_resistance,
                                        change_cold_resistance, change_poison_resistance};
        // Must stay in the same order as the setters above, because the loop pairs them by index.
        const field counters[] = {&player_record::counter_res_acid, &player_record::counter_res_elec,
                                  &player_record::counter_res_fire, &player_record::counter_res_cold,
                                  &player_record::counter_res_pois};
        // After 19 turns the counters all stand at 1, and on the 20th acid is handled first, while
        // the others still match it. The ten turns beyond that show that no late message follows.
        // A setter is skipped once its counter is zero, so a resistance that has already ended is
        // not ended again.
        for (int turn = 0; turn < 30; turn++)
            for (int i = 0; i < 5; i++)
                if (player->*counters[i]) setters[i](player->*counters[i] - 1);
        // Exactly one message is allowed, so neither acid nor any later element may also print its
        // own off text.
        EXPECT_EQ(new_messages(), strings{"You are no longer protected from the ravages of the elements."});
        for (field f : counters) EXPECT_EQ(player->*f, 0);
    }
}

TEST_F(TimedStateTest, AcidEndingAloneAndImmuneElementsAreAnnouncedByTheirOwnRules) {
    player->counter_res_acid = 1;
    player->counter_res_elec = 1;
    // Electricity and cold match acid at 1, but fire at 5 breaks the group. Acid must then end
    // with its own text and leave the others running.
    player->counter_res_fire = 5;  // not given together
    player->counter_res_cold = 1;
    EXPECT_TRUE(change_acid_resistance(0));
    EXPECT_EQ(new_messages(), strings{"You feel less resistant to acid."});
    EXPECT_EQ(player->counter_res_elec, 1);

    // Immunity silences the messages but not the state: the four calls below still store their
    // values and return true, while cold, which has no immunity, is announced as usual.
    player->immunity_flags = {1, 0, 1, 0};  // acid and fire
    EXPECT_TRUE(change_fire_resistance(0));
    EXPECT_TRUE(change_fire_resistance(10));
    EXPECT_TRUE(change_acid_resistance(10));
    EXPECT_TRUE(change_acid_resistance(0));
    EXPECT_EQ(new_messages(), strings{});
    EXPECT_TRUE(change_cold_resistance(0));
    EXPECT_EQ(new_messages(), strings{"You feel less resistant to cold."});
}

TEST_F(TimedStateTest, EtherealResistanceRaisesElectricityResistance) {
    player->counter_res_elec = 5;
    // Electricity resistance is lifted from 5 to the new duration of 30, as the larger of the two.
    EXPECT_TRUE(change_ethereal_resistance(30));
    EXPECT_EQ(player->counter_res_elec, 30);
    player->counter_res_elec = 50;
    // Ends the state first so that the next call is a start again; the 50 turns of electricity
    // resistance must survive both the ending and a new start with 20.
    EXPECT_TRUE(change_ethereal_resistance(0));
    EXPECT_TRUE(change_ethereal_resistance(20));
    EXPECT_EQ(player->counter_res_elec, 50);  // never lowered
}

TEST_F(TimedStateTest, EachAuraRaisesItsResistanceAndEndsTheOtherSilently) {
    // The opposite aura is running and cold resistance is shorter than the new aura, so one call
    // has to do both jobs: end the fire aura without its off text and raise the resistance from 4
    // to 20.
    player->counter_fire_aura = 10;
    player->counter_res_cold = 4;
    EXPECT_TRUE(change_frost_aura(20));
    EXPECT_EQ(player->counter_fire_aura, 0);
    EXPECT_EQ(player->counter_res_cold, 20);
    EXPECT_EQ(new_messages(), strings{"A frosty aura surrounds you!"});

    player->counter_fire_aura = 10;
    forget_requests();
    // Going from 20 to 30 alone would be a silent lengthening that returns false. Removing the
    // fire aura turns it into a change that refreshes the status item and runs a pass, still
    // without a message.
    EXPECT_TRUE(change_frost_aura(30));  // already running: ending the other is the change
    EXPECT_EQ(player->counter_fire_aura, 0);
    EXPECT_EQ(new_messages(), strings{});
    EXPECT_EQ(status_items, std::vector<int>{11});
    EXPECT_EQ(update_passes, 1);
    // With the other aura gone, 30 to 25 is an ordinary change of duration and returns false.
    EXPECT_FALSE(change_frost_aura(25));

    // The rule works the other way round too: fire ends the frost aura started above and brings
    // fire resistance to 15.
    EXPECT_TRUE(change_fire_aura(15));
    EXPECT_EQ(player->counter_frost_aura, 0);
    EXPECT_EQ(player->counter_res_fire, 15);
}

TEST_F(TimedStateTest, DivineAngerAtItsOwnValueDoesNothing) {
    // Repeating the present value and counting it down by one must both return false and run no
    // update pass.
    player->counter_divine_anger = 10;
    EXPECT_FALSE(change_divine_anger(10));
    EXPECT_EQ(update_passes, 0);
    EXPECT_FALSE(change_divine_anger(9));
    EXPECT_EQ(update_passes, 0);
}

TEST_F(TimedStateTest, BrandsNameHandsWithoutAWeaponAndWeaponsWithOne) {
    // The wording is chosen at the moment of each call. The brand starts while the character
    // fights unarmed and names hands; it ends after unarmed_active is cleared and names weapons.
    player->unarmed_active = 1;
    player->unarmed_style = 8;
    EXPECT_TRUE(change_fire_brand(10));
    player->unarmed_active = 0;  // the style stays set with a weapon wielded
    EXPECT_TRUE(change_fire_brand(0));
    EXPECT_EQ(new_messages(), (strings{"Your hands burn with fire!", "Your weapons are no longer fiery."}));
    EXPECT_EQ(status_items, (std::vector<int>{14, 14}));
}

TEST_F(TimedStateTest, RandomBlinkingStoresItsPowerOnEveryCall) {
    EXPECT_TRUE(change_random_blinking(10, nullptr, 7));
    // The power follows the latest call even when the counter does not cross zero: 7 becomes 12
    // here.
    EXPECT_FALSE(change_random_blinking(9, nullptr, 12));
    EXPECT_EQ(player->blinking_power, 12);
    // Ending stores the power passed in, 3, where invisibility and the nexus field reset theirs to
    // zero.
    EXPECT_TRUE(change_random_blinking(0, nullptr, 3));
    EXPECT_EQ(player->blinking_power, 3);
}

TEST_F(TimedStateTest, NexusFieldKeepsItsStrengthWhileItLasts) {
    EXPECT_TRUE(change_nexus_field(10, 40));
    // A countdown can also lower the strength, here from 40 to 35, and the new value replaces the
    // old one.
    EXPECT_FALSE(change_nexus_field(9, 35));
    EXPECT_EQ(player->nexus_field_strength, 35);
    EXPECT_TRUE(change_nexus_field(0, 35));
    // The ending call passes 35 but the field must not keep it, so no strength is left once the
    // counter is zero.
    EXPECT_EQ(player->nexus_field_strength, 0);
    EXPECT_TRUE(status_items.empty());
}

struct emerge_case {
    const char* label;
    // Position of the player in the picture, row first, counted from zero; it is also the index
    // into cave_feat.
    int y, x;
    // Terrain number expected on the square afterwards. For the floor row it is the unchanged
    // terrain.
    int feature_after;
    strings messages;
    // Upper bound of the damage, written as number of dice times six sides. With every die showing
    // one the damage is a sixth of it: 5 to 30 for the door and 10 to 60 for granite.
    int most_damage;
    const char* cause;
};

TEST_F(TimedStateTest, DecorporealEndingInsideADoorOrWallHurtsAndBreaksIt) {
    const emerge_case cases[] = {
        {"closed door", 1, 2, 7, {"You again become corporeal.", "You emerge in a door!"}, 5 * 6,
         "becoming one with a door"},
        {"granite", 0, 2, 49, {"You again become corporeal.", "You emerge in a wall!"}, 10 * 6,
         "becoming one with a wall"},
        {"floor", 1, 1, 1, {"You again become corporeal."}, 0, ""},
    };
    for (const emerge_case& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each row because emerging in the door or the wall changes the terrain.
        ASSERT_TRUE(make_level_from_picture({"#####", "#.+.#", "#####"}));
        // Confirms that the plus sign in the picture became a closed door where the first row puts
        // the player; without it a failure there would be hard to read.
        ASSERT_EQ(cave_feat[1][2], feat.closed_door);
        *player = player_record{};
        player->pos_y = static_cast<int16_t>(c.y);
        player->pos_x = static_cast<int16_t>(c.x);
        // Well above the largest possible damage of 60, so the character survives and the loss can
        // be measured.
        player->hp_max = player->hp_now = 500;
        // The state must be running for the call with 0 to be an ending.
        player->counter_decorporeal = 1;
        new_messages();
        EXPECT_TRUE(change_decorporeal(0));
        EXPECT_EQ(new_messages(), c.messages);
        EXPECT_EQ(cave_feat[c.y][c.x], c.feature_after);
        const int taken = 500 - player->hp_now;
        EXPECT_LE(taken, c.most_damage);
        // For the floor row both bounds are zero, so the two checks together demand that no damage
        // is taken.
        EXPECT_GE(taken, c.most_damage / 6);
        EXPECT_FALSE(player->dead);
        // Both leftovers are passable: a second call does not hurt again.
        EXPECT_FALSE(change_decorporeal(0));
        // Compares with the loss already measured, so the check holds whatever the dice gave the
        // first time.
        EXPECT_EQ(500 - player->hp_now, taken);
    }
}

TEST_F(TimedStateTest, DecorporealWallKillsWithItsCause) {
    ASSERT_TRUE(make_level_from_picture({"###", "#.#", "###"}));
    player->pos_y = 0;
    player->pos_x = 1;
    // Ten dice take at least 10 hit points, so with 5 the death is certain whatever is rolled.
    player->hp_max = player->hp_now = 5;
    player->counter_decorporeal = 1;
    EXPECT_TRUE(change_decorporeal(0));
    EXPECT_TRUE(player->dead);
    EXPECT_STREQ(player->death_cause, "becoming one with a wall");
}

// ---------------------------------------------------------------------------
// Berserk and necromantic rage

TEST_F(TimedStateTest, BerserkCountedDownAnnouncesItsThreePhases) {
    // Healing 30 from 40 makes 70: hit points stop at 50 and the other 20 become hp_excess.
    player->hp_max = 50;
    player->hp_now = 40;
    player->counter_afraid = 5;
    // 53 starts within the rage, which brings the healing, the end of fear and the start message.
    // Lower starting values skip that phase.
    EXPECT_TRUE(change_berserk(53));
    EXPECT_EQ(player->counter_afraid, 0);
    EXPECT_EQ(player->hp_now, 50);
    EXPECT_EQ(player->hp_excess, 20);
    EXPECT_EQ(last_message_type(), msg_berserk);
    // Counts the calls that return true while the counter runs down one by one.
    int changes = 0;
    while (player->counter_berserk > 0) changes += change_berserk(player->counter_berserk - 1);
    // Of the 53 calls, two count as changes: entering the weakness that follows the rage, and the
    // end at zero.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(new_messages(), (strings{"You feel much better.", "Berserkergang!",
                                       "Your battle-rage passes, and you stagger with weakness.",
                                       "Your berserker fit comes to an end."}));
    EXPECT_EQ(last_message_type(), msg_recover);
}

TEST_F(TimedStateTest, BerserkJumpingBetweenPhasesUpdatesTheBonusesSilently) {
    // Set directly, so the character starts in the weakened phase without having printed anything.
    player->counter_berserk = 40;
    // The jump into the rage returns false and prints nothing, yet the bonuses and hit points
    // depend on the phase and must be recalculated. A caller that looks at the result alone would
    // miss this.
    EXPECT_FALSE(change_berserk(60));
    EXPECT_EQ(player->counter_berserk, 60);
    EXPECT_EQ(player->pending_update, pending_update.bonuses | pending_update.hitpoints);
    EXPECT_EQ(update_passes, 1);
    EXPECT_EQ(status_items, std::vector<int>{16});
    EXPECT_EQ(new_messages(), strings{});

    clear_pending();
    forget_requests();
    // 60 to 58 stays in one phase, so not even a silent update is requested.
    EXPECT_FALSE(change_berserk(58));  // within the rage
    EXPECT_EQ(player->pending_update, 0u);
    EXPECT_EQ(update_passes, 0);
}

TEST_F(TimedStateTest, BerserkValuesAreClamped) {
    player->counter_berserk = 60;
    // Ends straight from the rage: the weakness is skipped and its message is not printed.
    EXPECT_TRUE(change_berserk(-3));
    EXPECT_EQ(player->counter_berserk, 0);
    EXPECT_EQ(new_messages(), strings{"Your berserker fit comes to an end."});
    // 40000 does not fit in the 16-bit counter, so the value has to be cut to 15000 before it is
    // stored.
    EXPECT_TRUE(change_berserk(40000));
    EXPECT_EQ(player->counter_berserk, 15000);
}

TEST_F(TimedStateTest, NecromanticRageHasItsOwnPhasesAndLimit) {
    // 35 lies in the rage, which covers values above 30; 30 and below, down to 1, is the
    // exhaustion.
    EXPECT_TRUE(change_necro_rage(35));
    EXPECT_EQ(last_message_type(), msg_necro_rage);
    // Leaves the messages alone: "Power!" is still uncollected and is expected in the list at the
    // end.
    forget_requests();
    clear_pending();
    // Jumping from 35 to 20 passes 30 without stopping on it, so the phase changes with a bonus
    // update but without the exhaustion message.
    EXPECT_FALSE(change_necro_rage(20));  // rage to exhaustion not through 30
    EXPECT_EQ(player->pending_update, pending_update.bonuses);
    EXPECT_EQ(status_items, std::vector<int>{11});
    EXPECT_EQ(update_passes, 1);
    EXPECT_FALSE(change_necro_rage(40));  // back into the rage: no second "Power!"
    EXPECT_FALSE(change_necro_rage(31));
    // Landing on 30 exactly is what announces the exhaustion, as happens when the counter is run
    // down turn by turn.
    EXPECT_TRUE(change_necro_rage(30));
    EXPECT_TRUE(change_necro_rage(0));
    // Six calls give three messages; the two jumps between phases and the step from 40 to 31 add
    // nothing.
    EXPECT_EQ(new_messages(), (strings{"Power!", "Your necromantic rage passes; you feel utterly exhausted.",
                                       "You feel normal again."}));
    EXPECT_TRUE(change_necro_rage(20000));
    // This rage is cut at 10000, a lower limit than the 15000 of berserk.
    EXPECT_EQ(player->counter_necro_rage, 10000);
}

// ---------------------------------------------------------------------------
// Stun and cuts

struct grade_case {
    // Written straight into the counter, so a row can begin in any grade without passing through
    // the lower ones.
    int16_t from;
    int value;
    int16_t stored;
    bool result;
    const char* message;  // null: none
    // The pauses the call asks for, in order; an empty list means that none is expected.
    std::vector<int> delays;
};

TEST_F(TimedStateTest, StunAnnouncesRisingGradesWithTheirDelays) {
    // A jump over several grades announces just the one reached: 0 to 60 prints the heavy stun and
    // asks for its delay of 50. 20 to 40 stays within one grade and is silent. 150 to 300 keeps
    // 150, while a fresh 20000 is stored as the limit of 10000.
    const grade_case cases[] = {
        {0, 30, 30, true, "You have been stunned.", {}},
        {0, 60, 60, true, "You have been heavily stunned.", {50}},
        {30, 60, 60, true, "You have been heavily stunned.", {50}},
        {0, 100, 100, true, "You have been knocked out!", {200}},
        {150, 300, 150, false, nullptr, {}},  // a knockout is not lengthened
        {20, 40, 40, false, nullptr, {}},
        {0, 0, 0, false, nullptr, {}},
        {20, 0, 0, true, "You are no longer stunned.", {}},
        {0, 20000, 10000, true, "You have been knocked out!", {200}},
    };
    for (const grade_case& c : cases) {
        SCOPED_TRACE(c.value);
        player->counter_stun = c.from;
        // Clears the recorded delays, which would otherwise build up from row to row.
        forget_requests();
        EXPECT_EQ(change_stun(c.value), c.result);
        EXPECT_EQ(player->counter_stun, c.stored);
        EXPECT_EQ(new_messages(), c.message ? strings{c.message} : strings{});
        EXPECT_EQ(delays(), c.delays);
    }
}

TEST_F(TimedStateTest, StunFallingToALighterGradeUpdatesSilently) {
    // 150 is a knockout and 60 a heavy stun. The fall is stored and updates the bonuses and the
    // display, but it prints nothing and returns false.
    player->counter_stun = 150;
    EXPECT_FALSE(change_stun(60));
    EXPECT_EQ(player->counter_stun, 60);
    EXPECT_EQ(player->pending_update, pending_update.bonuses);
    EXPECT_EQ(player->pending_redraw, pending_redraw.conditions);
    EXPECT_EQ(update_passes, 1);
    EXPECT_EQ(new_messages(), strings{});
}

TEST_F(TimedStateTest, CutsAnnounceEachGradeAtItsEdge) {
    struct edge {
        int last;  // the highest value of the lower grade
        const char* lower;
        const char* upper;
        // Zero stands for no delay and is turned into an empty list in the check below.
        int upper_delay;
    };
    const edge edges[] = {
        {10, "You have been given a graze.", "You have been given a light cut.", 0},
        {25, "You have been given a light cut.", "You have been given a bad cut.", 0},
        {50, "You have been given a bad cut.", "You have been given a nasty cut.", 0},
        {100, "You have been given a nasty cut.", "You have been given a severe cut.", 25},
        {200, "You have been given a severe cut.", "You have been given a deep gash.", 50},
        {1000, "You have been given a deep gash.", "You have been given a mortal wound!", 200},
    };
    for (const edge& e : edges) {
        SCOPED_TRACE(e.last);
        player->counter_cut = 0;
        // Tests both sides of the edge: 10 is still a graze and 11 is already a light cut, each
        // announced with its own text and each reported as a change.
        EXPECT_TRUE(change_cuts(e.last));
        // Keeps the messages but drops recorded delays, so that delays() below holds just what the
        // step across the edge asked for.
        forget_requests();
        EXPECT_TRUE(change_cuts(e.last + 1));
        EXPECT_EQ(new_messages(), (strings{e.lower, e.upper}));
        EXPECT_EQ(delays(), e.upper_delay ? std::vector<int>{e.upper_delay} : std::vector<int>{});
        EXPECT_EQ(last_message_type(), msg_cut);
    }
}

TEST_F(TimedStateTest, CutsHealingAcrossGradesRedrawsAndEndsWithAMessage) {
    player->counter_cut = 300;
    // Healing from 300 to 30 crosses grades silently but returns true, where stun falling to a
    // lighter grade returns false.
    EXPECT_TRUE(change_cuts(30));
    EXPECT_EQ(new_messages(), strings{});
    EXPECT_EQ(player->pending_redraw, pending_redraw.conditions);
    // 30 and 27 both lie in the bad cut range, 26 to 50, so nothing changes but the number.
    EXPECT_FALSE(change_cuts(27));
    EXPECT_TRUE(change_cuts(0));
    EXPECT_EQ(new_messages(), strings{"You are no longer bleeding."});
    EXPECT_EQ(last_message_type(), msg_recover);
}

// ---------------------------------------------------------------------------
// Hunger and luck

class FoodTest : public TimedStateTest {
protected:
    void SetUp() override {
        TimedStateTest::SetUp();
        // The edges between the grades, from highest to lowest. With them 12000 is full, 5000 is
        // normal, 1500 is hungry, 700 is weak and 400 is faint.
        player->food_levels = {15000, 10000, 2000, 1000, 500, 100};
        // With the general option off, a rest that stops in these tests was stopped by the hunger
        // rule itself.
        set_option(option_id::disturb_state, false);
    }
};

TEST_F(FoodTest, RisingAnnouncesOnlyTheGradeReached) {
    player->nourishment = 700;  // weak
    // Climbs from weak past hungry and normal; those grades get no message of their own.
    EXPECT_TRUE(change_food(12000));
    EXPECT_EQ(new_messages(), strings{"You are full!"});
    EXPECT_EQ(player->pending_redraw, pending_redraw.hunger);
    EXPECT_EQ(player->pending_update, pending_update.bonuses);
    EXPECT_TRUE(sounds().empty());
    // 12000 and 11000 are both full, so this is no change.
    EXPECT_FALSE(change_food(11000));
}

TEST_F(FoodTest, FallingPlaysTheNoticeSoundAndOnlyHungerStopsARest) {
    struct row {
        int32_t from;
        int value;
        const char* message;
        bool stops_rest;
    };
    // The first and last rows fall into a hunger grade and end the rest. The second falls too, but
    // only from full to normal, and the third rises, so both leave the rest running.
    const row rows[] = {
        {3000, 1500, "You are getting hungry.", true},
        {12000, 5000, "You are no longer full.", false},
        {3000, 12000, "You are full!", false},
        {600, 400, "You are getting faint from hunger!", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.message);
        player->nourishment = r.from;
        player->rest_turns = 100;
        forget_requests();
        EXPECT_TRUE(change_food(r.value));
        EXPECT_EQ(new_messages(), strings{r.message});
        EXPECT_EQ(player->rest_turns, r.stops_rest ? 0 : 100);
        // The sound follows the direction and not the grade, so leaving the full grade downwards
        // plays it as well.
        EXPECT_EQ(sounds(), r.value < r.from ? std::vector<int>{msg_notice} : std::vector<int>{});
    }
}

TEST_F(FoodTest, NourishmentIsClamped) {
    // The results are not looked at here; the two calls check the lower bound of 0 and the upper
    // bound of 50000.
    player->nourishment = 5000;
    change_food(-20);
    EXPECT_EQ(player->nourishment, 0);
    change_food(60000);
    EXPECT_EQ(player->nourishment, 50000);
}

TEST_F(TimedStateTest, LuckAnnouncesFallsAndTheReturnToNormal) {
    struct row {
        int16_t from;
        int value;
        const char* text;
        bool result;
        strings messages;
        int16_t stored;
    };
    // 100 is normal luck. A fall prints the unlucky text or the one given, and reaching 100 prints
    // the relief. A rise that stops short, 50 to 60, is silent but still returns true. -10 is
    // stored as 0.
    const row rows[] = {
        {50, 50, nullptr, false, {}, 50},
        {80, 70, nullptr, true, {"You feel strangely unlucky..."}, 70},
        {80, 70, "Bad omen.", true, {"Bad omen."}, 70},
        {99, 100, nullptr, true, {"You feel less unlucky..."}, 100},
        {50, 60, nullptr, true, {}, 60},
        {50, -10, nullptr, true, {"You feel strangely unlucky..."}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        player->luck = r.from;
        forget_requests();
        EXPECT_EQ(change_bad_luck(r.value, r.text), r.result);
        EXPECT_EQ(new_messages(), r.messages);
        EXPECT_EQ(player->luck, r.stored);
        // The status item is refreshed for any change of the value, including the silent rise, and
        // not when the value stays the same.
        EXPECT_EQ(status_items, r.result ? std::vector<int>{7} : std::vector<int>{});
    }
}

TEST_F(TimedStateTest, CastLevelsLapseWithTheirTurns) {
    // The first argument is the level, the second the number of turns it lasts.
    set_poison_cloud_level(5, 3);
    EXPECT_EQ(player->poison_cloud_level, 5);
    EXPECT_EQ(player->poison_cloud_turns, 3);
    set_poison_cloud_level(20000, 2);
    EXPECT_EQ(player->poison_cloud_level, 10000);
    // With no turns left the level is dropped as well, although 6 was asked for.
    set_poison_cloud_level(6, 0);
    EXPECT_EQ(player->poison_cloud_level, 0);
    // Negative turns count as zero and take the level with them.
    set_chaos_cast_level(4, -7);
    EXPECT_EQ(player->chaos_cast_turns, 0);
    EXPECT_EQ(player->chaos_cast_level, 0);
    // The reverse does not hold: a negative level becomes 0 but the 9 turns are kept.
    set_chaos_cast_level(-4, 9);
    EXPECT_EQ(player->chaos_cast_level, 0);
    EXPECT_EQ(player->chaos_cast_turns, 9);
    EXPECT_EQ(new_messages(), strings{});
}

}  // namespace
