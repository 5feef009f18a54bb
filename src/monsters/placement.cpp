/*
 * Turns race numbers into live monsters on the level, from one creature up to a leader with group
 * and escort. Every spawn ends in spawn_single_monster, which tests the race and grid, fills a
 * local record and hands it to place_monster_copy; spawn_monster then adds companions around that
 * first one. Where a race must be drawn, pick_monster_race does it under race_alloc_filter. A new
 * filter needs its globals set first and apply_monster_filter called after, and must be cleared
 * again, or later draws stay restricted. Placement also raises level_rating for out-of-depth
 * monsters.
 */
#include "monsters/placement.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "monsters/ghost_bones.h"
#include "monsters/monster_list.h"
#include "monsters/monster_stand_ins.h"
#include "monsters/race_choice.h"
#include "objects/quest_lookup.h"
#include "state/char_tables.h"
#include "player/perception.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/generate.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "world/sense_tally.h"

// The race filters receive only a race number, so these globals carry the rest of the request to
// them. They must hold their values before apply_monster_filter runs.
int16_t escort_leader_race = 0;
int32_t summon_kind_current = 0;
// summon_monsters sets the kind but not this symbol or the race below, so a caller asking for kin
// or one_race fills them in beforehand.
uint8_t summon_kin_char = 0;
int16_t summon_kind_race = 0;

