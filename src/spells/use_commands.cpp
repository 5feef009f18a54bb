/*
 * Carries out the commands that eat, quaff, read, use a device or activate worn equipment. Each
 * sets an item filter, prompts for a slot, runs the object's effect and then settles learning,
 * experience and what was used up. An effect may move or destroy its own object, so the commands
 * track the slot through it and keep copies of what they need afterwards. For food, potions and
 * scrolls the effect reports back through the globals below, which are preset just before it runs.
 * The turn is charged through command_energy, and some paths take that charge back.
 */
#include "spells/use_commands.h"

#include <algorithm>
#include <cstdint>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/options.h"
#include "state/play_state.h"
#include "magic/dark_and_chaos.h"
#include "magic/player_effects.h"
#include "monsters/placement.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "player/experience.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/activations.h"
#include "spells/device_effects.h"
#include "spells/one_shot_effects.h"
#include "world/grids.h"

// Preset to 1 before a one-shot effect runs. When it is 0 afterwards, the object is kept, feeds
// nobody and leaves no container.
int32_t use_consumes_object = 1;
int32_t use_effect_noticed = 0;
// Read when a kind is first recognised by use: 0 gives the message and the experience, 1 the
// experience without the message, and other values neither.
int32_t use_learn_state = 0;

namespace {

constexpr int NAME_SIZE = 160;
constexpr int FULL_TURN = 100;
constexpr int DEVICE_SOURCE = SKILL_MAGICAL_DEVICE;
constexpr int FAILURE_DELAY = 250;
constexpr int BACKFIRING_STAFF = 31;
constexpr int SUMMONING_ROD = 17;
constexpr int ONE_RING_ACTIVATION = 14;
constexpr int THROWING_ACTIVATION = 86;
constexpr int ROD_TIMEOUT_MAX = 32767;

const object_kind* kind_of(const object_entry* o) { return o ? object_kind_of(*o) : nullptr; }

bool has_memory(const object_kind& k, uint8_t bit) { return (k.memory & bit) != 0; }

// Sensed with a feeling the player can read.
bool sensed(const object_entry& o) {
    return (o.knowledge & object_knowledge.sensed) && o.feeling != object_feeling.unknown;
}

bool is_device(int t) { return t == tval.staff || t == tval.wand || t == tval.rod; }
bool has_charges(int t) { return t == tval.staff || t == tval.wand; }

// The wearables whose level the device chance eases (jewellery is not among them).
bool eased_wearable(int t) {
    return tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t) || tval_is_armour(t) || t == tval.light;
}

bool muddled() { return player->counter_confused || player->counter_hallucinating || player->counter_berserk; }

void flush_after_failure() {
    if (option_on(option_id::flush_failure)) request_input_flush(1);
}

void delay_after_failure() {
    if (option_on(option_id::delay_failure)) term_delay(FAILURE_DELAY);
}

// The name of a kind just identified, as one item (article, count 1),
// without inscription or flavor: the message tells what the object is.
void identified_name(char* buffer, const object_entry& o) {
    name_quantity_override = -1;
    name_flavor_override = -1;
    format_object_name(buffer, NAME_SIZE, &o, 1, 0);
}

// The kind's name text without the article marker, the blank after it and
// the plural marker, in its own case.
void raw_kind_name(char* buffer, const object_kind* k) {
    // The buffer must hold NAME_SIZE bytes; longer names are cut to leave room for the terminator.
    // A missing kind or name gives an empty string.
    buffer[0] = '\0';
    if (!k || !object_kind_names || k->name == 0) return;
    const char* s = object_kind_names + k->name;
    if (*s == '&') {
        s++;
        if (*s == ' ') s++;
    }
    size_t n = 0;
    for (; *s && n + 1 < NAME_SIZE; s++) {
        if (*s != '~') buffer[n++] = *s;
    }
    buffer[n] = '\0';
}

