/*
 * Writes what is known of a monster race as running text. The two display entry points place a
 * text band in the window, redirect the text output to it and call the general writer. That writer
 * works on a private copy of the race's memory, adds the facts that count as known, and passes it
 * in a shared context to one paragraph writer after another. Each paragraph is made of fragments
 * whose spaces and commas must fit the ones before, so their order is part of the grammar. The
 * random generator is put back when the text is done.
 */
#include "monsters/monster_recall.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ui/messages.h"
#include "core/random.h"
#include "core/terminal.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/options.h"
#include "monsters/familiarity.h"
#include "state/monster_list.h"
#include "monsters/monster_spells.h"
#include "monsters/recall_header.h"
#include "monsters/recall_spells.h"
#include "monsters/recall_text.h"
#include "state/player_record.h"
#include "player/skills.h"

namespace {

// These run at compile time, so flag tests written by name in the paragraphs cost no string search
// while the game runs.
consteval uint32_t gen_bit(std::string_view n) { return monster_flag(monster_gen_flag_names, n); }
consteval uint32_t behaviour_bit(std::string_view n) { return monster_flag(monster_behaviour_flag_names, n); }
consteval uint32_t kind_bit(std::string_view n) { return monster_flag(monster_kind_flag_names, n); }
consteval uint32_t innate_bit(std::string_view n) { return monster_flag(monster_innate_spell_names, n); }

constexpr uint32_t UNIQUE = gen_bit("UNIQUE"), QUESTOR = gen_bit("QUESTOR"), MALE = gen_bit("MALE"),
                   FEMALE = gen_bit("FEMALE");
// Merged into the working copy of the memory even for a race with no kills. Pronouns, the unique
// wording and the group sentences therefore work from the first look.
constexpr uint32_t ALWAYS_KNOWN = UNIQUE | QUESTOR | MALE | FEMALE | gen_bit("FRIEND") | gen_bit("FRIENDS") |
                                  gen_bit("ESCORT") | gen_bit("ESCORTS");
constexpr uint32_t FORCE_DEPTH = gen_bit("FORCE_DEPTH"), FIXED_HPS = gen_bit("FIXED_HPS");
constexpr uint32_t PLAYER_GHOST = behaviour_bit("PLAYER_GHOST");

// The random generator as it stood: the familiarity tests and the aura draw
// from it, and a recall must never move the game's sequence.
struct kept_random_state {
    // The members are copied when the object is created and written back by the destructor, so
    // leaving the scope by any return restores them. All four belong to one state and have to be
    // restored together.
    std::array<uint32_t, RNG_TABLE_WORDS> table = rng_table;
    uint16_t index = rng_index;
    uint8_t quick_mode = rng_quick_mode;
    uint32_t quick_state = rng_quick_state;
    ~kept_random_state() {
        rng_table = table;
        rng_index = index;
        rng_quick_mode = quick_mode;
        rng_quick_state = quick_state;
    }
};

// What the paragraph writers share. The helpers test the flags recorded as known, while c.r is the
// real race record, so reading a flag from c.r reveals it whether or not it was learnt. The
// members r and lore are references and must not outlive the locals of write_monster_recall.
struct recall_context {
    int race;
    const monster_kind& r;
    const monster_memory& lore;
    recall_pronouns p;
    bool has(uint32_t known, uint32_t bit) const { return (known & bit) != 0; }
    bool gen(uint32_t bit) const { return has(lore.known_gen_flags, bit); }
    bool behaviour(uint32_t bit) const { return has(lore.known_behaviour_flags, bit); }
    bool kind(uint32_t bit) const { return has(lore.known_kind_flags, bit); }
    bool innate(uint32_t bit) const { return has(lore.known_innate_spells, bit); }
    const char* name() const { return monster_kind_names ? monster_kind_names + r.name : ""; }
};

int window_rows() {
    int w = 0, h = 0;
    terminal_get_size(&w, &h);
    return h;
}

void write_description(const recall_context& c) {
    // A text offset of 0 means the race has no description, so nothing is printed for it.
    if (c.r.text && monster_kind_texts) recall_text(monster_kind_texts + c.r.text, RECALL_LIGHT_BLUE);
    if (c.r.behaviour_flags & PLAYER_GHOST) {
        char text[128];
        format_bounded(text, sizeof text, "  You feel you know %s, and %s knows you.  This can only mean trouble.",
                       c.p.object, c.p.subject);
        recall_text(text, RECALL_LIGHT_BLUE);
    }
    recall_text("  ");
    if (c.gen(QUESTOR)) recall_text("You feel an intense desire to kill this monster...  ", RECALL_QUEST_COLOUR);
    recall_text("\n");
    // The blank line is spent only in windows of more than 25 rows, which keeps short ones from
    // losing a line of text.
    if (window_rows() > 25) recall_text("\n");
}

void write_kills(const recall_context& c) {
    const monster_memory& l = c.lore;
    // A unique counts as dead when its population limit is 0. With no deaths on record and the
    // unique still alive, this branch prints nothing, and the paragraph is just its newline.
    if (c.gen(UNIQUE)) {
        const bool dead = c.r.population_limit == 0;
        if (l.deaths) {
            recall_printf("%^s has slain %d of your ancestors", c.p.subject, l.deaths);
            if (dead) recall_text(", but you have taken revenge!  ");
            else recall_printf(", who %s unavenged.  ", l.deaths == 1 ? "remains" : "remain");
        } else if (dead) {
            recall_text("You have slain this foe.  ");
        }
    } else if (l.deaths) {
        recall_printf("%d of your ancestors %s been killed by this creature, ", l.deaths, l.deaths == 1 ? "has" : "have");
        // The player's own kills take precedence over the total. With 2 deaths, no own kills and 5
        // in total, the text credits "your ancestors" with at least 5.
        if (l.kills) recall_printf("and you have exterminated at least %d of the creatures.  ", l.kills);
        else if (l.total_kills)
            recall_printf("and %s have exterminated at least %d of the creatures.  ", "your ancestors", l.total_kills);
        else recall_text("and it is not ever known to have been defeated.  ");
    } else if (l.kills) {
        recall_printf("You have killed at least %d of these creatures.  ", l.kills);
    } else if (l.total_kills) {
        recall_printf("Your ancestors have killed at least %d of these creatures.  ", l.total_kills);
    } else {
        recall_text("No battles to the death are recalled.  ");
    }
    recall_text("\n");
}

void write_depth_and_movement(const recall_context& c) {
    const monster_kind& r = c.r;
    recall_text("This");
    if (c.kind(kind_bit("ANIMAL"))) recall_text(" natural", RECALL_LIGHT_BLUE);
    if (c.kind(kind_bit("EVIL"))) recall_text(" evil", RECALL_LIGHT_BLUE);
    if (c.kind(kind_bit("UNDEAD"))) recall_text(" undead", RECALL_LIGHT_BLUE);
    // The first matching kind wins and replaces the word "creature", so a race flagged both dragon
    // and demon is called a dragon. The adjectives above are independent and can pile up.
    if (c.kind(kind_bit("DRAGON"))) recall_text(" dragon", RECALL_LIGHT_BLUE);
    else if (c.kind(kind_bit("DEMON"))) recall_text(" demon", RECALL_LIGHT_BLUE);
    else if (c.kind(kind_bit("GIANT"))) recall_text(" giant", RECALL_LIGHT_BLUE);
    else if (c.kind(kind_bit("TROLL"))) recall_text(" troll", RECALL_LIGHT_BLUE);
    else if (c.kind(kind_bit("ORC"))) recall_text(" orc", RECALL_LIGHT_BLUE);
    else recall_text(" creature");

    if (r.level == 0) {
        recall_text(" lives in the town");
        recall_text(", and ");
    } else if (c.lore.total_kills || (c.lore.known_bits & 1)) {
        // The depth is told once the race has been killed by anyone or bit 0 of known_bits is set.
        // Level 10 reads as 150 meters, 500 feet or dungeon level 10, and meters need both options
        // on.
        char depth[64];
        if (option_on(option_id::depth_in_feet) && option_on(option_id::use_metric))
            format_bounded(depth, sizeof depth, "at depths of %d meters", r.level * 15);
        else if (option_on(option_id::depth_in_feet))
            format_bounded(depth, sizeof depth, "at depths of %d feet", r.level * 50);
        else format_bounded(depth, sizeof depth, "on dungeon level %d", r.level);
        const char* rarity = describe_rarity(r.rarity, c.gen(UNIQUE));
        // A quest monster gets no rarity words, since its place is fixed. FORCE_DEPTH changes
        // "normally found" into a lower bound on the depth.
        if (c.gen(QUESTOR)) recall_printf(" is always found %s", depth);
        else if (c.gen(FORCE_DEPTH)) recall_printf(" is %s, never found above %s", rarity, depth);
        else recall_printf(" is %s, normally found %s", rarity, depth);
        recall_text(", and ");
    } else {
        // With no depth clause the space joins the noun straight to the verb, as in "This creature
        // moves".
        recall_text(" ");
    }

    const int speed = r.speed;
    const bool never_move = c.gen(gen_bit("NEVER_MOVE"));
    if (never_move) {
        // A race that stays put "strikes" only if it is faster than 110 and not known to be
        // without blows.
        recall_text(c.gen(gen_bit("NEVER_BLOW")) || speed <= 110 ? "acts" : "strikes");
    } else {
        recall_text("moves");
        const bool r50 = c.gen(gen_bit("RAND_50")), r25 = c.gen(gen_bit("RAND_25"));
        if (r50 || r25) {
            recall_text(r50 && r25 ? " extremely" : r50 ? " somewhat" : " a bit");
            recall_text(" erratically");
            // At speed 110 the next words are "at normal speed", which follow on directly. Other
            // speeds add an adverb and need the joint, as in "moves a bit erratically, and
            // quickly".
            if (speed != 110) recall_text(", and");
        }
    }
    // For these races the same thresholds around 110 are worded as a comparison with the player:
    // 115 is "faster than you", 121 is "much faster than you".
    if (c.behaviour(behaviour_bit("SAMESPD"))) {
        if (speed == 110) recall_text(" as fast as you");
        else if (speed < 110) recall_text(speed < 100 ? " much slower than you" : " slower than you");
        else recall_text(speed > 120 ? " much faster than you" : " faster than you");
    } else if (speed == 110) {
        recall_text(" at normal speed");
    } else if (speed < 110) {
        if (speed < 90) recall_text(" extremely");
        else if (speed < 100) recall_text(" very");
        recall_text(" slowly");
    } else {
        // Speeds 116 to 120 match none of these and stay a plain "quickly"; 115 is "fairly
        // quickly" and 125 "very quickly".
        if (speed > 130) recall_text(" incredibly");
        else if (speed > 120) recall_text(" very");
        else if (speed <= 115) recall_text(" fairly");
        recall_text(" quickly");
    }
    if (never_move) recall_text(", but does not deign to chase intruders");
    recall_text(".  ");
}

void write_kill_worth(const recall_context& c) {
    if (!c.lore.total_kills) return;
    // The product is taken in 64 bits so that high experience times level cannot overflow an int.
    const int64_t worth = static_cast<int64_t>(c.r.experience) * c.r.level;
    // The floor of 1 keeps the divisions below from dividing by zero.
    const int64_t power = std::max(power_level_if_spent(), 1);
    int64_t points = worth / power;
    // Thousandths are computed first and then rounded to hundredths. A worth of 150 at power 20
    // leaves 10, so 500 thousandths become 50 and the text says 7.50. A worth of 499 at power 500
    // gives 998, which rounds to 100 and needs the carry to become 1.00.
    int64_t hundredths = ((worth % power) * 1000 / power + 5) / 10;
    // Hundredths that round up to a whole point carry into the points.
    if (hundredths >= 100) {
        points += hundredths / 100;
        hundredths %= 100;
    }
    recall_text(c.gen(UNIQUE) ? "Killing" : "A kill of");
    recall_text(" this creature");
    // The singular is kept for exactly 1.00; 1.01 and 0.50 both take "points".
    recall_printf(" is worth %ld.%02ld point%s", points, hundredths, points == 1 && hundredths == 0 ? "" : "s");
    recall_text(" for a character of your skill.  ");
}

void write_armour_and_life(const recall_context& c) {
    if (!familiar_with_race(c.race, c.lore)) return;
    recall_printf("%^s has an armor rating of %d", c.p.subject, c.r.armour);
    // The number is the same in both cases. It is called approximate until FIXED_HPS is known,
    // which a first kill brings about.
    if (c.gen(FIXED_HPS)) recall_printf(" and a life rating of %d.  ", c.r.hit_points);
    else recall_printf(" and an approximate life rating of %d.  ", c.r.hit_points);
}

// Kinds without a case fall back to "powerful forces". The caller leaves out the sentence for kind
// 0, so that value does not get here.
const char* aura_words(int kind) {
    switch (kind) {
    case 8: return "acidic smoke";
    case 9: return "lightning";
    case 10: return "fire";
    case 11: return "frost";
    case 12: return "noxious gases";
    case 23:
    case 24: return "darkness";
    case 27: return "a cacophony of sound";
    case 59: return "spores";
    default: return "powerful forces";
    }
}

void write_abilities(const recall_context& c) {
    const char* subject = c.p.subject;
    // The same pattern serves each list in this function: collect the known entries, then write
    // the sentence only if there are any, so that no empty "can" or "resists" appears.
    recall_list can;
    if (c.behaviour(behaviour_bit("OPEN_DOOR"))) can.add("open doors");
    if (c.behaviour(behaviour_bit("BASH_DOOR"))) can.add("bash down doors");
    if (c.behaviour(behaviour_bit("PASS_WALL"))) can.add("pass through walls");
    if (c.behaviour(behaviour_bit("KILL_WALL"))) can.add("bore through walls");
    if (c.behaviour(behaviour_bit("KILL_BODY"))) can.add("destroy weaker monsters");
    if (c.behaviour(behaviour_bit("TAKE_ITEM"))) can.add("pick up objects");
    if (c.behaviour(behaviour_bit("KILL_ITEM"))) can.add("destroy objects");
    if (can.count) {
        recall_printf("%^s", subject);
        recall_text(" can ");
        can.write(false);
        recall_text(".  ");
    }

    if (c.behaviour(behaviour_bit("INVISIBLE"))) recall_printf("%^s is invisible.  ", subject);
    if (c.behaviour(behaviour_bit("COLD_BLOOD"))) recall_printf("%^s is cold blooded.  ", subject);
    if (c.behaviour(behaviour_bit("EMPTY_MIND"))) recall_printf("%^s is not detected by telepathy.  ", subject);
    if (c.behaviour(behaviour_bit("WEIRD_MIND"))) recall_printf("%^s is rarely detected by telepathy.  ", subject);
    if (c.behaviour(behaviour_bit("MULTIPLY"))) recall_printf("%^s breeds explosively.  ", subject);
    if (c.behaviour(behaviour_bit("REGENERATE"))) recall_printf("%^s regenerates quickly.  ", subject);

    if (c.behaviour(behaviour_bit("CLOUD_SURROUND"))) {
        int kind = 0;
        aura_of_race(c.race, &kind, nullptr, nullptr);
        // A race with the flag but no aura kind gets no sentence.
        if (kind) recall_printf("%^s is surrounded by %s.  ", subject, aura_words(kind));
    }

    recall_list hurt;
    if (c.kind(kind_bit("HURT_ROCK"))) hurt.add("rock remover");
    if (c.kind(kind_bit("HURT_LITE"))) hurt.add("bright light");
    if (c.kind(kind_bit("HURT_FIRE"))) hurt.add("fire");
    if (c.kind(kind_bit("HURT_COLD"))) hurt.add("cold");
    if (hurt.count) {
        recall_printf("%^s", subject);
        recall_text(" is badly hurt by ");
        hurt.write(false);
        recall_text(".  ");
    }

    recall_list resists;
    if (c.kind(kind_bit("IM_ACID"))) resists.add("acid");
    if (c.kind(kind_bit("IM_ELEC"))) resists.add("lightning");
    if (c.kind(kind_bit("IM_FIRE"))) resists.add("fire");
    if (c.kind(kind_bit("IM_COLD"))) resists.add("cold");
    if (c.kind(kind_bit("IM_POIS"))) resists.add("poison");
    if (c.kind(kind_bit("RES_BLUNT"))) resists.add("blunt weapons");
    if (c.kind(kind_bit("RES_EDGED"))) resists.add("edged weapons");
    // Moving through walls is read as a resistance too, so this flag feeds both the ability list
    // and this one.
    if (c.behaviour(behaviour_bit("PASS_WALL"))) resists.add("barehanded attacks");
    // Remembered for the second list, where an orc's extra resistances depend on it.
    const bool first_written = resists.count > 0;
    if (first_written) {
        recall_printf("%^s", subject);
        recall_text(" resists ");
        resists.write(false);
        recall_text(".  ");
    }

    const std::string_view name = c.name();
    // A known orc is credited with darkness and nether once at least one resistance of the first
    // list is known. With none known, the second list says nothing of them on this account.
    const bool orc_resists = first_written && c.kind(kind_bit("ORC"));
    recall_list more;
    // Breathing an element implies resisting it. The display character here and the name prefixes
    // below come from the real race record, so these entries appear even before anything was
    // learnt.
    if (c.innate(innate_bit("BRTH_LITE")) || c.r.default_char == 'A') more.add("light");
    if (c.innate(innate_bit("BRTH_DARK")) || c.behaviour(behaviour_bit("MORGUL_MAGIC")) || orc_resists)
        more.add("darkness");
    if (c.innate(innate_bit("BRTH_CONFU"))) more.add("confusion");
    if (c.innate(innate_bit("BRTH_SOUND"))) more.add("sound");
    if (c.innate(innate_bit("BRTH_SHARD"))) more.add("shards");
    if (c.innate(innate_bit("BRTH_INER"))) more.add("inertia");
    if (c.innate(innate_bit("BRTH_GRAV"))) more.add("gravity");
    if (c.innate(innate_bit("BRTH_FORCE"))) more.add("force");
    if (c.innate(innate_bit("BRTH_WIND")) || name.starts_with("Air")) more.add("winds");
    if (c.kind(kind_bit("RES_WATER")) || name.starts_with("Water")) more.add("water");
    // This test reads more.count at this point, so its place in the sequence matters. Known
    // immunity to fire or lightning adds plasma only if an earlier entry is already listed; moving
    // it up or down would change which races get it.
    if (c.innate(innate_bit("BRTH_PLAS")) || c.kind(kind_bit("RES_PLAS")) ||
        (more.count && (c.kind(kind_bit("IM_ELEC")) || c.kind(kind_bit("IM_FIRE")))))
        more.add("plasma");
    if (orc_resists || c.kind(kind_bit("RES_NETHR")) || c.innate(innate_bit("BRTH_NETHR"))) more.add("nether");
    if (c.kind(kind_bit("RES_NEXUS")) || c.innate(innate_bit("BRTH_NEXUS"))) more.add("nexus");
    if (c.innate(innate_bit("BRTH_CHAOS")) || c.kind(kind_bit("RES_CHAOS"))) more.add("chaos");
    if (c.kind(kind_bit("RES_DISEN")) || c.innate(innate_bit("BRTH_DISEN"))) more.add("disenchantment");
    if (c.kind(kind_bit("RES_TPORT"))) more.add("teleportation");
    if (more.count) {
        recall_printf("%^s", subject);
        recall_text(" resists ");
        more.write(false);
        recall_text(".  ");
    }

    recall_list cannot;
    // Some breaths imply the protection: sound and force guard against stunning, confusion and
    // chaos against confusion. No separate flag has to be known for them.
    if (c.kind(kind_bit("NO_STUN")) || c.innate(innate_bit("BRTH_SOUND")) || c.innate(innate_bit("BRTH_FORCE")))
        cannot.add("stunned");
    if (c.kind(kind_bit("NO_FEAR"))) cannot.add("frightened");
    if (c.kind(kind_bit("NO_CONF")) || c.innate(innate_bit("BRTH_CONFU")) || c.innate(innate_bit("BRTH_CHAOS")))
        cannot.add("confused");
    if (c.kind(kind_bit("NO_SLEEP"))) cannot.add("slept");
    if (c.kind(kind_bit("IM_BLUNT"))) cannot.add("much harmed by blunt weapons");
    if (c.kind(kind_bit("IM_EDGED"))) cannot.add("much harmed by edged weapons");
    const bool evasive = c.behaviour(behaviour_bit("EVASIVE"));
    if (cannot.count) {
        recall_printf("%^s", subject);
        recall_text(" cannot be ");
        cannot.write(true);
        // Evasion is hung onto this sentence when there is one and otherwise gets its own, so it
        // is mentioned once either way.
        if (evasive) recall_printf(", and %s often dodges attacks", subject);
        recall_text(".  ");
    } else if (evasive) {
        recall_printf("%^s often dodges attacks.  ", subject);
    }

    // A negative sleepiness from a damaged record counts as none.
    const int sleepiness = std::max<int>(c.r.sleep, 0);
    const int wake = c.lore.wake_seen;
    // The square makes heavy sleepers harder to judge: for a sleepiness of 60, 8 sightings (64)
    // are enough and 7 (49) are not. For a race that does not sleep, one sighting or ten kills
    // will do.
    if (wake * wake > sleepiness || c.lore.stir_seen == 255 || (sleepiness == 0 && c.lore.total_kills > 9)) {
        // The thresholds fall from high to low and the first one exceeded wins, so a new step must
        // keep that order. A sleepiness of 50 passes 45 and reads "takes quite a while to see".
        const char* act = sleepiness > 200   ? "is nearly oblivious of"
                          : sleepiness > 140 ? "prefers to ignore"
                          : sleepiness > 115 ? "pays very little attention to"
                          : sleepiness > 95  ? "pays little attention to"
                          : sleepiness > 70  ? "tends to overlook"
                          : sleepiness > 45  ? "takes quite a while to see"
                          : sleepiness > 30  ? "takes a while to see"
                          : sleepiness > 20  ? "will soon notice"
                          : sleepiness > 14  ? "is fairly observant of"
                          : sleepiness > 8   ? "is observant of"
                          : sleepiness > 4   ? "is very observant of"
                          : sleepiness > 0   ? "is vigilant for"
                                             : "is ever vigilant for";
        const bool metric = option_on(option_id::use_metric);
        recall_printf("%^s %s intruders, which %s may notice from %d %s.  ", subject, act, subject,
                      c.r.notice_range * (metric ? 3 : 10), metric ? "meters" : "feet");
    }

    // One sentence at most is written. Escorts take precedence over groups, and large groups over
    // small ones.
    if (c.gen(gen_bit("ESCORT")) || c.gen(gen_bit("ESCORTS"))) {
        recall_printf("%^s usually appears with %sescorts.  ", subject, c.gen(gen_bit("ESCORTS")) ? "lots of " : "");
    } else if (c.gen(gen_bit("FRIENDS"))) {
        recall_printf("%^s usually appears in %sgroups.  ", subject, "large ");
    } else if (c.gen(gen_bit("FRIEND"))) {
        recall_printf("%^s usually appears in %sgroups.  ", subject, "small ");
    }
}

void write_drops(const recall_context& c) {
    const int objects = c.lore.items_seen, coins = c.lore.gold_seen;
    if (!objects && !coins) return;
    // One number covers objects and treasure together, the larger of the two. With 3 objects and 1
    // treasure seen the text says "up to 3".
    const int n = std::max(objects, coins);
    recall_printf("%^s may carry", c.p.subject);
    if (n == 1) recall_text(" a");
    else if (n == 2) recall_text(" one or two");
    else recall_printf(" up to %d", n);
    const char* quality = c.gen(gen_bit("DROP_GREAT")) ? " exceptional" : c.gen(gen_bit("DROP_GOOD")) ? " good" : nullptr;
    // The words start with a space, so index 1 is the first letter, and 'e' tells "exceptional"
    // from "good".
    const bool exceptional = quality && quality[1] == 'e';
    if (objects) {
        const bool chest = c.gen(gen_bit("DROP_CHEST"));
        // Completes the " a" written above to " an" when a vowel follows: "an object" and "an
        // exceptional chest", but "a chest" and "a good object".
        if (n == 1 && (exceptional || (!quality && !chest))) recall_text("n");
        if (quality) recall_text(quality);
        recall_text(chest ? " chest" : " object");
        if (n != 1) recall_text("s");
    }
    if (coins) {
        // After objects the quality has been said already, so treasure is simply joined on, as in
        // "an object or treasure". Treasure alone carries the quality and its article itself.
        if (objects) {
            recall_text(" or");
        } else if (quality) {
            if (exceptional && n == 1) recall_text("n");
            recall_text(quality);
        }
        recall_text(" treasure");
        if (n != 1) recall_text("s");
    }
    recall_text(".  ");
}

// The position in the table is the method number, so entries cannot be moved or dropped. Empty
// slots and numbers outside the table both give "do something weird".
const char* blow_method_words(int method) {
    static constexpr std::array<const char*, 24> words = {
        nullptr,  "hit",   "touch",  "punch",  "kick",   "claw",       "bite",           "sting",
        "peck",   nullptr, "butt",   "crush",  "engulf", "crawl on you", "drool on you", "spit",
        "slime",  "gaze",  "wail",   "release spores", nullptr, "beg", "insult",       "sneer",
    };
    const char* w = method >= 0 && method < static_cast<int>(words.size()) ? words[static_cast<size_t>(method)] : nullptr;
    return w ? w : "do something weird";
}

// Indexed by effect number like the methods, but null is handed back for effect 0 or a number out
// of range. The caller then ends the blow at its verb, with no purpose or damage.
const char* blow_effect_words(int effect) {
    static constexpr std::array<const char*, 36> words = {
        nullptr,
        "attack",
        "wound",
        "stun",
        "shatter",
        "disenchant",
        "drain charges",
        "drain mana",
        "steal gold",
        "steal items",
        "eat your food",
        "absorb light",
        "cause hunger",
        "poison",
        "shoot acid",
        "electrocute",
        "burn",
        "freeze",
        "blind",
        "confuse",
        "terrify",
        "paralyze",
        "induce hallucinations",
        "cause disease",
        "reduce strength",
        "reduce intelligence",
        "reduce wisdom",
        "reduce dexterity",
        "reduce constitution",
        "reduce charisma",
        "reduce luck",
        "reduce all stats",
        "lower experience (by 10d6+)",
        "lower experience (by 20d6+)",
        "lower experience (by 40d6+)",
        "lower experience (by 80d6+)",
    };
    return effect >= 0 && effect < static_cast<int>(words.size()) ? words[static_cast<size_t>(effect)] : nullptr;
}
// The effect words must match the effect names one for one. The method names may grow beyond the
// table here, since the lookup has a fallback for them.
static_assert(blow_method_names.size() >= 24 && blow_effect_names.size() == 36);

// Dice show once the blow was seen often enough for the race's depth and the
// player's lore.
bool blow_dice_known(const recall_context& c, const monster_blow& b, int seen) {
    const int level = c.r.level;
    // All divisions here are whole-number ones. A 2d6 blow gives 12 / 4 + 20 = 23, so heavier
    // blows need more sightings.
    const int a = b.dice * b.sides / 4 + 20;
    const int lore = std::min(skill_blend(SKILL_NATURE_LORE, 0, 300) / (level + 20) + 10, 30);
    const int factor = c.gen(UNIQUE) ? 5 : 10;
    // With 23 from a 2d6 blow, level 30 and a lore of 13, the right side is 40 * (230 / 13) = 680.
    // Then 50 * 14 = 700 passes and 50 * 13 = 650 does not. For a unique it is 40 * (115 / 13) =
    // 320, so 7 sightings suffice.
    return (level + 20) * seen > 40 * (a * factor / lore);
}

void write_blows(const recall_context& c) {
    // The slots to be told are gathered first because the separator depends on which blow is the
    // last; empty or unseen slots in between must not count.
    std::array<int, MONSTER_BLOW_SLOTS> shown{};
    int count = 0;
    for (int i = 0; i < MONSTER_BLOW_SLOTS; i++)
        if (c.r.blows[static_cast<size_t>(i)].method && c.lore.blows_seen[static_cast<size_t>(i)]) shown[static_cast<size_t>(count++)] = i;
    if (!count) {
        // A known NEVER_BLOW is a fact about the race, while its absence here just means that no
        // blow has been seen yet.
        if (c.gen(gen_bit("NEVER_BLOW"))) recall_printf("%^s has no physical attacks.  ", c.p.subject);
        else recall_printf("Nothing is known about %s attack.  ", c.p.possessive);
        return;
    }
    for (int k = 0; k < count; k++) {
        const int i = shown[static_cast<size_t>(k)];
        const monster_blow& b = c.r.blows[static_cast<size_t>(i)];
        if (k == 0) recall_printf("%^s can ", c.p.subject);
        else recall_text(k == count - 1 ? ", and " : ", ");
        recall_text(blow_method_words(b.method));
        if (const char* effect = blow_effect_words(b.effect)) {
            recall_text(" to ");
            recall_text(effect);
            // Damage is told only for blows with an effect text and nonzero dice. The numbers are
            // added when blow_dice_known agrees; until then the sentence stops at "with damage".
            if (b.dice && b.sides) {
                recall_text(" with damage");
                if (blow_dice_known(c, b, c.lore.blows_seen[static_cast<size_t>(i)]))
                    recall_printf(" %dd%d", b.dice, b.sides);
            }
        }
    }
    if (c.behaviour(behaviour_bit("NOMISS"))) recall_printf(", and %s never misses.  ", c.p.subject);
    else recall_text(".  ");
}

bool race_index_ok(int race) {
    return monster_kind_list && monster_memory_list && race > 0 && race < size_limits.monster_races;
}

// The recall laid out from row 1 of the current window in the 80-column band
// centred in it, with the header on row 0.
void write_recall_in_band(int race) {
    int width = 80, height = 24;
    terminal_get_size(&width, &height);
    // In a window 100 columns wide the band starts at column 10 and wraps at 90. Windows of 80 or
    // fewer start at column 0.
    const int left = width > 80 ? (width - 80) / 2 : 0;
    erase_cells(1, left, 80);
    set_cursor_position(1, left);
    // The margins and the output hook are global and used by other text too, so they are saved
    // here and put back right after the recall. Leaving them changed would send later text into
    // this band.
    const text_margins_record margins = text_margins;
    const text_output_fn sink = text_output_hook;
    text_margins.indent = left;
    text_margins.wrap_column = left + 80;
    text_output_hook = wrap_text_on_screen;
    write_monster_recall(race);
    text_output_hook = sink;
    text_margins.indent = margins.indent;
    text_margins.wrap_column = margins.wrap_column;
    write_recall_header(race, 0);
}

}  // namespace

