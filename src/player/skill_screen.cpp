/*
 * Lets the player spend unspent experience on skills, swear an oath and choose a magic realm.
 * skill_screen() copies the skills, experience and realm, then loops: redraw everything, read one
 * key, act on the skill in `selection`, which the drawing and raising routines share. Changes go
 * into the player record at once, so cancelling means writing the copies back. Oaths are not among
 * those copies, which is why ESC is refused once one has been sworn. Leaving by either way
 * rechecks the barehanded style and then runs the pending updates.
 */
#include "player/skill_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/pref_files.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "game/melee.h"
#include "state/char_tables.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "state/races.h"
#include "player/skill_raise.h"
#include "player/skill_screen_hooks.h"
#include "player/skills.h"
#include "player/vitals.h"

// skill_screen() tests this for null before calling, so a null pointer simply turns the switch
// off.
void (*toggle_unarmed_style_hook)() = toggle_unarmed_style;

namespace {

// Must stay equal to the number of defined rows in skill_table, since names, prices and labels are
// all indexed by row number.
constexpr int SKILL_ROWS_SHOWN = 27;
constexpr int LAST_SKILL = SKILL_ROWS_SHOWN - 1;
constexpr int ESC = 0x1b;

// Stays within 0..LAST_SKILL. It lives at file scope because draw_skill_row() compares against it
// to pick the highlighted colours; skill_screen() loads it from the player record and stores it
// back.
int selection = 0;
// `bit` is the mask that swear() ORs into player->oath. offer_colour paints the short "*)" hint,
// text_colour the long explanation.
struct oath_offer {
    uint8_t bit;
    const char* name;
    int offer_colour;
    int text_colour;
};

// Kept out of offers[] because a whole range of skills leads to it, not a single one.
const oath_offer iron_offer{0x01, "Oath of Iron", 15, 15};
// offer_for() picks from this array by position, so the order here and the indexes there must
// change together.
const oath_offer offers[] = {
    {0x02, "Oath of Sorcery", 12, 12},      {0x04, "Covenant of Faith", 6, 14},
    {0x08, "Yavanna's Fellowship", 5, 13},  {0x10, "Black Mystery", 16, 16},
    {0x20, "Burglar's Guild", 2, 2},
};

// The oath the selected skill offers, or null.
const oath_offer* offer_for(int skill) {
    // The fighting skills end here with either the iron offer or null; they do not fall through to
    // the single-skill offers below. The current level is tested, so a drained skill can lose its
    // offer until it is recovered.
    if (skill >= 0 && skill <= SKILL_KARATE) {
        // Slings need ten levels more than the others: bows at 45 bring the offer, slings at 45 do
        // not.
        const int need = skill == SKILL_ARCHERY_SLINGS ? 55 : 45;
        if (player->skills[skill].cur >= need && oath_available(iron_offer.bit)) return &iron_offer;
        return nullptr;
    }
    // These five skills have no level requirement; only oath_available() can withhold their oath.
    // Every other skill maps to -1 and offers nothing.
    const int index = skill == SKILL_WIZARDRY ? 0 : skill == SKILL_HOLY_ALLIANCE ? 1 : skill == SKILL_NATURE_LORE ? 2
                    : skill == SKILL_BLOOD_DOMINION ? 3 : skill == SKILL_BURGLARY ? 4 : -1;
    if (index < 0 || !oath_available(offers[index].bit)) return nullptr;
    return &offers[index];
}

bool female() { return player->sex == 0; }

// Fills the caller's buffer, bounded by `size`. The cases use literal bits, while swear() and
// realm_sentence() test oath_flags, so both sets of values must agree.
void oath_text(const oath_offer& o, char* out, size_t size) {
    switch (o.bit) {
    case 0x01:
        format_bounded(out, size, "%s",
                       "The Oath of Iron is the greatest of all the commitments you can make, for it alone inducts you "
                       "into the secrets of the most powerful warrior arts.  But be warned!  Those who take the Oath of "
                       "Iron can learn no magic, and find magical devices hard to master.\n     Once taken, an Oath "
                       "cannot be revoked!");
        break;
    case 0x02:
        // The pronoun comes from the loaded sex record when there is one, otherwise straight from
        // the table, so the text can be built without that record.
        format_bounded(out, size,
                       "No wizards' secrets are hidden from %s who takes the Oath of Sorcery, but specialization in "
                       "magic comes at a significant cost in hitpoints and warrior skills.\n     Once taken, an Oath "
                       "cannot be revoked!",
                       player_sex_record ? player_sex_record->pronoun : sex_table[female() ? 0 : 1].pronoun);
        break;
    case 0x04:
        format_bounded(out, size, "%s",
                       "Mighty and generous is the Almighty, and blessed indeed are those who serve Him.  Subscribing "
                       "to the Covenant of Faith takes intense commitment however; hitpoints and most warrior skills "
                       "suffer somewhat.\n     Once taken, an Oath cannot be revoked!");
        break;
    case 0x08:
        format_bounded(out, size, "%s",
                       "The lore of the natural world offers great power, but only the mystics of Yavanna's Fellowship "
                       "can hope to comprehend it fully.  So intent are they on their chosen paths, however, that they "
                       "have relatively few hitpoints and poor warrior skills.\n     Once taken, an Oath cannot be "
                       "revoked!");
        break;
    case 0x10:
        format_bounded(out, size, "%s",
                       "The rituals of the true necromancers are the very stuff of nightmares.  This most perilous of "
                       "magics requires extraordinary dedication; mastery comes only at the price of lost hitpoints "
                       "and reduced combat skills.\n     Once taken, an Oath cannot be revoked!");
        break;
    // Of the offers in this file, only the 0x20 one gets here.
    default:
        format_bounded(out, size,
                       "The lore and cunning of the %s of Misrule is shared only with fellow Guild members.  "
                       "Scofflaws, cutpurses, wastrels, vagabonds, keenfingers, and common thugs need not apply; such "
                       "scum are mere prey to the Shadowknives.\n     But remember one thing:  \"Once a Guild%s, "
                       "always a Guild%s!\"",
                       female() ? "Daughters" : "Sons", female() ? "sister" : "brother",
                       female() ? "sister" : "brother");
        break;
    }
}

const char* oath_question(const oath_offer& o) {
    switch (o.bit) {
    case 0x01: return "Take the Oath of Iron? [y/n] ";
    case 0x02: return "Take the Oath of Sorcery? [y/n] ";
    case 0x04: return "Subscribe to the Covenant of Faith? [y/n] ";
    case 0x08: return "Join Yavanna's Fellowship? [y/n] ";
    case 0x10: return "Bind yourself to the Black Mystery? [y/n] ";
    default:
        return female() ? "Become a Sister in the Guild of Burglars? [y/n] "
                        : "Become a Brother in the Guild of Burglars? [y/n] ";
    }
}

const char* realm_sentence(int colour_realm) {
    switch (colour_realm) {
    case 1: return "You know the sorcerous arts.";
    case 2: return "You serve a greater power.";
    case 3: return "You control the forces of nature.";
    case 4: return "You understand the forces of life and death.";
    default:
        // Without a realm the oath decides the sentence. Iron is tested first, so it wins if both
        // bits are set.
        if (player->oath & oath_flags.iron) return "You are a specialist warrior.";
        if (player->oath & oath_flags.burglars_guild) return "You are a specialist burglar.";
        return "You are not familiar with any magical art.";
    }
}

// A higher rate means slower learning, because skill_raise_cost() multiplies by it. Ten is the
// neutral rate and returns null, which makes redraw() leave the line out; 13 gives "slowly", 7 or
// less "very quickly".
const char* rate_words(int rate) {
    if (rate > 16) return "extremely slowly";
    if (rate >= 14) return "very slowly";
    if (rate >= 12) return "slowly";
    if (rate == 11) return "a bit slowly";
    if (rate == 10) return nullptr;
    if (rate == 9) return "relatively quickly";
    if (rate == 8) return "quickly";
    return "very quickly";
}

// Asked anew on each redraw, so a resized terminal is picked up at the next pass of the loop.
int window_rows() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return h;
}

