/*
 * Turns an object's pvals and condition into facts for descriptive texts, and joins word lists.
 * summarise_modifiers scales each flag's value through counted_value, sets aside six equal stats,
 * then sorts and groups the rest. The other functions read the object, its kind or the player's
 * power and change nothing.
 */
#include "objects/object_texts.h"

#include <algorithm>

#include "objects/object_names.h"
#include "state/player_record.h"
#include "objects/object_record.h"

namespace {

int counted_value(const object_entry& o, int bit) {
    const uint32_t flag = uint32_t{1} << bit;
    const object_pval_flag_bits& pv = object_pval_flags;
    // Scaled to the figure that is told: a disarming pval of 2 becomes 20.
    const int v = object_pval_for(o, flag);
    if (flag == pv.DISARM) return v * 10;
    if (flag == pv.DEVICE || flag == pv.SAVE) return v * 5;
    if (flag == pv.MANA) return v * 15;
    const uint32_t plain = pv.STR | pv.INT | pv.WIS | pv.DEX | pv.CON | pv.CHR | pv.STEALTH | pv.AWARENESS |
                           pv.INFRA | pv.TUNNEL | pv.SPEED | pv.INVIS | pv.BLOWS | pv.SHOTS | pv.MIGHT;
    return (flag & plain) ? v : 0;
}

}  // namespace

modifier_summary summarise_modifiers(const object_entry& o) {
    modifier_summary m;
    std::array<int, PVAL_FLAG_COUNT> value{};
    for (int i = 0; i < PVAL_FLAG_COUNT; i++) value[static_cast<size_t>(i)] = counted_value(o, i);
    // Bits 0 to 5 are the stats. They are zeroed once told together, so the runs below skip them.
    if (value[0] != 0 && std::all_of(value.begin(), value.begin() + 6, [&](int v) { return v == value[0]; })) {
        m.all_stats = value[0];
        std::fill(value.begin(), value.begin() + 6, 0);
    }
    std::array<uint8_t, PVAL_FLAG_COUNT> order{};
    for (int i = 0; i < PVAL_FLAG_COUNT; i++) order[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Stability keeps flag order among equals: strength 2, stealth 3 and speed 2 give the runs 3
    // (stealth) and 2 (strength, speed).
    std::stable_sort(order.begin(), order.end(), [&](uint8_t a, uint8_t b) { return value[a] > value[b]; });
    for (uint8_t bit : order) {
        const int v = value[bit];
        if (v == 0) continue;
        if (m.run_count == 0 || m.runs[static_cast<size_t>(m.run_count - 1)].value != v) {
            m.runs[static_cast<size_t>(m.run_count++)].value = v;
        }
        modifier_summary::run& r = m.runs[static_cast<size_t>(m.run_count - 1)];
        r.bits[static_cast<size_t>(r.count++)] = bit;
    }
    return m;
}

bool thrown_damage_told(const object_entry& o) {
    if ((o.tval == tval.potion || o.tval == tval.junk) && o.sval == 3) return true;
    if (tval_is_armour(o.tval) || tval_is_weapon(o.tval) || tval_is_launcher(o.tval) || tval_is_ammo(o.tval))
        return false;
    // At power 35 the threshold is 35 / 7 + 6 = 11, so 3d4 is told and 2d5 is not.
    return o.dice_count * o.dice_sides >= player->power / 7 + 6;
}

bool device_damaged(const object_entry& o) {
    const object_kind* k = object_kind_of(o);
    // An object without a kind has nothing to compare with and counts as undamaged.
    return (o.tval == tval.staff || o.tval == tval.wand) && k && o.base_armor < k->base_armor;
}

bool unusually_durable(const object_entry& o) {
    const int t = o.tval;
    const bool breakable = t == tval.potion || t == tval.bottle || t == tval.scroll || t == tval.parchment ||
                           tval_is_ammo(t) || t == tval.staff || t == tval.wand;
    return breakable && o.base_armor > 0;
}

void joined_list::append_to(std::string* out, const char* last_word, const char* item_prefix) const {
    for (int i = 0; i < count_; i++) {
        // The comma also precedes the last word. Items are kept as pointers, so their text must
        // still exist here.
        if (i > 0 && count_ >= 3) *out += ',';
        if (i > 0 && i == count_ - 1) *out += last_word;
        *out += item_prefix;
        *out += items_[static_cast<size_t>(i)];
    }
}

void joined_list::append_separated(std::string* out, const char* separator) const {
    for (int i = 0; i < count_; i++) {
        if (i > 0) *out += separator;
        *out += items_[static_cast<size_t>(i)];
    }
}
