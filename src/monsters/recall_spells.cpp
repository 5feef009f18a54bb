/*
 * Turns the spells recorded in a monster's memory into recall sentences. The tables pair a spell's
 * flag word and bit with its wording; write_recall_spells tests them against the lore, gathers
 * four lists of phrases and only then writes, because the joining words depend on which lists are
 * non-empty. Which spells appear comes from the lore, while power, chance and mana are read from
 * the race record. Table order is the order of the text.
 */
#include "monsters/recall_spells.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "state/limits.h"
#include "state/monster_data.h"
#include "monsters/familiarity.h"
#include "state/monster_list.h"
#include "monsters/recall_text.h"

namespace {

// Says which of the four spell flag words a bit belongs to. names_of and known_word both switch on
// it and must agree, or a name would be tested in the wrong word.
enum spell_word : uint8_t { INNATE, ATTACK, OTHER, SUMMON };

constexpr const monster_flag_names& names_of(spell_word w) {
    switch (w) {
    case INNATE: return monster_innate_spell_names;
    case ATTACK: return monster_attack_spell_names;
    case OTHER: return monster_other_spell_names;
    // SUMMON is handled by the default, so that every path returns a table.
    default: return monster_summon_spell_names;
    }
}

// A spell as a word and a bit position within it, small enough to sit in the constant tables and
// quick to test with one shift.
struct spell_ref {
    spell_word word;
    uint8_t bit;
};
// Runs during compilation, so the spell names cost no lookup when a recall is written.
consteval spell_ref spell(spell_word w, std::string_view name) {
    return {w, static_cast<uint8_t>(monster_name_position(names_of(w), name))};
}

// A phrase by spell power: the first step whose bound P is below, else the last.
struct tiers {
    // There is room for one more phrase than bounds, since the last phrase needs no bound of its
    // own.
    std::array<int, 4> below{};
    std::array<const char*, 5> words{};
    int steps = 0;  // bounds in use
    const char* at(int power) const {
        // Bounds are exclusive: with two(70, ...) a power of 69 gives the first phrase and 70 the
        // second. They must rise from left to right, as the first match wins.
        for (int i = 0; i < steps; i++)
            if (power < below[static_cast<size_t>(i)]) return words[static_cast<size_t>(i)];
        // With steps at 0 the loop is skipped and this is words[0], which is how one() works.
        return words[static_cast<size_t>(steps)];
    }
};
constexpr tiers one(const char* w) { return {{}, {w}, 0}; }
constexpr tiers two(int a, const char* w0, const char* w1) { return {{a}, {w0, w1}, 1}; }
constexpr tiers three(int a, const char* w0, int b, const char* w1, const char* w2) {
    return {{a, b}, {w0, w1, w2}, 2};
}

// A spell's phrases, with the variant a known kind of magic selects.
enum magic_variant : uint8_t { PLAIN, UDUN, MORGUL };
// At most one kind of magic can reword a spell. Rows that leave variant at PLAIN have an empty
// other, which is not reached because PLAIN matches neither kind of magic.
struct spell_phrase {
    spell_ref spell;
    tiers plain;
    magic_variant variant = PLAIN;
    tiers other{};
};

// The position in this array is the case number in the switch of write_recall_spells, so a spell
// added or moved here needs the same change there.
constexpr std::array innate_attacks = {
    spell(INNATE, "SHRIEK"), spell(INNATE, "LASH"), spell(INNATE, "BOULDER"), spell(INNATE, "SHOT"),
    spell(INNATE, "ARROW"), spell(INNATE, "BOLT"),  spell(INNATE, "MISSL"),   spell(INNATE, "PMISSL"),
};

// The breaths in their order; "something" for the three unnamed ones.
struct breath_word {
    // Also compared by bit in the breath loop, where BRTH_DARK may be worded differently.
    spell_ref spell;
    const char* words;
};
constexpr std::array<breath_word, 24> breaths = {{
    {spell(INNATE, "BRTH_ACID"), "acid"},       {spell(INNATE, "BRTH_ELEC"), "lightning"},
    {spell(INNATE, "BRTH_FIRE"), "fire"},       {spell(INNATE, "BRTH_COLD"), "frost"},
    {spell(INNATE, "BRTH_POIS"), "poison"},     {spell(INNATE, "BRTH_PLAS"), "plasma"},
    {spell(INNATE, "BRTH_LITE"), "light"},      {spell(INNATE, "BRTH_DARK"), "darkness"},
    {spell(INNATE, "BRTH_CONFU"), "confusion"}, {spell(INNATE, "BRTH_SOUND"), "sound"},
    {spell(INNATE, "BRTH_SHARD"), "shards"},    {spell(INNATE, "BRTH_INER"), "inertia"},
    {spell(INNATE, "BRTH_GRAV"), "gravity"},    {spell(INNATE, "BRTH_WIND"), "winds"},
    {spell(INNATE, "BRTH_FORCE"), "force"},     {spell(INNATE, "BRTH_NEXUS"), "nexus"},
    {spell(INNATE, "BRTH_NETHR"), "nether"},    {spell(INNATE, "BRTH_CHAOS"), "chaos"},
    {spell(INNATE, "BRTH_DISEN"), "disenchantment"}, {spell(INNATE, "BRTH_TIME"), "time"},
    {spell(INNATE, "BRTH_MANA"), "mana"},       {spell(INNATE, "XXX41"), "something"},
    {spell(INNATE, "XXX42"), "something"},      {spell(INNATE, "XXX43"), "something"},
}};

// Attack spells, then the other spells, in the order the recall lists them.
constexpr spell_phrase magic_spells[] = {
    {spell(ATTACK, "BALL_ACID"), two(70, "produce acid balls", "produce acid storms")},
    {spell(ATTACK, "BALL_ELEC"), two(70, "produce lightning balls", "produce lightning storms")},
    {spell(ATTACK, "BALL_FIRE"), two(70, "produce fire balls", "produce fire storms"), UDUN,
     three(70, "produce balls of hellfire", 110, "invoke storms of Udun-fire", "call upon the fires of Udun")},
    {spell(ATTACK, "BALL_COLD"), two(70, "produce frost balls", "produce frost storms"), MORGUL,
     two(70, "produce spheres of deadly cold", "invoke storms of deadly cold")},
    {spell(ATTACK, "BALL_POIS"), three(15, "produce stinking clouds", 70, "produce poison balls", "produce storms of poison"),
     MORGUL, three(15, "produce clouds of venom", 70, "produce venomous balls", "raise storms of venom")},
    {spell(ATTACK, "BALL_LITE"),
     three(15, "produce spheres of light", 70, "produce explosions of light", "invoke starbursts")},
    {spell(ATTACK, "BALL_DARK"), two(70, "produce balls of darkness", "produce storms of darkness"), MORGUL,
     two(70, "produce spheres of Night", "conjure up storms of Night")},
    {spell(ATTACK, "BALL_CONFU"), two(70, "produce confusion balls", "produce storms of confusion")},
    {spell(ATTACK, "BALL_SOUND"),
     three(15, "produce explosions of sound", 70, "produce thunderclaps", "unleash storms of sound")},
    {spell(ATTACK, "BALL_SHARD"),
     three(15, "produce blasts of shards", 70, "produce whirlwinds of shards", "call up shardstorms")},
    {spell(ATTACK, "BALL_WIND"), three(15, "produce blasts of wind", 80, "produce whirlwinds", "call up cyclones")},
    {spell(ATTACK, "BALL_STORM"),
     three(15, "produce little storms", 75, "produce whirlpools", "call up raging storms")},
    {spell(ATTACK, "BALL_NETHR"),
     three(25, "produce nether orbs", 75, "produce nether balls", "invoke nether storms")},
    {spell(ATTACK, "BALL_CHAOS"),
     three(20, "produce spheres of chaos", 80, "produce explosions of chaos", "call up maelstroms of raw chaos")},
    {spell(ATTACK, "BALL_MANA"), three(20, "produce manabursts", 80, "produce balls of mana", "invoke mana storms")},
    {spell(ATTACK, "BOLT_ACID"), one("produce acid bolts")},
    {spell(ATTACK, "BOLT_ELEC"), one("produce lightning bolts")},
    {spell(ATTACK, "BOLT_FIRE"), one("produce fire bolts")},
    {spell(ATTACK, "BOLT_COLD"), one("produce frost bolts")},
    {spell(ATTACK, "BOLT_POIS"), one("produce poison bolts")},
    {spell(ATTACK, "BOLT_PLAS"), one("produce plasma bolts")},
    {spell(ATTACK, "BOLT_ICE"), one("produce ice bolts")},
    {spell(ATTACK, "BOLT_WATER"), one("produce water bolts")},
    {spell(ATTACK, "BOLT_NETHR"), one("produce nether bolts")},
    {spell(ATTACK, "BOLT_MANA"), three(6, "produce magic missiles", 40, "produce magic bolts", "produce mana bolts")},
    {spell(ATTACK, "BEAM_ELEC"),
     three(12, "shoot sparks of lightning", 40, "shoot beams of lightning", "shoot thunderbolts of lightning")},
    {spell(ATTACK, "BEAM_ICE"), three(7, "cast streams of ice", 40, "cast spears of ice", "cast lances of ice")},
    {spell(ATTACK, "BEAM_NETHR"), three(40, "cast beams of nether", 90, "hurl lances of nether", "shoot rays of death")},
    {spell(ATTACK, "ARC_HFIRE"), two(50, "produce columns of fire", "raise storms of fire"), UDUN,
     two(50, "produce columns of hellfire", "envelop you in hellfire")},
    {spell(OTHER, "HELLDARK"), two(40, "conjure up hellish darkness", "invoke the wrath of Hell")},
    {spell(OTHER, "HOLY_SMITE"), two(40, "call down holy lances", "invoke Divine wrath")},
    {spell(ATTACK, "ARC_FORCE"),
     three(40, "thrust you away", 100, "hurl you away", "snatch you up, and throw you away")},
    {spell(OTHER, "HASTE"), one("haste-self")},
    {spell(OTHER, "ADD_MANA"), one("restore mana")},
    {spell(OTHER, "HEAL"), one("heal-self")},
    {spell(OTHER, "CURE"), one("cure what ails it")},
    {spell(OTHER, "BLINK"), one("blink-self")},
    {spell(OTHER, "TPORT"), one("teleport-self")},
    {spell(OTHER, "TELE_SELF_TO"), one("blink towards you")},
    {spell(OTHER, "TELE_TO"), one("teleport to")},
    {spell(OTHER, "TELE_AWAY"), one("teleport away")},
    {spell(OTHER, "TELE_LEVEL"), one("teleport level")},
    {spell(OTHER, "DARKNESS"), one("create darkness")},
    {spell(OTHER, "CURSE"), one("curse you and your equipment")},
    {spell(OTHER, "TRAPS"), one("create traps")},
    {spell(OTHER, "FORGET"), one("cause amnesia")},
    {spell(OTHER, "DRAIN_MANA"), one("drain mana")},
    {spell(OTHER, "MIND_BLAST"), one("cause mind blasting")},
    {spell(OTHER, "WOUND"),
     {{7, 15, 30, 50},
      {"cause light wounds", "cause medium wounds", "cause serious wounds", "cause critical wounds",
       "cause mortal wounds"},
      4}},
    {spell(OTHER, "HUNGER"), one("cause starvation")},
    {spell(OTHER, "SCARE"), one("terrify")},
    {spell(OTHER, "BLIND"), one("blind")},
    {spell(OTHER, "CONF"), one("confuse")},
    {spell(OTHER, "SLOW"), one("slow")},
    {spell(OTHER, "HOLD"), one("paralyze")},
};

// Summons are worded the same at any power, so a single phrase is enough.
struct summon_word {
    spell_ref spell;
    const char* words;
};
// The kin summon comes first and is worded apart.
constexpr std::array<summon_word, 19> summons = {{
    {spell(SUMMON, "S_MONSTER"), "a monster"},        {spell(SUMMON, "S_MONSTERS"), "monsters"},
    {spell(SUMMON, "S_BEETLE"), "a beetle"},          {spell(SUMMON, "S_ANT"), "ants"},
    {spell(SUMMON, "S_SPIDER"), "spiders"},           {spell(SUMMON, "S_HOUND"), "hounds"},
    {spell(SUMMON, "S_ANIMAL"), "natural creatures"}, {spell(SUMMON, "S_THIEF"), "thieves"},
    {spell(SUMMON, "S_BERTBILLTOM"), "his friends"},  {spell(SUMMON, "S_ORC"), "his rider"},
    {spell(SUMMON, "S_ANGEL"), "an angel"},           {spell(SUMMON, "S_DRAGON"), "a dragon"},
    {spell(SUMMON, "S_HI_DRAGON"), "Ancient Dragons"}, {spell(SUMMON, "S_DEMON"), "a demon"},
    {spell(SUMMON, "S_HI_DEMON"), "Greater Demons"},  {spell(SUMMON, "S_UNDEAD"), "an undead"},
    {spell(SUMMON, "S_HI_UNDEAD"), "Greater Undead"}, {spell(SUMMON, "S_WRAITH"), "the Ringwraiths"},
    {spell(SUMMON, "S_UNIQUE"), "Unique Monsters"},
}};

// Picks the lore's word for a spell, following the same order as names_of; what it returns is the
// player's knowledge and not the race's real spells.
uint32_t known_word(const monster_memory& l, spell_word w) {
    switch (w) {
    case INNATE: return l.known_innate_spells;
    case ATTACK: return l.known_attack_spells;
    case OTHER: return l.known_other_spells;
    default: return l.known_summon_spells;
    }
}
// Shifts the spell's bit down to position 0 and tests it alone.
bool known(const monster_memory& l, spell_ref s) { return (known_word(l, s.word) >> s.bit) & 1u; }

consteval uint32_t behaviour_bit(std::string_view n) { return monster_flag(monster_behaviour_flag_names, n); }

}  // namespace

