/*
 * Runs the special abilities a character can call on: a fixed table gives each its menu key,
 * skill, minimum level and timeout, and one slot number ties that table to the switches below and
 * to the player's talent state. talent_effect answers status, information, description and use
 * requests for a slot. The menu reads availability first, lets the player browse, mark or pick,
 * and uses the pick only after its screen is closed. A completed use starts the timeout and spends
 * the turn; a cancelled or fruitless one does neither.
 */
#include "player/talents.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "objects/chests.h"
#include "core/format.h"
#include "ui/help_viewer.h"
#include "magic/detection.h"
#include "magic/displacement.h"
#include "magic/feature_projections.h"
#include "magic/identifying.h"
#include "magic/player_effects.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/monster_data.h"
#include "state/object_data.h"
#include "state/options.h"
#include "magic/launchers.h"
#include "magic/recharging.h"
#include "state/monster_list.h"
#include "monsters/monster_names.h"
#include "objects/alchemy.h"
#include "objects/essences.h"
#include "objects/forging.h"
#include "objects/poisoning.h"
#include "objects/item_prompt.h"
#include "state/object_record.h"
#include "player/experience.h"
#include "player/forecast.h"
#include "player/healing.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"
#include "state/grids.h"
#include "world/targets.h"

// Sneaking is reached through a pointer that starts at toggle_sneaking and can be redirected;
// use_talent tests it for null before the call.
void (*toggle_sneaking_hook)() = toggle_sneaking;

namespace {

constexpr uint8_t NO = TALENT_NO_SKILL;
constexpr talent_record empty{nullptr, '?', NO, 0, 0};

// The index is the talent's number: status_of, use_talent, description and information switch on
// it and player->talents is indexed by it, so moving an entry means changing all of them. Within
// an entry come name, menu key, skill, minimum skill and timeout: Berserk fury needs 80 in
// wrestling and sets a timeout of 140. Keys must differ from each other and from space, '!', '*'
// and '?', which talents_command takes first.
constexpr std::array<talent_record, TALENT_TABLE_SIZE> build_table() {
    std::array<talent_record, TALENT_TABLE_SIZE> t{};
    // Value-initialising alone would leave 0 as the skill number; filling with empty gives unused
    // slots the no-skill marker as well as the null name that makes them undefined.
    t.fill(empty);
    t[0] = {"Turn skin to stone", 'a', SKILL_WRESTLING, 65, 140};
    t[1] = {"Berserk fury", 'b', SKILL_WRESTLING, 80, 140};
    t[2] = {"Resist damage", 'c', SKILL_KARATE, 90, 140};
    t[3] = {"Learn about monster", 'd', NO, 0, 0};
    t[8] = {"Detect magic", 'e', SKILL_WIZARDRY, 40, 40};
    t[9] = {"Phase warp", 'f', SKILL_WIZARDRY, 70, 10};
    t[10] = {"Tap magical energy", 'g', SKILL_WIZARDRY, 75, 10};
    t[12] = {"Sense evil", 'h', SKILL_HOLY_ALLIANCE, 30, 50};
    t[13] = {"Restore stats", 'i', SKILL_HOLY_ALLIANCE, 75, 400};
    t[16] = {"Sense animals", 'j', SKILL_NATURE_LORE, 25, 40};
    t[17] = {"Mend self", 'k', SKILL_NATURE_LORE, 50, 0};
    t[20] = {"Sense undead", 'l', SKILL_BLOOD_DOMINION, 25, 40};
    t[21] = {"Restore experience", 'm', SKILL_BLOOD_DOMINION, 85, 400};
    t[24] = {"Sense charges", 'n', SKILL_MAGICAL_DEVICE, 70, 0};
    t[26] = {"Detect & nab objects", 'o', SKILL_BURGLARY, 40, 0};
    t[27] = {"Poison ammo", 'p', SKILL_BURGLARY, 55, 0};
    t[28] = {"Hit and run", 'q', SKILL_BURGLARY, 70, 10};
    t[30] = {"Predict weather", 'r', SKILL_PERCEPTION, 0, 300};
    t[31] = {"Sneaking", 's', SKILL_STEALTH, 10, 0};
    t[32] = {"Sense area", 't', SKILL_PERCEPTION, 55, 70};
    t[33] = {"Superstealth", 'u', SKILL_STEALTH, 75, 200};
    t[38] = {"Recharging", 'v', SKILL_MAGICAL_INFUSION, 30, 0};
    t[39] = {"Weapon forging", 'w', SKILL_WEAPONSMITHING, 15, 0};
    t[40] = {"Armor forging", 'x', SKILL_ARMOR_FORGING, 15, 0};
    t[41] = {"Bowmaking/Fletchery", 'y', SKILL_BOWMAKING, 15, 0};
    t[42] = {"Alchemy", 'z', SKILL_ALCHEMY, 10, 0};
    t[43] = {"Save/stop saving", '$', SKILL_ALCHEMY, 10, 0};
    t[48] = {"Dragon-breathing", '[', NO, 0, 2};
    return t;
}

constexpr int count_defined(const std::array<talent_record, TALENT_TABLE_SIZE>& t) {
    int n = 0;
    for (const talent_record& r : t) n += r.name != nullptr;
    return n;
}

}  // namespace

