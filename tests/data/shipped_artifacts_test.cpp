// The artifact and ego-item files that ship in lib/edit, loaded through the
// readers with the caches going to a private data directory, checked against
// what the game code relies on: fixed indices and their roles, the item sets,
// activation numbers and the objects that carry them, allocation and the
// buffer headroom.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/limits.h"
#include "data/object_data.h"
#include "data_fixture.h"

namespace {

// The five lookups differ only in the name table they search. Being consteval, each must be given
// a constant name and is worked out while compiling, so the checks below compare against plain
// constants.
consteval uint32_t pv(std::string_view name) { return object_flag(object_pval_flag_names, name); }
consteval uint32_t f1(std::string_view name) { return object_flag(object_flag1_names, name); }
consteval uint32_t f2(std::string_view name) { return object_flag(object_flag2_names, name); }
consteval uint32_t f3(std::string_view name) { return object_flag(object_flag3_names, name); }
// The extra flags are held in 16 bits, so the mask is narrowed here. The explicit cast would drop
// a bit above 15 without a word, so a flag named through this helper has to lie in the low half.
consteval uint16_t xf(std::string_view name) { return static_cast<uint16_t>(object_flag(object_xtra_flag_names, name)); }

// One mask for the three strengths of curse. The tests ask whether any of the bits is set, so a
// single one is enough to count as cursed.
constexpr uint32_t CURSE_BITS = f3("LIGHT_CURSE") | f3("HEAVY_CURSE") | f3("PERMA_CURSE");
// This bound and the next are exclusive: loops run while i is below them, so 22 is the last
// special artifact and 209 the last fixed one.
constexpr int SPECIAL_ARTIFACTS_END = 23;  // 1..22 come only by the special route
constexpr int FIXED_ARTIFACTS_END = 210;   // 210 and up are made every game
constexpr int RANDOM_NAME_BYTES = 64;      // a random artifact's name and its terminator

// The activation numbers the activation routine handles.
bool activation_handled(int a) {
    // Built by the lambda on the first call and kept for later ones, so checking a whole file
    // costs one construction.
    static const std::set<int> handled = [] {
        std::set<int> s;
        // Both ends of a pair belong to it: {6, 7} adds 6 and 7, {103, 103} adds 103 alone, and 5,
        // 8 and 9 stay out. A number the game learns to handle must be added here before a shipped
        // object may carry it.
        const int ranges[][2] = {{1, 4},     {6, 7},     {10, 14},   {22, 28},   {32, 34},   {37, 38},
                                 {41, 45},   {51, 57},   {61, 63},   {69, 75},   {78, 86},   {89, 95},
                                 {99, 101},  {103, 103}, {125, 192}, {205, 206}, {209, 214}, {218, 223},
                                 {227, 230}, {239, 244}, {246, 246}, {248, 250}, {252, 255}};
        for (const auto& r : ranges) {
            for (int i = r[0]; i <= r[1]; i++) s.insert(i);
        }
        return s;
    }();
    return handled.count(a) != 0;
}

// The worn slot an object of this type goes to; -1 for the quiver and the pack.
int wield_slot(uint8_t tval, uint32_t flags1) {
    // A weapon of type 20 to 23 goes to slot 24 unless it is marked THROWING, when it goes to the
    // quiver and gives -1. So type 21 gives 24 or -1 depending on its flags, while the other types
    // ignore them. Types 16 to 18 fall through to the default.
    if (tval >= 20 && tval <= 23) return (flags1 & f1("THROWING")) ? -1 : 24;
    if (tval >= 25 && tval <= 27) return 25;
    switch (tval) {
        case 30: return 35;
        case 31: return 34;
        case 32: case 33: return 33;
        case 34: return 32;
        case 35: return 31;
        case 36: case 37: case 38: return 30;
        case 39: return 29;
        case 40: return 28;
        case 45: return 26;
        default: return -1;
    }
}

// A throwing weapon is not a melee weapon here, because wield_slot has already sent it to the
// quiver.
bool is_melee_weapon(uint8_t tval, uint32_t flags1) { return wield_slot(tval, flags1) == 24; }

std::string read_file(const std::string& path) {
    // A file that cannot be opened gives an empty string and no error of its own. The stream
    // buffer iterators copy every character, so spaces and line ends reach the parser as they
    // stand in the file.
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Shared ground for the artifact and ego fixtures. It loads the object kinds, which both need to
// tell whether a type and subtype exist, and leaves each derived fixture to parse and load its own
// file after calling this SetUp.
class ShippedArtifactsTest : public data_dirs_test {
protected:
    data_file_header parsed;  // the shipped text parsed as the loader does

    void SetUp() override {
        data_dirs_test::SetUp();
        use_edit_dir(QUELMIRE_SOURCE_DIR "/lib/edit");
        // The limits come before the rest because size_limits bounds the scans over kinds,
        // artifacts and egos.
        load_limits_file();
        load_object_file();
    }
    void TearDown() override {
        // Each derived fixture loads only one of the two files, yet both are freed here, so the
        // free functions have to accept a table that was never loaded. The same goes for the
        // parsed header when set-up stops early.
        data_file_free(&parsed);
        free_artifact_file();
        free_ego_item_file();
        free_object_file();
        data_dirs_test::TearDown();
    }

    // Parses the shipped file first, so that a fault is reported with its
    // line, then loads it through the reader as the game does.
    void parse_shipped(const char* name, void (*init)(data_file_header*)) {
        // The init function prepares the header for one kind of file and so must run before the
        // parse. The header is kept in the fixture afterwards because the headroom test reads its
        // name and text sizes.
        init(&parsed);
        const int code = parse_fixture(read_file(std::string(QUELMIRE_SOURCE_DIR "/lib/edit/") + name + ".txt"),
                                       &parsed);
        // ASSERT_EQ leaves by a plain return, which is why this helper has to be void and cannot
        // hand back the code.
        ASSERT_EQ(code, 0) << name << ".txt: " << data_file_error_text(code) << " at line " << edit_file_line
                           << ", record " << edit_file_record;
    }

    // Returns the first defined kind that matches, or 0 for none. The search starts at 1, so 0 can
    // never be a real answer, and callers must test for it before using the result as an index.
    static int kind_of(int tval, int sval) {
        for (int i = 1; i < size_limits.object_kinds; i++) {
            const object_kind& k = object_kind_list[i];
            if (k.name && k.tval == tval && k.sval == sval) return i;
        }
        return 0;
    }
    // Kind 0 gives an empty name instead of the text of record 0, so an artifact without a kind
    // fails a search for a word in the name.
    static std::string kind_name(int k) { return k ? object_kind_names + object_kind_list[k].name : ""; }
    static bool kind_allocated(int k) {
        const object_kind& kind = object_kind_list[k];
        // One allocation entry with a chance above 0 is enough for the kind to turn up by itself.
        return std::any_of(kind.alloc_chance.begin(), kind.alloc_chance.end(), [](uint8_t c) { return c > 0; });
    }
};

// ---------------------------------------------------------------------------
// Artifacts

class ShippedArtifactFileTest : public ShippedArtifactsTest {
protected:
    void SetUp() override {
        ShippedArtifactsTest::SetUp();
        parse_shipped("artifact", artifact_header_init);
        load_artifact_file();
    }
    static const artifact_record& art(int i) { return artifact_list[i]; }
    // A name offset of 0 marks an unused slot. Gaps in the numbering are therefore allowed, and
    // loops over the table have to skip them before reading the rest of the record.
    static bool defined(int i) { return artifact_list[i].name != 0; }
    static std::string name(int i) { return artifact_names + artifact_list[i].name; }
    static std::string label(int i) { return "artifact " + std::to_string(i) + " '" + name(i) + "'"; }
    static uint32_t pval_flags_all(const artifact_record& a) {
        return a.pval1_flags | a.pval2_flags | a.pval3_flags;
    }
    // Gives the first pval that is not 0 and has a flag of the mask, not a sum. With pval1 = 3 on
    // other flags and pval2 = 2 on LIGHT, asking for LIGHT passes over the 3 and returns 2. The
    // result may be negative, so callers that need a benefit compare with 0.
    static int pval_for(const artifact_record& a, uint32_t mask) {
        if ((a.pval1_flags & mask) && a.pval1) return a.pval1;
        if ((a.pval2_flags & mask) && a.pval2) return a.pval2;
        if ((a.pval3_flags & mask) && a.pval3) return a.pval3;
        return 0;
    }
    // The one artifact with this activation; 0 when none or several.
    static std::vector<int> hosts_of(int activation) {
        // Gathers every fixed artifact with the activation in index order, and gives an empty list
        // when there is none. Callers that rely on a single host check the size themselves.
        std::vector<int> out;
        for (int i = 1; i < FIXED_ARTIFACTS_END; i++) {
            if (defined(i) && art(i).activation == activation) out.push_back(i);
        }
        return out;
    }
};

TEST_F(ShippedArtifactFileTest, EveryArtifactIsWhereTheGameLooksAndIsMadeOfAKind) {
    EXPECT_EQ(size_limits.artifacts, LIMITS_MAX_ARTIFACTS);
    EXPECT_FALSE(defined(0)) << "slot 0 is the forge's scratch design";
    int count = 0;
    std::set<std::string> names;
    for (int i = 1; i < FIXED_ARTIFACTS_END; i++) {
        if (!defined(i)) continue;
        count++;
        const artifact_record& a = art(i);
        // insert reports false for a name already in the set, so the later of two namesakes is the
        // one that is reported.
        EXPECT_TRUE(names.insert(name(i)).second) << label(i) << " has the name of another";
        EXPECT_NE(kind_of(a.tval, a.sval), 0) << label(i) << " has no kind (" << int(a.tval) << ", "
                                              << int(a.sval) << ")";
        EXPECT_GE(a.level, 1) << label(i);
        EXPECT_GE(a.rarity, 1) << label(i);
        EXPECT_GT(a.cost, 0) << label(i);
        EXPECT_GT(a.weight, 0) << label(i);
        EXPECT_NE(a.text, 0u) << label(i) << " has no description";
        // Comparing with the whole mask demands every ignore flag; a test for a value other than 0
        // would let an artifact pass with just one of them.
        EXPECT_EQ(a.flags2 & ARTIFACT_IGNORE_FLAGS, ARTIFACT_IGNORE_FLAGS) << label(i);
        EXPECT_EQ(a.flags3 & (f3("XXX3") | f3("XX10")), 0u) << label(i) << " sets a run-time bit";
        // A pval with nothing to raise is lost.
        EXPECT_TRUE(a.pval1 == 0 || a.pval1_flags) << label(i);
        EXPECT_TRUE(a.pval2 == 0 || a.pval2_flags) << label(i);
        EXPECT_TRUE(a.pval3 == 0 || a.pval3_flags) << label(i);
        if (a.tval == 39) {
            EXPECT_TRUE(a.flags3 & f3("NO_FUEL")) << label(i) << " is a light that needs fuel";
            EXPECT_GT(pval_for(a, pv("LIGHT")), 0) << label(i) << " is a light without light";
        }
        // Only weapons that go to the quiver may be thrown.
        if (a.flags1 & f1("THROWING")) {
            EXPECT_TRUE(a.tval >= 20 && a.tval <= 23) << label(i);
        }
    }
    // A floor, not an exact count, so that designs can be added or dropped among the 209 fixed
    // slots without touching the test.
    EXPECT_GE(count, 150);
}

TEST_F(ShippedArtifactFileTest, ArtifactsSpreadOverEveryDepth) {
    // Band 0 takes levels 1 to 10 and band 9 takes 91 to 100. The lower bound is strict and the
    // upper one is not, so level 10 counts in band 0 alone and level 11 in band 1. Special
    // artifacts are left out, since they would make a depth look better stocked than ordinary
    // finds leave it.
    for (int band = 0; band < 10; band++) {
        int in_band = 0;
        for (int i = SPECIAL_ARTIFACTS_END; i < FIXED_ARTIFACTS_END; i++) {
            if (defined(i) && art(i).level > band * 10 && art(i).level <= band * 10 + 10) in_band++;
        }
        EXPECT_GE(in_band, 5) << "levels " << band * 10 + 1 << ".." << band * 10 + 10;
    }
    // Enough special artifacts for their rare route, and prizes for the
    // deepest levels.
    int specials = 0, deep = 0;
    for (int i = 1; i < FIXED_ARTIFACTS_END; i++) {
        if (!defined(i)) continue;
        // The two tallies are independent: a special artifact deeper than level 100 adds to both.
        if (i < SPECIAL_ARTIFACTS_END) specials++;
        if (art(i).level > 100) deep++;
    }
    EXPECT_GE(specials, 8);
    EXPECT_GE(deep, 3);
}

TEST_F(ShippedArtifactFileTest, FinalFoeDropsAndTheRing) {
    // These two are looked up by index, so moving either to another slot breaks the test even if
    // its record is unchanged.
    ASSERT_TRUE(defined(51));
    EXPECT_EQ(art(51).tval, 33);
    EXPECT_EQ(art(51).sval, 50);
    ASSERT_TRUE(defined(158));
    EXPECT_EQ(art(158).tval, 21);
    EXPECT_EQ(art(158).sval, 50);

    std::vector<int> rings;
    // The ring is searched for by its type and subtype, which leaves it free to move among the
    // special slots but catches a second artifact made on the same kind.
    for (int i = 1; i < FIXED_ARTIFACTS_END; i++) {
        if (defined(i) && art(i).tval == 45 && art(i).sval == 47) rings.push_back(i);
    }
    ASSERT_EQ(rings.size(), 1u) << "exactly one artifact on ring 47";
    const artifact_record& ring = art(rings[0]);
    // The kind has no allocation, so only the special route makes it; its
    // name is the whole display name, as the punishment texts give it.
    EXPECT_LT(rings[0], SPECIAL_ARTIFACTS_END);
    EXPECT_NE(name(rings[0]).find("One Ring"), std::string::npos) << name(rings[0]);
    EXPECT_NE(ring.flags3 & CURSE_BITS, 0u);
    EXPECT_EQ(ring.activation, 14);
    // If one of these kinds had an allocation chance, a plain object of it could appear without
    // the artifact. The kind must be found first, because index 0 would make the allocation check
    // read the wrong record.
    for (int i : {158, 51, rings[0]}) {
        const int k = kind_of(art(i).tval, art(i).sval);
        ASSERT_NE(k, 0) << label(i);
        EXPECT_FALSE(kind_allocated(k)) << kind_name(k) << " exists only as " << label(i);
    }
}

TEST_F(ShippedArtifactFileTest, ItemSetPiecesFitTheirSets) {
    struct set_rule {
        int a, b;
    };
    // Two pieces of a set must be worn at once, so they need different slots. The pair 99 and 79
    // is a melee weapon and a pair of gauntlets, giving slots 24 and 34. The order within a pair
    // does not matter.
    const set_rule sets[] = {{99, 79}, {100, 80}, {101, 81}, {102, 82}, {6, 162},
                             {37, 78}, {140, 28}, {1, 122}, {48, 137}};
    for (const set_rule& s : sets) {
        ASSERT_TRUE(defined(s.a)) << s.a;
        ASSERT_TRUE(defined(s.b)) << s.b;
        const int slot_a = wield_slot(art(s.a).tval, art(s.a).flags1);
        const int slot_b = wield_slot(art(s.b).tval, art(s.b).flags1);
        // The lowest worn slot is 24 and everything else gives -1, so this also turns down a set
        // weapon that has become a throwing one.
        EXPECT_GE(slot_a, 24) << label(s.a) << " is never worn";
        EXPECT_GE(slot_b, 24) << label(s.b) << " is never worn";
        EXPECT_NE(slot_a, slot_b) << label(s.a) << " and " << label(s.b) << " need the same slot";
    }
    // Melee pieces whose bonus is a die, an edge or a slay.
    for (int i : {99, 100, 101, 102, 162, 137}) {
        EXPECT_TRUE(is_melee_weapon(art(i).tval, art(i).flags1)) << label(i);
        EXPECT_GT(art(i).dice_count, 0) << label(i);
    }
    // Gauntlets whose lance the set doubles: fire, frost, lightning, acid.
    for (int i = 79; i <= 82; i++) {
        EXPECT_EQ(art(i).tval, 31) << label(i);
        // Index and activation run in step: 79 must carry 53, 80 carries 54, 81 carries 55 and 82
        // carries 56. Swapping two of the gauntlets in the file fails here.
        EXPECT_EQ(art(i).activation, 53 + (i - 79)) << label(i);
    }
    // Pieces whose bonus adds a property to the first pval.
    for (int i : {37, 122, 140}) EXPECT_NE(art(i).pval1, 0) << label(i);
}

TEST_F(ShippedArtifactFileTest, NamedPowersSitOnTheObjectsTheirMessagesName) {
    // An activation of 0 means the artifact has none, so it is skipped instead of being looked up
    // among the handled numbers.
    for (int i = 1; i < FIXED_ARTIFACTS_END; i++) {
        if (!defined(i) || !art(i).activation) continue;
        EXPECT_TRUE(activation_handled(art(i).activation)) << label(i) << " activation " << int(art(i).activation);
    }
    // The activations whose messages name the object, and the object.
    struct host_rule {
        int first, last;
        int tval_low, tval_high;
        const char* kind_word;  // in the kind's name, or null
    };
    // Activation and type ranges include both ends. Activation 82 needs type 21 or 22 and a kind
    // with Battle Axe in its name, while 81 accepts any name containing Axe; the search minds
    // capitals. Activations without a row, such as 125, may sit on any type. A row only limits the
    // type: 239 to 255 spans 245, 247 and 251, which the loop above rejects as unhandled.
    const host_rule rules[] = {
        {1, 4, 39, 39, nullptr},      {6, 6, 40, 40, nullptr},     {10, 14, 45, 45, nullptr},
        {22, 27, 36, 38, nullptr},    {28, 28, 30, 38, nullptr},   {32, 34, 34, 34, nullptr},
        {41, 45, 35, 35, nullptr},    {51, 56, 31, 31, nullptr},   {57, 57, 31, 31, "Cest"},
        {61, 63, 30, 30, nullptr},    {69, 70, 23, 23, "Dagger"},  {71, 75, 23, 23, nullptr},
        {78, 78, 21, 22, "Axe"},      {81, 81, 21, 22, "Axe"},     {82, 82, 21, 22, "Battle Axe"},
        {80, 80, 22, 22, "Spear"},    {85, 85, 22, 22, "Spear"},   {83, 83, 22, 22, "Trident"},
        {84, 84, 22, 22, "Scythe"},   {86, 86, 21, 22, "Axe"},     {89, 89, 21, 21, "Flail"},
        {90, 90, 21, 21, "Morning Star"}, {91, 91, 21, 21, "Mace"}, {94, 95, 21, 21, "Mace"},
        {92, 93, 21, 21, "Quarterstaff"}, {99, 99, 27, 27, nullptr}, {100, 100, 26, 26, "Long"},
        {101, 101, 25, 25, nullptr},  {103, 103, 20, 20, "Pick"},  {173, 174, 25, 27, nullptr},
        {209, 214, 25, 27, nullptr},  {239, 255, 38, 38, nullptr}, {206, 206, 20, 23, nullptr},
    };
    for (int i = 1; i < FIXED_ARTIFACTS_END; i++) {
        if (!defined(i)) continue;
        const int act = art(i).activation;
        for (const host_rule& r : rules) {
            // An artifact without an activation drops out here as well, since the lowest first
            // number in the table is 1.
            if (act < r.first || act > r.last) continue;
            EXPECT_TRUE(art(i).tval >= r.tval_low && art(i).tval <= r.tval_high)
                << label(i) << " activation " << act << " on type " << int(art(i).tval);
            if (r.kind_word) {
                const std::string kind = kind_name(kind_of(art(i).tval, art(i).sval));
                EXPECT_NE(kind.find(r.kind_word), std::string::npos) << label(i) << " activation " << act
                                                                     << " on " << kind;
            }
        }
        if (act == 206) {
            EXPECT_GT(art(i).dice_count, 0) << label(i);
        }
        // Types 20 to 23 and 31 do not form one unbroken range, so this rule cannot be a single
        // row of the table.
        if (act >= 219 && act <= 223) {
            EXPECT_TRUE((art(i).tval >= 20 && art(i).tval <= 23) || art(i).tval == 31) << label(i);
        }
    }
    // The light sources of the first four, each a special artifact.
    for (int act = 1; act <= 4; act++) {
        const std::vector<int> hosts = hosts_of(act);
        // Without this the loop on the next line would pass on an empty list, having looked at
        // nothing.
        ASSERT_FALSE(hosts.empty()) << "activation " << act;
        for (int i : hosts) EXPECT_LT(i, SPECIAL_ARTIFACTS_END) << label(i);
    }
    // The hunting axe is thrown and named as its killer text names it; the
    // ground-smashing mace is named as its cause of death.
    const std::vector<int> axes = hosts_of(86);
    // The count has to be settled before element 0 is read; an empty list would have no such
    // element. The same holds for the mace and the stone below.
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_TRUE(art(axes[0]).flags1 & f1("THROWING")) << label(axes[0]);
    EXPECT_NE(name(axes[0]).find("Slaughterfield"), std::string::npos) << label(axes[0]);
    const std::vector<int> maces = hosts_of(95);
    ASSERT_EQ(maces.size(), 1u);
    EXPECT_NE(name(maces[0]).find("Skullcleaver"), std::string::npos) << label(maces[0]);
    const std::vector<int> stones = hosts_of(4);
    ASSERT_EQ(stones.size(), 1u);
    EXPECT_NE(name(stones[0]).find("Palantir"), std::string::npos) << label(stones[0]);
    // The table above judges only activations that are present, so a power dropped from the file
    // would go unnoticed there. This list makes sure that these ones still have a host.
    for (int act : {14, 22, 23, 24, 53, 54, 55, 56, 57, 61, 99, 100, 101, 103}) {
        EXPECT_FALSE(hosts_of(act).empty()) << "no artifact carries activation " << act;
    }
}

TEST_F(ShippedArtifactFileTest, TheThrownLightningWeaponElectrocutes) {
    // The weapon is known by its index, not by its activation. A type from 20 to 23 together with
    // THROWING is what sends it to the quiver in wield_slot.
    ASSERT_TRUE(defined(152));
    const artifact_record& a = art(152);
    EXPECT_TRUE(a.tval >= 20 && a.tval <= 23) << label(152);
    EXPECT_TRUE(a.flags1 & f1("THROWING")) << label(152);
    EXPECT_TRUE(a.flags3 & f3("DRAIN_HP")) << label(152);
}

TEST_F(ShippedArtifactFileTest, NamesLeaveRoomForTheRandomArtifacts) {
    // Every new game adds a name of up to 63 letters for each random artifact,
    // and artifact names are 16-bit offsets.
    const uint32_t random_names = static_cast<uint32_t>(size_limits.artifacts - FIXED_ARTIFACTS_END) * RANDOM_NAME_BYTES;
    // The random names are counted at full length, so 40 random slots would reserve 40 * 64 = 2560
    // bytes on top of the shipped names. The sum must stay below the store even after the slack is
    // set aside.
    EXPECT_LT(parsed.name_bytes + random_names + EDIT_STORE_SLACK, size_limits.name_bytes);
    // A 16-bit offset reaches 65535 at most, so a larger name store would not help: names past
    // that point could not be addressed.
    EXPECT_LT(parsed.name_bytes + random_names, 65536u);
    EXPECT_LT(parsed.text_bytes + EDIT_STORE_SLACK, size_limits.text_bytes);
}

// ---------------------------------------------------------------------------
// Ego items

class ShippedEgoFileTest : public ShippedArtifactsTest {
protected:
    void SetUp() override {
        ShippedArtifactsTest::SetUp();
        parse_shipped("ego_item", ego_item_header_init);
        load_ego_item_file();
    }
    static const ego_kind& ego(int i) { return ego_item_list[i]; }
    static bool defined(int i) { return ego_item_list[i].name != 0; }
    static std::string label(int i) {
        return "ego " + std::to_string(i) + " '" + std::string(ego_item_names + ego_item_list[i].name) + "'";
    }
    static bool cursed(const ego_kind& e) { return (e.flags3 & CURSE_BITS) != 0; }
    static bool covers_tval(const ego_kind& e, int tval) {
        for (int t = 0; t < EGO_TVAL_SLOTS; t++) {
            if (e.tval[t] == tval && e.min_sval[t] <= e.max_sval[t]) return true;
        }
        return false;
    }
    // Only these types of objects are given egos when they are made.
    static bool ego_type(int tval) {
        return (tval >= 16 && tval <= 18) || (tval >= 20 && tval <= 23) || (tval >= 25 && tval <= 27) ||
               (tval >= 30 && tval <= 39);
    }
    // A type of 0 is an unused entry and is left out. A type listed twice, with different subtype
    // ranges, appears twice in the result.
    static std::vector<int> only_tvals(const ego_kind& e) {
        std::vector<int> out;
        for (int t = 0; t < EGO_TVAL_SLOTS; t++) {
            if (e.tval[t]) out.push_back(e.tval[t]);
        }
        return out;
    }
    // Some kind of the type lies in one of the ego's ranges.
    static bool covers_some_kind(const ego_kind& e, int tval) {
        // Every entry is tried, because a type may be listed more than once and only one of its
        // ranges need hold a kind. A range whose minimum is above its maximum matches nothing.
        for (int t = 0; t < EGO_TVAL_SLOTS; t++) {
            if (e.tval[t] != tval) continue;
            for (int k = 1; k < size_limits.object_kinds; k++) {
                const object_kind& kind = object_kind_list[k];
                if (kind.name && kind.tval == tval && kind.sval >= e.min_sval[t] && kind.sval <= e.max_sval[t])
                    return true;
            }
        }
        return false;
    }
};

TEST_F(ShippedEgoFileTest, EveryEgoCanBeMadeAndIsPricedAndDescribed) {
    EXPECT_FALSE(defined(0));
    int count = 0;
    for (int i = 1; i < size_limits.ego_items; i++) {
        if (!defined(i)) continue;
        count++;
        const ego_kind& e = ego(i);
        EXPECT_LE(e.level, EGO_MAX_LEVEL) << label(i);
        // The chance is 100 / rarity: above 100 it would silently be 0.
        EXPECT_LE(e.rarity, 100) << label(i);
        EXPECT_FALSE(only_tvals(e).empty()) << label(i) << " has no type";
        for (int t : only_tvals(e)) EXPECT_TRUE(ego_type(t)) << label(i) << " on type " << t;
        bool some_kind = false;
        // One entry that fits a kind is enough; the others may cover types or subtypes for which
        // the object file has nothing.
        for (int t : only_tvals(e)) some_kind |= covers_some_kind(e, t);
        EXPECT_TRUE(some_kind) << label(i) << " fits no object kind";
        EXPECT_TRUE(e.pval1 == 0 || e.pval1_flags) << label(i);
        EXPECT_TRUE(e.pval2 == 0 || e.pval2_flags) << label(i);
        if (e.activation) {
            EXPECT_TRUE(activation_handled(e.activation)) << label(i);
        }
        // Good egos add value; a cursed one is worth nothing.
        if (cursed(e)) {
            EXPECT_LE(e.cost, 0) << label(i);
            EXPECT_EQ(e.rating, 0) << label(i);
        } else if (i < 155 || i > 164) {
            // Entries 155 to 164 that are not cursed reach neither branch, so they need no price
            // and no description.
            EXPECT_GT(e.cost, 0) << label(i);
            EXPECT_NE(e.text, 0u) << label(i) << " has no description";
        }
    }
    EXPECT_GE(count, 120);
}

TEST_F(ShippedEgoFileTest, FixedEgosPlayTheirParts) {
    // The highest fixed index is 164, so the table needs at least 165 entries for the lookups
    // below to stay inside it.
    EXPECT_GE(size_limits.ego_items, 165);
    for (int i : {13, 35, 62, 70, 96, 97, 98, 100, 110, 111, 114, 115, 128, 129, 130, 131, 132, 137, 142, 163, 164}) {
        ASSERT_TRUE(defined(i)) << "ego " << i;
    }
    for (int i : {13, 35, 137}) EXPECT_TRUE(cursed(ego(i))) << label(i);
    EXPECT_TRUE(ego(96).flags1 & f1("SLAY_ANIMAL"));
    EXPECT_TRUE(ego(97).flags1 & f1("SLAY_UNDEAD"));
    EXPECT_TRUE(ego(98).flags1 & f1("SLAY_DEMON"));
    for (int i : {96, 97, 98, 100}) {
        for (int t : only_tvals(ego(i))) EXPECT_TRUE((t >= 20 && t <= 23) || (t >= 16 && t <= 18)) << label(i);
    }
    // The order is tied to the indices through i - 128: 128 is acid, 129 lightning, 130 fire, 131
    // cold and 132 poison.
    const uint32_t brands[] = {f1("BRAND_ACID"), f1("BRAND_ELEC"), f1("BRAND_FIRE"), f1("BRAND_COLD"),
                               f1("BRAND_POIS")};
    for (int i = 128; i <= 132; i++) EXPECT_TRUE(ego(i).flags1 & brands[i - 128]) << label(i);
    // Rarity 0 keeps an ego out of the random choice, and the test of the rolls below leaves such
    // egos out of its tallies.
    EXPECT_EQ(ego(132).rarity, 0);
    for (int i : {128, 129, 130, 131, 132, 137}) {
        for (int t : only_tvals(ego(i))) EXPECT_TRUE(t >= 16 && t <= 18) << label(i);
    }
    for (int i : {110, 111, 114, 115}) {
        for (int t : only_tvals(ego(i))) EXPECT_TRUE(t >= 25 && t <= 27) << label(i);
        EXPECT_TRUE(ego(i).xtra_flags & xf("XTRA_MISSILE_POWER")) << label(i);
    }
    // Comparing the whole list demands exactly one entry, so listing type 39 twice would fail too.
    EXPECT_EQ(only_tvals(ego(142)), std::vector<int>{39});
    EXPECT_TRUE(ego(142).xtra_flags & xf("XTRA_LIGHT_QUALITY"));
    // The heavy, the light and the one-die-more egos go on heavy objects.
    for (int t : only_tvals(ego(62))) EXPECT_TRUE(t >= 30 && t <= 38) << label(62);
    for (int t : only_tvals(ego(70))) EXPECT_TRUE(t >= 30 && t <= 38) << label(70);
    for (int t : only_tvals(ego(100))) EXPECT_TRUE(t >= 21 && t <= 23) << label(100);
    // Forged objects and blasted ones: named, never chosen, adding nothing.
    for (int i : {155, 156, 157, 158, 159, 160, 161, 163, 164}) {
        ASSERT_TRUE(defined(i)) << "ego " << i;
        const ego_kind& e = ego(i);
        EXPECT_EQ(e.rarity, 0) << label(i);
        // The combined value is 0 only when each of the words is 0, so one stray flag in any of
        // them is caught.
        EXPECT_EQ(e.flags1 | e.flags2 | e.flags3 | e.pval1_flags | e.pval2_flags, 0u) << label(i);
        EXPECT_EQ(e.xtra_flags, 0) << label(i);
        EXPECT_EQ(e.pval1 | e.pval2, 0) << label(i);
        EXPECT_EQ(e.activation, 0) << label(i);
    }
}

TEST_F(ShippedEgoFileTest, GoodAndBadRollsFindEgosForTheMainTypes) {
    // Good and cursed egos, chosen at random, for every weapon, launcher and
    // armour type and for ammunition; lights get good ones.
    for (int tval : {16, 17, 18, 20, 21, 22, 23, 25, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}) {
        bool have_kind = false;
        for (int k = 1; k < size_limits.object_kinds; k++) {
            have_kind |= object_kind_list[k].name && object_kind_list[k].tval == tval;
        }
        // A type for which the object file defines no kind is passed over, since no ego could ever
        // be put on it.
        if (!have_kind) continue;
        int good_shallow = 0, bad = 0;
        for (int i = 1; i < size_limits.ego_items; i++) {
            if (!defined(i) || ego(i).rarity == 0 || !covers_some_kind(ego(i), tval)) continue;
            // A cursed ego counts at any depth, but a good one only up to level 30. A good ego of
            // level 31 therefore adds to neither tally, and a type whose good egos all start
            // deeper fails below.
            if (cursed(ego(i))) {
                bad++;
            } else if (ego(i).level <= 30) {
                good_shallow++;
            }
        }
        EXPECT_GE(good_shallow, 1) << "no good ego for type " << tval << " above level 31";
        // Types 20 and 38 may go without a cursed ego; they still need a good one.
        if (tval != 20 && tval != 38) {
            EXPECT_GE(bad, 1) << "no cursed ego for type " << tval;
        }
    }
}

}  // namespace