namespace {

// The flags are spread over several words of monster_kind. A constant is meaningful only against
// the word its name table belongs to: gen_flags, behaviour_flags, kind_flags or innate_spells.
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t CHAR_MIMIC = monster_flag(monster_gen_flag_names, "CHAR_MIMIC");
constexpr uint32_t FORCE_DEPTH = monster_flag(monster_gen_flag_names, "FORCE_DEPTH");
constexpr uint32_t FIXED_HPS = monster_flag(monster_gen_flag_names, "FIXED_HPS");
constexpr uint32_t FORCE_SLEEP = monster_flag(monster_gen_flag_names, "FORCE_SLEEP");
constexpr uint32_t FRIEND = monster_flag(monster_gen_flag_names, "FRIEND");
constexpr uint32_t FRIENDS = monster_flag(monster_gen_flag_names, "FRIENDS");
constexpr uint32_t ESCORT = monster_flag(monster_gen_flag_names, "ESCORT");
constexpr uint32_t ESCORTS = monster_flag(monster_gen_flag_names, "ESCORTS");
constexpr uint32_t PLAYER_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");
constexpr uint32_t PASS_WALL = monster_flag(monster_behaviour_flag_names, "PASS_WALL");
constexpr uint32_t KILL_WALL = monster_flag(monster_behaviour_flag_names, "KILL_WALL");
constexpr uint32_t FLYING = monster_flag(monster_behaviour_flag_names, "FLYING");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
constexpr uint32_t DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t DRAGON = monster_flag(monster_kind_flag_names, "DRAGON");
constexpr uint32_t IM_FIRE = monster_flag(monster_kind_flag_names, "IM_FIRE");
constexpr uint32_t BRTH_FIRE = monster_flag(monster_innate_spell_names, "BRTH_FIRE");
constexpr uint8_t EAT_GOLD = blow_effect("EAT_GOLD");
constexpr uint8_t EAT_ITEM = blow_effect("EAT_ITEM");
constexpr uint8_t COLOUR_RED = 4;
constexpr uint8_t COLOUR_LIGHT_RED = 12;

// Races of explosive breeders whose numbers the level keeps down.
constexpr int DYING_OUT_RACES[] = {352, 426};

// Race 0 and out-of-range numbers give nullptr, as does an unloaded race list, so callers test one
// pointer instead of repeating the range checks.
monster_kind* race_of(int race) {
    if (!monster_kind_list || race <= 0 || race >= size_limits.monster_races) return nullptr;
    return &monster_kind_list[race];
}

// Names lie in one text block and r.name is an offset into it.
const char* race_name(const monster_kind& r) { return monster_kind_names ? monster_kind_names + r.name : ""; }

bool steals(const monster_blow& b) { return b.effect == EAT_GOLD || b.effect == EAT_ITEM; }

// A town creature that means no harm: cats, dogs, and townspeople whose
// blows are feeble and steal nothing.
bool peaceful_in_town(const monster_kind& r) {
    // These two symbols count as harmless whatever their blows are; only 't' goes on to the blow
    // test.
    if (r.default_char == 'f' || r.default_char == 'C') return true;
    if (r.default_char != 't') return false;
    for (const monster_blow& b : r.blows) {
        // A zero method ends the blow list, so later entries are not examined.
        if (b.method == 0) break;
        // The product is the highest damage of one blow: 1d3 gives 3 and passes, 1d4 or 2d2 gives
        // 4 and does not.
        if (b.dice * b.sides > 3 || steals(b)) return false;
    }
    return true;
}

// Works from d, the levels by which the race exceeds the current depth. A race of level 30 at
// depth 20 has d = 10 and adds 20 to level_rating if unique, 5 if not. At most one tally comes
// from the rolls on d; the closing rolls on the perception skill are separate and can add more.
void sense_deep_monster(const monster_kind& r, bool unique, const char* name) {
    const int depth = player->dungeon_level;
    const int d = r.level - depth;
    const bool notes = (player->score_flags & score_flags.note_monsters) != 0;
    if (unique) {
        if (d > 0) {
            if (perception_chance(5 * d + 70, 40)) {
                // A failed roll here, or a d of 5 or less, falls through to the next branch, so
                // one success of the outer roll always yields exactly one tally.
                if (d > 5 && perception_chance(d + 85, 70)) {
                    tally_sensed_things(7);
                } else if (perception_chance(100, 55)) {
                    tally_sensed_things(8);
                } else {
                    tally_sensed_things(random_below(2) ? 12 : 9);
                }
            }
            if (notes) message_printf("Deep Unique (%s).", name);
            level_rating = static_cast<int16_t>(level_rating + 2 * d);
        } else if (notes) {
            message_printf("Unique (%s).", name);
        } else if (perception_chance(75, 50)) {
            tally_sensed_things(9);
        }
    } else if (d > 0) {
        if (notes) message_printf("Deep Monster (%s).", name);
        level_rating = static_cast<int16_t>(level_rating + d / 2);
        bool sensed = false;
        // The comma expression makes the tally and then yields true, which stops the weaker tiers
        // below. With d = 12 all three tiers may be tried in turn; with d = 1 none is.
        if (d > 9) sensed = perception_chance(d + 75, 70) && (tally_sensed_things(10), true);
        if (!sensed && d >= 5) sensed = perception_chance(2 * d + 75, 60) && (tally_sensed_things(11), true);
        if (!sensed && d >= 2) {
            if (perception_chance(5 * d + 40, 50)) tally_sensed_things(12);
        }
    }
    const int p = skill_blend(SKILL_PERCEPTION, 0, 100);
    // The lower bound of 40 keeps the argument of random_below at 10 or more. The chance falls
    // from 1 in 10 at p = 40 to 1 in 62 at p = 92.
    if (p >= 40 && p <= 92 && random_below(p - 30) == 0) {
        // The chance grows with depth: at depth 50 it is 1 in 10 here and 1 in 50 on the next
        // line. In town neither can succeed.
        if (random_below(500) < depth) tally_sensed_things(12);
        if (random_below(2500) < depth) tally_sensed_things(9);
    }
}

// Grids listed so far by a group or an escort; each is expanded into its
// eight neighbours from a random start.
struct grid_list {
    // Coordinates are kept in bytes, so they must fit 0 to 255. The loops below read count afresh
    // while add extends the list, which makes it a breadth-first queue.
    std::array<uint8_t, 20> y{};
    std::array<uint8_t, 20> x{};
    int count = 0;
    void add(int gy, int gx) {
        // A full list drops the grid silently and count stays put.
        if (count >= static_cast<int>(y.size())) return;
        y[static_cast<size_t>(count)] = static_cast<uint8_t>(gy);
        x[static_cast<size_t>(count)] = static_cast<uint8_t>(gx);
        count++;
    }
};

// Must not exceed the capacity of grid_list. Beyond it count would stop short of the total, and a
// group would go on spawning until its listed grids ran out.
constexpr int GROUP_LIMIT = 18;

}  // namespace

