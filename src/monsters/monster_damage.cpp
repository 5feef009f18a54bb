/*
 * Takes hit points from monsters and plays out what follows, up to their death. damage_monster is
 * the way in: a survivor may be frightened, woken or angered, while a monster brought below zero
 * passes through the message, the experience award, special_death_effect and handle_monster_death
 * before it is removed. handle_monster_death drops what it carried and its treasure and settles
 * quests. Object and projection code is steered through globals such as object_depth,
 * forced_coin_kind and projection_immune_race, which are set before the calls and reset after
 * them. report_monster_pain stands apart and words the reaction to a hit already applied.
 */
#include "monsters/monster_damage.h"

#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/quarks.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "core/lib_paths.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/terrain.h"
#include "player/combat_rolls.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "magic/projection.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/placement.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "state/object_record.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/map_services.h"
#include "world/view.h"

#include <cstdio>

void (*scare_monsters_in_view_hook)(int) = nullptr;

namespace {

// Each macro looks a flag up in one name table, so it must be paired with its own field: K_FLAG
// with kind_flags, G_FLAG with gen_flags, B_FLAG with behaviour_flags.
#define K_FLAG(n) monster_flag(monster_kind_flag_names, n)
#define G_FLAG(n) monster_flag(monster_gen_flag_names, n)
#define B_FLAG(n) monster_flag(monster_behaviour_flag_names, n)

// Symbols of races that are "destroyed" rather than killed.
constexpr const char* lifeless_symbols = "Ev*g$+#|\\/][}{";

// A zero symbol is ruled out first, because strchr would find it as the end of the string and call
// the race lifeless.
bool lifeless(const monster_kind& r) {
    return (r.kind_flags & (K_FLAG("DEMON") | K_FLAG("UNDEAD"))) ||
           (r.default_char && std::strchr(lifeless_symbols, r.default_char));
}

const char* race_name(int race) { return monster_kind_names + monster_kind_list[race].name; }

int16_t cap_count(int v) { return static_cast<int16_t>(v > 32767 ? 32767 : v); }

// Every nested burst of a death saves what the outer projection keeps.
struct projection_scratch {
    temp_grid_list_record grids;
    uint32_t race_filter;
    int32_t state;
};
projection_scratch save_projection_scratch() {
    projection_scratch s{temp_grid_list, player->projection_race_filter, player->projection_state};
    return s;
}
void restore_projection_scratch(const projection_scratch& s) {
    temp_grid_list = s.grids;
    // The marks are set again for the grids of the saved list, so that temp_mark and
    // temp_grid_list agree when the outer projection goes on.
    for (int i = 0; i < s.grids.count; i++) cave_info[s.grids.rows[i]][s.grids.columns[i]] |= cave_flags.temp_mark;
    player->projection_race_filter = s.race_filter;
    player->projection_state = s.state;
}

}  // namespace