// build_table is evaluated at compile time, so the table is ready before any run-time
// initialisation could read it.
const std::array<talent_record, TALENT_TABLE_SIZE> talent_table = build_table();
// Catches an entry lost by accident, such as two assignments to one slot; change the 28 together
// with the table.
static_assert(count_defined(build_table()) == 28);
// talent_effect checks a number against TALENT_TABLE_SIZE and then indexes player->talents with
// it, so the two sizes may not drift apart.
static_assert(TALENT_TABLE_SIZE == TALENT_SLOT_COUNT);

namespace {

constexpr const char* UNDEFINED = "This talent has not yet been defined.";

// The block shared by many talents. It counts berserk too, so talents that stay open to a berserk
// character test the counters one by one instead.
bool confused() { return player->counter_confused || player->counter_hallucinating || player->counter_berserk; }
bool confused_plus() { return confused() || player->counter_necro_rage; }

bool in_range(int talent) { return talent >= 0 && talent < TALENT_TABLE_SIZE; }
// 48 is the highest slot in use; a talent placed above it stays undefined until this bound is
// raised too.
bool defined(int talent) { return in_range(talent) && talent <= 48 && talent_table[talent].name != nullptr; }

// Shared by information and description: each formatted text overwrites the last, so a result must
// be printed or copied before another is asked for.
char text_buffer[1024];

const char* formatted(const char* fmt, int a, int b) {
    format_bounded(text_buffer, sizeof text_buffer, fmt, a, b);
    return text_buffer;
}

const char* formatted(const char* fmt, int a) {
    format_bounded(text_buffer, sizeof text_buffer, fmt, a);
    return text_buffer;
}

// Puts the skill on a 0 to 100 scale, the one the table's minimum levels are compared with.
int talent_skill_value(int talent) {
    const talent_record& r = talent_table[talent];
    return r.skill == NO ? 0 : skill_blend(r.skill, 0, 100);
}

// Healing starts above 85 and grows by three for every two levels, with halves dropped: 86 gives 3
// / 2 = 1 and 100 gives 45 / 2 = 22. At 85 or below the talent cures ailments but heals nothing.
int mend_amount(int s) { return s > 85 ? (3 * s - 255) / 2 : 0; }

// Nature Lore sets the base and each dungeon level takes off one point, counted up to level 100.
// The cap comes after the subtraction, so high skill offsets depth: a blend of 150 at level 30
// gives 120, capped to 100.
int weather_accuracy() {
    const int depth = std::min<int>(std::max<int>(player->dungeon_level, 0), 100);
    return std::min(100, skill_blend(SKILL_NATURE_LORE, 40, 200) - depth);
}

// The phrase about the town is dropped in ironman mode, matching talent_preconditions, which lets
// such characters create items anywhere. Texts that need this phrase or a command key are built in
// text_buffer; the others are literals.
const char* description(int talent) {
    static const char* const town = "Only works in town.  ";
    const char* where = player->character_mode == CHARACTER_MODE_IRONMAN ? "" : town;
    switch (talent) {
    case 0: return "Turn your skin to stone.";
    case 1: return "Drive yourself into a berserk rage.";
    case 2: return "Resist raw damage.";
    case 3:
        return "Reveal a targeted monster's race, approximate HPs, and basic resistances.  Be warned:  the "
               "information given is not always complete...";
    case 8: return "Detect nearby magical items.";
    case 9: return "Semi-controlled teleportation.";
    case 10:
        return "Turn rod, wand, or staff energy into mana.  The higher-level the item, and the more charges it has, "
               "the more magical energy it provides.  Rods have little usable energy, and staffs quite a bit.";
    case 12: return "Detect all nearby evil monsters, even invisible ones.";
    case 13: return "Restore all stats.";
    case 16: return "Detect all nearby natural creatures.  With high enough skill, the range increases.";
    case 17:
        return "Mend wounds, cure stunning, heal blindness, reduce poison and disease.  Serious ailments will "
               "require more than one use of this talent.  If you are very skilled, you can also heal yourself "
               "rapidly.";
    case 20:
        return "Detect all nearby undead monsters, visible or invisible.  With high enough skill, the range "
               "increases.";
    case 21: return "Restore experience level.";
    case 24: return "Determine the charges on a wand or staff.";
    case 26:
        return "Detect objects and gold (either in the current room or in line of sight), or Nab an object (must "
               "be in line of sight and not too heavy).";
    case 27:
        return "Poison some ammo.  Mushroom of Poison or (especially) of Envenomation are the best poisoners, but "
               "some other kinds of mushrooms and Potions of Poison also work.  Missiles must be ordinary -- no "
               "slays or brands.";
    case 28: return "The next time you hit or steal from a monster, you will execute a phase door.";
    case 30:
        return "Predict the weather.  Becomes more reliable as Nature Lore skill improves, and less reliable the "
               "deeper you descend.";
    case 31:
        format_bounded(text_buffer, sizeof text_buffer,
                       "Sneak up on monsters (or stop sneaking).  Sneaking slows you down, but makes you a lot more "
                       "stealthy and allows you to get in deadly sneak attacks.  You may also use the '%c' command "
                       "to activate this talent.",
                       option_on(option_id::rogue_like_commands) ? '#' : 'S');
        return text_buffer;
    case 32: return "Map the local area.  Extended range with a skill of 75.";
    case 33: return "Become partially invisible.";
    case 38:
        return "Recharge magical devices using essences.  Becomes much safer and more powerful with further "
               "increases in Infusion.";
    case 39:
        format_bounded(text_buffer, sizeof text_buffer,
                       "Create hand weapons.  %sYou need components (hunks of metal) and knowledge of the kind of "
                       "weapon being created.  Essences are very handy if you want to add specific magical powers.  "
                       "Increasing the weaponsmithing skill allows you to forge better items, and increasing the "
                       "infusion skill allows you to add more powers using essences.",
                       where);
        return text_buffer;
    case 40:
        format_bounded(text_buffer, sizeof text_buffer,
                       "Create armor.  %sYou need components (hunks of metal) and knowledge of the kind of armor "
                       "being created.  Essences are very handy if you want to add specific magical powers.  "
                       "Increasing the armor forging skill allows you to forge better items, and increasing the "
                       "infusion skill allows you to add more powers using essences.",
                       where);
        return text_buffer;
    case 41:
        format_bounded(text_buffer, sizeof text_buffer,
                       "Create missile weapons and ammunition.  %sYou need components (hunks of metal) and knowledge "
                       "of the kind of item being created.  Essences are very handy if you want to add specific "
                       "magical powers.  Increasing the bowmaking skill allows you to forge better items in greater "
                       "quantity.  Increasing the infusion skill lets you add more powers using essences, to larger "
                       "numbers of objects.",
                       where);
        return text_buffer;
    case 42:
        return "Create potions, scrolls, and (with higher skill) rings and amulets.  Works in town or in the "
               "dungeon.  You need empty bottles or parchments, knowledge of the item being created (for scrolls "
               "and potions), and essences.";
    case 43:
        return "Save or stop saving empty bottles and blank parchments.  Useful when your inventory space runs "
               "low, or you need to start accumulating more supplies.";
    case 48:
        return "When in dragonform, you can use essences to fuel powerful breaths.  You get bonuses to damage for "
               "the basic elements and poison, and penalties for less resistible breaths.";
    default: return UNDEFINED;
    }
}

// These ranges repeat the formulas in use_talent and dragon_breath, so a change there must be made
// here too. With a margin o of 20, slot 0 shows "dur 15-25", and use_talent adds 10 + 5 +
// random_below(11), a roll of 0 to 10.
const char* information(int talent, int s, int o) {
    switch (talent) {
    case 0: return formatted("dur %d-%d", o / 2 + 5, o / 2 + 15);
    case 1: return formatted("dur %d-%d", o + 60, o + 70);
    case 2: return formatted("dur %d-%d", o + 5, o + 10);
    case 9: return formatted("rng %d var %d", o / 5 + 9, 9 - o / 5);
    case 17: return mend_amount(s) > 0 ? formatted("heal %d, cure", mend_amount(s)) : "";
    case 27: return formatted("poison %d-%d", skill_blend(SKILL_BURGLARY, 0, 4), skill_blend(SKILL_BURGLARY, 0, 12));
    case 30: return formatted("accuracy: %d%%", weather_accuracy());
    case 33:
        return player->counter_invisible ? formatted("dur %d-%d", 1, 25) : formatted("dur %d-%d", 30, 50);
    // The essence is chosen only on use, so its percentage is left out here: power 30 shows 35 to
    // 85.
    case 48: return formatted("dam %d-%d", 3 * player->power - 55, 3 * player->power - 5);
    default: return "";
    }
}

bool in_town() { return player->dungeon_level == 0; }

// "N": not open to this character; "B": blocked now.
char status_of(int talent) {
    // Skill and timeout are judged by talent_effect; this covers oath, realm, shape and passing
    // conditions. Lasting bars are tested before passing ones, because 'N' hides a talent from the
    // list while 'B' keeps it there as unavailable.
    const int realm = player->realm;
    switch (talent) {
    case 0: case 1: case 2: case 3:
        // The iron oath opens these four. Being berserk does not block them, so Berserk fury can
        // lengthen a rage that is still running once its timeout is over.
        if (!(player->oath & oath_flags.iron)) return 'N';
        return (player->counter_confused || player->counter_hallucinating) ? 'B' : 'Y';
    case 8: case 9: case 10:
        if (realm == 1) return 'N';
        return confused() ? 'B' : 'Y';
    case 12: case 13:
        if (realm == 2) return 'N';
        return confused() ? 'B' : 'Y';
    case 16: case 17:
        if (realm == 3) return 'N';
        return confused() ? 'B' : 'Y';
    case 20:
        if (realm == 4) return 'N';
        return confused() ? 'B' : 'Y';
    case 21: case 24: return confused() ? 'B' : 'Y';
    case 26: case 27: case 28: return (confused() || player->counter_blind) ? 'B' : 'Y';
    case 30:
        if (realm != 3) return 'N';
        return confused() ? 'B' : 'Y';
    case 31:
        // This blocks stopping as well as starting, since one talent does both. counter_necro_rage
        // counts here but not for Superstealth below.
        return (player->counter_confused || player->counter_hallucinating || player->aggravates ||
                player->counter_berserk || player->counter_necro_rage)
                   ? 'B'
                   : 'Y';
    case 32: return confused_plus() ? 'B' : 'Y';
    case 33:
        return (player->counter_confused || player->counter_hallucinating || player->aggravates ||
                player->counter_berserk)
                   ? 'B'
                   : 'Y';
    case 38:
        // A second requirement beside the 30 in Magical Infusion held in the table: below 30 in
        // Magical Device the talent stays hidden.
        if (skill_blend(SKILL_MAGICAL_DEVICE, 0, 100) < 30) return 'N';
        return confused() ? 'B' : 'Y';
    // The silent form of the tests craft repeats aloud. Failing gives 'B', so outside the town
    // these talents stay in the list as blocked and do not vanish.
    case 39: case 40: case 41: return talent_preconditions(false, true) ? 'Y' : 'B';
    case 42: return talent_preconditions(false, false) ? 'Y' : 'B';
    case 43: return 'Y';
    case 48:
        // The table gives this talent no skill, so power and shape decide here whether it is open.
        // Confusion and hallucination do not block it; only the two rages do.
        if (player->power < 30 || player->shape != SHAPE_DRAGON) return 'N';
        return (player->counter_berserk || player->counter_necro_rage) ? 'B' : 'Y';
    default: return 'N';
    }
}

// done starts the timeout and takes the turn. no_time leaves both alone, yet talent_effect still
// answers "Y"; cancelled leaves both alone and makes it return a null pointer.
enum class use_result { done, failed_keep_time, no_time, cancelled };

// Kinds not listed get the narrowest arc, 45, so a new projection needs a case only if it should
// spread wider.
int arc_width(int kind) {
    switch (kind) {
    case 12: return 90;  // poison
    case 27: return 75;  // sound
    case 31: return 60;  // force
    default: return 45;
    }
}

use_result dragon_breath() {
    int percent = 100;
    int essence = -1;
    // The call fills in the damage percentage and the essence to use up. A negative kind or an
    // index outside the essence slots ends the talent before anything is spent.
    const int kind = essence_projection(&percent, &essence);
    if (kind < 0 || essence < 0 || essence >= ESSENCE_SLOT_COUNT) return use_result::cancelled;
    int direction = 0;
    if (!prompt_aim_direction(&direction)) return use_result::cancelled;
    // Spent only after the aim is confirmed, so backing out of either choice costs nothing; the
    // test keeps the count from going below zero.
    if (player->essences[essence] > 0) player->essences[essence]--;
    char name[32];
    copy_bounded(name, essence_names[essence] ? essence_names[essence] : "", sizeof name);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (char* c = name; *c; c++) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    message_printf("You breathe %s.", static_cast<const char*>(name));
    const int p = player->power;
    // The percentage is applied last, in whole numbers: at power 30 a roll of 20 gives 35 + 20 =
    // 55, and a percent of 150 would make that 82.
    const int damage = (3 * p - 55 + random_below(51)) * percent / 100;
    player_arc(kind, direction, damage, p / 10 + 3, arc_width(kind));
    return use_result::done;
}

use_result craft(int talent) {
    // Only alchemy, slot 42, passes false for crafting and so escapes the town rule.
    if (!talent_preconditions(true, talent != 42)) return use_result::done;
    player->help_context = 167;
    bool ok = false;
    switch (talent) {
    case 39: ok = forge_weapon_command(); break;
    case 40: ok = forge_armour_command(); break;
    case 41: ok = forge_missile_command(); break;
    default: ok = alchemy_command(); break;
    }
    // A command that returns false costs neither a turn nor a timeout.
    return ok ? use_result::done : use_result::no_time;
}

use_result nab_or_detect() {
    // Keys other than these two bring the prompt back; refusing it or the aim cancels the talent,
    // so no turn passes.
    for (;;) {
        // A prompt, not a message: what the choice does is told on the same row.
        char k = 0;
        if (!prompt_for_key("Detect objects in current room, or Nab an object? (d, n):", &k))
            return use_result::cancelled;
        if (k == 'd' || k == 'D') {
            sense_objects_in_room(player->pos_y, player->pos_x);
            return use_result::done;
        }
        if (k == 'n' || k == 'N') {
            int direction = 0;
            if (!prompt_aim_direction(&direction)) return use_result::cancelled;
            nab_objects_bolt(direction, skill_blend(SKILL_BURGLARY, 0, 300));
            return use_result::done;
        }
    }
}

// s is the skill from 0 to 100 and o the margin above the talent's minimum, so o is 0 when a
// talent is first reached. Timed effects pass the current counter plus a new duration, so using
// one again lengthens the state and does not restart it.
use_result use_talent(int talent, int s, int o) {
    switch (talent) {
    case 0:
        change_steelskin(player->counter_steelskin + o / 2 + 5 + random_below(11), "Your skin turns to stone!");
        return use_result::done;
    case 1: change_berserk(player->counter_berserk + o + 60 + random_below(11)); return use_result::done;
    case 2: change_damage_resistance(player->counter_res_damage + o + 5 + random_below(6)); return use_result::done;
    case 3: {
        message_show("Target a monster to probe.");
        int direction = 0;
        if (!prompt_aim_direction(&direction)) return use_result::cancelled;
        // 5 is the answer that stands for the current target. A plain direction is refused, since
        // talent_probe_monster works from player->target_monster.
        if (direction != 5) {
            message_show("You must actually target a monster.");
            return use_result::no_time;
        }
        talent_probe_monster();
        return use_result::done;
    }
    case 8: sense_magic_objects(false); return use_result::done;
    case 9:
        // Skill widens the range and narrows the variation: at the minimum of 70 the two values
        // are 9 and 9, and at 100, where o is 30, they are 15 and 3.
        if (!teleport_to_target(o / 5 + 9, 9 - o / 5, false)) return use_result::no_time;
        return use_result::done;
    case 10: return drain_charges_to_mana() ? use_result::done : use_result::no_time;
    case 12: sense_evil(false, true); return use_result::done;
    case 13:
        restore_all_stats();
        return use_result::done;
    // The minimum is 25, so o > 44 starts at skill 70; Sense undead uses the same figures.
    case 16: sense_animals(o > 44, true); return use_result::done;
    case 17:
        heal_player(mend_amount(s));
        // Ailments are lowered by a share of the skill, not cleared: at skill 80 a cut loses 20
        // and a stun 10, while disease drops by 5 at any skill.
        change_cuts(player->counter_cut - s / 4);
        change_stun(player->counter_stun - s / 8);
        change_blindness(player->counter_blind - s / 8);
        change_poison(player->counter_poisoned - s / 4);
        change_disease(player->counter_diseased - 5);
        return use_result::done;
    case 20: sense_undead(o > 44, true); return use_result::done;
    case 21: restore_drained_skills(); return use_result::done;
    case 24: {
        // The filter narrows the choice in identify_item to what item_tester_drainable accepts.
        // The old filter is put back whether or not an item was identified, or it would go on
        // affecting later item choices.
        bool (*saved)(const object_entry&) = item_filter_hook;
        item_filter_hook = item_tester_drainable;
        const bool done = identify_item();
        item_filter_hook = saved;
        return done ? use_result::done : use_result::cancelled;
    }
    case 26: return nab_or_detect();
    case 27: return poison_missiles_command(skill_blend(SKILL_BURGLARY, 0, 12)) ? use_result::done : use_result::no_time;
    case 28:
        message_show("You prepare to hit and run.");
        // Only a flag is set here, and the other bits in melee_specials are kept.
        player->melee_specials |= 0x4;
        return use_result::done;
    case 30: predict_weather(weather_accuracy()); return use_result::done;
    case 31:
        if (toggle_sneaking_hook) toggle_sneaking_hook();
        return use_result::done;
    // The minimum is 55, so o > 19 turns on the extended range at skill 75, the figure the
    // description gives.
    case 32: map_local_area(player->pos_y, player->pos_x, o > 19); return use_result::done;
    case 33: {
        // A character already invisible gains 1 to 25 more, not 30 to 50, so repeated use extends
        // the state more slowly. The + 1 in the roll makes the upper end reachable.
        const int low = player->counter_invisible ? 1 : 30, high = player->counter_invisible ? 25 : 50;
        change_invisibility(player->counter_invisible + low + random_below(high - low + 1),
                            skill_blend(SKILL_STEALTH, 20, 40));
        return use_result::done;
    }
    case 38:
        return recharge_item(skill_blend(SKILL_MAGICAL_INFUSION, 80, 230), true) ? use_result::done
                                                                                 : use_result::no_time;
    case 39: case 40: case 41: case 42: return craft(talent);
    case 43:
        // container_saving is 1 while saving is off, the reverse of what its name suggests, so the
        // test reads backwards. Switching takes no turn.
        if (player->container_saving == 1) {
            message_show("You are now saving parchments and bottles.");
            player->container_saving = 0;
        } else {
            message_show("You are no longer saving parchments and bottles.");
            player->container_saving = 1;
        }
        return use_result::no_time;
    case 48: return dragon_breath();
    default: message_show(UNDEFINED); return use_result::done;
    }
}

}  // namespace

