/*
 * Raises the skill, deadliness and armour bonuses of objects and gives ammunition a brand. Both
 * prompts set an item filter, let the player choose and normally go through enchant_object, which
 * rolls each try against the stack size and hands single bonuses to raise_bonus. Special
 * enchanting tries remake_object first and falls back to ordinary tries when that fails. A changed
 * object needs raise_object_knowledge_updates afterwards, or the pack and bonuses are not
 * refreshed.
 */
#include "magic/enchanting.h"

#include <algorithm>
#include <cstdint>

#include "ui/input.h"
#include "ui/messages.h"
#include "core/random.h"
#include "state/options.h"
#include "magic/carried_harm.h"
#include "magic/identifying.h"
#include "magic/item_testers.h"
#include "objects/creation.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "objects/object_record.h"
#include "state/player_record.h"

const int enchant_failure_table[ENCHANT_TABLE_SIZE] = {0,   10,  50,  100, 200, 250, 300, 400,
                                                       650, 950, 990, 992, 995, 997, 999, 1000};

namespace {

constexpr int NAME_SIZE = 160;
constexpr int FIRST_BRAND_EGO = 128;
constexpr int LAST_BRAND_EGO = 132;

int failure_chance(int above) {
    if (above < 0) return enchant_failure_table[0];
    if (above >= ENCHANT_TABLE_SIZE) return 1000;
    return enchant_failure_table[above];
}

// The mean size of a kind's stacks times two, or 0 for kinds that never stack.
int doubled_stack_mean(const object_kind& k) {
    if (k.stack_dice_count * k.stack_dice_sides <= 1) return 0;
    // Doubling keeps the mean a whole number: 2 dice of 6 sides average 7 and give 14. Callers
    // must test for 0 before dividing by it.
    return k.stack_dice_count * (k.stack_dice_sides + 1);
}

void flush_on_failure() {
    if (option_on(option_id::flush_failure)) request_input_flush(1);
}

// One try on one bonus; true when it rose.
bool raise_bonus(object_entry* o, int16_t* bonus, int kind_bonus) {
    // The roll runs from 1 to 1000: a bonus 3 above its kind's reads 100 and fails one time in
    // ten, while one 15 or more above always fails.
    if (random_below(1000) + 1 <= failure_chance(*bonus - kind_bonus)) return false;
    if (o->artifact_idx && random_below(2) != 0) return false;
    (*bonus)++;
    // Tested after the rise, so going from -1 to 0 already gives the one in four chance to lift a
    // light curse; a permanent curse stays.
    if ((o->flags3 & object_flags3.LIGHT_CURSE) && !(o->flags3 & object_flags3.PERMA_CURSE) && *bonus >= 0 &&
        random_below(4) == 0) {
        message_printf("%s", "The curse is broken!");
        uncurse_object(o);
    }
    return true;
}

// The remaking enchantment; false when the object does not qualify or the attempt fails.
bool remake_object(object_entry* o) {
    const object_kind* k = object_kind_of(*o);
    if (!k || o->artifact_idx || o->ego_idx || (o->flags3 & object_flags3.LIGHT_CURSE) ||
        o->tval == tval.dragon_armor)
        return false;
    // Large stacks resist: 40 missiles cost 200 and pass half the time. If the kind's doubled mean
    // is 40, the cost falls to 200 * 2 / 40 = 10 and no roll is made.
    int32_t cost = tval_is_ammo(o->tval) ? o->quantity * 5 : o->quantity * 100;
    if (const int doubled = doubled_stack_mean(*k)) cost = cost * 2 / doubled;
    if (cost > 100 && random_below(cost) >= 100) return false;
    // Deeper kinds resist more: level 10 fails 30 times in 150, and from level 130 on remaking
    // cannot succeed.
    if (random_below(150) < k->level + 20) return false;
    // Copied before the refill so that position, pile link, holder, quantity and inscription can
    // be put back; the object stays in the same place and pile.
    const object_entry old = *o;
    fill_object_from_kind(o, old.k_idx);
    roll_object_magic(o, player->deepest_level, 0, true, true);
    o->grid_y = old.grid_y;
    o->grid_x = old.grid_x;
    o->next_in_pile = old.next_in_pile;
    o->holder = old.holder;
    o->quantity = old.quantity;
    o->inscription = old.inscription;
    o->noticed = 1;
    o->knowledge = static_cast<uint8_t>(old.knowledge & (object_knowledge.known | object_knowledge.fully_known |
                                                         object_knowledge.handled));
    // The better of old and new is kept, so remaking never lowers dice, skill or deadliness.
    o->dice_count = std::max(o->dice_count, old.dice_count);
    o->dice_sides = std::max(o->dice_sides, old.dice_sides);
    o->to_skill = std::max(o->to_skill, old.to_skill);
    o->to_deadliness = std::max(o->to_deadliness, old.to_deadliness);
    return true;
}

}  // namespace

