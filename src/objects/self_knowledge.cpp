/*
 * Draws a full-screen summary of the player's state: title, shape, abilities, stat modifiers,
 * resistances, temporary conditions and combat equipment. It reads the shared player and inventory
 * records and changes neither. Output follows one terminal cursor: short facts go through
 * statement, which places them in two columns, while paragraphs, lists and headings start wherever
 * the cursor stands. Each section must therefore leave the cursor where the next one can begin,
 * and the order of calls in draw_character_attributes matters. The combat reports are first built
 * as strings, because their joining words depend on which clauses came before.
 */
#include "objects/self_knowledge.h"

#include <array>
#include <cstdint>
#include <string>

#include "core/format.h"
#include "ui/prompts.h"
#include "ui/screen.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "objects/object_names.h"
#include "state/object_record.h"
#include "objects/object_texts.h"
#include "objects/two_hands.h"
#include "player/innate.h"
#include "state/player_record.h"
#include "player/titles.h"

namespace {

constexpr uint8_t WHITE = 1;
constexpr uint8_t ORANGE = 3;
constexpr uint8_t RED = 4;
constexpr uint8_t YELLOW = 11;
constexpr uint8_t LIGHT_GREEN = 13;
constexpr uint8_t LIGHT_BLUE = 14;
constexpr uint8_t FIRST_EXTRA_COLOUR = 16;

// Where the second of two statements on a row starts; attribute_text_column also uses it as the
// limit past which a row counts as full.
constexpr int RIGHT_COLUMN = 40;

// Indices of player_record.resist_flags.
constexpr size_t RESIST_POISON = 4;
constexpr size_t RESIST_FEAR = 5;
constexpr size_t RESIST_LIGHT = 6;
constexpr size_t RESIST_DARK = 7;
constexpr size_t RESIST_BLINDNESS = 8;
constexpr size_t RESIST_CONFUSION = 9;
constexpr size_t RESIST_SOUND = 10;
constexpr size_t RESIST_SHARDS = 11;
constexpr size_t RESIST_NEXUS = 12;
constexpr size_t RESIST_NETHER = 13;
constexpr size_t RESIST_CHAOS = 14;
constexpr size_t RESIST_DISENCHANT = 15;

// The unarmed_style value that reads as karate; combat_information calls every other value
// wrestling.
constexpr uint8_t KARATE = 8;
// The realm value for which melee_report mentions a blessed weapon.
constexpr uint8_t PRIEST_REALM = 2;

// Writes one fact in the next free column. The column is also the indent, so text that wraps in
// the right half continues at 40 and does not run under the left statement.
void statement(const char* text, uint8_t colour = WHITE) {
    const int column = attribute_text_column();
    wrap_text_indented_colored(colour, text, column, 0);
}

// Starts at the cursor without choosing a column, so all line breaks must be in the text.
// Consecutive calls without breaks run on as one block, which the combat reports rely on.
void paragraph(const std::string& text) { wrap_text_indented(text.c_str(), 0, 0); }

// A list ends with a line break, which leaves the cursor at the list's
// indent: the next statement starts the row at column 0, not 40.
void list_text(const std::string& text) {
    wrap_text_indented(text.c_str(), 10, 70);
    // Only the column is reset. The row stays the one the closing line break moved to, so no blank
    // row appears.
    int x = 0, y = 0;
    terminal_get_cursor(&x, &y);
    set_cursor_position(y, 0);
}

void heading(uint8_t colour, const char* text) { show_centered_paragraph(colour, text, 0, 0); }

bool resists(size_t i) { return player->resist_flags[i] != 0; }

// Net modifiers by pval property. Index i stands for bit i of the pval flags and is also the index
// into pval_flag_adjectives and pval_flag_long_names.
struct modifier_totals {
    std::array<int, PVAL_FLAG_COUNT> innate{};
    std::array<int, PVAL_FLAG_COUNT> gear{};
};

// Collects innate and equipment modifiers separately, since modifier_sentences words them
// differently.
modifier_totals gather_totals() {
    modifier_totals t;
    for (int i = 0; i < PVAL_FLAG_COUNT; i++) {
        // The unsigned 1 keeps the shift well defined up to bit 31.
        const uint32_t bit = uint32_t{1} << i;
        t.innate[static_cast<size_t>(i)] = player_innate_bonus(bit, true);
        int sum = 0;
        // Walks the slots from weapon to feet inclusive, so it relies on the worn slots being
        // numbered without a gap. A slot with k_idx 0 is empty and adds nothing.
        for (int slot = inventory_slot.weapon; slot <= inventory_slot.feet; slot++) {
            const object_entry& o = inventory[static_cast<size_t>(slot)];
            if (o.k_idx) sum += object_pval_for(o, bit);
        }
        // The sum is signed: one item giving +2 and another giving -2 to the same property leave
        // 0, and the property is then named in neither the increase nor the decrease list.
        t.gear[static_cast<size_t>(i)] = sum;
    }
    return t;
}

void header() {
    char title[256];
    // The title is copied into a local buffer first, because its opening character decides the
    // wording of the line below. Longer titles are cut to fit.
    copy_bounded(title, choose_player_title(80, false, true), sizeof title);
    // A grand title comes quoted and takes no "the ".
    char line[256];
    format_bounded(line, sizeof line, "%s, %s%s", player_settings.full_name, title[0] == '"' ? "" : "the ", title);
    heading(FIRST_EXTRA_COLOUR, line);
    heading(WHITE, "----------------------------------\n\n");
    // The row is set outright, so the section heading starts on row 3 however many rows the
    // centred name and rule took.
    set_cursor_position(3, 0);
    heading(LIGHT_BLUE, "Character Attributes\n");
}

// Tells the player's changed shape, or prints nothing for shape 0.
void shape_sentence() {
    // Indexed by shape. Each entry is a format string whose %s takes the common opening, so shape
    // 4 gives "You have shapechanged into a hound." A null entry has no wording of its own.
    static constexpr std::array<const char*, 12> forms = {
        nullptr,         "%sa goat.\n", "%sa bear.\n", "%sa mouse.\n", "%sa hound.\n", "%sa cheetah.\n",
        "%sa lion.\n",  "%sa dragon.\n", "%san ent.\n", "%sa troll.\n", nullptr,        "%sa bat.\n",
    };
    const uint8_t shape = player->shape;
    if (shape == 0) return;
    // The bound is tested before the table is read. Shape 10 and shapes from 12 up fall back to
    // the unknown creature.
    const char* form = shape < forms.size() && forms[shape] ? forms[shape] : "%san unknown creature.\n";
    char line[96];
    format_bounded(line, sizeof line, form, "You have shapechanged into ");
    paragraph(line);
}

// Prints a statement for each lasting trait that holds. Traits that do not hold take up no cell,
// so the two columns fill without gaps.
void abilities() {
    const player_record& p = *player;
    struct ability {
        bool holds;
        const char* text;
    };
    // Row order is screen order: the first row that holds goes left, the next one right.
    const ability rows[] = {
        {p.digests_slowly != 0, "Your appetite is small."},
        {p.falls_softly != 0, "You land gently."},
        {p.gear_light != 0, "You are glowing with light."},
        {p.regenerates != 0, "You regenerate quickly."},
        {p.has_telepathy != 0, "You sense the minds of your enemies."},
        {p.sees_invisible || p.counter_eye_sensitive, "You can see invisible creatures."},
        {p.counter_evil_awareness != 0, "You are aware of evil creatures."},
        {p.has_free_action != 0, "You have free action."},
        {p.life_held != 0, "You have a firm hold on your lifeforce."},
        {p.invisibility != 0, "You are partially invisible."},
        {p.counter_decorporeal != 0, "You can pass through granite walls."},
        {p.save_above_cap != 0, "You resist mana draining attacks."},
        {p.aggravates != 0, "You aggravate monsters."},
        {p.teleports_randomly != 0, "Your position is very uncertain."},
        {p.unblessed_weapon_penalty != 0, "You are draining away light."},
        {p.gear_no_magic != 0, "You are prevented from casting spells."},
        {p.gear_drains_exp != 0, "Your equipment drains experience."},
    };
    for (const ability& a : rows)
        if (a.holds) statement(a.text);
    // The leading line break is needed because the last statement may have left the cursor in the
    // middle of a row.
    if (p.black_breath_afflicted) heading(RED, "\nYour lifeforce is being sucked away by the black breath.");
}

// Writes up to two sentences, one for innate modifiers and one for equipment. Each names the
// increases first and then the decreases; a total of 0 is left out, and a sentence with nothing to
// name is not printed.
void modifier_sentences(const modifier_totals& t) {
    joined_list up, down;
    for (int i = 0; i < PVAL_FLAG_COUNT; i++) {
        const int v = t.innate[static_cast<size_t>(i)];
        if (v > 0) up.add(pval_flag_adjectives[static_cast<size_t>(i)].positive);
        if (v < 0) down.add(pval_flag_adjectives[static_cast<size_t>(i)].negative);
    }
    std::string s;
    if (!up.empty()) {
        s = "You are intrinsically";
        up.append_to(&s, " and", " ");
    }
    if (!down.empty()) {
        // The decreases either open the sentence or continue it. With both kinds it reads "You are
        // intrinsically A, but also intrinsically B."
        s += up.empty() ? "You are intrinsically" : ", but also intrinsically";
        down.append_to(&s, " and", " ");
    }
    if (!s.empty()) paragraph(s + ".\n");

    joined_list more, less;
    for (int i = 0; i < PVAL_FLAG_COUNT; i++) {
        const int v = t.gear[static_cast<size_t>(i)];
        if (v > 0) more.add(pval_flag_long_names[static_cast<size_t>(i)]);
        if (v < 0) less.add(pval_flag_long_names[static_cast<size_t>(i)]);
    }
    // The string still holds the innate sentence and would otherwise be printed again in front of
    // the equipment one.
    s.clear();
    if (!more.empty()) {
        s = "Your equipment increases your";
        more.append_to(&s, " and", " ");
    }
    if (!less.empty()) {
        s += more.empty() ? "Your equipment decreases your" : ", but also decreases your";
        less.append_to(&s, " and", " ");
    }
    if (!s.empty()) paragraph(s + ".\n");
}

// Lists the sustained stats in one sentence, or prints nothing when there are none.
void sustains() {
    // In the order of sustain_flags. Each name brings its own leading blank, since the sentence
    // opening ends without one.
    static constexpr std::array<const char*, STAT_COUNT> names = {" strength",  " intelligence", " wisdom",
                                                                  " dexterity", " constitution", " charisma"};
    joined_list l;
    for (size_t i = 0; i < names.size(); i++) l.add_if(player->sustain_flags[i] != 0, names[i]);
    if (l.empty()) return;
    std::string s = "Your";
    l.append_to(&s);
    // The verb follows the count: "Your strength is sustained." but "Your strength and wisdom are
    // sustained."
    s += l.count() == 1 ? " is sustained." : " are sustained.";
    list_text(s + "\n");
}

// Reports the four base elements, poison, and the fear, confusion and blindness states as
// statements, then gathers the remaining resistances into one list.
void elements() {
    const player_record& p = *player;
    static constexpr std::array<const char*, 4> names = {"acid", "electricity", "fire", "cold"};
    // Must keep the order of names, because one index selects the name, the counter, the immunity
    // flag and the resist flag.
    const std::array<int16_t, 4> counters = {p.counter_res_acid, p.counter_res_elec, p.counter_res_fire,
                                             p.counter_res_cold};
    char line[80];
    // Combines a lasting and a temporary resistance: both give "exceptionally well", one alone
    // gives its own wording. With neither it returns before statement, so no column is used up.
    auto resistance = [&](const char* name, bool resistant, bool temporary) {
        if (resistant && temporary) format_bounded(line, sizeof line, "You resist %s exceptionally well.", name);
        else if (resistant) format_bounded(line, sizeof line, "You resist %s.", name);
        else if (temporary) format_bounded(line, sizeof line, "You temporarily resist %s.", name);
        else return;
        statement(line);
    };
    // Indices 0 to 3 of resist_flags are these elements; poison follows at 4. Immunity replaces
    // the resistance line, so an immune player with a running fire counter sees only "You are
    // immune to fire."
    for (size_t i = 0; i < names.size(); i++) {
        if (p.immunity_flags[i]) {
            format_bounded(line, sizeof line, "You are immune to %s.", names[i]);
            statement(line);
        } else {
            resistance(names[i], resists(i), counters[i] != 0);
        }
    }
    resistance("poison", resists(RESIST_POISON), p.counter_res_pois != 0);
    // These three print in either case, as the lack of the resistance is told too.
    statement(resists(RESIST_FEAR) ? "You resist fear." : "You can be frightened.");
    statement(resists(RESIST_CONFUSION) ? "You resist confusion." : "You can be confused.");
    statement(resists(RESIST_BLINDNESS) ? "You resist blindness." : "You can be blinded.");
    // Ends the row of statements, so the list does not start beside the last one.
    paragraph("\n");

    // This one counter stands for both light and darkness. It is joined with the lasting flags by
    // "or", so neither word can appear twice.
    const bool ethereal = p.counter_res_ethereal != 0;
    joined_list l;
    l.add_if(resists(RESIST_LIGHT) || ethereal, " light");
    l.add_if(resists(RESIST_DARK) || ethereal, " darkness");
    l.add_if(resists(RESIST_SOUND), " sound");
    l.add_if(resists(RESIST_SHARDS), " shards");
    l.add_if(resists(RESIST_NEXUS), " nexus");
    l.add_if(resists(RESIST_NETHER), " nether");
    l.add_if(resists(RESIST_CHAOS), " chaos");
    l.add_if(resists(RESIST_DISENCHANT), " disenchantment");
    if (l.empty()) return;
    std::string s = "You are resistant to";
    l.append_to(&s);
    list_text(s + ".\n");
}

// Prints a statement for each running condition. Where two conditions share an else, the stronger
// one hides the weaker: heroism hides boldness, and the holy aura hides the blessing.
void temporary_conditions() {
    const player_record& p = *player;
    if (p.counter_blind) statement("You cannot see.");
    if (p.counter_confused) statement("You are confused.");
    if (p.counter_afraid) statement("You are terrified.");
    if (p.counter_hallucinating) statement("You are hallucinating.");
    if (p.counter_poisoned) statement("You are poisoned.");
    if (p.counter_diseased) statement("You suffer from a wasting disease.");
    // A cut of 1000 or more is mortal, 1 to 999 is bleeding, and 0 prints nothing.
    if (p.counter_cut >= 1000) statement("You have a mortal wound.", RED);
    else if (p.counter_cut) statement("You are bleeding.");
    // The split is at 50: a counter of 49 is still the plain stun.
    if (p.counter_stun) statement(p.counter_stun >= 50 ? "You are heavily stunned." : "You are stunned.");
    // A luck above 100 comes only from a damaged record; it counts as 100.
    const int luck = p.luck > 100 ? 100 : p.luck;
    // One luck line is always printed. After the cap, 100 is not unlucky, 81 to 99 slightly
    // unlucky, 31 to 80 unlucky, and 30 or less, negative values included, dangerously so.
    if (luck == 100) statement("You are not unlucky.", LIGHT_GREEN);
    else if (luck <= 30) statement("You are dangerously unlucky.", RED);
    else if (luck <= 80) statement("You are unlucky.", ORANGE);
    else statement("You are slightly unlucky.", YELLOW);
    if (p.counter_evil_protection) statement("You are protected from evil.");
    if (p.counter_hero) statement("You feel heroic.");
    else if (p.counter_bold) statement("You feel unusually brave.");
    if (p.counter_berserk) statement("You are in a battle rage.");
    if (p.counter_necro_rage) statement("You are in a blood-rage.");
    if (p.counter_shield) statement("You are shielded.");
    if (p.counter_holy_aura) statement("You are surrounded by a holy aura.");
    else if (p.counter_blessed) statement("You feel righteous.");
    // The wording depends on lasting invisibility, which abilities reports separately: without it
    // the counter is the sole source, with it the counter adds to it.
    if (p.counter_invisible)
        statement(p.invisibility == 0 ? "You are temporarily invisible." : "Your invisibility is enhanced.");
    if (p.counter_robust) statement("You heal unusually quickly.");
    if (p.counter_clear_mind) statement("You recover mana unusually quickly.");
    if (p.counter_vitality) statement("You recover quickly from ailments.");
    if (p.counter_mania) statement("You suffer manic-depressive fits.");
    if (p.counter_res_damage) statement("You resist all forms of damage.");
    if (p.counter_anti_summon) statement("Few monsters will be summoned near you.");
    if (p.counter_protection) statement("You are protected from magic.");
    if (p.counter_charged_air) statement("You will soon be recalled.");
    if (p.counter_blinking)
        statement(p.blinking_power ? "You are blinking around safely." : "You are blinking around uncontrollably.");
    if (p.counter_foe_jitter) statement("Your foes are being blinked around.");
    if (p.counter_mind_strength) statement("Your mind is powerful in mental combat.");
    if (p.counter_frost_aura) statement("Your cold magic is unusually strong.");
    if (p.counter_fire_aura) statement("Your fire magic is unusually strong.");
    if (p.poison_cloud_level) statement("Your poison magic is unusually strong.");
    if (p.chaos_cast_level) statement("Your chaos spells are unusually strong.");
    if (p.counter_nexus_field) statement("You are surrounded by a nexus field.");
}

// Tells what the next blow or shot will do and which temporary brands are running. Every text ends
// in two blanks and no line break, so the sentences flow together as one paragraph.
void readied_powers() {
    const player_record& p = *player;
    struct power {
        bool on;
        const char* text;
    };
    const uint16_t m = p.melee_specials;
    // Rows stand in reading order, not bit order. A bit of melee_specials without a row, such as
    // 0x0008, prints nothing.
    const power rows[] = {
        {(m & 0x0001) != 0, "You will attempt to confuse the next monster you strike.  "},
        {(m & 0x0002) != 0, "You will attempt to inflict the Black Breath on the next monster you strike.  "},
        {(m & 0x0004) != 0, "You will flee after striking the next monster.  "},
        {(m & 0x0040) != 0, "Your blows are temporarily vorpal.  "},
        {(m & 0x0020) != 0, "Your blows strike with holy fury.  "},
        {(m & 0x0100) != 0, "Your next shot may pierce through several foes.  "},
        {(m & 0x8000) != 0, "Your next shot will be very deadly.  "},
        {(m & 0x0400) != 0, "Your next shot will knock enemies back.  "},
        {(m & 0x0800) != 0, "Your next shot will be very accurate.  "},
        {(m & 0x1000) != 0, "Your next shot will burn with fire.  "},
        {(m & 0x2000) != 0, "Your next shot will freeze with cold.  "},
        {(m & 0x4000) != 0, "Your next shot will strike dragons down.  "},
        {p.counter_acid_brand != 0, "Your blows are infused with acid.  "},
        {p.counter_elec_brand != 0, "Your blows are infused with electricity.  "},
        {p.counter_fire_brand != 0, "Your blows are infused with fire.  "},
        {p.counter_cold_brand != 0, "Your blows are infused with frost.  "},
        {p.counter_pois_brand != 0, "Your blows are infused with poison.  "},
    };
    for (const power& r : rows)
        if (r.on) paragraph(r.text);
}

// The slay list shared by the melee and launcher reports. KILL_DRAGON is not in it; melee_report
// gives that flag a clause of its own.
joined_list slay_words(uint32_t f1) {
    const object_flag1_bits& b = object_flags1;
    joined_list l;
    l.add_if(f1 & b.SLAY_ANIMAL, " animals");
    l.add_if(f1 & b.SLAY_EVIL, " evil");
    l.add_if(f1 & b.SLAY_ORC, " orcs");
    l.add_if(f1 & b.SLAY_TROLL, " trolls");
    l.add_if(f1 & b.SLAY_GIANT, " giants");
    l.add_if(f1 & b.SLAY_DEMON, " demons");
    l.add_if(f1 & b.SLAY_DRAGON, " dragons");
    l.add_if(f1 & b.SLAY_UNDEAD, " the undead");
    return l;
}

// Builds the text for one melee weapon. The first sentence is assembled from slays, the dragon
// bane and brands, and slain and bane record which clauses are already there so that the next one
// joins correctly. Further properties follow as whole sentences.
std::string melee_report(const object_entry& o, bool primary) {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(o, &f1, &f2, &f3);
    const object_flag1_bits& b1 = object_flags1;
    const object_flag3_bits& b3 = object_flags3;
    std::string s = "\n\n     Your ";
    s += primary ? "primary" : "secondary";
    s += " melee weapon ";

    const joined_list slays = slay_words(f1);
    const bool slain = !slays.empty();
    if (slain) {
        s += "slays";
        slays.append_to(&s);
    }
    const bool bane = f1 & b1.KILL_DRAGON;
    if (bane) {
        if (slain) s += ", and ";
        s += "is the bane of dragons everywhere";
    }
    joined_list brands;
    brands.add_if(f1 & b1.BRAND_ACID, " acid");
    brands.add_if(f1 & b1.BRAND_ELEC, " electricity");
    brands.add_if(f1 & b1.BRAND_FIRE, " fire");
    brands.add_if(f1 & b1.BRAND_COLD, " frost");
    brands.add_if(f1 & b1.BRAND_POIS, " poison");
    // These two brands have verbs of their own and cannot go into the "is branded with" list.
    const bool flame = f1 & b1.BRAND_FLAME, venom = f1 & b1.BRAND_VENOM;
    if (!brands.empty() || flame || venom) {
        // After the bane clause a new sentence starts; after slays alone the same one goes on.
        // SLAY_ORC with BRAND_FIRE gives "slays orcs, and is branded with fire."; KILL_DRAGON with
        // BRAND_FIRE gives "is the bane of dragons everywhere.  It is branded with fire."
        if (bane) s += ".  It ";
        else if (slain) s += ", and ";
        if (!brands.empty()) {
            s += "is branded with";
            brands.append_to(&s);
        }
        if (flame || venom) {
            if (!brands.empty()) s += ", and ";
            s += flame && venom ? "incinerates and injects poison into everything it touches"
                 : flame        ? "incinerates everything it touches"
                                : "injects deadly poisons into everything it touches";
        }
        s += ".  ";
    } else {
        // Without brands the sentence still needs an ending: a full stop after slays or bane, or
        // the statement that there are neither.
        s += slain || bane ? ".  " : "has no brands or slays.  ";
    }

    const bool vorpal = f1 & b1.VORPAL;
    if (vorpal) {
        // The same flag is worded by weapon type: swords are vorpal blades, hafted weapons strike
        // by concussion, and other types are said to have a vorpal blade.
        s += o.tval == tval.sword    ? "It is a vorpal blade.  "
             : o.tval == tval.hafted ? "It is a weapon of concussion.  "
                                     : "It has a vorpal blade.  ";
    }
    // Told only to players of the priest realm, and not for hafted weapons. After a vorpal
    // sentence the word "blade" is not repeated.
    if ((f3 & b3.BLESSED) && player->realm == PRIEST_REALM && o.tval != tval.hafted)
        s += vorpal ? "It is blessed.  " : "It is a blessed blade.  ";
    const bool balanced = f1 & b1.PERFECT_BALANCE;
    // Perfect balance makes a weapon throwable even without THROWING, and selects the stronger
    // phrase.
    const bool throwable = balanced || (f1 & b1.THROWING);
    const char* thrown = balanced ? "be thrown hard and fast.  " : "be thrown effectively.  ";
    if (f3 & b3.IMPACT) {
        s += "It is an impact weapon";
        // The thrown phrase carries its own full stop and blanks, so the impact sentence adds them
        // only when the weapon is not throwable.
        s += throwable ? std::string(", and can also ") + thrown : std::string(".  ");
    } else if (throwable) {
        s += std::string("It can ") + thrown;
    }
    if (f1 & b1.RETURNING) s += "It returns to you when wielded and thrown.  ";
    if (f3 & b3.SOULSTEAL) s += "It hungers, and you must feed it blood.  ";
    if (needs_two_hands(f1, o.weight)) s += "You need both hands to wield it.  ";
    return s;
}

// Builds the text for the wielded launcher. The multiplier and ammunition type come from the
// player record and the rest from the object's flags, so the report fits only the launcher those
// player fields were set for.
std::string launcher_report(const object_entry& o) {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
    all_object_flags(o, &f1, &f2, &f3);
    const object_flag1_bits& b1 = object_flags1;
    char line[96];
    format_bounded(line, sizeof line, "\n\n     Your missile weapon has a damage multiplier of %d.  ",
                   player->launcher_multiplier);
    std::string s = line;
    // True once a clause has been written. Later clauses then join with ", and" where they would
    // otherwise open with "It", and the closing full stop is added only if there is something to
    // close.
    bool told = false;
    const joined_list slays = slay_words(f1);
    if (!slays.empty()) {
        s += "It is especially deadly against";
        slays.append_to(&s);
        told = true;
    }
    joined_list brands;
    brands.add_if(f1 & b1.BRAND_ACID, " acid");
    brands.add_if(f1 & b1.BRAND_ELEC, " electric");
    brands.add_if(f1 & b1.BRAND_FIRE, " fire");
    brands.add_if(f1 & b1.BRAND_COLD, " frost");
    brands.add_if(f1 & b1.BRAND_POIS, " poison");
    if (!brands.empty()) {
        s += told ? ", and imparts " : "It imparts ";
        // A single brand reads "It imparts the fire brand to every missile it fires."; several
        // drop "the" and use the plural.
        if (brands.count() == 1) s += "the ";
        std::string words;
        brands.append_to(&words);
        // The test for empty brands above guarantees that words has at least its leading blank to
        // remove.
        s += words.substr(1);  // the opening ends in a blank already
        s += brands.count() == 1 ? " brand" : " brands";
        s += " to every missile it fires";
        told = true;
    }
    if (f1 & b1.VORPAL) {
        s += told ? ", and " : "It ";
        // Shot is blunt, so the vorpal flag is worded as concussion for launchers that fire it.
        s += player->launcher_ammo_tval == tval.shot ? "fires missiles of concussion" : "fires vorpal missiles";
        told = true;
    }
    if (f3 & object_flags3.IMPACT) {
        s += told ? ", and " : "It ";
        s += "knocks your foes back with every shot";
        told = true;
    }
    if (told) s += ".";
    return s;
}

// Writes the readied powers, then up to two melee weapons, then the launcher.
void combat_information() {
    readied_powers();
    int found = 0;
    for (int slot : {inventory_slot.weapon, inventory_slot.arm}) {
        const object_entry& o = inventory[static_cast<size_t>(slot)];
        // The arm slot may hold something other than a weapon, which is passed over like an empty
        // slot.
        if (!o.k_idx || !tval_is_weapon(o.tval)) continue;
        // Primary means the first weapon found, not the weapon slot: a lone weapon in the arm slot
        // is also called primary.
        paragraph(melee_report(o, found == 0));
        found++;
    }
    // The fighting style is told only when neither hand holds a weapon; a launcher does not
    // prevent it.
    if (!found) paragraph(player->unarmed_style == KARATE ? "\n\nYou are using karate." : "\n\nYou are wrestling.");
    const object_entry& bow = inventory[static_cast<size_t>(inventory_slot.bow)];
    if (bow.k_idx && tval_is_launcher(bow.tval)) paragraph(launcher_report(bow));
}

}  // namespace

