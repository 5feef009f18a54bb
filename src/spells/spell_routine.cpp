/*
 * Casts, describes and prices the spells of the character's realm through one entry point,
 * run_spell. A cast goes through a fixed sequence of checks, book and spell prompts, failure roll,
 * effect and bookkeeping, while the other modes go to the realm's case routine. Both paths hand
 * that routine a context with the character's strength in the realm, and a cast reads back from it
 * whether to cancel, change the price or assume a shape. Prices travel through the global
 * spell_mana_cost, so a caller must copy the value before anything else asks for another price.
 */
#include "spells/spell_routine.h"

#include <algorithm>

#include "core/format.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "core/sound_delay.h"
#include "state/options.h"
#include "state/play_state.h"
#include "magic/player_effects.h"
#include "objects/item_prompt.h"
#include "state/object_record.h"
#include "player/experience.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "player/shapes.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "spells/druid_spells.h"
#include "spells/necromancer_spells.h"
#include "spells/priest_spells.h"
#include "spells/realm_words.h"
#include "spells/spell_failure.h"
#include "spells/spell_menu.h"
#include "spells/wizard_spells.h"
#include "world/grids.h"
#include "world/level_mapping.h"

namespace {

struct realm_words {
    const char* verb;
    const char* book;
    const char* prompt;
    const char* none;
};

// Row 0 is never used: the Warrior is refused before any word is needed.
constexpr realm_words words_by_realm[REALM_COUNT] = {
    {"cast", "magic book", "Use which magic book?", "You have no magic books that you can use."},
    {"cast", "magic book", "Use which magic book?", "You have no magic books that you can use."},
    {"chant", "holy book", "Use which holy book?", "You have no holy books that you can use."},
    {"evoke", "stone", "Use which stone of lore?", "You have no stones that you can use."},
    {"perform", "tome", "Use which tome?", "You have no tomes that you can use."},
};

constexpr int PRIEST_REALM = 2;
constexpr int NECROMANCER_REALM = 4;

// A realm number beyond the tables counts as realm 0, which may_cast_check refuses, so the result
// can index words_by_realm and realm_spell_cases without a further range check.
int character_realm() { return player->realm < REALM_COUNT ? player->realm : 0; }

void flush_on_failure() {
    if (option_on(option_id::flush_failure)) request_input_flush(1);
}

// The cost charged: what the player has, or fainting for the shortfall.
void charge_mana(int cost, int level) {
    if (player->mana_now >= cost) {
        player->mana_now = static_cast<int16_t>(player->mana_now - cost);
        return;
    }
    const int had = std::max<int>(player->mana_now, 0);
    player->mana_now = 0;
    player->mana_fraction = 0;
    message_show(character_realm() == NECROMANCER_REALM ? "You collapse after the ritual!"
                                                        : "You faint from the effort!");
    // With 3 mana against a cost of 10 the shortfall is 7. It is compared with a roll of 1 to 15,
    // so paralysis follows 6 times in 15 and adds 1 to 15 to the counter; a shortfall of 16 or
    // more paralyses every time.
    const int shortfall = cost - had;
    if (shortfall > random_below(15) + 1)
        change_paralysis(player->counter_paralyzed + random_below(2 * shortfall + 1) + 1);
    if (random_below(2) == 0) {
        // x runs from 0 to 160, so the last argument stays false for spells below level 40. At
        // level 50 it is true for 11 of the 161 rolls.
        const int x = random_below(161);
        message_show("You have damaged your health!");
        lower_stat_value(STAT_CON, 1, level >= x + 40);
    }
}

// The casting sequence of mode 1.
const char* cast_spell(int* chosen) {
    if (!may_cast_check()) return "";
    if (player->gear_no_magic) {
        message_show("Your magical abilities are being blocked!");
        flush_on_failure();
        return nullptr;
    }
    const int realm = character_realm();
    const realm_words& w = words_by_realm[realm];
    const char* noun = realm_spell_noun();

    item_filter_tval = player_realm_record->book_tval;
    int slot = 0;
    if (!prompt_for_item(&slot, w.prompt, w.none, ITEM_FROM_PACK | ITEM_FROM_FLOOR)) return "";
    const object_entry* book = object_at_slot(slot);
    if (!book || !book->k_idx) return "";
    // Only the book's type and sub-type are kept: the cast may burn, move or
    // destroy the book itself.
    const int tval = book->tval, sval = book->sval;
    track_object_kind(book->k_idx);
    process_pending_updates();

    int index = -1;
    if (!choose_book_spell(&index, w.verb, tval, sval)) {
        if (index == -2) message_printf("You don't know any %ss in that %s.", noun, w.book);
        return "";
    }
    // The index is stored before the cost is accepted, so *chosen is set even when the player then
    // declines to cast without enough mana.
    if (chosen) *chosen = index;
    const spell_record& s = player_realm_record->spells[index];

    run_spell(SPELL_MODE_COST, index);
    // Copied at once, because the cast below may run open_space_power or another mode 4 call and
    // overwrite the global.
    const int cost = spell_mana_cost;
    if (player->mana_now < cost) {
        message_printf("You do not have enough mana to %s this %s.", w.verb, noun);
        request_input_flush(1);
        if (!prompt_yes_no("Attempt it anyway?")) return "";
    }

    play_sound(realm == PRIEST_REALM ? msg_pray_prayer : msg_cast_spell);
    message_add_quiet(format_static("You %s %s.", w.verb, s.name));

    effect_source_code = SPELL_EFFECT_SOURCE;
    const int chance = spell_fail_percent(index);
    spell_cast_context context = spell_context_for(index);
    bool succeeded = false;
    if (random_below(100) < chance) {
        spell_failed(index, chance, sval);
    } else {
        if (realm_spell_cases[realm]) realm_spell_cases[realm](SPELL_MODE_CAST, index, context);
        // A cancelled cast leaves before the energy, experience and mana steps, so the player
        // loses nothing by backing out of a prompt.
        if (context.cancelled) return nullptr;
        succeeded = true;
    }
    // A caster killed by his own magic stops here; the turn is spent.
    if (player->dead) {
        player->command_energy = 100;
        return "";
    }
    if (!succeeded && player->leave_level) return nullptr;

    player->command_energy = 100;
    // The first success of each spell pays its level times first_cast_exp, so level 5 with a
    // factor of 4 gives 20, and at least 1. The state bit stops a second award; a failed cast
    // leaves it clear.
    if (succeeded && !(player->spell_state[static_cast<size_t>(index)] & SPELL_STATE_CAST)) {
        award_experience(std::max(1, s.level * s.first_cast_exp), SKILL_SPELLCASTING);
        player->spell_state[static_cast<size_t>(index)] |= SPELL_STATE_CAST;
        player->pending_window |= pending_window.object_recall;
    }
    // A failed cast pays too: its context still holds cost -1, so the mode 4 price applies. A
    // context cost of 0 makes the cast free, which is why the test is for 0 or more.
    charge_mana(context.cost >= 0 ? context.cost : cost, s.level);
    if (context.shape >= 0) assume_shape(context.shape);
    player->pending_update |= pending_update.spells;
    player->pending_redraw |= pending_redraw.mana;
    player->pending_window |= pending_window.character | pending_window.equipment_attributes;
    process_pending_updates();
    return "";
}

}  // namespace

