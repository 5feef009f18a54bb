/*
 * Runs one visit to a shop, the home or the inn, from the check of the entrance underfoot to the
 * restored dungeon display. visit_store picks the store, sizes the page and draws the screen, then
 * loops: draw the help, read a key, let store_command act on it, work off pending updates, deal
 * with a pack that overflows. The commands move objects between the pack and current_store's stock
 * and settle prices through store_haggle. They share the page and buying globals below, which the
 * drawing functions read, and end the visit by setting store_leave_flag. Stock and pack entries
 * are changed only after a deal's checks have passed, with copies standing in for the traded part
 * until then.
 */
#include "objects/store_visit.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/format.h"
#include "ui/help_viewer.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "core/numeric.h"
#include "ui/prompts.h"
#include "core/random.h"
#include "ui/screen.h"
#include "core/sound_delay.h"
#include "core/strings.h"
#include "core/terminal.h"
#include "ui/text_output.h"
#include "state/limits.h"
#include "state/monster_data.h"
#include "state/terrain.h"
#include "game/dispatcher.h"
#include "game/interface_commands.h"
#include "game/message_recall.h"
#include "objects/object_commands.h"
#include "state/options.h"
#include "state/play_state.h"
#include "game/symbol_command.h"
#include "state/monster_list.h"
#include "monsters/recall_header.h"
#include "objects/creation.h"
#include "objects/haggling.h"
#include "objects/item_prompt.h"
#include "objects/object_lists.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "state/object_visuals.h"
#include "objects/pack.h"
#include "objects/quests.h"
#include "objects/quest_lookup.h"
#include "objects/stores.h"
#include "player/pending_updates.h"
#include "state/player_record.h"
#include "state/races.h"
#include "player/sheet_command.h"
#include "player/titles.h"
#include "spells/spell_menu.h"
#include "state/grids.h"
#include "world/level_mapping.h"
#include "world/view.h"

// Rows of stock on one page. visit_store works it out again on each visit, after a possible switch
// to the tall display; the value here only stands until then.
int32_t store_page_size = 12;
// Stock index of the first listed entry: 0 or store_page_size, the two values store_next_page
// toggles between. display_store_entry relies on this when it takes the row from the index modulo
// the page size.
int32_t store_page_top = 0;
// The entry being haggled over, or -1 for none. buy_from_store sets it together with the quantity
// so that the entry's row shows a "(buying n)" mark.
int32_t store_buying_index = -1;
int32_t store_buying_quantity = 0;
// Tested only at the head of visit_store's loop, so the updates and the overflow check after a
// command still run once it is set.
uint8_t store_leave_flag = 0;
// May be null, in which case examine_stock skips the spell list and goes straight to the
// description.
void (*browse_book_spells_hook)(const object_entry* book) = browse_book_spells;

