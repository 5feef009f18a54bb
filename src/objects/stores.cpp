/*
 * Keeps the stock of the town's stores and sets what they charge and pay. Stocking and pricing
 * work on a shared current store and owner, so set_current_store has to run first, and
 * allocate_store_list before that gives the stores room for stock. Restocking runs from
 * store_restock through turn_over_stock, which removes old goods and asks create_random_stock for
 * new ones; these are rolled, priced and then merged or inserted by add_to_store_stock. Stock
 * indices are short-lived, because adding, tidying and discarding can move entries.
 */
#include "objects/stores.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/numeric.h"
#include "core/quarks.h"
#include "core/random.h"
#include "core/strings.h"
#include "state/limits.h"
#include "state/terrain.h"
#include "objects/creation.h"
#include "objects/object_names.h"
#include "objects/object_prices.h"
#include "objects/object_record.h"
#include "objects/pack.h"
#include "objects/piles.h"
#include "state/char_tables.h"
#include "state/player_record.h"
#include "world/generate.h"

store_record store_list[STORE_COUNT];

// These three describe one selection and have to change together, which set_current_store does.
// The owner pointer is a cached lookup, so it goes stale when the record's owner changes.
int current_store_num = STORE_HOME;
store_record* current_store = &store_list[STORE_HOME];
const store_owner* current_owner = &store_owners[STORE_HOME][0];

