/*
 * Learns how often each letter follows each pair of letters, then invents names by walking those
 * counts. Learning clears and refills name_trigram_counts and name_pair_totals, and
 * names_can_be_invented searches the result once to set artifact_names_missing.
 * invent_artifact_name starts from a pair of boundaries, draws one letter at a time in proportion
 * to the counts, and begins again when a name fails. Learning must therefore come first; with
 * empty tables invention returns an empty string.
 */
#include "objects/artifact_names.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "core/random.h"
#include "core/lib_paths.h"

int32_t name_trigram_counts[NAME_SYMBOLS][NAME_SYMBOLS][NAME_SYMBOLS];
int32_t name_pair_totals[NAME_SYMBOLS][NAME_SYMBOLS];
bool artifact_names_missing = false;
int32_t artifact_name_restarts = 0;

namespace {

constexpr int NAME_MIN_LETTERS = 5;
constexpr int NAME_MAX_LETTERS = 9;
constexpr int NAME_BOUNDARY_TRIES = 10;

constexpr bool is_vowel(int z) { return z == 0 || z == 4 || z == 8 || z == 14 || z == 20; }

// Counts saturate: a count is never read as negative.
void count_up(int32_t* n) {
    if (*n < INT32_MAX) ++*n;
}

// Both tables move together, so a pair's total equals the sum of its 27 counts until one
// saturates; invent_artifact_name draws against that total.
void count_symbol(int a, int b, int z) {
    count_up(&name_trigram_counts[a][b][z]);
    count_up(&name_pair_totals[a][b]);
}

// Whether a walk from the start can end in a name of the right length with a
// vowel: the states are the pair, the letters so far and whether one was a
// vowel.
bool names_can_be_invented() {
    constexpr int lengths = NAME_MAX_LETTERS + 1;
    std::vector<uint8_t> seen(NAME_SYMBOLS * NAME_SYMBOLS * lengths * 2, 0);
    struct state {
        uint8_t a, b, length, vowel;
    };
    std::vector<state> todo = {{NAME_BOUNDARY, NAME_BOUNDARY, 0, 0}};
    auto key = [](const state& s) {
        // Packs the state in mixed radix: two boundaries, length 0 and no vowel give (26 * 27 +
        // 26) * 10 * 2 = 14560, inside the 14580 marks.
        return ((s.a * NAME_SYMBOLS + s.b) * lengths + s.length) * 2 + s.vowel;
    };
    seen[key(todo[0])] = 1;
    while (!todo.empty()) {
        const state s = todo.back();
        todo.pop_back();
        for (int z = 0; z < NAME_SYMBOLS; z++) {
            if (name_trigram_counts[s.a][s.b][z] <= 0) continue;
            if (z == NAME_BOUNDARY) {
                if (s.length >= NAME_MIN_LETTERS && s.vowel) return true;
                // A boundary that comes too early leaves the pair unchanged in
                // invent_artifact_name too, so it leads to no new state.
                continue;
            }
            if (s.length >= NAME_MAX_LETTERS) continue;
            const state next{s.b, static_cast<uint8_t>(z), static_cast<uint8_t>(s.length + 1),
                             static_cast<uint8_t>(s.vowel || is_vowel(z))};
            uint8_t& mark = seen[key(next)];
            if (mark) continue;
            mark = 1;
            todo.push_back(next);
        }
    }
    return false;
}

}  // namespace

void learn_artifact_names_from(const char* text, long length) {
    std::memset(name_trigram_counts, 0, sizeof name_trigram_counts);
    std::memset(name_pair_totals, 0, sizeof name_pair_totals);
    if (length > NAMES_TEXT_LIMIT) length = NAMES_TEXT_LIMIT;
    int a = NAME_BOUNDARY, b = NAME_BOUNDARY;
    bool in_word = false;
    // The extra step at i == length closes a word that runs to the end of the text.
    for (long i = 0; i <= length; i++) {
        // Anything but an ASCII letter separates words; so does the end.
        const unsigned char c = i < length ? static_cast<unsigned char>(text[i]) : 0;
        int z = -1;
        if (c >= 'a' && c <= 'z') z = c - 'a';
        if (c >= 'A' && c <= 'Z') z = c - 'A';
        if (z >= 0) {
            count_symbol(a, b, z);
            a = b;
            b = z;
            in_word = true;
        } else if (in_word) {
            // After "cat" the counts hold c after two boundaries, a after boundary-c, t after c-a
            // and the boundary after a-t; in_word keeps runs of separators from counting as empty
            // words.
            count_symbol(a, b, NAME_BOUNDARY);
            a = b = NAME_BOUNDARY;
            in_word = false;
        }
    }
    artifact_names_missing = !names_can_be_invented();
}

void learn_artifact_names() {
    std::vector<char> text;
    char path[1024];
    FILE* stream = nullptr;
    if (lib_dir_file && join_path(path, sizeof path, lib_dir_file, "names.txt") == 0) {
        stream = file_open_stream(path, "rb");
    }
    if (!stream) {
        learn_artifact_names_from("", 0);
        artifact_names_missing = true;
        return;
    }
    // Only the first NAMES_TEXT_LIMIT bytes teach.
    text.resize(static_cast<size_t>(NAMES_TEXT_LIMIT));
    const size_t got = std::fread(text.data(), 1, text.size(), stream);
    file_close_stream(stream);
    learn_artifact_names_from(text.data(), static_cast<long>(got));
}

const char* invent_artifact_name() {
    static char name[NAME_MAX_LETTERS + 1];
    artifact_name_restarts = 0;
    for (int start = 0; start <= ARTIFACT_NAME_RESTARTS; start++) {
        artifact_name_restarts = start;
        int a = NAME_BOUNDARY, b = NAME_BOUNDARY;
        int length = 0, boundaries = 0;
        bool vowel = false;
        for (;;) {
            const int32_t total = name_pair_totals[a][b];
            if (total <= 0) break;
            // With counts 2 for a and 3 for c, draws 0 and 1 pick a and draws 2..4 pick c.
            const int32_t draw = random_below(total);
            int z = 0;
            int64_t sum = 0;
            for (; z < NAME_SYMBOLS; z++) {
                sum += name_trigram_counts[a][b][z];
                if (sum > draw) break;
            }
            if (z >= NAME_SYMBOLS) break;
            if (z == NAME_BOUNDARY) {
                if (length >= NAME_MIN_LETTERS && vowel) {
                    name[length] = '\0';
                    name[0] = static_cast<char>(name[0] - 'a' + 'A');
                    return name;
                }
                // A refused boundary is drawn again from the same pair; the tenth refusal abandons
                // this start.
                if (++boundaries >= NAME_BOUNDARY_TRIES) break;
                continue;
            }
            // A tenth letter would not fit the limit or the buffer, so the walk starts over.
            if (length >= NAME_MAX_LETTERS) break;
            name[length++] = static_cast<char>('a' + z);
            vowel = vowel || is_vowel(z);
            a = b;
            b = z;
        }
    }
    name[0] = '\0';
    return name;
}
