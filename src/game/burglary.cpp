#include "game/burglary.h"

#include "core/messages.h"
#include "player/player_record.h"
#include "player/skills.h"
#include "world/trap_list.h"

namespace {

constexpr int TRAP_SETTING_TURNS = 3;
constexpr int ALTER_COMMAND_KEY = '+';
constexpr int WORK_REPEATS = 99;

}  // namespace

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
        player->command_repeats = 0;
        player->pending_redraw |= pending_redraw.activity;
        return true;
    }
    message_show("Setting a monster trap...");
    player->current_command = ALTER_COMMAND_KEY;
    player->command_repeats = WORK_REPEATS;
    player->command_direction = static_cast<int16_t>(direction);
    return true;
}
