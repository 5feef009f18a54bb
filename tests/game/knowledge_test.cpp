// The knowledge menu: who belongs to which group, the cursor keys of the
// browsers, the browsers' lines, the hidden eighth entry, the kill count and
// the quest history.

#include "knowledge_fixture.h"

#include "core/terminal.h"
#include "game/kill_count.h"
#include "game/knowledge_menu.h"
#include "monsters/monster_damage.h"
#include "objects/creation.h"
#include "objects/object_record.h"

namespace {

// The bits are looked up by flag name, so the tests hold no bit numbers. As constants they can
// also be used in the lambdas below, which may not capture because first_race takes a plain
// function pointer.
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Starts at 2 because the uniques and the ghosts come first and are not chosen by symbol. The
// first group with the symbol wins, even if a later one has it too. The character must not be 0,
// since strchr would find the end of any string.
int group_of_symbol(char c) {
    for (int g = 2; g < MONSTER_GROUP_COUNT; g++)
        if (std::strchr(monster_group_table[g].symbols, c)) return g;
    return -1;
}

// The result -1 also serves as a filter: an artifact whose tval has no group could not be listed
// at all.
int object_group_of(int tval_wanted) {
    for (int g = 0; g < OBJECT_GROUP_COUNT; g++)
        if (object_group_table[g].tval == tval_wanted) return g;
    return -1;
}

}  // namespace

TEST_F(KnowledgeTest, WhoIsListedInWhichGroup) {
    const int unique = first_race([](const monster_kind& k) {
        return (k.gen_flags & UNIQUE) && k.rarity && std::strchr("k", k.default_char);
    });
    const int plain = first_race([](const monster_kind& k) {
        return !(k.gen_flags & (UNIQUE)) && !(k.behaviour_flags & GHOST) && k.rarity && k.default_char == 'k';
    });
    const int ghost = first_race([](const monster_kind& k) { return (k.behaviour_flags & GHOST) && k.rarity; });
    // first_race gives 0 when nothing matches, so this stops the test before race 0 is changed by
    // mistake.
    ASSERT_TRUE(unique && plain && ghost);
    const int kobolds = group_of_symbol('k');
    const int ghosts_symbol = group_of_symbol(static_cast<char>(monster_kind_list[ghost].default_char));
    std::vector<int> out;

    // Nothing is known yet; the uniques are listed all the same.
    EXPECT_EQ(collect_group_monsters(kobolds, out, 0), 0);
    EXPECT_EQ(collect_group_monsters(MONSTER_GROUP_UNIQUES, out, 0), 0);
    EXPECT_GT(collect_group_monsters(kobolds, out, COLLECT_UNKNOWN_TOO), 0) << "flag 2 leaves out the knowledge test";

    // One sighting is enough to make a race known.
    monster_memory_list[unique].sightings = 1;
    collect_group_monsters(MONSTER_GROUP_UNIQUES, out, 0);
    EXPECT_TRUE(contains(out, unique)) << "a seen unique is listed under the uniques";
    collect_group_monsters(kobolds, out, 0);
    EXPECT_FALSE(contains(out, unique)) << "and under no other group";
    EXPECT_FALSE(contains(out, plain)) << "an unseen race is not known";

    set_option(option_id::cheat_know, true);
    collect_group_monsters(kobolds, out, 0);
    EXPECT_TRUE(contains(out, plain)) << "cheat_know lists unseen races";
    // The flag stops the search at the first match, so the count is 1 however many races would
    // qualify.
    EXPECT_EQ(collect_group_monsters(kobolds, out, COLLECT_FIRST_ONLY), 1);
    // Off again, so that the ghost checks below do not depend on the cheat.
    set_option(option_id::cheat_know, false);

    // A ghost race needs no sighting, only a ghost on the level.
    EXPECT_EQ(collect_group_monsters(MONSTER_GROUP_GHOSTS, out, 0), 0);
    monster_kind_list[ghost].population = 1;
    collect_group_monsters(MONSTER_GROUP_GHOSTS, out, 0);
    EXPECT_TRUE(contains(out, ghost));
    // Sighted and asked for with the knowledge test left out, the ghost has every reason to be
    // listed by its symbol, and still must not be.
    monster_memory_list[ghost].sightings = 5;
    // The ghost's symbol may belong to no group, which gives -1 and leaves nothing to collect.
    if (ghosts_symbol >= 0) {
        collect_group_monsters(ghosts_symbol, out, COLLECT_UNKNOWN_TOO);
        EXPECT_FALSE(contains(out, ghost)) << "a ghost race is never in its symbol's group";
    }
    monster_kind_list[ghost].population = 0;
    // The race still has 5 sightings here, so this also shows that they do not count for ghosts:
    // only the population does.
    EXPECT_EQ(collect_group_monsters(MONSTER_GROUP_GHOSTS, out, 0), 0) << "gone with its ghost";

    // A race without a rarity is never listed.
    monster_kind_list[plain].rarity = 0;
    // The flag leaves out the knowledge test, so only the rarity of 0 can keep the race away.
    collect_group_monsters(kobolds, out, COLLECT_UNKNOWN_TOO);
    EXPECT_FALSE(contains(out, plain));
}