namespace {

bool one_in(int n) { return random_below(n) == 0; }

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The extra-stock limits by store: an investment's root must beat a draw below it.
constexpr int extra_stock_limit(int store) {
    switch (store) {
        case 0: return 900;
        case 3: return 1700;
        case 4: return 1800;
        case 6: return 2800;
        default: return 1400;
    }
}
static_assert(extra_stock_limit(0) == 900 && extra_stock_limit(2) == 1400 && extra_stock_limit(6) == 2800);

// Kind 0 means no kind, so it fails here along with indices out of range and kinds without a name.
bool valid_kind(int k) {
    return object_kind_list && k > 0 && k < size_limits.object_kinds && object_kind_list[k].name != 0;
}

// Whether the kind appears in the current store's section of the stock table.
bool kind_in_stock_table(int k) {
    const store_record& s = *current_store;
    // A first index of -1 marks a store without a section in the table.
    if (s.stock_table_first < 0 || s.stock_table_last < s.stock_table_first) return false;
    for (int i = s.stock_table_first; i <= s.stock_table_last && i < STORE_STOCK_TABLE_SIZE; i++)
        if (store_stock_table[static_cast<size_t>(i)].kind_index == k) return true;
    return false;
}

bool stock_holds_kind(int k) {
    const store_record& s = *current_store;
    const int n = store_used_count(s);
    for (int i = 0; i < n; i++)
        if (s.stock[i].k_idx == k) return true;
    return false;
}

int ceil_half(int q) { return (q + 1) / 2; }
int ceil_quarter(int q) { return (q + 3) / 4; }

// The sale of a freshly made stock object: a discount (and a smaller stack)
// by chance, a premium for good objects of value.
void price_new_stock(object_entry* o, bool good, int32_t v) {
    // A larger purse makes discounts rarer. A purse of 5000 gives 150000 / 30000, a chance of one
    // in 5, while the divisor of store 4 makes it one in 10.
    const int divisor = current_store_num == 4 ? 15000 : 30000;
    if (v > 4 && one_in(divide_random_round(static_cast<int32_t>(current_owner->max_purse) * 30, divisor))) {
        // Of 100 rolls, 5 give 90 percent off, 8 give 75, 12 give 50 and the other 75 keep the 25
        // set below.
        const int r = 1 + random_below(100);
        const bool ammo = tval_is_ammo(o->tval);
        const int q = o->quantity;
        int discount = 25;
        int quantity = q;
        if (r > 95) {
            discount = 90;
            // Deeper discounts leave smaller stacks. From 10 pieces, 90 percent off keeps 1 to 5,
            // 75 percent off keeps 3 to 5, and 50 percent off keeps 5 to 10.
            quantity = 1 + random_below(ceil_half(q));
        } else if (r > 87) {
            discount = 75;
            quantity = ceil_quarter(q) + random_below(ceil_half(q) - ceil_quarter(q) + 1);
        } else if (r > 75) {
            discount = 50;
            quantity = ceil_half(q) + random_below(q - ceil_half(q) + 1);
        }
        // Ammunition gets the lower price but keeps its full stack.
        if (!ammo) o->quantity = static_cast<uint8_t>(std::clamp(quantity, 1, 99));
        o->price_percent = static_cast<uint8_t>(100 - discount);
    }
    if (good && v > 1000) {
        // The premium is one point per 100 gold of value above 1000, up to 120. An object worth
        // 5000 gains 40, so after a 25 percent discount it sells at 115 percent.
        int percent = o->price_percent + std::min(120, divide_random_round(v - 1000, 100));
        // A result still under 100 is rounded up to the next of 50, 75, 90 or 100, so a discounted
        // good object shows a plain sale figure.
        if (percent < 100) {
            if (percent <= 50) percent = 50;
            else if (percent <= 75) percent = 75;
            else if (percent <= 90) percent = 90;
            else percent = 100;
        }
        o->price_percent = static_cast<uint8_t>(std::min(percent, 255));
    }
}

// One attempt at a stock object; false when it came out worthless or the
// kind may not be stocked.
enum class stock_attempt { made, failed, refused };
// The result steers the loop in create_random_stock: failed lets it try again with the next
// attempt number, refused ends it at once.
stock_attempt make_stock_object(object_entry* o, int kind, int level, bool good, int attempt) {
    int k = kind;
    const object_kind& base = object_kind_list[kind];
    if (player->power <= 14) {
        if (tval_is_ammo(base.tval)) {
            // The weaker ammunition of the type, one kind further down each attempt.
            const int weaker = kind - (attempt + 1);
            // For kind 50, attempt 0 tries kind 49 and attempt 1 tries 48. When that index is
            // invalid or of another type, the requested kind itself is used.
            if (valid_kind(weaker) && object_kind_list[weaker].tval == base.tval) k = weaker;
        } else if (base.tval == tval.polearm && base.sval == 1) {
            return stock_attempt::refused;
        }
    }
    fill_object_from_kind(o, k);
    if (!o->k_idx) return stock_attempt::failed;

    // Both globals are changed only for the magic roll and put back afterwards, so stocking a
    // store leaves no trace in object creation elsewhere.
    const uint8_t saved_mode = magic_roll_mode;
    const int16_t saved_depth = object_depth;
    object_depth = static_cast<int16_t>(std::clamp(level, 0, 127));
    magic_roll_mode = static_cast<uint8_t>(saved_mode | magic_roll_modes.store_stock);
    if (good) {
        // Invested gold shortens the odds for the last argument of the roll. With 400000 gold the
        // root of 16 is 4, so it is true one time in 6; from 1225000 gold on it stays at one in 3.
        const int root = integer_sqrt(std::max(current_store->invested_gold, 0) / 25000);
        const int d = root >= 7 ? 3 : 10 - root;
        roll_object_magic(o, level, 0, true, random_below(d) == 0);
    } else {
        roll_object_magic(o, level, -1, false, false);
    }
    magic_roll_mode = saved_mode;
    object_depth = saved_depth;

    // A light that carries a pval1 gets a fixed amount for sub-kinds 0 and 1, in place of what
    // creation gave it.
    if (o->tval == tval.light && o->pval1 != 0) {
        if (o->sval == 0) o->pval1 = 2500;
        else if (o->sval == 1) o->pval1 = 7500;
    }
    // Identification comes before the price test, so the object is judged worthless or not in the
    // state in which it will be sold.
    set_object_identified(o);
    return object_shown_price(*o) > 0 ? stock_attempt::made : stock_attempt::failed;
}

}  // namespace

// A number out of range leaves the previous selection standing, so callers check the range
// themselves before relying on the switch. The owner index is capped to stay inside the owner
// table.
void set_current_store(int store) {
    if (store < 0 || store >= STORE_COUNT) return;
    current_store_num = store;
    current_store = &store_list[store];
    const int owner = std::min<int>(current_store->owner, STORE_OWNER_CHOICES - 1);
    current_owner = &store_owners[static_cast<size_t>(store)][static_cast<size_t>(owner)];
}

