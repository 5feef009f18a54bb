#pragma once
// Points level generation's service hooks at the object, monster and map
// routines, so that make_level builds a level that can be played.
void install_generation_services();
