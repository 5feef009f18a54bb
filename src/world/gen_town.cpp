/*
 * Builds the town level in two stages that use separate randomness. Buildings, doors and staircase
 * come from the quick generator seeded with town_seed, so the same seed and level size give the
 * same town again; the saved mode and state then go back, and the player and residents are placed
 * with whatever generator was in use before. A draw added, dropped or moved in the seeded stage
 * changes the layout that follows it.
 */
#include "world/gen_town.h"

#include <array>

#include "core/random.h"
#include "state/terrain.h"
#include "state/play_state.h"
#include "world/gen_services.h"
#include "world/gen_support.h"
#include "world/generate.h"
#include "state/grids.h"

// Half of each 100000 turns is day: turn 149999 leaves 49999 and is day, turn 150000 leaves 50000
// and is night.
bool town_is_daytime() { return turn % 100000 <= 49999; }

static bool building_wall_at(int y, int x) {
    return grid_in_level(y, x) && cave_feat[y][x] == feat.building_wall;
}

void lay_out_town(int* stair_y, int* stair_x) {
    const uint8_t saved_mode = rng_quick_mode;
    const uint32_t saved_state = rng_quick_state;

    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) gen_set_feat(y, x, feat.permanent_wall);
    for (int y = 0; y < level_height; y++)
        for (int x = 0; x < level_width; x++) {
            const bool border = y == 0 || x == 0 || y == level_height - 1 || x == level_width - 1;
            gen_set_feat(y, x, border ? feat.building_wall : feat.floor);
        }

    rng_quick_mode = 1;
    rng_quick_state = town_seed;

    std::array<int, 8> stores = {0, 1, 2, 3, 4, 5, 6, 7};
    int left_count = 8;
    for (int r = 0; r < 2; r++) {
        const int y0 = 6 + 9 * r;
        for (int j = 0; j < 4; j++) {
            const int x0 = 12 + 14 * j;
            const int k = left_count > 1 ? random_below(left_count) : 0;
            const int store = stores[k];
            // The last unused store fills the gap, so each number is dealt once.
            stores[k] = stores[left_count - 1];
            left_count--;

            // With y0 = 6 the top is row 3 or 4 and the bottom row 7 or 8; with y0 = 15 they are
            // 13 or 14 and 17 or 18. At least four rows stay open between the two lines of
            // buildings.
            const int top = y0 - 1 - random_below(2) - (r == 0 ? 1 : 0);
            const int bottom = y0 + 1 + random_below(2) + (r == 1 ? 1 : 0);
            const int left = x0 - 2 - random_below(4);
            const int right = x0 + 2 + random_below(4);
            fill_rect(top, left, bottom, right, feat.building_wall);

            int s;
            // Sides are 0 bottom, 1 top, 2 right, 3 left. Draws repeat until the door faces the
            // other line of buildings or a neighbour in its own, not the edge of the field.
            do {
                s = random_below(4);
            } while ((s == 0 && r == 1) || (s == 1 && r == 0) || (s == 2 && j == 3) || (s == 3 && j == 0));
            int dy, dx;
            switch (s) {
                case 0: dy = bottom; dx = left + random_below(right - left + 1); break;
                case 1: dy = top; dx = left + random_below(right - left + 1); break;
                case 2: dx = right; dy = top + random_below(bottom - top + 1); break;
                default: dx = left; dy = top + random_below(bottom - top + 1); break;
            }
            gen_set_feat(dy, dx, feat.shop_entrance + store);

            if (store == 0) {
                const bool across = s == 0 || s == 1;
                const int sy = across ? 0 : 1, sx = across ? 1 : 0;
                // h and l count the wall grids, up to three, on each side of the door. The inn
                // goes at the end of the longer run, and a tie takes the l side: in the middle of
                // a five-wide wall both are 2, so it lands two columns to the left.
                int h = 0, l = 0;
                while (h < 3 && building_wall_at(dy + sy * (h + 1), dx + sx * (h + 1))) h++;
                while (l < 3 && building_wall_at(dy - sy * (l + 1), dx - sx * (l + 1))) l++;
                if (h > l) gen_set_feat(dy + sy * h, dx + sx * h, feat.inn_entrance);
                else gen_set_feat(dy - sy * l, dx - sx * l, feat.inn_entrance);
            }
        }
    }

    int y = 0, x = 0;
    bool found = false;
    int draws = 0;
    for (; draws < 10000 && !found; draws++) {
        y = 3 + random_below(level_height - 6);
        x = 3 + random_below(level_width - 6);
        found = gen_feat_has(y, x, TF_FLOOR) && !gen_grid_occupied(y, x);
    }
    note_loop_count(GEN_LOOP_TOWN_STAIRS, draws);
    // Without luck, the first free floor grid in row order.
    for (int yy = 1; yy < level_height - 1 && !found; yy++)
        for (int xx = 1; xx < level_width - 1 && !found; xx++)
            if (gen_feat_has(yy, xx, TF_FLOOR) && !gen_grid_occupied(yy, xx)) {
                y = yy;
                x = xx;
                found = true;
            }
    gen_set_feat(y, x, feat.down_staircase);
    *stair_y = y;
    *stair_x = x;

    rng_quick_mode = saved_mode;
    rng_quick_state = saved_state;
}

void make_town_level() {
    const bool day = town_is_daytime();
    const int due = day ? 8 : 4;
    int sy = 0, sx = 0;
    lay_out_town(&sy, &sx);
    // Everything below is random for each visit.
    gen_place_player(sy, sx);
    if (generation_services.set_level_daylight) generation_services.set_level_daylight(day);
    for (int i = 0; i < due; i++) gen_spawn_random_monster_away(10, false);
    if (!day) {
        const int n = 1 + random_below(2);
        for (int i = 0; i < n; i++) {
            for (int draws = 0; draws < 10000; draws++) {
                const int y = 1 + random_below(level_height - 1);
                const int x = 1 + random_below(level_width - 1);
                if (!gen_feat_has(y, x, TF_FLOOR) || gen_grid_occupied(y, x)) continue;
                // 7 is a fixed race number here, unlike the random residents above.
                gen_spawn_monster(y, x, 7, false, false);
                break;
            }
        }
    }
}
