/*
 * Runs the inn's quests from offer to payment. take_quest fills a quest_list slot with a race, a
 * count and a level, and puts that level in player->current_quest, by which the other functions
 * find the slot again through quest_slot_at_depth. While the quest is open, tick_quest_deadline
 * moves it towards failure and top_up_quest_monsters keeps the level stocked with its race. A slot
 * at level 0 with a nonzero reward_kind is waiting for payment: show_inn pays it through
 * make_quest_reward and then clears reward_kind. Failure sets both to 0, so nothing is paid.
 */
#include "objects/quests.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/format.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/options.h"
#include "monsters/monster_list.h"
#include "monsters/placement.h"
#include "objects/creation.h"
#include "objects/floor_drops.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "objects/pack.h"
#include "objects/quest_lookup.h"
#include "objects/store_visit.h"
#include "objects/stores.h"
#include "state/char_tables.h"
#include "player/forecast.h"
#include "state/player_record.h"
#include "state/races.h"
#include "player/side_panel.h"
#include "player/skills.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "state/level_storage.h"

// Index 0 is a blank filler, so that inn numbers 1 to 10 index the table directly.
const std::array<const char*, 11> inn_names = {
    "",
    "The Green Dragon",
    "The Prancing Stallion",
    "The Trollish Arms",
    "The Goblin's Head",
    "Firewater Spring",
    "The Inn at Bywater",
    "The Black Rose",
    "Mother Hesk's",
    "Journey's End",
    "The Red Bull",
};

namespace {

constexpr uint8_t WHITE = 1;
constexpr uint8_t ORANGE = 3;
constexpr uint8_t RED = 4;
constexpr uint8_t GREEN = 5;
constexpr uint8_t BLUE = 6;
constexpr uint8_t YELLOW = 11;
constexpr uint8_t LIGHT_GREEN = 13;
constexpr uint8_t LIGHT_BLUE = 14;

constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t CHAR_MIMIC = monster_flag(monster_gen_flag_names, "CHAR_MIMIC");
constexpr uint32_t FORCE_DEPTH = monster_flag(monster_gen_flag_names, "FORCE_DEPTH");
constexpr uint32_t NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");
constexpr uint32_t FRIEND = monster_flag(monster_gen_flag_names, "FRIEND");
constexpr uint32_t FRIENDS = monster_flag(monster_gen_flag_names, "FRIENDS");
constexpr uint32_t MULTIPLY = monster_flag(monster_behaviour_flag_names, "MULTIPLY");
constexpr uint32_t INVISIBLE = monster_flag(monster_behaviour_flag_names, "INVISIBLE");
constexpr uint32_t RANGED_INNATE =
    monster_flag(monster_innate_spell_names, "BOULDER") | monster_flag(monster_innate_spell_names, "SHOT") |
    monster_flag(monster_innate_spell_names, "ARROW") | monster_flag(monster_innate_spell_names, "BOLT") |
    monster_flag(monster_innate_spell_names, "MISSL") | monster_flag(monster_innate_spell_names, "PMISSL");
// Attack spells that do not by themselves qualify a race that cannot move.
constexpr uint32_t IDLE_ATTACK_SPELLS = monster_flag(monster_attack_spell_names, "BALL_WIND") |
                                        monster_flag(monster_attack_spell_names, "XXX51") |
                                        monster_flag(monster_attack_spell_names, "XXX53");
constexpr uint32_t WOUND = monster_flag(monster_other_spell_names, "WOUND");
constexpr uint8_t EAT_GOLD = blow_effect("EAT_GOLD");
constexpr uint8_t EAT_ITEM = blow_effect("EAT_ITEM");

// Callers add in 64 bits and saturate here, so fame of 32767 plus 5 stays 32767 instead of
// wrapping.
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

bool valid_race(int race) {
    return monster_kind_list && race > 0 && race < size_limits.monster_races && monster_kind_list[race].name != 0;
}

// The name field is an offset into one shared text block. The race index is not checked here, so
// callers validate it first.
const char* race_name(int race) { return monster_kind_names ? monster_kind_names + monster_kind_list[race].name : ""; }

// Fame 4 gives one offer, 5 gives two and 10 gives three. The count is also the highest difficulty
// take_quest accepts.
int offer_count() { return player->fame > 9 ? 3 : player->fame > 4 ? 2 : 1; }

int window_last_row() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return h - 1;
}

