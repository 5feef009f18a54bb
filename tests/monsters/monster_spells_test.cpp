// Monster spells: the choice, what a monster believes of the player's
// defences, the casting frame, the launchers' geometry, the marks and the
// whole catalogue cast at three spell powers.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/terrain.h"
#include "game/player_turn.h"
#include "state/play_state.h"
#include "magic/projection_fixture.h"
#include "monsters/learned_defences.h"
#include "monsters/monster_spells.h"
#include "monsters/monster_turn.h"
#include "monsters/spell_catalogue.h"
#include "player/timed_states.h"
#include "world/grids.h"

using namespace monster_test_flags;

namespace {

// Drives the monster spell code with a real caster and player on a small map and checks numbers,
// messages and monster memory afterwards. Each test builds on one fixture: it edits the caster's
// race, puts the caster in a lit room, changes monster or player state, then chooses or casts and
// reads the globals. That order matters, because the room helper copies the race's mana into the
// monster. Tables of cases rebuild the world or restore the player between entries. The race
// stores its spells in four 32-bit words, so a spell's bit is its offset from the first spell
// modulo 32, and the caller must put it in the right word.
constexpr uint32_t bit_of(int spell) { return uint32_t{1} << ((spell - MONSTER_SPELL_FIRST) % 32); }
// Looks a spell up by its catalogue name, so the tables need no raw numbers. PickFromFlags ties
// three names to fixed numbers.
#define S(n) monster_spell_number(n)

// Lambdas in the case tables reach the fixture through a MonsterSpellTest reference. C++ does not
// let a derived test class use protected instance members through a base reference, so what those
// lambdas call has to be public.
class MonsterSpellTest : public projection_test {
public:
    // A sturdy monster of the race on the grid (for the case tables).
    int obstacle(int race_index, int y, int x) { return sturdy(race_index, y, x); }

protected:
    // Index into both the race table and monster_memory_list. Races 2, 3 and 4 serve as
    // bystanders, sleepers and summoned company.
    static constexpr int CASTER = 1;

    // The base set-up runs first and the lines after it write over its state. Tests then edit the
    // race further before they place a monster.
    void SetUp() override {
        projection_test::SetUp();
        race(CASTER, "sorcerer", 'p', 20);
        race(2, "kobold", 'k', 0);
        race(3, "giant rat", 'r', 0);
        races[CASTER].mana = 50;
        races[CASTER].spell_power = 20;
        // Hook and field hold the same 10, so the player's power reads the same whichever of the
        // two is consulted.
        character_power_hook = [] { return 10; };
        player->power = 10;
        // The archer test runs 1000 monster turns without refilling hit points, so the pool must
        // outlast many hits in a row.
        player->hp_max = player->hp_now = 30000;
        player->mana_max = player->mana_now = 20;
        // The scream test asserts at least 10000 here; noise left from an earlier case would let
        // it pass for the wrong reason.
        pending_noise = 0;
    }
    void TearDown() override {
        projection_test::TearDown();
    }

    monster_kind& caster_race() { return races[CASTER]; }
    // A clean slate for the next case of a table.
    void fresh() {
        // Runs the pair by hand inside a running test; the framework's own final TearDown then
        // matches the last SetUp. Slot indices and race edits made before this call belong to the
        // old world, so callers set them up again.
        TearDown();
        SetUp();
    }
    // Casts, watching this cast's first projection.
    static bool cast_now(int index, int spell) {
        // Emptying the records first keeps casts apart. In the edge cases a fire breath records 1
        // at distance 0, and the gravity breath after it must show nothing or 0, which a leftover
        // 1 would break.
        observed_calls = 0;
        covered.clear();
        damage_by_distance.clear();
        return monster_cast_spell(monster_at_slot(index), spell);
    }

    // A lit room, the player at its centre (5, 11), and the caster `distance`
    // grids to the east, awake, fully visible and with its full mana.
    int room_with_caster(int distance, int hp = 100) {
        finish_races();
        // The room has to be drawn before the player's position is read for placing the caster.
        picture(open_room(9, 21, ','));
        // Distance is added to the column only. The centre is column 11 and the last room column
        // is 21, so 10 is the greatest distance that still lands inside.
        const int i = sturdy(CASTER, player->pos_y, player->pos_x + distance, hp);
        dungeon_monster& m = *monster_at_slot(i);
        // Taken from the race at this moment: a test that wants a different maximum sets the
        // race's mana before the call, and one that wants a partly spent caster sets the monster's
        // mana after it.
        m.mana = caster_race().mana;
        m.preferred_range = 1;
        m.mode = 1;
        m.status |= monster_status.aware;
        return i;
    }
    static dungeon_monster& mon(int i) { return *monster_at_slot(i); }

