// Essences on new levels: the rolls a monster or an object makes, recorded
// in order through a double of maybe_place_essence; maybe_place_essence
// itself on the shipped essence kinds; and the walk over a level.
#include "world/level_essences.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "data/object_data.h"
#include "monsters/monster_fixture.h"
#include "objects/creation.h"
#include "objects/objects_fixture.h"
#include "objects/piles.h"
#include "state/level_storage.h"

using namespace monster_test_flags;

namespace {

// Compares the exact sequence of essence rolls with chances worked out by hand, then runs the
// placing function over thousands of seeds and checks its rate and stack sizes. The first fixture
// points essence_roll_hook at a recorder, so a roll leaves an entry in shared vectors and nothing
// on the floor. The derived fixture swaps the real function back in, and the last test records and
// places at once. Tests edit shared kind tables, the depth and the floor, so setup saves the
// object kinds and teardown puts them back with the hook. The constants here count from 0 to 18
// and are compared with an essence's sval, so their order matters.
enum : int { ACID, ELEC, FIRE, COLD, POISON, LIGHT, DARK, CONFUSION, FORCE, NEXUS, NETHER, CHAOS, TIME, MAGIC, LIFE,
             DEATH, KNOWLEDGE, SHIELD, BLESSING };

// One recorded roll. The essence comes first here, while the hook passes the chance before the
// essence, so record swaps them.
struct call {
    int essence, chance;
    bool operator==(const call&) const = default;
};
// Lets a failed comparison of two roll lists print readable pairs, such as (2, 12500) for fire at
// 12500.
std::ostream& operator<<(std::ostream& out, const call& c) { return out << "(" << c.essence << ", " << c.chance << ")"; }

// Filled through the plain function pointer hook, which can carry no fixture state, hence file
// scope. The helpers monster_calls and object_calls clear calls but leave call_grids alone, so the
// two match index by index only when a test clears both together.
std::vector<call> calls;
std::vector<std::pair<int, int>> call_grids;
void record(int y, int x, int chance, int essence) {
    calls.push_back({essence, chance});
    call_grids.emplace_back(y, x);
}
// For the walk over a level: the floor must really gain essences while it runs, or nothing would
// show that new ones are left out as sources.
void record_and_place(int y, int x, int chance, int essence) {
    record(y, x, chance, essence);
    maybe_place_essence(y, x, chance, essence);
}

// The position of a name in its table is its bit number: a name at index 3 gives 8. Looking flags
// up by name keeps the test cases free of bit values.
uint32_t bit(const monster_flag_names& names, const char* name) {
    for (size_t i = 0; i < names.size(); i++)
        if (!std::strcmp(names[i], name)) return uint32_t{1} << i;
    // A non-fatal failure, because the fatal kind needs a function returning void. The 0 that
    // follows sets no flag, so the caller carries on with the failure already recorded.
    ADD_FAILURE() << "no flag " << name;
    return 0;
}

// The member initialisers copy the generator's globals, so constructing one takes a snapshot of
// that moment. Comparing an older snapshot with a fresh rng_state{} tells whether any random
// number was drawn in between.
struct rng_state {
    std::array<uint32_t, RNG_TABLE_WORDS> table = rng_table;
    uint16_t index = rng_index;
    bool operator==(const rng_state&) const = default;
};

class LevelEssences : public monster_test {
protected:
    static constexpr int RACE = 5;
    std::vector<object_kind> kinds;

    void SetUp() override {
        load_shipped_objects();
        monster_test::SetUp();
        // Saved before the loop below marks essences as known, so teardown undoes that mark along
        // with whatever a test does to a kind.
        kinds.assign(object_kind_list, object_kind_list + size_limits.object_kinds);
        // As a new game has them: kinds without a flavor are known on sight.
        for (int k = 1; k < size_limits.object_kinds; k++)
            if (object_kind_list[k].tval == tval.essence) object_kind_list[k].memory |= object_memory.aware;
        ASSERT_TRUE(make_level_from_picture(open_room(5, 9)));
        // Depth 1 is what the worked numbers of most tests assume; a test that needs another depth
        // sets it itself.
        player->dungeon_level = 1;
        calls.clear();
        call_grids.clear();
        essence_roll_hook = record;
    }
    // Runs even when a fatal check in SetUp or in the test stopped it early, so later tests find
    // the real hook and the shipped kinds again.
    void TearDown() override {
        essence_roll_hook = maybe_place_essence;
        std::copy(kinds.begin(), kinds.end(), object_kind_list);
        monster_test::TearDown();
    }

