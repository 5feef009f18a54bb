#pragma once
// The command dispatcher: one command key becomes one call of its routine.

#include <array>

using command_routine = void (*)();

// The routine of each key 0..126 of the original key set; null where the
// routine does not exist yet, so the key behaves as an unknown one. Keys with
// their own logic (Ctrl-W, Ctrl-X, 'Q' (retiring a winner), '+', '~', the silent keys) are not
// in the table.
extern std::array<command_routine, 127> command_table;

// The look command in its pointer mode, for a click.
extern void (*pointer_look_hook)();
// The knowledge menu, for '~' after a known key.
extern void (*knowledge_menu_hook)();
// The alter command (argument 0 after a count, else 1); null until it exists.
extern void (*alter_command_hook)(int mode);

void dispatch_command_key();
// True when wizard mode may be entered; asks the first time.
bool confirm_wizard_mode();