void allocate_store_list() {
    // Stock from an earlier call is released first, so allocating again does not leak it.
    free_store_list();
    for (int s = 0; s < STORE_COUNT; s++) {
        store_record& st = store_list[s];
        const size_t bytes = sizeof(object_entry) * STORE_STOCK_SIZE;
        st.stock = static_cast<object_entry*>(memory_alloc(bytes));
        std::memset(static_cast<void*>(st.stock), 0, bytes);
        st.stock_size = STORE_STOCK_SIZE;
        st.stock_count = 0;
        if (!find_store_stock_section(s, &st.stock_table_first, &st.stock_table_last)) {
            // With -1 in both ends, store_restock and turn_over_stock return without touching this
            // store.
            st.stock_table_first = st.stock_table_last = -1;
        }
    }
}

void free_store_list() {
    for (store_record& st : store_list) {
        memory_free(st.stock);
        // The whole record is reset, not just the stock pointer, so owner, investment and insults
        // are lost too.
        st = store_record{};
    }
}

// Loops over stock take their bound from here: a missing array counts as empty, and a stored count
// beyond the array size is cut to that size.
int store_used_count(const store_record& s) {
    if (!s.stock) return 0;
    return std::clamp<int>(s.stock_count, 0, std::max<int>(s.stock_size, 0));
}

const char* store_name(int store) {
    const int f = feat.shop_entrance + store;
    if (!feature_list || !feature_names || store < 0 || store >= STORE_COUNT) return "";
    return feature_names + feature_list[f].name;
}

int32_t saturate_gold(int64_t amount) {
    return static_cast<int32_t>(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX));
}

// Race adjustment, charisma adjustment and factor are percentages that are summed, and taking off
// 200 brings them back to a single one. For 110, 105 and 105 the result is 120, so an object worth
// 500 is sold for 600 and bought for 417.
int32_t store_price(const object_entry& o, int factor, bool store_buys, int extra) {
    const int64_t value = object_shown_price(o);
    if (value <= 0) return 0;
    const int owner_race = std::min<int>(current_owner->race, STORE_OWNER_RACES - 1);
    const int player_race = std::min<int>(player->race, STORE_OWNER_RACES - 1);
    const int charisma = std::clamp<int>(player->stat_table_index[STAT_CHR], 0, STAT_TABLE_SIZE - 1);
    int64_t f = static_cast<int64_t>(store_race_price_adjust[static_cast<size_t>(owner_race)][static_cast<size_t>(player_race)]) +
                stat_adj_prices[static_cast<size_t>(charisma)] + factor + extra - 200;
    // The floor of 100 keeps the store from selling below the value or paying above it; the
    // ceiling limits the markup to three times the value.
    f = std::clamp<int64_t>(f, 100, 300);
    const int64_t price = store_buys ? (value * 100 + 50) / f : (value * f + 50) / 100;
    // Anything with a value costs at least 1 gold. A value of 1 bought at 300 percent would
    // otherwise divide down to 0.
    return saturate_gold(std::max<int64_t>(price, 1));
}

// Extra percentage for costly goods, eased by the square of the investment level. A value of 15000
// gives a root of 10 and so 24 extra; investment level 4 cuts that to 8, and level 5 to nothing.
int store_price_extra(int32_t value) {
    if (value < 250) return 0;
    const int64_t r = integer_sqrt(value / 150);
    const int64_t investment = current_store->investment_level;
    int64_t extra = 2 * r + 4 - investment * investment + 4 * static_cast<int64_t>(current_store->price_level);
    if (extra > 33) extra = 33;
    // Extras of 4 or less, negative ones included, are dropped, so investment can remove the
    // surcharge but not turn it into a rebate.
    if (extra <= 4) extra = 0;
    return static_cast<int>(extra);
}

char store_index_label(int index) { return static_cast<char>('a' + index); }

