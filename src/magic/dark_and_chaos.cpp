/*
 * Chains area strikes, monster changes and player penalties into three compound effects.
 * empower_monsters walks the monster list once and sends each monster down one of three paths:
 * spared, strengthened through empower, or struck. It and staff_backfire stop as soon as their
 * strike has killed the player. hounds_of_chaos carries a strength from round to round and leaves
 * a raised cast level behind, so repeated casts build on one another.
 */
#include "magic/dark_and_chaos.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "ui/messages.h"
#include "core/random.h"
#include "state/monster_data.h"
#include "state/play_state.h"
#include "magic/destruction.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/placement.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "state/player_record.h"
#include "player/timed_states.h"
#include "state/grids.h"
#include "world/level_mapping.h"

namespace {

constexpr size_t RESIST_DARK = 7;
constexpr int NAME_SIZE = 80;

constexpr uint32_t BREATHES_LIGHT = monster_flag(monster_innate_spell_names, "BRTH_LITE");
constexpr uint32_t BREATHES_DARK = monster_flag(monster_innate_spell_names, "BRTH_DARK");
constexpr uint32_t MORGUL_MAGIC = monster_flag(monster_behaviour_flag_names, "MORGUL_MAGIC");
constexpr uint32_t ORC_OR_UNDEAD =
    monster_flag(monster_kind_flag_names, "ORC") | monster_flag(monster_kind_flag_names, "UNDEAD");

constexpr int MONSTER_HASTE_MAX = 200;
constexpr int DARK_STRIKE_ON_PLAYER = 200;
constexpr int DARK_STRIKE_ON_LIGHT_FOES = 225;
constexpr int DARK_STRIKE_ON_OTHERS = 150;

constexpr int BACKFIRE_PAUSE = 250;
constexpr int BACKFIRE_NOISE = 2500;

constexpr int CHAOS_HOUND_RACE = 602;
// A cast level beyond this would fill the level with beams; the setter
// allows far more.
constexpr int STORM_LEVEL_CAP = 100;
constexpr std::array<int, 8> BALL_DIRECTIONS = {1, 2, 3, 4, 6, 7, 8, 9};

int py() { return player->pos_y; }
int px() { return player->pos_x; }

// Floor lights that burn fuel go out; lights of magic (a pval flag) or
// without fuel keep burning.
void put_out_floor_lights() {
    for (int i = 1; i < object_list_size; i++) {
        object_entry& o = object_list[i];
        if (!o.k_idx || o.tval != tval.light || o.holder != 0 || o.pval1_flags != 0) continue;
        uint32_t f1 = 0, f2 = 0, f3 = 0;
        all_object_flags(o, &f1, &f2, &f3);
        // A pval1 of 0 is what puts the light out, so the flag lookup has to come before this
        // write.
        if (!(f3 & object_flags3.NO_FUEL)) o.pval1 = 0;
    }
}

// The changes apply to unseen monsters too; visibility decides only whether the messages appear.
void empower(dungeon_monster& m, const monster_kind& r) {
    const bool perceived = m.visibility != 0;
    char name[NAME_SIZE];
    format_monster_name(name, sizeof name, m, 0);
    if (perceived) message_printf("%^s becomes more powerful!", name);
    // Growth needs a monster below twice its race's hit points and above two thirds of its own
    // maximum. With a race value of 60, a maximum of 100 and 67 left, the maximum becomes 100 + 10
    // + 20 = 130; a second call finds 130 >= 120 and adds nothing.
    if (m.max_hit_points < 2 * r.hit_points && m.hit_points > m.max_hit_points * 2 / 3) {
        const int grown = m.max_hit_points + m.max_hit_points / 10 + 20;
        m.max_hit_points = static_cast<int16_t>(std::min<int>(grown, INT16_MAX));
    }
    // Healing lies outside the growth test, so a monster at 30 of 100 misses the growth but still
    // returns to 100.
    m.hit_points = m.max_hit_points;
    if (m.fear) {
        set_monster_fear(&m, 0, false);
        if (perceived) {
            char pronoun[NAME_SIZE];
            format_monster_name(pronoun, sizeof pronoun, m,
                                monster_name_mode.possessive | monster_name_mode.pronoun_seen);
            message_printf("%^s recovers %s courage.", name, pronoun);
        }
    }
    // The sum is formed as int and capped before the cast, so it cannot wrap the 8-bit field: 150
    // gives 200, not 250.
    m.haste = static_cast<uint8_t>(std::min(m.haste + 100, MONSTER_HASTE_MAX));
}

}  // namespace

