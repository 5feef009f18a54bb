/*
 * Compares redundant copies of the game state with one another and reports the first disagreement
 * as a short phrase. The counters are recounted from the lists and slots on each call; a
 * whole-level check goes on to terrain and traps, the player, the monsters and the object chains.
 * That order matters, because later checks index arrays with values that earlier ones have
 * bounded. One failure object is passed through them all, and each check stops at its first fault.
 * enforce_game_invariants turns a failed check into a message and an exit.
 */
#include "game/invariants.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/format.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "state/play_state.h"
#include "state/monster_list.h"
#include "state/object_record.h"
#include "platform/machine.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "state/level_storage.h"
#include "state/trap_list.h"

bool invariant_checks_border = true;

namespace {

// Slots 0 to 23 count towards pack_count, slots from 24 up towards worn_count.
constexpr int PACK_SLOT_COUNT_ON_LOAD = 24;  // pack slots and the overflow slot

// The call returns false, so a check can report and stop in one statement. The first phrase is
// kept: once failed is set, later calls leave the buffer alone. The buffer belongs to the caller
// and must outlive this object.
struct failure {
    char* what;
    size_t size;
    bool failed = false;
    template <typename... A>
    bool operator()(const char* fmt, const A&... a) {
        if (!failed) format_bounded(what, size, fmt, a...);
        failed = true;
        return false;
    }
};

// Pointers to members let one loop apply the same range test, 0 to TIMED_COUNTER_LIMIT, to these
// fields. A new timed counter goes unchecked until it is added here.
constexpr int16_t player_record::*timed_counters[] = {
    &player_record::counter_divine_anger, &player_record::counter_haste, &player_record::counter_slow,
    &player_record::counter_blind, &player_record::counter_paralyzed, &player_record::counter_confused,
    &player_record::counter_afraid, &player_record::counter_hallucinating, &player_record::counter_poisoned,
    &player_record::counter_diseased, &player_record::counter_cut, &player_record::counter_stun,
    &player_record::counter_evil_protection, &player_record::counter_bold, &player_record::counter_hero,
    &player_record::counter_berserk, &player_record::counter_necro_rage, &player_record::counter_shield,
    &player_record::counter_steelskin, &player_record::counter_blessed, &player_record::counter_holy_aura,
    &player_record::counter_invisible, &player_record::counter_infravision, &player_record::counter_eye_sensitive,
    &player_record::counter_evil_awareness, &player_record::counter_telepathy, &player_record::counter_robust,
    &player_record::counter_clear_mind, &player_record::counter_vitality, &player_record::counter_mania,
    &player_record::counter_res_damage, &player_record::counter_self_knowledge, &player_record::counter_anti_summon,
    &player_record::counter_res_acid, &player_record::counter_res_elec, &player_record::counter_res_fire,
    &player_record::counter_res_cold, &player_record::counter_res_pois, &player_record::counter_res_ethereal,
    &player_record::counter_charged_air, &player_record::counter_decorporeal, &player_record::counter_troll_form,
    &player_record::counter_dragon_form, &player_record::counter_blinking, &player_record::counter_foe_jitter,
    &player_record::counter_evasion, &player_record::counter_frost_aura, &player_record::counter_fire_aura,
    &player_record::counter_protection, &player_record::counter_mind_strength, &player_record::counter_nexus_field,
    &player_record::counter_acid_brand, &player_record::counter_elec_brand, &player_record::counter_fire_brand,
    &player_record::counter_cold_brand, &player_record::counter_pois_brand, &player_record::counter_weather_lock,
};

bool live_object(const object_entry& o) { return o.k_idx != 0; }

bool check_counters(failure& fail) {
    int monsters = 0;
    // Slot 0 is skipped because index 0 means none in the grids and chains.
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster& m = monster_list[i];
        if (!m.race) continue;
        monsters++;
        // check_monsters later uses the race as an index into its population table, so the range
        // is established here first.
        if (m.race < 0 || m.race >= size_limits.monster_races) return fail("monster %d has race %d", i, m.race);
        if (m.energy > 250) return fail("monster %d has energy %d", i, m.energy);
    }
    if (monsters != monster_count) return fail("monster_count %d with %d live monsters", monster_count, monsters);
    int objects = 0;
    for (int i = 1; i < object_list_size; i++) objects += live_object(object_list[i]);
    if (objects != object_count) return fail("object_count %d with %d live objects", object_count, objects);

