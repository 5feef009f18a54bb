// The short descriptions of the effect routines (mode 2): they change
// nothing, and their texts; and every shipped kind of the six types against
// the rows that do something.
#include "use_fixture.h"

#include <cstring>
#include <set>

#include "spells/device_effects.h"
#include "spells/one_shot_effects.h"
#include "state/level_storage.h"
#include "world/trap_list.h"

namespace {

// Asks the effect routines for their descriptions of object types 55, 65, 66, 70, 75 and 80 and
// checks the texts and the absence of side effects. Each text comes through describe, which
// chooses the routine by type, while world_state copies the globals before and after so that the
// two copies can be compared. The figures in the texts depend on the skills set in SetUp, on
// whether the kind is recognised and on the player's counters, so a test sets these before it
// asks. The last test compares the shipped kinds with the routines' rows in both directions.
bool effect_type(int t) { return t == 55 || t == 65 || t == 66 || t == 70 || t == 75 || t == 80; }

// Types 70, 75 and 80 go to the one-shot routine and everything else to the device routine, types
// outside the six included. The two flags are there only because the device routine takes their
// addresses; their values are dropped.
std::string describe(const object_entry& o) {
    object_entry copy = o;
    if (o.tval == 70 || o.tval == 75 || o.tval == 80) return one_shot_object_effect(EFFECT_MODE_DESCRIBE, &copy).text;
    bool identified = false, used = false;
    return device_object_effect(EFFECT_MODE_DESCRIBE, &copy, &identified, &used, false).text;
}

// Everything a description might touch, as bytes.
struct world_state {
    std::vector<uint8_t> player_bytes, grids, objects, monsters, rng;
    int messages = 0;
    std::string newest;
    int32_t consumes = 0, noticed = 0, learn = 0;
    int16_t tracked = 0;

