/*
 * Settles the price of a sale between the player and a store owner in rounds of offers.
 * store_haggle works out an opening price and a limit for the whole stack, then moves the owner's
 * price towards the limit as the typed answers, read by parse_haggle_answer, come closer. Answers
 * that fall back or move too little count as insults, and too many of them end the talk and shut
 * the store. The spoken lines come from the tables at the top. current_store and current_owner
 * must be set beforehand, and the insult count stays on the store record between haggles.
 */
#include "objects/haggling.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "ui/input.h"
#include "ui/messages.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/options.h"
#include "state/play_state.h"
#include "objects/object_prices.h"
#include "state/object_record.h"
#include "objects/store_visit.h"
#include "objects/stores.h"

// Set once the owner has answered an offer in the current haggle. Until then answers with a sign
// are refused, as there is no earlier offer to add to.
uint8_t haggle_has_offered = 0;
// The step of the last signed answer, negative for a minus and 0 after a plain number. An empty
// answer repeats it.
int32_t haggle_last_increment = 0;

namespace {

constexpr std::array<const char*, 6> rebukes_agreed = {
    "Hey, I thought we had a deal!",
    "We've agreed upon a price.  Do you want to close the deal or not?",
    "If you don't like the price, maybe you should show me something else.",
    "Dunno about you, but I like this price, and I'm not changing it!",
    "What do you think this is, an Orcish bazaar?",
    "Accept this price, or show me something else.",
};

// For an offer that is better for the owner than the price he has just named.
constexpr std::array<const char*, 4> rebukes_past_owner = {
    "I must have heard you wrong.",
    "I'm sorry, I missed that.",
    "I'm sorry, what was that?",
    "Sorry, what was that again?",
};

// check_haggle_insults turns the patience left into an index, so these must stay ordered from mild
// to angry. Its upper bound of 17 is written there as a number and has to follow the size of this
// table.
constexpr std::array<const char*, 18> insult_warnings = {
    "Let me humbly propose a different price.",
    "Please try again.",
    "I can't hear you...",
    "I really cannot accept that price.  Really.",
    "Can we please be reasonable?",
    "You need to work with me here...",
    "*Grumblegrumblegrumble*",
    "Do you wish to do business or not?",
    "That's a joke, right?",
    "You've got to be kidding!",
    "I warn you, that price was insulting.",
    "You will have to do better than that!",
    "Improve your price, choose something else, or leave.",
    "You try my patience sorely.",
    "Come back to me with a reasonable price!",
    "That's an insult!",
    "My patience is almost exhausted!",
    "Much more of this nonsense, and we're done!",
};

// Being thrown out takes two lines, one drawn from here and one from the next table.
constexpr std::array<const char*, 6> throw_out_first = {
    "Enough!  You have abused me once too often!",
    "You insult me, you ignore my warnings, I've had enough!",
    "Arghhh!  I have had enough abuse for one day!",
    "That does it!  You shall waste my time no more!",
    "This is getting nowhere!",
    "BAH!  No more shall you insult me!",
};

constexpr std::array<const char*, 6> throw_out_second = {
    "Leave, and don't hurry back!",
    "Out of my place!",
    "Get out of my sight!",
    "Begone, you scoundrel!",
    "Disappear, and take your junk with you!",
    "out... Out... OUT!!!",
};

// The owner buys (the player sells); "%s" is the amount.
constexpr std::array<const char*, 31> counter_offers_buying = {
    "How about %s?",
    "Marry, %s gold is an honest price.",
    "%s gold is more than fair.",
    "Try %s gold pieces.",
    "Perhaps %s gold pieces?",
    "Friend, it's just not worth that much.  Accept %s gold.",
    "Be reasonable.  How about %s.",
    "I can afford no more than %s gold.",
    "Yes it's nice, but you're asking too much.  %s gold?",
    "Hmm.  For the sake of your future business, %s in gold.",
    "I offer you %s gold, and that only because we've done business before.",
    "%s gold pieces and not a copper more.",
    "Come now.  Even %s gold would be generous.",
    "What you have, I don't want for more than %s gold.",
    "That looks war surplus!  Say %s gold.",
    "It's pretty, but nobody wants it.  %s gold.",
    "Hah!  %s gold is already too high!",
    "NEVER!  %s is more like it.",
    "I'll buy it as scrap for %s.",
    "Only in your dreams.  %s.",
    "Shall I parade my sick, starving children before you?  %s gold.",
    "Let us end this farce, and say %s gold.",
    "*CHOKE* For that!?  Let's say %s.",
    "For what you ask I could own ten of those.  %s gold.",
    "%s gold pieces and be thankful for it!",
    "For that piece of junk?  No more than %s.",
    "What kobold-warren did you find this in?  %s gold pieces.",
    "Where you get your prices from, I will never know.  %s gold.",
    "I want some of whatever you're smoking.  %s gold.",
    "I wouldn't pay that for your tongue on a platter.  Try %s.",
    "I look at that dreck, and I sniff and sneer.  %s gold.",
};

// Said when the owner's price has reached his limit, and so drawn at random instead of by
// patience.
constexpr std::array<const char*, 5> final_offers_buying = {
    "%s is my final offer; take it or leave it.",
    "I'll give you no more than %s.",
    "I'll pay no more than %s; take it or leave it.",
    "You'll get no more than %s from me.",
    "%s and that's final.",
};

// The owner sells (the player buys); "%s" is the amount.
constexpr std::array<const char*, 31> counter_offers_selling = {
    "Hmm.  I'm prepared to accept %s gold.",
    "%s gold, and I am almost giving it away.",
    "You just can't get this quality for that money.  %s gold.",
    "%s gold, and that only because you are my friend.",
    "I can take no less than %s gold pieces.",
    "%s gold, and it's worth twice that.",
    "I paid more than that for it myself, try %s.",
    "Far, far too little.  How about %s?",
    "Sell this for such a pittance?  Give me %s gold.",
    "I will accept no less than %s gold pieces.",
    "Why, I'll take no less than %s gold pieces.",
    "Work with me a little.  How about %s gold pieces?",
    "As scrap this would bring that.  Try %s in gold.",
    "That's a pittance.  Try %s.",
    "Huh!  %s gold pieces.",
    "You know full well it's worth at least %s gold pieces.",
    "%s gold; tomorrow it will be higher.",
    "The good jest.  A more serious price would be %s gold.",
    "I paid more than that!  Why, %s is too little already!",
    "My poor, sick, starving children need %s at least!",
    "I'm selling below cost here!  How about %s gold pieces?",
    "I have five customers eyeing this.  %s gold, and you pay the tax.",
    "Shop around.  Come back to me when you're ready to pay %s.",
    "Why do you even waste my time?  %s gold, and I am generous.",
    "Do you realize how hard it is to find this?  %s gold.",
    "Your mother was an Ogre!  %s or I'll tell.",
    "%s gold, and be grateful it's even available!",
    "May the fleas of a thousand orcs molest you!  I want %s.",
    "I'm losing money just talking to you!  %s gold.",
    "May your favourite bits and pieces go mouldy!  I want %s in gold!",
    "May Morgoth find you tasty!  I want %s, and no clipped coins!",
};

constexpr std::array<const char*, 5> final_prices_selling = {
    "I'll let this go for %s; take it or leave it.",
    "%s is as low as I go.",
    "%s and that's final.",
    "Final price:  %s - I just can't go lower.",
    "Final price:  %s, and you can't do better anywhere.",
};

constexpr std::array<const char*, 6> deal_comments = {
    "Works for me!", "Deal!", "Accepted!", "Agreed!", "Done!", "Taken!",
};

constexpr std::array<const char*, 10> bargain_comments = {
    "You drive a hard bargain, but taken.",
    "You'll force me bankrupt, but it's a deal.",
    "Sigh.  I'll take it.",
    "My poor sick children may starve, but done!",
    "I'm never going to make a profit off of you, I can see that.",
    "Agreed, but I would *never* have accepted this price from anyone else.",
    "I'm cutting me own throat, but OK.",
    "You're a prince of hagglers, and I accept your price.",
    "I'll end my days a beggar if I keep dealing with you.  Done.",
    "My spouse will skin me, but accepted.",
};

constexpr std::array<const char*, 9> reactions_great_gain = {
    "Yippee!",
    "I'm rich, rich, rich!",
    "%s jumps for joy.",
    "%s does a victory dance.",
    "Oh, the gold I will be able to sell this for!",
    "Wow.  I'm going to name my new villa in your honor.",
    "I've got it MADE!",
    "Let me do ALL your identifying for you, friend!",
    "Yes!  Yes!  Yes!",
};

constexpr std::array<const char*, 6> reactions_gain = {
    "How truly acceptable.", "You've made my day!",   "%s giggles.",
    "%s sniggers.",          "%s smiles gleefully.", "%s laughs loudly.",
};

constexpr std::array<const char*, 10> reactions_loss = {
    "%s:  Phooie!",
    "%s:  You fiend!",
    "%s:  Oh, the pain!",
    "%s:  Outsmarted, and in my own store too!",
    "%s:  Send me back to bargaining school!",
    "%s:  Ratsafrazer!",
    "%s:  Can we undo that last deal, friend?",
    "%s:  Robbed again.  When will I learn?",
    "%s glares at what he just bought.",
    "%s:  Oh poot.",
};

constexpr std::array<const char*, 11> reactions_worthless = {
    "%s beats his head against the counter.  AARRGH!",
    "%s wails in anguish!",
    "%s:  Curse it and crush it!",
    "%s:  How did I let myself get robbed like this?",
    "%s:  Identify your crap before you sell it, bastard!",
    "%s breaks down, weeping piteously about imminent bankruptcy.",
    "%s:  Sell the dreck you find on the floor to someone else!",
    "%s:  NO!  This can't be happening to me!",
    "%s:  Aii!  I'm ruined, ruined!",
    "%s screams and throws his purchase across the store.",
    "%s howls in agony!",
};

// Takes the range of the roll from the array itself, so a table used only through pick can grow or
// be reordered freely.
template <size_t N>
const char* pick(const std::array<const char*, N>& list) {
    return list[static_cast<size_t>(random_below(static_cast<int32_t>(N)))];
}

// A table line, with the argument only when the line takes one.
void say_line(const char* line, const char* argument) {
    // The tables mix lines with and without a "%s". Each line is used as a format, so it may hold
    // at most one "%s" and no other percent sign.
    if (std::strstr(line, "%s")) store_say(line, argument);
    else store_say(line);
}

void say_with_owner_name(const char* line) {
    char name[STORE_OWNER_NAME_SIZE];
    owner_first_name(name, sizeof name, *current_owner);
    say_line(line, name);
}

// Stops at 32767 instead of wrapping to a negative count.
int16_t raise16(int16_t v) { return v < INT16_MAX ? static_cast<int16_t>(v + 1) : v; }

}  // namespace