int window_columns() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return w;
}

// `width` is the field that starts at `column`, not the whole screen; the text is padded within it
// before being drawn.
void put_centered(int colour, const char* text, int row, int column, int width) {
    char buffer[256];
    buffer[0] = '\0';
    center_in_buffer(buffer, sizeof buffer, text, width);
    put_text_colored(colour, buffer, row, column);
}

void redraw(bool oath_sworn) {
    const int c = realm_color();
    const int rows = window_rows();
    // Skill rows occupy 3..16 and the status line is row 21, so the rows between them hold nothing
    // that redraw() paints and are left alone.
    for (int r = 0; r < rows; r++)
        if (r < 17 || r > 20) clear_row(r);
    char text[512];
    format_bounded(text, sizeof text, "%c-%c) Select skills                          +/=) Advance skills",
                   label_alphabet[0], label_alphabet[LAST_SKILL]);
    put_text(text, 22, 8);
    // The ESC hint disappears after an oath because skill_screen() no longer accepts that key as a
    // cancel.
    put_text(oath_sworn ? "dir) Move                   RETURN) Accept    ?) Get help      "
                        : "dir) Move    ESC) Cancel    RETURN) Accept    ?) Get help      ",
             23, 8);
    // Run before hp_max and mana_max are printed; otherwise the figures could lag behind a raise
    // or an oath just made.
    compute_max_hitpoints();
    compute_max_mana();
    format_bounded(text, sizeof text, "Power: %d", player->power);
    put_text_colored(14, text, 21, 0);
    format_bounded(text, sizeof text, "HP/MP: %d/%d", player->hp_max, player->mana_max);
    put_text_colored(14, text, 21, 66);
    // A realm number above 4 is shown as no realm, in plain colour 1.
    const int realm = player->realm <= 4 ? player->realm : 0;
    // The field leaves 14 columns on both sides. On 80 columns it covers 14..65 and so stops just
    // before the HP/MP text at 66.
    put_centered(player->realm <= 4 ? c : 1, realm_sentence(realm), 21, 14, window_columns() - 28);
    for (int s = 0; s < SKILL_ROWS_SHOWN; s++) draw_skill_row(s);

    const int s = selection;
    const skill_state& st = player->skills[s];
    // The order of these branches matters: a skill at level 0 that can still be raised shows its
    // price, and only one that cannot is called forbidden.
    if (check_skill_raise_quietly(s) > 0) {
        // Both prices are fetched so that the colour can show how much of the cost is the practice
        // surcharge.
        const int32_t c1 = skill_raise_cost(s, true), c0 = skill_raise_cost(s, false);
        format_bounded(text, sizeof text, "XP needed to advance %s: ", skill_table[s].name);
        set_cursor_position(0, 0);
        wrap_text_indented(text, 2, 80);
        format_bounded(text, sizeof text, "%d", c1);
        wrap_text_indented_colored(static_cast<uint8_t>(skill_price_colour(c1, c0)), text, 2, 80);
    } else if (st.cur >= 100) {
        format_bounded(text, sizeof text, "You have mastered %s.", skill_table[s].name);
        skill_screen_message(13, text);
    } else if (st.cur == 0) {
        format_bounded(text, sizeof text, "%s is forbidden to you.", skill_table[s].name);
        skill_screen_message(12, text);
    } else {
        skill_screen_message(1, "You cannot raise this skill further.");
    }
    format_bounded(text, sizeof text, "Unspent XP: %ld", static_cast<long>(player->unspent_exp));
    // Column 56 lies beyond the cells that skill_screen_message() erases, so the total stays
    // visible when a message replaces the prompt.
    put_line(text, 0, 56);

    // The first raise of this skill leads to the realm choice, so its usual description gives way
    // to a hint about that.
    if (s == SKILL_SPELLCASTING && player->realm == 0)
        put_centered(14, (player->oath & oath_flags.iron) ? "The Oath of Iron forbids you to learn magic."
                                                          : "Allows you to choose a realm of magic.",
                     1, 0, 80);
    else {
        format_bounded(text, sizeof text, "Improves your %s.", skill_table[s].description);
        put_centered(14, text, 1, 0, 80);
    }
    const char* words = rate_words(race_skill_rate(s, player->race));
    if (words) {
        // An out-of-range race number borrows the name of race 0 instead of reading past the
        // table.
        const race_record& race = race_table[player->race < RACE_COUNT ? player->race : 0];
        format_bounded(text, sizeof text, "(A %s learns this skill %s.)", race.name, words);
        put_centered(9, text, 2, 0, 80);
    }
    // The oath hint and the recovery hint share one spot in row 22. The oath hint wins, but '!'
    // still works while it is shown.
    const oath_offer* o = offer_for(s);
    if (o && s != SKILL_THROWING) {
        format_bounded(text, sizeof text, "*) %s", o->name);
        put_text_colored(o->offer_colour, text, 22, 28);
    } else if (st.cur < st.max) {
        put_text_colored(1, "!) Recover skill", 22, 28);
    }
}

