/*
 * Gives a random artifact its character. apply_artifact_theme may add AGGRAVATE, draws 0..99 and
 * passes it to apply_artifact_theme_roll, which picks a theme function by the item's type; most of
 * these read the roll as a band of themes, and afterwards a weapon's weight may change. The themes
 * write through design: some values go straight into the artifact's record, others through
 * grant_artifact_property. The running state is in globals: artifact_budget, which must be set
 * beforehand, decides what a theme can reach, and artifact_theme_pvals collects pval bits. A theme
 * that finds the budget too small returns early, keeping what was already raised.
 */
#include "objects/artifact_themes.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "ui/messages.h"
#include "core/random.h"
#include "state/limits.h"
#include "state/object_data.h"
#include "state/object_record.h"
#include "objects/random_artifacts.h"

namespace {

// These four turn a flag bit into the property number that grant and force expect; the helper must
// match the flag word the bit belongs to.
constexpr int pv(uint32_t bit) { return artifact_pval_property(bit); }
constexpr int f1(uint32_t bit) { return artifact_flag_property(1, bit); }
constexpr int f2(uint32_t bit) { return artifact_flag_property(2, bit); }
constexpr int f3(uint32_t bit) { return artifact_flag_property(3, bit); }

bool one_in(int n) { return random_below(n) == 0; }
bool chance(int a, int b) { return random_below(b) < a; }
bool coin() { return random_below(2) == 0; }

int16_t short_value(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
// A budget passed through here never goes below zero, however much is taken off.
int32_t budget_value(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

// One design's record and the notation of the theme tables: grant (unforced),
// force (forced), theme (a pval property for later), the activation, and
// rises of the bonuses that cost nothing.
struct design {
    int a;
    // A reference, so the const theme methods still change the artifact's record in artifact_list.
    artifact_record& r;

    // Reads the global at every call, so a budget changed halfway through a theme moves the
    // thresholds that follow.
    int budget() const { return artifact_budget; }
    void grant(int property, int amount = 0) const { grant_artifact_property(false, property, amount, a); }
    void force(int property, int amount = 0) const { grant_artifact_property(true, property, amount, a); }
    void theme(uint32_t pval_bit) const { artifact_theme_pvals |= pval_bit; }
    void activation(int n) const { r.activation = static_cast<uint8_t>(n); }
    // With chance 2 in 3: x at 1750..2499, y at 2500..5499, z from 5500.
    void tiered(int x, int y, int z) const {
        if (!chance(2, 3)) return;
        // The highest tier is tested first; below 1750 the artifact gets no activation from here.
        if (budget() >= 5500) activation(z);
        else if (budget() >= 2500) activation(y);
        else if (budget() >= 1750) activation(x);
    }
    // The sum is formed in 64 bits and clamped, so a large bonus stops at 32767 instead of
    // wrapping.
    static void raise(int16_t* field, int64_t by) { *field = short_value(int64_t{*field} + by); }
    void raise_hits(int64_t deadliness, int64_t skill) const {
        raise(&r.to_deadliness, deadliness);
        raise(&r.to_skill, skill);
    }
    void base_resistances(int in, int of) const {
        // Each element is drawn on its own: 4 in 5 gives about three of the four, 1 in 1 all of
        // them.
        for (uint32_t bit : {object_flags2.RES_ACID, object_flags2.RES_ELEC, object_flags2.RES_FIRE, object_flags2.RES_COLD}) {
            if (chance(in, of)) force(f2(bit));
        }
    }
};

const auto& F1 = object_flags1;
const auto& F2 = object_flags2;
const auto& F3 = object_flags3;
const auto& PV = object_pval_flags;

void ammunition_theme(const design& d) {
    d.r.quantity = static_cast<uint8_t>(8 + random_below(5));
    if (chance(3, 4)) d.grant(ARTIFACT_PROPERTY_DICE, 3);
    // A budget of 3000 gives 0..6 + 5 + 4, that is 9..15, for each bonus.
    const int deadliness = random_below(7) + d.budget() / 600 + 4;
    const int skill = random_below(7) + d.budget() / 600 + 4;
    d.raise_hits(deadliness, skill);
}

void digger_theme(const design& d) {
    const int deadliness = random_below(5) + d.budget() / 650 + 3;
    const int skill = random_below(5) + d.budget() / 650 + 3;
    d.raise_hits(deadliness, skill);
    d.theme(PV.TUNNEL);
}

// A brand, its resistance or (with a large budget) its immunity.
void element_theme(const design& d, int x, int y, int z, uint32_t brand, uint32_t immunity, uint32_t resistance) {
    d.tiered(x, y, z);
    d.grant(f1(brand));
    // The bar lies between 4000 and 10000: below 4000 immunity is out of reach, at 7000 it comes
    // about half the time.
    if (d.budget() >= 4000 + random_below(6001)) {
        d.grant(f2(immunity));
    } else {
        d.grant(f2(resistance));
    }
}

void melee_theme(const design& d, int r) {
    const int deadliness = random_below(7) + d.budget() / 600 + 4;
    const int skill = random_below(7) + d.budget() / 600 + 4;
    d.raise_hits(deadliness, skill);
    // Throwing weapons are settled here and ignore the roll: either a set of 4 to 6 or the forced
    // RETURNING flag.
    if (d.r.flags1 & F1.THROWING) {
        if (chance(2, 3)) {
            d.r.quantity = static_cast<uint8_t>(4 + random_below(3));
        } else {
            d.force(f1(F1.RETURNING));
        }
        if (chance(2, 3)) d.grant(ARTIFACT_PROPERTY_DICE, 3);
        return;
    }
    // The roll runs 0..99, so this band has 7 chances in 100; the width of each band is the weight
    // of its theme.
    if (r <= 6) {
        element_theme(d, 125, 126, 127, F1.BRAND_FIRE, F2.IM_FIRE, F2.RES_FIRE);
    } else if (r <= 13) {
        element_theme(d, 128, 129, 130, F1.BRAND_COLD, F2.IM_COLD, F2.RES_COLD);
    } else if (r <= 18) {
        element_theme(d, 131, 132, 133, F1.BRAND_ACID, F2.IM_ACID, F2.RES_ACID);
    } else if (r <= 23) {
        element_theme(d, 134, 135, 136, F1.BRAND_ELEC, F2.IM_ELEC, F2.RES_ELEC);
    } else if (r <= 27) {
        if (chance(2, 3)) {
            if (d.budget() > 4499) d.activation(138);
            else if (d.budget() > 1999) d.activation(137);
        }
        d.grant(f1(F1.BRAND_POIS));
        if (d.budget() >= 2500) d.grant(f2(F2.RES_POIS));
    } else if (r <= 29) {
        // Below 3500 the weapon keeps only the bonuses raised above.
        if (d.budget() < 3500) return;
        if (one_in(3)) d.activation(170);
        d.grant(f3(F3.HOLD_LIFE));
        if (chance(2, 3)) d.grant(f1(F1.SLAY_EVIL));
        if (one_in(3)) d.grant(f2(F2.RES_NETHR));
        if (one_in(2)) d.grant(f3(F3.SEE_INVIS));
        if (one_in(3)) d.grant(f1(F1.SLAY_UNDEAD));
    } else if (r <= 31) {
        if (d.budget() < 3500) return;
        if (one_in(3)) d.activation(171);
        d.grant(f2(F2.RES_NEXUS));
        if (one_in(3)) d.grant(f2(F2.RES_DISEN));
        for (uint32_t bit : {F1.SUST_STR, F1.SUST_WIS, F1.SUST_INT, F1.SUST_DEX, F1.SUST_CON, F1.SUST_CHR}) {
            if (chance(2, 3)) d.force(f1(bit));
        }
    } else if (r <= 35) {
        if (chance(2, 3)) {
            if (d.budget() > 4499) d.activation(140);
            else if (d.budget() > 2499) d.activation(139);
        }
        d.force(f2(F2.RES_LITE));
        d.force(f2(F2.RES_DARK));
        if (one_in(2)) d.grant(f2(F2.RES_BLIND));
    } else if (r <= 40) {
        // With a budget of at least 2000, each of the two slay sets comes 1 time in 6 (the second
        // is 5/6 * 1/5); otherwise the slays are drawn one by one.
        if (one_in(6) && d.budget() >= 2000) {
            for (uint32_t bit : {F1.SLAY_EVIL, F1.SLAY_ORC, F1.SLAY_TROLL, F1.SLAY_GIANT}) d.force(f1(bit));
        } else if (one_in(5) && d.budget() >= 2000) {
            for (uint32_t bit : {F1.SLAY_EVIL, F1.SLAY_UNDEAD, F1.SLAY_DEMON}) d.force(f1(bit));
        } else {
            if (one_in(2)) d.grant(f1(F1.SLAY_ANIMAL));
            if (one_in(2)) d.grant(f1(F1.SLAY_DRAGON));
            if (one_in(4)) d.grant(f1(F1.SLAY_EVIL));
            for (uint32_t bit : {F1.SLAY_ORC, F1.SLAY_TROLL, F1.SLAY_DEMON, F1.SLAY_GIANT}) {
                if (one_in(3)) d.grant(f1(bit));
            }
        }
    } else if (r <= 45) {
        if (chance(2, 3)) {
            d.r.flags3 |= F3.AGGRAVATE;
            // Added in return for AGGRAVATE before the test below: a budget of 2750 becomes 3500
            // and so reaches the activation.
            artifact_budget = budget_value(int64_t{artifact_budget} + 750);
        }
        if (d.budget() > 3499) d.activation(190);
        d.grant(ARTIFACT_PROPERTY_DICE, 3);
    } else if (r <= 49) {
        if (chance(2, 3) && d.budget() > 2499) d.activation(183);
        d.grant(f3(F3.REGEN));
        d.theme(PV.STEALTH);
    } else if (r <= 53) {
        if (chance(2, 3) && d.budget() > 2499) d.activation(181);
        d.grant(f2(F2.RES_BLIND));
        if (one_in(3)) d.theme(PV.DEVICE);
    } else if (r <= 57) {
        if (chance(2, 3) && d.budget() > 2499) d.activation(182);
        d.grant(f3(F3.LITE));
        d.force(f3(F3.BLESSED));
        d.theme(PV.WIS);
    } else if (r <= 61) {
        if (chance(2, 3) && d.budget() > 2499) d.activation(180);
        d.grant(f2(F2.RES_CONFU));
        d.theme(PV.INT);
    } else if (r <= 64) {
        if (d.budget() < 4000) return;
        d.activation(154);
        d.force(f2(F2.RES_CHAOS));
        d.force(f2(F2.RES_DISEN));
    } else if (r <= 67) {
        if (d.budget() < 4000) return;
        d.activation(155);
        for (uint32_t bit : {F2.RES_SHARD, F2.RES_SOUND, F2.RES_CONFU}) d.force(f2(bit));
    } else if (r <= 71) {
        if (chance(2, 3)) d.activation(159);
        if (chance(3, 4)) d.force(f3(F3.IMPACT));
        d.force(ARTIFACT_PROPERTY_DICE, 3);
        if (d.budget() >= 3500 && one_in(3)) {
            d.grant(f2(F2.IM_ACID));
        } else {
            d.force(f2(F2.RES_ACID));
        }
        d.theme(PV.TUNNEL);
        if (d.budget() >= 750 && one_in(2)) d.theme(PV.STR);
    } else if (r <= 75) {
        if (chance(2, 3)) d.activation(175);
        d.force(f1(F1.SLAY_ANIMAL));
        d.grant(f3(F3.REGEN));
        d.grant(f3(F3.FEATHER));
        d.theme(PV.CHR);
        if (one_in(2)) d.theme(PV.INFRA);
    } else if (r <= 78) {
        if (chance(2, 3)) d.activation(d.budget() > 2999 ? 158 : 157);
        d.force(f1(F1.SLAY_ORC));
        d.force(f1(F1.SLAY_TROLL));
        if (one_in(2)) d.grant(ARTIFACT_PROPERTY_TO_ARMOR, random_below(4) + d.budget() / 1000 + 1);
        if (one_in(3)) d.grant(f1(F1.SLAY_GIANT));
        d.theme(PV.STR);
    } else if (r <= 81) {
        if (chance(2, 3) && d.budget() > 2500) d.activation(d.budget() > 4999 ? 141 : 143);
        d.force(f1(F1.SLAY_UNDEAD));
        d.force(f3(F3.SEE_INVIS));
        if (one_in(3)) d.grant(f3(F3.HOLD_LIFE));
        d.theme(PV.WIS);
    } else if (r <= 89) {
        if (chance(2, 3)) {
            // Tiers run from the top down: 5000 and more, 3500..4999, 2000..3499, and the rest,
            // which still get 176.
            if (d.budget() > 4999) d.activation(coin() ? 142 : 184);
            else if (d.budget() >= 3500) d.activation(chance(2, 3) ? 146 : 153);
            else if (d.budget() >= 2000) d.activation(153);
            else d.activation(176);
        }
        d.force(f1(F1.SLAY_EVIL));
        if (d.r.tval == tval.polearm || d.r.tval == tval.sword) d.grant(f3(F3.BLESSED));
        if (one_in(6)) d.grant(f2(F2.RES_NETHR));
        if (one_in(6)) d.grant(f2(F2.RES_DARK));
        if (one_in(3)) d.theme(PV.INT);
    } else if (r <= 92) {
        if (chance(2, 3) && d.budget() > 2500) d.activation(144);
        d.force(f1(F1.SLAY_DEMON));
        if (one_in(2)) d.grant(f1(F1.BRAND_COLD));
        d.grant(f2(F2.RES_FIRE));
        d.theme(PV.DEX);
    } else if (r <= 95) {
        if (chance(2, 3) && d.budget() > 2500) d.activation(145);
        d.force(f1(F1.SLAY_DRAGON));
        // Fire and cold have two chances in seven each, acid, electricity and poison one.
        const int b = random_below(7);
        const uint32_t brand = b <= 1 ? F1.BRAND_FIRE : b <= 3 ? F1.BRAND_COLD : b == 4 ? F1.BRAND_ACID
                               : b == 5 ? F1.BRAND_ELEC : F1.BRAND_POIS;
        d.grant(f1(brand));
        d.theme(PV.CON);
    } else {
        if (d.budget() < 2500) return;
        if (chance(2, 3)) d.activation(d.budget() > 4999 ? 172 : 147);
        // At 4000 this is 0..5 + 5 + 1, that is 6..11; the call below forces all four base
        // resistances.
        d.force(ARTIFACT_PROPERTY_TO_ARMOR, random_below(6) + d.budget() / 800 + 1);
        d.base_resistances(1, 1);
        for (uint32_t bit : {F3.SEE_INVIS, F3.FEATHER, F3.FREE_ACT, F3.REGEN}) {
            if (chance(3, 4)) d.force(f3(bit));
        }
    }
}

void launcher_theme(const design& d, int r) {
    // Dividing by 350 makes launchers gain faster than melee weapons: at 3500 they get 14..20
    // where melee_theme gives 9..15.
    const int deadliness = random_below(7) + d.budget() / 350 + 4;
    const int skill = random_below(7) + d.budget() / 350 + 4;
    d.raise_hits(deadliness, skill);
    // Rolls 0..25 give might, 26..50 shots, and the rest only the raised bonuses.
    if (r < 26) {
        d.grant(pv(PV.MIGHT));
    } else if (r <= 50) {
        d.grant(pv(PV.SHOTS));
    }
}

void boots_theme(const design& d, int r) {
    // At 3500 the armour bonus rises by 10..15, before the roll is looked at, so every pair gets
    // it.
    design::raise(&d.r.to_armor, random_below(6) + d.budget() / 700 + 5);
    if (r <= 34) {
        // Too small a budget for speed: no theme at all.
        if (d.budget() < 3000) return;
        d.force(pv(PV.SPEED), d.budget() < 3500 ? 5 : 10);
        // Whatever the speed has left of the budget, at least 1000 remains afterwards.
        artifact_budget = std::max(artifact_budget, 1000);
    } else if (r <= 44) {
        d.force(f2(F2.RES_NEXUS));
        d.force(f3(F3.FEATHER));
    } else if (r <= 54) {
        d.activation(d.budget() < 2000 ? 167 : d.budget() < 4000 ? 168 : 169);
        // The activation takes a third of the budget, and the grant and the test below work from
        // the cut value: 3000 becomes 2000.
        artifact_budget = artifact_budget * 2 / 3;
        d.grant(f2(F2.RES_NEXUS));
        if (d.budget() > 999) d.theme(PV.DEX);
    } else if (r <= 64) {
        if (one_in(2)) d.activation(d.budget() <= 2999 ? 149 : d.budget() <= 5499 ? 150 : 151);
        d.force(f3(F3.REGEN));
        d.theme(PV.CON);
    } else if (r <= 74) {
        if (one_in(2) && d.budget() > 2499) d.activation(164);
        d.force(f3(F3.FEATHER));
        d.theme(PV.DEX);
    } else if (r <= 84) {
        if (one_in(2)) d.activation(175);
        d.force(f3(F3.REGEN));
        d.force(f3(F3.SLOW_DIGEST));
        if (one_in(6)) d.grant(f3(F3.TELEPATHY));
    }
    // Boots still without an activation get one more chance, 1 in 4 from a budget of 2000. The
    // early return above skips it.
    if (d.r.activation == 0 && d.budget() > 1999 && one_in(4)) d.activation(161);
}

// Two bonuses each up by 2c + 6.
void forced_hits(const design& d, int c) {
    // Both bonuses share one amount: c of 0..3 gives 6, 8, 10 or 12.
    d.force(ARTIFACT_PROPERTY_TO_DEADLINESS, 2 * c + 6);
    d.force(ARTIFACT_PROPERTY_TO_SKILL, 2 * c + 6);
}

void gloves_theme(const design& d, int r) {
    design::raise(&d.r.to_armor, random_below(6) + d.budget() / 800 + 5);
    if (r <= 29) {
        forced_hits(d, random_below(4));
        if (chance(2, 3)) d.force(f3(F3.FREE_ACT));
    } else if (r <= 44) {
        d.force(f2(F2.RES_FEAR));
        if (chance(2, 3)) d.grant(f3(F3.REGEN));
        if (one_in(2)) d.grant(f3(F3.FREE_ACT));
        // CON and DEX end up with one chance in three each, and so does STR.
        if (chance(2, 3)) {
            d.theme(coin() ? PV.CON : PV.DEX);
        } else {
            d.theme(PV.STR);
        }
        if (d.budget() >= 1500 && chance(2, 3)) forced_hits(d, random_below(3));
    } else if (r <= 59) {
        d.grant(ARTIFACT_PROPERTY_TO_ARMOR, 4 + random_below(5));
        constexpr uint32_t resistances[4] = {object_flags2.RES_FIRE, object_flags2.RES_COLD, object_flags2.RES_ACID,
                                             object_flags2.RES_ELEC};
        // Runs parallel to resistances: index 2 is acid in both. These are the first-tier
        // activations that melee_theme uses for the same elements.
        constexpr int bolts[4] = {125, 128, 131, 134};
        int c = 0;
        for (int twice = 0; twice < 2; twice++) {
            // The second draw may repeat the first; c keeps the last draw, so the bolt matches an
            // element that was just asked for.
            c = random_below(4);
            d.grant(f2(resistances[c]));
        }
        if (d.budget() >= 500 && chance(2, 3)) d.activation(bolts[c]);
    } else if (r <= 74) {
        d.activation(185);
        d.theme(PV.STEALTH);
        d.theme(PV.AWARENESS);
        if (chance(2, 3)) d.grant(f3(F3.FREE_ACT));
    } else if (r <= 79) {
        d.theme(PV.DEVICE);
    } else {
        if (d.budget() < 3500) return;
        d.activation(174);
        // The activation costs 900; the 3500 gate means at least 2600 is left for the hits.
        artifact_budget = budget_value(int64_t{artifact_budget} - 900);
        forced_hits(d, random_below(3));
        if (chance(2, 3)) d.grant(f3(F3.FREE_ACT));
    }
}

void helm_theme(const design& d, int r) {
    design::raise(&d.r.to_armor, random_below(6) + d.budget() / 800 + 5);
    // Rolls 90..99 match no band and leave just the armour bonus.
    if (r <= 23) {
        if (d.budget() > 2999) d.grant(f3(F3.TELEPATHY));
    } else if (r <= 34) {
        if (one_in(2) && d.budget() > 4499) d.activation(152);
        d.grant(f2(F2.RES_CONFU));
        d.grant(f2(F2.RES_SOUND));
    } else if (r <= 45) {
        if (chance(2, 3)) d.activation(d.budget() < 3750 ? 179 : 177);
        d.grant(f2(F2.RES_BLIND));
        d.grant(f3(F3.SEE_INVIS));
        d.theme(PV.AWARENESS);
    } else if (r <= 56) {
        d.theme(PV.WIS);
        d.theme(PV.CHR);
        if (one_in(3)) d.grant(ARTIFACT_PROPERTY_BASE_ARMOR, 3 + random_below(2));
    } else if (r <= 67) {
        // 148 needs both a budget of 2500 and the 2 in 3 draw; in every other case 163 is set, so
        // this theme always has an activation.
        d.activation(d.budget() > 2499 && chance(2, 3) ? 148 : 163);
        d.force(f2(F2.RES_FEAR));
        d.theme(PV.STR);
        d.theme(PV.DEX);
        d.force(f1(F1.SUST_DEX));
        d.force(f1(F1.SUST_STR));
    } else if (r <= 78) {
        // 2500..3999 gives 160, from 4000 it is 192, and a smaller budget leaves the helm with its
        // armour bonus alone.
        if (d.budget() > 2499) d.activation(d.budget() < 4000 ? 160 : 192);
    } else if (r <= 89) {
        if (chance(2, 3)) d.activation(d.budget() <= 2499 ? 149 : d.budget() <= 3999 ? 150 : 151);
        d.force(f3(F3.REGEN));
    }
}

void shield_theme(const design& d, int r) {
    // At 3000 this is 0..7 + 6 + 5, that is 11..18.
    design::raise(&d.r.to_armor, random_below(8) + d.budget() / 500 + 5);
    if (r <= 17) {
        // 3000..5499 gives 165, from 5500 it is 166; body_armour_theme uses the same pair.
        if (one_in(3) && d.budget() > 2999) d.activation(d.budget() > 5499 ? 166 : 165);
        d.base_resistances(4, 5);
    } else if (r <= 29) {
        d.theme(PV.STR);
        d.theme(PV.CON);
    } else if (r <= 44) {
        d.force(f2(F2.RES_SHARD));
        d.force(ARTIFACT_PROPERTY_BASE_ARMOR, random_below(3) + d.budget() / 1200 + 1);
    } else if (r <= 54) {
        d.force(f2(F2.RES_LITE));
        d.force(f2(F2.RES_DARK));
    } else if (r <= 84) {
        if (one_in(3) && d.budget() > 3999) d.activation(172);
        d.force(ARTIFACT_PROPERTY_TO_ARMOR, random_below(6) + d.budget() / 2000 + 1);
        for (int p : {f3(F3.REGEN), f3(F3.FEATHER), f3(F3.REGEN), f3(F3.SEE_INVIS), f3(F3.FREE_ACT), f2(F2.RES_BLIND),
                      f2(F2.RES_CONFU)}) {
            if (one_in(4)) d.grant(p);
        }
    }
}

// Both armour values up by random(3) + budget / 1600 + 1 each.
void forced_armour(const design& d) {
    // The two amounts are rolled separately, so they may differ; at 3200 the first is 3..5. The
    // second call reads the budget again, after the first has been applied.
    d.force(ARTIFACT_PROPERTY_TO_ARMOR, random_below(3) + d.budget() / 1600 + 1);
    d.force(ARTIFACT_PROPERTY_BASE_ARMOR, random_below(3) + d.budget() / 1600 + 1);
}

void cloak_theme(const design& d, int r) {
    // At 3000 this gives 10..15; rolls of 65 and above get nothing else.
    design::raise(&d.r.to_armor, random_below(6) + d.budget() / 600 + 5);
    if (r <= 19) {
        if (one_in(2)) d.activation(187);
        d.theme(PV.STEALTH);
    } else if (r <= 29) {
        // Each of the two activations comes one time in four, and the other half of these cloaks
        // get none.
        if (one_in(2)) d.activation(coin() ? 188 : 186);
    } else if (r <= 39) {
        if (one_in(4) && d.budget() > 2999) d.activation(172);
        forced_armour(d);
    } else if (r <= 49) {
        d.activation(coin() ? 176 : 175);
    } else if (r <= 59) {
        if (chance(2, 3)) {
            // From 4000 there are two chances in three for 177; 3000..3999 always gives 178 and
            // less gives 179.
            if (d.budget() > 3999) d.activation(chance(2, 3) ? 177 : 178);
            else if (d.budget() >= 3000) d.activation(178);
            else d.activation(179);
        }
        d.theme(PV.AWARENESS);
    } else if (r <= 64) {
        if (one_in(2)) d.activation(189);
        const int which = random_below(3);
        d.grant(f2(which == 0 ? F2.RES_CHAOS : which == 1 ? F2.RES_NETHR : F2.RES_DARK));
        d.theme(PV.INFRA);
    }
}

void body_armour_theme(const design& d, int r) {
    design::raise(&d.r.to_armor, random_below(8) + d.budget() / 500 + 5);
    if (r <= 29) {
        if (one_in(2) && d.budget() > 2999) d.activation(d.budget() > 5499 ? 166 : 165);
        d.base_resistances(4, 5);
        if (one_in(2) && d.budget() > 1999) d.grant(f2(F2.RES_POIS));
    } else if (r <= 39) {
        // This band and the last one need 5500; below that the armour keeps only its raised bonus.
        if (d.budget() < 5500) return;
        if (chance(2, 3)) d.activation(coin() ? 170 : 151);
        d.grant(f2(F2.RES_NETHR));
        d.grant(f3(F3.HOLD_LIFE));
        if (one_in(2)) d.grant(f2(F2.RES_CHAOS));
        d.base_resistances(1, 3);
    } else if (r <= 49) {
        d.grant(f2(F2.RES_SOUND));
        d.grant(f2(F2.RES_CONFU));
        d.base_resistances(1, 3);
    } else if (r <= 61) {
        if (one_in(3) && d.budget() > 3999) d.activation(172);
        forced_armour(d);
        d.base_resistances(1, 3);
    } else if (r <= 73) {
        if (chance(2, 3)) d.activation(coin() ? 147 : 167);
        d.grant(f2(F2.RES_DARK));
        d.theme(PV.STEALTH);
        d.grant(f3(F3.SEE_INVIS));
        if (one_in(3)) d.grant(f2(F2.RES_NETHR));
        d.base_resistances(1, 3);
    } else if (r <= 81) {
        if (d.budget() < 2500) return;
        if (chance(2, 3)) d.activation(152);
        d.grant(f2(F2.RES_POIS));
        d.base_resistances(1, 3);
    } else if (r <= 94) {
        if (chance(2, 3)) d.activation(d.budget() > 4499 ? 140 : 139);
        d.force(f3(F3.LITE));
        d.force(f2(F2.RES_LITE));
        d.base_resistances(1, 3);
    } else {
        if (d.budget() < 5500) return;
        constexpr uint32_t immunities[4] = {object_flags2.IM_FIRE, object_flags2.IM_COLD, object_flags2.IM_ACID,
                                            object_flags2.IM_ELEC};
        // Parallel to immunities, index 2 being acid in both; the numbers are the top-tier
        // activations melee_theme passes for the same elements.
        constexpr int storms[4] = {127, 130, 133, 136};
        const int which = random_below(4);
        if (chance(2, 3)) d.activation(storms[which]);
        d.grant(f2(immunities[which]));
        d.base_resistances(1, 2);
    }
}

}  // namespace

// The roll is a parameter, so a given band can be asked for directly; the draws inside the theme
// stay random.
void apply_artifact_theme_roll(int artifact, int r) {
    if (!artifact_list || artifact < 0 || artifact >= size_limits.artifacts) return;
    const design d{artifact, artifact_list[artifact]};
    const int t = d.r.tval;
    // Ammunition and diggers are tested before the general weapon test, so they get their own
    // themes whatever that test says of them.
    if (tval_is_ammo(t)) {
        ammunition_theme(d);
    } else if (t == tval.digging) {
        digger_theme(d);
    } else if (tval_is_weapon(t)) {
        melee_theme(d, r);
    } else if (tval_is_launcher(t)) {
        launcher_theme(d, r);
    } else if (t == tval.boots) {
        boots_theme(d, r);
    } else if (t == tval.gloves) {
        gloves_theme(d, r);
    } else if (t == tval.helm || t == tval.crown) {
        helm_theme(d, r);
    } else if (t == tval.shield) {
        shield_theme(d, r);
    } else if (t == tval.cloak) {
        cloak_theme(d, r);
    } else if (t >= tval.soft_armor && t <= tval.dragon_armor) {
        // Takes in every type from soft_armor to dragon_armor, which relies on those numbers lying
        // in one run.
        body_armour_theme(d, r);
    } else {
        message_show("Error in random artifact generation.  Object kind not recognized.");
    }
}

void apply_artifact_theme(int artifact) {
    if (!artifact_list || artifact < 0 || artifact >= size_limits.artifacts) return;
    artifact_record& rec = artifact_list[artifact];
    // At 6000 the chance is 6000 / 24000, one in four; up to 4000 it is zero. Unlike the AGGRAVATE
    // in melee_theme, this adds nothing to the budget.
    if (artifact_budget > 4000 && random_below(24000) < artifact_budget) rec.flags3 |= object_flags3.AGGRAVATE;
    apply_artifact_theme_roll(artifact, random_below(100));
    if (tval_is_weapon(rec.tval) && rec.weight >= 40 && one_in(6)) {
        // Steps of 10 for each full 40 of weight: 150 gives 3 * 10 = 30, so the weapon ends at 120
        // or 180. At most a quarter is taken off, so the weight stays positive.
        int change = (rec.weight / 40) * 10;
        if (random_below(2) == 1) change = -change;
        rec.weight = short_value(int64_t{rec.weight} + change);
        // A heavier weapon gains budget and a lighter one loses it: +30 adds 300, -30 takes 300,
        // stopping at zero.
        artifact_budget = budget_value(int64_t{artifact_budget} + 10 * int64_t{change});
    }
}