// Returns true when the monster died and has been removed. A source below zero is the player. fear
// is written only when fear starts or ends or the monster dies, so the caller sets it beforehand.
// Without a death_note a kill by the player gets the usual message; a note of two or more
// characters is printed after the name, and a shorter one keeps the death silent.
bool damage_monster(int monster, int source, int damage, bool* fear, const char* death_note) {
    dungeon_monster* m = monster_at_slot(monster);
    if (!m || !monster_kind_list || m->race <= 0 || m->race >= size_limits.monster_races) return false;
    const monster_kind& r = monster_kind_list[m->race];
    if (player->health_bar_monster == monster) player->pending_redraw |= pending_redraw.health;
    if (source < 0 && player->wizard_mode)
        message_printf("You do %d (out of %d) damage.", damage, static_cast<int>(m->hit_points));

    // Practice is worked out before the hit points drop. Damage counts only up to what the monster
    // has left, so overkill earns nothing more. With 30 experience, level 10, a power of 5 and 20
    // counted damage against a maximum of 40, it is 300 / 5 = 60, then 60 * 20 / 40 = 30.
    if (effect_source_code >= 0 && effect_source_code <= 35 && m->hit_points > 0 && damage > 0) {
        const int64_t p = power_level_if_spent() < 1 ? 1 : power_level_if_spent();
        const int64_t maximum = m->max_hit_points < 1 ? 1 : m->max_hit_points;
        const int64_t share = damage < m->hit_points ? damage : m->hit_points;
        const int64_t practice = static_cast<int64_t>(r.experience) * r.level / p * share / maximum;
        if (practice > 0) add_skill_practice(static_cast<int32_t>(practice > 2000000000 ? 2000000000 : practice),
                                             effect_source_code);
    }
    m->sleep = 0;
    const int left = m->hit_points - damage;
    // Worked out in int and clamped to the 16-bit field, so a huge blow cannot wrap round to a
    // positive value. Zero is still alive; death needs a negative value.
    m->hit_points = static_cast<int16_t>(left < -32768 ? -32768 : left > 32767 ? 32767 : left);

    if (m->hit_points < 0) {
        // The death mode: an unseen monster is "it", and a hallucinating
        // player never learns what died.
        char name[80];
        format_monster_name(name, sizeof name, *m, monster_name_mode.hallucination);
        if (pending_noise <= 8000) pending_noise += scale_by_skill_root(0, 500);
        const bool by_player = source < 0;
        // A player of realm 2 who kills an 'A' gets no experience for it, and further down divine
        // anger rises by 150 to 250.
        const bool outrage = by_player && player->realm == 2 && r.default_char == 'A';
        const bool unique = r.gen_flags & G_FLAG("UNIQUE");
        if (death_note) {
            if (std::strlen(death_note) > 1) message_format_typed(msg_kill, 0, "%^s%s", name, death_note);
        } else if (by_player) {
            const char* verb = "killed";
            // The more exact verbs need a plain view of the monster; otherwise the message would
            // give away what died.
            if (m->visibility == 2 && !(m->status & monster_status.disguised) && !player->counter_hallucinating) {
                if (unique)
                    verb = "slain";
                else if (lifeless(r))
                    verb = "destroyed";
            }
            message_format_typed(msg_kill, 0, "You have %s %s%c", verb, name, unique ? '!' : '.');
        }
        if (by_player && !outrage) {
            const int64_t worth = static_cast<int64_t>(r.experience) * r.level;
            const int64_t p = power_level_if_spent() < 1 ? 1 : power_level_if_spent();
            int64_t gain = worth / p;
            // The remainder is kept in thousandths of a point. With worth 105 and p 10, gain is 10
            // and 500 is added to the fraction; if 700 was stored, 1200 carries one point over and
            // leaves 200. The new part is below 1000, as is the stored one, so one carry is
            // enough.
            int fraction = player->exp_fraction + static_cast<int>((worth % p) * 1000 / p);
            if (fraction >= 1000) {
                fraction -= 1000;
                gain++;
            }
            player->exp_fraction = static_cast<uint16_t>(fraction);
            // One kill pays for the pending soul steal: a tenth of the gain moves to
            // gear_drain_timer, 57 giving 5 and leaving 52. A lifeless monster leaves it pending
            // for a later kill.
            if (player->soul_steal_pending && !lifeless(r)) {
                const int64_t withheld = gain / 10;
                gain -= withheld;
                const int64_t timer = player->gear_drain_timer + withheld;
                player->gear_drain_timer = static_cast<int16_t>(timer > 30000 ? 30000 : timer);
                player->soul_steal_pending = 0;
            }
            const int skill = effect_source_code >= 0 && effect_source_code <= 35 ? effect_source_code : -1;
            award_experience(static_cast<int32_t>(gain > 99999999 ? 99999999 : gain), skill);
        }
        // The monster keeps its slot until remove_monster below, because both calls look it up by
        // number and the later steps still read its race and visibility.
        if (r.behaviour_flags & B_FLAG("FUNKY_DEATH")) special_death_effect(monster);
        handle_monster_death(monster);
        if (by_player) {
            if (unique) {
                monster_kind_list[m->race].population_limit = 0;
                if (player->fame < r.level / 2) player->fame = static_cast<int16_t>(r.level / 2);
                map_refresh_status_item(4);
            }
            if (r.behaviour_flags & B_FLAG("PLAYER_GHOST")) {
                player->fame++;
                map_refresh_status_item(4);
                // One time in three the bone file is deleted too; number 7 is bone.007.
                if (random_below(3) == 0 && lib_dir_bone) {
                    char path[1024];
                    std::snprintf(path, sizeof path, "%s/bone.%03d", lib_dir_bone, ghost_bone_number);
                    std::remove(path);  // a missing file is fine
                }
            }
            if (outrage) change_divine_anger(player->counter_divine_anger + 150 + random_below(101));
            // A kill the player did not see leaves the race's memory alone, unless the race is
            // unique; the player's own total below counts it either way.
            if (m->visibility || unique) {
                monster_memory& mem = monster_memory_list[m->race];
                mem.kills = cap_count(mem.kills + 1);
                mem.total_kills = cap_count(mem.total_kills + 1);
                track_monster_race(m->race);
            }
            player->total_kills++;
            player->pending_update |= pending_update.score;
            map_refresh_status_item(3);
        }
        remove_monster(monster);
        if (fear) *fear = false;
        return true;
    }

    // A hit from within 2 grids can beat the fear out of a monster. The roll runs from 1 to
    // damage: against a fear of 20, 12 damage can only shorten it, a roll of 8 leaving 12, while
    // 25 damage may end it.
    if (m->fear && damage > 0 && m->distance <= 2) {
        const int roll = 1 + random_below(damage);
        if (roll >= m->fear) {
            set_monster_fear(m, 0, false);
            if (fear) *fear = false;
        } else {
            m->fear = static_cast<uint8_t>(m->fear - roll);
        }
    }
    if (!m->fear && !(r.kind_flags & K_FLAG("NO_FEAR")) && damage > 0) {
        const int maximum = m->max_hit_points < 1 ? 1 : m->max_hit_points;
        const int share = 100 * m->hit_points / maximum;
        // Two ways to take fright: few hit points left, or a blow at least as large as what
        // remains. At 5 of 100 the first works on rolls of 5 to 10, and above 10 percent it never
        // does. A blow of 30 that leaves 25 succeeds four times in five by the second.
        if (share <= 1 + random_below(10) || (damage >= m->hit_points && random_below(5) < 4)) {
            if (fear) *fear = true;
            set_monster_fear(m, 20 + random_below(11), true);
        }
    }
    if (m->status & monster_status.senseless) {
        // The player's hits always bring it round, source 0 does so one time in four, and a source
        // above zero never does.
        const bool wakes = source < 0 || (source == 0 && random_below(4) == 0);
        if (wakes) {
            m->status &= static_cast<uint16_t>(~monster_status.senseless);
            if (m->visibility && !player->counter_hallucinating) {
                char name[80], pronoun[40];
                format_monster_name(name, sizeof name, *m, 0);
                format_monster_name(pronoun, sizeof pronoun, *m, 0x22);
                message_printf("%^s comes to %s senses.", name, pronoun);
            }
        }
    }
    m->status |= monster_status.aware;
    if (m->visibility) m->status &= static_cast<uint16_t>(~monster_status.disguised);
    // Even a hit for no damage ends the peace. The else keeps the mode chosen here from being
    // replaced by undecided on the same hit.
    if (m->status & monster_status.peaceful) {
        m->status &= static_cast<uint16_t>(~monster_status.peaceful);
        if (r.default_char == 't') {
            m->mode = monster_mode.afraid;
            m->preferred_range = 25;
        }
    } else if (damage > 0) {
        m->mode = monster_mode.undecided;
    }
    return false;
}