TEST_F(KnowledgeTest, AnArtifactLyingOrCarriedUnidentifiedIsNotListed) {
    int artifact = 0;
    // Stops at the first artifact that has a name and a group. Without a group there would be no
    // list in which to look for it.
    for (int a = 1; a < size_limits.artifacts && !artifact; a++)
        if (artifact_list[a].name && object_group_of(artifact_list[a].tval) >= 0) artifact = a;
    ASSERT_TRUE(artifact);
    const int group = object_group_of(artifact_list[artifact].tval);
    std::vector<int> out;
    EXPECT_EQ(collect_group_artifacts(group, out), 0) << "not made in this game";
    artifact_list[artifact].created = 1;
    collect_group_artifacts(group, out);
    // An artifact counts as known once it is created, unless an unidentified object that is this
    // artifact can be found on the floor or in the pack. The steps below go through both places.
    EXPECT_TRUE(contains(out, artifact)) << "made and lost";

    object_entry made{};
    ASSERT_EQ(fill_object_from_artifact(&made, artifact), 1);
    // The complement is an int, so it is cast back to the byte's width before the mask is applied.
    made.knowledge &= static_cast<uint8_t>(~object_knowledge.known);
    object_list[1] = made;
    object_list[1].grid_y = 3;
    object_list[1].grid_x = 4;
    // The size is one past the last used slot and slot 0 holds no object: 2 means one object, and
    // 1 means none.
    object_list_size = 2;
    collect_group_artifacts(group, out);
    EXPECT_FALSE(contains(out, artifact)) << "on the floor, unidentified";
    object_list[1].knowledge |= object_knowledge.known;
    collect_group_artifacts(group, out);
    EXPECT_TRUE(contains(out, artifact)) << "on the floor, identified";
    // The floor copy has to go first, or it could decide the result of the pack checks below.
    object_list[1] = object_entry{};
    object_list_size = 1;

    // The floor steps changed only the copy in the list, so made is still unidentified here.
    inventory[0] = made;
    collect_group_artifacts(group, out);
    EXPECT_FALSE(contains(out, artifact)) << "in the pack, unidentified";
    inventory[0].knowledge |= object_knowledge.known;
    collect_group_artifacts(group, out);
    EXPECT_TRUE(contains(out, artifact)) << "in the pack, identified";
}