namespace {

constexpr int KEY_ESCAPE = 27;
constexpr int NAME_SIZE = 256;
constexpr uint8_t WHITE = 1;
constexpr uint8_t ORANGE = 3;
constexpr uint8_t LIGHT_SLATE = 9;
constexpr uint8_t YELLOW = 11;
constexpr uint8_t LIGHT_BLUE = 14;
constexpr int TALL_ROWS = 46;  // the most rows the tall mode is switched to for

// Keeps the low five bits, the control code of a letter: 'R' is 0x52, so ctrl('R') is 0x12. It
// must stay constexpr because store_command uses it in case labels.
constexpr int ctrl(char c) { return c & 0x1f; }

bool in_home() { return current_store_num == STORE_HOME; }
bool in_inn() { return current_store_num == STORE_INN; }

// Asked afresh at every call, since the display can change height during a visit. Rows laid out
// from the bottom follow it: with 24 rows last_row is 23.
int window_rows() {
    int w = 80, h = 24;
    terminal_get_size(&w, &h);
    return h;
}
int last_row() { return window_rows() - 1; }

int used() { return store_used_count(*current_store); }

// Realms 1 to 4 map to consecutive book types starting at tval.magic_book, so realm 3 gives
// magic_book + 2. Any other realm gives 0, which examine_stock takes as having no book type.
int realm_book_type() { return player->realm >= 1 && player->realm <= 4 ? tval.magic_book + player->realm - 1 : 0; }

void refuse_command() {
    message_show(in_inn() ? "That command does not work in the Inn."
                          : in_home() ? "That command does not work in your home."
                                      : "That command does not work in stores.");
}

// The markup of a stock entry; none once its price is fixed.
int markup_of(const object_entry& o) {
    // A result of 0 has a second meaning for the callers: they treat the entry as one sold without
    // haggling, at the owner's min_greed price.
    return (o.knowledge & object_knowledge.price_fixed) ? 0 : store_price_extra(object_shown_price(o));
}

// What the inn asks for the rumour about the quest monster.
int64_t rumour_price() { return (static_cast<int64_t>(player->deepest_level) + player->power + 1) * 20; }

// Shut after the owner threw the player out, until that turn.
bool store_closed(const store_record& s) { return s.closed_until > 0 && s.closed_until >= turn; }

// Subtracts in 64 bits and stops at zero, so paying 150 from 100 leaves 0 and not a debt. It does
// not report a shortfall; the callers check or cap the amount first.
void pay(int64_t amount) {
    player->gold = saturate_gold(std::max<int64_t>(static_cast<int64_t>(player->gold) - amount, 0));
    player->pending_redraw |= pending_redraw.gold;
}
// The sum is formed in 64 bits before it is saturated, so a large sale cannot wrap the purse.
void receive(int64_t amount) {
    player->gold = saturate_gold(static_cast<int64_t>(player->gold) + amount);
    player->pending_redraw |= pending_redraw.gold;
}
void invest_gold(int64_t amount) {
    current_store->invested_gold = saturate_gold(static_cast<int64_t>(current_store->invested_gold) + amount);
}

// Works off the notice and update bits that the commands raise instead of recalculating on the
// spot. Sales and home transfers call it themselves before the stock is redrawn; the visit loop
// calls it after every command.
void run_updates() {
    handle_notice_flags();
    process_pending_updates();
}

// The share of a wand's or rod's charges that part of a stack carries.
void share_charges(object_entry* part, const object_entry& whole, int quantity) {
    // Types other than wands and rods keep the values copied from the whole stack. For the two,
    // multiplying comes before dividing to lose less to rounding: 2 of 5 wands holding 12 charges
    // get 24 / 5 = 4. The stack size is raised to at least 1 so the division cannot fail.
    if (part->tval != tval.wand && part->tval != tval.rod) return;
    const int stack = std::max<int>(whole.quantity, 1);
    part->pval1 = static_cast<int16_t>(whole.pval1 * quantity / stack);
    if (part->tval == tval.rod) part->timeout = static_cast<int16_t>(whole.timeout * quantity / stack);
}

// Uses the same naming as display_store_entry, home and shop alike, so the "Try" question names an
// entry as its row in the list does.
void stock_name(char* buffer, const object_entry& o) {
    if (in_home()) format_object_name(buffer, NAME_SIZE, &o, 1, 3);
    else format_object_kind_name(buffer, NAME_SIZE, &o, 1, 3);
}

// Fills the bottom five rows, counted from the window's last row, directly under the gold line.
// The inn clears only the last two rows here, so the quest branch has to clear the rumour's row
// itself before writing it.
void draw_command_help() {
    const int last = last_row();
    clear_rows_from(in_inn() ? last - 1 : last - 4);
    put_text("You may: ", last - 4, 0);
    put_text(" ESC)   Exit from building", last - 2, 0);
    if (in_inn()) {
        if (player->current_quest) {
            clear_row(last - 3);
            const int q = quest_slot_at_depth(player->current_quest);
            const int64_t price = rumour_price();
            // The same three conditions as in learn_quest_monster, so the r command is offered
            // just when it would be accepted. Slot 0 counts as no quest. Keep the two tests alike.
            if (q && !(quest_list[q].monster_learned & 1) && player->gold >= price) {
                char line[80];
                format_bounded(line, sizeof line, "   r)   Learn about quest monster (price %ld gold)", price);
                put_text(line, last - 3, 0);
            }
        }
    } else {
        if (used() > store_page_size) put_text(" SPACE) Show more stock", last - 3, 0);
        if (in_home()) {
            put_text(" g) Get an item", last - 3, 31);
            put_text(" d) Drop an item", last - 2, 31);
        } else {
            put_text(" g) Purchase an item", last - 3, 31);
            put_text(" d) Sell an item", last - 2, 31);
            put_text(" *) Use special commands", last - 1, 31);
        }
        put_text("   I) Inspect an item", last - 3, 56);
    }
    put_text("   ?) Get help.", last - 2, 56);
}

void full_redraw_and_screen() {
    redraw_everything();
    draw_store_screen();
}

// The commands the dispatcher holds for a key: run when they exist,
// refused until then.
void general_command(int key) {
    // The range test must come before the lookup, because the key is used directly as the table
    // index. An empty table entry is refused like a key outside the table.
    if (key >= 0 && key < static_cast<int>(command_table.size()) && command_table[static_cast<size_t>(key)]) {
        command_table[static_cast<size_t>(key)]();
    } else {
        refuse_command();
    }
}

void greet_player() {
    // The warmth of the greeting follows the square root of the invested gold; level is the number
    // of thresholds it exceeds, 0 to 10. With 1089 gold the root is 33, past the first threshold
    // only, for a nod. With 40000 it is 200, which passes four and gives level 4.
    const int g = integer_sqrt(current_store->invested_gold);
    static constexpr int thresholds[] = {32, 74, 124, 199, 299, 424, 574, 799, 1049, 1399};
    int level = 0;
    for (int t : thresholds)
        if (g > t) level++;
    // Little or no investment earns no greeting, and the top line is left as it was.
    if (level == 0) return;
    char owner[STORE_OWNER_NAME_SIZE];
    owner_first_name(owner, sizeof owner, *current_owner);
    char text[320];
    if (level <= 2) {
        format_bounded(text, sizeof text, level == 1 ? "%s nods to you." : "%s says hello.", owner);
    } else {
        static constexpr const char* sentences[] = {
            "See anything you like, adventurer?",
            "How may I help you, %s?",
            "%s.  Good to see you.",
            "Welcome back, %s.",
            "A pleasure to see you again, %s.",
            "How may I be of assistance, good %s?",
            "You do honour to my humble store, noble %s.",
            "I and my family are entirely at your service, glorious %s.",
        };
        // Level 4 addresses the player by title and higher levels by full name. Level 3 picks the
        // first sentence, which has no place for a name.
        const char* who = level == 4 ? choose_player_title(40, false, false) : player_settings.full_name;
        char name[80];
        copy_bounded(name, who, sizeof name);
        char sentence[200];
        // Levels 1 and 2 were handled above, so levels 3 to 10 map to indexes 0 to 7. A new
        // threshold therefore needs a new sentence.
        const char* s = sentences[level - 3];
        if (std::strstr(s, "%s")) format_bounded(sentence, sizeof sentence, s, name);
        else copy_bounded(sentence, s, sizeof sentence);
        format_bounded(text, sizeof text, "%s: \"%s\"", owner, sentence);
    }
    put_line(text, 0, 0);
}

// The rows the home's and store's listings use for a name.
int name_width() {
    // Names start at column 3 and must end before the next column that display_store_entry draws.
    // In a shop with weights, 3 + 58 = 61 is where the weight begins; without them, 3 + 65 = 68
    // stays clear of the price at 69.
    const bool weights = option_on(option_id::show_weights);
    if (in_home()) return weights ? 65 : 75;
    return weights ? 58 : 65;
}

// Weights are whole numbers of tenths, so 125 prints as 12.5. The format must take two integers,
// the whole part and the tenth; the callers pass different ones to suit their columns.
void weight_text(char* buffer, size_t size, const object_entry& o, const char* format) {
    int32_t w = o.weight;
    if (option_on(option_id::use_metric)) w = tenths_pounds_to_kilograms(w);
    format_bounded(buffer, size, format, w / 10, w % 10);
}

// ---- Selling and dropping ----

void sell_or_drop() {
    const bool home = in_home();
    // The filter must be set before the prompt, which asks with it. The home sets none, as it has
    // no rule about the kinds of goods it takes.
    if (!home) item_filter_hook = store_accepts_item;
    // A player in another shape can offer things from the pack but not worn ones.
    const int mode = player->shape ? ITEM_FROM_PACK : ITEM_FROM_PACK | ITEM_FROM_EQUIP;
    int slot = 0;
    if (!prompt_for_item(&slot, home ? "Drop which item?" : "Sell which item?",
                         home ? "You have nothing to leave at home." : "You have nothing that I want.", mode))
        return;
    if (slot < 0 || slot >= INVENTORY_SIZE || !inventory[static_cast<size_t>(slot)].k_idx) return;
    object_entry& held = inventory[static_cast<size_t>(slot)];
    // Slots above the overflow slot hold worn gear, and a cursed piece cannot be taken off to be
    // sold or stored. Cursed things in the pack pass this check.
    if (slot > inventory_slot.overflow && (held.knowledge & object_knowledge.cursed)) {
        message_show("Hmmm, it seems to be cursed.");
        return;
    }
    set_cursor_position(0, 0);
    const int quantity = prompt_for_quantity(nullptr, 1, held.quantity);
    if (quantity <= 0) return;
    // The part on offer is a copy with its own count and share of charges. The room test, the name
    // and the haggling use it, so backing out leaves the stack in the pack untouched.
    object_entry part = held;
    part.quantity = static_cast<uint8_t>(quantity);
    share_charges(&part, held, quantity);
    char name[NAME_SIZE];
    format_object_name(name, sizeof name, &part, 1, 3);

    if (!store_has_room(part)) {
        message_show(home ? "Your home is full." : "I have not the room in my store to keep it.");
        return;
    }
    if (home) {
        message_printf("You drop %s (%c).", name, slot_label(slot));
        // The charges are trimmed while the stack still has its full count, the one share_charges
        // divided by. The slot is reported before it is settled, and the stock then takes the
        // separate copy, which no change to the pack slot can touch.
        trim_wand_charges(&held, quantity);
        adjust_pack_count(slot, -quantity);
        tell_pack_item_state(slot);
        settle_pack_slot(slot);
        run_updates();
        add_to_store_stock(&part);
        draw_store_stock();
        return;
    }

    message_printf("Selling %s (%c).", name, slot_label(slot));
    settle_message_line();

    // A hidden curse comes out before the haggling in about half the attempts, which ends the
    // sale. Otherwise, or if the reroll fails, the sale goes on and the curse gets a second chance
    // after payment.
    const bool hidden_curse = (part.flags3 & object_flags3.HIDDEN_CURSE) != 0;
    if (hidden_curse && random_below(2) == 0) {
        // The reroll works on a copy, so a failed one leaves the object in the pack as it was.
        object_entry cursed = part;
        if (reroll_cursed_version(&cursed)) {
            set_kind_recognised(&cursed);
            set_object_identified(&cursed);
            char plain[NAME_SIZE], now[NAME_SIZE];
            plain_kind_name(plain, sizeof plain, part.k_idx);
            format_object_name(now, sizeof now, &cursed, 0, 3);
            message_printf("The shopkeeper stares hard at your %s...   ", plain);
            if (!player->counter_hallucinating)
                message_printf("Suddenly, it mutates!  It is, in fact, an evilly cursed %s!", now);
            // Past investment softens the owner. A root of up to 49, under 2500 gold, gets the
            // player thrown out and the store shut for some 2000 to 4000 turns. From 150, or 22500
            // gold, there is only a scowl. Between them an insult is counted, and a root up to 99
            // adds a second when the first call returned false.
            const int g = integer_sqrt(current_store->invested_gold);
            if (g <= 49) {
                message_show("How dare you peddle this hideous crap here?  GET OUT OF MY STORE!");
                current_store->closed_until =
                    saturate_gold(static_cast<int64_t>(turn) + 2000 + random_below(2001));
                store_leave_flag = 1;
            } else if (g >= 150) {
                message_show("*Scowls*  Now this I just CANNOT buy.  Please don't let me see it again!");
            } else {
                message_show("AAARGH!  Don't show this sort of thing to me!  It's an insult!");
                if (!add_store_insult() && g <= 99) add_store_insult();
            }
            // The curse takes the whole stack, not just the part offered, so the full count is
            // carried over. Nothing was sold, but a worn object may have changed, so bonuses and
            // the gear windows are refreshed.
            cursed.quantity = held.quantity;
            held = cursed;
            player->pending_update |= pending_update.bonuses;
            player->pending_window |= pending_window.inventory | pending_window.equipment;
            return;
        }
    }

    int32_t price = 0;
    uint8_t bargain = 0;
    const int result = store_haggle(part, &price, true, &bargain);
    // Haggling can end with the owner shutting the store, so a closed store cancels the deal as
    // surely as a result of 0. No gold or goods have moved at this point.
    if (result == 0 || store_closed(*current_store)) return;
    if (bargain) held.knowledge |= object_knowledge.price_fixed;
    if (result == 1 && bargain) say_haggle_comment(1);
    forgive_store_insult();
    receive(price);
    draw_store_gold();

    // What the part seemed worth before it is identified. It must be taken here, because the next
    // lines change what is known about the object; the comparison with the value afterwards
    // chooses the owner's remark.
    const int64_t before = static_cast<int64_t>(object_shown_price(part)) * quantity;
    set_kind_recognised(&held);
    set_object_identified(&held);
    // The second chance for the curse comes after the gold has been received, so the player keeps
    // the price and the store is left with the cursed object.
    if (hidden_curse) {
        object_entry cursed = held;
        if (reroll_cursed_version(&cursed)) {
            cursed.quantity = held.quantity;
            held = cursed;
            message_show("A hidden curse triggers; the object is not what it appeared to be!");
        }
    }
    // Done before the stock's copy is made below, so that a light does not enter the store still
    // lit.
    if (held.tval == tval.light) held.flags3 &= ~object_flags3.LIT;
    player->pending_window |= pending_window.inventory | pending_window.equipment | pending_window.character |
                              pending_window.equipment_attributes;
    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    player->pending_redraw |= pending_redraw.gear_symbols;
    player->pending_update |= pending_update.bonuses;

    // Copied only now, so the store gets the object identified and with any curse shown. The
    // player's inscription and feeling are dropped, and the price is marked as fixed, so it will
    // be listed without a markup.
    object_entry sold = held;
    sold.quantity = static_cast<uint8_t>(quantity);
    sold.inscription = 0;
    sold.feeling = 0;
    share_charges(&sold, held, quantity);
    sold.knowledge |= object_knowledge.price_fixed;
    const int64_t after = static_cast<int64_t>(object_shown_price(sold)) * quantity;
    format_object_name(name, sizeof name, &sold, 1, 3);
    message_printf("You sold %s (%c) for %ld gold.", name, slot_label(slot), static_cast<int64_t>(price));

    // Compares three totals for the whole part: the value before, the value after and the price
    // paid. Worthless goods draw a remark only for a sizeable price, at depth 10 from 500 gold.
    // The second case is a loss for the owner on goods that looked better than they were.
    if (after <= 0 && price >= 25 * static_cast<int64_t>(player->deepest_level) + 250) {
        say_sale_reaction(1);
    } else if (before > after && after < price) {
        say_sale_reaction(2);
    } else if (before < after && after > price) {
        // The stronger remark is for a large surprise. With goods that seemed worth 400 the limit
        // is 600 + 350 = 950, so a true value of 900 gives remark 3 and one of 1000 gives remark
        // 4.
        say_sale_reaction(after < 3 * before / 2 + 350 ? 3 : 4);
    }

    trim_wand_charges(&held, quantity);
    adjust_pack_count(slot, -quantity);
    settle_pack_slot(slot);
    // The store's gain on the sale counts as the player's investment: goods worth 500 sold for 300
    // add 200. This raises the standing that greet_player and the curse reactions use.
    if (after > price) invest_gold(after - price);
    run_updates();
    // A part the stock refuses (worthless once identified) is gone.
    add_to_store_stock(&sold);
    draw_store_stock();
}

// ---- Examining, investing, the rumour ----

void examine_stock() {
    if (used() == 0) {
        message_show(in_home() ? "Your home is empty." : "I am currently out of stock.");
        return;
    }
    int i = 0;
    if (!prompt_for_stock_entry(&i, "Examine which item?")) return;
    const object_entry& o = current_store->stock[i];
    const int book = realm_book_type();
    // A book of the player's own realm shows its spells first, then the ordinary description
    // follows. Realms without books give type 0 and skip this.
    if (book && o.tval == book && browse_book_spells_hook) browse_book_spells_hook(&o);
    examine_object(&o, !in_home());
}

void invest_in_store() {
    char key = 0;
    if (!prompt_for_key("Command (I to invest money, ESC to return)?", &key)) return;
    if (key != 'I' && key != 'i') return;
    set_cursor_position(0, 0);
    // The limit is the purse, raised to 0 if it is negative, so the payment below cannot exceed
    // what the player has. Zero or a cancelled prompt changes nothing.
    const int32_t amount = prompt_for_quantity("Invest how much of your money in the store?", 0,
                                               std::max(player->gold, 0));
    if (amount <= 0) return;
    store_record& s = *current_store;
    pay(amount);
    invest_gold(amount);
    // Every 10000 gold raises investment_level by one and every 30000 lowers price_level by one,
    // so 60000 moves them by 6 and 2. The sums are clamped because the fields hold only 16 bits.
    s.investment_level =
        static_cast<int16_t>(std::clamp<int32_t>(s.investment_level + divide_random_round(amount, 10000), INT16_MIN, INT16_MAX));
    s.price_level =
        static_cast<int16_t>(std::clamp<int32_t>(s.price_level - divide_random_round(amount, 30000), INT16_MIN, INT16_MAX));
    // One insult is forgiven per 1000 gold, but no more than are on record: with 3 insults, 5000
    // gold removes 3. A count that is already negative stays as it is.
    s.insults = static_cast<int16_t>(s.insults - std::min<int32_t>(std::max<int16_t>(s.insults, 0), divide_random_round(amount, 1000)));
    char owner[STORE_OWNER_NAME_SIZE];
    owner_first_name(owner, sizeof owner, *current_owner);
    if (amount < 100) {
        message_printf("%s says \"Well, every little bit helps.\".", owner);
    } else if (amount < 5000) {
        message_printf("%s thanks you for your investment.", owner);
    } else if (amount < 25000) {
        message_printf("%s is grateful to you for your investment.", owner);
        message_show("This store may be able to buy higher quality goods.");
    } else if (amount < 100000) {
        message_printf("%s is very grateful!", owner);
        message_show("This store will certainly be able to buy higher quality goods.");
    } else {
        message_printf("%s is exceedingly grateful!", owner);
        message_show("This store will stock some of the finest goods available!");
    }
    // pay only raises a redraw bit for the main display; the gold line of the store is put up to
    // date by drawing its screen again.
    full_redraw_and_screen();
}

void learn_quest_monster() {
    const int64_t price = rumour_price();
    const int q = player->current_quest ? quest_slot_at_depth(player->current_quest) : 0;
    // Checks again what draw_command_help checked, since the key can be pressed whether or not the
    // offer is on the screen.
    if (!q || (quest_list[q].monster_learned & 1) || player->gold < price) {
        refuse_command();
        return;
    }
    quest_record& quest = quest_list[q];
    quest.monster_learned |= 1;
    const int race = quest.race;
    // The race indexes the monster tables below, so it must be in range and have a name. The gold
    // is taken only after this test.
    if (race <= 0 || race >= size_limits.monster_races || !monster_kind_list[race].name) return;
    pay(price);
    const monster_kind& r = monster_kind_list[race];
    if (monster_memory_list) {
        monster_memory& m = monster_memory_list[race];
        // Counts as one sighting if there was none, and leaves a higher count alone. The kind
        // flags are added to what is already remembered, limited to the low byte, without clearing
        // older knowledge.
        if (m.sightings < 1) m.sightings = 1;
        m.known_bits |= 1;
        m.known_kind_flags |= r.kind_flags & 0xFFu;
    }

    const int last = last_row();
    // Clears from row 7 down to the row above the command help, which starts at last - 4. In a
    // 24-row window that is rows 7 to 18.
    for (int row = 7; row <= last - 5; row++) clear_row(row);
    write_recall_header(race, 7);
    // wrap_text_on_screen wraps by these shared margins, so they are set for both texts and put
    // back to zero at the end. An early return added in between would leave them set for later
    // text.
    text_margins.indent = 0;
    text_margins.wrap_column = 80;
    set_cursor_position(9, 0);
    if (r.text && monster_kind_texts) wrap_text_on_screen(LIGHT_BLUE, monster_kind_texts + r.text);
    int x = 0, y = 9;
    terminal_get_cursor(&x, &y);
    // Leaves one blank row before the rumour. Text that ends within row 12 continues at row 14; if
    // the cursor already stands at column 0 of row 13, one step down also gives row 14.
    set_cursor_position(y + (x > 0 ? 2 : 1), 0);

    static constexpr uint32_t ANIMAL = monster_flag(monster_kind_flag_names, "ANIMAL");
    static constexpr uint32_t EVIL = monster_flag(monster_kind_flag_names, "EVIL");
    static constexpr uint32_t UNDEAD = monster_flag(monster_kind_flag_names, "UNDEAD");
    static constexpr uint32_t DRAGON = monster_flag(monster_kind_flag_names, "DRAGON");
    static constexpr uint32_t DEMON = monster_flag(monster_kind_flag_names, "DEMON");
    static constexpr uint32_t GIANT = monster_flag(monster_kind_flag_names, "GIANT");
    static constexpr uint32_t TROLL = monster_flag(monster_kind_flag_names, "TROLL");
    static constexpr uint32_t ORC = monster_flag(monster_kind_flag_names, "ORC");
    char sentence[200];
    size_t n = 0;
    format_append(sentence, sizeof sentence, &n, "Rumour has it that this");
    if (r.kind_flags & ANIMAL) format_append(sentence, sizeof sentence, &n, " natural");
    if (r.kind_flags & EVIL) format_append(sentence, sizeof sentence, &n, " evil");
    if (r.kind_flags & UNDEAD) format_append(sentence, sizeof sentence, &n, " undead");
    // The first match wins, so a monster flagged as both dragon and undead becomes an "undead
    // dragon", while one flagged as dragon and demon is called just a dragon.
    const char* noun = (r.kind_flags & DRAGON) ? " dragon"
                       : (r.kind_flags & DEMON) ? " demon"
                       : (r.kind_flags & GIANT) ? " giant"
                       : (r.kind_flags & TROLL) ? " troll"
                       : (r.kind_flags & ORC)   ? " orc"
                                                : " creature";
    format_append(sentence, sizeof sentence, &n, "%s is normally found ", noun);
    // The level is shown as a number or turned into depth at 15 meters or 50 feet a level: level
    // 20 reads as 300 meters or 1000 feet.
    if (!option_on(option_id::depth_in_feet)) format_append(sentence, sizeof sentence, &n, "on dungeon level %d.", r.level);
    else if (option_on(option_id::use_metric)) format_append(sentence, sizeof sentence, &n, "at depths of %d meters.", r.level * 15);
    else format_append(sentence, sizeof sentence, &n, "at depths of %d feet.", r.level * 50);
    wrap_text_on_screen(WHITE, sentence);
    text_margins.indent = 0;
    text_margins.wrap_column = 0;
}

// Undoes what visit_store set up. Popping the offsets matches the push made on entry, so the two
// must stay paired, and clearing the queued command keeps a key meant for the store from acting in
// the dungeon.
void leave_building() {
    play_sound(msg_store_leave);
    player->command_energy = 100;
    player->queued_command = 0;
    player->item_list_shown = 0;
    display_change(DISPLAY_POP_OFFSETS | DISPLAY_CLEAR_AND_REDRAW, 0, 0);
}

}  // namespace

