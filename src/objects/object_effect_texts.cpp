/*
 * Runs the spell routines in describe mode and hands back only their text; those routines take a
 * pointer to a writable object, so each function passes a local copy that is dropped on return.
 */
#include "objects/object_effect_texts.h"

#include "spells/activations.h"
#include "spells/device_effects.h"
#include "spells/effect_support.h"
#include "spells/one_shot_effects.h"

std::string device_effect_text(const object_entry& o) {
    object_entry copy = o;
    bool identified = false, used = false;
    return device_object_effect(EFFECT_MODE_DESCRIBE, &copy, &identified, &used, false).text;
}

std::string one_shot_effect_text(const object_entry& o) {
    object_entry copy = o;
    return one_shot_object_effect(EFFECT_MODE_DESCRIBE, &copy).text;
}

std::string activation_effect_text(const object_entry& o) {
    object_entry copy = o;
    return activation_effect(EFFECT_MODE_DESCRIBE, &copy).text;
}
