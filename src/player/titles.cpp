/*
 * Chooses the character's title by comparing skills with one another, and turns the fame score
 * into a word and colour. choose_player_title deals with the special cases first, then
 * decide_title reduces the skills to a group and a level, and pick_title uses the level to select
 * an entry in that group's table and shapes its text. The tests in decide_title run in order and
 * the first match returns, so moving one changes who gets which title. The only state written is
 * player->title_group; the finished texts come from format_static.
 */
#include "player/titles.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "core/format.h"
#include "state/player_record.h"
#include "player/skills.h"

namespace {

// Each table t1 to t30 runs from the lowest title to the highest, since pick_title turns a rising
// level into a rising index. A '/' separates the male form from the female one, and a leading '#'
// marks a grand title that is quoted on request. Each form carries its own '#', as in "Death
// Lord/#Lady Death", where only the second is grand.
constexpr const char* t1[] = {"Thug", "Bouncer", "Enforcer", "Outlaw", "Waylayer", "Backstabber", "Shadowboxer",
                              "Renegade", "Executioner", "Guildgripper", "Lord Executioner", "#Sudden Death"};
constexpr const char* t2[] = {"Trainee", "Myrmidon", "Stalker", "Knifer", "Bladesman", "Hashishin",
                              "Shadowstrike", "Assassin", "High Assassin", "Guild Assassin",
                              "Death Lord/#Lady Death"};
constexpr const char* t3[] = {"Vagabond", "Pilferer", "Cutpurse", "Robber", "Scofflaw", "Thief", "Burglar", "Rogue",
                              "Master Rogue", "Guildmaster", "Lord of Misrule/Queen of Misrule"};
constexpr const char* t4[] = {"Novice", "Apprentice", "Trickster", "Visionist", "Illusionist", "Spellbinder",
                              "Magician/Witch", "Conjurer/High Witch", "Archimage/Enchantress",
                              "Sorcerer/Sorceress", "#Lord of Wizardry/#Lady of Enchantment"};
constexpr const char* t5[] = {"Novice", "Apprentice", "Charmer", "Evoker", "Enchanter", "Incantationist",
                              "Thaumaturge", "Hero-Mage/Heroine-Mage", "Master Mage", "Mage-King/Mage-Queen"};
constexpr const char* t6[] = {"Believer", "Acolyte", "Adept", "Curate", "Theurgist", "Immaculate", "Inquisitor",
                              "Lord Abbot/Lady Abbot", "Patriarch/Matriarch", "High Priest/High Priestess",
                              "#Shining Saint"};
constexpr const char* t7[] = {"Gallant", "Keeper", "Protector", "Defender", "Warder", "Knight", "Guardian",
                              "Chevalier", "Crusader", "Justiciar", "Paladin", "Paladin Lord/Holy Amazon"};
constexpr const char* t8[] = {"Wanderer", "Tamer", "Nurturer", "Creator", "Mystic", "Earthwarder", "Windrider",
                              "Stormwielder", "High Mystic", "Mystic Lord/Mystic Queen"};
constexpr const char* t9[] = {"Tracker", "Defender", "Vitalist", "Lion Warrior", "Beast-Hunter", "Nature Guardian",
                              "Battle-Shaman", "War-Druid", "Mystic Knight", "Ranger Lord"};
constexpr const char* t10[] = {"Acolyte", "Curser", "Dark Student", "Initiate", "Slavemaster", "Summoner",
                               "Controller", "Commander", "Dark Master/Dark Mistress", "Night Lord/Lady of Blood"};
constexpr const char* t11[] = {"Dacoit", "Acolyte", "Dark Soldier", "Nightfighter", "Undead-Hunter",
                               "Death-Warrior", "Vampire-Slayer", "Dark Knight", "#Fell Enforcer",
                               "#Shadow of Death"};
constexpr const char* t12[] = {"Rookie", "Fencer", "Duelist", "Swordsman", "Swashbuckler", "Freesword",
                               "Bloodblade", "Deathsword", "#Blade of Gold", "#Lord of the Blade/#Lady of the Blade"};
constexpr const char* t13[] = {"Rookie", "Spearsman", "Pikeman", "Phalangist", "Halberdier", "Varangian",
                               "Dread-Axe", "Spear-Master/Spear-Lady", "#Lance of Battle",
                               "Lord of the Lance/Lady of the Lance"};
constexpr const char* t14[] = {"Rookie", "Clubber", "Flailer", "Maceman", "Crusher", "Foe-smasher",
                               "#Ball of Steel", "#Hammer Implacable", "#Death-Wrecker", "#Mace of Victory"};
constexpr const char* t15[] = {"Runner", "Hunter", "Scout", "Courser", "Tracker", "Guide", "Pathfinder",
                               "Low Ranger", "High Ranger", "Ranger Lord"};
constexpr const char* t16[] = {"Bow-cocker", "Boltshooter", "Crossbowsman", "Missilier", "Sniper",
                               "Sharpshooter", "Thunderbolt", "Quarrel-driver", "#Hail of Steel"};
constexpr const char* t17[] = {"Hunter", "Archer", "Bowsman", "Longbowsman", "Marksman", "Sharpshooter",
                               "Bowmaster", "Shaft-driver", "#Lord of the Bow/#Lady of the Bow"};
constexpr const char* t18[] = {"Rock-whipper", "Slinger", "Missilier", "Sling-Warrior", "Master Slinger",
                               "Stormslinger", "Lead-driver", "#Hail of Lead"};
constexpr const char* t19[] = {"Tussler", "Wrestler", "Clincher", "Crusher", "Pugilist", "Prizewinner",
                               "#Bear of Battle", "#Gripping Death"};
constexpr const char* t20[] = {"Initiate", "Boxer", "Striker", "Master", "Karateka", "Iron Fist", "Black Belt",
                               "Lightning Blow", "#Hands of Death"};
constexpr const char* t21[] = {"Lobber", "Thrower", "Skirmisher", "Striker", "Bushfighter", "Hurler", "Catapulter",
                               "Unerring Eye"};
constexpr const char* t22[] = {"Fighter", "Soldier", "Mercenary", "Warrior", "Veteran", "Champion", "Hero/Heroine",
                               "Baron/Amazon", "Iron Duke/Iron Lady", "#Lord of Battle/#Queen of Victory"};
constexpr const char* t23[] = {"Zapper", "Charm-user", "Empiric", "Wand-wielder", "Demonstrator",
                               "Student of Magic", "Mage-Technician", "Practical Magician", "Magic Engineer",
                               "#Guildmaster of Devices"};
constexpr const char* t24[] = {"Tinker", "Cobbler", "Forger", "Metalworker", "Blacksmith", "Hammersmith",
                               "Loresmith", "Runemaster", "Artificer", "#Divine Artificer"};
constexpr const char* t25[] = {"Dabbler", "Student", "Experimentalist", "Catalyst", "Alchemist", "Ring-Binder",
                               "Infuser", "Creator", "Alchemist Lord", "Philosopher-Magus"};
constexpr const char* t26[] = {"Charmspeaker", "Infuser", "Creator", "Patternweaver", "Powerweaver",
                               "#Binder of Hexes", "#Master of the Flux/#Mistress of the Flux",
                               "#Master of the Form/#Mistress of the Form",
                               "#Master of the Ideal/#Mistress of the Ideal", "#Lord of Infusion"};
constexpr const char* t27[] = {"Dodger", "Apprentice", "Trickster", "Illusionist", "Mystifier", "Incantationist",
                               "Magic Thief", "Burglar-Mage", "Shadow Wizard", "Sorcerer-Rogue",
                               "Sorceror of Misrule/Sorceress of Misrule"};
constexpr const char* t28[] = {"Wanderer", "White-hat", "Adept", "Keensman", "Gentle of Shadow", "Holy Burglar",
                               "Shadow Paladin", "Divine Keensman", "Divine Guildmaster/Divine Guildmaster",
                               "Shadow Patriarch/Shadow Matriarch", "#Saint-in-Shadow"};
constexpr const char* t29[] = {"Wanderer", "Forester", "Shadowwarder", "Panther-Thief", "Green Burglar",
                               "Hidden Shaman", "Shaman-Rogue", "Elemental Rogue", "Mystic Guildmaster",
                               "Mystic of Misrule"};
constexpr const char* t30[] = {"Vagabond", "Pilferer", "Cutpurse", "Dark Robber", "#Robber of the Ritual",
                               "#Robber of the Rune", "Blood Thief", "Burglar of Blood", "Death Rogue",
                               "#Fell Enforcer", "Lord of Misrule/Queen of Misrule"};

// These values are used in arithmetic as well as in comparisons. decide_title derives groups 4, 6,
// 8 and 10 from 2 + 2 * realm, groups 27 to 30 from 26 + realm, and the realm's skill by offset
// from SKILL_WIZARDRY, so renumbering a realm means changing the tables too.
constexpr uint8_t REALM_NONE = 0;
constexpr uint8_t REALM_WIZARD = 1;
constexpr uint8_t REALM_PRIEST = 2;
constexpr uint8_t REALM_DRUID = 3;
constexpr uint8_t REALM_NECROMANCER = 4;

// Every skill is read over the same 0 to 100 range, which lets decide_title compare them directly
// and average them with power.
int lvl(int skill) { return skill_blend(skill, 0, 100); }

// value is at least a/b of x.
bool at_least(int value, int a, int b, int x) { return value >= a * x / b; }
// value is above a/b of x.
bool above(int value, int a, int b, int x) { return value > a * x / b; }

// The group indexes title_tables and title_table_sizes; the level is handed to pick_title, which
// accepts values outside 0 to 100.
struct title_choice {
    int group;
    int level;
};

// The group and level of the skill-based title; group 0 is "Adventurer".
title_choice decide_title() {
    const int sword = lvl(SKILL_SWORDSMANSHIP), club = lvl(SKILL_CLUBBING), joust = lvl(SKILL_JOUSTING);
    const int xbow = lvl(SKILL_ARCHERY_XBOWS), bow = lvl(SKILL_ARCHERY_BOWS), sling = lvl(SKILL_ARCHERY_SLINGS);
    const int throwing = lvl(SKILL_THROWING), wrestling = lvl(SKILL_WRESTLING), karate = lvl(SKILL_KARATE);
    const int spell = lvl(SKILL_SPELLCASTING), wizardry = lvl(SKILL_WIZARDRY), holy = lvl(SKILL_HOLY_ALLIANCE);
    const int nature = lvl(SKILL_NATURE_LORE), blood = lvl(SKILL_BLOOD_DOMINION);
    const int device = lvl(SKILL_MAGICAL_DEVICE), burglary = lvl(SKILL_BURGLARY);
    const int wsmith = lvl(SKILL_WEAPONSMITHING), bowmaking = lvl(SKILL_BOWMAKING);
    const int armour = lvl(SKILL_ARMOR_FORGING), alchemy = lvl(SKILL_ALCHEMY);
    const int infusion = lvl(SKILL_MAGICAL_INFUSION);

    // These maxima are later compared with their own members to find which skill leads, as in
    // archery == combat. Several skills can tie for the lead, and then the test that comes first
    // decides.
    const int melee = std::max({sword, club, joust});
    const int archery = std::max({xbow, bow, sling});
    const int unarmed = std::max(wrestling, karate);
    const int war = std::max(melee, archery);
    const int combat = std::max({war, unarmed, throwing});
    const int realmskill = std::max({wizardry, holy, nature, blood});
    const int smithing = std::max({wsmith, bowmaking, armour});
    const int craft = std::max({smithing, alchemy, infusion});

    const int power = player->power;
    const int realm = player->realm;
    const uint8_t oath = player->oath;
    // The iron oath makes the fighter test below ignore the realm, while the guild oath loosens
    // the burglar test further down.
    const bool iron = (oath & oath_flags.iron) != 0;
    const bool guild = (oath & oath_flags.burglars_guild) != 0;

    bool fighter = false;
    if (realm != REALM_NONE && !iron) {
        // A character with a realm must have combat clearly ahead to count as a fighter, and an
        // oath changes the margins. With spell 40, combat must reach 50 without an oath but 80
        // with one. The products are divided as integers, so a craft of 10 asks for 12, not 12.5.
        if (oath == 0)
            fighter = at_least(combat, 5, 4, craft) && at_least(combat, 5, 4, device) &&
                      at_least(combat, 5, 4, spell) && at_least(combat, 5, 4, burglary);
        else
            fighter = at_least(combat, 3, 2, craft) && at_least(combat, 3, 2, device) &&
                      at_least(combat, 2, 1, spell) && at_least(combat, 5, 4, burglary);
    } else {
        // Without a realm, or under the iron oath, a tie is enough and spell is not compared at
        // all.
        fighter = combat >= craft && combat >= device && combat >= burglary;
    }

    // The combat > 0 test matters because the comparisons above also hold when all the skills are
    // 0, and such a character would otherwise end up in group 22.
    if (combat > 0 && fighter) {
        // A fighter whose burglary is at least two thirds of combat becomes a fighting burglar:
        // with combat 60, burglary 40 is enough. Group 1 is for those whose unarmed skill equals
        // the best combat skill, group 2 for the others.
        if (spell < burglary && at_least(burglary, 2, 3, combat))
            return {unarmed == combat ? 1 : 2, (power + burglary) / 2};

        // Fighters with strong realm magic get the odd groups 5 to 11. A character with a realm
        // needs only half of combat in the best realm skill; one without needs one and a half
        // times combat. If none of the inner tests match, control falls through to the weapon
        // titles.
        if (at_least(realmskill, 3, 2, combat) || (realm != REALM_NONE && realmskill >= combat / 2)) {
            const int level = (combat + power) / 2;
            // Wizardry has the strictest test: it must be the best realm skill, belong to the
            // character's realm and reach three quarters of combat. With combat 60, wizardry 40
            // passes the outer test (30) but not this one (45).
            if (wizardry == realmskill && realm == REALM_WIZARD && at_least(wizardry, 3, 4, combat))
                return {5, level};
            // The skill of the character's own realm may trail the best realm skill and still
            // decide the title, as long as it reaches two thirds of it. A priest with holy 40 and
            // wizardry 60 therefore still gets group 7. The nature and blood tests follow the same
            // pattern.
            if (holy == realmskill || (realm == REALM_PRIEST && at_least(holy, 2, 3, realmskill)))
                return {7, level};
            // From power 51 on, this group is kept for characters of the druid realm; others go on
            // to the later tests.
            if ((nature == realmskill || (realm == REALM_DRUID && at_least(nature, 2, 3, realmskill))) &&
                (power < 51 || realm == REALM_DRUID))
                return {9, level};
            if (blood == realmskill || (realm == REALM_NECROMANCER && at_least(blood, 2, 3, realmskill)))
                return {11, level};
        }

        // A single-weapon title needs melee to be well ahead of archery and unarmed, and then one
        // weapon well ahead of the other two. Sword 60 with joust 36 and club 30 just qualifies
        // for group 12. A more even mix matches none of the three, fails the archery, unarmed and
        // throwing tests as well, and ends in group 22.
        if (melee == combat && above(melee, 4, 3, std::max(archery, unarmed))) {
            if (at_least(sword, 5, 3, joust) && sword >= 2 * club) return {12, (power + sword) / 2};
            if (at_least(joust, 5, 3, sword) && joust >= 2 * club) return {13, (power + joust) / 2};
            if (club >= 2 * joust && club >= 2 * sword) return {14, (power + club) / 2};
        }
        const int level = (combat + power) / 2;
        if (archery == combat && above(archery, 4, 3, std::max(melee, unarmed))) {
            // Group 15 wants both bow and crossbow skill, each strictly above two thirds of
            // combat: with combat 60 the weaker one must be at least 41. It is tested before the
            // single-weapon groups, which would otherwise catch the same character.
            if (realm != REALM_NONE && above(bow, 2, 3, combat) && above(xbow, 2, 3, combat)) return {15, level};
            if (xbow == archery) return {16, level};
            if (bow == archery) return {17, level};
            // Only slings are left here, because archery is the largest of the three and the other
            // two were just ruled out.
            return {18, level};
        }
        // Equal wrestling and karate give group 20, since group 19 needs wrestling to be strictly
        // higher.
        if (unarmed == combat && above(unarmed, 5, 4, war)) return {wrestling > karate ? 19 : 20, level};
        if (throwing == combat && above(throwing, 4, 3, war)) return {21, level};
        // General fighters end here: combat leads, but no single style is far enough ahead for a
        // title of its own.
        return {22, level};
    }

    if (burglary != 0) {
        bool burglar;
        if (!guild) {
            // Without an oath, burglary need only exceed two thirds of spell; with an oath other
            // than the guild's it must exceed spell itself. For spell 50 that means 34 or 51.
            const bool over_spell = oath == 0 ? above(burglary, 2, 3, spell) : burglary > spell;
            burglar = over_spell && above(burglary, 5, 4, device) && above(burglary, 5, 4, craft);
        } else {
            // Guild members qualify with burglary below their other skills: for spell 50 and
            // device 40, a burglary of 31 is enough.
            burglar = above(burglary, 3, 5, spell) && above(burglary, 3, 4, device) && above(burglary, 3, 4, craft);
        }
        if (burglar) {
            // A burglar with little or no magic gets the plain group 3. With burglary 40, spell
            // may be up to 26. Characters of the priest realm skip this and take their realm's
            // burglar group, whose level is power alone.
            if (realm == REALM_NONE || (spell <= 2 * burglary / 3 && realm != REALM_PRIEST))
                return {3, (power + burglary) / 2};
            return {26 + realm, power};
        }
    }

    if (realm != REALM_NONE) {
        const int other = std::max(device, craft);
        // An oath lets a caster keep the realm title with spell below the best device or craft
        // skill. If that skill is 40, spell must be at least 31 with an oath and 51 without.
        const bool caster = oath != 0 ? above(spell, 3, 4, other) : above(spell, 5, 4, other);
        if (caster) {
            // This relies on the four realm skills being numbered consecutively from
            // SKILL_WIZARDRY in the same order as the realms.
            const int own = lvl(SKILL_WIZARDRY + realm - 1);
            return {2 + 2 * realm, (spell + own + power) / 3};
        }
    }

    if (device > craft) return {23, (power + device) / 2};
    // Device is not above craft at this point, so a craft of 0 leaves nothing to name and the
    // caller shows "Adventurer".
    if (craft == 0) return {0, 0};
    const int level = (craft + power) / 2;
    // Ties go to smithing first, then alchemy; infusion gets its title only when it leads alone.
    if (smithing == craft) return {24, level};
    if (alchemy == craft) return {25, level};
    return {26, level};
}

}  // namespace