// Female is tested first and wins if both flags are set. The last value is the gender number, 0
// for neuter, 1 for male and 2 for female.
recall_pronouns pronouns_for(uint32_t known_gen_flags) {
    if (known_gen_flags & FEMALE) return {"she", "her", "her", 2};
    if (known_gen_flags & MALE) return {"he", "him", "his", 1};
    return {"it", "it", "its", 0};
}

// Rarities 0 to 4 are matched exactly before the ranges, so 5 and 6 share one wording, 7 to 9 the
// next, and 10 upwards the last. The tests must stay in rising order.
const char* describe_rarity(int rarity, bool unique) {
    if (rarity == 0) return unique ? "seldom encountered" : "not very common";
    if (rarity == 1) return unique ? "very often encountered" : "very common";
    if (rarity == 2) return unique ? "often encountered" : "common";
    if (rarity == 3) return unique ? "fairly often encountered" : "not very common";
    if (rarity == 4) return unique ? "infrequently encountered" : "not very common";
    if (rarity <= 6) return unique ? "seldom encountered" : "fairly rare";
    if (rarity <= 9) return unique ? "very seldom encountered" : "rare";
    return unique ? "almost never encountered" : "extremely rare";
}

// Overwrites counters and flags with full knowledge but leaves the deaths and the player's own
// kills as they were, so the battle history stays true. Bad arguments leave the record untouched.
void fill_full_monster_memory(int race, monster_memory* lore) {
    if (!lore || !monster_kind_list || race <= 0 || race >= size_limits.monster_races) return;
    const monster_kind& r = monster_kind_list[race];
    lore->total_kills = 32767;
    lore->wake_seen = 255;
    lore->stir_seen = 255;
    for (int i = 0; i < MONSTER_BLOW_SLOTS; i++) {
        const monster_blow& b = r.blows[static_cast<size_t>(i)];
        // Empty slots keep their count, so they are not marked as seen.
        if (b.method || b.effect) lore->blows_seen[static_cast<size_t>(i)] = 255;
    }
    lore->spells_seen = 255;
    lore->known_gen_flags = r.gen_flags;
    lore->known_behaviour_flags = r.behaviour_flags;
    lore->known_kind_flags = r.kind_flags;
    lore->known_innate_spells = r.innate_spells;
    lore->known_attack_spells = r.attack_spells;
    lore->known_other_spells = r.other_spells;
    auto flag = [&](uint32_t bit) { return (r.gen_flags & bit) ? 1 : 0; };
    // The largest possible drop: each die pair counts at its maximum and each chance flag as one.
    // DROP_2D2 with DROP_90 gives 4 + 1 = 5. All flags together make 22, which fits the byte
    // fields below.
    const int drops = 2 * flag(gen_bit("DROP_1D2")) + 4 * flag(gen_bit("DROP_2D2")) + 6 * flag(gen_bit("DROP_3D2")) +
                      8 * flag(gen_bit("DROP_4D2")) + flag(gen_bit("DROP_90")) + flag(gen_bit("DROP_60"));
    // A race that drops only gold has no items to show, and one that drops only items no gold;
    // otherwise both get the full number.
    lore->items_seen = static_cast<uint8_t>(flag(gen_bit("ONLY_GOLD")) ? 0 : drops);
    lore->gold_seen = static_cast<uint8_t>(flag(gen_bit("ONLY_ITEM")) ? 0 : drops);
}