// Checks run from general to particular: level bounds, occupant, glyph, then terrain.
// allow_occupied lifts only the occupant test, and allow_wall_kill matters only on blocking
// terrain.
bool monster_can_occupy(int race, int y, int x, bool allow_occupied, bool allow_wall_kill) {
    const monster_kind* r = race_of(race);
    if (!r || !grid_in_level(y, x) || !feature_list) return false;
    if (!allow_occupied && cave_monster_index[y][x] != 0) return false;
    if (glyph_count_on_level() > 0 && cave_glyph(y, x)) return false;
    const int f = cave_feat[y][x];
    const uint32_t flags = feature_list[f].flags;
    if (flags & TF_FLOOR) return true;
    if ((flags & (TF_WALL | TF_DOOR_CLOSED)) || !(flags & TF_PASSABLE)) {
        // Permanent terrain is refused before the wall abilities are looked at, so PASS_WALL and
        // KILL_WALL do not help there.
        if (flags & TF_PERMANENT) return false;
        return (r->behaviour_flags & PASS_WALL) || (allow_wall_kill && (r->behaviour_flags & KILL_WALL));
    }
    if (f == feat.water) {
        // Flyers are accepted first, so the bars below for fire breathers and certain symbols
        // apply only to races that do not fly.
        if (r->behaviour_flags & FLYING) return true;
        if ((r->innate_spells & BRTH_FIRE) || r->default_char == 'I' || r->default_char == '&') return false;
        if (r->default_char == 'E' && (r->default_attr == COLOUR_RED || r->default_attr == COLOUR_LIGHT_RED)) return false;
        return true;
    }
    if (f == feat.lava) {
        if (r->kind_flags & IM_FIRE) return true;
        // Without fire immunity a race must fly and also have at least 50 hit points in its race
        // record; 49 is too few.
        return (r->behaviour_flags & FLYING) && r->hit_points > 49;
    }
    // Other passable terrain takes any race.
    return true;
}

// Builds the monster in a local record, so a refusal at any step leaves no half-made monster in
// the list. Callers rely on false to mean that the grid was not filled.
bool spawn_single_monster(int y, int x, int race, bool asleep) {
    monster_kind* r = race_of(race);
    if (!r || !monster_list || !monster_can_occupy(race, y, x, false, false) || r->name == 0) return false;
    if ((r->gen_flags & UNIQUE) && r->population >= r->population_limit) return false;
    const bool ghost = (r->behaviour_flags & PLAYER_GHOST) != 0;
    // Only one ghost at a time: a nonzero ghost_bone_number marks it as taken.
    if (ghost && ghost_bone_number) return false;
    if ((r->gen_flags & FORCE_DEPTH) && r->level > player->dungeon_level) {
        // A FORCE_DEPTH race may appear above its own level only as the target of the current
        // quest; slot 0 means there is no such quest.
        const int q = quest_slot_at_depth(player->current_quest);
        if (!q || !quest_list || quest_list[q].race != race) return false;
    }

    dungeon_monster m{};
    m.race = static_cast<int16_t>(race);
    char name[80];
    copy_bounded(name, race_name(*r), sizeof name);
    if (ghost) {
        // Comes before the steps that set hit points, mana and speed, since those write into the
        // same record from the race values.
        if (!read_ghost_bones(race, &m, false)) return false;
        format_bounded(name, sizeof name, "%s, the %s", static_cast<const char*>(ghost_name), race_name(*r));
    }

    if (player->dungeon_level == 0 && r->level == 0) {
        if (peaceful_in_town(*r)) {
            m.status |= monster_status.peaceful;
        } else if (character_power_now() == 0) {
            return false;
        }
    }

    const int sleepiness = std::clamp<int>(r->sleep, 0, 255);
    if (asleep && sleepiness) {
        // Sleep falls between half the race value, rounded up, and the full value. For 25, least
        // is 13 and random_below(13) adds 0 to 12, giving 13 to 25.
        const int least = (sleepiness + 1) / 2;
        m.sleep = static_cast<uint8_t>(least + random_below(sleepiness - least + 1));
    }

    int hp = std::max<int>(r->hit_points, 1);
    if (!(r->gen_flags & (FIXED_HPS | UNIQUE))) {
        // Ordinary monsters vary around the race value with a spread of about an eighth: 80 hit
        // points give a spread of 10. The outer max keeps a low draw from creating a monster with
        // no hit points.
        hp = std::max<int>(random_normal(r->hit_points, divide_random_round(r->hit_points, 8)), 1);
    }
    m.hit_points = m.max_hit_points = static_cast<int16_t>(hp);

    m.mode = monster_mode.undecided;
    m.harass_count = r->level < 21 ? 2 : 4;
    m.mana = r->mana;
    int speed = r->speed;
    if (!(r->gen_flags & UNIQUE)) {
        // The variance is about a tenth of the energy the table gives for this speed. The clamp
        // keeps the index inside the table, and a variance of 1 shifts the speed by -1, 0 or 1.
        const int variance = divide_random_round(player_energy_table[static_cast<size_t>(std::clamp(speed, 0, 199))], 10);
        if (variance) speed += random_below(2 * variance + 1) - variance;
    }
    m.speed = static_cast<uint8_t>(std::clamp(speed, 0, 255));
    // Random starting energy keeps monsters placed together from all acting in step.
    m.energy = static_cast<uint8_t>((r->gen_flags & FORCE_SLEEP) ? random_below(10) : random_below(50));
    if (r->gen_flags & CHAR_MIMIC) m.status |= monster_status.disguised;
    // Must follow the sleep roll, because a high theft_alert overrides it and the monster starts
    // awake and wary.
    if (theft_alert > skill_blend(SKILL_STEALTH, 2, 4)) {
        m.sleep = 0;
        m.status |= monster_status.wary;
    }

    if (!place_monster_copy(y, x, m)) {
        // Gives the ghost slot back; otherwise the check above would refuse later ghosts although
        // none was placed.
        if (ghost) ghost_bone_number = 0;
        return false;
    }
    // Runs only after placement succeeded, so failed attempts affect neither the rating nor the
    // tallies.
    sense_deep_monster(*r, (r->gen_flags & UNIQUE) != 0, name);
    return true;
}