// Follows the object in a prompt slot (negative: a floor object) through
// its own effect, which may close pack gaps, compact the floor list or
// destroy the object itself. Whatever was followed before is followed again
// afterwards.
class followed_object {
public:
    // A slot of -4 stands for floor object 4, so the sign picks which tracker is used. The other
    // tracker is set to its idle value, -1 for the pack and 0 for the floor, so that just one
    // object is followed.
    explicit followed_object(int slot)
        : from_pack_(slot >= 0), saved_pack_(tracked_pack_slot), saved_floor_(tracked_floor_object) {
        tracked_pack_slot = from_pack_ ? slot : -1;
        tracked_floor_object = from_pack_ ? 0 : static_cast<int16_t>(-slot);
    }
    // Restoring the saved trackers lets one followed object nest inside another. Ask now() before
    // this runs, since afterwards the trackers no longer speak of this object.
    ~followed_object() {
        tracked_pack_slot = saved_pack_;
        tracked_floor_object = saved_floor_;
    }
    // A copy would restore the saved trackers a second time, possibly in the middle of someone
    // else's tracking.
    followed_object(const followed_object&) = delete;
    followed_object& operator=(const followed_object&) = delete;

    // The object where it stands now, or null when its effect destroyed it.
    object_entry* now(int* slot) const {
        const int s = from_pack_ ? tracked_pack_slot : -tracked_floor_object;
        if (from_pack_ ? s < 0 : s == 0) return nullptr;
        object_entry* o = object_at_slot(s);
        if (!o || !o->k_idx) return nullptr;
        if (slot) *slot = s;
        return o;
    }

private:
    bool from_pack_;
    int saved_pack_;
    int16_t saved_floor_;
};

// One item of the object in the slot is used up, with the notice of what is left.
void use_up_one(int slot) {
    // Pack slots are 0 or more, and floor objects are passed as negative numbers. On the floor the
    // count drops first, so that the notice tells what is left.
    if (slot >= 0) {
        consume_pack_item(slot);
    } else {
        adjust_floor_count(-slot, -1);
        tell_floor_item_state(-slot);
        settle_floor_item(-slot);
    }
}

void request_pack_notices() {
    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_window |= pending_window.inventory | pending_window.equipment;
}

// Experience for a kind identified by use: level squared over divisor, or
// the level over divisor when sensed, and at least 1 for the small ones.
int32_t identification_experience(int level, bool was_sensed, int divisor) {
    // At level 20 with divisor 4 an unsensed kind gives 400 / 4 = 100 and a sensed one 20 / 4 = 5.
    // A level 1 kind would round down to 0 and gives 1 instead.
    const int32_t base = was_sensed ? level : level * level;
    return base < divisor ? 1 : base / divisor;
}

// The object's kind level, the artifact's for an artifact.
int object_level(const object_entry& o, const artifact_record* a) {
    if (a) return a->level;
    const object_kind* k = object_kind_of(o);
    return k ? k->level : 0;
}

struct object_prompt {
    const char* prompt;
    const char* nothing;
};

object_prompt device_prompt(int type) {
    // The two key sets swap the verbs: wands are aimed and rods zapped, or the other way round
    // with the rogue-like keys.
    const bool rogue = option_on(option_id::rogue_like_commands);
    switch (type) {
        case 55: return {"Use which staff?", "You have no staff to use."};
        case 65:
            return rogue ? object_prompt{"Zap which wand?", "You have no wand to zap."}
                         : object_prompt{"Aim which wand?", "You have no wand to aim."};
        case 66:
            return rogue ? object_prompt{"Aim which rod?", "You have no rod to aim."}
                         : object_prompt{"Zap which rod?", "You have no rod to zap."};
        default: return {"Use which magical device?", "You have no magical device to use."};
    }
}

const char* device_noun(int t) {
    if (t == tval.staff) return "staff";
    if (t == tval.wand) return "wand";
    if (t == tval.rod) return "rod";
    return "device";
}

