#pragma once
// The recall's sentences on a race's innate attacks, breaths, spells and
// summons, with how often it uses them and its mana rating.

struct monster_memory;

// Writes them through the current text sink from the (enriched) memory.
void write_recall_spells(int race, const monster_memory& lore);
