#include "state/player_record.h"

#include "state/char_tables.h"
#include "state/races.h"
#include "state/skills.h"

static_assert(SKILL_SLOT_COUNT == SKILL_TABLE_ROWS, "one skill state per skill table row");
static_assert(SPELL_STATE_SLOTS == REALM_SPELL_SLOTS, "one spell state per realm spell slot");

// Statically allocated so that `player` is valid before anything else runs.
static player_record the_player_record;
player_record* const player = &the_player_record;

// Row 0 of each table matches the all-zero record.
const race_record* player_race_record = race_table.data();
const sex_record* player_sex_record = sex_table.data();
const magic_realm_table* player_realm_record = realm_table.data();

bool bind_player_table_rows()
{
    if (player->race >= RACE_COUNT || player->sex >= SEX_COUNT || player->realm >= REALM_COUNT) return false;
    player_race_record = &race_table[player->race];
    player_sex_record = &sex_table[player->sex];
    player_realm_record = &realm_table[player->realm];
    return true;
}
