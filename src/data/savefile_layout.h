#pragma once
// The savefile's blocks in file order: version, counters and generator,
// options and layout, messages, monster and object memory, quests, old
// artifact states, the player, artifacts, inventory, stores, the dungeon
// (living characters only) and the two sums. One walk serves saving and
// loading (savefile_direction).

#include <cstddef>
#include <cstdint>
#include <vector>

// The time of the last save (seconds since the epoch) and the number of saves.
extern uint32_t savefile_time;
extern uint16_t savefile_save_count;

// The blocks in file order, and where each began in the last file walked
// (byte offsets from the start of the file); the fuzzers and the damage tests
// cut and edit files there.
enum savefile_block : int {
    SAVEFILE_BLOCK_COUNTERS,
    SAVEFILE_BLOCK_OPTIONS,
    SAVEFILE_BLOCK_MESSAGES,
    SAVEFILE_BLOCK_MONSTER_MEMORY,
    SAVEFILE_BLOCK_OBJECT_MEMORY,
    SAVEFILE_BLOCK_QUESTS,
    SAVEFILE_BLOCK_OLD_ARTIFACTS,
    SAVEFILE_BLOCK_PLAYER,
    SAVEFILE_BLOCK_ARTIFACTS,
    SAVEFILE_BLOCK_INVENTORY,
    SAVEFILE_BLOCK_STORES,
    SAVEFILE_BLOCK_DUNGEON,
    SAVEFILE_BLOCK_SUMS,
    SAVEFILE_BLOCKS
};
extern size_t savefile_block_start[SAVEFILE_BLOCKS];

// The version bytes this program writes.
extern const uint8_t savefile_written_version[4];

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
