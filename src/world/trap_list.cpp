/*
 * Keeps the traps of the level in one flat array and answers questions about them by scanning it.
 * Slot 0 is not used, and a record of kind 0 is a free slot. The has_trap flag on a cave grid says
 * whether a scan is worthwhile: setting a trap writes both record and flag, and checks that find
 * no record drop the flag. The glyph and monster trap counters must change together with the
 * records. allocate_trap_list() has to run before traps can be set, and install_trap_list_hooks()
 * before other modules can reach the list through the hooks.
 */
#include "world/trap_list.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "ui/input.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "monsters/monster_stand_ins.h"
#include "objects/floor_drops.h"
#include "objects/object_record.h"
#include "objects/piles.h"
#include "state/player_record.h"
#include "world/generate.h"
#include "state/grids.h"
#include "world/map_draw.h"
#include "world/map_services.h"
#include "state/traps.h"

trap_record* trap_list = nullptr;
// One past the highest slot in use, so scans run from 1 to size - 1. Both 0 and 1 mean no traps,
// and free slots may lie in between.
int16_t trap_list_size = 0;
uint8_t glyph_count = 0;
uint8_t monster_trap_count = 0;

// While this is null, objects held by a removed trap are not placed on the floor.
void (*drop_object_near_hook)(const object_entry*, int, int, int) = nullptr;

// Frees the old list first, so it can be called again for a new level. At least one slot is made
// even with a limit of 0, and the zeroed records all count as free.
void allocate_trap_list() {
    free_trap_list();
    const int slots = std::max<int>(size_limits.traps, 1);
    trap_list = new trap_record[slots]{};
    trap_list_size = 0;
    glyph_count = 0;
    monster_trap_count = 0;
}

// Deleting null does nothing, so a second call is harmless. The null pointer is what the other
// functions test for.
void free_trap_list() {
    delete[] trap_list;
    trap_list = nullptr;
    trap_list_size = 0;
    glyph_count = 0;
    monster_trap_count = 0;
}

// The bounds test must come first, as it guards the array access.
static bool grid_marked(int y, int x) {
    return grid_in_level(y, x) && (cave_info[y][x] & cave_flags.has_trap) != 0;
}

static bool kind_known(int kind) { return kind > 0 && kind < TRAP_KIND_COUNT; }

// Finds hidden traps as well as visible ones.
bool trap_of_kind_at(int y, int x, int kind) {
    if (!trap_list || !grid_marked(y, x)) return false;
    for (int i = 1; i < trap_list_size; i++) {
        const trap_record& t = trap_list[i];
        if (t.kind == kind && t.y == y && t.x == x) return true;
    }
    return false;
}

bool cave_loose_rock(int y, int x) { return trap_of_kind_at(y, x, TRAP_LOOSE_ROCK); }
// cave_glyph and cave_monster_trap reach these through the monster module's hooks.
static bool glyph_at(int y, int x) { return trap_of_kind_at(y, x, TRAP_GLYPH); }
static bool monster_trap_at(int y, int x) { return trap_of_kind_at(y, x, TRAP_MONSTER_TRAP); }
bool cave_pit(int y, int x) { return trap_of_kind_at(y, x, TRAP_PIT); }

// Mode 0 accepts any trap, a positive mode visible ones and a negative mode hidden ones. It scans
// without looking at the flag first, which is how it can correct a stale one.
bool cave_trap_check(int y, int x, int mode) {
    if (!grid_in_level(y, x)) return false;
    bool any = false;
    if (trap_list) {
        for (int i = 1; i < trap_list_size; i++) {
            const trap_record& t = trap_list[i];
            if (!t.kind || t.y != y || t.x != x) continue;
            // Recorded before the visibility test: a hidden trap answers false to mode 1, but its
            // grid must keep the flag.
            any = true;
            const bool visible = (t.flags & TRAP_VISIBLE) != 0;
            if (mode == 0 || (mode > 0 && visible) || (mode < 0 && !visible)) return true;
        }
    }
    if (!any) {
        // A stale mark: the map memory decides the grid again.
        cave_info[y][x] &= static_cast<uint16_t>(~(cave_flags.has_trap | cave_flags.remembered));
        remember_grid(y, x);
    }
    return false;
}

