// The in-view and directional wrappers, item challenges, genocide and probing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/input.h"
#include "magic/banishment.h"
#include "magic/directional_spells.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "platform/headless.h"
#include "projection_fixture.h"

namespace {

using namespace monster_test_flags;

// One recorded launcher call. The defaulted comparison lets a whole vector of calls be checked at
// once, so a missing pass, an extra pass or a changed order fails a table row just as a wrong
// number does.
struct shot {
    int kind, direction, damage, range;
    uint32_t flags, filter;
    bool operator==(const shot&) const = default;
};
std::vector<shot> shots;

// Stands in for the in-view launcher. It checks that the wrapper centres the effect on the player,
// and stores zero for direction, range and flags, which this launcher is not given.
bool record_in_view(int y, int x, int damage, int kind) {
    EXPECT_EQ(y, player->pos_y);
    EXPECT_EQ(x, player->pos_x);
    // The filter has to be copied here, before the next statement clears it; it is the only
    // evidence of which races the wrapper aimed at.
    shots.push_back({kind, 0, damage, 0, 0, player->projection_race_filter});
    player->projection_race_filter = 0;  // as the real launcher leaves it
    return kind == projection_kind.scare;  // only a scare is "noticed"
}
// Stands in for the directional launcher. Since it clears the filter after each call, a wrapper
// that makes two passes must set the filter again for the second, or the recorded value would be
// 0.
bool record_directional(int kind, int direction, int damage, int range, uint32_t flags) {
    shots.push_back({kind, direction, damage, range, flags, player->projection_race_filter});
    player->projection_race_filter = 0;
    return false;
}

class monster_spells : public projection_test {
protected:
    void SetUp() override {
        projection_test::SetUp();
        shots.clear();
    }
    // The launchers are global hooks that outlive a test. Unless the real ones are put back, a
    // later test that casts for real would only add to the record and touch no monster.
    void TearDown() override {
        in_view_launcher = affect_visible_monsters;
        directional_launcher = player_bolt_or_beam_by_flag;
        projection_test::TearDown();
    }
    static const dungeon_monster& mon(int i) { return *monster_at_slot(i); }
    // Counts the occupied slots. The walk starts at 1, so slot 0 is never counted, and slots
    // emptied by a removal are skipped because they give a null pointer.
    static int live_monsters() {
        int n = 0;
        for (int i = 1; i < monster_list_size; i++) n += monster_at_slot(i) != nullptr;
        return n;
    }
};

// Written out as numbers instead of being taken from the code under test, so a changed bit there
// shows up as a failed row. The bits do not overlap: HIDDEN | STOP is 0x240000.
constexpr uint32_t HIDDEN = 0x40000, STOP = 0x200000, MONS = 0x2000, BEAM = 0x1, GRIDS = 0x800, NO_PATH = 0x100000;

TEST_F(monster_spells, InViewWrappersTable) {
    in_view_launcher = record_in_view;
    struct row {
        const char* name;
        bool (*cast)();
        std::vector<shot> want;
    };
    // Power 45 (divisible by 3); the filter 0x0f00 stands for one the caller stored.
    static constexpr int P = 45;
    // Rows that want 0x0f00 prove that the wrapper leaves a stored filter alone; the others prove
    // that it writes its own. Haste takes no power and sends a fixed 30. Holy word makes two
    // passes in a set order: kind 66 at 45 through filter 0x30, then kind 78 at 45 / 3 + 60 = 75
    // through filter 0x40.
    const row rows[] = {
        {"haste", [] { return haste_monsters_in_view(); }, {{89, 0, 30, 0, 0, 0x0f00}}},
        {"slow", [] { return slow_monsters_in_view(P); }, {{80, 0, P, 0, 0, 0x0f00}}},
        {"sleep", [] { return sleep_monsters_in_view(P); }, {{82, 0, P, 0, 0, 0x0f00}}},
        {"scare demons", [] { return scare_demons_in_view(P); }, {{78, 0, P, 0, 0, 0x10}}},
        {"scare", [] { return scare_monsters_in_view(P); }, {{78, 0, P, 0, 0, 0x0f00}}},
        {"confuse", [] { return confuse_monsters_in_view(P); }, {{81, 0, P, 0, 0, 0x0f00}}},
        {"banish flagged", [] { return banish_flagged_in_view(0x0c, P); }, {{93, 0, P, 0, 0, 0x0c}}},
        {"turn evil", [] { return turn_evil_in_view(P); }, {{79, 0, P, 0, 0, 0x70}}},
        {"dispel undead", [] { return dispel_undead_in_view(P); }, {{66, 0, P, 0, 0, 0x20}}},
        {"dispel evil", [] { return dispel_evil_in_view(P); }, {{66, 0, P, 0, 0, 0x40}}},
        {"dispel all", [] { return dispel_monsters_in_view(P); }, {{66, 0, P, 0, 0, 0x0f00}}},
        {"dispel animals", [] { return dispel_animals_in_view(P); }, {{66, 0, P, 0, 0, 0x80}}},
        {"snuff", [] { return snuff_life_in_view(P); }, {{67, 0, P, 0, 0, 0x0f00}}},
        {"light", [] { return light_damage_in_view(P); }, {{20, 0, P, 0, 0, 0x0f00}}},
        {"madden", [] { return madden_monsters_in_view(P); }, {{69, 0, P, 0, 0, 0x0f00}}},
        {"holy word", [] { return holy_word_in_view(P); }, {{66, 0, P, 0, 0, 0x30}, {78, 0, P / 3 + 60, 0, 0, 0x40}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        shots.clear();
        // Stored anew for each row because the recorder zeroes it on every call; otherwise the
        // rows after the first could not show that a stored filter is kept.
        player->projection_race_filter = 0x0f00;
        const bool noticed = r.cast();
        EXPECT_EQ(shots, r.want);
        // The result is the launcher's: true exactly when a scare pass ran.
        bool scared = false;
        for (const shot& s : r.want) scared |= s.kind == 78;
        // Holy word is the telling row: its first pass reports false and its second true, so a
        // wrapper that returned the first result alone would fail here.
        EXPECT_EQ(noticed, scared);
    }
}

TEST_F(monster_spells, DirectionalWrappersTable) {
    directional_launcher = record_directional;
    struct row {
        const char* name;
        bool (*cast)();
        std::vector<shot> want;
    };
    static constexpr int P = 33;
    // Haste, clone and the two teleports take no power and send fixed values of 30, 0, 100 and 0.
    // Holy word again makes two passes, but here both carry the full power, unlike the in-view
    // form. The last two rows expect an empty record: directions 0 and 10 must be turned away
    // before anything is launched.
    const row rows[] = {
        {"drain life", [] { return drain_life_bolt(3, P); }, {{56, 3, P, 20, HIDDEN, 0}}},
        {"heal", [] { return heal_monster_bolt(3, P); }, {{88, 3, P, 20, HIDDEN | STOP, 0}}},
        {"haste", [] { return haste_monster_bolt(3); }, {{89, 3, 30, 20, HIDDEN | STOP, 0}}},
        {"slow", [] { return slow_monster_bolt(3, P); }, {{80, 3, P, 20, HIDDEN | STOP, 0}}},
        {"sleep", [] { return sleep_monster_bolt(3, P); }, {{82, 3, P, 20, HIDDEN | STOP, 0}}},
        {"confuse", [] { return confuse_monster_bolt(3, P); }, {{81, 3, P, 20, HIDDEN | STOP, 0}}},
        {"polymorph", [] { return poly_monster_bolt(3, P); }, {{87, 3, P, 20, HIDDEN | STOP, 0}}},
        {"clone", [] { return clone_monster_bolt(3); }, {{86, 3, 0, 20, HIDDEN | STOP, 0}}},
        {"scare", [] { return scare_monster_bolt(3, P); }, {{78, 3, P, 20, HIDDEN | STOP, 0}}},
        {"curse", [] { return curse_monster_bolt(3, P); }, {{64, 3, P, 20, HIDDEN | NO_PATH | STOP, 0}}},
        {"teleport", [] { return teleport_monster_bolt(3); }, {{93, 3, 100, 20, HIDDEN | STOP | MONS, 0}}},
        {"teleport to", [] { return teleport_monster_to_player_bolt(3); }, {{92, 3, 0, 20, HIDDEN | STOP | MONS, 0}}},
        {"smite evil", [] { return smite_evil_bolt(3, P); }, {{65, 3, P, 20, STOP, 0x40}}},
        {"holy word", [] { return holy_word_bolt(5, P); },
         {{66, 5, P, 20, STOP | MONS, 0x30}, {78, 5, P, 20, STOP | MONS, 0x40}}},
        {"dispel", [] { return dispel_monster_bolt(3, P); }, {{66, 3, P, 20, STOP | MONS, 0}}},
        {"direction 0", [] { return dispel_monster_bolt(0, P); }, {}},
        {"direction 10", [] { return slow_monster_bolt(10, P); }, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        shots.clear();
        // False for every row: the recorder reports nothing noticed, and a refused direction must
        // give false as well.
        EXPECT_FALSE(r.cast());
        EXPECT_EQ(shots, r.want);
    }
    // The light line rolls 4d5 on each call: 4..20, and not always the same.
    bool differed = false;
    // A value no roll can give, as the least is 4, so it marks that no damage has been kept yet.
    int first = -1;
    // Forty rolls make a chance run of equal totals negligible: even the likeliest total, 12,
    // comes from only 85 of the 625 ways the four dice can fall.
    for (int i = 0; i < 40; i++) {
        shots.clear();
        light_line(8);
        // Fatal on purpose, since the checks below read the first element and an empty record has
        // none.
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].kind, 20);
        EXPECT_EQ(shots[0].flags, BEAM | GRIDS);
        EXPECT_GE(shots[0].damage, 4);
        EXPECT_LE(shots[0].damage, 20);
        if (first < 0) first = shots[0].damage;
        differed |= shots[0].damage != first;
    }
    EXPECT_TRUE(differed);
}

// Real stages from here on.
TEST_F(monster_spells, StoredFilterHoldsForEveryMonsterOfTheCall) {
    race(1, "kobold", 'k', 0);
    race(2, "imp", 'u', 0).kind_flags = DEMON;
    finish_races();
    picture(open_room(5, 9));
    const int plain = sturdy(1, 3, 3);
    const int demon_a = sturdy(2, 3, 7);
    const int demon_b = sturdy(2, 2, 8);
    // Set once for a single cast. Both demons must be caught by it and the kobold left out, and
    // afterwards it must be 0, so that the next spell is not limited to demons by accident.
    player->projection_race_filter = DEMON;
    scare_monsters_in_view(5000);
    EXPECT_EQ(mon(plain).fear, 0);
    EXPECT_GT(mon(demon_a).fear, 0);
    EXPECT_GT(mon(demon_b).fear, 0);
    EXPECT_EQ(player->projection_race_filter, 0u);
}

TEST_F(monster_spells, HolyWordScaresEvilLivingMonstersAndHurtsNone) {
    race(1, "brigand", 'p', 0).kind_flags = EVIL;
    finish_races();
    picture(open_room(5, 9));
    const int a = sturdy(1, 3, 3, 100), b = sturdy(1, 1, 9, 100), c = sturdy(1, 5, 2, 100);
    // The power is chosen to expose a leak between the passes. The brigands are evil and nothing
    // else, so the damage pass should skip them; were it to reach them, 3000 would far exceed
    // their 100 hit points. The scare pass then runs at 3000 / 3 + 60 = 1060.
    EXPECT_TRUE(holy_word_in_view(3000));
    for (int i : {a, b, c}) {
        EXPECT_EQ(mon(i).hit_points, 100);
        EXPECT_GT(mon(i).fear, 0);
    }
    EXPECT_FALSE(said("shudders"));
}

TEST_F(monster_spells, ItemChallengeReachesDistance39OfTheRaceOnly) {
    race(1, "orc", 'o', 0).kind_flags = monster_flag(monster_kind_flag_names, "ORC");
    race(2, "kobold", 'k', 0);
    finish_races();
    // A corridor one grid high with the player in column 1, so a monster's distance is its column
    // less 1.
    picture({std::string(60, '#'), "#@" + std::string(57, '.') + "#", std::string(60, '#')});
    // Columns 40 and 41 lie at distances 39 and 40, one on each side of the limit. The kobold is
    // much nearer, at distance 4, so only its race can be what keeps it asleep.
    const int at39 = sturdy(1, 1, 40), at40 = sturdy(1, 1, 41), awake = sturdy(1, 1, 10), other = sturdy(2, 1, 5);
    monster_at_slot(at39)->sleep = 50;
    monster_at_slot(at40)->sleep = 50;
    monster_at_slot(other)->sleep = 50;
    monster_at_slot(awake)->haste = 196;
    ASSERT_EQ(mon(at39).distance, 39);
    // Cleared so that the health bit checked below can only have been set by the challenge.
    player->pending_redraw = 0;
    item_challenges_monsters(monster_flag(monster_kind_flag_names, "ORC"), "Broad Axe", "orcs and ogres");
    EXPECT_EQ(mon(at39).sleep, 0);
    EXPECT_EQ(mon(at40).sleep, 50);
    EXPECT_EQ(mon(awake).haste, 200);
    EXPECT_EQ(mon(other).sleep, 50);
    EXPECT_TRUE(player->pending_redraw & pending_redraw.health);
    EXPECT_STREQ(logged_message_text(0), "Your Broad Axe challenges nearby orcs and ogres ... you hear stirring!");

    // No dragon is on the level, so the other ending is used. The percent signs in the name must
    // come out unchanged, which fails if the item name is ever used as a format string.
    item_challenges_monsters(DRAGON, "100% %s blade", "dragons");
    EXPECT_STREQ(logged_message_text(0), "Your 100% %s blade challenges nearby dragons ... you hear no response.");
}

TEST_F(monster_spells, GenocideSparesUniquesAndTheQuestRace) {
    race(1, "orc soldier", 'o', 0);
    race(2, "orc captain", 'o', 0, UNIQUE);
    race(3, "orc guard", 'o', 0);
    race(4, "kobold", 'k', 0);
    finish_races();
    // The quest guards its race only together with the depth, so the quest level is made equal to
    // the player's level below.
    quests[1].race = 3;
    quests[1].level = 5;
    player->dungeon_level = 5;
    picture(open_room(5, 15));
    // The two soldiers stand in opposite corners of the room, since removal by symbol is not
    // bounded by distance. The captain and the guard share their symbol and so test the
    // exemptions; the kobold tests the symbol itself.
    const int a = sturdy(1, 1, 1), b = sturdy(1, 5, 15), u = sturdy(2, 2, 2), q = sturdy(3, 3, 3), k = sturdy(4, 4, 4);
    player->hp_now = 500;

    // A symbol given by the caller costs nothing.
    EXPECT_TRUE(banish_symbol('o'));
    EXPECT_FALSE(monster_at_slot(a));
    EXPECT_FALSE(monster_at_slot(b));
    EXPECT_TRUE(monster_at_slot(u));
    EXPECT_TRUE(monster_at_slot(q));
    EXPECT_TRUE(monster_at_slot(k));
    EXPECT_EQ(player->hp_now, 500);
    expect_sound_list();

    // Typed: 1d4 for each of the two removed.
    sturdy(1, 1, 1);
    sturdy(1, 1, 2);
    // With 0 as the argument the symbol is read from the keyboard, so the answer has to be queued
    // before the call.
    ASSERT_TRUE(headless_load_keys("o", nullptr));
    EXPECT_TRUE(banish_symbol(0));
    EXPECT_GE(player->hp_now, 500 - 8);
    // The bounds also show that spared monsters are not charged for: two removals cost 2 to 8,
    // while charging for the captain and the guard too could reach 16.
    EXPECT_LE(player->hp_now, 500 - 2);
    EXPECT_EQ(live_monsters(), 3);

    // Escape: nothing at all.
    sturdy(4, 5, 5);
    const int hp = player->hp_now;
    ASSERT_TRUE(headless_load_keys("\\e", nullptr));
    // Giving up at the prompt is what returns false. The call with 'Q' further down returns true
    // although nothing is removed, so the result does not tell whether a monster went.
    EXPECT_FALSE(banish_symbol(0));
    EXPECT_EQ(live_monsters(), 4);
    EXPECT_EQ(player->hp_now, hp);

    // A symbol no race uses removes nothing.
    EXPECT_TRUE(banish_symbol('Q'));
    EXPECT_EQ(live_monsters(), 4);
}

TEST_F(monster_spells, GenocideInTheTownSparesNoQuestRace) {
    race(1, "townsperson", 't', 0);
    finish_races();
    quests[1].race = 1;
    // The quest level now equals the town's level 0, so comparing the two levels alone would
    // wrongly spare the townsperson.
    quests[1].level = 0;
    player->dungeon_level = 0;
    picture(open_room(3, 5));
    sturdy(1, 1, 1);
    EXPECT_TRUE(banish_symbol('t'));
    EXPECT_EQ(live_monsters(), 0);
}

TEST_F(monster_spells, MassGenocideReachesDistance20) {
    plain_races();
    picture({std::string(30, '#'), "#@" + std::string(27, '.') + "#", std::string(30, '#')});
    player->hp_now = 500;
    // The player is in column 1, so these two stand at distances 20 and 21, on either side of the
    // reach.
    const int near = sturdy(1, 1, 21), far = sturdy(2, 1, 22);
    EXPECT_TRUE(banish_nearby_monsters(player->pos_y, player->pos_x));
    EXPECT_FALSE(monster_at_slot(near));
    EXPECT_TRUE(monster_at_slot(far));
    EXPECT_GE(player->hp_now, 497);
    EXPECT_LE(player->hp_now, 499);
    // Centred elsewhere: free, and nothing left within reach gives false.
    const int hp = player->hp_now;
    // Column 25 is 3 grids from the survivor at column 22, so it is now within reach. The centre
    // is not the player's grid, and the hit points must stay as they were.
    EXPECT_TRUE(banish_nearby_monsters(1, 25));
    EXPECT_FALSE(monster_at_slot(far));
    EXPECT_EQ(player->hp_now, hp);
    EXPECT_FALSE(banish_nearby_monsters(1, 25));
}

TEST_F(monster_spells, ProbingTexts) {
    race(1, "cave orc", 'o', 0).mana = 0;
    race(2, "dark wizard", 'p', 0).mana = 20;
    race(3, "Grip, the Hound", 'C', 0, UNIQUE);
    finish_races();
    races[2].kind_flags = EVIL;
    races[3].kind_flags = ANIMAL;
    picture(open_room(5, 9));
    const int orc = sturdy(1, 3, 3, 12), wizard = sturdy(2, 3, 7, 40), hound = sturdy(3, 1, 5, 25);
    // Set below the race's 20 so that the text shows whether the monster's own mana or the race's
    // is reported. The orc's race has none, and its line must leave mana out.
    monster_at_slot(wizard)->mana = 9;
    (void)orc;
    (void)hound;

    // Hallucination must stop the probe altogether, without even the opening message.
    player->counter_hallucinating = 5;
    EXPECT_FALSE(probe_visible_monsters());
    EXPECT_EQ(logged_message_count(), 0);
    player->counter_hallucinating = 0;

    EXPECT_TRUE(probe_visible_monsters());
    EXPECT_TRUE(said("Probing..."));
    EXPECT_TRUE(said("The cave orc has 12 hit points."));
    EXPECT_TRUE(said("The dark wizard has 40 hit points and 9 mana."));
    EXPECT_TRUE(said("You now know more about dark wizards."));
    EXPECT_TRUE(said("You now know more about Grip, the Hound."));
    EXPECT_TRUE(monster_memory_list[2].known_kind_flags & EVIL);

    // A fresh log, because the first probe's lines would still be found. The races are already
    // known by now, so the second probe reports hit points but no new knowledge.
    set_up_message_log();
    EXPECT_TRUE(probe_visible_monsters());
    EXPECT_FALSE(said("know more"));

    // Sensed but not fully seen: probed, yet nothing learned.
    set_up_message_log();
    // The memory is wiped and the race given a flag so that there is something to learn; without
    // that, the missing message would prove nothing.
    monster_memory_list[1] = monster_memory{};
    races[1].kind_flags = monster_flag(monster_kind_flag_names, "ORC");
    for (int i : {wizard, hound}) monster_at_slot(i)->visibility = 0;
    monster_at_slot(orc)->visibility = 1;
    EXPECT_TRUE(probe_visible_monsters());
    EXPECT_FALSE(said("know more"));
    monster_at_slot(orc)->visibility = 0;
    // With no monster visible at all, the probe reports failure.
    EXPECT_FALSE(probe_visible_monsters());
}

}  // namespace