TEST_F(KnowledgeTest, ObjectKindsNeedAFlavorAndSomeKnowledge) {
    int potion = 0, second = 0, sword = 0;
    for (int i = 1; i < size_limits.object_kinds; i++) {
        const object_kind& k = object_kind_list[i];
        const bool allocated = k.alloc_chance[0] || k.alloc_chance[1] || k.alloc_chance[2];
        if (!k.name || !allocated) continue;
        // This line must stand before the next one. At the first potion kind potion is still 0, so
        // only potion is set, and second waits for a later kind. In the other order both would get
        // the same index.
        if (potion && !second && k.tval == 75) second = i;
        if (!potion && k.tval == 75) potion = i;
        if (!sword && k.tval == 23) sword = i;
    }
    int flavor = 0, other = 0;
    // Two different potion flavors are needed, one for each kind, and the loop ends as soon as the
    // second is found.
    for (int f = 1; f < size_limits.flavors && !other; f++) {
        if (flavor_list[f].tval != 75 || !flavor_list[f].text) continue;
        if (flavor) other = f;
        else flavor = f;
    }
    ASSERT_TRUE(potion && second && sword && flavor && other);
    // Flavors are set by hand, so the test does not depend on how a game would deal them out.
    object_kind_list[potion].flavor = static_cast<int16_t>(flavor);
    object_kind_list[second].flavor = static_cast<int16_t>(other);
    object_kind_list[sword].flavor = 0;
    // The sword has both marks of knowledge, so the lack of a flavor is the only thing left that
    // can exclude it.
    object_kind_list[sword].memory = object_memory.aware | object_memory.seen;
    std::vector<int> out;
    EXPECT_EQ(collect_group_objects(object_group_of(23), out), 0) << "an unflavored kind is never listed";
    EXPECT_EQ(collect_group_objects(object_group_of(75), out), 0) << "neither aware nor seen";
    object_kind_list[potion].memory = object_memory.seen;
    object_kind_list[second].memory = object_memory.seen;
    collect_group_objects(object_group_of(75), out);
    EXPECT_TRUE(contains(out, potion));

    // The browser: the potion group first, its kind only seen: Slate, no symbol.
    const int potions_row = 0;
    // '5' opens the object browser, the first escape closes it and the second leaves the menu.
    const auto d = dumps_while("5{dump}\\e\\e", [] { knowledge_menu(); });
    ASSERT_GE(d.size(), 1u);
    const std::vector<std::string>& screen = d[0];
    // A dump holds the text rows, then as many rows of colour letters, then the cursor: 25 + 25 +
    // 1 = 51. The colour of row r, column c is therefore at screen[25 + r][c].
    ASSERT_EQ(screen.size(), 51u) << "25 rows, their colours and the cursor";
    EXPECT_EQ(screen[2], "Knowledge - objects");
    EXPECT_EQ(screen[6 + potions_row].substr(0, 7), "Potions");
    // The longest group name has 19 characters, so the names start at column 22 and the bar stands
    // at 20.
    const int w = 19 + 3;  // "Tomes of Necromancy"
    EXPECT_EQ(screen[4].substr(w, 4), "Name");
    EXPECT_EQ(screen[6][w - 2], '|');
    EXPECT_NE(screen[6].find("Potion"), std::string::npos);
    // Row 6 is the first line of the list, where the cursor starts. Row 7 is the second potion,
    // which has the same knowledge but no cursor, so the pair shows what selection alone changes.
    EXPECT_EQ(screen[25 + 6][w], 'b') << "seen only and selected: Blue";
    EXPECT_EQ(screen[25 + 7][w], 's') << "seen only: Slate";
    // A symbol would stand at column 76, so a row of fewer than 77 characters cannot have one.
    EXPECT_LT(screen[6].size(), 77u) << "no symbol";
    EXPECT_LT(screen[7].size(), 77u) << "no symbol";
    EXPECT_EQ(screen[23], "<dir>, ESC");

    // With the tall display chosen, the browser has 50 rows.
    more_tall_display = 1;
    const auto tall = dumps_while("5{dump}\\e\\e", [] { knowledge_menu(); });
    ASSERT_GE(tall.size(), 1u);
    // 50 rows of text, 50 of colours and the cursor. The prompt moves with the height h: row 23 of
    // 25 becomes row 48 of 50.
    EXPECT_EQ(tall[0].size(), 101u);
    EXPECT_EQ(tall[0][48], "<dir>, ESC") << "row h - 2";
    more_tall_display = 0;

    // Replaces the seen mark instead of adding to it: being aware is enough for the brighter
    // colour and the symbol.
    object_kind_list[potion].memory = object_memory.aware;
    flavor_list[flavor].char_ = '!';
    flavor_list[flavor].attr = 4;
    const auto aware = dumps_while("5{dump}\\e\\e", [] { knowledge_menu(); });
    ASSERT_GE(aware.size(), 1u);
    EXPECT_EQ(aware[0][25 + 6][w], 'B') << "aware and selected: Light Blue";
    ASSERT_GE(aware[0][6].size(), 77u);
    EXPECT_EQ(aware[0][6][76], '!') << "the flavor's look at 76";
    // The look is taken from the flavor set above, character '!' and colour 4, which the dump
    // writes as 'r'.
    EXPECT_EQ(aware[0][25 + 6][76], 'r');
}