// The realm choice after the first raise of Spellcasting; the fighter flags
// are those the raise's own check set.
void choose_realm(int32_t charged, bool no_spells, bool no_prayers) {
    skill_screen_message(1, "You may pick a realm of magic.");
    read_key(0);
    // Piety depends on no_prayers and the other three realms on no_spells, which gives four
    // possible prompts.
    if (!no_spells && !no_prayers)
        put_line("Will you study S)orcery, P)iety, D)ruidic magic, or N)ecromancy? ", 0, 2);
    else if (!no_spells)
        put_line("Will you study S)orcery, D)ruidic magic, or N)ecromancy?", 0, 2);
    else if (!no_prayers)
        skill_screen_message(1, "Press 'P' to study Piety.");
    else
        skill_screen_message(1, "You can learn no magic.");
    const int k = read_key(0);
    int realm = 0;
    // The flags are tested again for each key, so a realm left out of the prompt cannot be picked
    // by typing its letter. A refused forfeit leaves realm at 0 and ends in the refund below.
    switch (k) {
    case 's': case 'S': if (!no_spells) realm = 1; break;
    case 'd': case 'D': if (!no_spells) realm = 3; break;
    case 'n': case 'N': if (!no_spells && confirm_forfeit_realm(4)) realm = 4; break;
    case 'p': case 'P': if (!no_prayers && confirm_forfeit_realm(2)) realm = 2; break;
    default: break;
    }
    if (realm != 0) {
        // The number and the record pointer describe the same realm and have to be set together.
        player->realm = static_cast<uint8_t>(realm);
        player_realm_record = &realm_table[realm];
        // Piety wipes Blood Dominion and necromancy wipes Holy Alliance. Clearing max along with
        // cur keeps '!' from winning the levels back.
        const int opposed = realm == 2 ? SKILL_BLOOD_DOMINION : realm == 4 ? SKILL_HOLY_ALLIANCE : -1;
        if (opposed >= 0) player->skills[opposed].cur = player->skills[opposed].max = 0;
        load_pref_file("realm.prf");
        draw_skill_row(SKILL_SPELLCASTING);
        return;
    }
    // Nothing chosen: the raise is undone and exactly its price given back.
    skill_state& sc = player->skills[SKILL_SPELLCASTING];
    // Zeroing amounts to undoing one raise only because the skill stood at 0 before it.
    sc.cur = sc.max = 0;
    player->unspent_exp += charged;
    // The power level is derived from the skills, so it has to follow the level just taken away.
    recompute_power_level();
}

