/*
 * Builds the prose about an object in two independent ways. object_describe_text composes one
 * paragraph in a string, from the artifact's own text or from the kind's description with its
 * opening, effect and ego text, and cuts it into the caller's buffer at the end.
 * object_list_properties instead writes sentence by sentence through say to the current text sink,
 * so the order of statements in property_sentences and physical_remarks is the order the player
 * reads. Many of those sentences are gathered in a joined_list first, and an empty list writes
 * nothing.
 */
#include "objects/object_information.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/format.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "objects/object_effect_texts.h"
#include "objects/object_names.h"
#include "objects/object_texts.h"
#include "state/player_record.h"
#include "spells/use_commands.h"
#include "data/object_data.h"
#include "objects/object_record.h"

namespace {

// Stands in when an artifact's record has no text, or an offset at or past the end of the loaded
// text.
constexpr const char* FORGOTTEN_ARTIFACT =
    "This is an artifact.  Although all knowledge of it has been forgotten, it has lost none of its power.";

// A null kind counts as one with no memory bits set.
bool has(const object_kind* k, uint8_t bit) { return k && (k->memory & bit); }

bool is_device(int t) { return t == tval.staff || t == tval.wand || t == tval.rod; }

// The cast keeps a character above 127 from turning into a negative number where char is signed.
bool vowel(char c) { return char_has_class(static_cast<uint8_t>(c), CHAR_VOWEL); }

// The kind holds an offset into one shared text block, and offset 0 means no text. The result is
// "" rather than null, so the caller can test its first character directly.
const char* kind_text(const object_kind& k) {
    return object_kind_text && k.text ? object_kind_text + k.text : "";
}

// Null when the flavor tables are not loaded, when the flavor number is 0 or out of range, or when
// its text offset is 0. Null makes opened_description fall back to a bare article.
const char* flavor_name(const object_kind& k) {
    if (!flavor_list || !flavor_text || k.flavor <= 0 || k.flavor >= size_limits.flavors) return nullptr;
    const uint32_t text = flavor_list[k.flavor].text;
    return text ? flavor_text + text : nullptr;
}

// The type's sentence around the opening and the description.
std::string opened_description(const object_kind& k, const char* description) {
    const char* flavor = flavor_name(k);
    std::string opening;
    if (flavor) {
        // The article is chosen from the lowered name: a ring with the flavor "Opal" opens as "An
        // opal ring", one with "Jade" as "A jade ring".
        std::string lower = flavor;
        for (char& c : lower) c = static_cast<char>(char_to_lower(static_cast<uint8_t>(c)));
        opening = std::string(vowel(lower.empty() ? '\0' : lower[0]) ? "An" : "A") + " " + lower;
    } else {
        // With no flavor the article stands directly before the noun, and of the nouns below only
        // "amulet" starts with a vowel.
        opening = k.tval == tval.amulet ? "An" : "A";
    }
    const char* noun = nullptr;
    if (k.tval == tval.amulet) noun = "amulet";
    else if (k.tval == tval.ring) noun = "ring";
    else if (k.tval == tval.staff) noun = "staff";
    else if (k.tval == tval.wand) noun = "wand";
    else if (k.tval == tval.rod) noun = "rod";
    else if (k.tval == tval.potion) noun = "potion";
    if (noun) return opening + " " + noun + " " + description;
    // Scrolls have a fixed opening, and the types after this line get their description back
    // unchanged; for both, the opening built above is dropped.
    if (k.tval == tval.scroll) return std::string("A parchment scroll ") + description;
    return description;
}

}  // namespace

