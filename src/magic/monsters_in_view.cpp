/*
 * Applies effects to many monsters at once and reports on them. Most spells are a row of
 * in_view_spells: cast_in_view stores the row's race filter in the player record and calls
 * in_view_launcher from the player's grid, and the default launcher reads that filter and clears
 * it when done. The waking, challenging and probing functions walk the monster list themselves,
 * changing sleep and haste directly or printing what is learned.
 */
#include "magic/monsters_in_view.h"

#include <algorithm>
#include <array>

#include "ui/messages.h"
#include "core/strings.h"
#include "state/monster_data.h"
#include "magic/launchers.h"
#include "magic/projection.h"
#include "magic/projection_kinds.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/visibility.h"
#include "player/forecast.h"
#include "state/player_record.h"
#include "state/grids.h"
#include "world/view.h"

// Every table spell goes through this pointer. A replacement must also clear
// projection_race_filter at the end, or the next spell whose row has filter 0 would inherit the
// old one.
bool (*in_view_launcher)(int y, int x, int damage, int kind) = affect_visible_monsters;

namespace {

constexpr int MAX_HASTE = 200;
constexpr int PLAYER_WAKING_DISTANCE = 39;
constexpr int MONSTER_WAKING_DISTANCE = 19;
constexpr int CHALLENGE_DISTANCE = 39;

constexpr uint32_t DEMON = monster_flag(monster_kind_flag_names, "DEMON");
constexpr uint32_t UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");
constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
static_assert(DEMON == 0x10 && UNDEAD == 0x20 && EVIL == 0x40 && ANIMAL == 0x80);

// The in-view spells: kind and race filter (0 keeps whatever the caller stored).
struct in_view_spell {
    int kind;
    uint32_t filter;
};
// The values index in_view_spells, so both lists must keep the same order; a new spell goes before
// IV_COUNT, which sizes the table. The checks below the table cover only four rows.
enum in_view_id : uint8_t {
    IV_HASTE, IV_SLOW, IV_SLEEP, IV_SCARE_DEMONS, IV_SCARE, IV_CONFUSE, IV_BANISH, IV_TURN_EVIL,
    IV_DISPEL_UNDEAD, IV_DISPEL_EVIL, IV_DISPEL_ALL, IV_DISPEL_ANIMALS, IV_SNUFF, IV_LIGHT, IV_MADDEN,
    IV_HOLY_DISPEL, IV_HOLY_SCARE, IV_COUNT
};
constexpr std::array<in_view_spell, IV_COUNT> in_view_spells = {{
    {projection_kind.haste, 0},
    {projection_kind.slow, 0},
    {projection_kind.sleep, 0},
    {projection_kind.scare, DEMON},
    {projection_kind.scare, 0},
    {projection_kind.confuse, 0},
    {projection_kind.teleport_away, 0},  // the caller's mask
    {projection_kind.frighten, DEMON | UNDEAD | EVIL},
    {projection_kind.dispel, UNDEAD},
    {projection_kind.dispel, EVIL},
    {projection_kind.dispel, 0},
    {projection_kind.dispel, ANIMAL},
    {projection_kind.snuff_small_life, 0},
    {projection_kind.weak_light, 0},
    {projection_kind.madness, 0},
    {projection_kind.dispel, DEMON | UNDEAD},
    {projection_kind.scare, EVIL},
}};
static_assert(in_view_spells[IV_HASTE].kind == 89 && in_view_spells[IV_SNUFF].kind == 67 &&
              in_view_spells[IV_TURN_EVIL].filter == 0x70 && in_view_spells[IV_HOLY_DISPEL].filter == 0x30);

bool cast_in_view(in_view_id id, int power) {
    const in_view_spell& s = in_view_spells[id];
    // A row with filter 0 does not clear the stored filter, which is how banish_flagged_in_view
    // gets its mask through.
    if (s.filter) player->projection_race_filter = s.filter;
    return in_view_launcher(player->pos_y, player->pos_x, power, s.kind);
}

void raise_haste(dungeon_monster& m, int amount) {
    // The sum is made as an int and capped before narrowing: 180 + 100 gives 200, where a plain
    // byte would wrap to 24.
    m.haste = static_cast<uint8_t>(std::min(MAX_HASTE, m.haste + amount));
}

}  // namespace

// A positive source is a monster slot and becomes the centre; anything else centres on the player.
// When angry, every other monster in the list wakes and gains 100 haste, however far off.
// Otherwise awake monsters in sight gain 10, and sleepers close enough wake without gaining haste.
void wake_and_anger_monsters(int source, bool angry, const char* message) {
    int cy = player->pos_y, cx = player->pos_x;
    if (source > 0) {
        const dungeon_monster* s = monster_at_slot(source);
        if (!s) return;  // no such monster: nobody to stir
        cy = s->y;
        cx = s->x;
    }

    bool nearby = false, distant = false;
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        if (!m || i == source) continue;
        if (angry) {
            m->sleep = 0;
            raise_haste(*m, 100);
        } else if (m->sleep == 0) {
            // For the player the in_view flag of the monster's grid answers; the level check must
            // come first, as it guards the index into cave_info.
            const bool near = source > 0 ? grids_have_los(cy, cx, m->y, m->x)
                                         : grid_in_level(m->y, m->x) && (cave_info[m->y][m->x] & cave_flags.in_view);
            if (near) {
                raise_haste(*m, 10);
                nearby = true;
            }
        } else {
            // The distance stored in a monster is used for the player; a monster source needs its
            // own measurement, and its reach is 19 instead of 39.
            const int d = source > 0 ? grid_distance(cy, cx, m->y, m->x) : m->distance;
            if (d <= (source > 0 ? MONSTER_WAKING_DISTANCE : PLAYER_WAKING_DISTANCE)) {
                m->sleep = 0;
                distant = true;
            }
        }
    }
    player->pending_redraw |= pending_redraw.health;

    // The caller's text replaces the standard ones and is shown even if nothing stirred. It is
    // passed as an argument to "%s", so percent signs in it stay literal. Among the standard
    // texts, nearby wins over distant.
    if (message && *message) {
        message_format_typed(angry ? msg_type_212 : msg_type_201, 0, "%s", message);
    } else if (angry) {
        message_format_typed(msg_type_212, 0, "%s", "You hear angry stirring everywhere!");
    } else if (nearby) {
        message_show("You feel a sudden stirring nearby!");
    } else if (distant) {
        message_show("You hear a sudden stirring in the distance!");
    }
}

