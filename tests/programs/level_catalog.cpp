// Generates a fixed catalog of levels headless and prints one digest line per
// level, the capped loops' largest counts and a timing summary; or draws one
// level as characters. See README.md.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/random.h"
#include "core/strings.h"
#include "game/init.h"
#include "data/limits.h"
#include "state/alloc_tables.h"
#include "data/terrain.h"
#include "state/options.h"
#include "game/play_loop.h"
#include "state/play_state.h"
#include "objects/object_record.h"
#include "platform/display.h"
#include "state/player_record.h"
#include "world/gen_driver.h"
#include "monsters/monster_list.h"
#include "objects/creation.h"
#include "world/gen_services.h"
#include "world/map_draw.h"
#include "world/gen_support.h"
#include "world/generate.h"
#include "world/gen_themes.h"
#include "world/gen_rooms.h"
#include "world/gen_vaults.h"
#include "world/map_draw.h"
#include "data/vaults.h"
#include "world/grids.h"
#include "monsters/monster_list.h"
#include "monsters/race_choice.h"
#include "objects/creation.h"
#include "objects/piles.h"
#include "data/monster_data.h"
#include "data/object_data.h"
#include "data/limits.h"
#include "core/lib_paths.h"
#include "monsters/ghost_bones.h"
#include "state/level_storage.h"
#include "world/trap_list.h"

namespace {

// The catalog has 25 x 40 = 1000 entries. Entry k has kind k % 40 and round k / 40, so entry 87 is
// kind 7 in round 2.
constexpr int ROUNDS = 25;
// Must match spec_of: 34 dungeon depths, three gates, one short view and two towns.
constexpr int KINDS_PER_ROUND = 40;
// Includes depths on both sides of limits that broken_invariant tests, such as 98 to 101, and 126
// with 127. The length is repeated as a plain 34 in spec_of.
constexpr int DEPTHS[34] = {1,  2,  3,  5,  6,  7,  10, 12, 15, 19, 20, 25, 30, 35, 40,  41,  45,
                            50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 98, 99, 100, 101, 110, 126, 127};

// What distinguishes one kind of entry from another; build_entry adds the round and the seeds.
struct entry_spec {
    const char* kind;
    int depth;
    // When not zero, build_entry sets the player's deepest level from it and turns on
    // descend_to_deepest.
    int deepest;  // gate levels
    // Apart from the name, the two town kinds differ in this alone.
    int32_t turn;
    // With 32 rows or fewer, broken_room_rule also refuses the tall room variants.
    int view_rows;
};

entry_spec spec_of(int index) {
    if (index < 34) return {"dungeon", DEPTHS[index], 0, 1, 44};
    if (index == 34) return {"gate", 10, 10, 1, 44};
    if (index == 35) return {"gate", 30, 30, 1, 44};
    if (index == 36) return {"gate", 99, 99, 1, 44};
    if (index == 37) return {"short", 30, 0, 1, 22};
    if (index == 38) return {"town-day", 0, 0, 1, 44};
    return {"town-night", 0, 0, 50000, 44};
}

// This is the 64-bit FNV-1a hash: exclusive-or first, then multiply. Changing that order, or the
// start value, would change the digests.
struct fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void byte(uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    void u8(uint32_t v) { byte(static_cast<uint8_t>(v)); }
    // The low byte goes in first by shifting, so the digest does not depend on the machine's byte
    // order: 0x1234 adds 0x34, then 0x12. Higher bits are dropped by the cast in u8.
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
};

// Hashes chosen fields one by one rather than whole records, so padding bytes and pointers stay
// out. The order of the calls is part of the result: moving, adding or dropping one changes the
// digests.
uint64_t level_digest() {
    fnv d;
    d.u8(level_height);
    d.u8(level_width);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) {
            d.u8(cave_feat[y][x]);
            // The mask keeps bits that are not saved with a level out of the digest.
            d.u16(cave_info[y][x] & CAVE_INFO_SAVED_BITS);
        }
    d.u16(static_cast<uint16_t>(player->pos_y));
    d.u16(static_cast<uint16_t>(player->pos_x));
    d.u8(level_feeling);
    d.u16(static_cast<uint16_t>(level_rating));
    // The lists are walked from 1, here and in the checks below; slot 0 holds no entry.
    for (int i = 1; i < trap_list_size; i++) {
        const trap_record& t = trap_list[i];
        d.u8(t.kind);
        d.u8(t.y);
        d.u8(t.x);
        d.u16(t.flags);
    }
    for (int i = 1; i < object_list_size; i++) {
        const object_entry& o = object_list[i];
        d.u16(static_cast<uint16_t>(o.k_idx));
        d.u8(o.grid_y);
        d.u8(o.grid_x);
        d.u8(o.quantity);
        d.u16(static_cast<uint16_t>(o.pval1));
        d.u16(static_cast<uint16_t>(o.to_skill));
        d.u16(static_cast<uint16_t>(o.to_deadliness));
        d.u16(static_cast<uint16_t>(o.to_armor));
        d.u8(o.artifact_idx);
        d.u8(o.ego_idx);
    }
    for (int i = 1; i < monster_list_size && monster_list; i++) {
        const dungeon_monster& m = monster_list[i];
        d.u16(static_cast<uint16_t>(m.race));
        d.u8(m.y);
        d.u8(m.x);
        d.u16(static_cast<uint16_t>(m.hit_points));
        d.u8(m.sleep);
    }
    // With the generator's state included, two levels that look the same but used up different
    // amounts of random numbers still differ.
    d.u16(rng_index);
    for (uint32_t w : rng_table) d.u32(w);
    return d.h;
}