// The staff of sval 31 backfires on a failed or empty use 1 time in 10.
bool staff_backfires(const object_entry& o) {
    // The roll comes last in the test, so other objects don't use up a random number. A true
    // result means that the backfire has already happened, and the callers take it as identifying
    // the staff.
    if (o.tval != tval.staff || o.sval != BACKFIRING_STAFF || random_below(10) != 0) return false;
    staff_backfire(random_below(2) == 0, std::max<int>(player->dungeon_level, 50));
    return true;
}

// The rod of sval 17 calls a new opponent on a failed zap; true when the
// player saw it come.
bool rod_summons_on_failure() {
    const int came = summon_monsters(player->pos_y, player->pos_x, false, player->dungeon_level + 3,
                                     summon_kind.monster, 1);
    if (came <= 0 || player->counter_blind) return false;
    message_show("A new opponent appears!");
    return true;
}

// A rod stack is refused while none of its rods is charged.
bool rod_charging(const object_entry& o, const object_kind& k) {
    const int timeout = std::max<int>(o.timeout, 0);
    if (o.quantity <= 1) return timeout != 0;
    // Each zap adds the kind's pval to the timeout the stack shares. With pval1 at 30 and pval 10,
    // a timeout of 20 still leaves room for one more zap, while 21 is refused.
    return timeout > o.pval1 - k.pval;
}

// The One Ring's punishment: each stat lowered with its maximum, the skills drained.
void one_ring_punishes(bool harder) {
    message_show(harder ? "The One Ring turns on you!" : "The One Ring jerks angrily!");
    message_show("You are surrounded by a malignant aura!");
    // The harder form takes 2 to 4 points from every stat. The milder one takes a single point
    // from each stat with a chance of 1 in 3.
    for (int s = 0; s < STAT_COUNT; s++) {
        if (harder) {
            lower_stat_value(s, 2 + random_below(3), true);
        } else if (random_below(3) == 0) {
            lower_stat_value(s, 1, true);
        }
    }
    // A character power of 60 loses 12 in the harder form and 1 in the milder.
    drain_skills(character_power() / (harder ? 5 : 50), true);
    clamp_experience();
}

// The chance of learning more about an activated object.
int activation_learning_chance(int t) {
    // Arms and armour are learned by perception alone, at 20 to 70 percent. Anything else adds two
    // small shares that reach 20 percent at best.
    if (tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t) || tval_is_armour(t))
        return skill_blend(SKILL_PERCEPTION, 20, 70);
    return skill_blend(SKILL_MAGICAL_DEVICE, 0, 10) + skill_blend(SKILL_PERCEPTION, 0, 10);
}

void tell_activation_learned(const object_entry& o, const object_kind* k) {
    char name[NAME_SIZE];
    // Artifacts are tested first, so that an artifact ring or amulet is told by its own name and
    // not by its kind.
    if (object_artifact_of(o)) {
        format_object_name(name, sizeof name, &o, 0, 0);
        message_printf("You feel you know more about the %s.", name);
    } else if (o.tval == tval.dragon_armor) {
        raw_kind_name(name, k);
        message_printf("You feel you know more about %s.", name);
    } else if (o.tval == tval.ring || o.tval == tval.amulet) {
        raw_kind_name(name, k);
        message_printf("You feel you know more about %ss of %s.", o.tval == tval.ring ? "ring" : "amulet", name);
    } else {
        message_show("You feel you know more about this object.");
    }
}

}  // namespace

// Some foods can be drunk as well, so the quaff command may hand back an object whose tval is
// food. Code after the prompt must therefore keep the type asked for apart from the object's own
// tval.
bool drinkable_tester(const object_entry& o) {
    if (o.tval == tval.potion) return true;
    return o.tval == tval.food && (o.sval == 35 || o.sval == 36 || o.sval == 38);
}

bool magic_device_tester(const object_entry& o) { return is_device(o.tval); }