// Whether a race may be the quest's monster.
bool race_qualifies(const monster_kind& r) {
    if (!r.name) return false;
    if (r.behaviour_flags & (MULTIPLY | INVISIBLE)) return false;
    if (r.gen_flags & (CHAR_MIMIC | FORCE_DEPTH | UNIQUE)) return false;
    if (player->realm == 2 && r.default_char == 'A') return false;
    for (const monster_blow& b : r.blows)
        if (b.effect == EAT_GOLD || b.effect == EAT_ITEM) return false;
    // A stationary race must be able to act at a distance: one ranged innate spell, WOUND, a
    // summon, or an attack spell outside the idle set is enough.
    if (r.gen_flags & NEVER_MOVE) {
        return (r.innate_spells & RANGED_INNATE) || (r.attack_spells & ~IDLE_ATTACK_SPELLS) ||
               (r.other_spells & WOUND) || r.summon_spells;
    }
    return true;
}

// Races gathered from a level window around t that widens until five are
// in; repeated passes weigh the nearer races more. 0 when none qualifies.
int choose_quest_race(int t) {
    std::vector<int> qualifying;
    for (int i = 1; i < size_limits.monster_races; i++)
        if (race_qualifies(monster_kind_list[i])) qualifying.push_back(i);
    // Without this return the widening loop below would never collect five entries and would not
    // end.
    if (qualifying.empty()) return 0;
    std::vector<int> gathered;
    // At most four entries are present before the last pass, which adds each qualifying race at
    // most once, so this capacity is enough.
    gathered.reserve(qualifying.size() + 4);
    // With t = 10 and only two races, at levels 10 and 12, the passes bring the list to 1, 2, 4
    // and then 6 entries. The level 10 race holds four of the six, so it is picked two times in
    // three.
    for (int i = 0; gathered.size() < 5; i++) {
        for (int race : qualifying) {
            const int level = monster_kind_list[race].level;
            if (level >= t - i && level <= t + i) gathered.push_back(race);
        }
    }
    return gathered[static_cast<size_t>(random_below(static_cast<int32_t>(gathered.size())))];
}

bool in_pack_or_home(int type, int sub_type) {
    for (int s = 0; s <= inventory_slot.overflow; s++) {
        const object_entry& o = inventory[static_cast<size_t>(s)];
        if (o.k_idx && o.tval == type && o.sval == sub_type) return true;
    }
    const store_record& home = store_list[STORE_HOME];
    // Only the used part of the home's stock is compared; entries past that count are not looked
    // at.
    const int n = store_used_count(home);
    for (int i = 0; i < n; i++)
        if (home.stock[i].tval == type && home.stock[i].sval == sub_type) return true;
    return false;
}

int32_t strength_weight_limit() {
    // Clamped so that a stat index outside the table cannot read past either end.
    const int index = std::clamp<int>(player->stat_table_index[STAT_STR], 0, STAT_TABLE_SIZE - 1);
    return stat_adj_weapon_weight[static_cast<size_t>(index)];
}

