#pragma once
// The monsters of the current level and what the player knows of each race:
// the two records, the monster list with its slots, removal, wiping,
// compaction and packing, carried objects, energy, and placing the player or
// a finished monster record on a grid.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct object_entry;

// Bits of dungeon_monster.status, e.g. `m.status & monster_status.aware`.
struct monster_status_bits {
    uint16_t in_view = 0x0001;        // the player sees it directly now
    uint16_t mark = 0x0002;
    uint16_t aware = 0x0004;          // it has noticed the player
    uint16_t detected = 0x0008;       // shown by detection until the next player turn
    uint16_t fully_sensed = 0x0010;
    uint16_t partly_sensed = 0x0020;
    uint16_t dying_out = 0x0040;      // a breeder whose kind has overrun the level
    uint16_t disguised = 0x0080;      // a mimic not yet recognised
    uint16_t peaceful = 0x0100;
    uint16_t senseless = 0x0200;
    uint16_t loses_turn = 0x0400;
    uint16_t wary = 0x0800;           // alerted: will not be caught unawares
    uint16_t black_breath = 0x2000;
};
inline constexpr monster_status_bits monster_status{};
// The status bits a savefile keeps; the others are rebuilt in play.
constexpr uint16_t MONSTER_STATUS_SAVED_MASK = 0x2b84;

// Values of dungeon_monster.mode; 3..5 keep that distance, above 24 is afraid.
struct monster_mode_values {
    uint8_t undecided = 0;
    uint8_t close_in = 1;
    uint8_t peaceful = 2;
    uint8_t keep_distance_first = 3;
    uint8_t keep_distance_last = 5;
    uint8_t afraid = 25;
};
inline constexpr monster_mode_values monster_mode{};

// One monster on the current level. The savefile moves it field by field.
struct dungeon_monster {
    int16_t race;             // index in monster_kind_list; 0: a free slot
    uint8_t y;
    uint8_t x;
    int16_t hit_points;       // dies below 0
    int16_t max_hit_points;
    uint8_t sleep;            // 0 awake
    uint8_t speed;            // 110 normal
    uint8_t energy;           // 0..250; acts at 100
    uint8_t mana;
    uint8_t stun;
    uint8_t confusion;
    uint8_t fear;             // set through set_monster_fear
    uint8_t slow;
    uint8_t haste;
    uint8_t harass_count;     // uses left of the raised rating of harassing spells
    int16_t held_object;      // first carried object, 0 none
    uint8_t distance;         // to the player, at most 255
    uint16_t status;          // monster_status bits
    uint8_t visibility;       // 0 not perceived, 1 sensed, 2 fully visible
    uint32_t learned_defences;  // learned_defence bits
    uint8_t target_y;         // both 0: no target grid
    uint8_t target_x;
    uint8_t mode;             // monster_mode
    uint8_t preferred_range;
};
static_assert(std::is_trivially_copyable_v<dungeon_monster>);
static_assert(std::is_standard_layout_v<dungeon_monster>);

// What the player knows of one race; parallels monster_kind_list.
struct monster_memory {
    int16_t sightings;        // capped at 32767
    int16_t deaths;           // characters of the savefile killed by the race
    int16_t kills;            // by the current character
    int16_t total_kills;      // by all characters of the savefile
    uint8_t wake_seen;
    uint8_t stir_seen;
    uint8_t known_bits;       // bit 0: the native depth is known
    uint8_t spare;            // kept only for the savefile
    uint8_t gold_seen;
    uint8_t items_seen;
    uint8_t spells_seen;
    std::array<uint8_t, 4> blows_seen;
    uint32_t known_gen_flags;
    uint32_t known_behaviour_flags;
    uint32_t known_kind_flags;
    uint32_t known_innate_spells;
    uint32_t known_attack_spells;
    uint32_t known_other_spells;
    uint32_t known_summon_spells;
};
static_assert(std::is_trivially_copyable_v<monster_memory>);

// size_limits.monsters slots (slot 0 never used) and size_limits.monster_races
// memories; null until allocated.
extern dungeon_monster* monster_list;
extern monster_memory* monster_memory_list;
// One past the highest slot in use; 1 when the list is empty.
extern int16_t monster_list_size;
extern int16_t monster_count;

// The level's player ghost: its name and bone-file number (0 none).
constexpr int GHOST_NAME_SIZE = 17;  // 16 characters and the terminator
extern char ghost_name[GHOST_NAME_SIZE];
extern int16_t ghost_bone_number;

// The player's thefts from monsters; placement compares it with Stealth.
extern uint8_t theft_alert;
// Drawn 0..9999 at the start of each player turn; fixes each monster's
// noticing rolls for that turn.
extern uint16_t notice_roll_base;
// The depth used to choose races for the current level (level generation sets it).
extern int16_t monster_level;

// The monster at a slot, or null for slot 0, a slot past the high-water mark or a free slot.
dungeon_monster* monster_at_slot(int index);