    // A level-30 race with nothing but what the test adds.
    monster_kind& plain_race(int level = 30, uint32_t gen = 0) {
        race(1, "Test mouse", 'r', 0);
        // The entry is handed out by reference and callers set its flags, blows and colours
        // afterwards. Loops call this again for each case and count on starting from a race
        // without the previous case's flags.
        monster_kind& r = race(RACE, "Test beast", 'Z', level, gen);
        finish_races();
        return r;
    }
    // Needs no monster on the level, since the race index and a grid are enough. Clearing first
    // makes each result stand alone, and the copy returned survives the next call.
    static std::vector<call> monster_calls() {
        calls.clear();
        essences_from_monster(2, 2, RACE);
        return calls;
    }
    static std::vector<call> object_calls(const object_entry& o) {
        calls.clear();
        essences_from_object(2, 2, o);
        return calls;
    }

    // A kind of the shipped data made plain: no essences, level and armour given.
    static int plain_kind(int level, int base_armor = 0) {
        // The same kind is picked each time, so a second call resets the one already in use.
        // Level, armour and essences are reset here, but a flag a test adds to the kind stays
        // until teardown.
        const int k = find_kind_quietly(tval.soft_armor, 1);
        EXPECT_GT(k, 0);
        object_kind& r = object_kind_list[k];
        r.level = static_cast<uint8_t>(level);
        r.base_armor = static_cast<int16_t>(base_armor);
        r.essence_type.fill(0);
        r.essence_count.fill(0);
        return k;
    }
    // Clears the bonuses, the three flag words and the first pval, so that a roll can be traced to
    // what the test adds. The base armour stays as fill_object_from_kind set it, because the
    // armour roll compares it with the kind's.
    static object_entry object_of(int k) {
        object_entry o;
        fill_object_from_kind(&o, k);
        o.to_skill = o.to_deadliness = o.to_armor = 0;
        o.flags1 = o.flags2 = o.flags3 = 0;
        o.pval1 = 0;
        o.pval1_flags = 0;
        return o;
    }
    // Counts stacks, not single essences. The outputs describe the last essence stack in the pile
    // and are left untouched when there is none, so callers set them beforehand. An index of 0
    // ends the pile.
    static int essences_on(int y, int x, int* quantity = nullptr, int* type = nullptr) {
        int n = 0;
        for (int i = grid_pile_index[y][x]; i > 0; i = object_list[i].next_in_pile) {
            if (object_list[i].tval != tval.essence) continue;
            n++;
            if (quantity) *quantity = object_list[i].quantity;
            if (type) *type = object_list[i].sval;
        }
        return n;
    }
};

// Level 30 at depth 1: B = 30 x 30 x 125 / 9 = 12500.
struct flag_case {
    int word;  // 0 behaviour, 1 kind, 2 innate, 3 attack, 4 other
    const char* flag;
    std::vector<call> expected;
};
// Chances are fractions of the base with the remainder dropped: 12500 / 3 = 4166, 12500 / 6 =
// 2083, 12500 / 8 = 1562. Where a flag gives several essences, their order in the row is checked
// too.
const std::vector<flag_case> flag_cases = {
    {0, "IS_LIT", {{LIGHT, 6250}}},
    {1, "ANIMAL", {{LIFE, 3125}}},
    {1, "UNDEAD", {{DEATH, 3125}}},
    {1, "RES_PLAS", {{ELEC, 2083}, {FIRE, 2083}}},
    {1, "RES_WATER", {{ACID, 2083}, {COLD, 2083}}},
    {1, "RES_NEXUS", {{NEXUS, 2500}}},
    {1, "RES_NETHR", {{NETHER, 2500}}},
    {1, "RES_CHAOS", {{CHAOS, 2500}}},
    {1, "RES_DISEN", {{MAGIC, 2500}}},
    {1, "RES_TPORT", {{NEXUS, 3125}}},
    {2, "PMISSL", {{POISON, 6250}}},
    {2, "BRTH_ACID", {{ACID, 25000}}},
    {2, "BRTH_ELEC", {{ELEC, 25000}}},
    {2, "BRTH_FIRE", {{FIRE, 25000}}},
    {2, "BRTH_COLD", {{COLD, 25000}}},
    {2, "BRTH_POIS", {{POISON, 25000}}},
    {2, "BRTH_PLAS", {{ELEC, 12500}, {FIRE, 12500}}},
    {2, "BRTH_LITE", {{LIGHT, 25000}}},
    {2, "BRTH_DARK", {{DARK, 18750}}},
    {2, "BRTH_CONFU", {{CONFUSION, 25000}}},
    {2, "BRTH_SOUND", {{FORCE, 25000}}},
    {2, "BRTH_SHARD", {{FORCE, 25000}}},
    {2, "BRTH_INER", {{TIME, 6250}}},
    {2, "BRTH_GRAV", {{NEXUS, 12500}, {FORCE, 6250}}},
    {2, "BRTH_WIND", {{FORCE, 6250}}},
    {2, "BRTH_FORCE", {{FORCE, 18750}}},
    {2, "BRTH_NEXUS", {{NEXUS, 25000}}},
    {2, "BRTH_NETHR", {{NETHER, 25000}}},
    {2, "BRTH_CHAOS", {{CHAOS, 25000}}},
    {2, "BRTH_DISEN", {{MAGIC, 25000}}},
    {2, "BRTH_MANA", {{MAGIC, 25000}}},
    {2, "BRTH_TIME", {{TIME, 25000}}},
    {3, "BALL_ACID", {{ACID, 6250}}},
    {3, "BALL_FIRE", {{FIRE, 6250}}},
    {3, "BALL_COLD", {{COLD, 6250}}},
    {3, "BALL_POIS", {{POISON, 6250}}},
    {3, "BALL_LITE", {{LIGHT, 6250}}},
    {3, "BALL_DARK", {{DARK, 6250}}},
    {3, "BALL_CONFU", {{CONFUSION, 6250}}},
    {3, "BALL_ELEC", {{ELEC, 4166}}},
    {3, "BALL_SOUND", {{FORCE, 3125}}},
    {3, "BALL_SHARD", {{FORCE, 3125}}},
    {3, "BALL_WIND", {{FORCE, 3125}}},
    {3, "BALL_STORM", {{ACID, 2083}, {ELEC, 2083}, {COLD, 2083}}},
    {3, "BALL_NETHR", {{NETHER, 6250}}},
    {3, "BALL_CHAOS", {{CHAOS, 6250}}},
    {3, "BALL_MANA", {{MAGIC, 6250}}},
    {3, "BOLT_ACID", {{ACID, 4166}}},
    {3, "BOLT_FIRE", {{FIRE, 4166}}},
    {3, "BOLT_COLD", {{COLD, 4166}}},
    {3, "BOLT_POIS", {{POISON, 4166}}},
    {3, "BOLT_ICE", {{COLD, 4166}}},
    {3, "BOLT_ELEC", {{ELEC, 3125}}},
    {3, "BOLT_PLAS", {{ELEC, 2083}, {FIRE, 2083}}},
    {3, "BOLT_WATER", {{ACID, 3125}, {COLD, 1562}}},
    {3, "BOLT_NETHR", {{NETHER, 3125}}},
    {3, "BOLT_MANA", {{MAGIC, 4166}}},
    {3, "BEAM_ELEC", {{ELEC, 4166}}},
    {3, "BEAM_NETHR", {{NETHER, 4166}}},
    {3, "ARC_FORCE", {{FORCE, 4166}}},
    {3, "BEAM_ICE", {{COLD, 6250}}},
    {3, "ARC_HFIRE", {{FIRE, 1562}, {DEATH, 3125}}},
    {4, "HASTE", {{TIME, 4166}}},
    {4, "ADD_MANA", {{LIFE, 4166}}},
    {4, "HEAL", {{LIFE, 4166}}},
    {4, "CURE", {{LIFE, 4166}}},
    {4, "BLINK", {{NEXUS, 4166}}},
    {4, "TPORT", {{NEXUS, 4166}}},
    {4, "TELE_SELF_TO", {{NEXUS, 4166}}},
    {4, "TELE_TO", {{NEXUS, 4166}}},
    {4, "TELE_AWAY", {{NEXUS, 4166}}},
    {4, "TELE_LEVEL", {{NEXUS, 4166}}},
    {4, "DARKNESS", {{DARK, 2083}}},
    {4, "FORGET", {{DEATH, 3125}}},
    {4, "DRAIN_MANA", {{MAGIC, 3125}}},
    {4, "CURSE", {{DEATH, 3125}}},
    {4, "WOUND", {{DEATH, 3125}}},
    {4, "HELLDARK", {{DARK, 4166}, {DEATH, 4166}}},
    {4, "HOLY_SMITE", {{LIGHT, 4166}, {LIFE, 4166}}},
    {4, "BLIND", {{DARK, 2083}}},
    {4, "CONF", {{CONFUSION, 2083}}},
    {4, "SLOW", {{TIME, 2083}}},
    {4, "HOLD", {{TIME, 3125}}},
};

TEST_F(LevelEssences, EveryFlagOfTheTableRollsItsEssencesAtItsShareOfTheBase) {
    for (const flag_case& c : flag_cases) {
        // A fresh race for each row, or the flags of earlier rows would add their own rolls.
        monster_kind& r = plain_race();
        // Both arrays are indexed by the row's word number and must keep the same order, or a
        // flag's bit would be set in the wrong word.
        static const monster_flag_names* words[5] = {&monster_behaviour_flag_names, &monster_kind_flag_names,
                                                     &monster_innate_spell_names, &monster_attack_spell_names,
                                                     &monster_other_spell_names};
        uint32_t* fields[5] = {&r.behaviour_flags, &r.kind_flags, &r.innate_spells, &r.attack_spells, &r.other_spells};
        *fields[c.word] |= bit(*words[c.word], c.flag);
        // Whole lists are compared, so an extra roll fails just as a missing or wrong one does.
        EXPECT_EQ(monster_calls(), c.expected) << c.flag;
    }
    // Flags outside the table and a race without any give nothing.
    plain_race().kind_flags = EVIL | DEMON;
    // Empty means that the hook was not called, which differs from a call with a chance of 0.
    EXPECT_TRUE(monster_calls().empty());
}

TEST_F(LevelEssences, SeveralFlagsRollInTheOrderOfTheTableAfterTheAura) {
    monster_kind& r = plain_race();
    // A red fire-breather with an aura: the aura's fire first, then the
    // table's rows in their order, whatever the bit order of the words.
    r.default_attr = r.attr = 4;
    r.behaviour_flags = bit(monster_behaviour_flag_names, "CLOUD_SURROUND") | bit(monster_behaviour_flag_names, "IS_LIT");
    r.innate_spells = bit(monster_innate_spell_names, "BRTH_FIRE");
    r.kind_flags = UNDEAD | ANIMAL;
    r.other_spells = bit(monster_other_spell_names, "HOLD") | bit(monster_other_spell_names, "HASTE");
    // ANIMAL comes before UNDEAD and HASTE before HOLD, though the code above names them the other
    // way round. The two fire rolls stay separate: 12500 for the aura, 25000 for the breath.
    EXPECT_EQ(monster_calls(), (std::vector<call>{{FIRE, 12500}, {LIGHT, 6250}, {LIFE, 3125}, {DEATH, 3125},
                                                  {FIRE, 25000}, {TIME, 4166}, {TIME, 3125}}));
}

TEST_F(LevelEssences, AurasRollByTheirElement) {
    const uint32_t CLOUD = bit(monster_behaviour_flag_names, "CLOUD_SURROUND");
    struct aura_case {
        char symbol;
        uint8_t attr;
        const char* breath;
        std::vector<call> expected;
    };
    // The first two rows get their element from the symbol alone, with no breath. Rows with a
    // breath expect two rolls, the aura at the full base of 12500 and then the breath at twice
    // that.
    const std::vector<aura_case> cases = {
        {'m', 1, nullptr, {{POISON, 12500}}},                      // a mold's spores, kind 59
        {'W', 1, nullptr, {{DARK, 6250}}},                         // darkness, kind 23, at B/2
        {'Z', 5, "BRTH_POIS", {{POISON, 12500}, {POISON, 25000}}},  // kind 12
        {'Z', 6, "BRTH_ELEC", {{ELEC, 12500}, {ELEC, 25000}}},      // kind 9
        {'Z', 2, "BRTH_ACID", {{ACID, 12500}, {ACID, 25000}}},      // kind 8
        {'Z', 9, "BRTH_COLD", {{COLD, 12500}, {COLD, 25000}}},      // kind 11
        {'Z', 11, "BRTH_SOUND", {{FORCE, 12500}, {FORCE, 25000}}},  // kind 27
        {'Z', 15, "BRTH_CONFU", {{CONFUSION, 12500}, {CONFUSION, 25000}}},  // kind 26
        {'Z', 1, nullptr, {}},                                     // no element: nothing
    };
    for (const aura_case& c : cases) {
        monster_kind& r = plain_race();
        r.default_char = r.char_ = static_cast<uint8_t>(c.symbol);
        r.default_attr = r.attr = c.attr;
        r.behaviour_flags = CLOUD;
        if (c.breath) r.innate_spells = bit(monster_innate_spell_names, c.breath);
        EXPECT_EQ(monster_calls(), c.expected) << c.symbol << " " << int{c.attr};
    }
}

TEST_F(LevelEssences, EveryBlowRollsByItsEffect) {
    monster_kind& r = plain_race();
    for (monster_blow& b : r.blows) b = {blow_method("HIT"), blow_effect("EXP_80"), 1, 1};
    // Four equal blows make four rolls; they are neither merged nor added up. Each is 12500 / 3 =
    // 4166.
    EXPECT_EQ(monster_calls(), (std::vector<call>{{DEATH, 4166}, {DEATH, 4166}, {DEATH, 4166}, {DEATH, 4166}}));

    struct blow_case {
        const char* effect;
        call expected;
    };
    // Divisors here are less regular than in the flag table: 12500 / 12 = 1041 for BLIND, 12500 /
    // 13 = 961 for EXP_10 and 12500 / 9 = 1388 for EXP_20.
    const std::vector<blow_case> cases = {
        {"SHATTER", {FORCE, 3125}},   {"UN_BONUS", {MAGIC, 2083}}, {"UN_POWER", {MAGIC, 2083}},
        {"LOSE_MANA", {MAGIC, 2083}}, {"EAT_LITE", {DARK, 3125}},  {"POISON", {POISON, 3125}},
        {"DISEASE", {POISON, 3125}},  {"ACID", {ACID, 4166}},      {"ELEC", {ELEC, 3125}},
        {"FIRE", {FIRE, 4166}},       {"COLD", {COLD, 4166}},      {"BLIND", {DARK, 1041}},
        {"CONFUSE", {CONFUSION, 3125}}, {"HALLU", {CHAOS, 3125}},  {"EXP_10", {DEATH, 961}},
        {"EXP_20", {DEATH, 1388}},    {"EXP_40", {DEATH, 2083}},
    };
    for (const blow_case& c : cases) {
        monster_kind& s = plain_race();
        int effect = 0;
        for (size_t i = 0; i < blow_effect_names.size(); i++)
            if (!std::strcmp(blow_effect_names[i], c.effect)) effect = static_cast<int>(i);
        // The last slot counts as much as the first; HURT gives nothing.
        s.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 1, 4};
        s.blows[3] = {blow_method("TOUCH"), static_cast<uint8_t>(effect), 1, 4};
        EXPECT_EQ(monster_calls(), std::vector<call>{c.expected}) << c.effect;
    }
}

