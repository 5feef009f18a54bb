/*
 * Holds two constant tables that share one index, the property number: what each property costs in
 * essence, and for the first 32 the limits of the bonus. Both are built as constexpr in the
 * unnamed namespace, so that the assertions after them can read rows while compiling and stop the
 * build when a checked row has moved. Then they are copied into the two arrays that the header
 * declares. Nothing here changes at run time.
 */
#include "objects/flag_info.h"

#include <string_view>

#include "state/object_data.h"

namespace {

// A row's position is its property number; the number in the trailing comment is only for the
// reader. Property 51 is bit 51 - 32 = 19 of flag word 1. Taking out or inserting a row moves all
// later ones onto other bits, so unused numbers keep a filler row. Cost and yield are independent:
// 48 has cost 0, so it is not forged, yet yields 75. Filler names repeat, (XXX0) at 6 and 38, so a
// name need not identify a row.
constexpr std::array<object_flag_info_row, OBJECT_PROPERTY_COUNT> rows = {{
    {ESSENCE_FORCE, 8, 150, "Strength"},  // 0
    {ESSENCE_KNOWLEDGE, 8, 150, "Intelligence"},  // 1
    {ESSENCE_BLESSING, 8, 150, "Wisdom"},  // 2
    {ESSENCE_LIFE, 8, 150, "Dexterity"},  // 3
    {ESSENCE_SHIELD, 8, 150, "Constitution"},  // 4
    {ESSENCE_LIGHT, 8, 150, "Charisma"},  // 5
    {ESSENCE_MAGIC, 0, 0, "(XXX0)"},  // 6
    {ESSENCE_MAGIC, 0, 0, "(XXX1)"},  // 7
    {ESSENCE_DARK, 8, 50, "Stealth"},  // 8
    {ESSENCE_KNOWLEDGE, 6, 100, "Awareness"},  // 9
    {ESSENCE_FIRE, 3, 25, "Infravision"},  // 10
    {ESSENCE_FORCE, 6, 70, "Tunneling"},  // 11
    {ESSENCE_TIME, 10, 200, "Speed"},  // 12
    {ESSENCE_DARK, 12, 100, "Invisibility"},  // 13
    {ESSENCE_KNOWLEDGE, 4, 40, "Disarming"},  // 14
    {ESSENCE_MAGIC, 12, 100, "Magic Device"},  // 15
    {ESSENCE_BLESSING, 7, 150, "Saving Throw"},  // 16
    {ESSENCE_MAGIC, 7, 100, "Mana"},  // 17
    {ESSENCE_LIGHT, 30, 150, "Light Radius"},  // 18
    {ESSENCE_MAGIC, 0, 0, "(XXX6)"},  // 19
    {ESSENCE_DEATH, 30, 100, "Combat Blows"},  // 20
    {ESSENCE_TIME, 30, 100, "Shooting Speed"},  // 21
    {ESSENCE_DEATH, 30, 100, "Extra Might"},  // 22
    {ESSENCE_MAGIC, 0, 0, "(XXX7)"},  // 23
    {ESSENCE_MAGIC, 0, 0, "(XXX8)"},  // 24
    {ESSENCE_MAGIC, 0, 0, "(XXX9)"},  // 25
    {ESSENCE_MAGIC, 0, 0, "(XX10)"},  // 26
    {ESSENCE_MAGIC, 0, 0, "(XX11)"},  // 27
    {ESSENCE_MAGIC, 0, 0, "(XX12)"},  // 28
    {ESSENCE_MAGIC, 0, 0, "(XX13)"},  // 29
    {ESSENCE_MAGIC, 0, 0, "(XX14)"},  // 30
    {ESSENCE_MAGIC, 0, 0, "(XX15)"},  // 31
    {ESSENCE_BLESSING, 1, 60, "Sust Strength"},  // 32
    {ESSENCE_BLESSING, 1, 60, "Sust Intelligence"},  // 33
    {ESSENCE_BLESSING, 1, 60, "Sust Wisdom"},  // 34
    {ESSENCE_BLESSING, 1, 60, "Sust Dexterity"},  // 35
    {ESSENCE_BLESSING, 1, 60, "Sust Constitution"},  // 36
    {ESSENCE_BLESSING, 1, 60, "Sust Charisma"},  // 37
    {ESSENCE_MAGIC, 0, 0, "(XXX0)"},  // 38
    {ESSENCE_MAGIC, 0, 0, "(XXX1)"},  // 39
    {ESSENCE_DEATH, 2, 100, "Slay Animal"},  // 40
    {ESSENCE_BLESSING, 2, 100, "Slay Evil"},  // 41
    {ESSENCE_LIFE, 2, 100, "Slay Undead"},  // 42
    {ESSENCE_BLESSING, 2, 100, "Slay Demon"},  // 43
    {ESSENCE_DEATH, 1, 50, "Slay Orc"},  // 44
    {ESSENCE_DEATH, 1, 50, "Slay Troll"},  // 45
    {ESSENCE_DEATH, 1, 50, "Slay Giant"},  // 46
    {ESSENCE_DEATH, 2, 50, "Slay Dragon"},  // 47
    {ESSENCE_DEATH, 0, 75, "Kill Dragon"},  // 48
    {ESSENCE_MAGIC, 0, 0, "(XXX3)"},  // 49
    {ESSENCE_MAGIC, 0, 0, "(XXX4)"},  // 50
    {ESSENCE_ACID, 3, 100, "Acid Brand"},  // 51
    {ESSENCE_ELEC, 3, 100, "Electric Brand"},  // 52
    {ESSENCE_FIRE, 2, 100, "Fire Brand"},  // 53
    {ESSENCE_COLD, 2, 100, "Frost Brand"},  // 54
    {ESSENCE_POISON, 3, 100, "Poison Brand"},  // 55
    {ESSENCE_FIRE, 0, 250, "Flame Brand"},  // 56
    {ESSENCE_POISON, 0, 250, "Venom Brand"},  // 57
    {ESSENCE_MAGIC, 0, 0, "Returning"},  // 58
    {ESSENCE_DEATH, 2, 50, "Vorpal"},  // 59
    {ESSENCE_MAGIC, 0, 0, "Throwing Weapon"},  // 60
    {ESSENCE_MAGIC, 4, 50, "Perfect Balance"},  // 61
    {ESSENCE_MAGIC, 0, 0, "2H required"},  // 62
    {ESSENCE_MAGIC, 0, 0, "2H desired"},  // 63
    {ESSENCE_ACID, 5, 400, "Immunity to Acid"},  // 64
    {ESSENCE_ELEC, 5, 400, "Immunity to Elec"},  // 65
    {ESSENCE_FIRE, 5, 400, "Immunity to Fire"},  // 66
    {ESSENCE_COLD, 5, 400, "Immunity to Cold"},  // 67
    {ESSENCE_ACID, 1, 100, "Resist Acid"},  // 68
    {ESSENCE_ELEC, 1, 100, "Resist Elec"},  // 69
    {ESSENCE_FIRE, 1, 100, "Resist Fire"},  // 70
    {ESSENCE_COLD, 1, 100, "Resist Cold"},  // 71
    {ESSENCE_POISON, 3, 100, "Resist Poison"},  // 72
    {ESSENCE_LIGHT, 2, 100, "Resist Light"},  // 73
    {ESSENCE_DARK, 2, 100, "Resist Darkness"},  // 74
    {ESSENCE_FORCE, 2, 30, "Resist Fear"},  // 75
    {ESSENCE_DARK, 3, 100, "Resist Blindness"},  // 76
    {ESSENCE_CONFUSION, 3, 100, "Resist Confusion"},  // 77
    {ESSENCE_FORCE, 2, 100, "Resist Sound"},  // 78
    {ESSENCE_FORCE, 2, 100, "Resist Shards"},  // 79
    {ESSENCE_NEXUS, 2, 100, "Resist Nexus"},  // 80
    {ESSENCE_NETHER, 2, 100, "Resist Nether"},  // 81
    {ESSENCE_CHAOS, 2, 100, "Resist Chaos"},  // 82
    {ESSENCE_MAGIC, 3, 150, "Resist Disenchant"},  // 83
    {ESSENCE_MAGIC, 0, 50, "Resist Draining"},  // 84
    {ESSENCE_MAGIC, 0, 0, "(XXX2)"},  // 85
    {ESSENCE_MAGIC, 0, 0, "(XXX3)"},  // 86
    {ESSENCE_MAGIC, 0, 0, "(XXX4)"},  // 87
    {ESSENCE_MAGIC, 0, 0, "(XXX5)"},  // 88
    {ESSENCE_MAGIC, 0, 0, "(XXX6)"},  // 89
    {ESSENCE_MAGIC, 0, 0, "(XXX7)"},  // 90
    {ESSENCE_MAGIC, 0, 0, "(XXX8)"},  // 91
    {ESSENCE_ACID, 0, 10, "Ignore Acid"},  // 92
    {ESSENCE_ELEC, 0, 10, "Ignore Electricity"},  // 93
    {ESSENCE_FIRE, 0, 10, "Ignore Fire"},  // 94
    {ESSENCE_COLD, 0, 10, "Ignore Cold"},  // 95
    {ESSENCE_LIFE, 1, 50, "Slow Digestion"},  // 96
    {ESSENCE_FORCE, 1, 30, "Feather Fall"},  // 97
    {ESSENCE_LIGHT, 3, 200, "Glowing (+1 light)"},  // 98
    {ESSENCE_LIFE, 1, 50, "Regeneration"},  // 99
    {ESSENCE_KNOWLEDGE, 9, 300, "Telepathy"},  // 100
    {ESSENCE_KNOWLEDGE, 1, 75, "See Invisible"},  // 101
    {ESSENCE_TIME, 1, 25, "Free Action"},  // 102
    {ESSENCE_LIFE, 2, 100, "Hold Life"},  // 103
    {ESSENCE_BLESSING, 2, 100, "Blessed"},  // 104
    {ESSENCE_FORCE, 3, 100, "Impact Blows"},  // 105
    {ESSENCE_MAGIC, 0, 0, "(XXX1)"},  // 106
    {ESSENCE_MAGIC, 0, 0, "(XXX2)"},  // 107
    {ESSENCE_LIGHT, 0, 0, "Is lit"},  // 108
    {ESSENCE_MAGIC, 0, 0, "Instant Artifact"},  // 109
    {ESSENCE_MAGIC, 0, 0, "Easy Know"},  // 110
    {ESSENCE_MAGIC, 0, 0, "Hide Type"},  // 111
    {ESSENCE_MAGIC, 0, 0, "Show Mods"},  // 112
    {ESSENCE_MAGIC, 0, 0, "(XXX4)"},  // 113
    {ESSENCE_MAGIC, 0, 0, "(XXX5)"},  // 114
    {ESSENCE_MAGIC, 0, 0, "Needs no Fuel"},  // 115
    {ESSENCE_DEATH, 0, 100, "Requires Feeding"},  // 116
    {ESSENCE_MAGIC, 0, 50, "Prevents Magic"},  // 117
    {ESSENCE_NEXUS, 0, 50, "Random Teleport"},  // 118
    {ESSENCE_MAGIC, 0, 0, "Aggravation"},  // 119
    {ESSENCE_NETHER, 0, 100, "Drains Experience"},  // 120
    {ESSENCE_NETHER, 0, 100, "Drains Hitpoints"},  // 121
    {ESSENCE_MAGIC, 0, 0, "(XXX8)"},  // 122
    {ESSENCE_MAGIC, 0, 0, "(XXX9)"},  // 123
    {ESSENCE_MAGIC, 0, 0, "Hidden Curse"},  // 124
    {ESSENCE_MAGIC, 0, 0, "Cursed"},  // 125
    {ESSENCE_MAGIC, 0, 0, "Heavily Cursed"},  // 126
    {ESSENCE_MAGIC, 0, 0, "Permanently Cursed"},  // 127
}};

// Same numbering as rows 0..31. The 0, 0 pairs sit exactly where the row's cost is 0: 6, 7, 19 and
// 23..31. Making one of those forgeable therefore means changing both tables. In the other pairs
// base is below top; Speed, at 12, runs from 3 to 10.
constexpr std::array<pval_limit, PVAL_PROPERTY_COUNT> limits = {{
    {1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {1, 6}, {0, 0}, {0, 0},
    {1, 5}, {1, 4}, {3, 8}, {2, 6}, {3, 10}, {2, 5}, {2, 6}, {1, 4},
    {2, 6}, {2, 10}, {1, 3}, {0, 0}, {1, 3}, {1, 4}, {1, 3}, {0, 0},
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
}};

// Going through string_view compares the characters, which a constant expression can do; two const
// char pointers would compare addresses. An index outside the table, or a row left without a name,
// also fails to compile in an assertion.
constexpr bool named(int n, std::string_view name) { return rows[static_cast<size_t>(n)].name == name; }

}  // namespace

// The rows stand where the flag words put their bits.
static_assert(named(0, "Strength") && named(12, "Speed") && named(22, "Extra Might"));
// Flag word 1 covers 32..63, and 63 is its last bit, so a row lost or doubled within the word
// shows up here.
static_assert(named(40, "Slay Animal") && named(51, "Acid Brand") && named(59, "Vorpal") && named(63, "2H desired"));
static_assert(named(64, "Immunity to Acid") && named(68, "Resist Acid") && named(83, "Resist Disenchant"));
static_assert(named(92, "Ignore Acid") && named(95, "Ignore Cold"));
// Word 3 starts at 96, so Slow Digestion is its bit 0.
static_assert(named(96, "Slow Digestion") && named(105, "Impact Blows") && named(125, "Cursed"));
// Too few initialisers would be legal and leave empty rows at the end; finding the last name in
// place rules that out.
static_assert(named(127, "Permanently Cursed"));
// From here the numbers are checked against the flag names of the object data. property_bit gives
// only the bit, and the names table passed selects the word: bit 8 is shared by properties 8, 40,
// 72 and 104.
static_assert(property_bit(12) == object_flag(object_pval_flag_names, "SPEED"));
static_assert(property_bit(40) == object_flag(object_flag1_names, "SLAY_ANIMAL"));
static_assert(property_bit(60) == object_flag(object_flag1_names, "THROWING"));
static_assert(property_bit(71) == object_flag(object_flag2_names, "RES_COLD"));
// 95 mod 32 is 31, the top bit. The shift is done in uint32_t because 0x80000000 does not fit a
// signed 32-bit int.
static_assert(property_bit(95) == object_flag(object_flag2_names, "IGNORE_COLD"));
static_assert(property_bit(105) == object_flag(object_flag3_names, "IMPACT"));
// Label and flag name differ here, Cursed against LIGHT_CURSE; the bit, 125 mod 32 = 29, is what
// ties them.
static_assert(property_bit(125) == object_flag(object_flag3_names, "LIGHT_CURSE"));
// One full row guards the column order: cost and yield are both plain numbers, and 10 and 200
// swapped would still fit their types.
static_assert(rows[12].essence == ESSENCE_TIME && rows[12].cost == 10 && rows[12].essence_yield == 200);
static_assert(limits[12].base == 3 && limits[12].top == 10 && limits[19].top == 0);

// Const objects would normally be private to their file; the extern declarations in the header
// give these external linkage, so that include must stay. The initialisers are constant
// expressions, so the arrays are filled before any start-up code could read them.
const std::array<object_flag_info_row, OBJECT_PROPERTY_COUNT> object_flag_info = rows;
const std::array<pval_limit, PVAL_PROPERTY_COUNT> pval_limits = limits;
