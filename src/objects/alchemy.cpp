/*
 * Runs one crafting session, from the choice of an object class to a batch in the player's hands.
 * alchemy_command asks for the class, checks that some essence is held and lets the player pick a
 * kind, then loops: build a fresh object, settle component, payment and risk, roll against the
 * risk, and either hand the object over or let alchemy_failure hurt the player and end the batch.
 * Essence potions go through fill_essence_potion, with the choice kept in poured_essence between
 * rounds. Essences are paid in the first round, while scrolls and potions use one component per
 * round.
 */
#include "objects/alchemy.h"

#include <algorithm>
#include <cctype>

#include "core/format.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "magic/destruction.h"
#include "magic/objects_going_off.h"
#include "objects/craft_menu.h"
#include "objects/creation.h"
#include "objects/essences.h"
#include "objects/item_prompt.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"

namespace {

constexpr int RESIST_BLINDNESS = 8;
constexpr int RESIST_CONFUSION = 9;
constexpr int MOST_ESSENCES_POURED = 3;

// One choice of the first question.
struct alchemy_class {
    char key;
    uint8_t made;       // the type made
    uint8_t component;  // the type used up
    const char* noun;
    const char* component_noun;
    bool jewellery;     // one component for the whole batch, offered only to skilled alchemists
};
constexpr alchemy_class classes[] = {
    {'s', 70, 6, "scroll", "parchment", false},
    {'p', 75, 7, "potion", "bottle", false},
    {'r', 45, 5, "ring", "component", true},
    {'a', 40, 5, "amulet", "component", true},
};

const alchemy_class* ask_for_class(bool jewellery_offered) {
    const char* question =
        jewellery_offered ? "Make (S)crolls, (P)otions, (R)ings, or (A)mulets?" : "Make (S)crolls or (P)otions?";
    for (;;) {
        char key = 0;
        if (!prompt_for_key(question, &key)) {
            message_show("Cancelled.");
            return nullptr;
        }
        const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
        for (const alchemy_class& c : classes)
            if (c.key == k && (jewellery_offered || !c.jewellery)) return &c;
        message_show("Please choose a type of object to make, or press ESC.");
    }
}

// An empty slot or unknown kind gives level 0, which alchemy_risk takes as a sign to leave the
// risk unscaled.
int kind_level_at(int slot) {
    const object_entry* o = object_at_slot(slot);
    const object_kind* k = o ? object_kind_of(*o) : nullptr;
    return k ? k->level : 0;
}

// The component's question, with the filter set just before it.
bool ask_for_component(int* slot, int type, const char* question, const char* noun) {
    char nothing[96];
    format_bounded(nothing, sizeof nothing, "You have no %ss.", noun);
    item_filter_tval = static_cast<uint8_t>(type);
    return prompt_for_item(slot, question, nothing, ITEM_FROM_PACK | ITEM_FROM_FLOOR);
}

// The essence poured into the potions of one batch.
struct poured_essence {
    int type = -1;
    int count = 0;
};

// Makes the template an essence potion; false when the player cancels or
// cannot pay. Only the first potion of a batch pays.
bool fill_essence_potion(object_entry* o, poured_essence* poured, bool first) {
    int percent = 0;
    // A negative type means the batch has not chosen yet; later potions find it set and skip both
    // questions.
    if (poured->type < 0) {
        int essence = -1;
        if (essence_projection(&percent, &essence) < 0) {
            message_show("Cancelled.");
            return false;
        }
        char question[80];
        const int held = player->essences[static_cast<size_t>(essence)];
        format_bounded(question, sizeof question, "Use how many essences (max is %d)?",
                       std::min(MOST_ESSENCES_POURED, held));
        const int count = prompt_for_quantity(question, 0, std::min(MOST_ESSENCES_POURED, held));
        if (count <= 0) {
            message_show("Cancelled.");
            return false;
        }
        poured->type = essence;
        poured->count = count;
    }
    int essence = poured->type;
    essence_projection(&percent, &essence);
    if (first) {
        uint8_t& held = player->essences[static_cast<size_t>(essence)];
        if (held < poured->count) return false;
        held = static_cast<uint8_t>(held - poured->count);
    }
    fill_object_from_kind(o, kind_index_of(ESSENCE_POTION_TVAL, ESSENCE_POTION_SVAL));
    if (!o->k_idx) return false;
    set_kind_recognised(o);
    set_object_identified(o);
    const int p = essence_potion_power(poured->count, percent);
    dice_for_average(p, &o->dice_count, &o->dice_sides, false);
    o->pval1 = static_cast<int16_t>(essence);
    // Worth grows with the square of the power: p = 100 gives 10000 / 40 + 1 = 251. The product is
    // taken in 64 bits so that it cannot overflow.
    o->base_value = static_cast<int32_t>(int64_t{p} * p / 40 + 1);
    return true;
}

// The binding spells of a failed scroll; false when they killed the player.
bool binding_spells_go_wild(int level) {
    message_show("The binding spells go wild!");
    if (random_below(level + 50) < player->ability_save) {
        message_show("You resist the effects!");
        return true;
    }
    // The + 1 still leaves one-sided dice at level 0. A true result means the player died, so none
    // of the states below may be changed.
    if (damage_player(roll_dice(2, level + 1), "Your mind is blasted!", "binding magics gone wild")) return false;
    // Each effect has its own level threshold: confusion needs level 4, slowness 8, blindness 12
    // and paralysis 24. At level 10 confusion strikes 7 times in 10 unless resisted.
    if (!player->resist_flags[RESIST_CONFUSION] && random_below(level) + 1 > 3)
        change_confusion(player->counter_confused + 4 + random_below(5));
    if (random_below(level) + 1 > 7) change_slowness(player->counter_slow + 4 + random_below(5));
    if (!player->resist_flags[RESIST_BLINDNESS] && random_below(level) + 1 > 11)
        change_blindness(player->counter_blind + 8 + random_below(9));
    if (!player->has_free_action && random_below(level) + 1 > 23)
        change_paralysis(player->counter_paralyzed + 4 + random_below(5));
    return true;
}

void magic_escapes(const object_entry& made) {
    message_show("The magic escapes from your control!");
    release_wild_essences(&made, -1);
}

}  // namespace

