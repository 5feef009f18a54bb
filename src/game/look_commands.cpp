/*
 * Handles four player commands: picking a target, looking around, scrolling the map and switching
 * a light source. The first two share one interactive targeting routine and differ in their flags
 * and messages. Scrolling has to show its result between key presses, so it runs the pending
 * updates itself, while the light command leaves its recalculation bits in the player record for a
 * later pass.
 */
#include "game/look_commands.h"

#include <cstdio>

#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "objects/object_commands.h"
#include "objects/item_prompt.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "world/look_target.h"
#include "world/map_draw.h"
#include "world/map_panels.h"
#include "world/targets.h"

void target_command() {
    if (interactive_targeting(TARGETING_MONSTERS_IN_FIRE))
        message_show("Target Selected.");
    else
        message_show("Target Aborted.");
}

// Adds the look bit to whatever mode bits the caller passes. Unlike target_command it says nothing
// when no target was chosen.
void look_command(int mode) {
    if (interactive_targeting(mode | TARGETING_LOOK)) message_show("Target Selected.");
}

namespace {

// The bit just marks the map as stale; the call makes it take effect while locate_command is still
// inside its key loop.
void redraw_map_now() {
    player->pending_redraw |= pending_redraw.map;
    process_pending_updates();
}

}  // namespace

void locate_command() {
    const int last = player->last_move_direction;
    // Direction 5 is the middle of the keypad and leads nowhere, so the panel is adjusted just for
    // the eight real directions.
    if (last >= 1 && last <= 9 && last != 5) {
        keep_player_in_view(last, true);
        redraw_map_now();
    }
    // Taken after the adjustment above and kept fixed, so that the prompt can compare the scrolled
    // panel with it.
    const int sector_top = player->map_panel_top, sector_left = player->map_panel_left;
    for (;;) {
        const int top = player->map_panel_top, left = player->map_panel_left;
        char where[32] = "";
        if (top != sector_top || left != sector_left) {
            // One panel up and left gives " North West of", and the prompt reads "which is North
            // West of your sector"; an unmoved panel leaves the text empty.
            std::snprintf(where, sizeof where, "%s%s of", top < sector_top ? " North" : top > sector_top ? " South" : "",
                          left < sector_left ? " West" : left > sector_left ? " East" : "");
        }
        char prompt[128];
        std::snprintf(prompt, sizeof prompt, "Map sector [%d,%d], which is%s your sector.  Direction?",
                      top / panel_step_down(), left / panel_step_across(), where);
        char key = 0;
        if (!prompt_for_key(prompt, &key) || key == 27) break;
        bool shifted = false;
        map_direction_key(&key, 0, &shifted);
        const int d = key_to_direction(key);
        if (d == 0) {
            bell_with_message("Illegal direction for locate!");
            continue;
        }
        if (shift_map_panel(d)) redraw_map_now();
    }
    // Brings the view back to the player, however far the map was scrolled.
    keep_player_in_view(0, true);
    redraw_map_now();
}

void light_douse_command() {
    // The filter is a global, so it is cleared before the result is tested; left set, it would
    // outlive this command.
    item_filter_hook = is_light_source;
    int slot = 0;
    const bool chosen = prompt_for_item(&slot, "Light or douse which light source?", "You have no light sources.", 0x1 | 0x4);
    item_filter_hook = nullptr;
    if (!chosen) return;
    object_entry* o = object_at_slot(slot);
    if (!o || !o->k_idx) return;
    const char* whose = slot >= 0 ? "your" : o->quantity > 1 ? "some" : "the";
    char name[80];
    // Charged once a real object is known, so backing out of the prompt sets no cost here.
    player->command_energy = 50;
    // Both messages name the light unlit: before it is lit, after it is doused.
    if (o->flags3 & object_flags3.LIT) {
        o->flags3 &= ~object_flags3.LIT;
        format_object_name(name, sizeof name, o, 0, 0);
        message_printf("You douse %s %s.", whose, name);
    } else {
        format_object_name(name, sizeof name, o, 0, 0);
        o->flags3 |= object_flags3.LIT;
        message_printf("You light %s %s.", whose, name);
    }
    player->pending_update |= pending_update.light_radius | pending_update.forget_view | pending_update.view |
                              pending_update.monsters;
}