// What comes back depends on mode: a status letter, a text or a null pointer. TALENT_USE gives ""
// for a timed-out talent, "N" for an undefined one or too little skill, null when the player
// cancelled and "Y" otherwise, even if no turn was taken. It does not consult status_of, so a
// caller should check talent_availability first, as talents_command does.
const char* talent_effect(int talent, int mode)
{
    if (!in_range(talent)) return "N";
    if (!defined(talent)) {
        if (mode == TALENT_INFO) return "???";
        if (mode == TALENT_DESCRIBE) return UNDEFINED;
        if (mode == TALENT_USE) message_show(UNDEFINED);
        return "N";
    }
    const talent_record& r = talent_table[talent];
    talent_state& st = player->talents[talent];
    const bool timed_out = st.timeout > 0;
    const int s = talent_skill_value(talent);
    // Negative while the skill falls short of the minimum; a talent without a skill gets 0 and so
    // passes the test below.
    const int o = r.skill == NO ? 0 : s - r.min_skill;
    // Information and descriptions skip this test and the next, so a talent that cannot be used
    // now can still be read about.
    if (mode == TALENT_USE && timed_out) return "";
    if ((mode == TALENT_USE || mode == TALENT_STATUS) && o < 0) return "N";
    if (mode == TALENT_INFO) return information(talent, s, o);
    if (mode == TALENT_DESCRIBE) return description(talent);
    if (mode == TALENT_STATUS) {
        const char status = status_of(talent);
        // Tested before the timeout, so a talent closed by realm or shape stays hidden even while
        // its timeout runs.
        if (status == 'N') return "N";
        if (status == 'B' || timed_out) return "B";
        return "Y";
    }
    if (mode != TALENT_USE) return "N";
    const use_result u = use_talent(talent, s, o);
    if (u == use_result::cancelled) return nullptr;
    if (u == use_result::done) {
        // A table timeout of 0 leaves the talent ready again at once, with the turn as its only
        // cost here.
        st.timeout = r.timeout;
        player->command_energy = 100;
    }
    return "Y";
}

