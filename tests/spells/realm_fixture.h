#pragma once
// The spell fixture with a caster of one of the three later realms under its
// oath, one cast of a case with keys answering its prompts, and worn objects
// for the curse spells.

#include "spell_fixture.h"

#include "monsters/monster_list.h"
#include "player/timed_states.h"

class realm_spell_test : public spell_test {
protected:
    // The realm's skill and Spellcasting at those levels, under the realm's oath.
    static void realm_caster(int realm, int realm_skill = 100, int spellcasting = 100) {
        caster(realm, realm_skill, spellcasting);
        player->oath = static_cast<uint8_t>(1u << realm);
        player->mana_max = player->mana_now = 200;
    }

    // A lit room of h x w with the caster in its middle, the view worked out.
    void lit_room(int h, int w) {
        picture(open_room(h, w, '.'));
        light_level();
        recompute_view_and_light();
    }

    // One cast of the case of the character's realm, as the frame runs it
    // after a successful roll (no bookkeeping).
    static spell_cast_context cast_case(int index, const std::string& script = "") {
        keys(script);
        message_line_busy = 0;
        message_column = 0;
        player->command_direction = 0;
        effect_source_code = SPELL_EFFECT_SOURCE;
        spell_cast_context c = spell_context_for(index);
        realm_spell_cases[player->realm](SPELL_MODE_CAST, index, c);
        return c;
    }

    // A known object of the kind worn in the slot, with flags3 added.
    static object_entry& wear(int slot, int type, int sub_type, uint32_t flags3) {
        object_entry o{};
        fill_object_from_kind(&o, find_kind_quietly(type, sub_type));
        o.knowledge |= object_knowledge.known;
        o.flags3 |= flags3;
        inventory[static_cast<size_t>(slot)] = o;
        return inventory[static_cast<size_t>(slot)];
    }
};