TEST_F(KnowledgeTest, TheEighthEntryOnlyWithSelfKnowledge) {
    // Three values are tried: 0 and a negative one hide the entry, and a positive one shows it.
    // The menu must therefore test for more than 0, not merely for a value other than 0.
    player->counter_self_knowledge = 0;
    auto d = dumps_while("{dump}8{dump}\\e", [] { knowledge_menu(); });
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0][2], "Display current knowledge");
    EXPECT_EQ(d[0][10], "     (7) Current and completed quests");
    EXPECT_EQ(d[0][11], "");
    EXPECT_EQ(d[0][12], "Choice:");
    // The hidden entry must also be closed to its key, not just left off the screen.
    EXPECT_EQ(d[1][12], "Choice:") << "'8' shows the menu again";

    player->counter_self_knowledge = -3;  // a savefile's value: no state runs
    d = dumps_while("{dump}8{dump}\\e", [] { knowledge_menu(); });
    EXPECT_EQ(d[0][11], "");
    EXPECT_EQ(d[1][12], "Choice:");

    // '8' opens the self-knowledge screen, which a key closes.
    player->counter_self_knowledge = 20;
    d = dumps_while("{dump}8{dump}x{dump}\\e", [] { knowledge_menu(); });
    ASSERT_GE(d.size(), 3u);
    EXPECT_EQ(d[0][11], "     (8) Self Knowledge");
    // The extra entry pushes the prompt down from row 12 to row 13.
    EXPECT_EQ(d[0][13], "Choice:");
    // The title's 20 characters are centred in 80 columns: (80 - 20) / 2 = 30.
    EXPECT_EQ(d[1][3], std::string(30, ' ') + "Character Attributes");
    // Row 49 exists only on a screen of at least 50 rows, so this screen is taller than the menu's
    // 25. The 27 characters start at (80 - 27) / 2, rounded down to 26.
    EXPECT_EQ(d[1][49].find("[Press any key to continue]"), 26u) << d[1][49];
    EXPECT_EQ(d[2][13], "Choice:");
}

