/*
 * Keeps the player's target, lists the grids that can be targeted, and asks for directions. The
 * target lives in the player record: target_kind 0 means none, a nonzero target_monster follows
 * that monster, and a zero one stays on a fixed grid. Call target_is_valid() before using a
 * monster target's coordinates, because that call refreshes them. collect_targets() must fill and
 * sort the shared list before next_target_in_direction() searches it. Both prompts first try to
 * replay a stored direction and store the one they return, with 5 standing for the target itself.
 */
#include "world/targets.h"

#include <cstdlib>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "state/options.h"
#include "monsters/closest_monster.h"
#include "state/player_record.h"
#include "world/grids.h"
#include "world/level_mapping.h"
#include "world/map_draw.h"
#include "world/map_services.h"

int target_list_count = 0;
// Rows and columns are parallel arrays: entry i of both is one grid, so they must be reordered
// together.
uint8_t target_list_rows[TARGET_LIST_LIMIT];
uint8_t target_list_cols[TARGET_LIST_LIMIT];

namespace {

constexpr char KEY_ESC = 27;
// Direction 5 is absent, so a random direction never means the target.
constexpr std::array<int, 8> random_directions = {2, 8, 6, 4, 3, 1, 9, 7};
// The target mode's bits for the aim prompt: monsters in the line of fire.
constexpr int AIM_TARGETING_MODE = 0x11;

bool confused() { return player->counter_confused != 0; }

int random_direction() { return random_directions[random_below(8)]; }

// Twice the longer axis plus the shorter, so 3 rows and 4 columns give 11. It serves only for
// comparing distances.
int target_distance(int y, int x) {
    const int dy = std::abs(y - player->pos_y), dx = std::abs(x - player->pos_x);
    return dy > dx ? 2 * dy + dx : 2 * dx + dy;
}

void clear_target() {
    player->target_kind = 0;
    player->target_monster = 0;
    player->target_y = 0;
    player->target_x = 0;
}

bool pile_has_noticed_object(int y, int x) {
    int16_t kind;
    uint8_t noticed;
    return pile_first_noticed_hook && pile_first_noticed_hook(y, x, &kind, &noticed);
}

bool grid_has_visible_trap(int y, int x) {
    uint8_t a, c;
    return (cave_info[y][x] & cave_flags.has_trap) && visible_trap_look_hook && visible_trap_look_hook(y, x, &a, &c);
}

bool grid_is_interesting(int y, int x) {
    if (player->counter_hallucinating) return false;
    if (y == player->pos_y && x == player->pos_x) return false;
    const int m = cave_monster_index[y][x];
    map_monster_view mv;
    if (m > 0 && map_monster(m, &mv) && mv.visibility != 0) return true;
    // Blindness rules out objects only; monsters, traps and remembered terrain are still tested.
    if (!player->counter_blind && pile_has_noticed_object(y, x)) return true;
    if (grid_has_visible_trap(y, x)) return true;
    const int f = cave_feat[y][x];
    return (cave_info[y][x] & cave_flags.remembered) && feature_list && f < size_limits.features &&
           (feature_list[f].flags & TF_INTERESTING);
}

// The '.' answer: the closest targetable monster in the line of fire.
bool target_closest_monster() {
    // Asks for the first, second, third closest monster and so on until one is targetable; grid
    // (0, 0) is taken as the end of the candidates.
    for (int n = 1;; n++) {
        int y = 0, x = 0;
        nth_closest_monster(n, player->pos_y, player->pos_x, &y, &x, true);
        if (y == 0 && x == 0) break;
        const int m = cave_monster_index[y][x];
        if (monster_is_targetable(m, false)) {
            track_monster_health(m);
            choose_monster_target(m);
            return true;
        }
    }
    message_show("No targetable monsters!");
    return false;
}

}  // namespace

// Keypad directions, with rows growing downwards. Off the straight lines only the signs count:
// from (10, 10) to (11, 40) is 3, although it lies almost due east.
int direction_between_grids(int y1, int x1, int y2, int x2) {
    if (y1 == y2 && x1 == x2) return 0;
    if (x1 == x2) return y2 < y1 ? 8 : 2;
    if (y1 == y2) return x2 > x1 ? 6 : 4;
    if (y2 > y1) return x2 > x1 ? 3 : 1;
    return x2 > x1 ? 9 : 7;
}

int key_to_direction(char key) {
    int d = 0;
    if (key >= '0' && key <= '9') {
        d = key - '0';
    } else {
        const int set = option_on(option_id::rogue_like_commands) ? 1 : 0;
        const char* act = keymap_actions[set][static_cast<uint8_t>(key)];
        // Each digit replaces the one before, so the last digit in the keymap action wins. An
        // action without digits gives 0.
        for (const char* s = act; s && *s; s++) {
            if (*s >= '0' && *s <= '9') d = *s - '0';
        }
    }
    return d == 5 ? 0 : d;
}

