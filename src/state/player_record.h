#pragma once
// The one record of the character, reached through `player`, with its small
// sub-records, the bit sets kept in it and the pointers to the character's rows
// of the compiled-in race, sex and realm tables.
//
// Bit sets are written as constant records so that code reads like
// `player->pending_update |= pending_update.bonuses;`.

#include <array>
#include <cstdint>
#include <type_traits>

struct race_record;         // src/player/races.h
struct sex_record;          // src/player/races.h
struct magic_realm_table;   // row type of realm_table

constexpr int STAT_COUNT = 6;             // STR, INT, WIS, DEX, CON, CHR
constexpr int SKILL_SLOT_COUNT = 36;      // 27 skills in use, all 36 saved
constexpr int TALENT_SLOT_COUNT = 56;
constexpr int ESSENCE_SLOT_COUNT = 22;    // 19 essence kinds in use
constexpr int QUEST_MEMORY_COUNT = 50;
constexpr int SPELL_STATE_SLOTS = 64;     // one per spell slot of a realm
constexpr int POWER_LEVEL_COUNT = 100;    // power levels 1..100
constexpr int DEATH_CAUSE_SIZE = 80;      // terminator included
constexpr int BACKGROUND_TEXT_SIZE = 250; // terminator included
constexpr int FOOD_LEVEL_COUNT = 6;
constexpr int WEATHER_AXES = 3;           // humidity, wind, temperature
constexpr int IMMUNITY_COUNT = 4;
constexpr int RESIST_COUNT = 16;

// Order of every stat array.
enum stat_index : uint8_t {
    STAT_STR = 0,
    STAT_INT = 1,
    STAT_WIS = 2,
    STAT_DEX = 3,
    STAT_CON = 4,
    STAT_CHR = 5,
};

// Values of player_record.shape.
enum player_shape : uint8_t {
    SHAPE_NORMAL = 0,
    SHAPE_GOAT = 1,
    SHAPE_BEAR = 2,
    SHAPE_MOUSE = 3,
    SHAPE_HOUND = 4,
    SHAPE_CHEETAH = 5,
    SHAPE_LION = 6,
    SHAPE_DRAGON = 7,
    SHAPE_ENT = 8,
    SHAPE_TROLL = 9,
    SHAPE_UNNAMED = 10,  // no name and no effects
    SHAPE_BAT = 11,
};

// Values of player_record.character_mode.
constexpr uint8_t CHARACTER_MODE_BEGINNER = 0;
constexpr uint8_t CHARACTER_MODE_NORMAL = 2;
constexpr uint8_t CHARACTER_MODE_IRONMAN = 4;

// One skill's levels and practice (player_record.skills).
struct skill_state {
    uint16_t cur;       // level in use, 0..100
    uint16_t max;       // highest level reached; cur is below it while drained
    uint32_t practice;  // experience gathered by using the skill
};

// One talent's mark and timeout (player_record.talents).
struct talent_state {
    uint8_t marked;   // announce when usable again
    uint8_t spare;    // kept only for the savefile
    int16_t timeout;  // nonzero while the talent cannot be used
};

// A finished quest (player_record.quest_memories); kind 0 marks a free slot.
struct quest_memory {
    uint8_t kind;
    uint8_t quest;      // dungeon level of the quest
    int16_t race;       // monster race
    int16_t count;      // number to kill
    uint8_t completed;  // 1 completed, 0 failed
    uint8_t spare;      // kept only for the savefile
};

// State of the running algorithm (player_record.run_state).
struct run_state_record {
    int16_t current_direction;
    int16_t previous_direction;
    uint8_t open_area;
    uint8_t break_right;
    uint8_t break_left;
};

struct player_record {
    // Position and identity
    int16_t pos_y;
    int16_t pos_x;
    uint8_t sex;    // row of sex_table
    uint8_t race;   // row of race_table, 0..10
    uint8_t realm;  // row of realm_table: 0 none, 1 Wizard, 2 Priest, 3 Druid, 4 Necromancer
    uint8_t hit_dice_size;
    int16_t age;
    int16_t height;
    int16_t weight;
    int16_t social_class;