// Pending messages are settled first, because the text takes over row 0. It stays there until a
// key is pressed.
void store_say_va(const char* fmt, format_arg_list args) {
    char text[1024];
    format_into(text, sizeof text, fmt, args);
    settle_message_line();
    clear_row(0);
    put_text(text, 0, 0);
    read_key(0);
    clear_row(0);
}

void say_haggle_comment(int list) {
    say_line(list == 0 ? pick(deal_comments) : pick(bargain_comments), "");
}

void say_haggle_rebuke(int list) {
    say_line(list == 0 ? pick(rebukes_agreed) : pick(rebukes_past_owner), "");
}

// Gives an index into the two tables of 31 counter offers, which run from polite to rude, so their
// order and size must be kept. A less patient owner starts further down.
int haggle_patience() {
    const int p = current_owner->patience;
    // A patience of 15 gives 1240, which adds 10 to the index; 5 or less adds 20, and 25 or more
    // adds nothing. With each of the four divisions coming out at 5, a patience of 15 lands
    // between 10 and 20.
    const int base = p > 25 ? 0 : p >= 5 ? (25 - p) * 124 : 2480;
    const int d1 = divide_random_round(31, 6);
    const int d2 = divide_random_round(31, 6);
    const int d3 = divide_random_round(31, 6);
    const int d4 = divide_random_round(31, 6);
    const int index = d1 + base / 120 + random_below(d2 + d3 + 1) - d4;
    return std::clamp(index, 0, 30);
}