// Turns the status letter into the numbers the menu works with: -1 for not open, 0 for blocked or
// timed out, 1 for usable.
int talent_availability(int talent)
{
    const char* s = talent_effect(talent, TALENT_STATUS);
    if (s[0] == 'B') return 0;
    return s[0] == 'Y' ? 1 : -1;
}

// The minimum must match exactly, so this finds what a skill opens at that level and nothing from
// lower ones. Ask only after the skill has been raised, because a talent the character cannot
// reach yet is passed over. Where two share skill and level the lower slot wins: Alchemy at 10
// gives 42, not 43.
int talent_for_skill_level(int skill, int level)
{
    for (int t = 0; t < TALENT_TABLE_SIZE; t++) {
        const talent_record& r = talent_table[t];
        if (r.name && r.skill == skill && r.min_skill == level && talent_availability(t) != -1) return t;
    }
    return -1;
}

// The pointer leads to the table's own literal, so unlike a formatted text it stays valid after
// later calls.
const char* talent_name(int talent)
{
    if (!in_range(talent) || !talent_table[talent].name) return "";
    return talent_table[talent].name;
}

// With verbose off this is a silent test for the status list; with it on, the player is told the
// first reason that applies. Only crafting is tied to the town, and ironman characters are exempt.
bool talent_preconditions(bool verbose, bool crafting)
{
    auto fail = [&](const char* text) {
        if (verbose) message_show(text);
        return false;
    };
    if (crafting && !in_town() && player->character_mode != CHARACTER_MODE_IRONMAN)
        return fail("You may only create items in the town.");
    if (player->counter_confused) return fail("You are too confused.");
    if (player->counter_hallucinating) return fail("You are hallucinating!");
    if (player->counter_berserk) return fail("You are in a berserk rage.");
    // The null test must come before the grid lookup; without a map the character's square counts
    // as unseen.
    const bool seen = cave_info && (cave_info[player->pos_y][player->pos_x] & cave_flags.seen);
    if (!seen) return fail("You have no light to work by.");
    if (player->counter_blind) return fail("You can't see.");
    return true;
}