int essence_potion_power(int count, int percent)
{
    static constexpr int factors[] = {0, 14, 22, 28};
    // Each further essence adds less: with a skill term of 100 and 100 percent, counts 1, 2 and 3
    // give 140, 220 and 280. The clamp keeps the index inside the table.
    const int f = factors[std::clamp(count, 0, MOST_ESSENCES_POURED)];
    return f * skill_blend(SKILL_MAGICAL_INFUSION, 0, 100) * percent / 1000;
}

int alchemy_risk(int made_tval, int made_level, int component_level, int index, int batch_limit, int successes)
{
    const int a = skill_blend(SKILL_ALCHEMY, 0, 100);
    int64_t risk = tval_is_jewellery(made_tval) ? 40 - a / 5 : 20 - a / 10;
    // A base of 15 for a level 30 object on a level 10 component becomes 45; level 0 is skipped to
    // avoid dividing by zero.
    if (component_level != 0) risk = risk * made_level / component_level;
    // successes rises by 100 per finished object, so 200 with a batch limit of 5 and an infusion
    // term of 4 adds 10.
    if (index > 0) risk += successes / (std::max(batch_limit, 1) * skill_blend(SKILL_MAGICAL_INFUSION, 2, 10));
    // A negative risk means certain success and 100 or more certain failure, since the caller
    // draws 0..99.
    return static_cast<int>(std::clamp<int64_t>(risk, -1000, 1000));
}

void alchemy_failure(const object_entry& made)
{
    const object_kind* k = object_kind_of(made);
    const int level = k ? k->level : 0;
    // The weight of the injuries below: a level 20 ring gives 42, a level 20 potion 21.
    int w = level + 1;
    if (tval_is_jewellery(made.tval)) w *= 2;

    if (made.tval == tval.potion && random_below(2) == 0) {
        message_show("The potion explodes!");
        potion_smash_effect(0, player->pos_y, player->pos_x, &made);
    } else if (made.tval == tval.scroll && random_below(2) != 0) {
        if (!binding_spells_go_wild(level)) return;
    } else {
        magic_escapes(made);
    }
    // Scrolls do no bodily harm beyond this point, and nothing more may touch a player who is dead
    // or leaving the level.
    if (made.tval == tval.scroll || player->dead || player->leave_level) return;

    // The draw is 10..50, so w = 42 brings a quake in 32 cases of 41, centred at most one square
    // away, with 42 / 20 + 1 = 3 passed as its size.
    if (random_below(41) + 10 < w) {
        const int y = player->pos_y + random_below(3) - 1;
        const int x = player->pos_x + random_below(3) - 1;
        quake_area(y, x, w / 20 + 1);
    }
    // A failure never heals: the counters only ever rise.
    if (random_below(60) + 1 < w) {
        // For w = 42 this runs from -21 to 63; results below zero count as no new wound.
        const int cut = random_below(2 * w + 1) + w / 2 - w;
        change_cuts(std::max<int>(player->counter_cut, std::max(cut, 0)));
    }
    if (random_below(80) + 1 < w) {
        // For w = 42 the range is -11..31; w | 1 makes the number of outcomes odd.
        const int stun = w / 4 + random_below(w | 1) - w / 2;
        change_stun(std::max<int>(player->counter_stun, std::max(stun, 0)));
    }
}