// Start at group 20 and member 20 of 100 each; pages of h - 9 rows.
TEST_F(KnowledgeTest, CursorKeysMoveByRowsHalfPagesAndPages) {
    // A case gives the height, the key and the column the cursor is in, then the three positions
    // expected afterwards. Column 0 moves the group and column 1 the member. At height 25, '-'
    // goes from 20 to 20 - 8 = 12, '1' to 20 + 16 = 36 and 'K' to 20 - 5 = 15. At height 50, ' '
    // goes to 20 + 41 = 61, while '7' would reach -21 and is held at 0.
    struct cursor_case {
        int height;
        char key;
        int column;
        int group, member, column_after;
    };
    // h = 25: a page is 16, half a page 8; h = 50: 41 and 20.
    const std::vector<cursor_case> cases = {
        {25, '7', 0, 4, 20, 0},   {25, '9', 1, 20, 4, 1},   {25, '-', 0, 12, 20, 0},  {25, '_', 1, 20, 12, 1},
        {25, '8', 0, 19, 20, 0},  {25, 'k', 1, 20, 19, 1},  {25, 'K', 0, 15, 20, 0},  {25, '2', 1, 20, 21, 1},
        {25, 'J', 1, 20, 25, 1},  {25, '\r', 0, 21, 20, 0}, {25, '\n', 1, 20, 21, 1}, {25, '+', 0, 28, 20, 0},
        {25, '=', 1, 20, 28, 1},  {25, '1', 0, 36, 20, 0},  {25, '3', 1, 20, 36, 1},  {25, ' ', 0, 36, 20, 0},
        {25, '6', 0, 20, 20, 1},  {25, '4', 1, 20, 20, 0},  {25, 'l', 0, 20, 20, 1},  {25, 'x', 1, 20, 20, 1},
        {50, '7', 0, 0, 20, 0},   {50, '-', 1, 20, 0, 1},   {50, '+', 0, 40, 20, 0},  {50, ' ', 1, 20, 61, 1},
        {50, '3', 0, 61, 20, 0},
    };
    terminal_windows[0]->fixed_size = 0;
    for (const cursor_case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + " at h " + std::to_string(c.height) + " column " + std::to_string(c.column));
        // The height is no argument of move_knowledge_cursor, which takes its page size from the
        // terminal, so the resize has to come before the call.
        ASSERT_GE(terminal_resize(80, c.height), 0);
        // Both lists start at 20 and both are checked, so a key that moves the wrong one, or both,
        // is noticed.
        int column = c.column, group = 20, member = 20;
        move_knowledge_cursor(c.key, &column, &group, 100, &member, 100);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(member, c.member);
        EXPECT_EQ(column, c.column_after);
    }
    // The ends hold, and an empty list stays at 0.
    int column = 0, group = 0, member = 0;
    move_knowledge_cursor('8', &column, &group, 100, &member, 100);
    EXPECT_EQ(group, 0);
    // With 100 entries the last index is 99, and a step down must not go past it.
    group = 99;
    move_knowledge_cursor('2', &column, &group, 100, &member, 100);
    EXPECT_EQ(group, 99);
    column = 1;
    member = 0;
    // With no members the last index would be -1. A page down must still leave the cursor at 0.
    move_knowledge_cursor(' ', &column, &group, 100, &member, 0);
    EXPECT_EQ(member, 0);
    move_knowledge_cursor('8', &column, &group, 0, &member, 0);
    EXPECT_EQ(member, 0);
    EXPECT_EQ(group, 0);
}

namespace {

// Races of the shipped monster file: Novice hedge-mage (25, 'p', level 2,
// 4 points), Kobold (29, 'k', level 2, 5 points), Grubnik the Rat-Charmer
// (35, a 'k' unique, level 2, 30 points), Skittering copper coins (52, '$',
// level 4) and Ash mold (39, 'm').
constexpr int MAGE = 25, KOBOLD = 29, GRUBNIK = 35, COINS = 52, MOLD = 39;

// Adds known races to the blank state. The name checks in SetUp are fatal and keep a test from
// running, so a monster file with other numbers fails here by name and not later in a long
// comparison of text.
class KillCountTest : public KnowledgeTest {
protected:
    void SetUp() override {
        KnowledgeTest::SetUp();
        ASSERT_EQ(race_name(MAGE), "Novice hedge-mage");
        ASSERT_EQ(race_name(KOBOLD), "Kobold");
        ASSERT_EQ(race_name(GRUBNIK), "Grubnik the Rat-Charmer");
        ASSERT_EQ(race_name(COINS), "Skittering copper coins");
        ASSERT_EQ(race_name(MOLD), "Ash mold");
    }
    // The groups are passed without a length. The table written out in a test below shows the
    // rule: a row of null pointers ends it.
    static std::string kill_count(const monster_group_row* groups = monster_group_table.data()) {
        return written([groups](FILE* f) { write_kill_count(f, groups); });
    }
};

// The sink starts each line, empty ones too, at the indent of 3.
const std::string kills_of_four =
    "   You have defeated 12 enemies.\n"
    "   \n"
    "   \n"
    "   ------------------ Uniques ------------------\n"
    "   \n"
    "   k     Grubnik the Rat-Charmer\n"
    "   \n"
    "   \n"
    "   ---------------- Non-Uniques ----------------\n"
    "   \n"
    "   Humans:\n"
    "   p     1 Novice hedge-mage\n"
    "   \n"
    "   Kobolds:\n"
    "   k     7 Kobolds\n"
    "   \n"
    "   Mimics:\n"
    "   $     1 pile of Skittering copper coins\n"
    "   \n"
    "   \n"
    "   -------------------------------------------\n"
    "   \n";

}  // namespace

