#pragma once
// The savefile's blocks in file order: version, counters and generator,
// options and layout, messages, monster and object memory, quests, old
// artifact states, the player, artifacts, inventory, stores, the dungeon
// (living characters only) and the two sums. One walk serves saving and
// loading (savefile_direction).

#include <cstdint>
#include <vector>

// The time of the last save (seconds since the epoch) and the number of saves.
extern uint32_t savefile_time;
extern uint16_t savefile_save_count;

// Walks every block over savefile_stream. 0 on success; reading stops at the
// first refused value with its note: 23 for too many quests, a record
// transfer's own code, or -1.
int savefile_transfer();

// The level block; 0 on success.
int savefile_transfer_dungeon();

// Writes the whole file into out; 0 on success.
int savefile_write(std::vector<uint8_t>* out);
// Reads a whole file: its sums, its version and its length are checked before
// and after the blocks. 0 on success, else non-zero with a note.
int savefile_read(const std::vector<uint8_t>& file);

// target_monster and health_bar_monster are cleared unless they name a live
// monster of the level; run once the level is in place (or, for a dead
// character, right after the stores).
void clear_stale_monster_targets();