// A down staircase or shaft can be walked to from the player (doors and
// rubble count as passable).
bool down_stair_reachable() {
    // Being static, the table keeps its marks from the call before, so it has to be cleared each
    // time.
    static uint8_t seen[LEVEL_MAX_ROWS][LEVEL_MAX_COLUMNS];
    std::memset(seen, 0, sizeof seen);
    std::vector<std::pair<int, int>> queue;
    queue.emplace_back(player->pos_y, player->pos_x);
    seen[player->pos_y][player->pos_x] = 1;
    // Breadth-first search. Entries are never removed; the index moves on while the vector grows
    // behind it.
    for (size_t i = 0; i < queue.size(); i++) {
        // The pair is copied, not referenced, because emplace_back below may move the vector's
        // storage.
        const auto [y, x] = queue[i];
        const int f = cave_feat[y][x];
        // The stair the player stands on does not count; another one has to be reached.
        if ((f == feat.down_staircase || f == feat.down_shaft) && (y != player->pos_y || x != player->pos_x))
            return true;
        for (int k = 0; k < 8; k++) {
            const int ny = y + direction_offsets_ddd[k].y, nx = x + direction_offsets_ddd[k].x;
            if (!grid_in_level(ny, nx) || seen[ny][nx]) continue;
            if (!(feature_list[cave_feat[ny][nx]].flags & (TF_PASSABLE | TF_DOOR_ANY))) continue;
            // Marked when queued, not when visited, so a grid enters the queue once at most.
            seen[ny][nx] = 1;
            queue.emplace_back(ny, nx);
        }
    }
    return false;
}

// The data records as start-up left them; every entry starts from this copy.
template <typename T>
struct snapshot {
    std::vector<T> copy;
    // A missing or empty list leaves the copy empty, and restore then does nothing.
    void take(const T* list, int n) {
        if (list && n > 0) copy.assign(list, list + n);
    }
    void restore(T* list) const {
        // Raw bytes are copied back, so the list must still have room for as many records as were
        // taken. Pointers inside a record return to their old values, but what they point to is
        // not restored.
        if (list && !copy.empty()) std::memcpy(static_cast<void*>(list), copy.data(), copy.size() * sizeof(T));
    }
};
snapshot<monster_kind> races_at_start;
snapshot<object_kind> kinds_at_start;
snapshot<artifact_record> artifacts_at_start;
snapshot<ego_kind> egos_at_start;
snapshot<quest_record> quests_at_start;
snapshot<race_alloc_entry> race_alloc_at_start;
snapshot<ego_alloc_entry> ego_alloc_at_start;

// Has to run once the game data is loaded and before the first level is built, since building may
// change these records.
void take_snapshots() {
    races_at_start.take(monster_kind_list, size_limits.monster_races);
    kinds_at_start.take(object_kind_list, size_limits.object_kinds);
    artifacts_at_start.take(artifact_list, size_limits.artifacts);
    egos_at_start.take(ego_item_list, size_limits.ego_items);
    quests_at_start.take(quest_list, size_limits.quests);
    race_alloc_at_start.take(race_alloc_table, race_alloc_count);
    ego_alloc_at_start.take(ego_alloc_table, ego_alloc_count);
}

