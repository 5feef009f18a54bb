/*
 * Turns each directional effect into a single launcher call, with what sets the effects apart held
 * in a constant table instead of in code. A wrapper names a table row and a power; fire() checks
 * the direction, stores the row's race filter in the player record if it has one, and calls
 * through the replaceable pointer. The filter must be in the record before the launcher runs,
 * since it is not among the arguments. The launcher's answer goes back to the caller unchanged,
 * except where two shots are combined.
 */
#include "magic/directional_spells.h"

#include <array>
#include <cstdint>

#include "core/numeric.h"
#include "state/monster_data.h"
#include "magic/launchers.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "state/player_record.h"

bool (*directional_launcher)(int kind, int direction, int damage, int range,
                             uint32_t extra_flags) = player_bolt_or_beam_by_flag;

namespace {

constexpr int RANGE = 20;
constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");
constexpr uint32_t DEMON_OR_UNDEAD =
    monster_flag(monster_kind_flag_names, "DEMON") | monster_flag(monster_kind_flag_names, "UNDEAD");

constexpr uint32_t HIDDEN = projection_flags.hidden;
constexpr uint32_t STOP = projection_flags.stop_at_creature;
constexpr uint32_t MONSTERS = projection_flags.affect_monsters;

// Kind, extra flags and race filter (0: none) of each shot.
struct directional_spell {
    int kind;
    uint32_t flags;
    uint32_t filter;
};
// These values index directional_spells, so a new effect needs its enumerator and its row at the
// same position, before D_COUNT, which sizes the array.
enum directional_id : uint8_t {
    D_LIGHT, D_DRAIN, D_HEAL, D_HASTE, D_SLOW, D_SLEEP, D_CONFUSE, D_POLY, D_CLONE, D_SCARE, D_CURSE,
    D_TELEPORT, D_TELEPORT_TO, D_SMITE, D_HOLY_DISPEL, D_HOLY_SCARE, D_DISPEL, D_COUNT
};
constexpr std::array<directional_spell, D_COUNT> directional_spells = {{
    {projection_kind.weak_light, projection_flags.beam | projection_flags.affect_grids, 0},
    {projection_kind.death, HIDDEN, 0},
    {projection_kind.heal, HIDDEN | STOP, 0},
    {projection_kind.haste, HIDDEN | STOP, 0},
    {projection_kind.slow, HIDDEN | STOP, 0},
    {projection_kind.sleep, HIDDEN | STOP, 0},
    {projection_kind.confuse, HIDDEN | STOP, 0},
    {projection_kind.polymorph, HIDDEN | STOP, 0},
    {projection_kind.clone, HIDDEN | STOP, 0},
    {projection_kind.scare, HIDDEN | STOP, 0},
    {projection_kind.curse, HIDDEN | projection_flags.no_path_drawing | STOP, 0},
    {projection_kind.teleport_away, HIDDEN | STOP | MONSTERS, 0},
    {projection_kind.teleport_to_player, HIDDEN | STOP | MONSTERS, 0},
    {projection_kind.smite, STOP, EVIL},
    {projection_kind.dispel, STOP | MONSTERS, DEMON_OR_UNDEAD},
    {projection_kind.scare, STOP | MONSTERS, EVIL},
    {projection_kind.dispel, STOP | MONSTERS, 0},
}};
// Pins the values of four rows at compile time, so that a shifted row or a changed flag that
// touches them stops the build. Light, for example, must combine beam and affect_grids to 0x801.
static_assert(directional_spells[D_DRAIN].kind == 56 && directional_spells[D_CURSE].flags == 0x340000 &&
              directional_spells[D_TELEPORT].flags == 0x242000 && directional_spells[D_LIGHT].flags == 0x801);

bool fire(directional_id id, int direction, int power) {
    // Direction 0 or 10 ends here, before the filter is written, so a refused shot leaves the
    // player record untouched.
    if (direction < 1 || direction > 9) return false;
    const directional_spell& s = directional_spells[id];
    // Written only for a row with a filter; a row with 0 leaves the field as it stands.
    if (s.filter) player->projection_race_filter = s.filter;
    return directional_launcher(s.kind, direction, power, RANGE, s.flags);
}

}  // namespace

// The dice are rolled before fire() looks at the direction, so even a refused call draws random
// numbers.
bool light_line(int direction) { return fire(D_LIGHT, direction, roll_dice(4, 5)); }
bool drain_life_bolt(int direction, int damage) { return fire(D_DRAIN, direction, damage); }
bool heal_monster_bolt(int direction, int amount) { return fire(D_HEAL, direction, amount); }
bool haste_monster_bolt(int direction) { return fire(D_HASTE, direction, 30); }
bool slow_monster_bolt(int direction, int power) { return fire(D_SLOW, direction, power); }
bool sleep_monster_bolt(int direction, int power) { return fire(D_SLEEP, direction, power); }
bool confuse_monster_bolt(int direction, int power) { return fire(D_CONFUSE, direction, power); }
bool poly_monster_bolt(int direction, int power) { return fire(D_POLY, direction, power); }
bool clone_monster_bolt(int direction) { return fire(D_CLONE, direction, 0); }
bool scare_monster_bolt(int direction, int power) { return fire(D_SCARE, direction, power); }
bool curse_monster_bolt(int direction, int damage) { return fire(D_CURSE, direction, damage); }
bool teleport_monster_bolt(int direction) { return fire(D_TELEPORT, direction, 100); }
bool teleport_monster_to_player_bolt(int direction) { return fire(D_TELEPORT_TO, direction, 0); }
bool smite_evil_bolt(int direction, int damage) { return fire(D_SMITE, direction, damage); }
// Both results are stored before they are joined: with the calls written inside the ||, a dispel
// that was noticed would skip the scare.
bool holy_word_bolt(int direction, int power) {
    const bool dispelled = fire(D_HOLY_DISPEL, direction, power);
    const bool scared = fire(D_HOLY_SCARE, direction, power);
    return dispelled || scared;
}
bool dispel_monster_bolt(int direction, int damage) { return fire(D_DISPEL, direction, damage); }
