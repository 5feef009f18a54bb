#pragma once
// Projection kinds: their names, which stages act on each, and their look.

#include <array>
#include <cstdint>

constexpr int PROJECTION_KIND_COUNT = 133;  // kinds 0..132
constexpr int PROJECTION_NAME_COUNT = 71;   // named kinds 0..70

// Display names of kinds 0..70 ("" where unnamed), then a null.
extern const std::array<const char*, PROJECTION_NAME_COUNT + 1> projection_names;

// Kind numbers used in code.
struct projection_kind_values {
    int rock = 1, shot = 2, arrow = 3, missile = 4, poison_missile = 5, whip = 6, hurt = 7;
    int acid = 8, lightning = 9, fire = 10, frost = 11, poison = 12, plasma = 13, hellfire = 14, ice = 15;
    int weak_light = 20, light = 21, phial_light = 22, weak_darkness = 23, darkness = 24, morgul_darkness = 25;
    int confusion = 26, sound = 27, shards = 28, inertia = 29, gravity = 30, force = 31, water = 32, wind = 33;
    int storm = 34, nexus = 40, nether = 41, chaos = 42, disenchantment = 43, time = 44, mana = 45;
    int meteor = 53, holy_orb = 54, black_orb = 55, death = 56, vampiric_drain = 57, death_cloud = 58;
    int spores = 59, forget = 60, curse = 64, smite = 65, dispel = 66, snuff_small_life = 67;
    int psionic_force = 68, madness = 69, scare = 78, frighten = 79, slow = 80, confuse = 81, sleep = 82;
    int stun = 83, clone = 86, polymorph = 87, heal = 88, haste = 89, teleport_to_player = 92;
    int teleport_away = 93, stone_to_mud = 100, affect_doors = 101, destroy_doors = 102, disarm_unlock = 103;
    int make_doors = 105, make_traps = 106, lock_doors = 107, fetch_objects = 108, stone_to_mud_quiet = 109;
    int make_water = 110, make_trees = 111, make_lava = 112, knowledge = 130, empower = 131, make_glyph = 132;
};
inline constexpr projection_kind_values projection_kind{};

// Stage bits of projection_stage_table.
struct projection_stage_bits {
    uint8_t grids = 0x01;
    uint8_t objects = 0x02;
    uint8_t monsters = 0x04;
    uint8_t player = 0x08;
    uint8_t terrain = 0x10;
};
inline constexpr projection_stage_bits projection_stage{};

// Which stages act on each kind; a kind outside 0..132 has none.
uint8_t projection_kind_stages(int kind);

// The kind's colour (a new roll on each call for kinds of several colours).
uint8_t projection_colour(int kind);
uint8_t shimmer_colour_a();
uint8_t shimmer_colour_b();
// The look of a step from one grid to the next: colour in the high byte.
uint16_t projection_bolt_glyph(int from_y, int from_x, int to_y, int to_x, int kind);

// Points the map's look of a lingering effect at projection_bolt_glyph (the ball pair).
void install_projection_look_hook();