bool haste_monsters_in_view() { return cast_in_view(IV_HASTE, 30); }
bool slow_monsters_in_view(int power) { return cast_in_view(IV_SLOW, power); }
bool sleep_monsters_in_view(int power) { return cast_in_view(IV_SLEEP, power); }
bool scare_demons_in_view(int power) { return cast_in_view(IV_SCARE_DEMONS, power); }
bool scare_monsters_in_view(int power) { return cast_in_view(IV_SCARE, power); }
bool confuse_monsters_in_view(int power) { return cast_in_view(IV_CONFUSE, power); }
bool banish_flagged_in_view(uint32_t mask, int power) {
    // Must be stored before the cast, since the banishing row has no filter of its own.
    player->projection_race_filter = mask;
    return cast_in_view(IV_BANISH, power);
}
bool turn_evil_in_view(int power) { return cast_in_view(IV_TURN_EVIL, power); }
bool dispel_undead_in_view(int power) { return cast_in_view(IV_DISPEL_UNDEAD, power); }
bool dispel_evil_in_view(int power) { return cast_in_view(IV_DISPEL_EVIL, power); }
bool dispel_monsters_in_view(int power) { return cast_in_view(IV_DISPEL_ALL, power); }
bool dispel_animals_in_view(int power) { return cast_in_view(IV_DISPEL_ANIMALS, power); }
bool snuff_life_in_view(int power) { return cast_in_view(IV_SNUFF, power); }
bool light_damage_in_view(int power) { return cast_in_view(IV_LIGHT, power); }
bool madden_monsters_in_view(int power) { return cast_in_view(IV_MADDEN, power); }
bool holy_word_in_view(int power) {
    // Both casts are stored first so that a successful dispel cannot skip the scare. Power 30
    // scares with 30 / 3 + 60 = 70.
    const bool dispelled = cast_in_view(IV_HOLY_DISPEL, power);
    const bool scared = cast_in_view(IV_HOLY_SCARE, power / 3 + 60);
    return dispelled || scared;
}

// A hidden burst of radius 1 on the player's own grid, sent straight to cast_projection instead of
// through the in-view table.
bool sleep_adjacent_monsters(int power) {
    const int py = player->pos_y, px = player->pos_x;
    return cast_projection(-1, 1, py, px, py, px, power, projection_kind.sleep,
                           projection_flags.explode | projection_flags.affect_monsters | projection_flags.hidden, 0,
                           20);
}

void item_challenges_monsters(uint32_t mask, const char* item_name, const char* words) {
    bool stirred = false;
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        // Any one shared bit of the mask is enough. Distance alone decides, not sight, so monsters
        // behind walls respond too.
        if (!m || !(monster_kind_list[m->race].kind_flags & mask) || m->distance > CHALLENGE_DISTANCE) continue;
        // A sleeper only wakes; one already awake gains 5 haste instead.
        if (m->sleep) {
            m->sleep = 0;
        } else {
            raise_haste(*m, 5);
        }
        stirred = true;
    }
    player->pending_redraw |= pending_redraw.health;
    message_printf(stirred ? "Your %s challenges nearby %s ... you hear stirring!"
                           : "Your %s challenges nearby %s ... you hear no response.",
                   item_name ? item_name : "", words ? words : "");
}

bool probe_visible_monsters() {
    if (player->counter_hallucinating) return false;
    bool probed = false;
    for (int i = 1; i < monster_list_size; i++) {
        dungeon_monster* m = monster_at_slot(i);
        // The grid must be in view and the monster itself visible; the level check again precedes
        // the index into cave_info.
        if (!m || !grid_in_level(m->y, m->x) || !(cave_info[m->y][m->x] & cave_flags.in_view) || m->visibility == 0)
            continue;
        if (!probed) message_show("Probing...");
        probed = true;
        const monster_kind& r = monster_kind_list[m->race];
        char name[80];
        format_monster_name(name, sizeof name, *m, monster_name_mode.indefinite_unseen);
        // The race decides whether mana is mentioned, so a caster that has run dry is still listed
        // with 0 mana.
        if (r.mana)
            message_printf("%^s has %d hit points and %d mana.", name, static_cast<int>(m->hit_points),
                           static_cast<int>(m->mana));
        else
            message_printf("%^s has %d hit points.", name, static_cast<int>(m->hit_points));
        // Lore needs a visibility of exactly 2, and the message appears only if the call reports
        // something revealed.
        if (m->visibility == 2 && reveal_monster_race_flags(i) > 0) {
            char race_name[80];
            copy_bounded(race_name, monster_kind_names ? monster_kind_names + r.name : "", sizeof race_name);
            // Uniques keep their name as it is; other races are named in the plural.
            if (!(r.gen_flags & UNIQUE)) pluralize_race_name(race_name, sizeof race_name);
            message_printf("You now know more about %s.", race_name);
        }
    }
    return probed;
}
