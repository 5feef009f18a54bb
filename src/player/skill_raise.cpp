/*
 * Decides whether a skill may go up by one level and carries out the raise. raise_skill_once
 * prices the raise, runs check_skill_raise, which may stop to ask the player a question, and then
 * changes the skill, the experience and the redraw and update flags. The limits depend on the
 * realm, the sworn oath and the maxima of the three weapon skills, so one raise can close off
 * another path. The drawing code goes through check_skill_raise_quietly, which sets a file-level
 * flag so that nothing on the character changes. Reaching a new maximum also gathers milestone
 * texts into one help message.
 */
#include "player/skill_raise.h"

#include <algorithm>
#include <string>

#include "core/format.h"
#include "ui/input.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/object_data.h"
#include "state/object_record.h"
#include "objects/piles.h"
#include "platform/colors.h"
#include "player/innate.h"
#include "state/player_record.h"
#include "player/skill_screen.h"
#include "player/skills.h"
#include "player/talents.h"

// Both flags are cleared at the start of each check_skill_raise call, whatever the skill, and so
// also by a quiet check. Read them right after the Spellcasting check they belong to.
bool skill_raise_no_spells = false;
bool skill_raise_no_prayers = false;

namespace {

// Drawing asks the same questions as a raise but must not change anything.
bool checking_quietly = false;

// Limits are judged on the highest level reached, not the current one, so a lowered skill still
// counts in full against oaths and magic.
int max_of(int skill) { return player->skills[skill].max; }

bool has_oath(uint8_t bit) { return (player->oath & bit) != 0; }

// These are the three oaths that cap weapon skills at 50; the Covenant of Faith has caps of its
// own.
bool spellcaster_oath() {
    return has_oath(oath_flags.sorcery) || has_oath(oath_flags.fellowship) || has_oath(oath_flags.black_mystery);
}

// mode positive: go ahead; negative: stop; zero: the player's answer.
int ask(int mode, int warning) {
    if (mode > 0) return 1;
    if (mode < 0) return 0;
    return tell_skill_exclusion(warning) ? 1 : 0;
}

// Gives back -1 whether or not the text is shown, so callers can return its result directly.
int refuse(bool verbose, const char* text) {
    if (verbose) skill_screen_message(1, text);
    return -1;
}

// Both values must go: with max left above cur, the early return in check_skill_raise would allow
// the skill again without reaching its limits.
void zero_skill(int skill) {
    if (checking_quietly) return;
    player->skills[skill].cur = 0;
    player->skills[skill].max = 0;
}

// Serves both swordsmanship and jousting, with m the maximum of the one being raised. Questions
// are tied to an exact level because the next step, such as 30 to 31, is the one that crosses the
// limit.
int check_edged(int m, bool verbose, int mode, int sword, int club, int joust) {
    const int realm = player->realm;
    if (realm == 0) {
        if (has_oath(oath_flags.iron)) return 1;
        // Asked only while the other edged skill is still within 30. With sword 30 and joust 10
        // the player is warned; with joust 35 prayers are already lost, so the raise goes on
        // without a question. Clubbing is left out because it does not bar prayers.
        if (m == 30 && sword <= 30 && joust <= 30) return ask(mode, 1);
        if (m == 50 && sword <= 50 && joust <= 50 && club <= 50) return ask(mode, 3);
        if (m == 80 && sword <= 80 && joust <= 80 && club <= 80) return ask(mode, 4);
        return 1;
    }
    if (realm == 2) {
        if (m >= 30) return refuse(verbose, "The pious cannot raise their edged weapons skills any higher than this.");
        return 1;
    }
    if (spellcaster_oath()) {
        if (m >= 50)
            return refuse(verbose, "A specialist spellcaster cannot raise his weapons skills any higher than this.");
        return 1;
    }
    // Casters without a specialist oath are asked at 50 whatever their other weapon skills are,
    // and stopped at 80.
    if (m == 50) return ask(mode, 3);
    if (m >= 80) return refuse(verbose, "A magic-user cannot raise his weapons skills any higher than this.");
    return 1;
}

// Differs from the edged check in having no question at 30, and in realm 2, where the mark is 75:
// a hard cap under the Covenant of Faith, otherwise a question, after which clubbing may rise
// further.
int check_club(int m, bool verbose, int mode, int sword, int club, int joust) {
    const int realm = player->realm;
    if (realm == 0) {
        if (has_oath(oath_flags.iron)) return 1;
        if (m == 50 && sword <= 50 && joust <= 50 && club <= 50) return ask(mode, 3);
        if (m == 80 && sword <= 80 && joust <= 80 && club <= 80) return ask(mode, 4);
        return 1;
    }
    if (realm == 2) {
        if (has_oath(oath_flags.faith)) {
            if (m >= 75)
                return refuse(verbose,
                              "The Covenant of Faith forbids you to focus on blunt weapons any more than this.");
            return 1;
        }
        if (m == 75) return ask(mode, 2);
        return 1;
    }
    if (spellcaster_oath()) {
        if (m >= 50) {
            const char* who = realm == 1 ? "wizard" : realm == 3 ? "druid" : "necromancer";
            char text[120];
            format_bounded(text, sizeof text, "Oath-bound %ss cannot raise their weapon skills any higher than this.",
                           who);
            return refuse(verbose, text);
        }
        return 1;
    }
    if (m == 50) return ask(mode, 3);
    if (m >= 80)
        return refuse(verbose, "Spellcasters of your realm cannot raise their weapons skills any higher than this.");
    return 1;
}

// Runs the bars in order: the Oath of Iron forbids outright, then a character who could still
// swear it is warned, and only then are the weapon skills weighed.
int check_spellcasting(bool verbose, int mode, int sword, int club, int joust) {
    if (has_oath(oath_flags.iron)) return refuse(verbose, "The Oath of Iron forbids the learning of magic.");
    if (oath_available(oath_flags.iron)) {
        const int a = ask(mode, 6);
        if (a == 0) return mode == 0 ? -1 : 0;
    }
    // Any weapon skill above 80 bars spells, but only edged skills above 30 bar prayers. Club 90
    // with sword 20 leaves prayers open and returns 1; sword 40 leaves only spells; sword 85 bars
    // both and is refused.
    skill_raise_no_spells = sword > 80 || joust > 80 || club > 80;
    skill_raise_no_prayers = sword > 30 || joust > 30;
    if (skill_raise_no_spells && skill_raise_no_prayers)
        return refuse(verbose, "You are too much the fighter to learn spells or prayers.");
    if (skill_raise_no_spells && verbose)
        skill_screen_message(1, "You are too much the fighter to learn spells, but you can learn prayers.");
    if (skill_raise_no_prayers && !skill_raise_no_spells && verbose)
        skill_screen_message(1, "You are too much the fighter to learn prayers, but you can learn spells.");
    return 1;
}

// Piety and necromancy shut each other out.
int check_opposed(int skill, int opposed, bool verbose, int mode) {
    const bool holy = skill == SKILL_HOLY_ALLIANCE;
    // The two directions use different tests: Holy Alliance is shut by realm 4, Blood Dominion by
    // the Covenant of Faith.
    if (holy ? player->realm == 4 : has_oath(oath_flags.faith)) {
        if (verbose)
            skill_screen_message(1, holy ? "Users of the necromantic arts cannot learn Holy Alliance."
                                         : "Acolytes of holy lore cannot learn Blood Dominion.");
        zero_skill(skill);
        return -1;
    }
    if (max_of(opposed) != 0) {
        if (mode != 0) return -1;
        return tell_skill_exclusion(7) ? 1 : 0;
    }
    return 1;
}

}  // namespace