bool monster_is_targetable(int monster, bool in_view_test) {
    if (monster <= 0 || !cave_info) return false;
    map_monster_view m;
    if (!map_monster(monster, &m) || m.visibility == 0 || m.disguised) return false;
    if (player->counter_hallucinating || !grid_in_level(m.y, m.x)) return false;
    return (cave_info[m.y][m.x] & (in_view_test ? cave_flags.in_view : cave_flags.in_line_of_fire)) != 0;
}

// Copies the monster's present grid, so the target follows it as it moves. A failed check leaves
// the fields alone, so a monster that returns to the line of fire is a valid target again.
bool target_is_valid() {
    if (!player->target_kind) return false;
    const int m = player->target_monster;
    if (m == 0) return true;
    if (m < 0 || !monster_is_targetable(m, false)) return false;
    map_monster_view mv;
    map_monster(m, &mv);
    player->target_y = mv.y;
    player->target_x = mv.x;
    return true;
}

// A monster that fails the view test clears the old target instead of leaving it in place.
void choose_monster_target(int monster) {
    map_monster_view m;
    if (monster > 0 && monster_is_targetable(monster, true) && map_monster(monster, &m)) {
        player->target_kind = 1;
        player->target_monster = static_cast<int16_t>(monster);
        player->target_y = m.y;
        player->target_x = m.x;
    } else {
        clear_target();
    }
    map_refresh_status_item(STATUS_ITEM_ACTIVE_TARGET);
}

void choose_grid_target(int y, int x) {
    if (grid_in_interior(y, x)) {
        player->target_kind = 1;
        // Zero marks a fixed grid, which target_is_valid() accepts without further tests.
        player->target_monster = 0;
        player->target_y = static_cast<int16_t>(y);
        player->target_x = static_cast<int16_t>(x);
    } else {
        clear_target();
    }
    map_refresh_status_item(STATUS_ITEM_ACTIVE_TARGET);
}

bool compare_target_distance(void* u, void* v, int a, int b) {
    const uint8_t* ys = static_cast<const uint8_t*>(u);
    const uint8_t* xs = static_cast<const uint8_t*>(v);
    return target_distance(ys[a], xs[a]) <= target_distance(ys[b], xs[b]);
}

void swap_target_pair(void* u, void* v, int a, int b) {
    uint8_t* ys = static_cast<uint8_t*>(u);
    uint8_t* xs = static_cast<uint8_t*>(v);
    std::swap(ys[a], ys[b]);
    std::swap(xs[a], xs[b]);
}

// Grids are gathered row by row and sorted afterwards, so if the list fills up it is the lower
// rows that are left out, not the farthest grids.
void collect_targets(int mode) {
    target_list_count = 0;
    if (!cave_info) return;
    for (int row = 0; row < map_view_rows; row++) {
        for (int col = 0; col < map_view_cols; col++) {
            const int y = player->map_panel_top + row, x = player->map_panel_left + col;
            if (!grid_in_level(y, x) || target_list_count >= TARGET_LIST_LIMIT) continue;
            const bool listed = (mode & TARGET_MONSTERS_IN_FIRE) ? monster_is_targetable(cave_monster_index[y][x], false)
                                                                 : grid_is_interesting(y, x);
            if (!listed) continue;
            target_list_rows[target_list_count] = static_cast<uint8_t>(y);
            target_list_cols[target_list_count] = static_cast<uint8_t>(x);
            target_list_count++;
        }
    }
    // sort_with_hooks() works through these global hooks, so they must be set before the call.
    // They stay set afterwards.
    sort_compare_hook = compare_target_distance;
    sort_swap_hook = swap_target_pair;
    sort_with_hooks(target_list_rows, target_list_cols, target_list_count);
}