    int pack = 0, worn = 0;
    int32_t weight = 0;
    for (int s = 0; s < INVENTORY_SIZE; s++) {
        const object_entry& o = inventory[static_cast<size_t>(s)];
        if (!live_object(o)) continue;
        (s < PACK_SLOT_COUNT_ON_LOAD ? pack : worn)++;
        // Counts are per slot but weight is per item: a pack stack of 5 objects of weight 10 adds
        // 1 to pack and 50 to weight.
        weight += static_cast<int32_t>(o.weight) * o.quantity;
        // Carried objects live in the slots themselves; a leftover link or holder would tie them
        // to a pile, monster or trap as well.
        if (o.next_in_pile || o.holder) return fail("pack slot %d is in a chain", s);
    }
    if (pack != player->pack_count) return fail("pack_count %d with %d pack objects", player->pack_count, pack);
    if (worn != player->worn_count) return fail("worn_count %d with %d worn objects", player->worn_count, worn);
    // The recorded weight is expected to stop at the 16-bit maximum, so a sum of 40000 is compared
    // as 32767.
    if (weight > 32767) weight = 32767;
    if (weight != player->carried_weight)
        return fail("carried_weight %d with %d in the slots", player->carried_weight, weight);

    // While an update is pending the maxima may be out of date, so the current values are compared
    // with them only when nothing is waiting.
    if (!player->pending_update) {
        if (player->hp_now > player->hp_max) return fail("hit points %d above %d", player->hp_now, player->hp_max);
        if (player->mana_now > player->mana_max) return fail("mana %d above %d", player->mana_now, player->mana_max);
    }
    for (auto counter : timed_counters) {
        const int v = player->*counter;
        if (v < 0 || v > TIMED_COUNTER_LIMIT) {
            const size_t index = static_cast<size_t>(&counter - &timed_counters[0]);
            return fail("timed counter %d is %d", static_cast<int>(index), v);
        }
    }
    return true;
}

bool check_level(failure& fail) {
    const int h = level_height, w = level_width;
    if (h < 1 || w < 1 || h > LEVEL_MAX_ROWS || w > LEVEL_MAX_COLUMNS) return fail("level size %d x %d", h, w);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const int f = cave_feat[y][x];
            // The feature number must be in range and named before its flags are read for the
            // border test.
            if (f >= size_limits.features || !feature_list[f].name) return fail("grid %d,%d has feature %d", y, x, f);
            const bool edge = y == 0 || x == 0 || y == h - 1 || x == w - 1;
            if (edge && invariant_checks_border && !(feature_list[f].flags & TF_PERMANENT)) return fail("border grid %d,%d is not permanent", y, x);
        }
    }
    for (int t = 1; t < trap_list_size; t++) {
        const trap_record& r = trap_list[t];
        if (!r.kind) continue;
        // The position is checked before it indexes cave_info. The mark is tested in one
        // direction, from the trap record to its grid.
        if (!grid_in_level(r.y, r.x)) return fail("trap %d lies outside the level", t);
        if (!(cave_info[r.y][r.x] & cave_flags.has_trap)) return fail("trap %d's grid has no trap mark", t);
    }
    return true;
}

bool check_player(failure& fail) {
    const int y = player->pos_y, x = player->pos_x;
    if (!grid_in_level(y, x)) return fail("the player at %d,%d is outside the level", y, x);
    if (!(grid_feature_flags(y, x) & TF_PASSABLE) && player->counter_decorporeal <= 0)
        return fail("the player stands in an impassable grid %d,%d", y, x);
    if (cave_monster_index[y][x] != -1) return fail("the player's grid holds monster index %d", cave_monster_index[y][x]);
    return true;
}

// Tests the link between list and grid in both directions: the list pass finds monsters whose grid
// disagrees, the grid pass finds positive marks that point at a dead, moved or nonexistent
// monster. The live counts gathered in the first pass are then compared with the stored
// populations.
bool check_monsters(failure& fail) {
    std::vector<int> population(static_cast<size_t>(size_limits.monster_races), 0);
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster& m = monster_list[i];
        if (!m.race) continue;
        if (!grid_in_level(m.y, m.x)) return fail("monster %d lies outside the level", i);
        if (cave_monster_index[m.y][m.x] != i)
            return fail("monster %d's grid %d,%d names %d", i, m.y, m.x, cave_monster_index[m.y][m.x]);
        population[static_cast<size_t>(m.race)]++;
    }
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const int i = cave_monster_index[y][x];
            if (i == -1 && (y != player->pos_y || x != player->pos_x)) return fail("grid %d,%d marks a second player", y, x);
            if (i > 0 && (i >= monster_list_size || !monster_list[i].race || monster_list[i].y != y || monster_list[i].x != x))
                return fail("grid %d,%d names monster %d, which is elsewhere", y, x, i);
        }
    }
    // Races with nothing alive are compared too, so a population left at 1 after the last death
    // fails against 0.
    for (int r = 0; r < size_limits.monster_races; r++) {
        if (monster_kind_list[r].population != population[static_cast<size_t>(r)])
            return fail("race %d has population %d with %d live", r, monster_kind_list[r].population,
                        population[static_cast<size_t>(r)]);
    }
    return true;
}

