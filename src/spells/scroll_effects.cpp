/*
 * Carries out a scroll's effect or describes it, in one switch over the object's sub-type.
 * scroll_row acts when the context's use flag is set, and in either mode returns the row's text,
 * empty where the row has no figures to show. Rows report through two globals: use_effect_noticed
 * tells that something came of the reading, and use_consumes_object whether the scroll is spent.
 * The code here only sets the first to 1 and the second to 0, so their starting values must come
 * from the caller.
 */
#include "spells/scroll_effects.h"

#include <algorithm>

#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/sound_delay.h"
#include "magic/area_effects.h"
#include "magic/banishment.h"
#include "magic/carried_harm.h"
#include "magic/dark_and_chaos.h"
#include "magic/destruction.h"
#include "magic/detection.h"
#include "magic/displacement.h"
#include "magic/enchanting.h"
#include "magic/feature_projections.h"
#include "magic/identifying.h"
#include "magic/launchers.h"
#include "magic/monsters_in_view.h"
#include "magic/object_senses.h"
#include "magic/player_effects.h"
#include "magic/recharging.h"
#include "monsters/placement.h"
#include "objects/floor_drops.h"
#include "objects/object_record.h"
#include "state/player_record.h"
#include "player/side_panel.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/use_commands.h"
#include "world/effects.h"
#include "world/level_mapping.h"
#include "world/trap_list.h"

namespace {

constexpr int LIGHT_PAUSE = 4;
// Appears only in the text of scroll 38. Whether another glyph may be laid is left to place_glyph,
// so changing this alone changes just the words.
constexpr int GLYPHS_ALLOWED = 4;
constexpr int GLOWING_HANDS_STATUS = 14;
constexpr int NEXUS_KIND = 40;
constexpr int POISON_KIND = 12;
constexpr int MAKE_WATER = 110;
constexpr int MAKE_TREES = 111;
constexpr int MAKE_LAVA = 112;
constexpr int DEVICE_SOURCE = SKILL_MAGICAL_DEVICE;
// Indexes into player->resist_flags, read through resists().
constexpr size_t RESIST_FEAR = 5;
constexpr size_t RESIST_DARK = 7;
constexpr size_t RESIST_BLINDNESS = 8;
constexpr size_t RESIST_NEXUS = 12;
constexpr size_t FOOD_GORGED = 0;

// Only raises the flag, so a row may call this several times: a later false does not undo an
// earlier true.
void notice(bool happened) {
    if (happened) use_effect_noticed = 1;
}

// Takes whether the job was carried through. False keeps the scroll from being spent; true leaves
// the flag as it stood.
void keep_scroll(bool done) {
    if (!done) use_consumes_object = 0;
}

bool resists(size_t i) { return player->resist_flags[i] != 0; }

int py() { return player->pos_y; }
int px() { return player->pos_x; }

// Gives, for example, "(duration 12-24)", or "(duration 6-12 longer)" when the effect already
// runs.
effect_description duration(int low, int high, bool longer) {
    return describe_effect("(duration %d-%d%s)", low, high, longer ? " longer" : "");
}

// Scroll 31: a temporary brand on the blows.
void brand_blows(int length) {
    // Of eight equal outcomes acid and electricity get one each, fire gets three (2 to 4) and cold
    // three (5 to 7). The length is handed on as it is, not added to a brand already running.
    const int r = random_below(8);
    if (r == 0) {
        change_acid_brand(length);
    } else if (r == 1) {
        change_electricity_brand(length);
    } else if (r <= 4) {
        change_fire_brand(length);
    } else {
        change_cold_brand(length);
    }
}

// Scroll 42: a lingering poison cloud on the player's grid.
bool poison_cloud() {
    const int slot = effect_alloc_slot();
    // Without a slot no cloud is made, and the false result keeps case 42 from counting the scroll
    // as noticed.
    if (slot < 0) return false;
    effect_record& e = effect_list[slot];
    e.kind = EFFECT_LINGERING_CLOUD;
    e.projection = POISON_KIND;
    // The centre is stored in 8 bits and the target in 16, hence the different casts; both are the
    // player's own grid.
    e.y = static_cast<uint8_t>(py());
    e.x = static_cast<uint8_t>(px());
    e.target_y = static_cast<int16_t>(py());
    e.target_x = static_cast<int16_t>(px());
    e.source = DEVICE_SOURCE;
    // 10 - power / 20 goes below 1 for the strongest; the cloud acts every turn then.
    e.interval = static_cast<int8_t>(std::max(10 - player->power / 20, 1));
    // The power averages 10 and the lifetime below averages 15, the two figures that case 42
    // prints. Change them together.
    e.power = static_cast<int16_t>(roll_range(8, 12));
    e.radius = 7;
    e.lifetime = static_cast<uint8_t>(roll_range(12, 18));
    e.flags = effect_flags.player_is_caster;
    return true;
}

// Scroll 6: the gate of the demons.
void infernal_gate() {
    if (darken_area(10, 3)) {
        message_show("The lights go out!");
        use_effect_noticed = 1;
    }
    message_format_typed(msg_summon_demon, 0, "%s", "Fiery, twisted forms emerge from the darkness!");
    // The deeper of the present and the deepest level counts, so a shallow reading gives no
    // shelter: on level 5 with a deepest of 30 the summons is made at 33.
    const int level = std::max(player->dungeon_level, player->deepest_level) + 3;
    notice(summon_monsters(py(), px(), false, level, summon_kind.hi_demon, 6) > 0);
    // Fear needs both a missing resistance and a failed save: with ability_save at 60, rolls of 60
    // to 99 fail. The new fear is added to what is still running.
    if (!resists(RESIST_FEAR) && random_below(100) >= player->ability_save) {
        change_fear(player->counter_afraid + roll_range(35, 70));
    } else {
        message_show("You refuse to be frightened.");
    }
}

}  // namespace