// Kinds run from 1, a worthless purchase, to 4, a great gain for the owner; other values say
// nothing.
void say_sale_reaction(int kind) {
    switch (kind) {
        case 1: say_with_owner_name(pick(reactions_worthless)); break;
        case 2: say_with_owner_name(pick(reactions_loss)); break;
        case 3: say_with_owner_name(pick(reactions_gain)); break;
        case 4: say_with_owner_name(pick(reactions_great_gain)); break;
        default: break;
    }
}

// Returns true when the player is thrown out, and the caller must then end its talk.
bool add_store_insult() {
    store_record& s = *current_store;
    s.insults = raise16(s.insults);
    // The count may equal the patience: at a patience of 5 the fifth insult is still borne and the
    // sixth is too much.
    if (s.insults <= current_owner->patience) return false;
    say_line(pick(throw_out_first), "");
    say_line(pick(throw_out_second), "");
    s.insults = 0;
    // Shuts the store for 20000 to 40000 turns. The sum is formed in 64 bits so that a late turn
    // count does not overflow.
    s.closed_until = saturate_gold(static_cast<int64_t>(turn) + 20000 + random_below(20001));
    return true;
}

void forgive_store_insult() {
    if (current_store->insults > 0) current_store->insults--;
}

bool check_haggle_insults() {
    if (add_store_insult()) return true;
    // Not negative here, since add_store_insult returned false only because the count was within
    // the patience.
    const int r = std::min(current_owner->patience - current_store->insults, 30);
    // The centre of the roll moves from 2 with 30 or more insults to spare, through 8 with 15, up
    // to 15 with none left. The clamp keeps the spread inside the table.
    const int index = std::clamp<int>(random_normal((30 - r) * 13 / 30 + 2, 2), 0, 17);
    say_line(insult_warnings[static_cast<size_t>(index)], "");
    return false;
}