// The line sits just above the command help, on row 18 of a 24-row window. Nine digits from column
// 68 end in the same column as the eight-digit prices from column 69, so the figures line up.
void draw_store_gold() {
    const int row = last_row() - 5;
    put_text("Gold Remaining: ", row, 52);
    char text[24];
    format_bounded(text, sizeof text, "%9ld", static_cast<int64_t>(player->gold));
    put_text(text, row, 68);
}

// An index outside the current page or past the end of the stock draws nothing, so callers may
// redraw an entry without checking where it is. With 12 rows a page, entry 14 lands on row 6 + 14
// % 12 = 8.
void display_store_entry(int index) {
    if (store_page_size <= 0 || index < store_page_top || index >= store_page_top + store_page_size || index >= used())
        return;
    const object_entry& o = current_store->stock[index];
    const int row = 6 + index % store_page_size;
    char label[8];
    format_bounded(label, sizeof label, "%c) ", store_index_label(index));
    char name[NAME_SIZE];
    // The mask keeps the index inside the colour table whatever the object's type.
    const uint8_t type_colour = tval_colors[o.tval & (TVAL_COLOR_COUNT - 1)];
    const bool weights = option_on(option_id::show_weights);
    if (in_home()) {
        const object_kind* k = object_kind_of(o);
        // At home the label's colour shows how well the object is known: light blue when fully
        // known, white when the object or its kind is known, slate otherwise.
        const uint8_t colour = (o.knowledge & object_knowledge.fully_known) ? LIGHT_BLUE
                               : (object_is_known(o) || (k && (k->memory & object_memory.aware))) ? WHITE
                                                                                                   : LIGHT_SLATE;
        put_line_colored(colour, label, row, 0);
        format_object_name(name, sizeof name, &o, 1, 3);
        // Cuts a long name before the next column. A shorter one already ends earlier and is not
        // changed; the width stays far below NAME_SIZE, so the write is within the buffer.
        name[name_width()] = 0;
        put_text_colored(type_colour, name, row, 3);
        if (weights) {
            char w[24];
            weight_text(w, sizeof w, o, "%3d.%d");
            put_text(w, row, 72);
        }
        return;
    }
    put_line_colored(WHITE, label, row, 0);
    format_object_kind_name(name, sizeof name, &o, 1, 3);
    name[name_width()] = 0;
    put_text_colored(type_colour, name, row, 3);
    const bool buying = index == store_buying_index;
    const uint8_t row_colour = buying ? YELLOW : WHITE;
    if (buying) {
        char marker[24];
        format_bounded(marker, sizeof marker, "(buying %d)", store_buying_quantity);
        // Placed by the length of the name after it was cut, so the mark directly follows what is
        // on the screen.
        put_text_colored(YELLOW, marker, row, 3 + static_cast<int>(std::strlen(name)) + 1);
    }
    // Merely listing an object in a shop marks its kind as seen; the home's branch returned before
    // this.
    if (object_kind_of(o)) object_kind_list[o.k_idx].memory |= object_memory.seen;
    if (weights) {
        char w[24];
        weight_text(w, sizeof w, o, " %3d.%d");
        put_text_colored(row_colour, w, row, 61);
    }
    const int markup = markup_of(o);
    int32_t price = 0;
    uint8_t price_colour = row_colour;
    // Without a markup the price shown is the one at the owner's lowest greed. With one, the price
    // uses the owner's full greed when haggling is on and the lowest when it is off; slate, or
    // orange while buying, marks such a price.
    if (markup == 0) {
        price = store_price(o, current_owner->min_greed, false, 0);
    } else {
        price = option_on(option_id::never_haggle) ? store_price(o, current_owner->min_greed, false, markup)
                                                   : store_price(o, current_owner->greed, false, markup);
        price_colour = buying ? ORANGE : LIGHT_SLATE;
    }
    char text[24];
    format_bounded(text, sizeof text, "%8ld", static_cast<int64_t>(price));
    put_text_colored(price_colour, text, row, 69);
}