// Walks one chain, marking every object; holder_ok says whether an object
// belongs to the chain's holder.
template <typename Holder>
bool walk_chain(failure& fail, std::vector<uint8_t>& seen, int first, const char* chain, int which, Holder holder_ok) {
    int steps = 0;
    for (int o = first; o; o = object_list[o].next_in_pile) {
        if (o < 0 || o >= object_list_size || !live_object(object_list[o]))
            return fail("the %s chain of %d reaches slot %d, no live object", chain, which, o);
        // The marks are shared by the chains of one check_objects run, so a set mark means either
        // a loop or an object that two chains both claim. Stopping here keeps a loop from running
        // on.
        if (seen[static_cast<size_t>(o)]) {
            return steps < object_list_size ? fail("object %d is reached twice (%s chain of %d)", o, chain, which)
                                            : fail("the %s chain of %d has a cycle", chain, which);
        }
        seen[static_cast<size_t>(o)] = 1;
        if (!holder_ok(object_list[o])) return fail("object %d in the %s chain of %d names another holder", o, chain, which);
        if (++steps > object_list_size) return fail("the %s chain of %d has a cycle", chain, which);
    }
    return true;
}

// Walks the floor piles, then the objects held by monsters and by traps, with one shared set of
// marks. The holder field tells the three apart: 0 on the floor, the monster's slot as a positive
// number, the trap's slot negated. Holder 5 is monster 5 and holder -5 is trap 5.
bool check_objects(failure& fail) {
    std::vector<uint8_t> seen(static_cast<size_t>(object_list_size > 0 ? object_list_size : 1), 0);
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            if (!grid_pile_index[y][x]) continue;
            // The grid is packed into one number for the failure phrase: row 3, column 10 gives 3
            // * 256 + 10 = 778.
            if (!walk_chain(fail, seen, grid_pile_index[y][x], "grid", y * 256 + x, [y, x](const object_entry& o) {
                    return o.holder == 0 && o.grid_y == y && o.grid_x == x;
                }))
                return false;
        }
    }
    for (int i = 1; i < monster_list_size; i++) {
        if (!monster_list[i].race || !monster_list[i].held_object) continue;
        if (!walk_chain(fail, seen, monster_list[i].held_object, "monster", i,
                        [i](const object_entry& o) { return o.holder == i; }))
            return false;
    }
    for (int t = 1; t < trap_list_size; t++) {
        if (!trap_list[t].kind || !trap_list[t].held_object) continue;
        if (!walk_chain(fail, seen, trap_list[t].held_object, "trap", t,
                        [t](const object_entry& o) { return o.holder == -t; }))
            return false;
    }
    // Must follow the three walks: an object still unmarked here is live but was not reached from
    // a grid, monster or trap.
    for (int o = 1; o < object_list_size; o++) {
        if (live_object(object_list[o]) && !seen[static_cast<size_t>(o)]) return fail("object %d is in no chain", o);
    }
    return true;
}

}  // namespace

bool check_game_invariants(bool whole_level, char* what, size_t size) {
    failure fail{what, size};
    if (what && size) what[0] = '\0';
    if (!check_counters(fail)) return false;
    if (!whole_level) return true;
    return check_level(fail) && check_player(fail) && check_monsters(fail) && check_objects(fail);
}

bool invariant_checks_enabled() {
    // -1 means not read yet; afterwards 0 or 1 is kept, so changing the variable during a run has
    // no effect.
    static int enabled = -1;
    if (enabled < 0) {
        const char* v = machine_getenv("QUELMIRE_CHECK");
        enabled = v && std::strcmp(v, "1") == 0;
    }
    return enabled == 1;
}

void enforce_game_invariants(bool whole_level) {
    char what[160];
    if (check_game_invariants(whole_level, what, sizeof what)) return;
    char text[240];
    format_bounded(text, sizeof text, "invariant failed: %s at turn %d", static_cast<const char*>(what),
                   static_cast<int>(turn));
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    // On the screen too, so the final dump shows it.
    put_text(text, 0, 0);
    terminal_refresh();
    std::exit(INVARIANT_FAILURE_STATUS);
}
