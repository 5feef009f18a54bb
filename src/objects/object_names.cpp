/*
 * Turns an object record into the text the player reads, and works out which of its flags count as
 * present, known or added. Naming runs as one pass that appends to a bounded buffer: it picks a
 * template for the object's type, expands the template's markup, then adds names, numbers, charges
 * and notes as far as the requested detail allows. What is revealed depends on two separate facts,
 * whether the kind is recognised and whether this particular object is known. Two global overrides
 * can bend the next name, and the shared kind table is altered for a moment when a kind is named
 * as if fully recognised.
 */
#include "objects/object_names.h"

#include <cstring>

#include "core/format.h"
#include "core/quarks.h"
#include "core/random.h"
#include "core/strings.h"
#include "state/limits.h"
#include "state/options.h"
#include "objects/chest_traps.h"
#include "objects/flavors.h"
#include "state/player_record.h"
#include "objects/object_record.h"

// One-shot settings for the next call of format_object_name that has a usable buffer, which reads
// them and sets both back to 0. Zero means no override. A caller sets them just before the call: a
// negative quantity forces the singular and a positive one the plural, while a positive flavor
// value shows the flavor and a negative one hides it.
int16_t name_quantity_override = 0;
int16_t name_flavor_override = 0;

// ---------------------------------------------------------------------------
// Flags and pvals

int16_t object_pval_for(const object_entry& o, uint32_t mask) {
    if (o.k_idx == 0) return 0;
    const int16_t values[3] = {o.pval1, o.pval2, o.pval3};
    const uint32_t flags[3] = {o.pval1_flags, o.pval2_flags, o.pval3_flags};
    for (int i = 0; i < 3; i++) {
        if (mask == 0) {
            if (values[i] != 0 && flags[i] != 0) return 1;
        } else if (values[i] != 0 && (flags[i] & mask)) {
            return values[i];
        }
    }
    return 0;
}

// Builds the three flag words for one of three views of the object. Output pointers may be null,
// and a missing kind or an unlisted mode yields zeros, so callers can use the results without a
// further test.
void gather_object_flags(int mode, const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3) {
    uint32_t w1 = 0, w2 = 0, w3 = 0;
    const object_kind* k = object_kind_of(o);
    if (k) {
        const ego_kind* e = object_ego_of(o);
        const artifact_record* a = object_artifact_of(o);
        uint32_t base1 = k->flags1, base2 = k->flags2, base3 = k->flags3;
        if (e) {
            base1 |= e->flags1;
            base2 |= e->flags2;
            base3 |= e->flags3;
        }
        // An artifact's flags replace those of the kind and ego here instead of joining them, so a
        // kind flag that the artifact record lacks disappears. The object's own flags are added
        // afterwards and survive either way.
        if (mode == OBJECT_FLAGS_ALL) {
            if (a) {
                base1 = a->flags1;
                base2 = a->flags2;
                base3 = a->flags3;
            }
            w1 = base1 | o.flags1;
            w2 = base2 | o.flags2;
            w3 = base3 | o.flags3;
        } else if (mode == OBJECT_FLAGS_KNOWN) {
            // An object that is not known reports no flags at all. A known one shows its kind and
            // ego flags, and its own flags wait until it is fully known.
            if (object_is_known(o)) {
                w1 = base1;
                w2 = base2;
                w3 = base3;
                const bool fully = (o.knowledge & object_knowledge.fully_known) != 0;
                if (a && fully) {
                    w1 = a->flags1 | o.flags1;
                    w2 = a->flags2 | o.flags2;
                    w3 = a->flags3 | o.flags3;
                } else if (a) {
                    // A handled artifact that is not yet fully known gives away just these parts
                    // of its second and third words. They are added to the kind and ego flags, and
                    // nothing from its first word is revealed.
                    if (o.knowledge & object_knowledge.handled) {
                        w2 |= a->flags2 & 0xF0000000u;                  // the IGNORE flags
                        w3 |= a->flags3 & (0x03F00000u | 0xE0000000u);  // bits 20..25, 29..31
                    }
                } else if (fully) {
                    w1 |= o.flags1;
                    w2 |= o.flags2;
                    w3 |= o.flags3;
                }
            }
        } else if (mode == OBJECT_FLAGS_ADDED) {
            // Leaves the flags that are on this object alone, by removing whatever the kind, ego
            // or artifact already supplies. If the kind gives bits 0x3 and the object holds 0x6,
            // the result is 0x4.
            uint32_t other1 = base1, other2 = base2, other3 = base3;
            if (a) {
                other1 |= a->flags1;
                other2 |= a->flags2;
                other3 |= a->flags3;
            }
            w1 = o.flags1 & ~other1;
            w2 = o.flags2 & ~other2;
            w3 = o.flags3 & ~other3;
        }
    }
    if (f1) *f1 = w1;
    if (f2) *f2 = w2;
    if (f3) *f3 = w3;
}

void all_object_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3) {
    gather_object_flags(OBJECT_FLAGS_ALL, o, f1, f2, f3);
}
void known_object_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3) {
    gather_object_flags(OBJECT_FLAGS_KNOWN, o, f1, f2, f3);
}
void added_object_flags(const object_entry& o, uint32_t* f1, uint32_t* f2, uint32_t* f3) {
    gather_object_flags(OBJECT_FLAGS_ADDED, o, f1, f2, f3);
}