// The row number is the group number returned by decide_title. A new table needs a row here, its
// size at the same position below, and a larger TITLE_GROUP_COUNT.
const char* const* const title_tables[TITLE_GROUP_COUNT] = {
    nullptr, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15,
    t16, t17, t18, t19, t20, t21, t22, t23, t24, t25, t26, t27, t28, t29, t30,
};
// The pointers above carry no length, so the sizes are kept separately. Taking them from std::size
// keeps them right when titles are added to a table.
const int title_table_sizes[TITLE_GROUP_COUNT] = {
    0,
    static_cast<int>(std::size(t1)), static_cast<int>(std::size(t2)), static_cast<int>(std::size(t3)),
    static_cast<int>(std::size(t4)), static_cast<int>(std::size(t5)), static_cast<int>(std::size(t6)),
    static_cast<int>(std::size(t7)), static_cast<int>(std::size(t8)), static_cast<int>(std::size(t9)),
    static_cast<int>(std::size(t10)), static_cast<int>(std::size(t11)), static_cast<int>(std::size(t12)),
    static_cast<int>(std::size(t13)), static_cast<int>(std::size(t14)), static_cast<int>(std::size(t15)),
    static_cast<int>(std::size(t16)), static_cast<int>(std::size(t17)), static_cast<int>(std::size(t18)),
    static_cast<int>(std::size(t19)), static_cast<int>(std::size(t20)), static_cast<int>(std::size(t21)),
    static_cast<int>(std::size(t22)), static_cast<int>(std::size(t23)), static_cast<int>(std::size(t24)),
    static_cast<int>(std::size(t25)), static_cast<int>(std::size(t26)), static_cast<int>(std::size(t27)),
    static_cast<int>(std::size(t28)), static_cast<int>(std::size(t29)), static_cast<int>(std::size(t30)),
};