// Takes a plain number as the offer, or a signed one as a step from last: with last at 100, "+20"
// gives an offer of 120 and a step of 20, "-5" gives 95 and -5. Offer and step are written only on
// success. A blank answer also returns false, but sets *empty so that the caller can give it a
// meaning.
bool parse_haggle_answer(const char* answer, bool has_offered, int64_t last, int64_t* offer, int32_t* step,
                         bool* empty) {
    while (*answer == ' ') answer++;
    *empty = *answer == 0;
    if (*empty) return false;
    int sign = 0;
    if (*answer == '+' || *answer == '-') {
        if (!has_offered) return false;
        sign = *answer == '+' ? 1 : -1;
        answer++;
    }
    int64_t n = 0;
    int digits = 0;
    for (; *answer >= '0' && *answer <= '9'; answer++) {
        n = n * 10 + (*answer - '0');
        // Leading zeros count too. The cap keeps the number far from overflowing.
        if (++digits > 9) return false;
    }
    while (*answer == ' ') answer++;
    // Anything left after the number, a sign without digits, or a zero makes the answer invalid.
    if (*answer != 0 || digits == 0 || n < 1 || n > HAGGLE_ANSWER_LIMIT) return false;
    if (sign == 0) {
        *offer = n;
        *step = 0;
        return true;
    }
    const int64_t moved = last + sign * n;
    // Checked again because a valid step can still carry the offer below 1 or over the limit.
    if (moved < 1 || moved > HAGGLE_ANSWER_LIMIT) return false;
    *offer = moved;
    *step = static_cast<int32_t>(sign * n);
    return true;
}

