/*
 * Builds and frees the global allocation tables for races, egos and object kinds. The race and ego
 * builders share one template that counts the usable records, turns the counts into start
 * positions and then fills the entries in level order. A builder drops its old table before it
 * looks at its input, so bad input leaves a null table and a zero count. Pointers and counts
 * change together, and free_alloc_tables resets them all.
 */
#include "state/alloc_tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "core/strings.h"

race_alloc_entry* race_alloc_table = nullptr;
int16_t race_alloc_count = 0;
ego_alloc_entry* ego_alloc_table = nullptr;
int16_t ego_alloc_count = 0;
uint8_t* kind_allowed = nullptr;
uint8_t* kind_weights = nullptr;

// At least one byte is requested, so an empty table still gets its own block.
static void* zeroed(size_t n) {
    n = std::max<size_t>(n, 1);
    void* p = memory_alloc(n);
    std::memset(p, 0, n);
    return p;
}

// Counting sort by level: the running total of the levels below an entry's
// own, plus the entries of its level placed before it, keeps index order
// within a level. The record type gives its level and rarity.
template <typename Entry, typename Record>
static Entry* build_table(const Record* records, int count, int16_t* out_count, bool* has_level_zero) {
    std::array<int, ALLOC_LEVELS> start{};
    int total = 0;
    for (int i = 1; i < count; i++) {
        const Record& r = records[i];
        if (r.rarity == 0) continue;
        start[std::min<int>(r.level, ALLOC_LEVELS - 1)]++;
        total++;
    }
    // Read this before the next loop, which always turns start[0] into 0.
    if (has_level_zero) *has_level_zero = start[0] > 0;
    int running = 0;
    // Counts become first positions: counts 2, 0, 1 give starts 0, 2, 2.
    for (int& n : start) {
        const int here = n;
        n = running;
        running += here;
    }
    auto* table = static_cast<Entry*>(zeroed(sizeof(Entry) * static_cast<size_t>(total)));
    for (int i = 1; i < count; i++) {
        const Record& r = records[i];
        if (r.rarity == 0) continue;
        // Both passes must skip and cap alike, or entries would land outside their level's range.
        Entry& e = table[start[std::min<int>(r.level, ALLOC_LEVELS - 1)]++];
        e.level = r.level;
        // Integer division: rarity 3 gives 33, and a rarity above 100 gives 0.
        e.base_prob = e.filtered_prob = e.final_prob = static_cast<uint8_t>(100 / r.rarity);
        if constexpr (std::is_same_v<Entry, race_alloc_entry>) {
            e.race = static_cast<int16_t>(i);
        } else {
            e.ego = static_cast<int16_t>(i);
        }
    }
    *out_count = static_cast<int16_t>(total);
    return table;
}

bool build_race_alloc_table(const monster_kind* races, int count) {
    memory_free(race_alloc_table);
    race_alloc_table = nullptr;
    race_alloc_count = 0;
    if (!races || count <= 1) return false;
    bool town = false;
    // The cap keeps every index and the total within int16_t.
    race_alloc_table = build_table<race_alloc_entry>(races, std::min(count, static_cast<int>(INT16_MAX)),
                                                     &race_alloc_count, &town);
    if (town) return true;
    memory_free(race_alloc_table);
    race_alloc_table = nullptr;
    race_alloc_count = 0;
    return false;
}

void build_ego_alloc_table(const ego_kind* egos, int count) {
    memory_free(ego_alloc_table);
    ego_alloc_table = nullptr;
    ego_alloc_count = 0;
    if (!egos || count <= 1) return;
    ego_alloc_table = build_table<ego_alloc_entry>(egos, std::min(count, static_cast<int>(INT16_MAX)),
                                                   &ego_alloc_count, nullptr);
}

// A negative count is treated as 0.
void allocate_kind_tables(int count) {
    memory_free(kind_allowed);
    memory_free(kind_weights);
    const size_t n = static_cast<size_t>(std::max(count, 0));
    kind_allowed = static_cast<uint8_t*>(zeroed(n));
    if (n) std::memset(kind_allowed, 1, n);
    kind_weights = static_cast<uint8_t*>(zeroed(n));
}

void free_alloc_tables() {
    memory_free(race_alloc_table);
    memory_free(ego_alloc_table);
    memory_free(kind_allowed);
    memory_free(kind_weights);
    race_alloc_table = nullptr;
    ego_alloc_table = nullptr;
    kind_allowed = nullptr;
    kind_weights = nullptr;
    race_alloc_count = 0;
    ego_alloc_count = 0;
}