// The expected values follow level squared x (125 - depth / 2) / depth squared, in whole numbers,
// with the depth in the divisor taken as at least 3. Depths 2 and 3 therefore agree: both have 124
// over 9. A unique multiplies by 4, FRIENDS divides by 4 and FRIEND by 2. The divisor makes deep
// levels poor: at depth 10 a level-30 race has a base of just 1080.
TEST_F(LevelEssences, TheBaseTakesTheDepthTheUniqueFactorAndTheGroupDivisors) {
    const uint32_t LIT = bit(monster_behaviour_flag_names, "IS_LIT");
    struct base_case {
        int depth, level;
        uint32_t gen;
        int light;  // the IS_LIT roll, B / 2
    };
    const std::vector<base_case> cases = {
        {1, 30, 0, 6250},                  // 900 x 125 / 9
        {1, 30, UNIQUE, 25000},            // 900 x 500 / 9 = 50000
        {1, 30, FRIENDS, 1562},            // 12500 / 4
        {1, 30, FRIEND, 3125},             // 12500 / 2
        {1, 30, FRIENDS | FRIEND, 1562},   // FRIENDS alone divides
        {1, 30, UNIQUE | FRIENDS, 6250},   // 50000 / 4
        {2, 30, 0, 6200},                  // 900 x 124 / 9 = 12400
        {3, 30, 0, 6200},                  // 900 x 124 / 9 = 12400
        {10, 30, 0, 540},                  // 900 x 120 / 100 = 1080
        {40, 5, 0, 0},                     // 25 x 105 / 1600 = 1: still rolled, at 0
        {127, 100, UNIQUE, 76},            // 10000 x 248 / 16129 = 153
    };
    for (const base_case& c : cases) {
        player->dungeon_level = static_cast<int16_t>(c.depth);
        plain_race(c.level, c.gen).behaviour_flags = LIT;
        const std::vector<call> got = monster_calls();
        // Fatal, because the next line reads the first element and an empty list has none.
        ASSERT_EQ(got.size(), 1u) << c.depth;
        EXPECT_EQ(got[0], (call{LIGHT, c.light})) << "depth " << c.depth << " level " << c.level;
    }
}