bool cave_visible_trap(int y, int x) { return grid_marked(y, x) && cave_trap_check(y, x, 1); }
bool cave_invisible_trap(int y, int x) { return grid_marked(y, x) && cave_trap_check(y, x, -1); }

bool cave_visible_real_trap(int y, int x) {
    if (!trap_list || !grid_marked(y, x)) return false;
    for (int i = 1; i < trap_list_size; i++) {
        const trap_record& t = trap_list[i];
        if (!kind_known(t.kind) || t.y != y || t.x != x || !(t.flags & TRAP_VISIBLE)) continue;
        // A loose rock does not end the scan, so a visible trap after it on the same grid is still
        // found.
        if (!(trap_kind[t.kind].flags & trap_kind_flags.loose_rock)) return true;
    }
    return false;
}

int count_traps_at(int y, int x, int mode) {
    if (!trap_list || !grid_marked(y, x)) return 0;
    const uint16_t real_random = trap_kind_flags.real | trap_kind_flags.random;
    int count = 0;
    for (int i = 1; i < trap_list_size; i++) {
        const trap_record& t = trap_list[i];
        if (!kind_known(t.kind) || t.y != y || t.x != x) continue;
        // The comparison demands both bits; a plain nonzero test would also let through kinds with
        // only one of them.
        if ((trap_kind[t.kind].flags & real_random) != real_random) continue;
        const bool visible = (t.flags & TRAP_VISIBLE) != 0;
        if (mode == 0 || (mode > 0 && visible) || (mode < 0 && !visible)) count++;
    }
    return count;
}

// The first matching record decides the look. Either pointer may be null, and neither target is
// written when the result is false.
bool trap_display_at(int y, int x, uint8_t* attr, uint8_t* chr, bool visible_only) {
    if (!grid_marked(y, x)) return false;
    bool any = false;
    if (trap_list) {
        for (int i = 1; i < trap_list_size; i++) {
            const trap_record& t = trap_list[i];
            if (!kind_known(t.kind) || t.y != y || t.x != x) continue;
            any = true;
            if (visible_only && !(t.flags & TRAP_VISIBLE)) continue;
            if (attr) *attr = trap_kind[t.kind].attr;
            if (chr) *chr = trap_kind[t.kind].chr;
            return true;
        }
    }
    // Only a grid with no known trap at all loses the flag. A trap that is merely hidden keeps it.
    if (!any) cave_info[y][x] &= static_cast<uint16_t>(~cave_flags.has_trap);
    return false;
}

bool trap_placement_allowed(int y, int x) {
    if (!grid_in_level(y, x) || !feature_list) return false;
    // This limits a grid to one trap at a time.
    if (cave_info[y][x] & cave_flags.has_trap) return false;
    return (feature_list[cave_feat[y][x]].flags & TF_TRAP) != 0;
}

int quest_kind_at_depth(int level) {
    if (level <= 0 || !quest_list) return 0;
    for (int i = 1; i < size_limits.quests; i++) {
        if (quest_list[i].level == level) return quest_list[i].kind;
    }
    return 0;
}

// Draws up to 50 times until a kind fits and gives 0 if none did, which makes set_random_trap()
// fail. The level argument is held against the kind's minimum depth, while the trap door test uses
// the player's own depth.
static int draw_random_trap_kind(int level) {
    const uint16_t real_random = trap_kind_flags.real | trap_kind_flags.random;
    const int depth = player->dungeon_level;
    for (int n = 0; n < 50; n++) {
        const int k = random_below(TRAP_KIND_COUNT);
        if ((trap_kind[k].flags & real_random) != real_random) continue;
        if (level < trap_kind[k].min_depth) continue;
        if (k == TRAP_TRAP_DOOR) {
            // No trap door on a quest level or below depth 126.
            if (quest_kind_at_depth(depth) == 0 && depth <= 126) return k;
        } else if (k >= 7 && k <= 15) {
            return k;
        }
    }
    return 0;
}