TEST_F(KillCountTest, NoKillsWriteNothing) {
    player->total_kills = 3;  // kills of races never remembered
    FILE* f = std::tmpfile();
    EXPECT_FALSE(write_kill_count(f, monster_group_table.data()));
    // A position of 0 proves that not even a heading went out before the function returned false.
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
    // With nothing to show, the command logs a message instead of opening an empty report.
    show_kill_count();
    EXPECT_TRUE(was_logged("You have defeated no foes."));
}

TEST_F(KillCountTest, UniquesThenGroupsThenTheRemainder) {
    monster_memory_list[GRUBNIK].kills = 1;
    // The fixture gives each race a limit of 1, which means alive. Setting it to 0 marks the
    // unique as dead, and only then is it listed among the uniques.
    monster_kind_list[GRUBNIK].population_limit = 0;
    monster_memory_list[COINS].kills = 1;
    monster_memory_list[MAGE].kills = 1;
    monster_memory_list[KOBOLD].kills = 7;

    // The remembered kills add up to 1 + 1 + 1 + 7 = 10, so a total of 12 leaves 2 of unknown
    // race.
    player->total_kills = 12;  // two more than the known races account for
    EXPECT_EQ(kill_count(), kills_of_four + "      12 creatures killed, of which 2 were of unknown race (unseen kills).\n");
    player->total_kills = 11;
    // The part before the last line can be cut off by its length because 12, 11 and 10 all have
    // two digits. A remainder of 1 takes "was".
    EXPECT_EQ(kill_count().substr(kills_of_four.size()),
              "      11 creatures killed, of which 1 was of unknown race (unseen kills).\n");
    player->total_kills = 10;
    EXPECT_EQ(kill_count().substr(kills_of_four.size()), "      10 creatures killed.\n");
    // A savefile with fewer in all than remembered: no remainder, never a wrapped number.
    player->total_kills = 5;
    std::string five = kills_of_four;
    // The first 32 characters are the opening sentence without its newline. It is replaced whole
    // because 5 has one digit less than 12.
    five.replace(0, 32, "   You have defeated 5 enemies.");
    EXPECT_EQ(kill_count(), five + "      5 creatures killed.\n");
    player->total_kills = 1;
    // One kill is written as a word with the singular, and the cut at 33 characters ends in the
    // indent of the next line.
    EXPECT_EQ(kill_count().substr(0, 33), "   You have defeated one enemy.\n ");
    player->total_kills = 0;
    const std::string none = kill_count();
    EXPECT_EQ(none.substr(0, 37), "   You have defeated no enemies yet.\n");
    // The last six characters are the end of the closing rule, a newline and an indented empty
    // line, so no sentence about the total can follow.
    EXPECT_EQ(none.substr(none.size() - 6), "-\n   \n") << "no total line without a total";
}

