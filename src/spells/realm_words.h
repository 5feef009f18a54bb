#pragma once
// Words that name the magic of the character's realm.

// "spell" (Wizard and default), "prayer", "technique" or "ritual".
const char* realm_spell_noun();