// The tests a reward object of its type must pass, besides its worth.
bool reward_fits_type(object_entry* o, int b) {
    const int t = o->tval;
    const int half_power = player->power / 2;
    const object_kind& kind = object_kind_list[o->k_idx];
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(*o, &f1, &f2, &f3);
    if (t == tval.staff || t == tval.wand || t == tval.rod || t == tval.potion || t == tval.scroll || t == tval.food) {
        // A known kind must lie deeper than the player has been: with deepest level 20 and b = 6,
        // known kinds up to level 26 are refused. Kinds the player is not aware of pass at any
        // level.
        if ((kind.memory & object_memory.aware) && kind.level <= player->deepest_level + b) return false;
        if ((t == tval.staff || t == tval.wand || t == tval.rod) && skill_blend(SKILL_MAGICAL_DEVICE, 0, 100) < half_power)
            return false;
        if (t == tval.potion && (o->sval == 55 || o->sval == 3)) return false;
        return true;
    }
    if (tval_is_book(t)) {
        // The realms' book types are consecutive, so realm 1 maps to magic_book and realm 3 to the
        // type two above it. Outside 1 to 4 the result is 0, which should match no book.
        const int book = player->realm >= 1 && player->realm <= 4 ? tval.magic_book + player->realm - 1 : 0;
        return t == book && !in_pack_or_home(t, o->sval);
    }
    if (tval_is_weapon(t) || tval_is_launcher(t)) {
        // The integer division drops the remainder, so a weight of 159 counts as 15 and passes a
        // limit of 15.
        if (o->weight / 10 > strength_weight_limit()) return false;
        if (tval_is_weapon(t) && player->realm == 2 && t != tval.hafted && !(f3 & object_flags3.BLESSED)) return false;
        // Throwing weapons are settled here by throwing skill alone and do not reach the launcher
        // and melee tests.
        if (f1 & object_flags1.THROWING) return skill_blend(SKILL_THROWING, 0, 100) >= half_power;
        if (tval_is_launcher(t)) return skill_blend(missile_skill_for_launcher(t), 0, 100) >= half_power;
        const int w = skill_blend(melee_skill_for_weapon(t), 0, 100);
        const int u = skill_blend(player->unarmed_style, 0, 100);
        // Refused when bare hands are clearly better or the weapon skill is too low: with w = 40,
        // an unarmed skill of 60 or more rules the weapon out, and so does a half_power above 40.
        return !(u >= 3 * w / 2 || w < half_power);
    }
    if (tval_is_ammo(t)) {
        const object_entry& bow = inventory[static_cast<size_t>(inventory_slot.bow)];
        // Ammunition is useful only with a matching launcher already in the bow slot, so an empty
        // slot refuses it.
        if (!bow.k_idx || player->launcher_ammo_tval != t) return false;
        return skill_blend(missile_skill_for_launcher(bow.tval), 0, 100) >= half_power;
    }
    if (t == tval.gloves && (player->oath & (0x02 | 0x10))) {
        return (f3 & object_flags3.FREE_ACT) || object_pval_for(*o, object_pval_flags.DEVICE) > 0 ||
               object_pval_for(*o, object_pval_flags.DEX) > 0;
    }
    if (t == tval.ring) {
        const object_entry& right = inventory[static_cast<size_t>(inventory_slot.right_ring)];
        const object_entry& left = inventory[static_cast<size_t>(inventory_slot.left_ring)];
        if (right.k_idx && right.sval == o->sval) return false;
        if (right.k_idx && left.k_idx && left.sval == o->sval) return false;
        return true;
    }
    if (t == tval.amulet) {
        const object_entry& worn = inventory[static_cast<size_t>(inventory_slot.neck)];
        return !(worn.k_idx && worn.sval == o->sval);
    }
    if (tval_is_armour(t) || t == tval.light) {
        const int slot = wield_slot_of(*o);
        if (slot < 0) return false;
        const object_entry& worn = inventory[static_cast<size_t>(slot)];
        // An empty slot takes any piece; otherwise the reward must be priced strictly above the
        // one worn, so an equal piece is refused.
        return !worn.k_idx || object_true_price(*o) > object_true_price(worn);
    }
    if (t == tval.chest) {
        if (kind.level <= player->deepest_level + b - 6) return false;
        // The one change this function makes to the object: a positive pval1 is negated before the
        // chest is dropped.
        if (o->pval1 > 0) o->pval1 = static_cast<int16_t>(-o->pval1);
        return true;
    }
    if (t == tval.skeleton || t == tval.junk || t == tval.component || t == tval.parchment || t == tval.bottle)
        return false;
    return true;
}

// Drops piles of gold at the player's feet until the total is reached, so the last pile may
// overshoot. Difficulty 2 with fame 10 and level 5 gives 2 * (15 * 35 + 105) = 1260. Strongly
// negative fame can bring the total to 0 or less, and then nothing is dropped.
void pay_gold_reward(int level, int difficulty) {
    const int64_t total = static_cast<int64_t>(difficulty) * ((static_cast<int64_t>(player->fame) + level) * 35 + 105);
    int64_t paid = 0;
    for (int coins = 0; paid < total && coins < QUEST_REWARD_COIN_LIMIT; coins++) {
        object_entry g{};
        // A pile worth nothing would not advance the sum, so the payment stops there.
        if (!create_gold_for_depth(&g) || g.pval1 <= 0) break;
        paid += g.pval1;
        place_dropped_object(&g, 0, player->pos_y, player->pos_x, 0);
    }
}

}  // namespace

const char* inn_name(int inn) { return inn_names[static_cast<size_t>(inn >= 1 && inn <= 10 ? inn : 1)]; }

