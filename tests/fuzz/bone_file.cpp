// A bone file "bone.001" in the private bone directory, fitted to a fresh
// copy of the shipped ghost race 24: a fitting gives a name of 1..16
// printable characters and keeps every field within its width; a refusal
// keeps no file number and leaves the race as it was.
#include <cstring>  // strnlen
#include <string>

#include "core/lib_paths.h"
#include "data/limits.h"
#include "data/monster_data.h"
#include "fuzz_support.h"
#include "monsters/ghost_bones.h"
#include "monsters/monster_list.h"
#include "state/player_record.h"
#include "world/generate.h"

namespace {

constexpr int GHOST_RACE = 24;
constexpr uint32_t MALE = monster_flag(monster_gen_flag_names, "MALE");
constexpr uint32_t FEMALE = monster_flag(monster_gen_flag_names, "FEMALE");
constexpr uint32_t PLAYER_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_game_start();
    fuzz_input_start();
    static monster_kind shipped{};
    static bool kept = false;
    if (!kept) {
        // The count is checked before the list is indexed; without this race and its flag the
        // later checks would mean nothing.
        if (size_limits.monster_races <= GHOST_RACE ||
            !(monster_kind_list[GHOST_RACE].behaviour_flags & PLAYER_GHOST))
            fuzz_fail("race 24 is no ghost race");
        // The race is copied before any fitting, since a fitting changes the list entry in place.
        // Each input starts from this copy, and a refusal is measured against it.
        shipped = monster_kind_list[GHOST_RACE];
        kept = true;
    }
    fuzz_write_file(std::string(lib_dir_bone) + "/bone.001", data, size);
    monster_kind_list[GHOST_RACE] = shipped;
    clear_ghost_fittings();
    player->dungeon_level = 80;
    // This matches the 001 in the file name. A fitting has to leave it at 1 and a refusal has to
    // set it to 0.
    ghost_bone_number = 1;
    ghost_name[0] = '\0';
    dungeon_monster m{};
    m.race = GHOST_RACE;
    const bool fitted = read_ghost_bones(GHOST_RACE, &m, true);
    const monster_kind& r = monster_kind_list[GHOST_RACE];
    if (fitted) {
        // The search is bounded by the buffer, so a name without a terminator gives the full size
        // and is caught by the last test below.
        const size_t n = strnlen(ghost_name, sizeof ghost_name);
        if (n == 0 || n > 16 || n == sizeof ghost_name) fuzz_fail("a ghost name outside 1..16 characters");
        for (size_t i = 0; i < n; i++) {
            // Without the cast a byte above 127 could be negative and count as a control
            // character.
            const uint8_t c = static_cast<uint8_t>(ghost_name[i]);
            if (c < 32 || c == 127) fuzz_fail("a control character in the ghost name");
        }
        if (ghost_bone_number != 1) fuzz_fail("the fitted ghost's file number is not its own");
        if (!(r.gen_flags & (MALE | FEMALE))) fuzz_fail("a fitted ghost without a sex");
        if (r.spell_chance > 100) fuzz_fail("a spell chance above 100");
        if (r.hit_points < 1) fuzz_fail("hit points outside 1..32767");
    } else {
        if (ghost_bone_number != 0) fuzz_fail("a refused file kept its number");
        // Four fields stand for the whole race here; the rest are not compared.
        if (r.gen_flags != shipped.gen_flags || r.hit_points != shipped.hit_points ||
            r.spell_chance != shipped.spell_chance || r.spell_power != shipped.spell_power)
            fuzz_fail("a refused file changed the race");
    }
    ghost_bone_number = 0;
    return 0;
}