// Unknown objects are not offered. LIGHT_CURSE bars ordinary objects but not artifacts.
bool activatable_tester(const object_entry& o) {
    if (!object_is_known(o) || o.activation == 0) return false;
    return !(o.flags3 & object_flags3.LIGHT_CURSE) || object_artifact_of(o);
}

int device_success_chance(const object_entry& o) {
    const artifact_record* a = object_artifact_of(o);
    int skill = player->ability_device;
    int level = object_level(o, a);
    // Dragon armour that is no artifact ignores its own level and the device skill: a quarter of
    // the character's power is set against level 0.
    if (o.tval == tval.dragon_armor && !a) {
        skill = divide_random_round(player->power, 4);
        level = 0;
    }
    // Half of the level above 10 is forgiven, so armour of level 40 counts as 25. Ordinary
    // wearables get this from level 16 and artifacts from level 11.
    if (eased_wearable(o.tval) && level > (a ? 10 : 15)) level -= (level - 10) / 2;

    // Skill 50 against level 30 gives the root of 20 * 256, which is 71, plus 20 for 91. Below the
    // level each missing point costs 1 from 20, so skill 30 against level 40 gives 10 and a gap of
    // 20 gives 0.
    int chance = skill >= level ? integer_sqrt((skill - level) * 256) + 20 : std::max(skill - level + 20, 0);
    if (player->counter_confused || player->counter_hallucinating) chance /= 2;
    if (player->counter_berserk || player->counter_necro_rage) chance /= 2;
    // Any stun costs something at once: a counter of 20 turns 100 into 80. The penalties here work
    // on each other's rounded results, so changing their order can shift the chance by a point.
    if (player->counter_stun) chance = chance * 100 / (player->counter_stun + 105);
    if (player->counter_afraid) chance -= chance / 5;
    if (player->counter_blind || player_grid_dark()) chance -= chance / 4;
    return std::clamp(chance, 0, 100);
}

// Learning needs an object and kind that are known, an effect not yet remembered and a clear head.
// The chance is then 1 in n, where skill lowers n: a staff goes from 35 down to 5 and a potion
// from 30 to 15.
void maybe_learn_object(object_entry* o) {
    const object_kind* k = kind_of(o);
    if (!k || !object_is_known(*o) || has_memory(*k, object_memory.effect_known) || muddled()) return;
    int n = 0;
    bool tell = true;
    if (is_device(o->tval)) {
        const int x = skill_blend(SKILL_MAGICAL_DEVICE, 0, 15) + skill_blend(SKILL_PERCEPTION, 0, 15);
        n = (o->tval == tval.staff ? 35 : o->tval == tval.wand ? 40 : 45) - x;
    } else if (o->tval == tval.food || o->tval == tval.potion || o->tval == tval.scroll) {
        n = 30 - skill_blend(SKILL_PERCEPTION, 0, 15);
        // A kind without a description is still marked as learned, but silently, since the player
        // would find nothing new to read.
        tell = one_shot_object_effect(EFFECT_MODE_DESCRIBE, o).text[0] != '\0';
    } else {
        return;
    }
    if (n > 0 && random_below(n) != 0) return;
    object_kind_list[o->k_idx].memory |= object_memory.effect_known;
    if (!tell) return;
    char name[NAME_SIZE];
    // A quantity of 2 makes the name plural, because the message speaks of the whole kind.
    name_quantity_override = 2;
    format_object_name(name, sizeof name, o, 0, 0);
    message_printf("You feel you know more about %s.", name);
}

