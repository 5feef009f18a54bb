#include "objects/essences.h"

#include <array>

#include "state/player_record.h"

namespace {

struct essence_power {
    uint8_t projection;
    uint8_t percent;
};

// Essences 0..18, then the four empty slots, which stand for plain harm.
constexpr std::array<essence_power, ESSENCE_SLOT_COUNT + 1> essence_powers = {{
    {8, 115},   {9, 115},  {10, 125}, {11, 125}, {12, 125}, {21, 100}, {24, 100}, {26, 100},
    {31, 80},   {40, 90},  {41, 100}, {42, 100}, {44, 80},  {45, 80},  {88, 80},  {56, 80},
    {130, 60},  {132, 60}, {54, 60},  {7, 80},   {7, 80},   {7, 80},   {7, 80},
}};
static_assert(essence_powers.size() == 23);

}  // namespace

int essence_projection(int* percent, int* essence) {
    if (*essence < 0 || *essence >= static_cast<int>(essence_powers.size())) {
        // stand-in: the essence pouch menu, which lets the player choose an
        // essence, does not exist yet; no essence is chosen.
        return -1;
    }
    const essence_power& e = essence_powers[*essence];
    *percent = e.percent;
    return e.projection;
}
