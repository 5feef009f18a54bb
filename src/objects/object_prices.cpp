/*
 * Keeps the player's knowledge of objects and kinds, prices single items and divides charges when
 * a stack is split. Prices are worked out in int64_t through clamping helpers and narrowed to
 * int32_t only on return. object_true_price starts from the base value and adjusts it for what
 * sets the object apart from its kind, with a formula for each group of types. object_shown_price
 * calls it for a known object and otherwise estimates from the feeling, the kind's cost or a fixed
 * sum. The charge functions divide by the stack's quantity, so they must run before the caller
 * lowers it.
 */
#include "objects/object_prices.h"

#include <cstdint>
#include <limits>

#include "objects/object_names.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "objects/object_record.h"

// ---------------------------------------------------------------------------
// Knowledge

void set_object_identified(object_entry* o) {
    if (!o) return;
    o->feeling = object_feeling.none;
    o->knowledge &= static_cast<uint8_t>(~(object_knowledge.sensed | object_knowledge.empty));
    o->knowledge |= object_knowledge.known;
}

void set_object_fully_known(object_entry* o) {
    // Tested here too, because knowledge is written before set_object_identified makes its own
    // null test.
    if (!o) return;
    o->knowledge |= object_knowledge.fully_known;
    set_object_identified(o);
}

// The object only leads to its kind: the memory bits go into the shared kind entry and so hold for
// every object of that kind. Without a realm record, or with a zero book_tval, no spell update is
// requested.
void set_kind_recognised(const object_entry* o) {
    if (!o || !kind_at(o->k_idx)) return;
    object_kind_list[o->k_idx].memory |= object_memory.aware | object_memory.seen;
    player->pending_window |= pending_window.inventory;
    if (player_realm_record && player_realm_record->book_tval != 0 && o->tval == player_realm_record->book_tval) {
        player->pending_update |= pending_update.spells;
    }
}

void set_kind_tried_mark(const object_entry* o) {
    if (!o || !kind_at(o->k_idx)) return;
    object_kind_list[o->k_idx].memory |= object_memory.tried;
}

// ---------------------------------------------------------------------------
// Arithmetic that cannot overflow: pvals and quantities from a damaged
// savefile reach far beyond any real price.

