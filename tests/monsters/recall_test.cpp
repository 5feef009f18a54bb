// The monster recall written through a recording sink: each sentence from
// fixture races and memories, the spells and breaths with their power tiers,
// and the recall on the screen and in its sub-window.
#include "monsters/monster_recall.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/terminal.h"
#include "ui/text_output.h"
#include "monster_fixture.h"
#include "test_window.h"
#include "player/pending_updates.h"
#include "state/window_flags.h"

using namespace monster_test_flags;

namespace {

// Each helper looks a name up in its own table, because the flags live in separate 32-bit words. A
// bit from one word has another meaning in the next, so the helper must match the field it is
// stored in. Being consteval, the lookups are done while compiling and the tests handle plain
// constants.
consteval uint32_t gen(std::string_view n) { return monster_flag(monster_gen_flag_names, n); }
consteval uint32_t beh(std::string_view n) { return monster_flag(monster_behaviour_flag_names, n); }
consteval uint32_t kin(std::string_view n) { return monster_flag(monster_kind_flag_names, n); }
consteval uint32_t inn(std::string_view n) { return monster_flag(monster_innate_spell_names, n); }
consteval uint32_t att(std::string_view n) { return monster_flag(monster_attack_spell_names, n); }
consteval uint32_t oth(std::string_view n) { return monster_flag(monster_other_spell_names, n); }
consteval uint32_t sum(std::string_view n) { return monster_flag(monster_summon_spell_names, n); }

// The sink gets no context argument, so the pieces go into a global. They keep the order and
// colour in which the recall wrote them, and recall() empties the list before each run.
std::vector<std::pair<uint8_t, std::string>> pieces;
void record_piece(uint8_t colour, const char* text) { pieces.emplace_back(colour, text); }

// Five leaves slot 1 free for the town race that finish() may add, and leaves room above for tests
// that describe TESTED + 1 and TESTED + 2.
constexpr int TESTED = 5;  // the race every row describes

class RecallTest : public monster_test {
protected:
    // Descriptions are held in one pool of null-terminated strings, and a race refers to its own
    // by offset. The pool belongs to the fixture, so the global pointer to it must be dropped
    // before the fixture goes.
    std::string texts;
    test_window window;

    // The base fixture is set up first. The pool then starts with a single null byte, so offset 0
    // is an empty string and each description begins at 1 or later. The recording hook replaces
    // the one that writes to the screen.
    void SetUp() override {
        monster_test::SetUp();
        texts.assign(1, '\0');
        text_output_hook = record_piece;
        text_margins = text_margins_record{};
        // The recall asks the current window for its height: 24 rows unless a test says otherwise.
        use_window(80, 24);
    }
    // The hook and margins are globals and go back to the screen writer and default values. The
    // text pointer is cleared because the string behind it ends with this fixture, and the window
    // is closed before the base fixture takes its own state down.
    void TearDown() override {
        text_output_hook = wrap_text_on_screen;
        text_margins = text_margins_record{};
        monster_kind_texts = nullptr;
        window.close();
        monster_test::TearDown();
    }
    void use_window(int width, int height) { window.open(width, height); }
    // The offset is taken before the text is appended. With a fresh pool "A test orc." begins at
    // 1, and its 11 characters and terminator put the next description at 13. Appending may move
    // the string's storage, so only offsets are kept until finish().
    monster_kind& described(int index, const char* name, int level, const char* text, uint32_t gen_flags = 0) {
        monster_kind& r = race(index, name, 'o', level, gen_flags);
        r.text = static_cast<uint32_t>(texts.size());
        texts += text;
        texts += '\0';
        return r;
    }
    // Call this after the last described(), since a later append could leave monster_kind_texts
    // pointing at freed storage. The town rat goes in only when slot 1 has no name, so a test may
    // supply its own race there.
    void finish() {
        if (!races[1].name) race(1, "town rat", 'r', 0);  // the allocation table needs a town race
        monster_kind_texts = texts.data();
        finish_races();
    }
    static monster_memory& lore(int index) { return monster_memory_list[index]; }
    // Runs the recall for one race and joins the pieces regardless of colour. Since the list is
    // cleared first, several recalls in a test don't add up, and pieces still holds the last one
    // afterwards.
    static std::string recall(int index) {
        pieces.clear();
        write_monster_recall(index);
        std::string all;
        for (const auto& [colour, text] : pieces) all += text;
        return all;
    }
    // The text in runs of one colour.
    static std::vector<std::pair<int, std::string>> runs(int index) {
        // The joined text is thrown away; the call is made for the pieces it records. Neighbours
        // of equal colour are then merged, so a test sees colour changes and not the way the
        // recall happened to split its writes.
        recall(index);
        std::vector<std::pair<int, std::string>> out;
        for (const auto& [colour, text] : pieces) {
            // An empty piece has a colour but nothing to show. Kept, it would start a run of its
            // own and split the text on either side of it.
            if (text.empty()) continue;
            if (!out.empty() && out.back().first == colour) out.back().second += text;
            else out.emplace_back(colour, text);
        }
        return out;
    }
    std::string window_row(int row) const { return window.row(row); }
};

// Plain substring search, case and spacing included. The expected sentences carry their double
// spaces and line breaks, so spacing is tested along with the words.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(RecallTest, ARaceNeverMetShowsOnlyWhatAnyoneSees) {
    // The memory is all zero here, so what appears is what needs no knowledge: the description,
    // the lack of battles, the speed and the missing attack. The whole text is compared, which
    // means that any extra sentence fails the test.
    described(TESTED, "orc", 5, "A test orc.");
    finish();
    EXPECT_EQ(recall(TESTED),
              "A test orc.  \nNo battles to the death are recalled.  \n"
              "This creature moves at normal speed.  Nothing is known about its attack.  \n");
    const auto colours = runs(TESTED);
    ASSERT_FALSE(colours.empty());
    // The first run ends at the full stop, so the spaces after the description are written in a
    // different colour from the description itself.
    EXPECT_EQ(colours[0], std::make_pair(14, std::string("A test orc.")));

    // A window taller than 25 rows puts a second break under the description.
    use_window(80, 26);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. The one difference from the text above is the second line break.
    EXPECT_EQ(recall(TESTED).rfind("A test orc.  \n\nNo battles", 0), 0u);
}

// One row of the recall table: the race set up, what the text must hold and
// what it must not.
struct recall_case {
    // The label goes into the trace when a row fails. The setup runs on a freshly cleared race and
    // memory, so a row names just what it changes. All the present strings must occur, and none of
    // the absent ones.
    const char* what;
    std::function<void(monster_kind&, monster_memory&)> setup;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    // The absent list has a default because most rows only look for text. A row that tests silence
    // passes an empty present list and names the unwanted words.
    recall_case(const char* w, std::function<void(monster_kind&, monster_memory&)> s, std::vector<std::string> p,
                std::vector<std::string> a = {})
        : what(w), setup(std::move(s)), present(std::move(p)), absent(std::move(a)) {}
};

