#pragma once
// The records several savefile blocks share: one object, one dungeon monster,
// one trap, the memory of one monster race, the artifact block, the inventory
// block and the message block. Each moves its fields in the direction of
// savefile_direction (savefile_bytes.h); reading also converts records that
// older versions wrote and refuses values that would index outside a table.

#include <cstdint>
#include <string>
#include <vector>

struct object_entry;
struct dungeon_monster;
struct trap_record;

// The version of a file, for the conversions.
struct savefile_version {
    uint8_t major = 1, minor = 0, patch = 0, extra = 0;
};
// The version of the file being read (1.0.0.0 while writing).
savefile_version savefile_current_version();
bool version_older(const savefile_version& v, int major, int minor, int patch, int extra);

// 0; -2 when k_idx is negative or not below the number of kinds; -1 when an
// artifact or ego index is out of range; 1 when an old bow sub-type is not
// recognised. Reading an object of an undefined kind or of quantity 0 leaves
// the record empty with 0 and sets *skipped (when given); a feeling beyond
// the table reads as none.
int savefile_transfer_object(object_entry* o, bool* skipped = nullptr);
void savefile_transfer_monster(dungeon_monster* m);
void savefile_transfer_trap(trap_record* t);
// The memory of one race (0 <= race < number of races) and its population limit.
void savefile_transfer_lore(int race);
// Rebuilds the artifact name buffer: one zero byte, the names of 0..209
// from the old buffer, then random_names for 210 up, each with its
// terminator. Every record with a tval gets its new offset (a random one
// with an empty name points at an empty string; a fixed one without a name
// keeps 0). A name that would start past a 16-bit offset is cut to empty
// when asked; otherwise the result is false and nothing changes.
bool rebuild_artifact_names(const std::vector<std::string>& random_names, bool cut_names_that_do_not_fit);
// 0; 24 with more artifacts than the game has; 1 on a name-count mismatch;
// -1 on a refused design.
int savefile_transfer_artifacts();
// 0 or -1. Reading empties the inventory first and rebuilds the counts and weight.
int savefile_transfer_inventory();
// 0, or -1 when reading a truncated block.
int savefile_transfer_messages();

constexpr int SAVEFILE_INSCRIPTION_SIZE = 128;
constexpr int SAVEFILE_ARTIFACT_NAME_SIZE = 64;
constexpr int SAVEFILE_MESSAGE_SIZE = 1024;
constexpr int SAVEFILE_COMPRESSED_MESSAGES = 40;
// Rows of object_feeling_names: feelings above this read as none.
constexpr int SAVEFILE_MAX_FEELING = 16;

// Conversions of records from older files; each changes only what its
// version asks for.
// Types renumbered before 0.9.9.8.
void convert_old_tval(object_entry* o, const savefile_version& v);
// Scroll sub-types renumbered before 0.9.9.9.
void convert_old_scroll(object_entry* o, const savefile_version& v);
// The old bow type 19 of files before 0.9.9.21: true when converted or not a
// bow (or the file is newer), false for an unknown sub-type.
bool convert_old_bow(uint8_t* tval, uint8_t sval, const savefile_version& v);
// Amulets and rings renumbered from 0.9.9.19 up to 0.9.9.22: true when the
// kind must be looked up again.
bool convert_old_jewellery(object_entry* o, const savefile_version& v);
// Before 0.9.9.11 an artifact object takes its artifact's stats.
void convert_old_artifact_stats(object_entry* o, const savefile_version& v);
// A plain rod stack's pval1 is its kind's recharge time per item.
void convert_rod_recharge(object_entry* o);
// Before 0.9.9.4 the value comes from the kind and the ego.
void convert_old_value(object_entry* o, const savefile_version& v);
