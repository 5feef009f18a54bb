/*
 * Builds the projections that alter doors, traps and rock or fetch objects. Directional calls go
 * through shoot, which checks the keypad direction before firing from the player; the around calls
 * share around_player, and disarm_in_direction aims cast_projection at a single grid itself. The
 * projection's result comes back unchanged, and a refused direction gives false.
 */
#include "magic/feature_projections.h"

#include <cstddef>
#include <cstdint>

#include "magic/launchers.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "state/player_record.h"
#include "state/grids.h"

namespace {

constexpr int RANGE = 20;
constexpr uint32_t AROUND_FLAGS = projection_flags.explode | projection_flags.affect_grids | projection_flags.hidden;

bool keypad_direction(int direction) { return direction >= 1 && direction <= 9; }

bool shoot(int kind, int direction, int power, uint32_t flags) {
    if (!keypad_direction(direction)) return false;
    return player_bolt_or_beam_by_flag(kind, direction, power, RANGE, flags);
}

// Source -1 is the player, and start and target are the same grid, so the explosion of radius 1 is
// centred on the player.
bool around_player(int kind) {
    const int y = player->pos_y, x = player->pos_x;
    return cast_projection(-1, 1, y, x, y, x, 0, kind, AROUND_FLAGS, 0, 0);
}

}  // namespace

bool project_dir_type100(int direction, int power) {
    return shoot(projection_kind.stone_to_mud, direction, power, projection_flags.beam | projection_flags.affect_grids);
}

bool project_dir_type101(int direction) {
    return shoot(projection_kind.affect_doors, direction, 0,
                 projection_flags.beam | projection_flags.affect_grids | projection_flags.hidden);
}

bool project_dir_type102(int direction) {
    return shoot(projection_kind.destroy_doors, direction, 0, projection_flags.beam | projection_flags.affect_grids);
}

bool project_dir_type107(int direction) {
    return shoot(projection_kind.lock_doors, direction, 0, projection_flags.affect_grids);
}

bool nab_objects_bolt(int direction, int strength) {
    return shoot(projection_kind.fetch_objects, direction, strength,
                 projection_flags.beam | projection_flags.affect_grids | projection_flags.affect_objects |
                     projection_flags.stop_at_creature);
}

bool disarm_in_direction(int direction) {
    if (!keypad_direction(direction)) return false;
    // The direction check must come first, since the direction is also the index into the table.
    const grid_offset step = keypad_offsets[static_cast<size_t>(direction)];
    const int y = player->pos_y + step.y, x = player->pos_x + step.x;
    // At the level's edge the neighbouring grid may lie outside; nothing is cast then.
    if (!grid_in_level(y, x)) return false;
    return cast_projection(-1, 0, y, x, y, x, 0, projection_kind.disarm_unlock,
                           projection_flags.affect_grids | projection_flags.stop_at_creature, 0, 0);
}

bool project_around_type105() { return around_player(projection_kind.make_doors); }
bool project_around_type102() { return around_player(projection_kind.destroy_doors); }
bool project_around_type101() { return around_player(projection_kind.affect_doors); }
