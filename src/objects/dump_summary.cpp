/*
 * Builds the short, wrapped block of text that describes an object's properties, appending it to a
 * string the caller owns. The entry point at the end collects flag words, lets the helpers append
 * phrases to one working string, and passes that string to the wrapper, which alone decides the
 * line breaks. The helpers therefore share a small markup: "|" closes a segment, ";" and "," are
 * places where a long line may break, and a newline forces a break. Only the wrapped result
 * reaches the caller's string, and an object with nothing to tell adds nothing.
 */
#include "objects/dump_summary.h"

#include <cstdint>

#include "core/format.h"
#include "objects/object_effect_texts.h"
#include "objects/object_names.h"
#include "objects/object_texts.h"
#include "objects/two_hands.h"
#include "state/player_record.h"
#include "spells/use_commands.h"
#include "objects/object_record.h"

namespace {

// The words start at zero, so an object whose properties are not listed reaches remarks() with no
// flags set.
struct flag_words {
    uint32_t f1 = 0, f2 = 0, f3 = 0;
};

// Each piece passes through a 128-byte line, so text of no fixed length, such as the activation's,
// is appended to the string directly instead.
template <typename... A>
void add(std::string* s, const char* fmt, const A&... a) {
    char line[128];
    format_bounded(line, sizeof line, fmt, a...);
    *s += line;
}

// "<opening>a, b, c.|" for a list that is not empty.
void phrase_list(std::string* s, const char* opening, const joined_list& l) {
    if (l.empty()) return;
    *s += opening;
    l.append_separated(s, ", ");
    *s += ".|";
}

// Decides whether the flag phrases are worth writing. Artifacts pass at once; an ego item passes
// unless its ego is EASY_KNOW and nothing was added to it.
bool properties_listed(const object_entry& o) {
    if (object_artifact_of(o)) return true;
    flag_words a;
    added_object_flags(o, &a.f1, &a.f2, &a.f3);
    const bool added = a.f1 || a.f2 || a.f3;
    const object_kind* k = object_kind_of(o);
    if (const ego_kind* e = object_ego_of(o)) return !(e->flags3 & object_flags3.EASY_KNOW) || added;
    // The test is for equality, so it catches an item whose sole added flag is one of these two.
    // It comes before the value tests: such an item worth 12000 is still not listed, while one
    // with both flags is.
    if ((a.f1 == object_flags1.VORPAL || a.f1 == object_flags1.PERFECT_BALANCE) && !a.f2 && !a.f3) return false;
    const bool easy = k && (k->flags3 & object_flags3.EASY_KNOW);
    // With no added flags, a value of 6000 lists the item unless its kind is EASY_KNOW; from 10000
    // up that flag no longer matters.
    return added || (o.base_value >= 5000 && !easy) || o.base_value >= 10000;
}

// An all-stats bonus of 2 and a run of value 1 with two flags give "+2 all stats; +1 A, B.|",
// where A and B are the flags' short names. The written flag places the "; " and keeps a lone ".|"
// from appearing when the summary is empty.
void modifiers(std::string* s, const object_entry& o) {
    if (!object_pval_for(o, 0)) return;
    const modifier_summary m = summarise_modifiers(o);
    bool written = false;
    if (m.all_stats) {
        add(s, "%+d all stats", m.all_stats);
        written = true;
    }
    for (int r = 0; r < m.run_count; r++) {
        const modifier_summary::run& run = m.runs[static_cast<size_t>(r)];
        if (written) *s += "; ";
        add(s, "%+d ", run.value);
        for (int j = 0; j < run.count; j++) {
            if (j) *s += ", ";
            *s += pval_flag_short_names[run.bits[static_cast<size_t>(j)]];
        }
        written = true;
    }
    if (written) *s += ".|";
}

void properties(std::string* s, const object_entry& o, const flag_words& f, bool full) {
    const object_flag1_bits& b1 = object_flags1;
    const object_flag2_bits& b2 = object_flags2;
    const object_flag3_bits& b3 = object_flags3;

    if (o.activation) {
        // Describing an object has a lasting effect here: unless the description is full, the
        // shared kind entry is marked as having a known effect.
        if (!full && object_kind_of(o)) object_kind_list[o.k_idx].memory |= object_memory.effect_known;
        *s += "Activates for ";
        *s += activation_effect_text(o);
        // A success chance of 85 is shown as 15% fail. The newline makes the wrapper start the
        // modifiers on a fresh line.
        add(s, ".  [%d%% fail]\n", 100 - device_success_chance(o));
    }
    modifiers(s, o);

    const uint32_t sustains = b1.SUST_STR | b1.SUST_INT | b1.SUST_WIS | b1.SUST_DEX | b1.SUST_CON | b1.SUST_CHR;
    // All six bits must be present for the short form; five of them are still spelled out one by
    // one.
    if ((f.f1 & sustains) == sustains) {
        *s += "Sustain all stats.|";
    } else {
        joined_list l;
        l.add_if(f.f1 & b1.SUST_STR, "STR");
        l.add_if(f.f1 & b1.SUST_INT, "INT");
        l.add_if(f.f1 & b1.SUST_WIS, "WIS");
        l.add_if(f.f1 & b1.SUST_DEX, "DEX");
        l.add_if(f.f1 & b1.SUST_CON, "CON");
        l.add_if(f.f1 & b1.SUST_CHR, "CHR");
        phrase_list(s, "Sustain ", l);
    }

    joined_list slays;
    slays.add_if(f.f1 & b1.SLAY_ANIMAL, "Animal");
    slays.add_if(f.f1 & b1.SLAY_EVIL, "Evil");
    slays.add_if(f.f1 & b1.SLAY_UNDEAD, "Undead");
    slays.add_if(f.f1 & b1.SLAY_DEMON, "Demon");
    slays.add_if(f.f1 & b1.SLAY_ORC, "Orc");
    slays.add_if(f.f1 & b1.SLAY_TROLL, "Troll");
    slays.add_if(f.f1 & b1.SLAY_GIANT, "Giant");
    slays.add_if(f.f1 & b1.SLAY_DRAGON, "Dragon");
    slays.add_if(f.f1 & b1.KILL_DRAGON, "XDragon");
    phrase_list(s, "Slay ", slays);

    joined_list brands;
    brands.add_if(f.f1 & b1.BRAND_FIRE, "Fire");
    brands.add_if(f.f1 & b1.BRAND_COLD, "Frost");
    brands.add_if(f.f1 & b1.BRAND_ACID, "Acid");
    brands.add_if(f.f1 & b1.BRAND_ELEC, "Lightning");
    brands.add_if(f.f1 & b1.BRAND_POIS, "Poison");
    brands.add_if(f.f1 & b1.BRAND_FLAME, "Flame");
    brands.add_if(f.f1 & b1.BRAND_VENOM, "Venom");
    phrase_list(s, "Brand ", brands);

    if (f.f1 & b1.VORPAL) {
        if (tval_is_launcher(o.tval)) *s += "Deadly shooter.|";
        else if (o.tval == tval.hafted) *s += "Concussive.|";
        else if (tval_is_ammo(o.tval)) *s += "Piercing.|";
        else *s += "Vorpal.|";
    }
    if (tval_is_weapon(o.tval)) {
        const object_kind* k = object_kind_of(o);
        // A perfectly balanced thrower gets just that wording. The plain throwing remark is left
        // out when the kind itself already has the flag, so it marks throwing as something this
        // item gained.
        if (f.f1 & b1.THROWING) {
            if (f.f1 & b1.PERFECT_BALANCE) *s += "Well-Balanced.|";
            else if (!(k && (k->flags1 & b1.THROWING))) *s += "Throwing Weapon.|";
        }
        if (needs_two_hands(f.f1, o.weight)) *s += "Two hands required.|";
    }

    joined_list im;
    im.add_if(f.f2 & b2.IM_ACID, "Acid");
    im.add_if(f.f2 & b2.IM_ELEC, "Lightning");
    im.add_if(f.f2 & b2.IM_FIRE, "Fire");
    im.add_if(f.f2 & b2.IM_COLD, "Cold");
    phrase_list(s, "Immunity to ", im);

    joined_list res;
    res.add_if(f.f2 & b2.RES_ACID, "Acid");
    res.add_if(f.f2 & b2.RES_ELEC, "Lightning");
    res.add_if(f.f2 & b2.RES_FIRE, "Fire");
    res.add_if(f.f2 & b2.RES_COLD, "Cold");
    res.add_if(f.f2 & b2.RES_POIS, "Poison");
    res.add_if(f.f2 & b2.RES_LITE, "Light");
    res.add_if(f.f2 & b2.RES_DARK, "Dark");
    res.add_if(f.f2 & b2.RES_SOUND, "Sound");
    res.add_if(f.f2 & b2.RES_SHARD, "Shards");
    res.add_if(f.f2 & b2.RES_NEXUS, "Nexus");
    res.add_if(f.f2 & b2.RES_NETHR, "Nether");
    res.add_if(f.f2 & b2.RES_CHAOS, "Chaos");
    res.add_if(f.f2 & b2.RES_DISEN, "Disenchantment");
    res.add_if(f.f2 & b2.RES_FEAR, "Fear");
    res.add_if(f.f2 & b2.RES_BLIND, "Blindness");
    res.add_if(f.f2 & b2.RES_CONFU, "Confusion");
    phrase_list(s, "Resist ", res);

    joined_list ab;
    ab.add_if(f.f3 & b3.SLOW_DIGEST, "Slow Digestion");
    ab.add_if(f.f3 & b3.FEATHER, "Feather Falling");
    // Ammunition and throwing weapons get the brand alone, other weapons both the light and the
    // brand, and everything else the light alone.
    if (f.f3 & b3.LITE) {
        if (tval_is_ammo(o.tval) || (tval_is_weapon(o.tval) && (f.f1 & b1.THROWING))) ab.add("Light Brand");
        else if (tval_is_weapon(o.tval)) ab.add("Permanent Light and Light Brand");
        else ab.add("Permanent Light");
    }
    ab.add_if(f.f3 & b3.REGEN, "Regeneration");
    ab.add_if(f.f3 & b3.TELEPATHY, "ESP");
    ab.add_if(f.f3 & b3.SEE_INVIS, "See Invisible");
    ab.add_if(f.f3 & b3.FREE_ACT, "Free Action");
    ab.add_if(f.f3 & b3.HOLD_LIFE, "Hold Life");
    ab.add_if(f.f3 & b3.IMPACT, "Impact");
    ab.add_if(f.f3 & b3.BLESSED, "Blessed Blade");
    ab.add_if(f.f3 & b3.SOULSTEAL, "Must be Fed");
    ab.add_if(f.f3 & b3.NOMAGIC, "No Magic");
    ab.add_if(f.f3 & b3.TELEPORT, "Random Teleport");
    ab.add_if(f.f3 & b3.AGGRAVATE, "Aggravates");
    ab.add_if(f.f3 & b3.DRAIN_EXP, "Drains Exp");
    ab.add_if(f.f3 & b3.DRAIN_HP, "Drains HPs");
    // Whether a curse is mentioned depends on the object's own flags, but its strength comes from
    // the collected words, tested strongest first.
    if (o.flags3 & b3.LIGHT_CURSE) {
        ab.add(f.f3 & b3.PERMA_CURSE   ? " Permanently Cursed"
               : f.f3 & b3.HEAVY_CURSE ? " Heavily Cursed"
                                       : " Cursed");
    }
    // Abilities are joined with ";" and not ",", because the wrapper drops a ";" where it breaks a
    // line but keeps a ",".
    if (!ab.empty()) {
        ab.append_separated(s, "; ");
        *s += ".|";
    }
}

// These remarks are written even when the flag phrases were skipped. Each ends in ";  ", and the
// wrapper trims the last one.
void remarks(std::string* s, const object_entry& o, const flag_words& f) {
    if (thrown_damage_told(o)) add(s, "Does %dd%d thrown damage;  ", o.dice_count, o.dice_sides);
    const int light = object_pval_for(o, object_pval_flags.LIGHT);
    if (light > 0) {
        const bool no_fuel = f.f3 & object_flags3.NO_FUEL;
        // A light source whose radius equals its pval2 is mentioned only if it needs no fuel. With
        // pval2 of 2, a fuelled light of radius 2 adds nothing, while radius 3 gives "Light source
        // (radius 3)".
        if (o.tval == tval.light && light == o.pval2) {
            if (no_fuel) add(s, "Permanent Light (radius %d);  ", light);
        } else if (o.tval == tval.light) {
            add(s, no_fuel ? "Permanent Light (radius %d);  " : "Light source (radius %d);  ", light);
        } else {
            add(s, "Permanent Light (radius %d);  ", light);
        }
    }
    if (device_damaged(o)) *s += "Damaged;  ";
    if (unusually_durable(o)) *s += "Unusually durable;  ";
}

}  // namespace

