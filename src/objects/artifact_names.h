#pragma once
// Names of random artifacts invented from the letter statistics of
// "names.txt": which letter follows each pair of letters.

#include <cstdint>

// 0..25 are 'a'..'z', 26 the word boundary.
constexpr int NAME_SYMBOLS = 27;
constexpr int NAME_BOUNDARY = 26;
extern int32_t name_trigram_counts[NAME_SYMBOLS][NAME_SYMBOLS][NAME_SYMBOLS];
extern int32_t name_pair_totals[NAME_SYMBOLS][NAME_SYMBOLS];
// Set when no name can be invented this game (the lists name every artifact).
extern bool artifact_names_missing;

// Learns the statistics from "names.txt" of the file directory; sets
// artifact_names_missing when the file cannot be read or can teach no name.
void learn_artifact_names();
// The same from a text already read (at most NAMES_TEXT_LIMIT bytes count).
void learn_artifact_names_from(const char* text, long length);
constexpr long NAMES_TEXT_LIMIT = 1 << 20;

// A name of 5..9 letters with a vowel, its first letter a capital; valid
// until the next call. "" when ARTIFACT_NAME_RESTARTS fresh starts found none.
const char* invent_artifact_name();
constexpr int ARTIFACT_NAME_RESTARTS = 1000;
// The restarts the last invent_artifact_name took (for tests).
extern int32_t artifact_name_restarts;
// The longest name a savefile keeps.
constexpr int ARTIFACT_NAME_LENGTH = 63;