bool oath_available(int oath_bit)
{
    // A character holds at most one oath, so having any rules out the rest.
    if (player->oath != 0) return false;
    const int sword = max_of(SKILL_SWORDSMANSHIP), club = max_of(SKILL_CLUBBING), joust = max_of(SKILL_JOUSTING);
    if (oath_bit == oath_flags.iron) {
        const skill_state& sc = player->skills[SKILL_SPELLCASTING];
        // Practice counts as well as levels, so even an unraised Spellcasting skill with some
        // practice rules out the Oath of Iron.
        if (sc.max != 0 || sc.practice != 0) return false;
        // One skill over its mark is enough: 45 in most of these, 55 with slings. The loop relies
        // on the ids from 0 to SKILL_KARATE being the combat skills.
        for (int s = 0; s <= SKILL_KARATE; s++)
            if (max_of(s) > (s == SKILL_ARCHERY_SLINGS ? 54 : 44)) return true;
        return false;
    }
    if (oath_bit == oath_flags.sorcery || oath_bit == oath_flags.fellowship || oath_bit == oath_flags.black_mystery) {
        if (sword > 50 || joust > 50 || club > 50) return false;
        const int realm = oath_bit == oath_flags.sorcery ? 1 : oath_bit == oath_flags.fellowship ? 3 : 4;
        return player->realm == realm;
    }
    // The same levels, 30, 30 and 75, are where check_edged and check_club warn or refuse, so keep
    // them in step.
    if (oath_bit == oath_flags.faith) return player->realm == 2 && sword <= 30 && joust <= 30 && club <= 75;
    if (oath_bit == oath_flags.burglars_guild) return max_of(SKILL_BURGLARY) >= 20;
    return false;
}