void restore_snapshots() {
    races_at_start.restore(monster_kind_list);
    kinds_at_start.restore(object_kind_list);
    artifacts_at_start.restore(artifact_list);
    egos_at_start.restore(ego_item_list);
    quests_at_start.restore(quest_list);
    race_alloc_at_start.restore(race_alloc_table);
    ego_alloc_at_start.restore(ego_alloc_table);
}

// Clears what the last entry left, applies the settings of this one, and generates the level.
// Anything that can affect generation has to be reset here; otherwise an entry built alone would
// differ from the same entry in a full run.
void build_entry(const entry_spec& s, int round, uint32_t seed, uint32_t town) {
    *player = player_record{};
    set_option_defaults();
    wipe_trap_list();
    // No artifact made, nothing remembered and no cached choice from the last entry.
    remove_all_objects();
    clear_monster_list();
    // Every ghost race as loaded, none fitted: an entry never depends on the ones before.
    restore_snapshots();
    clear_ghost_fittings();
    ghost_name[0] = '\0';
    // The player's old grid too: the reset record no longer knows it.
    for (int y = 0; y < LEVEL_MAX_ROWS; y++)
        for (int x = 0; x < LEVEL_MAX_COLUMNS; x++) {
            cave_monster_index[y][x] = 0;
            grid_pile_index[y][x] = 0;
        }
    if (monster_memory_list)
        for (int i = 0; i < size_limits.monster_races; i++) monster_memory_list[i] = monster_memory{};
    invalidate_race_alloc_cache();
    // No level has depth -1, so the cached choice cannot match.
    kind_cache_depth = -1;
    kind_cache_hook = nullptr;
    // Filled at the first call, when the terrain numbers have already been loaded. Round 7 gives 7
    // % 5 = 2, a down staircase.
    static const int arrivals[5] = {0, feat.up_staircase, feat.down_staircase, feat.up_shaft, feat.down_shaft};
    player->arrival_stairs = static_cast<int16_t>(arrivals[round % 5]);
    // The remainders of these rounds by 5 are 0, 1, 2 and 3, so this mode meets four of the five
    // arrivals.
    if (round == 5 || round == 11 || round == 17 || round == 23) player->character_mode = CHARACTER_MODE_IRONMAN;
    player->dungeon_level = static_cast<int16_t>(s.depth);
    if (s.deepest) {
        player->deepest_level = static_cast<int16_t>(s.deepest);
        player->descend_to_deepest = 1;
    }
    map_view_rows = static_cast<int16_t>(s.view_rows);
    turn = s.turn;
    town_seed = town;
    // The generator is reset last, so random numbers drawn during the clean-up cannot shift the
    // level. Mode, index and table all belong to its state.
    rng_quick_mode = 0;
    rng_index = 0;
    rng_seed_table(seed);
    make_level();
}

// Other bytes become '?', which keeps one visible character for each grid of a row.
char printable(uint8_t c) { return c >= 32 && c < 127 ? static_cast<char>(c) : '?'; }

// The first match wins: player, monster, top object, trap, terrain. With terrain_only the player
// is still drawn.
char grid_glyph(int y, int x, bool terrain_only) {
    if (y == player->pos_y && x == player->pos_x) return '@';
    if (!terrain_only) {
        const int m = cave_monster_index[y][x];
        if (m > 0 && monster_list && monster_list[m].race > 0)
            return printable(monster_kind_list[monster_list[m].race].default_char);
        if (const object_entry* o = grid_pile_top(y, x); o && o->k_idx > 0)
            return printable(object_kind_list[o->k_idx].default_char);
        if (cave_info[y][x] & cave_flags.has_trap) return '^';
    }
    return printable(feature_list[cave_feat[y][x]].default_char);
}