void raise_selected() {
    const int s = selection;
    // Kept so that the exact charge can be worked out: 500 before and 430 after means 70, which
    // choose_realm() returns if no realm is taken.
    const int32_t before = player->unspent_exp;
    const int r = raise_skill_once(s, true);
    // Below zero the skill could not be raised, zero means the raise was called off, and above
    // zero it went through.
    if (r <= 0) {
        // After whatever the raise itself said.
        skill_screen_message(1, r < 0 ? "You cannot raise this skill further." : "Cancelled...");
        // The message has to reach the terminal before the pause, since the next redraw writes
        // over row 0.
        terminal_refresh();
        term_delay(250);
        draw_skill_row(s);
        return;
    }
    // Copied right after the raise, because these globals hold the result of its check and later
    // drawing runs more checks.
    const bool no_spells = skill_raise_no_spells, no_prayers = skill_raise_no_prayers;
    if (s == SKILL_SPELLCASTING && player->realm == 0) choose_realm(before - player->unspent_exp, no_spells, no_prayers);
    // Raising either of these two skills wipes the other, max included. '!' cannot restore it;
    // cancelling the screen can. The other skill's row is repainted by the next full redraw.
    if (s == SKILL_HOLY_ALLIANCE) player->skills[SKILL_BLOOD_DOMINION].cur = player->skills[SKILL_BLOOD_DOMINION].max = 0;
    if (s == SKILL_BLOOD_DOMINION) player->skills[SKILL_HOLY_ALLIANCE].cur = player->skills[SKILL_HOLY_ALLIANCE].max = 0;
    draw_skill_row(s);
}