namespace {

// A quarter of the int64_t range, so the sum or difference of two clamped values still fits before
// it is clamped again.
constexpr int64_t PRICE_MAX = std::numeric_limits<int64_t>::max() / 4;

int64_t clamp_wide(int64_t v) { return v > PRICE_MAX ? PRICE_MAX : v < -PRICE_MAX ? -PRICE_MAX : v; }

// After an overflow r holds only the wrapped product, so the operands' signs choose the limit:
// different signs give -PRICE_MAX.
int64_t mul(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? -PRICE_MAX : PRICE_MAX;
    return clamp_wide(r);
}
int64_t add(int64_t a, int64_t b) { return clamp_wide(a + b); }  // both within PRICE_MAX, no overflow
// A zero divisor counts as 1, which covers a kind without dice and a stack of quantity 0.
int64_t div(int64_t a, int64_t b) { return a / (b == 0 ? 1 : b); }

int32_t to_price(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Works on the magnitude and restores the sign at the end, so -3 takes off what +3 adds. Strength
// 3 gives 250 * (3 + 9) = 3000; light 3 gives 25 * 9 * 9 = 2025. A mask that equals none of the
// listed bits is priced 0.
int64_t wide_property_price(uint32_t mask, int64_t p) {
    const int64_t m = p < 0 ? -p : p;
    const int64_t s = mul(m, m);
    const object_pval_flag_bits& f = object_pval_flags;
    int64_t price = 0;
    if (mask == f.STR || mask == f.INT || mask == f.WIS || mask == f.DEX || mask == f.CON) {
        price = mul(250, add(m, s));
    } else if (mask == f.CHR) {
        price = mul(150, add(m, s));
    } else if (mask == f.STEALTH) {
        price = add(mul(300, m), mul(200, s));
    } else if (mask == f.AWARENESS) {
        price = mul(125, add(m, s));
    } else if (mask == f.INFRA) {
        price = add(mul(50, m), mul(25, s));
    } else if (mask == f.TUNNEL) {
        price = add(mul(120, m), mul(60, s));
    } else if (mask == f.SPEED) {
        price = mul(2500, add(m, s));
    } else if (mask == f.INVIS || mask == f.SAVE || mask == f.MANA) {
        price = add(mul(400, m), mul(100, s));
    } else if (mask == f.DISARM) {
        price = add(mul(250, m), mul(125, s));
    } else if (mask == f.DEVICE) {
        price = add(mul(500, m), mul(250, s));
    } else if (mask == f.LIGHT) {
        price = mul(25, mul(s, s));
    } else if (mask == f.BLOWS || mask == f.SHOTS) {
        price = mul(2000, add(m, s));
    } else if (mask == f.MIGHT) {
        price = mul(3500, add(m, s));
    }
    return p < 0 ? -price : price;
}

// Strength 3 on a kind that already gives 1 is priced as 2: 250 * (2 + 4) = 1500. An object below
// its kind's pval gets a negative price, which lowers the total.
int64_t wide_object_property_price(const object_entry& o, uint32_t mask) {
    int64_t p = object_pval_for(o, mask);
    const object_kind* k = object_kind_of(o);
    if (k && (k->pval_flags & mask)) p -= k->pval;
    return wide_property_price(mask, p);
}

// Extra damage sides of ammunition.
int64_t ammo_sides_bonus(int64_t value, const object_entry& o, const object_kind& k) {
    // Two extra sides add (3 * 2 + 3) * (2 + 2) = 36. Fewer sides than the kind's take nothing
    // off.
    const int extra = o.dice_sides - k.dice_sides;
    if (extra > 0) value = add(value, static_cast<int64_t>(3 * extra + 3) * (extra + 2));
    return value;
}

// Extra sides and dice of a melee weapon, then the stack rule.
int64_t weapon_dice_bonus(int64_t value, const object_entry& o, const object_kind& k) {
    // Sides come first, so the dice step below builds on the raised value. From value 100, 8 sides
    // against 6 give 8 * 300 / 6 = 400. The stack rule is left to the callers.
    if (o.dice_sides > k.dice_sides) value = div(mul(o.dice_sides, add(value, 200)), k.dice_sides);
    if (o.dice_count > k.dice_count) {
        // Extra dice that come with extra weight add less. From value 400, 2 dice against 1 give
        // 400 + 1 * (200 + 300) = 900 when heavier, otherwise 2 * 900 / 1 = 1800.
        if (o.weight > k.weight) {
            value = add(value, mul(o.dice_count - k.dice_count, add(value / 2, 300)));
        } else {
            value = div(mul(o.dice_count, add(value, 500)), k.dice_count);
        }
    }
    return value;
}

// Divides only the part above the kind's cost by the average stack roll. Stack dice 2d5 average 2
// * 6 / 2 = 6, so cost 5 and value 65 give 5 + 60 / 6 = 15.
int64_t stack_rule(int64_t value, const object_kind& k, bool artifact) {
    if (artifact || k.stack_dice_count * k.stack_dice_sides <= 1) return value;
    const int64_t average = static_cast<int64_t>(k.stack_dice_count) * (k.stack_dice_sides + 1) / 2;
    return add(k.cost, div(value - k.cost, average));
}

}  // namespace

int32_t pval_property_price(uint32_t mask, int32_t p) { return to_price(wide_property_price(mask, p)); }

int32_t object_property_price(const object_entry& o, uint32_t mask) {
    return to_price(wide_object_property_price(o, mask));
}

int32_t object_true_price(const object_entry& o) {
    const object_kind* kp = object_kind_of(o);
    if (!kp) return 0;
    const object_kind& k = *kp;

    // 1. Artifacts are priced as a whole stack.
    if (const artifact_record* a = object_artifact_of(o)) {
        // Returning here keeps artifacts out of all the steps below, which is why the weapon
        // branch can pass false to stack_rule.
        const int64_t v = div(a->cost, a->quantity > 1 ? a->quantity : 1);
        return to_price(v < 0 ? 0 : v);
    }

    // 2. Base value and pval properties.
    const int t = o.tval;
    int64_t value = o.base_value;
    // Mask 0 asks whether any pval is in use, which spares plain objects the 32 lookups.
    if (tval_is_wearable(t) && object_pval_for(o, 0)) {
        for (int bit = 0; bit < 32; bit++) {
            const uint32_t mask = uint32_t{1} << bit;
            // The light radius of a light source adds nothing to its price; on other wearables it
            // does.
            if (t == tval.light && mask == object_pval_flags.LIGHT) continue;
            value = add(value, wide_object_property_price(o, mask));
        }
    }

    // 3. A cheap object does not profit from its kind's penalties.
    int k_skill = k.to_skill, k_dead = k.to_deadliness, k_armor = k.to_armor;
    // With a kind skill of -5, an object at 0 would count as +5 better. Up to value 249 the
    // penalty is taken as 0, so that object gains nothing and one at -5 loses for 5 points.
    if (value <= 249) {
        if (tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t)) {
            if (k_skill < 0) k_skill = 0;
            if (k_dead < 0) k_dead = 0;
        }
        if (tval_is_armour(t) && k_armor < 0) k_armor = 0;
    }
    const int64_t extra_skill = o.to_skill - k_skill;
    const int64_t extra_dead = o.to_deadliness - k_dead;
    const int64_t extra_armor = o.to_armor - k_armor;