int check_skill_raise(int skill, bool verbose, int mode)
{
    skill_raise_no_spells = false;
    skill_raise_no_prayers = false;
    if (skill < 0 || skill >= DEFINED_SKILL_COUNT) return -1;
    const skill_state& st = player->skills[skill];
    if (st.cur >= 100) return -1;
    // Once an oath is sworn the warnings are taken as accepted. Outright refusals still apply, and
    // a negative mode is left alone.
    if (player->oath != 0 && mode == 0) mode = 1;
    // Regaining lost levels is free of limits, since they were passed on the way up. Below this
    // point max is the level about to be exceeded.
    if (st.max > st.cur) return 1;
    switch (skill) {
    case SKILL_ARCHERY_XBOWS: case SKILL_ARCHERY_BOWS: case SKILL_ARCHERY_SLINGS: case SKILL_THROWING:
    case SKILL_WIZARDRY: case SKILL_NATURE_LORE:
        return 1;
    default:
        // Depends on the order of the skill ids: a skill that needs a limit in the switch below
        // must come before SKILL_MAGICAL_DEVICE.
        if (skill >= SKILL_MAGICAL_DEVICE) return 1;
        break;
    }
    const int m = st.max;
    const int sword = max_of(SKILL_SWORDSMANSHIP), club = max_of(SKILL_CLUBBING), joust = max_of(SKILL_JOUSTING);
    switch (skill) {
    case SKILL_SWORDSMANSHIP:
    case SKILL_JOUSTING:
        return check_edged(m, verbose, mode, sword, club, joust);
    case SKILL_CLUBBING:
        return check_club(m, verbose, mode, sword, club, joust);
    case SKILL_WRESTLING:
    case SKILL_KARATE:
        if (m == 0 && verbose) show_skill_help(1, "You may use the '|' key to change barehanded combat methods.");
        return 1;
    case SKILL_SPELLCASTING:
        return check_spellcasting(verbose, mode, sword, club, joust);
    case SKILL_MAGICAL_POWER:
        if (has_oath(oath_flags.iron)) return refuse(verbose, "The Oath of Iron forbids the learning of magic.");
        if (player->realm == 0) return refuse(verbose, "Raise your Spellcasting skill to choose a magic realm.");
        return 1;
    case SKILL_HOLY_ALLIANCE:
        return check_opposed(skill, SKILL_BLOOD_DOMINION, verbose, mode);
    case SKILL_BLOOD_DOMINION:
        return check_opposed(skill, SKILL_HOLY_ALLIANCE, verbose, mode);
    default:
        return 1;
    }
}

int check_skill_raise_quietly(int skill)
{
    // The flag keeps zero_skill from acting, while mode 1 and no verbosity keep questions and
    // messages off the screen. It must be cleared again, or later real checks would stop zeroing.
    checking_quietly = true;
    const int r = check_skill_raise(skill, false, 1);
    checking_quietly = false;
    return r;
}

