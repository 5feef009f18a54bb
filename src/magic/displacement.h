#pragma once
// Moving the player or a monster to another grid or level: blinks,
// teleports, knock-backs, the nexus scramble and the level shift. Every move
// goes through swap_grid_occupants; the landing grid loses its temp_mark.
// Grids outside the level are refused (nothing moves), and every search
// gives up once it has covered the level, leaving the creature in place.

// The player lands as near (y, x) as a free grid allows, widening the search
// from spread. mode 0 quiet, 1 "commands you to return", 2 "You blink
// towards"; any other mode reports that it is not recognized.
void teleport_to(int y, int x, int spread, bool allow_vaults, int mode);
// The player teleports about distance grids away.
void random_teleport_player(int distance, bool safe_landing = false, bool need_los = false);
// The reach M, the first band and the tries per round of a random teleport
// of the player from where the player stands.
void random_teleport_span(int distance, int* reach, int* band, int* tries);
// Teleport to a grid the player picks; true when the turn is used.
bool teleport_to_target(int max_distance, int spread, bool exact);
// The chaotic nexus effect; a source of (-1, -1) means none.
void nexus_scramble_player(int source_y, int source_x, int power);
// who: a monster index, or 0 or less for the player. The creature on (y, x)
// is pushed up to distance steps away from who's grid.
void thrust_away(int who, int y, int x, int distance);
// The blink of a monster's blow; true when the player moved.
bool random_blink_player(int who);
// Moves the monster about distance grids away.
void blink_monster_away(int monster, int distance, bool need_los);
// Moves whatever stands on the occupant grid to a free grid near the centre.
void move_monster_beside(int occupant_y, int occupant_x, int centre_y, int centre_x);
// The player rises or sinks one level.
void shift_player_one_level();
// Moves the player onto the grid, hurting inside a wall or door.
void phase_player_into(int y, int x);