// Returns 0 when the player cancels or is thrown out, 1 after a haggled price and 2 after a fixed
// one. bargain may be null; it is set to 1 only when the price ended at the owner's limit.
int store_haggle(const object_entry& o, int32_t* price, bool store_buys, uint8_t* bargain) {
    const store_owner& owner = *current_owner;
    const bool selling = store_buys;
    // With this sign one comparison serves both directions: a larger sigma * x is the better price
    // for the owner, higher when he sells and lower when he buys.
    const int64_t sigma = selling ? -1 : 1;
    const int markup = (o.knowledge & object_knowledge.price_fixed) ? 0 : store_price_extra(object_shown_price(o));
    // a is the unit price the owner opens with and b the one he will go to at the utmost.
    int64_t a = store_price(o, owner.greed, store_buys, markup);
    int64_t b = store_price(o, owner.min_greed, store_buys, 0);

    bool fixed = true;
    // With a purse of 1000, prices of 900 and 1300 average 1100, so the offer is fixed at 1000.
    // With 500 and 1300 the average is 900, and the talk goes ahead with the limit cut to 1000
    // below.
    if (selling && b >= owner.max_purse && (a + b) / 2 >= owner.max_purse) {
        message_show("I wish I could offer more, but - alas! - my funds are limited.");
        settle_message_line();
        b = owner.max_purse;
    } else if (!selling && (o.knowledge & object_knowledge.price_fixed)) {
        put_text("You instantly agree upon the price.", 1, 25);
    } else if (markup == 0) {
        put_text("You quickly agree upon the price.", 1, 25);
    } else if (option_on(option_id::never_haggle)) {
        b = store_price(o, owner.min_greed, store_buys, markup);
        if (selling) {
            char name[STORE_OWNER_NAME_SIZE];
            owner_first_name(name, sizeof name, owner);
            char text[160];
            format_bounded(text, sizeof text, "You accept %s's offer.", name);
            put_text(text, 1, 25);
        } else {
            put_text("You accept the marked price.", 1, 25);
        }
    } else {
        fixed = false;
    }
    if (selling) b = std::min<int64_t>(b, owner.max_purse);
    // Equal prices make the loop start out agreed, so a fixed price needs only a confirmation and
    // leaves the store's levels untouched at the end.
    if (fixed) a = b;

    const int64_t quantity = std::max<int>(o.quantity, 1);
    int64_t w = a * quantity;
    const int64_t f = b * quantity;
    const int64_t opening = w;
    *price = saturate_gold(opening);
    // *price already holds the opening total here, and still does if the talk is broken off.
    bool agreed = w == f;
    int64_t last = w;
    if (!agreed) {
        // Invents an earlier offer for the player, mirrored across the limit. Buying at an opening
        // of 200 and a limit of 150 gives 300 - 200 - 5 = 95 at difficulty 100, and 70 at 150. A
        // first offer worse than this for the owner is an insult.
        last = 2 * f - w + (selling ? 15 : -5) + (static_cast<int64_t>(bargain_difficulty) - 100) * (f - w) / 100;
    }
    haggle_has_offered = 0;
    haggle_last_increment = 0;

    for (;;) {
        // One round: the title line, then answers until one moves the talk on.
        const bool confirming = !agreed && last == w;
        const char* title = agreed ? (selling ? "Final offer" : "Final price")
                                   : confirming ? (selling ? "Offer" : "Price") : (selling ? "Offer" : "Asking");
        const char* question = agreed || confirming ? "Press RETURN to accept this price, or ESC to cancel."
                                                    : selling ? "What price do you ask?" : "What do you offer?";
        char line[80];
        format_bounded(line, sizeof line, "%s : %ld    ", title, w);
        put_text(line, 1, 0);

        int64_t offer = 0;
        bool restart = false;
        for (;;) {
            char prompt[120];
            if (!agreed && !confirming && haggle_has_offered && haggle_last_increment != 0) {
                format_bounded(prompt, sizeof prompt, haggle_last_increment > 0 ? "%s [+%ld]" : "%s [-%ld]", question,
                               static_cast<int64_t>(haggle_last_increment > 0 ? haggle_last_increment
                                                                              : -static_cast<int64_t>(haggle_last_increment)));
            } else {
                copy_bounded(prompt, question, sizeof prompt);
            }
            char answer[257] = "";
            set_cursor_position(0, 0);
            // Escape gives up the sale without changing the store's levels.
            if (!prompt_for_text(prompt, answer, sizeof answer)) return 0;

            bool empty = false;
            int32_t step = 0;
            bool valid = parse_haggle_answer(answer, haggle_has_offered, last, &offer, &step, &empty);
            if (empty) {
                // A blank answer accepts the price on the table when one stands, and otherwise
                // repeats the last step: after "+20" to 120 it offers 140.
                if (agreed || confirming) {
                    offer = w;
                    valid = true;
                } else if (haggle_has_offered && haggle_last_increment != 0) {
                    offer = last + haggle_last_increment;
                    valid = offer >= 1 && offer <= HAGGLE_ANSWER_LIMIT;
                }
            } else if (valid) {
                haggle_last_increment = step;  // 0 for a plain number
            }
            if (!valid) {
                message_show("Invalid response.");
                settle_message_line();
                continue;
            }
            // The price already matches the last offer, so a number beyond it is refused and the
            // question is asked again.
            if (last == w && sigma * offer > sigma * last) {
                say_haggle_rebuke(0);
                continue;
            }
            // Going back on the last offer is an insult. If the player is not thrown out, the
            // offer is dropped and the old one still counts.
            if (sigma * offer < sigma * last) {
                if (check_haggle_insults()) return 0;
                continue;
            }
            if (sigma * offer > sigma * w) {
                say_haggle_rebuke(1);
                restart = true;
            }
            break;
        }
        if (restart) continue;

        // An agreed price stands whatever acceptable number was typed.
        if (agreed || (offer == w && (w != opening || confirming))) break;

        // The owner's move.
        const int64_t gap = std::llabs(last - w) > 1 ? std::llabs(last - w) : 1;
        // The share of the gap, in percent, that the player closed. With last at 95, w at 200 and
        // an offer of 120 it is 2500 / 105 = 23. At least 1, because it divides below.
        int64_t p = 100 * std::llabs(last - offer) / gap;
        if (p <= 1) p = 1;
        const int64_t step = owner.haggle_step;
        int64_t q = p;
        // Less than half the owner's step is an insult, but if he bears it he still moves.
        if (p < step / 2) {
            if (check_haggle_insults()) return 0;
        } else if (p > 3 * step / 2 && last >= 0) {
            // Large moves are only partly matched: with a step of 10, a p of 23 gives q = (23 +
            // 15) / 2 = 19.
            q = (p + 3 * step / 2) / 2;
        }
        // After the first move the answer varies by up to 2 points either way, so the limit cannot
        // be worked out exactly.
        if (w != opening) q += random_below(5) - 2;
        // In the example 19 * (95 - 120) / 23 = -20, so the owner comes down from 200 to 180 for
        // the player's 25.
        int64_t delta = q * (last - offer) / p;
        // At least one gold towards the player, even when the offer did not change or the random
        // part turned q negative. This keeps the talk moving to an end.
        if (selling) delta = std::max<int64_t>(delta, 1);
        else delta = std::min<int64_t>(delta, -1);
        w += delta;
        // Stops at the offer, so that the owner does not give more than was asked.
        w = selling ? std::min(w, offer) : std::max(w, offer);
        const int64_t midpoint = (f + opening) / 2;
        // Reaching the limit makes the price final. Short of that, an offer on the owner's side of
        // the midpoint is taken as it stands: with 200 and 150 the midpoint is 175, so 180 is
        // accepted.
        if (selling ? w >= f : w <= f) {
            w = f;
            agreed = true;
        } else if (selling ? offer < midpoint : offer > midpoint) {
            w = offer;
        }
        haggle_has_offered = 1;
        format_bounded(line, sizeof line, "                               Your last offer : %ld", offer);
        put_text(line, 1, 0);

        // A matched offer gets a short word of agreement, and the next round asks for
        // confirmation. Otherwise the owner names his new price.
        if (w == offer && !agreed) {
            say_haggle_comment(0);
        } else {
            char amount[32];
            format_bounded(amount, sizeof amount, "%ld", w);
            const char* remark = agreed ? (selling ? pick(final_offers_buying) : pick(final_prices_selling))
                                        : selling ? counter_offers_buying[static_cast<size_t>(haggle_patience())]
                                                  : counter_offers_selling[static_cast<size_t>(haggle_patience())];
            say_line(remark, amount);
        }
        // The new offer becomes the floor for the next answer and the base for signed steps.
        last = offer;
    }

    // Only a real haggle changes the levels, as a fixed price opened at its limit.
    if (f != opening) {
        store_record& s = *current_store;
        if (w == f) {
            s.investment_level = raise16(s.investment_level);
            // The chance of a drop is level / (level + 5): one in six at level 1, one in two at
            // level 5.
            if (s.price_level > 0 && random_below(s.price_level + 5) > 4) s.price_level--;
            if (bargain) *bargain = 1;
        } else {
            s.price_level = raise16(s.price_level);
            if (s.investment_level > 0) s.investment_level--;
        }
        draw_store_stock();
    }
    *price = saturate_gold(w);
    return fixed ? 2 : 1;
}