TEST_F(KillCountTest, ALiveUniqueAndASymbolInTwoGroups) {
    // The total of 3 is this kill and two Kobolds. The unique appears in no block, yet its kill is
    // still accounted for, so the last line names no unknown races.
    monster_memory_list[GRUBNIK].kills = 1;  // still alive: in neither block
    monster_memory_list[KOBOLD].kills = 2;
    player->total_kills = 3;
    // The first two rows stand for the uniques and the ghosts and have no symbols. The 'k' occurs
    // in two later rows, so the Kobolds are printed under both. The last row ends the table.
    static constexpr monster_group_row groups[] = {
        {"", "uniques"}, {"", "ghosts"}, {"k", "kobolds"}, {"pk", "small folk"}, {nullptr, nullptr}};
    EXPECT_EQ(kill_count(groups),
              "   You have defeated 3 enemies.\n"
              "   \n"
              "   \n"
              "   ---------------- Non-Uniques ----------------\n"
              "   \n"
              "   Kobolds:\n"
              "   k     2 Kobolds\n"
              "   \n"
              "   Small folk:\n"
              "   k     2 Kobolds\n"
              "   \n"
              "   \n"
              "   -------------------------------------------\n"
              "   \n"
              "      3 creatures killed.\n");
}

TEST_F(KillCountTest, QuestHistoryInBothForms) {
    // Fills one slot of the player's quest memory. The casts are needed because braces do not
    // allow an int variable to be narrowed silently.
    auto remember = [](int i, int race, int level, int count, bool done) {
        player->quest_memories[static_cast<size_t>(i)] =
            quest_memory{2, static_cast<uint8_t>(level), static_cast<int16_t>(race), static_cast<int16_t>(count),
                         static_cast<uint8_t>(done ? 1 : 0), 0};
    };
    // True asks for the viewer's form, with fame and a heading. write_quest_list gives the bare
    // lines that go into the dump.
    const std::string none_viewer = written([](FILE* f) { write_quest_history(f, true); });
    // "Fame:  Unknown" centred in 74 columns.
    const std::string fame = "   " + std::string(30, ' ') + "Fame:  Unknown" + std::string(30, ' ') + "\n   \n";
    // The 14 characters of the fame line leave 74 - 14 = 60 columns, 30 on each side.
    EXPECT_EQ(none_viewer, fame + "   You have finished no quests yet.\n");
    EXPECT_EQ(written([](FILE* f) { write_quest_list(f); }), "   You have finished no quests yet.\n");

    // Slot 3 stays empty and slot 5 names a race beyond the table. Both are passed over, and the
    // gap must not end the list, so slot 4 still appears. Five memories thus give four lines, in
    // the order of the slots and not of the levels.
    remember(0, KOBOLD, 5, 3, true);
    remember(1, MAGE, 3, 1, false);
    remember(2, GRUBNIK, 2, 1, true);
    remember(4, MOLD, 7, 1, true);  // after a free slot
    remember(5, 30000, 9, 1, true);  // a race the data does not have
    // The four lines cover the wordings: a plural with its number, a single foe with "a", a unique
    // without an article, and "an" before a vowel.
    const std::string levels = "   Defeated 3 Kobolds on level 5\n"
                               "   Failed to defeat a Novice hedge-mage on level 3\n"
                               "   Defeated Grubnik the Rat-Charmer on level 2\n"
                               "   Defeated an Ash mold on level 7\n";
    EXPECT_EQ(written([](FILE* f) { write_quest_history(f, true); }), fame + "   Previous Quests:\n" + levels);
    EXPECT_EQ(written([](FILE* f) { write_quest_list(f); }), levels) << "the dump: no fame, no heading";

    // Level 5 becomes 5 * 50 = 250 feet, and with metric units on as well 5 * 15 = 75 meters.
    set_option(option_id::depth_in_feet, true);
    EXPECT_EQ(written([](FILE* f) { write_quest_list(f); }).rfind("   Defeated 3 Kobolds at 250 feet\n", 0), 0u);
    set_option(option_id::use_metric, true);
    EXPECT_EQ(written([](FILE* f) { write_quest_list(f); }).rfind("   Defeated 3 Kobolds at 75 meters\n", 0), 0u);
    // Both go back off so that the options do not reach into the checks below.
    set_option(option_id::depth_in_feet, false);
    set_option(option_id::use_metric, false);

    // A won game; the second foe slain before.
    player->winner = 1;
    // The victory line comes first, so the check cuts the text at its first newline and ignores
    // the quests after it.
    const std::string won = written([](FILE* f) { write_quest_list(f); });
    // 41 characters centred in 67 columns: 13 blanks before, 13 after.
    EXPECT_EQ(won.substr(0, won.find('\n') + 1),
              "   " + std::string(13, ' ') + "You have slain Morgoth, Lord of Darkness!" + std::string(13, ' ') + "\n");
    // Taken back first, because the next sentence says that Morgoth is still alive.
    player->winner = 0;
    // Looks at the name only after the index is known to lie within the table.
    if (RACE_SECOND_FOE < size_limits.monster_races && monster_kind_list[RACE_SECOND_FOE].name) {
        // A limit of 0 marks this foe as slain, as with the unique in the kill count.
        monster_kind_list[RACE_SECOND_FOE].population_limit = 0;
        const std::string text = written([](FILE* f) { write_quest_history(f, true); });
        // 62 characters in 74 columns: 6 before and 6 after.
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), "   " + std::string(6, ' ') +
                                                           "You have slain Sauron, the Sorcerer; only Morgoth now "
                                                           "remains!" +
                                                           std::string(6, ' ') + "\n");
    }
}