TEST_F(RecallTest, EachSentenceFromTheRaceAndTheMemory) {
    // Many rows fill only the memory and leave the race's own flags empty: the recall goes by what
    // has been learned. Others, such as those for speed and companions, change only the race,
    // because those facts need no learning. The pairs at neighbouring numbers fix the exact place
    // where the wording changes.
    const std::vector<recall_case> cases = {
        // Kills.
        {"a unique who killed an ancestor and lives",
         [](monster_kind& r, monster_memory& m) { r.gen_flags |= UNIQUE | MALE; m.deaths = 1; },
         {"\nHe has slain 1 of your ancestors, who remains unavenged.  \n"}},
        {"a unique who killed two and lives",
         [](monster_kind& r, monster_memory& m) { r.gen_flags |= UNIQUE | FEMALE; m.deaths = 2; },
         {"She has slain 2 of your ancestors, who remain unavenged.  \n"}},
        {"a unique who killed an ancestor and was slain",
         [](monster_kind& r, monster_memory& m) {
             // A population limit of 0 marks a unique as dead for good, and the sentence turns
             // from unavenged to avenged. No sex flag is set, so the pronoun is "It".
             r.gen_flags |= UNIQUE;
             r.population_limit = 0;
             m.deaths = 1;
             m.kills = m.total_kills = 1;
         },
         {"It has slain 1 of your ancestors, but you have taken revenge!  \n"}},
        {"a dead unique who killed nobody",
         [](monster_kind& r, monster_memory& m) {
             // With no deaths on record the sentence is about the kill alone. The leading line
             // break in the expected text shows that the kill report starts a new line.
             r.gen_flags |= UNIQUE;
             r.population_limit = 0;
             m.kills = m.total_kills = 1;
         },
         {"\nYou have slain this foe.  \n"}},
        {"a living unique never fought", [](monster_kind& r, monster_memory&) { r.gen_flags |= UNIQUE; },
         {"A test orc.  \n\nThis creature"}},
        {"one ancestor killed, and the character's kills",
         [](monster_kind&, monster_memory& m) { m.deaths = 1; m.kills = 3; m.total_kills = 5; },
         {"\n1 of your ancestors has been killed by this creature, and you have exterminated at least 3 of the "
          "creatures.  \n"}},
        {"ancestors killed, and only the ancestors' kills",
         [](monster_kind&, monster_memory& m) { m.deaths = 2; m.total_kills = 7; },
         {"2 of your ancestors have been killed by this creature, and your ancestors have exterminated at least 7 "
          "of the creatures.  \n"}},
        {"ancestors killed and never a kill", [](monster_kind&, monster_memory& m) { m.deaths = 4; },
         {"4 of your ancestors have been killed by this creature, and it is not ever known to have been defeated.  \n"}},
        {"the character's kills", [](monster_kind&, monster_memory& m) { m.kills = 4; m.total_kills = 6; },
         {"\nYou have killed at least 4 of these creatures.  \n"}},
        {"the ancestors' kills", [](monster_kind&, monster_memory& m) { m.total_kills = 9; },
         {"\nYour ancestors have killed at least 9 of these creatures.  \n"}},
        // Nature and depth.
        {"rarity 3 of a common race",
         [](monster_kind& r, monster_memory& m) { r.rarity = 3; m.known_bits = 1; },
         {"This creature is not very common, normally found on dungeon level 5, and moves at normal speed.  "}},
        {"rarity 3 of a unique",
         [](monster_kind& r, monster_memory& m) { r.rarity = 3; r.gen_flags |= UNIQUE; m.known_bits = 1; },
         {" is fairly often encountered, normally found on dungeon level 5, and moves"}},
        {"a quest monster",
         [](monster_kind& r, monster_memory& m) { r.gen_flags |= QUESTOR; m.known_bits = 1; },
         {"This creature is always found on dungeon level 5, and moves"}},
        {"a monster of a forced depth, known after a kill",
         [](monster_kind& r, monster_memory& m) { r.gen_flags |= FORCE_DEPTH; r.rarity = 7; m.total_kills = 1; },
         {" is rare, never found above on dungeon level 5, and moves"}},
        {"a town creature", [](monster_kind& r, monster_memory&) { r.level = 0; },
         {"This creature lives in the town, and moves at normal speed.  "}},
        {"the kind words after a kill",
         [](monster_kind& r, monster_memory& m) {
             // Both TROLL and ORC are set, yet a single noun appears: troll wins and orc is
             // dropped. The words before it add up in a fixed order. One kill on record is enough
             // to make them known, and the DEMON row that follows has none, so it must stay
             // silent.
             r.kind_flags = kin("ANIMAL") | kin("EVIL") | kin("UNDEAD") | kin("TROLL") | kin("ORC");
             m.total_kills = 1;
         },
         {"This natural evil undead troll is "}},
        {"kind words unknown before a kill", [](monster_kind& r, monster_memory&) { r.kind_flags = kin("DEMON"); },
         {"This creature moves"}, {" demon"}},
        // Movement and speed.
        {"a still monster at normal speed acts",
         [](monster_kind& r, monster_memory& m) {
             // The flag is set on the race and in the memory here, but the next rows set it in the
             // memory alone. The verb depends on speed as well: this one "acts" at normal speed,
             // while a fast one "strikes" unless it is known to have no blows.
             r.gen_flags |= gen("NEVER_MOVE");
             m.known_gen_flags = gen("NEVER_MOVE");
         },
         {"This creature acts at normal speed, but does not deign to chase intruders.  "}},
        {"a fast still monster strikes",
         [](monster_kind& r, monster_memory& m) { r.speed = 120; m.known_gen_flags = gen("NEVER_MOVE"); },
         {"This creature strikes quickly, but does not deign to chase intruders.  "}},
        {"a fast still monster without blows acts",
         [](monster_kind& r, monster_memory& m) { r.speed = 120; m.known_gen_flags = gen("NEVER_MOVE") | gen("NEVER_BLOW"); },
         {"This creature acts quickly, but does not deign"}},
        {"a bit erratically at normal speed", [](monster_kind&, monster_memory& m) { m.known_gen_flags = gen("RAND_25"); },
         {"This creature moves a bit erratically at normal speed.  "}},
        {"somewhat erratically and fast",
         [](monster_kind& r, monster_memory& m) { r.speed = 120; m.known_gen_flags = gen("RAND_50"); },
         {"This creature moves somewhat erratically, and quickly.  "}},
        {"extremely erratically and fast",
         [](monster_kind& r, monster_memory& m) { r.speed = 120; m.known_gen_flags = gen("RAND_25") | gen("RAND_50"); },
         {"This creature moves extremely erratically, and quickly.  "}},
        {"extremely slowly", [](monster_kind& r, monster_memory&) { r.speed = 89; }, {"moves extremely slowly.  "}},
        {"very slowly", [](monster_kind& r, monster_memory&) { r.speed = 99; }, {"moves very slowly.  "}},
        {"slowly", [](monster_kind& r, monster_memory&) { r.speed = 100; }, {"moves slowly.  "}},
        {"fairly quickly", [](monster_kind& r, monster_memory&) { r.speed = 115; }, {"moves fairly quickly.  "}},
        {"quickly", [](monster_kind& r, monster_memory&) { r.speed = 116; }, {"moves quickly.  "}},
        {"very quickly", [](monster_kind& r, monster_memory&) { r.speed = 121; }, {"moves very quickly.  "}},
        {"incredibly quickly", [](monster_kind& r, monster_memory&) { r.speed = 131; }, {"moves incredibly quickly.  "}},
        {"as fast as you", [](monster_kind&, monster_memory& m) { m.known_behaviour_flags = beh("SAMESPD"); },
         {"moves as fast as you.  "}},
        {"much slower than you",
         [](monster_kind& r, monster_memory& m) { r.speed = 99; m.known_behaviour_flags = beh("SAMESPD"); },
         {"moves much slower than you.  "}},
        {"slower than you",
         [](monster_kind& r, monster_memory& m) { r.speed = 100; m.known_behaviour_flags = beh("SAMESPD"); },
         {"moves slower than you.  "}},
        {"faster than you",
         [](monster_kind& r, monster_memory& m) { r.speed = 120; m.known_behaviour_flags = beh("SAMESPD"); },
         {"moves faster than you.  "}},
        {"much faster than you",
         [](monster_kind& r, monster_memory& m) { r.speed = 121; m.known_behaviour_flags = beh("SAMESPD"); },
         {"moves much faster than you.  "}},
        // Kill worth, with a power of 200 (W = experience x level).
        {"hundredths that round to a whole point carry",
         [](monster_kind& r, monster_memory& m) { r.experience = 133; r.level = 3; m.total_kills = 1; },
         {"A kill of this creature is worth 2.00 points for a character of your skill.  "}},
        {"exactly one point of a unique",
         [](monster_kind& r, monster_memory& m) { r.gen_flags |= UNIQUE; r.experience = 100; r.level = 2; m.total_kills = 1; },
         {"Killing this creature is worth 1.00 point for a character of your skill.  "}},
        {"hundredths alone",
         [](monster_kind& r, monster_memory& m) { r.experience = 1; r.level = 3; m.total_kills = 1; },
         {" is worth 0.02 points for"}},
        // Armour and life, when familiar: 505 / 25 rounds to 20 or 21 kills.
        {"familiar after 22 kills",
         [](monster_kind& r, monster_memory& m) { r.armour = 12; r.hit_points = 30; m.total_kills = 22; },
         {"It has an armor rating of 12 and an approximate life rating of 30.  "}},
        {"a fixed life", [](monster_kind& r, monster_memory& m) { r.gen_flags |= FIXED_HPS; r.hit_points = 30; m.total_kills = 22; },
         {" and a life rating of 30.  "}},
        {"not familiar after 20 kills", [](monster_kind&, monster_memory& m) { m.total_kills = 20; }, {},
         {"armor rating"}},
        // Abilities.
        {"what it can do",
         [](monster_kind&, monster_memory& m) {
             // Three or more abilities are joined with commas and a last "and". The row below has
             // two, which are joined by "and" without a comma. The order is the recall's own and
             // doesn't follow the order in which the flags are written here.
             m.known_behaviour_flags = beh("OPEN_DOOR") | beh("BASH_DOOR") | beh("KILL_ITEM");
         },
         {"It can open doors, bash down doors, and destroy objects.  "}},
        {"two things it can do",
         [](monster_kind&, monster_memory& m) { m.known_behaviour_flags = beh("TAKE_ITEM") | beh("KILL_BODY"); },
         {"It can destroy weaker monsters and pick up objects.  "}},
        {"the single sentences",
         [](monster_kind&, monster_memory& m) {
             // These flags each give a sentence of their own and are not gathered into a list. All
             // six are set together so that the expected text also fixes their order.
             m.known_behaviour_flags = beh("INVISIBLE") | beh("COLD_BLOOD") | beh("EMPTY_MIND") | beh("WEIRD_MIND") |
                                       beh("MULTIPLY") | beh("REGENERATE");
         },
         {"It is invisible.  It is cold blooded.  It is not detected by telepathy.  It is rarely detected by "
          "telepathy.  It breeds explosively.  It regenerates quickly.  "}},
        {"hurt by", [](monster_kind&, monster_memory& m) { m.known_kind_flags = kin("HURT_ROCK") | kin("HURT_LITE"); },
         {"It is badly hurt by rock remover and bright light.  "}},
        {"the first resists with barehanded attacks",
         [](monster_kind&, monster_memory& m) {
             // No flag named for barehanded attacks is set. The words come out of the combination
             // here, as the last item of the resistance list, while passing through walls also
             // gets its own sentence earlier in the text.
             m.known_kind_flags = kin("IM_ACID") | kin("RES_EDGED");
             m.known_behaviour_flags = beh("PASS_WALL");
         },
         {"It can pass through walls.  ", "It resists acid, edged weapons, and barehanded attacks.  "}},
        {"an orc resisting something resists darkness and nether too",
         [](monster_kind&, monster_memory& m) { m.known_kind_flags = kin("ORC") | kin("IM_FIRE"); },
         {"It resists fire.  It resists darkness, plasma, and nether.  "}},
        {"an orc resisting nothing", [](monster_kind&, monster_memory& m) { m.known_kind_flags = kin("ORC"); }, {},
         {"resists"}},
        {"plasma only once the list has something",
         [](monster_kind&, monster_memory& m) { m.known_kind_flags = kin("IM_ELEC"); },
         {"It resists lightning.  "}, {"plasma"}},
        {"light from the race's symbol",
         [](monster_kind& r, monster_memory&) { r.default_char = 'A'; },
         {"It resists light.  "}},
        {"the second list from breaths and resistances",
         [](monster_kind&, monster_memory& m) {
             // Known breaths count as resistances: confusion, shards and gravity come from the
             // first word, the other three from the second. The time breath adds nothing, and the
             // full stop after teleportation would expose it if it did. Breathing confusion also
             // yields the separate "cannot be confused".
             m.known_innate_spells = inn("BRTH_CONFU") | inn("BRTH_SHARD") | inn("BRTH_GRAV") | inn("BRTH_TIME");
             m.known_kind_flags = kin("RES_NEXUS") | kin("RES_DISEN") | kin("RES_TPORT");
         },
         {"It resists confusion, shards, gravity, nexus, disenchantment, and teleportation.  ",
          "It cannot be confused.  "}},
        {"cannot be, two", [](monster_kind&, monster_memory& m) { m.known_kind_flags = kin("NO_FEAR") | kin("NO_SLEEP"); },
         {"It cannot be frightened or slept.  "}},
        {"cannot be, three and more",
         [](monster_kind&, monster_memory& m) {
             // IM_BLUNT ends up in this list and not among the resistances, with wording that fits
             // after "cannot be". With three or more items there is a comma before the last "or".
             m.known_kind_flags = kin("NO_STUN") | kin("NO_FEAR") | kin("NO_CONF") | kin("IM_BLUNT");
         },
         {"It cannot be stunned, frightened, confused, or much harmed by blunt weapons.  "}},
        {"evasive with the list",
         [](monster_kind&, monster_memory& m) {
             // When there is already a "cannot be" list, the dodging is attached to it with "and
             // it". The next row has no list, and the same flag becomes a full sentence.
             m.known_kind_flags = kin("NO_CONF");
             m.known_behaviour_flags = beh("EVASIVE");
         },
         {"It cannot be confused, and it often dodges attacks.  "}},
        {"evasive alone", [](monster_kind&, monster_memory& m) { m.known_behaviour_flags = beh("EVASIVE"); },
         {"It often dodges attacks.  "}},
        // Alertness: seen waking 15 times gives 225.
        {"sleepiness 200", [](monster_kind& r, monster_memory& m) { r.sleep = 200; r.notice_range = 20; m.wake_seen = 15; },
         {"It prefers to ignore intruders, which it may notice from 200 feet.  "}},
        {"sleepiness 201", [](monster_kind& r, monster_memory& m) { r.sleep = 201; r.notice_range = 20; m.wake_seen = 15; },
         {"It is nearly oblivious of intruders, which it may notice from 200 feet.  "}},
        {"never asleep after 10 kills", [](monster_kind& r, monster_memory& m) { r.notice_range = 7; m.total_kills = 10; },
         {"It is ever vigilant for intruders, which it may notice from 70 feet.  "}},
        {"never asleep after 9 kills", [](monster_kind& r, monster_memory& m) { r.notice_range = 7; m.total_kills = 9; },
         {}, {"intruders"}},
        {"stirring seen 255 times", [](monster_kind& r, monster_memory& m) { r.sleep = 50; m.stir_seen = 255; },
         {"It takes quite a while to see intruders"}},
        {"a damaged negative sleepiness counts as none",
         [](monster_kind& r, monster_memory& m) { r.sleep = -5; m.total_kills = 10; }, {"It is ever vigilant for"}},
        // Companions.
        {"lots of escorts", [](monster_kind& r, monster_memory&) { r.gen_flags |= ESCORTS; },
         {"It usually appears with lots of escorts.  "}},
        {"escorts", [](monster_kind& r, monster_memory&) { r.gen_flags |= ESCORT; },
         {"It usually appears with escorts.  "}},
        {"large groups", [](monster_kind& r, monster_memory&) { r.gen_flags |= FRIENDS | FRIEND; },
         {"It usually appears in large groups.  "}},
        {"small groups", [](monster_kind& r, monster_memory&) { r.gen_flags |= FRIEND; },
         {"It usually appears in small groups.  "}},
        // Drops.
        {"one exceptional object",
         [](monster_kind&, monster_memory& m) { m.items_seen = 1; m.known_gen_flags = gen("DROP_GREAT"); },
         {"It may carry an exceptional object.  "}},
        {"one good treasure",
         [](monster_kind&, monster_memory& m) { m.gold_seen = 1; m.known_gen_flags = gen("DROP_GOOD"); },
         {"It may carry a good treasure.  "}},
        {"one exceptional treasure",
         [](monster_kind&, monster_memory& m) { m.gold_seen = 1; m.known_gen_flags = gen("DROP_GREAT"); },
         {"It may carry an exceptional treasure.  "}},
        {"objects or treasures", [](monster_kind&, monster_memory& m) { m.items_seen = 2; m.gold_seen = 1; },
         {"It may carry one or two objects or treasures.  "}},
        {"up to five good objects",
         [](monster_kind&, monster_memory& m) { m.items_seen = 5; m.known_gen_flags = gen("DROP_GOOD"); },
         {"It may carry up to 5 good objects.  "}},
        {"a chest", [](monster_kind&, monster_memory& m) { m.items_seen = 1; m.known_gen_flags = gen("DROP_CHEST"); },
         {"It may carry a chest.  "}},
        {"one or two good chests",
         [](monster_kind&, monster_memory& m) { m.items_seen = 2; m.known_gen_flags = gen("DROP_CHEST") | gen("DROP_GOOD"); },
         {"It may carry one or two good chests.  "}},
        // Blows.
        {"blows in slot order, the effect words and a blow never seen",
         [](monster_kind& r, monster_memory& m) {
             // The third blow has never been seen, so the claw is left out and the list closes up
             // around it. The last blow is described only as something weird. One sighting reveals
             // method and effect but no damage dice, though the touch still shows the 80d6 that
             // belongs to its effect.
             r.blows[0] = {blow_method("BITE"), blow_effect("POISON"), 1, 4};
             r.blows[1] = {blow_method("TOUCH"), blow_effect("EXP_80"), 0, 0};
             r.blows[2] = {blow_method("CLAW"), blow_effect("HURT"), 1, 3};
             r.blows[3] = {blow_method("TALK"), blow_effect("HURT"), 1, 3};
             m.blows_seen = {1, 1, 0, 1};
         },
         {"It can bite to poison with damage, touch to lower experience (by 80d6+), and do something weird to "
          "attack with damage.  "}},
        {"a blow without an effect word and one that never misses",
         [](monster_kind& r, monster_memory& m) {
             // The effect is 0, so only the method is printed. NOMISS is attached to the end of
             // the blow list, which makes a sentence even when that list has one entry.
             r.blows[0] = {blow_method("BEG"), 0, 0, 0};
             m.blows_seen = {3, 0, 0, 0};
             m.known_behaviour_flags = beh("NOMISS");
         },
         {"It can beg, and it never misses.  "}},
        {"no physical attacks", [](monster_kind&, monster_memory& m) { m.known_gen_flags = gen("NEVER_BLOW"); },
         {"It has no physical attacks.  "}},
        {"nothing known of her attack", [](monster_kind& r, monster_memory&) { r.gen_flags |= FEMALE; },
         {"Nothing is known about her attack.  \n"}},
        {"the dice after 33 sightings of a 2d8 blow",
         [](monster_kind& r, monster_memory& m) {
             // The 33rd sighting is the first at which the dice of this blow are shown. The next
             // row differs only in having 32, so the two together fix the limit for level 10 and
             // 2d8.
             r.level = 10;
             r.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 2, 8};
             m.blows_seen = {33, 0, 0, 0};
         },
         {"It can hit to attack with damage 2d8.  "}},
        {"no dice after 32",
         [](monster_kind& r, monster_memory& m) {
             // The method and effect stay known below the limit; only the "2d8" is held back. The
             // full stop right after "damage" in the expected text is what proves its absence.
             r.level = 10;
             r.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 2, 8};
             m.blows_seen = {32, 0, 0, 0};
         },
         {"It can hit to attack with damage.  "}},
        {"a unique needs half the sightings",
         [](monster_kind& r, monster_memory& m) {
             // For a unique, 17 sightings do the work of 34, which is past the limit of 32 that
             // held for the common race above.
             r.level = 10;
             r.gen_flags |= UNIQUE;
             r.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 2, 8};
             m.blows_seen = {17, 0, 0, 0};
         },
         {"It can hit to attack with damage 2d8.  "}},
    };
    for (const recall_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a row may have touched is reset before r is taken: the races, both string
        // pools, then the memories of all slots. Without this, a flag or count from one row would
        // leak into the next.
        races.assign(RACES, monster_kind{});
        names.assign(1, '\0');
        texts.assign(1, '\0');
        monster_kind& r = described(TESTED, "orc", 5, "A test orc.");
        for (int i = 0; i < RACES; i++) monster_memory_list[i] = monster_memory{};
        // Kill worth is experience x level / power. With 200, 133 x 3 gives 1.995, shown as 2.00;
        // 100 x 2 gives exactly 1.00, with "point" in the singular; 1 x 3 gives 0.015, shown as
        // 0.02.
        player->power = 200;
        c.setup(r, lore(TESTED));
        // finish() comes after the setup because rows change levels, flags and rarity, and the
        // tables should be built from the final race. It also publishes the text pool, which the
        // recall needs for the description.
        finish();
        const std::string text = recall(TESTED);
        // The whole recall is printed on failure, since a missing phrase is usually there in a
        // slightly different form.
        for (const std::string& p : c.present) EXPECT_TRUE(has(text, p)) << "missing \"" << p << "\" in\n" << text;
        for (const std::string& a : c.absent) EXPECT_FALSE(has(text, a)) << "unwanted \"" << a << "\" in\n" << text;
    }
}