TEST_F(LevelEssences, AnObjectKindWithEssencesYieldsOnlyThose) {
    const int k = plain_kind(30, 10);
    object_kind& r = object_kind_list[k];
    // The value 0 in an unused slot is also ACID, so it is the count of 0 that marks the slot as
    // empty.
    r.essence_type = {FIRE, COLD, 0, 0};
    r.essence_count = {4, 9, 0, 0};
    object_entry o = object_of(k);
    // These bonuses would roll MAGIC and SHIELD on a kind without essences. Here they must leave
    // no trace in the list.
    o.to_skill = 5;
    o.to_armor = 7;
    // V = 900 x 125 / 9 = 12500, times the square root of each count.
    EXPECT_EQ(object_calls(o), (std::vector<call>{{FIRE, 25000}, {COLD, 37500}}));
    // The slots are read all four: a count in the last one alone counts too.
    r.essence_type = {0, 0, 0, LIFE};
    r.essence_count = {0, 0, 0, 1};
    EXPECT_EQ(object_calls(o), (std::vector<call>{{LIFE, 12500}}));

    // An artifact multiplies P by 5, an ego item by 2; D' is the depth from 3 on.
    object_entry a = o;
    // With both indices set the artifact factor wins and the two do not combine: P is 125 x 5 =
    // 625, not 1250.
    a.artifact_idx = 1;
    a.ego_idx = 2;
    EXPECT_EQ(object_calls(a), (std::vector<call>{{LIFE, 62500}}));  // 900 x 625 / 9
    // Copied from the plain object rather than from the artifact, so that the ego factor is seen
    // by itself.
    object_entry e = o;
    e.ego_idx = 2;
    EXPECT_EQ(object_calls(e), (std::vector<call>{{LIFE, 25000}}));  // 900 x 250 / 9
    player->dungeon_level = 10;
    EXPECT_EQ(object_calls(e), (std::vector<call>{{LIFE, 2160}}));  // 900 x 240 / 100
}