// Gives up what the monster carried and settles stairs, fame and quests, but leaves the monster in
// its slot; removing it is the caller's task.
void handle_monster_death(int monster) {
    dungeon_monster* m = monster_at_slot(monster);
    if (!m) return;
    const int y = m->y, x = m->x;
    while (m->held_object > 0 && object_list) {
        const int index = m->held_object;
        object_entry copy = object_list[index];
        // The list head moves on before the object is removed, and the links are zeroed in both
        // the copy and the record, so that neither still claims a holder or a next object when
        // removed or dropped.
        m->held_object = copy.next_in_pile;
        copy.holder = 0;
        copy.next_in_pile = 0;
        object_list[index].holder = 0;
        object_list[index].next_in_pile = 0;
        remove_object_by_index(index);
        place_dropped_object(&copy, 0, y, x, 0);
    }
    drop_monster_treasure(0, false, *m);
    if (m->race == RACE_SECOND_FOE) {
        create_magic_stairs(y, x);
        player->fame = static_cast<int16_t>(player->fame + 20);
        map_refresh_status_item(4);
        show_victory_text(RACE_SECOND_FOE);
    } else if (m->race == RACE_FINAL_FOE) {
        create_magic_stairs(y, x);
        player->winner = 1;
        player->fame = static_cast<int16_t>(player->fame + 40);
        player->pending_redraw |= pending_redraw.title;
        map_refresh_status_item(4);
        show_victory_text(RACE_FINAL_FOE);
    }
    if (player->dungeon_level > 0 && quest_list && size_limits.quests > 0) {
        bool completed = false, fixed = false;
        for (int q = 0; q < size_limits.quests; q++) {
            quest_record& quest = quest_list[q];
            if (quest.level == 0 || quest.level != player->dungeon_level) continue;
            if (quest.race == m->race) {
                quest.killed++;
                if (quest.killed >= quest.to_kill) {
                    for (quest_memory& qm : player->quest_memories) {
                        // Kind 0 marks a free entry and the first one is used; if none is free the
                        // quest still ends, only without a record.
                        if (qm.kind != 0) continue;
                        qm.kind = quest.kind;
                        qm.quest = quest.level;
                        qm.race = quest.race;
                        qm.count = quest.to_kill;
                        qm.completed = 1;
                        break;
                    }
                    // Level 0 retires the quest, since the loop skips such records.
                    quest.level = 0;
                    completed = true;
                    if (quest.kind == QUEST_KIND_FIXED) fixed = true;
                }
            }
            map_refresh_status_item(13);
        }
        if (completed && !fixed) message_printf("%s", "You have completed your quest - collect your reward at the Inn!");
    }
}