void object_describe_text(char* buffer, size_t size, const object_entry* o) {
    if (!buffer || size == 0) return;
    // Ending the buffer first means that each early return below leaves an empty string and not
    // old contents.
    buffer[0] = '\0';
    if (!o) return;
    std::string text;
    // An artifact is finished inside this block, so it never gets the effect, failure chance or
    // ego text added further down.
    if (const artifact_record* a = object_artifact_of(*o)) {
        const char* own = artifact_text && a->text && a->text < artifact_text_size() ? artifact_text + a->text : "";
        text = own[0] ? own : FORGOTTEN_ARTIFACT;
        copy_bounded(buffer, text.c_str(), size);
        return;
    }
    const object_kind* k = object_kind_of(*o);
    if (!k) return;
    const char* description = kind_text(*k);
    if (!description[0]) return;
    text = opened_description(*k, description);
    // A leading "& " marks the place of an article: "& Iron Shot" becomes "An Iron Shot". Only
    // descriptions that opened_description returned unchanged can still start with it, since the
    // other branches put words in front.
    if (text.rfind("& ", 0) == 0) {
        text.erase(0, 2);
        text.insert(0, vowel(text.empty() ? '\0' : text[0]) ? "An " : "A ");
    }

    const bool fully = o->knowledge & object_knowledge.fully_known;
    const bool effect_known = has(k, object_memory.effect_known);
    // The effect is worked into the last sentence, so it is added only when the text ends in a
    // full stop that can be moved behind it.
    if (!text.empty() && text.back() == '.' && (fully || effect_known)) {
        std::string extra;
        std::string effect;
        if (is_device(o->tval)) effect = device_effect_text(*o);
        else if (o->tval == tval.food || o->tval == tval.potion || o->tval == tval.scroll) effect = one_shot_effect_text(*o);
        if (!effect.empty()) extra = " " + effect;
        // The failure chance needs the kind's effect_known bit; a fully known object without that
        // bit gets the effect text alone. A success chance of 85 is shown as " [15% fail]".
        if (effect_known && is_device(o->tval)) {
            char fail[32];
            format_bounded(fail, sizeof fail, " [%d%% fail]", 100 - device_success_chance(*o));
            extra += fail;
        }
        // Inserting one place before the end keeps the full stop last: "A wand." with the extra "
        // [15% fail]" gives "A wand [15% fail]."
        text.insert(text.size() - 1, extra);
    }

    const ego_kind* e = object_ego_of(*o);
    if (e && object_is_known(*o)) {
        text += "\n";
        text.append(35, ' ');
        text += "---\n";
        if (ego_item_text && e->text) text += ego_item_text + e->text;
    }
    copy_bounded(buffer, text.c_str(), size);
}

