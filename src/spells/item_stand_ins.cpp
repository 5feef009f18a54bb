#include "spells/item_stand_ins.h"

#include "core/messages.h"
#include "objects/object_record.h"

effect_description activation_effect(int mode, object_entry* o) {
    if (!o || o->activation == 0) return {};
    if (mode == EFFECT_MODE_USE) {
        message_show("Undefined activation.");
        o->timeout = 0;
        return {};
    }
    return describe_effect("%s", "Undefined activation.");
}

void hounds_of_chaos(int) {}

void show_character_attributes(int) {}