    uint32_t f1, f2, f3;
    all_object_flags(o, &f1, &f2, &f3);

    // 4. By type.
    if (t == tval.junk && o.sval == 4 && (o.flags3 & object_flags3.LIGHT_CURSE)) {
        value = 0;
    } else if (t == tval.chest && o.pval1 == 0) {
        value = 0;
    } else if (tval_is_ammo(t)) {
        const bool extra_sides = o.dice_sides > k.dice_sides;
        value = ammo_sides_bonus(value, o, k);
        if (object_ego_of(o) && (extra_sides || o.sval > 2)) value = mul(value, 2);
        // The worth of one point of skill or deadliness grows with the value and stops at 10,
        // which the division reaches at value 230. Value 65 gives 165 / 33 = 5, so +3 and +2 add
        // 25.
        const int64_t factor = value + 100 > 329 ? 10 : (value + 100) / 33;
        value = add(value, add(mul(factor, extra_skill), mul(factor, extra_dead)));
    } else if (tval_is_weapon(t) || tval_is_launcher(t)) {
        if (tval_is_launcher(t)) {
            // Added on top of whatever step 2 gave, and before the dice bonus so that extra dice
            // raise them too. Blows are added after the dice.
            value = add(value, wide_object_property_price(o, object_pval_flags.SHOTS));
            value = add(value, wide_object_property_price(o, object_pval_flags.MIGHT));
        }
        value = weapon_dice_bonus(value, o, k);
        if (f1 & object_flags1.PERFECT_BALANCE) {
            // Half the value plus 500, capped at 6000, which is reached at value 11000.
            int64_t balance = add(value / 2, 500);
            if (balance > 6000) balance = 6000;
            value = add(value, balance);
        }
        value = add(value, wide_object_property_price(o, object_pval_flags.BLOWS));
        // Same idea as for ammunition: value 1500 makes each point worth 2500 / 25 = 100, and the
        // limit of 250 is reached at value 5250.
        const int64_t factor = value + 1000 > 6249 ? 250 : (value + 1000) / 25;
        value = add(value, add(mul(100, extra_armor), add(mul(factor, extra_skill), mul(factor, extra_dead))));
        // Must come last, since it divides all the bonuses above the kind's cost.
        value = stack_rule(value, k, false);
    } else if (tval_is_armour(t) || tval_is_jewellery(t)) {
        value = add(value, add(mul(150, extra_skill), add(mul(150, extra_dead), mul(100, extra_armor))));
    } else if (t == tval.staff || t == tval.wand) {
        const int64_t charges = o.pval1;
        // A kind pval of 0 counts as 1. With kind pval 5, a staff of value 400 holding 10 charges
        // gains 400 * 10 / 10 = 400.
        const int64_t per_kind = 2 * static_cast<int64_t>(k.pval != 0 ? k.pval : 1);
        if (t == tval.staff) {
            value = add(value, div(mul(value, charges), per_kind));
        } else {
            // A wand's pval1 holds the charges of the whole stack, so one item gets only its part.
            value = add(value, div(div(mul(value, charges), o.quantity), per_kind));
        }
        // A device in worse repair than its kind loses half of everything, charges included.
        if (o.base_armor < k.base_armor) value /= 2;
    }