    // Asks for a choice over and over without casting, so no mana is paid between calls and the
    // answers can be checked as one sample.
    static std::vector<int> choices(int index, int calls, bool archer = false) {
        std::vector<int> out;
        for (int i = 0; i < calls; i++) out.push_back(monster_choose_spell(index, archer));
        return out;
    }
    static int count_of(const std::vector<int>& v, int spell) {
        int n = 0;
        for (int s : v) n += s == spell;
        return n;
    }
    // The last "Spell rating: N." in the log, -1 for none.
    static int last_rating() {
        // Age 0 is the newest message, so the first hit is the latest rating, even if older ones
        // are still in the log.
        for (int age = 0; age < logged_message_count(); age++) {
            const std::string t = logged_message_text(age);
            // A result of 0 from rfind with position 0 means the text starts with the prefix. The
            // prefix is 14 characters long, so atoi begins at the number and stops at the full
            // stop.
            if (t.rfind("Spell rating: ", 0) == 0) return std::atoi(t.c_str() + 14);
        }
        return -1;
    }
};

// Each case asks for 1000 choices and counts one spell. Firm rules use the bounds 0 to 0 or 1000
// to 1000, while random ones use a band: one in seven is about 143 of 1000, inside 100 to 190.
TEST_F(MonsterSpellTest, ChoiceFollowsPathManaRangeAndSituation) {
    struct choice_case {
        const char* what;
        // Runs before the caster is placed, so its changes to the race, mana included, reach the
        // new monster.
        std::function<void(MonsterSpellTest&, monster_kind&)> race_setup;
        int distance;
        // Runs after the caster is placed and may be null. It changes terrain, the player or this
        // one monster, which do not exist in their final form any earlier.
        std::function<void(MonsterSpellTest&, dungeon_monster&)> setup;
        int spell;          // the spell counted
        int low, high;      // how often out of 1000 calls
        bool others_zero;   // every other call gives 0
    };
    // The player stands in column 11 and the caster, at distance 6, in column 17, so column 14
    // lies between them.
    const int wall_column = 11 + 3;
    auto wall_between = [wall_column](MonsterSpellTest&, dungeon_monster&) {
        // The wall takes all nine rows of the room, so no line can slip past its ends.
        for (int y = 1; y <= 9; y++) set_grid_feature(y, wall_column, feat.granite);
        // View and light were worked out for the open room; after terrain changes they must be
        // computed again, or the path test would meet stale data.
        recompute_view_and_light();
    };
    const std::vector<choice_case> cases = {
        {"no path and only bolts: never", [](MonsterSpellTest&, monster_kind& r) {
             r.attack_spells = bit_of(S("BOLT_FIRE")) | bit_of(S("BOLT_COLD"));
         }, 6, wall_between, S("BOLT_FIRE"), 0, 0, true},
        {"no path, hurt, HEAL: about one in four", [](MonsterSpellTest&, monster_kind& r) {
             r.other_spells = bit_of(S("HEAL"));
             // The bolt has no path here, so every call that does not give HEAL must give 0. That
             // is why the other spells are expected at zero although the race knows two.
             r.attack_spells = bit_of(S("BOLT_FIRE"));
         }, 6, [wall_between](MonsterSpellTest& t, dungeon_monster& m) {
             wall_between(t, m);
             // 10 of 100 hit points makes the caster badly hurt, which gives HEAL a reason to be
             // chosen.
             m.hit_points = 10;
         }, S("HEAL"), 200, 300, true},
        {"SMART with 20 mana keeps a 20-cost spell one time in seven", [](MonsterSpellTest&, monster_kind& r) {
             r.behaviour_flags = SMART;
             // Race and monster both hold 20, so the spell is just affordable and its refusal most
             // of the time comes from the SMART rule, not from a lack of mana.
             r.mana = 20;
             r.summon_spells = bit_of(S("S_HI_DRAGON"));
         }, 5, [](MonsterSpellTest&, dungeon_monster& m) { m.mana = 20; }, S("S_HI_DRAGON"), 100, 190, true},
        {"a lone summon with no room around the player is still chosen", [](MonsterSpellTest&, monster_kind& r) {
             // S_MONSTER is the one spell this race has, so all 1000 calls must return it and not
             // one may give 0.
             r.summon_spells = bit_of(S("S_MONSTER"));
         }, 1, [](MonsterSpellTest&, dungeon_monster&) {
             for (int y = 1; y <= 9; y++)
                 for (int x = 1; x <= 21; x++)
                     if (grid_distance(y, x, 5, 11) > 1) set_grid_feature(y, x, feat.granite);
             set_grid_feature(5, 12, feat.floor);
             recompute_view_and_light();
         }, S("S_MONSTER"), 1000, 1000, true},
        {"LASH at distance 1: never", [](MonsterSpellTest&, monster_kind& r) { r.innate_spells = bit_of(S("LASH")); },
         1, nullptr, S("LASH"), 0, 0, true},
        {"LASH at distance 2", [](MonsterSpellTest&, monster_kind& r) { r.innate_spells = bit_of(S("LASH")); }, 2,
         nullptr, S("LASH"), 1000, 1000, true},
        {"LASH at distance 3", [](MonsterSpellTest&, monster_kind& r) { r.innate_spells = bit_of(S("LASH")); }, 3,
         nullptr, S("LASH"), 1000, 1000, true},
        {"LASH at distance 4: never", [](MonsterSpellTest&, monster_kind& r) { r.innate_spells = bit_of(S("LASH")); },
         4, nullptr, S("LASH"), 0, 0, true},
        {"a beam beyond its range without falloff: never", [](MonsterSpellTest&, monster_kind& r) {
             r.attack_spells = bit_of(S("BEAM_ELEC"));
         }, 7, nullptr, S("BEAM_ELEC"), 0, 0, true},
        {"a creature in the way: no bolt, the ball still", [](MonsterSpellTest&, monster_kind& r) {
             // The obstacle stands 2 grids from the player and the caster 4, so it is on the line
             // between them. Every choice must then be the ball, though the bolt is known too.
             r.attack_spells = bit_of(S("BOLT_FIRE")) | bit_of(S("BALL_FIRE"));
         }, 4, [](MonsterSpellTest& t, dungeon_monster&) { t.obstacle(2, player->pos_y, player->pos_x + 2); },
         S("BALL_FIRE"), 1000, 1000, true},
        {"a breath at a player on the floor", [](MonsterSpellTest&, monster_kind& r) {
             r.innate_spells = bit_of(S("BRTH_FIRE"));
             // A second spell competes with the breath, so other choices are allowed and the band
             // only asks for the breath in at least one call in ten.
             r.attack_spells = bit_of(S("BOLT_FIRE"));
         }, 4, nullptr, S("BRTH_FIRE"), 100, 1000, false},
        {"'A' never casts at a Priest without divine anger", [](MonsterSpellTest&, monster_kind& r) {
             r.default_char = 'A';
             r.attack_spells = bit_of(S("BOLT_FIRE"));
         }, 4, [](MonsterSpellTest&, dungeon_monster&) { player->realm = 2; }, S("BOLT_FIRE"), 0, 0, true},
        {"'A' casts at an angered Priest", [](MonsterSpellTest&, monster_kind& r) {
             r.default_char = 'A';
             r.attack_spells = bit_of(S("BOLT_FIRE"));
         }, 4, [](MonsterSpellTest&, dungeon_monster&) {
             player->realm = 2;
             // The same race, distance and realm as the case before; only this counter differs,
             // and it turns 0 of 1000 into 1000 of 1000.
             player->counter_divine_anger = 5;
         }, S("BOLT_FIRE"), 1000, 1000, true},
        {"HASTE is dropped while hasted", [](MonsterSpellTest&, monster_kind& r) {
             r.other_spells = bit_of(S("HASTE"));
         }, 4, [](MonsterSpellTest&, dungeon_monster& m) { m.haste = 5; }, S("HASTE"), 0, 0, true},
        {"CURE needs an ailment; confusion alone is none", [](MonsterSpellTest&, monster_kind& r) {
             r.other_spells = bit_of(S("CURE"));
         }, 4, [](MonsterSpellTest&, dungeon_monster& m) { m.confusion = 5; }, S("CURE"), 0, 0, true},
        {"CURE for a stunned caster", [](MonsterSpellTest&, monster_kind& r) { r.other_spells = bit_of(S("CURE")); },
         4, [](MonsterSpellTest&, dungeon_monster& m) { m.stun = 5; }, S("CURE"), 1000, 1000, true},
        {"TELE_TO not at distance 1", [](MonsterSpellTest&, monster_kind& r) { r.other_spells = bit_of(S("TELE_TO")); },
         1, nullptr, S("TELE_TO"), 0, 0, true},
        {"no spell costing more than the mana", [](MonsterSpellTest&, monster_kind& r) {
             // The room gives the caster its full 50 mana and the set-up then lowers it to 6,
             // which is below this spell's cost.
             r.attack_spells = bit_of(S("BALL_CHAOS"));
         }, 4, [](MonsterSpellTest&, dungeon_monster& m) { m.mana = 6; }, S("BALL_CHAOS"), 0, 0, true},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.race_setup(*this, caster_race());
        const int i = room_with_caster(c.distance);
        if (c.setup) c.setup(*this, mon(i));
        // Read after the case's set-up, so the checks compare with the state the choices really
        // started from.
        const int hp = mon(i).hit_points, mana = mon(i).mana;
        int counted = 0, others = 0;
        for (int k = 0; k < 1000; k++) {
            const int s = monster_choose_spell(i, false);
            counted += s == c.spell;
            others += s != c.spell && s != 0;
            // The cost table starts at the first spell number, so 0, meaning no spell, would index
            // before its beginning. The conditional skips the lookup for it and compares 0 with
            // the mana instead.
            ASSERT_LE(s == 0 ? 0 : monster_spell_mana_cost[static_cast<size_t>(s - MONSTER_SPELL_FIRST)], mana);
        }
        EXPECT_GE(counted, c.low);
        EXPECT_LE(counted, c.high);
        if (c.others_zero) {
            EXPECT_EQ(others, 0);
        }
        EXPECT_EQ(mon(i).hit_points, hp) << "choosing changes nothing";
    }
}

// The same seed is rated once at distance 6, in range, and once at distance 8. Losing a tenth per
// grid, rounded down, takes 65 to 58 and then to 52, which is the 81 percent of the name.
TEST_F(MonsterSpellTest, FalloffKeepsEightyOnePercentTwoGridsBeyondRange) {
    int compared = 0;
    // Seeds whose choice was not rated in both passes are skipped, so the loop goes on until 30
    // pairs are compared or the seeds run out. The last check demands at least 10 pairs, or the
    // test could pass without comparing much.
    for (uint32_t seed = 1; seed < 200 && compared < 30; seed++) {
        int rating[2] = {-1, -1};
        for (int pass = 0; pass < 2; pass++) {
            // Both passes start from a rebuilt world, so with the same seed only the distance
            // differs between them.
            fresh();
            caster_race().innate_spells = bit_of(S("BRTH_ACID")) | bit_of(S("BRTH_FIRE"));
            player->wizard_mode = 1;
            const int i = room_with_caster(pass == 0 ? 6 : 8);
            rng_index = 0;  // seeding starts its warm-up at the current index
            rng_seed_table(seed);
            const int before = logged_message_count();
            // The rating is read only when this call logged something; last_rating searches the
            // whole log and could otherwise return a number from an earlier choice.
            if (monster_choose_spell(i, false) && logged_message_count() > before) rating[pass] = last_rating();
        }
        if (rating[0] < 0 || rating[1] < 0) continue;  // taken at random, not rated
        // 65 x k / 20 at range; 65 -> 58 -> 52 two grids beyond.
        int k = -1;
        // Recovers the random factor from the first rating. Neighbouring factors differ by 3.25
        // before rounding, so at most one fits: 39 gives 12, 65 gives 20. With 20 the second
        // rating must be 52, with 12 it must be 31.
        for (int f = 12; f <= 28; f++)
            if (65 * f / 20 == rating[0]) k = f;
        ASSERT_GE(k, 0) << rating[0];
        EXPECT_EQ(rating[1], 52 * k / 20);
        compared++;
    }
    EXPECT_GE(compared, 10);
}

// Starts with a count of 2 and chooses 200 times. Only SCARE and CONF bring it down; with two
// bolts it stays at 2.
TEST_F(MonsterSpellTest, HarassCountDropsOnlyForHarassingChoices) {
    struct harass_case {
        uint32_t other;
        uint32_t attack;
        bool drops;
    };
    for (const harass_case& c : std::vector<harass_case>{
             {0, bit_of(S("BOLT_FIRE")) | bit_of(S("BOLT_COLD")), false},
             {bit_of(S("SCARE")) | bit_of(S("CONF")), 0, true},
         }) {
        fresh();
        caster_race().other_spells = c.other;
        caster_race().attack_spells = c.attack;
        const int i = room_with_caster(4);
        mon(i).harass_count = 2;
        for (int k = 0; k < 200; k++) monster_choose_spell(i, false);
        // 200 choices are far more than the 2 to use up, so an expected 0 also shows that the
        // count stops there.
        EXPECT_EQ(mon(i).harass_count, c.drops ? 0 : 2);
    }
}

// With the archer argument set, the breath and the bolt must not appear although both are known
// and the path is clear; only ARROW may. Once the path is blocked the answer is 0, with no
// fall-back to another spell.
TEST_F(MonsterSpellTest, ArcherAsksOnlyForMissilesOnAClearPath) {
    caster_race().innate_spells = bit_of(S("ARROW")) | bit_of(S("BRTH_FIRE"));
    caster_race().attack_spells = bit_of(S("BOLT_FIRE"));
    const int i = room_with_caster(5);
    for (int s : choices(i, 200, true)) ASSERT_EQ(s, S("ARROW"));
    // A kobold in the way: the path is no longer clear.
    sturdy(2, player->pos_y, player->pos_x + 2);
    for (int s : choices(i, 200, true)) ASSERT_EQ(s, 0);
}

TEST_F(MonsterSpellTest, PickFromFlags) {
    EXPECT_EQ(monster_pick_spell_from_flags(0, 0, 0, 0, true), 0);
    // With the last argument false a single candidate is still returned, but two candidates, as in
    // the next line, give 0. With it true, one of the candidates is picked at random.
    EXPECT_EQ(monster_pick_spell_from_flags(0, 0, bit_of(S("HEAL")), 0, false), S("HEAL"));
    EXPECT_EQ(monster_pick_spell_from_flags(1, 0, bit_of(S("HEAL")), 0, false), 0);
    bool seen_first = false, seen_second = false;
    for (int k = 0; k < 200; k++) {
        // Bit 0 of the first word is spell 96 and bit 31 of the fourth is 96 + 3 x 32 + 31 = 223,
        // the two ends of the numbering.
        const int s = monster_pick_spell_from_flags(1, 0, 0, 1u << 31, true);
        ASSERT_TRUE(s == 96 || s == 223) << s;
        seen_first |= s == 96;
        seen_second |= s == 223;
    }
    EXPECT_TRUE(seen_first && seen_second);
    // These three fix the layout that bit_of relies on: 104 is bit 8 of the first word, 160 is bit
    // 0 of the third and 223 is the last bit of the fourth.
    EXPECT_EQ(S("BRTH_ACID"), 104);
    EXPECT_EQ(S("HASTE"), 160);
    EXPECT_EQ(S("S_UNIQUE"), 223);
}

// Checks the percentage a monster expects the player to resist, by kind. It follows the bits the
// monster has learned; the player's own state comes in only through conditions such as being blind
// or paralysed already, and through the realm.
TEST_F(MonsterSpellTest, KnownResistTable) {
    const learned_defence_bits& b = learned_defence;
    struct resist_case {
        int kind;
        uint32_t learned;
        std::function<void()> player_state;
        int expected;
    };
    // Two defences do not simply add up: for kind 20 either poison bit alone gives 55 and both
    // give 80. A 75 saving throw gives 30 for kind 14, but 80 while the player is already
    // paralysed or slowed. For kind 52 the same bit gives 75, 25 or 0 depending on the realm.
    const std::vector<resist_case> cases = {
        {18, 0, nullptr, 0},
        {14, b.free_action, nullptr, 100},
        {14, b.save_100, nullptr, 100},
        {14, b.save_75, [] { player->counter_paralyzed = 3; }, 80},
        {14, b.save_75, [] { player->counter_slow = 3; }, 80},
        {14, b.save_75, nullptr, 30},
        {15, b.no_mana, nullptr, 100},
        {16, b.im_acid, nullptr, 100},
        {17, b.opp_elec | b.res_elec, nullptr, 70},
        {18, b.opp_fire, nullptr, 40},
        {19, b.res_cold, nullptr, 40},
        {19, b.res_fire, nullptr, 0},
        {20, b.opp_poison | b.res_poison, nullptr, 80},
        {20, b.opp_poison, nullptr, 55},
        {20, b.res_poison, nullptr, 55},
        {21, b.res_fear, nullptr, 100},
        {21, b.save_75, [] { player->counter_afraid = 3; }, 80},
        {22, b.res_light, nullptr, 30},
        {23, b.res_dark, nullptr, 30},
        {25, b.res_confusion, nullptr, 30},
        {27, b.res_shards, nullptr, 30},
        {28, b.res_nexus, nullptr, 30},
        {29, b.res_nether, nullptr, 30},
        {30, b.res_chaos, nullptr, 30},
        {31, b.res_disenchantment, nullptr, 30},
        {26, b.save_75 | b.res_sound, nullptr, 5},
        {26, b.save_100 | b.res_confusion, nullptr, 0},
        {26, b.res_sound | b.res_confusion, nullptr, 40},
        {39, b.save_100, nullptr, 100},
        {39, b.save_75, nullptr, 30},
        {41, b.opp_poison, nullptr, 10},
        {42, b.im_cold | b.res_sound | b.res_shards, nullptr, 100},
        {42, b.opp_cold | b.res_cold, nullptr, 60},
        {42, b.res_cold, nullptr, 30},
        {43, b.im_fire | b.opp_elec | b.res_elec, nullptr, 85},
        {43, b.res_fire | b.opp_elec, nullptr, 40},
        {44, b.res_sound, nullptr, 5},
        {45, b.im_elec | b.res_cold | b.opp_acid | b.res_confusion, nullptr, 35},
        {45, b.opp_elec | b.res_elec, nullptr, 10},
        {46, b.res_confusion | b.res_sound, nullptr, 15},
        {47, b.res_confusion, nullptr, 5},
        {48, b.res_nexus, nullptr, 100},
        {48, b.save_75, nullptr, 30},
        {49, b.res_blind, nullptr, 100},
        {49, b.save_75, [] { player->counter_blind = 2; }, 80},
        {50, b.res_confusion, nullptr, 100},
        {50, b.save_75, [] { player->counter_confused = 2; }, 80},
        {50, b.save_100, nullptr, 100},
        {51, b.res_dark | b.save_100, nullptr, 50},
        {51, b.res_dark | b.save_75, nullptr, 40},
        {52, b.save_75, [] { player->realm = 2; }, 75},
        {52, b.save_75, [] { player->realm = 4; }, 0},
        {52, b.save_75, [] { player->realm = 1; }, 25},
        {52, 0, [] { player->realm = 2; }, 0},
        {24, b.res_blind, nullptr, 0},
    };
    const int i = room_with_caster(4);
    for (const resist_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bits " << std::hex << c.learned);
        // A copy of the whole player is put back after each case, so a counter or realm set by one
        // entry cannot change the next. The learned bits need no reset, since every case assigns
        // them in full.
        const player_record saved = *player;
        if (c.player_state) c.player_state();
        mon(i).learned_defences = c.learned;
        EXPECT_EQ(monster_spell_known_resist(i, c.kind), c.expected);
        *player = saved;
    }
}

TEST_F(MonsterSpellTest, FramePaysLearnsAndResets) {
    caster_race().attack_spells = bit_of(S("BOLT_FIRE"));
    caster_race().behaviour_flags = monster_flag(monster_behaviour_flag_names, "ARCHER");
    const int i = room_with_caster(4);
    // 95 and 224 lie just outside the valid numbers 96 to 223. The cast must refuse them before it
    // takes any mana.
    EXPECT_FALSE(monster_cast_spell(&mon(i), 95));
    EXPECT_FALSE(monster_cast_spell(&mon(i), 224));
    EXPECT_EQ(mon(i).mana, 50) << "nothing paid for a number outside the spells";

    mon(i).visibility = 0;
    mon(i).mode = 4;
    EXPECT_TRUE(monster_cast_spell(&mon(i), S("BOLT_FIRE")));
    // The fire bolt costs 4, so 50 becomes 46. The cost is paid whether or not the player sees the
    // caster.
    EXPECT_EQ(mon(i).mana, 46);
    EXPECT_EQ(mon(i).mode, 0);
    EXPECT_EQ(monster_memory_list[CASTER].known_attack_spells, 0u) << "unseen casters teach nothing";
    EXPECT_EQ(monster_memory_list[CASTER].spells_seen, 0);

    // From here the caster is fully visible, and the same cast now records the spell, counts one
    // sighting and reveals the ARCHER flag.
    mon(i).visibility = 2;
    EXPECT_TRUE(monster_cast_spell(&mon(i), S("BOLT_FIRE")));
    EXPECT_EQ(monster_memory_list[CASTER].known_attack_spells, bit_of(S("BOLT_FIRE")));
    EXPECT_EQ(monster_memory_list[CASTER].spells_seen, 1);
    EXPECT_TRUE(monster_memory_list[CASTER].known_behaviour_flags & caster_race().behaviour_flags);

    // The caster's visibility stays at 2, so only the blindness can keep the sighting count at 1.
    player->counter_blind = 5;
    EXPECT_TRUE(monster_cast_spell(&mon(i), S("BOLT_FIRE")));
    EXPECT_EQ(monster_memory_list[CASTER].spells_seen, 1) << "a blind player sees nothing";
    EXPECT_TRUE(said("You hear") || said("mumbles")) << "the blind text";
}

// Counts the turns on which the caster shoots, by either route. ARROW is its only spell, so the
// normal spell chance and the archer's extra shot both end in the same observable act.
TEST_F(MonsterSpellTest, ArchersShootOnMostTurnsInView) {
    // The spell chance casts first; whenever that does not end the turn an
    // archer shoots four times in five: 1 in 5 gives 0.2 + 0.8 x 0.8, 1 in 3
    // gives 0.33 + 0.67 x 0.8.
    struct archer_case {
        int spell_chance;
        double rate;
    } cases[] = {{20, 0.84}, {33, 0.33 + 0.67 * 0.8}};
    for (const archer_case& c : cases) {
        SCOPED_TRACE(c.spell_chance);
        fresh();
        monster_kind& r = caster_race();
        r.behaviour_flags = monster_flag(monster_behaviour_flag_names, "ARCHER");
        r.gen_flags = monster_flag(monster_gen_flag_names, "NEVER_MOVE");  // stays at its distance
        r.innate_spells = bit_of(S("ARROW"));
        r.spell_chance = static_cast<uint8_t>(c.spell_chance);
        const int i = room_with_caster(4);
        constexpr int turns = 1000;
        int shots = 0;
        for (int t = 0; t < turns; t++) {
            // Mana is refilled every turn; otherwise the caster would run dry and the rate would
            // measure its mana.
            mon(i).mana = r.mana;
            // Set to zero each turn so that the sum adds only this turn's shot. Without it three
            // shooting turns would add 1 + 2 + 3 = 6 in place of 3.
            monster_memory_list[CASTER].spells_seen = 0;
            monster_take_turn(i);
            shots += monster_memory_list[CASTER].spells_seen;
        }
        // Over 1000 turns at a rate near 0.84 the standard deviation is about 0.012, so a margin
        // of 0.04 leaves more than three of them for chance.
        EXPECT_NEAR(shots / static_cast<double>(turns), c.rate, 0.04) << shots;
    }
}

TEST_F(MonsterSpellTest, AntiSummoningAndUnmasking) {
    caster_race().summon_spells = bit_of(S("S_MONSTER"));
    const int i = room_with_caster(4);
    player->counter_anti_summon = 10;
    player->power = 100;
    const int before = monster_count;
    // A summons that is blocked still counts as a cast: it returns true and takes its 7 mana,
    // while the number of monsters stays the same.
    EXPECT_TRUE(monster_cast_spell(&mon(i), S("S_MONSTER")));
    EXPECT_EQ(mon(i).mana, 50 - 7);
    EXPECT_EQ(monster_count, before);
    EXPECT_TRUE(said("attempts to summon, but fails!"));

    player->counter_anti_summon = 0;
    // Cleared first, so that finding the caster's slot here afterwards shows that the unmasking
    // set it.
    player->health_bar_monster = 0;
    mon(i).status |= monster_status.disguised;
    // The race knows only S_MONSTER, yet this works: the cast takes the number it is given and
    // does not check it against the race's spells.
    EXPECT_TRUE(monster_cast_spell(&mon(i), S("BOLT_FIRE")));
    EXPECT_FALSE(mon(i).status & monster_status.disguised);
    EXPECT_TRUE(said("A sorcerer appears."));
    EXPECT_EQ(player->health_bar_monster, i);
}

// The caster is unseen when it begins and visible when it lands, so what the player learns must be
// decided with its visibility after the move as well as before.
TEST_F(MonsterSpellTest, TeleportSelfToTeachesWhenTheCasterComesIntoView) {
    caster_race().other_spells = bit_of(S("TELE_SELF_TO"));
    const int i = room_with_caster(8);
    mon(i).visibility = 0;
    EXPECT_TRUE(monster_cast_spell(&mon(i), S("TELE_SELF_TO")));
    EXPECT_LE(grid_distance(mon(i).y, mon(i).x, player->pos_y, player->pos_x), 4) << "it came near the player";
    // An assertion that stops the test, because the memory check below means nothing if the caster
    // has not come into view.
    ASSERT_NE(mon(i).visibility, 0) << "in the lit room beside the player";
    EXPECT_EQ(monster_memory_list[CASTER].known_other_spells, bit_of(S("TELE_SELF_TO")));
    EXPECT_TRUE(said("A sorcerer suddenly appears."));
}

// The reverse of the case above: the caster is seen at the start and may land anywhere. Having
// been seen before the blink is enough for the spell to be learned.
TEST_F(MonsterSpellTest, BlinkBySeenCasterTeachesEvenOutOfView) {
    caster_race().other_spells = bit_of(S("BLINK"));
    const int i = room_with_caster(3);
    mon(i).visibility = 2;
    EXPECT_TRUE(monster_cast_spell(&mon(i), S("BLINK")));
    EXPECT_TRUE(said("The sorcerer blinks away."));
    EXPECT_EQ(monster_memory_list[CASTER].known_other_spells, bit_of(S("BLINK")));
}

// At radius 0 a narrow breath of 5 degrees gives 200, while radius 3 holds it to 30 and radius 8
// to 80, ten for each grid. Powerful breaths give twice as much from 30 to 60 degrees, and no
// entry falls below 20.
TEST_F(MonsterSpellTest, BreathDiameterTable) {
    struct diameter_case {
        int radius, degrees;
        bool powerful;
        int expected;
    };
    for (const diameter_case& c : std::vector<diameter_case>{
             {0, 5, false, 200}, {3, 5, false, 30}, {0, 30, false, 40}, {0, 59, false, 20}, {0, 60, false, 20},
             {0, 119, false, 20}, {0, 30, true, 80}, {0, 59, true, 40}, {0, 60, true, 40}, {0, 119, true, 20},
             {0, 120, true, 20}, {8, 6, true, 80}}) {
        EXPECT_EQ(breath_source_diameter(c.radius, c.degrees, c.powerful), c.expected)
            << c.radius << " " << c.degrees << " " << c.powerful;
    }
}

TEST_F(MonsterSpellTest, JitterOnlyOffUnseenGrids) {
    const int i = room_with_caster(10);
    const int sy = mon(i).y, sx = mon(i).x;
    int moved_seen = 0, moved_unseen = 0;
    for (int k = 0; k < 1000; k++) {
        int ty = player->pos_y, tx = player->pos_x;
        // Set again on every round, because the second half of the loop clears it.
        cave_info[ty][tx] |= cave_flags.seen;
        jitter_aim(10, sy, sx, &ty, &tx);
        moved_seen += ty != player->pos_y || tx != player->pos_x;
        // Glowing is cleared together with seen, so the player's grid in this lit room counts as
        // neither.
        cave_info[player->pos_y][player->pos_x] &= static_cast<uint16_t>(~(cave_flags.seen | cave_flags.glowing));
        // jitter_aim writes its result through the pointers, so the aim has to start again from
        // the player's grid before each call.
        ty = player->pos_y;
        tx = player->pos_x;
        jitter_aim(10, sy, sx, &ty, &tx);
        moved_unseen += ty != player->pos_y || tx != player->pos_x;
        // Even a displaced aim must stay on the map, since callers would use it to index the
        // grids.
        ASSERT_TRUE(grid_in_level(ty, tx));
    }
    EXPECT_EQ(moved_seen, 0);
    EXPECT_GT(moved_unseen, 300);
}

// For a mean of 100 the window is 100 minus and plus 33. The checks ask for more than the limits:
// some rolls below 90 and above 110 show that the damage really varies, and the average must stay
// within 2 of 100.
TEST_F(MonsterSpellTest, SpreadStaysInItsWindow) {
    int low = 1000, high = 0;
    long sum = 0;
    for (int k = 0; k < 10000; k++) {
        const int d = spell_damage_spread(100, 6);
        low = std::min(low, d);
        high = std::max(high, d);
        sum += d;
    }
    EXPECT_GE(low, 67);
    EXPECT_LE(high, 133);
    EXPECT_LT(low, 90);
    EXPECT_GT(high, 110);
    EXPECT_NEAR(sum / 10000.0, 100.0, 2.0);
    EXPECT_EQ(spell_damage_spread(0, 6), 0);
    EXPECT_EQ(spell_damage_spread(1, 6), 1) << "a window of 0 takes the mean";
}

// First the yes-or-no resistance test by projection kind, then the two marks built on it. The
// marks are probed on both sides of their limits, so an off-by-one or a changed comparison shows
// up.
TEST_F(MonsterSpellTest, MarksTable) {
    struct mark_case {
        const char* what;
        std::function<void()> state;
        int kind;
        bool resists;
    };
    const std::vector<mark_case> cases = {
        {"acid by resistance", [] { player->resist_flags[0] = 1; }, 8, true},
        {"fire by timer", [] { player->counter_res_fire = 3; }, 10, true},
        {"ice by cold immunity", [] { player->immunity_flags[3] = 1; }, 15, true},
        {"poison has no immunity", [] { player->immunity_flags[0] = 1; }, 12, false},
        {"plasma needs two", [] { player->resist_flags[2] = 1; }, 13, false},
        {"plasma: fire and timed lightning", [] {
             player->resist_flags[2] = 1;
             player->counter_res_elec = 2;
         }, 13, true},
        {"plasma: one immunity", [] { player->immunity_flags[1] = 1; }, 13, true},
        {"hellfire: fire and dark", [] {
             player->resist_flags[2] = 1;
             player->resist_flags[7] = 1;
         }, 14, true},
        {"light by ethereal", [] { player->counter_res_ethereal = 1; }, 21, true},
        {"morgul darkness at 4", [] {
             player->resist_flags[7] = 1;
             player->life_held = 1;
         }, 25, false},
        {"morgul darkness at 5", [] {
             player->resist_flags[7] = 1;
             player->life_held = 1;
             // Dark resistance and held life together reach 4, which is not enough in the case
             // before; free action adds the one point that reaches the 5 needed.
             player->has_free_action = 1;
         }, 25, true},
        {"nexus", [] { player->resist_flags[12] = 1; }, 40, true},
        {"disenchantment", [] { player->resist_flags[15] = 1; }, 43, true},
        {"mana never", [] { player->resist_flags.fill(1); }, 45, false},
    };
    const int i = room_with_caster(4);
    for (const mark_case& c : cases) {
        SCOPED_TRACE(c.what);
        const player_record saved = *player;
        c.state();
        EXPECT_EQ(player_resists_projection(c.kind), c.resists);
        *player = saved;
    }
    // Breath: hit points against 2 x (6 x when resisted) the player's.
    player->hp_now = 50;
    mon(i).hit_points = 101;
    EXPECT_EQ(breath_mark(mon(i), 10), '!');
    mon(i).hit_points = 100;
    EXPECT_EQ(breath_mark(mon(i), 10), '.');
    player->resist_flags[2] = 1;
    mon(i).hit_points = 300;
    EXPECT_EQ(breath_mark(mon(i), 10), '.');
    mon(i).hit_points = 301;
    EXPECT_EQ(breath_mark(mon(i), 10), '!');
    // Spell: level 20, power 20 against power / 4 and hit points / 10.
    player->resist_flags[2] = 0;
    // 80 / 4 = 20 and 200 / 10 = 20 are both matched by the caster's 20, and equality is enough.
    // With 210 hit points the second becomes 21 and the warning goes, so both conditions must
    // hold.
    player->power = 80;
    player->hp_now = 200;
    EXPECT_EQ(spell_mark(mon(i), 10), '!');
    player->hp_now = 210;
    EXPECT_EQ(spell_mark(mon(i), 10), '.');
    player->hp_now = 100;
    player->power = 40;
    // Resistance halves the divisor for power: 40 / 2 and 41 / 2 both give 20 in whole numbers and
    // keep the warning, while 42 / 2 = 21 removes it with the hit points unchanged.
    player->resist_flags[2] = 1;
    EXPECT_EQ(spell_mark(mon(i), 10), '!');
    player->power = 41;
    EXPECT_EQ(spell_mark(mon(i), 10), '!');
    player->power = 42;
    EXPECT_EQ(spell_mark(mon(i), 10), '.');
}

// Symbol, colour and known breath decide the aura together. A 'd' of colour 4 with an acid breath
// has none, though the same breath with colour 8 gives kind 8, and a 'W' with that colour and
// breath gets kind 23.
TEST_F(MonsterSpellTest, AurasByRace) {
    struct aura_case {
        char symbol;
        uint8_t colour;
        uint32_t innate;
        uint32_t gen;
        int kind, radius;
    };
    const std::vector<aura_case> cases = {
        {'m', 1, 0, 0, 59, 2},
        {'d', 5, bit_of(S("BRTH_POIS")), 0, 12, 2},
        {'d', 6, bit_of(S("BRTH_ELEC")), UNIQUE, 9, 3},
        {'d', 8, bit_of(S("BRTH_ACID")), 0, 8, 2},
        {'d', 12, bit_of(S("BRTH_FIRE")), 0, 10, 2},
        {'d', 9, bit_of(S("BRTH_COLD")), 0, 11, 2},
        {'d', 11, bit_of(S("BRTH_SOUND")), 0, 27, 2},
        {'d', 15, bit_of(S("BRTH_CONFU")), 0, 26, 2},
        {'d', 4, bit_of(S("BRTH_ACID")), 0, 0, 0},
        {'W', 4, bit_of(S("BRTH_ACID")), 0, 23, 2},
        {'S', 1, 0, 0, 23, 2},
        {'p', 1, 0, 0, 0, 0},
    };
    for (const aura_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbol << " " << int(c.colour));
        // No rebuild is needed between cases, since each one assigns all the race fields that vary
        // here, and the aura is worked out from the race without any monster on the map.
        monster_kind& r = caster_race();
        r.default_char = static_cast<uint8_t>(c.symbol);
        r.default_attr = c.colour;
        r.innate_spells = c.innate;
        r.gen_flags = c.gen;
        r.level = 30;
        for (int k = 0; k < 50; k++) {
            // Started at -1, so a case that expects 0 shows that the function wrote its results
            // and did not leave them alone.
            int kind = -1, damage = -1, radius = -1;
            aura_of_race(CASTER, &kind, &damage, &radius);
            ASSERT_EQ(kind, c.kind);
            ASSERT_EQ(radius, c.radius);
            if (!c.kind) continue;
            // In this table only the unique has a general flag set. Its damage range doubles, from
            // 8 to 12 up to 16 to 24, and its radius is 3 where the others have 2.
            const int times = c.gen ? 2 : 1;
            const int low = c.symbol == 'm' ? 17 : 8, high = c.symbol == 'm' ? 32 : 12;
            ASSERT_GE(damage, low * times);
            ASSERT_LE(damage, high * times);
        }
    }
}

