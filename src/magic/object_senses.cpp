/*
 * Turns the player's perception into a feeling about an object's quality, stored on the object
 * together with a sensed mark. The sensing by handling passes a row of early exits, builds a score
 * from skills and the object's traits, rolls against it, and then chooses, announces and stores
 * the feeling. Sensing by use only decides whether to run that routine again and how deeply. The
 * two prompted effects make no perception roll: they set the feeling directly or identify the
 * object outright. Feelings differ in strength, and much of the ordering here keeps a weak result
 * from replacing a stronger one.
 */
#include "magic/object_senses.h"

#include <algorithm>
#include <cstdint>

#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "magic/identifying.h"
#include "magic/item_testers.h"
#include "objects/item_prompt.h"
#include "objects/object_lists.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/grids.h"

namespace {

constexpr int NAME_SIZE = 160;
constexpr int AWARENESS_CAP = 30;
constexpr int BERSERK_RAGE = 50;  // the counter holds rage turns plus this
// Up to this perception a new feeling is announced; from 90 on it is stored without a message.
constexpr int PERCEPTION_SILENT = 89;

uint32_t brand_bits() {
    const object_flag1_bits& f = object_flags1;
    return f.BRAND_ACID | f.BRAND_ELEC | f.BRAND_FIRE | f.BRAND_COLD | f.BRAND_POIS | f.BRAND_FLAME | f.BRAND_VENOM;
}

// An artifact's level, else the kind's.
int difficulty(const object_entry& o) {
    if (const artifact_record* a = object_artifact_of(o)) return a->level;
    const object_kind* k = object_kind_of(o);
    return k ? k->level : 0;
}

// An object without a kind counts as not aware.
bool kind_aware(const object_entry& o) {
    const object_kind* k = object_kind_of(o);
    return k && (k->memory & object_memory.aware);
}

// Looks only at the object's own flags, not at the combined set that all_object_flags gathers.
bool own_curse(const object_entry& o) { return (o.flags3 & object_flags3.LIGHT_CURSE) != 0; }

// A feeling beyond the table counts as none.
int feeling_of(const object_entry& o) { return o.feeling < OBJECT_FEELING_COUNT ? o.feeling : 0; }

// A berserk counter of 1 to 50 holds no rage turns and does not block; 51 is the first value that
// does.
bool senses_blocked() {
    const player_record& p = *player;
    return p.counter_blind || p.counter_confused || p.counter_hallucinating || p.counter_berserk > BERSERK_RAGE ||
           player_grid_dark();
}

bool sensed_type(int t) {
    return tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t) || tval_is_armour(t);
}

// Above, below or level with the kind's bonuses: 1, -1, 0.
int bonus_trend(const object_entry& o) {
    const object_kind* k = object_kind_of(o);
    if (!k) return 0;
    // Skill and deadliness are compared as one sum, so +5 and -5 over a plain kind cancel out.
    // Gains are tested before losses: better armour with a worse sum still gives 1.
    const int hit = o.to_skill + o.to_deadliness, kind_hit = k->to_skill + k->to_deadliness;
    if (o.to_armor > k->to_armor || hit > kind_hit) return 1;
    if (o.to_armor < k->to_armor || hit < kind_hit) return -1;
    return 0;
}

// Light sensing cannot tell an artifact or ego item from a merely good or cursed one; heavy
// sensing gives each its own word. The order matters: artifact and ego are settled before the
// plain curse, value and bonus tests. Unknown comes back only from a light look at an ordinary
// object, so a heavy look always yields a real feeling.
int new_feeling(const object_entry& o, bool heavy) {
    const bool bad = own_curse(o) || o.base_value <= 0;
    if (o.artifact_idx) {
        if (bad) return heavy ? object_feeling.terrible : object_feeling.cursed;
        return heavy ? object_feeling.special : object_feeling.good;
    }
    if (o.ego_idx) {
        if (bad) return heavy ? object_feeling.worthless : object_feeling.cursed;
        return heavy ? object_feeling.excellent : object_feeling.good;
    }
    if (own_curse(o)) return object_feeling.cursed;
    if (o.base_value <= 0) return object_feeling.broken;
    const int trend = bonus_trend(o);
    if (trend > 0) return object_feeling.good;
    if (trend < 0) return object_feeling.broken;
    return heavy ? object_feeling.average : object_feeling.unknown;
}