namespace {

struct flag_words {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
};

void say(const std::string& s) { text_sink(s.c_str()); }

// "It" and the list, or nothing for an empty list.
void list_sentence(const char* opening, const joined_list& items, const char* last_word = " and") {
    if (items.empty()) return;
    std::string s = opening;
    items.append_to(&s, last_word);
    s += ". \n";
    say(s);
}

// Each run is a group of modifiers with one value, told in one sentence. The sign picks the verb
// and the number is printed without it, so two modifiers at -2 read "It decreases your" with both
// names and "by 2."
void modifier_sentences(const object_entry& o) {
    const modifier_summary m = summarise_modifiers(o);
    char line[96];
    if (m.all_stats) {
        format_bounded(line, sizeof line, "It %s all your stats by %d.\n", m.all_stats > 0 ? "increases" : "decreases",
                       std::abs(m.all_stats));
        say(line);
    }
    for (int r = 0; r < m.run_count; r++) {
        const modifier_summary::run& run = m.runs[static_cast<size_t>(r)];
        joined_list names;
        for (int j = 0; j < run.count; j++) names.add(pval_flag_long_names[run.bits[static_cast<size_t>(j)]]);
        std::string s = run.value > 0 ? "It increases your" : "It decreases your";
        names.append_to(&s, " and", " ");
        format_bounded(line, sizeof line, " by %d.\n", std::abs(run.value));
        say(s + line);
    }
}

void sustain_sentence(uint32_t f1) {
    const object_flag1_bits& b = object_flags1;
    const uint32_t all = b.SUST_STR | b.SUST_INT | b.SUST_WIS | b.SUST_DEX | b.SUST_CON | b.SUST_CHR;
    if (!(f1 & all)) return;
    // Only all six bits together give the short sentence; with five of them the sustained stats
    // are named one by one.
    if ((f1 & all) == all) {
        say("It sustains all your stats. \n");
        return;
    }
    joined_list l;
    l.add_if(f1 & b.SUST_STR, " strength");
    l.add_if(f1 & b.SUST_INT, " intelligence");
    l.add_if(f1 & b.SUST_WIS, " wisdom");
    l.add_if(f1 & b.SUST_DEX, " dexterity");
    l.add_if(f1 & b.SUST_CON, " constitution");
    l.add_if(f1 & b.SUST_CHR, " charisma");
    list_sentence("It sustains your", l);
}

void slay_sentence(uint32_t f1) {
    const object_flag1_bits& b = object_flags1;
    // The bane takes the place of the plain dragon slay: with both flags set, dragons are left out
    // of the list and told only in the closing clause.
    const bool bane = f1 & b.KILL_DRAGON;
    joined_list l;
    l.add_if(f1 & b.SLAY_ANIMAL, " animals");
    l.add_if(f1 & b.SLAY_EVIL, " evil");
    l.add_if(f1 & b.SLAY_UNDEAD, " undead");
    l.add_if(f1 & b.SLAY_DEMON, " demons");
    l.add_if(f1 & b.SLAY_ORC, " orcs");
    l.add_if(f1 & b.SLAY_TROLL, " trolls");
    l.add_if(f1 & b.SLAY_GIANT, " giants");
    l.add_if((f1 & b.SLAY_DRAGON) && !bane, " dragons");
    if (l.empty() && !bane) return;
    std::string s;
    if (!l.empty()) {
        s = "It slays";
        l.append_to(&s);
    }
    // With an empty list s is still empty, so the bane clause must begin the sentence itself. With
    // SLAY_ORC and KILL_DRAGON the result is "It slays orcs, and is the bane of dragons
    // everywhere."
    if (bane) s += l.empty() ? "It is the bane of dragons everywhere" : ", and is the bane of dragons everywhere";
    say(s + ". \n");
}

void brand_sentence(uint32_t f1) {
    const object_flag1_bits& b = object_flags1;
    joined_list l;
    l.add_if(f1 & b.BRAND_FIRE, " burns");
    l.add_if(f1 & b.BRAND_COLD, " freezes");
    l.add_if(f1 & b.BRAND_ACID, " melts");
    l.add_if(f1 & b.BRAND_ELEC, " electrocutes");
    l.add_if(f1 & b.BRAND_POIS, " poisons");
    const bool flame = f1 & b.BRAND_FLAME, venom = f1 & b.BRAND_VENOM;
    if (l.empty() && !flame && !venom) return;
    std::string s = "It";
    if (!l.empty()) {
        l.append_to(&s);
        s += " your foes";
    }
    // The two strong brands bring their own object, "everything it touches", so they follow "your
    // foes" as a second clause. Fire brand plus BRAND_FLAME gives "It burns your foes, and
    // incinerates everything it touches."
    if (flame || venom) {
        s += l.empty() ? " " : ", and ";
        s += flame && venom ? "incinerates and injects poison into everything it touches"
             : flame        ? "incinerates everything it touches"
                            : "injects deadly poisons into everything it touches";
    }
    say(s + ". \n");
}

// Up to three resistances share one sentence, and each part looks at the others to decide whether
// it opens the sentence, carries it on or ends it. Fear and confusion give "It renders you
// fearless, and provides resistance to confusion."
void fear_blind_confusion_sentence(uint32_t f2) {
    const bool fear = f2 & object_flags2.RES_FEAR, blind = f2 & object_flags2.RES_BLIND,
               confu = f2 & object_flags2.RES_CONFU;
    std::string s;
    if (fear) s = (blind || confu) ? "It renders you fearless, and" : "It renders you fearless. \n";
    if (blind) {
        s += fear ? " provides resistance to blindness" : "It provides resistance to blindness";
        s += confu ? " and" : ". \n";
    }
    if (confu) {
        // After blindness the verb has already been said, so only the word "confusion" is added;
        // otherwise this part must supply it.
        s += blind ? " confusion.\n" : fear ? " provides resistance to confusion.\n" : "It provides resistance to confusion.\n";
    }
    if (!s.empty()) say(s);
}

const char* lite_clause(const object_entry& o, uint32_t f1) {
    // This test has to come before the general weapon test, because a throwing weapon passes both
    // and would otherwise be told as a permanent light.
    if (tval_is_ammo(o.tval) || (tval_is_weapon(o.tval) && (f1 & object_flags1.THROWING)))
        return " shines brightly and hurts creatures susceptible to light";
    if (tval_is_weapon(o.tval)) return " provides permanent light and hurts creatures susceptible to light";
    return " provides permanent light (+1 light radius)";
}

void property_sentences(const object_entry& o, bool keep_knowledge) {
    flag_words f;
    known_object_flags(o, &f.f1, &f.f2, &f.f3);
    const object_flag1_bits& b1 = object_flags1;
    const object_flag2_bits& b2 = object_flags2;
    const object_flag3_bits& b3 = object_flags3;
    char line[160];

    if (o.activation) {
        // Being told the activation teaches it: the kind's memory bit is set unless keep_knowledge
        // is true. The change goes through object_kind_list because it belongs to the kind, so it
        // holds for other objects of that kind too.
        if (!keep_knowledge && object_kind_of(o)) object_kind_list[o.k_idx].memory |= object_memory.effect_known;
        std::string s = "Activation:  ";
        s += activation_effect_text(o);
        format_bounded(line, sizeof line, ".  [%d%% fail]\n\n", 100 - device_success_chance(o));
        say(s + line);
    }

    const int light = object_pval_for(o, object_pval_flags.LIGHT);
    if (light > 0) {
        // Only an object of the light type without a known NO_FUEL flag is said to need fuel;
        // other objects with a light bonus shine "forever".
        const bool fueled = o.tval == tval.light && !(f.f3 & b3.NO_FUEL);
        format_bounded(line, sizeof line, fueled ? "It provides light (radius %d) when fueled.\n"
                                                 : "It provides light (radius %d) forever.\n",
                       light);
        say(line);
    }

    if (object_pval_for(o, 0)) modifier_sentences(o);
    sustain_sentence(f.f1);
    slay_sentence(f.f1);
    brand_sentence(f.f1);

    if (f.f1 & b1.VORPAL) {
        if (tval_is_launcher(o.tval)) say("The missiles this weapon shoots drive deeply into their targets. \n");
        else if (o.tval == tval.hafted) say("It is a weapon of concussion. \n");
        else if (tval_is_ammo(o.tval)) say("It drives deeply into your foes. \n");
        else say("It is a vorpal blade. \n");
    }
    if (tval_is_weapon(o.tval)) {
        if (f.f1 & b1.THROWING)
            say(f.f1 & b1.PERFECT_BALANCE ? "It is deadly when thrown. \n" : "It can be thrown effectively. \n");
        // A weapon with both two-handed flags gets only the stricter sentence.
        if (f.f1 & b1.TWO_HANDED_REQ) say("It requires two hands to wield. \n");
        else if (f.f1 & b1.TWO_HANDED_DES) say("Only the strongest can wield this weapon in one hand. \n");
    }

    joined_list im;
    im.add_if(f.f2 & b2.IM_ACID, " acid");
    im.add_if(f.f2 & b2.IM_ELEC, " electricity");
    im.add_if(f.f2 & b2.IM_FIRE, " fire");
    im.add_if(f.f2 & b2.IM_COLD, " frost");
    list_sentence("It provides immunity to", im);

    joined_list res;
    res.add_if(f.f2 & b2.RES_ACID, " acid");
    res.add_if(f.f2 & b2.RES_ELEC, " electricity");
    res.add_if(f.f2 & b2.RES_FIRE, " fire");
    res.add_if(f.f2 & b2.RES_COLD, " frost");
    res.add_if(f.f2 & b2.RES_POIS, " poison");
    res.add_if(f.f2 & b2.RES_LITE, " light");
    res.add_if(f.f2 & b2.RES_DARK, " darkness");
    res.add_if(f.f2 & b2.RES_SOUND, " sound");
    res.add_if(f.f2 & b2.RES_SHARD, " shards");
    res.add_if(f.f2 & b2.RES_NEXUS, " nexus");
    res.add_if(f.f2 & b2.RES_NETHR, " nether");
    res.add_if(f.f2 & b2.RES_CHAOS, " chaos");
    res.add_if(f.f2 & b2.RES_DISEN, " disenchantment");
    list_sentence("It provides resistance to", res);

    fear_blind_confusion_sentence(f.f2);

    joined_list ab;
    ab.add_if(f.f3 & b3.SLOW_DIGEST, " slows your metabolism");
    ab.add_if(f.f3 & b3.FEATHER, " grants feather falling");
    ab.add_if(f.f3 & b3.LITE, lite_clause(o, f.f1));
    ab.add_if(f.f3 & b3.REGEN, " speeds your regenerative powers");
    ab.add_if(f.f3 & b3.TELEPATHY, " gives telepathic powers");
    ab.add_if(f.f3 & b3.SEE_INVIS, " allows you to see invisible monsters");
    ab.add_if(f.f3 & b3.FREE_ACT, " provides immunity to paralysis");
    ab.add_if(f.f3 & b3.HOLD_LIFE, " provides resistance to life draining");
    ab.add_if(f.f3 & b3.IMPACT, " is an impact weapon");
    ab.add_if(f.f3 & b3.BLESSED, " has been blessed by the gods");
    list_sentence("It", ab);

    joined_list bad;
    bad.add_if(f.f3 & b3.SOULSTEAL, " must be fed with blood");
    bad.add_if(f.f3 & b3.NOMAGIC, " prevents you from casting spells");
    bad.add_if(f.f3 & b3.TELEPORT, " induces random teleportation");
    bad.add_if(f.f3 & b3.AGGRAVATE, " aggravates nearby creatures");
    bad.add_if(f.f3 & b3.DRAIN_EXP, " drains experience");
    bad.add_if(f.f3 & b3.DRAIN_HP, " drains hitpoints");
    // Whether a curse is mentioned rests on the object's own flags, but how bad it is rests on the
    // known ones, the permanent curse being tested before the heavy one. With neither of these
    // known the text is just " is cursed".
    if (o.flags3 & b3.LIGHT_CURSE) {
        bad.add(f.f3 & b3.PERMA_CURSE   ? " can never be taken off once put on"
                : f.f3 & b3.HEAVY_CURSE ? " is powerfully cursed"
                                        : " is cursed");
    }
    list_sentence("It", bad);

    joined_list ig;
    ig.add_if(f.f2 & b2.IGNORE_ACID, " acid");
    ig.add_if(f.f2 & b2.IGNORE_ELEC, " electricity");
    ig.add_if(f.f2 & b2.IGNORE_FIRE, " fire");
    ig.add_if(f.f2 & b2.IGNORE_COLD, " frost");
    // The sentence is a negative one, so its last two items are joined with "or" instead of the
    // default "and".
    list_sentence("It cannot be damaged by", ig, " or");
}

void physical_remarks(const object_entry& o, bool show_properties) {
    int x = 0, y = 0, w = 0, h = 0;
    terminal_get_cursor(&x, &y);
    terminal_get_size(&w, &h);
    // The remarks are dropped when the cursor is already near the bottom: on 24 rows they are
    // written from row 20 but not from row 21. This is tested once, before the first remark, and
    // not again between them.
    if (y > h - 4) return;
    const object_kind* k = object_kind_of(o);
    const int t = o.tval;
    char line[96];
    if (device_damaged(o)) say("This item is damaged.\n");
    if (unusually_durable(o)) say("This item is unusually durable.\n");
    if (show_properties && thrown_damage_told(o)) {
        format_bounded(line, sizeof line, "It does %dd%d damage when thrown.\n", o.dice_count, o.dice_sides);
        say(line);
    }
    if (tval_is_weapon(t)) {
        say("\n");
        // Here the kind's flag decides, while the melee text below looks at the object's own flag.
        // A weapon that has THROWING only on the object therefore gets the melee sentence with the
        // throwing clause added.
        if (k && (k->flags1 & object_flags1.THROWING)) {
            say("This specialized ranged weapon is unsuitable for melee combat.  When thrown, your Throwing skill "
                "determines the damage it does.\n");
        } else {
            // Any weapon type other than sword and hafted is told as Jousting, so a new weapon
            // type would need its own case here.
            const char* skill = t == tval.sword ? "Swordsmanship" : t == tval.hafted ? "Clubbing" : "Jousting";
            std::string s = std::string("Your ") + skill + " skill affects how well you use this weapon in melee";
            if (o.flags1 & object_flags1.THROWING) s += ", but if you throw it, your Throwing skill is what matters";
            say(s + ".\n");
        }
    }
    if (tval_is_launcher(t)) {
        say("\n");
        const char* skill = t == tval.sling ? "Slings" : t == tval.bow ? "Bows" : "Crossbows";
        format_bounded(line, sizeof line, "Your Archery -- %s skill affects how well you shoot with this weapon.\n",
                       skill);
        say(line);
    }
}

}  // namespace

void object_list_properties(const object_entry* o, bool keep_knowledge, bool show_properties) {
    // This check must come first, since k_idx is used as an index into object_kind_list on the
    // next line.
    if (!o || !object_kind_of(*o)) return;
    const object_kind& k = object_kind_list[o->k_idx];
    // For this one junk item, a known effect overrides the caller's choice. The raised flag is
    // also passed to physical_remarks, so its thrown damage can be told as well.
    if (o->tval == tval.junk && o->sval == 3 && (k.memory & object_memory.effect_known)) show_properties = true;
    if (show_properties) property_sentences(*o, keep_knowledge);
    physical_remarks(*o, show_properties);
}