// Buys the lost levels back one at a time, so 12 of 15 takes three raises, each at the price valid
// at that moment.
void recover_selected() {
    const int s = selection;
    while (player->skills[s].cur < player->skills[s].max) {
        // Stopping at the first failure is essential: the level would not move and the loop would
        // not end.
        if (raise_skill_once(s, true) <= 0) {
            skill_screen_message(1, "You cannot raise this skill further.");
            read_key(0);
            break;
        }
    }
    draw_skill_row(s);
}

// true when an oath was sworn.
bool swear(const oath_offer& o) {
    char text[1024];
    oath_text(o, text, sizeof text);
    show_skill_help(o.text_colour, text);
    skill_screen_message(1, oath_question(o));
    const int k = read_key(0);
    // Any key but y or Y declines, so a stray key cannot bind the player.
    if (k != 'y' && k != 'Y') {
        skill_screen_message(1, "Cancelled.");
        clear_skill_help();
        return false;
    }
    // Takes effect at once. The true result makes skill_screen() refuse ESC from here on.
    player->oath |= o.bit;
    clear_skill_help();
    if (o.bit == oath_flags.iron) {
        show_skill_help(7, "You may be able to use several new talents depending on your skill.");
        skill_screen_message(1, "Press any key to continue.");
        read_key(0);
        clear_skill_help();
    }
    return true;
}

}  // namespace

// Tests run from the steepest surcharge down, so the first match wins. Each limit is a multiple of
// c0 for cheap raises and a fixed margin for dear ones. With c0 = 200 the third limit is min(333,
// 500) = 333: a c1 of 400 gives 11, 260 gives 2, and 200 gives 1.
int skill_price_colour(int c1, int c0)
{
    if (c1 > std::min(5 * c0, c0 + 2500)) return 4;
    if (c1 > std::min(3 * c0, c0 + 1500)) return 3;
    if (c1 > std::min(5 * c0 / 3, c0 + 300)) return 11;
    if (c1 > c0) return 2;
    return 1;
}

void skill_screen_message(int colour, const char* text)
{
    erase_cells(0, 0, 55);
    put_text_colored(colour, text, 0, 2);
}

void clear_skill_help()
{
    // Row 21 also carries the power and HP/MP line, which stays blank until the next redraw() puts
    // it back.
    for (int r = 18; r <= 21; r++) clear_row(r);
}

void show_skill_help(int colour, const char* text)
{
    // Cleared first so that a short text does not leave the tail of a longer one behind.
    clear_skill_help();
    set_cursor_position(18, 7);
    wrap_text_indented_colored(static_cast<uint8_t>(colour), text, 2, 78);
}