void empower_monsters() {
    forget_entire_level(true);
    if (!player->resist_flags[RESIST_DARK]) {
        strike_grid_area(0, 0, py(), px(), DARK_STRIKE_ON_PLAYER, projection_kind.darkness);
        if (player->dead) return;
    }
    put_out_floor_lights();

    // A strike may kill a monster and free its slot; later slots keep their monsters.
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        if (!m) continue;
        const monster_kind& r = monster_kind_list[m->race];
        const bool dark = r.innate_spells & BREATHES_DARK;
        // Spared monsters leave here, before the two lines that wake the others, so they sleep on.
        // A race that breathes darkness is not spared by its orc, undead or morgul-magic flag.
        if (!dark && ((r.behaviour_flags & MORGUL_MAGIC) || (r.kind_flags & ORC_OR_UNDEAD))) continue;
        m->sleep = 0;
        m->status |= monster_status.aware;
        const bool foe_of_darkness = (r.innate_spells & BREATHES_LIGHT) || r.default_char == 'A';
        // A darkness breather that also breathes light or is shown as 'A' is struck for 225
        // instead of being empowered.
        if (dark && !foe_of_darkness) {
            empower(*m, r);
        } else {
            strike_grid_area(-1, 0, m->y, m->x, foe_of_darkness ? DARK_STRIKE_ON_LIGHT_FOES : DARK_STRIKE_ON_OTHERS,
                             projection_kind.darkness);
        }
    }
}

void staff_backfire(bool turns_on_user, int power) {
    // Power 50 gives 100 to 200, whichever way the staff turns.
    const int damage = 2 * power + random_below(101);
    if (!turns_on_user) {
        player_ball_sized(projection_kind.black_orb, 0, damage, 5);
        pending_noise += BACKFIRE_NOISE;
        return;
    }
    message_format_typed(msg_drop, BACKFIRE_PAUSE, "%s",
                         "The staff turns on you! You stare death in the face!");
    strike_grid_area(0, 5, py(), px(), damage, projection_kind.black_orb);
    if (player->dead) return;
    // The wounds and the mana loss come after the death test, so they fall on a survivor alone.
    // The cut is added to any existing one, and mana is halved rounding down: 31 becomes 15.
    change_cuts(player->counter_cut + 1000);
    player->mana_fraction = 0;
    player->mana_now = static_cast<int16_t>(player->mana_now / 2);
    player->pending_redraw |= pending_redraw.mana;
    wake_and_anger_monsters(-1, true, "You hear monsters screaming balefully!");
}

void hounds_of_chaos(int power) {
    const int level = player->chaos_cast_level;
    // The clamped level sizes the storm, while the unclamped one is kept for the update at the
    // end.
    const int l = std::clamp(level, 0, STORM_LEVEL_CAP);
    int a = power;
    player_ragged_blast(projection_kind.chaos, 0, a, l + 3);
    do {
        if (player->dead) break;
        // Out of 20 rolls, 12 give beams, 5 give balls, and one each a quiet blast, a quake and a
        // chance of hounds.
        const int d = random_below(20);
        if (d <= 11) {
            // The strength is replaced, not just read, so later rounds inherit it. Power 300 at
            // level 10 runs 90, 48, 39, 37 and then stays at 37: it settles near 3.75 times the
            // level instead of fading to nothing.
            a = a / 5 + 3 * l;
            const int kind = random_below(3) == 1 ? projection_kind.time : projection_kind.stone_to_mud;
            scatter_beams(py(), px(), kind, 2 * l + 8, a);
        } else if (d <= 16) {
            a = a / 5 + 3 * l;
            const int kind = random_below(2) == 1 ? projection_kind.time : projection_kind.nexus;
            for (const int direction : BALL_DIRECTIONS) player_ball(kind, direction, a, 2);
        } else if (d == 17) {
            player_ragged_blast(projection_kind.stone_to_mud_quiet, 0, a / 5, l + 2);
        } else if (d == 18) {
            wreck_area(py(), px(), a);
        } else if (random_below(3) == 0) {
            // The hounds end the storm, whether or not any found room.
            summon_kind_race = CHAOS_HOUND_RACE;
            const int came = summon_monsters(py(), px(), false, 100, summon_kind.one_race, 1);
            if (came > 0 && (cave_info[py()][px()] & cave_flags.seen)) message_show("The hounds of Chaos appear!");
            break;
        }
    } while (random_below(3) == 0);
    // This is reached however the loop ended. Another round follows with chance 1 in 3, so most
    // storms are short, yet each cast raises the level by one and adds two turns.
    set_chaos_cast_level(level + 1, player->chaos_cast_turns + 2);
}
