/*
 * Carries out the player's item commands: wearing, taking off, dropping, destroying, examining,
 * inscribing and refuelling. A command typically sets a filter, prompts for a slot, turns it into
 * an object and checks it before charging command_energy and changing anything. Slot numbers carry
 * the source: negative ones are floor objects, low ones the pack, and those above the overflow
 * slot are worn gear, with the quiver last. Results are not redrawn at once but requested through
 * the player's pending_update, pending_notice, pending_window and pending_redraw bits. Object
 * pointers and references go stale once items are taken from their source, so what is needed later
 * is copied first.
 */
#include "objects/object_commands.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/quarks.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "objects/creation.h"
#include "objects/essences.h"
#include "objects/floor_drops.h"
#include "objects/item_prompt.h"
#include "objects/item_sets.h"
#include "objects/object_information.h"
#include "objects/object_lists.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "magic/object_senses.h"
#include "player/experience.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "objects/tval_descriptions.h"
#include "objects/two_hands.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "objects/object_record.h"

namespace {

constexpr int KEY_ESCAPE = 27;
constexpr int NAME_SIZE = 256;
constexpr int ONE_RING_SVAL = 47;
// Upper limits for pval1, the fuel left in a light. Both fit the int16_t field that refill_command
// stores them in.
constexpr int LANTERN_FULL = 15000;
constexpr int TORCH_FULL = 5000;
constexpr int COLOUR_GREEN = 5;
constexpr int COLOUR_LIGHT_BLUE = 14;
// The flags1 bits that give a weapon or launcher the even chance of a plain light curse in
// reveal_hidden_curse.
constexpr uint32_t SLAY_BRAND_MASK = 0x3F9FF00;

// Kind index 0 marks an empty slot, so this is tested before the other fields of an inventory
// entry mean anything.
bool live(const object_entry& o) { return o.k_idx != 0; }

// Goes by what the player knows, not by the curse flags, so a command neither stops for an
// undiscovered curse nor gives it away.
bool known_cursed(const object_entry& o) { return live(o) && (o.knowledge & object_knowledge.cursed); }

uint32_t full_flags1(const object_entry& o)
{
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    gather_object_flags(OBJECT_FLAGS_ALL, o, &f1, &f2, &f3);
    return f1;
}

uint32_t full_flags3(const object_entry& o)
{
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    gather_object_flags(OBJECT_FLAGS_ALL, o, &f1, &f2, &f3);
    return f3;
}

int strength_index()
{
    // The clamp keeps the index inside both strength tables used here, the carrying limits and the
    // weapon weights.
    return std::clamp<int>(player->stat_table_index[STAT_STR], 0, STAT_TABLE_SIZE - 1);
}

void name_of(char* buffer, const object_entry& o, int article, int detail)
{
    // Only a pointer arrives here, so the caller's buffer must hold at least NAME_SIZE bytes.
    format_object_name(buffer, NAME_SIZE, &o, article, detail);
}

bool is_one_ring(const object_entry& o) { return o.tval == tval.ring && o.sval == ONE_RING_SVAL; }

// The slots that stay usable while player->shape is set. The wear and take-off prompts use this
// test, through restricted_slot_tester, to hide everything else.
bool is_restricted_wield_slot(int slot)
{
    return slot == inventory_slot.weapon || slot == inventory_slot.bow || slot == inventory_slot.light ||
           slot == inventory_slot.quiver_first;
}

bool restricted_slot_tester(const object_entry& o) { return fits_restricted_slots(o); }
bool wearable_tester(const object_entry& o) { return is_wearable(o); }
bool fuel_tester(const object_entry& o) { return can_fuel_lamp(o); }
bool torch_tester(const object_entry& o) { return is_torch(o); }

// Takes count items from the stack a slot names (pack, equipment or floor),
// settling an emptied slot.
void take_from_source(int slot, int count) { use_up_item(slot, count, false); }

// The same with the "no more" messages.
void use_up_from_source(int slot, int count) { use_up_item(slot, count); }

void request_item_windows()
{
    player->pending_window |= pending_window.inventory | pending_window.equipment;
}

// The burden line of the inventory and equipment screens.
void show_burden_screen(bool equipment)
{
    player->item_list_mode = equipment ? 1 : 2;
    push_screen(false);
    // Raised only while the list is drawn. Left set, it would carry over into later item lists.
    item_filter_show_all = 1;
    if (equipment) {
        show_equip_list();
    } else {
        show_pack_list();
    }
    item_filter_show_all = 0;

    const int limit = stat_adj_carry_weight[strength_index()];
    const int weight = player->carried_weight;
    // Weight is in tenths of a pound and the table holds a hundredth of the capacity, so a plain
    // division already gives percent: 1500 against a limit of 30 is 50%, with full capacity at
    // 3000, or 300 lb.
    const int percent = limit > 0 ? weight / limit : 0;
    const bool metric = option_on(option_id::use_metric);
    const int shown = metric ? tenths_pounds_to_kilograms(weight) : weight;
    char line[MESSAGE_BUFFER_SIZE];
    format_bounded(line, sizeof line, "(%s) burden %d.%d %s (%d%% of capacity). Command: ",
                   equipment ? "Equipment" : "Inventory", shown / 10, shown % 10, metric ? "kg" : "lb", percent);
    put_line(line, 0, 0);

    // The cast keeps the key code within 0 to 255 before it is stored as a signed 16-bit command.
    const int key = static_cast<uint8_t>(read_key(0));
    pop_screen();
    // Escape just closes the screen. Another key becomes the next command, queued after the saved
    // screen is back.
    if (key == KEY_ESCAPE) return;
    player->queued_command = static_cast<int16_t>(key);
    player->item_list_shown = 1;
}

// "wielded" / "wield", "loaded" / "load" or "put on" for the hidden-curse texts.
const char* wear_verb(const object_entry& o, bool past)
{
    if (tval_is_weapon(o.tval) || tval_is_launcher(o.tval)) return past ? "wielded" : "wield";
    if (tval_is_ammo(o.tval)) return past ? "loaded" : "load";
    return "put on";
}

// A hidden curse shows itself when the object is put on. True when the
// player noticed in time and the wearing stops.
bool reveal_hidden_curse(object_entry* o, bool* changed)
{
    *changed = false;
    // The flag must be set on the object itself and also in its gathered flags. Otherwise nothing
    // is rolled and the object is worn as it is.
    if (!(o->flags3 & object_flags3.HIDDEN_CURSE) || !(full_flags3(*o) & object_flags3.HIDDEN_CURSE)) return false;
    bool cursed = false;
    const bool slays = (tval_is_weapon(o->tval) || tval_is_launcher(o->tval)) && (full_flags1(*o) & SLAY_BRAND_MASK);
    // With slay or brand bits there is an even chance that the object keeps its powers and only
    // swaps the hidden curse for a light one. In the other cases it is rerolled into a cursed
    // version.
    if (slays && random_below(2) == 0) {
        o->flags3 = (o->flags3 & ~object_flags3.HIDDEN_CURSE) | object_flags3.LIGHT_CURSE;
        o->knowledge |= object_knowledge.cursed;
        cursed = true;
    } else {
        cursed = reroll_cursed_version(o) != 0;
    }
    // The reroll can come to nothing. Then changed stays false and the wearing goes on without a
    // message.
    if (!cursed) return false;
    *changed = true;
    // The curse is out in the open from here on, so the object becomes fully recognised whether or
    // not the player stops in time.
    set_kind_recognised(o);
    set_object_identified(o);

    bool noticed = false;
    if (!player->counter_hallucinating && !player->counter_confused && !player->counter_berserk) {
        auto blend = [](int skill) { return static_cast<int32_t>(skill_blend(skill, 100, 200)); };
        // The four skills shrink c in turn, and each divisor is kept at 1 or more. With every
        // blend at 200, c runs 40, 20, 10, 5 and ends at 25 after the 20 is added, a 75% chance to
        // notice. With every blend at 100 it stays at 80 and ends at 100, which is no chance at
        // all.
        int32_t c = divide_random_round(8000, std::max<int32_t>(1, blend(SKILL_HOLY_ALLIANCE)));
        c = divide_random_round(c * 100, std::max<int32_t>(1, blend(SKILL_PERCEPTION)));
        c = divide_random_round(c * 100, std::max<int32_t>(1, blend(SKILL_SPELL_RESISTANCE)));
        c = divide_random_round(c * 100, std::max<int32_t>(1, blend(SKILL_MAGICAL_INFUSION)));
        c += 20;
        noticed = c < 100 && 1 + random_below(100) > c;
    }
    char kind_name[NAME_SIZE];
    plain_kind_name(kind_name, sizeof kind_name, o->k_idx);
    if (!noticed) {
        message_format_typed(msg_type_212, 200, "NO!  As you %s the %s, it changes horribly!", wear_verb(*o, false),
                             kind_name);
        // False lets wield_command carry on and put the cursed object on. The changed flag tells
        // it that the object is no longer what was picked.
        return false;
    }
    const int holy = skill_blend(SKILL_HOLY_ALLIANCE, 0, 100);
    const int perception = skill_blend(SKILL_PERCEPTION, 0, 100);
    const int resistance = skill_blend(SKILL_SPELL_RESISTANCE, 0, 100);
    const int infusion = skill_blend(SKILL_MAGICAL_INFUSION, 0, 100);
    // Picks the warning in proportion to the skills by taking each share off r until it is used
    // up. With shares 10, 30, 20 and 40 and r at 35, holy leaves 25 and perception brings it to
    // -5, so the perception text is shown. The last share keeps the default text.
    int r = 1 + random_below(holy + perception + resistance + infusion);
    const char* warning = "You feel terrible magiks... ";
    if ((r -= holy) <= 0) {
        warning = "You sense something deeply unholy... ";
    } else if ((r -= perception) <= 0) {
        warning = "Suddenly, you pause and stare closely... ";
    } else if ((r -= resistance) <= 0) {
        warning = "You sense danger... ";
    }
    message_format_typed(msg_type_212, 0, "%s", warning);
    message_show("Foul curses reveal themselves!  You have saved yourself just in time!");
    char name[NAME_SIZE];
    name_of(name, *o, 0, 0);
    message_printf("You have NOT %s the %s.", wear_verb(*o, true), name);
    return true;
}

}  // namespace

