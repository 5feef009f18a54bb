#include "world/flow.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "state/terrain.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "state/level_storage.h"
#include "world/view.h"

flow_grid flow_centre{0, 0};
flow_grid flow_last_update{0, 0};
int32_t flow_base = 0;
int32_t scent_countdown = SCENT_COUNTDOWN_START;

namespace {

constexpr uint8_t FLOW_REVISIT = 255;

// Two queues of one distance ring each, used alternately.
struct flow_queue {
    int count = 0;
    std::array<uint8_t, FLOW_QUEUE_SIZE> rows{};
    std::array<uint8_t, FLOW_QUEUE_SIZE> columns{};
};
flow_queue flow_queues[2];

inline int chebyshev(int y1, int x1, int y2, int x2) {
    const int dy = std::abs(y1 - y2), dx = std::abs(x1 - x2);
    return dy > dx ? dy : dx;
}

// Spreads from the player's grid ring by ring: in rebuild mode into
// unreached grids a walker can enter, in re-visit mode into grids marked for
// re-valuing. A ring that does not fit the queue stops the spreading there;
// false then.
bool spread_flow(bool revisit) {
    const int py = player->pos_y, px = player->pos_x;
    sound_flow_map[py][px] = static_cast<uint8_t>(flow_base);
    flow_queue* current = &flow_queues[0];
    flow_queue* next = &flow_queues[1];
    current->count = 1;
    current->rows[0] = static_cast<uint8_t>(py);
    current->columns[0] = static_cast<uint8_t>(px);
    bool fitted = true;
    const int rows = level_rows(), columns = level_columns();
    for (int v = flow_base + 1; v <= flow_base + FLOW_MAX_STEPS && fitted; v++) {
        next->count = 0;
        for (int i = 0; i < current->count && fitted; i++) {
            const int y = current->rows[i], x = current->columns[i];
            for (int d = 0; d < 8; d++) {
                const int ny = y + direction_offsets_ddd[d].y, nx = x + direction_offsets_ddd[d].x;
                if (ny < 0 || nx < 0 || ny >= rows || nx >= columns) continue;
                uint8_t& flow = sound_flow_map[ny][nx];
                if (revisit) {
                    if (flow != FLOW_REVISIT) continue;
                } else if (flow != 0 || !(grid_feature_flags(ny, nx) & (TF_PASSABLE | TF_DOOR_ANY))) {
                    continue;
                }
                if (next->count >= FLOW_QUEUE_SIZE) {
                    fitted = false;
                    break;
                }
                flow = static_cast<uint8_t>(v);
                next->rows[next->count] = static_cast<uint8_t>(ny);
                next->columns[next->count] = static_cast<uint8_t>(nx);
                next->count++;
            }
        }
        if (next->count == 0) break;
        std::swap(current, next);
    }
    return fitted;
}

void rebuild_flow() {
    const int py = player->pos_y, px = player->pos_x;
    flow_centre = {py, px};
    flow_last_update = {py, px};
    flow_base = 100;
    for (int y = 0; y < level_rows(); y++) std::memset(sound_flow_map[y], 0, static_cast<size_t>(level_columns()));
    spread_flow(false);
}

// Marks the reached grids ring by ring out from the player, up to the ring
// that holds the grid of the last update. The number of rings, or 0 when that
// grid was not met within the flow's reach (or a ring did not fit).
int mark_flow_rings() {
    const int py = player->pos_y, px = player->pos_x;
    flow_queue* current = &flow_queues[0];
    flow_queue* next = &flow_queues[1];
    current->count = 1;
    current->rows[0] = static_cast<uint8_t>(py);
    current->columns[0] = static_cast<uint8_t>(px);
    sound_flow_map[py][px] = FLOW_REVISIT;
    for (int ring = 1; ring <= FLOW_MAX_STEPS; ring++) {
        next->count = 0;
        bool met = false;
        for (int i = 0; i < current->count; i++) {
            const int y = current->rows[i], x = current->columns[i];
            for (int d = 0; d < 8; d++) {
                const int ny = y + direction_offsets_ddd[d].y, nx = x + direction_offsets_ddd[d].x;
                if (!grid_in_level(ny, nx)) continue;
                uint8_t& flow = sound_flow_map[ny][nx];
                if (flow == 0 || flow == FLOW_REVISIT) continue;
                if (next->count >= FLOW_QUEUE_SIZE) return 0;
                flow = FLOW_REVISIT;
                next->rows[next->count] = static_cast<uint8_t>(ny);
                next->columns[next->count] = static_cast<uint8_t>(nx);
                next->count++;
                if (ny == flow_last_update.y && nx == flow_last_update.x) met = true;
            }
        }
        if (met) return ring;
        if (next->count == 0) return 0;
        std::swap(current, next);
    }
    return 0;
}

}  // namespace

void compute_flow_map(int full) {
    const int py = player->pos_y, px = player->pos_x;
    if (!grid_in_level(py, px) || !sound_flow_map) return;

    if (sound_flow_map[py][px] != 0 && !full && chebyshev(flow_centre.y, flow_centre.x, py, px) < 15) {
        const int d = chebyshev(flow_last_update.y, flow_last_update.x, py, px);
        if (flow_base - d > 5) {
            if (d < 5 && grids_have_los(py, px, flow_last_update.y, flow_last_update.x)) return;
            // The grid of the last update keeps its value: the rings from the
            // player to it are re-valued from a base lowered by their number.
            // Not met within the flow's reach, or a base that would leave the
            // player's grid at 0 ("not reached"): rebuild instead.
            const int rings = mark_flow_rings();
            if (rings > 0 && flow_base - rings >= 1) {
                flow_base -= rings;
                flow_last_update = {py, px};
                if (spread_flow(true)) return;
            }
        }
    }
    rebuild_flow();
}

void lay_scent_trail() {
    if (!scent_map) return;
    scent_countdown--;
    if (scent_countdown < 1) {
        // Keep every stamp's age relative to the new countdown.
        for (int y = 0; y < level_rows(); y++) {
            for (int x = 0; x < level_columns(); x++) {
                uint8_t& s = scent_map[y][x];
                if (s > 50) {
                    s = 0;
                } else if (s) {
                    s = static_cast<uint8_t>(s + 200);
                }
            }
        }
        scent_countdown = SCENT_COUNTDOWN_START;
    }
    const int py = player->pos_y, px = player->pos_x;
    for (int i = 0; i < grids_within_radius[2]; i++) {
        const int y = py + nearby_grid_offsets[i].y, x = px + nearby_grid_offsets[i].x;
        if (!grid_in_level(y, x)) continue;
        if (grid_feature_flags(y, x) & TF_NO_SCENT) continue;
        if (!grids_have_los(py, px, y, x)) continue;
        const int dy = std::abs(nearby_grid_offsets[i].y), dx = std::abs(nearby_grid_offsets[i].x);
        scent_map[y][x] = static_cast<uint8_t>(scent_countdown + (dy > dx ? dy : dx));
    }
}
