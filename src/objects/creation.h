#pragma once
// Making new objects: the kind for a depth, filling an object from a kind or
// an artifact, and the magic that bonuses, egos, artifacts, extra powers,
// charges and curses add, scaled by depth.
//
// Creation is steered by the globals below; callers set them before creating
// and put them back afterwards.

#include <cstdint>

#include "state/object_record.h"

// The depth objects are made for.
extern int16_t object_depth;
// The type a typed request must produce, 0 any.
extern uint8_t required_object_type;
// The kind filter restrict_kind_choices applies; null lets every kind pass.
extern bool (*kind_filter_hook)(int kind);
// Sum of kind_weights at the cached depth; 0 forces a rebuild.
extern int32_t kind_weight_total;
// What the cached weights were built for.
extern int16_t kind_cache_depth;
extern bool (*kind_cache_hook)(int kind);
extern uint8_t kind_cache_tval;
// How often the weights were rebuilt (for measurements).
extern uint32_t kind_weight_rebuilds;
// Coin sub-type gold creation must use, 0 by depth.
extern int16_t forced_coin_kind;
// Bits of magic_roll_mode.
extern uint8_t magic_roll_mode;
struct magic_roll_mode_bits {
    uint8_t great_boost = 0x01;  // raises the great chance
    uint8_t store_stock = 0x02;  // no bad rolls, heavy dice, hidden curses or cursed jewellery by chance
    uint8_t cursed = 0x08;       // asks for a cursed object
};
inline constexpr magic_roll_mode_bits magic_roll_modes{};

// Special artifacts 1..22 are made only by create_object_for_depth.
constexpr int SPECIAL_ARTIFACT_LAST = 22;
constexpr int SPECIAL_ARTIFACT_TRIES = 23;

// The first kind of that type and sub-type, or 0, without kind_index_of's
// message: creation passes over a missing kind.
int find_kind_quietly(int type, int sub_type);

// Fills kind_allowed from kind_filter_hook and drops the cached weights.
void restrict_kind_choices();
// A kind for the depth, or 0 when no kind may be chosen.
int choose_kind_for_depth(int depth);

// Clears the object and makes it one item of the kind.
void fill_object_from_kind(object_entry* o, int kind);
// Makes the object the artifact (not marked created); 0 when the artifact
// has no name or its kind does not exist.
int fill_object_from_artifact(object_entry* o, int artifact);

// 0..maximum, on average maximum * level / limit.
int depth_scaled_bonus(int maximum, int level, int limit);
// A value between half of x and x, with x's sign.
int jitter_value(int x);
// One set bit of the mask, chosen uniformly; 0 for an empty mask.
uint32_t random_bit_from_mask(uint32_t mask);

// Gives the object an ego of its type for object_depth (a cursed one when
// asked); 1 when one was set.
int pick_ego_for_object(object_entry* o, bool cursed);
// The values of amulets and rings.
void enchant_jewelry(object_entry* o, int level, int power);
// Adds the extra powers the kind, ego or artifact asks for.
void grant_extra_powers(object_entry* o);

// The good and great chances, in percent, of a magic roll; with the cursed
// mode they are not used.
struct magic_chances {
    int good;
    int great;
};
magic_chances magic_roll_chances(int tval, int depth, int okay, bool good);
// okay > 0 allows the artifact roll, -1 forbids great results, -2 good ones
// too; good and great force those outcomes.
void roll_object_magic(object_entry* o, int depth, int okay, bool good, bool great);
// 1 when an object was made into o; 0 (o untouched) when no kind fits.
int create_object_for_depth(object_entry* o, bool good, bool great, bool typed);
// Replaces the object by a cursed object of its kind (keeping its quantity,
// and a weapon's dice); 0 when none came in 51 tries. Either way the hidden
// curse is gone.
int reroll_cursed_version(object_entry* o);
constexpr int CURSED_REROLL_TRIES = 51;

// Kind filters.
bool kind_has_required_type(int kind);
bool kind_is_worthy(int kind);

// With score_flags.note_objects, notes a remarkable object.
void cheat_note_created_object(const object_entry* o);