TEST_F(LevelEssences, ACursedObjectYieldsFromItsBonusesInstead) {
    const int k = plain_kind(30, 10);
    object_kind& r = object_kind_list[k];
    r.essence_type = {FIRE, 0, 0, 0};
    r.essence_count = {4, 0, 0, 0};
    object_entry o = object_of(k);
    // The curse on the object turns the yield away from the kind's essences. Without it the four
    // fire essences set above would be the whole result, as the end of this test shows.
    o.flags3 = object_flags3.LIGHT_CURSE;
    o.to_skill = -3;
    o.to_deadliness = -4;
    o.to_armor = -2;
    // Three points above the kind's base armour of 10, which outweigh the -2 and leave a net
    // armour bonus of 1.
    o.base_armor = 13;
    // The curse's own property (yield 0), MAGIC 125 x -7 / 15 (rolled, at a
    // chance that never succeeds), then SHIELD 125 x (-2 + 13 - 10) / 15.
    EXPECT_EQ(object_calls(o), (std::vector<call>{{MAGIC, 0}, {MAGIC, -58}, {SHIELD, 8}}));
    // The kind's own curse does not count, only the object's.
    r.flags3 |= object_flags3.LIGHT_CURSE;
    o.flags3 = 0;
    // The negative bonuses are still on the object, yet none of them rolls once its own curse is
    // gone.
    EXPECT_EQ(object_calls(o), (std::vector<call>{{FIRE, 25000}}));
}