    // Stats and power
    std::array<int16_t, STAT_COUNT> stat_rolled;
    std::array<int16_t, STAT_COUNT> stat_perm;
    std::array<int16_t, STAT_COUNT> stat_now;
    uint8_t power;
    int32_t reserved_a;  // only stored and restored by the savefile

    // Money, depth, experience, hit points and mana
    int32_t gold;
    int16_t gold_at_birth;
    int16_t deepest_level;
    int16_t dungeon_level;  // 0 = town
    int32_t unspent_exp;    // 0..99,999,999
    uint16_t exp_fraction;  // thousandths of a point
    int16_t hp_max;
    int16_t hp_now;
    uint16_t hp_fraction;
    int16_t mana_max;
    int16_t mana_now;
    uint16_t mana_fraction;
    int32_t total_kills;

    // Timed states: changed only through their setters
    int16_t counter_divine_anger;
    int16_t luck;  // not a counter: 100 normal, lower unlucky, 0..100
    int16_t counter_haste;
    int16_t counter_slow;
    int16_t counter_blind;
    int16_t counter_paralyzed;
    int16_t counter_confused;
    int16_t counter_afraid;
    int16_t counter_hallucinating;
    int16_t counter_poisoned;
    int16_t counter_diseased;
    int16_t counter_cut;
    int16_t counter_stun;
    int16_t counter_evil_protection;
    int16_t counter_bold;
    int16_t counter_hero;
    int16_t counter_berserk;
    int16_t counter_necro_rage;
    int16_t counter_shield;
    int16_t counter_steelskin;
    int16_t counter_blessed;
    int16_t counter_holy_aura;
    int16_t counter_invisible;
    int16_t invisible_power;
    int16_t counter_infravision;
    int16_t counter_eye_sensitive;
    int16_t counter_evil_awareness;
    int16_t counter_telepathy;
    int16_t counter_robust;
    int16_t counter_clear_mind;
    int16_t counter_vitality;
    int16_t counter_mania;
    int16_t counter_res_damage;
    int16_t counter_self_knowledge;
    int16_t counter_anti_summon;
    int16_t counter_res_acid;
    int16_t counter_res_elec;
    int16_t counter_res_fire;
    int16_t counter_res_cold;
    int16_t counter_res_pois;
    int16_t counter_res_ethereal;
    int16_t counter_charged_air;
    int16_t counter_decorporeal;
    int16_t counter_troll_form;
    int16_t counter_dragon_form;
    int16_t counter_blinking;
    uint8_t blinking_power;
    int16_t counter_foe_jitter;
    int16_t blink_charges;
    int16_t counter_evasion;
    int16_t counter_frost_aura;
    int16_t counter_fire_aura;
    int16_t counter_protection;
    int16_t counter_mind_strength;
    int16_t poison_cloud_level;
    int16_t poison_cloud_turns;
    int16_t chaos_cast_level;
    int16_t chaos_cast_turns;
    int16_t counter_nexus_field;
    int16_t nexus_field_strength;

    // Equipment drain, traps being set, unarmed averages, energy and food
    uint8_t gear_drains_hp;  // derived
    uint8_t trap_setting_turns;
    uint8_t trap_setting_y;
    uint8_t trap_setting_x;
    uint8_t reserved_b;  // only stored and restored by the savefile
    int16_t karate_avg_damage;     // tenths
    int16_t wrestling_avg_damage;  // tenths
    int16_t turn_energy;
    int32_t nourishment;  // 0..50000
    uint8_t shape;        // player_shape
    int16_t gear_drain_timer;
    uint8_t soul_steal_pending;
    uint16_t melee_specials;  // bits of melee_specials

    // Brands, weather and the unarmed style
    int16_t counter_acid_brand;
    int16_t counter_elec_brand;
    int16_t counter_fire_brand;
    int16_t counter_cold_brand;
    int16_t counter_pois_brand;
    int16_t weather_timer;
    int16_t counter_weather_lock;
    std::array<int16_t, WEATHER_AXES> weather;  // each -7..7
    std::array<int16_t, WEATHER_AXES> weather_forecast;
    uint8_t unarmed_style;   // skill 7 Wrestling or 8 Karate
    uint8_t unarmed_active;  // derived
    uint8_t skill_screen_cursor;

