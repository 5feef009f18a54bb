#include "player/skills.h"
#include "player/player_record.h"

static constexpr std::array<skill_record, SKILL_TABLE_ROWS> skill_rows = {{
    {"Swordsmanship", "ability to fight with swords", 12},
    {"Clubbing", "ability to fight with blunt (hafted) weapons", 12},
    {"Jousting", "ability to fight with pole-mounted weapons", 12},
    {"Archery - Xbows", "ability to use crossbows", 9},
    {"Archery - Bows", "ability to use bows", 9},
    {"Archery - Slings", "ability to use slings", 7},
    {"Throwing", "ability to throw weapons and objects", 9},
    {"Wrestling", "ability to grapple and slam your opponents", 10},
    {"Karate", "ability to kick and punch your opponents", 10},
    {"Spellcasting", "ability to master powerful spells", 16},
    {"Magical Power", "ability to gather and use mana", 12},
    {"Wizardry", "understanding of sorcery and raw magic", 6},
    {"Holy Alliance", "understanding of piety and faith", 6},
    {"Nature Lore", "understanding of nature", 6},
    {"Blood Dominion", "understanding of necromancy and the undead", 6},
    {"Magical Device", "understanding of magical devices", 15},
    {"Burglary", "skill in thievery and trap-setting", 12},
    {"Perception", "ability to notice the things around you", 7},
    {"Stealth", "stealth", 6},
    {"Disarming", "ability to disarm traps", 4},
    {"Dodging", "ability to evade attacks and use armor effectively", 6},
    {"Spell Resistance", "resistance to magical attacks", 6},
    {"Weaponsmithing", "ability to forge weapons", 10},
    {"Bowmaking", "ability to make bows and arrows", 10},
    {"Armor Forging", "ability to forge armor", 14},
    {"Alchemy", "ability to create scrolls, potions, rings, & amulets", 8},
    {"Magical Infusion", "ability to magically enhance objects", 13},
    {"", "", 0}, {"", "", 0}, {"", "", 0}, {"", "", 0}, {"", "", 0},
    {"", "", 0}, {"", "", 0}, {"", "", 0}, {"", "", 0},
}};

// Rows past Magical Infusion are empty, the defined ones all carry a cost and
// no row has a null text (a short initialiser would leave nulls behind).
static constexpr bool skill_rows_sound() {
    for (int i = 0; i < SKILL_TABLE_ROWS; i++) {
        const skill_record& r = skill_rows[i];
        if (r.name == nullptr || r.description == nullptr) return false;
        bool defined = i < DEFINED_SKILL_COUNT;
        if (defined != (r.cost > 0) || defined != (r.name[0] != '\0')) return false;
    }
    return true;
}
static_assert(skill_rows_sound(), "skill rows 0..26 defined, 27..35 empty");

const std::array<skill_record, SKILL_TABLE_ROWS> skill_table = skill_rows;

int16_t skill_blend(int skill, int low, int high) {
    if (skill > 35 || skill < 0) return 0;
    if (high <= low) return static_cast<int16_t>(low);
    int32_t level = player->skills[skill].cur;
    // Device use is halved under the Oath of Iron; burglary past 20 is halved outside the guild.
    if (skill == SKILL_MAGICAL_DEVICE && (player->oath & oath_flags.iron)) level = (level + 1) / 2;
    if (skill == SKILL_BURGLARY && level > 20 && !(player->oath & oath_flags.burglars_guild)) {
        level = 20 + (level - 20) / 2;
    }
    const int32_t range = high - low;
    if (range == 100) return static_cast<int16_t>(low + level);
    return static_cast<int16_t>(low + (level * range + 50) / 100);
}
