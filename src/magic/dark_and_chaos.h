#pragma once
// Three effects that string several projections and monster changes
// together: the darkness that strengthens the monsters of the dark, the
// backfire of the staff of power and the chaos storm of the staff of chaos.

// Forgets the map, strikes the player with darkness unless resisted, puts
// out the floor's fuelled lights and empowers the dark monsters while it
// strikes the others (orcs, undead and the morgul-magic races are spared).
void empower_monsters();
// Damage 2 x power + 0..100: on the user (a radius-5 strike, deep cuts and
// half the mana, every monster enraged), or a radius-5 ball around the user.
void staff_backfire(bool turns_on_user, int power);
// A chaos blast of radius chaos_cast_level + 3, then a storm of random
// beams, balls and quakes of falling strength that may call the hounds of
// chaos; the chaos cast level then rises.
void hounds_of_chaos(int power);