// Tells whether pval n, counted from 1, belongs in the bracketed list of bonuses. Light and might
// are masked out because a light's radius and a launcher's multiplier print them elsewhere, but a
// pval that also has another flag still counts.
bool pval_has_shown_flag(const object_entry& o, int n) {
    const uint32_t hidden = object_pval_flags.LIGHT | object_pval_flags.MIGHT;
    switch (n) {
    case 1: return o.pval1 != 0 && (o.pval1_flags & ~hidden) != 0;
    case 2: return o.pval2 != 0 && (o.pval2_flags & ~hidden) != 0;
    case 3: return o.pval3 != 0 && (o.pval3_flags & ~hidden) != 0;
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Flag codes of inscriptions

static constexpr uint16_t flag_number(int word, uint32_t bit) {
    uint16_t n = 0;
    while (bit > 1) {
        bit >>= 1;
        n++;
    }
    return static_cast<uint16_t>(32 * word + n);
}
#define F1(name) flag_number(1, object_flags1.name)
#define F2(name) flag_number(2, object_flags2.name)
#define F3(name) flag_number(3, object_flags3.name)

// The order here is the order in which codes appear in an inscription, and entries with flag 0
// divide the groups. A code is unique within its group but not across the table: "Co" stands for
// both RES_COLD and SUST_CON, and the semicolon between groups helps to tell them apart.
const std::array<flag_code_entry, FLAG_CODE_COUNT> flag_code_table = {{
    {"A", F1(BRAND_ACID)},   {"E", F1(BRAND_ELEC)},    {"F", F1(BRAND_FIRE)},      {"C", F1(BRAND_COLD)},
    {"P", F1(BRAND_POIS)},   {"*F*", F1(BRAND_FLAME)}, {"*P*", F1(BRAND_VENOM)},   {"I", F3(IMPACT)},
    {"V", F1(VORPAL)},       {"B", F3(BLESSED)},       {"!", F1(PERFECT_BALANCE)}, {"v", F1(THROWING)},
    {";", 0},
    {"e", F1(SLAY_EVIL)},    {"D", F1(KILL_DRAGON)},   {"d", F1(SLAY_DRAGON)},     {"o", F1(SLAY_ORC)},
    {"t", F1(SLAY_TROLL)},   {"g", F1(SLAY_GIANT)},    {"&", F1(SLAY_DEMON)},      {"u", F1(SLAY_UNDEAD)},
    {"a", F1(SLAY_ANIMAL)},
    {";", 0},
    {"*A*", F2(IM_ACID)},    {"*E*", F2(IM_ELEC)},     {"*F*", F2(IM_FIRE)},       {"*C*", F2(IM_COLD)},
    {"Ac", F2(RES_ACID)},    {"El", F2(RES_ELEC)},     {"Fi", F2(RES_FIRE)},       {"Co", F2(RES_COLD)},
    {"Po", F2(RES_POIS)},    {"Fe", F2(RES_FEAR)},     {"Bl", F2(RES_BLIND)},      {"Cf", F2(RES_CONFU)},
    {"Li", F2(RES_LITE)},    {"Dk", F2(RES_DARK)},     {"So", F2(RES_SOUND)},      {"Sh", F2(RES_SHARD)},
    {"Nx", F2(RES_NEXUS)},   {"Nt", F2(RES_NETHR)},    {"Ca", F2(RES_CHAOS)},      {"Di", F2(RES_DISEN)},
    {";", 0},
    {"Sd", F3(SLOW_DIGEST)}, {"Ff", F3(FEATHER)},      {"Lu", F3(LITE)},           {"Rg", F3(REGEN)},
    {"Esp", F3(TELEPATHY)},  {"Si", F3(SEE_INVIS)},    {"Fa", F3(FREE_ACT)},       {"Hl", F3(HOLD_LIFE)},
    {"!M", F3(NOMAGIC)},     {"Ag", F3(AGGRAVATE)},
    {";", 0},
    {"St", F1(SUST_STR)},    {"In", F1(SUST_INT)},     {"Wi", F1(SUST_WIS)},       {"De", F1(SUST_DEX)},
    {"Co", F1(SUST_CON)},    {"Ch", F1(SUST_CHR)},
}};
#undef F1
#undef F2
#undef F3

// ---------------------------------------------------------------------------
// Building a name

namespace {

// Text bounded by the caller's buffer; appending past the end is dropped.
struct name_text {
    char* buf;
    size_t size;
    size_t len = 0;

    // Keeps one byte back for the terminator and writes it after each character, so the text is a
    // valid string at every moment. The buffer must hold at least one byte and start out
    // terminated, which format_object_name sees to.
    void put(char c) {
        if (len + 1 < size) {
            buf[len++] = c;
            buf[len] = '\0';
        }
    }
    void add(const char* s) {
        if (!s) return;
        for (; *s; s++) put(*s);
    }
    void add_n(const char* s, size_t n) {
        for (size_t i = 0; i < n && s[i]; i++) put(s[i]);
    }
    void add_number(int v, bool sign = false) {
        char digits[24];
        format_bounded(digits, sizeof digits, sign ? "%+d" : "%d", v);
        add(digits);
    }
    // Looks back from the end, with 0 for the last character, and gives a null character when the
    // text is too short. The plural rules can therefore test two characters without checking the
    // length.
    char last(size_t back = 0) const { return len > back ? buf[len - 1 - back] : '\0'; }
    // Removing more than there is empties the text instead of wrapping the unsigned length.
    void drop(size_t n) {
        len = n < len ? len - n : 0;
        buf[len] = '\0';
    }
};

// Indexed by a draw that starts at 1, so the empty first entry is just a placeholder. The words
// carry their own trailing space, which lets an empty adjective vanish without leaving a gap.
constexpr const char* hallucination_adjectives[11] = {
    "", "weird ", "crazy ", "strange ", "psychedelic ", "far-out tripping ", "loco ", "waving ", "scary ",
    "happy ", "wriggling ",
};

const char* hallucination_noun(int t) {
    if (t == tval.skeleton) return "bones";
    if (t == tval.bottle || t == tval.flask || t == tval.potion) return "flask";
    if (t == tval.junk) return "stuff";
    if (t == tval.spike) return "spikes";
    if (t == tval.chest) return "chest";
    if (tval_is_ammo(t)) return "ammo";
    if (tval_is_launcher(t)) return "bow";
    if (t == tval.digging) return "shovel";
    if (t == tval.hafted) return "club";
    if (t == tval.polearm) return "spear";
    if (t == tval.sword) return "sword";
    if (t == tval.boots) return "boots";
    if (t == tval.gloves) return "gloves";
    if (t == tval.helm) return "helmet";
    if (t == tval.crown) return "crown";
    if (t == tval.shield) return "shield";
    if (t == tval.cloak) return "cloak";
    if (t == tval.soft_armor || t == tval.hard_armor || t == tval.dragon_armor) return "armor";
    if (t == tval.light) return "light";
    if (t == tval.amulet) return "amulet";
    if (t == tval.ring) return "ring";
    if (t == tval.staff) return "wooden stick";
    if (t == tval.wand || t == tval.rod) return "metal bar";
    if (t == tval.food) return "chow";
    if (t == tval.component) return "lump of something";
    if (t == tval.scroll) return "paper";
    if (tval_is_book(t)) return "book";
    if (t == tval.gold) return "pretty thing";
    return "thing";
}

const char* kind_name_text(const object_kind* k) {
    // Names are offsets into one block of text, and offset 0 means the kind has no name. Returning
    // an empty string spares callers a null test.
    if (!k || !object_kind_names || k->name == 0) return "";
    return object_kind_names + k->name;
}

const char* flavor_word(const object_kind* k) {
    // Flavor 0 means none, and the bound keeps a bad index out of the flavor list. As with kind
    // names, a text offset of 0 gives an empty word.
    if (!k || !flavor_list || !flavor_text || k->flavor <= 0 || k->flavor >= size_limits.flavors) return "";
    const uint32_t text = flavor_list[k->flavor].text;
    return text ? flavor_text + text : "";
}

bool kind_has_flavor(const object_kind* k) {
    return k && flavor_list && k->flavor > 0 && k->flavor < size_limits.flavors;
}

// The harmful name of a jewel, or null.
const char* harmful_jewel_name(const object_entry& o) {
    // A jewel kind covers both signs of its bonus, and a negative value selects a different name.
    // Three of the rings and all the amulets look at pval1, while ring 17 looks at its armor
    // bonus.
    if (o.tval == tval.ring) {
        if (o.pval1 < 0 && o.sval == 28) return "Weakness";
        if (o.pval1 < 0 && o.sval == 29) return "Clumsiness";
        if (o.pval1 < 0 && o.sval == 30) return "Withering";
        if (o.to_armor < 0 && o.sval == 17) return "Vulnerability";
    } else if (o.tval == tval.amulet && o.pval1 < 0) {
        if (o.sval == 11) return "Stupidity";
        if (o.sval == 12) {
            // The accented letters are written as escapes and decoded in place on first use. The
            // static buffer keeps the result, so later calls skip the work and the returned
            // pointer stays valid.
            static char naivete[16] = "";
            if (!naivete[0]) {
                copy_bounded(naivete, "Na[\"i]vet['e]", sizeof naivete);
                decode_text_escapes(naivete, 0);
            }
            return naivete;
        }
        if (o.sval == 13) return "Ugliness";
        if (o.sval == 17) return "Magical Vulnerability";
    }
    return nullptr;
}

// The name of the essence kind of that sub-type, or null.
const object_kind* essence_kind(int sub_type) {
    // Scans the whole kind table from index 1 for an essence with this sub-type and a name. The
    // range test comes first because the argument is a pval, which can be negative or large.
    if (!object_kind_list || sub_type < 0 || sub_type > 255) return nullptr;
    for (int i = 1; i < size_limits.object_kinds; i++) {
        const object_kind& k = object_kind_list[i];
        if (k.tval == tval.essence && k.sval == sub_type && k.name) return &k;
    }
    return nullptr;
}

bool flag_number_set(uint16_t n, uint32_t f1, uint32_t f2, uint32_t f3) {
    // Reverses flag_number: 68 splits into word 2 and bit 4. A number outside words 1 to 3 counts
    // as not set.
    const int word = n / 32;
    const uint32_t bit = uint32_t{1} << (n % 32);
    if (word == 1) return (f1 & bit) != 0;
    if (word == 2) return (f2 & bit) != 0;
    if (word == 3) return (f3 & bit) != 0;
    return false;
}

constexpr size_t INSCRIPTION_LIMIT = 79;

// Appends the codes of the set flags to the inscription part, within its limit.
void append_flag_codes(char* part, size_t* used, uint32_t f1, uint32_t f2, uint32_t f3) {
    bool since_separator = false;
    // Adds a code whole or not at all, so the limit never cuts one in half. A false result ends
    // the loop, which keeps a shorter code further down from slipping in out of order. The part
    // buffer needs INSCRIPTION_LIMIT + 1 bytes.
    auto put = [&](const char* s) {
        const size_t n = std::strlen(s);
        if (*used + n > INSCRIPTION_LIMIT) return false;
        std::memcpy(part + *used, s, n);
        *used += n;
        part[*used] = '\0';
        return true;
    };
    const size_t start = *used;
    for (const flag_code_entry& e : flag_code_table) {
        if (e.flag == 0) {
            // A separator is written only after a group that produced a code, so empty groups
            // leave no run of semicolons. Brand acid and fire resistance alone give "A;Fi",
            // although the slay group between them is passed over.
            if (since_separator && !put(";")) break;
            since_separator = false;
        } else if (flag_number_set(e.flag, f1, f2, f3)) {
            if (!put(e.code)) break;
            since_separator = true;
        }
    }
    // The last group with codes may be followed by a separator that turned out to have nothing
    // after it. The test against start protects a semicolon the player typed before the "%".
    if (*used > start && part[*used - 1] == ';') part[--*used] = '\0';
}

// The inscription text before its "#", with "%" codes for a fully known object.
void build_inscription_part(const object_entry& o, char* part) {
    part[0] = '\0';
    size_t used = 0;
    const char* s = quark_text(o.inscription);
    const bool fully = (o.knowledge & object_knowledge.fully_known) != 0;
    for (; *s && *s != '#' && used < INSCRIPTION_LIMIT; s++) {
        // On an object that is not fully known the "%" is copied as an ordinary character, so the
        // codes can't reveal anything early.
        if (*s == '%' && fully) {
            uint32_t f1, f2, f3;
            if (std::strncmp(s, "%all", 4) == 0) {
                known_object_flags(o, &f1, &f2, &f3);
                // Skips three characters of "%all" and leaves the fourth to the loop's own step. A
                // plain "%" consumes itself alone and lists the flags added to this object, so
                // text after it is kept.
                s += 3;
            } else {
                added_object_flags(o, &f1, &f2, &f3);
            }
            append_flag_codes(part, &used, f1, f2, f3);
            continue;
        }
        part[used++] = *s;
        part[used] = '\0';
    }
}

// Picks at most one note, and the order of the tests is the priority. A known cursed object says
// "cursed" even if it also has a feeling or a discount. The note stays empty when nothing applies.
void build_note(const object_entry& o, const object_kind& k, bool known, char* note, size_t size) {
    note[0] = '\0';
    if (!known && (o.knowledge & object_knowledge.empty)) {
        copy_bounded(note, "empty", size);
    } else if (known && (o.flags3 & object_flags3.LIGHT_CURSE)) {
        copy_bounded(note, "cursed", size);
    } else if (o.feeling > 0 && o.feeling < OBJECT_FEELING_COUNT) {
        copy_bounded(note, object_feeling_names[o.feeling], size);
    } else if (!(k.memory & object_memory.aware) && (k.memory & object_memory.tried)) {
        // A price percentage of 75 reads "25% off". Values outside 1 to 99 give no note, and
        // neither does 20.
        copy_bounded(note, "tried", size);
    } else if (o.price_percent >= 1 && o.price_percent <= 99 && o.price_percent != 20) {
        format_bounded(note, size, "%d%% off", 100 - o.price_percent);
    }
}

}  // namespace

// Writes the name in numbered steps and stops early according to detail: 0 gives the bare name, 1
// adds combat numbers, 2 adds fuel, charges and pvals, and 3 adds the inscription and note. A null
// object leaves an empty string and one without a kind reads "(nothing)". Text that doesn't fit is
// cut off. The global player must be set up before an object with a kind is named.
void format_object_name(char* buffer, size_t size, const object_entry* obj, int article, int detail) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    name_text out{buffer, size};

    // The overrides belong to this call whatever happens.
    const int16_t quantity_override = name_quantity_override;
    const int16_t flavor_override = name_flavor_override;
    name_quantity_override = 0;
    name_flavor_override = 0;

    if (!obj) return;
    const object_entry& o = *obj;
    const object_kind* kp = object_kind_of(o);
    if (!kp) {
        out.add("(nothing)");
        return;
    }
    const object_kind& k = *kp;

    // 1. Setup.
    uint32_t f1, f2, f3;
    // These are the true flags, not the ones the player has learned. Each later step that would
    // give something away has to test known for itself.
    all_object_flags(o, &f1, &f2, &f3);
    const bool aware = (k.memory & object_memory.aware) != 0;
    const bool known = object_is_known(o);
    bool show_flavor = kind_has_flavor(&k) && (!aware || option_on(option_id::show_flavors));
    if (flavor_override != 0) show_flavor = flavor_override > 0;
    int quantity = o.quantity;
    // This count steers the article and the plural. Zero stays zero unless an override changes it,
    // and then reads as "no more" with a plural noun.
    if (quantity_override < 0) quantity = 1;
    if (quantity_override > 0 && quantity < 2) quantity = 2;
    const char* inscription = quark_text(o.inscription);
    // Text after the first "#" of the inscription is a name given by the player. It points into
    // the inscription itself, and the part before it is handled in step 13.
    const char* custom = std::strchr(inscription, '#');
    const artifact_record* art = object_artifact_of(o);
    const ego_kind* ego = object_ego_of(o);

    // 2. Hallucination changes only what lies on the floor.
    if (player->counter_hallucinating != 0 && !player->dead && o.grid_y != 0 && o.grid_x != 0) {
        // The words are drawn afresh on every call, so the same object can change its name from
        // one look to the next, and each call uses up random numbers. Article and detail have no
        // influence here.
        const int draw = 1 + random_below(20);
        const char* adjective = draw <= 10 ? hallucination_adjectives[draw] : "";
        const char* noun = random_below(5) == 0 ? "I don't know what" : hallucination_noun(o.tval);
        out.add("some kind of ");
        out.add(adjective);
        out.add(noun);
        return;
    }

    // 3. Nothing real.
    if (o.tval > tval.gold) {
        out.add("(nothing)");
        return;
    }

    // 4. Template and modifier.
    const char* base_name = kind_name_text(&k);
    const char* templ = base_name;
    const char* modifier = "";
    const char* prefix = "";
    bool append_of = false;
    bool recognised_artifact = false;
    bool no_article = false;
    bool artifact_without_space = false;
    bool weapon_numbers = false;
    bool armour_numbers = false;
    const int t = o.tval;
    const bool flavored_type = t == tval.amulet || t == tval.ring || t == tval.staff || t == tval.wand ||
                               t == tval.rod || t == tval.potion || (t == tval.food && o.sval <= 28);

    if (t == tval.junk && o.sval == 4) {
        templ = "& Blanket~ of #";
        const bool cursed = known && (o.flags3 & object_flags3.LIGHT_CURSE);
        const uint32_t elements =
            object_flags2.RES_ACID | object_flags2.RES_ELEC | object_flags2.RES_FIRE | object_flags2.RES_COLD;
        // All four resistances must be present for the elemental name. The kind of blanket shows
        // even when the object is not known, but the cursed wording waits until it is.
        if ((f2 & elements) == elements) {
            modifier = cursed ? "Elemental Destruction" : "Elemental Protection";
        } else if ((f2 & object_flags2.RES_DISEN) && (f2 & object_flags2.SANCTUARY) && (f3 & object_flags3.BLESSED)) {
            modifier = cursed ? "Ravaging" : "Ethereal Sanctuary";
        }
    } else if (t == tval.component) {
        templ = "& chunk~ of #";
        modifier = base_name;
    } else if (tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t)) {
        if ((k.xtra_flags & object_xtra_flags.CAN_BE_HEAVY) && !art && o.weight > k.weight &&
            o.dice_count > k.dice_count) {
            // The object must exceed its kind in both weight and dice. One extra die, such as 3
            // against 2, makes it "Heavy" and two or more make it "Great". A known vorpal weapon
            // replaces this prefix below.
            prefix = o.dice_count - k.dice_count < 2 ? "Heavy " : "Great ";
        }
        if ((k.xtra_flags & object_xtra_flags.MAYBE_VORPAL) && !art && known && (f1 & object_flags1.VORPAL)) {
            prefix = "Vorpal ";
        }
        weapon_numbers = true;
    } else if (tval_is_armour(t)) {
        armour_numbers = true;
    } else if (t == tval.ring && o.sval == 47) {
        if (!aware) {
            templ = "& # Ring~";
            modifier = "Plain Gold";
        } else {
            // Once recognised, this ring is called by its artifact name alone. The template is
            // empty, so the article is dropped and so is the space that normally separates the
            // artifact name from what precedes it.
            templ = "";
            no_article = true;
            recognised_artifact = true;
            artifact_without_space = true;
        }
    } else if ((flavored_type || t == tval.scroll) && art && aware) {
        // Being aware of the kind is enough to show the artifact's name here, even if the object
        // itself is not known. The template remains the kind's name.
        recognised_artifact = true;
    } else if (flavored_type) {
        static constexpr const char* with_flavor[] = {"& # Amulet~", "& # Ring~",   "& # Staff~",   "& # Wand~",
                                                      "& # Rod~",    "& # Potion~", "& # Mushroom~"};
        static constexpr const char* without_flavor[] = {"& Amulet~", "& Ring~",   "& Staff~",   "& Wand~",
                                                         "& Rod~",    "& Potion~", "& Mushroom~"};
        // The row must follow the order of both template arrays. The last row takes the rest,
        // which is food with a sub-type up to 28, the mushrooms.
        const int row = t == tval.amulet ? 0 : t == tval.ring ? 1 : t == tval.staff ? 2 : t == tval.wand ? 3
                        : t == tval.rod  ? 4 : t == tval.potion ? 5 : 6;
        templ = show_flavor ? with_flavor[row] : without_flavor[row];
        // Set even when the flavor is hidden, as a template without "#" simply never uses it. The
        // kind's real name follows after " of " once the player is aware of it.
        modifier = flavor_word(&k);
        append_of = aware;
    } else if (t == tval.scroll) {
        templ = show_flavor ? "& Scroll~ titled \"#\"" : "& Scroll~";
        modifier = o.sval < SCROLL_TITLE_COUNT ? scroll_titles[o.sval].data() : "";
        append_of = aware;
    } else if (tval_is_book(t)) {
        static constexpr const char* books[] = {"& Book~ of Magic Spells #", "& Holy Book~ of Prayers #",
                                                "& Stone~ of Nature #", "& Tome~ of Necromancy #"};
        // Indexing by difference requires the four book types to be consecutive values, starting
        // at magic_book and in the order of this array.
        templ = books[t - tval.magic_book];
        modifier = base_name;
    } else if (t == tval.essence) {
        templ = "& essence~";
        append_of = aware;
    } else if (t == tval.pouch) {
        // The pouch describes what the player carries, not anything stored in the object. Counts
        // of 2, 0 and 1 read "holding 3 essences of 2 types". It returns at once, so no article,
        // number or inscription is added.
        int total = 0, kinds = 0;
        for (uint8_t count : player->essences) {
            total += count;
            if (count) kinds++;
        }
        char whole[160];
        if (total == 0) {
            format_bounded(whole, sizeof whole, "A %s (empty)", base_name);
        } else {
            format_bounded(whole, sizeof whole, "a %s (holding %d essence%s of %d type%s)", base_name, total,
                           total == 1 ? "" : "s", kinds, kinds == 1 ? "" : "s");
        }
        out.add(whole);
        return;
    }

    // 5. Article or count.
    const bool the_artifact = art && (known || (aware && recognised_artifact));
    if (article && !no_article) {
        const bool marked = templ[0] == '&' && templ[1] == ' ';
        if (quantity == 0) {
            out.add("no more ");
        } else if (quantity > 1) {
            out.add_number(o.quantity);
            out.put(' ');
        } else if (marked) {
            if (the_artifact || (custom && tval_is_wearable(t))) {
                out.add("the ");
            } else {
                uint8_t first = static_cast<uint8_t>(templ[2]);
                // The choice between "a" and "an" depends on the first letter that will be printed
                // from the template, so a template opening with "#" must look at the modifier
                // instead.
                if (first == '#') first = static_cast<uint8_t>(modifier[0]);
                out.add(char_has_class(first, CHAR_VOWEL) ? "an " : "a ");
            }
        } else if (the_artifact || custom) {
            out.add("the ");
        }
    }
    if (templ[0] == '&') {
        // The mark has to go even when no article was asked for, or it would be printed as part of
        // the name.
        templ++;
        while (*templ == ' ') templ++;
    }

    // 6. Words before the name.
    if (detail >= 3 && (f1 & object_flags1.PERFECT_BALANCE) && (f1 & object_flags1.THROWING) && known && !art) {
        out.add("Well-balanced ");
    }
    out.add(prefix);

    // 7. The template.
    for (const char* p = templ; *p; p++) {
        if (*p == '#') {
            out.add(modifier);
        } else if (*p == '~') {
            // The ending depends on what has been written so far, not on the template. "Torch"
            // becomes "Torches", "Knife" loses its last two letters and becomes "Knives", and
            // others take a plain "s". A quantity of 0 is plural too.
            if (quantity == 1) continue;
            const char c = out.last();
            if (c == 's' || c == 'h') {
                out.add("es");
            } else if (c == 'e' && out.last(1) == 'f') {
                out.drop(2);
                out.add("ves");
            } else {
                out.put('s');
            }
        } else {
            out.put(*p);
        }
    }
    if (t == tval.gold) return;

    // 8. " of " and the kind.
    if (append_of && !custom) {
        out.add(" of ");
        // The harmful name appears after handling the jewel, before it is fully identified. Until
        // then the ordinary kind name is shown and the negative bonus stays hidden.
        const char* harmful = (known || (o.knowledge & object_knowledge.handled)) ? harmful_jewel_name(o) : nullptr;
        out.add(harmful ? harmful : base_name);
    }

    // 9. Custom, artifact or ego name.
    if (custom) {
        out.put(' ');
        out.add(custom + 1);
    } else if (known || recognised_artifact) {
        if (art) {
            if (!artifact_without_space) out.put(' ');
            if (artifact_names && art->name) out.add(artifact_names + art->name);
        } else if (ego && known && ego_item_names && ego->name) {
            out.put(' ');
            out.add(ego_item_names + ego->name);
        }
    }

    // 10. Suffixes every name has.
    if (t == tval.potion && o.sval == 3) {
        // For this potion pval1 holds an essence sub-type. If no essence kind matches, the suffix
        // is left out.
        if (const object_kind* ek = essence_kind(o.pval1)) {
            out.add(" (");
            out.add(kind_name_text(ek));
            out.put(')');
        }
    }
    if (t == tval.light && (f3 & object_flags3.LIT)) out.add(" (lit)");

    if (detail < 1) return;

    // 11. Numbers.
    if (t == tval.chest && known) {
        if (o.pval1 == 0) {
            out.add(" (empty)");
        } else if (o.pval1 < 0) {
            // A negative pval1 marks a chest that has been opened up or made harmless. The trap
            // lookup is asked in its other mode to tell whether there was a trap to disarm or just
            // a lock.
            out.add(chest_trap_kind(o, true) != 0 ? " (disarmed)" : " (unlocked)");
        } else {
            static constexpr const char* traps[] = {" (Locked)",           " (Gas Trap)",        " (Needle)",
                                                    " (Summoning Runes)",  " (Strange Magiks)", " (Hexes)"};
            const int trap = chest_trap_kind(o, false);
            out.add(trap >= 0 && trap <= 5 ? traps[trap] : " (Unknown Traps)");
        }
    }
    if (t == tval.junk && o.sval == 4 && o.base_armor > 0) {
        // Compares what is left in pval1 with the full value in base_armor. With a full value of
        // 20, up to 5 is almost destroyed, 6 to 10 is damaged, and 11 or more shows nothing.
        if (o.pval1 * 4 <= o.base_armor) {
            out.add(" (almost destroyed)");
        } else if (o.pval1 * 2 <= o.base_armor) {
            out.add(" (damaged)");
        }
    }
    // Two non-zero bonuses need the paired form, so they force it on any type. That leaves at most
    // one non-zero bonus for the single form below, which is why it can print whichever is set.
    if ((f3 & object_flags3.SHOW_MODS) || (o.to_skill != 0 && o.to_deadliness != 0)) weapon_numbers = true;
    if (tval_is_weapon(t) && o.base_armor != 0) armour_numbers = true;

    if (tval_is_ammo(t) || tval_is_weapon(t)) {
        out.add(" (");
        out.add_number(o.dice_count);
        out.put('d');
        out.add_number(o.dice_sides);
        out.put(')');
    } else if (tval_is_launcher(t)) {
        // Until the bow is known it shows its kind's multiplier, so an extra might bonus is not
        // given away. A known bow with 2 dice and +1 might reads "(x3)".
        const int multiplier = known ? o.dice_count + object_pval_for(o, object_pval_flags.MIGHT) : k.dice_count;
        out.add(" (x");
        out.add_number(multiplier);
        out.put(')');
    } else if (t == tval.light) {
        // A light always shows its radius, 0 included.
        out.add(" [");
        out.add_number(object_pval_for(o, object_pval_flags.LIGHT));
        out.put(']');
    }
    const bool device_or_book = tval_is_book(t) || t == tval.staff || t == tval.wand || t == tval.rod;
    if (known && !device_or_book) {
        if (weapon_numbers) {
            out.add(" (");
            out.add_number(o.to_skill, true);
            out.put(',');
            out.add_number(o.to_deadliness, true);
            out.put(')');
        } else if (o.to_skill != 0 || o.to_deadliness != 0) {
            out.add(" (");
            out.add_number(o.to_skill != 0 ? o.to_skill : o.to_deadliness, true);
            out.put(')');
        }
    }
    // Unknown armor shows its base value, as in "[12]", and the bonus appears once it is known, as
    // in "[12,+3]". Other known objects with an armor bonus show just the bonus.
    if (!known && armour_numbers) {
        out.add(" [");
        out.add_number(o.base_armor);
        out.put(']');
    } else if (known && armour_numbers) {
        out.add(" [");
        out.add_number(o.base_armor);
        out.put(',');
        out.add_number(o.to_armor, true);
        out.put(']');
    } else if (known && o.to_armor != 0 && !tval_is_ammo(t)) {
        out.add(" [");
        out.add_number(o.to_armor, true);
        out.put(']');
    }

    if (detail < 2) return;

    // 12. Fuel, charges, pvals, damage.
    if (t == tval.light && !(f3 & object_flags3.NO_FUEL)) {
        out.add(" <Fuel: ");
        out.add_number(o.pval1);
        out.put('>');
    }
    if (known && (t == tval.staff || t == tval.wand)) {
        out.add(" (");
        // A stack of staffs shows its size before the charges, so two staffs with a pval1 of 5
        // read "(2x 5 charges)". Wands print pval1 alone.
        if (t == tval.staff && o.quantity > 1) {
            out.add_number(o.quantity);
            out.add("x ");
        }
        out.add_number(o.pval1);
        out.add(o.pval1 == 1 ? " charge)" : " charges)");
    } else if (known && t == tval.rod) {
        if (o.timeout != 0) {
            if (o.quantity <= 1) {
                out.add(" (charging)");
            } else {
                // The stack shares one timeout, and dividing it by the kind's recharge time,
                // rounded up, gives how many rods are still charging. A timeout of 25 with a
                // recharge of 10 gives 3. The fallback to 1 prevents a division by zero, and the
                // cap keeps the number within the stack.
                const int recharge = k.pval > 0 ? k.pval : 1;
                int charging = (o.timeout + recharge - 1) / recharge;
                if (charging > o.quantity) charging = o.quantity;
                out.add(" (");
                out.add_number(charging);
                out.add(" charging)");
            }
        }
    } else if (known && object_pval_for(o, 0)) {
        const int16_t values[3] = {o.pval1, o.pval2, o.pval3};
        const uint32_t flags[3] = {o.pval1_flags, o.pval2_flags, o.pval3_flags};
        int printed = 0;
        int value = 0;
        uint32_t printed_flags = 0;
        // Lists each pval that has something to show. If light or might is all there is, nothing
        // is printed and the closing bracket is skipped too.
        for (int n = 1; n <= 3; n++) {
            if (!pval_has_shown_flag(o, n)) continue;
            out.add(printed == 0 ? " (" : ", ");
            out.add_number(values[n - 1], true);
            printed_flags = flags[n - 1];
            value = values[n - 1];
            printed++;
        }
        // A description fits only when a single value is listed: "(+2 to speed)", but "(+2, -1)"
        // for two. If that pval has several flags, the first match in this chain names it.
        if (printed == 1 && !(f3 & object_flags3.HIDE_TYPE)) {
            const object_pval_flag_bits& p = object_pval_flags;
            if (printed_flags & p.SPEED) out.add(" to speed");
            else if (printed_flags & p.BLOWS) out.add(value == 1 || value == -1 ? " attack" : " attacks");
            else if (printed_flags & p.INVIS) out.add(" to invisibility");
            else if (printed_flags & p.STEALTH) out.add(" to stealth");
            else if (printed_flags & p.DISARM) out.add(" to disarming");
            else if (printed_flags & p.DEVICE) out.add(" to devices");
            else if (printed_flags & p.SAVE) out.add(" to saving throw (x5)");
            else if (printed_flags & p.MANA) out.add(" to mana (x15)");
            else if (printed_flags & p.AWARENESS) out.add(" to awareness");
            else if (printed_flags & p.INFRA) out.add(" to infravision");
        }
        if (printed) out.put(')');
    }
    // Damage is measured against the kind's base_armor and shows even on an unknown device.
    // Against a full 10, a value of 4 is badly damaged and 5 to 9 is damaged.
    if ((t == tval.staff || t == tval.wand) && o.base_armor < k.base_armor) {
        out.add(o.base_armor * 2 < k.base_armor ? " (badly damaged)" : " (damaged)");
    }
    // Rods are left out because their charging state was already printed above.
    if (known && t != tval.rod && o.timeout != 0) out.add(" (charging)");

    if (detail < 3) return;

    // 13. Inscription and note.
    char part[INSCRIPTION_LIMIT + 1];
    build_inscription_part(o, part);
    char note[32];
    build_note(o, k, known, note, sizeof note);
    // The braces appear if either text exists, and the comma only if both do: "{@w1, cursed}" or
    // "{cursed}".
    if (part[0] || note[0]) {
        out.add(" {");
        out.add(part);
        if (part[0] && note[0]) out.add(", ");
        out.add(note);
        out.put('}');
    }
}