// Returns whether anything was made. A maximum of 0 or less sets no limit. With to_thief the goods
// go to collect_stolen_object instead of the monster's grid.
bool drop_monster_treasure(int maximum, bool to_thief, const dungeon_monster& m) {
    const monster_kind& r = monster_kind_list[m.race];
    const uint32_t g = r.gen_flags;
    int n = 0;
    // The flags add up: DROP_60 with DROP_2D2 gives 2 to 5 tries. DROP_GOOD or DROP_GREAT makes
    // the one from DROP_90 certain.
    if ((g & G_FLAG("DROP_60")) && random_below(100) < 60) n++;
    if (g & G_FLAG("DROP_90")) {
        if ((g & (G_FLAG("DROP_GOOD") | G_FLAG("DROP_GREAT"))) || random_below(100) < 90) n++;
    }
    if (g & G_FLAG("DROP_1D2")) n += roll_dice(1, 2);
    if (g & G_FLAG("DROP_2D2")) n += roll_dice(2, 2);
    if (g & G_FLAG("DROP_3D2")) n += roll_dice(3, 2);
    if (g & G_FLAG("DROP_4D2")) n += roll_dice(4, 2);
    // Leaves before any of the globals below is touched, so nothing has to be reset here.
    if (n == 0) return false;

    const char* name = race_name(m.race);
    forced_coin_kind = 0;
    if (r.default_char && std::strchr("$g+f", r.default_char)) {
        static const struct { const char* text; int kind; } metals[] = {
            {" copper ", 1},  {" silver ", 2},  {" gold ", 7},       {" mithril ", 10},      {" adamantite ", 11},
            {"Copper ", 1},   {"Silver ", 2},   {"Gold ", 7},        {"Mithril ", 10},       {"Adamantite ", 11},
            {"Giant sapphire", 16}, {"Giant emerald", 17}, {"Giant ruby", 18}, {"Giant diamond", 19}, {"Aetheroi", 24},
        };
        // The first match wins and case counts, so a metal is listed once for the middle of a name
        // and once capitalised.
        for (const auto& metal : metals) {
            if (std::strstr(name, metal.text)) {
                forced_coin_kind = static_cast<int16_t>(metal.kind);
                break;
            }
        }
    }
    const int depth = player->dungeon_level;
    // Objects are made for the mean of the two levels: depth 20 and race level 31 give 25. The end
    // of the function sets it back to the plain depth.
    object_depth = static_cast<int16_t>((depth + r.level) / 2);
    int16_t inscription = 0;
    if (g & G_FLAG("UNIQUE")) {
        char buffer[80];
        format_bounded(buffer, sizeof buffer, "%s", name);
        trim_name_at_comma(buffer);
        inscription = intern_quark(buffer);
        magic_roll_mode |= magic_roll_modes.great_boost;
    }
    int share = 0;
    if (!(g & (G_FLAG("ONLY_GOLD") | G_FLAG("ONLY_ITEM")))) {
        const int d = depth < 85 ? depth : 85;
        // The percent chance of gold grows once the dungeon is more than 5 levels deeper than the
        // race. Depth 30 with level 10 gives 3 * 20 + 15 = 75; depth 40 would give 105 and is cut
        // to 90.
        share = d > r.level + 5 ? 3 * (d - r.level) + 15 : 30;
        if (share > 90) share = 90;
    }
    if (maximum > 0 && maximum < n) n = maximum;
    int gold_made = 0, items_made = 0;
    for (int i = 0; i < n; i++) {
        object_entry o{};
        bool gold;
        if (g & G_FLAG("ONLY_GOLD"))
            gold = true;
        else if (g & G_FLAG("ONLY_ITEM"))
            gold = false;
        else
            gold = random_below(100) < share;
        bool made;
        if (gold) {
            const bool forced = (g & G_FLAG("DROP_GREAT")) ||
                                ((g & G_FLAG("DROP_GOOD")) && random_below(100) < object_depth / 5 + 30);
            made = (forced ? create_coins_of_type(&o) : create_gold_for_depth(&o)) != 0;
        } else if (g & G_FLAG("DROP_CHEST")) {
            // The wanted type is a global, so the earlier value is put back right after the call
            // to keep later objects free of it.
            const uint8_t before = required_object_type;
            required_object_type = tval.chest;
            made = create_object_for_depth(&o, true, false, true) != 0;
            required_object_type = before;
        } else {
            made = create_object_for_depth(&o, (g & G_FLAG("DROP_GOOD")) != 0, (g & G_FLAG("DROP_GREAT")) != 0,
                                           false) != 0;
        }
        // A failed attempt is not repeated, so fewer than n objects may appear.
        if (!made || !o.k_idx) continue;
        if (inscription) o.inscription = inscription;
        if (gold)
            gold_made++;
        else
            items_made++;
        if (to_thief) {
            collect_stolen_object(&o);
        } else {
            place_dropped_object(&o, 0, m.y, m.x, 0);
        }
    }
    // These were set for this drop alone and would otherwise carry over to objects made later.
    magic_roll_mode = 0;
    forced_coin_kind = 0;
    object_depth = static_cast<int16_t>(depth);
    const bool any = gold_made + items_made > 0;
    if (any && m.visibility == 2 && !(m.status & monster_status.disguised) && !player->counter_hallucinating) {
        monster_memory& mem = monster_memory_list[m.race];
        // The memory keeps the largest single drop seen, not a sum: 3 items after an earlier 5
        // leave it at 5.
        if (mem.items_seen < items_made) mem.items_seen = static_cast<uint8_t>(items_made);
        if (mem.gold_seen < gold_made) mem.gold_seen = static_cast<uint8_t>(gold_made);
        mem.known_gen_flags |= g & (G_FLAG("DROP_GOOD") | G_FLAG("DROP_GREAT") | G_FLAG("DROP_CHEST"));
        if (player->monster_race_tracked == m.race) player->pending_window |= pending_window.monster_recall;
    }
    return any;
}