bool quest_task_text(int level, int mode, char* out, int size) {
    if (!out || size <= 0) return false;
    // Emptied before the checks, so a caller that gets false still holds a valid empty string.
    out[0] = 0;
    const int slot = quest_slot_at_depth(level);
    if (!slot || mode < 1 || mode > 4) return false;
    const quest_record& q = quest_list[slot];
    if (!valid_race(q.race)) return false;
    const monster_kind& r = monster_kind_list[q.race];
    char name[160];
    copy_bounded(name, race_name(q.race), sizeof name);
    char monsters[200];
    const char* verb = "kill";
    const int remaining = q.to_kill - q.killed;
    // The text counts what is left to kill, not the original number; a remainder of 1 or less
    // takes the singular forms below.
    if (remaining > 1) {
        pluralize_race_name(name, sizeof name);
        format_bounded(monsters, sizeof monsters, "%d %s", remaining, name);
    } else if (r.gen_flags & UNIQUE) {
        copy_bounded(monsters, name, sizeof monsters);
        verb = "defeat";
    } else {
        // strchr also matches the terminating zero, so the second test keeps an empty name from
        // getting "an".
        format_bounded(monsters, sizeof monsters, std::strchr("aeiouAEIOU", name[0]) && name[0] ? "an %s" : "a %s", name);
    }
    const char* opening = q.kind == QUEST_KIND_FIXED ? "For eternal glory, you must" : "To fulfill your task, you must";
    char place[64];
    // The place text brings its own full stop. That is why mode 3, which leaves the place out,
    // adds one, while mode 1 does not and can be continued by mode 2.
    if (!option_on(option_id::depth_in_feet)) format_bounded(place, sizeof place, "on dungeon level %d.", level);
    else if (option_on(option_id::use_metric)) format_bounded(place, sizeof place, "at a depth of %d meters.", level * 15);
    else format_bounded(place, sizeof place, "at a depth of %d feet.", level * 50);
    const size_t n = static_cast<size_t>(size);
    switch (mode) {
        case 1: format_bounded(out, n, "%s %s %s", opening, verb, monsters); break;
        case 2: copy_bounded(out, place, n); break;
        case 3: format_bounded(out, n, "%s %s %s.", opening, verb, monsters); break;
        default: format_bounded(out, n, "%s %s %s %s", opening, verb, monsters, place); break;
    }
    return true;
}

