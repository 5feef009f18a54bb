#pragma once
// Monster races and the fixed quests, read from the "monster" and "quest"
// data files.

#include <array>
#include <cstdint>
#include <string_view>

// One melee blow; method 0 ends a race's list of blows.
struct monster_blow {
    uint8_t method = 0;  // index in blow_method_names
    uint8_t effect = 0;  // index in blow_effect_names
    uint8_t dice = 0;
    uint8_t sides = 0;
};

constexpr int MONSTER_BLOW_SLOTS = 4;

// One monster race; 76 bytes in the cache.
struct monster_kind {
    uint16_t name = 0;            // offset in monster_kind_names; 0: no race here
    uint32_t text = 0;            // offset in monster_kind_texts
    int16_t hit_points = 0;       // average
    uint8_t armour = 0;
    int16_t sleep = 0;
    uint8_t notice_range = 0;     // grids
    uint8_t noticeability = 0;
    uint8_t speed = 0;            // 110 is normal
    int16_t experience = 0;
    uint8_t spell_chance = 0;     // percent per turn
    uint8_t mana = 0;
    uint8_t spell_power = 0;
    uint8_t preferred_range = 0;  // 0: worked out in play
    uint32_t gen_flags = 0;       // monster_gen_flag_names
    uint32_t behaviour_flags = 0; // monster_behaviour_flag_names
    uint32_t kind_flags = 0;      // monster_kind_flag_names
    uint32_t innate_spells = 0;   // spells 96..127
    uint32_t attack_spells = 0;   // spells 128..159
    uint32_t other_spells = 0;    // spells 160..191
    uint32_t summon_spells = 0;   // spells 192..223
    std::array<monster_blow, MONSTER_BLOW_SLOTS> blows{};
    uint8_t level = 0;            // native depth
    uint8_t rarity = 0;           // 0: never chosen at random
    uint8_t default_attr = 0;
    uint8_t default_char = 0;
    uint8_t attr = 0;             // the look in use (pref files)
    uint8_t char_ = 0;
    uint8_t population_limit = 0; // how many may live at once; 0 once a unique is dead
    uint8_t population = 0;       // how many are on the level
};

constexpr uint16_t MONSTER_KIND_RECORD_SIZE = 76;
// The allocation tables by depth have 128 levels.
constexpr int MONSTER_MAX_LEVEL = 127;
constexpr uint8_t MONSTER_DEFAULT_NOTICEABILITY = 20;

// The spell numbers of bit 0 of each spell word.
constexpr int MONSTER_INNATE_SPELL_FIRST = 96;
constexpr int MONSTER_ATTACK_SPELL_FIRST = 128;
constexpr int MONSTER_OTHER_SPELL_FIRST = 160;
constexpr int MONSTER_SUMMON_SPELL_FIRST = 192;

using monster_flag_names = std::array<const char*, 32>;

inline constexpr monster_flag_names monster_gen_flag_names = {
    "UNIQUE",      "QUESTOR",     "MALE",       "FEMALE",     "CHAR_CLEAR", "CHAR_MIMIC", "ATTR_CLEAR", "ATTR_MULTI",
    "FORCE_DEPTH", "FIXED_HPS",   "FORCE_SLEEP", "FORCE_EXTRA", "FRIEND",    "FRIENDS",    "ESCORT",     "ESCORTS",
    "NEVER_BLOW",  "NEVER_MOVE",  "RAND_25",    "RAND_50",    "ONLY_GOLD",  "ONLY_ITEM",  "DROP_60",    "DROP_90",
    "DROP_1D2",    "DROP_2D2",    "DROP_3D2",   "DROP_4D2",   "DROP_GOOD",  "DROP_GREAT", "DROP_CHEST", "XXX1X1",
};