const char* pick_title(int level, const char* const* table, int count, bool quote, int width)
{
    // Row 0 has a null table and size 0, so asking for group 0 yields an empty text.
    if (!table || count <= 0) return format_static("%s", "");
    int index = 0;
    // The cap keeps the index inside the table: at level 110 with 12 entries the formula would
    // give 12, one past the end. Level 50 gives (11 * 50 + 25) / 100 = 5, the sixth title. Levels
    // of 0 and below take the first.
    if (level > 100) index = count - 1;
    else if (level > 0) index = ((count - 1) * level + 25) / 100;

    std::string text = table[index];
    // The form is chosen before the '#' is looked for, because the two forms can differ in having
    // one.
    if (const size_t slash = text.find('/'); slash != std::string::npos)
        text = player->sex == 1 ? text.substr(0, slash) : text.substr(slash + 1);

    const bool grand = !text.empty() && text[0] == '#';
    // Without quotes the '#' is removed later, so it does not count against the width: "#Hail of
    // Steel" fits a width of 13 unshortened. A negative width counts as 0.
    const size_t limit = static_cast<size_t>(std::max(width, 0)) + (grand && !quote ? 1 : 0);
    if (text.size() > limit) {
        // "Lord of the Lance" becomes "Lord-Lance". A title without " of " keeps its full length
        // even when it is too wide.
        if (const size_t of = text.find(" of "); of != std::string::npos) {
            size_t rest = of + 4;
            if (text.compare(rest, 4, "the ") == 0) rest += 4;
            text = text.substr(0, of) + "-" + text.substr(rest);
        }
    }
    if (grand) {
        text.erase(0, 1);
        if (quote) text = "\"" + text + "\"";
    }
    return format_static("%s", text);
}