// One of the final foe's two artifacts on its base kind, unless it exists already.
static void drop_final_artifact(int type, int sub_type, int artifact, int y, int x) {
    if (!artifact_list || artifact >= size_limits.artifacts || artifact_list[artifact].created) return;
    const int k = find_kind_quietly(type, sub_type);
    if (!k) return;
    object_entry o{};
    fill_object_from_kind(&o, k);
    o.artifact_idx = static_cast<uint8_t>(artifact);
    roll_object_magic(&o, player->dungeon_level, 1, true, true);
    place_dropped_object(&o, 0, y, x, 0);
}

// Must run while the monster is still in its slot, since race and grid are read from it. No case
// may return early, so that the reset after the switch is reached.
void special_death_effect(int monster) {
    dungeon_monster* m = monster_at_slot(monster);
    if (!m) return;
    const int race = m->race, y = m->y, x = m->x;
    // What the death sets off spares the race; cleared on the way out, so
    // that a later projection (one at the risen race 567) harms it again.
    projection_immune_race = static_cast<int16_t>(race);
    switch (race) {
    case 41: {
        const int k = find_kind_quietly(tval.light, 0);
        if (!k) break;
        object_entry o{};
        fill_object_from_kind(&o, k);
        roll_object_magic(&o, player->dungeon_level, 0, false, false);
        o.flags3 |= 1u << 12;
        place_dropped_object(&o, 0, y, x, drop_flags.prefer_landing);
        break;
    }
    case 352:
    case 655: {
        constexpr uint32_t burst_flags = projection_flags.explode | projection_flags.affect_grids |
                                         projection_flags.affect_objects | projection_flags.affect_monsters |
                                         projection_flags.affect_player;
        const projection_scratch saved = save_projection_scratch();
        if (race == 352)
            cast_projection(monster, 1, y, x, y, x, 20, 45, burst_flags, 0, 0);
        else
            cast_projection(monster, 3, y, x, y, x, 80, 42, burst_flags, 0, 0);
        restore_projection_scratch(saved);
        if (race == 352 && (cave_info[y][x] & cave_flags.in_view)) message_printf("%s", "Pop!");
        break;
    }
    case 527: {
        const int level = monster_kind_list[race].level;
        const int count = 1 + random_below(7);
        // The third argument lies between half the level and the whole of it: level 35 gives 17
        // plus 0 to 18, so 17 to 35.
        for (int i = 0; i < count; i++) put_boulder_at(y, x, level / 2 + random_below(level - level / 2 + 1));
        break;
    }
    case 567:
        if (random_below(4) < 3) {
            summon_kind_race = static_cast<int16_t>(race);
            if (summon_monsters(y, x, false, 128, summon_kind.one_race, 1) > 0 && (cave_info[y][x] & cave_flags.seen))
                message_printf("%s", "The corpse gets back up!");
        }
        break;
    case 657:
        player->projection_race_filter = K_FLAG("DEMON");
        if (scare_monsters_in_view_hook) scare_monsters_in_view_hook(150);
        player->projection_race_filter = 0;
        break;
    case RACE_FINAL_FOE:
        drop_final_artifact(tval.hafted, 50, 158, y, x);
        drop_final_artifact(tval.crown, 50, 51, y, x);
        break;
    default: {
        char name[80];
        format_monster_name(name, sizeof name, *m, 0);
        message_printf("%^s is marked as having a special death effect, but no code exists for it.", name);
    }
    }
    projection_immune_race = 0;
}

