#pragma once
// Routines of the combat commands that the skill screen calls, behind a
// pointer so that tests can watch them.

// The barehanded style switch; toggle_unarmed_style unless replaced.
extern void (*toggle_unarmed_style_hook)();