    // 5. Never negative.
    return to_price(value < 0 ? 0 : value);
}

int32_t object_shown_price(const object_entry& o) {
    const object_kind* kp = object_kind_of(o);
    if (!kp) return 0;
    const object_kind& k = *kp;
    const int t = o.tval;
    const bool own_curse = (o.flags3 & object_flags3.LIGHT_CURSE) != 0;
    int64_t value = 0;

    if (object_is_known(o)) {
        const bool curse_shows = tval_is_wearable(t);
        // On a known wearable the light curse makes the price 0, whatever its other properties.
        value = curse_shows && own_curse ? 0 : object_true_price(o);
    } else {
        const uint8_t feeling = o.feeling;
        if (feeling == object_feeling.terrible || feeling == object_feeling.worthless ||
            feeling == object_feeling.broken) {
            return 0;
        }
        if ((o.knowledge & object_knowledge.sensed) && own_curse && feeling != object_feeling.unknown) return 0;
        // Skill, deadliness and pval bonuses stay out of this estimate; only dice, which are
        // compared with the kind's, raise it above the cost.
        if (k.memory & object_memory.aware) {
            value = k.cost;
            const artifact_record* a = object_artifact_of(o);
            if (tval_is_ammo(t)) {
                value = ammo_sides_bonus(value, o, k);
            } else if (t == tval.hafted || t == tval.polearm || t == tval.sword) {
                value = stack_rule(weapon_dice_bonus(value, o, k), k, a != nullptr);
            } else if (t == tval.junk && o.sval == 4) {
                value = o.base_value;
            }
            if (a) value = div(value, a->quantity > 1 ? a->quantity : 1);
        } else if (t == tval.amulet) {
            // Kinds not yet recognised get one sum per type, so the price does not tell them
            // apart. Types without a branch here stay at 0.
            value = 50;
        } else if (t == tval.ring) {
            value = 60;
        } else if (t == tval.staff || t == tval.wand) {
            value = 80;
        } else if (t == tval.rod) {
            value = 150;
        } else if (t == tval.scroll || t == tval.potion) {
            value = 20;
        }
    }

    if (o.price_percent != 0 && value > 0) {
        // Rounds to the nearest whole: 50 at 30 percent gives (1500 + 50) / 100 = 15. A positive
        // value never drops below 1. A percentage of 0 means no scaling.
        value = (mul(value, o.price_percent) + 50) / 100;
        if (value <= 0) value = 1;
    }
    return to_price(value);
}

// ---------------------------------------------------------------------------
// Charges of split stacks

void share_device_charges(object_entry* source, object_entry* destination, int amount) {
    if (!source || !destination || (source->tval != tval.wand && source->tval != tval.rod)) return;
    const int quantity = source->quantity > 0 ? source->quantity : 1;
    // Rounds down: 2 of 3 wands with 7 charges take 14 / 3 = 4, and the source keeps 3.
    const int share = source->pval1 * amount / quantity;
    destination->pval1 = static_cast<int16_t>(share);
    // When the whole stack moves, the source keeps its numbers unchanged.
    if (amount < source->quantity) source->pval1 = static_cast<int16_t>(source->pval1 - share);
    if (source->tval == tval.rod && source->timeout != 0) {
        // The moved rods take at most their own pval1 of the recharge: timeout 10 and share 4
        // leave 4 with them and 6 with the source.
        destination->timeout = source->timeout < destination->pval1 ? source->timeout : destination->pval1;
        if (amount < source->quantity) source->timeout = static_cast<int16_t>(source->timeout - destination->timeout);
    }
}

void trim_wand_charges(object_entry* o, int amount) {
    if (!o || (o->tval != tval.wand && o->tval != tval.rod)) return;
    // Rounds as share_device_charges does, so 7 charges less 2 of 3 items leave 3. The test also
    // keeps a quantity of 0 away from the division when amount is not negative.
    if (amount < o->quantity) o->pval1 = static_cast<int16_t>(o->pval1 - o->pval1 * amount / o->quantity);
}