// Bonus rolls use P without the level or the depth divisor. P is 125 at depth 1, so the kind's
// level 12 appears in none of the numbers.
TEST_F(LevelEssences, BonusesOfAnArtifactAndAnEgo) {
    const int k = plain_kind(12, 4);
    object_entry o = object_of(k);
    o.to_skill = 6;
    o.to_deadliness = 3;
    o.to_armor = 2;
    // Equal to the kind's base armour, so SHIELD comes from to_armor alone.
    o.base_armor = 4;
    EXPECT_EQ(object_calls(o), (std::vector<call>{{MAGIC, 75}, {SHIELD, 16}}));  // 125 x 9 / 15, 125 x 2 / 15
    o.artifact_idx = 3;
    EXPECT_EQ(object_calls(o), (std::vector<call>{{MAGIC, 375}, {SHIELD, 83}}));  // P 625
    // Must be cleared before the ego is tried, since an artifact index takes precedence over an
    // ego index.
    o.artifact_idx = 0;
    o.ego_idx = 3;
    player->dungeon_level = 30;  // P = (125 - 15) x 2
    // P is 220 here: 220 x 9 / 15 = 132 and 220 x 2 / 15 = 29, the remainder dropped.
    EXPECT_EQ(object_calls(o), (std::vector<call>{{MAGIC, 132}, {SHIELD, 29}}));
}

TEST_F(LevelEssences, PropertiesRollByTheTableOfObjectProperties) {
    const int k = plain_kind(20);
    // The kind's essences do not count: the object is cursed.
    object_kind_list[k].essence_type = {FIRE, 0, 0, 0};
    object_kind_list[k].essence_count = {4, 0, 0, 0};
    object_entry o = object_of(k);
    o.pval1 = 3;
    // Two flags on one pval give two rolls, each with its own yield.
    o.pval1_flags = object_flag(object_pval_flag_names, "STEALTH") | object_flag(object_pval_flag_names, "SPEED");
    o.pval2 = -2;  // a pval below 0 makes no roll
    o.pval2_flags = object_flag(object_pval_flag_names, "STR");
    o.flags1 = object_flag(object_flag1_names, "SLAY_EVIL");
    o.flags2 = object_flag(object_flag2_names, "RES_COLD");
    // The curse makes the properties count in place of the kind's fire. A helpful property such as
    // REGEN still rolls on a cursed object.
    o.flags3 = object_flag(object_flag3_names, "REGEN") | object_flag(object_flag3_names, "LIGHT_CURSE");
    o.to_skill = 2;
    o.to_deadliness = 4;
    o.to_armor = 3;
    // P = 125. Stealth (50) and Speed (200) at P x yield / 100; Slay Evil
    // (100), Resist Cold (100), Regeneration (50) and the curse itself (0)
    // at P x yield / 12; then the bonuses.
    EXPECT_EQ(object_calls(o), (std::vector<call>{{DARK, 62}, {TIME, 250}, {BLESSING, 1041}, {COLD, 1041},
                                                  {LIFE, 520}, {MAGIC, 0}, {MAGIC, 50}, {SHIELD, 25}}));
    // A pval of 0 is no pval in use, whatever flags it carries; the size of a
    // pval in use does not matter.
    o.pval1 = 0;
    o.flags1 = o.flags2 = 0;
    // The curse has to stay: without it the kind's fire essences would come back as the yield.
    o.flags3 = object_flag(object_flag3_names, "LIGHT_CURSE");
    EXPECT_EQ(object_calls(o), (std::vector<call>{{MAGIC, 0}, {MAGIC, 50}, {SHIELD, 25}}));
    o.pval1 = 9;
    // The same 62 and 250 as with a pval of 3.
    EXPECT_EQ(object_calls(o), (std::vector<call>{{DARK, 62}, {TIME, 250}, {MAGIC, 0}, {MAGIC, 50}, {SHIELD, 25}}));
}

