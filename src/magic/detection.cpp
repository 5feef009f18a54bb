/*
 * Reveals terrain, traps, objects and monsters in a block-aligned rectangle, and reports whether
 * anything turned up. Each area detection fetches its rectangle once, which uses up the stored
 * centre, and passes it with a test to a shared scan. For terrain and objects the result means
 * something new, while a monster counts each time it is sensed. sense_objects_in_room works
 * differently, following temporary marks spread from a grid instead of a rectangle.
 */
#include "magic/detection.h"

#include <algorithm>

#include "ui/messages.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "state/play_state.h"
#include "monsters/monster_list.h"
#include "monsters/visibility.h"
#include "state/object_record.h"
#include "state/player_record.h"
#include "world/gen_support.h"
#include "world/grids.h"
#include "world/map_draw.h"
#include "world/trap_list.h"

// A one-shot centre for the next detection: set both coordinates before the call, and
// detection_area puts them back to -1. With either one outside the level the player's position is
// used.
int32_t detection_centre_y = -1;
int32_t detection_centre_x = -1;

namespace {

constexpr int BLOCK = 11;

// Bottom and right are exclusive, matching the loops that run with y < bottom and x < right.
struct area {
    int top, left, bottom, right;
    bool holds(int y, int x) const { return y >= top && y < bottom && x >= left && x < right; }
};

// Call this once per detection: a second call would no longer see the stored centre and could
// return another area.
area next_area(bool extended) {
    area a{};
    detection_area(extended, &a.top, &a.left, &a.bottom, &a.right);
    return a;
}

// Remembers and redraws every grid of the area whose feature passes; true
// when one was not remembered before.
template <typename Test>
bool remember_grids(const area& a, Test test) {
    bool found = false;
    for (int y = a.top; y < a.bottom; y++) {
        for (int x = a.left; x < a.right; x++) {
            if (!test(cave_feat[y][x])) continue;
            // The old flag has to be read before the next line sets it, or nothing would ever
            // count as new.
            if (!(cave_info[y][x] & cave_flags.remembered)) found = true;
            cave_info[y][x] |= cave_flags.remembered;
            redraw_grid(y, x);
        }
    }
    return found;
}

bool floor_object(const object_entry& o) { return o.k_idx != 0 && o.holder == 0; }

// Notices the floor objects of the area that pass; true when one was new.
template <typename Test>
bool notice_objects(const area& a, Test test) {
    bool found = false;
    // The scan starts at slot 1 and stops at the smaller of the two limits; a null list yields no
    // finds.
    for (int i = 1; object_list && i < object_list_size && i < size_limits.objects; i++) {
        object_entry& o = object_list[i];
        if (!floor_object(o) || !a.holds(o.grid_y, o.grid_x) || !test(o)) continue;
        // Objects noticed earlier are redrawn but do not make the result true.
        if (o.noticed == 0) {
            o.noticed = 1;
            found = true;
        }
        redraw_grid(o.grid_y, o.grid_x);
    }
    return found;
}

bool magic_object(const object_entry& o) {
    if (o.artifact_idx || o.ego_idx) return true;
    switch (o.tval) {
    case tval.amulet: case tval.ring: case tval.staff: case tval.wand: case tval.rod: case tval.scroll:
    case tval.potion: case tval.magic_book: case tval.prayer_book: case tval.nature_book: case tval.dark_book:
        return true;
    default: break;
    }
    // The two weapon bonuses are summed, so +5 and -3 count as magic while +3 and -5 do not.
    // Armour needs a positive bonus of its own.
    return o.to_armor > 0 || o.to_skill + o.to_deadliness > 0;
}

bool found_message(bool found, const char* text) {
    if (found) message_show(text);
    return found;
}

// The word numbers must agree with those of known_word, since sense_monsters_by_flag reads a race
// through one and records what was learned through the other. An unknown number gives an empty
// word here and a null pointer there.
uint32_t race_word(const monster_kind& r, int word) {
    switch (word) {
    case 1: return r.gen_flags;
    case 2: return r.behaviour_flags;
    case 3: return r.kind_flags;
    case 4: return r.innate_spells;
    case 5: return r.attack_spells;
    case 6: return r.other_spells;
    case 7: return r.summon_spells;
    default: return 0;
    }
}

uint32_t* known_word(monster_memory& k, int word) {
    switch (word) {
    case 1: return &k.known_gen_flags;
    case 2: return &k.known_behaviour_flags;
    case 3: return &k.known_kind_flags;
    case 4: return &k.known_innate_spells;
    case 5: return &k.known_attack_spells;
    case 6: return &k.known_other_spells;
    case 7: return &k.known_summon_spells;
    default: return nullptr;
    }
}

constexpr uint32_t INVISIBLE = monster_flag(monster_behaviour_flag_names, "INVISIBLE");
constexpr uint32_t DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
// The masks are looked up by name; this stops the build if a change to the name tables moves one
// of the bits.
static_assert(INVISIBLE == 0x10 && DEMON == 0x10 && UNDEAD == 0x20 && EVIL == 0x40 && ANIMAL == 0x80);

}  // namespace