// Names an object as though its kind were recognised and the object known, with no flavor. A null
// or kindless object goes straight through, so the overrides are still used up and the usual
// fallback text results.
void format_object_kind_name(char* buffer, size_t size, const object_entry* o, int article, int detail) {
    if (!buffer || size == 0) return;
    if (!o || !object_kind_of(*o)) {
        format_object_name(buffer, size, o, article, detail);
        return;
    }
    // This is the shared table entry, not a copy, because format_object_name looks the kind up
    // again through the index. Both changed fields must be restored after the call, and nothing
    // that returns early may be put in between.
    object_kind& k = object_kind_list[o->k_idx];
    const int16_t flavor = k.flavor;
    const uint8_t memory = k.memory;
    object_entry copy = *o;
    // Knowledge belongs to the object, so a local copy is enough and the caller's record stays as
    // it was.
    copy.knowledge |= object_knowledge.known;
    k.flavor = 0;
    k.memory |= object_memory.aware;
    format_object_name(buffer, size, &copy, article, detail);
    k.flavor = flavor;
    k.memory = memory;
}

// Gives the kind's name in lower case without its article and plural marks, so "& Wooden Torch~"
// becomes "wooden torch". A kind without a name yields an empty string, and a long name is cut to
// leave room for the terminator.
void plain_kind_name(char* buffer, size_t size, int kind) {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    const char* s = kind_name_text(kind_at(kind));
    while (*s == '&' || *s == ' ') s++;
    size_t n = 0;
    for (; *s && n + 1 < size; s++) {
        if (*s == '~') continue;
        buffer[n++] = static_cast<char>(char_to_lower(static_cast<uint8_t>(*s)));
    }
    buffer[n] = '\0';
}