    // Skills, talents, oath, essences
    std::array<skill_state, SKILL_SLOT_COUNT> skills;
    std::array<talent_state, TALENT_SLOT_COUNT> talents;
    uint8_t oath;  // bits of oath_flags, at most one set
    std::array<uint8_t, ESSENCE_SLOT_COUNT> essences;
    uint8_t sneaking;
    int16_t noise;
    uint8_t descend_to_deepest;
    int16_t fame;
    int16_t inn;  // home inn 1..10
    uint8_t current_quest;  // dungeon level of the quest taken, 0 none
    std::array<quest_memory, QUEST_MEMORY_COUNT> quest_memories;
    std::array<uint8_t, SPELL_STATE_SLOTS> spell_state;  // SPELL_STATE_* bits
    std::array<int16_t, POWER_LEVEL_COUNT> level_hp_table;
    char death_cause[DEATH_CAUSE_SIZE];
    char background_text[BACKGROUND_TEXT_SIZE];

    // Score and end of game
    int32_t best_score;
    uint16_t winner;
    uint16_t was_panic_saved;
    uint16_t score_flags;  // bits of score_flags
    uint8_t dead;
    uint8_t wizard_mode;
    int16_t lives;
    int16_t arrival_stairs;  // terrain feature, 0 none
    uint8_t layout_options_tab;
    uint8_t game_running;  // not game_in_progress: the quit commands clear this one
    uint8_t leave_level;
    int16_t map_panel_top;
    int16_t map_panel_left;

    // Pack, target, tracking, command state
    int16_t carried_weight;  // tenths of a pound
    int16_t pack_count;
    int16_t worn_count;
    int16_t quiver_pack_slots;
    int16_t target_kind;     // 0 none, 1 set
    int16_t target_monster;  // 0 for a grid target
    int16_t target_y;
    int16_t target_x;
    int16_t health_bar_monster;
    int16_t monster_race_tracked;
    int16_t object_kind_tracked;
    int16_t command_energy;  // 100 is one normal turn
    int16_t rest_turns;      // negative values are the rest modes
    int16_t run_steps;
    run_state_record run_state;
    uint8_t last_move_direction;
    uint32_t projection_race_filter;
    int32_t projection_state;
    int32_t projection_flags_removed;
    int16_t terrain_change_noticed;
    uint8_t undisturbed_turn;
    int16_t current_command;
    int16_t command_quantity;
    int16_t command_repeats;
    int16_t command_direction;  // 0 none, 5 the target
    uint8_t command_counted;
    int16_t item_list_shown;
    int16_t item_list_mode;
    int16_t queued_command;
    int16_t spells_uncast;  // derived
    int16_t spell_level;    // derived
    uint8_t heavy_armour;        // derived
    uint8_t gloves_encumber;     // derived
    uint8_t weapon_too_heavy;    // derived
    uint8_t launcher_too_heavy;  // derived
    uint8_t weapon_impious;      // derived
    uint8_t shield_on_back;      // derived
    uint8_t container_saving;  // 0 means empty bottles and parchments are kept
    int16_t light_radius;      // derived
    int16_t hp_excess;
    std::array<int32_t, FOOD_LEVEL_COUNT> food_levels;  // gorged, full, hungry, weak, faint, starving
    int32_t birth_roll_count;
    int16_t title_group;
    uint8_t help_context;
    uint32_t pending_notice;  // bits of pending_notice
    uint32_t pending_update;  // bits of pending_update
    uint32_t pending_redraw;  // bits of pending_redraw
    uint32_t pending_window;  // bits of pending_window
    uint32_t level_flags;     // bits of level_flags
    uint8_t character_mode;   // CHARACTER_MODE_*

