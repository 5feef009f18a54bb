/*
 * Keeps the level's monsters in one array where race 0 marks a free slot and slot 0 is never
 * handed out. A monster is known by its slot number in several places at once: its grid, the
 * holder field of the objects it carries, and the player's target and health bar, so removing or
 * moving a monster updates them together. Removal leaves a hole and disturbs no other slot;
 * packing during compaction closes the holes and renumbers monsters, after which saved slot
 * numbers may be stale. The arrays must be allocated before monsters are placed, and the
 * self-check at the end walks these links in both directions.
 */
#include "monsters/monster_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/format.h"
#include "ui/messages.h"
#include "core/strings.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "monsters/map_view.h"
#include "monsters/race_choice.h"
#include "monsters/visibility.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "world/map_draw.h"
#include "world/targets.h"

dungeon_monster* monster_list = nullptr;
monster_memory* monster_memory_list = nullptr;
// One past the highest slot handed out, so loops run from 1 to size - 1 and must skip free slots
// on the way.
int16_t monster_list_size = 1;
// Live monsters only. With five slots handed out and two monsters removed since, this is 3 while
// monster_list_size is still 6.
int16_t monster_count = 0;
char ghost_name[GHOST_NAME_SIZE] = {};
int16_t ghost_bone_number = 0;
uint8_t theft_alert = 0;
uint16_t notice_roll_base = 0;
int16_t monster_level = 0;

static constexpr uint32_t PLAYER_GHOST = monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST");
static constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
static constexpr uint32_t QUESTOR = monster_flag(monster_gen_flag_names, "QUESTOR");

// Race 0 and numbers outside the race table both give null, so callers need just one test before
// using the record.
static monster_kind* race_of(int race) {
    if (!monster_kind_list || race <= 0 || race >= size_limits.monster_races) return nullptr;
    return &monster_kind_list[race];
}

void allocate_monster_lists() {
    free_monster_lists();
    // The size limits must be set by now. At least one element is allocated even for a limit of 0,
    // and the zero fill matters because race 0 is what makes a slot free.
    const size_t slots = std::max<size_t>(size_limits.monsters, 1);
    const size_t races = std::max<size_t>(size_limits.monster_races, 1);
    monster_list = static_cast<dungeon_monster*>(memory_alloc(sizeof(dungeon_monster) * slots));
    std::memset(static_cast<void*>(monster_list), 0, sizeof(dungeon_monster) * slots);
    monster_memory_list = static_cast<monster_memory*>(memory_alloc(sizeof(monster_memory) * races));
    std::memset(static_cast<void*>(monster_memory_list), 0, sizeof(monster_memory) * races);
    monster_list_size = 1;
    monster_count = 0;
    monster_chain_head_hook = monster_held_chain_head;
    install_monster_map_hooks();
}

void free_monster_lists() {
    memory_free(monster_list);
    memory_free(monster_memory_list);
    monster_list = nullptr;
    monster_memory_list = nullptr;
    monster_list_size = 1;
    monster_count = 0;
    // The hook is cleared only while it still points here, so one installed by other code
    // survives.
    if (monster_chain_head_hook == monster_held_chain_head) monster_chain_head_hook = nullptr;
    remove_monster_map_hooks();
}

// Returns the address rather than the value so that the caller can replace the first object of the
// chain. The pointer goes stale when the monster moves to another slot or the list is freed.
int16_t* monster_held_chain_head(int index) {
    if (!monster_list || index <= 0 || index >= size_limits.monsters) return nullptr;
    return &monster_list[index].held_object;
}

// Takes fresh slots from the top while there are any; with a limit of 100 these are 1 to 99. The
// count rises at once, but the slot still looks free until the caller stores a race in it.
int16_t new_monster_slot() {
    if (!monster_list) return 0;
    if (monster_list_size < size_limits.monsters) {
        monster_count++;
        return monster_list_size++;
    }
    // The array has been used to its end, so only holes left by removed monsters can serve now.
    for (int i = 1; i < monster_list_size; i++) {
        if (monster_list[i].race == 0) {
            monster_count++;
            return static_cast<int16_t>(i);
        }
    }
    if (level_is_live) message_show("Too many monsters!");
    return 0;
}