const char* choose_player_title(int width, bool special, bool quote)
{
    // Wizard mode takes precedence over a won game.
    if (special && player->wizard_mode) return format_static("%s", "[=-WIZARD-=]");
    if (special && player->winner) return format_static("%s", "***WINNER***");
    // A character without any power gets the plain title without the skills being examined, and
    // the stored group is reset to match.
    if (character_power() == 0) {
        player->title_group = 0;
        return format_static("%s", "Adventurer");
    }
    const title_choice c = decide_title();
    player->title_group = static_cast<int16_t>(c.group);
    if (c.group == 0) return format_static("%s", "Adventurer");
    return pick_title(c.level, title_tables[c.group], title_table_sizes[c.group], quote, width);
}

// Walks the bands upward and takes the first whose limit lies above the fame, so the bands must
// stay in ascending order. The limits are exclusive: -20 is already "Despised", and 0 is the only
// fame called "Unknown". From 100 on no band matches and the initial "Immortal" stays. Either
// pointer may be null when the caller wants only the other value.
void fame_description(uint8_t* colour, const char** text)
{
    struct band {
        int below;  // the band holds fames below this
        const char* word;
        uint8_t colour;
    };
    static constexpr band bands[] = {
        {-20, "Reviled", 4},     {-10, "Despised", 3},  {0, "Scorned", 11},    {1, "Unknown", 2},
        {10, "Mentioned", 9},    {20, "Spoken of", 1},  {30, "Respected", 13}, {40, "Praised", 13},
        {52, "Well-known", 5},   {64, "Honored", 5},    {76, "Storied", 14},   {88, "Far-famed", 14},
        {100, "Legendary", 6},
    };
    const int fame = player->fame;
    const char* word = "Immortal";
    uint8_t c = 16;
    for (const band& b : bands) {
        if (fame < b.below) {
            word = b.word;
            c = b.colour;
            break;
        }
    }
    if (colour) *colour = c;
    if (text) *text = format_static("%s", word);
}