const char* hand_phrase(int slot) {
    if (slot == inventory_slot.left_ring) return " on your left hand";
    if (slot == inventory_slot.right_ring) return " on your right hand";
    if (slot == inventory_slot.neck) return " on your neck";
    return "";
}

void sense_message(const object_entry& o, int slot, int old, int feeling) {
    if (slot == SENSE_SILENT) return;
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, &o, 0, 0);
    const char* is = o.quantity > 1 ? "are" : "is";
    // An earlier feeling, even one with another word, turns the message into a correction.
    const char* actually = old ? " actually" : "";
    const char* word = object_feeling_names[static_cast<size_t>(feeling)];
    // Worn slots must be tested before the general carried case, since they are positive too.
    // Negative slots have no letter to show and get a place phrase instead.
    if (slot >= inventory_slot.weapon && slot < INVENTORY_SIZE) {
        message_format_typed(msg_pseudo_id, 0, "You feel the %s (%c) you are %s %s%s %s...", name, slot_label(slot),
                             describe_slot_use(slot), is, actually, word);
    } else if (slot >= 0) {
        message_format_typed(msg_pseudo_id, 0, "You feel the %s (%c) in your pack %s%s %s...", name, slot_label(slot),
                             is, actually, word);
    } else {
        const char* where = slot == SENSE_FIRED    ? "you are firing"
                            : slot == SENSE_THROWN ? "you are throwing"
                            : slot == SENSE_IN_PACK ? "in your pack"
                                                    : "nearby";
        message_format_typed(msg_pseudo_id, 0, "You feel the %s %s %s%s %s...", name, where, is, actually, word);
    }
}

void finish_sensing(object_entry* o, int slot) {
    // Set after failed rolls as well, so the object is not tried again unless the caller is
    // careful.
    o->knowledge |= object_knowledge.sensed;
    // Only carried objects can merge with or move among others in the pack, so other slots ask for
    // no reordering.
    if (slot >= 0 && slot < INVENTORY_SIZE) player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_window |= pending_window.inventory | pending_window.equipment;
}

void sense_device_charges(object_entry* o, int slot, int awareness, int level) {
    const int p = skill_blend(SKILL_PERCEPTION, 0, 100), m = skill_blend(SKILL_MAGICAL_DEVICE, 0, 100);
    // Needs at least 15 in perception and 10 in device skill. Returning here leaves the object
    // unmarked, so it can be tried again once the skills have grown.
    if (p <= 14 || m <= 9) return;
    // Awareness 20, p 40 and m 30 against level 30 make 60, a success in 60 of 100 tries. The
    // object is then identified wherever it lies, but the message is given only for a carried one.
    if (awareness + p + m - level >= random_below(100) + 1) {
        set_kind_recognised(o);
        set_object_identified(o);
        if (slot >= 0 && slot < INVENTORY_SIZE) {
            char name[NAME_SIZE];
            format_object_name(name, sizeof name, o, 1, 2);
            message_printf("You sense the charges on %s (%c).", name, slot_label(slot));
        }
        raise_object_knowledge_updates();
        return;
    }
    o->feeling = object_feeling.unknown;
    finish_sensing(o, slot);
}

