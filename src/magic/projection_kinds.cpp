/*
 * Answers two questions about a projection kind number: which stages it takes part in, and how it
 * looks on screen. The stages come from a bit table built at compile time. The look comes from a
 * graphics row chosen by kind and a shape chosen by direction, with a colour picked here when the
 * row fixes none. Many colours are drawn at random on each call, so asking twice about one kind
 * can give different answers and uses up random numbers.
 */
#include "magic/projection_kinds.h"

#include <cstddef>
#include <initializer_list>

#include "core/random.h"
#include "state/projection_looks.h"
#include "platform/colors.h"
#include "world/map_services.h"

// Indexed by kind number, so the empty strings must stay to hold later names in place: 8 is Acid
// and 53 is Meteor. The last slot, 71, is a null pointer, and the stage table has kinds beyond it,
// so check the range before indexing with a kind.
const std::array<const char*, PROJECTION_NAME_COUNT + 1> projection_names = {
    "",         "Rock",      "Shot",        "Arrow",          "Missile",        "Poison Missile", "Whip",
    "Hurt",     "Acid",      "Lightning",   "Fire",           "Frost",          "Poison",         "Plasma",
    "Hellfire", "Ice",       "",            "",               "",               "",               "Weak Light",
    "Light",    "Light (phial)", "Weak Darkness", "Darkness", "Morgul-Darkness", "Confusion",     "Sound",
    "Shards",   "Inertia",   "Gravity",     "Force",          "Water",          "Wind",           "Storm",
    "",         "",          "",            "",               "",               "Nexus",          "Nether",
    "Chaos",    "Disenchantment", "Time",   "Mana",           "",               "",               "",
    "",         "",          "",            "",               "Meteor",         "Holy Orb",       "Black Orb",
    "Death",    "Vampiric Drain", "Death Cloud", "Spores",    "",               "",               "",
    "",         "Curse",     "Smite",       "Dispel",         "",               "Psionic Force",  "",
    "",         nullptr,
};
static_assert(projection_names.size() == 72);

namespace {

// Each flag is its own bit, so they combine with | and can be tested separately; all five together
// make 0x1f, as kind 8 has.
constexpr uint8_t G = 0x01, O = 0x02, M = 0x04, P = 0x08, T = 0x10;

// Kinds not listed keep the zero from t{} and take part in no stage. set assigns and does not
// merge, so a kind listed twice would keep only its last bits. Since the table is evaluated at
// compile time, a kind number past its end stops the build.
constexpr std::array<uint8_t, PROJECTION_KIND_COUNT> build_stage_table() {
    std::array<uint8_t, PROJECTION_KIND_COUNT> t{};
    auto set = [&t](std::initializer_list<int> kinds, uint8_t bits) {
        for (int k : kinds) t[static_cast<size_t>(k)] = bits;
    };
    set({1, 2, 3, 4, 5}, M | P);
    set({6}, P);
    set({7}, M | P);
    set({8, 10, 11, 13, 15, 42, 45}, G | O | M | P | T);
    set({9}, O | M | P);
    set({12}, M | P);
    set({14}, G | M | P | T);
    set({20, 22}, G | M);
    set({21, 24, 25}, G | M | P);
    set({23}, G);
    set({26, 29, 41, 43, 44, 55, 56, 64, 68}, M | P);
    set({27, 28, 53, 54}, O | M | P);
    set({30, 40}, M | P | T);
    set({31, 33}, O | M | P | T);
    set({32, 34}, G | M | P | T);
    set({57, 58, 65, 66, 67, 69, 78, 79, 81, 82, 83, 86, 87}, M);
    set({59}, P);
    set({60, 80, 88, 89, 131}, M | P);
    set({92, 93}, M | T);
    set({100, 109}, G | M);
    set({101, 102, 105, 106, 107, 110, 111, 112, 132}, G);
    set({103}, G | O);
    set({108}, O);
    set({130}, G | O | M | P);
    return t;
}
constexpr std::array<uint8_t, PROJECTION_KIND_COUNT> stage_table = build_stage_table();
// Spot checks on the finished table: two unlisted kinds must be zero, and a high-numbered one must
// hold its full set of bits.
static_assert(stage_table[16] == 0 && stage_table[70] == 0 && stage_table[130] == (G | O | M | P));

// Colour names of the colour table.
constexpr uint8_t WHITE = 1, SLATE = 2, ORANGE = 3, RED = 4, GREEN = 5, BLUE = 6, UMBER = 7, L_DARK = 8,
                  L_SLATE = 9, YELLOW = 11, L_RED = 12, L_GREEN = 13, L_BLUE = 14, L_UMBER = 15;

// r 0 .. n-2 the first colour, n-1 the second.
uint8_t two_to_one(uint8_t common, uint8_t rare) { return random_below(3) < 2 ? common : rare; }

// Draws one entry with equal chance, so repeating a colour raises its weight: {RED, RED, L_RED,
// L_DARK} gives RED half the time. The list must not be empty, as there would be nothing to index.
uint8_t pick(std::initializer_list<uint8_t> colours) {
    const int32_t r = random_below(static_cast<int32_t>(colours.size()));
    return colours.begin()[r];
}

// Gives the colour before basic_color_of is applied. Fixed cases return at once, while the others
// draw from the random generator. An unlisted kind, 0 included, comes out WHITE.
uint8_t raw_colour(int kind) {
    switch (kind) {
        case 1: case 2: return SLATE;
        case 3: return L_UMBER;
        case 4: case 29: case 132: return L_SLATE;
        case 5: case 111: return GREEN;
        case 6: case 28: case 31: return UMBER;
        case 20: case 27: return YELLOW;
        case 23: case 24: case 25: case 55: case 64: return L_DARK;
        case 40: return L_RED;
        case 41: case 131: return L_GREEN;
        case 43: case 57: return 16;
        case 44: return L_BLUE;
        case 59: return 19;
        case 60: return 17;
        case 110: return BLUE;
        case 112: return RED;
        case 8: return two_to_one(SLATE, L_DARK);
        case 9: return two_to_one(BLUE, L_BLUE);
        case 10: return two_to_one(RED, L_RED);
        case 11: return two_to_one(WHITE, L_SLATE);
        case 12: return two_to_one(GREEN, L_GREEN);
        case 15: return two_to_one(WHITE, L_BLUE);
        case 13: return pick({WHITE, L_BLUE, L_RED, YELLOW});
        case 14: return pick({RED, RED, L_RED, L_DARK});
        case 45: return pick({16, 16, BLUE, RED});
        case 54: return pick({L_DARK, L_DARK, L_DARK, SLATE});
        case 26: return pick({L_UMBER, L_UMBER, L_UMBER, UMBER, WHITE});
        case 30: return pick({L_DARK, SLATE});
        case 34: return pick({SLATE, SLATE, SLATE, BLUE, L_BLUE, YELLOW, WHITE});
        case 42: return pick({RED, GREEN, BLUE, YELLOW, ORANGE, 16, L_RED, L_GREEN, L_BLUE});
        case 53: return pick({L_DARK, L_DARK, WHITE, RED, ORANGE, YELLOW});
        case 21: case 22: case 130: return shimmer_colour_a();
        case 56: case 58: return shimmer_colour_b();
        // Entry 18 is used only when the colour table has more than 16 colours; otherwise SLATE
        // stands in.
        case 32: return color_count > 16 ? 18 : SLATE;
        default: return WHITE;
    }
}

}  // namespace

