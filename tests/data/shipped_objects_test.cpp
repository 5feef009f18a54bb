// The object kinds and flavors that ship in lib/edit: they load through the
// real readers, and they hold every kind, field and flavor the game's code
// counts on.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/limits.h"
#include "data/object_data.h"
#include "data_fixture.h"

namespace {

// The literal 1 is made unsigned before the shift so that bit(31) is well defined. n must stay
// within 0 to 31; bit(6) gives 0x40.
constexpr uint32_t bit(int n) { return uint32_t{1} << n; }

// Loads the shipped files into the global tables afresh for each test and frees them afterwards.
// The static helpers below hold no state of their own: they read those tables, so they are only
// usable between SetUp and TearDown.
class ShippedObjectsTest : public data_dirs_test {
protected:
    void SetUp() override {
        data_dirs_test::SetUp();
        use_edit_dir(QUELMIRE_SOURCE_DIR "/lib/edit");
        // The limits load before the object and flavor files because size_limits gives the number
        // of records in those tables. The edit directory has to be chosen before any of the three
        // loads, and the base SetUp has to run before that.
        load_limits_file();
        load_object_file();
        load_flavor_file();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test walks a
        // null table. TearDown still runs in that case.
        ASSERT_NE(object_kind_list, nullptr);
        ASSERT_NE(flavor_list, nullptr);
    }
    void TearDown() override {
        // The tables are released before the base class undoes its own setup, the reverse of the
        // order in SetUp.
        free_object_file();
        free_flavor_file();
        data_dirs_test::TearDown();
    }