bool set_random_trap(int y, int x, int kind, int level) {
    if (!trap_list || !trap_placement_allowed(y, x)) return false;
    // While a level is built, the last 50 slots stay free for play.
    if (!level_is_live && trap_list_size > size_limits.traps - 50) return false;
    // An unknown kind, such as 0, asks for a random one.
    if (!kind_known(kind)) kind = draw_random_trap_kind(level);
    if (!kind) return false;

    // Takes the lowest free slot, so gaps left by removals are filled before the list grows.
    int slot = 1;
    while (slot < size_limits.traps && trap_list[slot].kind) slot++;
    if (slot >= size_limits.traps) return false;

    trap_record& t = trap_list[slot];
    t.kind = static_cast<uint8_t>(kind);
    t.y = static_cast<uint8_t>(y);
    t.x = static_cast<uint8_t>(x);
    t.held_object = 0;
    t.flags = trap_kind[kind].flags;
    // With size 5, using slot 5 makes it 6, while filling a gap at slot 3 leaves it at 5.
    if (slot + 1 > trap_list_size) trap_list_size = static_cast<int16_t>(slot + 1);
    // remove_trap_entry() takes these counts back.
    if (kind == TRAP_GLYPH) glyph_count++;
    if (kind == TRAP_MONSTER_TRAP) monster_trap_count++;

    // Must precede the redraw, because trap_display_at() reports nothing for a grid without the
    // flag.
    cave_info[y][x] |= cave_flags.has_trap;
    redraw_grid(y, x);
    return true;
}

static bool at_player(int y, int x) { return y == player->pos_y && x == player->pos_x; }

bool place_glyph(int y, int x) {
    const bool mine = at_player(y, x);
    if (glyph_count >= GLYPH_LIMIT) {
        message_show(mine ? "You cannot set any more glyphs until you desanctify your existing ones."
                          : "No more glyphs can be created until you desanctify some of the existing ones.");
        return false;
    }
    if (!trap_placement_allowed(y, x)) {
        message_show(mine ? "You cannot place a glyph here." : "(glyph could not be placed)");
        return false;
    }
    set_random_trap(y, x, TRAP_GLYPH, 0);
    // set_random_trap() has raised the count by now, so this tells the player that the last
    // allowed glyph was just used.
    if (glyph_count >= GLYPH_LIMIT) {
        message_show(mine ? "You have now reached your glyph limit.  In order to set more, desanctify some."
                          : "(glyph limit now reached)");
    }
    return true;
}

// Rolls after each trap found, not before, so the first hidden trap is always revealed. With
// chance 60, a roll of 61 to 100 ends the search; with 100 or more all are revealed.
bool reveal_traps_at(int y, int x, int chance, bool announce, bool include_loose_rocks) {
    if (!trap_list || !grid_marked(y, x)) return false;
    int found = 0;
    int rocks = 0;
    for (int i = 1; i < trap_list_size; i++) {
        trap_record& t = trap_list[i];
        if (!kind_known(t.kind) || t.y != y || t.x != x) continue;
        if (t.flags & TRAP_VISIBLE) continue;
        const bool rock = (trap_kind[t.kind].flags & trap_kind_flags.loose_rock) != 0;
        if (rock && !include_loose_rocks) continue;
        t.flags |= TRAP_VISIBLE;
        cave_info[y][x] |= cave_flags.remembered;
        found++;
        if (rock) rocks++;
        if (chance < 100 && random_below(100) + 1 > chance) break;
    }
    if (found == 0) return false;
    if (announce) {
        // The rock message needs every find to be a loose rock; in a mixed find the rocks are
        // counted as traps.
        if (rocks == found) {
            message_show("You have found a loose rock.");
        } else if (found == 1) {
            message_show("You have found a trap.");
        } else {
            message_printf("You have found %d traps.", found);
        }
    }
    redraw_grid(y, x);
    return true;
}

