/*
 * Picks the noun for the player's magic from the realm number, with "spell" for a realm without a
 * case.
 */
#include "spells/realm_words.h"

#include "state/player_record.h"

const char* realm_spell_noun() {
    switch (player->realm) {
    case 2: return "prayer";
    case 3: return "technique";
    case 4: return "ritual";
    default: return "spell";
    }
}
