/*
 * Holds the store tables and finds one store's rows in the stock table, where the stores' sections
 * follow one another, each behind a marker row that carries the store number in chance.
 */
#include "state/store_data.h"

std::array<std::array<store_owner, STORE_OWNER_CHOICES>, STORE_COUNT> store_owners;
std::array<store_stock_entry, STORE_STOCK_TABLE_SIZE> store_stock_table;
std::array<std::array<uint8_t, STORE_SOLD_TYPES>, STORE_COUNT> store_sells_tvals;
std::array<std::array<uint8_t, STORE_OWNER_RACES>, STORE_OWNER_RACES> store_race_price_adjust;
uint8_t bargain_difficulty = DEFAULT_BARGAIN_DIFFICULTY;

bool find_store_stock_section(int store, int16_t* first, int16_t* last) {
    int begin = -1;
    int end = -1;
    int i = 0;
    for (; i < STORE_STOCK_TABLE_SIZE; i++) {
        const store_stock_entry& e = store_stock_table[i];
        if (e.kind_index == 0) break;  // the unused tail
        if (e.kind_index != STORE_STOCK_MARKER) continue;
        if (e.chance == store) {
            begin = i + 1;
        } else if (begin >= 0) {
            end = i - 1;
            break;
        }
    }
    // The last section of the table ends with the entries read.
    if (begin >= 0 && end < 0) end = i - 1;
    // A marker in row 4 followed by another store's marker in row 5 gives begin 5 and end 4, which
    // is an empty section.
    if (begin < 0 || end < begin) {
        *first = -1;
        *last = -1;
        return false;
    }
    *first = static_cast<int16_t>(begin);
    *last = static_cast<int16_t>(end);
    return true;
}