void talent_probe_monster()
{
    if (player->counter_hallucinating) return;
    const int index = player->target_monster;
    // The target may be unset, or its entry may hold no race. The order matters: the list and size
    // are checked before the entry is read.
    if (index <= 0 || !monster_list || index >= monster_list_size || monster_list[index].race <= 0) {
        message_show("You must actually target a monster.");
        return;
    }
    const dungeon_monster& m = monster_list[index];
    const monster_kind& race = monster_kind_list[m.race];
    char name[80];
    format_monster_name(name, sizeof name, m, 0);
    const int h = m.hit_points;
    // The figure is off by up to a quarter either way before rounding: 100 hit points give 75 +
    // random_below(51), so 75 to 125. Below 4 hit points the quarter is 0 and the spread vanishes.
    message_printf("%^s has about %d hit points.", static_cast<const char*>(name),
                   round_for_display(h - h / 4 + random_below(2 * (h / 4) + 1), 8));
    struct chance {
        const char* flag;
        int n;
    };
    // n sets the odds of learning a trait the race has, n - 1 in n: 20 gives 95 percent, 10 gives
    // 90 and 5 gives 80. Each trait rolls separately, so another probe can fill in what one
    // missed.
    static constexpr chance chances[] = {
        {"ANIMAL", 20},   {"UNDEAD", 20},   {"DEMON", 20},    {"ORC", 20},      {"TROLL", 20},
        {"DRAGON", 20},   {"EVIL", 10},     {"GIANT", 10},    {"IM_EDGED", 10}, {"IM_BLUNT", 10},
        {"HURT_FIRE", 5}, {"HURT_COLD", 5}, {"IM_ACID", 5},   {"IM_ELEC", 5},   {"IM_FIRE", 5},
        {"IM_COLD", 5},   {"IM_POIS", 5},   {"RES_EDGED", 5}, {"RES_BLUNT", 5},
    };
    monster_memory& memory = monster_memory_list[m.race];
    for (const chance& c : chances) {
        // The bit is found by its name's place among the 32 flag names. A name with no match
        // leaves 0, which no race can satisfy, so nothing is learned from it.
        uint32_t bit = 0;
        for (int i = 0; i < 32; i++)
            if (std::strcmp(monster_kind_flag_names[i], c.flag) == 0) bit = uint32_t{1} << i;
        if ((race.kind_flags & bit) && random_below(c.n) < c.n - 1) memory.known_kind_flags |= bit;
    }
    char race_name[96];
    copy_bounded(race_name, monster_kind_names + race.name, sizeof race_name);
    // A unique monster keeps its proper name; other race names are made plural to fit the message.
    if (!(race.gen_flags & monster_flag(monster_gen_flag_names, "UNIQUE")))
        pluralize_race_name(race_name, sizeof race_name);
    message_printf("You feel you know more about %s.", static_cast<const char*>(race_name));
    if (player->monster_race_tracked == m.race) player->pending_window |= pending_window.monster_recall;
}