void write_monster_recall(int race) {
    if (!race_index_ok(race)) return;
    // Has to exist before the first paragraph is written, since its destructor can only bring back
    // the state found here.
    const kept_random_state kept;
    const monster_kind& r = monster_kind_list[race];
    // A copy, so that the additions below shape this text and do not become part of the player's
    // real memory.
    monster_memory lore = monster_memory_list[race];
    lore.known_gen_flags |= r.gen_flags & ALWAYS_KNOWN;
    // One kill by anyone teaches the low eight kind flags and whether depth and life are fixed.
    if (lore.total_kills) {
        lore.known_kind_flags |= r.kind_flags & 0xFFu;
        lore.known_gen_flags |= r.gen_flags & (FORCE_DEPTH | FIXED_HPS);
    }
    if (option_on(option_id::cheat_know) || (r.behaviour_flags & PLAYER_GHOST)) fill_full_monster_memory(race, &lore);

    // Built after the additions above, because the pronouns and the first paragraphs depend on the
    // completed flags.
    const recall_context c{race, r, lore, pronouns_for(lore.known_gen_flags)};
    write_description(c);
    write_kills(c);
    write_depth_and_movement(c);
    write_kill_worth(c);
    write_recall_spells(race, lore);
    write_armour_and_life(c);
    write_abilities(c);
    write_drops(c);
    write_blows(c);
    recall_text("\n");
}

// Draws over the current screen, erasing no more than the band needs. The race is checked first,
// so a bad index leaves both the screen and the message line alone.
void show_monster_recall(int race) {
    if (!race_index_ok(race)) return;
    settle_message_line();
    write_recall_in_band(race);
}

// Meant for a window given over to the recall: everything in it is cleared first, and no message
// line is settled.
void show_recall_in_window(int race) {
    if (!race_index_ok(race)) return;
    terminal_clear();
    write_recall_in_band(race);
}