// Decides whether two entries may share a stack in a store; the home uses objects_stackable
// instead. Price percentage and inscription are not compared, since add_to_store_stock settles
// both when it merges.
bool store_stack_compatible(const object_entry& a, const object_entry& b) {
    if (&a == &b || a.k_idx != b.k_idx) return false;
    if (a.tval == tval.chest) return false;
    // Wands and rods keep a total for the whole stack in pval1, so differing totals do not keep
    // them apart.
    if (a.pval1 != b.pval1 && a.tval != tval.wand && a.tval != tval.rod) return false;
    if (a.to_skill != b.to_skill || a.to_deadliness != b.to_deadliness || a.to_armor != b.to_armor) return false;
    if (a.artifact_idx != b.artifact_idx || a.ego_idx != b.ego_idx) return false;
    if (a.flags1 != b.flags1 || a.flags2 != b.flags2 || a.flags3 != b.flags3) return false;
    if (a.base_armor != b.base_armor) return false;
    if (a.dice_count != b.dice_count || a.dice_sides != b.dice_sides) return false;
    return a.timeout == 0 && b.timeout == 0;
}

// A full store still has room for an object that would join an existing stack. The test for
// joining has to match the one add_to_store_stock uses.
bool store_has_room(const object_entry& o) {
    const store_record& s = *current_store;
    if (!s.stock) return false;
    if (s.stock_count < s.stock_size) return true;
    const int n = store_used_count(s);
    for (int i = 0; i < n; i++) {
        const bool joins = current_store_num == STORE_HOME ? objects_stackable(s.stock[i], o)
                                                           : store_stack_compatible(s.stock[i], o);
        if (joins) return true;
    }
    return false;
}

bool store_accepts_item(const object_entry& o) {
    if (current_store_num == STORE_HOME) return true;
    if (current_store_num == STORE_INN) return false;
    const int t = o.tval;
    bool buys = false;
    switch (current_store_num) {
        case 0:
            // Soft armour is taken by this store only in sub-kind 2.
            buys = t == tval.skeleton || t == tval.junk || t == tval.spike || t == tval.component ||
                   tval_is_ammo(t) || t == tval.digging || t == tval.cloak || t == tval.light || t == tval.flask ||
                   t == tval.food || (t == tval.soft_armor && o.sval == 2);
            break;
        case 1:
            buys = tval_is_armour(t);
            break;
        case 2:
            buys = tval_is_ammo(t) || tval_is_weapon(t) || tval_is_launcher(t);
            break;
        case 3:
            if (t == tval.polearm || t == tval.sword) {
                uint32_t f1 = 0, f2 = 0, f3 = 0;
                all_object_flags(o, &f1, &f2, &f3);
                // A blessed polearm or sword is accepted only once the object is known; until then
                // it is turned down.
                buys = (f3 & object_flags3.BLESSED) && object_is_known(o);
            } else {
                buys = t == tval.hafted || t == tval.scroll || t == tval.potion;
            }
            break;
        case 4:
            buys = t == tval.component || t == tval.parchment || t == tval.bottle || t == tval.scroll ||
                   t == tval.potion;
            break;
        case 5:
            buys = tval_is_jewellery(t) || t == tval.staff || t == tval.wand || t == tval.rod;
            break;
        case 6:
            buys = tval_is_book(t);
            break;
        default:
            break;
    }
    // Goods of the right type are still refused when they have no shown price. The home returned
    // earlier and so takes worthless things as well.
    return buys && object_shown_price(o) > 0;
}

// Returns the index of the entry that received the object, or -1 when there is no room or a store
// is offered something worthless. Work is done on a copy, so the caller's object and its count
// stay as they were.
int add_to_store_stock(const object_entry* o) {
    store_record& s = *current_store;
    if (!o || !s.stock) return -1;
    const int n = store_used_count(s);
    object_entry copy = *o;
    if (current_store_num == STORE_HOME) {
        for (int i = 0; i < n; i++) {
            if (objects_stackable(s.stock[i], copy)) {
                merge_into_stack(&s.stock[i], &copy);
                return i;
            }
        }
    } else {
        if (object_shown_price(copy) <= 0) return -1;
        copy.inscription = 0;
        for (int i = 0; i < n; i++) {
            object_entry& e = s.stock[i];
            if (!store_stack_compatible(e, copy)) continue;
            // The joined stack is capped at 99, so 90 and 20 pieces make 99.
            e.quantity = static_cast<uint8_t>(std::min(e.quantity + copy.quantity, 99));
            // The higher percentage wins: discounted pieces at 75 that join a stack at 100 are
            // sold at 100 from then on.
            e.price_percent = std::max(e.price_percent, copy.price_percent);
            if (e.tval == tval.staff || e.tval == tval.wand || e.tval == tval.rod)
                e.pval1 = clamp16(static_cast<int64_t>(e.pval1) + copy.pval1);
            if (e.tval == tval.rod) e.timeout = clamp16(static_cast<int64_t>(e.timeout) + copy.timeout);
            return i;
        }
    }
    // The size check comes after the merge loops, so a full store can still enlarge a stack it
    // already holds.
    if (n >= s.stock_size) return -1;
    s.stock[n] = copy;
    s.stock_count = static_cast<uint8_t>(n + 1);
    // The new entry is appended first and then put in its place in the order, so the index it was
    // written to may not be where it ends up.
    return order_object_list(n, current_store_num, false);
}