// Lines of about 60 columns after five blanks: a line break, or a ";" or ","
// past column 60, ends a line (the "," kept); a "|" between segments becomes
// two blanks, or a line break before a segment that would reach column 60.
void wrap_summary_text(std::string* out, const std::string& text) {
    // The text must begin with five blanks, which are skipped below because the output gets its
    // own indent. A text holding just those blanks leaves the output untouched.
    if (text.size() <= 6) return;
    constexpr const char* INDENT = "     ";
    std::string w = INDENT;
    int column = 5;
    size_t i = 5;
    // Skipping the blanks after a break keeps the second character of "; " or ", " from pushing
    // the new line past the indent.
    auto new_line = [&]() {
        w += '\n';
        w += INDENT;
        column = 5;
        while (i < text.size() && text[i] == ' ') i++;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || ((c == ';' || c == ',') && column > 60)) {
            if (c == ',') w += ',';
            i++;
            new_line();
        } else if (c == '|') {
            i++;
            // Looks ahead to the end of the coming segment so that it moves to a new line as a
            // whole. At column 40 a segment of 19 characters stays (59), and one of 20 goes down
            // (60).
            size_t next = text.find('|', i);
            if (next == std::string::npos) next = text.size();
            if (static_cast<int>(next - i) + column < 60) {
                w += "  ";
                column += 2;
            } else {
                new_line();
            }
        } else {
            w += c;
            column++;
            i++;
        }
    }
    while (!w.empty() && (w.back() == ' ' || w.back() == ';')) w.pop_back();
    // Column 5 means the text ended on a break; trimming has then removed the indent and left that
    // newline, so a second one would add an empty line.
    if (column != 5) w += '\n';
    *out += w;
}

// Mode 0 describes known objects only, using the flags the player knows. Mode 1 works for unknown
// objects too and uses all flags. A null argument or an object without a kind adds nothing.
void object_dump_properties(std::string* out, const object_entry* o, int mode) {
    if (!out || !o || !object_kind_of(*o)) return;
    if (mode == 0 && !object_is_known(*o)) return;
    const bool full = mode == 1 || (o->knowledge & object_knowledge.fully_known);
    std::string text = "     ";
    flag_words f;
    if (properties_listed(*o)) {
        if (mode == 1) all_object_flags(*o, &f.f1, &f.f2, &f.f3);
        else known_object_flags(*o, &f.f1, &f.f2, &f.f3);
        properties(&text, *o, f, full);
    }
    remarks(&text, *o, f);
    wrap_summary_text(out, text);
}