// The rows must stay in the order of the realm numbers, with the priest at 2 and the necromancer
// at 4 as in the constants above, and in step with words_by_realm.
spell_case_routine realm_spell_cases[REALM_COUNT] = {
    nullptr, wizard_spell_case, priest_spell_case, druid_spell_case, necromancer_spell_case,
};

int32_t spell_mana_cost = 0;

spell_cast_context spell_context_for(int index) {
    spell_cast_context c;
    const int realm = character_realm();
    const magic_realm_table& r = *player_realm_record;
    const int level = index >= 0 && index < REALM_SPELL_SLOTS ? r.spells[index].level : 0;
    // The oath is one bit per realm number, so realm 2 tests the value 4. Realm 0 has no oath to
    // keep and blends to the full 100.
    const bool oath = realm == 0 || (player->oath & (1u << realm)) != 0;
    c.power = skill_blend(SKILL_SPELLCASTING, 0, oath ? 100 : 75);
    c.margin = std::max(1, c.power - level);
    c.realm_bonus = std::max(0, skill_blend(r.casting_skill, 0, 100) - level);
    c.half_skill = skill_blend(r.casting_skill, 0, 50);
    return c;
}

const char* run_spell(int mode, int* spell) {
    if (mode == SPELL_MODE_CAST) return cast_spell(spell);
    const int index = spell ? *spell : -1;
    // Cleared before the index is checked, so a bad index leaves a cost of 0 and not the price of
    // the spell asked about earlier.
    if (mode == SPELL_MODE_COST) spell_mana_cost = 0;
    if (index < 0 || index >= REALM_SPELL_SLOTS) return "";
    if (mode < SPELL_MODE_INFO || mode > SPELL_MODE_SECONDARY) return "";
    const spell_record& s = player_realm_record->spells[index];
    // A mana entry of 255 marks a price that the spell's own case must compute; any other entry is
    // the price itself and needs no context.
    if (mode == SPELL_MODE_COST && s.mana != 255) {
        spell_mana_cost = s.mana;
        return "";
    }
    const spell_case_routine routine = realm_spell_cases[character_realm()];
    if (!routine) {
        if (mode == SPELL_MODE_COST) spell_mana_cost = s.mana;
        return "";
    }
    spell_cast_context context = spell_context_for(index);
    const char* text = routine(mode, index, context);
    // A missing text becomes an empty one, so a null result comes from mode 1 alone and callers of
    // the other modes can print what they get.
    return text ? text : "";
}