bool spawn_monster_group(int y, int x, int race, bool asleep, int wanted) {
    const monster_kind* r = race_of(race);
    if (!r) return true;
    // A race 10 levels too deep loses 1 to 5 from the wanted size.
    if (r->level > player->dungeon_level) wanted -= random_below((r->level - player->dungeon_level) / 2) + 1;
    // The starting grid is counted in the total, so a wanted size of 10 places at most 9 more, and
    // the minimum of 2 still tries for one.
    const int total = std::clamp(wanted, 2, GROUP_LIMIT);
    // Each spawn may raise the rating. Restoring it afterwards keeps a deep group from counting
    // once per member.
    const int16_t saved_rating = level_rating;
    grid_list placed;
    placed.add(y, x);
    for (int i = 0; i < placed.count && placed.count < total; i++) {
        const int start = random_below(8);
        for (int k = 0; k < 8 && placed.count < total; k++) {
            // The eight directions are walked from a random start with wrap-around: start 6 gives
            // 6, 7, 0 and on to 5. This varies the shape of the group.
            const grid_offset d = direction_offsets_ddd[static_cast<size_t>((start + k) % 8)];
            const int ny = placed.y[static_cast<size_t>(i)] + d.y, nx = placed.x[static_cast<size_t>(i)] + d.x;
            // Only filled grids join the queue, so the group spreads outward from its own members.
            // A filled grid refuses a second monster, so duplicates cannot enter.
            if (spawn_single_monster(ny, nx, race, asleep)) placed.add(ny, nx);
        }
    }
    level_rating = saved_rating;
    return true;
}

// Accepts races sharing the leader's symbol and no higher in level, but neither uniques nor the
// leader's own race.
bool escort_race_filter(int race) {
    const monster_kind* r = race_of(race);
    const monster_kind* leader = race_of(escort_leader_race);
    if (!r || !leader) return false;
    return r->default_char == leader->default_char && r->level <= leader->level && !(r->gen_flags & UNIQUE) &&
           race != escort_leader_race;
}