// Looks for a spot in three passes, each with looser demands: floor, then passable ground, both
// without objects, then whatever grid_is_clearable allows. The first pass to find a spot ends the
// search, and one of its finds is drawn at random.
void create_magic_stairs(int y, int x) {
    // A pass can store one find for each entry of nearby_grid_offsets, so that table must not
    // exceed 37 entries.
    int found_y[37], found_x[37], count = 0;
    for (int pass = 1; pass <= 3 && count == 0; pass++) {
        for (const grid_offset& off : nearby_grid_offsets) {
            const int gy = y + off.y, gx = x + off.x;
            if (!grid_in_interior(gy, gx) || !grids_have_los(y, x, gy, gx)) continue;
            const uint32_t f = grid_feature_flags(gy, gx);
            const bool empty = grid_pile_top(gy, gx) == nullptr;
            bool ok = pass == 1 ? (f & TF_FLOOR) && empty : pass == 2 ? (f & TF_PASSABLE) && empty : grid_is_clearable(gy, gx);
            if (ok) {
                found_y[count] = gy;
                found_x[count] = gx;
                count++;
            }
        }
    }
    if (count == 0) {
        // A bounded random search, then the level in order.
        for (int tries = 0; tries < 10000 && count == 0; tries++) {
            const int gy = random_below(level_rows()), gx = random_below(level_columns());
            if ((grid_feature_flags(gy, gx) & TF_PASSABLE) && grid_is_clearable(gy, gx)) {
                found_y[0] = gy;
                found_x[0] = gx;
                count = 1;
            }
        }
        // Searches only if the random tries missed, and then settles the matter: with no fit grid
        // on the whole level no stairs are made.
        for (int gy = 0; gy < level_rows() && count == 0; gy++) {
            for (int gx = 0; gx < level_columns() && count == 0; gx++) {
                if ((grid_feature_flags(gy, gx) & TF_PASSABLE) && grid_is_clearable(gy, gx)) {
                    found_y[0] = gy;
                    found_x[0] = gx;
                    count = 1;
                }
            }
        }
        if (count == 0) return;
    }
    const int pick = random_below(count);
    // The third pass and the fallback do not test for an empty pile themselves, so it is cleared
    // before the stairs are set.
    clear_grid_pile(found_y[pick], found_x[pick]);
    message_printf("%s", "A magical staircase appears...");
    set_grid_feature(found_y[pick], found_x[pick], feat.down_staircase);
    player->pending_update |= pending_update.view | pending_update.monsters;
}