// Accepts any integer: a negative or too large kind yields 0, which reads as no stages.
uint8_t projection_kind_stages(int kind) {
    return kind >= 0 && kind < PROJECTION_KIND_COUNT ? stage_table[static_cast<size_t>(kind)] : 0;
}

// Three draws in four give YELLOW, the fourth ORANGE.
uint8_t shimmer_colour_a() { return random_below(4) < 3 ? YELLOW : ORANGE; }
// One draw in four gives colour 16, the rest L_DARK.
uint8_t shimmer_colour_b() { return random_below(4) == 0 ? 16 : L_DARK; }

uint8_t projection_colour(int kind) { return basic_color_of(raw_colour(kind)); }

// Only straight and exactly diagonal steps get a line shape. From (5,5) to (4,6), dy is -1 and dx
// is 1, so the shape is LOOK_RISING; a step of dy 1 and dx 2 matches no test and stays LOOK_BALL.
uint16_t projection_bolt_glyph(int from_y, int from_x, int to_y, int to_x, int kind) {
    const int dy = to_y - from_y, dx = to_x - from_x;
    int shape = LOOK_BALL;
    // Must come first, since a step of zero length also has dx == 0 and would be drawn as a
    // vertical line.
    if (dy == 0 && dx == 0) shape = LOOK_BALL;
    else if (dx == 0) shape = LOOK_VERTICAL;
    else if (dy == 0) shape = LOOK_HORIZONTAL;
    else if (dy == -dx) shape = LOOK_RISING;
    else if (dy == dx) shape = LOOK_FALLING;
    // Kinds outside the table (a saved effect's) draw in the default row's shape, white.
    const bool known = kind >= 0 && kind < PROJECTION_LOOK_ROWS;
    const glyph_pair look = projection_graphics[known ? static_cast<size_t>(kind) : 0][static_cast<size_t>(shape)];
    // A zero attr in the row means no fixed colour, and only then is one picked, possibly at
    // random.
    const uint8_t colour = look.attr != 0 ? look.attr : projection_colour(known ? kind : 0);
    // Colour goes in the high byte and character in the low byte; the look hook below unpacks them
    // the same way.
    return static_cast<uint16_t>(colour << 8 | look.chr);
}

void install_projection_look_hook() {
    projection_bolt_look_hook = [](int kind, int y, int x, uint8_t* attr, uint8_t* chr) {
        // Passing the same grid as start and end makes the step zero, so the hook always gets the
        // ball shape, wherever y and x lie.
        const uint16_t g = projection_bolt_glyph(y, x, y, x, kind);
        *attr = static_cast<uint8_t>(g >> 8);
        *chr = static_cast<uint8_t>(g & 0xff);
        // False tells the caller that the row has no character to draw; both outputs have been
        // written by then even so.
        return *chr != 0;
    };
}