// Must be kept in step with the switch in scroll_row, whose cases run from 0 to 53 without a gap.
bool scroll_row_acts(int sub_type) { return sub_type >= 0 && sub_type <= 53; }

// The rolls and actions stand behind the use test, so asking for the text alone draws no random
// number here. Figures that the text needs are worked out before that test.
effect_description scroll_row(const one_shot_context& c) {
    player_record& p = *player;
    const bool use = c.use;
    const bool k = c.known;
    switch (c.object->sval) {
        case 0:
            if (use) {
                // Either resistance spares the eyes, but darken_area is called in both cases and
                // can be noticed by itself.
                if (!resists(RESIST_DARK) && !resists(RESIST_BLINDNESS))
                    notice(change_blindness(p.counter_blind + roll_range(4, 8), "A veil of darkness surrounds you."));
                notice(darken_area(10, 3));
            }
            return {};
        case 1:
            if (use) {
                use_effect_noticed = 1;
                wake_and_anger_monsters(-1, false, "There is a high pitched humming noise.");
            }
            return {};
        case 2:
            if (use) notice(curse_worn_armour());
            return {};
        case 3:
            if (use) notice(curse_wielded_weapon());
            return {};
        case 4:
            if (use) {
                play_sound(msg_summon_monster);
                // Asks for 3 to 5 creatures at two levels below the present one; the scroll is
                // noticed only if the call reports more than zero.
                notice(summon_monsters(py(), px(), false, p.dungeon_level + 2, summon_kind.monster, roll_range(3, 5)) > 0);
            }
            return {};
        case 5:
            if (use) {
                play_sound(msg_summon_undead);
                notice(summon_monsters(py(), px(), false, p.dungeon_level + 3, summon_kind.undead, roll_range(2, 3)) > 0);
            }
            return {};
        case 6:
            if (use) infernal_gate();
            return {};
        case 7:
            if (use) {
                notice(project_around_at_type106(py(), px()));
                if (object_is_known(*c.object)) mark_traps_near(py(), px());
                // A kind that already bears the tried mark counts as noticed even when the
                // projection above achieved nothing.
                notice((c.kind->memory & object_memory.tried) != 0);
            }
            return {};
        case 8:
            if (use) {
                use_effect_noticed = 1;
                // The distance is repeated in the text below, here and in case 9, so the two must
                // be changed together.
                random_teleport_player(10, true, false);
            }
            return describe_effect("%s", "(range 10)");
        case 9:
            if (use) {
                use_effect_noticed = 1;
                random_teleport_player(100, true, false);
            }
            return describe_effect("%s", "(range 100)");
        case 10:
            if (use) {
                use_effect_noticed = 1;
                shift_player_one_level();
            }
            return {};
        case 11:
            if (use) {
                use_effect_noticed = 1;
                toggle_charged_air();
            }
            return {};
        case 12:
            if (use) {
                // Noticed even if the call then reports false, in which case keep_scroll leaves
                // the scroll unspent. The identifying, enchanting and recharging rows below follow
                // the same pattern.
                use_effect_noticed = 1;
                keep_scroll(sense_magic_on_item());
            }
            return {};
        case 13:
            if (use) {
                use_effect_noticed = 1;
                keep_scroll(identify_item());
            }
            return {};
        case 14:
            if (use) {
                use_effect_noticed = 1;
                keep_scroll(reveal_all_item_properties());
            }
            return {};
        case 15:
            // The test of use must come first, or merely describing the scroll would lift curses.
            // The reading is noticed only when the call returns something other than zero, here
            // and in case 16.
            if (use && lift_light_curses() != 0) {
                message_show("You feel as if someone is watching over you.");
                use_effect_noticed = 1;
            }
            return {};
        case 16:
            if (use && lift_all_curses() != 0) {
                message_show("A great power breaks the curses on your gear!");
                use_effect_noticed = 1;
            }
            return {};
        case 17:
            if (use) {
                use_effect_noticed = 1;
                // An unknown scroll passes 2 where a known one passes 1. Cases 18 and 19 do the
                // same for to-hit and to-damage, the first two arguments.
                keep_scroll(enchant_item_prompt(0, 0, k ? 1 : 2, false));
            }
            return {};
        case 18:
            if (use) {
                use_effect_noticed = 1;
                keep_scroll(enchant_item_prompt(k ? 1 : 2, 0, 0, false));
            }
            return {};
        case 19:
            if (use) {
                use_effect_noticed = 1;
                keep_scroll(enchant_item_prompt(0, k ? 1 : 2, 0, false));
            }
            return {};
        case 20:
            if (use) {
                use_effect_noticed = 1;
                // A known scroll rolls 4 to 6; an unknown one gets a flat 8, better than the best
                // roll.
                keep_scroll(enchant_item_prompt(0, 0, k ? roll_range(4, 6) : 8, true));
            }
            return {};
        case 21:
            if (use) {
                use_effect_noticed = 1;
                // Known scrolls roll the two bonuses separately, so they can differ; an unknown
                // one gives 5 to both.
                const int to_hit = k ? roll_range(2, 4) : 5;
                const int to_damage = k ? roll_range(4, 6) : 5;
                keep_scroll(enchant_item_prompt(to_hit, to_damage, 0, true));
            }
            return {};
        case 22:
        case 23:
            if (use) {
                use_effect_noticed = 1;
                // Sub-type 23 differs from 22 only in its message and in the strength given to
                // recharge_item, 200 against 130.
                const bool greater = c.object->sval == 23;
                if (c.first) message_show(greater ? "Powerful magics gather around you..." : "Magic power gathers around you...");
                keep_scroll(recharge_item(greater ? 200 : 130, false));
            }
            return {};
        case 24:
            if (use) {
                use_effect_noticed = 1;
                if (c.first) {
                    settle_message_line();
                    message_typed_sound(msg_type_214, LIGHT_PAUSE, "Out of darkness, light!        ");
                }
                light_area(roll_dice(2, 8), 2);
            }
            return {};
        case 25:
            if (use) {
                use_effect_noticed = 1;
                map_local_area(0, 0, false);
                if (c.first) message_show("You see a map of your surroundings.");
            }
            return {};
        case 26:
            if (use) {
                bool any = sense_buried_treasure(false);
                // Joined with |= because both searches must run: || would skip the gold once
                // buried treasure had been found. Case 29 treats doors and stairs alike.
                any |= sense_gold(false);
                notice(any);
            }
            return {};
        case 27:
            if (use) notice(sense_objects(false));
            return {};
        case 28:
            if (use) notice(sense_traps(false, k));
            return {};
        case 29:
            if (use) {
                bool any = sense_doors(false);
                any |= sense_stairs(false);
                notice(any);
            }
            return {};
        case 30:
            if (use) notice(sense_invisible(false, k));
            return {};
        // The braces give low and high their own scope. Without them the jumps to later cases
        // would cross their initialisation, which C++ forbids.
        case 31: {
            const int low = k ? 30 : 90, high = k ? 40 : 120;
            if (use) {
                use_effect_noticed = 1;
                brand_blows(roll_range(low, high));
            }
            return describe_effect("(attacks %d-%d)", low, high);
        }
        case 32:
            // The figure passed is 50 short of the gorged level and does not depend on how hungry
            // the player is.
            if (use) notice(change_food(p.food_levels[FOOD_GORGED] - 50));
            return {};
        case 33:
        case 34:
        case 35: {
            // n is 0, 1 or 2, and each step doubles the range: known scrolls give 12-24, 24-48 and
            // 48-96, unknown ones 30-60, 60-120 and 120-240.
            const int n = c.object->sval - 33;
            int low = (k ? 12 : 30) << n, high = (k ? 24 : 60) << n;
            const bool longer = p.counter_blessed != 0;
            // A blessing already running halves the range, but the roll is added to what is left.
            // With the counter at 20, a known scroll 34 rolls 12-24 and passes 32 to 44. The text
            // shows the halved range, not the total.
            if (longer) {
                low /= 2;
                high /= 2;
            }
            if (use) notice(change_blessing(p.counter_blessed + roll_range(low, high)));
            return duration(low, high, longer);
        }
        case 36:
            // While the bit is set a further reading neither strengthens it nor counts as noticed.
            if (use && !(p.melee_specials & melee_specials.confusing_blows)) {
                message_show("Your hands begin to glow.");
                p.melee_specials |= melee_specials.confusing_blows;
                refresh_status_item(GLOWING_HANDS_STATUS, false);
                p.pending_redraw |= pending_redraw.conditions;
                use_effect_noticed = 1;
            }
            return {};
        case 37: {
            // high is fixed 25 above low before any halving: a blend of 40 gives 40-65, or 20-32
            // on top of a protection that already runs.
            int low = skill_blend(SKILL_HOLY_ALLIANCE, 0, 100), high = low + 25;
            const bool longer = p.counter_evil_protection != 0;
            if (longer) {
                low /= 2;
                high /= 2;
            }
            if (use) notice(change_evil_protection(p.counter_evil_protection + roll_range(low, high)));
            return duration(low, high, longer);
        }
        case 38:
            if (use) {
                use_effect_noticed = 1;
                // A glyph that could not be laid leaves the scroll unspent.
                keep_scroll(place_glyph(py(), px()));
            }
            return describe_effect("(glyphs: %d out of %d)", static_cast<int>(glyph_count), GLYPHS_ALLOWED);
        case 39:
            if (use) notice(project_around_type101());
            return {};
        case 40:
            if (use) {
                use_effect_noticed = 1;
                message_show("A shimmering gate appears.");
                const bool walk = prompt_yes_no("Walk through the gate of Questing?");
                if (walk) {
                    // The level is not changed on the spot: these flags ask for it. Declining
                    // leaves both alone and keeps the scroll, though it still counts as noticed.
                    p.descend_to_deepest = 1;
                    p.leave_level = 1;
                }
                keep_scroll(walk);
            }
            return {};
        case 41:
            if (use) {
                use_effect_noticed = 1;
                if (c.first) message_show("KABOOM!");
                destroy_area(py(), px(), 15, false);
            }
            return {};
        case 42:
            if (use) notice(poison_cloud());
            return describe_effect("(damage ~%d for ~%d turns)", 10, 15);
        case 43:
            if (use) {
                use_effect_noticed = 1;
                if (c.first && !k) message_show("This was a Scroll of Invoke Nexus!");
                send_volley(-1, NEXUS_KIND, py(), px(), 75, 13, 5, VOLLEY_BEAMS, false);
                // The reader is caught as well: without the resistance his own nexus field counter
                // goes up by 3 to 5.
                if (!resists(RESIST_NEXUS)) change_nexus_field(p.counter_nexus_field + roll_range(3, 5), 200);
            }
            return describe_effect("%s", "(damage 75 each beam, radius 13)");
        case 44:
            if (use) {
                use_effect_noticed = 1;
                if (!k) message_show("This is a genocide scroll.");
                keep_scroll(banish_symbol(0));
            }
            return {};
        case 45:
            if (use) {
                use_effect_noticed = 1;
                message_show("A long, shrill note sounds...");
                banish_nearby_monsters(py(), px());
            }
            return {};
        case 46:
        case 47:
            if (use) {
                use_effect_noticed = 1;
                const bool great = c.object->sval == 47;
                // The greater scroll asks for 3 objects, or 5 when unknown; the lesser for 1, or 2
                // when unknown.
                create_great_objects_at(py(), px(), great ? (k ? 3 : 5) : (k ? 1 : 2), true);
            }
            return {};
        case 48:
            if (use) {
                use_effect_noticed = 1;
                message_show("The world changes!");
                // Only the leaving is flagged; unlike case 40, nothing here asks for another
                // depth.
                p.leave_level = 1;
            }
            return {};
        case 49:
            if (use) {
                use_effect_noticed = 1;
                // Multiplies before dividing, since 4 / 5 alone would be zero in integers. Level
                // 30 gives 120 / 5 + 10 = 34.
                madden_monsters_in_view(p.dungeon_level * 4 / 5 + 10);
            }
            return {};
        case 50:
            if (use) {
                use_effect_noticed = 1;
                empower_monsters();
            }
            return describe_effect("%s", "(damage: about 150 each monster)");
        case 51:
            if (use) {
                use_effect_noticed = 1;
                // Cases 51 to 53 make the same call and differ only in what they create and in the
                // last roll: 6-9 for trees, 5-8 for water, 5-7 for lava.
                player_ragged_blast(MAKE_TREES, 0, 5, roll_range(6, 9));
            }
            return {};
        case 52:
            if (use) {
                use_effect_noticed = 1;
                player_ragged_blast(MAKE_WATER, 0, 5, roll_range(5, 8));
            }
            return {};
        case 53:
            if (use) {
                use_effect_noticed = 1;
                player_ragged_blast(MAKE_LAVA, 0, 5, roll_range(5, 7));
            }
            return {};
        // A sub-type that scroll_row_acts refuses ends here, with no effect and an empty text.
        default:
            return {};
    }
}