// maybe_place_essence itself, on the shipped essence kinds.
class PlaceEssence : public LevelEssences {
protected:
    // The base setup installs the recorder, so the real function has to go in after it. The
    // inherited teardown needs no change.
    void SetUp() override {
        LevelEssences::SetUp();
        essence_roll_hook = maybe_place_essence;
    }
};

TEST_F(PlaceEssence, AnUnknownEssenceMakesNothingAndDrawsNothing) {
    const rng_state before;
    maybe_place_essence(2, 2, 100000, 19);
    maybe_place_essence(2, 2, 100000, -1);
    // The stronger of the two checks. Even a known essence is placed in just about a third of
    // tries at so large a chance, so an empty grid alone would prove little, while an untouched
    // generator shows that no roll was made.
    EXPECT_EQ(rng_state{}, before);
    EXPECT_EQ(essences_on(2, 2), 0);
}

TEST_F(PlaceEssence, ChancesUpTo333MakeOneEssenceAtThatRate) {
    for (int chance : {0, -50, 1, 200, 333}) {
        int made = 0;
        for (int seed = 0; seed < 3000; seed++) {
            // One seed for each trial makes the counts the same in every run, so the tolerance
            // below cannot fail now and then by bad luck.
            rng_seed_table(static_cast<uint32_t>(seed));
            // Essences left from the last trial would merge with the new one and spoil the
            // quantity of 1.
            clear_grid_pile(2, 2);
            maybe_place_essence(2, 2, chance, FIRE);
            int quantity = 0, type = -1;
            const int n = essences_on(2, 2, &quantity, &type);
            if (!n) continue;
            made++;
            EXPECT_EQ(quantity, 1);
            EXPECT_EQ(type, FIRE);
        }
        // The chance is per mille, and a negative one counts as 0: 200 expects 0.2, or about 600
        // of the 3000 trials.
        const double rate = made / 3000.0, expected = std::max(chance, 0) / 1000.0;
        EXPECT_NEAR(rate, expected, 0.03) << chance;
        // The tolerance of 0.03 would let up to 90 essences through, so a chance of 0 or less is
        // checked for exactly none.
        if (chance <= 0) {
            EXPECT_EQ(made, 0);
        }
    }
}

// Above 333 the rate stays at a third and the surplus goes into the quantity, chance / 333, with
// the fraction rounded up or down at random. 25000 is 75 x 333 + 25, so 76 is rare, but about a
// thousand successful trials are enough to meet it.
TEST_F(PlaceEssence, LargerChancesMakeStacksAt333PerMille) {
    struct stack_case {
        int chance, low, high;
    };
    // 400 / 333 rounds to 1 or 2; a breath at 2 x 12500 gives 75 or 76;
    // 40000 / 333 = 120 is capped at 99.
    for (const stack_case& c : {stack_case{400, 1, 2}, stack_case{499, 1, 2}, stack_case{25000, 75, 76},
                                stack_case{40000, 99, 99}}) {
        int made = 0;
        bool saw_low = false, saw_high = false;
        for (int seed = 0; seed < 3000; seed++) {
            rng_seed_table(static_cast<uint32_t>(seed));
            clear_grid_pile(2, 2);
            maybe_place_essence(2, 2, c.chance, DARK);
            int quantity = 0;
            if (!essences_on(2, 2, &quantity)) continue;
            made++;
            EXPECT_GE(quantity, c.low) << c.chance;
            EXPECT_LE(quantity, c.high) << c.chance;
            saw_low |= quantity == c.low;
            saw_high |= quantity == c.high;
        }
        EXPECT_NEAR(made / 3000.0, 0.333, 0.03) << c.chance;
        // Both ends must occur. Rounding that went down each time would stay within the range and
        // pass the checks in the loop. For the capped case the two ends are the same number.
        EXPECT_TRUE(saw_low && saw_high) << c.chance;
    }
}

TEST_F(PlaceEssence, LikeEssencesMergeIntoStacksOfAtMost99) {
    int placed = 0;
    for (int seed = 0; seed < 200 && placed < 3; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        const int before = object_count;
        int before_quantity = 0;
        essences_on(2, 2, &before_quantity);
        // 40 x 333 exactly, so no fraction is left to round and each success adds forty.
        maybe_place_essence(2, 2, 13320, TIME);  // forty a time
        int quantity = 0;
        essences_on(2, 2, &quantity);
        // A new stack shows in the object count, a merge in the quantity alone: going from 40 to
        // 80 leaves the count as it was. Both signs are needed to recognise the three successes.
        if (object_count != before || quantity != before_quantity) placed++;
    }
    ASSERT_EQ(placed, 3);
    // 40 and 40 make one stack of 80; the third forty would pass 99 and
    // starts a stack of its own.
    std::vector<int> stacks;
    for (int i = grid_pile_index[2][2]; i > 0; i = object_list[i].next_in_pile) stacks.push_back(object_list[i].quantity);
    // The newest stack lies at the head of the pile, so the third forty is listed before the
    // eighty.
    EXPECT_EQ(stacks, (std::vector<int>{40, 80}));
}

