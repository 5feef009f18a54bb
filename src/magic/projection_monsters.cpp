// The monster stage: one projection on the monster of one covered grid.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/messages.h"
#include "core/random.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "magic/projection.h"
#include "magic/projection_hooks.h"
#include "magic/projection_kinds.h"
#include "monsters/learned_defences.h"
#include "monsters/monster_list.h"
#include "monsters/monster_names.h"
#include "monsters/placement.h"
#include "monsters/race_choice.h"
#include "player/experience.h"
#include "player/healing.h"
#include "state/player_record.h"
#include "player/skills.h"
#include "player/timed_states.h"
#include "state/grids.h"
#include "world/level_mapping.h"

namespace {

// The flag masks are looked up by name at compile time, so the tests below are plain bit tests
// against the race's flag words.
constexpr uint32_t UNIQUE = monster_flag(monster_gen_flag_names, "UNIQUE");
constexpr uint32_t NEVER_MOVE = monster_flag(monster_gen_flag_names, "NEVER_MOVE");
constexpr uint32_t STUPID = monster_flag(monster_behaviour_flag_names, "STUPID");
constexpr uint32_t SMART = monster_flag(monster_behaviour_flag_names, "SMART");
constexpr uint32_t COLD_BLOOD = monster_flag(monster_behaviour_flag_names, "COLD_BLOOD");
constexpr uint32_t EVASIVE = monster_flag(monster_behaviour_flag_names, "EVASIVE");
constexpr uint32_t MORGUL_MAGIC = monster_flag(monster_behaviour_flag_names, "MORGUL_MAGIC");
// Being consteval, K and BR can be called just in constant expressions; a handler that writes
// K("EVIL") pays for no string lookup while the game runs.
consteval uint32_t K(std::string_view n) { return monster_flag(monster_kind_flag_names, n); }
consteval uint32_t BR(std::string_view n) { return monster_flag(monster_innate_spell_names, n); }
constexpr uint32_t MIND_BLAST = monster_flag(monster_other_spell_names, "MIND_BLAST");

// Race symbols that count as demon-like even when the race has neither the DEMON nor the UNDEAD
// flag. The doubled backslash is one character of the set.
constexpr const char* SYMBOL_SET = "Ev*g$+#|\\/][}{";

// Working state of one projection on one monster. projection_hits_monster fills it, run_kind
// changes it for the kind, and the common end applies what is left. The pointers are borrowed from
// the monster and race tables; mem may be null, so it is tested before use.
struct hit {
    int index = 0;
    dungeon_monster* m = nullptr;
    monster_kind* r = nullptr;
    monster_memory* mem = nullptr;
    int seen = 0;  // 0 unperceived, 1 perceived, 2 fully visible
    // Starts as the incoming damage scaled by visibility. Handlers raise, divide or clear it, and
    // zero at the common end means the damage hook is not called.
    int32_t damage = 0;
    // Whether the projection had an effect worth noticing; most paths through the common end
    // return it.
    bool noticed = false;
    // Text put after the monster's name. An empty note has a meaning of its own: the default text
    // of a timed effect may fill it, and if it stays empty the pain hook may speak instead.
    char note[256] = "";
    // Text handed to the damage hook in case the monster dies. Handlers may replace it, so the
    // choice by race has to be made before run_kind is called.
    const char* death = " dies.";
    char name[80] = "";
    // Amounts of timed effects asked for by the handler, zero meaning none. They are held back
    // until the damage is done and are added to the monster only if it is still there.
    int slow = 0, stun = 0, confusion = 0, fear = 0, sleep = 0;
    // Asks for a change of race after the damage; the handlers set it only when effect 7 has taken
    // hold.
    bool polymorph = false;
};

// The race's own symbol, never the look a pref file gave it.
bool symbol_in(const monster_kind* r, const char* set) {
    // strchr also finds the closing null of the set, so a race whose symbol is 0 would match any
    // set without the first test.
    return r->default_char && std::strchr(set, r->default_char);
}
bool has_kind(const hit& h, uint32_t bit) { return h.r->kind_flags & bit; }
bool breathes(const hit& h, uint32_t bit) { return h.r->innate_spells & bit; }
bool name_starts(const hit& h, const char* prefix) {
    // The race holds an offset into one shared block of names. With no block loaded the name
    // counts as empty, so no prefix matches.
    const char* n = monster_kind_names ? monster_kind_names + h.r->name : "";
    return std::strncmp(n, prefix, std::strlen(prefix)) == 0;
}
bool name_contains(const hit& h, const char* part) {
    // The search is case sensitive, which is why the mana handler looks for both spellings.
    const char* n = monster_kind_names ? monster_kind_names + h.r->name : "";
    return std::strstr(n, part) != nullptr;
}
void learn_kind(hit& h, uint32_t bit) {
    // Knowledge is gained just at full visibility, and the mask keeps out flags the race lacks. A
    // handler can therefore pass RES_PLAS even when it was the race's breath that gave the
    // resistance.
    if (h.seen == 2 && h.mem) h.mem->known_kind_flags |= bit & h.r->kind_flags;
}
void learn_behaviour(hit& h, uint32_t bit) {
    if (h.seen == 2 && h.mem) h.mem->known_behaviour_flags |= bit & h.r->behaviour_flags;
}
// Replaces any earlier note, so the last text written is the one shown. Text too long for the
// buffer is cut.
void set_note(hit& h, const char* text) { std::snprintf(h.note, sizeof h.note, "%s", text); }

// Strong resistance: the damage is divided by 9, and the immunity is learned if the monster is
// fully seen and has that flag.
void r9(hit& h, uint32_t immunity) {
    set_note(h, " resists a lot.");
    h.damage = divide_random_round(h.damage, 9);
    learn_kind(h, immunity);
}
void r6(hit& h) {
    set_note(h, " resists.");
    h.damage = divide_random_round(h.damage, 6);
}
void half(hit& h) {
    set_note(h, " resists somewhat.");
    h.damage = divide_random_round(h.damage, 2);
}
// Resisting somewhat by taking two thirds of the damage.
void two_thirds(hit& h) {
    // Shares its text with half() but takes off less: 50 damage becomes 33 here. The product is
    // formed before the division to keep the fraction.
    set_note(h, " resists somewhat.");
    h.damage = h.damage * 2 / 3;
}
void hard(hit& h, uint32_t vulnerability) {
    set_note(h, " is hit hard.");
    // Adds a quarter, rounded down: 40 becomes 50, while 3 stays 3.
    h.damage += h.damage / 4;
    learn_kind(h, vulnerability);
}
// 3 joins the two option bits of monster_effect_takes_hold, 1 to learn flags and 2 to write the
// reason. A monster that is not fully seen gives away neither.
int options_of(const hit& h) { return h.seen == 2 ? 3 : 0; }
// Asks whether an effect takes hold, without applying it. A power of 0 skips the strength roll,
// leaving immunities and the like to decide. A refusal may overwrite h.note, so a handler that
// wants its own text sets it afterwards.
bool takes(hit& h, int effect, int power) {
    return monster_effect_takes_hold(effect, h.index, power, h.note, static_cast<int>(sizeof h.note), options_of(h));
}
// Duration that grows with damage: 80 damage with divisor 8 gives 10 to 19. The cap of 21 on the
// random part holds the result to 30 at most.
int roll10(int32_t damage, int divisor) { return 10 + random_below(std::min<int32_t>(21, damage / divisor)); }
void stun_roll(hit& h, int divisor = 8) {
    // One chance in two to try at all, then the monster's own defences. The duration uses the
    // damage as it stands now, after any resistance.
    if (random_below(2) == 0 && takes(h, 3, 0)) h.stun = roll10(h.damage, divisor);
}
// The wide test for demon-like races, used where a plain DEMON or UNDEAD flag would be too narrow.
bool demonic(const hit& h) { return has_kind(h, K("DEMON")) || has_kind(h, K("UNDEAD")) || symbol_in(h.r, SYMBOL_SET); }

// The player's mind value against a mind attack.
int mind_value() {
    const int save = player->ability_save;
    // The total runs from -5 to 4. Being free of confusion, hallucination and stun is worth one
    // point apiece, and the later -3 cancels all three for a healthy player. Without mind
    // strength, holy aura, berserk or fear, such a player ends at 0, or at 1 if the save succeeds.
    // The mind attack counts each point as 20.
    int p = 1;
    if (player->counter_mind_strength) p += 2;
    if (!player->counter_holy_aura) p -= 1;
    if (random_below(100) < save) p += 1;
    if (player->counter_berserk && !(random_below(100) < save)) p -= 1;
    if (!player->counter_confused) p++;
    if (!player->counter_hallucinating) p++;
    if (!player->counter_stun) p++;
    p -= 3;
    if (player->counter_afraid && !(random_below(100) < save)) p -= 1;
    return p;
}

void senseless(hit& h) {
    // The state is a status bit with no duration. SMART is tested before STUPID, so it decides the
    // text for a race with both.
    h.m->status |= monster_status.senseless;
    if (h.r->behaviour_flags & SMART) set_note(h, " goes insane!");
    else if (h.r->behaviour_flags & STUPID) set_note(h, " goes berserk!");
    else set_note(h, " goes mad!");
}

// The handler of the kind; false when the call ends here (result in *result).
bool run_kind(hit& h, int caster, int kind, int m, bool* result) {
    // The damage before cover and resistance. Handlers that clear h.damage still need it as the
    // power of their effect.
    const int32_t d = h.damage;
    const int level = h.r->level;
    switch (kind) {
        case 1:
            h.damage += m;
            // Armour works against a roll of 0 to 199: armour 50 turns aside one boulder in four,
            // and 200 or more turns aside all. A miss clears the damage but goes on to the common
            // end, so it still wakes the monster.
            if (random_below(200) < h.r->armour) { message_show("The boulder misses."); h.damage = 0; }
            else if (h.damage > 15) stun_roll(h);
            break;
        case 2: case 3: case 4: case 5:
            h.damage += m;
            if (random_below(200) < h.r->armour) { message_show("The missile misses."); h.damage = 0; }
            break;
        case 7: h.noticed = false; break;
        case 8: h.damage += m; if (has_kind(h, K("IM_ACID"))) r9(h, K("IM_ACID")); break;
        case 9:
            h.damage += m;
            // The stun chance needs 16 damage after cover, and a resisted bolt gets none however
            // strong it was.
            if (has_kind(h, K("IM_ELEC"))) r9(h, K("IM_ELEC"));
            else if (h.damage >= 16) stun_roll(h);
            break;
        case 10:
            h.damage += m;
            // Immunity is tested first, so it wins over vulnerability in a race that has both
            // flags.
            if (has_kind(h, K("IM_FIRE"))) r9(h, K("IM_FIRE"));
            else if (has_kind(h, K("HURT_FIRE"))) hard(h, K("HURT_FIRE"));
            break;
        case 11:
            h.damage += m;
            if (has_kind(h, K("IM_COLD"))) r9(h, K("IM_COLD"));
            else if (has_kind(h, K("HURT_COLD"))) hard(h, K("HURT_COLD"));
            break;
        case 12: h.damage += m / 2; if (has_kind(h, K("IM_POIS"))) r9(h, K("IM_POIS")); break;
        case 13: {
            h.damage += m;
            // Plasma counts as part lightning, part fire. Without true plasma resistance, both
            // immunities together quarter the damage and one alone halves it; in the halved case
            // the flag is learned only half the time.
            const bool e = has_kind(h, K("IM_ELEC")), f = has_kind(h, K("IM_FIRE"));
            if (has_kind(h, K("RES_PLAS")) || breathes(h, BR("BRTH_PLAS"))) r9(h, K("RES_PLAS"));
            else if (e && f) { set_note(h, " resists."); h.damage = divide_random_round(h.damage, 4); learn_kind(h, K("IM_ELEC") | K("IM_FIRE")); }
            else if (e || f) {
                half(h);
                if (e && random_below(2) == 0) learn_kind(h, K("IM_ELEC"));
                if (f && random_below(2) == 0) learn_kind(h, K("IM_FIRE"));
            }
            break;
        }
        case 14:
            h.damage += m / 2;
            if (has_kind(h, K("DEMON"))) {
                set_note(h, " basks in the flames of Hell!");
                // The damage heals a demon instead. The sum is formed in a wider type and held to
                // the maximum before it is narrowed to 16 bits.
                h.m->hit_points = static_cast<int16_t>(std::min<int32_t>(h.m->max_hit_points, h.m->hit_points + h.damage));
                h.damage = 0;
            } else if (breathes(h, BR("BRTH_DARK")) || (h.r->behaviour_flags & MORGUL_MAGIC)) {
                set_note(h, " resists the dark flames."); h.damage /= 2;
            } else if (has_kind(h, K("IM_FIRE"))) {
                set_note(h, " resists the evil fire."); h.damage /= 2; learn_kind(h, K("IM_FIRE"));
            } else if (has_kind(h, K("EVIL"))) {
                two_thirds(h);
            } else if (random_below(std::max<int32_t>(1, h.damage)) + 1 > 2 * level / 3 + 30) {
                if (random_below(4) < 3) { if (takes(h, 4, 0)) h.fear = 40; }
                else if (takes(h, 2, 0)) h.confusion = 20;
            }
            break;
        case 15:
            h.damage += m;
            if (has_kind(h, K("IM_COLD"))) r9(h, K("IM_COLD"));
            else if (has_kind(h, K("HURT_COLD"))) { h.damage += h.damage / 4; learn_kind(h, K("HURT_COLD")); }
            stun_roll(h);
            break;
        case 28: h.damage += m; if (breathes(h, BR("BRTH_SHARD"))) r6(h); break;
        case 29: h.damage += m / 2; if (breathes(h, BR("BRTH_INER"))) r6(h); break;
        case 31:
            h.damage += m;
            if (breathes(h, BR("BRTH_FORCE"))) r6(h);
            else { stun_roll(h, 10); mark_projection_grid(); }
            break;
        case 32:
            h.damage += m;
            // Some races are known as watery only by the start of their name, so the name is
            // tested beside the flag.
            if (has_kind(h, K("RES_WATER")) || name_starts(h, "Water")) { set_note(h, " is immune."); h.damage = 0; learn_kind(h, K("RES_WATER")); }
            stun_roll(h, 10);
            break;
        case 33:
            h.damage += m;
            if (breathes(h, BR("BRTH_WIND")) || name_starts(h, "Air")) { set_note(h, " is unaffected!"); h.damage = 0; }
            else if (h.r->default_char == 'G') { set_note(h, " resists."); h.damage = divide_random_round(h.damage, 3); }
            else mark_projection_grid();
            break;
        case 34:
            h.damage += m;
            if (has_kind(h, K("RES_WATER")) || name_starts(h, "Water")) { set_note(h, " is immune."); h.damage = 0; learn_kind(h, K("RES_WATER")); }
            else if (has_kind(h, K("IM_ELEC"))) { set_note(h, " resists."); h.damage /= 2; learn_kind(h, K("IM_ELEC")); }
            else if (random_below(6) == 0) { set_note(h, " is struck by lightning!"); h.damage += h.damage / 2; }
            // The damage is tested again after the branches above, so a monster they brought to 0
            // gets neither stun nor confusion. The two rolls are separate and both can succeed.
            if (h.damage > 20 && random_below(2) == 0 && takes(h, 3, 0)) h.stun = roll10(h.damage, 10);
            if (h.damage > 30 && random_below(2) == 0 && takes(h, 2, 0)) h.confusion = roll10(h.damage, 10);
            mark_projection_grid();
            break;
        case 53: case 55: h.damage += m / 2; if (random_below(2) == 0 && takes(h, 3, 0)) h.stun = roll10(h.damage, 8); break;
        case 20:
            h.damage += m / 2;
            if (has_kind(h, K("HURT_LITE"))) { set_note(h, " cringes from the light!"); learn_kind(h, K("HURT_LITE")); h.death = " shrivels away in the light!"; }
            else { h.damage = 0; h.noticed = false; }
            break;
        case 21: case 22:
            h.damage += m / 2;
            if (breathes(h, BR("BRTH_LITE")) || h.r->default_char == 'A') r6(h);
            else if (has_kind(h, K("HURT_LITE"))) {
                learn_kind(h, K("HURT_LITE")); set_note(h, " cringes from the light!");
                h.damage = h.damage * 3 / 2; h.death = " shrivels away in the light!";
            }
            // Comes on top of the light result above. A non-unique 'S' that is also hurt by light
            // goes from 40 to 60 and then to 90; a unique is multiplied by 3 instead of 3/2.
            if (kind == 22 && h.r->default_char == 'S') {
                h.damage = (h.r->gen_flags & UNIQUE) ? h.damage * 3 : h.damage * 3 / 2;
                if (random_below(2) == 0 && takes(h, 4, 0)) h.fear = 50;
            }
            break;
        case 24: case 25:
            h.damage += m / 2;
            if (breathes(h, BR("BRTH_DARK"))) r6(h);
            else if (h.r->behaviour_flags & MORGUL_MAGIC) { half(h); h.damage = divide_random_round(h.damage * 2, 3); }
            else if (has_kind(h, K("ORC"))) half(h);
            break;
        case 26:
            h.damage += m / 2;
            if (breathes(h, BR("BRTH_CONFU"))) r6(h);
            else if (has_kind(h, K("NO_CONF"))) half(h);
            else if (takes(h, 2, 0)) h.confusion = roll10(h.damage, 8);
            break;
        case 27:
            h.damage += m / 2;
            if (breathes(h, BR("BRTH_SOUND"))) r6(h);
            else if (takes(h, 3, 0)) h.stun = roll10(h.damage, 8);
            break;
        case 30:
            if (breathes(h, BR("BRTH_GRAV"))) r6(h);
            else if (has_kind(h, K("RES_TPORT")) && random_below(3) == 0) { set_note(h, " stays in place!"); learn_kind(h, K("RES_TPORT")); }
            else mark_projection_grid();
            break;
        case 40:
            if (has_kind(h, K("RES_NEXUS")) || breathes(h, BR("BRTH_NEXUS"))) { r6(h); learn_kind(h, K("RES_NEXUS")); }
            else mark_projection_grid();
            break;
        case 41:
            h.damage += m / 2;
            // The strongest defence comes first: undead take nothing, resistant races a sixth, and
            // other evil races two thirds.
            if (has_kind(h, K("UNDEAD"))) { set_note(h, " is immune."); h.damage = 0; learn_kind(h, K("UNDEAD")); }
            else if (has_kind(h, K("RES_NETHR")) || breathes(h, BR("BRTH_NETHR"))) { r6(h); learn_kind(h, K("RES_NETHR")); }
            else if (has_kind(h, K("EVIL"))) { two_thirds(h); learn_kind(h, K("EVIL")); }
            break;
        case 42:
            h.damage += m / 2;
            if (breathes(h, BR("BRTH_CHAOS")) || has_kind(h, K("RES_CHAOS"))) { r6(h); learn_kind(h, K("RES_CHAOS")); }
            else if (random_below(std::max<int32_t>(1, h.damage + 200)) < h.damage) {
                if (random_below(2) == 0) { if (takes(h, 7, h.damage)) h.polymorph = true; }
                else if ((!h.m->confusion || random_below(2) == 0) && takes(h, 2, 0)) h.confusion = roll10(h.damage, 15);
            }
            break;
        case 43:
            if (has_kind(h, K("RES_DISEN")) || breathes(h, BR("BRTH_DISEN"))) { r6(h); learn_kind(h, K("RES_DISEN")); }
            break;
        case 44: if (breathes(h, BR("BRTH_TIME"))) r6(h); break;
        case 45:
            h.damage += m / 2;
            if (name_contains(h, "mana") || name_contains(h, "Mana") || breathes(h, BR("BRTH_MANA"))) { set_note(h, " is immune!"); h.damage = 0; }
            break;
        case 54:
            h.damage += m / 2;
            if (has_kind(h, K("EVIL"))) { set_note(h, " is hit hard."); h.damage = h.damage * 3 / 2; learn_kind(h, K("EVIL")); }
            else if (h.r->default_char == 'A') { set_note(h, " is immune!"); h.damage = 0; }
            break;
        case 56: case 57:
            h.damage += m / 2;
            if (demonic(h)) {
                set_note(h, " is unaffected!"); h.damage = 0; h.noticed = false;
                learn_kind(h, K("DEMON") | K("UNDEAD"));
            }
            if (kind == 57) {
                // No more is drained than the monster has, plus the one point that takes it below
                // zero. The healing and food worked out from the damage therefore cannot grow with
                // overkill.
                h.damage = std::min<int32_t>(h.damage, h.m->hit_points + 1);
                if (caster < 0 && h.damage > 0 && !(h.r->behaviour_flags & COLD_BLOOD)) {
                    message_show("You suck in some life force.");
                    // Heals 1 to 3*damage-1 points, so 10 damage gives 1 to 29. The max guards
                    // keep the range of the roll positive.
                    heal_player(1 + random_below(std::max<int32_t>(1, 3 * h.damage - 1)));
                    // Feeds 8 per point of damage, but only if the total stays under the first
                    // food level; otherwise no food is gained at all.
                    if (player->nourishment + 8 * h.damage < player->food_levels[0]) change_food(player->nourishment + 8 * h.damage);
                }
            }
            break;
        case 58: if (demonic(h)) h.damage = 0; break;
        case 60:
            if (h.m->learned_defences) {
                h.m->learned_defences = 0;
                // Visibility is tested directly instead of through h.seen, so hallucination does
                // not hide this message.
                if (h.m->visibility == 2 && !(h.m->status & monster_status.disguised)) {
                    char pronoun[32];
                    format_monster_name(pronoun, sizeof pronoun, *h.m, monster_name_mode.possessive | monster_name_mode.pronoun_seen);
                    message_format_flush("%^s forgets all %s knows about you!", h.name, pronoun);
                    h.noticed = true;
                } else h.noticed = false;
            } else h.noticed = false;
            break;
        case 64: {
            h.damage = 0;
            h.noticed = false;
            // A unique of level 30 has r = 50; against a curse of 100 it resists on rolls 1 to 49.
            // The raw damage d sets the roll because h.damage is already zero: a curse does no
            // direct harm.
            int r = level + ((h.r->gen_flags & UNIQUE) ? 20 : 5) + (has_kind(h, K("UNDEAD")) ? 10 : 0);
            if (random_below(std::max<int32_t>(1, d)) + 1 < r) { set_note(h, " resists the curse!"); break; }
            switch (random_below(5)) {
                case 0: if (takes(h, 1, 0)) h.slow = skill_blend(SKILL_BLOOD_DOMINION, 10, 30); break;
                case 1: if (takes(h, 2, 0)) h.confusion = skill_blend(SKILL_BLOOD_DOMINION, 15, 30); break;
                case 2: if (takes(h, 4, 0)) h.fear = skill_blend(SKILL_BLOOD_DOMINION, 20, 50); break;
                case 3: if (takes(h, 3, 0)) h.stun = skill_blend(SKILL_BLOOD_DOMINION, 15, 30); break;
                default:
                    // Takes away an advantage instead of adding a burden: hit points above the
                    // maximum go first, then haste. With neither, nothing happens.
                    if (h.m->hit_points > h.m->max_hit_points) { h.m->hit_points = h.m->max_hit_points; set_note(h, " is cut down to size!"); }
                    else if (h.m->haste) { h.m->haste = 0; set_note(h, " is no longer hasted."); }
            }
            break;
        }
        case 65: {
            set_note(h, " shudders."); h.death = " dissolves!";
            // Three separate rolls follow against the same threshold, so one smite may slow,
            // confuse and stun together. For an ordinary monster of level 20, r is 45, and a smite
            // of 60 passes each roll 16 times in 60. The damage is dealt in any case.
            const int r = level + ((h.r->gen_flags & UNIQUE) ? 50 : 25);
            if (random_below(std::max<int32_t>(1, d)) + 1 >= r && takes(h, 1, 0)) h.slow = skill_blend(SKILL_HOLY_ALLIANCE, 15, 25);
            if (random_below(std::max<int32_t>(1, d)) + 1 >= r && takes(h, 2, 0)) h.confusion = skill_blend(SKILL_HOLY_ALLIANCE, 15, 25);
            if (random_below(std::max<int32_t>(1, d)) + 1 >= r && takes(h, 3, 0)) h.stun = skill_blend(SKILL_HOLY_ALLIANCE, 15, 25);
            break;
        }
        case 66: set_note(h, " shudders."); h.death = " dissolves!"; break;
        case 67:
            // All or nothing: a monster with fewer hit points than d gets just enough damage to go
            // below zero, and a stronger one is untouched.
            if (h.m->hit_points < d) {
                static const char* const deaths[] = {" falls suddenly silent!", " lies stiff and still!", " dies in a fit of agony!",
                                                     " squeals and topples over!", " is snuffed out!"};
                const int roll = random_below(40);
                // Rolls 0 to 34 give the common text; 35 to 39 map to entries 0 to 4 of the table.
                h.death = roll < 35 ? " collapses." : deaths[roll - 35];
                h.damage = h.m->hit_points + 1;
            } else { set_note(h, " is unaffected."); h.damage = 0; }
            break;
        case 68: {
            h.noticed = false;
            // Such a race has no mind to attack. The early return also leaves it asleep if it was
            // sleeping.
            if (h.r->default_char == 'v') { *result = false; return false; }
            const int p = mind_value();
            const int save = player->ability_save;
            if (has_kind(h, K("DEMON")) || has_kind(h, K("UNDEAD"))) {
                // With d = 50, a mind value of 1 and level 40, the roll is 0 to 69 against 20, so
                // the attack turns back two times in seven. The max guard is needed because a
                // negative mind value can pull the sum below 1.
                if (random_below(std::max(1, static_cast<int>(d) + 20 * p)) < level / 2) {
                    message_format_flush("%^s%s corrupted mind backlashes your attack!", h.name, h.seen ? "'s" : "s");
                    learn_kind(h, K("DEMON") | K("UNDEAD"));
                    // The monster becomes the caster and the player's grid the target, at half the
                    // raw damage. The call then ends, so the monster suffers none of the effects
                    // below.
                    cast_projection(h.index, 0, player->pos_y, player->pos_x, player->pos_y, player->pos_x, d / 2, 68,
                                    projection_flags.jump_to_target | projection_flags.hidden | projection_flags.affect_player, 0, 0);
                    *result = false;
                    return false;
                }
            } else if (h.r->other_spells & MIND_BLAST) {
                // If the monster wins, the player suffers one of five effects, but the attack
                // still goes on below. If it loses, the attack gains 20. Its MIND_BLAST spell is
                // learned either way when it is fully seen.
                if (random_below(std::max(1, level)) > random_below(std::max(1, 2 * save / 3 + 20 * p))) {
                    message_format_flush("%^s stares right back at you!", h.name);
                    switch (random_below(5)) {
                        case 0: change_blindness(player->counter_blind + 5 + random_below(3)); break;
                        case 1: change_confusion(player->counter_confused + 3 + random_below(3)); break;
                        case 2: change_fear(player->counter_afraid + 12 + random_below(13)); break;
                        case 3: change_paralysis(player->counter_paralyzed + 1 + random_below(2)); break;
                        default: {
                            char cause[96];
                            std::snprintf(cause, sizeof cause, "mind-smashed by %s", h.name);
                            damage_player(d / 2, 0, "Your mind is smashed!", cause);
                        }
                    }
                } else h.damage += 20;
                if (h.seen == 2 && h.mem) h.mem->known_other_spells |= MIND_BLAST;
            }
            // Resistance of the mind: a smart unique of level 30 has 30+25+10 = 65. It is used as
            // a divisor below, so the floor of 5 also prevents division by zero or a negative
            // chance.
            int r = level + ((h.r->gen_flags & UNIQUE) ? 25 : 0) + ((h.r->behaviour_flags & SMART) ? 10 : 0) -
                    ((h.r->behaviour_flags & STUPID) ? 20 : 0) + (demonic(h) ? 10 : 0);
            r = std::max(r, 5);
            // With 60 damage and r = 40, two attacks in three are resisted and cut to a third.
            // Extra strength against smart minds and the cut for stupid ones apply only when this
            // roll fails to resist.
            if (random_below(std::max<int32_t>(1, h.damage)) < r) { set_note(h, " resists."); h.damage = divide_random_round(h.damage, 3); }
            else if (h.r->behaviour_flags & SMART) { h.damage = h.damage * 3 / 2; if (h.damage >= h.m->hit_points / 2) set_note(h, " is vulnerable!"); }
            else if (h.r->behaviour_flags & STUPID) { h.damage = divide_random_round(h.damage, 3); if (h.damage <= h.m->hit_points / 5) set_note(h, " stupidly resists the attack."); }
            // Chances in percent, widened to 64 bits before multiplying. With 60 damage left and r
            // = 40 the chance to go senseless is 30; the later effects get 45, 60, 75, 75 and 90.
            // A senseless monster skips those, and races shown as g, v or Q go straight to them.
            const int64_t scaled = static_cast<int64_t>(h.damage) * 20 / r;
            if (random_below(100) < scaled && !symbol_in(h.r, "gvQ")) senseless(h);
            else {
                if (random_below(100) < static_cast<int64_t>(h.damage) * 30 / r && takes(h, 2, 0)) h.confusion = 30;
                if (random_below(100) < static_cast<int64_t>(h.damage) * 40 / r && takes(h, 1, 0)) h.slow = 15;
                if (random_below(100) < static_cast<int64_t>(h.damage) * 50 / r && takes(h, 3, 0)) h.stun = 30;
                if (random_below(100) < static_cast<int64_t>(h.damage) * 50 / r) {
                    // Takes between one point and all of the monster's energy; max keeps the roll
                    // valid when it has none.
                    adjust_monster_energy(h.m, -(random_below(std::max<int>(1, h.m->energy)) + 1));
                    set_note(h, " stumbles.");
                }
                if (random_below(100) < static_cast<int64_t>(h.damage) * 60 / r && takes(h, 4, 0)) h.fear = 40;
            }
            // The damage had to survive until here as the strength of the rolls above. Clearing it
            // now keeps the hook from dealing it.
            h.damage = 0;  // it drives the effects only
            break;
        }
        case 69: {
            h.damage = 0;
            h.noticed = false;
            if (symbol_in(h.r, "gvQ")) { *result = false; return false; }
            int t = level / 3 + 5;
            // Doubling comes before the fixed additions. A unique undead of level 30 has t =
            // 15*2+15 = 45, and an attack of 60 succeeds on 46 to 59, 14 times in 60.
            if (h.r->gen_flags & UNIQUE) t *= 2;
            if (has_kind(h, K("UNDEAD"))) t += 15;
            if (h.r->behaviour_flags & STUPID) t += 10;
            if (random_below(std::max<int32_t>(1, d)) > t) senseless(h);
            break;
        }
        // In this group the incoming damage is the power of the effect and does no harm. d goes to
        // the test, while the player's power or skill sets most of the durations.
        case 78: h.damage = 0; if (takes(h, 4, d)) h.fear = player->power / 5 + 25; break;
        // Effect 5 differs from 4 in that NO_FEAR does not stop it. The note is set after the
        // test, so the default panic text is not used.
        case 79: h.damage = 0; if (takes(h, 5, d)) { h.fear = player->power / 5 + 25; set_note(h, " runs frantically!"); } break;
        case 80: h.damage = 0; if (takes(h, 1, d)) h.slow = player->power / 10 + 15; break;
        case 81: h.damage = 0; if (takes(h, 2, d)) h.confusion = player->power / 10 + 20; break;
        // A high level could bring the duration to zero or less; at least 1 is kept because zero
        // would count as no sleep at all.
        case 82: h.damage = 0; if (takes(h, 6, d)) h.sleep = std::max(1, skill_blend(SKILL_STEALTH, 40, 70) - level / 4); break;
        case 83: h.damage = 0; if (takes(h, 3, d)) h.stun = 30; break;
        case 86:
            h.damage = 0;
            // Healed before breeding, and it keeps the full hit points even if no copy can be
            // made.
            h.m->hit_points = h.m->max_hit_points;
            if (breed_monster(h.index)) set_note(h, " spawns!");
            break;
        case 87: h.damage = 0; if (takes(h, 7, d)) h.polymorph = true; break;
        case 88:
            h.m->hit_points = static_cast<int16_t>(std::min<int64_t>(h.m->max_hit_points, int64_t{h.m->hit_points} + d));
            set_note(h, " looks healthier.");
            h.damage = 0;
            break;
        case 89: {
            // Capped at 200 so that the value fits the monster's 8-bit counter.
            const int amount = std::min<int32_t>(d, 200);
            h.damage = 0;
            // Haste is raised to the new amount, not added to, so a weaker spell on a hasted
            // monster changes nothing. The text appears only when it was not hasted before.
            if (h.m->haste >= amount) break;
            if (!h.m->haste) set_note(h, " starts moving faster.");
            h.m->haste = static_cast<uint8_t>(std::max(0, amount));
            break;
        }
        case 92: case 93: {
            h.damage = 0;
            h.noticed = false;
            bool resisted = false;
            // A race that fails this roll still gets the later tests. With both RES_TPORT and
            // RES_NEXUS it resists 2/3 + 1/3*1/3, or 7 times in 9; kind 92 adds a contest of the
            // player's power against the monster's level.
            if (has_kind(h, K("RES_TPORT")) && random_below(3) < 2) { resisted = true; learn_kind(h, K("RES_TPORT")); }
            else if ((has_kind(h, K("RES_NEXUS")) || breathes(h, BR("BRTH_NEXUS"))) && random_below(3) == 0) {
                resisted = true;
                learn_kind(h, K("RES_NEXUS"));
            } else if (kind == 92 && player->power + random_below(20) < level + random_below(level / 3 + 1)) resisted = true;
            if (resisted) set_note(h, " resists!");
            else mark_projection_grid();
            break;
        }
        case 100: case 109:
            // Races not hurt by rock remover are left wholly alone: no damage, no waking and no
            // count as a hit.
            if (!has_kind(h, K("HURT_ROCK"))) { *result = false; return false; }
            learn_kind(h, K("HURT_ROCK"));
            set_note(h, " loses some skin!");
            h.death = " dissolves!";
            break;
        case 130:
            h.damage = 0;
            // Goes through defence numbers 0 to 59 and teaches each with even odds, so about half
            // are passed on.
            for (int round = 0; round < 60; round++)
                if (random_below(2) == 0) monster_learn_defense(h.index, round);
            break;
        case 131:
            h.damage = 0;
            // The limit keeps the result within 16 bits: 25600 still grows to 32000, while
            // anything larger stays as it is. The healing comes after, so it can use the new
            // maximum.
            if (h.m->max_hit_points * 5 / 4 <= 32000) h.m->max_hit_points = static_cast<int16_t>(h.m->max_hit_points * 5 / 4);
            h.m->hit_points = static_cast<int16_t>(std::min<int64_t>(h.m->max_hit_points, int64_t{h.m->hit_points} + d));
            set_note(h, " looks more powerful!");
            break;
        default:
            *result = false;
            // Kinds without a handler end the call before the common end and so do not disturb the
            // monster.
            return false;
    }
    return true;
}

}  // namespace