inline constexpr monster_flag_names monster_behaviour_flag_names = {
    "STUPID",    "SMART",        "XXX1X2",    "PLAYER_GHOST", "INVISIBLE", "COLD_BLOOD",   "EMPTY_MIND", "WEIRD_MIND",
    "MULTIPLY",  "REGENERATE",   "NOMISS",    "SAMESPD",      "EVASIVE",   "FUNKY_DEATH",  "CLOUD_SURROUND", "IS_LIT",
    "OPEN_DOOR", "BASH_DOOR",    "PASS_WALL", "KILL_WALL",    "XXX1",      "KILL_BODY",    "TAKE_ITEM",  "KILL_ITEM",
    "FLYING",    "LOW_MANA_RUN", "BRAIN_1",   "POWERFUL",     "ARCHER",    "MORGUL_MAGIC", "UDUN_MAGIC", "BRAIN_2",
};

inline constexpr monster_flag_names monster_kind_flag_names = {
    "ORC",       "TROLL",     "GIANT",     "DRAGON",    "DEMON",     "UNDEAD",    "EVIL",      "ANIMAL",
    "RES_EDGED", "RES_BLUNT", "IM_EDGED",  "IM_BLUNT",  "HURT_LITE", "HURT_ROCK", "HURT_FIRE", "HURT_COLD",
    "IM_ACID",   "IM_ELEC",   "IM_FIRE",   "IM_COLD",   "IM_POIS",   "RES_PLAS",  "RES_WATER", "RES_NEXUS",
    "RES_NETHR", "RES_CHAOS", "RES_DISEN", "RES_TPORT", "NO_FEAR",   "NO_STUN",   "NO_CONF",   "NO_SLEEP",
};

inline constexpr monster_flag_names monster_innate_spell_names = {
    "SHRIEK",     "LASH",       "BOULDER",    "SHOT",       "ARROW",      "BOLT",       "MISSL",      "PMISSL",
    "BRTH_ACID",  "BRTH_ELEC",  "BRTH_FIRE",  "BRTH_COLD",  "BRTH_POIS",  "BRTH_PLAS",  "BRTH_LITE",  "BRTH_DARK",
    "BRTH_CONFU", "BRTH_SOUND", "BRTH_SHARD", "BRTH_INER",  "BRTH_GRAV",  "BRTH_WIND",  "BRTH_FORCE", "BRTH_NEXUS",
    "BRTH_NETHR", "BRTH_CHAOS", "BRTH_DISEN", "BRTH_TIME",  "BRTH_MANA",  "XXX41",      "XXX42",      "XXX43",
};

inline constexpr monster_flag_names monster_attack_spell_names = {
    "BALL_ACID",  "BALL_ELEC",  "BALL_FIRE",  "BALL_COLD",  "BALL_POIS",  "BALL_LITE",  "BALL_DARK",  "BALL_CONFU",
    "BALL_SOUND", "BALL_SHARD", "BALL_WIND",  "BALL_STORM", "BALL_NETHR", "BALL_CHAOS", "BALL_MANA",  "XXX51",
    "BOLT_ACID",  "BOLT_ELEC",  "BOLT_FIRE",  "BOLT_COLD",  "BOLT_POIS",  "BOLT_PLAS",  "BOLT_ICE",   "BOLT_WATER",
    "BOLT_NETHR", "BOLT_MANA",  "XXX53",      "BEAM_ELEC",  "BEAM_ICE",   "BEAM_NETHR", "ARC_HFIRE",  "ARC_FORCE",
};

inline constexpr monster_flag_names monster_other_spell_names = {
    "HASTE",  "ADD_MANA",   "HEAL",     "CURE",       "BLINK",      "TPORT",     "XXX3X6",     "TELE_SELF_TO",
    "TELE_TO", "TELE_AWAY", "TELE_LEVEL", "XXX64",    "DARKNESS",   "TRAPS",     "FORGET",     "DRAIN_MANA",
    "XXX6",   "CURSE",      "MIND_BLAST", "XXX7",     "WOUND",      "HELLDARK",  "HOLY_SMITE", "XXX9",
    "XX10",   "HUNGER",     "XX12",     "SCARE",      "BLIND",      "CONF",      "SLOW",       "HOLD",
};

