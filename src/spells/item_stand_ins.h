#pragma once
// Routines that the object effects call and that other parts of the game
// own; each keeps its final name and arguments and is marked with what it
// lacks until that part is built.

#include <array>

// stand-in: the object property table (object_flag_info) is not built; its
// rows 0..5 name the six stats, and these are their words.
extern const std::array<const char*, 6> stat_property_names;