void show_inn() {
    player_record& p = *player;
    // The inn is drawn once and kept in the player record, so later visits show the same name.
    if (p.inn < 1 || p.inn > 10) p.inn = static_cast<int16_t>(1 + random_below(10));
    put_text(inn_names[static_cast<size_t>(p.inn)], 2, 30);

    for (int i = 1; quest_list && i < size_limits.quests; i++) {
        quest_record& q = quest_list[i];
        if (q.kind != QUEST_KIND_INN || q.level != 0 || q.reward_kind == 0) continue;
        // Paid before fame rises, so the reward's size rests on the fame held on arrival.
        make_quest_reward(q.reward_level, q.reward_kind, q.difficulty);
        const int gain = p.fame < p.deepest_level ? 4 + random_below(3) : 2 + random_below(3);
        p.fame = clamp16(static_cast<int64_t>(p.fame) + gain);
        // Clearing this stops the next visit from paying the same quest again.
        q.reward_kind = 0;
        p.current_quest = 0;
        message_show("A reward for your efforts is waiting outside!");
    }

    const char* address = p.fame > 84   ? "O glorious "
                          : p.fame > 64 ? "O great "
                          : p.fame > 44 ? "noble "
                          : p.fame >= 25 ? (p.sex == 1 ? "sir " : p.sex == 0 ? "lady " : "O ")
                                         : "";
    char who[80];
    // At this fame the address above is still empty, so a little-known player is greeted by race
    // alone. The index is held to the last table entry.
    if (p.fame <= 4) {
        copy_bounded(who, race_table[std::min<size_t>(p.race, race_table.size() - 1)].name, sizeof who);
        decode_text_escapes(who, 0);
    } else {
        copy_bounded(who, player_settings.full_name[0] ? player_settings.full_name : "adventurer", sizeof who);
    }
    char line[200];
    format_bounded(line, sizeof line, "Welcome, %s%s.", address, who);
    put_text(line, 4, 3);

    const char* fame = nullptr;
    uint8_t colour = WHITE;
    // The bands are tested from the lowest up, so each test needs only its upper bound. Fame of
    // exactly 0 leaves the pointer null and the line is skipped.
    if (p.fame < -10) { fame = "name is held in contempt"; colour = RED; }
    else if (p.fame < 0) { fame = "name is scorned"; colour = YELLOW; }
    else if (p.fame == 0) { fame = nullptr; }
    else if (p.fame < 10) { fame = "name has been mentioned once or twice"; colour = WHITE; }
    else if (p.fame < 20) { fame = "deeds have earned you respect"; colour = LIGHT_GREEN; }
    else if (p.fame < 32) { fame = "name is spoken with praise"; colour = LIGHT_GREEN; }
    else if (p.fame < 55) { fame = "name is well-known"; colour = GREEN; }
    else if (p.fame < 70) { fame = "name commands respect"; colour = GREEN; }
    else if (p.fame < 85) { fame = "victories are far-famed"; colour = LIGHT_BLUE; }
    else if (p.fame < 100) { fame = "accomplishments are legendary"; colour = LIGHT_BLUE; }
    else { fame = "name and your deeds are the stuff of song and story"; colour = BLUE; }
    if (fame) {
        format_bounded(line, sizeof line, "Word has it that your %s.", fame);
        put_text_colored(colour, line, 5, 3);
    }

    if (p.current_quest) {
        put_text("Your current quest:", 7, 3);
        char task[200];
        if (quest_task_text(p.current_quest, 4, task, sizeof task)) {
            // From column 3, 69 characters end at column 71. A longer text is built again as two
            // halves, task and place, on two rows.
            if (std::strlen(task) <= 69) {
                put_text(task, 9, 3);
            } else {
                quest_task_text(p.current_quest, 1, task, sizeof task);
                put_text(task, 9, 3);
                quest_task_text(p.current_quest, 2, task, sizeof task);
                put_text(task, 10, 3);
            }
        }
        return;
    }
    put_text("Available Quests:", 7, 3);
    static constexpr const char* offers[] = {"An easy", "A moderate", "A difficult"};
    static constexpr uint8_t offer_colours[] = {LIGHT_GREEN, YELLOW, ORANGE};
    const int n = offer_count();
    for (int j = 0; j < n; j++) {
        format_bounded(line, sizeof line, "%c)", static_cast<char>('1' + j));
        put_text(line, 9 + j, 3);
        format_bounded(line, sizeof line, "%s quest.", offers[j]);
        put_text_colored(offer_colours[j], line, 9 + j, 7);
    }
    format_bounded(line, sizeof line, "%c-%c) Get a quest.", '1', static_cast<char>('0' + n));
    put_text(line, window_last_row() - 3, 3);
}

