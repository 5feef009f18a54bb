/*
 * Changes the character's shape and keeps mana, display and the two form counters in step with it.
 * Both ways in, the timed forms through timed_form_change and the return through
 * return_to_normal_form, end in assume_shape, which stores the shape, rescales mana and queues the
 * recalculations and redraws. A counter is set before the shape follows it, and both counters are
 * cleared once the normal form is back.
 */
#include "player/shapes.h"

#include <algorithm>
#include <array>

#include "ui/messages.h"
#include "ui/prompts.h"
#include "state/player_record.h"
#include "player/state_requests.h"
#include "player/timed_states.h"
#include "world/level_mapping.h"

namespace {

constexpr std::array<const char*, 12> shape_words = {
    "", "goat", "bear", "mouse", "hound", "cheetah", "lion", "dragon", "ent", "troll", "monster", "bat",
};
// The bound in shape_word is SHAPE_BAT, so the table must end exactly there or a valid shape could
// index past it.
static_assert(shape_words.size() == SHAPE_BAT + 1, "one word per shape");

// Spell points scaled by num / den, wide and kept in the counter's range.
int16_t scaled_mana(int32_t mana, int32_t num, int32_t den)
{
    // The product is formed in 64 bits so it cannot overflow before the clamp. Taking a shape
    // turns 30 points into 20 and leaving it gives 30 again, but 31 becomes 20 and comes back as
    // 30.
    return static_cast<int16_t>(std::clamp<int64_t>(int64_t{mana} * num / den, 0, INT16_MAX));
}

bool timed_form_change(int16_t* counter, int shape, int value)
{
    // A false result leaves the shape alone and is handed to the caller.
    if (!set_timed_state(counter, value, "", "")) return false;
    if (*counter != 0) {
        assume_shape(shape);
    } else if (player->shape != SHAPE_NORMAL) {
        // The shape test avoids the "You aren't in another form" message when the form has already
        // been left; false means no question and no turn spent.
        return_to_normal_form(false);
    }
    request_pending_updates();
    return true;
}

}  // namespace

const char* shape_word(int shape)
{
    // Shape 0 is turned away here too, so callers get "monster" for it and not the table's first
    // entry.
    if (shape < 1 || shape > SHAPE_BAT) return "monster";
    return shape_words[shape];
}

void assume_shape(int shape)
{
    player->shape = static_cast<uint8_t>(shape);
    if (shape == SHAPE_NORMAL) {
        message_printf("%s", "You return to your normal form.");
        if (player->mana_now > 0) player->mana_now = scaled_mana(player->mana_now, 3, 2);
    } else {
        message_printf("You assume the form of a %s.", shape_word(shape));
        message_printf("%s", "Your equipment merges into your body.");
        // The fraction is dropped; spell points already below zero stay where they are.
        if (player->mana_now > 0) player->mana_now = scaled_mana(player->mana_now, 2, 3);
    }
    // These are added to the masks with |=, so updates that were already waiting are kept.
    player->pending_update |= pending_update.bonuses | pending_update.light_radius | pending_update.hitpoints |
                              pending_update.mana | pending_update.spells | pending_update.monsters;
    player->pending_redraw |=
        pending_redraw.gear_symbols | pending_redraw.status_line | pending_redraw.panel | pending_redraw.map;
    player->pending_window |= pending_window.character | pending_window.equipment_attributes |
                              pending_window.visible_monsters | pending_window.nearby_objects |
                              pending_window.messages | pending_window.overhead_map | pending_window.monster_recall |
                              pending_window.object_recall;
    request_pending_updates();
    interrupt_player(0);
}

void return_to_normal_form(bool ask)
{
    if (player->shape == SHAPE_NORMAL) {
        message_printf("%s", "You aren't in another form right now.");
        return;
    }
    if (ask && !prompt_yes_no("Really return to normal?")) return;
    assume_shape(SHAPE_NORMAL);
    // Both counters are cleared whichever form was active, so neither keeps running without its
    // shape.
    player->counter_troll_form = 0;
    player->counter_dragon_form = 0;
    if (ask) player->command_energy = 100;
}

bool change_dragon_form(int value) { return timed_form_change(&player->counter_dragon_form, SHAPE_DRAGON, value); }

bool change_troll_form(int value) { return timed_form_change(&player->counter_troll_form, SHAPE_TROLL, value); }
