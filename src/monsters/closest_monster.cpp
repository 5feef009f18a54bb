/*
 * Gathers the monsters that pass the sight tests, sorts them by distance and writes the grid of
 * the n-th one.
 */
#include "monsters/closest_monster.h"

#include <algorithm>
#include <vector>

#include "state/player_record.h"
#include "state/grids.h"
#include "world/map_services.h"
#include "world/view.h"

void nth_closest_monster(int n, int y, int x, int* out_y, int* out_x, bool visible_only) {
    *out_y = 0;
    *out_x = 0;
    struct candidate {
        int key;
        int y;
        int x;
    };
    std::vector<candidate> found;
    // From the player's own grid the stored distance and view flag serve; from elsewhere distance
    // and line of sight are worked out, with a limit of 20.
    const bool from_player = y == player->pos_y && x == player->pos_x;
    const int size = map_monster_list_size();
    for (int i = 1; i < size; i++) {
        map_monster_view m;
        if (!map_monster(i, &m)) continue;
        if (visible_only && (m.visibility == 0 || m.disguised)) continue;
        if (!grid_in_level(m.y, m.x)) continue;
        int key;
        if (from_player) {
            if (!cave_info || !(cave_info[m.y][m.x] & cave_flags.in_view)) continue;
            key = m.distance;
        } else {
            key = grid_distance(y, x, m.y, m.x);
            if (key > 20 || !grids_have_los(y, x, m.y, m.x)) continue;
        }
        found.push_back({key, m.y, m.x});
    }
    const size_t k = n > 0 ? static_cast<size_t>(n - 1) : 0;
    if (k >= found.size()) return;
    // The stable sort keeps list order among equals: with keys 5, 3, 3 and n = 2, the later of the
    // two 3s wins.
    std::stable_sort(found.begin(), found.end(), [](const candidate& a, const candidate& b) { return a.key < b.key; });
    *out_y = found[k].y;
    *out_x = found[k].x;
}