// Changes the quantity and scales the total in pval1 with it for wands and rods: 5 wands with 40
// charges, less 2, keep 24. An entry that falls to 0 stays in the list until tidy_stock_entry
// removes it.
void change_stock_count(int index, int delta) {
    store_record& s = *current_store;
    if (index < 0 || index >= store_used_count(s)) return;
    object_entry& e = s.stock[index];
    const int old = e.quantity;
    const int now = std::clamp(old + delta, 0, 255);
    if ((e.tval == tval.wand || e.tval == tval.rod) && old > 0)
        e.pval1 = clamp16(e.pval1 + static_cast<int64_t>(e.pval1) * (now - old) / old);
    e.quantity = static_cast<uint8_t>(now);
}

// Removes an entry only when its quantity has reached 0. Later entries move down by one, so
// indices above this one change; the last slot is cleared because it would otherwise hold a
// duplicate.
void tidy_stock_entry(int index) {
    store_record& s = *current_store;
    const int n = store_used_count(s);
    if (index < 0 || index >= n) return;
    if (!s.stock[index].k_idx || s.stock[index].quantity != 0) return;
    for (int i = index; i < n - 1; i++) s.stock[i] = s.stock[i + 1];
    clear_object_entry(&s.stock[n - 1]);
    s.stock_count = static_cast<uint8_t>(n - 1);
}

void discard_random_stock() {
    const store_record& s = *current_store;
    constexpr int TRIES = 20;
    for (int attempt = 0; attempt < TRIES; attempt++) {
        const int n = store_used_count(s);
        if (n == 0) return;
        const int i = random_below(n);
        const object_entry& e = s.stock[i];
        if (!e.k_idx) continue;
        const bool staple = e.ego_idx == 0 && kind_in_stock_table(e.k_idx);
        // Ordinary goods from the store's own table are passed over, except in the last 3 of the
        // 20 tries when more than 18 entries are held. The call may therefore discard nothing.
        if (staple && !(attempt >= TRIES - 3 && n > 18)) continue;
        int lost = e.quantity;
        // One time in 3 a stack only shrinks, a stack of 10 losing 1 to 9; otherwise the whole
        // entry goes.
        if (e.quantity > 1 && one_in(3)) lost = 1 + random_below(e.quantity - 1);
        change_stock_count(i, -lost);
        tidy_stock_entry(i);
        return;
    }
}

// Makes one stock entry in up to 10 attempts and adds nothing if they all fail.
void create_random_stock(int kind, int level, bool good, int quantity) {
    if (!valid_kind(kind)) return;
    quantity = std::clamp(quantity, 1, 99);
    object_entry o{};
    for (int attempt = 0; attempt < 10; attempt++) {
        const stock_attempt made = make_stock_object(&o, kind, level, good, attempt);
        if (made == stock_attempt::refused) return;
        if (made == stock_attempt::failed) continue;

        const object_kind& k = object_kind_list[o.k_idx];
        // Kinds whose stack dice can give more than one piece take the full quantity, even when
        // the object is an ego item, because this test comes first.
        if (k.stack_dice_count * k.stack_dice_sides > 1) {
            o.quantity = static_cast<uint8_t>(quantity);
        } else if (o.ego_idx) {
            o.quantity = 1;
        } else if (o.to_skill + o.to_deadliness + o.to_armor > k.to_skill + k.to_deadliness + k.to_armor) {
            // Objects with better bonuses than their kind come in small numbers. A quantity of 40
            // draws 1 to 40 and takes the root, giving 1 to 6.
            o.quantity = static_cast<uint8_t>(std::clamp<int>(integer_sqrt(1 + random_below(quantity)), 1, 99));
        } else {
            o.quantity = static_cast<uint8_t>(quantity);
        }
        // Pricing needs the quantity already set, as a discount may shrink the stack.
        price_new_stock(&o, good, object_shown_price(o));
        // One piece's charges become the stack's total here, after the quantity is final: 3 wands
        // of 8 charges hold 24.
        if (o.tval == tval.wand || o.tval == tval.rod) o.pval1 = clamp16(static_cast<int64_t>(o.pval1) * o.quantity);
        add_to_store_stock(&o);
        return;
    }
}