// Applies one projection to the monster on a grid. The checks run from cheap refusals through
// visibility, dodging and cover to run_kind, then come waking, damage, change of race, timed
// effects and the message. Returns whether something was noticed; false also covers no target, a
// dodge or a kind that does not apply.
bool projection_hits_monster(int caster, int y, int x, int damage, int kind, uint32_t flags) {
    // A kind that has nothing to do with monsters wakes nobody.
    if (!(projection_kind_stages(kind) & projection_stage.monsters)) return false;
    if (!grid_in_level(y, x)) return false;
    const int index = cave_monster_index[y][x];
    // Zero and negative entries are not monster slots, and a monster is not hit by its own
    // projection.
    if (index <= 0 || index == caster) return false;
    hit h;
    h.index = index;
    h.m = monster_at_slot(index);
    // The race is checked against the table size before it is used as an index just below.
    if (!h.m || h.m->race <= 0 || h.m->race >= size_limits.monster_races) return false;
    h.r = &monster_kind_list[h.m->race];
    h.mem = monster_memory_list ? &monster_memory_list[h.m->race] : nullptr;
    if (h.m->hit_points < 0 || h.m->race == running_projection_immune_race()) return false;

    const uint32_t filter = running_projection_race_filter();
    // A filter of 0 lets all races through; otherwise one shared flag is enough. Being affected
    // reveals the shared flags, and as h.seen is not set yet the visibility is tested directly.
    if (filter) {
        const uint32_t shared = filter & h.r->kind_flags;
        if (!shared) return false;
        if (h.m->visibility == 2 && !(h.m->status & monster_status.disguised) && h.mem) h.mem->known_kind_flags |= shared;
    }

    // Disguise or hallucination lowers a visible monster to 1, which blocks learning and most
    // texts even though it is on screen.
    if (h.m->visibility == 0) h.seen = 0;
    else if (h.m->visibility == 1 || (h.m->status & monster_status.disguised) || player->counter_hallucinating) h.seen = 1;
    else h.seen = 2;
    h.damage = damage;
    // Aim suffers when the target is not clearly seen: 60 damage becomes 30 for an unperceived
    // monster, 40 for one merely perceived and stays 60 at full visibility.
    if (h.seen == 0) h.damage /= 2;
    else if (h.seen == 1) h.damage = h.damage * 2 / 3;
    h.noticed = h.seen > 0;

    const uint32_t spread = projection_flags.arc | projection_flags.ragged | projection_flags.explode | projection_flags.jump_to_target;
    // Only an awake, unconfused monster can dodge, and only a projection that does not spread.
    // When stunned it gets to try half the time.
    if ((h.r->behaviour_flags & EVASIVE) && !h.m->sleep && !h.m->confusion && !(flags & spread) &&
        (!h.m->stun || random_below(2) == 0)) {
        // Distance helps and stun hinders. At distance 6 without stun the roll is 0 to 9 against
        // 2, a dodge 8 times in 10; with a stun of 50 the limit is 7 and it dodges 3 times in 10.
        // A dodge returns before the common end.
        if (random_below(h.m->distance + 4) >= h.m->stun / 10 + 2) {
            if (h.seen == 2) {
                char name[80];
                // h.name is not filled yet here. Full visibility rules out hallucination, so the
                // monster's own name can be used.
                format_monster_name(name, sizeof name, *h.m, 0);
                message_format_flush("%^s dodges!", name);
                learn_behaviour(h, EVASIVE);
            }
            return false;
        }
    }

    if (player->counter_hallucinating) std::snprintf(h.name, sizeof h.name, "something");
    else format_monster_name(h.name, sizeof h.name, *h.m, monster_name_mode.indefinite_unseen);
    // Set before run_kind so that a handler's own death text can replace it.
    if (h.r->gen_flags & UNIQUE) h.death = " is slain!";
    else if (has_kind(h, K("DEMON")) || has_kind(h, K("UNDEAD")) || symbol_in(h.r, SYMBOL_SET)) h.death = " is destroyed.";

    // Cover of the monster's grid.
    int m = 0;
    const int f = cave_feat[y][x];
    const bool awake_mover = !h.m->sleep && !(h.r->gen_flags & NEVER_MOVE);
    if (f == feat.rubble) {
        // An awake monster able to move escapes wholly one time in four; otherwise the rubble
        // takes off a quarter, so 40 damage gives m = -10.
        if (awake_mover && random_below(4) == 0) {
            if (h.seen == 2) message_format_flush("%^s ducks behind a boulder!", h.name);
            return false;
        }
        m = -h.damage / 4;
    } else if (f == feat.lava) {
        // Lava halves the frost, ice, water and storm kinds and adds a quarter to fire, plasma and
        // hellfire. Other kinds are unchanged.
        if (kind == 11 || kind == 15 || kind == 32 || kind == 34) m = -h.damage / 2;
        else if (kind == 10 || kind == 13 || kind == 14) m = h.damage / 4;
    } else if (f == feat.water) {
        if (kind == 10) m = -h.damage / 2;
        else if (kind == 13 || kind == 14) m = -h.damage / 4;
        else if (kind == 32 || kind == 34) m = h.damage / 3;
    } else if (f == feat.trees) {
        const int s = skill_blend(SKILL_NATURE_LORE, 0, 100);
        // Skill cancels the shelter of trees. At 0 the monster hides one time in four and the
        // trees take off a fifth; at 50 these are one in 14 and a tenth. Cover ends at 60 and
        // hiding at 75.
        if (awake_mover && s < 75 && random_below(s / 5 + 4) == 0) {
            if (h.seen == 2) message_format_flush("%^s hides behind a tree!", h.name);
            return false;
        }
        if (s < 60) m = -h.damage / (s / 10 + 5);
    }

    bool result = false;
    // From here the handler's changes to h are final, unless it ended the call itself.
    if (!run_kind(h, caster, kind, m, &result)) return result;
    dungeon_monster* mon = h.m;

    // Common end.
    if (!h.sleep && kind != projection_kind.sleep) {
        mon->status |= monster_status.aware;
        mon->sleep = 0;
    }
    if (mon->race == player->monster_race_tracked) player->pending_window |= pending_window.monster_recall;
    projection_counters* counters = running_projection_counters();
    // There may be no counters for the running projection, so each use is guarded.
    if (counters) {
        counters->monsters_hit++;
        // Noise is added once per projection, for the first monster hit and only when it takes
        // damage. The sum is made in 64 bits and capped, since the pending total could overflow.
        if (caster <= 0 && counters->monsters_hit == 1 && h.damage != 0 && projection_pending_noise) {
            *projection_pending_noise = static_cast<int32_t>(
                std::min<int64_t>(INT32_MAX, int64_t{*projection_pending_noise} + player->noise / 2 + 500));
        }
        counters->hit_y = y;
        counters->hit_x = x;
    }
    // Damage from another monster is held to the hit points left, so it can bring a unique or the
    // quest race to zero but not below.
    if (caster > 0 && ((h.r->gen_flags & UNIQUE) || (mon->race == current_quest_race()))) {
        h.damage = std::min<int32_t>(h.damage, std::max<int>(0, mon->hit_points));
    }
    bool afraid = false;
    if (h.damage > 0) {
        const char* death = h.death;
        // An unseen monster gets no death text. If the blow exceeds its hit points and it is
        // unique, in view or within 10 grids, a scream is counted instead.
        if (h.seen == 0) {
            death = "";
            const bool earshot = (h.r->gen_flags & UNIQUE) || (cave_info[y][x] & cave_flags.in_view) ||
                                 grid_distance(y, x, player->pos_y, player->pos_x) <= 10;
            if (earshot && h.damage > mon->hit_points && counters) counters->scream_count++;
        }
        // A true result ends the call at once, before the monster is touched again. The hook also
        // reports through afraid whether the damage made it flee.
        if (projection_damage_monster_hook && projection_damage_monster_hook(index, caster, h.damage, &afraid, death)) {
            return h.noticed;
        }
        // The slot is looked up again because the hook ran in between and the old pointer may no
        // longer hold.
        mon = monster_at_slot(index);
        if (!mon) return h.noticed;
    }
    if (h.polymorph) {
        // The new monster inherits part of the wounds, as a percentage. At 25 of 100 hit points
        // lost is 75, so share is 50 plus 0 to 50, capped at 75. An unhurt monster passes on
        // nothing.
        const int lost = mon->max_hit_points > 0 ? 100 - 100 * mon->hit_points / mon->max_hit_points : 0;
        const int share = std::min(75, std::max(0, 2 * lost / 3 + random_below(std::max(1, 2 * lost / 3 + 1))));
        const int16_t new_race = pick_polymorph_race(mon->race);
        if (new_race != mon->race && new_race > 0) {
            // The new race is placed first: when it cannot stand here the old
            // monster stays as it was, carried objects and all.
            cave_monster_index[y][x] = 0;
            if (spawn_monster(y, x, new_race, false, false) && cave_monster_index[y][x] > 0) {
                const int fresh_index = cave_monster_index[y][x];
                remove_monster(index);
                if (h.seen) {
                    message_format_flush("%^s changes!", h.name);
                    h.noticed = true;
                }
                dungeon_monster* fresh = monster_at_slot(fresh_index);
                if (fresh) {
                    // The share is taken from the new monster's own maximum: with 40 and a share
                    // of 50 it loses 20.
                    fresh->hit_points = static_cast<int16_t>(fresh->hit_points - fresh->max_hit_points * share / 100);
                    if (random_below(2) == 0) fresh->confusion = 10;
                    if (random_below(2) == 0) fresh->stun = 10;
                }
            } else {
                // Puts the old monster back on its grid, unless something else was placed there
                // meanwhile.
                if (cave_monster_index[y][x] == 0) cave_monster_index[y][x] = static_cast<int16_t>(index);
            }
            // Whether or not the change worked, the timed effects and the note are dropped.
            return h.noticed;
        }
    }
    // Pairs an amount with the monster's field and its default text through a pointer to member,
    // so one loop serves all five effects.
    struct amount_rule {
        int amount;
        uint8_t dungeon_monster::*field;
        const char* note;
    };
    const amount_rule rules[] = {
        {h.slow, &dungeon_monster::slow, " starts moving slower."},
        {h.stun, &dungeon_monster::stun, " is dazed."},
        {h.confusion, &dungeon_monster::confusion, " looks confused."},
        {h.fear, &dungeon_monster::fear, " panics!"},
        {h.sleep, &dungeon_monster::sleep, " falls asleep."},
    };
    for (const amount_rule& rule : rules) {
        if (!rule.amount) continue;
        uint8_t& value = mon->*(rule.field);
        // Slowness does not build up: a slowed monster keeps its present count.
        if (rule.field == &dungeon_monster::slow && value) continue;
        int next;
        if (!value) {
            next = rule.amount;
            // Only a new effect may set the text, and only while the note is empty, so the first
            // effect in table order names the result.
            if (!h.note[0]) set_note(h, rule.note);
        } else {
            // Repeating an effect adds a third: a confusion of 60 given 30 more becomes 70.
            next = value + rule.amount / 3;
        }
        // The clamp keeps the sum within the 8-bit field.
        next = std::clamp(next, 0, 200);
        if (rule.field == &dungeon_monster::fear) {
            // Fear goes through its own setter instead of the plain store used for the other four.
            set_monster_fear(mon, next, true);
        } else {
            value = static_cast<uint8_t>(next);
        }
        if (h.seen) h.noticed = true;
    }
    if (!h.note[0]) {
        // The pain hook speaks only when no note does. An unseen monster can still be heard within
        // distance 7.
        if (h.damage > 0 && (h.seen || mon->distance <= 7) && projection_monster_pain_hook) {
            projection_monster_pain_hook(index, h.damage, afraid);
        }
    } else if (h.seen == 2) {
        if (afraid) {
            std::string note(h.note);
            // Drops the closing mark so that the flight can be joined on: " resists." becomes "
            // resists - but flees!", while " is hit hard." is joined with "and".
            note.pop_back();
            const bool but = note.find("resist") != std::string::npos || note.find("cannot") != std::string::npos ||
                             note.find("immune") != std::string::npos;
            message_format_flush("%^s%s - %s flees!", h.name, note.c_str(), but ? "but" : "and");
        } else {
            message_format_flush("%^s%s", h.name, h.note);
        }
        mon->status &= static_cast<uint16_t>(~monster_status.disguised);
    } else {
        return true;
    }
    return h.noticed;
}