void use_object(int type) {
    object_prompt ask{};
    if (type == tval.food) {
        ask = {"Eat which item?", "You have nothing to eat."};
    } else if (type == tval.potion) {
        ask = {"Quaff which potion?", "You have no potions to quaff."};
    } else if (type == tval.scroll) {
        ask = {"Read which scroll?", "You have no scrolls to read."};
    } else {
        message_show("Unknown object type in \"use_object()\".");
        return;
    }
    if (type == tval.scroll) {
        // These refusals come before the prompt and leave command_energy alone, so trying to read
        // costs no turn.
        if (player->counter_blind) {
            message_show("You can't see anything.");
            return;
        }
        if (player_grid_dark()) {
            message_show("You have no light to read by.");
            return;
        }
        if (player->counter_confused) {
            message_show("You are too confused!");
            return;
        }
    }

    if (type == tval.potion) {
        item_filter_hook = drinkable_tester;
    } else {
        item_filter_tval = static_cast<uint8_t>(type);
    }
    int slot = 0;
    if (!prompt_for_item(&slot, ask.prompt, ask.nothing, ITEM_FROM_PACK | ITEM_FROM_FLOOR)) return;
    object_entry* o = object_at_slot(slot);
    const object_kind* k = kind_of(o);
    if (!k) return;

    if (o->tval == tval.food) play_sound(msg_eat);
    if (o->tval == tval.potion) play_sound(msg_quaff);

    const bool aware_before = has_memory(*k, object_memory.aware);
    // Both the awareness and the object are saved first. The effect may identify the kind, which
    // would hide that it was new, or remove the object that the later steps still ask about.
    const object_entry before = *o;
    use_consumes_object = 1;
    use_effect_noticed = 0;
    int now_slot = slot;
    object_entry* now = nullptr;
    {
        const followed_object follow(slot);
        one_shot_object_effect(EFFECT_MODE_USE, o);
        // Asked inside the block, while the trackers still follow this object.
        now = follow.now(&now_slot);
    }
    set_kind_tried_mark(&before);
    const object_entry& seen = now ? *now : before;

    if (!use_effect_noticed) {
        // An effect that showed nothing may still be recognised by skill. For food with a nature
        // lore blend of 30 and kind level 20 the chance is 30 - 4 + 25 = 51, or 76 in goat shape;
        // scrolls keep the flat 10.
        int chance = 10;
        if (before.tval == tval.food) {
            chance = skill_blend(SKILL_NATURE_LORE, 0, 100) - k->level / 5 + (player->shape == SHAPE_GOAT ? 50 : 25);
        } else if (before.tval == tval.potion) {
            chance = skill_blend(SKILL_ALCHEMY, 10, 100);
        }
        if (random_below(100) < chance) use_effect_noticed = 1;
    }

    if (use_effect_noticed) {
        set_kind_recognised(&before);
        // A kind already known, or one without a flavor to find out, gives no experience. It gets
        // a chance to have its effect learned, provided the object was consumed.
        if (aware_before || k->flavor == 0) {
            if (!use_consumes_object) return;
            // When the object is gone, a copy stands in for it; the kind's memory is what gets
            // changed, so nothing is lost with the copy.
            object_entry learner = seen;
            maybe_learn_object(now ? now : &learner);
        } else {
            if (use_learn_state == 0 || use_learn_state == 1) {
                const bool was_sensed = sensed(seen);
                if (use_learn_state == 0) {
                    const char* verb = before.tval == tval.potion ? "have quaffed"
                                       : before.tval == tval.scroll ? "have read"
                                                                    : "have eaten";
                    char name[NAME_SIZE];
                    identified_name(name, seen);
                    if (was_sensed) {
                        message_printf("You realize that you %s %s.", verb, name);
                    } else {
                        message_printf("You realize that you %s %s.  Your experience rises.", verb, name);
                    }
                }
                award_experience(identification_experience(k->level, was_sensed, 2), -1);
            }
            // Recognising a new kind takes the turn even if the object itself is kept.
            player->command_energy = FULL_TURN;
        }
    }

    if (!use_consumes_object) return;
    object_kind_list[before.k_idx].memory |= object_memory.used;
    player->command_energy = FULL_TURN;
    const bool feeds = type != tval.scroll && !(before.tval == tval.potion && before.sval == 3);
    if (feeds) change_food(player->nourishment + seen.pval1);
    request_pack_notices();
    // Used up after the last read of seen, which refers to this same object and may not survive
    // the removal.
    if (now) use_up_one(now_slot);

    if (type == tval.food || player->container_saving != 0) return;
    // With an alchemy blend below 10, containers come just from kinds above power / 2 + 30: at
    // power 40, level 50 leaves nothing and level 51 does.
    if (skill_blend(SKILL_ALCHEMY, 0, 100) < 10 && k->level <= player->power / 2 + 30) return;
    hand_new_object_of_type(type == tval.potion ? tval.bottle : tval.parchment, std::max<int>(k->level, 1), slot >= 0);
}