bool tell_skill_exclusion(int n)
{
    const char* text = nullptr;
    switch (n) {
    case 1: text = "If you raise this skill any higher, you will not be able to learn Piety."; break;
    case 2:
        text = "If you raise this skill any higher, you will not be able to subscribe to the Covenant of Faith.";
        break;
    case 3:
        text = "If you raise this skill any higher, you will not be able to take a spellcaster's Oath.  You can "
               "still become a non-specialist spellcaster, though.";
        break;
    case 4:
        text = "If you raise this skill any higher, you will not be able to learn magic   (however, pious characters "
               "who have not subscribed to the Covenant of Faith can raise their blunt weapons skill to the maximum).";
        break;
    case 6: text = "If you learn spells, you will not be able to take the Oath of Iron."; break;
    case 7:
        text = "Never can one character learn both holy Piety and dark Blood Dominion.  If you choose to raise one "
               "skill, the other will be set to zero.";
        break;
    default: return true;
    }
    show_skill_help(14, text);
    skill_screen_message(1, "Advance this skill? [y/n] ");
    bool yes = false;
    // Other keys are ignored, so the loop ends only on yes, no or Escape, and Escape counts as no.
    for (;;) {
        const int k = read_key(0);
        if (k == 'y' || k == 'Y') {
            yes = true;
            break;
        }
        if (k == 'n' || k == 'N' || k == 0x1b) {
            skill_screen_message(1, "Cancelled.");
            break;
        }
    }
    clear_skill_help();
    int rows = 0, cols = 0;
    terminal_get_size(&cols, &rows);
    // Row 26 is used when the terminal is tall enough, otherwise its last row.
    terminal_move_cursor(0, std::min(26, rows - 1));
    return yes;
}

namespace {

// The milestones of reaching a new maximum, joined into one help text.
void add_milestone(std::string* out, const char* text) {
    // The newline goes only between entries, so an empty string still means there is nothing to
    // announce.
    if (!out->empty()) *out += '\n';
    *out += text;
}

void launcher_milestones(int skill, int level, std::string* out) {
    const uint8_t ammo = skill == SKILL_ARCHERY_XBOWS ? tval.bolt : skill == SKILL_ARCHERY_BOWS ? tval.arrow : tval.shot;
    const uint8_t saved = player->launcher_ammo_tval;
    // The ammunition type is swapped to that of the raised skill while the bonuses are worked out,
    // then restored, so the news does not depend on the previous value. Keep any early return out
    // of this stretch.
    player->launcher_ammo_tval = ammo;
    // Comparing with the level before announces a bonus only at the level where it steps up.
    const bool shots = launcher_skill_bonus(object_pval_flags.SHOTS, level) >
                       launcher_skill_bonus(object_pval_flags.SHOTS, level - 1);
    const bool might = launcher_skill_bonus(object_pval_flags.MIGHT, level) >
                       launcher_skill_bonus(object_pval_flags.MIGHT, level - 1);
    player->launcher_ammo_tval = saved;
    if (shots) add_milestone(out, "You now shoot more quickly.");
    if (might) add_milestone(out, "You now shoot with greater force.");
}

// Called once per new maximum with the level just reached, which is why exact comparisons suffice.
// Mostly it builds text, but Alchemy 10 and Magical Infusion 15 also change game state.
void milestones(int skill, int level, std::string* out) {
    const int talent = talent_for_skill_level(skill, level);
    if (talent >= 0) {
        char text[120];
        format_bounded(text, sizeof text, "You can now use the talent \"%s\".", talent_name(talent));
        add_milestone(out, text);
    }
    switch (skill) {
    case SKILL_ARCHERY_XBOWS: case SKILL_ARCHERY_BOWS: case SKILL_ARCHERY_SLINGS:
        launcher_milestones(skill, level, out);
        break;
    case SKILL_WRESTLING:
        if (level == 40 || level == 75) add_milestone(out, "Your strength increases.");
        if (level == 60) add_milestone(out, "Your dexterity increases.");
        break;
    case SKILL_KARATE:
        if (level == 60) add_milestone(out, "Your strength increases.");
        if (level == 40 || level == 80) add_milestone(out, "Your dexterity increases.");
        break;
    case SKILL_HOLY_ALLIANCE:
        if (level == 95) add_milestone(out, "You start to shine with holy light.");
        break;
    case SKILL_BURGLARY:
        if (level == 4)
            add_milestone(out, "You can now steal things from monsters.  You also get accuracy bonuses with light "
                               "melee weapons and penalties with heavy ones.  Your Charisma drops by 2.");
        if (level == 7) add_milestone(out, "You can now lock closed doors.");
        if (level == 10) add_milestone(out, "You can now set traps.");
        break;
    case SKILL_PERCEPTION:
        if (level == 40)
            add_milestone(out, "You will sometimes feel the presence of monsters or objects on levels you enter.  "
                               "Note that not all precognition messages are true.");
        break;
    case SKILL_ALCHEMY:
        if (level == 10) {
            add_milestone(out, "You can now make potions and scrolls, and will now save empty bottles and blank "
                               "parchments.");
            player->container_saving = 0;
        }
        if (level == 35) add_milestone(out, "You can now make rings and amulets.");
        break;
    case SKILL_MAGICAL_INFUSION:
        if (level == 10) add_milestone(out, "You can now infuse forged items and search for essences.");
        if (level == 15) {
            // Looks at the current Alchemy level, not its maximum, so a lowered skill gets the
            // second wording.
            add_milestone(out, player->skills[SKILL_ALCHEMY].cur >= 10
                                   ? "You can now create potions of essences to throw at your foes."
                                   : "Once you raise your Alchemy skill to 10, you will be able to create potions "
                                     "of essences to throw at your foes.");
            const int kind = kind_index_of(tval.potion, 3);
            // Guards against a failed lookup and an unloaded kind list before marking the potion
            // kind as known.
            if (kind > 0 && object_kind_list) object_kind_list[kind].memory |= object_memory.aware | object_memory.seen;
        }
        break;
    default:
        break;
    }
}

}  // namespace