bool may_cast_check() {
    const char* why = nullptr;
    if (character_realm() == 0) why = "You know no magical realm.";
    else if (player->counter_berserk) why = "You are too berserk!";
    else if (player->counter_blind) why = "You are blind!";
    else if (player_grid_dark()) why = "It is dark; you cannot see!";
    else if (player->counter_confused) why = "You are too confused!";
    else if (player->counter_hallucinating) why = "You are hallucinating!";
    if (!why) return true;
    flush_on_failure();
    message_printf("%s", why);
    return false;
}

bool spell_level_reached(int index) {
    if (index < 0 || index >= REALM_SPELL_SLOTS) return false;
    return player_realm_record->spells[index].level <= player->spell_level;
}

// The factor is 7 in neutral weather and leaves the damage as it is. Losses count in full, but
// gains are halved: 140 damage of kind 8 at humidity 3 has factor 10, giving 200, and half the
// gain of 60 is taken back for 170. Unlisted kinds are still capped at 1000.
int weather_adjust_damage(int kind, int damage) {
    damage = std::min(damage, 1000);
    // A damaged savefile may hold any weather: keep every factor within 0..14.
    const auto value = [](int axis) { return std::clamp<int>(player->weather[static_cast<size_t>(axis)], -7, 7); };
    const int humidity = value(0), wind = value(1), temperature = value(2);
    int factor = 0;
    switch (kind) {
    case 8: factor = humidity + 7; break;
    case 9: factor = 7 - humidity; break;
    case 10: factor = temperature + 7; break;
    case 11: factor = 7 - temperature; break;
    case 12: factor = 7 - wind; break;
    case 33: factor = wind + 7; break;
    default: return damage;
    }
    const int d = divide_random_round(damage * factor, 7);
    return d <= damage ? d : d - (d - damage) / 2;
}

void open_space_power(int base, int top, int radius) {
    const int py = player->pos_y, px = player->pos_x;
    int count = 0;
    for (int y = std::max(1, py - radius); y <= std::min(level_rows() - 2, py + radius); y++) {
        for (int x = std::max(1, px - radius); x <= std::min(level_columns() - 2, px + radius); x++) {
            if (grid_distance(py, px, y, x) > radius) continue;
            if (!(cave_info[y][x] & cave_flags.in_view)) continue;
            if (!(grid_feature_flags(y, x) & TF_PASSABLE)) continue;
            count++;
        }
    }
    // The most grids the radius could hold, from the table up to 2 and by formula above it: radius
    // 5 gives 66 + 20 + 1 = 87.
    const int most = radius <= 2 ? grids_within_radius[static_cast<size_t>(std::max(radius, 0))]
                                 : 8 * radius * radius / 3 + 4 * radius + 1;
    if (count <= 1) {
        spell_mana_cost = base;
        return;
    }
    // The cost rises with the square root of the count. From base 10 to top 40 at radius 5, 36
    // open grids give 6 * 30 / 9 = 20, so the cost is 30.
    const int64_t rise = int64_t{integer_sqrt(count)} * (top - base);
    spell_mana_cost = base + static_cast<int32_t>(rise / integer_sqrt(most));
}
