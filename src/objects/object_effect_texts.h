#pragma once
// The short descriptions of an object's magic that the information text and
// the dump summary show: the effect routines' describe mode on a copy of the
// object, so nothing about the object changes.

#include <string>

#include "state/object_record.h"

// A staff's, wand's or rod's effect.
std::string device_effect_text(const object_entry& o);
// A food's, potion's or scroll's effect.
std::string one_shot_effect_text(const object_entry& o);
// The object's activation; "" for none.
std::string activation_effect_text(const object_entry& o);