TEST_F(PlaceEssence, TerrainThatHoldsNoObjectsNeverGetsOne) {
    for (int f : {static_cast<int>(feat.lava), static_cast<int>(feat.water)}) {
        cave_feat[2][2] = static_cast<uint8_t>(f);
        // Guards the premise: if this terrain could hold objects, an empty grid below would mean
        // something else.
        ASSERT_FALSE(feature_list[f].flags & TF_OBJECT);
        for (int seed = 0; seed < 100; seed++) {
            rng_seed_table(static_cast<uint32_t>(seed));
            // About one try in three would succeed on open floor, so a hundred seeds leave no room
            // for an empty grid by chance.
            maybe_place_essence(2, 2, 100000, FIRE);
        }
        EXPECT_EQ(grid_pile_index[2][2], 0);
    }
}

TEST_F(PlaceEssence, AFullObjectListMakesNothingAndRemovesNothing) {
    const int k = plain_kind(5);
    object_entry o = object_of(k);
    // Fills the list to its limit with objects tied to no grid, so the tested grid starts with an
    // empty pile.
    while (object_list_size < size_limits.objects) {
        const int i = grab_object_slot();
        // Slot 0 stands for no slot. Stopping here also keeps the loop from running on when the
        // list cannot grow.
        ASSERT_GT(i, 0);
        object_list[i] = o;
    }
    const int count = object_count;
    for (int seed = 0; seed < 60; seed++) {
        rng_seed_table(static_cast<uint32_t>(seed));
        maybe_place_essence(2, 2, 333, ACID);
    }
    EXPECT_EQ(grid_pile_index[2][2], 0);
    EXPECT_EQ(object_count, count);
    // Each slot must still hold the filler kind, which shows that no object was dropped or
    // overwritten to make room. Slot 0 is skipped because it is not a real object.
    for (int i = 1; i < size_limits.objects; i++) EXPECT_EQ(object_list[i].k_idx, k) << i;
}

TEST_F(LevelEssences, TheLevelWalkVisitsMonstersThenEachPileAsItWas) {
    // Monsters at (2, 3) and (4, 6); two objects under the first, an essence
    // lying there (never a source) and one object on the border (skipped).
    monster_kind& r = plain_race();
    r.innate_spells = bit(monster_innate_spell_names, "BRTH_FIRE");
    put(RACE, 2, 3);
    put(RACE, 4, 6);
    const int k = plain_kind(30);
    object_kind_list[k].essence_type = {COLD, 0, 0, 0};
    // A count of 1 has a square root of 1, so each object rolls cold at the plain 12500.
    object_kind_list[k].essence_count = {1, 0, 0, 0};
    object_entry o = object_of(k);
    ASSERT_GT(pile_object_at_grid(2, 3, &o), 0);
    // The bonus keeps the objects apart as two sources and adds no roll of its own, since the
    // kind's essences take its place.
    o.to_skill = 1;  // not stackable with the first
    ASSERT_GT(pile_object_at_grid(2, 3, &o), 0);
    object_entry essence;
    fill_object_from_kind(&essence, find_kind_quietly(tval.essence, LIFE));
    ASSERT_GT(pile_object_at_grid(2, 3, &essence), 0);
    // Linked by hand: the slot's coordinates and the grid's pile index have to agree for the pile
    // to be found there.
    const int border = grab_object_slot();
    object_list[border] = o;
    object_list[border].grid_y = 0;
    object_list[border].grid_x = 3;
    grid_pile_index[0][3] = static_cast<int16_t>(border);
    essence_roll_hook = record_and_place;
    // The floor is not cleared between passes, so essences from earlier passes pile up. The
    // expected list stays the same, which shows that they are never used as sources.
    for (int seed = 0; seed < 20; seed++) {
        calls.clear();
        call_grids.clear();
        rng_seed_table(static_cast<uint32_t>(seed));
        make_level_essences();
        // The fire breath of the first monster, the two objects' cold (never
        // the essences made just before), then the second monster.
        ASSERT_EQ(calls, (std::vector<call>{{FIRE, 25000}, {COLD, 12500}, {COLD, 12500}, {FIRE, 25000}}));
        // Entries pair up with the rolls above by index. Grid (0, 3) is absent, so the border pile
        // was not visited.
        EXPECT_EQ(call_grids, (std::vector<std::pair<int, int>>{{2, 3}, {2, 3}, {2, 3}, {4, 6}}));
    }
}

}  // namespace