TEST_F(RecallTest, DepthInFeetAndMetres) {
    described(TESTED, "orc", 12, "A test orc.");
    finish();
    // One known bit is enough to reveal the depth without a single kill.
    lore(TESTED).known_bits = 1;
    set_option(option_id::depth_in_feet, true);
    // A dungeon level counts as 50 feet, so level 12 is 600 feet. With metric units it is 15
    // metres, which gives 180.
    EXPECT_TRUE(has(recall(TESTED), " is very common, normally found at depths of 600 feet, and moves"));
    set_option(option_id::use_metric, true);
    EXPECT_TRUE(has(recall(TESTED), " normally found at depths of 180 meters, and moves"));
    // Metres alone change the notice range, not the depth.
    set_option(option_id::depth_in_feet, false);
    // The notice range is counted in grids of 10 feet or 3 metres. 20 grids would read 200 feet,
    // and read 60 meters here because the metric option is still on.
    races[TESTED].notice_range = 20;
    // Alertness is told only after enough observation, and 255 sightings of stirring are enough
    // even with no kills.
    lore(TESTED).stir_seen = 255;
    const std::string text = recall(TESTED);
    EXPECT_TRUE(has(text, "normally found on dungeon level 12")) << text;
    EXPECT_TRUE(has(text, "which it may notice from 60 meters.  ")) << text;
}