static void place_escort(int y, int x, const monster_kind& leader, int leader_race, bool asleep) {
    // Totals include the leader's grid: 12 to 18 for ESCORTS, 4 to 6 for ESCORT.
    int total = (leader.gen_flags & ESCORTS) ? 12 + random_below(7) : 4 + random_below(3);
    total = std::min(total, GROUP_LIMIT);
    if (monster_count > size_limits.monsters - 100) {
        // Shrinks the escort as the monster list fills. With 50 slots left the divisor is 50 / 10
        // + 2 = 7, so 18 becomes 2; a result below 2 places no escort.
        total /= (monster_count - size_limits.monsters + 100) / 10 + 2;
    }
    escort_leader_race = static_cast<int16_t>(leader_race);
    race_alloc_filter = escort_race_filter;
    apply_monster_filter();
    int escort = pick_monster_race(monster_level);
    if (total > 1 && escort) {
        grid_list listed;
        listed.add(y, x);
        for (int i = 0; i < listed.count && listed.count < total && escort; i++) {
            const int start = random_below(8);
            for (int k = 0; k < 8 && listed.count < total && escort; k++) {
                const grid_offset d = direction_offsets_ddd[static_cast<size_t>((start + k) % 8)];
                const int ny = listed.y[static_cast<size_t>(i)] + d.y, nx = listed.x[static_cast<size_t>(i)] + d.x;
                const monster_kind* er = race_of(escort);
                if (!er) break;
                // The group fills the neighbours of (ny, nx) and counts that grid as its own
                // start, which the single spawn below then occupies. Group members are not added
                // to listed, so the escort can outnumber total.
                if ((er->gen_flags & FRIENDS) && !spawn_monster_group(ny, nx, escort, asleep, 4 + random_below(5))) continue;
                if ((er->gen_flags & FRIEND) && !spawn_monster_group(ny, nx, escort, asleep, 2 + random_below(2))) continue;
                if (!spawn_single_monster(ny, nx, escort, asleep)) continue;
                listed.add(ny, nx);
                // A new race is drawn only after a success, so a blocked grid leaves the same race
                // to try the next one. A draw of 0 ends both loops.
                escort = pick_monster_race(leader.level);
            }
        }
    }
    // Later draws would otherwise stay limited to this leader's escort races.
    race_alloc_filter = nullptr;
    apply_monster_filter();
}

// The result reports the first monster alone; companions that find no room do not change it.
bool spawn_monster(int y, int x, int race, bool asleep, bool companions) {
    if (!spawn_single_monster(y, x, race, asleep)) return false;
    if (!companions) return true;
    // The pointer cannot be null here, since the spawn above already refused unknown races.
    const monster_kind& r = *race_of(race);
    if (r.gen_flags & FRIENDS) {
        spawn_monster_group(y, x, race, asleep, 6 + random_below(5));
    } else if (r.gen_flags & FRIEND) {
        spawn_monster_group(y, x, race, asleep, 2 + random_below(2));
    }
    // Tested apart from the group flags, so a race can bring both. The group goes first and takes
    // the nearest grids.
    if (r.gen_flags & (ESCORT | ESCORTS)) place_escort(y, x, r, race, asleep);
    return true;
}

bool spawn_random_monster_at(int y, int x, bool asleep, bool companions) {
    if (!grid_in_level(y, x) || cave_monster_index[y][x] != 0 || !feature_list) return false;
    // Breadth first through empty passable grids, up to 7; a private list
    // keeps any temporary marks of the caller untouched.
    grid_list open;
    open.add(y, x);
    for (int i = 0; i < open.count && open.count < 7; i++) {
        for (int k = 0; k < 8 && open.count < 7; k++) {
            const grid_offset d = direction_offsets_ddd[static_cast<size_t>(k)];
            const int ny = open.y[static_cast<size_t>(i)] + d.y, nx = open.x[static_cast<size_t>(i)] + d.x;
            if (!grid_in_level(ny, nx) || !(feature_list[cave_feat[ny][nx]].flags & TF_PASSABLE)) continue;
            if (cave_monster_index[ny][nx] != 0) continue;
            bool listed = false;
            // Nothing is placed during this search, so neighbours shared by two listed grids must
            // be weeded out here or they would inflate the count.
            for (int j = 0; j < open.count && !listed; j++) {
                listed = open.y[static_cast<size_t>(j)] == ny && open.x[static_cast<size_t>(j)] == nx;
            }
            if (!listed) open.add(ny, nx);
        }
    }
    // One grid gives class 1, 2 to 4 give class 2, and 5 to 7 give class 3; counting beyond 7
    // would change nothing.
    spawn_open_space = open.count == 1 ? 1 : open.count <= 4 ? 2 : 3;
    const int race = pick_monster_race(monster_level);
    // Reset before spawning, because an escort draws its own races and would otherwise be chosen
    // under this grid's setting.
    spawn_open_space = 0;
    if (!race) return false;
    return spawn_monster(y, x, race, asleep, companions);
}

