/*
 * Maps an object's type number to one sentence of descriptive text. The rows sit in a constant
 * table private to this source, and the lookup walks it from the top until a type matches. Nothing
 * is changed after compilation, so calls need no set order and share no changing state.
 */
#include "objects/tval_descriptions.h"

#include <array>
#include <cstdint>

namespace {

// The text points at a string literal, so it lasts as long as the program and must not be freed.
struct tval_description_row {
    uint8_t tval;
    const char* text;
};

// The size must follow the rows: one row too many fails to compile, while one too few leaves a
// zeroed row of type 0 with null text. The numbers have gaps, such as 4, 8 and 9. The search does
// not depend on their order, but a second row for the same number would never be reached.
constexpr std::array<tval_description_row, 43> tval_description_table{{
    {1, "Bones and remains of those who came before; they have no use but a grim reminder."},
    {2, "Odds and ends of the dungeon: worthless to most, though a few find a purpose for them."},
    {3, "Iron spikes can wedge a door shut against whatever waits beyond it."},
    {5, "A part taken from something larger, kept by those who know how to make use of it."},
    {6, "A sheet of blank parchment, ready to carry words of power once they are written."},
    {7, "An empty bottle that once held a potion and may yet hold another."},
    {10, "A chest may hold treasure, and its lock may hold a nasty surprise for the careless."},
    {16, "Sling shots are hurled by a sling; their weight makes up for their plain shape."},
    {17, "Arrows are loosed from a bow and fly true in a steady hand."},
    {18, "Crossbow bolts are short and heavy, and strike hard at close range."},
    {20, "A digging tool breaks through rock and rubble, and can serve as a clumsy weapon."},
    {21, "A hafted weapon crushes rather than cuts; its blows tell through armour."},
    {22, "A polearm keeps its wielder a long step away from the foe it strikes."},
    {23, "A sword is a blade for cutting and thrusting, quick in a skilled hand."},
    {25, "A sling throws shots with a whirl of the arm, simple to carry and to use."},
    {26, "A bow sends arrows far across a chamber before the foe can close."},
    {27, "A crossbow is slow to load, but its bolts strike with great force."},
    {30, "Boots protect the feet, and some carry their wearer more lightly than bare soles."},
    {31, "Gloves guard the hands, though thick ones may trouble a caster's fingers."},
    {32, "A helm guards the head against blows from above."},
    {33, "A crown rests on the brows of the mighty and often bears enchantments of its own."},
    {34, "A shield is carried on the arm to turn aside blows and missiles."},
    {35, "A cloak is worn about the body against the cold and the eyes of others."},
    {36, "Soft armour is light and quiet, giving some protection without much weight."},
    {37, "Hard armour is made of metal plates or rings; it protects well but weighs heavily."},
    {38, "Armour made from the scales of a great dragon, proof against much of what it breathed."},
    {39, "A light source pushes back the darkness of the dungeon around its bearer."},
    {40, "An amulet is worn around the neck and carries a power of its own."},
    {45, "A ring is worn on a finger, and may bring great gifts or a lasting curse."},
    {55, "A staff holds charges of magic that affect the area around its user."},
    {65, "A wand is aimed at a target and releases a charge of its magic."},
    {66, "A rod calls on its power again and again, resting a while between uses."},
    {70, "A scroll holds a spell that is spent when the words are read aloud."},
    {75, "A potion takes effect when drunk, for good or ill."},
    {77, "A flask of oil can fuel a lantern or be thrown to burst in flames."},
    {80, "Food keeps hunger at bay; some of it does more than fill the stomach."},
    {90, "A book of the arcane arts, studied by those who follow the wizard's path."},
    {91, "A book of holy prayers, studied by those who serve the powers of light."},
    {92, "A book of the lore of nature, studied by druids and their kind."},
    {93, "A book of dark rites, studied by those who bargain with death."},
    {98, "An essence of magic drawn out of an object, waiting to be worked into another."},
    {99, "A pouch for keeping the essences of magic that are gathered on the way."},
    {100, "Coins and precious stones, worth their weight in any shop of the town."},
}};

}  // namespace

const char* tval_description(int tval)
{
    for (const tval_description_row& r : tval_description_table) {
        // The stored byte is widened to int before the comparison, so 257 does not pass for 1 and
        // a negative number matches nothing. For 66 the walk stops at the rod's row, the 32nd.
        if (r.tval == tval) return r.text;
    }
    // Reached once all 43 rows have failed, as for type 4; callers must test for null before using
    // the result as a string.
    return nullptr;
}