// Does nothing for races without the PLAYER_GHOST flag, so the removal code can call it for any
// monster.
static void forget_ghost(int race) {
    monster_kind* r = race_of(race);
    if (!r || !(r->behaviour_flags & PLAYER_GHOST)) return;
    if (monster_memory_list) {
        monster_memory& memory = monster_memory_list[race];
        memory.sightings = 0;
        memory.kills = 1;
        memory.total_kills = 0;
    }
    ghost_bone_number = 0;
}

static void lower_population(int race) {
    monster_kind* r = race_of(race);
    // The test keeps the unsigned count from wrapping from 0 to 255.
    if (r && r->population > 0) r->population--;
}

void remove_monster(int index) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m) return;
    // The position is copied first because the record is wiped before the final redraw still needs
    // it.
    const int y = m->y, x = m->x;
    lower_population(m->race);
    if (player->target_monster == index) choose_monster_target(0);
    if (player->health_bar_monster == index) track_monster_health(0);
    player->pending_window |= pending_window.visible_monsters;
    // The grid is emptied only if it names this monster, so another occupant's entry is not lost.
    if (grid_in_level(y, x) && cave_monster_index[y][x] == index) cave_monster_index[y][x] = 0;
    forget_ghost(m->race);
    // Carried objects go with the monster; a chain longer than the object
    // list is broken and is not followed further.
    int guard = std::max<int>(size_limits.objects, 1);
    for (int o = m->held_object; o > 0 && object_list && o < size_limits.objects && guard-- > 0;) {
        // The link is read before the object is removed, since the removed record can no longer be
        // relied on for it.
        const int next = object_list[o].next_in_pile;
        remove_object_by_index(o);
        o = next;
    }
    *m = dungeon_monster{};
    monster_count--;
    if (grid_in_level(y, x)) redraw_grid(y, x);
}

void remove_monster_at(int y, int x) {
    if (!grid_in_level(y, x)) return;
    const int index = cave_monster_index[y][x];
    // An empty grid holds 0 and the player's grid -1, so only positive values name a monster.
    if (index > 0) remove_monster(index);
}

// Works on the records directly instead of calling remove_monster, so nothing is redrawn and the
// target and health bar are reset once at the end.
void clear_monster_list() {
    if (!monster_list) return;
    for (int i = monster_list_size - 1; i >= 1; i--) {
        dungeon_monster& m = monster_list[i];
        if (!m.race) continue;
        forget_ghost(m.race);
        lower_population(m.race);
        if (grid_in_level(m.y, m.x) && cave_monster_index[m.y][m.x] == i) cave_monster_index[m.y][m.x] = 0;
        m = dungeon_monster{};
    }
    monster_list_size = 1;
    monster_count = 0;
    if (player->target_monster || player->target_kind) choose_monster_target(0);
    if (player->health_bar_monster) track_monster_health(0);
    ghost_bone_number = 0;
}

// Moves the last monster into each free slot from the top down, so that
// slots 1 .. size-1 end up occupied; everything naming a moved monster follows.
static void pack_monster_list() {
    // Going downwards means every slot above i is already occupied, so the last one is a live
    // monster whenever it differs from i. With 1, 3 and 5 occupied and size 6, monster 5 moves to
    // 4, then from 4 to 2, leaving 1 to 3 and size 4.
    for (int i = monster_list_size - 1; i >= 1; i--) {
        if (monster_list[i].race) continue;
        const int last = monster_list_size - 1;
        if (i != last) {
            dungeon_monster& moved = monster_list[last];
            if (grid_in_level(moved.y, moved.x)) cave_monster_index[moved.y][moved.x] = static_cast<int16_t>(i);
            int guard = std::max<int>(size_limits.objects, 1);
            for (int o = moved.held_object; o > 0 && object_list && o < size_limits.objects && guard-- > 0;
                 o = object_list[o].next_in_pile) {
                object_list[o].holder = static_cast<int16_t>(i);
            }
            // The number is changed directly because the player still targets the same monster,
            // only under a new slot.
            if (player->target_monster == last) player->target_monster = static_cast<int16_t>(i);
            if (player->health_bar_monster == last) player->health_bar_monster = static_cast<int16_t>(i);
            monster_list[i] = moved;
            moved = dungeon_monster{};
        }
        monster_list_size--;
    }
}

