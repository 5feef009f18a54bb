#pragma once
// Points the hooks through which other modules reach the displacement
// routines and the effects on the player at those routines; start-up calls
// it. Tests leave the hooks unset or put doubles in.
void install_effect_routine_hooks();
