/*
 * Keeps a monster's picture of the player's defences up to date, one kind of attack at a time.
 * monster_learn_defense finds the row of defence_table for the kind, asks player_defence_bits what
 * the player has at that moment, and carries the row's bits over into the monster's
 * learned_defences. Bits outside the row are left alone, so knowledge gained from other attacks
 * stays as it was. The table is built at compile time through the helpers u and row.
 */
#include "monsters/learned_defences.h"

#include <array>
#include <initializer_list>

#include "core/random.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "monsters/monster_list.h"
#include "state/player_record.h"

namespace {

constexpr uint32_t STUPID = monster_flag(monster_behaviour_flag_names, "STUPID");
constexpr uint32_t SMART = monster_flag(monster_behaviour_flag_names, "SMART");

struct defence_update {
    uint32_t bit;
    bool set_only;  // set when the player has it, otherwise left as it was
};

// Only the first count entries of updates have a meaning. The longest row, storm, fills all 14, so
// a longer one needs a larger array.
struct defence_row {
    int kind;
    std::array<defence_update, 14> updates;
    int count;
};

constexpr defence_update u(uint32_t bit, bool set_only = false) { return {bit, set_only}; }

template <typename... U>
constexpr defence_row row(int kind, U... updates) {
    // The brace list zero-fills the updates not given, and count is the number of arguments: the
    // row for acid gets 3.
    return {kind, {updates...}, static_cast<int>(sizeof...(U))};
}

constexpr learned_defence_bits b = learned_defence;
constexpr defence_kind_values k = defence_kind;

constexpr std::array<defence_row, 29> defence_table = {{
    row(k.hold, u(b.save_75), u(b.save_100), u(b.free_action)),
    row(k.drain_mana, u(b.no_mana)),
    row(k.acid, u(b.res_acid), u(b.opp_acid), u(b.im_acid)),
    row(k.elec, u(b.res_elec), u(b.opp_elec), u(b.im_elec)),
    row(k.fire, u(b.res_fire), u(b.opp_fire), u(b.im_fire)),
    row(k.cold, u(b.res_cold), u(b.opp_cold), u(b.im_cold)),
    row(k.poison, u(b.res_poison), u(b.opp_poison)),
    row(k.fear, u(b.save_75), u(b.save_100), u(b.res_fear)),
    row(k.light, u(b.res_light)),
    row(k.dark, u(b.res_dark)),
    row(k.blind, u(b.res_blind)),
    row(k.confusion, u(b.res_confusion)),
    row(k.sound, u(b.res_sound), u(b.res_confusion), u(b.save_75), u(b.save_100)),
    row(k.shards, u(b.res_shards)),
    row(k.nexus, u(b.res_nexus)),
    row(k.nether, u(b.res_nether)),
    row(k.chaos, u(b.res_chaos)),
    row(k.disenchantment, u(b.res_disenchantment)),
    row(k.save, u(b.save_75), u(b.save_100)),
    row(k.poison_missile, u(b.res_poison), u(b.opp_poison)),
    row(k.ice, u(b.res_cold), u(b.opp_cold), u(b.im_cold), u(b.res_sound), u(b.res_shards, true)),
    row(k.plasma, u(b.res_elec), u(b.opp_elec), u(b.im_elec), u(b.res_fire), u(b.opp_fire), u(b.im_fire)),
    row(k.force, u(b.res_sound)),
    row(k.storm, u(b.res_elec), u(b.opp_elec), u(b.im_elec), u(b.res_cold), u(b.opp_cold), u(b.im_cold),
        u(b.res_acid), u(b.opp_acid), u(b.im_acid), u(b.res_sound), u(b.res_confusion), u(b.save_75),
        u(b.save_100), u(b.res_nexus)),
    row(k.water, u(b.res_sound), u(b.res_confusion), u(b.save_75), u(b.save_100), u(b.res_nexus)),
    row(k.teleport_level, u(b.save_75), u(b.save_100), u(b.res_nexus, true)),
    row(k.blind_spell, u(b.save_75), u(b.save_100), u(b.res_blind, true)),
    row(k.confuse_spell, u(b.save_75), u(b.save_100), u(b.res_confusion)),
    row(k.hell_dark, u(b.res_dark), u(b.save_75), u(b.save_100)),
}};

}  // namespace

uint32_t player_defence_bits() {
    uint32_t bits = 0;
    constexpr std::array<uint32_t, 4> immunities = {b.im_acid, b.im_elec, b.im_fire, b.im_cold};
    // immunity_flags is read by position, so the list above must keep the order acid, elec, fire,
    // cold.
    for (size_t i = 0; i < immunities.size(); i++) {
        if (player->immunity_flags[i]) bits |= immunities[i];
    }
    // In the order of player_record.resist_flags.
    constexpr std::array<uint32_t, RESIST_COUNT> resists = {
        b.res_acid,  b.res_elec,      b.res_fire,  b.res_cold,   b.res_poison, b.res_fear,
        b.res_light, b.res_dark,      b.res_blind, b.res_confusion, b.res_sound, b.res_shards,
        b.res_nexus, b.res_nether,    b.res_chaos, b.res_disenchantment,
    };
    for (size_t i = 0; i < resists.size(); i++) {
        if (player->resist_flags[i]) bits |= resists[i];
    }
    if (player->counter_res_acid) bits |= b.opp_acid;
    if (player->counter_res_elec) bits |= b.opp_elec;
    if (player->counter_res_fire) bits |= b.opp_fire;
    if (player->counter_res_cold) bits |= b.opp_cold;
    if (player->counter_res_pois) bits |= b.opp_poison;
    // The two saving bits overlap: 80 sets save_75 alone, 100 sets both.
    if (player->ability_save > 74) bits |= b.save_75;
    if (player->ability_save > 99) bits |= b.save_100;
    if (player->has_free_action) bits |= b.free_action;
    // Tests the maximum, so a player who has merely spent all mana does not count as having none.
    if (player->mana_max == 0) bits |= b.no_mana;
    return bits;
}

void monster_learn_defense(int index, int kind) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m || !monster_kind_list || m->race >= size_limits.monster_races) return;
    const monster_kind& r = monster_kind_list[m->race];
    // STUPID races never learn, SMART ones learn every time, and the others about half the time.
    if (r.behaviour_flags & STUPID) return;
    if (!(r.behaviour_flags & SMART) && random_below(2) != 0) return;
    for (const defence_row& entry : defence_table) {
        // A kind without a row falls out of the loop and changes nothing.
        if (entry.kind != kind) continue;
        const uint32_t has = player_defence_bits();
        for (int i = 0; i < entry.count; i++) {
            const defence_update& up = entry.updates[static_cast<size_t>(i)];
            if (has & up.bit) {
                m->learned_defences |= up.bit;
            } else if (!up.set_only) {
                // A defence the player no longer has is unlearned, unless the entry is set_only:
                // for teleport_level, missing save bits are cleared while res_nexus keeps its old
                // state.
                m->learned_defences &= ~up.bit;
            }
        }
        return;
    }
}