// What the build report must show of the rooms.
const char* broken_room_rule(int depth) {
    int counts[ROOM_TYPE_COUNT] = {};
    int budget = 0;
    for (int i = 0; i < room_log.count; i++) {
        const built_room_entry& r = room_log.rooms[i];
        if (r.type >= ROOM_TYPE_COUNT) return "room type";
        if (depth < room_profiles[r.type].min_depth) return "room below its depth";
        if (depth == 1 && r.type != 1 && r.type != 2 && r.type != 7) return "depth 1 room type";
        if (!last_generation.gate) {
            // The sum is tested before the room's own cost is added, so one room may carry it past
            // the limit. If the limit were 50, a room of cost 10 would pass at 50 spent, and the
            // next would fail at 60.
            if (budget > ROOM_BUDGET_LIMIT) return "room budget";
            budget += room_cost(r.type);
        }
        counts[r.type]++;
        if (map_view_rows <= 32) {
            if (r.type == 1 && (r.variant == 3 || r.variant == 4)) return "tall ordinary room";
            if (r.type == 3 && r.variant >= 4) return "tall cross room";
            if (r.type == 4 && r.variant >= 8) return "tall inner room";
        }
        // A negative plan means that the room was not built from a vault plan.
        if (r.plan >= 0) {
            // Every 'X' off the border is still a template wall.
            const vault_plan& v = vault_list[r.plan];
            // Read as unsigned, because with a signed char the counts from 128 up would turn
            // negative.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(vault_texts + v.map);
            std::vector<char> cells;
            // The map is run-length coded: a byte of 128 or more repeats the next one, less 128
            // times. The bytes 131 and 'X' stand for three walls; smaller bytes stand for
            // themselves.
            while (*p && cells.size() < size_t(v.height) * v.width) {
                if (*p >= 128) {
                    // A count without a character after it ends the text; stepping over both bytes
                    // would run past the terminator.
                    if (!p[1]) break;
                    for (int n = 0; n < *p - 128; n++) cells.push_back(static_cast<char>(p[1]));
                    p += 2;
                } else {
                    cells.push_back(static_cast<char>(*p++));
                }
            }
            for (size_t c = 0; c < cells.size(); c++) {
                if (cells[c] != 'X') continue;
                // Cells are stored row by row: with a width of 10, cell 23 is row 2, column 3. For
                // a mirrored plan the same offsets count from the bottom or the right edge.
                const int i2 = static_cast<int>(c) / v.width, j2 = static_cast<int>(c) % v.width;
                const int y = (r.mirror & VAULT_FLIP_ROWS) ? r.bottom - i2 : r.top + i2;
                const int x = (r.mirror & VAULT_FLIP_COLS) ? r.right - j2 : r.left + j2;
                if (grid_in_interior(y, x) && cave_feat[y][x] != feat.template_permanent_wall) return "template wall";
            }
        }
    }
    // The most rooms allowed, indexed by room type; 0 means that the type must not appear. A type
    // added without a number here would get 0 as well.
    const int caps[ROOM_TYPE_COUNT] = {0, 30, 99, 99, 99, 1, 1, 99, 2, 1, 1};
    for (int t = 0; t < ROOM_TYPE_COUNT; t++)
        if (!last_generation.gate && counts[t] > caps[t]) return "room cap";
    // A room of type 9 rules out types 5 and 6 and allows one of type 8 at most.
    if (!last_generation.gate && counts[9] && (counts[5] || counts[6] || counts[8] > 1)) return "greater vault exclusions";
    if (!last_generation.gate && counts[6] && (counts[5] || counts[8] > 1)) return "chambers exclusions";
    // A destroyed level must be deeper than 5, without a quest or a gate, and hold no room of
    // types 5, 6, 8 or 9.
    if (last_generation.destroyed &&
        (depth <= 5 || quest_kind_at_depth(depth) || last_generation.gate || counts[5] + counts[6] + counts[8] + counts[9]))
        return "destroyed level";
    for (const gen_loop_stat& l : gen_loop_stats)
        if (l.max > (l.guard ? l.cap / 2 : l.cap)) return "capped loop";
    return nullptr;
}

// Adds up over the whole run and is printed at the end.
int essences_seen = 0;

// Essences form only on dungeon levels, each a stack of 1..99 of a known
// type in the pile of an interior grid that holds objects.
const char* broken_essence_rule(bool town) {
    for (int i = 1; i < object_list_size; i++) {
        const object_entry& o = object_list[i];
        // A zero k_idx marks a slot without an object.
        if (!o.k_idx || o.tval != tval.essence) continue;
        if (town) return "essence in the town";
        essences_seen++;
        if (o.quantity < 1 || o.quantity > 99 || o.sval > 18) return "essence stack";
        const int y = o.grid_y, x = o.grid_x;
        // An object with a holder does not lie on the floor, so it fails as well.
        if (o.holder || !grid_in_interior(y, x) || !(feature_list[cave_feat[y][x]].flags & TF_OBJECT))
            return "essence grid";
        bool in_pile = false;
        // Follows the pile from its top object until this one turns up or the chain ends with 0.
        for (int p = grid_pile_index[y][x]; p > 0 && !in_pile; p = object_list[p].next_in_pile) in_pile = p == i;
        if (!in_pile) return "essence pile";
    }
    return nullptr;
}