namespace {
struct pain_row {
    const char* symbols;
    const char* words[7];
};
// The first row that matches wins. The third is also picked by its position for CHAR_MIMIC races,
// so a row put in before it would change their words.
constexpr pain_row pain_rows[] = {
    {"ejmvwQ", {"barely notices", "flinches", "squelches", "quivers in pain", "writhes about", "writhes in agony", "jerks limply"}},
    {"CZ", {"shrugs off the attack", "snarls with pain", "yelps in pain", "howls in pain", "howls in agony", "writhes in agony", "whimpers feebly"}},
    {"cJR", {"barely notices", "hisses", "rears up in anger", "hisses furiously", "writhes about", "writhes in agony", "jerks limply"}},
    {"f", {"shrugs off the attack", "snarls", "growls angrily", "hisses with pain", "mewls in pain", "hisses in agony", "mewls pitifully"}},
    {"alFKS", {"ignores the attack", "drones angrily", "scuttles about", "twitches in pain", "jerks in pain", "jerks in agony", "jerks feebly"}},
    {"B", {"shrugs off the attack", "flaps angrily", "jeers in pain", "squawks with pain", "twitters in agony", "flutters about", "chirps feebly"}},
    {"s", {"ignores the attack", "jerks", "rattles", "clatters", "shakes", "staggers", "crumples"}},
    {"zMg", {"ignores the attack", "grunts", "jerks", "moans", "groans", "hesitates", "staggers"}},
};
constexpr const char* animal_words[7] = {"ignores the attack", "grunts with pain", "squeals in pain", "shrieks in pain",
                                         "shrieks in agony", "writhes in agony", "cries out feebly"};
constexpr const char* other_words[7] = {"shrugs off the attack", "grunts with pain", "cries out in pain", "screams in pain",
                                        "screams in agony", "writhes in agony", "cries out feebly"};
constexpr const char* object_symbols = "|\\/][{}()=+-_*";

// Takes the percentage of hit points kept after the hit. The bounds are strict: 96 gives column 0,
// 95 column 1, 11 column 5 and 10 column 6.
int share_column(int s) {
    if (s > 95) return 0;
    if (s > 75) return 1;
    if (s > 50) return 2;
    if (s > 35) return 3;
    if (s > 20) return 4;
    if (s > 10) return 5;
    return 6;
}
}  // namespace

