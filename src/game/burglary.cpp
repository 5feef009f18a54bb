/*
 * Lets the player rob a monster or set a monster trap on a grid picked with the alter command. A
 * trap takes several calls on the same grid, with the progress kept in the player record and the
 * command set to repeat itself. A theft compares a skill roll with a difficulty built from the
 * monster and the surroundings, then settles loot, discovery, practice and alarm in that order.
 * theft_alert ties thefts together: being caught raises it, which makes the next theft harder and
 * in the end has it refused.
 */
#include "game/burglary.h"

#include <algorithm>
#include <cstdio>

#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "state/monster_data.h"
#include "game/play_stand_ins.h"
#include "magic/monsters_in_view.h"
#include "monsters/monster_stand_ins.h"
#include "monsters/cunning.h"
#include "monsters/monster_damage.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/monster_turn.h"
#include "state/char_tables.h"
#include "player/experience.h"
#include "player/pending_updates.h"
#include "player/side_panel.h"
#include "player/timed_states.h"
#include "world/grids.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "world/trap_list.h"

// The quotes are part of the strings because they are printed straight after "cries out". The list
// must hold VICTIM_OUTCRY_COUNT entries: a shorter one would compile, leaving null pointers for
// the random pick.
const std::array<const char*, VICTIM_OUTCRY_COUNT> victim_outcries = {
    "\"Thief! Thief!\"", "\"Give that back!\"", "\"My purse!\"", "\"Stop, robber!\"",
    "\"Guards! Guards!\"", "\"Someone stop that cutpurse!\"", "\"Hands off!\"", "\"I saw that!\"",
    "\"You'll pay for that!\"", "\"Robbery!\"", "\"Come back here!\"", "\"Sneak-thief!\"",
    "\"That was mine!\"", "\"Catch the pickpocket!\"", "\"Help! I've been robbed!\"", "\"Villain!\"",
    "\"Not my treasure!\"", "\"After the thief!\"", "\"Nobody robs me!\"", "\"Raise the alarm!\"",
};


namespace {

constexpr int TRAP_SETTING_TURNS = 3;
constexpr int ALTER_COMMAND_KEY = '+';
constexpr int WORK_REPEATS = 99;

}  // namespace

// Each call first repeats all the checks, so blindness or confusion that sets in halfway stops the
// work. The number of traps allowed at once grows with burglary, from 1 to 6.
bool set_monster_trap(int y, int x, int direction) {
    if (monster_trap_count >= skill_blend(SKILL_BURGLARY, 1, 6)) {
        message_show("You must disarm an existing trap to free up your equipment.");
        return false;
    }
    if (!trap_placement_allowed(y, x)) {
        message_show("You cannot place a trap here.");
        return false;
    }
    if (player->counter_blind) {
        message_show("You can't see anything.");
        return false;
    }
    if (player->counter_confused) {
        message_show("You are too confused!");
        return false;
    }
    if (player->counter_hallucinating) {
        message_show("You are hallucinating!");
        return false;
    }
    if (player->counter_berserk) {
        message_show("You are too berserk!");
        return false;
    }
    if (player->shape) {
        message_show("You cannot set traps while shapechanged.");
        message_show("Use the ']' command to return to your normal form.");
        return false;
    }
    // Work on another grid starts again from zero; only calls for the same grid add up.
    if (player->trap_setting_y != y || player->trap_setting_x != x) {
        player->trap_setting_turns = 0;
        player->trap_setting_y = static_cast<uint8_t>(y);
        player->trap_setting_x = static_cast<uint8_t>(x);
    }
    player->trap_setting_turns++;
    if (player->trap_setting_turns >= TRAP_SETTING_TURNS) {
        if (!set_random_trap(y, x, TRAP_MONSTER_TRAP, player->dungeon_level)) {
            message_show("You cannot set a trap here.");
            return false;
        }
        message_show("You set a monster trap.");
        player->trap_setting_turns = 0;
        player->trap_setting_y = 0;
        player->trap_setting_x = 0;
        // Drops what is left of the WORK_REPEATS, since the trap is done at the third call.
        player->command_repeats = 0;
        player->pending_redraw |= pending_redraw.activity;
        return true;
    }
    message_show("Setting a monster trap...");
    // Key and direction are stored so that the repeats come back to this grid through the alter
    // command, even if another command led here.
    player->current_command = ALTER_COMMAND_KEY;
    player->command_repeats = WORK_REPEATS;
    player->command_direction = static_cast<int16_t>(direction);
    return true;
}

namespace {

// These bits are looked up by flag name at compile time, so they follow the name tables if a flag
// moves.
constexpr uint32_t RACE_SMART = monster_flag(monster_behaviour_flag_names, "SMART");
constexpr uint32_t DROP_GOOD = monster_flag(monster_gen_flag_names, "DROP_GOOD");
constexpr uint32_t DROP_GREAT = monster_flag(monster_gen_flag_names, "DROP_GREAT");
constexpr uint32_t DROP_CHEST = monster_flag(monster_gen_flag_names, "DROP_CHEST");
constexpr uint16_t ESCAPE_POWER = 0x0004;
constexpr int REALM_PRIEST = 2;
constexpr int STATUS_ITEM_ESCAPE = 14;

void raise_alarm(bool angry, const char* text, bool near_only) {
    wake_and_anger_monsters(0, angry, text);
    monsters_notice_cunning(player->pos_y, player->pos_x, near_only, false);
}

}  // namespace

