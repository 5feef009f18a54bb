/*
 * Moves magic out of and into staffs, wands and rods: one entry point empties a device into the
 * player's mana, the other rolls to add charges or shorten a rod's recharge. Both set the item
 * filter before prompting, look up the chosen object's kind, change the object and then flag the
 * pack for an update. Wands and staffs keep charges in pval1, while a rod is charged as far as its
 * timeout lies below pval1. A failed recharge goes to backfire, which may use up the object, so
 * nothing reads the object after that call.
 */
#include "magic/recharging.h"

#include <algorithm>
#include <cstdint>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/random.h"
#include "state/options.h"
#include "magic/dark_and_chaos.h"
#include "magic/item_testers.h"
#include "magic/player_effects.h"
#include "objects/essences.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "state/player_record.h"
#include "player/skills.h"

namespace {

constexpr int NAME_SIZE = 160;
// Mana gained is a tenth of the energy, so a device worth less than 3 mana is turned down.
constexpr int LEAST_ENERGY = 30;
constexpr int BACKFIRING_STAFF = 31;
constexpr int ROD_TIMEOUT_GROWTH_LIMIT = 9999;
constexpr int LOSE_ALL = 999;

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

const char* device_word(int t) { return t == tval.rod ? "rod" : t == tval.staff ? "staff" : "wand"; }

int charges_of(const object_entry& o) { return std::max<int>(o.pval1, 0); }

// A rod stack's charged share of its summed recharge time, 0..pval1.
int rod_charged_share(const object_entry& o) {
    const int full = std::max<int>(o.pval1, 0);
    return std::clamp(full - std::max<int>(o.timeout, 0), 0, full);
}

// Each charge is worth level + 5, and staff charges count one and a half times, rounded down: a
// level 10 staff with 5 charges gives 15 * 7 = 105. Rods scale their quantity by the charged
// share: three level 10 rods with pval1 60 and timeout 20 give 15 * 3 * 40 / 60 = 30.
int32_t device_energy(const object_entry& o, int level) {
    const int64_t k = level + 5;
    int64_t e = 0;
    if (o.tval == tval.rod) {
        if (o.pval1 > 0) e = k * o.quantity * rod_charged_share(o) / o.pval1;
    } else if (o.tval == tval.staff) {
        e = k * (3 * static_cast<int64_t>(charges_of(o)) / 2);
    } else {
        e = k * charges_of(o);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(e, 0, INT32_MAX));
}

void flush_on_failure() {
    if (option_on(option_id::flush_failure)) request_input_flush(1);
}

void grow_rod_timeout(object_entry* o) {
    // Turns 50 into 300. At the limit the result is 20198, still within 16 bits; a longer timeout
    // is left as it is.
    if (o->timeout <= ROD_TIMEOUT_GROWTH_LIMIT) o->timeout = clamp16(2 * int64_t{o->timeout} + 200);
}

// Takes amount items (LOSE_ALL: the stack) off the carried or floor object.
void lose_items(int slot, int amount) { use_up_item(slot, amount); }

// The charges of a wand or staff that took a recharge; 0 when it failed.
int added_charges(const object_entry& o, const object_kind& k, int power) {
    // Charges already held lower the odds. Power 100 on a level 20 staff with 3 charges gives (100
    // - 20 - 24) / 10 = 5, so one try in five fails. A wand stack pools its charges and is judged
    // by the average per wand.
    int64_t load = 8 * static_cast<int64_t>(charges_of(o));
    if (o.tval == tval.wand && o.quantity > 1) load /= o.quantity;
    const int64_t t = (power - k.level - load) / 10;
    if (t < 0 || random_below(static_cast<int32_t>(std::min<int64_t>(t, RNG_BOUND_LIMIT))) == 0) return 0;
    int n = random_below(k.pval) + 1;
    if (o.tval == tval.wand && o.quantity > 1) n += random_below((k.pval + 2) * (o.quantity - 1) / 4) + 1;
    // A staff stack stores charges per staff, so the gain is shared out; the max below still
    // grants at least one.
    if (o.tval == tval.staff && o.quantity > 1) n /= o.quantity;
    return std::max(n, 1);
}

void sense_new_charges(object_entry* o, int slot, const object_kind& k) {
    // The better of the two skills counts. A skill of 70 against level 20 succeeds on rolls up to
    // 50, half the time.
    const int s = std::max(skill_blend(SKILL_PERCEPTION, 0, 140), skill_blend(SKILL_MAGICAL_DEVICE, 0, 180));
    if (s - k.level >= random_below(100) + 1) {
        set_object_identified(o);
        char name[NAME_SIZE];
        format_object_name(name, sizeof name, o, 0, 0);
        const bool stack = o->quantity > 1;
        message_printf("You sense %s %s %s %d charges%s.", slot >= 0 ? "your" : "the", name, stack ? "have" : "has",
                       static_cast<int>(o->pval1), stack && o->tval == tval.staff ? " each" : "");
    } else {
        o->knowledge |= object_knowledge.sensed;
        o->feeling = object_feeling.unknown;
    }
}

// The cases are tried in order, and the first three return early: an artifact loses its charge but
// is kept, one staff sub-type may go off instead, and the essence form drains the device. Only
// what gets past them can be consumed by the rolls below.
void backfire(object_entry* o, int slot, const object_kind& k, bool essence) {
    flush_on_failure();
    char name[NAME_SIZE];
    const bool rod = o->tval == tval.rod;
    if (o->artifact_idx) {
        format_object_name(name, sizeof name, o, 1, 0);
        message_printf("The recharging backfires - %s is completely drained!", name);
        if (rod)
            grow_rod_timeout(o);
        else
            o->pval1 = 0;
        return;
    }
    if (o->tval == tval.staff && o->sval == BACKFIRING_STAFF && random_below(6) == 0) {
        message_printf("%s", "The staff escapes from your control!");
        staff_backfire(random_below(2) == 0, std::max<int>(player->dungeon_level, 50));
        return;
    }
    format_object_name(name, sizeof name, o, 0, 0);
    if (essence) {
        message_printf("%s", "The recharging backfires!  The magic goes out of control!");
        release_wild_essences(o, k.level);
        if (rod)
            grow_rod_timeout(o);
        else
            o->pval1 = 0;
        return;
    }
    const int m = skill_blend(SKILL_MAGICAL_DEVICE, 0, 100);
    int lost = 0;
    if (o->tval == tval.wand) {
        // The second roll is made only when the first misses. With m at 30, 30% save the wand, 49%
        // lose one and 21% lose the stack.
        if (random_below(100) < m)
            lost = 0;
        else if (random_below(100) < m + 40)
            lost = 1;
        else
            lost = LOSE_ALL;
    } else {
        lost = random_below(100) < m + 40 ? 0 : 1;
    }
    const bool stack = o->quantity > 1;
    if (lost == 0) {
        message_printf("You save your %s from destruction, but all charges are lost.", name);
        o->pval1 = 0;
    } else if (lost == 1) {
        message_printf(stack ? "Wild magic consumes one of your %s!" : "Wild magic consumes your %s!", name);
        // Cleared before the loss, since the record may no longer hold this object afterwards.
        o->pval1 = 0;
        lose_items(slot, 1);
    } else {
        message_printf(stack ? "Wild magic consumes all your %s!" : "Wild magic consumes your %s!", name);
        lose_items(slot, LOSE_ALL);
    }
}

}  // namespace