// The rules every level keeps; the first one broken, or null.
const char* broken_invariant(int depth) {
    const bool town = depth == 0;
    // The town has one fixed size. Dungeon sizes are multiples of 11 within the limits, so 44 by
    // 66 passes and 45 by 66 does not.
    if (town ? (level_height != 22 || level_width != 66)
             : (level_height % 11 || level_width % 11 || level_height < 33 || level_height > 88 ||
                level_width < 33 || level_width > 154))
        return "size";
    const int frame = town ? feat.building_wall : feat.permanent_wall;
    int downs = 0;
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) {
            const bool border = y == 0 || x == 0 || y == level_height - 1 || x == level_width - 1;
            if (border && cave_feat[y][x] != frame) return "frame";
            if (cave_info[y][x] & cave_flags.temp_mark) return "temp_mark left";
            const bool marked = (cave_info[y][x] & cave_flags.has_trap) != 0;
            // Checked in both directions: a mark without a trap fails, and so does a trap without
            // a mark.
            if (marked != cave_trap_check(y, x, 0)) return "trap mark";
            const int m = cave_monster_index[y][x];
            // The grid and the monster must point at each other. Negative values are left to the
            // player check further down.
            if (m > 0 && (!monster_list || monster_list[m].race <= 0 || monster_list[m].y != y || monster_list[m].x != x))
                return "monster grid";
            if (grid_pile_index[y][x] && (border || !(feature_list[cave_feat[y][x]].flags & TF_OBJECT)))
                return "object grid";
            const int f = cave_feat[y][x];
            // Skipped only after the frame, mark, trap, monster and object checks, which hold for
            // the player's grid too.
            if (y == player->pos_y && x == player->pos_x) continue;  // the arrival stair has its own rules
            if (f == feat.down_staircase || f == feat.down_shaft) downs++;
            if (f == feat.down_shaft && (depth > 125 || depth == 98 || depth == 99)) return "down shaft depth";
            if (f == feat.up_shaft && (depth <= 4 || depth == 100 || depth == 101)) return "up shaft depth";
        }
    if (temp_grid_list.count) return "temp list";
    const int py = player->pos_y, px = player->pos_x;
    // The player's grid must be the one marked -1 in the monster index.
    if (!grid_in_interior(py, px) || cave_monster_index[py][px] != -1) return "player grid";
    if ((cave_info[py][px] & cave_flags.has_trap) || grid_pile_index[py][px]) return "player's grid holds something";
    if (town && cave_feat[py][px] != feat.down_staircase) return "town staircase";
    // The deepest level, 127, and a level with quest kind 1 may lack a way down. The stair under
    // the player is not counted here.
    if (!town && depth < 127 && quest_kind_at_depth(depth) != 1 && downs == 0) return "no way down";
    if (depth == 127 && (downs || cave_feat[py][px] == feat.down_staircase)) return "a way down from 127";
    for (int i = 1; i < trap_list_size; i++) {
        const trap_record& t = trap_list[i];
        if (!t.kind) continue;
        if (!(feature_list[cave_feat[t.y][t.x]].flags & TF_TRAP)) return "trap terrain";
        // Trap doors are refused on 127 and on any level that has a quest.
        if (t.kind == TRAP_TRAP_DOOR && (depth > 126 || quest_kind_at_depth(depth))) return "trap door";
        if (t.kind == TRAP_HEX && depth < 30) return "hex";
    }
    if (trap_list_size > size_limits.traps - 49) return "trap count";
    // Generation may shift these two depths for a while, but they must equal the level's depth
    // again when it ends.
    if (object_depth != depth || monster_level != depth) return "depths not restored";
    // This check also counts the essences, so an entry that broke an earlier rule adds nothing to
    // the total.
    if (const char* broken = broken_essence_rule(town)) return broken;
    if (monster_theme.installed || race_alloc_filter) return "theme left";
    return town ? nullptr : broken_room_rule(depth);
}

