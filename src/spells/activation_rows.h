#pragma once
// What the two halves of the activation table share: the state one row
// reads and reports back to the frame of activation_effect, and the small
// forms most rows are written in.

#include <cstdint>

#include "spells/effect_support.h"

struct object_entry;

struct activation_context {
    bool use = false;               // mode 1
    object_entry* object = nullptr;
    int power = 0;                  // player_record.power
    int direction = 0;
    bool handled = true;            // false: no row has the number
    bool stopped = false;           // a cancelled direction or choice: no recharge
    bool ready_again = false;       // the row failed: the object stays ready
    int recharge_low = 0;           // timeout = low + random_below(spread + 1) + fixed
    int recharge_spread = 0;
    int recharge_fixed = 0;
    int recharge_result = -1;       // the recharge the row itself worked out, -1 none
    bool keeps_timeout = false;     // the row sets no recharge at all
};

// Activations 1..103 and 125..255; any other number is not handled.
effect_description early_activation(activation_context& c);
effect_description late_activation(activation_context& c);

// The recharge low..high; the text ends with its bounds.
template <typename... A>
effect_description every(activation_context& c, int low, int high, const char* fmt, const A&... a) {
    c.recharge_low = low;
    c.recharge_spread = high - low;
    return describe_effect(fmt, a..., low, high);
}
// A fixed recharge; the text ends with it.
template <typename... A>
effect_description every_fixed(activation_context& c, int turns, const char* fmt, const A&... a) {
    c.recharge_fixed = turns;
    return describe_effect(fmt, a..., turns);
}
// No recharge: the object is ready again at once.
template <typename... A>
effect_description every_turn(activation_context&, const char* fmt, const A&... a) {
    return describe_effect(fmt, a...);
}

// In mode 1, asks for the direction; false in mode 2 and when the player
// cancels (the row then stops, without a recharge).
bool aim_activation(activation_context& c);

// A timed state lengthened while it runs: the amount's bounds and the words
// that the description puts after them.
struct lengthening {
    int low;
    int high;
    const char* words;  // "" or " extra turns"
};
inline lengthening lengthen(int counter, int low, int high, int extra_high) {
    if (counter) return {1, extra_high, " extra turns"};
    return {low, high, ""};
}

// The temporary resistances to acid, electricity, fire and cold (and, with
// poison, to poison) each raised by the same amount.
void raise_resistances(int amount, bool poison);
// The recharge of a device the player picks; true only when it took.
bool recharge_took(int power);
// The missile of the activated launcher: "bolt", "arrow", "shot" or "missile".
const char* activation_missile_word(const object_entry& o);