// Moves the cursor to where the next short statement belongs and returns that column. From column
// 0 it stays; after a left text ending at 21 it goes to 40 on the same row; from 40 or beyond it
// goes to column 0 of the next row. A left text that reaches column 40 thus gets the row to
// itself.
int attribute_text_column() {
    int x = 0, y = 0;
    terminal_get_cursor(&x, &y);
    if (x >= RIGHT_COLUMN) {
        set_cursor_position(y + 1, 0);
        return 0;
    }
    if (x > 0) {
        set_cursor_position(y, RIGHT_COLUMN);
        return RIGHT_COLUMN;
    }
    return 0;
}

// Draws all sections from the top of the current screen, without clearing it or waiting for a key;
// show_character_attributes does both around it.
void draw_character_attributes() {
    const modifier_totals totals = gather_totals();
    set_cursor_position(0, 0);
    header();
    shape_sentence();
    abilities();
    // The first break ends a row that statements may have left half filled; the second sets the
    // heading apart.
    paragraph("\n\n");
    heading(LIGHT_BLUE, "Intrinsic and Equipment Modifiers\n");
    modifier_sentences(totals);
    paragraph("\n");
    heading(LIGHT_BLUE, "\nSustains, Resists, and Immunities\n");
    sustains();
    elements();
    heading(LIGHT_BLUE, "\nTemporary Conditions\n");
    temporary_conditions();
    // The conditions also end in statements, so the row must be closed before the next centred
    // heading.
    paragraph("\n\n");
    heading(LIGHT_BLUE, "Combat Information\n");
    combat_information();
}

// Shows the summary on a display of its own and puts the earlier one back. The save and pushed
// offsets of the first display_change are undone by the restore and pop of the last, so a return
// added between them would leave the display changed.
void show_character_attributes(int) {
    display_change(DISPLAY_SAVE | DISPLAY_CLEAR | DISPLAY_CENTER_COLUMNS | DISPLAY_ROWS_50 | DISPLAY_PUSH_OFFSETS, 80, 0);
    draw_character_attributes();
    int width = 80, height = 24;
    // Asked after the display change, so the prompt row fits the screen now in use: with 50 rows
    // it is row 49, as rows count from 0.
    terminal_get_size(&width, &height);
    // The wait must come before the restore, or the summary would vanish as soon as it was drawn.
    wait_for_any_key(height - 1);
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_RESTORE, 0, 0);
}
