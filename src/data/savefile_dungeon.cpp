/*
 * Writes the current level to the savefile stream and rebuilds it from there: header, grids,
 * objects, monsters and lore, effects, then traps. savefile_transfer_dungeon picks the direction,
 * and the record transfers serve both, so their field order is the file format. Reading empties
 * the level, checks each count against its table before filling it, and holds the objects back
 * until monsters and traps have their slots, because an object may be carried by either. Entries
 * that cannot be used are left out with a note where the level can stand without them; other
 * errors end the load with a non-zero result.
 */
#include "data/savefile_dungeon.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/format.h"
#include "core/random.h"
#include "core/strings.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "data/savefile_bytes.h"
#include "data/savefile_layout.h"
#include "data/savefile_records.h"
#include "state/terrain.h"
#include "monsters/ghost_bones.h"
#include "monsters/monster_list.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "state/play_state.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "state/level_storage.h"
#include "state/effects.h"
#include "state/trap_list.h"

namespace {

// The reader stops by counting grids, not by looking for a sentinel. The sentinels prove that
// reader and writer are still in step after the last run.
constexpr uint16_t FLAG_SENTINEL = 0xFFFF;
constexpr uint8_t FEATURE_SENTINEL = 255;
// A run's length is stored in one byte.
constexpr uint8_t RUN_LIMIT = 255;
constexpr int MAX_DEPTH = 127;
constexpr int TRAP_KINDS = 20;

bool reading() { return savefile_direction != 0; }

// Returns -1 so that a caller can report and fail in one statement.
int note(const char* text) {
    savefile_note(text);
    return -1;
}

template <typename... A>
int notef(const char* format, const A&... a) {
    char text[SAVEFILE_NOTE_SIZE];
    format_bounded(text, sizeof text, format, a...);
    savefile_note(text);
    return -1;
}

// Checks the upper bound alone, so f must not be negative. An entry whose name is 0 counts as
// undefined.
bool defined_feature(int f) { return f < size_limits.features && feature_list && feature_list[f].name != 0; }

// ---------------------------------------------------------------------------
// Grids

// Runs of (count, value) in row order; a first value other than 0 begins
// with an empty run, as the format has it.
template <typename V, typename Get, typename Put>
void write_runs(Get get, Put put_value, V sentinel) {
    // Starting at 0 with no length is what makes the empty first run: grids 5 5 give (0, 0) (2,
    // 5), while 0 0 0 5 5 give (3, 0) (2, 5).
    V run_value = 0;
    uint8_t run_length = 0;
    for (int y = 0; y < level_height; y++) {
        for (int x = 0; x < level_width; x++) {
            const V v = get(y, x);
            // A full run is closed even when the value goes on: 300 equal grids become a run of
            // 255 and one of 45. Without this the length would wrap to 0.
            if (v != run_value || run_length == RUN_LIMIT) {
                savefile_io_u8(&run_length);
                put_value(run_value);
                run_value = v;
                run_length = 1;
            } else {
                run_length++;
            }
        }
    }
    // The loop writes a run when the next one begins, so the last one is still waiting here.
    if (run_length) {
        savefile_io_u8(&run_length);
        put_value(run_value);
    }
    put_value(sentinel);
}

void write_grids() {
    write_runs<uint16_t>([](int y, int x) { return static_cast<uint16_t>(cave_info[y][x] & CAVE_INFO_SAVED_BITS); },
                         [](uint16_t v) { savefile_io_u16(&v); }, FLAG_SENTINEL);
    write_runs<uint8_t>([](int y, int x) { return cave_feat[y][x]; }, [](uint8_t v) { savefile_io_u8(&v); },
                        FEATURE_SENTINEL);
}

// Reads runs until every grid is filled; fill(y, x, value) false refuses.
template <typename V, typename Read, typename Fill>
int read_runs(Read read_value, Fill fill) {
    // The level size from the header decides how many grids are due, so read_header must have
    // stored it.
    const int total = level_height * level_width;
    int filled = 0;
    while (filled < total) {
        uint8_t count = 0;
        savefile_io_u8(&count);
        const V v = read_value();
        // Tested before the run is used, because reads past the end give invented values. It also
        // ends a stream of empty runs, which fill nothing.
        if (savefile_stream->truncated) return -1;
        if (count > total - filled) return note("A grid run passes the end of the level.");
        for (int i = 0; i < count; i++, filled++) {
            // The running count gives the position: with a width of 100, grid 250 is row 2, column
            // 50.
            if (!fill(filled / level_width, filled % level_width, v)) return -1;
        }
    }
    return 0;
}

int read_grids() {
    auto read16 = [] {
        uint16_t v = 0;
        savefile_io_u16(&v);
        return v;
    };
    auto read8 = [] {
        uint8_t v = 0;
        savefile_io_u8(&v);
        return v;
    };
    if (read_runs<uint16_t>(read16, [](int y, int x, uint16_t v) {
            // The mask is applied on reading too, so bits that are not meant to be saved cannot
            // enter from a file.
            cave_info[y][x] = static_cast<uint16_t>(v & CAVE_INFO_SAVED_BITS);
            return true;
        }) != 0)
        return -1;
    // Read through the same 16-bit reader as the runs, and before the terrain runs, which follow
    // it directly.
    if (read16() != FLAG_SENTINEL) return note("cave_info sentinel failed!");
    const bool raise = savefile_older_than(0, 9, 9, 21);
    if (read_runs<uint8_t>(read8, [raise](int y, int x, uint8_t v) {
            int f = v;
            if (raise && f >= 64 && f <= 72) f += 20;
            if (!defined_feature(f)) {
                notef("Unknown terrain (%d) at (%d, %d).", f, y, x);
                return false;
            }
            set_grid_feature(y, x, f);
            return true;
        }) != 0)
        return -1;
    if (read8() != FEATURE_SENTINEL) return note("cave_feat sentinel failed!");
    return 0;
}

// ---------------------------------------------------------------------------
// Effects

void transfer_effect(effect_record& e) {
    savefile_io_u8(&e.kind);
    savefile_io_u8(&e.projection);
    savefile_io_u8(&e.y);
    savefile_io_u8(&e.x);
    savefile_io_s16(&e.target_y);
    savefile_io_s16(&e.target_x);
    savefile_io_s8(&e.countdown);
    savefile_io_s8(&e.interval);
    savefile_io_u8(&e.age);
    savefile_io_u8(&e.lifetime);
    savefile_io_s16(&e.power);
    savefile_io_s16(&e.radius);
    savefile_io_u16(&e.flags);
    if (!savefile_older_than(0, 9, 9, 13)) savefile_io_filler16(1);
    savefile_io_filler16(2);
}

void transfer_effect_grid(effect_grid_entry& g) {
    savefile_io_u8(&g.row);
    savefile_io_u8(&g.column);
    savefile_io_u8(&g.effect);
    savefile_io_u8(&g.spare);
    // Two spare words end each entry; they must be read even though nothing uses them, or the next
    // entry would start too early.
    savefile_io_filler16(2);
}

// ---------------------------------------------------------------------------
// Writing

int write_dungeon() {
    // Both lists are squeezed before their sizes are taken, because the sizes and the slot numbers
    // that go into the file must describe the final order.
    squeeze_object_list(0);
    compact_monster_list(0);
    // Lore is written for races 0 up to the monster count, so a list longer than the race table
    // would run past its end.
    if (monster_list_size > size_limits.monster_races) return -1;
    int16_t depth = player->dungeon_level;
    savefile_io_s16(&depth);
    savefile_io_filler16(1);
    savefile_io_s16(&player->pos_y);
    savefile_io_s16(&player->pos_x);
    savefile_io_u8(&level_height);
    savefile_io_u8(&level_width);
    savefile_io_filler16(2);
    write_grids();

    uint16_t objects = static_cast<uint16_t>(object_list_size);
    savefile_io_u16(&objects);
    // The count includes slot 0, which is not written: a size of 5 is followed by four objects.
    for (int i = 1; i < objects; i++) savefile_transfer_object(&object_list[i]);

    uint16_t monsters = static_cast<uint16_t>(monster_list_size);
    savefile_io_u16(&monsters);
    // The lore loop begins at 0 and the monster loop at 1, though both share one count. The reader
    // has to keep the same difference.
    for (int r = 0; r < monsters; r++) savefile_transfer_lore(r);
    for (int i = 1; i < monsters; i++) savefile_transfer_monster(&monster_list[i]);

    // The whole table goes out, free slots included, so the effect numbers held by the effect
    // grids stay valid.
    uint16_t effects = size_limits.effects;
    savefile_io_u16(&effects);
    for (int i = 0; i < effects; i++) transfer_effect(effect_list[i]);
    uint16_t effect_grids = static_cast<uint16_t>(effect_grid_count);
    savefile_io_u16(&effect_grids);
    for (int i = 0; i < effect_grids; i++) transfer_effect_grid(effect_grid_list[i]);

    uint16_t traps = static_cast<uint16_t>(trap_list_size);
    savefile_io_u16(&traps);
    // Unlike objects and monsters, traps are written from slot 0.
    for (int i = 0; i < traps; i++) savefile_transfer_trap(&trap_list[i]);
    return 0;
}

// ---------------------------------------------------------------------------
// Reading

int read_header(bool* skip) {
    // Values are read into locals, so a bad header leaves the player's depth and position as they
    // were.
    int16_t depth = 0, y = 0, x = 0;
    uint8_t height = 0, width = 0;
    savefile_io_s16(&depth);
    savefile_io_filler16(1);
    savefile_io_s16(&y);
    savefile_io_s16(&x);
    savefile_io_u8(&height);
    savefile_io_u8(&width);
    savefile_io_filler16(2);
    if (savefile_stream->truncated) return -1;
    if (depth < 0 || depth > MAX_DEPTH) {
        notef("Ignoring illegal dungeon depth (%d)", depth);
        *skip = true;
        // A bad depth is no failure: skip tells read_dungeon to drop the level and go on.
        return 0;
    }
    if (height < 1 || height > LEVEL_MAX_ROWS || width < 1 || width > LEVEL_MAX_COLUMNS) {
        return notef("Illegal level size (%d x %d).", height, width);
    }
    // Stored before the grids are read, since read_runs counts and places by this size.
    level_height = height;
    level_width = width;
    if (!grid_in_level(y, x)) {
        notef("Ignoring illegal player location (%d,%d).", y, x);
        return 1;
    }
    player->dungeon_level = depth;
    player->pos_y = y;
    player->pos_x = x;
    return 0;
}

int read_objects(std::vector<object_entry>* pending) {
    uint16_t count = 0;
    savefile_io_u16(&count);
    // Checked before the reserve and the loop, so a damaged count cannot ask for more entries than
    // the game has slots.
    if (count > size_limits.objects) return notef("Too many (%d) object entries!", count);
    pending->reserve(count);
    // Nothing is placed yet. Object i of the file lands at pending[i - 1], and place_objects
    // counts back from that.
    for (int i = 1; i < count; i++) {
        object_entry o{};
        if (savefile_transfer_object(&o) != 0) return note("Error reading item");
        pending->push_back(o);
    }
    return 0;
}

// slot_of[i] is the slot that the file's monster i took, 0 when it was left out.
int read_monsters(std::vector<int16_t>* slot_of) {
    uint16_t count = 0;
    savefile_io_u16(&count);
    // The one count drives both the lore and the monster loop, so it has to fit both tables.
    if (count > size_limits.monster_races || count > size_limits.monsters) {
        return notef("Too many (%d) monsters in the dungeon!", count);
    }
    // At least one element exists even for a count of 0, and each entry means "left out" until a
    // slot is found.
    slot_of->assign(std::max<int>(count, 1), 0);
    for (int r = 0; r < count; r++) {
        savefile_transfer_lore(r);
        if (savefile_stream->truncated) return -1;
    }
    for (int i = 1; i < count; i++) {
        dungeon_monster m{};
        savefile_transfer_monster(&m);
        if (savefile_stream->truncated) return -1;
        // A race this game does not have: the monster is left out.
        if (m.race < 1 || m.race >= size_limits.monster_races) {
            notef("Ignoring a monster of the unknown race %d.", m.race);
            // slot_of[i] stays 0, which makes place_objects drop whatever this monster carried.
            continue;
        }
        // Hit points divide the health bar; a target off the level is none.
        if (m.max_hit_points < 1) m.max_hit_points = 1;
        if ((m.target_y || m.target_x) && !grid_in_level(m.target_y, m.target_x)) m.target_y = m.target_x = 0;
        // The saved number refers to the file's object slots. place_objects builds the monster's
        // pile again from the holder fields.
        m.held_object = 0;
        // A ghost is fitted again from its file, without the depth test; one
        // that cannot be fitted keeps no name of its own.
        if (monster_kind_list[m.race].behaviour_flags & monster_flag(monster_behaviour_flag_names, "PLAYER_GHOST")) {
            if (!read_ghost_bones(m.race, &m, true)) copy_bounded(ghost_name, "Nobody", sizeof ghost_name);
        }
        // The slot need not equal i, for instance after a monster was left out, so objects and
        // targets must go through slot_of.
        const int slot = place_monster_copy(m.y, m.x, m);
        if (slot <= 0) return notef("Cannot place monster %d", i);
        (*slot_of)[i] = static_cast<int16_t>(slot);
    }
    if (request_fiddle_mode) savefile_note("Loaded Dungeon Monsters");
    return 0;
}

int read_effects() {
    // These files have no effect block, so not a single byte may be read here.
    if (savefile_older_than(0, 9, 9, 8)) return 0;
    uint16_t count = 0;
    savefile_io_u16(&count);
    if (count > size_limits.effects) return notef("Too many (%d) effects!", count);
    for (int i = 0; i < count; i++) {
        effect_record e{};
        transfer_effect(e);
        if (savefile_stream->truncated) return -1;
        // An effect off the level acts nowhere: it is left out.
        if (e.kind && !grid_in_level(e.y, e.x)) {
            notef("Ignoring effect %d out of bounds (%d, %d).", i, e.y, e.x);
            // The slot is passed over, not closed up, so later effects keep the numbers that the
            // effect grids use.
            continue;
        }
        effect_list[i] = e;
    }
    if (savefile_older_than(0, 9, 9, 23)) return 0;
    uint16_t grids = 0;
    savefile_io_u16(&grids);
    if (grids > EFFECT_GRID_LIST_SIZE) return notef("Too many (%d) effect grids!", grids);
    std::vector<effect_grid_entry> dropped;
    for (int i = 0; i < grids; i++) {
        effect_grid_entry g{};
        transfer_effect_grid(g);
        if (savefile_stream->truncated) return -1;
        // A grid off the level or of no effect is left out.
        if (!grid_in_level(g.row, g.column) || g.effect >= count || effect_list[g.effect].kind == 0) {
            notef("Ignoring effect grid %d (%d, %d).", i, g.row, g.column);
            // The saved grid flags may still mark this square; it is kept for clearing below.
            // Squares off the level have no flags to clear.
            if (grid_in_level(g.row, g.column)) dropped.push_back(g);
            continue;
        }
        // Kept entries close up, so the count grows by those alone and no gaps are left in the
        // list.
        effect_grid_list[effect_grid_count++] = g;
    }
    // The mark of a grid left out stays only where a kept entry covers it.
    for (const effect_grid_entry& g : dropped) cave_info[g.row][g.column] &= static_cast<uint16_t>(~cave_flags.has_effect);
    // All dropped squares have been cleared by now, so a square with both a dropped and a kept
    // entry ends up marked whatever their order in the file.
    if (!dropped.empty()) {
        for (int i = 0; i < effect_grid_count; i++) {
            const effect_grid_entry& g = effect_grid_list[i];
            for (const effect_grid_entry& d : dropped)
                if (d.row == g.row && d.column == g.column) cave_info[g.row][g.column] |= cave_flags.has_effect;
        }
    }
    if (request_fiddle_mode) savefile_note("Loaded Effects");
    return 0;
}

int read_traps() {
    uint16_t count = 0;
    savefile_io_u16(&count);
    if (count > size_limits.traps) return notef("Too many (%d) traps!", count);
    // Set before the traps are read because place_objects later checks trap holders against it.
    trap_list_size = static_cast<int16_t>(count);
    std::vector<trap_record> dropped;
    for (int i = 0; i < count; i++) {
        trap_record t{};
        savefile_transfer_trap(&t);
        if (savefile_stream->truncated) return -1;
        // A kind the trap table lacks: the slot stays free.
        if (t.kind >= TRAP_KINDS) {
            notef("Ignoring trap #%d of the unknown kind %d.", i, t.kind);
            if (grid_in_level(t.y, t.x)) dropped.push_back(t);
            // An empty record takes the slot, so the traps after it keep the numbers that objects
            // name as their holder.
            t = trap_record{};
        }
        // The file's object number is stale; the chain grows again in place_objects.
        t.held_object = 0;
        trap_list[i] = t;
        // A free slot has no position worth checking and must not mark a grid.
        if (!t.kind) continue;
        if (!grid_in_level(t.y, t.x)) return notef("Trap #%d is out of bounds (%d, %d)!", i, t.y, t.x);
        cave_info[t.y][t.x] |= cave_flags.has_trap;
        // A visible trap also marks its grid as remembered, whatever the saved grid flags said.
        if (t.flags & TRAP_VISIBLE) cave_info[t.y][t.x] |= cave_flags.remembered;
    }
    // The grid of a trap left out keeps its mark only with another trap on it.
    for (const trap_record& d : dropped) {
        bool other = false;
        // Runs after all traps are in, so a trap later in the file also keeps the mark. Emptied
        // slots have kind 0 and do not count.
        for (int i = 1; i < count && !other; i++) other = trap_list[i].kind && trap_list[i].y == d.y && trap_list[i].x == d.x;
        if (!other) cave_info[d.y][d.x] &= static_cast<uint16_t>(~cave_flags.has_trap);
    }
    return 0;
}

// Every object goes where its holder says, in file order, so the slots come
// out as they were saved; the chains are made afresh. An object held by a
// monster or a trap that was left out is left out with it.
int place_objects(const std::vector<object_entry>& pending, const std::vector<int16_t>& slot_of) {
    for (size_t n = 0; n < pending.size(); n++) {
        const int i = static_cast<int>(n) + 1;
        object_entry o = pending[n];
        // An empty entry is passed over, but i still follows the file's numbering for the
        // messages.
        if (o.k_idx == 0) continue;
        o.next_in_pile = 0;
        // The sign tells the kind of holder: 7 is the file's monster 7, -3 is trap 3, and 0 means
        // the object lies on the floor at its own grid.
        const int holder = o.holder;
        int16_t placed = 0;
        if (holder > 0) {
            // The bound comes first, because slot_of has one entry for each monster number the
            // file announced.
            if (holder >= static_cast<int>(slot_of.size())) return note("Invalid monster index");
            if (slot_of[holder] == 0) continue;
            placed = give_object_to_monster(slot_of[holder], o);
        } else if (holder < 0) {
            const int t = -holder;
            if (t >= trap_list_size) return notef("Cannot place object %d!", i);
            if (trap_list[t].kind == 0) continue;
            // A slot of 0 means that none could be had; the shared test at the end of the loop
            // reports it for all three kinds of holder.
            placed = obtain_object_slot();
            if (placed) {
                object_entry& held = object_list[placed];
                copy_object_entry(&held, &o);
                // An object inside a trap lies on no grid, so its floor position is cleared.
                held.grid_y = 0;
                held.grid_x = 0;
                // Appended: the load's first object decides how the trap acts.
                int16_t* link = &trap_list[t].held_object;
                // link moves to the place that holds the final 0: for a chain 4, 9 it ends at the
                // next_in_pile of object 9, and for an empty chain it stays on the trap's own
                // field. The guard allows as many steps as there are object slots, so a chain that
                // loops cannot hang the load.
                for (int guard = size_limits.objects; *link > 0 && guard-- > 0;) link = &object_list[*link].next_in_pile;
                *link = placed;
            }
        } else {
            if (!grid_in_level(o.grid_y, o.grid_x)) return notef("Cannot place object %d!", i);
            placed = pile_object_at_grid(o.grid_y, o.grid_x, &o);
        }
        if (!placed) return notef("Cannot place object %d!", i);
    }
    return 0;
}

int read_dungeon() {
    // Emptying the level resets what the player block has just read.
    const uint8_t glyphs = glyph_count, monster_traps = monster_trap_count;
    const int16_t bones = ghost_bone_number;
    const int16_t target = player->target_monster, target_kind = player->target_kind;
    const int16_t health_bar = player->health_bar_monster;
    // Placing things may draw random numbers; the file's generator state stands.
    const uint16_t saved_rng_index = rng_index;
    const auto saved_rng_table = rng_table;
    // Must come after the copies above and before read_header, so nothing of the old level mixes
    // with what is read.
    empty_current_level();
    glyph_count = glyphs;
    monster_trap_count = monster_traps;
    ghost_bone_number = bones;
    player->target_monster = target;
    player->target_kind = target_kind;
    player->health_bar_monster = health_bar;
    bool skip = false;
    if (const int r = read_header(&skip); r != 0) return r;
    if (skip) {
        // The rest of the block is left unread; a new level is made in the town.
        player->dungeon_level = 0;
        // Jumps to the two stored sums at the end: in a file of 1000 bytes to 992. The min keeps a
        // shorter file from wrapping below zero and gives position 0 instead.
        savefile_stream->pos = savefile_stream->bytes.size() - std::min(savefile_stream->bytes.size(), SAVEFILE_SUM_BYTES);
        return 0;
    }
    // Terrain comes first, so the player, monsters and objects are placed on the finished grids.
    if (read_grids() != 0) return -1;
    if (!place_player_at(player->pos_y, player->pos_x)) {
        return notef("Cannot place player (%d, %d)!", player->pos_y, player->pos_x);
    }
    // Both lists live for this load alone: pending holds the objects in file order, slot_of turns
    // file monster numbers into slots.
    std::vector<object_entry> pending;
    std::vector<int16_t> slot_of;
    if (read_objects(&pending) != 0) return -1;
    if (read_monsters(&slot_of) != 0) return -1;
    if (read_effects() != 0) return -1;
    if (read_traps() != 0) return -1;
    // Last, though the objects stand before the monsters in the file, since holders must have
    // their slots by now.
    if (place_objects(pending, slot_of) != 0) return -1;
    squeeze_object_list(0);
    compact_monster_list(0);
    // The target and the health bar follow their monsters to their slots.
    for (int16_t* m : {&player->target_monster, &player->health_bar_monster}) {
        // If the file's monster 5 took slot 4, a target of 5 becomes 4; if it was left out, the
        // target becomes 0. Values outside the list are left alone.
        if (*m > 0 && *m < static_cast<int>(slot_of.size())) *m = slot_of[static_cast<size_t>(*m)];
    }
    const player_record& p = *player;
    // A trap being set at a position off this level could not be finished, so the whole action is
    // dropped.
    if (p.trap_setting_turns && !grid_in_level(p.trap_setting_y, p.trap_setting_x)) {
        player->trap_setting_turns = 0;
        player->trap_setting_y = 0;
        player->trap_setting_x = 0;
    }
    clear_stale_monster_targets();
    // Put back after the last placing call, so the random numbers drawn during the load do not
    // change what the saved game draws next.
    rng_index = saved_rng_index;
    rng_table = saved_rng_table;
    // Set at the very end: the failed and skipped loads above return with the 0 that
    // empty_current_level stored.
    level_is_live = 1;
    return 0;
}

}  // namespace

void empty_current_level() {
    // Cleared before anything is removed, so the level does not count as live while it is half
    // empty.
    level_is_live = 0;
    remove_all_objects();
    clear_monster_list();
    wipe_trap_list();
    wipe_effect_list();
    // The one test stands for all four grid arrays. The lists above are emptied while the arrays
    // still hold their old contents.
    if (cave_info) {
        // Each array is one block of rows.
        std::memset(cave_info, 0, sizeof cave_info[0] * LEVEL_MAX_ROWS);
        // The size of one element is a full row, so the whole array is cleared and not just the
        // part the current level covers.
        std::memset(cave_feat, 0, sizeof cave_feat[0] * LEVEL_MAX_ROWS);
        std::memset(grid_pile_index, 0, sizeof grid_pile_index[0] * LEVEL_MAX_ROWS);
        std::memset(cave_monster_index, 0, sizeof cave_monster_index[0] * LEVEL_MAX_ROWS);
    }
}

int savefile_transfer_dungeon() {
    // Refuses before a byte is moved when one of these stores has not been allocated, in either
    // direction.
    if (!cave_info || !object_list || !monster_list || !trap_list || !effect_list) return -1;
    return reading() ? read_dungeon() : write_dungeon();
}