void steal_from_monster(int y, int x) {
    if (!grid_in_level(y, x)) return;
    const int index = cave_monster_index[y][x];
    dungeon_monster* m = index > 0 ? monster_at_slot(index) : nullptr;
    if (!m) return;
    const monster_kind& r = monster_kind_list[m->race];
    // The limit runs from 3 to 5 with stealth. An alert above it refuses the theft, and one equal
    // to it asks first.
    const int limit = skill_blend(SKILL_STEALTH, 3, 5);
    // A theft not tried takes no time, though the alter command has set its turn.
    if (theft_alert > limit) {
        message_show("You dare not steal anything with the dungeon in such an uproar.");
        player->command_energy = 0;
        return;
    }
    if (theft_alert == limit &&
        !prompt_yes_no("Everyone is keeping a lookout for you.  Are you sure you want to steal again so soon?")) {
        player->command_energy = 0;
        return;
    }
    player->command_energy = 100;

    // The clamp keeps the index inside stat_adj_disarm.
    const int dex = std::clamp<int>(player->stat_table_index[STAT_DEX], 0, STAT_TABLE_SIZE - 1);
    const int s = skill_blend(SKILL_BURGLARY, 0, 130) - 256 + 2 * stat_adj_disarm[dex];
    const int level = r.level;
    // At level 20, with the monster 10 faster than the player, d starts at 20 + 5 + 10 * 20 / 40 =
    // 30. Each blow that steals gold or items adds 30.
    int d = level + 5 + (m->speed - player->current_speed) * level / 40;
    for (const monster_blow& b : r.blows)
        if (b.effect == blow_effect("EAT_GOLD") || b.effect == blow_effect("EAT_ITEM")) d += 30;
    if (m->sleep) d = d * 2 / 3;
    if (player_grid_dark()) d = d * 2 / 3;
    if (player_hidden_from_monster(index, false)) d = d * 2 / 3;
    // Added after the cuts for sleep, darkness and hiding, so those don't soften the alert: a d of
    // 30 on a sleeping monster falls to 20, and an alert of 2 brings it to 40.
    d += 10 * theft_alert;
    if (m->status & monster_status.wary) d = d * 3 / 2;
    // Only the first match counts, so a monster with several drop flags is charged for the chest
    // alone: 40 becomes 2 * 40 + 20 = 100.
    if (r.gen_flags & DROP_CHEST) d = 2 * d + 20;
    else if (r.gen_flags & DROP_GREAT) d = 3 * d / 2 + 5;
    else if (r.gen_flags & DROP_GOOD) d = 4 * d / 3;

    // The roll lies between a third of s and s: 44 gives 14 to 44. A negative s would make the
    // range empty, so max keeps it at 1 and the roll is then s / 3.
    const int roll = s / 3 + random_below(std::max(s - s / 3 + 1, 1));
    bool stolen = false, caught = false, unseen = false;
    if (d < roll) {
        stolen = drop_monster_treasure(1, true, *m);
        if (!stolen) message_show("You burgle only dust.");
        // Even a successful theft is noticed half the time. If nothing was found and nobody
        // noticed, neither caught nor unseen is set, and the alarm check below still runs.
        if (random_below(2) == 0) {
            if (stolen) {
                message_show("Your theft goes undiscovered!");
                unseen = true;
            }
        } else {
            caught = true;
        }
    } else if (random_below(4) == 0) {
        message_show("You fail to steal anything, but luckily avoid detection.");
        unseen = true;
    } else {
        caught = true;
    }

    if (caught) {
        m->sleep = 0;
        // The wary mark makes the next theft from this monster half as hard again.
        m->status |= monster_status.aware | monster_status.wary;
        if (m->haste < 5) m->haste = 5;
        char name[80];
        format_monster_name(name, sizeof name, *m, 0);
        if (stolen && (r.behaviour_flags & RACE_SMART) && random_below(4) == 0)
            message_printf("%^s cries out %s", name, victim_outcries[random_below(VICTIM_OUTCRY_COUNT)]);
        else if (d < roll)
            message_printf("You have angered %s.", name);
        else
            message_format_typed(msg_type_211, 0, "%^s reacts quickly, and you are caught red-handed!", name);
        // Stops at 255 so that the counter can't go past that value.
        if (theft_alert < 255) theft_alert++;
    }
    if (stolen) {
        const int depth = player->dungeon_level;
        // Practice grows with the square of the depth: depth 30 gives 900 / 3 + 5 = 305.
        add_skill_practice(depth * depth / 3 + 5, SKILL_BURGLARY);
    }
    player->pending_update |= pending_update.bonuses;
    process_pending_updates();

    if (!unseen) {
        // Compared after the rise above: with a limit of 4, a thief caught at alert 4 moves to 5,
        // which sets off the uproar and has the next theft refused.
        if (theft_alert > skill_blend(SKILL_STEALTH, 3, 5))
            raise_alarm(true, "The hue and cry sounds!  The entire dungeon is in an uproar!", false);
        else if (theft_alert > skill_blend(SKILL_STEALTH, 1, 3) || random_below(8) == 0)
            raise_alarm(false, "You hear hunting parties scouring the area for a notorious burglar.", true);
    }
    // The escape is used up by one theft, whether it succeeded or not, and carries the player 6 to
    // 12 grids by skill.
    if (player->melee_specials & ESCAPE_POWER) {
        player->melee_specials &= static_cast<uint16_t>(~ESCAPE_POWER);
        message_show("You escape into the shadows!");
        random_teleport_player(skill_blend(SKILL_BURGLARY, 6, 12), 1);
        refresh_status_item(STATUS_ITEM_ESCAPE, false);
        player->pending_redraw |= pending_redraw.conditions;
    }
    if (player->realm == REALM_PRIEST && r.default_char == 'A')
        change_divine_anger(player->counter_divine_anger + 25 + random_below(26));
}