void take_quest(int choice) {
    player_record& p = *player;
    const int n = offer_count();
    if (p.current_quest) {
        message_show("Finish your current quest first!");
        return;
    }
    if (choice > n) {
        message_show("Unknown quest.");
        return;
    }
    // A choice of 0 or less means none was given, so the player is asked until a valid key or a
    // cancel.
    if (choice <= 0) {
        char prompt[40];
        format_bounded(prompt, sizeof prompt, "(Items %c-%c, ESC to exit)", '1', static_cast<char>('0' + n));
        for (;;) {
            char key = 0;
            if (!prompt_for_key(prompt, &key)) return;
            if (key >= '1' && key < '1' + n) {
                choice = key - '0';
                break;
            }
            bell_with_message("Illegal quest choice!");
        }
    }

    const int d = p.deepest_level < 2 ? 2 : 2 + random_below(2);
    // The quest lies two or three levels below the deepest one reached. The level t used to pick
    // the race also grows with power: deepest level 20, d = 2 and power 60 give o = 22 and t =
    // max(22, 40) + 0 + 1 = 41.
    const int o = std::max<int>(p.deepest_level, 1) + d;
    const int t = std::max(o, 2 * p.power / 3) + o / 30 + 1;
    // Because t is at least o + 1 and d at most 3, passing this test also keeps o at 86 or below,
    // well within the uint8_t fields it is stored in.
    if (t >= d + 85) {
        message_show("Alas, we have no quests that are worthy of you.");
        return;
    }

    if (!quest_list || size_limits.quests < 2) {
        message_show("You can't accept any more quests!");
        return;
    }
    int slot = 0;
    // The scan goes on after a free slot is found, because a later fixed quest on the same level
    // must still refuse the offer: lookups by level return only the first match.
    for (int i = 1; i < size_limits.quests; i++) {
        const quest_record& q = quest_list[i];
        if (q.kind == QUEST_KIND_FIXED) {
            if (q.level == o) {
                message_show("A greater task lies before you!");
                return;
            }
        } else if (!slot) {
            slot = i;
        }
    }
    if (!slot) {
        message_show("You can't accept any more quests!");
        draw_store_screen();
        return;
    }

    const int race = choose_quest_race(t);
    if (!race) {
        message_show("Alas, we have no quests that are worthy of you.");
        return;
    }
    const monster_kind& r = monster_kind_list[race];
    // With power 36 and fame 50, k is 3 + 5 = 8 and the count runs from 10 to 18. FRIENDS makes
    // that 20 to 36, FRIEND 13 to 24, and the clamp caps it at 70.
    const int k = divide_random_round(p.power, 12) + 5;
    int64_t count = k + random_below(k + 1) + divide_random_round(p.fame, 25);
    if (r.gen_flags & FRIENDS) count *= 2;
    else if (r.gen_flags & FRIEND) count = count * 4 / 3;
    count = std::clamp<int64_t>(count, 1, 70);

    quest_record& q = quest_list[slot];
    q.kind = QUEST_KIND_INN;
    q.to_kill = static_cast<int16_t>(count);
    q.killed = 0;
    q.level = static_cast<uint8_t>(o);
    q.reward_level = static_cast<uint8_t>(o);
    q.race = static_cast<int16_t>(race);
    // The countdown in tick_quest_deadline ignores the quest until this flag is set, so the
    // deadline of 3 does not run yet.
    q.deadline_active = 0;
    q.difficulty = static_cast<uint8_t>(choice);
    q.monster_learned = 0;
    q.deadline = 3;
    p.current_quest = static_cast<uint8_t>(o);

    const int c = choice;
    // The second roll is made only if the first fails. For c = 3 and o = 4 the limits are 30 and
    // 70, giving 30% kind 1, 49% kind 2 and 21% kind 3. For c = 1 kind 1 is certain up to level 3
    // and gone from level 10.
    if (random_below(100) < 180 - 30 * c - 15 * o) q.reward_kind = 1;
    else if (random_below(100) < 180 - 30 * c - 5 * o) q.reward_kind = 2;
    else q.reward_kind = 3;

    refresh_status_item(9, false);
    draw_store_screen();
}

void tick_quest_deadline(int mode) {
    player_record& p = *player;
    if (!p.current_quest || !quest_list) return;
    const int slot = quest_slot_at_depth(p.current_quest);
    if (!slot) return;
    quest_record& q = quest_list[slot];
    // Time does not count against the player while on the quest's own level.
    if (q.kind != QUEST_KIND_INN || !q.deadline_active || q.level == 0 || p.dungeon_level == q.level) return;
    // Mode 1 lets one call in 300 through and mode 2 one in 3; with another mode each call counts.
    if (mode == 1 && random_below(300) != 0) return;
    if (mode == 2 && random_below(3) != 0) return;

    // From 3, the first two counted ticks warn and the third fails the quest. A deadline already
    // at 0 is not decremented, which would wrap, and fails at once.
    if (q.deadline != 0) q.deadline--;
    if (q.deadline != 0) {
        message_typed_sound(msg_type_211, 500, "You are in danger of failing in your quest!");
        return;
    }
    // The failure goes into the first free memory entry, and is not recorded when none is free.
    // This must come before q.level is cleared, since the level is copied.
    for (quest_memory& m : p.quest_memories) {
        if (m.kind != 0) continue;
        m.kind = q.kind;
        m.quest = q.level;
        m.race = q.race;
        m.count = q.to_kill;
        m.completed = 0;
        break;
    }
    q.level = 0;
    q.reward_kind = 0;
    p.current_quest = 0;
    bell_with_message(nullptr);
    message_typed_sound(msg_type_203, 500, "You have failed in your quest!");
    // The loss is about a tenth of fame plus 5, so fame 50 drops to 40, and fame of 0 turns
    // negative.
    p.fame = clamp16(static_cast<int64_t>(p.fame) - (divide_random_round(p.fame, 10) + 5));
    refresh_status_item(5, false);
    refresh_status_item(9, false);
    if (option_on(option_id::disturb_minor)) interrupt_player(0);
}