void draw_store_stock() {
    if (in_inn() || store_page_size <= 0) return;
    const int n = used();
    // The stock may have shrunk below the second page since the last draw, so the list falls back
    // to the first.
    if (store_page_top >= n) store_page_top = 0;
    int shown = 0;
    for (int i = store_page_top; i < n && shown < store_page_size; i++, shown++) display_store_entry(i);
    const int rows = window_rows();
    // The row under a full-height page is the gold line's.
    const int more_row = 6 + store_page_size;
    // Blanks the rows that a longer list left behind. In a 24-row window with 12 entries a page,
    // more_row is 18, the same as rows - 6, so it is not cleared and the gold line survives.
    for (int row = 6 + shown; row < more_row; row++) clear_row(row);
    if (more_row < rows - 6) clear_row(more_row);
    // The page caption is erased first, because it is written again only when the stock needs more
    // than one page. For a page top of 12 and 12 rows a page it reads "(Page 2)".
    erase_cells(5, 20, 10);
    if (n > store_page_size) {
        put_text("-more-", more_row, 3);
        char page[16];
        format_bounded(page, sizeof page, "(Page %d)", store_page_top / store_page_size + 1);
        put_text(page, 5, 20);
    }
}

// Draws everything from the shared state and takes no arguments, because visit_store also installs
// it as full_view_redraw_hook. The inn returns early, having neither a stock list nor a gold line.
void draw_store_screen() {
    terminal_clear();
    if (in_inn()) {
        show_inn();
        return;
    }
    if (in_home()) {
        put_text("Your Home", 3, 30);
    } else {
        const store_owner& owner = *current_owner;
        // decode_text_escapes rewrites its text in place, so it gets a copy and the race table
        // stays unchanged. The race number is capped to the last entry of the table.
        char race[80];
        copy_bounded(race, race_table[std::min<size_t>(owner.race, race_table.size() - 1)].name, sizeof race);
        decode_text_escapes(race, 0);
        char line[200];
        format_bounded(line, sizeof line, "%s (%s)", owner.name, race);
        put_text(line, 3, 10);
        format_bounded(line, sizeof line, "%^s (%ld)", store_name(current_store_num), static_cast<int64_t>(owner.max_purse));
        put_text(line, 3, 50);
    }
    put_text("Item Description", 5, 3);
    if (option_on(option_id::show_weights)) put_text("Weight", 5, in_home() ? 71 : 61);
    if (!in_home()) put_text("Price", 5, 72);
    draw_store_stock();
    draw_store_gold();
}