// Accepts wands and staffs not yet known. A kind that is both recognised and flagged EASY_KNOW
// counts as known even without the known bit, so it is turned away too.
bool item_tester_drainable(const object_entry& o)
{
    if (o.knowledge & object_knowledge.known) return false;
    if (o.k_idx > 0 && object_kind_list) {
        const object_kind& k = object_kind_list[o.k_idx];
        if ((k.memory & object_memory.aware) && (k.flags3 & object_flag(object_flag3_names, "EASY_KNOW")))
            return false;
    }
    return o.tval == tval.staff || o.tval == tval.wand;
}

namespace {

// Shifts the 80-column menu right by a third of the spare width on terminals wider than 82: 110
// columns give 10.
int base_column() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return w > 82 ? (w - 80) / 3 : 0;
}

}  // namespace

// Lays the open talents out in two columns, the left one taking the odd entry: 7 talents put 4 on
// the left and 3 on the right. *rows is then 5, one more than the rows filled, and rows 2 to 6 are
// erased, leaving a blank line below the list. rows may be null.
void display_talent_list(const std::array<int, TALENT_TABLE_SIZE>& statuses, int* rows)
{
    const int b = base_column();
    int c = 0;
    for (int s : statuses) c += s != -1;
    const int first = (c + 1) / 2;
    const int n = first + 1;
    for (int r = 2; r <= n + 1; r++) erase_cells(r, b, 80);
    if (rows) *rows = n;
    int shown = 0;
    for (int t = 0; t < TALENT_TABLE_SIZE; t++) {
        if (statuses[t] == -1) continue;
        const int row = 2 + (shown < first ? shown : shown - first);
        const int col = b + (shown < first ? 0 : 40);
        shown++;
        char key[8];
        format_bounded(key, sizeof key, "%c) ", talent_table[t].key);
        // The mark colours only the key, while the text after it shows whether the talent is
        // usable, so both can be seen at once.
        put_text_colored(player->talents[t].marked ? 11 : 1, key, row, col + 1);
        char line[64];
        format_bounded(line, sizeof line, "%-22s %-12s", talent_table[t].name, talent_effect(t, TALENT_INFO));
        put_text_colored(statuses[t] == 0 ? 2 : 1, line, row, col + 4);
    }
}