// Every spell number, cast by a caster with every spell, at three powers,
// blind and not.
TEST_F(MonsterSpellTest, WholeCatalogueKeepsTextsAndFieldsSound) {
    // 1 and 255 are the ends of what the eight-bit power field can usefully hold; 70 falls between
    // them and reaches other texts and strengths.
    for (int power : {1, 70, 255}) {
        for (bool blind : {false, true}) {
            fresh();
            monster_kind& r = caster_race();
            r.innate_spells = r.attack_spells = r.other_spells = r.summon_spells = 0xffffffffu;
            // The blows are filled in because LASH takes its damage and element from them.
            r.blows[0] = {blow_method("HIT"), blow_effect("FIRE"), 3, 4};
            r.blows[1] = {blow_method("HIT"), blow_effect("HURT"), 2, 4};
            r.spell_power = static_cast<uint8_t>(power);
            r.mana = 200;
            race(4, "apprentice", 'p', 10);  // someone for the summons to bring
            player->dungeon_level = 20;
            const int i = room_with_caster(3, 3000);
            int texts = 0;
            for (int spell = MONSTER_SPELL_FIRST; spell <= MONSTER_SPELL_LAST; spell++) {
                SCOPED_TRACE(testing::Message() << "spell " << spell << " power " << power << " blind " << blind);
                // The slot number is what lasts. The pointer is fetched before each cast and again
                // after it, because a cast can add or move monsters.
                dungeon_monster* m = monster_at_slot(i);
                ASSERT_NE(m, nullptr);
                m->mana = 200;
                player->hp_now = player->hp_max;
                player->counter_blind = blind ? 10 : 0;
                // Effects of earlier spells would distort later ones: HOLD, for example, prints
                // only its casting text when the player is already paralysed. Hit points, mana,
                // blindness and visibility are set anew for the same reason.
                player->counter_paralyzed = 0;
                m->visibility = blind ? 0 : 2;
                const int first_message = logged_message_count();
                ASSERT_TRUE(monster_cast_spell(m, spell));
                texts += logged_message_count() - first_message;
                // The newest messages come first, so the ages below the number of new messages are
                // exactly the ones this cast produced.
                for (int age = 0; age < logged_message_count() - first_message; age++) {
                    const std::string text = logged_message_text(age);
                    // A percent sign left in a message would mean that a placeholder in its format
                    // was never filled in.
                    EXPECT_EQ(text.find('%'), std::string::npos) << text;
                }
                m = monster_at_slot(i);
                ASSERT_NE(m, nullptr);
                EXPECT_LE(m->mana, r.mana);
                EXPECT_LE(m->hit_points, m->max_hit_points);
                EXPECT_LE(player->hp_now, player->hp_max);
                EXPECT_GE(player->mana_now, 0);
                EXPECT_LE(player->mana_now, player->mana_max);
                EXPECT_LE(m->haste, 200);
                expect_sound_list();
            }
            // The range 96 to 223 holds 128 spells, so a few may stay silent.
            EXPECT_GT(texts, 100) << "nearly every spell says something";
            // The caster itself counts as one, so anything above 1 was brought in by a spell.
            EXPECT_GT(monster_count, 1) << "the summons brought someone";
        }
    }
}