void store_next_page() {
    if (used() <= store_page_size) {
        message_show("Entire inventory is shown.");
        return;
    }
    // There are just two pages: from the top the list moves on by one page, from anywhere else
    // back to the start.
    store_page_top = store_page_top == 0 ? store_page_size : 0;
    draw_store_stock();
}

// Returns true with a valid stock index, or false when the stock is empty or the player backs out;
// index is written only on success.
bool prompt_for_stock_entry(int* index, const char* prompt) {
    const int n = used();
    if (n <= 0) return false;
    int32_t stored = 0;
    // A repeated command answers from the stored keys without asking. The stored index may no
    // longer exist after the stock changed; then it is put back and the player is asked as usual.
    if (repeat_key_next(&stored)) {
        if (stored >= 0 && stored < n) {
            *index = stored;
            return true;
        }
        repeat_key_unstore();
    }
    for (;;) {
        char question[320];
        format_bounded(question, sizeof question, "(Items %c-%c, ESC to exit) %s", store_index_label(0),
                       store_index_label(n - 1), prompt);
        char key = 0;
        if (!prompt_for_key(question, &key)) return false;
        // Space only turns the page and asks again. Letters stand for places in the whole stock,
        // not on the page, so an entry on the other page can be chosen without turning to it.
        if (key == ' ') {
            store_next_page();
            continue;
        }
        // 'c' and 'C' both pick index 2, but the capital asks for confirmation by name first.
        // Declining leaves the prompt altogether rather than asking for another entry.
        const bool upper = key >= 'A' && key <= 'Z';
        const int choice = upper ? key - 'A' : (key >= 'a' && key <= 'z') ? key - 'a' : -1;
        if (choice < 0 || choice >= n) {
            bell_with_message("Illegal store object choice!");
            continue;
        }
        if (upper) {
            char name[NAME_SIZE];
            stock_name(name, current_store->stock[choice]);
            char ask[NAME_SIZE + 8];
            format_bounded(ask, sizeof ask, "Try %s?", name);
            if (!prompt_yes_no(ask)) return false;
        }
        *index = choice;
        repeat_key_store(choice);
        return true;
    }
}

