/*
 * Runs the one routine that belongs to the current command key. Keys with special handling go
 * through a switch; the rest index a table of plain function pointers, where null means unknown.
 * The result of run_command_key drives help_context: an unknown key sets it to 1, so that a
 * following '~' opens help, and a handled key sets it back to 0. Scratch flags are cleared after
 * each key, known or not.
 */
#include "game/dispatcher.h"

#include "game/melee.h"

#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "data/savefile_files.h"
#include "game/colors_menu.h"
#include "game/interface_commands.h"
#include "game/knowledge_menu.h"
#include "game/look_commands.h"
#include "game/macro_menu.h"
#include "game/message_recall.h"
#include "game/option_menus.h"
#include "game/visuals_menu.h"
#include "game/ranged_attacks.h"
#include "game/screenshot.h"
#include "game/symbol_command.h"
#include "game/movement.h"
#include "game/pickup.h"
#include "game/running.h"
#include "objects/object_commands.h"
#include "game/bash_alter.h"
#include "objects/chests.h"
#include "game/digging.h"
#include "game/doors.h"
#include "game/stairs_walk.h"
#include "state/player_record.h"
#include "player/skill_screen.h"
#include "player/talents.h"
#include "player/shapes.h"
#include "player/sheet_command.h"
#include "spells/spell_menu.h"
#include "spells/spell_routine.h"
#include "spells/use_commands.h"
#include "world/map_draw.h"