// Exit status 2 means wrong use or an output file that cannot be opened; 1 is kept for broken
// invariants.
int usage() {
    std::fprintf(stderr,
                 "usage: level_catalog [--entry K] [--first N] [--write FILE] [--bones DIR]\n"
                 "       level_catalog --picture <dungeon|gate|short|town-day|town-night> <depth> <seed> [--terrain]\n");
    return 2;
}

// The whole text must be a number: the end pointer catches "12x" and the first character an empty
// text. On failure the target keeps its value.
bool parse_int(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

// The bone directory of the run: the one given, or an empty one of the
// program's own, so that bone files left by play never change a digest.
struct bone_directory {
    // Stays empty when the directory came from the command line, so the destructor removes nothing
    // but a directory created here.
    std::string made;
    ~bone_directory() {
        // The error goes into a variable because an exception leaving a destructor would end the
        // program.
        std::error_code ignored;
        if (!made.empty()) std::filesystem::remove_all(made, ignored);
    }
};
// Global, so the removal happens at normal exit, after the last level has been built.
bone_directory own_bones;

void use_bone_directory(const char* given) {
    std::string dir;
    if (given) {
        dir = given;
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmire-catalog-bones-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, which is why the pattern
        // has to be a writable string.
        if (!mkdtemp(pattern.data())) quit_with("no bone directory");
        own_bones.made = dir = pattern;
    }
    // Replaces the path that start_headless has set up, so it is called after it.
    string_release(lib_dir_bone);
    lib_dir_bone = string_duplicate(dir.c_str());
}

void start_headless() {
    // The last argument, 0, keeps a value that the environment already has.
    setenv("QUELMIRE_MACHINE", "headless", 0);
    const char* lib = std::getenv("Quelmire_PATH");
    char path[1024];
    format_bounded(path, sizeof path, "%s/", lib ? lib : "./lib");
    set_lib_paths(path);
    char name[] = "level_catalog";
    char* argv[] = {name, nullptr};
    if (init_dos_display(1, argv) != 0) quit_with("no display");
    game_data_init();
    if (!object_list) allocate_object_list();
    // Taken here, before any level is made, so that the copies hold the data as loaded.
    take_snapshots();
}

}  // namespace

