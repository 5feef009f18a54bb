#pragma once
// Objects that land on the floor: gold, breakage with its messages, the
// choice of a free grid near the landing point, and the single objects,
// gold, boulders and food that level generation places.

#include <cstdint>

#include "state/object_record.h"

// Gold for object_depth (or of forced_coin_kind); 0 without a coin kind.
int create_gold_for_depth(object_entry* o);
// Special coins (sub-types 16..19): a multiple of 500 from 500 to 30000.
int create_coins_of_type(object_entry* o);
constexpr int SPECIAL_COIN_STEP = 500;
constexpr int SPECIAL_COIN_MAX = 30000;

// Percent chance (0..100) that the object breaks when it falls or hits something.
int object_break_percent(const object_entry& o);

// Flags of place_dropped_object.
struct drop_flag_bits {
    int quiet = 1;            // no break messages
    int prefer_landing = 2;   // keep to the landing grid itself when it has room
    int player_dropped = 4;   // noticed, and the player is not told it rolled under them
};
inline constexpr drop_flag_bits drop_flags{};

// Breaks the object (chance in percent) or puts it on a grid near (y, x);
// when no grid can take it, it is lost and its artifact can be found again.
void place_dropped_object(const object_entry* o, int chance, int y, int x, int flags);
// Random grids tried (beyond the first 400 near ones) before a dropped object is lost.
constexpr int DROP_NEAR_TRIES = 400;
constexpr int DROP_LEVEL_TRIES = 4000;

// count good objects for the player's deepest level, dropped at (y, x).
void create_great_objects_at(int y, int x, int count, bool great);
// Level generation: one object, gold, a boulder, or food of sub-type 29 or
// more on a grid that can hold objects.
void put_random_object_at(int y, int x, bool good, bool great, bool typed);
void put_gold_at(int y, int x);
void put_boulder_at(int y, int x, int depth);
// False (nothing placed) when 100 creations gave no such food.
bool put_mushroom_at(int y, int x);
constexpr int MUSHROOM_TRIES = 100;

// The shattering effect of potions (potion_smash_effect): a breaking potion
// calls this hook (who, the grid, the potion); start-up points it at the
// real routine; unset, nothing happens.
extern bool (*potion_smash_hook)(int who, int y, int x, const object_entry* potion);
// The source of the next place_dropped_object's shatter, which reads and
// clears it (0 nobody): a throw's landing sets -1, so that the potion is the
// player's.
extern int16_t potion_shatter_source;
// Whether the grid shows a known trap (cave_visible_trap), installed with
// the trap list; unset, no grid does.
extern bool (*visible_trap_hook)(int y, int x);