bool drain_charges_to_mana(bool* drained) {
    if (drained) *drained = false;
    item_filter_hook = item_tester_device;
    int slot = 0;
    if (!prompt_for_item(&slot, "Drain charges from which item?", "You have nothing to drain charges from.",
                         ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return false;
    object_entry* o = object_at_slot(slot);
    const object_kind* k = o ? object_kind_of(*o) : nullptr;
    if (!k) return false;
    const int32_t energy = device_energy(*o, k->level);
    if (energy < LEAST_ENERGY) {
        message_printf("That %s had no useable energy.", device_word(o->tval));
        return true;
    }
    if (player->mana_now >= player->mana_max) {
        message_printf("Your mana was already at maximum.  %^s not drained.", device_word(o->tval));
        return true;
    }
    if (o->tval == tval.rod)
        o->timeout = o->pval1;
    else
        o->pval1 = 0;
    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_window |= pending_window.inventory;
    restore_mana(energy / 10, nullptr);
    if (drained) *drained = true;
    return true;
}

bool recharge_item(int power, bool essence, bool* took) {
    if (took) *took = false;
    item_filter_hook = essence ? item_tester_rechargeable : item_tester_staff_wand;
    const char* nothing = essence ? "You either have nothing to recharge or don't have enough essences."
                                  : "You have nothing to recharge.";
    int slot = 0;
    if (!prompt_for_item(&slot, "Recharge which item?", nothing, ITEM_FROM_PACK | ITEM_FROM_FLOOR)) return false;
    object_entry* o = object_at_slot(slot);
    const object_kind* k = o ? object_kind_of(*o) : nullptr;
    if (!k) return false;
    // Essences are paid before the roll, so a backfire doesn't give them back.
    if (essence && !spend_essences_for(*o)) return false;
    bool worked = false;
    if (o->tval == tval.rod) {
        // Power 60 against level 20 gives 8, hence one failure in eight. A margin of 5 to 9 gives
        // 1, whose only roll is 0, so it fails.
        const int d = k->level < power ? (power - k->level) / 5 : 0;
        if (random_below(d) != 0) {
            o->timeout = clamp16(std::max(0, o->timeout - k->pval));
            worked = true;
        }
    } else if (const int n = added_charges(*o, *k, power)) {
        int charges = std::min<int>(charges_of(*o) + n, INT16_MAX);
        if (o->artifact_idx) charges = std::min<int>(charges, k->pval);
        o->pval1 = static_cast<int16_t>(charges);
        // What was known of the charge count is now stale. It is dropped before sensing, which may
        // mark the object identified again.
        o->knowledge &= static_cast<uint8_t>(~(object_knowledge.empty | object_knowledge.known));
        worked = true;
        if (k->memory & object_memory.aware) sense_new_charges(o, slot, *k);
    }
    if (!worked) backfire(o, slot, *k, essence);
    if (took) *took = worked;
    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_window |= pending_window.inventory;
    return true;
}
