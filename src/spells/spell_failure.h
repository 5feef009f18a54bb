#pragma once
// A failed cast: the realm's failure text and its backfire, wild magic for
// the Wizard and the backlash for the Necromancer.

// The failure of the spell index, whose failure chance was chance percent,
// cast from the realm's book of that sub-type.
void spell_failed(int index, int chance, int book_sub_type);

// The severity roll of the spell index: 0..(100 n + 1000) / (count + 10) - 1;
// the severity is one more.
int backfire_roll(int index);
// The roll that failed casts use; backfire_roll unless a test fixes it.
extern int (*backfire_roll_source)(int index);
// The wild magic of a spell index with the severity roll given.
void wild_magic(int index, int roll);
// The necromantic backlash with the severity roll given; the Necronomicon
// adds its harm to the mind.
void necromantic_backlash(int roll, bool necronomicon);