// Covers the grid itself and its eight neighbours. It only sets the flag and does not clear it on
// traps farther away.
void mark_traps_near(int y, int x) {
    if (!trap_list) return;
    for (int i = 1; i < trap_list_size; i++) {
        trap_record& t = trap_list[i];
        if (!t.kind) continue;
        const int dy = t.y - y;
        const int dx = t.x - x;
        if (dy >= -1 && dy <= 1 && dx >= -1 && dx <= 1) t.flags |= TRAP_NEAR_PLAYER;
    }
}

// Clears the record but neither the grid's flag nor the list size; remove_slot() and remove_trap()
// see to those. The tests for zero keep the unsigned counters from wrapping to 255.
void remove_trap_entry(trap_record* record, int y, int x) {
    if (!record) return;
    if (record->kind == TRAP_GLYPH && glyph_count) glyph_count--;
    if (record->kind == TRAP_MONSTER_TRAP && monster_trap_count) monster_trap_count--;
    // Each removal unlinks the head, so the loop ends even with a broken chain.
    int guard = size_limits.objects + 1;
    while (record->held_object > 0 && object_list && record->held_object < size_limits.objects && guard-- > 0) {
        const int index = record->held_object;
        object_entry copy;
        // The copy is made before the removal because both the link to the next object and the
        // drop below need the old contents.
        copy_object_entry(&copy, &object_list[index]);
        remove_object_by_index(index);
        // A head the object code did not unlink is taken off here.
        if (record->held_object == index) record->held_object = copy.next_in_pile;
        // The copy now stands alone, so its links to the trap and to the rest of the chain are
        // cut.
        copy.holder = 0;
        copy.next_in_pile = 0;
        if (drop_object_near_hook) drop_object_near_hook(&copy, 0, y, x);
    }
    *record = trap_record{};
}

static void remove_slot(int slot) {
    trap_record& t = trap_list[slot];
    remove_trap_entry(&t, t.y, t.x);
    // Shrinks by one slot at most. With size 5, removing slot 3 and then 4 leaves size 4, and the
    // empty slot 3 is still scanned and skipped as free.
    if (slot == trap_list_size - 1) trap_list_size--;
}

// A negative index removes every trap on the grid and a positive one that slot; 0 removes nothing
// but still runs the check. The result tells whether a trap remains.
bool remove_trap(int y, int x, int index) {
    if (!trap_list || !grid_in_level(y, x)) return false;
    if (index < 0) {
        // Runs backwards, so a shrinking list does not upset the slots still to be visited.
        for (int i = trap_list_size - 1; i >= 1; i--) {
            const trap_record& t = trap_list[i];
            if (t.kind && t.y == y && t.x == x) remove_slot(i);
        }
    } else if (index > 0 && index < trap_list_size) {
        // The slot must belong to grid (y, x), since only that grid is redrawn and checked
        // afterwards.
        remove_slot(index);
    }
    if (cave_info[y][x] & cave_flags.seen) redraw_grid(y, x);
    // The check also drops the has_trap flag once the last trap is gone, which makes the grid free
    // for a new one.
    return cave_trap_check(y, x, 0);
}

void remove_trap_kind(int y, int x, int kind) {
    if (!trap_list) return;
    for (int i = trap_list_size - 1; i >= 1; i--) {
        const trap_record& t = trap_list[i];
        if (t.kind == kind && t.y == y && t.x == x) remove_trap(y, x, i);
    }
}

