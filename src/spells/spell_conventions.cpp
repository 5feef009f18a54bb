/*
 * Supplies the pieces that the realms' spell routines share, and passes a request about one spell
 * to the right function in a realm's table. timed_pair picks a range by whether the state already
 * runs, draw_duration rolls within it and timed_info prints it, so a cast and a list text built
 * from one pair agree. answer_realm_spell checks the index before it looks at the mode.
 */
#include "spells/spell_conventions.h"

#include "core/format.h"
#include "core/numeric.h"
#include "core/random.h"
#include "magic/area_effects.h"
#include "state/player_record.h"
#include "world/targets.h"

spell_duration timed_pair(int counter, int a, int b, int c, int d) {
    return counter != 0 ? spell_duration{c, d, true} : spell_duration{a, b, false};
}

// Both ends can come up. hi must not be below lo, or random_below gets a count of zero or less.
int draw_between(int lo, int hi) { return lo + random_below(hi - lo + 1); }

int draw_duration(const spell_duration& t) { return draw_between(t.lo, t.hi); }

const char* timed_info(const spell_duration& t) {
    // The text lies in the formatter's shared buffer, so copy it before formatting anything else.
    return format_static("dur %d-%d %s", t.lo, t.hi, t.longer ? "longer" : "");
}

bool aim_spell(spell_cast_context& c, int* direction) {
    if (prompt_aim_direction(direction)) return true;
    c.cancelled = true;
    return false;
}

int light_around_player(int radius) {
    return drain_area_light(1, player->pos_y, player->pos_x, radius, nullptr, 0, false);
}

int shown_estimate(int estimate) {
    const uint8_t mode = rng_quick_mode;
    const uint32_t state = rng_quick_state;
    rng_quick_mode = 1;
    rng_quick_state = static_cast<uint32_t>(estimate);
    // An estimate of 80 gives j = 10 and a draw from 70 to 90 before rounding; below 8 there is no
    // spread.
    const int j = estimate / 8;
    const int shown = round_for_display(estimate + random_below(2 * j + 1) - j, 8);
    rng_quick_mode = mode;
    rng_quick_state = state;
    return shown;
}

const char* answer_realm_spell(const realm_spell_parts& parts, int mode, int index, spell_cast_context& c) {
    if (index < 0 || index >= parts.count) {
        if (mode == SPELL_MODE_CAST) c.cancelled = true;
        return "";
    }
    switch (mode) {
    case SPELL_MODE_CAST: parts.cast(index, c); return "";
    case SPELL_MODE_INFO: return parts.info(index, c);
    case SPELL_MODE_DESCRIBE: return parts.describe(index);
    case SPELL_MODE_COST:
        if (parts.cost)
            parts.cost(index, c);
        else
            spell_mana_cost = player_realm_record->spells[index].mana;
        return "";
    case SPELL_MODE_SECONDARY:
        if (parts.secondary) parts.secondary(index);
        return "";
    default: return "";
    }
}