int next_target_in_direction(int y, int x, int dy, int dx) {
    if (dy < -1 || dy > 1 || dx < -1 || dx > 1 || (dy == 0 && dx == 0)) return -1;
    const int direction_angle = angle_table[10 * dy + ANGLE_TABLE_RADIUS][10 * dx + ANGLE_TABLE_RADIUS];
    int best = -1, best_score = 0;
    for (int i = 0; i < target_list_count; i++) {
        const int ty = target_list_rows[i], tx = target_list_cols[i];
        const int ddy = ty - y, ddx = tx - x;
        // The entry must lie strictly on the side asked for; a diagonal direction needs both axes
        // to agree.
        if ((dx > 0 && ddx <= 0) || (dx < 0 && ddx >= 0)) continue;
        if ((dy > 0 && ddy <= 0) || (dy < 0 && ddy >= 0)) continue;
        const int ay = std::abs(ddy), ax = std::abs(ddx);
        // Straight directions take a cone bounded by the diagonals: going up, 5 rows and 3 columns
        // away is kept, 3 rows and 5 columns is dropped.
        if (dx == 0 && ay < ax) continue;
        if (dy == 0 && ax < ay) continue;
        int score = ay > ax ? 2 * ay + ax : 2 * ax + ay;
        const int angle = angle_between_grids(y, x, ty, tx, 0);
        // A negative angle adds no penalty, so such an entry is scored by distance alone.
        if (angle >= 0) {
            int deviation = std::abs(angle - direction_angle);
            // A full circle is 240 units: angles 230 and 10 differ by 220, which wraps to 20. Up
            // to 12 units are free, and 20 adds 2 * 20 - 24 = 16 to the score.
            if (deviation > 120) deviation = 240 - deviation;
            if (deviation > 12) score += 2 * deviation - 24;
        }
        // A tie keeps the earlier entry.
        if (best < 0 || score < best_score) {
            best = i;
            best_score = score;
        }
    }
    return best;
}

bool prompt_aim_direction(int* direction) {
    int32_t stored = 0;
    if (repeat_key_next(&stored)) {
        // A stored 5 is replayed only while the target is valid; otherwise the player is asked
        // again.
        if (stored != 5 || target_is_valid()) {
            *direction = stored;
            return true;
        }
        repeat_key_unstore();
    }
    int d = 0;
    if (option_on(option_id::use_old_target) && target_is_valid()) {
        d = 5;
    } else {
        // A direction already given with the command skips the prompt.
        d = player->command_direction;
        while (d == 0) {
            // Chosen anew on each round, because the key just handled may have set or cleared the
            // target.
            const char* prompt = target_is_valid()
                                     ? "Direction ('5' for target, '*' to re-target, Escape to cancel)?"
                                     : "Direction ('*' to choose a target, '.' for closest, Escape to cancel)?";
            char key = 0;
            if (!prompt_for_key(prompt, &key) || key == KEY_ESC) return false;
            switch (key) {
                case '*': case '\n': case '\r': case ' ':
                    if (interactive_targeting_hook && interactive_targeting_hook(AIM_TARGETING_MODE)) d = 5;
                    break;
                case '.':
                    if (target_closest_monster()) d = 5;
                    break;
                case '0': case '5': case 't':
                    if (target_is_valid()) d = 5;
                    break;
                default:
                    d = key_to_direction(key);
                    break;
            }
            if (d == 0) bell_with_message("Illegal aim direction!");
        }
    }
    const int chosen = d;
    // Keeps the direction as chosen, before confusion changes it.
    player->command_direction = static_cast<int16_t>(d);
    if (confused()) {
        // Confusion replaces even 5, so the target is lost as the aim. The message appears only if
        // the direction really differs.
        d = random_direction();
        if (d != chosen) message_show("You are confused.");
    }
    // A repeat replays the direction taken, so confusion is not undone by it.
    repeat_key_store(d);
    *direction = d;
    return true;
}

// Confusion is not applied here; that is the work of scramble_direction_if_confused(). Direction 5
// is refused, because key_to_direction() turns it into 0.
bool prompt_repeatable_direction(int* direction) {
    int32_t stored = 0;
    if (repeat_key_next(&stored)) {
        *direction = stored;
        return true;
    }
    int d = player->command_direction;
    while (d == 0) {
        char key = 0;
        if (!prompt_for_key("Direction (Escape to cancel)?", &key) || key == KEY_ESC) return false;
        d = key_to_direction(key);
        if (d == 0) bell_with_message("Illegal repeatable direction!");
    }
    player->command_direction = static_cast<int16_t>(d);
    repeat_key_store(d);
    *direction = d;
    return true;
}

bool scramble_direction_if_confused(int* direction) {
    if (!confused()) return false;
    // Direction 5 is always rerolled, the others on 3 rolls in 4. One reroll in eight hits the
    // same direction and counts as no change, so a compass direction changes in 3/4 * 7/8 of
    // cases, about 66%.
    if (*direction != 5 && random_below(4) >= 3) return false;
    const int d = random_direction();
    if (d == *direction) return false;
    message_show("You are confused.");
    *direction = d;
    // Unlike in the aim prompt, the changed direction also becomes the command's direction.
    player->command_direction = static_cast<int16_t>(d);
    return true;
}