// The quest under way leads the history: the inn's quest of level 12 to kill
// four Kobolds, one of them killed.
TEST_F(KillCountTest, TheCurrentQuestLeadsTheHistory) {
    // Searches from slot 1 for a quest of level 0 that is not a fixed one, so that no quest in use
    // is overwritten. A slot of 0 means that none was found.
    int slot = 0;
    for (int i = 1; i < size_limits.quests && !slot; i++)
        if (quest_list[i].level == 0 && quest_list[i].kind != QUEST_KIND_FIXED) slot = i;
    ASSERT_TRUE(slot);
    // This must be a copy, since q below refers to the table's own entry and changes it.
    const quest_record saved = quest_list[slot];
    quest_record& q = quest_list[slot];
    q.kind = QUEST_KIND_INN;
    q.level = 12;
    q.race = KOBOLD;
    q.to_kill = 4;
    q.killed = 1;
    // The current quest is named by its level, so this has to equal q.level.
    player->current_quest = 12;
    player->quest_memories[0] = quest_memory{2, 5, MAGE, 1, 1, 0};
    // Of 4 Kobolds 1 is dead, so the sentence counts the 3 that are left.
    const std::string task = "   To fulfill your task, you must kill 3 Kobolds on dungeon level 12.\n   \n";
    EXPECT_EQ(written([](FILE* f) { write_quest_list(f); }), task + "   Defeated a Novice hedge-mage on level 5\n");
    const std::string fame = "   " + std::string(30, ' ') + "Fame:  Unknown" + std::string(30, ' ') + "\n   \n";
    // In the viewer's form the task comes even before the fame line.
    EXPECT_EQ(written([](FILE* f) { write_quest_history(f, true); }),
              task + fame + "   Previous Quests:\n   Defeated a Novice hedge-mage on level 5\n");
    // Done: the quest's level is 0, and the sentence goes.
    q.level = 0;
    // current_quest is still 12 here, so it is the quest's own level that decides whether the task
    // is shown.
    EXPECT_EQ(written([](FILE* f) { write_quest_list(f); }), "   Defeated a Novice hedge-mage on level 5\n");
    // The checks above do not end the test when they fail, so the borrowed slot is put back in any
    // case.
    quest_list[slot] = saved;
    player->current_quest = 0;
}