void draw_skill_row(int skill)
{
    if (skill < 0 || skill >= SKILL_ROWS_SHOWN) return;
    // Fourteen skills stand on the left and thirteen on the right: skill 13 lands in row 16 at
    // column 0, skill 14 in row 3 at column 40.
    const bool left = skill <= 13;
    const int row = left ? skill + 3 : skill - 11;
    const int column = left ? 0 : 40;
    const int price_column = left ? 28 : 68;
    const skill_state& st = player->skills[skill];
    const bool raisable = check_skill_raise_quietly(skill) > 0;
    const bool drained = st.cur < st.max;
    const bool selected = skill == selection;
    int colour;
    // From the top: raisable with lost levels, raisable and already learned, raisable but never
    // learned, fixed at some level, and fixed at zero. The second colour of each pair is for
    // unselected rows.
    if (raisable && drained) colour = selected ? 3 : 2;
    else if (raisable && st.max != 0) colour = selected ? 11 : 1;
    else if (raisable) colour = selected ? 11 : 9;
    else if (st.cur != 0) colour = selected ? 5 : 13;
    else colour = selected ? 2 : 8;
    char level[16];
    format_bounded(level, sizeof level, "%3d%%", st.cur);
    // Holds 38 characters plus the terminator, so a left-hand entry cannot spill into the right
    // half at column 40.
    char text[39];
    format_bounded(text, sizeof text, "%c) %-18s%c %s", label_alphabet[skill], skill_table[skill].name,
                   drained ? '!' : ':', static_cast<const char*>(level));
    put_line_colored(colour, text, row, column);
    if (!raisable) {
        put_text_colored(8, "   -   ", row, price_column);
        return;
    }
    const int32_t c1 = skill_raise_cost(skill, true), c0 = skill_raise_cost(skill, false);
    char price[16];
    format_bounded(price, sizeof price, " %5d ", c1);
    put_text_colored(skill_price_colour(c1, c0), price, row, price_column);
    // Repaints just the mark after the 18-character name (3 + 18 = 21) to show whether the price
    // can be met. A price equal to the unspent experience counts as affordable.
    if (st.max != 0) {
        const bool short_of = c1 > player->unspent_exp;
        const int mark = short_of ? (selected ? 4 : 12) : (selected ? 5 : 13);
        put_text_colored(mark, drained ? "!" : ":", row, column + 21);
    }
}

// Only asks; choose_realm() does the wiping. The answer is true at once when there is nothing to
// lose, judged by max so that a fully drained skill still counts.
bool confirm_forfeit_realm(int realm)
{
    if (realm != 2 && realm != 4) return true;
    if (realm == 2 && player->skills[SKILL_BLOOD_DOMINION].max == 0) return true;
    if (realm == 4 && player->skills[SKILL_HOLY_ALLIANCE].max == 0) return true;
    show_skill_help(14, realm == 2 ? "Acolytes of divine lore must purge themselves of all within them that is "
                                     "unholy; all your skill in Blood Dominion will be lost if you cultivate Piety."
                                   : "Students of the Dark Arts cannot retain any ties to the Divine; all your skill "
                                     "in Holy Alliance will be lost if you cultivate necromancy.");
    // The whole row is cleared because the necromancy question has 56 characters and, starting at
    // column 2, reaches into the experience total at 56.
    clear_row(0);
    char text[120];
    format_bounded(text, sizeof text, "Choose %s, and forfeit all %s? [y/n] ", realm == 2 ? "Piety" : "Necromancy",
                   realm == 2 ? "Blood Dominion" : "Holy Alliance");
    skill_screen_message(1, text);
    // Other keys are ignored here, unlike in swear(), where they decline.
    for (;;) {
        const int k = read_key(0);
        if (k == 'y' || k == 'Y') {
            clear_skill_help();
            return true;
        }
        if (k == 'n' || k == 'N' || k == ESC) {
            skill_screen_message(1, "Cancelled.");
            clear_skill_help();
            return false;
        }
    }
}