// Call it after the damage has been taken off, with the monster still in its slot. An empty prefix
// counts as none.
void report_monster_pain(int monster, int damage, bool fled, const char* prefix) {
    dungeon_monster* m = monster_at_slot(monster);
    if (!m) return;
    const monster_kind& r = monster_kind_list[m->race];
    if (!(m->visibility == 2 && !(m->status & monster_status.disguised))) fled = false;
    const bool prefixed = prefix && prefix[0];
    char name[80];
    if (player->counter_hallucinating)
        format_bounded(name, sizeof name, "%s", "it");
    else
        format_monster_name(name, sizeof name, *m, prefixed ? monster_name_mode.pronoun_seen : 0);
    char text[200];
    if (damage <= 0) {
        if (fled) {
            play_sound(msg_flee);
            format_bounded(text, sizeof text, "%s flees in terror!", name);
        } else {
            format_bounded(text, sizeof text, "%s is unharmed.", name);
        }
    } else {
        // Adding the damage back gives the hit points before the blow: 30 left after 10 damage is
        // 3000 / 40 = 75 percent, column 2, so a 'C' yelps in pain. Damage is above zero here,
        // which keeps the divisor above zero for a survivor.
        const int s = divide_random_round(100 * m->hit_points, m->hit_points + damage);
        const char* words = nullptr;
        const char c = static_cast<char>(r.default_char);
        for (const pain_row& row : pain_rows) {
            const bool mimic = &row == &pain_rows[2] && (r.gen_flags & G_FLAG("CHAR_MIMIC"));
            if ((c && std::strchr(row.symbols, c)) || mimic) {
                words = row.words[share_column(s)];
                break;
            }
        }
        // Reached only if no row matched, so a mimic keeps the third row's words. Races drawn as
        // objects have limits of their own instead of those in share_column.
        if (!words && c && std::strchr(object_symbols, c)) {
            words = s > 95 ? "ignores the attack" : s > 60 ? "vibrates" : s > 40 ? "twitches" : s > 25 ? "shakes"
                    : s > 10 ? "hesitates" : "keens feebly";
        }
        if (!words) words = (c == 'X' || (r.kind_flags & K_FLAG("ANIMAL"))) ? animal_words[share_column(s)]
                                                                            : other_words[share_column(s)];
        size_t pos = 0;
        text[0] = '\0';
        format_append(text, sizeof text, &pos, "%s %s", name, words);
        if (fled) {
            play_sound(msg_flee);
            // The ending avoids a second "in": "howls in pain - and flees!" but "snarls - and
            // flees in terror!"
            if (s > 95)
                format_append(text, sizeof text, &pos, "%s", " - but flees, panic-stricken!");
            else if (std::strstr(text, " in "))
                format_append(text, sizeof text, &pos, "%s", " - and flees!");
            else
                format_append(text, sizeof text, &pos, "%s", " - and flees in terror!");
        } else {
            format_append(text, sizeof text, &pos, "%s", ".");
        }
    }
    if (prefixed)
        message_printf("%s; %s", prefix, text);
    else
        message_printf("%^s", text);
}
