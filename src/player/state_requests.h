#pragma once
// The two requests every change to the character ends with, shared by the
// timed states, experience, damage and shapes.

// The configurable status item kinds that show timed states.
constexpr int STATE_ITEM_LUCK = 7;             // "Luck"
constexpr int STATE_ITEM_REGENERATION = 8;     // "Regeneration"
constexpr int STATE_ITEM_REALM = 11;           // "Realm-specific conditions"
constexpr int STATE_ITEM_ATTACK = 14;          // "Attack Modifiers"
constexpr int STATE_ITEM_OPPOSITIONS = 15;     // "Oppositions (elements, etc.)"
constexpr int STATE_ITEM_FEAR = 16;            // "Fear/Boldness/Heroism/Berserk"
constexpr int STATE_ITEM_PROTECTIONS = 17;     // "Protections and Blessings"
constexpr int STATE_ITEM_INVISIBILITY = 21;    // "Invisibility"

// Runs the pending recalculations, redraws and sub-window refreshes, through
// the hook the pending-update code installs (unset: the bits wait for the
// level loop's own pass).
void request_pending_updates();
// Redraws one configurable status item kind where a status row shows it,
// through the status rows' hook (unset: nothing).
void request_status_item(int kind);
