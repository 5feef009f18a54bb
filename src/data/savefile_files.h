#pragma once
// Loading and saving the savefile on disk, the save and retire commands, and
// the stand-in end of the game. A save builds the whole file in memory,
// writes it under ".new", reads it back, and only then renames it over the
// savefile, so a failed save never harms the previous file.

#include <cstddef>
#include <cstdint>

// A savefile larger than this is refused unread.
constexpr size_t SAVEFILE_LARGEST = 4u << 20;

// 0 loaded (or a dead character made ready for a new one), 1 the file
// exists but cannot be used, -1 no file. quiet: a missing file says nothing.
int savefile_load(bool quiet);
// True when the savefile was replaced by a complete, verified new one.
bool savefile_save();
// The save command (and the autosave); true on success.
bool save_game(bool autosave);
// The retire command of a winner, the suicide command of anyone else.
void retire_or_suicide();
// The end of a game (game_end.h).
void finish_game();
// The save command's key routine.
void save_command();

// Steps of writing a savefile; a test's fault hook may fail any one of them.
enum class savefile_step : uint8_t { create, write, sync, compare, rename };
// Unset in play. True makes that step fail.
extern bool (*savefile_fault_hook)(savefile_step step);
// Microseconds the last save waited for the disk (the two syncs).
extern int64_t savefile_sync_microseconds;