void top_up_quest_monsters() {
    const player_record& p = *player;
    if (!p.current_quest || !quest_list || !level_width || !level_height) return;
    const int slot = quest_slot_at_depth(p.current_quest);
    if (!slot) return;
    const quest_record& q = quest_list[slot];
    if (q.kind != QUEST_KIND_INN || q.level == 0 || !valid_race(q.race)) return;
    const monster_kind& r = monster_kind_list[q.race];
    if (r.gen_flags & UNIQUE) return;
    bool compacted = false;
    // The population is read afresh on each pass, so the loop relies on spawn_monster raising it.
    while (r.population < q.to_kill - q.killed) {
        int y = 0, x = 0;
        bool found = false;
        // The tries are bounded because a crowded or small level may have no fitting grid more
        // than 20 away; the top-up then gives up.
        for (int tries = 0; tries < QUEST_TOP_UP_GRID_TRIES && !found; tries++) {
            y = random_below(level_height);
            x = random_below(level_width);
            found = monster_can_occupy(q.race, y, x, false, false) && grid_distance(y, x, p.pos_y, p.pos_x) > 20;
        }
        if (!found) return;
        if (spawn_monster(y, x, q.race, false, false)) continue;
        // The monster list is compacted at most once per call; a spawn that fails after that ends
        // the top-up.
        if (compacted) return;
        compact_monster_list(64);
        compacted = true;
        if (!spawn_monster(y, x, q.race, false, false)) return;
    }
}

void make_quest_reward(int level, int kind, int difficulty) {
    int b = 3 * difficulty;
    if (difficulty > 3) {
        b = 9;
        difficulty = 3;
    }
    // The depth is raised for the whole payment and put back below, so a return added in between
    // would leave it changed. Level 20 at difficulty 2 gives b = 6 and a depth of 30.
    const int16_t saved_depth = object_depth;
    object_depth = static_cast<int16_t>(std::clamp(level + b + 4, 0, 127));
    bool paid = false;
    if (kind == 1) {
        pay_gold_reward(level, difficulty);
        paid = true;
    } else {
        // Fame 20 and level 20 give (10 + 30 + 4) * 43 = 1892, and difficulty 2 raises that to
        // 2365. Wearable items must reach it in full, others only half, 1182.
        int64_t threshold = (static_cast<int64_t>(player->fame) / 2 + 30 + level / 5) *
                            (static_cast<int64_t>(player->fame) + level + 3);
        if (difficulty == 2) threshold = threshold * 5 / 4;
        else if (difficulty == 3) threshold = threshold * 6 / 4;
        for (int attempt = 0; attempt < QUEST_REWARD_TRIES && !paid; attempt++) {
            // The first level / 3 attempts ask for ordinary objects: at level 20, attempts 0 to 5
            // do, and those from 6 on ask for good ones.
            const bool good = attempt >= level / 3;
            object_entry o{};
            if (!create_object_for_depth(&o, good, good && kind == 3, false)) continue;
            if (o.artifact_idx) {
                // Artifacts are not paid out; clearing the mark lets the discarded one be created
                // again later.
                if (artifact_list && o.artifact_idx < size_limits.artifacts) artifact_list[o.artifact_idx].created = 0;
                continue;
            }
            if (o.tval == tval.light && random_below(2) == 0) continue;
            o.flags3 &= ~object_flags3.HIDDEN_CURSE;
            // The whole stack is valued, so several cheap items can reach the threshold together.
            const int64_t value = static_cast<int64_t>(object_true_price(o)) * o.quantity;
            if (value < (tval_is_wearable(o.tval) ? threshold : threshold / 2)) continue;
            if (!reward_fits_type(&o, b)) continue;
            place_dropped_object(&o, 0, player->pos_y, player->pos_x, 0);
            paid = true;
        }
        // When no attempt produced a fitting object, gold is paid instead.
        if (!paid) pay_gold_reward(level, difficulty);
    }
    object_depth = saved_depth;
    // This comes on top of the reward, whichever kind was paid, and is skipped if the kind is not
    // found.
    if (player->black_breath_afflicted) {
        const int k = find_kind_quietly(tval.food, 37);
        if (k) {
            object_entry cure{};
            fill_object_from_kind(&cure, k);
            place_dropped_object(&cure, 0, player->pos_y, player->pos_x, 0);
        }
    }
}