    // Derived values (written by the recalculation unless noted)
    std::array<int16_t, STAT_COUNT> stat_effective;
    std::array<int16_t, STAT_COUNT> stat_table_index;  // 0..37
    std::array<int16_t, STAT_COUNT> stat_gear_bonus;
    std::array<uint8_t, IMMUNITY_COUNT> immunity_flags;  // acid, elec, fire, cold
    // acid, elec, fire, cold, poison, fear, light, dark, blindness, confusion,
    // sound, shards, nexus, nether, chaos, disenchantment
    std::array<uint8_t, RESIST_COUNT> resist_flags;
    uint8_t save_above_cap;
    std::array<uint8_t, STAT_COUNT> sustain_flags;
    uint8_t digests_slowly;
    uint8_t falls_softly;
    uint8_t gear_light;
    uint8_t regenerates;
    uint8_t has_telepathy;
    uint8_t sees_invisible;
    uint8_t has_free_action;
    uint8_t life_held;
    uint8_t aggravates;
    uint8_t teleports_randomly;
    uint8_t gear_drains_exp;
    uint8_t black_breath_afflicted;  // not derived: set by the affliction, cleared by its cure
    uint8_t unblessed_weapon_penalty;
    uint8_t gear_blessed;
    int16_t known_deadliness_bonus;
    int16_t known_armour_bonus;
    int16_t known_armour_base;
    int16_t deadliness_bonus;
    int16_t armour_bonus;
    int16_t armour_base;
    int16_t infravision;
    int16_t ability_disarm;
    int16_t ability_device;
    int16_t ability_save;
    int16_t ability_stealth;
    int16_t ability_perception;
    int16_t ability_awareness;
    int16_t ability_melee;
    int16_t ability_shooting;
    int16_t ability_throwing;
    int16_t ability_digging;
    int16_t blows_per_round;
    int16_t blows_extra;
    int16_t shots_per_round;  // halves: 2 is one shot
    uint8_t launcher_multiplier;
    uint8_t launcher_ammo_tval;  // 0 without a launcher
    int16_t current_speed;       // 110 normal, 0..199
    int16_t mana_bonus;
    int16_t hp_regen_rate;    // not written by the bonus pass
    int16_t mana_regen_rate;
    uint8_t alert_timer;      // not derived
    int16_t invisibility;
    uint8_t gear_soulsteal;
    uint8_t gear_no_magic;
    uint8_t two_weapon;
    uint8_t low_hp_warning_pending;  // not derived
    uint8_t crossing_direction;      // not derived, 0 no crossing
    uint8_t crossing;                // not derived
    int16_t monster_fetched;         // not saved: the monster last pulled beside the player
};

// Zeroing by value-initialisation and whole-record copies rely on this.
static_assert(std::is_trivially_copyable_v<player_record>);
static_assert(std::is_standard_layout_v<player_record>);
static_assert(sizeof(skill_state) == 8);
static_assert(sizeof(talent_state) == 4);
static_assert(sizeof(quest_memory) == 8);
static_assert(std::tuple_size_v<decltype(player_record::skills)> == 36);
static_assert(std::tuple_size_v<decltype(player_record::talents)> == 56);
static_assert(std::tuple_size_v<decltype(player_record::level_hp_table)> == 100);

// The one character; never null.
extern player_record* const player;

// The character's table rows; set whenever race, sex or realm is set.
extern const race_record* player_race_record;
extern const sex_record* player_sex_record;
extern const magic_realm_table* player_realm_record;

// Points the three row pointers at the rows named by player->race, sex and
// realm. False, with nothing changed, when any index lies outside its table.
bool bind_player_table_rows();

// player_record.spell_state bits.
constexpr uint8_t SPELL_STATE_CAST = 0x02;       // cast at least once
constexpr uint8_t SPELL_STATE_FORGOTTEN = 0x04;  // above the spell level

// player_record.pending_notice
struct pending_notice_bits {
    uint32_t combine = 1u << 0;        // merge like pack stacks, tidy the quiver
    uint32_t reorder = 1u << 1;        // sort the pack
    uint32_t floor_objects = 1u << 2;  // offer the objects stepped onto
    uint32_t pickup = 1u << 3;         // the same after a step that picks up
};
inline constexpr pending_notice_bits pending_notice{};

// player_record.pending_update
struct pending_update_bits {
    uint32_t bonuses = 1u << 0;
    uint32_t light_radius = 1u << 1;
    uint32_t flow = 1u << 2;
    uint32_t score = 1u << 3;
    uint32_t hitpoints = 1u << 4;
    uint32_t mana = 1u << 5;
    uint32_t spells = 1u << 6;
    uint32_t forget_view = 1u << 16;
    uint32_t view = 1u << 17;
    uint32_t monsters = 1u << 24;
    uint32_t monsters_full = 1u << 25;  // also does the work of monsters
    uint32_t panel = 1u << 31;
};
inline constexpr pending_update_bits pending_update{};