TEST_F(RecallTest, AGhostAndAQuestMonsterInTheirColours) {
    monster_kind& g = described(TESTED, "wisp", 20, "A pale wisp.");
    // The ghost flag is set on the race alone, and the memory stays empty. What the recall knows
    // beyond that comes from treating the ghost as fully known.
    g.behaviour_flags = PLAYER_GHOST;
    g.gen_flags = MALE | QUESTOR;
    finish();
    const auto colours = runs(TESTED);
    // An assertion and not an expectation, because the lines below index into the runs and would
    // read past the end if there were fewer.
    ASSERT_GE(colours.size(), 4u);
    // The ghost sentence shares colour 14 with the description, so the two merge into one run.
    // MALE chooses "him" and "he".
    EXPECT_EQ(colours[0], std::make_pair(14, std::string("A pale wisp.  You feel you know him, and he knows you.  "
                                                         "This can only mean trouble.")));
    // The gap between the two coloured sentences is written in the ordinary colour, which keeps it
    // as a run of its own.
    EXPECT_EQ(colours[1], std::make_pair(1, std::string("  ")));
    // This line comes from QUESTOR and not from the ghost flag, and it has its own colour, 16.
    EXPECT_EQ(colours[2], std::make_pair(16, std::string("You feel an intense desire to kill this monster...  ")));
    // A ghost is known fully: 32767 kills, so its depth and kind words show.
    const std::string text = recall(TESTED);
    EXPECT_TRUE(has(text, "\nYour ancestors have killed at least 32767 of these creatures.  \n")) << text;
    EXPECT_TRUE(has(text, "This creature is always found on dungeon level 20")) << text;
}

TEST_F(RecallTest, FullKnowledgeShowsEverySentenceButUnseenSummons) {
    monster_kind& r = described(TESTED, "mage", 10, "A test mage.");
    // The drop flags give at most 2 from DROP_1D2 and 1 from DROP_90, hence "up to 3". ONLY_ITEM
    // leaves treasures out of the sentence. NEVER_MOVE is why the text says "acts" and not
    // "moves".
    r.gen_flags = gen("DROP_1D2") | gen("DROP_90") | gen("ONLY_ITEM") | gen("NEVER_MOVE");
    r.behaviour_flags = beh("OPEN_DOOR");
    r.kind_flags = kin("IM_COLD") | kin("EVIL");
    r.armour = 12;
    r.hit_points = 30;
    r.sleep = 30;
    r.notice_range = 10;
    // A chance of 20 per cent reads as 100 / 20, or 1 time in 5. The notice range of 10 grids
    // above it reads as 100 feet.
    r.spell_chance = 20;
    r.mana = 20;
    r.other_spells = oth("BLINK");
    r.summon_spells = sum("S_DEMON") | sum("S_KIN");
    r.blows[0] = {blow_method("HIT"), blow_effect("HURT"), 1, 6};
    finish();
    // The race can summon both demons and kin, but only the demon has been seen. The demon must
    // therefore appear and the kin, worded as "similar monsters", must not.
    lore(TESTED).known_summon_spells = sum("S_DEMON");
    // Apart from that one summon the memory is empty, so the sentences below rest on this option.
    set_option(option_id::cheat_know, true);
    const std::string text = recall(TESTED);
    for (const char* p : {"\nYour ancestors have killed at least 32767 of these creatures.  \n",
                          "This evil creature is very common, normally found on dungeon level 10, and acts",
                          "It is magical, casting spells which blink-self, or summon a demon; 1 time in 5 with a mana "
                          "rating of 20.  ",
                          "It has an armor rating of 12 and an approximate life rating of 30.  ",
                          "It can open doors.  ", "It resists cold.  ",
                          "It will soon notice intruders, which it may notice from 100 feet.  ",
                          "It may carry up to 3 objects.  ", "It can hit to attack with damage 1d6.  "})
        EXPECT_TRUE(has(text, p)) << p << "\n" << text;
    EXPECT_FALSE(has(text, "similar monsters")) << text;
    // The memory itself is left as it was.
    EXPECT_EQ(lore(TESTED).total_kills, 0);
    EXPECT_EQ(lore(TESTED).known_other_spells, 0u);
}