// Draws before a random placement away from the player gives up.
constexpr int AWAY_SEARCH_LIMIT = 20000;

bool spawn_random_monster_away(int min_distance, bool asleep) {
    // The race is drawn once, before the search, because the grids it can use depend on it; a
    // PASS_WALL race may land inside rock.
    const int race = pick_monster_race(monster_level);
    if (!race || !level_width || !level_height) return false;
    for (int tries = 0; tries < AWAY_SEARCH_LIMIT; tries++) {
        const int y = random_below(level_height), x = random_below(level_width);
        if (!monster_can_occupy(race, y, x, false, false)) continue;
        // Marked grids are passed over only while the level is not yet live.
        if (!level_is_live && (cave_info[y][x] & cave_flags.temp_mark)) continue;
        if (min_distance && grid_distance(y, x, player->pos_y, player->pos_x) <= min_distance) continue;
        // The first suitable grid decides: if the spawn is refused for another reason, the search
        // does not go on.
        return spawn_monster(y, x, race, asleep, true);
    }
    return false;
}

bool summon_kind_filter(int race) {
    const monster_kind* r = race_of(race);
    // Ghosts are excluded from every kind, even from the unrestricted one below, which does admit
    // uniques.
    if (!r || (r->behaviour_flags & PLAYER_GHOST)) return false;
    const bool unique = (r->gen_flags & UNIQUE) != 0;
    const uint8_t c = r->default_char;
    const int k = summon_kind_current;
    if (k == summon_kind.monster) return true;
    if (k == summon_kind.kin) return c == summon_kin_char && !unique;
    if (k == summon_kind.beetle) return c == 'K' && !unique;
    if (k == summon_kind.ant) return c == 'a' && !unique;
    if (k == summon_kind.spider) return c == 'S' && !unique;
    if (k == summon_kind.hound) return (c == 'C' || c == 'Z') && !unique;
    if (k == summon_kind.animal) return (r->kind_flags & ANIMAL) && !unique;
    if (k == summon_kind.bert_bill_tom) {
        const char* name = race_name(*r);
        return c == 'T' && unique &&
               (std::strstr(name, "Bert") || std::strstr(name, "Bill") || std::strstr(name, "Tom"));
    }
    if (k == summon_kind.demon) return (r->kind_flags & DEMON) && !unique;
    if (k == summon_kind.undead) return (r->kind_flags & UNDEAD) && !unique;
    if (k == summon_kind.dragon) return (r->kind_flags & DRAGON) && !unique;
    // The three hi_ kinds go by symbol alone, so uniques qualify, unlike for the plain demon,
    // undead and dragon kinds.
    if (k == summon_kind.hi_demon) return c == '&';
    if (k == summon_kind.hi_undead) return c == 'L' || c == 'V' || c == 'W';
    if (k == summon_kind.hi_dragon) return c == 'D';
    if (k == summon_kind.angel) return c == 'A' && !unique;
    if (k == summon_kind.orc) return c == 'o' && !unique;
    if (k == summon_kind.wraith) return c == 'W' && unique;
    if (k == summon_kind.unique) return unique;
    if (k == summon_kind.symbol_E) return c == 'E';
    if (k == summon_kind.symbol_v) return c == 'v';
    if (k == summon_kind.symbol_H) return c == 'H';
    if (k == summon_kind.symbol_B) return c == 'B';
    if (k == summon_kind.thief) return std::any_of(r->blows.begin(), r->blows.end(), steals);
    if (k == summon_kind.one_race) return race == summon_kind_race;
    // An unknown kind accepts no race.
    return false;
}