// Equipment and quiver slots are numbered after the overflow slot, so a lower answer means there
// is nowhere to wear the object.
bool is_wearable(const object_entry& o) { return wield_slot_of(o) > inventory_slot.overflow; }

bool fits_restricted_slots(const object_entry& o) { return is_restricted_wield_slot(wield_slot_of(o)); }

bool is_weapon_hand_slot(int slot) { return slot == inventory_slot.weapon || slot == inventory_slot.arm; }

bool can_fuel_lamp(const object_entry& o)
{
    // A flask qualifies as it is, but a lantern (sval 1) only while it has oil left to pour.
    if (o.tval == tval.flask) return true;
    return o.tval == tval.light && o.sval == 1 && o.pval1 > 0;
}

bool is_torch(const object_entry& o) { return o.tval == tval.light && o.sval == 0; }

bool is_light_source(const object_entry& o) { return o.tval == tval.light; }

void mark_cursed_resisting(object_entry* o)
{
    o->knowledge |= object_knowledge.sensed;
    // The two stronger feelings are kept, since overwriting them with plain "cursed" would lose
    // what the player already learned.
    if (o->feeling != object_feeling.terrible && o->feeling != object_feeling.very_cursed) o->feeling = object_feeling.cursed;
}

void inventory_command() { show_burden_screen(false); }