int main(int argc, char** argv) {
    long only = -1;
    long first = ROUNDS * KINDS_PER_ROUND;
    const char* write_path = nullptr;
    bool picture = false, terrain_only = false;
    const char* bones = nullptr;
    std::string picture_kind;
    long picture_depth = 0, picture_seed = 0;
    for (int i = 1; i < argc; i++) {
        // An option without its value fails the argc test, falls through the chain and ends in the
        // usage text.
        if (!std::strcmp(argv[i], "--entry") && i + 1 < argc) {
            if (!parse_int(argv[++i], 0, ROUNDS * KINDS_PER_ROUND - 1, &only)) return usage();
        } else if (!std::strcmp(argv[i], "--first") && i + 1 < argc) {
            if (!parse_int(argv[++i], 1, ROUNDS * KINDS_PER_ROUND, &first)) return usage();
        } else if (!std::strcmp(argv[i], "--write") && i + 1 < argc) {
            write_path = argv[++i];
        } else if (!std::strcmp(argv[i], "--picture") && i + 3 < argc) {
            picture = true;
            picture_kind = argv[++i];
            if (!parse_int(argv[++i], 0, 127, &picture_depth)) return usage();
            if (!parse_int(argv[++i], 0, 0x7fffffff, &picture_seed)) return usage();
        } else if (!std::strcmp(argv[i], "--terrain")) {
            terrain_only = true;
        } else if (!std::strcmp(argv[i], "--bones") && i + 1 < argc) {
            bones = argv[++i];
        } else {
            return usage();
        }
    }
    if (picture) {
        entry_spec s{};
        if (picture_kind == "dungeon") s = {"dungeon", static_cast<int>(picture_depth), 0, 1, 44};
        else if (picture_kind == "gate") s = {"gate", static_cast<int>(picture_depth), static_cast<int>(picture_depth), 1, 44};
        else if (picture_kind == "short") s = {"short", static_cast<int>(picture_depth), 0, 1, 22};
        else if (picture_kind == "town-day") s = {"town-day", 0, 0, 1, 44};
        else if (picture_kind == "town-night") s = {"town-night", 0, 0, 50000, 44};
        else return usage();
        start_headless();
        use_bone_directory(bones);
        // Round 0 means no arrival stairs and no ironman mode. The one seed given serves both the
        // level and the town, while catalog entries use two.
        build_entry(s, 0, static_cast<uint32_t>(picture_seed), static_cast<uint32_t>(picture_seed));
        for (int y = 0; y < level_height; y++) {
            std::string row;
            for (int x = 0; x < level_width; x++) row += grid_glyph(y, x, terrain_only);
            std::printf("%s\n", row.c_str());
        }
        std::printf("size %dx%d depth %d feeling %d player %d,%d\n", level_height, level_width, player->dungeon_level,
                    level_feeling, player->pos_y, player->pos_x);
        close_dos_display();
        return 0;
    }

    start_headless();
    use_bone_directory(bones);
    // Opened before the long run, so a bad path is reported at once.
    FILE* out = write_path ? std::fopen(write_path, "w") : nullptr;
    if (write_path && !out) {
        std::fprintf(stderr, "cannot write %s\n", write_path);
        return 2;
    }
    reset_loop_stats();
    fnv total;
    long grids = 0;
    int levels = 0, dungeon_levels = 0, reachable = 0, broken_count = 0;
    // The counter may already have moved, so the difference is what gets printed.
    const uint64_t failed_opens_before = ghost_bone_failed_opens;
    double total_ms = 0, slowest_ms = 0;
    int slowest = 0;
    for (int k = 0; k < first; k++) {
        // Skipped entries still advance k, which sets kind, round and seeds, so one entry built
        // alone matches its place in the full run.
        if (only >= 0 && k != only) continue;
        const entry_spec s = spec_of(k % KINDS_PER_ROUND);
        const auto start = std::chrono::steady_clock::now();
        // Entry 87 gets level seed 1087 and town seed 7087. The time measured covers the reset as
        // well as the generation.
        build_entry(s, k / KINDS_PER_ROUND, 1000u + static_cast<uint32_t>(k), 7000u + static_cast<uint32_t>(k));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total_ms += ms;
        if (ms > slowest_ms) {
            slowest_ms = ms;
            slowest = k;
        }
        if (const char* broken = broken_invariant(player->dungeon_level)) {
            std::printf("invariant %d %s\n", k, broken);
            broken_count++;
        }
        const uint64_t digest = level_digest();
        // Feeds the level digest into the total low byte first, so the total depends on which
        // entries ran and in what order.
        for (int b = 0; b < 8; b++) total.byte(static_cast<uint8_t>(digest >> (8 * b)));
        levels++;
        grids += static_cast<long>(level_height) * level_width;
        // Town levels are left out of the reachable percentage.
        if (player->dungeon_level > 0) {
            dungeon_levels++;
            if (down_stair_reachable()) reachable++;
        }
        char line[200];
        // The line holds no timing, so files written by two runs can be compared directly.
        format_bounded(line, sizeof line, "entry %d %s depth %d seed %d size %dx%d restarts %d feeling %d digest %016llx",
                       k, s.kind, player->dungeon_level, 1000 + k, level_height, level_width,
                       last_generation.restarts, level_feeling, static_cast<unsigned long long>(digest));
        std::printf("%s\n", line);
        if (out) std::fprintf(out, "%s\n", line);
    }
    for (const gen_loop_stat& l : gen_loop_stats) std::printf("loop %s max %d cap %d\n", l.name, l.max, l.cap);
    // No time is spent if no entry ran, for example when --entry lies beyond --first; the rates
    // then print as 0 instead of dividing by zero.
    const double seconds = total_ms / 1000.0;
    std::printf("catalog %d levels %ld grids %.1f ms %.0f levels/s %.0f grids/s slowest %d %.2f ms reachable %d%% digest %016llx\n",
                levels, grids, total_ms, seconds > 0 ? levels / seconds : 0.0, seconds > 0 ? grids / seconds : 0.0,
                slowest, slowest_ms, dungeon_levels ? reachable * 100 / dungeon_levels : 0,
                static_cast<unsigned long long>(total.h));
    std::printf("essences %d\n", essences_seen);
    std::printf("bone files failed %llu\n", static_cast<unsigned long long>(ghost_bone_failed_opens - failed_opens_before));
    if (out) std::fclose(out);
    close_dos_display();
    return broken_count ? 1 : 0;
}