    // The record stores an offset into one shared name buffer, not a pointer. For an undefined
    // kind the offset is 0, so the result means something only when defined(i) holds.
    static std::string name_of(int i) { return object_kind_names + object_kind_list[i].name; }
    // A name offset of 0 marks an unused record. Gaps in the numbering are normal, so loops over
    // the table test this before reading other fields.
    static bool defined(int i) { return object_kind_list[i].name != 0; }
    // Builds the text that failure messages show, such as "kind 12 'Poison' (80,6)": index, name,
    // then tval and sval.
    static std::string label(int i) {
        const object_kind& k = object_kind_list[i];
        return "kind " + std::to_string(i) + " '" + name_of(i) + "' (" + std::to_string(k.tval) + "," +
               std::to_string(k.sval) + ")";
    }
    // The first kind with the pair, as kind_index_of finds it; 0 for none.
    static int find(int tval, int sval) {
        // The search starts at record 1, so index 0 can never be a hit and is free to mean "none".
        // If two kinds shared a pair, the lower index would win and the other could not be reached
        // this way.
        for (int i = 1; i < size_limits.object_kinds; i++) {
            if (defined(i) && object_kind_list[i].tval == tval && object_kind_list[i].sval == sval) return i;
        }
        return 0;
    }
    // Returns indices in rising order, which the ammunition test relies on to find neighbours. A
    // tval without kinds gives an empty vector, and a loop over that checks nothing, so tests that
    // need at least one kind must assert it themselves.
    static std::vector<int> of_tval(int tval) {
        std::vector<int> out;
        for (int i = 1; i < size_limits.object_kinds; i++) {
            if (defined(i) && object_kind_list[i].tval == tval) out.push_back(i);
        }
        return out;
    }
    // A slot counts as used when either number is non-zero, so depth 0 with chance 5 is a real
    // entry. Only a slot with both at 0 is empty.
    static bool allocated(const object_kind& k) {
        for (int p = 0; p < OBJECT_ALLOC_POINTS; p++) {
            if (k.alloc_depth[p] != 0 || k.alloc_chance[p] != 0) return true;
        }
        return false;
    }
    // The kind's allocation weight at a depth, as the kind table builds it.
    static int weight_at(const object_kind& k, int depth) {
        // The used slots are points on a curve of chance against depth. One pass finds the two
        // points around the requested depth: lower is the deepest one not below it, upper the
        // shallowest one below it. Either stays -1 when there is no such point. The slots need not
        // be sorted for this.
        int lower = -1;
        int upper = -1;
        for (int p = 0; p < OBJECT_ALLOC_POINTS; p++) {
            if (k.alloc_depth[p] == 0 && k.alloc_chance[p] == 0) continue;
            const int d = k.alloc_depth[p];
            if (d <= depth && (lower < 0 || d >= k.alloc_depth[lower])) lower = p;
            if (d > depth && (upper < 0 || d < k.alloc_depth[upper])) upper = p;
        }
        // Above its first point a kind has no weight at all; the curve does not reach back towards
        // depth 0.
        if (lower < 0) return 0;
        const int ld = k.alloc_depth[lower];
        const int lc = k.alloc_chance[lower];
        // Past the last point the chance stays constant, so a single point at depth 5 covers every
        // depth from 5 down. Returning here also keeps upper = -1 from being used as an index
        // below.
        if (upper < 0 || depth == ld) return lc;
        const int ud = k.alloc_depth[upper];
        const int uc = k.alloc_chance[upper];
        // Linear interpolation in whole numbers. With chance 20 at depth 10 and 40 at depth 20,
        // depth 15 gives 20 + 5 * 20 / 10 = 30. The divisor cannot be 0, since ud is greater than
        // depth and ld is not. Multiplying before dividing keeps the fraction from being lost
        // early.
        return lc + (depth - ld) * (uc - lc) / (ud - ld);
    }
};

// The whole file text, for the checks the records cannot show.
std::string read_edit_file(const char* name) {
    // Binary mode hands over the bytes unchanged, so stray carriage returns reach the byte check.
    // A file that cannot be opened yields an empty string, which the caller has to test for.
    std::ifstream in(std::string(QUELMIRE_SOURCE_DIR "/lib/edit/") + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tvals a kind may carry. A tval added here also needs a place in one of the sets of
// NamesCarryTheMarkersTheirTemplatesNeed, or its names go unchecked there; 2 and 80 are handled by
// sval in that test instead.
const std::set<int> tval_catalogue = {1,  2,  3,  5,  6,  7,  10, 16, 17, 18, 20, 21, 22, 23, 25,
                                      26, 27, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 45, 55,
                                      65, 66, 70, 75, 77, 80, 90, 91, 92, 93, 98, 99, 100};

// Activations that the activation tables carry out.
bool activation_handled(int a) {
    // Both ends of a range are included, so a lone number is written as {103, 103}. Numbers in the
    // gaps, such as 5 or 245, are not handled, and neither is 0, which callers treat as "no
    // activation" and do not pass in.
    static const std::vector<std::pair<int, int>> ranges = {
        {1, 4},     {6, 7},     {10, 14},   {22, 28},   {32, 34},   {37, 38},   {41, 45},   {51, 57},
        {61, 63},   {69, 75},   {78, 86},   {89, 95},   {99, 101},  {103, 103}, {125, 192}, {205, 206},
        {209, 214}, {218, 223}, {227, 230}, {239, 244}, {246, 246}, {248, 250}, {252, 255}};
    for (auto [lo, hi] : ranges) {
        if (a >= lo && a <= hi) return true;
    }
    return false;
}

// Checks the raw text first, then parses each file into a local header to get the error code and
// line number, and last looks at the tables that SetUp loaded to see how full they are.
TEST_F(ShippedObjectsTest, FilesParseCleanlyAndFitTheirLimits) {
    for (const char* file : {"object.txt", "flavor.txt"}) {
        const std::string text = read_edit_file(file);
        ASSERT_FALSE(text.empty()) << file;
        // Tabs and bytes of 128 and up are lost or expanded by the line reader.
        for (size_t i = 0; i < text.size(); i++) {
            // A carriage return (13) fails as well, so the files must keep plain newline endings.
            // The assertion is fatal so that one bad byte gives one message, not thousands.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            ASSERT_TRUE(c == '\n' || (c >= 32 && c < 127)) << file << " byte " << i;
        }
    }

    data_file_header header;
    object_header_init(&header);
    const int object_code = parse_fixture(read_edit_file("object.txt"), &header);
    EXPECT_EQ(object_code, 0) << "object.txt line " << edit_file_line;
    // Names and texts leave room to grow in the shared buffers.
    EXPECT_LT(header.name_bytes, size_limits.name_bytes / 2);
    EXPECT_LT(header.text_bytes, size_limits.text_bytes / 2);
    // The same header object is used again for the flavor file, so what the first parse allocated
    // is released before it is set up anew.
    data_file_free(&header);

    flavor_header_init(&header);
    const int flavor_code = parse_fixture(read_edit_file("flavor.txt"), &header);
    EXPECT_EQ(flavor_code, 0) << "flavor.txt line " << edit_file_line;
    data_file_free(&header);

    int highest_kind = 0;
    int count = 0;
    for (int i = 1; i < size_limits.object_kinds; i++) {
        if (!defined(i)) continue;
        highest_kind = i;
        count++;
    }
    // A floor on the count catches a file that parses without error but has lost a large part of
    // its records.
    EXPECT_GE(count, 350);
    // Room for new kinds without changing K, which savefiles record.
    EXPECT_LE(highest_kind + 40, size_limits.object_kinds);
    // Record 0 has to stay empty: the loops start at 1, and find() returns 0 for "no such kind".
    EXPECT_FALSE(defined(0));

    int highest_flavor = 0;
    for (int i = 1; i < size_limits.flavors; i++) {
        if (flavor_list[i].tval) highest_flavor = i;
    }
    EXPECT_EQ(flavor_list[0].tval, 0) << "the flavor walk starts at record 1";
    // With a limit of 240 the highest flavor may be 200, which leaves records 201 to 239 free.
    EXPECT_LE(highest_flavor + 40, size_limits.flavors);
}

TEST_F(ShippedObjectsTest, EveryKindHasSoundBasicFields) {
    // Placeholder bits that a flag name in the data could only set by mistake.
    const uint32_t pval_spare = bit(6) | bit(7) | bit(19) | 0xFF800000u;
    // A bit in one of these masks must be clear in every shipped kind. When a bit is given a
    // meaning that kinds may use, it has to be taken out of its mask here.
    const uint32_t flags1_spare = bit(6) | bit(7) | bit(17) | bit(18);
    const uint32_t flags2_spare = 0x0FF00000u;
    const uint32_t flags3_spare = bit(10) | bit(11) | bit(12) | bit(18) | bit(26) | bit(27) | bit(28);
    const uint32_t curses = bit(29) | bit(30) | bit(31);
    // Collects each tval and sval pair seen so far. Insertion reports false for a repeat, which
    // matters because a lookup by pair would only ever find the first of the two.
    std::set<std::pair<int, int>> pairs;
    for (int i = 1; i < size_limits.object_kinds; i++) {
        if (!defined(i)) continue;
        const object_kind& k = object_kind_list[i];
        const std::string n = name_of(i);
        // Adds the kind's label to each failure in the rest of this pass, so the checks below need
        // not name the kind themselves.
        SCOPED_TRACE(label(i));
        EXPECT_TRUE(tval_catalogue.count(k.tval));
        EXPECT_TRUE(pairs.insert({k.tval, k.sval}).second) << "pair defined twice";
        EXPECT_NE(k.default_char, 0);
        EXPECT_EQ(n.find('#'), std::string::npos);
        EXPECT_EQ(k.pval_flags & pval_spare, 0u);
        EXPECT_EQ(k.flags1 & flags1_spare, 0u);
        EXPECT_EQ(k.flags2 & flags2_spare, 0u);
        EXPECT_EQ(k.flags3 & flags3_spare, 0u);
        // A cursed kind would curse every object made from it.
        EXPECT_EQ(k.flags3 & curses, 0u);
        EXPECT_GE(k.weight, 0);
        EXPECT_GE(k.cost, 0);
        if (k.activation) {
            // The braces convert the field to int so that the message prints a number even if the
            // field has a character-sized type.
            EXPECT_TRUE(activation_handled(k.activation)) << "activation " << int{k.activation};
        }
        // Starting at -1 lets the first point lie at depth 0. Depths must rise strictly: 0, 10, 30
        // passes and 10, 10 fails, so the points handed to weight_at never tie. Empty slots are
        // stepped over and do not end the list.
        int last_depth = -1;
        for (int p = 0; p < OBJECT_ALLOC_POINTS; p++) {
            if (k.alloc_depth[p] == 0 && k.alloc_chance[p] == 0) continue;
            EXPECT_GT(k.alloc_depth[p], last_depth) << "allocation depths rise";
            EXPECT_LE(k.alloc_depth[p], 127);
            EXPECT_GT(k.alloc_chance[p], 0);
            last_depth = k.alloc_depth[p];
        }
        if (allocated(k)) {
            // Nothing turns up far shallower than its level.
            EXPECT_LE(k.alloc_depth[0], k.level + 1);
            // Together with the check above, this ties the first depth to within one of the kind's
            // level: level 20 allows 19, 20 or 21. Both read slot 0, so an allocated kind should
            // fill that slot first.
            EXPECT_GE(k.alloc_depth[0] + 1, k.level);
        }
        // Crafting offers only kinds whose first essence is not type 0.
        if (k.essence_count[0] != 0) {
            EXPECT_NE(k.essence_type[0], 0) << "first essence is ACID";
        }
    }
}

// Sub-type bounds of the compiled-in effect and title tables.
TEST_F(ShippedObjectsTest, SubTypesStayInsideTheCompiledTables) {
    // Maps a tval to the highest sval its table covers, inclusive: (80,38) passes and (80,39)
    // fails. Tvals missing from the map are not checked. A bound may be raised only when the
    // compiled table has grown to match.
    const std::map<int, int> highest = {{80, 38}, {75, 62}, {70, 53}, {55, 32}, {65, 31}, {66, 31}, {90, 6},
                                        {91, 6},  {92, 6},  {93, 6},  {98, 18}, {5, 6},   {99, 0}};
    for (int i = 1; i < size_limits.object_kinds; i++) {
        if (!defined(i)) continue;
        auto it = highest.find(object_kind_list[i].tval);
        if (it != highest.end()) {
            EXPECT_LE(object_kind_list[i].sval, it->second) << label(i);
        }
    }
}

struct fixed_kind {
    int tval;
    int sval;
    const char* name_part;  // a substring the code's messages rely on, or ""
};

// Every pair the code makes or looks up by number.
const fixed_kind fixed_kinds[] = {
    {2, 3, "Boulder"},     {2, 4, ""},          {3, 0, ""},           {5, 0, ""},           {5, 1, ""},
    {5, 2, ""},            {5, 3, ""},          {5, 4, ""},           {5, 5, ""},           {5, 6, ""},
    {16, 2, ""},           {16, 3, "Seeker"},   {17, 2, ""},          {17, 3, "Seeker"},    {18, 2, ""},
    {18, 3, "Seeker"},     {21, 50, ""},        {22, 1, ""},          {33, 50, ""},         {36, 2, ""},
    {39, 0, "Torch"},      {39, 1, "Lantern"},  {40, 0, ""},          {40, 2, ""},          {40, 5, ""},
    {40, 8, ""},           {40, 10, ""},        {40, 11, ""},         {40, 12, ""},         {40, 13, ""},
    {40, 17, ""},          {45, 0, ""},         {45, 1, ""},          {45, 17, ""},         {45, 27, ""},
    {45, 28, ""},          {45, 29, ""},        {45, 30, ""},         {45, 34, ""},         {45, 35, ""},
    {45, 36, ""},          {45, 47, ""},        {55, 31, ""},         {55, 32, ""},         {65, 23, "Wonder"},
    {65, 30, ""},          {66, 17, ""},        {70, 4, ""},          {70, 5, ""},          {70, 6, ""},
    {70, 8, ""},           {70, 9, ""},         {70, 10, ""},         {70, 40, "Questing"}, {70, 41, ""},
    {70, 43, "Invoke Nexus"}, {70, 44, "Genocide"}, {75, 3, ""},      {75, 6, "Poison"},    {75, 13, "Lose Memories"},
    {75, 22, "Detonations"}, {75, 23, "Death"},  {75, 55, ""},        {77, 0, "Oil"},       {80, 6, "Poison"},
    {80, 7, "Envenomation"}, {80, 8, "Sickness"}, {80, 9, "Disease"}, {80, 10, "Ruination"}, {80, 11, "Metamorphosis"},
    {80, 12, "Mania"},     {80, 32, ""},        {80, 33, ""},         {80, 34, ""},         {80, 35, ""},
    {80, 36, ""},          {80, 37, ""},        {80, 38, ""},         {99, 0, ""},
};

TEST_F(ShippedObjectsTest, EveryFixedKindExists) {
    for (const fixed_kind& f : fixed_kinds) {
        const int i = find(f.tval, f.sval);
        // Fatal, because the next line would otherwise read the name of record 0. An empty
        // name_part is found in every name, so those rows only require that the kind exists.
        ASSERT_NE(i, 0) << "no kind (" << f.tval << "," << f.sval << ") " << f.name_part;
        EXPECT_NE(name_of(i).find(f.name_part), std::string::npos) << label(i) << " lacks " << f.name_part;
    }
    // The books of every realm, the essences and the coins.
    for (int tval = 90; tval <= 93; tval++) {
        for (int sval = 0; sval <= 6; sval++) EXPECT_NE(find(tval, sval), 0) << tval << "," << sval;
    }
    for (int sval = 0; sval <= 18; sval++) EXPECT_NE(find(98, sval), 0) << "essence " << sval;
    // Essences end at 18, matching the bound for tval 98 in the sub-type test; the next three
    // numbers must stay unused.
    for (int sval = 19; sval <= 21; sval++) EXPECT_EQ(find(98, sval), 0) << "essence " << sval;
    for (int sval = 1; sval <= 11; sval++) EXPECT_NE(find(100, sval), 0) << "coins " << sval;
    for (int sval = 16; sval <= 19; sval++) EXPECT_NE(find(100, sval), 0) << "gems " << sval;
}

TEST_F(ShippedObjectsTest, SpecialKindsHaveTheFieldsTheCodeNeeds) {
    // Kinds that exist only as artifacts, or form only through their own routines.
    for (auto [tval, sval] : {std::pair{21, 50}, {33, 50}, {45, 47}, {99, 0}}) {
        const int i = find(tval, sval);
        ASSERT_NE(i, 0);
        EXPECT_FALSE(allocated(object_kind_list[i])) << label(i);
    }
    for (auto [tval, sval] : {std::pair{21, 50}, {33, 50}, {45, 47}}) {
        // Flags are looked up by the name used in the data files, so the test does not depend on
        // their bit positions.
        EXPECT_TRUE(object_kind_list[find(tval, sval)].flags3 & object_flag(object_flag3_names, "INSTA_ART"));
    }
    for (int i : of_tval(98)) EXPECT_FALSE(allocated(object_kind_list[i])) << label(i);
    for (int i : of_tval(39)) {
        const object_kind& k = object_kind_list[i];
        // Svals 0 and 1 are the torch and the lantern, the only lights found in ordinary play.
        // Higher svals take the other branch.
        if (k.sval <= 1) {
            EXPECT_GT(k.pval, 0) << label(i) << " needs fuel";
            EXPECT_TRUE(allocated(k)) << label(i);
        } else {
            // Artifact lights: never plain, and never short of fuel.
            EXPECT_FALSE(allocated(k)) << label(i);
            EXPECT_TRUE(k.flags3 & object_flag(object_flag3_names, "NO_FUEL")) << label(i);
        }
        // The roll puts the light radius in the second pval.
        EXPECT_EQ(k.pval_flags & object_flag(object_pval_flag_names, "LIGHT"), 0u) << label(i);
    }

    // The guardian blanket: its powers come from the roll alone.
    const object_kind& blanket = object_kind_list[find(2, 4)];
    // The mask covers bits 4 to 19 of flags2, all of which must be clear in the base kind.
    EXPECT_EQ(blanket.flags2 & 0x000FFFF0u, 0u);
    EXPECT_EQ(blanket.flags3 & object_flag(object_flag3_names, "BLESSED"), 0u);
    EXPECT_EQ(blanket.stack_chance, 0);

    // Diggers dig with a TUNNEL pval.
    for (int i : of_tval(20)) {
        EXPECT_TRUE(object_kind_list[i].pval_flags & object_flag(object_pval_flag_names, "TUNNEL")) << label(i);
        EXPECT_GT(object_kind_list[i].pval, 0) << label(i);
    }
    // Devices: charges and recharge times are never 0.
    for (int tval : {55, 65, 66}) {
        for (int i : of_tval(tval)) EXPECT_GT(object_kind_list[i].pval, 0) << label(i);
    }
    // Dragon armour breathes.
    ASSERT_FALSE(of_tval(38).empty());
    // The assertion above keeps this loop from passing on an empty list. An activation of 239 or
    // more must also satisfy activation_handled in the basic field test, so 245 would pass here
    // and fail there.
    for (int i : of_tval(38)) {
        EXPECT_GE(object_kind_list[i].activation, 239) << label(i);
    }
    // Launchers multiply by their dice count.
    for (int tval : {25, 26, 27}) {
        for (int i : of_tval(tval)) EXPECT_GE(object_kind_list[i].dice_count, 2) << label(i);
    }
    // Mushrooms that burst as plain damage need dice.
    for (int i : of_tval(80)) {
        const int s = object_kind_list[i].sval;
        // Svals 0 to 4, 6 to 11 and 14 are exempt. The others, including 5, 12, 13 and all the
        // plain food, need both a dice count and a number of sides, since the product is 0 if
        // either is.
        const bool own_burst = s <= 4 || (s >= 6 && s <= 11) || s == 14;
        if (!own_burst) {
            EXPECT_GT(object_kind_list[i].dice_count * object_kind_list[i].dice_sides, 0) << label(i);
        }
    }
    for (int sval : {22, 23}) {
        const object_kind& k = object_kind_list[find(75, sval)];
        // The limit is 1 and not 0, so dice of 1d1 are refused and 1d2 is the least that passes.
        EXPECT_GT(k.dice_count * k.dice_sides, 1) << "potion " << sval << " shatters by its dice";
    }
    // Food values shown and used.
    for (int sval : {30, 31, 32, 33, 35, 36}) EXPECT_GT(object_kind_list[find(80, sval)].pval, 0) << sval;
    EXPECT_GT(object_kind_list[find(77, 0)].pval, 0) << "oil fuels a lantern";
}

// Svals 1 to 11 are the coins proper. Their levels may repeat but never fall as the sval rises,
// and the first must be at level 0. The last loop also takes in the gems, which share the tval.
TEST_F(ShippedObjectsTest, CoinsFollowTheGoldRoutines) {
    int last_level = -1;
    for (int sval = 1; sval <= 11; sval++) {
        const int i = find(100, sval);
        ASSERT_NE(i, 0);
        const object_kind& k = object_kind_list[i];
        EXPECT_GT(k.cost, 0) << label(i);
        EXPECT_GE(k.level, last_level) << label(i);
        last_level = k.level;
    }
    EXPECT_EQ(object_kind_list[find(100, 1)].level, 0);
    const std::map<int, const char*> metals = {{1, "copper"}, {2, "silver"}, {7, "gold"}, {10, "mithril"},
                                               {11, "adamantite"}};
    // The whole name must match here, not just a part of it as in the fixed kind table.
    for (auto [sval, word] : metals) EXPECT_EQ(name_of(find(100, sval)), word);
    for (int i : of_tval(100)) {
        // With no allocation entry, coins and gems have weight 0 at every depth.
        EXPECT_FALSE(allocated(object_kind_list[i])) << label(i);
        EXPECT_GT(object_kind_list[i].cost, 0) << label(i);
    }
}

TEST_F(ShippedObjectsTest, NamesCarryTheMarkersTheirTemplatesNeed) {
    // Types named by the kind's whole name.
    const std::set<int> plain = {1,  3,  6,  7,  10, 16, 17, 18, 20, 21, 22, 23, 25, 26,
                                 27, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 77};
    // Types whose compiled-in template supplies the article and plural.
    const std::set<int> templated = {5, 40, 45, 55, 65, 66, 70, 75, 90, 91, 92, 93, 98, 99, 100};
    for (int i = 1; i < size_limits.object_kinds; i++) {
        if (!defined(i)) continue;
        const object_kind& k = object_kind_list[i];
        const std::string n = name_of(i);
        // Two tvals are split by sval. Within 80, svals from 29 up are plain food with full names,
        // and lower ones are mushrooms named by a template. Within 2, sval 4 is left out and, as 2
        // is in neither set, its name is not checked at all.
        const bool whole = plain.count(k.tval) || (k.tval == 80 && k.sval >= 29) || (k.tval == 2 && k.sval != 4);
        if (whole) {
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for a prefix. The '~' may stand anywhere in the name.
            EXPECT_EQ(n.rfind("& ", 0), 0u) << label(i);
            EXPECT_NE(n.find('~'), std::string::npos) << label(i);
        } else if (templated.count(k.tval) || k.tval == 80) {
            EXPECT_EQ(n.find('&'), std::string::npos) << label(i);
            EXPECT_EQ(n.find('~'), std::string::npos) << label(i);
            // The trailing space limits the match to a whole first word: "Ring Mail" would be
            // refused but "Ringed" would not.
            for (const char* word : {"Potion ", "Scroll ", "Ring ", "Amulet ", "Staff ", "Wand ", "Rod ", "Mushroom "}) {
                EXPECT_NE(n.rfind(word, 0), 0u) << label(i) << ": the template already says " << word;
            }
        }
    }
    // The forge shows five letters of each essence name; they must differ
    // (lightning is shown as "Elec ").
    std::set<std::string> short_names;
    for (int i : of_tval(98)) {
        if (object_kind_list[i].sval == 1) continue;
        // A name shorter than five letters is taken whole. Two names that agree in their first
        // five letters fail even if they differ later.
        EXPECT_TRUE(short_names.insert(name_of(i).substr(0, 5)).second) << label(i);
    }
}

TEST_F(ShippedObjectsTest, CraftableKindsNameTheirEssences) {
    // Scrolls, potions, rings and amulets worth making cost essences, which
    // also keeps them in the crafting menu.
    for (int tval : {40, 45, 70, 75}) {
        for (int i : of_tval(tval)) {
            const object_kind& k = object_kind_list[i];
            // Kinds without a price and artifact-only kinds are exempt, so giving a kind a cost
            // above 0 also obliges it to name an essence.
            if (k.cost <= 0 || (k.flags3 & object_flag(object_flag3_names, "INSTA_ART"))) continue;
            if (tval == 75 && k.sval == 3) continue;  // poured from essences directly
            EXPECT_NE(k.essence_count[0], 0) << label(i) << " cannot be crafted";
        }
    }
    // Parchments and bottles: typed creation must find one at every level a
    // scroll or potion can have.
    for (int tval : {6, 7}) {
        for (int depth = 0; depth <= 127; depth++) {
            bool found = false;
            for (int i : of_tval(tval)) {
                // A kind without a price does not count even if it has weight. One priced kind
                // with a single point at depth 0 is enough for all 128 depths, because its weight
                // holds from there down.
                found |= object_kind_list[i].cost > 0 && weight_at(object_kind_list[i], depth) > 0;
            }
            EXPECT_TRUE(found) << "no tval " << tval << " at depth " << depth;
        }
        for (int i : of_tval(tval)) {
            EXPECT_GE(object_kind_list[i].base_armor, 0) << label(i);
            EXPECT_LE(object_kind_list[i].base_armor, 20) << label(i);
        }
    }
}

TEST_F(ShippedObjectsTest, TypedRequestsFindKindsAtEveryDepth) {
    struct group {
        const char* what;
        std::vector<int> tvals;
        // The first depth at which the group must be available. Amulets and rings start at 4, so
        // nothing is required of them above that.
        int from;
    };
    const group groups[] = {
        {"potions", {75}, 1},       {"amulets", {40}, 4},        {"rings", {45}, 4},
        {"scrolls", {70}, 1},       {"staffs", {55}, 1},         {"wands and rods", {65, 66}, 1},
        {"armour", {30, 31, 32, 33, 34, 35, 36, 37, 38}, 1},     {"weapons", {21, 22, 23}, 1},
        {"food", {80}, 0},          {"chests", {10}, 1},         {"books", {90, 91, 92, 93}, 1},
        {"ammunition", {16, 17, 18}, 1}, {"launchers", {25, 26, 27}, 1}, {"lights", {39}, 1},
    };
    for (const group& g : groups) {
        for (int depth = g.from; depth <= 127; depth++) {
            bool found = false;
            for (int tval : g.tvals) {
                for (int i : of_tval(tval)) {
                    // One suitable kind in any of the group's tvals is enough. Wands alone could
                    // therefore satisfy "wands and rods" at a depth where no rod appears.
                    found |= object_kind_list[i].cost > 0 && weight_at(object_kind_list[i], depth) > 0;
                }
            }
            EXPECT_TRUE(found) << g.what << " at depth " << depth;
        }
    }
    // Mushroom placement loops until it makes plain food.
    for (int depth = 0; depth <= 127; depth++) {
        bool found = false;
        for (int i : of_tval(80)) {
            const object_kind& k = object_kind_list[i];
            // Narrower than the "food" group above, which a mushroom could satisfy. Svals from 29
            // up are the plain food, the same split that the name and flavor tests use.
            found |= k.sval >= 29 && k.cost > 0 && weight_at(k, depth) > 0;
        }
        EXPECT_TRUE(found) << "no plain food at depth " << depth;
    }
}

TEST_F(ShippedObjectsTest, AmmunitionRunsFromWeakToStrong) {
    // Weak characters are sold the kind one below a stocked one.
    for (int tval : {16, 17, 18}) {
        const std::vector<int> run = of_tval(tval);
        ASSERT_GE(run.size(), 3u);
        for (size_t j = 1; j < run.size(); j++) {
            // The step to a weaker kind is made by index, so a type's records must have no gap:
            // 50, 51, 52 passes, while 50, 51, 53 fails at 53.
            EXPECT_EQ(run[j], run[j - 1] + 1) << label(run[j]) << " is not next to its type";
            const object_kind& a = object_kind_list[run[j - 1]];
            const object_kind& b = object_kind_list[run[j]];
            EXPECT_LE(a.level, b.level) << label(run[j]);
            EXPECT_LE(a.cost, b.cost) << label(run[j]);
        }
        // Stepping down from the weakest kind must land on another tval, which shows that the run
        // has ended. The index stays in the table, since run[0] is at least 1.
        EXPECT_NE(object_kind_list[run[0] - 1].tval, tval);
    }
}

TEST_F(ShippedObjectsTest, FlavorsSufficeForEveryFlavoredType) {
    // Counts the kinds of a tval that need a flavor. Plain food, tval 80 with svals from 29 up, is
    // left out.
    auto kinds_drawing = [&](int tval) {
        int n = 0;
        for (int i : of_tval(tval)) {
            if (tval != 80 || object_kind_list[i].sval <= 28) n++;
        }
        return n;
    };
    struct counts {
        int free = 0;
        int free_level0 = 0;
        int fixed = 0;
    };
    std::map<int, counts> by_tval;
    for (int i = 1; i < size_limits.flavors; i++) {
        const flavor_record& f = flavor_list[i];
        if (f.tval == 0) continue;
        SCOPED_TRACE("flavor " + std::to_string(i));
        EXPECT_NE(f.text, 0u);
        EXPECT_NE(f.default_char, 0);
        EXPECT_NE(f.tval, 66) << "rods take the wand flavors";
        counts& c = by_tval[f.tval];
        // A free flavor can go to any kind of its tval. The others are fixed, either to one sval
        // or, with FLAVOR_SVAL_ANY, to the whole tval; only the first sort can point at a missing
        // kind.
        if (f.sval == FLAVOR_SVAL_FREE) {
            c.free++;
            if (f.level == 0) c.free_level0++;
        } else {
            c.fixed++;
            if (f.sval != FLAVOR_SVAL_ANY) {
                EXPECT_NE(find(f.tval, f.sval), 0) << "fixed to a missing kind";
            }
        }
    }
    // Ring 47 has its own look, and every scroll shares one.
    int ring47 = 0;
    int scrolls = 0;
    for (int i = 1; i < size_limits.flavors; i++) {
        // The comparison adds 1 or 0, so both sums are plain counts.
        ring47 += flavor_list[i].tval == 45 && flavor_list[i].sval == 47;
        scrolls += flavor_list[i].tval == 70 && flavor_list[i].sval == FLAVOR_SVAL_ANY;
    }
    EXPECT_EQ(ring47, 1);
    EXPECT_EQ(scrolls, 1);

    // Scrolls (70) are absent because they share one flavor, and rods (66) because they are
    // counted with the wands.
    for (int tval : {80, 45, 40, 75, 55, 65}) {
        int needed = kinds_drawing(tval);
        if (tval == 45) needed -= 1;  // ring 47 is fixed
        // Wands and rods draw on the same flavors separately, so the larger count decides, not the
        // sum: 20 wands and 24 rods need 24.
        if (tval == 65) needed = std::max(needed, kinds_drawing(66));
        // A count of 0 would make the next check pass with no flavors at all.
        ASSERT_GT(needed, 0) << tval;
        // Level-0 flavors alone cover every kind, so levels never starve one.
        EXPECT_GE(by_tval[tval].free_level0, needed) << "tval " << tval;
    }
    // The flavor words of one type differ.
    std::set<std::pair<int, std::string>> words;
    for (int i = 1; i < size_limits.flavors; i++) {
        if (flavor_list[i].tval == 0) continue;
        // The tval is part of the key, so two types may share a word. The text is copied into a
        // std::string, so words are compared by their letters and not by their place in the
        // buffer.
        EXPECT_TRUE(words.insert({flavor_list[i].tval, flavor_text + flavor_list[i].text}).second)
            << "flavor " << i << " repeats '" << flavor_text + flavor_list[i].text << "'";
    }
}

}  // namespace