void write_recall_spells(int race, const monster_memory& lore) {
    // An invalid race writes nothing, not even the closing full stop.
    if (!monster_kind_list || race <= 0 || race >= size_limits.monster_races) return;
    const monster_kind& r = monster_kind_list[race];
    // The phrases follow the race's true spell power, even when little else about it has been
    // learnt.
    const int power = r.spell_power;
    // Drawn from the known flags, so the text does not give away a sex the player has not learnt.
    const recall_pronouns p = pronouns_for(lore.known_gen_flags);
    auto knows_behaviour = [&](uint32_t bit) { return (lore.known_behaviour_flags & bit) != 0; };
    // Udun and Morgul wording appears once that behaviour is itself known; until then the plain
    // phrases are used.
    const bool udun = knows_behaviour(behaviour_bit("UDUN_MAGIC"));
    const bool morgul = knows_behaviour(behaviour_bit("MORGUL_MAGIC"));
    const bool animal = (lore.known_kind_flags & monster_flag(monster_kind_flag_names, "ANIMAL")) != 0;

    // Nothing is written while the lists fill, since the connecting words need the counts of all
    // the earlier lists.
    recall_list innate;
    for (size_t i = 0; i < innate_attacks.size(); i++) {
        if (!known(lore, innate_attacks[i])) continue;
        switch (i) {
        case 0: innate.add("shriek for help"); break;
        case 1:
            // The condition groups as (animal or acid first blow), so either one is enough for
            // spitting. The animal flag is the learnt one, while the blow is read straight from
            // the race.
            innate.add(animal || r.blows[0].effect == blow_effect("ACID") ? "spit at you from a distance"
                                                                          : "lash you if nearby");
            break;
        // A power of 9 still throws rocks and 10 throws boulders; the cases below work the same
        // way with two bounds.
        case 2: innate.add(two(10, "throw rocks", "throw boulders").at(power)); break;
        case 3: innate.add(three(5, "sling pebbles", 15, "sling leaden pellets", "sling seeker shots").at(power)); break;
        case 4: innate.add(three(8, "shoot little arrows", 15, "shoot arrows", "shoot seeker arrows").at(power)); break;
        case 5: innate.add(three(8, "fire bolts", 15, "fire crossbow quarrels", "fire seeker bolts").at(power)); break;
        case 6: innate.add(three(8, "fire little missiles", 15, "fire missiles", "fire heavy missiles").at(power)); break;
        // Index 7, the last entry of innate_attacks, lands here.
        default: innate.add(morgul ? "hurl black darts" : "whip poisoned darts"); break;
        }
    }
    // Breaths do not vary with power; only darkness has a second wording, "Night", for a known
    // Morgul caster.
    recall_list breathes;
    for (const breath_word& b : breaths)
        if (known(lore, b.spell)) breathes.add(morgul && b.spell.bit == spell(INNATE, "BRTH_DARK").bit ? "Night" : b.words);
    recall_list magic;
    for (const spell_phrase& s : magic_spells) {
        if (!known(lore, s.spell)) continue;
        // The spell's own variant has to match a known kind of magic, so Udun knowledge rewords
        // the fire spells and leaves the cold ones alone.
        const bool variant = (s.variant == UDUN && udun) || (s.variant == MORGUL && morgul);
        magic.add((variant ? s.other : s.plain).at(power));
    }
    recall_list summoned;
    // Added before the table's summons so that kin open the list.
    if (known(lore, spell(SUMMON, "S_KIN"))) {
        // Indexed by gender: 0 gives "its", 1 "his" and 2 "her".
        static constexpr std::array<const char*, 3> minions = {"its minions", "his minions", "her minions"};
        const bool unique = (lore.known_gen_flags & monster_flag(monster_gen_flag_names, "UNIQUE")) != 0;
        // Until the player knows that the race is unique, its kin are described as similar
        // monsters.
        summoned.add(unique ? minions[static_cast<size_t>(p.gender)] : "similar monsters");
    }
    for (const summon_word& s : summons)
        if (known(lore, s.spell)) summoned.add(s.words);

    // First possible part of the sentence, so it names the subject without looking at what came
    // before.
    if (innate.count) {
        recall_printf("%^s may ", p.subject);
        if (knows_behaviour(behaviour_bit("ARCHER"))) recall_text("frequently ");
        innate.write(true);
    }
    // Continues the innate attacks when there are any, and otherwise opens the sentence itself.
    if (breathes.count) {
        if (innate.count) recall_text(", and breathe ");
        else recall_printf("%^s may breathe ", p.subject);
        breathes.write(true);
        if (knows_behaviour(behaviour_bit("POWERFUL"))) recall_text(" powerfully");
    }
    // Spells and summons share one clause, so either list alone is enough to call the monster
    // magical.
    if (magic.count || summoned.count) {
        if (innate.count || breathes.count) recall_text(", and is also");
        else recall_printf("%^s is", p.subject);
        recall_text(" magical, casting");
        // Both kinds together get a wording of their own, which is why it is tested before the
        // single ones.
        if (udun && morgul) recall_text(" perilous spells of Morgul and of Udun", RECALL_QUEST_COLOUR);
        else if (udun) recall_text(" spells of Udun", RECALL_LIGHT_RED);
        else if (morgul) recall_text(" Morgul-spells", RECALL_QUEST_COLOUR);
        else recall_text(" spells");
        // Left out beside the combined Morgul and Udun phrase.
        if (knows_behaviour(behaviour_bit("SMART")) && !(udun && morgul)) recall_text(" intelligently");
        if (magic.count) {
            recall_text(" which ");
            magic.write(true);
        }
        // Joined here and not by recall_list::write, because the first item needs an opening that
        // depends on the spells before it.
        for (int i = 0; i < summoned.count; i++) {
            // With spells listed, summons a, b and c read ", or summon a, b, or c"; without them
            // the clause opens with " which summon ". A last item at index 1 means exactly two,
            // which takes " or " without a comma.
            if (i == 0) recall_text(magic.count ? ", or summon " : " which summon ");
            else if (i < summoned.count - 1) recall_text(", ");
            else recall_text(i == 1 ? " or " : ", or ");
            recall_text(summoned.items[static_cast<size_t>(i)]);
        }
    }
    // With no sentence begun, the frequency and the full stop below would stand alone.
    if (!innate.count && !breathes.count && !magic.count && !summoned.count) return;

    // A chance of 0 with known spells leaves the frequency out.
    const int chance = r.spell_chance;
    // More than 50 spells seen gives the exact chance, fewer a rounded one. A chance of 15 reads
    // "1 time in 6" in the first case; in the second it is rounded up to 20 and reads "about 1
    // time in 5".
    if (chance > 0 && lore.spells_seen > 50) recall_printf("; 1 time in %d", 100 / chance);
    else if (chance > 0 && lore.spells_seen > 0) recall_printf("; about 1 time in %d", 100 / ((chance + 9) / 10 * 10));
    // Needs a race that has mana and enough familiarity with its magic, whatever the count of
    // spells seen.
    if (r.mana && familiar_with_race_magic(race, lore)) recall_printf(" with a mana rating of %d", r.mana);
    recall_text(".  ");
}