TEST_F(RecallTest, WindsAndWaterFromTheRaceName) {
    // None of these races has a flag or a known spell; only the names differ. The fire spirit is
    // the control: its name has the same form, but it brings no resistance, so the word must not
    // appear at all.
    described(TESTED, "Air spirit", 5, "");
    described(TESTED + 1, "Water spirit", 5, "");
    described(TESTED + 2, "Fire spirit", 5, "");
    finish();
    EXPECT_TRUE(has(recall(TESTED), "It resists winds.  "));
    EXPECT_TRUE(has(recall(TESTED + 1), "It resists water.  "));
    EXPECT_FALSE(has(recall(TESTED + 2), "resists"));
}

TEST_F(RecallTest, TheFillCopiesSixWordsAndCountsTheDrops) {
    monster_kind& r = described(TESTED, "mage", 10, "");
    // The maximum of each drop flag is added up: 2D2 gives 4, 4D2 gives 8, and DROP_60 gives 1, 13
    // in all. ONLY_GOLD puts the total under gold and leaves the items at 0.
    r.gen_flags = gen("DROP_2D2") | gen("DROP_4D2") | gen("DROP_60") | gen("ONLY_GOLD");
    r.innate_spells = inn("SHRIEK");
    // Summons are the exception to full knowledge. The race has one, and the filled memory must
    // still show none.
    r.summon_spells = sum("S_ANT");
    // This blow has an effect but no method, and it still counts as a blow. The expected array has
    // 255 in its place and 0 for the three empty slots.
    r.blows[1] = {0, blow_effect("HURT"), 0, 0};
    finish();
    // Zeroed first, so a field that the fill doesn't set reads as 0 and can't pass by chance.
    monster_memory m{};
    fill_full_monster_memory(TESTED, &m);
    // The counters are filled to the top of their types: 32767 is the largest signed 16-bit value
    // and 255 the largest in 8 bits. That puts every familiarity test in the recall past its
    // limit.
    EXPECT_EQ(m.total_kills, 32767);
    EXPECT_EQ(m.wake_seen, 255);
    EXPECT_EQ(m.stir_seen, 255);
    EXPECT_EQ(m.spells_seen, 255);
    EXPECT_EQ(m.blows_seen, (std::array<uint8_t, 4>{0, 255, 0, 0}));
    EXPECT_EQ(m.known_gen_flags, r.gen_flags);
    EXPECT_EQ(m.known_innate_spells, r.innate_spells);
    EXPECT_EQ(m.known_summon_spells, 0u);
    EXPECT_EQ(m.items_seen, 0);   // only gold
    EXPECT_EQ(m.gold_seen, 13);   // 4 + 8 + 1
}

TEST_F(RecallTest, RarityInBothForms) {
    struct row {
        int rarity;
        const char* unique_form;
        const char* common_form;
    };
    // The rows stand on both sides of each change in wording: 5 and 6 agree, 7 and 9 agree, and
    // everything from 10 up to 200 reads the same. Rarity 0 falls outside the scale and still gets
    // a wording. The two forms don't change at the same points: 3 and 4 differ for a unique but
    // not for a common race.
    const row rows[] = {
        {0, "seldom encountered", "not very common"},       {1, "very often encountered", "very common"},
        {2, "often encountered", "common"},                 {3, "fairly often encountered", "not very common"},
        {4, "infrequently encountered", "not very common"}, {5, "seldom encountered", "fairly rare"},
        {6, "seldom encountered", "fairly rare"},           {7, "very seldom encountered", "rare"},
        {9, "very seldom encountered", "rare"},             {10, "almost never encountered", "extremely rare"},
        {200, "almost never encountered", "extremely rare"},
    };
    for (const row& r : rows) {
        // The texts are compared by content, since two equal literals need not share an address.
        EXPECT_STREQ(describe_rarity(r.rarity, true), r.unique_form) << r.rarity;
        EXPECT_STREQ(describe_rarity(r.rarity, false), r.common_form) << r.rarity;
    }
}

TEST_F(RecallTest, TheRecallLeavesTheRandomSequenceAlone) {
    monster_kind& r = described(TESTED, "storm", 30, "A test storm.");
    // The surrounding cloud is the case of interest: its kind is worked out from the race, here
    // lightning for a race that breathes it. The flag and the breath are set in the race and
    // repeated in the memory below, so the sentence is both true and known.
    r.behaviour_flags = beh("CLOUD_SURROUND");
    r.innate_spells = inn("BRTH_ELEC");
    r.default_attr = 6;
    r.mana = 10;
    finish();
    monster_memory& m = lore(TESTED);
    m.total_kills = 30;
    m.known_behaviour_flags = beh("CLOUD_SURROUND");
    m.known_innate_spells = inn("BRTH_ELEC");
    // The generator's state is noted after finish() and just before the first recall, so the
    // building of the tables can't be mistaken for a draw made by the recall.
    const auto table = rng_table;
    const uint16_t index = rng_index;
    const std::string first = recall(TESTED);
    // Checked first, because the comparison of states would prove little if the cloud sentence had
    // not been written.
    EXPECT_TRUE(has(first, "It is surrounded by lightning.  ")) << first;
    EXPECT_EQ(rng_table, table);
    EXPECT_EQ(rng_index, index);
    // Even with the sequence restored, text that depended on a draw could differ from one call to
    // the next. The repeats must all equal the first.
    for (int i = 0; i < 20; i++) ASSERT_EQ(recall(TESTED), first);
}

// Spells and breaths: the race knows only what the row sets, at the power given.
struct spell_case {
    // Power is stored as the race's spell_power and selects the tier of each spell's name. The
    // sentence is searched for as a substring, so many rows give only the end of it, from "which"
    // onward, and a few check the opening as well.
    const char* what;
    int power;
    std::function<void(monster_kind&, monster_memory&)> setup;
    std::string sentence;
};