int summon_monsters(int y, int x, bool scatter, int level, int kind, int count) {
    // Drawn once for the whole call: orcs bring companions one time in five, other kinds always
    // may.
    const bool companions = kind == summon_kind.orc ? random_below(5) == 0 : true;
    if (!grid_in_interior(y, x) || !feature_list) return 0;
    int summoned = 0;
    for (int n = 0; n < count; n++) {
        for (int i = 0; i < 80; i++) {
            int ny = y, nx = x;
            // Without scatter the distance widens as tries fail: 2 for the first 20, 3 for the
            // next 20, up to 5 for the last. With scatter it is 2 to 6 at random.
            const int distance = scatter ? 2 + random_below(5) : 2 + i / 20;
            pick_nearby_visible_grid(&ny, &nx, y, x, distance);
            if (!grid_in_level(ny, nx) || !(feature_list[cave_feat[ny][nx]].flags & TF_PASSABLE)) continue;
            if (cave_monster_index[ny][nx] != 0 || cave_glyph(ny, nx)) continue;
            // The filter is set again for each monster because an escort placed by spawn_monster
            // clears race_alloc_filter on its way out.
            summon_kind_current = kind;
            race_alloc_filter = summon_kind_filter;
            apply_monster_filter();
            const int race = pick_monster_race(level);
            if (race && spawn_monster(ny, nx, race, false, companions)) summoned++;
            // Leaves the search once a usable grid was found, even if no race fitted or the spawn
            // failed, so the result can be less than count.
            break;
        }
    }
    race_alloc_filter = nullptr;
    summon_kind_current = 0;
    apply_monster_filter();
    invalidate_race_alloc_cache();
    return summoned;
}

void set_monster_fear(dungeon_monster* m, int time, bool afraid) {
    if (!m) return;
    // The timer is a byte, so longer times are cut to 255 rather than wrapping.
    m->fear = static_cast<uint8_t>(std::clamp(time, 0, 255));
    m->target_y = 0;
    m->target_x = 0;
    m->mode = (time && afraid) ? monster_mode.afraid : monster_mode.undecided;
}

// Collects the free neighbours first and then picks one, so each has an equal chance and breeding
// fails only for lack of room or when the spawn itself is refused.
bool breed_monster(int index) {
    const dungeon_monster* m = monster_at_slot(index);
    if (!m) return false;
    const int race = m->race;
    std::array<grid_offset, 8> free{};
    int found = 0;
    for (int k = 0; k < 8; k++) {
        const grid_offset d = direction_offsets_ddd[static_cast<size_t>(k)];
        const int ny = m->y + d.y, nx = m->x + d.x;
        if (grid_in_interior(ny, nx) && monster_can_occupy(race, ny, nx, false, false)) {
            free[static_cast<size_t>(found++)] = {static_cast<int8_t>(ny - m->y), static_cast<int8_t>(nx - m->x)};
        }
    }
    if (!found) return false;
    const grid_offset d = free[static_cast<size_t>(random_below(found))];
    // Companions are off, so a breeder adds one monster at a time even if its race normally comes
    // in groups.
    const bool placed = spawn_monster(m->y + d.y, m->x + d.x, race, false, false);
    if (std::find(std::begin(DYING_OUT_RACES), std::end(DYING_OUT_RACES), race) != std::end(DYING_OUT_RACES)) {
        const monster_kind* r = race_of(race);
        // Checked whether or not the newcomer was placed. At depth 10 the limit is passed with the
        // 56th monster; fewer than 50 free slots in the list also triggers it.
        if (r && (r->population > player->dungeon_level + 45 || monster_count > size_limits.monsters - 50)) {
            // Marks every monster of the race in the list, not just the parent. Slot 0 is skipped.
            for (int i = 1; i < monster_list_size; i++) {
                if (monster_list[i].race == race) monster_list[i].status |= monster_status.dying_out;
            }
        }
    }
    return placed;
}