void use_device(int type) {
    if (type != 0 && type != tval.staff && type != tval.wand && type != tval.rod) {
        message_show("Unknown object type in \"use_device()\".");
        return;
    }
    const object_prompt ask = device_prompt(type);
    // Type 0 sets no single tval, and the hook then narrows the choice to staffs, wands and rods.
    item_filter_tval = static_cast<uint8_t>(type);
    item_filter_hook = magic_device_tester;
    int slot = 0;
    if (!prompt_for_item(&slot, ask.prompt, ask.nothing, ITEM_FROM_PACK | ITEM_FROM_FLOOR)) return;
    object_entry* o = object_at_slot(slot);
    const object_kind* k = kind_of(o);
    if (!k) return;
    const char* noun = device_noun(o->tval);

    // A lack of charges that the player already knows of is refused before the turn is charged.
    // One he doesn't know of is found out below, and that costs the turn.
    if (has_charges(o->tval) && ((o->knowledge & object_knowledge.empty) || (object_is_known(*o) && o->pval1 <= 0))) {
        message_printf("Your %s has no charges left.", noun);
        return;
    }
    if (o->tval == tval.rod && rod_charging(*o, *k)) {
        message_show(o->quantity <= 1 ? "The rod is still charging." : "The rods are all still charging.");
        return;
    }

    // Charged in advance so that the failures below can simply return; an effect that reports
    // itself unused gives the turn back.
    player->command_energy = FULL_TURN;
    const int chance = device_success_chance(*o);
    const bool aware_before = has_memory(*k, object_memory.aware);
    const object_entry before = *o;
    // The backfire, the summons and the effect itself may move or destroy it.
    const followed_object follow(slot);
    bool identified = false;
    bool run_effect = true;
    if (random_below(100) >= chance) {
        flush_after_failure();
        if (staff_backfires(*o)) {
            identified = true;
        } else if (o->tval == tval.rod && o->sval == SUMMONING_ROD) {
            identified = rod_summons_on_failure();
        } else {
            message_printf("You failed to use the %s properly.", noun);
            if (chance <= 0) message_printf("You have no idea how to get the %s to work.", noun);
            delay_after_failure();
            return;
        }
        // A backfire or a summons skips the effect but not the bookkeeping, so the staff still
        // loses a charge and the rod still gains its timeout.
        delay_after_failure();
        run_effect = false;
    } else if (has_charges(o->tval)) {
        if (o->pval1 <= 0) {
            if (!staff_backfires(*o)) {
                message_printf("The %s has no charges left.", noun);
                // The mark lets the next attempt be refused at no cost. It is cleared again as
                // soon as the device is found to hold a charge.
                o->knowledge |= object_knowledge.empty;
                return;
            }
            identified = true;
            run_effect = false;
        } else {
            o->knowledge &= static_cast<uint8_t>(~object_knowledge.empty);
            player->pending_window |= pending_window.inventory;
        }
    }

    if (run_effect) {
        effect_source_code = DEVICE_SOURCE;
        bool used = false;
        device_object_effect(EFFECT_MODE_USE, o, &identified, &used, false);
        if (!used) {
            player->command_energy = 0;
            return;
        }
        object_kind_list[before.k_idx].memory |= object_memory.used;
    }
    int now_slot = slot;
    object_entry* now = follow.now(&now_slot);

    set_kind_tried_mark(&before);
    if (identified) {
        // A destroyed device is named and learned from the copy taken before its use.
        object_entry copy = now ? *now : before;
        if (aware_before) {
            maybe_learn_object(now ? now : &copy);
        } else {
            set_kind_recognised(&before);
            char name[NAME_SIZE];
            identified_name(name, copy);
            const bool was_sensed = sensed(copy);
            if (was_sensed) {
                message_printf("You realize that you are using %s.", name);
            } else {
                message_printf("You realize that you are using %s.  Your experience rises.", name);
            }
            award_experience(identification_experience(k->level, was_sensed, 4), -1);
        }
    }

    request_pack_notices();
    if (!now) return;
    if (has_charges(now->tval)) {
        // The floor of 0 matters for an empty staff that backfired, which arrives here with no
        // charge to lose.
        now->pval1 = static_cast<int16_t>(std::max(now->pval1 - 1, 0));
        if (now_slot >= 0) {
            tell_pack_charges(now_slot);
        } else {
            tell_floor_charges(-now_slot);
        }
    } else if (now->tval == tval.rod) {
        // Added in 32 bits and then limited, because a stack that is zapped repeatedly adds up its
        // timeouts and the field holds 16 bits.
        const int32_t timeout = std::max<int32_t>(now->timeout, 0) + k->pval;
        now->timeout = static_cast<int16_t>(std::clamp<int32_t>(timeout, 0, ROD_TIMEOUT_MAX));
    }
}