void turn_over_stock(int i) {
    store_record& s = *current_store;
    if (!s.stock || s.stock_table_first < 0 || s.stock_table_last < s.stock_table_first) return;
    // Up to 12 entries nothing is discarded; at 13 the chance is one in 13, and from 25 on it is
    // certain.
    if (s.stock_count > 12 + random_below(13)) discard_random_stock();
    const int first = s.stock_table_first;
    const int last = std::min<int>(s.stock_table_last, STORE_STOCK_TABLE_SIZE - 1);
    // An index outside the store's section asks for a random entry from it.
    if (i < first || i > last) i = first + random_below(last - first + 1);

    const store_stock_entry& entry = store_stock_table[static_cast<size_t>(i)];
    const int n = store_used_count(s);
    for (int j = 0; j < n; j++) {
        if (s.stock[j].k_idx != entry.kind_index) continue;
        // The change of -999 is clamped to an empty stack, so the old goods leave before the
        // chance roll below. When that roll fails, the store is left without this kind.
        change_stock_count(j, -999);
        tidy_stock_entry(j);
        break;
    }
    if (1 + random_below(100) <= entry.chance) {
        const int usual = entry.quantity;
        // The quantity varies around the usual one with a spread of about a quarter, so 20 has a
        // spread of 5.
        const int q = std::clamp<int>(random_normal(usual, divide_random_round(usual, 4)), 1, 99);
        create_random_stock(entry.kind_index, 1 + random_below(5), false, q);
    }

    // Extra stock, by how much gold the store holds.
    const int32_t invested = std::max(s.invested_gold, 0);
    // With 90000 gold the root is 300, which beats one draw in three in store 0, whose limit is
    // 900.
    if (integer_sqrt(invested) <= random_below(extra_stock_limit(current_store_num))) return;
    const auto& sold = store_sells_tvals[static_cast<size_t>(current_store_num)];
    int types = 0;
    while (types < STORE_SOLD_TYPES && sold[static_cast<size_t>(types)] != 0) types++;
    if (types == 0) return;
    const int type = sold[static_cast<size_t>(random_below(types))];
    if (type < 1 || type > 100) return;
    if (s.stock_count > 18) discard_random_stock();
    // Invested gold also sets the level. 785000 gold gives a root of 31 and level 51, and the cap
    // of 70 is reached at 1962500; store 6 uses its own scale without the added 20.
    int level = current_store_num == 6 ? integer_sqrt(invested / 370)
                                       : std::min(70, integer_sqrt(invested / 785) + 20);
    level = std::clamp(level, 0, 127);

    const uint8_t saved_type = required_object_type;
    bool (*const saved_hook)(int) = kind_filter_hook;
    required_object_type = static_cast<uint8_t>(type);
    kind_filter_hook = kind_has_required_type;
    // The choice table has to be rebuilt after the type and hook are set, and again after they are
    // restored, or later choices would still follow this store's type.
    restrict_kind_choices();
    int k = 0;
    for (int tries = 0; tries < 25; tries++) {
        // Up to 25 draws look for a kind the store does not hold yet. If all of them repeat stock,
        // the last one is used anyway.
        k = choose_kind_for_depth(level);
        if (!k || !stock_holds_kind(k)) break;
    }
    required_object_type = saved_type;
    kind_filter_hook = saved_hook;
    restrict_kind_choices();
    if (!valid_kind(k)) return;

    const object_kind& kind = object_kind_list[k];
    int quantity = std::max(1, roll_dice(kind.stack_dice_count, kind.stack_dice_sides));
    const int t = kind.tval;
    const bool priced_singly = tval_is_armour(t) || tval_is_weapon(t) || tval_is_launcher(t) || tval_is_ammo(t) ||
                               t == tval.light || tval_is_jewellery(t);
    // Cheap goods that are not gear come in larger lots: a cost of 25 gives 975 / 65, so 1 to 15
    // more pieces.
    if (!priced_singly && kind.cost <= 999) quantity += 1 + random_below(divide_random_round(1000 - kind.cost, 65));
    create_random_stock(k, level, true, std::min(quantity, 99));
}