void equipment_command() { show_burden_screen(true); }

// Works in a fixed order: pick the object and its slot, refuse known curses, charge the turn, let
// a hidden curse show, settle quiver room, then move the object. Up to the charge each exit leaves
// the object, the equipment and the energy as they were.
void wield_command()
{
    item_filter_hook = player->shape ? restricted_slot_tester : wearable_tester;
    int item = 0;
    if (!prompt_for_item(&item, "Wear/Wield which item?", "You have nothing you can wear or wield.",
                         ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return;
    object_entry* o = object_at_slot(item);
    if (!o || !live(*o)) return;
    int slot = wield_slot_of(*o);
    if (slot <= inventory_slot.overflow) return;

    // A third ring replaces one of the two.
    if (o->tval == tval.ring && live(inventory[inventory_slot.left_ring]) && live(inventory[inventory_slot.right_ring])) {
        item_filter_tval = tval.ring;
        // The answer overwrites slot with the chosen ring's slot, so the general replacement code
        // below needs no special case for rings.
        if (!prompt_for_item(&slot, "Replace which ring?", "Oops.", ITEM_FROM_EQUIP)) return;
    }

    if (tval_is_weapon(o->tval) && (full_flags1(*o) & object_flags1.THROWING)) {
        // Declining sends the weapon through the hand choice below like an ordinary one.
        slot = prompt_yes_no("Put this throwing weapon in the quiver?") ? inventory_slot.quiver_first
                                                                       : inventory_slot.weapon;
    }

    bool replace_both = false;
    if (slot == inventory_slot.weapon) {
        const object_entry& main = inventory[inventory_slot.weapon];
        const object_entry& arm = inventory[inventory_slot.arm];
        const bool arm_weapon = live(arm) && tval_is_weapon(arm.tval);
        // A two-handed weapon asks only when both hands hold weapons. With a single weapon in the
        // main hand, the normal replacement of that slot is enough.
        if (needs_two_hands(full_flags1(*o), o->weight)) {
            if (live(main) && tval_is_weapon(main.tval) && arm_weapon) {
                if (!prompt_yes_no("This weapon requires two hands.  Replace both your existing weapons?")) return;
                replace_both = true;
            }
        } else if (live(main)) {
            const int limit = 5 * stat_adj_weapon_weight[strength_index()];
            // Second hand: the new weapon joins the main one if they are of the same type, no
            // shield is worn and their joint weight is within the limit. With a table value of 30
            // the limit is 150, so 80 and 60 pass while 80 and 75 do not.
            const bool as_second = o->weight + main.weight <= limit && !(live(arm) && arm.tval == tval.shield) &&
                                   o->tval == main.tval;
            // Main hand: possible if there is no second weapon to pair with, or if the second one
            // passes the same weight and type test.
            const bool as_first = !arm_weapon || (arm.weight + o->weight <= limit && arm.tval == o->tval);
            if (!as_second && !as_first) {
                message_show("This weapon is too heavy to wield with either of your existing weapons.");
                if (!prompt_yes_no("Replace them both?")) return;
                // The slot stays on the main hand. This flag alone makes the removal step below
                // clear both hands.
                replace_both = true;
            } else if (as_second && !as_first) {
                // Only the main weapon can be kept, so the new one goes to the arm slot and
                // displaces a second weapon if there is one.
                slot = inventory_slot.arm;
            } else if (as_second && as_first) {
                // Both places work, so the player decides. The slot hook narrows the equipment
                // prompt to the two hands.
                item_filter_slot_hook = is_weapon_hand_slot;
                if (!prompt_for_item(&slot, "Use which slot (a or i)?", nullptr, ITEM_FROM_EQUIP)) return;
            }
        }
    }

    // A known curse on what would come off stops it, at no cost.
    const int checked = replace_both ? (known_cursed(inventory[inventory_slot.arm]) ? inventory_slot.arm : inventory_slot.weapon)
                                     : slot;
    // Quiver slots lie above the pouch and are left out: at this point slot is merely the first of
    // them, and tidy_quiver picks the real one later.
    if (checked <= inventory_slot.pouch && known_cursed(inventory[checked])) {
        char name[NAME_SIZE];
        name_of(name, inventory[checked], 0, 0);
        message_printf("The %s you are %s appears to be cursed.", name, describe_slot_use(checked));
        return;
    }

    // Charged before the hidden curse is tested, so noticing it in time still costs the turn. The
    // quiver refusals below hand the energy back.
    player->command_energy = 100;

    // Remembered now because revealing the curse can clear the flag. It later holds back the
    // "deathly cold" messages for a curse that came this way.
    const bool had_hidden_curse = (o->flags3 & object_flags3.HIDDEN_CURSE) != 0;
    bool changed = false;
    // The object stays where it was, in the pack or on the floor, but now with its curse known.
    if (reveal_hidden_curse(o, &changed)) return;

    int count = 1;
    const bool quiver = slot >= inventory_slot.quiver_first;
    if (quiver) {
        auto refuse = [&](const char* text) {
            if (text) message_show(text);
            // Once a hidden curse has altered the object the turn stays spent, or the player could
            // learn of the curse for free by cancelling.
            if (!changed) player->command_energy = 0;
        };
        count = prompt_for_quantity(nullptr, 0, o->quantity);
        if (count <= 0) {
            refuse(nullptr);
            return;
        }
        const int load = quiver_load_of_item(*o, count) + quiver_total_load();
        const bool whole_pack_stack = item >= 0 && count == o->quantity;
        const int usable = PACK_SLOT_COUNT - player->quiver_pack_slots;
        // Ammunition beyond the load of the pack slots the quiver already holds needs one more
        // slot, which is refused when the pack is full. Moving a whole pack stack is exempt
        // because it frees its own slot.
        if (load > QUIVER_LOAD_PER_SLOT * player->quiver_pack_slots && player->pack_count >= usable &&
            !whole_pack_stack) {
            refuse("Your quiver needs more backpack space.");
            return;
        }
        slot = tidy_quiver(count, o);
        // Slot 0 belongs to the pack, so it can stand for "no place found".
        if (slot == 0) {
            refuse("Your quiver is full.");
            return;
        }
        player->pending_notice |= pending_notice.combine;
    }

    // Copied before the source is reduced, since o may then be empty or name another object. The
    // floor position, pile link and holder are cleared because the copy now belongs to the player.
    object_entry worn = *o;
    worn.quantity = static_cast<uint8_t>(count);
    worn.grid_y = 0;
    worn.grid_x = 0;
    worn.next_in_pile = 0;
    worn.holder = 0;
    take_from_source(item, count);

    if (replace_both) {
        // The second weapon first: taking the main one off first would move
        // the second into the main hand.
        remove_equipment_item(inventory_slot.arm, 255);
        // 255 is the largest count a quantity byte can hold, so it stands for the whole stack.
        remove_equipment_item(inventory_slot.weapon, 255);
    } else if (live(inventory[slot])) {
        if (quiver) {
            object_entry& old = inventory[slot];
            // An occupied quiver slot is merged instead of emptied: 30 arrows there and 12 new
            // ones become 42. The inscription already in the quiver wins over that of the
            // newcomers.
            worn.quantity = static_cast<uint8_t>(std::min(worn.quantity + old.quantity, 255));
            if (old.inscription) worn.inscription = old.inscription;
            clear_object_entry(&old);
            // The placement below raises the count again, so the merged stack is counted once.
            if (player->worn_count > 0) player->worn_count--;
        } else {
            remove_equipment_item(slot, 255);
            // The reorder moves a second weapon into an emptied main hand;
            // it stays in its own slot while the new weapon takes the main one.
            if (slot == inventory_slot.weapon && live(inventory[slot]) && !live(inventory[inventory_slot.arm])) {
                inventory[inventory_slot.arm] = inventory[slot];
                clear_object_entry(&inventory[slot]);
            }
        }
    }

    object_entry& placed = inventory[slot];
    placed = worn;
    player->worn_count++;
    // A light burns from the moment it is worn. examine_object masks this bit so that it does not
    // pass for a special quality.
    if (placed.tval == tval.light) placed.flags3 |= object_flags3.LIT;
    // Needed after the placement, because the object was out of the inventory while it was being
    // moved.
    recompute_carried_weight();
    if (quiver) recount_quiver_slots();

    play_sound(msg_wield);
    const char* form = "You are wearing";
    if (slot == inventory_slot.weapon) {
        form = "You are wielding";
    } else if (slot == inventory_slot.arm) {
        form = placed.tval == tval.shield ? "You are wearing" : "Your secondary weapon is";
    } else if (slot == inventory_slot.bow) {
        form = "You are shooting with";
    } else if (slot == inventory_slot.light) {
        form = "Your light source is";
    } else if (quiver) {
        form = "You have readied";
    }
    char name[NAME_SIZE];
    name_of(name, placed, 1, 3);
    message_printf("%s %s (%c).", form, name, slot_label(slot));

    // Asked only now because a set counts as complete by what is worn, and the new piece has just
    // reached its slot. Set number 0 means that the artifact belongs to none.
    if (const artifact_record* a = object_artifact_of(placed); a && a->item_set && set_fully_worn(a->item_set)) {
        grant_set_bonuses(a->item_set);
    }

    if (known_cursed(placed)) {
        play_sound(msg_cursed);
        if (is_one_ring(placed)) {
            message_format_typed(msg_type_210, 200, "%s", "The ring fuses to your finger!  You feel a terrible power...");
            // Weights are in tenths of a pound, so the ring now weighs 10 pounds and the burden
            // has to be worked out again.
            placed.weight = 100;
            recompute_carried_weight();
        } else if (!had_hidden_curse) {
            if (full_flags3(placed) & (object_flags3.HEAVY_CURSE | object_flags3.PERMA_CURSE)) {
                message_format_typed(msg_type_212, 200, "%s", "OH NO!  It feels deathly cold!");
            } else {
                message_format_typed(msg_type_211, 50, "%s", "It feels deathly cold!");
            }
        }
        mark_cursed_resisting(&placed);
    } else if (!(placed.knowledge & object_knowledge.handled)) {
        // First wearing gives a feel for an object without a known curse. The handled bit is set
        // only after this test, so later wearings skip it.
        pseudo_identify_object(&placed, slot, 0, 0);
    }

    placed.knowledge |= object_knowledge.handled;
    player->pending_update |= pending_update.bonuses | pending_update.light_radius | pending_update.mana;
    player->pending_window |= pending_window.inventory | pending_window.equipment | pending_window.character |
                              pending_window.equipment_attributes;
    player->pending_redraw |= pending_redraw.gear_symbols;
}

void take_off_command()
{
    // With a changed shape only the restricted slots can be emptied. Without one, the equipment
    // prompt needs no filter.
    if (player->shape) item_filter_hook = restricted_slot_tester;
    int slot = 0;
    if (!prompt_for_item(&slot, "Take off which item?", "You are not wearing anything to take off.", ITEM_FROM_EQUIP))
        return;
    if (slot <= inventory_slot.overflow || slot >= INVENTORY_SIZE) return;
    object_entry& o = inventory[slot];
    // A known curse refuses before the energy is set, so trying costs no time but does record the
    // feeling.
    if (known_cursed(o)) {
        message_show(is_one_ring(o) ? "The One Ring resists all attempts to remove it!" : "Hmmm, it seems to be cursed.");
        mark_cursed_resisting(&o);
        return;
    }
    if (slot == inventory_slot.pouch) {
        message_show("You cannot remove your pouch.");
        return;
    }
    player->command_energy = 50;
    remove_equipment_item(slot, 255);
}

void drop_command()
{
    // In a changed shape worn gear is not offered, so dropping cannot be used to get around the
    // limits on taking off.
    const int mode = player->shape ? ITEM_FROM_PACK : ITEM_FROM_PACK | ITEM_FROM_EQUIP;
    int slot = 0;
    if (!prompt_for_item(&slot, "Drop which item?", "You have nothing to drop.", mode)) return;
    // A negative slot would be a floor object, which has nothing to drop, and would index outside
    // the inventory.
    if (slot < 0 || slot >= INVENTORY_SIZE || !live(inventory[slot])) return;
    object_entry& o = inventory[slot];
    const int amount = prompt_for_quantity(nullptr, 0, o.quantity);
    if (amount <= 0) return;
    // A curse holds only what is worn or in the quiver. A cursed object in the pack can be dropped
    // freely.
    if (slot >= inventory_slot.weapon && known_cursed(o)) {
        message_show("Hmmm, it seems to be cursed.");
        mark_cursed_resisting(&o);
        return;
    }
    if (slot == inventory_slot.pouch) {
        message_show("You cannot remove your pouch.");
        return;
    }
    player->command_energy = 50;
    drop_from_pack(slot, amount);
}

void destroy_command()
{
    int slot = 0;
    if (!prompt_for_item(&slot, "Destroy which item?", "You have nothing to destroy.", ITEM_FROM_PACK | ITEM_FROM_FLOOR)) {
        // Clearing the repeats ends the chain of floor prompts that the last lines of this command
        // set up.
        player->command_repeats = 0;
        return;
    }
    object_entry* o = object_at_slot(slot);
    if (!o || !live(*o)) return;
    const int amount = prompt_for_quantity(nullptr, 0, o->quantity);
    player->command_repeats = 0;
    if (amount < 1) return;

    // A stand-alone copy of the doomed part, used for its name in the question and messages. The
    // real stack is untouched until the player agrees.
    object_entry part = *o;
    {
        object_entry source = *o;
        if (o->tval == tval.staff) {
            // Staffs share charges by count, rounded down: destroying 2 of 3 staffs with 10
            // charges names a part with 6.
            part.pval1 = static_cast<int16_t>(o->quantity ? o->pval1 * amount / o->quantity : 0);
        } else {
            share_device_charges(&source, &part, amount);
        }
    }
    part.quantity = static_cast<uint8_t>(amount);
    char name[NAME_SIZE];
    name_of(name, part, 1, 3);
    if (option_on(option_id::verify_destroy)) {
        char question[MESSAGE_BUFFER_SIZE];
        format_bounded(question, sizeof question, "Really destroy %s?", name);
        if (!prompt_yes_no(question)) return;
    }

    // Charged after the confirmation, so declining is free, while trying to destroy an artifact
    // costs the turn.
    player->command_energy = 100;

    if (o->artifact_idx) {
        message_printf("You cannot destroy %s.", name);
        if (!object_is_known(*o)) {
            // The failed attempt tells something about an unidentified artifact. If it was not
            // sensed yet it is marked indestructible; otherwise one without a light curse and with
            // a positive price becomes special, and the rest terrible.
            if (!(o->knowledge & object_knowledge.sensed) || o->feeling == object_feeling.unknown) {
                o->feeling = object_feeling.indestructible;
            } else if (!(o->flags3 & object_flags3.LIGHT_CURSE) && object_true_price(*o) > 0) {
                o->feeling = object_feeling.special;
            } else {
                o->feeling = object_feeling.terrible;
            }
        }
        player->pending_notice |= pending_notice.combine;
        request_item_windows();
        return;
    }

    message_format_typed(msg_destroy, 0, "You destroy %s.", name);
    // Done while the stack still has its old count. After use_up_from_source the object may be
    // gone.
    if (o->tval == tval.wand) trim_wand_charges(o, amount);

    const bool priest_on_dark = player->realm == 2 && o->tval == tval.dark_book;
    const bool necro_on_holy = player->realm == 4 && o->tval == tval.prayer_book;
    if ((priest_on_dark || necro_on_holy) && !(o->knowledge & object_knowledge.price_fixed)) {
        message_show(priest_on_dark ? "The Almighty smiles upon you." : "You feel a wicked, gleeful satisfaction.");
        object_entry one = *o;
        one.quantity = 1;
        // Each book is worth a twenty-fifth of its single price: two at 500 give 40 points. The
        // 64-bit product and the cap keep the result within int32_t.
        const int64_t gain = static_cast<int64_t>(amount) * object_true_price(one) / 25;
        award_experience(static_cast<int32_t>(std::min<int64_t>(gain, 99999999)), -1);
    }

    use_up_from_source(slot, amount);
    // While noticed objects remain on this grid the command is queued again, so a floor pile can
    // be cleared in one go. Cancelling the item prompt or giving no amount ends it.
    if (slot < 0 && scan_floor_items(nullptr, nullptr, player->pos_y, player->pos_x, FLOOR_SCAN_NOTICED)) {
        player->current_command = 'k';
        player->command_repeats = 2;
    }
}

// Shows one object's details on a saved screen until a key is pressed. It works on a copy, either
// of the given object or of one the player picks, so nothing done here reaches the real item. With
// full set, it is treated as known beyond what the player has learned.
void examine_object(const object_entry* given, bool full)
{
    object_entry o{};
    if (given) {
        o = *given;
    } else {
        int slot = 0;
        if (!prompt_for_item(&slot, "Examine which item?", "You have nothing to examine.",
                             ITEM_FROM_EQUIP | ITEM_FROM_PACK | ITEM_FROM_FLOOR))
            return;
        const object_entry* chosen = object_at_slot(slot);
        if (!chosen || !live(*chosen)) return;
        o = *chosen;
    }
    if (o.tval == tval.pouch) {
        essence_pouch_menu(true);
        return;
    }
    // Makes the texts speak of a single item even when the stack holds more.
    o.quantity = 1;

    const object_kind* k = object_kind_of(o);
    const bool aware = k && (k->memory & object_memory.aware);
    bool known = object_is_known(o) || full;
    bool fully = (o.knowledge & object_knowledge.fully_known) || full;
    if (full && !(o.knowledge & object_knowledge.fully_known)) {
        const bool gear = tval_is_ammo(o.tval) || tval_is_weapon(o.tval) || tval_is_launcher(o.tval) ||
                          tval_is_armour(o.tval);
        // Even a full view does not claim complete knowledge of something other than gear whose
        // effect the player has never learned.
        if (!gear && !(k && (k->memory & object_memory.effect_known))) fully = false;
    }

    char title[NAME_SIZE] = "";
    if (known || aware) {
        // An object whose kind the player is not aware of, or a full view, takes its title from
        // the kind name formatter. If it is neither known nor aware, the title stays empty.
        if ((known && !aware) || full) {
            format_object_kind_name(title, sizeof title, &o, 1, 3);
        } else {
            name_of(title, o, 1, 3);
        }
    }
    char description[2048] = "";
    if (known || aware) object_describe_text(description, sizeof description, &o);
    const char* category = tval_description(o.tval);

    push_screen(true);
    // A push inside another view (the death menu's) neither saves nor clears:
    // the text must not stand over what that view drew.
    if (screen_save_depth > 1) terminal_clear();
    center_columns(80);
    clear_row(0);
    clear_row(1);
    clear_row(2);
    char heading[NAME_SIZE + 32];
    format_bounded(heading, sizeof heading, "Item Information:  %s", title);
    char centred[NAME_SIZE + 32];
    center_in_buffer(centred, sizeof centred, heading, 80);
    put_text(centred, 1, 0);
    center_in_buffer(centred, sizeof centred, "---", 80);
    put_text(centred, 2, 0);
    set_cursor_position(3, 0);
    if (description[0]) {
        wrap_text_on_screen(COLOUR_LIGHT_BLUE, description);
        wrap_text_on_screen(COLOUR_LIGHT_BLUE, "\n");
    }
    if (!fully && k) {
        // Hints at extras by comparing with the kind. For the first two words only added bits
        // count, while the exclusive-or in the third also catches a bit the object lacks. A
        // difference of LIGHT_CURSE alone gives no hint.
        const uint32_t own1 = o.flags1 & ~k->flags1, own2 = o.flags2 & ~k->flags2;
        // A lit light is not a hidden quality.
        const uint32_t own3 = (o.flags3 ^ k->flags3) & ~object_flags3.LIT;
        if (own1 || own2 || (own3 && own3 != object_flags3.LIGHT_CURSE)) {
            char kind_name[NAME_SIZE];
            plain_kind_name(kind_name, sizeof kind_name, o.k_idx);
            char line[NAME_SIZE + 64];
            format_bounded(line, sizeof line, "  This %s may possess hidden qualities.\n", kind_name);
            wrap_text_on_screen(COLOUR_LIGHT_BLUE, line);
        }
    }
    const artifact_record* a = object_artifact_of(o);
    if (a && known && a->item_set && a->item_set < ITEM_SET_COUNT) {
        wrap_text_on_screen(1, "\n");
        wrap_text_on_screen(COLOUR_GREEN, "Set Item: ");
        // The set's own text waits for full knowledge. Before that a general sentence says only
        // that matching pieces exist.
        const char* set_text = fully ? item_set_table[a->item_set].description : nullptr;
        wrap_text_on_screen(1, set_text ? set_text : "It gains power when combined with matching items");
        wrap_text_on_screen(1, "\n");
    }
    wrap_text_on_screen(1, "\n");
    object_list_properties(&o, fully, known);
    if (!fully && category) {
        wrap_text_on_screen(1, "\n");
        wrap_text_on_screen(1, category);
        wrap_text_on_screen(1, "\n");
    }
    wrap_text_on_screen(1, "\n");

    bool visible = false;
    terminal_get_cursor_visible(&visible);
    // Hidden while waiting for the key, then put back to its earlier state, which may have been
    // hidden already.
    terminal_set_cursor_visible(false);
    read_key(0);
    terminal_set_cursor_visible(visible);
    pop_screen();
}

void examine_command() { examine_object(nullptr, false); }

void toggle_item_windows_command()
{
    toggle_inven_equip_windows();
    // The hook can be unset, in which case only the toggle happens.
    if (refresh_subwindows_hook) refresh_subwindows_hook();
}

void uninscribe_command()
{
    int slot = 0;
    if (!prompt_for_item(&slot, "Un-inscribe which item?", "You have nothing to un-inscribe.",
                         ITEM_FROM_EQUIP | ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return;
    object_entry* o = object_at_slot(slot);
    if (!o || !live(*o)) return;
    if (o->inscription == 0) {
        // An "uncursed" feeling counts as something to remove when there is no inscription. An
        // item with both loses the inscription first and the feeling on a second use.
        if (o->feeling != object_feeling.uncursed) {
            message_show("That item had no inscription to remove.");
            return;
        }
        o->feeling = object_feeling.none;
    }
    message_show("Inscription removed.");
    o->inscription = 0;
    // Stacks kept apart by their inscriptions may match now, so combining is requested.
    player->pending_notice |= pending_notice.combine;
    request_item_windows();
}

void inscribe_command()
{
    const uint8_t saved_help = player->help_context;
    player->help_context = 2;
    int slot = 0;
    const bool chosen = prompt_for_item(&slot, "Inscribe which item?", "You have nothing to inscribe.",
                                        ITEM_FROM_EQUIP | ITEM_FROM_PACK | ITEM_FROM_FLOOR);
    // Restored before the cancel test, so that both ways out leave the help context as it was.
    player->help_context = saved_help;
    if (!chosen) return;
    object_entry* o = object_at_slot(slot);
    if (!o || !live(*o)) return;
    char name[NAME_SIZE];
    name_of(name, *o, 1, 3);
    message_printf("Inscribing %s.", name);
    settle_message_line();

    char text[81];
    // The prompt starts from the current inscription, cut to 80 characters plus the terminator.
    copy_bounded(text, o->inscription ? quark_text(o->inscription) : "", sizeof text);
    if (!prompt_for_text("Inscription:", text, sizeof text)) return;
    if (text[0] == '\0') {
        // Empty text removes the inscription, with 0 standing for none. Cancelling the prompt
        // keeps the old one.
        o->inscription = 0;
    } else {
        const int16_t q = intern_quark(text);
        // Interning can fail, and storing its 0 would wipe the old inscription, so the object is
        // left alone.
        if (q == 0) {
            message_show("There is no room for another inscription.");
            return;
        }
        o->inscription = q;
    }
    player->pending_notice |= pending_notice.combine;
    request_item_windows();
}

void refill_command()
{
    object_entry& light = inventory[inventory_slot.light];
    if (!live(light) || light.tval != tval.light) {
        message_show("You are not wielding a light.");
        return;
    }
    // Only torches (sval 0) and lanterns (sval 1) take fuel, and not when they carry NO_FUEL.
    if ((full_flags3(light) & object_flags3.NO_FUEL) || light.sval > 1) {
        message_show("Your light cannot be refilled.");
        return;
    }
    const bool lantern = light.sval == 1;
    item_filter_hook = lantern ? fuel_tester : torch_tester;
    int slot = 0;
    if (!prompt_for_item(&slot, lantern ? "Refill with which source of oil?" : "Refuel with which torch?",
                         lantern ? "You have no sources of oil." : "You have no extra torches.",
                         ITEM_FROM_PACK | ITEM_FROM_FLOOR))
        return;
    object_entry* source = object_at_slot(slot);
    if (!source || !live(*source)) return;
    player->command_energy = 50;

    // Summed in 32 bits, since two 16-bit values can overflow the field, and capped before being
    // stored. A lantern at 14000 given 7500 makes 21500 and ends at 15000, the rest being lost.
    int32_t fuel = static_cast<int32_t>(light.pval1) + source->pval1;
    if (lantern) {
        message_show("You fuel your lamp.");
        if (fuel >= LANTERN_FULL) {
            fuel = LANTERN_FULL;
            message_show("Your lamp is full.");
        }
        light.pval1 = static_cast<int16_t>(fuel);
        if (source->tval == tval.light) {
            if (source->quantity > 1) {
                // One lantern of the stack gave its oil and leaves it empty.
                object_entry empty = *source;
                empty.quantity = 1;
                empty.pval1 = 0;
                // The floor position is read before the stack is reduced, because source may no
                // longer describe it afterwards.
                const int y = source->grid_y, x = source->grid_x;
                take_from_source(slot, 1);
                if (slot >= 0) {
                    // A negative result means the pack had no room for the separate empty lantern,
                    // so it lands at the player's feet. One from a floor stack goes back to where
                    // the stack lay.
                    if (put_into_pack(&empty) < 0) {
                        place_dropped_object(&empty, 0, player->pos_y, player->pos_x, drop_flags.prefer_landing);
                    }
                } else {
                    place_dropped_object(&empty, 0, y, x, drop_flags.prefer_landing);
                }
            } else {
                // A lone lantern needs no splitting. It stays in its place, drained.
                source->pval1 = 0;
            }
        } else {
            use_up_from_source(slot, 1);
        }
    } else {
        message_show("You combine the torches.");
        if (fuel < TORCH_FULL) {
            message_show("Your torch glows more brightly.");
        } else {
            // Torches at 3000 and 2500 make 5500, which is cut to 5000. The second torch is used
            // up either way.
            fuel = TORCH_FULL;
            message_show("Your torch is fully fueled.");
        }
        light.pval1 = static_cast<int16_t>(fuel);
        use_up_from_source(slot, 1);
    }
    // The new fuel level can change how far the light reaches, so the radius is worked out again.
    player->pending_update |= pending_update.light_radius;
    request_item_windows();
}