int raise_skill_once(int skill, bool pay)
{
    if (skill < 0 || skill >= DEFINED_SKILL_COUNT) return -1;
    // The price is taken before the level changes, and a negative one means no further raise
    // exists. Price and funds are settled before check_skill_raise, so nobody answers a warning
    // for a raise they cannot pay for.
    const int32_t cost = skill_raise_cost(skill, true);
    if (cost < 0) {
        skill_screen_message(1, "You have raised this skill to the maximum.");
        term_delay(250);
        return -1;
    }
    if (pay && player->unspent_exp < cost) {
        skill_screen_message(1, "You do not have enough unspent experience to raise this skill.");
        term_delay(250);
        return -1;
    }
    const int allowed = check_skill_raise(skill, true, 0);
    if (allowed < 1) return allowed;
    skill_state& st = player->skills[skill];
    st.cur++;
    // Only new ground is announced. Going from 40 to 41 with a maximum of 45 leaves the maximum
    // alone and shows no milestones.
    if (st.cur > st.max) {
        st.max = st.cur;
        std::string text;
        milestones(skill, st.max, &text);
        if (!text.empty()) show_skill_help(14, text.c_str());
    }
    if (pay) player->unspent_exp -= cost;
    recompute_power_level();
    // Redrawing and recalculation are only requested here; the flags are added to those already
    // pending.
    player->pending_redraw |= pending_redraw.title | pending_redraw.exp | pending_redraw.hp;
    player->pending_update |= pending_update.bonuses | pending_update.score | pending_update.hitpoints |
                              pending_update.mana | pending_update.spells;
    return 1;
}

int realm_color()
{
    // With 16 colours or fewer, realm 2 without its oath falls back from 27 to 14, and realm 4
    // without its oath from 10 to 2.
    const bool wide = color_count > 16;
    switch (player->realm) {
    case 0:
        if (has_oath(oath_flags.iron)) return 7;
        if (has_oath(oath_flags.burglars_guild)) return 2;
        return 15;
    case 1: return has_oath(oath_flags.sorcery) ? 4 : 12;
    case 2: return has_oath(oath_flags.faith) ? 6 : wide ? 27 : 14;
    case 3: return has_oath(oath_flags.fellowship) ? 5 : 13;
    case 4: return has_oath(oath_flags.black_mystery) ? 16 : wide ? 10 : 2;
    default: return 1;
    }
}