void sense_worn_jewellery(object_entry* o, int slot, int awareness, int level) {
    // Awareness 20 and a blend of 45 against level 30 make 20 + 45 - 10 = 55, so 55 tries in 100
    // succeed. A failure sets no mark, and the jewellery can be sensed again on a later call.
    if (awareness + skill_blend(SKILL_PERCEPTION, 15, 75) - level / 3 < random_below(100) + 1) return;
    // Only the kind is recognised; the object itself is not marked identified.
    set_kind_recognised(o);
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, o, 1, 2);
    message_format_typed(msg_pseudo_id, 0, "You feel you are wearing %s%s.", name, hand_phrase(slot));
    // Grows with the square of the level: level 10 hands over 50, level 30 hands over 450.
    award_experience(level * level / 2, -1);
    raise_object_knowledge_updates();
}

// The feeling prompts' object and slot: false when cancelled.
bool choose(object_entry** out, int* slot, const char* prompt, const char* nothing) {
    // Both callers store their item_filter_hook before coming here, so that the prompt offers
    // fitting objects only.
    if (!prompt_for_item(slot, prompt, nothing, ITEM_FROM_EQUIP | ITEM_FROM_PACK | ITEM_FROM_FLOOR)) return false;
    *out = object_at_slot(*slot);
    return *out != nullptr;
}

// learn_about_object's test for an object better than it looks.
bool looks_great(const object_entry& o, bool deep) {
    const object_kind* k = object_kind_of(o);
    const int old = feeling_of(o);
    // A shallow look goes further only when an earlier feeling already hinted at something out of
    // the ordinary.
    if (!k || !(old == object_feeling.excellent || old == object_feeling.worthless || deep)) return false;
    const int32_t truly = object_true_price(o), shown = object_shown_price(o);
    if (o.ego_idx || (object_pval_for(o, 0) && truly > shown + 500) || (o.flags1 & ~k->flags1) ||
        (o.flags2 & ~k->flags2))
        return true;
    // The light curse is masked out because learn_about_object tests it separately; otherwise each
    // cursed object would count as great.
    if (o.flags3 & ~k->flags3 & ~object_flags3.LIGHT_CURSE) return true;
    // The margin is rolled between 2000 and 4000 on each call, so an object worth 3000 more than
    // it shows may pass once and fail the next time.
    return truly > shown + 2000 + random_below(2001);
}

}  // namespace

