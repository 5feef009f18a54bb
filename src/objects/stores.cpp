#include "objects/stores.h"

#include <cstring>

#include "core/strings.h"
#include "objects/object_record.h"

store_record store_list[STORE_COUNT];

void allocate_store_list() {
    free_store_list();
    for (int s = 0; s < STORE_COUNT; s++) {
        store_record& st = store_list[s];
        const size_t bytes = sizeof(object_entry) * STORE_STOCK_SIZE;
        st.stock = static_cast<object_entry*>(memory_alloc(bytes));
        std::memset(static_cast<void*>(st.stock), 0, bytes);
        st.stock_size = STORE_STOCK_SIZE;
        st.stock_count = 0;
        if (!find_store_stock_section(s, &st.stock_table_first, &st.stock_table_last)) {
            st.stock_table_first = st.stock_table_last = -1;
        }
    }
}

void free_store_list() {
    for (store_record& st : store_list) {
        memory_free(st.stock);
        st = store_record{};
    }
}

// stand-in: stocking comes later; nothing to reset or stock yet.
void reset_store(int) {}
void store_restock(int, bool) {}