TEST_F(RecallTest, SpellsAndBreaths) {
    // Each of these makes a setup that fills one word of the memory and nothing else. The bits are
    // captured by value, because the setup runs in the loop further down, long after the helper's
    // argument has gone.
    auto innate = [](uint32_t bits) { return [bits](monster_kind&, monster_memory& m) { m.known_innate_spells = bits; }; };
    auto attack = [](uint32_t bits) { return [bits](monster_kind&, monster_memory& m) { m.known_attack_spells = bits; }; };
    auto other = [](uint32_t bits) { return [bits](monster_kind&, monster_memory& m) { m.known_other_spells = bits; }; };
    // For rows that also need a behaviour flag. Kind 0 stores the bits as attack spells, 1 as
    // other spells, and any other value as innate ones; the rows use 2. It assigns and doesn't
    // add, so it describes the complete knowledge of those two words.
    auto with = [](uint32_t word_bits, uint32_t behaviour, int kind) {
        return [=](monster_kind&, monster_memory& m) {
            if (kind == 0) m.known_attack_spells = word_bits;
            else if (kind == 1) m.known_other_spells = word_bits;
            else m.known_innate_spells = word_bits;
            m.known_behaviour_flags = behaviour;
        };
    };
    // The two kinds of magic change both the opening phrase and the names of some spells. They are
    // kept as named bits because rows use them alone, together, and with SMART.
    const uint32_t UDUN = beh("UDUN_MAGIC"), MORGUL = beh("MORGUL_MAGIC");
    // Tiers are tested at the last power of one name and the first of the next: poison is a
    // stinking cloud at 14, a ball at 15 and a storm at 70. The kinds of magic can shift these
    // limits: fire balls become storms at 70, but the fires of Udun need 110. For the breaths,
    // 0xFFFFFF00 clears the low 8 bits, which hold the other innate attacks, and leaves 24
    // breaths; the expected list has 24 entries, the last three of them "something".
    const std::vector<spell_case> cases = {
        {"acid balls below 70", 69, attack(att("BALL_ACID")), "It is magical, casting spells which produce acid balls.  "},
        {"acid storms at 70", 70, attack(att("BALL_ACID")), "It is magical, casting spells which produce acid storms.  "},
        {"lightning storms", 70, attack(att("BALL_ELEC")), "casting spells which produce lightning storms.  "},
        {"fire balls", 69, attack(att("BALL_FIRE")), "casting spells which produce fire balls.  "},
        {"fire storms", 70, attack(att("BALL_FIRE")), "casting spells which produce fire storms.  "},
        {"hellfire balls", 69, with(att("BALL_FIRE"), UDUN, 0), "casting spells of Udun which produce balls of hellfire.  "},
        {"storms of Udun-fire", 109, with(att("BALL_FIRE"), UDUN, 0), "which invoke storms of Udun-fire.  "},
        {"the fires of Udun", 110, with(att("BALL_FIRE"), UDUN, 0), "which call upon the fires of Udun.  "},
        {"deadly cold", 69, with(att("BALL_COLD"), MORGUL, 0), "casting Morgul-spells which produce spheres of deadly cold.  "},
        {"storms of deadly cold", 70, with(att("BALL_COLD"), MORGUL, 0), "which invoke storms of deadly cold.  "},
        {"frost storms", 70, attack(att("BALL_COLD")), "which produce frost storms.  "},
        {"stinking clouds", 14, attack(att("BALL_POIS")), "which produce stinking clouds.  "},
        {"poison balls", 15, attack(att("BALL_POIS")), "which produce poison balls.  "},
        {"storms of poison", 70, attack(att("BALL_POIS")), "which produce storms of poison.  "},
        {"clouds of venom", 14, with(att("BALL_POIS"), MORGUL, 0), "which produce clouds of venom.  "},
        {"venomous balls", 69, with(att("BALL_POIS"), MORGUL, 0), "which produce venomous balls.  "},
        {"storms of venom", 70, with(att("BALL_POIS"), MORGUL, 0), "which raise storms of venom.  "},
        {"spheres of light", 14, attack(att("BALL_LITE")), "which produce spheres of light.  "},
        {"explosions of light", 69, attack(att("BALL_LITE")), "which produce explosions of light.  "},
        {"starbursts", 70, attack(att("BALL_LITE")), "which invoke starbursts.  "},
        {"balls of darkness", 69, attack(att("BALL_DARK")), "which produce balls of darkness.  "},
        {"storms of darkness", 70, attack(att("BALL_DARK")), "which produce storms of darkness.  "},
        {"spheres of Night", 69, with(att("BALL_DARK"), MORGUL, 0), "which produce spheres of Night.  "},
        {"storms of Night", 70, with(att("BALL_DARK"), MORGUL, 0), "which conjure up storms of Night.  "},
        {"confusion balls", 69, attack(att("BALL_CONFU")), "which produce confusion balls.  "},
        {"storms of confusion", 70, attack(att("BALL_CONFU")), "which produce storms of confusion.  "},
        {"explosions of sound", 14, attack(att("BALL_SOUND")), "which produce explosions of sound.  "},
        {"thunderclaps", 15, attack(att("BALL_SOUND")), "which produce thunderclaps.  "},
        {"storms of sound", 70, attack(att("BALL_SOUND")), "which unleash storms of sound.  "},
        {"blasts of shards", 14, attack(att("BALL_SHARD")), "which produce blasts of shards.  "},
        {"whirlwinds of shards", 69, attack(att("BALL_SHARD")), "which produce whirlwinds of shards.  "},
        {"shardstorms", 70, attack(att("BALL_SHARD")), "which call up shardstorms.  "},
        {"blasts of wind", 14, attack(att("BALL_WIND")), "which produce blasts of wind.  "},
        {"whirlwinds", 79, attack(att("BALL_WIND")), "which produce whirlwinds.  "},
        {"cyclones", 80, attack(att("BALL_WIND")), "which call up cyclones.  "},
        {"little storms", 14, attack(att("BALL_STORM")), "which produce little storms.  "},
        {"whirlpools", 74, attack(att("BALL_STORM")), "which produce whirlpools.  "},
        {"raging storms", 75, attack(att("BALL_STORM")), "which call up raging storms.  "},
        {"nether orbs", 24, attack(att("BALL_NETHR")), "which produce nether orbs.  "},
        {"nether balls", 74, attack(att("BALL_NETHR")), "which produce nether balls.  "},
        {"nether storms", 75, attack(att("BALL_NETHR")), "which invoke nether storms.  "},
        {"spheres of chaos", 19, attack(att("BALL_CHAOS")), "which produce spheres of chaos.  "},
        {"explosions of chaos", 79, attack(att("BALL_CHAOS")), "which produce explosions of chaos.  "},
        {"maelstroms", 80, attack(att("BALL_CHAOS")), "which call up maelstroms of raw chaos.  "},
        {"manabursts", 19, attack(att("BALL_MANA")), "which produce manabursts.  "},
        {"balls of mana", 79, attack(att("BALL_MANA")), "which produce balls of mana.  "},
        {"mana storms", 80, attack(att("BALL_MANA")), "which invoke mana storms.  "},
        {"the plain bolts",
         0,
         attack(att("BOLT_ACID") | att("BOLT_ELEC") | att("BOLT_FIRE") | att("BOLT_COLD") | att("BOLT_POIS") |
                att("BOLT_PLAS") | att("BOLT_ICE") | att("BOLT_WATER") | att("BOLT_NETHR")),
         "which produce acid bolts, produce lightning bolts, produce fire bolts, produce frost bolts, produce poison "
         "bolts, produce plasma bolts, produce ice bolts, produce water bolts, or produce nether bolts.  "},
        {"magic missiles", 5, attack(att("BOLT_MANA")), "which produce magic missiles.  "},
        {"magic bolts", 39, attack(att("BOLT_MANA")), "which produce magic bolts.  "},
        {"mana bolts", 40, attack(att("BOLT_MANA")), "which produce mana bolts.  "},
        {"sparks", 11, attack(att("BEAM_ELEC")), "which shoot sparks of lightning.  "},
        {"beams of lightning", 39, attack(att("BEAM_ELEC")), "which shoot beams of lightning.  "},
        {"thunderbolts", 40, attack(att("BEAM_ELEC")), "which shoot thunderbolts of lightning.  "},
        {"streams of ice", 6, attack(att("BEAM_ICE")), "which cast streams of ice.  "},
        {"spears of ice", 39, attack(att("BEAM_ICE")), "which cast spears of ice.  "},
        {"lances of ice", 40, attack(att("BEAM_ICE")), "which cast lances of ice.  "},
        {"beams of nether", 39, attack(att("BEAM_NETHR")), "which cast beams of nether.  "},
        {"lances of nether", 89, attack(att("BEAM_NETHR")), "which hurl lances of nether.  "},
        {"rays of death", 90, attack(att("BEAM_NETHR")), "which shoot rays of death.  "},
        {"columns of fire", 49, attack(att("ARC_HFIRE")), "which produce columns of fire.  "},
        {"storms of fire", 50, attack(att("ARC_HFIRE")), "which raise storms of fire.  "},
        {"columns of hellfire", 49, with(att("ARC_HFIRE"), UDUN, 0), "which produce columns of hellfire.  "},
        {"enveloped in hellfire", 50, with(att("ARC_HFIRE"), UDUN, 0), "which envelop you in hellfire.  "},
        {"hellish darkness", 39, other(oth("HELLDARK")), "which conjure up hellish darkness.  "},
        {"the wrath of Hell", 40, other(oth("HELLDARK")), "which invoke the wrath of Hell.  "},
        {"holy lances", 39, other(oth("HOLY_SMITE")), "which call down holy lances.  "},
        {"Divine wrath", 40, other(oth("HOLY_SMITE")), "which invoke Divine wrath.  "},
        {"thrust away", 39, attack(att("ARC_FORCE")), "which thrust you away.  "},
        {"hurled away", 99, attack(att("ARC_FORCE")), "which hurl you away.  "},
        {"thrown away", 100, attack(att("ARC_FORCE")), "which snatch you up, and throw you away.  "},
        {"light wounds", 6, other(oth("WOUND")), "which cause light wounds.  "},
        {"medium wounds", 14, other(oth("WOUND")), "which cause medium wounds.  "},
        {"serious wounds", 29, other(oth("WOUND")), "which cause serious wounds.  "},
        {"critical wounds", 49, other(oth("WOUND")), "which cause critical wounds.  "},
        {"mortal wounds", 50, other(oth("WOUND")), "which cause mortal wounds.  "},
        {"the darkness and the curse come before the rest, after the smites and before the pushing arc",
         0,
         [](monster_kind&, monster_memory& m) {
             // The bits are written out of order on purpose, and the sentence must come back in
             // the recall's own order. Bolts lead, the smite follows, the pushing arc comes after
             // it although it belongs to the attack word, and the remaining spells close the list.
             m.known_attack_spells = att("ARC_FORCE") | att("BOLT_ACID");
             m.known_other_spells = oth("HOLD") | oth("CURSE") | oth("DARKNESS") | oth("TRAPS") | oth("HOLY_SMITE") |
                                    oth("HASTE");
         },
         "which produce acid bolts, call down holy lances, thrust you away, haste-self, create darkness, curse you and "
         "your equipment, create traps, or paralyze.  "},
        {"the other spells in their order",
         0,
         other(oth("ADD_MANA") | oth("HEAL") | oth("CURE") | oth("BLINK") | oth("TPORT") | oth("TELE_SELF_TO") |
               oth("TELE_TO") | oth("TELE_AWAY") | oth("TELE_LEVEL") | oth("FORGET") | oth("DRAIN_MANA") |
               oth("MIND_BLAST") | oth("HUNGER") | oth("SCARE") | oth("BLIND") | oth("CONF") | oth("SLOW")),
         "which restore mana, heal-self, cure what ails it, blink-self, teleport-self, blink towards you, teleport "
         "to, teleport away, teleport level, cause amnesia, drain mana, cause mind blasting, cause starvation, "
         "terrify, blind, confuse, or slow.  "},
        {"darkness known, the curse not seen", 0, other(oth("DARKNESS")), "It is magical, casting spells which create darkness.  "},
        // Innate attacks.
        {"rocks", 9, innate(inn("BOULDER")), "It may throw rocks.  "},
        {"boulders", 10, innate(inn("BOULDER")), "It may throw boulders.  "},
        {"pebbles", 4, innate(inn("SHOT")), "It may sling pebbles.  "},
        {"leaden pellets", 14, innate(inn("SHOT")), "It may sling leaden pellets.  "},
        {"seeker shots", 15, innate(inn("SHOT")), "It may sling seeker shots.  "},
        {"little arrows", 7, innate(inn("ARROW")), "It may shoot little arrows.  "},
        {"arrows", 14, innate(inn("ARROW")), "It may shoot arrows.  "},
        {"seeker arrows", 15, innate(inn("ARROW")), "It may shoot seeker arrows.  "},
        {"bolts", 7, innate(inn("BOLT")), "It may fire bolts.  "},
        {"quarrels", 14, innate(inn("BOLT")), "It may fire crossbow quarrels.  "},
        {"seeker bolts", 15, innate(inn("BOLT")), "It may fire seeker bolts.  "},
        {"little missiles", 7, innate(inn("MISSL")), "It may fire little missiles.  "},
        {"missiles", 14, innate(inn("MISSL")), "It may fire missiles.  "},
        {"heavy missiles", 15, innate(inn("MISSL")), "It may fire heavy missiles.  "},
        {"an archer shoots frequently", 8, with(inn("ARROW"), beh("ARCHER"), 2), "It may frequently shoot arrows.  "},
        {"poisoned darts", 0, innate(inn("PMISSL")), "It may whip poisoned darts.  "},
        {"black darts", 0, with(inn("PMISSL"), MORGUL, 2), "It may hurl black darts.  "},
        {"a lash", 0, innate(inn("LASH") | inn("SHRIEK")), "It may shriek for help or lash you if nearby.  "},
        {"an animal spits",
         0,
         [](monster_kind&, monster_memory& m) {
             // The same spell bit that reads "lash you if nearby" in the row above becomes
             // spitting from a distance for a known animal. Only the memory's kind flags are set
             // here.
             m.known_innate_spells = inn("LASH");
             m.known_kind_flags = ANIMAL;
         },
         "It may spit at you from a distance.  "},
        {"an acid blow spits",
         0,
         [](monster_kind& r, monster_memory& m) {
             // Here the change comes from the race's own blows. The memory has not seen this blow
             // at all, yet its acid effect is enough to turn the lash into spitting.
             m.known_innate_spells = inn("LASH");
             r.blows[0] = {blow_method("HIT"), blow_effect("ACID"), 1, 1};
         },
         "It may spit at you from a distance.  "},
        // Breaths.
        {"darkness", 0, innate(inn("BRTH_DARK")), "It may breathe darkness.  "},
        {"Night", 0, with(inn("BRTH_DARK"), MORGUL, 2), "It may breathe Night.  "},
        {"powerful breaths of every kind",
         0,
         with(0xFFFFFF00u, beh("POWERFUL"), 2),
         "It may breathe acid, lightning, fire, frost, poison, plasma, light, darkness, confusion, sound, shards, "
         "inertia, gravity, winds, force, nexus, nether, chaos, disenchantment, time, mana, something, something, or "
         "something powerfully.  "},
        {"an attack, then breaths, then spells",
         0,
         [](monster_kind&, monster_memory& m) {
             // All three groups are present, so this row tests the joints between them. The attack
             // opens the sentence, the breath follows with ", and breathe", and the spells are
             // attached with "and is also magical".
             m.known_innate_spells = inn("SHRIEK") | inn("BRTH_COLD");
             m.known_other_spells = oth("BLINK");
         },
         "It may shriek for help, and breathe frost, and is also magical, casting spells which blink-self.  "},
        {"breaths, then spells",
         0,
         [](monster_kind&, monster_memory& m) {
             // Acid comes before fire although fire is written first here. Two breaths are joined
             // by a plain "or", and without an attack the sentence opens with the breath.
             m.known_innate_spells = inn("BRTH_FIRE") | inn("BRTH_ACID");
             m.known_other_spells = oth("BLINK");
         },
         "It may breathe acid or fire, and is also magical, casting spells which blink-self.  "},
        // The kinds of magic.
        {"smart", 0, with(oth("BLINK"), beh("SMART"), 1), "It is magical, casting spells intelligently which blink-self.  "},
        {"Udun and smart", 0, with(oth("BLINK"), beh("SMART") | UDUN, 1),
         "It is magical, casting spells of Udun intelligently which blink-self.  "},
        {"both and smart", 0, with(oth("BLINK"), beh("SMART") | UDUN | MORGUL, 1),
         "It is magical, casting perilous spells of Morgul and of Udun which blink-self.  "},
        // Summons.
        {"kin and a demon",
         0,
         [](monster_kind&, monster_memory& m) { m.known_summon_spells = sum("S_KIN") | sum("S_DEMON"); },
         "It is magical, casting spells which summon similar monsters or a demon.  "},
        {"spells, then three summons",
         0,
         [](monster_kind&, monster_memory& m) {
             // A comma and a repeated "or" set the summons apart from the spells, so each group
             // closes with its own "or". The two spells need no comma between them; the three
             // summons do.
             m.known_other_spells = oth("BLINK") | oth("TPORT");
             m.known_summon_spells = sum("S_MONSTER") | sum("S_HOUND") | sum("S_DEMON");
         },
         "which blink-self or teleport-self, or summon a monster, hounds, or a demon.  "},
        {"a spell and two summons",
         0,
         [](monster_kind&, monster_memory& m) {
             // With a single spell, the comma before "or summon" is still there. Both summons are
             // plural and take no article, unlike "a monster" or "a demon" in the row above.
             m.known_other_spells = oth("BLINK");
             m.known_summon_spells = sum("S_ANT") | sum("S_UNIQUE");
         },
         "which blink-self, or summon ants or Unique Monsters.  "},
        {"every summon",
         0,
         [](monster_kind&, monster_memory& m) { m.known_summon_spells = 0xFFFFFFFFu; },
         "which summon similar monsters, a monster, monsters, a beetle, ants, spiders, hounds, natural creatures, "
         "thieves, his friends, his rider, an angel, a dragon, Ancient Dragons, a demon, Greater Demons, an undead, "
         "Greater Undead, the Ringwraiths, or Unique Monsters.  "},
        {"a male unique's kin",
         0,
         [](monster_kind& r, monster_memory& m) {
             // For a unique, kin are called minions with a possessive that follows its sex. The
             // same bit reads "similar monsters" for a common race, as in the first summoning row.
             // The opening pronoun changes as well.
             r.gen_flags |= UNIQUE | MALE;
             m.known_summon_spells = sum("S_KIN");
         },
         "He is magical, casting spells which summon his minions.  "},
        {"a female unique's kin",
         0,
         [](monster_kind& r, monster_memory& m) {
             // Only the sex differs from the row before, and both the pronoun and the possessive
             // have to follow it.
             r.gen_flags |= UNIQUE | FEMALE;
             m.known_summon_spells = sum("S_KIN");
         },
         "She is magical, casting spells which summon her minions.  "},
        {"a unique of no sex", 0,
         [](monster_kind& r, monster_memory& m) {
             // With neither sex flag the possessive falls back to "its", while the race still
             // counts as a unique and so keeps the word "minions".
             r.gen_flags |= UNIQUE;
             m.known_summon_spells = sum("S_KIN");
         },
         "which summon its minions.  "},
        // How often, and the mana.
        {"about once in three",
         0,
         [](monster_kind& r, monster_memory& m) {
             // After 10 sightings the rate is only an estimate. The true chance of 25 would be 1
             // in 4, but the text says "about 1 time in 3", and the word "about" tells the two
             // apart.
             r.spell_chance = 25;
             m.known_other_spells = oth("BLINK");
             m.spells_seen = 10;
         },
         "which blink-self; about 1 time in 3.  "},
        {"once in four", 0,
         [](monster_kind& r, monster_memory& m) {
             // With 60 sightings the exact rate is known: 100 / 25 = 4, without "about". Only the
             // number of sightings differs from the row before.
             r.spell_chance = 25;
             m.known_other_spells = oth("BLINK");
             m.spells_seen = 60;
         },
         "which blink-self; 1 time in 4.  "},
        {"a chance of 0 with spells leaves the frequency out",
         0,
         [](monster_kind& r, monster_memory& m) {
             // A chance of 0 can't be put as one time in so many, since that would divide by it.
             // The sentence has to end after the spells even though they have been seen often
             // enough for an exact figure.
             r.spell_chance = 0;
             m.known_other_spells = oth("BLINK");
             m.spells_seen = 60;
         },
         "which blink-self.  "},
        {"the mana rating when familiar by Wizardry (505 / 25 rounds to 20 or 21)",
         0,
         [](monster_kind& r, monster_memory& m) {
             // 22 kills are past the limit whichever way 505 / 25 = 20.2 is rounded, so the row
             // doesn't depend on chance. The chance of 50 reads 1 time in 2, and the mana rating
             // is attached to that phrase.
             r.spell_chance = 50;
             r.mana = 20;
             m.known_other_spells = oth("BLINK");
             m.spells_seen = 51;
             m.total_kills = 22;
         },
         "which blink-self; 1 time in 2 with a mana rating of 20.  "},
    };
    for (const spell_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same full reset as in the sentence table. It matters just as much here, because a
        // spell bit left from the previous row would add words to the list and break the match.
        races.assign(RACES, monster_kind{});
        names.assign(1, '\0');
        texts.assign(1, '\0');
        monster_kind& r = described(TESTED, "caster", 5, "");
        // The power is set before the setup runs, so a row could still override it. The largest in
        // the table is 110, well within 8 bits.
        r.spell_power = static_cast<uint8_t>(c.power);
        for (int i = 0; i < RACES; i++) monster_memory_list[i] = monster_memory{};
        // The setup gets both the race and its memory, since most rows need only what is known
        // while some also need a sex, a blow or a spell chance.
        c.setup(r, lore(TESTED));
        finish();
        const std::string text = recall(TESTED);
        EXPECT_TRUE(has(text, c.sentence)) << "missing \"" << c.sentence << "\" in\n" << text;
    }
}