namespace {

// Blocked talents match as well, so they can be browsed or marked; apply is what refuses to use
// them.
int talent_for_key(int key, const std::array<int, TALENT_TABLE_SIZE>& statuses) {
    for (int t = 0; t < TALENT_TABLE_SIZE; t++)
        if (statuses[t] >= 0 && talent_table[t].name && talent_table[t].key == key) return t;
    return -1;
}

// list_rows must come from the latest display_talent_list: a value of 5 starts the text on row 7,
// just under the erased area. Five rows are cleared so that an earlier, longer description does
// not show through.
void show_description(int talent, int list_rows) {
    const int b = base_column();
    const int row = list_rows + 2;
    for (int r = row; r < row + 5; r++) erase_cells(r, b, 80);
    set_cursor_position(row, b + 5);
    wrap_text_indented_colored(14, talent_effect(talent, TALENT_DESCRIBE), b + 2, b + 78);
}

}  // namespace

// Statuses are read once and kept while the menu is open, as no talent is used until it ends.
// Choices go through apply, which ends the loop only for a usable talent in USE mode.
void talents_command()
{
    std::array<int, TALENT_TABLE_SIZE> statuses{};
    int first = -1, last = -1;
    for (int t = 0; t < TALENT_TABLE_SIZE; t++) {
        statuses[t] = talent_availability(t);
        if (statuses[t] >= 0) {
            if (first < 0) first = t;
            last = t;
        }
    }
    if (first < 0) {
        message_show("You have no talents yet.");
        return;
    }
    bool any_usable = false;
    for (int s : statuses) any_usable |= s == 1;
    enum { USE, BROWSE, MARK } mode = any_usable ? USE : BROWSE;
    bool listed = false;
    int rows = 0;
    int chosen = -1;
    int to_use = -1;
    const char first_key = talent_table[first].key, last_key = talent_table[last].key;
    static constexpr const char* tail = "'?' for help, ESC to exit)?";
    // The screen is pushed only on the first showing, so the single pop at the end balances it;
    // later calls just redraw.
    auto show_list = [&]() {
        if (!listed) push_screen(false);
        listed = true;
        display_talent_list(statuses, &rows);
    };
    if (option_on(option_id::always_show_list)) show_list();
    // Applies the current mode to a talent; true when the menu ends.
    auto apply = [&](int t) {
        // Remembered in every mode, because space and '*' act on the last talent chosen.
        chosen = t;
        if (mode == MARK) {
            talent_state& st = player->talents[t];
            st.marked = !st.marked;
            char text[120], centred[120];
            format_bounded(text, sizeof text, st.marked ? "You have marked \"%s\"." : "You have unmarked \"%s\".",
                           talent_table[t].name);
            center_in_buffer(centred, sizeof centred, text, 79);
            put_line(centred, 1, 0);
            if (listed) display_talent_list(statuses, &rows);
            return false;
        }
        // In USE mode a blocked talent shows its description if the list is up; without the list
        // it only rings the bell below.
        if (mode == BROWSE || (statuses[t] == 0 && listed)) {
            if (!listed) show_list();
            show_description(t, rows);
            return false;
        }
        if (statuses[t] == 0) {
            bell_with_message("This talent is still timed out.");
            return false;
        }
        to_use = t;
        return true;
    };
    for (;;) {
        char prompt[160];
        if (mode == USE)
            format_bounded(prompt, sizeof prompt, "Use (Talents %c-%c, ! to mark, * to browse, %s", first_key,
                           last_key, tail);
        else if (mode == BROWSE)
            format_bounded(prompt, sizeof prompt, "Browse (Talents %c-%c, ! to mark, * to use, %s", first_key,
                           last_key, tail);
        else
            format_bounded(prompt, sizeof prompt, "Mark (Talents %c-%c, * to browse, %s", first_key, last_key, tail);
        put_line(prompt, 0, 0);
        const int k = read_key(0);
        if (k == 0x1b) break;
        if (k == ' ') {
            // Space repeats the current mode on the last choice, so in MARK mode it flips the mark
            // back. Before any choice it opens or redraws the list.
            if (listed && chosen >= 0) {
                if (apply(chosen)) break;
            } else {
                show_list();
                clear_row(1);
            }
            continue;
        }
        if (k == '!') {
            mode = MARK;
            if (listed)
                put_line("A marked talent will let you know when you can use it again.", 1, 10);
            else
                show_list();
            continue;
        }
        if (k == '*') {
            // From MARK this leads to BROWSE, not straight to USE. The last choice is acted on at
            // once in the new mode, so pressing '*' after browsing a usable talent uses it.
            mode = mode == BROWSE ? USE : BROWSE;
            if (chosen >= 0 && apply(chosen)) break;
            continue;
        }
        if (k == '?') {
            // The list is taken down before help opens and pushed again afterwards, which keeps
            // pushes and pops paired.
            if (listed) pop_screen();
            player->help_context = 166;
            show_context_help();
            if (listed) {
                push_screen(false);
                display_talent_list(statuses, &rows);
            }
            continue;
        }
        const int t = talent_for_key(k, statuses);
        if (t >= 0) {
            if (apply(t)) break;
            continue;
        }
        if (listed)
            put_text_colored(11, "Illegal talent choice.", 1, 30);
        else
            bell_with_message("Illegal talent choice.");
    }
    // The screen is restored before the talent runs, so its prompts and messages do not appear
    // over the list. After Escape to_use is still -1 and nothing is used.
    clear_row(0);
    if (listed) pop_screen();
    if (to_use >= 0) talent_effect(to_use, TALENT_USE);
}