// Senses one object if its state and the player's allow it. Wands, staffs and jewellery branch off
// to their own helpers; the rest are scored, rolled for and given a feeling by new_feeling.
// Nothing is changed by the early exits, so those objects stay open to a later try.
void pseudo_identify_object(object_entry* o, int slot, int careful, int extra) {
    if (!o || !o->k_idx || o->quantity == 0 || senses_blocked() || object_is_known(*o)) return;
    if ((o->knowledge & object_knowledge.sensed) && !careful) return;
    const int awareness = std::min<int>(player->ability_awareness, AWARENESS_CAP);
    const int level = difficulty(*o);

    if ((o->tval == tval.staff || o->tval == tval.wand) && kind_aware(*o)) {
        sense_device_charges(o, slot, awareness, level);
        return;
    }
    // Jewellery is sensed only while worn and while its kind is unknown, and never reaches the
    // feelings below.
    if (tval_is_jewellery(o->tval)) {
        if (!kind_aware(*o) && slot > inventory_slot.overflow && slot < INVENTORY_SIZE)
            sense_worn_jewellery(o, slot, awareness, level);
        return;
    }
    if (!sensed_type(o->tval)) return;

    // Awareness 20, a blend of 2500 and level 20 give 20 + 50 - 4 = 66, or 96 when careful. The
    // square root makes the first points of perception count most.
    int e = awareness + integer_sqrt(skill_blend(SKILL_PERCEPTION, 0, 4900)) - level / 5 + (careful ? 30 : 0);
    // The depth is settled on the bare score, against 65 to 70. The bonuses added further down
    // improve the chance to sense something but do not make the look heavier.
    bool heavy = e >= 65 + random_below(6);
    bool full = false;
    if (player->oath & oath_flags.iron) {
        // Under this oath a score of 30 becomes 4 * 30 / 3 + 10 = 50, just enough for a heavy
        // look. A careful and already heavy look at a worn object becomes a full identification
        // instead.
        e = 4 * e / 3 + 10;
        if (careful && heavy && slot > inventory_slot.overflow && slot < INVENTORY_SIZE)
            full = true;
        else if (e > 49)
            heavy = true;
    } else if (player->realm == 0) {
        e = 4 * e / 3;
    }
    if (extra && !full) heavy = true;

    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(*o, &f1, &f2, &f3);
    if (object_pval_for(*o, 0)) e += 20;
    // Brands are easy to notice: a score of 10 rises to 90 and one of 60 to 110.
    if (f1 & brand_bits()) e = std::max(e + 50, 90);
    if (own_curse(*o) || (f3 & object_flags3.BLESSED)) e += integer_sqrt(skill_blend(SKILL_HOLY_ALLIANCE, 0, 2500));

    const bool was_sensed = (o->knowledge & object_knowledge.sensed) != 0;
    // A score of 100 or more cannot fail, and one of 0 or less cannot succeed. A failed retry
    // keeps the feeling from before.
    if (e < random_below(100) + 1) {
        if (!was_sensed) o->feeling = object_feeling.unknown;
        finish_sensing(o, slot);
        return;
    }
    if (full) {
        set_kind_recognised(o);
        set_object_identified(o);
        raise_object_knowledge_updates();
        tell_object_location(*o, slot);
        return;
    }
    const int old = feeling_of(*o);
    // These four are the strong results of a heavy look, so there is nothing better left to find.
    if (old == object_feeling.terrible || old == object_feeling.worthless || old == object_feeling.excellent ||
        old == object_feeling.special)
        return;
    // A heavy look never answers unknown, so this feeling is sure to be replaced.
    if (old == object_feeling.indestructible) heavy = true;
    // A light look knows less than these two feelings tell and must not overwrite them.
    if (!heavy && (old == object_feeling.very_blessed || old == object_feeling.very_cursed)) return;
    const int feeling = new_feeling(*o, heavy);
    if (feeling != object_feeling.unknown && feeling != old && skill_blend(SKILL_PERCEPTION, 0, 100) <= PERCEPTION_SILENT)
        sense_message(*o, slot, old, feeling);
    // On an object sensed before, unknown adds nothing, so the older feeling stays.
    if (!(feeling == object_feeling.unknown && was_sensed)) o->feeling = static_cast<uint8_t>(feeling);
    finish_sensing(o, slot);
}

// Chooses how to repeat the sensing from the feeling so far. It passes careful as 1, because the
// sensed mark would otherwise end the retry at once.
void notice_object_on_use(object_entry* o, int slot, int extra) {
    if (!o || !o->k_idx || object_is_known(*o)) return;
    const object_kind* k = object_kind_of(*o);
    const int feeling = feeling_of(*o);
    const bool special = o->artifact_idx || o->ego_idx;
    if (feeling == object_feeling.none) {
        pseudo_identify_object(o, slot, 1, extra);
    } else if (feeling == object_feeling.unknown) {
        // An ordinary object would answer unknown to each light look, so it gets a heavy one that
        // can settle on average.
        const bool plain = !special && !own_curse(*o) && k && o->to_armor == k->to_armor && o->to_skill == k->to_skill;
        pseudo_identify_object(o, slot, 1, plain ? 1 : extra);
    } else if ((feeling == object_feeling.good || feeling == object_feeling.cursed) && special) {
        pseudo_identify_object(o, slot, 1, 1);
    }
}