void skill_screen()
{
    if (player->winner) {
        message_print_typed(msg_type_214, "You have won the game!  You need learn nothing more!");
        return;
    }
    display_change(0x455, 80, 0);
    // Put back near the end. No return lies between the two places, so both ways of leaving
    // restore it.
    const int8_t cursor_before = command_scratch_flags[0];
    command_scratch_flags[0] = -1;
    // A stored cursor beyond the last row falls back to the first skill.
    selection = player->skill_screen_cursor <= LAST_SKILL ? player->skill_screen_cursor : 0;
    // Taken before the first key is read, as raises change the live record directly.
    std::array<skill_state, SKILL_SLOT_COUNT> saved_skills = player->skills;
    const int32_t saved_exp = player->unspent_exp;
    const uint8_t saved_realm = player->realm;
    bool oath_sworn = false;
    bool cancelled = false;
    for (bool done = false; !done;) {
        redraw(oath_sworn);
        const int k = read_key(1);
        if (k == ESC) {
            if (oath_sworn) {
                skill_screen_message(realm_color(), "Once taken, an Oath is binding!");
                read_key(0);
                continue;
            }
            cancelled = true;
            done = true;
        } else if (k == '\n' || k == '\r') {
            done = true;
        } else if (k == '?') {
            // Gives 125..151, which still fits the byte.
            player->help_context = static_cast<uint8_t>(125 + selection);
            show_context_help();
            // A full clear is needed after the help viewer because redraw() skips rows 17..20.
            terminal_clear();
        } else if (k == '8') {
            selection = std::max(0, selection - 1);
        } else if (k == '2' || k == '\t' || k == ' ') {
            selection = std::min(LAST_SKILL, selection + 1);
        } else if (k == '4') {
            // Steps across to the same row of the left column: skill 20 goes to 6.
            if (selection > 13) selection = std::max(0, selection - 14);
        } else if (k == '6') {
            // Skill 13 has no neighbour on the right, so 27 is cut back to 26.
            if (selection <= 13) selection = std::min(LAST_SKILL, selection + 14);
        } else if (k == '*' && offer_for(selection)) {
            if (swear(*offer_for(selection))) oath_sworn = true;
        } else if (k == '+' || k == '=') {
            raise_selected();
        } else if (k == '!') {
            recover_selected();
        } else {
            const int index = label_to_index(static_cast<char>(k), true);
            if (index >= 0 && index <= LAST_SKILL)
                selection = index;
            else
                bell_with_message("Illegal skill option.");
        }
    }
    // Stored even when the player cancels, so the next visit opens on the same skill.
    player->skill_screen_cursor = static_cast<uint8_t>(selection);
    if (cancelled) {
        // Decides only whether "Cancelled..." is shown; the restore below runs in any case.
        bool differed = player->unspent_exp != saved_exp || player->realm != saved_realm;
        for (int i = 0; i < SKILL_SLOT_COUNT; i++)
            if (player->skills[i].cur != saved_skills[i].cur || player->skills[i].max != saved_skills[i].max)
                differed = true;
        // Only cur and max go back; any other field of the skill entry keeps its present value.
        for (int i = 0; i < SKILL_SLOT_COUNT; i++) {
            player->skills[i].cur = saved_skills[i].cur;
            player->skills[i].max = saved_skills[i].max;
        }
        player->unspent_exp = saved_exp;
        if (player->realm != saved_realm) {
            player->realm = saved_realm;
            // Entry 0 is right here because this screen offers a realm only to a player who has
            // none, so the saved realm was 0.
            player_realm_record = &realm_table[0];
        }
        recompute_power_level();
        if (differed) {
            skill_screen_message(1, "Cancelled...");
            terminal_refresh();
            term_delay(250);
        }
    }
    settle_message_line();
    display_change(0x802, 0, 0);
    command_scratch_flags[0] = cursor_before;
    // The style changes only when the other skill is more than three times as high: with Karate at
    // 10, Wrestling at 30 changes nothing and 31 switches. The two conditions cannot both hold, so
    // the second test does not undo the first.
    if (player->unarmed_style == SKILL_KARATE &&
        player->skills[SKILL_WRESTLING].cur > 3 * player->skills[SKILL_KARATE].cur && toggle_unarmed_style_hook)
        toggle_unarmed_style_hook();
    if (player->unarmed_style == SKILL_WRESTLING &&
        player->skills[SKILL_KARATE].cur > 3 * player->skills[SKILL_WRESTLING].cur && toggle_unarmed_style_hook)
        toggle_unarmed_style_hook();
    // Raised after a cancel as well, since the loop has recomputed hit points and mana from
    // temporary levels. Processing comes last so that it sees the final skills and style.
    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_update |= pending_update.bonuses | pending_update.light_radius | pending_update.hitpoints |
                              pending_update.mana | pending_update.monsters;
    player->pending_redraw |= pending_redraw.map;
    player->pending_window |= pending_window.overhead_map | pending_window.command_list;
    process_pending_updates();
}