inline constexpr monster_flag_names monster_summon_spell_names = {
    "S_KIN",    "XXX1",      "XXX2",     "S_MONSTER",     "S_MONSTERS", "XXX3",        "XXX4",     "S_BEETLE",
    "S_ANT",    "S_SPIDER",  "S_HOUND",  "S_ANIMAL",      "XXX6",       "XXX7",        "S_THIEF",  "S_BERTBILLTOM",
    "S_ORC",    "S_ANGEL",   "XX10",     "XX11",          "S_DRAGON",   "S_HI_DRAGON", "XX12",     "XX13",
    "S_DEMON",  "S_HI_DEMON", "XX14",    "XX15",          "S_UNDEAD",   "S_HI_UNDEAD", "S_WRAITH", "S_UNIQUE",
};

// Blow methods and effects by stored number; 0 is the empty name.
inline constexpr std::array<const char*, 26> blow_method_names = {
    "",      "HIT",   "TOUCH", "PUNCH", "KICK",  "CLAW",  "BITE",   "STING", "PECK",
    "XXX1",  "BUTT",  "CRUSH", "ENGULF", "CRAWL", "DROOL", "SPIT",  "SLIME", "GAZE",
    "WAIL",  "SPORE", "XXX4",  "BEG",   "INSULT", "SNEER", "TALK",  "XXX5",
};

inline constexpr std::array<const char*, 36> blow_effect_names = {
    "",         "HURT",     "WOUND",    "BATTER",   "SHATTER",  "UN_BONUS", "UN_POWER", "LOSE_MANA", "EAT_GOLD",
    "EAT_ITEM", "EAT_FOOD", "EAT_LITE", "HUNGER",   "POISON",   "ACID",     "ELEC",     "FIRE",      "COLD",
    "BLIND",    "CONFUSE",  "TERRIFY",  "PARALYZE", "HALLU",    "DISEASE",  "LOSE_STR", "LOSE_INT",  "LOSE_WIS",
    "LOSE_DEX", "LOSE_CON", "LOSE_CHR", "LOSE_LUC", "LOSE_ALL", "EXP_10",   "EXP_20",   "EXP_40",    "EXP_80",
};

// The position of a name in a table, found while compiling, so that code
// names a bit or blow by its data-file name: a misspelt name does not build.
template <size_t N>
consteval int monster_name_position(const std::array<const char*, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; i++) {
        if (std::string_view(names[i]) == name) return static_cast<int>(i);
    }
    throw "no such monster flag name";
}
// The bit of a flag or spell name in its word, e.g.
// monster_flag(monster_gen_flag_names, "UNIQUE").
consteval uint32_t monster_flag(const monster_flag_names& names, std::string_view name) {
    return uint32_t{1} << monster_name_position(names, name);
}
consteval uint8_t blow_method(std::string_view name) {
    return static_cast<uint8_t>(monster_name_position(blow_method_names, name));
}
consteval uint8_t blow_effect(std::string_view name) {
    return static_cast<uint8_t>(monster_name_position(blow_effect_names, name));
}

// The loaded races: size_limits.monster_races records (record 0 stands for
// none), with their name and text buffers.
extern monster_kind* monster_kind_list;
extern char* monster_kind_names;
extern char* monster_kind_texts;

// One quest; 16 bytes in the cache.
struct quest_record {
    uint16_t name = 0;          // offset in quest_names
    uint8_t kind = 0;           // quest_kind
    uint8_t reward_kind = 0;    // 0 none or paid, 1 gold, 2 good objects, 3 great objects
    uint8_t level = 0;          // dungeon level; 0 once done or failed
    uint8_t reward_level = 0;
    int16_t race = 0;           // the race to kill
    int16_t killed = 0;
    int16_t to_kill = 0;
    uint8_t deadline_active = 0;
    uint8_t deadline = 0;
    uint8_t difficulty = 0;     // 1 easy, 2 moderate, 3 difficult
    uint8_t monster_learned = 0; // bit 0: the rumour of the quest monster was bought
};

constexpr uint16_t QUEST_RECORD_SIZE = 16;

enum quest_kind : uint8_t {
    QUEST_KIND_NONE = 0,
    QUEST_KIND_FIXED = 1,  // from the quest file
    QUEST_KIND_INN = 2,
};

// The loaded quests: size_limits.quests records with their name buffer
// (the quest file has no texts; quest_text stays null).
extern quest_record* quest_list;
extern char* quest_names;
extern char* quest_text;
