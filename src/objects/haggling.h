#pragma once
// Agreeing a price with a store's owner, and the owner's spoken remarks.

#include <cstdint>

#include "core/format.h"

struct object_entry;

// Whether the player has offered in this negotiation, and the last "+n"/"-n"
// step; both live for one negotiation.
extern uint8_t haggle_has_offered;
extern int32_t haggle_last_increment;

// The price of the whole stack of o, in the current store (store_buys when
// the player sells). 0: cancelled or thrown out; 1 agreed by haggling; 2
// agreed at once. *price holds the total; *bargain is set to 1 (never
// cleared) when a haggled deal ended at the owner's limit.
int store_haggle(const object_entry& o, int32_t* price, bool store_buys, uint8_t* bargain);

// A remark on the top row, bounded at 1024 characters, waiting for a key;
// remarks are not logged. Names and amounts go in as "%s" arguments.
void store_say_va(const char* fmt, format_arg_list args);
template <typename... A>
void store_say(const char* fmt, const A&... a) {
    const format_arg list[] = {make_format_arg(a)..., format_arg{}};
    store_say_va(fmt, format_arg_list{list, sizeof...(A)});
}

// list 0: a deal comment; any other: a "bargain" remark.
void say_haggle_comment(int list);
// list 0: past an agreed price; any other: past the owner's own price.
void say_haggle_rebuke(int list);
// The index 0..30 into a counter-offer list: the less patient, the ruder.
int haggle_patience();
// kind 1..4: the owner's reaction after buying from the player.
void say_sale_reaction(int kind);
// One more insult; true when the owner throws the player out.
bool add_store_insult();
void forgive_store_insult();
// An insult and its warning; true when the player was thrown out.
bool check_haggle_insults();

constexpr int HAGGLE_ANSWER_LIMIT = 99999999;
// The offer an answer gives: a number 1..99,999,999, or with has_offered
// "+n"/"-n" from last (the new step in *step). false when invalid; an
// empty answer is left to the caller (*empty set).
bool parse_haggle_answer(const char* answer, bool has_offered, int64_t last, int64_t* offer, int32_t* step,
                         bool* empty);