    // The arrays are copied whole as raw bytes, so a change to any field shows without naming it.
    // Pointers inside the records are compared as addresses, not by what they point to.
    static world_state now() {
        world_state w;
        const auto bytes = [](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            return std::vector<uint8_t>(b, b + n);
        };
        w.player_bytes = bytes(player, sizeof *player);
        // Row size times row count gives the size of the grid; the limits of the object and
        // monster lists below are known only at run time.
        w.grids = bytes(cave_info, sizeof(cave_info[0]) * LEVEL_MAX_ROWS);
        const std::vector<uint8_t> feats = bytes(cave_feat, sizeof(cave_feat[0]) * LEVEL_MAX_ROWS);
        // Features are appended to the grid flags so that one member covers both arrays.
        w.grids.insert(w.grids.end(), feats.begin(), feats.end());
        w.objects = bytes(object_list, sizeof(object_entry) * static_cast<size_t>(size_limits.objects));
        w.monsters = bytes(monster_list, sizeof(dungeon_monster) * static_cast<size_t>(size_limits.monsters));
        w.rng = bytes(rng_table.data(), sizeof rng_table);
        // The position in the table is part of the random state too, so it joins the table as one
        // more byte.
        w.rng.push_back(static_cast<uint8_t>(rng_index));
        w.messages = logged_message_count();
        // Message 0 is the newest and is read only when the log holds one.
        w.newest = w.messages ? logged_message_text(0) : "";
        w.consumes = use_consumes_object;
        w.noticed = use_effect_noticed;
        w.learn = use_learn_state;
        w.tracked = tracked_floor_object;
        return w;
    }
    // Compares member by member, so a member added to the struct and filled in now() is covered
    // without further work.
    bool operator==(const world_state&) const = default;
};

class DescribeTest : public use_test {
protected:
    // The base sets up first and the skills are laid over it. Device skill 40 feeds the DS figures
    // in the row table, and Holy Alliance 30 the duration expected of 70:37.
    void SetUp() override {
        use_test::SetUp();
        skill(SKILL_MAGICAL_DEVICE, 40);
        skill(SKILL_HOLY_ALLIANCE, 30);
    }
    static std::vector<int> effect_kinds() {
        std::vector<int> out;
        // Kind 0 and entries without a name are passed over.
        for (int k = 1; k < size_limits.object_kinds; k++)
            if (object_kind_list[k].name && effect_type(object_kind_list[k].tval)) out.push_back(k);
        return out;
    }
    static object_entry of_kind(int k) {
        object_entry o{};
        fill_object_from_kind(&o, k);
        return o;
    }
};

TEST_F(DescribeTest, DescribingChangesNothing) {
    const std::vector<int> kinds = effect_kinds();
    // A fixed count keeps the loops below from passing on an empty or shortened list; it has to
    // change whenever a kind of these types is added or removed.
    ASSERT_EQ(kinds.size(), 238u) << "the shipped staffs, wands, rods, scrolls, potions and food";
    // This flag starts at 1 and the next two at 0, so clearing the first or setting either of the
    // others shows up in the comparison.
    use_consumes_object = 1;
    use_effect_noticed = 0;
    use_learn_state = 0;
    for (const bool aware : {false, true}) {
        for (const int k : kinds) {
            const object_entry o = of_kind(k);
            set_aware(o, aware);
            SCOPED_TRACE(testing::Message() << o.tval << ":" << int{o.sval} << (aware ? " aware" : ""));
            object_entry copy = o;
            const world_state before = world_state::now();
            const std::string text = describe(copy);
            const world_state after = world_state::now();
            if (o.tval == 55 && o.sval == 7) {
                // The staff of starshine draws its beam count afresh: only the random state moves.
                world_state same_draws = after;
                // Only the random state is put back to its earlier value, so every other member is
                // still compared.
                same_draws.rng = before.rng;
                EXPECT_TRUE(same_draws == before);
            } else {
                EXPECT_TRUE(after == before);
            }
            EXPECT_EQ(std::memcmp(&copy, &o, sizeof o), 0);
            if (o.tval == 66 && !text.empty()) {
                // The closing words take their number from the kind's pval; a pval of 200 gives
                // "every 200 turns".
                const std::string every = "every " + std::to_string(kind_of(o).pval) + " turns";
                // The length is tested first because the subtraction is unsigned and would wrap
                // for a shorter text.
                EXPECT_TRUE(text.size() >= every.size() && text.compare(text.size() - every.size(), every.size(), every) == 0)
                    << text;
                // The turns either stand alone, as for 66:0, or follow a closing bracket and a
                // space, as for 66:14.
                EXPECT_TRUE(text == every || text.find(") " + every) != std::string::npos) << text;
            }
        }
    }
}

// The 50 in DS rounds to the nearest whole: DS(6, 54) is 6 + 1970 / 100 = 25, hence 25d8. Kinds
// listed both ways describe a larger effect while unrecognised, such as 60-90 against 20-30 for
// 75:29.
TEST_F(DescribeTest, TheTextsOfTheRows) {
    struct row {
        int type, sub_type;
        bool aware;
        const char* text;
    };
    // Device skill 40: DS(low, high) = low + (40 x (high - low) + 50) / 100.
    const row rows[] = {
        {75, 34, false, "(heal 5d10)"},
        {75, 34, true, "(heal 2d10)"},
        {75, 29, false, "(duration 60-90)"},
        {75, 29, true, "(duration 20-30)"},
        {75, 37, true, "(heal 300)"},
        {75, 39, false, "(heal ****)"},
        {75, 5, false, "(but it does cure poison)"},
        {75, 0, false, "(food value: 500)"},
        {75, 6, false, ""},
        {75, 24, false, "(duration 350-500)"},
        {75, 30, true, "(duration 60-80)"},
        {75, 61, false, "(duration 160-240)"},
        {75, 62, true, "(duration 30-50)"},
        {55, 22, false, "(duration: 20-45)"},
        {55, 25, false, "(damage: 100)"},
        {55, 16, false, "(heal about 20%, reduce cuts)"},
        {55, 32, false, "(damage: 32-64)"},        // DS(0, 80) with no chaos cast
        {55, 31, false, "(damage: 80-180)"},       // DS(0, 200), + 100
        {66, 9, false, "(heal about 50%, cure cuts and stunning) every 200 turns"},
        {66, 14, false, "(chance: 95%) every 30 turns"},
        {66, 0, false, "every 50 turns"},
        {66, 11, false, "(duration: 20-45) every 300 turns"},
        {66, 28, false, "(damage: 25d8) every 20 turns"},  // DS(6, 54)
        {65, 4, false, "(chance: 95%)"},
        {65, 6, false, "(damage 50-70)"},                  // DS(10, 110)
        {65, 14, false, "(damage: 2d6)"},
        {65, 15, false, "(damage: 7d8)"},                  // DS(5, 10)
        {65, 23, false, "(various effects)"},
        {65, 28, false, "(damage: 144-174)"},              // DS(80, 240)
        {65, 30, false, "(damage and effects variable)"},
        {70, 42, false, "(damage ~10 for ~15 turns)"},
        {70, 8, false, "(range 10)"},
        {70, 31, false, "(attacks 90-120)"},
        {70, 31, true, "(attacks 30-40)"},
        {70, 35, false, "(duration 120-240)"},
        {70, 37, false, "(duration 30-55)"},               // Holy Alliance 30
        {70, 38, false, "(glyphs: 0 out of 4)"},
        {70, 43, false, "(damage 75 each beam, radius 13)"},
        {80, 14, false, "(duration: 120)"},                // power 20 + 100
        {80, 22, false, "(duration: 10-20)"},
        {80, 24, false, "(duration: 30-60)"},
        {80, 32, false, "(food value: 5000)"},
        {80, 0, false, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.type << ":" << r.sub_type << (r.aware ? " aware" : ""));
        const object_entry o = make(r.type, r.sub_type);
        // Awareness belongs to the kind and outlasts the object, so it is set for every row, false
        // included; 75:34 appears with both values.
        set_aware(o, r.aware);
        EXPECT_EQ(describe(o), r.text);
    }
}

TEST_F(DescribeTest, TextsThatFollowTheCharactersState) {
    // A counter already running turns the full duration into an extension: 60-90 becomes 2-20
    // longer, and 1-10 once the kind is recognised.
    player->counter_haste = 5;
    EXPECT_EQ(describe(make(75, 29)), "(duration 2-20 longer)");
    object_entry quickening = make(75, 29);
    set_aware(quickening, true);
    EXPECT_EQ(describe(quickening), "(duration 1-10 longer)");
    EXPECT_EQ(describe(make(55, 22)), "(duration: 1-10 longer)");
    player->counter_blessed = 5;
    EXPECT_EQ(describe(make(70, 33)), "(duration 15-30 longer)");
    // With this counter running the 120 of the row table is halved to 60.
    player->counter_clear_mind = 5;
    EXPECT_EQ(describe(make(80, 14)), "(duration: 60)");
    player->race = 5;  // Half-Orc
    EXPECT_EQ(describe(make(80, 38)), "(food, reduce pois/stun/cut, heal)");
    player->race = 0;
    EXPECT_EQ(describe(make(80, 38)), "(food, reduce pois/cut)");
    glyph_count = 3;
    EXPECT_EQ(describe(make(70, 38)), "(glyphs: 3 out of 4)");
    // Back to the count on which the row table's "0 out of 4" rests.
    glyph_count = 0;
    // The staff of starshine: the damage, and a fresh count of beams from
    // DS(10, 20) = 14 up to 30 each time.
    std::set<std::string> seen;
    // The set drops repeats. From 14 to 30 there are 17 possible counts, so more than 5 different
    // texts in 200 calls shows that the count is drawn anew.
    for (int i = 0; i < 200; i++) seen.insert(describe(make(55, 7)));
    EXPECT_GT(seen.size(), 5u);
    for (const std::string& t : seen) {
        int damage = 0, beams = 0;
        // sscanf returns the number of values converted, so 2 means both numbers were read.
        ASSERT_EQ(std::sscanf(t.c_str(), "(damage: %d * %d)", &damage, &beams), 2) << t;
        EXPECT_EQ(damage, 35);
        EXPECT_GE(beams, 14);
        EXPECT_LE(beams, 30);
    }
}

TEST_F(DescribeTest, BadInputDescribesAsNothing) {
    object_entry o = make(75, 34);
    // The sub-type is changed after make, so the object keeps a valid kind index while its
    // sub-type matches no row.
    o.sval = 63;
    EXPECT_EQ(describe(o), "");
    o = make(66, 9);
    o.sval = 32;
    EXPECT_EQ(describe(o), "");
    o = make(55, 4);
    // One past the last valid index, since kinds run from 0 to the limit less 1.
    o.k_idx = static_cast<int16_t>(size_limits.object_kinds);
    EXPECT_EQ(describe(o), "");
    // Type 23 belongs to neither routine. Both are called directly because describe would send it
    // to the device routine alone.
    o = make(23, 4);
    object_entry copy = o;
    EXPECT_STREQ(one_shot_object_effect(EFFECT_MODE_DESCRIBE, &copy).text, "");
    bool identified = false, used = false;
    // Use mode this time: a foreign type must give no text and leave used false.
    EXPECT_STREQ(device_object_effect(EFFECT_MODE_USE, &copy, &identified, &used, false).text, "");
    EXPECT_FALSE(used);
}

// A kind without an acting row fails in the first loop, and an acting row without a kind in the
// second. Both loops split the types at 70, as describe does.
TEST_F(DescribeTest, EveryShippedSubTypeHasARowAndEveryRowAKind) {
    std::set<std::pair<int, int>> shipped;
    for (const int k : effect_kinds()) {
        const object_kind& r = object_kind_list[k];
        shipped.insert({r.tval, r.sval});
        EXPECT_TRUE(r.tval >= 70 ? one_shot_row_acts(r.tval, r.sval) : device_row_acts(r.tval, r.sval))
            << "kind " << k << " (" << int{r.tval} << ":" << int{r.sval} << ") has no row that acts";
    }
    for (const int type : {55, 65, 66, 70, 75, 80}) {
        // Covers every value a one-byte sub-type can hold. Rows that do not act are skipped, as
        // the loop above already rejects a shipped kind with such a row.
        for (int s = 0; s < 256; s++) {
            const bool acts = type >= 70 ? one_shot_row_acts(type, s) : device_row_acts(type, s);
            if (acts) {
                EXPECT_TRUE(shipped.count({type, s})) << type << ":" << s << " acts but no kind is shipped";
            }
        }
    }
}

}  // namespace