// The block holding the centre sits in the middle, with two blocks on each side, or three when
// extended. A centre row of 40 falls in the block starting at 33, so rows 11 to 65 are covered, or
// 0 to 76 when extended, before clipping to the level.
void detection_area(bool extended, int* top, int* left, int* bottom, int* right) {
    int cy = player->pos_y, cx = player->pos_x;
    // The casts turn -1 into a huge unsigned value, so one comparison rejects both negative and
    // too large coordinates.
    if (static_cast<uint32_t>(detection_centre_y) < static_cast<uint32_t>(level_rows()) &&
        static_cast<uint32_t>(detection_centre_x) < static_cast<uint32_t>(level_columns())) {
        cy = detection_centre_y;
        cx = detection_centre_x;
    }
    const int margin = extended ? 3 * BLOCK : 2 * BLOCK;
    const int size = extended ? 7 * BLOCK : 5 * BLOCK;
    // The far edges are computed from the unclipped start, so an area at the level's edge shrinks
    // instead of sliding inwards: row 5 gives -22 to 33, which becomes 0 to 33.
    const int t = cy / BLOCK * BLOCK - margin;
    const int l = cx / BLOCK * BLOCK - margin;
    *top = std::max(t, 0);
    *left = std::max(l, 0);
    *bottom = std::min(t + size, level_rows());
    *right = std::min(l + size, level_columns());
    detection_centre_y = detection_centre_x = -1;
}

bool sense_traps(bool extended, bool report_nothing) {
    const area a = next_area(extended);
    bool found = false;
    for (int y = a.top; y < a.bottom; y++) {
        for (int x = a.left; x < a.right; x++) {
            // The scan does not stop at the first success, so every hidden trap in the area gets
            // its reveal attempt.
            if (cave_invisible_trap(y, x) && reveal_traps_at(y, x, 100, false, false)) found = true;
        }
    }
    if (found) {
        message_show("You sense the presence of traps!");
    } else if (report_nothing) {
        message_show("You sense no traps nearby.");
    }
    return found;
}

// Works in two passes: secret doors are first turned into real ones, then the doors of the area
// are remembered together, so converted and ordinary doors are counted by the same rule.
bool sense_doors(bool extended) {
    const area a = next_area(extended);
    for (int y = a.top; y < a.bottom; y++) {
        for (int x = a.left; x < a.right; x++) {
            if (cave_feat[y][x] != feat.secret_door) continue;
            // Placing the door remembers the grid; whether it is news is
            // decided by the memory from before.
            const uint16_t memory = cave_info[y][x] & cave_flags.remembered;
            place_locked_door(y, x);
            // Puts back the remembered bit as it was and keeps the other changes; otherwise the
            // second pass would take a newly found door for an old one.
            cave_info[y][x] = static_cast<uint16_t>((cave_info[y][x] & ~cave_flags.remembered) | memory);
        }
    }
    const bool found = remember_grids(a, [](uint8_t f) {
        // The feature number is checked against the table size before it is used as an index.
        return f < size_limits.features && (feature_list[f].flags & TF_DOOR_ANY);
    });
    return found_message(found, "You sense the presence of doors!");
}

bool sense_stairs(bool extended) {
    const area a = next_area(extended);
    const bool found = remember_grids(a, [](uint8_t f) {
        return f == feat.up_shaft || f == feat.down_shaft || f == feat.up_staircase || f == feat.down_staircase;
    });
    return found_message(found, "You sense the presence of stairs!");
}

// Hidden veins are converted first and counted on the spot, because the second pass finds them
// already remembered. That pass adds the treasure that was visible all along.
bool sense_buried_treasure(bool extended) {
    const area a = next_area(extended);
    bool found = false;
    for (int y = a.top; y < a.bottom; y++) {
        for (int x = a.left; x < a.right; x++) {
            const uint8_t f = cave_feat[y][x];
            if (f != feat.magma_hidden_treasure && f != feat.quartz_hidden_treasure) continue;
            // Rewriting the vein remembers it, so its memory is read first.
            if (!(cave_info[y][x] & cave_flags.remembered)) found = true;
            set_grid_feature(y, x, f == feat.magma_hidden_treasure ? feat.magma_treasure : feat.quartz_treasure);
        }
    }
    found |= remember_grids(a, [](uint8_t f) {
        return f == feat.magma_treasure || f == feat.quartz_treasure || f == feat.golden_pillar;
    });
    return found_message(found, "You sense the presence of buried treasure!");
}

bool sense_gold(bool extended) {
    const bool found = notice_objects(next_area(extended), [](const object_entry& o) { return o.tval == tval.gold; });
    return found_message(found, "You sense the presence of treasure!");
}

bool sense_objects(bool extended) {
    // Gold and essences are left out, so an area holding nothing else produces no message.
    const bool found = notice_objects(next_area(extended), [](const object_entry& o) {
        return o.tval != tval.gold && o.tval != tval.essence;
    });
    return found_message(found, "You sense the presence of objects!");
}

bool sense_magic_objects(bool extended) {
    const bool found = notice_objects(next_area(extended), magic_object);
    return found_message(found, "You sense the presence of magic objects!");
}

