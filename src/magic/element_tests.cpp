/*
 * Decides whether acid, electricity, fire or cold can destroy an object. A hates_ test looks only
 * at the type numbers, and the matching _can_destroy test then asks ignores whether the object's
 * full flags hold the IGNORE bit. Nothing is changed, so the tests can run in any order.
 */
#include "magic/element_tests.h"

#include "state/object_data.h"
#include "objects/object_names.h"
#include "state/object_record.h"

namespace {

constexpr uint32_t IGNORE_ACID = object_flag(object_flag2_names, "IGNORE_ACID");
constexpr uint32_t IGNORE_ELEC = object_flag(object_flag2_names, "IGNORE_ELEC");
constexpr uint32_t IGNORE_FIRE = object_flag(object_flag2_names, "IGNORE_FIRE");
constexpr uint32_t IGNORE_COLD = object_flag(object_flag2_names, "IGNORE_COLD");

bool ignores(const object_entry& o, uint32_t bit) {
    // all_object_flags fills three words, but the IGNORE bits are looked up among the names of the
    // second, so only f2 may be tested.
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(o, &f1, &f2, &f3);
    return f2 & bit;
}

}  // namespace

bool hates_acid(const object_entry& o) {
    switch (o.tval) {
        case 1: case 6: case 10: case 17: case 18: case 21: case 22: case 23: case 25: case 26: case 27: case 55:
        case 70:
            return true;
        case 2: return o.sval != 3;  // a boulder is stone
        default: return o.tval >= 30 && o.tval <= 38;
    }
}

bool hates_elec(const object_entry& o) { return o.tval == 40 || o.tval == 45 || o.tval == 65 || o.tval == 66; }

bool hates_fire(const object_entry& o) {
    switch (o.tval) {
        case 6: case 10: case 17: case 21: case 22: case 25: case 26: case 27: case 30: case 31: case 35: case 36:
        case 39: case 55: case 70: case 90: case 91: case 92: case 93:
            return true;
        default: return false;
    }
}

bool hates_cold(const object_entry& o) { return o.tval == 7 || o.tval == 75 || o.tval == 77; }

// The type test comes first, so the flags are gathered only for types the element hurts.
bool acid_can_destroy(const object_entry& o) { return hates_acid(o) && !ignores(o, IGNORE_ACID); }
bool elec_can_destroy(const object_entry& o) { return hates_elec(o) && !ignores(o, IGNORE_ELEC); }
bool fire_can_destroy(const object_entry& o) { return hates_fire(o) && !ignores(o, IGNORE_FIRE); }
bool cold_can_destroy(const object_entry& o) { return hates_cold(o) && !ignores(o, IGNORE_COLD); }
