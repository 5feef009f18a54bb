#pragma once
// The scratch record of one dungeon build and the routines every level
// builder shares: room space in blocks, rectangles, doors, stairs,
// scattering, filling the box around a room, and wrecking areas.

#include <array>
#include <cstdint>

struct gen_grid {
    uint8_t y = 0;
    uint8_t x = 0;
};

constexpr int DUN_CENTRES_MAX = 30;
constexpr int DUN_DOORS_MAX = 100;
constexpr int DUN_PIERCED_MAX = 40;
constexpr int DUN_TUNNEL_MAX = 300;
constexpr int DUN_NOOKS_MAX = 30;
constexpr int DUN_BLOCK_ROWS_MAX = 8;
constexpr int DUN_BLOCK_COLS_MAX = 14;
constexpr int BLOCK_SIZE = 11;
constexpr int ROOM_TYPE_COUNT = 11;

struct dun_data_record {
    int16_t centre_count = 0;
    std::array<gen_grid, DUN_CENTRES_MAX> centres{};
    std::array<uint8_t, DUN_CENTRES_MAX> room_joined{};
    int16_t door_count = 0;
    std::array<gen_grid, DUN_DOORS_MAX> doors{};
    int16_t pierce_count = 0;
    std::array<gen_grid, DUN_PIERCED_MAX> pierced{};
    int16_t tunnel_count = 0;
    std::array<gen_grid, DUN_TUNNEL_MAX> tunnel{};
    int16_t nook_count = 0;
    std::array<gen_grid, DUN_NOOKS_MAX> nooks{};
    int16_t block_rows = 0;
    int16_t block_cols = 0;
    std::array<std::array<int16_t, DUN_BLOCK_COLS_MAX>, DUN_BLOCK_ROWS_MAX> block_map{};
    std::array<int16_t, ROOM_TYPE_COUNT> room_quota{};
};
extern dun_data_record dun_data;

// Empties the record for a level of the current size.
void reset_dun_data();

// The one checked terrain setter of generation: a grid outside the level is
// refused (and asserted against in the sanitizer build).
void gen_set_feat(int y, int x, int feature);
// True when the grid's terrain has every one of the flags.
bool gen_feat_has(int y, int x, uint32_t flags);

int neighbor_floor_feat(int y, int x);
int next_to_walls(int y, int x);
bool mark_room_rect(int y1, int x1, int y2, int x2, bool lit);
void fill_rect(int y1, int x1, int y2, int x2, int feature);
void draw_rect(int y1, int x1, int y2, int x2, int feature);
void draw_plus(int y1, int x1, int y2, int x2, int feature);
void or_rect_flags(int y1, int x1, int y2, int x2, uint16_t bits);
void place_door_on_side(int y1, int x1, int y2, int x2, int feature);

void place_secret_door(int y, int x);
void place_closed_door(int y, int x);
void place_locked_door(int y, int x);
void place_random_door(int y, int x);

int choose_stair_kind();
void place_random_stairs(int kind, int count, int walls);

// where: 1 corridors, 2 rooms, 3 anywhere; what 1..7 (rubble, loose rock,
// trap, gold, object, boulder, mushroom). The number placed.
int scatter_level_things(int where, int what, int count);

void vault_objects(int depth, int count, int y, int x, int dy, int dx);
void vault_traps(int count, int y, int x, int dy, int dx, int kind);
void vault_monsters(int theme, int depth, int count, int y, int x, int dy, int dx);

void wreck_level_areas(bool announce);

bool find_room_space(int* cy, int* cx, int height, int width);

// The largest iteration count seen by each capped loop since the last reset,
// for the build report.
enum gen_loop_kind : uint8_t {
    GEN_LOOP_SCATTER = 0,
    GEN_LOOP_STAIRS,
    GEN_LOOP_PLAYER,
    GEN_LOOP_TUNNEL_STEPS,
    GEN_LOOP_TOWN_STAIRS,
    GEN_LOOP_PILLAR_SIZE,
    GEN_LOOP_MAZE,
    GEN_LOOP_RESTARTS,
    GEN_LOOP_COUNT
};
struct gen_loop_stat {
    const char* name;
    int cap;
    int max;
    bool guard;  // a cap of our own against endless draws, not a rule of the algorithm
};
extern std::array<gen_loop_stat, GEN_LOOP_COUNT> gen_loop_stats;
void note_loop_count(gen_loop_kind kind, int count);
void reset_loop_stats();