void buy_from_store() {
    const bool home = in_home();
    if (used() == 0) {
        message_show(home ? "Your home is empty." : "I am currently out of stock.");
        return;
    }
    int i = 0;
    if (!prompt_for_stock_entry(&i, home ? "Which item do you want to take?" : "Which item are you interested in?"))
        return;
    object_entry& entry = current_store->stock[i];
    const int markup = markup_of(entry);
    // The lowest price for one, used to judge what the purse allows. Raising it to at least 1
    // keeps the division below from dividing by zero.
    const int64_t each = std::max<int32_t>(store_price(entry, current_owner->min_greed, false, markup), 1);
    // Only a fixed price can be refused this early. With a markup the final figure comes out of
    // the haggling, and the purse is checked after it.
    if (!home && markup == 0 && each > player->gold) {
        message_show("You do not have the gold to buy it.");
        return;
    }
    int quantity = 1;
    // Staffs are taken one at a time without asking. For the rest the limit is the stack, cut to
    // what the purse covers when there will be no haggling: 1000 gold at 300 each allows 3.
    if (entry.tval != tval.staff) {
        int64_t most = entry.quantity;
        if (!home && (markup == 0 || option_on(option_id::never_haggle)))
            most = std::min<int64_t>(most, std::max<int32_t>(player->gold, 0) / each);
        set_cursor_position(0, 0);
        quantity = prompt_for_quantity(nullptr, 0, static_cast<int32_t>(most));
        if (quantity <= 0) return;
    }
    // Entry refers straight into the stock, so the deal is carried by a copy with its share of the
    // charges. The stock is reduced only once the copy has gone into the pack.
    object_entry bought = entry;
    bought.quantity = static_cast<uint8_t>(quantity);
    share_charges(&bought, entry, quantity);
    if (!pack_has_space_for(bought)) {
        message_show("You cannot carry that many items.");
        return;
    }
    char name[NAME_SIZE];
    const int count_before = used();

    if (home) {
        // The name is formatted from the pack slot and not from the copy, so the message gives the
        // whole stack if the object joined one.
        const int slot = put_into_pack(&bought);
        if (slot >= 0) {
            format_object_name(name, sizeof name, &inventory[static_cast<size_t>(slot)], 1, 3);
            message_printf("You have %s (%c).", name, slot_label(slot));
        }
        run_updates();
        change_stock_count(i, -quantity);
        tidy_stock_entry(i);
        // A lower entry count means this one ran out and those behind it moved up, so the whole
        // list is drawn again. Otherwise only its own row has changed.
        if (used() != count_before) {
            if (used() <= store_page_size) store_page_top = 0;
            draw_store_stock();
        } else {
            display_store_entry(i);
        }
        return;
    }

    const bool on_page = i >= store_page_top && i < store_page_top + store_page_size;
    // The marked row shows what is being haggled over. An entry on the other page has no row to
    // mark, so a message says it instead.
    if (on_page) {
        store_buying_index = i;
        store_buying_quantity = quantity;
        display_store_entry(i);
    } else {
        format_object_kind_name(name, sizeof name, &entry, 1, 3);
        message_printf("Buying %s (%c).", name, store_index_label(i));
    }
    int32_t price = 0;
    uint8_t bargain = 0;
    const int result = store_haggle(bought, &price, false, &bargain);
    // Reset before any of the returns below, or the mark would stay on the row after a failed
    // deal.
    store_buying_index = -1;
    display_store_entry(i);
    if (result == 0) return;
    if (store_closed(*current_store)) return;
    if (price > player->gold) {
        message_show("You do not have enough gold.");
        return;
    }

    if (result == 1 && bargain) say_haggle_comment(1);
    forgive_store_insult();
    // Must come before the fixed mark is set on the entry further down. A haggled purchase counts
    // in full as investment, even one that ends in a fixed price; purchases at an already fixed
    // price add nothing.
    if (!(entry.knowledge & object_knowledge.price_fixed)) invest_gold(price);
    pay(price);
    draw_store_gold();
    set_kind_recognised(&bought);
    // A bargain struck fixes the price for what is left of the stack too, so later buyers' prompts
    // skip the markup. The part bought is marked in either case.
    if (bargain) entry.knowledge |= object_knowledge.price_fixed;
    bought.knowledge |= object_knowledge.price_fixed;
    player->pending_notice |= pending_notice.combine | pending_notice.reorder;
    if (bought.price_percent > 100) bought.price_percent = 100;

    format_object_name(name, sizeof name, &bought, 1, 3);
    message_printf("You bought %s (%c) for %ld gold.", name, store_index_label(i), static_cast<int64_t>(price));
    const int slot = put_into_pack(&bought);
    if (slot >= 0) {
        format_object_name(name, sizeof name, &inventory[static_cast<size_t>(slot)], 1, 3);
        message_printf("You have %s (%c).", name, slot_label(slot));
    }
    change_stock_count(i, -quantity);
    tidy_stock_entry(i);

    if (used() == 0) {
        char owner[STORE_OWNER_NAME_SIZE];
        owner_first_name(owner, sizeof owner, *current_owner);
        // The offer needs ten times the owner's purse plus 50000: a purse of 5000 makes it 100000.
        // The player's gold is compared after the purchase has been paid.
        const int64_t retirement = 10 * static_cast<int64_t>(current_owner->max_purse) + 50000;
        bool retired = false;
        if (player->gold >= retirement) {
            message_printf("%s may be willing to retire if you offer enough incentive:  %ld in gold should be sufficient.",
                           owner, retirement);
            char ask[64];
            format_bounded(ask, sizeof ask, "Offer %ld gold?", retirement);
            if (prompt_yes_no(ask)) {
                // About half the offers are declined, at no cost. The gold is taken only when the
                // owner leaves, and the name is then read again, since current_owner has to be the
                // newcomer for the closing message.
                if (random_below(2) == 0) {
                    message_printf("%s thanks you for the offer, but declines to retire.", owner);
                } else {
                    message_printf("%s retires.", owner);
                    pay(retirement);
                    replace_store_owner(current_store_num);
                    owner_first_name(owner, sizeof owner, *current_owner);
                    retired = true;
                }
            }
        }
        // A sold-out store restocks at once. The page goes back to the start and the full screen
        // is drawn, as the owner's line may have changed along with the list.
        store_restock(current_store_num, true);
        store_page_top = 0;
        draw_store_screen();
        message_printf("%s%s.", owner, retired ? ", the new shopkeeper, brings in things to sell" : " brings in some new stock");
        return;
    }
    if (used() != count_before) {
        if (used() <= store_page_size) store_page_top = 0;
        draw_store_stock();
    } else {
        display_store_entry(i);
    }
}