TEST_F(MonsterSpellTest, CatalogueEdgeCases) {
    // Breaths of a caster with 3 hit points: 1 for half, 0 for a quarter.
    {
        const int i = room_with_caster(3, 3);
        mon(i).hit_points = 3;
        cast_now(i, S("BRTH_FIRE"));
        ASSERT_FALSE(damage_by_distance.empty());
        // Half of 3 hit points is 1 in whole numbers.
        EXPECT_EQ(damage_by_distance[0], 1);
        cast_now(i, S("BRTH_GRAV"));
        // A quarter of 3 rounds down to 0. Either no projection takes place or it carries no
        // damage, and both are accepted.
        EXPECT_TRUE(damage_by_distance.empty() || damage_by_distance[0] == 0);
    }
    // LASH of fire against both fire resistances: four times the roll.
    {
        fresh();
        // One die with one side fixes the roll at 1, so the expected damage of 4 is the multiplier
        // itself.
        caster_race().blows[0] = {blow_method("HIT"), blow_effect("FIRE"), 1, 1};
        const int i = room_with_caster(3);
        player->resist_flags[2] = 1;
        player->counter_res_fire = 10;
        cast_now(i, S("LASH"));
        ASSERT_FALSE(damage_by_distance.empty());
        EXPECT_EQ(damage_by_distance[0], 4);
        EXPECT_TRUE(said("lashes at you with a whip of fire."));
    }
    // HEAL with 0 mana heals nothing and costs nothing.
    {
        fresh();
        const int i = room_with_caster(3, 100);
        mon(i).hit_points = 40;
        // The healing is limited to 20 for each point of mana, so no mana means no healing. The
        // second cast, with 3 points, allows 60, just what is missing.
        mon(i).mana = 0;
        monster_cast_spell(&mon(i), S("HEAL"));
        EXPECT_EQ(mon(i).hit_points, 40);
        EXPECT_EQ(mon(i).mana, 0);
        mon(i).mana = 3;
        monster_cast_spell(&mon(i), S("HEAL"));
        EXPECT_EQ(mon(i).hit_points, 100) << "5 x 20 and 20 x 3 cap at the 60 missing";
        EXPECT_EQ(mon(i).mana, 0) << "60 / 13 + 1 = 5, at most the 3 left";
        EXPECT_TRUE(said("looks very healthy!"));
    }
    // HOLD against a paralysed player: only the casting text.
    {
        fresh();
        const int i = room_with_caster(3);
        // With the player already held, the counter must stay at 3: a second HOLD neither
        // lengthens the paralysis nor prints a saving text.
        player->counter_paralyzed = 3;
        player->has_free_action = 1;
        const int before = logged_message_count();
        monster_cast_spell(&mon(i), S("HOLD"));
        EXPECT_EQ(logged_message_count() - before, 1);
        EXPECT_TRUE(said("stares deep into your eyes!"));
        EXPECT_EQ(player->counter_paralyzed, 3);
    }
    // DRAIN_MANA: 5 spell points against a drain of 7..17 refills, then heals.
    {
        fresh();
        caster_race().mana = 10;
        const int i = room_with_caster(3, 200);
        mon(i).mana = 8;
        mon(i).hit_points = 100;
        // The smallest drain, 7, is more than 5, so the player always loses all 5. Two fill the
        // caster from 8 to 10, three are left over, and the healing is 12 x (3 + 1) = 48, well
        // below the maximum of 200.
        player->mana_now = 5;
        monster_cast_spell(&mon(i), S("DRAIN_MANA"));
        EXPECT_EQ(player->mana_now, 0);
        EXPECT_EQ(mon(i).mana, 10);
        EXPECT_EQ(mon(i).hit_points, 100 + 12 * 4);
        EXPECT_TRUE(said("draws psychic energy from you!"));
    }
    // DRAIN_MANA whose whole drain goes to the caster's mana still heals 12.
    {
        fresh();
        caster_race().mana = 10;
        const int i = room_with_caster(3, 200);
        mon(i).mana = 8;
        mon(i).hit_points = 100;
        // Both points go into the caster's mana and none is left over, so the healing is 12 x (0 +
        // 1) = 12.
        player->mana_now = 2;
        monster_cast_spell(&mon(i), S("DRAIN_MANA"));
        EXPECT_EQ(player->mana_now, 0);
        EXPECT_EQ(mon(i).mana, 10);
        EXPECT_EQ(mon(i).hit_points, 100 + 12);
        EXPECT_TRUE(said("looks healthier."));
    }
    // S_UNIQUE with no unique to come: puzzled only when fully visible.
    for (int visibility : {2, 1, 0}) {
        fresh();
        const int i = room_with_caster(3);
        mon(i).visibility = static_cast<uint8_t>(visibility);
        monster_cast_spell(&mon(i), S("S_UNIQUE"));
        // Visibility 1 is tested apart from 0, because a partly noticed caster must not give the
        // text either.
        EXPECT_EQ(said("looks puzzled for a moment."), visibility == 2) << visibility;
    }
    // The 'y' scream gives its mana back and is loud, also against a player
    // who ignores it.
    for (bool resists : {false, true}) {
        SCOPED_TRACE(resists ? "fear resistance" : "no resistance");
        fresh();
        caster_race().default_char = 'y';
        const int i = room_with_caster(3);
        player->resist_flags[5] = resists ? 1 : 0;
        // Below the race's 50, so the check can tell the cost being returned from a refill to
        // full.
        mon(i).mana = 20;
        monster_cast_spell(&mon(i), S("SCARE"));
        EXPECT_EQ(mon(i).mana, 20);
        EXPECT_GE(pending_noise, 10000);
        EXPECT_TRUE(said("screams \"YEEK! YEEK! YEEK!\"."));
        EXPECT_EQ(said("You ignore the noise."), resists);
    }
    // SHRIEK wakes a sleeper near the caster; S_KIN brings three of its kind.
    {
        fresh();
        race(4, "apprentice", 'p', 10);  // within the summon level 19 and its lower third
        const int i = room_with_caster(3);
        player->dungeon_level = 20;  // in the town only level-0 races come
        // Two rows below the caster in the same column, so the sleeper is 2 grids from it.
        const int sleeper = obstacle(2, player->pos_y + 2, player->pos_x + 3);
        mon(sleeper).sleep = 50;
        monster_cast_spell(&mon(i), S("SHRIEK"));
        EXPECT_EQ(mon(sleeper).sleep, 0);
        EXPECT_TRUE(said("The sorcerer makes a high pitched shriek."));
        int kin_before = 0, kin_after = 0;
        // Both races share the symbol 'p', so either may answer the call and both are counted.
        // Slot 0 is left out, and taking the difference removes the caster itself from the result.
        for (int k = 1; k < monster_list_size; k++) kin_before += monster_list[k].race == 4 || monster_list[k].race == CASTER;
        monster_cast_spell(&mon(i), S("S_KIN"));
        for (int k = 1; k < monster_list_size; k++) kin_after += monster_list[k].race == 4 || monster_list[k].race == CASTER;
        EXPECT_EQ(kin_after - kin_before, 3);
        EXPECT_TRUE(said("The sorcerer magically summons its kin."));
    }
    // BALL_ELEC at power 120 while blind: the chant, then one sighted text.
    {
        fresh();
        caster_race().spell_power = 120;
        const int i = room_with_caster(3);
        player->counter_blind = 10;
        mon(i).visibility = 0;
        monster_cast_spell(&mon(i), S("BALL_ELEC"));
        const std::vector<std::string> log = messages();
        // The size of the log stands for "not found". The assertion after the loop then fails both
        // when there is no chant and when no message follows it, before the next entry is read.
        size_t chant = log.size();
        for (size_t k = 0; k < log.size(); k++)
            if (log[k].find(" chants powerfully.") != std::string::npos) chant = k;
        ASSERT_LT(chant + 1, log.size());
        EXPECT_TRUE(log[chant + 1].find("calls a massive stroke of lightning down upon you!") != std::string::npos ||
                    log[chant + 1].find("invokes a storm of electricity") != std::string::npos)
            << log[chant + 1];
    }
}

}  // namespace