void compact_monster_list(int wanted) {
    if (!monster_list) return;
    // A negative request counts as 0, and at most half the limit is examined: with a limit of
    // 1000, a request for 800 becomes 500.
    const int examine = std::min(std::max(wanted, 0), size_limits.monsters / 2);
    if (examine > 0) {
        const int quest_race = current_quest_race();
        message_show("Compacting monsters...");
        player->pending_redraw |= pending_redraw.map;
        player->pending_window |= pending_window.overhead_map;

        const int size = monster_list_size;
        std::vector<int> order(static_cast<size_t>(size));
        std::vector<int> priority(static_cast<size_t>(size), 0);
        for (int i = 0; i < size; i++) order[static_cast<size_t>(i)] = i;
        for (int i = 1; i < size; i++) {
            const dungeon_monster& m = monster_list[i];
            const monster_kind* r = race_of(m.race);
            if (!m.race || !r) {
                // Free slots sort to the front and use up part of the examined number. With three
                // free slots and five to examine, slot 0 takes the fourth place and just one
                // monster is removed.
                priority[static_cast<size_t>(i)] = -1;
                continue;
            }
            int p = r->level;
            // Only the first matching bonus applies, so a unique questor gets 384, not 640. At
            // level 30 a plain monster scores 30, one carrying something 158, a unique 286 and a
            // questor 414. The bonuses only postpone removal; no monster is exempt.
            if ((r->gen_flags & QUESTOR) || m.race == quest_race) {
                p += 384;
            } else if (r->gen_flags & UNIQUE) {
                p += 256;
            } else if (m.held_object || (level_is_live && m.distance <= 19)) {
                p += 128;
            }
            priority[static_cast<size_t>(i)] = p;
        }
        // Stable exchange sort: only strictly greater neighbours change places.
        for (int pass = 0; pass < size - 1; pass++) {
            bool swapped = false;
            for (int j = 0; j < size - 1 - pass; j++) {
                if (priority[static_cast<size_t>(order[j])] > priority[static_cast<size_t>(order[j + 1])]) {
                    std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(j + 1)]);
                    swapped = true;
                }
            }
            if (!swapped) break;
        }
        // Lowest scores go first, and among equals the lower slot.
        for (int k = 0; k < examine && k < size; k++) {
            const int slot = order[static_cast<size_t>(k)];
            if (slot > 0 && monster_list[slot].race) remove_monster(slot);
        }
    }
    // Packing waits until the removals are done, because order holds slot numbers that it would
    // change.
    pack_monster_list();
}

int16_t give_object_to_monster(int index, const object_entry& object) {
    dungeon_monster* m = monster_at_slot(index);
    if (!m || !object_list) return 0;
    int guard = std::max<int>(size_limits.objects, 1);
    // Merging is tried first because it needs no new object slot and so can succeed even when the
    // object list is full.
    for (int o = m->held_object; o > 0 && o < size_limits.objects && guard-- > 0; o = object_list[o].next_in_pile) {
        if (objects_stackable(object_list[o], object)) {
            merge_into_stack(&object_list[o], &object);
            return static_cast<int16_t>(o);
        }
    }
    const int16_t slot = obtain_object_slot();
    if (!slot) return 0;
    m = &monster_list[index];  // the object list may have been compacted meanwhile
    object_entry& held = object_list[slot];
    copy_object_entry(&held, &object);
    held.noticed = 0;
    // A carried object lies on no grid; its holder and the monster's chain tie it to its place
    // instead.
    held.grid_y = 0;
    held.grid_x = 0;
    held.holder = static_cast<int16_t>(index);
    // The new object goes to the front: a chain A, B becomes C, A, B. The old head must be stored
    // here before the next line overwrites it.
    held.next_in_pile = m->held_object;
    m->held_object = slot;
    return slot;
}

void adjust_monster_energy(dungeon_monster* m, int amount) {
    if (!m) return;
    // The sum is formed as an int and clamped before it is narrowed, so 240 + 30 gives 250 and 5 -
    // 20 gives 0 instead of wrapping.
    m->energy = static_cast<uint8_t>(std::clamp(m->energy + amount, 0, 250));
}

bool place_player_at(int y, int x) {
    if (!grid_in_level(y, x) || cave_monster_index[y][x] != 0) return false;
    player->pos_y = static_cast<int16_t>(y);
    player->pos_x = static_cast<int16_t>(x);
    // -1 marks the player's grid. The grid the player stood on before is not cleared here.
    cave_monster_index[y][x] = -1;
    return true;
}