// Acts on the key in current_command. Keys with no use in a place are mostly refused with a
// message, but '*' in the home or inn and 1 to 3 outside the inn do nothing at all. At the inn 'g'
// passes 0 to take_quest, and the digits pass their own value.
void store_command(bool is_inn) {
    remember_command_for_repeat();
    const int key = player->current_command;
    const bool home = in_home();
    switch (key) {
        case KEY_ESCAPE: store_leave_flag = 1; break;
        case '\r':
        case '\n': break;
        case ' ': store_next_page(); break;
        case 'g':
            if (is_inn) take_quest(0);
            else buy_from_store();
            break;
        case 'd':
            if (is_inn) refuse_command();
            else sell_or_drop();
            break;
        case 'I':
            if (is_inn) refuse_command();
            else examine_stock();
            break;
        case '*':
            if (!is_inn && !home) invest_in_store();
            break;
        case '1':
        case '2':
        case '3':
            if (is_inn) take_quest(key - '0');
            break;
        case 'r':
            if (is_inn) learn_quest_monster();
            else refuse_command();
            break;
        case '?':
            // The context must be stored first, because neither the hook nor show_context_help
            // takes an argument.
            player->help_context = static_cast<uint8_t>(is_inn ? 25 : 24);
            if (show_context_help_hook) show_context_help_hook();
            else show_context_help();
            break;
        case '=':
            // The command draws over the store, so its screen is rebuilt afterwards. That also
            // picks up changed options, such as the weight column, which the listing reads as it
            // draws.
            if (command_table['=']) {
                command_table['=']();
                full_redraw_and_screen();
            } else {
                refuse_command();
            }
            break;
        case ctrl('R'): full_redraw_and_screen(); break;
        case 'e': equipment_command(); break;
        case 'i': inventory_command(); break;
        case 't': take_off_command(); break;
        case 'w': wield_command(); break;
        case 'k': destroy_command(); break;
        case '{': inscribe_command(); break;
        case '}': uninscribe_command(); break;
        case 'C': character_sheet_command(); break;
        case '/': identify_symbol_command(); break;
        case ':':
        case 'V':
        case '@':
        case '%':
        case '&':
        case ')':
        case ctrl('O'): general_command(key); break;
        case '~':
        case '|':
            if (knowledge_menu_hook) knowledge_menu_hook();
            else refuse_command();
            break;
        case ctrl('E'): toggle_inven_equip_windows(); break;
        case ctrl('P'): message_recall_screen(); break;
        case '!': terminal_user_hook(0); break;
        default: refuse_command(); break;
    }
}