TEST_F(RecallTest, TheKindsOfMagicInTheirColours) {
    // Built once for all four rows, because they change only the memory and not the race.
    monster_kind& r = described(TESTED, "caster", 5, "");
    finish();
    (void)r;
    struct row {
        uint32_t behaviour;
        std::string words;
        int colour;
    };
    // Each phrase must lie within one run, so its words and its colour are tested together. The
    // last row has no special magic: the phrase stays in colour 1 from "magical" to the final
    // spaces, with no break in between.
    const row rows[] = {
        {beh("UDUN_MAGIC") | beh("MORGUL_MAGIC"), " perilous spells of Morgul and of Udun", 16},
        {beh("UDUN_MAGIC"), " spells of Udun", 12},
        {beh("MORGUL_MAGIC"), " Morgul-spells", 16},
        {0, " magical, casting spells which blink-self.  ", 1},
    };
    for (const row& w : rows) {
        // Plain assignment, so the behaviour flags of the previous row are gone and only the spell
        // is the same each time.
        lore(TESTED).known_other_spells = oth("BLINK");
        lore(TESTED).known_behaviour_flags = w.behaviour;
        // Tracked because the colour is compared only inside a matching run. A phrase split over
        // two colours would match none, and the loop alone would then pass unnoticed.
        bool found = false;
        for (const auto& [colour, text] : runs(TESTED))
            if (has(text, w.words)) {
                found = true;
                EXPECT_EQ(colour, w.colour) << w.words;
            }
        EXPECT_TRUE(found) << w.words;
    }
}

