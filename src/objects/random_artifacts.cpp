#include "objects/random_artifacts.h"

#include <algorithm>
#include <array>

#include "data/limits.h"
#include "data/object_data.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"

int32_t artifact_type_budget = 0;

namespace {

constexpr int16_t NO_PROPERTY = -1;

struct cost_row {
    int16_t cost;
    std::array<uint8_t, 2> range;  // first and last property number
};

// Costs of the flag properties 32..127.
constexpr cost_row flag_cost_rows[] = {
    {0, {58, 58}},    {0, {62, 63}},    {0, {109, 112}},  {0, {116, 121}},  {0, {125, 127}},
    {50, {37, 37}},   {50, {93, 93}},   {50, {95, 95}},   {120, {94, 94}},  {150, {92, 92}},
    {200, {33, 36}},  {200, {104, 104}}, {250, {32, 32}}, {250, {44, 44}},  {250, {97, 97}},
    {350, {60, 60}},  {350, {96, 96}},  {400, {40, 40}},  {400, {45, 46}},  {400, {59, 59}},
    {400, {68, 68}},  {400, {70, 71}},  {450, {69, 69}},  {450, {75, 75}},  {450, {98, 99}},
    {500, {41, 43}},  {500, {47, 47}},  {500, {51, 51}},  {500, {53, 55}},  {500, {73, 74}},
    {500, {78, 80}},  {500, {115, 115}}, {550, {76, 76}}, {600, {52, 52}},  {600, {61, 61}},
    {600, {77, 77}},  {600, {101, 102}}, {600, {105, 105}}, {650, {81, 82}}, {750, {83, 83}},
    {800, {48, 48}},  {900, {72, 72}},  {1100, {103, 103}}, {1200, {56, 57}}, {2500, {65, 65}},
    {2500, {67, 67}}, {2600, {100, 100}}, {2750, {64, 64}}, {3000, {66, 66}},
};

constexpr std::array<int16_t, 128> build_flag_costs() {
    std::array<int16_t, 128> costs{};
    for (auto& c : costs) c = NO_PROPERTY;
    for (const cost_row& row : flag_cost_rows) {
        for (int n = row.range[0]; n <= row.range[1]; n++) costs[n] = row.cost;
    }
    return costs;
}
constexpr std::array<int16_t, 128> flag_costs = build_flag_costs();
static_assert(flag_costs[48] == 800 && flag_costs[66] == 3000 && flag_costs[38] == NO_PROPERTY);

// The divisor of a pval property's price, 0 when there is no such property.
constexpr int pval_price_divisor(int property) {
    if (property <= 5 || (property >= 8 && property <= 11) || (property >= 13 && property <= 18) || property == 20) {
        return 7;
    }
    if (property == 12) return 40;
    if (property == 21 || property == 22) return 10;
    return 0;
}

}  // namespace

int16_t artifact_property_cost(int property, int pval) {
    if (property < 0 || property > 127) return NO_PROPERTY;
    if (property >= 32) return flag_costs[property];
    const int divisor = pval_price_divisor(property);
    if (divisor == 0) return NO_PROPERTY;
    const int64_t price = pval_property_price(uint32_t{1} << property, pval) / divisor;
    return static_cast<int16_t>(std::clamp<int64_t>(price, -30000, 30000));
}

int32_t set_artifact_budget_for_type(int artifact) {
    int32_t budget = 8000;
    if (artifact >= 0 && artifact < size_limits.artifacts) {
        const artifact_record& a = artifact_list[artifact];
        const int t = a.tval;
        if (tval_is_ammo(t)) {
            budget = 2000;
        } else if (t == tval.digging || tval_is_launcher(t)) {
            budget = 3500;
        } else if (t == tval.boots) {
            budget = 4000;
        } else if (t == tval.cloak) {
            budget = 4500;
        } else if (t == tval.gloves) {
            budget = 5000;
        } else if (t == tval.shield) {
            budget = 6000;
        } else if (t == tval.hafted || t == tval.polearm || t == tval.sword) {
            budget = (a.flags1 & object_flags1.THROWING) ? 4800 : 8000;
        }
    }
    artifact_type_budget = budget;
    return budget;
}
