#include "objects/object_effect_texts.h"

// TEMPORARY: the effect routines come with the use and activation code.
std::string device_effect_text(const object_entry&) { return ""; }
std::string one_shot_effect_text(const object_entry&) { return ""; }
std::string activation_effect_text(const object_entry&) { return ""; }
int object_success_chance(const object_entry&) { return 100; }