TEST_F(RecallTest, OnTheScreenInTheCentredBandWithTheHeader) {
    monster_kind& r = described(TESTED, "orc", 5, "A test orc.");
    finish();
    (void)r;
    // At 100 columns the band of 80 is centred and starts at (100 - 80) / 2 = 10. At 30 rows the
    // window is tall enough for the second break under the description.
    use_window(100, 30);
    // Values unlike the defaults, so that the checks at the end can tell a real restore from a
    // reset to defaults.
    text_margins.indent = 3;
    text_margins.wrap_column = 50;
    // This writes to the terminal and not to the recorder, so for its duration the output hook has
    // to be another one. The rows are therefore read from the window and not from the recorded
    // pieces.
    show_monster_recall(TESTED);
    EXPECT_EQ(window_row(0), "The orc ('o')/('o'):");
    // Row 0 holds the header, which ignores the band and starts at the left edge. The description
    // follows in row 1, and the blank row 2 puts the next sentence in row 3.
    EXPECT_EQ(window_row(1), std::string(10, ' ') + "A test orc.");
    EXPECT_EQ(window_row(3), std::string(10, ' ') + "No battles to the death are recalled.");
    // The margins and the sink the caller had are back.
    EXPECT_EQ(text_margins.indent, 3);
    EXPECT_EQ(text_margins.wrap_column, 50);
    // The hook is compared as well as the margins, since a recall that left its own in place would
    // send all later text to the screen.
    EXPECT_EQ(text_output_hook, record_piece);

    // In a sub-window of 60 columns the band starts at 0, and the window is cleared first.
    use_window(60, 30);
    // Row 20 lies below the short recall, so the drawing itself wouldn't overwrite this text. Only
    // clearing the window removes it.
    put_text("left over", 20, 0);
    show_recall_in_window(TESTED);
    EXPECT_EQ(window_row(1), "A test orc.");
    EXPECT_EQ(window_row(20), "");
}

TEST_F(RecallTest, TheRecallWindowShowsTheTrackedRace) {
    described(TESTED, "orc", 5, "A test orc.");
    finish();
    // Something to lose: the text shows afterwards whether the recall window was redrawn or left
    // alone. It is written while the test window is still the current terminal.
    put_text("kept", 5, 0);
    // The main terminal is made current before the refresh, so the test can also see that the
    // refresh returns to it after visiting other windows.
    terminal_activate(terminal_windows[0]);
    player_settings.window_flags[2] = pending_window.monster_recall;
    // Race 0 stands for no tracked race. The recall is pending and its window is asked for, yet
    // there is nothing to describe, so the old contents stay.
    player->monster_race_tracked = 0;
    player->pending_window = pending_window.monster_recall;
    refresh_subwindows();
    // No race tracked: the window is only refreshed.
    EXPECT_EQ(current_terminal, terminal_windows[0]);
    EXPECT_EQ(window_row(5), "kept");
    player->monster_race_tracked = TESTED;
    // The request is made again before the second refresh, so the outcome doesn't depend on
    // whether the first one used it up.
    player->pending_window = pending_window.monster_recall;
    refresh_subwindows();
    EXPECT_EQ(window_row(0), "The orc ('o')/('o'):");
    // This window is 24 rows high, and the description directly follows the header at column 0,
    // since 80 columns leave no margin to centre in.
    EXPECT_EQ(window_row(1), "A test orc.");
    // The old text in row 5 is gone, so this time the window was cleared before it was drawn.
    EXPECT_EQ(window_row(5), "");
    // The setting is global, and left in place it would make a later test's refresh draw a recall.
    player_settings.window_flags[2] = 0;
}

}  // namespace
