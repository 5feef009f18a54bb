#pragma once
// Small interface commands of the play loop: redrawing everything, the last
// message, notes, the version, the level feeling and the current quest.

#include <cstdint>

// Ctrl-R: redraws every window from scratch.
void redraw_everything();
// A full-screen view that stays up across a full redraw (the store's screen
// while the player is in a building): redraw_everything draws it again after
// the play screen. Null otherwise.
extern void (*full_view_redraw_hook)();
// The level feeling; arrival is non-zero when called on arriving.
void announce_level_feeling(uint8_t arrival);
// Ctrl-O: the newest message again on the top row.
void show_previous_message();
// ':': a note of the player's into the message log.
void take_note_command();
// 'V': the version line.
void show_version_message();
// Ctrl-Q: the quest taken at the inn.
void show_quest_status();