// Decides whether an effect takes hold: 1 slow, 2 confuse, 3 stun, 4 frighten, 5 turn, 6 sleep, 7
// polymorph. It changes nothing on the monster; a caller that gets true applies the effect itself.
// Immunities are tested before the roll, so no power overcomes them.
bool monster_effect_takes_hold(int effect, int monster, int power, char* note, int note_size, int options) {
    dungeon_monster* m = monster_at_slot(monster);
    if (!m || m->race <= 0 || m->race >= size_limits.monster_races) return false;
    const monster_kind* r = &monster_kind_list[m->race];
    monster_memory* mem = monster_memory_list ? &monster_memory_list[m->race] : nullptr;
    const bool learn = options & 1;
    const bool write = (options & 2) && note && note_size > 0;
    // Returns false so that a case can write its reason and refuse in one statement.
    auto refuse = [&](const char* text) {
        if (write) std::snprintf(note, static_cast<size_t>(note_size), "%s", text);
        return false;
    };
    auto learn_flag = [&](uint32_t bit) {
        if (learn && mem) mem->known_kind_flags |= bit & r->kind_flags;
    };
    const int level = r->level;
    // Threshold shared by most effects: at level 30 it is 25 for an ordinary monster and 35 for a
    // unique.
    const int base = 2 * level / 3 + ((r->gen_flags & UNIQUE) ? 15 : 5);
    const bool undead = r->kind_flags & K("UNDEAD");
    const bool demon_like = (r->kind_flags & K("DEMON")) || undead || symbol_in(r, SYMBOL_SET);
    auto roll = [&](int threshold, const char* below, const char* failed) {
        // Power below 1 means the strength was already settled elsewhere, as for side effects of
        // damage. Otherwise a power under the threshold fails without a roll; 40 against 25
        // succeeds on 25 to 40, 16 times in 40.
        if (power < 1) return true;
        if (power < threshold) return refuse(below);
        if (random_below(power) + 1 >= threshold) return true;
        return refuse(failed);
    };
    const char* name = monster_kind_names ? monster_kind_names + r->name : "";
    switch (effect) {
        case 1:
            // A second slowing is refused without text, which leaves the caller's note as it was.
            if (m->slow) return false;
            if (m->race == 204 || (r->innate_spells & (BR("BRTH_INER") | BR("BRTH_TIME"))) || std::strstr(name, "Time")) {
                return refuse(" cannot be slowed!");
            }
            return roll(base, " is unaffected by the slowing spell!", " resists the slowing spell.");
        case 2:
            if ((r->kind_flags & K("NO_CONF")) || (r->innate_spells & (BR("BRTH_CONFU") | BR("BRTH_CHAOS")))) {
                // Learns NO_CONF only if the race has the flag; a race protected by its breath
                // alone reveals nothing here.
                learn_flag(K("NO_CONF"));
                return refuse(" cannot be confused!");
            }
            return roll(base + (undead ? 10 : demon_like ? 5 : 0), " refuses to be confused!", " shakes off the confusion.");
        case 3:
            if ((r->kind_flags & K("NO_STUN")) || (r->innate_spells & (BR("BRTH_SOUND") | BR("BRTH_FORCE")))) {
                learn_flag(K("NO_STUN"));
                return refuse(" is immune to stunning!");
            }
            // Demon-like races shake off half of all stuns before the roll, so this works even at
            // power 0. The text is left out when the monster is already stunned.
            if (demon_like && random_below(2) == 0) {
                if (!m->stun) return refuse(" is dazed, but quickly recovers.");
                return false;
            }
            return roll(base + (undead ? 5 : 0), " refuses to be stunned!", " is dazed, but quickly recovers.");
        case 4: case 5:
            // Fear already present accepts more without a test, even in a race with NO_FEAR, so
            // repeated scares can prolong it.
            if (m->fear) return true;
            if (effect == 4 && (r->kind_flags & K("NO_FEAR"))) {
                learn_flag(K("NO_FEAR"));
                return refuse(" knows no fear!");
            }
            return roll(base, effect == 4 ? " refuses to be frightened!" : " refuses to be turned!",
                        effect == 4 ? " looks frightened, but recovers." : " turns to flee, but recovers.");
        case 6:
            if (m->sleep) return false;
            if (r->kind_flags & K("NO_SLEEP")) {
                learn_flag(K("NO_SLEEP"));
                return refuse(" cannot be lulled!");
            }
            return roll(base + (demon_like ? 5 : 0), " is too vigilant to lull!", " looks sleepy, but recovers.");
        case 7:
            if ((r->kind_flags & K("RES_CHAOS")) || (r->innate_spells & BR("BRTH_CHAOS"))) {
                learn_flag(K("RES_CHAOS"));
                return refuse(" cannot be polymorphed!");
            }
            // Uniques are refused whatever the power, and as no flag is involved nothing is
            // learned.
            if (r->gen_flags & UNIQUE) return refuse(" cannot be polymorphed!");
            if (power < 1) return true;
            // Uses its own threshold instead of base: at level 30 it is 30, so a power of 60
            // succeeds 31 times in 60. A power too weak to reach it gets the same text as a failed
            // roll.
            if (random_below(power) + 1 >= 2 * level / 3 + 10) return true;
            return refuse(" resists alteration!");
        default:
            return false;
    }
}
