#pragma once
// Forging weapons, armour, launchers and ammunition from components: each
// forged object is designed in the scratch slot 0 of the artifact list with a
// power budget from the crafter's skill and the component, optionally shaped
// first on the forge screens.

#include <cstdint>

struct object_entry;

// The artifact slot forged designs are made in; cleared whenever a forge ends.
constexpr int FORGE_DESIGN_SLOT = 0;

// Each asks which class to forge; true when the turn was used.
bool forge_weapon_command();
bool forge_armour_command();
bool forge_missile_command();

// Forges an object of the class (26 any launcher) with the skill value;
// true when a component was used up (the object made or destroyed).
bool forge_object(int skill, int object_class, const char* noun);

// A forge failed twice over: a blast of shards around the player and, when
// the design was strong, an earthquake.
void forge_explosion(const char* name, int32_t total);
// The level limit of the menu for a skill value and the component's level.
int forge_level_limit(int skill, int component_level);
// The skill whose blend limits what can be forged of the kind, -1 for none.
int forge_weapon_skill(const object_entry& o);
// The budget of a design: the type budget b0 scaled by the limit less r.
int32_t forge_budget(int32_t b0, int limit, int r);
// The weight of a design made with a component of that sub-type.
int16_t forged_weight(int weight, int component_sub_type);
// Copies the finished design into the object (weight aside).
void copy_forged_design(object_entry* o, int artifact);
// Resistances and immunities to the four elements make the object ignore them.
void add_forged_ignore_flags(object_entry* o);
