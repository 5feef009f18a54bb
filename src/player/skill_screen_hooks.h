#pragma once
// Routines of the combat commands that the skill screen calls.

// stand-in: the barehanded style switch of the melee commands; unset leaves
// the style as it is.
extern void (*toggle_unarmed_style_hook)();
