#pragma once
// The name of a monster in messages.

#include <cstddef>
#include <cstdint>

struct dungeon_monster;

// Mode bits of format_monster_name.
struct monster_name_mode_bits {
    int objective = 0x01;            // object pronoun; with possessive on a seen monster, reflexive
    int possessive = 0x02;           // possessive pronoun, or "'s" after a name
    int indefinite_unseen = 0x04;    // an unseen monster is "something"/"someone"
    int indefinite_article = 0x08;   // "a "/"an " instead of "the "
    int gendered_unseen = 0x10;      // an unseen monster gets its gendered pronoun
    int pronoun_seen = 0x20;         // a seen monster is named by its pronoun
    int hallucination = 0x40;        // hallucinating: "something weird", neuter pronouns
    int assume_seen = 0x80;          // counts as seen; no " (offscreen)"
};
inline constexpr monster_name_mode_bits monster_name_mode{};

// Writes the monster's name into buffer (always terminated, cut to size).
void format_monster_name(char* buffer, size_t size, const dungeon_monster& m, int mode);