bool enchant_object(object_entry* o, int tries, int which) {
    const object_kind* k = o ? object_kind_of(*o) : nullptr;
    if (!k) return false;
    int32_t cost = 0;
    if (tval_is_ammo(o->tval)) {
        cost = o->quantity * 5;
    } else {
        cost = o->quantity * 100;
        const int doubled = doubled_stack_mean(*k);
        // Three weapons of a kind with doubled mean 6 cost 600 / 6 = 100, so no try is lost; for a
        // kind that never stacks they cost 300 and lose two tries in three.
        if (!o->artifact_idx && tval_is_weapon(o->tval) && doubled) cost = o->quantity * 200 / doubled;
    }
    bool any = false;
    for (int i = 0; i < tries; i++) {
        if (cost > 100 && random_below(cost) >= 100) continue;
        if (which & ENCHANT_TO_HIT) any |= raise_bonus(o, &o->to_skill, k->to_skill);
        if (which & ENCHANT_TO_DAMAGE) any |= raise_bonus(o, &o->to_deadliness, k->to_deadliness);
        // A kind's armour penalty counts as 0, so a piece at -5 meets no failures from the table
        // until it has risen above 0.
        if (which & ENCHANT_ARMOUR) any |= raise_bonus(o, &o->to_armor, std::max<int>(k->to_armor, 0));
    }
    if (any) raise_object_knowledge_updates();
    return any;
}

bool enchant_item_prompt(int to_hit_tries, int to_damage_tries, int armour_tries, bool special) {
    item_filter_hook = armour_tries ? item_tester_armour : item_tester_weapon;
    int slot = 0;
    if (!prompt_for_item(&slot, "Enchant which item?", "You have nothing to enchant.",
                         ITEM_FROM_EQUIP | ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return false;
    object_entry* o = object_at_slot(slot);
    if (!o) return false;
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, o, 0, 0);
    const char* adverb = to_hit_tries + to_damage_tries + armour_tries == 1 ? "faintly" : "brightly";
    bool worked = false;
    if (special && remake_object(o)) {
        adverb = "brilliantly";
        raise_object_knowledge_updates();
        worked = true;
    } else {
        worked = enchant_object(o, to_hit_tries, ENCHANT_TO_HIT);
        // The call stands left of || so that it runs even when the skill tries already worked.
        worked = enchant_object(o, to_damage_tries, ENCHANT_TO_DAMAGE) || worked;
        worked = enchant_object(o, armour_tries, ENCHANT_ARMOUR) || worked;
    }
    const char* owner = slot >= 0 ? "Your" : "The";
    const bool single = o->quantity < 2;
    if (worked) {
        message_printf("%s %s glow%s %s%c", owner, name, single ? "s" : "", adverb, '!');
    } else {
        flush_on_failure();
        message_printf("%s %s glow%s %s, but fade%s%c", owner, name, single ? "s" : "", adverb, single ? "s" : "",
                       '.');
    }
    return true;
}

bool brand_missiles_prompt(int type, int ego) {
    // Checked before the player is asked; it also keeps the later index into texts between 0 and
    // 4.
    if (ego != 0 && (ego < FIRST_BRAND_EGO || ego > LAST_BRAND_EGO)) return false;
    if (tval_is_ammo(type))
        item_filter_tval = static_cast<uint8_t>(type);
    else
        item_filter_hook = item_tester_ammo;
    int slot = 0;
    if (!prompt_for_item(&slot, "Enchant which ammunition?", "You have no ammunition to brand.",
                         ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return false;
    object_entry* o = object_at_slot(slot);
    if (!o) return false;
    if (o->artifact_idx || o->ego_idx || (o->flags3 & object_flags3.LIGHT_CURSE)) {
        flush_on_failure();
        message_printf("%s", "The ammunition enchantment failed.");
        return true;
    }
    // One time in three this gives 128 or 129, otherwise 130 or 131; 132 comes only when the
    // caller asks for it.
    if (ego == 0) ego = random_below(3) == 0 ? FIRST_BRAND_EGO + random_below(2) : FIRST_BRAND_EGO + 2 + random_below(2);
    static constexpr const char* texts[] = {
        "Your missiles sizzle with acid!",
        "Your missiles are covered in sparks!",
        "Your missiles burn with fire!",
        "Your missiles are covered in a frosty sheath!",
        "Your missiles drip with deadly poison!",
    };
    message_printf("%s", texts[ego - FIRST_BRAND_EGO]);
    o->ego_idx = static_cast<uint8_t>(ego);
    enchant_object(o, 3 + random_below(5), ENCHANT_TO_HIT | ENCHANT_TO_DAMAGE);
    o->price_percent = 20;
    // enchant_object asks for these only when a bonus rose, but the new brand needs them either
    // way.
    raise_object_knowledge_updates();
    return true;
}