// Shared scan behind the monster detections. With wanted true a monster needs at least one bit of
// the mask, with false it must have none, and a mask of 0 admits every monster in the area.
bool sense_monsters_by_flag(bool extended, bool wanted, uint32_t mask, int flag_word, const char* words,
                            bool report_nothing) {
    const area a = next_area(extended);
    bool found = false;
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        if (!m || !a.holds(m->y, m->x)) continue;
        const monster_kind& r = monster_kind_list[m->race];
        const uint32_t word = race_word(r, flag_word);
        // For life the mask is 0x30: a race word of 0x60 shares bit 0x20 with it, so the monster
        // is skipped, while 0x40 shares none and is sensed.
        if (mask != 0 && ((word & mask) != 0) != wanted) continue;
        m->status |= monster_status.detected | monster_status.fully_sensed;
        m->status &= static_cast<uint16_t>(~monster_status.disguised);
        clear_monster_marks_next_turn = 0;
        if (wanted && monster_memory_list) {
            // Only a search for present flags teaches the player something, and only the bits in
            // the mask. A search for absent ones, such as life, leaves the monster memory alone.
            if (uint32_t* known = known_word(monster_memory_list[m->race], flag_word)) *known |= word & mask;
        }
        // The visibility is refreshed after the status bits have changed, so that it works from
        // the new marks.
        refresh_monster_visibility(i, false);
        found = true;
    }
    if (found) {
        message_printf("You sense the presence of %s!", words ? words : "");
    } else if (report_nothing) {
        message_show("You feel safe.");
    }
    return found;
}

// Covers the monsters without the INVISIBLE flag; sense_all_monsters takes both sorts.
bool sense_monsters(bool extended, bool report_nothing) {
    return sense_monsters_by_flag(extended, false, INVISIBLE, 2, "monsters", report_nothing);
}
bool sense_invisible(bool extended, bool report_nothing) {
    return sense_monsters_by_flag(extended, true, INVISIBLE, 2, "invisible creatures", report_nothing);
}
bool sense_evil(bool extended, bool report_nothing) {
    return sense_monsters_by_flag(extended, true, EVIL, 3, "evil", report_nothing);
}
bool sense_undead(bool extended, bool report_nothing) {
    return sense_monsters_by_flag(extended, true, UNDEAD, 3, "undead", report_nothing);
}
bool sense_life(bool extended, bool report_nothing) {
    // Life is defined by exclusion: whatever is neither demon nor undead.
    return sense_monsters_by_flag(extended, false, DEMON | UNDEAD, 3, "life", report_nothing);
}
bool sense_animals(bool extended, bool report_nothing) {
    return sense_monsters_by_flag(extended, true, ANIMAL, 3, "animals", report_nothing);
}
bool sense_all_monsters(bool extended, bool report_nothing) {
    return sense_monsters_by_flag(extended, true, 0, 3, "monsters", report_nothing);
}

bool sense_everything(bool extended, bool report_nothing) {
    // Every detection of the call is centred on the one stored grid.
    const int32_t cy = detection_centre_y, cx = detection_centre_x;
    // Each detection resets the centre to -1, so it is restored before every one. A stored -1 is
    // restored as well, and then each falls back to the player's position.
    const auto centre = [cy, cx] {
        detection_centre_y = cy;
        detection_centre_x = cx;
    };
    bool found = false;
    centre();
    // The results are joined with |=, which still runs each detection after an earlier success; a
    // short-circuiting || would skip the rest.
    found |= sense_traps(extended, report_nothing);
    centre();
    found |= sense_doors(extended);
    centre();
    found |= sense_stairs(extended);
    centre();
    found |= sense_buried_treasure(extended);
    centre();
    found |= sense_gold(extended);
    centre();
    found |= sense_objects(extended);
    centre();
    found |= sense_all_monsters(extended, report_nothing);
    return found;
}

bool sense_objects_in_room(int y, int x) {
    if (!grid_in_level(y, x)) return false;
    // The marks spread here are shared state, so every path from this point on must reach
    // clear_temp_grids.
    spread_temp_grids(y, x, 0, true);
    bool gold = false, objects = false;
    for (int i = 1; object_list && i < object_list_size && i < size_limits.objects; i++) {
        object_entry& o = object_list[i];
        if (!floor_object(o) || o.tval == tval.essence || !grid_in_level(o.grid_y, o.grid_x)) continue;
        // Objects in view count even outside the marked grids. Those already noticed are passed
        // over, so the messages and the result speak of new finds alone.
        if (!(cave_info[o.grid_y][o.grid_x] & (cave_flags.temp_mark | cave_flags.in_view)) || o.noticed) continue;
        o.noticed = 1;
        (o.tval == tval.gold ? gold : objects) = true;
        redraw_grid(o.grid_y, o.grid_x);
    }
    clear_temp_grids();
    if (gold && objects) {
        message_show("You sense the presence of objects and gold!");
    } else if (gold) {
        message_show("You sense the presence of gold!");
    } else if (objects) {
        message_show("You sense the presence of objects!");
    }
    return gold || objects;
}