int16_t place_monster_copy(int y, int x, const dungeon_monster& m) {
    monster_kind* r = race_of(m.race);
    // All refusals come before the slot is taken, so a failed call leaves the count, the grid and
    // the population unchanged.
    if (!r || r->name == 0 || !monster_list) return 0;
    if (!grid_in_level(y, x) || cave_monster_index[y][x] != 0) return 0;
    // The population is an 8-bit count.
    if (r->population >= 255) return 0;
    const int16_t slot = new_monster_slot();
    if (!slot) return 0;
    cave_monster_index[y][x] = slot;
    dungeon_monster& placed = monster_list[slot];
    placed = m;
    placed.y = static_cast<uint8_t>(y);
    placed.x = static_cast<uint8_t>(x);
    // Runs after the record and grid are filled, since it is given only the slot number.
    refresh_monster_visibility(slot, true);
    r->population++;
    return slot;
}

void trim_name_at_comma(char* name) {
    if (!name) return;
    for (char* p = name; *p; p++) {
        // The earliest match wins: "Lord of Rats, the Grey" becomes "Lord". The && chain stops at
        // the terminator, so a name ending in a blank is not read past its end.
        if (*p == ',' || (p[0] == ' ' && ((p[1] == 'o' && p[2] == 'f') || (p[1] == 't' && p[2] == 'h' && p[3] == 'e')))) {
            *p = '\0';
            return;
        }
    }
}

const char* monster_list_problem() {
    // The returned text is overwritten by the next call that reports a formatted problem, so a
    // caller who keeps it must copy it.
    static char text[160];
    if (!monster_list) return nullptr;
    // Checked first because the loops below use the mark as an array bound.
    if (monster_list_size < 1 || monster_list_size > size_limits.monsters) {
        format_bounded(text, sizeof text, "the high-water mark %d lies outside 1..%d", monster_list_size,
                       size_limits.monsters);
        return text;
    }
    if (monster_list[0].race) return "slot 0 holds a monster";
    for (int i = monster_list_size; i < size_limits.monsters; i++) {
        if (monster_list[i].race) {
            format_bounded(text, sizeof text, "slot %d above the high-water mark holds a monster", i);
            return text;
        }
    }
    int live = 0;
    std::vector<int> counts(static_cast<size_t>(std::max<int>(size_limits.monster_races, 1)), 0);
    for (int i = 1; i < monster_list_size; i++) {
        const dungeon_monster& m = monster_list[i];
        if (!m.race) continue;
        live++;
        if (!race_of(m.race)) {
            format_bounded(text, sizeof text, "monster %d has the unknown race %d", i, m.race);
            return text;
        }
        counts[static_cast<size_t>(m.race)]++;
        // This checks that each monster's grid names it; the scan of the map further down checks
        // the reverse, which finds grids still naming a monster that has gone or moved.
        if (!grid_in_level(m.y, m.x) || cave_monster_index[m.y][m.x] != i) {
            format_bounded(text, sizeof text, "the grid of monster %d does not name it", i);
            return text;
        }
        int guard = std::max<int>(size_limits.objects, 1);
        for (int o = m.held_object; o != 0; o = object_list[o].next_in_pile) {
            // A chain with more links than the object limit must run in a circle. With a limit of
            // 4, the fifth step is reported.
            if (!object_list || o < 0 || o >= size_limits.objects || guard-- <= 0) {
                format_bounded(text, sizeof text, "the carried chain of monster %d is broken", i);
                return text;
            }
            if (object_list[o].holder != i || !object_list[o].k_idx) {
                format_bounded(text, sizeof text, "object %d carried by monster %d names holder %d", o, i,
                               object_list[o].holder);
                return text;
            }
        }
    }
    if (live != monster_count) {
        format_bounded(text, sizeof text, "%d monsters live but the count is %d", live, monster_count);
        return text;
    }
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const int index = cave_monster_index[y][x];
            if (index > 0 && (index >= monster_list_size || !monster_list[index].race || monster_list[index].y != y ||
                              monster_list[index].x != x)) {
                format_bounded(text, sizeof text, "grid (%d, %d) names monster %d, which is not there", y, x, index);
                return text;
            }
        }
    }
    for (int r = 1; r < size_limits.monster_races; r++) {
        // Each race's population must equal the monsters counted above, so code that adds or
        // removes a monster has to adjust it as well.
        if (monster_kind_list && monster_kind_list[r].population != counts[static_cast<size_t>(r)]) {
            format_bounded(text, sizeof text, "race %d has population %d but %d live", r,
                           monster_kind_list[r].population, counts[static_cast<size_t>(r)]);
            return text;
        }
    }
    return nullptr;
}