bool learn_about_object(bool deep) {
    item_filter_hook = item_tester_unknown;
    object_entry* o = nullptr;
    int slot = 0;
    if (!choose(&o, &slot, "Concentrate on which item?", "You have no objects that you can learn more about."))
        return false;
    int feeling = -1;  // none decided
    if (deep && tval_is_jewellery(o->tval)) {
        set_kind_recognised(o);
        set_object_identified(o);
    } else if (o->artifact_idx) {
        feeling = own_curse(*o) || o->base_value <= 0 ? object_feeling.terrible : object_feeling.special;
    } else {
        const bool great = looks_great(*o, deep);
        const int32_t truly = object_true_price(*o), shown = object_shown_price(*o);
        if (own_curse(*o)) {
            // Either sign is enough: a heavy curse flag, or hidden qualities found by looks_great.
            feeling = great || (o->flags3 & object_flags3.HEAVY_CURSE) ? object_feeling.very_cursed : object_feeling.cursed;
        } else if (truly > shown) {
            feeling = great ? object_feeling.very_blessed : object_feeling.blessed;
        } else if (truly < shown) {
            // A potion or scroll with some true worth is not called cursed for being cheaper than
            // it looks. At 50 true against 100 shown, the feeling stays undecided and the old one
            // is kept.
            if (!((o->tval == tval.potion || o->tval == tval.scroll) && truly > 0)) feeling = object_feeling.cursed;
        } else if (feeling_of(*o) == object_feeling.unknown) {
            feeling = object_feeling.unknown_sensed;
        }
    }
    if (feeling >= 0) {
        o->feeling = static_cast<uint8_t>(feeling);
        o->knowledge |= object_knowledge.sensed;
    }
    raise_object_knowledge_updates();
    // Identified jewellery ends here; the other branches go on to report a feeling.
    if (object_is_known(*o)) {
        tell_object_location(*o, slot);
        return true;
    }
    const int now = feeling_of(*o);
    if (now == object_feeling.none || now == object_feeling.unknown || now == object_feeling.unknown_sensed) {
        message_printf("%s", "You were not able to sense anything special about this object.");
        // Changing none to unknown lets notice_object_on_use treat the object as one already
        // tried.
        if (now == object_feeling.none) o->feeling = object_feeling.unknown;
        return true;
    }
    const char* word = now == object_feeling.very_cursed    ? "foully cursed"
                       : now == object_feeling.very_blessed ? "truly blessed"
                                                            : object_feeling_names[static_cast<size_t>(now)];
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, o, 0, 0);
    const char* is = o->quantity > 1 ? "are" : "is";
    if (slot >= inventory_slot.weapon) {
        message_format_typed(msg_pseudo_id, 0, "You feel the %s (%c) you are %s %s %s...", name, slot_label(slot),
                             describe_slot_use(slot), is, word);
    } else if (slot >= 0) {
        message_format_typed(msg_pseudo_id, 0, "You feel the %s (%c) in your pack %s %s...", name, slot_label(slot), is,
                             word);
    } else {
        message_format_typed(msg_pseudo_id, 0, "You feel the %s on the ground %s %s...", name, is, word);
    }
    return true;
}

bool sense_magic_on_item() {
    item_filter_hook = item_tester_sense_magic;
    object_entry* o = nullptr;
    int slot = 0;
    if (!choose(&o, &slot, "Sense magic on which item?", "You have nothing to sense.")) return false;
    if (sensed_type(o->tval)) {
        int feeling = object_feeling.average;
        const int trend = bonus_trend(*o);
        if (own_curse(*o))
            feeling = object_feeling.cursed;
        else if (o->base_value <= 0)
            feeling = object_feeling.broken;
        else if (o->artifact_idx || o->ego_idx || trend > 0)
            feeling = object_feeling.good;
        else if (trend < 0)
            feeling = object_feeling.broken;
        // A sensed object keeps its earlier feeling unless that was unknown, since this effect
        // cannot tell ego items and artifacts from good ones.
        if (!(o->knowledge & object_knowledge.sensed) || feeling_of(*o) == object_feeling.unknown)
            o->feeling = static_cast<uint8_t>(feeling);
        o->knowledge |= object_knowledge.sensed;
    } else {
        set_object_identified(o);
    }
    raise_object_knowledge_updates();
    tell_object_location(*o, slot);
    return true;
}