bool alchemy_command()
{
    const int a = skill_blend(SKILL_ALCHEMY, 0, 100);
    const alchemy_class* c = ask_for_class(a > 34);
    if (!c) return false;
    if (!holds_any_essence()) {
        message_show("You have no essences.");
        return false;
    }

    int limit = a;
    int component_slot = 0;
    int component_level = 0;
    if (c->jewellery) {
        char question[64];
        format_bounded(question, sizeof question, "Choose which %s?", c->component_noun);
        if (!ask_for_component(&component_slot, c->component, question, c->component_noun)) return false;
        component_level = kind_level_at(component_slot);
        // Half skill, half component: skill 60 and a level 40 component give (60 + 50) / 2 = 55.
        limit = (a + 5 * component_level / 4) / 2;
    }

    int type = c->made, sub_type = 0;
    const int batch = choose_craft_kind(&type, &sub_type, true, limit, c->noun);
    if (batch == 0) return false;
    // Taken only once a kind is chosen, so cancelling earlier costs nothing; from here on time is
    // spent, hence attempted starts true for jewellery.
    if (c->jewellery) use_up_item(component_slot, 1);

    const int kind = kind_index_of(type, sub_type);
    const object_kind& made_kind = object_kind_list[kind];
    const bool essence_potion = type == ESSENCE_POTION_TVAL && sub_type == ESSENCE_POTION_SVAL;
    if (!essence_potion) {
        if (batch < 2) {
            if (!c->jewellery) message_printf("You can make only one %s of this type at a time.", c->noun);
        } else {
            message_printf("You can make up to %d %ss if you have enough %ss.", batch, c->noun, c->component_noun);
        }
    }

    poured_essence poured;
    int successes = 0;
    bool attempted = c->jewellery;
    for (int i = 0; i < batch; i++) {
        object_entry made{};
        fill_object_from_kind(&made, kind);
        if (!c->jewellery) {
            char question[64];
            format_bounded(question, sizeof question, "Choose which %s (ESC to cancel)?", c->component_noun);
            if (!ask_for_component(&component_slot, c->component, question, c->component_noun)) break;
            component_level = kind_level_at(component_slot);
        }
        int risk = 0;
        if (essence_potion) {
            if (i == 0) poured = poured_essence{};
            if (!fill_essence_potion(&made, &poured, i == 0)) break;
            // Three essences in a level 15 bottle at skill 60 give 45 - 5 - 20 = 20 percent.
            risk = 15 * poured.count - component_level / 3 - a / 3;
        }
        if (!c->jewellery) {
            // The component must be read before it is used up, because its kind passes base_armor
            // on to the product.
            const object_entry* component = object_at_slot(component_slot);
            const object_kind* ck = component ? object_kind_of(*component) : nullptr;
            if (ck) made.base_armor = ck->base_armor;
            use_up_item(component_slot, 1, false);
        }
        // Set after the component is gone, so any later exit from the loop still counts as time
        // used.
        attempted = true;
        if (!essence_potion) {
            risk = alchemy_risk(type, made_kind.level, component_level, i, batch, successes);
            if (i == 0 && !spend_essences_for(made)) break;
        }
        if (random_below(100) < risk) {
            alchemy_failure(made);
            break;
        }
        if (!essence_potion) {
            roll_object_magic(&made, a, 0, true, false);
            set_kind_recognised(&made);
            set_object_identified(&made);
        }
        hand_object_to_player(&made);
        successes += 100;
    }
    return attempted;
}
