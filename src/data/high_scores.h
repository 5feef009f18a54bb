#pragma once
// The high-score file "scores.raw": 235-byte records of text fields, best
// first, at most 100. The file is outside input: damaged records are never
// shown and are dropped at the next rewrite. A new entry is written by
// rewriting the whole file under ".new" and renaming it over the old one, so
// a failure leaves the old file as it was.

#include <cstddef>
#include <cstdint>
#include <ctime>

constexpr size_t SCORE_ENTRY_BYTES = 235;
constexpr int SCORE_ENTRIES_KEPT = 100;

// Each field is one byte wider than in the record, so that a field filled to
// its width by an older writer reads back whole; the writer keeps a text
// within its width and ends it there (the realm's two characters excepted).
struct score_entry {
    char version[9];
    char points[11];
    char gold[11];
    char turns[11];
    char date[11];
    char name[17];
    char user_id[9];
    char sex[3];
    char race[4];
    char realm[3];
    char title[26];
    char victories[81];
    char depth[9];
    char max_depth[5];
    char death_cause[33];
};

// Stored record of place rank at the end of this game, -1 when none.
extern int new_score_rank;
// The end of the game, taken once when the end's save is made.
extern std::time_t game_end_time;

void score_entry_to_bytes(const score_entry& e, uint8_t out[SCORE_ENTRY_BYTES]);
// Cuts each field at its first zero byte; false for a damaged record
// (points, depth or maximum depth not a number, race outside 0..10, sex not
// "m" or "f").
bool score_entry_from_bytes(const uint8_t in[SCORE_ENTRY_BYTES], score_entry* e);

// Positions score_file_handle at record n: 0, or non-zero.
int score_seek(int n);
// Reads the record at the current position: 0, or non-zero at the end or on
// an error.
int score_read(score_entry* e);
// The good records of the open file, in order; at most max. -1 when the file
// is not open or cannot be positioned.
int score_read_all(score_entry* out, int max);
// The place 0..99 of the entry among the good records, or -1.
int score_find_slot(const score_entry& e);
// Inserts the entry into "scores.raw" of the apex directory and reopens
// score_file_handle on the new file. Sets and returns new_score_rank (-1 on
// any failure, with "Failed to update the score file!" shown).
int score_add_entry(const score_entry& e);
// Test hook: true fails that step of the rewrite (0 lock, 1 create, 2 write,
// 3 sync, 4 rename).
extern bool (*score_fault_hook)(int step);

// The entry of the character in play with the given date text and cause.
void build_score_entry(score_entry* e, const char* date, const char* cause, bool with_user_id);
// The prediction for the living character, shown around its place.
void build_living_score_entry();
// Shows places from..to (negative: all) with entry (may be null) at place;
// returns the last key.
int show_hall_of_fame(int from, int to, int place, const score_entry* entry);
// Writes the stored records to "scores.txt" of the apex directory; 0, or -1.
int export_high_scores();
// The process's user id.
int player_uid();
// Opens "scores.raw" of the apex directory into score_file_handle; -1 when
// it cannot be opened.
int open_score_file(bool writable);
void close_score_file();