constexpr int CHOICE_LABELS = 26;
constexpr uint8_t ESCAPE_KEY = 27;

// Offers visible traps only, and a single one is taken without asking. *index is left untouched
// when the result is false, and the pointer may be null.
bool choose_trap_at(int y, int x, int* index) {
    if (!trap_list || !grid_in_interior(y, x) || !(cave_info[y][x] & cave_flags.has_trap)) return false;
    // Maps each letter to its list slot: 'a' is slots[0], 'b' is slots[1].
    int slots[CHOICE_LABELS];
    int count = 0;
    for (int i = 1; i < trap_list_size && count < CHOICE_LABELS; i++) {
        const trap_record& t = trap_list[i];
        if (kind_known(t.kind) && t.y == y && t.x == x && (t.flags & TRAP_VISIBLE)) slots[count++] = i;
    }
    if (count == 0) return false;
    if (count == 1) {
        if (index) *index = slots[0];
        return true;
    }

    push_screen(false);
    int width = 80;
    if (terminal_windows[0]) width = terminal_windows[0]->width;
    // A row is 34 characters: 4 for the label and up to 30 for the name. On a terminal 80 wide the
    // menu starts at column 46.
    const int column = std::max(width - 34, 0);
    for (int n = 0; n < count; n++) {
        char line[64];
        format_bounded(line, sizeof line, " %c) %.30s", static_cast<char>('a' + n),
                       trap_kind[trap_list[slots[n]].kind].name);
        put_line(line, n + 1, column);
    }
    put_text("                                  ", count + 1, column);

    char prompt[64];
    format_bounded(prompt, sizeof prompt, "Choose which trap (%c-%c)?", 'a', static_cast<char>('a' + count - 1));
    bool chosen = false;
    while (true) {
        char key = 0;
        // Leaves the loop instead of returning, so that the screen saved above is restored.
        if (!prompt_for_key(prompt, &key) || static_cast<uint8_t>(key) == ESCAPE_KEY) break;
        if (key >= 'a' && key < 'a' + count) {
            if (index) *index = slots[key - 'a'];
            chosen = true;
            break;
        }
        message_show("Please press a letter to select a trap, or ESC to cancel");
    }
    pop_screen();
    return chosen;
}

// The hooks other modules reach the trap list through.
static int16_t* trap_chain_head(int trap) {
    // The pointer leads into the list itself, so callers can relink the chain through it. It
    // becomes invalid when the list is freed or allocated again.
    if (!trap_list || trap <= 0 || trap >= trap_list_size || !trap_list[trap].kind) return nullptr;
    return &trap_list[trap].held_object;
}

static bool visible_trap_look(int y, int x, uint8_t* attr, uint8_t* chr) {
    return trap_display_at(y, x, attr, chr, true);
}

// The grids keep their has_trap flag and are not redrawn here.
static void hide_all_traps() {
    if (!trap_list) return;
    for (int i = 1; i < trap_list_size; i++) {
        trap_record& t = trap_list[i];
        t.flags &= static_cast<uint16_t>(~TRAP_VISIBLE);
    }
}

static int level_glyph_count() { return glyph_count; }

void install_trap_list_hooks() {
    trap_chain_head_hook = trap_chain_head;
    visible_trap_look_hook = visible_trap_look;
    hide_all_traps_hook = hide_all_traps;
    cave_glyph_hook = glyph_at;
    cave_monster_trap_hook = monster_trap_at;
    cave_pit_hook = cave_pit;
    reveal_traps_at_hook = reveal_traps_at;
    glyph_count_hook = level_glyph_count;
    visible_trap_hook = cave_visible_trap;
    // Supplies the fifth argument as 0, which the hook's signature has no place for. Without
    // captures, the lambda converts to a plain function pointer.
    drop_object_near_hook = [](const object_entry* o, int breakage, int y, int x) {
        place_dropped_object(o, breakage, y, x, 0);
    };
}