void visit_store() {
    interrupt_player(0);
    const int f = cave_feat[player->pos_y][player->pos_x];
    // The tests run in order: a table must exist before it is read, then the feature must be a
    // shop and lie in the run of STORE_COUNT entrances. The offset in that run is the store
    // number, so the third entrance gives 2.
    if (!feature_list || !(feature_list[f].flags & TF_SHOP) || f < feat.shop_entrance ||
        f >= feat.shop_entrance + STORE_COUNT) {
        message_show("You see no store here.");
        return;
    }
    const int store = f - feat.shop_entrance;
    if (option_on(option_id::birth_no_stores) ||
        store_closed(store_list[store])) {
        message_show("The doors are locked.");
        return;
    }
    clear_view_marks();
    // Counts, repeats and queued keys left over from the dungeon must not act on the first command
    // in the store.
    player->command_quantity = 0;
    player->command_repeats = 0;
    player->queued_command = 0;
    // Comes before everything that asks about the store: used, in_home, in_inn and the drawing all
    // go by the current store.
    set_current_store(store);
    store_page_top = 0;
    store_buying_index = -1;
    display_change(DISPLAY_PUSH_OFFSETS | DISPLAY_CENTER_COLUMNS | DISPLAY_FULL_REDRAW_PENDING, 80, 0);
    order_object_list(-1, store, false);

    const int count = used();
    // The list needs 12 rows besides the stock: 6 above it, the gold line and 5 of help. For 20
    // entries in a 24-row window 32 are wanted, so the tall mode is tried; above 34 entries even
    // that would not hold them, and the mode is left alone.
    if (window_rows() < count + 12 && count + 12 <= TALL_ROWS) switch_display_mode(true, true);
    const int rows = window_rows();
    // Read again after the switch, since the height may have changed. Stock that fits gets all the
    // rows; otherwise pages hold at most 12. With 46 rows, 34 entries fit on one page, while 40
    // are shown 12 at a time.
    store_page_size = count <= rows - 12 ? rows - 12 : std::min(rows - 12, 12);
    draw_store_screen();
    // Menus opened inside end in a full redraw, which then gives the store's screen back.
    full_view_redraw_hook = draw_store_screen;
    greet_player();
    play_sound(in_home() ? msg_store_home : msg_store_enter);

    const bool is_inn = in_inn();
    store_leave_flag = 0;
    while (!store_leave_flag) {
        clear_row(1);
        draw_command_help();
        read_player_command();
        store_command(is_inn);
        run_updates();

        // Slots taken by the quiver move the overflow slot down: with 2 of them it lies 2 places
        // lower. Clamping the count and the index keeps the lookup within the inventory.
        const int overflow = inventory_slot.overflow - std::clamp<int>(player->quiver_pack_slots, 0, PACK_SLOT_COUNT);
        object_entry& spill = inventory[static_cast<size_t>(std::max(overflow, 0))];
        if (!store_leave_flag && spill.k_idx) {
            if (!in_home()) {
                message_show("Your pack is so full that you flee the store...");
                // A shop gives the player no way to leave the extra object, so the visit ends with
                // it still in the pack. The home takes it in if there is room.
                store_leave_flag = 1;
            } else if (!store_has_room(spill)) {
                message_show("Your pack is so full that you flee your home...");
                store_leave_flag = 1;
            } else {
                message_show("Your pack overflows!");
                char name[NAME_SIZE];
                format_object_name(name, sizeof name, &spill, 1, 3);
                message_printf("You drop %s (%c).", name, slot_label(overflow));
                // Spill refers to the pack slot that the next calls empty, so the object is copied
                // first. The whole stack goes, and the list is drawn again only if the stock
                // accepted it.
                const object_entry dropped = spill;
                adjust_pack_count(overflow, -dropped.quantity);
                settle_pack_slot(overflow);
                run_updates();
                if (add_to_store_stock(&dropped) >= 0) draw_store_stock();
            }
        }
        // Haggling or showing a cursed object can shut the store in the middle of a command; this
        // ends the visit whichever command caused it. Death or a level change does the same.
        if (store_closed(*current_store)) store_leave_flag = 1;
        if (player->leave_level || player->dead) store_leave_flag = 1;
    }
    // Must be cleared before leaving, or later full redraws in the dungeon would draw the store's
    // screen.
    full_view_redraw_hook = nullptr;
    leave_building();
}