namespace {

// Keeps the low five bits: 'F' is 0x46, so ctrl('F') is 6. Results lie in 0 to 31 and so fit the
// table.
constexpr int ctrl(char c) { return c & 0x1f; }

// The wrappers from here on fix the arguments of their calls, because a command_routine takes
// none.
void level_feeling_command() { announce_level_feeling(0); }
void normal_form_command() { return_to_normal_form(true); }
// Declared early because the table builder needs its address.
void help_command();
void look_around_command() { look_command(0); }
// A click on the map looks from the clicked grid.
void pointer_look() { look_command(0x20); }
void cast_command() { run_spell(SPELL_MODE_CAST, 0); }
void eat_command() { use_object(80); }
void quaff_command() { use_object(75); }
void read_command() { use_object(70); }
void use_staff_command() { use_device(55); }
void aim_wand_command() { use_device(65); }
void zap_rod_command() { use_device(66); }

// The array starts out all null, so a key not assigned here is unknown unless run_command_key
// handles it first. An entry for a key in that switch would never be reached.
constexpr std::array<command_routine, 127> initial_command_table() {
    std::array<command_routine, 127> t{};
    t[ctrl('F')] = level_feeling_command;
    t[ctrl('S')] = save_command;
    t[ctrl('R')] = redraw_everything;
    t[ctrl('P')] = message_recall_screen;
    t[','] = hold_command;
    t['-'] = jump_command;
    t['.'] = run_command;
    t[';'] = walk_command;
    t['<'] = go_up_command;
    t['>'] = go_down_command;
    t['?'] = help_command;
    t['M'] = reduced_map_command;
    t['S'] = toggle_sneaking;
    t['o'] = open_command;
    t['c'] = close_command;
    t['T'] = tunnel_command;
    t['D'] = disarm_command;
    t['B'] = bash_command;
    t['R'] = rest_command;
    t['g'] = pickup_command;
    t['j'] = spike_command;
    t['s'] = search_command;
    t['i'] = inventory_command;
    t['e'] = equipment_command;
    t['w'] = wield_command;
    t['t'] = take_off_command;
    t['d'] = drop_command;
    t['k'] = destroy_command;
    t['I'] = examine_command;
    t['C'] = character_sheet_command;
    t['{'] = inscribe_command;
    t['}'] = uninscribe_command;
    t['F'] = refill_command;
    t[ctrl('E')] = toggle_item_windows_command;
    t['|'] = toggle_unarmed_style;
    t[']'] = normal_form_command;
    t['$'] = skill_screen;
    t['['] = talents_command;
    t['*'] = target_command;
    t['l'] = look_around_command;
    t['L'] = locate_command;
    t['('] = light_douse_command;
    t['/'] = identify_symbol_command;
    t['f'] = fire_missile_command;
    t['v'] = throw_object_command;
    t['m'] = cast_command;
    t['p'] = cast_command;
    t['b'] = browse_command;
    t['E'] = eat_command;
    t['q'] = quaff_command;
    t['r'] = read_command;
    t['u'] = use_staff_command;
    t['a'] = aim_wand_command;
    t['z'] = zap_rod_command;
    t['A'] = activate_command;
    t[ctrl('O')] = show_previous_message;
    t[ctrl('Q')] = show_quest_status;
    t[':'] = take_note_command;
    t['V'] = show_version_message;
    t['='] = options_main_menu;
    t['@'] = macro_keymap_menu;
    t['%'] = visuals_command;
    t['&'] = colors_menu;
    t[')'] = screenshot_command;
    return t;
}

// An installed hook replaces the built-in help instead of adding to it.
void help_command() {
    if (show_context_help_hook)
        show_context_help_hook();
    else
        show_context_help();
}

// Further unknown keys leave help_context at 1, so '~' still leads to help after several of them.
void unknown_key() {
    put_line("Type '?' for help, or '~' to review commands.", 0, 0);
    player->help_context = 1;
}

// Leaving needs no question. The redraw follows in every case, even when the player declines.
void toggle_wizard_mode() {
    if (player->wizard_mode) {
        player->wizard_mode = 0;
        message_show("Wizard mode off.");
    } else if (confirm_wizard_mode()) {
        player->wizard_mode = 1;
        message_show("Wizard mode on.");
    }
    redraw_everything();
}

// Only sets flags; nothing is saved in this function, and the dispatcher still finishes its own
// cleanup after it returns.
void save_and_quit() {
    player->game_running = 0;
    player->leave_level = 1;
}

// Runs the key's routine; false for an unknown key.
bool run_command_key(int key) {
    switch (key) {
    case ctrl('W'):
        toggle_wizard_mode();
        return true;
    case ctrl('X'):
        save_and_quit();
        return true;
    case 'Q':
        if (!player->winner) {
            save_and_quit();
            return true;
        }
        retire_or_suicide();
        return true;
    case '+':
        if (!alter_command_hook) return false;
        alter_command_hook(player->command_counted ? 0 : 1);
        return true;
    // Unknown key, '~', '~' gives help first and then the knowledge menu, since the first '~'
    // counts as handled and resets help_context.
    case '~':
        if (player->help_context == 1) {
            help_command();
            return true;
        }
        if (!knowledge_menu_hook) return false;
        knowledge_menu_hook();
        return true;
    // Has to be caught here, because the range test below rejects negative keys. A pointer event
    // that does not qualify still counts as handled, so it brings up no hint.
    case -1:
        if (key_event_record.kind == 4 && key_event_record.button <= 1 && pointer_look_hook) pointer_look_hook();
        return true;
    // Nothing runs, but counting as handled cancels a pending help context.
    case ctrl('G'):
    case '\n':
    case '\r':
    case 27:
    case ' ':
        return true;
    default:
        break;
    }
    // The range test comes first because key is used as an index: 200 is reported as unknown
    // without a table lookup.
    if (key < 0 || key > 126 || !command_table[key]) return false;
    command_table[key]();
    return true;
}

}  // namespace

// Not const, so an entry can be replaced at run time.
std::array<command_routine, 127> command_table = initial_command_table();
void (*pointer_look_hook)() = pointer_look;
void (*knowledge_menu_hook)() = knowledge_menu;
void (*alter_command_hook)(int mode) = nullptr;

// The flag is set only after a yes, and from then on calls return true without asking. A refusal
// changes nothing, so the question comes up again next time.
bool confirm_wizard_mode() {
    if (player->score_flags & score_flags.used_wizard) return true;
    message_show("You are about to enter 'wizard' mode for the first time!");
    message_show("This is a form of cheating, and your game will not be scored!");
    settle_message_line();
    if (!prompt_yes_no("Are you sure you want to enter wizard mode?")) return false;
    player->score_flags |= score_flags.used_wizard;
    return true;
}

void dispatch_command_key() {
    // Comes before the routine runs, because commands change the player's command fields;
    // begin_direction_command, for one, clears command_quantity.
    remember_command_for_repeat();
    const int key = player->current_command;
    if (run_command_key(key))
        player->help_context = 0;
    else
        unknown_key();
    command_scratch_flags.fill(0);
}