void activate_command() {
    item_filter_hook = activatable_tester;
    int slot = 0;
    if (!prompt_for_item(&slot, "Activate which item?", "You have nothing to activate.", ITEM_FROM_EQUIP)) return;
    object_entry* o = object_at_slot(slot);
    if (!o || !o->k_idx) return;
    player->command_energy = FULL_TURN;

    const int chance = device_success_chance(*o);
    if (chance <= 0) {
        char name[NAME_SIZE];
        format_object_name(name, sizeof name, o, 0, 2);
        message_printf("You have no idea how to get the %s to work.", name);
        return;
    }
    // Kept in a local because it is needed after the effect, when the object may be gone.
    const int activation = o->activation;
    if (random_below(100) >= chance) {
        flush_after_failure();
        if (activation == ONE_RING_ACTIVATION) {
            one_ring_punishes(false);
        } else {
            message_show("You failed to activate it properly.");
        }
        delay_after_failure();
        return;
    }
    // The recharge is tested after the skill roll, so a failed roll doesn't tell whether the
    // object was ready. A charging object gives the turn back, except with the One Ring
    // activation, which punishes harder and keeps it.
    if (o->timeout > 0) {
        if (activation == ONE_RING_ACTIVATION) {
            one_ring_punishes(true);
            return;
        }
        message_show("It whines, glows and fades...");
        player->command_energy = 0;
        delay_after_failure();
        return;
    }

    message_format_typed(msg_act_artifact, 0, "%s", "You activate it...");
    effect_source_code = DEVICE_SOURCE;
    int now_slot = slot;
    object_entry* now = nullptr;
    {
        const followed_object follow(slot);
        activation_effect(EFFECT_MODE_USE, o);
        now = follow.now(&now_slot);
    }
    player->pending_window |= pending_window.inventory | pending_window.equipment;

    // This activation spends the object itself, so one item is used up here and the learning below
    // is skipped.
    if (activation == THROWING_ACTIVATION) {
        if (now) use_up_one(now_slot);
        return;
    }
    // A destroyed object has no kind and ends the command here, before anything reads through the
    // pointer.
    const object_kind* k = kind_of(now);
    if (!k || !object_is_known(*now) || has_memory(*k, object_memory.effect_known)) return;
    if (random_below(100) >= activation_learning_chance(now->tval)) return;
    object_kind_list[now->k_idx].memory |= object_memory.effect_known;
    tell_activation_learned(*now, k);
}