// Leaves the given store selected as the current one. A full restock visits each entry of the
// store's table once, while a partial one turns over a single random entry.
void store_restock(int store, bool full) {
    if (store < 0 || store >= STORE_COUNT) return;
    set_current_store(store);
    store_record& s = *current_store;
    if (s.stock_table_first < 0 || s.stock_table_last < 0 || s.stock_table_last < s.stock_table_first) return;
    // Saved and restored so that objects made for a store do not affect the rating of the level.
    const int16_t saved_rating = level_rating;
    if (full) {
        s.insults = 0;
        const int last = std::min<int>(s.stock_table_last, STORE_STOCK_TABLE_SIZE - 1);
        for (int i = s.stock_table_first; i <= last; i++) turn_over_stock(i);
    } else {
        if (s.insults != 0 && one_in(4)) s.insults--;
        // Entry 0 is store 0's section marker, before every range: a random entry.
        turn_over_stock(0);
        // Investment in one store spreads to the others as they restock. If the richest holds
        // 90000 gold at level 6, this store is raised to at least 10000 and level 2; higher
        // figures of its own are kept.
        int32_t best_gold = 0;
        int16_t best_level = 0;
        for (const store_record& other : store_list) {
            best_gold = std::max(best_gold, other.invested_gold / 9);
            best_level = std::max<int16_t>(best_level, static_cast<int16_t>(other.investment_level / 3));
        }
        s.invested_gold = std::max(s.invested_gold, best_gold);
        s.investment_level = std::max(s.investment_level, best_level);
    }
    level_rating = saved_rating;
}

// The home and the inn keep their owners. The owner index is redrawn until it differs from the old
// one.
void replace_store_owner(int store) {
    if (store < 0 || store >= STORE_COUNT || store == STORE_HOME || store == STORE_INN) return;
    set_current_store(store);
    store_record& s = *current_store;
    const int old = s.owner;
    int owner = old;
    while (owner == old) owner = random_below(STORE_OWNER_CHOICES);
    s.owner = static_cast<uint8_t>(owner);
    s.insults = 0;
    s.closed_until = 0;
    // Two thirds of the goodwill carries over to the new owner, rounded down, so level 5 becomes
    // 3.
    s.investment_level = static_cast<int16_t>(2 * s.investment_level / 3);
    s.price_level = static_cast<int16_t>(2 * s.price_level / 3);
    const int16_t sale = intern_quark("on sale");
    const int n = store_used_count(s);
    for (int i = 0; i < n; i++) {
        object_entry& e = s.stock[i];
        e.knowledge = static_cast<uint8_t>(e.knowledge & ~object_knowledge.price_fixed);
        // The new owner sells the old stock at half price, replacing whatever discount or premium
        // each entry had.
        e.price_percent = 50;
        e.inscription = sale;
    }
    // Selecting the store again refreshes current_owner, which still points at the old owner.
    set_current_store(store);
}

void reset_store(int store) {
    if (store < 0 || store >= STORE_COUNT) return;
    set_current_store(store);
    store_record& s = *current_store;
    s.owner = static_cast<uint8_t>(random_below(STORE_OWNER_CHOICES));
    s.insults = 0;
    s.investment_level = 0;
    s.price_level = 0;
    s.closed_until = 0;
    s.invested_gold = 0;
    s.stock_count = 0;
    if (s.stock)
        for (int i = 0; i < s.stock_size; i++) clear_object_entry(&s.stock[i]);
    set_current_store(store);
}

void owner_first_name(char* buffer, size_t size, const store_owner& owner) {
    if (!buffer || size == 0) return;
    copy_bounded(buffer, owner.name, size);
    if (buffer[0] == 0) return;
    // The search starts at the second character, so a name beginning with a blank is not cut to
    // nothing. A name without a blank is kept whole, as far as the buffer allows.
    if (char* blank = std::strchr(buffer + 1, ' ')) *blank = 0;
}