// player_record.pending_redraw
struct pending_redraw_bits {
    uint32_t name = 1u << 0;
    uint32_t no_action = 1u << 1;  // only cleared
    uint32_t title = 1u << 2;
    uint32_t exp = 1u << 3;
    uint32_t gold = 1u << 4;
    uint32_t gear_symbols = 1u << 5;
    uint32_t stats = 1u << 6;
    uint32_t shape = 1u << 7;
    uint32_t armour = 1u << 8;
    uint32_t hp = 1u << 9;
    uint32_t mana = 1u << 10;
    uint32_t health = 1u << 11;
    uint32_t status_rows = 1u << 12;
    uint32_t hunger = 1u << 16;
    uint32_t conditions = 1u << 17;
    uint32_t activity = 1u << 18;
    uint32_t speed = 1u << 19;
    uint32_t uncast = 1u << 20;
    uint32_t depth = 1u << 21;
    uint32_t status_line = 1u << 24;
    uint32_t panel = 1u << 25;
    uint32_t map = 1u << 27;
};
inline constexpr pending_redraw_bits pending_redraw{};

// player_record.pending_window; also the bits of player_settings.window_flags.
struct pending_window_bits {
    uint32_t inventory = 1u << 0;
    uint32_t equipment = 1u << 1;
    uint32_t character = 1u << 2;
    uint32_t equipment_attributes = 1u << 3;
    uint32_t visible_monsters = 1u << 4;
    uint32_t nearby_objects = 1u << 5;
    uint32_t messages = 1u << 6;
    uint32_t overhead_map = 1u << 7;
    uint32_t monster_recall = 1u << 8;
    uint32_t object_recall = 1u << 9;
    uint32_t command_list = 1u << 10;
};
inline constexpr pending_window_bits pending_window{};
constexpr int PENDING_WINDOW_BIT_COUNT = 11;

// player_record.melee_specials: one-shot powers of the next blows or shots.
struct melee_specials_bits {
    uint16_t confusing_blows = 0x0001;
    uint16_t black_breath = 0x0002;
    uint16_t flee_after_strike = 0x0004;
    uint16_t holy_fury = 0x0020;  // the blows slay evil
    uint16_t vorpal_blows = 0x0040;
    uint16_t sneak_crit = 0x0080;
    uint16_t piercing_shot = 0x0100;
    uint16_t heavy_shot = 0x0200;
    uint16_t knockback_shot = 0x0400;
    uint16_t accurate_shot = 0x0800;
    uint16_t fire_shot = 0x1000;
    uint16_t cold_shot = 0x2000;
    uint16_t dragon_shot = 0x4000;
    uint16_t deadly_shot = 0x8000;
};
inline constexpr melee_specials_bits melee_specials{};

// player_record.oath: at most one bit is set.
struct oath_flags_bits {
    uint8_t iron = 0x01;            // "Oath of Iron"
    uint8_t sorcery = 0x02;         // "Oath of Sorcery"
    uint8_t faith = 0x04;           // "Covenant of Faith"
    uint8_t fellowship = 0x08;      // "Yavanna's Fellowship"
    uint8_t black_mystery = 0x10;   // "Black Mystery"
    uint8_t burglars_guild = 0x20;  // "Burglar's Guild"
};
inline constexpr oath_flags_bits oath_flags{};

// player_record.score_flags
struct score_flags_bits {
    uint16_t cheated_death = 0x0001;  // a death was refused
    uint16_t used_wizard = 0x0002;
    uint16_t used_debug = 0x0004;
    uint16_t automatic_player = 0x0008;
    uint16_t note_objects = 0x0100;
    uint16_t note_monsters = 0x0200;
    uint16_t note_levels = 0x0400;
};
inline constexpr score_flags_bits score_flags{};

// player_record.level_flags
struct level_flags_bits {
    uint32_t daylight = 1u << 0;
};
inline constexpr level_flags_bits level_flags{};
